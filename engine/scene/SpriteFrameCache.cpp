/*
 * Keeps sprite frames by name, together with a table of aliases and the set of sheet files already
 * added. Loading a sheet reads its dictionary, works out its texture path, gets the texture and
 * turns the entries into frames; the file counts as loaded once addFrames accepts it, and later
 * loads of it add nothing. readSheetsAhead can start the reading and decoding early as tasks of
 * the texture cache, and takeSheet then picks up the result in place of a direct read. Lookups try
 * the frame names first and the aliases second.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "engine/core/GeometryParsers.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SheetReadAhead.h"

namespace engine {

namespace {

constexpr size_t kInitialEntries = 20;
constexpr int kNewestFormat = 3;

SpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

// The value under the key, or the null value when absent.
const Variant& valueOf(const VariantMap& map, const char* key)
{
    // The result refers into the map or to the shared null value, so the map must outlive it.
    const auto found = map.find(key);
    return found != map.end() ? found->second : Variant::Null;
}

bool isMap(const Variant& value)
{
    return value.getType() == Variant::Type::MAP;
}

// "ui/items.plist" -> "ui/items.png"; a name without an extension gets one.
std::string defaultTexturePath(const std::string& plist)
{
    const size_t dot = plist.rfind('.');
    const size_t slash = plist.rfind('/');
    // A dot before the last slash belongs to a directory: in "ui.v2/items" the dot is at 2 and the
    // slash at 5, so the result is "ui.v2/items.png" and not "ui.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return plist + ".png";
    }
    return plist.substr(0, dot) + ".png";
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    if (s_sharedSpriteFrameCache == nullptr) {
        s_sharedSpriteFrameCache = new SpriteFrameCache();
    }
    return s_sharedSpriteFrameCache;
}

void SpriteFrameCache::destroyInstance()
{
    SpriteFrameCache* cache = s_sharedSpriteFrameCache;
    // The pointer is cleared before the release, so a getInstance call made while the cache is
    // being destroyed cannot return the dying object.
    s_sharedSpriteFrameCache = nullptr;
    if (cache != nullptr) {
        cache->release();
    }
}

SpriteFrameCache::SpriteFrameCache()
{
    _spriteFrames.reserve(kInitialEntries);
    _spriteFramesAliases.reserve(kInitialEntries);
}

SpriteFrameCache::~SpriteFrameCache()
{
    // Tasks already posted share ownership of their read-ahead and may outlive the cache, so they
    // are told to stop and not simply dropped.
    for (const auto& ahead : _readAhead) {
        ahead.second->cancel();
    }
}

VariantMap SpriteFrameCache::readSheet(const std::string& plist) const
{
    FileUtils* files = FileUtils::getInstance();
    return files->getValueMapFromFile(files->fullPathForFilename(plist));
}

// A texture name in the metadata wins and is resolved relative to the sheet; without one, the
// texture is taken to lie beside the sheet under the same name with a .png extension.
std::string SpriteFrameCache::texturePathOf(const VariantMap& dictionary, const std::string& plist)
{
    const Variant& metadata = valueOf(dictionary, "metadata");
    if (isMap(metadata)) {
        const std::string textureFileName = valueOf(metadata.asValueMap(), "textureFileName").asString();
        if (!textureFileName.empty()) {
            return FileUtils::getInstance()->fullPathFromRelativeFile(textureFileName, plist);
        }
    }
    return defaultTexturePath(plist);
}

void SpriteFrameCache::addSheet(const VariantMap& dictionary, const std::string& plist, Texture2D* texture,
    const std::string& texturePath)
{
    // Returning before the file is marked as loaded lets a later call try the sheet again.
    if (texture == nullptr) {
        log("SpriteFrameCache: texture %s of sprite sheet %s could not be loaded; no frames added", texturePath.c_str(),
            plist.c_str());
        return;
    }
    if (addFrames(dictionary, texture, plist)) {
        _loadedFileNames.insert(plist);
    }
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    addSpriteFramesWithFiles({plist});
}

// Works in three passes: read the sheets and start their images, collect one texture per path,
// then add the frames. The vectors sheets, dictionaries and texturePaths run in parallel, so a
// sheet that is skipped must be left out of all three.
void SpriteFrameCache::addSpriteFramesWithFiles(const std::vector<std::string>& plists)
{
    std::vector<std::string> sheets;
    std::vector<VariantMap> dictionaries;
    std::vector<std::string> texturePaths;
    // Textures of sheets read ahead are uploaded as soon as their sheet is taken, while
    // the sheets after it may still be decoding; the others decode side by side and are
    // uploaded together at the end.
    std::unordered_map<std::string, Texture2D*> uploaded;
    TextureCache* textureCache = TextureCache::getInstance();
    // Each texture starts decoding as soon as its sheet is read, while the next is read.
    textureCache->beginImageBatch();
    for (const std::string& plist : plists) {
        // Skips sheets added by earlier calls as well as repeats within this list, which are not
        // yet in _loadedFileNames because that set is filled in the last pass.
        if (_loadedFileNames.count(plist) != 0 || std::find(sheets.begin(), sheets.end(), plist) != sheets.end()) {
            continue;
        }
        bool readAhead = false;
        VariantMap dictionary = takeSheet(plist, *textureCache, readAhead);
        if (dictionary.empty()) {
            log("SpriteFrameCache: sprite sheet %s could not be read; no frames added", plist.c_str());
            continue;
        }
        texturePaths.push_back(texturePathOf(dictionary, plist));
        textureCache->startImages({texturePaths.back()}, true);
        // Sheets may share a texture; the count check keeps the second one from requesting it
        // again.
        if (readAhead && uploaded.count(texturePaths.back()) == 0) {
            uploaded.emplace(texturePaths.back(), textureCache->addImages({texturePaths.back()}).front());
        }
        dictionaries.push_back(std::move(dictionary));
        sheets.push_back(plist);
    }
    std::vector<std::string> rest;
    for (const std::string& path : texturePaths) {
        if (uploaded.count(path) == 0) {
            rest.push_back(path);
        }
    }
    // The result is read by index alongside rest. A path may occur twice in rest when two sheets
    // share it; emplace then keeps the first entry.
    const std::vector<Texture2D*> restTextures = textureCache->addImages(rest);
    for (size_t i = 0; i < rest.size(); ++i) {
        uploaded.emplace(rest[i], restTextures[i]);
    }
    std::vector<Texture2D*> textures;
    for (const std::string& path : texturePaths) {
        // Every path has an entry by now, so at cannot throw. The entry may be a null texture,
        // which addSheet reports.
        textures.push_back(uploaded.at(path));
    }
    // Frames go in by the order of the request, not by which image was ready first. When two
    // sheets hold a frame of the same name, the sheet listed earlier provides it.
    for (size_t i = 0; i < sheets.size(); ++i) {
        addSheet(dictionaries[i], sheets[i], textures[i], texturePaths[i]);
    }
    // Closes the batch opened above. The loops leave early with continue and never return, so the
    // two calls stay paired; keep it so when adding an exit.
    textureCache->endImageBatch();
}

// Returns the sheets whose reading was begun by this call, leaving out those already loaded or
// already under way. The caller can hand that list to dropSheetsReadAhead without cancelling what
// others began.
std::vector<std::string> SpriteFrameCache::readSheetsAhead(const std::vector<std::string>& plists)
{
    std::vector<std::string> begun;
    FileUtils* files = FileUtils::getInstance();
    TextureCache* textureCache = TextureCache::getInstance();
    std::shared_ptr<const std::unordered_set<std::string>> imagesHeld;
    for (const std::string& plist : plists) {
        if (_loadedFileNames.count(plist) != 0 || _readAhead.count(plist) != 0) {
            continue;
        }
        // A missing sheet is left to the load, which reports it.
        std::string fullPath = files->fullPathForFilename(plist);
        if (!files->isAbsolutePath(fullPath)) {
            continue;
        }
        // The set of held images is built once, when the first sheet needs it, and shared by the
        // tasks of this call. It is a snapshot: images cached afterwards do not appear in it.
        if (imagesHeld == nullptr) {
            imagesHeld = std::make_shared<const std::unordered_set<std::string>>(textureCache->heldFullPaths());
        }
        auto ahead = std::make_shared<SheetReadAhead>(std::move(fullPath), imagesHeld, TextureCache::newImageToDecode());
        // The task captures the shared pointer, so the read-ahead stays alive while it runs even
        // if its entry is erased meanwhile. When a task is refused the rest of the list is given
        // up too; those sheets are read directly when they are loaded.
        if (!textureCache->postDecodeTask([ahead] { ahead->run(); })) {
            ahead->cancel();
            break;
        }
        _readAhead.emplace(plist, std::move(ahead));
        begun.push_back(plist);
    }
    return begun;
}

void SpriteFrameCache::dropSheetsReadAhead(const std::vector<std::string>& plists)
{
    for (const std::string& plist : plists) {
        const auto ahead = _readAhead.find(plist);
        if (ahead != _readAhead.end()) {
            ahead->second->cancel();
            _readAhead.erase(ahead);
        }
    }
}

VariantMap SpriteFrameCache::takeSheet(const std::string& plist, TextureCache& textureCache, bool& readAhead)
{
    const auto ahead = _readAhead.find(plist);
    // Tells the caller whether a read-ahead existed, which decides whether the texture is uploaded
    // at once or together with the others.
    readAhead = ahead != _readAhead.end();
    if (!readAhead) {
        return readSheet(plist);
    }
    // The entry is erased after its result is taken, so a read-ahead serves a single load.
    SheetReadAhead::Sheet sheet = ahead->second->take();
    _readAhead.erase(ahead);
    if (sheet.image != nullptr) {
        // Released by the cache when it is not the file the sheet's texture resolves to.
        textureCache.offerDecodedImage(texturePathOf(sheet.dictionary, plist), sheet.image, sheet.imageFullPath,
            sheet.decoded);
    }
    // The explicit move is needed because a member of a local object would otherwise be copied on
    // return.
    return std::move(sheet.dictionary);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture)
{
    if (_loadedFileNames.count(plist) != 0) {
        return;
    }
    if (texture == nullptr) {
        log("SpriteFrameCache: no texture for sprite sheet %s; no frames added", plist.c_str());
        return;
    }
    const VariantMap dictionary = readSheet(plist);
    if (dictionary.empty()) {
        log("SpriteFrameCache: sprite sheet %s could not be read; no frames added", plist.c_str());
        return;
    }
    if (addFrames(dictionary, texture, plist)) {
        _loadedFileNames.insert(plist);
    }
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName)
{
    // The texture comes first: when it cannot be loaded, the sheet is not read at all.
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFileName);
    if (texture == nullptr) {
        log("SpriteFrameCache: texture %s of sprite sheet %s could not be loaded; no frames added",
            textureFileName.c_str(), plist.c_str());
        return;
    }
    addSpriteFramesWithFile(plist, texture);
}

// No file name is recorded here, so isSpriteFramesWithFileLoaded knows nothing of these frames.
// The source text serves the log messages.
void SpriteFrameCache::addSpriteFramesWithDictionary(const VariantMap& dictionary, Texture2D* texture)
{
    addFrames(dictionary, texture, "(dictionary)");
}

// False means the dictionary as a whole was refused. True is returned even if single entries were
// skipped, and the callers then mark the file as loaded.
bool SpriteFrameCache::addFrames(const VariantMap& dictionary, Texture2D* texture, const std::string& source)
{
    const Variant& frames = valueOf(dictionary, "frames");
    if (!isMap(frames)) {
        log("SpriteFrameCache: sprite sheet %s has no \"frames\" dictionary; no frames added", source.c_str());
        return false;
    }
    // A sheet without a metadata dictionary is read as format 0.
    int format = 0;
    const Variant& metadata = valueOf(dictionary, "metadata");
    if (isMap(metadata)) {
        format = valueOf(metadata.asValueMap(), "format").asInt();
    }
    if (format < 0 || format > kNewestFormat) {
        log("SpriteFrameCache: sprite sheet %s has format %d, which is not 0 to 3; no frames added", source.c_str(),
            format);
        return false;
    }
    for (const auto& entry : frames.asValueMap()) {
        const std::string& name = entry.first;
        // The frame already present stays, so frames in use are not replaced by a second sheet.
        // The aliases of the skipped entry are not added either.
        if (_spriteFrames.find(name) != _spriteFrames.end()) {
            continue;
        }
        SpriteFrame* frame = frameFromDictionary(entry.second, format, texture, name, source);
        if (frame == nullptr) {
            continue;
        }
        if (format == kNewestFormat) {
            // A frame was made, so the entry is known to be a dictionary and can be read as one.
            addAliases(entry.second.asValueMap(), name);
        }
        _spriteFrames.insert(name, frame);
    }
    return true;
}

SpriteFrame* SpriteFrameCache::frameFromDictionary(const Variant& value, int format, Texture2D* texture,
    const std::string& name, const std::string& source)
{
    if (!isMap(value)) {
        log("SpriteFrameCache: frame %s of sprite sheet %s is not a dictionary; skipped", name.c_str(), source.c_str());
        return nullptr;
    }
    const VariantMap& frame = value.asValueMap();
    const auto text = [&frame](const char* key) { return valueOf(frame, key).asString(); };
    const auto number = [&frame](const char* key) { return valueOf(frame, key).asFloat(); };

    // Each format stores the same values under other keys. Format 0 has single numbers, the later
    // ones have strings holding points, sizes and rectangles. addFrames has checked the range, so
    // default means format 3.
    switch (format) {
    case 0: {
        const Rect rect(number("x"), number("y"), number("width"), number("height"));
        const Vec2 offset(number("offsetX"), number("offsetY"));
        // The sign is dropped: an original width of -64 counts as 64.
        const int originalWidth = std::abs(valueOf(frame, "originalWidth").asInt());
        const int originalHeight = std::abs(valueOf(frame, "originalHeight").asInt());
        return SpriteFrame::createWithTexture(texture, rect, false, offset,
            Size(static_cast<float>(originalWidth), static_cast<float>(originalHeight)));
    }
    case 1:
    case 2: {
        // The rotated key is heeded in format 2 and ignored in format 1.
        const bool rotated = format == 2 && valueOf(frame, "rotated").asBool();
        return SpriteFrame::createWithTexture(texture, rectFromString(text("frame")), rotated,
            pointFromString(text("offset")), sizeFromString(text("sourceSize")));
    }
    default: {
        const Size spriteSize = sizeFromString(text("spriteSize"));
        const Rect textureRect = rectFromString(text("textureRect"));
        // The position comes from textureRect but the size from spriteSize: a textureRect at (10,
        // 20) with a spriteSize of 32 x 48 gives the rectangle (10, 20, 32, 48).
        const Rect rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
        return SpriteFrame::createWithTexture(texture, rect, valueOf(frame, "textureRotated").asBool(),
            pointFromString(text("spriteOffset")), sizeFromString(text("spriteSourceSize")));
    }
    }
}

void SpriteFrameCache::addAliases(const VariantMap& frameDictionary, const std::string& frameName)
{
    const Variant& aliases = valueOf(frameDictionary, "aliases");
    if (aliases.getType() != Variant::Type::VECTOR) {
        return;
    }
    for (const Variant& alias : aliases.asValueVector()) {
        if (alias.getType() != Variant::Type::STRING) {
            log("SpriteFrameCache: an alias of frame %s is not a string; skipped", frameName.c_str());
            continue;
        }
        // An alias used before is pointed at the new frame, so the last one added wins, unlike
        // frame names, where addFrames keeps the first.
        _spriteFramesAliases[alias.asString()] = Variant(frameName);
    }
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName)
{
    if (frame == nullptr) {
        log("SpriteFrameCache: no frame given for name %s", frameName.c_str());
        return;
    }
    // Goes straight to the map, without the check for an existing name that addFrames makes.
    _spriteFrames.insert(frameName, frame);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const
{
    return _loadedFileNames.count(plist) != 0;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    // A frame of that name is removed first; the aliases are searched when there is none. Removing
    // by alias takes away both the frame it stands for and the alias itself.
    if (!_spriteFrames.erase(name)) {
        const auto alias = _spriteFramesAliases.find(name);
        if (alias != _spriteFramesAliases.end()) {
            _spriteFrames.erase(alias->second.asString());
            _spriteFramesAliases.erase(alias);
        }
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    // The sheet is read again to learn its frame names, since the cache does not record which file
    // a frame came from.
    const VariantMap dictionary = readSheet(plist);
    if (dictionary.empty()) {
        log("SpriteFrameCache: sprite sheet %s could not be read; no frames removed", plist.c_str());
        return;
    }
    removeSpriteFramesFromDictionary(dictionary);
    // Without this, a later load would skip the sheet although its frames are gone.
    _loadedFileNames.erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromDictionary(const VariantMap& dictionary)
{
    const Variant& frames = valueOf(dictionary, "frames");
    if (!isMap(frames)) {
        return;
    }
    for (const auto& entry : frames.asValueMap()) {
        // Frames are matched by name alone, whichever sheet they came from.
        _spriteFrames.erase(entry.first);
    }
}

void SpriteFrameCache::removeSpriteFrames()
{
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
    // The file names must go along with the frames, or the sheets could not be added again.
    _loadedFileNames.clear();
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    SpriteFrame* frame = _spriteFrames.at(name);
    if (frame != nullptr) {
        return frame;
    }
    const auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end()) {
        return nullptr;
    }
    const std::string target = alias->second.asString();
    // Aliases are followed one step: the target is looked up among the frames and not among the
    // aliases again. An alias whose frame has been removed gives null.
    return target.empty() ? nullptr : _spriteFrames.at(target);
}

} // namespace engine
