// The layout file as a whole: versions, refusals, the byte-order mark, the file path,
// the design size and the registry of the application's own classes.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/editor-data/ActionNode.h"
#include "engine/editor-data/WidgetPropertiesReader.h"
#include "engine/widgets/Layout.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/editor-data/LayoutReaderFixture.h"

namespace {

using editor::GUIReader;
using engine::Size;
using engine::ui::Widget;
using layouttest::layoutFile;
using layouttest::node;
using layouttest::sizeText;

// Has a size of its own, so the design size does not replace it.
const std::string kPanel = node("Panel", R"("name": "root", "width": 100, "height": 50)");

// Looks for both texts in the same line. Two separate searches of the log would also accept a file
// name in one line and the reason in another.
bool loggedWithBoth(const std::string& first, const std::string& second)
{
    for (const std::string& line : testsupport::LogCapture::lines()) {
        if (line.find(first) != std::string::npos && line.find(second) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class GUIReaderTest : public layouttest::LayoutReaderFixture {};

TEST_F(GUIReaderTest, VersionTextsBecomeIntegers)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"0.2.5.0", 250},
        {"0.2.4.9", 249},
        {"1.0.0.0", 1000},
        {"1.5.0.0", 1500},
        {"1.2.3", 0},        // fewer than 7 characters
        {"10.20.30", 12300}, // no fourth part
        {"1.x.3.4", 1034},   // a part without digits counts 0
        {"", 0},
        {nullptr, 0},
        {"99999999999.9.9.9", INT_MAX}, // held within int
        {"-99999999999.0.0.0", INT_MIN},
    };
    for (const auto& c : cases) {
        // Null is replaced by a word in the message, since a null character pointer must not be
        // written to a stream.
        EXPECT_EQ(GUIReader::getVersionInteger(c.text), c.expected) << (c.text != nullptr ? c.text : "null");
    }
}

TEST_F(GUIReaderTest, VersionsFrom250OnTakeTheNewerBuilderAllOthersTheOlder)
{
    // Only the older builder knows "DragPanel" (a scroll view).
    const std::string tree = node("Panel", R"("name": "root")", node("DragPanel", R"("name": "drag")"));
    // The first two cases give 250 and 1500, the third 249, just below the border. "1.2.3" is too
    // short and counts 0. A version written as a number, even 1500, is not read as text and goes
    // to the older builder like an absent one.
    const struct {
        const char* versionMember;
        bool newer;
    } cases[] = {
        {R"("version": "0.2.5.0", )", true},
        {R"("version": "1.5.0.0", )", true},
        {R"("version": "0.2.4.9", )", false},
        {R"("version": "1.2.3", )", false},
        {R"("version": 1500, )", false},
        {"", false},
    };
    for (const auto& c : cases) {
        Widget* root = load("v.ExportJson", std::string("{") + c.versionMember + R"("widgetTree": )" + tree + "}");
        ASSERT_NE(root, nullptr) << c.versionMember;
        // The newer builder leaves out the child it does not know and still returns the root, so a
        // missing "drag" identifies it.
        EXPECT_EQ(find(root, "drag") == nullptr, c.newer) << c.versionMember;
    }
}

TEST_F(GUIReaderTest, UnusableFilesGiveNullAndOneLineNamingFileAndReason)
{
    // The refusals follow the stages of a load: the file, its JSON, the outer object, the tree,
    // and at last the root widget. An array as "widgetTree" is reported like an absent one.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "missing or empty"},
        {"{\"version\": ", "not valid JSON"},
        {"[1, 2]", "not a JSON object"},
        {R"({"version": "1.5.0.0"})", "no \"widgetTree\""},
        {R"({"version": "1.5.0.0", "widgetTree": []})", "no \"widgetTree\""},
        {R"({"version": "1.5.0.0", "widgetTree": {"classname": "NoSuchWidget"}})", "root widget could not be made"},
        {R"({"version": "1.5.0.0", "widgetTree": {"options": {}}})", "root widget could not be made"},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps the line of an earlier case from satisfying this one.
        testsupport::LogCapture log;
        EXPECT_EQ(load("bad/f.ExportJson", c.text), nullptr) << c.text;
        EXPECT_TRUE(loggedWithBoth("bad/f.ExportJson: ", c.reason)) << c.text;
    }
    testsupport::LogCapture log;
    EXPECT_EQ(reader()->widgetFromJsonFile("nowhere.ExportJson"), nullptr);
    EXPECT_TRUE(log.contains("nowhere.ExportJson: the file is missing or empty"));
    // A null name is refused with null as well.
    EXPECT_EQ(reader()->widgetFromJsonFile(nullptr), nullptr);
}

