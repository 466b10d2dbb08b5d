// Placeholders for the engine operations the main window and the frame loop
// call before the work that owns each one has built it.  Move a stub out of
// this file (into the file that builds it) when you build it.
#include "engine/Engine.h"

bool CEngine::Initialize(plat::IWindow*) { return true; }

void CEngine::Shutdown() {}
void CEngine::ResetGame() {}
// The display's own switch, refused while a movie plays.
void CEngine::ToggleScreenMode() {
    if (m_nMode != 15) CDisplay::ToggleScreenMode();
}
void CEngine::Update(int, int, int) {}
void CEngine::Render(int, int) {}
void CEngine::StepSoundFades(int) {}
void CEngine::AdvanceLayerPictures(int) {}
void CEngine::Decide() {}
void CEngine::OnMouseMove(uint32_t, int, int) {}
int CEngine::OnMouseWheel(uint32_t, short, int, int) { return 0; }
void CEngine::OnLButtonDown(uint32_t, int, int) {}
void CEngine::OnLButtonUp(uint32_t, int, int) {}
void CEngine::OnRButtonDown(uint32_t, int, int) {}
void CEngine::OnKeyDown(uint32_t, uint32_t, uint32_t) {}
bool CEngine::OnSetCursor(plat::IWindow*, uint32_t, uint32_t) { return false; }
// Without the quit question the window may always close.
bool CEngine::ConfirmQuit() { return true; }
void CEngine::HandleMovieEvents() {}
void CEngine::PassToScreen(uint32_t, uintptr_t, intptr_t) {}
std::string CEngine::GetGameTitle() { return std::string(); }
// No system file yet: the defaults stay in force.
bool CEngine::LoadSystemData() { return false; }
void CEngine::CreateFonts() {}
void CEngine::ApplyVolume(int) {}
bool CEngine::SystemLayoutHasItem(std::string_view) { return false; }
