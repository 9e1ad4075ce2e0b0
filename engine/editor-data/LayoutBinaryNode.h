#pragma once

#include <cstdint>

namespace editor {

class LayoutBinaryLoader;

// One node of a binary editor document: a name, a value text, a kind and children. The
// loader decodes and checks every node when it takes the file, so these reads cannot fail;
// names and values point into the loader's payload and live as long as the loader.
class LayoutBinaryNode {
public:
    // Value kinds.
    static constexpr int kNull = 0;
    static constexpr int kFalse = 1;
    static constexpr int kTrue = 2;
    static constexpr int kObject = 3;
    static constexpr int kArray = 4;
    static constexpr int kString = 5;
    static constexpr int kNumber = 6;

    int getType(const LayoutBinaryLoader& loader) const;
    const char* getName(const LayoutBinaryLoader& loader) const;
    const char* getValue(const LayoutBinaryLoader& loader) const;
    int getChildNum() const { return _childCount; }
    // The first child; the others follow it. Null for a node without children.
    const LayoutBinaryNode* getChildArray(const LayoutBinaryLoader& loader) const;

    // The first child of that name, or null.
    const LayoutBinaryNode* findChild(const LayoutBinaryLoader& loader, const char* name) const;
    // Child i, or null when there is none.
    const LayoutBinaryNode* getChild(const LayoutBinaryLoader& loader, int index) const;

private:
    friend class LayoutBinaryLoader;

    int _kind = kNull;
    int _childCount = 0;
    int64_t _firstChild = -1; // index in the loader's decoded nodes
    const char* _name = "";
    const char* _value = "";
};

} // namespace editor
