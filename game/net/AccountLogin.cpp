/*
 * Builds the login, guest and registration posts and applies their replies to the player's data. A
 * raw reply goes through readReply or readStatus, which end the waiting overlay and report
 * failures; an accepted one is then handed to accept or storeRegistered. accept passes the account
 * to the player's ledger and starts the data login, while storeRegistered writes the settings
 * directly, and only on a device without an account. Both need the password that was sent, because
 * the reply handler is the one that still knows it.
 */
#include "game/net/AccountLogin.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/__String.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/HttpResponse.h"
#include "game/net/DeviceKey.h"
#include "game/net/FormBody.h"
#include "game/net/NetProblem.h"
#include "game/net/NetReply.h"
#include "game/net/ReplyObject.h"
#include "game/data/SXmlManage.h"
#include "game/player/UserData.h"
#include "game/net/WaitOverlay.h"

namespace {

const char* const kStoredKey = "zhuce";
const char* const kNameKey = "username";
const char* const kPasswordKey = "password";
const char* const kOldDataVersion = "12";

// Explicit ranges keep the result independent of the locale, and bytes of multi-byte characters
// are refused.
bool plainByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Lengths 6 and 12 both pass. The size is in bytes: a password of four three-byte UTF-8 characters
// counts as 12.
bool lengthFits(const std::string& text)
{
    const size_t length = text.size();
    return length >= static_cast<size_t>(AccountLogin::kMinLength) &&
        length <= static_cast<size_t>(AccountLogin::kMaxLength);
}

// The device keeps the password it sent; only a guest's reply carries one, which the
// server made. Empty when there is neither.
std::string passwordOf(const ReplyObject& account, const std::string& sentPassword)
{
    std::string text;
    if (sentPassword.empty()) {
        account.getString("password", text);
        return text;
    }
    return sentPassword;
}

// An empty result is not written, so a password already stored stays.
void storePassword(const ReplyObject& account, const std::string& sentPassword)
{
    const std::string password = passwordOf(account, sentPassword);
    if (!password.empty()) {
        UserData::getInstance()->setStringForKey(kPasswordKey, password);
    }
}

} // namespace

bool AccountLogin::isPlainName(const std::string& name)
{
    for (const char c : name) {
        if (!plainByte(c)) {
            return false;
        }
    }
    return true;
}

// The order decides which message wins: the name "abc" with two differing passwords reports the
// passwords first, and its length only once they match. An empty name passes the character check
// and fails on length.
const char* AccountLogin::registrationError(const std::string& name, const std::string& password,
    const std::string& repeated)
{
    if (!isPlainName(name)) {
        return "yinwenhuoshuzi";
    }
    if (password != repeated) {
        return "mimabuxiangdeng";
    }
    if (!lengthFits(name)) {
        return "zhanghaochangdu";
    }
    if (!lengthFits(password)) {
        return "mimachangdu";
    }
    return nullptr;
}

bool AccountLogin::hasStoredAccount()
{
    return UserData::getInstance()->getIntForKey(kStoredKey, 0) == 1;
}

std::string AccountLogin::storedName()
{
    return UserData::getInstance()->getStringForKey(kNameKey, "");
}

std::string AccountLogin::storedPassword()
{
    return UserData::getInstance()->getStringForKey(kPasswordKey, "");
}

// FormBody escapes the values, so an "&" in a password travels as %26 and cannot split the form.
bool AccountLogin::sendLogin(const std::string& name, const std::string& password,
    const NetManage::ResponseHandler& handler)
{
    FormBody body;
    body.add("username", name).add("password", password).add("uuid", UserData::getInstance()->getUuid());
    DeviceKey::addTo(body);
    return NetManage::getInstance()->sendMessage(kLoginPath, body.str().c_str(), handler);
}

// Does not check that an account is stored: without one it posts an empty name and password.
bool AccountLogin::sendStoredLogin(const NetManage::ResponseHandler& handler)
{
    return sendLogin(storedName(), storedPassword(), handler);
}

// The device id is the whole identity here; no name, password or device key is sent.
bool AccountLogin::sendGuestLogin(const NetManage::ResponseHandler& handler)
{
    const std::string body = FormBody().add("uuid", UserData::getInstance()->getUuid()).str();
    return NetManage::getInstance()->sendMessage(kGuestPath, body.c_str(), handler);
}

bool AccountLogin::sendRegistration(const std::string& name, const std::string& password, const std::string& mail,
    const NetManage::ResponseHandler& handler)
{
    const std::string body = FormBody().add("username", name).add("password", password).add("mail", mail).str();
    return NetManage::getInstance()->sendMessage(kRegisterPath, body.c_str(), handler);
}

// The handler is captured by copy, because the reply arrives after this call has returned and the
// caller's reference may be gone.
NetManage::ResponseHandler AccountLogin::hidingOverlay(const NetManage::ResponseHandler& handler)
{
    return [handler](engine::network::HttpClient* client, engine::network::HttpResponse* response) {
        WaitOverlay::getInstance()->hide();
        handler(client, response);
    };
}

