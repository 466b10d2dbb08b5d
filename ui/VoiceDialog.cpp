/*
 * Shows one checkbox row per name, ticked from a bit mask, and on OK folds the ticks back into
 * that mask, row i being bit i.
 */
#include "ui/Dialogs.h"

CVoiceDialog::CVoiceDialog(CDisplay* display) : CDialog(display, "ボイス", 175, 137) {
    m_list = AddControl<CVoiceCheckList>(IDC_VOICE_LIST, RECT{7, 7, 98, 123});
    AddControl<CDialogButton>(plat::IDOK, RECT{118, 7, 50, 14}, "OK", true);
    AddControl<CDialogButton>(IDCANCEL, RECT{118, 24, 50, 14}, "ｷｬﾝｾﾙ");
}

bool CVoiceDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    for (size_t i = 0; i < m_astrNames.size(); ++i) {
        const int row = m_list->AddString(m_astrNames[i]);
        // A name past the 32nd has no bit, and shifting that far would be undefined.
        if (i < 32 && ((m_dwMask >> i) & 1u)) m_list->SetCheck(row, true);
    }
    // The first speaker has the focus, so Space turns its box at once.
    m_list->SetCaretIndex(0);
    return true;
}

void CVoiceDialog::OnOK() {
    for (int i = 0; i < m_list->GetCount() && i < 32; ++i) {
        const uint32_t bit = 1u << i;
        // Bits without a row keep their value: with three rows and mask 0x9, unticking row 0
        // leaves 0x8.
        m_dwMask = m_list->GetCheck(i) ? (m_dwMask | bit) : (m_dwMask & ~bit);
    }
    CDialog::OnOK();
}
