/*
 * Checks how the upgrade screen's detail panel turns a level record or a placed decoration into
 * effect rows, prices, pictures and a rental clock, and how the decoration picker fills a slot.
 * The first test feeds the row arithmetic directly; the others set up UserData, open the screen,
 * expand a card and tap through to its detail. Slots and server time are shared through UserData,
 * so a change made there behind the screen's back shows only after a refresh or a tick.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/StringUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Widget.h"
#include "game/screens/shop/GuangGaoLayer.h"
#include "game/core/PromptBubble.h"
#include "game/screens/home/ShengJi.h"
#include "game/player/UserData.h"
#include "game/screens/home/ZhuangShiLayer.h"
#include "tests/render/game/screens/home/DecorationScreenTest.h"

namespace {

using engine::ui::Widget;
// Kind indices as the upgrade screen takes them. In these tests kind 1 is served by decoration
// slot 2 and kind 7 by slot 3, while kind 3 has no slot and is upgraded by level.
const int kDianshi = 1;
const int kDiaodeng = 7;
const int kDcl = 3;

TEST(ShengJiEffectRowTest, RowsComeFromThePercentsOrFromTheValueTimesTheQuality)
{
    ShengJiData record;
    record.baifenbi = 10;
    record.nextBaifenbi = 15;
    record.maxBaifenbi = 50;
    // The quality of the placed decoration and the effect's value per quality step, with the
    // number text and the two bar percents they must give.
    struct Case {
        int jiacheng;
        int value; // -1: no value
        const char* number;
        int front;
        int back;
    };
    // The numbers read "now→next%" (';' draws the arrow, ':' the percent); nothing placed
    // reads "0→3%", never a bare "→0%"; the best decoration has no next step.
    const Case cases[] = {{0, -1, "10;15:", 20, 30}, {2, 3, "6;9:", 20, 30}, {2, 5, "10;15:", 33, 50},
        {0, 3, "0;3:", 0, 10}, {0, 5, "0;5:", 0, 16}, {5, 3, "15:", 50, 60}};
    // Without a value the bars are shares of maxBaifenbi: 10 and 15 of 50 give 20 and 30. With a
    // value the expected bars are shares of 30: quality 2 times 5 is 10, the next step 15, so 33
    // (cut down) and 50. At quality 5 the number has no next step, yet the back bar still reads 18
    // of 30, or 60.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.jiacheng) + " x " + std::to_string(c.value));
        // A null value selects the percents of the record; otherwise the quality times the value
        // counts and those percents are left aside.
        const ShengJi::EffectRow row = ShengJi::effectRow(record, c.jiacheng, c.value < 0 ? nullptr : &c.value);
        EXPECT_EQ(row.number, c.number);
        EXPECT_EQ(row.front, c.front);
        EXPECT_EQ(row.back, c.back);
    }
    record.nextBaifenbi = 0;
    EXPECT_EQ(ShengJi::effectRow(record, 0, nullptr).number, "10:") << "the top level has no next";
    record.maxBaifenbi = 0;
    const ShengJi::EffectRow empty = ShengJi::effectRow(record, 0, nullptr);
    EXPECT_EQ(empty.front, 0) << "no top level: no bar rather than a division by zero";
    EXPECT_EQ(empty.back, 0);
    // Values are split at semicolons and empty pieces are skipped, so leading, doubled or trailing
    // ones add no zero.
    EXPECT_EQ(ShengJi::xianshiValues("3;5"), (std::vector<int>{3, 5}));
    EXPECT_EQ(ShengJi::xianshiValues(";4;;"), (std::vector<int>{4}));
    EXPECT_TRUE(ShengJi::xianshiValues("").empty());
}

// The upgrade screen's detail panel and decoration picker, reached with real taps.
class ShengJiDetailTest : public decorationtest::DecorationScreenTest {
protected:
    void SetUp() override
    {
        DecorationScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        startAt(7);
        // Emptied so that a test meets only the decorations it places itself.
        for (int slot = 1; slot <= 5; ++slot) {
            player->setZhuangshiZhuangtai(slot, 0);
        }
    }
    void open()
    {
        root->createShengJi();
        screen = root->getShengJi();
        ASSERT_NE(screen, nullptr);
        settle();
    }
    // The cards repeat the same node names, so a search has to start at the panel of one kind.
    Widget* inKind(int index, const std::string& name) const
    {
        return dynamic_cast<Widget*>(find(screen->kindPanel(index), name));
    }
    Widget* board() const { return screen->detailBoard(); }
    Widget* detail(const std::string& name) const { return dynamic_cast<Widget*>(find(board(), name)); }
    Widget* row(int n, const std::string& name) const
    {
        return dynamic_cast<Widget*>(find(detail(engine::formatString("Image_sjtjjd0%d", n)), name));
    }
    // The percent is cut to a whole number, so a third reads 33. A missing bar gives -1, which no
    // expected value equals.
    int bar(int n, const char* name) const
    {
        const auto* loading = dynamic_cast<engine::ui::LoadingBar*>(row(n, name));
        return loading != nullptr ? static_cast<int>(loading->getPercent()) : -1;
    }
    // The texture cache hands out one texture per file, so comparing pointers tells which picture
    // is shown.
    bool showsPicture(Widget* picture, const std::string& file) const
    {
        const auto* sprite = picture != nullptr ? dynamic_cast<engine::Sprite*>(picture->getVirtualRenderer()) : nullptr;
        return sprite != nullptr && sprite->getTexture() == engine::TextureCache::getInstance()->addImage(file);
    }
    // The card expanded, then its detail button.
    void openDetail(int index)
    {
        // The detail button sits in the expanded part of the card, so the card has to be tapped
        // open first, and a frame drawn before the second tap.
        tapWidget(inKind(index, "Image_tu"));
        advance(kFrame);
        renderFrame(scene);
        Widget* button = dynamic_cast<Widget*>(find(inKind(index, "Panel_dadj"), "Button_407"));
        ASSERT_TRUE(shown(button));
        tapWidget(button);
        advance(kFrame);
        renderFrame(scene);
        ASSERT_TRUE(shown(dynamic_cast<Widget*>(find(screen, "Panel_xiangqing"))));
    }
    int detailStars() const
    {
        int count = 0;
        for (int n = 1; n <= 5; ++n) {
            count += shown(dynamic_cast<Widget*>(find(detail("Panel_dadj"), engine::formatString("Image_xiaodj0%d", n))))
                ? 1
                : 0;
        }
        return count;
    }
    // Null while no picker is open, which the tests also use to see that it was refused or closed.
    ZhuangShiLayer* picker() const { return dynamic_cast<ZhuangShiLayer*>(screen->getChildByName("zhuangshilayer")); }

    ShengJi* screen = nullptr;
};

TEST_F(ShengJiDetailTest, ATelevisionWithAQualityTwoDecorationDrivesBothRowsAndItsClock)
{
    own(2010, 7200, true); // a type-2 decoration of quality 2
    player->setZhuangshiZhuangtai(2, 2010);
    open();
    openDetail(kDianshi);
    EXPECT_EQ(screen->getXiangqingIndex(), kDianshi);
    // The two rows use the values 3 and 5: quality 2 gives 6 and 10 now, and quality 3 would give
    // 9 and 15.
    EXPECT_EQ(text(detail("Image_sjtjjd01"), "AtlasLabel_sjs1_0"), "6;9:");
    EXPECT_EQ(bar(1, "ProgressBar_sjtjt02"), 20);
    EXPECT_EQ(bar(1, "ProgressBar_sjtjt01"), 30);
    EXPECT_EQ(text(detail("Image_sjtjjd02"), "AtlasLabel_sjs1_0"), "10;15:");
    EXPECT_EQ(bar(2, "ProgressBar_sjtjt02"), 33);
    EXPECT_EQ(bar(2, "ProgressBar_sjtjt01"), 50);
    EXPECT_EQ(detailStars(), 2);
    EXPECT_TRUE(showsPicture(detail("Image_xq_tu"), "zhuangshi/zs2010_s.png"));
    EXPECT_TRUE(shown(detail("Button_hj01")));
    EXPECT_TRUE(shown(detail("Image_djdjs02")));
    EXPECT_FALSE(shown(detail("Button_sj01"))) << "a slot buys no levels";
    EXPECT_FALSE(shown(detail("AtlasLabel_djdj01")));
    // The test's clock and the player's server time move together. 7200 - 61 leaves 7139 seconds,
    // which is 1:58:59, and the second of frames lets the label catch up.
    now += 61;
    player->serverTime += 61;
    advance(1.0f);
    EXPECT_EQ(text(board(), "Label_djdjs01"), "1:58:59");
    drawScene("shengji_detail_dianshi.png");

    // Without the decoration the television's rows fall to nothing.
    player->setZhuangshiZhuangtai(2, 0);
    // The slot was emptied without the screen's knowledge, so the panel is asked to fill itself
    // again; with -1 it stays on the television. Quality 0 leaves the front bars at 0 and the back
    // bars at 3 and 5 of 30, so 10 and 16.
    screen->showXiangQing(-1);
    EXPECT_EQ(text(detail("Image_sjtjjd01"), "AtlasLabel_sjs1_0"), "0;3:");
    drawScene("shengji_detail_dianshi_bare.png");
    EXPECT_EQ(bar(1, "ProgressBar_sjtjt02"), 0);
    EXPECT_EQ(bar(1, "ProgressBar_sjtjt01"), 10);
    EXPECT_EQ(bar(2, "ProgressBar_sjtjt01"), 16);
    EXPECT_TRUE(showsPicture(detail("Image_xq_tu"), "daojushengji/icon/dianshi01.png"));
    EXPECT_FALSE(shown(detail("Image_djdjs02")));
}

TEST_F(ShengJiDetailTest, AnExpiredPlacedDecorationReadsZeroNeverANegativeTime)
{
    own(2010, 100, true);
    player->setZhuangshiZhuangtai(2, 2010);
    open();
    openDetail(kDianshi);
    // 500 seconds into a rental of 100 would be 400 below zero; the label has to stop at nought.
    player->serverTime += 500;
    advance(1.0f);
    EXPECT_EQ(text(board(), "Label_djdjs01"), "0:00:00");
}

TEST_F(ShengJiDetailTest, AFurnishingWithoutSlotShowsItsLevelPriceAndOneRow)
{
    // A bought cooker: its next level has a price (the first level is free).
    player->addChuju(kDcl, 2 - player->getChuju(kDcl));
    open();
    openDetail(kDcl);
    const ShengJiData* record = screen->data(kDcl);
    ASSERT_GT(record->jinbi, 0);
    ASSERT_GT(record->zuanshi, 0);
    EXPECT_TRUE(shown(detail("Button_sj01")));
    // The tags carry the kind to the buttons' handler: 3 on the upgrade button and 203 on the
    // finish-now button.
    EXPECT_EQ(detail("Button_sj01")->getTag(), kDcl);
    EXPECT_EQ(detail("Button_xzwc01")->getTag(), kDcl + 200);
    EXPECT_EQ(text(board(), "AtlasLabel_sjxh01"), std::to_string(record->jinbi));
    EXPECT_TRUE(shown(detail("Image_jbtp01")));
    EXPECT_FALSE(shown(detail("Button_hj01")));
    EXPECT_FALSE(shown(detail("Label_sjtj02"))) << "the cooker has one effect";
    EXPECT_EQ(text(board(), "Label_sjtj01"), record->miaoshu);
    EXPECT_TRUE(shown(detail("AtlasLabel_djdj01")));
    // Bought from the detail: the panel turns to the running upgrade's diamonds.
    player->addJinbi(record->jinbi + 10 - player->getJinbi());
    // The player holds ten coins more than the price, so this purchase goes through. The same
    // price label then changes from coins to diamonds while the upgrade runs.
    tapWidget(detail("Button_sj01"));
    advance(kFrame);
    EXPECT_TRUE(shown(detail("Button_xzwc01")));
    EXPECT_TRUE(shown(detail("Image_zstp01")));
    EXPECT_FALSE(shown(detail("Image_jbtp01")));
    EXPECT_EQ(text(board(), "AtlasLabel_sjxh01"), std::to_string(record->zuanshi));
}

TEST_F(ShengJiDetailTest, NothingToPickOffersThePacksAndSaysSo)
{
    open();
    openDetail(kDiaodeng);
    // The player owns nothing for slot 3, so an empty picker must not open; the pack offer and the
    // prompt come in its place.
    tapWidget(detail("Button_hj01"));
    advance(kFrame);
    EXPECT_EQ(picker(), nullptr);
    EXPECT_EQ(children<GuangGaoLayer>().size(), 1u);
    EXPECT_NE(prompts().find("还没有装饰"), std::string::npos) << prompts();
}

TEST_F(ShengJiDetailTest, ThePickerListsTheSlotsUnexpiredDecorationsAndPlacesOne)
{
    // One decoration for each case: 2017 fits the slot and has time left, 2018 fits but has run
    // out, and 2010 belongs to slot 2. Only the first may be listed.
    own(2017, 3661, false);
    own(2018, 0, true);    // ran out
    own(2010, 500, false); // another slot
    open();
    openDetail(kDiaodeng);
    tapWidget(detail("Button_hj01"));
    settle();
    ZhuangShiLayer* list = picker();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isEmpty());
    ASSERT_EQ(list->getListed().size(), 1u);
    EXPECT_EQ(list->getListed().front().id, 2017);
    auto* lamp = dynamic_cast<Widget*>(find(list, "ScrollView_ckzsg01")->getChildByTag(2017));
    ASSERT_TRUE(shown(lamp));
    // The picker writes the time with the blank before each colon, unlike the wording on the
    // storehouse's cells.
    EXPECT_EQ(text(lamp, "Label_zssx01"), "1 :01 :01");
    EXPECT_TRUE(shown(dynamic_cast<Widget*>(lamp->getChildByName("Image_wsy"))));
    EXPECT_FALSE(shown(dynamic_cast<Widget*>(find(list, "Button_cksc01"))));
    drawScene("shengji_picker.png");

    auto* box = dynamic_cast<engine::ui::CheckBox*>(lamp->getChildByName("CheckBox_zszb01"));
    ASSERT_NE(box, nullptr);
    tapWidget(box);
    advance(kFrame);
    // Ticking the box places the decoration at once, before the picker is closed.
    EXPECT_EQ(player->getZhuangshiZhuangtai(3), 2017);
    EXPECT_TRUE(box->getSelectedState());

    // Closing refreshes the detail: the lamp's picture and rental clock.
    tapWidget(dynamic_cast<Widget*>(find(list, "Image_ck02")->getChildByName("Button_guanbi")));
    advance(kFrame, 2);
    EXPECT_EQ(picker(), nullptr);
    EXPECT_TRUE(showsPicture(detail("Image_xq_tu"), "zhuangshi/zs2017_s.png"));
    EXPECT_TRUE(shown(detail("Image_djdjs02")));
    // Decoration 2017 gives one star. The card on the board takes the large picture, and the
    // detail the one ending in _s.
    EXPECT_EQ(detailStars(), 1);
    EXPECT_TRUE(showsPicture(inKind(kDiaodeng, "Image_tu"), "zhuangshi/zs2017.png"));
}

} // namespace
