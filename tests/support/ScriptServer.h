/*
 * Starts a child process with its standard input and output on pipes, and learns its port from the
 * first thing it prints. The constructor blocks until that text arrives or the output closes, so
 * port() is settled once the object exists. The destructor closes the input, sends SIGTERM and
 * waits for the exit.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// A Python server script run for one test and stopped with it. The script prints
// "PORT <n>" once it listens on 127.0.0.1; port() is 0 when it did not start.
class ScriptServer {
public:
    // Debian's own python3, which serves the game server's python3-icu, whatever
    // python3 comes first on PATH.
    static constexpr const char* kPython = "/usr/bin/python3";

    explicit ScriptServer(std::vector<std::string> arguments)
    {
        int toServer[2];
        int fromServer[2];
        // Close-on-exec leaves the child only the copies made by dup2. Otherwise it would hold the
        // writing end of its own input and never see it close.
        if (pipe2(toServer, O_CLOEXEC) != 0) {
            return;
        }
        if (pipe2(fromServer, O_CLOEXEC) != 0) {
            close(toServer[0]);
            close(toServer[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toServer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromServer[1], 1);
        arguments.insert(arguments.begin(), kPython);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            // These point into the strings of arguments, which must not change before the spawn.
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&_pid, kPython, &actions, nullptr, argv.data(), environ) != 0) {
            _pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(toServer[0]);
        // With this copy open, a script that exits without printing would leave the read below
        // waiting forever.
        close(fromServer[1]);
        _stdin = toServer[1];
        std::FILE* out = fdopen(fromServer[0], "r");
        if (out != nullptr) {
            if (std::fscanf(out, "PORT %d", &_port) != 1) {
                _port = 0;
            }
            std::fclose(out);
        } else {
            close(fromServer[0]);
        }
    }
    ~ScriptServer()
    {
        if (_stdin >= 0) {
            close(_stdin);
        }
        // A pid of -1 must not reach kill(), which would signal every process it may.
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            int status = 0;
            waitpid(_pid, &status, 0);
        }
    }
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    int port() const { return _port; }
    std::string url(const std::string& path, const char* scheme = "http") const
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(_port) + path;
    }

private:
    pid_t _pid = -1;
    int _stdin = -1;
    int _port = 0;
};

} // namespace testsupport
