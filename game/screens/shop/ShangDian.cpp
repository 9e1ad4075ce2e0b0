/*
 * Builds the shop screen and keeps its shelves and labels current. init reads the tables into
 * three lists and then copies a template row for up to 20 records of each, so a record's place in
 * its list is also its row number and the tag of its buy button; the lists must keep their order
 * afterwards. Tab touches and turned pages both end in selectPage, which lights the tab and
 * scrolls. Once the layer has entered the scene, a scheduled update rewrites the wallet, the daily
 * allowances and the countdown. The rows' touch handlers lead to the purchase panel, which works
 * on the same lists.
 */
#include "game/screens/shop/ShangDian.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/CallFunc.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/GameTools.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/core/ShopTools.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;

const char* const kScreen = "ShangDian";
const char* const kShopPanel = "Panel_sd03";
const char* const kBuyPanel = "Panel_sdgm";
const char* const kTemplate = "Image_list_1";
// The position in this array is the page number: tabCallBack turns a matched name into its index
// and selectPage lights kTabs[page], so the order has to follow the pages of the page view.
const char* const kTabs[ShangDian::kPages] = {"Button_sddj01", "Button_sdsc01", "Button_sdzs01"};

// Rows of the page tables: two a line, 327 apart; lines counted from the top.
constexpr float kSlotX = 159.0f;
constexpr float kColumnStep = 327.0f;
constexpr float kLineHeight = 104.0f;
constexpr float kFirstY = 271.0f;
constexpr float kDecorationLineHeight = 127.0f;
// Added once to the height of the whole shelf, not to each line: five decorations make three
// lines, 3 * 127 + 45 = 426.
constexpr float kDecorationExtra = 45.0f;
constexpr float kDecorationFirstY = 230.0f;
constexpr int kStars = 5;
// A shelf row's price in diamonds; SXml::kNoPrice, logged, when its cell holds none.
int priceOf(const engine::__Dictionary& row)
{
    return SXml::cellPrice(row, "price");
}

// A widget that is missing or is no ImageView is left alone, since the cast then gives null. frame
// has to match the table: the props name sprite frames, the other two shelves name picture files.
void setPicture(Widget* image, const std::string& picture, bool frame)
{
    if (auto* view = dynamic_cast<engine::ui::ImageView*>(image)) {
        view->loadTexture(picture, frame ? Widget::TextureResType::SPRITE_FRAME : Widget::TextureResType::LOCAL_FILE);
    }
}

} // namespace

ShangDian* ShangDian::create()
{
    return engine::createAutoreleased<ShangDian>();
}

bool ShangDian::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    _zhuangshi = SXmlManage::getInstance()->getXml("xml/zhuangshi.xml");
    // One handler serves both close buttons and the plus and minus of the purchase panel;
    // menuCallBack tells them apart by the widget's name.
    const auto menu = [this](engine::Ref* sender, Widget::TouchEventType type) { menuCallBack(sender, type); };
    for (const char* name : {"Button_guanbi", "Button_goumaiguanbi", "Button_gmja01", "Button_gmj01"}) {
        ShopTools::bind(widget(name), menu);
    }
    // The three page builders take their rows from the lists filled here, so the tables have to be
    // read first.
    readTables();
    initDaojuPage();
    initShicaiPage();
    initZhuangshiPage();
    const auto tab = [this](engine::Ref* sender, Widget::TouchEventType type) { tabCallBack(sender, type); };
    for (const char* name : kTabs) {
        ShopTools::bind(widget(name), tab);
    }
    if (auto* pages = dynamic_cast<engine::ui::PageView*>(widget("PageView_list"))) {
        pages->setClippingEnabled(true);
        pages->addEventListener(
            [this](engine::Ref* sender, engine::ui::PageView::EventType type) { pageViewEvent(sender, type); });
    }
    _page = 0;
    selectPage(0);
    // Modal: nothing beneath takes a touch while the shop is open.
    GameTools::swallowTouches(this);
    return true;
}

