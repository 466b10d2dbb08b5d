// Sound decoders: a sound file is read whole into memory and turned into PCM
// on request.  Three formats: RIFF WAVE (PCM as stored), Ogg Vorbis (16-bit
// PCM through libvorbisfile) and SShd (4-bit ADPCM decoded here).  The
// streaming buffers pull bytes through the one abstract interface;
// CreateSoundDecoder picks the decoder by the file's first four bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"

using WAVEFORMATEX = plat::WaveFormat;

class CSoundDecoder {
public:
    virtual ~CSoundDecoder() = default;
    // Takes ownership of the whole file.
    virtual plat::HRESULT Open(std::unique_ptr<uint8_t[]> pData, uint32_t nBytes) = 0;
    // Releases the file and the decoding state.
    virtual plat::HRESULT Close() = 0;
    // Writes up to nBytes of PCM; fewer (down to 0) only at the end of the sound.
    virtual plat::HRESULT Read(uint8_t* pDst, uint32_t nBytes, uint32_t* pnRead) = 0;
    // Total PCM bytes of the whole sound; 0 for a file that cannot be played.
    virtual uint32_t GetSize() = 0;
    // Back to the first sample.
    virtual plat::HRESULT Rewind() = 0;
    // The PCM format of what Read delivers (null before a successful Open).
    virtual const WAVEFORMATEX* GetFormat() = 0;
};

// RIFF WAVE, read by our own chunk walker over the file bytes.
class CWaveDecoder final : public CSoundDecoder {
public:
    ~CWaveDecoder() override;
    plat::HRESULT Open(std::unique_ptr<uint8_t[]> pData, uint32_t nBytes) override;
    plat::HRESULT Close() override;
    plat::HRESULT Read(uint8_t* pDst, uint32_t nBytes, uint32_t* pnRead) override;
    uint32_t GetSize() override { return m_nDataBytes; }
    plat::HRESULT Rewind() override;
    const WAVEFORMATEX* GetFormat() override { return m_pFormat.get(); }
    // The bytes after the fixed format fields of a format that is not PCM.
    const std::vector<uint8_t>& GetFormatExtra() const { return m_abFormatExtra; }

    // One RIFF chunk as walked: its id, size (for "data": bytes not yet read),
    // form type (RIFF only) and the file offset of its data.
    struct CHUNK {
        uint32_t ckid = 0;
        uint32_t cksize = 0;
        uint32_t fccType = 0;
        uint32_t dwDataOffset = 0;
    };

private:
    plat::HRESULT ReadFormat();
    // The memory file: bytes, size and read position; open while m_bOpen.
    bool ReadBytes(void* dst, uint32_t n);
    bool DescendHeader(CHUNK& ck, bool withType);
    bool FindChunk(CHUNK& ck, const CHUNK& parent, uint32_t id);
    bool Ascend(const CHUNK& ck);

    std::unique_ptr<uint8_t[]> m_pBuffer;
    uint32_t m_nSize = 0;
    uint32_t m_nPos = 0;
    bool m_bOpen = false;  // the memory file over m_pBuffer
    std::unique_ptr<WAVEFORMATEX> m_pFormat;
    std::vector<uint8_t> m_abFormatExtra;
    CHUNK m_ckData;
    CHUNK m_ckRiff;
    uint32_t m_nDataBytes = 0;
};

// Ogg Vorbis through libvorbisfile, reading the file bytes by callbacks.
class COggDecoder final : public CSoundDecoder {
public:
    COggDecoder();
    ~COggDecoder() override;
    plat::HRESULT Open(std::unique_ptr<uint8_t[]> pData, uint32_t nBytes) override;
    plat::HRESULT Close() override;
    plat::HRESULT Read(uint8_t* pDst, uint32_t nBytes, uint32_t* pnRead) override;
    uint32_t GetSize() override { return m_nDataBytes; }
    plat::HRESULT Rewind() override;
    const WAVEFORMATEX* GetFormat() override { return &m_format; }

    // The memory callbacks over (m_pBuffer, m_nSize, m_nPos).
    size_t OggMemRead(void* dst, size_t itemSize, size_t count);
    int OggMemSeek(int64_t offset, int whence);
    int OggMemClose();
    long OggMemTell();

private:
    struct Vorbis;  // the library's decoder state
    std::unique_ptr<uint8_t[]> m_pBuffer;
    uint32_t m_nPos = 0;
    uint32_t m_nSize = 0;
    WAVEFORMATEX m_format;
    std::unique_ptr<Vorbis> m_vf;
    uint8_t m_abPcm[4096];
    uint32_t m_nPcmPos = 0;
    uint32_t m_nPcmLeft = 0;
    uint32_t m_nDataBytes = 0;
};

// SShd: 4-bit ADPCM in 16-byte frames of 28 samples, channel blocks interleaved.
class CSShdDecoder final : public CSoundDecoder {
public:
    ~CSShdDecoder() override;
    plat::HRESULT Open(std::unique_ptr<uint8_t[]> pData, uint32_t nBytes) override;
    plat::HRESULT Close() override;
    plat::HRESULT Read(uint8_t* pDst, uint32_t nBytes, uint32_t* pnRead) override;
    uint32_t GetSize() override;
    plat::HRESULT Rewind() override;
    const WAVEFORMATEX* GetFormat() override { return &m_format; }
    uint32_t GetBlockBytes() const { return m_nBlockBytes; }

    static constexpr uint32_t kHeaderBytes = 40;
    static constexpr uint32_t kFrameBytes = 16;
    static constexpr uint32_t kSamplesPerFrame = 28;

private:
    void DecodeBlock();
    void DecodeFrame(const uint8_t* frame, int channel, uint8_t* out, int channels);

    std::unique_ptr<uint8_t[]> m_pBuffer;
    uint32_t m_nSize = 0;
    uint32_t m_nPos = kHeaderBytes;
    WAVEFORMATEX m_format;
    double m_adHistory[2][2] = {};  // per channel: previous sample, the one before
    std::vector<uint8_t> m_pBlock;
    uint32_t m_nBlockBytes = 0;
    uint32_t m_nBlockPos = 0;
    uint32_t m_nFramesPerPart = 0;  // interleave / 16, limited to the frames the file holds
    uint32_t m_nTotalBytes = 0;
};

// The (c1, c2) pair of each SShd filter index.
extern const double SSHD_FILTERS[5][2];

// Reads the file's stored bytes (an archive member as stored, else the loose
// file) and opens the decoder its first four bytes call for; null when the
// file is missing.  A file no decoder can open gives a decoder of size 0.
std::unique_ptr<CSoundDecoder> CreateSoundDecoder(const std::string& path);
// The same over file bytes already in memory.
std::unique_ptr<CSoundDecoder> CreateSoundDecoderFromBytes(std::unique_ptr<uint8_t[]> data, uint32_t size);
