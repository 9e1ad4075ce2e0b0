/*
 * Indexes the members of one JSON object in a hash table and finds values by name through it. The
 * constructor picks the table size and with it the hash, short or over whole names. Building and
 * finding both reach a slot through slotFor, so they have to use the same hash.
 */
#include "engine/editor-data/JsonMembers.h"

#include <algorithm>
#include <cstring>

namespace editor {

JsonMembers::JsonMembers(const rapidjson::Value& object)
{
    if (!object.IsObject() || object.MemberCount() == 0) {
        return;
    }
    size_t capacity = 8;
    // At least two slots per member: 64 members just fit the 128 inline slots, while 65 need 256
    // on the heap.
    while (capacity < 2 * static_cast<size_t>(object.MemberCount())) {
        capacity *= 2;
    }
    if (capacity <= kInlineSlots) {
        _slots = _inline.data();
    } else {
        _heap.resize(capacity);
        _slots = _heap.data();
        // Set before the first hashOf call below, which depends on it.
        _wholeNames = true;
    }
    std::fill_n(_slots, capacity, Slot{nullptr, 0});
    _mask = capacity - 1;
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        const char* name = member->name.GetString();
        const size_t length = member->name.GetStringLength();
        const uint32_t hash = hashOf(name, length);
        Slot& slot = _slots[slotFor(name, length, hash)];
        // A later member of a name already held is never found.
        if (slot.member == nullptr) {
            slot.member = &*member;
            slot.hash = hash;
        }
    }
}

const rapidjson::Value* JsonMembers::find(const Key& key) const
{
    if (key.text == nullptr || _slots == nullptr) {
        return nullptr;
    }
    // The key carries the short hash, so a heap table needs it worked out anew.
    const uint32_t hash = _wholeNames ? wholeHash(key.text, key.length) : key.hash;
    const Slot& slot = _slots[slotFor(key.text, key.length, hash)];
    return slot.member != nullptr ? &slot.member->value : nullptr;
}

uint32_t JsonMembers::wholeHash(const char* text, size_t length)
{
    uint32_t hash = static_cast<uint32_t>(length);
    for (size_t i = 0; i < length; ++i) {
        hash = hash * 31u + static_cast<unsigned char>(text[i]);
    }
    return mixed(hash);
}

size_t JsonMembers::slotFor(const char* name, size_t length, uint32_t hash) const
{
    // Ends because at least half the slots are empty; the mask wraps the last index back to 0.
    for (size_t i = hash & _mask;; i = (i + 1) & _mask) {
        const Slot& slot = _slots[i];
        if (slot.member == nullptr) {
            return i;
        }
        const rapidjson::Value& held = slot.member->name;
        if (slot.hash == hash && held.GetStringLength() == length && std::memcmp(held.GetString(), name, length) == 0) {
            return i;
        }
    }
}

} // namespace editor
