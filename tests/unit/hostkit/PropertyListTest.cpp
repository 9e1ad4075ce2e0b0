/*
 * Checks property lists in both directions: parsing bytes from fixture files and inline texts, and
 * serializing or writing values built in code, which are then parsed again and compared. Failure
 * cases look beyond the false result, at the output value or at what is left in the folder. Tests
 * that write use a temporary directory of their own, so counting its entries shows whether a write
 * left anything extra.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hostkit/PropertyList.h"
#include "tests/support/TempDir.h"

namespace {

using hostkit::PlistValue;
using hostkit::PropertyList;
using testfiles::TempDir;

// The macro must expand to a string literal, since it is joined to the next one at compile time.
// The closing slash lets parseFile() append a bare file name.
const std::string kPlists = TEST_FIXTURES_DIR "/files/plists/";

std::string readFile(const std::string& path)
{
    // Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool parseFile(const std::string& name, PlistValue& out)
{
    const std::string bytes = readFile(kPlists + name);
    return PropertyList::parse(bytes.data(), bytes.size(), name, out);
}

// Counts folders as well as files, without going into them. The error_code overloads make an
// unreadable directory end the count instead of throwing.
size_t countFiles(const std::string& dir)
{
    std::error_code error;
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(dir, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

TEST(PropertyListTest, ReadsEveryKind)
{
    PlistValue root;
    ASSERT_TRUE(parseFile("types.plist", root));
    ASSERT_EQ(root.kind(), PlistValue::Kind::Dictionary);
    const auto& entries = root.entries();
    EXPECT_EQ(entries.at("count"), PlistValue::integer(5));
    EXPECT_EQ(entries.at("half"), PlistValue::real(0.5));
    EXPECT_EQ(entries.at("on"), PlistValue::boolean(true));
    EXPECT_EQ(entries.at("off"), PlistValue::boolean(false));
    EXPECT_EQ(entries.at("when"), PlistValue::date("2014-03-01T10:00:00Z"));
    EXPECT_EQ(entries.at("blob"), PlistValue::data("AAEC"));
    // This is 2^32 + 5, so a parser that kept just 32 bits would return 5.
    EXPECT_EQ(entries.at("big"), PlistValue::integer(4294967301LL));
    EXPECT_EQ(entries.at("negative"), PlistValue::integer(-12));
    EXPECT_EQ(entries.at("name"), PlistValue::string("火锅 & soup"));
    EXPECT_EQ(entries.at("spaces"), PlistValue::string("  two  "));
    EXPECT_EQ(entries.at("empty"), PlistValue::string(""));
    const PlistValue& frame = entries.at("frames").entries().at("a.png");
    EXPECT_EQ(frame.entries().at("frame"), PlistValue::string("{{0,0},{32,32}}"));
    const auto& list = entries.at("list").elements();
    // An assertion that stops the test, because indexing a shorter list below would be undefined.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1], PlistValue::string("two"));
    EXPECT_EQ(list[3], PlistValue::array());
}

TEST(PropertyListTest, RefusesMalformedInput)
{
    for (const char* name :
        {"unclosed.plist", "bad-integer.plist", "key-without-value.plist", "unknown-element.plist", "binary.plist"}) {
        // A marker value: a parser that stored a partial result before finding the error would
        // overwrite it.
        PlistValue out = PlistValue::string("untouched");
        EXPECT_FALSE(parseFile(name, out)) << name;
        EXPECT_EQ(out, PlistValue::string("untouched")) << name;
    }
    // Covers no value, two values, a dictionary value without a key, and numbers that are empty, a
    // lone sign or followed by other characters. The long integer is about 10^20, beyond the
    // 64-bit limit of about 9.2 * 10^18.
    const std::vector<std::string> texts = {
        "",
        "<plist/>",
        "<plist><true/><false/></plist>",
        "<plist><dict><integer>1</integer></dict></plist>",
        "<plist><real>1.5x</real></plist>",
        "<plist><real></real></plist>",
        "<plist><integer>99999999999999999999</integer></plist>",
        "<plist><integer>-</integer></plist>",
        std::string(300, '<'),
    };
    for (const std::string& text : texts) {
        PlistValue out;
        EXPECT_FALSE(PropertyList::parse(text.data(), text.size(), "inline", out)) << text;
    }
}

TEST(PropertyListTest, DeepNestingFailsCleanly)
{
    std::string text = "<plist>";
    // None of the arrays is closed, so the text is malformed at any depth; the point is that
    // parse() returns false instead of using up the stack.
    for (int i = 0; i < 5000; ++i) {
        text += "<array>";
    }
    PlistValue out;
    EXPECT_FALSE(PropertyList::parse(text.data(), text.size(), "deep", out));
}

TEST(PropertyListTest, WrittenFileReadsBackTheSameValue)
{
    // Values that are easily lost on the way: markup characters need escaping, outer spaces must
    // not be trimmed, and empty elements must stay in the list. 0.1 has no exact binary form, so
    // it needs enough digits to compare equal, and 1e-300 would become 0 with a fixed number of
    // decimals.
    PlistValue root = PlistValue::dictionary();
    root.entries()["text"] = PlistValue::string("<a & b> \"quoted\" 汉字");
    root.entries()["int"] = PlistValue::integer(-2147483648LL);
    root.entries()["real"] = PlistValue::real(0.1);
    root.entries()["tiny"] = PlistValue::real(1e-300);
    root.entries()["flag"] = PlistValue::boolean(true);
    PlistValue list = PlistValue::array();
    list.elements().push_back(PlistValue::string(" padded "));
    list.elements().push_back(PlistValue::dictionary());
    list.elements().push_back(PlistValue::string(""));
    root.entries()["list"] = list;

    TempDir dir;
    const std::string path = dir.file("out.plist");
    ASSERT_TRUE(PropertyList::writeFile(root, path));
    EXPECT_EQ(countFiles(dir.path()), 1u); // no temporary file left behind
    const std::string bytes = readFile(path);
    // Searching backwards from position 0 can match only at the start, so 0 means the file begins
    // with this declaration.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    PlistValue back;
    ASSERT_TRUE(PropertyList::parse(bytes.data(), bytes.size(), path, back));
    EXPECT_EQ(back, root);
}

TEST(PropertyListTest, SpecialRealsSurvive)
{
    PlistValue list = PlistValue::array();
    list.elements().push_back(PlistValue::real(INFINITY));
    list.elements().push_back(PlistValue::real(-INFINITY));
    list.elements().push_back(PlistValue::real(NAN));
    // The flag marks a value that came from a float. Widened to double, 0.1f is about
    // 0.10000000149, so the result is compared after a cast back to float.
    list.elements().push_back(PlistValue::real(0.1f, true));
    const std::string text = PropertyList::serialize(list);
    PlistValue back;
    ASSERT_TRUE(PropertyList::parse(text.data(), text.size(), "reals", back));
    ASSERT_EQ(back.elements().size(), 4u);
    EXPECT_EQ(back.elements()[0].realValue(), INFINITY);
    EXPECT_EQ(back.elements()[1].realValue(), -INFINITY);
    // NaN is unequal even to itself, so this element needs isnan().
    EXPECT_TRUE(std::isnan(back.elements()[2].realValue()));
    // A float is written with the digits of the float and reads back as that float.
    EXPECT_EQ(static_cast<float>(back.elements()[3].realValue()), 0.1f);
}

TEST(PropertyListTest, FailedWriteLeavesTheOldFileAndReportsFalse)
{
    TempDir dir;
    EXPECT_FALSE(PropertyList::writeFile(PlistValue::dictionary(), dir.file("missing/out.plist")));
    EXPECT_FALSE(PropertyList::writeFile(PlistValue::dictionary(), dir.path() + "/"));
    // A folder in the way of the rename: the write fails and nothing is left over.
    std::filesystem::create_directory(dir.file("busy.plist"));
    std::filesystem::create_directory(dir.file("busy.plist/inside"));
    EXPECT_FALSE(PropertyList::writeFile(PlistValue::dictionary(), dir.file("busy.plist")));
    // The one entry is busy.plist itself: none of the three failed writes may leave a temporary
    // file or create the "missing" folder.
    EXPECT_EQ(countFiles(dir.path()), 1u);
}

} // namespace
