#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Vec2.h"
#include "game/base/Singleton.h"

namespace editor {
class Armature;
} // namespace editor

namespace engine {
namespace ui {
class Widget;
} // namespace ui
} // namespace engine

class GameLayer;
class RootLayer;
class GuideLayer;

// The tutorial driver: runs numbered guides, each a short script of sub-steps (from 1)
// built by the guide's builder. A step shows a line of dialogue, darkens the screen
// around the widget to use, points at it with the hand and waits for a tap in its target,
// a screen's event, a dialogue button or a timer; nextStep then builds the next one.
// In-level guides have ids below 10000, map guides 10001 to 10010. Done-flags in the
// settings ("normalGuide_%d", "mapGuide_%d") keep a guide from being offered again.
//
// A builder reports whether it handled the sub-step. An id without a builder ends at
// once; so does a sub-step its builder does not handle, and a step that takes every touch
// with nothing to tap that hears of no event for kStuckSeconds: no guide can leave the
// player stuck behind its mask.
class GuideManage : public Singleton<GuideManage> {
public:
    using Builder = std::function<bool()>;

    static constexpr int kGuideLayerZ = 6;
    static constexpr int kHighlightTag = 123;
    static constexpr int kCookCopyTag = 124;
    static constexpr int kPotCopyTag = 125;
    static constexpr int kHighlightZ = 11;
    static constexpr int kPointerZ = 12;
    static constexpr float kStuckSeconds = 20.0f;
    static constexpr int kFirstMapGuide = 10000;
    static constexpr const char* kTextTable = "xml/yindao.xml";

    GuideManage() = default;
    ~GuideManage() override;

    // Accessors.
    virtual int getShiCaiId() const { return shiCaiId; }
    virtual void setShiCaiId(int id) { shiCaiId = id; }
    virtual int getGuideId() const { return guideId; }
    // The play layer when it is built; never builds one.
    virtual GameLayer* getGameLayer() const { return gameLayer; }
    // The play layer, which the root layer builds now when it is due and not built yet.
    GameLayer* ensureGameLayer();
    virtual void setGameLayer(GameLayer* layer) { gameLayer = layer; }
    // Forgets the layer when it is the one held (as it goes); never builds one.
    void forgetGameLayer(const GameLayer* layer);
    virtual RootLayer* getGameScene() const { return gameScene; }
    virtual void setGameScene(RootLayer* scene) { gameScene = scene; }
    int getSubStep() const { return subStep; }
    GuideLayer* getGuideLayer() const { return guideLayer; }
    editor::Armature* getPointer() const { return pointer; }

    // A guide step is in progress. The end of guide 1 leaves it set as a one-shot signal
    // that the play layer reads (and clears) at the second guest of level 1.
    bool getRunning() const { return running; }
    void setRunning(bool flag) { running = flag; }

    // The in-level guide of that id, unless "normalGuide_%d" says it was done.
    void startNormalGuide(int id);
    // Map guide 10000 + n, once per player: "mapGuide_%d" is set as soon as it started.
    void startMapGuide(int n);
    void runGuide(int id, int step);
    // The next sub-step of the running guide; nothing when none runs.
    void nextStep();
    // Ends any guide: the overlay goes, the player's guide flag is cleared.
    void resetGuide();

    // The guide layer (made on first use, with the hidden hand) gets that hole and target.
    void showGuideLayer(const engine::Rect& hole, const engine::Rect& target);
    // A copy of the widget above the mask, where the widget is; it takes no touches.
    void highlightWidget(engine::ui::Widget* widget);
    // Takes the copy above the mask away.
    void removeHighlight();
    // A widget of the main menu by name; null (logged) when the menu or widget is missing.
    engine::ui::Widget* menuWidget(const std::string& name) const;
    // A copy of the widget above the mask under that tag (replacing one), and its removal.
    void copyAboveMask(engine::ui::Widget* widget, int tag);
    void removeCopy(int tag);
    // A step's timer: unschedules itself and moves on.
    void onStepTimer(float dt);

    // The builder of a guide id, replacing any; an empty one removes it.
    void setBuilder(int id, Builder builder);

    // Shared step helpers of the builders. Rectangles and points are in world space.
    // The widget's rectangle on screen: its lower-left corner and its drawn size.
    static engine::Rect boxOf(const engine::ui::Widget* widget);
    // A rectangle of the widget's drawn size centred on its world anchor position.
    static engine::Rect centredBoxOf(const engine::ui::Widget* widget);
    static engine::Rect windowRect();
    // The hole that leaves the screen clear while the layer still takes every touch.
    static engine::Rect clearRect();
    void maskDark() { showGuideLayer(windowRect(), engine::Rect::ZERO); }
    void maskClear() { showGuideLayer(clearRect(), engine::Rect::ZERO); }
    void maskHole(const engine::Rect& hole) { showGuideLayer(hole, engine::Rect::ZERO); }
    // The hand shown at a world point with that anchor point; hidden; turned.
    void pointAt(const engine::Vec2& world, const engine::Vec2& anchor);
    void pointAtCorner(const engine::ui::Widget* widget, const engine::Vec2& anchor);
    void hideHand();
    void turnHand(float degrees);
    // Arms the guide layer's target: a touch ending in it moves on.
    void touchOn(const engine::Rect& target);
    void touchAnywhere() { touchOn(windowRect()); }
    // A cell of a step's row of "xml/yindao.xml"; "" when the row or cell is missing.
    static std::string guideText(int guide, int step, const char* column);
    // The dialogue forms: two pieces on page 4; three on a page; one on a page; three
    // after the page-6 figure plays a movement.
    void dialogue(bool hint, const std::string& a, const std::string& b,
        const engine::Vec2& offset = engine::Vec2::ZERO);
    void dialogue(bool hint, const std::string& a, const std::string& b, const std::string& c, int page,
        const engine::Vec2& offset = engine::Vec2::ZERO);
    void dialogueLine(bool hint, const std::string& text, int page, const engine::Vec2& offset = engine::Vec2::ZERO);
    void dialogueFigure(bool hint, const std::string& movement, const std::string& a, const std::string& b,
        const std::string& c);
    void hideDialogue();
    void pauseLevel(bool pause);
    // Moves on after that many seconds.
    void startStepTimer(float seconds);
    // isOnlineVersion and the player is connected.
    static bool online();

private:
    engine::Scheduler* scheduler();
    void stopTimer(engine::SEL_SCHEDULE selector);
    // The builder for the id in the current state; empty when it has none.
    Builder builderFor(int id) const;
    // Watches a step that takes every touch and offers nothing to tap.
    void watchStep();
    void onStuck(float dt);
    // Ends the guide the player could not finish, with the level going on.
    void abandonGuide(const char* why);
    bool dialogueOffersButtons() const;
    engine::Vec2 toLayer(const engine::Vec2& world) const;
    void addCopy(engine::ui::Widget* of, int tag);

    int shiCaiId = 0;
    int guideId = -1;
    GameLayer* gameLayer = nullptr; // not retained; the layer forgets itself when it goes
    RootLayer* gameScene = nullptr; // not retained
    int subStep = 0;
    bool running = false;
    GuideLayer* guideLayer = nullptr;    // a child of the game scene (retained here too)
    editor::Armature* pointer = nullptr; // the guide layer's child
    std::map<int, Builder> builders;
    engine::Scheduler* timers = nullptr; // retained: the one the step timers run on
};
