/*
 * Offers the faces that pass the filter and previews the selected one. Opening the dialog fills
 * the list, where the filter also selects the row of the current face, and then builds the first
 * preview. Each later selection change runs that same preview step, so m_strFaceName and the
 * preview font stay in step.
 */
#include "media/GlyphFont.h"
#include "ui/Dialogs.h"

namespace {
// The preview's em height in pixels.
constexpr int kPreviewSize = 24;
}  // namespace

CFontSelectDialog::CFontSelectDialog(CDisplay* display) : CDialog(display, "フォント", 191, 117) {
    AddControl<CDialogButton>(plat::IDOK, RECT{134, 7, 50, 14}, "OK", true);
    AddControl<CDialogButton>(IDCANCEL, RECT{134, 24, 50, 14}, "ｷｬﾝｾﾙ");
    m_pList = AddControl<CDialogListBox>(IDC_FONT_LIST, RECT{7, 7, 82, 103}, false, false);
    m_pPreview = AddControl<CDialogStatic>(IDC_FONT_PREVIEW, RECT{98, 78, 86, 32}, "Aaあぁアァ", true);
}

// Defined here because the header only forward-declares CGlyphFont, and destroying the unique_ptr
// needs the complete type.
CFontSelectDialog::~CFontSelectDialog() = default;

int EnumFontProc(const plat::FaceInfo& face, CFontSelectDialog* dialog) {
    if (!face.name.empty() && face.name[0] == '@') return 1;  // a face for vertical writing
    if (!face.fixedPitch || !face.outline) return 1;
    CDialogListBox* list = dialog->FontList();
    const int row = list->AddString(face.name);
    if (face.name == dialog->m_strFaceName) list->SetCurSel(row);
    return 1;
}

bool CFontSelectDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    for (const plat::FaceInfo& face : plat::Glyphs().ListJapaneseFaces())
        if (!EnumFontProc(face, this)) break;
    // Called directly so that a preview exists even when no listed face matched.
    OnSelChangeFontList();
    return true;
}

void CFontSelectDialog::OnSelChangeFontList() {
    const int row = m_pList->GetCurSel();
    if (row != LB_ERR) m_strFaceName = m_pList->GetText(row);
    // The glyph font keeps at most 31 bytes of the name, cut on a character boundary.
    auto font = std::make_unique<CGlyphFont>(m_pDisplay, m_strFaceName, kPreviewSize);
    // The control gets a plain pointer, so it is switched to the new font before the assignment
    // below frees the old one.
    m_pPreview->SetFont(font.get());
    m_hPreviewFont = std::move(font);
    Invalidate();
}

void CFontSelectDialog::OnCommand(int id, int code) {
    if (id == IDC_FONT_LIST && code == LBN_SELCHANGE) OnSelChangeFontList();
}
