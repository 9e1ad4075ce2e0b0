/*
 * A layer that enters either by sliding to the origin or by growing to full size, each in 0.1 s
 * and wrapped by PaidButton::entrance. moveIn starts from wherever the layer stands, so a starting
 * place, such as one given to setSavedPosition, has to be set before it.
 */
#include "game/core/MenuLayer.h"

#include "engine/director/Director.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/ScaleTo.h"
#include "game/core/PaidButton.h"

namespace {

const float kShowSeconds = 0.1f;
const float kPopStartScale = 0.1f;

} // namespace

MenuLayer* MenuLayer::create()
{
    return engine::createAutoreleased<MenuLayer>();
}

bool MenuLayer::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    setCascadeOpacityEnabled(true);
    setName("gamemenu");
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    return true;
}

void MenuLayer::moveIn()
{
    runAction(PaidButton::entrance(engine::MoveTo::create(kShowSeconds, engine::Vec2::ZERO)));
}

void MenuLayer::popIn()
{
    // Set before the action starts, so the growth runs from 0.1 to 1.0; the position is left
    // alone.
    setScale(kPopStartScale);
    runAction(PaidButton::entrance(engine::ScaleTo::create(kShowSeconds, 1.0f)));
}

void MenuLayer::setSavedPosition(const engine::Vec2& position)
{
    savedPosition = position;
    setPosition(position);
}
