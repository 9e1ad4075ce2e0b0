#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/http/HttpRequest.h"

namespace engine {

class Scheduler;

namespace network {

class HttpClient;

// What the main thread and the HTTP worker share, owned by both (shared_ptr), so either
// may outlive the other. Holds plain data only: Ref objects never cross to the worker,
// whose reference counts are main-thread only.
struct HttpWorkerState {
    // A request as the worker performs it: copied from the HttpRequest at send.
    struct Job {
        uint64_t id = 0;
        HttpRequest::Type type = HttpRequest::Type::UNKNOWN;
        std::string url;
        std::vector<char> data;
        std::vector<std::string> headers;
    };

    // The outcome of one Job.
    struct Result {
        uint64_t id = 0;
        bool succeed = false;
        long code = -1;
        std::vector<char> body;
        std::vector<char> header;
        std::string error;
    };

    // Request side: the worker sleeps on wake until a job is queued or quit is set.
    std::mutex requestMutex;
    std::condition_variable wake;
    std::deque<Job> requests;
    bool quit = false;

    // Response side.
    std::mutex responseMutex;
    std::deque<Result> responses;

    // Delivery: the worker posts to scheduler only under deliveryMutex and while open,
    // so once the client closed the state no post can reach a Scheduler it let go.
    // The Scheduler's own lock is taken inside; nothing is ever locked under that one.
    std::mutex deliveryMutex;
    Scheduler* scheduler = nullptr; // retained and released on the main thread
    bool closed = false;

    // Read by the worker at the start of each transfer.
    std::atomic<int> connectTimeout{30};
    std::atomic<int> readTimeout{60};

    // Main thread only: the client that dispatches, null once it is destroyed.
    HttpClient* client = nullptr;
};

} // namespace network
} // namespace engine
