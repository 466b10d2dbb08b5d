// The map screen and its schedule reader.
#include "screens/MapScreen.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "base/Number.h"
#include "base/Sjis.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/Animation.h"
#include "media/CsvTable.h"
#include "media/GlyphFont.h"
#include "media/Log.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"
#include "ui/ScreenParts.h"

CMapPlace::CMapPlace() = default;
CMapPlace::~CMapPlace() = default;
CMapPlace::CMapPlace(CMapPlace&&) noexcept = default;
CMapPlace& CMapPlace::operator=(CMapPlace&&) noexcept = default;

namespace {

const char kUnlimited[] = "無制限";
const char kQuickSaveItem[] = "クイックセーブ";
const char kQuickLoadItem[] = "クイックロード";
const char kTextItem[] = "テキスト";
const char kMessageItem[] = "メッセージ";
const char kCursorItem[] = "カーソル";
constexpr uint32_t kRepeatFlag = 0x4000;

int Sign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// A date cell: "Y/M/D" or "M/D" (the year then is now's); all -1 without a
// "/".  Each piece is read as atoi reads it.
void ParseDate(std::string_view cell, int nowYear, int& year, int& month, int& day) {
    year = month = day = -1;
    const size_t first = sjis::FindChar(cell, '/');
    if (first == std::string_view::npos) return;
    const size_t second = sjis::FindChar(cell, '/', first + 1);
    if (second == std::string_view::npos) {
        year = nowYear;
        month = num::Atoi(cell.substr(0, first));
        day = num::Atoi(cell.substr(first + 1));
    } else {
        year = num::Atoi(cell.substr(0, first));
        month = num::Atoi(cell.substr(first + 1, second - first - 1));
        day = num::Atoi(cell.substr(second + 1));
    }
}

// A time cell "H:M"; both -1 without a ":".
void ParseTime(std::string_view cell, int& hour, int& minute) {
    hour = minute = -1;
    const size_t colon = sjis::FindChar(cell, ':');
    if (colon == std::string_view::npos) return;
    hour = num::Atoi(cell.substr(0, colon));
    minute = num::Atoi(cell.substr(colon + 1));
}

// Whether now lies in the window [start, end], which wraps (start after end)
// past the turn of the year or midnight.  compare(a, b) orders two points.
template <class Point, class Compare>
bool InWindow(const Point& start, const Point& end, const Point& now, Compare compare) {
    if (compare(start, end) <= 0) return compare(start, now) <= 0 && compare(now, end) <= 0;
    return compare(now, start) >= 0 || compare(now, end) <= 0;
}

struct Date {
    int y, m, d;
};
struct Time {
    int h, m;
};

// The largest k for which the layout has an item "AP k" (digits only).
int CountApItems(const CSceneLayout& layout) {
    int largest = 0;
    for (int i = 0; i < layout.GetItemCount(); ++i) {
        const std::string& name = layout.GetItem(i).m_strName;
        if (name.size() < 3 || name.compare(0, 2, "AP") != 0) continue;
        const std::string digits = name.substr(2);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        const int k = num::Atoi(digits);
        if (std::to_string(k) == digits) largest = std::max(largest, k);
    }
    return largest;
}

}  // namespace

int CompareDate(int y1, int m1, int d1, int y2, int m2, int d2) {
    if (y1 != y2) return Sign(int64_t{y1} - y2);
    if (m1 != m2) return Sign(int64_t{m1} - m2);
    return Sign(int64_t{d1} - d2);
}

int CompareTime(int h1, int min1, int h2, int min2) {
    if (h1 != h2) return Sign(int64_t{h1} - h2);
    return Sign(int64_t{min1} - min2);
}

bool CompareEventOrder(const CMapEvent& a, const CMapEvent& b) { return a.m_nKey < b.m_nKey; }

CScreen* CreateMapScreen(CEngine* engine, const char* schedule, const char* layout, const char* bgm, bool bGoto) {
    return new CMapScreen(engine, schedule, layout, bgm, bGoto);
}

