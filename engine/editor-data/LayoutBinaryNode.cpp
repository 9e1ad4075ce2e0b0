/*
 * Reads a decoded node. Kind, name and value come straight from the node's own fields, while
 * children are found through the loader that holds the node array, so the loader passed in must be
 * the one that decoded the node.
 */
#include "engine/editor-data/LayoutBinaryNode.h"

#include <cstring>

#include "engine/editor-data/LayoutBinaryLoader.h"

namespace editor {

int LayoutBinaryNode::getType(const LayoutBinaryLoader& /*loader*/) const
{
    return _kind;
}

const char* LayoutBinaryNode::getName(const LayoutBinaryLoader& /*loader*/) const
{
    return _name;
}

const char* LayoutBinaryNode::getValue(const LayoutBinaryLoader& /*loader*/) const
{
    return _value;
}

const LayoutBinaryNode* LayoutBinaryNode::getChildArray(const LayoutBinaryLoader& loader) const
{
    return _childCount > 0 ? loader.nodeAt(_firstChild) : nullptr;
}

const LayoutBinaryNode* LayoutBinaryNode::getChild(const LayoutBinaryLoader& loader, int index) const
{
    if (index < 0 || index >= _childCount) {
        return nullptr;
    }
    // Siblings lie in one run, so with _firstChild at 4, child 2 is node 6.
    return loader.nodeAt(_firstChild + index);
}

// Compares the names in stored order, case counted; name must not be null.
const LayoutBinaryNode* LayoutBinaryNode::findChild(const LayoutBinaryLoader& loader, const char* name) const
{
    const LayoutBinaryNode* children = getChildArray(loader);
    for (int i = 0; i < _childCount && children != nullptr; ++i) {
        if (std::strcmp(children[i]._name, name) == 0) {
            return &children[i];
        }
    }
    return nullptr;
}

} // namespace editor
