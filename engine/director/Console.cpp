/*
 * Fills the command table from five command groups, tracks client sockets and gives the commands
 * static helpers for their replies. _clientSockets and _readSet describe the same sockets, so
 * addClient and removeClient change both. A log line goes from the sink through forwardLogLine to
 * log, which takes _debugMutex while g_targetMutex is held; code needing both must keep that
 * order.
 */
#include "engine/director/Console.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/director/ConsoleDirectorCommands.h"
#include "engine/director/ConsoleReportCommands.h"
#include "engine/director/ConsoleSessionCommands.h"
#include "engine/director/ConsoleTouchCommand.h"
#include "engine/director/ConsoleUploadCommand.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// Not recursive, so nothing run while it is held may log through the sink: forwardLogLine would
// lock it a second time.
std::mutex g_targetMutex;
Console* g_target = nullptr;

void forwardLogLine(const char* line)
{
    // Held during the whole log call, so setLogTarget has to wait for a line in progress before it
    // can swap the console out.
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
    ConsoleSessionCommands::addTo(*this);
    ConsoleReportCommands::addTo(*this);
    ConsoleDirectorCommands::addTo(*this);
    ConsoleTouchCommand::addTo(*this);
    ConsoleUploadCommand::addTo(*this);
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

void Console::addClient(int socket)
{
    // FD_SET with a number outside this range would write beyond the set. A refused socket stays
    // open and is still the caller's to close.
    if (socket < 0 || socket >= FD_SETSIZE) {
        engine::log("Console: client socket %d refused: select() watches 0 to %d only", socket, FD_SETSIZE - 1);
        return;
    }
    FD_SET(socket, &_readSet);
    _clientSockets.push_back(socket);
}

void Console::removeClient(int socket)
{
    if (socket >= 0 && socket < FD_SETSIZE) {
        FD_CLR(socket, &_readSet);
    }
    // addClient does not look for duplicates, so every copy goes here. Forgetting comes before
    // close because the system may reuse the number right after it.
    _clientSockets.erase(std::remove(_clientSockets.begin(), _clientSockets.end(), socket), _clientSockets.end());
    if (close(socket) != 0) {
        engine::log("Console: closing client socket %d failed: %s", socket, std::strerror(errno));
    }
}

bool Console::isWatching(int socket) const
{
    return socket >= 0 && socket < FD_SETSIZE && FD_ISSET(socket, &_readSet);
}

std::vector<std::string> Console::getDebugMessages() const
{
    std::lock_guard<std::mutex> lock(_debugMutex);
    return _debugMessages;
}

void Console::setLogTarget(Console* console)
{
    {
        // The inner block releases the mutex before the sink is changed.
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
    // Uses strlen because vsnprintf returns the length of the uncut text: 20000 for 20000 bytes,
    // of which the buffer holds 16385.
    sendBytes(socket, buffer, std::strlen(buffer));
}

void Console::sendBytes(int socket, const void* bytes, size_t size)
{
    // A failed send is nobody's business: the client went away.
    (void)send(socket, bytes, size, MSG_NOSIGNAL);
}

void Console::sendPrompt(int socket)
{
    sendBytes(socket, kPrompt, sizeof(kPrompt));
}

void Console::postToMainThread(const std::function<void()>& work)
{
    Director::getInstance()->getScheduler()->performFunctionInMainThread(work);
}

// Reading single bytes leaves whatever follows the newline in the socket for the next call. "ab\n"
// returns 2 with the newline stored in buffer[2]; with a maximum of 4, "abcdef" returns 4, sets
// more and leaves "ef" unread. No zero byte is added, so the caller must go by the count.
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
