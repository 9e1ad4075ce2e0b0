#include "engine/core/JsonParser.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace engine {

namespace {

// Hands every event on to the document, and stops the parse at the first container
// nested deeper than the limit.
class DepthLimitedHandler {
public:
    DepthLimitedHandler(rapidjson::Document& document, int limit)
        : _document(document)
        , _limit(limit)
    {
    }

    bool Null() { return _document.Null(); }
    bool Bool(bool value) { return _document.Bool(value); }
    bool Int(int value) { return _document.Int(value); }
    bool Uint(unsigned value) { return _document.Uint(value); }
    bool Int64(int64_t value) { return _document.Int64(value); }
    bool Uint64(uint64_t value) { return _document.Uint64(value); }
    bool Double(double value) { return _document.Double(value); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy)
    {
        return _document.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return _document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return _document.Key(text, length, copy); }
    bool StartObject() { return enter() && _document.StartObject(); }
    bool EndObject(rapidjson::SizeType members)
    {
        --_depth;
        return _document.EndObject(members);
    }
    bool StartArray() { return enter() && _document.StartArray(); }
    bool EndArray(rapidjson::SizeType elements)
    {
        --_depth;
        return _document.EndArray(elements);
    }

private:
    bool enter() { return ++_depth <= _limit; }

    rapidjson::Document& _document;
    const int _limit;
    int _depth = 0;
};

} // namespace

size_t JsonParser::byteOrderMarkLength(std::string_view text)
{
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

void JsonParser::parse(rapidjson::Document& document, const char* text, size_t length)
{
    rapidjson::Document parsed;
    bool ok = false;
    auto generate = [&](rapidjson::Document& target) {
        rapidjson::MemoryStream bytes(text, length);
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        DepthLimitedHandler handler(target, kMaxRecursiveDepth);
        rapidjson::Reader reader;
        ok = !reader.Parse<rapidjson::kParseDefaultFlags>(input, handler).IsError();
        return ok;
    };
    parsed.Populate(generate);
    if (ok) {
        document.Swap(parsed);
        return;
    }
    document.Parse<rapidjson::kParseIterativeFlag>(text, length);
}

} // namespace engine
