#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/RichElementImage.h"
#include "engine/widgets/RichElementText.h"
#include "engine/widgets/RichText.h"
#include "tests/render/widgets/WidgetRenderTest.h"

namespace {

using engine::Color3B;
using engine::Node;
using engine::Size;
using engine::Vec2;
using engine::ui::RichElementImage;
using engine::ui::RichElementText;
using engine::ui::RichText;
using widgetrender::rgbNear;

// Every glyph of this face at size 20 advances 12 points, so "Hello" is 60 wide.
constexpr const char* kMonoFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr float kMonoSize = 20.0f;

class RichTextTest : public widgetrender::WidgetRenderTest {
protected:
    void SetUp() override
    {
        WidgetRenderTest::SetUp();
        writePng("blue.png", 30, 20, widgetrender::solidImage(30, 20, 0, 0, 255));
        writePng("wide.png", 150, 10, widgetrender::solidImage(150, 10, 0, 255, 0));
    }

    // A rich text of a fixed size, centred at (300, 300).
    RichText* place(float width, float height)
    {
        RichText* rich = RichText::create();
        rich->ignoreContentAdaptWithSize(false);
        rich->setContentSize(Size(width, height));
        rich->setPosition(Vec2(300, 300));
        scene->addChild(rich);
        return rich;
    }
    static void pushText(RichText* rich, const std::string& text, const Color3B& color = Color3B::WHITE)
    {
        rich->pushBackElement(RichElementText::create(0, color, 255, text, kMonoFont, kMonoSize));
    }
    static void pushImage(RichText* rich, const std::string& file)
    {
        rich->pushBackElement(RichElementImage::create(0, Color3B::WHITE, 255, file));
    }

    // The renderers line by line from the top, each line's left to right, as
    // "text" for labels and "[w]" for pictures w wide, joined by "|".
    static std::vector<std::string> lines(RichText* rich)
    {
        rich->formatText();
        std::map<float, std::map<float, std::string>, std::greater<float>> byLine;
        for (Node* renderer : rich->getRendererContainer()->getChildren()) {
            auto* label = dynamic_cast<engine::Label*>(renderer);
            const std::string what = label != nullptr
                ? label->getString()
                : "[" + std::to_string(static_cast<int>(renderer->getContentSize().width)) + "]";
            byLine[renderer->getPositionY()][renderer->getPositionX()] = what;
        }
        std::vector<std::string> result;
        for (const auto& line : byLine) {
            std::string joined;
            for (const auto& entry : line.second) {
                joined += (joined.empty() ? "" : "|") + entry.second;
            }
            result.push_back(joined);
        }
        return result;
    }
};

TEST_F(RichTextTest, MonospacedFontHasTheAssumedAdvance)
{
    engine::Label* label = engine::Label::createWithTTF("Hello", kMonoFont, kMonoSize);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 60.0f);
}

