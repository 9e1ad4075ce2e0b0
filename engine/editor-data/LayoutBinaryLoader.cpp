/*
 * Turns the bytes of a binary editor document into an array of ready-to-read nodes. initWithBuffer
 * checks the header, copies or inflates the payload and hands it to a Decoder, which goes through
 * the node table breadth first and fills one LayoutBinaryNode per record. Names and values in
 * those nodes are mostly pointers into the payload, so payload and nodes are swapped into the
 * loader together, after the last check has passed. A fault travels as a text: empty means go on,
 * anything else ends the work, is logged and leaves the loader unchanged.
 */
#include "engine/editor-data/LayoutBinaryLoader.h"

#include <zlib.h>

#include <cstring>
#include <unordered_set>

#include "engine/core/Log.h"

namespace editor {

namespace {

// Byte offsets of the header fields. The three table fields hold offsets into the payload after
// inflation, not into the file; the object type table has no field here because its records start
// at payload offset 0.
constexpr size_t kPayloadSizeField = 64;
constexpr size_t kCompressedSizeField = 68;
constexpr size_t kAttributeTableField = 76;
constexpr size_t kNodeTableField = 80;
constexpr size_t kStringTableField = 84;

constexpr uint64_t kTypeRecordSize = 12;
constexpr uint64_t kAttributeRecordSize = 8;
constexpr uint64_t kNodeRecordSize = 16;

// Builds the little-endian value byte by byte, so p needs no alignment and the host's byte order
// does not matter. The caller must have made sure that four bytes are there.
uint32_t readU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
        | (static_cast<uint32_t>(p[3]) << 24);
}

// Goes through uint16_t so that the top bit becomes the sign: bytes FF FF give 65535 and then -1,
// and describe() takes a negative index as "none".
int16_t readS16(const unsigned char* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

} // namespace

// Walks the tree from the root once, decoding each node record and checking each table
// reference against the payload. Every record may be reached once only, so a file whose
// child ranges overlap or loop is refused, and the walk ends after at most one visit per
// record.
class LayoutBinaryLoader::Decoder {
public:
    Decoder(const std::vector<unsigned char>& payload, uint32_t attributeTable, uint32_t nodeTable,
        uint32_t stringTable)
        : _payload(payload)
        , _attributeTable(attributeTable)
        , _nodeTable(nodeTable)
        , _stringTable(stringTable)
    {
    }

    // Empty on success, else what is wrong.
    std::string decode(std::vector<LayoutBinaryNode>& nodes)
    {
        // Parallel to nodes: entry i holds the record offset and the depth of nodes[i]. The node
        // vector doubles as the queue: the root at offset 0 starts it, and the loop ends when it
        // catches up with the last node appended.
        std::vector<uint64_t> recordOffsets{0};
        std::vector<int> depths{0};
        std::unordered_set<uint64_t> reached{0};
        nodes.assign(1, LayoutBinaryNode());
        for (size_t i = 0; i < nodes.size(); ++i) {
            Record record;
            std::string fault = readRecord(recordOffsets[i], record);
            if (fault.empty()) {
                fault = describe(record, nodes[i]);
            }
            if (!fault.empty()) {
                return "node at " + std::to_string(recordOffsets[i]) + ": " + fault;
            }
            if (nodes[i]._childCount == 0) {
                continue;
            }
            // Two offsets that are both multiples of 16 name either the same record or records
            // that do not overlap, so comparing offsets in reached is enough to find shared bytes.
            // The test comes after the childless case, since a plain value keeps a name offset in
            // this field.
            if (record.child % kNodeRecordSize != 0) {
                return "node at " + std::to_string(recordOffsets[i]) + ": children at "
                    + std::to_string(record.child) + " are not on a record boundary";
            }
            // The root has depth 0, so a node at depth 255 may still have children, and those at
            // depth 256 must be leaves.
            if (depths[i] >= kMaxDepth) {
                return "nodes are nested deeper than " + std::to_string(kMaxDepth) + " levels";
            }
            // Children go to the end in one run: a root with three children gets them at 1 to 3,
            // and the children of node 1 start at 4. Appending can move the vector, so nodes are
            // addressed by index and no reference is held across it.
            nodes[i]._firstChild = static_cast<int64_t>(nodes.size());
            for (int k = 0; k < nodes[i]._childCount; ++k) {
                const uint64_t offset = record.child + kNodeRecordSize * static_cast<uint64_t>(k);
                if (!reached.insert(offset).second) {
                    return "node record " + std::to_string(offset) + " is the child of two nodes";
                }
                recordOffsets.push_back(offset);
                depths.push_back(depths[i] + 1);
                nodes.emplace_back();
            }
        }
        return std::string();
    }

private:
    struct Record {
        int16_t type = -1;
        int16_t attribute = -1;
        uint8_t count = 0;
        uint32_t value = 0;
        uint32_t child = 0;
    };

