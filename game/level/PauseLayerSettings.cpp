// The settings page (panel 2): game number, avatar and its chooser, nickname, redeem
// code; closing it brings the main menu's picture and name up to date.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/TextField.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/net/FormBody.h"
#include "game/core/GameTools.h"
#include "game/core/RootLayer.h"
#include "game/net/NetManage.h"
#include "game/net/NetProblem.h"
#include "game/net/NetReply.h"
#include "game/level/PauseLayer.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/player/NicknameRules.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;

// Avatars are numbered from 1 to this count, and the number serves as box tag, picture number and
// saved value. The grid lists four row heights by hand, matching 12 / 3, so changing either
// constant means changing that list too.
const int kAvatars = 12;
const int kGridColumns = 3;
const float kPromptSeconds = 2.0f;
// A touch that travels further than this is a drag of the grid, not a pick.
const float kTapSlop = 10.0f;
const char* const kRedeemPath = "user/duihuanma.lua";

// The number goes in without padding: avatar 7 gives "touxiang/touxiang_7.png".
std::string avatarPicture(int avatar)
{
    return engine::formatString("touxiang/touxiang_%d.png", avatar);
}

// The "id" values of "xml/pingbi.xml", empty ones left out (they would refuse every name).
std::vector<std::string> bannedWords()
{
    std::vector<std::string> words;
    SXml* table = SXmlManage::getInstance()->getXml("xml/pingbi.xml");
    // Without the table the list is empty, so no name is refused for a banned word; the other
    // nickname rules still get their turn.
    if (table == nullptr) {
        return words;
    }
    for (const engine::__Dictionary* row : table->rows()) {
        std::string word = SXml::cellText(*row, "id");
        if (!word.empty()) {
            words.push_back(std::move(word));
        }
    }
    return words;
}

// Depth first, the node itself included.
engine::Node* findNode(engine::Node* under, const std::string& name)
{
    // The starting node must not be null; closeSettings checks its nodes before searching. A
    // parent is tested before its children, and of several nodes with the same name the first one
    // reached wins.
    if (under->getName() == name) {
        return under;
    }
    for (engine::Node* child : under->getChildren()) {
        if (engine::Node* found = findNode(child, name)) {
            return found;
        }
    }
    return nullptr;
}

void prompt(const std::string& text)
{
    // Without a root layer the message is dropped silently, so callers need no check of their own.
    if (RootLayer* scene = RootLayer::get()) {
        scene->showPrompt(text.c_str(), nullptr, kPromptSeconds);
    }
}

} // namespace

void PauseLayer::initSheZhi()
{
    bindTexts();
    setPicture(seek("Image_sztp01"), avatarPicture(UserData::getInstance()->getTouXiang()));
    // The chooser starts hidden, and pickAvatar hides it again after a pick.
    setShown(seek("Image_scroll_454"), false);
    buildAvatarGrid();
    if (auto* field = dynamic_cast<engine::ui::TextField*>(seek("TextField_wzmz01"))) {
        field->addEventListener(
            [this](engine::Ref* sender, engine::ui::TextField::EventType type) { textFieldEvent(sender, type); });
    }
}