TEST_F(RichTextTest, TextWrapsByTheShareOfCharactersThatFits)
{
    const struct {
        const char* name;
        float width;
        std::vector<std::string> texts;
        std::vector<std::string> expected;
    } cases[] = {
        // 5 x (-20 / 60 + 1) = 3.33: three characters stay.
        {"second word split", 100, {"Hello", "World"}, {"Hello|Wor", "ld"}},
        {"narrower than the width", 200, {"Hi"}, {"Hi"}},
        {"ending a line exactly", 120, {"Hello", "World"}, {"Hello|World"}},
        {"next fits after an exact end", 132, {"Hello", "World", "!"}, {"Hello|World|!"}},
        // 10 points left: "ab" keeps 2 x (-14 / 24 + 1) = 0.83, none, and moves on.
        {"nothing fits the rest of a line", 130, {"Hello", "World", "ab"}, {"Hello|World", "ab"}},
        {"long text over several lines", 60, {"abcdefghijklm"}, {"abcde", "fghij", "klm"}},
        // Not even one character fits: one a line, and formatting ends.
        {"zero width", 0, {"abc"}, {"a", "b", "c"}},
        {"tiny width", 5, {"ab", "c"}, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RichText* rich = place(c.width, 200);
        for (const std::string& text : c.texts) {
            pushText(rich, text);
        }
        EXPECT_EQ(lines(rich), c.expected);
        rich->removeFromParent();
    }
}

TEST_F(RichTextTest, LinesHangFromTheTopEdge)
{
    RichText* rich = place(100, 200);
    pushText(rich, "Hello");
    pushText(rich, "World");
    rich->formatText();
    std::vector<Node*> renderers(rich->getRendererContainer()->getChildren().begin(),
        rich->getRendererContainer()->getChildren().end());
    ASSERT_EQ(renderers.size(), 3u);
    const float lineHeight = renderers[0]->getContentSize().height;
    EXPECT_GT(lineHeight, 15.0f);
    EXPECT_EQ(renderers[0]->getPosition(), Vec2(0, 200 - lineHeight));
    EXPECT_EQ(renderers[1]->getPosition(), Vec2(60, 200 - lineHeight));
    EXPECT_EQ(renderers[2]->getPosition(), Vec2(0, 200 - 2 * lineHeight));
    for (Node* renderer : renderers) {
        EXPECT_EQ(renderer->getAnchorPoint(), Vec2::ZERO);
    }
    // The container covers the widget exactly.
    EXPECT_TRUE(rich->getContentSize().equals(Size(100, 200)));
    EXPECT_TRUE(rich->getRendererContainer()->getContentSize().equals(Size(100, 200)));
    EXPECT_EQ(rich->getRendererContainer()->getPosition(), Vec2(50, 100));
}

TEST_F(RichTextTest, AdaptingToContentKeepsOneLine)
{
    RichText* rich = RichText::create();
    scene->addChild(rich);
    pushText(rich, "Hello");
    pushText(rich, "World");
    pushImage(rich, "blue.png");
    EXPECT_EQ(lines(rich), (std::vector<std::string>{"Hello|World|[30]"}));
    const float height = engine::Label::createWithTTF("Hello", kMonoFont, kMonoSize)->getContentSize().height;
    EXPECT_TRUE(rich->getContentSize().equals(Size(150, std::max(height, 20.0f))));
    // Turning adaptation off wraps at the size now given.
    rich->ignoreContentAdaptWithSize(false);
    rich->setContentSize(Size(100, 100));
    EXPECT_EQ(lines(rich), (std::vector<std::string>{"Hello|Wor", "ld|[30]"}));
}

TEST_F(RichTextTest, PicturesAreNeverSplit)
{
    const struct {
        const char* name;
        float width;
        std::vector<std::string> runs; // texts, or picture files in brackets
        std::vector<std::string> expected;
    } cases[] = {
        {"fits after the text", 100, {"Hello", "[blue.png]"}, {"Hello|[30]"}},
        {"starts the next line", 80, {"Hello", "[blue.png]", "ab"}, {"Hello", "[30]|ab"}},
        {"wider than a line, on an empty one", 100, {"[wide.png]", "Hi"}, {"[150]", "Hi"}},
        {"wider than a line, after text", 100, {"Hi", "[wide.png]"}, {"Hi", "[150]"}},
        {"a missing picture is left out", 100, {"Hi", "[missing.png]", "Yo"}, {"Hi|Yo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RichText* rich = place(c.width, 100);
        for (const std::string& run : c.runs) {
            if (run.front() == '[') {
                pushImage(rich, run.substr(1, run.size() - 2));
            } else {
                pushText(rich, run);
            }
        }
        EXPECT_EQ(lines(rich), c.expected);
        rich->removeFromParent();
    }
    EXPECT_TRUE(logged("missing.png"));
}

TEST_F(RichTextTest, FormatsOnlyWhenDrawnAndEnabled)
{
    RichText* rich = place(200, 60);
    pushText(rich, "WWWW", Color3B(255, 0, 0));
    // Formatting waits for the draw.
    EXPECT_EQ(rich->getRendererContainer()->getChildrenCount(), 0u);
    rich->setEnabled(false);
    renderScene();
    EXPECT_EQ(rich->getRendererContainer()->getChildrenCount(), 0u);
    EXPECT_TRUE(rgbNear(pixelAtGL(210, 320), 0, 0, 0));

    rich->setEnabled(true);
    renderScene();
    EXPECT_EQ(rich->getRendererContainer()->getChildrenCount(), 1u);
    // The widget spans 200..400 x 270..330; the text sits at its top-left corner.
    int red = 0;
    for (int x = 200; x < 248; ++x) {
        for (int y = 306; y < 330; ++y) {
            red += rgbNear(pixelAtGL(x, y), 255, 0, 0, 60) ? 1 : 0;
        }
    }
    EXPECT_GT(red, 40);

    // An element pushed after the first draw shows at the next one.
    pushText(rich, "WWWW", Color3B(0, 255, 0));
    renderScene();
    int green = 0;
    for (int x = 248; x < 296; ++x) {
        for (int y = 306; y < 330; ++y) {
            green += rgbNear(pixelAtGL(x, y), 0, 255, 0, 60) ? 1 : 0;
        }
    }
    EXPECT_GT(green, 40);
}

// What a player sees in a dialogue box: coloured runs of Chinese and Latin text with a
// picture among them, wrapped inside the box. The last run names no font, as the
// tutorial's do: the system's default font draws it, Chinese included.
TEST_F(RichTextTest, DialogueMixesColouredTextAndPictures)
{
    const std::string font = gameFontPath();
    RichText* rich = place(300, 120);
    const Color3B brown(110, 77, 77);
    const Color3B orange(255, 69, 19);
    // "客人来了！ Serve ", a picture, " 快点上菜", " before the guest leaves, 别让客人等太久。"
    rich->pushBackElement(RichElementText::create(1, brown, 255,
        "\xE5\xAE\xA2\xE4\xBA\xBA\xE6\x9D\xA5\xE4\xBA\x86\xEF\xBC\x81 Serve ", font, 18));
    rich->pushBackElement(RichElementImage::create(2, Color3B::WHITE, 255, "blue.png"));
    rich->pushBackElement(
        RichElementText::create(3, orange, 255, " \xE5\xBF\xAB\xE7\x82\xB9\xE4\xB8\x8A\xE8\x8F\x9C", font, 18));
    rich->pushBackElement(RichElementText::create(4, brown, 255,
        " before the guest leaves, "
        "\xE5\x88\xAB\xE8\xAE\xA9\xE5\xAE\xA2\xE4\xBA\xBA\xE7\xAD\x89\xE5\xA4\xAA\xE4\xB9\x85\xE3\x80\x82",
        "", 18));
    renderScene(250, 240, 220);
    screenshot("richtext-dialogue.png");

    const std::vector<std::string> drawn = lines(rich);
    ASSERT_GE(drawn.size(), 2u);
    // Every renderer stays inside the box's width, give or take the share estimate.
    for (Node* renderer : rich->getRendererContainer()->getChildren()) {
        EXPECT_LE(renderer->getPositionX() + renderer->getContentSize().width, 300.0f + 20.0f);
    }
    // Both text colours and the picture are on screen.
    int brownInk = 0;
    int orangeInk = 0;
    int blue = 0;
    for (int y = 240; y < 360; ++y) {
        for (int x = 150; x < 450; ++x) {
            const auto pixel = pixelAtGL(x, y);
            brownInk += rgbNear(pixel, 110, 77, 77, 20) ? 1 : 0;
            orangeInk += rgbNear(pixel, 255, 69, 19, 30) ? 1 : 0;
            blue += rgbNear(pixel, 0, 0, 255, 2) ? 1 : 0;
        }
    }
    EXPECT_GT(brownInk, 100);
    EXPECT_GT(orangeInk, 30);
    EXPECT_EQ(blue, 30 * 20);
}

} // namespace
