#pragma once

#include <string>

class FormBody;
class ReplyObject;

// The key that makes this install its account's trusted device: the server gives a new
// one with a registration, a new guest or a login from a device it did not trust, and
// each login sends it back, so guesses at the account from elsewhere never hold this
// device's logins up. Kept only in the settings store; never logged.
class DeviceKey {
public:
    // The reply member and the login form field.
    static constexpr const char* kField = "device_key";

    DeviceKey() = delete;

    // The stored key; empty when the server gave none yet (an older install).
    static std::string stored();
    // Adds the stored key to a login's form; an install without one sends none.
    static void addTo(FormBody& body);
    // Stores the key of a registration or login reply; a reply without one (the device
    // sent the trusted key) keeps the stored key.
    static void keepFrom(const ReplyObject& answer);
};
