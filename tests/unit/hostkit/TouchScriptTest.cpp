#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hostkit/TouchHandler.h"
#include "hostkit/TouchScript.h"
#include "tests/fuzz/TouchScriptCheck.h"
#include "tests/support/TempDir.h"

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

// Design points map to window pixels as (x + 1000, y + 2000), so the tests can tell
// which space an event was placed in; one node, "Button_ok", sits at design (50, 60).
hostkit::TouchScript::Placement testPlacement(std::vector<std::string>* lookups = nullptr)
{
    hostkit::TouchScript::Placement placement;
    placement.designToWindow = [](float x, float y, float& wx, float& wy) {
        wx = x + 1000.0f;
        wy = y + 2000.0f;
        return true;
    };
    placement.nodeCentre = [lookups](const std::string& name, float& x, float& y, std::string& why) {
        if (lookups != nullptr) {
            lookups->push_back(name);
        }
        if (name != "Button_ok") {
            why = "no node of that name";
            return false;
        }
        x = 50.0f;
        y = 60.0f;
        return true;
    };
    return placement;
}

bool deliver(hostkit::TouchScript& script, int frame, hostkit::TouchHandler& handler)
{
    std::string error;
    const bool ok = script.deliverDue(frame, handler, testPlacement(), error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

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
    deliver(script, 1, handler);
    EXPECT_TRUE(handler.seen.empty());
    deliver(script, 2, handler);
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"down@10,20", "move@11,21"}));
    deliver(script, 10, handler); // frames passed over are caught up, in order
    EXPECT_EQ(handler.seen.size(), 5u);
    EXPECT_EQ(handler.seen.back(), "down@1,1");
    EXPECT_FALSE(script.finished());
    deliver(script, 12, handler);
    EXPECT_EQ(handler.seen.back(), "cancel@1,1");
    EXPECT_TRUE(script.finished());
}

// A tap is down at its frame and up at the next; a drag moves one step per frame and
// lifts where it ends; both are placed through the design-point conversion, and a
// later line of an earlier frame still comes first.
TEST(TouchScriptTest, TapsAndDragsExpandIntoTouchesInDesignPoints)
{
    hostkit::TouchScript script;
    std::string error;
    ASSERT_TRUE(script.parse("3 tap 10 20\n3 drag 0 0 40 -20 4\n4 down 7 7\n", "s", error)) << error;
    RecordingHandler handler;
    deliver(script, 3, handler);
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"down@1010,2020", "down@1000,2000"}));
    handler.seen.clear();
    deliver(script, 4, handler);
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"up@1010,2020", "move@1010,1995", "down@7,7"}));
    handler.seen.clear();
    deliver(script, 100, handler);
    EXPECT_EQ(handler.seen,
        (std::vector<std::string>{"move@1020,1990", "move@1030,1985", "move@1040,1980", "up@1040,1980"}));
    EXPECT_TRUE(script.finished());

    ASSERT_TRUE(script.parse("0 drag 1 2 3 4\n", "s", error)) << error;
    EXPECT_EQ(script.events().size(), static_cast<size_t>(hostkit::TouchScript::kDefaultDragFrames) + 2);
    EXPECT_EQ(script.events().back().frame, hostkit::TouchScript::kDefaultDragFrames);
}

