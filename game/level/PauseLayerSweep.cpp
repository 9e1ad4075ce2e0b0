// The sweep: a three-star level cleared without playing it. beginSaodang pays and draws
// every run's rewards up front; update_saodang then shows them on panel 13 one row at a
// time and grants each row once its count has run.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Array.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/widgets/ScrollView.h"
#include "game/base/GameRandom.h"
#include "game/level/PauseLayer.h"
#include "game/data/SXmlManage.h"
#include "game/core/PlayerBatch.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"
#include "game/base/TextPieces.h"

namespace {

using engine::ui::Widget;

// Stamina taken for each run: beginSaodang multiplies it by the run count, so a sweep of 3 runs
// costs 15.
const int kSweepTili = 5;
const int kSweepProp = 7;
// Ingredient ids a sweep can give: 3 to 12.
const int kFirstShicai = 3;
const int kShicaiKinds = 10;
// The templates get tags 10001 to 10003, apart from the row numbers that the clones carry as tags,
// so a lookup by row number does not hit a template.
const int kFirstTemplateTag = 10001;
const char* const kTemplates[] = {"Image_sdk01", "Image_sdk02", "Image_sdk03"};
const float kRowStartScale = 0.1f;
const float kRowOverScale = 1.3f;
const float kRowPopSeconds = 0.2f;
const float kRowSettleSeconds = 0.1f;
const float kCountSeconds = 1.0f;
// From this row on the list follows the new row.
const int kFirstScrolledRow = 4;
// The rows the board shows at once; more scroll.
const int kShownRows = 3;

// Null comes back for a null parent, a missing child or a child that is not a Widget, and each
// case is logged. Lookups can therefore be chained without a check between them.
Widget* directChild(engine::Node* parent, const char* name)
{
    Widget* child = parent != nullptr ? dynamic_cast<Widget*>(parent->getChildByName(name)) : nullptr;
    if (child == nullptr) {
        engine::log("PauseLayer: a sweep row lacks \"%s\"", name);
    }
    return child;
}

// The prize atlas draws ':' as its "x".
std::string countText(int value)
{
    return ":" + std::to_string(value);
}

} // namespace

// Reads "lo,hi" text: "3,5" gives {3, 5}. A missing second value becomes 0, so "4" gives {4, 0},
// which drawBetween then turns into a fixed 4 because hi is below lo.
std::pair<int, int> PauseLayer::saodangRange(const std::string& text)
{
    engine::__Array* parts = TextPieces::split(text.c_str(), ',');
    int values[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const auto* part = parts != nullptr && static_cast<int>(parts->count()) > i
            ? dynamic_cast<engine::__String*>(parts->getObjectAtIndex(i))
            : nullptr;
        if (part == nullptr || part->getString().empty()) {
            engine::log("PauseLayer: sweep amount \"%s\" lacks value %d; 0 is used", text.c_str(), i + 1);
            continue;
        }
        values[i] = std::atoi(part->getString().c_str());
    }
    return {values[0], values[1]};
}

// Both ends can be drawn: for lo 2 and hi 5 the remainder by 4 is 0 to 3, which gives 2 to 5.
int PauseLayer::drawBetween(int lo, int hi)
{
    if (hi < lo) {
        // Still one draw, so the draws after it stay the same.
        gameRand();
        return lo;
    }
    return lo + gameRand() % (hi - lo + 1);
}

