/*
 * Drives the console's commands through a test client and checks both the reply text and the
 * effect on the engine. A command arrives through run(); argument errors and some replies come
 * back at once, while work on the Director, its caches or the scene waits until step() updates the
 * scheduler. Tests therefore look at the state or the reply before and after step(). Reading the
 * client's received text also empties it, so an expectation covers only what arrived since the
 * last read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Configuration.h"
#include "engine/core/Log.h"
#include "engine/director/Console.h"
#include "engine/platform/FileUtils.h"
#include "hostkit/Bundle.h"
#include "tests/support/ConsoleClient.h"
#include "tests/support/SceneFixture.h"

namespace {

using testsupport::ConsoleClient;
using testsupport::consolePrompt;

// The Director's own console, answering one client; step() runs what was posted.
class ConsoleCommandsTest : public testsupport::SceneFixture {
protected:
    engine::Console& console() const { return *director->getConsole(); }
    void run(const std::string& name, const std::string& arguments = "") { client.run(console(), name, arguments); }
    // The zero delta lets posted work run without game time passing.
    void step() { scheduler()->update(0.0f); }
    // The reply of a command, which must come only once its work ran on the main thread.
    std::string postedReply(const std::string& name, const std::string& arguments = "")
    {
        run(name, arguments);
        // This read also drops nothing of value: it must find the buffer empty, so text left
        // unread by an earlier command fails here too.
        EXPECT_EQ(client.received(), "") << name << " " << arguments << " answered before the step";
        step();
        return client.received();
    }
    // The directive list of a command, which "help" and "-h" both send.
    std::string directiveList(const std::string& name)
    {
        run(name, "help");
        // The first list must be read before the second command is sent, or the two replies would
        // run together.
        const std::string list = client.received();
        run(name, "-h");
        EXPECT_EQ(client.received(), list) << name;
        return list;
    }

    // The framework builds a new fixture for every test, so unread text never carries over into
    // the next one.
    ConsoleClient client;
};

TEST_F(ConsoleCommandsTest, TheTableHoldsTheFourteenCommandsInNameOrder)
{
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"config", "Print the Configuration object"},
        {"debugmsg", "Whether or not to forward the debug messages on the console. Args: [on | off]"},
        {"director", "director commands, type -h or [director help] to list supported directives"},
        {"exit", "Close connection to the console"},
        {"fileutils", "Flush or print the FileUtils info. Args: [flush | ] "},
        {"fps", "Turn on / off the FPS. Args: [on | off] "},
        {"help", "Print this message"},
        {"projection", "Change or print the current projection. Args: [2d | 3d]"},
        {"resolution", "Change or print the window resolution. Args: [width height resolution_policy | ]"},
        {"scenegraph", "Print the scene graph"},
        {"texture", "Flush or print the TextureCache info. Args: [flush | ] "},
        {"touch", "simulate touch event via console, type -h or [touch help] to list supported directives"},
        {"upload", "upload file. Args: [filename base64_encoded_data]"},
        {"version", "print version string "},
    };
    // Comparing whole vectors checks order, names and help together, including the trailing blanks
    // in some help texts.
    std::vector<std::pair<std::string, std::string>> actual;
    for (const auto& named : console().getCommands()) {
        // The key the table is searched by must agree with the name stored in the entry.
        EXPECT_EQ(named.first, named.second.name);
        EXPECT_TRUE(named.second.callback) << named.first;
        actual.emplace_back(named.second.name, named.second.help);
    }
    EXPECT_EQ(actual, expected);
}

TEST_F(ConsoleCommandsTest, HelpListsEveryCommandWithItsHelpInTheFourthColumn)
{
    run("help", "ignored");
    const std::string reply = client.received();
    // The text has 21 characters; the explicit length 22 takes in the terminating zero, which the
    // one-argument constructor would leave out.
    const std::string heading("\nAvailable commands:\n", 22); // zero byte included
    ASSERT_EQ(reply.compare(0, heading.size(), heading), 0) << reply;
    const std::string listing = reply.substr(heading.size());
    const std::string first = "\tconfig\t\t\tPrint the Configuration object\n";
    EXPECT_EQ(listing.compare(0, first.size(), first), 0) << listing;
    // With tab stops of eight, names start at column 8 and help at 32. "config" ends at 14 and
    // needs three tabs, while "director" ends at 16 and needs two.
    EXPECT_NE(listing.find("\n\tdirector\t\tdirector commands, type -h"), std::string::npos);
    EXPECT_NE(listing.find("\n\texit\t\t\tClose connection to the console\n"), std::string::npos);
    EXPECT_NE(listing.find("\n\tscenegraph\t\tPrint the scene graph\n"), std::string::npos);
    const std::string last = "\tversion\t\t\tprint version string \n";
    EXPECT_EQ(listing.substr(listing.size() - last.size()), last);
    // One line break per command, so no help text may contain a break of its own.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 14);
}

TEST_F(ConsoleCommandsTest, DebugMsgSwitchesTheForwardingOfLogLines)
{
    run("debugmsg");
    // Without an argument the command reports the state; a successful switch answers nothing.
    EXPECT_EQ(client.received(), "Debug message is: off\n");
    run("debugmsg", "on");
    EXPECT_EQ(client.received(), "");
    EXPECT_TRUE(console().isForwardDebugMessages());
    engine::log("%s", "queued");
    // The line waits in the console's queue with a line break added.
    EXPECT_EQ(console().getDebugMessages(), std::vector<std::string>{"queued\n"});
    // The match is case-sensitive: "ON" is not a switch and only gets the current state back.
    run("debugmsg", "ON");
    EXPECT_EQ(client.received(), "Debug message is: on\n");
    run("debugmsg", "off");
    EXPECT_FALSE(console().isForwardDebugMessages());
}

TEST_F(ConsoleCommandsTest, VersionAndConfigurationReports)
{
    run("version", "anything");
    // This reply needs no step and ends without a prompt, unlike the configuration report below.
    EXPECT_EQ(client.received(), std::string(engine::engineVersion()) + "\n");
    EXPECT_EQ(postedReply("config"), engine::Configuration::getInstance()->getInfo() + consolePrompt());
}

TEST_F(ConsoleCommandsTest, DirectorDirectivesRunOnTheMainThread)
{
    const std::string list = directiveList("director");
    // The length together with the opening words guards the text without repeating it in full.
    EXPECT_EQ(list.size(), 329u);
    // A reverse search limited to position 0 can match only at the start, so it acts as a
    // starts-with test.
    EXPECT_EQ(list.rfind("available director directives:\n\tpause, ", 0), 0u) << list;

    struct Case {
        const char* directive;
        std::function<bool()> done;
    };
    // The order matters. A condition must still be false just before its step, so "resume" needs
    // the pause before it and "start" needs the stop. The purge request comes last.
    const std::vector<Case> cases = {
        {"pause", [this] { return director->isPaused(); }},
        {"resume", [this] { return !director->isPaused(); }},
        {"stop", [this] { return director->isAnimationStopped(); }},
        {"start", [this] { return !director->isAnimationStopped(); }},
        {"end", [this] { return director->isPurgeRequested(); }},
    };
    for (const Case& c : cases) {
        run("director", c.directive);
        EXPECT_FALSE(c.done()) << c.directive << " acted off the main thread";
        step();
        EXPECT_TRUE(c.done()) << c.directive;
    }
    run("director", "jump");
    step();
    // Nothing has been read since the directive list, so this shows that the five valid directives
    // were silent as well as the unknown one.
    EXPECT_EQ(client.received(), "");
}

TEST_F(ConsoleCommandsTest, FpsAndProjectionReportAndChangeTheDirector)
{
    EXPECT_EQ(postedReply("fps"), "FPS is: off\n");
    run("fps", "on");
    // The switch is only posted, so the flag must not change before the step.
    EXPECT_FALSE(director->isDisplayStats());
    step();
    EXPECT_TRUE(director->isDisplayStats());
    // An argument that is neither "on" nor "off" reports the state and leaves it alone.
    EXPECT_EQ(postedReply("fps", "maybe"), "FPS is: on\n");

    director->setProjection(engine::Director::Projection::_2D);
    EXPECT_EQ(postedReply("projection"), "Current projection: 2d\n");
    run("projection", "3d");
    step();
    EXPECT_EQ(director->getProjection(), engine::Director::Projection::_3D);
    EXPECT_EQ(postedReply("projection"), "Current projection: 3d\n");
    director->setProjection(engine::Director::Projection::CUSTOM);
    EXPECT_EQ(postedReply("projection"), "Current projection: custom\n");

    // The argument is refused before anything is posted. The projection is CUSTOM at this point,
    // so a wrong switch to 2d or 3d would show after the step.
    run("projection", "4d");
    EXPECT_EQ(client.received(), "Unsupported argument: '4d'. Supported arguments: '2d' or '3d'\n");
    step();
    EXPECT_EQ(director->getProjection(), engine::Director::Projection::CUSTOM);
}

TEST_F(ConsoleCommandsTest, FileUtilsReportsAndFlushesItsCache)
{
    hostkit::Bundle::setResourceRoot(TEST_FIXTURES_DIR "/files");
    // Dropping the singleton after changing the root makes the next instance start with the new
    // root and an empty cache.
    engine::FileUtils::destroyInstance();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // This lookup puts the one entry into the cache that the report prints and the flush later
    // removes.
    const std::string full = files->fullPathForFilename("b.png");
    ASSERT_EQ(files->getFullPathCache().size(), 1u);

    // The whole argument must match, so a longer word starting with "flush" is refused at once.
    run("fileutils", "flushx");
    EXPECT_EQ(client.received(), "Unsupported argument: 'flushx'. Supported arguments: 'flush' or nothing");

    // The report is compared character for character, spelling and blank lines included.
    const std::string expected = "\nSearch Paths:\n\n\nResolution Order:\n\n\nWriteble Path:\n"
        + files->getWritablePath() + "\n\nFull Path Cache:\nb.png -> " + full + "\n" + consolePrompt();
    EXPECT_EQ(postedReply("fileutils"), expected);

    run("fileutils", "flush");
    // The cache still holds its entry here because the flush has only been posted.
    EXPECT_EQ(files->getFullPathCache().size(), 1u);
    step();
    EXPECT_TRUE(files->getFullPathCache().empty());
    EXPECT_EQ(client.received(), "");

    // The instance and the resource root are global, so both are reset to keep later tests from
    // seeing this fixture's paths.
    engine::FileUtils::destroyInstance();
    hostkit::Bundle::setResourceRoot("");
}

TEST_F(ConsoleCommandsTest, TextureReportsTheDirectorsCache)
{
    EXPECT_EQ(postedReply("texture"), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n" + consolePrompt());
    // Extra words are not ignored: "flush all" is not "flush".
    run("texture", "flush all");
    EXPECT_EQ(client.received(), "Unsupported argument: 'flush all'. Supported arguments: 'flush' or nothing");
}

TEST_F(ConsoleCommandsTest, SceneGraphPrintsTheRunningTreeDepthFirst)
{
    EXPECT_EQ(postedReply("scenegraph"), "scenegraph: no running scene.\n" + consolePrompt());

    engine::Scene* scene = runScene();
    scene->setTag(3);
    engine::Node* first = engine::Node::create();
    // The third argument is the tag that the listing prints. Tag 6 hangs below 5, so it must
    // appear before its parent's sibling 7.
    first->addChild(engine::Node::create(), 0, 6);
    scene->addChild(first, 0, 5);
    scene->addChild(engine::Node::create(), 0, 7);
    // The dashes give the depth, and the total counts the scene too: 3, 5, 6 and 7 make four.
    EXPECT_EQ(postedReply("scenegraph", "ignored"),
        "\n <Scene | tag = 3>\n- <Node | Tag = 5\n-- <Node | Tag = 6\n- <Node | Tag = 7\nTotal Nodes: 4\n"
            + consolePrompt());
}

TEST_F(ConsoleCommandsTest, ResolutionRefusesIncompleteOrImpossibleSizes)
{
    // The cases cover a missing policy, a word in place of a number, zero and negative sizes, and
    // policies on either side of the accepted range. The refusal comes without a step.
    for (const char* arguments : {"800 600", "800 x 600 1", "0 600 1", "800 -1 1", "800 600 5", "800 600 -1"}) {
        run("resolution", arguments);
        EXPECT_EQ(client.received(), "resolution: invalid arguments.\n") << arguments;
    }
    // Without a GL view there is no window to report or change.
    EXPECT_EQ(postedReply("resolution"), "resolution: no GL view.\n");
    // These arguments are valid, so they pass the check and the work is posted; with no view it
    // ends without a reply.
    run("resolution", "800 600 1");
    step();
    EXPECT_EQ(client.received(), "");
}

TEST_F(ConsoleCommandsTest, TouchAnswersHelpAndRefusesBadCoordinates)
{
    const std::string list = directiveList("touch");
    EXPECT_EQ(list.size(), 132u);
    EXPECT_EQ(list.rfind("available touch directives:\n\ttap x y: ", 0), 0u) << list;

    // "tap" takes exactly two numbers and "swipe" four, separated by single blanks with none at
    // the end. Values that parse but are not finite or are too large, such as nan, inf, 1e9 and
    // -99999, are refused too.
    for (const char* arguments : {"tap 10", "tap 10 2x", "tap 10 20 30", "tap  10 20", "tap 10 20 ", "tap 1e9 0",
             "tap nan 0", "tap inf 0", "tap  10", "swipe 0 0 10", "swipe 0 0 10 -99999"}) {
        run("touch", arguments);
        EXPECT_EQ(client.received(), "touch: invalid arguments.\n") << arguments;
    }
    // An unknown directive gets silence, not an error. The match is exact, so a leading blank or
    // capitals make "tap" unknown.
    for (const char* arguments : {"", "flick 1 2", " tap 1 2", "TAP 1 2"}) {
        run("touch", arguments);
        EXPECT_EQ(client.received(), "") << arguments;
    }
}

TEST_F(ConsoleCommandsTest, TouchLeavesTheGamesRandomSequenceAlone)
{
    std::srand(42);
    const int first = std::rand();
    // Seeding again with the same number restarts the sequence. If either command or the posted
    // touches called rand(), the value read at the end would no longer be the first one.
    std::srand(42);
    run("touch", "tap 10 20");
    run("touch", "swipe 0 0 3 3");
    step();
    EXPECT_EQ(std::rand(), first);
}

} // namespace
