#pragma once

#include <rapidjson/document.h>

#include <string>

namespace editor {

// An armature file read on a decode thread before it is needed (see engine::TakeOnceWork):
// its text, and for a JSON file its parsed document.
struct ArmatureReadAhead {
    // Empty when the file could not be read.
    std::string content;
    // JSON files only, parsed from the content (after a byte-order mark).
    bool parsed = false;
    rapidjson::Document json;

    // fullPath: as the file reader resolved it on the main thread.
    static ArmatureReadAhead read(const std::string& fullPath, bool json);
};

} // namespace editor
