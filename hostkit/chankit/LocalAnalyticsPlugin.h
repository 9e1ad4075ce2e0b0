#pragma once

#include "hostkit/chankit/ProtocolAnalytics.h"

namespace chankit::framework {

// Reports each error and event to the analytics sink as service "chankit"; the session
// settings are kept, as nothing here ends a session or catches a crash.
class LocalAnalyticsPlugin : public ProtocolAnalytics {
public:
    static constexpr const char* kService = "chankit";

    std::string getPluginName() const override { return "LocalAnalytics"; }
    bool isFunctionSupported(const std::string&) const override { return false; }
    void callFuncWithParam(const std::string& name, const std::vector<PluginParam>& params) override;

    void setSessionContinueMillis(long milliseconds) override { _sessionContinueMillis = milliseconds; }
    void setCaptureUncaughtException(bool capture) override { _captureUncaughtException = capture; }
    void logError(const std::string& errorId, const std::string& message) override;
    void logEvent(const std::string& eventId, const std::map<std::string, std::string>* params) override;
    void logTimedEventBegin(const std::string& eventId) override;
    void logTimedEventEnd(const std::string& eventId) override;

    long sessionContinueMillis() const { return _sessionContinueMillis; }
    bool capturesUncaughtException() const { return _captureUncaughtException; }

private:
    long _sessionContinueMillis = 30000;
    bool _captureUncaughtException = false;
};

} // namespace chankit::framework
