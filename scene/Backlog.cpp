// The backlog: the last pages the player read, kept so that the log screen
// can show them again and replay their voices.  A page arrives when the
// message page is cleared with logging, a taken choice arrives as a one-line
// page; the oldest page goes once the backlog is full.  The log screen's
// layout is loaded here too, with the number of rows it shows.
#include <algorithm>
#include <string>
#include <utility>

#include "base/Number.h"
#include "engine/Engine.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"

namespace {

const char kLogLayout0[] = "system\\log\\bg.scn";
const char kLogLayout1[] = "system\\log\\bg1.scn";
const char kLogRowItem[] = "ログ%d";

// Appends a page, dropping the oldest ones so that the backlog never holds
// more than its limit.
void AppendPage(std::list<CLogPage>& backlog, CLogPage&& page) {
    while (backlog.size() >= static_cast<size_t>(CEngine::kBacklogPages)) backlog.pop_front();
    backlog.push_back(std::move(page));
}

}  // namespace

void CEngine::PushLogPage() {
    // An empty page is not logged, and the voice waits for the next page.
    if (m_nLine == 0 && m_lines[0].empty()) return;
    CLogPage page;
    page.m_nWindowType = m_nWindowType;
    page.m_strName = m_strSpeakerName;
    page.m_strVoice = std::move(m_strLastVoice);
    m_strLastVoice.clear();
    page.m_lines = m_lines;
    AppendPage(m_backlog, std::move(page));
    m_bClickCancel = false;
}

void CEngine::AddLogLine(const std::string& text) {
    CLogPage page;
    page.m_lines[0].push_back(CLogRun{text, "", 100, 0});
    AppendPage(m_backlog, std::move(page));
}

void CEngine::SetLogLayout(int windowType) {
    if (windowType == m_nLogLayoutType && m_pLogLayout) return;
    m_nLogLayoutType = windowType;
    m_pLogLayout.reset();
    // The layout is named from the game folder.
    const std::string oldBase = SetBaseFolder(GetRootFolder());
    m_pLogLayout.reset(new CSceneLayout(this, ResolvePath(windowType == 0 ? kLogLayout0 : kLogLayout1)));
    SetBaseFolder(oldBase);
    MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight});

    // Row 0 is always there; the rows after it count while they follow on.
    int rows = 1;
    while (m_pLogLayout->FindItem(num::FormatInt(kLogRowItem, rows)) >= 0) ++rows;
    m_nLogRows = rows;

    const int pages = static_cast<int>(m_backlog.size());
    m_nLogTop = std::min(m_nLogTop, pages - m_nLogRows);
    if (m_nLogTop < 1) m_nLogTop = 0;
}
