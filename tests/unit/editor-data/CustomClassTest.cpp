// Classes of the application in layout files: created through the registry, given the
// common options by the generic reader and their own options by the registered parser.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/editor-data/LayoutReaderFixture.h"

namespace {

using editor::GUIReader;
using engine::Ref;
using engine::ui::Widget;
using layouttest::layoutFile;
using layouttest::node;

// The custom widget under test. The registry makes it through createInstance, and its label stays
// empty unless the parser sets it, so the label shows whether the custom document arrived.
class Dial : public Widget {
public:
    static Ref* createInstance() { return engine::createAutoreleased<Dial>(); }
    std::string getDescription() const override { return "Dial"; }
    std::string label;
};

// The application's reader object: not a widget reader, only a Ref with its parser.
class DialParser : public Ref {
public:
    // Records each call and the reader's folder at that moment, then fills the label. If a nested
    // file is set, it also starts a second load while the outer one is still running.
    void setCustomProps(const std::string& classType, Widget* widget, const rapidjson::Value& options)
    {
        calls.push_back(classType);
        filePaths.push_back(GUIReader::getInstance()->getFilePath());
        // The cast is unchecked and holds because this parser is registered for "Dial", whose
        // widgets come from Dial::createInstance.
        static_cast<Dial*>(widget)->label = editor::DictionaryHelper::getInstance()->getStringValue(options, "label", "");
        if (!nestedFile.empty()) {
            // The name is copied and the field cleared before the load, so only the first call
            // loads the nested file and later dials of the outer layout do not.
            const std::string file = nestedFile;
            nestedFile.clear();
            nested = GUIReader::getInstance()->widgetFromJsonFile(file.c_str());
        }
    }
    // A second selector with the same signature. Calls go to a list of their own, which tells the
    // two selectors apart.
    void otherProps(const std::string& classType, Widget*, const rapidjson::Value&) { others.push_back(classType); }

    std::vector<std::string> calls;
    std::vector<std::string> others;
    std::vector<std::string> filePaths;
    std::string nestedFile;
    Widget* nested = nullptr;
};

// Gives the registry an object that is a plain Ref, so looking up "DialReader" finds something
// that is no widget reader.
Ref* plainRef()
{
    return (new Ref())->autorelease();
}

// The application registers a reader class of its own that is no widget reader.
const engine::ObjectFactory::TypeEntry s_dialReader("DialReader", &plainRef);

// The custom property is inserted as raw JSON, so a string value must bring its own quotes. An
// empty argument leaves the key out altogether.
std::string dialNode(const std::string& name, const std::string& customProperty)
{
    return node("Dial", R"("name": ")" + name + R"(", "x": 5, "y": 6, "tag": 3)"
            + (customProperty.empty() ? "" : R"(, "customProperty": )" + customProperty));
}

class CustomClassTest : public layouttest::LayoutReaderFixture {
protected:
    void SetUp() override
    {
        // The base sets up first, since the registration below needs its reader.
        LayoutReaderFixture::SetUp();
        parser = new DialParser();
        reader()->registerTypeAndCallBack("Dial", &Dial::createInstance, parser,
            editor::parseSelector(&DialParser::setCustomProps));
    }
    void TearDown() override
    {
        LayoutReaderFixture::TearDown();
        // Gives back the reference from new. It comes after the base's TearDown, so the parser
        // stays alive while the fixture is taken down.
        parser->release();
    }

    Dial* loadDial(const std::string& customProperty)
    {
        Widget* root = load("ui/dial.ExportJson",
            layoutFile(node("Panel", R"("name": "root")", dialNode("dial", customProperty))));
        // Null means that the load failed, that no widget has the name, or that the widget found
        // is not a Dial.
        return root != nullptr ? dynamic_cast<Dial*>(find(root, "dial")) : nullptr;
    }

