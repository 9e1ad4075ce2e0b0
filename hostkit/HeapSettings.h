#pragma once

#include <cstddef>
#include <memory>

namespace hostkit {

class WorkAhead;

// Keeps freed memory in the process rather than handing it back to the kernel after
// every frame. The GL driver allocates and frees several megabytes per frame; with
// glibc's defaults those blocks are mapped, trimmed and faulted in again each time.
// Call once at start-up, before any thread starts. False (and a log line) when the
// C library refused a setting.
bool applyHeapSettings();

// About what the main thread's heap holds when the main menu first shows.
constexpr size_t kStartUpHeapBytes = 32u * 1024 * 1024;

// The first pages the calling thread's heap will hand out, faulted in on a thread of
// their own: blocks of that many bytes in all are allocated here (so they belong to the
// caller's heap), made resident by the work and freed again; with the heap settings
// applied freed memory stays in the process, and the caller's next allocations find
// their pages ready instead of taking a fault on each (dear in a virtual machine). Null
// when the settings do not hold: freed blocks could go back to the kernel.
std::unique_ptr<WorkAhead> warmHeap(size_t bytes);

// Makes every whole page in [start, start + length) resident and writable, and writes a
// zero to each (the memory must be the caller's to overwrite).
void makeResident(void* start, size_t length);

} // namespace hostkit
