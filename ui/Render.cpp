// The whole-frame render: the game scene or the current modal screen's own
// picture, the frame picture, the menu, the open system screen and, last, the
// confirmation prompt.  It only draws; state changes happen in the input
// handlers and the per-frame update.
#include "engine/Engine.h"
#include "media/ImageBuffer.h"

void CEngine::Render(int mouseX, int mouseY) {
    // 1. Only dirty parts are composed again.
    ClearDirtyPixels();
    // 2. The movie covers the client area.
    if (m_nMode == MODE_MOVIE) return;

    // 3. While no system screen covers the scene completely.
    if (m_nSystemFade < g_nDialogFadeFrames) {
        if (!ForwardDraw(mouseX, mouseY)) {
            if (m_pCapture.empty()) DrawAllLayers();
            DrawScreenTransition();
            DrawMessageWindow(mouseX, mouseY);
            if (m_pFrameImage)
                m_pFrameImage->Blit(0, 0, m_pFrameImage->m_nWidth, m_pFrameImage->m_nHeight, 0, 0, 0xFFFFFFFF);
        }
        if (m_nMenuFade != 0) DrawMenu(mouseX, mouseY);
    }
    // 4.-6. The open system screen over it.
    DrawSystemScreen(mouseX, mouseY);
    // 7. The prompt, also while it fades out after the answer.
    if (m_nPromptFade != 0) DrawPrompt(mouseX, mouseY);
    // 8.
    OnRenderEnd();
}

void CEngine::OnRenderEnd() {}
