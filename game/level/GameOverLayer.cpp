/*
 * Shows the result of a finished level: it fills the won or lost layout, counts the earnings up
 * line by line and, on a first three-star win, opens the level chest before the end buttons
 * appear. Earnings are stored before they are shown, so the animations mostly catch up with the
 * store; the paid doubling of the chest is stored when it is bought. Control runs from initLayer
 * through the stars to update_fenshu, finishCountUp and showEndButtons. The purse trails the store
 * by unshownCoins. On a win, chestRows must be filled before initLayer.
 */
#include "game/level/GameOverLayer.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/CallFuncN.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/RemoveSelf.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Show.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/ActionManage.h"
#include "game/core/PaidButton.h"
#include "game/core/PlayerBatch.h"
#include "game/base/GameRandom.h"
#include "game/core/RootLayer.h"
#include "game/level/GameLayer.h"
#include "game/data/LevelManage.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/Sound.h"
#include "game/net/TongjiFunctions.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;
using editor::MovementEventType;

const char* const kWordTable = "xml/words.xml";
const char* const kFirstChestKey = "diyicibaoxiang";
const char* const kVipMovement = "vip2";
// From this VIP level the result has a bonus line; the chest's prizes double one level later.
const int kVipLineLevel = 2;
const int kVipPrizeLevel = 3;

// Count-up phases.
enum Phase { kCoins = 0, kHappy, kUnhappy, kVipWait, kVipCount, kWait, kFinish };

bool ended(MovementEventType type)
{
    // A looping movement reports LOOP_COMPLETE after a pass, so it counts as ended too and its
    // armature is not left on screen.
    return type == MovementEventType::COMPLETE || type == MovementEventType::LOOP_COMPLETE;
}

// A widget's position is given in its parent's space, so it is the parent that converts it. A
// missing widget gives the zero point, and one without a parent its plain position.
engine::Vec2 worldOf(const Widget* widget)
{
    if (widget == nullptr) {
        return engine::Vec2::ZERO;
    }
    const engine::Node* parent = widget->getParent();
    return parent != nullptr ? parent->convertToWorldSpace(widget->getPosition()) : widget->getPosition();
}

// The prefix is put straight before the digits, so ";" and 120 give ";120".
std::string number(const char* prefix, int value)
{
    return engine::formatString("%s%d", prefix, value);
}

engine::Vec2 windowCentre()
{
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    return engine::Vec2(window.width / 2.0f, window.height / 2.0f);
}

// Grows to 1.5 in 0.2 s, shows its tag with the prefix, settles at 1.0 in 0.21 s.
engine::Sequence* swellToTag(const char* prefix)
{
    // The prefix is kept as a bare pointer until the callback runs, so callers must pass text that
    // outlives the action, such as a literal. The tag is read at that moment too, so it has to be
    // set before 0.2 seconds have passed.
    return engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.5f),
        engine::CallFuncN::create([prefix](engine::Node* node) {
            if (auto* label = dynamic_cast<engine::LabelProtocol*>(node)) {
                label->setString(number(prefix, node->getTag()));
            }
        }),
        engine::ScaleTo::create(0.21f, 1.0f), nullptr);
}

// Hides the amount of the prize icon it runs on: the icons meet as they fly into the
// store, and their amounts would run into each other.
engine::CallFuncN* hideAmount()
{
    return engine::CallFuncN::create([](engine::Node* icon) {
        if (Widget* amount = engine::ui::WidgetSeek::findByName(dynamic_cast<Widget*>(icon), "AtlasLabel_num")) {
            amount->setVisible(false);
        }
    });
}

} // namespace

GameOverLayer* GameOverLayer::create()
{
    return engine::createAutoreleased<GameOverLayer>();
}

GameOverLayer::GameOverLayer() = default;

GameOverLayer::~GameOverLayer() = default;

bool GameOverLayer::init()
{
    // The widgets are not loaded here, because the choice of layout waits for initLayer to learn
    // whether the level was won.
    return MenuLayer::init();
}

// The quiet lookup, for places that run on every frame, where the log line of seek would repeat
// endlessly.
Widget* GameOverLayer::getWidgetByName(const std::string& name) const
{
    return engine::ui::WidgetSeek::findByName(rootWidget, name);
}

// ---------------------------------------------------------------------------------------
// Filling the pop-up

void GameOverLayer::initLayer(int oldStars, bool won, int stars, int jinbiFen_, int satisfied, int unsatisfied,
    int guankaId_, int staminaReward, int failKind)
{
    // The root widget doubles as the mark of a filled result. A second fill would bank a lost
    // level twice and start the flow again.
    if (rootWidget != nullptr) {
        engine::log("GameOverLayer: the result is already filled; a second fill is ignored");
        return;
    }
    schedule(static_cast<engine::SEL_SCHEDULE>(&GameOverLayer::update_huobi));
    isWin = won;
    // There are three star widgets, and the flow waits for the star numbered xingshu, so a larger
    // number must not get through.
    xingshu = std::clamp(stars, 0, 3);
    guankaId = guankaId_;
    jinbiFen = jinbiFen_;
    manyiFen = satisfied * 100;
    bumanyiFen = unsatisfied * 100;
    // For 250 coins, 4 satisfied and 1 unsatisfied guest this is 250 + 400 - 100 = 550.
    zongFen = totalFor(jinbiFen, satisfied, unsatisfied);
    // A loss the store drops keeps nothing: the count-up and the purse show no earnings.
    if (!won && !PlayerBatch::run("the lost level", [&] { bank(jinbiFen, satisfied, unsatisfied); })) {
        jinbiFen = 0;
        manyiFen = 0;
        bumanyiFen = 0;
        zongFen = 0;
    }
    // The purse counts with the count-up and shows the chest's coins as the chest opens.
    chestCoins = won ? coinsOfChest() : 0;
    // With nothing counted yet, the whole total and the chest's coins are held back, so the purse
    // opens at its amount from before the level. This needs zongFen and chestCoins, and must come
    // before fillLines draws the purse.
    countCoins(0);
    // The level's chest was earned before: it opens no more and its hint stays away.
    isChongfuSanxing = oldStars >= 3;

    rootWidget = editor::GUIReader::getInstance()->widgetFromJsonFile(won ? kWonLayout : kLostLayout);
    if (rootWidget == nullptr) {
        // The reader said why; an empty panel keeps the flow (and the banking) going.
        rootWidget = engine::ui::Layout::create();
    }
    if (won) {
        fillWon(staminaReward);
    } else {
        fillLost(failKind);
    }
    UserData::getInstance()->setShibaiTishi(!won);
    if (!won) {
        // Uses the parameter jinbiFen_ and not the member, which is zero by now if the store
        // dropped the loss. How close the player came does not depend on the store.
        UserData::getInstance()->setShibaiChayidian(GameLayer::cameClose(
            LevelManage::getInstance()->getLevelData(guankaId), jinbiFen_, satisfied, unsatisfied));
    }
    fillLines(satisfied, unsatisfied);
    addChild(rootWidget);
    // The listener sits on the root widget, so a tap on the panel itself is enough to cut the
    // count-up short.
    rootWidget->addTouchEventListener(this, engine::ui::touchEventSelector(&GameOverLayer::hurry));
    if (won) {
        cgliucheng();
    } else {
        sbliucheng();
    }
}

