// The player's help in a level: the four props, the three drinks, and the back key.
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/CallFuncN.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/FadeOut.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/RemoveSelf.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Sprite.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/PlayerBatch.h"
#include "game/level/GameLayer.h"
#include "game/core/RootLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/net/TongjiFunctions.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;

const char* const kPropTable = "xml/daojubiao.xml";
const char* const kUtensilTable = "xml/daoju.xml";
const char* const kWordTable = "xml/words.xml";
const char* const kIngredientTable = "xml/cailiao.xml";
const int kDrinkRow = 1006;
const int kDrinkUtensil = 6;
const int kFirstDrink = 5;
const int kLastDrink = 7;
const int kDrinkGuide = 3;
const int kDrinkZ = 50;
// Prop 3 takes this many seconds off the elapsed time, and pressDaoju wants more than this to have
// passed first.
const float kMoreSeconds = 20.0f;
const int kMoreShiCai = 5;
// Drinks after which the pulsing hint is no longer stopped by a drink.
const int kDrinkHintUses = 3;

// A missing row gives an empty string, so callers can use the result without a check of their own.
std::string word(const char* key)
{
    const engine::__String* text = SXmlManage::getInstance()->getString(kWordTable, key, "name");
    return text != nullptr ? text->getString() : std::string();
}

// The analytics label of prop n: the text's first "%d" replaced by n (the text is data,
// never a format).
std::string propLabel(int n)
{
    std::string label = word("daojugoumaicishu");
    const size_t at = label.find("%d");
    if (at != std::string::npos) {
        label.replace(at, 2, std::to_string(n));
    }
    return label;
}

void setLabel(Widget* holder, const char* name, const std::string& text)
{
    // Casting a null pointer gives null again, so a missing widget and a widget that carries no
    // text end in the same logged return.
    auto* label = dynamic_cast<engine::LabelProtocol*>(engine::ui::WidgetSeek::findByName(holder, name));
    if (label == nullptr) {
        engine::log("GameLayer: no label \"%s\" for \"%s\"", name, text.c_str());
        return;
    }
    label->setString(text);
}

void stopDrinkPulse(const GameLayer& layer)
{
    for (int drink = kFirstDrink; drink <= kLastDrink; ++drink) {
        if (Widget* button = layer.getWidgetByName(engine::formatString("Button_anniu_%d", drink))) {
            // Stopping the action leaves the button at whatever size the pulse had reached, so the
            // scale has to be put back to 1 by hand.
            button->stopAllActions();
            button->setScale(1.0f);
        }
    }
}

} // namespace

// Row n of the prop table holds the texts of a prop, and column picks the one for the outcome. The
// bubble stays up until hideDaojuTishi runs, which pressDaoju schedules before it gets here.
// Without the table the bubble still opens, with empty text.
void GameLayer::setPropText(Widget* button, int n, const char* column)
{
    const SXml* props = SXmlManage::getInstance()->getXml(kPropTable);
    const char* text = props != nullptr ? props->getCString(n, column, "") : "";
    Widget* bubble = button != nullptr ? engine::ui::WidgetSeek::findByName(button, "Image_82") : nullptr;
    if (bubble == nullptr) {
        engine::log("GameLayer: prop %d has no bubble for its text", n);
        return;
    }
    setLabel(bubble, "Label_83", text);
    bubble->setVisible(true);
}

