// Scripts calling scripts: loading, call frames and returns, the map's own
// frame, the opening script and the three ways of ending (the game, up to
// the map, one script).
//
// A call frame owns the caller's script while it waits.  The frame kind is
// stored explicitly: a script frame may lack its script (a saved game whose
// script can no longer be read), and is then returned past, never taken for
// the map.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "engine/Calendar.h"
#include "engine/Engine.h"
#include "media/Log.h"
#include "script/ScriptParser.h"

void CEngine::DeleteScript(Owned<CScriptData>& script) {
    if (script && m_pSkipToScript == script.get()) m_pSkipToScript = nullptr;
    script.reset();
}

bool CEngine::LoadScript(const std::string& path, int skipToRow, bool bCall) {
    // 1. The scene-replay list marks the script as seen, found or not.
    UnlockByName(1, path);
    // 2.-4. Read with the script's folder as the base folder, which is then
    // restored.
    std::unique_ptr<CScriptData> script = LoadScriptFile(path);
    if (!script) {
        ErrorBox("%s", FormatScriptOpenError(path).c_str());
        return false;
    }
    RunScript(Owned<CScriptData>(script.release()), path, skipToRow, bCall);
    return true;
}

void CEngine::RunScript(Owned<CScriptData> script, const std::string& name, int skipToRow, bool bCall) {
    // 1. A call keeps the running script in a frame; a GOTO replaces only the
    // running script (its blocks are left, the call stack stays).
    const std::string scriptName = name;  // name may be m_strScript itself
    if (bCall) {
        PushCallFrame();
    } else {
        JumpTo(0);
        DeleteScript(m_pScript);
    }
    m_strScript = scriptName;
    m_pScript = std::move(script);
    m_nPos = m_nSubPos = m_nPageStartPos = 0;
    if (skipToRow != 0) {
        m_pSkipToScript = m_pScript.get();
        m_nSkipToRow = skipToRow;
    }
    // 4. Loading is not game time.
    ResyncClock();
}

void CEngine::PushCallFrame() {
    CScriptCallFrame frame;
    if (m_nMode == MODE_MAP) {
        frame.m_nKind = FRAME_MAP;
        frame.m_strScript = m_strScript;
        frame.m_strMapBgm = m_strMapBgm;
        frame.m_bMapGoto = m_bMapGoto;
    } else if (m_pScript) {
        frame.m_nKind = FRAME_SCRIPT;
        frame.m_pScript = std::move(m_pScript);
        frame.m_nSubPos = m_nSubPos;
        frame.m_nPos = m_nPos;
        frame.m_strScript = m_strScript;
    } else {
        return;
    }
    m_callStack.push_back(std::move(frame));
}

void CEngine::UnpushCallFrame() {
    if (m_callStack.empty()) return;
    CScriptCallFrame& frame = m_callStack.back();
    if (frame.m_nKind == FRAME_SCRIPT) m_pScript = std::move(frame.m_pScript);
    m_callStack.pop_back();
}

bool CEngine::ReturnFromCall() {
    for (;;) {
        DeleteScript(m_pScript);
        if (m_callStack.empty()) return false;
        CScriptCallFrame frame = std::move(m_callStack.back());
        m_callStack.pop_back();
        m_strScript = frame.m_strScript;
        // 4. The caller goes on with the item after the one that called.
        if (frame.m_nKind == FRAME_SCRIPT) {
            if (!frame.m_pScript) {
                WriteLog("%s: the calling script could not be read; returning past it\n", m_strScript.c_str());
                continue;
            }
            m_pScript = std::move(frame.m_pScript);
            m_nSubPos = frame.m_nSubPos;
            m_nPos = frame.m_nPos;
            m_nPageStartPos = m_nPos;
            return true;
        }
        // 5. Back to the map.
        m_strMapBgm = frame.m_strMapBgm;
        m_bMapGoto = frame.m_bMapGoto;
        ClearScene();
        // Without action points left the map is left too.
        if (m_bActionPoints && GetVariable("AP") < 1) continue;
        const cal::DateTime t =
            cal::AddMinutes(m_nYear, m_nMonth, m_nDay, int64_t{m_nHour} * 60 + m_nMinute + m_nTimeStep);
        m_nYear = t.year;
        m_nMonth = t.month;
        m_nDay = t.day;
        m_nHour = t.hour;
        m_nMinute = t.minute;
        SetMode(MODE_MAP);  // rebuilds the map screen for the new time
        return true;
    }
}

