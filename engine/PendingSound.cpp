// Sound-channel operations the engine core calls before the sound work lands.
// Each body stays empty until then.
#include "engine/Engine.h"

template <>
void EngineDelete<CSoundDevice>::operator()(CSoundDevice*) const {
    // No device can exist before the sound code lands.
}

bool CEngine::StartSound(plat::IWindow*) { return true; }
void CEngine::StopSound() {}
void CEngine::ApplyVolume(int) {}
bool CEngine::IsSoundPlaying(int) { return false; }
bool CEngine::IsSoundFadingOut(int) { return false; }
void CEngine::FadeOutSound(int, int) {}
