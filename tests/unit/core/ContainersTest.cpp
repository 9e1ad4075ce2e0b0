/*
 * Checks the reference counts that Vector and Map keep on their objects: one per entry, taken on
 * insertion and given back on erase, replace, clear or destruction. A Tracked object starts at 1
 * for its creator, and its deletion flag or onDelete callback shows when the last reference goes.
 * The tests release the creator's reference once, either early, to make the container the sole
 * owner, or at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "Tracked.h"
#include "engine/core/Map.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/core/Vector.h"

using testsupport::Tracked;

namespace {

class ContainersTest : public ::testing::Test {
protected:
    // Drops the pool stack so that nothing held in a pool carries over to the next test.
    void TearDown() override { engine::ReleasePoolStack::destroyInstance(); }
};

TEST_F(ContainersTest, VectorRetainsPerEntryAndReleasesOnClear)
{
    bool deleted = false;
    auto* object = new Tracked(&deleted);
    {
        engine::Vector<Tracked*> vector;
        vector.pushBack(object);
        vector.pushBack(object);
        // One reference for the creator and one for each of the two entries: a duplicate counts
        // separately.
        EXPECT_EQ(object->getReferenceCount(), 3u);
        engine::Vector<Tracked*> copy(vector);
        // The copy takes its own two references, 3 + 2 = 5.
        EXPECT_EQ(object->getReferenceCount(), 5u);
        copy.clear();
        EXPECT_EQ(object->getReferenceCount(), 3u);
        // With true as the second argument both entries go, taking the count from 3 to 1.
        vector.eraseObject(object, true);
        EXPECT_TRUE(vector.empty());
        EXPECT_EQ(object->getReferenceCount(), 1u);
        // Gives the destructor at the end of this block an entry to release; the count goes to 2
        // and must come back to 1.
        vector.pushBack(object);
    }
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
    EXPECT_TRUE(deleted);
}

TEST_F(ContainersTest, VectorEraseRemovesBeforeReleasing)
{
    engine::Vector<Tracked*> vector;
    auto* a = new Tracked();
    auto* b = new Tracked();
    vector.pushBack(a);
    vector.pushBack(b);
    // Leaves the vector as sole owner, so the erase below runs the destructor inside the call.
    a->release();
    b->release();
    size_t sizeSeenByDestructor = 99;
    bool stillListed = true;
    // Runs in the middle of erase. The starting values 99 and true would both fail the checks, so
    // the callback must really have run.
    a->onDelete = [&] {
        sizeSeenByDestructor = vector.size();
        stillListed = vector.contains(a);
    };
    auto next = vector.erase(0);
    EXPECT_EQ(sizeSeenByDestructor, 1u);
    EXPECT_FALSE(stillListed);
    EXPECT_EQ(*next, b);
}

TEST_F(ContainersTest, VectorIndexInsertReplaceAndMove)
{
    auto* a = new Tracked();
    auto* b = new Tracked();
    engine::Vector<Tracked*> vector{a};
    vector.insert(0, b);
    EXPECT_EQ(vector.getIndex(a), 1);
    EXPECT_EQ(vector.getIndex(nullptr), -1);
    // The entries were b, a and become b, b: a falls back to 1 and b rises to 1 + 2 = 3.
    vector.replace(1, b);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 3u);
    // A move hands the references over, so b stays at 3 where a copy would make it 5.
    engine::Vector<Tracked*> moved(std::move(vector));
    EXPECT_EQ(moved.size(), 2u);
    EXPECT_EQ(b->getReferenceCount(), 3u);
    moved.popBack();
    EXPECT_EQ(b->getReferenceCount(), 2u);
    a->release();
    moved.clear();
    EXPECT_EQ(b->getReferenceCount(), 1u);
    b->release();
}

TEST_F(ContainersTest, MapInsertOfTheHeldObjectKeepsItAlive)
{
    bool deleted = false;
    auto* object = new Tracked(&deleted);
    engine::Map<std::string, Tracked*> map;
    map.insert("key", object);
    object->release(); // the map holds the only reference now
    // The new reference must be taken before the old one is dropped; the other way round the count
    // would go from 1 to 0 and delete the object being inserted.
    map.insert("key", object);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_EQ(map.at("key"), object);
}

TEST_F(ContainersTest, MapReplacesEraseAndCopy)
{
    bool firstDeleted = false;
    auto* first = new Tracked(&firstDeleted);
    auto* second = new Tracked();
    engine::Map<int, Tracked*> map;
    map.insert(1, first);
    first->release();
    map.insert(1, second);
    EXPECT_TRUE(firstDeleted);
    {
        engine::Map<int, Tracked*> copy(map);
        EXPECT_EQ(second->getReferenceCount(), 3u);
    }
    EXPECT_EQ(second->getReferenceCount(), 2u);
    EXPECT_FALSE(map.erase(2));
    EXPECT_TRUE(map.erase(1));
    // Looking up a missing key gives null.
    EXPECT_EQ(map.at(1), nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    second->release();
}

} // namespace
