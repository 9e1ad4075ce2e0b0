/*
 * Wraps an unordered_map so that the map owns one reference on each object it stores. Copying and
 * inserting retain, replacing, erasing and clearing release, and moving hands the references over
 * without touching a count. Lookups and iterators give out borrowed pointers, so a caller that
 * keeps one past its removal must retain it, and assigning through an iterator bypasses the
 * counting.
 */
#pragma once

#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

// A hash map whose values are retained Ref pointers.
template <class K, class V>
class Map {
    static_assert(std::is_pointer<V>::value, "engine::Map holds pointers");
    // The class V points to must be complete here; a forward declaration does not show its base.
    static_assert(std::is_convertible<V, const Ref*>::value, "engine::Map holds Ref pointers");

public:
    using RefMap = std::unordered_map<K, V>;
    using iterator = typename RefMap::iterator;
    using const_iterator = typename RefMap::const_iterator;

    Map() = default;
    Map(const Map& other)
        : _data(other._data)
    {
        // The table copy duplicated bare pointers; this map needs its own reference on each, since
        // its destructor releases them.
        for (auto& entry : _data) {
            entry.second->retain();
        }
    }
    Map(Map&& other) noexcept
        : _data(std::move(other._data))
    {
    }
    ~Map() { clear(); }

    Map& operator=(const Map& other)
    {
        if (this != &other) {
            // The new objects are retained before the old ones go with copy, so an object held by
            // both maps survives.
            Map copy(other);
            _data.swap(copy._data);
        }
        return *this;
    }
    Map& operator=(Map&& other) noexcept
    {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }

    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    void reserve(size_t n) { _data.reserve(n); }

    std::vector<K> keys() const
    {
        std::vector<K> result;
        result.reserve(_data.size());
        for (const auto& entry : _data) {
            result.push_back(entry.first);
        }
        return result;
    }

    // Null when absent.
    V at(const K& key) const
    {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }
    iterator find(const K& key) { return _data.find(key); }
    const_iterator find(const K& key) const { return _data.find(key); }

    // The new object is retained before the old one is released, so inserting the
    // object a key already holds never frees it.
    void insert(const K& key, V object)
    {
        // The object must not be null: it is dereferenced at once.
        object->retain();
        auto it = _data.find(key);
        if (it != _data.end()) {
            V old = it->second;
            it->second = object;
            old->release();
            return;
        }
        _data.emplace(key, object);
    }

    bool erase(const K& key)
    {
        auto it = _data.find(key);
        if (it == _data.end()) {
            return false;
        }
        V object = it->second;
        _data.erase(it);
        object->release();
        return true;
    }
    iterator erase(const_iterator position)
    {
        V object = position->second;
        auto next = _data.erase(position);
        object->release();
        return next;
    }

    void clear()
    {
        // A release may run a destructor that reaches back into this map; it then finds _data
        // already empty and cannot disturb the loop.
        RefMap removed;
        removed.swap(_data);
        for (auto& entry : removed) {
            entry.second->release();
        }
    }

private:
    RefMap _data;
};

} // namespace engine
