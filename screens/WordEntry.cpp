// Word entry, state 4 of the icon screen: a katakana word typed through the
// input method, on the kana keyboard panel or picked from the list of
// earlier words (the history of decided words or the registered ones).
// Deciding stores the word in g_strWordInput and adds it to the history.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "base/Number.h"
#include "base/Sjis.h"
#include "media/GlyphFont.h"
#include "screens/IconSelectScreen.h"
#include "screens/ScreenKit.h"
#include "ui/ScreenParts.h"

namespace {

// Index into the engine's m_pFonts, used by BuildWordEntry.
constexpr int kFont75 = 1;
constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kCompositionColour = 0xFFC0C0C0;
constexpr size_t kHistoryCap = 300;
constexpr size_t kRegisteredCap = 30;
// Limits only the matches taken from the history; the registered words are shown in full and have
// their own cap.
constexpr size_t kCandidateCap = 30;
constexpr int kGridColumns = 12, kGridRows = 5;
// Bits of g_nWordPanelFlags. The first two show a panel, while 4 only chooses what the list panel
// holds, so 5 means the list is open on the registered words.
constexpr uint32_t kPanelList = 1, kPanelKana = 2, kPanelRegistered = 4;

// The kana keyboard, row by row from column 0; "　" is a blank cell.
const char KANA_GRID[] =
    "ァャワラヤマハナタサカア"
    "ィュヲリ　ミヒニチシキイ"
    "ゥョンルユムフヌツスクウ"
    "ェ゛ッレ　メヘネテセケエ"
    "ォ゜ーロヨモホノトソコオ";
// The voiced and semi-voiced forms by position.
const char KANA_PLAIN[] = "カキクケコサシスセソタチツテトハヒフヘホウ";
// Position for position the partner of KANA_PLAIN: カ and ガ are both at 0, ウ and ヴ both at 20.
const char KANA_VOICED[] = "ガギグゲゴザジズゼゾダヂヅデドバビブベボヴ";
// A full-width blank marks a kana without a semi-voiced form and keeps パ at position 15, the place
// of ハ and バ.
const char KANA_SEMIVOICED[] = "　　　　　　　　　　　　　　　パピプペポ　";
constexpr int kVoicedCount = 21;
// The characters accepted, by position (the half-width list holds bytes).
const char KATAKANA_LIST[] =
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン"
    "ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポヴァィゥェォャュョッー";
// Parallel to KATAKANA_LIST. う stands a second time in the place of ヴ; Find2 returns the first
// match, so a typed う becomes ウ.
const char HIRAGANA_LIST[] =
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
    "がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽうぁぃぅぇぉゃゅょっー";
// The spaces fill positions 46 to 71, the voiced kana, which have no single-byte form.
const char HALFWIDTH_KANA_LIST[] =
    "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ"
    "                          "
    "ｧｨｩｪｫｬｭｮｯｰ";
constexpr int kAcceptedCount = 82;
// The three lists are used with one shared position, so a missing character would shift the
// conversions after it. The check also fails if the literals are compiled in an encoding where a
// kana is not two bytes.
static_assert(sizeof KATAKANA_LIST - 1 == 2 * kAcceptedCount && sizeof HIRAGANA_LIST - 1 == 2 * kAcceptedCount &&
              sizeof HALFWIDTH_KANA_LIST - 1 == kAcceptedCount);
static_assert(sizeof KANA_GRID - 1 == 2 * kGridColumns * kGridRows && sizeof KANA_PLAIN - 1 == 2 * kVoicedCount &&
              sizeof KANA_VOICED - 1 == 2 * kVoicedCount && sizeof KANA_SEMIVOICED - 1 == 2 * kVoicedCount);

// Stands both for an empty key of the grid and for a missing semi-voiced form.
const char kBlank[] = "　";

// p counts characters, not bytes: p = 3 gives bytes 6 and 7. The view points into the table and
// has no terminator after its two bytes.
std::string_view Char2(const char* table, int p) { return std::string_view(table + 2 * p, 2); }

// The first position of a double-byte character in a table of n, or -1.
int Find2(const char* table, int n, std::string_view ch) {
    // Stepping by whole characters keeps a trail byte and the next lead byte from being taken for
    // a match.
    for (int p = 0; p < n; ++p)
        if (Char2(table, p) == ch) return p;
    return -1;
}

// The most recent first, no duplicates, at most cap.
void PushFront(std::vector<std::string>& list, const std::string& word, size_t cap) {
    // word must not refer to an element of list, because the erase would move or destroy it before
    // the insert.
    std::erase(list, word);
    list.insert(list.begin(), word);
    if (list.size() > cap) list.resize(cap);
}

RECT Placed(const CSceneLayout* layout, const char* name) { return CIconSelectScreen::PlacedRect(layout, name); }
// A null layout is never hit; Placed itself passes the pointer on unchecked.
bool Hit(const CSceneLayout* layout, const char* name, int x, int y) {
    return layout && Placed(layout, name).Contains(x, y);
}
bool Shown(uint32_t bit) { return (static_cast<uint32_t>(g_nWordPanelFlags) & bit) != 0; }

}  // namespace

