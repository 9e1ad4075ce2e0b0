#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/http/CurlLibrary.h"
#include "tests/support/LogCapture.h"

namespace {

// libcurl is loaded on demand: the table must find it and every function the client uses.
TEST(CurlLibraryTest, LoadsOnceWithEveryFunctionTheClientUses)
{
    testsupport::LogCapture log;
    const engine::CurlLibrary* curl = engine::CurlLibrary::get();
    ASSERT_NE(curl, nullptr);
    EXPECT_EQ(curl, engine::CurlLibrary::get());
    EXPECT_EQ(curl->globalInit(CURL_GLOBAL_DEFAULT), CURLE_OK);
    std::unique_ptr<char, decltype(curl->free)> escaped(curl->easyEscape(nullptr, "a b&", 4), curl->free);
    ASSERT_NE(escaped, nullptr);
    EXPECT_STREQ(escaped.get(), "a%20b%26");
    EXPECT_STREQ(curl->easyStrerror(CURLE_OK), curl_easy_strerror(CURLE_OK));
    EXPECT_TRUE(testsupport::LogCapture::lines().empty()) << testsupport::LogCapture::lines().front();
}

} // namespace