// A tap on a name looks the node up once, when its down is due, and lifts where it
// went down; a name the scene lacks stops the delivery with the reason.
TEST(TouchScriptTest, TapsOnANameAreResolvedWhenDue)
{
    hostkit::TouchScript script;
    std::string error;
    ASSERT_TRUE(script.parse("2 tap @Button_ok\n5 tap @Button_gone\n", "s", error)) << error;
    std::vector<std::string> lookups;
    RecordingHandler handler;
    ASSERT_TRUE(script.deliverDue(1, handler, testPlacement(&lookups), error));
    EXPECT_TRUE(lookups.empty());
    ASSERT_TRUE(script.deliverDue(3, handler, testPlacement(&lookups), error)) << error;
    EXPECT_EQ(lookups, std::vector<std::string>{"Button_ok"});
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"down@1050,2060", "up@1050,2060"}));

    EXPECT_FALSE(script.deliverDue(5, handler, testPlacement(&lookups), error));
    EXPECT_NE(error.find("frame 5"), std::string::npos) << error;
    EXPECT_NE(error.find("@Button_gone"), std::string::npos) << error;
    EXPECT_NE(error.find("no node of that name"), std::string::npos) << error;
    EXPECT_EQ(handler.seen.size(), 2u);
    EXPECT_FALSE(script.finished());

    // A probe looks the name up and touches nothing.
    hostkit::TouchScript probe;
    ASSERT_TRUE(probe.parse("1 probe @Button_ok\n", "s", error)) << error;
    lookups.clear();
    handler.seen.clear();
    ASSERT_TRUE(probe.deliverDue(1, handler, testPlacement(&lookups), error)) << error;
    EXPECT_EQ(lookups, std::vector<std::string>{"Button_ok"});
    EXPECT_TRUE(handler.seen.empty());
    EXPECT_TRUE(probe.finished());

    // A layout report touches nothing, comes in its turn, and fails without a scene.
    hostkit::TouchScript layout;
    ASSERT_TRUE(layout.parse("1 layout\n2 tap 5 5\n", "s", error)) << error;
    handler.seen.clear();
    int reports = 0;
    hostkit::TouchScript::Placement reporting = testPlacement(&lookups);
    reporting.reportLayout = [&reports, &handler] {
        EXPECT_TRUE(handler.seen.empty()) << "the report comes before the later tap";
        ++reports;
    };
    ASSERT_TRUE(layout.deliverDue(2, handler, reporting, error)) << error;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(handler.seen.size(), 1u);
    hostkit::TouchScript unreported;
    ASSERT_TRUE(unreported.parse("1 layout\n", "s", error)) << error;
    EXPECT_FALSE(unreported.deliverDue(1, handler, testPlacement(&lookups), error));
    EXPECT_NE(error.find("layout at frame 1"), std::string::npos) << error;

    // Without a scene to ask, design points and names cannot be placed; pixels can.
    hostkit::TouchScript pixels;
    ASSERT_TRUE(pixels.parse("1 tap 5 5\n", "s", error));
    EXPECT_FALSE(pixels.deliverDue(1, handler, hostkit::TouchScript::Placement(), error));
    EXPECT_NE(error.find("no view"), std::string::npos) << error;
}

// An await holds every later event until its node is there, and later frames count
// from the frame it came; a node that never comes ends the delivery once the await's
// seconds passed on the clock, however few frames that took.
TEST(TouchScriptTest, AwaitsHoldTheScriptUntilTheNodeComes)
{
    hostkit::TouchScript script;
    double now = 100.0;
    script.setClock([&now] { return now; });
    std::string error;
    ASSERT_TRUE(script.parse("2 await @Button_late 5\n4 tap 1 1\n", "s", error)) << error;
    bool present = false;
    hostkit::TouchScript::Placement placement = testPlacement();
    placement.nodeCentre = [&present](const std::string&, float& x, float& y, std::string&) {
        x = 0.0f;
        y = 0.0f;
        return present;
    };
    RecordingHandler handler;
    ASSERT_TRUE(script.deliverDue(1, handler, placement, error)) << error;
    EXPECT_EQ(script.awaitUnderWay(1), "") << "not due yet";
    // Thousands of frames within the await's seconds do not end it.
    for (int frame = 2; frame <= 5000; ++frame) {
        ASSERT_TRUE(script.deliverDue(frame, handler, placement, error)) << error;
    }
    now += 4.5;
    ASSERT_TRUE(script.deliverDue(5001, handler, placement, error)) << error;
    EXPECT_TRUE(handler.seen.empty()) << "the tap waits for the node";
    // A run whose frames ended here would end with the await still waiting.
    EXPECT_EQ(script.awaitUnderWay(5001), "await at frame 2 for @Button_late");
    EXPECT_DOUBLE_EQ(script.secondsAwaiting(), 4.5);
    present = true;
    ASSERT_TRUE(script.deliverDue(5002, handler, placement, error)) << error; // came 5000 frames late
    EXPECT_EQ(script.awaitUnderWay(5002), "");
    EXPECT_DOUBLE_EQ(script.secondsAwaiting(), 0.0);
    ASSERT_TRUE(script.deliverDue(5003, handler, placement, error)) << error;
    EXPECT_TRUE(handler.seen.empty()) << "the tap's frame counts from the await's end";
    ASSERT_TRUE(script.deliverDue(5004, handler, placement, error)) << error;
    EXPECT_EQ(handler.seen, std::vector<std::string>{"down@1001,2001"});

    // The bound counts from the frame the await began to wait, not from the run's start.
    hostkit::TouchScript never;
    never.setClock([&now] { return now; });
    ASSERT_TRUE(never.parse("1 await @Button_gone 3\n2 tap 1 1\n", "s", error)) << error;
    present = false;
    handler.seen.clear();
    ASSERT_TRUE(never.deliverDue(0, handler, placement, error)) << error;
    now += 100.0;
    ASSERT_TRUE(never.deliverDue(1, handler, placement, error)) << error;
    now += 2.9;
    ASSERT_TRUE(never.deliverDue(2, handler, placement, error)) << error;
    now += 0.1;
    EXPECT_FALSE(never.deliverDue(3, handler, placement, error));
    EXPECT_NE(error.find("await at frame 1: @Button_gone did not come within 3 s (it waited 3.0 s, 2 frames)"),
        std::string::npos)
        << error;
    EXPECT_TRUE(handler.seen.empty());
}

