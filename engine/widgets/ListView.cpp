/*
 * Keeps an ordered list of item widgets beside the scroll view's inner container and arranges them
 * in one line. Changes to the items, the settings or the list's size mostly just raise
 * _refreshViewDirty. The next doLayout then runs refreshView, which numbers the items, gives them
 * margins and gravity, sizes the container and asks it for a layout pass. Touches go to the scroll
 * view first, then select the item that holds the touched widget and may reach the event callback.
 */
#include "engine/widgets/ListView.h"

#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/widgets/LinearLayoutParameter.h"

namespace engine {
namespace ui {

namespace {

const ObjectFactory::TypeEntry s_registration("ListView", &ListView::createInstance);

using LinearGravity = LinearLayoutParameter::LinearGravity;

// Relies on LEFT and CENTER_VERTICAL being the lowest and highest values of the enum; a gravity
// added outside that range would be refused by setGravity.
bool knownGravity(ListView::Gravity gravity)
{
    return gravity >= ListView::Gravity::LEFT && gravity <= ListView::Gravity::CENTER_VERTICAL;
}

// The item gravity a list gravity stands for in a list of the direction; false when the
// gravity is one of the other direction's.
bool itemGravity(ListView::Gravity gravity, ScrollView::Direction direction, LinearGravity* result)
{
    using G = ListView::Gravity;
    if (direction == ScrollView::Direction::VERTICAL) {
        switch (gravity) {
        case G::LEFT:
            *result = LinearGravity::LEFT;
            return true;
        case G::RIGHT:
            *result = LinearGravity::RIGHT;
            return true;
        case G::CENTER_HORIZONTAL:
            *result = LinearGravity::CENTER_HORIZONTAL;
            return true;
        default:
            return false;
        }
    }
    // Every direction but VERTICAL is read as horizontal here; applyItemLayoutParameter has
    // already returned for NONE and BOTH.
    switch (gravity) {
    case G::TOP:
        *result = LinearGravity::TOP;
        return true;
    case G::BOTTOM:
        *result = LinearGravity::BOTTOM;
        return true;
    case G::CENTER_VERTICAL:
        *result = LinearGravity::CENTER_VERTICAL;
        return true;
    default:
        return false;
    }
}

} // namespace

ListView* ListView::create()
{
    return createAutoreleased<ListView>();
}

ListView::ListView() = default;

ListView::~ListView()
{
    // Balances the retain in setItemModel.
    if (_model != nullptr) {
        _model->release();
    }
}

bool ListView::init()
{
    if (!ScrollView::init()) {
        return false;
    }
    _innerContainer->setLayoutType(Type::VERTICAL);
    return true;
}

// Children and items

void ListView::addChild(Node* child)
{
    addChild(child, child != nullptr ? child->getLocalZOrder() : 0, child != nullptr ? child->getName() : "");
}

void ListView::addChild(Node* child, int localZOrder)
{
    addChild(child, localZOrder, child != nullptr ? child->getName() : "");
}

void ListView::addChild(Node* child, int localZOrder, int tag)
{
    // The base call comes first because itemAdded judges by the parent the child has afterwards.
    ScrollView::addChild(child, localZOrder, tag);
    itemAdded(child);
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name)
{
    ScrollView::addChild(child, localZOrder, name);
    itemAdded(child);
}

void ListView::itemAdded(Node* child)
{
    // A refused add (a child of another parent) makes no item.
    if (child == nullptr || child->getParent() != _innerContainer) {
        return;
    }
    auto* widget = dynamic_cast<Widget*>(child);
    // Items are kept in the order they were added, each listed once; a child that is no widget
    // gets no place in the list.
    if (widget != nullptr && !_items.contains(widget)) {
        _items.pushBack(widget);
        _refreshViewDirty = true;
    }
}

void ListView::removeChild(Node* child, bool cleanup)
{
    auto* widget = dynamic_cast<Widget*>(child);
    if (widget != nullptr) {
        _items.eraseObject(widget);
        _refreshViewDirty = true;
    }
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup)
{
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    _items.clear();
    _refreshViewDirty = true;
}

void ListView::pushBackCustomItem(Widget* item)
{
    if (item == nullptr) {
        log("ListView %s: pushBackCustomItem with no item; ignored", getName().c_str());
        return;
    }
    // The item is not in _items yet, so even the first one gets the leading margin here;
    // refreshView applies the parameter again and clears it.
    applyItemLayoutParameter(item);
    addChild(item);
    _refreshViewDirty = true;
}

void ListView::setItemModel(Widget* model)
{
    if (model == nullptr) {
        log("ListView %s: setItemModel with no model; the model stays", getName().c_str());
        return;
    }
    if (model == _model) {
        return;
    }
    // Retained before the old model is released, since the old one may hold the last reference to
    // the new one.
    model->retain();
    if (_model != nullptr) {
        _model->release();
    }
    _model = model;
}

void ListView::removeItem(ptrdiff_t index)
{
    Widget* item = getItem(index);
    if (item == nullptr) {
        log("ListView %s: no item %td among %zu to remove", getName().c_str(), index, _items.size());
        return;
    }
    removeChild(item);
}

void ListView::removeLastItem()
{
    // An empty list gives index -1, which removeItem logs and ignores.
    removeItem(static_cast<ptrdiff_t>(_items.size()) - 1);
}

Widget* ListView::getItem(ptrdiff_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= _items.size()) {
        return nullptr;
    }
    return _items.at(static_cast<size_t>(index));
}

ptrdiff_t ListView::getIndex(Widget* item) const
{
    return item != nullptr ? _items.getIndex(item) : -1;
}

// An item taken out of the inner container directly, not through the list, stays in _items until
// refreshView calls this.
void ListView::dropDetachedItems()
{
    // Walking backwards means an erase shifts only entries already checked. The test reads i
    // before the decrement, so three items are visited as 2, 1, 0 and an empty list not at all.
    for (size_t i = _items.size(); i-- > 0;) {
        if (_items.at(i)->getParent() != _innerContainer) {
            _items.erase(i);
        }
    }
}

// Settings

void ListView::setGravity(Gravity gravity)
{
    if (!knownGravity(gravity)) {
        log("ListView %s: gravity %d is unknown; the gravity stays %d", getName().c_str(), static_cast<int>(gravity),
            static_cast<int>(_gravity));
        return;
    }
    if (gravity == _gravity) {
        return;
    }
    // A gravity meant for the other direction is stored too, but has no effect on the items until
    // the list runs that way.
    _gravity = gravity;
    _refreshViewDirty = true;
}

void ListView::setItemsMargin(float margin)
{
    if (margin == _itemsMargin) {
        return;
    }
    _itemsMargin = margin;
    _refreshViewDirty = true;
}

void ListView::setDirection(Direction direction)
{
    switch (direction) {
    case Direction::VERTICAL:
        _innerContainer->setLayoutType(Type::VERTICAL);
        break;
    case Direction::HORIZONTAL:
        _innerContainer->setLayoutType(Type::HORIZONTAL);
        break;
    case Direction::NONE:
    case Direction::BOTH:
    default:
        log("ListView %s: direction %d is not a list's; the direction stays %d", getName().c_str(),
            static_cast<int>(direction), static_cast<int>(getDirection()));
        // Leaves before anything has changed, so the container's layout type and the scroll
        // direction stay matched.
        return;
    }
    ScrollView::setDirection(direction);
    // Margins go before items on the new axis.
    _refreshViewDirty = true;
}

// Layout

void ListView::applyItemLayoutParameter(Widget* item)
{
    Margin margin;
    switch (getDirection()) {
    case Direction::VERTICAL:
        margin.top = _itemsMargin;
        break;
    case Direction::HORIZONTAL:
        margin.left = _itemsMargin;
        break;
    case Direction::NONE:
    case Direction::BOTH:
        return;
    }
    // The margin stands before an item, so the first one has none; this matches the gap count in
    // updateInnerContainerSize.
    if (!_items.empty() && _items.front() == item) {
        margin = Margin();
    }
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter());
    if (parameter == nullptr) {
        parameter = LinearLayoutParameter::create();
        item->setLayoutParameter(parameter);
    }
    // Replaces the whole margin, so one set on the item by hand is lost at the next refresh.
    parameter->setMargin(margin);
    LinearGravity gravity = LinearGravity::NONE;
    if (itemGravity(_gravity, getDirection(), &gravity)) {
        parameter->setGravity(gravity);
    }
}

