/*
 * Exercises the reference-counted string, array and dictionary classes and the raw RefCArray
 * beneath plain pointers. Objects come either from create() and clone(), which the tests use
 * without releasing, or from new, where the test holds one reference and must release it. Tracked
 * objects make ownership visible through their reference count, a deletion flag or an onDelete
 * hook. The tests therefore check results and reference counts side by side, and the fixture
 * empties the release pool after each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tracked.h"
#include "engine/core/RefCArray.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Array.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"

using engine::__Array;
using engine::__Dictionary;
using engine::__String;
using testsupport::Tracked;

namespace {

class LegacyObjectsTest : public ::testing::Test {
protected:
    // Objects from create() and clone() are left to the release pool, so it has to be destroyed
    // here. Otherwise they would outlive the test that made them.
    void TearDown() override { engine::ReleasePoolStack::destroyInstance(); }
};

// Follows the dictionary's element chain from its head through next(), so the result shows the
// stored order, which lookups by key can't reveal. A null head gives an empty vector.
std::vector<std::string> keysInOrder(const __Dictionary* dictionary)
{
    std::vector<std::string> keys;
    for (auto* element = dictionary->elements; element != nullptr; element = element->next()) {
        keys.push_back(element->keyText);
    }
    return keys;
}

TEST_F(LegacyObjectsTest, StringNumberReadings)
{
    struct Case {
        const char* text;
        int intValue;
        float floatValue;
    };
    // Reading takes the longest numeric start and ignores the rest: "12abc" gives 12, and
    // "3.14159265358979" gives 3 as an integer. Text with no leading number, empty or "abc", gives
    // 0 rather than an error.
    const Case cases[] = {
        {"12abc", 12, 12.0f},
        {"", 0, 0.0f},
        {"-7", -7, -7.0f},
        {"3.14159265358979", 3, 3.1415926f},
        {"abc", 0, 0.0f},
    };
    for (const Case& c : cases) {
        __String text(c.text);
        EXPECT_EQ(text.intValue(), c.intValue) << c.text;
        EXPECT_FLOAT_EQ(text.floatValue(), c.floatValue) << c.text;
    }
}

TEST_F(LegacyObjectsTest, StringEqualityAndClone)
{
    __String a("same");
    __String b("same");
    __String c("other");
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_FALSE(a.isEqual(nullptr));
    // An object of another class must compare unequal, so isEqual has to check the type before it
    // reads the other object as a string.
    __Dictionary dictionary;
    EXPECT_FALSE(a.isEqual(&dictionary));
    __String* copy = a.clone();
    EXPECT_NE(copy, &a);
    EXPECT_TRUE(copy->isEqual(&a));
}

TEST_F(LegacyObjectsTest, FormattedTextIsCutAtTheBuffer)
{
    // Far longer than the formatting buffer. Of the 200000 characters 102399 survive, which with
    // the terminator makes 102400 bytes. The string class and formatString have to cut at the same
    // place.
    const std::string huge(200000, 'x');
    __String* formatted = __String::createWithFormat("%s", huge.c_str());
    EXPECT_EQ(formatted->length(), 102399u);
    EXPECT_EQ(engine::formatString("%s", huge.c_str()).size(), 102399u);
    EXPECT_STREQ(__String::createWithFormat("%d-%s", 42, "a")->getCString(), "42-a");
    // Outside text goes in as an argument, never as the format.
    EXPECT_STREQ(__String::createWithFormat("%s", "%d%n")->getCString(), "%d%n");
}

TEST_F(LegacyObjectsTest, ArrayGrowsByDoubling)
{
    __Array* array = __Array::create();
    EXPECT_EQ(array->capacity(), 7);
    std::vector<int64_t> capacities;
    for (int i = 0; i < 15; ++i) {
        array->addObject(__String::create(std::to_string(i)));
        capacities.push_back(array->capacity());
    }
    // Entry i holds the capacity after i + 1 appends. The seventh object still fits in 7 slots,
    // the eighth doubles them to 14, and the fifteenth doubles them again to 28.
    EXPECT_EQ(capacities[6], 7);
    EXPECT_EQ(capacities[7], 14);
    EXPECT_EQ(capacities[13], 14);
    EXPECT_EQ(capacities[14], 28);
    EXPECT_EQ(array->count(), 15);
    // With 15 objects the last valid index is 14; asking for 15 gives null instead of reading past
    // the end.
    EXPECT_EQ(array->getObjectAtIndex(15), nullptr);
}

TEST_F(LegacyObjectsTest, RefCArrayRemoveAndIndex)
{
    engine::RefCArray* array = engine::RefCArray::create(0);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->capacity, 7);
    // These live on the stack with one reference of their own. The array adds one to each, so a
    // count of 2 means "held by the array", and the array must give every reference back before
    // they go out of scope.
    Tracked a, b, c;
    engine::RefCArray::append(array, &a);
    engine::RefCArray::append(array, &b);
    engine::RefCArray::append(array, &c);
    EXPECT_EQ(engine::RefCArray::indexOf(array, nullptr), -1);
    EXPECT_EQ(a.getReferenceCount(), 2u);

    // Taking out the last item shifts nothing. With true as the last argument the array's
    // reference goes too, which brings c from 2 back to 1.
    engine::RefCArray::removeAtIndex(array, 2, true);
    EXPECT_EQ(array->count, 2);
    EXPECT_EQ(array->items[1], &b);
    EXPECT_EQ(c.getReferenceCount(), 1u);

    // Removing the first item moves b from slot 1 to slot 0, so the items stay contiguous.
    engine::RefCArray::removeAtIndex(array, 0, true);
    EXPECT_EQ(array->count, 1);
    EXPECT_EQ(array->items[0], &b);

    engine::RefCArray::removeAtIndex(array, 5, true); // refused, logged
    EXPECT_EQ(array->count, 1);

    // Freeing releases what is still held, here b, and also sets the caller's pointer to null.
    engine::RefCArray::free(array);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(b.getReferenceCount(), 1u);
}

TEST_F(LegacyObjectsTest, RefCArrayRemoveClosesTheSlotBeforeReleasing)
{
    engine::RefCArray* array = engine::RefCArray::create(2);
    auto* a = new Tracked();
    auto* b = new Tracked();
    engine::RefCArray::append(array, a);
    engine::RefCArray::append(array, b);
    // Dropping the creator's references leaves the array as sole owner, so the removal below
    // deletes a on the spot.
    a->release();
    b->release();
    // Starts at -1 so that a hook which didn't run can't be mistaken for one that saw a count.
    int64_t countSeen = -1;
    // Runs inside removeAtIndex, while a is being deleted. It must already see the count lowered
    // from 2 to 1, because code triggered by a release may look at the array again.
    a->onDelete = [&] { countSeen = array->count; };
    engine::RefCArray::removeAtIndex(array, 0, true);
    EXPECT_EQ(countSeen, 1);
    EXPECT_EQ(array->items[0], b);
    engine::RefCArray::free(array);
}

TEST_F(LegacyObjectsTest, DictionaryReplaceMovesKeyLastAndReleasesOldOnce)
{
    __Dictionary* dictionary = __Dictionary::create();
    auto* first = new Tracked();
    auto* second = new Tracked();
    dictionary->setObject(first, "a");
    dictionary->setObject(__String::create("b"), "b");
    EXPECT_EQ(first->getReferenceCount(), 2u);

    dictionary->setObject(first, "a"); // same object: nothing changes, not even the order
    EXPECT_EQ(keysInOrder(dictionary), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(first->getReferenceCount(), 2u);

    // A different object under an existing key drops the old entry and appends a new one, so the
    // order turns from a, b into b, a. The first object falls from 2 references to 1; a second
    // release would delete it while the test still uses it.
    dictionary->setObject(second, "a");
    EXPECT_EQ(keysInOrder(dictionary), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    EXPECT_EQ(dictionary->objectForKey("a"), second);
    EXPECT_EQ(dictionary->getKeyType(), __Dictionary::KeyType::STRING);
    first->release();
    second->release();
}

TEST_F(LegacyObjectsTest, DictionaryValueForKeyIsNeverNull)
{
    __Dictionary* dictionary = __Dictionary::create();
    EXPECT_EQ(dictionary->objectForKey("none"), nullptr);
    // Unlike objectForKey, valueForKey gives an empty string object for a missing key, so callers
    // can chain getCString() without a null check.
    EXPECT_STREQ(dictionary->valueForKey("none")->getCString(), "");

    __Dictionary* inner = __Dictionary::create();
    inner->setObject(__String::create("v"), "k");
    dictionary->setObject(inner, "inner");
    dictionary->setObject(__String::create("text"), "s");
    // The key exists but holds a dictionary, not a string, and that too reads as empty text.
    EXPECT_STREQ(dictionary->valueForKey("inner")->getCString(), "");
    EXPECT_STREQ(dictionary->valueForKey("s")->getCString(), "text");
    EXPECT_EQ(inner->count(), 1u);
}

TEST_F(LegacyObjectsTest, DictionaryIntKeysAndLongKeys)
{
    __Dictionary* byInt = __Dictionary::create();
    byInt->setObjectForIntKey(__String::create("seven"), 7);
    EXPECT_EQ(byInt->getKeyType(), __Dictionary::KeyType::INT);
    // The intptr_t type selects the lookup by integer key instead of the one by text.
    EXPECT_STREQ(byInt->valueForKey(intptr_t{7})->getCString(), "seven");
    EXPECT_EQ(byInt->objectForKey(intptr_t{8}), nullptr);

    __Dictionary* byText = __Dictionary::create();
    // The key has 355 characters, but keyText keeps just the last 255, so every 'p' is lost there.
    // Looking up the full key must still find the entry.
    const std::string longKey = std::string(100, 'p') + std::string(255, 'q');
    byText->setObject(__String::create("long"), longKey);
    EXPECT_EQ(std::string(byText->elements->keyText), std::string(255, 'q'));
    EXPECT_STREQ(byText->valueForKey(longKey)->getCString(), "long");
}

TEST_F(LegacyObjectsTest, ClonesCopyClonableObjectsInOrder)
{
    __Dictionary* dictionary = __Dictionary::create();
    dictionary->setObject(__String::create("1"), "x");
    dictionary->setObject(__String::create("2"), "y");
    auto* plain = new Tracked();
    dictionary->setObject(plain, "not clonable");
    // From here the dictionary alone keeps the plain object alive. Having no way to be cloned, it
    // is left out of the copy without leaving a gap.
    plain->release();
    __Dictionary* copy = dictionary->clone();
    EXPECT_EQ(keysInOrder(copy), (std::vector<std::string>{"x", "y"}));
    // Values are cloned, not shared: equal text, different objects.
    EXPECT_NE(copy->objectForKey("x"), dictionary->objectForKey("x"));
    EXPECT_STREQ(copy->valueForKey("y")->getCString(), "2");
    EXPECT_EQ(__Dictionary::create()->clone()->count(), 0u);

    __Array* array = __Array::create();
    array->addObject(__String::create("a"));
    auto* other = new Tracked();
    array->addObject(other);
    other->release();
    array->addObject(__String::create("b"));
    __Array* arrayCopy = array->clone();
    // Three objects go in and two come out, so "b" moves from index 2 to index 1 in the copy.
    ASSERT_EQ(arrayCopy->count(), 2);
    EXPECT_STREQ(static_cast<__String*>(arrayCopy->getObjectAtIndex(1))->getCString(), "b");
}

TEST_F(LegacyObjectsTest, DictionaryRemovalReleases)
{
    bool deleted = false;
    auto* object = new Tracked(&deleted);
    {
        // Made with new instead of create(), so the release below deletes the dictionary at once
        // and the flag can be checked without emptying the pool.
        auto* dictionary = new __Dictionary();
        dictionary->setObject(object, "k");
        object->release();
        dictionary->removeObjectForKey("missing");
        EXPECT_FALSE(deleted);
        dictionary->release();
    }
    EXPECT_TRUE(deleted);
}

TEST_F(LegacyObjectsTest, SplitsTextIntoStrings)
{
    // Two adjacent commas produce an empty piece, giving "1", "2", "" and "3". The source string
    // is a temporary that is gone after this statement, so the pieces must own their text.
    __Array* parts = __String("1,2,,3").componentsSeparatedByString(",");
    ASSERT_EQ(parts->count(), 4);
    EXPECT_STREQ(static_cast<__String*>(parts->getObjectAtIndex(2))->getCString(), "");
    EXPECT_STREQ(static_cast<__String*>(parts->getObjectAtIndex(3))->getCString(), "3");
}

} // namespace
