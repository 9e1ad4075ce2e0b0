// The decoration chest: one card on "Panel_zedang1" or eleven on "Panel_zedang2", the
// spinning presentation of a rare card, and the collection of the days won (granted with
// the draw; a double grants its second share as it is paid), as drawn or doubled.
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/CallFuncN.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/EaseExponentialOut.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/RemoveSelf.h"
#include "engine/scene/RotateBy.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/widgets/ImageView.h"
#include "game/screens/home/BaoXiang.h"
#include "game/tutorial/GuideManage.h"
#include "game/data/SXml.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

using editor::MovementEventType;
using engine::ui::Widget;

namespace {

const char* const kChestArmature = "dbaoxiang";
const char* const kSparkle = "animation/effect/xingguang_1.plist";
const char* const kPlainFrame = "baoxiang/bx016.png";
const char* const kRareFrame = "baoxiang/bx017.png";
// showShilianPrize ends its chain past this number, and closePresentation uses the number after it
// to ask for that end.
const int kLastCard = BaoXiang::kMaxPrizes;
// Cards are added at a z-order equal to their number, eleven at the highest, so sparkles are drawn
// above them.
const int kSparkleZ = 30;
const float kCardStep = 0.2f;

engine::ActionInterval* fly(const engine::Vec2& to)
{
    return engine::EaseExponentialOut::create(engine::MoveTo::create(0.3f, to));
}

// Looks like a card turning over: its width shrinks to nothing and grows back, 0.4 s in all. It
// ends at scale 1, the scale buildCard gives a card.
engine::ActionInterval* flip()
{
    return engine::Sequence::create(engine::ScaleTo::create(0.2f, 0.0f, 1.0f), engine::ScaleTo::create(0.2f, 1.0f, 1.0f),
        nullptr);
}

} // namespace

// Reads prize k, counted from 1, from the decoration table. Use the three outputs only when it
// returns true: for a row that names no decoration they are already written when it answers false.
// The reveal, the presentation and grantShare all go through it, so what is skipped on screen is
// skipped in the grant too.
bool BaoXiang::readZsPrize(int k, int& zsid, int& maxtime, int& quality) const
{
    if (k < 1 || k > kMaxPrizes) {
        return false;
    }
    const int row = prizeIds[static_cast<size_t>(k - 1)];
    if (prizeZsTable == nullptr || prizeZsTable->getRecord(row) == nullptr) {
        engine::log("BaoXiang: decoration prize row %d is unknown; skipped", row);
        return false;
    }
    zsid = prizeZsTable->getInt(row, "zsid", 0);
    maxtime = prizeZsTable->getInt(row, "maxtime", 0);
    quality = prizeZsTable->getInt(row, "quality", 0);
    // The range is half open: the last accepted zsid is kFirstDecoration + kDecorations - 1.
    if (zsid < UserData::kFirstDecoration || zsid >= UserData::kFirstDecoration + UserData::kDecorations) {
        engine::log("BaoXiang: prize row %d names no decoration (%d); skipped", row, zsid);
        return false;
    }
    return true;
}

// Makes a filled card but neither places it nor adds it to a panel; the caller does both. It
// returns null when the prize cannot be read or its model is missing, and both draws have a way on
// for that case.
Widget* BaoXiang::buildCard(int k, const char* name)
{
    int zsid = 0;
    int maxtime = 0;
    int quality = 0;
    if (!readZsPrize(k, zsid, maxtime, quality)) {
        return nullptr;
    }
    Widget* model = quality < kPremiumQuality ? ptg01 : gjg02;
    if (model == nullptr) {
        return nullptr;
    }
    Widget* card = model->clone();
    card->setName(name);
    card->setScale(1.0f);
    const std::string icon = zhuangshiTable != nullptr ? zhuangshiTable->getCString(zsid, "tubiao", "") : "";
    if (auto* picture = dynamic_cast<engine::ui::ImageView*>(seekIn(card, "Image_ptgc01")); picture && !icon.empty()) {
        picture->loadTexture(icon);
    }
    setLabel(seekIn(card, "AtlasLabel_scts01"), std::to_string(maxtime));
    // A quality of 3 shows the stars 1 to 3 and hides 4 and 5. The hidden ones are set as well, so
    // the card does not depend on how the model was left.
    for (int star = 1; star <= 5; ++star) {
        setShown(card, engine::formatString("Image_xing%d", star), star <= quality);
    }
    listen(card);
    return card;
}

