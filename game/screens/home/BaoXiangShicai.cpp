// The ingredient chest: it opens on "Panel_zedang0", its two or three prizes (granted
// with the draw) fly to their slots, and the player collects them or doubles them for 8
// diamonds.
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/RemoveSelf.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Show.h"
#include "engine/widgets/ImageView.h"
#include "game/screens/home/BaoXiang.h"
#include "game/tutorial/GuideManage.h"
#include "game/data/SXml.h"
#include "game/core/PlayerBatch.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

using editor::MovementEventType;
using engine::ui::Widget;

namespace {

const char* const kChestArmature = "dbaoxiang";
// The icons' flight and the sound both wait this long, so they start together.
const float kLeaveChestDelay = 0.5f;
const float kFlySeconds = 0.3f;
const float kToStoreSeconds = 0.5f;

} // namespace

// Starts two things side by side: the chest's animation, which ends by offering the collect
// buttons, and the icons' flight, which runs on its own delay. It relies on prizeIds and
// prizeCount as the reply left them, and grants nothing.
void BaoXiang::KaiQiBaoXiangSC()
{
    // The two lists run in parallel: cardPrizes[i] is the prize number of prizeCards.at(i). They
    // must be cleared and filled together.
    prizeCards.clear();
    cardPrizes.clear();
    // Opens the way for beginCollect again, which lets each opened chest be collected once.
    collected = false;
    if (panelZedang0 == nullptr) {
        return;
    }
    panelZedang0->setVisible(true);
    showDrawButtons(false);
    // Created at the first opening and kept as the panel's child; later draws only play it again.
    if (scArmature == nullptr && (scArmature = editor::Armature::create(kChestArmature)) != nullptr) {
        scArmature->setPosition(sljpPos[0]);
        panelZedang0->addChild(scArmature);
    }
    if (scArmature != nullptr) {
        scArmature->getAnimation()->play("bx02");
        scArmature->getAnimation()->setMovementEventCallFunc(
            [this](editor::Armature* armature, MovementEventType type, const std::string&) {
                if (type != MovementEventType::COMPLETE) {
                    return;
                }
                // Removed before "bx03" starts, so the end of that movement does not bring up the
                // collect buttons a second time.
                armature->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
                armature->getAnimation()->play("bx03");
                enterCollects(panelZedang0, "Button_sclingqu", "Button_scfanbei");
            });
    } else {
        engine::log("BaoXiang: no chest armature; the prizes are shown at once");
        enterCollects(panelZedang0, "Button_sclingqu", "Button_scfanbei");
    }
    for (int i = 0; i < prizeCount; ++i) {
        const int row = prizeIds[static_cast<size_t>(i)];
        // Three prizes take slots 1 to 3, fewer take 4 and 5.
        const int tag = prizeCount == 3 ? i : i + 3;
        if (tag >= kIngredientSlots) {
            engine::log("BaoXiang: ingredient prize %d has no slot; skipped", i + 1);
            continue;
        }
        if (prizeTable == nullptr || prizeTable->getRecord(row) == nullptr || shicai == nullptr) {
            engine::log("BaoXiang: ingredient prize row %d is unknown; skipped", row);
            continue;
        }
        Widget* icon = shicai->clone();
        icon->setPosition(sljpPos[0]);
        // Hidden until the Show below, so the icon does not lie on the chest before it opens.
        icon->setVisible(false);
        panelZedang0->addChild(icon, 1);
        icon->setTag(tag);
        if (auto* picture = dynamic_cast<engine::ui::ImageView*>(icon)) {
            // The prize's type picks the picture: type 3 loads "jishi/js03.png".
            picture->loadTexture(engine::formatString("jishi/js0%d.png", prizeTable->getInt(row, "type", 0)));
        }
        setLabel(seekIn(icon, "AtlasLabel_237"), engine::formatString(":%d", prizeTable->getInt(row, "amount", 0)));
        icon->runAction(engine::Sequence::create(engine::DelayTime::create(kLeaveChestDelay), engine::Show::create(),
            engine::MoveTo::create(kFlySeconds, shicaiPos[static_cast<size_t>(tag)]), nullptr));
        prizeCards.pushBack(icon);
        // Stored from 1 and apart from the card's index, because skipped prizes leave gaps: if
        // prize 1 is unknown, the first card belongs to prize 2.
        cardPrizes.push_back(i + 1);
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(kLeaveChestDelay),
        engine::CallFunc::create([] { playSound("baoxiang", false); }), nullptr));
}

