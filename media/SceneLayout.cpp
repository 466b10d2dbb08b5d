/*
 * Builds a screen layout in the constructor by reading its token lines into a background picture,
 * a size and a list of items; Read is the only code here that fills them. Lookups turn a name into
 * an index and the index into a rectangle or picture, with -1 or an empty result passing
 * harmlessly through the getters. Drawing and dirty marking walk the same list and share one
 * origin, so both cover the same place on screen. Sums run in 64 bits and are narrowed only at the
 * end, so extreme numbers in a layout cannot wrap.
 */
#include "media/SceneLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/Number.h"
#include "media/ArcFileSystem.h"
#include "media/File.h"
#include "media/Paths.h"
#include "media/TokenLine.h"

namespace {

// The picture names of a layout resolve against its own folder while it is
// read; the previous base folder comes back afterwards, also after a failure.
class BaseFolderScope {
public:
    explicit BaseFolderScope(const std::string& path) : m_previous(SetBaseFolder(path)) {}
    ~BaseFolderScope() { SetBaseFolder(m_previous); }
    BaseFolderScope(const BaseFolderScope&) = delete;
    BaseFolderScope& operator=(const BaseFolderScope&) = delete;

private:
    std::string m_previous;
};

int Saturate(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A drawing colour of white at alpha trunc(factor), kept inside 0..255 (a
// factor that is not a number draws nothing).
ARGB WhiteAt(double factor) {
    // Written as a negated comparison so that NaN takes this branch too. A factor of 127.5 passes
    // on to alpha 127, giving 0x7FFFFFFF.
    if (!(factor > 0.0)) return 0x00FFFFFF;
    return static_cast<ARGB>(std::min(std::trunc(factor), 255.0)) << 24 | 0xFFFFFF;
}

// A source position within a picture is kept inside +-2^40: beyond that the
// picture lies far outside any item either way, and the placement sums
// cannot overflow.
constexpr int64_t kFarOffset = int64_t(1) << 40;
int64_t FarClamp(int64_t v) { return std::clamp(v, -kFarOffset, kFarOffset); }
int64_t FarTrunc(double v) {
    if (!(v > double(-kFarOffset))) return -kFarOffset;  // also not a number
    if (!(v < double(kFarOffset))) return kFarOffset;
    return static_cast<int64_t>(v);
}

}  // namespace

CSceneLayout::CSceneLayout(CDisplay* display, const std::string& path)
    : m_pDisplay(display), m_images(display), m_strPath(path) {
    // Must be in force before Read, because pictures are looked up while the lines are parsed.
    BaseFolderScope base(path);
    Read();
}

CSceneLayout::~CSceneLayout() = default;

void CSceneLayout::Read() {
    std::unique_ptr<CFile> file = GetArcFileSystem()->OpenStream(m_strPath);
    if (!file) {
        if (m_pDisplay) m_pDisplay->ErrorBox("%s ファイルが開けません", m_strPath.c_str());
        return;
    }
    CArchive archive(*file, 4096);
    std::vector<std::string> tokens;
    bool inItem = false;
    while (ReadTokenLine(archive, tokens)) {
        // Safe to index: ReadTokenLine returns true only with at least one token.
        const std::string& key = tokens[0];
        const size_t n = tokens.size();
        // BG and SIZE count only outside an item and the item keywords only inside one; other
        // lines, or lines with too few tokens, are ignored.
        if (!inItem) {
            if (key == "BG" && n >= 2) {
                m_pBackground = GetImage(tokens[1]);
            } else if (key == "SIZE" && n >= 3) {
                m_nWidth = num::Atoi(tokens[1]);
                m_nHeight = num::Atoi(tokens[2]);
            } else if (key == "CONTROL") {
                m_items.emplace_back();
                inItem = true;
            }
            continue;
        }
        // Fetched again for each line, since adding an item may move the vector's storage.
        CSceneItem& item = m_items.back();
        if (key == "NAME" && n >= 2) {
            item.m_strName = tokens[1];
        } else if (key == "POS" && n >= 5) {
            item.m_rcPos = {num::Atoi(tokens[1]), num::Atoi(tokens[2]), num::Atoi(tokens[3]), num::Atoi(tokens[4])};
        } else if (key == "IMAGE" && n >= 2) {
            item.m_pImage = GetImage(tokens[1]);
        } else if (key == "SRC" && n >= 3) {
            item.m_nSrcX = num::Atoi(tokens[1]);
            item.m_nSrcY = num::Atoi(tokens[2]);
        } else if (key == "ALPHA" && n >= 2) {
            // Widened before multiplying so a large percentage cannot overflow. ALPHA 50 gives 50
            // * 255 / 100 = 127; values outside 0..255 are kept here and limited by WhiteAt when
            // drawn.
            item.m_nAlpha = Saturate(int64_t(num::Atoi(tokens[1])) * 255 / 100);
        } else if (key == "CONTROL" && n >= 2 && tokens[1] == "END") {
            inItem = false;
        }
    }
}

CImageBuffer* CSceneLayout::GetImage(const char* file) {
    if (!file || !*file) return nullptr;
    return m_images.Get(file);
}

// Null matches every item, while "" matches only items whose name is empty.
bool CSceneLayout::NameMatches(const CSceneItem& item, const char* name) { return !name || item.m_strName == name; }

// Unlike NameMatches, null finds nothing here. DrawItem takes -1 as the background, so test the
// result before passing it there.
int CSceneLayout::FindItem(const char* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].m_strName == name) return static_cast<int>(i);
    return -1;
}

