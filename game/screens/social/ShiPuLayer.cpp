/*
 * Runs a modal book with three tabs: dishes, guests and a help panel without pages. init gathers
 * both lists and their page counts, then initLayer attaches the layout, hooks up the buttons and
 * fills the first slots. From then on menuCallBack sends each finished tap to closeBook, setPage
 * or turnPage, with _tab deciding which list the arrows turn. Each list has its own page number,
 * so changing tabs does not lose the place. Widgets are reached by names built from the slot
 * number, and the small helpers at the end pass over a name that finds nothing.
 */
#include "game/screens/social/ShiPuLayer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/scene/MoveBy.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/data/NPCManage.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/player/UserData.h"

namespace {

const char* const kScreen = "ShiPuLayer";
const char* const kFigureFile = "animation/rwdongzuo.ExportJson";
const char* const kSheets[] = {"animation/dhuoguo_020.plist", "animation/dhuoguo_010.plist"};
const char* const kTabBoxes[] = {"CheckBox_danxuan_1", "CheckBox_danxuan_2", "CheckBox_danxuan_3"};
const char* const kTabPanels[] = {"Panel_caipu", "Panel_guke", "Panel_bangzhu"};
const int kFirstSideImage = 10;
const int kSideImages = 4;
const float kFigureDrop = 20.0f;

// Rounds up so that a partly filled last page counts: 9 items at 4 per page make 2.25, hence 3
// pages. Without the cast to double, whole-number division would cut this to 2. An empty list has
// 0 pages.
int pagesOf(size_t count, int perPage)
{
    return static_cast<int>(std::ceil(static_cast<double>(count) / perPage));
}

std::string word(const char* key)
{
    const engine::__String* text = SXmlManage::getInstance()->getString("xml/words.xml", key, "name");
    return text != nullptr ? text->getCString() : "";
}

// The "imagelie" picture of an ingredient of "xml/cailiao.xml"; "" when it has none.
std::string ingredientPicture(int id)
{
    const SXml* table = SXmlManage::getInstance()->getXml(caipuData::kIngredientTable);
    return table != nullptr ? table->getCString(id, "imagelie", "") : "";
}

} // namespace

ShiPuLayer* ShiPuLayer::create()
{
    return engine::createAutoreleased<ShiPuLayer>();
}

bool ShiPuLayer::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    // Opened from the start screen the level's list is not loaded yet: read the table.
    _caipu = allCaipu.empty() ? caipuData::loadAll() : allCaipu;
    _caipuPages = pagesOf(_caipu.size(), kDishesPerPage);
    std::vector<NPCData> scratch;
    NPCManage* npcs = NPCManage::getInstance();
    // The list written to scratch is not used here; the book takes its guests from getAllKinds,
    // asked for after this call.
    npcs->loadNPC(UserData::getInstance()->getDianpuDengji(), scratch);
    _guke = npcs->getAllKinds();
    _gukePages = pagesOf(_guke.size(), kGuestsPerPage);
    // Needs the lists and page counts set above, since it fills both pages. The diamond label can
    // be looked up only afterwards, once _root is attached.
    initLayer();
    if (engine::ui::Widget* diamonds = widget("AtlasLabel_zuanshi")) {
        if (auto* label = dynamic_cast<engine::LabelProtocol*>(diamonds)) {
            label->setString(std::to_string(UserData::getInstance()->getZuanshi()));
        }
    }
    // Modal: the level or start screen beneath takes no touch while the book is open.
    GameTools::swallowTouches(this);
    return true;
}

void ShiPuLayer::onEnter()
{
    engine::Layer::onEnter();
}

void ShiPuLayer::update(float) {}

void ShiPuLayer::initLayer()
{
    // Sheets and armature data are loaded before the slots are filled, because setFrame picks
    // pictures by sprite frame name and fillGukeSlot builds its figure from the armature data.
    for (const char* sheet : kSheets) {
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    // The play layer may not be built yet (help from the start screen).
    editor::ArmatureDataManager::getInstance()->addArmatureFileInfo(kFigureFile);
    _root = ScreenLayout::attach(this, kLayoutFile, 0);
    const auto callback = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        menuCallBack(sender, type);
    };
    for (const char* name : {"Button_guanbi", "Button_you", "Button_zuo"}) {
        if (engine::ui::Widget* button = widget(name)) {
            button->addTouchEventListener(callback);
            button->setTouchEnabled(true);
        }
    }
    show("Button_zuo", _caipuPage != 1);
    for (const char* name : kTabBoxes) {
        if (auto* box = dynamic_cast<engine::ui::CheckBox*>(widget(name))) {
            box->addTouchEventListener(callback);
            box->setTouchEnabled(true);
            // Compares pointers, not text. This works because name walks over kTabBoxes itself, so
            // its first element is the very pointer compared with.
            box->setSelectedState(name == kTabBoxes[0]);
        }
    }
    refreshCaipu();
    refreshGuke();
}

