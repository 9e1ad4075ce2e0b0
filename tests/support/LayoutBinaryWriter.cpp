/*
 * Turns a JSON object into a binary node tree: an 88-byte header, then a payload of type,
 * attribute, node and string tables. Writer first walks the parsed JSON recursively, building Node
 * objects while it interns text and registers object types. payload() then flattens that shared
 * state, so it has to run on the same Writer after root() has built the tree. layoutBinaryFromJson
 * drives both steps, fills in the header and deflates the payload on request. A container with too
 * many entries yields a null node, which passes up through its parents and ends as an empty
 * result.
 */
#include "tests/support/LayoutBinaryWriter.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testsupport {

namespace {

// The letter is 'N' plus the member's kind, so a string (kind 5) gives 'S' and a number (kind 6)
// gives 'T'. The name is an offset into the string table.
struct Attribute {
    char letter;
    uint32_t name;
};

// A member carries the type of the object that holds it and its position there. The root and an
// object inside an array carry their own type with attribute -1, an array inside an array leaves
// both at -1, and a plain array element has type -1 with attribute 0.
struct Node {
    int16_t type = -1;
    int16_t attribute = -1;
    // Number of children, except in a plain array element, where it holds the kind.
    uint8_t count = 0;
    uint32_t value = 0;
    uint32_t child = 0; // name offset for plain values; set at layout time otherwise
    std::vector<std::unique_ptr<Node>> children;
};

class Writer {
public:
    // Puts the empty string at offset 0, so a node whose value stays 0 refers to empty text.
    Writer() { intern(""); }

    std::unique_ptr<Node> root(const rapidjson::Value& value)
    {
        if (!value.IsObject()) {
            return nullptr;
        }
        auto node = std::make_unique<Node>();
        node->type = static_cast<int16_t>(typeOf(value));
        return fillChildren(*node, value) ? std::move(node) : nullptr;
    }

    // Table offsets are counted from the start of the payload, where the type table sits. For
    // {"a":1,"b":[2,3]} there is one type (12 bytes) and two attributes (16 bytes), so the nodes
    // start at 28 and, after five records of 16 bytes, the strings at 108.
    std::vector<unsigned char> payload(Node& root, uint32_t& attributeTable, uint32_t& nodeTable,
        uint32_t& stringTable)
    {
        // Breadth first: every node's children are consecutive records.
        std::vector<Node*> order{&root};
        for (size_t i = 0; i < order.size(); ++i) {
            Node* node = order[i];
            // The queue's length is the index the first child is about to get, so this must be
            // read before the children are pushed. In the example above the root gets 16 and "b",
            // met when three nodes are queued, gets 48.
            if (!node->children.empty()) {
                node->child = static_cast<uint32_t>(order.size() * 16);
            }
            for (auto& child : node->children) {
                order.push_back(child.get());
            }
        }
        std::vector<unsigned char> bytes;
        for (const Type& type : _types) {
            put32(bytes, 0);
            put32(bytes, type.name);
            // Attribute records are 8 bytes, which makes this a byte offset within the attribute
            // table.
            put32(bytes, type.firstAttribute * 8);
        }
        attributeTable = static_cast<uint32_t>(bytes.size());
        for (const Attribute& attribute : _attributes) {
            bytes.push_back(static_cast<unsigned char>(attribute.letter));
            bytes.insert(bytes.end(), 3, 0);
            put32(bytes, attribute.name);
        }
        nodeTable = static_cast<uint32_t>(bytes.size());
        // The fields add up to 2+2+1+3+4+4 = 16 bytes, the record size the child offsets were
        // computed with; the two must change together.
        for (const Node* node : order) {
            put16(bytes, static_cast<uint16_t>(node->type));
            put16(bytes, static_cast<uint16_t>(node->attribute));
            bytes.push_back(node->count);
            bytes.insert(bytes.end(), 3, 0);
            put32(bytes, node->value);
            put32(bytes, node->child);
        }
        stringTable = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), _strings.begin(), _strings.end());
        return bytes;
    }

