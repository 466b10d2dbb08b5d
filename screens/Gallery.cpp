/*
 * Keeps a paged set of thumbnails over the rows of a list table and turns pointer and key input
 * into cursor moves and page changes. SelectRows decides which rows count as entries,
 * LoadThumbnails turns a page number into pictures, and drawing and hit tests take their
 * rectangles from the layout by item name. Page and cursor are reached through m_pnPage and
 * m_pnCursor, which start null, so the subclass must point them at storage before a page is
 * loaded, drawn or moved over. The constructor also leaves m_nPageCount and m_nRate at 0 for the
 * subclass to fill.
 */
#include "screens/Gallery.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/Number.h"
#include "engine/Engine.h"
#include "media/ArcFileSystem.h"
#include "media/ImageBuffer.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "ui/ScreenParts.h"

namespace {

constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kCursorStandIn = 0x80FF3C18;  // a cursor picture without pixels
const char kCategory[] = "カテゴリ";
// Length in bytes without the terminating zero, because CategoriesAt compares and indexes item
// names by byte.
constexpr size_t kCategoryBytes = sizeof(kCategory) - 1;

// The resolved name of the first of the files that exists; the last is taken
// without a test.
std::string FirstExisting(const char* const* names, int count) {
    for (int i = 0; i < count - 1; ++i) {
        std::string path = ResolvePath(names[i]);
        if (GetArcFileSystem()->Exists(path)) return path;
    }
    return ResolvePath(names[count - 1]);
}

}  // namespace

void FillScreenBlack(CDisplay* display, int alpha) {
    if (alpha <= 0) return;
    // The cap comes before the shift: 256 << 24 would push the alpha out of the 32-bit colour and
    // leave 0.
    display->FillColorRect(RECT{0, 0, g_nScreenWidth, g_nScreenHeight}, static_cast<ARGB>(std::min(alpha, 255)) << 24);
}

// m_files is a reference, so the GALLERY_FILES passed in must outlive the screen.
CGalleryScreen::CGalleryScreen(CEngine* engine, int list, const GALLERY_FILES& files, bool bNoThumbsAllowed)
    : m_pEngine(engine), m_pList(engine->GetListTable(list)), m_nList(list), m_files(files) {
    // Every path of the gallery is named from the program folder.
    SetBaseFolder(GetRootFolder());
    m_pLayout = std::make_unique<CSceneLayout>(engine, ResolvePath(files.layout));
    const char* cursorNames[2] = {files.cursorPng, files.cursorTm2};
    m_pCursorImage = std::make_unique<CImageBuffer>(engine, FirstExisting(cursorNames, 2), 1.0f);
    // The positions are "サムネイル0", "サムネイル1", ... up to the first missing number.
    while (m_pLayout->FindItem(num::FormatInt("サムネイル%d", m_nThumbCount)) >= 0) ++m_nThumbCount;
    // A gallery that does not allow zero positions gets one slot even when the layout names none,
    // so LoadThumbnails has something to fill. With zero allowed, the thumbnail loops simply do
    // nothing.
    if (m_nThumbCount == 0 && !bNoThumbsAllowed) m_nThumbCount = 1;
    m_ppThumbs.resize(static_cast<size_t>(m_nThumbCount));
    m_nState = m_nFadeCount = 0;
    MarkScreenDirty();
}

// The pictures and the layout are released by hand because members would otherwise be destroyed
// after the body, that is, after ResyncClock.
CGalleryScreen::~CGalleryScreen() {
    m_ppThumbs.clear();
    m_pCursorImage.reset();
    m_pLayout.reset();
    m_pEngine->ResyncClock();
}

void CGalleryScreen::MarkScreenDirty() { ui::WholeScreenDirty(*m_pEngine); }

// The end is reported one update late, so the finished fade can be drawn first: with 30 frames,
// counter 28 and 5 ticks, this call stores 30 and returns false, and the next returns true. The
// counter is not reset here; a new fade must start it at 0.
bool CGalleryScreen::StepFade(int ticks) {
    MarkScreenDirty();
    if (m_nFadeCount >= g_nFadeFrames) return true;
    m_nFadeCount = std::min(m_nFadeCount + ticks, g_nFadeFrames);
    return false;
}

void CGalleryScreen::DrawFade(bool bFadeIn) {
    // At least 1, so that DrawFade never divides by zero when the fade length is 0.
    const int F = std::max(g_nFadeFrames, 1);
    const int count = std::clamp(m_nFadeCount, 0, F);
    // With F 30 and counter 10, a fade-in gives 20 * 255 / 30 = 170 and a fade-out 85.
    FillScreenBlack(m_pEngine, (bFadeIn ? F - count : count) * 255 / F);
}

