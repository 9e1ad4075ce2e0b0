/*
 * Turns reward table text into values and words, and drives the tip that names a touched reward
 * icon. iconTouched leads to show, which moves the bubble to the icon and passes the icon's tag
 * through itemName into setText. bindHide is set on the panel beforehand so that a touch puts the
 * tip away again. No state is kept here between calls: panel and icon come from the caller, and
 * texts are looked up in the tables when needed.
 */
#include "game/core/JiangliTip.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Widget.h"
#include "game/base/TextPieces.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"

namespace {

// The ranges leave a gap: an id from 100 to 2000, such as 150, matches none of them and itemName
// gives it an empty name.
const int kFirstGiftPack = 5001;
const int kFirstDecoration = 2001;
const int kLastDecoration = 5000;
const int kLastProp = 99;

// A missing table gives the same "" that getCString gets as its default, so callers need only test
// for empty text.
std::string cell(const char* table, int id, const char* column)
{
    const SXml* rows = SXmlManage::getInstance()->getXml(table);
    return rows != nullptr ? rows->getCString(id, column, "") : "";
}

// One conversion of a format: where it starts and ends, its precision (-1 none) and
// whether it takes an integer.
struct Conversion {
    size_t begin = 0;
    // One past the conversion letter, so substr(end) begins with the text behind it.
    size_t end = 0;
    int precision = -1;
    bool integer = true;
};

// The single number conversion of format; false when there is none, more than one, or
// one of another kind.
bool singleConversion(const std::string& format, Conversion& out)
{
    int found = 0;
    for (size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%') {
            continue;
        }
        // An escaped percent is skipped as a pair; otherwise its second sign would be taken for
        // the start of a conversion.
        if (at + 1 < format.size() && format[at + 1] == '%') {
            ++at;
            continue;
        }
        Conversion conversion;
        conversion.begin = at;
        size_t next = at + 1;
        if (next < format.size() && format[next] == '.') {
            ++next;
            const size_t digits = next;
            while (next < format.size() && std::isdigit(static_cast<unsigned char>(format[next])) != 0) {
                ++next;
            }
            // A dot needs one or two digits: "%.1f" passes, "%.f" and "%.123f" are refused. This
            // keeps the precision at 99 or below.
            if (next == digits || next - digits > 2) {
                return false;
            }
            conversion.precision = std::atoi(format.c_str() + digits);
        }
        // Widths and flags are refused here too: in "%2d" the 2 stands where the letter has to be.
        if (next >= format.size() || (format[next] != 'd' && format[next] != 'f')) {
            return false;
        }
        conversion.integer = format[next] == 'd';
        conversion.end = next + 1;
        out = conversion;
        // Stops on the letter, and the loop's own step moves past it. The scan goes on so that a
        // second conversion raises found to 2 and the text is refused; out then holds the later
        // one, so it counts only with a true result.
        at = next;
        ++found;
    }
    return found == 1;
}

// Turns each pair of percent signs into one, from left to right, and leaves a lone sign alone:
// "100%%" becomes "100%". The text around the filled number goes through no formatter that would
// do this.
std::string unescapePercents(const std::string& text)
{
    std::string plain;
    for (size_t at = 0; at < text.size(); ++at) {
        plain += text[at];
        if (text[at] == '%' && at + 1 < text.size() && text[at + 1] == '%') {
            ++at;
        }
    }
    return plain;
}

} // namespace

std::vector<JiangliTip::Item> JiangliTip::items(const std::string& list)
{
    std::vector<Item> found;
    for (const std::string& piece : TextPieces::pieces(list, ';')) {
        const std::vector<std::string> numbers = TextPieces::pieces(piece, ',');
        Item item;
        item.id = std::atoi(numbers[0].c_str());
        // A piece without a count gets 0, not 1: "5001,2;9" gives {5001, 2} and {9, 0}.
        item.count = numbers.size() > 1 ? std::atoi(numbers[1].c_str()) : 0;
        found.push_back(item);
    }
    return found;
}

