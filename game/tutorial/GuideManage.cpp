/*
 * Runs the guides: runGuide() stores the guide and sub-step, calls the builder registered for that
 * guide, then lets watchStep() decide whether the step needs a time limit. nextStep(), called by a
 * tap on the overlay or by the step timer, runs the same builder with the next sub-step. A builder
 * calls showGuideLayer() first, because copies, hand and touch target all live on that overlay.
 * The overlay serves all steps until resetGuide() drops it; abandonGuide() does that too, then
 * hides the dialogue and lets the level go on.
 */
#include "game/tutorial/GuideManage.h"

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "engine/editor-data/Armature.h"
#include "engine/widgets/Widget.h"
#include "game/net/ChannelFunctions.h"
#include "game/core/RootLayer.h"
#include "game/tutorial/GuideLayer.h"
#include "game/data/SXmlManage.h"
#include "game/player/UserData.h"
#include "game/tutorial/YinDaoLayer.h"

namespace {

const char* const kPointerArmature = "dqita";
// The hand's node name, by which the screen tour's layout check knows a guide points.
const char* const kPointerName = "guide_hand";
const char* const kPointerMovement = "dzhishi";
const engine::Vec2 kPointerRestAnchor(0.25f, 0.5f);
const int kGardenGuide = 10006;
// The dialogue page whose two buttons move the guide on.
const int kButtonPage = 5;

} // namespace

// The scheduler calls back through a plain pointer to this object, so its timers must be gone
// before the object is.
GuideManage::~GuideManage()
{
    if (guideLayer != nullptr) {
        guideLayer->release();
    }
    if (timers != nullptr) {
        timers->unscheduleAllForTarget(this);
        timers->release();
    }
}

// Can still return null: when there is no game scene, or when asking for the level screen made no
// layer register itself.
GameLayer* GuideManage::ensureGameLayer()
{
    if (gameLayer == nullptr && gameScene != nullptr) {
        gameScene->screen(RootLayer::Screen::Level); // a layer built now registers itself here
    }
    return gameLayer;
}

// The comparison matters when a new layer has registered before the old one says goodbye: the old
// one must not wipe the new pointer.
void GuideManage::forgetGameLayer(const GameLayer* layer)
{
    if (gameLayer == layer) {
        gameLayer = nullptr;
    }
}

engine::Scheduler* GuideManage::scheduler()
{
    // Kept, so the driver's end never has to reach (or make) a Director.
    if (timers == nullptr) {
        timers = engine::Director::getInstance()->getScheduler();
        timers->retain();
    }
    return timers;
}

// Reads the flag "normalGuide_<id>" but does not write it; the guide is skipped once the stored
// value is above zero.
void GuideManage::startNormalGuide(int id)
{
    if (UserData::getInstance()->getIntForKey(engine::formatString("normalGuide_%d", id), 0) > 0) {
        return;
    }
    runGuide(id, 1);
}

void GuideManage::startMapGuide(int n)
{
    const std::string key = engine::formatString("mapGuide_%d", n);
    if (UserData::getInstance()->getIntForKey(key, 0) > 0) {
        return;
    }
    runGuide(kFirstMapGuide + n, 1);
    // Set once the first step has been started, not when the guide finishes, so a map guide broken
    // off midway does not start again.
    UserData::getInstance()->setIntForKey(key, 1);
}

void GuideManage::runGuide(int id, int step)
{
    // The previous step's time limit must go first, or it would run on and cut the new step short.
    stopTimer(static_cast<engine::SEL_SCHEDULE>(&GuideManage::onStuck));
    running = true;
    guideId = id;
    // Builders take no arguments, so the position has to be stored before the builder runs.
    subStep = step;
    UserData::getInstance()->setIsYinDao(true);
    // This is a copy, so a builder that replaces or removes its own entry through setBuilder()
    // does not destroy the function being run.
    const Builder builder = builderFor(id);
    if (!builder) {
        running = false;
        UserData::getInstance()->setIsYinDao(false);
        return;
    }
    engine::log("GuideManage: guide %d step %d", id, step);
    // False means the builder does not know this sub-step, as when nextStep() goes past the last
    // one.
    if (!builder()) {
        abandonGuide("its builder has no such sub-step");
        return;
    }
    watchStep();
}

// Does nothing while no guide runs, so a late call cannot start one.
void GuideManage::nextStep()
{
    if (running) {
        runGuide(guideId, subStep + 1);
    }
}