// Coins are tested first, as kCoinPrize shares the type column with the ingredients. Other kinds
// must lie from 1 to kIngredients - 1; anything else is logged and gives nothing, and so does a
// missing table, which leaves kind at 0.
void BaoXiang::grantShicai(int row, int amount) const
{
    UserData* player = UserData::getInstance();
    const int kind = prizeTable != nullptr ? prizeTable->getInt(row, "type", 0) : 0;
    if (kind == kCoinPrize) {
        player->addJinbi(amount);
    } else if (kind >= 1 && kind < UserData::kIngredients) {
        player->addShicai(kind, amount);
    } else {
        engine::log("BaoXiang: prize row %d names no ingredient (%d); nothing granted", row, kind);
    }
}

// The common gate of the three collect methods, which animate only when it returns true. It
// refuses a second collect, a closed panel and a double that is not paid; after each refusal the
// buttons stay as they were, so the player can still take the plain collect.
bool BaoXiang::beginCollect(Widget* panel, bool twice, int price, const char* collectName, const char* twiceName)
{
    if (collected || panel == nullptr || !panel->isVisible()) {
        return false;
    }
    // Checked ahead of the batch, so a shortage leads to the offer and no charge is begun.
    if (twice && !canPay(price)) {
        return false;
    }
    // The first share came with the draw; a double pays for the second and gets it in
    // the same batch.
    if (twice && !PlayerBatch::run("the chest's double", [this, price] {
            UserData::getInstance()->addZuanshi(-price);
            grantShare();
        })) {
        return false;
    }
    // Set only after the double went through; set earlier, a failed payment would block the plain
    // collect as well.
    collected = true;
    setShown(panel, collectName, false);
    setShown(panel, twiceName, false);
    return true;
}

// Moves icons and changes their numbers, nothing more: the first share came with the draw, and
// beginCollect has already granted the second.
void BaoXiang::collectShicai(bool twice)
{
    if (!beginCollect(panelZedang0, twice, kShicaiDouble, "Button_sclingqu", "Button_scfanbei")) {
        return;
    }
    const int factor = twice ? 2 : 1;
    Widget* store = seek(twice ? "Button_ck011" : "Image_cangku");
    // Without the store widget the icons fly back to the chest's place, so they still leave the
    // panel.
    const engine::Vec2 target = store != nullptr ? store->getPosition() : sljpPos[0];
    for (size_t i = 0; i < prizeCards.size(); ++i) {
        Widget* icon = prizeCards.at(i);
        const int row = prizeIds[static_cast<size_t>(cardPrizes[i] - 1)];
        // The table needs no null test here: a card exists only if KaiQiBaoXiangSC found its row
        // in the table.
        const int amount = prizeTable->getInt(row, "amount", 0) * factor;
        auto* leave = engine::Sequence::create(engine::MoveTo::create(kToStoreSeconds, target),
            engine::RemoveSelf::create(), nullptr);
        if (twice) {
            // The doubled amount is what turns face up.
            setLabel(seekIn(icon, "AtlasLabel_237"), engine::formatString(":%d", amount));
            icon->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 0.0f, 1.0f),
                engine::ScaleTo::create(0.2f, 1.0f, 1.0f), engine::DelayTime::create(0.5f), leave, nullptr));
        } else {
            icon->runAction(leave);
        }
    }
    // A doubled icon needs 0.2 + 0.2 s to turn, 0.5 s of rest and 0.5 s of flight, 1.4 s in all,
    // so the store pulses at 1.5 s. A plain one only flies for 0.5 s.
    pulseStore(store, panelZedang0, twice ? 1.5f : 0.5f, false);
}

// The end of all three collects: waits, pulses the store, then closes the panel and gives the draw
// buttons back. The store may be null, the panel may not.
void BaoXiang::pulseStore(Widget* store, Widget* panel, float delay, bool advanceGuide)
{
    auto* done = engine::CallFunc::create([this, store, panel, advanceGuide] {
        panel->setVisible(false);
        showDrawButtons(true);
        if (store != nullptr) {
            store->setVisible(false);
        }
        if (advanceGuide && UserData::getInstance()->getIsYinDao()) {
            GuideManage::getInstance()->nextStep();
        }
    });
    if (store == nullptr) {
        // The extra 0.4 s stands for the two 0.2 s scalings of the missing store, so the panel
        // closes at the same moment either way.
        runAction(engine::Sequence::create(engine::DelayTime::create(delay + 0.4f), done, nullptr));
        return;
    }
    store->setVisible(true);
    store->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::ScaleTo::create(0.2f, 1.5f),
        engine::ScaleTo::create(0.2f, 1.0f), done, nullptr));
}
