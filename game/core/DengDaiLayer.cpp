/*
 * Builds a layer that blocks touches, plays a loading animation and, after a delay, offers a way
 * out. init prepares everything with the close button hidden, onEnter starts the one-time delay,
 * offerClose reveals the button and closeTapped asks WaitOverlay to hide the overlay. The button
 * may be missing from the layout, so _close is tested before use.
 */
#include "game/core/DengDaiLayer.h"

#include "engine/director/Director.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/widgets/Widget.h"
#include "engine/core/Log.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/GameTools.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/net/WaitOverlay.h"

namespace {

const char* const kScreen = "DengDaiLayer";

} // namespace

DengDaiLayer* DengDaiLayer::create()
{
    return engine::createAutoreleased<DengDaiLayer>();
}

bool DengDaiLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    // Whatever the layout holds, nothing beneath takes a touch while a request runs.
    GameTools::swallowTouches(this);
    _close = ScreenLayout::find(_root, kCloseName, kScreen);
    if (_close != nullptr) {
        _close->setVisible(false);
        _close->setTouchEnabled(false);
        _close->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
            closeTapped(sender, type);
        });
    }

    // The animation is optional: without its armature the layer is still made and still blocks
    // touches.
    if (editor::Armature* spinner = editor::Armature::create("dqita")) {
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        spinner->setName(kAnimationName);
        spinner->setPosition(engine::Vec2(window.width / 2.0f, window.height / 2.0f));
        addChild(spinner, kAnimationZ);
        spinner->getAnimation()->play(kAnimationName, -1, -1);
        // An empty listener, so the ends of the loop call nothing.
        spinner->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
    }
    return true;
}

void DengDaiLayer::onEnter()
{
    MenuLayer::onEnter();
    // Started on entering rather than in init, so the ten seconds count from when the layer enters
    // the scene.
    scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&DengDaiLayer::offerClose), kCloseAfterSeconds);
}

void DengDaiLayer::offerClose(float)
{
    // With no button to show, the overlay stays up until other code removes it.
    if (_close == nullptr) {
        engine::log("%s: the wait goes on and the layout has no %s to end it", kScreen, kCloseName);
        return;
    }
    engine::log("%s: the wait went on %.0f s; the player may close it", kScreen, kCloseAfterSeconds);
    _close->setVisible(true);
    _close->setTouchEnabled(true);
}

void DengDaiLayer::closeTapped(engine::Ref*, engine::ui::Widget::TouchEventType type)
{
    // Only a finished tap closes; the other touch events of the same tap, such as its start, are
    // ignored.
    if (type != engine::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    playClickSound();
    engine::log("%s: closed by the player; the request goes on and its reply is handled", kScreen);
    // Kept alive until this touch is over: hiding takes the overlay out of the scene now.
    FrameEndRemoval::schedule(this);
    WaitOverlay::getInstance()->hide();
}

void DengDaiLayer::removeLayer()
{
    removeChildByName(kAnimationName, true);
    // Comes last because leaving the parent may release the final reference to this layer; no
    // member may be used after it.
    removeFromParent();
}
