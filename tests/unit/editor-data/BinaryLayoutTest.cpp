// Binary layouts build the trees of their JSON twins, with the binary form's own rules
// for names, working values, resource names and animation key order.

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/director/Director.h"
#include "engine/editor-data/ActionMoveFrame.h"
#include "engine/editor-data/ActionTintFrame.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/editor-data/WidgetPropertiesReader0300.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "tests/support/LayoutBinaryWriter.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/editor-data/LayoutReaderFixture.h"

namespace {

using engine::Size;
using engine::Vec2;
using engine::ui::Widget;
using layouttest::layoutFile;
using layouttest::node;

// Every widget class of the editor under one panel, with options every class shares.
std::string allClassesTree()
{
    // The position in this list is the widget's tag, so Button has tag 1 and DragPanel tag 15. The
    // options below are computed from that tag, and a new class is best added at the end so that
    // the values of the others stay as they are.
    const char* classes[] = {"Button", "CheckBox", "ImageView", "Label", "LabelAtlas", "LabelBMFont", "LoadingBar",
        "Slider", "TextField", "Panel", "ScrollView", "ListView", "PageView", "TextArea", "DragPanel"};
    std::string children;
    int tag = 1;
    for (const char* classname : classes) {
        // The values differ from widget to widget, so a mix-up between siblings shows in the
        // comparison. ImageView, the third, gets x 3, y 6, width 13, ZOrder 3 and is hidden
        // because 3 % 3 is 0; Label, the fourth, gets x 4, y 8, width 14, ZOrder 0 and is visible.
        const std::string n = std::to_string(tag);
        const std::string options = R"("name": ")" + std::string(classname) + R"(", "tag": )" + n
            + R"(, "ignoreSize": false, "x": )" + n + R"(, "y": )" + std::to_string(tag * 2) + R"(, "width": )"
            + std::to_string(10 + tag) + R"(, "height": 20, "visible": )" + (tag % 3 == 0 ? "false" : "true")
            + R"(, "anchorPointX": 0.5, "anchorPointY": 0.25, "ZOrder": )" + std::to_string(tag % 4);
        // Each widget holds a panel, so children of every parent kind are placed too.
        const std::string inner = node("Panel",
            R"("name": "in)" + std::string(classname) + R"(", "tag": 100, "x": 3, "y": 4, "width": 5, "height": 6)");
        // The separator goes in front of each node but the first, which leaves no trailing comma
        // for the JSON parser to refuse.
        children += std::string(children.empty() ? "" : ", ") + node(classname, options, inner);
        ++tag;
    }
    // Binary options set only the keys they hold: the root names its tag, as the JSON
    // form gives an absent one 0.
    return node("Panel", R"("name": "root", "tag": 0, "width": 0, "height": 0)", children);
}

// Name, tag, position, size and visibility of every widget, depth first.
void describe(engine::Node* node, std::ostringstream& out, int depth)
{
    // A node that is no widget writes no line, but its children are still visited one level
    // deeper. A widget below such a node is therefore indented by its real depth in the tree.
    if (auto* widget = dynamic_cast<Widget*>(node)) {
        out << std::string(static_cast<size_t>(depth), ' ') << widget->getName() << " tag " << widget->getTag()
            << " at " << widget->getPosition().x << "," << widget->getPosition().y << " size "
            << layouttest::sizeText(widget->getContentSize()) << (widget->isVisible() ? "" : " hidden") << "\n";
    }
    // Children are written in the order the node holds them, so two trees with the same widgets in
    // another order give different texts.
    for (engine::Node* child : node->getChildren()) {
        describe(child, out, depth + 1);
    }
}

// Starts the walk at depth 0, so the root's line has no indent. The result is one text, which lets
// a single EXPECT_EQ compare whole trees and print both on failure.
std::string describe(Widget* root)
{
    std::ostringstream out;
    describe(root, out, 0);
    return out.str();
}

// Adds the binary path to the shared fixture: JSON text is turned into a binary file in memory,
// loaded and built, without a file on disk.
class BinaryLayoutTest : public layouttest::LayoutReaderFixture {
protected:
    // Builds the binary twin of a layout file's JSON text.
    Widget* buildBinary(const std::string& json, const std::string& fileName = "ui/twin.csb", bool compressed = false)
    {
        // The bytes and the loader live only until this method returns, while the tests go on
        // reading the tree. What they check must therefore be held by the widgets themselves.
        const std::vector<unsigned char> file = testsupport::layoutBinaryFromJson(json, compressed);
        editor::LayoutBinaryLoader loader;
        // A buffer the loader refuses gives null, the same result as a tree without a usable root.
        // Tests that expect a tree assert on null before they use it.
        if (!loader.initWithBuffer(file.data(), file.size(), fileName)) {
            return nullptr;
        }
        // The builder is reference counted and starts with the one reference of new, which the
        // release below gives back. The root has to be fetched before that, and it outlives the
        // builder.
        auto* builder = new editor::WidgetPropertiesReader0300();
        Widget* root = builder->createWidgetFromBinary(loader, *loader.getRootNode(), fileName);
        builder->release();
        return root;
    }

