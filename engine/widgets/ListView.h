#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/core/Vector.h"
#include "engine/widgets/ScrollView.h"

namespace engine {
namespace ui {

// A scroll view whose items stack in one line: each item gets a linear layout parameter
// from the list's gravity and item margin, the inner container grows to fit them, and
// the list tells which item a touch began or ended on.
class ListView : public ScrollView {
public:
    // How items line up across the list; the first three belong to vertical lists, the
    // others to horizontal ones. The values layout files store.
    enum class Gravity {
        LEFT = 0,
        RIGHT = 1,
        CENTER_HORIZONTAL = 2,
        TOP = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
    };
    enum class EventType {
        ON_SELECTED_ITEM_START = 0,
        ON_SELECTED_ITEM_END = 1,
    };
    using EventCallback = std::function<void(Ref*, EventType)>;

    static ListView* create();
    static Ref* createInstance() { return create(); }

    ListView();
    ~ListView() override;

    std::string getDescription() const override { return "ListView"; }
    bool init() override;

    // Node slots: every widget child becomes an item.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    // Lists run vertically or horizontally; other directions are refused.
    void setDirection(Direction direction) override;
    // Refreshes the items first when anything changed.
    void doLayout() override;

    void pushBackCustomItem(Widget* item);
    // The item the list's clones are made from; kept, not shown.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return _model; }
    void removeItem(ptrdiff_t index);
    void removeLastItem();
    void removeAllItems() { removeAllChildren(); }
    Widget* getItem(ptrdiff_t index) const;
    const Vector<Widget*>& getItems() const { return _items; }
    // The item's place in the list, -1 when it is not one.
    ptrdiff_t getIndex(Widget* item) const;

    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }

    void addEventListener(const EventCallback& callback) { _eventCallback = callback; }
    // The item a touch last began or ended on; -1 when that widget was no item.
    ptrdiff_t getCurSelectedIndex() const { return _curSelectedIndex; }

    // Orders and spaces the items and sizes the inner container to them, at once.
    void refreshView();
    void updateInnerContainerSize();
    void requestRefreshView() { _refreshViewDirty = true; }

protected:
    void onSizeChanged() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    // Gives the item the margin before it and the list's gravity.
    void applyItemLayoutParameter(Widget* item);

private:
    void itemAdded(Node* child);
    // Items someone took out of the inner container directly are items no more.
    void dropDetachedItems();
    void selectedItemEvent(TouchEventType event);

    Widget* _model = nullptr; // retained
    Vector<Widget*> _items;
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    float _itemsMargin = 0.0f;
    ptrdiff_t _curSelectedIndex = 0;
    bool _refreshViewDirty = true;
    EventCallback _eventCallback;
};

} // namespace ui
} // namespace engine