void CapWordLists() {
    // The size test matters: resize alone would fill a shorter list with empty words. The cut
    // takes the end of the list, where PushFront leaves the oldest words.
    if (g_astrWordHistory.size() > kHistoryCap) g_astrWordHistory.resize(kHistoryCap);
    if (g_astrRegisteredWords.size() > kRegisteredCap) g_astrRegisteredWords.resize(kRegisteredCap);
}

void CIconSelectScreen::BuildWordEntry() {
    m_pInputPanel = std::make_unique<CSceneLayout>(m_pEngine, ResolvePath("system\\vd\\keyboard0.scn"));
    m_pListPanel = std::make_unique<CSceneLayout>(m_pEngine, ResolvePath("system\\vd\\keyboard1.scn"));
    m_pKanaPanel = std::make_unique<CSceneLayout>(m_pEngine, ResolvePath("system\\vd\\keyboard3.scn"));
    // Borrowed from the engine, not owned. The code below accepts a null font and then neither
    // measures nor draws text.
    m_pFont = m_pEngine->m_pFonts[kFont75].get();
    // The layout decides how many rows are visible: rows are counted from 0 until a name is
    // missing, so items 0 to 4 give 5 rows and a gap in the numbering ends the count.
    m_nListRows = 0;
    while (m_pListPanel->FindItem(num::FormatInt("履歴カーソル%d", m_nListRows)) >= 0) ++m_nListRows;
    RebuildCandidates();
}

void CIconSelectScreen::StartWordEntry() {
    if (!HasWordEntry()) return;
    // 1. The input method serves this screen while it is in word entry.
    plat::Get().TextInput().Start();
    // Must be set before SetInputText and LayoutKeyboards, since UpdateCompositionWindow does
    // nothing while it is false.
    m_bTextInput = true;
    // Forgets half a character left from an earlier entry, which would otherwise pair with the
    // first byte typed now.
    m_chLeadByte = 0;
    SetInputText("");
    LayoutKeyboards();
    // Comes after LayoutKeyboards, which moves the panel and with it the rectangle of the button.
    MoveCursorTo(Placed(m_pInputPanel.get(), "決定"));
}

void CIconSelectScreen::EndWordEntry() {
    // Makes a second call harmless and keeps Stop from running without a matching Start.
    if (!m_bTextInput) return;
    plat::Get().TextInput().Stop();
    m_bTextInput = false;
}

void CIconSelectScreen::SetInputText(const std::string& text) {
    // Copied first because text may be an element of m_astrCandidates, which RebuildCandidates
    // clears; it must not be used after that call.
    g_strWordInput = text;
    UpdateCompositionWindow();
    // The registered words do not depend on the typed word, so that list keeps its cursor and
    // scroll position.
    if (!Shown(kPanelRegistered)) RebuildCandidates();
    ui::WholeScreenDirty(*m_pEngine);
}

// Takes exactly two bytes from ch, which needs no terminator. Returns false and leaves the word as
// it was when the longer text would not fit the input box or there is no font to measure it.
bool CIconSelectScreen::AppendChar(const char* ch) {
    const std::string text = g_strWordInput + std::string(ch, 2);
    const RECT box = m_pInputPanel->GetItemRect("入力");
    if (!m_pFont || m_pFont->MeasureText(text).cx > box.Width()) return false;
    SetInputText(text);
    return true;
}

void CIconSelectScreen::DeleteLastChar() {
    // By characters: a word from the lists may hold a single byte.
    std::string text = g_strWordInput;
    // Ends up as the byte offset where the last character starts: for アイ the offsets are 0 and 2,
    // so cutting at 2 leaves ア. An empty word stays empty.
    size_t last = 0;
    sjis::ForEachChar(text, [&](size_t i, size_t) { last = i; });
    text.resize(text.empty() ? 0 : last);
    SetInputText(text);
}

