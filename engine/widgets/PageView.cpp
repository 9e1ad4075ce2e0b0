/*
 * Moves a strip of equally wide pages under the finger and lets it settle on one of them. The
 * view's own touches and those passed up by child widgets go to handleMoveLogic, which shifts the
 * strip, and at release to handleReleaseLogic, which picks a page and starts a slide. The
 * scheduled update carries the slide on, and its end fires the turning event. At rest the current
 * page lies at x = 0 and page i at width * (i - current); adding pages or resizing sets a dirty
 * flag that doLayout works off.
 */
#include "engine/widgets/PageView.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/director/Touch.h"

namespace engine {
namespace ui {

namespace {

const ObjectFactory::TypeEntry s_registration("PageView", &PageView::createInstance);

// A settling slide takes this long, whatever the distance.
constexpr float kSlideTime = 0.2f;
// A release past this part of the width turns to the neighbouring page.
constexpr float kTurnFraction = 1.0f / 6.0f;

} // namespace

PageView* PageView::create()
{
    return createAutoreleased<PageView>();
}

PageView::PageView() = default;

PageView::~PageView() = default;

bool PageView::init()
{
    if (!Layout::init()) {
        return false;
    }
    setTouchEnabled(true);
    // Neighbouring pages lie outside the view's rectangle and would show without clipping.
    setClippingEnabled(true);
    return true;
}

void PageView::onEnter()
{
    Layout::onEnter();
    _pagesDirty = true;
    // Slides advance only in update, so without this a slide would start and not move.
    scheduleUpdate();
}

void PageView::update(float dt)
{
    if (_isAutoScrolling) {
        // An event handler may take the view out of its tree.
        RefHold hold(this);
        autoScroll(dt);
    }
}

// Pages

void PageView::addPage(Layout* page)
{
    if (page == nullptr) {
        log("PageView %s: addPage with no page; ignored", getName().c_str());
        return;
    }
    if (_pages.contains(page)) {
        return;
    }
    addChild(page);
    // The page is listed only once it really is a child here, which keeps a page living elsewhere
    // out of _pages.
    if (page->getParent() != this) {
        log("PageView %s: page %s belongs to another parent; not added", getName().c_str(), page->getName().c_str());
        return;
    }
    _pages.pushBack(page);
    _pagesDirty = true;
}

void PageView::removePage(Layout* page)
{
    if (page == nullptr || !_pages.contains(page)) {
        log("PageView %s: removePage of a page it does not show; ignored", getName().c_str());
        return;
    }
    removeChild(page);
}

void PageView::removeAllPages()
{
    // Ends because removeChild also takes the page out of _pages.
    while (!_pages.empty()) {
        removeChild(_pages.back());
    }
}

Layout* PageView::getPage(ptrdiff_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= _pages.size()) {
        return nullptr;
    }
    return _pages.at(static_cast<size_t>(index));
}

void PageView::removeChild(Node* child, bool cleanup)
{
    RefHold hold(this);
    Layout::removeChild(child, cleanup);
    auto* page = dynamic_cast<Layout*>(child);
    // A page the base class left attached stays listed; only a detached one is dropped.
    if (page != nullptr && _pages.contains(page) && page->getParent() != this) {
        _pages.eraseObject(page);
        // The edge pages are plain pointers: never leave one to a page gone.
        _leftBoundaryChild = _pages.empty() ? nullptr : _pages.front();
        _rightBoundaryChild = _pages.empty() ? nullptr : _pages.back();
        _pagesDirty = true;
    }
}

void PageView::removeAllChildrenWithCleanup(bool cleanup)
{
    Layout::removeAllChildrenWithCleanup(cleanup);
    _pages.clear();
    _leftBoundaryChild = nullptr;
    _rightBoundaryChild = nullptr;
    _pagesDirty = true;
}

void PageView::setLayoutType(Type type)
{
    if (type != Type::ABSOLUTE) {
        log("PageView %s: layout type %d ignored; pages place themselves", getName().c_str(),
            static_cast<int>(type));
    }
}

void PageView::doLayout()
{
    Layout::doLayout();
    if (!_pagesDirty) {
        return;
    }
    const size_t count = _pages.size();
    if (count == 0) {
        _curPageIdx = 0;
    } else if (static_cast<size_t>(_curPageIdx) >= count) {
        _curPageIdx = static_cast<ptrdiff_t>(count) - 1;
    }
    const float width = _contentSize.width;
    for (size_t i = 0; i < count; ++i) {
        Layout* page = _pages.at(i);
        // The current page gets x = 0: with width 300 and index 1, three pages go to -300, 0 and
        // 300.
        page->setPosition(Vec2(width * static_cast<float>(static_cast<ptrdiff_t>(i) - _curPageIdx), 0.0f));
        page->setContentSize(_contentSize);
    }
    _leftBoundaryChild = count != 0 ? _pages.front() : nullptr;
    _rightBoundaryChild = count != 0 ? _pages.back() : nullptr;
    _pagesDirty = false;
}

void PageView::onSizeChanged()
{
    Layout::onSizeChanged();
    // scrollPages stops the last page's right edge here, so this has to follow the width.
    _rightBoundary = _contentSize.width;
    _pagesDirty = true;
}

// Turning

void PageView::setCurPageIndex(ptrdiff_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= _pages.size()) {
        log("PageView %s: no page %td among %zu; the page stays %td", getName().c_str(), index, _pages.size(),
            _curPageIdx);
        return;
    }
    // A slide still running would push the pages on from their new places.
    stopAutoScroll();
    _curPageIdx = index;
    const float width = _contentSize.width;
    for (size_t i = 0; i < _pages.size(); ++i) {
        _pages.at(i)->setPositionX(width * static_cast<float>(static_cast<ptrdiff_t>(i) - index));
    }
}

