#include "game/core/DengDaiLayer.h"

#include "engine/director/Director.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/widgets/Widget.h"
#include "game/core/GameTools.h"
#include "game/core/ScreenLayout.h"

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

    if (editor::Armature* spinner = editor::Armature::create("dqita")) {
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        spinner->setName(kAnimationName);
        spinner->setPosition(engine::Vec2(window.width / 2.0f, window.height / 2.0f));
        addChild(spinner, kAnimationZ);
        spinner->getAnimation()->play(kAnimationName, -1, -1);
        spinner->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
    }
    return true;
}

void DengDaiLayer::onEnter()
{
    MenuLayer::onEnter();
}

void DengDaiLayer::removeLayer()
{
    removeChildByName(kAnimationName, true);
    removeFromParent();
}
