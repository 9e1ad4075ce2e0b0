// How long the image loader takes to refuse each picture kept among the image fuzz
// target's crash inputs (tests/fuzz/crashes/ImageFuzz: headers that declare far more than
// their bytes, a TGA of run-length data declaring 16384x16384, a progressive JPEG of
// 10,000 scans that once took minutes), and how much memory it adds, against a small
// picture that decodes. Each decode runs in a new process, R rounds, all inputs side by
// side in each round; the first round shows the engine's log line of each refusal, then
// the table: whether it decoded, the median and worst milliseconds and the peak resident
// memory over the small picture's.
//
//   bench_images [--rounds R] [--crashes FOLDER]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ChildRun.h"
#include "engine/platform/Image.h"

namespace {

namespace fs = std::filesystem;

struct Decoding {
    double milliseconds = -1;
    bool decoded = false;
    long peakKb = 0;
};

// Decodes bytes in a new process (quiet: without its log lines): whether it decoded, its
// time and its peak memory.
Decoding decodeInChild(const std::string& bytes, bool quiet)
{
    const ChildRun child = runInChild<2>([&bytes, quiet] {
        if (quiet && std::freopen("/dev/null", "w", stdout) == nullptr) {
            _exit(1);
        }
        const auto start = std::chrono::steady_clock::now();
        auto* image = new engine::Image();
        const bool decoded = image->initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()),
            static_cast<ssize_t>(bytes.size()), engine::Image::GPUSupport{});
        image->release();
        return std::array<double, 2>{
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            decoded ? 1.0 : 0.0};
    });
    Decoding decoding;
    if (!child.figures.empty()) {
        decoding.milliseconds = child.figures[0];
        decoding.decoded = child.figures[1] != 0;
    }
    decoding.peakKb = child.peakKb;
    return decoding;
}

// A 64x64 grey TGA: a picture that decodes, through the same loader, at next to no cost.
std::string smallPicture()
{
    std::string tga(18, '\0');
    tga[2] = 3;
    tga[12] = 64;
    tga[14] = 64;
    tga[16] = 8;
    return tga + std::string(64 * 64, '\x80');
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 9;
    std::string crashes = std::string(BENCH_SOURCE_DIR) + "/tests/fuzz/crashes/ImageFuzz";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--rounds") {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (key == "--crashes") {
            crashes = argv[i + 1];
        }
    }
    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases = {{"small picture (decodes)", smallPicture()}};
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(crashes)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        cases.push_back({file.filename().string(), readFile(file.string())});
    }
    std::vector<std::vector<double>> times(cases.size());
    std::vector<long> peaks(cases.size(), 0);
    std::vector<bool> decoded(cases.size(), false);
    for (int round = 0; round < rounds; ++round) {
        for (size_t c = 0; c < cases.size(); ++c) {
            const Decoding decoding = decodeInChild(cases[c].bytes, round > 0);
            times[c].push_back(decoding.milliseconds);
            peaks[c] = std::max(peaks[c], decoding.peakKb);
            decoded[c] = decoding.decoded;
        }
    }
    std::printf("%-44s %9s %8s %10s %10s %13s\n", "input", "KiB", "decoded", "median ms", "worst ms", "peak MB over");
    for (size_t c = 0; c < cases.size(); ++c) {
        std::printf("%-44s %9.1f %8s %10.2f %10.2f %13.1f\n", cases[c].name.c_str(), cases[c].bytes.size() / 1024.0,
            decoded[c] ? "yes" : "no", median(times[c]), *std::max_element(times[c].begin(), times[c].end()),
            (peaks[c] - peaks[0]) / 1024.0);
    }
    return 0;
}
