/*
 * Opens the audio device and keeps decoded sound flowing into its buffers. CSoundDevice has to be
 * initialized before it can create a CStreamBuffer; creation registers the notifications, then the
 * constructor fills the whole buffer from the decoder and puts its cursor at 0. From then on
 * HandleNotification carries decoder bytes into the ring behind the play cursor. The base class
 * CSoundBuffer owns the buffers and the decoder and does the restoring, filling, starting and
 * stopping. FillBuffer and HandleNotification share one decoder position, so a fill rewinds what
 * the next refill reads.
 */
#include "media/sound/SoundBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

#include "base/Random.h"

using namespace plat;

namespace {

// Tries of a lost buffer's restore before its failure is given up to the caller.
constexpr int kRestoreTries = 100;

// Reads len bytes of the sound into area.  When the decoder runs out, with
// repeat it is rewound and read on; without, silence fills the rest.  A rewind
// after which the decoder yields nothing would never fill the area: the rest
// is silence then too.  *pbRanOut tells that the sound ran out for good.
HRESULT ReadSound(CSoundDecoder* decoder, uint8_t* area, uint32_t len, uint32_t already, bool repeat, uint8_t silence,
                  bool* pbRanOut) {
    // Counting starts at the bytes the caller has already read, so a full area returns at once
    // with *pbRanOut false. With len 1000, already 700 and a repeated sound of 200 bytes, the
    // first pass adds 200 and the second the last 100.
    uint32_t n = already;
    *pbRanOut = false;
    while (n < len) {
        if (!repeat) {
            std::memset(area + n, silence, len - n);
            *pbRanOut = true;
            return S_OK;
        }
        HRESULT hr = decoder->Rewind();
        if (Failed(hr)) return hr;
        uint32_t k = 0;
        hr = decoder->Read(area + n, len - n, &k);
        if (Failed(hr)) return hr;
        if (k == 0) {
            std::memset(area + n, silence, len - n);
            *pbRanOut = true;
            return S_OK;
        }
        n += std::min(k, len - n);
    }
    return S_OK;
}

}  // namespace

// ---- CSoundDevice ----

CSoundDevice::CSoundDevice(IAudio* audio) : m_pAudio(audio ? audio : &GetAudio()) {}

CSoundDevice::~CSoundDevice() { Release(); }

HRESULT CSoundDevice::Initialize(IWindow*, uint32_t level, uint16_t channels, uint32_t samplesPerSec,
                                 uint16_t bitsPerSample) {
    Release();
    const HRESULT hr = m_pAudio->Open();
    if (Failed(hr)) return hr;
    // Must be set before the format call, since SetPrimaryFormat refuses to run while this pointer
    // is null. If the format then fails, the device stays open until Release.
    m_pDirectSound = m_pAudio;
    // The access level has no counterpart here: every level shares the device.
    if (level != AUDIO_LEVEL_NORMAL) return SetPrimaryFormat(channels, samplesPerSec, bitsPerSample);
    return S_OK;
}

HRESULT CSoundDevice::SetPrimaryFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) {
    if (!m_pDirectSound) return CO_E_NOTINITIALIZED;
    return m_pDirectSound->SetFormat(channels, samplesPerSec, bitsPerSample);
}

