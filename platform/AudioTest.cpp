// The test backend of the audio service: the mixer without a device.  Nothing
// moves unless the test advances a cursor or renders output.
#include "platform/AudioMixer.h"

namespace plat {

struct TestAudio::Impl {
    std::shared_ptr<audio::MixerCore> core = std::make_shared<audio::MixerCore>();
    bool open = false;
};

namespace {
// Gives nullptr for a null pointer or a buffer of another kind. The callers turn that into no
// action, an empty list or 0.
audio::MixBuffer* AsMix(IAudioBuffer* buffer) { return dynamic_cast<audio::MixBuffer*>(buffer); }
}  // namespace

TestAudio::TestAudio() : m_impl(std::make_unique<Impl>()) { m_impl->core->recordCalls = true; }
TestAudio::~TestAudio() = default;

HRESULT TestAudio::Open() {
    // A forced failure leaves the open flag and the mix rate as they were.
    if (m_bOpenFails) return AUDIO_E_NODRIVER;
    m_impl->open = true;
    std::lock_guard lock(m_impl->core->mutex);
    // Each Open goes back to 44100, so a rate chosen with SetFormat does not outlast a reopening.
    m_impl->core->outRate = 44100;
    return S_OK;
}

HRESULT TestAudio::SetFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) {
    if (!m_impl->open) return CO_E_NOTINITIALIZED;
    // The accepted range is wider than the SDL backend's: 100 Hz passes here but is E_INVALIDARG
    // there.
    if ((channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16) || samplesPerSec < 100 ||
        samplesPerSec > 200000) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(m_impl->core->mutex);
    m_impl->core->outRate = samplesPerSec;
    return S_OK;
}

// Only the flag changes. The core, its rate and the existing buffers stay, and only SetFormat and
// CreateBuffer check the flag.
void TestAudio::Close() { m_impl->open = false; }
bool TestAudio::IsOpen() const { return m_impl->open; }

uint32_t TestAudio::MixRate() const {
    std::lock_guard lock(m_impl->core->mutex);
    return m_impl->core->outRate;
}

HRESULT TestAudio::CreateBuffer(const WaveFormat& format, uint32_t bytes, uint32_t flags,
                                std::unique_ptr<IAudioBuffer>* out) {
    if (!out) return E_INVALIDARG;
    // Cleared before the other checks, so a failed call leaves the caller a null pointer and not
    // an earlier buffer.
    out->reset();
    if (!m_impl->open) return CO_E_NOTINITIALIZED;
    const HRESULT hr = audio::ValidateBuffer(format, bytes);
    if (Failed(hr)) return hr;
    *out = std::make_unique<audio::MixBuffer>(m_impl->core, format, bytes, flags);
    return S_OK;
}

void TestAudio::Advance(IAudioBuffer* buffer, uint32_t bytes) {
    audio::MixBuffer* b = AsMix(buffer);
    if (!b) return;
    // The methods ending in Locked are called with the core's mutex already held, here and below.
    std::lock_guard lock(b->Core().mutex);
    // Only whole blocks count: 10 bytes at a block size of 4 advance by 2.
    b->AdvanceLocked(bytes / b->GetFormat().nBlockAlign);
}

void TestAudio::AdvanceAll(uint32_t bytes) {
    std::lock_guard lock(m_impl->core->mutex);
    // The same byte count moves buffers by different amounts: 4 bytes are one block of 16-bit
    // stereo but four of 8-bit mono.
    for (audio::MixBuffer* b : m_impl->core->buffers) b->AdvanceLocked(bytes / b->GetFormat().nBlockAlign);
}

void TestAudio::MarkLost(IAudioBuffer* buffer) {
    audio::MixBuffer* b = AsMix(buffer);
    if (!b) return;
    std::lock_guard lock(b->Core().mutex);
    b->MarkLostLocked();
}

std::vector<int32_t> TestAudio::Volumes(IAudioBuffer* buffer) {
    audio::MixBuffer* b = AsMix(buffer);
    if (!b) return {};
    std::lock_guard lock(b->Core().mutex);
    return b->VolumeLogLocked();
}

int TestAudio::StartCount(IAudioBuffer* buffer) {
    audio::MixBuffer* b = AsMix(buffer);
    if (!b) return 0;
    std::lock_guard lock(b->Core().mutex);
    return b->StartsLocked();
}

std::vector<IAudioBuffer*> TestAudio::Buffers() const {
    std::lock_guard lock(m_impl->core->mutex);
    // A copy taken under the lock. The pointers are not owned and last only as long as their
    // buffers.
    return {m_impl->core->buffers.begin(), m_impl->core->buffers.end()};
}

// Runs the same Mix as the SDL callback, on the caller's thread. Output is 16-bit stereo, so out
// needs room for 2 * frames samples.
void TestAudio::Render(int16_t* out, size_t frames) { m_impl->core->Mix(out, frames); }

}  // namespace plat
