#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "hostkit/PngWriter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::LogCapture;

// Writes past the limit fail (EFBIG) as they would on a full disk, with no mount and
// no root needed; the signal such a write raises is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &_old);
        rlimit limit = _old;
        limit.rlim_cur = bytes;
        _set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool set() const { return _set; }

private:
    rlimit _old{};
    void (*_oldHandler)(int) = SIG_DFL;
    bool _set = false;
};

// Pixels that do not compress away, so the PNG is far larger than any buffer.
std::vector<uint8_t> noise(int width, int height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    uint32_t state = 12345;
    for (uint8_t& byte : rgba) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return rgba;
}

bool exists(const std::string& path, mode_t* mode = nullptr)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return false;
    }
    if (mode != nullptr) {
        *mode = info.st_mode;
    }
    return true;
}

TEST(PngWriterTest, WritesAPng)
{
    const testfiles::TempDir dir;
    const std::string path = dir.file("shot.png");
    ASSERT_TRUE(hostkit::writePng(path, 64, 32, noise(64, 32)));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, sizeof(signature), file), sizeof(signature));
    std::fclose(file);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(signature), 8), "\x89PNG\r\n\x1a\n");
}

// A disk that fills up is a failure, whether the writes fail at once or only when the
// last buffer is flushed on closing; the device itself is never removed.
TEST(PngWriterTest, FullDiskIsAFailure)
{
    for (const int side : {4, 256}) {
        LogCapture log;
        EXPECT_FALSE(hostkit::writePng("/dev/full", side, side, noise(side, side))) << side;
        EXPECT_TRUE(log.contains("/dev/full")) << side;
        mode_t mode = 0;
        ASSERT_TRUE(exists("/dev/full", &mode));
        EXPECT_TRUE(S_ISCHR(mode));
    }
}

// A file cut short is removed rather than left behind looking like a screenshot.
TEST(PngWriterTest, PartialFileIsRemoved)
{
    const testfiles::TempDir dir;
    for (const int side : {4, 256}) {
        const std::string path = dir.file("shot" + std::to_string(side) + ".png");
        LogCapture log;
        bool written = true;
        {
            const FileSizeLimit limit(40);
            ASSERT_TRUE(limit.set());
            written = hostkit::writePng(path, side, side, noise(side, side));
        }
        EXPECT_FALSE(written) << side;
        EXPECT_FALSE(exists(path)) << side;
        EXPECT_TRUE(log.contains(path)) << side;
    }
}

} // namespace
