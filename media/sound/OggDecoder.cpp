// Ogg Vorbis through libvorbisfile: the file bytes stay in memory and the
// library reads them through four callbacks; decoded 16-bit PCM comes out in
// pieces of up to 4096 bytes, and what a request does not take waits in the
// staging buffer for the next one.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/sound/SoundDecoder.h"

using namespace plat;

struct COggDecoder::Vorbis {
    OggVorbis_File vf;
    bool open = false;
};

namespace {

size_t ReadCallback(void* dst, size_t size, size_t count, void* source) {
    return static_cast<COggDecoder*>(source)->OggMemRead(dst, size, count);
}
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
    return static_cast<COggDecoder*>(source)->OggMemSeek(offset, whence);
}
int CloseCallback(void* source) { return static_cast<COggDecoder*>(source)->OggMemClose(); }
long TellCallback(void* source) { return static_cast<COggDecoder*>(source)->OggMemTell(); }

}  // namespace

COggDecoder::COggDecoder() : m_vf(std::make_unique<Vorbis>()) {}

COggDecoder::~COggDecoder() { Close(); }

size_t COggDecoder::OggMemRead(void* dst, size_t itemSize, size_t count) {
    if (itemSize == 0 || m_nPos >= m_nSize) return 0;
    const size_t items = std::min(count, (m_nSize - m_nPos) / itemSize);
    std::memcpy(dst, m_pBuffer.get() + m_nPos, items * itemSize);
    m_nPos += static_cast<uint32_t>(items * itemSize);
    return items;
}

int COggDecoder::OggMemSeek(int64_t offset, int whence) {
    int64_t pos = m_nPos;
    switch (whence) {
    case SEEK_SET: pos = offset; break;
    case SEEK_CUR: pos += offset; break;
    case SEEK_END: pos = static_cast<int64_t>(m_nSize) + offset; break;
    default: return -1;
    }
    // The position never leaves the file: before its start is its start, past
    // its end is its end.
    m_nPos = static_cast<uint32_t>(std::clamp<int64_t>(pos, 0, m_nSize));
    return 0;
}

int COggDecoder::OggMemClose() { return 0; }

long COggDecoder::OggMemTell() { return static_cast<long>(m_nPos); }

HRESULT COggDecoder::Open(std::unique_ptr<uint8_t[]> pData, uint32_t nBytes) {
    Close();
    m_pBuffer = std::move(pData);
    m_nSize = m_pBuffer ? nBytes : 0;
    m_nPos = 0;
    const ov_callbacks callbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};
    if (ov_open_callbacks(this, &m_vf->vf, nullptr, 0, callbacks) < 0) {
        // The library has already released its state; only the bytes are ours.
        m_pBuffer.reset();
        m_nSize = 0;
        return S_FALSE;
    }
    m_vf->open = true;
    const vorbis_info* info = ov_info(&m_vf->vf, -1);
    m_format = WAVEFORMATEX{};
    m_format.wFormatTag = WAVE_FORMAT_PCM;
    m_format.nChannels = info ? static_cast<uint16_t>(info->channels) : 0;
    m_format.nSamplesPerSec = info ? static_cast<uint32_t>(info->rate) : 0;
    m_format.wBitsPerSample = 16;
    m_format.nBlockAlign = static_cast<uint16_t>(m_format.nChannels * 2);
    m_format.nAvgBytesPerSec = m_format.nBlockAlign * m_format.nSamplesPerSec;
    // A negative total is the library's error code, not a length.
    const ogg_int64_t total = ov_pcm_total(&m_vf->vf, -1);
    m_nDataBytes = total > 0 ? static_cast<uint32_t>(static_cast<uint64_t>(total) * m_format.nBlockAlign) : 0;
    return S_OK;
}

HRESULT COggDecoder::Read(uint8_t* pDst, uint32_t nBytes, uint32_t* pnRead) {
    if (!m_vf->open) return S_FALSE;
    uint32_t delivered = 0;
    if (m_nPcmLeft > 0 && nBytes > 0) {
        const uint32_t take = std::min(m_nPcmLeft, nBytes);
        std::memcpy(pDst, m_abPcm + m_nPcmPos, take);
        m_nPcmPos += take;
        m_nPcmLeft -= take;
        delivered = take;
    }
    while (delivered < nBytes) {
        int bitstream = 0;
        const long k = ov_read(&m_vf->vf, reinterpret_cast<char*>(m_abPcm), sizeof(m_abPcm), 0, 2, 1, &bitstream);
        if (k <= 0) break;  // the end of the stream, or damage: the sound ends here
        const uint32_t got = static_cast<uint32_t>(k);
        const uint32_t take = std::min(got, nBytes - delivered);
        std::memcpy(pDst + delivered, m_abPcm, take);
        delivered += take;
        m_nPcmPos = take;
        m_nPcmLeft = got - take;
    }
    if (pnRead) *pnRead = delivered;
    return S_OK;
}

HRESULT COggDecoder::Rewind() {
    if (!m_vf->open) return S_FALSE;
    // A seek searches the stream by bisection, which a damaged stream can
    // keep busy without end; the stream opened again from its first byte
    // costs no more than the first open did.
    ov_clear(&m_vf->vf);
    m_vf->open = false;
    m_nPos = 0;
    m_nPcmPos = 0;
    m_nPcmLeft = 0;
    const ov_callbacks callbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};
    if (ov_open_callbacks(this, &m_vf->vf, nullptr, 0, callbacks) < 0) return S_FALSE;
    m_vf->open = true;
    return S_OK;
}

HRESULT COggDecoder::Close() {
    if (m_vf->open) {
        ov_clear(&m_vf->vf);
        m_vf->open = false;
    }
    m_pBuffer.reset();
    m_nPcmPos = 0;
    m_nPcmLeft = 0;
    m_nSize = 0;
    m_nPos = 0;
    m_nDataBytes = 0;
    return S_OK;
}
