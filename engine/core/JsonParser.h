#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string_view>

namespace engine {

// Parses JSON text into a document, the way every reader of the system's files and
// replies does. Recursive descent is about a fifth faster than rapidjson's iterative
// parser but takes stack for each level, so a document nested deeper than kMaxRecursiveDepth,
// and any text that is not valid JSON, is parsed again iteratively: deep input cannot
// exhaust the stack, and an error reads (code and offset) as the iterative parser reports it.
// Afterwards the document reports its parse error as rapidjson's own Parse leaves it.
class JsonParser {
public:
    static constexpr int kMaxRecursiveDepth = 256;

    static void parse(rapidjson::Document& document, const char* text, size_t length);
    // The first attempt alone: false, and the document left as it was, for text nested
    // deeper than the limit or not valid JSON.
    static bool parseRecursively(rapidjson::Document& document, const char* text, size_t length);
    // 3 when the text starts with a UTF-8 byte-order mark, which JSON files may carry
    // and the parser does not take; else 0.
    static size_t byteOrderMarkLength(std::string_view text);
};

} // namespace engine
