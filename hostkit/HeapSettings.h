#pragma once

namespace hostkit {

// Keeps freed memory in the process rather than handing it back to the kernel after
// every frame. The GL driver allocates and frees several megabytes per frame; with
// glibc's defaults those blocks are mapped, trimmed and faulted in again each time.
// Call once at start-up, before any thread starts. False (and a log line) when the
// C library refused a setting.
bool applyHeapSettings();

} // namespace hostkit
