#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Scheduler.h"
#include "engine/director/Console.h"
#include "engine/director/ConsoleUploadCommand.h"
#include "engine/director/Director.h"
#include "hostkit/Folders.h"

namespace {

// Uploads go to a private temporary folder, emptied after every input.
std::string dataFolder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/console-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return folder;
}

void drain(int fd)
{
    char chunk[4096];
    while (recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT) > 0) {
    }
}

} // namespace

// The first line is a client's command line ("name arguments"); the bytes after it are
// what the client sends next (the upload reads them). The replies are drained and the
// posted work runs in one Scheduler step.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kMaxInput = 1 << 16; // fits the socket buffer, so writing never blocks
    if (size > kMaxInput) {
        return 0;
    }
    hostkit::Folders::setDataDir(dataFolder());
    engine::Director* director = engine::Director::getInstance();
    engine::Console* console = director->getConsole();

    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string line = input.substr(0, newline);
    const std::string rest = newline == std::string::npos ? "" : input.substr(newline + 1);
    const size_t space = line.find(' ');
    const std::string name = line.substr(0, space);
    const std::string arguments = space == std::string::npos ? "" : line.substr(space + 1);
    const auto command = console->getCommands().find(name);
    if (command == console->getCommands().end() || name == "exit" || name == "director") {
        return 0; // "exit" closes the socket and "director end" the Director: nothing to parse
    }

    int fds[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        return 0;
    }
    if (!rest.empty() && write(fds[1], rest.data(), rest.size()) < 0) {
        __builtin_trap();
    }
    shutdown(fds[1], SHUT_WR);
    command->second.callback(fds[0], arguments);
    director->getScheduler()->update(0.0f);
    drain(fds[1]);
    close(fds[0]);
    close(fds[1]);

    std::error_code error;
    const std::filesystem::path uploads(console->getWritablePath() + engine::ConsoleUploadCommand::kUploadFolder);
    std::filesystem::remove_all(uploads, error);
    return 0;
}
