#pragma once

#include <rapidjson/document.h>

#include <array>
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
    // Its slots may lie within itself.
    JsonMembers(const JsonMembers&) = delete;
    JsonMembers& operator=(const JsonMembers&) = delete;

    // The member's value (a JSON null too), or null when the object lacks the name.
    const rapidjson::Value* find(const char* key) const;

private:
    // Left uninitialised where unused: only the slots in use are cleared.
    struct Slot {
        const rapidjson::Value::Member* member;
        uint32_t hash;
    };

    uint32_t hashOf(const char* text, size_t length) const;
    // The index of the slot holding the name, or of the empty slot where it would go.
    size_t slotFor(const char* name, size_t length, uint32_t hash) const;

    // Open addressing, a power of two of slots at most half full: the inline ones for a
    // widget's options (a few dozen members), a heap block for larger objects.
    static constexpr size_t kInlineSlots = 128;
    std::array<Slot, kInlineSlots> _inline;
    std::vector<Slot> _heap;
    Slot* _slots = nullptr;
    size_t _mask = 0;
    bool _wholeNames = false;
};

} // namespace editor
