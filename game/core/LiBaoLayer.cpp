/*
 * Fills a pop-up with one cloned cell per reward and closes it again with a shrink. init attaches
 * the layout, wires the button and leaves the layer hidden; showCells then rebuilds the grid for
 * each pack, and fillCell chooses name and picture by the item's id range. A tap on the button
 * goes through lingquCallBack to closed, which hides the layer and asks RootLayer for a prompt.
 * The same layout serves pack after pack, so showCells first undoes the scale and rows the last
 * one left.
 */
#include "game/core/LiBaoLayer.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/ClonedRows.h"
#include "game/core/RootLayer.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/data/WordsFormat.h"

namespace {

using engine::ui::Widget;

const char* const kScreen = "LiBaoLayer";
const char* const kPanel = "Image_12";
const char* const kView = "ScrollView_jiangli";
const char* const kButton = "Button_crbb";
// All three are handed to ClonedRows::reset, but the cells are taken from the first one alone.
const char* const kTemplates[] = {"Image_wuping01", "Image_wuping02", "Image_wuping03"};
// Includes coins (9) and diamonds (10), so only ids 1 to 8 take their name from the prop table.
const int kLastProp = 10;
const int kCoins = 9;
const int kDiamonds = 10;
const int kFirstDecoration = 2001;
const float kPromptSeconds = 2.0f;

void setText(Widget* cell, const char* name, const std::string& text)
{
    // The search starts at the cell because the same child names are used in every cell; a child
    // that is missing or no Text is skipped.
    if (auto* label = dynamic_cast<engine::ui::Text*>(engine::ui::WidgetSeek::findByName(cell, name))) {
        label->setString(text);
    }
}

void setIcon(Widget* cell, const std::string& file)
{
    LiBaoLayer::setPicture(engine::ui::WidgetSeek::findByName(cell, "Image_tubiao"), file);
}

std::string tableText(const char* table, int id, const char* column)
{
    const SXml* rows = SXmlManage::getInstance()->getXml(table);
    return rows != nullptr ? rows->getCString(id, column, "") : "";
}

// A name "Rose" with a count of 3 gives "RoseX3".
std::string times(const std::string& name, int count)
{
    return name + "X" + std::to_string(count);
}

// The line of a prop, coins or diamonds.
std::string propLine(int item, int count)
{
    // Coins and diamonds take a whole line from the words, with the count filled in, instead of a
    // name with "X" and the count.
    if (item == kCoins) {
        return WordsFormat::format("jinbishu", {std::to_string(count)});
    }
    if (item == kDiamonds) {
        return WordsFormat::format("zuanshishu", {std::to_string(count)});
    }
    return times(tableText("xml/daojubiao.xml", item, "name"), count);
}

} // namespace

LiBaoLayer* LiBaoLayer::create()
{
    return engine::createAutoreleased<LiBaoLayer>();
}

bool LiBaoLayer::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    if (Widget* button = widget(kButton)) {
        button->setTouchEnabled(true);
        button->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
            lingquCallBack(sender, type);
        });
    }
    if (auto* view = dynamic_cast<engine::ui::Layout*>(widget(kView))) {
        view->setClippingEnabled(true);
    }
    setVisible(false);
    return true;
}

void LiBaoLayer::showCells(int id, std::vector<LibaoCell> cells)
{
    setVisible(true);
    if (Widget* panel = widget(kPanel)) {
        // A pack can arrive while the closing shrink still runs, or after it left the panel at
        // scale 0.2. Stopping the sequence also drops its pending call to closed, which would hide
        // the new pack.
        panel->stopAllActions();
        panel->setScale(1.0f);
    }
    _cells = std::move(cells);
    if (_cells.empty()) {
        engine::log("%s: gift pack %d shows nothing", kScreen, id);
    }
    auto* view = dynamic_cast<engine::ui::ScrollView*>(widget(kView));
    if (view == nullptr) {
        return;
    }
    const LibaoContent packs(SXmlManage::getInstance()->getXml("xml/libaobiao.xml"));
    ClonedRows::reset(view, {kTemplates[0], kTemplates[1], kTemplates[2]});
    const int rows = LibaoContent::rows(_cells.size());
    // The height of the visible window, not of the scrolled content; gridPosition gets it together
    // with the row count.
    const float height = view->getSize().height;
    view->setInnerContainerSize(engine::Size(view->getSize().width, static_cast<float>(rows) * LibaoContent::kRowHeight));
    for (size_t k = 0; k < _cells.size(); ++k) {
        Widget* cell = ClonedRows::at(view, kTemplates[0], k, kScreen);
        if (cell != nullptr) {
            cell->setPosition(LibaoContent::gridPosition(k, rows, height));
            fillCell(cell, _cells[k], packs);
        }
    }
    // The view is reused and may still be scrolled down from the last pack. The jump comes after
    // the inner size is set, so it works on the new content height.
    view->jumpToPercentVertical(0.0f);
}

