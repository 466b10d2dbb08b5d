// The save and load screens (system screens 2 and 3): pages of numbered slots
// with their number, date, title, save time and, for the selected slot, the
// thumbnail, speaker and page text.  The slots of a page are rows of the
// layout's "ファイル" area (list form) or its items "ファイル0", "ファイル1", ...
// (item form).  A decision asks through the yes/no prompt, whose answer saves
// or loads (ui/SystemScreenPrompt.cpp); a game whose saves are named by the
// player ("セーブファイル編集") asks for the title instead and saves at once.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "base/Number.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/GlyphFont.h"
#include "media/ImageBuffer.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"
#include "ui/Dialogs.h"
#include "ui/ScreenParts.h"

namespace {

constexpr int kSaveScreen = 2;
constexpr int kFont75 = 1;
constexpr ARGB kRowHighlight = 0x80FFFFFFu;
constexpr int kSaveTitleBytes = 32;

constexpr char kListArea[] = "ファイル";
constexpr char kSlotItem[] = "ファイル%d";
constexpr char kPageItem[] = "ページ%d";

// The screen's geometry and page rules over the open layout and table.
class SlotPages {
public:
    explicit SlotPages(const CEngine& e)
        : m_e(e),
          m_layout(e.m_pSystemLayout.get()),
          m_count(static_cast<int>(e.m_pSlotTable.size())),
          m_perPage(std::max(e.m_nSlotsPerPage, 1)) {}

    int Count() const { return m_count; }
    int PerPage() const { return m_perPage; }
    int PageOf(int slot) const { return slot / m_perPage; }
    int FirstOfPage(int slot) const { return slot - slot % m_perPage; }
    bool Exists(int slot) const { return slot >= 0 && slot < m_count; }

    RECT Rect(const char* name) const { return ui::ItemRect(m_layout, name); }
    RECT Rect(const std::string& name) const { return Rect(name.c_str()); }
    bool Has(const std::string& name) const { return m_layout && m_layout->FindItem(name) >= 0; }
    bool IsListForm() const { return !Rect(kListArea).IsEmpty(); }
    // Each row of the list form is one font size high (never less than one pixel).
    int RowHeight() const { return std::max(m_e.m_nFontSize, 1); }

    // The rectangle of position i of the page: a row of the list, or its item.
    RECT SlotRect(int i) const {
        if (!IsListForm()) return Rect(num::FormatInt(kSlotItem, i));
        RECT r = Rect(kListArea);
        r.top = static_cast<int>(std::min<int64_t>(int64_t{r.top} + int64_t{i} * RowHeight(), INT32_MAX));
        r.bottom = static_cast<int>(std::min<int64_t>(int64_t{r.top} + RowHeight(), INT32_MAX));
        return r;
    }

    // Whether the page of this number may be shown: a layout with page items
    // limits the pages to those that have one.
    bool PageAllowed(int page) const {
        return !Has(num::FormatInt(kPageItem, 0)) || Has(num::FormatInt(kPageItem, page));
    }

private:
    const CEngine& m_e;
    const CSceneLayout* m_layout;
    int m_count;
    int m_perPage;
};

// The cursor moves to slot: its thumbnail is read and the screen redrawn.
void SelectSlot(CEngine& e, int slot) {
    e.m_nSlotCursor = slot;
    e.LoadSlotThumbnail();
    ui::WholeScreenDirty(e);
}

}  // namespace

void CEngine::OpenSaveLoadScreen(int screen) {
    // The cursor on the last slot saved, held to the table (the system file
    // may name a slot of a larger table, or none at all).
    SetBaseFolder(GetRootFolder());
    m_nNewestSlot = -1;
    // The slot table, every slot's header read from its file.
    const int count = std::max(g_nSaveFileCount, 1);
    m_pSlotTable.clear();
    m_pSlotTable.resize(static_cast<size_t>(count));
    m_nSlotCursor = std::clamp(m_nLastSavedSlot, 0, count - 1);
    for (int i = 0; i < count; ++i) ReadSlotInfo(i);
    // The screen's layout.
    m_pSystemLayout.reset(new CSceneLayout(
        this, ResolvePath(screen == kSaveScreen ? "system\\save\\save.scn" : "system\\save\\load.scn")));
    // Slots per page; a layout with neither form shows one slot a page.
    const RECT list = m_pSystemLayout->GetItemRect(kListArea);
    if (!list.IsEmpty()) {
        m_nSlotsPerPage = std::max(list.Height() / std::max(m_nFontSize, 1), 1);
    } else {
        int n = 0;
        while (m_pSystemLayout->FindItem(num::FormatInt(kSlotItem, n)) >= 0) ++n;
        m_nSlotsPerPage = std::max(n, 1);
    }
    // The selected slot's thumbnail; the frame clock starts again from now,
    // after the slot files were read.
    LoadSlotThumbnail();
    ResyncClock();
}

