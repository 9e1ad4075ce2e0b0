// The chest screen itself: its widgets, the button routing, the preview strip, closing.
#include "game/screens/home/BaoXiang.h"

#include "engine/core/__Dictionary.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/CallFuncN.h"
#include "engine/scene/FadeIn.h"
#include "engine/scene/FadeOut.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/PaidButton.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"

using engine::ui::Widget;

namespace {

const char* const kScreen = "BaoXiang";
const char* const kPrizeTable = "xml/prize.xml";
const char* const kPrizeZsTable = "xml/prize_zs.xml";
const char* const kZhuangshiTable = "xml/zhuangshi.xml";
const char* const kPlainFrame = "baoxiang/bx09.png";
const char* const kCentreFrame = "baoxiang/bx010.png";
const int kLayoutTag = 1;
const int kCentreSlot = 3;
// Slots 1 to 5 are the visible places of the strip, with the centre in 3. Slot 0 is where a
// leaving card fades out, and slot 6 is where a card waits unseen.
const int kWaitingSlot = 6;
const float kCentreScale = 1.2f;
const float kTurnSeconds = 1.0f;
const int kPresentationZ = 20;

// Z order of a preview card in slot 1 to 6 (the centre card is drawn over its neighbours).
int previewZ(int slot)
{
    switch (slot) {
    case kCentreSlot:
        return 3;
    case 2:
    case 4:
        return 2;
    default:
        return 1;
    }
}

} // namespace

BaoXiang* BaoXiang::create()
{
    return engine::createAutoreleased<BaoXiang>();
}

BaoXiang::BaoXiang() = default;

BaoXiang::~BaoXiang() = default;

// The order matters: the tables are fetched before loadPreviewList() reads one of them, and that
// list has to be filled before initLayer() builds the preview cards from it.
bool BaoXiang::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    editor::ArmatureDataManager::getInstance()->addArmatureFileInfo(kArmatureFile);
    rootWidget = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    if (rootWidget == nullptr) {
        // Without its tree the screen could not even be closed.
        engine::log("BaoXiang: no layout %s; the chest screen stays shut", kLayoutFile);
        return false;
    }
    listen(seek("Button_guanbi"));
    SXmlManage* tables = SXmlManage::getInstance();
    prizeTable = tables->getXml(kPrizeTable);
    prizeZsTable = tables->getXml(kPrizeZsTable);
    zhuangshiTable = tables->getXml(kZhuangshiTable);
    loadPreviewList();
    initLayer();
    // Without an interval it runs on each frame, while the strip below turns every 3 seconds.
    schedule(static_cast<engine::SEL_SCHEDULE>(&BaoXiang::updateMianfei));
    schedule(static_cast<engine::SEL_SCHEDULE>(&BaoXiang::updataPrize), kStripSeconds);
    // Called once by hand so that the screen starts with current values and does not show the
    // layout's own for a frame.
    updateMianfei(0.0f);
    return true;
}

void BaoXiang::loadPreviewList()
{
    xyzhuangshiList.clear();
    if (zhuangshiTable == nullptr) {
        engine::log("BaoXiang: no %s; the preview strip stays empty", kZhuangshiTable);
        return;
    }
    for (const engine::__Dictionary* row : zhuangshiTable->rows()) {
        // Keeps qualities from 4 up, in table order; a row of quality 3 is skipped.
        if (SXml::cellInt(*row, "pinzhi") < kPremiumQuality) {
            continue;
        }
        xyzhuangshiData entry;
        entry.id = SXml::cellInt(*row, "id");
        entry.type = SXml::cellInt(*row, "type");
        entry.pinzhi = SXml::cellInt(*row, "pinzhi");
        entry.mingcheng = SXml::cellText(*row, "mingcheng");
        entry.tubiao = SXml::cellText(*row, "tubiao");
        xyzhuangshiList.push_back(entry);
    }
}

