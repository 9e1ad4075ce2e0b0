/*
 * Passes level and event reports on to UsageAnalytics, turning null C strings into empty ones on
 * the way. tongjiEventOnce adds a guard kept in the settings: it checks a bool, builds the label,
 * reports through tongjiEvent and then sets the bool.
 */
#include "game/net/TongjiFunctions.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/__String.h"
#include "engine/platform/UserDefault.h"
#include "game/data/SXmlManage.h"
#include "hostkit/UsageAnalytics.h"

namespace {

std::string text(const char* value)
{
    // Building a std::string from a null pointer is undefined, so null is replaced before the
    // service's calls see it.
    return value != nullptr ? value : "";
}

} // namespace

void tongjiStartLevel(const char* level)
{
    hostkit::UsageAnalytics::startLevel(text(level));
}

void tongjiFinishLevel(const char* level)
{
    hostkit::UsageAnalytics::finishLevel(text(level));
}

void tongjiFailLevel(const char* level)
{
    hostkit::UsageAnalytics::failLevel(text(level));
}

void tongjiEvent(const char* eventId, const char* label)
{
    hostkit::UsageAnalytics::event(text(eventId), text(label));
}

void tongjiEventOnce(const char* eventId, const char* prefix, const char* onceKey)
{
    // Without a key there is nowhere to remember the report.
    if (onceKey == nullptr || *onceKey == '\0') {
        engine::log("tongjiEventOnce: %s has no once-key; not reported", text(eventId).c_str());
        return;
    }
    engine::UserDefault* store = engine::UserDefault::getInstance();
    if (store->getBoolForKey(onceKey, false)) {
        return;
    }
    const engine::__String* people = SXmlManage::getInstance()->getString("xml/words.xml", "renshu", "name");
    // A prefix "a" and a text "5" give "a5"; a missing text leaves the prefix alone.
    const std::string label = text(prefix) + (people != nullptr ? people->getString() : std::string());
    tongjiEvent(eventId, label.c_str());
    store->setBoolForKey(onceKey, true);
}
