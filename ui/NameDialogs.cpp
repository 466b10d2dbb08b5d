/*
 * Two modal dialogs that ask for a name, one with a single edit and one with separate surname and
 * given name. The caller sets the name members and the length limit before running the dialog. The
 * base OnInitDialog then fills the edits through DoDataExchange, and the members carry the result
 * back after OK.
 */
#include "ui/Dialogs.h"

namespace {
const char kPrompt[] = "名前を入力してください";
const char kCancel[] = "ｷｬﾝｾﾙ";
}  // namespace

CNameDialog::CNameDialog(CDisplay* display) : CDialog(display, "名前", 187, 49) {
    AddControl<CDialogStatic>(-1, RECT{7, 7, 105, 8}, kPrompt);
    m_pEdit = AddControl<CDialogEdit>(IDC_NAME_EDIT, RECT{7, 23, 111, 12});
    AddControl<CDialogButton>(plat::IDOK, RECT{130, 7, 50, 14}, "OK", true);
    AddControl<CDialogButton>(IDCANCEL, RECT{130, 24, 50, 14}, kCancel);
}

// With bSave the edit's text goes into the member; otherwise the member fills the edit.
void CNameDialog::DoDataExchange(bool bSave) {
    if (bSave)
        m_strName = m_pEdit->GetWindowText();
    else
        m_pEdit->SetWindowText(m_strName);
}

bool CNameDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The limit is set here and not in the constructor, because callers assign m_nMaxLength to the
    // finished object.
    m_pEdit->LimitText(m_nMaxLength);
    return true;
}

void CNameDialog::OnOK() {
    // An empty name that is required keeps the dialog open, without a word.
    if (m_bRequired && m_pEdit->GetWindowText().empty()) return;
    CDialog::OnOK();
}

CFullNameDialog::CFullNameDialog(CDisplay* display) : CDialog(display, "名前", 187, 67) {
    AddControl<CDialogStatic>(-1, RECT{7, 7, 105, 8}, kPrompt);
    AddControl<CDialogStatic>(-1, RECT{7, 25, 31, 8}, "苗字(&F)");
    m_pSurname = AddControl<CDialogEdit>(IDC_SURNAME_EDIT, RECT{55, 23, 63, 12});
    AddControl<CDialogStatic>(-1, RECT{7, 43, 31, 8}, "名前(&N)");
    m_pGivenName = AddControl<CDialogEdit>(IDC_NAME_EDIT, RECT{55, 41, 63, 12});
    AddControl<CDialogButton>(plat::IDOK, RECT{130, 7, 50, 14}, "OK", true);
    AddControl<CDialogButton>(IDCANCEL, RECT{130, 24, 50, 14}, kCancel);
}

void CFullNameDialog::DoDataExchange(bool bSave) {
    if (bSave) {
        m_strSurname = m_pSurname->GetWindowText();
        m_strGivenName = m_pGivenName->GetWindowText();
    } else {
        m_pSurname->SetWindowText(m_strSurname);
        m_pGivenName->SetWindowText(m_strGivenName);
    }
}

bool CFullNameDialog::OnInitDialog() {
    // The names given show in the edits (the data exchange of the base).
    CDialog::OnInitDialog();
    m_pSurname->LimitText(m_nMaxLength);
    m_pGivenName->LimitText(m_nMaxLength);
    return true;
}

void CFullNameDialog::OnOK() {
    // Both names are needed, with no flag to relax this; returning before the base call leaves the
    // dialog open.
    if (m_pSurname->GetWindowText().empty() || m_pGivenName->GetWindowText().empty()) return;
    CDialog::OnOK();
}
