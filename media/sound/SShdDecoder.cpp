// SShd: a 40-byte header (rate, channel count, interleave) and then blocks of
// 16-byte frames, each channel's part of a block in turn.  A frame holds a
// shift, a filter index, an end flag and 28 four-bit samples; each sample is
// scaled by the shift and predicted from the channel's two previous samples
// through the filter pair, in double precision, unrounded in the history.
// Output is one block at a time of channel-interleaved 16-bit PCM.
#include <algorithm>
#include <cstring>

#include "base/LittleEndian.h"
#include "media/sound/SoundDecoder.h"

using namespace plat;

const double SSHD_FILTERS[5][2] = {
    {0.0, 0.0}, {0.9375, 0.0}, {1.796875, -0.8125}, {1.53125, -0.859375}, {1.90625, -0.9375},
};

namespace {

constexpr uint8_t kEndFlag = 7;
constexpr uint64_t kMaxBlockBytes = 0x7FFFFFFF;

}  // namespace

CSShdDecoder::~CSShdDecoder() { Close(); }

HRESULT CSShdDecoder::Open(std::unique_ptr<uint8_t[]> pData, uint32_t nBytes) {
    m_pBuffer = std::move(pData);
    m_nSize = m_pBuffer ? nBytes : 0;
    m_nPos = kHeaderBytes;
    m_nBlockPos = 0;
    std::memset(m_adHistory, 0, sizeof(m_adHistory));
    m_pBlock.clear();
    m_nBlockBytes = 0;
    m_nFramesPerPart = 0;
    m_nTotalBytes = 0;

    // A file shorter than its header has no format to speak of and no sound.
    const bool header = m_nSize >= kHeaderBytes;
    const uint8_t* h = m_pBuffer.get();
    const uint32_t rate = header ? le::GetU32(h + 12) : 0;
    const uint32_t channelField = header ? le::GetU32(h + 16) : 0;
    const uint32_t interleave = header ? le::GetU32(h + 20) : 0;
    const uint16_t channels = channelField == 2 ? 2 : 1;
    m_format = WAVEFORMATEX{};
    m_format.wFormatTag = WAVE_FORMAT_PCM;
    m_format.nChannels = channels;
    m_format.nSamplesPerSec = rate;
    m_format.wBitsPerSample = 16;
    m_format.nBlockAlign = channels == 2 ? 4 : 2;
    m_format.nAvgBytesPerSec = m_format.nBlockAlign * rate;

    // Frames per channel part.  Past the frames the file holds a part can only
    // be silence, so the block is never made larger than the file could fill;
    // that keeps a huge interleave from sizing a huge (or wrapped) buffer.
    const uint32_t framesInFile = header ? (m_nSize - kHeaderBytes) / kFrameBytes : 0;
    m_nFramesPerPart = std::min(interleave / kFrameBytes, framesInFile);
    const uint64_t blockBytes = static_cast<uint64_t>(channels) * m_nFramesPerPart * kSamplesPerFrame * 2;
    if (blockBytes == 0 || blockBytes > kMaxBlockBytes) {
        // An interleave under one frame (or a file without frames) cannot be
        // decoded: the sound is empty, which its owner reports as unplayable.
        m_nFramesPerPart = 0;
        return S_OK;
    }
    m_nBlockBytes = static_cast<uint32_t>(blockBytes);
    m_pBlock.assign(m_nBlockBytes, 0);
    m_nTotalBytes = framesInFile * kSamplesPerFrame * 2;
    return S_OK;
}

uint32_t CSShdDecoder::GetSize() { return m_nTotalBytes; }

HRESULT CSShdDecoder::Rewind() {
    m_nPos = kHeaderBytes;
    std::memset(m_adHistory, 0, sizeof(m_adHistory));
    m_nBlockPos = 0;
    return S_OK;
}

HRESULT CSShdDecoder::Close() {
    m_pBuffer.reset();
    m_pBlock.clear();
    m_pBlock.shrink_to_fit();
    m_nSize = 0;
    m_nBlockBytes = 0;
    m_nFramesPerPart = 0;
    m_nTotalBytes = 0;
    return S_OK;
}

