// The log screen (system screen 7): the backlog's pages as rows of the log
// layout ("ログ%d", "名前%d", "テキスト%d", "ボイス%d"), with a cursor page, a
// scroll bar drawn in "スクロール" (arrows, page areas and a thumb to drag),
// the keys and the wheel.  Deciding on a page replays its voice.  The log
// layout follows the window type of the page under the cursor: a page of the
// other type is shown as "‥‥‥" until it is selected and decided.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "base/Number.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/GlyphFont.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"
#include "ui/ScreenParts.h"

namespace {

constexpr int kFont50 = 0, kFont100 = 2;
constexpr ARGB kTrack = 0x80C0C0C0u, kThumb = 0xFFC0C0C0u, kArrow = 0xFFFFFFFFu;
constexpr ARGB kCursorStrong = 0x800000FFu, kCursorWeak = 0x400000FFu;
constexpr int kArrowGlyph = 12;  // the arrows are placed for a 12-pixel glyph whatever the font size

int PageCount(const CEngine& e) { return static_cast<int>(e.m_backlog.size()); }

const CLogPage& Page(const CEngine& e, int index) { return *std::next(e.m_backlog.begin(), index); }

RECT LogItem(const CEngine& e, const char* format, int row) {
    return ui::ItemRect(e.m_pLogLayout.get(), num::FormatInt(format, row));
}

// The scroll bar over "スクロール": w the arrow boxes' height (the item's
// width), T the track between them.
struct ScrollBar {
    RECT s{};
    int w = 0;
    int64_t track = 0;
    bool shown = false;  // the item exists and the backlog has more pages than rows

    explicit ScrollBar(const CEngine& e) {
        s = ui::ItemRect(e.m_pLogLayout.get(), "スクロール");
        w = s.Width();
        track = int64_t{s.Height()} - 2 * int64_t{w};
        shown = !s.IsEmpty() && PageCount(e) > e.m_nLogRows;
    }
    // The thumb's top and bottom for the first page shown.
    int64_t ThumbTop(const CEngine& e) const {
        return int64_t{s.top} + w + int64_t{e.m_nLogTop} * track / std::max(PageCount(e), 1);
    }
    int64_t ThumbBottom(const CEngine& e) const {
        return int64_t{s.top} + w + (int64_t{e.m_nLogRows} + e.m_nLogTop) * track / std::max(PageCount(e), 1);
    }
};

// The first page shown held to [0, n - rows] (0 when either bound is below 1).
int ClampTop(int top, int n, int rows) {
    const int last = n - rows;
    if (last < 1 || top < 1) return 0;
    return std::min(top, last);
}

}  // namespace

void CEngine::OpenLogScreen() {
    const int n = PageCount(*this);
    m_nLogCursor = n - 1;
    m_nLogTop = std::max(n - 1, 0);
    SetLogLayout(n > 0 ? Page(*this, m_nLogCursor).m_nWindowType : m_nWindowType);
}

