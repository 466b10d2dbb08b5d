/*
 * Shows the album's pictures as pages of thumbnails and, on a decision, one seen picture on the
 * whole screen. The constructor finds the list columns and SetCategory picks the rows; input then
 * goes through Decide, StepImage or OnCancel, which set m_nState, and Update carries that state to
 * its end. m_nViewFade trails the state, and Draw chooses between thumbnails and picture by it
 * alone. m_nFadeCount is shared: ticks in a fade, dissolve or step, but pixels in a pan. A picture
 * still needed must be moved to m_pPrevImage before OpenImage, which drops the current one.
 */
#include "screens/AlbumScreen.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/Number.h"
#include "engine/Engine.h"
#include "media/Animation.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"

const GALLERY_FILES ALBUM_FILES = {
    "system\\album\\bg.scn",
    "system\\album\\cursor.png",
    "system\\album\\cursor.tm2",
    {"system\\album\\al_blank.bmp", "system\\album\\al_blank.png", "system\\album\\al_blank.tm2"},
};
const char ALBUM_WALLPAPER_QUESTION[] = "このＣＧを壁紙に設定しますか？";
const char ALBUM_WALLPAPER_CAPTION[] = "壁紙";

namespace {

constexpr ARGB kWhite = 0xFFFFFFFF;

// Bit v of a row's unlock flags; rows have 32 bits, so a variant past the
// 32nd is never seen.
bool VariantSeen(int flags, int v) { return v >= 0 && v < 32 && ((static_cast<uint32_t>(flags) >> v) & 1u) != 0; }

}  // namespace

CAlbumScreen::CAlbumScreen(CEngine* engine) : CGalleryScreen(engine, LIST_ALBUM, ALBUM_FILES, false) {
    // Page and cursor are members here, so they last only as long as this screen; the flashback
    // gallery points the same two pointers at globals.
    m_pnPage = &m_nPage;
    m_pnCursor = &m_nCursor;
    m_pImageLayout = std::make_unique<CSceneLayout>(engine, ResolvePath("system\\album\\image.scn"));
    // Without a list both columns stay -1, and VariantCell then answers with an empty string for
    // every entry.
    if (m_pList) {
        m_nImageColumn = m_pList->FindColumn("画像");
        m_nWallpaperColumn = m_pList->FindColumn("壁紙");
    }
    engine->PlaySystemBGM("アルバムBGM");
    m_bShowOverlay = true;
    m_nViewFade = 0;
    m_nCursor = 0;
    // Has to follow the column lookup, because the rate is counted through m_nImageColumn.
    SetCategory(0);
    engine->ResyncClock();
}

CAlbumScreen::~CAlbumScreen() {
    m_pImage.reset();
    m_pPrevImage.reset();
    m_pImageLayout.reset();
}

int CAlbumScreen::Half() { return std::max(g_nFadeFrames / 2, 1); }

std::string CAlbumScreen::VariantCell(int entry, int variant) const {
    // The empty string doubles as the end mark: loops over the variants stop on it, so a bad entry
    // simply has no variants.
    if (!m_pList || m_nImageColumn < 0 || entry < 0 || entry >= EntryCount() || variant < 0) return "";
    return m_pList->GetCell(EntryRow(entry), m_nImageColumn + variant, "");
}

std::string CAlbumScreen::WallpaperCell(int entry) const {
    if (!m_pList || entry < 0 || entry >= EntryCount()) return "";
    return m_pList->GetCell(EntryRow(entry), m_nWallpaperColumn, "");
}

int CAlbumScreen::VariantCount(int row) const {
    if (!m_pList || m_nImageColumn < 0) return 0;
    // n is both the count and the offset of the next cell. The first empty cell ends the count, so
    // a row's variants must lie side by side from the image column on.
    int n = 0;
    while (!m_pList->GetCell(row, m_nImageColumn + n, "").empty()) ++n;
    return n;
}

int CAlbumScreen::SeenVariantCount(int row) const {
    const int flags = m_pEngine->GetUnlockFlags(LIST_ALBUM, row);
    int seen = 0;
    for (int v = 0, n = VariantCount(row); v < n; ++v) seen += VariantSeen(flags, v);
    return seen;
}