RECT CSceneLayout::GetItemRect(int index) const {
    if (index < 0 || index >= GetItemCount()) return RECT{};
    return m_items[index].m_rcPos;
}

CImageBuffer* CSceneLayout::GetItemImage(int index) const {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return m_items[index].m_pImage;
}

SIZE CSceneLayout::GetItemImageSize(const char* name) const {
    const CImageBuffer* image = GetItemImage(FindItem(name));
    if (!image) return SIZE{};
    return SIZE{image->m_nOrigWidth, image->m_nOrigHeight};
}

void CSceneLayout::Draw(const char* name, float alpha, int cell, float scroll) {
    if (!name || !*name) DrawItem(-1, alpha, cell, scroll);
    for (int i = 0; i < GetItemCount(); ++i)
        if (NameMatches(m_items[i], name)) DrawItem(i, alpha, cell, scroll);
}

void CSceneLayout::DrawItem(int index, float alpha, int cell, float scroll) {
    if (index == -1) {
        if (m_pBackground)
            m_pBackground->Blit(m_nOriginX, m_nOriginY, m_pBackground->m_nOrigWidth, m_pBackground->m_nOrigHeight, 0, 0,
                                WhiteAt(double(alpha) * 255.0));
        return;
    }
    if (index < 0 || index >= GetItemCount()) return;
    const CSceneItem& item = m_items[index];
    CImageBuffer* image = item.m_pImage;
    const RECT& pos = item.m_rcPos;
    // An item without picture or without area draws nothing (and no sheet
    // arithmetic divides by its width).
    if (!image || !image->HasPixels() || pos.IsEmpty()) return;
    // Widened before subtracting, as the difference of two int edges may not fit an int.
    const int64_t iw = int64_t(pos.right) - pos.left, ih = int64_t(pos.bottom) - pos.top;
    const int64_t pw = image->m_nOrigWidth, ph = image->m_nOrigHeight;
    int64_t sx = item.m_nSrcX, sy = item.m_nSrcY;
    if (cell != 0) {
        // At least one column, so a picture narrower than two cells is a vertical strip. With a
        // 200-wide picture and a 50-wide item there are 4 columns, and cell 5 is column 1 of row
        // 1.
        const int64_t columns = pw / iw >= 2 ? pw / iw : 1;
        sx += (cell % columns) * iw;
        sy += (cell / columns) * ih;
    }
    sx = FarClamp(sx);
    sy = FarClamp(sy);
    // Scroll 1 brings the picture's right edge to the item's when SRC x is 0: for a 100-wide item
    // and a 300-wide picture, 0.5 gives sx = 100 and 1 gives sx = 200.
    if (scroll != 0.0f) sx = FarTrunc(double(sx) - double(scroll) * double(iw - pw));
    // The picture placed with (sx, sy) on the item's top-left corner, cut to the item.
    const int64_t px = pos.left - sx, py = pos.top - sy;
    // Intersects picture and item. With pos.left 10 and sx 20, px is -10 and left is 10, so the
    // blit starts at source column 20; with sx -5 the picture starts at 15 and the source at
    // column 0.
    const int64_t left = std::max<int64_t>(px, pos.left), right = std::min<int64_t>(px + pw, pos.right);
    const int64_t top = std::max<int64_t>(py, pos.top), bottom = std::min<int64_t>(py + ph, pos.bottom);
    if (left >= right || top >= bottom) return;
    // The origin is added only to the destination, after clipping, so moving the layout leaves the
    // source offsets unchanged.
    image->Blit(Saturate(left + m_nOriginX), Saturate(top + m_nOriginY), Saturate(right - left), Saturate(bottom - top),
                Saturate(left - px), Saturate(top - py), WhiteAt(double(alpha) * double(item.m_nAlpha)));
}

