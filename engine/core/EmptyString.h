#pragma once

#include <string>

namespace engine {

// Returned by reference where an operation has no text to give.
inline const std::string emptyString;

} // namespace engine