void CEngine::DrawSaveLoadScreen(int mouseX, int mouseY) {
    CSceneLayout* layout = m_pSystemLayout.get();
    if (!layout || m_pSlotTable.empty()) return;
    const SlotPages pages(*this);
    CGlyphFont* font = m_pFonts[kFont75].get();
    const int h = m_nFontSize * 75 / 100;
    auto text = [&](int x, int64_t y, std::string_view s) {
        if (font && !s.empty()) font->DrawString(x, static_cast<int>(y), s, m_crText);
    };
    auto width = [&](std::string_view s) -> int64_t { return ui::Measure(font, s).cx; };
    const bool list = pages.IsListForm();
    const int cursor = std::clamp(m_nSlotCursor, 0, pages.Count() - 1);
    const int first = pages.FirstOfPage(cursor);

    // The slots of the page.
    for (int i = 0; i < pages.PerPage() && first + i < pages.Count(); ++i) {
        const int s = first + i;
        const SAVE_SLOT& slot = m_pSlotTable[static_cast<size_t>(s)];
        const RECT row = pages.SlotRect(i);
        const int64_t rowTextY = int64_t{row.top} + (m_nFontSize - h) / 2;
        if (s == cursor) {
            if (list)
                FillColorRect(row, kRowHighlight);
            else
                layout->Draw(num::FormatInt(kSlotItem, i).c_str(), 1.0f);
        }
        const std::string position = std::to_string(i);
        for (int k = 0; k < layout->GetItemCount(); ++k) {
            const CSceneItem& item = layout->GetItem(k);
            std::string_view base = item.m_strName, format;
            const size_t colon = base.find(':');
            if (colon != std::string_view::npos) {
                format = base.substr(colon + 1);
                base = base.substr(0, colon);
            }
            if (!list) {
                if (base.size() <= position.size() || base.substr(base.size() - position.size()) != position) continue;
                base.remove_suffix(position.size());
            }
            std::string value;
            if (base == "番号") {
                value = num::FormatInt("%.2d", s);
            } else if (slot.bValid) {
                if (base == "最新ファイル") {
                    if (s == m_nNewestSlot) value = "New";
                } else if (base == "日付") {
                    value = FormatDate(format.empty() ? std::string_view("m/d") : format, slot.nClock[0],
                                       slot.nClock[1], slot.nClock[2], slot.nClock[3], slot.nClock[4], 0);
                } else if (base == "タイトル") {
                    value = slot.strTitle;
                } else if (base == "保存日時") {
                    const std::time_t t = static_cast<std::time_t>(slot.timeSaved);
                    std::tm tm{};
                    localtime_r(&t, &tm);
                    value = FormatDate(format.empty() ? std::string_view("y/m/d h:n:s") : format, tm.tm_year + 1900,
                                       tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
                }
            }
            const RECT& r = item.m_rcPos;
            text(r.left, list ? rowTextY : (int64_t{r.top} + r.bottom - h) / 2, value);
        }
        if (!slot.bValid) {
            const std::string empty = GetParameter("セーブファイル空欄", "-- ＮＯ ＤＡＴＡ --");
            const int64_t x = (int64_t{row.left} + row.right - width(empty)) / 2;
            text(static_cast<int>(x), list ? rowTextY : (int64_t{row.top} + row.bottom - h) / 2, empty);
        }
    }

    // The buttons lit under the mouse (not while a prompt asks).
    const int page = pages.PageOf(cursor);
    if (!m_pszPrompt) {
        if (pages.Rect("戻る").Contains(mouseX, mouseY)) layout->Draw("戻る", 1.0f);
        if (pages.Rect("前").Contains(mouseX, mouseY) && cursor >= pages.PerPage()) layout->Draw("前", 1.0f);
        if (pages.Rect("次").Contains(mouseX, mouseY) && int64_t{cursor} + pages.PerPage() < pages.Count() &&
            pages.PageAllowed(page + 1))
            layout->Draw("次", 1.0f);
    }
    // The page.
    layout->Draw(num::FormatInt(kPageItem, page).c_str(), 1.0f);
    layout->Draw("ページ", 1.0f, page);

    // The selected slot's thumbnail, speaker and page.
    const SAVE_SLOT& selected = m_pSlotTable[static_cast<size_t>(cursor)];
    const RECT thumb = pages.Rect("サムネイル");
    if (!thumb.IsEmpty() && selected.pThumbnail) {
        CImageBuffer& picture = *selected.pThumbnail;
        picture.Blit(thumb.left, thumb.top, std::min(thumb.Width(), picture.m_nWidth),
                     std::min(thumb.Height(), picture.m_nHeight), 0, 0, 0xFFFFFFFFu);
    }
    if (!selected.bValid) return;
    const RECT name = pages.Rect("名前");
    if (!name.IsEmpty()) text(name.left, name.top, selected.strName);
    const RECT lines = pages.Rect("テキスト");
    if (!lines.IsEmpty())
        for (int k = 0; k < kPageLines; ++k)
            text(lines.left, int64_t{lines.top} + int64_t{k} * m_nFontSize, selected.astrLines[static_cast<size_t>(k)]);
}

void CEngine::SaveLoadScreenMouseMove(uint32_t, int x, int y) {
    if (m_pSlotTable.empty()) return;
    const SlotPages pages(*this);
    const int first = pages.FirstOfPage(m_nSlotCursor);
    if (!pages.IsListForm()) {
        for (int i = 0; i < pages.PerPage(); ++i) {
            const int s = first + i;
            if (!pages.Exists(s) || s == m_nSlotCursor || !pages.SlotRect(i).Contains(x, y)) continue;
            SelectSlot(*this, s);
            PlaySystemSE("カーソルSE");
        }
        return;
    }
    const RECT area = pages.Rect(kListArea);
    if (!area.Contains(x, y)) return;
    const int64_t dy = int64_t{y} - area.top;
    if (dy >= int64_t{pages.PerPage()} * pages.RowHeight()) return;
    const int s = first + static_cast<int>(dy / pages.RowHeight());
    if (!pages.Exists(s) || s == m_nSlotCursor) return;
    PlaySystemSE("カーソルSE");
    SelectSlot(*this, s);
}

void CEngine::SaveLoadScreenLButtonDown(uint32_t, int x, int y) {
    if (m_pSlotTable.empty()) return;
    const int screen = m_nSystemScreen;
    const int old = m_nSlotCursor;
    {
        const SlotPages pages(*this);
        // The selected slot.
        if (pages.SlotRect(m_nSlotCursor % pages.PerPage()).Contains(x, y)) Decide();
    }
    const SlotPages pages(*this);
    const int n = pages.PerPage();
    // A page back or on.
    if (pages.Rect("前").Contains(x, y) && m_nSlotCursor >= n) m_nSlotCursor -= n;
    if (pages.Rect("次").Contains(x, y) && int64_t{m_nSlotCursor} + n < pages.Count() &&
        pages.PageAllowed(pages.PageOf(m_nSlotCursor) + 1))
        m_nSlotCursor += n;
    // "戻る" closes the screen.
    if (pages.Rect("戻る").Contains(x, y)) {
        Cancel();
        if (m_nSystemScreen != screen) return;  // closed: the table is gone
    }
    // A page button keeps the position on the page.
    const int position = m_nSlotCursor % n;
    for (int k = 0; int64_t{position} + int64_t{k} * n < pages.Count(); ++k) {
        if (pages.Rect(num::FormatInt(kPageItem, k)).Contains(x, y)) {
            m_nSlotCursor = position + k * n;
            break;
        }
    }
    // A new slot: its thumbnail and the page sound.
    if (m_nSlotCursor != old) {
        LoadSlotThumbnail();
        PlaySystemSE("ページSE");
    }
    ui::WholeScreenDirty(*this);
}

bool CEngine::SaveLoadScreenKeyDown(uint32_t key, uint32_t flags) {
    if (m_pSlotTable.empty()) return false;
    const SlotPages pages(*this);
    const int m = m_nSlotCursor, n = pages.PerPage();
    int next = m;
    switch (key) {
    case plat::VK_UP:
        if (m > 0) next = m - 1;
        break;
    case plat::VK_DOWN:
        if (pages.Exists(m + 1) && (m + 1 < n || pages.PageAllowed((m + 1) / n))) next = m + 1;
        break;
    case plat::VK_LEFT:
        if (m >= n) next = m - n;
        break;
    case plat::VK_RIGHT:
        if (int64_t{m} + n < pages.Count() && pages.PageAllowed(m / n + 1)) next = m + n;
        break;
    default: break;
    }
    bool ended = false;
    if (next != m) {
        m_nSlotCursor = next;
        PlaySystemSE("カーソルSE");
        LoadSlotThumbnail();
    } else if ((key == plat::VK_RETURN || key == plat::VK_SPACE) && !(flags & plat::KF_REPEAT_BIT)) {
        Decide();
        ended = true;
    }
    ui::WholeScreenDirty(*this);
    return ended;
}

void CEngine::DecideSaveLoadScreen() {
    if (m_nSystemFade < g_nDialogFadeFrames || m_pSlotTable.empty()) return;
    const int slot = std::clamp(m_nSlotCursor, 0, static_cast<int>(m_pSlotTable.size()) - 1);
    if (m_nSystemScreen == kSaveScreen) {
        if (!IsParameterOn("セーブファイル編集")) {
            PlaySystemSE("決定SE");
            OpenPrompt("セーブします。よろしいですか？");
            return;
        }
        // The player names the save: no question, a filled slot is written
        // over.  The script's own title comes back afterwards, so that the
        // next save starts from it again.
        CNameDialog dialog(this);
        dialog.m_strName = m_strSaveTitle;
        dialog.m_nMaxLength = kSaveTitleBytes;
        if (dialog.DoModal() != plat::IDOK) return;
        const std::string scriptTitle = m_strSaveTitle;
        m_strSaveTitle = dialog.m_strName;
        if (SaveGame(slot)) PlaySystemVoice("セーブ:完了");
        m_strSaveTitle = scriptTitle;
        return;
    }
    if (!m_pSlotTable[static_cast<size_t>(slot)].bValid) return;
    PlaySystemSE("決定SE");
    OpenPrompt("ロードします。よろしいですか？");
}