std::unique_ptr<NetReply> AccountLogin::readReply(const char* path, engine::network::HttpResponse* response)
{
    // Comes before the early returns, so the overlay goes away on a null response or a failed
    // transfer too.
    WaitOverlay::getInstance()->hide();
    // A null response ends without a prompt; only a failed transfer tells the player.
    if (response == nullptr) {
        return nullptr;
    }
    const engine::network::HttpRequest* request = response->getHttpRequest();
    if (request != nullptr && !request->getTag().empty()) {
        engine::log("%s completed", request->getTag().c_str());
    }
    engine::log("response code: %ld", response->getResponseCode());
    if (!response->isSucceed()) {
        engine::log("response failed");
        engine::log("error buffer: %s", response->getErrorBuffer());
        prompt("lianjiechaoshi");
        return nullptr;
    }
    // The bytes carry no terminating zero, so the text is built from the range and not from a C
    // string.
    const std::vector<char>& body = *response->getResponseData();
    return std::make_unique<NetReply>(path, std::string(body.begin(), body.end()));
}

// A refusal still returns the reply, after its prompt. Callers must test status as well as the
// pointer, and read status only when the pointer is not null.
std::unique_ptr<NetReply> AccountLogin::readStatus(const char* path, engine::network::HttpResponse* response,
    const char* refusalPrompt, int& status)
{
    std::unique_ptr<NetReply> reply = readReply(path, response);
    if (reply == nullptr || !reply->status(status)) {
        return nullptr;
    }
    if (status == 0) {
        promptRefusal(reply->first(), refusalPrompt);
    }
    return reply;
}

bool AccountLogin::accept(const ReplyObject& answer, bool keepVersion, const std::string& sentPassword)
{
    const ReplyObject account = answer.getObject("userData");
    int userID = 0;
    // Checked before anything is changed, so a reply without a user id leaves the present account
    // and session alone.
    if (!account.getInt("userID", userID)) {
        engine::log("login reply of %s names no user id: the login is not taken", kLoginPath);
        return false;
    }
    UserData* player = UserData::getInstance();
    // Read before setLoginAccount takes the new id, since the choices at the end compare the two
    // accounts.
    const int before = player->heldAccount();
    // The account (user id, name, password) is stored only with its data, in one batch:
    // a reply that never comes leaves the device the account it was, and the next start
    // logs in as that one.
    std::string name = storedName();
    account.getString("username", name);
    std::string password = passwordOf(account, sentPassword);
    // The order is the password sent, then the reply's, then the stored one, so a reply without a
    // password does not blank the account's.
    if (password.empty()) {
        password = storedPassword();
    }
    player->ledger().setLoginAccount(userID, name, password);
    DeviceKey::keepFrom(answer);
    player->setIsLianwang(true);
    std::string token;
    if (!answer.getString("token", token) || token.empty()) {
        engine::log("login reply of %s carries no session token: the server will refuse its requests", kLoginPath);
    }
    // Set even when empty, so the token of an earlier session is not kept for the new login.
    NetManage::getInstance()->setSessionToken(token);

    // Data of version "12" holds values the server never saw: they stay to be uploaded.
    if (keepVersion && player->getStringForKey("Version", "") == kOldDataVersion) {
        player->login(false);
        return true;
    }
    // With account 7 held and a reply for 9, no "newdata" gives login(true, false, false), while
    // "newdata" false gives login(false, true, false). With no account held, false gives
    // login(false, false, true).
    const bool anotherPlayer = userID != before;
    bool fresh = anotherPlayer;
    bool flag = false;
    // A "newdata" that is present but cannot be read as a boolean counts as false; only its
    // absence leaves the choice to the comparison of user ids.
    if (answer.getBool("newdata", flag)) {
        fresh = flag;
    } else if (answer.has("newdata")) {
        fresh = false;
    }
    // A device that played before it held any account keeps what it played: it makes
    // the new account, or joins the progress of one that has some.
    player->login(fresh, anotherPlayer && !fresh && before != 0, before == 0);
    return true;
}

// The device key is kept before the check for a held account, so it is stored even when the rest
// of the new account is not.
void AccountLogin::storeRegistered(const ReplyObject& answer, const std::string& sentPassword)
{
    DeviceKey::keepFrom(answer);
    const ReplyObject account = answer.getObject("userData");
    UserData* player = UserData::getInstance();
    // A device that holds an account stays that one until the new account's data comes
    // (the login stores its name and password then, with its values): a login never made
    // leaves the next start logging in as before.
    if (hasStoredAccount() || player->heldAccount() != 0) {
        engine::log("a new account was registered: this device keeps player %d until it logs in to the new one",
            player->heldAccount());
        return;
    }
    std::string text;
    if (account.getString("username", text)) {
        player->setStringForKey(kNameKey, text);
    }
    storePassword(account, sentPassword);
    // Written last, so hasStoredAccount turns true only after the name and password were dealt
    // with.
    player->setIntForKey(kStoredKey, 1);
}

// An empty message is treated like a missing one, so the player doesn't get a blank prompt.
void AccountLogin::promptRefusal(const ReplyObject& answer, const char* fallbackKey)
{
    std::string message;
    if (answer.getString("message", message) && !message.empty()) {
        NetProblem::tellText(message);
        return;
    }
    prompt(fallbackKey);
}

// A key without a text is logged and nothing is shown; the caller is not told.
void AccountLogin::prompt(const char* key)
{
    const engine::__String* text = SXmlManage::getInstance()->getString("xml/words.xml", key, "name");
    if (text == nullptr) {
        engine::log("xml/words.xml has no text \"%s\"; the login's message is not shown", key);
        return;
    }
    NetProblem::tellText(text->getCString());
}
