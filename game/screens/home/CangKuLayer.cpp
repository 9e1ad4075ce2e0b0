// The storehouse: its layout, the three pages and the per-frame decoration states.
#include "game/screens/home/CangKuLayer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ScrollView.h"
#include "engine/core/StringUtils.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/GameTools.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;
using Cells = CangKuCells;

// Runs the storehouse screen: three pages of items, a tip with a sell button and a sale panel.
// init attaches the layout, reads the template grids and binds the touches; onEnter then fills the
// pages, opens page 0 and starts the frame updates. A touch on a cell opens the tip, which passes
// the item's id by tag to its sell button and from there to the sale step. update keeps the wallet
// and the decoration cells current from the player's data, using the cell list that initZhuangshi
// stored.
const char* const kScreen = "CangKuLayer";
const int kRootTag = 1;
const int kNotUsed = CangKuCells::kNotUsed;
const int kExpired = CangKuCells::kExpired;

} // namespace

CangKuLayer* CangKuLayer::create()
{
    return engine::createAutoreleased<CangKuLayer>();
}

bool CangKuLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    layoutRoot = ScreenLayout::attach(this, Cells::kLayoutFile, kRootTag);
    if (layoutRoot == nullptr) {
        return false;
    }
    // Looked up under its own board, because the sale panel has a button of the same name.
    Cells::bindTouch(Cells::child(widget("Image_ck02"), "Button_guanbi", kScreen), touch(&CangKuLayer::menuCallBack));
    Cells::initTip(layoutRoot, touch(&CangKuLayer::menuCallBack), kScreen);
    if (Widget* sale = widget("Panel_chushou")) {
        sale->setVisible(false);
        for (const char* name : {"Button_guanbi", "Button_csj01", "Button_csja01", "Button_shcs03"}) {
            Cells::bindTouch(ScreenLayout::find(sale, name, kScreen), touch(&CangKuLayer::chushouCallBack));
        }
    }
    for (int tab = 0; tab < Cells::kPages; ++tab) {
        Cells::bindTouch(widget(Cells::tabName(tab)), touch(&CangKuLayer::yeqianCallBack));
    }
    if (auto* pages = dynamic_cast<engine::ui::PageView*>(widget("PageView_list"))) {
        pages->setClippingEnabled(true);
    }
    Widget* shicai = widget("ScrollView_ckscg01");
    // The grid has to be measured now: the templates double as cells, and filling the page can
    // move them.
    shicaiGrid = Cells::readGrid(shicai, "Image_scg01", "Image_scg02", "Image_scg03");
    const std::pair<const char*, int> shicaiTags[] = {{"Image_scg01", 3}, {"Image_scg02", 4}, {"Image_scg03", 9}};
    for (const auto& [name, tag] : shicaiTags) {
        if (Widget* cell = Cells::child(shicai, name, kScreen)) {
            cell->setTag(tag);
        }
    }
    Widget* daoju = widget("ScrollView_ckdjg01");
    daojuGrid = Cells::readGrid(daoju, "Image_djg01", "Image_djg02", "Image_djg03");
    // The same rule with tags from 101: index 6 is 107.
    const std::pair<const char*, int> daojuTags[] = {{"Image_djg01", 101}, {"Image_djg02", 102}, {"Image_djg03", 107}};
    for (const auto& [name, tag] : daojuTags) {
        if (Widget* cell = Cells::child(daoju, name, kScreen)) {
            cell->setTag(tag);
        }
    }
    // initDaoju shows it again when prop 107 is in stock.
    Cells::show(Cells::child(daoju, "Image_djg03", kScreen), false);
    zhuangshiGrid = Cells::readGrid(widget("ScrollView_ckzsg01"), "Image_zsg01", "Image_zsg02", "Image_zsg03");
    // Modal over the menu: nothing beneath takes a touch.
    GameTools::swallowTouches(this);
    return true;
}