// Opens the chest and then starts one of two flows: the single card, or the chain that begins with
// card 1. The panel must be the one that belongs to the count, since the reveal uses panelZedang1
// or panelZedang2 directly.
void BaoXiang::KaiQiBaoXiangZS(int count, engine::Node* panel)
{
    prizeCards.clear();
    cardPrizes.clear();
    collected = false;
    // A card left from an earlier draw would make closePresentation go on from the wrong number.
    zhanshiCard = nullptr;
    if (panel == nullptr) {
        return;
    }
    const bool single = count < 2;
    // A reference to the member, so a chest created here is kept for the next draw. The two draws
    // need one each, because the chest becomes a child of its own panel.
    editor::Armature*& chest = single ? danchouArmature : shilianArmature;
    if (chest == nullptr && (chest = editor::Armature::create(kChestArmature)) != nullptr) {
        chest->setPosition(sljpPos[0]);
        panel->addChild(chest);
    }
    // Shared by the end of the animation and by the case without an armature. It copies single,
    // because it may run long after this method has returned.
    auto reveal = [this, single] {
        if (single) {
            // Brings back the picture that openDecorationPanel hid for the time the chest opens.
            setShown(panelZedang1, "Image_93", true);
            showDanchouPrize();
        } else {
            showShilianPrize(1);
        }
    };
    if (chest != nullptr) {
        chest->getAnimation()->play("bx02");
        chest->getAnimation()->setMovementEventCallFunc(
            [reveal](editor::Armature* armature, MovementEventType type, const std::string&) {
                if (type != MovementEventType::COMPLETE) {
                    return;
                }
                armature->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
                armature->getAnimation()->play("bx03");
                reveal();
            });
    } else {
        engine::log("BaoXiang: no chest armature; the cards come at once");
        reveal();
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
        engine::CallFunc::create([] { playSound("dianpushengji", false); }), nullptr));
}

// ---------------------------------------------------------------------------------------
// The single draw

void BaoXiang::showDanchouPrize()
{
    int zsid = 0;
    int maxtime = 0;
    int quality = 0;
    Widget* card = buildCard(1, "jiangpingdc");
    // buildCard hands back only the card, so the prize is read once more for its quality, which
    // decides what follows the flight.
    if (card == nullptr || panelZedang1 == nullptr || !readZsPrize(1, zsid, maxtime, quality)) {
        // Nothing to collect: the panel closes.
        if (panelZedang1 != nullptr) {
            panelZedang1->setVisible(false);
        }
        // Undoes openDecorationPanel, or the player would be left without a button to draw again.
        showDrawButtons(true);
        return;
    }
    card->setTouchEnabled(true);
    card->setPosition(sljpPos[0]);
    panelZedang1->addChild(card, 1);
    card->setTag(1);
    prizeCards.pushBack(card);
    cardPrizes.push_back(1);
    const Widget* place = seekIn(panelZedang1, "Image_zszb");
    const engine::Vec2 target = place != nullptr ? place->getPosition() : sljpPos[0];
    // The quality is copied into the callback, as the local variable is gone by the time the card
    // lands.
    card->runAction(engine::Sequence::create(fly(target),
        engine::CallFuncN::create([this, quality](engine::Node* node) { onDanchouCardArrived(node, quality); }),
        nullptr));
}

// A card below kPremiumQuality can be collected as soon as it lands. A rarer one is presented
// first, and its buttons wait until the presentation is closed and afterZhanshi runs.
void BaoXiang::onDanchouCardArrived(engine::Node* card, int quality)
{
    if (quality < kPremiumQuality) {
        enterCollects(panelZedang1, "Button_dclingqu", "Button_dcfanbei");
        return;
    }
    zhanshiprize(1, 0);
    zhanshiCard = dynamic_cast<Widget*>(card);
}

