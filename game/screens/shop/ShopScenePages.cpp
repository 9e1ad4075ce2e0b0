// The VIP screen's privilege pages: one per VIP record, cloned from the first, with the
// privileges, the level gift and its claim; the page shown with its arrows, dots and
// progress; the turning effects on what can be claimed.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/RepeatForever.h"
#include "engine/scene/RotateBy.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/PlayerBatch.h"
#include "game/core/PaidButton.h"
#include "game/core/RootLayer.h"
#include "game/core/JiangliTip.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/screens/shop/ShopScene.h"
#include "game/player/UserData.h"

namespace {

// none
const char* const kEffectFile = "animation/effect/shoujit.plist";
// Distance of the particles from the button's centre; addLingquEffect uses it for both the start
// and the end of their path.
const float kEffectRadius = 25.0f;
const float kEffectTurnSeconds = 2.0f;
// The layout's privilege lines; a level with more kinds shows as many as fit.
const int kPrivilegeLines = 9;
const int kPageDots = 5;
// The same value as ShouChongLiBaoLayer::kDiamonds, the kind that has a board for missing
// diamonds.
const int kShortageKind = 2;

// 0 is the default for a pack with nothing stored, 1 means it can be claimed, and claim writes 2
// once it is bought. The key is built from the VIP level, not the page index, so level 3 is always
// "lingquVIP_3".
int lingquState(int level)
{
    return UserData::getInstance()->getIntForKey(engine::formatString("lingquVIP_%d", level), 0);
}

// The text of one privilege kind at a VIP level's row.
std::string privilegeText(int kind, int row)
{
    // One key serves twice: it names the wording and also the table column. Kind 3 uses "viptq_3"
    // for both.
    const std::string key = engine::formatString("viptq_%d", kind);
    const std::string text = JiangliTip::word(key.c_str());
    if (kind >= 7 && kind <= 10) {
        return text; // on/off privileges carry no number
    }
    const SXml* table = SXmlManage::getInstance()->getXml("xml/viplevel.xml");
    // A missing table reads as "0", so the line still appears with its wording.
    const std::string value = table != nullptr ? table->getCString(row, key, "0") : "0";
    // Kind 2 keeps its fraction, so "1.5" stays 1.5; for the other kinds "1.5" would become 1.
    const double number = kind == 2 ? std::atof(value.c_str()) : std::atoi(value.c_str());
    return JiangliTip::fillNumber(text, number);
}

} // namespace

// Meant to run once, from init: each run adds pages to the view and buttons to _lingquButtons
// without clearing either.
void ShopScene::initPrivilegePages()
{
    _pageView = dynamic_cast<engine::ui::PageView*>(widget("PageView_vipxx01"));
    JiangliTip::setText(widget("Label_ljzs01"),
        std::to_string(UserData::getInstance()->getIntForKey("jileivipzuanshi", 0)));
    // Bound before the page view is tested, so these buttons respond even when the layout has no
    // page view.
    for (const char* name : {"Button_chongzhi", "Button_fyy01", "Button_fyz01"}) {
        bind(name);
    }
    if (_pageView == nullptr) {
        return;
    }
    _pageView->setClippingEnabled(true);
    _pageView->addEventListener(
        [this](engine::Ref* sender, engine::ui::PageView::EventType type) { pageViewEvent(sender, type); });
    // The layout's own first page serves as record 0 and as the pattern for the others.
    auto* first = dynamic_cast<engine::ui::Layout*>(widgetIn(_pageView, "Panel_tq01"));
    if (first == nullptr) {
        return;
    }
    const std::vector<VIPData>& records = UserData::getInstance()->vipList;
    // Page i always shows records[i]. claim and refreshLingquEffects depend on that, since they
    // turn a button's tag straight into a record index.
    for (size_t index = 0; index < records.size(); ++index) {
        engine::ui::Layout* page = first;
        if (index > 0) {
            // A copy of page 0 as filled so far.
            page = dynamic_cast<engine::ui::Layout*>(first->clone());
            if (page == nullptr) {
                engine::log("ShopScene: page %zu could not be cloned; the pages end there", index);
                // Stopping here, instead of skipping one record, keeps page and record numbers
                // equal.
                return;
            }
            _pageView->addPage(page);
        }
        // A copy arrives with page 0's texts and hidden widgets, so the fill has to set every
        // value and visibility that can differ between levels.
        fillPrivilegePage(page, static_cast<int>(index), records[index]);
    }
}