    static Widget* child(Widget* root, const std::string& name) { return find(root, name); }
};

// The JSON tree is built once and serves as the expected text for both the stored and the
// compressed binary. A class that one form skips must be skipped by the other as well, or the
// texts differ.
TEST_F(BinaryLayoutTest, BinaryAndJsonTwinsOfEveryClassBuildTheSameTree)
{
    const std::string json = layoutFile(allClassesTree());
    Widget* fromJson = load("ui/all.ExportJson", json);
    ASSERT_NE(fromJson, nullptr);
    for (const bool compressed : {false, true}) {
        Widget* fromBinary = buildBinary(json, "ui/all.csb", compressed);
        ASSERT_NE(fromBinary, nullptr);
        EXPECT_EQ(describe(fromBinary), describe(fromJson)) << (compressed ? "compressed" : "stored");
        // The empty root takes the design size in both forms.
        EXPECT_EQ(layouttest::sizeText(fromBinary->getContentSize()), "850.000000 x 510.000000");
    }
}

// Four children of one root each test one rule. Their order matters: "after" follows "wide", which
// has both a width and the screen adaptation that must not leak into its successor.
TEST_F(BinaryLayoutTest, NamesAndWorkingValuesFollowTheBinaryRules)
{
    const std::string json = layoutFile(node("Panel", R"("name": "root", "width": 30, "height": 30)",
        node("Panel", R"("name": "", "tag": 1)") + ", "
            + node("Panel", R"("name": "wide", "width": 100, "height": 50, "adaptScreen": true)") + ", "
            + node("Panel", R"("name": "after", "height": 7)") + ", "
            + node("Panel", R"("name": "tinted", "colorR": 10, "opacity": 300, "flipX": 1)")));
    Widget* root = buildBinary(json);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildByTag(1)->getName(), "default") << "an empty name is \"default\"";
    // With "adaptScreen" set, the design size replaces the written 100 x 50.
    EXPECT_EQ(layouttest::sizeText(child(root, "wide")->getContentSize()), "850.000000 x 510.000000");
    // Nothing of the widget before carries over: no width is width 0, no adaptation.
    EXPECT_EQ(layouttest::sizeText(child(root, "after")->getContentSize()), "0.000000 x 7.000000");
    Widget* tinted = child(root, "tinted");
    // Only red is written, as 10. Green and blue are absent from the options and come out as 255.
    EXPECT_EQ(tinted->getColor(), engine::Color3B(10, 255, 255));
    // 300 does not fit in a byte and is not held at 255: its low eight bits remain, 300 - 256 =
    // 44.
    EXPECT_EQ(tinted->getOpacity(), 44);
    EXPECT_TRUE(tinted->isFlippedX()) << "binary booleans are the number 1";
}