// Builds the twelve boxes from three placed in the layout. The first is the template that gets
// cloned; the second supplies the column step and the third the row step. All three stay hidden.
// If one is missing, the method logs it and adds no boxes.
void PauseLayer::buildAvatarGrid()
{
    Widget* view = seek("ScrollView_454");
    Widget* cells[3] = {};
    const char* const names[3] = {"CheckBox_sztx01", "CheckBox_sztx02", "CheckBox_sztx03"};
    for (int i = 0; i < 3; ++i) {
        cells[i] = view != nullptr ? dynamic_cast<Widget*>(view->getChildByName(names[i])) : nullptr;
        if (cells[i] == nullptr) {
            engine::log("PauseLayer: the avatar grid lacks \"%s\"; no avatars to pick", names[i]);
            return;
        }
        cells[i]->setVisible(false);
    }
    const float x1 = cells[0]->getPositionX();
    const float y1 = cells[0]->getPositionY();
    const float x2 = cells[1]->getPositionX();
    const float y3 = cells[2]->getPositionY();
    // The third column repeats the step between the first two: with x1 = 60 and x2 = 160 it lands
    // at 260. The rows below continue in the same way: y1 = 500 and y3 = 380 give 260 and then
    // 140.
    const int columns[kGridColumns] = {
        static_cast<int>(x1), static_cast<int>(x2), static_cast<int>(2.0f * x2 - x1)};
    const int rows[kAvatars / kGridColumns] = {static_cast<int>(y1), static_cast<int>(y3),
        static_cast<int>(2.0f * y3 - y1), static_cast<int>(3.0f * y3 - 2.0f * y1)};
    const int current = UserData::getInstance()->getTouXiang();
    for (int k = 0; k < kAvatars; ++k) {
        auto* box = dynamic_cast<engine::ui::CheckBox*>(cells[0]->clone());
        if (box == nullptr) {
            engine::log("PauseLayer: \"CheckBox_sztx01\" is no check box; no avatars to pick");
            return;
        }
        // Tags start at 1 so that they equal the avatar number. The touch callback passes the tag
        // straight on as the pick, and pickAvatar finds the boxes by it.
        box->setTag(k + 1);
        box->setVisible(true);
        box->setTouchEnabled(true);
        box->addTouchEventListener(
            [this](engine::Ref* sender, Widget::TouchEventType type) { touXiangCallBack(sender, type); });
        // A box shows whether it is the avatar in use; its own toggle on release must not
        // undo a pick.
        box->addEventListener([](engine::Ref* sender, engine::ui::CheckBox::EventType) {
            if (auto* self = dynamic_cast<engine::ui::CheckBox*>(sender)) {
                self->setSelectedState(self->getTag() == UserData::getInstance()->getTouXiang());
            }
        });
        box->setSelectedState(k + 1 == current);
        setPicture(seekIn(box, "Image_sztxtp01"), avatarPicture(k + 1));
        setShown(seekIn(box, "Image_sztxxz01"), k + 1 == current);
        // Boxes fill the grid row by row. For k = 7, the column is 7 % 3 = 1 and the row is 7 / 3
        // = 2, so avatar 8 stands in the middle of the third row.
        box->setPosition(engine::Vec2(static_cast<float>(columns[k % kGridColumns]),
            static_cast<float>(rows[k / kGridColumns])));
        // Removing the child that already carries this tag keeps a repeated build from stacking a
        // second box on the first.
        view->removeChildByTag(k + 1, true);
        view->addChild(box);
    }
}

void PauseLayer::touXiangCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* box = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || box == nullptr) {
        return;
    }
    // The straight distance between touch down and release decides. A shift of 6 by 8 measures
    // exactly 10 and still counts as a pick; anything longer is taken as scrolling.
    const engine::Vec2 moved = box->getTouchEndPosition() - box->getTouchBeganPosition();
    if (std::hypot(moved.x, moved.y) > kTapSlop) {
        return; // the grid was dragged
    }
    pickAvatar(box->getTag());
}

// Marks the chosen box, saves the number, closes the chooser and shows the new picture on the
// settings page. The main menu's picture is left alone until closeSettings.
void PauseLayer::pickAvatar(int avatar)
{
    if (avatar < 1 || avatar > kAvatars) {
        engine::log("PauseLayer: avatar %d does not exist; the pick is ignored", avatar);
        return;
    }
    Widget* view = getWidgetByName("ScrollView_454");
    // Every box is set, not just the chosen one, so the previous mark disappears. Without the view
    // the loop is skipped, yet the pick is still saved.
    for (int tag = 1; view != nullptr && tag <= kAvatars; ++tag) {
        auto* box = dynamic_cast<engine::ui::CheckBox*>(view->getChildByTag(tag));
        if (box == nullptr) {
            continue;
        }
        box->setSelectedState(tag == avatar);
        setShown(engine::ui::WidgetSeek::findByName(box, "Image_sztxxz01"), tag == avatar);
    }
    UserData::getInstance()->setTouXiang(avatar);
    setShown(seek("Image_scroll_454"), false);
    setPicture(seek("Image_sztp01"), avatarPicture(avatar));
}

// An empty result means the name is accepted. Otherwise the result is a key, which textFieldEvent
// turns into the player's message through word().
std::string PauseLayer::nicknameRefusal(const std::string& name, const std::vector<std::string>& banned)
{
    return NicknameRules(banned, NicknameRules::gameFontCoverage()).refusal(name);
}