// Opened from a level, the shop panel gets no opening animation, so showGouMai has to set _direct
// before the layer enters the scene. The label update is scheduled ahead of that early return and
// so runs in both cases.
void ShangDian::onEnter()
{
    MenuLayer::onEnter();
    schedule(static_cast<engine::SEL_SCHEDULE>(&ShangDian::updateLabels));
    Widget* panel = widget(kShopPanel);
    if (panel == nullptr || _direct) {
        return;
    }
    _home = panel->getPosition();
    // Hidden until the opening action calls back, so the button cannot start close() while the
    // panel is still coming in.
    ShopTools::show(widget("Button_guanbi"), false);
    GameTools::popAction(engine::CallFunc::create([this] { ShopTools::show(widget("Button_guanbi"), true); }), panel,
        true);
}

// Appends without clearing, so a second call would double the shelves. A table that is not there
// leaves its list empty. The braced values go by position and must follow the field order of the
// structs in the header.
void ShangDian::readTables()
{
    SXmlManage* tables = SXmlManage::getInstance();
    if (const SXml* props = tables->getXml("xml/sdProp.xml")) {
        for (const engine::__Dictionary* row : props->rows()) {
            _props.push_back({SXml::cellInt(*row, "id"), SXml::cellInt(*row, "buyrestrictions"), priceOf(*row), SXml::cellInt(*row, "buynumber"), SXml::cellInt(*row, "threegains"),
                SXml::cellText(*row, "name"), SXml::cellText(*row, "icon"), SXml::cellText(*row, "note")});
        }
    }
    if (const SXml* foods = tables->getXml("xml/sdFoodmaterial.xml")) {
        for (const engine::__Dictionary* row : foods->rows()) {
            _foods.push_back({SXml::cellInt(*row, "id"), SXml::cellInt(*row, "type"), priceOf(*row),
                SXml::cellInt(*row, "amount"), SXml::cellText(*row, "name"), SXml::cellText(*row, "icon"),
                SXml::cellText(*row, "note")});
        }
    }
    // Three decoration sets take turns by the day.
    const int today = UserData::getInstance()->everydayType;
    if (const SXml* decorations = tables->getXml("xml/sdDecoration.xml")) {
        for (const engine::__Dictionary* row : decorations->rows()) {
            // Skipped rows take no index: with everydaytype 0, 1, 1 in the file and 1 for today,
            // the second file row becomes decoration 0.
            if (SXml::cellInt(*row, "everydaytype") != today) {
                continue;
            }
            _decorations.push_back({SXml::cellInt(*row, "id"), SXml::cellInt(*row, "type"), priceOf(*row), SXml::cellInt(*row, "time"), SXml::cellInt(*row, "yuanjia"),
                SXml::cellText(*row, "zcname"), SXml::cellText(*row, "name"), SXml::cellText(*row, "icon"),
                SXml::cellText(*row, "note")});
        }
    }
}

// Gives the copies in list order, so rows[k] belongs to record k. The result can be shorter than
// count (no template, more than kSlots records, a failed clone), which is why the callers loop
// over rows.size() and not over their list.
std::vector<Widget*> ShangDian::buildRows(const char* scrollView, int count, float lineHeight, float extra,
    float firstY)
{
    std::vector<Widget*> rows;
    auto* view = dynamic_cast<engine::ui::ScrollView*>(widget(scrollView));
    Widget* model = ShopTools::child(view, kTemplate);
    if (view == nullptr || model == nullptr) {
        engine::log("%s: %s has no row to copy", kScreen, scrollView);
        return rows;
    }
    if (count > kSlots) {
        engine::log("%s: %s shows the first %d of %d rows", kScreen, scrollView, kSlots, count);
        count = kSlots;
    }
    // Rounds up, so an odd last row still gets a line of its own: 5 rows make 3 lines.
    const int lines = (count + 1) / 2;
    // firstY fits an inside as tall as the view; a taller inside moves everything up by the
    // difference. In a view 300 high, 5 rows of 104 need 312, so the rise is 12 and the first line
    // sits at 271 + 12 = 283.
    const float viewHeight = view->getContentSize().height;
    view->setInnerContainerSize(engine::Size(view->getContentSize().width, lines * lineHeight + extra));
    // The scroll view never makes its inside smaller than itself: place by what it made.
    const float rise = view->getInnerContainerSize().height - viewHeight;
    _slots.clear();
    for (int slot = 0; slot < kSlots; ++slot) {
        const int line = slot / 2;
        const int column = slot % 2;
        _slots.emplace_back(kSlotX + kColumnStep * column, firstY - lineHeight * line + rise);
    }
    // Children of a scroll view live in its inner container, where the rows are placed.
    // What else the layout put there (a shelf's title) rises with the slots, so it stays
    // above the first line.
    engine::Node* holder = model->getParent();
    // Must run before the copies are added: their slots already contain the rise, and they would
    // be lifted twice. For the same reason a shelf can be built only once from its layout.
    for (engine::Node* header : holder->getChildren()) {
        if (header != model) {
            header->setPositionY(header->getPositionY() + rise);
        }
    }
    for (int k = 0; k < count; ++k) {
        Widget* row = model->clone();
        if (row == nullptr) {
            break;
        }
        // Set on the copy, so rows appear even if the layout keeps the template hidden.
        row->setVisible(true);
        row->setPosition(_slots[static_cast<size_t>(k)]);
        holder->addChild(row);
        rows.push_back(row);
    }
    return rows;
}

