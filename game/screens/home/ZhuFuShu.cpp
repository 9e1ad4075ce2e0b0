/*
 * Draws the seed count, the tree and its check box from UserData on each scheduled tick, and turns
 * a tap on that box into a plant or harvest request. updateZhuFu leaves the state it worked out in
 * the box's tag, and zhongzhiCallBack acts on that tag, so init calls updateZhuFu once itself
 * before returning. A reply comes back from send to HttpResponseZhuFu, which writes the new times
 * to UserData and leaves the redraw of the tree to the next tick. A harvest also opens a reward
 * pop-up, held in rewardRoot until closeReward has shrunk it.
 */
#include "game/screens/home/ZhuFuShu.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/EaseBackIn.h"
#include "engine/scene/EaseBackOut.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/text/LabelProtocol.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/GameTools.h"
#include "game/core/LiBaoLayer.h"
#include "game/core/PlayerBatch.h"
#include "game/core/RootLayer.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/net/NetManage.h"
#include "game/net/NetProblem.h"
#include "game/net/NetReply.h"
#include "game/net/ReplyObject.h"
#include "game/player/UserData.h"

using engine::ui::CheckBox;
using engine::ui::Widget;

namespace {

const char* const kScreen = "ZhuFuShu";
const int kLayoutTag = 1;
const int kRewardZ = 10;
// Used in both directions: the reward board grows for this long in showJiangli and shrinks for as
// long in closeReward.
const float kRewardSeconds = 0.2f;
const float kRewardSmall = 0.1f;
// Values of the reward table's "type" column that have a picture; with another type, or a prize
// that has no row, the icon is hidden.
const int kIconFamilyJishi = 1;
const int kIconFamilyDaoju = 2;

// The tree's picture of a state: the gifts on its branches only when ripe.
void showTree(Widget* sprout, Widget* tree, bool planted, bool ripe)
{
    // The two pictures are checked separately, so a layout without the sprout still gets its tree
    // drawn.
    if (sprout != nullptr) {
        sprout->setVisible(!planted);
    }
    if (tree == nullptr) {
        return;
    }
    tree->setVisible(planted);
    // A growing tree is younger: smaller, without its gifts.
    tree->setScale(ripe ? 1.0f : 0.75f);
    // Every direct child of the tree picture counts as a gift here, so a child added to it in the
    // layout is hidden until the tree is ripe.
    for (engine::Node* child : tree->getChildren()) {
        child->setVisible(ripe);
    }
}

} // namespace

ZhuFuShu* ZhuFuShu::create()
{
    return engine::createAutoreleased<ZhuFuShu>();
}

ZhuFuShu::ZhuFuShu() = default;

ZhuFuShu::~ZhuFuShu() = default;

bool ZhuFuShu::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    layoutRoot = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    if (layoutRoot == nullptr) {
        engine::log("ZhuFuShu: no layout %s; the blessing tree stays shut", kLayoutFile);
        return false;
    }
    if (Widget* close = seek("Button_guanbi")) {
        close->addTouchEventListener(this, engine::ui::touchEventSelector(&ZhuFuShu::menuCallBack));
    }
    // No interval is given, so the tick comes every frame; the countdown and the change to ripe
    // need no timer of their own.
    schedule(static_cast<engine::SEL_SCHEDULE>(&ZhuFuShu::updateZhuFu));
    initCheckBox();
    // The first tick comes later; without this call the box would have no state in its tag and the
    // layout would show its raw pictures.
    updateZhuFu(0.0f);
    return true;
}

void ZhuFuShu::initCheckBox()
{
    if (auto* box = dynamic_cast<CheckBox*>(seek("CheckBox_zzan01"))) {
        box->addEventListener([this](engine::Ref* sender, CheckBox::EventType type) { zhongzhiCallBack(sender, type); });
    }
}

