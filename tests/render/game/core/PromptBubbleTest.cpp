#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/UnicodeUtils.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "engine/text/Label.h"
#include "engine/widgets/Scale9Sprite.h"
#include "game/core/PromptBubble.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/root/GameScene.h"
#include "hostkit/KeyValueDefaults.h"
#include "hostkit/TextDrawing.h"
#include "tests/render/game/core/GameRenderTest.h"

namespace {

using hostkit::KeyValueDefaults;

// The frame picture's panel: its shadow's margins and its corner radius.
const float kBodyLeft = 6.0f;
const float kBodyBottom = 9.0f;
const float kBodyTop = 3.0f;
const float kRadius = 44.0f;
const float kBorder = 4.0f;

std::u32string characters(const std::string& text)
{
    std::u32string out(text.size(), U'\0');
    const auto* source = reinterpret_cast<const engine::UnicodeUtils::UTF8*>(text.data());
    char32_t* target = out.data();
    engine::UnicodeUtils::convertUTF8toUTF32(&source, source + text.size(), &target, out.data() + out.size(),
        engine::UnicodeUtils::STRICT_CONVERSION);
    out.resize(static_cast<size_t>(target - out.data()));
    return out;
}

// Inside the panel the frame draws at that size, within its border: its rounded
// corners keep their radius however far the frame stretches.
bool insidePanel(const engine::Vec2& point, const engine::Size& size)
{
    const float left = kBodyLeft + kBorder;
    const float right = size.width - kBodyLeft - kBorder;
    const float bottom = kBodyBottom + kBorder;
    const float top = size.height - kBodyTop - kBorder;
    if (point.x < left || point.x > right || point.y < bottom || point.y > top) {
        return false;
    }
    const float inner = kRadius - kBorder;
    const float cx = std::clamp(point.x, left + inner, right - inner);
    const float cy = std::clamp(point.y, bottom + inner, top - inner);
    return std::hypot(point.x - cx, point.y - cy) <= inner;
}

class PromptBubbleTest : public gametest::GameRenderTest {
protected:
    static std::string word(const char* key)
    {
        return SXmlManage::getInstance()->getString("xml/words.xml", key, "name")->getString();
    }

    // The longest text of the texts table, in characters.
    static std::string longestWord()
    {
        std::string longest;
        for (const engine::__Dictionary* row : SXmlManage::getInstance()->getXml("xml/words.xml")->rows()) {
            const std::string text = SXml::cellText(*row, "name");
            if (characters(text).size() > characters(longest).size()) {
                longest = text;
            }
        }
        return longest;
    }

    template <class T>
    static T* childOf(engine::Node* bubble)
    {
        for (engine::Node* child : bubble->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child)) {
                return found;
            }
        }
        return nullptr;
    }
};

// The longest message of each kind the game shows in a prompt is shown whole: every line
// of it inside the bubble's panel, the bubble inside the window, at the prompt's own
// font size unless the text could not fit the window's height at it.
TEST_F(PromptBubbleTest, TheLongestMessageOfEachKindFitsItsBubble)
{
    struct Kind {
        const char* name;
        std::string text;
        bool fullSize;
    };
    const Kind kinds[] = {
        {"a text of the texts table", longestWord(), true},
        {"the store's warning",
            GameScene::saveNoticeText(
                {KeyValueDefaults::Damage::PartlyRead, KeyValueDefaults::Unsaved::FolderNotWritable}),
            true},
        {"a server's message", std::string(60, 'x') + "服务器暂时无法处理这个请求，请稍后再试", true},
        {"a server's message longer than the window",
            [] {
                std::string text;
                for (int i = 0; i < 30; ++i) {
                    text += "服务器正在维护中，";
                }
                return text;
            }(),
            false},
    };
    ASSERT_GE(characters(kinds[0].text).size(), 20u) << kinds[0].text;
    ASSERT_NE(kinds[1].text.find('\n'), std::string::npos) << "two lines: " << kinds[1].text;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        PromptBubble* bubble = PromptBubble::show(scene, engine::Vec2(window.width / 2.0f, window.height / 2.0f), 2.0f,
            kind.text.c_str(), 0);
        ASSERT_NE(bubble, nullptr);
        advance(0.0f);
        advance(0.2f);
        ASSERT_FLOAT_EQ(bubble->getScale(), 1.0f);
        auto* label = childOf<engine::Label>(bubble);
        auto* frame = childOf<engine::extension::Scale9Sprite>(bubble);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(label->getString(), kind.text) << "the whole text";
        const engine::Size size = bubble->getContentSize();
        EXPECT_TRUE(frame->getContentSize().equals(size)) << "the frame is drawn at the bubble's size";

        // The label is as large as the text needs at its font and width: nothing is cut.
        hostkit::TextStyle style;
        style.fontName = "WenQuanYi Micro Hei";
        style.fontSize = static_cast<int>(label->getSystemFontSize());
        style.boundsWidth = static_cast<int>(label->getDimensions().width);
        const hostkit::TextSize needed = hostkit::measureText(characters(kind.text), style);
        ASSERT_GT(needed.height, 0);
        EXPECT_GE(label->getContentSize().width, static_cast<float>(needed.width));
        EXPECT_GE(label->getContentSize().height, static_cast<float>(needed.height));
        EXPECT_LE(label->getContentSize().width, PromptBubble::kLineWidth) << "long texts wrap";
        EXPECT_GT(static_cast<float>(needed.height), 1.5f * label->getSystemFontSize()) << "over lines";
        if (kind.fullSize) {
            EXPECT_EQ(style.fontSize, PromptBubble::kFontSize);
        } else {
            EXPECT_GE(style.fontSize, PromptBubble::kSmallestFontSize);
        }

        const engine::Rect box = label->getBoundingBox();
        for (const engine::Vec2& corner :
            {engine::Vec2(box.getMinX(), box.getMinY()), engine::Vec2(box.getMaxX(), box.getMinY()),
                engine::Vec2(box.getMinX(), box.getMaxY()), engine::Vec2(box.getMaxX(), box.getMaxY())}) {
            EXPECT_TRUE(insidePanel(corner, size)) << "text corner " << corner.x << "," << corner.y
                                                   << " in a bubble of " << size.width << " x " << size.height;
        }
        const engine::Rect onScreen = bubble->getBoundingBox();
        EXPECT_GE(onScreen.getMinX(), 0.0f);
        EXPECT_LE(onScreen.getMaxX(), window.width);
        EXPECT_GE(onScreen.getMinY(), 0.0f);
        EXPECT_LE(onScreen.getMaxY(), window.height);
        bubble->removeFromParent();
    }
}

