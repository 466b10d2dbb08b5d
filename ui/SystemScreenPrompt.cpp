// The yes/no prompt shown over a system screen or the game: its box, text and
// answers, its mouse and keys, and what each answer does for the screen that
// asked.  The prompt takes the input before the open screen; it answers only
// once its box has faded in.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/GlyphFont.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"
#include "ui/ScreenParts.h"
#include "ui/TextRows.h"

const char* const CEngine::PROMPT_ANSWERS[2] = {"はい", "いいえ"};

namespace {

constexpr int kYes = 0, kNo = 1;
constexpr int kFont100 = 2;

// The answer's picture for the answer under the cursor, and for the other.
std::string SelectedItem(int answer) { return std::string(CEngine::PROMPT_ANSWERS[answer]) + "(選択)"; }
std::string UnselectedItem(int answer) { return std::string(CEngine::PROMPT_ANSWERS[answer]) + "(非選択)"; }

// Top of the two answer rows, centred in the "選択肢" area.
int RowsTop(const CEngine& e, const RECT& area) { return ui::CentredRowsTop(area, 2, e.m_nLinePitch); }

// The answer row under the point, -1 outside the rows (or with rows of no height).
int RowAt(const CEngine& e, int x, int y) {
    const RECT area = ui::ItemRect(e.m_pPromptLayout.get(), "選択肢");
    return area.IsEmpty() ? -1 : ui::CentredRowAt(area, 2, e.m_nLinePitch, x, y);
}

void MoveCursor(CEngine& e, int answer) {
    if (answer == e.m_nSystemCursor) return;
    e.m_nSystemCursor = answer;
    if (e.m_pPromptLayout) e.m_pPromptLayout->MarkDirty(nullptr);
    e.PlaySystemSE("カーソルSE");
}

void DrawCentred(CGlyphFont* font, const RECT& box, std::string_view text, int fontSize, ARGB colour) {
    if (!font) return;
    const int64_t width = font->MeasureText(text).cx;
    font->DrawString(static_cast<int>((int64_t{box.left} + box.right - width) / 2),
                     static_cast<int>((int64_t{box.top} + box.bottom - fontSize) / 2), text, colour);
}

}  // namespace

void CEngine::OpenPrompt(const char* text) {
    m_pszPrompt = text;
    m_nSystemCursor = kNo;
}

void CEngine::DrawPrompt(int, int) {
    CSceneLayout* layout = m_pPromptLayout.get();
    if (!layout || m_nPromptFade == 0) return;
    // The box fades in, and out again after the answer with nothing in it.
    layout->Draw("", static_cast<float>(m_nPromptFade) / static_cast<float>(g_nWindowFadeFrames));
    if (m_nPromptFade < g_nWindowFadeFrames || !m_pszPrompt) return;
    CGlyphFont* font = m_pFonts[kFont100].get();

    // The question, centred by its length in bytes.
    const RECT text = layout->GetItemRect("テキスト");
    const std::string_view prompt = m_pszPrompt;
    if (font)
        font->DrawString(
            static_cast<int>(
                (int64_t{text.left} + text.right - int64_t{m_nFontSize} * static_cast<int64_t>(prompt.size()) / 2) / 2),
            static_cast<int>((int64_t{text.top} + text.bottom - m_nFontSize) / 2), prompt, m_crText);

    // The answers as text rows.
    const RECT rows = layout->GetItemRect("選択肢");
    if (!rows.IsEmpty()) {
        int64_t top = RowsTop(*this, rows);
        for (int i = kYes; i <= kNo; ++i) {
            if (i == m_nSystemCursor) DrawHighlightBar(rows.left, static_cast<int>(top), rows.Width(), m_nLinePitch);
            if (font) {
                const int64_t width = font->MeasureText(PROMPT_ANSWERS[i]).cx;
                font->DrawString(static_cast<int>((int64_t{rows.left} + rows.right - width) / 2),
                                 static_cast<int>(top + (m_nLinePitch - m_nFontSize) / 2), PROMPT_ANSWERS[i], m_crText);
            }
            top += m_nLinePitch;
        }
    }

    // The answers as pictures, with their text in their own boxes.
    for (int i = kYes; i <= kNo; ++i) {
        layout->Draw((i == m_nSystemCursor ? SelectedItem(i) : UnselectedItem(i)).c_str(), 1.0f);
        const RECT box = layout->GetItemRect(PROMPT_ANSWERS[i]);
        if (!box.IsEmpty()) DrawCentred(font, box, PROMPT_ANSWERS[i], m_nFontSize, m_crText);
    }
}

