// The audio service: one output device that mixes any number of streaming
// buffers.  Each buffer holds sound in its own format (8 or 16 bit, mono or
// stereo, any rate), plays once or looping, and signals an auto-reset event
// each time its play cursor passes one of its notification offsets.  The
// engine's sound code keeps the buffers topped up from those events.
//
// Results are 32-bit values where a negative value is a failure; volumes are
// hundredths of a decibel, 0 full and -10000 silence.
//
// Two backends: the SDL one (a callback that mixes every playing buffer into
// 44100 Hz 16-bit stereo) and the test one, where nothing moves by itself: the
// test moves each buffer's play cursor and reads what was started and set.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

// ---- result values ----
using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT AUDIO_E_BUFFERLOST = static_cast<HRESULT>(0x88780096u);
constexpr HRESULT AUDIO_E_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT AUDIO_E_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT AUDIO_E_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr bool Failed(HRESULT hr) { return hr < 0; }
constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }

// ---- formats and flags ----
constexpr uint16_t WAVE_FORMAT_PCM = 1;

// The PCM format of a buffer (the layout of a RIFF "fmt " chunk).
struct WaveFormat {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};

// Buffer capabilities asked at creation.
enum : uint32_t {
    AUDIO_CTRL_VOLUME = 0x00000080,   // SetVolume allowed
    AUDIO_CTRL_NOTIFY = 0x00000100,   // notification offsets allowed
    AUDIO_GLOBAL_FOCUS = 0x00008000,  // keeps playing without the window's focus (always so here)
    AUDIO_CURSOR_EXACT = 0x00010000,  // the play cursor is the mixer's exact read position (always so here)
};
// Buffer status bits.
enum : uint32_t { AUDIO_STATUS_PLAYING = 0x1, AUDIO_STATUS_LOST = 0x2, AUDIO_STATUS_LOOPING = 0x4 };
// Play flags.
enum : uint32_t { AUDIO_PLAY_LOOPING = 0x1 };
// Device access levels (nothing differs between them here).
enum : uint32_t { AUDIO_LEVEL_NORMAL = 1, AUDIO_LEVEL_PRIORITY = 2 };

constexpr int32_t AUDIO_VOLUME_MIN = -10000;  // silence
constexpr int32_t AUDIO_VOLUME_MAX = 0;       // as recorded

// ---- events ----

// Up to 31 auto-reset events that one thread waits on together, plus a quit
// request that stays set.  Signal takes no lock, so the mixer may call it.
class EventSet {
public:
    static constexpr int kQuit = -1;
    static constexpr int kTimeout = -2;
    static constexpr int kMaxEvents = 31;

    explicit EventSet(int count);
    int Count() const { return m_count; }
    void Signal(int index);
    bool IsSignalled(int index) const;
    // Waits until an event is signalled or quit is asked; returns the lowest
    // signalled index (and resets that event only), or kQuit.
    int WaitAny();
    // The same with a time limit in milliseconds; kTimeout when it ran out.
    int WaitAnyFor(uint32_t ms);
    void Quit();
    bool QuitRequested() const;
    // Clears every event and the quit request.
    void Reset();

private:
    int TakeLowest(uint32_t& bits);
    std::atomic<uint32_t> m_bits{0};  // bit i: event i; bit 31: quit
    int m_count;
};

// One event of a set; empty when it names none.
struct EventHandle {
    EventSet* set = nullptr;
    int index = -1;
    explicit operator bool() const { return set != nullptr && index >= 0 && index < set->Count(); }
    void Signal() const {
        if (*this) set->Signal(index);
    }
};

// ---- buffers and the device ----