// Returns the driver to idle but neither hides the dialogue nor resumes the level; abandonGuide()
// adds both.
void GuideManage::resetGuide()
{
    UserData::getInstance()->setIsYinDao(false);
    stopTimer(static_cast<engine::SEL_SCHEDULE>(&GuideManage::onStuck));
    stopTimer(static_cast<engine::SEL_SCHEDULE>(&GuideManage::onStepTimer));
    if (guideLayer != nullptr) {
        guideLayer->removeFromParentAndCleanup(true);
        guideLayer->release();
        guideLayer = nullptr;
    }
    // The hand is a child of the overlay and not retained here, so the pointer must not outlive
    // it.
    pointer = nullptr;
    guideId = -1;
    subStep = 0;
    running = false;
}

// Makes the overlay and hand on the first call of a guide and reuses them later; hole and target
// are set anew each time. It does not arm the target, which is left to touchOn().
void GuideManage::showGuideLayer(const engine::Rect& hole, const engine::Rect& target)
{
    if (guideLayer == nullptr) {
        if (gameScene == nullptr) {
            engine::log("GuideManage: guide %d step %d asks for its overlay before the game scene exists", guideId,
                subStep);
            return;
        }
        guideLayer = GuideLayer::create();
        if (guideLayer == nullptr) {
            engine::log("GuideManage: the guide overlay could not be made");
            return;
        }
        // An own reference besides the parent's, so the pointer stays valid even if the scene lets
        // go of the overlay; resetGuide() or the destructor gives it back.
        guideLayer->retain();
        gameScene->node()->addChild(guideLayer, kGuideLayerZ);
        pointer = editor::Armature::create(kPointerArmature);
        if (pointer != nullptr) {
            pointer->setName(kPointerName);
            pointer->setPosition(engine::Vec2::ZERO);
            pointer->setAnchorPoint(kPointerRestAnchor);
            guideLayer->addChild(pointer, kPointerZ);
            pointer->getAnimation()->play(kPointerMovement);
            pointer->setVisible(false);
        } else {
            engine::log("GuideManage: no armature \"%s\" for the guide's hand", kPointerArmature);
        }
    }
    guideLayer->setHole(hole);
    guideLayer->setTarget(target);
}

engine::Vec2 GuideManage::toLayer(const engine::Vec2& world) const
{
    return guideLayer != nullptr ? guideLayer->convertToNodeSpace(world) : world;
}

// Needs an existing overlay; both callers check that and first remove the copy that holds the same
// tag. The copy is shown even if the widget is hidden, and takes no touches itself.
void GuideManage::addCopy(engine::ui::Widget* of, int tag)
{
    engine::ui::Widget* copy = of->clone();
    if (copy == nullptr) {
        engine::log("GuideManage: widget \"%s\" could not be copied above the mask", of->getName().c_str());
        return;
    }
    copy->setVisible(true);
    copy->setTouchEnabled(false);
    copy->setPosition(toLayer(of->getWorldPosition()));
    // On a board drawn smaller than its layout, the copy is drawn as small as the widget.
    if (const engine::Node* parent = of->getParent()) {
        // The world distance between the parent's points (0, 0) and (1, 0) is its drawn scale. If
        // they land at x = 300 and 300.8, drawn is 0.8, and a widget scaled 0.5 gets a copy scaled
        // 0.4. The horizontal value serves both axes, so the parent is taken to be scaled evenly.
        const float drawn = parent->convertToWorldSpace(engine::Vec2(1.0f, 0.0f)).x
            - parent->convertToWorldSpace(engine::Vec2::ZERO).x;
        if (drawn > 0.0f && drawn != 1.0f) {
            copy->setScaleX(of->getScaleX() * drawn);
            copy->setScaleY(of->getScaleY() * drawn);
        }
    }
    guideLayer->addChild(copy, kHighlightZ, tag);
}

// There is a single highlight: a new one replaces the last. Use copyAboveMask() with separate tags
// to show several widgets together.
void GuideManage::highlightWidget(engine::ui::Widget* widget)
{
    if (guideLayer == nullptr || widget == nullptr) {
        engine::log("GuideManage: guide %d step %d highlights %s", guideId, subStep,
            widget == nullptr ? "a widget that is missing" : "before its overlay exists");
        return;
    }
    guideLayer->removeChildByTag(kHighlightTag, true);
    addCopy(widget, kHighlightTag);
}

void GuideManage::removeHighlight()
{
    if (guideLayer != nullptr) {
        guideLayer->removeChildByTag(kHighlightTag, true);
    }
}

// A missing scene, a missing menu, an unknown name and a node that is not a widget all end in a
// log line and null, which highlightWidget(), copyAboveMask() and boxOf() accept.
engine::ui::Widget* GuideManage::menuWidget(const std::string& name) const
{
    engine::Node* menu = gameScene != nullptr ? gameScene->screen(RootLayer::Screen::Menu) : nullptr;
    auto* found = dynamic_cast<engine::ui::Widget*>(menu != nullptr ? RootLayer::findNamed(menu, name) : nullptr);
    if (found == nullptr) {
        engine::log("GuideManage: guide %d step %d finds no main menu widget \"%s\"", guideId, subStep, name.c_str());
    }
    return found;
}

