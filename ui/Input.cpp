// The engine's mouse, wheel, key and cursor handlers.  Every message goes, in
// this order, to: a mouse capture held by a dragged slider or scroll thumb,
// an open yes/no prompt, the open system screen, and with no system screen
// to the current modal screen and then the game itself, by mode.
#include <algorithm>
#include <iterator>
#include <string>

#include "base/Number.h"
#include "engine/Engine.h"
#include "engine/QuickCommands.h"
#include "engine/Settings.h"
#include "media/ArcFileSystem.h"
#include "media/Log.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"
#include "ui/ScreenParts.h"
#include "ui/TextRows.h"

namespace {

// Wheel delta not yet making a whole notch; it keeps the sign of the delta.
int g_nWheelRemainder = 0;

// Arrow keys move the mouse of the click-region and map modes this far.
constexpr int kKeyMouseStep = 16;

bool IsRepeated(uint32_t flags) { return (flags & 0x4000) != 0; }

bool IsDecideKey(uint32_t key) { return key == plat::VK_RETURN || key == plat::VK_SPACE; }

void MarkChoiceLayoutDirty(CEngine& e) {
    if (e.m_pChoiceLayout) e.m_pChoiceLayout->MarkDirty(nullptr);
}

std::string ChoiceFrameItem(int index) { return num::FormatInt("ウィンドウ%d(選択)", index); }

std::string ChoiceTextItem(const CChoiceItem& choice) { return "選択:" + choice.m_strText; }

// The rows of the choice layout's "選択肢" item, one a choice, centred in it.
int ChoiceRowCount(const CEngine& e) { return static_cast<int>(e.m_choices.size()); }

// The choice under the point, from the rows and the per-choice items (later
// tests win); -1 none.
int ChoiceAt(const CEngine& e, int x, int y) {
    int hover = ui::CentredRowAt(ui::ItemRect(e.m_pChoiceLayout, "選択肢"), ChoiceRowCount(e), e.m_nLinePitch, x, y);
    int i = 0;
    for (const CChoiceItem& choice : e.m_choices) {
        if (ui::ItemRect(e.m_pChoiceLayout, ChoiceFrameItem(i)).Contains(x, y)) hover = i;
        if (ui::ItemRect(e.m_pChoiceLayout, ChoiceTextItem(choice)).Contains(x, y)) hover = i;
        ++i;
    }
    return hover;
}

// Whether the point lies on one of the three areas of choice h.
bool IsOnChoice(const CEngine& e, int h, int x, int y) {
    if (h < 0 || h >= static_cast<int>(e.m_choices.size())) return false;
    const RECT rows = ui::ItemRect(e.m_pChoiceLayout, "選択肢");
    if (ui::CentredRowAt(rows, ChoiceRowCount(e), e.m_nLinePitch, x, y) == h) return true;
    if (ui::ItemRect(e.m_pChoiceLayout, ChoiceFrameItem(h)).Contains(x, y)) return true;
    return ui::ItemRect(e.m_pChoiceLayout, ChoiceTextItem(*std::next(e.m_choices.begin(), h))).Contains(x, y);
}

bool LayoutHasItemAt(const CSceneLayout* layout, int x, int y) {
    if (!layout) return false;
    for (int i = 0; i < layout->GetItemCount(); ++i)
        if (layout->GetItemRect(i).Contains(x, y)) return true;
    return false;
}

// A click or key while skipping stops skipping (the click with a sound).
void StopSkipping(CEngine& e, bool withSound) {
    e.m_bSkip = false;
    if (withSound) e.PlaySystemSE("スイッチSE");
    ui::WholeScreenDirty(e);
}

}  // namespace

// ---- the game's share (no system screen open) ----

