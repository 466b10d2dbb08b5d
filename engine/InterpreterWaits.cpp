// What the script waits for: clicks, timed waits, choices, IF groups and
// click regions.  Each sets the mode the engine then waits in; the result of
// a choice, region or IF group comes back through m_nResult and enters the
// chosen body through PushGosub (the per-frame wait step).
#include <algorithm>
#include <cstdint>

#include "engine/Engine.h"
#include "media/SceneLayout.h"

void CEngine::WaitClick(bool bPage, bool bIcon) {
    // A page break on an empty page has nothing to wait for.
    if (bPage && IsMessagePageEmpty()) return;
    SetMode(bPage ? MODE_CLICK_PAGE : MODE_CLICK_LINE);
    m_bClickCancel = false;
    m_bWaitIcon = bIcon;
}

void CEngine::AddChoice(const std::string& text, int value, const std::string& condition, CExpressionProgram* program) {
    ClearMessage(true);
    if (Evaluate(condition, 1, program) != 0) m_choices.push_back(CChoiceItem{text, value});
    // Entered again for every SELECT of the group: the layout follows the count.
    SetMode(MODE_CHOICE);
    m_nHover = m_nResult = -1;
}

void CEngine::SetChoiceLayout(const char* path) {
    if (m_pChoiceLayout && m_pChoiceLayout == m_pCustomChoiceLayout.get()) m_pChoiceLayout = nullptr;
    m_pCustomChoiceLayout.reset();
    if (path && *path) m_pCustomChoiceLayout.reset(new CSceneLayout(this, path));
}

void CEngine::AddIfBranch(const std::string& condition, int value, CExpressionProgram* program) {
    if (m_nMode != MODE_IF) m_nResult = -1;  // the first IF of a chain
    SetMode(MODE_IF);
    // The first true branch wins; later conditions are not evaluated.
    if (m_nResult == -1 && Evaluate(condition, 1, program) != 0) m_nResult = value;
}

void CEngine::AddClickRegion(int command, int layer, uint32_t key, int value) {
    ClearMessage(true);
    m_regions.push_back(CClickRegion{command, key, layer, value});
    SetMode(MODE_CLICK_REGIONS);
    m_nHover = m_nResult = -1;
}

void CEngine::Wait(int frames, bool bForce) {
    if (!bForce && (AreEffectsOff() || IsSkipping())) return;
    SetMode(MODE_TIMED_WAIT);
    // 3. Demo mode pays back frames lost to slow work, at most half the wait.
    int64_t length = frames;
    if (m_bDemo && frames > 0) {
        length = std::max<int64_t>((int64_t{frames} + 1) / 2, int64_t{frames} - m_nLagFrames);
        m_nLagFrames = static_cast<int>(m_nLagFrames - (frames - length));
    }
    m_nWaitFrames = static_cast<int>(length);
    m_bForceWait = bForce;
}