void ShiPuLayer::refreshCaipu()
{
    for (int slot = 1; slot <= kDishesPerPage; ++slot) {
        // Pages and slots count from 1 but the list from 0: slot 1 of page 1 is dish 0, and slot 1
        // of page 2 is dish kDishesPerPage.
        const size_t dish = static_cast<size_t>((_caipuPage - 1) * kDishesPerPage + (slot - 1));
        if (dish >= _caipu.size()) {
            // The slot keeps the card the layout has for it.
            show(engine::formatString("Panel_%d_2", slot), false);
            show(engine::formatString("Panel_%d_3", slot), true);
            continue;
        }
        fillCaipuSlot(slot, _caipu[dish]);
    }
}

// A slot holds two cards and shows one. A dish whose goumaijiage is not 0 gets the "_3" card, with
// that number after an "X", and the ingredient pictures are left alone; a dish with 0 gets the
// full "_2" card.
void ShiPuLayer::fillCaipuSlot(int slot, const caipuData& dish)
{
    const std::string price = word("shoujia") + std::to_string(dish.price);
    const bool toBuy = dish.goumaijiage != 0;
    show(engine::formatString("Panel_%d_2", slot), !toBuy);
    show(engine::formatString("Panel_%d_3", slot), toBuy);
    if (toBuy) {
        setText(engine::formatString("Label_%d_14", slot), dish.name);
        setText(engine::formatString("Label_%d_17", slot), price);
        setText(engine::formatString("Label_%d_18", slot), "X" + std::to_string(dish.goumaijiage));
        show(engine::formatString("Image_%d_19", slot), true);
        return;
    }
    setText(engine::formatString("Label_%d_4", slot), dish.name);
    setFrame(engine::formatString("Image_%d_5", slot), "dhuoguo/" + dish.tupian + ".png");
    setFrame(engine::formatString("Image_%d_8", slot), "dsucai/" + ingredientPicture(dish.guodi) + ".png");
    // Pictures 10 to 13 are hidden first, as the slot's last dish may have had more of them. With
    // two side ingredients slot 1 shows Image_1_10 and Image_1_11; those past the fourth are not
    // drawn.
    for (int j = 0; j < kSideImages; ++j) {
        show(engine::formatString("Image_%d_%d", slot, kFirstSideImage + j), false);
    }
    for (size_t j = 0; j < dish.sideIngredients.size() && j < static_cast<size_t>(kSideImages); ++j) {
        const std::string image = engine::formatString("Image_%d_%d", slot, kFirstSideImage + static_cast<int>(j));
        show(image, true);
        setFrame(image, "dsucai/" + ingredientPicture(dish.sideIngredients[j]) + ".png");
    }
    setText(engine::formatString("Label_%d_7", slot), price);
}

void ShiPuLayer::refreshGuke()
{
    for (int slot = 1; slot <= kGuestsPerPage; ++slot) {
        const size_t guest = static_cast<size_t>((_gukePage - 1) * kGuestsPerPage + (slot - 1));
        if (guest >= _guke.size()) {
            show(engine::formatString("Panel_guke_%d", slot), false);
            continue;
        }
        show(engine::formatString("Panel_guke_%d", slot), true);
        fillGukeSlot(slot, _guke[guest]);
    }
}

void ShiPuLayer::fillGukeSlot(int slot, const NPCData& guest)
{
    setText(engine::formatString("Label_guke_%d_1", slot), guest.name);
    setText(engine::formatString("Label_guke_%d_4", slot), guest.details);
    engine::ui::Widget* picture = widget(engine::formatString("Image_guke_%d_2", slot));
    if (picture == nullptr || picture->getParent() == nullptr) {
        return;
    }
    engine::Node* holder = picture->getParent();
    // The figure is added beside the layout picture, not inside it, and is found again by its tag,
    // so a page turn replaces it. The slots share that one tag, so each picture needs a parent of
    // its own.
    if (engine::Node* old = holder->getChildByTag(kFigureTag)) {
        old->removeFromParent();
    }
    picture->setVisible(false);
    editor::Armature* figure = editor::Armature::create(kFigureArmature);
    if (figure == nullptr) {
        engine::log("%s: no armature \"%s\" for the customer page", kScreen, kFigureArmature);
        return;
    }
    figure->setPosition(picture->getPosition() - engine::Vec2(0.0f, kFigureDrop));
    figure->setTag(kFigureTag);
    holder->addChild(figure);
    // The three-course guests' movements carry their course in the name.
    const std::string movement = guest.image + (guest.leixing == 2 ? "0_01" : "01");
    // An image "a" plays "a0_01" when leixing is 2 and "a01" otherwise. The pause straight after
    // play keeps the figure standing still in that movement.
    figure->getAnimation()->play(movement, -1, -1);
    figure->getAnimation()->pause();
}

