#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/StringUtils.h"
#include "engine/core/Vec2.h"
#include "engine/director/Director.h"
#include "engine/editor-data/Armature.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/RichElementText.h"
#include "engine/widgets/RichText.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetBoxes.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/PromptBubble.h"
#include "game/level/GameLayer.h"
#include "game/level/PauseLayer.h"
#include "game/player/UserData.h"
#include "game/screens/home/BaoXiang.h"
#include "game/screens/home/ShengJi.h"
#include "game/screens/home/ZhuangShiLayer.h"
#include "game/screens/home/ZhuangYuanLayer.h"
#include "game/screens/menu/GameMenu.h"
#include "game/tutorial/GuideForms.h"
#include "game/tutorial/GuideLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/tutorial/YinDaoLayer.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::Rect;
using engine::Vec2;
using engine::ui::Widget;
using engine::ui::WidgetBoxes;

constexpr float kFrame = 1.0f / 60.0f;
// Frames before a step is looked at and tapped: the overlay ignores touches for half a
// second after each new target, and the step's animations settle.
constexpr int kSettle = 45;
// Not on any lit target: a tap anywhere lands here.
const Vec2 kAnywhere(30.0f, 30.0f);

Vec2 mid(const Rect& box)
{
    return Vec2(box.origin.x + box.size.width / 2.0f, box.origin.y + box.size.height / 2.0f);
}