void CEngine::DrawLogScreen(int mouseX, int mouseY) {
    CSceneLayout* layout = m_pLogLayout.get();
    if (!layout) return;
    layout->Draw("", 1.0f);
    const int n = PageCount(*this);
    CGlyphFont* font = m_pFonts[kFont100].get();

    // The rows, from the first page shown to the last page.
    if (m_nLogTop >= 0 && m_nLogTop < n) {
        auto page = std::next(m_backlog.begin(), m_nLogTop);
        for (int i = 0; i < m_nLogRows && page != m_backlog.end(); ++i, ++page) {
            const int p = m_nLogTop + i;
            if (p == m_nLogCursor && m_nLogRows > 1) {
                const std::string item = num::FormatInt("ログ%d", i);
                const int index = layout->FindItem(item);
                if (layout->GetItemImage(index)) {
                    layout->Draw(item.c_str(), 1.0f);
                } else {
                    const RECT r = layout->GetItemRect(index);
                    FillGradientRect(r.left, r.top, r.right, r.bottom, kCursorStrong, kCursorWeak, kCursorWeak,
                                     kCursorStrong);
                }
            }
            const RECT name = LogItem(*this, "名前%d", i);
            if (!name.IsEmpty() && font) font->DrawString(name.left, name.top, page->m_strName, m_crName);
            const RECT text = LogItem(*this, "テキスト%d", i);
            if (!text.IsEmpty()) {
                if (page->m_nWindowType == m_nLogLayoutType)
                    DrawMessageText(text.left, text.top, page->m_lines, m_crText);
                else if (font)
                    font->DrawString(text.left, text.top, "‥‥‥", m_crText);
            }
            if (!page->m_strVoice.empty()) layout->Draw(num::FormatInt("ボイス%d", i).c_str(), 1.0f);
        }
    }

    // The scroll bar.
    const ScrollBar bar(*this);
    if (bar.shown) {
        const RECT& s = bar.s;
        CGlyphFont* small = m_pFonts[kFont50].get();
        FillColorRect(s, kTrack);
        FillColorRect(RECT{s.left + 2, static_cast<int>(bar.ThumbTop(*this)), s.right - 2,
                           static_cast<int>(bar.ThumbBottom(*this))},
                      kThumb);
        FillColorRect(RECT{s.left + 2, s.top + 2, s.right - 2, s.top + bar.w - 2}, kThumb);
        FillColorRect(RECT{s.left + 2, s.bottom - bar.w + 2, s.right - 2, s.bottom - 2}, kThumb);
        if (small) {
            const int x = static_cast<int>((int64_t{s.left} + s.right - kArrowGlyph) / 2);
            small->DrawString(x, static_cast<int>((2 * int64_t{s.top} + bar.w - kArrowGlyph) / 2), "▲", kArrow);
            small->DrawString(x, static_cast<int>((2 * int64_t{s.bottom} - bar.w - kArrowGlyph) / 2), "▼", kArrow);
        }
    }

    if (layout->GetItemRect("戻る").Contains(mouseX, mouseY)) layout->Draw("戻る", 1.0f);
}

void CEngine::LogScreenMouseMove(uint32_t, int x, int y) {
    const int n = PageCount(*this);
    if (plat::Get().Cursor().HasCapture()) {
        // The thumb drag: the pages follow the mouse along the track.
        const ScrollBar bar(*this);
        if (bar.track <= 0) return;
        int64_t top = m_nLogDragTop + int64_t{n} * (int64_t{y} - m_ptLogDrag.y) / bar.track;
        if (top < 1) top = 0;
        if (top >= int64_t{n} - m_nLogRows) top = std::max(n - m_nLogRows, 0);
        if (top != m_nLogTop) ui::WholeScreenDirty(*this);
        m_nLogTop = static_cast<int>(top);
        return;
    }
    const int rows = std::min(n - m_nLogTop, m_nLogRows);
    for (int i = 0; i < rows; ++i) {
        if (!LogItem(*this, "ログ%d", i).Contains(x, y) || m_nLogTop + i == m_nLogCursor) continue;
        ui::WholeScreenDirty(*this);
        PlaySystemSE("カーソルSE");
        m_nLogCursor = m_nLogTop + i;
    }
}

void CEngine::LogScreenLButtonDown(uint32_t, int x, int y) {
    const int n = PageCount(*this);
    // The cursor's row.
    if (m_nLogCursor >= 0 && LogItem(*this, "ログ%d", m_nLogCursor - m_nLogTop).Contains(x, y)) Decide();
    // The scroll bar.
    const ScrollBar bar(*this);
    if (bar.shown && bar.s.Contains(x, y)) {
        const int last = std::max(n - m_nLogRows, 0);
        if (y < int64_t{bar.s.top} + bar.w) {
            m_nLogTop = std::max(m_nLogTop - 1, 0);
        } else if (y < int64_t{bar.s.bottom} - bar.w) {
            if (y < bar.ThumbTop(*this)) {
                m_nLogTop = std::max(m_nLogTop - m_nLogRows + 1, 0);
            } else if (y < bar.ThumbBottom(*this)) {
                m_ptLogDrag = POINT{x, y};
                m_nLogDragTop = m_nLogTop;
                plat::Get().Cursor().SetCapture();
            } else {
                m_nLogTop = std::min(m_nLogTop + m_nLogRows - 1, last);
            }
        } else {
            m_nLogTop = std::min(m_nLogTop + 1, last);
        }
        ui::WholeScreenDirty(*this);
    }
    // "戻る" closes the log.
    if (m_pLogLayout && m_pLogLayout->GetItemRect("戻る").Contains(x, y)) Cancel();
}

