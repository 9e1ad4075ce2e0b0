#pragma once

#include <cstdint>

namespace engine {

class Ref;

// Plain growable array of retained object pointers; the capacity doubles when full.
// Storage of the legacy array and of the per-target timer and action lists.
struct RefCArray {
    int64_t count;
    int64_t capacity;
    Ref** items;

    // A capacity of 0 means 7. Null when memory runs out.
    static RefCArray* create(int64_t capacity);
    // Releases every element and frees the array; clears the caller's pointer.
    static void free(RefCArray*& array);
    // Releases from the last element to the first; the capacity stays.
    static void releaseAll(RefCArray* array);
    static bool doubleCapacity(RefCArray* array);
    static bool ensureExtraCapacity(RefCArray* array, int64_t extra);
    static int64_t indexOf(const RefCArray* array, const Ref* object);
    static bool contains(const RefCArray* array, const Ref* object);
    // The caller guarantees room.
    static void append(RefCArray* array, Ref* object);
    static bool appendWithResize(RefCArray* array, Ref* object);
    // The slot is closed before the object is released, so its destructor sees
    // a consistent array.
    static void removeAtIndex(RefCArray* array, int64_t index, bool releaseObject = true);
};

} // namespace engine
