// The complemented value codecs of save data and the animation save record:
// every byte is stored as its bitwise NOT.  Plain forms: i32 and f32 are four
// bytes little-endian; a string is one length byte then that many Shift-JIS
// bytes; a bit set is an i32 bit count then its bytes, bit i being bit
// (i mod 8) of byte i / 8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "media/File.h"

// Writes each byte complemented.
bool WriteComplemented(CFile& file, const void* bytes, size_t count);
// Reads count bytes and complements each; false on a short read (the bytes
// not read are zero).
bool ReadComplemented(CFile& file, void* bytes, size_t count);

// The longest prefix of text that fits a string codec: at most 255 bytes and
// never ending inside a double-byte character.
std::string_view FitStringCodec(std::string_view text);

// Length byte then the bytes, complemented.  A text longer than 255 bytes is
// cut at 255 bytes or fewer, on a character boundary.
bool WriteComplementedString(CFile& file, std::string_view text);
bool ReadComplementedString(CFile& file, std::string& text);

bool WriteComplementedInt(CFile& file, int32_t value);
bool ReadComplementedInt(CFile& file, int32_t& value);
bool WriteComplementedFloat(CFile& file, float value);
bool ReadComplementedFloat(CFile& file, float& value);

// Bit set: the count c, then c / 8 bytes (or (c + 7) / 8 with roundUp).
// Reading refuses a negative count and a byte run longer than the stream.
bool WriteComplementedBitSet(CFile& file, int32_t bitCount, const uint8_t* bytes, bool roundUp = false);
bool ReadComplementedBitSet(CFile& file, int32_t& bitCount, std::vector<uint8_t>& bytes, bool roundUp = false);
