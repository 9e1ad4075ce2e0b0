#pragma once

#include <cstdint>
#include <string>

#include <uthash.h>

#include "engine/core/Ref.h"

namespace engine {

class ObjectVisitor;
class __String;

// Reference-counted dictionary of retained objects keyed by strings or by integers,
// walked in insertion order.
class __Dictionary : public Ref, public Clonable {
public:
    enum class KeyType { NONE = 0, STRING = 1, INT = 2 };

    static constexpr size_t kMaxKeyLength = 255;

    struct Element {
        char keyText[kMaxKeyLength + 1];
        intptr_t intKey;
        Ref* object;
        UT_hash_handle hh;

        // The next element in insertion order, or null.
        Element* next() const { return static_cast<Element*>(hh.next); }
        const char* getStrKey() const { return keyText; }
        intptr_t getIntKey() const { return intKey; }
        Ref* getObject() const { return object; }
    };

    __Dictionary() = default;
    ~__Dictionary() override;

    static __Dictionary* create();

    // Null when absent (or when the dictionary never received an element).
    Ref* objectForKey(const std::string& key) const;
    Ref* objectForKey(intptr_t key) const;
    // The string stored under the key, or a new empty string; never null.
    const __String* valueForKey(const std::string& key) const;
    const __String* valueForKey(intptr_t key) const;

    void setObject(Ref* object, const std::string& key);
    void setObjectForIntKey(Ref* object, intptr_t key);
    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    void removeObjectForElement(Element* element);
    void removeAllObjects();

    unsigned int count() const { return elements == nullptr ? 0u : HASH_COUNT(elements); }
    KeyType getKeyType() const { return keyType; }

    virtual void acceptVisitor(ObjectVisitor& visitor) const;
    __Dictionary* clone() const override;

    Element* elements = nullptr;
    KeyType keyType = KeyType::NONE;

private:
    Element* findElement(const std::string& key) const;
    Element* findElement(intptr_t key) const;
    void insertElement(Ref* object, const std::string& key);
    void insertElement(Ref* object, intptr_t key);
    template <class Key>
    void replaceObject(Ref* object, const Key& key);
};

} // namespace engine
