// The riddle screen: the player spells an answer in hiragana on a 17 x 5
// grid and decides; "V" is 1 when the text is one of the script's answers,
// 0 when it is none, 2 when the player gave up.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "base/Number.h"
#include "engine/Engine.h"
#include "media/ArcFileSystem.h"
#include "media/GlyphFont.h"
#include "media/ImageBuffer.h"
#include "media/SceneLayout.h"
#include "screens/ScreenKit.h"
#include "ui/ScreenParts.h"

namespace {

constexpr int kColumns = 17, kRows = 5, kButtonRow = 5, kButtons = 4;
// A line of 36 bytes holds 18 double-byte characters, and the text stops at two full lines, 72
// bytes.
constexpr int kLineBytes = 36, kInputBytes = 72;

// The grid, row by row from column 0; each cell one double-byte character.
const char* const RIDDLE_GRID[kRows] = {
    "ぱばだざがゃぁわらやまはなたさかあ", "ぴびぢじぎゅぃ　り　みひにちしきい", "ぷぶづずぐょぅをるゆむふぬつすくう",
    "ぺべでぜげっぇ　れ　めへねてせけえ", "ぽぼどぞごーぉんろよもほのとそこお",
};
// The index is the button number in Step's switch: 0 erases, 1 clears, 2 gives up, 3 decides. The
// strings are also the layout's item names, so neither order nor text can change alone.
const char* const RIDDLE_BUTTONS[kButtons] = {"削除", "クリア", "キャンセル", "決定"};

// Requests queued by the input handlers; nothing happens until Step reads them.
enum : uint32_t { kDecide = 1, kCancel = 2, kUp = 4, kDown = 8, kLeft = 0x10, kRight = 0x20 };

// Mouse and keys share one cursor, held as a column and a row. The handlers queue requests, Update
// runs Step once per tick, and Step edits the text or sets "V" and ends the screen.
class CRiddleScreen : public CScreen {
public:
    explicit CRiddleScreen(CEngine* engine);

    int Update(int ticks, int mouseX, int mouseY) override;
    void OnMouseMove(uint32_t flags, int x, int y) override;
    void OnLButtonDown(uint32_t flags, int x, int y) override;
    int OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int OnCancel() override;
    void Draw(int mouseX, int mouseY) override;

private:
    bool Step();
    bool HasButton(int b) const { return m_pLayout->FindItem(RIDDLE_BUTTONS[b]) >= 0; }
    size_t Length() const { return std::strlen(m_szInput); }
    // Takes back the last character (two bytes).
    void EraseLast() {
        // The erased bytes are zeroed, so everything after the text stays zero and the next append
        // needs no terminator of its own.
        const size_t n = Length();
        std::memset(m_szInput + (n >= 2 ? n - 2 : 0), 0, n >= 2 ? 2 : n);
    }

