// The decoration picker: one slot's unexpired decorations on the storehouse's layout.
#include "game/screens/home/ZhuangShiLayer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/screens/home/ShengJi.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;
using Cells = CangKuCells;

const char* const kScreen = "ZhuangShiLayer";
const int kRootTag = 1;
// Both are compared with the start getZhuangshiKaishi returns, so these two values mark a state
// there and are not times.
const int kNotUsed = CangKuCells::kNotUsed;
const int kExpired = CangKuCells::kExpired;

} // namespace

ZhuangShiLayer* ZhuangShiLayer::create()
{
    return engine::createAutoreleased<ZhuangShiLayer>();
}

// Prepares what stays the same for the layer's whole life: hidden parts, button callbacks and cell
// grids. The decorations themselves wait for setPage, which knows the slot.
bool ZhuangShiLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    layoutRoot = ScreenLayout::attach(this, Cells::kLayoutFile, kRootTag);
    if (layoutRoot == nullptr) {
        return false;
    }
    for (const char* name : {"Panel_cailiao", "Panel_chushou", "Panel_cktik01"}) {
        Cells::show(widget(name), false);
    }
    if (auto* pages = dynamic_cast<engine::ui::PageView*>(widget("PageView_list"))) {
        pages->setClippingEnabled(true);
        // The picker stays on its page: no swipe turns it.
        pages->setTouchEnabled(false);
    }
    // The mark on each tab is switched off by itself as well as the tab, and setPage has to repeat
    // this after selecting a tab.
    for (const char* name : {"Button_cksc01", "Button_ckdj01"}) {
        Widget* tab = widget(name);
        Cells::show(tab, false);
        Cells::show(tab != nullptr ? dynamic_cast<Widget*>(tab->getChildByName("Image_126")) : nullptr, false);
    }
    Cells::bindTouch(Cells::child(widget("Image_ck02"), "Button_guanbi", kScreen), touch(&ZhuangShiLayer::menuCallBack));
    Cells::initTip(layoutRoot, touch(&ZhuangShiLayer::menuCallBack), kScreen);
    // Both grids are read before any list is laid, as initShicai and initZhuangshi place their
    // cells by them.
    shicaiGrid = Cells::readGrid(widget("ScrollView_ckscg01"), "Image_scg01", "Image_scg02", "Image_scg03");
    zhuangshiGrid = Cells::readGrid(widget("ScrollView_ckzsg01"), "Image_zsg01", "Image_zsg02", "Image_zsg03");
    GameTools::swallowTouches(this);
    return true;
}

// Fills the materials and starts the per-frame update, but lists no decorations; whoever opens the
// picker must call setPage with the slot's type for that.
void ZhuangShiLayer::onEnter()
{
    engine::Node::onEnter();
    initShicai();
    page = 0;
    GameTools::popAction(nullptr, widget("Image_ck02"), true);
    scheduleUpdate();
}

Widget* ZhuangShiLayer::widget(const std::string& name) const
{
    return ScreenLayout::find(layoutRoot, name, kScreen);
}

// Binds a member handler to this layer. The callback holds a bare pointer, so it belongs only on
// widgets that do not outlive the layer, such as those of its own layout.
Widget::TouchEventCallback ZhuangShiLayer::touch(void (ZhuangShiLayer::*handler)(engine::Ref*, Widget::TouchEventType))
{
    return [this, handler](engine::Ref* sender, Widget::TouchEventType type) { (this->*handler)(sender, type); };
}

// Each material cell gets itemCallBack as it is set up, the same handler the decoration cells use
// for the tip.
void ZhuangShiLayer::initShicai()
{
    // Seen only while the page view slides to the decorations.
    Cells::fillCounted(
        widget("ScrollView_ckscg01"),
        {"Image_scg01", "Image_sctu01", "Label_scsz01", Cells::kFirstMaterial, Cells::kLastMaterial, 0, "Label_scmz01"},
        shicaiGrid, [this](Widget* cell) { Cells::bindTouch(cell, touch(&ZhuangShiLayer::itemCallBack)); }, kScreen);
}

void ZhuangShiLayer::setPage(int selected, int slotType)
{
    // Pages run from 0 to kPages - 1. A bad number returns before anything changes, so the page
    // and list shown stay as they were.
    if (selected < 0 || selected >= Cells::kPages) {
        engine::log("%s: no page %d", kScreen, selected);
        return;
    }
    page = selected;
    Cells::selectTab(layoutRoot, page);
    // The hidden tabs keep their marks hidden.
    for (const char* name : {"Button_cksc01", "Button_ckdj01"}) {
        Widget* tab = widget(name);
        Cells::show(tab != nullptr ? dynamic_cast<Widget*>(tab->getChildByName("Image_126")) : nullptr, false);
    }
    if (auto* pages = dynamic_cast<engine::ui::PageView*>(widget("PageView_list"))) {
        pages->scrollToPage(page);
    }
    // The list is rebuilt on every accepted call, whichever page was picked, so a new slot type
    // takes effect even when the page is the same.
    initZhuangshi(slotType);
}

