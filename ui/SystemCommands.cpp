// The ten quick commands (quick buttons, hot keys, menu rows, the map's
// buttons) and the decide and cancel actions of the game and the menu.
#include <iterator>
#include <string>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"

namespace {

void MarkWindowItem(CEngine& e, const char* item) {
    if (e.m_pWindowLayout) e.m_pWindowLayout->MarkDirty(item);
}

// Modes the log, quick load, configuration and menu commands work in: the
// text, the click waits, the choice, the click regions, the effects, the
// window fade, the layer transition, the timed and sound waits and the map.
bool IsCommandMode(int mode) {
    return (mode >= MODE_TEXT && mode <= MODE_CLICK_REGIONS) || (mode >= MODE_EFFECT_OUT && mode <= MODE_MAP);
}

void ShowNoQuickSave(CEngine& e) {
    e.ShowMessageBox("クイックセーブのデータがありません", "クイックロード", plat::MB_OK);
}

}  // namespace

bool CEngine::IsSystemCommandEnabled(int command) {
    if (m_bOpeningScript || m_bDemo) return false;
    switch (command) {
    case 0:
    case 7: return IsCommandMode(m_nMode) && !IsSkipping();
    case 1: return m_nWindowFade != 0 && !IsSkipping();
    case 2: return m_nWindowFade != 0;
    case 3:
    case 5:
    case 9: return IsCommandMode(m_nMode) && !IsSkipping() && !m_bReplay;
    case 4:
    case 6: {
        const bool mode = m_nMode == MODE_CLICK_LINE || m_nMode == MODE_CLICK_PAGE || m_nMode == MODE_CHOICE ||
                          m_nMode == MODE_CLICK_REGIONS || m_nMode == MODE_MAP ||
                          (m_pScreen && std::string(m_pScreen->GetName()) == "IconSelect");
        return mode && !IsSkipping() && !m_bReplay && m_pReturnSnapshot.empty();
    }
    case 8: return m_nMode >= MODE_CLICK_LINE && m_nMode <= MODE_CLICK_REGIONS && !IsSkipping() && m_nWindowFade != 0;
    default: return false;
    }
}

void CEngine::ExecuteSystemCommand(int command) {
    if (!IsSystemCommandEnabled(command)) return;
    switch (command) {
    case 0: OpenSystemScreen(7); break;
    case 1:
        PlaySystemSE("スイッチSE");
        m_bAuto = !m_bAuto;
        MarkWindowItem(*this, "オート");
        if (m_bAuto && m_bSkip) {
            m_bSkip = false;
            MarkWindowItem(*this, "スキップ");
        }
        break;
    case 2:
        PlaySystemSE("スイッチSE");
        m_bSkip = !m_bSkip;
        MarkWindowItem(*this, "スキップ");
        if (m_bAuto && m_bSkip) {
            m_bAuto = false;
            MarkWindowItem(*this, "オート");
        }
        break;
    case 3:
        if (m_bQuickSaveExists)
            OpenSystemScreen(9);
        else
            ShowNoQuickSave(*this);
        break;
    case 4: OpenSystemScreen(8); break;
    case 5:
        PlaySystemSE("決定SE");
        OpenSystemScreen(3);
        break;
    case 6:
        PlaySystemSE("決定SE");
        OpenSystemScreen(2);
        break;
    case 7:
        PlaySystemSE("決定SE");
        OpenSystemScreen(4);
        break;
    case 8:
        m_bWindowHidden = true;
        MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight});
        break;
    case 9: OpenSystemScreen(1); break;
    default: break;
    }
}

