/*
 * Runs a diamond draw shown as a slot machine with reels and running lamps. A tap on the draw
 * button goes through the checks in menuCallBack and sends one request; HttpResponseChoujiang
 * stores the server's result first and only then starts the show with choujiang. The player's
 * chouzuanshiNum counts draws made and so selects the table row for the next price and least
 * prize. _drawing spans the request, while updateDeng animates the lamps from _lampMode and
 * _frame.
 */
#include "game/screens/shop/ChouZuanShi.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/scene/MoveBy.h"
#include "engine/scene/RepeatForever.h"
#include "engine/scene/Sequence.h"
#include "engine/widgets/TextAtlas.h"
#include "game/core/PaidButton.h"
#include "game/core/PlayerBatch.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/net/NetManage.h"
#include "game/net/NetProblem.h"
#include "game/net/NetReply.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/core/ShopTools.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"
#include "game/data/WordsFormat.h"

namespace {

const char* const kScreen = "ChouZuanShi";
const float kHintLift = 20.0f;
const float kHintSeconds = 0.2f;
const int kTopBlink = 10;

// Empty text is dropped here, so callers may pass on a server message without checking that there
// was one.
void prompt(const std::string& text)
{
    RootLayer* root = RootLayer::get();
    if (root == nullptr || text.empty()) {
        return;
    }
    root->showPrompt(text.c_str(), nullptr, RootLayer::kPromptSeconds);
}

void toggle(engine::ui::Widget* widget)
{
    if (widget != nullptr) {
        widget->setVisible(!widget->isVisible());
    }
}

} // namespace

ChouZuanShi* ChouZuanShi::create()
{
    return engine::createAutoreleased<ChouZuanShi>();
}

bool ChouZuanShi::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    const auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        menuCallBack(sender, type);
    };
    for (const char* name : {"Button_guanbi", "Button_choujiang", "Image_zstp01"}) {
        ShopTools::bind(ScreenLayout::find(_root, name, kScreen), handler);
    }
    // A draw costs diamonds.
    PaidButton::guard(ScreenLayout::find(_root, "Button_choujiang", kScreen));
    showDiamonds(UserData::getInstance()->getZuanshi());
    _hint = ScreenLayout::find(_root, "Image_tishi", kScreen);
    if (_hint != nullptr) {
        // The two relative moves cancel out, 20 up and 20 down, so the endless loop bobs the hint
        // without letting it drift.
        _hint->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::MoveBy::create(kHintSeconds, engine::Vec2(0.0f, kHintLift)),
                engine::MoveBy::create(kHintSeconds, engine::Vec2(0.0f, -kHintLift)), nullptr)));
        _hint->setVisible(UserData::getInstance()->chouzuanshiNum < kDraws);
    }
    GameTools::swallowTouches(this);
    // Has to precede refreshXiaohao, which reads the _table and _minimum filled here.
    initLaohuji();
    refreshXiaohao();
    return true;
}

// Meant to run once per layer: a second call would append the lamps again, and the size test in
// updateDeng would then stop them from running.
void ChouZuanShi::initLaohuji()
{
    _table = SXmlManage::getInstance()->getXml(kTable);
    if (_table == nullptr) {
        engine::log("ChouZuanShi: %s cannot be read; every stake and prize is 0", kTable);
    }
    for (int row = 1; row <= kDraws; ++row) {
        const engine::__String* prizes = _table != nullptr ? _table->getString(row, "jiangli") : nullptr;
        // Row 1 goes to index 0, which is why refreshXiaohao subtracts 1. A missing table or cell
        // leaves 0.
        _minimum[static_cast<size_t>(row - 1)] = prizes != nullptr ? SXml::cellToInt(prizes->getCString()) : 0;
    }
    _redPanel = ScreenLayout::find(_root, "Panel_hong", kScreen);
    _left = ScreenLayout::find(_root, "Panel_zuo2", kScreen);
    _right = ScreenLayout::find(_root, "Panel_you2", kScreen);
    _top1 = ScreenLayout::find(_root, "Panel_shang1", kScreen);
    _top2 = ScreenLayout::find(_root, "Panel_shang2", kScreen);
    for (int i = 0; i < kRedLamps; ++i) {
        // A lamp that is not found is still pushed as null, so that index i stays the lamp named
        // with i; updateDeng checks for null before using one.
        _redLamps.push_back(ScreenLayout::find(_redPanel, engine::formatString("Image_hong%d", i), kScreen));
    }
    for (int i = 0; i < kWhiteLamps; ++i) {
        _whiteLamps.push_back(ScreenLayout::find(_redPanel, engine::formatString("Image_bai%d", i), kScreen));
    }
    for (int n = 1; n <= kReels; ++n) {
        MyNumStruct& reel = _reels[static_cast<size_t>(n - 1)];
        reel.panel = ScreenLayout::find(_root, engine::formatString("Panel_num%d", n), kScreen);
        reel.first = dynamic_cast<engine::ui::TextAtlas*>(ScreenLayout::find(reel.panel, "AtlasLabel_num1", kScreen));
        reel.second = dynamic_cast<engine::ui::TextAtlas*>(ScreenLayout::find(reel.panel, "AtlasLabel_num2", kScreen));
        // Before a spin the reels hold no draw: all nines would read as a jackpot.
        if (reel.first != nullptr) {
            reel.first->setTag(1);
            reel.first->setString("0");
        }
        if (reel.second != nullptr) {
            reel.second->setTag(2);
            reel.second->setString("0");
        }
        reel.speed = 1.0f;
        reel.turns = 0;
        // Higher-numbered reels get a lower limit: 8 for reel 1, 7 for reel 2.
        reel.turnLimit = 9 - n;
        reel.target = 0;
        reel.stopped = false;
    }
    schedule(static_cast<engine::SEL_SCHEDULE>(&ChouZuanShi::updateDeng));
}