// Finds the last character in one of the three form tables and replaces it with the wanted form at
// the same position. ハ and バ are both at 15, so the semi-voiced mark turns either into パ. A
// character in none of the tables stays unchanged.
void CIconSelectScreen::ApplyVoicedMark(bool bSemiVoiced) {
    const std::string& word = g_strWordInput;
    if (word.size() < 2) return;
    const std::string_view last = std::string_view(word).substr(word.size() - 2);
    const char* target = bSemiVoiced ? KANA_SEMIVOICED : KANA_VOICED;
    for (const char* table : {KANA_PLAIN, KANA_VOICED, KANA_SEMIVOICED}) {
        for (int p = 0; p < kVoicedCount; ++p) {
            // A blank target means the form does not exist: カ with the semi-voiced mark is left
            // alone.
            if (Char2(table, p) != last || Char2(target, p) == kBlank) continue;
            // The new text is complete before SetInputText overwrites the word that last points
            // into, so last must not be read afterwards; the return ensures that.
            SetInputText(word.substr(0, word.size() - 2) + std::string(Char2(target, p)));
            return;
        }
    }
}

void CIconSelectScreen::RebuildCandidates() {
    m_astrCandidates.clear();
    // Cursor and scroll position are indices into the old list and would point at other words, or
    // past the end, in the new one.
    m_nListCursor = -1;
    m_nListTop = 0;
    if (Shown(kPanelRegistered)) {
        m_astrCandidates = g_astrRegisteredWords;
    } else {
        // 3. The word's characters begin the entry; its last one may stand
        // voiced or semi-voiced there.
        const std::string& word = g_strWordInput;
        const size_t L = word.size();
        // p is -1 unless the last character has a voiced form. Typing カ thus also finds words
        // starting with ガ, but typing ガ finds only ガ.
        const int p = L >= 2 ? Find2(KANA_PLAIN, kVoicedCount, std::string_view(word).substr(L - 2)) : -1;
        for (const std::string& entry : g_astrWordHistory) {
            // The history runs from newest to oldest, so stopping here keeps the most recent
            // matches. An empty word matches each entry and lists the newest 30.
            if (m_astrCandidates.size() >= kCandidateCap) break;
            // Besides being no match, a shorter entry would make the substr below start past its
            // end.
            if (entry.size() < L) continue;
            bool match = true;
            for (size_t i = 0; i < L && match; i += 2) {
                const std::string_view a = std::string_view(word).substr(i, 2),
                                       b = std::string_view(entry).substr(i, 2);
                match =
                    a == b || (i + 2 >= L && p >= 0 && (b == Char2(KANA_VOICED, p) || b == Char2(KANA_SEMIVOICED, p)));
            }
            if (match) m_astrCandidates.push_back(entry);
        }
    }
    if (m_pListPanel) m_pListPanel->MarkDirty(nullptr);
}

// bits is one of the kPanel flags. The panels are stacked, so opening or closing one changes the
// positions and the whole layout is redone.
void CIconSelectScreen::TogglePanel(int bits) {
    g_nWordPanelFlags ^= bits;
    LayoutKeyboards();
    ui::WholeScreenDirty(*m_pEngine);
    m_pEngine->PlaySystemSE("スイッチSE");
    // Cleared on opening as well as closing, so a caller that wants a row selected must set the
    // cursor after this call.
    if (bits == static_cast<int>(kPanelList)) m_nListCursor = -1;
}

void CIconSelectScreen::SetHistoryCursor(int index) {
    const int count = static_cast<int>(m_astrCandidates.size());
    // Stops at the last word; with an empty list the index becomes -1, no selection.
    index = std::min(index, count - 1);
    if (index == m_nListCursor) return;
    m_nListCursor = index;
    m_pListPanel->MarkDirty(nullptr);
    if (index >= 0) {
        // Scrolls just far enough to show the row. With 5 rows and top 0, index 5 gives top 1;
        // with top 4, index 2 gives top 2; a row already visible leaves top unchanged.
        const int top = std::min(std::max(m_nListTop, index - m_nListRows + 1), index);
        // false, because the cursor set just above has to survive the scroll.
        SetHistoryScroll(top, false);
    }
}