// A short message keeps the frame as it was drawn, its one line in the middle.
TEST_F(PromptBubbleTest, AShortMessageKeepsTheFramesOwnSize)
{
    PromptBubble* bubble = PromptBubble::show(scene, engine::Vec2(425.0f, 255.0f), 2.0f, "领取成功", 0);
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->getContentSize().equals(PromptBubble::kSmallest));
    auto* label = childOf<engine::Label>(bubble);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "领取成功");
    EXPECT_LT(label->getContentSize().height, 1.5f * label->getSystemFontSize()) << "one line";
    EXPECT_EQ(label->getSystemFontSize(), static_cast<float>(PromptBubble::kFontSize));
}

} // namespace

namespace {

float covered(const engine::Rect& a, const engine::Rect& b)
{
    const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

// A bubble keeps clear of the boxes it is given (a guide's line): it stays where it
// covers none, else it moves up or down to the nearest free height inside the window,
// else to the one covering least. Its box is where the frame lies once it has grown.
TEST_F(PromptBubbleTest, ABubbleMovesClearOfTheBoxesItIsGiven)
{
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 centre(window.width / 2.0f, window.height / 2.0f);
    struct Case {
        const char* what;
        std::vector<engine::Rect> boxes;
        float expectedY; // the bubble's centre after; < 0: anywhere free
        bool coveredWhole; // no height is free: it stays, covering what it must
    };
    const float half = PromptBubble::kSmallest.height / 2.0f;
    const Case cases[] = {
        {"a box beside it", {engine::Rect(0.0f, 0.0f, 100.0f, 100.0f)}, centre.y, false},
        {"a speech box across the middle, nearer below", {engine::Rect(145.0f, 230.0f, 470.0f, 116.0f)},
            230.0f - PromptBubble::kClearance - half, false},
        {"a speech box across the middle, nearer above", {engine::Rect(145.0f, 170.0f, 470.0f, 116.0f)},
            286.0f + PromptBubble::kClearance + half, false},
        {"a box and its speaker",
            {engine::Rect(145.0f, 204.0f, 470.0f, 116.0f), engine::Rect(50.0f, 210.0f, 100.0f, 100.0f)}, -1.0f,
            false},
        {"the whole window", {engine::Rect(0.0f, 0.0f, window.width, window.height)}, centre.y, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PromptBubble* bubble = PromptBubble::show(scene, centre, 2.0f, "还没有可以收集的食材", 0);
        ASSERT_NE(bubble, nullptr);
        bubble->keepClearOf(c.boxes);
        const engine::Rect box = bubble->worldBox();
        float cover = 0.0f;
        for (const engine::Rect& other : c.boxes) {
            cover += covered(box, other);
        }
        EXPECT_FLOAT_EQ(cover, c.coveredWhole ? box.size.width * box.size.height : 0.0f);
        EXPECT_FLOAT_EQ(box.origin.x + box.size.width / 2.0f, centre.x) << "it moves up or down only";
        if (c.expectedY >= 0.0f) {
            EXPECT_FLOAT_EQ(box.origin.y + half, c.expectedY);
        }
        EXPECT_GE(box.getMinY(), 0.0f);
        EXPECT_LE(box.getMaxY(), window.height);
        bubble->removeFromParent();
    }
}

} // namespace