// "type" picks the class of the parameter: 1 gives a linear one, 2 a relative one and 0 none at
// all, even when a gravity is written beside it. In "linear" the type comes after the gravity and
// the margin, so these values must not depend on the type being read first.
TEST_F(BinaryLayoutTest, LayoutParametersTakeTheTypeAndTheMargins)
{
    const std::string json = layoutFile(node("Panel", R"("name": "root")",
        node("Button", R"("name": "linear", "layoutParameter": {"gravity": 2, "marginLeft": 4, "type": 1})") + ", "
            + node("Button", R"("name": "relative", "layoutParameter": {"type": 2, "relativeName": "me",
                "relativeToName": "you", "align": 3, "marginDown": 5})")
            + ", " + node("Button", R"("name": "none", "layoutParameter": {"type": 0, "gravity": 2})")));
    Widget* root = buildBinary(json);
    ASSERT_NE(root, nullptr);
    // The cast also checks the class: a parameter of another kind gives null, and the assertion
    // stops the test before the pointer is used.
    auto* linear = dynamic_cast<engine::ui::LinearLayoutParameter*>(child(root, "linear")->getLayoutParameter());
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(static_cast<int>(linear->getGravity()), 2);
    EXPECT_EQ(linear->getMargin().left, 4.0f);
    auto* relative = dynamic_cast<engine::ui::RelativeLayoutParameter*>(child(root, "relative")->getLayoutParameter());
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->getRelativeName(), "me");
    EXPECT_EQ(relative->getRelativeToWidgetName(), "you");
    EXPECT_EQ(static_cast<int>(relative->getAlign()), 3);
    // The file's "marginDown" is the bottom side of the margin.
    EXPECT_EQ(relative->getMargin().bottom, 5.0f);
    EXPECT_EQ(child(root, "none")->getLayoutParameter(), nullptr);
}

TEST_F(BinaryLayoutTest, ResourceNamesOfTwoCharactersOrFewerAreNoNames)
{
    reader()->widgetFromJsonFile("ui/none.ExportJson"); // sets the reader's folder to ui/
    // The kind handed to the call decides how a name is resolved. Kind 0 puts the reader's folder
    // in front, so "abc.png" becomes "ui/abc.png"; kind 1 leaves the name as written; kind 2 gives
    // an empty text. "ab" has only two characters and is empty even for kind 0.
    const struct {
        const char* name;
        int kind;
        const char* expected;
    } cases[] = {
        {"ab", 0, ""},
        {"abc.png", 0, "ui/abc.png"},
        {"abc.png", 1, "abc.png"},
        {"abc.png", 2, ""},
    };
    for (const auto& c : cases) {
        // The file is no layout, just a root with one "entry" object, which is enough for the
        // loader. Its "resourceType" is 0 in every case, so the differing results come from the
        // argument alone.
        const std::vector<unsigned char> file = testsupport::layoutBinaryFromJson(
            std::string(R"({"entry": {"path": ")") + c.name + R"(", "resourceType": 0}})");
        editor::LayoutBinaryLoader loader;
        ASSERT_TRUE(loader.initWithBuffer(file.data(), file.size()));
        const editor::LayoutBinaryNode* entry = loader.getRootNode()->findChild(loader, "entry");
        EXPECT_EQ(editor::WidgetReader::getInstance()->resolveResourcePath(loader, *entry, c.kind), c.expected)
            << c.name << " kind " << c.kind;
    }
}

// A child that cannot be made is left out without failing the whole tree, whereas a missing root
// fails it.
TEST_F(BinaryLayoutTest, NodesWithoutAClassAreSkippedAndATreeIsRequired)
{
    testsupport::LogCapture log;
    // One child has options but no "classname", the other names a class that does not exist.
    // Neither may end up under the root.
    Widget* root = buildBinary(layoutFile(node("Panel", R"("name": "root")",
        R"({"options": {"name": "nameless"}}, )" + node("NoSuchClass", R"("name": "x")"))));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->getChildren().empty());
    EXPECT_TRUE(log.contains("without \"classname\""));
    // Here "widgetTree" is an array of numbers and so offers no root object; the result is null
    // and the reason is logged.
    EXPECT_EQ(buildBinary(R"({"designWidth": 10, "widgetTree": [1, 2]})"), nullptr);
    EXPECT_TRUE(log.contains("no root widget"));
}

