#include "platform/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "base/Sjis.h"

namespace codec {
namespace {

// Runs one iconv conversion.  On an invalid or incomplete sequence the input
// skips one source unit (unit bytes; for CP932 a whole character when the lead
// byte has a partner) and the conversion goes on.
std::string Convert(const char* to, const char* from, std::string_view in, bool fromCp932) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out;
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            size_t used = static_cast<size_t>(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        // EILSEQ or EINVAL: drop the offending character.
        size_t skip = 1;
        if (fromCp932) {
            skip = sjis::IsLeadByte(static_cast<unsigned char>(*src)) && srcLeft >= 2 ? 2 : 1;
        } else {
            // UTF-8: skip the lead byte and its continuation bytes.
            unsigned char c = static_cast<unsigned char>(*src);
            skip = 1;
            if (c >= 0xC0) {
                while (skip < srcLeft && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
            }
        }
        src += skip;
        srcLeft -= skip;
    }
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.resize(static_cast<size_t>(dst - out.data()));
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) { return Convert("UTF-8", "CP932", cp932, true); }

std::string Utf8ToCp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, false); }

std::u32string Cp932ToUtf32(std::string_view cp932) {
    std::string bytes = Convert("UTF-32LE", "CP932", cp932, true);
    std::u32string out(bytes.size() / 4, U'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 4;
        out[i] = static_cast<char32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }
    return out;
}

}  // namespace codec