void ShiPuLayer::menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    auto* button = dynamic_cast<engine::ui::Widget*>(sender);
    if (type != engine::ui::Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    const std::string& name = button->getName();
    engine::log("savlen: %s ENDED", name.c_str());
    if (name == "Button_guanbi") {
        closeBook();
        return;
    }
    for (int tab = 1; tab <= 3; ++tab) {
        if (name == kTabBoxes[tab - 1]) {
            setPage(tab);
            return;
        }
    }
    if (name == "Button_you") {
        turnPage(button, 1);
    } else if (name == "Button_zuo") {
        turnPage(button, -1);
    }
}

void ShiPuLayer::turnPage(engine::ui::Widget* pressed, int step)
{
    int* page = nullptr;
    int pages = 0;
    if (_tab == 1) {
        page = &_caipuPage;
        pages = _caipuPages;
    } else if (_tab == 2) {
        page = &_gukePage;
        pages = _gukePages;
    } else {
        return;
    }
    const int next = *page + step;
    // Refused before the page is written, so the page number stays within 1 to pages, and an empty
    // list with 0 pages does not move.
    if (next < 1 || next > pages) {
        return;
    }
    *page = next;
    if (_tab == 1) {
        refreshCaipu();
    } else {
        refreshGuke();
    }
    // The pressed arrow goes away at its end of the list, and the other one appears because there
    // is now a page behind. Going from page 2 to 3 of 3 hides Button_you and shows Button_zuo.
    const bool atEnd = step > 0 ? next == pages : next == 1;
    pressed->setVisible(!atEnd);
    show(step > 0 ? "Button_zuo" : "Button_you", true);
}

void ShiPuLayer::closeBook()
{
    // Hidden at once but removed later, because the call comes from the touch handler of a button
    // inside this layer.
    setVisible(false);
    FrameEndRemoval::schedule(this);
    if (RootLayer* root = RootLayer::get()) {
        root->pauseGameLayer(false);
    }
}

void ShiPuLayer::clearTabs()
{
    for (const char* name : kTabBoxes) {
        if (auto* box = dynamic_cast<engine::ui::CheckBox*>(widget(name))) {
            box->setSelectedState(false);
        }
    }
    for (const char* name : kTabPanels) {
        show(name, false);
    }
    show("Button_zuo", false);
    show("Button_you", false);
}

void ShiPuLayer::setPage(int tab)
{
    clearTabs();
    _tab = tab;
    if (tab == 1 || tab == 2) {
        // The list kept its page number while another tab was open, so the arrows are set for that
        // page. The slots need no refill, as turnPage filled them when the page changed.
        const int page = tab == 1 ? _caipuPage : _gukePage;
        const int pages = tab == 1 ? _caipuPages : _gukePages;
        show(kTabPanels[tab - 1], true);
        show("Button_zuo", page != 1);
        show("Button_you", page != pages);
    } else if (tab == 3) {
        show("Panel_bangzhu", true);
    } else {
        engine::log("%s: no tab %d", kScreen, tab);
        return;
    }
    if (tab != 2) {
        scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&ShiPuLayer::selectTabBox), kTabDelay);
    }
}

void ShiPuLayer::selectTabBox(float)
{
    // _tab may have changed during the delay. After a tap on tab 1 and a quick one on tab 2 the
    // call ends here; after tabs 1 and 3 it ticks box 3, the tab now open.
    if (_tab != 1 && _tab != 3) {
        return;
    }
    if (auto* box = dynamic_cast<engine::ui::CheckBox*>(widget(kTabBoxes[_tab - 1]))) {
        box->setSelectedState(true);
    }
}

void ShiPuLayer::openShiPu()
{
    const struct {
        const char* half;
        float rise;
    } halves[] = {{"Panel_shipu_2", kOpenDistance}, {"Panel_shipu_3", -kOpenDistance}};
    for (const auto& h : halves) {
        engine::ui::Widget* half = widget(h.half);
        if (half == nullptr) {
            continue;
        }
        // Moved out by rise and then back by the same amount, so each half ends where the layout
        // put it. The opposite signs bring the halves in from opposite sides.
        half->setPosition(half->getPosition() + engine::Vec2(0.0f, h.rise));
        half->runAction(engine::MoveBy::create(kOpenSeconds, engine::Vec2(0.0f, -h.rise)));
    }
}

engine::ui::Widget* ShiPuLayer::widget(const std::string& name) const
{
    return ScreenLayout::find(_root, name, kScreen);
}

void ShiPuLayer::show(const std::string& name, bool visible) const
{
    if (engine::ui::Widget* w = widget(name)) {
        w->setVisible(visible);
    }
}

void ShiPuLayer::setText(const std::string& name, const std::string& text) const
{
    // The cast goes to the text interface rather than to one label class, so the same helper
    // serves each kind of label that implements it.
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(widget(name))) {
        label->setString(text);
    }
}

void ShiPuLayer::setFrame(const std::string& name, const std::string& frame) const
{
    if (auto* image = dynamic_cast<engine::ui::ImageView*>(widget(name))) {
        image->loadTexture(frame, engine::ui::Widget::TextureResType::SPRITE_FRAME);
    }
}
