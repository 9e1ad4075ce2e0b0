#include "engine/core/JsonParser.h"

#include <rapidjson/reader.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The text as the reader takes it: a byte at a time, '\0' past the end (so a NUL inside
// the text ends it, as with rapidjson's own memory stream). Whitespace is skipped a block
// of 16 bytes at a time: the files the system writes are indented, and most of a layout
// is spaces.
class JsonTextStream {
public:
    using Ch = char;

    JsonTextStream(const char* text, size_t length)
        : _begin(text)
        , _at(text)
        , _end(text + length)
    {
    }

    Ch Peek() const { return _at != _end ? *_at : '\0'; }
    Ch Take() { return _at != _end ? *_at++ : '\0'; }
    size_t Tell() const { return static_cast<size_t>(_at - _begin); }
    // Never written to: the parse copies its strings.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    size_t PutEnd(Ch*) { return 0; }

    void skipWhitespace()
    {
        const char* at = _at;
        // Most calls find no space, or one: those are settled without vector work.
        if (at == _end || !isJsonSpace(*at)) {
            return;
        }
        ++at;
#ifdef __SSE2__
        const __m128i space = _mm_set1_epi8(' ');
        const __m128i newline = _mm_set1_epi8('\n');
        const __m128i carriageReturn = _mm_set1_epi8('\r');
        const __m128i tab = _mm_set1_epi8('\t');
        while (_end - at >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i spaces = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, space), _mm_cmpeq_epi8(block, newline)),
                _mm_or_si128(_mm_cmpeq_epi8(block, carriageReturn), _mm_cmpeq_epi8(block, tab)));
            const auto others = static_cast<unsigned>(_mm_movemask_epi8(spaces)) ^ 0xFFFFu;
            if (others != 0) {
                _at = at + __builtin_ctz(others);
                return;
            }
            at += 16;
        }
#endif
        while (at != _end && isJsonSpace(*at)) {
            ++at;
        }
        _at = at;
    }

private:
    const char* const _begin;
    const char* _at;
    const char* const _end;
};

// Found by the reader (argument-dependent lookup) in place of its byte-by-byte skip.
void SkipWhitespace(JsonTextStream& stream)
{
    stream.skipWhitespace();
}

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
    if (!parseRecursively(document, text, length)) {
        document.Parse<rapidjson::kParseIterativeFlag>(text, length);
    }
}

bool JsonParser::parseRecursively(rapidjson::Document& document, const char* text, size_t length)
{
    rapidjson::Document parsed;
    bool ok = false;
    auto generate = [&](rapidjson::Document& target) {
        JsonTextStream input(text, length);
        DepthLimitedHandler handler(target, kMaxRecursiveDepth);
        rapidjson::Reader reader;
        ok = !reader.Parse<rapidjson::kParseDefaultFlags>(input, handler).IsError();
        return ok;
    };
    parsed.Populate(generate);
    if (ok) {
        document.Swap(parsed);
    }
    return ok;
}

} // namespace engine
