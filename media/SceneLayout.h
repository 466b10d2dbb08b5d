// CSceneLayout: one `.scn` screen layout.  An optional background picture and
// named items, each a rectangle with an optional picture; every screen finds
// its buttons and text areas by item name.
//
// The file is token lines (Shift-JIS):
//   BG file                    background picture
//   SIZE w h                   layout size
//   CONTROL                    starts an item
//     NAME n                   item name
//     POS left top right bottom   item rectangle (right and bottom exclusive)
//     IMAGE file               item picture
//     SRC x y                  where in the picture the item's top-left pixel is
//     ALPHA pct                item alpha = pct x 255 / 100
//   CONTROL END                ends the item (so does the end of the file)
// File names are relative to the layout's folder.  A missing file shows
// "%s ファイルが開けません" through the display's error box and leaves an
// empty layout.
#pragma once

#include <string>
#include <vector>

#include "media/Display.h"
#include "media/ImageBuffer.h"
#include "media/ImageCache.h"

struct CSceneItem {
    RECT m_rcPos{};                    // POS, {0, 0, 0, 0} by default
    int m_nSrcX = 0, m_nSrcY = 0;      // SRC
    std::string m_strName;             // NAME, empty by default
    CImageBuffer* m_pImage = nullptr;  // IMAGE (owned by the layout's cache); none without an IMAGE line
    int m_nAlpha = 100;                // 0-255 scale; 100 (not 255) without an ALPHA line
};

class CSceneLayout {
public:
    CSceneLayout(CDisplay* display, const std::string& path);
    ~CSceneLayout();
    CSceneLayout(const CSceneLayout&) = delete;
    CSceneLayout& operator=(const CSceneLayout&) = delete;

    // The cached picture of that name (as written), loaded on first use
    // against the base folder then in force; nullptr for a null or empty name.
    CImageBuffer* GetImage(const char* file);
    CImageBuffer* GetImage(const std::string& file) { return GetImage(file.c_str()); }

    // Index of the first item of that name (exact bytes); -1 when none.
    int FindItem(const char* name) const;
    int FindItem(const std::string& name) const { return FindItem(name.c_str()); }
    // The item's POS (not moved by the origin); empty for no such item.
    RECT GetItemRect(int index) const;
    RECT GetItemRect(const char* name) const { return GetItemRect(FindItem(name)); }
    RECT GetItemRect(const std::string& name) const { return GetItemRect(FindItem(name)); }
    // The item's picture; nullptr for no such item or an item without one.
    CImageBuffer* GetItemImage(int index) const;
    // The unzoomed size of the item's picture; (0, 0) when there is none.
    SIZE GetItemImageSize(const char* name) const;

    // Null or empty name: the background first.  Then every item of that name
    // in file order (every item for null, the unnamed ones for "").
    void Draw(const char* name, float alpha = 1.0f, int cell = 0, float scroll = 0.0f);
    // Index -1 is the background.  cell picks a cell of a sheet of item-sized
    // cells; scroll 0..1 pans across a picture wider than the item.  The
    // picture never draws outside the item's rectangle.
    void DrawItem(int index, float alpha = 1.0f, int cell = 0, float scroll = 0.0f);
    // Marks the background (null or empty name) and the items of that name
    // (every item for null), moved by the origin.
    void MarkDirty(const char* name);
    // The origin added to every draw and mark.
    void SetPosition(int x, int y);
    // Keyboard focus: the next (step 1) or previous (step -1) of the named
    // items in reading order (top, then left), wrapping; current -1 gives the
    // first.  Names without an item or with an empty rectangle take no part.
    int NextItem(const char* const names[], int count, int current, int step) const;
    const char* GetPath() const { return m_strPath.c_str(); }

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const CSceneItem& GetItem(int index) const { return m_items[index]; }
    CImageBuffer* GetBackground() const { return m_pBackground; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetOriginX() const { return m_nOriginX; }
    int GetOriginY() const { return m_nOriginY; }

private:
    void Read();
    static bool NameMatches(const CSceneItem& item, const char* name);

    // ---- members, in declaration order ----
    CDisplay* m_pDisplay;
    CImageCache m_images;             // pictures by file name as written
    std::vector<CSceneItem> m_items;  // file order; an item's index is its position
    CImageBuffer* m_pBackground = nullptr;
    std::string m_strPath;
    int m_nOriginX = 0, m_nOriginY = 0;
    int m_nWidth = 0, m_nHeight = 0;  // SIZE; 0 when absent
};