void CAlbumScreen::SetCategory(int category) {
    m_nCategory = category;
    SelectRows(category);
    const int N = m_nThumbCount;
    // Rounds up, and an empty category still has one page. With 12 thumbnails, 25 entries give (25
    // + 11) / 12 = 3 pages, and 0 entries give 0, raised to 1. N divides, so it must not be 0.
    m_nPageCount = std::max(1, (EntryCount() + N - 1) / N);
    LoadPage(0);
    m_nCursor = 0;
    // The rate counts the variants when the game tells them apart, else one per entry.
    const bool variants = m_pEngine->GetParameter("アルバム差分判定", "") == "あり";
    int total = 0, seen = 0;
    // Take two entries with 3 and 1 variant cells and flags 101 and 1 in binary. Told apart, they
    // give 3 seen of 4. Otherwise the break leaves after the first cell, so only bit 0 of each
    // entry counts: 2 of 2.
    for (int e = 0; e < EntryCount(); ++e) {
        const int flags = EntryFlags(e);
        for (int v = 0; !VariantCell(e, v).empty(); ++v) {
            ++total;
            seen += VariantSeen(flags, v);
            if (!variants) break;
        }
    }
    m_nRate = RateOf(seen, total);
}

// Leaves m_nState alone; each caller sets the state that suits its way of bringing the picture in.
void CAlbumScreen::OpenImage(int entry, int variant) {
    int v = variant;
    if (v == -1) {
        // The first seen variant; none (bits past the cells): the first.
        const int flags = EntryFlags(entry);
        v = 0;
        // Walks up from bit 0: flags 110 in binary with three cells stop at variant 1.
        while (!VariantSeen(flags, v)) {
            if (VariantCell(entry, v).empty()) {
                v = 0;
                break;
            }
            ++v;
        }
    }
    m_nEntry = entry;
    m_nVariant = v;
    m_bPanBack = false;
    // A new picture starts at its top left corner and its first pan runs forward. A caller that
    // still draws the old picture has to save the old scroll before this.
    m_nScrollX = m_nScrollY = 0;
    // Frees the old picture before the new one loads. After a move to m_pPrevImage the pointer is
    // already empty, and the outgoing picture lives on.
    m_pImage.reset();
    m_pImage = std::make_unique<CAnimation>(m_pEngine, 0, ResolvePath(VariantCell(entry, v)), "", 0);
    m_pEngine->ResyncClock();
    MarkScreenDirty();
}

void CAlbumScreen::StepImage(int step) {
    const int entries = EntryCount();
    if (entries <= 0) return;
    // The picture on view is seen, so the search ends at the latest on it.
    int e = m_nEntry;
    for (int i = 0; i < entries; ++i) {
        // Wraps at both ends: with 5 entries, -1 from entry 0 gives (5 + 0 - 1) % 5 = 4, and +1
        // from entry 4 gives 0. Entries with no flag set are passed over.
        e = ((entries + e + step) % entries + entries) % entries;
        if (EntryFlags(e) != 0) break;
    }
    // Scroll and picture are put aside first, since OpenImage zeroes the one and drops the other.
    m_nPrevScrollX = m_nScrollX;
    m_nPrevScrollY = m_nScrollY;
    m_pPrevImage = std::move(m_pImage);
    OpenImage(e, -1);
    m_nState = STEP;
    m_nFadeCount = 0;
    MarkScreenDirty();
}

void CAlbumScreen::BackToThumbnails() {
    const int N = m_nThumbCount;
    // Finds the page and place of the entry on view, which steps may have moved far from the one
    // first opened. With 12 thumbnails, entry 17 is page 1, cursor 5.
    LoadPage(m_nEntry / N);
    m_nCursor = m_nEntry - m_nPage * N;
    // m_pImage is kept on purpose: Draw still shows it until m_nViewFade has fallen below half.
    m_nState = THUMBNAILS;
    m_nFadeCount = 0;
    MarkScreenDirty();
    m_pEngine->ResyncClock();
}

void CAlbumScreen::AskWallpaper() {
    const std::string expression = WallpaperCell(m_nEntry);
    // The engine's own box, drawn over the picture; the frame loop waits for it.
    if (m_pEngine->ShowMessageBox(ALBUM_WALLPAPER_QUESTION, ALBUM_WALLPAPER_CAPTION, plat::MB_YESNO) == plat::IDYES)
        m_pEngine->Evaluate(expression, 0);
    BackToThumbnails();
    PlaySE("決定SE");
}

