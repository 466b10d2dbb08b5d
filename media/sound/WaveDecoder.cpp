// RIFF WAVE: the "fmt " chunk gives the format, the "data" chunk the PCM,
// copied out as stored.  The chunk walk works on the file bytes in memory:
// descend into a chunk header, find a chunk by id inside a parent (skipping
// others, each padded to an even size), ascend past a chunk.
#include <algorithm>
#include <cstring>

#include "base/LittleEndian.h"
#include "media/sound/SoundDecoder.h"

using namespace plat;

namespace {

constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

constexpr uint32_t FourCC(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24);
}

}  // namespace

CWaveDecoder::~CWaveDecoder() { Close(); }

bool CWaveDecoder::ReadBytes(void* dst, uint32_t n) {
    if (n > m_nSize || m_nPos > m_nSize - n) return false;
    std::memcpy(dst, m_pBuffer.get() + m_nPos, n);
    m_nPos += n;
    return true;
}

// Reads the chunk header at the read position; a RIFF or LIST chunk also gives
// its form type (withType), after which the position is past it.  The data
// offset is where the chunk's data begins (for RIFF, at its form type).
bool CWaveDecoder::DescendHeader(CHUNK& ck, bool withType) {
    uint8_t head[8];
    if (!ReadBytes(head, 8)) return false;
    ck.ckid = le::GetU32(head);
    ck.cksize = le::GetU32(head + 4);
    ck.dwDataOffset = m_nPos;
    ck.fccType = 0;
    if (withType && (ck.ckid == FourCC("RIFF") || ck.ckid == FourCC("LIST"))) {
        uint8_t type[4];
        if (!ReadBytes(type, 4)) return false;
        ck.fccType = le::GetU32(type);
    }
    return true;
}

bool CWaveDecoder::FindChunk(CHUNK& ck, const CHUNK& parent, uint32_t id) {
    const uint64_t parentEnd = static_cast<uint64_t>(parent.dwDataOffset) + parent.cksize;
    for (;;) {
        if (static_cast<uint64_t>(m_nPos) + 8 > parentEnd) return false;
        if (!DescendHeader(ck, false)) return false;
        if (ck.ckid == id) return true;
        const uint64_t next = static_cast<uint64_t>(ck.dwDataOffset) + ck.cksize + (ck.cksize & 1u);
        if (next > m_nSize) return false;
        m_nPos = static_cast<uint32_t>(next);
    }
}

bool CWaveDecoder::Ascend(const CHUNK& ck) {
    uint64_t next = static_cast<uint64_t>(ck.dwDataOffset) + ck.cksize;
    if (next > m_nSize) return false;
    if ((ck.cksize & 1u) && next < m_nSize) ++next;  // the pad byte, when the file has it
    m_nPos = static_cast<uint32_t>(next);
    return true;
}

HRESULT CWaveDecoder::Open(std::unique_ptr<uint8_t[]> pData, uint32_t nBytes) {
    m_pFormat.reset();
    m_abFormatExtra.clear();
    m_nDataBytes = 0;
    m_pBuffer = std::move(pData);
    m_nSize = m_pBuffer ? nBytes : 0;
    m_nPos = 0;
    if (!m_pBuffer || m_nSize == 0) return S_FALSE;
    m_bOpen = true;
    HRESULT hr = ReadFormat();
    if (Failed(hr)) {
        m_bOpen = false;
        return hr;
    }
    hr = Rewind();
    if (Succeeded(hr)) m_nDataBytes = m_ckData.cksize;
    return hr;
}

HRESULT CWaveDecoder::ReadFormat() {
    m_nPos = 0;
    if (!DescendHeader(m_ckRiff, true) || m_ckRiff.ckid != FourCC("RIFF") || m_ckRiff.fccType != FourCC("WAVE")) {
        return E_FAIL;
    }
    CHUNK fmt;
    if (!FindChunk(fmt, m_ckRiff, FourCC("fmt ")) || fmt.cksize < 16) return E_FAIL;
    uint8_t pcm[16];
    if (!ReadBytes(pcm, 16)) return E_FAIL;
    auto format = std::make_unique<WAVEFORMATEX>();
    format->wFormatTag = le::GetU16(pcm);
    format->nChannels = le::GetU16(pcm + 2);
    format->nSamplesPerSec = le::GetU32(pcm + 4);
    format->nAvgBytesPerSec = le::GetU32(pcm + 8);
    format->nBlockAlign = le::GetU16(pcm + 12);
    format->wBitsPerSample = le::GetU16(pcm + 14);
    format->cbSize = 0;
    std::vector<uint8_t> extra;
    if (format->wFormatTag != WAVE_FORMAT_PCM) {
        uint8_t count[2];
        if (!ReadBytes(count, 2)) return E_FAIL;
        format->cbSize = le::GetU16(count);
        extra.resize(format->cbSize);
        if (format->cbSize && !ReadBytes(extra.data(), format->cbSize)) return E_FAIL;
    }
    if (!Ascend(fmt)) return E_FAIL;
    // The extensible format with PCM inside is PCM: its sub-format GUID
    // (after the valid bits and the channel mask) names format code 1.
    static const uint8_t kPcmGuid[16] = {1,    0,    0,    0,    0x00, 0x00, 0x10, 0x00,
                                         0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    if (format->wFormatTag == kWaveFormatExtensible && extra.size() >= 22 &&
        std::memcmp(extra.data() + 6, kPcmGuid, sizeof kPcmGuid) == 0)
        format->wFormatTag = WAVE_FORMAT_PCM;
    m_pFormat = std::move(format);
    m_abFormatExtra = std::move(extra);
    return S_OK;
}

HRESULT CWaveDecoder::Rewind() {
    if (!m_bOpen) return CO_E_NOTINITIALIZED;
    const uint64_t start = static_cast<uint64_t>(m_ckRiff.dwDataOffset) + 4;
    if (start > m_nSize) return E_FAIL;
    m_nPos = static_cast<uint32_t>(start);
    if (!FindChunk(m_ckData, m_ckRiff, FourCC("data"))) return E_FAIL;
    // A data chunk that claims more than the file holds ends where the file does.
    m_ckData.cksize = std::min(m_ckData.cksize, m_nSize - m_ckData.dwDataOffset);
    return S_OK;
}

HRESULT CWaveDecoder::Read(uint8_t* pDst, uint32_t nBytes, uint32_t* pnRead) {
    if (!m_bOpen) return CO_E_NOTINITIALIZED;
    if (!pDst || !pnRead) return E_INVALIDARG;
    *pnRead = 0;
    const uint32_t n = std::min(nBytes, m_ckData.cksize);
    m_ckData.cksize -= n;
    if (!ReadBytes(pDst, n)) return E_FAIL;
    *pnRead = n;
    return S_OK;
}

HRESULT CWaveDecoder::Close() {
    m_bOpen = false;
    m_pBuffer.reset();
    m_nSize = 0;
    m_nPos = 0;
    return S_OK;
}
