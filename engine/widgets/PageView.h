#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/core/Vector.h"
#include "engine/widgets/Layout.h"

namespace engine {

class Touch;

namespace ui {

// Full-size pages side by side in a horizontal strip. The player drags the strip; at
// release it settles on the next, the previous or the same page in a short slide and
// then reports TURNING. Drags that begin on widgets inside a page turn pages too once
// they move more than 5 points sideways.
class PageView : public Layout {
public:
    enum class EventType {
        TURNING = 0,
    };
    using EventCallback = std::function<void(Ref*, EventType)>;
    // Old-style callback: a member function of a target that is not retained.
    using PageViewEventSelector = void (Ref::*)(Ref*, EventType);

    static PageView* create();
    static Ref* createInstance() { return create(); }

    PageView();
    ~PageView() override;

    std::string getDescription() const override { return "PageView"; }
    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    // Pages taken out of the view are pages no more.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // The pages place themselves: the type stays absolute.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override { return Type::ABSOLUTE; }
    // Places and sizes the pages when they or the view changed.
    void doLayout() override;

    // A page already shown, or none, is refused.
    void addPage(Layout* page);
    void removePage(Layout* page);
    void removeAllPages();
    const Vector<Layout*>& getPages() const { return _pages; }
    Layout* getPage(ptrdiff_t index) const;

    // Slides to the page (0.2 s) and then reports TURNING.
    void scrollToPage(ptrdiff_t index);
    // Shows the page at once, without an event.
    void setCurPageIndex(ptrdiff_t index);
    ptrdiff_t getCurPageIndex() const { return _curPageIdx; }

    void addEventListenerPageView(Ref* target, PageViewEventSelector selector);
    void addEventListener(const EventCallback& callback) { _eventCallback = callback; }

    // Moves every page sideways, but no first page right of the view's left edge and no
    // last page left of its right edge (the edge the last drag step moved towards);
    // false when an edge stopped it.
    bool scrollPages(float dx);
    bool isAutoScrolling() const { return _isAutoScrolling; }

protected:
    void onSizeChanged() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);

private:
    enum class Slide {
        // The pages move left.
        LEFT = 0,
        RIGHT = 1,
    };

    void movePages(float dx);
    void autoScroll(float dt);
    void stopAutoScroll();
    void pageTurningEvent();

    bool _isAutoScrolling = false;
    // Points still to go; positive moves the pages right.
    float _autoScrollDistance = 0.0f;
    float _autoScrollSpeed = 0.0f;
    Slide _autoScrollDirection = Slide::LEFT;
    ptrdiff_t _curPageIdx = 0;
    Vector<Layout*> _pages;
    // The way the last sideways drag step went.
    Slide _touchMoveDirection = Slide::LEFT;
    Widget* _leftBoundaryChild = nullptr;
    Widget* _rightBoundaryChild = nullptr;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    // A child's press is cancelled once the finger is this far sideways from where it began.
    float _childFocusCancelOffset = 5.0f;
    bool _pagesDirty = true;
    Ref* _pageViewEventListener = nullptr; // not retained
    PageViewEventSelector _pageViewEventSelector = nullptr;
    EventCallback _eventCallback;
};

// Turns `&MyClass::onPageTurn` into a PageView::PageViewEventSelector.
template <class T>
PageView::PageViewEventSelector pageViewEventSelector(void (T::*method)(Ref*, PageView::EventType))
{
    return static_cast<PageView::PageViewEventSelector>(method);
}

} // namespace ui
} // namespace engine