void CAlbumScreen::Decide() {
    const int N = m_nThumbCount;
    if (m_nState == THUMBNAILS) {
        // Widened before the multiplication, so that a large page number cannot overflow an int.
        const long long e = static_cast<long long>(m_nPage) * N + m_nCursor;
        if (e < 0 || e >= EntryCount() || EntryFlags(static_cast<int>(e)) == 0) return;
        OpenImage(static_cast<int>(e), -1);
        m_nState = VIEW;
        m_nFadeCount = 0;
        MarkScreenDirty();
        PlaySE("決定SE");
        return;
    }
    if (m_nState != VIEW) return;
    // 1. Several variant columns: the next seen variant, cyclically.
    if (!VariantCell(m_nEntry, 1).empty()) {
        const int flags = EntryFlags(m_nEntry);
        int v = m_nVariant;
        // With three cells and flags 101 in binary, variant 0 skips 1 and takes 2; from 2 the
        // empty cell 3 wraps to 0.
        for (;;) {
            ++v;
            if (VariantCell(m_nEntry, v).empty()) v = 0;
            if (v == m_nVariant) return;  // no other seen variant: nothing, silently
            if (VariantSeen(flags, v)) break;
        }
        m_nPrevScrollX = m_nScrollX;
        m_nPrevScrollY = m_nScrollY;
        m_pPrevImage = std::move(m_pImage);
        OpenImage(m_nEntry, v);
        m_nState = DISSOLVE;
        m_nFadeCount = 0;
        MarkScreenDirty();
        PlaySE("決定SE");
        return;
    }
    // 2. The wallpaper question.
    if (!WallpaperCell(m_nEntry).empty()) {
        AskWallpaper();
        return;
    }
    // 3. A picture larger than the screen pans.
    if (m_pImage && (m_pImage->m_nWidth > g_nScreenWidth || m_pImage->m_nHeight > g_nScreenHeight)) {
        // The pan direction is left as the last pan set it, so decisions on one picture go to the
        // far end and back in turn.
        m_nState = PAN;
        m_nFadeCount = 0;
        MarkScreenDirty();
        PlaySE("決定SE");
    }
}

int CAlbumScreen::Update(int ticks, int, int) {
    const int F = g_nFadeFrames;
    // Tested before the value moves, so the step that lands on 0 or F is still painted.
    if (m_nViewFade != 0 && m_nViewFade != F) MarkScreenDirty();
    // A range test on the state numbers: a new state that shows the picture must be numbered
    // between VIEW and PAN.
    if (m_nState >= VIEW && m_nState <= PAN)
        m_nViewFade = std::min(m_nViewFade + ticks, F);
    else
        m_nViewFade = std::max(m_nViewFade - ticks, 0);
    m_bShowOverlay = !plat::Get().Keys().IsShiftDown();
    if (m_nViewFade != 0 && m_pImage) m_pImage->Advance(ticks);
    switch (m_nState) {
    case FADE_IN:
        if (StepFade(ticks)) {
            m_nState = THUMBNAILS;
            m_nFadeCount = 0;
            MarkScreenDirty();
        }
        break;
    case THUMBNAILS:
    case VIEW: {
        // Draw picks the highlighted button by the mouse position, so the buttons are repainted on
        // every update, in whichever layout is in use.
        CSceneLayout* layout = m_nState == THUMBNAILS ? m_pLayout.get() : m_pImageLayout.get();
        layout->MarkDirty("前");
        layout->MarkDirty("次");
        layout->MarkDirty("戻る");
        break;
    }
    case DISSOLVE:
    case STEP:
        MarkScreenDirty();
        // The end is tested before the count grows, so the full count F gets its own frame before
        // the outgoing picture is freed.
        if (m_nFadeCount >= F) {
            m_pPrevImage.reset();
            m_nState = VIEW;
            m_nFadeCount = 0;
            MarkScreenDirty();
        } else {
            m_nFadeCount = std::min(m_nFadeCount + ticks, F);
        }
        break;
    case PAN: {
        MarkScreenDirty();
        const int dx = m_pImage ? m_pImage->m_nWidth - g_nScreenWidth : 0;
        const int dy = m_pImage ? m_pImage->m_nHeight - g_nScreenHeight : 0;
        const int m = std::max(dx, dy);
        // No overhang ends the pan at once and also keeps m from dividing as 0 below. At the end
        // the direction flips for the next pan.
        if (m <= 0 || m_nFadeCount >= m) {
            m_bPanBack = !m_bPanBack;
            m_nState = VIEW;
            m_nFadeCount = 0;
            MarkScreenDirty();
            break;
        }
        // Four pixels a tick along the longer overhang.
        m_nFadeCount = std::min(m_nFadeCount + 4 * ticks, m);
        // The shorter overhang moves in proportion, so both ends are reached together. With dx
        // 400, dy 200 and a count of 100, the scroll is 100, 50 going forward and 300, 150 coming
        // back.
        const int along = m_bPanBack ? m - m_nFadeCount : m_nFadeCount;
        m_nScrollX = along * dx / m;
        m_nScrollY = along * dy / m;
        break;
    }
    case FADE_OUT:
        // After SetMode no member may be touched; only the plain return follows.
        if (StepFade(ticks)) m_pEngine->SetMode(MODE_TITLE);  // deletes this screen
        break;
    default: break;
    }
    return 1;
}