    DialParser* parser = nullptr;
};

TEST_F(CustomClassTest, CommonOptionsThenTheParserWithTheCustomDocument)
{
    // The property is a string whose text is itself a JSON document; the parser receives that
    // document already parsed, not the text.
    Dial* dial = loadDial(R"("{\"label\": \"hot\"}")");
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->getPosition(), engine::Vec2(5.0f, 6.0f));
    EXPECT_EQ(dial->getTag(), 3);
    EXPECT_EQ(dial->label, "hot");
    EXPECT_EQ(parser->calls, std::vector<std::string>{"Dial"});
    EXPECT_EQ(parser->filePaths, std::vector<std::string>{"ui/"});
}

// Covers an absent property, a string cut off in the middle of its document, and a number. Each
// time the widget is still made with its common options, as tag 3 shows, and only the parser call
// is dropped.
TEST_F(CustomClassTest, MissingOrBrokenCustomPropertyLeavesTheParserUncalled)
{
    const struct {
        const char* customProperty;
        const char* logged;
    } cases[] = {
        {"", "\"Dial\" has no \"customProperty\""},
        {R"("{\"label\": ")", "the \"customProperty\" of \"Dial\" is not valid JSON"},
        {"42", "\"customProperty\" is a number, not a string"},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log;
        Dial* dial = loadDial(c.customProperty);
        ASSERT_NE(dial, nullptr) << c.customProperty;
        EXPECT_EQ(dial->getTag(), 3);
        EXPECT_TRUE(log.contains(c.logged)) << c.customProperty;
    }
    EXPECT_TRUE(parser->calls.empty());
}

TEST_F(CustomClassTest, RegisteringAgainKeepsTheFirstObjectAndSelector)
{
    // The second registration differs in both object and selector, so the four lists checked below
    // show which pair was used.
    auto* second = new DialParser();
    reader()->registerTypeAndCallBack("Dial", &Dial::createInstance, second,
        editor::parseSelector(&DialParser::otherProps));
    ASSERT_NE(loadDial(R"("{}")"), nullptr);
    EXPECT_EQ(parser->calls.size(), 1u);
    EXPECT_TRUE(parser->others.empty());
    EXPECT_TRUE(second->calls.empty());
    EXPECT_TRUE(second->others.empty());
    // Only the kept object is retained.
    EXPECT_EQ(second->getReferenceCount(), 1u);
    // One reference belongs to the test and one to the registration; the refused object above has
    // only the test's.
    EXPECT_EQ(parser->getReferenceCount(), 2u);
    second->release();
}

// Without a create function neither half of the registration may remain: the factory does not know
// the class and the reader has no parser for it.
TEST_F(CustomClassTest, AClassWithoutCreateFunctionIsRefused)
{
    testsupport::LogCapture log;
    reader()->registerTypeAndCallBack("DialWithoutMaker", nullptr, parser,
        editor::parseSelector(&DialParser::setCustomProps));
    EXPECT_TRUE(log.contains("\"DialWithoutMaker\" is not registered"));
    EXPECT_FALSE(engine::ObjectFactory::getInstance()->isRegistered("DialWithoutMaker"));
    EXPECT_FALSE(reader()->hasCustomParser("DialWithoutMaker"));
}

TEST_F(CustomClassTest, NestedLoadGivesTheOuterLoadItsDirectoryBack)
{
    writeFile("sub/inner.ExportJson", layoutFile(node("Panel", R"("name": "inner")")));
    parser->nestedFile = "sub/inner.ExportJson";
    // Two dials are needed: the first starts the nested load from "sub/", and the second records
    // the folder afterwards. Both entries must be "ui/", or resources after a nested load would be
    // looked up in the wrong folder.
    Widget* root = load("ui/outer.ExportJson",
        layoutFile(node("Panel", R"("name": "root")", dialNode("first", R"("{}")") + "," + dialNode("second", R"("{}")"))));
    ASSERT_NE(root, nullptr);
    ASSERT_NE(parser->nested, nullptr);
    EXPECT_EQ(parser->nested->getName(), "inner");
    EXPECT_EQ(parser->filePaths, (std::vector<std::string>{"ui/", "ui/"}));
    EXPECT_EQ(reader()->getFilePath(), "ui/");
    EXPECT_NE(find(root, "second"), nullptr);
}

} // namespace