void ShopScene::fillPrivilegePage(engine::ui::Widget* page, int index, const VIPData& record)
{
    page->setTag(index);
    JiangliTip::setText(widgetIn(page, "Label_vipt01"), std::to_string(record.viplevel));
    JiangliTip::setText(widgetIn(page, "Label_viptequlbs"), std::to_string(record.viplevel));
    JiangliTip::setText(widgetIn(page, "AtlasLabel_gmsz01"), SXml::priceText(record.tqlbjg));
    if (auto* claimButton = dynamic_cast<engine::ui::Button*>(widgetIn(page, "Button_lingqu"))) {
        bind(claimButton);
        PaidButton::guard(claimButton);
        // The way back from a tapped button to its record: claim reads this tag.
        claimButton->setTag(index);
        // Kept so the effects can be refreshed without searching the pages again.
        _lingquButtons.push_back(claimButton);
    }
    fillGift(page, record, "AtlasLabel_djs", false);
    fillPrivilegeLines(page, record);
}

void ShopScene::fillPrivilegeLines(engine::ui::Widget* page, const VIPData& record)
{
    // The record stores its privileges as text; each number in it is a kind for privilegeText.
    const std::vector<int> kinds = JiangliTip::numbers(record.xstq);
    for (int line = 1; line <= kPrivilegeLines; ++line) {
        engine::ui::Widget* label =
            engine::ui::WidgetSeek::findByName(page, engine::formatString("Label_tiaojian0%d", line));
        if (label == nullptr) {
            // Running out of labels is only worth a log when kinds are left over: with seven
            // labels and nine kinds it reports 7 of 9.
            if (static_cast<size_t>(line) <= kinds.size()) {
                engine::log("ShopScene: VIP %d shows %d of its %zu privileges", record.viplevel, line - 1,
                    kinds.size());
            }
            return;
        }
        if (static_cast<size_t>(line) > kinds.size()) {
            label->setVisible(false);
            continue;
        }
        const int kind = kinds[static_cast<size_t>(line) - 1];
        // The table row comes from the record's id, which need not equal its VIP level.
        JiangliTip::setText(label, engine::formatString("%d.", line) + privilegeText(kind, record.id));
        // Needed on copies: page 0 may have hidden this line for a shorter list.
        label->setVisible(true);
    }
}

void ShopScene::fillGift(engine::ui::Widget* container, const VIPData& record, const char* countName, bool summary)
{
    if (container == nullptr) {
        return;
    }
    const std::vector<JiangliTip::Item> gift = JiangliTip::items(record.viplibao);
    // The layout decides where this ends, at the first slot name not found, so the slots must be
    // numbered without gaps.
    for (size_t n = 1;; ++n) {
        engine::ui::Widget* slot =
            engine::ui::WidgetSeek::findByName(container, engine::formatString("Image_dj0%zu", n));
        if (slot == nullptr) {
            // Four items and three slots end here at n = 4, and the log reports room for 3.
            if (n <= gift.size()) {
                engine::log("ShopScene: the VIP %d gift has %zu items, the layout room for %zu", record.viplevel,
                    gift.size(), n - 1);
            }
            return;
        }
        // A slot beyond the gift would show an item the claim does not grant.
        slot->setVisible(n <= gift.size());
        if (n > gift.size()) {
            continue;
        }
        const JiangliTip::Item& item = gift[n - 1];
        if (auto* picture = dynamic_cast<engine::ui::ImageView*>(widgetIn(slot, "Image_dj"))) {
            // The id is appended to the fixed part of the name, so item 7 loads "daoju207.png".
            picture->loadTexture(engine::formatString("sddaoju/vip/daoju20%d.png", item.id));
        }
        JiangliTip::setText(widgetIn(slot, countName), engine::formatString(summary ? ";%d" : "%d", item.count));
        slot->setTouchEnabled(true);
        // On a gift slot the tag is the item id, unlike the claim buttons, where it is the page
        // index.
        slot->setTag(item.id);
        slot->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { itemCallBack(sender, type); });
    }
}