// Works out the state afresh from the player's two times and overwrites what the callbacks did to
// the box, so a lasting change has to go through UserData.
void ZhuFuShu::updateZhuFu(float)
{
    const UserData* player = UserData::getInstance();
    setLabel(seek("Label_smzzs01"), std::to_string(player->getDaoju(kSeedProp)));
    const int z = player->getZhufutime();
    const int t = player->serverTime;
    auto* box = dynamic_cast<CheckBox*>(seek("CheckBox_zzan01"));
    Widget* countdown = seek("Image_zzsj01");
    Widget* ripeMark = seek("Image_57");
    // -1 stands for nothing planted and has to be tested first, since it would otherwise pass for
    // a time long gone and read as ripe. With z = 500, t = 440 is growing and t = 500 is already
    // ripe.
    const Zhuangtai state = z == -1 ? kEmpty : z > t ? kGrowing : kRipe;
    if (box != nullptr) {
        box->setBright(state != kGrowing);
        box->setSelectedState(state == kRipe);
        box->setTag(state);
    }
    if (countdown != nullptr) {
        countdown->setVisible(state == kGrowing);
        // The text is made only while growing, where z - t is above zero: 500 - 440 leaves 60 to
        // format.
        if (state == kGrowing) {
            setLabel(ScreenLayout::find(countdown, "Label_zzsj02", kScreen), player->getTimeString(z - t));
        }
    }
    if (ripeMark != nullptr) {
        ripeMark->setVisible(state == kRipe);
    }
    showTree(seek("Image_shu01"), seek("Image_shu02"), state != kEmpty, state == kRipe);
}

void ZhuFuShu::zhongzhiCallBack(engine::Ref* sender, CheckBox::EventType)
{
    auto* box = dynamic_cast<CheckBox*>(sender);
    if (box == nullptr) {
        return;
    }
    // The tag is the state as last drawn by updateZhuFu. A growing tree matches neither branch
    // below, so a tap on it asks nothing of the server.
    const int state = box->getTag();
    if ((state == kRipe || state == kEmpty) && !NetManage::getInstance()->canAskServer("ZhuFuShu: the tree")) {
        // The tap may have flipped the box's mark, so it is put back: ticked for a ripe tree,
        // clear for an empty one.
        box->setSelectedState(state == kRipe); // as the tree is drawn
        return;
    }
    if (box->getTag() == kRipe) {
        send(0);
    } else if (box->getTag() == kEmpty) {
        const int seeds = UserData::getInstance()->getDaoju(kSeedProp);
        // Nine seeds are refused here without a request, ten go through. Nothing is deducted at
        // this point; the stored count waits for the reply.
        if (seeds < kSeedsToPlant) {
            engine::log("ZhuFuShu: %d seeds, %d needed to plant", seeds, kSeedsToPlant);
            prompt(GameTools::word("zhongzibuzu"));
            box->setSelectedState(false);
            return;
        }
        send(1);
    }
}

// caozuo 0 harvests and 1 plants. The guard ties the callback to this screen's _liveness, as the
// reply may come when the screen is gone.
void ZhuFuShu::send(int caozuo)
{
    engine::log("ZhuFuShu: caozuo %d", caozuo);
    const std::string params = engine::formatString("caozuo=%d", caozuo);
    NetManage::getInstance()->sendMessageID(kPath, params.c_str(),
        _liveness.guard([this](NetState state, engine::__String* text) { HttpResponseZhuFu(state, text); }));
}