class IAudioBuffer {
public:
    virtual ~IAudioBuffer() = default;
    virtual const WaveFormat& GetFormat() const = 0;
    virtual uint32_t GetSize() const = 0;
    // Offsets (each below the size) at which the event is signalled as the play
    // cursor passes them; replaces earlier ones.  Needs AUDIO_CTRL_NOTIFY.
    virtual HRESULT SetNotificationPositions(const std::vector<uint32_t>& offsets, EventHandle event) = 0;
    // The span [offset, offset + bytes) of the ring as one or two pieces; the
    // second (*p2, *n2) is null and 0 unless the span wraps past the end.
    virtual HRESULT Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2) = 0;
    // Publishes what was written into the locked spans to the mixer, which
    // hears none of it before (and nothing written into them afterwards).
    virtual HRESULT Unlock(void* p1, uint32_t n1, void* p2, uint32_t n2) = 0;
    // Starts playing from the cursor; flags AUDIO_PLAY_LOOPING wraps at the end,
    // otherwise the buffer stops there.
    virtual HRESULT Play(uint32_t priority, uint32_t flags) = 0;
    // Stops; the cursor stays where it is.
    virtual HRESULT Stop() = 0;
    virtual HRESULT SetCurrentPosition(uint32_t offset) = 0;
    // The play cursor: the next byte the mixer reads, a whole frame; the write
    // cursor is the first byte that is safe to write.
    virtual HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    virtual HRESULT GetStatus(uint32_t* status) = 0;
    // Brings a lost buffer back (its bytes are then undefined and must be refilled).
    virtual HRESULT Restore() = 0;
    // Hundredths of a decibel, -10000 (silence) to 0; others are refused and the
    // old volume kept.  Needs AUDIO_CTRL_VOLUME.
    virtual HRESULT SetVolume(int32_t volume) = 0;
    virtual HRESULT GetVolume(int32_t* volume) = 0;
};

class IAudio {
public:
    virtual ~IAudio() = default;
    // Opens the output device: 44100 Hz, 16-bit stereo.  Failure: no device.
    virtual HRESULT Open() = 0;
    // The mix format of the open device (channels 1-2, bits 8 or 16); the
    // mixer always produces 16-bit stereo and the device converts.
    virtual HRESULT SetFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) = 0;
    // Closes the device; buffers still alive stay valid but are no longer heard.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // A buffer of bytes bytes in the given PCM format (1-2 channels, 8 or 16
    // bits, block align = channels x bits / 8, 100-200000 Hz, size 4 to
    // 0x0FFFFFFF and a whole number of frames), stopped, cursor 0, silent
    // contents, full volume.
    virtual HRESULT CreateBuffer(const WaveFormat& format, uint32_t bytes, uint32_t flags,
                                 std::unique_ptr<IAudioBuffer>* out) = 0;
};

// The process-wide audio service; without one set, a service with no device
// (Open fails, so nothing can be created).
IAudio& GetAudio();
void SetAudio(IAudio* audio);

// The real backend over SDL's audio subsystem.
std::unique_ptr<IAudio> CreateSdlAudio();

// Volume in hundredths of a decibel as a linear gain in 1/65536 (65536 = unity).
uint32_t VolumeToGain(int32_t volume);

// The test backend: buffers are mixed by the same code as the real one, but
// nothing plays by itself.  The test moves play cursors (which signals the
// notifications passed) or renders mixed output on demand.
class TestAudio : public IAudio {
public:
    TestAudio();
    ~TestAudio() override;

    HRESULT Open() override;
    HRESULT SetFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) override;
    void Close() override;
    bool IsOpen() const override;
    HRESULT CreateBuffer(const WaveFormat& format, uint32_t bytes, uint32_t flags,
                         std::unique_ptr<IAudioBuffer>* out) override;

    // Makes Open fail (no device).
    void SetOpenFails(bool fails) { m_bOpenFails = fails; }
    uint32_t MixRate() const;

    // Moves a playing buffer's cursor forward by bytes (whole frames), as the
    // mixer would: wraps when looping, stops at the end otherwise, and signals
    // every notification offset passed.  A stopped buffer does not move.
    static void Advance(IAudioBuffer* buffer, uint32_t bytes);
    // The same for every buffer alive on this device at the call, as one step
    // of the mixer (safe while other threads create and delete buffers).
    void AdvanceAll(uint32_t bytes);
    // Marks a buffer lost (GetStatus reports AUDIO_STATUS_LOST until Restore).
    static void MarkLost(IAudioBuffer* buffer);
    // Every SetVolume that was accepted, in order, and the number of Play calls.
    static std::vector<int32_t> Volumes(IAudioBuffer* buffer);
    static int StartCount(IAudioBuffer* buffer);
    // Buffers now alive on this device, oldest first.
    std::vector<IAudioBuffer*> Buffers() const;
    // Mixes frames of 16-bit stereo output from every playing buffer, moving
    // their cursors and signalling as the real device does.
    void Render(int16_t* out, size_t frames);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    bool m_bOpenFails = false;
};

}  // namespace plat