// Decodes the 28 samples of one frame of one channel into their slots of the
// block (sample i of frame f goes to 16-bit slot (f x 28 + i) x channels + c;
// out points at frame f's first slot for channel 0).
void CSShdDecoder::DecodeFrame(const uint8_t* frame, int channel, uint8_t* out, int channels) {
    const int shift = frame[0] & 0x0F;
    const int filter = frame[0] >> 4;
    // Filter indexes past the table predict nothing, like filter 0.
    const double c1 = filter < 5 ? SSHD_FILTERS[filter][0] : 0.0;
    const double c2 = filter < 5 ? SSHD_FILTERS[filter][1] : 0.0;
    double y1 = m_adHistory[channel][0];
    double y2 = m_adHistory[channel][1];
    for (uint32_t i = 0; i < kSamplesPerFrame; ++i) {
        const uint8_t byte = frame[2 + i / 2];
        const int nibble = (i & 1) ? (byte >> 4) : (byte & 0x0F);
        const int s = static_cast<int16_t>(static_cast<uint16_t>(nibble << 12)) >> shift;
        const double y = s + c1 * y1 + c2 * y2;
        y2 = y1;
        y1 = y;
        const uint16_t stored = static_cast<uint16_t>(static_cast<int64_t>(y + 0.5));
        uint8_t* slot = out + (static_cast<size_t>(i) * channels + channel) * 2;
        slot[0] = static_cast<uint8_t>(stored & 0xFF);
        slot[1] = static_cast<uint8_t>(stored >> 8);
    }
    m_adHistory[channel][0] = y1;
    m_adHistory[channel][1] = y2;
}

void CSShdDecoder::DecodeBlock() {
    const int channels = m_format.nChannels;
    const size_t frameOut = static_cast<size_t>(kSamplesPerFrame) * channels * 2;
    for (int c = 0; c < channels; ++c) {
        bool ended = false;
        for (uint32_t f = 0; f < m_nFramesPerPart; ++f) {
            const uint64_t at = m_nPos;
            m_nPos = static_cast<uint32_t>(std::min<uint64_t>(at + kFrameBytes, 0xFFFFFFF0u));
            uint8_t* out = m_pBlock.data() + f * frameOut;
            // Frames the file does not hold are silence, as are the rest of a
            // part after its end flag; neither touches the history.
            const bool inFile = at + kFrameBytes <= m_nSize;
            const uint8_t* frame = inFile ? m_pBuffer.get() + at : nullptr;
            if (frame && frame[1] == kEndFlag) ended = true;
            if (!frame || ended) {
                for (uint32_t i = 0; i < kSamplesPerFrame; ++i) {
                    uint8_t* slot = out + (static_cast<size_t>(i) * channels + c) * 2;
                    slot[0] = slot[1] = 0;
                }
                continue;
            }
            DecodeFrame(frame, c, out, channels);
        }
    }
}

HRESULT CSShdDecoder::Read(uint8_t* pDst, uint32_t nBytes, uint32_t* pnRead) {
    uint32_t delivered = 0;
    if (m_nBlockBytes == 0) {
        if (pnRead) *pnRead = 0;
        return S_OK;
    }
    if (m_nBlockPos != 0) {
        const uint32_t take = std::min(m_nBlockBytes - m_nBlockPos, nBytes);
        std::memcpy(pDst, m_pBlock.data() + m_nBlockPos, take);
        delivered = take;
        m_nBlockPos = (m_nBlockPos + take) % m_nBlockBytes;
    }
    while (delivered < nBytes && m_nPos < m_nSize) {
        DecodeBlock();
        const uint32_t take = std::min(nBytes - delivered, m_nBlockBytes);
        std::memcpy(pDst + delivered, m_pBlock.data(), take);
        delivered += take;
        m_nBlockPos = take % m_nBlockBytes;
    }
    if (pnRead) *pnRead = delivered;
    return S_OK;
}
