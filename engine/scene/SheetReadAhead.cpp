/*
 * Reads a sprite sheet's property list and decodes the texture it names, as one piece of work
 * whose result is collected once. The work fills a Read, which take turns into a Sheet and cancel
 * drops. Ownership of _image follows from that: it goes to the caller when a decode was tried,
 * even a failed one, and is released here otherwise.
 */
#include "engine/scene/SheetReadAhead.h"

#include <utility>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

SheetReadAhead::SheetReadAhead(std::string plistFullPath,
    std::shared_ptr<const std::unordered_set<std::string>> imagesHeld, Image* image)
    : _plistFullPath(std::move(plistFullPath))
    , _imagesHeld(std::move(imagesHeld))
    , _image(image)
    , _work([this] { return read(); })
{
}

SheetReadAhead::~SheetReadAhead()
{
    releaseImage();
}

SheetReadAhead::Read SheetReadAhead::read() const
{
    // Only absolute paths reach the file reader here: it then touches no shared cache.
    FileUtils* files = FileUtils::getInstance();
    Read sheet;
    sheet.dictionary = files->getValueMapFromFile(_plistFullPath);
    if (!sheet.dictionary.empty()) {
        sheet.imageFullPath = SpriteFrameCache::texturePathOf(sheet.dictionary, _plistFullPath);
    }
    // An image that is held already or missing on disk is not decoded; _image then stays unfilled
    // and take releases it.
    sheet.decodeTried = !sheet.imageFullPath.empty() && _imagesHeld->count(sheet.imageFullPath) == 0
        && files->isAbsolutePath(sheet.imageFullPath) && files->isFileExist(sheet.imageFullPath);
    if (sheet.decodeTried) {
        sheet.decoded = _image->initWithImageFileThreadSafe(sheet.imageFullPath);
    }
    return sheet;
}

SheetReadAhead::Sheet SheetReadAhead::take()
{
    Read read = _work.take();
    Sheet sheet;
    sheet.dictionary = std::move(read.dictionary);
    sheet.imageFullPath = std::move(read.imageFullPath);
    sheet.decoded = read.decoded;
    if (read.decodeTried) {
        sheet.image = _image;
        // Cleared so that neither the releaseImage below nor the destructor drops the reference
        // the caller now holds.
        _image = nullptr;
    }
    releaseImage();
    return sheet;
}

void SheetReadAhead::cancel()
{
    _work.cancel();
    releaseImage();
}

void SheetReadAhead::releaseImage()
{
    if (_image != nullptr) {
        _image->release();
        _image = nullptr;
    }
}

} // namespace engine
