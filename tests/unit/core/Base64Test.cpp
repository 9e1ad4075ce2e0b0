/*
 * Checks the decoder's results for complete, padded, broken and very long input. Each call hands
 * back a malloc block and a length, which Decoded holds and frees at the end of the round.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Base64.h"

namespace {

// Owns the block, so pass it by reference: a copy would free the same memory twice.
struct Decoded {
    uint32_t length = 0;
    unsigned char* bytes = nullptr;
    ~Decoded() { std::free(bytes); }
    std::string text() const { return std::string(reinterpret_cast<const char*>(bytes), length); }
};

void decode(const std::string& in, Decoded& out)
{
    out.length = engine::base64Decode(in.data(), static_cast<uint32_t>(in.size()), &out.bytes);
}

TEST(Base64Test, DecodesGroupsAndClosedPartialGroups)
{
    // Four letters carry three bytes, and '=' closes a shorter group. "+/+/" is 62, 63, 62, 63,
    // whose 24 bits regroup to FB FF BF.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFuTWE=", "ManMa"},
        {"TWFu\nTW\r\nE=", "ManMa"}, // line breaks are skipped
        {"T*W!F u", "Man"},          // so is anything outside the alphabet
        {"TWFuTW", "Man"},           // an unclosed partial group is dropped
        {"TWFuTWE", "Man"},
        {"TWFu=TWFu", "Man"}, // nothing after '=' is read
        {"+/+/", "\xfb\xff\xbf"},
    };
    for (const auto& c : cases) {
        Decoded out;
        decode(c.in, out);
        EXPECT_EQ(out.length, std::strlen(c.out)) << c.in;
        ASSERT_NE(out.bytes, nullptr) << c.in;
        EXPECT_EQ(out.text(), c.out) << c.in;
    }
}

TEST(Base64Test, FailuresAndEmptyResultsGiveNullOutput)
{
    // A single letter holds 6 bits, too few for a byte, so "T===" fails. In "TWFuT=" that error
    // also discards the valid first group.
    for (const char* in : {"T===", "TWFuT=", "", "====", "TW", "!!"}) {
        Decoded out;
        // A leftover 1 would also be passed to free() by the destructor.
        out.bytes = reinterpret_cast<unsigned char*>(1); // must be overwritten with null
        decode(in, out);
        EXPECT_EQ(out.length, 0u) << in;
        EXPECT_EQ(out.bytes, nullptr) << in;
    }
    unsigned char* bytes = nullptr;
    EXPECT_EQ(engine::base64Decode(nullptr, 4, &bytes), 0u);
    EXPECT_EQ(bytes, nullptr);
}

TEST(Base64Test, LongTextDecodesWhole)
{
    std::string in;
    std::string expected;
    for (int i = 0; i < 300000; ++i) {
        in += "TWFu";
        expected += "Man";
    }
    in += "TQ==";
    expected += "M";
    Decoded out;
    decode(in, out);
    // 300000 groups and one closing byte make 900001 bytes.
    ASSERT_EQ(out.length, expected.size());
    EXPECT_EQ(out.text(), expected);
}

} // namespace
