// The sound device and the streaming thread.  The thread waits on the five
// channels' refill events and refills the stream whose event fired, under
// m_csSound; a quit request (sticky, so one made before the thread's first
// wait still ends it) stops it.  A refill that fails stops that channel's
// sound, and the thread goes on serving the others.
#include "engine/Engine.h"
#include "media/sound/SoundBuffer.h"

using namespace plat;

template <>
void EngineDelete<CSoundDevice>::operator()(CSoundDevice* p) const {
    delete p;
}

bool CEngine::StartSound(IWindow* window) {
    StopSound();
    // Without a device every later stream creation fails quietly: nothing is heard.
    m_pSoundDevice.reset(new CSoundDevice());
    m_pSoundDevice->Initialize(window, AUDIO_LEVEL_PRIORITY, 2, 44100, 16);
    m_hStreamEvents.Reset();
    m_hStreamThread = std::thread(&CEngine::StreamThreadProc, this);
    m_dwStreamThreadId = m_hStreamThread.get_id();
    return true;
}

int CEngine::StreamThreadProc(CEngine* engine) {
    for (;;) {
        const int channel = engine->m_hStreamEvents.WaitAny();
        if (channel == EventSet::kQuit) return 0;
        if (channel < 0 || channel >= kSoundChannels) continue;
        std::lock_guard<std::recursive_mutex> lock(engine->m_csSound);
        SOUND_CHANNEL& ch = engine->m_channels[channel];
        if (ch.m_pStream && Failed(ch.m_pStream->HandleNotification(ch.m_bLoop))) ch.m_pStream->Stop();
    }
}

void CEngine::StopSound() {
    CloseMovie();
    if (m_hStreamThread.joinable()) {
        m_hStreamEvents.Quit();
        m_hStreamThread.join();
    }
    m_dwStreamThreadId = std::thread::id();
    {
        std::lock_guard<std::recursive_mutex> lock(m_csSound);
        for (SOUND_CHANNEL& ch : m_channels) ch.m_pStream.reset();
    }
    m_hStreamEvents.Reset();
    m_pSoundDevice.reset();
}