// The buttons are bound here but stay hidden until showEndButtons, so the player cannot leave
// through them while the result is still counting. The chest panel is hidden as well and returns
// in initBaoxiang.
void GameOverLayer::fillWon(int staminaReward)
{
    UserData* player = UserData::getInstance();
    tongjiFinishLevel(engine::formatString("guan_%d", player->getDangqianGuanka()).c_str());
    panelZedang = seek("Panel_zedang");
    if (panelZedang != nullptr) {
        panelZedang->setVisible(false);
    }
    setText("AtlasLabel_16_zuanshi", number("", staminaReward));
    buttonNext = bindButton("Button_16_next");
    buttonCongwan = bindButton("Button_16_congwan");
    for (Widget* button : {buttonNext, buttonCongwan}) {
        if (button != nullptr) {
            button->setVisible(false);
        }
    }
}

void GameOverLayer::fillLost(int failKind)
{
    tongjiFailLevel(engine::formatString("guan_%d", UserData::getInstance()->getDangqianGuanka()).c_str());
    playSound("shibai", false);
    buttonShibaiCongwan = bindButton("Button_17_congwan");
    if (buttonShibaiCongwan != nullptr) {
        buttonShibaiCongwan->setVisible(false);
    }
    // The kind of the missed target is part of the text's key, so a new kind needs its own
    // shibai_type row; without one the line stays empty and the log names the kind.
    const engine::__String* reason =
        SXmlManage::getInstance()->getString(kWordTable, engine::formatString("shibai_type_%d", failKind), "name");
    if (reason == nullptr) {
        engine::log("GameOverLayer: no reason text for the target kind %d", failKind);
    }
    setText("Label_tiaojian", reason != nullptr ? reason->getString() : std::string());
}

// Prepares what both layouts share. The four amount labels are kept in members because the
// count-up writes to them frame after frame; they start at 0, and their lines stay hidden until
// popIn brings them.
void GameOverLayer::fillLines(int satisfied, int unsatisfied)
{
    const UserData* player = UserData::getInstance();
    setShown("Button_ck011", false);
    labelJinbiFen = seek("AtlasLabel_sljb02");
    labelManyiFen = seek("AtlasLabel_myb01");
    labelBumanyiFen = seek("AtlasLabel_bmyb01");
    labelZongFen = seek("AtlasLabel_16_jinbi3");
    for (Widget* line : {labelJinbiFen, labelManyiFen, labelBumanyiFen, labelZongFen}) {
        setLabel(line, "0");
    }
    for (const char* name : {"Image_sljb01", "Image_my01", "Image_bmy01"}) {
        setShown(name, false);
    }
    setText("AtlasLabel_mys01", number("", satisfied));
    setText("AtlasLabel_bmys01", number("", unsatisfied));
    setText("AtlasLabel_14_guanshu", number("", guankaId));
    buttonGuanbi = bindButton("Button_14_guanbi");
    if (buttonGuanbi != nullptr) {
        buttonGuanbi->setVisible(false);
    }
    setText("AtlasLabel_17_tili", engine::formatString("%d:30", player->getTili()));
    // Drawn at once, so the purse is right before the first scheduled tick.
    update_huobi(0.0f);
    labelVipJiacheng = seek("AtlasLabel_vipjiacheng");
    if (labelVipJiacheng != nullptr) {
        // update_fenshu reads the bonus from this tag, so it has to start from a known value;
        // startVipBonus or endCountUpNow puts the real bonus in.
        labelVipJiacheng->setTag(0);
        labelVipJiacheng->setVisible(false);
    }
}

// Scheduled by initLayer, it redraws the purse from the store, less what the animation has not
// shown yet. With 1550 stored and 550 unshown the player sees 1000. The floor of 0 covers a purse
// smaller than the unshown part.
void GameOverLayer::update_huobi(float)
{
    const UserData* player = UserData::getInstance();
    setLabel(getWidgetByName("AtlasLabel_wjzssz01"), number("", player->getZuanshi()));
    setLabel(getWidgetByName("AtlasLabel_jinbi"), number("", std::max(0, player->getJinbi() - unshownCoins)));
}

// ---------------------------------------------------------------------------------------
// Stars

void GameOverLayer::showChestHint()
{
    // The hint starts hidden and comes back only for a result below three stars on a level whose
    // chest is still to be earned.
    setShown("Label_sanxingkq", false);
    checkBoxBxzb = dynamic_cast<engine::ui::CheckBox*>(seek("CheckBox_bxzb"));
    if (isChongfuSanxing) {
        // A chest earned earlier is shown dimmed, without a tick.
        if (checkBoxBxzb != nullptr) {
            checkBoxBxzb->setBright(false);
        }
        return;
    }
    // The tick says the chest is earned: three stars, the hint's own condition.
    if (checkBoxBxzb != nullptr) {
        checkBoxBxzb->setSelectedState(xingshu == 3);
    }
    if (xingshu != 3) {
        setShown("Label_sanxingkq", true);
    }
}

