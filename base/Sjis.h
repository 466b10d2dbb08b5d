// Shift-JIS (code page 932) helpers shared by every module.
//
// Game text is CP932 held in std::string.  A lead byte and the byte after it
// form one character; the trail byte may be any of 0x40-0xFC, which includes
// '\\', '|', '^', letters and digits.  So never test "is byte i-1 a lead byte"
// (メ is 83 81): walk the string from its start, one character at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sjis {

// CP932 lead bytes: 0x81-0x9F and 0xE0-0xFC.
constexpr bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Length in bytes of the character starting at s[i]: 2 for a lead byte that
// has a byte after it, else 1.  A lone lead byte at the end counts as 1.
inline std::size_t CharLength(std::string_view s, std::size_t i) {
    return (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

// Index of the last '\\' that is a separator (not the trail byte of a
// double-byte character), or std::string::npos.
std::size_t FindLastSeparator(std::string_view s);

// Index of the last occurrence of the single-byte character c outside
// double-byte characters, or npos.  (FindLastSeparator is this with '\\'.)
std::size_t FindLastChar(std::string_view s, char c);

// Index of the first occurrence of the single-byte character c at or after
// from, outside double-byte characters, or npos.
std::size_t FindChar(std::string_view s, char c, std::size_t from = 0);

// Upper-cases the single-byte letters a-z only; both bytes of a double-byte
// character stay as they are.
std::string UpperAscii(std::string_view s);
void UpperAsciiInPlace(std::string& s);

// Calls f(index, length) for each character of s, in order.
template <class F>
void ForEachChar(std::string_view s, F&& f) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = CharLength(s, i);
        f(i, n);
        i += n;
    }
}

// The longest prefix of s of at most maxBytes bytes that does not end inside
// a double-byte character (a fixed buffer's share of a text).
inline std::string_view CutToBytes(std::string_view s, std::size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    std::size_t end = 0;
    while (end < s.size()) {
        const std::size_t next = end + CharLength(s, end);
        if (next > maxBytes) break;
        end = next;
    }
    return s.substr(0, end);
}

// Splits s at every single-byte separator c outside double-byte characters.
// Empty pieces are kept ("a||b" gives three pieces).
template <class Container>
Container Split(std::string_view s, char c) {
    Container out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == c) {
            out.emplace_back(s.substr(start, i - start));
            start = i + 1;
            ++i;
        } else {
            i += CharLength(s, i);
        }
    }
    out.emplace_back(s.substr(start));
    return out;
}

}  // namespace sjis
