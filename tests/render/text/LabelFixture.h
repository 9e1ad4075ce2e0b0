#pragma once

#include <string>
#include <vector>

#include "engine/text/Label.h"
#include "tests/render/text/TextRenderTest.h"

namespace texttest {

// Labels over a bitmap font of fixed metrics, so that layouts can be checked to the
// pixel: line height 20; letters, digits and most ASCII signs 10 x 16 with advance
// 10; '~' 14 wide with advance 10; the space advances 10 and has no picture; the CJK
// characters of kCjk are 20 x 20 with advance 20; the pair "AV" is kerned by -2.
// No other character is in the font.
class LabelFixture : public TextRenderTest {
protected:
    static constexpr const char* kCjk = "中文字体大小";

    void TearDown() override;

    // The description file (written on first use).
    const std::string& layoutFont();
    // A label on the layout font with the text and box, laid out.
    engine::Label* bitmapLabel(const std::string& text, unsigned width = 0, unsigned height = 0,
        engine::TextHAlignment hAlignment = engine::TextHAlignment::LEFT,
        engine::TextVAlignment vAlignment = engine::TextVAlignment::TOP);

    // The text as laid out (with the newlines a wrap inserted).
    static std::string drawnText(const engine::Label& label);
    static const engine::Label::LetterInfo& letterAt(const engine::Label& label, int index);
    // Clears to black, visits the node as a frame's root and renders.
    void renderOnBlack(engine::Node* root);

private:
    std::string _layoutFont;
};

// Counts the layouts of a label.
class CountingLabel : public engine::Label {
public:
    static CountingLabel* create();
    void updateContent() override;
    int layouts = 0;
};

} // namespace texttest
