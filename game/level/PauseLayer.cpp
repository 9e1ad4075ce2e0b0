// The pause menu's frame: its layout, panel switching, the music switches and the
// button table. The level map and level start, and the restock and revive offers, are
// in PauseLayerLevelStart.cpp and PauseLayerRevive.cpp.
#include "game/level/PauseLayer.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/EaseBackOut.h"
#include "engine/scene/EaseElasticOut.h"
#include "engine/scene/EaseSineIn.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/RepeatForever.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/TextField.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/PaidButton.h"
#include "game/level/GameLayer.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/tutorial/GuideManage.h"
#include "game/data/SXmlManage.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"
#include "game/base/VersionStrings.h"

namespace {

using engine::ui::Widget;

// Drives one widget tree by name: init loads it, binds the buttons and checkboxes to handlers,
// fills the fixed texts and then refreshes the music pictures and the revive figure. Button
// presses arrive at menuCallBack, which picks the action by the sender's node name. setLayer
// switches between the numbered panels by visibility and starts an entrance action; when a pop-in
// ends, afterPopIn moves waiting guides on and releases a prepared sweep. The tree has to exist
// before anything else runs, since the lookups start at rootWidget. A failed lookup yields null,
// which the helpers at the end of the code accept.
const char* const kReviveFigure = "armature_shibai";
const char* const kFigureArmatureFile = "animation/rwdongzuo.ExportJson";
const float kPopStartScale = 0.1f;
const float kPopSeconds = 0.3f;
const float kSlideSeconds = 1.0f;
const float kSlidePeriod = 0.3f;
const float kPulseScale = 1.1f;

std::string panelName(int n)
{
    // Room enough for any int: 11 characters of prefix, at most 11 for the number with its sign,
    // and the terminator.
    char name[32];
    std::snprintf(name, sizeof name, "Panel_view_%d", n);
    return name;
}

} // namespace

PauseLayer* PauseLayer::create()
{
    return engine::createAutoreleased<PauseLayer>();
}

PauseLayer::~PauseLayer() = default;

bool PauseLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    rootWidget = editor::GUIReader::getInstance()->widgetFromJsonFile(kLayoutFile);
    if (rootWidget == nullptr) {
        // The reader logged why; an empty panel keeps every opener safe.
        engine::log("PauseLayer: no widget tree; the pause menu shows nothing");
        rootWidget = engine::ui::Layout::create();
    }
    rootWidget->setTag(kRootTag);
    addChild(rootWidget);
    // Read before any slide has moved the panel. slideIn places the panel off to the right, so a
    // position read later could be one from the middle of a slide.
    if (Widget* restock = panel(19)) {
        restockHome = restock->getPosition();
    }
    // Binding, texts and refresh look widgets up under rootWidget, so they come after the tree is
    // loaded and attached.
    bindButtons();
    bindTexts();
    refreshLayer();
    return true;
}

// The listener carries no action of its own; menuCallBack tells the buttons apart by node name. A
// new button therefore needs both a binding here and a branch there.
void PauseLayer::bindButton(Widget* under, const char* name)
{
    if (Widget* button = seekIn(under, name)) {
        button->addTouchEventListener(
            [this](engine::Ref* sender, Widget::TouchEventType type) { menuCallBack(sender, type); });
    } else {
        engine::log("PauseLayer: the layout has no button \"%s\"", name);
    }
}

