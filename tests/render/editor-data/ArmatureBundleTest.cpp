// The generated bundle's armature files as the game loads them: every file reads
// without a refusal, every armature builds with a skin for each sprite display, every
// movement runs to its end (or its first loop) with its events, and the armature draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/editor-data/Bone.h"
#include "engine/editor-data/DecorativeDisplay.h"
#include "engine/editor-data/DisplayManager.h"
#include "engine/platform/FileUtils.h"
#include "hostkit/Bundle.h"
#include "hostkit/PngWriter.h"
#include "tests/render/editor-data/ArmatureRenderTest.h"

namespace {

namespace fs = std::filesystem;
using editor::Armature;

// Lists the .ExportJson files directly under the bundle's animation folder, without descending
// into subfolders. The names are relative to the resource root that SetUp installs, so the manager
// can open them as the game would.
std::vector<std::string> armatureFiles()
{
    std::vector<std::string> names;
    const fs::path root = fs::path(ENGINE_BUNDLE_RESOURCES) / "animation";
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".ExportJson") {
            names.push_back("animation/" + entry.path().filename().string());
        }
    }
    // directory_iterator promises no order. Sorting keeps the order of loading, and so the first
    // failure reported, the same on each run.
    std::sort(names.begin(), names.end());
    return names;
}

class ArmatureBundleTest : public armaturetest::ArmatureRenderTest {
protected:
    void SetUp() override
    {
        ArmatureRenderTest::SetUp();
        hostkit::Bundle::setResourceRoot(ENGINE_BUNDLE_RESOURCES);
        // The shared instance is dropped after the root has changed, so that the next use creates
        // one under the new root instead of keeping what the base fixture's setup left.
        engine::FileUtils::destroyInstance();
    }

    // Lit pixels in the armature's box on screen.
    int litPixels(const engine::Rect& box)
    {
        // Samples every second pixel in both directions, about a quarter of the box: a 16 x 16 box
        // gives 8 x 8 = 64 samples. The float edges are truncated to whole pixels.
        int lit = 0;
        for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); y += 2) {
            for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); x += 2) {
                const std::array<uint8_t, 4> pixel = pixelAtGL(x, y);
                // The comparison applies to the sum of red, green and blue: (20, 20, 20) makes 60
                // and is not counted, (30, 30, 1) makes 61 and is.
                lit += pixel[0] + pixel[1] + pixel[2] > 60 ? 1 : 0;
            }
        }
        return lit;
    }
};

TEST_F(ArmatureBundleTest, EveryArmatureLoadsPlaysAndDraws)
{
    const std::vector<std::string> files = armatureFiles();
    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        manager()->addArmatureFileInfo(file);
        ASSERT_FALSE(logged("DataReaderHelper")) << file;
        const editor::RelativeData* record = manager()->getRelativeData(file);
        ASSERT_NE(record, nullptr) << file;
        ASSERT_FALSE(record->armatures.empty()) << file;
        for (const std::string& name : record->armatures) {
            Armature* armature = Armature::create(name);
            for (const auto& entry : armature->getBoneDic()) {
                for (editor::DecorativeDisplay* display :
                    entry.second->getDisplayManager()->getDecorativeDisplayList()) {
                    // Only sprite displays have to produce a node here; other display types are
                    // left unchecked.
                    if (display->getDisplayData()->displayType == editor::DisplayType::SPRITE) {
                        EXPECT_NE(display->getDisplay(), nullptr)
                            << name << " " << display->getDisplayData()->displayName;
                    }
                }
            }
            armature->setPosition(425.0f, 200.0f);
            for (const std::string& movement : armature->getAnimation()->getAnimationData()->movementNames) {
                std::vector<std::string> events;
                // The listener holds a reference to a vector that lives for one pass of the loop.
                // It is replaced before the next movement plays, so it does not write to the old
                // vector.
                armature->getAnimation()->setMovementEventCallFunc(
                    [&events](Armature*, editor::MovementEventType type, const std::string&) {
                        // COMPLETE and LOOP_COMPLETE both become "END", which lets one expectation
                        // serve movements that stop and movements that loop.
                        events.push_back(type == editor::MovementEventType::START ? "START" : "END");
                    });
                armature->getAnimation()->play(movement);
                const editor::MovementData* data = armature->getAnimation()->getCurrentMovementData();
                // Two updates more than blend plus length: a blend of 5 and a length of 30 give 37
                // updates, with the end due at 35. A looping movement longer than two frames does
                // not reach its second end in that time, so exactly one "END" is expected.
                step(armature, data->durationTo + data->duration + 2);
                EXPECT_EQ(events, (std::vector<std::string>{"START", "END"})) << name << " " << movement;

                clear(0, 0, 0);
                // A zero-length update refreshes the armature without moving the movement on, so
                // the frame drawn is the one the steps ended on.
                armature->update(0.0f);
                renderFrame(armature);
                EXPECT_GT(litPixels(armature->getBoundingBox()), 0) << name << " " << movement;
            }
            // Optional output: one picture per armature, taken after the movement loop and so
            // showing its last movement.
            if (const char* shot = std::getenv("ARMATURE_SCREENSHOT")) {
                hostkit::writePng(std::string(shot) + "-" + name + ".png", surface()->width(), surface()->height(),
                    surface()->readPixels());
            }
        }
        // Comes after the loop over record->armatures, because that record describes the file
        // being removed. The next file then starts without this one's data.
        manager()->removeArmatureFileInfo(file);
    }
}

} // namespace