namespace {

// The game's decide: advances a click wait, takes the hovered choice, ends a movie.
void DecideGame(CEngine& e) {
    if (e.m_nMode == MODE_TEXT || (e.m_nWaitFrames != 0 && e.GetParameter("ウェイトのキャンセル", "") == "あり"))
        e.m_bClickCancel = true;
    if (e.m_bWindowHidden) return;
    if (e.m_bDemo && !e.m_strDemoSkipLabel.empty()) {
        e.ClearMessage(false);
        e.SetMode(MODE_TEXT);
        const std::string label = e.m_strDemoSkipLabel;
        e.m_strDemoSkipLabel.clear();
        e.JumpToLabel(label);
        return;
    }
    switch (e.m_nMode) {
    case MODE_CLICK_LINE:
    case MODE_CLICK_PAGE:
        e.FadeOutSound(kSoundChannelVoice, 0);
        if (e.m_nMode == MODE_CLICK_PAGE) e.ClearMessage(true);
        e.SetMode(MODE_RUN);
        break;
    case MODE_CHOICE: {
        // A second decision before the next frame finds the result set and
        // does nothing (a click and Enter inside one frame take it once).
        if (e.m_nResult != -1 || e.m_nHover < 0 || e.m_nHover >= static_cast<int>(e.m_choices.size()) ||
            e.m_nChoiceFade < g_nWindowFadeFrames)
            break;
        e.SaveGame(-2);
        const CChoiceItem& choice = *std::next(e.m_choices.begin(), e.m_nHover);
        // A choice of the script's own layout leaves no line in the backlog.
        if (!e.m_pCustomChoiceLayout) e.AddLogLine(choice.m_strText);
        e.m_nResult = choice.m_nValue;
        e.MarkRead(choice.m_nValue - 1);
        e.PlaySystemSE("決定SE");
        break;
    }
    case MODE_MOVIE: e.SetMode(e.m_pScript ? MODE_TEXT : MODE_TITLE); break;
    default: break;
    }
}

// The menu's decide, by the row under the cursor.
void DecideMenu(CEngine& e) {
    if (e.m_nMenuFade < g_nWindowFadeFrames) return;
    const int cursor = e.m_nSystemCursor;
    if (cursor < 0 || cursor >= static_cast<int>(std::size(CEngine::MENU_ROWS))) return;
    const CEngine::MENU_ROW& row = CEngine::MENU_ROWS[cursor];
    if (row.action == CEngine::MENU_COMMAND && row.number == 3 && !e.m_bQuickSaveExists) {
        ShowNoQuickSave(e);
        return;
    }
    const auto screen = [&](int n) {
        e.PlaySystemVoice("メニュー:%s", row.item);
        e.PlaySystemSE("決定SE");
        e.OpenSystemScreen(n);
    };
    const auto command = [&](int n) {
        if (!e.IsSystemCommandEnabled(n)) return;
        e.PlaySystemVoice("メニュー:%s", row.item);
        e.ExecuteSystemCommand(n);
    };
    switch (row.action) {
    case CEngine::MENU_COMMAND: command(row.number); break;
    case CEngine::MENU_SCREEN: screen(row.number); break;
    case CEngine::MENU_LOG:
        e.PlaySystemSE("決定SE");
        command(row.number);
        break;
    case CEngine::MENU_PREVIOUS_CHOICE:
        if (!e.m_aChoiceHistory[0].empty()) screen(row.number);
        break;
    case CEngine::MENU_CLOSE_THEN_COMMAND:
        e.OpenSystemScreen(0);
        command(row.number);
        break;
    }
    // A second decide before the next frame's update does nothing.
    --e.m_nMenuFade;
}

}  // namespace

void CEngine::Decide() {
    MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight});
    if (m_pszPrompt) {
        DecidePrompt();
        return;
    }
    switch (m_nSystemScreen) {
    case 0: DecideGame(*this); break;
    case 1: DecideMenu(*this); break;
    case 2:
    case 3: DecideSaveLoadScreen(); break;
    case 7: DecideLogScreen(); break;
    default: break;
    }
}

void CEngine::Cancel() {
    plat::ICursor& cursor = plat::Get().Cursor();
    // A cancel during a drag only ends the drag.
    if (cursor.HasCapture()) {
        cursor.ReleaseCapture();
        return;
    }
    if (m_pszPrompt) {
        CancelPrompt();
        return;
    }
    switch (m_nSystemScreen) {
    case 0:
        if (ForwardCancel()) return;
        if (m_bWindowHidden) {
            MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight});
            m_bWindowHidden = false;
            return;
        }
        if (IsCommandMode(m_nMode)) {
            if (m_bReplay)
                OpenSystemScreen(5);
            else if (!m_bOpeningScript && !m_bDemo)
                OpenSystemScreen(1);
        }
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
    case 11:
        OpenSystemScreen(0);
        PlaySystemSE("キャンセルSE");
        break;
    default: break;
    }
}
