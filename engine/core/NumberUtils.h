#pragma once

namespace engine {

// The smallest power of two at least x (0 for 0). Defined for 0..2^30; larger
// values have no int power of two and give 0.
int engNextPOT(int x);

namespace utils {
// Decimal text to double, keeping at most seven characters after the point
// (an exponent behind them is dropped with them). Null reads as 0.
double atof(const char* text);
} // namespace utils

} // namespace engine
