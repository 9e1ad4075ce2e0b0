/*
 * Sends HTTP requests one at a time on a detached worker thread and hands the answers back on the
 * main thread. send() keeps the request in _pending and queues a copy of its data; the worker
 * turns each copy into a result and posts a dispatch to the Scheduler, which matches the result to
 * the oldest pending request and calls its callback. Client and worker share only the
 * HttpWorkerState, held by shared_ptr, so the worker can finish a transfer after the client is
 * gone. Separate mutexes guard the requests, the responses and the delivery target.
 */
#include "engine/http/HttpClient.h"

#include <curl/curl.h>
#include <pthread.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/http/CurlLibrary.h"
#include "engine/http/TransferHandle.h"

namespace engine {
namespace network {

namespace {

HttpClient* s_httpClient = nullptr;
// Counts workers across all clients: one whose client was destroyed stays counted until its
// current transfer ends.
std::atomic<int> s_liveWorkers{0};

// Schemes a request or a redirect may use: never file, ftp and the like.
constexpr const char* kAllowedProtocols = "http,https";
// Matters for GET and DELETE, the types that follow redirects; an eleventh redirect makes the
// transfer fail.
constexpr long kMaxRedirects = 10;

// libcurl, loaded and initialised by the first transfer (on a worker thread, so the
// loading never holds up a frame); null when it cannot be loaded (logged).
const CurlLibrary* initCurlOnce()
{
    static std::once_flag once;
    // Global initialisation has to come before any other libcurl use. A second worker, left over
    // from a destroyed client, waits here until the first one has finished it.
    std::call_once(once, [] {
        const CurlLibrary* curl = CurlLibrary::get();
        if (curl == nullptr) {
            return;
        }
        const CURLcode code = curl->globalInit(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK) {
            engine::log("HttpClient: libcurl cannot be initialised: %s", curl->easyStrerror(code));
        }
    });
    return CurlLibrary::get();
}

bool hasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// Appends the bytes unless the list would pass its cap; false when it would.
bool appendCapped(std::vector<char>& list, const char* data, size_t bytes, size_t cap)
{
    // Compares by subtraction so that no sum can overflow; the first test keeps cap - bytes from
    // wrapping. With a cap of 10 and 8 bytes held, 2 more fit (8 > 8 is false) and 3 are refused
    // (8 > 7).
    if (bytes > cap || list.size() > cap - bytes) {
        return false;
    }
    list.insert(list.end(), data, data + bytes);
    return true;
}

} // namespace

HttpClient* HttpClient::getInstance()
{
    if (s_httpClient == nullptr) {
        s_httpClient = new HttpClient();
    }
    return s_httpClient;
}

void HttpClient::destroyInstance()
{
    // The global is cleared before the delete, so code run by the destructor's releases cannot
    // reach the dying client through it.
    HttpClient* client = s_httpClient;
    s_httpClient = nullptr;
    delete client;
}

size_t HttpClient::getWaitingRequestCount()
{
    // Counts a request from send() until just before its callback, the one in transfer included.
    // Asking does not create the client.
    return s_httpClient != nullptr ? s_httpClient->_pending.size() : 0;
}

int HttpClient::getLiveWorkerCount()
{
    return s_liveWorkers.load();
}

HttpClient::HttpClient()
    : _state(std::make_shared<HttpWorkerState>())
{
    _state->client = this;
}

HttpClient::~HttpClient()
{
    // Dispatch functions already posted hold the state, not the client; they find null here and do
    // nothing.
    _state->client = nullptr;
    Scheduler* scheduler = nullptr;
    {
        // postDispatch posts while holding this mutex, so once the block ends no worker is using
        // the scheduler or will use it again. Only then is the client's reference given up.
        std::lock_guard<std::mutex> lock(_state->deliveryMutex);
        _state->closed = true;
        scheduler = _state->scheduler;
        _state->scheduler = nullptr;
    }
    if (scheduler != nullptr) {
        scheduler->release();
    }
    {
        // Waiting requests go without a transfer; the one in progress finishes.
        std::lock_guard<std::mutex> lock(_state->requestMutex);
        // Set under the mutex of the worker's wait, so the change cannot fall between its test of
        // the condition and its going to sleep, where the wake-up would be lost.
        _state->quit = true;
        _state->requests.clear();
    }
    _state->wake.notify_all();
    {
        std::lock_guard<std::mutex> lock(_state->responseMutex);
        _state->responses.clear();
    }
    // Gives back the reference send() took for each unanswered request; their callbacks are not
    // called.
    for (const Pending& pending : _pending) {
        pending.request->release();
    }
    _pending.clear();
}

void HttpClient::setConnectTimeout(int seconds)
{
    _state->connectTimeout.store(seconds);
}

int HttpClient::getConnectTimeout() const
{
    return _state->connectTimeout.load();
}

void HttpClient::setReadTimeout(int seconds)
{
    _state->readTimeout.store(seconds);
}

int HttpClient::getReadTimeout() const
{
    return _state->readTimeout.load();
}

// ---- main thread ----

void HttpClient::send(HttpRequest* request)
{
    const bool workerRunning = ensureWorker();
    if (request == nullptr) {
        return;
    }
    useCurrentScheduler();
    request->retain();
    const uint64_t id = _nextId++;
    // Pending entries and jobs are added in the same order, with rising ids. Dispatch relies on
    // this when it compares a result with the front entry only.
    _pending.push_back(Pending{id, request});
    if (!workerRunning) {
        queueFailure(id, "the network thread cannot be started");
        return;
    }
    // The worker gets its own copy of everything it needs and never touches the HttpRequest, so
    // later changes to the request do not affect this transfer.
    HttpWorkerState::Job job;
    job.id = id;
    job.type = request->getRequestType();
    job.url = request->getUrl();
    job.data = request->getRequestDataVector();
    job.headers = request->getHeaders();
    {
        std::lock_guard<std::mutex> lock(_state->requestMutex);
        _state->requests.push_back(std::move(job));
    }
    _state->wake.notify_one();
}

bool HttpClient::ensureWorker()
{
    // A failed start leaves the flag false, so the next send() tries again.
    if (_workerStarted) {
        return true;
    }
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // pthread_create passes a single pointer, so the shared_ptr travels in a heap object. The new
    // thread takes ownership of it; if no thread starts, it is deleted below.
    auto* argument = new std::shared_ptr<HttpWorkerState>(_state);
    // Counted before the thread exists, because a quick worker could otherwise subtract itself
    // before it was added.
    s_liveWorkers.fetch_add(1);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, &HttpClient::workerMain, argument);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        s_liveWorkers.fetch_sub(1);
        delete argument;
        engine::log("HttpClient: cannot start the network thread: %s", std::strerror(error));
        return false;
    }
    _workerStarted = true;
    return true;
}

