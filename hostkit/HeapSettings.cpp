#include "hostkit/HeapSettings.h"

#include <malloc.h>

#include "hostkit/HostLog.h"

namespace hostkit {

namespace {

// Freed memory at the top of the heap is returned only above this much.
constexpr int kTrimThreshold = 256 * 1024 * 1024;
// Blocks below this come from the heap, not from mmap; glibc's largest allowed value
// on 64-bit systems.
constexpr int kMmapThreshold = 32 * 1024 * 1024;

} // namespace

bool applyHeapSettings()
{
    // Each setting also stops glibc from moving the thresholds by itself.
    const bool trim = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
    const bool mmap = mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
    if (!trim || !mmap) {
        hostkit::log("hostkit: the C library refused a heap setting (trim %s, mmap %s)", trim ? "set" : "refused",
            mmap ? "set" : "refused");
        return false;
    }
    return true;
}

} // namespace hostkit
