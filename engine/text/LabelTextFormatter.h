#pragma once

namespace engine {

class Label;

// Places the letters of an atlas label: one record per text position, line by line
// from the top, in whole pixels, then converted to points. Works on the label's own
// fields and keeps no state.
class LabelTextFormatter {
public:
    // Lays out the label's UTF-16 text as it stands and sets the label's content size.
    // False for an empty text.
    static bool createStringSprites(Label& label);
    // Inserts newlines into the label's UTF-16 text where a line grows wider than the
    // label's wrap width: between words, or between two CJK characters, where a word
    // ends unless none does on the line (hostkit::WordBreaks). A word wider than the line
    // is not broken. The caller lays the text out again.
    static bool multilineText(Label& label);
    // Shifts each line right for centre and right alignment in the content width.
    static bool alignText(Label& label);
};

} // namespace engine
