#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Vec2.h"
#include "engine/widgets/Widget.h"
#include "game/player/UserDataRecords.h"

class SXml;

// A page grid of the storehouse layout: cells stand at the first template's place plus a
// column step (first to second template) and a row step (first to third template).
struct CangKuGrid {
    engine::Vec2 origin;
    float column = 0.0f;
    float row = 0.0f;

    engine::Vec2 place(int column, int row) const;
};

// A page of counted items (food materials or props): ids firstId..lastId, each cell tagged
// id + tagOffset, its picture, count and name children.
struct CangKuCounted {
    const char* firstTemplate;
    const char* picture;
    const char* count;
    int firstId;
    int lastId;
    int tagOffset;
    const char* name;
};

// What the storehouse and the decoration picker share on the layout "SavlenUI_changku":
// the templates' grid, the tabs, the tip, the decoration cells, their time texts and the
// equip rule of the check boxes.
class CangKuCells {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_changku.ExportJson";
    static constexpr const char* kDecorationTable = "xml/zhuangshi.xml";
    static constexpr int kFirstDecoration = 2000;
    static constexpr int kFirstProp = 100;
    static constexpr int kPages = 3;
    static constexpr int kCountedColumns = 6;
    static constexpr int kDecorationColumns = 3;
    static constexpr int kFirstMaterial = 3;
    static constexpr int kLastMaterial = 12;
    static constexpr int kLastProp = 7;
    static constexpr int kLastDecoration = 2033;
    static constexpr int kNotUsed = 1;
    static constexpr int kExpired = 2;
    static constexpr int kDay = 86400;
    static constexpr int kHour = 3600;

    CangKuCells() = delete;

    // The grid of the three templates under parent; steps of 0 when one is missing.
    static CangKuGrid readGrid(engine::ui::Widget* parent, const char* first, const char* second, const char* third);

    // The scroll view's cell tagged tag, or a clone of the first template with that tag.
    static engine::ui::Widget* cellFor(engine::ui::Widget* scroll, const char* firstTemplate, int tag, const char* screen);
    // Lists the items in stock in six columns from the grid, each with its picture, name
    // and count, hides the cells of the rest; bindCell makes each listed cell touchable.
    static void fillCounted(engine::ui::Widget* scroll, const CangKuCounted& page, const CangKuGrid& grid,
        const std::function<void(engine::ui::Widget*)>& bindCell, const char* screen);

    // Lays the decorations' cells out in three columns (from three rows on, from the top of
    // the grown container), each shown with its icon and name, touches to cellTouch, its
    // check box tagged with the id, shown, ticked when placed and bound to boxTouch. Every
    // other decoration cell is hidden. The cells, in list order.
    static std::vector<engine::ui::Widget*> layDecorations(engine::ui::Widget* scroll, const CangKuGrid& grid,
        const std::vector<zhuangshiData>& list, const engine::ui::Widget::TouchEventCallback& cellTouch,
        const engine::ui::Widget::TouchEventCallback& boxTouch, const char* screen);

    // Highlights the page's tab and shows its mark; the other tabs plain.
    static void selectTab(engine::ui::Widget* root, int page);
    // The tab name of a page, "" outside 0..2.
    static const char* tabName(int page);
    // Page of a tab name, -1 for another name.
    static int tabPage(const std::string& name);

    // Touches on the widget go to the handler (it becomes touchable); nothing for null.
    static void bindTouch(engine::ui::Widget* widget, const engine::ui::Widget::TouchEventCallback& handler);
    // The tip panel starts hidden, any touch on it hides it, and its sell button goes to the
    // handler.
    static void initTip(engine::ui::Widget* root, const engine::ui::Widget::TouchEventCallback& sellButton,
        const char* screen);
    // The cell's tip: the bubble at the cell's centre (in the tip panel's space), the name,
    // the description, the sell button tagged with the item.
    static void showTip(engine::ui::Widget* root, engine::ui::Widget* cell, const char* screen);
    // An item's name and description columns after its id range.
    static std::string itemName(int id);
    static std::string itemDescription(int id);
    // What the game pays for one; SXml::kNoPrice, logged, when its table gives no price.
    static int itemPrice(int id);
    // Stock of an item (a decoration is sold whole: 0).
    static int itemStock(int id);

    // Icon and name of decoration id in a cell.
    static void fillDecoration(engine::ui::Widget* cell, int id);
    // The storehouse's remaining-time text: the day format from a day up, the hour format
    // from 1 s; "" at 0 or less (the label keeps what it had).
    static std::string remainingText(int seconds);
    // The picker's running clock "h :mm :ss"; "0 :00 :00" at 0 or less.
    static std::string clockText(int seconds);
    // The text with its "%d" and "%.2d" filled in order; the text itself is never a format.
    static std::string fillNumbers(const std::string& text, const std::vector<int>& numbers);

    // The equip rule: a ticked box empties the decoration's slot; an unticked one places it
    // and starts its rental clock. Then the level redraws and the other listed decorations
    // of that slot are unticked. The slot type of the decoration.
    static int equip(int id, bool ticked, const std::vector<engine::ui::Widget*>& cells);

    // The diamonds and coins of "Panel_cailiao".
    static void showWallet(engine::ui::Widget* root, const char* screen);

    // A direct child widget by name; null (logged) when missing.
    static engine::ui::Widget* child(engine::ui::Widget* parent, const std::string& name, const char* screen);
    static void setText(engine::ui::Widget* widget, const std::string& text);
    static void show(engine::ui::Widget* widget, bool shown);
    static void loadPicture(engine::ui::Widget* image, const std::string& file, bool spriteFrame);
    // "xml/words.xml" text of a key.
    static std::string word(const char* key);
};
