/*
 * Runs modal dialogs drawn straight into the back buffer, with their controls and the text model
 * behind the edits. DoModal saves the picture on screen, pumps messages into HandleMessage and
 * repaints after a pump when something called Invalidate. HandleMessage turns input into calls on
 * the focused or pressed control, and controls answer through OnButton and OnCommand. Control
 * rectangles hold no pixels until Layout has run, and the dialog font exists only between the
 * start of DoModal and Close. Text is CP932, so code that walks it steps by whole characters.
 */
#include "ui/DialogKit.h"

#include <algorithm>

#include "base/Sjis.h"
#include "media/GlyphFont.h"

namespace {

// The face of the dialogs' own text.
const char kDialogFace[] = "ＭＳ Ｐゴシック";

// Printable ASCII and the half-width katakana range are the one-byte characters. Control codes,
// 0x7F, 0x80, 0xA0 and 0xFD to 0xFF fall outside both ranges, so CEditText::Insert refuses them
// unless they form part of a valid pair.
bool IsSingleByteChar(unsigned char c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF); }
bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// The text without its mnemonic marks ("苗字(&F)" shows "苗字(F)"; "&&" is one "&").
std::string WithoutMnemonics(std::string_view text) {
    // The walk goes by character and copies double-byte ones whole. A single mark is dropped and
    // the character after it is kept, so a mark at the very end simply disappears.
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t n = sjis::CharLength(text, i);
        if (n == 1 && text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
            ++i;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

// Without a font every width is 0, so callers can measure before the dialog font exists and still
// get a usable number.
int TextWidth(CGlyphFont* font, std::string_view text) { return font ? font->MeasureText(text).cx : 0; }

}  // namespace

// ---- the edit text ----

void CEditText::SetLimit(int bytes) { m_nLimit = bytes <= 0 || bytes > kMaxBytes ? kMaxBytes : bytes; }

// The limit is not applied here. A lead byte still waiting is dropped, because otherwise the next
// typed byte would pair with a byte that belonged to the old text.
void CEditText::SetText(std::string_view text) {
    m_strText.assign(text);
    m_nCaret = m_strText.size();
    m_nLeadByte = -1;
}

size_t CEditText::Insert(std::string_view cp932) {
    size_t taken = 0;
    for (size_t i = 0; i < cp932.size();) {
        const unsigned char c = static_cast<unsigned char>(cp932[i]);
        size_t n = 1;
        // A lead byte is judged together with the byte after it. If that byte is no trail byte, or
        // there is none, the character counts as invalid.
        bool valid = IsSingleByteChar(c);
        if (sjis::IsLeadByte(c)) {
            n = 2;
            valid = i + 1 < cp932.size() && IsTrailByte(static_cast<unsigned char>(cp932[i + 1]));
        }
        // The test is made for each character, so one that does not fit is skipped and a shorter
        // one after it may still enter. With a limit of 5 and 4 bytes held, a double-byte
        // character followed by "a" leaves out the first, takes the "a" and returns 1. A text
        // already over the limit takes nothing.
        if (valid && m_strText.size() + n <= static_cast<size_t>(m_nLimit)) {
            m_strText.insert(m_nCaret, cp932.substr(i, n));
            m_nCaret += n;
            taken += n;
        }
        // A refused pair is skipped as two bytes. When a lead byte is the last byte, n is 2 but
        // only 1 byte remains, and the min makes i stop exactly at the end.
        i += std::min(n, cp932.size() - i);
    }
    return taken;
}

// WM_CHAR brings a double-byte character as two calls. The first only stores the lead byte; the
// second hands both to Insert at once, which checks the pair and the limit, so half a character
// never reaches the text.
void CEditText::TypeByte(unsigned char byte) {
    if (m_nLeadByte >= 0) {
        const char pair[2] = {static_cast<char>(m_nLeadByte), static_cast<char>(byte)};
        // The waiting byte is cleared whether or not Insert accepts the pair, so a bad second byte
        // cannot affect what is typed next.
        m_nLeadByte = -1;
        Insert(std::string_view(pair, 2));
        return;
    }
    if (sjis::IsLeadByte(byte)) {
        m_nLeadByte = byte;
        return;
    }
    const char one = static_cast<char>(byte);
    Insert(std::string_view(&one, 1));
}

// The scan starts at the beginning because a CP932 trail byte can have the value of a lead byte or
// of a letter, which makes stepping backwards ambiguous. For a one-byte character followed by a
// double-byte one and at = 3, start goes 0, then 1, and the loop ends at i = 3 with 1. With at = 0
// the answer is 0.
size_t CEditText::PreviousStart(size_t at) const {
    size_t start = 0;
    for (size_t i = 0; i < at && i < m_strText.size(); i += sjis::CharLength(m_strText, i)) start = i;
    return start;
}

void CEditText::Left() { m_nCaret = m_nCaret ? PreviousStart(m_nCaret) : 0; }

void CEditText::Right() {
    if (m_nCaret < m_strText.size()) m_nCaret += sjis::CharLength(m_strText, m_nCaret);
}

// The caret has to sit on a character boundary, which the other caret methods keep true; the
// erased range is then exactly one character of one or two bytes.
void CEditText::Backspace() {
    if (m_nCaret == 0) return;
    const size_t start = PreviousStart(m_nCaret);
    m_strText.erase(start, m_nCaret - start);
    m_nCaret = start;
}

void CEditText::Delete() {
    if (m_nCaret < m_strText.size()) m_strText.erase(m_nCaret, sjis::CharLength(m_strText, m_nCaret));
}

// ---- static texts and buttons ----

void CDialogStatic::Draw(bool) {
    // A font given to the control wins over the dialog's. Height is taken from the chosen font
    // below, so centring holds for either.
    CGlyphFont* font = m_pFont ? m_pFont : m_pDialog->GetFont();
    if (!font) return;
    const std::string text = WithoutMnemonics(m_strText);
    int x = m_rc.left, y = m_rc.top;
    if (m_bCentred) {
        // Adding both edges, subtracting the width and halving gives the centred left edge: edges
        // 100 and 200 with a text 60 wide give 120.
        x = (m_rc.left + m_rc.right - TextWidth(font, text)) / 2;
        y = (m_rc.top + m_rc.bottom - font->GetSize()) / 2;
    }
    m_pDialog->DrawText(x, y, text, CDialog::kText, font);
}

void CDialogButton::Draw(bool focused) {
    const ARGB border = m_bDefault || focused ? CDialog::kHighlight : CDialog::kGrey;
    // The default button is marked by a border of two pixels, and the focused one by the highlight
    // colour, so both states can show at once.
    m_pDialog->DrawBox(m_rc, m_bPressed ? 0xFFCCE4F7 : CDialog::kButton, border, m_bDefault ? 2 : 1);
    if (focused) {
        const RECT inner{m_rc.left + 3, m_rc.top + 3, m_rc.right - 3, m_rc.bottom - 3};
        // The fill of 0 makes DrawBox paint the outline alone, which leaves the button face under
        // the focus ring intact.
        m_pDialog->DrawBox(inner, 0, CDialog::kHighlight);
    }
    CGlyphFont* font = m_pDialog->GetFont();
    const std::string text = WithoutMnemonics(m_strText);
    m_pDialog->DrawText((m_rc.left + m_rc.right - TextWidth(font, text)) / 2,
                        (m_rc.top + m_rc.bottom - CDialog::kFontSize) / 2, text, CDialog::kText);
}

void CDialogButton::OnLButtonDown(int, int, uint32_t) { m_bPressed = true; }

// HandleMessage sends the release to the control that took the press, wherever the pointer is by
// then. Dragging off the button before letting go therefore cancels the click. The pressed state
// is cleared before OnButton, since that call may end the dialog or run the owner's code.
void CDialogButton::OnLButtonUp(int x, int y) {
    const bool pressed = m_bPressed;
    m_bPressed = false;
    if (pressed && Hit(x, y)) m_pDialog->OnButton(m_nId);
}

// Only Space is handled here; Return is answered in CDialog::HandleMessage before any control sees
// the key.
bool CDialogButton::OnKeyDown(uint32_t key, bool, bool) {
    if (key != plat::VK_SPACE) return false;
    m_pDialog->OnButton(m_nId);
    return true;
}

// ---- edits ----

int CDialogEdit::CaretX() const {
    CGlyphFont* font = m_pDialog->GetFont();
    // The result is in pixels from the start of the text, with scrolling left out. While the edit
    // has the focus, the part of the composition before its own caret is added, because Draw shows
    // the composition inserted at the text caret.
    int x = TextWidth(font, std::string_view(m_text.Text()).substr(0, m_text.Caret()));
    if (m_pDialog->GetFocus() == this) {
        plat::ITextInput& input = plat::Get().TextInput();
        const std::string composition = input.Composition();
        // The reported caret is forced into 0 to the composition's length, so a negative or too
        // large value cannot make the substring wrong.
        const size_t caret = std::min(composition.size(), static_cast<size_t>(std::max(0, input.CompositionCaret())));
        x += TextWidth(font, std::string_view(composition).substr(0, caret));
    }
    return x;
}

// Every edit of the text, caret move and composition change ends here, so the scroll and the input
// method's rectangle follow the caret.
void CDialogEdit::PlaceComposition() {
    const int width = std::max(1, m_rc.Width() - 6);
    const int x = CaretX();
    // The 6 pixels left out of the width are the 3 pixel margins on both sides. In a box 106 wide
    // the width is 100: a caret at 150 with no scroll sets the scroll to 51, which puts it in the
    // last column, 99.
    if (x - m_nScroll > width - 1) m_nScroll = x - width + 1;
    // Going left, the caret is brought a third of the way in so that some text before it shows.
    // With width 100 and scroll 51, a caret at 40 gives scroll 7; one at 20 gives 0, not a
    // negative scroll.
    if (x < m_nScroll) m_nScroll = std::max(0, x - width / 3);
    if (m_pDialog->GetFocus() == this) {
        const int left = m_rc.left + 3 + x - m_nScroll;
        plat::Get().TextInput().SetRect(RECT{left, m_rc.top, std::min<int>(m_rc.right, left + 1), m_rc.bottom});
    }
}

// The caret goes to the end when focus arrives. On a click HandleMessage sets the focus first and
// calls OnLButtonDown afterwards, so the clicked position is the one that stays.
void CDialogEdit::OnFocus(bool gained) {
    if (!gained) return;
    m_text.End();
    PlaceComposition();
}

void CDialogEdit::OnLButtonDown(int x, int, uint32_t) {
    CGlyphFont* font = m_pDialog->GetFont();
    const std::string& text = m_text.Text();
    // The caret goes to the character boundary nearest the click.
    const int target = x - (m_rc.left + 3) + m_nScroll;
    size_t best = 0;
    int pos = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = sjis::CharLength(text, i);
        const int w = TextWidth(font, std::string_view(text).substr(i, n));
        // The middle of each character decides. With characters 16 pixels wide and a target of 20,
        // the first is passed (20 is not below 8), the second stops the loop (20 is below 24), and
        // the caret lands after the first.
        if (target < pos + w / 2) break;
        pos += w;
        i += n;
        best = i;
    }
    // The caret is walked from the start with Right, so it can only stop on a character boundary.
    m_text.Home();
    while (m_text.Caret() < best) m_text.Right();
    PlaceComposition();
}

