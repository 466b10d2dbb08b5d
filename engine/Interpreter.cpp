// The interpreter's stepping: the program counter (m_nPos, m_nSubPos) moves
// through the rows of the running script one step at a time while the engine
// is in mode 0.  A step is one block-head group, or one item of a text line,
// or the end of a line.  Block bodies that the counter is inside are kept on
// the block stack (m_gosubStack), whose entries say where to go on when the
// body's closing row is reached; jumps keep that stack in step with the
// counter by walking the block depths between where they start and land.
//
// Items may delete the script they belong to (a SCRIPT GOTO, an EXIT, a MAP
// GOTO): after an item's Execute the step ends at once and touches nothing of
// the old row; the next step reads m_pScript again.
#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "media/Log.h"
#include "script/ScriptData.h"

namespace {

bool IsHeadOfKind(const CScriptData& script, int row, int kind) {
    const CScriptRow* r = script.GetAt(row);
    return r && r->m_nDepth >= 1 && r->GetBlockKind() == kind;
}

// The row after the row that closes the block opened at head (the row count
// when the block is not closed).
int RowAfterBlock(const CScriptData& script, int head) { return script.RowAfterBlock(head); }

}  // namespace

void CEngine::StepScript(int ticks, int mouseX, int mouseY) {
    if (!m_pScript && m_callStack.empty()) return;
    // 2. Skipping cuts text and click waits.
    if ((m_nMode == MODE_TEXT || m_nMode == MODE_CLICK_LINE || m_nMode == MODE_CLICK_PAGE) && IsSkipping()) Decide();
    int steps = 0;
    for (;;) {
        if (ticks == 0 && IsWaiting()) return;
        ticks = UpdateWait(ticks, mouseX, mouseY);
        if (!m_pScript) return;
        if (!IsWaiting() && m_nPos >= m_pScript->GetSize()) {
            if (!ReturnFromCall()) {
                FinishOutermostScript();
                return;
            }
            // A map frame leaves no script; a saved position may lie past
            // the caller's end: both are dealt with from the top.
            if (!m_pScript || m_nPos >= m_pScript->GetSize()) continue;
        }
        if (m_pSkipToScript && m_pSkipToScript == m_pScript.get() && m_nSkipToRow == m_nPos) m_pSkipToScript = nullptr;
        if (IsWaiting()) continue;
        if (++steps > kMaxStepsPerFrame) {
            WriteLog("%s: %d steps in one frame without a wait (row %d); the script goes on next frame\n",
                     m_strScript.c_str(), kMaxStepsPerFrame, m_nPos);
            return;
        }
        StepRow();
    }
}

void CEngine::StepRow() {
    // Positions come from saves too: a negative one starts the script or
    // the line again.
    if (m_nPos < 0) {
        WriteLog("%s: row %d is not in the script; it starts again\n", m_strScript.c_str(), m_nPos);
        m_nPos = 0;
    }
    if (m_nSubPos < 0) m_nSubPos = 0;
    CScriptRow* row = m_pScript->GetAt(m_nPos);
    if (!row) return;
    if (row->m_nDepth >= 1) {
        // A head is run whole; one left part way (a mismatched save) would
        // otherwise never run at all.
        if (m_nSubPos != 0) {
            WriteLog("%s: block head at row %d entered at item %d; run from its start\n", m_strScript.c_str(), m_nPos,
                     m_nSubPos);
            m_nSubPos = 0;
        }
        RunHeadGroup();
    } else {
        StepLine();
    }
}

void CEngine::RunHeadGroup() {
    CScriptData* script = m_pScript.get();
    CScriptRow* head = script->GetAt(m_nPos);
    const int kind = head->GetBlockKind();
    for (;;) {
        if (m_pScriptProbe) m_pScriptProbe->OnScriptStep(IScriptProbe::Step::Head, m_strScript, m_nPos, -1);
        head->Execute(this, m_nPos);
        if (m_pScript.get() != script) return;
        if (kind == 0) {
            // LOOP: into the body (BeginLoop has put the counter on the LOOP row).
            ++m_nPos;
            return;
        }
        // A choice, click region or IF branch: its body runs only when taken;
        // the group goes on while heads of the same kind follow.
        m_nPos = RowAfterBlock(*script, m_nPos);
        if (!IsHeadOfKind(*script, m_nPos, kind)) return;
        head = script->GetAt(m_nPos);
    }
}