void PauseLayer::bindButtons()
{
    // A name listed here without a branch in menuCallBack would click audibly and do nothing else.
    static const char* const kButtons[] = {"Button_jixuyouxi", "Button_guanbi", "Button_tuichu", "Button_guaji",
        "Button_szxtan01", "Button_shezhi_guanbi", "Button_shezhi_guanyu", "Button_dhm03", "Button_2_tuichu",
        "Button_guanyu_guanbi", "Button_4_guanbi", "Button_4_kaishi", "Button_4_shouji", "Button_4_shangdian",
        "Button_11_quxiao", "Button_11_queding", "Button_13_guanbi", "Button_15_guanbi", "Button_15_jixu",
        "Button_19_quding", "Button_19_guanbi", "Button_18_guanbi"};
    for (const char* name : kButtons) {
        bindButton(rootWidget, name);
    }
    // The revive and the restock cost diamonds, the start without its food stamina.
    for (const char* name : {"Button_15_jixu", "Button_19_quding", "Button_4_kaishi"}) {
        PaidButton::guard(seek(name));
    }
    // Each level start sub-panel carries its own four buttons; sweeps and the start cost
    // stamina.
    static const char* const kStartButtons[] = {"Button_14_guanbi", "Button_14_sd1", "Button_14_sd2", "Button_14_quding"};
    Widget* start = panel(14);
    for (const char* sub : {"Panel_kstj01", "Panel_kstj02"}) {
        // Both sub-panels use the same four button names, so a search from the root would find
        // just one of each pair. Searching inside each container reaches both. A missing container
        // is null here, and seekIn then logs and skips it.
        Widget* container = seekIn(start, sub);
        for (const char* name : kStartButtons) {
            bindButton(container, name);
        }
        for (const char* name : {"Button_14_sd1", "Button_14_sd2", "Button_14_quding"}) {
            PaidButton::guard(seekIn(container, name));
        }
    }
    // The cast covers two cases at once: a missing widget and one that is not a checkbox both
    // leave the listener unset.
    if (auto* box = dynamic_cast<engine::ui::CheckBox*>(seek("CheckBox_yinyue"))) {
        box->addEventListener([this](engine::Ref* s, engine::ui::CheckBox::EventType t) { yinyueCallBack(s, t); });
    }
    if (auto* box = dynamic_cast<engine::ui::CheckBox*>(seek("CheckBox_shezhi_yinyue"))) {
        box->addEventListener(
            [this](engine::Ref* s, engine::ui::CheckBox::EventType t) { sheZhiYinyueCallBack(s, t); });
    }
    if (Widget* revive = seek("Button_15_jixu")) {
        // One pulse takes 0.9 s: 0.6 s up to 1.1 with a slight overshoot, then 0.3 s back to 1.0.
        // Ending at 1.0 lets the next round start without a jump.
        revive->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::EaseBackOut::create(engine::ScaleTo::create(0.6f, kPulseScale)),
                engine::EaseSineIn::create(engine::ScaleTo::create(kPopSeconds, 1.0f)))));
    }
}

void PauseLayer::bindTexts()
{
    char number[32];
    std::snprintf(number, sizeof number, "%d", UserData::getInstance()->getUserID());
    setText(seek("Label_szyxh01"), word("youxihao") + number);
    if (Widget* field = seek("TextField_wzmz01")) {
        setText(field, UserData::getInstance()->getName());
    }
    // Stays null when the layout lacks the field or has another kind of widget there, so users of
    // the pointer have to test it.
    duiHuanMaField = dynamic_cast<engine::ui::TextField*>(seek("TextField_dhm04"));
    setText(seek("Label_1_4_0_1_2"), fill(word("banbenhao"), getVersionName()));
    setText(seek("Label_guanyu_mingcheng"), word("youximingcheng"));
    setText(seek("Label_guanyu_zhizuo"), word("guanyuzhizuo"));
}

// Uses the quiet lookup, so a missing panel is null without a log line. setLayer relies on this
// while it walks the numbers up to kPanels, and logs just the panel that was asked for.
engine::ui::Widget* PauseLayer::panel(int n) const
{
    return getWidgetByName(panelName(n));
}

// Walks panels 1 to 19, hides those that are not n and gives n its entrance. A number out of
// range, such as 0, hides them all and is logged. The layer itself may still be hidden afterwards,
// as its own visibility is not touched here.
void PauseLayer::setLayer(int n)
{
    // Recorded before the panel is looked up, so curLayer becomes n even when the layout has no
    // such panel.
    curLayer = n;
    setShown(seek("Panel_view"), true);
    rootWidget->setTouchEnabled(true);
    for (int i = 1; i <= kPanels; ++i) {
        Widget* each = panel(i);
        if (each == nullptr) {
            continue;
        }
        if (i != n) {
            // This also takes away panel 11, which is laid over panel 14 by setShown without
            // becoming the current panel.
            each->setVisible(false);
            continue;
        }
        each->setVisible(true);
        if (i == 19) {
            slideIn(each);
        } else if (i < 16 || i > 18) {
            // Panels 16 to 18 fall through both branches and appear at once. For them, and for the
            // sliding panel 19, afterPopIn does not run.
            popIn(each);
        }
    }
    if (n < 1 || n > kPanels || panel(n) == nullptr) {
        engine::log("PauseLayer: no panel %d in the layout; none is shown", n);
    }
    // A music switch updates just its own page's pictures; this brings the other page's box and
    // pictures into line before the player sees them.
    refreshLayer();
}

