/*
 * Shows one board with a choice of two pictures and closes it on either button. init loads the
 * layout and binds the buttons to menuCallBack; setLayer can then pick the picture, while
 * showTiShi only raises a prompt.
 */
#include "game/screens/shop/ShouChongLiBaoLayer.h"

#include "engine/core/Log.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/core/ScreenLayout.h"
#include "game/core/ShopTools.h"
#include "game/core/Sound.h"

namespace {

const char* const kScreen = "ShouChongLiBaoLayer";

} // namespace

ShouChongLiBaoLayer* ShouChongLiBaoLayer::create()
{
    return engine::createAutoreleased<ShouChongLiBaoLayer>();
}

bool ShouChongLiBaoLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    const auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        menuCallBack(sender, type);
    };
    for (const char* name : {"Button_guanbi", "Button_53"}) {
        ShopTools::bind(ScreenLayout::find(_root, name, kScreen), handler);
    }
    GameTools::swallowTouches(this);
    return true;
}

void ShouChongLiBaoLayer::setLayer(int kind, bool gift)
{
    // Stored for every kind, though only kDiamonds goes on to change the pictures.
    _type = kind;
    if (kind != kDiamonds) {
        return;
    }
    // The two pictures get opposite values, so one replaces the other.
    ShopTools::show(ScreenLayout::find(_root, "Image_sclb", kScreen), gift);
    ShopTools::show(ScreenLayout::find(_root, "Image_zsbz", kScreen), !gift);
}

void ShouChongLiBaoLayer::showTiShi(int kind)
{
    if (kind == kDiamonds) {
        ShopTools::prompt("zuanshibuzu", nullptr);
    } else if (kind == kCoins) {
        ShopTools::prompt("jinbibuzu", nullptr);
    }
}

void ShouChongLiBaoLayer::menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    engine::ui::Widget* button = ShopTools::endedOn(sender, type);
    RootLayer* root = RootLayer::get();
    // Both the VIP screen and the removal go through the root layer, so without it a tap does
    // nothing.
    if (button == nullptr || root == nullptr) {
        return;
    }
    playClickSound();
    // Only this button opens the VIP screen; both then reach the removal below.
    if (button->getName() == "Button_53") {
        root->showShopScene(nullptr);
    }
    // removeLibao takes the pop-up out at the end of the frame.
    root->removeLibao();
}