// Deliveries go to the Scheduler of the Director that runs now; the client keeps it
// alive for as long as the worker may post to it.
void HttpClient::useCurrentScheduler()
{
    Scheduler* current = Director::getInstance()->getScheduler();
    Scheduler* previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(_state->deliveryMutex);
        previous = _state->scheduler;
        if (previous == current) {
            return;
        }
        if (current != nullptr) {
            // Retained before the worker can see it. The previous scheduler is released after
            // unlocking, so no destructor runs under the mutex.
            current->retain();
        }
        _state->scheduler = current;
    }
    if (previous != nullptr) {
        previous->release();
    }
}

// A request that cannot be performed still reaches its callback, as a failure.
void HttpClient::queueFailure(uint64_t id, const char* error)
{
    HttpWorkerState::Result result;
    result.id = id;
    result.error = error;
    {
        // Failures take the same queue as the worker's results, so they are matched and delivered
        // by the same path.
        std::lock_guard<std::mutex> lock(_state->responseMutex);
        _state->responses.push_back(std::move(result));
    }
    postDispatch(_state);
}

// Delivers every response queued so far, oldest first. One function is posted per
// response, so the later ones usually find nothing left; draining keeps delivery going
// even when a post went to a Scheduler that no longer steps (the Director was replaced).
void HttpClient::dispatchFromState(const std::shared_ptr<HttpWorkerState>& state)
{
    // The client pointer is read again each round because a callback may destroy the client, whose
    // destructor sets it to null. The state itself is kept alive by the posted function.
    while (state->client != nullptr && state->client->dispatchResponseCallbacks()) {
    }
}

bool HttpClient::dispatchResponseCallbacks()
{
    // Returns true whenever a response was taken from the queue, even a dropped one, so the
    // caller's loop goes on to the next.
    HttpWorkerState::Result result;
    {
        std::lock_guard<std::mutex> lock(_state->responseMutex);
        if (_state->responses.empty()) {
            return false;
        }
        // Moved out so that the lock is free during the callback, which may send again while the
        // worker queues further results.
        result = std::move(_state->responses.front());
        _state->responses.pop_front();
    }
    // Responses come back in sending order, so the answered request is the oldest.
    if (_pending.empty() || _pending.front().id != result.id) {
        engine::log("HttpClient: a response came back for no waiting request; it is dropped");
        return true;
    }
    HttpRequest* request = _pending.front().request;
    // Removed before the callback runs: if the callback destroys the client, the destructor must
    // not release this request too. The reference from send() now belongs to this function, which
    // releases it at the end.
    _pending.pop_front();

    auto* response = new HttpResponse(request);
    response->setSucceed(result.succeed);
    response->setResponseCode(result.code);
    response->setResponseData(std::move(result.body));
    response->setResponseHeader(std::move(result.header));
    response->setErrorBuffer(result.error);

    // The client may be destroyed by the callback: only locals are used after it.
    const ccHttpRequestCallback callback = request->getCallback();
    Ref* target = request->getTarget();
    const SEL_HttpResponse selector = request->getSelector();
    // A function callback wins over a target and selector; with neither, the response is simply
    // released. The target is retained so that it outlives its own handler.
    if (callback) {
        callback(this, response);
    } else if (target != nullptr && selector != nullptr) {
        target->retain();
        (target->*selector)(this, response);
        target->release();
    }
    response->release();
    request->release();
    return true;
}

