// The garden's two server exchanges: collecting (the stock grows, the food flies into the
// chest) and upgrading capacity or speed.
#include <algorithm>
#include <climits>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/scene/BezierTo.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/RemoveSelf.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Show.h"
#include "engine/scene/Spawn.h"
#include "game/core/PlayerBatch.h"
#include "game/base/GameRandom.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/tutorial/GuideManage.h"
#include "game/net/NetManage.h"
#include "game/net/NetReply.h"
#include "game/net/ReplyObject.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"
#include "game/screens/home/ZhuangYuanLayer.h"

using engine::ui::Widget;

namespace {

const char* const kSparkle = "animation/effect/jinbifei_1.plist";
const char* const kEffectArmature = "dqita";
const int kFlightZ = 10;
const int kEffectZ = 10;
// Bounds the clones one row sends off, however large its harvest is.
const int kMostFlights = 5;
const int kPerFlight = 5;

// Either event counts as the end, so an animation that loops is caught after its first round.
bool isEnd(editor::MovementEventType type)
{
    return type == editor::MovementEventType::COMPLETE || type == editor::MovementEventType::LOOP_COMPLETE;
}

// A value from 0 to just under 1 of the game's random function.
float unitRandom()
{
    // The sum is made in double because RAND_MAX + 1 can overflow an int.
    return static_cast<float>(static_cast<double>(gameRand()) / (static_cast<double>(RAND_MAX) + 1.0));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Collecting

bool ZhuangYuanLayer::hasGrown() const
{
    const std::vector<zhuangyuanData>& plots = UserData::getInstance()->getZhuangyuanList();
    const size_t rows = std::min(openMaterials.size(), static_cast<size_t>(kRows));
    for (size_t n = 0; n < rows; ++n) {
        const size_t id = static_cast<size_t>(openMaterials[n]);
        if (id < plots.size() && plots[id].num >= 1) {
            return true;
        }
    }
    return false;
}

// This only asks. Stock, flights and records change in HttpResponseShouji when the reply comes.
// False is also returned when the server cannot be asked at the moment.
bool ZhuangYuanLayer::shouji()
{
    if (!hasGrown()) {
        prompt("meiyoukeshouji");
        return false;
    }
    if (!NetManage::getInstance()->canAskServer("ZhuangYuanLayer: collecting")) {
        return false;
    }
    engine::log("ZhuangYuanLayer: collecting the garden");
    // The callback holds a bare this pointer. The liveness guard around it keeps a reply that
    // outlives the layer from reaching it.
    NetManage::getInstance()->sendMessageID(kCollectPath,
        _liveness.guard([this](NetState state, engine::__String* text) { HttpResponseShouji(state, text); }));
    return true;
}

void ZhuangYuanLayer::HttpResponseShouji(NetState state, engine::__String* text)
{
    // The guard covers a destroyed layer. This test covers one that still exists but has already
    // left the scene.
    if (getParent() == nullptr) {
        engine::log("ZhuangYuanLayer: a collect reply after the garden closed is dropped");
        return;
    }
    if (state != NetState::Success) {
        prompt("lianjiechaoshi");
        // A failed request must still end the collecting, so the count is set one short and the
        // next call completes it. With 4 open materials it becomes 3, then 4, and the guide moves
        // on as after a real harvest.
        finishedFlights = static_cast<int>(openMaterials.size()) - 1;
        shoujiWancheng();
        return;
    }
    const NetReply reply(kCollectPath, text);
    const ReplyObject answer = reply.first();
    int status = 0;
    if (!answer.valid() || !answer.getInt("status", status) || status != 1) {
        engine::log("ZhuangYuanLayer: a collect reply without status 1 changes nothing");
        return;
    }
    UserData* player = UserData::getInstance();
    const ReplyObject amounts = answer.getObject("cailiaonum");
    // The index is the ingredient id, and slot 0 stays unused. An id the reply does not name keeps
    // 0, the same as nothing collected.
    int collected[UserData::kIngredients] = {};
    for (int id = 1; id < UserData::kIngredients; ++id) {
        int amount = 0;
        if (amounts.getInt(std::to_string(id).c_str(), amount) && amount > 0) {
            collected[id] = amount;
        } else if (amount < 0) {
            engine::log("ZhuangYuanLayer: a negative amount %d of material %d is ignored", amount, id);
        }
    }
    // The whole harvest is stored together; a harvest the store drops flies nothing.
    const bool stored = PlayerBatch::run("the garden's harvest", [player, &collected, &answer] {
        // The server booked the harvest; an older server books none.
        if (player->takeBooked(answer)) {
            return;
        }
        // This loop runs only when takeBooked took nothing from the answer. Adding the amounts
        // after a booked harvest would count it twice.
        for (int id = 1; id < UserData::kIngredients; ++id) {
            if (collected[id] > 0) {
                player->addShicai(id, collected[id]);
            }
        }
    });
    // With all amounts at 0 each row below is counted at once, so the collecting still comes to
    // its end although nothing flies.
    if (!stored) {
        std::fill(std::begin(collected), std::end(collected), 0);
    }
    // The count must start at 0 before the loop, because rows without a harvest are counted inside
    // it.
    finishedFlights = 0;
    // The matching call with true is in shoujiWancheng, so every way on from here has to bring the
    // count to its goal.
    GameTools::setZheZhao(this, false);
    // Copied: the last count can close the flights' circle while this loop still runs.
    const std::vector<int> open = openMaterials;
    for (size_t n = 1; n <= open.size() && n <= static_cast<size_t>(kRows); ++n) {
        const int id = open[n - 1];
        Widget* each = row(static_cast<int>(n));
        const int amount = id < UserData::kIngredients ? collected[id] : 0;
        // A row that sends nothing adds its one count now. Each open row thus gives at least one,
        // and the total cannot stay below the number of open materials.
        if (each == nullptr || amount <= 0) {
            shoujiWancheng();
            continue;
        }
        // One flight stands for five units, within 1 to 5: 3 units give 0 and are raised to 1, 12
        // give 2, and 40 give 8 and are cut to 5.
        flyFrom(each, std::clamp(amount / kPerFlight, 1, kMostFlights));
    }
    playSound("shoucai", false);
    // The server's garden data replaces the records after the store, also when the store was
    // dropped, and refreshShouCai must follow it to show the new counts.
    player->parseZhuangyuan(answer.getObject("zhuangyuan"));
    refreshShouCai();
}

// Sends copies of the row's picture to the chest. Each copy adds one count when it lands, and if
// there is no picture all the counts are added at once, so the caller can rely on the number it
// asked for.
void ZhuangYuanLayer::flyFrom(Widget* each, int flights)
{
    Widget* picture = seekIn(each, "Image_sctp01");
    if (picture == nullptr) {
        for (int k = 0; k < flights; ++k) {
            shoujiWancheng();
        }
        return;
    }
    // The flights become children of this layer, so both ends of the path are turned into its
    // space from wherever the row and the chest lie.
    const engine::Vec2 start = convertToNodeSpace(picture->convertToWorldSpace(picture->getAnchorPointInPoints()));
    // Without a chest the flights come back to where they started, and they are still counted.
    engine::Vec2 target = start;
    if (chest != nullptr && chest->getParent() != nullptr) {
        // The target lies half the chest's height above its position.
        target = convertToNodeSpace(chest->getParent()->convertToWorldSpace(chest->getPosition()))
            + engine::Vec2(0.0f, chest->getContentSize().height / 2.0f);
    }
    for (int k = 0; k < flights; ++k) {
        // A copy flies, so the row keeps its own picture.
        Widget* flight = picture->clone();
        if (engine::ParticleSystemQuad* sparkle = engine::ParticleSystemQuad::create(kSparkle)) {
            sparkle->setPosition(engine::Vec2(flight->getContentSize().width / 2.0f,
                flight->getContentSize().height / 2.0f));
            flight->addChild(sparkle);
        }
        flight->setPosition(start);
        addChild(flight, kFlightZ);
        // The copy stays hidden through its random delay and is shown when its flight begins, so
        // the flights of a row do not leave as one.
        flight->setVisible(false);

        // The first point lies 0 to 29 to the right of the start and 30 to 59 above it. The second
        // lies from 15 to the left to 14 to the right of the first, and 50 to 79 higher.
        const engine::Vec2 p1 = start + engine::Vec2(static_cast<float>(gameRand() % 30),
            static_cast<float>(gameRand() % 30 + 30));
        const engine::Vec2 p2 = p1 + engine::Vec2(static_cast<float>(gameRand() % 30 - 15),
            static_cast<float>(gameRand() % 30 + 50));
        // The number is dropped; the call moves the random sequence on by one before the delay is
        // drawn.
        gameRand();
        const float delay = unitRandom();
        engine::BezierConfig path;
        path.endPosition = target;
        // The curve begins where the first move ended, which is p1 as well, so it leaves in the
        // direction of p2 and then bends to the chest.
        path.controlPoint_1 = p1;
        path.controlPoint_2 = p2;
        // After the delay the copy swells to 1.5 over 0.3 seconds, then shrinks to 0.5 along the
        // curve in another 0.5. The count is added before the copy removes itself as the last
        // step.
        flight->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::Show::create(),
            engine::Spawn::create(engine::ScaleTo::create(0.3f, 1.5f), engine::MoveTo::create(0.3f, p1)),
            engine::Spawn::create(engine::ScaleTo::create(0.5f, 0.5f), engine::BezierTo::create(0.5f, path)),
            engine::CallFunc::create([this] {
                if (chest != nullptr) {
                    chest->getAnimation()->play("ck01", -1, -1);
                }
                shoujiWancheng();
            }),
            engine::RemoveSelf::create(true), nullptr));
    }
}

