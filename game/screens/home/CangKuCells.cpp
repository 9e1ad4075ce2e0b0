// The pieces the storehouse and the decoration picker share on their layout.
#include "game/screens/home/CangKuCells.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;

// Turns item ids into table rows, texts, prices and stock, and lays the matching cells out in
// scroll views from layout templates. An id doubles as the widget tag: a cell carries it, the tip
// copies it to its sell button, and a decoration's check box holds it for the equip step. Read the
// grid before filling a page, because filling moves cells and can move the templates themselves.
// The functions keep no state of their own; it lives in the widget tree, the XML tables and the
// player's data.
const char* const kMaterialTable = "xml/cailiao.xml";
const char* const kPropTable = "xml/daojubiao.xml";
// The index is the page number, so tabName, tabPage and selectTab all depend on this order.
const char* const kTabs[CangKuCells::kPages] = {"Button_cksc01", "Button_ckdj01", "Button_ckzs01"};

// The table and row of an item id.
struct ItemRow {
    const char* table;
    int row;
};

// The highest range is tested first, since a decoration id would also pass the prop test. Props
// drop their offset to get a row, while the other two use the id as it is: 105 is row 5 of the
// prop table, 2005 is row 2005 of the decoration table.
ItemRow itemRow(int id)
{
    if (id >= CangKuCells::kFirstDecoration) {
        return {CangKuCells::kDecorationTable, id};
    }
    if (id >= CangKuCells::kFirstProp) {
        return {kPropTable, id - CangKuCells::kFirstProp};
    }
    return {kMaterialTable, id};
}

// The fallback column is read when the first one is empty; a null fallback means there is no
// second choice. A missing table gives an empty string.
std::string cell(int id, const char* column, const char* fallback)
{
    const ItemRow where = itemRow(id);
    const SXml* table = SXmlManage::getInstance()->getXml(where.table);
    if (table == nullptr) {
        engine::log("storehouse: no table %s for item %d", where.table, id);
        return "";
    }
    const std::string text = table->getCString(where.row, column, "");
    return text.empty() && fallback != nullptr ? table->getCString(where.row, fallback, "") : text;
}

Widget* checkBoxOf(Widget* cell)
{
    return cell != nullptr ? dynamic_cast<Widget*>(cell->getChildByName("CheckBox_zszb01")) : nullptr;
}

} // namespace

engine::Vec2 CangKuGrid::place(int col, int line) const
{
    return engine::Vec2(origin.x + column * static_cast<float>(col), origin.y + row * static_cast<float>(line));
}

CangKuGrid CangKuCells::readGrid(Widget* parent, const char* first, const char* second, const char* third)
{
    CangKuGrid grid;
    const Widget* a = parent != nullptr ? dynamic_cast<Widget*>(parent->getChildByName(first)) : nullptr;
    const Widget* b = parent != nullptr ? dynamic_cast<Widget*>(parent->getChildByName(second)) : nullptr;
    const Widget* c = parent != nullptr ? dynamic_cast<Widget*>(parent->getChildByName(third)) : nullptr;
    if (a == nullptr || b == nullptr || c == nullptr) {
        engine::log("storehouse: the grid of %s lacks a template; cells stack at one place", first);
    }
    // Without the first template there is nothing to measure from and the grid keeps its defaults;
    // without the second or third, just that one step is 0.
    if (a != nullptr) {
        grid.origin = a->getPosition();
        grid.column = b != nullptr ? b->getPositionX() - a->getPositionX() : 0.0f;
        grid.row = c != nullptr ? c->getPositionY() - a->getPositionY() : 0.0f;
    }
    return grid;
}

// Looks by tag before cloning, so filling a page again reuses the cells made earlier instead of
// piling up copies. A template that was given an item's tag is found the same way and serves as
// that item's cell. The caller must pass a non-null scroll.
Widget* CangKuCells::cellFor(Widget* scroll, const char* firstTemplate, int tag, const char* screen)
{
    if (auto* found = dynamic_cast<Widget*>(scroll->getChildByTag(tag))) {
        return found;
    }
    auto* model = dynamic_cast<Widget*>(scroll->getChildByName(firstTemplate));
    Widget* made = model != nullptr ? model->clone() : nullptr;
    if (made == nullptr) {
        engine::log("%s: no template %s to make cell %d", screen, firstTemplate, tag);
        return nullptr;
    }
    made->setTag(tag);
    scroll->addChild(made);
    return made;
}

