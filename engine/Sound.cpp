// The engine's side of sound: five channels, each at most one streaming
// sound; playing with looping, a volume, a fade-in and the cross-fade of
// music; fading out; the volume that combines the player's configuration with
// the channel's volume; the sounds, music and system voices named by the
// settings; the voice-speaker switches; and the per-frame fade step.
//
// Everything here runs on the main thread.  The streams are shared with the
// streaming thread (engine/SoundThread.cpp), so creating, filling, starting,
// stopping and setting the volume of a stream happen under m_csSound, which
// the same thread may take again (StartStream calls ApplyVolume inside it).
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/Sound.h"
#include "engine/SoundFade.h"
#include "media/Paths.h"
#include "media/sound/SoundBuffer.h"

using namespace plat;

template <>
void EngineDelete<CStreamBuffer>::operator()(CStreamBuffer* p) const {
    delete p;
}

namespace {

// The configuration row whose value (0-256) scales each channel: sound
// effects VOL2, music VOL0, voice VOL1.
constexpr int CHANNEL_VOLUME_ROW[kSoundChannels] = {10, 8, 10, 9, 10};
constexpr int kConfigSystemVoice = 13;  // SYSV: the system voices' speaker
// A fade-out that was asked without a length (music, or any cross-fade).
constexpr int kFadeOutTicks = 30;
constexpr int kFadeOutTicksSkipping = 10;
// Stream layout: four blocks of 3/4 s each.
constexpr uint32_t kStreamBlocks = 4;
constexpr uint32_t kStreamFlags = AUDIO_CURSOR_EXACT | AUDIO_GLOBAL_FOCUS | AUDIO_CTRL_NOTIFY | AUDIO_CTRL_VOLUME;

bool IsChannel(int channel) { return channel >= 0 && channel < kSoundChannels; }

// Runs f with the base folder at the root, restoring it afterwards.
template <class F>
auto AtRoot(F f) {
    const std::string base = SetBaseFolder(GetRootFolder());
    auto result = f();
    SetBaseFolder(base);
    return result;
}

}  // namespace

// The device's volume for a channel: 1000 x ln(v / 256) hundredths of a
// decibel (truncated toward zero), -10000 for silence, where v is the
// configuration value times the channel's volume / 100.  A configuration
// value from the system file or a volume outside its range is held to it.
int32_t ChannelVolumeToDevice(int configValue, int volume) {
    const int v = std::clamp(configValue, 0, 256) * std::clamp(volume, 0, 100) / 100;
    if (v == 0) return AUDIO_VOLUME_MIN;
    return static_cast<int32_t>(1000.0 * std::log(static_cast<double>(v) / 256.0));
}

// The block of a stream: 3/4 s of the decoder's format, a whole number of frames.
uint32_t StreamBlockBytes(const WAVEFORMATEX& format) {
    uint32_t b = static_cast<uint32_t>(format.nBlockAlign) * format.nSamplesPerSec * 3 / 4;
    if (format.nBlockAlign) b -= b % format.nBlockAlign;
    return b;
}

bool CEngine::IsSoundPlaying(int channel) {
    if (!IsChannel(channel)) return false;
    CStreamBuffer* stream = m_channels[channel].m_pStream.get();
    return stream && stream->IsPlaying();
}

bool CEngine::IsSoundFadingOut(int channel) { return IsChannel(channel) && m_channels[channel].m_nFadeOutLength != 0; }

