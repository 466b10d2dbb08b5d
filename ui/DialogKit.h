// The engine's own dialog boxes, drawn over the back buffer so that they
// work in full screen and on the test platform alike: a modal runner with
// a caption, static texts, push buttons, single-line edits with the input
// method, and list boxes (with check boxes and extended selection where asked).
//
// A dialog is laid out in dialog units, two pixels each, centred on the
// screen.  DoModal runs its own message loop: no frame of the game runs and
// the window's input goes to the dialog alone; the picture under it is kept
// and comes back when it closes (the whole screen is then marked dirty).
// Focus changes, size and screen-mode commands that arrive meanwhile are
// handed to the window after the dialog ends; a close request cancels the
// dialog (the close box of the dialog itself).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "media/Display.h"
#include "platform/Platform.h"

class CGlyphFont;
class CDialog;

// Answers of DoModal (the framework's values; IDOK, IDYES and IDNO are the platform's).
constexpr int IDCANCEL = 2;
// List-box notification: the selection changed.
constexpr int LBN_SELCHANGE = 1;
// List-box answer for "no row selected".
constexpr int LB_ERR = -1;

// The text of a single-line edit, in CP932, with its caret and byte limit.
// Insertions take whole characters while they fit (a double-byte character
// never enters a single free byte); control codes and bytes that are no
// CP932 character are refused; the caret moves and deletes by whole
// characters.  A text set from outside is kept whole even when it is longer
// than the limit, as the original edit control keeps it.
class CEditText {
public:
    // Every edit is capped at this, whatever the limit asked: names are
    // stored with a one-byte length in the save and system files.
    static constexpr int kMaxBytes = 255;

    // The limit in bytes: 0 (no limit) and negative values (the original
    // read them as huge ones) give the cap, as do values above it.
    void SetLimit(int bytes);
    int Limit() const { return m_nLimit; }
    void SetText(std::string_view text);
    const std::string& Text() const { return m_strText; }
    size_t Caret() const { return m_nCaret; }

    // Inserts at the caret; returns the bytes taken.
    size_t Insert(std::string_view cp932);
    // One WM_CHAR byte of typed text: a lead byte waits for its trail byte.
    void TypeByte(unsigned char byte);
    void Left();
    void Right();
    void Home() { m_nCaret = 0; }
    void End() { m_nCaret = m_strText.size(); }
    void Backspace();
    void Delete();

private:
    // Start of the character that ends at the caret.
    size_t PreviousStart(size_t at) const;
    std::string m_strText;
    size_t m_nCaret = 0;
    int m_nLimit = kMaxBytes;
    int m_nLeadByte = -1;  // a lead byte typed, waiting for its trail byte
};

// One control of a dialog.  Rectangles are kept in dialog units and placed
// in screen pixels when the dialog opens.
class CDialogControl {
public:
    CDialogControl(CDialog* dialog, int id, RECT units) : m_pDialog(dialog), m_nId(id), m_rcUnits(units) {}
    virtual ~CDialogControl() = default;
    CDialogControl(const CDialogControl&) = delete;
    CDialogControl& operator=(const CDialogControl&) = delete;

    virtual void Draw(bool focused) = 0;
    virtual bool IsTabStop() const { return true; }
    // Wants the input method while it has the focus.
    virtual bool WantsText() const { return false; }
    virtual void OnFocus(bool gained) { (void)gained; }
    virtual void OnLButtonDown(int x, int y, uint32_t flags) { (void)x, (void)y, (void)flags; }
    virtual void OnLButtonUp(int x, int y) { (void)x, (void)y; }
    virtual void OnMouseMove(int x, int y) { (void)x, (void)y; }
    virtual void OnWheel(int notches) { (void)notches; }
    // true when the key was the control's (arrows in an edit or a list).
    virtual bool OnKeyDown(uint32_t key, bool shift, bool ctrl) { return (void)key, (void)shift, (void)ctrl, false; }
    virtual void OnChar(unsigned char byte) { (void)byte; }
    virtual void OnComposition() {}

    bool Hit(int x, int y) const { return x >= m_rc.left && x < m_rc.right && y >= m_rc.top && y < m_rc.bottom; }
    int GetId() const { return m_nId; }
    const RECT& GetRect() const { return m_rc; }
    const RECT& GetUnits() const { return m_rcUnits; }
    void Place(const RECT& pixels) { m_rc = pixels; }

protected:
    CDialog* m_pDialog;
    int m_nId;
    RECT m_rcUnits;
    RECT m_rc;
};

