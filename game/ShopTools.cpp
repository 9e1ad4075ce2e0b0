/*
 * Gathers helpers for shop screens: texts looked up by key, purchase allowances kept per prop, and
 * widget calls that tolerate a missing widget. A screen can chain child with setText, show or bind
 * without checking each lookup, because a null widget is ignored. Allowances are stored under one
 * key per prop, and reading and spending both go through allowanceKey so that they agree.
 */
#include "game/ShopTools.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/__String.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/GameScene.h"
#include "game/GameTools.h"
#include "game/SXmlManage.h"
#include "game/UserData.h"

// An unknown key gives an empty string, so callers need no null check.
std::string ShopTools::word(const char* key)
{
    const engine::__String* text = SXmlManage::getInstance()->getString("xml/words.xml", key, "name");
    return text != nullptr ? text->getString() : std::string();
}

std::string ShopTools::fill(const std::string& text, const std::string& value)
{
    const size_t at = text.find('%');
    // With no '%', or with '%' as the last character, there is no full placeholder and the value
    // is appended.
    if (at == std::string::npos || at + 1 >= text.size()) {
        return text + value;
    }
    // Drops '%' and the one character after it, first placeholder only: "left %d today" with "3"
    // becomes "left 3 today".
    return text.substr(0, at) + value + text.substr(at + 2);
}

std::string ShopTools::allowanceKey(int propId)
{
    return "djgmsxid_" + std::to_string(propId);
}

int ShopTools::allowance(int propId)
{
    return GameTools::getIntForKey(allowanceKey(propId).c_str(), 0);
}

void ShopTools::useAllowance(int propId, int count)
{
    // Stops at 0, so using 5 when 2 are left stores 0 and not -3.
    GameTools::setIntForKey(allowanceKey(propId).c_str(), std::max(0, allowance(propId) - count));
}

std::string ShopTools::allowanceText(int propId)
{
    const int left = allowance(propId);
    // A prop with no stored allowance reads as 0 and so gets the limit-reached text.
    return left < 1 ? word("goumaicishudashangxian") : fill(word("jinrigoumaicishu"), std::to_string(left));
}

// Without a root layer the prompt is dropped silently.
void ShopTools::prompt(const char* key, engine::Node* parent)
{
    if (GameScene* root = GameScene::getInstance()) {
        root->showPrompt(word(key).c_str(), parent, GameScene::kPromptSeconds);
    }
}

void ShopTools::bind(engine::ui::Widget* widget, const Handler& handler)
{
    if (widget != nullptr) {
        widget->addTouchEventListener(handler);
        widget->setTouchEnabled(true);
    }
}

void ShopTools::show(engine::ui::Widget* widget, bool shown)
{
    if (widget != nullptr) {
        widget->setVisible(shown);
    }
}

void ShopTools::setText(engine::ui::Widget* widget, const std::string& text)
{
    // The cast gives null for a missing widget as well as for one that holds no text, so both are
    // ignored.
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(widget)) {
        // Unchanged text is not set again, which spares the label needless work when a screen
        // refreshes often.
        if (label->getString() != text) {
            label->setString(text);
        }
    }
}

engine::ui::Widget* ShopTools::child(engine::ui::Widget* root, const std::string& name)
{
    return root != nullptr ? engine::ui::WidgetSeek::findByName(root, name) : nullptr;
}

void ShopTools::showWallet(engine::ui::Widget* root)
{
    const UserData* player = UserData::getInstance();
    setText(child(root, "AtlasLabel_wjzssz01"), std::to_string(player->getZuanshi()));
    setText(child(root, "AtlasLabel_jinbi"), std::to_string(player->getJinbi()));
}

// Lets a handler act once per completed touch: it returns null for the other touch events and for
// a sender that is not a widget, so handlers must test the result.
engine::ui::Widget* ShopTools::endedOn(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    if (type != engine::ui::Widget::TouchEventType::ENDED) {
        return nullptr;
    }
    auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
    if (widget != nullptr) {
        engine::log("savlen: %s ENDED", widget->getName().c_str());
    }
    return widget;
}
