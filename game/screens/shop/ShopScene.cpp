/*
 * Runs the VIP screen's summary, its opening and closing, and the routing of taps by button name.
 * init loads the layout, builds the privilege pages and records the rest positions once; onEnter
 * then restores those positions and refreshes the figures on each opening, because the same object
 * is shown again and again. Levels, diamonds and gift states are read from UserData each time, so
 * nothing shown here is a second copy to keep in step. _shownPanel decides which buttons act, and
 * slideTo changes it together with the two panels' movement.
 */
#include "game/screens/shop/ShopScene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/director/Director.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/MoveTo.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Text.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/GameTools.h"
#include "game/core/JiangliTip.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

const char* const kScreen = "ShopScene";
const char* const kEffectsFile = "animation/dqita.ExportJson";
const char* const kEffects = "dqita";
const char* const kRiseMovement = "vip01";

// A total that was never stored counts as 0. The privilege pages read the same key, so both
// progress bars measure the same amount.
int accumulated()
{
    return UserData::getInstance()->getIntForKey("jileivipzuanshi", 0);
}

} // namespace

ShopScene* ShopScene::create()
{
    return engine::createAutoreleased<ShopScene>();
}

bool ShopScene::init()
{
    // A plain layer: the kept screen needs none of the pop-up base's settings.
    if (!engine::Layer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    JiangliTip::bindHide(widget("Panel_cktik01"));
    if (engine::ui::Widget* close = widget("Button_guanbi")) {
        // Stays hidden until the opening animation is over; onEnter's callback shows it.
        close->setVisible(false);
    }
    for (const char* name : {"Button_guanbi", "Button_tequan", "Button_queding", "Button_quxiao"}) {
        bind(name);
    }
    // Fills _lingquButtons, which prepareShow walks on every opening, so it has to happen before
    // the first onEnter.
    initPrivilegePages();
    if (engine::ui::Widget* frame = widget("Image_suofang")) {
        // Taken before any animation has moved the frame; prepareShow puts the frame back here.
        _home = frame->getPosition();
    }
    engine::ui::Widget* summary = widget("Panel_chongzhi");
    engine::ui::Widget* privileges = widget("Panel_tequan");
    if (summary != nullptr && privileges != nullptr) {
        // Read while the layout is still untouched. slideTo computes its targets from these two
        // points, so taking them later could record a panel in mid-slide.
        _panelHome = summary->getPosition();
        _panelAside = privileges->getPosition();
    }
    initJieMian();
    return true;
}

void ShopScene::onEnter()
{
    engine::Node::onEnter();
    // Resets the frame's scale and position, so it must come before the frame is handed to
    // popAction below.
    prepareShow();
    if (engine::ui::Widget* frame = widget("Image_suofang")) {
        engine::ui::Widget* close = widget("Button_guanbi");
        GameTools::popAction(engine::CallFunc::create([close] {
            if (close != nullptr) {
                close->setVisible(true);
            }
        }),
            frame, true);
    }
    // init has done this once already, but level and diamonds may have changed since the screen
    // was last open.
    initJieMian();
    if (_shownPanel == kPrivileges) {
        // Every opening starts on the summary.
        engine::ui::Widget* summary = widget("Panel_chongzhi");
        engine::ui::Widget* privileges = widget("Panel_tequan");
        if (summary != nullptr && privileges != nullptr) {
            // A slide may have been cut short when the screen closed; left alive, it would go on
            // moving the panel after the position is set.
            summary->stopAllActions();
            privileges->stopAllActions();
            summary->setPosition(_panelHome);
            privileges->setPosition(_panelAside);
        }
        _shownPanel = kSummary;
    }
    const auto labels = static_cast<engine::SEL_SCHEDULE>(&ShopScene::updateLabels);
    // The object survives closing, so a later opening can find the label update still scheduled.
    if (!isScheduled(labels)) {
        schedule(labels);
    }
    // Fills the wallet at once instead of leaving old numbers up until the first tick.
    updateLabels(0.0f);
}

void ShopScene::prepareShow()
{
    if (engine::ui::Widget* tequan = widget("Button_tequan")) {
        tequan->removeChildByTag(kTequanEffectTag);
    }
    // The effects stopped turning when the screen left the scene: new ones turn.
    for (engine::ui::Button* button : _lingquButtons) {
        button->removeChildByTag(kLingquEffectTag);
    }
    // Puts back what was just removed, for the packs that can be claimed now.
    refreshLingquEffects();
    if (engine::ui::Widget* frame = widget("Image_suofang")) {
        frame->stopAllActions();
        frame->setScale(1.0f);
        frame->setPosition(_home);
    }
}

void ShopScene::initJieMian()
{
    const std::vector<VIPData>& records = UserData::getInstance()->vipList;
    const int level = UserData::getInstance()->getVipLevel();
    // Relies on the list being in level order, with the highest level last.
    const int topLevel = records.empty() ? 0 : records.back().viplevel;
    // With a top level of 10, level 3 gives 4 and level 10 stays at 10. With no records the range
    // shrinks to 1..1, so the label reads 1.
    const int nextLevel = std::clamp(level + 1, 1, std::max(1, topLevel));
    JiangliTip::setText(widget("AtlasLabel_m_vipj01"), std::to_string(level));
    JiangliTip::setText(widget("Label_viptequlb"), std::to_string(nextLevel));
    playCelebration();
    if (records.empty()) {
        engine::log("%s: no VIP records; the summary keeps its layout", kScreen);
        return;
    }
    // The level itself is the index: level 3 reads records[3]. A level past the end falls back to
    // the last record.
    const VIPData& record = records[static_cast<size_t>(std::clamp(level, 0, static_cast<int>(records.size()) - 1))];
    const int needed = record.czzhuanshi;
    const int have = accumulated();
    if (engine::ui::Widget* words = widget("Image_jileiwenzi")) {
        // At the top level there is no further level to save for, so the words go.
        words->setVisible(level != topLevel);
    }
    fillGift(widget("Image_143"), record, "AtlasLabel_djs01", true);
    setBar(widget("ProgressBar_cz01"), percentOf(have, needed));
    // With 250 of 1000 the text is "250:1000" and 750 remain. With 1200 of 1000 it is "1000:1000"
    // and the remainder stops at 0 instead of going negative.
    JiangliTip::setText(widget("AtlasLabel_czz01"), engine::formatString("%d:%d", std::min(have, needed), needed));
    JiangliTip::setText(widget("Label_zgm01"), std::to_string(std::max(0, needed - have)));
    JiangliTip::setText(widget("Label_zgms01"), std::to_string(nextLevel));
}

void ShopScene::setBar(engine::ui::Widget* widget, float percent)
{
    // The cast also covers a missing widget: null stays null and nothing happens.
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(widget)) {
        bar->setPercent(percent);
        // An empty bar would still show its rounded end.
        bar->setVisible(percent > 0.0f);
    }
}

