/*
 * Passes the game's analytics calls on to the channel kit's plug-in. Because plugin() fetches it
 * anew for each call, one that appears later is picked up, while calls made before that are
 * dropped and not queued.
 */
#include "game/net/Analytics.h"

#include "hostkit/chankit/AgentManager.h"

namespace {

chankit::framework::ProtocolAnalytics* plugin()
{
    return chankit::framework::AgentManager::getInstance()->getAnalyticsPlugin();
}

} // namespace

void Analytics::setSessionContinueMillis(long milliseconds)
{
    if (auto* analytics = plugin()) {
        analytics->setSessionContinueMillis(milliseconds);
    }
}

void Analytics::setCaptureUncaughtException()
{
    if (auto* analytics = plugin()) {
        analytics->setCaptureUncaughtException(true);
    }
}

void Analytics::logError(const std::string& errorId, const std::string& message)
{
    if (auto* analytics = plugin()) {
        analytics->logError(errorId, message);
    }
}

// The second argument is passed as null, so an event carries its id and nothing more.
void Analytics::logEvent(const std::string& eventId)
{
    if (auto* analytics = plugin()) {
        analytics->logEvent(eventId, nullptr);
    }
}

void Analytics::logTimedEventBegin(const std::string& eventId)
{
    if (auto* analytics = plugin()) {
        analytics->logTimedEventBegin(eventId);
    }
}

void Analytics::logTimedEventEnd(const std::string& eventId)
{
    if (auto* analytics = plugin()) {
        analytics->logTimedEventEnd(eventId);
    }
}
