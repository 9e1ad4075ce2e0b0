#pragma once

#include <functional>
#include <thread>

namespace hostkit {

// Start-up work run on a thread of its own while the caller does other work (the GL
// driver's start), so the two overlap. join() waits for it, and so does the destructor,
// whatever way the caller leaves. The work must make only what the caller leaves alone
// until join() returns; what it logs reads as it would at its first use.
class WorkAhead {
public:
    // Runs the work on the calling thread when no thread can be made.
    explicit WorkAhead(std::function<void()> work);
    ~WorkAhead();
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // Waits for the work; at once when it is done or ran on the caller's thread.
    void join();

private:
    std::thread _thread;
};

} // namespace hostkit