HRESULT CSoundDevice::CreateStreamBuffer(std::unique_ptr<CStreamBuffer>* ppStream,
                                         std::unique_ptr<CSoundDecoder> pDecoder, uint32_t flags, uint32_t blockCount,
                                         uint32_t blockBytes, EventHandle hNotifyEvent) {
    if (!m_pDirectSound) return CO_E_NOTINITIALIZED;
    if (!pDecoder || !ppStream || !hNotifyEvent) return E_INVALIDARG;
    // From here on a failure leaves the caller with a null stream; the errors returned above leave
    // *ppStream as it was.
    ppStream->reset();
    const WAVEFORMATEX* format = pDecoder->GetFormat();
    // Multiplied in 64 bits so that the range check can see an overflow: 65536 blocks of 65536
    // bytes would come out as 0 in 32 bits.
    const uint64_t total = static_cast<uint64_t>(blockCount) * blockBytes;
    // A stream without blocks would have nothing to refill (and no size to wrap at).
    if (!format || blockCount == 0 || blockBytes == 0 || total > 0xFFFFFFFFu) return E_INVALIDARG;
    std::unique_ptr<IAudioBuffer> buffer;
    HRESULT hr = m_pDirectSound->CreateBuffer(*format, static_cast<uint32_t>(total),
                                              flags | AUDIO_CURSOR_EXACT | AUDIO_CTRL_NOTIFY, &buffer);
    if (Failed(hr)) return hr;
    std::vector<uint32_t> positions;
    try {
        positions.resize(blockCount);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // For 4 blocks of 1000 bytes the positions are 999, 1999, 2999 and 3999.
    for (uint32_t i = 0; i < blockCount; ++i) positions[i] = (i + 1) * blockBytes - 1;
    hr = buffer->SetNotificationPositions(positions, hNotifyEvent);
    if (Failed(hr)) return hr;
    *ppStream = std::make_unique<CStreamBuffer>(std::move(buffer), static_cast<uint32_t>(total), std::move(pDecoder),
                                                blockBytes);
    return S_OK;
}

void CSoundDevice::Release() {
    if (m_pDirectSound) m_pDirectSound->Close();
    m_pDirectSound = nullptr;
}

// ---- CSoundBuffer ----

CSoundBuffer::CSoundBuffer(std::vector<std::unique_ptr<IAudioBuffer>> buffers, uint32_t bytes,
                           std::unique_ptr<CSoundDecoder> decoder)
    : m_ppBuffers(std::move(buffers)),
      m_nBufferBytes(bytes),
      m_pDecoder(std::move(decoder)),
      m_nBufferCount(static_cast<uint32_t>(m_ppBuffers.size())) {
    if (!m_ppBuffers.empty()) FillBuffer(m_ppBuffers[0].get(), false);
    for (auto& b : m_ppBuffers) {
        if (b) b->SetCurrentPosition(0);
    }
}

CSoundBuffer::~CSoundBuffer() {
    // Buffers go first (they stop being mixed), then the decoder.
    m_ppBuffers.clear();
    m_pDecoder.reset();
}

uint8_t CSoundBuffer::SilenceByte() const {
    // 8-bit PCM is unsigned with its midpoint at 0x80, while 16-bit PCM is signed and rests at 0.
    // The wrong byte would hold the output at an extreme instead of silence.
    const WAVEFORMATEX* f = m_pDecoder ? m_pDecoder->GetFormat() : nullptr;
    return f && f->wBitsPerSample == 8 ? 0x80 : 0x00;
}

HRESULT CSoundBuffer::FillBuffer(IAudioBuffer* buffer, bool bRepeat) {
    if (!buffer || !m_pDecoder) return CO_E_NOTINITIALIZED;
    // A restore here goes unreported, so a caller that needs to know of one has to call
    // RestoreBuffer itself first, as Play and HandleNotification do.
    HRESULT hr = RestoreBuffer(buffer, nullptr);
    if (Failed(hr)) return hr;
    void* p1 = nullptr;
    uint32_t n1 = 0;
    hr = buffer->Lock(0, m_nBufferBytes, &p1, &n1, nullptr, nullptr);
    if (Failed(hr)) return hr;
    uint8_t* area = static_cast<uint8_t*>(p1);
    m_pDecoder->Rewind();
    uint32_t n = 0;
    hr = m_pDecoder->Read(area, n1, &n);
    if (Failed(hr)) {
        buffer->Unlock(p1, n1, nullptr, 0);
        return hr;
    }
    n = std::min(n, n1);
    bool ranOut = false;
    // Nothing came even from the start of the sound, so rewinding again is pointless and the whole
    // area becomes silence.
    if (n == 0) {
        std::memset(area, SilenceByte(), n1);
    } else {
        hr = ReadSound(m_pDecoder.get(), area, n1, n, bRepeat, SilenceByte(), &ranOut);
        if (Failed(hr)) {
            buffer->Unlock(p1, n1, nullptr, 0);
            return hr;
        }
    }
    buffer->Unlock(p1, n1, nullptr, 0);
    return S_OK;
}

HRESULT CSoundBuffer::RestoreBuffer(IAudioBuffer* buffer, bool* pbRestored) {
    if (!buffer) return CO_E_NOTINITIALIZED;
    if (pbRestored) *pbRestored = false;
    uint32_t status = 0;
    HRESULT hr = buffer->GetStatus(&status);
    if (Failed(hr)) return hr;
    if (!(status & AUDIO_STATUS_LOST)) return S_FALSE;
    // Only AUDIO_E_BUFFERLOST is tried again; success or another error ends the loop at once. With
    // 100 tries there are at most 99 sleeps of 10 ms, so the calling thread can be held here for
    // about a second.
    for (int tries = 0;; ++tries) {
        hr = buffer->Restore();
        if (hr != AUDIO_E_BUFFERLOST || tries + 1 >= kRestoreTries) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (hr == S_OK && pbRestored) *pbRestored = true;
    return hr;
}

// Takes the first buffer known not to be playing; one whose status cannot be read is passed over.
// When there is none, a random one is picked, which may be in the middle of playing or an empty
// slot, hence the null check in Play.
IAudioBuffer* CSoundBuffer::GetFreeBuffer() {
    if (m_ppBuffers.empty()) return nullptr;
    for (auto& b : m_ppBuffers) {
        uint32_t status = 0;
        if (b && Succeeded(b->GetStatus(&status)) && !(status & AUDIO_STATUS_PLAYING)) return b.get();
    }
    return m_ppBuffers[static_cast<size_t>(rnd::Rand()) % m_ppBuffers.size()].get();
}

IAudioBuffer* CSoundBuffer::GetBuffer(uint32_t index) {
    if (index >= m_ppBuffers.size()) return nullptr;
    return m_ppBuffers[index].get();
}

HRESULT CSoundBuffer::Play(uint32_t priority, uint32_t flags) {
    if (m_ppBuffers.empty()) return CO_E_NOTINITIALIZED;
    IAudioBuffer* buffer = GetFreeBuffer();
    if (!buffer) return E_FAIL;
    bool restored = false;
    HRESULT hr = RestoreBuffer(buffer, &restored);
    if (Failed(hr)) return hr;
    // A restored buffer no longer holds the sound, so it is filled again before it starts. Reset
    // then moves the cursor of every buffer here to 0, not just this one's.
    if (restored) {
        hr = FillBuffer(buffer, false);
        if (Failed(hr)) return hr;
        Reset();
    }
    return buffer->Play(priority, flags);
}

HRESULT CSoundBuffer::Stop() {
    if (m_ppBuffers.empty()) return CO_E_NOTINITIALIZED;
    // The results are ORed together, so the sum is zero only if each call returned zero. After
    // several different failures the value may match none of them: test it for failure, don't
    // compare it with a particular code.
    uint32_t result = 0;
    for (auto& b : m_ppBuffers) {
        if (b) result |= static_cast<uint32_t>(b->Stop());
    }
    return static_cast<HRESULT>(result);
}

HRESULT CSoundBuffer::Reset() {
    if (m_ppBuffers.empty()) return CO_E_NOTINITIALIZED;
    uint32_t result = 0;
    for (auto& b : m_ppBuffers) {
        if (b) result |= static_cast<uint32_t>(b->SetCurrentPosition(0));
    }
    return static_cast<HRESULT>(result);
}

bool CSoundBuffer::IsPlaying() {
    for (auto& b : m_ppBuffers) {
        uint32_t status = 0;
        if (b && Succeeded(b->GetStatus(&status)) && (status & AUDIO_STATUS_PLAYING)) return true;
    }
    return false;
}

// ---- CStreamBuffer ----

namespace {
// A vector cannot take a unique_ptr from an initializer list, which would copy it, so the single
// buffer is moved in here.
std::vector<std::unique_ptr<IAudioBuffer>> OneBuffer(std::unique_ptr<IAudioBuffer> buffer) {
    std::vector<std::unique_ptr<IAudioBuffer>> v;
    v.push_back(std::move(buffer));
    return v;
}
}  // namespace

CStreamBuffer::CStreamBuffer(std::unique_ptr<IAudioBuffer> buffer, uint32_t totalBytes,
                             std::unique_ptr<CSoundDecoder> decoder, uint32_t blockBytes)
    : CSoundBuffer(OneBuffer(std::move(buffer)), totalBytes, std::move(decoder)), m_nBlockBytes(blockBytes) {}

CStreamBuffer::~CStreamBuffer() = default;

HRESULT CStreamBuffer::HandleNotification(bool bLoop) {
    if (m_ppBuffers.empty() || !m_ppBuffers[0] || !m_pDecoder) return CO_E_NOTINITIALIZED;
    IAudioBuffer* buffer = m_ppBuffers[0].get();
    bool restored = false;
    HRESULT hr = RestoreBuffer(buffer, &restored);
    if (Failed(hr)) return hr;
    if (restored) {
        // A lost buffer starts over from the beginning of the sound.
        hr = FillBuffer(buffer, false);
        return Failed(hr) ? hr : S_OK;
    }
    const uint32_t size = m_nBufferBytes;
    if (size == 0 || m_nBlockBytes == 0) return E_UNEXPECTED;
    uint32_t play = 0;
    hr = buffer->GetCurrentPosition(&play, nullptr);
    if (Failed(hr)) return hr;

    uint32_t len = 0;
    // This is the distance from the write cursor forward to the play cursor; adding size first
    // keeps the difference from going below zero. With size 4000, blocks of 1000 and the write
    // cursor at 3000, a play cursor at 100 gives 1100 and the block is refilled; at 3900 it gives
    // 900 and the block is still being played.
    if ((size + play - m_nWriteCursor) % size >= m_nBlockBytes) {
        // The play cursor has left the block at the write cursor: refill it.
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        hr = buffer->Lock(m_nWriteCursor, m_nBlockBytes, &p1, &n1, &p2, &n2);
        if (Failed(hr)) return hr;
        // The size is a whole number of blocks and the write cursor moves block by block, so a
        // locked block should not wrap. A second part means that rule is broken.
        if (p2) {
            buffer->Unlock(p1, n1, p2, n2);
            return E_UNEXPECTED;
        }
        uint8_t* area = static_cast<uint8_t*>(p1);
        if (m_bEnded) {
            std::memset(area, SilenceByte(), n1);
        } else {
            uint32_t written = 0;
            // Reads on from where the last fill stopped; ReadSound only completes a short read. A
            // sound that ends exactly on a block's end is therefore noticed one refill later, when
            // the read gives 0 bytes.
            hr = m_pDecoder->Read(area, n1, &written);
            bool ranOut = false;
            if (Succeeded(hr)) {
                hr = ReadSound(m_pDecoder.get(), area, n1, std::min(written, n1), bLoop, SilenceByte(), &ranOut);
            }
            if (Failed(hr)) {
                buffer->Unlock(p1, n1, nullptr, 0);
                return hr;
            }
            if (ranOut) m_bEnded = true;
        }
        buffer->Unlock(p1, n1, nullptr, 0);
        len = n1;
    }

    // The position is read afresh because decoding took time and the cursor may have moved on.
    uint32_t play2 = 0;
    hr = buffer->GetCurrentPosition(&play2, nullptr);
    if (Failed(hr)) return hr;
    // Allows for one wrap: with size 4000, a last position of 3900 and a new one of 100, the delta
    // is 200. A full turn between two calls would go uncounted, so notifications must be handled
    // sooner than that.
    const uint32_t delta = play2 >= m_nLastPlayCursor ? play2 - m_nLastPlayCursor : size - m_nLastPlayCursor + play2;
    m_nPlayedBytes += delta;
    m_nLastPlayCursor = play2;
    // Both tests are needed: m_bEnded is set while the last blocks still wait to be heard, and a
    // looping sound passes its size without having ended. A 5000-byte sound in a 4000-byte ring
    // stops on its second turn, at offset 1000 or soon after.
    if (m_bEnded && m_nPlayedBytes >= m_pDecoder->GetSize()) buffer->Stop();
    m_nWriteCursor = (m_nWriteCursor + len) % size;
    return S_OK;
}