    CEngine* m_pEngine;
    std::unique_ptr<CSceneLayout> m_pLayout;
    std::unique_ptr<CImageBuffer> m_pCursorImage;
    std::unique_ptr<CGlyphFont> m_pFont;
    int m_nCol = -1;  // 0-16; -1 no cursor
    // On the button row the column still runs 0-16 and 4 * column / 17 names the button: 0-4, 5-8,
    // 9-12 and 13-16 are buttons 0 to 3.
    int m_nRow = -1;  // 0-4 the grid, 5 the buttons; -1 no cursor
    uint32_t m_nInputFlags = 0;
    // At most 72 of the 128 bytes are filled, so a terminating zero always remains.
    char m_szInput[128] = {};
};

CRiddleScreen::CRiddleScreen(CEngine* engine) : m_pEngine(engine) {
    screenkit::RootFolderScope root;
    const std::string png = ResolvePath("system\\riddle\\cursor.png");
    m_pCursorImage = std::make_unique<CImageBuffer>(
        engine, GetArcFileSystem()->Exists(png) ? png : ResolvePath("system\\riddle\\cursor.tm2"));
    m_pLayout = std::make_unique<CSceneLayout>(engine, ResolvePath("system\\riddle\\bg.scn"));
    // The glyph font holds the size to what its cache can take (a missing
    // "入力0" gives 0).
    const RECT line = m_pLayout->GetItemRect("入力0");
    m_pFont = std::make_unique<CGlyphFont>(engine, engine->GetParameter("フォント名", "ＭＳ ゴシック"),
                                           line.bottom - line.top);
}

int CRiddleScreen::OnKeyDown(uint32_t key, uint32_t, uint32_t flags) {
    // Bit 0x4000 marks a key that was already down: a held Enter or Space decides once, while
    // arrows and Escape repeat.
    const bool first = (flags & 0x4000) == 0;
    switch (key) {
    case plat::VK_RETURN:
    case plat::VK_SPACE:
        if (first) m_nInputFlags |= kDecide;
        break;
    case plat::VK_ESCAPE: m_nInputFlags |= kCancel; break;
    case plat::VK_LEFT: m_nInputFlags |= kLeft; break;
    case plat::VK_UP: m_nInputFlags |= kUp; break;
    case plat::VK_RIGHT: m_nInputFlags |= kRight; break;
    case plat::VK_DOWN: m_nInputFlags |= kDown; break;
    default: break;
    }
    return 0;
}

int CRiddleScreen::OnCancel() {
    m_nInputFlags |= kCancel;
    return 1;
}

void CRiddleScreen::OnMouseMove(uint32_t, int x, int y) {
    const int oldCol = m_nCol, oldRow = m_nRow;
    m_nCol = m_nRow = -1;
    const RECT grid = m_pLayout->GetItemRect("文字");
    if (grid.Contains(x, y)) {
        // Scales the offset to a cell: in a grid 340 wide, an offset of 50 gives 50 * 17 / 340 =
        // column 2.
        m_nCol = (x - grid.left) * kColumns / grid.Width();
        m_nRow = (y - grid.top) * kRows / grid.Height();
    }
    for (int k = 0; k < kButtons; ++k) {
        if (m_pLayout->GetItemRect(RIDDLE_BUTTONS[k]).Contains(x, y)) {
            m_nRow = kButtonRow;
            // Columns 1, 5, 9 and 13, which 4 * column / 17 turns back into buttons 0, 1, 2 and 3.
            m_nCol = 4 * k + 1;
        }
    }
    // Silent while the pointer stays in one cell and when it leaves for empty space.
    if ((m_nCol != oldCol || m_nRow != oldRow) && !(m_nCol == -1 && m_nRow == -1))
        m_pEngine->PlaySystemSE("カーソルSE");
}

void CRiddleScreen::OnLButtonDown(uint32_t, int x, int y) {
    bool hit = m_pLayout->GetItemRect("文字").Contains(x, y);
    for (const char* button : RIDDLE_BUTTONS) hit = hit || m_pLayout->GetItemRect(button).Contains(x, y);
    // The click point only has to lie on the grid or a button; what is decided is the cell or
    // button under the stored cursor.
    if (hit) m_nInputFlags |= kDecide;
}

int CRiddleScreen::Update(int ticks, int, int) {
    for (int k = 0; k < ticks; ++k) {
        if (!Step()) return 0;
        // Cleared after the first step, so a request acts once even when several ticks pass in one
        // call; with no ticks it waits for the next call.
        m_nInputFlags = 0;
    }
    ui::WholeScreenDirty(*m_pEngine);
    return 1;
}

bool CRiddleScreen::Step() {
    CEngine& e = *m_pEngine;
    const uint32_t in = m_nInputFlags;
    const bool cursor = m_nCol >= 0 && m_nRow >= 0;
    // One request is served per step: sideways moves come before vertical ones, then decide, then
    // cancel. The rest are dropped when Update clears the flags.
    if (in & (kLeft | kRight)) {
        e.PlaySystemSE("カーソルSE");
        if (!cursor) {
            // The first arrow press only makes the cursor appear, at the top right on "あ".
            m_nCol = 16, m_nRow = 0;
        } else if (m_nRow == kButtonRow) {
            int b = 4 * m_nCol / kColumns;
            // Skips buttons the layout lacks. Four tries come back to the starting button, so the
            // loop ends even if none exists.
            for (int tries = 0; tries < kButtons; ++tries) {
                b = (in & kLeft) ? (b + kButtons - 1) % kButtons : (b + 1) % kButtons;
                if (HasButton(b)) break;
            }
            // Gives columns 2, 6, 10 and 14, inside the ranges of buttons 0 to 3.
            m_nCol = b * kColumns / 4 + 2;
        } else {
            // Adding 16 or 18 modulo 17 moves one column left or right with wrapping: left from 0
            // gives 16.
            m_nCol = (in & kLeft) ? (m_nCol + 16) % kColumns : (m_nCol + 18) % kColumns;
        }
    } else if (in & (kUp | kDown)) {
        e.PlaySystemSE("カーソルSE");
        if (!cursor) {
            m_nCol = 16, m_nRow = 0;
        } else {
            // Row 5 is passed over when the button for this column is missing; the column itself
            // is kept, so moving on returns to the same grid column.
            do {
                m_nRow = (in & kUp) ? (m_nRow + 5) % 6 : (m_nRow + 7) % 6;
            } while (m_nRow == kButtonRow && !HasButton(4 * m_nCol / kColumns));
        }
    } else if ((in & kDecide) && cursor) {
        if (m_nRow < kRows) {
            e.PlaySystemSE("決定SE");
            const size_t n = Length();
            // Appends the cell's two bytes. The last append happens at length 70 and fills 72;
            // after that the text no longer grows.
            if (n <= kInputBytes - 1) std::memcpy(m_szInput + n, RIDDLE_GRID[m_nRow] + 2 * m_nCol, 2);
        } else {
            switch (4 * m_nCol / kColumns) {
            case 0:
                if (Length() != 0) {
                    e.PlaySystemSE("キャンセルSE");
                    EraseLast();
                }
                break;
            case 1:
                e.PlaySystemSE("キャンセルSE");
                std::memset(m_szInput, 0, sizeof m_szInput);
                break;
            case 2:
                e.PlaySystemSE("キャンセルSE");
                e.SetVariable("V", 2);
                return false;
            default:
                // An empty answer is not judged, and the screen stays open.
                if (Length() == 0) break;
                e.PlaySystemSE("決定SE");
                e.SetVariable("V", 0);
                // "V" starts at 0 and one match makes it 1. At most kRiddleWordBytes bytes are
                // compared.
                for (const char* answer : g_szRiddleWords)
                    if (std::strncmp(m_szInput, answer, kRiddleWordBytes) == 0) e.SetVariable("V", 1);
                return false;
            }
        }
    }
    // 4. Cancel only takes back a character; giving up is the button's.
    else if ((in & kCancel) && Length() != 0) {
        e.PlaySystemSE("キャンセルSE");
        EraseLast();
    }
    return true;
}

void CRiddleScreen::Draw(int mouseX, int mouseY) {
    CEngine& e = *m_pEngine;
    e.DrawAllLayers();
    e.DrawMessageWindow(mouseX, mouseY);
    m_pLayout->DrawItem(-1);
    if (m_nRow == kButtonRow && m_nCol >= 0) {
        m_pLayout->Draw(RIDDLE_BUTTONS[std::clamp(4 * m_nCol / kColumns, 0, kButtons - 1)], 1.0f);
    } else if (m_nRow >= 0 && m_nCol >= 0) {
        const RECT grid = m_pLayout->GetItemRect("文字");
        const int w = m_pCursorImage->m_nWidth, h = m_pCursorImage->m_nHeight;
        // Centres the image on the cell: a 34th of the width is half a column, a tenth of the
        // height half a row.
        const int x = grid.left + grid.Width() * m_nCol / kColumns + grid.Width() / 34 - w / 2;
        const int y = grid.top + grid.Height() * m_nRow / kRows + grid.Height() / 10 - h / 2;
        m_pCursorImage->Blit(x, y, w, h, 0, 0, 0xFFFFFFFF);
    }
    // 3. Two lines of 36 bytes; the caret marks where the next character goes.
    const size_t length = Length();
    for (int i = 0; i < 2; ++i) {
        const RECT r = m_pLayout->GetItemRect(num::FormatInt("入力%d", i));
        const size_t start = static_cast<size_t>(kLineBytes) * i;
        const std::string text(m_szInput + std::min(start, length),
                               std::min<size_t>(length - std::min(start, length), kLineBytes));
        m_pFont->DrawString(r.left, r.top, text, 0xFF000000);
        if (static_cast<size_t>(i) == length / kLineBytes) {
            const int w = m_pFont->MeasureText(text).cx;
            e.FillColorRect(RECT{r.left + w, r.bottom, r.left + w + (r.bottom - r.top), r.bottom + 2}, 0xFF000000);
        }
    }
}

}  // namespace

CScreen* CreateRiddleScreen(CEngine* engine) { return new CRiddleScreen(engine); }
