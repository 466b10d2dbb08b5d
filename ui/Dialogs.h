// The four dialogs the engine's own screens call on (a name or save title,
// the hero's surname and given name, the voice speakers heard, the text
// font) and the message box, all over the dialog kit.  Each is made on the
// caller's stack, given its members, run with DoModal, and read after IDOK;
// Cancel (the button, Escape, the close box) leaves every member as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Glyphs.h"
#include "ui/DialogKit.h"

class CGlyphFont;

// Control ids of the templates.
enum : int {
    IDC_NAME_EDIT = 1027,
    IDC_SURNAME_EDIT = 1115,
    IDC_VOICE_LIST = 1073,
    IDC_FONT_LIST = 1076,
    IDC_FONT_PREVIEW = 1077,
};

// A name or save title: one edit.
class CNameDialog : public CDialog {
public:
    explicit CNameDialog(CDisplay* display);
    std::string m_strName;
    int m_nMaxLength = 0;      // input limit in bytes; set by every caller
    bool m_bRequired = false;  // OK is refused while the edit is empty

protected:
    void DoDataExchange(bool bSave) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CDialogEdit* m_pEdit;
};

// The hero's surname and given name.
class CFullNameDialog : public CDialog {
public:
    explicit CFullNameDialog(CDisplay* display);
    std::string m_strSurname;
    std::string m_strGivenName;
    int m_nMaxLength = 0;  // input limit of each edit in bytes

protected:
    void DoDataExchange(bool bSave) override;
    bool OnInitDialog() override;
    // Only with both names given.
    void OnOK() override;

private:
    CDialogEdit* m_pSurname;
    CDialogEdit* m_pGivenName;
};

// The check list of the voice dialog.
class CVoiceCheckList : public CDialogListBox {
public:
    CVoiceCheckList(CDialog* dialog, int id, RECT units) : CDialogListBox(dialog, id, units, true, true) {}
};

// Which voice speakers are heard: a check box per name.
class CVoiceDialog : public CDialog {
public:
    explicit CVoiceDialog(CDisplay* display);
    CVoiceCheckList* m_list;
    std::vector<std::string> m_astrNames;  // one speaker per row
    uint32_t m_dwMask = 0;                 // bit i: the box of row i is ticked

protected:
    bool OnInitDialog() override;
    // Bits of the listed rows only; the others keep their values.
    void OnOK() override;
};

// The text font: the fixed-pitch Japanese faces and a preview.
class CFontSelectDialog : public CDialog {
public:
    explicit CFontSelectDialog(CDisplay* display);
    ~CFontSelectDialog() override;
    std::string m_strFaceName;  // in: the current face; out: the chosen one
    std::unique_ptr<CGlyphFont> m_hPreviewFont;

    // A new selection in the list: its face becomes m_strFaceName and the
    // preview shows it (with no selection, the given name as it is).
    void OnSelChangeFontList();
    void OnCommand(int id, int code) override;
    CDialogListBox* FontList() const { return m_pList; }
    CDialogStatic* Preview() const { return m_pPreview; }

protected:
    bool OnInitDialog() override;

private:
    CDialogListBox* m_pList;
    CDialogStatic* m_pPreview;
};

// The font list's filter, called for every Japanese face: faces for vertical
// writing (names beginning with "@"), variable-pitch faces and bitmap faces
// are left out; any other is added in the order given and selected when its
// name equals the dialog's face byte for byte.  Always 1 (go on).
int EnumFontProc(const plat::FaceInfo& face, CFontSelectDialog* dialog);

// A message box: the text (lines split at "\n"), and OK or はい / いいえ.
// Return takes the focused button (at first the first one); Escape is OK or
// いいえ; Y and N answer a question; a close request of the window answers
// an OK box and is refused by a question.
class CMessageBoxDialog : public CDialog {
public:
    CMessageBoxDialog(CDisplay* display, const std::string& text, const std::string& caption, uint32_t type);

protected:
    void OnCommand(int id, int code) override;
    void OnCancel() override;
    void OnNoMoreInput() override;
    void OnCloseRequest() override;
    bool OnDialogKey(uint32_t key) override;
    bool OnInitDialog() override;

private:
    uint32_t m_nType;
};
