// libFuzzer target: any bytes as a zip archive, read through FileUtils. The first byte
// sets the length of the entry name that follows it; the rest is the archive, kept in a
// memory file so that no disk is touched. An entry handed back must fit inflate's cap.
// Seed the corpus with a few small zips for a quick start.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/InflateUtils.h"
#include "engine/platform/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("zip-fuzz", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || size == 0) {
        return 0;
    }
    const size_t nameLength = std::min<size_t>(data[0] % 32, size - 1);
    const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    const uint8_t* archive = data + 1 + nameLength;
    const size_t archiveSize = size - 1 - nameLength;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, archive, archiveSize, 0) != static_cast<ssize_t>(archiveSize)) {
        return 0;
    }
    ssize_t entrySize = -1;
    unsigned char* entry = engine::FileUtils::getInstance()->getFileDataFromZip(path, name, &entrySize);
    if ((entry == nullptr) != (entrySize == 0) || entrySize < 0 || entrySize > engine::InflateUtils::kMaxOutputSize) {
        __builtin_trap();
    }
    std::free(entry);
    return 0;
}
