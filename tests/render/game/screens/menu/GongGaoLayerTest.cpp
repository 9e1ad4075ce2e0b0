/*
 * Opens the notice board over the root layer and answers its text request by hand, checking what
 * the board shows and when it leaves the scene. Opening the board sends the request, so the
 * channel is set before it is shown. Closing before the reply only hides the board until the reply
 * has come, while a frame run afterwards lets it be removed.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/director/Director.h"
#include "engine/widgets/Widget.h"
#include "game/core/LoadNotice.h"
#include "game/net/ChannelFunctions.h"
#include "game/screens/menu/GongGaoLayer.h"
#include "game/net/WaitOverlay.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::ui::Widget;
using roottest::RootLayerTest;

class GongGaoLayerTest : public RootLayerTest {
protected:
    void SetUp() override
    {
        RootLayerTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the board would be opened on a half-built scene.
        if (HasFatalFailure()) {
            return;
        }
        channelString = "ios";
        // Requests made while the scene was set up are dropped, so the board's own is number 0.
        net.clear();
        root->showGongGao();
        board = only<GongGaoLayer>();
        ASSERT_NE(board, nullptr);
    }
    void TearDown() override
    {
        // The channel is a global and would otherwise carry over into other tests.
        channelString.clear();
        RootLayerTest::TearDown();
    }
    void close() { board->buttonCallBack(find(board, "Button_guanbi"), Widget::TouchEventType::ENDED); }

    GongGaoLayer* board = nullptr;
};

TEST_F(GongGaoLayerTest, AsksForTheChannelsTextWithoutTheWaitingOverlay)
{
    ASSERT_EQ(net.count(), 1u);
    EXPECT_EQ(net.path(0), "user/gonggao.lua");
    EXPECT_EQ(net.body(0), "channel=ios");
    EXPECT_FALSE(WaitOverlay::getInstance()->isShown());
    EXPECT_EQ(board->getLocalZOrder(), 2);
    // Empty from the start: no sample text from the layout may show while the request is under
    // way.
    EXPECT_EQ(text(board, "Label_ggwb01"), "");
}

TEST_F(GongGaoLayerTest, TheReplyFillsOrLeavesAndRemovesOnlyAClosedBoard)
{
    // The flag stays tells whether the board is still in the scene one frame after the reply;
    // visible is looked at only if it is. A board closed after its reply stays, merely hidden,
    // while one closed before it is removed.
    struct Case {
        const char* what;
        bool closeBefore;
        bool closeAfter;
        bool failed;
        std::string reply;
        const char* shown;
        bool stays;
        bool visible;
        bool unloaded;
    };
    // The last column: the board says the text could not be loaded.
    const Case cases[] = {
        {"status 1", false, false, false, R"({"result":[{"status":1,"info":"Hi"}]})", "Hi", true, true, false},
        {"info is plain text", false, false, false, R"({"result":[{"status":1,"info":"%s%n 100%"}]})", "%s%n 100%",
            true, true, false},
        {"status 0", false, false, false, R"({"result":[{"status":0,"info":"no"}]})", "", true, true, true},
        {"not JSON", false, false, false, "<html>", "", true, true, true},
        {"info not text", false, false, false, R"({"result":[{"status":1,"info":7}]})", "", true, true, true},
        {"request failed", false, false, true, "", "", true, true, true},
        {"closed before the reply", true, false, false, R"({"result":[{"status":1,"info":"Hi"}]})", "Hi", false, false,
            false},
        {"closed before a failure", true, false, true, "", "", false, false, true},
        {"closed after the reply", false, true, false, R"({"result":[{"status":1,"info":"Hi"}]})", "Hi", true, false,
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case uses the board from SetUp; later ones open their own, since each case
        // ends with the pointer cleared.
        if (board == nullptr) {
            root->showGongGao();
            board = only<GongGaoLayer>();
            ASSERT_NE(board, nullptr);
        }
        if (c.closeBefore) {
            close();
            EXPECT_FALSE(board->isVisible()) << "hidden at once";
        }
        // The newest request belongs to the board just opened; answered ones stay in the list.
        const size_t request = net.count() - 1;
        if (c.failed) {
            net.fail(request);
        } else {
            net.answer(request, c.reply);
        }
        // Readable even in the cases closed beforehand, because the board goes only with the frame
        // advanced below. That is also why the label and the notice are checked first.
        EXPECT_EQ(text(board, "Label_ggwb01"), c.shown);
        EXPECT_EQ(LoadNotice::shownOn(dynamic_cast<engine::ui::Widget*>(find(board, "Image_wdhy01"))), c.unloaded);
        if (c.unloaded && !c.closeBefore) {
            drawScene("GongGaoLayerTest.unloaded.png");
        }
        if (c.closeAfter) {
            close();
        }
        advance(0.0f);
        EXPECT_EQ(only<GongGaoLayer>() == board, c.stays);
        if (c.stays) {
            EXPECT_EQ(board->isVisible(), c.visible);
            // Taken out by hand so that the next case finds a single board.
            board->removeFromParent();
        }
        board = nullptr;
    }
}

TEST_F(GongGaoLayerTest, TheBoardDropsFromTheTopAndRestsAtItsLayoutPlace)
{
    Widget* panel = dynamic_cast<Widget*>(find(board, "Image_wdhy01"));
    ASSERT_NE(panel, nullptr);
    const float top = engine::Director::getInstance()->getWinSize().height;
    EXPECT_FLOAT_EQ(panel->getPositionY(), top);
    // A frame of no length lets the drop begin, so that the times after it count from its start.
    advance(0.0f);
    advance(0.2f);
    EXPECT_LT(panel->getPositionY(), top);
    advance(0.2f);
    // Taken 0.4 s into the drop, when it should be over. The later check compares against this
    // value, so a board still moving would fail there.
    const float home = panel->getPositionY();
    EXPECT_LT(home, top - 100.0f);
    advance(0.5f);
    EXPECT_FLOAT_EQ(panel->getPositionY(), home) << "at rest from 0.4 s";
    net.answer(0, R"({"result":[{"status":1,"info":"今日新菜：麻辣香锅上线！\n每天登录领体力。"}]})");
    drawScene("GongGaoLayerTest.board.png");
}

} // namespace
