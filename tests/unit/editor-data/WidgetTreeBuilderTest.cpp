// Building the tree: classes by name, readers by class name + "Reader", where children
// go, and what is skipped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/WidgetPropertiesReader.h"
#include "engine/editor-data/WidgetPropertiesReader0300.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/editor-data/LayoutReaderFixture.h"

namespace {

using engine::Ref;
using engine::Size;
using engine::Vec2;
using engine::ui::Widget;
using layouttest::layoutFile;
using layouttest::node;

// A widget class with a reader of its own, as every per-class reader is made: a
// WidgetReader subclass registered under the class name + "Reader".
class Gauge : public Widget {
public:
    // Called by the factory for the name "Gauge". The object is autoreleased, so the caller owns
    // no reference and a parent has to retain it to keep it.
    static Ref* createInstance() { return engine::createAutoreleased<Gauge>(); }
    std::string getDescription() const override { return "Gauge"; }
    // Starts at 0 and is filled only by GaugeReader, so the 7 expected by the test proves that
    // this reader ran.
    int level = 0;
};

// Shows the order a class reader follows: common options through the base class, then its own
// options, then the colour options. There is one shared object of it, so whatever it stores
// outlasts a single load and a single test.
class GaugeReader : public editor::WidgetReader {
public:
    void setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options) override
    {
        WidgetReader::setPropsFromJsonDictionary(widget, options);
        // The static_cast relies on this reader being chosen by the class name "Gauge", so the
        // widget must be a Gauge; nothing checks it here.
        static_cast<Gauge*>(widget)->level = editor::DictionaryHelper::getInstance()->getIntValue(options, "level");
        setColorPropsFromJsonDictionary(widget, options);
        ++calls;
    }
    // Counts over the life of the shared reader, so a test has to set it to 0 before it loads.
    int calls = 0;
};

// These two objects enter their names in the factory during static initialisation, before a test
// runs. "Gauge" makes a new widget on each call, while "GaugeReader" returns the one shared
// reader.
const engine::ObjectFactory::TypeEntry s_gauge("Gauge", &Gauge::createInstance);
const engine::ObjectFactory::TypeEntry s_gaugeReader("GaugeReader", &editor::SharedReader<GaugeReader>::create);

// An ImageView of 100 x 40 anchored at its centre, holding the child.
std::string imageHolding(const std::string& child)
{
    // With this size and anchor, the anchor lies at (50, 20) from the lower left corner. The
    // placement tests below rely on that offset.
    return node("ImageView",
        R"("name": "image", "ignoreSize": false, "width": 100, "height": 40, "anchorPointX": 0.5, "anchorPointY": 0.5)",
        child);
}

class WidgetTreeBuilderTest : public layouttest::LayoutReaderFixture {
protected:
    // The fixed file name matters to the tests that look for log messages, which begin with
    // "t.ExportJson". The result may be null, so each test asserts it before use.
    Widget* loadTree(const std::string& tree) { return load("t.ExportJson", layoutFile(tree)); }
};

TEST_F(WidgetTreeBuilderTest, ChildrenOfPlainWidgetsArePlacedFromTheParentsAnchor)
{
    const std::string button = node("Button", R"("name": "button", "x": 10, "y": 10)");
    // The same button text goes under an image and under a panel, so any difference in position
    // comes from the parent's class alone.
    Widget* root = loadTree(node("Panel", R"("name": "root", "width": 300, "height": 200)",
        imageHolding(button) + "," + node("Panel", R"("name": "panel", "width": 100, "height": 40)", button)));
    ASSERT_NE(root, nullptr);
    Widget* image = find(root, "image");
    ASSERT_NE(image, nullptr);
    // The search starts at the image, not at the root, because both buttons have the same name.
    Widget* underImage = find(image, "button");
    ASSERT_NE(underImage, nullptr);
    EXPECT_EQ(underImage->getParent(), image);
    // The parent's anchor offset is added to the given position: 10 + 0.5 * 100 = 60 and 10 + 0.5
    // * 40 = 30. A panel, checked below, adds nothing, so its button stays at (10, 10).
    EXPECT_EQ(underImage->getPosition(), Vec2(60.0f, 30.0f));
    Widget* underPanel = find(find(root, "panel"), "button");
    ASSERT_NE(underPanel, nullptr);
    EXPECT_EQ(underPanel->getPosition(), Vec2(10.0f, 10.0f));
}