void ZhuFuShu::HttpResponseZhuFu(NetState state, engine::__String* text)
{
    // The screen can be off its parent while the object still exists, a case apart from the guard
    // in send.
    if (getParent() == nullptr) {
        engine::log("ZhuFuShu: a reply after the screen closed is dropped");
        return;
    }
    if (state != NetState::Success) {
        prompt(GameTools::word("huoqushujushibai"));
        return;
    }
    const NetReply reply(kPath, text);
    const ReplyObject answer = reply.first();
    int status = 0;
    // Only the presence of "status" is required; which branch runs below is decided by the message
    // text.
    if (!answer.valid() || !answer.getInt("status", status)) {
        engine::log("ZhuFuShu: a reply without a status changes nothing");
        NetProblem::tellNetwork();
        return;
    }
    std::string message;
    answer.getString("message", message);
    UserData* player = UserData::getInstance();
    int zhufutime = 0;
    // Both times are stored before the message is looked at, so a refusal that carries them also
    // corrects the tree. A field left out keeps its old value. With zhufutime 900 and time 840 the
    // next tick shows a growing tree with 60 left.
    if (answer.getInt("zhufutime", zhufutime)) {
        player->setZhufutime(zhufutime);
    }
    int time = 0;
    if (answer.getInt("time", time)) {
        player->serverTime = time;
    }
    bool done = false;
    // The outcome is recognised by comparing the server's message with the game's own word list,
    // so the two texts must match exactly. A reply without a message matches no branch and prompts
    // nothing.
    if (!message.empty() && message == GameTools::word("zhongzhichenggong")) {
        // The server took the seeds with the planting.
        if (PlayerBatch::storeBooked("the planting", answer)) {
            greyCheckBox();
            done = true;
        }
    } else if (!message.empty() && message == GameTools::word("shouhuochenggong")) {
        showJiangli(answer);
        if (auto* box = dynamic_cast<CheckBox*>(seek("CheckBox_zzan01"))) {
            box->setSelectedState(false);
        }
        done = true;
    } else if (!message.empty()
        && (message == GameTools::word("chongfucaozuo") || message == GameTools::word("shijianweidao"))) {
        greyCheckBox();
    }
    // Only what went through lights the mail badge; a refusal has nothing to tell there.
    if (done) {
        isEmailFlag = true;
    }
    prompt(message);
}

// Gives an answer at once; the next updateZhuFu sets the brightness again and keeps the box grey
// only while the tree is growing.
void ZhuFuShu::greyCheckBox()
{
    if (Widget* box = seek("CheckBox_zzan01")) {
        box->setBright(false);
    }
}

void ZhuFuShu::showJiangli(const ReplyObject& answer)
{
    // Stored first: the pop-up only shows what the player already has.
    if (!PlayerBatch::storeBooked("the harvest", answer)) {
        return;
    }
    const int prizeid = answer.intOr("prizeid", 0);
    const int num = answer.intOr("num", 0);
    engine::log("ZhuFuShu: the harvest brought %d of %d", num, prizeid);
    int type = 0;
    std::string name;
    // The first row with the prize wins. Without a match the type stays 0 and the name empty, and
    // the pop-up still opens with just the number.
    if (const SXml* table = SXmlManage::getInstance()->getXml(kRewardTable)) {
        for (const engine::__Dictionary* row : table->rows()) {
            if (SXml::cellInt(*row, "prizeid") == prizeid) {
                type = SXml::cellInt(*row, "type");
                name = SXml::cellText(*row, "name");
                break;
            }
        }
    }

    Widget* popup = ScreenLayout::load(kRewardFile);
    if (popup == nullptr) {
        engine::log("ZhuFuShu: no %s; the harvest is granted without its pop-up", kRewardFile);
        return;
    }
    // An earlier pop-up still open is taken down first, so rewardRoot points at the one on screen
    // and closeReward finds the right board.
    if (rewardRoot != nullptr) {
        rewardRoot->removeFromParent();
    }
    rewardRoot = popup;
    addChild(rewardRoot, kRewardZ);
    if (Widget* board = ScreenLayout::find(rewardRoot, "Image_12", kScreen)) {
        // The board starts at a tenth of its size and springs to full size, going slightly past it
        // before it settles.
        board->setScale(kRewardSmall);
        board->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(kRewardSeconds, 1.0f)));
    }
    if (Widget* close = ScreenLayout::find(rewardRoot, "Button_crbb", kScreen)) {
        close->addTouchEventListener(this, engine::ui::touchEventSelector(&ZhuFuShu::menuCallBack));
    }
    // The layout has three reward cells, but a harvest brings one prize, so just the first is
    // filled.
    for (const char* hidden : {"Image_wuping02", "Image_wuping03"}) {
        if (Widget* cell = ScreenLayout::find(rewardRoot, hidden, kScreen)) {
            cell->setVisible(false);
        }
    }
    Widget* cell = ScreenLayout::find(rewardRoot, "Image_wuping01", kScreen);
    if (cell == nullptr) {
        return;
    }
    // A prize named "Seed" with num 5 reads "SeedX5".
    setLabel(ScreenLayout::find(cell, "Label_name", kScreen), name + "X" + std::to_string(num));
    Widget* icon = ScreenLayout::find(cell, "Image_tubiao", kScreen);
    if (type == kIconFamilyJishi) {
        // Prize 3 gives "jishi/js03.png" here and "sddaoju/daoju203.png" in the branch below.
        LiBaoLayer::setPicture(icon, engine::formatString("jishi/js0%d.png", prizeid));
    } else if (type == kIconFamilyDaoju) {
        LiBaoLayer::setPicture(icon, engine::formatString("sddaoju/daoju20%d.png", prizeid));
    } else if (icon != nullptr) {
        icon->setVisible(false);
    }
}