void PageView::scrollToPage(ptrdiff_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= _pages.size()) {
        log("PageView %s: no page %td among %zu to scroll to", getName().c_str(), index, _pages.size());
        return;
    }
    // The index changes before the slide, so getCurPageIndex already names the target while the
    // pages move. A page at x = 180 gives distance -180, speed 900 per second and direction LEFT;
    // one already at 0 gives distance 0, and the slide ends on the next update.
    _curPageIdx = index;
    const float x = _pages.at(static_cast<size_t>(index))->getPositionX();
    _autoScrollDistance = -x;
    _autoScrollSpeed = std::fabs(x) / kSlideTime;
    _autoScrollDirection = x < 0.0f ? Slide::RIGHT : Slide::LEFT;
    _isAutoScrolling = true;
}

void PageView::autoScroll(float dt)
{
    const float step = _autoScrollSpeed * dt;
    if (_autoScrollDirection == Slide::RIGHT) {
        // The last step covers just what is left, so the page lands on x = 0 without overshoot:
        // with 10 to go and a step of 14, the strip moves 10.
        if (_autoScrollDistance - step <= 0.0f) {
            scrollPages(_autoScrollDistance);
            stopAutoScroll();
        } else {
            _autoScrollDistance -= step;
            scrollPages(step);
        }
    } else {
        if (_autoScrollDistance + step >= 0.0f) {
            scrollPages(_autoScrollDistance);
            stopAutoScroll();
        } else {
            _autoScrollDistance += step;
            scrollPages(-step);
        }
    }
    // The slide is stopped before the event, so a handler can call scrollToPage and start a new
    // one.
    if (!_isAutoScrolling) {
        // Also when the view settled back on the page it showed.
        pageTurningEvent();
    }
}

void PageView::stopAutoScroll()
{
    _isAutoScrolling = false;
    _autoScrollDistance = 0.0f;
}

bool PageView::scrollPages(float dx)
{
    // After pages are added the edge pages can still be null until doLayout runs; nothing moves
    // until then.
    if (_pages.empty() || _leftBoundaryChild == nullptr || _rightBoundaryChild == nullptr) {
        return false;
    }
    if (_touchMoveDirection == Slide::RIGHT) {
        const float left = _leftBoundaryChild->getLeftBoundary();
        // With the first page at -20 and dx 50, the edge would land at 30, past 0, so the strip
        // moves 20 and the call returns false.
        if (left + dx >= _leftBoundary) {
            movePages(_leftBoundary - left);
            return false;
        }
    } else {
        const float right = _rightBoundaryChild->getRightBoundary();
        if (right + dx <= _rightBoundary) {
            movePages(_rightBoundary - right);
            return false;
        }
    }
    movePages(dx);
    return true;
}

void PageView::movePages(float dx)
{
    for (Layout* page : _pages) {
        page->setPositionX(page->getPositionX() + dx);
    }
}