void ZhuangShiLayer::initZhuangshi(int slotType)
{
    UserData* player = UserData::getInstance();
    // Has to come before the loop over getYongyouZhuangshi below, so that the list is filtered
    // from the player's current decorations.
    player->rebuildYongyouZhuangshi();
    Widget* scroll = widget("ScrollView_ckzsg01");
    if (scroll == nullptr) {
        return;
    }
    const std::pair<const char*, int> templates[] = {{"Image_zsg01", 2001}, {"Image_zsg02", 2002}, {"Image_zsg03", 2004}};
    for (const auto& [name, tag] : templates) {
        if (Widget* cell = Cells::child(scroll, name, kScreen)) {
            cell->setTag(tag);
            cell->setVisible(false);
        }
    }
    // Without this a second setPage would add its decorations to those of the slot before.
    listed.clear();
    for (const zhuangshiData& decoration : player->getYongyouZhuangshi()) {
        // An unused decoration passes, since kNotUsed is not kExpired; one of another type or
        // already expired is left out.
        if (decoration.type == slotType && static_cast<int>(player->getZhuangshiKaishi(decoration.id)) != kExpired) {
            listed.push_back(decoration);
        }
    }
    // Once a listing has found something this stays false, even if a later slot has nothing to
    // offer.
    empty = empty && listed.empty();
    // The returned cells replace the former ones. update and zhuangbeiCallBack both work on this
    // vector, so it must hold the cells now on screen.
    zhuangshiCells = Cells::layDecorations(scroll, zhuangshiGrid, listed, touch(&ZhuangShiLayer::itemCallBack),
        touch(&ZhuangShiLayer::zhuangbeiCallBack), kScreen);
    // The marks are set once here: only the time runs while the picker is open.
    for (Widget* cell : zhuangshiCells) {
        // A cell's tag is its decoration's id; update asks for the remaining time by the same tag.
        const int id = cell->getTag();
        const bool unused = static_cast<int>(player->getZhuangshiKaishi(id)) == kNotUsed;
        Cells::show(Cells::child(cell, "Image_wsy", kScreen), unused);
        Cells::show(Cells::child(cell, "Image_xianshi", kScreen), !unused);
        // Expired decorations were filtered out above, so this mark has no use in the picker.
        Cells::show(Cells::child(cell, "Image_ygq", kScreen), false);
        cell->setColor(engine::Color3B(255, 255, 255));
        const std::string text = Cells::remainingText(static_cast<int>(player->getZhuangshiShengyu(id)));
        // An empty text leaves the label as it is.
        if (!text.empty()) {
            Cells::setText(Cells::child(cell, "Label_zssx01", kScreen), text);
        }
    }
    // front() needs a list that is not empty. The sample takes the first decoration's id and joins
    // the vector after the loop, so the marks above are not set on it, but its time is updated and
    // equip receives it. Three laid cells make four entries.
    if (!listed.empty()) {
        if (Widget* sample = widget("Image_zhuangshi")) {
            sample->setTag(listed.front().id);
            zhuangshiCells.push_back(sample);
        }
    }
}

// The box's tag and its selected state at the moment the touch ends are handed to equip, along
// with all the cells on show.
void ZhuangShiLayer::zhuangbeiCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    const auto* box = dynamic_cast<engine::ui::CheckBox*>(sender);
    if (type != Widget::TouchEventType::ENDED || box == nullptr) {
        return;
    }
    playClickSound();
    Cells::equip(box->getTag(), box->getSelectedState(), zhuangshiCells);
}

void ZhuangShiLayer::itemCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* cell = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || cell == nullptr) {
        return;
    }
    playClickSound();
    Cells::showTip(layoutRoot, cell, kScreen);
}

void ZhuangShiLayer::menuCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    const auto* button = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    playClickSound();
    if (button->getName() == "Button_guanbi") {
        RootLayer* root = RootLayer::get();
        // The upgrades screen is refreshed if it is there; if the root or that screen is missing,
        // the picker just closes.
        if (ShengJi* upgrades = root != nullptr ? dynamic_cast<ShengJi*>(root->screen(RootLayer::Screen::Upgrades)) : nullptr) {
            upgrades->updateAllDaoJu();
            upgrades->showXiangQing(-1);
        }
        // Stopped at once, since the layer itself stays until the end of the frame. The wait is
        // needed because the touched button is part of it.
        unscheduleUpdate();
        FrameEndRemoval::schedule(this);
    } else if (button->getName() == "Button_tscs01") {
        Cells::show(widget("Panel_cktik01"), false);
    }
}

// Rewrites the wallet and the times but does not filter again: a decoration that runs out while
// the picker is open keeps its cell until the next setPage.
void ZhuangShiLayer::update(float)
{
    Cells::showWallet(layoutRoot, kScreen);
    UserData* player = UserData::getInstance();
    for (Widget* cell : zhuangshiCells) {
        // Cells without this label among their direct children are skipped, which lets the sample
        // share the vector whether or not it shows a time.
        if (auto* time = dynamic_cast<Widget*>(cell->getChildByName("Label_zssx01"))) {
            Cells::setText(time, Cells::clockText(static_cast<int>(player->getZhuangshiShengyu(cell->getTag()))));
        }
    }
}