// Star n arrives after 0.2 * n seconds, so three stars come at 0.2, 0.4 and 0.6. The last one
// carries the flow on; with no stars nobody would, so the count-up starts directly.
void GameOverLayer::cgliucheng()
{
    showChestHint();
    if (xingshu == 0) {
        startCountUp();
        return;
    }
    for (int n = 1; n <= xingshu; ++n) {
        Widget* star = seek(engine::formatString("Image_xx0%d", n));
        if (star == nullptr) {
            // The flow still needs its last star to go on.
            runAction(engine::Sequence::create(engine::DelayTime::create(0.2f * n),
                engine::CallFunc::create([this, n] { starArrived(n); }), nullptr));
            continue;
        }
        star->setTag(n);
        star->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f * n),
            engine::CallFunc::create([this, n] { starArrived(n); }), nullptr));
    }
}

// Plays the sparkle for star n, which reveals the star when it ends. The flow does not wait for
// that: the last star goes on to the chest or the count-up at once.
void GameOverLayer::starArrived(int n)
{
    playSound(engine::formatString("xx%d", n).c_str(), false);
    Widget* star = getWidgetByName(engine::formatString("Image_xx0%d", n));
    Widget* holder = getWidgetByName("Image_180");
    editor::Armature* sparkle = nullptr;
    if (star != nullptr && holder != nullptr) {
        sparkle = ActionManage::getInstance()->addQitaArmature(holder, star->getPosition(), n - 1);
    }
    if (sparkle != nullptr) {
        // The sparkle belongs to the shared pool and may outlive the pop-up: it keeps the
        // star alive for as long as its listener holds it.
        star->retain();
        // The release of the extra hold is tied to the last copy of the listener, so it happens
        // once, even if the listener is dropped without having run.
        const std::shared_ptr<Widget> held(star, [](Widget* w) { w->release(); });
        sparkle->getAnimation()->play(engine::formatString("kaixing0%d", n));
        sparkle->getAnimation()->setMovementEventCallFunc(
            [held](editor::Armature* armature, MovementEventType type, const std::string&) {
                if (!ended(type)) {
                    return;
                }
                held->setVisible(true);
                // Clearing the listener gives up its hold on the star and keeps a pooled armature
                // from calling it again in its next use.
                armature->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
                armature->removeFromParent();
            });
    } else if (star != nullptr) {
        star->setVisible(true);
    }
    if (n != xingshu) {
        return;
    }
    // The chest is unlocked first, and unlockChest then starts the count-up itself. Calling
    // startCountUp here as well would run both at once.
    if (xingshu == 3 && !isChongfuSanxing) {
        unlockChest();
    } else {
        startCountUp();
    }
}

void GameOverLayer::sbliucheng()
{
    showChestHint();
    // A loss shows no stars, so there is nothing to wait for.
    startCountUp();
}

void GameOverLayer::startCountUp()
{
    // A tap during the stars or the chest's unlocking leaves just the flag; this is where it takes
    // effect, and the totals appear without counting.
    if (isFenshuHurried) {
        endCountUpNow();
        return;
    }
    schedule(static_cast<engine::SEL_SCHEDULE>(&GameOverLayer::update_fenshu));
}

// Takes a single finished tap. While update_fenshu is scheduled the count-up ends on the spot;
// before that, startCountUp finds the flag. In kFinish there is nothing left to skip.
void GameOverLayer::hurry(engine::Ref*, Widget::TouchEventType touchType)
{
    if (touchType != Widget::TouchEventType::ENDED || isFenshuHurried || fenshuJieduan == kFinish) {
        return;
    }
    engine::log("GameOverLayer: a tap ends the count-up");
    isFenshuHurried = true;
    if (isScheduled(static_cast<engine::SEL_SCHEDULE>(&GameOverLayer::update_fenshu))) {
        endCountUpNow();
    }
}

// Jumps to the picture the phases would have left: amounts, total and bonus at their final values,
// lines visible at normal size. Anything that still moves is stopped first, since a later callback
// would overwrite these values.
void GameOverLayer::endCountUpNow()
{
    unschedule(static_cast<engine::SEL_SCHEDULE>(&GameOverLayer::update_fenshu));
    // Copies still flying would land an earlier total over the final one.
    for (Widget* flight : flights) {
        flight->stopAllActions();
        flight->setVisible(false);
    }
    for (const char* name : {"Image_sljb01", "Image_my01", "Image_bmy01"}) {
        if (Widget* line = getWidgetByName(name)) {
            // A line caught in the middle of popIn would stay at a size between 0.1 and 1.3, so
            // the scale is set back after the stop.
            line->stopAllActions();
            line->setScale(1.0f);
            line->setVisible(true);
        }
    }
    setLabel(labelJinbiFen, number(";", jinbiFen));
    setLabel(labelManyiFen, number(";", manyiFen));
    setLabel(labelBumanyiFen, number("<", bumanyiFen));
    if (labelZongFen != nullptr) {
        labelZongFen->stopAllActions();
        labelZongFen->setScale(1.0f);
        labelZongFen->setTag(zongFen);
        setLabel(labelZongFen, number("", zongFen));
    }
    if (labelVipJiacheng != nullptr && UserData::getInstance()->getVipLevel() >= kVipLineLevel) {
        const int bonus = vipBonusOf(zongFen);
        labelVipJiacheng->stopAllActions();
        labelVipJiacheng->setScale(1.0f);
        labelVipJiacheng->setTag(bonus);
        labelVipJiacheng->setVisible(true);
        setLabel(labelVipJiacheng, number(";", bonus));
    }
    // popIn and startVipBonus clear this flag and leave it to an action to set it again; that
    // action may just have been stopped.
    isFenshuRun = true;
    // Keeps hurry from acting on later taps.
    fenshuJieduan = kFinish;
    finishCountUp();
}

// ---------------------------------------------------------------------------------------
// Count-up

