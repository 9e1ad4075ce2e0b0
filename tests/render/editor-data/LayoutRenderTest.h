#pragma once

#include "engine/editor-data/ActionManagerEx.h"
#include "engine/editor-data/GUIReader.h"
#include "tests/support/SpriteRenderTest.h"

namespace layoutrender {

// Layout files read with textures: the sprite fixture's resource folder and caches, and
// a fresh layout reader and UI-animation store for every test.
class LayoutRenderTest : public spritetest::SpriteRenderTest {
protected:
    void SetUp() override
    {
        SpriteRenderTest::SetUp();
        editor::GUIReader::destroyInstance();
        editor::ActionManagerEx::destroyInstance();
    }
    void TearDown() override
    {
        editor::ActionManagerEx::destroyInstance();
        editor::GUIReader::destroyInstance();
        SpriteRenderTest::TearDown();
    }
};

} // namespace layoutrender
