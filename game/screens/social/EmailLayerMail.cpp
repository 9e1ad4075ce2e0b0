// Page 3 of the mail box: system mails with their rewards, claimed one by one or all at
// once; the claim reply grants what the server lists.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/screens/social/EmailLayer.h"
#include "game/core/PlayerBatch.h"
#include "game/core/RootLayer.h"
#include "game/core/LiBaoLayer.h"
#include "game/net/NetReply.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/player/UserData.h"
#include "game/data/WordsFormat.h"

namespace {

using engine::ui::Widget;

const char* const kScreen = "EmailLayer";
const char* const kModels[2] = {"Image_yjxt_01", "Image_yjxt_02"};
// Both id checks lean on these bounds: 1 to 8 are props shown by name, 9 and 10 are the two with
// wording of their own, and decorations start at 2001. Only fillJiangliRow uses 5001 to recognise
// a pack; describe goes by the reply line's type instead.
const int kCoins = 9;
const int kDiamonds = 10;
const int kFirstDecoration = 2001;
const int kFirstPack = 5001;
const float kPromptSeconds = 2.0f;

Widget* childOf(Widget* parent, const char* name)
{
    return engine::ui::WidgetSeek::findByName(parent, name);
}

// Gives an empty string when the table cannot be had, and passes the same as the fallback for a
// value the row lacks, so callers can join the result into a text without checking it.
std::string cell(const char* table, int id, const char* column)
{
    const SXml* rows = SXmlManage::getInstance()->getXml(table);
    return rows != nullptr ? rows->getCString(id, column, "") : "";
}

// Coins and diamonds by their own words, other props by their names.
std::string propLine(int id, int num)
{
    if (id == kCoins) {
        return WordsFormat::format("jinbishu", {std::to_string(num)});
    }
    if (id == kDiamonds) {
        return WordsFormat::format("zuanshishu", {std::to_string(num)});
    }
    return WordsFormat::format("jiangli", {cell("xml/daojubiao.xml", id, "name"), std::to_string(num)});
}

// Empty text shows nothing. onLingquResponse relies on this, since describe returns an empty
// string for packs and for lines it drops.
void prompt(const std::string& text)
{
    if (RootLayer* root = RootLayer::get(); root != nullptr && !text.empty()) {
        root->showPrompt(text.c_str(), nullptr, kPromptSeconds);
    }
}

} // namespace

// Redraws the page from _jiangli after a change of state. Each claim button gets the mail's
// position in the list as its tag; jiangliCallBack reads that tag back and sends it to the server
// as the index, so _jiangli must keep its order while the rows stand.
void EmailLayer::refreshJiangli()
{
    Widget* view = prepareRows("ScrollView_yjxt02", kModels, _mailPitch, _jiangli.size());
    bool claimable = false;
    for (size_t i = 0; i < _jiangli.size() && view != nullptr; ++i) {
        Widget* row = rowAt(view, kModels[0], i, _mailPitch);
        if (row == nullptr) {
            // Without this row the loop ends, so the later mails are neither drawn nor counted for
            // the badge.
            break;
        }
        fillJiangliRow(row, _jiangli[i]);
        if (Widget* claim = childOf(row, "Button_yjxtlq")) {
            const JiangliData& mail = _jiangli[i];
            claim->setVisible(true);
            claim->setTag(static_cast<int>(i));
            claim->addTouchEventListener(
                [this](engine::Ref* sender, Widget::TouchEventType type) { jiangliCallBack(sender, type); });
            // Only a mail still to claim can be claimed: no second claim while one is out.
            claim->setTouchEnabled(mail.state == 0);
            // State 1, a claim already sent, fits neither case: the button keeps the brightness
            // and title it has and only its touch is off until the reply settles the mail.
            if (mail.state == 0 || mail.state == kClaimed) {
                claim->setBright(mail.state == 0);
                if (auto* button = dynamic_cast<engine::ui::Button*>(claim)) {
                    button->setTitleText(WordsFormat::word(mail.state == 0 ? "youjianlingqu" : "youjianyilingqu"));
                }
            }
            claimable = claimable || mail.state == 0;
        }
    }
    setBadge("Button_youjian3", claimable);
    showControls();
}

