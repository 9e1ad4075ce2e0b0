/*
 * Runs a pop-up of promotion panels in one of two ways, chosen by initLayer(). Without daily it
 * shows the pack on panel 0 and waits for its buttons. With daily it loads the promotion table,
 * asks the server for a status and the date, keeps the rows whose condition holds, sorts them and
 * shows one batch, each dismissal bringing up the next panel. The batch number is stored under
 * kBatchKey, so a later opening can go on with the following batch. The ways out all end in
 * close().
 */
#include "game/screens/shop/GuangGaoLayer.h"

#include "engine/core/Log.h"
#include "engine/core/__Array.h"
#include "engine/core/__String.h"
#include "engine/scene/CallFunc.h"
#include "engine/widgets/ImageView.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/core/PaidButton.h"
#include "game/net/NetManage.h"
#include "game/net/NetReply.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/core/ShopTools.h"
#include "game/player/UserData.h"
#include "game/base/TextPieces.h"

namespace {

using engine::ui::Widget;

const char* const kScreen = "GuangGaoLayer";
// Promotion id (1..7) to its panel.
constexpr int kPanelOfId[] = {-1, 5, 4, 6, 2, 3, 8, 7};
constexpr int kSalePanel = 8;
constexpr int kDaySeconds = 86400;

const char* const kPackPictures[][2] = {
    {"Image_xctp04", "daojushengji/icon/zhuangxiu03.png"},
    {"Image_xctp02", "daojushengji/icon/diaodeng04.png"},
    {"Image_xctp03", "daojushengji/icon/dianshi07.png"},
    {"Image_xctp01", "daojushengji/icon/zcm05.png"},
};

void loadPicture(Widget* image, const std::string& file)
{
    if (auto* view = dynamic_cast<engine::ui::ImageView*>(image)) {
        view->loadTexture(file);
    }
}

} // namespace

GuangGaoLayer* GuangGaoLayer::create()
{
    return engine::createAutoreleased<GuangGaoLayer>();
}

bool GuangGaoLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    // An entry is added for every number, even when the lookup finds no panel, so an index stays
    // equal to the number in the panel's name.
    for (int k = 0; k < kPanels; ++k) {
        _panels.push_back(ScreenLayout::find(_root, "Panel_ggy_" + std::to_string(k), kScreen));
    }
    return true;
}

void GuangGaoLayer::onEnter()
{
    MenuLayer::onEnter();
}

Widget* GuangGaoLayer::getPanel(int k) const
{
    return k >= 0 && k < static_cast<int>(_panels.size()) ? _panels[static_cast<size_t>(k)] : nullptr;
}

void GuangGaoLayer::initLayer(bool daily)
{
    if (!daily) {
        Widget* pack = getPanel(0);
        const auto menu = [this](engine::Ref* sender, Widget::TouchEventType type) { menuCallBack(sender, type); };
        Widget* close = ShopTools::child(pack, "Button_guanbi01");
        ShopTools::bind(ShopTools::child(pack, "Button_bxlq01"), menu);
        ShopTools::bind(close, menu);
        // Hidden until the callback handed to popAction below shows it.
        ShopTools::show(close, false);
        for (const auto& picture : kPackPictures) {
            loadPicture(ShopTools::child(pack, picture[0]), picture[1]);
        }
        for (int k = 0; k < kPanels; ++k) {
            ShopTools::show(getPanel(k), k == 0);
        }
        GameTools::popAction(engine::CallFunc::create([close] { ShopTools::show(close, true); }), pack, true);
        return;
    }
    // Must come before the request, since the reply filters _rows. Rows are appended, so a second
    // daily call on the same layer would list each of them twice.
    readTable();
    const auto gotIt = [this](engine::Ref* sender, Widget::TouchEventType type) { zhidaoleCallBack(sender, type); };
    for (int k = 0; k < kPanels; ++k) {
        Widget* panel = getPanel(k);
        ShopTools::show(panel, false);
        if (k == 0) {
            continue;
        }
        if (Widget* button = ShopTools::child(panel, "Button_qixi_zhidaole")) {
            // zhidaoleCallBack() reads this tag to know which panel to hide.
            button->setTag(k);
            ShopTools::bind(button, gotIt);
            // The panels come right after the start screen, one where the last was, and
            // a hurried thumb must not wave them away unread: each waits as paid buttons do.
            PaidButton::guard(button);
        }
    }
    // The sale panel's banner changes daily among three.
    const int cycle = UserData::getInstance()->serverTime / kDaySeconds % 3;
    // Integer division turns seconds into whole days: a serverTime of 432000 is day 5, and 5 % 3
    // loads cuxiao_2.png.
    loadPicture(ShopTools::child(getPanel(kSalePanel), "Image_231"), "guanggao/cuxiao_" + std::to_string(cycle) + ".png");
    NetManage::getInstance()->sendMessageID(kPath, "caozuo=1",
        _liveness.guard([this](NetState state, engine::__String* text) { onGuangGaoResponse(state, text); }));
}