void GameOverLayer::update_fenshu(float dt)
{
    if (!isFenshuRun) {
        return;
    }
    // Must be read before dt is added. It is true on the first running frame of a phase, but just
    // kCoins uses it, because the other lines are popped in by the phase before them.
    const bool firstFrame = fenshuTime == 0.0f;
    fenshuTime += dt;
    switch (fenshuJieduan) {
    case kCoins:
        if (firstFrame) {
            popIn(getWidgetByName("Image_sljb01"));
        }
        if (fenshuTime > 1.0f) {
            endLine(labelJinbiFen, number(";", jinbiFen), jinbiFen);
            popIn(getWidgetByName("Image_my01"));
            fenshuJieduan = kHappy;
        } else {
            // The coins take one second, so the time is also the share counted: 300 coins stand at
            // 150 after half a second.
            const int counted = static_cast<int>(fenshuTime * static_cast<float>(jinbiFen));
            setLabel(labelJinbiFen, number(";", counted));
            countCoins(counted);
        }
        break;
    case kHappy:
        if (fenshuTime > 0.5f) {
            endLine(labelManyiFen, number(";", manyiFen), jinbiFen + manyiFen);
            popIn(getWidgetByName("Image_bmy01"));
            fenshuJieduan = kUnhappy;
        } else {
            // This phase lasts half a second, hence the factor 2: 400 points stand at 200 after a
            // quarter of a second.
            const int counted = static_cast<int>(2.0f * fenshuTime * static_cast<float>(manyiFen));
            setLabel(labelManyiFen, number(";", counted));
            countCoins(jinbiFen + counted);
        }
        break;
    case kUnhappy:
        if (fenshuTime > 0.5f) {
            // The tag is zongFen and not the plain difference, because totalFor does not let the
            // total fall below zero.
            endLine(labelBumanyiFen, number("<", bumanyiFen), zongFen);
            fenshuJieduan = UserData::getInstance()->getVipLevel() >= kVipLineLevel ? kVipWait : kWait;
        } else {
            const int counted = static_cast<int>(2.0f * fenshuTime * static_cast<float>(bumanyiFen));
            setLabel(labelBumanyiFen, number("<", counted));
            countCoins(jinbiFen + manyiFen - counted);
        }
        break;
    case kVipWait:
        // The copy launched by endLine needs 0.5 seconds to land and the total another 0.3 to
        // swell, so the bonus starts after both are over.
        if (fenshuTime > 1.0f) {
            startVipBonus();
            fenshuTime = 0.0f;
            fenshuJieduan = kVipCount;
        }
        break;
    case kVipCount: {
        // startVipBonus left the bonus in the tag before it let the clock run again. Without the
        // label the bonus counts as 0 here, and finishCountUp still brings the purse to the full
        // sum.
        const int bonus = labelVipJiacheng != nullptr ? labelVipJiacheng->getTag() : 0;
        if (fenshuTime > 0.3f) {
            setLabel(labelVipJiacheng, number(";", bonus));
            countCoins(zongFen + bonus);
            fenshuJieduan = kFinish;
        } else {
            const int counted = static_cast<int>(static_cast<float>(bonus) * fenshuTime / 0.3f);
            setLabel(labelVipJiacheng, number(";", counted));
            countCoins(zongFen + counted);
        }
        break;
    }
    case kWait:
        // Slightly longer than the half second the last copy flies, so the total has landed before
        // the result goes on.
        if (fenshuTime > 0.6f) {
            fenshuJieduan = kFinish;
        }
        break;
    default:
        // kFinish arrives here one frame after it was set; finishCountUp unschedules this method,
        // so it runs once.
        finishCountUp();
        break;
    }
}

// Closes a line of the count-up. The tag is the running total after this line, not the line's own
// amount: 250 coins and 400 points close the second line with 650.
void GameOverLayer::endLine(Widget* line, const std::string& text, int tag)
{
    setLabel(line, text);
    countCoins(tag);
    if (line != nullptr) {
        // The tag must be set before the copy is made, because the landing copy is asked for its
        // own tag.
        line->setTag(tag);
        feifenshu(line);
    } else if (labelZongFen != nullptr) {
        // No line to fly: the total still takes its new value.
        labelZongFen->setTag(tag);
        setLabel(labelZongFen, number("", tag));
    }
    // The next phase counts its time from zero.
    fenshuTime = 0.0f;
}

// Grows a line in over 0.3 seconds and stops the count-up's clock meanwhile. A missing line
// returns before the clock is stopped, so the phases go on without it.
void GameOverLayer::popIn(Widget* widget)
{
    if (widget == nullptr) {
        return;
    }
    widget->setScale(0.1f);
    widget->setVisible(true);
    isFenshuRun = false;
    widget->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.3f), engine::ScaleTo::create(0.1f, 1.0f),
        engine::CallFunc::create([this] {
            isFenshuRun = true;
            playSound("suanfen1", false);
        }),
        nullptr));
}

// Sends a copy of the line to the total, which takes its new value when the copy lands. The copy
// belongs to this layer and not to the line's parent, so start and target are converted from world
// space.
void GameOverLayer::feifenshu(Widget* line)
{
    if (line == nullptr) {
        return;
    }
    Widget* flying = line->clone();
    if (flying == nullptr) {
        engine::log("GameOverLayer: the line \"%s\" cannot be copied", line->getName().c_str());
        return;
    }
    flying->setPosition(convertToNodeSpace(worldOf(line)));
    addChild(flying, 1);
    // endCountUpNow goes through this list to stop copies still in the air.
    flights.push_back(flying);
    const engine::Vec2 to = convertToNodeSpace(worldOf(labelZongFen));
    flying->runAction(engine::Sequence::create(engine::MoveTo::create(0.5f, to),
        engine::CallFuncN::create([this](engine::Node* node) {
            // The copy is hidden and not removed, because flights still points to it.
            node->setVisible(false);
            if (labelZongFen == nullptr) {
                return;
            }
            labelZongFen->setTag(node->getTag());
            setLabel(labelZongFen, number("", node->getTag()));
            // The copy answers to the name of its line, so this sound comes with the third line
            // alone.
            if (node->getName() == "AtlasLabel_bmyb01") {
                playSound("suanfen2", false);
            }
            labelZongFen->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.2f),
                engine::ScaleTo::create(0.1f, 1.0f), nullptr));
        }),
        nullptr));
}

int GameOverLayer::vipBonusFor(float factor, int total)
{
    // The factor includes the total itself: 1.5 on 1000 gives a bonus of 500. A factor of 1 or
    // less gives none, and fractions are cut off.
    const float bonus = factor * static_cast<float>(total) - static_cast<float>(total);
    return bonus > 0.0f ? static_cast<int>(bonus) : 0;
}