void PauseLayer::popIn(Widget* target)
{
    // Stopping a pop-in that still runs also drops its closing call, so reopening a panel quickly
    // does not run afterPopIn for the abandoned one.
    target->stopAllActions();
    target->setScale(kPopStartScale);
    target->runAction(PaidButton::entrance(engine::Sequence::create(
        engine::ScaleTo::create(kPopSeconds, 1.0f), engine::CallFunc::create([this] { afterPopIn(); }))));
}

// Called at the end of the pop-in sequence, for whichever panel popped in.
void PauseLayer::afterPopIn()
{
    // The map guides that open a level panel wait for it to be in.
    GuideManage* guide = GuideManage::getInstance();
    const int id = guide->getGuideId();
    if (id == 10001 || id == 10002 || id == 10003 || id == 10005) {
        guide->nextStep();
    }
    // A sweep set up on panel 13 starts once its panel is in.
    if (saodangIndex == 0) {
        // Leaving 0 makes this a one-time step: later pop-ins find the index at 1 or above and
        // leave the sweep alone until it is set back to 0.
        saodangIndex = 1;
        isSaodangRun = true;
    }
}

// Relies on setGuanKaInfo, which shows one sub-panel and hides the other. The test is on the
// sub-panel's own flag, so the answer does not depend on panel 14 being the current one.
Widget* PauseLayer::getShownStartButton() const
{
    Widget* start = panel(14);
    for (const char* sub : {"Panel_kstj01", "Panel_kstj02"}) {
        Widget* container = seekIn(start, sub);
        if (container != nullptr && container->isVisible()) {
            return seekIn(container, "Button_14_quding");
        }
    }
    return nullptr;
}

void PauseLayer::slideIn(Widget* target)
{
    // The slide always ends at the panel's layout place, also when a slide still runs.
    Widget* buy = seekIn(target, "Button_19_quding");
    Widget* cancel = seekIn(target, "Button_19_guanbi");
    // A restock guide cut short may have left the panel with its free button only.
    for (Widget* button : {buy, cancel}) {
        if (button != nullptr) {
            button->setVisible(true);
        }
    }
    if (Widget* free = seekIn(target, "Button_19_fianfei")) {
        free->setVisible(false);
    }
    // The buy button waits for the slide (and its first 0.6 s) as paid buttons do.
    target->stopAllActions();
    const engine::Vec2 home = restockHome;
    const float width = engine::Director::getInstance()->getWinSize().width;
    // Half the window less 100 units: a window 960 wide starts the panel 380 to the right of its
    // home. The cast drops any fraction.
    const int offset = static_cast<int>(width * 0.5f - 100.0f);
    target->setPosition(engine::Vec2(home.x + static_cast<float>(offset), home.y));
    // The elastic ease swings past the home place and settles on it within one second.
    target->runAction(PaidButton::entrance(
        engine::EaseElasticOut::create(engine::MoveTo::create(kSlideSeconds, home), kSlidePeriod)));
}

void PauseLayer::refreshLayer()
{
    // Read once, so both boxes and both pairs of pictures show the same state.
    const bool on = isMusicOn();
    // The quiet lookup, because this runs on every panel change and bindButtons has already logged
    // a missing box.
    if (auto* box = dynamic_cast<engine::ui::CheckBox*>(getWidgetByName("CheckBox_yinyue"))) {
        // Inverted on purpose: the tick stands for music off.
        box->setSelectedState(!on);
    }
    if (auto* box = dynamic_cast<engine::ui::CheckBox*>(getWidgetByName("CheckBox_shezhi_yinyue"))) {
        box->setSelectedState(!on);
    }
    showMusicSwitch("Image_yinyue_kai", "Image_yinyue_guan", on);
    showMusicSwitch("Image_shezhi_kai", "Image_shezhi_guan", on);
    placeReviveFigure();
}

