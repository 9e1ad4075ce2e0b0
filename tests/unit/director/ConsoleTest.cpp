#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "engine/director/Console.h"
#include "engine/core/Log.h"

namespace {

// Both ends of a local stream socket, closed at the end of the test.
struct SocketPair {
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    ~SocketPair()
    {
        for (int fd : fds) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    void write(const std::string& text) const { ASSERT_EQ(::write(fds[1], text.data(), text.size()), ssize_t(text.size())); }
    void closeWriter()
    {
        close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
};

TEST(ConsoleTest, LogLinesAreQueuedOnlyWhileForwardingIsOn)
{
    engine::Console* console = new engine::Console();
    engine::Console::setLogTarget(console);
    engine::log("%d", 7);
    EXPECT_TRUE(console->getDebugMessages().empty());

    console->setForwardDebugMessages(true);
    engine::log("%s", "first");
    engine::log("%d%%", 50);
    EXPECT_EQ(console->getDebugMessages(), (std::vector<std::string>{"first\n", "50%\n"}));

    // A console going away stops the forwarding; later lines reach nobody.
    console->release();
    EXPECT_EQ(engine::Console::getLogTarget(), nullptr);
    engine::log("after the console");
}

TEST(ConsoleTest, CommandsAreKeptByNameInOrder)
{
    engine::Console* console = new engine::Console();
    EXPECT_FALSE(console->isRunning());
    int called = 0;
    console->addCommand({"version", "print version string ", [&](int, const std::string&) { ++called; }});
    console->addCommand({"config", "Print the Configuration object", nullptr});
    console->addCommand({"version", "replaced", [&](int, const std::string&) { called += 10; }});
    const auto& commands = console->getCommands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands.begin()->first, "config");
    EXPECT_EQ(commands.at("version").help, "replaced");
    commands.at("version").callback(0, "");
    EXPECT_EQ(called, 10);
    console->release();
}

TEST(ConsoleTest, ReadLineStopsAtTheNewlineOrTheMaximum)
{
    char buffer[8] = {};
    bool more = true;
    {
        SocketPair pair;
        pair.write("AB\nCD");
        EXPECT_EQ(engine::Console::readLine(pair.fds[0], buffer, 4, more), 2);
        EXPECT_FALSE(more);
        EXPECT_EQ(std::string(buffer, 2), "AB");
    }
    {
        SocketPair pair;
        pair.write("ABCDEF");
        EXPECT_EQ(engine::Console::readLine(pair.fds[0], buffer, 4, more), 4);
        EXPECT_TRUE(more);
        EXPECT_EQ(std::string(buffer, 4), "ABCD");
    }
    {
        SocketPair pair;
        pair.closeWriter();
        EXPECT_EQ(engine::Console::readLine(pair.fds[0], buffer, 4, more), 0);
        EXPECT_FALSE(more);
    }
    EXPECT_EQ(engine::Console::readLine(-1, buffer, 4, more), -1);
}

TEST(ConsoleTest, SendFormattedCutsLongOutputAndSurvivesAClosedPeer)
{
    SocketPair pair;
    int size = 1 << 20;
    setsockopt(pair.fds[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    setsockopt(pair.fds[1], SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    const std::string big(20000, 'x');
    engine::Console::sendFormatted(pair.fds[0], "%s", big.c_str());
    std::string received;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = recv(pair.fds[1], chunk, sizeof(chunk), MSG_DONTWAIT)) > 0) {
        received.append(chunk, static_cast<size_t>(n));
    }
    EXPECT_EQ(received.size(), static_cast<size_t>(engine::Console::kMaxSendLength));

    pair.closeWriter();
    engine::Console::sendFormatted(pair.fds[0], "%s", "nobody listens"); // no SIGPIPE
}

} // namespace
