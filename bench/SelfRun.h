#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

// What a run of this program in a child process printed.
struct SelfRun {
    bool ok = false;           // spawned and exited with status 0
    std::string output;        // its standard output
    int64_t spawnedAtNs = 0;   // CLOCK_MONOTONIC just before the spawn
};

inline int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Runs a program with the given arguments (argv[0] is added) in its own process and
// collects what it prints.
inline SelfRun runProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    SelfRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = 0;
    run.spawnedAtNs = monotonicNs();
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    char chunk[4096];
    for (ssize_t got = 0; spawned == 0 && (got = read(pipeEnds[0], chunk, sizeof(chunk))) > 0;) {
        run.output.append(chunk, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    run.ok = spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Runs this program again with the given arguments in its own process, so that every
// side of a comparison starts from a clean driver and heap.
inline SelfRun runSelf(const std::vector<std::string>& arguments)
{
    return runProgram(std::filesystem::read_symlink("/proc/self/exe").string(), arguments);
}