CMapScreen::CMapScreen(CEngine* engine, const char* schedule, const char* layout, const char* bgm, bool bGoto)
    : m_pEngine(engine), m_strSchedule(schedule ? schedule : ""), m_strBgm(bgm ? bgm : ""), m_bGoto(bGoto) {
    // 2. The layout cell is a path from the game folder.
    SetBaseFolder(GetRootFolder());
    const std::string layoutPath = ResolvePath(layout ? layout : "");
    m_pLayout = std::make_unique<CSceneLayout>(m_pEngine, layoutPath);
    m_pPlaces.resize(static_cast<size_t>(m_pLayout->GetItemCount()));
    m_nApItems = CountApItems(*m_pLayout);
    SetState(STATE_FADE_IN);
    SetBaseFolder(layoutPath);
    LoadSchedule(m_strSchedule, layoutPath);
    // 6. A placeless event that started has left the map: no music for it.
    if (m_nState == STATE_FADE_IN && !m_strBgm.empty())
        m_pEngine->PlaySoundFile(m_strBgm.c_str(), 1, true, false, 0, 100, false);
    m_pEngine->ResyncClock();
}

CMapScreen::~CMapScreen() {
    m_pPlaces.clear();
    m_pLayout.reset();
    m_pEngine->ResyncClock();
}

