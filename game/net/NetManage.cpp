/*
 * Builds the game's requests and turns each reply into a state and a text. The sendMessageID forms
 * put the user's id in front of the body and go on to sendMessagefunc, which wraps the callback in
 * deliver; sendMessage hands its raw handler straight on. Both paths end in send, the one place
 * where a request is made. Base URL, token and transport are read at that moment, so changing them
 * affects later requests only.
 */
#include "game/net/NetManage.h"

#include <cstring>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/__String.h"
#include "game/data/WordsFormat.h"
#include "game/net/FormBody.h"
#include "game/net/NetProblem.h"
#include "game/player/UserData.h"
#include "game/net/WaitOverlay.h"

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

void NetManage::setServerUrl(const std::string& url)
{
    if (url == _serverUrl) {
        return;
    }
    _serverUrl = url;
}

void NetManage::setTransport(Transport transport)
{
    _transport = std::move(transport);
}

void NetManage::setSessionToken(const std::string& token)
{
    if (token == _sessionToken) {
        return;
    }
    _sessionToken = token;
}

bool NetManage::canAskServer(const char* step) const
{
    // The same two conditions as in send, so while neither changes, true here means send will not
    // refuse.
    const bool online = UserData::getInstance()->getIsLianwang();
    if (online && !_serverUrl.empty()) {
        return true;
    }
    // Both causes give the player the same words; only the log tells them apart.
    const std::string text = WordsFormat::word(NetProblem::kOfflineWord);
    engine::log("%s needs the game server, %s: the player is told \"%s\"", step != nullptr ? step : "a step",
        online ? "and none is configured" : "and the game plays offline", text.c_str());
    NetProblem::tellText(text);
    return false;
}

bool NetManage::send(const char* path, const char* postData, const ResponseHandler& onResponse, bool showWait)
{
    // Both refusals come before a request is made or the overlay shown, so a false return leaves
    // nothing to undo.
    if (!UserData::getInstance()->getIsLianwang()) {
        return false;
    }
    if (_serverUrl.empty()) {
        engine::log("no game server is configured: %s is not sent", path != nullptr ? path : "");
        return false;
    }
    auto* request = new HttpRequest();
    request->setUrl(_serverUrl + (path != nullptr ? path : ""));
    if (postData != nullptr) {
        request->setRequestType(HttpRequest::Type::POST);
        if (_sessionToken.empty()) {
            // The length is taken up to the first zero byte. Form-encoded text holds none, since
            // FormBody writes such a byte as %00.
            request->setRequestData(postData, std::strlen(postData));
        } else {
            // First, so no field of the body can stand in for it.
            const std::string body = FormBody().add("token", _sessionToken).append(postData).str();
            request->setRequestData(body.data(), body.size());
        }
    } else {
        request->setRequestType(HttpRequest::Type::GET);
    }
    request->setResponseCallback(onResponse);
    // Shared by every later request; the client reads it atomically at each transfer.
    HttpClient::getInstance()->setConnectTimeout(kConnectTimeout);
    if (_transport) {
        _transport(request);
    } else {
        HttpClient::getInstance()->send(request);
    }
    // Gives up the reference held since new; it comes after the hand-over, so the request is still
    // alive when the transport or client receives it.
    request->release();
    if (showWait) {
        WaitOverlay::getInstance()->show();
    }
    return true;
}

bool NetManage::sendMessage(const char* path, const char* postData, const ResponseHandler& onResponse)
{
    return send(path, postData, onResponse, true);
}

bool NetManage::sendMessagefunc(const char* path, const char* postData, const NetCallback& callback, bool showWait)
{
    // Path and callback are copied into the handler, because the reply comes after this call has
    // returned and the caller's path may be gone by then.
    const std::string where = path != nullptr ? path : "";
    return send(
        path, postData,
        [where, callback](HttpClient*, HttpResponse* response) { deliver(where.c_str(), response, callback); },
        showWait);
}

void NetManage::deliver(const char* path, HttpResponse* response, const NetCallback& callback)
{
    // Hidden before the callback runs, so a callback that sends a follow-up request with the
    // overlay does not lose the one it has just shown.
    WaitOverlay::getInstance()->hide();
    if (response == nullptr) {
        if (callback) {
            callback(NetState::NoResponse, engine::__String::create(""));
        }
        return;
    }
    const HttpRequest* request = response->getHttpRequest();
    if (request != nullptr && !request->getTag().empty()) {
        engine::log("%s completed", request->getTag().c_str());
    }
    engine::log("response code: %ld", response->getResponseCode());
    if (!response->isSucceed()) {
        engine::log("response failed %s", path);
        engine::log("error buffer: %s", response->getErrorBuffer());
        if (callback) {
            callback(NetState::Failed, engine::__String::create(""));
        }
        return;
    }
    const std::vector<char>& body = *response->getResponseData();
    if (callback) {
        // The size goes along with the bytes because a vector's data does not end in a zero.
        callback(NetState::Success,
            engine::__String::createWithData(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
    }
}

bool NetManage::sendMessageID(const char* path, const NetCallback& callback)
{
    // For user 42 this is "userID=42"; with a session token "abc", send turns it into
    // "token=abc&userID=42".
    const std::string body = FormBody().add("userID", UserData::getInstance()->getUserID()).str();
    return sendMessagefunc(path, body.c_str(), callback, true);
}

bool NetManage::sendMessageID(const char* path, const char* params, const NetCallback& callback)
{
    // params goes in unencoded: "qiandao_id=1" for user 42 gives "userID=42&qiandao_id=1". Null is
    // replaced by "" because a std::string must not be built from a null pointer.
    const std::string body =
        FormBody().add("userID", UserData::getInstance()->getUserID()).append(params != nullptr ? params : "").str();
    return sendMessagefunc(path, body.c_str(), callback, true);
}
