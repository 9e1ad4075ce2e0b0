#include "engine/director/Console.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

std::mutex g_targetMutex;
Console* g_target = nullptr;

void forwardLogLine(const char* line)
{
    std::lock_guard<std::mutex> lock(g_targetMutex);
    if (g_target != nullptr) {
        g_target->log(line);
    }
}

} // namespace

Console::Console()
{
    FD_ZERO(&_readSet);
    if (FileUtils* files = FileUtils::getInstance()) {
        _writablePath = files->getWritablePath();
    }
}

Console::~Console()
{
    if (getLogTarget() == this) {
        setLogTarget(nullptr);
    }
    if (_running) {
        _stopRequested.store(true);
        if (_workerThread.joinable()) {
            _workerThread.join();
        }
    }
}

void Console::log(const char* text)
{
    if (!_forwardDebugMessages.load() || text == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(_debugMutex);
    _debugMessages.emplace_back(text);
}

void Console::addCommand(const CommandEntry& entry)
{
    _commands[entry.name] = entry;
}

std::vector<std::string> Console::getDebugMessages() const
{
    std::lock_guard<std::mutex> lock(_debugMutex);
    return _debugMessages;
}

void Console::setLogTarget(Console* console)
{
    {
        std::lock_guard<std::mutex> lock(g_targetMutex);
        g_target = console;
    }
    setLogSink(console != nullptr ? &forwardLogLine : nullptr);
}

Console* Console::getLogTarget()
{
    std::lock_guard<std::mutex> lock(g_targetMutex);
    return g_target;
}

void Console::sendFormatted(int socket, const char* format, ...)
{
    char buffer[kMaxSendLength + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // A failed send is nobody's business: the client went away.
    (void)send(socket, buffer, std::strlen(buffer), MSG_NOSIGNAL);
}

int Console::readLine(int socket, char* buffer, int maximum, bool& more)
{
    more = false;
    for (int position = 0; position < maximum; ++position) {
        char byte = 0;
        const ssize_t received = recv(socket, &byte, 1, 0);
        if (received == 0) {
            return 0;
        }
        if (received < 0) {
            if (errno == EINTR) {
                continue; // the interrupted read still used up this position
            }
            return -1;
        }
        buffer[position] = byte;
        if (byte == '\n') {
            return position;
        }
    }
    more = true;
    return maximum;
}

} // namespace engine
