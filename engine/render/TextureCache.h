#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

class DecodeWorkers;
class Image;
class ImageDecodeBatch;
class Scheduler;

// One texture per image file (keyed by full path) or per caller's key, shared by
// everything that draws it. Files load synchronously with addImage, or asynchronously:
// a loader thread decodes and a collector on the main thread makes one texture per
// frame and calls the caller back. Every public operation belongs to the main thread.
class TextureCache : public Ref {
public:
    using Callback = std::function<void(Texture2D*)>;

    // One asynchronous request. The image is made on the main thread, which owns its
    // reference count, for the loader to fill; null when no decoding is needed.
    struct AsyncStruct {
        AsyncStruct(const std::string& path, const Callback& callbackFunction);
        ~AsyncStruct();
        AsyncStruct(const AsyncStruct&) = delete;
        AsyncStruct& operator=(const AsyncStruct&) = delete;

        std::string filename;
        Callback callback;
        Image* image = nullptr;
    };

    // A request the loader has finished; decoded tells whether the image holds pixels.
    struct ImageInfo {
        std::unique_ptr<AsyncStruct> asyncStruct;
        bool decoded = false;
    };

    // Process-wide cache until the Director owns one; destroyInstance ends its loader.
    static TextureCache* getInstance();
    static void destroyInstance();

    TextureCache();
    ~TextureCache() override;

    virtual std::string description() const;

    // The texture of the file, loaded once. A missing "x.png", "x.jpg" or "x.PNG" is
    // looked for as "x.pvr.txz". Null when the file cannot be found, decoded or uploaded.
    Texture2D* addImage(const std::string& path);
    // The textures of several files, each as addImage gives it (null where it fails), in
    // order. The files not cached yet are decoded side by side on helper threads (an
    // image batch), then uploaded here one after the other.
    std::vector<Texture2D*> addImages(const std::vector<std::string>& paths);
    // Between beginImageBatch and the matching endImageBatch (they nest), files given to
    // startImages are decoded on helper threads while the caller goes on; addImage and
    // addImages of such a file wait for that file only, then upload it. The outermost
    // end uploads every file not asked for yet, so all are cached when it returns.
    // Outside a batch startImages does nothing. Files needed first are begun first.
    void beginImageBatch();
    void endImageBatch();
    void startImages(const std::vector<std::string>& paths, bool neededFirst = false);

    // An image of the file decoded elsewhere (a sprite sheet read ahead; decoded tells
    // whether it holds pixels) joins the current batch when it is the file addImage would
    // load for the path and nothing holds that file yet; otherwise, or outside a batch, it
    // is released. Takes the image's reference.
    void offerDecodedImage(const std::string& path, Image* image, const std::string& decodedFullPath, bool decoded);
    // The full paths of the files cached or decoding, for work begun elsewhere to skip.
    std::unordered_set<std::string> heldFullPaths() const;
    // Runs the task on the decode threads; false when none runs (the caller does the work).
    bool postDecodeTask(std::function<void()> task);
    // An image set up as the cache decodes files into; made on the main thread, which
    // owns its reference count, decoded anywhere.
    static Image* newImageToDecode();

    // Files the first screens show, decoded on helper threads from now on while the
    // caller builds those screens; addImage of such a file waits for that file only and
    // uploads it. Unlike a batch, nothing is uploaded unasked. Files already cached or
    // decoding ahead are skipped.
    void decodeAhead(const std::vector<std::string>& paths);
    // Drops the files decoded ahead that nothing asked for; returns their full paths.
    std::vector<std::string> dropDecodedAhead();

    // The texture cached under the key, else one made from the image and cached under
    // the key itself (autoreleased once more for the caller's frame). Null when the
    // upload fails.
    Texture2D* addImage(Image* image, const std::string& key);

