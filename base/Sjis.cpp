/*
 * Steps through text by whole characters, so the second byte of a two-byte character is never
 * matched or changed as ASCII.
 */
#include "base/Sjis.h"

namespace sjis {

std::size_t FindLastChar(std::string_view s, char c) {
    std::size_t found = std::string::npos;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = CharLength(s, i);
        if (n == 1 && s[i] == c) found = i;
        i += n;
    }
    return found;
}

// The second byte of "表" (0x95 0x5C) equals a backslash but does not count.
std::size_t FindLastSeparator(std::string_view s) { return FindLastChar(s, '\\'); }

std::size_t FindChar(std::string_view s, char c, std::size_t from) {
    // Starts at 0 even for a larger from, since character boundaries are known only from the
    // start.
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = CharLength(s, i);
        if (i >= from && n == 1 && s[i] == c) return i;
        i += n;
    }
    return std::string::npos;
}

void UpperAsciiInPlace(std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = CharLength(s, i);
        if (n == 1 && s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 'a' + 'A');
        i += n;
    }
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    UpperAsciiInPlace(out);
    return out;
}

}  // namespace sjis