void CangKuCells::fillCounted(Widget* scroll, const CangKuCounted& page, const CangKuGrid& grid,
    const std::function<void(Widget*)>& bindCell, const char* screen)
{
    if (scroll == nullptr) {
        return;
    }
    const SXml* props = SXmlManage::getInstance()->getXml(kPropTable);
    int listed = 0;
    for (int id = page.firstId; id <= page.lastId; ++id) {
        // id is the row in the page's own table and tag the item id used elsewhere: 5 and 105 for
        // prop 5. Stock and name take the tag, the picture takes the id.
        const int tag = id + page.tagOffset;
        const int count = itemStock(tag);
        if (count < 1) {
            show(dynamic_cast<Widget*>(scroll->getChildByTag(tag)), false);
            continue;
        }
        Widget* target = cellFor(scroll, page.firstTemplate, tag, screen);
        if (target == nullptr) {
            continue;
        }
        target->setVisible(true);
        bindCell(target);
        target->setPosition(grid.place(listed % kCountedColumns, listed / kCountedColumns));
        ++listed;
        Widget* picture = child(target, page.picture, screen);
        // Prop icons are sprite frames named in the table. Material pictures are files named after
        // the id, and the zero is fixed text, not padding: 3 gives sj03.png, 12 gives sj012.png.
        if (tag >= kFirstProp) {
            loadPicture(picture, props != nullptr ? props->getCString(id, "tubiao", "") : "", true);
        } else {
            loadPicture(picture, engine::formatString("shouji/sj0%d.png", id), false);
        }
        setText(child(target, page.count, screen), std::to_string(count));
        setText(child(target, page.name, screen), itemName(tag));
    }
}

std::vector<Widget*> CangKuCells::layDecorations(Widget* scroll, const CangKuGrid& grid,
    const std::vector<zhuangshiData>& list, const Widget::TouchEventCallback& cellTouch,
    const Widget::TouchEventCallback& boxTouch, const char* screen)
{
    std::vector<Widget*> cells;
    auto* view = dynamic_cast<engine::ui::ScrollView*>(scroll);
    if (view == nullptr) {
        return cells;
    }
    // Hides tags 2001 to 2033 before the listed ones are shown again, so a decoration that left
    // the list doesn't linger from an earlier layout.
    for (int tag = kFirstDecoration + 1; tag <= kLastDecoration; ++tag) {
        show(dynamic_cast<Widget*>(view->getChildByTag(tag)), false);
    }
    // Rounds up so that a part-filled line still gets its height: 7 decorations give (7 + 2) / 3 =
    // 3 rows, and an empty list gives 0.
    const int rows = (static_cast<int>(list.size()) + kDecorationColumns - 1) / kDecorationColumns;
    const float step = -grid.row;
    view->setInnerContainerSize(engine::Size(view->getContentSize().width, std::trunc(step * static_cast<float>(rows))));
    // Read back from the view instead of reusing the figure above, so the cells hang from the
    // height the container really has.
    const float top = view->getInnerContainerSize().height;
    for (size_t i = 0; i < list.size(); ++i) {
        const zhuangshiData& decoration = list[i];
        Widget* target = cellFor(view, "Image_zsg01", decoration.id, screen);
        // i still moves on, so unlike in fillCounted a cell that can't be made leaves its place
        // empty.
        if (target == nullptr) {
            continue;
        }
        const float line = static_cast<float>(static_cast<int>(i) / kDecorationColumns);
        const float x = grid.place(static_cast<int>(i) % kDecorationColumns, 0).x;
        // Three rows and more fill the taller container from its top.
        const float y = rows < 3 ? grid.origin.y - step * line : top - step * line - step / 2.0f + 10.0f;
        target->setPosition(engine::Vec2(x, y));
        target->setVisible(true);
        bindTouch(target, cellTouch);
        fillDecoration(target, decoration.id);
        cells.push_back(target);
        if (auto* box = dynamic_cast<engine::ui::CheckBox*>(child(target, "CheckBox_zszb01", screen))) {
            box->setTag(decoration.id);
            bindTouch(box, boxTouch);
            box->setVisible(true);
            box->setSelectedState(decoration.placed != 0);
        }
    }
    return cells;
}

const char* CangKuCells::tabName(int page)
{
    return page >= 0 && page < kPages ? kTabs[page] : "";
}

int CangKuCells::tabPage(const std::string& name)
{
    for (int page = 0; page < kPages; ++page) {
        if (name == kTabs[page]) {
            return page;
        }
    }
    return -1;
}

