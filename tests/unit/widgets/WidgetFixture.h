#pragma once

#include <string>
#include <vector>

#include "engine/core/EventTouch.h"
#include "engine/director/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Widget.h"
#include "tests/support/SceneFixture.h"

namespace widgettest {

using engine::Size;
using engine::Vec2;
using engine::ui::Widget;
using Phase = engine::EventTouch::Phase;
using TouchType = Widget::TouchEventType;

inline const char* touchTypeName(TouchType type)
{
    switch (type) {
    case TouchType::BEGAN:
        return "BEGAN";
    case TouchType::MOVED:
        return "MOVED";
    case TouchType::ENDED:
        return "ENDED";
    case TouchType::CANCELED:
        return "CANCELED";
    }
    return "?";
}

// A running scene and one touch point fed through the Director's dispatcher.
class WidgetFixture : public testsupport::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Touch points reach GL coordinates through the projection.
        director->setProjection(engine::Director::Projection::_2D);
        scene = runScene();
        touchPoint = new engine::Touch();
    }

    void TearDown() override
    {
        touchPoint->release();
        SceneFixture::TearDown();
    }

    // A touch-enabled widget of the given size, centred at (x, y) in the parent.
    static Widget* addWidget(engine::Node* parent, float x, float y, float width, float height,
        const std::string& name = "")
    {
        Widget* widget = Widget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(width, height));
        widget->setPosition(Vec2(x, y));
        widget->setTouchEnabled(true);
        widget->setName(name);
        parent->addChild(widget);
        return widget;
    }

    // One touch phase at a point in GL coordinates (origin bottom-left).
    void touch(Phase phase, float x, float y)
    {
        touchPoint->setTouchPoint(0, x, director->getWinSize().height - y);
        engine::EventTouch event;
        event.setPhase(phase);
        event.setTouches({touchPoint});
        dispatcher()->dispatchEvent(&event);
    }

    void tap(float x, float y)
    {
        touch(Phase::BEGAN, x, y);
        touch(Phase::ENDED, x, y);
    }

    // Logs every touch event of the widget as "name:TYPE" (or "TYPE" without a name).
    void record(Widget* widget)
    {
        const std::string name = widget->getName();
        widget->addTouchEventListener([this, name](engine::Ref*, TouchType type) {
            events.push_back(name.empty() ? touchTypeName(type) : name + ":" + touchTypeName(type));
        });
    }

    engine::Scene* scene = nullptr;
    engine::Touch* touchPoint = nullptr;
    std::vector<std::string> events;
};

} // namespace widgettest
