/*
 * Maps full file paths, or keys chosen by the caller, to textures, and holds one reference to each
 * until the entry is removed. Files are decoded on the spot, side by side in a batch, ahead of
 * time, or on a loader thread; the upload and the map itself stay on the calling side. An
 * asynchronous request goes from addImageAsync through _asyncStructQueue to loadImage, then
 * through _imageInfoQueue to addImageAsyncCallBack, which uploads and calls back; each queue has
 * its own mutex. Removed textures may leave their GL storage in _spares for later uploads of the
 * same size. After waitForQuit no new asynchronous load starts.
 */
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/render/DecodeWorkers.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/ImageDecodeBatch.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

TextureCache* s_sharedTextureCache = nullptr;

// GL textures of removed entries kept for new ones of the same size and format: a
// screen's sheets replaced by the next screen's then skip the driver's allocation.
constexpr size_t kSpareStorageBytes = 16u << 20;

// Threads that decode image batches beside the calling thread.
constexpr size_t kDecodeHelpers = 3;

size_t decodeHelperLimit()
{
    // hardware_concurrency may return 0 when the count is unknown. One core is left to the calling
    // thread: 1 core gives no helpers, 2 give one, 4 or more give three.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min(kDecodeHelpers, cores - 1);
}

// Compressed stand-ins ship as "name.pvr.txz" in place of "name.png" or "name.jpg".
std::string compressedStandIn(const std::string& path)
{
    // Each suffix must be four characters long, since the replace takes out exactly four:
    // "ui/a.png" becomes "ui/a.pvr.txz". A path with none of them comes back unchanged.
    for (const char* suffix : {".png", ".jpg", ".PNG"}) {
        const size_t at = path.find(suffix);
        if (at != std::string::npos) {
            std::string changed = path;
            changed.replace(at, 4, ".pvr.txz");
            return changed;
        }
    }
    return path;
}

SEL_SCHEDULE collectorSelector()
{
    // Scheduling and unscheduling both take the selector from here, so they name the same
    // callback.
    return scheduleSelector(&TextureCache::addImageAsyncCallBack);
}

} // namespace

TextureCache::AsyncStruct::AsyncStruct(const std::string& path, const Callback& callbackFunction)
    : filename(path)
    , callback(callbackFunction)
{
}

TextureCache::AsyncStruct::~AsyncStruct()
{
    // The request owns the image's creation reference; a later request for a file already being
    // loaded has no image.
    if (image != nullptr) {
        image->release();
    }
}

TextureCache* TextureCache::getInstance()
{
    if (s_sharedTextureCache == nullptr) {
        s_sharedTextureCache = new TextureCache();
    }
    return s_sharedTextureCache;
}