bool CIconSelectScreen::SetHistoryScroll(int top, bool bResetCursor) {
    // With 8 words in 5 rows top may run from 0 to 3; a list that fits has only 0.
    const int most = std::max(static_cast<int>(m_astrCandidates.size()) - m_nListRows, 0);
    top = std::clamp(top, 0, most);
    if (top == m_nListTop) return false;
    m_nListTop = top;
    m_pListPanel->MarkDirty(nullptr);
    // The selected row may have left the view, so scrolling by itself drops the selection.
    if (bResetCursor) m_nListCursor = -1;
    return true;
}

void CIconSelectScreen::LayoutKeyboards() {
    // 1. Under the target, or where the script asked.
    const POINT& point = g_ptRiddleTarget[m_bWordOnly ? 0 : std::clamp(m_nTarget, 0, kIconTargets - 1)];
    int px = point.x, py = point.y;
    // Both coordinates at -1 mean that no place was given, and the panels go centred below the
    // target rectangle.
    if (point.x == -1 && point.y == -1) {
        px = (m_rcTarget.left + m_rcTarget.right) / 2;
        py = m_rcTarget.bottom;
    }
    const int w0 = m_pInputPanel->GetWidth(), h0 = m_pInputPanel->GetHeight();
    // Only the visible panels count, so the stack moves up just as far as it needs.
    int H = h0;
    if (Shown(kPanelKana)) H += m_pKanaPanel->GetHeight();
    if (Shown(kPanelList)) H += m_pListPanel->GetHeight();
    // 3. The right edge wins over the left one.
    const int x = std::min(std::max(px - w0 / 2, 0), g_nScreenWidth - w0);
    // Keeps the bottom of the stack on the screen: with a screen height of 600, a stack of 200 and
    // py 500, y becomes 400.
    const int y = std::min(py, g_nScreenHeight - H);
    m_pInputPanel->SetPosition(x, y);
    int below = y + h0;
    if (Shown(kPanelKana)) {
        m_pKanaPanel->SetPosition(x, below);
        below += m_pKanaPanel->GetHeight();
    }
    if (Shown(kPanelList)) m_pListPanel->SetPosition(x, below);
    // The input box has moved, so the input method's position has to follow it.
    UpdateCompositionWindow();
}

// Gives the input method a one-pixel-wide rectangle at the end of the word, as tall as the font.
// It has to run after each change of the word or of the panel position.
void CIconSelectScreen::UpdateCompositionWindow() {
    if (!m_bTextInput || !m_pFont) return;
    const RECT box = Placed(m_pInputPanel.get(), "入力");
    const int x = box.left + m_pFont->MeasureText(g_strWordInput).cx;
    plat::Get().TextInput().SetRect(RECT{x, box.top, x + 1, box.top + m_pFont->GetSize()});
}

void CIconSelectScreen::OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t) {
    if (m_nMode != 4) return;
    if (message == plat::WM_IME_COMPOSITION) {
        // The composition is not stored here; DrawWordEntry asks the input method for it, so a
        // repaint of the box is enough.
        m_pEngine->MarkDirty(Placed(m_pInputPanel.get(), "入力"));
        return;
    }
    if (message != plat::WM_CHAR) return;
    // A double-byte character arrives as two messages, so its first byte waits for the second. The
    // test runs only while none is waiting, because a trail byte may also lie in the lead byte
    // range.
    if (m_chLeadByte == 0 && wParam <= 0xFF && sjis::IsLeadByte(static_cast<unsigned char>(wParam))) {
        m_chLeadByte = static_cast<unsigned char>(wParam);
        return;
    }
    if (wParam == 8) {
        DeleteLastChar();
        return;
    }
    if (wParam > 0xFF) return;
    const char byte = static_cast<char>(wParam);
    // 4. Hiragana become katakana; kanji, symbols and letters are dropped.
    if (m_chLeadByte != 0) {
        const char pair[2] = {static_cast<char>(m_chLeadByte), byte};
        // Cleared before the lookup, so a dropped character leaves nothing behind for the next
        // one.
        m_chLeadByte = 0;
        int p = Find2(KATAKANA_LIST, kAcceptedCount, std::string_view(pair, 2));
        if (p < 0) p = Find2(HIRAGANA_LIST, kAcceptedCount, std::string_view(pair, 2));
        // Both lookups give a position in the same order, so あ, position 0 of the hiragana, is
        // stored as ア. A character that no longer fits the box is dropped without notice.
        if (p >= 0) AppendChar(KATAKANA_LIST + 2 * p);
        return;
    }
    // 5. Half-width kana, and their voiced marks.
    const unsigned char b = static_cast<unsigned char>(byte);
    // Half-width voiced marks come as characters of their own after the kana: ｶ followed by ﾞ
    // first appends カ and then turns it into ガ.
    if (b == 0xDE) {
        ApplyVoicedMark(false);
    } else if (b == 0xDF) {
        ApplyVoicedMark(true);
    } else if (b != 0x20) {
        // The space had to be excluded above: the list's filler spaces would match it at position
        // 46 and append ガ.
        const char* at = static_cast<const char*>(std::memchr(HALFWIDTH_KANA_LIST, byte, kAcceptedCount));
        if (at) AppendChar(KATAKANA_LIST + 2 * (at - HALFWIDTH_KANA_LIST));
    }
}

