#pragma once

#include <string>

#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Widget.h"
#include "game/core/GameTools.h"
#include "game/core/PromptBubble.h"
#include "game/data/SXmlManage.h"
#include "game/core/ShopTools.h"
#include "game/player/UserData.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace shoptest {

// The root layer (or a fixture built on it) with the shop's and shortage pop-ups'
// helpers: taps on named widgets with a real finger, the player's purses and
// allowances, and the prompts shown.
template <class Base>
class ShopScreen : public Base {
protected:
    UserData* player() const { return UserData::getInstance(); }
    void setDiamonds(int n) { player()->addZuanshi(n - player()->getZuanshi()); }
    void setCoins(int n) { player()->addJinbi(n - player()->getJinbi()); }
    void setStock(int prop, int n) { player()->addDaoju(prop, n - player()->getDaoju(prop)); }
    void setTili(int n) { player()->addTili(n - player()->getTili()); }
    static void setAllowance(int prop, int n) { GameTools::setIntForKey(ShopTools::allowanceKey(prop).c_str(), n); }
    static int allowance(int prop) { return ShopTools::allowance(prop); }
    static std::string word(const char* key) { return GameTools::word(key); }

    static engine::ui::Widget* seek(engine::Node* under, const std::string& name)
    {
        return dynamic_cast<engine::ui::Widget*>(Base::find(under, name));
    }
    static bool shown(engine::Node* under, const std::string& name)
    {
        const engine::Node* node = Base::find(under, name);
        for (; node != nullptr; node = node->getParent()) {
            if (!node->isVisible()) {
                return false;
            }
        }
        return Base::find(under, name) != nullptr;
    }
    // A finger's tap on the centre of the widget, wherever it is drawn.
    void tapOn(engine::Node* widget)
    {
        ASSERT_NE(widget, nullptr);
        this->letItTakeTaps(widget);
        const engine::Size size = widget->getContentSize();
        this->tap(widget->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f)));
    }
    void tapOn(engine::Node* under, const std::string& name)
    {
        SCOPED_TRACE(name);
        tapOn(Base::find(under, name));
    }
    // Lets the last prompt's second pass, so the next one may show.
    void nextPrompt()
    {
        this->advance(0.0f);
        this->advance(1.1f);
    }
    // The text of the newest prompt bubble on parent ("" when there is none).
    static std::string prompted(engine::Node* parent)
    {
        std::string text;
        for (engine::Node* child : parent->getChildren()) {
            if (child->getTag() != PromptBubble::kTag || dynamic_cast<PromptBubble*>(child) == nullptr) {
                continue;
            }
            for (engine::Node* part : child->getChildren()) {
                if (const auto* label = dynamic_cast<const engine::LabelProtocol*>(part)) {
                    text = label->getString();
                }
            }
        }
        return text;
    }
};

using ShopScreenTest = ShopScreen<roottest::RootLayerTest>;

} // namespace shoptest
