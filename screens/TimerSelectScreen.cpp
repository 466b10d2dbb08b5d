// The timed choice: options over the scene beside a running clock, changing
// in stages as time passes.  The result goes to "TIMER_SELECT": the chosen
// option counted over all stages, or -1 when the time ran out.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/Number.h"
#include "base/Sjis.h"
#include "engine/Engine.h"
#include "media/Animation.h"
#include "media/GlyphFont.h"
#include "media/SceneLayout.h"
#include "screens/ScreenKit.h"
#include "ui/ScreenParts.h"

namespace {

// Index into the engine's fonts for the option text.
constexpr int kFont100 = 2;
// Tens, units, tenths and hundredths of a second, in the order of the values Draw computes.
const char* const kDigitItems[4] = {"秒2", "秒1", "コンマ1", "コンマ2"};

// One stage of options and how long it lasts (0 when no number closed it).
struct CTimerSelectStage {
    std::vector<std::string> astrOptions;
    int64_t nTicks = 0;
};

// The constructor turns the script's words into stages. Update advances the time, switches stages
// and writes the result; the handlers only move the cursor or set m_bDecided, which the next
// Update acts on.
class CTimerSelectScreen : public CScreen {
public:
    CTimerSelectScreen(CEngine* engine, const std::vector<std::string>& words);

    int Update(int ticks, int mouseX, int mouseY) override;
    void OnMouseMove(uint32_t flags, int x, int y) override;
    void OnLButtonDown(uint32_t flags, int x, int y) override;
    int OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void Draw(int mouseX, int mouseY) override;

private:
    // The layout item of option i of the current stage: "選択%d/%d".
    std::string OptionItem(int i) const;
    int OptionCount() const { return m_pStage ? static_cast<int>(m_pStage->astrOptions.size()) : 0; }
    void MarkOption(int i);

    CEngine* m_pEngine;
    std::unique_ptr<CSceneLayout> m_pLayout;
    std::unique_ptr<CAnimation> m_pBackAnim;
    std::unique_ptr<CAnimation> m_pClockAnim;  // only with a time limit
    // Stage lengths come from the script; their sum is kept wide.
    int64_t m_nTotalTicks = 0;  // 0: no time limit
    int64_t m_nElapsed = 0;
    // Counts within the current stage; Update adds the options of earlier stages only when the
    // choice is made.
    int m_nCursor = 0;
    bool m_bDecided = false;
    std::vector<CTimerSelectStage> m_stages;
    // Points into m_stages, so no stage may be added once the constructor has set it. Null when
    // the words gave no option.
    const CTimerSelectStage* m_pStage = nullptr;
};

CTimerSelectScreen::CTimerSelectScreen(CEngine* engine, const std::vector<std::string>& words) : m_pEngine(engine) {
    {
        screenkit::RootFolderScope root;
        m_pLayout = std::make_unique<CSceneLayout>(engine, ResolvePath("system\\TimerSelect\\bg.scn"));
        m_pBackAnim = std::make_unique<CAnimation>(engine, -1, ResolvePath("system\\TimerSelect\\bg.anm"), "", 0);
    }
    // 3. Numbers close the open stage; other words are options.
    bool open = false;
    // Word 0 is skipped. For example "A", "B", "300", "C", "120" after it give a stage of A and B
    // for 300 ticks and one of C for 120, 420 in total.
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        const unsigned char first = static_cast<unsigned char>(word[0]);
        // The first character alone decides, so an option text cannot begin with an ASCII digit. A
        // number with no open stage before it is ignored.
        if (first >= '0' && first <= '9') {
            if (open) {
                m_stages.back().nTicks = num::Atoi(word);
                m_nTotalTicks += m_stages.back().nTicks;
                open = false;
            }
            continue;
        }
        if (!open) {
            m_stages.emplace_back();
            open = true;
        }
        m_stages.back().astrOptions.push_back(word);
    }
    // Without options there is nothing to wait for: the first Update ends the screen with result
    // 0.
    if (!m_stages.empty())
        m_pStage = &m_stages.front();
    else
        m_bDecided = true;
    if (m_nTotalTicks != 0) {
        // The first scope has already put the script's folder back, so loading the clock needs its
        // own.
        screenkit::RootFolderScope root;
        m_pClockAnim = std::make_unique<CAnimation>(engine, -1, ResolvePath("system\\TimerSelect\\analog.anm"), "", 0);
    }
    engine->ResyncClock();
    ui::WholeScreenDirty(*engine);
}

std::string CTimerSelectScreen::OptionItem(int i) const {
    char name[32];
    // The option index starts at 0 and the second number is the stage's option count, so a stage
    // of three uses "選択0/3" to "選択2/3".
    std::snprintf(name, sizeof name, "選択%d/%d", i, OptionCount());
    return name;
}

void CTimerSelectScreen::MarkOption(int i) { m_pLayout->MarkDirty(OptionItem(i).c_str()); }

