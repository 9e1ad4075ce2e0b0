#pragma once

#include <rapidjson/document.h>

#include <condition_variable>
#include <mutex>
#include <string>

namespace editor {

// One armature file read on a decode thread before it is needed: its text, and for a
// JSON file its parsed document. The main thread makes it, posts run() and takes it
// when it loads the file; taking waits for a reading under way, or reads on the
// caller's thread when no decode thread has begun it.
class ArmatureReadAhead {
public:
    struct File {
        // Empty when the file could not be read.
        std::string content;
        // JSON files only, parsed from the content (after a byte-order mark).
        bool parsed = false;
        rapidjson::Document json;
    };

    // fullPath: as the file reader resolved it on the main thread.
    ArmatureReadAhead(std::string fullPath, bool json);
    ArmatureReadAhead(const ArmatureReadAhead&) = delete;
    ArmatureReadAhead& operator=(const ArmatureReadAhead&) = delete;

    // A decode thread's turn: reads the file unless the caller began or dropped it.
    void run();
    // Caller's thread, once: the file as read. Waits for a reading under way.
    File take();
    // Caller's thread: the file is not wanted; waits for a reading under way to end.
    void cancel();

private:
    enum class State { QUEUED, READING, DONE, GONE };

    bool claim();
    void read();

    const std::string _fullPath;
    const bool _json;
    std::mutex _mutex;
    std::condition_variable _changed;
    // Under the mutex.
    State _state = State::QUEUED;
    // Written by the thread that claimed the reading, read by the caller once it is DONE.
    File _file;
};

} // namespace editor
