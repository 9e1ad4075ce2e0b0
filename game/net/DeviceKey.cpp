/*
 * Carries the device key between server replies, the settings store and the login form.
 */
#include "game/net/DeviceKey.h"

#include "game/net/FormBody.h"
#include "game/net/ReplyObject.h"
#include "game/player/UserData.h"

std::string DeviceKey::stored()
{
    return UserData::getInstance()->getStringForKey(kField, "");
}

void DeviceKey::addTo(FormBody& body)
{
    const std::string key = stored();
    if (!key.empty()) {
        body.add(kField, key);
    }
}

void DeviceKey::keepFrom(const ReplyObject& answer)
{
    std::string key;
    // An empty key counts as none, so it cannot overwrite the stored one.
    if (!answer.getString(kField, key) || key.empty()) {
        return;
    }
    UserData::getInstance()->setStringForKey(kField, key);
}