void CEngine::FinishOutermostScript() {
    if (m_pReturnSnapshot.empty()) {
        EndGame();
        return;
    }
    // Back to the game as it was before the culprit script, keeping what the
    // script did to the integer variables and the meter's face.
    const varmap::Map<CIntVariable> variables = m_mapIntVars;
    const int fixedMug = g_nFixedMug;
    const bool restored = LoadGame(-3);
    m_mapIntVars = variables;
    g_nFixedMug = fixedMug;
    // The snapshot is used once: a later end of a script must not restore it
    // again.
    m_pReturnSnapshot.clear();
    if (!restored) {
        WriteLog("the return snapshot could not be restored; the game ends\n");
        EndGame();
    }
}

void CEngine::EnterMap(std::string table, int map, std::string bgm, bool bGoto) {
    if (m_pScreen) return;
    if (m_bActionPoints && GetVariable("AP") <= 0) return;
    // 3. The running script waits in a frame, unless the map replaces it.
    if (!bGoto) PushCallFrame();
    ClearScene();
    // 5. With bGoto no frame keeps the script: it is deleted, and its blocks
    // are left with it, as a GOTO to a script leaves them; an entry kept would
    // send a later END of the map's event scripts to a row of the lost script.
    if (m_pScript) JumpTo(0);
    DeleteScript(m_pScript);
    m_strScript = std::move(table);
    SetVariable("MAP", map);
    m_strMapBgm = std::move(bgm);
    m_bMapGoto = bGoto;
    SetMode(MODE_MAP);
}

CScreen* CEngine::ShowDate(std::string background) {
    SetMode(MODE_DATE);
    SetScreen(CreateDateScreen(this, background.c_str()));
    return m_pScreen.get();
}

void CEngine::RunOpeningScript() {
    const std::string path = GetParameter("オープニングスクリプト", "");
    // An opening script that cannot be read leaves the game to the logo and
    // the title, as if none were set (the message has been shown).
    if (!path.empty() && LoadScript(path, 0, true))
        m_bOpeningScript = true;
    else
        SetMode(MODE_LOGO);
    ResyncClock();
    ResetTitleState();
}

void CEngine::EndGame() {
    // 1. The opening script, if it ran, is over with this: left set, the
    // flag would keep every later game from skipping and from its quick
    // commands, end it at the first click, and play the opening movie at its
    // end.
    const bool wasOpening = m_bOpeningScript;
    m_bOpeningScript = false;
    // 2. Every script is left.
    DeleteScript(m_pScript);
    m_strScript.clear();
    while (!m_callStack.empty()) {
        DeleteScript(m_callStack.back().m_pScript);
        m_callStack.pop_back();
    }
    m_gosubStack.clear();
    m_nPos = m_nSubPos = 0;
    m_pSkipToScript = nullptr;
    ResetGame();
    ClearChoiceHistory();
    // 4. After the opening script the opening movie plays when one is set;
    // the title follows it.
    if (m_bReplay || !wasOpening || !PlayOpeningMovie()) SetMode(MODE_TITLE);
    OpenSystemScreen(0);
}

void CEngine::ReturnOne() {
    JumpTo(0);
    if (!ReturnFromCall()) EndGame();
}

void CEngine::ReturnAll() {
    while (!m_callStack.empty() && m_callStack.back().m_nKind == FRAME_SCRIPT) ReturnOne();
    if (m_callStack.empty()) {
        // No map below: leaving everything since the map is leaving every
        // script, which ends the game (unless the returns above did).
        if (m_pScript) {
            WriteLog("%s: EXIT TYPE=MAP without a map; the game ends\n", m_strScript.c_str());
            ReturnOne();
        }
        return;
    }
    // The map frame is dropped and the script below it resumes.
    JumpTo(0);
    DeleteScript(m_pScript);
    m_callStack.pop_back();
    if (!ReturnFromCall()) EndGame();
}
