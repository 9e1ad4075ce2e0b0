#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "engine/core/Variant.h"

namespace engine {

class Image;

// One sprite sheet read on a decode thread before it is needed: its property list and
// the texture file it names, decoded. The thread that owns GL makes it, posts run() and
// takes the result when it needs the sheet; taking waits for a reading under way, or
// reads on the caller's thread when no decode thread has begun it.
class SheetReadAhead {
public:
    struct Sheet {
        VariantMap dictionary;
        // The texture file named next to the sheet and its image (the caller then holds
        // its reference; null when the file was held already or is missing); decoded
        // tells whether the image holds pixels.
        std::string imageFullPath;
        Image* image = nullptr;
        bool decoded = false;
    };

    // imagesHeld: the texture files the caller already has or decodes; they are not
    // decoded again. image: made by the caller, filled here or released.
    SheetReadAhead(std::string plistFullPath, std::shared_ptr<const std::unordered_set<std::string>> imagesHeld,
        Image* image);
    // Releases an image never taken; the caller cancels first, so no thread uses it.
    ~SheetReadAhead();
    SheetReadAhead(const SheetReadAhead&) = delete;
    SheetReadAhead& operator=(const SheetReadAhead&) = delete;

    // A decode thread's turn: reads the sheet unless the caller began or dropped it.
    void run();
    // Caller's thread, once: the sheet as read (an empty dictionary when it could not be).
    Sheet take();
    // Caller's thread: the sheet is not wanted; waits for a reading under way to end
    // and releases its image here.
    void cancel();

private:
    enum class State { QUEUED, READING, DONE, GONE };

    // Claims the reading for this thread; false when another has it or it is dropped.
    bool claim();
    void read();
    void releaseImage();

    const std::string _plistFullPath;
    const std::shared_ptr<const std::unordered_set<std::string>> _imagesHeld;
    std::mutex _mutex;
    std::condition_variable _changed;
    // Under the mutex.
    State _state = State::QUEUED;
    // Written by the thread that claimed the reading, read by the caller once it is DONE.
    Sheet _sheet;
    bool _decodeTried = false;
};

} // namespace engine
