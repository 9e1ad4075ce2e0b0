// The common options every widget takes from its "options" object.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <functional>
#include <string>

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/WidgetReader.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "engine/widgets/Widget.h"
#include "tests/unit/editor-data/LayoutReaderFixture.h"

namespace {

using editor::WidgetReader;
using engine::Color3B;
using engine::Vec2;
using engine::ui::LayoutParameter;
using engine::ui::Widget;
using layouttest::sizeText;

// Runs option texts through the generic reader without building a tree. Each check gets a widget
// from read(), so a row of the table or a layout parameter test never sees values left over from
// an earlier one.
class WidgetReaderTest : public layouttest::LayoutReaderFixture {
protected:
    // A fresh widget (anchor (0.5, 0.5), scale 2, hidden: values the options may or may
    // not change) given the options by both steps of the generic reader.
    Widget* read(const std::string& options)
    {
        // The document lives only for this call, so the checks look at the widget alone. EXPECT is
        // used because a gtest ASSERT needs a function returning void; a parse error therefore
        // fails the test with the options text, but the reading still goes on.
        rapidjson::Document document;
        EXPECT_FALSE(document.Parse(options.c_str()).HasParseError()) << options;
        Widget* widget = Widget::create();
        // Set to false so that the "ignoreSize": true row can only pass if the option was really
        // read.
        widget->ignoreContentAdaptWithSize(false);
        widget->setScale(2.0f);
        widget->setVisible(false);
        // The common options and the colour options are two separate calls on the same shared
        // reader, and both get the whole options object. Leaving out the second would skip the
        // colour step.
        WidgetReader::getInstance()->setPropsFromJsonDictionary(widget, document);
        WidgetReader::getInstance()->setColorPropsFromJsonDictionary(widget, document);
        return widget;
    }
};

TEST_F(WidgetReaderTest, OptionsAndTheirDefaults)
{
    // Each row pairs an options text with the checks on the resulting widget. Opacity and colour
    // numbers wrap to one byte instead of being clamped: 300 gives 44 (300 - 256), -1 gives 255,
    // 256 gives 0 and 511 gives 255. A colour channel that is not given stays 255, so "colorR": 10
    // alone gives (10, 255, 255).
    const struct {
        const char* options;
        std::function<void(Widget*)> check;
    } cases[] = {
        {"{}",
            [](Widget* w) {
                // Only an absent name becomes "default". The next row shows that an empty string
                // is a name of its own and is kept.
                EXPECT_EQ(w->getName(), "default");
                // A missing scale is written as 1, not skipped: read() had set it to 2. Visibility
                // below behaves the other way and keeps what the widget had.
                EXPECT_EQ(w->getScaleX(), 1.0f);
                EXPECT_EQ(w->getScaleY(), 1.0f);
                EXPECT_FALSE(w->isVisible()); // untouched without "visible"
                // An anchor part that is not given keeps the widget's own value, so
                // "anchorPointX": 0 alone gives (0, 0.5) and "anchorPointY": 1 alone gives (0.5,
                // 1).
                EXPECT_EQ(w->getAnchorPoint(), Vec2(0.5f, 0.5f));
                EXPECT_EQ(w->getColor(), Color3B(255, 255, 255));
                EXPECT_EQ(w->getOpacity(), 255);
                EXPECT_EQ(sizeText(w->getContentSize()), sizeText(engine::Size(0.0f, 0.0f)));
                EXPECT_EQ(w->getLayoutParameter(), nullptr);
            }},
        {R"({"name": ""})", [](Widget* w) { EXPECT_EQ(w->getName(), ""); }},
        {R"({"name": "Button_ok", "tag": 12, "actiontag": 99, "touchAble": true, "ZOrder": 3, "visible": true})",
            [](Widget* w) {
                EXPECT_EQ(w->getName(), "Button_ok");
                EXPECT_EQ(w->getTag(), 12);
                EXPECT_EQ(w->getActionTag(), 99);
                EXPECT_TRUE(w->isTouchEnabled());
                EXPECT_EQ(w->getLocalZOrder(), 3);
                EXPECT_TRUE(w->isVisible());
            }},
        {R"({"x": 12.5, "y": -4, "scaleX": 0.5, "scaleY": 3, "rotation": 90, "width": 40, "height": 20})",
            [](Widget* w) {
                EXPECT_EQ(w->getPosition(), Vec2(12.5f, -4.0f));
                EXPECT_EQ(w->getScaleX(), 0.5f);
                EXPECT_EQ(w->getScaleY(), 3.0f);
                EXPECT_EQ(w->getRotation(), 90.0f);
                EXPECT_EQ(sizeText(w->getContentSize()), sizeText(engine::Size(40.0f, 20.0f)));
            }},
        {R"({"adaptScreen": true, "width": 10, "height": 10})",
            [](Widget* w) { EXPECT_EQ(sizeText(w->getContentSize()), sizeText(engine::Size(850.0f, 510.0f))); }},
        {R"({"adaptScreen": 1, "width": 10, "height": 10})",
            [](Widget* w) { EXPECT_EQ(sizeText(w->getContentSize()), sizeText(engine::Size(10.0f, 10.0f))); }},
        {R"({"sizeType": 1, "positionType": 1, "sizePercentX": 0.5, "sizePercentY": 0.25,
             "positionPercentX": 0.1, "positionPercentY": 0.9})",
            [](Widget* w) {
                // The number 1 selects PERCENT for size and position alike. The percent values are
                // fractions, so 0.5 stands for half of the parent.
                EXPECT_EQ(w->getSizeType(), Widget::SizeType::PERCENT);
                EXPECT_EQ(w->getPositionType(), Widget::PositionType::PERCENT);
                EXPECT_EQ(w->getSizePercent(), Vec2(0.5f, 0.25f));
                EXPECT_EQ(w->getPositionPercent(), Vec2(0.1f, 0.9f));
            }},
        {R"({"ignoreSize": true})", [](Widget* w) { EXPECT_TRUE(w->isIgnoreContentAdaptWithSize()); }},
        {R"({"opacity": 300})", [](Widget* w) { EXPECT_EQ(w->getOpacity(), 44); }},
        {R"({"opacity": -1})", [](Widget* w) { EXPECT_EQ(w->getOpacity(), 255); }},
        {R"({"colorR": 10})", [](Widget* w) { EXPECT_EQ(w->getColor(), Color3B(10, 255, 255)); }},
        {R"({"colorR": 256, "colorG": 511, "colorB": 0})", [](Widget* w) { EXPECT_EQ(w->getColor(), Color3B(0, 255, 0)); }},
        {R"({"anchorPointX": 0})", [](Widget* w) { EXPECT_EQ(w->getAnchorPoint(), Vec2(0.0f, 0.5f)); }},
        {R"({"anchorPointY": 1})", [](Widget* w) { EXPECT_EQ(w->getAnchorPoint(), Vec2(0.5f, 1.0f)); }},
        {R"({"anchorPointX": 0.25, "anchorPointY": 0.75})",
            [](Widget* w) { EXPECT_EQ(w->getAnchorPoint(), Vec2(0.25f, 0.75f)); }},
        {R"({"flipX": 1, "flipY": true})",
            [](Widget* w) {
                // A number is no JSON boolean, so 1 reads as false here while true works for
                // flipY. The "adaptScreen" rows above follow the same rule: true replaces the
                // given 10 x 10 by 850 x 510, and 1 leaves it at 10 x 10.
                EXPECT_FALSE(w->isFlippedX());
                EXPECT_TRUE(w->isFlippedY());
            }},
        // Wrong JSON types read as the defaults, never as garbage.
        {R"({"name": 5, "tag": "7", "x": "1", "scaleX": null, "width": 1e300, "visible": "yes"})",
            [](Widget* w) {
                EXPECT_EQ(w->getName(), "default");
                EXPECT_EQ(w->getTag(), 0);
                EXPECT_EQ(w->getPositionX(), 0.0f);
                EXPECT_EQ(w->getScaleX(), 1.0f);
                // 1e300 is a valid JSON number but far beyond the range of a float, so it counts
                // as unreadable and gives 0 rather than infinity.
                EXPECT_EQ(w->getContentSize().width, 0.0f);
                // read() hid the widget beforehand, so this shows that the string "yes" did not
                // make it visible.
                EXPECT_FALSE(w->isVisible());
            }},
    };
    for (const auto& c : cases) {
        // Adds the options text to any failure inside the lambda, whose own line would not tell
        // which row was being read.
        SCOPED_TRACE(c.options);
        c.check(read(c.options));
    }
}