// Pages are filled on entry, so the stock is read afresh when the layer enters the scene. Updates
// start last, once zhuangshiCells is filled.
void CangKuLayer::onEnter()
{
    engine::Node::onEnter();
    initShicai();
    initDaoju();
    initZhuangshi();
    page = 0;
    setPage(0);
    GameTools::popAction(nullptr, widget("Image_ck02"), true);
    scheduleUpdate();
}

Widget* CangKuLayer::widget(const std::string& name) const
{
    return ScreenLayout::find(layoutRoot, name, kScreen);
}

Widget::TouchEventCallback CangKuLayer::touch(void (CangKuLayer::*handler)(engine::Ref*, Widget::TouchEventType))
{
    return [this, handler](engine::Ref* sender, Widget::TouchEventType type) { (this->*handler)(sender, type); };
}

// --- pages ----------------------------------------------------------------------------------

void CangKuLayer::initShicai()
{
    if (auto* pages = dynamic_cast<engine::ui::PageView*>(widget("PageView_list"))) {
        pages->addEventListener(
            [this](engine::Ref* sender, engine::ui::PageView::EventType type) { pageViewEvent(sender, type); });
    }
    Cells::fillCounted(
        widget("ScrollView_ckscg01"),
        {"Image_scg01", "Image_sctu01", "Label_scsz01", Cells::kFirstMaterial, Cells::kLastMaterial, 0, "Label_scmz01"},
        shicaiGrid, [this](Widget* cell) { Cells::bindTouch(cell, touch(&CangKuLayer::itemCallBack)); }, kScreen);
}

// Ids 1 to 7 are table rows; the offset of 100 tags their cells 101 to 107, in line with the
// template tags set in init.
void CangKuLayer::initDaoju()
{
    Cells::fillCounted(
        widget("ScrollView_ckdjg01"),
        {"Image_djg01", "Image_djtu01", "Label_djsz01", 1, Cells::kLastProp, Cells::kFirstProp, "Label_djmz01"},
        daojuGrid, [this](Widget* cell) { Cells::bindTouch(cell, touch(&CangKuLayer::itemCallBack)); }, kScreen);
}

void CangKuLayer::initZhuangshi()
{
    UserData* player = UserData::getInstance();
    player->rebuildYongyouZhuangshi();
    Widget* scroll = widget("ScrollView_ckzsg01");
    if (scroll == nullptr) {
        return;
    }
    // init gives these templates no decoration tag, unlike those of the other two pages, and
    // layDecorations hides by tag, so they are hidden by name. Their clones are made visible
    // there.
    for (const char* name : {"Image_zsg01", "Image_zsg02", "Image_zsg03"}) {
        Cells::show(Cells::child(scroll, name, kScreen), false);
    }
    zhuangshiCells = Cells::layDecorations(scroll, zhuangshiGrid, player->getYongyouZhuangshi(),
        touch(&CangKuLayer::itemCallBack), touch(&CangKuLayer::zhuangbeiCallBack), kScreen);
    // An empty page says so, as the friends list does, rather than show a blank board.
    Cells::show(widget("Panel_zskong"), zhuangshiCells.empty());
}

void CangKuLayer::setPage(int selected)
{
    // An unknown tab name arrives as -1 and stops here, leaving the current page as it is.
    if (selected < 0 || selected >= Cells::kPages) {
        engine::log("%s: no page %d", kScreen, selected);
        return;
    }
    // Stored before the scroll starts, so that a turning event for this same page finds no
    // difference in pageViewEvent and doesn't call back in.
    page = selected;
    Cells::selectTab(layoutRoot, page);
    if (auto* pages = dynamic_cast<engine::ui::PageView*>(widget("PageView_list"))) {
        pages->scrollToPage(page);
    }
}

