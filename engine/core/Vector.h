/*
 * Wraps a std::vector of raw pointers so that each stored occurrence holds one reference to its
 * object. Methods that add call retain and those that remove call release, while moves and swaps
 * pass references along with the storage and leave the counts alone. A release may run a
 * destructor that comes back to this container, which shapes the order of steps in the removing
 * methods. Pointers handed in must not be null, since the counts are changed through them
 * unchecked.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

// A sequence of retained Ref pointers: adding retains, removing releases.
template <class T>
class Vector {
    static_assert(std::is_pointer<T>::value, "engine::Vector holds pointers");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    // Reserves storage only: Vector(8) starts with size 0.
    explicit Vector(size_t capacity) { _data.reserve(capacity); }
    Vector(std::initializer_list<T> list)
    {
        for (T object : list) {
            pushBack(object);
        }
    }
    Vector(const Vector& other)
        : _data(other._data)
    {
        // The copied pointers are new occurrences, so each needs its own reference.
        addRefForAll();
    }
    // Takes over the storage together with its references; other is left empty, so its destructor
    // has nothing to release.
    Vector(Vector&& other) noexcept
        : _data(std::move(other._data))
    {
    }
    ~Vector()
    {
        // Checked here, not at class scope: a class may hold a Vector of itself
        // (a node's children) while it is still incomplete.
        static_assert(std::is_convertible<T, const Ref*>::value, "engine::Vector holds Ref pointers");
        clear();
    }

    Vector& operator=(const Vector& other)
    {
        if (this != &other) {
            // The copy retains the new objects before the old ones, swapped into it, are released
            // at the end of the block. An object held by both sides therefore survives.
            Vector copy(other);
            swap(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other) {
            // The old objects must be released before the assignment overwrites their pointers.
            clear();
            _data = std::move(other._data);
        }
        return *this;
    }

    // Writing a pointer through a mutable iterator changes no counts. Reordering is fine, but
    // exchanging one object for another goes through replace().
    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    void reserve(size_t n) { _data.reserve(n); }
    size_t capacity() const { return _data.capacity(); }
    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    size_t max_size() const { return _data.max_size(); }

    // -1 when absent.
    ptrdiff_t getIndex(T object) const
    {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : it - _data.begin();
    }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }
    bool contains(T object) const { return find(object) != _data.end(); }

    // A bad index makes at() throw std::out_of_range, while front() and back() need a non-empty
    // container.
    T at(size_t index) const { return _data.at(index); }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }
    const std::vector<T>& data() const { return _data; }

    // Compares the pointers in order, not the contents of the objects.
    bool equals(const Vector& other) const { return _data == other._data; }

    void pushBack(T object)
    {
        _data.push_back(object);
        object->retain();
    }
    void pushBack(const Vector& other)
    {
        for (T object : other._data) {
            pushBack(object);
        }
    }
    // index may run from 0 to size(), where size() appends; it is not checked.
    void insert(size_t index, T object)
    {
        _data.insert(_data.begin() + static_cast<ptrdiff_t>(index), object);
        object->retain();
    }
    void popBack()
    {
        if (_data.empty()) {
            return;
        }
        T last = _data.back();
        _data.pop_back();
        last->release();
    }

    // Removal happens before the release, so a destructor that reads the
    // container sees it consistent.
    iterator erase(size_t index)
    {
        T object = _data[index];
        auto next = _data.erase(_data.begin() + static_cast<ptrdiff_t>(index));
        // An offset is kept because the release may cause the storage to move, which would
        // invalidate next.
        const ptrdiff_t offset = next - _data.begin();
        object->release();
        return _data.begin() + offset;
    }
    iterator erase(iterator position) { return erase(static_cast<size_t>(position - _data.begin())); }
    iterator erase(iterator first, iterator last)
    {
        const ptrdiff_t offset = first - _data.begin();
        // The pointers are copied out first, as erasing shifts later elements over the range.
        std::vector<T> removed(first, last);
        _data.erase(first, last);
        for (T object : removed) {
            object->release();
        }
        return _data.begin() + offset;
    }
    void eraseObject(T object, bool removeAll = false)
    {
        // Releases must match removals: taking a out of [a, b, a] with removeAll gives removed = 2
        // and two releases. Without removeAll just the first occurrence goes.
        size_t removed = 0;
        if (removeAll) {
            auto newEnd = std::remove(_data.begin(), _data.end(), object);
            removed = static_cast<size_t>(_data.end() - newEnd);
            _data.erase(newEnd, _data.end());
        } else {
            auto it = std::find(_data.begin(), _data.end(), object);
            if (it != _data.end()) {
                _data.erase(it);
                removed = 1;
            }
        }
        for (size_t i = 0; i < removed; ++i) {
            object->release();
        }
    }
    void clear()
    {
        // The pointers move to a local list first, so a destructor that reaches this container
        // during the loop finds it empty and may even add to it.
        std::vector<T> removed;
        removed.swap(_data);
        for (T object : removed) {
            object->release();
        }
        removed.clear();
        // Objects added during the releases must stay, so the old storage returns only when
        // nothing was added.
        if (_data.empty()) {
            _data.swap(removed); // keep the storage
        }
    }

    void replace(size_t index, T object)
    {
        // Retaining first keeps the object alive when it replaces itself and the container holds
        // its last reference. index must be below size().
        object->retain();
        T old = _data[index];
        _data[index] = object;
        old->release();
    }
    // Exchanges the first occurrences of a and b; nothing happens when either is absent.
    void swap(T a, T b)
    {
        const ptrdiff_t ia = getIndex(a);
        const ptrdiff_t ib = getIndex(b);
        if (ia >= 0 && ib >= 0) {
            std::swap(_data[static_cast<size_t>(ia)], _data[static_cast<size_t>(ib)]);
        }
    }
    void swap(size_t a, size_t b) { std::swap(_data.at(a), _data.at(b)); }
    void swap(Vector& other) noexcept { _data.swap(other._data); }
    void reverse() { std::reverse(_data.begin(), _data.end()); }
    void shrinkToFit() { _data.shrink_to_fit(); }

private:
    void addRefForAll()
    {
        for (T object : _data) {
            object->retain();
        }
    }

    std::vector<T> _data;
};

} // namespace engine
