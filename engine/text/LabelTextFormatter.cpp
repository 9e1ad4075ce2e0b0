#include "engine/text/LabelTextFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/UnicodeUtils.h"
#include "engine/director/Director.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/Label.h"
#include "hostkit/WordBreaks.h"

namespace engine {

namespace {

using UnicodeUtils::isCJKUnicode;
using UnicodeUtils::isUnicodeSpace;

// The unit as UTF-8 for the log; half of a surrogate pair as its code.
std::string printable(char16_t unit)
{
    std::string text;
    if (UnicodeUtils::UTF16ToUTF8(std::u16string(1, unit), text) && !text.empty()) {
        return text;
    }
    char code[16];
    std::snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned>(unit));
    return code;
}

void append(std::vector<char16_t>& to, const std::vector<char16_t>& units)
{
    to.insert(to.end(), units.begin(), units.end());
}

// State of the wrap walk: the text written so far, the word being read (with where
// in the text each of its units stands) and where the word and the line began (label
// x, scaled).
struct WrapState {
    std::vector<char16_t> output;
    std::vector<char16_t> word;
    std::vector<int> wordAt;
    bool wordStarted = false;
    bool lineStarted = false;
    float startOfWord = -1.0f;
    float startOfLine = -1.0f;

    void startWordAt(float x)
    {
        startOfWord = x;
        wordStarted = true;
    }
    void add(char16_t unit, int at)
    {
        word.push_back(unit);
        wordAt.push_back(at);
    }
    // The word goes to the output as it is.
    void flushWord()
    {
        append(output, word);
        word.clear();
        wordAt.clear();
    }
    // The word goes out, ended by a line break; the next character opens a line.
    void breakLineAfterWord()
    {
        UnicodeUtils::trimUTF16Vector(word);
        word.push_back(u'\n');
        flushWord();
        wordStarted = lineStarted = false;
        startOfWord = startOfLine = -1.0f;
    }
    // The word's first units end the line; the rest, from x, opens the next one.
    void breakLineInsideWord(size_t kept, float x)
    {
        output.insert(output.end(), word.begin(), word.begin() + static_cast<std::ptrdiff_t>(kept));
        output.push_back(u'\n');
        word.erase(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(kept));
        wordAt.erase(wordAt.begin(), wordAt.begin() + static_cast<std::ptrdiff_t>(kept));
        startOfWord = startOfLine = x;
        wordStarted = lineStarted = true;
    }
    // The word, still being read, will start the next line.
    void moveWordToNextLine()
    {
        if (UnicodeUtils::lastIndexNotEqual(output, u' ') != -1) {
            UnicodeUtils::trimUTF16Vector(output);
        } else {
            output.clear();
        }
        if (!output.empty()) {
            output.push_back(u'\n');
        }
        lineStarted = false;
        startOfLine = -1.0f;
    }
};

// The last unit of the word being read before which a line may break without splitting
// a word (a CJK character where a word ends before it); 0 when there is none.
size_t lastWholeWordCut(const WrapState& state, const std::u16string& text, const std::vector<char>& splits)
{
    for (size_t j = state.word.size(); j-- > 1;) {
        const auto at = static_cast<size_t>(state.wordAt[j]);
        if (isCJKUnicode(text[at]) && splits[at - 1] == 0) {
            return j;
        }
    }
    return 0;
}

} // namespace