namespace {

void GameMouseMove(CEngine& e, uint32_t flags, int x, int y) {
    if (e.ForwardMouseMove(flags, x, y)) return;
    if (e.m_nMode != MODE_CHOICE) return;
    const int old = e.m_nHover;
    e.m_nHover = ChoiceAt(e, x, y);
    if (e.m_nHover == old) return;
    MarkChoiceLayoutDirty(e);
    if (e.m_nHover != -1) e.PlaySystemSE("カーソルSE");
}

// The culprit input of the meter: the point is on "犯人入力" at a moment the
// culprit may be named.
bool IsCulpritClick(CEngine& e, int x, int y) {
    if (!e.m_pMeterLayout || !g_bMeterOn || e.GetVariable("DP") <= 79 || g_nFixedMug >= 0 ||
        !e.m_pReturnSnapshot.empty())
        return false;
    if (!e.m_pMeterLayout->GetItemRect("犯人入力").Contains(x, y)) return false;
    if (e.m_nMode == MODE_CHOICE || e.m_nMode == MODE_MAP) return true;
    return e.m_pScreen && std::string(e.m_pScreen->GetName()) == "IconSelect";
}

// Leaves the game for the culprit script, as a call; the return snapshot
// brings the game back when that script ends.
void StartCulpritScript(CEngine& e) {
    const std::string path = e.GetParameter("犯人選択スクリプト", "");
    // Everything below is torn down before the script loads: with no script
    // to load the game would be left with nothing running and no way back.
    const std::string previous = SetBaseFolder(GetRootFolder());
    const std::string resolved = ResolvePath(path);
    SetBaseFolder(previous);
    if (path.empty() || !GetArcFileSystem()->Exists(resolved)) {
        WriteLog("%s: the culprit script cannot be read; the click is ignored\n", path.c_str());
        return;
    }
    e.SaveGame(-3);
    e.SetMode(MODE_RUN);
    g_bMeterOn = false;
    e.m_gosubStack.clear();
    while (!e.m_callStack.empty()) {
        e.DeleteScript(e.m_callStack.back().m_pScript);
        e.m_callStack.pop_back();
    }
    e.DeleteScript(e.m_pScript);
    e.m_pSkipToScript = nullptr;
    SetBaseFolder(GetRootFolder());
    e.LoadScript(resolved, 0, true);
    e.ResyncClock();
    e.SetMode(MODE_RUN);
}

void GameLButtonDown(CEngine& e, uint32_t flags, int x, int y) {
    // The meter: the culprit input, else a switch of its layout.
    if (IsCulpritClick(e, x, y)) {
        StartCulpritScript(e);
        return;
    }
    if (e.m_pMeterLayout && g_bMeterOn && LayoutHasItemAt(e.m_pMeterLayout, x, y)) {
        // A game with one meter layout keeps it: switching to the missing
        // other one would lose the meter for good.
        CSceneLayout* other =
            e.m_pMeterLayout == e.m_pMeterLayouts[0].get() ? e.m_pMeterLayouts[1].get() : e.m_pMeterLayouts[0].get();
        if (other) {
            e.m_pMeterLayout = other;
            ui::WholeScreenDirty(e);
        }
        return;
    }
    // The active command screen takes the click; else it ends the opening
    // script, or stops skipping.
    if (e.ForwardLButtonDown(flags, x, y)) return;
    if (e.m_bOpeningScript) {
        e.EndGame();
        return;
    }
    if (e.IsSkipping()) {
        StopSkipping(e, true);
        return;
    }
    // A quick button of the shown window takes the click, enabled or not.
    if (e.m_bWindowShown && !e.m_bWindowHidden && e.m_pWindowLayout) {
        for (const QUICK_COMMAND& row : QUICK_COMMANDS) {
            if (e.m_pWindowLayout->GetItemRect(row.pszItem).Contains(x, y)) {
                e.ExecuteSystemCommand(row.nCommand);
                return;
            }
        }
    }
    // A click brings a hidden window back, and does nothing else.
    if (e.m_bWindowHidden) {
        ui::WholeScreenDirty(e);
        e.m_bWindowHidden = false;
        return;
    }
    switch (e.m_nMode) {
    case MODE_CHOICE:
        // One decision per click, even where the areas of the choice overlap
        // (each would take the choice again: a second backlog line and
        // snapshot for one click).
        if (IsOnChoice(e, e.m_nHover, x, y)) e.Decide();
        return;
    case MODE_CLICK_REGIONS:
        if (e.m_nHover >= 0 && e.m_nHover < static_cast<int>(e.m_regions.size()))
            e.m_nResult = std::next(e.m_regions.begin(), e.m_nHover)->m_nValue;
        return;
    default: e.Decide(); return;
    }
}

void GameRButtonDown(CEngine& e, uint32_t flags, int x, int y) {
    if (e.ForwardRButtonDown(flags, x, y)) {
        e.Cancel();
        return;
    }
    if (e.IsSkipping()) {
        StopSkipping(e, true);
        return;
    }
    if (!e.m_bWindowHidden && e.GetParameter("右クリックで閉じる", "あり") == "あり" &&
        LayoutHasItemAt(e.m_pWindowLayout.get(), x, y)) {
        e.ExecuteSystemCommand(8);
        return;
    }
    e.Cancel();
}

void GameMouseWheel(CEngine& e, uint32_t flags, int notches, int x, int y) {
    const int steps = -notches;
    if (e.ForwardMouseWheel(flags, steps, x, y)) return;
    switch (e.m_nMode) {
    case MODE_TEXT:
        if (steps != 0) e.Decide();
        break;
    case MODE_CLICK_LINE:
    case MODE_CLICK_PAGE:
    case MODE_CHOICE:
        if (steps < 0) {
            e.ExecuteSystemCommand(0);
            int cx = 0, cy = 0;
            plat::Get().Cursor().GetPos(cx, cy);
            e.OnMouseMove(0, cx, cy);
        }
        if (e.m_nMode != MODE_CHOICE && notches < 0) e.Decide();
        break;
    default: break;
    }
}

// The hot keys: the first row for this key and Shift state whose command is
// enabled runs it.  Returns whether one ran.
bool RunHotKey(CEngine& e, uint32_t key) {
    if (key == 0) return false;
    const bool shift = plat::Get().Keys().IsShiftDown();
    for (size_t r = 0; r < std::size(g_aShortcutKeys); ++r) {
        const SHORTCUT_KEY& k = g_aShortcutKeys[r];
        if (k.key == 0 || static_cast<uint32_t>(k.key) != key || k.shift != shift) continue;
        const int command = QUICK_COMMANDS[r].nCommand;
        if (!e.IsSystemCommandEnabled(command)) continue;
        e.ExecuteSystemCommand(command);
        return true;
    }
    return false;
}

// Returns true when the key took a path that ends it (no Escape cancel).
bool GameKeyDown(CEngine& e, uint32_t key, uint32_t repeat, uint32_t flags) {
    if (e.ForwardKeyDown(key, repeat, flags)) return false;
    if (e.m_bOpeningScript) {
        e.EndGame();
        return true;
    }
    if (e.IsSkipping()) {
        StopSkipping(e, false);
        return true;
    }
    const bool repeated = IsRepeated(flags);
    switch (e.m_nMode) {
    case MODE_CHOICE:
        if (IsDecideKey(key)) {
            if (repeated) return false;
            e.Decide();
            return true;
        }
        if (key == plat::VK_UP || key == plat::VK_DOWN) {
            const int n = static_cast<int>(e.m_choices.size());
            if (e.m_nHover >= 0 && n > 0) {
                e.m_nHover = (e.m_nHover + (key == plat::VK_UP ? n - 1 : 1)) % n;
                e.PlaySystemSE("カーソルSE");
            } else if (e.m_nHover < 0 && n > 0) {
                e.m_nHover = 0;
                e.PlaySystemSE("カーソルSE");
            }
            MarkChoiceLayoutDirty(e);
            return true;
        }
        break;
    case MODE_CLICK_REGIONS:
    case MODE_MAP: {
        plat::ICursor& cursor = plat::Get().Cursor();
        int x = 0, y = 0;
        cursor.GetPos(x, y);
        switch (key) {
        case plat::VK_LEFT: cursor.SetPos(std::max(x - kKeyMouseStep, 0), y); return true;
        case plat::VK_UP: cursor.SetPos(x, std::max(y - kKeyMouseStep, 0)); return true;
        case plat::VK_RIGHT: cursor.SetPos(std::min(x + kKeyMouseStep, g_nScreenWidth - 1), y); return true;
        case plat::VK_DOWN: cursor.SetPos(x, std::min(y + kKeyMouseStep, g_nScreenHeight - 1)); return true;
        default: break;
        }
        if (IsDecideKey(key)) {
            if (repeated) return true;
            if (x >= 0 && x < g_nScreenWidth && y >= 0 && y < g_nScreenHeight) {
                e.OnLButtonDown(flags, x, y);
                cursor.SetPos(x, y);
            }
            return true;
        }
        break;
    }
    case MODE_MOVIE:
        if (IsDecideKey(key)) {
            if (repeated) return false;
            e.Decide();
            return true;
        }
        break;
    default:
        if (IsDecideKey(key)) {
            if (repeated) return false;
            e.Decide();
            return true;
        }
        if (key == plat::VK_DOWN) {
            e.Decide();
            return true;
        }
        break;
    }
    // A hot key that ran its command ends the key: Escape bound to the menu
    // would otherwise open it and cancel it again at once.
    return !repeated && RunHotKey(e, key);
}

bool IsInputScreen(int screen, bool withStatus) {
    return screen == 1 || screen == 2 || screen == 3 || screen == 4 || screen == 7 || (withStatus && screen == 11);
}

}  // namespace

