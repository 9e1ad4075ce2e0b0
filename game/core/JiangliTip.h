#pragma once

#include <string>
#include <vector>

#include "engine/widgets/Widget.h"

// The reward screens' shared pieces (the VIP gifts, the daily top-up rewards, the value
// packs): the name of a reward id for the item tip, the tip itself, and their texts
// from "xml/words.xml" with one number filled in.
class JiangliTip {
public:
    struct Item {
        int id = 0;
        int count = 0;
    };

    JiangliTip() = delete;

    // A reward list of a table cell: items joined by ";", each an id and a count joined
    // by ","; empty pieces are skipped, numbers read as atoi does.
    static std::vector<Item> items(const std::string& list);
    // Numbers joined by "," (empty pieces skipped), as atoi reads them.
    static std::vector<int> numbers(const std::string& list);

    // Gift packs (5001 and up) from "xml/libaobiao.xml", decorations (2001 to 5000) from
    // "xml/zhuangshi.xml", props, coins and diamonds (below 100) from
    // "xml/daojubiao.xml"; "" for any other id or a missing row.
    static std::string itemName(int id);

    // The tip panel hides as soon as a touch begins on it.
    static void bindHide(engine::ui::Widget* panel);
    // An item icon's touch handler: on ENDED, the click sound and show (the icon's tag
    // is the item id).
    static void iconTouched(engine::ui::Widget* panel, engine::Ref* sender, engine::ui::Widget::TouchEventType type,
        const char* screen);
    // Shows the panel with its bubble ("Image_167") at the icon's centre in world space
    // and the name of the item id in "Label_tsxx01".
    static void show(engine::ui::Widget* panel, engine::ui::Widget* icon, int id, const char* screen);

    // The text of a label widget (Text, TextAtlas, ...); nothing for null or another widget.
    static void setText(engine::ui::Widget* widget, const std::string& text);
    // The "name" text of a key of "xml/words.xml" ("" when it has none).
    static std::string word(const char* key);
    // That text with its one number conversion ("%d", "%.1f", ...) filled with value; the
    // text as it is (logged) when it holds no single such conversion. "%%" stays a "%".
    static std::string fillNumber(const std::string& format, double value);
};