    // Loads on the loader thread and calls back on the main thread with the texture
    // (null when the file cannot be decoded). A cached file is called back at once.
    virtual void addImageAsync(const std::string& path, const Callback& callback);
    // Drops the callback of the first finished request for the file.
    virtual void unbindImageAsync(const std::string& filename);
    // Drops the callbacks of every finished request.
    virtual void unbindAllImageAsync();

    // Under the key itself, else under its full path; null when neither.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops the textures nothing but the cache holds.
    void removeUnusedTextures();

    // Ends the loader thread once it has taken every request; later asynchronous
    // requests are refused.
    void waitForQuit();

    // One line per texture and a total, for the debug console.
    std::string getCachedTextureInfo() const;

    // The Scheduler that runs the collector; asynchronous loads need one.
    void setScheduler(Scheduler* scheduler) { _scheduler = scheduler; }
    Scheduler* getScheduler() const { return _scheduler; }

    // The collector: turns one finished request into a texture and calls it back.
    void addImageAsyncCallBack(float dt);

private:
    // The full path addImage caches a file under; empty when it cannot be found.
    static std::string fullPathOf(const std::string& path);
    // Uploads a decoded image and caches its texture under the full path.
    Texture2D* uploadImage(Image* image, const std::string& fullPath);

    DecodeWorkers& workers();
    // Uploads the batch's files among the paths, each decoded one first, so uploads go on
    // while the others decode; the texture of each by full path (null where it failed).
    std::unordered_map<std::string, Texture2D*> uploadInDecodeOrder(const std::vector<std::string>& paths);
    // Waits for the batch's (or the decode ahead's) decode of the file and uploads it;
    // null when it failed.
    Texture2D* uploadFromBatch(ImageDecodeBatch& batch, const std::string& fullPath);
    // Uploads every file the batch still holds and ends its helpers.
    void finishBatch();
    // Queues the file's decode in the batch, made on the decode threads when there is none.
    void addToDecode(std::unique_ptr<ImageDecodeBatch>& batch, const std::string& fullPath, bool neededFirst);
    bool isDecodingAhead(const std::string& fullPath) const;

    // Drops the cache's reference; when it was the last, the GL texture is kept as spare
    // storage for a later upload of the same size and format.
    void retire(Texture2D* texture);
    // A spare fitting the image goes to the texture about to upload it.
    void offerSpareStorage(Texture2D* texture, const Image* image);

    void loadImage();
    void finishRequest();
    std::unordered_map<std::string, Texture2D*>::const_iterator findEntry(const std::string& key) const;

    std::thread _loadingThread;
    std::deque<std::unique_ptr<AsyncStruct>> _asyncStructQueue;
    std::deque<std::unique_ptr<ImageInfo>> _imageInfoQueue;
    // Guards the request queue and the quit flag; the loader sleeps on it.
    std::mutex _asyncStructQueueMutex;
    std::mutex _imageInfoMutex;
    std::condition_variable _sleepCondition;
    bool _needQuit = false;
    // Main thread: no more asynchronous requests once the loader has ended.
    bool _quitDone = false;
    int _asyncRefCount = 0;
    // Main thread: outstanding requests per full path, so one decode serves them all.
    std::unordered_map<std::string, int> _pendingPaths;
    std::unordered_map<std::string, Texture2D*> _textures;
    // GL textures of removed entries, oldest first, kept within a byte budget.
    struct SpareStorage {
        Texture2D::Storage storage;
        size_t bytes;
    };
    std::deque<SpareStorage> _spares;
    size_t _spareBytes = 0;
    // Made on the first batch; they outlive every batch (declared first, freed last).
    std::unique_ptr<DecodeWorkers> _workers;
    std::unique_ptr<ImageDecodeBatch> _batch;
    int _batchDepth = 0;
    // The first screens' files, decoding while those screens are built.
    std::unique_ptr<ImageDecodeBatch> _ahead;
    Scheduler* _scheduler = nullptr;
};

} // namespace engine