void ListView::updateInnerContainerSize()
{
    // The empty case is split off because size() - 1 would wrap around. Three items 50 high with a
    // margin of 10 give 2 * 10 + 150 = 170.
    const size_t gaps = _items.empty() ? 0 : _items.size() - 1;
    float length = _itemsMargin * static_cast<float>(gaps);
    switch (getDirection()) {
    case Direction::VERTICAL:
        for (const Widget* item : _items) {
            length += item->getContentSize().height;
        }
        setInnerContainerSize(Size(_contentSize.width, length));
        break;
    case Direction::HORIZONTAL:
        for (const Widget* item : _items) {
            length += item->getContentSize().width;
        }
        setInnerContainerSize(Size(length, _contentSize.height));
        break;
    case Direction::NONE:
    case Direction::BOTH:
        break;
    }
}

void ListView::refreshView()
{
    dropDetachedItems();
    for (size_t i = 0; i < _items.size(); ++i) {
        Widget* item = _items.at(i);
        // The layout managers walk the children in child order, so the list index becomes the z
        // order, replacing the one given to addChild.
        item->setLocalZOrder(static_cast<int>(i));
        applyItemLayoutParameter(item);
    }
    // The inner container lays the items out in list order, in this very frame.
    _innerContainer->sortAllChildren();
    // The length is set before the pass is requested, because a vertical pass starts placing from
    // the container's height.
    updateInnerContainerSize();
    _innerContainer->requestDoLayout();
}

