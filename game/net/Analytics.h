#pragma once

#include <string>

#include "game/base/Singleton.h"

// The channel kit's analytics plug-in as the game reports to it. Every operation asks
// the kit for the plug-in at the time of the call and does nothing without one.
class Analytics : public Singleton<Analytics> {
public:
    void setSessionContinueMillis(long milliseconds);
    // Always asks for capture.
    void setCaptureUncaughtException();
    void logError(const std::string& errorId, const std::string& message);
    void logEvent(const std::string& eventId);
    void logTimedEventBegin(const std::string& eventId);
    void logTimedEventEnd(const std::string& eventId);
};
