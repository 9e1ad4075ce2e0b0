#pragma once

#include <string>

#include <rapidjson/document.h>

#include "game/net/ReplyObject.h"

namespace engine {
class __String;
} // namespace engine

// The one reader of game-server replies: a JSON object whose "result" is an array,
// usually with an object first that holds "status" (1 success) and "message". Text that
// is not JSON, or lacks the array, is logged with the request's path and reads as empty;
// nothing in a reply can end the process.
class NetReply {
public:
    NetReply(const char* path, const std::string& text);
    // text may be null (no reply).
    NetReply(const char* path, const engine::__String* text);

    // "result" is an array.
    bool valid() const { return _result != nullptr; }
    size_t size() const;
    // "result"[index]; null past the end.
    const rapidjson::Value* at(size_t index) const;
    // "result"[0] as an object; an empty view when it is not one.
    ReplyObject first() const;
    // "status" of "result"[0], when it is there as an integer.
    bool status(int& out) const;

private:
    void parse(const char* text, size_t length);

    std::string _path;
    rapidjson::Document _document;
    const rapidjson::Value* _result = nullptr;
};
