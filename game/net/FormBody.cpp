#include "game/net/FormBody.h"

#include <curl/curl.h>

#include <climits>
#include <memory>

#include "engine/core/Log.h"

FormBody& FormBody::add(const std::string& name, const std::string& value)
{
    separate();
    _body += encode(name);
    _body += '=';
    _body += encode(value);
    return *this;
}

FormBody& FormBody::add(const std::string& name, int value)
{
    return add(name, std::to_string(value));
}

FormBody& FormBody::append(const std::string& encoded)
{
    if (!encoded.empty()) {
        separate();
        _body += encoded;
    }
    return *this;
}

void FormBody::separate()
{
    if (!_body.empty()) {
        _body += '&';
    }
}

std::string FormBody::encode(const std::string& value)
{
    if (value.empty()) {
        return value;
    }
    if (value.size() > static_cast<size_t>(INT_MAX)) {
        engine::log("FormBody: a value of %zu bytes is too long to send; sent empty", value.size());
        return std::string();
    }
    // libcurl ignores the handle here.
    std::unique_ptr<char, decltype(&curl_free)> escaped(curl_easy_escape(nullptr, value.data(),
                                                            static_cast<int>(value.size())),
        &curl_free);
    if (!escaped) {
        engine::log("FormBody: a value of %zu bytes could not be encoded; sent empty", value.size());
        return std::string();
    }
    return escaped.get();
}
