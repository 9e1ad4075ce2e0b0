/*
 * Stores object pointers in one heap block and owns a reference to each element it appended.
 * Growth goes from ensureExtraCapacity to doubleCapacity, and append relies on that having been
 * done. Slots from count up to capacity stay null: creation, growth and each removal see to it.
 */
#include "engine/core/RefCArray.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace engine {

namespace {
constexpr int64_t kDefaultCapacity = 7;
}

RefCArray* RefCArray::create(int64_t capacity)
{
    if (capacity <= 0) {
        capacity = kDefaultCapacity;
    }
    auto* array = static_cast<RefCArray*>(std::malloc(sizeof(RefCArray)));
    if (array == nullptr) {
        return nullptr;
    }
    array->items = static_cast<Ref**>(std::calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    if (array->items == nullptr) {
        std::free(array);
        return nullptr;
    }
    array->count = 0;
    array->capacity = capacity;
    return array;
}

void RefCArray::free(RefCArray*& array)
{
    if (array == nullptr) {
        return;
    }
    releaseAll(array);
    std::free(array->items);
    std::free(array);
    array = nullptr;
}

void RefCArray::releaseAll(RefCArray* array)
{
    // Each slot is emptied and the count lowered before the release, so a destructor that looks at
    // the array finds only the elements still held.
    while (array->count > 0) {
        Ref* object = array->items[array->count - 1];
        array->items[--array->count] = nullptr;
        if (object != nullptr) {
            object->release();
        }
    }
}

bool RefCArray::doubleCapacity(RefCArray* array)
{
    const int64_t newCapacity = array->capacity * 2;
    void* grown = std::realloc(array->items, static_cast<size_t>(newCapacity) * sizeof(Ref*));
    // A failed realloc leaves the old block in place, so the array stays usable at its old
    // capacity.
    if (grown == nullptr) {
        log("RefCArray: cannot grow to %lld slots", static_cast<long long>(newCapacity));
        return false;
    }
    array->items = static_cast<Ref**>(grown);
    std::memset(array->items + array->capacity, 0, static_cast<size_t>(newCapacity - array->capacity) * sizeof(Ref*));
    array->capacity = newCapacity;
    return true;
}

bool RefCArray::ensureExtraCapacity(RefCArray* array, int64_t extra)
{
    // May double more than once: with 10 of 10 slots used and 15 more wanted, the capacity goes to
    // 20, then 40.
    while (array->capacity < array->count + extra) {
        if (!doubleCapacity(array)) {
            return false;
        }
    }
    return true;
}

int64_t RefCArray::indexOf(const RefCArray* array, const Ref* object)
{
    for (int64_t i = 0; i < array->count; ++i) {
        if (array->items[i] == object) {
            return i;
        }
    }
    return -1;
}

bool RefCArray::contains(const RefCArray* array, const Ref* object)
{
    return indexOf(array, object) != -1;
}

void RefCArray::append(RefCArray* array, Ref* object)
{
    object->retain();
    array->items[array->count++] = object;
}

bool RefCArray::appendWithResize(RefCArray* array, Ref* object)
{
    if (!ensureExtraCapacity(array, 1)) {
        return false;
    }
    append(array, object);
    return true;
}

void RefCArray::removeAtIndex(RefCArray* array, int64_t index, bool releaseObject)
{
    if (index < 0 || index >= array->count) {
        log("RefCArray: index %lld out of range 0..%lld", static_cast<long long>(index),
            static_cast<long long>(array->count));
        return;
    }
    Ref* object = array->items[index];
    // Elements behind the gap: removing index 1 of 5 moves 3 pointers down.
    const int64_t after = array->count - index - 1;
    if (after > 0) {
        std::memmove(array->items + index, array->items + index + 1, static_cast<size_t>(after) * sizeof(Ref*));
    }
    array->items[--array->count] = nullptr;
    // Without the release, the reference the array held passes to the caller.
    if (releaseObject && object != nullptr) {
        object->release();
    }
}

} // namespace engine
