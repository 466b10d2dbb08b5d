// What the items, commands and block rows do when the engine runs them.
//
// Each runs one engine operation (printing text, evaluating an expression,
// showing a picture, registering a choice ...).  A body stays empty until the
// operation it calls is in place.
//
// An Execute may delete the script that holds its item (SCRIPT GOTO, EXIT,
// MAP GOTO): such a body copies what it needs first and touches nothing of
// the item after the call.
#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "script/Commands.h"
#include "script/ScriptData.h"

// ---- text items ----
void CCharItem::Execute(CEngine* engine) { engine->AddMessageText(GetText(), m_nFontSize, m_nColor, ""); }
void CRubyItem::Execute(CEngine* engine) { engine->AddMessageText(m_strText, m_nFontSize, m_nColor, m_strRuby); }
void CExpItem::Execute(CEngine* engine) {
    const int value = engine->Evaluate(m_strExp, 0, &m_program);
    if (!m_bOutput) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    engine->AddMessageText(text, m_nFontSize, m_nColor, "");
}
void CKeywordItem::Execute(CEngine* engine) {
    engine->AddMessageText(engine->ExpandName(m_strKeyword), m_nFontSize, m_nColor, "");
}

// ---- media commands ----
void CImgCommand::Execute(CEngine* engine) {
    const int x = engine->Evaluate(m_strX, 0);
    const int y = engine->Evaluate(m_strY, 0);
    const int zoom = engine->Evaluate(m_strZoom, 0);
    const int time = engine->Evaluate(m_strTime, 0);
    const int flags = (m_bThumbnail ? 4 : 0) + (m_bLoop ? 2 : 0) + (m_bFlipX ? 1 : 0);
    engine->SetLayerImage(m_strSrc, m_strClick, m_nPlace, m_nEffect, time, x, y, static_cast<float>(zoom) * 0.01f,
                          flags, m_nPriority, m_bAsync, m_strMask, m_nMaskGradation);
}
void CWindowCommand::Execute(CEngine* engine) {
    engine->SetWindowLayout(m_nType);
    engine->SetNameBox(engine->ExpandName(m_strName), m_strImage, m_strImage2, m_bVisible);
    engine->SetSpeaker(m_nSpeak, m_nSpeakId);
}
void CSelectScreenCommand::Execute(CEngine* engine) { engine->SetChoiceLayout(m_strScreen.c_str()); }
void CSoundCommand::Execute(CEngine* engine) {
    // Without a file the channel stops; VOLUME is then not evaluated at all.
    if (m_strSrc.empty()) {
        engine->FadeOutSound(m_nChannel, engine->Evaluate(m_strTime, 0));
        return;
    }
    // VOLUME before TIME: either may assign to a variable the other reads.
    const int volume = engine->Evaluate(m_strVolume, 0);
    const int time = engine->Evaluate(m_strTime, 0);
    // A voice started here becomes the voice of the current page.
    engine->PlaySoundFile(m_strSrc.c_str(), m_nChannel, m_bLoop, m_bWait, time, volume, true);
}
void CMovieCommand::Execute(CEngine* engine) { engine->PlayMovie(m_strSrc); }
void CScreenCommand::Execute(CEngine* engine) {
    const int time = engine->Evaluate(m_strTime, 0);
    engine->StartTransition(m_nDir != 0, m_nEffect, time, m_nPlace, m_nEffectColor, m_nLevel);
}
void CColorMapCommand::Execute(CEngine* engine) { engine->m_nColorMap = m_nEffect; }
void CScrollCommand::Execute(CEngine* engine) {
    const int dx = engine->Evaluate(m_strOffsetX, 0);
    const int dy = engine->Evaluate(m_strOffsetY, 0);
    const int time = engine->Evaluate(m_strTime, 0);
    const int rotate = engine->Evaluate(m_strRotate, 0);
    const int zoomY = engine->Evaluate(m_strZoomY, 0);
    const int zoomX = engine->Evaluate(m_strZoomX, 0);
    engine->MoveLayer(m_nPlace, dx, dy, static_cast<float>(zoomX) * 0.01f, static_cast<float>(zoomY) * 0.01f, rotate,
                      time, m_bLoop);
}

// ---- flow and state commands ----
void CWaitCommand::Execute(CEngine* engine) {
    // A time of 0 or less (an unset variable) ends at once: a zero-length
    // timed wait would hold the script until a load.
    const int frames = engine->Evaluate(m_strTime, 0);
    if (frames <= 0) return;
    engine->Wait(frames, false);
}
void CKeyWaitCommand::Execute(CEngine* engine) { engine->WaitClick(false, m_bCursor); }
void CSpeedCommand::Execute(CEngine* engine) { engine->SetTextSpeedBase(engine->Evaluate(m_strTime, 0)); }
void CClearCommand::Execute(CEngine* engine) { engine->ClearMessage(true); }
void CBreakCommand::Execute(CEngine* engine) { engine->BreakLoop(); }
void CExitCommand::Execute(CEngine* engine) {
    switch (m_nType) {
    case 1: engine->ReturnAll(); break;
    case 2: engine->ReturnOne(); break;
    default: engine->EndGame(); break;
    }
}
void CJumpCommand::Execute(CEngine* engine) { engine->JumpToLabel(m_strLabel); }
void CScriptCommand::Execute(CEngine* engine) {
    const std::string src = m_strSrc;
    const std::string label = m_strLabel;
    engine->LoadScript(src, 0, !m_bGoto);
    if (!label.empty()) engine->JumpToLabel(label);
}
void CMapCommand::Execute(CEngine* engine) { engine->EnterMap(m_strSrc, m_nMap, m_strBgm, m_bGoto); }
void CDateCommand::Execute(CEngine* engine) {
    engine->m_nYear = m_nYear;
    engine->m_nMonth = m_nMonth;
    engine->m_nDay = m_nDay;
    engine->m_nHour = m_nHour;
    engine->m_nMinute = m_nMinute;
    if (m_bScreen) engine->ShowDate(m_strBg);
}
void CDateWindowCommand::Execute(CEngine* engine) { engine->m_bDateWindow = m_bVisible; }
void CSaveTitleCommand::Execute(CEngine* engine) { engine->m_strSaveTitle = m_strTitle; }
void CDemoCommand::Execute(CEngine* engine) {
    engine->m_bDemo = m_bDemo;
    engine->m_strDemoSkipLabel = m_strSkip;
    engine->m_nLagFrames = 0;
}
void CSystemCommand::Execute(CEngine* engine) { engine->ExecuteCommand(m_strCommand.c_str()); }

// ---- block rows ----
void CSelectRow::Execute(CEngine* engine, int row) { engine->AddChoice(m_strText, row + 1, m_strCond, &m_program); }
void CIfRow::Execute(CEngine* engine, int row) { engine->AddIfBranch(m_strCond, row + 1, &m_program); }
void CClickRow::Execute(CEngine* engine, int row) {
    engine->AddClickRegion(m_nCommand, m_nPlace, static_cast<uint32_t>(m_nColor), row + 1);
}
void CLoopRow::Execute(CEngine* engine, int row) { engine->BeginLoop(row + 1); }
