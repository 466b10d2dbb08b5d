/*
 * Builds the number in 64 bits and clamps it after each digit, so even very long input cannot
 * overflow.
 */
#include "base/Number.h"

#include <climits>

namespace num {

int Atoi(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int64_t value = 0;
    // The negative limit is 2147483648, one above INT_MAX, so "-2147483648" converts exactly.
    const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > limit) {
            value = limit;
            // Keep consuming digits; the value stays saturated.
        }
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace num