void GuangGaoLayer::readTable()
{
    const SXml* table = SXmlManage::getInstance()->getXml("xml/guanggao.xml");
    if (table == nullptr) {
        return;
    }
    for (const engine::__Dictionary* row : table->rows()) {
        // The braces fill guanggaoData by position, so the order here has to follow its members.
        _rows.push_back({SXml::cellInt(*row, "id"), SXml::cellText(*row, "name"), SXml::cellInt(*row, "youxianji"),
            SXml::cellInt(*row, "type"), SXml::cellText(*row, "beizhu")});
    }
}

// The meaning of beizhu depends on the type. Type 2 reads it as a list of dates, type 3 as a VIP
// level the player must be below, so 5 admits levels up to 4, and type 4 as the highest
// newuserdlsj that still qualifies. Type 5 applies always, an unknown type never.
bool GuangGaoLayer::applies(const guanggaoData& row, int month, int day)
{
    const UserData* player = UserData::getInstance();
    switch (row.type) {
    case 1:
        return GameTools::getIntForKey("jileivipzuanshi", 0) == 0;
    case 2: {
        engine::__Array* dates = TextPieces::split(row.beizhu.c_str(), ';');
        for (ssize_t i = 0; dates != nullptr && i < dates->count(); ++i) {
            auto* date = dynamic_cast<engine::__String*>(dates->getObjectAtIndex(i));
            engine::__Array* parts = date != nullptr ? TextPieces::split(date->getCString(), ',') : nullptr;
            // The list has the form "2,14;8,20", month before day. A piece without both parts is
            // skipped, and the dates after it still count.
            if (parts == nullptr || parts->count() < 2) {
                continue;
            }
            const auto* m = dynamic_cast<engine::__String*>(parts->getObjectAtIndex(0));
            const auto* d = dynamic_cast<engine::__String*>(parts->getObjectAtIndex(1));
            if (m != nullptr && d != nullptr && SXml::cellToInt(m->getCString()) == month &&
                SXml::cellToInt(d->getCString()) == day) {
                return true;
            }
        }
        return false;
    }
    case 3:
        return player->getVipLevel() < SXml::cellToInt(row.beizhu);
    case 4:
        return player->newuserdlsj <= SXml::cellToInt(row.beizhu);
    case 5:
        return true;
    default:
        return false;
    }
}

// The sort is ascending and stable, so rows of equal youxianji keep their table order. showFirst()
// cuts batches by position, and a shifting order among equals could repeat or skip a promotion
// between openings.
std::vector<guanggaoData> GuangGaoLayer::batchOf(const std::vector<guanggaoData>& rows, int month, int day)
{
    std::vector<guanggaoData> batch;
    for (const guanggaoData& row : rows) {
        if (applies(row, month, day)) {
            batch.push_back(row);
        }
    }
    std::stable_sort(batch.begin(), batch.end(),
        [](const guanggaoData& a, const guanggaoData& b) { return a.youxianji < b.youxianji; });
    return batch;
}

