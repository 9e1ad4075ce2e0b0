#include "engine/editor-data/ArmatureReadAhead.h"

#include <utility>

#include "engine/platform/FileUtils.h"

namespace editor {

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

} // namespace

ArmatureReadAhead::ArmatureReadAhead(std::string fullPath, bool json)
    : _fullPath(std::move(fullPath))
    , _json(json)
{
}

void ArmatureReadAhead::run()
{
    if (claim()) {
        read();
    }
}

bool ArmatureReadAhead::claim()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_state != State::QUEUED) {
        return false;
    }
    _state = State::READING;
    return true;
}

void ArmatureReadAhead::read()
{
    // An absolute path: the file reader then touches no shared cache.
    const engine::ByteBuffer bytes = engine::FileUtils::getInstance()->getDataFromFile(_fullPath);
    _file.content.assign(reinterpret_cast<const char*>(bytes.getBytes()), static_cast<size_t>(bytes.getSize()));
    if (_json && !_file.content.empty()) {
        const size_t start = _file.content.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
        // Iterative parsing: deeply nested input cannot exhaust the stack.
        _file.json.Parse<rapidjson::kParseIterativeFlag>(_file.content.data() + start, _file.content.size() - start);
        _file.parsed = true;
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _state = State::DONE;
    }
    _changed.notify_all();
}

ArmatureReadAhead::File ArmatureReadAhead::take()
{
    if (claim()) {
        read();
    }
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [this] { return _state == State::DONE || _state == State::GONE; });
    if (_state == State::GONE) {
        return File();
    }
    _state = State::GONE;
    return std::move(_file);
}

void ArmatureReadAhead::cancel()
{
    std::unique_lock<std::mutex> lock(_mutex);
    if (_state == State::QUEUED) {
        _state = State::GONE;
    }
    _changed.wait(lock, [this] { return _state != State::READING; });
    _state = State::GONE;
}

} // namespace editor
