/*
 * Starts a pop-up's panel growing and leaves the close button to the callback given to popAction;
 * the panel's position is read before the pop-in starts.
 */
#include "game/core/PopIn.h"

#include "engine/scene/CallFunc.h"
#include "engine/widgets/Widget.h"
#include "game/core/GameTools.h"
#include "game/core/ShopTools.h"

engine::Vec2 PopIn::start(engine::ui::Widget* panel, engine::ui::Widget* close)
{
    if (panel == nullptr) {
        ShopTools::show(close, true);
        return engine::Vec2::ZERO;
    }
    const engine::Vec2 home = panel->getPosition();
    panel->stopAllActions();
    GameTools::popAction(engine::CallFunc::create([close] { ShopTools::show(close, true); }), panel, true);
    return home;
}