bool CEngine::LogScreenKeyDown(uint32_t key, uint32_t flags) {
    // Nothing during a thumb drag; Escape ends it through the cancel.
    if (plat::Get().Cursor().HasCapture()) return false;
    const bool repeated = (flags & 0x4000) != 0;
    const int n = PageCount(*this);
    switch (key) {
    case plat::VK_RETURN:
    case plat::VK_SPACE:
        if (repeated) return false;
        Decide();
        return true;
    case plat::VK_UP: {
        if (m_nLogCursor < 1) return false;
        --m_nLogCursor;
        m_nLogTop = std::max(std::min(m_nLogTop, m_nLogCursor), m_nLogCursor - m_nLogRows + 1);
        const int type = Page(*this, m_nLogCursor).m_nWindowType;
        if (type != m_nLogLayoutType) {
            m_nLogTop = m_nLogCursor;
            SetLogLayout(type);
        }
        break;
    }
    case plat::VK_DOWN: {
        // Down on the newest page closes the log (a held key does not).
        if (m_nLogCursor >= n - 1) {
            if (!repeated) Cancel();
            return true;
        }
        ++m_nLogCursor;
        m_nLogTop = std::max(std::min(m_nLogTop, m_nLogCursor), m_nLogCursor - m_nLogRows + 1);
        const int type = Page(*this, m_nLogCursor).m_nWindowType;
        if (type != m_nLogLayoutType) {
            SetLogLayout(type);
            m_nLogTop = std::max(m_nLogCursor - m_nLogRows + 1, 0);
        }
        break;
    }
    default: return false;
    }
    ui::WholeScreenDirty(*this);
    PlaySystemSE("カーソルSE");
    return false;
}

void CEngine::LogMouseWheel(int steps, int, int) {
    const int n = PageCount(*this);
    // Down past the last page closes the log.
    if (steps >= 1 && int64_t{m_nLogRows} + m_nLogTop >= n) {
        Cancel();
        return;
    }
    // Otherwise the pages scroll, when there are more than fit.
    if (n <= m_nLogRows) return;
    const int old = m_nLogTop;
    m_nLogTop = static_cast<int>(std::clamp<int64_t>(int64_t{old} + steps, 0, n - m_nLogRows));
    ui::WholeScreenDirty(*this);
    if (m_nLogCursor < old || m_nLogCursor >= old + m_nLogRows || m_nLogTop == old) return;
    m_nLogCursor = static_cast<int>(std::clamp<int64_t>(int64_t{m_nLogCursor} + steps, 0, n - 1));
    const int type = Page(*this, m_nLogCursor).m_nWindowType;
    if (type == m_nLogLayoutType) return;
    // The other window type's layout, with the cursor's page kept under the mouse.
    SetLogLayout(type);
    m_nLogTop = steps >= 0 ? m_nLogCursor + 1 - m_nLogRows : m_nLogCursor;
    int mx = 0, my = 0;
    plat::Get().Cursor().GetPos(mx, my);
    for (int i = 0; i < m_nLogRows; ++i) {
        if (LogItem(*this, "ログ%d", i).Contains(mx, my)) {
            m_nLogTop = m_nLogCursor - i;
            break;
        }
    }
    m_nLogTop = ClampTop(m_nLogTop, n, m_nLogRows);
}

void CEngine::DecideLogScreen() {
    const int n = PageCount(*this);
    if (m_nLogCursor < 0 || m_nLogCursor >= n) return;
    const CLogPage& page = Page(*this, m_nLogCursor);
    if (page.m_nWindowType == m_nLogLayoutType) {
        if (!page.m_strVoice.empty())
            PlaySoundFile(page.m_strVoice.c_str(), kSoundChannelVoice, false, false, 0, 100, false);
        return;
    }
    // The first decide on a page of the other window type shows it whole.
    m_nLogTop = m_nLogCursor;
    SetLogLayout(page.m_nWindowType);
}