void LiBaoLayer::fillCell(Widget* cell, const LibaoCell& item, const LibaoContent& packs)
{
    // Ingredients are settled by their flag before any id is compared, since their ids belong to a
    // table of their own. The other kinds are tested from the highest range down: a pack's id
    // would also pass the decoration test, so that order matters.
    if (item.ingredient) {
        setText(cell, "Label_name", times(tableText("xml/cailiao.xml", item.item, "name"), item.count));
        // The 0 is a literal character, not padding: ingredient 3 gives "shouji/sj03.png", and 12
        // would give "shouji/sj012.png".
        setIcon(cell, engine::formatString("shouji/sj0%d.png", item.item));
    } else if (item.item >= LibaoContent::kFirstPack) {
        setText(cell, "Label_name", times(packs.name(item.item), item.count));
        setIcon(cell, kGiftPicture);
    } else if (item.item >= kFirstDecoration) {
        setText(cell, "Label_name",
            WordsFormat::format("zhuangshilingqu",
                {tableText("xml/zhuangshi.xml", item.item, "mingcheng"), std::to_string(item.count)}));
        setIcon(cell, tableText("xml/zhuangshi.xml", item.item, "tubiao"));
    } else if (item.item >= 1 && item.item <= kLastProp) {
        setText(cell, "Label_name", propLine(item.item, item.count));
        setIcon(cell, engine::formatString("richong/hds%d.png", item.item));
    } else {
        // Reached by ids below 1 and from 11 to 2000, for example 50.
        engine::log("%s: item %d is no reward; its cell stays blank", kScreen, item.item);
    }
}

void LiBaoLayer::lingquCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    engine::log("savlen: %s ENDED", button->getName().c_str());
    playClickSound();
    Widget* panel = widget(kPanel);
    // Without a panel no action can run and call closed at its end, so the closing is finished at
    // once.
    if (panel == nullptr) {
        closed();
        return;
    }
    // A second tap during the shrink starts it again from the current scale. The stopped sequence
    // never reaches closed, so the prompt comes once.
    panel->stopAllActions();
    panel->runAction(engine::Sequence::create(engine::ScaleTo::create(kCloseSeconds, kClosedScale),
        engine::CallFunc::create([this] { closed(); }), nullptr));
}

void LiBaoLayer::closed()
{
    setVisible(false);
    // The prompt goes on the root layer because this layer is hidden by now; without a root only
    // the prompt is lost, and the pop-up still closes.
    if (RootLayer* root = RootLayer::get()) {
        root->showPrompt(WordsFormat::word("lingquchenggong").c_str(), nullptr, kPromptSeconds);
    }
}

void LiBaoLayer::setPicture(Widget* image, const std::string& file)
{
    auto* picture = dynamic_cast<engine::ui::ImageView*>(image);
    if (picture == nullptr) {
        return;
    }
    if (file.empty() || !engine::FileUtils::getInstance()->isFileExist(file)) {
        engine::log("%s: no picture \"%s\"; the gift picture stands in", kScreen, file.c_str());
        picture->loadTexture(kGiftPicture);
        return;
    }
    picture->loadTexture(file);
}

Widget* LiBaoLayer::widget(const char* name) const
{
    return ScreenLayout::find(_root, name, kScreen);
}