// Chooses the row's text and picture from the mail's content. Letter text wins over the id: a mail
// with id 5003 and a non-empty info is shown as a letter, not as a pack.
void EmailLayer::fillJiangliRow(Widget* row, const JiangliData& mail)
{
    setLabel(childOf(row, "Label_wjmz"), mail.name);
    Widget* line = childOf(row, "Label_wjhyqq");
    Widget* icon = childOf(row, "Image_hytx01");
    if (mail.id == 0 || !mail.info.empty()) {
        // A letter from someone: their picture, and the letter's text on the reward line.
        setPicture(icon, engine::formatString("touxiang/touxiang_%d.png", mail.userID));
        setLabel(line, mail.info);
        return;
    }
    // The ranges are tested from the top down, because 5001 would pass the decoration test as
    // well. So 5001 is a pack, 2001 to 5000 are decorations and 1 to 10 are props; an id such as
    // 500 fits no branch and sets neither text nor picture.
    if (mail.id >= kFirstPack) {
        setLabel(line, cell("xml/libaobiao.xml", mail.id, "name"));
        setPicture(icon, LiBaoLayer::kGiftPicture);
    } else if (mail.id >= kFirstDecoration) {
        setLabel(line, WordsFormat::format("zhuangshijiangli",
                           {cell("xml/zhuangshi.xml", mail.id, "mingcheng"), std::to_string(mail.num)}));
        setPicture(icon, cell("xml/zhuangshi.xml", mail.id, "tubiao"));
    } else if (mail.id >= 1 && mail.id <= kDiamonds) {
        setLabel(line, propLine(mail.id, mail.num));
        setPicture(icon, engine::formatString("richong/hds%d.png", mail.id));
    }
}

void EmailLayer::jiangliCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    Widget* button = tapped(sender, type);
    if (button == nullptr) {
        return;
    }
    const int i = button->getTag();
    // The state is checked here again because claimAll marks mails without redrawing their
    // buttons. A tap on a button that still takes touches then ends in the log instead of a second
    // request.
    if (button->getName() != "Button_yjxtlq" || i < 0 || static_cast<size_t>(i) >= _jiangli.size()
        || _jiangli[static_cast<size_t>(i)].state != 0) {
        engine::log("%s: mail %d cannot be claimed now", kScreen, i);
        return;
    }
    // The mail is marked before the request leaves, so that neither another tap nor claimAll takes
    // it as open while the reply is awaited.
    _jiangli[static_cast<size_t>(i)].state = 1;
    button->setTouchEnabled(false);
    post(kClaimPath, engine::formatString("caozuo=%s&index=%d", "lingqu", i), &EmailLayer::onLingquResponse);
}

// Marks every open mail and sends one request for them together; the index is a fixed 0. States 0,
// 1 and 2 become 1, 1 and 2 with a single post, and a list without an open mail sends nothing.
void EmailLayer::claimAll()
{
    bool changed = false;
    for (JiangliData& mail : _jiangli) {
        if (mail.state == 0) {
            mail.state = 1;
            changed = true;
        }
    }
    if (changed) {
        post(kClaimPath, engine::formatString("caozuo=%s&index=%d", "all_lingqu", 0), &EmailLayer::onLingquResponse);
    }
}