void TextureCache::destroyInstance()
{
    if (s_sharedTextureCache != nullptr) {
        // The release need not destroy the cache if something else retains it, so the loader
        // thread is ended first in either case.
        s_sharedTextureCache->waitForQuit();
        s_sharedTextureCache->release();
        s_sharedTextureCache = nullptr;
    }
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache()
{
    // The owner should have ended the loader; never leave a running thread behind.
    if (_loadingThread.joinable()) {
        waitForQuit();
    }
    // The collector is scheduled just while requests are outstanding, so a count of 0 means there
    // is nothing to unschedule.
    if (_scheduler != nullptr && _asyncRefCount > 0) {
        _scheduler->unschedule(collectorSelector(), this);
    }
    // Decodes still running are waited for and dropped.
    _batch.reset();
    _ahead.reset();
    // With _batch gone, the finishBatch inside uploads nothing more. Retiring the textures can
    // still add to _spares, so the spares are deleted after it.
    removeAllTextures();
    for (const SpareStorage& spare : _spares) {
        GL::deleteTexture(spare.storage.name);
    }
}

std::string TextureCache::description() const
{
    return formatString("<TextureCache | Number of textures = %d>", static_cast<int>(_textures.size()));
}

std::string TextureCache::fullPathOf(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string name = files->isFileExist(path) ? path : compressedStandIn(path);
    return files->fullPathForFilename(name);
}

void TextureCache::retire(Texture2D* texture)
{
    // A count of 1 means the map's reference is the last, so no one else can still draw with the
    // GL texture being taken away. The caller must erase the map entry afterwards.
    if (texture->getReferenceCount() == 1) {
        const size_t bytes = static_cast<size_t>(texture->getPixelsWide()) * texture->getPixelsHigh()
            * texture->getBitsPerPixelForFormat() / 8;
        // A texture larger than the whole budget is not kept: the loop below would throw out every
        // spare and then this one as well.
        const Texture2D::Storage storage =
            bytes <= kSpareStorageBytes ? texture->surrenderStorage() : Texture2D::Storage{};
        if (storage.name != 0) {
            _spares.push_back(SpareStorage{storage, bytes});
            _spareBytes += bytes;
        }
        // Oldest first. A 1024 x 1024 texture at 32 bits takes 4 MiB, so four fit in the budget
        // and a fifth pushes out the first.
        while (_spareBytes > kSpareStorageBytes) {
            GL::deleteTexture(_spares.front().storage.name);
            _spareBytes -= _spares.front().bytes;
            _spares.pop_front();
        }
    }
    // Gives up the map's reference; a texture retained elsewhere lives on outside the cache with
    // its GL name intact.
    texture->release();
}

void TextureCache::offerSpareStorage(Texture2D* texture, const Image* image)
{
    if (image->isCompressed() || image->getNumberOfMipmaps() > 1) {
        return;
    }
    for (auto it = _spares.begin(); it != _spares.end(); ++it) {
        // The format is the texture's to check: an image may upload in another one.
        if (it->storage.width == image->getWidth() && it->storage.height == image->getHeight()) {
            // Ownership of the GL name passes to the texture here, so the spare is forgotten
            // without deleting it, and its bytes leave the budget even if the texture then finds
            // the format unsuitable.
            texture->offerStorage(it->storage);
            _spareBytes -= it->bytes;
            _spares.erase(it);
            return;
        }
    }
}

// Expects a path that is not cached yet: emplace does not replace an entry, and the new texture's
// reference would then be lost. The image stays the caller's to release.
Texture2D* TextureCache::uploadImage(Image* image, const std::string& fullPath)
{
    auto* texture = new Texture2D();
    offerSpareStorage(texture, image);
    if (!texture->initWithImage(image)) {
        log("TextureCache: %s could not be uploaded", fullPath.c_str());
        texture->release();
        return nullptr;
    }
    // The map keeps the reference creation gave.
    _textures.emplace(fullPath, texture);
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& path)
{
    const std::string fullPath = fullPathOf(path);
    if (fullPath.empty()) {
        return nullptr;
    }
    const auto cached = _textures.find(fullPath);
    if (cached != _textures.end()) {
        return cached->second;
    }
    // A file already given to a batch is taken from there, which avoids decoding it twice. The
    // open batch is asked before the files decoded ahead.
    if (_batch != nullptr && _batch->has(fullPath)) {
        return uploadFromBatch(*_batch, fullPath);
    }
    if (isDecodingAhead(fullPath)) {
        return uploadFromBatch(*_ahead, fullPath);
    }

    auto* image = new Image();
    image->setPrefersBGRA(Texture2D::prefersBGRAImages());
    Texture2D* texture = image->initWithImageFile(fullPath) ? uploadImage(image, fullPath) : nullptr;
    // The image is needed only for the upload; the texture returned belongs to the cache and is
    // not retained for the caller.
    image->release();
    return texture;
}

// The result matches paths in length and order, with null where a file could not be loaded. Inside
// a batch the caller has already opened, the files join that batch and the end below leaves it
// open.
std::vector<Texture2D*> TextureCache::addImages(const std::vector<std::string>& paths)
{
    // One batch: the files decode side by side and each is uploaded as it is taken.
    beginImageBatch();
    startImages(paths);
    // A file named twice is asked for once (a failure is reported once).
    std::unordered_map<std::string, Texture2D*> taken = uploadInDecodeOrder(paths);
    std::vector<Texture2D*> textures;
    textures.reserve(paths.size());
    for (const std::string& path : paths) {
        const std::string fullPath = fullPathOf(path);
        const auto found = taken.find(fullPath);
        Texture2D* texture = nullptr;
        if (found != taken.end()) {
            texture = found->second;
        } else if (!fullPath.empty()) {
            // Reached by files that never entered the batch, such as those already cached or
            // decoding ahead. The result is recorded even when null, so a repeated name is not
            // tried again.
            texture = addImage(path);
            taken.emplace(fullPath, texture);
        }
        textures.push_back(texture);
    }
    endImageBatch();
    return textures;
}

std::unordered_map<std::string, Texture2D*> TextureCache::uploadInDecodeOrder(const std::vector<std::string>& paths)
{
    std::unordered_map<std::string, Texture2D*> uploaded;
    std::vector<std::string> waiting;
    for (const std::string& path : paths) {
        std::string fullPath = fullPathOf(path);
        // Files outside the batch are left to addImages, and a path listed twice waits only once,
        // because it can be taken from the batch only once.
        if (_batch != nullptr && _batch->has(fullPath)
            && std::find(waiting.begin(), waiting.end(), fullPath) == waiting.end()) {
            waiting.push_back(std::move(fullPath));
        }
    }
    while (!waiting.empty()) {
        // Prefers any file that has finished decoding, so uploads go on while slower files are
        // still being worked on. When none is finished the first in the list is taken, so every
        // pass removes one entry and the loop ends.
        auto next = std::find_if(waiting.begin(), waiting.end(),
            [this](const std::string& fullPath) { return _batch->isDone(fullPath); });
        if (next == waiting.end()) {
            next = waiting.begin();
        }
        // A failed file is stored as null, which tells addImages that it was already tried.
        uploaded.emplace(*next, uploadFromBatch(*_batch, *next));
        waiting.erase(next);
    }
    return uploaded;
}

void TextureCache::beginImageBatch()
{
    ++_batchDepth;
}

void TextureCache::endImageBatch()
{
    if (_batchDepth == 0) {
        log("TextureCache: an image batch ended that was never begun; ignored");
        return;
    }
    // Batches nest: after two begins, the first end only lowers the depth to 1 and the second
    // uploads what is left.
    if (--_batchDepth == 0) {
        finishBatch();
    }
}

void TextureCache::startImages(const std::vector<std::string>& paths, bool neededFirst)
{
    // Outside a batch nothing is started; addImage then decodes the file itself when it is asked
    // for.
    if (_batchDepth == 0) {
        return;
    }
    for (const std::string& path : paths) {
        std::string fullPath = fullPathOf(path);
        // Skips files that are cached or already on their way, including names repeated within
        // paths, since the first one is in the batch by then.
        if (fullPath.empty() || _textures.count(fullPath) != 0 || (_batch != nullptr && _batch->has(fullPath))
            || isDecodingAhead(fullPath)) {
            continue;
        }
        addToDecode(_batch, fullPath, neededFirst);
    }
}

void TextureCache::addToDecode(std::unique_ptr<ImageDecodeBatch>& batch, const std::string& fullPath, bool neededFirst)
{
    // The batch is _batch or _ahead, made when its first file arrives; both share the same
    // workers.
    if (batch == nullptr) {
        batch = std::make_unique<ImageDecodeBatch>(workers());
    }
    Image* image = newImageToDecode();
    // An accepted image belongs to the batch until it is taken; a refused one is still ours to
    // release.
    if (!batch->add(fullPath, image, neededFirst)) {
        image->release();
    }
}

Image* TextureCache::newImageToDecode()
{
    auto* image = new Image();
    // Both settings are made before the image is handed to another thread for decoding.
    image->setPrefersBGRA(Texture2D::prefersBGRAImages());
    image->setGPUSupport(Image::currentGPUSupport());
    return image;
}

void TextureCache::offerDecodedImage(const std::string& path, Image* image, const std::string& decodedFullPath,
    bool decoded)
{
    // Takes over the caller's reference to the image in every case: it goes to the batch or is
    // released here.
    if (image == nullptr) {
        return;
    }
    const std::string fullPath = fullPathOf(path);
    // The path is resolved again and must still lead to the file that was decoded; otherwise the
    // pixels would be cached under the wrong name.
    const bool wanted = _batchDepth > 0 && !fullPath.empty() && fullPath == decodedFullPath
        && _textures.count(fullPath) == 0 && !isDecodingAhead(fullPath);
    if (wanted && _batch == nullptr) {
        _batch = std::make_unique<ImageDecodeBatch>(workers());
    }
    if (!wanted || !_batch->addDecoded(fullPath, image, decoded)) {
        image->release();
    }
}

std::unordered_set<std::string> TextureCache::heldFullPaths() const
{
    std::unordered_set<std::string> held;
    held.reserve(_textures.size());
    for (const auto& entry : _textures) {
        held.insert(entry.first);
    }
    // Files still in either batch count as held, so a caller does not ask for them a second time.
    // Either pointer may be null.
    for (const ImageDecodeBatch* decoding : {_batch.get(), _ahead.get()}) {
        if (decoding != nullptr) {
            for (std::string& fullPath : decoding->pending()) {
                held.insert(std::move(fullPath));
            }
        }
    }
    return held;
}

bool TextureCache::postDecodeTask(std::function<void()> task)
{
    // Runs on the same threads as the image batches, which are started here if no batch has needed
    // them yet.
    return workers().post(std::move(task));
}

void TextureCache::decodeAhead(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        const std::string fullPath = fullPathOf(path);
        // Needs no open batch: these files stay in _ahead until addImage takes them or
        // dropDecodedAhead discards them.
        if (fullPath.empty() || !FileUtils::getInstance()->isFileExist(fullPath)) {
            log("TextureCache: %s is not in the bundle; it is not decoded ahead", path.c_str());
            continue;
        }
        if (_textures.count(fullPath) != 0 || isDecodingAhead(fullPath)) {
            continue;
        }
        addToDecode(_ahead, fullPath, false);
    }
}

