#include "engine/render/ImageDecodeBatch.h"

#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/Image.h"

namespace engine {

ImageDecodeBatch::ImageDecodeBatch(size_t helperLimit)
    : _helperLimit(helperLimit)
{
}

ImageDecodeBatch::~ImageDecodeBatch()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _closing = true;
    }
    _changed.notify_all();
    for (std::thread& helper : _helpers) {
        helper.join();
    }
    for (Job& job : _jobs) {
        if (job.image != nullptr) {
            job.image->release();
        }
    }
}

bool ImageDecodeBatch::add(const std::string& fullPath, Image* image, bool neededFirst)
{
    if (image == nullptr || !_index.emplace(fullPath, _jobs.size()).second) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _jobs.push_back(Job{fullPath, image, neededFirst, State::QUEUED});
        ++_queued;
    }
    _changed.notify_all();
    // One more helper per file, up to the limit.
    if (_helpers.size() < _helperLimit && _helpers.size() < _jobs.size()) {
        addHelper();
    }
    return true;
}

void ImageDecodeBatch::addHelper()
{
    try {
        _helpers.emplace_back(&ImageDecodeBatch::help, this);
    } catch (const std::system_error& error) {
        log("ImageDecodeBatch: no decoding thread (%s); images are decoded when taken", error.what());
    }
}

ImageDecodeBatch::Job* ImageDecodeBatch::nextQueued()
{
    Job* later = nullptr;
    for (Job& job : _jobs) {
        if (job.state != State::QUEUED) {
            continue;
        }
        if (job.neededFirst) {
            return &job;
        }
        if (later == nullptr) {
            later = &job;
        }
    }
    return later;
}

void ImageDecodeBatch::help()
{
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _changed.wait(lock, [this] { return _closing || _queued > 0; });
            if (_queued == 0) {
                return;
            }
            job = nextQueued();
            job->state = State::DECODING;
            --_queued;
        }
        decode(*job);
    }
}

void ImageDecodeBatch::decode(Job& job)
{
    const bool ok = job.image->initWithImageFileThreadSafe(job.fullPath);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        job.state = ok ? State::DECODED : State::FAILED;
    }
    _changed.notify_all();
}

Image* ImageDecodeBatch::take(const std::string& fullPath, bool* decoded)
{
    const auto found = _index.find(fullPath);
    if (found == _index.end()) {
        return nullptr;
    }
    Job& job = _jobs[found->second];
    _index.erase(found);
    std::unique_lock<std::mutex> lock(_mutex);
    if (job.state == State::QUEUED) {
        job.state = State::DECODING;
        --_queued;
        lock.unlock();
        decode(job);
        lock.lock();
    }
    _changed.wait(lock, [&job] { return job.state == State::DECODED || job.state == State::FAILED; });
    if (decoded != nullptr) {
        *decoded = job.state == State::DECODED;
    }
    job.state = State::TAKEN;
    Image* image = job.image;
    job.image = nullptr;
    return image;
}

std::vector<std::string> ImageDecodeBatch::pending() const
{
    std::vector<std::string> paths;
    std::lock_guard<std::mutex> lock(_mutex);
    for (const Job& job : _jobs) {
        if (job.state != State::TAKEN) {
            paths.push_back(job.fullPath);
        }
    }
    return paths;
}

} // namespace engine
