#pragma once

#include <string>
#include <vector>

#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "tests/support/SpriteRenderTest.h"

namespace armaturetest {

// Headless GL with a 32 x 32 sheet of four 16 x 16 frames ("red.png", "green.png",
// "blue.png", "yellow.png") in the sprite-frame cache, and a fresh armature manager.
class ArmatureRenderTest : public spritetest::SpriteRenderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the records of JSON armature text as the file "anim/test.ExportJson".
    void load(const std::string& json);
    // Updates the armature by n frames of 1/60 s.
    static void step(editor::Armature* armature, int frames = 1);

    static editor::ArmatureDataManager* manager() { return editor::ArmatureDataManager::getInstance(); }
    // The property list of the sheet, for writing it under other names.
    static const char* sheetPlist();
};

// A JSON armature file of data version 1.1 holding one armature and its animation.
// bones and movements are JSON array bodies.
std::string armatureFile(const std::string& name, const std::string& bones, const std::string& movements);
// A sprite bone with the given displays (frame names) and extra members.
std::string spriteBone(const std::string& name, const std::vector<std::string>& frames, const std::string& extra = "");

// Records every movement event as "<type>:<movement>".
struct MovementLog {
    void attach(editor::Armature* armature);
    std::vector<std::string> events;
};

} // namespace armaturetest