void CMapScreen::LoadSchedule(const std::string& schedule, const std::string& layoutPath) {
    CEngine& e = *m_pEngine;
    CCsvTable table;
    if (!table.Load(schedule)) e.ErrorBox("%s ファイルが開けません", schedule.c_str());

    // 2. The clock is read once: a condition that moves it does not move the
    // windows of later rows.
    const Date nowDate{e.m_nYear, e.m_nMonth, e.m_nDay};
    const Time nowTime{e.m_nHour, e.m_nMinute};
    const int cStartDate = table.FindColumn("開始日"), cEndDate = table.FindColumn("終了日");
    const int cStartTime = table.FindColumn("開始時間"), cEndTime = table.FindColumn("終了時間");
    const int cPlace = table.FindColumn("場所"), cScript = table.FindColumn("スクリプト");
    const int cPriority = table.FindColumn("優先度"), cCount = table.FindColumn("回数");
    const int cCondition = table.FindColumn("条件"), cPerson = table.FindColumn("人物");
    const int cMessage = table.FindColumn("メッセージ"), cAfter = table.FindColumn("移動後メッセージ");
    const auto dateOrder = [](const Date& a, const Date& b) { return CompareDate(a.y, a.m, a.d, b.y, b.m, b.d); };
    const auto timeOrder = [](const Time& a, const Time& b) { return CompareTime(a.h, a.m, b.h, b.m); };

    const int rows = table.GetRowCount();
    std::vector<CMapEvent> events;
    for (int r = 0; r < rows; ++r) {
        // 3.1 The place: of several items of that name, the last.
        int place = -1;
        const std::string placeName = table.GetCell(r, cPlace);
        if (!placeName.empty()) {
            for (int i = 0; i < m_pLayout->GetItemCount(); ++i)
                if (m_pLayout->GetItem(i).m_strName == placeName) place = i;
            if (place < 0) continue;
        }
        // 3.2 The date window.
        Date start{}, end{};
        ParseDate(table.GetCell(r, cStartDate), nowDate.y, start.y, start.m, start.d);
        ParseDate(table.GetCell(r, cEndDate), nowDate.y, end.y, end.m, end.d);
        if (start.y != -1 || start.m != -1 || start.d != -1) {
            if (end.y == -1 && end.m == -1 && end.d == -1) end = start;
            if (!InWindow(start, end, nowDate, dateOrder)) continue;
        }
        // 3.3 The time window.
        Time from{}, to{};
        ParseTime(table.GetCell(r, cStartTime), from.h, from.m);
        ParseTime(table.GetCell(r, cEndTime), to.h, to.m);
        if (from.h != -1 || from.m != -1) {
            if (to.h == -1 && to.m == -1) to = from;
            if (!InWindow(from, to, nowTime, timeOrder)) continue;
        }
        // 3.4 The condition, only for rows that passed so far.
        if (e.Evaluate(table.GetCell(r, cCondition), 1) == 0) continue;
        // 3.5 A once-only event that has run is gone.
        if (table.GetCell(r, cCount) != kUnlimited && e.TestFlag(m_strSchedule, r)) continue;
        CMapEvent ev;
        ev.m_nRow = r;
        ev.m_nPlace = place;
        ev.m_nKey = int64_t{table.GetCellInt(r, cPriority, 0)} * rows - r;
        ev.m_strScript = table.GetCell(r, cScript);
        ev.m_strPerson = table.GetCell(r, cPerson);
        ev.m_strMessage = table.GetCell(r, cMessage);
        ev.m_strAfterMessage = table.GetCell(r, cAfter);
        events.push_back(std::move(ev));
    }
    // 4. Keys are unique, so the order is total.
    std::sort(events.begin(), events.end(), CompareEventOrder);

    for (const CMapEvent& ev : events) {
        // 5.1 Each message of a place is the first one in order among its own
        // rows and the placeless ones.
        for (size_t j = 0; j < m_pPlaces.size(); ++j) {
            if (ev.m_nPlace >= 0 && static_cast<size_t>(ev.m_nPlace) != j) continue;
            CMapPlace& p = m_pPlaces[j];
            if (p.m_strMessage.empty()) p.m_strMessage = ev.m_strMessage;
            if (p.m_strAfterMessage.empty()) p.m_strAfterMessage = ev.m_strAfterMessage;
        }
        if (ev.m_strScript.empty()) continue;
        // 5.3 A placeless event runs at once, without the map.
        if (ev.m_nPlace < 0) {
            StartEvent(ev.m_strScript, ev.m_nRow);
            SetState(STATE_FINISHED);
            return;
        }
        // 5.4 The first event in order owns the place.
        CMapPlace& place = m_pPlaces[static_cast<size_t>(ev.m_nPlace)];
        if (!place.m_strScript.empty()) continue;
        place.m_strScript = ev.m_strScript;
        place.m_nRow = ev.m_nRow;
        if (!ev.m_strPerson.empty()) {
            SetBaseFolder(layoutPath);
            place.m_pPerson = std::make_unique<CAnimation>(m_pEngine, -1, ResolvePath(ev.m_strPerson + ".anm"), "", 0);
            const RECT r = m_pLayout->GetItemRect(ev.m_nPlace);
            const int64_t x = (int64_t{r.left} + r.right - place.m_pPerson->m_nWidth) / 2;
            const int64_t y = int64_t{r.bottom} - place.m_pPerson->m_nHeight;
            place.m_pPerson->SetPosition(static_cast<int>(std::clamp<int64_t>(x, INT_MIN, INT_MAX)),
                                         static_cast<int>(std::clamp<int64_t>(y, INT_MIN, INT_MAX)), 1.0f, 0);
        }
    }
}

// The event's flag, then its script (relative to the schedule's folder) as
// a call unless the map was entered with GOTO.
void CMapScreen::StartEvent(const std::string& script, int row) {
    CEngine& e = *m_pEngine;
    e.SetFlag(m_strSchedule, row);
    SetBaseFolder(m_strSchedule);
    const std::string path = ResolvePath(script);
    // The flag is already set: a once-only event whose script cannot be read
    // is gone for good, which the log says for whoever looks into it.
    if (!e.LoadScript(path, 0, !m_bGoto))
        WriteLog("%s: row %d of the schedule %s is marked done, but its script could not be read\n", path.c_str(), row,
                 m_strSchedule.c_str());
}

void CMapScreen::MarkWholeScreen() { ui::WholeScreenDirty(*m_pEngine); }

void CMapScreen::SetState(int state) {
    m_nState = state;
    m_nReveal = 0;
    m_nTicks = 0;
    MarkWholeScreen();
    if (state == STATE_FADE_IN) m_nSelected = -1;
    if (state == STATE_FADE_OUT && !m_strBgm.empty()) m_pEngine->FadeOutSound(1, 0);
}

