#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

#include "hostkit/HeapSettings.h"

namespace {

// Over anonymous pages no one has touched yet, unmapped at the end.
class HeapSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        region = static_cast<char*>(
            mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(region, MAP_FAILED);
    }
    void TearDown() override { munmap(region, kPages * page); }

    bool resident(size_t index) const
    {
        unsigned char state = 0;
        EXPECT_EQ(mincore(region + index * page, page, &state), 0);
        return (state & 1) != 0;
    }

    static constexpr size_t kPages = 64;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    char* region = nullptr;
};

TEST_F(HeapSettingsTest, MakeResidentFaultsInTheWholePagesOfTheRangeAndNothingElse)
{
    for (size_t i = 0; i < kPages; ++i) {
        ASSERT_FALSE(resident(i)) << "page " << i;
    }
    // From inside page 1 to inside page 60: pages 2 to 59 are whole.
    hostkit::makeResident(region + page + 100, 59 * page);
    // Less than a page, inside page 62: nothing whole.
    hostkit::makeResident(region + 62 * page + 10, page / 2);
    for (size_t i = 0; i < kPages; ++i) {
        EXPECT_EQ(resident(i), i >= 2 && i <= 59) << "page " << i;
    }
    EXPECT_EQ(region[30 * page], 0) << "the pages read as zero, as before";
}

} // namespace
