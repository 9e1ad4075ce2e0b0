#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hostkit/TouchHandler.h"
#include "hostkit/TouchScript.h"
#include "tests/unit/files/TempDir.h"

namespace {

// Records "phase@x,y" for every touch handed over.
class RecordingHandler : public hostkit::TouchHandler {
public:
    void touchesBegan(const std::vector<hostkit::PlatformTouch>& t) override { record("down", t); }
    void touchesMoved(const std::vector<hostkit::PlatformTouch>& t) override { record("move", t); }
    void touchesEnded(const std::vector<hostkit::PlatformTouch>& t) override { record("up", t); }
    void touchesCancelled(const std::vector<hostkit::PlatformTouch>& t) override { record("cancel", t); }
    std::vector<std::string> seen;

private:
    void record(const char* phase, const std::vector<hostkit::PlatformTouch>& touches)
    {
        for (const auto& touch : touches) {
            seen.push_back(std::string(phase) + "@" + std::to_string(static_cast<int>(touch.x)) + ","
                + std::to_string(static_cast<int>(touch.y)));
        }
    }
};

TEST(TouchScriptTest, DeliversEventsWhenTheirFrameIsDue)
{
    hostkit::TouchScript script;
    std::string error;
    ASSERT_TRUE(script.parse("# a tap and a drag\n\n2 down 10 20\n2 move 11 21  # same frame\n"
                             "5 move 30 40\n9 up 30 40\n9 down 1 1\n12 cancel 1 1\n",
        "script", error))
        << error;
    ASSERT_EQ(script.events().size(), 6u);
    RecordingHandler handler;
    script.deliverDue(1, handler);
    EXPECT_TRUE(handler.seen.empty());
    script.deliverDue(2, handler);
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"down@10,20", "move@11,21"}));
    script.deliverDue(10, handler); // frames passed over are caught up, in order
    EXPECT_EQ(handler.seen.size(), 5u);
    EXPECT_EQ(handler.seen.back(), "down@1,1");
    EXPECT_FALSE(script.finished());
    script.deliverDue(12, handler);
    EXPECT_EQ(handler.seen.back(), "cancel@1,1");
    EXPECT_TRUE(script.finished());
}

TEST(TouchScriptTest, RefusesMalformedLinesNamingTheLine)
{
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"1 tap 1 2\n", "s:1:"},
        {"1 down 1\n", "s:1:"},
        {"1 down 1 2 3\n", "s:1:"},
        {"\nx down 1 2\n", "s:2:"},
        {"-1 down 1 2\n", "s:1:"},
        {"5 down 1 2\n3 up 1 2\n", "s:2:"},
        {"1 down nan 2\n", "s:1:"},
    };
    for (const Case& c : cases) {
        hostkit::TouchScript script;
        std::string error;
        EXPECT_FALSE(script.parse(c.text, "s", error)) << c.text;
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
        EXPECT_TRUE(script.events().empty());
    }
    hostkit::TouchScript missing;
    std::string error;
    EXPECT_FALSE(missing.load("/nonexistent/touches.txt", error));
    EXPECT_NE(error.find("/nonexistent/touches.txt"), std::string::npos);
}

TEST(TouchScriptTest, SkipsAByteOrderMarkAtTheStart)
{
    hostkit::TouchScript script;
    std::string error;
    ASSERT_TRUE(script.parse("\xEF\xBB\xBF" "2 down 10 20\n", "s", error)) << error;
    ASSERT_EQ(script.events().size(), 1u);
    EXPECT_EQ(script.events()[0].frame, 2);
    // Only at the start: elsewhere it is not a frame number.
    EXPECT_FALSE(script.parse("2 down 10 20\n\xEF\xBB\xBF" "3 up 10 20\n", "s", error));
    EXPECT_EQ(error.rfind("s:2:", 0), 0u) << error;
}

// Only a regular file of sane size is read: a FIFO would block the start for ever, a
// device or a huge file would take all memory.
TEST(TouchScriptTest, LoadsOnlyARegularFileOfSaneSize)
{
    const testfiles::TempDir dir;
    std::string error;
    hostkit::TouchScript good;
    ASSERT_TRUE(good.load(dir.write("touches.txt", "\xEF\xBB\xBF" "1 down 5 6\n"), error)) << error;
    EXPECT_EQ(good.events().size(), 1u);

    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.write("huge.txt", "1 down 5 6\n");
    ASSERT_EQ(truncate(huge.c_str(), hostkit::TouchScript::kMaxFileSize + 1), 0); // sparse: no disk used
    struct Case {
        std::string path;
        const char* reason;
    } const cases[] = {
        {dir.path(), "not a regular file"},
        {fifo, "not a regular file"},
        {"/dev/null", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {huge, "too large"},
    };
    for (const Case& c : cases) {
        hostkit::TouchScript script;
        EXPECT_FALSE(script.load(c.path, error)) << c.path;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(script.events().empty());
    }
}

} // namespace