void GuangGaoLayer::onGuangGaoResponse(NetState state, engine::__String* text)
{
    if (getParent() == nullptr) {
        engine::log("%s: a reply after the pop-up went is dropped", kScreen);
        return;
    }
    if (state != NetState::Success) {
        close();
        if (RootLayer* root = RootLayer::get()) {
            root->showPrompt(GameTools::word("huoqushujushibai").c_str(), nullptr, RootLayer::kPromptSeconds);
        }
        return;
    }
    const NetReply reply(kPath, text);
    const ReplyObject answer = reply.first();
    int status = 0;
    if (!answer.valid() || !answer.getInt("status", status)) {
        engine::log("%s: a reply without a status; nothing to show", kScreen);
        close();
        return;
    }
    UserData* player = UserData::getInstance();
    answer.getInt("guanggaotime", player->guanggaotime);
    // Has to be stored before batchOf() runs, because applies() judges type 4 rows by it.
    answer.getInt("newuserdlsj", player->newuserdlsj);
    const int month = answer.intOr("month", 0);
    const int day = answer.intOr("day", 0);
    _storedBatch = GameTools::getIntForKey(kBatchKey, 0);
    _batch = batchOf(_rows, month, day);
    showFirst(status);
}

// Status 1 starts with the first batch; status 0 moves on to the second or third, as _storedBatch
// tells. Earlier batches are cut off so that the new one begins at front(). The limits 4 and 7
// must stay above kBatch and 2 * kBatch, or nothing would be left for front(). The key is written
// before the panel is shown, so a batch counts as used even if its first panel is missing.
void GuangGaoLayer::showFirst(int status)
{
    const size_t n = _batch.size();
    if (status == 1 && n >= 1) {
        GameTools::setIntForKey(kBatchKey, 1);
    } else if (status == 0 && _storedBatch == 1 && n >= 4) {
        _batch.erase(_batch.begin(), _batch.begin() + kBatch);
        GameTools::setIntForKey(kBatchKey, 2);
    } else if (status == 0 && _storedBatch == 2 && n >= 7) {
        _batch.erase(_batch.begin(), _batch.begin() + 2 * kBatch);
        GameTools::setIntForKey(kBatchKey, 3);
    } else {
        close();
        return;
    }
    if (!showPanel(_batch.front().id)) {
        close();
    }
}

// Id 1 opens panel 5, for example, and id 6 the sale panel. An id in range still gives false when
// its panel was not found, and the callers then close the layer.
bool GuangGaoLayer::showPanel(int id)
{
    if (id < 1 || id >= static_cast<int>(std::size(kPanelOfId))) {
        engine::log("%s: promotion %d has no panel", kScreen, id);
        return false;
    }
    Widget* panel = getPanel(kPanelOfId[id]);
    ShopTools::show(panel, true);
    engine::log("%s: promotion %d on panel %d", kScreen, id, kPanelOfId[id]);
    return panel != nullptr;
}

// showFirst() has put up index 0, so with _shown at 0 the next is index 1. The batch stops after
// kBatch panels even when _batch holds more, and a promotion without a panel ends it early instead
// of being passed over.
void GuangGaoLayer::showNext()
{
    const int i = _shown++;
    if (i <= kBatch - 2 && static_cast<size_t>(i + 1) < _batch.size() &&
        showPanel(_batch[static_cast<size_t>(i + 1)].id)) {
        return;
    }
    close();
}

void GuangGaoLayer::zhidaoleCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    Widget* button = ShopTools::endedOn(sender, type);
    if (button == nullptr) {
        return;
    }
    ShopTools::show(getPanel(button->getTag()), false);
    showNext();
}

void GuangGaoLayer::menuCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    Widget* button = ShopTools::endedOn(sender, type);
    if (button == nullptr) {
        return;
    }
    if (button->getName() == "Button_guanbi01") {
        GameTools::popAction(engine::CallFunc::create([this] { close(); }), getPanel(0), false);
        return;
    }
    if (button->getName() != "Button_bxlq01") {
        return;
    }
    // Closing comes first, so the pop-up goes even when there is no RootLayer.
    close();
    RootLayer* root = RootLayer::get();
    if (root == nullptr) {
        return;
    }
    root->closeShengJi();
    // Below the chests' level it only says when they open.
    root->showBaoXiang();
}

// Being invisible doubles as the mark of a closed layer: a further call returns at the check
// above, and removal is scheduled once.
void GuangGaoLayer::close()
{
    if (getParent() == nullptr || !isVisible()) {
        return;
    }
    engine::log("%s: closed", kScreen);
    setVisible(false);
    FrameEndRemoval::schedule(this);
}
