// The whole-frame render: the game scene or the current modal screen's own
// picture, the frame picture, the menu, the open system screen and, last, the
// confirmation prompt.  It only draws; state changes happen in the input
// handlers and the per-frame update.
#include "engine/Engine.h"
#include "media/ImageBuffer.h"

void CEngine::Render(int mouseX, int mouseY) {
    // Only dirty parts are composed again.
    ClearDirtyPixels();
    // The movie covers the client area.
    if (m_nMode == MODE_MOVIE) return;

    // The scene, while no system screen covers the scene completely.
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
    // The open system screen over it.
    DrawSystemScreen(mouseX, mouseY);
    // The prompt, also while it fades out after the answer.
    if (m_nPromptFade != 0) DrawPrompt(mouseX, mouseY);
    // The end of the frame's drawing.
    OnRenderEnd();
}

void CEngine::OnRenderEnd() {}
