// Number helpers with the C runtime's text rules but defined overflow.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace num {

// atoi as the C runtime reads text: leading white space (space, \t \n \v \f \r),
// an optional sign, then decimal digits up to the first other byte; 0 when no
// digit follows.  Out-of-range values saturate at INT32_MIN / INT32_MAX instead
// of being undefined.
int Atoi(std::string_view text);

// Wrapping 32-bit arithmetic for values that come from data (expressions,
// sums, sort keys): computed in unsigned arithmetic, so never undefined.
constexpr int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
// Division and remainder that never trap: a zero divisor gives 0, and
// INT32_MIN / -1 wraps to INT32_MIN (remainder 0).
constexpr int32_t SafeDiv(int32_t a, int32_t b) {
    if (b == 0) return 0;
    if (b == -1) return WrapNeg(a);
    return a / b;
}
constexpr int32_t SafeMod(int32_t a, int32_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}

// A printf format with one int (an item name such as "顔%d"), at most 63
// bytes of it.
inline std::string FormatInt(const char* format, int n) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

}  // namespace num
