/*
 * Runs a music gallery on top of CGalleryScreen: a layout with thumbnails, a scrolling track list
 * and playback buttons. Mouse and key handlers move the shared page, cursor and top row; Play
 * turns page and cursor into a list entry and starts its sound and picture. Geometry recomputes
 * the list's measurements on demand, so drawing and hit tests agree on where rows and scroll bar
 * lie. Input counts only in ACTIVE, which Update enters after the fade-in; OnCancel starts the
 * fade-out, at whose end Update switches to the title mode.
 */
#include "screens/MusicScreen.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "media/GlyphFont.h"
#include "media/ImageBuffer.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"

const GALLERY_FILES MUSIC_FILES = {
    "system\\music\\bg.scn",
    "system\\music\\cursor.png",
    "system\\music\\cursor.tm2",
    {"system\\music\\mu_blank.bmp", "system\\music\\mu_blank.png", "system\\music\\mu_blank.tm2"},
};
const char MUSIC_NO_DATA[] = "-- ＮＯ ＤＡＴＡ --";

namespace {

constexpr ARGB kWhite = 0xFFFFFFFF;
// The top byte is alpha: the scroll column and the cursor row are half transparent, so the layout
// stays visible beneath them.
constexpr ARGB kColumn = 0x80C0C0C0, kThumb = 0xFFC0C0C0, kCursorRow = 0x80FFFFFF;
// Indexes into the engine's fonts: the first draws the scroll arrows, the second the track titles,
// and the third sets the row height.
constexpr int kFont50 = 0, kFont75 = 1, kFont100 = 2;
const char* const kButtons[] = {"前", "次", "戻る", "再生", "停止", "前の曲", "次の曲"};

}  // namespace

CMusicScreen::CMusicScreen(CEngine* engine) : CGalleryScreen(engine, LIST_MUSIC, MUSIC_FILES, true) {
    m_pnPage = &m_nPage;
    m_pnCursor = &m_nCursor;
    m_bSounds = false;
    SelectRows(-1);  // every row is a track, in list order
    const int n = EntryCount();
    // Rounds up so a partly filled last page counts: 25 tracks at 12 thumbnails give (25 + 11) /
    // 12 = 3 pages. Without thumbnails the page stays 0 and the cursor alone is the list index.
    if (m_nThumbCount > 0) {
        m_nPageCount = (n + m_nThumbCount - 1) / m_nThumbCount;
        LoadPage(0);
    } else {
        m_nPageCount = 1;
    }
    m_nPage = m_nTopRow = m_nCursor = 0;
    m_pPicture.reset();
    int heard = 0;
    for (int t = 0; t < n; ++t) heard += IsHeard(t);
    m_nRate = RateOf(heard, n);
    // No music is started: whatever plays goes on.
    engine->ResyncClock();
}

CMusicScreen::~CMusicScreen() {
    // The playing track goes on.
    m_pPicture.reset();
}

// Any nonzero flag marks the track as heard. Playing, stepping, the shown title and the completion
// rate all depend on this test.
bool CMusicScreen::IsHeard(int track) const { return EntryFlags(track) != 0; }

CMusicScreen::LIST_GEOMETRY CMusicScreen::Geometry() const {
    LIST_GEOMETRY g;
    g.rc = m_pLayout->GetItemRect("ファイル");
    const CGlyphFont* font = m_pEngine->m_pFonts[kFont100].get();
    // A font size of 0 would leave no line height to divide by.
    g.h = std::max(1, font ? font->GetSize() : m_pEngine->m_nFontSize);
    // Only whole rows count: a list 210 high with rows of 20 shows 10, and the 10 pixels below
    // g.bottom belong to no row.
    g.v = std::max(1, (g.rc.bottom - g.rc.top) / g.h);
    g.bottom = g.rc.top + g.v * g.h;
    const int n = EntryCount();
    // The scroll column, one row height wide, exists only when the tracks overflow the view. As
    // g.v is at least 1, n is then above 1 and the divisions below cannot be by zero.
    g.column = n > g.v;
    g.rowsRight = g.column ? g.rc.right - g.h : g.rc.right;
    if (g.column) {
        // The thumb travels between the two arrow boxes. With 10 rows of 20, 40 tracks and top row
        // 10, th is 160 and the thumb runs from 20 + 40 = 60 to 20 + 80 = 100 below the list's
        // top.
        const int th = g.bottom - 2 * g.h - g.rc.top;
        g.thumbTop = g.rc.top + g.h + m_nTopRow * th / n;
        g.thumbBottom = g.rc.top + g.h + (m_nTopRow + g.v) * th / n;
    }
    return g;
}