int GameOverLayer::totalFor(int jinbiFen, int satisfied, int unsatisfied)
{
    // Worked out in 64 bits so that large counts cannot overflow, then held between 0 and INT_MAX:
    // 150 coins, 2 satisfied and 5 unsatisfied guests would be -150 and give 0.
    const long long total = static_cast<long long>(jinbiFen) + 100LL * satisfied - 100LL * unsatisfied;
    return static_cast<int>(std::clamp<long long>(total, 0, INT_MAX));
}

int GameOverLayer::vipBonusOf(int total)
{
    const UserData* player = UserData::getInstance();
    const int level = player->getVipLevel();
    if (level < kVipLineLevel) {
        return 0;
    }
    // Level n is read from entry n - 1, so a list shorter than the level has no row for it and the
    // bonus falls away.
    if (static_cast<size_t>(level) > player->vipList.size()) {
        engine::log("GameOverLayer: no VIP row for level %d; no VIP bonus", level);
        return 0;
    }
    return vipBonusFor(player->vipList[static_cast<size_t>(level) - 1].viptq_2, total);
}

// Stores the total with its VIP bonus and one given prop. The sum comes from the same two helpers
// that countCoins uses; if they drifted apart, the purse would end the count-up beside the stored
// amount. initLayer calls it inside a batch, so coins and prop are kept or dropped together.
void GameOverLayer::bank(int jinbiFen, int satisfied, int unsatisfied)
{
    UserData* player = UserData::getInstance();
    const int total = totalFor(jinbiFen, satisfied, unsatisfied);
    player->addJinbi(total + vipBonusOf(total));
    player->addDaoju(kGivenProp, 1);
}

void GameOverLayer::startVipBonus()
{
    // The clock stands still until the label has popped in, so kVipCount starts from zero with the
    // label in place.
    isFenshuRun = false;
    if (editor::Armature* shine = editor::Armature::create("dqita")) {
        shine->setPosition(windowCentre());
        addChild(shine);
        shine->getAnimation()->play(kVipMovement);
        shine->getAnimation()->setMovementEventCallFunc(
            [](editor::Armature* armature, MovementEventType type, const std::string&) {
                if (ended(type)) {
                    armature->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
                    armature->removeFromParent();
                }
            });
    }
    const auto resume = engine::CallFunc::create([this] {
        isFenshuRun = true;
        playSound("suanfen1", false);
    });
    if (labelVipJiacheng == nullptr) {
        // Without the label the resume step still has to run, or the count-up would stand still
        // for good.
        runAction(resume);
        return;
    }
    labelVipJiacheng->setScale(0.1f);
    labelVipJiacheng->setVisible(true);
    // Set before the sequence ends in resume, because kVipCount reads the bonus from here on its
    // first frame.
    labelVipJiacheng->setTag(vipBonusOf(zongFen));
    labelVipJiacheng->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.3f),
        engine::ScaleTo::create(0.1f, 1.0f), resume, nullptr));
}

void GameOverLayer::finishCountUp()
{
    unschedule(static_cast<engine::SEL_SCHEDULE>(&GameOverLayer::update_fenshu));
    // Brings the purse to the full earnings however the count-up ended; from here just the chest's
    // coins are still held back.
    countCoins(zongFen + vipBonusOf(zongFen));
    update_huobi(0.0f);
    // The same condition under which starArrived unlocked the chest, so the armature data needed
    // to open it is already loaded.
    if (isWin && xingshu == 3 && !isChongfuSanxing) {
        initBaoxiang();
        return;
    }
    showEndButtons();
}

// Keeps what the purse must still hide: with 550 earned, 200 counted and 100 in the chest, that is
// 450. The clamp matters while unsatisfied guests are still to be taken off, when 250 + 400 would
// run ahead of the final 550.
void GameOverLayer::countCoins(int counted)
{
    const int whole = zongFen + vipBonusOf(zongFen);
    countedCoins = std::clamp(counted, 0, whole);
    unshownCoins = whole - countedCoins + chestCoins;
}

// Releases the chest's coins into the purse. Zeroing chestCoins makes a second call harmless,
// which is needed as both the opening and the end buttons come through here.
void GameOverLayer::showChestCoins()
{
    if (chestCoins == 0) {
        return;
    }
    chestCoins = 0;
    countCoins(countedCoins);
    update_huobi(0.0f);
}

// Adds up the coins among the drawn prizes with the doubling of bankChest, so a coin prize of 200
// counts as 400 from VIP level 3. The two factors must stay equal, or the purse would hide a
// different amount than was granted.
int GameOverLayer::coinsOfChest() const
{
    if (chestRows.empty()) {
        return 0;
    }
    // As the win granted them: twice from the VIP level that doubles the chest.
    const int factor = UserData::getInstance()->getVipLevel() >= kVipPrizeLevel ? 2 : 1;
    int coins = 0;
    for (const Prize& prize : prizesOf(SXmlManage::getInstance()->getXml(kPrizeTable), chestRows)) {
        coins += prize.kind == kCoinPrize ? prize.amount * factor : 0;
    }
    return coins;
}

void GameOverLayer::showEndButtons()
{
    // Whichever way the result ends, the purse shows all the win stored.
    showChestCoins();
    // A finger still tapping where the level's buttons were must not press one as it
    // comes: the next level and the replay cost stamina, and the way back leads to them.
    for (Widget* button : {buttonGuanbi, isWin ? buttonNext : buttonShibaiCongwan, isWin ? buttonCongwan : nullptr}) {
        PaidButton::enter(button);
    }
}

// ---------------------------------------------------------------------------------------
// Buttons

void GameOverLayer::menuCallBack(engine::Ref* sender, Widget::TouchEventType touchType)
{
    if (touchType != Widget::TouchEventType::ENDED) {
        return;
    }
    auto* button = dynamic_cast<Widget*>(sender);
    if (button == nullptr) {
        return;
    }
    playClickSound();
    // One handler serves the buttons of both layouts and of the chest, so the widget's name in the
    // layout decides what a press does.
    const std::string& name = button->getName();
    if (name == "Button_14_guanbi" || name == "Button_16_next") {
        closeTo(button, false);
    } else if (name == "Button_16_congwan" || name == "Button_17_congwan") {
        closeTo(button, true);
    } else if (name == "Button_lingqu") {
        collect();
    } else if (name == "Button_fanbei") {
        collectDouble();
    }
}