TEST_F(GUIReaderTest, EscapedNamesDecodeAndANulByteHidesNothingAfterIt)
{
    const struct {
        const char* written;
        const char* name;
    } names[] = {
        {R"(a\"b)", "a\"b"},
        {R"(\u5f00\u59cb)", "\xE5\xBC\x80\xE5\xA7\x8B"},
        {R"(tab\there\\)", "tab\there\\"},
        {"", ""},
    };
    for (const auto& c : names) {
        Widget* root = load("esc.ExportJson", layoutFile(node("Panel", std::string(R"("name": ")") + c.written + "\"")));
        ASSERT_NE(root, nullptr) << c.written;
        EXPECT_EQ(root->getName(), c.name) << c.written;
    }

    // A NUL byte ends the text: within the document it cuts it short, after it nothing counts.
    const std::string whole = layoutFile(kPanel);
    // The length has to be given with the NUL, because a string made from the literal alone would
    // be empty. The byte goes into the middle, so the text ends inside an open object.
    const std::string cut = whole.substr(0, whole.size() / 2) + std::string("\0", 1) + whole.substr(whole.size() / 2);
    testsupport::LogCapture log;
    EXPECT_EQ(load("nul.ExportJson", cut), nullptr);
    EXPECT_TRUE(loggedWithBoth("nul.ExportJson: ", "not valid JSON"));
    // The NUL now follows a complete document. The brace behind it would be a syntax error if it
    // were read.
    Widget* root = load("nul.ExportJson", whole + std::string("\0", 1) + "{");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "root");
}

TEST_F(GUIReaderTest, ByteOrderMarkIsSkipped)
{
    // The three bytes are the UTF-8 byte-order mark, which JSON does not allow as content; they
    // have to be dropped before parsing.
    Widget* root = load("bom.ExportJson", "\xEF\xBB\xBF" + layoutFile(kPanel));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "root");
}

TEST_F(GUIReaderTest, FilePathIsTheDirectoryOfTheLastFile)
{
    // The folder keeps its closing slash, so a resource name can be appended directly. A file
    // without a folder gives an empty text, not the folder of the load before.
    ASSERT_NE(load("ui/screens/a.ExportJson", layoutFile(kPanel)), nullptr);
    EXPECT_EQ(reader()->getFilePath(), "ui/screens/");
    ASSERT_NE(load("b.ExportJson", layoutFile(kPanel)), nullptr);
    EXPECT_EQ(reader()->getFilePath(), "");
    // A failed load still changes it: the name alone decides.
    EXPECT_EQ(reader()->widgetFromJsonFile("gone/c.ExportJson"), nullptr);
    EXPECT_EQ(reader()->getFilePath(), "gone/");
}