TEST_F(WidgetReaderTest, LayoutParametersByType)
{
    // Types 0 and 3 lie on either side of the two known types, and the third value is a string
    // instead of an object. All three leave the widget without a layout parameter, even where a
    // margin is given.
    EXPECT_EQ(read(R"({"layoutParameter": {"type": 0, "marginLeft": 5}})")->getLayoutParameter(), nullptr);
    EXPECT_EQ(read(R"({"layoutParameter": {"type": 3}})")->getLayoutParameter(), nullptr);
    EXPECT_EQ(read(R"({"layoutParameter": "linear"})")->getLayoutParameter(), nullptr);

    // Type 1 makes the linear class and type 2, below, the relative one. The cast gives null both
    // for a missing parameter and for one of the other class, so the ASSERT after it covers both
    // cases before the pointer is used.
    auto* linear = dynamic_cast<engine::ui::LinearLayoutParameter*>(
        read(R"({"layoutParameter": {"type": 1, "gravity": 6, "marginTop": 3}})")->getLayoutParameter());
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->getGravity(), engine::ui::LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL);
    EXPECT_EQ(linear->getMargin().top, 3.0f);

    auto* relative = dynamic_cast<engine::ui::RelativeLayoutParameter*>(
        read(R"({"layoutParameter": {"type": 2, "relativeName": "me", "relativeToName": "other", "align": 5,
                 "marginLeft": 1, "marginTop": 2, "marginRight": 3, "marginDown": 4}})")
            ->getLayoutParameter());
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->getRelativeName(), "me");
    EXPECT_EQ(relative->getRelativeToWidgetName(), "other");
    EXPECT_EQ(relative->getAlign(), engine::ui::RelativeLayoutParameter::RelativeAlign::CENTER_IN_PARENT);
    // The margin takes left, top, right and bottom in that order, and "marginDown" fills the last.
    // Four different values would reveal any two sides being swapped.
    EXPECT_TRUE(relative->getMargin().equals(engine::ui::Margin(1.0f, 2.0f, 3.0f, 4.0f)));
}

