#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace editor {

// The sprite sheets a layout file names in its top-level "textures" array, read from the
// file's text without parsing the rest: the editor writes them before the widget tree,
// so their textures can begin decoding while the whole file is parsed. Empty when the
// array does not come before "widgetTree", or the text is not JSON up to it.
class LayoutSheetList {
public:
    static std::vector<std::string> read(const char* text, size_t length);
};

} // namespace editor
