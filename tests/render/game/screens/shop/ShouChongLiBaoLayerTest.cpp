/*
 * Checks the gift and shortage pop-up that the root layer shows, in its look, its prompt and its
 * two buttons. The root puts it up under a fixed name, and the tests find it again by that name
 * after every call. The kind and the shortage flag passed to the root decide which picture and
 * which prompt appear.
 */
#include <gtest/gtest.h>

#include "game/root/GameScene.h"
#include "game/screens/shop/ShopScene.h"
#include "game/screens/shop/ShouChongLiBaoLayer.h"
#include "tests/render/game/screens/shop/ShopScreenTest.h"

namespace {

using shoptest::ShopScreenTest;

class ShouChongLiBaoLayerTest : public ShopScreenTest {
protected:
    // Looks the pop-up up afresh each time, so it follows a replacement and gives null when none
    // is there.
    ShouChongLiBaoLayer* gift() const
    {
        return dynamic_cast<ShouChongLiBaoLayer*>(root->getChildByName(GameScene::kLibaoName));
    }
};

TEST_F(ShouChongLiBaoLayerTest, TheMenuShowsTheGiftAndAShortageTheNoticeWithItsPrompt)
{
    root->showShouChongLiBao(2, false, 1);
    ASSERT_NE(gift(), nullptr);
    EXPECT_EQ(gift()->getLocalZOrder(), GameScene::kZLibaoTop);
    EXPECT_EQ(gift()->getType(), 2);
    EXPECT_TRUE(shown(gift(), "Image_sclb"));
    EXPECT_FALSE(shown(gift(), "Image_zsbz"));
    EXPECT_EQ(prompted(root), "");
    advance(0.0f);
    drawScene("ShouChongLiBaoLayerTest.gift.png");

    // The flag is now true: the same kind swaps the gift picture for the notice and adds the
    // prompt, and a single pop-up remains.
    root->showShouChongLiBao(2, true, 0);
    EXPECT_EQ(children<ShouChongLiBaoLayer>().size(), 1u) << "not stacked";
    EXPECT_FALSE(shown(gift(), "Image_sclb"));
    EXPECT_TRUE(shown(gift(), "Image_zsbz"));
    EXPECT_EQ(prompted(root), word("zuanshibuzu"));
    drawScene("ShouChongLiBaoLayerTest.shortage.png");
}

TEST_F(ShouChongLiBaoLayerTest, OtherKindsKeepTheLayoutsLookAndPromptByKind)
{
    struct Case {
        int kind;
        const char* prompt;
    };
    // Kind 1 prompts for coins and kind 3 not at all; neither swaps the picture as kind 2 does.
    const Case cases[] = {{1, "jinbibuzu"}, {3, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        root->showShouChongLiBao(c.kind, true, 0);
        ASSERT_NE(gift(), nullptr);
        EXPECT_EQ(gift()->getType(), c.kind);
        EXPECT_TRUE(shown(gift(), "Image_sclb")) << "as the layout has it";
        EXPECT_FALSE(shown(gift(), "Image_zsbz"));
        EXPECT_EQ(prompted(root), c.prompt != nullptr ? word(c.prompt) : "");
        root->removeLibao();
        advance(0.0f);
        // Together 3.6 s pass, so the coin prompt is gone before kind 3 expects an empty text.
        nextPrompt();
        advance(2.5f);
    }
}

TEST_F(ShouChongLiBaoLayerTest, TheTopUpButtonOpensTheVipScreenAndCloseOnlyCloses)
{
    root->showShouChong();
    ASSERT_NE(gift(), nullptr);
    EXPECT_EQ(gift()->getLocalZOrder(), GameScene::kZPopup);
    EXPECT_TRUE(shown(gift(), "Image_sclb"));
    advance(0.0f);
    tapOn(gift(), "Button_53");
    EXPECT_NE(only<ShopScene>(), nullptr);
    // The pop-up is checked for removal only after a frame has passed.
    advance(0.0f);
    EXPECT_TRUE(children<ShouChongLiBaoLayer>().empty());

    root->showShouChongLiBao(2, false, 0);
    advance(0.0f);
    tapOn(gift(), "Button_guanbi");
    advance(0.0f);
    EXPECT_TRUE(children<ShouChongLiBaoLayer>().empty());
    // This is the screen opened by the first button; closing the pop-up neither removed it nor
    // added another.
    EXPECT_EQ(children<ShopScene>().size(), 1u);
}

} // namespace
