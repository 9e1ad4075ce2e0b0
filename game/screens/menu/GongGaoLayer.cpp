/*
 * Puts the announcement board on screen and fills it when the server answers. init attaches the
 * layout, blanks the label and sends the request, onEnter plays the drop, and the reply goes
 * through gonggaoCallBack to showText. Visibility doubles as the closed flag: buttonCallBack
 * clears it and gonggaoCallBack reads it once the reply is handled.
 */
#include "game/screens/menu/GongGaoLayer.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/EaseBackOut.h"
#include "engine/scene/MoveTo.h"
#include "engine/widgets/Text.h"
#include "game/net/ChannelFunctions.h"
#include "game/net/FormBody.h"
#include "game/core/FrameEndRemoval.h"
#include "game/net/NetManage.h"
#include "game/net/NetProblem.h"
#include "game/core/LoadNotice.h"
#include "game/net/NetReply.h"
#include "game/core/ScreenLayout.h"

namespace {

const char* const kScreen = "GongGaoLayer";
const char* const kText = "Label_ggwb01";
const char* const kBoard = "Image_wdhy01";
const char* const kClose = "Button_guanbi";

} // namespace

GongGaoLayer* GongGaoLayer::create()
{
    return engine::createAutoreleased<GongGaoLayer>();
}

bool GongGaoLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    if (engine::ui::Widget* close = widget(kClose)) {
        close->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
            buttonCallBack(sender, type);
        });
        close->setTouchEnabled(true);
    }
    if (auto* text = dynamic_cast<engine::ui::Text*>(widget(kText))) {
        // Blanks whatever text the layout carries, so that it does not pass for an announcement
        // while the request is out.
        text->setString("");
    }
    const std::string body = "channel=" + FormBody::encode(channelString);
    // The callback captures this and may come late, so it goes through _liveness.
    NetManage::getInstance()->sendMessagefunc(kPath, body.c_str(),
        _liveness.guard([this](NetState state, engine::__String* reply) { gonggaoCallBack(state, reply); }), false);
    return true;
}

void GongGaoLayer::onEnter()
{
    MenuLayer::onEnter();
    engine::ui::Widget* board = widget(kBoard);
    if (board == nullptr) {
        return;
    }
    // home must be read before the board is moved, since it is where the drop ends. A board at
    // (480, 320) in a window 640 high starts at (480, 640) and slides straight down.
    const engine::Vec2 home = board->getPosition();
    board->stopAllActions();
    board->setPosition(engine::Vec2(home.x, engine::Director::getInstance()->getWinSize().height));
    board->runAction(engine::EaseBackOut::create(engine::MoveTo::create(kDropSeconds, home)));
}

void GongGaoLayer::buttonCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    auto* button = dynamic_cast<engine::ui::Widget*>(sender);
    if (type != engine::ui::Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    engine::log("savlen: %s ENDED", button->getName().c_str());
    if (button->getName() == kClose) {
        setVisible(false);
    }
}

void GongGaoLayer::gonggaoCallBack(NetState state, engine::__String* reply)
{
    // Runs for a hidden layer too, so NetProblem::tell still gets to see a failed request.
    showText(state, reply);
    // Closed before the text came: nothing will show it again.
    if (!isVisible()) {
        FrameEndRemoval::schedule(this);
    }
}

void GongGaoLayer::showText(NetState state, const engine::__String* reply)
{
    const NetReply answer(kPath, reply);
    int status = 0;
    // Only status 1 goes on; status starts at 0, so an unread one cannot pass.
    if (NetProblem::tell(state, answer) || !answer.status(status) || status != 1) {
        engine::log("%s: no announcement", kScreen);
        // The paper says the text could not be loaded rather than stay blank.
        LoadNotice::show(widget(kBoard), true);
        return;
    }
    LoadNotice::show(widget(kBoard), false);
    std::string info;
    // A reply with status 1 may still lack the text, so the notice hidden just above is brought
    // back.
    if (!answer.first().getString("info", info)) {
        engine::log("%s: the reply has no text \"info\"", kScreen);
        LoadNotice::show(widget(kBoard), true);
        return;
    }
    if (auto* text = dynamic_cast<engine::ui::Text*>(widget(kText))) {
        text->setString(info);
    }
}

engine::ui::Widget* GongGaoLayer::widget(const char* name) const
{
    return ScreenLayout::find(_root, name, kScreen);
}
