#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/Map.h"
#include "engine/core/Ref.h"
#include "engine/editor-data/AnimationData.h"
#include "engine/editor-data/ArmatureData.h"
#include "engine/editor-data/RelativeData.h"
#include "engine/editor-data/TextureData.h"

namespace editor {

// The process-wide store of armature, animation and texture descriptions by name. Each
// armature file's contributions are remembered so the file can be unloaded as a unit.
// Names are global: a later file's record of a name replaces an earlier one.
class ArmatureDataManager : public engine::Ref {
public:
    static ArmatureDataManager* getInstance();
    // Also drops the reader's list of loaded files.
    static void destroyInstance();

    ~ArmatureDataManager() override;

    virtual bool init();

    // Reads the file once (later calls with the path do nothing) and loads the sprite
    // sheets it names.
    void addArmatureFileInfo(const std::string& configFilePath);
    // Drops the file's records and sprite frames; the file can then be loaded again.
    virtual void removeArmatureFileInfo(const std::string& configFilePath);

    void addRelativeData(const std::string& configFilePath);
    // Null when the path contributed nothing.
    RelativeData* getRelativeData(const std::string& configFilePath);

    void addArmatureData(const std::string& id, ArmatureData* armatureData, const std::string& configFilePath = "");
    ArmatureData* getArmatureData(const std::string& id) const;
    void removeArmatureData(const std::string& id);

    void addAnimationData(const std::string& id, AnimationData* animationData, const std::string& configFilePath = "");
    AnimationData* getAnimationData(const std::string& id) const;
    void removeAnimationData(const std::string& id);

    void addTextureData(const std::string& id, TextureData* textureData, const std::string& configFilePath = "");
    TextureData* getTextureData(const std::string& id) const;
    void removeTextureData(const std::string& id);

    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
        const std::string& configFilePath = "");

    // Set by the first addArmatureFileInfo; readers load sprite sheets only then.
    bool isAutoLoadSpriteFile() const { return _autoLoadSpriteFile; }

    const engine::Map<std::string, ArmatureData*>& getArmatureDatas() const { return _armatureDatas; }
    const engine::Map<std::string, AnimationData*>& getAnimationDatas() const { return _animationDatas; }
    const engine::Map<std::string, TextureData*>& getTextureDatas() const { return _textureDatas; }

private:
    ArmatureDataManager() = default;

    engine::Map<std::string, ArmatureData*> _armatureDatas;
    engine::Map<std::string, AnimationData*> _animationDatas;
    engine::Map<std::string, TextureData*> _textureDatas;
    bool _autoLoadSpriteFile = false;
    std::unordered_map<std::string, RelativeData> _relativeDatas;
};

} // namespace editor
