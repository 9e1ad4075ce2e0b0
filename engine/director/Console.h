#pragma once

#include <sys/select.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

// The debug console: a table of named text commands and a queue of log lines for
// connected clients. Nothing opens a listening socket, so no client ever connects;
// the object still keeps its table and, when forwarding is on, the log lines.
//
// The commands answer over whatever connected socket they are given and run on the
// caller's thread; anything that touches the Director or the file utilities is posted
// to the main thread. The command groups live in the Console*Command(s) classes.
class Console : public Ref {
public:
    struct CommandEntry {
        std::string name;
        std::string help;
        // The client's socket and the text after the command name.
        std::function<void(int socket, const std::string& arguments)> callback;
    };

    // Bytes of formatted output sent at most by sendFormatted.
    static constexpr int kMaxSendLength = 16385;
    // Sent after the output of a reply made on the main thread, its zero byte included.
    static constexpr char kPrompt[] = "> ";

    Console();
    ~Console() override;

    // Queues a copy of the line when forwarding is on; otherwise drops it.
    void log(const char* text);

    // Adds or replaces the command of that name.
    void addCommand(const CommandEntry& entry);
    const std::map<std::string, CommandEntry>& getCommands() const { return _commands; }

    bool isForwardDebugMessages() const { return _forwardDebugMessages.load(); }
    void setForwardDebugMessages(bool forward) { _forwardDebugMessages.store(forward); }
    // A copy of the queued lines.
    std::vector<std::string> getDebugMessages() const;

    bool isRunning() const { return _running; }
    const std::string& getWritablePath() const { return _writablePath; }

    // Client sockets. A socket beyond what select() can watch is refused (logged).
    void addClient(int socket);
    // Stops watching the socket, forgets every occurrence of it and closes it.
    void removeClient(int socket);
    const std::vector<int>& getClientSockets() const { return _clientSockets; }
    bool isWatching(int socket) const;

    // The id of the simulated touches; set by the "touch" command.
    intptr_t getTouchId() const { return _touchId.load(); }
    void setTouchId(intptr_t touchId) { _touchId.store(touchId); }

    // The console that engine::log offers its lines to; null for none. Safe against
    // lines logged on other threads while it changes.
    static void setLogTarget(Console* console);
    static Console* getLogTarget();

    // Formats and sends in one call, cut at kMaxSendLength bytes. A closed peer never
    // raises SIGPIPE.
    static void sendFormatted(int socket, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Reads up to `maximum` bytes, one at a time, stopping after a newline. Returns the
    // count before the newline, `maximum` with `more` set when no newline came, 0 when
    // the peer closed and -1 on an error.
    static int readLine(int socket, char* buffer, int maximum, bool& more);
    // Sends exactly these bytes in one call (zero bytes included).
    static void sendBytes(int socket, const void* bytes, size_t size);
    static void sendPrompt(int socket);
    // Queues the work on the Director's Scheduler; it runs at the end of the next step.
    static void postToMainThread(const std::function<void()>& work);

private:
    std::vector<int> _clientSockets;
    std::thread _workerThread;
    fd_set _readSet;
    bool _running = false;
    std::atomic<bool> _stopRequested{false};
    std::string _writablePath;
    std::map<std::string, CommandEntry> _commands;
    std::atomic<bool> _forwardDebugMessages{false};
    mutable std::mutex _debugMutex;
    std::vector<std::string> _debugMessages;
    std::atomic<intptr_t> _touchId{0};
};

} // namespace engine