    bool fits(uint64_t start, uint64_t length) const { return start + length <= _payload.size(); }

    std::string readRecord(uint64_t offset, Record& record) const
    {
        const uint64_t start = static_cast<uint64_t>(_nodeTable) + offset;
        if (!fits(start, kNodeRecordSize)) {
            return "the record lies outside the payload";
        }
        const unsigned char* p = _payload.data() + start;
        record.type = readS16(p);
        record.attribute = readS16(p + 2);
        record.count = p[4];
        record.value = readU32(p + 8);
        record.child = readU32(p + 12);
        return std::string();
    }

    // The zero-ended text at the string-table offset, or null when it runs off the payload.
    const char* stringAt(uint32_t offset) const
    {
        const uint64_t start = static_cast<uint64_t>(_stringTable) + offset;
        if (start >= _payload.size()) {
            return nullptr;
        }
        // Finding the zero inside the payload is what lets strcmp and the readers use the pointer
        // without a length.
        const void* end = std::memchr(_payload.data() + start, 0, _payload.size() - start);
        return end == nullptr ? nullptr : reinterpret_cast<const char*>(_payload.data() + start);
    }

    std::string typeRecord(int type, uint32_t& nameOffset, uint32_t& attributeList) const
    {
        const uint64_t start = kTypeRecordSize * static_cast<uint64_t>(type);
        if (!fits(start, kTypeRecordSize)) {
            return "object type " + std::to_string(type) + " lies outside the payload";
        }
        nameOffset = readU32(_payload.data() + start + 4);
        attributeList = readU32(_payload.data() + start + 8);
        return std::string();
    }

    std::string attributeRecord(uint32_t attributeList, int attribute, char& letter, uint32_t& nameOffset) const
    {
        // The attribute index counts from the type's own list: index 2 in a list at offset 40 is
        // read at the table's start + 40 + 16.
        const uint64_t start = static_cast<uint64_t>(_attributeTable) + attributeList
            + kAttributeRecordSize * static_cast<uint64_t>(attribute);
        if (!fits(start, kAttributeRecordSize)) {
            return "attribute " + std::to_string(attribute) + " lies outside the payload";
        }
        letter = static_cast<char>(_payload[start]);
        nameOffset = readU32(_payload.data() + start + 4);
        return std::string();
    }

    // Kind, name, value and child count of the record, every reference checked.
    std::string describe(const Record& record, LayoutBinaryNode& node) const
    {
        const char* value = stringAt(record.value);
        if (value == nullptr) {
            return "its value text lies outside the string table";
        }
        // The signs of the two indices choose the record's form: both set is an attribute of a
        // type, a type alone is an object, an attribute alone is a plain value, and neither is an
        // array that takes its value text as its name.
        const bool hasType = record.type >= 0;
        const bool hasAttribute = record.attribute >= 0;
        uint32_t typeName = 0;
        uint32_t attributeList = 0;
        if (hasType) {
            const std::string fault = typeRecord(record.type, typeName, attributeList);
            if (!fault.empty()) {
                return fault;
            }
        }
        const char* name = value;
        int kind = LayoutBinaryNode::kArray;
        int childCount = record.count;
        if (hasType && hasAttribute) {
            char letter = 0;
            uint32_t attributeName = 0;
            const std::string fault = attributeRecord(attributeList, record.attribute, letter, attributeName);
            if (!fault.empty()) {
                return fault;
            }
            // The letters count from 'N': 'N' gives 0, kNull, and 'T' gives 6, kNumber. Letters
            // outside that span are refused below.
            kind = letter - 'N';
            name = stringAt(attributeName);
        } else if (hasType) {
            kind = LayoutBinaryNode::kObject;
            name = *value != '\0' ? value : stringAt(typeName);
        } else if (hasAttribute) {
            // A plain value: its count byte is its kind and its child field its name.
            kind = record.count;
            name = stringAt(record.child);
            childCount = 0;
        }
        if (name == nullptr) {
            return "its name lies outside the string table";
        }
        if (kind < LayoutBinaryNode::kNull || kind > LayoutBinaryNode::kNumber) {
            return "value kind " + std::to_string(kind) + " is unknown";
        }
        // For the two boolean kinds the text decides, not the stored kind: a first character '0'
        // gives kFalse, anything else kTrue.
        if (kind == LayoutBinaryNode::kFalse || kind == LayoutBinaryNode::kTrue) {
            kind = value[0] == '0' ? LayoutBinaryNode::kFalse : LayoutBinaryNode::kTrue;
        }
        // A string written as "null" reads as empty, on every read.
        if (kind == LayoutBinaryNode::kString && std::strcmp(value, "null") == 0) {
            value = "";
        }
        node._kind = kind;
        node._name = name;
        node._value = value;
        node._childCount = childCount;
        return std::string();
    }