void CangKuLayer::pageViewEvent(engine::Ref* sender, engine::ui::PageView::EventType type)
{
    const auto* pages = dynamic_cast<engine::ui::PageView*>(sender);
    if (pages == nullptr || type != engine::ui::PageView::EventType::TURNING) {
        return;
    }
    const int turned = static_cast<int>(pages->getCurPageIndex());
    if (turned != page) {
        setPage(turned);
    }
}

// --- touches --------------------------------------------------------------------------------

void CangKuLayer::yeqianCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    const auto* tab = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || tab == nullptr) {
        return;
    }
    playClickSound();
    setPage(Cells::tabPage(tab->getName()));
}

void CangKuLayer::itemCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* cell = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || cell == nullptr) {
        return;
    }
    playClickSound();
    Cells::showTip(layoutRoot, cell, kScreen);
}

void CangKuLayer::menuCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    const auto* button = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    playClickSound();
    if (button->getName() == "Button_guanbi") {
        // Frame updates stop first. The layer is then handed over for removal instead of being
        // removed here, since this code still runs inside a touch on its own button.
        unscheduleUpdate();
        FrameEndRemoval::schedule(this);
    } else if (button->getName() == "Button_tscs01") {
        Cells::show(widget("Panel_cktik01"), false);
        // The tag is the item id that showTip put on the button.
        showChushou(button->getTag());
    }
}

// layDecorations tagged the box with the decoration's id. The whole cell list goes along so that
// equip can untick the others of the same slot.
void CangKuLayer::zhuangbeiCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    const auto* box = dynamic_cast<engine::ui::CheckBox*>(sender);
    if (type != Widget::TouchEventType::ENDED || box == nullptr) {
        return;
    }
    playClickSound();
    // Runs before the box flips: its state is still the one the player saw.
    Cells::equip(box->getTag(), box->getSelectedState(), zhuangshiCells);
}

// --- per frame ------------------------------------------------------------------------------

void CangKuLayer::update(float)
{
    // Rewritten each frame, so a change in diamonds or coins needs no notice from the code that
    // made it.
    Cells::showWallet(layoutRoot, kScreen);
    for (Widget* cell : zhuangshiCells) {
        showDecorationState(cell);
    }
}

void CangKuLayer::showDecorationState(Widget* cell)
{
    UserData* player = UserData::getInstance();
    const int id = cell->getTag();
    // A rental that ran out while the screen is open shows as expired at once.
    const bool expired = player->isZhuangshiGuoqi(id);
    // The mark picks one of three pictures: 1 for kNotUsed, 2 for kExpired, and another value for
    // the third. The conditions exclude each other, so two of them are not shown together.
    const int mark = static_cast<int>(player->getZhuangshiKaishi(id));
    Widget* box = Cells::child(cell, "CheckBox_zszb01", kScreen);
    Widget* time = Cells::child(cell, "Label_zssx01", kScreen);
    Cells::show(Cells::child(cell, "Image_xianshi", kScreen), mark != kNotUsed && mark != kExpired);
    Cells::show(Cells::child(cell, "Image_wsy", kScreen), mark == kNotUsed);
    Cells::show(Cells::child(cell, "Image_ygq", kScreen), mark == kExpired);
    Cells::show(box, mark != kExpired);
    Cells::show(time, mark != kExpired);
    // The colour multiplies the cell's picture, so 255 leaves it unchanged and a lower value
    // darkens it evenly.
    const uint8_t shade = mark == kExpired ? kExpiredGrey : 255;
    cell->setColor(engine::Color3B(shade, shade, shade));
    if (expired) {
        auto* tick = dynamic_cast<engine::ui::CheckBox*>(box);
        // This runs each frame, so the box is written just while it is still ticked.
        if (tick != nullptr && tick->getSelectedState()) {
            tick->setSelectedState(false);
        }
        return;
    }
    const std::string text = Cells::remainingText(static_cast<int>(player->getZhuangshiShengyu(id)));
    if (!text.empty()) {
        Cells::setText(time, text);
    }
}
