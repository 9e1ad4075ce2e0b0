/*
 * Declares the calls a channel plug-in implements to take session, error and event reports; all
 * return void and, unlike the user and push protocols, no action listener is attached, so these
 * calls hand back no outcome.
 */
#pragma once

#include <map>
#include <string>

#include "hostkit/chankit/PluginProtocol.h"

namespace chankit::framework {

// The channel's usage reports.
class ProtocolAnalytics : public PluginProtocol {
public:
    virtual void setSessionContinueMillis(long milliseconds) = 0;
    virtual void setCaptureUncaughtException(bool capture) = 0;
    virtual void logError(const std::string& errorId, const std::string& message) = 0;
    // params may be null.
    virtual void logEvent(const std::string& eventId, const std::map<std::string, std::string>* params) = 0;
    virtual void logTimedEventBegin(const std::string& eventId) = 0;
    virtual void logTimedEventEnd(const std::string& eventId) = 0;
};

} // namespace chankit::framework
