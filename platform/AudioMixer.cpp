/*
 * Implements waitable event bits, the process-wide service pointer and a software mixer for PCM
 * ring buffers. Mix walks the registered buffers under the core's mutex; each playing one
 * resamples, scales and adds its sound into a 32-bit accumulator, and the distance its cursor
 * moved is then checked against its notification offsets. Writers go through Lock, fill the spans,
 * then Unlock, which is where new bytes enter the mixer's ring. Methods ending in Locked, and the
 * private helpers under them, expect the mutex to be held already and must not take it, since
 * std::mutex is not recursive.
 */
#include "platform/AudioMixer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>

namespace plat {

// ---- events ----

namespace {
constexpr uint32_t kQuitBit = 0x80000000u;
}

// The clamp to 31 keeps event bits 0 to 30 clear of the quit bit at 31.
EventSet::EventSet(int count) : m_count(std::clamp(count, 0, kMaxEvents)) {}

void EventSet::Signal(int index) {
    if (index < 0 || index >= m_count) return;
    // Signals are bits, not counts: two signals of one event before a wait takes it give a single
    // wake-up.
    m_bits.fetch_or(1u << index, std::memory_order_release);
    m_bits.notify_all();
}

bool EventSet::IsSignalled(int index) const {
    if (index < 0 || index >= m_count) return false;
    return (m_bits.load(std::memory_order_acquire) & (1u << index)) != 0;
}

// Expects bits to hold a fresh load of m_bits. Quit is tested first, so it wins over pending
// events, and its bit is left set for other waiters. kTimeout here just means that nothing was
// pending.
int EventSet::TakeLowest(uint32_t& bits) {
    for (;;) {
        if (bits & kQuitBit) return kQuit;
        if (bits == 0) return kTimeout;
        // Isolates the lowest set bit: 0b1100 gives 0b0100, so index 2 is returned and event 3
        // stays pending.
        const uint32_t lowest = bits & (~bits + 1u);
        // On failure the exchange reloads bits, so the next pass sees a signal or quit that
        // arrived in between instead of overwriting it.
        if (m_bits.compare_exchange_weak(bits, bits & ~lowest, std::memory_order_acq_rel, std::memory_order_acquire)) {
            return std::countr_zero(lowest);
        }
    }
}

int EventSet::WaitAny() {
    for (;;) {
        uint32_t bits = m_bits.load(std::memory_order_acquire);
        const int got = TakeLowest(bits);
        if (got != kTimeout) return got;
        // Sleeps only while the word is still 0. A signal that lands after TakeLowest looked makes
        // this return at once, so no wake-up is lost.
        m_bits.wait(0, std::memory_order_acquire);
    }
}

int EventSet::WaitAnyFor(uint32_t ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        uint32_t bits = m_bits.load(std::memory_order_acquire);
        const int got = TakeLowest(bits);
        if (got != kTimeout) return got;
        if (std::chrono::steady_clock::now() >= deadline) return kTimeout;
        // Atomic waits have no time limit in the standard library, so this polls in short sleeps.
        // The events are tried before the deadline, so even a limit of 0 ms can take a pending
        // one.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void EventSet::Quit() {
    m_bits.fetch_or(kQuitBit, std::memory_order_release);
    m_bits.notify_all();
}

bool EventSet::QuitRequested() const { return (m_bits.load(std::memory_order_acquire) & kQuitBit) != 0; }

void EventSet::Reset() { m_bits.store(0, std::memory_order_release); }

// ---- the process-wide service ----

namespace {

// The service before one is set: there is no device.
class NoAudio final : public IAudio {
public:
    HRESULT Open() override { return AUDIO_E_NODRIVER; }
    HRESULT SetFormat(uint16_t, uint32_t, uint16_t) override { return CO_E_NOTINITIALIZED; }
    void Close() override {}
    bool IsOpen() const override { return false; }
    HRESULT CreateBuffer(const WaveFormat&, uint32_t, uint32_t, std::unique_ptr<IAudioBuffer>* out) override {
        // Drops whatever the caller's pointer held, so a failed creation does not leave an earlier
        // buffer looking like the new one.
        if (out) out->reset();
        return CO_E_NOTINITIALIZED;
    }
};

NoAudio g_noAudio;
std::atomic<IAudio*> g_audio{nullptr};

}  // namespace

IAudio& GetAudio() {
    IAudio* audio = g_audio.load();
    return audio ? *audio : g_noAudio;
}

// Stores a bare pointer without taking ownership: the service must outlive its use through
// GetAudio. Null brings back the service with no device.
void SetAudio(IAudio* audio) { g_audio.store(audio); }

uint32_t VolumeToGain(int32_t volume) {
    if (volume <= AUDIO_VOLUME_MIN) return 0;
    if (volume >= 0) return 65536;
    // 2000 hundredths of a decibel are a factor of ten in amplitude: -2000 gives 65536 / 10,
    // rounded to 6554.
    return static_cast<uint32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

namespace audio {

HRESULT ValidateBuffer(const WaveFormat& f, uint32_t bytes) {
    if (f.wFormatTag != WAVE_FORMAT_PCM) return AUDIO_E_BADFORMAT;
    if (f.nChannels != 1 && f.nChannels != 2) return AUDIO_E_BADFORMAT;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return AUDIO_E_BADFORMAT;
    // 16-bit stereo must have 2 x 2 = 4. Passing this check also means the block align is not
    // zero, which the remainder below relies on.
    if (f.nBlockAlign != f.nChannels * (f.wBitsPerSample / 8)) return AUDIO_E_BADFORMAT;
    if (f.nSamplesPerSec < 100 || f.nSamplesPerSec > 200000) return AUDIO_E_BADFORMAT;
    if (bytes < 4 || bytes > 0x0FFFFFFFu || bytes % f.nBlockAlign != 0) return E_INVALIDARG;
    return S_OK;
}

// ---- the buffer ----

MixBuffer::MixBuffer(std::shared_ptr<MixerCore> core, const WaveFormat& format, uint32_t bytes, uint32_t flags)
    : m_core(std::move(core)),
      m_format(format),
      m_size(bytes),
      m_flags(flags),
      m_frames(bytes / format.nBlockAlign),
      m_data(bytes, format.wBitsPerSample == 8 ? 0x80 : 0x00),
      m_locked(m_data) {
    // The initialisers divide by the block align, so the format must be valid beforehand.
    // Registration comes last and under the mutex, so the mixer cannot meet a half-built buffer.
    m_format.cbSize = 0;
    std::lock_guard lock(m_core->mutex);
    m_core->buffers.push_back(this);
}

MixBuffer::~MixBuffer() {
    // Waits for a running Mix to finish; once the buffer is off the list the mixer holds no
    // pointer to it.
    std::lock_guard lock(m_core->mutex);
    auto& list = m_core->buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

HRESULT MixBuffer::SetNotificationPositions(const std::vector<uint32_t>& offsets, EventHandle event) {
    if (!(m_flags & AUDIO_CTRL_NOTIFY)) return AUDIO_E_CONTROLUNAVAIL;
    for (uint32_t o : offsets) {
        if (o >= m_size) return E_INVALIDARG;
    }
    // An empty list needs no event and switches notifications off.
    if (!offsets.empty() && !event) return E_INVALIDARG;
    std::lock_guard lock(m_core->mutex);
    m_notify = offsets;
    m_event = event;
    return S_OK;
}

HRESULT MixBuffer::Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2) {
    if (!p1 || !n1) return E_INVALIDARG;
    if (offset >= m_size || bytes == 0 || bytes > m_size) return E_INVALIDARG;
    // In a ring of 1000 bytes, offset 900 with 300 bytes gives a first piece of 100 and a second
    // of 200 from the start of the ring.
    const uint32_t first = std::min(bytes, m_size - offset);
    *p1 = m_locked.data() + offset;
    *n1 = first;
    const uint32_t rest = bytes - first;
    if (p2) *p2 = rest ? m_locked.data() : nullptr;
    if (n2) *n2 = rest;
    if (rest && (!p2 || !n2)) return E_INVALIDARG;
    return S_OK;
}

HRESULT MixBuffer::Unlock(void* p1, uint32_t n1, void* p2, uint32_t n2) {
    // Each span must be one that Lock gave out.
    auto offsetOf = [this](void* p, uint32_t n, uint32_t* offset) {
        const uint8_t* base = m_locked.data();
        const uint8_t* at = static_cast<const uint8_t*>(p);
        if (n == 0) return true;
        if (!at || at < base || at >= base + m_size || n > m_size - static_cast<uint32_t>(at - base)) return false;
        *offset = static_cast<uint32_t>(at - base);
        return true;
    };
    uint32_t o1 = 0, o2 = 0;
    // Both spans are checked before either is copied, so a bad second span publishes nothing. A
    // span of length 0 passes with any pointer and copies nothing.
    if (!offsetOf(p1, n1, &o1) || !offsetOf(p2, n2, &o2)) return E_INVALIDARG;
    // The new bytes reach the ring the mixer reads only here, under its mutex.
    std::lock_guard lock(m_core->mutex);
    if (n1) std::memcpy(m_data.data() + o1, m_locked.data() + o1, n1);
    if (n2) std::memcpy(m_data.data() + o2, m_locked.data() + o2, n2);
    return S_OK;
}

HRESULT MixBuffer::Play(uint32_t, uint32_t flags) {
    std::lock_guard lock(m_core->mutex);
    if (m_bLost) return AUDIO_E_BUFFERLOST;
    // The cursor is left alone, so playing resumes where Stop left it. Calling this on a playing
    // buffer just updates the looping choice.
    m_bPlaying = true;
    m_bLooping = (flags & AUDIO_PLAY_LOOPING) != 0;
    if (m_core->recordCalls) ++m_nStarts;
    return S_OK;
}

HRESULT MixBuffer::Stop() {
    std::lock_guard lock(m_core->mutex);
    m_bPlaying = false;
    return S_OK;
}

HRESULT MixBuffer::SetCurrentPosition(uint32_t offset) {
    if (offset >= m_size) return E_INVALIDARG;
    std::lock_guard lock(m_core->mutex);
    // Rounds down to a whole frame and clears the fraction: with a block align of 4, offset 7
    // becomes frame 1, byte 4.
    m_pos = static_cast<uint64_t>(offset / m_format.nBlockAlign) << 32;
    return S_OK;
}

HRESULT MixBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    std::lock_guard lock(m_core->mutex);
    const uint32_t cursor = static_cast<uint32_t>(m_pos >> 32) * m_format.nBlockAlign;
    if (play) *play = cursor;
    if (write) *write = cursor;
    return S_OK;
}

HRESULT MixBuffer::GetStatus(uint32_t* status) {
    if (!status) return E_INVALIDARG;
    std::lock_guard lock(m_core->mutex);
    uint32_t s = 0;
    if (m_bPlaying) s |= AUDIO_STATUS_PLAYING;
    // m_bLooping keeps its value after a stop, so it is reported only together with playing.
    if (m_bPlaying && m_bLooping) s |= AUDIO_STATUS_LOOPING;
    if (m_bLost) s |= AUDIO_STATUS_LOST;
    *status = s;
    return S_OK;
}

HRESULT MixBuffer::Restore() {
    std::lock_guard lock(m_core->mutex);
    // Only the lost mark goes; the playing flag and cursor are kept, so a buffer lost while
    // playing moves on again.
    m_bLost = false;
    return S_OK;
}

HRESULT MixBuffer::SetVolume(int32_t volume) {
    if (!(m_flags & AUDIO_CTRL_VOLUME)) return AUDIO_E_CONTROLUNAVAIL;
    if (volume < AUDIO_VOLUME_MIN || volume > AUDIO_VOLUME_MAX) return E_INVALIDARG;
    std::lock_guard lock(m_core->mutex);
    m_nVolume = volume;
    m_nGain = VolumeToGain(volume);
    if (m_core->recordCalls) m_volumeLog.push_back(volume);
    return S_OK;
}

HRESULT MixBuffer::GetVolume(int32_t* volume) {
    if (!(m_flags & AUDIO_CTRL_VOLUME)) return AUDIO_E_CONTROLUNAVAIL;
    if (!volume) return E_INVALIDARG;
    std::lock_guard lock(m_core->mutex);
    *volume = m_nVolume;
    return S_OK;
}

void MixBuffer::NotifyPassed(uint32_t oldFrame, uint64_t frames) {
    if (frames == 0 || m_notify.empty()) return;
    // A full turn or more passes every offset, so no test is needed. It also keeps the distance
    // below within the ring size.
    if (frames >= m_frames) {
        m_event.Signal();
        return;
    }
    const uint32_t from = oldFrame * m_format.nBlockAlign;
    const uint32_t distance = static_cast<uint32_t>(frames) * m_format.nBlockAlign;
    for (uint32_t o : m_notify) {
        // Measures how far ahead of the old cursor the offset lies, around the ring. With size 16,
        // a start at 12 and 8 bytes moved, offset 0 is 4 ahead and signals; offset 4 is 8 ahead,
        // exactly the new cursor, and waits for the next move.
        if ((o + m_size - from) % m_size < distance) {
            m_event.Signal();  // every offset shares the one event
            return;
        }
    }
}

void MixBuffer::MoveCursor(uint64_t frames, uint64_t fraction) {
    const uint64_t end = static_cast<uint64_t>(m_frames) << 32;
    const uint64_t before = m_pos;
    uint64_t next = before + (frames << 32) + fraction;
    // Counted before any wrap, so it stays a true distance: in 100 frames, looping from 90 by 20
    // leaves the cursor at 10 with 20 passed. Without looping, passed is cut to 10 and the cursor
    // returns to 0.
    uint64_t passed = (next >> 32) - (before >> 32);
    if (next >= end) {
        if (m_bLooping) {
            next %= end;
        } else {
            passed = m_frames - (before >> 32);
            m_bPlaying = false;
            next = 0;
        }
    }
    m_pos = next;
    NotifyPassed(static_cast<uint32_t>(before >> 32), passed);
}

void MixBuffer::AdvanceLocked(uint64_t frames) {
    if (!m_bPlaying || m_bLost || frames == 0) return;
    MoveCursor(frames, 0);
}

namespace {

// Widens one frame to the 16-bit range; mono goes to both sides. Unsigned 8-bit samples centre on
// 128, so 0 becomes -32768 and 255 becomes 32512.
template <int Bits, int Channels>
inline void Fetch(const uint8_t* data, uint32_t frame, int32_t& l, int32_t& r) {
    if constexpr (Bits == 8) {
        const uint8_t* p = data + static_cast<size_t>(frame) * Channels;
        l = (static_cast<int32_t>(p[0]) - 128) * 256;
        r = Channels == 2 ? (static_cast<int32_t>(p[1]) - 128) * 256 : l;
    } else {
        const uint8_t* p = data + static_cast<size_t>(frame) * 2 * Channels;
        l = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
        r = Channels == 2 ? static_cast<int16_t>(static_cast<uint16_t>(p[2] | (p[3] << 8))) : l;
    }
}

}  // namespace

template <int Bits, int Channels>
uint64_t MixBuffer::MixFormat(int32_t* acc, size_t frames, uint64_t step) {
    const uint8_t* data = m_data.data();
    const uint32_t count = m_frames;
    const uint64_t end = static_cast<uint64_t>(count) << 32;
    const int64_t gain = m_nGain;
    uint64_t pos = m_pos;
    uint64_t passed = 0;
    for (size_t n = 0; n < frames; ++n) {
        const uint32_t i = static_cast<uint32_t>(pos >> 32);
        const uint32_t frac = static_cast<uint32_t>(pos);
        // The frame to blend towards: the last frame pairs with the first when looping, and with
        // itself otherwise, so the read stays inside the ring.
        const uint32_t j = i + 1 < count ? i + 1 : (m_bLooping ? 0 : i);
        int32_t l0, r0, l1, r1;
        Fetch<Bits, Channels>(data, i, l0, r0);
        Fetch<Bits, Channels>(data, j, l1, r1);
        // Linear interpolation by the cursor's fraction: from 100 to 200 at a fraction of one half
        // gives 150. The product needs 64 bits.
        const int32_t l = l0 + static_cast<int32_t>((static_cast<int64_t>(l1 - l0) * frac) >> 32);
        const int32_t r = r0 + static_cast<int32_t>((static_cast<int64_t>(r1 - r0) * frac) >> 32);
        acc[2 * n] += static_cast<int32_t>((l * gain) >> 16);
        acc[2 * n + 1] += static_cast<int32_t>((r * gain) >> 16);
        const uint64_t next = pos + step;
        passed += (next >> 32) - (pos >> 32);
        pos = next;
        if (pos >= end) {
            if (m_bLooping) {
                // The remainder keeps the fraction across the wrap, so the pitch does not drift at
                // the loop point.
                pos %= end;
            } else {
                m_bPlaying = false;
                pos = 0;
                break;
            }
        }
    }
    m_pos = pos;
    return passed;
}

void MixBuffer::MixLocked(int32_t* acc, size_t frames) {
    if (!m_bPlaying || m_bLost || frames == 0) return;
    // Source frames per output frame in 32.32 fixed point: 22050 Hz into 44100 Hz gives
    // 0x80000000, half a frame.
    const uint64_t step = (static_cast<uint64_t>(m_format.nSamplesPerSec) << 32) / m_core->outRate;
    if (m_nGain == 0) {
        // Silent: only the cursor moves (and notifications fire) as if mixed.
        const uint64_t amount = step * frames;
        MoveCursor(amount >> 32, amount & 0xFFFFFFFFu);
        return;
    }
    // Taken before mixing, because MixFormat overwrites m_pos and NotifyPassed needs the starting
    // frame.
    const uint32_t oldFrame = static_cast<uint32_t>(m_pos >> 32);
    uint64_t passed = 0;
    const bool stereo = m_format.nChannels == 2;
    if (m_format.wBitsPerSample == 8) {
        passed = stereo ? MixFormat<8, 2>(acc, frames, step) : MixFormat<8, 1>(acc, frames, step);
    } else {
        passed = stereo ? MixFormat<16, 2>(acc, frames, step) : MixFormat<16, 1>(acc, frames, step);
    }
    NotifyPassed(oldFrame, passed);
}

// ---- the mixer ----

void MixerCore::Mix(int16_t* out, size_t frames) {
    constexpr size_t kChunk = 256;
    int32_t acc[kChunk * 2];
    std::lock_guard lock(mutex);
    while (frames > 0) {
        const size_t n = std::min(frames, kChunk);
        // Buffers add to the accumulator, so it must start each chunk at zero.
        std::memset(acc, 0, sizeof(int32_t) * n * 2);
        for (MixBuffer* b : buffers) b->MixLocked(acc, n);
        for (size_t k = 0; k < n * 2; ++k) {
            // Limited only after all buffers are summed: 30000 + 10000 becomes 32767 instead of
            // wrapping to a negative sample, and a loud sum can still be cancelled by a later
            // buffer.
            out[k] = static_cast<int16_t>(std::clamp<int32_t>(acc[k], -32768, 32767));
        }
        out += n * 2;
        frames -= n;
    }
}

}  // namespace audio
}  // namespace plat