void PauseLayer::textFieldEvent(engine::Ref* sender, engine::ui::TextField::EventType type)
{
    auto* field = dynamic_cast<engine::ui::TextField*>(sender);
    // Only the end of editing is handled, so half-typed names are neither checked nor saved.
    if (type != engine::ui::TextField::EventType::DETACH_WITH_IME || field == nullptr) {
        return;
    }
    UserData* player = UserData::getInstance();
    const std::string name = field->getStringValue();
    // An unchanged name returns before the banned words are read, so the player is not told off
    // for a name already in use.
    if (name == player->getName()) {
        return;
    }
    const std::string refusal = nicknameRefusal(name, bannedWords());
    if (!refusal.empty()) {
        // The log gets the length in bytes and the reason, not the name itself. The length is no
        // count of characters, as one character may take several bytes.
        engine::log("PauseLayer: nickname of %zu bytes refused (%s)", name.size(), refusal.c_str());
        // The field goes back to the saved name, so the page does not show one that was refused.
        field->setText(player->getName());
        prompt(word(refusal.c_str()));
        return;
    }
    player->setName(name);
}

// Sends the typed code and leaves the rest to the reply callback. An empty code, or a missing
// field, is answered with a prompt and nothing is sent.
void PauseLayer::redeemCode()
{
    const std::string code = duiHuanMaField != nullptr ? duiHuanMaField->getStringValue() : std::string();
    if (code.empty()) {
        prompt(word("duihuakong"));
        return;
    }
    if (!NetManage::getInstance()->canAskServer("PauseLayer: a redeem code")) {
        return;
    }
    // The code is a secret of the player's: it is encoded for the body and never logged.
    const std::string params = FormBody().add("duihuama", code).str();
    // The callback captures nothing, because the reply may arrive after this layer is gone. It
    // looks up the current pause layer itself when it needs one.
    NetManage::getInstance()->sendMessageID(kRedeemPath, params.c_str(), [](NetState state, engine::__String* text) {
        const NetReply reply(kRedeemPath, text);
        const ReplyObject first = reply.first();
        int status = 0;
        std::string message;
        // The checks run from left to right, and status and message are used only if all of them
        // pass. A reply with a status but no message is therefore treated as a network problem.
        if (state != NetState::Success || !first.getInt("status", status) || !first.getString("message", message)) {
            engine::log("PauseLayer: the redeem reply lacks its status or message; nothing changes");
            NetProblem::tellNetwork();
            return;
        }
        // The server's message is shown whatever the status. Only status 1 goes on to set the flag
        // and empty the field; with any other status the typed code stays there for correction.
        prompt(message);
        if (status != 1) {
            return;
        }
        isEmailFlag = true;
        // The panel may have closed, or the layer gone, since the code was sent.
        RootLayer* scene = RootLayer::get();
        PauseLayer* layer = scene != nullptr ? dynamic_cast<PauseLayer*>(scene->screen(RootLayer::Screen::Pause)) : nullptr;
        if (layer != nullptr && layer->duiHuanMaField != nullptr) {
            layer->duiHuanMaField->setText("");
        }
    });
}

// Carries the saved avatar and name over to the main menu. Both are read from the player's data
// and not from the page, so a refused nickname cannot reach the menu. If the menu does not exist,
// hiding the panel is all that happens.
void PauseLayer::closeSettings()
{
    hideMenu();
    RootLayer* scene = gameScene != nullptr ? gameScene : RootLayer::get();
    engine::Node* menu = scene != nullptr ? scene->screen(RootLayer::Screen::Menu) : nullptr;
    if (menu == nullptr) {
        return;
    }
    UserData* player = UserData::getInstance();
    const std::string picture = avatarPicture(player->getTouXiang());
    engine::Node* holder = findNode(menu, "Panel_ddtcd02");
    if (holder == nullptr) {
        engine::log("PauseLayer: the main menu has no \"Panel_ddtcd02\"; its avatar and name stay");
        return;
    }
    // Each picture is looked up separately, so a missing one, or one that is no image view, is
    // skipped without stopping the other or the name.
    for (const char* name : {"Image_tx01", "Image_txtp01"}) {
        if (auto* image = dynamic_cast<engine::ui::ImageView*>(findNode(holder, name))) {
            setPicture(image, picture);
        }
    }
    engine::Node* name = findNode(holder, "Label_wjcdm01");
    // The cast goes from the node to its text interface and also covers a label that was not
    // found, since casting null gives null. The fitting comes after the new text is set, so that
    // it works on the name now shown.
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(name)) {
        label->setString(player->getName());
        GameTools::fitOnBar(name);
    }
}
