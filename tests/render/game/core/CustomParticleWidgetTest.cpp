/*
 * Checks a widget that shows a particle system loaded from a plist file. Most cases build a
 * widget, give it a plist directly or through the layout reader, and then inspect the resulting
 * particle system and the log without drawing anything. Two others look at how the class is found
 * by name, through the object factory and through the layout reader's custom parsers. The last
 * case puts the widget in the running scene, moves time by hand and reads pixels back. Cases that
 * depend on the GUIReader or CustomManage singletons destroy them first, since these outlive a
 * single test.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/widgets/ImageView.h"
#include "game/core/CustomManage.h"
#include "game/core/CustomParticleWidget.h"
#include "game/core/CustomParticleWidgetReader.h"
#include "tests/render/game/core/GameRenderTest.h"

namespace {

const char* const kSparks = "animation/effect/jinbifei_1.plist";
const char* const kTwinkles = "animation/effect/xingguang_1.plist";

class CustomParticleWidgetTest : public gametest::GameRenderTest {
protected:
    static rapidjson::Document json(const char* text)
    {
        // Parse copies the strings into the document's own allocator, so the result doesn't depend
        // on the text staying alive. A Document can't be copied, only moved out, and a temporary
        // one lasts until the reader call it is passed to has returned.
        rapidjson::Document document;
        document.Parse(text);
        return document;
    }
};

TEST_F(CustomParticleWidgetTest, APlistMakesOneParticleSystemAtTheWidgetsOrigin)
{
    CustomParticleWidget* widget = CustomParticleWidget::create();
    // Set before the plist, because the particle system is expected one above the widget's own
    // order: 4 gives 5.
    widget->setLocalZOrder(4);
    EXPECT_EQ(widget->getParticleSystem(), nullptr);
    widget->setPlist(kSparks);
    engine::ParticleSystemQuad* first = widget->getParticleSystem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), widget);
    EXPECT_EQ(first->getLocalZOrder(), 5);
    EXPECT_EQ(first->getTag(), -1);
    EXPECT_EQ(first->getPosition(), engine::Vec2::ZERO);
    // The particle system is a protected child, so code that walks the ordinary children doesn't
    // meet it.
    EXPECT_EQ(widget->getChildrenCount(), 0u);

    // The extra reference keeps the first system alive after the widget drops it. Its parent can
    // then still be read, and the second system can't be allocated at the same address, which
    // would defeat the inequality check.
    first->retain();
    widget->setPlist(kTwinkles);
    engine::ParticleSystemQuad* second = widget->getParticleSystem();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(widget->getProtectedChildByTag(-1), second);
    EXPECT_EQ(widget->getPlist(), kTwinkles);
    first->release();
}

TEST_F(CustomParticleWidgetTest, AFileThatMakesNoParticlesLeavesTheWidgetEmpty)
{
    CustomParticleWidget* widget = CustomParticleWidget::create();
    widget->setName("Particle_x");
    // A working plist goes first, so the checks below also show that a failed load removes the
    // earlier system.
    widget->setPlist(kSparks);
    widget->setPlist("animation/effect/none.plist");
    EXPECT_EQ(widget->getParticleSystem(), nullptr);
    EXPECT_EQ(widget->getProtectedChildByTag(-1), nullptr);
    EXPECT_TRUE(logged("particle widget \"Particle_x\": animation/effect/none.plist makes no particle system"));
    widget->setPlist(nullptr);
    EXPECT_TRUE(logged("no particle file given"));
}

TEST_F(CustomParticleWidgetTest, TheFactoryMakesTheWidgetAndGivesTheReader)
{
    engine::Ref* made = engine::ObjectFactory::getInstance()->createObject("CustomParticleWidget");
    ASSERT_NE(dynamic_cast<CustomParticleWidget*>(made), nullptr);
    // The reader has to be the shared instance, so pointers are compared; for the widget the right
    // type is enough.
    EXPECT_EQ(engine::ObjectFactory::getInstance()->createObject("CustomParticleWidgetReader"),
        CustomParticleWidgetReader::getInstance());
}

TEST_F(CustomParticleWidgetTest, TheReaderTakesThePlistRelativeToTheLayoutFile)
{
    // Outside a load the layout folder is the bundle's root.
    editor::GUIReader::destroyInstance();
    CustomParticleWidgetReader* reader = CustomParticleWidgetReader::getInstance();
    CustomParticleWidget* widget = CustomParticleWidget::create();
    widget->setName("Particle_1");
    reader->setPropsFromJsonDictionary("CustomParticleWidget", widget,
        json(R"({"PlistFile": "animation/effect/xingguang_1.plist"})"));
    ASSERT_NE(widget->getParticleSystem(), nullptr);
    EXPECT_EQ(widget->getPlist(), kTwinkles);

    // Options that must leave a widget without particles: a missing key, a number, an empty string
    // and a root that is no object. A null logLine means the log isn't checked for that row.
    const struct {
        const char* options;
        const char* logLine;
    } refused[] = {
        {R"({"name": "Particle_1"})", nullptr},
        {R"({"PlistFile": 12})", "names no file"},
        {R"({"PlistFile": ""})", "names no file"},
        {R"([1, 2])", nullptr},
    };
    for (const auto& item : refused) {
        // A new widget for each row, so no particle system from an earlier row can affect the
        // result.
        CustomParticleWidget* empty = CustomParticleWidget::create();
        reader->setPropsFromJsonDictionary("CustomParticleWidget", empty, json(item.options));
        EXPECT_EQ(empty->getParticleSystem(), nullptr) << item.options;
        if (item.logLine != nullptr) {
            EXPECT_TRUE(logged(item.logLine)) << item.options;
        }
    }

    engine::ui::ImageView* image = engine::ui::ImageView::create();
    image->setName("Image_1");
    reader->setPropsFromJsonDictionary("ImageView", image,
        json(R"({"PlistFile": "animation/effect/xingguang_1.plist"})"));
    EXPECT_TRUE(logged("\"Image_1\" is no particle widget"));
}

TEST_F(CustomParticleWidgetTest, CustomManageMakesTheClassKnownToTheLayoutReaderWhenFirstUsed)
{
    editor::GUIReader::destroyInstance();
    // With both singletons gone, the parser can only be registered by the getInstance call between
    // the two checks.
    CustomManage::destroyInstance();
    EXPECT_FALSE(editor::GUIReader::getInstance()->hasCustomParser("CustomParticleWidget"));
    CustomManage::getInstance();
    EXPECT_TRUE(editor::GUIReader::getInstance()->hasCustomParser("CustomParticleWidget"));
    editor::GUIReader::destroyInstance();
    CustomManage::destroyInstance();
}

TEST_F(CustomParticleWidgetTest, ACloneShowsTheSameParticles)
{
    CustomParticleWidget* widget = CustomParticleWidget::create();
    widget->setPlist(kTwinkles);
    auto* copy = dynamic_cast<CustomParticleWidget*>(widget->clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->getParticleSystem(), nullptr);
    // The copy needs a system of its own, since a node has only one parent.
    EXPECT_NE(copy->getParticleSystem(), widget->getParticleSystem());
    EXPECT_EQ(copy->getPlist(), kTwinkles);
}

TEST_F(CustomParticleWidgetTest, TheParticlesDrawAroundTheWidget)
{
    CustomParticleWidget* widget = CustomParticleWidget::create();
    widget->setPlist(kTwinkles);
    widget->setPosition(425.0f, 255.0f);
    scene->addChild(widget);
    advance(0.0f);
    // Within the burst of twinkles (half a second of emission).
    advance(1.0f / 60.0f, 30);
    // The twinkles add their light: a dark night sky shows them.
    draw(30, 30, 60);
    const std::string path = screenshot("savlen-particle-widget.png");
    // Samples a 160 by 160 square centred on the widget at every fourth pixel, 41 by 41 points.
    // The background's red and green are both 30, far below the thresholds of 120 and 100, so a
    // lit point must come from the particles.
    int lit = 0;
    for (int y = 175; y <= 335; y += 4) {
        for (int x = 345; x <= 505; x += 4) {
            const std::array<uint8_t, 4> pixel = pixelAtGL(x, y);
            lit += pixel[0] > 120 && pixel[1] > 100 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 10) << path;
    // A point far from the widget still has the plain background colour, so the light stays local.
    EXPECT_TRUE(spritetest::rgbNear(pixelAtGL(60, 60), 30, 30, 60)) << path;
}

} // namespace