// Scrolls just far enough to show the cursor: with 10 visible rows and top row 0, cursor 15 makes
// row 6 the first.
void CMusicScreen::ScrollToCursor() {
    const LIST_GEOMETRY g = Geometry();
    if (m_nCursor < m_nTopRow) m_nTopRow = m_nCursor;
    if (g.column && m_nCursor > m_nTopRow + g.v - 1) m_nTopRow = m_nCursor - g.v + 1;
}

void CMusicScreen::Play() {
    if (m_nState != ACTIVE) return;
    // Page 2 with 12 thumbnails and cursor 3 is entry 27. A cursor on an empty position of the
    // last page gives an entry past the list, which the next test rejects along with unheard
    // tracks.
    const long long e = static_cast<long long>(m_nPage) * m_nThumbCount + m_nCursor;
    if (e < 0 || e >= EntryCount() || !IsHeard(static_cast<int>(e))) return;
    const int row = EntryRow(static_cast<int>(e));
    // The sound and picture cells are both resolved after this call, so it has to come before
    // either ResolvePath.
    SetBaseFolder(GetRootFolder());
    const std::string file = ResolvePath(m_pList->GetCell(row, m_pList->FindColumn("ファイル"), ""));
    m_pEngine->PlaySoundFile(file.c_str(), kSoundChannelMusic, true, false, 0, 100, false);
    std::string picture = m_pList->GetCell(row, m_pList->FindColumn("画像"), "");
    // A track without a picture of its own shows its thumbnail image instead.
    if (picture.empty()) picture = m_pList->GetCell(row, m_pList->FindColumn("サムネイル"), "");
    // Frees the old picture before the new one is built, so the two are not held at once.
    m_pPicture.reset();
    m_pPicture = std::make_unique<CImageBuffer>(m_pEngine, ResolvePath(picture), 1.0f);
    MarkScreenDirty();
}

int CMusicScreen::Update(int ticks, int, int) {
    switch (m_nState) {
    case FADE_IN:
        if (StepFade(ticks)) {
            m_nFadeCount = 0;
            m_nState = ACTIVE;
        }
        break;
    case ACTIVE:
        // The buttons are marked on each active update because Draw picks their look from the
        // mouse position, which can change without any other change on the screen.
        for (const char* name : kButtons) m_pLayout->MarkDirty(name);
        break;
    case FADE_OUT:
        if (StepFade(ticks)) m_pEngine->SetMode(MODE_TITLE);  // deletes this screen
        break;
    default: break;
    }
    return 1;
}

void CMusicScreen::OnMouseMove(uint32_t, int x, int y) {
    if (m_nState != ACTIVE) return;
    const LIST_GEOMETRY g = Geometry();
    const int n = EntryCount();
    if (plat::Get().Cursor().HasCapture()) {
        // A thumb drag: the first row follows the pointer.
        const int span = g.rc.bottom - 2 * g.h - g.rc.top;
        if (span > 0) {
            // Measured from where the drag began, not from the last move, so rounding does not add
            // up. With 40 tracks and a span of 160, moving 8 pixels scrolls 2 rows.
            const long long top = static_cast<long long>(y - m_nDragY) * n / span + m_nDragTopRow;
            m_nTopRow = static_cast<int>(std::clamp<long long>(top, 0, std::max(n - g.v, 0)));
        }
        MarkScreenDirty();
        return;
    }
    RECT rows = g.rc;
    rows.right = g.rowsRight;
    // The strip below the last whole row is left out, as it would otherwise count as one row more
    // than the list shows.
    if (rows.Contains(x, y) && y < g.bottom) {
        const int r = (y - g.rc.top) / g.h + m_nTopRow;
        if (r < n) {
            if (r != m_nCursor) MarkScreenDirty();
            m_nCursor = r;
        }
    }
    HoverThumbnails(x, y, false);
}

