// The shop's purchase panel: the count, the diamond test and the grants.
#include <algorithm>
#include <climits>

#include "engine/core/Log.h"
#include "engine/widgets/ImageView.h"
#include "game/core/PlayerBatch.h"
#include "game/core/PaidButton.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/screens/shop/ShangDian.h"
#include "game/core/ShopTools.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;

// Each shelf has one callback for two buttons, the one in the row and the confirm button of the
// panel. The widget's name decides whether the panel opens or the purchase is made.
const char* const kScreen = "ShangDian";
const char* const kConfirm = "Button_shgm03";
const char* const kRowBuy = "Button_goumai";

} // namespace

// Sets _direct, on which onEnter, the panel's close button and confirm depend, so it belongs
// before the layer enters the scene. A row out of range is only logged; the panel is visible by
// then, and its close button still leads back to the level.
void ShangDian::showGouMai(int row)
{
    _direct = true;
    ShopTools::show(widget("Panel_sdgm"), true);
    ShopTools::show(widget("Panel_sd03"), false);
    if (row < 0 || static_cast<size_t>(row) >= _props.size()) {
        engine::log("%s: no props row %d to buy from a level", kScreen, row);
        return;
    }
    // With the day's allowance used up the panel still shows the prop, and its confirm
    // refuses as the prompt says.
    openGouMai(Kind::Prop, row);
    const propData& prop = _props[static_cast<size_t>(row)];
    if (prop.buyrestrictions == 1 && ShopTools::allowance(prop.id) <= 0) {
        ShopTools::prompt("goumaicishudashangxian", nullptr);
    }
}

// Does not check row itself: showGouMai and pressedRow have tested it against the list before they
// get here.
void ShangDian::openGouMai(Kind kind, int row)
{
    _count = 1;
    ShopTools::setText(widget("AtlasLabel_gmsm01"), "1");
    ShopTools::show(widget("Panel_sdgm"), true);
    const auto index = static_cast<size_t>(row);
    Widget* allowance = widget("Label_gmsxcs001");
    ShopTools::show(allowance, false);
    // Set back at each opening, or the limit of a prop opened earlier would hold for the next
    // goods. Props 5 and kCoinProp then replace it with what is left of their allowance.
    _maxCount = kMaxCount;
    auto* icon = dynamic_cast<engine::ui::ImageView*>(widget("Image_gmdjsc02"));
    if (kind == Kind::Prop) {
        const propData& prop = _props[index];
        if (prop.id == 5 || prop.id == kCoinProp) {
            ShopTools::show(allowance, true);
            _maxCount = ShopTools::allowance(prop.id);
            ShopTools::setText(allowance, ShopTools::allowanceText(prop.id));
        }
        if (icon != nullptr) {
            icon->loadTexture(prop.icon, Widget::TextureResType::SPRITE_FRAME);
        }
        fillGouMai("shangdiandanweige", prop.note, prop.name, prop.price);
    } else if (kind == Kind::Food) {
        const foodData& food = _foods[index];
        if (icon != nullptr) {
            icon->loadTexture(food.icon);
        }
        fillGouMai("shangdiandanweige", food.note, food.name, food.price);
    } else {
        const decorationData& decoration = _decorations[index];
        if (icon != nullptr) {
            icon->loadTexture(decoration.icon);
        }
        fillGouMai("shangdiandanweitian", decoration.note, decoration.name, decoration.price);
    }
    Widget* confirmButton = widget(kConfirm);
    if (confirmButton == nullptr) {
        return;
    }
    // The row travels in the tag and the kind in the handler's capture, so one confirm button
    // serves all three shelves. Both have to be set anew at each opening.
    confirmButton->setTag(row);
    PaidButton::guard(confirmButton);
    ShopTools::bind(confirmButton, [this, kind](engine::Ref* sender, Widget::TouchEventType type) {
        if (kind == Kind::Prop) {
            daojuCallBack(sender, type);
        } else if (kind == Kind::Food) {
            shicaiCallBack(sender, type);
        } else {
            zhuangshiCallBack(sender, type);
        }
    });
}

// unit is the key of a word, not the text itself. The price shown is that of one unit, which fits
// because openGouMai has just set the count to 1; _unitPrice keeps it for changeCount. A negative
// price leaves the label blank.
void ShangDian::fillGouMai(const std::string& unit, const std::string& note, const std::string& name, int price)
{
    ShopTools::setText(widget("Label_danwei01"), GameTools::word(unit.c_str()));
    ShopTools::setText(widget("Label_djxx01"), note);
    ShopTools::setText(widget("Label_gmmz02"), name);
    _unitPrice = price;
    ShopTools::setText(widget("AtlasLabel_gmhd01"), price >= 0 ? std::to_string(price) : std::string());
}