// ---------------------------------------------------------------------------------------
// The ten-draw

void BaoXiang::showShilianPrize(int k)
{
    // The cards come as a chain, not in a loop: this method starts card k, and its arrival, or the
    // close of its presentation, asks for k + 1. The first number past kLastCard ends the chain
    // and offers the collect.
    if (k > kLastCard) {
        enterCollects(panelZedang2, "Button_sllingqu", "Button_slfanbei");
        // Each card was added untouchable and becomes touchable only now, when no further card is
        // on its way.
        for (Widget* card : prizeCards) {
            card->setTouchEnabled(true);
        }
        return;
    }
    int zsid = 0;
    int maxtime = 0;
    int quality = 0;
    Widget* card = buildCard(k, "jiangpinshi");
    if (card == nullptr || panelZedang2 == nullptr || !readZsPrize(k, zsid, maxtime, quality)) {
        // A prize without a card does not break the chain. The number rises with each call, so
        // even a draw with no readable prize reaches the end.
        showShilianPrize(k + 1);
        return;
    }
    card->setTouchEnabled(false);
    card->setPosition(sljpPos[0]);
    panelZedang2->addChild(card, k);
    // The tag carries the card's number: onShilianCardArrived and closePresentation read it to
    // find the next one.
    card->setTag(k);
    prizeCards.pushBack(card);
    cardPrizes.push_back(k);
    playSound("feixing", false);
    // Entry 0 of sljpPos is the chest's place and entry k the slot of card k, so the positions
    // must reach up to index kMaxPrizes.
    card->runAction(engine::Sequence::create(fly(sljpPos[static_cast<size_t>(k)]),
        engine::CallFuncN::create([this, quality](engine::Node* node) { onShilianCardArrived(node, quality); }),
        nullptr));
}

void BaoXiang::onShilianCardArrived(engine::Node* card, int quality)
{
    card->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.15f, 1.2f), engine::ScaleTo::create(0.15f, 1.0f), nullptr));
    sparkleAt(card);
    // A plain card sends the next one at once, while its own bounce is still running. A rare one
    // holds the chain until the player closes its presentation.
    if (quality < kPremiumQuality) {
        showShilianPrize(card->getTag() + 1);
        return;
    }
    // Set before the presentation starts, because closePresentation takes the number of the next
    // card from it.
    zhanshiCard = dynamic_cast<Widget*>(card);
    zhanshiprize(card->getTag(), 1);
}

void BaoXiang::sparkleAt(engine::Node* card)
{
    engine::ParticleSystemQuad* sparkle = engine::ParticleSystemQuad::create(kSparkle);
    if (sparkle == nullptr || card->getParent() == nullptr) {
        engine::log("BaoXiang: no sparkle %s", kSparkle);
        return;
    }
    // Spent sparkles leave the panel.
    sparkle->setAutoRemoveOnFinish(true);
    sparkle->setPosition(card->getPosition());
    // Added to the card's parent and not to the card, so the sparkle does not grow and shrink with
    // the bounce.
    card->getParent()->addChild(sparkle, kSparkleZ);
}

// ---------------------------------------------------------------------------------------
// The presentation

