#pragma once

#include <functional>
#include <string>

#include "engine/http/HttpClient.h"
#include "game/net/NetState.h"
#include "game/base/Singleton.h"

// The game's only way to its server: a form-encoded POST (a GET when there is no body)
// to the base URL with the path appended, run by the engine's HTTP client, answered on
// the main thread. Nothing is sent, shown or called back while the player is offline
// (UserData::getIsLianwang false). Requests run one after the other in the order sent;
// nothing is retried or cancelled. Once a login gave a session token, every POST carries
// it as the form field "token"; it lives in memory for the run and is never logged.
class NetManage : public Singleton<NetManage> {
public:
    using ResponseHandler = std::function<void(engine::network::HttpClient*, engine::network::HttpResponse*)>;
    // Hands a request to whatever performs it; the default is the HTTP client.
    using Transport = std::function<void(engine::network::HttpRequest*)>;

    static constexpr int kConnectTimeout = 5;

    bool init() { return true; }

    // The server's base URL, path prefix included (for example "http://host/zrelease/").
    void setServerUrl(const std::string& url);
    const std::string& getServerUrl() const { return _serverUrl; }
    // Tests hand requests elsewhere; null restores the HTTP client.
    void setTransport(Transport transport);

    // The session of the last accepted login ("" for none); it replaces the one before.
    void setSessionToken(const std::string& token);
    bool hasSessionToken() const { return !_sessionToken.empty(); }

    // For a step the player asked for whose outcome only the server gives (a draw, a
    // claim, a purchase, a list it holds): whether its request can go out now. When it
    // cannot (offline, or no server URL), the player is told at once that the step needs
    // the server, and the caller leaves everything as it was. step names it in the log.
    bool canAskServer(const char* step) const;

    // Raw form. postData null makes a GET; "" a POST with an empty body. With showWait
    // the waiting overlay shows. False when nothing was sent (offline, or no server URL),
    // and then no callback will come.
    bool send(const char* path, const char* postData, const ResponseHandler& onResponse, bool showWait);
    // send with the overlay; the handler hides it itself (WaitOverlay::hide).
    bool sendMessage(const char* path, const char* postData, const ResponseHandler& onResponse);

    // NetState form: every reply hides the overlay, whoever showed it, then the callback
    // gets the state and the reply text.
    bool sendMessagefunc(const char* path, const char* postData, const NetCallback& callback, bool showWait);
    // Body "userID=<id>", with the overlay.
    bool sendMessageID(const char* path, const NetCallback& callback);
    // Body "userID=<id>&<params>", with the overlay; params must already be form-encoded
    // (FormBody).
    bool sendMessageID(const char* path, const char* params, const NetCallback& callback);

protected:
    void afterCreate() override { init(); }

private:
    static void deliver(const char* path, engine::network::HttpResponse* response, const NetCallback& callback);

    std::string _serverUrl;
    Transport _transport;
    std::string _sessionToken;
};