// An await also waits while the node is there but holds its touches back (a paid
// button's first moments on screen), and says why when it runs out.
TEST(TouchScriptTest, AwaitsWaitForANodeThatHoldsItsTouchesBack)
{
    hostkit::TouchScript script;
    double now = 0.0;
    script.setClock([&now] { return now; });
    std::string error;
    ASSERT_TRUE(script.parse("1 await @Button_ok 4\n2 tap @Button_ok\n", "s", error)) << error;
    const char* holding = "a paid button takes no tap in its first 0.6 s on screen";
    hostkit::TouchScript::Placement placement = testPlacement();
    placement.nodeTakesTouches = [&holding](const std::string&, std::string& why) {
        if (holding != nullptr) {
            why = holding;
        }
        return holding == nullptr;
    };
    RecordingHandler handler;
    for (int frame = 0; frame <= 3; ++frame) {
        ASSERT_TRUE(script.deliverDue(frame, handler, placement, error)) << error;
    }
    EXPECT_TRUE(handler.seen.empty()) << "the node is there, but takes no touch yet";
    holding = nullptr;
    ASSERT_TRUE(script.deliverDue(4, handler, placement, error)) << error; // came 3 frames late
    ASSERT_TRUE(script.deliverDue(5, handler, placement, error)) << error;
    EXPECT_EQ(handler.seen, std::vector<std::string>{"down@1050,2060"});

    hostkit::TouchScript stuck;
    stuck.setClock([&now] { return now; });
    ASSERT_TRUE(stuck.parse("0 await @Button_ok 2\n", "s", error)) << error;
    holding = "a paid button takes no tap while it comes in";
    ASSERT_TRUE(stuck.deliverDue(0, handler, placement, error)) << error;
    now += 1.0;
    ASSERT_TRUE(stuck.deliverDue(1, handler, placement, error)) << error;
    now += 1.0;
    EXPECT_FALSE(stuck.deliverDue(2, handler, placement, error));
    EXPECT_NE(error.find("did not come within 2 s (it waited 2.0 s, 2 frames): a paid button takes no tap while "
                         "it comes in"),
        std::string::npos)
        << error;
}

// "await net" holds the script while requests wait for their replies.
TEST(TouchScriptTest, AwaitingTheRepliesHoldsTheScriptWhileRequestsWait)
{
    hostkit::TouchScript script;
    double now = 0.0;
    script.setClock([&now] { return now; });
    std::string error;
    ASSERT_TRUE(script.parse("1 await net 3\n1 tap 1 1\n", "s", error)) << error;
    int waiting = 2;
    hostkit::TouchScript::Placement placement = testPlacement();
    placement.repliesIn = [&waiting](std::string& why) {
        why = std::to_string(waiting) + " requests wait";
        return waiting == 0;
    };
    RecordingHandler handler;
    ASSERT_TRUE(script.deliverDue(1, handler, placement, error)) << error;
    ASSERT_TRUE(script.deliverDue(2, handler, placement, error)) << error;
    EXPECT_TRUE(handler.seen.empty());
    EXPECT_EQ(script.awaitUnderWay(2), "await at frame 1 for the server's replies");
    waiting = 0;
    ASSERT_TRUE(script.deliverDue(3, handler, placement, error)) << error;
    EXPECT_EQ(handler.seen, std::vector<std::string>{"down@1001,2001"});

    // Unless given, an await waits minutes: a reply on a machine with every core busy.
    hostkit::TouchScript patient;
    patient.setClock([&now] { return now; });
    ASSERT_TRUE(patient.parse("0 await net\n", "s", error)) << error;
    waiting = 1;
    ASSERT_TRUE(patient.deliverDue(0, handler, placement, error)) << error;
    now += hostkit::TouchScript::kDefaultAwaitSeconds - 1;
    ASSERT_TRUE(patient.deliverDue(1, handler, placement, error)) << error;
    EXPECT_GE(hostkit::TouchScript::kDefaultAwaitSeconds, 120);
    now += 1.0;
    EXPECT_FALSE(patient.deliverDue(2, handler, placement, error));
    EXPECT_NE(error.find("the replies did not come within 300 s (it waited 300.0 s, 2 frames): 1 requests wait"),
        std::string::npos)
        << error;
    hostkit::TouchScript offline;
    ASSERT_TRUE(offline.parse("0 await net\n", "s", error)) << error;
    EXPECT_FALSE(offline.deliverDue(0, handler, testPlacement(), error));
    EXPECT_NE(error.find("no game server to wait for"), std::string::npos) << error;
}

