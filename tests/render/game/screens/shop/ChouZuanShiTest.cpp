/*
 * Plays diamond draws on the slot machine from the tap to the settled labels and checks what each
 * step stores, shows and sends. A test opens the machine with a draw count and a balance, taps the
 * draw button and answers the one request with JSON; that reply changes the balance and starts the
 * reels. Checks compare three views of the diamonds: the player object, the key-value store and
 * the on-screen label. The label lags behind the other two on purpose, so tests must run the reels
 * and then the count-up before it agrees. Refused writes, unreadable prices, failed requests and
 * malformed replies must leave the balance as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/TextAtlas.h"
#include "game/core/DengDaiLayer.h"
#include "game/screens/shop/ChouZuanShi.h"
#include "game/screens/menu/GameMenu.h"
#include "game/base/GameRandom.h"
#include "game/screens/shop/HuodongLayer.h"
#include "game/screens/shop/ShouChongLiBaoLayer.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "tests/render/game/screens/shop/ActivityScreenTest.h"
#include "game/core/PlayerBatch.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RefusingStore.h"

namespace {

using activitytest::ActivityScreenTest;

const char* const kPath = "caipu/chouzuanshi.lua";
const float kFrame = 1.0f / 60.0f;

// A draw the server booked: its stake and the prize it drew.
std::string booked(int draws, int stake, int prize)
{
    // The booked zuanshi is the net change, prize minus stake, not a new balance. A stake of 10
    // and a prize of 15 book 5, which takes 100 diamonds to 105; a prize below the stake gives a
    // negative number.
    return R"({"result":[{"status":1,"message":"","chouzuanshi_num":)" + std::to_string(draws) +
           R"(,"stake":)" + std::to_string(stake) + R"(,"prize":)" + std::to_string(prize) +
           R"(,"booked":{"gamedata":{"zuanshi":)" + std::to_string(prize - stake) + "}}}]}";
}

// The slot machine opened through the activities hub, with real taps.
class ChouZuanShiTest : public ActivityScreenTest {
protected:
    // Count and balance are set before the tap, so the machine's first labels already come from
    // them. The checks here are EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value; the result may therefore be null, and each caller asserts it before
    // use.
    ChouZuanShi* open(int draws, int diamonds)
    {
        player()->chouzuanshiNum = draws;
        setDiamonds(diamonds);
        if (HuodongLayer* hub = openHub()) {
            tapOn(hub, "Button_hd06");
        }
        ChouZuanShi* machine = only<ChouZuanShi>();
        EXPECT_NE(machine, nullptr);
        advance(0.0f);
        return machine;
    }
    // Taps the draw button and books the draw with the server's count, stake and prize.
    void spin(ChouZuanShi* machine, int draws, int stake, int prize)
    {
        // The count passed in is the one after this draw: a machine opened with 1 draw used is
        // answered with 2. The reply arrives within this call, so the balance can be checked as
        // soon as it returns, while the reels have yet to run.
        tapOn(machine, "Button_choujiang");
        answerOnly(kPath, "userID=7&caozuo=1", booked(draws, stake, prize));
    }
    // Frames until reel 1 has stopped and settled; false when it never does.
    bool runReels(ChouZuanShi* machine)
    {
        // 1200 frames of 1/60 second give the reels 20 simulated seconds, so a reel that never
        // stops fails the test instead of hanging it.
        for (int frame = 0; frame < 1200; ++frame) {
            advance(kFrame);
            // Index 0 is reel 1, which starts last. Its stop alone is not enough: the lamps must
            // also be back to idle. The count-up of the prize is still to come at this point, so
            // callers advance further before they read the final balance label.
            if (machine->getReels()[0].stopped && machine->getLampMode() == ChouZuanShi::kIdle) {
                return true;
            }
        }
        return false;
    }
    static int storedDiamonds()
    {
        // The default of -1 tells a key that was never written from a stored balance of 0.
        return hostkit::KeyValueDefaults::standardDefaults()->integerForKey("zuanshi", -1);
    }
    static std::string digits(ChouZuanShi* machine)
    {
        std::string shown;
        // Joins the first label of each reel from index 0 on, so the leftmost digit is the highest
        // place and a prize of 15 reads 00015.
        for (const ChouZuanShi::MyNumStruct& reel : machine->getReels()) {
            shown += reel.first->getString();
        }
        return shown;
    }
};

TEST_F(ChouZuanShiTest, APrizeSpellsTheReelDigits)
{
    // Five places with the highest at index 0, padded with zeros on the left. The parentheses
    // around the array keep the preprocessor from splitting the macro's arguments at the commas
    // inside the braces.
    EXPECT_EQ(ChouZuanShi::reelDigits(1234), (std::array<int, 5>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ChouZuanShi::reelDigits(5), (std::array<int, 5>{0, 0, 0, 0, 5}));
    EXPECT_EQ(ChouZuanShi::reelDigits(0), (std::array<int, 5>{0, 0, 0, 0, 0}));
}

TEST_F(ChouZuanShiTest, ABookedDrawTakesTheStakeStopsTheReelsOnThePrizeAndCountsItUp)
{
    ChouZuanShi* machine = open(0, 100);
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->getLocalZOrder(), GameScene::kZPopup);
    EXPECT_EQ(text(machine, "AtlasLabel_xiaohao"), "10");
    EXPECT_EQ(text(machine, "AtlasLabel_zuishaokede"), "12");
    // Five draws are left when none is used; after the one draw below the same label must read 4.
    EXPECT_EQ(text(machine, "AtlasLabel_shengyucishu"), "5");
    EXPECT_EQ(text(machine, "AtlasLabel_wjzssz01"), "100");
    EXPECT_TRUE(shown(machine, "Image_tishi"));
    EXPECT_EQ(digits(machine), "00000") << "no draw yet: nothing won, no jackpot's look";
    drawScene("ChouZuanShiTest.idle.png");

    // The server drew 15 for a stake of 10.
    tapOn(machine, "Button_choujiang");
    EXPECT_EQ(player()->getZuanshi(), 100) << "nothing before the booking";
    // The store and the label part ways here. The balance becomes 100 - 10 + 15 = 105 at once,
    // while the label drops by the stake alone to 90, so that it does not give the prize away
    // before the reels stop.
    answerOnly(kPath, "userID=7&caozuo=1", booked(1, 10, 15));
    EXPECT_EQ(player()->getZuanshi(), 105) << "the stake and the prize are stored at the booking";
    EXPECT_EQ(text(machine, "AtlasLabel_wjzssz01"), "90") << "the prize shows only as the reels stop";
    EXPECT_EQ(machine->getPrize(), 15);
    EXPECT_EQ(machine->getLampMode(), ChouZuanShi::kSpinning);
    EXPECT_FALSE(shown(machine, "Image_tishi"));
    // 40 frames are two thirds of a second: long enough for reel 5 to be at speed, short enough
    // that reel 1 has not stopped.
    advance(kFrame, 40);
    drawScene("ChouZuanShiTest.spinning.png");
    // Neither button reacts while the reels run.
    tapOn(machine, "Button_guanbi");
    tapOn(machine, "Button_choujiang");
    advance(0.0f);
    EXPECT_EQ(only<ChouZuanShi>(), machine);
    // The booking's request has been answered, so a count of 0 shows that the tap on the draw
    // button during the spin sent no second one.
    EXPECT_EQ(net.count(), 0u);
    EXPECT_FALSE(machine->getReels()[0].stopped) << "reel 1 starts last";
    EXPECT_TRUE(machine->getReels()[4].speed > 1.0f) << "reel 5 first";

    ASSERT_TRUE(runReels(machine));
    advance(0.25f); // the last label settles
    EXPECT_EQ(digits(machine), "00015");
    // digits() reads the first label of each reel, so that label must have come to rest exactly in
    // its place for the string to be what the player sees.
    for (const ChouZuanShi::MyNumStruct& reel : machine->getReels()) {
        EXPECT_EQ(reel.first->getPosition(), engine::Vec2(38.0f, 65.0f));
    }
    EXPECT_EQ(text(machine, "AtlasLabel_wjzssz01"), "90") << "counted up after the stop";
    // 66 frames are 1.1 seconds, enough for the label to climb from 90 to 105. The stored balance
    // does not move meanwhile, since the prize was already in it.
    advance(kFrame, 66);
    EXPECT_EQ(player()->getZuanshi(), 105);
    EXPECT_EQ(text(machine, "AtlasLabel_wjzssz01"), "105");
    EXPECT_EQ(text(machine, "AtlasLabel_xiaohao"), "20") << "the next draw's stake";
    EXPECT_EQ(text(machine, "AtlasLabel_shengyucishu"), "4");
    drawScene("ChouZuanShiTest.won.png");
}

// The player may close a wait that goes on; the draw's reply, when it comes, is still
// stored whole and shown, and the closed wait lets no second draw out meanwhile.
TEST_F(ChouZuanShiTest, AClosedWaitStillStoresAndShowsTheDrawItsReplyBooks)
{
    ChouZuanShi* machine = open(0, 100);
    ASSERT_NE(machine, nullptr);
    tapOn(machine, "Button_choujiang");
    ASSERT_EQ(net.count(), 1u);
    advance(0.0f);
    // 21 steps of half a second make 10.5 seconds without a reply, after which the wait must offer
    // its close button. The request stays out the whole time.
    advance(0.5f, 21);
    engine::ui::Widget* close =
        root->getDengDai() != nullptr ? shownWidget(root->getDengDai(), DengDaiLayer::kCloseName) : nullptr;
    ASSERT_NE(close, nullptr);
    tapOn(close);
    advance(0.0f);
    EXPECT_EQ(root->getDengDai(), nullptr);
    EXPECT_EQ(player()->getZuanshi(), 100);
    EXPECT_EQ(storedDiamonds(), 100) << "closing spends nothing";
    // Closing the wait does not end the draw. If this tap sent a request, two draws could be
    // booked for what the player sees as one, so the count must stay at 1.
    tapOn(machine, "Button_choujiang");
    EXPECT_EQ(net.count(), 1u) << "the first draw is still out";

    // The late reply is treated like a prompt one: 100 - 10 + 15 = 105 in the player object and in
    // the store, and the reels start although the wait is gone.
    answerOnly(kPath, "userID=7&caozuo=1", booked(1, 10, 15));
    EXPECT_EQ(player()->getZuanshi(), 105);
    EXPECT_EQ(storedDiamonds(), 105) << "the stake and the prize the server booked";
    EXPECT_EQ(machine->getPrize(), 15);
    EXPECT_EQ(machine->getLampMode(), ChouZuanShi::kSpinning) << "and the reels show it";
}

TEST_F(ChouZuanShiTest, ClosingDuringTheCountUpChangesNothingStored)
{
    // Draw 2 stakes 20, so the balance just covers it: 20 - 20 + 60 = 60.
    ChouZuanShi* machine = open(1, 20);
    ASSERT_NE(machine, nullptr);
    spin(machine, 2, 20, 60);
    EXPECT_EQ(player()->getZuanshi(), 60);
    EXPECT_EQ(storedDiamonds(), 60) << "in the store with its stake";
    ASSERT_TRUE(runReels(machine));
    // Half a second after the stop, the machine is closed before the count-up has run its course.
    advance(kFrame, 30);
    tapOn(machine, "Button_guanbi");
    advance(0.0f);
    EXPECT_EQ(only<ChouZuanShi>(), nullptr);
    // Another 1.5 seconds pass with the machine gone, so a count-up that outlived it and paid
    // again would show in the balance.
    advance(kFrame, 90);
    EXPECT_EQ(player()->getZuanshi(), 60) << "paid once";
    EXPECT_EQ(storedDiamonds(), 60);
}

// The store refusing the stake's or the prize's write: neither is kept, the reels stay
// still and the player is told the progress is not saved.
TEST_F(ChouZuanShiTest, ADrawTheStoreDropsTakesNoStakeAndPaysNoPrize)
{
    ChouZuanShi* machine = open(1, 20);
    ASSERT_NE(machine, nullptr);
    const std::string notice = word(PlayerBatch::kNoticeWord);
    EXPECT_EQ(notice, "存档文件不能写入，本次进度不保存");
    // The first pass refuses write 1 and the second refuses write 2. Either one must undo the
    // whole booking, since keeping a single half would take a stake without its prize or pay a
    // prize without its stake.
    for (int nth = 1; nth <= 2; ++nth) {
        SCOPED_TRACE("write " + std::to_string(nth) + " refused");
        {
            // The inner block ends the refusing store's life before the balance is read back, so
            // the checks below and the next pass run against a store that takes writes again.
            testsupport::RefusingStore refusing(nth);
            ASSERT_TRUE(refusing.ready());
            spin(machine, 2, 20, 60);
        }
        EXPECT_EQ(player()->getZuanshi(), 20);
        EXPECT_EQ(storedDiamonds(), 20);
        EXPECT_EQ(machine->getLampMode(), ChouZuanShi::kIdle) << "no reel turns";
        EXPECT_EQ(text(machine, "AtlasLabel_wjzssz01"), "20");
        EXPECT_EQ(prompted(root), notice);
        nextPrompt();
        net.clear();
        // Puts the count back to 1, so the next pass plays draw 2 with its stake of 20 again, as
        // does the last draw after the loop.
        player()->chouzuanshiNum = 1;
    }
    spin(machine, 2, 20, 60);
    EXPECT_EQ(storedDiamonds(), 60) << "stored whole once the store takes it";
}

// A draw whose stake the table cannot give is no free draw: no stake shows, nothing is
// sent, no diamond is taken, and the log names the cell.
TEST_F(ChouZuanShiTest, ADrawWithoutAReadableStakeIsNotMade)
{
    const std::string table = R"(<RECORDS><RECORD id="1" consume="" jiangli="12,15,20,30" odds="50,30,15,5"/>
        <RECORD id="2" consume="20" jiangli="24,30,40,60" odds="50,30,15,5"/></RECORDS>)";
    // The table is replaced before the machine opens, so its first labels are already built from
    // the row with the empty consume cell. Row 2 keeps a valid price, which leaves draw 1 as the
    // one that cannot be made.
    ASSERT_TRUE(SXmlManage::getInstance()
                    ->getXml("xml/chouzuanshi.xml")
                    ->parse(reinterpret_cast<const unsigned char*>(table.data()), table.size()));
    // Capturing starts before the machine opens, so messages logged while it builds its labels are
    // caught as well as those from the tap.
    testsupport::LogCapture log;
    ChouZuanShi* machine = open(0, 500);
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(text(machine, "AtlasLabel_xiaohao"), "");
    tapOn(machine, "Button_choujiang");
    EXPECT_EQ(net.count(), 0u);
    // This child is the offer that appears when diamonds are too few, as the next test shows. With
    // 500 diamonds and no price it must stay away: a missing stake is not a shortage.
    EXPECT_EQ(root->getChildByName(GameScene::kLibaoName), nullptr);
    EXPECT_EQ(player()->getZuanshi(), 500);
    EXPECT_TRUE(log.contains("data table xml/chouzuanshi.xml, row 1, column consume: \"\" is no price (a whole "
                             "number from 1 to 10000000); it is not sold"));
    EXPECT_TRUE(log.contains("ChouZuanShi: draw 1 has no price; it is not sold"));
}

TEST_F(ChouZuanShiTest, DrawsUsedUpTooFewDiamondsRefusalsAndFailuresTakeNothing)
{
    // Draw 5 stakes row 5.
    ChouZuanShi* machine = open(4, 199);
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(text(machine, "AtlasLabel_xiaohao"), "200");
    tapOn(machine, "Button_choujiang");
    EXPECT_EQ(net.count(), 0u) << "199 diamonds are too few";
    EXPECT_NE(root->getChildByName(GameScene::kLibaoName), nullptr);
    root->removeLibao();
    advance(0.0f);
    nextPrompt();

    setDiamonds(500);
    tapOn(machine, "Button_choujiang");
    // A refusal still carries the server's count. The player object held 4 and takes over 5, which
    // is what makes the next tap find the draws used up without asking the server.
    answerOnly(kPath, "userID=7&caozuo=1", R"({"result":[{"status":0,"message":"今日抽奖次数已用完","chouzuanshi_num":5}]})");
    EXPECT_EQ(prompted(root), "今日抽奖次数已用完");
    EXPECT_EQ(player()->chouzuanshiNum, 5) << "the server's count stands";
    EXPECT_EQ(player()->getZuanshi(), 500);
    nextPrompt();

    // Used up: nothing is sent, the labels say 0, the hint goes.
    tapOn(machine, "Button_choujiang");
    EXPECT_EQ(net.count(), 0u);
    EXPECT_EQ(prompted(root), word("choujiangcishuyongwan"));
    advance(0.0f);
    EXPECT_EQ(text(machine, "AtlasLabel_xiaohao"), "0");
    EXPECT_EQ(text(machine, "AtlasLabel_zuishaokede"), "0");
    EXPECT_EQ(text(machine, "AtlasLabel_shengyucishu"), "0");
    nextPrompt();

    // Setting the count back to 0 makes draws possible again, for the failure cases that follow.
    player()->chouzuanshiNum = 0;
    tapOn(machine, "Button_choujiang");
    ASSERT_EQ(net.count(), 1u);
    net.fail(0);
    net.clear();
    advance(0.0f);
    EXPECT_EQ(prompted(root), word("huoqushujushibai"));
    tapOn(machine, "Button_choujiang");
    // Valid JSON whose result entry is a string where an object is expected. That this tap can be
    // answered at all also shows that the failed request before it does not block a new draw.
    answerOnly(kPath, "userID=7&caozuo=1", R"({"result":["booked"]})");
    EXPECT_EQ(player()->getZuanshi(), 500);
    EXPECT_EQ(machine->getLampMode(), ChouZuanShi::kIdle);
    // A draw the server counted but booked nothing with stores nothing and spins nothing.
    tapOn(machine, "Button_choujiang");
    // The reply has status 1 and a prize of 30 but no booked object. A prize by itself pays
    // nothing, so the balance stays 500 and the lamps stay idle.
    answerOnly(kPath, "userID=7&caozuo=1", R"({"result":[{"status":1,"message":"","chouzuanshi_num":1,"prize":30}]})");
    EXPECT_EQ(player()->getZuanshi(), 500);
    EXPECT_EQ(storedDiamonds(), 500);
    EXPECT_EQ(machine->getLampMode(), ChouZuanShi::kIdle);
}

// What is stored is the server's booking: the prize shown is the one it drew.
TEST_F(ChouZuanShiTest, TheDrawStoresExactlyWhatTheServerBooked)
{
    ChouZuanShi* machine = open(0, 100);
    ASSERT_NE(machine, nullptr);
    spin(machine, 1, 10, 30);
    EXPECT_EQ(player()->getZuanshi(), 120);
    EXPECT_EQ(storedDiamonds(), 120);
    EXPECT_EQ(machine->getPrize(), 30);
    ASSERT_TRUE(runReels(machine));
    advance(0.25f);
    EXPECT_EQ(digits(machine), "00030");
    // After the stop the label climbs from 90 to 120, within 1.5 seconds. Had the count-up paid
    // the prize itself, the stored balance would end at 150.
    advance(kFrame, 90);
    EXPECT_EQ(player()->getZuanshi(), 120) << "the count-up only shows it";
    EXPECT_EQ(text(machine, "AtlasLabel_wjzssz01"), "120");
}

} // namespace