private:
    struct Type {
        uint32_t name;
        uint32_t firstAttribute;
    };

    static void put32(std::vector<unsigned char>& bytes, uint32_t value)
    {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
        }
    }
    static void put16(std::vector<unsigned char>& bytes, uint16_t value)
    {
        bytes.push_back(static_cast<unsigned char>(value));
        bytes.push_back(static_cast<unsigned char>(value >> 8));
    }

    // Returns the offset of the text in the string table, appending it with a terminating NUL on
    // first use. Equal texts share one entry.
    uint32_t intern(const std::string& text)
    {
        const auto found = _offsets.find(text);
        if (found != _offsets.end()) {
            return found->second;
        }
        const auto offset = static_cast<uint32_t>(_strings.size());
        _strings.insert(_strings.end(), text.begin(), text.end());
        _strings.push_back('\0');
        _offsets.emplace(text, offset);
        return offset;
    }

    // These numbers go into the output, as attribute letters and as the count of plain array
    // elements. False and true are separate kinds.
    static int kindOf(const rapidjson::Value& value)
    {
        switch (value.GetType()) {
        case rapidjson::kNullType:
            return 0;
        case rapidjson::kFalseType:
            return 1;
        case rapidjson::kTrueType:
            return 2;
        case rapidjson::kObjectType:
            return 3;
        case rapidjson::kArrayType:
            return 4;
        case rapidjson::kStringType:
            return 5;
        default:
            return 6;
        }
    }

    // Null, objects and arrays give empty text. Numbers are written again from the parsed value,
    // so 1.50 comes out as 1.5.
    std::string textOf(const rapidjson::Value& value)
    {
        if (value.IsString()) {
            return std::string(value.GetString(), value.GetStringLength());
        }
        if (value.IsBool()) {
            return value.GetBool() ? "1" : "0";
        }
        if (value.IsNumber()) {
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            value.Accept(writer);
            return buffer.GetString();
        }
        return std::string();
    }

    // One type per distinct list of (kind, member name).
    int typeOf(const rapidjson::Value& object)
    {
        std::string key;
        std::vector<Attribute> attributes;
        for (const auto& member : object.GetObject()) {
            const std::string name(member.name.GetString(), member.name.GetStringLength());
            const char letter = static_cast<char>('N' + kindOf(member.value));
            // Order and kinds count: {"a":1} and {"a":2} share a type, while {"a":true} and
            // {"a":false} get one each.
            key += letter + name + '\n';
            attributes.push_back(Attribute{letter, intern(name)});
        }
        const auto found = _typeIndex.find(key);
        if (found != _typeIndex.end()) {
            return found->second;
        }
        const int index = static_cast<int>(_types.size());
        // The first attribute index is the table's size before this type's attributes are
        // appended, which keeps them consecutive.
        _types.push_back(Type{intern("object"), static_cast<uint32_t>(_attributes.size())});
        _attributes.insert(_attributes.end(), attributes.begin(), attributes.end());
        _typeIndex.emplace(key, index);
        return index;
    }

    // A member of an object of the type, at its attribute index.
    std::unique_ptr<Node> member(int type, int attribute, const rapidjson::Value& value)
    {
        auto node = std::make_unique<Node>();
        node->type = static_cast<int16_t>(type);
        node->attribute = static_cast<int16_t>(attribute);
        node->value = intern(textOf(value));
        return fillChildren(*node, value) ? std::move(node) : nullptr;
    }

    std::unique_ptr<Node> element(const rapidjson::Value& value)
    {
        auto node = std::make_unique<Node>();
        if (value.IsObject()) {
            node->type = static_cast<int16_t>(typeOf(value));
        } else if (!value.IsArray()) {
            node->attribute = 0;
            node->count = static_cast<uint8_t>(kindOf(value));
            node->child = intern("");
            node->value = intern(textOf(value));
            return node;
        }
        return fillChildren(*node, value) ? std::move(node) : nullptr;
    }

    // Recurses through member() and element(), and leaves a plain value with no children. Returns
    // false when this container or one below it is too large.
    bool fillChildren(Node& node, const rapidjson::Value& value)
    {
        if (value.IsObject()) {
            // For the root and for array elements this finds the type already registered; for an
            // object held as a member it is the first registration.
            const int type = typeOf(value);
            int attribute = 0;
            for (const auto& entry : value.GetObject()) {
                node.children.push_back(member(type, attribute++, entry.value));
            }
        } else if (value.IsArray()) {
            for (const auto& entry : value.GetArray()) {
                node.children.push_back(element(entry));
            }
        }
        // The record stores the count in one byte.
        if (node.children.size() > 255) {
            return false;
        }
        for (const auto& child : node.children) {
            if (child == nullptr) {
                return false;
            }
        }
        node.count = static_cast<uint8_t>(node.children.size());
        return true;
    }

    std::vector<char> _strings;
    std::map<std::string, uint32_t> _offsets;
    std::vector<Type> _types;
    std::vector<Attribute> _attributes;
    std::map<std::string, int> _typeIndex;
};

void putField(std::vector<unsigned char>& file, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        file[offset + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    }
}

} // namespace

std::vector<unsigned char> layoutBinaryFromJson(const std::string& json, bool compressed)
{
    rapidjson::Document document;
    document.Parse(json.c_str());
    if (document.HasParseError()) {
        return {};
    }
    Writer writer;
    std::unique_ptr<Node> root = writer.root(document);
    if (root == nullptr) {
        return {};
    }
    uint32_t attributeTable = 0;
    uint32_t nodeTable = 0;
    uint32_t stringTable = 0;
    const std::vector<unsigned char> payload = writer.payload(*root, attributeTable, nodeTable, stringTable);

    std::vector<unsigned char> file(LayoutBinaryHeader::kSize, 0);
    const char tag[] = "test document";
    std::memcpy(file.data(), tag, sizeof(tag));
    // This is the unpacked size even when the payload is compressed. The compressed size stays 0
    // in an uncompressed document.
    putField(file, LayoutBinaryHeader::kPayloadSize, static_cast<uint32_t>(payload.size()));
    putField(file, LayoutBinaryHeader::kAttributeTable, attributeTable);
    putField(file, LayoutBinaryHeader::kNodeTable, nodeTable);
    putField(file, LayoutBinaryHeader::kStringTable, stringTable);
    if (!compressed) {
        file.insert(file.end(), payload.begin(), payload.end());
        return file;
    }
    // compress2 takes the buffer's capacity here and replaces it with the bytes written, so only
    // that many are appended below.
    uLongf packedSize = compressBound(payload.size());
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, payload.data(), payload.size(), Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    putField(file, LayoutBinaryHeader::kCompressedSize, static_cast<uint32_t>(packedSize));
    file.insert(file.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize));
    return file;
}

} // namespace testsupport
