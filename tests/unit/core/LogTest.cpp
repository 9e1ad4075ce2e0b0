/*
 * Checks the text that log writes to standard output and the optional sink that receives each
 * message as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

std::vector<std::string> g_sunk;
// The sink is a plain function pointer and can't capture, hence the global list.
void recordLine(const char* line)
{
    g_sunk.emplace_back(line);
}

TEST(LogTest, WritesPrefixedLine)
{
    ::testing::internal::CaptureStdout();
    engine::log("%d", 7);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "engine: 7\n");
}

TEST(LogTest, CutsLongMessages)
{
    const std::string message(20000, 'm');
    ::testing::internal::CaptureStdout();
    engine::log("%s", message.c_str());
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The limit covers the message alone: 16380 characters remain, with prefix and newline added.
    EXPECT_EQ(out, "engine: " + std::string(16380, 'm') + "\n");
}

TEST(LogTest, SinkGetsEachLineOnceWithItsNewline)
{
    g_sunk.clear();
    engine::setLogSink(&recordLine);
    ::testing::internal::CaptureStdout();
    engine::log("a%s", "b");
    engine::log("c");
    ::testing::internal::GetCapturedStdout();
    // Unhooks the sink so that later tests don't feed it.
    engine::setLogSink(nullptr);
    engine::log("not sunk");
    EXPECT_EQ(g_sunk, (std::vector<std::string>{"ab\n", "c\n"}));
}

} // namespace