void ShopScene::showPrivilegePage(int index)
{
    const std::vector<VIPData>& records = UserData::getInstance()->vipList;
    // With ten pages, 12 becomes 9 and -1 becomes 0. The rest of the method relies on a valid
    // index.
    index = std::clamp(index, 0, lastPage());
    // Set before the scroll below. The page view's turning event then finds the index unchanged,
    // and pageViewEvent does not call back into this method.
    _currentPage = index;
    // Each arrow shows only when there is a page on its side; with a single page both are hidden.
    showWidget("Button_fyy01", index > 0);
    showWidget("Button_fyz01", index < lastPage());
    if (engine::ui::Widget* dots = widget("Panel_tpfy01")) {
        for (int n = 1; n <= kPageDots; ++n) {
            if (engine::ui::Widget* dot = widgetIn(dots, engine::formatString("Image_tpy0%d", n).c_str())) {
                // Dot n stands for page n - 1, so page index 2 lights the third dot.
                dot->setVisible(n == index + 1);
            }
        }
    }
    if (_pageView != nullptr) {
        _pageView->scrollToPage(index);
    }
    // The arrows and the page are already right at this point; only the figures need a record.
    if (records.empty()) {
        return;
    }
    // The layout's first page exists even without a matching record, so the index is limited by
    // the list as well.
    const VIPData& record = records[static_cast<size_t>(std::min(index, static_cast<int>(records.size()) - 1))];
    const int needed = record.czzhuanshi;
    const int have = UserData::getInstance()->getIntForKey("jileivipzuanshi", 0);
    JiangliTip::setText(widget("AtlasLabel_vipj01"), std::to_string(record.viplevel));
    JiangliTip::setText(widget("AtlasLabel_czz02"), engine::formatString("%d:%d", std::min(needed, have), needed));
    setBar(widget("ProgressBar_cz02"), percentOf(have, needed));
    JiangliTip::setText(widget("Label_ljzs01"), std::to_string(needed));
}

void ShopScene::pageViewEvent(engine::Ref*, engine::ui::PageView::EventType type)
{
    // Also the way in for swipes, which move the page view without passing through the arrow
    // buttons.
    if (type != engine::ui::PageView::EventType::TURNING || _pageView == nullptr) {
        return;
    }
    const int index = static_cast<int>(_pageView->getCurPageIndex());
    // Equal when showPrivilegePage started the turn itself, so only a swipe leads to a refresh.
    if (index != _currentPage) {
        showPrivilegePage(index);
    }
}

int ShopScene::lastPage() const
{
    const int pages = _pageView != nullptr ? static_cast<int>(_pageView->getPages().size()) : 0;
    // Never below 0, even with no pages, so the range 0..lastPage() given to std::clamp stays
    // valid.
    return std::max(0, pages - 1);
}

int ShopScene::pageViewIndex() const
{
    // Without a page view the last index asked for stands in, and the arrows still have a number
    // to step from.
    return _pageView != nullptr ? static_cast<int>(_pageView->getCurPageIndex()) : _currentPage;
}

// Brings buttons and effects in line with the stored states. It can be called at any time after
// the pages are built, since an effect is added only where its tag is not found.
void ShopScene::refreshLingquEffects()
{
    const std::vector<VIPData>& records = UserData::getInstance()->vipList;
    if (engine::ui::Widget* tequan = widget("Button_tequan")) {
        if (tequan->getChildByTag(kTequanEffectTag) == nullptr) {
            addLingquEffect(tequan, kTequanEffectTag);
        }
        // One claimable level is enough to light the button that leads to the pages; an empty list
        // gives false.
        const bool claimable = std::any_of(records.begin(), records.end(),
            [](const VIPData& record) { return lingquState(record.viplevel) == 1; });
        // Looked up again because addLingquEffect adds nothing when the particle file cannot be
        // loaded.
        if (engine::Node* effect = tequan->getChildByTag(kTequanEffectTag)) {
            effect->setVisible(claimable);
        }
    }
    for (engine::ui::Button* button : _lingquButtons) {
        // A negative tag turns into a huge number here, so the single test below catches both ends
        // of the range.
        const size_t page = static_cast<size_t>(button->getTag());
        if (page >= records.size()) {
            continue;
        }
        const bool claimable = lingquState(records[page].viplevel) == 1;
        // In states 0 and 2 the button disappears, and its effect, being a child, goes with it.
        button->setVisible(claimable);
        if (claimable && button->getChildByTag(kLingquEffectTag) == nullptr) {
            addLingquEffect(button, kLingquEffectTag);
        }
    }
}

