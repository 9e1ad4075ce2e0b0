/*
 * Shows a monthly sign-in calendar and signs the player in through the server. init() hides the
 * sign buttons and the template cells and asks for the current state; readReply() handles that
 * answer and the sign-in's alike, taking over the date, count and signed flag before refreshRili()
 * draws from them. Only the sign-in's answer also stores a reward. The grid is built from three
 * template cells, which give the spacing and stand for days 1, 2 and 9, while the remaining days
 * are clones found again by their tag.
 */
#include "game/screens/shop/QianDaoLayer.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/widgets/ImageView.h"
#include "game/core/PlayerBatch.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/net/NetManage.h"
#include "game/core/PopIn.h"
#include "game/net/NetProblem.h"
#include "game/net/NetReply.h"
#include "game/net/ReplyObject.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/core/ShopTools.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"
#include "game/data/WordsFormat.h"

namespace {

const char* const kScreen = "QianDaoLayer";
const char* const kTable = "xml/qiandao.xml";
const char* const kCailiao = "xml/cailiao.xml";
const engine::Color3B kAhead(255, 255, 255);
const engine::Color3B kSigned(138, 120, 120);
const int kDayTag = 1;
// Each template is tagged with the day it stands for. Day 9 opening the second line means eight
// cells a line, so this tag and kColumns must change together.
const int kSecondRowTag = 9;
const int kSecondColumnTag = 2;
const int kFood = 1;
const int kOther = 2;

} // namespace

QianDaoLayer* QianDaoLayer::create()
{
    return engine::createAutoreleased<QianDaoLayer>();
}

// No year is passed in, so February counts 29 days. A month outside 1 to 12 gives 30, so a grid
// can still be drawn when a reply lacks its date.
int QianDaoLayer::monthDays(int month)
{
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month >= 1 && month <= 12 ? kDays[month - 1] : 30;
}

bool QianDaoLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    const auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        menuCallBack(sender, type);
    };
    ShopTools::bind(ScreenLayout::find(_root, "Button_guanbi", kScreen), handler);
    for (const char* name : {"Button_qiandao", "Button_qiandao_0"}) {
        engine::ui::Widget* button = ScreenLayout::find(_root, name, kScreen);
        ShopTools::bind(button, handler);
        // Both stay hidden until a reply says which one applies, so no sign-in can be tapped
        // before the state is known.
        ShopTools::show(button, false);
    }
    GameTools::swallowTouches(this);
    if (NetManage::getInstance()->canAskServer("QianDaoLayer: the month signed")) {
        NetManage::getInstance()->sendMessageID(kPath, "qiandao_id=1",
            _liveness.guard([this](NetState state, engine::__String* text) { HttpResponseChaxun(state, text); }));
    }
    if (engine::ui::Widget* grid = ScreenLayout::find(_root, "Panel_jchd05", kScreen)) {
        for (const char* name : {"Image_qdg01", "Image_qdg02", "Image_qdg03"}) {
            ShopTools::show(dynamic_cast<engine::ui::Widget*>(grid->getChildByName(name)), false);
        }
    }
    ShopTools::show(ScreenLayout::find(_root, "Label_ljqdc01", kScreen), false);
    return true;
}

void QianDaoLayer::onEnter()
{
    MenuLayer::onEnter();
    _home = PopIn::start(ScreenLayout::find(_root, "Panel_jchd01", kScreen), ScreenLayout::find(_root, "Button_guanbi", kScreen));
}

void QianDaoLayer::menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    engine::ui::Widget* button = ShopTools::endedOn(sender, type);
    if (button == nullptr) {
        return;
    }
    playClickSound();
    const std::string& name = button->getName();
    if (name == "Button_guanbi" || name == "Button_qiandao_0") {
        setVisible(false);
        FrameEndRemoval::schedule(this);
    } else if (name == "Button_qiandao") {
        sendQianDao();
    }
}

void QianDaoLayer::sendQianDao()
{
    // One sign-in at a time: a second tap before the reply would ask twice.
    if (_signing) {
        engine::log("QianDaoLayer: a sign-in is already out, the tap is ignored");
        return;
    }
    if (!NetManage::getInstance()->canAskServer("QianDaoLayer: signing in")) {
        return;
    }
    // The flag takes the result of the send: if nothing went out it stays false and the button
    // stays live for another try.
    _signing = NetManage::getInstance()->sendMessageID(kPath, "qiandao_id=2",
        _liveness.guard([this](NetState state, engine::__String* text) { HttpResponseQianDao(state, text); }));
    if (auto* button = ScreenLayout::find(_root, "Button_qiandao", kScreen); button != nullptr && _signing) {
        button->setEnabled(false);
        button->setBright(false);
    }
}