void CangKuCells::selectTab(Widget* root, int page)
{
    for (int tab = 0; tab < kPages; ++tab) {
        Widget* button = ScreenLayout::find(root, kTabs[tab], "CangKu");
        if (button == nullptr) {
            continue;
        }
        button->setHighlighted(tab == page);
        show(dynamic_cast<Widget*>(button->getChildByName("Image_126")), tab == page);
    }
}

std::string CangKuCells::itemName(int id)
{
    return cell(id, "name", id >= kFirstDecoration ? "mingcheng" : nullptr);
}

std::string CangKuCells::itemDescription(int id)
{
    if (id >= kFirstDecoration) {
        return cell(id, "shuoming", "mingcheng");
    }
    return cell(id, id >= kFirstProp ? "tishi1" : "shuoming", nullptr);
}

// Decorations are priced in one column, props and materials in another. A missing table gives
// kNoPrice and not 0, so callers have to test for it before calculating with the result.
int CangKuCells::itemPrice(int id)
{
    const ItemRow where = itemRow(id);
    const SXml* table = SXmlManage::getInstance()->getXml(where.table);
    // 0 is a price here: an item the game takes back for nothing.
    return table != nullptr ? table->getPrice(where.row, id >= kFirstDecoration ? "shoujia" : "lingshoujia", 0)
                            : SXml::kNoPrice;
}

int CangKuCells::itemStock(int id)
{
    UserData* player = UserData::getInstance();
    if (id >= kFirstDecoration) {
        return 0;
    }
    if (id >= kFirstProp) {
        return player->getDaoju(id - kFirstProp);
    }
    const std::vector<cailiaoData>& materials = player->getCailiaoList();
    // Materials are indexed by id directly; a negative id or one past the end of the list counts
    // as none in stock.
    return id >= 0 && static_cast<size_t>(id) < materials.size() ? materials[static_cast<size_t>(id)].num : 0;
}

void CangKuCells::bindTouch(Widget* widget, const Widget::TouchEventCallback& handler)
{
    if (widget != nullptr) {
        widget->setTouchEnabled(true);
        widget->addTouchEventListener(handler);
    }
}

// The closing handler holds the tip as a bare pointer, which works because it is registered on
// that same widget. It ignores the event type, so the first event of a touch already closes the
// tip.
void CangKuCells::initTip(Widget* root, const Widget::TouchEventCallback& sellButton, const char* screen)
{
    Widget* tip = ScreenLayout::find(root, "Panel_cktik01", screen);
    if (tip == nullptr) {
        return;
    }
    tip->setVisible(false);
    // Any touch beside the bubble's button closes the tip.
    bindTouch(tip, [tip](engine::Ref*, Widget::TouchEventType) { tip->setVisible(false); });
    bindTouch(ScreenLayout::find(tip, "Button_tscs01", screen), sellButton);
}

void CangKuCells::showTip(Widget* root, Widget* target, const char* screen)
{
    Widget* tip = ScreenLayout::find(root, "Panel_cktik01", screen);
    Widget* bubble = child(tip, "Image_167", screen);
    if (tip == nullptr || bubble == nullptr || target == nullptr) {
        return;
    }
    tip->setVisible(true);
    const engine::Size size = target->getContentSize();
    // The cell sits in a scrolled container and the bubble in the tip panel, so the centre goes
    // through world space to get from one coordinate system to the other.
    const engine::Vec2 world = target->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    bubble->setPosition(tip->convertToNodeSpace(world));
    const int id = target->getTag();
    setText(child(bubble, "Label_tsxx01", screen), itemDescription(id));
    setText(child(bubble, "Label_tsmz", screen), itemName(id));
    if (Widget* sell = child(bubble, "Button_tscs01", screen)) {
        // The button takes over the item id here, because the sale is opened from the button's
        // tag.
        sell->setTag(id);
    }
}

void CangKuCells::fillDecoration(Widget* target, int id)
{
    const SXml* table = SXmlManage::getInstance()->getXml(kDecorationTable);
    if (table == nullptr) {
        return;
    }
    loadPicture(child(target, "Image_zstu01", "CangKu"), table->getCString(id, "tubiao", ""), false);
    setText(child(target, "Label_zsmz01", "CangKu"), table->getCString(id, "mingcheng", ""));
}