void GameOverLayer::closeTo(Widget* button, bool replay)
{
    // Stops a second press of the same button while the pop-up is going away.
    button->setTouchEnabled(false);
    // The pop-up leaves its parent below; it must outlive this handler.
    engine::RefHold hold(this);
    RootLayer* root = RootLayer::get();
    if (replay) {
        // The pop-up goes before the level's info opens, so the info does not appear on top of an
        // old result.
        removeFromParent();
        if (root != nullptr) {
            root->showGuankaInfo(UserData::getInstance()->getDangqianGuanka());
        }
        return;
    }
    if (root != nullptr) {
        root->showGameMenu();
    }
    removeFromParent();
}

// ---------------------------------------------------------------------------------------
// The level chest

void GameOverLayer::unlockChest()
{
    // The win stored the chest as earned (bankChest); this only shows it.
    editor::ArmatureDataManager::getInstance()->addArmatureFileInfo(kChestArmatureFile);
    prizeXml = SXmlManage::getInstance()->getXml(kPrizeTable);
    // Each way out of this method leads to startCountUp, at once or when the movement ends; a path
    // without it would leave the result standing still.
    if (checkBoxBxzb == nullptr) {
        startCountUp();
        return;
    }
    // The chest armature takes the check box's place. The hidden box still serves later, as the
    // position from which the chest sets out in initBaoxiang.
    checkBoxBxzb->setSelectedState(false);
    checkBoxBxzb->setVisible(false);
    editor::Armature* chest = editor::Armature::create("dbaoxiang");
    engine::Node* holder = checkBoxBxzb->getParent();
    if (chest == nullptr || holder == nullptr) {
        engine::log("GameOverLayer: no chest armature to unlock; the count-up goes on");
        startCountUp();
        return;
    }
    chest->setPosition(checkBoxBxzb->getPosition());
    holder->addChild(chest);
    unlockedChest = chest;
    chest->getAnimation()->play("bx04");
    chest->getAnimation()->setMovementEventCallFunc(
        [this](editor::Armature* armature, MovementEventType type, const std::string&) {
            if (type == MovementEventType::COMPLETE) {
                armature->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
                startCountUp();
            }
        });
}

// Prepares the chest panel and moves the chest from the check box to the middle mark, where
// KaiQiBaoXiang opens it. Whatever is missing on the way leads to showEndButtons, so the player is
// never left without a way out.
void GameOverLayer::initBaoxiang()
{
    if (prizeXml == nullptr) {
        prizeXml = SXmlManage::getInstance()->getXml(kPrizeTable);
    }
    // prizeIds has room for kMaxPrizes entries, so further rows are not shown.
    drawCount = static_cast<int>(std::min<size_t>(chestRows.size(), kMaxPrizes));
    if (drawCount == 0) {
        engine::log("GameOverLayer: the win stored no chest prizes for level %d; the result ends without a chest",
            guankaId);
        showEndButtons();
        return;
    }
    if (Widget* mark = seek("Image_zuobiao")) {
        baoxiangPos = mark->getPosition();
        mark->setVisible(false);
    }
    if (panelZedang == nullptr) {
        // Nothing to open the chest on: the result ends as without one.
        showEndButtons();
        return;
    }
    // The panel holds two sets of slots, one for a full chest and one for fewer prizes. Both are
    // hidden, because how many icons are needed is known only after equal prizes are merged.
    for (int i = 0; i < kMaxPrizes; ++i) {
        Widget* three = engine::ui::WidgetSeek::findByName(panelZedang, engine::formatString("Image_prizewenli_%d", i));
        Widget* two = engine::ui::WidgetSeek::findByName(panelZedang, engine::formatString("Image_erzuobiao%d", i));
        if (three == nullptr || two == nullptr) {
            engine::log("GameOverLayer: the chest panel lacks prize slot %d", i);
            continue;
        }
        three->setVisible(false);
        two->setVisible(false);
    }
    for (const char* name : {"Button_lingqu", "Button_fanbei"}) {
        if (Widget* button = bindButton(name)) {
            button->setVisible(false);
        }
    }
    bindButton("Button_ck011");
    baoxiangArmature = editor::Armature::create("dbaoxiang");
    if (baoxiangArmature == nullptr) {
        engine::log("GameOverLayer: no chest armature; the result ends without a chest");
        showEndButtons();
        return;
    }
    // The chest starts at half size and grows to full size while it travels, after a pause of one
    // second.
    baoxiangArmature->setScale(0.5f);
    baoxiangArmature->getAnimation()->play("bx01");
    if (checkBoxBxzb != nullptr) {
        baoxiangArmature->setPosition(checkBoxBxzb->getPosition());
    }
    panelZedang->addChild(baoxiangArmature);
    runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create([this] {
        if (checkBoxBxzb != nullptr) {
            checkBoxBxzb->setBright(false);
        }
        panelZedang->setVisible(true);
        baoxiangArmature->runAction(engine::ScaleTo::create(0.2f, 1.0f));
        baoxiangArmature->runAction(engine::Sequence::create(engine::MoveTo::create(0.2f, baoxiangPos),
            engine::CallFunc::create([this] { KaiQiBaoXiang(); }), nullptr));
    }),
        nullptr));
}

// Walks the rows and adds up their odds until the sum passes r. With odds 50, 30 and 20, r = 60
// fails at 50 and passes at 80, so row 2 is drawn. Negative odds count as 0, and an r beyond the
// whole sum gives 0.
int GameOverLayer::prizeRowFor(const SXml* table, int r)
{
    if (table == nullptr) {
        return 0;
    }
    int sum = 0;
    for (int row = 1; row <= kPrizeRows; ++row) {
        sum += std::max(0, table->getInt(row, "odds", 0));
        if (r < sum) {
            return row;
        }
    }
    return 0;
}