void ListView::doLayout()
{
    ScrollView::doLayout();
    if (_refreshViewDirty) {
        refreshView();
        // Lowered last, so a request raised while refreshView runs is dropped as well.
        _refreshViewDirty = false;
    }
}

void ListView::onSizeChanged()
{
    ScrollView::onSizeChanged();
    // The container takes its size across the line from the list, so a resize has to reach it
    // through a refresh.
    _refreshViewDirty = true;
}

// Touches

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    // The event callback may drop the last reference to the list, which is still used after the
    // calls.
    RefHold hold(this);
    ScrollView::interceptTouchEvent(event, sender, touch);
    if (event == TouchEventType::MOVED) {
        return;
    }
    // The item the touched widget belongs to.
    for (Widget* widget = sender; widget != nullptr;) {
        Node* parent = widget->getParent();
        if (parent == _innerContainer) {
            _curSelectedIndex = getIndex(widget);
            break;
        }
        // Climbs one level; a parent that is null or no widget ends the search and leaves
        // _curSelectedIndex as it was.
        widget = dynamic_cast<Widget*>(parent);
    }
    // A drag that scrolled the list has taken the highlight: no event for it.
    if (sender->isHighlighted()) {
        selectedItemEvent(event);
    }
}

void ListView::selectedItemEvent(TouchEventType event)
{
    if (_eventCallback) {
        // Called through a copy, so a callback that replaces _eventCallback does not destroy the
        // function it is running in.
        const EventCallback callback = _eventCallback;
        callback(this, event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START
                                                      : EventType::ON_SELECTED_ITEM_END);
    }
}

// Cloning

void ListView::copyClonedWidgetChildren(Widget* widget)
{
    auto* model = dynamic_cast<ListView*>(widget);
    if (model == nullptr) {
        ScrollView::copyClonedWidgetChildren(widget);
        return;
    }
    // Walks the model's items instead of its children, so the clones are added in list order.
    for (Widget* item : model->_items) {
        Widget* cloned = item->clone();
        if (cloned == nullptr) {
            continue;
        }
        applyItemLayoutParameter(cloned);
        addChild(cloned);
    }
    _refreshViewDirty = true;
}

void ListView::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<ListView*>(widget);
    if (model == nullptr) {
        return;
    }
    ScrollView::copySpecialProperties(model);
    if (model->_model != nullptr) {
        // Both lists then hold the same model object; it is retained, not cloned.
        setItemModel(model->_model);
    }
    setItemsMargin(model->_itemsMargin);
    setGravity(model->_gravity);
    _eventCallback = model->_eventCallback;
}

} // namespace ui
} // namespace engine
