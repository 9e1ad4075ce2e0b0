/*
 * Exercises a Console object directly, without starting its network side: log forwarding, the
 * command table, the list of watched clients and the two static socket helpers. Where a test needs
 * a connection, ConsoleClient supplies a connected pair; the console works on consoleEnd() while
 * the test writes, reads or closes at clientEnd(). A Console is made with new and given up with
 * release(), and it has to be the log target before log lines can reach its queue.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/director/Console.h"
#include "tests/support/ConsoleClient.h"

namespace {

using testsupport::ConsoleClient;

TEST(ConsoleTest, LogLinesAreQueuedOnlyWhileForwardingIsOn)
{
    engine::Console* console = new engine::Console();
    engine::Console::setLogTarget(console);
    // The console is the target already, so this line shows that being the target is not enough to
    // have lines queued.
    engine::log("%d", 7);
    EXPECT_TRUE(console->getDebugMessages().empty());

    console->setForwardDebugMessages(true);
    engine::log("%s", "first");
    engine::log("%d%%", 50);
    // The newline is added on the way to the queue, one entry per call; "%d%%" with 50 becomes
    // "50%".
    EXPECT_EQ(console->getDebugMessages(), (std::vector<std::string>{"first\n", "50%\n"}));

    // A console going away stops the forwarding; later lines reach nobody.
    console->release();
    EXPECT_EQ(engine::Console::getLogTarget(), nullptr);
    engine::log("after the console");
}

TEST(ConsoleTest, AnAddedCommandReplacesTheOneOfItsName)
{
    engine::Console* console = new engine::Console();
    EXPECT_FALSE(console->isRunning());
    const size_t builtIn = console->getCommands().size();
    int called = 0;
    // Replacing "version" leaves the count alone and "aaa" adds one, hence builtIn + 1 after two
    // calls. The steps 10 and 1 tell which callback ran.
    console->addCommand({"version", "replaced", [&](int, const std::string&) { called += 10; }});
    console->addCommand({"aaa", "first by name", [&](int, const std::string&) { ++called; }});
    const auto& commands = console->getCommands();
    EXPECT_EQ(commands.size(), builtIn + 1);
    EXPECT_EQ(commands.begin()->first, "aaa");
    EXPECT_EQ(commands.at("version").help, "replaced");
    commands.at("version").callback(0, "");
    EXPECT_EQ(called, 10);
    console->release();
}

TEST(ConsoleTest, ExitForgetsAndClosesTheClient)
{
    ConsoleClient client;
    engine::Console* console = new engine::Console();
    console->addClient(client.consoleEnd());
    console->addClient(FD_SETSIZE); // select() could not watch it
    EXPECT_EQ(console->getClientSockets(), std::vector<int>{client.consoleEnd()});
    EXPECT_TRUE(console->isWatching(client.consoleEnd()));

    // The exit command closes this descriptor, so the pair has to forget it afterwards; the number
    // is kept here for the isWatching() check.
    const int socket = client.consoleEnd();
    client.run(*console, "exit", "ignored");
    client.forgetConsoleEnd();
    EXPECT_TRUE(console->getClientSockets().empty());
    EXPECT_FALSE(console->isWatching(socket));
    char byte = 0;
    EXPECT_EQ(recv(client.clientEnd(), &byte, 1, 0), 0); // the peer sees the end of the stream
    console->release();
}

TEST(ConsoleTest, ReadLineStopsAtTheNewlineOrTheMaximum)
{
    char buffer[8] = {};
    // The flag carries over from block to block, and each block expects the opposite of what it
    // holds on entry (true, false, true), so a readLine() that left it untouched would fail.
    bool more = true;
    {
        ConsoleClient pair;
        pair.write("AB\nCD");
        // The newline ends the line but is not counted: "AB\n" gives 2.
        EXPECT_EQ(engine::Console::readLine(pair.consoleEnd(), buffer, 4, more), 2);
        EXPECT_FALSE(more);
        EXPECT_EQ(std::string(buffer, 2), "AB");
    }
    {
        ConsoleClient pair;
        pair.write("ABCDEF");
        // Four characters reach the maximum before a newline, so the flag reports that the line
        // goes on; "EF" was not returned.
        EXPECT_EQ(engine::Console::readLine(pair.consoleEnd(), buffer, 4, more), 4);
        EXPECT_TRUE(more);
        EXPECT_EQ(std::string(buffer, 4), "ABCD");
    }
    {
        ConsoleClient pair;
        pair.closeClientEnd();
        EXPECT_EQ(engine::Console::readLine(pair.consoleEnd(), buffer, 4, more), 0);
        EXPECT_FALSE(more);
    }
    // A failed read gives -1, distinct from the 0 of a closed peer.
    EXPECT_EQ(engine::Console::readLine(-1, buffer, 4, more), -1);
}

TEST(ConsoleTest, SendFormattedCutsLongOutputAndSurvivesAClosedPeer)
{
    ConsoleClient pair;
    int size = 1 << 20;
    // One thread sends first and reads later, so both buffers are raised to 1 MiB to let the
    // output wait in the socket.
    setsockopt(pair.consoleEnd(), SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    setsockopt(pair.clientEnd(), SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    const std::string big(20000, 'x');
    engine::Console::sendFormatted(pair.consoleEnd(), "%s", big.c_str());
    EXPECT_EQ(pair.received().size(), static_cast<size_t>(engine::Console::kMaxSendLength));

    pair.closeClientEnd();
    engine::Console::sendFormatted(pair.consoleEnd(), "%s", "nobody listens"); // no SIGPIPE
}

} // namespace
