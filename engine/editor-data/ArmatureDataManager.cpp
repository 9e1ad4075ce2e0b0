/*
 * Keeps the loaded armature, animation and texture records in three maps by id, shared through one
 * instance. Beside them it holds, for each config file, a list of the ids and plists added under
 * that path. The add methods write to that list as they store a record, and removeArmatureFileInfo
 * later walks it to take the same entries out again.
 */
#include "engine/editor-data/ArmatureDataManager.h"

#include "engine/editor-data/ArmatureSpriteFrameLoader.h"
#include "engine/editor-data/DataReaderHelper.h"
#include "engine/scene/SpriteFrameCache.h"

namespace editor {

namespace {

ArmatureDataManager* s_sharedArmatureDataManager = nullptr;

} // namespace

ArmatureDataManager* ArmatureDataManager::getInstance()
{
    if (s_sharedArmatureDataManager == nullptr) {
        auto* manager = new ArmatureDataManager();
        // The shared pointer is set only after init succeeds, so a failed attempt leaves it null
        // and the next call tries again.
        if (!manager->init()) {
            delete manager;
            return nullptr;
        }
        s_sharedArmatureDataManager = manager;
    }
    return s_sharedArmatureDataManager;
}

void ArmatureDataManager::destroyInstance()
{
    DataReaderHelper::destroyInstance();
    ArmatureDataManager* manager = s_sharedArmatureDataManager;
    // Cleared before the release, so the pointer no longer leads to the manager while its
    // destructor runs.
    s_sharedArmatureDataManager = nullptr;
    if (manager != nullptr) {
        manager->release();
    }
}

ArmatureDataManager::~ArmatureDataManager()
{
    _animationDatas.clear();
    _armatureDatas.clear();
    _textureDatas.clear();
}

bool ArmatureDataManager::init()
{
    _armatureDatas.clear();
    _animationDatas.clear();
    _textureDatas.clear();
    return true;
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath)
{
    // The list for this path exists before the reader starts adding data.
    addRelativeData(configFilePath);
    _autoLoadSpriteFile = true;
    DataReaderHelper::getInstance()->addDataFromFile(configFilePath);
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath)
{
    // A copy, so the loops do not depend on the map entry. For an unknown path the lookup creates
    // an empty list, the loops do nothing and the erase below removes it again.
    const RelativeData data = _relativeDatas[configFilePath];
    for (const std::string& name : data.armatures) {
        removeArmatureData(name);
    }
    for (const std::string& name : data.animations) {
        removeAnimationData(name);
    }
    for (const std::string& name : data.textures) {
        removeTextureData(name);
    }
    for (const std::string& plist : data.plistFiles) {
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
    }
    _relativeDatas.erase(configFilePath);
    DataReaderHelper::getInstance()->removeConfigFile(configFilePath);
}

void ArmatureDataManager::addRelativeData(const std::string& configFilePath)
{
    // emplace leaves an existing entry alone, so registering a path twice keeps the ids already
    // listed.
    _relativeDatas.emplace(configFilePath, RelativeData());
}

RelativeData* ArmatureDataManager::getRelativeData(const std::string& configFilePath)
{
    const auto found = _relativeDatas.find(configFilePath);
    // Points into the map, so the result must not be used after removeArmatureFileInfo for the
    // same path. Unlike operator[], the lookup adds no entry.
    return found != _relativeDatas.end() ? &found->second : nullptr;
}

void ArmatureDataManager::addArmatureData(const std::string& id, ArmatureData* armatureData,
    const std::string& configFilePath)
{
    // Creates the list if the path was not registered before.
    _relativeDatas[configFilePath].armatures.push_back(id);
    _armatureDatas.insert(id, armatureData);
}

ArmatureData* ArmatureDataManager::getArmatureData(const std::string& id) const
{
    return _armatureDatas.at(id);
}

// Takes out only the record; the id stays in its config file's list.
void ArmatureDataManager::removeArmatureData(const std::string& id)
{
    _armatureDatas.erase(id);
}

void ArmatureDataManager::addAnimationData(const std::string& id, AnimationData* animationData,
    const std::string& configFilePath)
{
    _relativeDatas[configFilePath].animations.push_back(id);
    _animationDatas.insert(id, animationData);
}

AnimationData* ArmatureDataManager::getAnimationData(const std::string& id) const
{
    return _animationDatas.at(id);
}

void ArmatureDataManager::removeAnimationData(const std::string& id)
{
    _animationDatas.erase(id);
}

void ArmatureDataManager::addTextureData(const std::string& id, TextureData* textureData,
    const std::string& configFilePath)
{
    _relativeDatas[configFilePath].textures.push_back(id);
    _textureDatas.insert(id, textureData);
}

TextureData* ArmatureDataManager::getTextureData(const std::string& id) const
{
    return _textureDatas.at(id);
}

void ArmatureDataManager::removeTextureData(const std::string& id)
{
    _textureDatas.erase(id);
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
    const std::string& configFilePath)
{
    // Noted so that removeArmatureFileInfo can take the plist's frames out of SpriteFrameCache.
    _relativeDatas[configFilePath].plistFiles.push_back(plistPath);
    ArmatureSpriteFrameLoader::getInstance()->addSpriteFramesFromPlist(plistPath, imagePath);
}

} // namespace editor