bool CDialogEdit::OnKeyDown(uint32_t key, bool, bool) {
    switch (key) {
    case plat::VK_LEFT: m_text.Left(); break;
    case plat::VK_RIGHT: m_text.Right(); break;
    case plat::VK_HOME: m_text.Home(); break;
    case plat::VK_END: m_text.End(); break;
    case plat::VK_BACK: m_text.Backspace(); break;
    case plat::VK_DELETE: m_text.Delete(); break;
    default: return false;
    }
    PlaceComposition();
    return true;
}

// A lead byte alone changes nothing visible; the text grows when its second byte arrives.
void CDialogEdit::OnChar(unsigned char byte) {
    m_text.TypeByte(byte);
    PlaceComposition();
}

void CDialogEdit::Draw(bool focused) {
    m_pDialog->DrawBox(m_rc, CDialog::kWhite, focused ? CDialog::kHighlight : CDialog::kGrey);
    CGlyphFont* font = m_pDialog->GetFont();
    if (!font) return;
    const int left = m_rc.left + 3, right = m_rc.right - 3;
    const int y = (m_rc.top + m_rc.bottom - font->GetSize()) / 2;
    const std::string& text = m_text.Text();
    std::string composition;
    size_t compositionCaret = 0;
    if (focused) {
        plat::ITextInput& input = plat::Get().TextInput();
        composition = input.Composition();
        compositionCaret = std::min(composition.size(), static_cast<size_t>(std::max(0, input.CompositionCaret())));
    }
    // The text before the caret, the composition (underlined), the rest;
    // only characters wholly inside the box are drawn.
    int x = left - m_nScroll;
    // The three calls below share x, so each part starts where the last one stopped. Characters
    // outside the box are not drawn but still move x on, which keeps the positions after them
    // right when the text is scrolled.
    auto draw = [&](std::string_view part, bool underline) {
        for (size_t i = 0; i < part.size();) {
            const size_t n = sjis::CharLength(part, i);
            const std::string_view ch = part.substr(i, n);
            const int w = TextWidth(font, ch);
            if (x >= left && x + w <= right) {
                m_pDialog->DrawText(x, y, ch, CDialog::kText);
                if (underline)
                    m_pDialog->GetDisplay()->FillColorRect(RECT{x, y + font->GetSize(), x + w, y + font->GetSize() + 1},
                                                           CDialog::kText);
            }
            x += w;
            i += n;
        }
    };
    draw(std::string_view(text).substr(0, m_text.Caret()), false);
    // Kept before the composition is drawn, because the visible caret is measured from here and
    // may stand inside the composition.
    const int compositionStart = x;
    draw(composition, true);
    draw(std::string_view(text).substr(m_text.Caret()), false);
    if (focused) {
        const int cx = compositionStart + TextWidth(font, std::string_view(composition).substr(0, compositionCaret));
        // A caret one pixel left of the text area, or exactly at its right edge, still lies within
        // the margins and is drawn.
        if (cx >= left - 1 && cx <= right)
            m_pDialog->GetDisplay()->FillColorRect(RECT{cx, y - 1, cx + 1, y + font->GetSize() + 1}, CDialog::kText);
    }
}

