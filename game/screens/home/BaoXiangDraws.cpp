// The chests' free-draw state and the server exchange: the status shown every frame, the
// draw requests, and the reply that stores the new state, charges a paid draw and opens
// the chest.
#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "game/screens/home/BaoXiang.h"
#include "game/core/PlayerBatch.h"
#include "game/core/RootLayer.h"
#include "game/data/SXml.h"
#include "game/net/NetManage.h"
#include "game/net/NetProblem.h"
#include "game/net/NetReply.h"
#include "game/net/ReplyObject.h"
#include "game/player/UserData.h"

using engine::ui::Widget;

namespace {

// A words.xml text with one "%d" in it, filled with value (the text stands as it is
// without one).
std::string withCount(const std::string& format, int value)
{
    // Only the first "%d" is replaced: "%d left" with 3 becomes "3 left". The + 2 steps over the
    // marker itself, and a second marker would stay in the text as it is.
    const size_t at = format.find("%d");
    if (at == std::string::npos) {
        return format;
    }
    return format.substr(0, at) + std::to_string(value) + format.substr(at + 2);
}

// The remainder of a modulo 10 with the sign of a, as C's % gives it.
int lastDigit(int a)
{
    return a % 10;
}

} // namespace

// Turns the player's draw counts and times into labels, and keeps scMianfei and zsMianfei in step
// with them. drawShicai and drawDanchou read these two flags to choose between the free and the
// paid request, so a change to the conditions here also changes what is sent to the server.
void BaoXiang::updateMianfei(float)
{
    const UserData* player = UserData::getInstance();
    setLabel(seek("AtlasLabel_wjzssz01"), std::to_string(player->getZuanshi()));

    std::string shicaiText;
    // The count is tested before the time: once no free draws are left, a waiting time that has
    // run out must not make the chest free again.
    if (player->sccjcs < 1) {
        shicaiText = word("jinrimianfeicishuyongwan");
        scMianfei = false;
    } else if (player->serverTime >= player->sccjtime) {
        shicaiText = withCount(word("jinrikemianfeikaiqicishu"), player->sccjcs);
        scMianfei = true;
    } else {
        // The wait is the distance to sccjtime on the server's clock: with sccjtime 1000 and
        // serverTime 940, getTimeString gets 60. At 1000 exactly the branch above already makes
        // the draw free.
        shicaiText = player->getTimeString(player->sccjtime - player->serverTime) + word("houmianfei");
        scMianfei = false;
    }
    setLabel(seek("Label_bxcw01"), shicaiText);
    Widget* shicaiButton = seek("Button_bxc01");
    setShown(shicaiButton, "AtlasLabel_bxcs01", !scMianfei);
    setShown(shicaiButton, "Image_bxcj01", !scMianfei);
    setShown(shicaiButton, "Image_bxmf01", scMianfei);

    std::string zhuangshiText;
    // This chest has a waiting time but no count to run out, so the time alone decides and the
    // text for a free draw names a fixed 1.
    if (player->serverTime < player->zscjtime) {
        zhuangshiText = player->getTimeString(player->zscjtime - player->serverTime) + word("houmianfei");
        zsMianfei = false;
    } else {
        zhuangshiText = withCount(word("jinrikemianfeikaiqicishu"), 1);
        zsMianfei = true;
    }
    setLabel(seek("Label_bxcw02"), zhuangshiText);
    setShown(seek("Button_bxc02"), "Image_bxmf01", zsMianfei);
    Widget* singleButton = seek("Button_kaiyici");
    setShown(singleButton, "AtlasLabel_bxcs01", !zsMianfei);
    setShown(singleButton, "Image_bxcj02", !zsMianfei);
    setShown(singleButton, "Image_bxmf01", zsMianfei);

    // With zscjcs at 13, r is 3 and the label shows 6; at 19, r is 9 and the second picture
    // replaces the first. The label is not written in that case, as its number would be 0.
    const int r = lastDigit(player->zscjcs);
    setShown(panelBxc02, "Image_zsw01", r != 9);
    setShown(panelBxc02, "Image_zsw01_0", r == 9);
    if (r != 9) {
        setLabel(seekIn(panelBxc02, "AtlasLabel_zkcs01"), std::to_string(9 - r));
    }
}