// Takes the layout apart once: finds the panels, notes the positions of the placeholder widgets
// before hiding them, and registers the buttons. Panels are looked up before their children, and a
// missing panel merely leaves its children null, since seekIn() accepts a null parent.
void BaoXiang::initLayer()
{
    setShown(rootWidget, "Image_cangku", false);
    setShown(rootWidget, "Button_ck011", false);
    for (const char* name : {"Button_bxc01", "Button_bxc02", "Button_kaiyici", "Button_kaishici"}) {
        listen(seek(name));
    }
    // The draws cost diamonds (the decoration chest's button only opens its panel).
    for (const char* name : {"Button_bxc01", "Button_kaiyici", "Button_kaishici"}) {
        PaidButton::guard(seek(name));
    }
    panelZedang0 = seek("Panel_zedang0");
    panelZedang1 = seek("Panel_zedang1");
    panelZedang2 = seek("Panel_zedang2");
    panelBxc02 = seek("Panel_bxc02");
    for (Widget* panel : {panelZedang0, panelZedang1, panelZedang2, panelBxc02}) {
        if (panel != nullptr) {
            panel->setVisible(false);
        }
    }
    shicai = seekIn(panelZedang0, "Image_shicai");
    for (int n = 1; n <= kIngredientSlots; ++n) {
        if (Widget* slot = seekIn(panelZedang0, engine::formatString("Image_shicaizb%d", n))) {
            // Widget names count from 1 and the array from 0: "Image_shicaizb1" lands in element
            // 0.
            shicaiPos[static_cast<size_t>(n - 1)] = slot->getPosition();
            slot->setVisible(false);
        }
    }
    for (const char* name : {"Button_sclingqu", "Button_scfanbei"}) {
        listen(seekIn(panelZedang0, name));
    }
    setShown(panelZedang1, "Image_zszb", false);
    for (const char* name : {"Button_dclingqu", "Button_dcfanbei"}) {
        listen(seekIn(panelZedang1, name));
    }
    for (const char* name : {"Button_sllingqu", "Button_slfanbei"}) {
        listen(seekIn(panelZedang2, name));
    }
    panelXyprize = seek("Panel_xyprize");
    if (panelXyprize != nullptr) {
        // The overlay has its listener from the start but takes no touches yet, so a tap cannot
        // end a presentation that has not begun.
        panelXyprize->setTouchEnabled(false);
        listen(panelXyprize);
        panelXyprize->setLocalZOrder(kPresentationZ);
        panelXyprize->setVisible(false);
    }
    imageXyprize = seekIn(panelXyprize, "Image_xyprize");
    if (imageXyprize != nullptr) {
        imageXyprize->setScale(1.0f);
    }
    bxzsxh1 = seek("Image_bxzsxh1");
    bxzsxh2 = seek("Image_bxzsxh2");
    ptg01 = seek("Image_ptg01");
    gjg02 = seek("Image_gjg02");
    panelBxzs = seek("Panel_bxzs");
    // Runs after the templates and "Panel_bxzs" were found, as buildPreviewCard() uses them. Each
    // slot's position is stored just before the card of that slot is built from it: slot 1 gets
    // entry 0, slot 6 gets entry 5.
    for (int j = 0; j <= kWaitingSlot; ++j) {
        if (Widget* slot = seekIn(panelBxzs, engine::formatString("Image_bxzs%d", j))) {
            bxzsPos[static_cast<size_t>(j)] = slot->getPosition();
            slot->setVisible(false);
        }
        if (j >= 1) {
            buildPreviewCard(j, j - 1);
        }
    }
    // Twelve marks, 0 to 11, one more than there are prizes; sljpPos is sized to match.
    for (int n = 0; n <= kMaxPrizes; ++n) {
        if (Widget* mark = seek(engine::formatString("Image_sljp_%d", n))) {
            sljpPos[static_cast<size_t>(n)] = mark->getPosition();
            mark->setVisible(false);
        }
    }
}

// ---------------------------------------------------------------------------------------
// The preview strip

void BaoXiang::buildPreviewCard(int slot, int entry)
{
    Widget* model = slot == kCentreSlot ? bxzsxh2 : bxzsxh1;
    if (model == nullptr || panelBxzs == nullptr || xyzhuangshiList.empty()) {
        return;
    }
    Widget* card = model->clone();
    if (slot == kCentreSlot) {
        card->setScale(kCentreScale);
    }
    if (slot == kWaitingSlot) {
        card->setOpacity(0);
    }
    card->setPosition(bxzsPos[static_cast<size_t>(slot)]);
    panelBxzs->addChild(card, previewZ(slot));
    // Fewer decorations than cards: the list repeats.
    showPreviewEntry(card, xyzhuangshiList[static_cast<size_t>(entry) % xyzhuangshiList.size()]);
    bxzsCards.push_back(card);
    // After the sixth card this is 6, the entry the first faded card will take; onPreviewArrived()
    // wraps it when the list is shorter.
    nextZhuangshi = entry + 1;
}

