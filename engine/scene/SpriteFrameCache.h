#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Map.h"
#include "engine/core/Ref.h"
#include "engine/core/Variant.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class SheetReadAhead;
class Texture2D;
class TextureCache;

// The process-wide registry of sprite frames by name. Sheets are property lists that
// name the frames of one texture; each sheet name is read once, and the frame of a
// name loaded first stays when a later sheet repeats the name.
class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    SpriteFrameCache();
    ~SpriteFrameCache() override;

    // The texture is named by the sheet's metadata, next to the sheet, else it is the
    // sheet's name with ".png" for its extension. Nothing is recorded when the sheet
    // or its texture cannot be read, so a later call tries again.
    void addSpriteFramesWithFile(const std::string& plist);
    // Each sheet as addSpriteFramesWithFile(plist) adds it, their textures decoded side
    // by side, each begun as soon as its sheet is read (TextureCache::startImages).
    void addSpriteFramesWithFiles(const std::vector<std::string>& plists);
    // Begins reading the sheets, and decoding the textures they name, on the decode
    // threads, for a later addSpriteFramesWithFile(s) to take; sheets loaded, under way
    // or missing are skipped. Returns the sheets begun, for dropSheetsReadAhead.
    std::vector<std::string> readSheetsAhead(const std::vector<std::string>& plists);
    // Drops those of the sheets that were read ahead and never taken.
    void dropSheetsReadAhead(const std::vector<std::string>& plists);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithDictionary(const VariantMap& dictionary, Texture2D* texture);
    // Stores the frame under the name, replacing a frame stored there.
    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void removeSpriteFrameByName(const std::string& name);
    // The frames the sheet names; aliases stay.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromDictionary(const VariantMap& dictionary);
    void removeSpriteFrames();

    // The frame of the name, else of the name an alias stands for; null when neither.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    // The texture the sheet names in its metadata, else the default next to it.
    static std::string texturePathOf(const VariantMap& dictionary, const std::string& plist);

private:
    // False (and a log line naming the source) when the sheet holds no usable frames.
    bool addFrames(const VariantMap& dictionary, Texture2D* texture, const std::string& source);
    // A frame dictionary in the sheet's format; null for a value that is not a dictionary.
    SpriteFrame* frameFromDictionary(const Variant& value, int format, Texture2D* texture, const std::string& name,
        const std::string& source);
    void addAliases(const VariantMap& frameDictionary, const std::string& frameName);
    VariantMap readSheet(const std::string& plist) const;
    // The sheet read ahead when it was (readAhead), its texture's image offered to the
    // open image batch; else read here.
    VariantMap takeSheet(const std::string& plist, TextureCache& textureCache, bool& readAhead);
    // The sheet's frames on the texture; logged and not recorded without a texture.
    void addSheet(const VariantMap& dictionary, const std::string& plist, Texture2D* texture,
        const std::string& texturePath);

    Map<std::string, SpriteFrame*> _spriteFrames;
    VariantMap _spriteFramesAliases;
    std::set<std::string> _loadedFileNames;
    // Sheets being read on the decode threads, by the name they were asked for under.
    std::unordered_map<std::string, std::shared_ptr<SheetReadAhead>> _readAhead;
};

} // namespace engine
