#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/http/HttpRequest.h"
#include "engine/http/HttpResponse.h"
#include "game/net/NetManage.h"
#include "game/net/WaitOverlay.h"

namespace testsupport {

// Takes the game's server requests in place of the HTTP client and keeps them, so a
// test reads what was sent and answers each one as the server would, on its own
// thread, when it chooses.
class RecordingTransport {
public:
    static constexpr const char* kServer = "http://game.test/zrelease/";

    RecordingTransport()
    {
        NetManage::getInstance()->setServerUrl(kServer);
        NetManage::getInstance()->setTransport([this](engine::network::HttpRequest* request) {
            request->retain();
            _requests.push_back(request);
        });
    }
    ~RecordingTransport()
    {
        NetManage::destroyInstance();
        WaitOverlay::destroyInstance();
        clear();
    }
    RecordingTransport(const RecordingTransport&) = delete;
    RecordingTransport& operator=(const RecordingTransport&) = delete;

    size_t count() const { return _requests.size(); }
    engine::network::HttpRequest* request(size_t index) const { return _requests.at(index); }
    engine::network::HttpRequest* last() const { return _requests.back(); }
    // The path after the server URL.
    std::string path(size_t index) const { return request(index)->getUrl().substr(std::string(kServer).size()); }
    std::string body(size_t index) const
    {
        const std::vector<char>& data = request(index)->getRequestDataVector();
        return std::string(data.begin(), data.end());
    }
    // The paths sent, in order.
    std::vector<std::string> paths() const
    {
        std::vector<std::string> sent;
        for (size_t i = 0; i < count(); ++i) {
            sent.push_back(path(i));
        }
        return sent;
    }

    // Runs request index's callback with a response: a finished transfer of HTTP status
    // code (success is 200 to 299, as the HTTP client decides) and the body.
    void answer(size_t index, const std::string& body, long code = 200) const
    {
        auto* response = new engine::network::HttpResponse(request(index));
        response->setResponseCode(code);
        response->setSucceed(code >= 200 && code < 300);
        response->setResponseData(std::vector<char>(body.begin(), body.end()));
        if (!response->isSucceed()) {
            response->setErrorBuffer("HTTP status " + std::to_string(code));
        }
        request(index)->getCallback()(nullptr, response);
        response->release();
    }
    // A transfer that never reached the server.
    void fail(size_t index) const
    {
        auto* response = new engine::network::HttpResponse(request(index));
        response->setErrorBuffer("Failed to connect");
        request(index)->getCallback()(nullptr, response);
        response->release();
    }
    // The callback without any response object.
    void lose(size_t index) const { request(index)->getCallback()(nullptr, nullptr); }

    // Drops one request unanswered; the later ones move up.
    void forget(size_t index)
    {
        request(index)->release();
        _requests.erase(_requests.begin() + static_cast<std::ptrdiff_t>(index));
    }

    void clear()
    {
        for (engine::network::HttpRequest* request : _requests) {
            request->release();
        }
        _requests.clear();
    }

private:
    std::vector<engine::network::HttpRequest*> _requests;
};

} // namespace testsupport