void BaoXiang::showPreviewEntry(Widget* card, const xyzhuangshiData& entry) const
{
    if (auto* icon = dynamic_cast<engine::ui::ImageView*>(seekIn(card, "Image_bxzst"))) {
        icon->loadTexture(entry.tubiao);
    }
    for (int k = 1; k <= 5; ++k) {
        // Quality 4 shows stars 1 to 4 and hides the fifth.
        setShown(card, engine::formatString("Image_xing%d", k), k <= entry.pinzhi);
    }
}

// Between turns the card at index i stands in slot i + 1, so sending it to slot i moves the whole
// strip one place along. A turn takes 1 second and the next starts after 3, so the cards have
// arrived and been reordered by then.
void BaoXiang::updataPrize(float)
{
    if (bxzsCards.size() < static_cast<size_t>(kPreviewCards)) {
        return;
    }
    for (int i = 0; i < kPreviewCards; ++i) {
        turnPreviewCard(bxzsCards[static_cast<size_t>(i)], i);
    }
}

// i is the destination slot. The cases add what changes on the way there: 0 fades out, 2 leaves
// the centre and shrinks, 3 enters the centre and grows, 5 fades in from the waiting slot. Cards
// going to 1 and 4 just move.
void BaoXiang::turnPreviewCard(Widget* card, int i)
{
    auto* frame = dynamic_cast<engine::ui::ImageView*>(card);
    switch (i) {
    case 0:
        card->setLocalZOrder(1);
        card->runAction(engine::FadeOut::create(kTurnSeconds));
        break;
    case 2:
        // The card leaving the centre loses its special frame at the start of the turn, whereas
        // the card entering gets it once it has grown.
        if (frame != nullptr) {
            frame->loadTexture(kPlainFrame, Widget::TextureResType::SPRITE_FRAME);
        }
        card->setLocalZOrder(2);
        card->runAction(engine::ScaleTo::create(kTurnSeconds, 1.0f));
        break;
    case 3:
        card->setLocalZOrder(3);
        card->runAction(engine::Sequence::create(engine::ScaleTo::create(kTurnSeconds, kCentreScale),
            engine::CallFunc::create([frame] {
                if (frame != nullptr) {
                    frame->loadTexture(kCentreFrame, Widget::TextureResType::SPRITE_FRAME);
                }
            }),
            nullptr));
        break;
    case 5:
        card->setLocalZOrder(1);
        card->runAction(engine::FadeIn::create(kTurnSeconds));
        break;
    default:
        card->setLocalZOrder(previewZ(i));
        break;
    }
    // The tag tells onPreviewArrived() which slot the card was sent to, so it has to be set before
    // the move starts.
    card->setTag(i);
    card->runAction(engine::Sequence::create(engine::MoveTo::create(kTurnSeconds, bxzsPos[static_cast<size_t>(i)]),
        engine::CallFuncN::create([this](engine::Node* node) { onPreviewArrived(node); }), nullptr));
}

// Called for each card at the end of its move, but only the two ends of the strip matter. The card
// that reached slot 0 is reused with new content; the arrival in slot 5 rotates the list. The
// first branch works on the node and not on an index, so the two may come in either order.
void BaoXiang::onPreviewArrived(engine::Node* node)
{
    if (node->getTag() == 0) {
        // The faded card waits unseen in the last slot with the next decoration.
        node->setPosition(bxzsPos[kWaitingSlot]);
        // With 10 decorations the numbers run 6, 7, 8, 9 and then 0. The list cannot be empty
        // here, since no card is built from an empty one.
        if (nextZhuangshi >= static_cast<int>(xyzhuangshiList.size())) {
            nextZhuangshi = 0;
        }
        if (auto* card = dynamic_cast<Widget*>(node)) {
            showPreviewEntry(card, xyzhuangshiList[static_cast<size_t>(nextZhuangshi)]);
        }
        ++nextZhuangshi;
    } else if (node->getTag() == kPreviewCards - 1) {
        // The front card now stands in slot 6, so it becomes the last entry and index i means slot
        // i + 1 again. It is appended before the erase because its pointer would be lost
        // otherwise.
        bxzsCards.push_back(bxzsCards.front());
        bxzsCards.erase(bxzsCards.begin());
    }
}

// ---------------------------------------------------------------------------------------
// Buttons