void PauseLayer::beginSaodang(const LevelData& level, int count)
{
    // Bounds the row tags to 1 through kMaxSaodang and the reward indices to one less. A count of
    // 0 or below still becomes one run, which is paid for like any other.
    count = std::clamp(count, 1, kMaxSaodang);
    const engine::__String* amounts =
        SXmlManage::getInstance()->getString("xml/saodang.xml", std::to_string(level.guanka_id), "shicaishuliang");
    const std::pair<int, int> range = saodangRange(amounts != nullptr ? amounts->getString() : std::string());
    saodangCishu = count;
    setLayer(13);

    auto* view = dynamic_cast<engine::ui::ScrollView*>(seek("ScrollView_sd01"));
    Widget* templ = nullptr;
    float spacing = 0.0f;
    float innerHeight = 0.0f;
    if (view != nullptr) {
        // Clears up to kMaxSaodang rather than count, since the sweep before may have been longer.
        // A row left behind would be found by its tag in prepareSweepRow and used again instead of
        // a fresh clone.
        for (int n = 1; n <= kMaxSaodang; ++n) {
            view->removeChildByTag(n, true);
        }
        Widget* rows[3] = {};
        // Only the first template is cloned. The second serves to measure the row spacing, and all
        // three are hidden so that they don't show among the rows.
        for (int i = 0; i < 3; ++i) {
            rows[i] = seekIn(view, kTemplates[i]);
            if (rows[i] != nullptr) {
                rows[i]->setTag(kFirstTemplateTag + i);
                rows[i]->setVisible(false);
            }
        }
        templ = rows[0];
        if (rows[0] != nullptr && rows[1] != nullptr) {
            // Positions grow upwards, so the upper row minus the lower one is positive: 500 and
            // 380 give a spacing of 120. It stays 0 when either template is missing.
            spacing = rows[0]->getPositionY() - rows[1]->getPositionY();
        }
        fitSweepBoard(view, count, spacing);
        const float width = view->getContentSize().width;
        view->setInnerContainerSize(engine::Size(width, static_cast<float>(static_cast<int>(count * spacing))));
        // Read back from the view rather than taken from the product above, so the rows are placed
        // against the height the container really has.
        innerHeight = view->getInnerContainerSize().height;
        view->jumpToPercentVertical(0.0f);
    }
    // The draws don't depend on the widgets: a missing view or template only skips the display
    // part of the loop, and the run's rewards still count. Each run draws coins, then the
    // ingredient amount, then the ingredient id; another order would give other rewards from the
    // same random sequence.
    for (int n = 1; n <= count; ++n) {
        Widget* row = view != nullptr ? prepareSweepRow(view, templ, n, innerHeight, spacing) : nullptr;
        SaodangReward& reward = saodangJiangli[n - 1];
        reward.jinbi = drawBetween(level.pingjia1, level.pingjia2);
        reward.daoju = 1;
        reward.shicaiNum = drawBetween(range.first, range.second);
        saodangShicai[n - 1] = kFirstShicai + gameRand() % kShicaiKinds;
        if (row == nullptr) {
            continue;
        }
        // The 0 in the name is fixed, not padding: id 3 gives sj03.png and id 12 gives sj012.png.
        setPicture(seekIn(directChild(row, "Image_sdsc01"), "Image_sdsc03"),
            engine::formatString("shouji/sj0%d.png", saodangShicai[n - 1]));
        setText(directChild(row, "Label_sds01"), fill(word("dijizhan"), std::to_string(n)));
    }
    // The stamina and every round's rewards are stored together now; the rows only show
    // them.
    const bool stored = PlayerBatch::run("the sweep", [this, count] {
        UserData* player = UserData::getInstance();
        player->addTili(-kSweepTili * count);
        for (int n = 0; n < count; ++n) {
            const SaodangReward& reward = saodangJiangli[static_cast<size_t>(n)];
            player->addJinbi(reward.jinbi);
            player->addDaoju(kSweepProp, reward.daoju);
            player->addShicai(saodangShicai[static_cast<size_t>(n)], reward.shicaiNum);
        }
    });
    // Index 0 is the waiting state, in which update_saodang shows nothing. Whatever starts row 1
    // must leave saodangTime at 0, because a row is revealed only on the step where the time
    // equals that step's dt.
    saodangIndex = 0;
    saodangTime = 0.0f;
    isSaodangKuaisu = false;
    isSaodangRun = false;
    // Without a stored batch nothing is scheduled, and a count of 0 leaves no index that
    // update_saodang would accept.
    if (!stored) {
        saodangCishu = 0;
        return;
    }
    schedule(static_cast<engine::SEL_SCHEDULE>(&PauseLayer::update_saodang));
}

// Finds row n by its tag or clones the template for it, and returns null when it has neither. The
// row stays hidden until showSweepRow. With a spacing of 120 and an inner height of 840, row 1
// sits at 780 and row 7 at 60.
Widget* PauseLayer::prepareSweepRow(Widget* view, Widget* templ, int n, float innerHeight, float spacing)
{
    auto* row = dynamic_cast<Widget*>(view->getChildByTag(n));
    if (row == nullptr) {
        if (templ == nullptr) {
            return nullptr;
        }
        row = templ->clone();
        row->setTag(n);
        view->addChild(row);
    }
    // Row n's centre half a spacing into its own slot from the top.
    row->setPositionY(innerHeight - spacing * (static_cast<float>(n) - 0.5f));
    row->setVisible(false);
    return row;
}

// Shortens the board when fewer than kShownRows rows are needed. With a list 360 high and a
// spacing of 120, one row cuts 240 and three or more cut nothing. A spacing of 0, from a missing
// template, leaves the board as it is.
void PauseLayer::fitSweepBoard(Widget* view, int rows, float spacing)
{
    if (spacing <= 0.0f) {
        return;
    }
    sweepBoard.remember({seek("Image_13_board"), view}, {seek("Image_13_board_title"), seek("Button_13_guanbi")}, {});
    // The list's layout height, read back through the fit's restore.
    sweepBoard.cut(0.0f);
    const float full = view->getContentSize().height;
    sweepBoard.cut(full - std::min(full, spacing * static_cast<float>(std::min(rows, kShownRows))));
}