// Carries out the input collected in m_nInputFlags, whether it comes from the keyboard or from a
// button that WordEntryLButtonDown turned into flags. List movement is handled first, then decide
// or cancel acts on the resulting cursor.
void CIconSelectScreen::StepWordEntry() {
    CEngine& e = *m_pEngine;
    const uint32_t in = m_nInputFlags;
    const int count = static_cast<int>(m_astrCandidates.size());
    // 1. The caret blinks.
    if (m_pFont) {
        const RECT box = Placed(m_pInputPanel.get(), "入力");
        const int x = box.left + m_pFont->MeasureText(g_strWordInput).cx;
        // Drawing takes the blink from the clock, so the caret's area has to be repainted at each
        // step even when nothing was typed. The width of 2 matches the caret in DrawWordEntry.
        e.MarkDirty(RECT{x, box.top, x + 2, box.bottom});
    }
    // 2. The list.
    if (Shown(kPanelList)) {
        if (in & INPUT_LIST_UP) {
            // At the top a further step up closes the list, except when it comes from a click on
            // the up button.
            if (m_nListTop > 0)
                SetHistoryScroll(m_nListTop - 1, true);
            else if (!(in & INPUT_MOUSE))
                TogglePanel(kPanelList);
        } else if (in & INPUT_LIST_DOWN) {
            // At the end of the list the clamp in SetHistoryScroll makes this do nothing.
            SetHistoryScroll(m_nListTop + 1, true);
        } else if (in & INPUT_UP) {
            // From the first row, or with no row selected, moving up closes the list.
            if (m_nListCursor > 0)
                SetHistoryCursor(m_nListCursor - 1);
            else
                TogglePanel(kPanelList);
        } else if (in & INPUT_DOWN) {
            // Starts at row 0 when nothing is selected, since the cursor is then -1, and stays on
            // the last word at the end.
            SetHistoryCursor(m_nListCursor + 1);
        } else if (in & (INPUT_LEFT | INPUT_RIGHT)) {
            // There are only two lists, so left and right both switch to the other one.
            g_nWordPanelFlags ^= kPanelRegistered;
            RebuildCandidates();
            e.PlaySystemSE("スイッチSE");
        }
    } else if (in & INPUT_LIST_DOWN) {
        TogglePanel(kPanelList);
    } else if (in & INPUT_DOWN) {
        // The order counts: TogglePanel clears the cursor, and only then can the first word be
        // selected.
        TogglePanel(kPanelList);
        SetHistoryCursor(0);
    }
    // count may belong to the list shown before a switch, but the switch has set the cursor to -1,
    // so the old value cannot let a wrong index through.
    const bool onCandidate = Shown(kPanelList) && m_nListCursor >= 0 && m_nListCursor < count;
    if (in & INPUT_DECIDE) {
        // A keyboard decide on a selected row only copies that word into the box. With the history
        // shown, the copy also rebuilds the list and clears the cursor, so the next decide
        // confirms the word. A mouse decide comes from the button and goes straight to confirming.
        if ((in & INPUT_KEYBOARD) && onCandidate) {
            SetInputText(m_astrCandidates[static_cast<size_t>(m_nListCursor)]);
            e.PlaySystemSE("決定SE");
        } else if (!g_strWordInput.empty()) {
            PushFront(g_astrWordHistory, g_strWordInput, kHistoryCap);
            SetMode(5);
            e.PlaySystemSE("決定SE");
        }
    } else if (in & INPUT_CANCEL) {
        // The first keyboard cancel only gives up the selected row; the next one leaves word
        // entry.
        if ((in & INPUT_KEYBOARD) && onCandidate) {
            SetHistoryCursor(-1);
            e.PlaySystemSE("キャンセルSE");
        } else if (m_bWordOnly) {
            // With only a word asked for, a cancel ends in mode 5 like a decided word and reports
            // itself through this text. It is not added to the history.
            SetInputText("CANCEL");
            SetMode(5);
            e.PlaySystemSE("キャンセルSE");
        } else {
            SetMode(2);
            MoveCursorTo(m_rcTarget);
            e.PlaySystemSE("キャンセルSE");
        }
    }
}

