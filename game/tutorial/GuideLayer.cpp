/*
 * Draws the dark mask of a guide step and decides which touch moves the guide on. setHole() swaps
 * the mask node; setTarget() and armTarget() set up the tap that is awaited. Each touch is claimed
 * in onTouchBegan(), but onTouchEnded() passes on only one that ends inside an armed target, after
 * the pause, with no waiting button under it. It then disarms and calls GuideManage::nextStep().
 */
#include "game/tutorial/GuideLayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Color4B.h"
#include "engine/core/Color4F.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Touch.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Widget.h"
#include "game/tutorial/GuideManage.h"

namespace {

const engine::Color4F kStencilColour(1.0f, 0.0f, 0.0f, 1.0f);
const float kStencilBorder = 1.0f;
// Holes whose sides differ by less than this share are round; the circle reaches a little
// past the widget's box so its rim shows.
const float kRoundShare = 0.85f;
// For a box of 100 by 100 the radius is 50 * 1.08 = 54, four points past each side.
const float kRoundMargin = 1.08f;
const int kRoundPoints = 48;

} // namespace

GuideLayer* GuideLayer::create()
{
    return engine::createAutoreleased<GuideLayer>();
}

bool GuideLayer::init()
{
    if (!engine::Node::init()) {
        return false;
    }
    setTouchMode(ONE_BY_ONE);
    setTouchEnabled(true);
    return true;
}

void GuideLayer::setHole(const engine::Rect& lit)
{
    // The old mask goes first, so that two masks never darken the window twice.
    removeChildByTag(kMaskTag, true);
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const engine::Rect whole(0.0f, 0.0f, window.width, window.height);
    engine::Node* mask = nullptr;
    // The comparison is exact. GuideManage::clearRect() is shifted by one point, so it fails this
    // test and gets a hole that leaves nearly the whole window lit.
    if (lit.equals(engine::Rect::ZERO) || lit.equals(whole)) {
        hole = engine::Rect::ZERO;
        mask = engine::LayerColor::create(engine::Color4B(0, 0, 0, kMaskOpacity));
    } else {
        hole = lit;
        mask = maskWithHole(lit);
    }
    if (mask == nullptr) {
        engine::log("GuideLayer: the mask could not be made; the step shows no darkening");
        return;
    }
    mask->setTag(kMaskTag);
    addChild(mask, 0);
}

engine::Node* GuideLayer::maskWithHole(const engine::Rect& hole) const
{
    engine::ClippingNode* clipper = engine::ClippingNode::create();
    engine::LayerColor* dark = engine::LayerColor::create(engine::Color4B(0, 0, 0, kMaskOpacity));
    engine::DrawNode* stencil = engine::DrawNode::create();
    if (clipper == nullptr || dark == nullptr || stencil == nullptr) {
        return nullptr;
    }
    // Inverted, the clipper draws the dark layer everywhere except where the stencil is; without
    // this only the hole would be dark.
    clipper->setInverted(true);
    clipper->addChild(dark);
    const float w = hole.size.width;
    const float h = hole.size.height;
    // The test compares the shorter side with 0.85 of the longer: 100 by 90 is round (90 >= 85),
    // 100 by 80 stays a rectangle (80 < 85).
    if (std::min(w, h) >= kRoundShare * std::max(w, h)) {
        // A square hole is a round button's: a circle around it, not a pale square.
        const float radius = std::max(w, h) / 2.0f * kRoundMargin;
        std::vector<engine::Vec2> rim;
        for (int i = 0; i < kRoundPoints; ++i) {
            // 48 points lie 7.5 degrees apart around the middle of the box, so the stencil's own
            // origin remains the box's lower left corner, as for the rectangle.
            const float angle = 2.0f * static_cast<float>(M_PI) * static_cast<float>(i) / kRoundPoints;
            rim.emplace_back(w / 2.0f + radius * std::cos(angle), h / 2.0f + radius * std::sin(angle));
        }
        stencil->drawPolygon(rim.data(), static_cast<int>(rim.size()), kStencilColour, kStencilBorder, kStencilColour);
    } else {
        const engine::Vec2 corners[] = {{0.0f, 0.0f}, {0.0f, h}, {w, h}, {w, 0.0f}};
        stencil->drawPolygon(corners, 4, kStencilColour, kStencilBorder, kStencilColour);
    }
    // The hole is in world space; this layer may sit anywhere. Its size is the hole's
    // (the round one reaches a little past it), for whoever reads where it is.
    stencil->setContentSize(hole.size);
    stencil->setPosition(convertToNodeSpace(hole.origin));
    clipper->setStencil(stencil);
    return clipper;
}

// Changes the target and restarts the pause but leaves the armed flag as it was. A step that calls
// this twice in a row schedules one timer only.
void GuideLayer::setTarget(const engine::Rect& next)
{
    target = next;
    looking = false;
    // A re-enable still pending from an earlier target keeps its own time.
    if (!isScheduled(static_cast<engine::SEL_SCHEDULE>(&GuideLayer::enableTouch))) {
        scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&GuideLayer::enableTouch), kReenableDelay);
    }
}

void GuideLayer::enableTouch(float)
{
    looking = true;
}

bool GuideLayer::onTouchBegan(engine::Touch*, engine::Event*)
{
    return true;
}

// Searches depth first and returns the first refusal found. A hidden node ends the search of its
// whole branch, and a gated widget that refuses nothing is still searched for waiting children.
const char* GuideLayer::waitingButtonAt(engine::Node* node, const engine::Vec2& point)
{
    if (node == nullptr || !node->isVisible()) {
        return nullptr;
    }
    if (auto* widget = dynamic_cast<engine::ui::Widget*>(node); widget != nullptr && widget->hasTouchGate()) {
        const char* refusal = widget->touchGateRefusal();
        if (refusal != nullptr && widget->hitTest(point)) {
            return refusal;
        }
    }
    for (engine::Node* child : node->getChildren()) {
        if (const char* refusal = waitingButtonAt(child, point)) {
            return refusal;
        }
    }
    return nullptr;
}

void GuideLayer::onTouchEnded(engine::Touch* touch, engine::Event*)
{
    if (!looking || !armed || !target.containsPoint(touch->getLocation())) {
        return;
    }
    const engine::Director* director = engine::Director::getInstance();
    // The layer stays armed on this path, so the player can simply tap again once the button
    // accepts taps.
    if (const char* refusal = waitingButtonAt(director->getRunningScene(), touch->getLocation())) {
        engine::log("GuideLayer: the lit button takes no tap yet: %s", refusal);
        return;
    }
    // Disarm before moving on: the next step's builder may arm this same layer again, and clearing
    // the flag afterwards would undo that. nextStep() may also end the guide and release this
    // layer, so no member is touched after it.
    armed = false;
    GuideManage::getInstance()->nextStep();
}