void CSceneLayout::MarkDirty(const char* name) {
    if (!m_pDisplay) return;
    if ((!name || !*name) && m_pBackground)
        m_pDisplay->MarkDirty(RECT{m_nOriginX, m_nOriginY, Saturate(int64_t(m_nOriginX) + m_pBackground->m_nOrigWidth),
                                   Saturate(int64_t(m_nOriginY) + m_pBackground->m_nOrigHeight)});
    // Marks the whole item rectangle even when its picture covers less of it, or when it has none.
    for (const CSceneItem& item : m_items) {
        if (!NameMatches(item, name)) continue;
        const RECT& r = item.m_rcPos;
        m_pDisplay->MarkDirty(RECT{Saturate(int64_t(r.left) + m_nOriginX), Saturate(int64_t(r.top) + m_nOriginY),
                                   Saturate(int64_t(r.right) + m_nOriginX), Saturate(int64_t(r.bottom) + m_nOriginY)});
    }
}

// Marks nothing dirty. MarkDirty uses the current origin, so the old place has to be marked before
// the move and the new one after it.
void CSceneLayout::SetPosition(int x, int y) {
    m_nOriginX = x;
    m_nOriginY = y;
}

int CSceneLayout::NextItem(const char* const names[], int count, int current, int step) const {
    struct Pair {
        int64_t key;
        int j;
    };
    std::vector<Pair> pairs;
    for (int j = 0; j < count; ++j) {
        // A null entry or unknown name gives index -1 and thus an empty rectangle, which drops it
        // from the order.
        const RECT rect = GetItemRect(FindItem(names ? names[j] : nullptr));
        if (rect.IsEmpty()) continue;
        // Reading order: top first, then left (the key of top << 16 | left,
        // computed wide so that no position overflows it).
        pairs.push_back({int64_t(rect.top) * 65536 + (rect.left & 0xFFFF), j});
    }
    // Stable, so names with equal keys keep their order in the names array.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
    if (current == -1) return pairs.empty() ? -1 : pairs.front().j;
    const int64_t n = static_cast<int64_t>(pairs.size());
    for (int64_t p = 0; p < n; ++p) {
        if (pairs[p].j != current) continue;
        // The second modulo turns a negative remainder positive: with n = 3, p = 0 and step -1,
        // (-1 + 3) % 3 = 2, the last entry.
        const int64_t next = ((p + step) % n + n) % n;
        return pairs[next].j;
    }
    // Reached when current takes no part in the order, including when no name does; the focus then
    // stays where it was.
    return current;
}