void ShopScene::addLingquEffect(engine::ui::Widget* button, int tag)
{
    engine::ParticleSystemQuad* effect = engine::ParticleSystemQuad::create(kEffectFile);
    if (effect == nullptr) {
        engine::log("ShopScene: no claim effect (%s)", kEffectFile);
        return;
    }
    const engine::Size size = button->getContentSize();
    // A child's position counts from the button's lower left corner, so half the size is the
    // centre: a 120 by 40 button gives (60, 20).
    effect->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    effect->setDuration(engine::ParticleSystem::DURATION_INFINITY);
    // The radius settings below apply to this mode, so it is chosen first.
    effect->setEmitterMode(engine::ParticleSystem::Mode::RADIUS);
    effect->setStartRadius(kEffectRadius);
    effect->setStartRadiusVar(0.0f);
    // With equal radii and no variance the particles stay on one circle; the endless rotation
    // below then makes the ring turn.
    effect->setEndRadius(engine::ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
    effect->setEndRadiusVar(0.0f);
    effect->runAction(engine::RepeatForever::create(engine::RotateBy::create(kEffectTurnSeconds, 360.0f)));
    button->addChild(effect, 1, tag);
}

// Sells the pack of the tapped page. Every refusal comes before the first change to the player's
// data, and the screen changes only after the batch has succeeded.
void ShopScene::claim(engine::ui::Widget* button)
{
    const std::vector<VIPData>& records = UserData::getInstance()->vipList;
    const size_t page = static_cast<size_t>(button->getTag());
    if (page >= records.size()) {
        engine::log("ShopScene: claim of page %zu refused: no such VIP record", page);
        return;
    }
    const VIPData& record = records[page];
    const int state = lingquState(record.viplevel);
    if (state == 0) {
        // This notice is answered by Button_queding, which slides back to the summary, or by
        // Button_quxiao, which just hides it.
        showWidget("Panel_czts", true);
        return;
    }
    // State 2 stops here, so a pack already bought cannot be paid for again.
    if (state != 1) {
        return;
    }
    // Tested before the price is compared or subtracted, because the marker is not an amount of
    // diamonds.
    if (record.tqlbjg == SXml::kNoPrice) {
        engine::log("ShopScene: the privilege pack of VIP %d has no price; it is not sold", record.viplevel);
        return;
    }
    UserData* player = UserData::getInstance();
    RootLayer* root = RootLayer::get();
    if (player->getZuanshi() < record.tqlbjg) {
        // Without a root layer the notice is lost, but the purchase is refused all the same.
        if (root != nullptr) {
            root->showShouChongLiBao(kShortageKind, true, 0);
        }
        return;
    }
    // The price, the pack's state and its items are stored together.
    if (!PlayerBatch::run("the VIP pack", [&] {
            // With 500 diamonds and a price of 300, 200 remain.
            player->addZuanshi(-record.tqlbjg);
            player->setIntForKey(engine::formatString("lingquVIP_%d", record.viplevel), 2);
            // Parsed from the same field as fillGift, so the items granted are the ones the slots
            // show.
            for (const JiangliTip::Item& item : JiangliTip::items(record.viplibao)) {
                player->addJiangli(item.id, item.count);
            }
        })) {
        // On failure the button stays and no success message appears, so the player can try again.
        return;
    }
    button->setVisible(false);
    if (root != nullptr) {
        root->showPrompt(JiangliTip::word("lingquchenggong").c_str(), nullptr, 2.0f);
    }
    // The state is 2 now. If this was the last claimable pack, the effect on Button_tequan goes
    // out too.
    refreshLingquEffects();
}