// ---- list boxes ----

int CDialogListBox::RowHeight() const { return CDialog::kFontSize + 4; }

// The 2 pixels are the frame. Rows are 20 high, so a box of 102 pixels shows 5. The minimum of 1
// keeps paging and scrolling moving even in a very low box.
int CDialogListBox::VisibleRows() const { return std::max(1, (m_rc.Height() - 2) / RowHeight()); }

// Whether the bar exists is worked out afresh from the row count on each call. RowsArea is derived
// from this rectangle, so this method must not ask RowsArea in return.
RECT CDialogListBox::ScrollBar() const {
    if (GetCount() <= VisibleRows()) return RECT{};
    return RECT{m_rc.right - 1 - 16, m_rc.top + 1, m_rc.right - 1, m_rc.bottom - 1};
}

RECT CDialogListBox::RowsArea() const {
    const RECT bar = ScrollBar();
    return RECT{m_rc.left + 1, m_rc.top + 1, bar.IsEmpty() ? m_rc.right - 1 : bar.left, m_rc.bottom - 1};
}

// Thumb height stands to the track as visible rows to all rows, but not under 12 pixels, and its
// position maps m_nTop over the space left. With a track of 100, 5 visible rows of 20 and m_nTop
// 6, the height is 25 and the offset 75 * 6 / 15 = 30; at the last top row, 15, it is 75 and the
// thumb touches the bottom.
RECT CDialogListBox::Thumb() const {
    const RECT bar = ScrollBar();
    if (bar.IsEmpty()) return bar;
    const int count = GetCount(), visible = VisibleRows();
    const int track = bar.Height();
    const int h = std::clamp(track * visible / std::max(1, count), 12, track);
    const int range = count - visible;
    const int y = bar.top + (range > 0 ? (track - h) * m_nTop / range : 0);
    return RECT{bar.left, y, bar.right, y + h};
}