std::vector<int> JiangliTip::numbers(const std::string& list)
{
    std::vector<int> found;
    for (const std::string& piece : TextPieces::pieces(list, ',')) {
        found.push_back(std::atoi(piece.c_str()));
    }
    return found;
}

std::string JiangliTip::itemName(int id)
{
    if (id >= kFirstGiftPack) {
        return cell("xml/libaobiao.xml", id, "name");
    }
    if (id >= kFirstDecoration && id <= kLastDecoration) {
        return cell("xml/zhuangshi.xml", id, "mingcheng");
    }
    if (id <= kLastProp) {
        const std::string name = cell("xml/daojubiao.xml", id, "name");
        // Coins and diamonds have no prop row: their words name them.
        return name.empty() ? word(engine::formatString("jiangli_%d", id).c_str()) : name;
    }
    return "";
}

void JiangliTip::bindHide(engine::ui::Widget* panel)
{
    if (panel == nullptr) {
        return;
    }
    panel->setVisible(false);
    panel->setTouchEnabled(true);
    panel->addTouchEventListener(
        [panel](engine::Ref*, engine::ui::Widget::TouchEventType) { panel->setVisible(false); });
}

void JiangliTip::iconTouched(engine::ui::Widget* panel, engine::Ref* sender, engine::ui::Widget::TouchEventType type,
    const char* screen)
{
    auto* icon = dynamic_cast<engine::ui::Widget*>(sender);
    if (type != engine::ui::Widget::TouchEventType::ENDED || icon == nullptr) {
        return;
    }
    playClickSound();
    show(panel, icon, icon->getTag(), screen);
}

void JiangliTip::show(engine::ui::Widget* panel, engine::ui::Widget* icon, int id, const char* screen)
{
    if (panel == nullptr || icon == nullptr) {
        return;
    }
    panel->setVisible(true);
    const engine::Size size = icon->getContentSize();
    // Half the content size is the icon's middle in its own space, (40, 40) for an icon of 80 by
    // 80.
    const engine::Vec2 centre = icon->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    if (engine::ui::Widget* bubble = ScreenLayout::find(panel, "Image_167", screen)) {
        engine::Node* parent = bubble->getParent();
        // setPosition is read in the parent's space, so the world point is converted first; a
        // bubble without a parent takes the world point directly.
        bubble->setPosition(parent != nullptr ? parent->convertToNodeSpace(centre) : centre);
    }
    setText(ScreenLayout::find(panel, "Label_tsxx01", screen), itemName(id));
}

void JiangliTip::setText(engine::ui::Widget* widget, const std::string& text)
{
    // Casts across to the label interface, so one path serves different label widgets. keepOnTile
    // follows setString so that it works on the new text.
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(widget)) {
        label->setString(text);
        ScreenLayout::keepOnTile(widget);
    }
}

std::string JiangliTip::word(const char* key)
{
    const engine::__String* text = SXmlManage::getInstance()->getString("xml/words.xml", key, "name");
    return text != nullptr ? text->getCString() : "";
}

std::string JiangliTip::fillNumber(const std::string& format, double value)
{
    Conversion conversion;
    if (!singleConversion(format, conversion)) {
        engine::log("text '%s' has no single number to fill; shown as it is", format.c_str());
        return format;
    }
    // The value goes through a fixed format, so the table's text is never itself used as one. The
    // 6 is printf's own default precision: 2.5 becomes "2.500000" for "%f", "2.5" for "%.1f" and
    // "2" for "%d", where the cast drops the fraction.
    const std::string number = conversion.integer
        ? engine::formatString("%d", static_cast<int>(value))
        : engine::formatString("%.*f", conversion.precision < 0 ? 6 : conversion.precision, value);
    // With 20, "Get %d%% more" is joined from "Get ", "20" and "% more".
    return unescapePercents(format.substr(0, conversion.begin)) + number
        + unescapePercents(format.substr(conversion.end));
}
