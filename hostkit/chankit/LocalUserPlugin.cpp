/*
 * Logs a player in with an account id kept in the key-value store, creating one when none usable
 * is there. login checks the channel id, gets the account, then reports the result to the listener
 * before it returns.
 */
#include "hostkit/chankit/LocalUserPlugin.h"

#include <cctype>
#include <cstdio>
#include <random>
#include <utility>

#include "hostkit/HostLog.h"
#include "hostkit/KeyValueDefaults.h"

namespace chankit::framework {

namespace {

// Guards what is read back from the store: 1 to 64 characters, each alphanumeric, '-' or '_'.
bool isAccountForm(const std::string& account)
{
    if (account.empty() || account.size() > LocalUserPlugin::kMaxAccountLength) {
        return false;
    }
    for (const char c : account) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

// 128 random bits: the id is all the server knows of a channel player, so it must not
// be guessed.
std::string newAccount()
{
    std::random_device device;
    std::string text = "lk";
    // Eight hex digits and the terminating null. Four such words after "lk" give 34 characters, a
    // form isAccountForm accepts.
    char word[9];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(word, sizeof word, "%08x", static_cast<unsigned int>(device()));
        text += word;
    }
    return text;
}

} // namespace

LocalUserPlugin::LocalUserPlugin(std::string channelId)
    : _channelId(std::move(channelId))
{
}

void LocalUserPlugin::callFuncWithParam(const std::string& name, const std::vector<PluginParam>&)
{
    hostkit::log("chankit: the user plug-in has no function %s", name.c_str());
}

std::string LocalUserPlugin::localAccount()
{
    hostkit::KeyValueDefaults* store = hostkit::KeyValueDefaults::standardDefaults();
    const std::string stored = store->stringForKey(kAccountKey, "");
    if (isAccountForm(stored)) {
        return stored;
    }
    if (!stored.empty()) {
        hostkit::log("chankit: the stored local account is malformed; a new one is made");
    }
    const std::string account = newAccount();
    // Stored before it is returned, so later logins find the same account.
    store->setString(kAccountKey, account);
    return account;
}

void LocalUserPlugin::login()
{
    if (_channelId.empty()) {
        hostkit::log("chankit: no channel id is configured (service setting chankit.channelId); the login fails");
        actionResult(UserResult::LoginFailed, "no channel id");
        return;
    }
    // Set before the listener is told, so a listener that calls getUserID or isLogined already
    // sees the login.
    _userId = localAccount();
    actionResult(UserResult::LoginSucceeded, "login succeeded");
}

} // namespace chankit::framework
