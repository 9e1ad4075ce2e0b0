/*
 * Reads property lists into Variant maps and vectors through FileUtils, and writes maps back to
 * disk. The fixture points the global resource root at the test files and builds a new FileUtils
 * instance, so relative names resolve there, while saved files are addressed by full path. A
 * failed read shows up just as an empty container, whereas writeToFile returns a bool. The round
 * trip test ties both directions together and fixes which Variant kinds are left out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/platform/FileUtils.h"
#include "hostkit/Bundle.h"
#include "hostkit/Folders.h"
#include "tests/support/TempDir.h"

namespace {

using engine::FileUtils;
using engine::Variant;
using engine::VariantMap;
using engine::VariantVector;
using testfiles::TempDir;

// TEST_FIXTURES_DIR has to be a string literal, since it is joined to the suffix by the compiler.
const std::string kRoot = TEST_FIXTURES_DIR "/files";

class FileUtilsPlistTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the new instance is made, so its lookups start from the fixture folder.
        hostkit::Bundle::setResourceRoot(kRoot);
        // Drops the search paths and cached lookups an earlier test may have left in the
        // singleton.
        FileUtils::destroyInstance();
        files = FileUtils::getInstance();
    }
    void TearDown() override
    {
        FileUtils::destroyInstance();
        hostkit::Bundle::setResourceRoot("");
        // The data folder is global too. It is reset here for the tests that change it, even when
        // one of them stops early at an ASSERT.
        hostkit::Folders::setDataDir("");
    }

    // Borrowed from the singleton and valid from SetUp to TearDown; tests must not delete it.
    FileUtils* files = nullptr;
};

TEST_F(FileUtilsPlistTest, ConvertsPlistKindsToVariants)
{
    // Kept non-const for operator[], which inserts an empty Variant under a missing key. Absence
    // is therefore tested with count, which adds nothing.
    VariantMap map = files->getValueMapFromFile("plists/types.plist");
    ASSERT_FALSE(map.empty());
    EXPECT_EQ(map["count"].getType(), Variant::Type::INTEGER);
    EXPECT_EQ(map["count"].asInt(), 5);
    EXPECT_EQ(map["half"].getType(), Variant::Type::DOUBLE);
    // 0.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(map["half"].asDouble(), 0.5);
    EXPECT_EQ(map["on"].getType(), Variant::Type::BOOLEAN);
    EXPECT_TRUE(map["on"].asBool());
    EXPECT_FALSE(map["off"].asBool());
    // Dates and data have no Variant form: no entry at all.
    EXPECT_EQ(map.count("when"), 0u);
    EXPECT_EQ(map.count("blob"), 0u);
    // Integers wider than 32 bits keep their 32-bit int value.
    EXPECT_EQ(map["big"].asInt(), 5);
    EXPECT_EQ(map["negative"].asInt(), -12);
    EXPECT_EQ(map["name"].asString(), "火锅 & soup");
    EXPECT_EQ(map["empty"].getType(), Variant::Type::STRING);
    // at() throws on a missing key and so fails the test, while operator[] would quietly add one.
    const VariantMap& frame = map["frames"].asValueMap().at("a.png").asValueMap();
    EXPECT_EQ(frame.at("frame").asString(), "{{0,0},{32,32}}");
    const VariantVector& list = map["list"].asValueVector();
    ASSERT_EQ(list.size(), 3u); // the date is dropped
    // Indices count the kept elements, so whatever follows the dropped date moves up by one.
    EXPECT_EQ(list[0].asInt(), 1);
    EXPECT_EQ(list[1].asString(), "two");
    EXPECT_EQ(list[2].getType(), Variant::Type::VECTOR);
}

TEST_F(FileUtilsPlistTest, ReadsArraysAndRefusesTheOtherTopLevel)
{
    const VariantVector list = files->getValueVectorFromFile("plists/array.plist");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].asString(), "first");
    EXPECT_EQ(list[1].asDouble(), 2.25);
    EXPECT_EQ(list[2].asValueMap().at("k").asInt(), 3);
    // Asking for the wrong top level gives an empty container, not a conversion or a one-element
    // list.
    EXPECT_TRUE(files->getValueMapFromFile("plists/array.plist").empty());
    EXPECT_TRUE(files->getValueVectorFromFile("plists/types.plist").empty());
    // Files that give no usable list are read both ways, since the map and vector readers are
    // separate calls and neither may hand back a partial result.
    for (const char* name : {"plists/unclosed.plist", "plists/binary.plist", "plists/missing.plist", "empty.txt"}) {
        EXPECT_TRUE(files->getValueMapFromFile(name).empty()) << name;
        EXPECT_TRUE(files->getValueVectorFromFile(name).empty()) << name;
    }
}

TEST_F(FileUtilsPlistTest, RoundTripKeepsEveryStorableValue)
{
    // Nests a map in a vector in a map, so that both container kinds are written inside each
    // other.
    VariantMap inner{{"deep", Variant(VariantVector{Variant(1), Variant(VariantMap{{"x", Variant(-3)}})})}};
    VariantMap map{
        {"int", Variant(2147483647)},
        {"negative", Variant(-2147483647 - 1)},
        {"double", Variant(0.1)},
        {"float", Variant(1.25f)},
        {"yes", Variant(true)},
        {"no", Variant(false)},
        {"utf8", Variant("点菜 <ok> & \"done\"")},
        {"empty", Variant("")},
        {"list", Variant(VariantVector{Variant("a"), Variant(2), Variant(VariantVector{})})},
        {"nested", Variant(inner)},
        {"byte", Variant(static_cast<unsigned char>(7))},
        {"none", Variant()},
    };
    // The folder is temporary, so the saved file does not end up in the real data folder.
    TempDir dir;
    hostkit::Folders::setDataDir(dir.path());
    // The name can be appended directly because the writable path ends with a slash.
    const std::string path = files->getWritablePath() + "saved.plist";
    ASSERT_TRUE(files->writeToFile(map, path));

    VariantMap back = files->getValueMapFromFile(path);
    // Twelve entries go in and ten come back. The size is checked before the subscripts below, as
    // operator[] could add missing keys and change it.
    EXPECT_EQ(back.size(), map.size() - 2); // the byte and the empty value are not stored
    EXPECT_EQ(back.count("byte"), 0u);
    EXPECT_EQ(back.count("none"), 0u);
    EXPECT_EQ(back["int"].asInt(), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so its negated literal
    // would have a wider type.
    EXPECT_EQ(back["negative"].asInt(), -2147483647 - 1);
    EXPECT_EQ(back["double"].getType(), Variant::Type::DOUBLE);
    // 0.1 has no exact binary form, so equality means the stored value reads back as the very same
    // double.
    EXPECT_EQ(back["double"].asDouble(), 0.1);
    // Property lists store reals alike: the float comes back as a double of its value.
    EXPECT_EQ(back["float"].getType(), Variant::Type::DOUBLE);
    EXPECT_EQ(back["float"].asDouble(), 1.25);
    EXPECT_EQ(back["yes"].getType(), Variant::Type::BOOLEAN);
    EXPECT_TRUE(back["yes"].asBool());
    EXPECT_FALSE(back["no"].asBool());
    EXPECT_EQ(back["utf8"].asString(), "点菜 <ok> & \"done\"");
    // An empty string is a value and is stored, unlike the empty Variant under "none".
    EXPECT_EQ(back["empty"].asString(), "");
    const VariantVector& list = back["list"].asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].asString(), "a");
    EXPECT_EQ(list[1].asInt(), 2);
    // The empty vector keeps its place in the list, as the size of 3 above also requires.
    EXPECT_TRUE(list[2].asValueVector().empty());
    const VariantVector& deep = back["nested"].asValueMap().at("deep").asValueVector();
    ASSERT_EQ(deep.size(), 2u);
    EXPECT_EQ(deep[1].asValueMap().at("x").asInt(), -3);
}

TEST_F(FileUtilsPlistTest, WriteReportsItsRealOutcome)
{
    TempDir dir;
    const VariantMap map{{"k", Variant(1)}};
    // A missing parent folder is not created; the write fails.
    EXPECT_FALSE(files->writeToFile(map, dir.file("no-folder/out.plist")));
    // A relative path is refused, not resolved against the working directory or the writable
    // folder.
    EXPECT_FALSE(files->writeToFile(map, "relative.plist"));
    EXPECT_FALSE(files->writeToFile(map, ""));
    // An existing file is replaced whole.
    const std::string path = dir.write("out.plist", "old contents");
    ASSERT_TRUE(files->writeToFile(map, path));
    // A failed read gives an empty map, on which at() throws, so this also proves that the new
    // file parses.
    EXPECT_EQ(files->getValueMapFromFile(path).at("k").asInt(), 1);
}

TEST_F(FileUtilsPlistTest, WritablePathEndsWithSlash)
{
    TempDir dir;
    // The folder is given without its final slash, and getWritablePath adds it. Code that appends
    // a bare file name depends on that.
    hostkit::Folders::setDataDir(dir.path() + "/data");
    EXPECT_EQ(files->getWritablePath(), dir.path() + "/data/");
}

} // namespace