void CAlbumScreen::OnMouseMove(uint32_t, int x, int y) {
    if (m_nState == THUMBNAILS) HoverThumbnails(x, y, true);
}

void CAlbumScreen::OnLButtonDown(uint32_t, int x, int y) {
    if (m_nState == THUMBNAILS) {
        ClickButtons(x, y, true);
        ClickPageItems(x, y, true, false);
        // A click on the current category is silent but still goes back to its first page.
        for (int category : CategoriesAt(x, y)) {
            if (category != m_nCategory) PlaySE("ページSE");
            SetCategory(category);
        }
        // Decide checks m_nState again, so nothing opens if an earlier step of this click has left
        // the thumbnails.
        if (InCursorThumbnail(x, y)) Decide();
        return;
    }
    if (m_nState != VIEW) return;
    bool onButton = false;
    if (m_bShowOverlay) {
        const bool prev = m_pImageLayout->GetItemRect("前").Contains(x, y);
        const bool next = m_pImageLayout->GetItemRect("次").Contains(x, y);
        const bool back = m_pImageLayout->GetItemRect("戻る").Contains(x, y);
        onButton = prev || next || back;
        if (prev) {
            StepImage(-1);
            PlaySE("カーソルSE");
        }
        // The state is tested again because a step begun just above has already left VIEW; one
        // click thus starts one move at most, even where button areas overlap.
        if (next && m_nState == VIEW) {
            StepImage(+1);
            PlaySE("カーソルSE");
        }
        if (back && m_nState == VIEW) OnCancel();
    }
    // Anywhere else on the picture (or anywhere while Shift hides the overlay): a decision.
    if (!onButton) Decide();
}

int CAlbumScreen::OnKeyDown(uint32_t key, uint32_t, uint32_t flags) {
    // Auto-repeat is filtered out, so a held key decides once.
    const bool decideKey = (key == plat::VK_RETURN || key == plat::VK_SPACE) && (flags & plat::KF_REPEAT_BIT) == 0;
    if (m_nState == THUMBNAILS) {
        MarkScreenDirty();
        if (MoveByKey(key, true)) return 1;
        if (key == plat::VK_PRIOR || key == plat::VK_NEXT) {
            const int category = m_nCategory + (key == plat::VK_PRIOR ? -1 : 1);
            // Categories do not wrap: where the layout has no item for the next number, the key
            // does nothing.
            if (HasCategoryItem(category)) {
                SetCategory(category);
                PlaySE("ページSE");
            }
        } else if (decideKey) {
            Decide();
        }
    } else if (m_nState == VIEW) {
        // Repeats are let through here. A held arrow waits out the running step, as keys are
        // ignored outside VIEW, and then steps again.
        if (key == plat::VK_LEFT || key == plat::VK_RIGHT) {
            StepImage(key == plat::VK_LEFT ? -1 : +1);
            PlaySE("カーソルSE");
        } else if (decideKey) {
            Decide();
        }
    }
    return 1;
}