    const std::vector<unsigned char>& _payload;
    const uint32_t _attributeTable;
    const uint32_t _nodeTable;
    const uint32_t _stringTable;
};

bool LayoutBinaryLoader::initWithBuffer(const unsigned char* bytes, size_t size, const std::string& fileName)
{
    if (isLoaded()) {
        return true;
    }
    std::string fault;
    if (bytes == nullptr || size < kHeaderSize) {
        fault = "shorter than its " + std::to_string(kHeaderSize) + "-byte header";
    }
    const uint32_t payloadSize = fault.empty() ? readU32(bytes + kPayloadSizeField) : 0;
    const uint32_t compressedSize = fault.empty() ? readU32(bytes + kCompressedSizeField) : 0;
    if (fault.empty() && (payloadSize == 0 || payloadSize > kMaxPayloadSize)) {
        fault = "payload size " + std::to_string(payloadSize) + " is out of range";
    }
    // A compressed size of 0 marks a payload stored as it is, whose length in the file is
    // payloadSize. The sum below is made in 64 bits, so a size near 4 GiB cannot wrap past the
    // test.
    const uint64_t stored = compressedSize != 0 ? compressedSize : payloadSize;
    if (fault.empty() && kHeaderSize + stored > size) {
        fault = "the payload of " + std::to_string(stored) + " bytes runs past the end of the file";
    }
    std::vector<unsigned char> payload;
    if (fault.empty()) {
        payload.resize(payloadSize);
        if (compressedSize == 0) {
            std::memcpy(payload.data(), bytes + kHeaderSize, payloadSize);
        } else {
            // On entry the room in the buffer, on return the bytes written. Data that is too long
            // fails in uncompress; data that is too short succeeds there, which is why the count
            // is compared as well.
            uLongf inflated = payloadSize;
            const int status = uncompress(payload.data(), &inflated, bytes + kHeaderSize, compressedSize);
            if (status != Z_OK || inflated != payloadSize) {
                fault = "the payload does not inflate to its stated " + std::to_string(payloadSize) + " bytes";
            }
        }
    }
    std::vector<LayoutBinaryNode> nodes;
    if (fault.empty()) {
        Decoder decoder(payload, readU32(bytes + kAttributeTableField), readU32(bytes + kNodeTableField),
            readU32(bytes + kStringTableField));
        fault = decoder.decode(nodes);
    }
    if (!fault.empty()) {
        engine::log("LayoutBinaryLoader: %s: not a binary editor document (%s); refused",
            fileName.empty() ? "(bytes in memory)" : fileName.c_str(), fault.c_str());
        return false;
    }
    // The decoded nodes point into the payload: it moves in with them (its bytes stay put).
    _payload.swap(payload);
    _nodes.swap(nodes);
    _compressed = compressedSize != 0;
    return true;
}

// A leaf's _firstChild of -1 and an index past the last node both give null.
const LayoutBinaryNode* LayoutBinaryLoader::nodeAt(int64_t index) const
{
    return index < 0 || static_cast<uint64_t>(index) >= _nodes.size() ? nullptr : &_nodes[static_cast<size_t>(index)];
}

} // namespace editor
