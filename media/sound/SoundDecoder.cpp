#include "media/sound/SoundDecoder.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "media/ArcFileSystem.h"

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

std::unique_ptr<CSoundDecoder> CreateSoundDecoder(const std::string& path) {
    int size = 0;
    FILE* file = GetArcFileSystem()->OpenRawFile(path, size);
    if (!file) return nullptr;
    const uint32_t want = size > 0 ? static_cast<uint32_t>(size) : 0;
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[want ? want : 1]);
    // A file that cannot be held (or read) is a sound of nothing.
    const uint32_t got = data ? static_cast<uint32_t>(std::fread(data.get(), 1, want, file)) : 0;
    std::fclose(file);
    return CreateSoundDecoderFromBytes(std::move(data), got);
}
