/*
 * Checks the binary layout loader against files the support writer makes from JSON, stored or
 * compressed. Good files are loaded and their trees flattened to text by describe(), so one
 * comparison covers names, types, values and order. The robustness tests mostly damage a good
 * file, using field() to find a table through the header and putField() to overwrite a header
 * field, and pass the result to expectRefused(). Table offsets count from the end of the header,
 * so header size plus offset gives a file position only in a stored file.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/editor-data/LayoutBinaryLoader.h"
#include "tests/support/LayoutBinaryWriter.h"
#include "tests/support/LogCapture.h"

namespace {

using editor::LayoutBinaryLoader;
using editor::LayoutBinaryNode;
using Bytes = std::vector<unsigned char>;

// The member "blank" holds the string null, while "nothing" is the JSON null. A test below counts
// on "blank" being the sixth member, and kExpectedTree must follow any change made here.
const char kDocument[] = R"({"title": "menu", "scale": 1.5, "on": true, "off": false, "nothing": null,
    "blank": "null", "panel": {"x": 10, "name": ""},
    "list": [7, "seven", {"inner": 1}, [8], true]})";

// Stores the value low byte first whatever the machine's byte order: 0x0102 becomes 02 01 00 00.
// The file must hold four bytes from the offset on.
void putField(Bytes& file, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        file[offset + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    }
}

uint32_t field(const Bytes& file, size_t offset)
{
    // The casts come before the shifts because an unsigned char is promoted to int, where a byte
    // of 0x80 or more shifted by 24 would not fit.
    return static_cast<uint32_t>(file[offset]) | (static_cast<uint32_t>(file[offset + 1]) << 8)
        | (static_cast<uint32_t>(file[offset + 2]) << 16) | (static_cast<uint32_t>(file[offset + 3]) << 24);
}

// Every name, kind and value of the tree, depth first, one line each.
void describe(const LayoutBinaryLoader& loader, const LayoutBinaryNode& node, int depth, std::string& out)
{
    // Two spaces per level, then the name, which is empty for plain array elements. The 7 in
    // "list" at depth 2 gives four spaces, no name, a space and "6 [7]", hence the five leading
    // spaces in the expected text.
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + node.getName(loader) + " "
        + std::to_string(node.getType(loader)) + " [" + node.getValue(loader) + "]\n";
    const LayoutBinaryNode* children = node.getChildArray(loader);
    for (int i = 0; i < node.getChildNum(); ++i) {
        describe(loader, children[i], depth + 1, out);
    }
}

std::string describe(const LayoutBinaryLoader& loader)
{
    std::string out;
    describe(loader, *loader.getRootNode(), 0, out);
    return out;
}

// The number is the node type: 0 null, 1 false, 2 true, 3 object, 4 array, 5 string, 6 number.
// Objects without a key, here the root and the one inside "list", carry the name "object".
const char kExpectedTree[] = "object 3 []\n"
                             "  title 5 [menu]\n"
                             "  scale 6 [1.5]\n"
                             "  on 2 [1]\n"
                             "  off 1 [0]\n"
                             "  nothing 0 []\n"
                             "  blank 5 []\n"
                             "  panel 3 []\n"
                             "    x 6 [10]\n"
                             "    name 5 []\n"
                             "  list 4 []\n"
                             "     6 [7]\n"
                             "     5 [seven]\n"
                             "    object 3 []\n"
                             "      inner 6 [1]\n"
                             "     4 []\n"
                             "       6 [8]\n"
                             "     2 [1]\n";

TEST(LayoutBinaryLoader, StoredAndCompressedDocumentsGiveTheSameTree)
{
    for (const bool compressed : {false, true}) {
        const Bytes file = testsupport::layoutBinaryFromJson(kDocument, compressed);
        ASSERT_FALSE(file.empty());
        const Bytes original = file;
        std::string tree;
        {
            // The loader is gone before the comparisons below, so the check of the caller's bytes
            // covers its teardown as well.
            LayoutBinaryLoader loader;
            ASSERT_TRUE(loader.initWithBuffer(file.data(), file.size(), "doc.csb"));
            EXPECT_EQ(loader.wasCompressed(), compressed);
            EXPECT_EQ(loader.getPayloadSize(), field(file, testsupport::LayoutBinaryHeader::kPayloadSize));
            tree = describe(loader);
            // Reading the "null" string again still gives the empty text.
            EXPECT_STREQ(loader.getRootNode()->findChild(loader, "blank")->getValue(loader), "");
        }
        EXPECT_EQ(tree, kExpectedTree) << (compressed ? "compressed" : "stored");
        EXPECT_EQ(file, original) << "the caller's bytes are never written";
    }
}

TEST(LayoutBinaryLoader, OnlyStringsWrittenNullReadAsEmpty)
{
    Bytes file = testsupport::layoutBinaryFromJson(kDocument);
    // The root's type is the first; "blank" is its sixth attribute. As a number it keeps its text.
    const size_t attribute = testsupport::LayoutBinaryHeader::kSize
        + field(file, testsupport::LayoutBinaryHeader::kAttributeTable) + 5 * 8;
    // Guards the arithmetic above: entries are 8 bytes, so the sixth starts 5 * 8 = 40 bytes into
    // the table with its type letter. If the layout moved, the test stops here instead of altering
    // some other byte.
    ASSERT_EQ(file[attribute], 'S');
    file[attribute] = 'T';
    LayoutBinaryLoader loader;
    ASSERT_TRUE(loader.initWithBuffer(file.data(), file.size()));
    const LayoutBinaryNode* blank = loader.getRootNode()->findChild(loader, "blank");
    EXPECT_EQ(blank->getType(loader), LayoutBinaryNode::kNumber);
    EXPECT_STREQ(blank->getValue(loader), "null");
}

TEST(LayoutBinaryLoader, LookupsByNameAndIndexStayInsideTheNode)
{
    const Bytes file = testsupport::layoutBinaryFromJson(kDocument);
    LayoutBinaryLoader loader;
    ASSERT_TRUE(loader.initWithBuffer(file.data(), file.size()));
    const LayoutBinaryNode* root = loader.getRootNode();
    const LayoutBinaryNode* panel = root->findChild(loader, "panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->getChild(loader, 0)->getValue(loader), "10");
    EXPECT_EQ(panel->getChild(loader, 2), nullptr);
    EXPECT_EQ(panel->getChild(loader, -1), nullptr);
    EXPECT_EQ(panel->findChild(loader, "title"), nullptr) << "a lookup never reaches a sibling's children";
    const LayoutBinaryNode* number = root->findChild(loader, "scale");
    EXPECT_EQ(number->getChildNum(), 0);
    EXPECT_EQ(number->getChildArray(loader), nullptr);
}

// A loader keeps the document it loaded first. The second call still returns true, so the return
// value does not tell a caller whether its bytes were taken.
TEST(LayoutBinaryLoader, ASecondFileLeavesTheFirstInPlace)
{
    const Bytes first = testsupport::layoutBinaryFromJson(R"({"a": 1})");
    const Bytes second = testsupport::layoutBinaryFromJson(R"({"b": 2})");
    LayoutBinaryLoader loader;
    ASSERT_TRUE(loader.initWithBuffer(first.data(), first.size()));
    EXPECT_TRUE(loader.initWithBuffer(second.data(), second.size()));
    EXPECT_NE(loader.getRootNode()->findChild(loader, "a"), nullptr);
    EXPECT_EQ(loader.getRootNode()->findChild(loader, "b"), nullptr);
}

// A document with its header or tables damaged: refused with one log line, nothing loaded.
void expectRefused(const Bytes& file, const std::string& what)
{
    testsupport::LogCapture log;
    LayoutBinaryLoader loader;
    EXPECT_FALSE(loader.initWithBuffer(file.data(), file.size(), "bad.csb")) << what;
    EXPECT_EQ(loader.getRootNode(), nullptr) << what;
    EXPECT_EQ(log.lines().size(), 1u) << what;
    EXPECT_TRUE(log.contains("bad.csb")) << what;
}

TEST(LayoutBinaryLoaderRobustness, EveryTruncationIsRefused)
{
    for (const bool compressed : {false, true}) {
        const Bytes file = testsupport::layoutBinaryFromJson(kDocument, compressed);
        for (size_t size = 0; size < file.size(); ++size) {
            // Each prefix gets a vector of its own, so a read past the cut leaves the allocation
            // and a sanitizer can see it. Inside the full file the same read would go unnoticed.
            expectRefused(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)),
                (compressed ? "compressed, " : "stored, ") + std::to_string(size) + " bytes");
        }
    }
}

TEST(LayoutBinaryLoaderRobustness, HeaderFieldsOutsideThePayloadAreRefused)
{
    using H = testsupport::LayoutBinaryHeader;
    const Bytes good = testsupport::layoutBinaryFromJson(kDocument);
    const uint32_t payload = field(good, H::kPayloadSize);
    // An offset equal to the payload size is the nearest bad one, just past the last byte. Values
    // near 0xFFFFFFFF aim at checks that add before they compare: in 32 bits 0xFFFFFFF0 + 16 wraps
    // to 0 and would look in range.
    const struct {
        const char* what;
        size_t field;
        uint32_t value;
    } cases[] = {
        {"empty payload", H::kPayloadSize, 0},
        {"payload larger than the file", H::kPayloadSize, payload + 1},
        {"payload over the limit", H::kPayloadSize, 0xFFFFFFFFu},
        {"node table at the end", H::kNodeTable, payload},
        {"node table far away", H::kNodeTable, 0xFFFFFFF0u},
        {"string table past the end", H::kStringTable, payload},
        {"attribute table far away", H::kAttributeTable, 0xFFFFFFF8u},
        {"compressed size of a stored payload", H::kCompressedSize, 12},
        {"compressed size past the file", H::kCompressedSize, payload + 100},
    };
    for (const auto& c : cases) {
        Bytes file = good;
        putField(file, c.field, c.value);
        expectRefused(file, c.what);
    }
}

TEST(LayoutBinaryLoaderRobustness, APayloadThatInflatesToAnotherSizeIsRefused)
{
    using H = testsupport::LayoutBinaryHeader;
    Bytes file = testsupport::layoutBinaryFromJson(kDocument, true);
    const uint32_t payload = field(file, H::kPayloadSize);
    for (const uint32_t stated : {payload - 1, payload + 1}) {
        Bytes damaged = file;
        putField(damaged, H::kPayloadSize, stated);
        expectRefused(damaged, "stated " + std::to_string(stated) + " of " + std::to_string(payload));
    }
    // XOR with 0xFF changes the byte whatever it was. The loop worked on copies, so the stated
    // size in this file is still right and the checksum alone is wrong.
    file.back() ^= 0xFF; // the stream's checksum
    expectRefused(file, "checksum");
}

// The root's record, for damaging its fields (stored payload).
size_t rootRecord(const Bytes& file)
{
    using H = testsupport::LayoutBinaryHeader;
    // The payload of a stored file lies directly behind the header. In a compressed file this
    // position would fall inside the packed stream.
    return H::kSize + field(file, H::kNodeTable);
}

TEST(LayoutBinaryLoaderRobustness, NodeReferencesOutsideTheirTablesAreRefused)
{
    const Bytes good = testsupport::layoutBinaryFromJson(kDocument);
    const size_t root = rootRecord(good);
    // Bytes are low first, so {0xFF, 0x7F} is 32767 in a 16-bit field. The root has 8 children and
    // the tree 18 nodes, so a count of 255 cannot fit. Children at 0 would be the root's own
    // record, and a walk following it would not end.
    const struct {
        const char* what;
        size_t offset; // within the root record
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"object type past the table", 0, {0xFF, 0x7F}},
        {"children that loop back to the root", 12, {0, 0, 0, 0}},
        {"children off a record boundary", 12, {17, 0, 0, 0}},
        {"children past the table", 12, {0, 0, 0, 0x7F}},
        {"more children than records", 4, {0xFF}},
        {"value text past the strings", 8, {0xFF, 0xFF, 0, 0}},
        {"attribute index without its attribute", 2, {0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        Bytes file = good;
        std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(root + c.offset));
        expectRefused(file, c.what);
    }
}

TEST(LayoutBinaryLoaderRobustness, AStringTableWithoutItsLastZeroIsRefused)
{
    Bytes file = testsupport::layoutBinaryFromJson(kDocument);
    // The strings close the payload, so the file's last byte ends the last string. Without that
    // zero, reading the string would run off the buffer.
    file.back() = 'x';
    expectRefused(file, "unterminated last string");
}

TEST(LayoutBinaryLoaderRobustness, TreesDeeperThanTheLimitAreRefused)
{
    // Nests arrays under "a": two levels give {"a": [[]]}, with the root at depth 0 and the arrays
    // at 1 and 2, so the innermost array sits at depth "levels".
    const auto nested = [](int levels) {
        return R"({"a": )" + std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']')
            + "}";
    };
    // The member "a" is the outermost array, one level below the root.
    const Bytes deepest = testsupport::layoutBinaryFromJson(nested(LayoutBinaryLoader::kMaxDepth));
    LayoutBinaryLoader loader;
    EXPECT_TRUE(loader.initWithBuffer(deepest.data(), deepest.size()));
    expectRefused(testsupport::layoutBinaryFromJson(nested(LayoutBinaryLoader::kMaxDepth + 1)), "one level too deep");
}

TEST(LayoutBinaryLoaderRobustness, RandomlyDamagedDocumentsNeverReadOutside)
{
    // Any outcome is fine as long as the sanitizers stay quiet and a loaded tree walks.
    std::mt19937 random(20261214);
    for (const bool compressed : {false, true}) {
        const Bytes good = testsupport::layoutBinaryFromJson(kDocument, compressed);
        for (int round = 0; round < 1000; ++round) {
            Bytes file = good;
            // Writes may hit the same byte twice or store the value already there, so a round can
            // leave the file intact and loading may rightly succeed.
            const int damage = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < damage; ++i) {
                // Mostly the header and the tables in front of the strings.
                const size_t limit = round % 2 == 0 ? testsupport::LayoutBinaryHeader::kSize : file.size();
                // Even rounds confine the damage to the header, odd rounds spread it over the
                // whole file.
                file[random() % limit] = static_cast<unsigned char>(random());
            }
            testsupport::LogCapture log;
            LayoutBinaryLoader loader;
            if (loader.initWithBuffer(file.data(), file.size())) {
                // Walking the tree follows the child, name and value references, where a bad one
                // that passed the load would show. The text cannot be empty, as the root alone
                // gives a line.
                EXPECT_FALSE(describe(loader).empty());
            }
        }
    }
}

} // namespace
