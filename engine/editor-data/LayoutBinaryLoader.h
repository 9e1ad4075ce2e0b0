#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/editor-data/LayoutBinaryNode.h"

namespace editor {

// Opens a binary editor document (a UI layout or an armature): an 88-byte header, then a
// payload, stored or zlib-compressed, of four tables (object types, attributes, nodes and
// zero-ended strings). The loader keeps its own copy of the payload and checks every size,
// offset, index and string of the tree once, when it takes the file: a malformed file is
// refused with one log line and the loader stays empty. Nodes are kept in an order where
// each node's children are consecutive, so a reader walks them as an array.
class LayoutBinaryLoader {
public:
    static constexpr size_t kHeaderSize = 88;
    // Larger payloads are refused before anything is allocated for them.
    static constexpr uint32_t kMaxPayloadSize = 64u * 1024u * 1024u;
    // Deeper trees are refused, so readers may walk a tree recursively.
    static constexpr int kMaxDepth = 256;

    LayoutBinaryLoader() = default;
    LayoutBinaryLoader(const LayoutBinaryLoader&) = delete;
    LayoutBinaryLoader& operator=(const LayoutBinaryLoader&) = delete;

    // Takes the file's bytes (copied; the caller's bytes are never written). False, with a
    // log line naming the file and the fault, when the file is malformed. A loader that
    // already holds a document keeps it and answers true.
    bool initWithBuffer(const unsigned char* bytes, size_t size, const std::string& fileName = std::string());

    bool isLoaded() const { return !_nodes.empty(); }
    // The document's root node; null until a file was taken.
    const LayoutBinaryNode* getRootNode() const { return _nodes.empty() ? nullptr : &_nodes.front(); }
    // True when the payload was compressed (and so inflated into the loader's copy).
    bool wasCompressed() const { return _compressed; }
    size_t getPayloadSize() const { return _payload.size(); }

private:
    friend class LayoutBinaryNode;
    class Decoder;

    const LayoutBinaryNode* nodeAt(int64_t index) const;

    std::vector<unsigned char> _payload;
    std::vector<LayoutBinaryNode> _nodes;
    bool _compressed = false;
};

} // namespace editor
