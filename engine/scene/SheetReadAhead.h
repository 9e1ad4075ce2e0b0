#pragma once

#include <memory>
#include <string>
#include <unordered_set>

#include "engine/core/TakeOnceWork.h"
#include "engine/core/Variant.h"

namespace engine {

class Image;

// One sprite sheet read on a decode thread before it is needed: its property list and
// the texture file it names, decoded. The thread that owns GL makes it, posts run() and
// takes the result when it needs the sheet (see TakeOnceWork).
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
    // Releases an image never handed out; the caller takes or cancels first, so no
    // thread uses it then.
    ~SheetReadAhead();
    SheetReadAhead(const SheetReadAhead&) = delete;
    SheetReadAhead& operator=(const SheetReadAhead&) = delete;

    // A decode thread's turn.
    void run() { _work.run(); }
    // Caller's thread, once: the sheet as read (an empty dictionary when it could not be).
    Sheet take();
    // Caller's thread: the sheet is not wanted; its image is released here.
    void cancel();

private:
    struct Read {
        VariantMap dictionary;
        std::string imageFullPath;
        bool decodeTried = false;
        bool decoded = false;
    };

    Read read() const;
    void releaseImage();

    const std::string _plistFullPath;
    const std::shared_ptr<const std::unordered_set<std::string>> _imagesHeld;
    // Filled by the thread that does the reading; handed out or released by the caller.
    Image* _image;
    TakeOnceWork<Read> _work;
};

} // namespace engine