void PageView::pageTurningEvent()
{
    if (_pageViewEventListener != nullptr && _pageViewEventSelector != nullptr) {
        (_pageViewEventListener->*_pageViewEventSelector)(this, EventType::TURNING);
    }
    if (_eventCallback) {
        // A copy is called, because the handler may replace _eventCallback and so destroy the
        // function while it runs.
        const EventCallback callback = _eventCallback;
        callback(this, EventType::TURNING);
    }
}

void PageView::addEventListenerPageView(Ref* target, PageViewEventSelector selector)
{
    _pageViewEventListener = target;
    _pageViewEventSelector = selector;
}

// Touches

void PageView::onTouchMoved(Touch* touch, Event* /*event*/)
{
    handleMoveLogic(touch);
    Widget* parent = getWidgetParent();
    if (parent != nullptr) {
        parent->interceptTouchEvent(TouchEventType::MOVED, this, touch);
    }
    fireTouchEvent(TouchEventType::MOVED);
}

void PageView::onTouchEnded(Touch* touch, Event* event)
{
    Layout::onTouchEnded(touch, event);
    handleReleaseLogic(touch);
}

void PageView::onTouchCancelled(Touch* touch, Event* event)
{
    Layout::onTouchCancelled(touch, event);
    handleReleaseLogic(touch);
}

void PageView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    if (!_enabled || !_touchEnabled) {
        return;
    }
    RefHold hold(this);
    switch (event) {
    case TouchEventType::BEGAN:
        break;
    case TouchEventType::MOVED:
        // Measured from where the touch began, not per step: from 100 to 104 nothing happens, at
        // 106 the drag starts. Only the latest step then moves the strip; the distance before it
        // is not caught up.
        if (std::fabs(sender->getTouchBeganPosition().x - touch->getLocation().x) > _childFocusCancelOffset) {
            // The child's release then reports CANCELED.
            sender->setHighlighted(false);
            handleMoveLogic(touch);
        }
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        handleReleaseLogic(touch);
        break;
    }
}

void PageView::handleMoveLogic(Touch* touch)
{
    const float dx = touch->getLocation().x - touch->getPreviousLocation().x;
    // A purely vertical step keeps the former direction, and with it the edge that scrollPages
    // checks.
    if (dx < 0.0f) {
        _touchMoveDirection = Slide::LEFT;
    } else if (dx > 0.0f) {
        _touchMoveDirection = Slide::RIGHT;
    }
    scrollPages(dx);
}

void PageView::handleReleaseLogic(Touch* /*touch*/)
{
    const Layout* page = getPage(_curPageIdx);
    if (page == nullptr) {
        return;
    }
    const float x = page->getPositionX();
    // Width 300 gives 50: a page released at -60 turns to the next one, at -40 it slides back.
    // Where there is no neighbour the strip is put straight back, without slide or event. A tap on
    // a resting page leaves x at 0 and starts a slide of no length, which still ends in the event.
    const float threshold = _contentSize.width * kTurnFraction;
    const ptrdiff_t last = static_cast<ptrdiff_t>(_pages.size()) - 1;
    // A view without width turns nothing.
    if (x < 0.0f && x <= -threshold) {
        if (_curPageIdx >= last) {
            scrollPages(-x);
        } else {
            scrollToPage(_curPageIdx + 1);
        }
    } else if (x > 0.0f && x >= threshold) {
        if (_curPageIdx <= 0) {
            scrollPages(-x);
        } else {
            scrollToPage(_curPageIdx - 1);
        }
    } else {
        scrollToPage(_curPageIdx);
    }
}

// Cloning

void PageView::copyClonedWidgetChildren(Widget* widget)
{
    auto* model = dynamic_cast<PageView*>(widget);
    if (model == nullptr) {
        Layout::copyClonedWidgetChildren(widget);
        return;
    }
    for (Layout* page : model->_pages) {
        // Going through addPage puts the clone into _pages as well as among the children; the
        // model's other children are not cloned here.
        addPage(dynamic_cast<Layout*>(page->clone()));
    }
}

void PageView::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<PageView*>(widget);
    if (model == nullptr) {
        return;
    }
    Layout::copySpecialProperties(model);
    // The page index is not copied, so a fresh clone starts on its first page. The listener target
    // is shared without being retained and has to outlive the clone as well.
    _eventCallback = model->_eventCallback;
    _pageViewEventListener = model->_pageViewEventListener;
    _pageViewEventSelector = model->_pageViewEventSelector;
}

} // namespace ui
} // namespace engine