int CMapScreen::Update(int ticks, int mouseX, int mouseY) {
    for (CMapPlace& p : m_pPlaces)
        if (p.m_pPerson) p.m_pPerson->Advance(ticks);
    m_pLayout->MarkDirty(kQuickSaveItem);
    m_pLayout->MarkDirty(kQuickLoadItem);
    // 2. Every state waits while a message is up.
    if (!m_strMessage.empty()) {
        m_pLayout->MarkDirty(kTextItem);
        m_nReveal = static_cast<int>(std::min<int64_t>(int64_t{m_nReveal} + ticks, INT_MAX));
        return 1;
    }
    switch (m_nState) {
    case STATE_FADE_IN:
        MarkWholeScreen();
        if (m_nTicks == g_nFadeFrames)
            SetState(STATE_CHOOSE);
        else
            m_nTicks = std::min(m_nTicks + ticks, g_nFadeFrames);
        return 1;
    case STATE_CHOOSE: {
        if (m_nSelected >= 0) {
            const std::string& name = m_pLayout->GetItem(m_nSelected).m_strName;
            const RECT r = m_pLayout->GetItemRect(m_nSelected);
            m_pEngine->MarkDirty(r);
            m_pLayout->MarkDirty(("背景:" + name).c_str());
            m_pLayout->MarkDirty(("地名:" + name).c_str());
            m_pLayout->MarkDirty(kMessageItem);
        }
        // The last item under the mouse; one without an event is no place.
        m_nSelected = -1;
        for (int i = 0; i < m_pLayout->GetItemCount(); ++i)
            if (m_pLayout->GetItemRect(i).Contains(mouseX, mouseY)) m_nSelected = i;
        if (m_nSelected >= 0 && m_pPlaces[static_cast<size_t>(m_nSelected)].m_strScript.empty()) m_nSelected = -1;
        return 1;
    }
    case STATE_MOVE_MESSAGE: SetState(STATE_FADE_OUT); return 1;
    case STATE_FADE_OUT:
        MarkWholeScreen();
        if (m_nTicks == g_nFadeFrames) {
            const CMapPlace& place = m_pPlaces[static_cast<size_t>(m_nSelected)];
            const std::string script = place.m_strScript;
            const int row = place.m_nRow;
            m_pEngine->SaveGame(-2);
            StartEvent(script, row);
            return 0;
        }
        m_nTicks = std::min(m_nTicks + ticks, g_nFadeFrames);
        return 1;
    default: return 0;
    }
}

void CMapScreen::OnLButtonDown(uint32_t, int x, int y) {
    if (m_pLayout->GetItemRect(kQuickSaveItem).Contains(x, y)) {
        m_pEngine->ExecuteSystemCommand(4);
        return;
    }
    if (m_pLayout->GetItemRect(kQuickLoadItem).Contains(x, y)) {
        m_pEngine->ExecuteSystemCommand(3);
        return;
    }
    if (!m_strMessage.empty()) {
        AdvanceMessage();
        return;
    }
    if (m_nState == STATE_CHOOSE && m_nSelected >= 0) {
        m_strMessage = m_pPlaces[static_cast<size_t>(m_nSelected)].m_strAfterMessage;
        m_pEngine->PlaySystemSE("決定SE");
        SetState(STATE_MOVE_MESSAGE);
    }
}

int CMapScreen::OnKeyDown(uint32_t virtualKey, uint32_t, uint32_t flags) {
    if (!m_strMessage.empty() && (virtualKey == plat::VK_RETURN || virtualKey == plat::VK_SPACE) &&
        (flags & kRepeatFlag) == 0) {
        AdvanceMessage();
        return 1;
    }
    return 0;
}

int CMapScreen::OnCancel() {
    if (m_nState == STATE_MOVE_MESSAGE && !m_strMessage.empty()) {
        m_strMessage.clear();
        SetState(STATE_CHOOSE);
        return 1;
    }
    return 0;
}

void CMapScreen::AdvanceMessage() {
    if (m_strMessage.empty()) return;
    if (m_nReveal < static_cast<int>(m_strMessage.size()))
        m_nReveal = static_cast<int>(m_strMessage.size());
    else
        m_strMessage.clear();
    MarkWholeScreen();
}

