// libFuzzer target: any bytes as the whole answer of an HTTP server (status line,
// headers, body), served once from a loopback socket to a POST of the engine's HTTP
// client, whose callback must come with a consistent outcome: success only with a 2xx
// status and no error text, body and headers within their caps.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/HttpResponse.h"

namespace {

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

// Answers every connection with the current answer, after reading the request head.
class OneShotServer {
public:
    // The port stays 0 unless socket, bind, listen and getsockname all succeed, and the fuzz
    // target reads 0 as "no server". The zeroed sin_port asks the kernel for a free port, which
    // getsockname then reads back.
    OneShotServer()
    {
        _listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (_listener < 0 || bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
            || listen(_listener, 8) != 0
            || getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        _port = ntohs(address.sin_port);
        // The detached thread uses this object until the process ends, so the server must never be
        // destroyed; the target keeps it behind a static pointer.
        std::thread([this] { serve(); }).detach();
    }

    int port() const { return _port; }

    void setAnswer(std::string answer)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _answer = std::move(answer);
    }

private:
    void serve()
    {
        for (;;) {
            const int client = accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            std::string head;
            char chunk[4096];
            // The whole head is searched after each read, so a blank line split over two reads is
            // still found. A closed or failed connection also ends the loop, and the answer is
            // sent regardless.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(client, chunk, sizeof(chunk), 0);
                if (n <= 0) {
                    break;
                }
                head.append(chunk, static_cast<size_t>(n));
            }
            std::string answer;
            {
                // Copied under the lock, so a slow send never holds up setAnswer.
                std::lock_guard<std::mutex> lock(_mutex);
                answer = _answer;
            }
            size_t sent = 0;
            while (sent < answer.size()) {
                // The client may hang up before the answer is through; MSG_NOSIGNAL turns that
                // into an error return instead of a SIGPIPE that would end the process.
                const ssize_t n = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<size_t>(n);
            }
            // Closing also marks the end of a body whose headers give no length.
            close(client);
        }
    }

    int _listener = -1;
    int _port = 0;
    std::mutex _mutex;
    std::string _answer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static OneShotServer* server = [] {
        HttpClient::getInstance()->setConnectTimeout(2);
        HttpClient::getInstance()->setReadTimeout(2);
        return new OneShotServer();
    }();
    if (server->port() == 0) {
        return 0;
    }
    server->setAnswer(std::string(reinterpret_cast<const char*>(data), size));

    bool called = false;
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::POST);
    request->setUrl("http://127.0.0.1:" + std::to_string(server->port()) + "/fuzz");
    request->setRequestData("a=1", 3);
    // The lambda refers to the local flag, so the function must not return before it has run; the
    // trap after the wait ensures that.
    request->setResponseCallback([&called](HttpClient*, HttpResponse* response) {
        called = true;
        const long code = response->getResponseCode();
        const bool succeed = response->isSucceed();
        const bool success = code >= 200 && code <= 299;
        // Checked both ways: 204 without error text must count as success, while 404, or 200 with
        // an error text, must not.
        if (succeed != (success && std::string(response->getErrorBuffer()).empty())
            || response->getResponseData()->size() > HttpClient::kMaxResponseBody
            || response->getResponseHeader()->size() > HttpClient::kMaxResponseHeader) {
            __builtin_trap();
        }
    });
    HttpClient::getInstance()->send(request);
    request->release();
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Longer than the 2-second connect and read timeouts together, so a stalled answer can end as
    // a reported failure first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!called && std::chrono::steady_clock::now() < deadline) {
        // The wait steps the scheduler itself, as no main loop runs here; the short sleep keeps it
        // from spinning.
        scheduler->update(0.0f);
        if (!called) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    if (!called) {
        __builtin_trap(); // the transfer neither finished nor timed out
    }
    return 0;
}