// ---- both threads ----

void HttpClient::postDispatch(const std::shared_ptr<HttpWorkerState>& state)
{
    // Held while posting, so the main thread cannot swap or release the scheduler in the middle of
    // the call.
    std::lock_guard<std::mutex> lock(state->deliveryMutex);
    if (state->closed || state->scheduler == nullptr) {
        return;
    }
    std::shared_ptr<HttpWorkerState> shared = state;
    state->scheduler->performFunctionInMainThread([shared] { dispatchFromState(shared); });
}

// ---- worker thread ----

void* HttpClient::workerMain(void* argument)
{
    {
        // The inner scope drops the worker's hold on the state before the live count falls, so a
        // worker no longer counted no longer holds any state.
        std::unique_ptr<std::shared_ptr<HttpWorkerState>> state(
            static_cast<std::shared_ptr<HttpWorkerState>*>(argument));
        workerLoop(*state);
    }
    s_liveWorkers.fetch_sub(1);
    return nullptr;
}

void HttpClient::workerLoop(const std::shared_ptr<HttpWorkerState>& state)
{
    for (;;) {
        HttpWorkerState::Job job;
        {
            std::unique_lock<std::mutex> lock(state->requestMutex);
            state->wake.wait(lock, [&state] { return state->quit || !state->requests.empty(); });
            // Quitting wins over waiting jobs: they are discarded without results.
            if (state->quit) {
                state->requests.clear();
                return;
            }
            job = std::move(state->requests.front());
            state->requests.pop_front();
        }
        // No lock is held during the transfer, so send() and the destructor do not wait for the
        // network. Timeouts are read per job; a change applies from the next job on.
        HttpWorkerState::Result result = processResponse(job, state->connectTimeout.load(), state->readTimeout.load());
        {
            std::lock_guard<std::mutex> lock(state->responseMutex);
            state->responses.push_back(std::move(result));
        }
        postDispatch(state);
    }
}

HttpWorkerState::Result HttpClient::processResponse(const HttpWorkerState::Job& job, int connectTimeout,
    int readTimeout)
{
    HttpWorkerState::Result result;
    result.id = job.id;
    if (job.type == HttpRequest::Type::UNKNOWN) {
        result.error = "the request has no type";
        return result;
    }
    // A line break inside one entry would put further header lines into the request. This check
    // and the type check come before libcurl is loaded, so such requests fail without it.
    for (const std::string& line : job.headers) {
        if (hasLineBreak(line)) {
            result.error = "a header line holds a line break";
            return result;
        }
    }
    const CurlLibrary* curl = initCurlOnce();
    if (curl == nullptr) {
        result.error = "libcurl cannot be loaded";
        return result;
    }
    TransferHandle handle(*curl, job.headers);
    if (!handle.isValid()) {
        result.error = "libcurl cannot set up a transfer";
        return result;
    }
    // This transfer's own error text, never one left by an earlier transfer.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    if (!configureTransfer(handle, job, errorBuffer, connectTimeout, readTimeout, result)) {
        if (result.error.empty()) {
            result.error = errorBuffer[0] != '\0' ? errorBuffer : "libcurl refused an option of the request";
        }
        return result;
    }
    performTransfer(handle, result, errorBuffer);
    return result;
}