void BaoXiang::zhanshiprize(int k, int mode)
{
    // Mode 1 is a card of the running chain, mode 0 one that stands alone. The mode is kept as the
    // panel's tag, where closePresentation looks it up to decide how to go on.
    int zsid = 0;
    int maxtime = 0;
    int quality = 0;
    if (panelXyprize == nullptr || imageXyprize == nullptr || !readZsPrize(k, zsid, maxtime, quality)) {
        // Nothing to present: the flow goes on as after a close.
        if (mode == 1) {
            showShilianPrize(k + 1);
        } else {
            afterZhanshi(0);
        }
        return;
    }
    playSound("shijinbi", false);
    // k needs no further check: readZsPrize has just accepted it, which also proves that
    // prizeZsTable is there.
    const int row = prizeIds[static_cast<size_t>(k - 1)];
    if (auto* icon = dynamic_cast<engine::ui::ImageView*>(seekIn(imageXyprize, "Image_ptgc01_0"))) {
        const std::string file = zhuangshiTable != nullptr ? zhuangshiTable->getCString(zsid, "tubiao", "") : "";
        if (!file.empty()) {
            icon->loadTexture(file);
        }
    }
    setLabel(seekIn(imageXyprize, "Label_name"), prizeZsTable->getCString(row, "name", ""));
    setLabel(seekIn(imageXyprize, "Label_jieshao"),
        zhuangshiTable != nullptr ? zhuangshiTable->getCString(zsid, "shuoming", "") : "");
    if (auto* frame = dynamic_cast<engine::ui::ImageView*>(seekIn(imageXyprize, "Image_gjg02_0"))) {
        // Both frame names are looked up as sprite frames, unlike the icon above, which is loaded
        // by its file name.
        frame->loadTexture(quality < kPremiumQuality ? kPlainFrame : kRareFrame, Widget::TextureResType::SPRITE_FRAME);
    }
    for (int star = 1; star <= 5; ++star) {
        setShown(imageXyprize, engine::formatString("Image_xing_%d", star), star <= quality);
    }
    // Blocks closePresentation while the card spins; the callback at the end of the spin lifts the
    // block.
    zhanshiReady = false;
    panelXyprize->setVisible(true);
    panelXyprize->setTouchEnabled(true);
    panelXyprize->setTag(mode);
    // A spin still running would set zhanshiReady too early and add its turning to the new one, so
    // it is stopped and the card set straight first.
    imageXyprize->stopAllActions();
    imageXyprize->setRotation3D(engine::Vec3(0.0f, 0.0f, 0.0f));
    // 3600 degrees are ten full turns in 1.5 s, slowing towards the end, so the card stops facing
    // the player as it started.
    imageXyprize->runAction(engine::Sequence::create(
        engine::EaseExponentialOut::create(engine::RotateBy::create(1.5f, engine::Vec3(0.0f, 3600.0f, 0.0f))),
        engine::CallFunc::create([this] { zhanshiReady = true; }), nullptr));
}

// Does nothing until the spin is over. Clearing the flag straight away makes a second call
// harmless, so one presentation moves the chain on by one card only.
void BaoXiang::closePresentation()
{
    if (!zhanshiReady || panelXyprize == nullptr) {
        return;
    }
    zhanshiReady = false;
    panelXyprize->setTouchEnabled(false);
    panelXyprize->setVisible(false);
    if (panelXyprize->getTag() == 0) {
        afterZhanshi(0);
        return;
    }
    // After card 4 the chain goes on with 5. With no card waiting, the number is kLastCard + 1,
    // which showShilianPrize takes as the end: it starts no card and offers the collect.
    const int next = zhanshiCard != nullptr ? zhanshiCard->getTag() + 1 : kLastCard + 1;
    zhanshiCard = nullptr;
    showShilianPrize(next);
}

// Brings up the single draw's buttons after its presentation, or at once when zhanshiprize had
// nothing to present. The argument is not used.
void BaoXiang::afterZhanshi(int)
{
    // A ten-draw card's presentation ends here too; only the single draw has buttons to
    // show, and only before it was collected.
    if (panelZedang1 == nullptr || !panelZedang1->isVisible() || collected) {
        return;
    }
    enterCollects(panelZedang1, "Button_dclingqu", "Button_dcfanbei");
    // In the guide this step belongs to the buttons coming up; the next one follows in pulseStore
    // after a plain collect.
    if (UserData::getInstance()->getIsYinDao()) {
        GuideManage::getInstance()->nextStep();
    }
}

// ---------------------------------------------------------------------------------------
// Collecting

