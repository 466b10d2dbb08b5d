// The sound decoders: a file opened from memory, read to its end (at most a
// few seconds' worth), rewound and read again.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "media/sound/SoundDecoder.h"

inline int FuzzSound(const uint8_t* data, size_t size) {
    auto bytes = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(bytes.get(), data, size);
    std::unique_ptr<CSoundDecoder> decoder = CreateSoundDecoderFromBytes(std::move(bytes), static_cast<uint32_t>(size));
    if (!decoder) return 0;
    decoder->GetSize();
    decoder->GetFormat();
    std::vector<uint8_t> pcm(16384);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 64; ++i) {
            uint32_t n = 0;
            if (decoder->Read(pcm.data(), static_cast<uint32_t>(pcm.size()), &n) < 0 || n == 0) break;
        }
        decoder->Rewind();
    }
    return 0;
}