void ShangDian::changeCount(int step)
{
    // Only the sign of step counts; the count moves by one. The lower bound comes last, so it wins
    // over an allowance of 0: min(2, 0) gives 0 and the next line makes it 1. At a unit price of
    // 20, going from 3 to 4 shows 80.
    _count = step > 0 ? std::min(_count + 1, _maxCount) : _count - 1;
    _count = std::max(_count, 1);
    ShopTools::setText(widget("AtlasLabel_gmsm01"), std::to_string(_count));
    ShopTools::setText(widget("AtlasLabel_gmhd01"), _unitPrice >= 0 ? std::to_string(_unitPrice * _count) : std::string());
}

void ShangDian::menuCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    Widget* button = ShopTools::endedOn(sender, type);
    if (button == nullptr) {
        return;
    }
    const std::string& name = button->getName();
    if (name == "Button_gmja01") {
        changeCount(1);
    } else if (name == "Button_gmj01") {
        changeCount(-1);
    } else if (name == "Button_goumaiguanbi") {
        // From a level there is no shop behind the panel, so closing it ends the whole layer.
        // Nothing was bought, hence no refresh of the level's labels. In the open shop only the
        // panel goes.
        if (_direct) {
            leaveToLevel(false);
        } else {
            ShopTools::show(widget("Panel_sdgm"), false);
        }
    } else if (name == "Button_guanbi") {
        close();
    }
}

void ShangDian::daojuCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    int row = 0;
    const Widget* button = pressedRow(sender, type, _props.size(), row);
    if (button == nullptr) {
        return;
    }
    const propData& prop = _props[static_cast<size_t>(row)];
    if (button->getName() == kRowBuy) {
        // Differs from showGouMai: in the open shop a used-up allowance keeps the panel shut,
        // since the shelves remain to choose from. This extra test is also why props do not go
        // through rowButton.
        if (prop.buyrestrictions == 1 && ShopTools::allowance(prop.id) <= 0) {
            ShopTools::prompt("goumaicishudashangxian", nullptr);
            return;
        }
        openGouMai(Kind::Prop, row);
    } else if (button->getName() == kConfirm) {
        confirm(Kind::Prop, row);
    }
}

void ShangDian::shicaiCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    rowButton(sender, type, Kind::Food, _foods.size());
}

void ShangDian::zhuangshiCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    rowButton(sender, type, Kind::Decoration, _decorations.size());
}

// row is written even when it is out of range, so it may be used only when the result is not null.
// With an empty list each tag is refused. The click sounds after the tests, so a refused touch
// stays silent.
const Widget* ShangDian::pressedRow(engine::Ref* sender, Widget::TouchEventType type, size_t rows, int& row) const
{
    const Widget* button = ShopTools::endedOn(sender, type);
    if (button == nullptr) {
        return nullptr;
    }
    row = button->getTag();
    if (row < 0 || static_cast<size_t>(row) >= rows) {
        engine::log("%s: %s names no row %d", kScreen, button->getName().c_str(), row);
        return nullptr;
    }
    playClickSound();
    return button;
}

void ShangDian::rowButton(engine::Ref* sender, Widget::TouchEventType type, Kind kind, size_t rows)
{
    int row = 0;
    const Widget* button = pressedRow(sender, type, rows, row);
    if (button == nullptr) {
        return;
    }
    if (button->getName() == kRowBuy) {
        openGouMai(kind, row);
    } else if (button->getName() == kConfirm) {
        confirm(kind, row);
    }
}

void ShangDian::confirm(Kind kind, int row)
{
    const auto index = static_cast<size_t>(row);
    // Taken from the list again and not from _unitPrice, so the charge does not depend on what the
    // panel last displayed.
    const int price = kind == Kind::Prop ? _props[index].price
        : kind == Kind::Food             ? _foods[index].price
                                         : _decorations[index].price;
    if (price < 0) {
        engine::log("%s: a row priced %d is not sold", kScreen, price);
        return;
    }
    // Multiplied in 64 bits and capped, as an int could wrap to a negative total that passes the
    // balance test: 30000000 * 99 is 2970000000, more than INT_MAX, and becomes 2147483647.
    const int total = static_cast<int>(std::min<long long>(static_cast<long long>(price) * _count, INT_MAX));
    // Tested before any grant. When the diamonds fall short the function returns with the purchase
    // panel still open and its count kept.
    if (UserData::getInstance()->getZuanshi() < total) {
        if (RootLayer* root = RootLayer::get()) {
            root->showShouChongLiBao(2, true, 0);
        }
        return;
    }
    RootLayer* root = RootLayer::get();
    if (kind == Kind::Prop) {
        buyProp(_props[index], total);
        // leaveToLevel refreshes the level's labels and removes the layer, so the panel need not
        // be hidden on this path.
        if (_direct) {
            leaveToLevel(true);
            return;
        }
    } else {
        if (kind == Kind::Food) {
            buyFood(_foods[index], total);
        } else {
            buyDecoration(_decorations[index], total);
        }
        if (root != nullptr) {
            root->refreshMenu();
        }
    }
    ShopTools::show(widget("Panel_sdgm"), false);
}