// The order of the keys inside a frame is part of this test data, since each value is read with
// what came before it. The second frame deliberately puts "positiony" ahead of "frameid"; sorting
// its keys would change the expected results.
const char kAnimation[] = R"("animation": {"actionlist": [{"name": "show", "loop": true, "unittime": 0.5,
    "actionnodelist": [{"ActionTag": 7, "actionframelist": [
        {"frameid": 0, "positionx": 10, "positiony": 20, "colorg": 30, "colorr": 40},
        {"positiony": 5, "frameid": 4, "tweenType": 1, "scalex": 2, "scaley": 3, "opacity": 9, "colorr": 1}]}]}]})";

TEST_F(BinaryLayoutTest, AnimationsReadTheirKeysInOrder)
{
    const std::string json = layoutFile(node("Panel", R"("name": "root", "actiontag": 7)"), kAnimation);
    Widget* root = buildBinary(json, "ui/anim.csb");
    ASSERT_NE(root, nullptr);
    // The actions are stored under the file name given to buildBinary, so both calls must use the
    // same text.
    editor::ActionObject* action = editor::ActionManagerEx::getInstance()->getActionByName("ui/anim.csb", "show");
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->getLoop());
    EXPECT_FLOAT_EQ(action->getUnitTime(), 0.5f);
    // The last frame index times the unit time: 4 x 0.5 = 2.
    EXPECT_FLOAT_EQ(action->getTotalTime(), 2.0f);
    ASSERT_EQ(action->getActionNodeList().size(), 1u);
    editor::ActionNode* track = action->getActionNodeList().at(0);
    // The track's "ActionTag" 7 matches the root's "actiontag" 7, which binds the track to the
    // root of this very tree.
    EXPECT_EQ(track->getTarget(), root);

    // One JSON frame is split into several frames by kind, each in its own list. The casts below
    // rely on the move list holding move frames and the tint list holding tint frames.
    const auto& moves = track->getFrames(editor::ActionFrameType::kKeyframeMove);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(static_cast<editor::ActionMoveFrame*>(moves.at(0))->getPosition(), Vec2(10.0f, 20.0f));
    // "positiony" before any "positionx" and before "frameid": x 0 and the index read so far.
    EXPECT_EQ(static_cast<editor::ActionMoveFrame*>(moves.at(1))->getPosition(), Vec2(0.0f, 5.0f));
    EXPECT_EQ(moves.at(1)->getFrameIndex(), 0);
    // "scalex" and "scaley" stand after "frameid", so the scale frame has index 4, unlike the move
    // frame made from the same JSON object. Only the second JSON frame has a scale, hence position
    // 0 in the list.
    EXPECT_EQ(track->getFrames(editor::ActionFrameType::kKeyframeScale).at(0)->getFrameIndex(), 4);
    // "tweenType" is read before "opacity", so the fade frame already gets easing 1.
    EXPECT_EQ(track->getFrames(editor::ActionFrameType::kKeyframeFade).at(0)->getEasingType(), 1);
    const auto& tints = track->getFrames(editor::ActionFrameType::kKeyframeTint);
    ASSERT_EQ(tints.size(), 2u);
    // "colorr" takes the green and blue read before it in its own frame only.
    EXPECT_EQ(static_cast<editor::ActionTintFrame*>(tints.at(0))->getColor(), engine::Color3B(40, 30, 255));
    EXPECT_EQ(static_cast<editor::ActionTintFrame*>(tints.at(1))->getColor(), engine::Color3B(1, 255, 255));
}

} // namespace

