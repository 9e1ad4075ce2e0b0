#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/text/TextFieldTTF.h"
#include "hostkit/PngWriter.h"
#include "tests/render/text/LabelFixture.h"
#include "tests/support/GameFont.h"

namespace {

using engine::TextFieldTTF;

class TextFieldRenderTest : public texttest::LabelFixture {
protected:
    // A field in the game font with its bottom-left corner at (x, y).
    static TextFieldTTF* gameField(float x, float y)
    {
        TextFieldTTF* field = TextFieldTTF::create("type here", "", 40);
        EXPECT_TRUE(field->setTTFConfig(engine::TTFConfig(testsupport::kGameFontFile, 40)));
        field->setAnchorPoint(engine::Vec2::ZERO);
        field->setPosition(x, y);
        return field;
    }

    // Lit pixels in a band of rows (GL coordinates) and their brightest red.
    struct Lit {
        int count = 0;
        int maxRed = 0;
    };
    Lit litIn(int y, int height) const
    {
        const std::vector<uint8_t> band = readRegion(0, y, 850, height);
        Lit lit;
        for (size_t i = 0; i < band.size(); i += 4) {
            if (band[i] > 24) {
                ++lit.count;
                lit.maxRed = std::max<int>(lit.maxRed, band[i]);
            }
        }
        return lit;
    }
};

TEST_F(TextFieldRenderTest, PlaceHolderInputAndBulletsAreDrawn)
{
    engine::Node* root = engine::Node::create();
    TextFieldTTF* empty = gameField(20, 400);
    TextFieldTTF* plain = gameField(20, 250);
    plain->setString("abc");
    TextFieldTTF* secret = gameField(20, 100);
    secret->setSecureTextEntry(true);
    secret->setString("abc");
    root->addChild(empty);
    root->addChild(plain);
    root->addChild(secret);
    renderOnBlack(root);
    // To look at it: SAVLEN_TEST_SCREENSHOTS names a folder.
    if (const char* folder = std::getenv("SAVLEN_TEST_SCREENSHOTS")) {
        hostkit::writePng(std::string(folder) + "/textfields.png", 850, 510, surface()->readPixels());
    }

    const Lit placeHolder = litIn(400, 60);
    EXPECT_GT(placeHolder.count, 100);
    EXPECT_LE(placeHolder.maxRed, 128); // grey
    const Lit input = litIn(250, 60);
    EXPECT_GT(input.count, 100);
    EXPECT_GT(input.maxRed, 240); // white
    // Three bullets: small round dots, one letter each, far less ink than the letters.
    EXPECT_EQ(secret->getLimitShowCount(), 3);
    const Lit bullets = litIn(100, 60);
    EXPECT_GT(bullets.count, 30);
    EXPECT_LT(bullets.count, input.count);
}

} // namespace