void CIconSelectScreen::WordEntryMouseMove(int x, int y) {
    // 1. The hover pictures.
    for (const char* item : {"履歴", "キーボード", "削除", "クリア", "決定"}) m_pInputPanel->MarkDirty(item);
    if (Shown(kPanelKana)) m_pKanaPanel->MarkDirty("文字");
    if (!Shown(kPanelList)) return;
    for (const char* item : {"履歴", "単語", "登録", "上", "下"}) m_pListPanel->MarkDirty(item);
    const int count = static_cast<int>(m_astrCandidates.size());
    const int scroll = m_pListPanel->FindItem("スクロール");
    const CImageBuffer* thumb = scroll >= 0 ? m_pListPanel->GetItemImage(scroll) : nullptr;
    // 2. A thumb drag.
    if (plat::Get().Cursor().HasCapture()) {
        const RECT track = Placed(m_pListPanel.get(), "スクロール");
        // The thumb must have room to move, because that distance is the divisor below.
        if (thumb && count > m_nListRows && track.Height() > thumb->m_nOrigHeight) {
            // Number of scroll steps. With 15 words in 5 rows it is 10; for a track of height 220
            // at top 100, a thumb of 20 and a drag offset of 10, y = 210 gives 100 * 10 / 200 = 5.
            const int64_t span = int64_t{count} - m_nListRows;
            const int64_t top = std::clamp<int64_t>(
                (int64_t{y} - m_nDragOffset - track.top) * span / (track.Height() - thumb->m_nOrigHeight), 0, span);
            if (top != m_nListTop) {
                m_nListTop = static_cast<int>(top);
                m_pListPanel->MarkDirty(nullptr);
                m_nListCursor = -1;
            }
        }
        // During a drag the rows under the pointer are not selected.
        return;
    }
    // 3. The hovered row.
    int cursor = -1;
    // Rows beyond the last word are ignored, and a pointer outside the rows leaves -1, which also
    // ends a selection made by keyboard.
    for (int r = 0; r < m_nListRows; ++r)
        if (m_nListTop + r < count && Hit(m_pListPanel.get(), num::FormatInt("履歴カーソル%d", r).c_str(), x, y))
            cursor = m_nListTop + r;
    cursor = std::min(cursor, count - 1);
    // A hovered row is already visible, so this never scrolls the list under the pointer.
    if (cursor != m_nListCursor) SetHistoryCursor(cursor);
}