// ---- the handlers ----

void CEngine::OnMouseMove(uint32_t flags, int x, int y) {
    // A held capture belongs to a drag of the open screen.
    if (plat::Get().Cursor().HasCapture() && (m_nSystemScreen == 4 || m_nSystemScreen == 7)) {
        SystemScreenMouseMove(flags, x, y);
        return;
    }
    if (m_pszPrompt) {
        PromptMouseMove(flags, x, y);
        return;
    }
    if (IsInputScreen(m_nSystemScreen, false)) {
        SystemScreenMouseMove(flags, x, y);
        return;
    }
    if (m_nSystemScreen == 0) GameMouseMove(*this, flags, x, y);
}

int CEngine::OnMouseWheel(uint32_t flags, short delta, int x, int y) {
    const int sum = g_nWheelRemainder + delta;
    g_nWheelRemainder = sum % plat::WHEEL_DELTA;
    const int notches = sum / plat::WHEEL_DELTA;
    if (m_nSystemScreen == 0)
        GameMouseWheel(*this, flags, notches, x, y);
    else if (m_nSystemScreen == 7)
        LogMouseWheel(-notches, x, y);
    return 0;
}

void CEngine::OnLButtonDown(uint32_t flags, int x, int y) {
    m_bClickCancel = false;
    if (m_pszPrompt) {
        PromptLButtonDown(flags, x, y);
        return;
    }
    if (IsInputScreen(m_nSystemScreen, true)) {
        SystemScreenLButtonDown(flags, x, y);
        return;
    }
    if (m_nSystemScreen == 0) GameLButtonDown(*this, flags, x, y);
}