void ShangDian::initDaojuPage()
{
    const std::vector<Widget*> rows =
        buildRows("ScrollView_list1", static_cast<int>(_props.size()), kLineHeight, 0.0f, kFirstY);
    const auto handler = [this](engine::Ref* sender, Widget::TouchEventType type) { daojuCallBack(sender, type); };
    for (size_t k = 0; k < rows.size(); ++k) {
        const propData& prop = _props[k];
        Widget* row = rows[k];
        fillRow(row, static_cast<int>(k), handler, prop.icon, true, prop.name, prop.price);
        ShopTools::setText(ShopTools::child(row, "Label_jieshao"), prop.note);
        auto* allowance = dynamic_cast<engine::ui::Text*>(ShopTools::child(row, "Label_goumaishu"));
        if (allowance == nullptr) {
            continue;
        }
        allowance->setVisible(prop.buyrestrictions == 1);
        if (prop.buyrestrictions == 1) {
            // The tag keeps the prop id, from which updateLabels makes the text again without
            // going back to the list.
            allowance->setTag(prop.id);
            allowance->setString(ShopTools::allowanceText(prop.id));
            _allowanceLabels.push_back(allowance);
        }
    }
}

void ShangDian::initShicaiPage()
{
    const std::vector<Widget*> rows =
        buildRows("ScrollView_list2", static_cast<int>(_foods.size()), kLineHeight, 0.0f, kFirstY);
    const auto handler = [this](engine::Ref* sender, Widget::TouchEventType type) { shicaiCallBack(sender, type); };
    for (size_t k = 0; k < rows.size(); ++k) {
        const foodData& food = _foods[k];
        fillRow(rows[k], static_cast<int>(k), handler, food.icon, false, food.name, food.price);
        ShopTools::setText(ShopTools::child(rows[k], "Label_jieshao"), food.note);
        ShopTools::setText(ShopTools::child(rows[k], "Label_shicai_fen"),
            GameTools::fillIn(GameTools::word("shangdianfen"), std::to_string(food.amount)));
    }
}

void ShangDian::initZhuangshiPage()
{
    const std::vector<Widget*> rows = buildRows("ScrollView_list3", static_cast<int>(_decorations.size()),
        kDecorationLineHeight, kDecorationExtra, kDecorationFirstY);
    const auto handler = [this](engine::Ref* sender, Widget::TouchEventType type) { zhuangshiCallBack(sender, type); };
    for (size_t k = 0; k < rows.size(); ++k) {
        const decorationData& decoration = _decorations[k];
        Widget* row = rows[k];
        fillRow(row, static_cast<int>(k), handler, decoration.icon, false, decoration.name, decoration.price);
        ShopTools::setText(
            ShopTools::child(row, "Label_yj"), GameTools::fillIn(GameTools::word("yuanjia"), std::to_string(decoration.yuanjia)));
        ShopTools::setText(ShopTools::child(row, "AtlasLabel_xianshi"), std::to_string(decoration.time));
        // Without the table or the value the quality is 0 and no star shows; a quality of 3 shows
        // stars 1 to 3 and hides 4 and 5.
        const int quality = _zhuangshi != nullptr ? _zhuangshi->getInt(decoration.id, "pinzhi", 0) : 0;
        for (int star = 1; star <= kStars; ++star) {
            ShopTools::show(ShopTools::child(row, "Image_xing" + std::to_string(star)), quality >= star);
        }
    }
    // An empty day leaves the set's name as the layout has it.
    if (!_decorations.empty()) {
        ShopTools::setText(ShopTools::child(widget("ScrollView_list3"), "Label_zcm01"), _decorations.front().zcname);
    }
}

