#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace engine {

// Work posted to a helper thread whose result one caller takes once. Taking waits for the
// work under way, or does it on the caller's thread when no helper has begun it; a caller
// that no longer wants it cancels, which waits for work under way and drops its result on
// the caller's thread.
template <typename Result>
class TakeOnceWork {
public:
    explicit TakeOnceWork(std::function<Result()> work)
        : _work(std::move(work))
    {
    }
    TakeOnceWork(const TakeOnceWork&) = delete;
    TakeOnceWork& operator=(const TakeOnceWork&) = delete;

    // A helper thread's turn: does the work unless the caller began or dropped it.
    void run()
    {
        if (claim()) {
            finish();
        }
    }

    // Caller's thread, once: the result, or an empty one after a cancel.
    Result take()
    {
        if (claim()) {
            finish();
        }
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [this] { return _state == State::DONE || _state == State::GONE; });
        _state = State::GONE;
        if (!_result) {
            return Result();
        }
        Result result = std::move(*_result);
        _result.reset();
        return result;
    }

    // Caller's thread: the result is not wanted.
    void cancel()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (_state == State::QUEUED) {
            _state = State::GONE;
        }
        _changed.wait(lock, [this] { return _state != State::WORKING; });
        _state = State::GONE;
        _result.reset();
    }

private:
    enum class State { QUEUED, WORKING, DONE, GONE };

    bool claim()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_state != State::QUEUED) {
            return false;
        }
        _state = State::WORKING;
        return true;
    }

    void finish()
    {
        Result result = _work();
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _result.emplace(std::move(result));
            _state = State::DONE;
        }
        _changed.notify_all();
    }

    // Called by whichever thread claimed the work.
    const std::function<Result()> _work;
    std::mutex _mutex;
    std::condition_variable _changed;
    // Under the mutex.
    State _state = State::QUEUED;
    std::optional<Result> _result;
};

} // namespace engine