int ChouZuanShi::drawPrice(int draws) const
{
    // The clamp keeps the row inside the table: 0 reads row 1, and anything past kDraws reads the
    // last row.
    return _table != nullptr ? _table->getPrice(std::clamp(draws, 1, kDraws), "consume") : SXml::kNoPrice;
}

void ChouZuanShi::refreshXiaohao()
{
    const int draws = UserData::getInstance()->chouzuanshiNum;
    const bool left = draws < kDraws;
    // The next draw is one past those made: after 2 draws it is row 3 and _minimum[2]. The clamp
    // also turns a negative count into row 1, so the index below cannot go under 0. With no draws
    // left, price and least prize are both given as 0.
    const int next = std::clamp(draws + 1, 1, kDraws);
    const int price = left ? drawPrice(next) : 0;
    ShopTools::setText(ScreenLayout::find(_root, "AtlasLabel_xiaohao", kScreen), SXml::priceText(price));
    ShopTools::setText(ScreenLayout::find(_root, "AtlasLabel_zuishaokede", kScreen),
        engine::formatString("%d", left ? _minimum[static_cast<size_t>(next - 1)] : 0));
}

// Takes the value instead of reading the player's balance, because during the show the label must
// hold an amount that differs from the stored one.
void ChouZuanShi::showDiamonds(int value)
{
    ShopTools::setText(ScreenLayout::find(_root, "AtlasLabel_wjzssz01", kScreen), engine::formatString("%d", value));
}

// Closing is locked together with drawing, so the layer cannot be closed by its button in the
// middle of the show.
void ChouZuanShi::setButtonsLive(bool live)
{
    for (const char* name : {"Button_choujiang", "Button_guanbi"}) {
        if (engine::ui::Widget* button = ScreenLayout::find(_root, name, kScreen)) {
            button->setTouchEnabled(live);
        }
    }
}

void ChouZuanShi::menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    engine::ui::Widget* button = ShopTools::endedOn(sender, type);
    if (button == nullptr) {
        return;
    }
    const std::string& name = button->getName();
    if (name == "Button_guanbi") {
        playClickSound();
        setVisible(false);
        FrameEndRemoval::schedule(this);
        return;
    }
    // Image_zstp01 shares this handler and ends here.
    if (name != "Button_choujiang") {
        return;
    }
    playSound("laohuji", false);
    const int draws = UserData::getInstance()->chouzuanshiNum;
    if (draws >= kDraws) {
        prompt(WordsFormat::word("choujiangcishuyongwan"));
        return;
    }
    const int price = drawPrice(draws + 1);
    // The marker for a missing price is ruled out before price is compared with the balance.
    if (price == SXml::kNoPrice) {
        engine::log("%s: draw %d has no price; it is not sold", kScreen, draws + 1);
        return;
    }
    if (!NetManage::getInstance()->canAskServer("ChouZuanShi: a draw")) {
        return;
    }
    if (UserData::getInstance()->getZuanshi() < price) {
        if (RootLayer* root = RootLayer::get()) {
            root->showShouChongLiBao(2, true, 0);
        }
        return;
    }
    // Allows one request at a time; a second tap before the reply would otherwise ask for, and pay
    // for, another draw.
    if (_drawing) {
        engine::log("ChouZuanShi: a draw is already out, the tap is ignored");
        return;
    }
    const std::string params = engine::formatString("caozuo=%d", 1);
    // _drawing takes the result of the send, so a request that did not go out leaves the button
    // usable.
    _drawing = NetManage::getInstance()->sendMessageID(kPath, params.c_str(),
        _liveness.guard([this](NetState state, engine::__String* text) { HttpResponseChoujiang(state, text); }));
}