class CDialogStatic : public CDialogControl {
public:
    // "&" marks a mnemonic: it is not drawn.
    CDialogStatic(CDialog* dialog, int id, RECT units, std::string text, bool centred = false)
        : CDialogControl(dialog, id, units), m_strText(std::move(text)), m_bCentred(centred) {}
    void Draw(bool focused) override;
    bool IsTabStop() const override { return false; }
    void SetText(std::string text) { m_strText = std::move(text); }
    const std::string& GetText() const { return m_strText; }
    // The font the text is drawn in (not owned); null: the dialog's own.
    void SetFont(CGlyphFont* font) { m_pFont = font; }
    CGlyphFont* GetFont() const { return m_pFont; }

private:
    std::string m_strText;
    bool m_bCentred;
    CGlyphFont* m_pFont = nullptr;
};

class CDialogButton : public CDialogControl {
public:
    CDialogButton(CDialog* dialog, int id, RECT units, std::string text, bool isDefault = false)
        : CDialogControl(dialog, id, units), m_strText(std::move(text)), m_bDefault(isDefault) {}
    void Draw(bool focused) override;
    void OnLButtonDown(int x, int y, uint32_t flags) override;
    void OnLButtonUp(int x, int y) override;
    bool OnKeyDown(uint32_t key, bool shift, bool ctrl) override;
    bool IsDefault() const { return m_bDefault; }
    const std::string& GetText() const { return m_strText; }

private:
    std::string m_strText;
    bool m_bDefault;
    bool m_bPressed = false;
};

class CDialogEdit : public CDialogControl {
public:
    CDialogEdit(CDialog* dialog, int id, RECT units) : CDialogControl(dialog, id, units) {}
    void Draw(bool focused) override;
    bool WantsText() const override { return true; }
    void OnFocus(bool gained) override;
    void OnLButtonDown(int x, int y, uint32_t flags) override;
    bool OnKeyDown(uint32_t key, bool shift, bool ctrl) override;
    void OnChar(unsigned char byte) override;
    void OnComposition() override { PlaceComposition(); }

    // The framework's edit messages: WM_SETTEXT, WM_GETTEXT, EM_LIMITTEXT.
    void SetWindowText(std::string_view text) { m_text.SetText(text), m_nScroll = 0; }
    std::string GetWindowText() const { return m_text.Text(); }
    void LimitText(int bytes) { m_text.SetLimit(bytes); }
    CEditText& Model() { return m_text; }

private:
    // Tells the input method where the caret is; keeps the caret in view.
    void PlaceComposition();
    int CaretX() const;
    CEditText m_text;
    int m_nScroll = 0;  // pixels of text scrolled out on the left
};

class CDialogListBox : public CDialogControl {
public:
    // checkBoxes: each row has a box (the check list); extended: Shift and
    // Ctrl clicks select several rows.
    CDialogListBox(CDialog* dialog, int id, RECT units, bool checkBoxes, bool extended)
        : CDialogControl(dialog, id, units), m_bCheckBoxes(checkBoxes), m_bExtended(extended) {}
    void Draw(bool focused) override;
    void OnLButtonDown(int x, int y, uint32_t flags) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnWheel(int notches) override;
    bool OnKeyDown(uint32_t key, bool shift, bool ctrl) override;

    // The framework's list messages.
    int AddString(std::string text);  // LB_ADDSTRING: the row's index
    int GetCount() const { return static_cast<int>(m_rows.size()); }
    const std::string& GetText(int row) const { return m_rows[static_cast<size_t>(row)].text; }
    void SetCurSel(int row);  // LB_SETCURSEL; -1 none
    // LB_SETCARETINDEX: the focused row without selecting it (Space turns its box).
    void SetCaretIndex(int row) {
        if (row >= 0 && row < GetCount()) m_nCaret = row;
    }
    int GetCurSel() const { return m_nCaret >= 0 && IsSelected(m_nCaret) ? m_nCaret : LB_ERR; }  // LB_GETCURSEL
    bool IsSelected(int row) const { return m_rows[static_cast<size_t>(row)].selected; }
    void SetCheck(int row, bool on) { m_rows[static_cast<size_t>(row)].checked = on; }
    bool GetCheck(int row) const { return m_rows[static_cast<size_t>(row)].checked; }
    int GetTopIndex() const { return m_nTop; }
    int VisibleRows() const;
    // The row at a point, -1 outside the rows.
    int RowAt(int x, int y) const;

private:
    struct Row {
        std::string text;
        bool checked = false;
        bool selected = false;
    };
    int RowHeight() const;
    RECT RowsArea() const;   // the rows without the frame and the scroll bar
    RECT ScrollBar() const;  // empty when every row shows
    RECT Thumb() const;
    void ScrollTo(int top);
    void EnsureVisible(int row);
    // Moves the caret; extend: from the anchor (Shift), else the row alone.
    void Select(int row, bool extend, bool toggle);
    void Notify();
    std::vector<Row> m_rows;
    bool m_bCheckBoxes;
    bool m_bExtended;
    int m_nCaret = -1;   // the focused row
    int m_nAnchor = -1;  // the start of a Shift selection
    int m_nTop = 0;
    bool m_bDragThumb = false;
    int m_nDragOffset = 0;
};