void PauseLayer::showMusicSwitch(const char* on, const char* off, bool musicOn) const
{
    setShown(seek(on), musicOn);
    setShown(seek(off), !musicOn);
}

// The layout's picture serves as a place marker: it is hidden, and an armature is put at its
// position under the same parent. Each refresh builds the figure anew, so its animation starts
// from the beginning.
void PauseLayer::placeReviveFigure()
{
    Widget* image = seek("Image_15_nvpu");
    if (image == nullptr || image->getParent() == nullptr) {
        return;
    }
    image->setVisible(false);
    engine::Node* holder = image->getParent();
    // Exactly one figure: the previous one goes first.
    while (engine::Node* old = holder->getChildByName(kReviveFigure)) {
        old->removeFromParent();
    }
    // The armature's data has to be registered before create can look it up by name.
    editor::ArmatureDataManager::getInstance()->addArmatureFileInfo(kFigureArmatureFile);
    editor::Armature* figure = editor::Armature::create(GameLayer::kNpcArmature);
    if (figure == nullptr) {
        engine::log("PauseLayer: no armature \"%s\" for the revive panel", GameLayer::kNpcArmature);
        return;
    }
    // The name is what the loop above searches for on the next refresh; without it the figures
    // would pile up.
    figure->setName(kReviveFigure);
    figure->setPosition(image->getPosition());
    holder->addChild(figure);
    figure->getAnimation()->play("shibai", -1, -1);
}

void PauseLayer::yinyueCallBack(engine::Ref*, engine::ui::CheckBox::EventType type)
{
    switchMusic(type, "Image_yinyue_kai", "Image_yinyue_guan");
}

void PauseLayer::sheZhiYinyueCallBack(engine::Ref*, engine::ui::CheckBox::EventType type)
{
    switchMusic(type, "Image_shezhi_kai", "Image_shezhi_guan");
}

void PauseLayer::switchMusic(engine::ui::CheckBox::EventType type, const char* on, const char* off) const
{
    // A ticked box means "music off".
    const bool musicWanted = type != engine::ui::CheckBox::EventType::SELECTED;
    if (musicWanted) {
        musicOn();
    } else {
        musicOff();
    }
    showMusicSwitch(on, off, musicWanted);
}

// Hides just the layer. The chosen panel and curLayer stay as they were, so whoever opens the menu
// again sets both the panel and the layer's visibility.
void PauseLayer::hideMenu()
{
    setVisible(false);
}

void PauseLayer::closeToMenu()
{
    hideMenu();
    // Opened from the main menu, the layer has no level beneath it, and hiding it is enough.
    if (gameScene != nullptr && gameScene->isGameLayerVisible()) {
        gameScene->showGameMenu();
    }
}

