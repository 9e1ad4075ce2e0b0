/*
 * Finds or builds the font atlas for a description and tracks its users by reference count. Each
 * request turns its parameters into a text key; findOrBuild returns the stored atlas with one more
 * reference, or runs the builder and stores the result. The table holds plain pointers without
 * references, so users must come back through releaseFontAtlas, which removes the entry before the
 * last reference goes.
 */
#include "engine/text/FontAtlasStore.h"

#include <cstdio>
#include <functional>
#include <unordered_map>

#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontCharMap.h"
#include "engine/text/FontFNT.h"
#include "engine/text/FontFreeType.h"

namespace engine {

namespace {

// Distance-field atlases are rasterised at one size and scaled by the label.
constexpr float kDistanceFieldFontSize = 50.0f;

// Created on the first call, so it is ready whatever the order of static initialisation.
std::unordered_map<std::string, FontAtlas*>& atlasTable()
{
    static std::unordered_map<std::string, FontAtlas*> table;
    return table;
}

const char* collectionTag(GlyphCollection glyphs)
{
    switch (glyphs) {
    case GlyphCollection::DYNAMIC:
        return "_DYNAMIC_";
    case GlyphCollection::NEHE:
        return "_NEHE_";
    case GlyphCollection::ASCII:
        return "_ASCII_";
    case GlyphCollection::CUSTOM:
        return "_CUSTOM_";
    }
    return "_UNKNOWN_";
}

// The atlas under the key with one more reference, else the one build makes, stored.
FontAtlas* findOrBuild(const std::string& key, const std::function<FontAtlas*()>& build)
{
    auto& table = atlasTable();
    const auto found = table.find(key);
    if (found != table.end()) {
        found->second->retain();
        return found->second;
    }
    // A new atlas arrives with its creation reference, which passes to the caller, so there is no
    // retain here. A null result is not stored, and the next request tries again.
    FontAtlas* atlas = build();
    if (atlas != nullptr) {
        table.emplace(key, atlas);
    }
    return atlas;
}

FontAtlas* atlasOf(Font* font)
{
    return font == nullptr ? nullptr : font->createFontAtlas();
}

} // namespace

std::string FontAtlasStore::generateFontName(const std::string& fontFileName, int size, GlyphCollection glyphs,
    bool useDistanceField)
{
    // For example, a.ttf with DYNAMIC, a distance field and size 25 gives a.ttf_DYNAMIC_df25.
    std::string name = fontFileName;
    name += collectionTag(glyphs);
    if (useDistanceField) {
        name += "df";
    }
    name += std::to_string(size);
    return name;
}

FontAtlas* FontAtlasStore::getFontAtlasTTF(const TTFConfig& config)
{
    // An outline rules out the distance field; the font is then rasterised at its configured size.
    const bool useDistanceField = config.distanceFieldEnabled && config.outlineSize <= 0;
    // At a content scale of 2 the size is 25 whatever config.fontSize says, so distance-field
    // labels of different sizes can share one atlas.
    const int size = useDistanceField
        ? static_cast<int>(kDistanceFieldFontSize / Director::getInstance()->getContentScaleFactor())
        : config.fontSize;
    const std::string key = generateFontName(config.fontFilePath, size, GlyphCollection::DYNAMIC, useDistanceField)
        + "_outline_" + std::to_string(config.outlineSize);
    // Capturing config by reference works because findOrBuild runs the builder, if at all, before
    // it returns.
    return findOrBuild(key, [&config, size, useDistanceField]() -> FontAtlas* {
        // The atlas takes over the font's creation reference.
        return atlasOf(FontFreeType::create(config.fontFilePath, size, config.glyphs, config.customGlyphs,
            useDistanceField, config.outlineSize));
    });
}

FontAtlas* FontAtlasStore::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset)
{
    const std::string key = generateFontName(fontFileName, 0, GlyphCollection::CUSTOM, false);
    return findOrBuild(key,
        [&fontFileName, &imageOffset] { return atlasOf(FontFNT::create(fontFileName, imageOffset)); });
}

FontAtlas* FontAtlasStore::getFontAtlasCharMap(const std::string& plistFile)
{
    const std::string key = generateFontName(plistFile, 0, GlyphCollection::CUSTOM, false);
    return findOrBuild(key, [&plistFile] { return atlasOf(FontCharMap::create(plistFile)); });
}

FontAtlas* FontAtlasStore::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    // The cell layout is part of the name, so one texture cut in two ways gets two atlases. With
    // 32-bit numbers the longest text is 5 + 10 + 3 + 3 * 11 = 51 characters, which fits.
    char name[80];
    std::snprintf(name, sizeof(name), "name:%u_%d_%d_%d", texture != nullptr ? texture->getName() : 0u, itemWidth,
        itemHeight, startCharMap);
    const std::string key = generateFontName(name, 0, GlyphCollection::CUSTOM, false);
    return findOrBuild(key, [texture, itemWidth, itemHeight, startCharMap] {
        return atlasOf(FontCharMap::create(texture, itemWidth, itemHeight, startCharMap));
    });
}

FontAtlas* FontAtlasStore::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
    int startCharMap)
{
    const std::string key = generateFontName(charMapFile, 0, GlyphCollection::CUSTOM, false);
    return findOrBuild(key, [&charMapFile, itemWidth, itemHeight, startCharMap] {
        return atlasOf(FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap));
    });
}

bool FontAtlasStore::releaseFontAtlas(FontAtlas* atlas)
{
    if (atlas == nullptr) {
        return false;
    }
    auto& table = atlasTable();
    // The search goes by pointer, since the caller passes no key.
    for (auto entry = table.begin(); entry != table.end(); ++entry) {
        if (entry->second != atlas) {
            continue;
        }
        // A count of 1 means the caller holds the last reference. The entry must go first, as
        // release then destroys the atlas and the table would keep a dangling pointer. Returning
        // straight afterwards leaves the erased iterator unused.
        if (atlas->getReferenceCount() == 1) {
            table.erase(entry);
        }
        atlas->release();
        return true;
    }
    return false;
}

size_t FontAtlasStore::getAtlasCount()
{
    return atlasTable().size();
}

} // namespace engine
