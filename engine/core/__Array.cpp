/*
 * Implements the array on top of a RefCArray that is created in the constructor and freed in the
 * destructor. The factories return autoreleased objects, which a caller must retain to keep.
 */
#include "engine/core/__Array.h"

#include <cstdlib>

#include "engine/core/ObjectVisitor.h"

namespace engine {

__Array::__Array()
    : __Array(0)
{
}

__Array::__Array(int64_t capacity)
    : data(RefCArray::create(capacity))
{
    if (data == nullptr) {
        std::abort(); // out of memory for a few pointers: nothing sensible remains
    }
}

__Array::~__Array()
{
    RefCArray::free(data);
}

__Array* __Array::create()
{
    auto* array = new __Array();
    array->autorelease();
    return array;
}

__Array* __Array::createWithCapacity(int64_t capacity)
{
    auto* array = new __Array(capacity);
    array->autorelease();
    return array;
}

Ref* __Array::getObjectAtIndex(int64_t index) const
{
    if (index < 0 || index >= data->count) {
        return nullptr;
    }
    return data->items[index];
}

Ref* __Array::lastObject() const
{
    return data->count > 0 ? data->items[data->count - 1] : nullptr;
}

void __Array::addObject(Ref* object)
{
    if (object == nullptr) {
        return;
    }
    RefCArray::appendWithResize(data, object);
}

void __Array::removeObjectAtIndex(int64_t index, bool releaseObject)
{
    RefCArray::removeAtIndex(data, index, releaseObject);
}

void __Array::removeObject(Ref* object, bool releaseObject)
{
    // One entry goes per call, even if the object is stored several times; an absent object
    // changes nothing.
    const int64_t index = RefCArray::indexOf(data, object);
    if (index >= 0) {
        RefCArray::removeAtIndex(data, index, releaseObject);
    }
}

void __Array::acceptVisitor(ObjectVisitor& visitor) const
{
    visitor.visit(this);
}

__Array* __Array::clone() const
{
    // Asks for room for as many clones as there are items, with at least one slot for an empty
    // source.
    auto* copy = new __Array(data->count > 0 ? data->count : 1);
    copy->autorelease();
    for (int64_t i = 0; i < data->count && data->items[i] != nullptr; ++i) {
        const auto* clonable = dynamic_cast<const Clonable*>(data->items[i]);
        // Skipping makes the copy shorter and shifts indices: if x in [a, x, b] is not Clonable,
        // the clone of b lands at index 1.
        if (clonable == nullptr) {
            continue;
        }
        auto* cloned = dynamic_cast<Ref*>(clonable->clone());
        if (cloned != nullptr) {
            RefCArray::append(copy->data, cloned);
        }
    }
    return copy;
}

} // namespace engine
