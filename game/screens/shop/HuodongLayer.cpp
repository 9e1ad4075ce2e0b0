/*
 * Builds a hub of buttons from a layout and routes a finished tap by the widget's name to the
 * matching call on the root layer. init() binds the close button and every tile to one handler,
 * then sets the red dots once from the root layer's flags. A finished tap, whatever the name, ends
 * by hiding the layer and scheduling its removal.
 */
#include "game/screens/shop/HuodongLayer.h"

#include <string>

#include "engine/core/StringUtils.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/core/ScreenLayout.h"
#include "game/core/ShopTools.h"
#include "game/core/Sound.h"

namespace {

const char* const kScreen = "HuodongLayer";

std::string tileName(int tile)
{
    // The name has room for one digit only: tile 3 gives Button_hd03, while a tile 10 would give
    // Button_hd010.
    return engine::formatString("Button_hd0%d", tile);
}

} // namespace

HuodongLayer* HuodongLayer::create()
{
    return engine::createAutoreleased<HuodongLayer>();
}

bool HuodongLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    const auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        menuCallBack(sender, type);
    };
    ShopTools::bind(ScreenLayout::find(_root, "Button_guanbi", kScreen), handler);
    for (int tile = 1; tile <= kTiles; ++tile) {
        ShopTools::bind(ScreenLayout::find(_root, tileName(tile), kScreen), handler);
    }
    GameTools::swallowTouches(this);
    updateHongdian();
    return true;
}

void HuodongLayer::updateHongdian()
{
    const RootLayer* root = RootLayer::get();
    for (int tile = 1; tile <= kTiles; ++tile) {
        engine::ui::Widget* button = ScreenLayout::find(_root, tileName(tile), kScreen);
        // Tiles count from 1 and flags from 0, so tile 6 reads flag 5. Without a root layer each
        // dot is hidden.
        const bool due = root != nullptr && root->getActivityFlag(tile - 1);
        ShopTools::show(ScreenLayout::find(button, "Image_hongdian", kScreen), due);
    }
}

void HuodongLayer::menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    engine::ui::Widget* button = ShopTools::endedOn(sender, type);
    if (button == nullptr) {
        return;
    }
    playClickSound();
    const std::string& name = button->getName();
    if (RootLayer* root = RootLayer::get()) {
        if (name == "Button_hd01") {
            root->showEverydayPay();
        } else if (name == "Button_hd02") {
            root->showShouChong();
        } else if (name == "Button_hd03") {
            root->showChaoZhiTaoCan();
        } else if (name == "Button_hd04") {
            root->showQianDao();
        } else if (name == "Button_hd05") {
            root->showZhuFuShu();
        } else if (name == "Button_hd06") {
            root->showChouZuanShi();
        }
    }
    // Every tile and the close button end the hub.
    setVisible(false);
    // The tapped button belongs to this layer and its callback is still running, so the layer is
    // hidden at once but its removal is only scheduled.
    FrameEndRemoval::schedule(this);
}