void QianDaoLayer::HttpResponseChaxun(NetState state, engine::__String* text)
{
    readReply(kPath, state, text, false);
}

void QianDaoLayer::HttpResponseQianDao(NetState state, engine::__String* text)
{
    // The flag is cleared and the button enabled before the reply is read, so a failed sign-in can
    // be tried again; after a good one refreshRili() decides which button is shown.
    _signing = false;
    if (auto* button = ScreenLayout::find(_root, "Button_qiandao", kScreen)) {
        button->setEnabled(true);
        button->setBright(true);
    }
    readReply(kPath, state, text, true);
}

bool QianDaoLayer::readReply(const char* path, NetState state, const engine::__String* text, bool grant)
{
    const NetReply reply(path, text);
    int status = 0;
    // The tests run from left to right, so status() is asked only when tell() has returned false.
    // Failing any of them leaves the count, the signed flag and the grid as they were.
    if (NetProblem::tell(state, reply) || !reply.status(status) || status != 1) {
        return false;
    }
    const ReplyObject answer = reply.first();
    const ReplyObject date = answer.getObject("time_data");
    const int month = date.intOr("month", 0);
    showDate(month, date.intOr("day", 0));
    answer.getInt("qiandaocishu", _cishu);
    answer.getInt("shifouqiandao", _signed);
    // The months share three groups of rows: month 1 gives group 2, month 2 gives 3, and months 3
    // and 12 give 1. The added 3 keeps a negative month within 1 to 3, as % keeps the sign: -1
    // gives 3.
    refreshRili(((month % 3) + 3) % 3 + 1, monthDays(month));
    // Called received only once stored: a dropped reward has the player told it is not saved.
    if (grant && storeReward(answer)) {
        if (RootLayer* root = RootLayer::get()) {
            root->showPrompt(WordsFormat::word("lingquchenggong").c_str(), this, RootLayer::kPromptSeconds);
        }
    }
    return true;
}

bool QianDaoLayer::storeReward(const ReplyObject& answer)
{
    // Set before the storing, so it holds even if storeBooked() returns false.
    UserData::getInstance()->qiandaoState = 2;
    // The server booked the day's reward with the sign-in: it is stored as it was booked.
    return PlayerBatch::storeBooked("the sign-in reward", answer);
}

void QianDaoLayer::showDate(int month, int day)
{
    // The two labels are judged apart: month 0 with day 5 leaves only the month blank, and month 2
    // with day 30 only the day.
    const bool monthKnown = month >= 1 && month <= 12;
    const bool dayKnown = day >= 1 && day <= monthDays(month);
    if (!monthKnown || !dayKnown) {
        engine::log("QianDaoLayer: the answer dates today %d/%d; the calendar page stays blank where unknown", month, day);
    }
    ShopTools::setText(ScreenLayout::find(_root, "Label_qd_yue", kScreen),
        monthKnown ? WordsFormat::format("riliyue", {std::to_string(month)}) : std::string());
    ShopTools::setText(ScreenLayout::find(_root, "Label_qd_ri", kScreen), dayKnown ? std::to_string(day) : std::string());
}

