#pragma once

#include <functional>
#include <string>

#include "engine/widgets/Widget.h"

namespace engine {
class Node;
} // namespace engine

// What the shop and the shortage pop-ups share: the daily purchase allowances, the
// diamond and allowance tests, prompts and the few widget chores every one of them does.
class ShopTools {
public:
    using Handler = std::function<void(engine::Ref*, engine::ui::Widget::TouchEventType)>;

    static constexpr const char* kPropTable = "xml/sdProp.xml";

    ShopTools() = delete;

    // The settings key of a prop's daily allowance ("djgmsxid_<id>").
    static std::string allowanceKey(int propId);
    // What is left of it today (a missing key is none).
    static int allowance(int propId);
    // Lowers it by count, never below 0.
    static void useAllowance(int propId, int count);
    // "goumaicishudashangxian" when nothing is left, else "jinrigoumaicishu" with what is.
    static std::string allowanceText(int propId);

    // The diamond price of a prop in the item shop's table ("price" of "xml/sdProp.xml"),
    // the one price wherever the prop is sold; -1, logged, when the table has none.
    static int propPrice(int propId);

    // Before a purchase of price diamonds within the allowance of propId: false, after
    // opening the diamond offer or prompting the limit on parent, when it cannot be made.
    // Diamonds are tested first.
    static bool canBuy(int price, int propId, engine::Node* parent);

    // The prompt of that word at the window's centre for 2 s, on parent (the root layer
    // when null).
    static void prompt(const char* key, engine::Node* parent);

    // The handler on the named widget, which takes touches.
    static void bind(engine::ui::Widget* widget, const Handler& handler);
    static void show(engine::ui::Widget* widget, bool shown);
    // A label's or a text atlas's text.
    static void setText(engine::ui::Widget* widget, const std::string& text);
    // The first widget of that name under root (unlogged: rows look up optional parts).
    static engine::ui::Widget* child(engine::ui::Widget* root, const std::string& name);
    // The diamonds ("AtlasLabel_wjzssz01") and coins ("AtlasLabel_jinbi") under root.
    static void showWallet(engine::ui::Widget* root);
    // The sender of a touch that ended, or null for any other touch.
    static engine::ui::Widget* endedOn(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
};