std::vector<std::string> TextureCache::dropDecodedAhead()
{
    if (_ahead == nullptr) {
        return {};
    }
    // The names have to be read before the batch that holds them is destroyed.
    std::vector<std::string> unused = _ahead->pending();
    _ahead.reset();
    return unused;
}

bool TextureCache::isDecodingAhead(const std::string& fullPath) const
{
    return _ahead != nullptr && _ahead->has(fullPath);
}

DecodeWorkers& TextureCache::workers()
{
    if (_workers == nullptr) {
        _workers = std::make_unique<DecodeWorkers>(decodeHelperLimit());
    }
    return *_workers;
}

Texture2D* TextureCache::uploadFromBatch(ImageDecodeBatch& batch, const std::string& fullPath)
{
    bool decoded = false;
    Image* image = batch.take(fullPath, &decoded);
    // Null means the batch had no image to give for this path.
    if (image == nullptr) {
        return nullptr;
    }
    Texture2D* texture = nullptr;
    // The file may have been cached by another route while it was decoding, for instance by the
    // asynchronous collector. The existing texture is kept and the decoded pixels are dropped.
    const auto cached = _textures.find(fullPath);
    if (cached != _textures.end()) {
        texture = cached->second;
    } else if (decoded) {
        texture = uploadImage(image, fullPath);
    }
    // Taking the image from the batch made its reference ours, whether or not it was uploaded.
    image->release();
    return texture;
}