// ---------------------------------------------------------------------------------------
// Requests

void BaoXiang::drawShicai()
{
    // Asked before the price is looked at, so a player who cannot reach the server now is not
    // shown the offer that canPay opens on a shortage.
    if (!NetManage::getInstance()->canAskServer("BaoXiang: a draw")) {
        return;
    }
    // The free draw goes first and skips canPay, so it is open to a player without diamonds. The
    // flag only picks the request: the server's reply decides whether the draw was really free.
    if (scMianfei) {
        sendDraw(kFreeShicai);
    } else if (canPay(kShicaiPrice)) {
        sendDraw(kPaidShicai);
    }
}

void BaoXiang::drawDanchou()
{
    if (!NetManage::getInstance()->canAskServer("BaoXiang: a draw")) {
        return;
    }
    if (zsMianfei) {
        sendDraw(kFreeDanchou);
    } else if (canPay(kDanchouPrice)) {
        sendDraw(kPaidDanchou);
    }
}

void BaoXiang::drawShilian()
{
    if (!NetManage::getInstance()->canAskServer("BaoXiang: a draw")) {
        return;
    }
    // There is no free form of this draw, so the price is checked each time.
    if (canPay(kShilianPrice)) {
        sendDraw(kShilian);
    }
}

// Compares only and takes nothing; a balance equal to the price is enough. On a shortage it also
// brings up the root layer's offer, so call it when the player really tries to pay, not just to
// test a button's state. beginCollect uses it for the doubles too.
bool BaoXiang::canPay(int price) const
{
    if (UserData::getInstance()->getZuanshi() >= price) {
        return true;
    }
    engine::log("BaoXiang: %d diamonds needed, the player has %d", price, UserData::getInstance()->getZuanshi());
    if (RootLayer* root = RootLayer::get()) {
        root->showShouChongLiBao(2, true, 0);
    }
    return false;
}

// The caozuo number is the whole request. openAfterReply goes by the caozuo in the reply, not by
// what was sent here, so no note of the pending draw is kept.
void BaoXiang::sendDraw(int caozuo)
{
    engine::log("BaoXiang: draw caozuo %d", caozuo);
    const std::string params = engine::formatString("caozuo=%d", caozuo);
    // The callback holds a bare this, and the reply comes at a later time, so it is passed through
    // _liveness instead of being handed over directly.
    NetManage::getInstance()->sendMessageID(kDrawPath, params.c_str(),
        _liveness.guard([this](NetState state, engine::__String* text) { onChoujiangResponse(state, text); }));
}

// ---------------------------------------------------------------------------------------
// The reply

void BaoXiang::onChoujiangResponse(NetState state, engine::__String* text)
{
    // Tested before anything is written, so a late reply touches neither the player's data nor the
    // panels of a screen that has left its parent.
    if (getParent() == nullptr) {
        engine::log("BaoXiang: a draw reply after the screen closed is dropped");
        return;
    }
    if (state != NetState::Success) {
        prompt(word("huoqushujushibai"));
        return;
    }
    const NetReply reply(kDrawPath, text);
    const ReplyObject answer = reply.first();
    int status = 0;
    // The status is the one field a reply must have. Without it nothing below runs, and the
    // player's counts and times stay as they were.
    if (!answer.valid() || !answer.getInt("status", status)) {
        engine::log("BaoXiang: a draw reply without a status is ignored");
        NetProblem::tellNetwork();
        return;
    }
    // The result of getString is not tested: the message starts empty, and openAfterReply has its
    // own text for a refused paid draw with an empty message.
    std::string message;
    answer.getString("message", message);
    UserData* player = UserData::getInstance();
    // These fields go straight into the player's data, whatever the status is, so a refused draw
    // also brings the clock and counts up to date. updateMianfei shows them on its next run.
    answer.getInt("time", player->serverTime);
    const int caozuo = answer.intOr("caozuo", 0);
    answer.getInt("sccjcs", player->sccjcs);
    answer.getInt("sccjtime", player->sccjtime);
    answer.getInt("zscjtime", player->zscjtime);
    answer.getInt("zscjcs", player->zscjcs);
    // Kept within 0 and kMaxPrizes because later loops use prizeCount to index prizeIds: an
    // announced -1 becomes 0, and a number above the limit becomes kMaxPrizes.
    prizeCount = std::clamp(answer.intOr("lengthID", 0), 0, kMaxPrizes);
    // Clears the rows of the draw before, so a shorter list cannot leave old prizes behind its
    // own.
    prizeIds.fill(0);
    if (status == 1) {
        readPrizes(reply, caozuo);
    }
    std::string ids;
    for (int i = 0; i < prizeCount; ++i) {
        ids += " " + std::to_string(prizeIds[static_cast<size_t>(i)]);
    }
    engine::log("BaoXiang: caozuo %d status %d prizes%s", caozuo, status, ids.c_str());
    openAfterReply(answer, caozuo, status, message);
}