float overlap(const Rect& a, const Rect& b)
{
    const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

// The bubble lies over the box by more than a sliver of its edge (a twentieth of it).
bool over(const Rect& bubble, const Rect& box)
{
    return overlap(bubble, box) > box.size.width * box.size.height / 20.0f;
}

bool inside(const Rect& inner, const Rect& outer, float slack)
{
    return inner.getMinX() >= outer.getMinX() - slack && inner.getMinY() >= outer.getMinY() - slack
        && inner.getMaxX() <= outer.getMaxX() + slack && inner.getMaxY() <= outer.getMaxY() + slack;
}

std::string describe(const Rect& box)
{
    return engine::formatString("(%.0f, %.0f, %.0f x %.0f)", box.origin.x, box.origin.y, box.size.width,
        box.size.height);
}

Rect worldBoxOf(const engine::Node* node)
{
    const Rect local = node->getBoundingBox();
    const engine::Node* parent = node->getParent();
    if (parent == nullptr) {
        return local;
    }
    const Vec2 low = parent->convertToWorldSpace(local.origin);
    const Vec2 high = parent->convertToWorldSpace(Vec2(local.getMaxX(), local.getMaxY()));
    return Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}

// Every guide walked as a player walks it, tapping what each step lights. At every step
// the line on screen is the whole sentence of the step's row in the form the guide shows
// it, and the widget the step lights lies in its target, under its hand and in its hole,
// with neither the dialogue bubble nor any other panel over it (the screen tour's rule:
// a button, image or panel with a background drawn after it, covering a quarter of it,
// neither inside it nor one of its own). Every step's frame is saved for a look.
class GuideWalkTest : public roottest::RootLayerTest {
protected:
    void beforeScene() override { offerMapGuides = mapGuides; }

    // The main menu for a player whose highest level is `highest`, its map guide running.
    void startMapGuide(int highest, bool connected = true)
    {
        guide = GuideManage::getInstance();
        player = UserData::getInstance();
        player->setGuankaTh(highest);
        player->setIsLianwang(connected);
        loadToMenu();
        dialogue = root->getYinDaoLayer();
        ASSERT_NE(dialogue, nullptr);
        ASSERT_EQ(guide->getGuideId(), 10000 + highest);
    }
    // Level `id` running as the level start leaves it, the highest reached.
    void startLevel(int id, int highest)
    {
        if (level == nullptr) {
            guide = GuideManage::getInstance();
            player = UserData::getInstance();
            loadToMenu();
            dialogue = root->getYinDaoLayer();
            ASSERT_NE(dialogue, nullptr);
            level = root->getGameLayer();
            ASSERT_NE(level, nullptr);
        }
        guide->resetGuide();
        startLevelOnPlayLayer(id, highest);
    }
    void untilFirstGuest()
    {
        for (int i = 0; i < 600 && level->arrivals == 0; ++i) {
            frames(1);
        }
        ASSERT_GT(level->arrivals, 0) << "no guest came";
    }
    void frames(int n) { advance(kFrame, n); }

    // --- the walk ------------------------------------------------------------------
    // The step lights `lit` (its box, or its box centred on its anchor): checked, then
    // tapped at its centre, which moves the guide on.
    void tapLit(Widget* lit, bool centred = false)
    {
        ASSERT_NE(lit, nullptr) << where();
        const int step = look();
        expectShown();
        const Rect box = centred ? GuideManage::centredBoxOf(lit) : GuideManage::boxOf(lit);
        expectReachable(lit, box);
        if (beforeTap) {
            beforeTap();
            beforeTap = nullptr;
        }
        tap(mid(box));
        expectMovedOn(step, "a tap on " + lit->getName());
    }
    // The step takes a tap anywhere; it shows its own row, or the row given.
    void tapAnywhere(int rowGuide = 0, int rowStep = 0)
    {
        const int step = look(rowGuide, rowStep);
        expectShown();
        const GuideLayer* layer = guide->getGuideLayer();
        ASSERT_NE(layer, nullptr) << where();
        EXPECT_TRUE(layer->isArmed()) << where();
        EXPECT_TRUE(layer->getTarget().containsPoint(kAnywhere)) << where();
        tap(kAnywhere);
        expectMovedOn(step, "a tap anywhere");
    }
    // The step waits for an event of the game; `cause` makes it happen (or nothing).
    template <class Cause>
    void waitFor(const char* what, Cause cause, int maxFrames = 600)
    {
        const int step = guide->getSubStep();
        const int id = guide->getGuideId();
        drawScene(engine::formatString("guide_%d_step_%02d%s.png", id, step, shotSuffix.c_str()));
        if (ownRows) {
            expectLine(id, step);
        }
        expectShown();
        cause();
        for (int i = 0; i < maxFrames && guide->getGuideId() == id && guide->getSubStep() == step; ++i) {
            frames(1);
        }
        expectMovedOn(step, what);
    }
    void waitFor(const char* what)
    {
        waitFor(what, [] {});
    }

    // The frame saved, the line checked; the step it is.
    int look(int rowGuide = 0, int rowStep = 0)
    {
        frames(kSettle);
        const int id = guide->getGuideId();
        const int step = guide->getSubStep();
        drawScene(engine::formatString("guide_%d_step_%02d%s.png", id, step, shotSuffix.c_str()));
        if (rowGuide > 0 || ownRows) {
            expectLine(rowGuide > 0 ? rowGuide : id, rowStep > 0 ? rowStep : step);
        }
        return step;
    }
    void expectMovedOn(int step, const std::string& what)
    {
        EXPECT_TRUE(guide->getGuideId() != walked || guide->getSubStep() != step)
            << "guide " << walked << " step " << step << ": " << what << " did not move it on";
    }
    std::string where() const
    {
        return engine::formatString("guide %d step %d", guide->getGuideId(), guide->getSubStep());
    }

    // --- what the player reads ------------------------------------------------------
    // The words on the dialogue's page, as shown: its label, or its rich text's pieces.
    std::string shownLine() const
    {
        const int page = dialogue->getPage();
        auto* label = dynamic_cast<engine::ui::Text*>(dialogue->seek(engine::formatString("Label_dhk_str_%d", page)));
        if (label != nullptr && label->isVisible()) {
            return label->getString();
        }
        const engine::ui::RichText* rich = richText(page);
        std::string line;
        if (rich == nullptr) {
            return line;
        }
        for (const engine::ui::RichElement* element : rich->getElements()) {
            if (const auto* piece = dynamic_cast<const engine::ui::RichElementText*>(element)) {
                line += piece->getText();
            }
        }
        return line;
    }
    engine::ui::RichText* richText(int page) const
    {
        engine::Node* holder = find(dialogue, engine::formatString("dhk_str_%d", page));
        return holder != nullptr
            ? dynamic_cast<engine::ui::RichText*>(holder->getChildByName(YinDaoLayer::kRichTextName))
            : nullptr;
    }
    // The figures and pictures standing for a speaker on the page shown.
    int speakers() const
    {
        Widget* panel = dialogue->seek(engine::formatString("Panel_view_yin0%d", dialogue->getPage()));
        int shown = 0;
        if (panel == nullptr) {
            return shown;
        }
        for (const engine::Node* child : panel->getChildren()) {
            const std::string& name = child->getName();
            const bool speaker = dynamic_cast<const editor::Armature*>(child) != nullptr
                || name.find("renwu") != std::string::npos || name.find("nvpu") != std::string::npos
                || name.find("baozhi") != std::string::npos;
            shown += speaker && child->isVisible() ? 1 : 0;
        }
        return shown;
    }
    Widget* speechBox() const { return dialogue->seek(engine::formatString("Image_%d_box", dialogue->getPage())); }

    // The row's form decides what shows: the whole sentence of the row, on the form's
    // page, within the speech box; no words only where the page's art speaks.
    void expectLine(int rowGuide, int rowStep)
    {
        const GuideForms::Form* form = GuideForms::find(rowGuide, rowStep);
        if (form == nullptr) {
            return;
        }
        SCOPED_TRACE(engine::formatString("row %d_%d at %s", rowGuide, rowStep, where().c_str()));
        ASSERT_TRUE(dialogue->isVisible()) << "the step's line is not shown";
        EXPECT_EQ(dialogue->getPage(), form->page);
        EXPECT_EQ(speakers(), 1) << "the page shows one speaker, its own";
        std::string whole = GuideManage::guideText(rowGuide, rowStep, "word")
            + GuideManage::guideText(rowGuide, rowStep, "word1") + GuideManage::guideText(rowGuide, rowStep, "word2");
        if (!lineInstead.empty()) {
            whole = lineInstead;
            lineInstead.clear();
        }
        const std::string shown = shownLine();
        EXPECT_EQ(shown, whole) << "the player reads part of the sentence: \"" << shown << "\" of \"" << whole << "\"";
        Widget* box = speechBox();
        ASSERT_NE(box, nullptr);
        if (shown.empty()) {
            EXPECT_EQ(form->shape, GuideForms::Shape::Art) << "a blank bubble";
            EXPECT_FALSE(box->isVisible()) << "an empty speech box";
            const auto* art = dynamic_cast<editor::Armature*>(find(dialogue, "armature_baozhi"));
            ASSERT_NE(art, nullptr);
            EXPECT_TRUE(art->isVisible());
            return;
        }
        EXPECT_TRUE(box->isVisible());
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        for (const Rect& part : bubbleBoxes()) {
            EXPECT_TRUE(inside(part, Rect(0.0f, 0.0f, window.width, window.height), 2.0f))
                << "the bubble " << describe(part) << " runs out of the window";
        }
        expectWithinBox(box);
        std::vector<Rect> line = textBoxes();
        const std::vector<Rect> bubble = bubbleBoxes();
        line.insert(line.end(), bubble.begin(), bubble.end());
        for (const Rect& piece : line) {
            for (const Rect& prompt : promptBoxes(scene)) {
                EXPECT_EQ(overlap(prompt, piece), 0.0f)
                    << "a prompt " << describe(prompt) << " covers the line at " << describe(piece);
            }
        }
    }
    // The rendered pieces of the rich text, or the label's box.
    std::vector<Rect> textBoxes() const
    {
        std::vector<Rect> boxes;
        const int page = dialogue->getPage();
        auto* label = dynamic_cast<engine::ui::Text*>(dialogue->seek(engine::formatString("Label_dhk_str_%d", page)));
        if (label != nullptr && label->isVisible()) {
            boxes.push_back(GuideManage::boxOf(label));
        } else if (engine::ui::RichText* rich = richText(page)) {
            for (const engine::Node* piece : rich->getRendererContainer()->getChildren()) {
                boxes.push_back(worldBoxOf(piece));
            }
        }
        return boxes;
    }
    // The floating prompts shown anywhere on the scene.
    static std::vector<Rect> promptBoxes(engine::Node* under)
    {
        std::vector<Rect> boxes;
        for (engine::Node* child : under->getChildren()) {
            if (!child->isVisible()) {
                continue;
            }
            if (dynamic_cast<PromptBubble*>(child) != nullptr) {
                boxes.push_back(worldBoxOf(child));
            }
            const std::vector<Rect> deeper = promptBoxes(child);
            boxes.insert(boxes.end(), deeper.begin(), deeper.end());
        }
        return boxes;
    }
    // Every line of the words lies inside the speech box: none runs out of it or is cut.
    void expectWithinBox(Widget* box)
    {
        const Rect frame = GuideManage::boxOf(box);
        const int page = dialogue->getPage();
        auto* label = dynamic_cast<engine::ui::Text*>(dialogue->seek(engine::formatString("Label_dhk_str_%d", page)));
        if (label != nullptr && label->isVisible()) {
            auto* renderer = dynamic_cast<engine::Label*>(label->getVirtualRenderer());
            ASSERT_NE(renderer, nullptr);
            EXPECT_LE(static_cast<float>(renderer->getStringNumLines()) * renderer->getCommonLineHeight(),
                label->getContentSize().height + 0.5f)
                << "the label drops lines that do not fit";
            return;
        }
        engine::ui::RichText* rich = richText(page);
        ASSERT_NE(rich, nullptr);
        engine::Node* lines = rich->getRendererContainer();
        ASSERT_NE(lines, nullptr);
        ASSERT_FALSE(lines->getChildren().empty()) << "the rich text was not laid out";
        for (const engine::Node* piece : lines->getChildren()) {
            EXPECT_TRUE(inside(worldBoxOf(piece), frame, 1.0f))
                << describe(worldBoxOf(piece)) << " runs out of the speech box " << describe(frame);
        }
    }

    // --- what the step talks about -----------------------------------------------------
    // The widgets the next step's line talks about.
    void about(std::vector<Widget*> subjects) { talkedAbout = std::move(subjects); }
    // Each lies wholly in the light, with no bubble over it.
    void expectShown()
    {
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        for (Widget* subject : talkedAbout) {
            ASSERT_NE(subject, nullptr) << where();
            SCOPED_TRACE(where() + " talks about " + subject->getName());
            EXPECT_TRUE(subject->isVisible()) << "it is hidden";
            const Rect box = clipped(GuideManage::boxOf(subject), Rect(0.0f, 0.0f, window.width, window.height));
            ASSERT_GT(box.size.width * box.size.height, 0.0f) << "it is off screen";
            for (const Vec2& corner : {Vec2(box.getMinX() + 1.0f, box.getMinY() + 1.0f),
                     Vec2(box.getMaxX() - 1.0f, box.getMinY() + 1.0f), Vec2(box.getMinX() + 1.0f, box.getMaxY() - 1.0f),
                     Vec2(box.getMaxX() - 1.0f, box.getMaxY() - 1.0f), mid(box)}) {
                EXPECT_TRUE(isLit(corner))
                    << describe(box) << " lies under the mask at " << corner.x << ", " << corner.y;
            }
            if (dialogue->isVisible()) {
                for (const Rect& bubble : bubbleBoxes()) {
                    EXPECT_FALSE(over(bubble, box)) << "the bubble " << describe(bubble) << " covers " << describe(box);
                }
            }
        }
        talkedAbout.clear();
    }
    static Rect clipped(const Rect& box, const Rect& to)
    {
        const float left = std::max(box.getMinX(), to.getMinX());
        const float bottom = std::max(box.getMinY(), to.getMinY());
        return Rect(left, bottom, std::max(0.0f, std::min(box.getMaxX(), to.getMaxX()) - left),
            std::max(0.0f, std::min(box.getMaxY(), to.getMaxY()) - bottom));
    }

    // --- what the player taps ---------------------------------------------------------
    void expectReachable(Widget* lit, const Rect& box)
    {
        SCOPED_TRACE(where() + " lights " + lit->getName() + " at " + describe(box));
        const GuideLayer* layer = guide->getGuideLayer();
        ASSERT_NE(layer, nullptr);
        const Vec2 centre = mid(box);
        EXPECT_TRUE(layer->isArmed());
        EXPECT_TRUE(layer->getTarget().containsPoint(centre))
            << "a tap on it does not go on: the target is " << describe(layer->getTarget());
        EXPECT_TRUE(isLit(centre)) << "it lies under the mask";
        editor::Armature* hand = guide->getPointer();
        ASSERT_NE(hand, nullptr);
        EXPECT_TRUE(hand->isVisible()) << "no hand";
        const Vec2 finger = hand->getParent()->convertToWorldSpace(hand->getPosition());
        const Rect near(box.origin.x - 2.0f, box.origin.y - 2.0f, box.size.width + 4.0f, box.size.height + 4.0f);
        EXPECT_TRUE(near.containsPoint(finger)) << "the hand is at " << finger.x << ", " << finger.y;
        if (dialogue->isVisible()) {
            for (const Rect& bubble : bubbleBoxes()) {
                EXPECT_FALSE(over(bubble, box)) << "the bubble " << describe(bubble) << " covers it";
                EXPECT_FALSE(bubble.containsPoint(finger)) << "the bubble " << describe(bubble) << " covers the hand";
            }
        }
        expectUncovered(lit, box);
    }
    // The speech box and the speaker of the page shown.
    std::vector<Rect> bubbleBoxes() const
    {
        std::vector<Rect> boxes;
        Widget* box = speechBox();
        if (box != nullptr && box->isVisible()) {
            boxes.push_back(GuideManage::boxOf(box));
        }
        Widget* panel = dialogue->seek(engine::formatString("Panel_view_yin0%d", dialogue->getPage()));
        if (panel == nullptr) {
            return boxes;
        }
        for (engine::Node* child : panel->getChildren()) {
            if (dynamic_cast<editor::Armature*>(child) != nullptr && child->isVisible()) {
                boxes.push_back(worldBoxOf(child));
            }
        }
        return boxes;
    }
    bool isLit(const Vec2& at) const
    {
        const GuideLayer* layer = guide->getGuideLayer();
        const Rect hole = layer->getHole();
        if (!hole.equals(Rect::ZERO)) {
            return hole.containsPoint(at);
        }
        // All dark: lit only by a copy above the mask.
        for (int tag : {GuideManage::kHighlightTag, GuideManage::kCookCopyTag}) {
            auto* copy = dynamic_cast<Widget*>(layer->getChildByTag(tag));
            if (copy != nullptr && copy->isVisible() && GuideManage::boxOf(copy).containsPoint(at)) {
                return true;
            }
        }
        return false;
    }
    // The screen tour's rule for a covered button, applied to the lit widget.
    void expectUncovered(Widget* lit, const Rect& box)
    {
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        const std::vector<WidgetBoxes::Entry> shown =
            WidgetBoxes::inDrawingOrder(scene, Rect(0.0f, 0.0f, window.width, window.height));
        int at = -1;
        for (const WidgetBoxes::Entry& entry : shown) {
            at = entry.widget == lit ? entry.index : at;
        }
        ASSERT_GE(at, 0) << "it is not on screen";
        const auto lineOf = [&shown](int index) {
            std::set<int> line;
            while (index >= 0 && line.insert(index).second) {
                index = shown[static_cast<size_t>(index)].parent;
            }
            return line;
        };
        const std::set<int> own = lineOf(at);
        const std::set<std::string> covers = {"Button", "ImageView", "Layout", "ScrollView", "ListView", "PageView"};
        for (size_t i = static_cast<size_t>(at) + 1; i < shown.size(); ++i) {
            const WidgetBoxes::Entry& cover = shown[i];
            const std::string kind = cover.widget->getDescription();
            if (covers.count(kind) == 0 || (kind == "Layout" && cover.flags.find('b') == std::string::npos)) {
                continue;
            }
            if (own.count(cover.index) > 0 || lineOf(cover.index).count(at) > 0) {
                continue;
            }
            if (inside(cover.box, box, 1.0f) || overlap(cover.box, box) < box.size.width * box.size.height / 4.0f) {
                continue;
            }
            ADD_FAILURE() << kind << " " << cover.widget->getName() << " " << describe(cover.box) << " covers it";
        }
    }

    // --- widgets ------------------------------------------------------------------------
    Widget* play(const std::string& name) const
    {
        Widget* found = level->getWidgetByName(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    Widget* menu(const char* name) const { return root->getGameMenu()->getWidgetByName(name); }
    Widget* onUpgrades(const char* panel, const char* name) const
    {
        ShengJi* screen = root->getShengJi();
        Widget* scope =
            screen != nullptr ? engine::ui::WidgetSeek::findByName(screen->getLayoutRoot(), panel) : nullptr;
        return scope != nullptr ? engine::ui::WidgetSeek::findByName(scope, name) : nullptr;
    }
    Widget* inGarden(const char* under, const char* name) const
    {
        ZhuangYuanLayer* garden = root->getZhuangYuan();
        Widget* scope = garden != nullptr && under != nullptr ? dynamic_cast<Widget*>(find(garden, under)) : nullptr;
        engine::Node* from = scope != nullptr ? static_cast<engine::Node*>(scope) : garden;
        return from != nullptr ? dynamic_cast<Widget*>(find(from, name)) : nullptr;
    }
    // The garden's growing rows shown.
    std::vector<Widget*> gardenRows() const
    {
        std::vector<Widget*> rows;
        for (int n = 1; n <= ZhuangYuanLayer::kRows; ++n) {
            Widget* row = inGarden("ScrollView_sjsj03", engine::formatString("Panel_sjsc0%d", n).c_str());
            if (row != nullptr && row->isVisible()) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    BaoXiang* chest() const { return dynamic_cast<BaoXiang*>(root->getChildByName(BaoXiang::kLayerName)); }
    Widget* onChest(const char* name) const
    {
        return chest() != nullptr ? engine::ui::WidgetSeek::findByName(chest()->getRootWidget(), name) : nullptr;
    }

    // The level-start sequence at the end of a map guide: the level's image, its panel's
    // pop-in, its start button (whose line, when it talks about it, leaves the level's
    // goal and the stamina in view).
    void walkIntoLevel(int id, bool talksOfStamina = false)
    {
        tapLit(menu(engine::formatString("Image_yigk1_%d", id - 1).c_str()), true);
        waitFor("the level panel's pop-in");
        if (talksOfStamina) {
            std::vector<Widget*> shown = levelGoal();
            shown.push_back(root->getPauseLayer()->getWidgetByName("Image_tili"));
            about(shown);
        }
        tapLit(root->getPauseLayer()->getShownStartButton());
        EXPECT_EQ(guide->getGuideId(), -1);
        EXPECT_EQ(player->getDangqianGuanka(), id);
    }
    // The goal on the level panel shown: its word and its mark.
    std::vector<Widget*> levelGoal() const
    {
        Widget* start = root->getPauseLayer()->getShownStartButton();
        auto* panel = start != nullptr ? dynamic_cast<Widget*>(start->getParent()) : nullptr;
        std::vector<Widget*> goal = {
            panel != nullptr ? engine::ui::WidgetSeek::findByName(panel, "Label_14_mubiao") : nullptr};
        for (int kind = 1; kind <= 3 && panel != nullptr; ++kind) {
            Widget* mark = engine::ui::WidgetSeek::findByName(panel, engine::formatString("Image_gamb0%d", kind));
            if (mark != nullptr && mark->isVisible()) {
                goal.push_back(mark);
            }
        }
        return goal;
    }
    // The drawn colour at a point of the frame last saved.
    std::array<uint8_t, 4> drawnAt(const Vec2& at) const
    {
        return pixelAtGL(static_cast<int>(at.x), static_cast<int>(at.y));
    }

    // U1 to U6 of an upgrade guide from its first sub-step on. The finish-now step says
    // what the button does (free while it takes no diamonds, else the step's row): the
    // line, the hand and the prompt that tells the upgrade has begun keep clear of the
    // countdown, which is lit with the button, and the line and the prompt of the light.
    void walkUpgrade(const char* panel, const char* picture, bool freeFinish = true)
    {
        tapLit(menu("Button_menu_1"));
        frames(60); // the blocker of the screen's opening goes
        tapLit(onUpgrades(panel, picture));
        tapLit(onUpgrades(panel, "Button_djsj01"), true);
        Widget* left = engine::ui::WidgetSeek::findByName(onUpgrades(panel, "Panel_dadj"), "Image_djjd01");
        ASSERT_NE(left, nullptr);
        about({left});
        if (freeFinish) {
            lineInstead = "不想等待？这次免费立即完成";
        }
        beforeTap = [this, left] { expectFinishStepClear(GuideManage::boxOf(left)); };
        tapLit(onUpgrades(panel, "Button_djwc01"), true);
        waitFor("the upgrade's completion");
        tapLit(onUpgrades("Panel_sjxx01", "Button_xzwc01"));
    }

    void expectFinishStepClear(const Rect& countdown)
    {
        SCOPED_TRACE(where() + ", the countdown at " + describe(countdown));
        const Rect hole = guide->getGuideLayer()->getHole();
        for (const Rect& bubble : bubbleBoxes()) {
            EXPECT_EQ(overlap(bubble, countdown), 0.0f) << "the bubble " << describe(bubble) << " covers the countdown";
            EXPECT_EQ(overlap(bubble, hole), 0.0f) << "the bubble " << describe(bubble) << " covers the light "
                                                   << describe(hole);
        }
        editor::Armature* hand = guide->getPointer();
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(overlap(worldBoxOf(hand), countdown), 0.0f)
            << "the hand " << describe(worldBoxOf(hand)) << " covers the countdown";
        const std::vector<Rect> prompts = promptBoxes(scene);
        EXPECT_FALSE(prompts.empty()) << "no prompt tells the upgrade has begun";
        for (const Rect& prompt : prompts) {
            EXPECT_EQ(overlap(prompt, countdown), 0.0f) << "the prompt " << describe(prompt) << " covers the countdown";
            EXPECT_EQ(overlap(prompt, hole), 0.0f) << "the prompt " << describe(prompt) << " covers the light "
                                                   << describe(hole);
        }
    }

    std::vector<Widget*> talkedAbout;
    // The line the next step shows instead of its row's.
    std::string lineInstead;
    // Checks of the next lit step before its tap.
    std::function<void()> beforeTap;
    bool mapGuides = false;
    // The steps show the rows of their own guide and sub-step (the offline garden's
    // builder numbers its steps apart from the rows it never shows).
    bool ownRows = true;
    int walked = 0;
    std::string shotSuffix;
    GuideManage* guide = nullptr;
    UserData* player = nullptr;
    YinDaoLayer* dialogue = nullptr;
    GameLayer* level = nullptr;
};

class MapGuideWalkTest : public GuideWalkTest {
protected:
    MapGuideWalkTest() { mapGuides = true; }
};

TEST_F(GuideWalkTest, LevelOne)
{
    walked = 1;
    startLevel(1, 1);
    untilFirstGuest();
    ASSERT_EQ(guide->getGuideId(), 1);
    tapAnywhere();
    tapLit(play("Button_shicai_2"));
    tapLit(play("Button_shicai_8"));
    tapLit(play("CheckBox_anniu_1"));
    // The pot rides the belt: the line keeps clear of it.
    about({play("Panel_chuansongdai")});
    waitFor(
        "the pot's end", [] {}, 60 * 15);
    // The time left: its digits and bar.
    about({play("AtlasLabel_daojishi"), play("ProgressBar_djs")});
    tapAnywhere();
    EXPECT_EQ(guide->getGuideId(), -1);
}

TEST_F(GuideWalkTest, LevelTwo)
{
    walked = 2;
    startLevel(2, 2);
    untilFirstGuest();
    ASSERT_EQ(guide->getGuideId(), 2);
    tapAnywhere();
    tapAnywhere();
    tapAnywhere();
    tapLit(play("Button_shicai_2"));
    tapLit(play("Button_shicai_4"));
    tapLit(play("Button_shicai_8"));
    tapLit(play("CheckBox_anniu_1"));
    EXPECT_EQ(guide->getGuideId(), -1);
}

TEST_F(GuideWalkTest, LevelThree)
{
    walked = 3;
    startLevel(3, 3);
    untilFirstGuest();
    ASSERT_EQ(guide->getSubStep(), 2);
    tapAnywhere();
    // The patience bar turns red as the guest runs out of it: shown red.
    auto* bar = dynamic_cast<engine::ui::LoadingBar*>(play(engine::formatString("ProgressBar_%d_5", level->guideSeat)));
    ASSERT_NE(bar, nullptr);
    frames(kSettle);
    drawScene("guide_3_patience_bar.png");
    const Rect box = GuideManage::boxOf(bar);
    const std::array<uint8_t, 4> filled = drawnAt(
        Vec2(box.origin.x + box.size.width * bar->getPercent() / 200.0f, box.origin.y + box.size.height / 2.0f));
    EXPECT_GT(filled[0], filled[1] + 80) << "the bar is not red: " << static_cast<int>(filled[0]) << ", "
                                         << static_cast<int>(filled[1]) << ", " << static_cast<int>(filled[2]);
    about({bar});
    tapAnywhere();
    tapLit(play("Image_113"));
    waitFor("the drink's arrival");
    tapAnywhere();
    tapAnywhere();
    tapLit(play("Button_shicai_2"));
    tapLit(play("Button_shicai_3"));
    tapLit(play("Button_shicai_11"));
    tapLit(play("CheckBox_anniu_1"));
    EXPECT_EQ(guide->getGuideId(), -1);
}

TEST_F(GuideWalkTest, LevelsFiveAndSeven)
{
    walked = 5;
    startLevel(5, 5);
    untilFirstGuest();
    ASSERT_EQ(guide->getGuideId(), 5);
    tapAnywhere();
    tapAnywhere();
    tapAnywhere();
    EXPECT_EQ(guide->getGuideId(), -1);

    walked = 7;
    startLevel(7, 7);
    untilFirstGuest();
    ASSERT_EQ(guide->getGuideId(), 7);
    tapAnywhere();
    tapLit(play("Button_daoju01"));
    waitFor("the prop's two seconds");
    tapAnywhere();
    EXPECT_EQ(guide->getGuideId(), -1);
}

TEST_F(GuideWalkTest, TheHintRestockingAndTheRestockProp)
{
    walked = 1002;
    startLevel(1, 20);
    guide->runGuide(walked, 1);
    look();
    Widget* goOn = dialogue->seek("Button_5_buyong");
    ASSERT_NE(goOn, nullptr);
    expectUncovered(goOn, GuideManage::boxOf(goOn));
    tapWidget(goOn);
    EXPECT_EQ(guide->getGuideId(), -1);

    walked = 1003;
    const int id = 8;
    guide->setShiCaiId(id);
    guide->runGuide(walked, 1);
    tapLit(play(engine::formatString("Button_shicai_%d", id)));
    frames(30); // the restock panel comes to rest
    tapLit(root->getPauseLayer()->getWidgetByName("Image_19_buchong"), true);
    EXPECT_EQ(guide->getGuideId(), -1);

    walked = 1006;
    startLevel(3, 20);
    guide->runGuide(walked, 1);
    tapAnywhere();
    tapLit(play("Button_daoju04"));
    tapAnywhere();
    EXPECT_EQ(guide->getGuideId(), -1);
}

TEST_F(MapGuideWalkTest, IntoLevelOne)
{
    walked = 10001;
    startMapGuide(1);
    tapAnywhere();
    walkIntoLevel(1, true);
}

TEST_F(MapGuideWalkTest, TheGardenOnlineIntoLevelTwo)
{
    walked = 10002;
    startMapGuide(2);
    player->zhuangyuanList.at(8).num = 2;
    tapLit(menu("Button_sc011"));
    waitFor("the garden's pop-in");
    frames(40); // the blocker of the garden's opening goes
    const size_t sent = net.count();
    tapLit(inGarden(nullptr, "Button_sjsj02"));
    waitFor("the harvest", [&] {
        ASSERT_EQ(net.count(), sent + 1);
        net.answer(sent,
            R"({"result":[{"status":1,"message":"","cailiaonum":{"8":2},)"
            R"("zhuangyuan":{"zhuanyuan_num_level":1,"zhuanyuan_sudu_level":1,"8":{"num":0,"dtime":400}}}]})");
    });
    about(gardenRows()); // they grow by themselves
    tapAnywhere();
    tapLit(inGarden(nullptr, "Button_guanbi"));
    walkIntoLevel(2);
}

// A new player's garden has grown nothing yet: the guide does not send the player to
// collect (which would only bring the "nothing to collect" prompt over its next line);
// it shows the growing rows and says what to do once they have grown.
TEST_F(MapGuideWalkTest, TheGardenWithNothingGrownIntoLevelTwo)
{
    walked = 10002;
    shotSuffix = "_nothing_grown";
    startMapGuide(2);
    for (const int id : {4, 8}) {
        zhuangyuanData& plot = player->zhuangyuanList.at(static_cast<size_t>(id));
        plot.num = 0;
        plot.interval = 300;
        plot.countdown = 240;
    }
    tapLit(menu("Button_sc011"));
    waitFor("the garden's pop-in");
    frames(40); // the blocker of the garden's opening goes
    const size_t sent = net.count();
    about(gardenRows());
    tapAnywhere(1000, 2);
    about(gardenRows());
    tapAnywhere();
    EXPECT_EQ(net.count(), sent) << "nothing to collect was asked of the server";
    tapLit(inGarden(nullptr, "Button_guanbi"));
    walkIntoLevel(2);
}

TEST_F(MapGuideWalkTest, TheGardenOfflineIntoLevelTwo)
{
    walked = 10002;
    shotSuffix = "_offline";
    startMapGuide(2, false);
    tapLit(menu("Button_sc011"));
    waitFor("the garden's pop-in");
    frames(40);
    const int step = look(1000, 1);
    ownRows = false;
    tap(kAnywhere);
    expectMovedOn(step, "a tap on the notice");
    tapLit(inGarden(nullptr, "Button_guanbi"));
    walkIntoLevel(2);
}

TEST_F(MapGuideWalkTest, TheDrinksUpgradeIntoLevelThree)
{
    walked = 10003;
    startMapGuide(3);
    tapAnywhere();
    walkUpgrade("Panel_yinliao", "Image_tu");
    tapAnywhere();
    tapLit(dynamic_cast<Widget*>(find(root->getShengJi(), "Button_fanhui")));
    advance(0.0f);
    walkIntoLevel(3);
}

TEST_F(MapGuideWalkTest, TheCounterChairsAndBeltUpgrades)
{
    struct Case {
        int highest;
        const char* panel;
        const char* picture;
    };
    for (const Case& c :
        {Case{4, "Panel_dcl", "Image_tu"}, Case{5, "Panel_yizi05", "Image_tu"}, Case{7, "Panel_csd", "Image_tu_3"}}) {
        SCOPED_TRACE(c.highest);
        if (c.highest > 4) {
            // A player who reached the next level: the guide of that level is offered.
            guide->resetGuide();
            if (ShengJi* screen = root->getShengJi()) {
                screen->removeFromParent();
            }
            player->setGuankaTh(c.highest);
            root->showGameMenu();
            advance(0.0f);
        } else {
            startMapGuide(c.highest);
        }
        walked = 10000 + c.highest;
        ASSERT_EQ(guide->getGuideId(), walked);
        walkUpgrade(c.panel, c.picture);
        tapAnywhere();
        EXPECT_EQ(guide->getGuideId(), -1);
    }
}

// The counter one level up: finishing its next level takes diamonds, and the line says so.
TEST_F(MapGuideWalkTest, TheCounterUpgradeThatTakesDiamondsSaysSo)
{
    walked = 10004;
    shotSuffix = "_priced";
    startMapGuide(4);
    constexpr int kCounter = 3; // "dcl", the third kind of the upgrade screen
    player->getChujuList().at(kCounter).level = 1;
    player->addJinbi(100);
    player->addZuanshi(10);
    const int diamonds = player->getZuanshi();
    walkUpgrade("Panel_dcl", "Image_tu", false);
    tapAnywhere();
    EXPECT_EQ(guide->getGuideId(), -1);
    EXPECT_LT(player->getZuanshi(), diamonds) << "the finish took diamonds";
}

TEST_F(MapGuideWalkTest, TheGardenUpgrades)
{
    walked = 10006;
    startMapGuide(6);
    player->addJinbi(2000); // the capacity upgrade's price
    tapLit(menu("Button_sc011"));
    waitFor("the garden's pop-in");
    frames(40);
    tapLit(inGarden(nullptr, "Button_sjsj01"));
    size_t sent = net.count();
    tapLit(inGarden("Panel_scsj01", "Image_306"));
    waitFor("the upgrade's reply", [&] {
        ASSERT_GT(net.count(), sent);
        net.answer(net.count() - 1, R"({"result":[{"status":0,"message":""}]})");
    });
    tapLit(inGarden("Panel_scsj02", "Image_306"));
    EXPECT_EQ(guide->getGuideId(), -1);
}

TEST_F(MapGuideWalkTest, TheChestAndTheStorehouse)
{
    constexpr int kDay = 86400;
    constexpr int kWall = 2001;
    walked = 10010;
    UserData::getInstance()->addZhuangshiShijian(kWall, 7.0f * kDay);
    UserData::getInstance()->zscjtime = now;
    startMapGuide(10);
    tapLit(menu("Button_cdbx01"));
    frames(60);
    tapLit(onChest("Button_bxc02"));
    tapLit(onChest("Button_kaiyici"));
    // The chest takes the player's own taps while it draws.
    size_t draw = net.count();
    for (size_t i = 0; i < net.count(); ++i) {
        draw = net.path(i) == BaoXiang::kDrawPath ? i : draw;
    }
    ASSERT_LT(draw, net.count()) << "no draw asked: " << (net.count() > 0 ? net.path(net.count() - 1) : "");
    net.answer(draw,
        "{\"result\":[{\"message\":\"免费开启装饰宝箱成功\",\"time\":" + std::to_string(now + 5)
            + ",\"status\":1,\"caozuo\":2,\"sccjcs\":4,"
              "\"sccjtime\":"
            + std::to_string(now + 605) + ",\"zscjtime\":" + std::to_string(now + kDay)
            + ",\"zscjcs\":1,\"lengthID\":1,\"prizeID_table\":[4],\"booked\":{\"zhuangshi\":{\"3\":604800}}}]}");
    for (int i = 0; i < 600 && !chest()->isZhanshiReady(); ++i) {
        frames(1);
    }
    ASSERT_TRUE(chest()->isZhanshiReady()) << "the prize was not presented";
    tap(mid(GuideManage::boxOf(onChest("Panel_xyprize"))));
    ASSERT_EQ(guide->getSubStep(), 5);
    tapLit(onChest("Button_dclingqu"));
    waitFor("the claim's end");
    tapAnywhere();
    tapLit(onChest("Button_guanbi"));
    frames(60);
    tapLit(menu("Button_menu_1"));
    frames(60);
    Widget* card = onUpgrades("Panel_zhuangxiu", "Panel_xiaodj");
    ASSERT_NE(card, nullptr);
    tapLit(engine::ui::WidgetSeek::findByName(card, "Image_301"));
    Widget* decorate = onUpgrades("Panel_zhuangxiu", "Panel_dadj");
    ASSERT_NE(decorate, nullptr);
    tapLit(engine::ui::WidgetSeek::findByName(decorate, "Button_hz01"), true);
    auto* picker = dynamic_cast<ZhuangShiLayer*>(root->getShengJi()->getChildByName(ZhuangShiLayer::kName));
    ASSERT_NE(picker, nullptr);
    Widget* list = engine::ui::WidgetSeek::findByName(picker->getLayoutRoot(), "ScrollView_ckzsg01");
    ASSERT_NE(list, nullptr);
    tapLit(dynamic_cast<Widget*>(list->getChildByTag(kWall)));
    tapAnywhere();
    EXPECT_EQ(guide->getGuideId(), -1);
}

} // namespace