class CDialog {
public:
    // The client area is width x height dialog units.
    CDialog(CDisplay* display, std::string caption, int width, int height);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog until it ends: IDOK, IDCANCEL or a button's id.
    // Without a display to draw on nothing is shown and the answer is the
    // one for "no more input".
    int DoModal();
    // The window's messages while it runs (the runner's loop hands them here).
    void HandleMessage(const plat::Message& msg);
    // Ends the run with that answer.
    void EndDialog(int result);
    bool IsRunning() const { return m_bRunning; }

    // ---- used by the controls ----
    CDisplay* GetDisplay() const { return m_pDisplay; }
    CGlyphFont* GetFont() const { return m_pFont.get(); }
    void Invalidate() { m_bRedraw = true; }
    void SetFocus(CDialogControl* control);
    CDialogControl* GetFocus() const { return m_pFocus; }
    // A button was pressed: IDOK runs OnOK, IDCANCEL OnCancel, others OnCommand.
    void OnButton(int id);
    // A control's notification (a list's LBN_SELCHANGE).
    virtual void OnCommand(int id, int code) { (void)id, (void)code; }
    CDialogControl* GetDlgItem(int id) const;
    const RECT& GetFrameRect() const { return m_rcFrame; }

    // Pixels per dialog unit; height of the caption bar.
    static constexpr int kUnitPixels = 2;
    static constexpr int kCaptionHeight = 24;
    static constexpr int kBorder = 2;
    static constexpr int kFontSize = 16;
    // Colours of the look.
    static constexpr ARGB kFace = 0xFFECECEC, kFrame = 0xFF707070, kCaption = 0xFF34568B, kText = 0xFF000000,
                          kWhite = 0xFFFFFFFF, kHighlight = 0xFF3378D0, kGrey = 0xFFA0A0A0, kButton = 0xFFE1E1E1;

    // Drawing helpers for the controls (clipped to the frame).
    void DrawText(int x, int y, std::string_view text, ARGB color, CGlyphFont* font = nullptr);
    void DrawBox(const RECT& r, ARGB fill, ARGB border, int thickness = 1);

protected:
    // Base: the data exchange into the controls; true.
    virtual bool OnInitDialog();
    // bSave: the controls' values into the members, else the reverse.
    virtual void DoDataExchange(bool bSave) { (void)bSave; }
    // Base: the data exchange out of the controls, then the end with IDOK.
    virtual void OnOK();
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // Nothing more will come (the window went, or a test ran out of input).
    virtual void OnNoMoreInput() { OnCancel(); }
    // A close request of the window while the dialog runs.
    virtual void OnCloseRequest() { OnCancel(); }
    // Keys the dialog handles before the controls (a message box's letters).
    virtual bool OnDialogKey(uint32_t key) {
        (void)key;
        return false;
    }

    template <class T, class... Args>
    T* AddControl(Args&&... args) {
        auto control = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* p = control.get();
        m_controls.push_back(std::move(control));
        return p;
    }
    void Resize(int width, int height) { m_nWidth = width, m_nHeight = height; }
    void MoveFocus(bool backwards);

    CDisplay* m_pDisplay;
    std::string m_strCaption;
    std::vector<std::unique_ptr<CDialogControl>> m_controls;

private:
    void Layout();
    void Redraw();
    void Close();
    CDialogControl* ControlAt(int x, int y) const;
    RECT CloseBox() const;
    void UpdateTextInput();

    int m_nWidth, m_nHeight;  // client size in dialog units
    RECT m_rcFrame;
    std::unique_ptr<CGlyphFont> m_pFont;
    CDialogControl* m_pFocus = nullptr;
    CDialogControl* m_pPressed = nullptr;   // the control the left button went down on
    std::vector<uint32_t> m_scene;          // the picture under the dialog
    std::vector<plat::Message> m_deferred;  // for the window once the dialog ends
    int m_nResult = 0;
    bool m_bRunning = false;
    bool m_bEnded = false;
    bool m_bRedraw = false;
    bool m_bTextInput = false;  // this dialog turned text input on
    bool m_bClosePressed = false;
};
