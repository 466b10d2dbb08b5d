// The icon screen's states 0 to 3 and 5: choosing the verb icon, choosing
// and framing its target, and the end that hands "V" and "N" to the script.
#include "screens/IconSelectScreen.h"

#include <bit>
#include <cstdio>
#include <string>

#include "base/Number.h"
#include "media/GlyphFont.h"
#include "screens/ScreenKit.h"
#include "ui/ScreenParts.h"

namespace {

constexpr int kFont50 = 0, kFont75 = 1;
// kDim is black at alpha 63 of 255, so the scene around the target keeps about three quarters of
// its brightness.
constexpr ARGB kDim = 0x3F000000, kWhite = 0xFFFFFFFF, kYellow = 0xFFFFFF00;

// A negative d shrinks the rectangle, which Draw uses for the inner frame lines.
RECT Grow(const RECT& r, int d) { return RECT{r.left - d, r.top - d, r.right + d, r.bottom + d}; }
RECT Offset(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The one-pixel border of r in colour.
void Outline(CDisplay& display, const RECT& r, ARGB colour) {
    // Shrinking can use up a small target: one 6 pixels wide has no width left after Grow(r, -3).
    if (r.IsEmpty()) return;
    display.FillColorRect(RECT{r.left, r.top, r.right, r.top + 1}, colour);
    display.FillColorRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
    // The side strips leave out the top and bottom rows, so the corners are not painted twice,
    // which would show with a translucent colour.
    display.FillColorRect(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, colour);
    display.FillColorRect(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, colour);
}

bool IsPresent(int i) { return (g_IconTable[i].m_dwMask & kIconEntryPresent) != 0; }
// Bit j of the mask stands for target j, beside the presence bit in the same word; target 2 is bit
// value 4.
bool HasTarget(int i, int j) { return (g_IconTable[i].m_dwMask & (1u << j)) != 0; }

}  // namespace

// Kept true by SetMode during states 2 to 4 and cleared on leaving them, also when the screen is
// deleted.
bool g_bIconSelectBusy = false;

// The screen stays in state 0 here; the first Step moves it to icon choice or word entry. The game
// generation is noted now so the destructor can tell whether another game has been loaded since.
CIconSelectScreen::CIconSelectScreen(CEngine* engine, int nMode)
    : m_pEngine(engine), m_bWordOnly(nMode != 0), m_nGameGeneration(engine->m_nGameGeneration) {
    ui::WholeScreenDirty(*engine);
    {
        // 2. The layouts are named from the game folder.
        screenkit::RootFolderScope root;
        if (!m_bWordOnly) {
            const char* select = g_bMeterOn ? "system\\tolvaring\\select.scn" : "system\\tolvaring\\select1.scn";
            m_pSelectLayout = std::make_unique<CSceneLayout>(engine, ResolvePath(select));
            m_pTargetLayout = std::make_unique<CSceneLayout>(engine, ResolvePath("system\\tolvaring\\target.scn"));
        }
        // The word-entry panels are built only when they can be reached: in word-only mode, or
        // when a present icon is of the word-entry kind.
        bool wordEntry = m_bWordOnly;
        for (int i = 0; i < kIconEntries; ++i)
            if (IsPresent(i) && g_IconTable[i].m_nKind == kIconKindWordEntry) wordEntry = true;
        if (wordEntry) BuildWordEntry();
    }
    // "V" counts from 1, so 3 reopens on icon 2, and 0 or a value past the table falls back to
    // icon 0. Whether that icon is present is not tested here but when a decision is made.
    const int v = engine->GetVariable("V") - 1;
    m_nIcon = v >= 0 && v < kIconEntries ? v : 0;
    m_nTarget = 0;
    m_nGlideSteps = 0;
}

// SetMode(5) must come before the panels are released, since leaving state 4 runs EndWordEntry. It
// also clears g_bIconSelectBusy if the screen goes while choosing a target.
CIconSelectScreen::~CIconSelectScreen() {
    // 1. A screen deleted during word entry gives the window its input back.
    SetMode(5);
    m_pSelectLayout.reset();
    m_pTargetLayout.reset();
    m_pInputPanel.reset();
    m_pListPanel.reset();
    m_pKanaPanel.reset();
    // The icon table is global and serves one screen; the next needs its icons defined again.
    ClearIconTable();
    // 4. Whatever ended the screen; not into a game loaded over it.
    if (m_pEngine->m_nGameGeneration == m_nGameGeneration) {
        // Back to counting from 1, the form the constructor and the decision in state 1 read. In
        // word-only mode no target is chosen, so "N" becomes 1.
        m_pEngine->SetVariable("V", m_nIcon + 1);
        m_pEngine->SetVariable("N", m_nTarget + 1);
    }
}

// Item rectangles are relative to their layout, and the target panel moves with the frame, so hit
// tests need the origin added. A missing layout gives an empty rectangle.
RECT CIconSelectScreen::PlacedRect(const CSceneLayout* layout, const char* name) {
    if (!layout) return RECT{};
    return Offset(layout->GetItemRect(name), layout->GetOriginX(), layout->GetOriginY());
}

// Puts the top right corner of the panel's "領域" on the top right corner of r. With the area's
// right at 200 and top at 10, and r's right at 500 and top at 100, the origin is (300, 90).
POINT CIconSelectScreen::TargetPanelOrigin(const RECT& r) const {
    const RECT area = ui::ItemRect(m_pTargetLayout.get(), "領域");
    return POINT{r.right - area.right, r.top - area.top};
}

// Starts from the pointer's present position, so a new glide may replace one still running without
// a jump. Nothing moves until Step counts m_nGlideSteps down.
void CIconSelectScreen::MoveCursorTo(const RECT& rect) {
    plat::Get().Cursor().GetPos(m_ptGlideFrom.x, m_ptGlideFrom.y);
    m_ptGlideTo = Centre(rect);
    m_nGlideSteps = kGlideSteps;
}

// What the old state needs on leaving runs before m_nMode changes, and what the new one needs on
// entering runs after. Setting m_nMode directly would skip the busy flag, the word-entry start and
// end, and the tick reset that state 3 depends on.
void CIconSelectScreen::SetMode(int n) {
    if (m_nMode >= 2 && m_nMode <= 4) g_bIconSelectBusy = false;
    if (m_nMode == 4 && n != 4) EndWordEntry();
    m_nMode = n;
    m_nTicks = 0;
    ui::WholeScreenDirty(*m_pEngine);
    if (n >= 2 && n <= 4) g_bIconSelectBusy = true;
    // Runs on opening and also when a cancelled target choice comes back to the icons, so the
    // pointer returns to the chosen one.
    if (n == 1 && m_pSelectLayout) MoveCursorTo(m_pSelectLayout->GetItemRect(num::FormatInt("選択%d", m_nIcon)));
    if (n == 4) StartWordEntry();
}

int CIconSelectScreen::Update(int ticks, int, int) {
    for (int k = 0; k < ticks; ++k) {
        Step();
        // Cleared after a step so that one press acts once however many ticks the update covers.
        // With 0 ticks the flags wait for the next update.
        m_nInputFlags = 0;
    }
    // State 5 has no case in Step, so ticks left over after a decision do nothing before this
    // test.
    if (m_nMode == 5) {
        m_pEngine->SaveGame(-2);
        return 0;
    }
    return 1;
}

void CIconSelectScreen::Step() {
    CEngine& e = *m_pEngine;
    // Counted before the switch, so the first step after SetMode sees 1 and state 3 reaches
    // kMoveSteps on its tenth step.
    ++m_nTicks;
    if (m_nGlideSteps > 0) {
        // s runs from 9 to 0. From 100 to 200 the first step gives (200 * 1 + 100 * 9) / 10 = 110,
        // and s = 0 lands exactly on the goal.
        const int s = --m_nGlideSteps;
        plat::Get().Cursor().SetPos((m_ptGlideTo.x * (kGlideSteps - s) + m_ptGlideFrom.x * s) / kGlideSteps,
                                    (m_ptGlideTo.y * (kGlideSteps - s) + m_ptGlideFrom.y * s) / kGlideSteps);
    }
    const uint32_t in = m_nInputFlags;
    switch (m_nMode) {
    case 0:
        if (m_bWordOnly) {
            // An empty rectangle at the screen centre: Draw then skips the dimming, the frame and
            // the target panel, whose layout does not exist in this mode.
            m_rcTarget = RECT{g_nScreenWidth / 2, g_nScreenHeight / 2, g_nScreenWidth / 2, g_nScreenHeight / 2};
            SetMode(4);
        } else {
            SetMode(1);
        }
        break;
    case 1:
        if (in & (INPUT_LEFT | INPUT_RIGHT)) {
            // Going left adds the table size less one instead of subtracting, so the remainder
            // stays non-negative and icon 0 wraps to the last.
            const int step = (in & INPUT_LEFT) ? kIconEntries - 1 : 1;
            const int start = m_nIcon;
            // Skips absent icons; the test against start ends the loop when no other is present.
            do {
                m_nIcon = (m_nIcon + step) % kIconEntries;
            } while (!IsPresent(m_nIcon) && m_nIcon != start);
            e.PlaySystemSE("ターゲットカーソルSE");
            ui::WholeScreenDirty(e);
            MoveCursorTo(m_pSelectLayout->GetItemRect(num::FormatInt("選択%d", m_nIcon)));
        } else if ((in & INPUT_DECIDE) && IsPresent(m_nIcon)) {
            const ICON_ENTRY& entry = g_IconTable[m_nIcon];
            // A verb with no target bits ends the screen at once, whatever its kind.
            if ((entry.m_dwMask & ~kIconEntryPresent) == 0) {
                SetMode(5);
                e.PlaySystemSE("決定SE");
                break;
            }
            // The same verb as last time starts on the last target.
            m_nTarget = m_nIcon == e.GetVariable("V") - 1 ? e.GetVariable("N") - 1 : 0;
            // The range test must come before HasTarget, which shifts by this number: an "N" of 0
            // arrives here as -1.
            if (m_nTarget < 0 || m_nTarget >= kIconTargets) m_nTarget = 0;
            // Targets 0, 1 and 4 set the low bits 0x13, which count as 3. The presence bit must
            // not be counted, hence the mask.
            m_nTargetCount = std::popcount(entry.m_dwMask & 0xFFu);
            if (!HasTarget(m_nIcon, m_nTarget)) m_nTarget = 0;
            // The frame starts as the icon's own rectangle and grows into the target during state
            // 3. m_rcTarget is set too because the first moving step marks its old place dirty
            // before computing a new one.
            m_rcFrom = m_rcTarget = m_pSelectLayout->GetItemRect(num::FormatInt("選択%d", m_nIcon));
            m_rcTo = entry.m_rcTargets[m_nTarget];
            SetMode(3);
            e.PlaySystemSE("決定SE");
            MoveCursorTo(entry.m_rcTargets[m_nTarget]);
        }
        break;
    case 2:
    case 3: {
        const ICON_ENTRY& entry = g_IconTable[m_nIcon];
        // Marks the panel's pieces and the frame where they now stand. The outermost frame line
        // lies one pixel outside m_rcTarget, so growing by 2 covers it.
        auto markPanel = [&] {
            m_pTargetLayout->MarkDirty("");
            for (const char* item : {"前", "次", "番号", "アイコン"}) m_pTargetLayout->MarkDirty(item);
            e.MarkDirty(Grow(m_rcTarget, 2));
        };
        // While the frame moves this is called before and after the new position is set, so both
        // the place left and the place reached are repainted; with one call a trail would stay
        // behind.
        markPanel();
        if (m_nMode == 3) {
            const int t = m_nTicks;
            // A left edge going from 100 to 300 is at (100 * 7 + 300 * 3) / 10 = 160 on step 3 and
            // exactly 300 on step 10.
            auto mix = [t](int from, int to) { return (from * (kMoveSteps - t) + to * t) / kMoveSteps; };
            m_rcTarget = RECT{mix(m_rcFrom.left, m_rcTo.left), mix(m_rcFrom.top, m_rcTo.top),
                              mix(m_rcFrom.right, m_rcTo.right), mix(m_rcFrom.bottom, m_rcTo.bottom)};
            const POINT origin = TargetPanelOrigin(m_rcTarget);
            m_pTargetLayout->SetPosition(origin.x, origin.y);
            markPanel();
            // The dimming is drawn in state 2 but not in state 3; SetMode marks the whole screen
            // dirty, which makes it appear.
            if (t == kMoveSteps) SetMode(2);
            break;
        }
        if (in & (INPUT_LEFT | INPUT_RIGHT)) {
            m_rcFrom = entry.m_rcTargets[m_nTarget];
            const int step = (in & INPUT_LEFT) ? kIconTargets - 1 : 1;
            const int start = m_nTarget;
            do {
                m_nTarget = (m_nTarget + step) % kIconTargets;
            } while (!HasTarget(m_nIcon, m_nTarget) && m_nTarget != start);
            // With a single target the search returns to its start, and there is no move and no
            // sound.
            if (m_nTarget == start) break;
            m_rcTo = entry.m_rcTargets[m_nTarget];
            SetMode(3);
            e.PlaySystemSE("ターゲットカーソルSE");
            // The cursor rides along on the button it was on.
            int mx = 0, my = 0;
            plat::Get().Cursor().GetPos(mx, my);
            // Both origins are worked out from the rectangles, since the panel itself has not
            // moved yet. The pointer is tested against the old place and sent to the same button
            // at the new one, so a button can be clicked repeatedly.
            const POINT from = TargetPanelOrigin(m_rcFrom), to = TargetPanelOrigin(m_rcTo);
            const RECT prev = m_pTargetLayout->GetItemRect("前"), next = m_pTargetLayout->GetItemRect("次");
            if (Offset(prev, from.x, from.y).Contains(mx, my))
                MoveCursorTo(Offset(prev, to.x, to.y));
            else if (Offset(next, from.x, from.y).Contains(mx, my))
                MoveCursorTo(Offset(next, to.x, to.y));
            else
                MoveCursorTo(m_rcTo);
        } else if ((in & INPUT_DECIDE) && HasTarget(m_nIcon, m_nTarget)) {
            SetMode(entry.m_nKind == kIconKindWordEntry ? 4 : 5);
            e.PlaySystemSE("決定SE");
        } else if (in & INPUT_CANCEL) {
            SetMode(1);
            e.PlaySystemSE("キャンセルSE");
        }
        break;
    }
    case 4: StepWordEntry(); break;
    default: break;
    }
}

// Records flags for the next Step instead of acting. Return and Space decide on the first press
// only, though repeats are still taken; the arrows and Escape set their flags on repeats as well.
int CIconSelectScreen::OnKeyDown(uint32_t key, uint32_t, uint32_t flags) {
    const bool first = (flags & 0x4000) == 0;
    switch (key) {
    case plat::VK_RETURN:
    case plat::VK_SPACE:
        if (first) m_nInputFlags |= INPUT_KEYBOARD | INPUT_DECIDE;
        return 1;
    case plat::VK_ESCAPE: m_nInputFlags |= INPUT_KEYBOARD | INPUT_CANCEL; return 1;
    case plat::VK_LEFT: m_nInputFlags |= INPUT_KEYBOARD | INPUT_LEFT; return 1;
    case plat::VK_UP: m_nInputFlags |= INPUT_KEYBOARD | INPUT_UP; return 1;
    case plat::VK_RIGHT: m_nInputFlags |= INPUT_KEYBOARD | INPUT_RIGHT; return 1;
    case plat::VK_DOWN: m_nInputFlags |= INPUT_KEYBOARD | INPUT_DOWN; return 1;
    case plat::VK_BACK: return 1;
    default:
        // While a word is typed, letters are the word's, not hot keys.
        return m_nMode == 4 ? 1 : 0;
    }
}

void CIconSelectScreen::OnMouseWheel(uint32_t, int steps, int, int) {
    if (steps == 0) return;
    // Only the sign of steps matters: a turn of three notches in one call moves one place, as does
    // a turn of one.
    if (m_nMode == 1 || m_nMode == 2)
        m_nInputFlags |= INPUT_WHEEL | (steps < 0 ? INPUT_LEFT : INPUT_RIGHT);
    else if (m_nMode == 4)
        m_nInputFlags |= INPUT_WHEEL | (steps < 0 ? INPUT_LIST_UP : INPUT_LIST_DOWN);
}

void CIconSelectScreen::OnLButtonDown(uint32_t, int x, int y) {
    if (m_nMode == 1) {
        // Only the chosen icon accepts the click; OnMouseMove has normally chosen the one under
        // the pointer already.
        if (m_pSelectLayout->GetItemRect(num::FormatInt("アイコン%d", m_nIcon)).Contains(x, y))
            m_nInputFlags |= INPUT_MOUSE | INPUT_DECIDE;
    } else if (m_nMode == 2) {
        if (PlacedRect(m_pTargetLayout.get(), "前").Contains(x, y)) m_nInputFlags |= INPUT_MOUSE | INPUT_LEFT;
        if (PlacedRect(m_pTargetLayout.get(), "次").Contains(x, y)) m_nInputFlags |= INPUT_MOUSE | INPUT_RIGHT;
        // Where the frame and a page button overlap both flags are set, and Step tests left and
        // right first, so the button wins.
        if (m_rcTarget.Contains(x, y)) m_nInputFlags |= INPUT_MOUSE | INPUT_DECIDE;
    } else if (m_nMode == 4) {
        WordEntryLButtonDown(x, y);
    }
}

void CIconSelectScreen::OnMouseMove(uint32_t, int x, int y) {
    // Hover is ignored during a glide, or the pointer would change the choice while passing over
    // other icons. Unlike key presses, a hover changes m_nIcon at once, without a flag.
    if (m_nMode == 1 && m_nGlideSteps == 0) {
        for (int i = 0; i < kIconEntries; ++i) {
            if (!IsPresent(i) || i == m_nIcon) continue;
            if (!m_pSelectLayout->GetItemRect(num::FormatInt("アイコン%d", i)).Contains(x, y)) continue;
            m_pEngine->PlaySystemSE("ターゲットカーソルSE");
            m_nIcon = i;
            ui::WholeScreenDirty(*m_pEngine);
        }
    } else if (m_nMode == 4) {
        WordEntryMouseMove(x, y);
    }
}

// During word entry a right click takes back one character at a time and becomes a cancel only
// once the word is empty.
void CIconSelectScreen::OnRButtonDown(uint32_t, int, int) {
    if (m_nMode == 4 && !g_strWordInput.empty()) {
        DeleteLastChar();
        m_pEngine->PlaySystemSE("キャンセルSE");
        return;
    }
    m_nInputFlags |= INPUT_MOUSE | INPUT_CANCEL;
}

void CIconSelectScreen::OnLButtonUp(uint32_t, int, int) {
    plat::ICursor& cursor = plat::Get().Cursor();
    if (cursor.HasCapture()) cursor.ReleaseCapture();
}

// State 1 alone answers 0. Step has no cancel branch there either, while in state 2 INPUT_CANCEL
// leads back to the icons.
int CIconSelectScreen::OnCancel() { return m_nMode == 1 ? 0 : 1; }

// Paints from back to front: scene and message window, icons or dimming, frame and target panel,
// then word entry on top.
void CIconSelectScreen::Draw(int mouseX, int mouseY) {
    CEngine& e = *m_pEngine;
    const int W = g_nScreenWidth, H = g_nScreenHeight;
    e.DrawAllLayers();
    e.DrawMessageWindow(mouseX, mouseY);
    if (m_nMode == 1) {
        m_pSelectLayout->Draw("");
        for (int i = 0; i < kIconEntries; ++i) {
            if (!IsPresent(i)) continue;
            m_pSelectLayout->Draw(num::FormatInt(i == m_nIcon ? "選択%d" : "非選択%d", i).c_str());
            m_pSelectLayout->Draw(num::FormatInt("アイコン%d", i).c_str(), 1.0f, g_IconTable[i].m_nKind);
        }
    }
    const RECT& r = m_rcTarget;
    // 3. Everything outside the target is dimmed.
    if ((m_nMode == 2 || m_nMode == 4) && !r.IsEmpty()) {
        // The strips above and below span the full width and the side ones only the target's
        // height; an overlap would be dimmed twice.
        e.FillColorRect(RECT{0, 0, W, r.top}, kDim);
        e.FillColorRect(RECT{0, r.bottom, W, H}, kDim);
        e.FillColorRect(RECT{0, r.top, r.left, r.bottom}, kDim);
        e.FillColorRect(RECT{r.right, r.top, W, r.bottom}, kDim);
    }
    // 4. The frame and the target panel that travels with it.
    if (m_nMode >= 2 && m_nMode <= 4 && !r.IsEmpty() && m_pTargetLayout) {
        Outline(e, r, 0xFF808080);
        Outline(e, Grow(r, 1), 0xFF404040);
        Outline(e, Grow(r, -1), 0xFF000000);
        const POINT origin = TargetPanelOrigin(r);
        // Must precede the PlacedRect calls below, which read the panel's origin.
        m_pTargetLayout->SetPosition(origin.x, origin.y);
        m_pTargetLayout->Draw("");
        // The same test as the click that decides, so the yellow lines show when a click would be
        // accepted.
        if (m_nMode == 2 && r.Contains(mouseX, mouseY)) {
            Outline(e, Grow(r, -2), kYellow);
            Outline(e, Grow(r, -3), kYellow);
        }
        if (CGlyphFont* font = e.m_pFonts[kFont50].get()) {
            const RECT number = PlacedRect(m_pTargetLayout.get(), "番号");
            char text[32];
            std::snprintf(text, sizeof text, "%d/%d", m_nTarget + 1, m_nTargetCount);
            // g_nFontEffect is shared by all text, so the change has to be undone right after this
            // string.
            const int saved = g_nFontEffect;
            g_nFontEffect += 4;  // no shadow or outline pass
            // Centres the text: a box from 100 to 200 and text 40 wide give x = (300 - 40) / 2 =
            // 130.
            font->DrawString((number.left + number.right - font->MeasureText(text).cx) / 2, number.top, text, kWhite);
            g_nFontEffect = saved;
        }
        m_pTargetLayout->Draw("アイコン", 1.0f, g_IconTable[m_nIcon].m_nKind);
        // With one target the buttons are not lit, matching Step, which then has nowhere to move.
        if (m_nMode == 2 && m_nTargetCount > 1) {
            for (const char* button : {"前", "次"})
                if (PlacedRect(m_pTargetLayout.get(), button).Contains(mouseX, mouseY)) m_pTargetLayout->Draw(button);
        }
    }
    if (m_nMode == 4) DrawWordEntry(mouseX, mouseY);
}

// The new screen is not kept here; it belongs to the caller.
CScreen* CreateIconSelectScreen(CEngine* engine, int nMode) { return new CIconSelectScreen(engine, nMode); }
