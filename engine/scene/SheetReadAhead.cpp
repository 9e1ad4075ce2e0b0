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
{
    _sheet.image = image;
}

SheetReadAhead::~SheetReadAhead()
{
    releaseImage();
}

void SheetReadAhead::run()
{
    if (claim()) {
        read();
    }
}

bool SheetReadAhead::claim()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_state != State::QUEUED) {
        return false;
    }
    _state = State::READING;
    return true;
}

void SheetReadAhead::read()
{
    // Only absolute paths reach the file reader here: it then touches no shared cache.
    FileUtils* files = FileUtils::getInstance();
    _sheet.dictionary = files->getValueMapFromFile(_plistFullPath);
    if (!_sheet.dictionary.empty()) {
        _sheet.imageFullPath = SpriteFrameCache::texturePathOf(_sheet.dictionary, _plistFullPath);
    }
    _decodeTried = !_sheet.imageFullPath.empty() && _imagesHeld->count(_sheet.imageFullPath) == 0
        && files->isAbsolutePath(_sheet.imageFullPath) && files->isFileExist(_sheet.imageFullPath);
    if (_decodeTried) {
        _sheet.decoded = _sheet.image->initWithImageFileThreadSafe(_sheet.imageFullPath);
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _state = State::DONE;
    }
    _changed.notify_all();
}

SheetReadAhead::Sheet SheetReadAhead::take()
{
    if (claim()) {
        read();
    }
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [this] { return _state == State::DONE || _state == State::GONE; });
    if (_state == State::GONE) {
        return Sheet();
    }
    _state = State::GONE;
    lock.unlock();
    if (!_decodeTried) {
        releaseImage();
    }
    Sheet sheet = std::move(_sheet);
    _sheet.image = nullptr;
    return sheet;
}

void SheetReadAhead::cancel()
{
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (_state == State::QUEUED) {
            _state = State::GONE;
        }
        _changed.wait(lock, [this] { return _state != State::READING; });
        _state = State::GONE;
    }
    releaseImage();
}

void SheetReadAhead::releaseImage()
{
    if (_sheet.image != nullptr) {
        _sheet.image->release();
        _sheet.image = nullptr;
    }
}

} // namespace engine
