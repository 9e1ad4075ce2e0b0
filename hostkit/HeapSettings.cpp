#include "hostkit/HeapSettings.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "hostkit/HostLog.h"
#include "hostkit/WorkAhead.h"

namespace hostkit {

namespace {

// Freed memory at the top of the heap is returned only above this much.
constexpr int kTrimThreshold = 256 * 1024 * 1024;
// Blocks below this come from the heap, not from mmap; glibc's largest allowed value
// on 64-bit systems.
constexpr int kMmapThreshold = 32 * 1024 * 1024;
// Warmed in blocks well below the mmap threshold, so each comes from the heap.
constexpr size_t kWarmBlockBytes = 8u * 1024 * 1024;

bool s_applied = false;

} // namespace

bool applyHeapSettings()
{
    // Each setting also stops glibc from moving the thresholds by itself.
    const bool trim = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
    const bool mmap = mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
    s_applied = trim && mmap;
    if (!s_applied) {
        hostkit::log("hostkit: the C library refused a heap setting (trim %s, mmap %s)", trim ? "set" : "refused",
            mmap ? "set" : "refused");
    }
    return s_applied;
}

std::unique_ptr<WorkAhead> warmHeap(size_t bytes)
{
    if (!s_applied || bytes == 0) {
        return nullptr;
    }
    std::vector<void*> blocks;
    for (size_t held = 0; held < bytes; held += kWarmBlockBytes) {
        void* block = std::malloc(kWarmBlockBytes);
        if (block == nullptr) {
            break; // what was had is warmed
        }
        blocks.push_back(block);
    }
    // Each block is freed as soon as it is warm: what the caller allocates meanwhile
    // (the GL driver's start) can already land on warm pages.
    return std::make_unique<WorkAhead>([blocks] {
        for (void* block : blocks) {
            makeResident(block, kWarmBlockBytes);
            std::free(block);
        }
    });
}

void makeResident(void* start, size_t length)
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<uintptr_t>(start) + page - 1) / page * page;
    const auto to = (reinterpret_cast<uintptr_t>(start) + length) / page * page;
    if (to <= from) {
        return;
    }
    // The advice maps the pages in one call (kernels before 5.14 refuse it). Under a
    // hypervisor that shadows the guest's page tables, a page's first access after that
    // still traps (measured here: 7.5 us a page, the main thread paying it inside the
    // GL driver's texture clears), so each page is also written once.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    for (uintptr_t at = from; at < to; at += page) {
        *reinterpret_cast<volatile char*>(at) = 0;
    }
}

} // namespace hostkit