int CDialogListBox::RowAt(int x, int y) const {
    const RECT area = RowsArea();
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return -1;
    const int row = m_nTop + (y - area.top) / RowHeight();
    // A strip at the bottom too low for a full row belongs to no row. With an area of 108 pixels
    // and 5 visible rows, offsets 100 to 107 give -1 even when more rows follow.
    return row < GetCount() && (y - area.top) / RowHeight() < VisibleRows() ? row : -1;
}

// The only place that changes m_nTop, so the top row stays between 0 and the last position that
// fills the box. Callers may pass values beyond either end.
void CDialogListBox::ScrollTo(int top) {
    m_nTop = std::clamp(top, 0, std::max(0, GetCount() - VisibleRows()));
    m_pDialog->Invalidate();
}

// Scrolls by the least that shows the row. With 5 visible rows from top 0, row 9 gives top 5 and
// becomes the last one shown; a row already in view moves nothing.
void CDialogListBox::EnsureVisible(int row) {
    if (row < 0) return;
    if (row < m_nTop)
        ScrollTo(row);
    else if (row >= m_nTop + VisibleRows())
        ScrollTo(row - VisibleRows() + 1);
}

int CDialogListBox::AddString(std::string text) {
    m_rows.push_back(Row{std::move(text), false, false});
    return GetCount() - 1;
}

// Sets the selection from code and sends no notification, unlike Select. A row out of range clears
// the selection and the caret, after which GetCurSel gives LB_ERR.
void CDialogListBox::SetCurSel(int row) {
    for (Row& r : m_rows) r.selected = false;
    if (row < 0 || row >= GetCount()) {
        m_nCaret = -1;
        return;
    }
    m_rows[static_cast<size_t>(row)].selected = true;
    m_nCaret = m_nAnchor = row;
    EnsureVisible(row);
}

// The path for clicks and keys. Ctrl turns one row and makes it the new anchor; otherwise the old
// selection is replaced by the row, or with Shift by the range from the anchor.
void CDialogListBox::Select(int row, bool extend, bool toggle) {
    if (row < 0 || row >= GetCount()) return;
    std::vector<bool> before;
    for (const Row& r : m_rows) before.push_back(r.selected);
    if (m_bExtended && toggle) {
        m_rows[static_cast<size_t>(row)].selected = !m_rows[static_cast<size_t>(row)].selected;
        m_nAnchor = row;
    } else {
        for (Row& r : m_rows) r.selected = false;
        // The anchor stays put while Shift is used, so the range can turn around it: anchor 3 and
        // row 6 select 3 to 6, and Shift with row 1 afterwards selects 1 to 3. A list without
        // extended selection moves the anchor each time and so selects one row.
        if (!m_bExtended || !extend || m_nAnchor < 0) m_nAnchor = row;
        const int from = std::min(m_nAnchor, row), to = std::max(m_nAnchor, row);
        for (int i = from; i <= to; ++i) m_rows[static_cast<size_t>(i)].selected = true;
    }
    m_nCaret = row;
    EnsureVisible(row);
    // The owner hears once, and only if some row really changed; clicking the single selected row
    // again sends nothing. The loop ends right after the call, so rows the owner changes in its
    // answer are not compared with the old state.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].selected != before[i]) {
            Notify();
            break;
        }
}

void CDialogListBox::Notify() { m_pDialog->OnCommand(m_nId, LBN_SELCHANGE); }

void CDialogListBox::OnLButtonDown(int x, int y, uint32_t flags) {
    // The bar is tested first and returns, so a click on it never selects a row. Beside the thumb
    // it moves one page towards the click.
    const RECT bar = ScrollBar();
    if (!bar.IsEmpty() && x >= bar.left && x < bar.right && y >= bar.top && y < bar.bottom) {
        const RECT thumb = Thumb();
        if (y >= thumb.top && y < thumb.bottom) {
            m_bDragThumb = true;
            // Remembers where on the thumb it was taken, so the thumb does not jump under the
            // pointer when the drag begins.
            m_nDragOffset = y - thumb.top;
        } else {
            ScrollTo(m_nTop + (y < thumb.top ? -VisibleRows() : VisibleRows()));
        }
        return;
    }
    const int row = RowAt(x, y);
    if (row < 0) return;
    // The box of a check list turns with a click on it.
    if (m_bCheckBoxes && x < RowsArea().left + 18) SetCheck(row, !GetCheck(row));
    Select(row, (flags & plat::MK_SHIFT) != 0, (flags & plat::MK_CONTROL) != 0);
}