// Handles the reply to a single claim and to claim-all alike. The mails' states are settled and
// redrawn first, then the goods are stored, and only then are the rewards told.
void EmailLayer::onLingquResponse(NetState state, engine::__String* reply)
{
    const NetReply answer(kClaimPath, reply);
    if (!succeeded(state, answer)) {
        return;
    }
    const ReplyObject first = answer.first();
    int outcome = 0;
    // The outcome is optional: without it the rows stay as they are, but the reward list below is
    // still read.
    if (first.getInt("email_jiangli", outcome)) {
        settleAnswered(_jiangli, outcome);
        refreshJiangli();
    }
    const rapidjson::Value& object = *answer.at(0);
    const auto list = object.FindMember("lingqulist");
    if (list == object.MemberEnd() || !list->value.IsArray()) {
        return;
    }
    // The count is held between 0 and the entries really present: 5 announced with 3 in the array
    // gives 3, and a missing count or -1 gives 0. The negative is removed before the cast, since
    // as size_t it would become a huge number.
    const size_t count = std::min(static_cast<size_t>(std::max(0, first.intOr("lingqulist_count", 0))),
        static_cast<size_t>(list->value.Size()));
    // The server booked what the claimed mails give in its reply: it is stored as it was
    // booked, and told only once stored (a claim the store drops shows none of its goods).
    // A claim of nothing need not book.
    const bool stored = count > 0 ? PlayerBatch::storeBooked("the mail claim", first)
        : PlayerBatch::run("the mail claim", [&first] { UserData::getInstance()->takeBooked(first); });
    if (!stored) {
        if (_libao != nullptr) {
            _libao->setVisible(false);
        }
        return;
    }
    // The prompts follow the server's order. A pack line opens its window inside describe and adds
    // no prompt.
    for (size_t i = 0; i < count; ++i) {
        prompt(describe(list->value[static_cast<rapidjson::SizeType>(i)]));
    }
}

// Turns one reward line into prompt text. It is not a pure lookup: a pack is shown through
// showLibao at once and returns an empty string.
std::string EmailLayer::describe(const rapidjson::Value& value)
{
    const ReplyObject line(&value, kClaimPath);
    std::string kind;
    line.getString("type", kind);
    const int id = line.intOr("id", 0);
    const int num = line.intOr("num", 0);
    // Packs leave before the count check because their contents stand in the cells; a pack line
    // with num 0 is still shown.
    if (kind == "libao") {
        showLibao(id, packCells(value));
        return std::string();
    }
    if (num < 1) {
        engine::log("%s: a claim line of %s %d with count %d shows nothing", kScreen, kind.c_str(), id, num);
        return std::string();
    }
    if (kind == "tili") {
        return WordsFormat::format("huodetili", {std::to_string(num)});
    }
    // No upper bound is needed, as packs were already told apart by their type.
    if (id >= kFirstDecoration) {
        return WordsFormat::word("huode") + cell("xml/zhuangshi.xml", id, "mingcheng") + "X" + std::to_string(num);
    }
    if (id == kCoins || id == kDiamonds) {
        return WordsFormat::word("huode") + propLine(id, num);
    }
    // Ids 1 to 8 are named from the prop table, so three of prop 4 read as the "huode" word, the
    // prop's name and "X3".
    if (id >= 1 && id < kCoins) {
        return WordsFormat::word("huode") + cell("xml/daojubiao.xml", id, "name") + "X" + std::to_string(num);
    }
    engine::log("%s: reward %d of the claim names nothing the player can get", kScreen, id);
    return std::string();
}

// Reads a pack's contents for showLibao. A line without a cell array gives an empty vector, and
// incomplete cells are left out, so the result can be shorter than the array in the reply.
std::vector<LibaoCell> EmailLayer::packCells(const rapidjson::Value& line)
{
    std::vector<LibaoCell> cells;
    const auto list = line.IsObject() ? line.FindMember("cells") : line.MemberEnd();
    if (!line.IsObject() || list == line.MemberEnd() || !list->value.IsArray()) {
        engine::log("%s: a gift pack's line lists no cells; it shows none", kScreen);
        return cells;
    }
    for (const rapidjson::Value& value : list->value.GetArray()) {
        const ReplyObject cell(&value, kClaimPath);
        LibaoCell shown;
        if (!cell.getInt("id", shown.item) || !cell.getInt("num", shown.count)) {
            engine::log("%s: a pack cell without its id and count is not shown", kScreen);
            continue;
        }
        // Only the value 1 marks an ingredient; a cell without the member counts as 0.
        shown.ingredient = cell.intOr("cailiao", 0) == 1;
        cells.push_back(shown);
    }
    return cells;
}