void CEngine::PlaySoundFile(const char* file, int channel, bool bLoop, bool bWait, int fadeInTicks, int volume,
                            bool bLogVoice) {
    // Without a device nothing happens at all.  A channel number or volume
    // from a script is held to its range.
    if (!m_pSoundDevice || !IsChannel(channel) || !file) return;
    volume = std::clamp(volume, 0, 100);
    int fade = fadeInTicks;
    const std::string path = file;
    SOUND_CHANNEL& ch = m_channels[channel];
    // 1. No fade-in while skipping.
    if (IsSkipping()) fade = 0;

    // 2. The same file already looping here keeps playing; only its volume may change.
    if (bLoop) {
        auto it = m_mapLoopFiles.find(channel);
        if (it != m_mapLoopFiles.end() && it->second == path) {
            if (volume == ch.m_nTargetVolume) return;
            ch.m_nVolumeFadeTicks = 0;
            ch.m_nVolumeFadeLength = fade;
            ch.m_nTargetVolume = volume;
            ch.m_nFadeFromVolume = ch.m_nVolume;
            if (fade == 0) {
                ch.m_nVolume = volume;
                ApplyVolume(channel);
            }
            return;
        }
    }

    // 3. A new sound on the channel.
    m_mapLoopFiles.erase(channel);
    ch.m_nVolumeFadeTicks = 0;
    ch.m_nVolumeFadeLength = fade;
    ch.m_nTargetVolume = volume;

    // 4. The voice the backlog offers again.
    if (channel == kSoundChannelVoice && bLogVoice) m_strLastVoice = path;

    // 5. Speaker switches: a file under the prefix of a switched-off speaker is
    // not started.  With the setting "最終話者" the system voices take the
    // voice of the last speaker heard.
    const std::string rel = AtRoot([&] { return MakeRelativePath(path); });
    bool start = true;
    for (int i = 0; i < kVoiceClassCount; ++i) {
        const CVoiceClass& speaker = m_voiceClasses[i];
        if (rel.compare(0, speaker.m_strPrefix.size(), speaker.m_strPrefix) != 0) continue;
        if (!(m_dwVoiceMask & (1u << i))) {
            start = false;
            break;
        }
        if (GetParameter("システムボイス話者", "") == "最終話者" && !speaker.m_strName.empty() && bLogVoice) {
            for (int j = 0; j < kVoiceClassCount; ++j) {
                if (m_systemVoiceClasses[j].m_strName == speaker.m_strName) m_nConfig[kConfigSystemVoice] = j;
            }
        }
    }

    // 6. Start it, or (music over music, or over a running fade-out) let the
    // old sound fade out first and start this one at the fade-out's end.
    if (start) {
        if ((channel == kSoundChannelMusic && IsSoundPlaying(kSoundChannelMusic)) || ch.m_nFadeOutLength != 0) {
            if (ch.m_nFadeOutLength == 0) {
                ch.m_nFadeOutTicks = 0;
                ch.m_nFadeOutLength = IsSkipping() ? kFadeOutTicksSkipping : kFadeOutTicks;
                ch.m_nFadeFromVolume = ch.m_nVolume;
            }
            m_strPendingFile[channel] = path;
            ch.m_bPendingLoop = bLoop;
        } else {
            ch.m_nFadeOutTicks = ch.m_nFadeOutLength = ch.m_nFadeFromVolume = 0;
            ch.m_nVolume = fade > 0 ? 0 : volume;
            StartStream(path.c_str(), channel, bLoop);
        }
    }

    // 7. Looping files are recorded (also one a switched-off speaker kept silent).
    if (bLoop) m_mapLoopFiles[channel] = path;

    // 8. The script waits until the channel is silent.
    if (bWait && !IsSkipping()) {
        m_nSoundWaitMask = 1 << channel;
        SetMode(MODE_SOUND_WAIT);
    }

    // 9. The music list marks the file as heard.
    UnlockByName(2, path);
}

void CEngine::FadeOutSound(int channel, int ticks) {
    if (!m_pSoundDevice || !IsChannel(channel)) return;
    SOUND_CHANNEL& ch = m_channels[channel];
    m_mapLoopFiles.erase(channel);
    if (IsSkipping()) ticks = 0;
    // Without a length a channel stops at once, except music, which fades.
    if (ticks == 0 && !(channel == kSoundChannelMusic && IsSoundPlaying(kSoundChannelMusic))) {
        StopStream(channel);
        return;
    }
    ch.m_nVolumeFadeTicks = 0;
    ch.m_nVolumeFadeLength = 0;
    if (ch.m_nFadeOutLength == 0) {
        ch.m_nFadeOutTicks = 0;
        ch.m_nFadeOutLength = ticks != 0 ? ticks : (IsSkipping() ? kFadeOutTicksSkipping : kFadeOutTicks);
        ch.m_nFadeFromVolume = ch.m_nVolume;
    }
    m_strPendingFile[channel].clear();
}

void CEngine::StepSoundFades(int ticks) {
    for (int i = 0; i < kSoundChannels; ++i) {
        StepChannelFades(
            m_channels[i], ticks, m_strPendingFile[i],
            [&](const std::string& file, bool loop) { StartStream(file.c_str(), i, loop); }, [&] { StopStream(i); },
            [&] { ApplyVolume(i); });
    }
}

