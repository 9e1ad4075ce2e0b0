#pragma once

namespace engine {

// Intrusive reference count shared by every engine and game object. Made on any thread
// (ids are drawn atomically); counts are plain integers, changed on one thread at a time.
class Ref {
public:
    Ref();
    virtual ~Ref();

    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    // Deletes the object when the last reference goes.
    void release();
    // Hands one reference to the current release pool; the count is unchanged.
    Ref* autorelease();

    unsigned int getReferenceCount() const { return _referenceCount; }
    unsigned int getObjectId() const { return _id; }

protected:
    unsigned int _referenceCount;
    unsigned int _id;
};

// Keeps an object alive for a scope, across calls that may drop every other reference
// to it (a handler removing its own node's tree).
class RefHold {
public:
    explicit RefHold(Ref* object)
        : _object(object)
    {
        _object->retain();
    }
    ~RefHold() { _object->release(); }
    RefHold(const RefHold&) = delete;
    RefHold& operator=(const RefHold&) = delete;

private:
    Ref* _object;
};

// A Ref that can make an autoreleased copy of itself.
class Clonable {
public:
    virtual ~Clonable() = default;
    virtual Clonable* clone() const = 0;
};

namespace detail {
template <class T>
struct NotDeduced {
    using type = T;
};
} // namespace detail

// Points the slot at the object, which it retains, and releases what the slot held. The
// old object goes only after the slot holds the new one, so assigning the same object
// again is safe and a destructor running on the release never finds itself in the slot.
// Either may be null; the slot's type alone decides T.
template <class T>
void assignRetained(T*& slot, typename detail::NotDeduced<T>::type* object)
{
    if (object != nullptr) {
        object->retain();
    }
    T* old = slot;
    slot = object;
    if (old != nullptr) {
        old->release();
    }
}

// Allocates, runs init and autoreleases; null (and nothing leaked) when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args)
{
    T* object = new T();
    if (object->init(static_cast<Args&&>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace engine