void TextureCache::finishBatch()
{
    if (_batch == nullptr) {
        return;
    }
    // Files that were started but never asked for are uploaded too, so a batch can be used to
    // preload them.
    for (const std::string& fullPath : _batch->pending()) {
        uploadFromBatch(*_batch, fullPath);
    }
    _batch.reset();
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key)
{
    // The key is used exactly as given, without resolving it to a path. The lookup comes before
    // the null check, so a null image still finds a cached entry.
    const auto cached = _textures.find(key);
    if (cached != _textures.end()) {
        return cached->second;
    }
    if (image == nullptr) {
        return nullptr;
    }
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        log("TextureCache: the image for key %s could not be uploaded", key.c_str());
        texture->release();
        return nullptr;
    }
    _textures.emplace(key, texture);
    // Survives this frame even if the entry is removed before the caller keeps it.
    texture->retain();
    texture->autorelease();
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, const Callback& callback)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    const auto cached = _textures.find(fullPath);
    if (cached != _textures.end()) {
        // The callback runs before this method returns when the texture is cached or the request
        // is refused, and from the collector otherwise.
        if (callback) {
            callback(cached->second);
        }
        return;
    }
    if (_quitDone || _scheduler == nullptr) {
        log("TextureCache: asynchronous load of %s refused: %s", path.c_str(),
            _quitDone ? "the loader has ended" : "no scheduler runs the collector");
        if (callback) {
            callback(nullptr);
        }
        return;
    }

    // The thread starts with the first request that needs it and is then shared by all later ones.
    if (!_loadingThread.joinable()) {
        _needQuit = false;
        _loadingThread = std::thread(&TextureCache::loadImage, this);
    }
    // Only the step from no requests to one schedules the collector; finishRequest undoes it when
    // the count is back at 0.
    if (_asyncRefCount == 0) {
        _scheduler->schedule(collectorSelector(), this, 0.0f, false);
    }
    ++_asyncRefCount;

    auto request = std::make_unique<AsyncStruct>(fullPath, callback);
    // Only the first of several outstanding requests for a file decodes it; the later
    // ones find its texture cached when the collector reaches them. A name that did not
    // resolve to a file is not looked up on the loader thread.
    const bool firstForPath = _pendingPaths[fullPath]++ == 0;
    if (firstForPath && FileUtils::getInstance()->isAbsolutePath(fullPath)) {
        request->image = new Image();
        request->image->setPrefersBGRA(Texture2D::prefersBGRAImages());
        request->image->setGPUSupport(Image::currentGPUSupport());
    }
    {
        // The request must be complete before it is queued, as the loader thread may take it at
        // once.
        std::lock_guard<std::mutex> lock(_asyncStructQueueMutex);
        _asyncStructQueue.push_back(std::move(request));
    }
    _sleepCondition.notify_one();
}