// Copies the listed rows into prizeIds and lowers prizeCount when the list is shorter than
// announced. It uses the reply's first entry without a test, so it may run only after
// onChoujiangResponse has found that entry valid.
void BaoXiang::readPrizes(const NetReply& reply, int caozuo)
{
    const rapidjson::Value* first = reply.at(0);
    const auto table = first->FindMember("prizeID_table");
    if (table == first->MemberEnd() || !table->value.IsArray()) {
        engine::log("BaoXiang: the draw reply has no prize list");
        prizeCount = 0;
        return;
    }
    const auto& list = table->value.GetArray();
    // With 3 announced and 2 listed, prizeCount becomes 2. In the opposite case the surplus rows
    // are left unread.
    if (static_cast<int>(list.Size()) < prizeCount) {
        engine::log("BaoXiang: %d prizes announced, %u listed", prizeCount, list.Size());
        prizeCount = static_cast<int>(list.Size());
    }
    // The single decoration draws take the first row at most; the other three kinds take all rows
    // that prizeCount allows.
    const bool many = caozuo == kFreeShicai || caozuo == kPaidShicai || caozuo == kShilian;
    const int count = many ? prizeCount : std::min(prizeCount, 1);
    for (int i = 0; i < count; ++i) {
        int id = 0;
        // An entry that is no number is logged but still takes its place, so the prizes after it
        // keep their positions.
        if (!ReplyObject::toInt(list[static_cast<rapidjson::SizeType>(i)], id)) {
            engine::log("BaoXiang: prize %d of the reply is no number", i + 1);
        }
        prizeIds[static_cast<size_t>(i)] = id;
    }
}

// The prizes are the player's the moment the server counted the draw: the reveal, the
// cards and the collect only show them, and a screen left or a process ended before the
// collect loses nothing.
void BaoXiang::openAfterReply(const ReplyObject& answer, int caozuo, int status, const std::string& message)
{
    // The two free draws are judged by the message, compared with the texts of words.xml, and the
    // paid ones by the status. A change to those texts on one side only would leave a successful
    // free draw unopened, and a free draw's message that matches none of them shows nothing.
    switch (caozuo) {
    case kFreeShicai:
        if (message == word("shicaimianfeichenggong")) {
            if (storeDraw(answer, caozuo, 0)) {
                KaiQiBaoXiangSC();
            }
        } else if (message == word("mianfeishijianweidao") || message == word("mianfeicishuyongjing")) {
            prompt(message);
        }
        return;
    case kFreeDanchou:
        if (message == word("zhuangshimianfeichenggong")) {
            // Storing comes before the panel: when storeDraw fails, the screen stays as it is,
            // with the draw buttons in reach.
            if (storeDraw(answer, caozuo, 0)) {
                openDecorationPanel(panelZedang1, "Button_dclingqu", "Button_dcfanbei");
                KaiQiBaoXiangZS(1, panelZedang1);
            }
        } else if (message == word("mianfeishijianweidao")) {
            prompt(message);
        }
        return;
    case kPaidShicai:
    case kPaidDanchou:
    case kShilian:
        break;
    default:
        engine::log("BaoXiang: a reply to an unknown draw %d is ignored", caozuo);
        return;
    }
    if (status != 1) {
        // A refused paid draw costs nothing and opens nothing.
        prompt(message.empty() ? word("huoqushujushibai") : message);
        return;
    }
    // Only the three paid draws get this far, since the switch has returned for the others, so the
    // last price needs no test of its own.
    const int price = caozuo == kPaidShicai ? kShicaiPrice : caozuo == kPaidDanchou ? kDanchouPrice : kShilianPrice;
    if (!storeDraw(answer, caozuo, price)) {
        return;
    }
    if (caozuo == kPaidShicai) {
        KaiQiBaoXiangSC();
    } else if (caozuo == kPaidDanchou) {
        openDecorationPanel(panelZedang1, "Button_dclingqu", "Button_dcfanbei");
        KaiQiBaoXiangZS(1, panelZedang1);
    } else {
        openDecorationPanel(panelZedang2, "Button_sllingqu", "Button_slfanbei");
        // The count only has to be 2 or more here: KaiQiBaoXiangZS uses it to tell the single card
        // from the row of cards, not as a number of cards to show.
        KaiQiBaoXiangZS(kMaxPrizes, panelZedang2);
    }
}

