// Conversions between game text (CP932) and the host's encodings.  This is the
// one module that talks to iconv; everything else passes CP932 std::strings.
//
// "CP932" is used rather than "SHIFT_JIS": the latter maps 0x5C to the yen sign
// and 0x7E to an overline, while game data means backslash and tilde.
#pragma once

#include <string>
#include <string_view>

namespace codec {

// CP932 -> UTF-8.  Bytes that do not convert (a lone lead byte at the end, a
// code with no mapping) are dropped rather than failing the whole text.
std::string Cp932ToUtf8(std::string_view cp932);

// CP932 -> UTF-32 code points, with the same rule for unconvertible bytes.
std::u32string Cp932ToUtf32(std::string_view cp932);

// UTF-8 -> CP932.  Characters with no CP932 form are dropped.
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace codec