void CIconSelectScreen::WordEntryLButtonDown(int x, int y) {
    CEngine& e = *m_pEngine;
    CSceneLayout* input = m_pInputPanel.get();
    // 1., 2.
    if (Hit(input, "履歴", x, y)) {
        // Returns at once because the toggle may have moved the panels, and the point would be
        // tested against new positions.
        TogglePanel(kPanelList);
        return;
    }
    if (Hit(input, "キーボード", x, y)) {
        TogglePanel(kPanelKana);
        return;
    }
    if (Hit(input, "削除", x, y)) {
        DeleteLastChar();
        e.PlaySystemSE("キャンセルSE");
    }
    if (Hit(input, "クリア", x, y)) {
        SetInputText("");
        e.PlaySystemSE("キャンセルSE");
    }
    // Only raises flags; StepWordEntry does the deciding, so mouse and keyboard share one path.
    if (Hit(input, "決定", x, y)) m_nInputFlags |= INPUT_MOUSE | INPUT_DECIDE;
    // 6. A key of the kana keyboard.
    if (Shown(kPanelKana) && Hit(m_pKanaPanel.get(), "文字", x, y)) {
        const RECT r = Placed(m_pKanaPanel.get(), "文字");
        // Scales the point to a cell: in a panel 240 wide, 50 pixels from the left give 50 * 12 /
        // 240 = column 2, which is ワ in row 0.
        const int column = (x - r.left) * kGridColumns / r.Width(), row = (y - r.top) * kGridRows / r.Height();
        const std::string_view c = Char2(KANA_GRID, row * kGridColumns + column);
        if (c == "゛") {
            ApplyVoicedMark(false);
            e.PlaySystemSE("決定SE");
        } else if (c == "゜") {
            ApplyVoicedMark(true);
            e.PlaySystemSE("決定SE");
        } else if (c != kBlank) {
            AppendChar(c.data());
            e.PlaySystemSE("決定SE");
        }
    }
    // 7. The list.
    if (!Shown(kPanelList)) return;
    CSceneLayout* list = m_pListPanel.get();
    const int count = static_cast<int>(m_astrCandidates.size());
    const int row = m_nListCursor - m_nListTop;
    // The cursor comes from the last mouse move or from the keyboard, so the click counts only if
    // it really lies on that row.
    if (m_nListCursor >= 0 && m_nListCursor < count && row >= 0 && row < m_nListRows &&
        Hit(list, num::FormatInt("履歴カーソル%d", row).c_str(), x, y)) {
        SetInputText(m_astrCandidates[static_cast<size_t>(m_nListCursor)]);
        e.PlaySystemSE("決定SE");
    }
    if (Hit(list, "履歴", x, y)) {
        // Sets or clears the bit instead of flipping it, so clicking the list already shown does
        // not switch away from it.
        g_nWordPanelFlags &= ~static_cast<int>(kPanelRegistered);
        RebuildCandidates();
        e.PlaySystemSE("スイッチSE");
    }
    if (Hit(list, "単語", x, y)) {
        g_nWordPanelFlags |= kPanelRegistered;
        RebuildCandidates();
        e.PlaySystemSE("スイッチSE");
    }
    if (Hit(list, "登録", x, y) && Shown(kPanelRegistered) && !g_strWordInput.empty()) {
        PushFront(g_astrRegisteredWords, g_strWordInput, kRegisteredCap);
        // Needed here because the candidates are a copy of the registered words.
        RebuildCandidates();
        e.PlaySystemSE("決定SE");
    }
    if (Hit(list, "上", x, y)) m_nInputFlags |= INPUT_MOUSE | INPUT_LIST_UP;
    if (Hit(list, "下", x, y)) m_nInputFlags |= INPUT_MOUSE | INPUT_LIST_DOWN;
    const int scroll = list->FindItem("スクロール");
    const CImageBuffer* thumb = scroll >= 0 ? list->GetItemImage(scroll) : nullptr;
    if (thumb && count > m_nListRows && Hit(list, "スクロール", x, y)) {
        const RECT track = Placed(list, "スクロール");
        const int64_t travel = int64_t{track.Height()} - thumb->m_nOrigHeight;
        // Distance from the top of the thumb to the pointer. With the track at 100, a travel of
        // 200, 15 words in 5 rows and top 5, the thumb is at 200, so a click at 210 stores 10.
        // WordEntryMouseMove subtracts it, which keeps the thumb from jumping.
        m_nDragOffset = static_cast<int>(y - (track.top + travel * m_nListTop / (count - m_nListRows)));
        // The capture is also what tells WordEntryMouseMove that a drag is going on.
        plat::Get().Cursor().SetCapture();
    }
}

