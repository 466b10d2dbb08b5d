// The real backend of the audio service: SDL's audio device, opened as
// 16-bit stereo at the mix rate, with a callback that mixes every playing
// buffer.  SDL converts when the hardware wants another format.
#include <SDL.h>

#include "platform/AudioMixer.h"

namespace plat {
namespace {

// One mixer core serves every device this object opens, so buffers made before a rate change still
// belong to the core that the new device plays.
class SdlAudio final : public IAudio {
public:
    // The device has to be closed before m_core is destroyed, because the callback holds a raw
    // pointer to the core.
    ~SdlAudio() override { Close(); }

    HRESULT Open() override {
        // SDL counts subsystem starts. Closing first keeps one start for each quit when Open is
        // called twice.
        Close();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return AUDIO_E_NODRIVER;
        m_bSubsystem = true;
        const HRESULT hr = OpenDevice(44100);
        // m_bSubsystem is already set here, so Close also takes back the subsystem start.
        if (Failed(hr)) Close();
        return hr;
    }

    HRESULT SetFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) override {
        if (!m_device) return CO_E_NOTINITIALIZED;
        if ((channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16) || samplesPerSec < 8000 ||
            samplesPerSec > 192000) {
            return E_INVALIDARG;
        }
        // Channels and sample size are only checked. A request for 22050 Hz, mono, 8 bits reopens
        // the device at 22050 Hz, still 16-bit stereo.
        if (samplesPerSec == m_core->outRate) return S_OK;
        CloseDevice();
        return OpenDevice(samplesPerSec);
    }

    void Close() override {
        CloseDevice();
        if (m_bSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_bSubsystem = false;
    }

    bool IsOpen() const override { return m_device != 0; }

    HRESULT CreateBuffer(const WaveFormat& format, uint32_t bytes, uint32_t flags,
                         std::unique_ptr<IAudioBuffer>* out) override {
        if (!out) return E_INVALIDARG;
        out->reset();
        if (!m_device) return CO_E_NOTINITIALIZED;
        const HRESULT hr = audio::ValidateBuffer(format, bytes);
        if (Failed(hr)) return hr;
        *out = std::make_unique<audio::MixBuffer>(m_core, format, bytes, flags);
        return S_OK;
    }

private:
    static void Callback(void* user, Uint8* stream, int len) {
        auto* core = static_cast<audio::MixerCore*>(user);
        // A frame is two 16-bit samples, 4 bytes, so a 4096-byte request is 1024 frames.
        core->Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
    }

    HRESULT OpenDevice(uint32_t rate) {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(rate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudio::Callback;
        want.userdata = m_core.get();
        SDL_AudioSpec have{};
        {
            // The rate is stored before the device exists, so the first callback already mixes at
            // it.
            std::lock_guard lock(m_core->mutex);
            m_core->outRate = rate;
        }
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) return AUDIO_E_NODRIVER;
        // SDL opens a device paused; without this call the callback would not run.
        SDL_PauseAudioDevice(m_device, 0);
        return S_OK;
    }

    void CloseDevice() {
        if (m_device) SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }

    std::shared_ptr<audio::MixerCore> m_core = std::make_shared<audio::MixerCore>();
    SDL_AudioDeviceID m_device = 0;
    bool m_bSubsystem = false;
};

}  // namespace

std::unique_ptr<IAudio> CreateSdlAudio() { return std::make_unique<SdlAudio>(); }

}  // namespace plat