TEST_F(GUIReaderTest, EmptyRootTakesTheDesignSize)
{
    // The window differs from the design size of 850 x 510, so each check below shows which of the
    // two was used.
    director->setWinSize(Size(1024.0f, 768.0f));
    const std::string empty = node("Panel", R"("name": "root")");

    Widget* root = load("d.ExportJson", layoutFile(empty));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(sizeText(root->getContentSize()), sizeText(Size(850.0f, 510.0f)));
    EXPECT_EQ(sizeText(reader()->getFileDesignSize("d.ExportJson")), sizeText(Size(850.0f, 510.0f)));

    // Without a design width the window size is stored, but the root takes the sides as written.
    root = load("d.ExportJson", R"({"version": "1.5.0.0", "designWidth": 0, "designHeight": 510, "widgetTree": )"
            + empty + "}");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(sizeText(root->getContentSize()), sizeText(Size(0.0f, 510.0f)));
    EXPECT_EQ(sizeText(reader()->getFileDesignSize("d.ExportJson")), sizeText(Size(1024.0f, 768.0f)));

    // A root with a size keeps it.
    root = load("d.ExportJson", layoutFile(kPanel));
    EXPECT_EQ(sizeText(root->getContentSize()), sizeText(Size(100.0f, 50.0f)));
}

TEST_F(GUIReaderTest, EmptyRootThatIsNoPanelKeepsItsSize)
{
    testsupport::LogCapture log;
    // With "ignoreSize" false and no written size the box is 0 x 0. Only a panel is given the
    // design size as root, so this one stays empty and the log says so.
    Widget* root = load("e.ExportJson", layoutFile(node("CheckBox", R"("name": "box", "ignoreSize": false)")));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(sizeText(root->getContentSize()), sizeText(Size(0.0f, 0.0f)));
    EXPECT_TRUE(log.contains("e.ExportJson: the root has no size and is no panel"));
}

TEST_F(GUIReaderTest, TheFilesAnimationsBindToItsNewTree)
{
    const std::string tree = node("Panel", R"("name": "root", "width": 10, "height": 10)",
        node("Panel", R"("name": "star", "actiontag": 7)"));
    // "ActionTag" 7 in the animation points at the widget with "actiontag" 7, here a child and not
    // the root.
    Widget* root = load("ui/anim.ExportJson", layoutFile(tree, R"("animation": {"actionlist": [{"name": "Open",
        "actionnodelist": [{"ActionTag": 7, "actionframelist": [{"frameid": 0, "opacity": 0}]}]}]})"));
    ASSERT_NE(root, nullptr);
    // The action is found under the full file name as it was loaded, folder included.
    editor::ActionObject* open = editor::ActionManagerEx::getInstance()->getActionByName("ui/anim.ExportJson", "Open");
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->getActionNodeList().size(), 1u);
    EXPECT_EQ(open->getActionNodeList().at(0)->getTarget(), find(root, "star"));
}

TEST_F(GUIReaderTest, EveryLoadBuildsANewTree)
{
    Widget* first = load("same.ExportJson", layoutFile(kPanel));
    // Reads the file that the load above wrote, so both trees come from the same text and differ
    // only in being built anew.
    Widget* second = reader()->widgetFromJsonFile("same.ExportJson");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Autoreleased, as from a create function.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    drainPool();
}

TEST_F(GUIReaderTest, ReaderNamesFollowTheMostDerivedKnownClass)
{
    // A layout is also a widget, so the more derived class has to be tried first; otherwise it
    // would get "WidgetReader". Null gives an empty name.
    EXPECT_EQ(GUIReader::getReaderNameForClass(engine::ui::Layout::create()), "LayoutReader");
    EXPECT_EQ(GUIReader::getReaderNameForClass(Widget::create()), "WidgetReader");
    EXPECT_EQ(GUIReader::getReaderNameForClass(nullptr), "");
    // These are the engine's own class names, such as "Text" and "Layout", where the layout files
    // above say "Label" and "Panel". The reader's name is the class name with "Reader" appended.
    for (const char* className : {"Button", "CheckBox", "ImageView", "Text", "TextAtlas", "TextBMFont", "LoadingBar",
             "Slider", "TextField", "Layout", "ScrollView", "ListView", "PageView"}) {
        const Widget* widget = editor::WidgetPropertiesReader::createWidgetByClassName(className);
        ASSERT_NE(widget, nullptr) << className;
        EXPECT_EQ(GUIReader::getReaderNameForClass(widget), std::string(className) + "Reader");
    }
}

} // namespace