TEST_F(WidgetReaderTest, ResourceNamesByKind)
{
    // Loading a file from "ui/" comes first because kind 0 puts the directory of the loaded layout
    // before the name. Without this step there would be no "ui/" to expect below.
    writeFile("ui/holder.ExportJson", layouttest::layoutFile(layouttest::node("Panel", "")));
    ASSERT_NE(reader()->widgetFromJsonFile("ui/holder.ExportJson"), nullptr);
    rapidjson::Document entry;
    entry.Parse(R"({"path": "a.png", "number": 3})");
    const WidgetReader* widgetReader = WidgetReader::getInstance();
    // Kind 0 turns "a.png" into "ui/a.png", kind 1 returns the name as written, and an unknown
    // kind such as 2 gives an empty string.
    EXPECT_EQ(widgetReader->resolveResourcePath(entry, "path", 0), "ui/a.png");
    EXPECT_EQ(widgetReader->resolveResourcePath(entry, "path", 1), "a.png");
    EXPECT_EQ(widgetReader->resolveResourcePath(entry, "path", 2), "");
    // A missing key gives an empty string even for kind 0, not the bare directory "ui/". The
    // number under the next key is treated the same way, as it is no string.
    EXPECT_EQ(widgetReader->resolveResourcePath(entry, "missing", 0), "");
    EXPECT_EQ(widgetReader->resolveResourcePath(entry, "number", 1), "");
}

TEST_F(WidgetReaderTest, TheGenericReaderIsOneObjectByNameAndDirectly)
{
    engine::ObjectFactory* factory = engine::ObjectFactory::getInstance();
    // createObject hands out the shared reader here instead of a new object. Asking twice shows
    // that the first call did not use it up or replace it.
    EXPECT_EQ(factory->createObject("WidgetReader"), WidgetReader::getInstance());
    EXPECT_EQ(factory->createObject("WidgetReader"), WidgetReader::getInstance());
}

} // namespace
