#pragma once

#include <rapidjson/document.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace editor {

// The members of one JSON object hashed by name in a single pass, so a reader that asks
// for many keys of the same object pays one walk over it instead of one per key. The
// first member of a name wins, as with rapidjson's FindMember. The object must outlive
// the index and stay unchanged.
class JsonMembers {
public:
    // A name to look up, with its length and hash worked out where the key is made:
    // inlined there, a string literal's are folded by the compiler, so the readers'
    // thousands of lookups per file pay neither a strlen nor a hash.
    struct Key {
        Key(const char* name)
            : text(name)
            , length(name != nullptr ? std::strlen(name) : 0)
            , hash(shortHash(name, length))
        {
        }
        const char* text;
        size_t length;
        uint32_t hash;
    };

    // Indexes nothing when the value is not an object.
    explicit JsonMembers(const rapidjson::Value& object);
    // Its slots may lie within itself.
    JsonMembers(const JsonMembers&) = delete;
    JsonMembers& operator=(const JsonMembers&) = delete;

    // The member's value (a JSON null too), or null when the object lacks the name.
    const rapidjson::Value* find(const Key& key) const;

private:
    // Left uninitialised where unused: only the slots in use are cleared.
    struct Slot {
        const rapidjson::Value::Member* member;
        uint32_t hash;
    };

    // Length and three characters tell most option names apart ("colorR" from "colorG",
    // "x" from "y"); a full pass over every name would cost more than the probing saves.
    static uint32_t shortHash(const char* text, size_t length)
    {
        uint32_t hash = static_cast<uint32_t>(length);
        if (length > 0) {
            hash = hash * 31u + static_cast<unsigned char>(text[0]);
            hash = hash * 31u + static_cast<unsigned char>(text[length / 2]);
            hash = hash * 31u + static_cast<unsigned char>(text[length - 1]);
        }
        return mixed(hash);
    }
    // A large object hashes whole names: many names alike there would make its index
    // quadratic to build.
    static uint32_t wholeHash(const char* text, size_t length);
    static uint32_t mixed(uint32_t hash)
    {
        hash *= 0x9E3779B1u;
        return hash ^ (hash >> 15);
    }
    uint32_t hashOf(const char* text, size_t length) const
    {
        return _wholeNames ? wholeHash(text, length) : shortHash(text, length);
    }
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