void CEngine::PromptMouseMove(uint32_t, int x, int y) {
    int answer = m_nSystemCursor;
    const int row = RowAt(*this, x, y);
    if (row != -1) answer = row;
    if (ui::ItemRect(m_pPromptLayout.get(), SelectedItem(kYes)).Contains(x, y)) answer = kYes;
    if (ui::ItemRect(m_pPromptLayout.get(), SelectedItem(kNo)).Contains(x, y)) answer = kNo;
    MoveCursor(*this, answer);
}

void CEngine::PromptLButtonDown(uint32_t, int x, int y) {
    if (m_nSystemCursor != kYes && m_nSystemCursor != kNo) return;
    const RECT rows = ui::ItemRect(m_pPromptLayout.get(), "選択肢");
    if (!rows.IsEmpty() && x >= rows.left && x < rows.right) {
        if (RowAt(*this, x, y) == m_nSystemCursor) {
            Decide();
            return;
        }
    }
    if (ui::ItemRect(m_pPromptLayout.get(), SelectedItem(m_nSystemCursor)).Contains(x, y)) Decide();
}

bool CEngine::PromptKeyDown(uint32_t key, uint32_t flags) {
    switch (key) {
    case plat::VK_UP:
    case plat::VK_LEFT:
        if (m_nSystemCursor != kYes) MoveCursor(*this, std::clamp(m_nSystemCursor - 1, kYes, kNo));
        return false;
    case plat::VK_DOWN:
    case plat::VK_RIGHT:
        if (m_nSystemCursor != kNo) MoveCursor(*this, std::clamp(m_nSystemCursor + 1, kYes, kNo));
        return false;
    case plat::VK_RETURN:
    case plat::VK_SPACE:
        if (flags & 0x4000) return false;  // a held key answers once
        Decide();
        return true;
    default:
        // Escape cancels through the key handler's last step.
        return false;
    }
}

void CEngine::DecidePrompt() {
    if (m_nPromptFade < g_nWindowFadeFrames) return;
    if (m_nSystemCursor != kYes) {
        Cancel();
        return;
    }
    switch (m_nSystemScreen) {
    case 2:
        // The save screen stays open on the slot just written.
        if (SaveGame(m_nSlotCursor)) PlaySystemVoice("セーブ:完了");
        break;
    case 3:
        if (LoadGame(m_nSlotCursor)) {
            OpenSystemScreen(0);
            PlaySystemVoice("ロード:完了");
        }
        ResyncClock();
        break;
    case 4: ResetConfig(true); break;
    case 5:
    case 6:
        // With the prompt gone the frame update fades to black and then acts.
        break;
    case 8:
        OpenSystemScreen(0);
        if (SaveGame(-1)) PlaySystemVoice("クイックセーブ:完了");
        break;
    case 9:
        OpenSystemScreen(0);
        if (LoadGame(-1)) PlaySystemVoice("クイックロード:完了");
        ResyncClock();
        break;
    case 10:
        OpenSystemScreen(0);
        if (LoadGame(-2)) PlaySystemVoice("前の選択肢:完了");
        ResyncClock();
        break;
    default: break;
    }
    m_pszPrompt = nullptr;
}

void CEngine::CancelPrompt() {
    if (m_nPromptFade < g_nWindowFadeFrames) return;
    m_pszPrompt = nullptr;
    // The screens that are only their prompt go back to the game; the save,
    // load and configuration screens stay open with their own cursor.
    switch (m_nSystemScreen) {
    case 5:
    case 6:
    case 8:
    case 9:
    case 10: OpenSystemScreen(0); break;
    default: break;
    }
}
