/*
 * Reads a whole file into memory and, for JSON, parses it too, leaving the caller a self-contained
 * result.
 */
#include "engine/editor-data/ArmatureReadAhead.h"

#include "engine/core/JsonParser.h"
#include "engine/platform/FileUtils.h"

namespace editor {

ArmatureReadAhead ArmatureReadAhead::read(const std::string& fullPath, bool json)
{
    ArmatureReadAhead file;
    // An absolute path: the file reader then touches no shared cache.
    const engine::ByteBuffer bytes = engine::FileUtils::getInstance()->getDataFromFile(fullPath);
    file.content.assign(reinterpret_cast<const char*>(bytes.getBytes()), static_cast<size_t>(bytes.getSize()));
    // An empty file, or one that could not be read, is never parsed, so parsed stays false.
    if (json && !file.content.empty()) {
        const size_t start = engine::JsonParser::byteOrderMarkLength(file.content);
        engine::JsonParser::parse(file.json, file.content.data() + start, file.content.size() - start);
        // Records that a parse was run, not that it succeeded.
        file.parsed = true;
    }
    return file;
}

} // namespace editor
