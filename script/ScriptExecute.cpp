// What the items, commands and block rows do when the engine runs them.
//
// Each runs one engine operation (printing text, evaluating an expression,
// showing a picture, registering a choice ...).  Those operations are not in
// place yet, so every body here is empty until the operation it calls is.
#include "script/Commands.h"
#include "script/ScriptData.h"

// ---- text items ----
void CCharItem::Execute(CEngine*) {}
void CRubyItem::Execute(CEngine*) {}
void CExpItem::Execute(CEngine*) {}
void CKeywordItem::Execute(CEngine*) {}

// ---- media commands ----
void CImgCommand::Execute(CEngine*) {}
void CWindowCommand::Execute(CEngine*) {}
void CSelectScreenCommand::Execute(CEngine*) {}
void CSoundCommand::Execute(CEngine*) {}
void CMovieCommand::Execute(CEngine*) {}
void CScreenCommand::Execute(CEngine*) {}
void CColorMapCommand::Execute(CEngine*) {}
void CScrollCommand::Execute(CEngine*) {}

// ---- flow and state commands ----
void CWaitCommand::Execute(CEngine*) {}
void CKeyWaitCommand::Execute(CEngine*) {}
void CSpeedCommand::Execute(CEngine*) {}
void CClearCommand::Execute(CEngine*) {}
void CBreakCommand::Execute(CEngine*) {}
void CExitCommand::Execute(CEngine*) {}
void CJumpCommand::Execute(CEngine*) {}
void CScriptCommand::Execute(CEngine*) {}
void CMapCommand::Execute(CEngine*) {}
void CDateCommand::Execute(CEngine*) {}
void CDateWindowCommand::Execute(CEngine*) {}
void CSaveTitleCommand::Execute(CEngine*) {}
void CDemoCommand::Execute(CEngine*) {}
void CSystemCommand::Execute(CEngine*) {}

// ---- block rows ----
void CSelectRow::Execute(CEngine*, int) {}
void CIfRow::Execute(CEngine*, int) {}
void CClickRow::Execute(CEngine*, int) {}
void CLoopRow::Execute(CEngine*, int) {}