void CIconSelectScreen::DrawWordEntry(int mouseX, int mouseY) {
    CEngine& e = *m_pEngine;
    CSceneLayout* input = m_pInputPanel.get();
    if (!input) return;
    auto hovered = [&](CSceneLayout* layout, const char* name) { return Hit(layout, name, mouseX, mouseY); };
    // 1. The box with the word, the composition and the caret.
    input->Draw("");
    const RECT box = Placed(input, "入力");
    int caretX = box.left;
    if (m_pFont) {
        m_pFont->DrawString(box.left, box.top, g_strWordInput, kWhite);
        caretX += m_pFont->MeasureText(g_strWordInput).cx;
        const std::string composition = m_bTextInput ? plat::Get().TextInput().Composition() : std::string();
        if (!composition.empty()) {
            const int w = m_pFont->MeasureText(composition).cx;
            m_pFont->DrawString(caretX, box.top, composition, kCompositionColour);
            // A one-pixel line along the bottom of the box underlines the text not yet committed.
            e.FillColorRect(RECT{caretX, box.bottom - 1, caretX + w, box.bottom}, kCompositionColour);
        }
        // Tests a single bit of the tick count, so the caret is on for 512 ticks and off for the
        // next 512.
        if (plat::Get().Clock().GetTickCount() & 0x200)
            e.FillColorRect(RECT{caretX, box.top, caretX + 2, box.top + m_pFont->MeasureText(" ").cy}, kWhite);
    }
    // 2. The input panel's toggles and buttons.
    auto toggle = [&](CSceneLayout* layout, const char* name, bool on, const char* onHover, const char* onIdle) {
        if (hovered(layout, name))
            layout->Draw(on ? onHover : name);
        else if (on)
            layout->Draw(onIdle);
    };
    // Hovering draws the third picture when the toggle is on and the plain one when it is off.
    // Without hovering only a toggle that is on is drawn; otherwise the panel's own picture shows.
    toggle(input, "履歴", Shown(kPanelList), "履歴トグル選択", "履歴トグル");
    toggle(input, "キーボード", Shown(kPanelKana), "キーボードトグル選択", "キーボードトグル");
    for (const char* button : {"削除", "クリア", "決定"})
        if (hovered(input, button)) input->Draw(button);
    // 3. The list.
    if (Shown(kPanelList)) {
        CSceneLayout* list = m_pListPanel.get();
        const bool registered = Shown(kPanelRegistered);
        const int count = static_cast<int>(m_astrCandidates.size());
        list->Draw("");
        toggle(list, "履歴", !registered, "履歴トグル選択", "履歴トグル");
        toggle(list, "単語", registered, "単語トグル選択", "単語トグル");
        // The same condition under which a click registers the word; otherwise the grey button is
        // drawn.
        if (registered && !g_strWordInput.empty()) {
            if (hovered(list, "登録")) list->Draw("登録");
        } else {
            list->Draw("登録グレイ");
        }
        // The arrow lights up only while there is something to scroll to in its direction.
        if (hovered(list, "上") && m_nListTop > 0) list->Draw("上");
        if (hovered(list, "下") && m_nListTop < count - m_nListRows) list->Draw("下");
        const int scroll = list->FindItem("スクロール");
        CImageBuffer* thumb = scroll >= 0 ? list->GetItemImage(scroll) : nullptr;
        if (thumb && count > m_nListRows) {
            const RECT track = Placed(list, "スクロール");
            const int64_t travel = int64_t{track.Height()} - thumb->m_nOrigHeight;
            // Must stay the same formula as in WordEntryLButtonDown, or the thumb would be grabbed
            // at another place than it is drawn.
            const int y = static_cast<int>(track.top + travel * m_nListTop / (count - m_nListRows));
            thumb->Blit(track.left, y, thumb->m_nOrigWidth, thumb->m_nOrigHeight, 0, 0, kWhite);
        }
        for (int r = 0; r < m_nListRows && m_nListTop + r < count; ++r) {
            const std::string row = num::FormatInt("履歴カーソル%d", r);
            // Drawn before the text so that the word stays on top of the highlight.
            if (m_nListTop + r == m_nListCursor) list->Draw(row.c_str());
            const RECT rr = Placed(list, row.c_str());
            if (m_pFont)
                m_pFont->DrawString(rr.left, rr.top, m_astrCandidates[static_cast<size_t>(m_nListTop + r)], kWhite);
        }
    }
    // 4. The kana keyboard with the hovered key.
    if (Shown(kPanelKana)) {
        CSceneLayout* kana = m_pKanaPanel.get();
        kana->Draw("");
        const RECT r = Placed(kana, "文字");
        const int cursor = kana->FindItem("カーソル");
        CImageBuffer* image = cursor >= 0 ? kana->GetItemImage(cursor) : nullptr;
        if (image && r.Contains(mouseX, mouseY)) {
            const int column = (mouseX - r.left) * kGridColumns / r.Width();
            const int row = (mouseY - r.top) * kGridRows / r.Height();
            const CSceneItem& item = kana->GetItem(cursor);
            // Limits the copy to what both the item's rectangle and the picture offer beyond the
            // source offset.
            const int w = std::min(item.m_rcPos.Width() - item.m_nSrcX, image->m_nOrigWidth - item.m_nSrcX);
            const int h = std::min(item.m_rcPos.Height() - item.m_nSrcY, image->m_nOrigHeight - item.m_nSrcY);
            // Multiplies before dividing so that rounding does not add up over the cells: at width
            // 250, column 5 starts at 104, while five cells of 20 would end at 100.
            image->Blit(r.left + column * r.Width() / kGridColumns, r.top + row * r.Height() / kGridRows, w, h,
                        item.m_nSrcX, item.m_nSrcY, kWhite);
        }
    }
}