void QianDaoLayer::refreshRili(int group, int days)
{
    engine::ui::Widget* count = ScreenLayout::find(_root, "Label_ljqdc01", kScreen);
    ShopTools::show(count, true);
    ShopTools::setText(count, WordsFormat::format("ci", {std::to_string(_cishu)}));
    ShopTools::show(ScreenLayout::find(_root, "Button_qiandao", kScreen), _signed != 1);
    ShopTools::show(ScreenLayout::find(_root, "Button_qiandao_0", kScreen), _signed == 1);

    engine::ui::Widget* grid = ScreenLayout::find(_root, "Panel_jchd05", kScreen);
    auto* first = grid != nullptr ? dynamic_cast<engine::ui::Widget*>(grid->getChildByName("Image_qdg01")) : nullptr;
    auto* below = grid != nullptr ? dynamic_cast<engine::ui::Widget*>(grid->getChildByName("Image_qdg02")) : nullptr;
    auto* next = grid != nullptr ? dynamic_cast<engine::ui::Widget*>(grid->getChildByName("Image_qdg03")) : nullptr;
    if (first == nullptr || below == nullptr || next == nullptr) {
        engine::log("QianDaoLayer: the calendar lacks its template cells; no grid is drawn");
        return;
    }
    // The tags come before the loop because cellOf() looks cells up by day: the templates then
    // serve as days 1, 9 and 2, and day 1 is the model for clones.
    first->setTag(kDayTag);
    below->setTag(kSecondRowTag);
    next->setTag(kSecondColumnTag);
    const engine::Vec2 origin = first->getPosition();
    // The spacing is measured again on each call, which works because the loop puts days 1, 2 and
    // 9 back where their templates stood.
    const float dx = next->getPositionX() - origin.x;
    const float dy = origin.y - below->getPositionY();

    const SXml* table = SXmlManage::getInstance()->getXml(kTable);
    if (table == nullptr) {
        engine::log("QianDaoLayer: %s cannot be read; no grid is drawn", kTable);
        return;
    }
    for (const engine::__Dictionary* row : table->rows()) {
        const int id = SXml::cellInt(*row, "id");
        // A row id holds group and day: 105 is group 2, day 5, and 31 is group 1, day 31.
        if (id / 100 + 1 != group) {
            continue;
        }
        const int day = id % 100;
        if (day > days) {
            break; // a group's rows come in day order
        }
        if (day < 1) {
            engine::log("QianDaoLayer: row %d of %s names no day; skipped", id, kTable);
            continue;
        }
        engine::ui::Widget* cell = cellOf(grid, day);
        if (cell == nullptr) {
            continue;
        }
        const int column = (day - 1) % kColumns;
        const int line = (day - 1) / kColumns;
        cell->setPosition(engine::Vec2(origin.x + dx * static_cast<float>(column), origin.y - dy * static_cast<float>(line)));
        cell->setVisible(true);
        fillCell(cell, *row);
        // Compared with the number of sign-ins, not with the date: after 5 sign-ins cells 1 to 5
        // take kSigned, whatever today's day is.
        const bool ahead = day > _cishu;
        cell->setColor(ahead ? kAhead : kSigned);
    }
}

engine::ui::Widget* QianDaoLayer::cellOf(engine::ui::Widget* grid, int day) const
{
    // A cell made by an earlier refresh is used again, so redrawing after a sign-in adds no second
    // clone for a day.
    if (auto* cell = dynamic_cast<engine::ui::Widget*>(grid->getChildByTag(day))) {
        return cell;
    }
    auto* model = dynamic_cast<engine::ui::Widget*>(grid->getChildByTag(kDayTag));
    engine::ui::Widget* cell = model != nullptr ? model->clone() : nullptr;
    if (cell == nullptr) {
        engine::log("QianDaoLayer: no cell for day %d", day);
        return nullptr;
    }
    cell->setTag(day);
    grid->addChild(cell);
    return cell;
}

void QianDaoLayer::fillCell(engine::ui::Widget* cell, const engine::__Dictionary& row) const
{
    ShopTools::setText(ShopTools::child(cell, "AtlasLabel_hdcs01"), engine::formatString("%d", SXml::cellInt(row, "number")));
    const int type = SXml::cellInt(row, "type");
    const int type2 = SXml::cellInt(row, "type2");
    if (auto* picture = dynamic_cast<engine::ui::ImageView*>(ShopTools::child(cell, "Image_hdc01"))) {
        // type chooses how type2 is read. For 1 it is a key into xml/cailiao.xml, whose imagelie
        // names a sprite frame; for 2 it is itself the number in the file name, so 7 loads
        // richong/hds7.png. With another type the cell keeps the picture it had.
        if (type == kFood) {
            const engine::__String* name = SXmlManage::getInstance()->getString(kCailiao, std::to_string(type2), "imagelie");
            picture->loadTexture(engine::formatString("dsucai/%s.png", name != nullptr ? name->getCString() : ""),
                engine::ui::Widget::TextureResType::SPRITE_FRAME);
        } else if (type == kOther) {
            picture->loadTexture(engine::formatString("richong/hds%d.png", type2));
        }
    }
    engine::ui::Widget* badge = ShopTools::child(cell, "Image_vipf01");
    ShopTools::show(badge, true);
    ShopTools::setText(ShopTools::child(badge, "Label_vipf02"),
        WordsFormat::format("vipfanbei", {std::to_string(SXml::cellInt(row, "vip_num"))}));
}
