// Replays inputs through the fuzz targets without libFuzzer, so every target is built and
// its kept inputs run in the ordinary test build (any compiler, the test sanitizers):
//
//   fuzz_replay <Target> <file or folder>...
//
// The build links every target into this one program, each with its entry points
// renamed after it (tests/fuzz/CMakeLists.txt). The empty input runs first, as libFuzzer
// runs it, then each file, a folder's regular files in name order. Every input is
// handed over in a block of exactly its size, so a read past its end is caught. An
// input that breaks a target crashes this program as it would crash the fuzzer, and so
// does one that makes it hold more memory than libFuzzer's -rss_limit_mb allows (2 GB);
// a bad command line, an unreadable path or no input at all ends it with status 2.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using TestOneInput = int (*)(const uint8_t*, size_t);
using Initialize = int (*)(int*, char***);

#define FUZZ_TARGET(name)                                                                                              \
    extern "C" int fuzzReplayTest_##name(const uint8_t*, size_t);                                                     \
    extern "C" __attribute__((weak)) int fuzzReplayInitialize_##name(int*, char***);
#include "FuzzReplayTargets.inc"
#undef FUZZ_TARGET

namespace {

struct Target {
    const char* name;
    TestOneInput test;
    Initialize initialize; // null unless the target defines LLVMFuzzerInitialize
};

const Target kTargets[] = {
#define FUZZ_TARGET(name) {#name, &fuzzReplayTest_##name, &fuzzReplayInitialize_##name},
#include "FuzzReplayTargets.inc"
#undef FUZZ_TARGET
};

const Target* findTarget(const std::string& name)
{
    for (const Target& target : kTargets) {
        if (name == target.name) {
            return &target;
        }
    }
    return nullptr;
}

// The files a path names: itself, or a folder's regular files in name order.
bool listInputs(const std::filesystem::path& path, std::vector<std::filesystem::path>& inputs)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        inputs.push_back(path);
        return true;
    }
    if (!std::filesystem::is_directory(path, error)) {
        std::fprintf(stderr, "fuzz_replay: %s is neither a file nor a folder\n", path.c_str());
        return false;
    }
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        if (entry.is_regular_file(error)) {
            found.push_back(entry.path());
        }
    }
    if (error) {
        std::fprintf(stderr, "fuzz_replay: cannot list %s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
}

bool readInput(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (!error && in) {
        bytes.resize(size);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    }
    if (error || !in || static_cast<uintmax_t>(in.gcount()) != size) {
        std::fprintf(stderr, "fuzz_replay: cannot read %s\n", path.c_str());
        return false;
    }
    return true;
}

// libFuzzer's default -rss_limit_mb: a run whose resident memory passes it is a crash.
constexpr long kMemoryLimitMb = 2048;
constexpr auto kMemoryCheckEvery = std::chrono::milliseconds(100);

// The input being run, for the report of a run that passes the memory limit.
std::atomic<const char*> g_running{"the empty input"};

long residentMegabytes()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    long size = 0;
    long resident = 0;
    if (statm != nullptr) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

// Watches the whole process's resident memory, as libFuzzer's own thread does: the
// sanitizers cap single allocations only, not what many small ones add up to.
void watchMemory()
{
    for (;;) {
        std::this_thread::sleep_for(kMemoryCheckEvery);
        const long used = residentMegabytes();
        if (used > kMemoryLimitMb) {
            std::fprintf(stderr, "fuzz_replay: out of memory: %ld MB resident, past the %ld MB limit, running %s\n",
                used, kMemoryLimitMb, g_running.load());
            std::abort();
        }
    }
}

void run(const Target& target, const std::vector<uint8_t>& bytes)
{
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    if (!bytes.empty()) {
        std::memcpy(exact.get(), bytes.data(), bytes.size());
    }
    target.test(exact.get(), bytes.size());
}

} // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_REPLAY_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(FUZZ_REPLAY_ADDRESS_SANITIZER)
// libFuzzer counts one allocation past its memory limit (2 GB unless set) as a crash; so
// does the replay, or an input that once asked a parser for gigabytes would pass again.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=2048";
}
#endif

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_replay <Target> <file or folder>...\ntargets:");
        for (const Target& target : kTargets) {
            std::fprintf(stderr, " %s", target.name);
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    const Target* target = findTarget(argv[1]);
    if (target == nullptr) {
        std::fprintf(stderr, "fuzz_replay: no fuzz target %s (run without arguments for the list)\n", argv[1]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i) {
        if (!listInputs(argv[i], inputs)) {
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "fuzz_replay: %s: the paths given hold no input\n", target->name);
        return 2;
    }
    if (target->initialize != nullptr) {
        target->initialize(&argc, &argv);
    }
    std::thread(watchMemory).detach();
    // Written before each run, so a crash's report follows the input that caused it.
    std::fprintf(stderr, "fuzz_replay: %s: the empty input\n", target->name);
    run(*target, {});
    for (const std::filesystem::path& path : inputs) {
        std::vector<uint8_t> bytes;
        if (!readInput(path, bytes)) {
            return 2;
        }
        std::fprintf(stderr, "fuzz_replay: %s: %s (%zu bytes)\n", target->name, path.c_str(), bytes.size());
        g_running = path.c_str();
        run(*target, bytes);
    }
    std::printf("fuzz_replay: %s: %zu inputs and the empty one replayed\n", target->name, inputs.size());
    return 0;
}
