/*
 * Checks who owns the memory of a ByteBuffer as it is copied, moved, adopted and cleared.
 * Comparing pointers shows whether a block was duplicated or handed over, and an empty buffer is
 * expected to have a null pointer and size 0.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/ByteBuffer.h"

using engine::ByteBuffer;

namespace {

const unsigned char kBytes[] = {1, 2, 3, 4, 5};

TEST(ByteBufferTest, EmptyBuffersStayNull)
{
    const ByteBuffer empty;
    EXPECT_TRUE(empty.isNull());
    const ByteBuffer copy(empty);
    EXPECT_EQ(copy.getBytes(), nullptr);
    EXPECT_EQ(copy.getSize(), 0);
    EXPECT_TRUE(ByteBuffer::Null.isNull());

    ByteBuffer zero;
    // Zero size, negative size and a null source each leave the buffer null.
    zero.copy(kBytes, 0);
    EXPECT_EQ(zero.getBytes(), nullptr);
    zero.copy(kBytes, -3);
    EXPECT_TRUE(zero.isNull());
    zero.copy(nullptr, 5);
    EXPECT_TRUE(zero.isNull());
}

TEST(ByteBufferTest, CopyIsIndependent)
{
    ByteBuffer source;
    source.copy(kBytes, sizeof kBytes);
    ByteBuffer copy(source);
    ASSERT_EQ(copy.getSize(), 5);
    EXPECT_NE(copy.getBytes(), source.getBytes());
    copy.getBytes()[0] = 9;
    EXPECT_EQ(source.getBytes()[0], 1);

    ByteBuffer assigned;
    // Declared separately above so that this runs the assignment operator and not the copy
    // constructor again.
    assigned = source;
    EXPECT_EQ(std::memcmp(assigned.getBytes(), kBytes, sizeof kBytes), 0);

    // Copying a part of its own bytes keeps them intact.
    source.copy(source.getBytes() + 2, 3);
    // Bytes 3, 4, 5 remain. Freeing the old block before copying would have read released memory.
    ASSERT_EQ(source.getSize(), 3);
    EXPECT_EQ(source.getBytes()[0], 3);
    EXPECT_EQ(source.getBytes()[2], 5);
}

TEST(ByteBufferTest, MoveLeavesTheSourceEmpty)
{
    ByteBuffer source;
    source.copy(kBytes, sizeof kBytes);
    const unsigned char* bytes = source.getBytes();
    ByteBuffer moved(std::move(source));
    EXPECT_EQ(moved.getBytes(), bytes);
    // Reading a moved-from object is intended: the class promises to leave it empty.
    EXPECT_EQ(source.getBytes(), nullptr);
    EXPECT_EQ(source.getSize(), 0);

    ByteBuffer target;
    // Gives the target contents of its own, which the move assignment has to replace.
    target.copy(kBytes, 2);
    target = std::move(moved);
    EXPECT_EQ(target.getBytes(), bytes);
    EXPECT_EQ(target.getSize(), 5);
    EXPECT_TRUE(moved.isNull());
}

TEST(ByteBufferTest, AdoptTakesMallocMemoryAndReleasesEarlierContents)
{
    ByteBuffer buffer;
    buffer.copy(kBytes, sizeof kBytes);
    // Must come from malloc, as the buffer takes ownership and the test never frees it.
    auto* block = static_cast<unsigned char*>(std::malloc(8));
    std::memset(block, 7, 8);
    buffer.adopt(block, 8); // the earlier copy is freed (the leak checker would say otherwise)
    EXPECT_EQ(buffer.getBytes(), block);
    EXPECT_EQ(buffer.getSize(), 8);
    buffer.clear();
    EXPECT_TRUE(buffer.isNull());
    EXPECT_EQ(buffer.getBytes(), nullptr);
}

} // namespace
