#pragma once

#include <gtest/gtest.h>

#include <string>

#include <rapidjson/document.h>

#include "engine/editor-data/ActionManagerEx.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/widgets/Widget.h"
#include "tests/support/SceneFixture.h"

namespace uianimationtest {

using engine::Vec2;
using engine::ui::Widget;

// A running scene with a small widget tree (root tag 1, "panel" tag 2, "star" tag 7 inside
// the panel), layout "animation" objects parsed from text, and frame-exact time.
class UiAnimationFixture : public testsupport::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        root = widget(nullptr, 1);
        panel = widget(root, 2);
        star = widget(panel, 7);
        runScene()->addChild(root);
    }

    void TearDown() override
    {
        editor::ActionManagerEx::destroyInstance();
        editor::DictionaryHelper::destroyInstance();
        SceneFixture::TearDown();
    }

    static Widget* widget(Widget* parent, int actionTag)
    {
        Widget* made = Widget::create();
        made->setActionTag(actionTag);
        if (parent != nullptr) {
            parent->addChild(made);
        }
        return made;
    }

    // Parses the text into a document the test keeps; a broken text fails the test.
    const rapidjson::Value& json(const std::string& text)
    {
        document.Parse(text.c_str());
        EXPECT_FALSE(document.HasParseError()) << text;
        return document;
    }

    // One frame of the Director's loop, as far as actions and schedules go.
    void frame(float dt) { scheduler()->update(dt); }

    // Starts what was just run (an interval's first step only starts it), then lets the
    // seconds pass in frames of 0.1 s.
    void run(float seconds)
    {
        frame(0.0f);
        advance(seconds);
    }
    void advance(float seconds)
    {
        for (float t = 0.05f; t < seconds; t += 0.1f) {
            frame(0.1f);
        }
    }

    rapidjson::Document document;
    Widget* root = nullptr;
    Widget* panel = nullptr;
    Widget* star = nullptr;
};

// An "animation" object of one animation named "Animation0" with one track.
inline std::string oneTrack(int actionTag, const std::string& frames, const std::string& extra = "\"unittime\": 0.1")
{
    return R"({"actionlist": [{"name": "Animation0", )" + extra + R"(, "actionnodelist": [{"ActionTag": )"
        + std::to_string(actionTag) + R"(, "actionframelist": [)" + frames + "]}]}]}";
}

} // namespace uianimationtest