// The reverse of the sum in Thumb: with a track of 100, a thumb of 25 and 15 rows to scroll,
// moving it 30 pixels down gives 30 * 15 / 75 = top row 6.
void CDialogListBox::OnMouseMove(int, int y) {
    if (!m_bDragThumb) return;
    const RECT bar = ScrollBar(), thumb = Thumb();
    const int free = bar.Height() - thumb.Height();
    // A thumb that fills the track leaves nothing to divide by.
    if (free <= 0) return;
    ScrollTo((y - m_nDragOffset - bar.top) * (GetCount() - VisibleRows()) / free);
}

void CDialogListBox::OnLButtonUp(int, int) { m_bDragThumb = false; }

// Positive notches scroll towards the first row, three rows each.
void CDialogListBox::OnWheel(int notches) { ScrollTo(m_nTop - notches * 3); }

bool CDialogListBox::OnKeyDown(uint32_t key, bool shift, bool ctrl) {
    const int count = GetCount();
    if (count == 0) return false;
    // May be -1 when no row has the caret. Up and Down then both land on row 0, through the max
    // and through adding 1.
    int row = m_nCaret;
    switch (key) {
    case plat::VK_UP: row = std::max(0, row - 1); break;
    case plat::VK_DOWN: row = std::min(count - 1, row + 1); break;
    case plat::VK_PRIOR: row = std::max(0, row - VisibleRows()); break;
    case plat::VK_NEXT: row = std::min(count - 1, std::max(0, row) + VisibleRows()); break;
    case plat::VK_HOME: row = 0; break;
    case plat::VK_END: row = count - 1; break;
    case plat::VK_SPACE:
        // The key still counts as handled when there is no caret row to act on.
        if (m_nCaret < 0) return true;
        if (m_bCheckBoxes) {
            // The caret row's box turns; every other selected row follows it.
            const bool on = !GetCheck(m_nCaret);
            SetCheck(m_nCaret, on);
            for (int i = 0; i < count; ++i)
                if (IsSelected(i)) SetCheck(i, on);
        } else if (m_bExtended && ctrl) {
            Select(m_nCaret, false, true);
        }
        return true;
    default: return false;
    }
    // Ctrl is not passed on: arrows and paging select the row they reach, or extend to it with
    // Shift.
    Select(row, shift, false);
    return true;
}