// A shot saves the frame about to be shown under the rest of its line; an end ends the
// run after its frame; both wait behind an await like touches; the shots not yet taken
// are known, so a run that ends early can say so.
TEST(TouchScriptTest, ShotsAndTheEndComeInTheirFrames)
{
    hostkit::TouchScript script;
    std::string error;
    ASSERT_TRUE(script.parse("1 shot /tmp/a b.png  \n2 await @Button_ok\n3 shot c.png\n3 end\n", "s", error))
        << error;
    EXPECT_EQ(script.pendingShots(), (std::vector<std::string>{"/tmp/a b.png", "c.png"}));
    std::vector<std::string> done;
    hostkit::TouchScript::Placement placement = testPlacement();
    placement.saveFrame = [&done](const std::string& path) { done.push_back("shot " + path); };
    placement.endRun = [&done] { done.push_back("end"); };
    RecordingHandler handler;
    ASSERT_TRUE(script.deliverDue(0, handler, placement, error)) << error;
    EXPECT_TRUE(done.empty());
    ASSERT_TRUE(script.deliverDue(1, handler, placement, error)) << error;
    EXPECT_EQ(done, std::vector<std::string>{"shot /tmp/a b.png"});
    EXPECT_EQ(script.pendingShots(), std::vector<std::string>{"c.png"});
    ASSERT_TRUE(script.deliverDue(2, handler, placement, error)) << error; // the node is there at once
    ASSERT_TRUE(script.deliverDue(3, handler, placement, error)) << error;
    EXPECT_EQ(done, (std::vector<std::string>{"shot /tmp/a b.png", "shot c.png", "end"}));
    EXPECT_TRUE(script.finished());

    hostkit::TouchScript unplaced;
    ASSERT_TRUE(unplaced.parse("0 shot x.png\n", "s", error)) << error;
    EXPECT_FALSE(unplaced.deliverDue(0, handler, testPlacement(), error));
    EXPECT_NE(error.find("no run to save a frame of"), std::string::npos) << error;
}

TEST(TouchScriptTest, RefusesMalformedLinesNamingTheLine)
{
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"1 poke 1 2\n", "s:1:"},
        {"1 tap 1\n", "s:1:"},
        {"1 tap 1 2 3\n", "s:1:"},
        {"1 tap @\n", "s:1:"},
        {"1 tap @a b\n", "s:1:"},
        {"1 probe 1 2\n", "s:1:"},
        {"1 probe @\n", "s:1:"},
        {"1 probe @a b\n", "s:1:"},
        {"1 layout now\n", "s:1:"},
        {"1 await b\n", "s:1:"},
        {"1 await @a 0\n", "s:1:"},
        {"1 await @a 86401\n", "s:1:"},
        {"1 await @a 5 6\n", "s:1:"},
        {"1 await nett\n", "s:1:"},
        {"1 await net x\n", "s:1:"},
        {"1 tap 1x 2\n", "s:1:"},
        {"1 drag 1 2 3\n", "s:1:"},
        {"1 drag 1 2 3 4 0\n", "s:1:"},
        {"1 drag 1 2 3 4 6001\n", "s:1:"},
        {"1 drag 1 2 3 4 5 6\n", "s:1:"},
        {"2147483647 tap 1 2\n", "s:1:"},
        {"2147483640 drag 1 2 3 4\n", "s:1:"},
        {"1 tap nan 2\n", "s:1:"},
        {"1 down 1\n", "s:1:"},
        {"1 down 1 2 3\n", "s:1:"},
        {"\nx down 1 2\n", "s:2:"},
        {"-1 down 1 2\n", "s:1:"},
        {"5 down 1 2\n3 up 1 2\n", "s:2:"},
        {"1 down nan 2\n", "s:1:"},
        {"1 type   \n", "s:1:"},
        {"1 key space\n", "s:1:"},
        {"1 key\n", "s:1:"},
        {"1 shot\n", "s:1:"},
        {"1 shot   \n", "s:1:"},
        {"1 end now\n", "s:1:"},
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

