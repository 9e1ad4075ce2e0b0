#pragma once

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "engine/director/Console.h"

namespace testsupport {

// A client connected to the console through a local stream socket pair: commands get
// the console's end, the test writes and reads at the client's end.
class ConsoleClient {
public:
    ConsoleClient() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, _fds), 0); }
    ~ConsoleClient()
    {
        for (int fd : _fds) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    ConsoleClient(const ConsoleClient&) = delete;
    ConsoleClient& operator=(const ConsoleClient&) = delete;

    int consoleEnd() const { return _fds[0]; }
    int clientEnd() const { return _fds[1]; }

    // What the client types.
    void write(const std::string& text) const
    {
        ASSERT_EQ(::write(_fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void closeClientEnd() { closeEnd(1); }
    // The console closed its end itself (the "exit" command).
    void forgetConsoleEnd() { _fds[0] = -1; }

    // Everything the console sent since the last call, without waiting.
    std::string received() const
    {
        std::string text;
        char chunk[4096];
        ssize_t n = 0;
        while ((n = recv(_fds[1], chunk, sizeof(chunk), MSG_DONTWAIT)) > 0) {
            text.append(chunk, static_cast<size_t>(n));
        }
        return text;
    }

    // Runs the console's command as a client line "<name> <arguments>" would.
    void run(const engine::Console& console, const std::string& name, const std::string& arguments = "") const
    {
        const auto found = console.getCommands().find(name);
        ASSERT_NE(found, console.getCommands().end()) << name;
        found->second.callback(_fds[0], arguments);
    }

private:
    void closeEnd(int index)
    {
        close(_fds[index]);
        _fds[index] = -1;
    }

    int _fds[2] = {-1, -1};
};

// The prompt as the client receives it, zero byte included.
inline std::string consolePrompt()
{
    return std::string(engine::Console::kPrompt, sizeof(engine::Console::kPrompt));
}

} // namespace testsupport
