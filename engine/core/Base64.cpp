#include "engine/core/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "hostkit/SharedLibrary.h"

namespace engine {

namespace {

bool isAlphabet(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// libcrypto's block decoder. The library is large (thousands of relocations) and only
// a few files hold base64 text, so it is loaded with the first of them, not at start.
class BlockDecoder {
public:
    static const BlockDecoder& shared()
    {
        static const BlockDecoder decoder;
        return decoder;
    }
    decltype(&EVP_DecodeBlock) decode = nullptr;

private:
    BlockDecoder()
        : _library("libcrypto.so.3")
    {
        _library.bind(decode, "EVP_DecodeBlock");
    }
    hostkit::SharedLibrary _library;
};

} // namespace

uint32_t base64Decode(const char* in, uint32_t inLength, unsigned char** out)
{
    if (out == nullptr) {
        return 0;
    }
    *out = nullptr;
    if (in == nullptr) {
        return 0;
    }

    // Gather the alphabet characters up to the first '=', so the codec sees whole
    // groups only.
    std::string text;
    text.reserve(inLength);
    bool closed = false;
    for (uint32_t i = 0; i < inLength; ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c == '=') {
            closed = true;
            break;
        }
        if (isAlphabet(c)) {
            text.push_back(static_cast<char>(c));
        }
    }

    const size_t pending = text.size() % 4;
    if (closed && pending == 1) {
        return 0;
    }
    size_t length = text.size() / 4 * 3;
    if (closed && pending > 1) {
        // Zero bits fill the group; only its complete bytes are kept.
        text.append(4 - pending, 'A');
        length += pending - 1;
    } else {
        text.resize(text.size() - pending);
    }
    if (length == 0) {
        return 0;
    }

    const BlockDecoder& codec = BlockDecoder::shared();
    if (codec.decode == nullptr) {
        log("base64: no decoder (libcrypto), %zu characters not decoded", text.size());
        return 0;
    }
    auto* decoded = static_cast<unsigned char*>(std::malloc(text.size() / 4 * 3));
    if (decoded == nullptr) {
        return 0;
    }
    // The codec counts in int: feed it in slices of whole groups.
    constexpr size_t kSlice = 1 << 20;
    const auto* source = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t done = 0; done < text.size(); done += kSlice) {
        const size_t slice = std::min(kSlice, text.size() - done);
        if (codec.decode(decoded + done / 4 * 3, source + done, static_cast<int>(slice)) < 0) {
            std::free(decoded);
            return 0;
        }
    }
    *out = decoded;
    return static_cast<uint32_t>(length);
}

} // namespace engine