// Name, tag and visibility of every widget, depth first: what the twins share. Sizes of
// texts and char maps follow the binary form's own resource rules, and with them the
// places of what they hold.
void describeShape(engine::Node* node, std::ostringstream& out, int depth)
{
    // Works like describe, but a widget's line leaves out position and size, so that only real
    // differences between the trees are reported.
    if (auto* widget = dynamic_cast<Widget*>(node)) {
        out << std::string(static_cast<size_t>(depth), ' ') << widget->getName() << " tag " << widget->getTag()
            << (widget->isVisible() ? "" : " hidden") << "\n";
    }
    for (engine::Node* child : node->getChildren()) {
        describeShape(child, out, depth + 1);
    }
}

std::string describeShape(Widget* root)
{
    std::ostringstream out;
    describeShape(root, out, 0);
    return out.str();
}

// The bundle build writes a binary twin of every layout (bundle-binary/ beside the
// bundle): each builds the widget tree of its JSON file.
TEST_F(BinaryLayoutTest, TheBundleLayoutsBinaryTwinsBuildTheirJsonTrees)
{
    // The path is a string set when the tests are compiled, so the test reads the real layouts
    // from disk instead of text written here.
    const std::string bundle = ENGINE_BUNDLE_RESOURCES;
    std::vector<std::string> names;
    // A folder that cannot be opened leaves the list empty, and the count check below then fails
    // the test.
    if (DIR* folder = opendir(bundle.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            const std::string suffix = ".ExportJson";
            // The length check comes first because the subtraction would wrap around for a name
            // shorter than the suffix. "main.ExportJson" has 15 characters and the suffix 11, so
            // the comparison starts at 4 and "main" is kept.
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                names.push_back(name.substr(0, name.size() - suffix.size()));
            }
        }
        closedir(folder);
    }
    // Without a lower bound, an empty or wrong folder would let the loop run zero times and the
    // test pass.
    ASSERT_GE(names.size(), 30u);
    for (const std::string& name : names) {
        // Adds the layout's name to each failure reported in this round of the loop.
        SCOPED_TRACE(name);
        std::ifstream jsonFile(bundle + "/" + name + ".ExportJson", std::ios::binary);
        // The extra parentheses around the first iterator keep the compiler from reading this line
        // as a function declaration.
        const std::string json((std::istreambuf_iterator<char>(jsonFile)), std::istreambuf_iterator<char>());
        std::ifstream twinFile(bundle + "/../bundle-binary/" + name + ".csb", std::ios::binary);
        const std::vector<unsigned char> twin(
            (std::istreambuf_iterator<char>(twinFile)), std::istreambuf_iterator<char>());
        // A twin that does not exist reads as no bytes, so a layout without one fails here.
        ASSERT_FALSE(twin.empty());
        Widget* fromJson = load("ui/" + name + ".ExportJson", json);
        ASSERT_NE(fromJson, nullptr);
        editor::LayoutBinaryLoader loader;
        ASSERT_TRUE(loader.initWithBuffer(twin.data(), twin.size(), "ui/" + name + ".csb"));
        auto* builder = new editor::WidgetPropertiesReader0300();
        Widget* fromBinary = builder->createWidgetFromBinary(loader, *loader.getRootNode(), "ui/" + name + ".csb");
        builder->release();
        ASSERT_NE(fromBinary, nullptr);
        std::istringstream binaryLines(describeShape(fromBinary));
        std::istringstream jsonLines(describeShape(fromJson));
        std::string left;
        std::string right;
        // The JSON tree leads the loop. If the binary tree has fewer widgets, the second read
        // leaves an empty text, which differs from every described line and is reported.
        for (int line = 1; std::getline(jsonLines, right); ++line) {
            std::getline(binaryLines, left);
            if (left != right) {
                EXPECT_EQ(left, right) << "line " << line;
                // Only the first difference is reported: one missing widget shifts all later
                // lines, which would bury the cause.
                break;
            }
        }
        // The loop ends with the JSON lines, so widgets that only the binary tree has at its end
        // would go unnoticed without this last read.
        EXPECT_FALSE(std::getline(binaryLines, left)) << "a widget more: " << left;
    }
}
