#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class DecodeWorkers;
class Image;

// Image files decoded on the decode workers while the caller goes on with other work.
// The caller (one thread, the one that owns GL) adds files as it learns of them and
// takes each image when it needs it: taking waits for that file only, and decodes it
// on the caller's thread when no worker has begun it yet. Files marked as needed first
// are begun before the others.
class ImageDecodeBatch {
public:
    // The workers must outlive the batch's use of them (the cache owns both).
    explicit ImageDecodeBatch(DecodeWorkers& workers);
    // Waits for the decodes begun; images never taken are released.
    ~ImageDecodeBatch();
    ImageDecodeBatch(const ImageDecodeBatch&) = delete;
    ImageDecodeBatch& operator=(const ImageDecodeBatch&) = delete;

    // The batch keeps the reference the caller gives with the image. A path already
    // held is refused (false) and the image left to the caller.
    bool add(const std::string& fullPath, Image* image, bool neededFirst);
    // An image of the file decoded elsewhere joins as done (decoded tells whether it holds
    // pixels); refused (false, the image left to the caller) like add.
    bool addDecoded(const std::string& fullPath, Image* image, bool decoded);
    bool has(const std::string& fullPath) const { return _index.count(fullPath) != 0; }
    // Hands over the file's image once decoded, with the batch's reference (the caller
    // releases it); decoded tells whether it holds pixels. Null when the batch does not
    // hold the file.
    Image* take(const std::string& fullPath, bool* decoded);
    // Whether taking the file would not wait (its decode has ended or it is not held).
    bool isDone(const std::string& fullPath) const;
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
    // What the workers' tasks reach; it lives until the last of them has run.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        // A deque: adding keeps the jobs being decoded where they are.
        std::deque<Job> jobs;
        size_t queued = 0;
        bool closing = false;
    };

    // One worker's turn: begins the queued job to go next, if any is left.
    static void help(Shared& shared);
    // The queued job to begin next, or null; under the lock.
    static Job* nextQueued(Shared& shared);
    // Decodes the job claimed by this thread and publishes its state.
    static void decode(Shared& shared, Job& job);

    DecodeWorkers& _workers;
    const std::shared_ptr<Shared> _shared;
    // Caller's thread only.
    std::unordered_map<std::string, size_t> _index;
};

} // namespace engine