// An entry outside the list reads as 0, the same as a locked one; callers that treat the two
// differently must test the range themselves, as DrawThumbnail does.
int CGalleryScreen::EntryFlags(int entry) const {
    if (entry < 0 || entry >= EntryCount()) return 0;
    return m_pEngine->GetUnlockFlags(m_nList, EntryRow(entry));
}

void CGalleryScreen::SelectRows(int category) {
    m_aRows.clear();
    // Without a list the rows stay empty, so EntryCount is 0 and the range tests elsewhere keep
    // m_pList from being used. The page count is not updated here.
    if (!m_pList) return;
    const int column = m_pList->FindColumn(kCategory);
    for (int r = 0; r < m_pList->GetRowCount(); ++r)
        if (category < 0 || m_pList->GetCellInt(r, column, 0) == category) m_aRows.push_back(r);
}

void CGalleryScreen::LoadThumbnails(int page) {
    *m_pnPage = page;
    const std::string blank = FirstExisting(m_files.blank, 3);
    const int column = m_pList ? m_pList->FindColumn("サムネイル") : -1;
    for (int i = 0; i < m_nThumbCount; ++i) {
        // Widened before multiplying so a large page cannot overflow. Page 2 with 12 positions and
        // i = 3 gives entry 27.
        const long long e = static_cast<long long>(page) * m_nThumbCount + i;
        std::string path = blank;
        if (e >= 0 && e < EntryCount()) path = ResolvePath(m_pList->GetCell(EntryRow(static_cast<int>(e)), column, ""));
        auto& thumb = m_ppThumbs[static_cast<size_t>(i)];
        // The old picture is freed before the new one is made, so the two are not held at once.
        thumb.reset();
        thumb = std::make_unique<CImageBuffer>(m_pEngine, path, 1.0f);
    }
    MarkScreenDirty();
}

void CGalleryScreen::DrawThumbnail(int i) {
    if (i < 0 || i >= m_nThumbCount) return;
    const long long e = static_cast<long long>(*m_pnPage) * m_nThumbCount + i;
    // Positions past the end skip this test and draw the blank picture. With 27 entries and 12
    // positions, page 2 shows entries 24 to 26 and then nine blanks.
    if (e >= 0 && e < EntryCount() && EntryFlags(static_cast<int>(e)) == 0) return;  // locked: hidden
    CImageBuffer* thumb = m_ppThumbs[static_cast<size_t>(i)].get();
    const RECT r = m_pLayout->GetItemRect(num::FormatInt("サムネイル%d", i));
    if (thumb) thumb->Blit(r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, kWhite);
}

void CGalleryScreen::DrawThumbnails() {
    for (int i = 0; i < m_nThumbCount; ++i) DrawThumbnail(i);
}

void CGalleryScreen::DrawCursorPicture() {
    const RECT r = m_pLayout->GetItemRect(num::FormatInt("サムネイル%d", *m_pnCursor));
    if (m_pCursorImage && m_pCursorImage->HasPixels())
        m_pCursorImage->Blit(r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, kWhite);
    else if (r.right > r.left && r.bottom > r.top)
        m_pEngine->FillColorRect(r, kCursorStandIn);
}

// The scan runs on after a hit, so where positions overlap the higher number wins, which is also
// the one DrawThumbnails paints last.
int CGalleryScreen::ThumbnailAt(int x, int y) const {
    int hit = -1;
    for (int i = 0; i < m_nThumbCount; ++i)
        if (m_pLayout->GetItemRect(num::FormatInt("サムネイル%d", i)).Contains(x, y)) hit = i;
    return hit;
}

bool CGalleryScreen::HoverThumbnails(int x, int y, bool bSound) {
    const int i = ThumbnailAt(x, y);
    // Off the thumbnails the cursor stays where it was, and moving about inside one thumbnail
    // neither repaints nor sounds.
    if (i < 0 || i == *m_pnCursor) return false;
    MarkScreenDirty();
    if (bSound) PlaySE("カーソルSE");
    *m_pnCursor = i;
    return true;
}

bool CGalleryScreen::InItem(const char* name, int x, int y) const {
    return m_pLayout->GetItemRect(name).Contains(x, y);
}

bool CGalleryScreen::InCursorThumbnail(int x, int y) const {
    return m_pLayout->GetItemRect(num::FormatInt("サムネイル%d", *m_pnCursor)).Contains(x, y);
}