// One step of the display. isSaodangRun gates it: while a row pops in the flag is false, so no
// time is added and the count waits for the animation.
void PauseLayer::update_saodang(float dt)
{
    if (!isSaodangRun) {
        return;
    }
    saodangTime += dt;
    if (saodangIndex == 0) {
        return;
    }
    // countSweepRow sets the index to -1 after the last row, and the next step ends the schedule
    // here. The check also keeps the reward index within the runs drawn.
    if (saodangIndex < 1 || saodangIndex > saodangCishu) {
        isSaodangRun = false;
        unschedule(static_cast<engine::SEL_SCHEDULE>(&PauseLayer::update_saodang));
        return;
    }
    auto* view = dynamic_cast<engine::ui::ScrollView*>(getWidgetByName("ScrollView_sd01"));
    auto* row = view != nullptr ? dynamic_cast<Widget*>(view->getChildByTag(saodangIndex)) : nullptr;
    // The exact comparison holds on the first step after saodangTime was reset to 0, since 0 + dt
    // is dt. That reveals the row once; later steps only count.
    if (saodangTime == dt && row != nullptr) {
        showSweepRow(row);
    }
    countSweepRow(row);
}

// Reveals the row and holds the count until its pop-in ends. In quick mode, or without a reward
// box to animate, the flag is set again at once, as no callback would come to do it.
void PauseLayer::showSweepRow(Widget* row)
{
    Widget* reward = directChild(row, "Image_sdsc01");
    if (reward != nullptr) {
        reward->setScale(kRowStartScale);
    }
    row->setVisible(true);
    isSaodangRun = false;
    auto* view = dynamic_cast<engine::ui::ScrollView*>(getWidgetByName("ScrollView_sd01"));
    if (saodangIndex >= kFirstScrolledRow && view != nullptr) {
        // Scrolls to bring the row to half the window's height. With an inner height of 840, a
        // view of 360 and a window of 640, row 5 at 300 gives (320 - 300) / 480, about 4 percent;
        // row 4 at 420 comes out negative and is clamped to 0.
        const float hidden = view->getInnerContainerSize().height - view->getContentSize().height;
        const float half = engine::Director::getInstance()->getWinSize().height * 0.5f;
        const float percent = hidden > 0.0f ? (half - row->getPositionY()) / hidden * 100.0f : 0.0f;
        view->jumpToPercentVertical(std::clamp(percent, 0.0f, 100.0f));
    }
    if (isSaodangKuaisu || reward == nullptr) {
        isSaodangRun = true;
        if (reward != nullptr) {
            reward->setScale(1.0f);
        }
        return;
    }
    reward->runAction(engine::Sequence::create(engine::ScaleTo::create(kRowPopSeconds, kRowOverScale),
        engine::ScaleTo::create(kRowSettleSeconds, 1.0f), engine::CallFunc::create([this] {
            isSaodangRun = true;
            playSound("suanfen1", false);
        })));
}

// Shows the amounts counting up, then moves to the next row. A missing row still runs through its
// time, so the sweep reaches its end.
void PauseLayer::countSweepRow(Widget* row)
{
    const SaodangReward& reward = saodangJiangli[saodangIndex - 1];
    Widget* coinsBox = row != nullptr ? directChild(row, "Image_sdsc01") : nullptr;
    Widget* coins = coinsBox != nullptr ? directChild(coinsBox, "AtlasLabel_sl01") : nullptr;
    Widget* picture = coinsBox != nullptr ? directChild(coinsBox, "Image_sdsc03") : nullptr;
    Widget* amount = picture != nullptr ? directChild(picture, "AtlasLabel_sl01") : nullptr;
    // In quick mode the limit is 0, so a row shows its final amounts in the step that reveals it.
    const float limit = isSaodangKuaisu ? 0.0f : kCountSeconds;
    if (saodangTime <= limit) {
        // The elapsed time serves directly as the fraction: 80 coins read 40 at 0.5 seconds. This
        // works because kCountSeconds is 1; with another length the time would have to be divided
        // by it.
        setText(coins, countText(static_cast<int>(saodangTime * static_cast<float>(reward.jinbi))));
        setText(amount, countText(static_cast<int>(static_cast<float>(reward.shicaiNum) * saodangTime)));
        return;
    }
    setText(coins, countText(reward.jinbi));
    setText(amount, countText(reward.shicaiNum));
    // Resetting the time makes the next step the new row's first, which reveals it. With 3 runs
    // the index goes 1, 2, 3, -1.
    saodangTime = 0.0f;
    saodangIndex = saodangIndex < saodangCishu ? saodangIndex + 1 : -1;
}
