// libFuzzer target: any bytes as a binary editor document. A document the loader takes
// is walked node by node, then built as a binary layout (widget tree and UI animations).
// The sprite sheets it names are found nowhere, so no GL is needed. Every refused file
// logs: run with -close_fd_mask=1 to keep the output quiet.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/editor-data/ActionManagerEx.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/editor-data/WidgetPropertiesReader0300.h"
#include "engine/widgets/Widget.h"

namespace {

// Touches every name and value of the tree.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    editor::LayoutBinaryLoader loader;
    if (!loader.initWithBuffer(data, size, "fuzz/layout.csb")) {
        return 0;
    }
    volatile size_t total = walk(loader, *loader.getRootNode());
    (void)total;

    auto* builder = new editor::WidgetPropertiesReader0300();
    engine::ui::Widget* root = builder->createWidgetFromBinary(loader, *loader.getRootNode(), "fuzz/layout.csb");
    builder->release();
    if (root != nullptr) {
        root->onEnter();
        root->onExit();
    }
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear(); // the tree goes first
    editor::ActionManagerEx::destroyInstance();
    editor::GUIReader::destroyInstance();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