TEST(TouchScriptTest, TypedTextAndEnterGoToTheKeyboardInOrder)
{
    hostkit::TouchScript script;
    std::string error;
    ASSERT_TRUE(script.parse("2 tap 5 5\n3 key backspace\n3 type  new chef 厨师 \n3 key enter\n", "s", error)) << error;
    RecordingHandler handler;
    hostkit::TouchScript::Placement placement = testPlacement();
    std::vector<std::string> typed;
    placement.typeText = [&typed](const std::string& text) { typed.push_back(text); };
    ASSERT_TRUE(script.deliverDue(3, handler, placement, error)) << error;
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"down@1005,2005", "up@1005,2005"}));
    EXPECT_EQ(typed, (std::vector<std::string>{"\b", "new chef 厨师", "\n"}));
    EXPECT_TRUE(script.finished());

    // Without a keyboard the typing cannot happen: the run fails rather than going on.
    hostkit::TouchScript noKeyboard;
    ASSERT_TRUE(noKeyboard.parse("1 key enter\n", "s", error));
    EXPECT_FALSE(noKeyboard.deliverDue(1, handler, testPlacement(), error));
    EXPECT_NE(error.find("no keyboard"), std::string::npos) << error;
}

TEST(TouchScriptTest, SkipsAByteOrderMarkAtTheStart)
{
    hostkit::TouchScript script;
    std::string error;
    ASSERT_TRUE(script.parse("\xEF\xBB\xBF"
                             "2 down 10 20\n",
        "s", error))
        << error;
    ASSERT_EQ(script.events().size(), 1u);
    EXPECT_EQ(script.events()[0].frame, 2);
    // Only at the start: elsewhere it is not a frame number.
    EXPECT_FALSE(script.parse("2 down 10 20\n\xEF\xBB\xBF"
                              "3 up 10 20\n",
        "s", error));
    EXPECT_EQ(error.rfind("s:2:", 0), 0u) << error;
}

// Only a regular file of sane size is read: a FIFO would block the start for ever, a
// device or a huge file would take all memory.
TEST(TouchScriptTest, LoadsOnlyARegularFileOfSaneSize)
{
    const testfiles::TempDir dir;
    std::string error;
    hostkit::TouchScript good;
    ASSERT_TRUE(good.load(dir.write("touches.txt",
                              "\xEF\xBB\xBF"
                              "1 down 5 6\n"),
        error))
        << error;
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

// The fuzz target's judgement of a script: scripts that wait, probe or type are valid
// and play through; scripts that name what the scene lacks stop with a reason.
TEST(TouchScriptTest, FuzzCheckPlaysEveryKindOfScript)
{
    struct Case {
        const char* text;
        bool finished;
        bool stopped;
        size_t seen;
    };
    const Case cases[] = {
        {"0 down 1 2\n1 up 1 2\n", true, false, 2},
        {"0 probe @a\n", true, false, 0},
        {"0 await @a\n5 tap @a\n", true, false, 2},
        {"0 type hello\n1 key enter\n2 key backspace\n", true, false, 3},
        {"0 shot a b.png\n3 end\n", true, false, 2},
        {"0 drag 1 2 3 4 2\n10 probe @a\n", true, false, 4},
        {"2147483000 tap 1 1\n", true, false, 2},
        {"0 await @b 3\n", false, true, 0},
        {"0 await @b 2\n1 tap 3 4\n", false, true, 0},
        {"0 tap 1 1\n4 tap @b\n", false, true, 2},
        {"3 probe @b\n", false, true, 0},
        {"not a script", false, true, 0},
    };
    for (const Case& c : cases) {
        const touchscriptcheck::Outcome outcome = touchscriptcheck::play(c.text);
        EXPECT_EQ(outcome.fault, "") << c.text;
        EXPECT_EQ(outcome.finished, c.finished) << c.text;
        EXPECT_EQ(!outcome.stop.empty(), c.stopped) << c.text;
        EXPECT_EQ(outcome.seen.size(), c.seen) << c.text;
    }
}
