// The system menu (system screen 1) in its two forms: six text rows centred
// in the layout's "選択肢" area, or, when the layout has no such area, the
// layout's own items, each lit by its picture while hovered.  What a row does
// is the menu's decide (ui/SystemCommands.cpp).
#include <cstdint>
#include <iterator>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/GlyphFont.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"
#include "ui/ScreenParts.h"
#include "ui/TextRows.h"

// Both forms and the decide read this one table: the text-row form's rows
// are its first six rows.
const CEngine::MENU_ROW CEngine::MENU_ROWS[13] = {
    {"セーブ", "ＳＡＶＥ", MENU_COMMAND, 6},
    {"ロード", "ＬＯＡＤ", MENU_COMMAND, 5},
    {"コンフィグ", "ＳＹＳＴＥＭ", MENU_COMMAND, 7},
    {"終了", "ゲーム終了", MENU_SCREEN, 6},
    {"戻る", "タイトルに戻る", MENU_SCREEN, 5},
    {"閉じる", "メニューを閉じる", MENU_SCREEN, 0},
    {"クイックロード", nullptr, MENU_COMMAND, 3},
    {"クイックセーブ", nullptr, MENU_COMMAND, 4},
    {"ログ", nullptr, MENU_LOG, 0},
    {"前の選択肢", nullptr, MENU_PREVIOUS_CHOICE, 10},
    {"ステータス", nullptr, MENU_SCREEN, 11},
    {"オート", nullptr, MENU_CLOSE_THEN_COMMAND, 1},
    {"スキップ", nullptr, MENU_CLOSE_THEN_COMMAND, 2},
};

namespace {

constexpr int kItemCount = static_cast<int>(std::size(CEngine::MENU_ROWS));
constexpr int kRowCount = 6;  // the rows with a text

// The item names in row order, for the layout's keyboard order.
struct ItemNames {
    const char* names[kItemCount];
    ItemNames() {
        for (int i = 0; i < kItemCount; ++i) names[i] = CEngine::MENU_ROWS[i].item;
    }
};
const ItemNames kItemNames;
constexpr int kFont100 = 2;

// The "選択肢" area of the text-row form; empty in the item form.
RECT RowArea(const CEngine& e) { return ui::ItemRect(e.m_pMenuLayout.get(), "選択肢"); }

// Top of the six rows, centred in the area.
int RowsTop(const CEngine& e, const RECT& area) { return ui::CentredRowsTop(area, kRowCount, e.m_nLinePitch); }

// The row under the point, -1 outside the rows (or with rows of no height).
int RowAt(const CEngine& e, const RECT& area, int x, int y) {
    return ui::CentredRowAt(area, kRowCount, e.m_nLinePitch, x, y);
}

// The item of the item form under the point (the last one listed wins), -1 none.
int ItemAt(const CEngine& e, int x, int y) {
    int hit = -1;
    for (int i = 0; i < kItemCount; ++i)
        if (e.m_pMenuLayout->GetItemRect(CEngine::MENU_ROWS[i].item).Contains(x, y)) hit = i;
    return hit;
}

// The item form's cursor moves to item: its voice and sound, both items redrawn.
void MoveItemCursor(CEngine& e, int item) {
    const int old = e.m_nSystemCursor;
    if (item == old) return;
    e.m_nSystemCursor = item;
    if (item != -1) {
        e.PlaySystemVoice("メニュー:%s:選択", CEngine::MENU_ROWS[item].item);
        e.PlaySystemSE("カーソルSE");
    }
    if (old >= 0 && old < kItemCount) e.m_pMenuLayout->MarkDirty(CEngine::MENU_ROWS[old].item);
    if (item != -1) e.m_pMenuLayout->MarkDirty(CEngine::MENU_ROWS[item].item);
}

// The text-row form's cursor moves to row, with the cursor sound.
void MoveRowCursor(CEngine& e, int row) {
    if (row == e.m_nSystemCursor) return;
    e.m_nSystemCursor = row;
    e.PlaySystemSE("カーソルSE");
    e.m_pMenuLayout->MarkDirty(nullptr);
}

}  // namespace

void CEngine::OpenMenuScreen() {
    // The text rows start on the first row; the items start with none lit.
    m_nSystemCursor = RowArea(*this).IsEmpty() ? -1 : 0;
}

void CEngine::DrawMenu(int, int) {
    CSceneLayout* layout = m_pMenuLayout.get();
    if (!layout || m_nMenuFade == 0) return;
    layout->Draw("", static_cast<float>(m_nMenuFade) / static_cast<float>(g_nWindowFadeFrames));
    if (m_nMenuFade < g_nWindowFadeFrames) return;

    const RECT area = RowArea(*this);
    if (area.IsEmpty()) {
        if (m_nSystemCursor >= 0 && m_nSystemCursor < kItemCount) layout->Draw(MENU_ROWS[m_nSystemCursor].item, 1.0f);
        return;
    }
    CGlyphFont* font = m_pFonts[kFont100].get();
    int64_t y = RowsTop(*this, area);
    for (int i = 0; i < kRowCount; ++i) {
        if (i == m_nSystemCursor) DrawHighlightBar(area.left, static_cast<int>(y), area.Width(), m_nLinePitch);
        const std::string_view text = MENU_ROWS[i].text;
        const int64_t x =
            (int64_t{area.left} + area.right) / 2 - int64_t{m_nFontSize} * static_cast<int64_t>(text.size()) / 4;
        if (font)
            font->DrawString(static_cast<int>(x), static_cast<int>(y + (m_nLinePitch - m_nFontSize) / 2), text,
                             m_crText);
        y += m_nLinePitch;
    }
}

void CEngine::MenuMouseMove(uint32_t, int x, int y) {
    if (!m_pMenuLayout) return;
    const RECT area = RowArea(*this);
    if (area.IsEmpty()) {
        MoveItemCursor(*this, ItemAt(*this, x, y));
        return;
    }
    // Outside the rows the cursor stays where it is.
    const int row = RowAt(*this, area, x, y);
    if (row != -1) MoveRowCursor(*this, row);
}

void CEngine::MenuLButtonDown(uint32_t, int x, int y) {
    if (!m_pMenuLayout) return;
    const RECT area = RowArea(*this);
    if (area.IsEmpty()) {
        if (m_nSystemCursor >= 0 && m_nSystemCursor < kItemCount &&
            m_pMenuLayout->GetItemRect(MENU_ROWS[m_nSystemCursor].item).Contains(x, y))
            Decide();
        return;
    }
    if (m_nSystemCursor != -1 && RowAt(*this, area, x, y) == m_nSystemCursor) Decide();
}

bool CEngine::MenuKeyDown(uint32_t key, uint32_t flags) {
    if (key == plat::VK_RETURN || key == plat::VK_SPACE) {
        if (flags & 0x4000) return false;  // a held key decides once
        Decide();
        return true;
    }
    if (!m_pMenuLayout || (key != plat::VK_UP && key != plat::VK_DOWN)) return false;
    const int step = key == plat::VK_UP ? -1 : 1;
    if (RowArea(*this).IsEmpty()) {
        MoveItemCursor(*this, m_pMenuLayout->NextItem(kItemNames.names, kItemCount, m_nSystemCursor, step));
    } else {
        const int row = m_nSystemCursor + step;
        if (row >= 0 && row < kRowCount) MoveRowCursor(*this, row);
    }
    return false;
}
