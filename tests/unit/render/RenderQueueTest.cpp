/*
 * Queues commands with mixed orders, sorts, and checks that indexing walks the negative, zero and
 * positive parts as one list. Reading at the end or after clear() must give null.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "engine/render/CustomCommand.h"
#include "engine/render/RenderQueue.h"

namespace {

using engine::CustomCommand;
using engine::RenderQueue;

TEST(RenderQueueTest, IndexesNegativeThenZeroThenPositive)
{
    // NaN is neither below nor above 0, so it belongs with the zeros; the two 0.0f entries show
    // that part keeps its queued order.
    const float orders[] = {0.0f, 3.0f, -1.0f, 0.0f, -4.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()};
    std::vector<std::unique_ptr<CustomCommand>> commands;
    RenderQueue queue;
    for (float order : orders) {
        commands.emplace_back(new CustomCommand());
        commands.back()->init(order);
        queue.push_back(commands.back().get());
    }
    queue.sort();
    ASSERT_EQ(queue.size(), 7u);
    // Negative part sorted, zero part as queued (NaN included), positive part sorted.
    const CustomCommand* expected[] = {commands[4].get(), commands[2].get(), commands[0].get(), commands[3].get(),
        commands[6].get(), commands[5].get(), commands[1].get()};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(queue[i], expected[i]) << i;
    }
    EXPECT_EQ(queue[7], nullptr);

    queue.clear();
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(queue[0], nullptr);
}

} // namespace