float ShopScene::percentOf(int have, int needed)
{
    // Nothing to reach counts as reached, which also avoids dividing by zero.
    if (needed <= 0) {
        return 100.0f;
    }
    // 1500 of 2000 gives 75, and 3000 of 2000 would give 150 but is cut to 100. The product is
    // taken in double because have * 100 could overflow an int.
    return static_cast<float>(std::min(100.0, static_cast<double>(have) * 100.0 / needed));
}

void ShopScene::playCelebration()
{
    UserData* player = UserData::getInstance();
    const int level = player->getVipLevel();
    // Plays once per rise: going from level 1 to 4 between two openings gives one celebration, not
    // three.
    if (level <= player->vipShownLevel) {
        return;
    }
    // Noted before the armature is created, so a missing animation is not tried again at every
    // opening.
    player->vipShownLevel = level;
    editor::ArmatureDataManager::getInstance()->addArmatureFileInfo(kEffectsFile);
    editor::Armature* crown = editor::Armature::create(kEffects);
    if (crown == nullptr) {
        engine::log("%s: no \"%s\" armature for the VIP rise", kScreen, kEffects);
        return;
    }
    crown->setName(kCelebrationName);
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    crown->setPosition(engine::Vec2(window.width / 2.0f, window.height / 2.0f));
    addChild(crown);
    crown->getAnimation()->play(kRiseMovement, -1, -1);
    crown->getAnimation()->setMovementEventCallFunc(
        [this](editor::Armature* armature, editor::MovementEventType type, const std::string&) {
            // Either event ends it, so a looping movement goes after its first round. The removal
            // is scheduled, not done here, because the armature is still inside its own callback.
            if (type == editor::MovementEventType::COMPLETE || type == editor::MovementEventType::LOOP_COMPLETE) {
                FrameEndRemoval::schedule(armature);
                refreshLingquEffects();
            }
        });
}

// Polls the wallet while scheduled, which is why claim can spend diamonds without touching these
// labels.
void ShopScene::updateLabels(float)
{
    UserData* player = UserData::getInstance();
    JiangliTip::setText(widget("AtlasLabel_wjzssz01"), std::to_string(player->getZuanshi()));
    JiangliTip::setText(widget("AtlasLabel_jinbi"), std::to_string(player->getJinbi()));
}