void GuideManage::copyAboveMask(engine::ui::Widget* widget, int tag)
{
    if (guideLayer == nullptr || widget == nullptr) {
        engine::log("GuideManage: guide %d step %d copies %s", guideId, subStep,
            widget == nullptr ? "a widget that is missing" : "before its overlay exists");
        return;
    }
    guideLayer->removeChildByTag(tag, true);
    addCopy(widget, tag);
}

void GuideManage::removeCopy(int tag)
{
    if (guideLayer == nullptr) {
        return;
    }
    if (engine::Node* copy = guideLayer->getChildByTag(tag)) {
        copy->removeAllChildrenWithCleanup(true);
        copy->removeFromParentAndCleanup(true);
    }
}

void GuideManage::stopTimer(engine::SEL_SCHEDULE selector)
{
    // Uses the member and not scheduler(): while it is null nothing has been scheduled, and no
    // Director need be fetched to stop a timer.
    if (timers != nullptr) {
        timers->unschedule(selector, this);
    }
}

void GuideManage::onStepTimer(float)
{
    // Stopped before moving on, because the next builder may start this same timer again and a
    // later stop would cancel that one.
    stopTimer(static_cast<engine::SEL_SCHEDULE>(&GuideManage::onStepTimer));
    nextStep();
}

// The schedule itself repeats; onStepTimer() makes it fire once by stopping it.
void GuideManage::startStepTimer(float seconds)
{
    scheduler()->schedule(static_cast<engine::SEL_SCHEDULE>(&GuideManage::onStepTimer), this, seconds, false);
}

// An empty builder removes the entry, after which runGuide() ends that guide as soon as it starts.
void GuideManage::setBuilder(int id, Builder builder)
{
    if (builder) {
        builders[id] = std::move(builder);
    } else {
        builders.erase(id);
    }
}

bool GuideManage::online()
{
    return isOnlineVersion() && UserData::getInstance()->getIsLianwang();
}

GuideManage::Builder GuideManage::builderFor(int id) const
{
    // The garden's upgrades need the server: offline the guide ends where it starts.
    if (id == kGardenGuide && !online()) {
        return Builder();
    }
    const auto found = builders.find(id);
    return found != builders.end() ? found->second : Builder();
}

// Only a visible dialogue counts, since the screen can still hold that page while hidden.
bool GuideManage::dialogueOffersButtons() const
{
    const YinDaoLayer* dialogue = gameScene != nullptr ? dynamic_cast<YinDaoLayer*>(gameScene->screen(RootLayer::Screen::Dialogue)) : nullptr;
    return dialogue != nullptr && dialogue->isVisible() && dialogue->getPage() == kButtonPage;
}

// Sets the time limit only for a step that waits for something in the game. An armed target, a
// dialogue with buttons or a running step timer can already move the step on, and a player may
// take any time over a tap. If the builder ended the guide itself, running is false and nothing is
// timed.
void GuideManage::watchStep()
{
    if (!running || guideLayer == nullptr || guideLayer->isArmed() || dialogueOffersButtons()
        || scheduler()->isScheduled(static_cast<engine::SEL_SCHEDULE>(&GuideManage::onStepTimer), this)) {
        return;
    }
    scheduler()->schedule(static_cast<engine::SEL_SCHEDULE>(&GuideManage::onStuck), this, kStuckSeconds, 0, 0.0f,
        false);
}

void GuideManage::onStuck(float)
{
    stopTimer(static_cast<engine::SEL_SCHEDULE>(&GuideManage::onStuck));
    abandonGuide("its step waited for an event that never came");
}

void GuideManage::abandonGuide(const char* why)
{
    // Logged before the reset, which overwrites the guide and step numbers.
    engine::log("GuideManage: guide %d ends at step %d: %s", guideId, subStep, why);
    resetGuide();
    if (gameScene == nullptr) {
        return;
    }
    gameScene->hideYinDao();
    // The level the guide paused goes on, unless the pause menu is over it.
    if (!gameScene->isPauseLayerShown()) {
        gameScene->pauseGameLayer(false);
    }
}

// Both corners are converted to world space, so scaling by parents is included: a 100 by 50 widget
// drawn at half size gives 50 by 25. Null gives the zero rectangle, which setHole() takes as no
// hole at all.
engine::Rect GuideManage::boxOf(const engine::ui::Widget* widget)
{
    if (widget == nullptr) {
        return engine::Rect::ZERO;
    }
    const engine::Size size = widget->getSize();
    const engine::Vec2 origin = widget->convertToWorldSpace(engine::Vec2::ZERO);
    const engine::Vec2 far = widget->convertToWorldSpace(engine::Vec2(size.width, size.height));
    return engine::Rect(origin.x, origin.y, far.x - origin.x, far.y - origin.y);
}