// With none in stock the press leads to the shop and pauses the level. Otherwise the prop's own
// condition decides whether it is spent: a press that finds nothing to do shows tishi2 or tishi3
// and leaves the stock alone.
void GameLayer::pressDaoju(int n, Widget* button)
{
    if (n < 1 || n > kPropButtons) {
        engine::log("GameLayer: there is no prop %d", n);
        return;
    }
    UserData* player = UserData::getInstance();
    // Prop 3 at zero stock does nothing: it has no shop row to open.
    if (player->getDaoju(n) <= 0) {
        if (n == 3) {
            return;
        }
        if (RootLayer* root = RootLayer::get()) {
            // Props 1, 2 and 4 sell on shop rows 2, 3 and 4.
            root->showDaojuShop(this, n == 4 ? 4 : n + 1);
        }
        isPause = true;
        return;
    }
    // Scheduled ahead of the switch, so whichever branch opens a bubble, it closes two seconds
    // after the press.
    scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&GameLayer::hideDaojuTishi), 2.0f);
    switch (n) {
    case 1:
        if (activeGuests.empty()) {
            setPropText(button, n, "tishi3");
        } else {
            servePropOne(button);
        }
        break;
    case 2:
        // yinliaoArrived sets drinkRefill to 1 once a drink has reached its guest, and the prop is
        // of use only in that state. It ends the refill, brings the three drink buttons back and
        // returns the seat search to its starting values.
        if (drinkRefill == 1.0f) {
            drinkBestLeft = 100.0f;
            drinkBestSeat = -1.0f;
            drinkRefill = 0.0f;
            drinkRefillTime = 0.0f;
            for (int drink = kFirstDrink; drink <= kLastDrink; ++drink) {
                setShown(engine::formatString("Button_anniu_%d", drink), true);
            }
            refresh();
            setPropText(button, n, "tishi1");
            useDaoju(n);
        } else {
            setPropText(button, n, "tishi3");
        }
        break;
    case 3:
        if (timeUp == 1.0f) {
            setPropText(button, n, "tishi2");
        } else if (elapsed > kMoreSeconds) {
            // The strict comparison keeps the elapsed time above zero: 50 seconds become 30, while
            // exactly 20 is refused with tishi3 and costs no prop.
            elapsed -= kMoreSeconds;
            setPropText(button, n, "tishi1");
            useDaoju(n);
        } else {
            setPropText(button, n, "tishi3");
        }
        break;
    default: {
        // The prop and the ingredients it gives are stored together, and shown only once
        // stored: after a drop the counts show what the store holds.
        const bool stored = PlayerBatch::run("the ingredients prop", [player, n] {
            for (int id = 1; id <= kShiCaiIds; ++id) {
                player->addShicai(id, kMoreShiCai);
            }
            // The stock is lowered directly and not through useDaoju, because useDaoju also
            // redraws the counts, and that must wait until the batch has ended.
            player->addDaoju(n, -1);
        });
        showPropCounts();
        // A dropped batch ends the press here, so neither the +5 pictures, the bubble nor the use
        // event report something that was not kept.
        if (!stored) {
            return;
        }
        showShiCaiFive();
        setPropText(button, n, "tishi1");
        break;
    }
    }
    tongjiEvent("daojushiyongcishu", propLabel(n).c_str());
}

// Goes through the seats, settles the pay of the guests still waiting and spends a single prop at
// the end, however many were served. Empty seats and seats already in state 3 are passed over.
void GameLayer::servePropOne(Widget* button)
{
    const int bonus = UserData::getInstance()->getZhuangshiJiacheng(5);
    for (int seat = 0; seat < kSeats; ++seat) {
        const size_t s = static_cast<size_t>(seat);
        if (seatBusy[s] == 0 || seatState[s] == 3) {
            continue;
        }
        int v = 0;
        for (const NPCData& guest : activeGuests) {
            if (guest.seat == seat) {
                v = guest.price;
                break;
            }
        }
        // State 3 is set before the figure starts to fade, so a drink pressed during that half
        // second no longer picks this seat.
        seatState[s] = 3;
        // The price is a packed number: the remainder by 1000000 cuts off what stands above six
        // digits, and the lowest three digits are the cost. A price of 3045012 gives 45012 here
        // and a cost of 12.
        const int w = v % 1000000;
        const int pay = payFor(w, seatPatience[s], seatWaited[s], bonus);
        // Seat, pay and cost share one number: seat 2 with pay 60 and cost 12 gives 2060012. The
        // parts stay apart as long as pay is below 1000.
        seatPayTag[s] = seat * 1000000 + pay * 1000 + w % 1000;
        seatPay[s] = pay;
        seatCost[s] = w % 1000;
        setShown(engine::formatString("Image_23_%d_2", seat), false);
        Widget* chair = seek(engine::formatString("Image_23_%d", seat));
        // The guest's figure is the chair's child whose tag is the seat number. gukeLikai takes
        // over once it has faded out.
        if (engine::Node* figure = chair != nullptr ? chair->getChildByTag(seat) : nullptr) {
            figure->runAction(engine::Sequence::create(engine::FadeOut::create(0.5f),
                engine::CallFuncN::create([this](engine::Node* f) { gukeLikai(f); }), nullptr));
        } else {
            // Without its figure the guest still pays and frees the seat.
            engine::log("GameLayer: seat %d has no guest figure to serve; its coin drops at once", seat);
            diaoJinbi(seat, pay, seat, seat);
        }
    }
    setPropText(button, 1, "tishi1");
    useDaoju(1);
}