void CEngine::StepLine() {
    CScriptData* script = m_pScript.get();
    CScriptRow* row = script->GetAt(m_nPos);
    // 1. The row's own Execute, once per row.
    if (m_nSubPos == 0) {
        row->Execute(this, m_nPos);
        if (m_pScript.get() != script) return;
    }
    // 2. One item per step; ";" makes the rest of the line a comment.
    if (m_nSubPos < row->GetItemCount()) {
        CLineItem* item = row->GetItem(m_nSubPos);
        if (item->GetText() != ";") {
            if (m_pScriptProbe) m_pScriptProbe->OnScriptStep(IScriptProbe::Step::Item, m_strScript, m_nPos, m_nSubPos);
            ++m_nSubPos;
            item->Execute(this);  // may delete the script: nothing of it is touched after this
            return;
        }
    }
    // 3. Line end: a line that ran no item is a page break.
    if (m_pScriptProbe) m_pScriptProbe->OnScriptStep(IScriptProbe::Step::LineEnd, m_strScript, m_nPos, m_nSubPos);
    if (m_nSubPos == 0)
        WaitClick(true, true);
    else
        AddMessageText("\n", 0, -1, "");
    // 4. A labelled row on an empty page starts the page.
    if (IsMessagePageEmpty() && *row->GetLabel() != '\0') m_nPageStartPos = m_nPos;
    m_nSubPos = 0;
    if (row->m_nDepth == 0) {
        ++m_nPos;
        return;
    }
    if (row->m_nDepth > 0) return;  // (a head is never stepped as a line)
    // A closing row: back to where its block continues.
    if (!m_gosubStack.empty()) {
        m_nPos = m_gosubStack.back().m_nPos;
        m_gosubStack.pop_back();
        if (IsMessagePageEmpty()) m_nPageStartPos = m_nPos;
        return;
    }
    // A closing row with no open block (after a BREAK outside any loop) ends
    // the script, as its last row would.
    if (!ReturnFromCall()) FinishOutermostScript();
}

void CEngine::JumpTo(int target) {
    if (!m_pScript) return;
    const CScriptData& script = *m_pScript;
    const int size = script.GetSize();
    target = std::clamp(target, 0, size);
    const int from = std::clamp(m_nPos, 0, size);

    // 1. The depth sums on the way, read from the script's index: sum is
    // where the walk ends, low the deepest it went below where it started.
    const int start = script.DepthBefore(from);
    const int sum = script.DepthBefore(target) - start;
    int low = 0;
    if (target > from)
        low = std::min(0, script.LeastDepthBefore(from + 1, target) - start);
    else if (target < from)
        low = std::min(0, script.LeastDepthBefore(target, from - 1) - start);

    // 2. The blocks left on the way.
    for (int n = -low; n > 0 && !m_gosubStack.empty(); --n) m_gosubStack.pop_back();

    // 3. The blocks entered on the way: the heads around target, innermost first.
    std::vector<int> heads;
    int j = target;
    for (int n = sum - low; n > 0; --n) {
        j = script.EnclosingHead(j);
        if (j < 0) break;  // no further enclosing head
        heads.push_back(j);
    }

    // 4. Entered outermost first.
    for (auto it = heads.rbegin(); it != heads.rend(); ++it) {
        const int h = *it;
        CScriptRow* head = script.GetAt(h);
        const int kind = head->GetBlockKind();
        if (kind == 0) {
            head->Execute(this, h);  // a LOOP pushes its own entry
        } else {
            // Leaving the body later continues after the whole group.
            int k = h;
            while (k < size && IsHeadOfKind(script, k, kind)) k = RowAfterBlock(script, k);
            m_gosubStack.push_back(CGosubEntry{k, 0});
        }
    }

    m_nPos = target;
    m_nSubPos = 0;
    m_nPageStartPos = target;
}

void CEngine::JumpToLabel(std::string_view label) {
    if (!m_pScript) return;
    if (const int row = m_pScript->FindLabel(label); row >= 0) {
        JumpTo(row);
        return;
    }
    WriteLog("%s: no label \"%.*s\"; the script goes on after the jump\n", m_strScript.c_str(),
             static_cast<int>(label.size()), label.data());
}

void CEngine::PushGosub(int row) {
    m_gosubStack.push_back(CGosubEntry{m_nPos, 0});
    m_nSubPos = 0;
    m_nPos = row;
    m_nPageStartPos = row;
}

void CEngine::BeginLoop(int row) {
    SetMode(MODE_RUN);
    m_gosubStack.push_back(CGosubEntry{row - 1, 1});
    m_nPos = m_nPageStartPos = row - 1;
    m_nSubPos = 0;
}

void CEngine::BreakLoop() {
    SetMode(MODE_RUN);
    while (!m_gosubStack.empty()) {
        const CGosubEntry entry = m_gosubStack.back();
        m_gosubStack.pop_back();
        if (entry.m_nKind != 1) continue;
        // Past the loop's closing row.
        m_nSubPos = 0;
        m_nPageStartPos = entry.m_nPos;
        m_nPos = m_pScript ? RowAfterBlock(*m_pScript, entry.m_nPos) : entry.m_nPos + 1;
        return;
    }
}