void CGalleryScreen::ClickButtons(int x, int y, bool bSound) {
    if (InItem("前", x, y) && *m_pnPage > 0) {
        LoadThumbnails(*m_pnPage - 1);
        if (bSound) PlaySE("ページSE");
    }
    if (InItem("次", x, y) && *m_pnPage < m_nPageCount - 1) {
        LoadThumbnails(*m_pnPage + 1);
        if (bSound) PlaySE("ページSE");
    }
    if (InItem("戻る", x, y)) OnCancel();
}

void CGalleryScreen::ClickPageItems(int x, int y, bool bSound, bool bReloadCurrent) {
    for (int i = 0; i < m_nPageCount; ++i) {
        if (!InItem(num::FormatInt("ページ%d", i).c_str(), x, y)) continue;
        // LoadThumbnails changes *m_pnPage, so this compares with the page as it stands now, not
        // as it was at the click.
        if (i == *m_pnPage && !bReloadCurrent) continue;
        LoadThumbnails(i);
        if (bSound) PlaySE("ページSE");
    }
}

std::vector<int> CGalleryScreen::CategoriesAt(int x, int y) const {
    std::vector<int> hits;
    for (int i = 0; i < m_pLayout->GetItemCount(); ++i) {
        const CSceneItem& item = m_pLayout->GetItem(i);
        const std::string& name = item.m_strName;
        // "カテゴリ" and a digit: "カテゴリ画像1" is a picture, not a button.
        if (name.size() <= kCategoryBytes || name.compare(0, kCategoryBytes, kCategory) != 0) continue;
        // In range because names no longer than the prefix were skipped above.
        const char c = name[kCategoryBytes];
        if (c < '0' || c > '9') continue;
        if (item.m_rcPos.Contains(x, y)) hits.push_back(num::Atoi(std::string_view(name).substr(kCategoryBytes)));
    }
    return hits;
}

bool CGalleryScreen::HasCategoryItem(int category) const {
    return category >= 0 && m_pLayout->FindItem(num::FormatInt("カテゴリ%d", category)) >= 0;
}

// Uses the same page limits as ClickButtons, so a button that would do nothing is not lit.
void CGalleryScreen::DrawButtons(int x, int y) {
    if (InItem("戻る", x, y)) m_pLayout->Draw("戻る");
    if (InItem("前", x, y) && *m_pnPage > 0) m_pLayout->Draw("前");
    if (InItem("次", x, y) && *m_pnPage < m_nPageCount - 1) m_pLayout->Draw("次");
}

void CGalleryScreen::DrawPageItems() {
    m_pLayout->Draw(num::FormatInt("ページ%d", *m_pnPage).c_str());
    m_pLayout->Draw("ページ", 1.0f, *m_pnPage);
}

// Leading zeros are left out: 85 draws 8 and 5, 7 draws a single digit, and 100 draws all three.
void CGalleryScreen::DrawRate() {
    const int rate = std::max(m_nRate, 0);
    if (rate >= 100) m_pLayout->Draw("達成率3", 1.0f, (rate / 100) % 10);
    if (rate >= 10) m_pLayout->Draw("達成率2", 1.0f, (rate / 10) % 10);
    m_pLayout->Draw("達成率1", 1.0f, rate % 10);
}

// Up and down act as left and right: the walk is by number and ignores how the layout arranges the
// positions. At the first and the last position of the gallery the key is still taken, without
// move or sound.
bool CGalleryScreen::MoveByKey(uint32_t key, bool bSound) {
    const int N = m_nThumbCount;
    int& cursor = *m_pnCursor;
    const int page = *m_pnPage;
    if (key == plat::VK_LEFT || key == plat::VK_UP) {
        if (cursor > 0) {
            --cursor;
            if (bSound) PlaySE("カーソルSE");
        } else if (page > 0) {
            // Going back past position 0 lands on the last position of the page before: with 12
            // positions, page 3 position 0 becomes page 2 position 11.
            cursor = N - 1;
            LoadThumbnails(page - 1);
            if (bSound) PlaySE("カーソルSE");
        }
        return true;
    }
    if (key == plat::VK_RIGHT || key == plat::VK_DOWN) {
        if (cursor < N - 1) {
            ++cursor;
            if (bSound) PlaySE("カーソルSE");
        } else if (page < m_nPageCount - 1) {
            cursor = 0;
            LoadThumbnails(page + 1);
            if (bSound) PlaySE("カーソルSE");
        }
        return true;
    }
    return false;
}

void CGalleryScreen::PlaySE(const char* name) {
    if (m_bSounds) m_pEngine->PlaySystemSE(name);
}