// The ingredients are already stored when this runs. It puts the buttons back to their _01
// pictures and floats a +5 over the counts of the level's ingredients, leaving out ids 1 and 2.
void GameLayer::showShiCaiFive()
{
    const SXml* ingredients = SXmlManage::getInstance()->getXml(kIngredientTable);
    for (int id = 1; id <= kShiCaiIds; ++id) {
        const char* picture = ingredients != nullptr ? ingredients->getCString(id, "imageyou", "") : "";
        setButtonPicture(engine::formatString("Button_shicai_%d", id), std::string("daojushengji/dm/") + picture + "_01.png");
    }
    for (const int id : levelShiCai) {
        if (id == 1 || id == 2) {
            continue;
        }
        Widget* count = seek(engine::formatString("AtlasLabel_220_%d", id));
        if (count == nullptr || count->getParent() == nullptr) {
            continue;
        }
        engine::Sprite* plus = engine::Sprite::create("daojushengji/jia5.png");
        if (plus == nullptr) {
            engine::log("GameLayer: the +5 picture is missing");
            plus = engine::Sprite::create();
        }
        plus->setPosition(count->getPosition());
        plus->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        plus->setScale(0.1f);
        // The callback at the end of the sequence is handed just the node, so the tag carries the
        // ingredient id to it.
        plus->setTag(id);
        count->getParent()->addChild(plus);
        plus->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.3f),
            engine::ScaleTo::create(0.1f, 1.0f), engine::DelayTime::create(1.0f), engine::FadeOut::create(0.5f),
            engine::CallFuncN::create([this](engine::Node* shown) {
                const int ingredient = shown->getTag();
                // The stock is read after the 1.8 seconds of the animation (0.2 + 0.1 + 1.0 +
                // 0.5), not at the press, so ingredients used up meanwhile are already taken off.
                const std::vector<cailiaoData>& stock = UserData::getInstance()->getCailiaoList();
                const int have =
                    static_cast<size_t>(ingredient) < stock.size() ? stock[static_cast<size_t>(ingredient)].num : 0;
                setText(engine::formatString("AtlasLabel_220_%d", ingredient), std::to_string(have));
                shown->removeFromParent();
            }),
            nullptr));
    }
}

void GameLayer::useDaoju(int n)
{
    // The stock changes first, since showPropCounts reads it afresh.
    UserData::getInstance()->addDaoju(n, -1);
    showPropCounts();
}

void GameLayer::showPropCounts()
{
    const UserData* player = UserData::getInstance();
    for (int prop = 1; prop <= kPropButtons; ++prop) {
        Widget* button = seek(engine::formatString("Button_daoju0%d", prop));
        Widget* holder = button != nullptr ? engine::ui::WidgetSeek::findByName(button, "Image_djs01") : nullptr;
        if (holder != nullptr) {
            setLabel(holder, "AtlasLabel_djs02", std::to_string(player->getDaoju(prop)));
        }
    }
}

// Closes the bubbles of all props and not just of the pressed one, so a single timer serves
// whichever prop opened it.
void GameLayer::hideDaojuTishi(float)
{
    for (int prop = 1; prop <= kPropButtons; ++prop) {
        Widget* button = seek(engine::formatString("Button_daoju0%d", prop));
        if (Widget* bubble = button != nullptr ? engine::ui::WidgetSeek::findByName(button, "Image_82") : nullptr) {
            bubble->setVisible(false);
        }
    }
}