TEST_F(WidgetTreeBuilderTest, PercentPositionsUnderPlainWidgetsGainTheAnchorToo)
{
    const std::string child = node("Button",
        R"("name": "child", "positionType": 1, "positionPercentX": 0.2, "positionPercentY": 0.2, "x": 4, "y": 2)");
    // A root with a size of its own: no size change ripples down and re-places the child.
    Widget* root = loadTree(node("Panel", R"("name": "root", "width": 300, "height": 200)", imageHolding(child)));
    ASSERT_NE(root, nullptr);
    Widget* placed = find(root, "child");
    ASSERT_NE(placed, nullptr);
    // The parent's anchor is added to the fraction as well: 0.2 + 0.5 = 0.7. The small tolerance
    // allows for float rounding.
    EXPECT_NEAR(placed->getPositionPercent().x, 0.7f, 1e-6f);
    EXPECT_NEAR(placed->getPositionPercent().y, 0.7f, 1e-6f);
    // Right after loading, the position still comes from "x" and "y" plus the anchor offset: 4 +
    // 50 = 54 and 2 + 20 = 22. The percent takes over only with the size change below.
    EXPECT_EQ(placed->getPosition(), Vec2(54.0f, 22.0f));
    // A size change of the parent places it by the percent: 70 % of 100 x 40.
    placed->getWidgetParent()->setContentSize(Size(100.0f, 40.0f));
    EXPECT_EQ(placed->getPosition(), Vec2(70.0f, 28.0f));
}

TEST_F(WidgetTreeBuilderTest, PageViewsTakePanelsAsPagesAndListViewsTakeItems)
{
    // The capture has to exist before the tree is loaded, since the message about the skipped
    // button is logged while building.
    testsupport::LogCapture log;
    const std::string pages = node("Panel", R"("name": "page1")") + "," + node("Button", R"("name": "notPage")")
        + "," + node("Panel", R"("name": "page2")");
    const std::string items = node("Panel", R"("name": "item1")") + "," + node("Button", R"("name": "item2")");
    Widget* root = loadTree(node("Panel", R"("name": "root")",
        node("PageView", R"("name": "pages", "width": 100, "height": 100)", pages) + ","
            + node("ListView", R"("name": "list", "width": 100, "height": 100)", items)));
    ASSERT_NE(root, nullptr);

    auto* pageView = dynamic_cast<engine::ui::PageView*>(find(root, "pages"));
    ASSERT_NE(pageView, nullptr);
    // Asserted rather than expected, because the lines below fetch pages by index. The button
    // stood between the two panels, so "page2" moves up to index 1 and leaves no gap.
    ASSERT_EQ(pageView->getPages().size(), 2u);
    EXPECT_EQ(pageView->getPage(0)->getName(), "page1");
    EXPECT_EQ(pageView->getPage(1)->getName(), "page2");
    // The rejected button is nowhere under the root, so it was not added to the page view as an
    // ordinary child either.
    EXPECT_EQ(find(root, "notPage"), nullptr);
    EXPECT_TRUE(log.contains("\"notPage\" in page view \"pages\" is no panel, so no page; skipped"));

    auto* listView = dynamic_cast<engine::ui::ListView*>(find(root, "list"));
    ASSERT_NE(listView, nullptr);
    // A list view takes a child of any class seen here, so the button that would be no page is an
    // item.
    ASSERT_EQ(listView->getItems().size(), 2u);
    EXPECT_EQ(listView->getItem(0)->getName(), "item1");
    EXPECT_EQ(listView->getItem(1)->getName(), "item2");
}

