#pragma once

#include <string>

namespace editor {

// Brings the sprite sheets named by armature files into the sprite-frame cache.
class ArmatureSpriteFrameLoader {
public:
    static ArmatureSpriteFrameLoader* getInstance();
    static void destroyInstance();

    // Nothing is added when the image cannot be loaded.
    void addSpriteFramesFromPlist(const std::string& plistPath, const std::string& imagePath);

private:
    ArmatureSpriteFrameLoader() = default;
};

} // namespace editor