void CDialogListBox::Draw(bool focused) {
    m_pDialog->DrawBox(m_rc, CDialog::kWhite, focused ? CDialog::kHighlight : CDialog::kGrey);
    CGlyphFont* font = m_pDialog->GetFont();
    CDisplay* display = m_pDialog->GetDisplay();
    const RECT area = RowsArea();
    const int h = RowHeight();
    for (int i = 0; i < VisibleRows() && m_nTop + i < GetCount(); ++i) {
        const int row = m_nTop + i;
        const RECT r{area.left, area.top + i * h, area.right, area.top + (i + 1) * h};
        const bool selected = IsSelected(row);
        // A selected row stays visible without the focus, but in grey; the text turns white only
        // on the highlight colour.
        if (selected) display->FillColorRect(r, focused ? CDialog::kHighlight : 0xFFC8C8C8);
        const ARGB ink = selected && focused ? CDialog::kWhite : CDialog::kText;
        int x = r.left + 3;
        if (m_bCheckBoxes) {
            const RECT box{r.left + 3, r.top + 4, r.left + 15, r.top + 16};
            m_pDialog->DrawBox(box, CDialog::kWhite, CDialog::kFrame);
            if (GetCheck(row))
                display->FillColorRect(RECT{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, CDialog::kText);
            x = r.left + 20;
        }
        // As much of the name as fits the row.
        const std::string& text = GetText(row);
        for (size_t k = 0; k < text.size();) {
            const size_t n = sjis::CharLength(text, k);
            const std::string_view ch = std::string_view(text).substr(k, n);
            const int w = TextWidth(font, ch);
            // Drawing stops at the first character that does not fit, so the name is cut at a
            // character boundary and never runs under the scroll bar.
            if (x + w > r.right - 2) break;
            m_pDialog->DrawText(x, r.top + 2, ch, ink);
            x += w;
            k += n;
        }
        // The caret can rest on an unselected row, after SetCaretIndex or a Ctrl click, and the
        // outline shows which row Space will act on.
        if (focused && row == m_nCaret && !selected) m_pDialog->DrawBox(r, 0, CDialog::kHighlight);
    }
    const RECT bar = ScrollBar();
    if (!bar.IsEmpty()) {
        display->FillColorRect(bar, 0xFFE0E0E0);
        display->FillColorRect(Thumb(), CDialog::kGrey);
    }
}

// ---- the dialog ----

CDialog::CDialog(CDisplay* display, std::string caption, int width, int height)
    : m_pDisplay(display), m_strCaption(std::move(caption)), m_nWidth(width), m_nHeight(height) {}

// Defined here because destroying the unique_ptr needs the complete CGlyphFont, which the header
// only declares.
CDialog::~CDialog() = default;

// With a repeated id the control added first is found; an unknown id gives null.
CDialogControl* CDialog::GetDlgItem(int id) const {
    for (const auto& c : m_controls)
        if (c->GetId() == id) return c.get();
    return nullptr;
}

// Turns units into pixels. A client of 200 x 100 units makes a frame of 404 x 228, which on an 800
// x 600 screen starts at 198, 186. A frame larger than the screen starts at 0, so its caption and
// left edge stay in view.
void CDialog::Layout() {
    const int w = m_nWidth * kUnitPixels + 2 * kBorder;
    const int h = m_nHeight * kUnitPixels + kCaptionHeight + 2 * kBorder;
    const int left = std::max(0, (m_pDisplay->m_nWidth - w) / 2);
    const int top = std::max(0, (m_pDisplay->m_nHeight - h) / 2);
    m_rcFrame = RECT{left, top, left + w, top + h};
    const int x0 = left + kBorder, y0 = top + kBorder + kCaptionHeight;
    for (const auto& c : m_controls) {
        const RECT& u = c->GetUnits();
        // In the unit rectangles right and bottom hold width and height, not edges: {10, 5, 60,
        // 20} spans 20 to 140 pixels across from the client's left edge.
        c->Place(RECT{x0 + u.left * kUnitPixels, y0 + u.top * kUnitPixels, x0 + (u.left + u.right) * kUnitPixels,
                      y0 + (u.top + u.bottom) * kUnitPixels});
    }
}

RECT CDialog::CloseBox() const {
    const int top = m_rcFrame.top + kBorder + 2;
    return RECT{m_rcFrame.right - kBorder - 22, top, m_rcFrame.right - kBorder - 2, top + kCaptionHeight - 4};
}

void CDialog::DrawText(int x, int y, std::string_view text, ARGB color, CGlyphFont* font) {
    if (!font) font = m_pFont.get();
    if (!font) return;
    // The game's shadow or outline is not the dialogs' look.
    const int effect = g_nFontEffect;
    g_nFontEffect = 0;
    font->DrawString(x, y, text, color);
    g_nFontEffect = effect;
}

void CDialog::DrawBox(const RECT& r, ARGB fill, ARGB border, int thickness) {
    CDisplay& d = *m_pDisplay;
    // A fill of 0 means no fill, which is how the focus outlines are drawn.
    if (fill) d.FillColorRect(r, fill);
    for (int t = 0; t < thickness; ++t) {
        const RECT in{r.left + t, r.top + t, r.right - t, r.bottom - t};
        d.FillColorRect(RECT{in.left, in.top, in.right, in.top + 1}, border);
        d.FillColorRect(RECT{in.left, in.bottom - 1, in.right, in.bottom}, border);
        // The side lines leave out the first and last pixel because the top and bottom lines
        // already cover the corners. Each further ring of the thickness lies one pixel inside the
        // last.
        d.FillColorRect(RECT{in.left, in.top + 1, in.left + 1, in.bottom - 1}, border);
        d.FillColorRect(RECT{in.right - 1, in.top + 1, in.right, in.bottom - 1}, border);
    }
}

void CDialog::Redraw() {
    // Cleared before drawing, so an Invalidate made while the controls draw still asks for another
    // pass.
    m_bRedraw = false;
    CDisplay& d = *m_pDisplay;
    CDrawTargetScope target(d, nullptr);
    uint32_t* bits = d.GetBackBuffer();
    const RECT screen{0, 0, d.m_nWidth, d.m_nHeight};
    // Each pass starts from the saved picture, since the dimming below is translucent and would
    // grow darker with every redraw over the last result. The size test prevents copying into a
    // buffer of other dimensions.
    if (bits && m_scene.size() == static_cast<size_t>(d.m_nWidth) * d.m_nHeight)
        std::copy(m_scene.begin(), m_scene.end(), bits);
    d.MarkDirty(screen);
    // The game dims behind the dialog.
    d.FillColorRect(screen, 0x60000000);
    DrawBox(m_rcFrame, kFace, kFrame);
    const RECT caption{m_rcFrame.left + 1, m_rcFrame.top + 1, m_rcFrame.right - 1,
                       m_rcFrame.top + kBorder + kCaptionHeight};
    d.FillColorRect(caption, kCaption);
    DrawText(caption.left + 7, caption.top + (caption.Height() - kFontSize) / 2, m_strCaption, kWhite);
    const RECT close = CloseBox();
    DrawBox(close, m_bClosePressed ? 0xFFC04040 : kCaption, kWhite);
    DrawText((close.left + close.right - kFontSize) / 2, (close.top + close.bottom - kFontSize) / 2, "×", kWhite);
    for (const auto& c : m_controls) c->Draw(c.get() == m_pFocus);
    d.Present();
}

// The order matters: m_pFocus changes first because controls ask GetFocus who has it, and text
// input is started before OnFocus(true), where an edit passes its caret rectangle to the input
// method.
void CDialog::SetFocus(CDialogControl* control) {
    if (control == m_pFocus) return;
    CDialogControl* old = m_pFocus;
    m_pFocus = control;
    if (old) old->OnFocus(false);
    UpdateTextInput();
    if (control) control->OnFocus(true);
    Invalidate();
}

// Starts or stops only on a change, so moving between two edits leaves text input running.
void CDialog::UpdateTextInput() {
    plat::ITextInput& input = plat::Get().TextInput();
    const bool wants = m_pFocus && m_pFocus->WantsText();
    if (wants && !m_bTextInput) {
        input.Start();
        m_bTextInput = true;
    } else if (!wants && m_bTextInput) {
        input.Stop();
        m_bTextInput = false;
    }
}

// The order is that in which the controls were added, and it wraps: of three stops, forward from
// the last gives (2 + 1) % 3 = 0 and backwards from the first gives (0 + 2) % 3 = 2. With no focus
// yet, either direction takes the first stop.
void CDialog::MoveFocus(bool backwards) {
    std::vector<CDialogControl*> stops;
    for (const auto& c : m_controls)
        if (c->IsTabStop()) stops.push_back(c.get());
    if (stops.empty()) return;
    auto at = std::find(stops.begin(), stops.end(), m_pFocus);
    size_t i = at == stops.end() ? 0 : static_cast<size_t>(at - stops.begin());
    if (at != stops.end()) i = backwards ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
    SetFocus(stops[i]);
}

// Where controls overlap, the one added first gets the mouse, though it is drawn first and so lies
// underneath.
CDialogControl* CDialog::ControlAt(int x, int y) const {
    for (const auto& c : m_controls)
        if (c->Hit(x, y)) return c.get();
    return nullptr;
}

void CDialog::OnButton(int id) {
    if (id == plat::IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
    else
        OnCommand(id, 0);
}

// Runs after Layout, so controls have to be added and the size settled before DoModal. A focus set
// here is kept; DoModal picks the first tab stop only when there is none.
bool CDialog::OnInitDialog() {
    DoDataExchange(false);
    return true;
}

void CDialog::OnOK() {
    // The values are read out before the end, so they are in the members when DoModal returns.
    DoDataExchange(true);
    EndDialog(plat::IDOK);
}

void CDialog::EndDialog(int result) {
    // The first answer stands; later calls during the same run change nothing. The loop in DoModal
    // stops at its next test.
    if (m_bEnded) return;
    m_nResult = result;
    m_bEnded = true;
}

void CDialog::HandleMessage(const plat::Message& msg) {
    if (m_bEnded) {
        // What came after the end belongs to the window.
        if (msg.message != plat::WM_PAINT) m_deferred.push_back(msg);
        return;
    }
    const int x = plat::LoWordSigned(msg.lParam), y = plat::HiWordSigned(msg.lParam);
    switch (msg.message) {
    case plat::WM_KEYDOWN: {
        const uint32_t key = static_cast<uint32_t>(msg.wParam);
        // The repeat bit sits in the high word of lParam. Return and Escape ignore repeats, so a
        // key held since before the dialog opened does not close it at once.
        const bool repeat = ((static_cast<uint32_t>(msg.lParam) >> 16) & plat::KF_REPEAT_BIT) != 0;
        const bool shift = plat::Get().Keys().IsShiftDown(), ctrl = plat::Get().Keys().IsCtrlDown();
        Invalidate();
        // The dialog's own keys come first and can even take Tab, Escape and Return.
        if (OnDialogKey(key)) break;
        if (key == plat::VK_TAB) {
            MoveFocus(shift);
        } else if (key == plat::VK_ESCAPE) {
            if (!repeat) OnCancel();
        } else if (key == plat::VK_RETURN) {
            if (repeat) break;
            // A focused button answers; elsewhere the default button does.
            if (auto* button = dynamic_cast<CDialogButton*>(m_pFocus)) {
                OnButton(button->GetId());
                break;
            }
            for (const auto& c : m_controls)
                if (auto* b = dynamic_cast<CDialogButton*>(c.get()); b && b->IsDefault()) {
                    OnButton(b->GetId());
                    break;
                }
        } else if (m_pFocus) {
            m_pFocus->OnKeyDown(key, shift, ctrl);
        }
        break;
    }
    case plat::WM_CHAR:
        if (m_pFocus) m_pFocus->OnChar(static_cast<unsigned char>(msg.wParam));
        Invalidate();
        break;
    case plat::WM_IME_COMPOSITION:
    case plat::WM_IME_STARTCOMPOSITION:
    case plat::WM_IME_ENDCOMPOSITION:
        if (m_pFocus) m_pFocus->OnComposition();
        Invalidate();
        break;
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK: {
        const RECT close = CloseBox();
        if (x >= close.left && x < close.right && y >= close.top && y < close.bottom) {
            m_bClosePressed = true;
        } else if (CDialogControl* c = ControlAt(x, y)) {
            // Focus moves before the press is delivered, so the control already has it in
            // OnLButtonDown. Static texts take the press but leave the focus where it was.
            if (c->IsTabStop()) SetFocus(c);
            m_pPressed = c;
            c->OnLButtonDown(x, y, static_cast<uint32_t>(msg.wParam));
        }
        Invalidate();
        break;
    }
    case plat::WM_LBUTTONUP:
        if (m_bClosePressed) {
            m_bClosePressed = false;
            const RECT close = CloseBox();
            if (x >= close.left && x < close.right && y >= close.top && y < close.bottom) OnCancel();
        } else if (CDialogControl* c = m_pPressed) {
            // Cleared before the release is passed on, so no later move is treated as part of this
            // press.
            m_pPressed = nullptr;
            c->OnLButtonUp(x, y);
        }
        Invalidate();
        break;
    case plat::WM_MOUSEMOVE:
        if (m_pPressed) {
            m_pPressed->OnMouseMove(x, y);
            Invalidate();
        }
        break;
    case plat::WM_MOUSEWHEEL: {
        const int delta = static_cast<int16_t>((static_cast<uint32_t>(msg.wParam) >> 16) & 0xFFFF);
        // A movement smaller than a full notch still counts as one in its direction: with 120 to
        // the notch, 240 gives 2, 40 gives 1 and -40 gives -1.
        const int notches = delta / plat::WHEEL_DELTA != 0 ? delta / plat::WHEEL_DELTA : (delta > 0) - (delta < 0);
        CDialogControl* c = ControlAt(x, y);
        // With no control under the pointer the wheel goes to the focused one.
        if (!c) c = m_pFocus;
        if (c) c->OnWheel(notches);
        Invalidate();
        break;
    }
    case plat::WM_CLOSE: OnCloseRequest(); break;
    case plat::WM_PAINT: Invalidate(); break;
    case plat::WM_SETCURSOR:
    case plat::WM_RBUTTONDOWN:
    case plat::WM_RBUTTONUP:
    case plat::WM_RBUTTONDBLCLK: break;
    default:
        // Focus, size, the screen-mode command, movie notices: the window's, later.
        m_deferred.push_back(msg);
        break;
    }
}

int CDialog::DoModal() {
    CDisplay* d = m_pDisplay;
    if (!d || !d->GetBackBuffer() || d->m_pDirtySpans.empty() || !d->m_hDisplayWnd || !d->m_hDisplayWnd->Exists()) {
        // Reset so that an answer left from an earlier run is not returned. OnInitDialog is not
        // called on this path; the result is what OnNoMoreInput ends with, or IDCANCEL if it ends
        // nothing.
        m_bEnded = false;
        OnNoMoreInput();
        return m_bEnded ? m_nResult : IDCANCEL;
    }
    // Made before OnInitDialog, because giving an edit the focus there measures its text.
    m_pFont = std::make_unique<CGlyphFont>(d, kDialogFace, kFontSize);
    Layout();
    // Must be taken before the first Redraw, as both Redraw and Close restore the screen from it.
    m_scene.assign(d->GetBackBuffer(), d->GetBackBuffer() + static_cast<size_t>(d->m_nWidth) * d->m_nHeight);
    m_deferred.clear();
    m_nResult = 0;
    m_bEnded = false;
    m_bRunning = true;
    plat::ITextInput& input = plat::Get().TextInput();
    const bool wasTyping = input.IsActive();
    // Starts from the state found, so UpdateTextInput stops input left on by the game when the
    // first focused control wants no text.
    m_bTextInput = wasTyping;
    OnInitDialog();
    if (!m_pFocus) MoveFocus(false);
    UpdateTextInput();

    struct Sink : plat::IMessageSink {
        CDialog& dialog;
        explicit Sink(CDialog& d) : dialog(d) {}
        intptr_t WindowProc(const plat::Message& msg) override {
            dialog.HandleMessage(msg);
            return 0;
        }
    } sink(*this);
    plat::IEvents& events = plat::Get().Events();
    Redraw();
    while (!m_bEnded) {
        if (events.Pump(sink, true) == 0 && !m_bEnded) {
            // A pump that returns 0 is taken as the end of input. The hook may end the dialog with
            // its own answer; if it does not, the dialog is cancelled, so the loop cannot go on
            // without input.
            OnNoMoreInput();
            if (!m_bEnded) EndDialog(IDCANCEL);
        }
        // One redraw serves all the messages of a pump, however many of them called Invalidate.
        if (m_bRedraw && !m_bEnded) Redraw();
    }
    // Text input as it was before.
    if (wasTyping && !input.IsActive()) input.Start();
    if (!wasTyping && input.IsActive()) input.Stop();
    Close();
    return m_nResult;
}

void CDialog::Close() {
    m_bRunning = false;
    // Cleared without OnFocus calls, so a second DoModal on the same object chooses its first
    // focus afresh.
    m_pFocus = m_pPressed = nullptr;
    CDisplay& d = *m_pDisplay;
    uint32_t* bits = d.GetBackBuffer();
    if (bits && m_scene.size() == static_cast<size_t>(d.m_nWidth) * d.m_nHeight)
        std::copy(m_scene.begin(), m_scene.end(), bits);
    d.MarkDirty(RECT{0, 0, d.m_nWidth, d.m_nHeight});
    m_scene.clear();
    m_pFont.reset();
    plat::IEvents& events = plat::Get().Events();
    // Posted in the order they arrived, so the window sees the same sequence it would have had
    // without the dialog.
    for (const plat::Message& msg : m_deferred) events.Post(msg);
    m_deferred.clear();
}
