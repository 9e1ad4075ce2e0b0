#include "game/net/FormBody.h"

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
    // By hand rather than through libcurl: bodies are built on the main thread, often
    // offline, and libcurl is loaded only when a transfer needs it.
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        const bool letterOrDigit =
            (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
        if (letterOrDigit || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}