TEST_F(WidgetTreeBuilderTest, ChildrenKeepTheirOrderZOrderTagAndName)
{
    Widget* root = loadTree(node("Panel", R"("name": "root")",
        node("Panel", R"("name": "a", "tag": 1, "ZOrder": 2)") + "," + node("Panel", R"("name": "b", "tag": 2)") + ","
            + node("Panel", R"("name": "c", "tag": 3)")));
    ASSERT_NE(root, nullptr);
    std::vector<std::string> names;
    // The children stand in file order even though "a" has the highest ZOrder. Each is written as
    // name:tag:ZOrder, so "a" gives "a:1:2", while "b" and "c" show the default ZOrder 0.
    for (engine::Node* child : root->getChildren()) {
        names.push_back(child->getName() + ":" + std::to_string(child->getTag()) + ":"
            + std::to_string(child->getLocalZOrder()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a:1:2", "b:2:0", "c:3:0"}));
}

TEST_F(WidgetTreeBuilderTest, NodesThatMakeNoWidgetAreSkippedWithTheirChildren)
{
    testsupport::LogCapture log;
    const std::string lost = node("Panel", R"("name": "lost")");
    // Only the last of the six entries can become a widget. Before it come two classes that make
    // none, an object without "classname", a number and a null, so the count of 1 also shows that
    // bad entries do not end the loop over the children.
    Widget* root = loadTree(node("Panel", R"("name": "root")",
        node("DragPanel", R"("name": "drag")", lost) + "," + node("NoSuchWidget", R"("name": "none")", lost) + ","
            + R"({"options": {"name": "nameless"}}, 7, null, )" + node("Panel", R"("name": "kept")")));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_NE(find(root, "kept"), nullptr);
    // The children of a skipped node are dropped with it, not moved up to the nearest parent that
    // was built.
    EXPECT_EQ(find(root, "lost"), nullptr);
    EXPECT_TRUE(log.contains("t.ExportJson: class \"DragPanel\" makes no widget"));
    EXPECT_TRUE(log.contains("t.ExportJson: class \"NoSuchWidget\" makes no widget"));
    EXPECT_TRUE(log.contains("t.ExportJson: a node without \"classname\" is skipped"));
}

TEST_F(WidgetTreeBuilderTest, ChildrenThatAreNoArrayAndOptionsThatAreNoObjectReadAsAbsent)
{
    // The options are an array and the children a single object, so both have the wrong JSON type.
    // The panel is still built, with the default name and no children, as if neither key were
    // there.
    Widget* root = loadTree(
        R"({"classname": "Panel", "options": [1, 2], "children": {"classname": "Panel"}})");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "default");
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(WidgetTreeBuilderTest, EditorClassNamesMapToWidgetClasses)
{
    // Names with no different class name come back unchanged, as for "DragPanel" and "ImageView".
    // Getting a name here does not mean a widget can be made: "DragPanel" maps to itself, yet
    // builds nothing in the test above.
    const struct {
        const char* editorName;
        const char* className;
    } cases[] = {
        {"Panel", "Layout"},
        {"Label", "Text"},
        {"LabelAtlas", "TextAtlas"},
        {"DragPanel", "DragPanel"},
        {"ImageView", "ImageView"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editor::WidgetPropertiesReader::getWidgetClassName(c.editorName), c.className);
    }
    Widget* root = loadTree(node("Panel", R"("name": "root")", node("TextButton", R"("name": "old")")));
    ASSERT_NE(root, nullptr);
    // "TextButton" is checked by building it, and the result is an ordinary Button. A missing
    // widget fails here too, because casting a null pointer gives null.
    EXPECT_NE(dynamic_cast<engine::ui::Button*>(find(root, "old")), nullptr);
    EXPECT_NE(dynamic_cast<engine::ui::Layout*>(root), nullptr);
}

TEST_F(WidgetTreeBuilderTest, AClassReaderRegisteredByNameReadsItsNodes)
{
    // This is the very object the factory returns for "GaugeReader", which is why its counter can
    // be read after loading.
    GaugeReader* gaugeReader = editor::SharedReader<GaugeReader>::get();
    gaugeReader->calls = 0;
    Widget* root = loadTree(node("Panel", R"("name": "root")",
        node("Gauge", R"("name": "gauge", "level": 7, "opacity": 128, "x": 3)")));
    ASSERT_NE(root, nullptr);
    auto* gauge = dynamic_cast<Gauge*>(find(root, "gauge"));
    ASSERT_NE(gauge, nullptr);
    // One call for one gauge node: the root panel does not go through this reader, and the gauge
    // does not go through it twice.
    EXPECT_EQ(gaugeReader->calls, 1);
    EXPECT_EQ(gauge->level, 7);
    EXPECT_EQ(gauge->getOpacity(), 128);
    EXPECT_EQ(gauge->getPositionX(), 3.0f);
    EXPECT_EQ(editor::WidgetPropertiesReader::createReaderByName("GaugeReader"), gaugeReader);
    // A name registered with something that is no reader gives no reader.
    EXPECT_EQ(editor::WidgetPropertiesReader::createReaderByName("Gauge"), nullptr);
    // An unregistered name ends in null, just like a name registered for something else, so a
    // caller needs only one check.
    EXPECT_EQ(editor::WidgetPropertiesReader::createReaderByName("NoSuchReader"), nullptr);
}

TEST_F(WidgetTreeBuilderTest, BuiltInClassesGetTheCommonAndColourOptions)
{
    Widget* root = loadTree(node("Panel", R"("name": "root")",
        node("Button", R"("name": "b", "x": 7, "y": 8, "tag": 9, "opacity": 100, "anchorPointX": 0, "visible": false)")));
    ASSERT_NE(root, nullptr);
    Widget* button = find(root, "b");
    ASSERT_NE(button, nullptr);
    // The position is unchanged because the parent is a panel, which adds no anchor offset to its
    // children.
    EXPECT_EQ(button->getPosition(), Vec2(7.0f, 8.0f));
    EXPECT_EQ(button->getTag(), 9);
    EXPECT_EQ(button->getOpacity(), 100);
    EXPECT_EQ(button->getAnchorPoint(), Vec2(0.0f, 0.5f));
    EXPECT_FALSE(button->isVisible());
}

TEST_F(WidgetTreeBuilderTest, ColourAndOpacityReachEveryLevelBelow)
{
    // Each level halves one channel and the opacity: what shows is the product down the tree.
    Widget* root = loadTree(node("Panel", R"("name": "root", "colorR": 128, "opacity": 128)",
        node("Panel", R"("name": "middle", "colorG": 128, "opacity": 128)",
            node("ImageView", R"("name": "leaf", "colorB": 128, "opacity": 128)") + ","
                + node("Button", R"("name": "plain")"))));
    ASSERT_NE(root, nullptr);
    // The expected values are the displayed ones, multiplied down the tree with 255 as one. For
    // the opacity, 128 * 128 / 255 gives 64 at "middle", and 64 * 128 / 255 gives 32 at "leaf".
    // "plain" sets nothing itself and so shows exactly what "middle" shows.
    const struct {
        const char* name;
        engine::Color3B color;
        uint8_t opacity;
    } levels[] = {
        {"root", engine::Color3B(128, 255, 255), 128},
        {"middle", engine::Color3B(128, 128, 255), 64},
        {"leaf", engine::Color3B(128, 128, 128), 32},
        {"plain", engine::Color3B(128, 128, 255), 64},
    };
    for (const auto& level : levels) {
        SCOPED_TRACE(level.name);
        Widget* widget = find(root, level.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->getDisplayedColor(), level.color);
        EXPECT_EQ(widget->getDisplayedOpacity(), level.opacity);
        // The widget's own image shows the same.
        engine::Node* image = widget->getVirtualRenderer();
        // A widget may have no separate image, or return itself as the renderer; then there is
        // nothing further to compare.
        if (image != nullptr && image != widget) {
            EXPECT_EQ(image->getDisplayedColor(), level.color);
            EXPECT_EQ(image->getDisplayedOpacity(), level.opacity);
        }
    }
}

TEST_F(WidgetTreeBuilderTest, DeepNestingStopsAtTheDepthLimit)
{
    // Has to stay above kMaxTreeDepth, or the limit would not be reached and neither check at the
    // end could hold.
    const int levels = 3000;
    std::string tree;
    for (int i = 0; i < levels; ++i) {
        tree += R"({"classname": "Panel", "options": {"name": "p)" + std::to_string(i) + R"("}, "children": [)";
    }
    // Closes as many arrays and objects as the loop above opened, so the text is valid JSON and
    // only its depth is unusual.
    for (int i = 0; i < levels; ++i) {
        tree += "]}";
    }
    testsupport::LogCapture log;
    Widget* root = loadTree(tree);
    // Reaching the limit does not fail the load: the levels above it are kept and the root is
    // returned.
    ASSERT_NE(root, nullptr);
    // Starts at 1 because the root counts as a level. Each panel has at most one child, so
    // following the first child measures the whole depth.
    int depth = 1;
    for (engine::Node* node = root; !node->getChildren().empty(); node = node->getChildren().at(0)) {
        ++depth;
    }
    EXPECT_EQ(depth, editor::WidgetPropertiesReader0300::kMaxTreeDepth);
    EXPECT_TRUE(log.contains("nested deeper than"));
}

} // namespace