// Stores the reply's booking and reports whether the chest may open. The price is used for the log
// alone; no diamonds are taken by this method's own code.
bool BaoXiang::storeDraw(const ReplyObject& answer, int caozuo, int price)
{
    // Kept for a later double: grantShare needs it to know whether prizeIds holds rows of the
    // ingredient table or of the decoration table.
    shownDraw = caozuo;
    // The server booked price and prizes together in its reply: they are stored as it
    // booked them, and the reveal only shows them. A reply without a booking opens
    // nothing, since granting the shown prizes here could grant them twice.
    const bool stored = PlayerBatch::storeBooked("the chest's draw", answer);
    if (stored) {
        engine::log("BaoXiang: caozuo %d stored: %d diamonds paid, the prizes granted", caozuo, price);
        // The server took the price with its reply: the prizes follow it now, not a tick
        // later.
        UserData::getInstance()->updateData(0.0f);
    }
    return stored;
}

// Gives one more share of the prizes on show. beginCollect calls it in the batch that charges a
// double, so prizeIds, prizeCount and shownDraw must still be those of the opened draw.
void BaoXiang::grantShare() const
{
    if (shownDraw == kFreeShicai || shownDraw == kPaidShicai) {
        for (int i = 0; i < prizeCount; ++i) {
            const int row = prizeIds[static_cast<size_t>(i)];
            // Three prizes take slots 1 to 3, fewer take 4 and 5; one without a slot is
            // not shown, so not given.
            const int tag = prizeCount == 3 ? i : i + 3;
            // The tag counts from 0: three prizes get 0, 1 and 2, two get 3 and 4. The same tests
            // as in KaiQiBaoXiangSC keep the grant equal to what was shown, so change both
            // together.
            if (tag < kIngredientSlots && prizeTable != nullptr && prizeTable->getRecord(row) != nullptr) {
                grantShicai(row, prizeTable->getInt(row, "amount", 0));
            }
        }
        return;
    }
    const int cards = shownDraw == kShilian ? kMaxPrizes : 1;
    // k counts from 1, as readZsPrize expects; a prize it refuses had no card and adds nothing
    // here.
    for (int k = 1; k <= cards; ++k) {
        int zsid = 0;
        int maxtime = 0;
        int quality = 0;
        if (readZsPrize(k, zsid, maxtime, quality)) {
            // The table gives days and the player's data takes seconds: a maxtime of 3 adds 3 *
            // kDaySeconds.
            UserData::getInstance()->addZhuangshiShijian(zsid, static_cast<float>(maxtime) * UserData::kDaySeconds);
        }
    }
}

// Prepares the panel for a reveal and must run before KaiQiBaoXiangZS. Without a chest armature
// that method reveals at once, and hiding things after it would undo what the reveal has just
// shown.
void BaoXiang::openDecorationPanel(Widget* panel, const char* collect, const char* twice)
{
    if (panel == nullptr) {
        return;
    }
    // Both buttons stay hidden until enterCollects, so nothing can be collected while cards are
    // still on their way.
    setShown(panel, collect, false);
    setShown(panel, twice, false);
    if (panel == panelZedang1) {
        setShown(panel, "Image_93", false);
    }
    panel->setVisible(true);
    showDrawButtons(false);
}