// Same size as boxOf(), but centred on the widget's world position: for position (200, 100) and
// size 80 by 40 the origin is (160, 80).
engine::Rect GuideManage::centredBoxOf(const engine::ui::Widget* widget)
{
    if (widget == nullptr) {
        return engine::Rect::ZERO;
    }
    const engine::Rect box = boxOf(widget);
    const engine::Vec2 centre = widget->getWorldPosition();
    return engine::Rect(centre.x - box.size.width / 2.0f, centre.y - box.size.height / 2.0f, box.size.width,
        box.size.height);
}

// As a hole this darkens everything; as a target it accepts a tap anywhere.
engine::Rect GuideManage::windowRect()
{
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    return engine::Rect(0.0f, 0.0f, window.width, window.height);
}

// The origin of (1, 1) is what keeps this from equalling the window, which setHole() would darken
// completely.
engine::Rect GuideManage::clearRect()
{
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    return engine::Rect(1.0f, 1.0f, window.width, window.height);
}

// The anchor chooses which point of the hand's picture lies on the given spot. Without an overlay
// or armature there is no hand and the call does nothing.
void GuideManage::pointAt(const engine::Vec2& world, const engine::Vec2& anchor)
{
    if (pointer == nullptr) {
        return;
    }
    pointer->setVisible(true);
    pointer->setAnchorPoint(anchor);
    pointer->setPosition(toLayer(world));
}

// The corner is the box's origin; a null widget puts the hand at the world origin.
void GuideManage::pointAtCorner(const engine::ui::Widget* widget, const engine::Vec2& anchor)
{
    pointAt(boxOf(widget).origin, anchor);
}

void GuideManage::hideHand()
{
    if (pointer != nullptr) {
        pointer->setVisible(false);
    }
}

// The rotation stays until it is set again or the overlay is dropped: neither pointAt() nor
// hideHand() resets it, so a later step may have to turn the hand back.
void GuideManage::turnHand(float degrees)
{
    if (pointer != nullptr) {
        pointer->setRotation(degrees);
    }
}

// Setting the target also starts the pause in which touches are ignored, so the armed target
// cannot be hit by a tap left over from the step before. Being armed also exempts the step from
// the time limit.
void GuideManage::touchOn(const engine::Rect& target)
{
    if (guideLayer == nullptr) {
        engine::log("GuideManage: guide %d step %d waits for a touch without its overlay", guideId, subStep);
        return;
    }
    guideLayer->armTarget();
    guideLayer->setTarget(target);
}

// Guide 3, step 7 reads the row "levelyingdao_3_7". A missing cell gives an empty string, so the
// dialogue shows an empty piece.
std::string GuideManage::guideText(int guide, int step, const char* column)
{
    const engine::__String* cell = SXmlManage::getInstance()->getString(kTextTable,
        engine::formatString("levelyingdao_%d_%d", guide, step), column);
    return cell != nullptr ? cell->getCString() : std::string();
}

void GuideManage::dialogue(bool hint, const std::string& a, const std::string& b, const engine::Vec2& offset)
{
    if (gameScene != nullptr) {
        gameScene->showYinDao(hint, a.c_str(), b.c_str(), offset);
    }
}

void GuideManage::dialogue(bool hint, const std::string& a, const std::string& b, const std::string& c, int page,
    const engine::Vec2& offset)
{
    if (gameScene != nullptr) {
        gameScene->showYinDao(hint, a.c_str(), b.c_str(), c.c_str(), page, offset);
    }
}

void GuideManage::dialogueLine(bool hint, const std::string& text, int page, const engine::Vec2& offset)
{
    if (gameScene != nullptr) {
        gameScene->showYinDao(hint, text.c_str(), page, offset);
    }
}

// The movement goes before the three pieces, and all four are plain strings, so a swapped order
// would still compile.
void GuideManage::dialogueFigure(bool hint, const std::string& movement, const std::string& a, const std::string& b,
    const std::string& c)
{
    if (gameScene != nullptr) {
        gameScene->showYinDao(hint, movement.c_str(), a.c_str(), b.c_str(), c.c_str());
    }
}

void GuideManage::hideDialogue()
{
    if (gameScene != nullptr) {
        gameScene->hideYinDao();
    }
}

// A builder that pauses the level and then ends its guide through resetGuide() has to resume the
// level itself; only abandonGuide() does so on its own.
void GuideManage::pauseLevel(bool pause)
{
    if (gameScene != nullptr) {
        gameScene->pauseGameLayer(pause);
    }
}