void ShopScene::buttonEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    auto* button = dynamic_cast<engine::ui::Widget*>(sender);
    // Moves, cancels and the start of a touch are dropped, so a button acts on release only.
    if (type != engine::ui::Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    const std::string& name = button->getName();
    engine::log("savlen: %s ENDED", name.c_str());
    if (name == "Button_tequan") {
        // Ignored when the privileges are already on show; a second tap would otherwise restart
        // the slide.
        if (_shownPanel == kSummary) {
            openPrivileges(button);
        }
    } else if (name == "Button_chongzhi" || name == "Button_queding") {
        if (_shownPanel == kPrivileges) {
            slideTo(kSummary);
            // The notice belongs to the privileges side, where claim opens it, so it goes when
            // that side is left.
            showWidget("Panel_czts", false);
        }
    } else if (name == "Button_quxiao") {
        showWidget("Panel_czts", false);
    } else if (name == "Button_lingqu") {
        claim(button);
    } else if (name == "Button_guanbi") {
        close(button);
    } else if (name == "Button_fyy01") {
        // Steps from the page view's own index, since a swipe may have moved it. The limits keep
        // the first and last page in place.
        showPrivilegePage(std::max(0, pageViewIndex() - 1));
    } else if (name == "Button_fyz01") {
        showPrivilegePage(std::min(lastPage(), pageViewIndex() + 1));
    }
}

void ShopScene::openPrivileges(engine::ui::Widget* tequan)
{
    UserData* player = UserData::getInstance();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // True once per install at most: the stored flag blocks later visits, and at other levels it
    // is neither read nor set.
    if (player->getVipLevel() == 1 && !store->getBoolForKey("vip_button", false)) {
        store->setBoolForKey("vip_button", true);
        store->flush();
        // This takes the turning effect off too; refreshLingquEffects makes a new one when it
        // finds none under its tag.
        tequan->removeAllChildren();
    }
    // Starts on the page whose index equals the level, or on the last page if there are fewer.
    showPrivilegePage(std::min(player->getVipLevel(), lastPage()));
    slideTo(kPrivileges);
}

void ShopScene::slideTo(int panel)
{
    engine::ui::Widget* summary = widget("Panel_chongzhi");
    engine::ui::Widget* privileges = widget("Panel_tequan");
    // Set even when a panel is missing, so the buttons' checks still follow the player's choice.
    _shownPanel = panel;
    if (summary == nullptr || privileges == nullptr) {
        return;
    }
    engine::ui::Widget* coming = panel == kPrivileges ? privileges : summary;
    engine::ui::Widget* going = panel == kPrivileges ? summary : privileges;
    // From the rest places, so a tap during a slide cannot leave a panel astray.
    const float awayX = panel == kPrivileges ? 2.0f * _panelHome.x - _panelAside.x : _panelAside.x;
    const engine::Vec2 away(awayX, _panelAside.y);
    coming->stopAllActions();
    going->stopAllActions();
    // The incoming panel starts from wherever it stands and ends at the summary's rest place,
    // whichever panel it is.
    coming->runAction(engine::MoveTo::create(kSlideSeconds, _panelHome));
    going->runAction(engine::MoveTo::create(kSlideSeconds, away));
}

void ShopScene::close(engine::ui::Widget* button)
{
    // Hidden first, so a second tap during the closing animation cannot start another one.
    button->setVisible(false);
    // Removal waits for the animation's end. The root layer keeps the object, so it can be added
    // again later.
    GameTools::popAction(engine::CallFunc::create([this] { FrameEndRemoval::schedule(this); }), widget("Image_suofang"),
        false);
}

void ShopScene::itemCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    // Uses the same panel that init bound for hiding, so the tip opens and closes on one widget.
    JiangliTip::iconTouched(widget("Panel_cktik01"), sender, type, kScreen);
}

engine::ui::Widget* ShopScene::widget(const char* name) const
{
    // Searches the layout anew on each call; callers that use the result directly test it for
    // null.
    return ScreenLayout::find(_root, name, kScreen);
}

engine::ui::Widget* ShopScene::widgetIn(engine::ui::Widget* under, const char* name) const
{
    return ScreenLayout::find(under, name, kScreen);
}

void ShopScene::showWidget(const char* name, bool visible) const
{
    if (engine::ui::Widget* found = widget(name)) {
        found->setVisible(visible);
    }
}

void ShopScene::bind(engine::ui::Widget* button)
{
    if (button == nullptr) {
        return;
    }
    button->setTouchEnabled(true);
    // The listener holds a bare this. The buttons live under _root, which is a child of this
    // screen.
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { buttonEvent(sender, type); });
}

void ShopScene::bind(const char* name)
{
    bind(widget(name));
}