// Finishes the collecting that HttpResponseShouji began, on its success path and on its timeout
// path alike.
void ZhuangYuanLayer::shoujiWancheng()
{
    ++finishedFlights;
    // The test is for equality, so the end runs once, at the count that meets the number of open
    // materials. Rows may send several flights: with 3 open materials and 5 flights the third
    // count ends it, and the other two change nothing.
    if (finishedFlights != static_cast<int>(openMaterials.size())) {
        return;
    }
    GameTools::setZheZhao(this, true);
    advanceGuide(true);
}

// Does nothing outside the tutorial. Guide 10006 moves on in either case, guide 10002 only for a
// collect.
void ZhuangYuanLayer::advanceGuide(bool collect)
{
    if (!UserData::getInstance()->getIsYinDao()) {
        return;
    }
    GuideManage* guide = GuideManage::getInstance();
    const int id = guide->getGuideId();
    if (id == 10006 || (collect && id == 10002)) {
        guide->nextStep();
    }
}

// ---------------------------------------------------------------------------------------
// Upgrading

void ZhuangYuanLayer::upgrade(int sjtype, int level, int jinbi, int zuanshi)
{
    if (level >= kTopLevel) {
        prompt("dengjiyiman");
        return;
    }
    if (jinbi < 0 || zuanshi < 0) {
        engine::log("ZhuangYuanLayer: upgrade %d has no price (%d coins, %d diamonds); not sent", sjtype, jinbi,
            zuanshi);
        return;
    }
    if (!NetManage::getInstance()->canAskServer("ZhuangYuanLayer: an upgrade")) {
        return;
    }
    const UserData* player = UserData::getInstance();
    RootLayer* root = RootLayer::get();
    // Both prices are checked before asking: the reply takes both.
    if (jinbi >= 1 && player->getJinbi() < jinbi) {
        engine::log("ZhuangYuanLayer: upgrade %d needs %d coins, the player has %d", sjtype, jinbi, player->getJinbi());
        if (root != nullptr) {
            root->showJinbiBuzu(true);
        }
        return;
    }
    if (zuanshi >= 1 && player->getZuanshi() < zuanshi) {
        engine::log("ZhuangYuanLayer: upgrade %d needs %d diamonds, the player has %d", sjtype, zuanshi,
            player->getZuanshi());
        if (root != nullptr) {
            root->showShouChongLiBao(2, true, 0);
        }
        return;
    }
    const std::string params = engine::formatString("sjtype=%d", sjtype);
    // Only the kind of upgrade is sent, as "sjtype=1" or "sjtype=2"; level and price are not part
    // of the request.
    NetManage::getInstance()->sendMessageID(kUpgradePath, params.c_str(),
        _liveness.guard([this](NetState state, engine::__String* text) { HttpResponseShengji(state, text); }));
}