// Copies the text character by character and swaps in the next number at each placeholder: "%d:
// %.2d" with 5 and 7 becomes "5: 07". Once the numbers run out, later placeholders are copied as
// they stand.
std::string CangKuCells::fillNumbers(const std::string& text, const std::vector<int>& numbers)
{
    std::string out;
    size_t next = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const bool plain = text.compare(at, 2, "%d") == 0;
        const bool padded = text.compare(at, 4, "%.2d") == 0;
        if ((plain || padded) && next < numbers.size()) {
            out += padded ? engine::formatString("%.2d", numbers[next]) : std::to_string(numbers[next]);
            ++next;
            // The loop's own increment takes the last step, hence 3 for a placeholder of four
            // characters and 1 for one of two.
            at += padded ? 3 : 1;
        } else {
            out += text[at];
        }
    }
    return out;
}

std::string CangKuCells::remainingText(int seconds)
{
    if (seconds >= kDay) {
        const int days = seconds / kDay;
        // seconds / kHour covers the whole span, so the full days are taken off again: 100000 s is
        // 1 day and 27 - 24 = 3 hours. Minutes are dropped.
        return fillNumbers(word("antianshujisuan"), {days, seconds / kHour - 24 * days});
    }
    if (seconds >= 1) {
        return fillNumbers(word("anxiaoshijisuan"), {seconds / kHour, seconds % kHour / 60, seconds % 60});
    }
    return "";
}

std::string CangKuCells::clockText(int seconds)
{
    const int s = seconds > 0 ? seconds : 0;
    return engine::formatString("%d :%.2d :%.2d", s / kHour, s % kHour / 60, s % 60);
}

int CangKuCells::equip(int id, bool ticked, const std::vector<Widget*>& cells)
{
    UserData* player = UserData::getInstance();
    const SXml* table = SXmlManage::getInstance()->getXml(kDecorationTable);
    const int slot = table != nullptr ? table->getInt(id, "type", 0) : 0;
    // A missing table also ends here, since slot is then 0; the loop below relies on that when it
    // reads table.
    if (slot <= 0) {
        engine::log("storehouse: decoration %d has no slot type; nothing placed", id);
        return 0;
    }
    if (ticked) {
        player->setZhuangshiZhuangtai(slot, 0);
    } else {
        player->setZhuangshiZhuangtai(slot, id);
        player->startZhuangshiShijian(id);
    }
    if (RootLayer* root = RootLayer::get()) {
        root->refreshZhuangxiu();
    }
    for (Widget* other : cells) {
        // A slot holds one decoration, so the others that share it lose their tick. The touched
        // one is passed over, because its own box flips after the handler has run.
        if (other == nullptr || other->getTag() == id || table->getInt(other->getTag(), "type", 0) != slot) {
            continue;
        }
        if (auto* box = dynamic_cast<engine::ui::CheckBox*>(checkBoxOf(other))) {
            box->setSelectedState(false);
        }
    }
    return slot;
}

void CangKuCells::showWallet(Widget* root, const char* screen)
{
    Widget* wallet = ScreenLayout::find(root, "Panel_cailiao", screen);
    UserData* player = UserData::getInstance();
    setText(child(wallet, "AtlasLabel_wjzssz01", screen), std::to_string(player->getZuanshi()));
    setText(child(wallet, "AtlasLabel_jinbi", screen), std::to_string(player->getJinbi()));
}

// A null parent comes back as null without a log line, so lookups can be chained and just the
// missing child of a real parent is reported.
Widget* CangKuCells::child(Widget* parent, const std::string& name, const char* screen)
{
    if (parent == nullptr) {
        return nullptr;
    }
    auto* found = dynamic_cast<Widget*>(parent->getChildByName(name));
    if (found == nullptr) {
        engine::log("%s: \"%s\" has no widget \"%s\"", screen, parent->getName().c_str(), name.c_str());
    }
    return found;
}

void CangKuCells::setText(Widget* widget, const std::string& text)
{
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(widget)) {
        label->setString(text);
    }
}

void CangKuCells::show(Widget* widget, bool shown)
{
    if (widget != nullptr) {
        widget->setVisible(shown);
    }
}

void CangKuCells::loadPicture(Widget* image, const std::string& file, bool spriteFrame)
{
    auto* view = dynamic_cast<engine::ui::ImageView*>(image);
    if (view == nullptr || file.empty()) {
        return;
    }
    view->loadTexture(file, spriteFrame ? Widget::TextureResType::SPRITE_FRAME : Widget::TextureResType::LOCAL_FILE);
}

std::string CangKuCells::word(const char* key)
{
    return GameTools::word(key);
}
