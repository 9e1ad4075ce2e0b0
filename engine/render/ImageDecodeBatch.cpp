/*
 * Runs image decodes on workers and on the caller's thread from one shared job list. add queues a
 * job and posts a task; a task or take claims a job by moving it to DECODING under the mutex,
 * decodes it unlocked and publishes the result. The queued counter matches the number of jobs in
 * state QUEUED, so every claim lowers it. Jobs are never removed from the deque, which keeps the
 * positions in _index valid.
 */
#include "engine/render/ImageDecodeBatch.h"

#include "engine/platform/Image.h"
#include "engine/render/DecodeWorkers.h"

namespace engine {

ImageDecodeBatch::ImageDecodeBatch(DecodeWorkers& workers)
    : _workers(workers)
    , _shared(std::make_shared<Shared>())
{
}

ImageDecodeBatch::~ImageDecodeBatch()
{
    Shared& shared = *_shared;
    std::unique_lock<std::mutex> lock(shared.mutex);
    // Tasks that run from now on return at once, so only decodes already begun need waiting for.
    // Late tasks can still read this flag because each holds its own reference to Shared.
    shared.closing = true;
    shared.changed.wait(lock, [&shared] {
        for (const Job& job : shared.jobs) {
            if (job.state == State::DECODING) {
                return false;
            }
        }
        return true;
    });
    for (Job& job : shared.jobs) {
        if (job.image != nullptr) {
            job.image->release();
            job.image = nullptr;
        }
    }
}

bool ImageDecodeBatch::add(const std::string& fullPath, Image* image, bool neededFirst)
{
    // The null test comes first, so a refused image leaves no index entry. Reading the size
    // without the lock is fine because only the caller's thread adds jobs.
    if (image == nullptr || !_index.emplace(fullPath, _shared->jobs.size()).second) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(_shared->mutex);
        _shared->jobs.push_back(Job{fullPath, image, neededFirst, State::QUEUED});
        ++_shared->queued;
    }
    // Each task begins whichever job is due when it runs, so one task per job suffices.
    std::shared_ptr<Shared> shared = _shared;
    _workers.post([shared] { help(*shared); });
    return true;
}

bool ImageDecodeBatch::addDecoded(const std::string& fullPath, Image* image, bool decoded)
{
    if (image == nullptr || !_index.emplace(fullPath, _shared->jobs.size()).second) {
        return false;
    }
    std::lock_guard<std::mutex> lock(_shared->mutex);
    _shared->jobs.push_back(Job{fullPath, image, false, decoded ? State::DECODED : State::FAILED});
    return true;
}

// With A ordinary and B and C needed first, added in that order, successive claims give B, C, A.
ImageDecodeBatch::Job* ImageDecodeBatch::nextQueued(Shared& shared)
{
    Job* later = nullptr;
    for (Job& job : shared.jobs) {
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

void ImageDecodeBatch::help(Shared& shared)
{
    Job* job = nullptr;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        // take may have claimed jobs itself, leaving more tasks than queued jobs; the surplus
        // tasks end here. Past this test nextQueued cannot return null.
        if (shared.closing || shared.queued == 0) {
            return;
        }
        job = nextQueued(shared);
        job->state = State::DECODING;
        --shared.queued;
    }
    decode(shared, *job);
}

void ImageDecodeBatch::decode(Shared& shared, Job& job)
{
    // Decoding runs without the lock so that other threads can claim jobs meanwhile. The DECODING
    // state keeps them off this one.
    const bool ok = job.image->initWithImageFileThreadSafe(job.fullPath);
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        job.state = ok ? State::DECODED : State::FAILED;
    }
    shared.changed.notify_all();
}

Image* ImageDecodeBatch::take(const std::string& fullPath, bool* decoded)
{
    const auto found = _index.find(fullPath);
    if (found == _index.end()) {
        return nullptr;
    }
    Shared& shared = *_shared;
    Job& job = shared.jobs[found->second];
    // Dropping the path at once lets the same file be added again later as a new job.
    _index.erase(found);
    std::unique_lock<std::mutex> lock(shared.mutex);
    // No worker has begun the file, so decoding it here avoids waiting for one to become free.
    if (job.state == State::QUEUED) {
        job.state = State::DECODING;
        --shared.queued;
        lock.unlock();
        decode(shared, job);
        lock.lock();
    }
    const auto done = [&job] { return job.state == State::DECODED || job.state == State::FAILED; };
    // While a worker decodes it, the caller decodes files needed first that no worker has begun.
    while (!done()) {
        Job* other = nextQueued(shared);
        // Ordinary files are left to the workers; the caller then sleeps until its own job ends.
        // After each file it does decode, the loop checks its own job again.
        if (other == nullptr || !other->neededFirst) {
            shared.changed.wait(lock, done);
            break;
        }
        other->state = State::DECODING;
        --shared.queued;
        lock.unlock();
        decode(shared, *other);
        lock.lock();
    }
    if (decoded != nullptr) {
        *decoded = job.state == State::DECODED;
    }
    job.state = State::TAKEN;
    Image* image = job.image;
    // Ownership passes to the caller, and the null keeps the destructor from releasing the image
    // too.
    job.image = nullptr;
    return image;
}

bool ImageDecodeBatch::isDone(const std::string& fullPath) const
{
    const auto found = _index.find(fullPath);
    if (found == _index.end()) {
        return true;
    }
    std::lock_guard<std::mutex> lock(_shared->mutex);
    const State state = _shared->jobs[found->second].state;
    // A queued file counts as not done, since take would have to decode it on the calling thread.
    return state == State::DECODED || state == State::FAILED;
}

std::vector<std::string> ImageDecodeBatch::pending() const
{
    std::vector<std::string> paths;
    std::lock_guard<std::mutex> lock(_shared->mutex);
    for (const Job& job : _shared->jobs) {
        if (job.state != State::TAKEN) {
            paths.push_back(job.fullPath);
        }
    }
    return paths;
}

} // namespace engine
