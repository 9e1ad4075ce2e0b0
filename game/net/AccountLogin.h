#pragma once

#include <memory>
#include <string>

#include "game/net/NetManage.h"

class NetReply;
class ReplyObject;

// What the start screen and the account pop-up share of a login: the account rules,
// the requests (form-encoded, with the waiting overlay), the first reading of a raw
// reply and what an accepted login changes. The password is kept only in the settings
// store and never logged.
class AccountLogin {
public:
    static constexpr const char* kLoginPath = "user/user_login.lua";
    static constexpr const char* kRegisterPath = "user/register.lua";
    static constexpr const char* kGuestPath = "user/youkedenglu.lua";
    static constexpr int kMinLength = 6;
    static constexpr int kMaxLength = 12;

    AccountLogin() = delete;

    // ASCII letters and digits only; the empty name passes.
    static bool isPlainName(const std::string& name);
    // The prompt key of the first registration rule broken, in the order the player is
    // told: characters, repeated password, name length, password length; null when all
    // hold.
    static const char* registrationError(const std::string& name, const std::string& password,
        const std::string& repeated);

    // "zhuce" is 1 once an account logged in on this device.
    static bool hasStoredAccount();
    static std::string storedName();
    static std::string storedPassword();

    // Posts name, password, the device id and its key (DeviceKey) to the login path; its
    // reply's handler hands the same password to accept, which stores it.
    static bool sendLogin(const std::string& name, const std::string& password,
        const NetManage::ResponseHandler& handler);
    // The same with the account stored on this device.
    static bool sendStoredLogin(const NetManage::ResponseHandler& handler);
    // The device's own guest account.
    static bool sendGuestLogin(const NetManage::ResponseHandler& handler);
    static bool sendRegistration(const std::string& name, const std::string& password, const std::string& mail,
        const NetManage::ResponseHandler& handler);

    // A reply handler that hides the waiting overlay before it runs handler, so the
    // overlay goes even when handler was dropped (its screen is gone).
    static NetManage::ResponseHandler hidingOverlay(const NetManage::ResponseHandler& handler);

    // The common start of every raw reply: hides the waiting overlay, logs the outcome,
    // prompts "lianjiechaoshi" on a failed transfer. The parsed reply, or null when
    // there is none to read.
    static std::unique_ptr<NetReply> readReply(const char* path, engine::network::HttpResponse* response);
    // readReply, and the "status" of its first object: null when there is none. Status 0
    // shows the refusal's own message (a wait, say), else the text of refusalPrompt.
    static std::unique_ptr<NetReply> readStatus(const char* path, engine::network::HttpResponse* response,
        const char* refusalPrompt, int& status);

    // Status 1 of a login reply: stores the account ("zhuce", "username", and as
    // "password" sentPassword, the one sent with the login, or when that is empty (a
    // guest's login sends none) a guest's from the reply) and a new device key, takes the
    // user id (stored only with the player's values when they arrive) and the session
    // token, goes online and asks for the player's values. The server's "newdata"
    // decides whether they start new: false takes the server's copy even for a player
    // this device did not hold (a second device, a switched account), whose values then
    // replace the device's; a device that held no account adds what it played to it.
    // Without "newdata" a player other than the one before starts new. With keepVersion,
    // data of version "12" is never started new. False, logged, when the reply names no
    // user id: nothing changes then.
    static bool accept(const ReplyObject& answer, bool keepVersion, const std::string& sentPassword);
    // Status 1 of a registration reply: keeps the device key that trusts this device and,
    // on a device that holds no account yet, stores the new account (sentPassword, the
    // password sent with it) and "zhuce". A device holding one stores the new account
    // only with its login's data.
    static void storeRegistered(const ReplyObject& answer, const std::string& sentPassword);

    // The text of a key of "xml/words.xml" as a prompt at the window's centre.
    static void prompt(const char* key);
    // A refusal's own "message" as the prompt (the server says which rule failed), or
    // the text of fallbackKey when the reply gives none.
    static void promptRefusal(const ReplyObject& answer, const char* fallbackKey);
};
