#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine {

class Image;

// Image files decoded on a few helper threads while the caller goes on with other work.
// The caller (one thread, the one that owns GL) adds files as it learns of them and
// takes each image when it needs it: taking waits for that file only, and decodes it
// on the caller's thread when no helper has begun it yet. Files marked as needed first
// are begun before the others.
class ImageDecodeBatch {
public:
    explicit ImageDecodeBatch(size_t helperLimit);
    // Waits for the helpers to finish what they have begun; images never taken are released.
    ~ImageDecodeBatch();
    ImageDecodeBatch(const ImageDecodeBatch&) = delete;
    ImageDecodeBatch& operator=(const ImageDecodeBatch&) = delete;

    // The batch keeps the reference the caller gives with the image. A path already
    // held is refused (false) and the image left to the caller.
    bool add(const std::string& fullPath, Image* image, bool neededFirst);
    bool has(const std::string& fullPath) const { return _index.count(fullPath) != 0; }
    // Hands over the file's image once decoded, with the batch's reference (the caller
    // releases it); decoded tells whether it holds pixels. Null when the batch does not
    // hold the file.
    Image* take(const std::string& fullPath, bool* decoded);
    // The files not taken yet, in the order they were added.
    std::vector<std::string> pending() const;

private:
    enum class State { QUEUED, DECODING, DECODED, FAILED, TAKEN };
    struct Job {
        std::string fullPath;
        Image* image;
        bool neededFirst;
        State state;
    };

    void help();
    // The queued job to begin next, or null; under the lock.
    Job* nextQueued();
    // Decodes the job claimed by this thread and publishes its state.
    void decode(Job& job);
    void addHelper();

    const size_t _helperLimit;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    // A deque: adding keeps the jobs being decoded where they are.
    std::deque<Job> _jobs;
    size_t _queued = 0;
    bool _closing = false;
    // Caller's thread only.
    std::unordered_map<std::string, size_t> _index;
    std::vector<std::thread> _helpers;
};

} // namespace engine