bool HttpClient::configureTransfer(TransferHandle& handle, const HttpWorkerState::Job& job, char* errorBuffer,
    int connectTimeout, int readTimeout, HttpWorkerState::Result& result)
{
    const CurlLibrary& library = handle.library();
    CURL* curl = handle.curl();
    // The chain stops at the first refused option. Numbers are passed as long because easy_setopt
    // is variadic and reads a long for them. NOSIGNAL keeps libcurl from using signals for
    // timeouts, which does not suit a process with several threads.
    bool ok = library.easySetopt(curl, CURLOPT_ERRORBUFFER, errorBuffer) == CURLE_OK
        && library.easySetopt(curl, CURLOPT_TIMEOUT, static_cast<long>(readTimeout)) == CURLE_OK
        && library.easySetopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout)) == CURLE_OK
        && library.easySetopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
        && library.easySetopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK
        && library.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK
        && library.easySetopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK
        && (handle.headers() == nullptr || library.easySetopt(curl, CURLOPT_HTTPHEADER, handle.headers()) == CURLE_OK)
        && library.easySetopt(curl, CURLOPT_URL, job.url.c_str()) == CURLE_OK
        && library.easySetopt(curl, CURLOPT_WRITEFUNCTION, &HttpClient::appendBody) == CURLE_OK
        && library.easySetopt(curl, CURLOPT_WRITEDATA, &result) == CURLE_OK
        && library.easySetopt(curl, CURLOPT_HEADERFUNCTION, &HttpClient::appendHeader) == CURLE_OK
        && library.easySetopt(curl, CURLOPT_HEADERDATA, &result) == CURLE_OK
        // A body is only ever sent from the request's data, never read from stdin.
        && library.easySetopt(curl, CURLOPT_READFUNCTION, &HttpClient::readNothing) == CURLE_OK;
    if (!ok) {
        return false;
    }
    // An empty body is an empty string, not null: with null, libcurl would read the body
    // through the read function.
    const char* body = job.data.empty() ? "" : job.data.data();
    // The size is given explicitly because the data may contain zero bytes, at which libcurl would
    // otherwise end the body. libcurl keeps only the pointer, so the job must outlive the
    // transfer; workerLoop holds it that long.
    const auto bodySize = static_cast<curl_off_t>(job.data.size());
    // Redirects are followed for GET and DELETE only; a POST or PUT answered with 302 ends there
    // and counts as not succeeded. PUT is set up as a post of the data with the method name
    // replaced.
    switch (job.type) {
    case HttpRequest::Type::GET:
        return library.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    case HttpRequest::Type::POST:
        return library.easySetopt(curl, CURLOPT_POST, 1L) == CURLE_OK
            && library.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, bodySize) == CURLE_OK
            && library.easySetopt(curl, CURLOPT_POSTFIELDS, body) == CURLE_OK;
    case HttpRequest::Type::PUT:
        return library.easySetopt(curl, CURLOPT_CUSTOMREQUEST, "PUT") == CURLE_OK
            && library.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, bodySize) == CURLE_OK
            && library.easySetopt(curl, CURLOPT_POSTFIELDS, body) == CURLE_OK;
    case HttpRequest::Type::DELETE:
        return library.easySetopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE") == CURLE_OK
            && library.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    case HttpRequest::Type::UNKNOWN:
        break;
    }
    return false;
}

bool HttpClient::performTransfer(TransferHandle& handle, HttpWorkerState::Result& result, const char* errorBuffer)
{
    const CurlLibrary& library = handle.library();
    const CURLcode performed = library.easyPerform(handle.curl());
    long status = 0;
    // Read even after a failed transfer, so a status that arrived before, say, a timeout is still
    // reported.
    if (library.easyGetinfo(handle.curl(), CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0) {
        result.code = status;
    }
    if (performed != CURLE_OK) {
        // The write callbacks name their own reason when they stopped the transfer.
        if (result.error.empty()) {
            result.error = errorBuffer[0] != '\0' ? errorBuffer : library.easyStrerror(performed);
        }
        return false;
    }
    // An HTTP error is not a libcurl error: 204 succeeds, while 404 gives succeed false with code
    // 404 and an empty error text.
    result.succeed = result.code >= 200 && result.code <= 299;
    return result.succeed;
}

size_t HttpClient::appendBody(char* data, size_t size, size_t count, void* userData)
{
    auto* result = static_cast<HttpWorkerState::Result*>(userData);
    const size_t bytes = size * count;
    // Returning fewer bytes than were offered makes libcurl stop the transfer with a write error;
    // the reason stored here is then kept by performTransfer instead of libcurl's text.
    if (!appendCapped(result->body, data, bytes, kMaxResponseBody)) {
        result->error = "the response body is larger than 16 MiB";
        return 0;
    }
    return bytes;
}

size_t HttpClient::appendHeader(char* data, size_t size, size_t count, void* userData)
{
    auto* result = static_cast<HttpWorkerState::Result*>(userData);
    const size_t bytes = size * count;
    // libcurl passes the header lines of every response in a redirect chain, so they collect in
    // one list and share the cap.
    if (!appendCapped(result->header, data, bytes, kMaxResponseHeader)) {
        result->error = "the response headers are larger than 1 MiB";
        return 0;
    }
    return bytes;
}

size_t HttpClient::readNothing(char* /*buffer*/, size_t /*size*/, size_t /*count*/, void* /*userData*/)
{
    // Zero means the end of the data to libcurl.
    return 0;
}

} // namespace network
} // namespace engine