void ChouZuanShi::HttpResponseChoujiang(NetState state, engine::__String* text)
{
    // Cleared before any early return, or a failed reply would block further draws.
    _drawing = false;
    if (state != NetState::Success) {
        prompt(WordsFormat::word("huoqushujushibai"));
        return;
    }
    const NetReply reply(kPath, text);
    const ReplyObject answer = reply.first();
    int status = 0;
    if (!answer.valid() || !answer.getInt("status", status)) {
        NetProblem::tellNetwork();
        return;
    }
    UserData* player = UserData::getInstance();
    int draws = player->chouzuanshiNum;
    // The server's count is taken even when it refuses the draw, so the price and remaining draws
    // shown afterwards match it. A reply without the field leaves the count alone, and a negative
    // one becomes 0.
    if (answer.getInt("chouzuanshi_num", draws)) {
        player->chouzuanshiNum = std::max(0, draws);
    }
    if (status != 1) {
        std::string message;
        answer.getString("message", message);
        prompt(message);
        refreshXiaohao();
        return;
    }
    // The server booked stake and prize together: they are stored as it booked them, and
    // the reels and the count-up only show the prize it drew.
    int prize = 0;
    // Checked before the batch, so a reply without a booking or with a negative prize leaves the
    // balance as it was.
    if (!answer.getObject("booked").valid() || !answer.getInt("prize", prize) || prize < 0) {
        engine::log("%s: the draw's reply books no stake and prize; nothing stored, nothing spins", kScreen);
        NetProblem::tellNetwork();
        refreshXiaohao();
        return;
    }
    const int stake = answer.intOr("stake", 0);
    // If the batch fails, the labels are redrawn from the player's data and no reel turns.
    if (!PlayerBatch::run("the diamond draw", [player, &answer] { player->takeBooked(answer); })) {
        showDiamonds(player->getZuanshi());
        refreshXiaohao();
        return;
    }
    _prize = prize;
    // The balance already includes the stake and prize, so taking the prize off gives the starting
    // point of the count-up. From 1000, with 100 staked and 150 won, the stored balance is 1050
    // and the label starts at 900.
    _shownBefore = player->getZuanshi() - prize;
    engine::log("ChouZuanShi: %d diamonds staked and %d won, stored", stake, prize);
    player->updateData(0.0f);
    // The buttons are locked before choujiang starts, so no tap can begin another draw during the
    // show.
    setButtonsLive(false);
    ShopTools::show(_hint, false);
    showDiamonds(_shownBefore);
    choujiang();
}

void ChouZuanShi::updateDeng(float)
{
    const int k = _frame;
    const int m = _lampMode;
    if (m == kSpinning) {
        if ((_top1 != nullptr && _top1->isVisible()) || (_top2 != nullptr && _top2->isVisible())) {
            ShopTools::show(_top1, false);
            ShopTools::show(_top2, false);
        }
        // The lamps step on even frames only, and the size tests keep the fixed indexes below
        // within both lists.
        if (k % 2 == 0 && _whiteLamps.size() == kWhiteLamps && _redLamps.size() == kRedLamps) {
            // Goes from the tail to the head so that each lamp takes its neighbour's old place.
            // Lamps at A, B, C with the head moving to D become D, A, B; the other way round, all
            // would end on one spot.
            for (int i = kWhiteLamps - 1; i >= 1; --i) {
                if (_whiteLamps[i] != nullptr && _whiteLamps[i - 1] != nullptr) {
                    _whiteLamps[i]->setPosition(_whiteLamps[i - 1]->getPosition());
                }
            }
            if (_whiteLamps[0] != nullptr && _redLamps[_lampIndex] != nullptr) {
                _whiteLamps[0]->setPosition(_redLamps[_lampIndex]->getPosition());
            }
            // The head runs to and fro along the red lamps, turning at both ends: with 5 lamps the
            // index goes 0, 1, 2, 3, 4, 3, 2, 1, 0. This needs at least two lamps.
            if (_lampIndex == 0) {
                _lampDirection = 0;
                _lampIndex = 1;
            } else if (_lampIndex == kRedLamps - 1) {
                _lampDirection = 1;
                _lampIndex = kRedLamps - 2;
            } else {
                _lampIndex += _lampDirection == 0 ? 1 : -1;
            }
        }
    } else {
        if (_top1 != nullptr && !_top1->isVisible()) {
            _top1->setVisible(true);
        }
        // Outside a spin the first top panel stays lit and the second flips once in 10 frames.
        if (k % kTopBlink == 0) {
            toggle(_top2);
        }
    }
    // The mode is also the blink period of the side panels in frames: 5 flips them at frames 0, 5
    // and 10. Mode 0 keeps them still, and testing it first avoids a division by zero.
    if (m != 0 && k % m == 0) {
        toggle(_left);
        toggle(_right);
    }
    _frame += 1;
    // Written on each tick, so a count changed by a reply shows up without a further call; a count
    // above kDraws shows as 0.
    ShopTools::setText(ShopTools::child(_root, "AtlasLabel_shengyucishu"),
        engine::formatString("%d", std::max(0, kDraws - UserData::getInstance()->chouzuanshiNum)));
}