int CTimerSelectScreen::Update(int ticks, int, int) {
    CEngine& e = *m_pEngine;
    // Checked before any time is added, so a choice already made wins over the clock running out
    // in this call.
    if (m_bDecided) {
        if (m_nTotalTicks != 0) {
            int64_t end = 0;
            for (const CTimerSelectStage& stage : m_stages) {
                end += stage.nTicks;
                // Adds the options of each stage that is over. With two options for 300 ticks,
                // then three for 120, cursor 1 at tick 350 gives 2 + 1 = 3.
                if (end <= m_nElapsed) m_nCursor += static_cast<int>(stage.astrOptions.size());
            }
        }
        e.PlaySystemSE("時限選択肢SE");
        e.SetVariable("TIMER_SELECT", m_nCursor);
        ui::WholeScreenDirty(e);
        return 0;
    }
    // With no time limit only a decision ends the screen; the divisions by the total below are
    // never reached.
    if (m_nTotalTicks == 0) return 1;
    // 3. The clock's animation ends with the time limit.
    if (m_pClockAnim) {
        const int64_t d = m_pClockAnim->m_nTotalTime;
        // The difference of two running totals, so rounding does not pile up: 100 units over 300
        // ticks advance 0, 0, 1 for the first three single ticks. It needs m_nElapsed from before
        // this call's ticks are added.
        const int64_t step = d * (m_nElapsed + ticks) / m_nTotalTicks - d * m_nElapsed / m_nTotalTicks;
        if (step > 0) m_pClockAnim->Advance(static_cast<int>(std::min<int64_t>(step, INT32_MAX)));
    }
    m_pBackAnim->Advance(ticks);
    for (const char* item : kDigitItems) m_pLayout->MarkDirty(item);
    m_nElapsed += ticks;
    const CTimerSelectStage* stage = m_pStage;
    int64_t start = 0;
    for (const CTimerSelectStage& s : m_stages) {
        // Keeps the last stage whose start has been reached: with 300 and 120 ticks, tick 299 is
        // in the first and tick 300 in the second.
        if (start > m_nElapsed) break;
        stage = &s;
        start += s.nTicks;
    }
    if (stage != m_pStage) {
        m_pStage = stage;
        // OptionCount reads m_pStage, so the pointer must change first. A stage has at least one
        // option, so the cursor never falls below 0.
        m_nCursor = std::min(m_nCursor, OptionCount() - 1);
        ui::WholeScreenDirty(e);
    }
    if (m_nElapsed < m_nTotalTicks) return 1;
    e.PlaySystemSE("時間切れSE");
    e.SetVariable("TIMER_SELECT", -1);
    ui::WholeScreenDirty(e);
    return 0;
}

int CTimerSelectScreen::OnKeyDown(uint32_t key, uint32_t, uint32_t) {
    const int n = OptionCount();
    // Guards the modulo below against a division by zero.
    if (n == 0) return 0;
    const int old = m_nCursor;
    if (key == plat::VK_UP) m_nCursor = (m_nCursor + n - 1) % n;
    if (key == plat::VK_DOWN) m_nCursor = (m_nCursor + 1) % n;
    if (m_nCursor != old) {
        // The old and the new option are both redrawn, since the highlight leaves one and enters
        // the other.
        MarkOption(old);
        MarkOption(m_nCursor);
    }
    if (key == plat::VK_RETURN || key == plat::VK_SPACE) m_bDecided = true;
    return 0;
}

void CTimerSelectScreen::OnLButtonDown(uint32_t, int x, int y) {
    if (!m_pStage) return;
    // Only a click on the option under the cursor counts; it then takes the same way as Enter.
    if (m_pLayout->GetItemRect(OptionItem(m_nCursor)).Contains(x, y)) OnKeyDown(plat::VK_RETURN, 0, 0);
}

void CTimerSelectScreen::OnMouseMove(uint32_t, int x, int y) {
    for (int i = 0; i < OptionCount(); ++i) {
        if (!m_pLayout->GetItemRect(OptionItem(i)).Contains(x, y)) continue;
        MarkOption(i);
        MarkOption(m_nCursor);
        m_nCursor = i;
    }
}

void CTimerSelectScreen::Draw(int mouseX, int mouseY) {
    CEngine& e = *m_pEngine;
    e.DrawAllLayers();
    e.DrawMessageWindow(mouseX, mouseY);
    m_pLayout->DrawItem(-1);
    m_pBackAnim->Draw(0, 0, 0xFFFFFFFF, 0, 0, 0, false);
    // 2. Tens of seconds, seconds, tenths and hundredths of what is left.
    if (m_nTotalTicks != 0) {
        if (m_pClockAnim) m_pClockAnim->Draw(0, 0, 0xFFFFFFFF, 0, 0, 0, false);
        // One tick less than what remains, so the last tick shows 00.00 and the value is held at 0
        // after that.
        const int64_t r = std::max<int64_t>(m_nTotalTicks - m_nElapsed - 1, 0);
        // At 60 ticks a second, 300 ticks left give r = 299: the cells are 0, 4, 9 and 8, shown as
        // 04.98.
        const int64_t cells[4] = {r / 600 % 10, r / 60 % 10, r / 6 % 10, r * 10 / 6 % 10};
        for (int k = 0; k < 4; ++k) m_pLayout->Draw(kDigitItems[k], 1.0f, static_cast<int>(cells[k]));
    }
    CGlyphFont* font = e.m_pFonts[kFont100].get();
    for (int i = 0; i < OptionCount(); ++i) {
        const std::string item = OptionItem(i);
        // The highlight goes under the text; without a font the highlight is still drawn and only
        // the text is left out.
        if (i == m_nCursor) m_pLayout->Draw(item.c_str(), 1.0f);
        if (!font) continue;
        const RECT r = m_pLayout->GetItemRect(item);
        const std::string& text = m_pStage->astrOptions[static_cast<size_t>(i)];
        const SIZE size = font->MeasureText(text);
        font->DrawString((r.left + r.right - size.cx) / 2, (r.top + r.bottom - size.cy) / 2, text, e.m_crText);
    }
}

}  // namespace

CScreen* CreateTimerSelectScreen(CEngine* engine, const std::vector<std::string>& words) {
    return new CTimerSelectScreen(engine, words);
}
