/*
 * Passes a plist and its image to the engine's sprite frame cache through one shared loader,
 * created on first use.
 */
#include "engine/editor-data/ArmatureSpriteFrameLoader.h"

#include "engine/scene/SpriteFrameCache.h"

namespace editor {

namespace {

ArmatureSpriteFrameLoader* s_sharedLoader = nullptr;

} // namespace

ArmatureSpriteFrameLoader* ArmatureSpriteFrameLoader::getInstance()
{
    if (s_sharedLoader == nullptr) {
        s_sharedLoader = new ArmatureSpriteFrameLoader();
    }
    return s_sharedLoader;
}

void ArmatureSpriteFrameLoader::destroyInstance()
{
    delete s_sharedLoader;
    // Clearing the pointer lets a later getInstance build a new loader instead of returning the
    // deleted one.
    s_sharedLoader = nullptr;
}

void ArmatureSpriteFrameLoader::addSpriteFramesFromPlist(const std::string& plistPath, const std::string& imagePath)
{
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
}

} // namespace editor
