// The message page: the text the message window shows, 32 lines of runs,
// filled one run at a time while the engine steps a text line.  Here each run
// is laid out (caret, fonts, the two line-breaking rules for characters that
// may not begin a line), what changed is marked dirty, and the engine is told
// whether to wait before the next character.  The per-script read sets that
// drive skipping live here too, with the two questions the whole engine asks
// before it waits or animates: IsSkipping and AreEffectsOff.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Sjis.h"
#include "engine/Engine.h"
#include "media/GlyphFont.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"
#include "scene/PageLines.h"
#include "script/ScriptData.h"
#include "ui/ScreenParts.h"

namespace {

const char kTextAreaItem[] = "テキスト";
const char kSkipButtonItem[] = "スキップ";
const char kWaitCancelSetting[] = "ウェイトのキャンセル";
const char kOn[] = "あり";

// A line index of the page; m_nLine is 32 once the page has overflowed (and
// may come from a saved game), so every use of it as an index is checked.
bool IsPageLine(int line) { return line >= 0 && line < kPageLines; }

int ClampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

RECT Rect64(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return RECT{ClampInt(left), ClampInt(top), ClampInt(right), ClampInt(bottom)};
}

}  // namespace

int CEngine::TextFontIndex(int size) {
    if (size <= 50) return 0;
    if (size <= 75) return 1;
    if (size <= 100) return 2;
    if (size <= 150) return 3;
    return 4;
}

int CEngine::RunColor(int colour) {
    if (colour == -1) return 0;
    const uint32_t c = static_cast<uint32_t>(colour);
    return static_cast<int>(0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu));
}

RECT CEngine::GetTextArea() const { return ui::ItemRect(m_pWindowLayout.get(), kTextAreaItem); }

bool CEngine::StartsWithAnyChar(std::string_view set, std::string_view text) {
    size_t i = 0;
    while (i < set.size()) {
        // A lead byte and a following non-NUL byte are one character.
        const size_t n =
            sjis::IsLeadByte(static_cast<unsigned char>(set[i])) && i + 1 < set.size() && set[i + 1] != '\0' ? 2 : 1;
        if (text.size() >= n && text.compare(0, n, set.substr(i, n)) == 0) return true;
        i += n;
    }
    return false;
}

POINT CEngine::GetTextCaret() const {
    const RECT area = GetTextArea();
    int64_t x = area.left;
    if (IsPageLine(m_nLine))
        for (const CLogRun& run : m_lines[static_cast<size_t>(m_nLine)])
            x += ui::Measure(GetTextFont(run.m_nSize), run.m_strText).cx;
    // Each line advances by its tallest run; every line is truncated apart.
    int64_t y = area.top;
    const int lines = std::min(m_nLine, kPageLines);
    for (int i = 0; i < lines; ++i) y += PageLineAdvance(m_lines[static_cast<size_t>(i)], m_nLinePitch);
    POINT p;
    p.x = ClampInt(x);
    p.y = ClampInt(y);
    return p;
}