// Turns drawn rows into prizes in the order of their first draw. Rows giving kind 3 with 5, kind 1
// with 100 and kind 3 with 2 become kind 3 with 7 and kind 1 with 100. A row without a positive
// kind and amount is left out, so the result can be shorter than the rows.
std::vector<GameOverLayer::Prize> GameOverLayer::prizesOf(const SXml* table, const std::vector<int>& rows)
{
    std::vector<Prize> found;
    for (const int row : rows) {
        const int kind = table != nullptr ? table->getInt(row, "type", 0) : 0;
        const int amount = table != nullptr ? table->getInt(row, "amount", 0) : 0;
        if (kind <= 0 || amount <= 0) {
            engine::log("GameOverLayer: prize row %d gives nothing (type %d, amount %d)", row, kind, amount);
            continue;
        }
        // Two draws of one kind are one prize: the player sees one icon with the sum.
        const auto same = std::find_if(found.begin(), found.end(), [kind](const Prize& prize) { return prize.kind == kind; });
        if (same != found.end()) {
            same->amount += amount;
        } else {
            found.push_back(Prize{kind, amount});
        }
    }
    return found;
}

// Draws and grants the chest in one go and marks the level's chest as earned. The rows are
// returned so that the pop-up can show exactly what was granted, without drawing again.
std::vector<int> GameOverLayer::bankChest(int levelId)
{
    const SXml* table = SXmlManage::getInstance()->getXml(kPrizeTable);
    UserData* player = UserData::getInstance();
    // The remainder by 2 plus 2 draws two or three rows.
    std::vector<int> rows(static_cast<size_t>(gameRand() % 2 + 2));
    for (int& row : rows) {
        row = prizeRowFor(table, gameRand() % 100);
    }
    // The player's first chest has a fixed prize in its first row. The key is set together with
    // it, so later chests are drawn entirely.
    if (player->getIntForKey(kFirstChestKey, 0) == 0) {
        player->setIntForKey(kFirstChestKey, 1);
        rows[0] = kFirstChestPrize;
    }
    const int factor = player->getVipLevel() >= kVipPrizeLevel ? 2 : 1;
    for (const Prize& prize : prizesOf(table, rows)) {
        grantPrize(prize, prize.amount * factor);
    }
    engine::UserDefault::getInstance()->setBoolForKey(engine::formatString("guanka_sanxing_%d", levelId), true);
    std::string drawn;
    for (const int row : rows) {
        drawn += engine::formatString(" %d", row);
    }
    engine::log("GameOverLayer: level %d's chest gives the prize rows%s", levelId, drawn.c_str());
    return rows;
}

// Which slots are used depends on prizeCount, so gatherPrizes has to run first. Two prizes take
// erzuobiao slots 0 and 1, and a single one takes slot 2.
Widget* GameOverLayer::prizeIcon(int i) const
{
    std::string name;
    if (prizeCount == kMaxPrizes) {
        name = engine::formatString("Image_prizewenli_%d", i);
    } else if (prizeCount == 2) {
        name = engine::formatString("Image_erzuobiao%d", i);
    } else {
        name = "Image_erzuobiao2"; // the centre slot
    }
    return engine::ui::WidgetSeek::findByName(panelZedang, name);
}

// Merging can leave fewer prizes than rows: three rows with two of one kind give prizeCount 2 and
// so the slots for two. There are never more prizes than rows, so the copy fits.
void GameOverLayer::gatherPrizes()
{
    const std::vector<int> rows(prizeIds.begin(), prizeIds.begin() + drawCount);
    const std::vector<Prize> found = prizesOf(prizeXml, rows);
    prizeCount = static_cast<int>(found.size());
    std::copy(found.begin(), found.end(), prizes.begin());
}

// Shows the prizes flying out of the opening chest. It draws and stores nothing; the rows come
// from chestRows and the amounts from the table.
void GameOverLayer::KaiQiBaoXiang()
{
    showChestCoins();
    const UserData* player = UserData::getInstance();
    // The rows the win drew and stored.
    std::copy(chestRows.begin(), chestRows.begin() + drawCount, prizeIds.begin());
    gatherPrizes();
    const bool vipDoubles = player->getVipLevel() >= kVipPrizeLevel;
    for (int i = 0; i < prizeCount; ++i) {
        Widget* icon = prizeIcon(i);
        if (icon == nullptr) {
            continue;
        }
        if (auto* picture = dynamic_cast<engine::ui::ImageView*>(icon)) {
            picture->loadTexture(engine::formatString("jishi/js0%d.png", prizes[static_cast<size_t>(i)].kind));
        }
        // The slot's place is remembered before the icon is moved onto the chest; it appears there
        // after 0.5 seconds and flies back to its slot in 0.3.
        prizePos[static_cast<size_t>(i)] = icon->getPosition();
        icon->setPosition(baoxiangPos);
        const int amount = prizes[static_cast<size_t>(i)].amount;
        Widget* count = engine::ui::WidgetSeek::findByName(icon, "AtlasLabel_num");
        setLabel(count, number(":", amount));
        icon->setTag(i);
        icon->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::Show::create(), nullptr));
        icon->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
            engine::MoveTo::create(0.3f, prizePos[static_cast<size_t>(i)]), nullptr));
        if (!vipDoubles) {
            continue;
        }
        // Squeezing the width to nothing and back looks like turning the icon over. The count
        // swells on the same delay, so its text changes to the doubled amount at 1.2 seconds, just
        // when the icon is thinnest.
        icon->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::ScaleTo::create(0.2f, 0.0f, 1.0f),
            engine::ScaleTo::create(0.2f, 1.0f, 1.0f), nullptr));
        if (count != nullptr) {
            count->setTag(amount * 2);
            count->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), swellToTag(":"), nullptr));
        }
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
        engine::CallFunc::create([] { playSound("baoxiang", false); }), nullptr));
    if (baoxiangArmature == nullptr) {
        return;
    }
    baoxiangArmature->getAnimation()->play("bx02");
    baoxiangArmature->getAnimation()->setMovementEventCallFunc(
        [this](editor::Armature* armature, MovementEventType type, const std::string&) {
            if (type != MovementEventType::COMPLETE) {
                return;
            }
            armature->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
            armature->getAnimation()->play("bx03");
            // The two collect buttons come in after the opening movement is complete, so the
            // prizes cannot be collected from a chest still opening.
            PaidButton::enter(seek("Button_lingqu"));
            PaidButton::enter(seek("Button_fanbei"));
        });
}