void CMusicScreen::StepTrack(int step) {
    const int n = EntryCount();
    if (n <= 0) return;
    const long long c = static_cast<long long>(m_nPage) * m_nThumbCount + m_nCursor;
    // At most one round: the cursor may stand past the list's end, where the
    // search would never come back to it.
    long long t = c;
    bool found = false;
    for (int i = 0; i < n; ++i) {
        // Wraps both ways: with 10 tracks, stepping back from 0 gives 9. Adding n again keeps the
        // result from being negative.
        t = ((n + t + step) % n + n) % n;
        // Back at the start after a full round means no other heard track exists; nothing is
        // restarted then.
        if (t == c) break;
        if (IsHeard(static_cast<int>(t))) {
            found = true;
            break;
        }
    }
    if (!found) return;
    const int track = static_cast<int>(t);
    if (m_nThumbCount > 0) {
        // Play reads page and cursor again, so both must be set before it runs: track 27 at 12 per
        // page is page 2, cursor 3.
        if (track / m_nThumbCount != m_nPage) LoadPage(track / m_nThumbCount);
        m_nCursor = track % m_nThumbCount;
    } else {
        m_nCursor = track;
    }
    MarkScreenDirty();
    ScrollToCursor();
    Play();
}

void CMusicScreen::OnLButtonDown(uint32_t, int x, int y) {
    if (m_nState != ACTIVE) return;
    // 1, 2: pages and back, without a sound.
    ClickButtons(x, y, false);
    // 3, 4.
    if (InItem("再生", x, y)) Play();
    if (InItem("停止", x, y)) {
        m_pEngine->FadeOutSound(kSoundChannelMusic, 0);
        m_pPicture.reset();
        MarkScreenDirty();
    }
    const bool next = InItem("次の曲", x, y);
    if (next || InItem("前の曲", x, y)) StepTrack(next ? +1 : -1);
    // 6, 7.
    ClickPageItems(x, y, false, true);
    if (InCursorThumbnail(x, y)) Play();
    // 8. The track list.
    const LIST_GEOMETRY g = Geometry();
    if (g.rc.IsEmpty()) return;
    const int n = EntryCount();
    if (g.column && x >= g.rc.right - g.h && x < g.rc.right && y >= g.rc.top && y < g.bottom) {
        // The largest top row that still fills the view; 0 when the whole list fits.
        const int last = std::max(n - g.v, 0);
        if (y < g.rc.top + g.h)
            m_nTopRow = std::max(m_nTopRow - 1, 0);
        else if (y >= g.bottom - g.h)
            m_nTopRow = m_nTopRow + 1 < last ? m_nTopRow + 1 : last;
        else if (y < g.thumbTop)
            m_nTopRow = std::max(m_nTopRow - g.v + 1, 0);
        else if (y >= g.thumbBottom)
            m_nTopRow = std::min(m_nTopRow + g.v - 1, last);
        else {
            // Clicks beside the thumb scroll by one row less than a view, keeping one row in
            // sight. On the thumb itself, the top row and pointer height are stored as the origin
            // of the drag, and the capture tells OnMouseMove that one is running.
            m_nDragTopRow = m_nTopRow;
            m_nDragY = y;
            plat::Get().Cursor().SetCapture();
        }
        MarkScreenDirty();
        return;
    }
    const RECT cursorRow{g.rc.left, g.rc.top + (m_nCursor - m_nTopRow) * g.h, g.rc.right,
                         g.rc.top + (m_nCursor - m_nTopRow + 1) * g.h};
    // Plays only the row that already has the cursor, which hovering normally puts under the
    // pointer.
    if (cursorRow.Contains(x, y)) Play();
}

void CMusicScreen::OnLButtonUp(uint32_t, int, int) {
    // Releasing the capture is what ends a thumb drag.
    if (plat::Get().Cursor().HasCapture()) plat::Get().Cursor().ReleaseCapture();
}

int CMusicScreen::OnKeyDown(uint32_t key, uint32_t, uint32_t flags) {
    if (m_nState != ACTIVE) return 1;
    const int N = m_nThumbCount;
    const int n = EntryCount();
    MarkScreenDirty();
    if (key == plat::VK_LEFT || key == plat::VK_UP) {
        if (m_nCursor == 0 && m_nPage > 0) {
            // Going back lands on the last position of the previous page, which exists because
            // pages before the last are full.
            m_nCursor = N - 1;
            LoadPage(m_nPage - 1);
        } else if (m_nCursor > 0) {
            --m_nCursor;
        }
    } else if (key == plat::VK_RIGHT || key == plat::VK_DOWN) {
        // Without thumbnails there are no pages, so the cursor walks the whole list and stops at
        // its last track.
        if (N == 0) {
            if (m_nCursor != n - 1) ++m_nCursor;
        } else if (m_nCursor == N - 1 && m_nPage < m_nPageCount - 1) {
            m_nCursor = 0;
            LoadPage(m_nPage + 1);
        } else if (m_nCursor != N - 1) {
            ++m_nCursor;
        }
    }
    // The cursor stays on a track (a row of the list); the list hover can
    // leave it past the page's positions, and an empty list has no row.
    m_nCursor = std::clamp(m_nCursor, 0, std::max(n - 1, 0));
    ScrollToCursor();
    // The repeat bit is tested so that holding the key does not restart the track over and over.
    if ((key == plat::VK_RETURN || key == plat::VK_SPACE) && (flags & plat::KF_REPEAT_BIT) == 0) Play();
    return 1;
}

