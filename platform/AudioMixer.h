// Inside of the audio service, shared by its two backends: the buffer object
// and the mixer that reads every playing buffer into 16-bit stereo output.
//
// Locking: one mutex per device guards the list of buffers, every buffer's
// play state (cursor, playing, looping, volume, notifications) and the ring
// the mixer reads.  Writers never touch that ring: Lock hands out spans of a
// second copy that only lockers use, and Unlock copies the spans into the ring
// under the mutex.  So a writer that falls a whole ring behind the play cursor
// (a late refill) makes the mixer play old sound, never half-written bytes.
// Callers may hold their own locks around buffer calls; the mixer takes no
// lock but this one and signals events without blocking.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Audio.h"

namespace plat::audio {

class MixBuffer;

class MixerCore {
public:
    std::mutex mutex;
    std::vector<MixBuffer*> buffers;  // alive, in creation order
    uint32_t outRate = 44100;
    bool recordCalls = false;  // keep volume and start logs (test backend)

    // Mixes frames of interleaved 16-bit stereo from every playing buffer.
    void Mix(int16_t* out, size_t frames);
};

// Checks a buffer format and size as the device would.
HRESULT ValidateBuffer(const WaveFormat& format, uint32_t bytes);

class MixBuffer final : public IAudioBuffer {
public:
    MixBuffer(std::shared_ptr<MixerCore> core, const WaveFormat& format, uint32_t bytes, uint32_t flags);
    ~MixBuffer() override;

    const WaveFormat& GetFormat() const override { return m_format; }
    uint32_t GetSize() const override { return m_size; }
    HRESULT SetNotificationPositions(const std::vector<uint32_t>& offsets, EventHandle event) override;
    HRESULT Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2) override;
    HRESULT Unlock(void* p1, uint32_t n1, void* p2, uint32_t n2) override;
    HRESULT Play(uint32_t priority, uint32_t flags) override;
    HRESULT Stop() override;
    HRESULT SetCurrentPosition(uint32_t offset) override;
    HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) override;
    HRESULT GetStatus(uint32_t* status) override;
    HRESULT Restore() override;
    HRESULT SetVolume(int32_t volume) override;
    HRESULT GetVolume(int32_t* volume) override;

    // ---- with the core's mutex held ----
    // Adds this buffer's next frames of output to acc (interleaved stereo).
    void MixLocked(int32_t* acc, size_t frames);
    // Moves the cursor forward by source frames (test backend).
    void AdvanceLocked(uint64_t frames);
    void MarkLostLocked() { m_bLost = true; }
    const std::vector<int32_t>& VolumeLogLocked() const { return m_volumeLog; }
    int StartsLocked() const { return m_nStarts; }
    MixerCore& Core() { return *m_core; }

private:
    template <int Bits, int Channels>
    uint64_t MixFormat(int32_t* acc, size_t frames, uint64_t step);
    // Moves the cursor by the given source frames with wrap or stop.
    void MoveCursor(uint64_t frames, uint64_t fraction);
    void NotifyPassed(uint32_t oldFrame, uint64_t frames);

    std::shared_ptr<MixerCore> m_core;
    WaveFormat m_format;
    uint32_t m_size;
    uint32_t m_flags;
    uint32_t m_frames;              // m_size / block align
    std::vector<uint8_t> m_data;    // the ring the mixer reads, in the source format (under the mutex)
    std::vector<uint8_t> m_locked;  // the lockers' copy of the ring; equal to it after every Unlock

    // Guarded by the core's mutex.
    bool m_bPlaying = false;
    bool m_bLooping = false;
    bool m_bLost = false;
    uint64_t m_pos = 0;  // cursor in frames, 32.32 fixed point
    int32_t m_nVolume = 0;
    uint32_t m_nGain = 65536;
    std::vector<uint32_t> m_notify;
    EventHandle m_event;
    std::vector<int32_t> m_volumeLog;
    int m_nStarts = 0;
};

}  // namespace plat::audio
