#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/editor-data/LayoutBinaryLoader.h"

namespace {

// Touches every name and value of the tree, as the binary readers do.
size_t walk(const editor::LayoutBinaryLoader& loader, const editor::LayoutBinaryNode& node)
{
    size_t total = std::string(node.getName(loader)).size() + std::string(node.getValue(loader)).size()
        + static_cast<size_t>(node.getType(loader));
    const editor::LayoutBinaryNode* children = node.getChildArray(loader);
    for (int i = 0; i < node.getChildNum(); ++i) {
        total += walk(loader, children[i]);
    }
    return total;
}

} // namespace

// Any bytes as a binary editor document: refused, or a tree whose every node reads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    editor::LayoutBinaryLoader loader;
    if (loader.initWithBuffer(data, size, "fuzz.csb")) {
        volatile size_t total = walk(loader, *loader.getRootNode());
        (void)total;
    }
    return 0;
}