void PauseLayer::menuCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    // Acting on ENDED alone gives one action per press; the begin, move and cancel events pass
    // without even a click sound.
    if (type != Widget::TouchEventType::ENDED) {
        return;
    }
    playClickSound();
    const auto* node = dynamic_cast<engine::Node*>(sender);
    if (node == nullptr) {
        return;
    }
    const std::string& name = node->getName();
    if (name == "Button_jixuyouxi" || name == "Button_guanbi" || name == "Button_19_guanbi") {
        if (gameScene != nullptr) {
            // Closing the restock offer resumes play just as the pause panel's own buttons do.
            gameScene->pauseGameLayer(false);
        }
        hideMenu();
    } else if (name == "Button_tuichu") {
        hideMenu();
        stopAllSounds();
        if (gameScene != nullptr) {
            gameScene->showGameMenu();
        }
    } else if (name == "Button_guaji") {
        if (gameScene != nullptr) {
            gameScene->showGuankaInfo(UserData::getInstance()->getDangqianGuanka());
        }
    } else if (name == "Button_shezhi_guanyu") {
        setLayer(3);
    } else if (name == "Button_2_tuichu") {
        hideMenu();
        if (gameScene != nullptr) {
            gameScene->backToBegin();
        }
    } else if (name == "Button_guanyu_guanbi" || name == "Button_18_guanbi") {
        hideMenu();
    } else if (name == "Button_shezhi_guanbi") {
        closeSettings();
    } else if (name == "Button_szxtan01") {
        setShown(seek("Image_scroll_454"), true);
    } else if (name == "Button_dhm03") {
        redeemCode();
    } else if (name == "Button_4_guanbi" || name == "Button_14_guanbi") {
        closeToMenu();
    } else if (name == "Button_13_guanbi") {
        // While the sweep runs, the close button only asks it to hurry and the panel stays open. A
        // press after isSaodangRun has gone back to false closes the panel.
        if (isSaodangRun) {
            isSaodangKuaisu = true;
        } else {
            closeToMenu();
        }
    } else if (name == "Button_14_quding") {
        pressStart();
    } else if (name == "Button_4_kaishi") {
        startGuanKa();
    } else if (name == "Button_4_shouji") {
        pressGarden();
    } else if (name == "Button_4_shangdian") {
        pressShop(sender);
    } else if (name == "Button_14_sd1" || name == "Button_14_sd2") {
        pressSweep(name == "Button_14_sd2");
    } else if (name == "Button_11_quxiao") {
        // Panel 14 was never hidden beneath the offer, so taking panel 11 away is enough to return
        // to it.
        setShown(panel(11), false);
    } else if (name == "Button_11_queding") {
        pressVipShop(sender);
    } else if (name == "Button_15_jixu") {
        pressRevive();
    } else if (name == "Button_15_guanbi") {
        declineRevive();
    } else if (name == "Button_19_quding") {
        pressRestock();
    }
}

engine::ui::Widget* PauseLayer::getWidgetByName(const std::string& name) const
{
    return engine::ui::WidgetSeek::findByName(rootWidget, name);
}

// For widgets the layout is expected to have. Where absence is normal or already reported,
// getWidgetByName does the same search without the log line.
engine::ui::Widget* PauseLayer::seek(const std::string& name) const
{
    Widget* widget = getWidgetByName(name);
    if (widget == nullptr) {
        engine::log("PauseLayer: the layout has no widget \"%s\"", name.c_str());
    }
    return widget;
}

// Accepts a null parent and treats it as not found, so lookups can be nested, as in
// seekIn(panel(14), name), without a test in between.
engine::ui::Widget* PauseLayer::seekIn(Widget* under, const std::string& name)
{
    Widget* widget = under != nullptr ? engine::ui::WidgetSeek::findByName(under, name) : nullptr;
    if (widget == nullptr) {
        engine::log("PauseLayer: the layout has no widget \"%s\" where it is looked for", name.c_str());
    }
    return widget;
}

void PauseLayer::setShown(Widget* widget, bool shown)
{
    if (widget != nullptr) {
        widget->setVisible(shown);
    }
}

void PauseLayer::setText(Widget* widget, const std::string& text)
{
    if (widget == nullptr) {
        return;
    }
    // Labels and input fields share no common setter here, so the type is probed in turn; a widget
    // of neither kind is logged by name.
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(widget)) {
        label->setString(text);
    } else if (auto* field = dynamic_cast<engine::ui::TextField*>(widget)) {
        field->setText(text);
    } else {
        engine::log("PauseLayer: \"%s\" is no text", widget->getName().c_str());
    }
}

void PauseLayer::setPicture(Widget* widget, const std::string& picture)
{
    auto* image = dynamic_cast<engine::ui::ImageView*>(widget);
    if (image == nullptr) {
        if (widget != nullptr) {
            // A null widget is passed over silently; a widget of the wrong type is worth a log
            // line, since its picture would otherwise just stay as it was.
            engine::log("PauseLayer: \"%s\" is no picture", widget->getName().c_str());
        }
        return;
    }
    const bool framed = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(picture) != nullptr;
    // The resource type has to fit where the name was found: a frame name read as a file path, or
    // the reverse, would not load.
    image->loadTexture(picture, framed ? Widget::TextureResType::SPRITE_FRAME : Widget::TextureResType::LOCAL_FILE);
}

std::string PauseLayer::word(const char* key)
{
    return GameTools::word(key);
}

std::string PauseLayer::fill(const std::string& text, const std::string& value)
{
    return GameTools::fillIn(text, value);
}