void CEngine::OnLButtonUp(uint32_t flags, int x, int y) {
    plat::ICursor& cursor = plat::Get().Cursor();
    if (m_nSystemScreen == 0) {
        ForwardLButtonUp(flags, x, y);
    } else if (m_nSystemScreen == 4) {
        // The end of a slider drag.
        if (cursor.HasCapture()) {
            cursor.ReleaseCapture();
            PlaySystemSE("スイッチSE");
        }
    } else if (m_nSystemScreen == 7) {
        // The end of a scroll-thumb drag.
        if (cursor.HasCapture()) cursor.ReleaseCapture();
    }
}

void CEngine::OnRButtonDown(uint32_t flags, int x, int y) {
    if (m_nSystemScreen == 0)
        GameRButtonDown(*this, flags, x, y);
    else
        Cancel();
}

void CEngine::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    m_bClickCancel = false;
    bool ended = false;
    if (m_pszPrompt)
        ended = PromptKeyDown(key, flags);
    else if (IsInputScreen(m_nSystemScreen, true))
        ended = SystemScreenKeyDown(key, flags);
    else if (m_nSystemScreen == 0)
        ended = GameKeyDown(*this, key, repeat, flags);
    // The one place where Escape cancels.
    if (!ended && key == plat::VK_ESCAPE) Cancel();
}

bool CEngine::OnSetCursor(plat::IWindow*, uint32_t hitTest, uint32_t) {
    if (hitTest != plat::HTCLIENT || !plat::Get().Window().HasFocus()) return false;
    // Over a hovered click region the message window draws its own cursor.
    const bool regionCursor = m_nMode == MODE_CLICK_REGIONS && m_nSystemScreen == 0 && m_nHover != -1;
    plat::Get().Cursor().SetVisible(!regionCursor);
    return true;
}

bool CEngine::ConfirmQuit() {
    // Screen 6 is open once the player has answered the quit prompt.
    if (m_nSystemScreen == 6) return true;
    return ShowMessageBox("終了しますか？", "終了", plat::MB_YESNO) == plat::IDYES;
}
