#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "engine/http/HttpRequest.h"
#include "engine/http/HttpResponse.h"
#include "engine/http/HttpWorkerState.h"

namespace engine {
namespace network {

class TransferHandle;

// Runs HTTP requests with libcurl on one worker thread, one at a time in the order they
// were sent, and hands each response to its request's callback on the main thread
// through the Director's Scheduler. Success is a finished transfer with an HTTP status
// from 200 to 299. Only http and https are spoken; https checks certificates and host
// names. Response bodies are capped at kMaxResponseBody bytes (more is a failure).
//
// The worker starts on the first send and ends after destroyInstance; the transfer in
// progress then finishes, but no callback runs after destroyInstance and every request
// still held is released on the main thread.
class HttpClient {
public:
    static constexpr size_t kMaxResponseBody = 16u * 1024u * 1024u;
    static constexpr size_t kMaxResponseHeader = 1024u * 1024u;

    static HttpClient* getInstance();
    static void destroyInstance();

    // Queues the request (retained until its callback ran). Main thread only.
    void send(HttpRequest* request);

    // Seconds; read by the worker at the start of each transfer.
    void setConnectTimeout(int seconds);
    int getConnectTimeout() const;
    void setReadTimeout(int seconds);
    int getReadTimeout() const;

    // Worker threads still running, those of destroyed clients included.
    static int getLiveWorkerCount();
    // Requests sent whose callback has not run yet; 0 without a client. Main thread only.
    static size_t getWaitingRequestCount();

private:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    struct Pending {
        uint64_t id;
        HttpRequest* request; // retained
    };

    bool ensureWorker();
    void useCurrentScheduler();
    void queueFailure(uint64_t id, const char* error);

    static void* workerMain(void* argument);
    static void workerLoop(const std::shared_ptr<HttpWorkerState>& state);
    static void postDispatch(const std::shared_ptr<HttpWorkerState>& state);
    static void dispatchFromState(const std::shared_ptr<HttpWorkerState>& state);
    // Delivers the oldest queued response; false when none was queued.
    bool dispatchResponseCallbacks();

    static HttpWorkerState::Result processResponse(const HttpWorkerState::Job& job, int connectTimeout,
        int readTimeout);
    static bool configureTransfer(TransferHandle& handle, const HttpWorkerState::Job& job, char* errorBuffer,
        int connectTimeout, int readTimeout, HttpWorkerState::Result& result);
    static bool performTransfer(TransferHandle& handle, HttpWorkerState::Result& result, const char* errorBuffer);
    static size_t appendBody(char* data, size_t size, size_t count, void* userData);
    static size_t appendHeader(char* data, size_t size, size_t count, void* userData);
    static size_t readNothing(char* buffer, size_t size, size_t count, void* userData);

    std::shared_ptr<HttpWorkerState> _state;
    std::deque<Pending> _pending;
    uint64_t _nextId = 1;
    bool _workerStarted = false;
};

} // namespace network
} // namespace engine