void ShangDian::fillRow(Widget* row, int index, const ShopTools::Handler& handler, const std::string& icon, bool frame,
    const std::string& name, int price)
{
    // A negative price marks a row that is not for sale: it keeps its picture and name but loses
    // its buy button. confirm tests the price again before it charges.
    const bool sold = price >= 0;
    if (Widget* buy = ShopTools::child(row, "Button_goumai")) {
        buy->setTag(index);
        ShopTools::bind(buy, handler);
        ShopTools::show(buy, sold);
    }
    setPicture(ShopTools::child(row, "Image_wpwenli"), icon, frame);
    ShopTools::setText(ShopTools::child(row, "Label_name"), name);
    ShopTools::setText(ShopTools::child(row, "AtlasLabel_jiage"), SXml::priceText(price));
}

// A page out of range leaves _page as it was, so the page view is then only set to the page
// already current. The index is set after selectPage because that one merely starts a scroll.
void ShangDian::setPage(int page)
{
    selectPage(page);
    if (auto* pages = dynamic_cast<engine::ui::PageView*>(widget("PageView_list"))) {
        pages->setCurPageIndex(_page);
    }
}

void ShangDian::selectPage(int page)
{
    if (page < 0 || page >= kPages) {
        engine::log("%s: no page %d", kScreen, page);
        return;
    }
    // Set before scrollToPage below, so that a turning event caused by the scroll finds this page
    // already current and does not call back into here.
    _page = page;
    Widget* tabs = widget("Panel_121");
    // All tabs are put out first, so the one lit below is the only one whichever was lit before.
    for (const char* name : kTabs) {
        Widget* tab = ShopTools::child(tabs, name);
        ShopTools::show(ShopTools::child(tab, "Image_126"), false);
        if (tab != nullptr) {
            tab->setHighlighted(false);
        }
    }
    if (Widget* tab = ShopTools::child(tabs, kTabs[page])) {
        tab->setHighlighted(true);
        ShopTools::show(ShopTools::child(tab, "Image_126"), true);
    }
    if (auto* pages = dynamic_cast<engine::ui::PageView*>(widget("PageView_list"))) {
        pages->scrollToPage(page);
    }
}

void ShangDian::tabCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    Widget* tab = ShopTools::endedOn(sender, type);
    if (tab == nullptr) {
        return;
    }
    playClickSound();
    for (int page = 0; page < kPages; ++page) {
        if (tab->getName() == kTabs[page]) {
            selectPage(page);
            return;
        }
    }
}

// Lets the tabs follow a page turned by hand. The comparison with _page ends the circle between
// this event and the scroll that selectPage starts.
void ShangDian::pageViewEvent(engine::Ref* sender, engine::ui::PageView::EventType type)
{
    auto* pages = dynamic_cast<engine::ui::PageView*>(sender);
    if (type != engine::ui::PageView::EventType::TURNING || pages == nullptr) {
        return;
    }
    if (pages->getCurPageIndex() != _page) {
        selectPage(static_cast<int>(pages->getCurPageIndex()));
    }
}

void ShangDian::updateLabels(float)
{
    ShopTools::showWallet(_root);
    // These are plain pointers into the props rows, so the rows must not be removed while the
    // update is scheduled. The allowance is asked for anew each time, which makes a purchase show
    // without any call from the panel.
    for (engine::ui::Text* label : _allowanceLabels) {
        ShopTools::setText(label, ShopTools::allowanceText(label->getTag()));
    }
    ShopTools::setText(ShopTools::child(widget("ScrollView_list3"), "Label_djs02"),
        UserData::getInstance()->getMingriShijianStr());
}

// The layer stays until the closing action calls back, and is then removed at the end of a frame
// rather than inside the action that is still running on its own panel.
void ShangDian::close()
{
    GameTools::popAction(engine::CallFunc::create([this] { FrameEndRemoval::schedule(this); }), widget(kShopPanel),
        false);
}

// Looks the name up in the layout on each call and keeps nothing; code that uses the result
// directly tests it for null first.
Widget* ShangDian::widget(const std::string& name) const
{
    return ScreenLayout::find(_root, name, kScreen);
}
