// The rules the three galleries of the title menu share (scene replay, CG
// album, music room): screen fades, thumbnail pages with a blank picture past
// the list's end, the cursor picture, hover, the buttons "前" "次" "戻る", the
// page items, the completion-rate digits, category items and the cursor keys.
//
// A gallery is a list table whose current entries are m_aRows (row numbers of
// the list, in list order); entry e sits on page e / m_nThumbCount at position
// e % m_nThumbCount.  The page and the cursor live where the gallery keeps
// them (the scene replay in globals that outlive the screen), reached through
// m_pnPage and m_pnCursor.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Screen.h"
#include "media/Display.h"

class CEngine;
class CImageBuffer;
class CSceneLayout;
class CCsvTable;

// The files of one gallery's folder.
struct GALLERY_FILES {
    const char* layout;     // thumbnail view
    const char* cursorPng;  // cursor picture, else cursorTm2
    const char* cursorTm2;
    const char* blank[3];  // blank thumbnail: .bmp, else .png, else .tm2 (untested)
};

class CGalleryScreen : public CScreen {
public:
    ~CGalleryScreen() override;

protected:
    // Resets the base folder, loads the layout and the cursor picture and
    // counts the thumbnail positions (at least one unless bNoThumbsAllowed);
    // state and counter 0, whole screen dirty.  The subclass ends its own
    // construction with ResyncClock.
    CGalleryScreen(CEngine* engine, int list, const GALLERY_FILES& files, bool bNoThumbsAllowed);

    // ---- screen fades ----
    void MarkScreenDirty();
    // One update of a fade state: the whole screen dirty; true when the
    // counter had already reached F (the state's end action runs now), else
    // the counter advances.
    bool StepFade(int ticks);
    // Black over the screen at alpha (F - counter) / F (fade-in) or counter / F.
    void DrawFade(bool bFadeIn);

    // ---- entries ----
    int EntryCount() const { return static_cast<int>(m_aRows.size()); }
    int EntryRow(int entry) const { return m_aRows[static_cast<size_t>(entry)]; }
    int EntryFlags(int entry) const;
    // The rows whose "カテゴリ" cell is category; every row for -1.
    void SelectRows(int category);
    // seen * 100 / max(entries, 1).
    static int RateOf(int seen, int entries) { return seen * 100 / (entries > 0 ? entries : 1); }

    // ---- thumbnails ----
    // Records the page and loads its thumbnails (locked entries too; the
    // blank picture past the end); the whole screen dirty.
    void LoadThumbnails(int page);
    // The thumbnail of a position (nothing for a locked entry), and all of them.
    void DrawThumbnail(int position);
    void DrawThumbnails();
    void DrawCursorPicture();
    // The position under the point (the last containing one); -1 none.
    int ThumbnailAt(int x, int y) const;
    // Hover: the cursor follows the position under the point; a change
    // repaints the screen and plays "カーソルSE" (when bSound).  true when the
    // cursor changed.
    bool HoverThumbnails(int x, int y, bool bSound);
    bool InItem(const char* name, int x, int y) const;
    bool InCursorThumbnail(int x, int y) const;

    // ---- buttons, pages and categories ----
    // "前" / "次" turn the page ("ページSE" when bSound), "戻る" cancels.
    void ClickButtons(int x, int y, bool bSound);
    // "ページ%d": loads that page; the current one only when bReloadCurrent.
    void ClickPageItems(int x, int y, bool bSound, bool bReloadCurrent);
    // The numbers of the "カテゴリN" items under the point, in layout order.
    std::vector<int> CategoriesAt(int x, int y) const;
    bool HasCategoryItem(int category) const;
    // Hover pictures of "戻る", "前" and "次".
    void DrawButtons(int x, int y);
    // "ページ%d" of the page, then "ページ" with the page as its cell.
    void DrawPageItems();
    // The rate digits "達成率3", "達成率2", "達成率1".
    void DrawRate();
    // Cursor keys over the pages; true for a key they took.
    bool MoveByKey(uint32_t key, bool bSound);
    void PlaySE(const char* name);

    // ---- members ----
    int m_nState = 0;
    int m_nFadeCount = 0;
    int m_nPageCount = 0;
    int m_nThumbCount = 0;
    int m_nRate = 0;
    CEngine* m_pEngine;
    std::vector<std::unique_ptr<CImageBuffer>> m_ppThumbs;
    std::unique_ptr<CImageBuffer> m_pCursorImage;
    std::unique_ptr<CSceneLayout> m_pLayout;
    std::vector<int> m_aRows;
    CCsvTable* m_pList = nullptr;
    int m_nList;
    const GALLERY_FILES& m_files;
    bool m_bSounds = true;      // cursor, page and decision sounds
    int* m_pnPage = nullptr;    // where the page is kept
    int* m_pnCursor = nullptr;  // where the cursor (a position on the page) is kept
};

// Black over the whole screen at alpha 0-255 (nothing at 0).
void FillScreenBlack(CDisplay* display, int alpha);
