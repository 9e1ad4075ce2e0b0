// How long opening the settings store takes at a start, and how much memory it adds: a
// returning player's sound store, and the same store damaged (its table page's type
// byte, zero bytes) or grown into the self-linked 64 KiB store kept as a fuzz crash
// input, whose salvage once took seconds and gigabytes, and an 8 MiB file that is no
// database but packed with record-shaped cells, which once took seconds, hundreds of
// megabytes and left a store of hundreds of thousands of keys, and 16 MiB of noise (the
// most a salvage reads, none of it a record). Each opening runs in a new process, R
// rounds, all cases side by side in each round; prints the median and
// worst milliseconds of each, the median as a multiple of the sound store's, its peak
// resident memory over the sound store's, and the size of the store left behind.
//
//   bench_store [--rounds R] [--crafted FILE]

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/ChildRun.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/support/RecordShapedFile.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A returning player's store: 168 keys, in the order play writes them.
std::string playerStore(const fs::path& folder)
{
    const std::string path = (folder / "player.sqlite").string();
    {
        hostkit::KeyValueDefaults store(path);
        for (const char* key : {"jinbi", "guanka_th", "userID", "uuid", "zuanshi", "tili"}) {
            store.setInteger(key, 61);
        }
        store.setString("user_name", "张三");
        store.setString("Version", "1.0.3");
        store.setBool("music", true);
        store.setBool("sound", false);
        for (int i = 0; i < 150; ++i) {
            store.setInteger("guanka_" + std::to_string(i * 73 % 150 + 1), i % 4);
        }
        for (int prop = 1; prop <= 8; ++prop) {
            store.setInteger("daoju" + std::to_string(prop) + "_num", prop);
        }
    }
    return readFile(path);
}

struct Opening {
    double milliseconds = 0;
    long peakKb = 0;
    uintmax_t storeBytes = 0; // of the store left behind
};

// Opens a store holding bytes in a new process: its time to open and its peak memory.
Opening openInChild(const fs::path& folder, const std::string& bytes)
{
    const fs::path run = folder / "run";
    fs::remove_all(run);
    fs::create_directories(run);
    const std::string path = (run / hostkit::KeyValueDefaults::kFileName).string();
    writeFile(path, bytes);
    const ChildRun child = runInChild<1>([&path] {
        const auto start = std::chrono::steady_clock::now();
        {
            hostkit::KeyValueDefaults store(path);
        }
        return std::array<double, 1>{
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()};
    });
    Opening opening;
    opening.milliseconds = child.figures.empty() ? -1 : child.figures[0];
    opening.peakKb = child.peakKb;
    std::error_code error;
    opening.storeBytes = fs::file_size(path, error);
    return opening;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 9;
    std::string crafted =
        std::string(BENCH_SOURCE_DIR) + "/tests/fuzz/crashes/SettingsPagesFuzz/self-linked-overflow-64k";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--rounds") {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (key == "--crafted") {
            crafted = argv[i + 1];
        }
    }
    const fs::path folder = fs::temp_directory_path() / ("bench-store-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string sound = playerStore(folder);
    std::string typeByte = sound;
    std::fill_n(typeByte.begin() + 4096, 8, '\x0b');
    const std::string self = readFile(crafted);
    if (self.size() != 64 * 1024) {
        std::fprintf(stderr, "bench_store: %s is not the 64 KiB self-linked store\n", crafted.c_str());
        return 2;
    }
    struct Case {
        const char* name;
        const std::string& bytes;
    };
    const std::string empty;
    const std::string recordShaped = settingstest::recordShapedFile(8u << 20);
    // As much as a salvage reads of a file, of bytes where no record is found: every
    // page searched, every offset tried.
    std::string noise(16u << 20, '\0');
    uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    const Case cases[] = {
        {"sound store", sound},
        {"type byte damaged", typeByte},
        {"zero bytes", empty},
        {"self-linked 64 KiB", self},
        {"record-shaped 8 MiB", recordShaped},
        {"noise 16 MiB", noise},
    };
    std::vector<std::vector<double>> times(std::size(cases));
    std::vector<long> peaks(std::size(cases), 0);
    std::vector<uintmax_t> left(std::size(cases), 0);
    for (int round = 0; round < rounds; ++round) {
        for (size_t c = 0; c < std::size(cases); ++c) {
            const Opening opening = openInChild(folder, cases[c].bytes);
            times[c].push_back(opening.milliseconds);
            peaks[c] = std::max(peaks[c], opening.peakKb);
            left[c] = opening.storeBytes;
        }
    }
    const double soundMedian = median(times[0]);
    std::printf("%-20s %10s %10s %10s %14s %12s\n", "store", "median ms", "worst ms", "x sound", "peak MB over",
        "store KiB");
    for (size_t c = 0; c < std::size(cases); ++c) {
        std::printf("%-20s %10.2f %10.2f %10.1f %14.1f %12.1f\n", cases[c].name, median(times[c]),
            *std::max_element(times[c].begin(), times[c].end()),
            soundMedian > 0 ? median(times[c]) / soundMedian : 0.0, (peaks[c] - peaks[0]) / 1024.0,
            static_cast<double>(left[c]) / 1024.0);
    }
    fs::remove_all(folder);
    return 0;
}