void ZhuFuShu::menuCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* widget = dynamic_cast<Widget*>(sender);
    // A touch reports several phases; acting on ENDED alone makes one tap count once.
    if (type != Widget::TouchEventType::ENDED || widget == nullptr) {
        return;
    }
    playClickSound();
    const std::string& name = widget->getName();
    engine::log("savlen: %s ENDED", name.c_str());
    if (name == "Button_guanbi") {
        // Removal waits for the end of the frame because the button now handling the touch belongs
        // to this layer.
        FrameEndRemoval::schedule(this);
    } else if (name == "Button_crbb") {
        closeReward();
    }
}

void ZhuFuShu::closeReward()
{
    Widget* popup = rewardRoot;
    if (popup == nullptr) {
        return;
    }
    Widget* board = ScreenLayout::find(popup, "Image_12", kScreen);
    if (board == nullptr) {
        popup->removeFromParent();
        rewardRoot = nullptr;
        return;
    }
    // The shrink must finish before the callback runs, so rewardRoot stays set meanwhile. The
    // callback clears it only if it still holds this pop-up, so that a newer one is not forgotten.
    board->runAction(engine::Sequence::create(
        engine::EaseBackIn::create(engine::ScaleTo::create(kRewardSeconds, kRewardSmall)),
        engine::CallFunc::create([this, popup] {
            if (rewardRoot == popup) {
                rewardRoot = nullptr;
            }
            // Not now: the board whose action runs this is the pop-up's own child.
            FrameEndRemoval::schedule(popup);
        }),
        nullptr));
}

Widget* ZhuFuShu::seek(const std::string& name) const
{
    return ScreenLayout::find(layoutRoot, name, kScreen);
}

void ZhuFuShu::setLabel(Widget* widget, const std::string& text)
{
    // A text widget is known by its LabelProtocol side, whatever its class. A null widget is
    // passed over silently, one of another kind is logged.
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(widget)) {
        label->setString(text);
    } else if (widget != nullptr) {
        engine::log("ZhuFuShu: \"%s\" is no text", widget->getName().c_str());
    }
}

void ZhuFuShu::prompt(const std::string& text)
{
    // An empty text shows nothing, so callers may pass a reply's message unchecked.
    if (RootLayer* root = RootLayer::get(); root != nullptr && !text.empty()) {
        root->showPrompt(text.c_str(), nullptr, RootLayer::kPromptSeconds);
    }
}
