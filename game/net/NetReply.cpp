/*
 * Parses a reply once and keeps a pointer to its "result" array, from which the read methods
 * answer. Both constructors end in parse; when it stops early, _result stays null, size gives 0,
 * at gives null and first an empty view, so callers may read without checking valid. The pointer
 * leads into _document and lasts only as long as this object.
 */
#include "game/net/NetReply.h"

#include <rapidjson/error/en.h>

#include "engine/core/JsonParser.h"
#include "engine/core/Log.h"
#include "engine/core/__String.h"

NetReply::NetReply(const char* path, const std::string& text)
    : _path(path != nullptr ? path : "")
{
    parse(text.data(), text.size());
}

NetReply::NetReply(const char* path, const engine::__String* text)
    : _path(path != nullptr ? path : "")
{
    if (text == nullptr) {
        engine::log("reply of %s: no text", _path.c_str());
        return;
    }
    parse(text->getString().data(), text->getString().size());
}

void NetReply::parse(const char* text, size_t length)
{
    engine::JsonParser::parse(_document, text, length);
    if (_document.HasParseError()) {
        engine::log("reply of %s is not JSON: %s (at byte %zu)", _path.c_str(),
            rapidjson::GetParseError_En(_document.GetParseError()), _document.GetErrorOffset());
        return;
    }
    if (!_document.IsObject()) {
        engine::log("reply of %s is not a JSON object", _path.c_str());
        return;
    }
    const auto result = _document.FindMember("result");
    if (result == _document.MemberEnd() || !result->value.IsArray()) {
        engine::log("reply of %s has no \"result\" array", _path.c_str());
        return;
    }
    _result = &result->value;
}

size_t NetReply::size() const
{
    return _result != nullptr ? _result->Size() : 0;
}

const rapidjson::Value* NetReply::at(size_t index) const
{
    // Without an array size is 0, so the index test also keeps the null _result from being
    // dereferenced.
    return index < size() ? &(*_result)[static_cast<rapidjson::SizeType>(index)] : nullptr;
}

ReplyObject NetReply::first() const
{
    return ReplyObject(at(0), _path);
}

bool NetReply::status(int& out) const
{
    // On false, out keeps the value the caller gave it.
    return first().getInt("status", out);
}
