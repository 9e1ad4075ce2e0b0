#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// A measurement run in a new process, so that its peak resident memory is its own and a
// runaway input cannot spoil the next one: the N figures it sent back (empty when it
// died first) and its peak memory.
struct ChildRun {
    std::vector<double> figures;
    long peakKb = 0;
};

template <size_t N>
ChildRun runInChild(const std::function<std::array<double, N>()>& measure)
{
    ChildRun run;
    int channel[2] = {-1, -1};
    if (pipe(channel) != 0) {
        return run;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const std::array<double, N> figures = measure();
        const ssize_t written = write(channel[1], figures.data(), sizeof figures);
        _exit(written == static_cast<ssize_t>(sizeof figures) ? 0 : 1);
    }
    close(channel[1]);
    std::array<double, N> figures{};
    if (read(channel[0], figures.data(), sizeof figures) == static_cast<ssize_t>(sizeof figures)) {
        run.figures.assign(figures.begin(), figures.end());
    }
    close(channel[0]);
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    run.peakKb = usage.ru_maxrss;
    return run;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
