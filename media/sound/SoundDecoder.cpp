#include "media/sound/SoundDecoder.h"

#include <cstring>

std::unique_ptr<CSoundDecoder> CreateSoundDecoderFromBytes(std::unique_ptr<uint8_t[]> data, uint32_t size) {
    std::unique_ptr<CSoundDecoder> decoder;
    if (size >= 4 && data && std::memcmp(data.get(), "RIFF", 4) == 0) {
        decoder = std::make_unique<CWaveDecoder>();
    } else if (size >= 4 && data && std::memcmp(data.get(), "SShd", 4) == 0) {
        decoder = std::make_unique<CSShdDecoder>();
    } else {
        // Anything else, a file under four bytes included, is tried as Ogg Vorbis.
        decoder = std::make_unique<COggDecoder>();
    }
    // The result is not looked at: a decoder that failed to open has size 0,
    // which the caller reports as a sound that cannot be played.
    decoder->Open(std::move(data), size);
    return decoder;
}
