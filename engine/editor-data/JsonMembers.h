#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <vector>

namespace editor {

// The members of one JSON object hashed by name in a single pass, so a reader that asks
// for many keys of the same object pays one walk over it instead of one per key. The
// first member of a name wins, as with rapidjson's FindMember. The object must outlive
// the index and stay unchanged.
class JsonMembers {
public:
    // Indexes nothing when the value is not an object.
    explicit JsonMembers(const rapidjson::Value& object);

    // The member's value (a JSON null too), or null when the object lacks the name.
    const rapidjson::Value* find(const char* key) const;

private:
    struct Slot {
        const rapidjson::Value::Member* member = nullptr;
        uint32_t hash = 0;
    };

    static uint32_t hashOf(const char* text, size_t length);
    // The index of the slot holding the name, or of the empty slot where it would go.
    size_t slotFor(const char* name, size_t length, uint32_t hash) const;

    std::vector<Slot> _slots; // open addressing; size a power of two, at most half full
};

} // namespace editor