void TextureCache::loadImage()
{
    for (;;) {
        std::unique_ptr<AsyncStruct> request;
        {
            std::unique_lock<std::mutex> lock(_asyncStructQueueMutex);
            _sleepCondition.wait(lock, [this] { return _needQuit || !_asyncStructQueue.empty(); });
            // Quitting waits for an empty queue: requests queued before waitForQuit are still
            // decoded.
            if (_asyncStructQueue.empty()) {
                return;
            }
            request = std::move(_asyncStructQueue.front());
            _asyncStructQueue.pop_front();
        }
        auto info = std::make_unique<ImageInfo>();
        // Decoding runs with neither mutex held, so requests can be added and results collected
        // meanwhile. A request without an image passes straight through as not decoded.
        info->decoded = request->image != nullptr && request->image->initWithImageFileThreadSafe(request->filename);
        info->asyncStruct = std::move(request);
        std::lock_guard<std::mutex> lock(_imageInfoMutex);
        _imageInfoQueue.push_back(std::move(info));
    }
}

void TextureCache::addImageAsyncCallBack(float /*dt*/)
{
    std::unique_ptr<ImageInfo> info;
    {
        std::lock_guard<std::mutex> lock(_imageInfoMutex);
        // At most one result is handled per call, which spreads the uploads over several scheduler
        // runs.
        if (_imageInfoQueue.empty()) {
            return;
        }
        info = std::move(_imageInfoQueue.front());
        _imageInfoQueue.pop_front();
    }
    const AsyncStruct& request = *info->asyncStruct;

    Texture2D* texture = nullptr;
    // Serves the later requests for a file, which carry no image, and files cached by another
    // route in the meantime.
    const auto cached = _textures.find(request.filename);
    if (cached != _textures.end()) {
        texture = cached->second;
    } else if (info->decoded) {
        texture = new Texture2D();
        if (texture->initWithImage(request.image)) {
            _textures.emplace(request.filename, texture);
            // Alive through the callback even if the callback empties the cache.
            texture->retain();
            texture->autorelease();
        } else {
            log("TextureCache: %s could not be uploaded", request.filename.c_str());
            texture->release();
            texture = nullptr;
        }
    }

    // Copied because the reset below destroys the request and its image, freeing the pixels before
    // the callback runs.
    const Callback callback = request.callback;
    const std::string path = request.filename;
    info.reset();
    const auto pending = _pendingPaths.find(path);
    // Lowered before the callback, so a callback that asks for the same file again after a failure
    // starts a fresh decode instead of relying on this one.
    if (pending != _pendingPaths.end() && --pending->second == 0) {
        _pendingPaths.erase(pending);
    }
    if (callback) {
        callback(texture);
    }
    // Comes after the callback: a request made inside it finds the count still above 0 and does
    // not schedule the collector a second time.
    finishRequest();
}

