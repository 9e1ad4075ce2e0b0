#pragma once

#include <cstdint>

namespace engine {

// Standard base64 (RFC 4648 alphabet). Characters outside the alphabet (line breaks
// among them) are skipped; decoding stops at the first '='. A partial group closed
// by '=' gives its one or two bytes, a lone character before '=' is an error, and an
// unclosed partial group at the end is dropped.
// Returns the number of bytes with out set to a malloc block the caller frees, or 0
// with out null when there is nothing to decode or the text is malformed.
uint32_t base64Decode(const char* in, uint32_t inLength, unsigned char** out);

} // namespace engine