int CAlbumScreen::OnCancel() {
    if (m_nState == THUMBNAILS) {
        m_pEngine->PlaySystemSE("キャンセルSE");
        m_nState = FADE_OUT;
        m_nFadeCount = 0;
        MarkScreenDirty();
    } else if (m_nState == VIEW) {
        // A picture that offers the wallpaper asks first; either answer leaves
        // the view (whatever variants it has).
        if (!WallpaperCell(m_nEntry).empty()) {
            AskWallpaper();
        } else {
            BackToThumbnails();
            m_pEngine->PlaySystemSE("キャンセルSE");
        }
    }
    return 1;
}

void CAlbumScreen::Draw(int x, int y) {
    const int F = std::max(g_nFadeFrames, 1);
    const int H = Half();
    // The views change places at half the fade, when the black laid over them is complete. With F
    // = 30, H is 15, and the black goes 0, 255, 0 at m_nViewFade 0, 15, 30.
    if (m_nViewFade < H) {
        m_pLayout->Draw("");
        m_pLayout->Draw(num::FormatInt("カテゴリ画像%d", m_nCategory).c_str());
        for (int i = 0; i < m_nThumbCount; ++i) {
            DrawThumbnail(i);
            const long long e = static_cast<long long>(m_nPage) * m_nThumbCount + i;
            if (e < 0 || e >= EntryCount()) continue;
            // Both counts over every variant cell, whatever "アルバム差分判定" says.
            const int row = EntryRow(static_cast<int>(e));
            m_pLayout->Draw(num::FormatInt("差分枚数%d", i).c_str(), 1.0f, VariantCount(row));
            m_pLayout->Draw(num::FormatInt("差分達成%d", i).c_str(), 1.0f, SeenVariantCount(row));
        }
        DrawCursorPicture();
        DrawButtons(x, y);
        DrawPageItems();
        m_pLayout->Draw(num::FormatInt("カテゴリ%d", m_nCategory).c_str());
        DrawRate();
    } else {
        const int count = std::clamp(m_nFadeCount, 0, F);
        if (m_nState == DISSOLVE) {
            // The old picture stays opaque underneath while the new one gains alpha: with F = 30,
            // count 10 gives 10 * 255 / 30 = 85.
            if (m_pPrevImage) m_pPrevImage->Draw(-m_nPrevScrollX, -m_nPrevScrollY, kWhite, 0, 0, 0, false);
            if (m_pImage)
                m_pImage->Draw(-m_nScrollX, -m_nScrollY, (static_cast<ARGB>(count * 255 / F) << 24) | 0xFFFFFF, 0, 0, 0,
                               false);
        } else if (m_nState == STEP) {
            // The pictures are swapped at half the count, where the black below reaches 255 and
            // hides the change.
            if (count < H) {
                if (m_pPrevImage) m_pPrevImage->Draw(-m_nPrevScrollX, -m_nPrevScrollY, kWhite, 0, 0, 0, false);
            } else if (m_pImage) {
                m_pImage->Draw(-m_nScrollX, -m_nScrollY, kWhite, 0, 0, 0, false);
            }
            FillScreenBlack(m_pEngine, 255 - std::abs(count - H) * 255 / H);
        } else if (m_pImage) {
            m_pImage->Draw(-m_nScrollX, -m_nScrollY, kWhite, 0, 0, 0, false);
        }
        if (m_bShowOverlay) {
            m_pImageLayout->Draw("");
            for (const char* name : {"戻る", "前", "次"})
                if (m_pImageLayout->GetItemRect(name).Contains(x, y)) m_pImageLayout->Draw(name);
        }
    }
    // The dip through black between the two views, and the screen fades.
    int d = std::max(255 - std::abs(m_nViewFade - H) * 255 / H, 0);
    const int count = std::clamp(m_nFadeCount, 0, F);
    // The darker of the two fades wins. With F = 30, the fade-in starts at 255, is 127 at count 15
    // and ends at 0.
    if (m_nState == FADE_IN) d = std::max(d, (F - count) * 255 / F);
    if (m_nState == FADE_OUT) d = std::max(d, count * 255 / F);
    FillScreenBlack(m_pEngine, d);
}