// Returns true only when the purchase was stored. The refusals all come before the batch, so none
// of them has changed the player's data.
bool ShangDian::buyProp(const propData& prop, int total)
{
    UserData* player = UserData::getInstance();
    // A row naming no prop would take the diamonds and give nothing.
    const bool known = prop.id >= 1 && static_cast<size_t>(prop.id) < player->getDaojuList().size();
    if (prop.id != kCoinProp && !known) {
        engine::log("%s: the props row names no prop %d; nothing is sold", kScreen, prop.id);
        return false;
    }
    if (prop.buyrestrictions == 1) {
        // The day's allowance may have run out since the panel opened.
        if (ShopTools::allowance(prop.id) < _count) {
            ShopTools::prompt("goumaicishudashangxian", nullptr);
            return false;
        }
        // The goods, the price and the day's allowance are stored together.
        const bool stored = PlayerBatch::run("the shop's purchase", [&] {
            // Coins come in bags of kCoinsPerUnit, so a count of 3 adds 60000.
            if (prop.id == kCoinProp) {
                player->addJinbi(kCoinsPerUnit * _count);
            } else {
                player->addDaoju(prop.id, _count);
            }
            player->addZuanshi(-total);
            ShopTools::useAllowance(prop.id, _count);
        });
        // Success is told only after the batch reports that it was stored.
        if (stored) {
            ShopTools::prompt("goumaichenggong", nullptr);
        }
        return stored;
    }
    // A player who already holds kPropCap or more is refused before anything is charged.
    if (player->getDaoju(prop.id) >= kPropCap) {
        ShopTools::prompt("daojuyiman", nullptr);
        return false;
    }
    if (!PlayerBatch::run("the shop's purchase", [&] {
            player->addDaoju(prop.id, _count);
            player->addZuanshi(-total);
        })) {
        return false;
    }
    ShopTools::prompt("goumaichenggong", nullptr);
    return true;
}

void ShangDian::buyFood(const foodData& food, int total)
{
    UserData* player = UserData::getInstance();
    const std::vector<cailiaoData>& foods = player->getCailiaoList();
    // type is used as an index into the player's materials, so here 0 is valid, unlike with props.
    if (food.type < 0 || static_cast<size_t>(food.type) >= foods.size()) {
        engine::log("%s: the food row %d names no food material %d", kScreen, food.id, food.type);
        return;
    }
    if (foods[static_cast<size_t>(food.type)].num >= kFoodCap) {
        ShopTools::prompt("daojuyiman", nullptr);
        return;
    }
    if (PlayerBatch::run("the shop's purchase", [&] {
            // The count is in purchases, not units: an amount of 10 bought 3 times adds 30.
            player->addShicai(food.type, food.amount * _count);
            player->addZuanshi(-total);
        })) {
        ShopTools::prompt("goumaichenggong", nullptr);
    }
}

void ShangDian::buyDecoration(const decorationData& decoration, int total)
{
    // The upper end is excluded: the ids run from kFirstDecoration for kDecorations numbers.
    if (decoration.id < UserData::kFirstDecoration ||
        decoration.id >= UserData::kFirstDecoration + UserData::kDecorations) {
        engine::log("%s: the decoration row names no decoration %d; nothing is sold", kScreen, decoration.id);
        return;
    }
    UserData* player = UserData::getInstance();
    if (PlayerBatch::run("the shop's purchase", [&] {
            // Rental days become seconds: 7 days bought twice add 7 * 2 * 86400 = 1209600. The
            // cast on the first factor keeps the whole product in float; as an int it would
            // overflow beyond 24855 days.
            player->addZhuangshiShijian(decoration.id, static_cast<float>(decoration.time) * _count * kDaySeconds);
            player->addZuanshi(-total);
        })) {
        ShopTools::prompt("goumaichenggong", nullptr);
    }
}

// refresh is true after confirm and false when the panel was just closed. The level resumes either
// way, and the layer goes even without a root layer.
void ShangDian::leaveToLevel(bool refresh)
{
    RootLayer* root = RootLayer::get();
    if (root != nullptr) {
        if (refresh) {
            root->refreshDaoju();
            root->refreshZuanshi();
        }
        root->resumeGameLayer();
    }
    // Waits for the end of the frame because this runs inside the touch handler of one of the
    // layer's own buttons, which must outlive the call.
    FrameEndRemoval::schedule(this);
}
