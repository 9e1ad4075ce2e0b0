/*
 * Checks the command line parser from both sides: one long argument list that uses each option it
 * expects to work, and a table of lists that must be refused. A parse fills the options object and
 * returns true, or returns false and leaves a message in the error string passed to it.
 */
#include <gtest/gtest.h>

#include "hostkit/CommandLine.h"

namespace {

TEST(CommandLineTest, ParsesEveryOption)
{
    hostkit::CommandLine options;
    std::string error;
    ASSERT_TRUE(options.parse({"--resources", "/r", "--data-dir", "/d", "--server", "http://127.0.0.1:1/", "--offline",
                                  "--headless", "--frames", "30", "--input", "in.txt", "--screenshot", "29:/tmp/a.png",
                                  "--screenshot", "3:/tmp/b.png", "--screenshot", "29:/tmp/c.png",
                                  "--channel", "chankit", "--seed", "4294967295", "--show-touches"},
        error))
        << error;
    EXPECT_EQ(options.resources, "/r");
    EXPECT_EQ(options.dataDir, "/d");
    EXPECT_EQ(options.server, "http://127.0.0.1:1/");
    EXPECT_TRUE(options.offline);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, 30);
    EXPECT_EQ(options.inputScript, "in.txt");
    // Screenshots keep the order given, not frame order, and frame 29 may appear twice because its
    // two paths differ.
    ASSERT_EQ(options.screenshots.size(), 3u);
    EXPECT_EQ(options.screenshots[0].frame, 29);
    EXPECT_EQ(options.screenshots[0].path, "/tmp/a.png");
    EXPECT_EQ(options.screenshots[1].frame, 3);
    EXPECT_EQ(options.screenshots[1].path, "/tmp/b.png");
    EXPECT_EQ(options.screenshots[2].frame, 29);
    EXPECT_EQ(options.screenshots[2].path, "/tmp/c.png");
    EXPECT_EQ(options.channel, "chankit");
    EXPECT_TRUE(options.hasSeed);
    // The largest value an unsigned 32-bit seed can hold; one more, 4294967296, is refused in the
    // test below.
    EXPECT_EQ(options.seed, 4294967295u);
    EXPECT_TRUE(options.showTouches);
}

TEST(CommandLineTest, RefusesBadInput)
{
    // A screenshot's frame must be below the frame count: 29 of 30 passes above, while 3 of 3
    // fails here. That holds whichever option comes first, and no two screenshots may share a
    // path.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},
        {"--frames", "ten"},
        {"--frames", "-1"},
        {"--screenshot", "5"},
        {"--screenshot", "x:/a.png"},
        {"--screenshot", "5:"},
        {"--bogus"},
        {"--input", ""},
        {"--frames", "3", "--screenshot", "3:/a.png"},
        {"--screenshot", "9:/a.png", "--frames", "5"},
        {"--frames", "9", "--screenshot", "1:/a.png", "--screenshot", "9:/b.png"},
        {"--screenshot", "1:/a.png", "--screenshot", "2:/a.png"},
        {"--seed"},
        {"--seed", "-1"},
        {"--seed", "4294967296"},
        {"--seed", "12x"},
        {"--seed", " 7"},
    };
    for (const auto& arguments : bad) {
        // A new parser and error string for each row, so nothing left by one refusal can cause the
        // next.
        hostkit::CommandLine options;
        std::string error;
        std::string joined;
        for (const std::string& argument : arguments) {
            joined += argument + " ";
        }
        EXPECT_FALSE(options.parse(arguments, error)) << joined;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
