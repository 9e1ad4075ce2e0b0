/*
 * Checks reference counting, delayed release through pools and the numbering of objects. The test
 * objects set a flag or run a hook when they are deleted, and drain() empties the current pool on
 * demand, so a test can tell between which two lines an object died. The pool stack is shared by
 * all tests, so the fixture destroys it after each one and no entry is carried over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "Tracked.h"
#include "engine/core/Ref.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"

using testsupport::Tracked;

namespace {

class RefTest : public ::testing::Test {
protected:
    // Objects still in the pool are deleted here, after the test body's locals are gone. An object
    // that points to a local flag must therefore be drained before its test ends.
    void TearDown() override { engine::ReleasePoolStack::destroyInstance(); }
    void drain() { engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(RefTest, AutoreleasedObjectIsDeletedByExactlyOneDrain)
{
    bool deleted = false;
    auto* object = new Tracked(&deleted);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->autorelease();
    // autorelease() only notes a release for later, so the count stays at 1 until the drain.
    EXPECT_EQ(object->getReferenceCount(), 1u);
    drain();
    EXPECT_TRUE(deleted);
    drain(); // nothing left to release
}

TEST_F(RefTest, RetainedInBetweenSurvivesWithCountOne)
{
    bool deleted = false;
    auto* object = new Tracked(&deleted);
    object->autorelease();
    object->retain();
    EXPECT_EQ(object->getReferenceCount(), 2u);
    drain();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
    EXPECT_TRUE(deleted);
}

TEST_F(RefTest, AutoreleasedTwiceIsReleasedTwice)
{
    bool deleted = false;
    auto* object = new Tracked(&deleted);
    // Two pool entries will mean two releases, so the object needs a count of 2: one from new and
    // one from this retain.
    object->retain();
    object->autorelease();
    object->autorelease();
    drain();
    EXPECT_TRUE(deleted);
}

TEST_F(RefTest, AssignRetainedTakesTheNewBeforeItLetsGoOfTheOld)
{
    bool firstDeleted = false;
    bool secondDeleted = false;
    Tracked* slot = nullptr;
    auto* first = new Tracked(&firstDeleted);
    engine::assignRetained(slot, first);
    // The slot now holds the only reference. If the next call released before it retained, the
    // object would be deleted while being assigned to its own slot.
    first->release();
    engine::assignRetained(slot, slot);
    EXPECT_FALSE(firstDeleted) << "assigning the held object again keeps it";
    EXPECT_EQ(first->getReferenceCount(), 1u);

    auto* second = new Tracked(&secondDeleted);
    Tracked* slotSeenByTheOld = first;
    // Runs inside assignRetained() as the old object dies. The slot must already name the new
    // object then, so that a destructor reading it does not find the dying one.
    first->onDelete = [&] { slotSeenByTheOld = slot; };
    engine::assignRetained(slot, second);
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(slotSeenByTheOld, second);
    // One reference is from new and one is the slot's.
    EXPECT_EQ(second->getReferenceCount(), 2u);

    second->release();
    engine::assignRetained(slot, nullptr);
    EXPECT_TRUE(secondDeleted);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(RefTest, ObjectIdsAreSerial)
{
    Tracked a;
    Tracked b;
    // Holds because no other object is made between a and b.
    EXPECT_EQ(b.getObjectId(), a.getObjectId() + 1);
}

TEST_F(RefTest, ObjectsMadeOnSeveralThreadsAtOnceGetDistinctIds)
{
    constexpr int kThreads = 4;
    constexpr int kObjectsEach = 50000;
    std::atomic<int> ready{0};
    std::vector<std::vector<unsigned int>> ids(kThreads);
    std::vector<std::thread> threads;
    // The outer vector already has its final size, so the references the threads capture stay
    // valid.
    for (std::vector<unsigned int>& made : ids) {
        threads.emplace_back([&ready, &made] {
            made.reserve(kObjectsEach);
            ready.fetch_add(1);
            // Each thread waits here until all four have started. Without this an early thread
            // could finish its objects before a late one begins, and the ids would hardly be
            // contested.
            while (ready.load() < kThreads) {
            }
            for (int i = 0; i < kObjectsEach; ++i) {
                const Tracked object;
                made.push_back(object.getObjectId());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<unsigned int> all;
    for (const std::vector<unsigned int>& made : ids) {
        all.insert(all.end(), made.begin(), made.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "two objects share an id";
    // There are 4 * 50000 = 200000 ids. When they are all distinct, a span from first to last of
    // exactly 200000 leaves no gap.
    EXPECT_EQ(all.back() - all.front() + 1, all.size()) << "ids were skipped";
}

TEST_F(RefTest, AutoreleaseDuringDrainWaitsForTheNextDrain)
{
    // Enough entries that an append during the walk would reallocate the pool's list.
    bool lateDeleted = false;
    auto* late = new Tracked(&lateDeleted);
    auto* trigger = new Tracked();
    // late enters the pool while trigger is being deleted, which is in the middle of the drain's
    // walk.
    trigger->onDelete = [late] { late->autorelease(); };
    trigger->autorelease();
    for (int i = 0; i < 400; ++i) {
        (new Tracked())->autorelease();
    }
    drain();
    EXPECT_FALSE(lateDeleted);
    EXPECT_EQ(engine::ReleasePoolStack::getInstance()->getCurrentPool()->size(), 1u);
    drain();
    EXPECT_TRUE(lateDeleted);
}

TEST_F(RefTest, DestroyingTheStackDrainsThePool)
{
    bool deleted = false;
    (new Tracked(&deleted))->autorelease();
    EXPECT_EQ(engine::ReleasePoolStack::getInstance()->getCurrentPool()->getName(), "engine autorelease pool");
    engine::ReleasePoolStack::destroyInstance();
    EXPECT_TRUE(deleted);
    // A later use starts afresh.
    EXPECT_EQ(engine::ReleasePoolStack::getInstance()->getCurrentPool()->size(), 0u);
}

TEST_F(RefTest, CreateAutoreleasedDeletesOnFailedInit)
{
    struct Initable : Tracked {
        using Tracked::Tracked;
        bool init(bool ok) { return ok; }
    };
    EXPECT_EQ(engine::createAutoreleased<Initable>(false), nullptr);
    Initable* made = engine::createAutoreleased<Initable>(true);
    ASSERT_NE(made, nullptr);
    // Still in the pool at this point, so TearDown deletes it.
    EXPECT_TRUE(engine::ReleasePoolStack::getInstance()->isObjectInPools(made));
}

} // namespace
