/*
 * Stores objects in a uthash table whose entries are heap-allocated Elements, each holding one
 * reference to its object. String and integer keys follow the same path: findElement looks the
 * entry up, replaceObject puts a new one in its place, and removal goes through
 * removeObjectForElement. The first insertion sets keyType, which stays even when the dictionary
 * is emptied later; until then lookups return null without touching the table.
 */
#include "engine/core/__Dictionary.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/ObjectVisitor.h"
#include "engine/core/__String.h"

namespace engine {

namespace {

// Keys longer than the buffer keep their last bytes, for storing and for lookups alike.
std::string storedKey(const std::string& key)
{
    // Cuts at the first NUL, because the key is also read back as a C string; without one, find
    // gives npos and the whole key stays.
    const std::string text = key.substr(0, key.find('\0'));
    if (text.size() <= __Dictionary::kMaxKeyLength) {
        return text;
    }
    // A 300-byte key loses its first 45 bytes. Two long keys with the same last 255 bytes
    // therefore name the same entry.
    return text.substr(text.size() - __Dictionary::kMaxKeyLength);
}

__Dictionary::Element* newElement(Ref* object)
{
    // Memory from calloc must be given back with std::free, not delete, as removeObjectForElement
    // does.
    auto* element = static_cast<__Dictionary::Element*>(std::calloc(1, sizeof(__Dictionary::Element)));
    if (element == nullptr) {
        std::abort(); // the hash table's own allocations end the process the same way
    }
    object->retain();
    element->object = object;
    return element;
}

} // namespace

__Dictionary::~__Dictionary()
{
    removeAllObjects();
}

__Dictionary* __Dictionary::create()
{
    auto* dictionary = new __Dictionary();
    dictionary->autorelease();
    return dictionary;
}

__Dictionary::Element* __Dictionary::findElement(const std::string& key) const
{
    if (keyType == KeyType::NONE || elements == nullptr) {
        return nullptr;
    }
    const std::string stored = storedKey(key);
    Element* found = nullptr;
    // The length leaves out the terminating NUL and has to match the one insertElement gives to
    // HASH_ADD.
    HASH_FIND(hh, elements, stored.c_str(), stored.size(), found);
    return found;
}

__Dictionary::Element* __Dictionary::findElement(intptr_t key) const
{
    if (keyType == KeyType::NONE || elements == nullptr) {
        return nullptr;
    }
    Element* found = nullptr;
    HASH_FIND(hh, elements, &key, sizeof(key), found);
    return found;
}

Ref* __Dictionary::objectForKey(const std::string& key) const
{
    Element* element = findElement(key);
    return element != nullptr ? element->object : nullptr;
}

Ref* __Dictionary::objectForKey(intptr_t key) const
{
    Element* element = findElement(key);
    return element != nullptr ? element->object : nullptr;
}

const __String* __Dictionary::valueForKey(const std::string& key) const
{
    // An object of another class counts as absent. The substitute returned below is not stored in
    // the dictionary.
    if (const auto* text = dynamic_cast<const __String*>(objectForKey(key))) {
        return text;
    }
    return __String::create("");
}

const __String* __Dictionary::valueForKey(intptr_t key) const
{
    if (const auto* text = dynamic_cast<const __String*>(objectForKey(key))) {
        return text;
    }
    return __String::create("");
}

void __Dictionary::insertElement(Ref* object, const std::string& key)
{
    Element* element = newElement(object);
    const std::string stored = storedKey(key);
    // The key must be in place before HASH_ADD, which hashes it and keeps a pointer to it inside
    // the element. Copying size() + 1 bytes includes the NUL and fits, as a stored key has at most
    // 255 bytes.
    std::memcpy(element->keyText, stored.c_str(), stored.size() + 1);
    HASH_ADD(hh, elements, keyText, stored.size(), element);
}

void __Dictionary::insertElement(Ref* object, intptr_t key)
{
    Element* element = newElement(object);
    element->intKey = key;
    HASH_ADD(hh, elements, intKey, sizeof(intptr_t), element);
}

// HASH_ADD does not look for duplicates, so an existing entry is removed before the new one goes
// in. This moves the key to the end of the walking order: after setting a and b, a new object for
// a gives b, a.
template <class Key>
void __Dictionary::replaceObject(Ref* object, const Key& key)
{
    Element* existing = findElement(key);
    if (existing == nullptr) {
        insertElement(object, key);
        return;
    }
    // Storing the same object again leaves its entry, its place in the order and its reference
    // count untouched.
    if (existing->object == object) {
        return;
    }
    // The old object may be what keeps the new one alive: hold it until the end.
    Ref* old = existing->object;
    old->retain();
    removeObjectForElement(existing);
    insertElement(object, key);
    old->release();
}

void __Dictionary::setObject(Ref* object, const std::string& key)
{
    // Null is ignored rather than stored, and an entry already under the key stays.
    if (object == nullptr) {
        return;
    }
    if (keyType == KeyType::NONE) {
        keyType = KeyType::STRING;
    }
    replaceObject(object, key);
}

void __Dictionary::setObjectForIntKey(Ref* object, intptr_t key)
{
    if (object == nullptr) {
        return;
    }
    if (keyType == KeyType::NONE) {
        keyType = KeyType::INT;
    }
    replaceObject(object, key);
}

void __Dictionary::removeObjectForKey(const std::string& key)
{
    // An absent key yields a null element, which removeObjectForElement accepts.
    removeObjectForElement(findElement(key));
}

void __Dictionary::removeObjectForKey(intptr_t key)
{
    removeObjectForElement(findElement(key));
}

// Unlinks and frees the element before the release, so a destructor that looks into the dictionary
// no longer finds it. element must belong to this dictionary and is invalid afterwards.
void __Dictionary::removeObjectForElement(Element* element)
{
    if (element == nullptr) {
        return;
    }
    HASH_DEL(elements, element);
    Ref* object = element->object;
    std::free(element);
    object->release();
}

void __Dictionary::removeAllObjects()
{
    // The head is read anew each turn, as a release may change the table; HASH_DEL sets it to null
    // with the last element.
    while (elements != nullptr) {
        removeObjectForElement(elements);
    }
}

void __Dictionary::acceptVisitor(ObjectVisitor& visitor) const
{
    visitor.visit(this);
}

__Dictionary* __Dictionary::clone() const
{
    __Dictionary* copy = __Dictionary::create();
    // Walking in insertion order gives the copy the same order. Objects that cannot be cloned are
    // left out together with their keys.
    for (Element* element = elements; element != nullptr; element = element->next()) {
        const auto* clonable = dynamic_cast<const Clonable*>(element->object);
        if (clonable == nullptr) {
            continue;
        }
        auto* cloned = dynamic_cast<Ref*>(clonable->clone());
        if (cloned == nullptr) {
            continue;
        }
        if (keyType == KeyType::STRING) {
            copy->setObject(cloned, element->keyText);
        } else if (keyType == KeyType::INT) {
            copy->setObjectForIntKey(cloned, element->intKey);
        }
    }
    return copy;
}

} // namespace engine
