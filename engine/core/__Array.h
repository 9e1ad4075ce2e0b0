#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/core/RefCArray.h"

namespace engine {

class ObjectVisitor;

// Reference-counted array of retained objects. Callers may iterate data->items
// up to data->count directly.
class __Array : public Ref, public Clonable {
public:
    __Array();
    ~__Array() override;

    static __Array* create();
    static __Array* createWithCapacity(int64_t capacity);

    int64_t count() const { return data->count; }
    int64_t capacity() const { return data->capacity; }
    // Null when the index is out of range.
    Ref* getObjectAtIndex(int64_t index) const;
    Ref* lastObject() const;
    int64_t getIndexOfObject(const Ref* object) const { return RefCArray::indexOf(data, object); }
    bool containsObject(const Ref* object) const { return RefCArray::contains(data, object); }

    void addObject(Ref* object);
    void removeObjectAtIndex(int64_t index, bool releaseObject = true);
    void removeObject(Ref* object, bool releaseObject = true);
    void removeAllObjects() { RefCArray::releaseAll(data); }

    virtual void acceptVisitor(ObjectVisitor& visitor) const;
    __Array* clone() const override;

    RefCArray* data;

private:
    explicit __Array(int64_t capacity);
};

} // namespace engine