void CEngine::AddMessageText(const std::string& text, int size, int colour, const std::string& ruby) {
    const int color = RunColor(colour);
    if (!text.empty()) {
        const RECT wholeScreen{0, 0, g_nScreenWidth, g_nScreenHeight};
        const unsigned char first = static_cast<unsigned char>(text[0]);
        // A full page drops every run; tabs and carriage returns print nothing.
        if (!IsPageLine(m_nLine) || first == '\t' || first == '\r') {
            // nothing is placed
        } else if (first == '\n') {
            // Only a line that holds a run ends: line feeds make no blank line.
            if (!m_lines[static_cast<size_t>(m_nLine)].empty()) ++m_nLine;
        } else {
            const RECT area = GetTextArea();
            const POINT caret = GetTextCaret();
            const CGlyphFont* font = GetTextFont(size);
            const SIZE extent = ui::Measure(font, text);

            // Look ahead over the characters that follow on this row, measured
            // in this run's font: a character of the break set that would end
            // past the edge (with any hanging characters before it) takes this
            // run to the next line with it.
            bool forced = false;
            if (m_pScript && m_nPos >= 0 && m_nPos < m_pScript->GetSize()) {
                const CScriptRow* row = m_pScript->GetAt(m_nPos);
                int64_t x = int64_t{caret.x} + extent.cx;
                const int count = row ? row->GetItemCount() : 0;
                for (int i = std::max(m_nSubPos, 0); i < count; ++i) {
                    const CLineItem* item = row->GetItem(i);
                    if (!item || !item->IsCharacter()) break;
                    const std::string next = item->GetText();
                    x += ui::Measure(font, next).cx;
                    if (StartsWithAnyChar(m_strKinsokuBreak, next)) {
                        if (x > area.right) {
                            forced = true;
                            break;
                        }
                    } else if (!StartsWithAnyChar(m_strKinsoku, next)) {
                        break;
                    }
                }
            }
            // A run of the hanging set stays on the line past the right edge.
            const bool breaks =
                forced || (int64_t{caret.x} + extent.cx > area.right && !StartsWithAnyChar(m_strKinsoku, text));
            bool placed = true;
            if (breaks) {
                ++m_nLine;
                if (m_nLine >= kPageLines)
                    placed = false;
                else
                    MarkDirty(wholeScreen);
            }
            if (placed) {
                CLogRun run;
                run.m_strText = text;
                run.m_strRuby = ruby;
                run.m_nSize = size;
                run.m_nColor = color;
                m_lines[static_cast<size_t>(m_nLine)].push_back(std::move(run));
                // The caret before the break: a break has marked everything.
                MarkDirty(Rect64(caret.x, caret.y, int64_t{caret.x} + extent.cx + 2, int64_t{caret.y} + extent.cy + 2));
                if (!ruby.empty()) {
                    const SIZE r = ui::Measure(m_pFonts[0].get(), ruby);
                    const int64_t x0 = caret.x - (int64_t{r.cx} - extent.cx) / 2;
                    MarkDirty(Rect64(x0, int64_t{caret.y} - r.cy, x0 + r.cx + 2, int64_t{caret.y} + 2));
                }
            }
        }

        // Read text skips itself: entering a read page turns skipping on, an
        // unread one off; in between the player's own choice stands.
        if (m_nConfig[CONFIG_SKON] != 0 && !m_bReplay) {
            const bool read = IsRead(m_nPageStartPos);
            // The quick button shows the change at once, not when something
            // else happens to redraw its area.
            if (read != m_bPageWasRead && read != m_bSkip) {
                m_bSkip = read;
                if (m_pWindowLayout) m_pWindowLayout->MarkDirty(kSkipButtonItem);
            }
            m_bPageWasRead = read;
        }
    }

    // The wait before the next character.
    if (m_bClickCancel || IsSkipping() || m_nTextSpeedBase == 0 || m_nConfig[CONFIG_SPED] == 100)
        SetMode(MODE_RUN);
    else if (IsPageLine(m_nLine) && !m_lines[static_cast<size_t>(m_nLine)].empty())
        SetMode(MODE_TEXT);
}

void CEngine::ClearMessage(bool bLog) {
    if (bLog && (!m_lines[0].empty() || m_nLine != 0)) {
        PushLogPage();
        MarkRead(m_nPageStartPos);
        m_nPageStartPos = m_nPos;
    }
    m_nLine = 0;
    MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight});
    for (CLogLine& line : m_lines) line.clear();
}

void CEngine::MarkRead(int row) {
    auto it = m_mapScriptReadFlags.find(m_strScript);
    if (it == m_mapScriptReadFlags.end())
        it = m_mapScriptReadFlags.emplace(m_strScript, CFlagBits(kReadSetInitialBits)).first;
    // Rows beyond the flag sets' bound are never scripts' rows; they would
    // only ask for an unbounded allocation.
    if (row < 0 || row >= CFlagBits::kMaxBits) return;
    CFlagBits& set = it->second;
    const size_t byte = static_cast<size_t>(row) / 8;
    if (row >= set.m_nBits || byte >= set.m_bits.size()) {
        // The capacity doubles until it exceeds the row.  A set read from a
        // file may hold no bits, or fewer bytes than its count says: it grows
        // from one bit, and the buffer always gets the whole capacity.
        int64_t capacity = std::max(set.m_nBits, 1);
        while (capacity <= row) capacity *= 2;
        std::vector<uint8_t> grown(static_cast<size_t>((capacity + 7) / 8), 0);
        std::copy_n(set.m_bits.begin(), std::min(set.m_bits.size(), grown.size()), grown.begin());
        set.m_bits.swap(grown);
        set.m_nBits = static_cast<int>(capacity);
    }
    set.m_bits[byte] |= static_cast<uint8_t>(1u << (row % 8));
}

bool CEngine::IsRead(int row) const {
    auto it = m_mapScriptReadFlags.find(m_strScript);
    return it != m_mapScriptReadFlags.end() && it->second.Test(row);
}

bool CEngine::IsSkipping() {
    if (m_bDemo) return false;
    if (m_bOpeningScript) return false;
    if (m_nMode == MODE_CHOICE || m_nMode == MODE_CLICK_REGIONS) return false;
    if (m_pScreen) return false;
    if (m_pSkipToScript) return true;
    if (m_nMode == MODE_TIMED_WAIT && m_bForceWait) return false;
    if (m_bClickCancel && GetParameter(kWaitCancelSetting) == kOn) return true;
    if (!m_bSkip && !plat::Get().Keys().IsCtrlDown()) return false;
    if (m_nConfig[CONFIG_SKNW] != 0) return true;
    return IsRead(m_nPageStartPos);
}

bool CEngine::AreEffectsOff() { return m_nConfig[CONFIG_SKEF] != 0 && !m_bDemo; }