void TextureCache::finishRequest()
{
    --_asyncRefCount;
    if (_asyncRefCount == 0 && _scheduler != nullptr) {
        _scheduler->unschedule(collectorSelector(), this);
    }
}

void TextureCache::unbindImageAsync(const std::string& filename)
{
    // The loader thread appends to this queue, so the search needs the lock.
    std::lock_guard<std::mutex> lock(_imageInfoMutex);
    if (_imageInfoQueue.empty()) {
        return;
    }
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filename);
    for (const std::unique_ptr<ImageInfo>& info : _imageInfoQueue) {
        if (info->asyncStruct->filename == fullPath) {
            // Only the notification is dropped; the collector still uploads and caches the
            // texture.
            info->asyncStruct->callback = nullptr;
            return;
        }
    }
}

void TextureCache::unbindAllImageAsync()
{
    std::lock_guard<std::mutex> lock(_imageInfoMutex);
    for (const std::unique_ptr<ImageInfo>& info : _imageInfoQueue) {
        info->asyncStruct->callback = nullptr;
    }
}

std::unordered_map<std::string, Texture2D*>::const_iterator TextureCache::findEntry(const std::string& key) const
{
    // The key as given comes first, for entries added under a caller's own key; then it is
    // resolved as a file name.
    const auto found = _textures.find(key);
    if (found != _textures.end()) {
        return found;
    }
    return _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    const auto found = findEntry(key);
    return found != _textures.end() ? found->second : nullptr;
}

void TextureCache::removeTexture(Texture2D* texture)
{
    if (texture == nullptr) {
        return;
    }
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            // Retired while the iterator is still valid; the texture may be destroyed by this, and
            // the erase only drops the pointer.
            retire(it->second);
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    const auto found = findEntry(key);
    if (found != _textures.end()) {
        retire(found->second);
        _textures.erase(found);
    }
}

void TextureCache::removeAllTextures()
{
    // Nothing decoding for a batch is cached behind the caller's back afterwards.
    finishBatch();
    // Textures retained elsewhere survive but are no longer found here. Files decoding ahead are
    // not touched.
    for (auto& entry : _textures) {
        retire(entry.second);
    }
    _textures.clear();
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference. A texture just returned by addImage for an
        // image and key also has its autorelease pending, so it is passed over until that is done.
        if (it->second->getReferenceCount() == 1) {
            retire(it->second);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::waitForQuit()
{
    {
        std::lock_guard<std::mutex> lock(_asyncStructQueueMutex);
        // Set under the queue's mutex so that the loader cannot test the flag, miss the change and
        // then sleep through the notification.
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    // Blocks until the loader has worked through its queue. A second call finds nothing to join.
    if (_loadingThread.joinable()) {
        _loadingThread.join();
    }
    _quitDone = true;
}

std::string TextureCache::getCachedTextureInfo() const
{
    std::string report;
    char line[4096];
    uint64_t totalBytes = 0;
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second;
        const unsigned int bpp = texture->getBitsPerPixelForFormat();
        // 64-bit: a 16384 x 16384 RGBA texture has more bits than 32 bits count.
        const uint64_t bits = static_cast<uint64_t>(texture->getPixelsWide()) * texture->getPixelsHigh() * bpp;
        totalBytes += bits / 8;
        // Dividing bits by 8192 gives kilobytes: 1024 x 1024 at 32 bits is 33554432 bits, or 4096
        // KB. A line too long for the buffer is cut short.
        std::snprintf(line, sizeof(line), "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", entry.first.c_str(),
            static_cast<unsigned long>(texture->getReferenceCount()), static_cast<unsigned long>(texture->getName()),
            static_cast<unsigned long>(texture->getPixelsWide()), static_cast<unsigned long>(texture->getPixelsHigh()),
            static_cast<long>(bpp), static_cast<unsigned long>(bits / 8192));
        report += line;
    }
    std::snprintf(line, sizeof(line), "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
        static_cast<long>(_textures.size()), static_cast<unsigned long>(totalBytes / 1024),
        static_cast<double>(totalBytes) / 1048576.0);
    report += line;
    return report;
}

} // namespace engine