void BaoXiang::menuCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* widget = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || widget == nullptr) {
        return;
    }
    playClickSound();
    const std::string& name = widget->getName();
    engine::log("savlen: %s ENDED", name.c_str());
    if (name == "Button_guanbi") {
        close();
    } else if (name == "Button_bxc01") {
        drawShicai();
    } else if (name == "Button_bxc02") {
        if (panelBxc02 != nullptr) {
            panelBxc02->setVisible(true);
        }
    } else if (name == "Button_kaiyici") {
        drawDanchou();
    } else if (name == "Button_kaishici") {
        drawShilian();
    } else if (name == "Button_sclingqu" || name == "Button_scfanbei") {
        collectShicai(name == "Button_scfanbei");
    } else if (name == "Button_dclingqu" || name == "Button_dcfanbei") {
        collectDanchou(name == "Button_dcfanbei");
    } else if (name == "Button_sllingqu" || name == "Button_slfanbei") {
        collectShilian(name == "Button_slfanbei");
    } else if (name == "Panel_xyprize") {
        closePresentation();
    } else if (name == "jiangpingdc") {
        // A tapped card is presented again in mode 0, so the ten-draw's reveal does not start
        // over. A single draw has just prize 1; a ten-draw card carries its prize number in its
        // tag.
        zhanshiprize(1, 0);
    } else if (name == "jiangpinshi") {
        zhanshiprize(widget->getTag(), 0);
    }
}

void BaoXiang::enterCollects(Widget* panel, const char* collect, const char* twice) const
{
    PaidButton::enter(seekIn(panel, collect));
    PaidButton::enter(seekIn(panel, twice));
}

void BaoXiang::showDrawButtons(bool shown) const
{
    setShown(rootWidget, "Button_bxc01", shown);
    setShown(rootWidget, "Button_bxc02", shown);
    setShown(panelBxc02, "Button_kaiyici", shown);
    setShown(panelBxc02, "Button_kaishici", shown);
}

// "Panel_bxc02" is left out on purpose of the check: it offers draws and holds no prizes, so
// close() treats it separately.
bool BaoXiang::resultShowing() const
{
    for (const Widget* panel : {panelZedang0, panelZedang1, panelZedang2, panelXyprize}) {
        if (panel != nullptr && panel->isVisible()) {
            return true;
        }
    }
    return false;
}

// Closes one level per press: refused while prizes are on show, then the decoration chest's panel,
// then the screen itself.
void BaoXiang::close()
{
    if (resultShowing()) {
        // The prizes on show are collected first.
        engine::log("BaoXiang: close ignored while a chest's prizes are on show");
        return;
    }
    if (panelBxc02 != nullptr && panelBxc02->isVisible()) {
        panelBxc02->setVisible(false);
        return;
    }
    // The close button that leads here belongs to this screen and is still handling its touch, so
    // the removal waits for the end of the frame.
    FrameEndRemoval::schedule(this);
}

// ---------------------------------------------------------------------------------------
// Widgets

Widget* BaoXiang::seek(const std::string& name) const
{
    return ScreenLayout::find(rootWidget, name, kScreen);
}

// Passes a null parent on as a null result, which lets callers chain lookups through panels the
// layout may lack.
Widget* BaoXiang::seekIn(Widget* parent, const std::string& name) const
{
    if (parent == nullptr) {
        return nullptr;
    }
    return ScreenLayout::find(parent, name, kScreen);
}

void BaoXiang::setShown(Widget* parent, const std::string& name, bool shown) const
{
    if (Widget* widget = seekIn(parent, name)) {
        widget->setVisible(shown);
    }
}

// A null widget is ignored without a log line, as it just means the layout lacks it; a widget that
// exists but cannot hold text is logged.
void BaoXiang::setLabel(Widget* widget, const std::string& text)
{
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(widget)) {
        label->setString(text);
    } else if (widget != nullptr) {
        engine::log("BaoXiang: \"%s\" is no text", widget->getName().c_str());
    }
}

void BaoXiang::listen(Widget* widget)
{
    if (widget != nullptr) {
        widget->addTouchEventListener(this, engine::ui::touchEventSelector(&BaoXiang::menuCallBack));
    }
}

// A missing key is logged and gives an empty string, which prompt() then drops, so the two can be
// chained without a check between them.
std::string BaoXiang::word(const char* key)
{
    const engine::__String* text = SXmlManage::getInstance()->getString("xml/words.xml", key, "name");
    if (text == nullptr) {
        engine::log("BaoXiang: words.xml has no \"%s\"", key);
        return std::string();
    }
    return text->getCString();
}

void BaoXiang::prompt(const std::string& text)
{
    if (RootLayer* root = RootLayer::get(); root != nullptr && !text.empty()) {
        root->showPrompt(text.c_str(), nullptr, RootLayer::kPromptSeconds);
    }
}
