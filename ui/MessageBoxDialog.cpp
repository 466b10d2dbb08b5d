/*
 * Shows a yes/no question or a plain notice as a modal dialog drawn by the program, or hands it to
 * the desktop's own box. The constructor wraps the text to the screen, sizes the dialog from the
 * wrapped lines and then places the controls. The handlers turn buttons, keys and closing into an
 * id for EndDialog, and CEngine::ShowMessageBox returns what DoModal gives back.
 */
#include <algorithm>

#include "base/Sjis.h"
#include "engine/Engine.h"
#include "ui/Dialogs.h"

namespace {

constexpr int kButtonWidth = 50, kButtonHeight = 14, kLinePitch = 10;  // dialog units

int CharWidth(size_t bytes) { return bytes == 2 ? CDialog::kFontSize : CDialog::kFontSize / 2; }

// The text's lines ("\n" ends one; "\r" is dropped), each cut where it
// would pass maxWidth pixels.
std::vector<std::string> WrapLines(std::string_view text, int maxWidth) {
    // Starting with one line means that empty text still yields a line, so the dialog keeps room
    // for one row.
    std::vector<std::string> lines(1);
    int width = 0;
    sjis::ForEachChar(text, [&](size_t i, size_t n) {
        if (n == 1 && text[i] == '\n') {
            lines.emplace_back();
            width = 0;
            return;
        }
        if (n == 1 && text[i] == '\r') return;
        // Without the test for an empty line, a character wider than maxWidth would leave a blank
        // line before it.
        if (width + CharWidth(n) > maxWidth && !lines.back().empty()) {
            lines.emplace_back();
            width = 0;
        }
        lines.back().append(text.substr(i, n));
        width += CharWidth(n);
    });
    return lines;
}

}  // namespace

CMessageBoxDialog::CMessageBoxDialog(CDisplay* display, const std::string& text, const std::string& caption,
                                     uint32_t type)
    : CDialog(display, caption, 0, 0), m_nType(type) {
    const int unit = kUnitPixels;
    const int screenWidth = display ? display->m_nWidth : 800;
    // With no display the width is taken as 800, so lines wrap at 736 pixels. The lower bound
    // leaves room for one double-byte character on a very narrow screen.
    const std::vector<std::string> lines = WrapLines(text, std::max(CDialog::kFontSize, screenWidth - 64));
    int textWidth = 0;
    for (const std::string& line : lines) {
        int w = 0;
        sjis::ForEachChar(line, [&](size_t, size_t n) { w += CharWidth(n); });
        textWidth = std::max(textWidth, w);
    }
    const bool yesNo = type == plat::MB_YESNO;
    const int buttons = yesNo ? 2 : 1;
    const int buttonsWidth = buttons * kButtonWidth + (buttons - 1) * 8;
    // Pixels round up to whole dialog units so that the text fits. The 24 is a margin of 12 on
    // each side: two buttons take 108, so a question is at least 132 wide, and a notice at least
    // 120.
    const int width = std::max({(textWidth + unit - 1) / unit + 24, buttonsWidth + 24, 120});
    const int textHeight = static_cast<int>(lines.size()) * kLinePitch;
    // One line of text gives 10 + 10 + 10 + 14 + 8 = 52, with the buttons at 30.
    const int height = 10 + textHeight + 10 + kButtonHeight + 8;
    Resize(width, height);
    for (size_t i = 0; i < lines.size(); ++i)
        AddControl<CDialogStatic>(-1, RECT{12, 10 + static_cast<int>(i) * kLinePitch, width - 24, 8}, lines[i]);
    const int left = (width - buttonsWidth) / 2, top = 20 + textHeight;
    if (yesNo) {
        AddControl<CDialogButton>(plat::IDYES, RECT{left, top, kButtonWidth, kButtonHeight}, "はい(&Y)", true);
        AddControl<CDialogButton>(plat::IDNO, RECT{left + kButtonWidth + 8, top, kButtonWidth, kButtonHeight},
                                  "いいえ(&N)");
    } else {
        AddControl<CDialogButton>(plat::IDOK, RECT{left, top, kButtonWidth, kButtonHeight}, "OK", true);
    }
}

bool CMessageBoxDialog::OnInitDialog() { return CDialog::OnInitDialog(); }

void CMessageBoxDialog::OnCommand(int id, int) {
    if (id == plat::IDYES || id == plat::IDNO) EndDialog(id);
}

// Cancelling a question counts as No; a notice can only end with OK.
void CMessageBoxDialog::OnCancel() { EndDialog(m_nType == plat::MB_YESNO ? plat::IDNO : plat::IDOK); }

void CMessageBoxDialog::OnNoMoreInput() { EndDialog(m_nType == plat::MB_YESNO ? plat::IDYES : plat::IDOK); }

void CMessageBoxDialog::OnCloseRequest() {
    // A question must be answered; a notice is closed.
    if (m_nType != plat::MB_YESNO) EndDialog(plat::IDOK);
}

// Y and N answer a question only; in a notice they return false like an unknown key.
bool CMessageBoxDialog::OnDialogKey(uint32_t key) {
    switch (key) {
    case plat::VK_LEFT:
    case plat::VK_UP: MoveFocus(true); return true;
    case plat::VK_RIGHT:
    case plat::VK_DOWN: MoveFocus(false); return true;
    case 0x59:  // Y
        if (m_nType != plat::MB_YESNO) return false;
        EndDialog(plat::IDYES);
        return true;
    case 0x4E:  // N
        if (m_nType != plat::MB_YESNO) return false;
        EndDialog(plat::IDNO);
        return true;
    default: return false;
    }
}

// ---- the engine's boxes ----

int CEngine::ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type) {
    plat::IMessageBox& box = plat::Get().MessageBox();
    // Before the picture exists, and from the streaming thread, the desktop's box.
    const bool canDraw = m_bReady && GetBackBuffer() && m_hDisplayWnd && m_hDisplayWnd->Exists() &&
                         std::this_thread::get_id() != m_dwStreamThreadId;
    // The qualified call runs the base class's version; an unqualified one would come back here
    // without end.
    if (!box.DrawnByProgram() || !canDraw) return CDisplay::ShowMessageBox(text, caption, type);
    CMessageBoxDialog dialog(this, text, caption, type);
    return dialog.DoModal();
}