bool LabelTextFormatter::createStringSprites(Label& label)
{
    label._limitShowCount = 0;
    const std::u16string& text = label._utf16String;
    if (text.empty() || label._fontAtlas == nullptr) {
        return false;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float lineHeight = label._commonLineHeight;

    auto totalHeight = static_cast<unsigned>(lineHeight * static_cast<float>(label._currNumLines));
    int nextY = static_cast<int>(totalHeight);
    if (label._labelHeight > 0) {
        const float heightPx = scale * static_cast<float>(label._labelHeight);
        if (static_cast<float>(totalHeight) > heightPx && lineHeight > 0.0f) {
            // Only whole lines fit.
            totalHeight =
                static_cast<unsigned>(lineHeight * static_cast<float>(static_cast<int>(heightPx / lineHeight)));
        }
        switch (label._vAlignment) {
        case TextVAlignment::TOP:
            nextY = static_cast<int>(heightPx);
            break;
        case TextVAlignment::CENTER:
            nextY = static_cast<int>((heightPx + static_cast<float>(totalHeight)) / 2.0f);
            break;
        case TextVAlignment::BOTTOM:
            nextY = static_cast<int>(totalHeight);
            break;
        }
    }

    int nextX = 0;
    int longestLine = 0;
    int lastAdvance = 0;
    float lastWidth = 0.0f;
    bool endsInLetter = false;
    const auto length = static_cast<int>(text.size());
    for (int i = 0; i < length; ++i) {
        const char16_t unit = text[static_cast<size_t>(i)];
        LetterDefinition letter;
        int xOffset = -1;
        int yOffset = -1;
        int advance = -1;
        if (label._fontAtlas->getLetterDefinition(unit, letter)) {
            xOffset = static_cast<int>(letter.offsetX);
            yOffset = static_cast<int>(letter.offsetY);
            advance = letter.xAdvance;
        }
        lastAdvance = advance;
        lastWidth = scale * letter.width;
        endsInLetter = false;

        if (unit == u'\n') {
            label.recordPlaceholderInfo(i);
            nextY = static_cast<int>(static_cast<float>(nextY) - lineHeight);
            if (static_cast<float>(nextY) < lineHeight) {
                // The next line would start below the bottom.
                break;
            }
            nextX = 0;
            continue;
        }
        const int kerning = i < label._kerningCount ? label._horizontalKernings[static_cast<size_t>(i)] : 0;
        const Vec2 position(static_cast<float>(xOffset + nextX + kerning) / scale,
            static_cast<float>(nextY - yOffset) / scale);
        if (!label.recordLetterInfo(position, letter, i)) {
            log("WARNING: can't find letter definition in font file for letter: %s", printable(unit).c_str());
            continue;
        }
        nextX += kerning + advance;
        longestLine = std::max(longestLine, nextX);
        endsInLetter = true;
    }

    // The last letter's picture may reach beyond its advance.
    float width = static_cast<float>(longestLine);
    if (endsInLetter && static_cast<float>(lastAdvance) < lastWidth) {
        width = static_cast<float>(longestLine - lastAdvance) + lastWidth;
    }
    const float height =
        label._labelHeight > 0 ? scale * static_cast<float>(label._labelHeight) : static_cast<float>(totalHeight);
    label.Node::setContentSize(Size(width / scale, height / scale));
    return true;
}

bool LabelTextFormatter::multilineText(Label& label)
{
    const std::u16string& text = label._utf16String;
    const int limit = std::min(label._limitShowCount, static_cast<int>(text.size()));
    // A flipped label wraps as it would unflipped.
    const float scaleX = std::fabs(label.getScaleX());
    const auto lineWidth = static_cast<float>(label._maxLineWidth);

    const std::vector<char> splits = hostkit::WordBreaks::splitsWord(text);
    WrapState state;
    state.word.reserve(25);
    state.wordAt.reserve(25);
    int read = 0;
    while (true) {
        // Letters the font lacks are dropped; a newline ends the line.
        while (read < limit && !label._lettersInfo[static_cast<size_t>(read)].def.valid) {
            if (text[static_cast<size_t>(read)] == u'\n') {
                state.breakLineAfterWord();
            }
            ++read;
        }
        if (read >= limit) {
            break;
        }
        const char16_t unit = text[static_cast<size_t>(read)];
        const Label::LetterInfo& info = label._lettersInfo[static_cast<size_t>(read)];
        const float left = scaleX * info.position.x;
        if (!state.wordStarted) {
            state.startWordAt(left);
        }
        const bool opensLine = !state.lineStarted;
        if (opensLine) {
            state.startOfLine = state.startOfWord;
            state.lineStarted = true;
        }

        const bool space = isUnicodeSpace(unit);
        if (space || (!state.word.empty() && isCJKUnicode(state.word.back()) && !isCJKUnicode(unit))) {
            // A word ends: after a space, or where CJK text meets other text.
            if (space) {
                state.add(unit, read);
            }
            state.flushWord();
            state.wordStarted = false;
            state.startOfWord = -1.0f;
            if (space) {
                ++read;
                continue;
            }
            // The character starts the next word and may itself overflow the line.
            state.startWordAt(left);
        }

        const float right = scaleX * (info.position.x + info.contentSize.width);
        if (right - state.startOfLine <= lineWidth) {
            state.add(unit, read);
            ++read;
            continue;
        }
        if (!isCJKUnicode(unit)) {
            // Words are not broken: this one moves to the next line whole.
            state.add(unit, read);
            state.moveWordToNextLine();
            ++read;
            continue;
        }
        if (opensLine && state.word.empty()) {
            // A character wider than the line gets a line of its own.
            state.add(unit, read);
            ++read;
            continue;
        }
        if (!state.word.empty() && splits[static_cast<size_t>(read) - 1] != 0) {
            // Breaking here would split a word: the line ends at the last word end
            // within the text being read, else before that text where the line holds
            // more, else here after all.
            const size_t cut = lastWholeWordCut(state, text, splits);
            if (cut > 0) {
                const Label::LetterInfo& first = label._lettersInfo[static_cast<size_t>(state.wordAt[cut])];
                state.breakLineInsideWord(cut, scaleX * first.position.x);
                continue;
            }
            if (state.startOfWord > state.startOfLine) {
                state.moveWordToNextLine();
                continue;
            }
        }
        // CJK text breaks before any character; this one opens the next line.
        state.breakLineAfterWord();
    }
    state.flushWord();

    label._utf16String.assign(state.output.begin(), state.output.end());
    label.computeStringNumLines();
    label.computeHorizontalKernings(label._utf16String);
    return true;
}

bool LabelTextFormatter::alignText(Label& label)
{
    const std::u16string& text = label._utf16String;
    Size size = label.Node::getContentSize();
    if (static_cast<float>(label._labelWidth) > size.width) {
        size.width = static_cast<float>(label._labelWidth);
        label.Node::setContentSize(size);
    }
    const float contentWidth = size.width;
    auto& letters = label._lettersInfo;

    int lettersBefore = 0;
    int lineNumber = 0;
    int lineLength = 0;
    for (int position = 0; position <= label._limitShowCount; ++position) {
        const char16_t unit = position < static_cast<int>(text.size()) ? text[static_cast<size_t>(position)] : u'\0';
        if (unit != u'\n' && unit != u'\0') {
            ++lineLength;
            continue;
        }
        if (lineLength == 0) {
            ++lineNumber;
            continue;
        }
        // Newline placeholders occupy positions too.
        const int first = lettersBefore + lineNumber;
        const int last = first + lineLength - 1;
        if (last < static_cast<int>(letters.size()) && letters[static_cast<size_t>(last)].def.valid) {
            const Label::LetterInfo& end = letters[static_cast<size_t>(last)];
            const float lineRight = end.position.x + end.def.width;
            float shift = 0.0f;
            if (label._hAlignment == TextHAlignment::CENTER) {
                shift = contentWidth / 2.0f - lineRight / 2.0f;
            } else if (label._hAlignment == TextHAlignment::RIGHT) {
                shift = contentWidth - lineRight;
            }
            if (shift != 0.0f) {
                for (int j = first; j <= last; ++j) {
                    letters[static_cast<size_t>(j)].position.x += shift;
                }
            }
        }
        lettersBefore += lineLength;
        ++lineNumber;
        lineLength = 0;
    }
    return true;
}

} // namespace engine
