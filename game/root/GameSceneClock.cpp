// The root layer's two one-second timers: stamina regrowth and the game clock with the
// main menu's badges.
#include <algorithm>
#include <string>

#include "engine/core/__String.h"
#include "game/screens/menu/GameMenu.h"
#include "game/root/GameScene.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/player/UserData.h"
#include "game/screens/home/ZhuangYuanLayer.h"

namespace {

const int kFirstGardenIngredient = 3;
const int kLastGardenIngredient = 12;
const int kProp7 = 7;
const int kBlessingProps = 10;
const int kSlotRows = 5;
const int kChestLevel = 9;

// A table missing from the cache gives 0, so callers can compare the result without a null check
// of their own.
int tableInt(const char* path, int row, const char* column)
{
    const SXml* table = SXmlManage::getInstance()->getXml(path);
    return table != nullptr ? table->getInt(row, column, 0) : 0;
}

} // namespace

void GameScene::startClock()
{
    schedule(static_cast<engine::SEL_SCHEDULE>(&GameScene::updateShijian), 1.0f);
}

// Each call counts as one second whatever time is passed in: staminaSeconds grows by one, and each
// kStaminaPeriod-th call adds a point.
void GameScene::update(float)
{
    UserData* player = UserData::getInstance();
    if (player->getTili() >= UserData::kMaxTili) {
        // Full, however it got there (a potion, a purchase): nothing regrows, so the
        // count-down goes.
        if (staminaRunning == 1) {
            stopStaminaCount();
        }
        return;
    }
    staminaRunning = 1;
    ++staminaSeconds;
    // With a period of 300, for example, second 1 shows 299 and second 299 shows 1. At second 300
    // the remainder is 0, so the label already shows 300 for the next point while the code below
    // grants the current one.
    const int left = kStaminaPeriod - staminaSeconds % kStaminaPeriod;
    showStaminaCount(player->getTimeString(left) + "+1");
    if (staminaSeconds % kStaminaPeriod != 0) {
        return;
    }
    player->addTili(1);
    player->setIntForKey("tilibuzu", player->deviceTime());
    // That point may have filled the bar. Stopping here takes down the count-down just shown for a
    // next point, instead of leaving it up until the next call.
    if (player->getTili() >= UserData::kMaxTili) {
        stopStaminaCount();
    }
}

void GameScene::stopStaminaCount()
{
    staminaSeconds = 0;
    staminaRunning = 0;
    showStaminaCount("");
}

void GameScene::showStaminaCount(const std::string& text)
{
    if (gameMenu == nullptr) {
        return;
    }
    setText(gameMenu, "Label_jiatili", text);
    if (engine::Node* label = findNamed(gameMenu, "Label_jiatili")) {
        label->setVisible(!text.empty());
    }
}

// The two time counters advance last, so the garden and the badges of a tick still work with the
// second that is ending. The counters also run while getIsLianwang() is false; plots and badges
// then stand still.
void GameScene::updateShijian(float)
{
    UserData* player = UserData::getInstance();
    if (player->getIsLianwang()) {
        // Called ahead of the menu check because the plots have to grow even when there is no menu
        // to show a badge on.
        const bool allOpenFull = growGarden();
        if (gameMenu != nullptr) {
            refreshBadges(allOpenFull);
        }
        if (ZhuangYuanLayer* garden = getZhuangYuan()) {
            garden->refreshShouCai();
        }
    }
    ++player->serverTime;
    ++player->nowdaytime;
}

bool GameScene::growGarden()
{
    UserData* player = UserData::getInstance();
    std::vector<zhuangyuanData>& plots = player->zhuangyuanList;
    bool anyOpen = false;
    bool allFull = true;
    // The size becomes an int before 1 is taken off, so an empty list gives -1 and the loop is
    // skipped. 8 plots give 7, 20 plots give 12.
    const int last = std::min(kLastGardenIngredient, static_cast<int>(plots.size()) - 1);
    for (int id = kFirstGardenIngredient; id <= last; ++id) {
        zhuangyuanData& plot = plots[static_cast<size_t>(id)];
        // A countdown of 0 means nothing is growing. With capacity 5 and interval 60, a plot at 3
        // whose countdown runs out goes to 4 and restarts at 60; a plot at 4 goes to 5 and stays
        // at 0.
        if (plot.countdown >= 1) {
            --plot.countdown;
            if (plot.countdown == 0) {
                plot.num = std::min(plot.num + 1, plot.capacity);
                // A plot that is not full yet starts its next unit.
                if (plot.num < plot.capacity) {
                    plot.countdown = plot.interval;
                }
            }
        }
        // The level check decides what counts for the badge and nothing else: a plot that is not
        // open yet has still counted down above.
        if (tableInt("xml/shoucaikaiqi.xml", id, "kaiqi") <= player->getGuankaTh()) {
            anyOpen = true;
            allFull = allFull && plot.num == plot.capacity;
        }
    }
    // allFull starts out true, so without anyOpen a player with no open plot would get the "full"
    // badge.
    return anyOpen && allFull;
}

void GameScene::refreshBadges(bool gardenFull)
{
    UserData* player = UserData::getInstance();
    setBadge(gameMenu, "Image_sc011", gardenFull);

    const int interval = player->getShenmiJiange();
    // Whole division numbers the periods: with an interval of 3600, time 7300 lies in period 2,
    // and the badge shows until the stored id is 2 as well. An interval of 0 must not reach the
    // division.
    const int period = interval != 0 ? player->serverTime / interval : 0;
    setBadge(gameMenu, "Image_js_011", period != player->getShenmiId());

    refreshActivityFlags();
    const bool anyFlag = std::any_of(activityFlags.begin(), activityFlags.end(), [](bool flag) { return flag; });
    setBadge(gameMenu, "Image_hdtp01", anyFlag);

    // "Above 9" is the same limit as BaoXiang::kFromLevel (10), below which showBaoXiang() refuses
    // to open the screen.
    const bool chestReady = player->getGuankaTh() > kChestLevel
        && ((player->serverTime >= player->sccjtime && player->sccjcs > 0) || player->serverTime >= player->zscjtime);
    setBadge(gameMenu, "Button_cdbx01", chestReady);
}

void GameScene::refreshActivityFlags()
{
    UserData* player = UserData::getInstance();
    bool dailyGift = false;
    for (size_t index = 0; index < player->everydaypayList.size(); ++index) {
        dailyGift = dailyGift || player->getMeiriLibao(static_cast<int>(index)) == 1;
    }
    activityFlags[0] = dailyGift;
    activityFlags[1] = false;
    activityFlags[2] = false;
    activityFlags[3] = player->qiandaoState == 1;
    const int planted = player->getZhufutime();
    // -1 is no time but a state of its own, in which the count of prop 7 decides. Other values are
    // times compared with the server clock.
    activityFlags[4] = planted == -1 ? player->getDaoju(kProp7) >= kBlessingProps : planted <= player->serverTime;
    const int draws = player->chouzuanshiNum;
    // Draws already made pick the row of the next one: 0 draws read row 1, 4 draws read row 5.
    // From 5 draws on the row stays at 5 and the flag below is false whatever the price.
    const int row = draws < kSlotRows ? draws + 1 : kSlotRows;
    activityFlags[5] = draws < kSlotRows && player->getZuanshi() >= tableInt("xml/chouzuanshi.xml", row, "consume");
}

void GameScene::setBadge(engine::Node* root, const char* holder, bool shown)
{
    if (engine::Node* badge = findNamed(findNamed(root, holder), "Image_th01")) {
        badge->setVisible(shown);
    }
}
