/*
 * Pulls the sprite sheet names out of a layout's JSON with a streaming parser that is stopped
 * early. read() feeds the text to a SheetHandler, whose callbacks track the nesting depth and
 * answer false to end the parse.
 */
#include "engine/editor-data/LayoutSheetList.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstring>

namespace editor {

namespace {

// Follows the top level's keys and stops at the end of "textures" or at "widgetTree".
class SheetHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, SheetHandler> {
public:
    bool Default() { return true; }
    bool String(const char* text, rapidjson::SizeType length, bool /*copy*/)
    {
        // Depth 2 is directly inside the array: in {"textures":["a",["b"]]} the "a" is taken and
        // the "b", at depth 3, is not.
        if (_inSheets && _depth == 2) {
            _sheets.emplace_back(text, length);
        }
        return true;
    }
    bool Key(const char* text, rapidjson::SizeType length, bool /*copy*/)
    {
        if (_depth != 1) {
            return true;
        }
        // Set afresh at each top-level key, so an array under a later key is not taken for the
        // list.
        _atSheets = equals(text, length, "textures");
        // The tree is the bulk of the file: the list never comes after it.
        return !equals(text, length, "widgetTree");
    }
    bool StartObject() { return open(); }
    bool EndObject(rapidjson::SizeType /*members*/) { return close(); }
    bool StartArray()
    {
        if (_atSheets && _depth == 1) {
            _inSheets = true;
        }
        return open();
    }
    bool EndArray(rapidjson::SizeType /*elements*/)
    {
        if (_inSheets && _depth == 2) {
            _done = true;
            return false;
        }
        return close();
    }

    // Names gathered from an array that was not closed are dropped.
    std::vector<std::string> take() { return _done ? std::move(_sheets) : std::vector<std::string>(); }

private:
    static bool equals(const char* text, rapidjson::SizeType length, const char* key)
    {
        return length == std::strlen(key) && std::memcmp(text, key, length) == 0;
    }
    bool open()
    {
        ++_depth;
        return true;
    }
    bool close()
    {
        --_depth;
        return true;
    }

    int _depth = 0;
    bool _atSheets = false;
    bool _inSheets = false;
    bool _done = false;
    std::vector<std::string> _sheets;
};

} // namespace

std::vector<std::string> LayoutSheetList::read(const char* text, size_t length)
{
    if (text == nullptr || length == 0) {
        return {};
    }
    SheetHandler handler;
    rapidjson::Reader reader;
    rapidjson::MemoryStream stream(text, length);
    // The result is not looked at, since a stop asked for by the handler also counts as a parse
    // error; _done tells the two apart. The iterative flag keeps deep nesting off the call stack.
    reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
    return handler.take();
}

} // namespace editor
