#pragma once

#include <string>
#include <vector>

namespace editor {

// What one armature file contributed, in the order it was added (repeats kept), so the
// file can be unloaded as a unit.
struct RelativeData {
    std::vector<std::string> plistFiles;
    std::vector<std::string> armatures;
    std::vector<std::string> animations;
    std::vector<std::string> textures;
};

} // namespace editor