void CEngine::StartStream(const char* file, int channel, bool bLoop) {
    if (!IsChannel(channel) || !m_pSoundDevice || !file) return;
    StopStream(channel);
    // A voice is not started while skipping unless a click cut the wait.
    if (channel == kSoundChannelVoice && IsSkipping() && !m_bClickCancel) return;

    const std::string path = AtRoot([&] { return MakeRelativePath(file); });
    std::unique_ptr<CSoundDecoder> decoder = CreateSoundDecoder(path);
    if (!decoder || decoder->GetSize() == 0) {
        ErrorBox("%s ファイルが開けません", file);
        return;
    }

    bool started = false, cannotPlay = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_csSound);
        SOUND_CHANNEL& ch = m_channels[channel];
        ch.m_bLoop = bLoop;
        ch.m_pStream.reset();
        const uint32_t blockBytes = decoder->GetFormat() ? StreamBlockBytes(*decoder->GetFormat()) : 0;
        std::unique_ptr<CStreamBuffer> stream;
        // The decoder passes to the stream; when no stream can be made it is deleted there.
        const HRESULT hr = m_pSoundDevice->CreateStreamBuffer(&stream, std::move(decoder), kStreamFlags, kStreamBlocks,
                                                              blockBytes, EventHandle{&m_hStreamEvents, channel});
        // A format the device cannot play (a rate of 0, 24-bit or float
        // samples) is a file that cannot be opened, not silence without a word.
        if (Failed(hr)) {
            cannotPlay = hr == AUDIO_E_BADFORMAT || hr == E_INVALIDARG;  // not a device that is gone
        } else {
            ch.m_pStream.reset(stream.release());
            ApplyVolume(channel);
            CStreamBuffer* s = ch.m_pStream.get();
            started = Succeeded(s->FillBuffer(s->GetBuffer(0), bLoop)) && Succeeded(s->Play(0, AUDIO_PLAY_LOOPING));
        }
    }
    if (cannotPlay) {
        ErrorBox("%s ファイルが開けません", file);
        return;
    }
    // Opening and filling may take longer than a frame.
    if (started) ResyncClock();
}

void CEngine::StopStream(int channel) {
    if (!IsChannel(channel) || !m_pSoundDevice) return;
    std::lock_guard<std::recursive_mutex> lock(m_csSound);
    if (m_channels[channel].m_pStream) m_channels[channel].m_pStream->Stop();
}

int ChannelVolumeRow(int channel) {
    return channel >= 0 && channel < kSoundChannels ? CHANNEL_VOLUME_ROW[channel] : -1;
}

void CEngine::ApplyVolume(int channel) {
    if (!IsChannel(channel) || !m_pSoundDevice) return;
    std::lock_guard<std::recursive_mutex> lock(m_csSound);
    SOUND_CHANNEL& ch = m_channels[channel];
    if (!ch.m_pStream) return;
    if (IAudioBuffer* buffer = ch.m_pStream->GetBuffer(0)) {
        buffer->SetVolume(ChannelVolumeToDevice(m_nConfig[CHANNEL_VOLUME_ROW[channel]], ch.m_nVolume));
    }
}

void CEngine::PlaySystemSE(const char* settingName) {
    if (!m_pSoundDevice || !settingName) return;
    const std::string name = settingName;
    const std::string file = AtRoot([&] { return ResolvePath(GetParameter(name.c_str(), "")); });
    if (file.empty()) return;
    // The cursor sound does not cut a success, save or load sound.
    if (name == "カーソルSE" && IsSoundPlaying(kSoundChannelSystem) &&
        (m_strLastSystemSE == "成功SE" || m_strLastSystemSE == "セーブSE" || m_strLastSystemSE == "ロードSE")) {
        return;
    }
    m_strLastSystemSE = name;
    PlaySoundFile(file.c_str(), kSoundChannelSystem, false, false, 0, 100, false);
}

void CEngine::PlaySystemBGM(const char* settingName) {
    if (!m_pSoundDevice || !settingName) return;
    const std::string file = AtRoot([&] { return ResolvePath(GetParameter(settingName, "")); });
    if (file.empty()) {
        FadeOutSound(kSoundChannelMusic, 0);
        return;
    }
    PlaySoundFile(file.c_str(), kSoundChannelMusic, true, false, 0, 100, false);
}

void CEngine::PlaySystemVoice(const char* format, ...) {
    if (!m_pSoundDevice || !format) return;
    char key[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(key, sizeof key, format, args);
    va_end(args);
    const std::string sub = GetSubParameter("システムボイス", key, "");
    if (sub.empty()) return;
    // The speaker from the system file is held to the table.
    const int speaker = std::clamp(m_nConfig[kConfigSystemVoice], 0, kVoiceClassCount - 1);
    const std::string file = AtRoot([&] { return ResolvePath(m_systemVoiceClasses[speaker].m_strPrefix + sub); });
    PlaySoundFile(file.c_str(), kSoundChannelVoice, false, false, 0, 100, false);
}
