// Save containers built by hand from the chunk layout (not by the writer):
// the plain chunk stream with its value codecs, and the file around it.
// Header-only; also used by the fuzz seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace savefix {

using Bytes = std::string;

inline Bytes I32(int32_t v) {
    Bytes out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * i)));
    return out;
}
inline Bytes F32(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    return I32(static_cast<int32_t>(u));
}
inline Bytes Str(const std::string& s) { return Bytes(1, static_cast<char>(s.size())) + s; }
inline Bytes Chunk(const char* tag, const Bytes& data) {
    return Bytes(tag, 4) + I32(static_cast<int32_t>(data.size())) + data;
}
// Every byte complemented: the stored form of a plain stream (a memory
// snapshot is this alone).
inline Bytes Complement(const Bytes& plain) {
    Bytes stored;
    for (char c : plain) stored.push_back(static_cast<char>(~static_cast<uint8_t>(c)));
    return stored;
}
// The file around a plain chunk stream: "SAV2", the checksum of the stored
// bytes as little-endian words, the stored bytes.
inline Bytes Container(const Bytes& plain) {
    const Bytes stored = Complement(plain);
    uint32_t sum = 0;
    for (size_t i = 0; i < stored.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4 && i + k < stored.size(); ++k)
            word |= static_cast<uint32_t>(static_cast<uint8_t>(stored[i + k])) << (8 * k);
        sum += word;
    }
    return "SAV2" + I32(static_cast<int32_t>(sum)) + stored;
}

}  // namespace savefix