// A kind other than the coin prize is used directly as an ingredient id. The amount is passed
// apart from the prize because callers multiply it first.
void GameOverLayer::grantPrize(const Prize& prize, int amount)
{
    UserData* player = UserData::getInstance();
    if (prize.kind == kCoinPrize) {
        player->addJinbi(amount);
    } else {
        player->addShicai(prize.kind, amount);
    }
}

void GameOverLayer::collect()
{
    // Both buttons go at once, so the prizes can be collected or doubled one time only.
    setShown("Button_lingqu", false);
    setShown("Button_fanbei", false);
    Widget* store = seek("Button_ck011");
    const engine::Vec2 storePos = store != nullptr ? store->getPosition() : baoxiangPos;
    // The prizes are the player's since the win: they only fly into the store.
    for (int i = 0; i < prizeCount; ++i) {
        if (Widget* icon = prizeIcon(i)) {
            icon->runAction(engine::Sequence::create(hideAmount(), engine::MoveTo::create(0.5f, storePos),
                engine::RemoveSelf::create(), nullptr));
        }
    }
    const auto done = engine::CallFunc::create([this] { endBaoxiang(); });
    if (store == nullptr) {
        // 0.9 seconds is as long as the store's own sequence (0.5 + 0.2 + 0.2), so the chest ends
        // at the same time with or without it.
        runAction(engine::Sequence::create(engine::DelayTime::create(0.9f), done, nullptr));
        return;
    }
    store->setVisible(true);
    store->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::ScaleTo::create(0.2f, 1.5f),
        engine::ScaleTo::create(0.2f, 1.0f), done, nullptr));
}

void GameOverLayer::collectDouble()
{
    UserData* player = UserData::getInstance();
    // With too few diamonds the offer opens and both buttons stay, so the player can come back and
    // choose again.
    if (player->getZuanshi() < kDoubleCost) {
        if (RootLayer* root = RootLayer::get()) {
            root->showShouChongLiBao(2, true, 0);
        }
        return;
    }
    // The win stored the prizes once (twice from VIP 3); the diamonds buy them once more.
    const int given = player->getVipLevel() >= kVipPrizeLevel ? 2 : 1;
    // The price and the prizes go into one batch, so neither is kept without the other. If it is
    // dropped, the method returns with the buttons still in place and nothing animated.
    if (!PlayerBatch::run("the chest's double", [this, player, given] {
            player->addZuanshi(-kDoubleCost);
            for (int i = 0; i < prizeCount; ++i) {
                grantPrize(prizes[static_cast<size_t>(i)], prizes[static_cast<size_t>(i)].amount * given);
            }
        })) {
        return;
    }
    setShown("Button_lingqu", false);
    setShown("Button_fanbei", false);
    Widget* store = seek("Button_ck011");
    const engine::Vec2 storePos = store != nullptr ? store->getPosition() : baoxiangPos;
    if (store != nullptr) {
        store->setVisible(true);
    }
    for (int i = 0; i < prizeCount; ++i) {
        // The icon shows what the player got in all: an amount of 5 at VIP level 3 was stored as
        // 10, bought again as 10, and reads 20.
        const int amount = prizes[static_cast<size_t>(i)].amount * given * 2;
        if (Widget* icon = prizeIcon(i)) {
            icon->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 0.0f, 1.0f),
                engine::ScaleTo::create(0.2f, 1.0f, 1.0f), engine::DelayTime::create(0.5f), hideAmount(),
                engine::MoveTo::create(0.5f, storePos), engine::RemoveSelf::create(), nullptr));
            if (Widget* count = engine::ui::WidgetSeek::findByName(icon, "AtlasLabel_num")) {
                count->setTag(amount);
                count->runAction(swellToTag(":"));
            }
        }
    }
    const auto done = engine::CallFunc::create([this] { endBaoxiang(); });
    if (store == nullptr) {
        runAction(engine::Sequence::create(engine::DelayTime::create(1.9f), done, nullptr));
        return;
    }
    // The icons need 1.4 seconds to turn, stand and reach the store, so it swells from 1.5. The
    // whole takes 1.9 seconds, the same as the delay used without a store.
    store->runAction(engine::Sequence::create(engine::DelayTime::create(1.5f), engine::ScaleTo::create(0.2f, 1.5f),
        engine::ScaleTo::create(0.2f, 1.0f), done, nullptr));
}

void GameOverLayer::endBaoxiang()
{
    if (panelZedang != nullptr) {
        panelZedang->setVisible(false);
    }
    // The chest beside the stars is spent: it stands open.
    if (unlockedChest != nullptr) {
        // Clears whatever listener is left before the next movement, so its end cannot start the
        // count-up again.
        unlockedChest->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
        unlockedChest->getAnimation()->play("bx03");
    }
    setShown("Button_ck011", false);
    showEndButtons();
}

// ---------------------------------------------------------------------------------------
// Widgets

Widget* GameOverLayer::seek(const std::string& name) const
{
    Widget* widget = getWidgetByName(name);
    if (widget == nullptr) {
        engine::log("GameOverLayer: the layout has no widget \"%s\"", name.c_str());
    }
    return widget;
}

void GameOverLayer::setShown(const std::string& name, bool shown) const
{
    if (Widget* widget = seek(name)) {
        widget->setVisible(shown);
    }
}

void GameOverLayer::setText(const std::string& name, const std::string& text) const
{
    setLabel(seek(name), text);
}

void GameOverLayer::setLabel(Widget* widget, const std::string& text)
{
    // Silent on null, since seek has already logged the missing widget; a widget of the wrong type
    // is logged here.
    if (widget == nullptr) {
        return;
    }
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(widget)) {
        label->setString(text);
    } else {
        engine::log("GameOverLayer: \"%s\" is no text", widget->getName().c_str());
    }
}

// Ties the button to menuCallBack, which tells buttons apart by name. The result can be null, so
// callers check it before they hide or show the button.
Widget* GameOverLayer::bindButton(const std::string& name)
{
    Widget* button = seek(name);
    if (button != nullptr) {
        button->addTouchEventListener(this, engine::ui::touchEventSelector(&GameOverLayer::menuCallBack));
    }
    return button;
}