// A timeout and a reply without a status leave the garden as it was, yet both run on to the guide
// step at the end.
void ZhuangYuanLayer::HttpResponseShengji(NetState state, engine::__String* text)
{
    if (getParent() == nullptr) {
        engine::log("ZhuangYuanLayer: an upgrade reply after the garden closed is dropped");
        return;
    }
    if (state != NetState::Success) {
        prompt("lianjiechaoshi");
    } else {
        const NetReply reply(kUpgradePath, text);
        const ReplyObject answer = reply.first();
        int status = 0;
        if (answer.valid() && answer.getInt("status", status)) {
            applyUpgrade(status, answer);
        } else {
            engine::log("ZhuangYuanLayer: an upgrade reply without a status changes nothing");
        }
    }
    // The guide's upgrade step goes on whether the upgrade went through or not.
    if (UserData::getInstance()->getIsYinDao() && GuideManage::getInstance()->getGuideId() == 10006) {
        GuideManage::getInstance()->nextStep();
    }
}

void ZhuangYuanLayer::applyUpgrade(int status, const ReplyObject& answer)
{
    // The status also names what was upgraded: 1 is capacity and 2 is speed. Any other value stops
    // here, before a price is taken.
    if (status != 1 && status != 2) {
        engine::log("ZhuangYuanLayer: upgrade status %d changes nothing", status);
        return;
    }
    UserData* player = UserData::getInstance();
    const bool capacity = status == 1;
    // A price the table lost since the upgrade was asked takes nothing rather than give.
    // The server holds the new level; the coins and diamonds are stored together.
    // A price the store drops shows no upgrade effect; the garden shows what the server holds.
    const bool stored = PlayerBatch::run("the garden's upgrade", [player, capacity, &answer] {
        // The price the server booked joins the base too; an older server books none.
        if (player->takeBooked(answer)) {
            return;
        }
        // The price is added as a negative amount: 50 takes 50 away, while a price of -1 is raised
        // to 0 first and would otherwise hand out a coin. It is read before parseZhuangyuan brings
        // in the garden data of the answer.
        player->addJinbi(-std::max(0, capacity ? player->getNumShengjiJinbi() : player->getSuduShengjiJinbi()));
        player->addZuanshi(-std::max(0, capacity ? player->getNumShengjiZuanshi() : player->getSuduShengjiZuanshi()));
    });
    // The server's levels are still taken over and shown; only the effect and the sound are left
    // out.
    if (!stored) {
        player->parseZhuangyuan(answer.getObject("zhuangyuan"));
        refreshShengji();
        return;
    }
    Widget* half = seekIn(seek("Panel_86"), capacity ? "Panel_scsj01" : "Panel_scsj02");
    Widget* anchor = seekIn(half, "Image_308");
    if (half != nullptr && anchor != nullptr) {
        if (editor::Armature* effect = editor::Armature::create(kEffectArmature)) {
            // The anchor's position is used unconverted inside half, so "Image_308" has to be a
            // direct child of that half.
            effect->setPosition(anchor->getPosition());
            half->addChild(effect, kEffectZ);
            effect->getAnimation()->play("shengji01", -1, -1);
            // The effect removes itself at its first end, so repeated upgrades do not pile up
            // effects in the panel.
            effect->getAnimation()->setMovementEventCallFunc(
                [](editor::Armature* armature, editor::MovementEventType type, const std::string&) {
                    if (isEnd(type)) {
                        armature->removeFromParent();
                    }
                });
        }
    }
    // The records come first, as refreshShengji reads levels, sums and the next prices from the
    // player.
    player->parseZhuangyuan(answer.getObject("zhuangyuan"));
    refreshShengji();
    playSound("jinjie", false);
}