void GameLayer::pressYinliao(Widget* button)
{
    if (drinkFlight == 1.0f) {
        return;
    }
    // Taken before anything else, so a second press does nothing while this flag stands.
    drinkFlight = 1.0f;
    if (drinkHint == 1) {
        drinkHint = 0;
        UserData::getInstance()->setIsYinliaoYindao(true);
    }
    RootLayer* root = RootLayer::get();
    if (activeGuests.empty()) {
        if (root != nullptr) {
            root->showPrompt(word("meiyounpc").c_str(), nullptr, RootLayer::kPromptSeconds);
        }
        return;
    }
    refresh();
    if (root != nullptr) {
        root->refreshZuanshi();
    }
    // Looks for the guest with the least patience left. The search starts from 100, so a guest
    // must have less than that to be picked, and a tie keeps the lower seat: 40, 25 and 25 left on
    // seats 0 to 2 picks seat 1.
    drinkBestSeat = -1.0f;
    drinkBestLeft = 100.0f;
    for (int seat = 0; seat < kSeats; ++seat) {
        const size_t s = static_cast<size_t>(seat);
        if (seatBusy[s] == 0 || seatState[s] == 3) {
            continue;
        }
        const float left = static_cast<float>(seatPatience[s]) - seatWaited[s];
        if (drinkBestLeft > left) {
            drinkBestLeft = left;
            drinkBestSeat = static_cast<float>(seat);
        }
    }
    drinkSeat = static_cast<int>(drinkBestSeat);
    if (drinkSeat == -1 || button == nullptr) {
        return;
    }
    button->setVisible(false);
    const SXml* utensils = SXmlManage::getInstance()->getXml(kUtensilTable);
    const char* image = utensils != nullptr ? utensils->getCString(kDrinkRow, "image", "") : "";
    // Picture names count one higher than the stored stage, so stage 0 loads the file ending in
    // 01_b.png.
    const int stage = UserData::getInstance()->getChujuJieduan(kDrinkUtensil) + 1;
    const std::string picture = "daojushengji/" + std::string(image) + engine::formatString("0%d_b.png", stage);
    engine::Sprite* drink = engine::Sprite::create(picture);
    if (drink == nullptr) {
        engine::log("GameLayer: the drink picture %s is missing", picture.c_str());
        drink = engine::Sprite::create();
    }
    // The button and the drink have different parents, so the position goes through world space
    // into this layer's space.
    drink->setPosition(convertToNodeSpace(button->convertToWorldSpace(engine::Vec2::ZERO)));
    addChild(drink, kDrinkZ);
    const Widget* cup = seek(engine::formatString("Image_23_%d_1", drinkSeat));
    // Without the cup the drink moves to where it already is, so the sequence still takes its half
    // second and yinliaoArrived still runs.
    const engine::Vec2 to = cup != nullptr ? convertToNodeSpace(cup->convertToWorldSpace(engine::Vec2::ZERO))
                                           : drink->getPosition();
    drink->runAction(engine::Sequence::create(engine::MoveTo::create(0.5f, to),
        engine::CallFuncN::create([this](engine::Node* d) { yinliaoArrived(d); }), nullptr));

    UserData* player = UserData::getInstance();
    const int used = player->getYinliaoShiyongNum();
    // The number is read before it is raised: from a start of 0, the first four drinks find 0 to 3
    // here and stop the pulse, and the fifth finds 4 and leaves it alone.
    if (used <= kDrinkHintUses) {
        stopDrinkPulse(*this);
        drinkPulse = 0;
    }
    player->setYinliaoShiyongNum(used + 1);
}

void GameLayer::yinliaoArrived(engine::Node* drink)
{
    if (drinkSeat >= 0 && drinkSeat < kSeats) {
        float& waited = seatWaited[static_cast<size_t>(drinkSeat)];
        // A utensil value of 10 calms by 25, so 30 waited becomes 5, and 10 waited stops at 0
        // instead of going negative.
        const double calmer = 0.5 * UserData::getInstance()->getChuju(kDrinkUtensil) + 20.0;
        waited = static_cast<float>(waited - calmer);
        if (waited < 0.0f) {
            waited = 0.0f;
        }
        const float patience = static_cast<float>(seatPatience[static_cast<size_t>(drinkSeat)]);
        // Shows the patience left as a whole percentage: patience 80 with 20 waited gives 75. A
        // patience of zero shows 0 and avoids the division.
        showPatience(drinkSeat,
            patience > 0.0f ? static_cast<float>(static_cast<int>((patience - waited) * 100.0f / patience)) : 0.0f);
    }
    // The drinks guide waits for its drink to reach the guest.
    GuideManage* guide = GuideManage::getInstance();
    if (guide->getGuideId() == kDrinkGuide) {
        guide->nextStep();
    }
    tongjiEvent("shengjicishu", word("tongjiyinliaoshiyongcishu").c_str());
    drinkSeat = -1;
    drink->removeFromParent();
    // This is the state that prop 2 looks for when it cuts the refill short.
    drinkRefill = 1.0f;
}

void GameLayer::onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event*)
{
    if (keyCode != engine::EventKeyboard::KeyCode::KEY_BACK) {
        return;
    }
    if (!isVisible() || UserData::getInstance()->getIsYinDao() || isPause) {
        return;
    }
    // Set before the pause layer opens, so a second press of the key stops at the check above.
    isPause = true;
    if (RootLayer* root = RootLayer::get()) {
        root->showPauseLayer(1);
    }
}