int CMusicScreen::OnCancel() {
    // A cancel during either fade is swallowed, so a running fade-out is not started again.
    if (m_nState == ACTIVE) {
        m_nState = FADE_OUT;
        m_nFadeCount = 0;
        m_pEngine->PlaySystemSE("キャンセルSE");
    }
    return 1;
}

void CMusicScreen::Draw(int x, int y) {
    m_pLayout->Draw("");
    DrawThumbnails();
    if (m_nThumbCount > 0) DrawCursorPicture();
    const LIST_GEOMETRY g = Geometry();
    const int n = EntryCount();
    if (g.rc.right > g.rc.left && g.rc.bottom > g.rc.top) {
        const int Rr = g.rc.right, T = g.rc.top, B2 = g.bottom, h = g.h;
        CGlyphFont* small = m_pEngine->m_pFonts[kFont50].get();
        CGlyphFont* text = m_pEngine->m_pFonts[kFont75].get();
        if (g.column) {
            m_pEngine->FillColorRect(RECT{Rr - h, T, Rr, B2}, kColumn);
            m_pEngine->FillColorRect(RECT{Rr - h + 2, g.thumbTop, Rr - 2, g.thumbBottom}, kThumb);
            m_pEngine->FillColorRect(RECT{Rr - h + 2, T + 2, Rr - 2, T + h - 2}, kThumb);
            m_pEngine->FillColorRect(RECT{Rr - h + 2, B2 - h + 2, Rr - 2, B2 - 2}, kThumb);
            if (small) {
                // Centres a 12-pixel glyph in the arrow box: with h = 24 it starts 18 left of the
                // right edge and 6 below the top.
                small->DrawString(Rr - (h + 12) / 2, (2 * T + h - 12) / 2, "▲", kWhite);
                small->DrawString(Rr - (h + 12) / 2, (2 * B2 - h - 12) / 2, "▼", kWhite);
            }
        }
        // The cursor may be scrolled out of view; its bar is then skipped, not drawn outside the
        // list.
        if (m_nCursor >= m_nTopRow && m_nCursor < m_nTopRow + g.v)
            m_pEngine->FillColorRect(
                RECT{g.rc.left, T + (m_nCursor - m_nTopRow) * h, g.rowsRight, T + (m_nCursor - m_nTopRow + 1) * h},
                kCursorRow);
        const int titleColumn = m_pList ? m_pList->FindColumn("タイトル") : -1;
        for (int j = 0; j < g.v && text; ++j) {
            const int track = m_nTopRow + j;
            if (track < 0 || track >= n) break;
            const int ty = T + j * h + (h - text->GetSize()) / 2;
            // Unheard tracks keep their row but show a centred placeholder, so the title is not
            // given away.
            if (IsHeard(track)) {
                text->DrawString(g.rc.left + h, ty, m_pList->GetCell(EntryRow(track), titleColumn, ""),
                                 m_pEngine->m_crText);
            } else {
                const int width = text->MeasureText(MUSIC_NO_DATA).cx;
                text->DrawString((g.rc.left + g.rowsRight - width) / 2, ty, MUSIC_NO_DATA, m_pEngine->m_crText);
            }
        }
    }
    DrawButtons(x, y);
    for (const char* name : {"再生", "停止", "前の曲", "次の曲"})
        if (InItem(name, x, y)) m_pLayout->Draw(name);
    DrawPageItems();
    if (m_pPicture) {
        const RECT r = m_pLayout->GetItemRect("画像");
        m_pPicture->Blit(r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, kWhite);
    }
    DrawRate();
    // The fade is drawn last so that it covers everything above.
    if (m_nState == FADE_IN)
        DrawFade(true);
    else if (m_nState == FADE_OUT)
        DrawFade(false);
}