void BaoXiang::collectDanchou(bool twice)
{
    if (!beginCollect(panelZedang1, twice, kDanchouDouble, "Button_dclingqu", "Button_dcfanbei")) {
        return;
    }
    Widget* store = seek("Image_cangku");
    const engine::Vec2 target = store != nullptr ? store->getPosition() : sljpPos[0];
    int zsid = 0;
    int maxtime = 0;
    int quality = 0;
    // Without a readable card the flight is left out, but pulseStore below still runs, so the
    // panel closes in any case.
    if (!prizeCards.empty() && readZsPrize(1, zsid, maxtime, quality)) {
        // Only for the label: a maxtime of 3 is shown as 6 after a double, while the days
        // themselves were granted in grantShare.
        const int days = twice ? maxtime * 2 : maxtime;
        Widget* card = prizeCards.at(0);
        card->setTouchEnabled(false);
        auto* leave = engine::Sequence::create(engine::MoveTo::create(0.5f, target), engine::RemoveSelf::create(), nullptr);
        if (twice) {
            setLabel(seekIn(card, "AtlasLabel_scts01"), engine::formatString(":%d", days));
            card->runAction(engine::Sequence::create(flip(), engine::DelayTime::create(0.5f), leave, nullptr));
        } else {
            card->runAction(leave);
        }
    }
    // The doubled card turns for 0.4 s, rests 0.5 s and flies 0.5 s, so 1.5 s lets it finish
    // before the store pulses. Only the plain collect moves the guide on.
    pulseStore(store, panelZedang1, twice ? 1.5f : 0.5f, !twice);
}

void BaoXiang::collectShilian(bool twice)
{
    if (!beginCollect(panelZedang2, twice, kShilianDouble, "Button_sllingqu", "Button_slfanbei")) {
        return;
    }
    Widget* store = seek("Button_ck011");
    const engine::Vec2 target = store != nullptr ? store->getPosition() : sljpPos[0];
    const size_t n = prizeCards.size();
    // The moment the last card starts to turn: with eleven cards 10 * 0.2 = 2 s. It sets the
    // common departure and the store's pulse below.
    const float lastFlip = n > 0 ? static_cast<float>(n - 1) * kCardStep : 0.0f;
    for (size_t i = 0; i < n; ++i) {
        Widget* card = prizeCards.at(i);
        card->setTouchEnabled(false);
        int zsid = 0;
        int maxtime = 0;
        int quality = 0;
        // The result can be ignored: a card is in the list only because the same prize was read
        // successfully when it was shown.
        readZsPrize(cardPrizes[i], zsid, maxtime, quality);
        if (!twice) {
            card->runAction(
                engine::Sequence::create(engine::MoveTo::create(0.5f, target), engine::RemoveSelf::create(), nullptr));
            continue;
        }
        // Card by card, 0.2 s apart: each turns over to its doubled days.
        const float delay = static_cast<float>(i) * kCardStep;
        if (Widget* days = seekIn(card, "AtlasLabel_scts01")) {
            days->setTag(static_cast<int>(i));
            // Run on the label itself, so the pointer held by the callback stays good for as long
            // as the action can run.
            days->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                engine::CallFunc::create([days, maxtime] { setLabel(days, engine::formatString(":%d", maxtime * 2)); }),
                nullptr));
        }
        // Two actions run side by side on the card: the turn at its own time, and the departure at
        // one time for all. The last turn ends at lastFlip + 0.4 s, just before the cards leave
        // together at lastFlip + 0.5 s.
        card->runAction(engine::Sequence::create(engine::DelayTime::create(delay), flip(), nullptr));
        card->runAction(engine::Sequence::create(engine::DelayTime::create(lastFlip + 0.5f),
            engine::MoveTo::create(0.5f, target), engine::RemoveSelf::create(), nullptr));
    }
    // With eleven doubled cards the flight lasts from 2.5 to 3 s and the store pulses at 3.5 s.
    // Without a double all cards leave at once and the wait is their 0.5 s of flight.
    pulseStore(store, panelZedang2, twice ? lastFlip + 1.5f : 0.5f, false);
}