void CMapScreen::Draw(int mouseX, int mouseY) {
    if (m_nState == STATE_FINISHED) return;
    CEngine& e = *m_pEngine;
    const bool noSystemScreen = e.m_nSystemScreen == 0;
    const std::string hovered = m_nSelected >= 0 ? m_pLayout->GetItem(m_nSelected).m_strName : std::string();
    m_pLayout->Draw("");
    if (noSystemScreen && m_nSelected >= 0) {
        m_pLayout->Draw(("背景:" + hovered).c_str());
        m_pLayout->Draw(hovered.c_str());
    }
    for (CMapPlace& p : m_pPlaces)
        if (p.m_pPerson) p.m_pPerson->Draw(0, 0, 0xFFFFFFFF, 0, 0, 0, false);
    if (noSystemScreen && m_nSelected >= 0) m_pLayout->Draw(("地名:" + hovered).c_str());
    // 5. One mark per action point, up to the last mark the layout has (a
    // variable of two thousand million would otherwise stall every frame).
    const int ap = std::min(e.GetVariable("AP"), m_nApItems);
    for (int k = 1; k <= ap; ++k) m_pLayout->Draw(num::FormatInt("AP%d", k).c_str());
    e.DrawDate(m_pLayout.get(), 1.0f);
    if (!m_strMessage.empty()) {
        m_pLayout->Draw(kMessageItem);
        if (m_nReveal >= static_cast<int>(m_strMessage.size())) {
            RECT r = m_pLayout->GetItemRect(kCursorItem);
            if (r.IsEmpty()) r = m_pLayout->GetItemRect(kTextItem);
            const SIZE icon = e.GetWaitIconSize();
            e.DrawWaitIcon(r.right - icon.cx, r.bottom - icon.cy);
        }
        DrawMessage(m_strMessage, m_nReveal);
    } else if (m_nState == STATE_CHOOSE) {
        m_pLayout->Draw(kMessageItem);
        if (m_nSelected >= 0) DrawMessage(m_pPlaces[static_cast<size_t>(m_nSelected)].m_strMessage, -1);
    }
    for (const char* button : {kQuickSaveItem, kQuickLoadItem})
        if (m_pLayout->GetItemRect(button).Contains(mouseX, mouseY)) m_pLayout->Draw(button);
    if (m_nState == STATE_FADE_IN || m_nState == STATE_FADE_OUT) {
        const int g = std::max(g_nFadeFrames, 1);
        const int t = m_nState == STATE_FADE_IN ? g - m_nTicks : m_nTicks;
        const uint32_t alpha = static_cast<uint32_t>(int64_t{t} * 255 / g) & 0xFFu;
        e.FillColorRect(RECT{0, 0, g_nScreenWidth, g_nScreenHeight}, alpha << 24);
    }
    e.DrawMessageWindow(mouseX, mouseY);
}

void CMapScreen::DrawMessage(const std::string& text, int nBytes) {
    CEngine& e = *m_pEngine;
    CGlyphFont* font = e.m_pFonts[2].get();
    if (!font) return;
    const size_t size = text.size();
    const size_t n = nBytes < 0 || static_cast<size_t>(nBytes) > size ? size : static_cast<size_t>(nBytes);
    const RECT area = m_pLayout->GetItemRect(kTextItem);
    int y = area.top;
    size_t p = 0;
    while (p < n) {
        const size_t slash = sjis::FindChar(text, '/', p);
        size_t end = slash == std::string::npos || slash >= n ? n : slash;
        // A reveal that ends inside a double-byte character shows it whole;
        // a lead byte at the very end of the text stays alone.
        size_t i = p;
        while (i < end) i += sjis::CharLength(text, i);
        end = std::min(i, size);
        font->DrawString(area.left, y, std::string_view(text).substr(p, end - p), e.m_crText);
        y += e.m_nFontSize * 4 / 3;
        if (slash == std::string::npos || slash >= n) break;
        p = slash + 1;
    }
}
