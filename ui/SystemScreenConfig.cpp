// The configuration screen (system screen 4): the player's settings as the
// pictures of a page layout, changed by mouse and keys.  Toggles show the
// label of their value; sliders move their thumb along their item and are
// dragged under the mouse capture; the speaker of the system voices cycles
// through the named ones; one on/off row per voice speaker; buttons open the
// name, voice-class and font dialogs or ask to reset everything.  The
// keyboard works through the mouse: the row whose label lies under the
// cursor is the current one, and the cursor moves to the label that shows a
// row's value after each arrow key.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Number.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "engine/Sound.h"
#include "media/ArcFileSystem.h"
#include "media/GlyphFont.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"
#include "ui/Dialogs.h"
#include "ui/ScreenParts.h"

// The highlight picture of each row, indexed by row number, so the order must match the CONFIG_
// constants. Rows 2 and 3 share one picture, rows 14 to 21 have none, and the voice speakers start
// at row 22. Code that reads an entry must allow for null.
const char* const CEngine::CONFIG_SELECT_ITEMS[kConfigCount] = {
    "ウィンドウ(選択)",
    "エフェクト(選択)",
    "テキスト表示スピード(選択)",
    "テキスト表示スピード(選択)",
    "スキップ判定(選択)",
    "スキップ継続(選択)",
    "既読表示(選択)",
    "オート速度(選択)",
    "BGM(選択)",
    "VOICE(選択)",
    "SE(選択)",
    "既読の自動スキップ(選択)",
    "振動(選択)",
    "システムボイス(選択)",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "ボイス0(選択)",
    "ボイス1(選択)",
    "ボイス2(選択)",
    "ボイス3(選択)",
    "ボイス4(選択)",
    "ボイス5(選択)",
    "ボイス6(選択)",
    "ボイス7(選択)",
    "ボイス8(選択)",
    "ボイス9(選択)",
    "ボイス10(選択)",
    "ボイス11(選択)",
    "ボイス12(選択)",
    "ボイス13(選択)",
    "ボイス14(選択)",
    "ボイス15(選択)",
    "ボイス16(選択)",
    "ボイス17(選択)",
    "ボイス18(選択)",
    "ボイス19(選択)",
    "ボイス20(選択)",
    "ボイス21(選択)",
    "ボイス22(選択)",
    "ボイス23(選択)",
    "ボイス24(選択)",
    "ボイス25(選択)",
    "ボイス26(選択)",
    "ボイス27(選択)",
    "ボイス28(選択)",
    "ボイス29(選択)",
    "ボイス30(選択)",
    "ボイス31(選択)",
};

namespace {

constexpr int kVoiceList = 3;  // the list table of the voice speakers

// For these rows the stored setting is itself the label number, 0 or 1. CONFIG_SCRN is one of
// them, but the handlers test it first because it must also switch the screen mode.
bool IsToggleRow(int row) {
    return row == CONFIG_SCRN || row == CONFIG_SKEF || row == CONFIG_SKNW || row == CONFIG_SKCN || row == CONFIG_SWRD ||
           row == CONFIG_SKON || row == CONFIG_VIBR;
}
// The range covers the auto speed and the volumes, and works only while those rows stay
// consecutive. CONFIG_SPEED_CHOICE is not a slider, although it writes the same setting as
// CONFIG_SPED.
bool IsSliderRow(int row) { return row == CONFIG_SPED || (row >= CONFIG_ATSP && row <= CONFIG_VOL2); }
bool IsSwitchRow(int row) { return row >= CONFIG_SWITCH0 && row < CONFIG_SWITCH0 + 4; }
bool IsVoiceRow(int row) { return row >= CONFIG_VOICE0 && row < kConfigCount; }

// The four switches are kept in script variables, CONFIG_SWITCH0 to CONFIG_SWITCH3, and not in
// m_nConfig.
std::string SwitchVariable(int row) { return "CONFIG_SWITCH" + std::to_string(row - CONFIG_SWITCH0); }

// The speed button that shows SPED: 低速 below 50, 中速 at 50, 高速 above.
int SpeedLabel(int sped) { return sped < 50 ? 0 : sped == 50 ? 1 : 2; }

// A system-voice speaker index from a value as stored (held to 0-31).
int VoiceClassIndex(int value) { return ((value % kVoiceClassCount) + kVoiceClassCount) % kVoiceClassCount; }

// Page 0 has no number in its file name: folder "config" gives system\config\bg.scn for page 0 and
// system\config\bg2.scn for page 2.
std::string PagePath(const char* folder, int page) {
    char path[64];
    if (page == 0)
        std::snprintf(path, sizeof path, "system\\%s\\bg.scn", folder);
    else
        std::snprintf(path, sizeof path, "system\\%s\\bg%d.scn", folder, page);
    return path;
}

// A label number outside 0 to 3 gives null, but the row is not checked, so callers must pass a
// valid one.
const char* Label(int row, int k) { return k >= 0 && k < 4 ? CONFIG_ITEMS[row].labels[k] : nullptr; }

// The rectangle of a row's label; empty for a row without that label (an
// empty name would find the layout's unnamed items).
RECT LabelRect(const CSceneLayout& layout, int row, int k) {
    const char* label = Label(row, k);
    return label ? layout.GetItemRect(label) : RECT{};
}

}  // namespace

// ---- values ----

bool CEngine::IsVoiceRowLocked(int speaker) const {
    // A speaker beyond the end of the list has no unlock record and counts as unlocked.
    return speaker < m_lists[kVoiceList].GetRowCount() && GetUnlockFlags(kVoiceList, speaker) == 0;
}

// Gives the number of the label that shows the row's present value, used both for drawing and for
// placing the cursor. Rows without a choice of labels, such as the sliders, give 0.
int CEngine::ConfigValueLabel(int row) {
    if (IsToggleRow(row)) return m_nConfig[row] != 0;
    if (row == CONFIG_SPEED_CHOICE) return SpeedLabel(m_nConfig[CONFIG_SPED]);
    if (IsSwitchRow(row)) return GetVariable(SwitchVariable(row)) != 0;
    // Each speaker owns one bit of the mask: with mask 5, speakers 0 and 2 show label 1 and
    // speaker 1 shows label 0.
    if (IsVoiceRow(row)) return (m_dwVoiceMask >> (row - CONFIG_VOICE0)) & 1u;
    return 0;
}

bool CEngine::StepSystemVoice(int direction) {
    int s = VoiceClassIndex(m_nConfig[CONFIG_SYSV]);
    for (int n = 0; n < kVoiceClassCount; ++n) {
        // Adding the count before the remainder keeps a step back from 0 from going negative; with
        // 32 classes it lands on 31. The last of the tries comes back to the starting speaker, so
        // a lone named speaker is found again and the result is still true.
        s = (s + direction + kVoiceClassCount) % kVoiceClassCount;
        if (!m_systemVoiceClasses[s].m_strName.empty()) {
            m_nConfig[CONFIG_SYSV] = s;
            return true;
        }
    }
    return false;  // no speaker has a name: the value stays
}

// Several sound channels may follow the same volume row, so all channels are searched and not just
// the first match.
void CEngine::ApplyConfigVolume(int row) {
    for (int channel = 0; channel < kSoundChannels; ++channel)
        if (ChannelVolumeRow(channel) == row) ApplyVolume(channel);
}

void CEngine::LoadConfigPage(const char* folder, int page) {
    m_nConfigPage = page;
    // This destroys the previous layout, so a layout pointer taken before a page change must not
    // be used after it.
    m_pSystemLayout.reset(new CSceneLayout(this, ResolvePath(PagePath(folder, page))));
    MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight});
}

bool CEngine::TurnConfigPage(const char* folder, uint32_t key) {
    const int page = m_nConfigPage + (key == plat::VK_NEXT ? 1 : -1);
    // The page count is not stored anywhere here: a missing file marks the end. On failure the
    // page number and the layout stay as they were.
    if (page < 0 || !GetArcFileSystem()->Exists(ResolvePath(PagePath(folder, page)))) return false;
    LoadConfigPage(folder, page);
    return true;
}

// ---- opening and drawing ----

void CEngine::OpenConfigScreen() {
    m_nConfigPage = 0;
    // No row is highlighted until the mouse moves over one.
    m_nConfigCursor = -1;
    SetBaseFolder(GetRootFolder());
    m_pSystemLayout.reset(new CSceneLayout(this, ResolvePath("system\\config\\bg.scn")));
    ResyncClock();
}

void CEngine::DrawConfigScreen(int mouseX, int mouseY) {
    CSceneLayout* layout = m_pSystemLayout.get();
    if (!layout) return;
    if (m_nConfigCursor >= 0 && m_nConfigCursor < kConfigCount && CONFIG_SELECT_ITEMS[m_nConfigCursor])
        layout->Draw(CONFIG_SELECT_ITEMS[m_nConfigCursor]);
    for (int row : {CONFIG_SCRN, CONFIG_SKEF, CONFIG_SKNW, CONFIG_SKCN, CONFIG_SKON, CONFIG_VIBR, CONFIG_SWRD})
        if (const char* label = Label(row, ConfigValueLabel(row))) layout->Draw(label);
    if (const char* label = Label(CONFIG_SPEED_CHOICE, ConfigValueLabel(CONFIG_SPEED_CHOICE))) layout->Draw(label);
    // The sliders' thumbs.
    layout->Draw(Label(CONFIG_SPED, 0), 1.0f, 0, static_cast<float>(m_nConfig[CONFIG_SPED]) * 0.01010101f);
    // The auto speed runs backwards: 0 puts the thumb at the right end, 120 at the left, and 30 at
    // 0.75. The drag and arrow key code reverse it the same way, so all three must change
    // together.
    layout->Draw(Label(CONFIG_ATSP, 0), 1.0f, 0, 1.0f - static_cast<float>(m_nConfig[CONFIG_ATSP]) / 120.0f);
    for (int row : {CONFIG_VOL0, CONFIG_VOL2, CONFIG_VOL1})
        layout->Draw(Label(row, 0), 1.0f, 0, static_cast<float>(m_nConfig[row]) / 256.0f);
    layout->Draw("システムボイス", 1.0f, VoiceClassIndex(m_nConfig[CONFIG_SYSV]));
    for (int row = CONFIG_SWITCH0; row < CONFIG_SWITCH0 + 4; ++row)
        if (const char* label = Label(row, ConfigValueLabel(row))) layout->Draw(label);
    // A locked speaker shows neither of its labels.
    for (int k = 0; k < kVoiceClassCount; ++k)
        if (!IsVoiceRowLocked(k))
            if (const char* label = Label(CONFIG_VOICE0 + k, ConfigValueLabel(CONFIG_VOICE0 + k))) layout->Draw(label);
    // While a prompt is open, the buttons and page tabs under it do not light up.
    if (m_pszPrompt) return;
    // The buttons under the mouse, lit.
    for (const char* name : {"戻る", "名前入力", "ボイス分類", "フォント", "初期化"})
        if (layout->GetItemRect(name).Contains(mouseX, mouseY)) layout->Draw(name);
    for (int k = 0; k < 10; ++k) {
        const std::string page = ui::PageItem(k);
        if (layout->GetItemRect(page).Contains(mouseX, mouseY)) layout->Draw(page.c_str());
    }
}

// ---- mouse ----

void CEngine::DragConfigSlider(int x) {
    CSceneLayout* layout = m_pSystemLayout.get();
    // The dragged row is the highlighted one. It holds still during a drag because
    // ConfigScreenMouseMove returns before its hover search while the mouse is captured.
    const int row = m_nConfigCursor;
    if (!layout || !IsSliderRow(row)) return;
    const char* label = Label(row, 0);
    const RECT r = layout->GetItemRect(label);
    const int64_t tw = layout->GetItemImageSize(label).cx;
    layout->MarkDirty(label);
    // A thumb as wide as its track has nowhere to move.
    const int64_t span = int64_t{r.right} - r.left - tw;
    if (span == 0) return;
    // Half the thumb's width is taken off so that the thumb centres on the mouse. In the example
    // above, x = 200 gives offset 90, which makes the text speed 50, the auto speed 60 and a
    // volume 128. A mouse past either end is held to the range by the clamps.
    const int64_t offset = int64_t{x} - tw / 2 - r.left;
    switch (row) {
    case CONFIG_SPED: m_nConfig[row] = static_cast<int>(std::clamp<int64_t>(offset * 100 / span, 0, 100)); break;
    case CONFIG_ATSP: m_nConfig[row] = static_cast<int>(std::clamp<int64_t>(120 - offset * 120 / span, 0, 120)); break;
    default:
        m_nConfig[row] = static_cast<int>(std::clamp<int64_t>(offset * 256 / span, 0, 256));
        ApplyConfigVolume(row);
        break;
    }
}

void CEngine::ConfigScreenMouseMove(uint32_t, int x, int y) {
    CSceneLayout* layout = m_pSystemLayout.get();
    if (!layout) return;
    if (plat::Get().Cursor().HasCapture()) {
        DragConfigSlider(x);
        return;
    }
    const int old = m_nConfigCursor;
    int hover = -1;
    // The search does not stop at the first hit, so where items overlap the highest row wins. Rows
    // 2 and 3 share an item, so hovering over it gives 3.
    for (int row = 0; row < kConfigCount; ++row)
        if (CONFIG_SELECT_ITEMS[row] && layout->GetItemRect(CONFIG_SELECT_ITEMS[row]).Contains(x, y)) hover = row;
    m_nConfigCursor = hover;
    if (hover == old) return;
    // Both the old and the new item are marked, since the old highlight has to vanish as the new
    // one appears.
    if (old >= 0 && old < kConfigCount && CONFIG_SELECT_ITEMS[old]) layout->MarkDirty(CONFIG_SELECT_ITEMS[old]);
    if (hover >= 0) layout->MarkDirty(CONFIG_SELECT_ITEMS[hover]);
}

void CEngine::ConfigScreenLButtonDown(uint32_t, int x, int y) {
    if (!m_pSystemLayout) return;
    const RECT screen{0, 0, g_nScreenWidth, g_nScreenHeight};
    for (int row = 0; row < kConfigCount; ++row) {
        for (int k = 0; k < 4; ++k) {
            const char* label = Label(row, k);
            // The label is looked up in the current layout each time, not through a kept pointer,
            // because the actions in this loop run between lookups.
            if (!label || !m_pSystemLayout || !m_pSystemLayout->GetItemRect(label).Contains(x, y)) continue;
            bool handled = true;
            if (row == CONFIG_SCRN) {
                // The label's number is the new value. Clicking the value already set skips the
                // sound and the redraw; the other choices below do the same.
                if (m_nConfig[row] == k) continue;
                m_nConfig[row] = k;
                // The mode is switched only if the display does not already match; 1 stands for
                // windowed.
                if (k != (m_bWindowed ? 1 : 0)) ToggleScreenMode();
                PlaySystemSE("スイッチSE");
            } else if (row == CONFIG_SPEED_CHOICE) {
                // The three buttons store 0, 50 and 100, which SpeedLabel turns back into 0, 1 and
                // 2. A slider value of 70 lights button 2, and clicking that button then sets 100.
                if (m_nConfig[CONFIG_SPED] == k * 50) continue;
                m_nConfig[CONFIG_SPED] = k * 50;
                PlaySystemSE("スイッチSE");
            } else if (IsSliderRow(row)) {
                // The row must be set before DragConfigSlider, which reads it from here. Once the
                // capture is on, ConfigScreenKeyDown ignores keys, so the Enter sent at the end of
                // this method presses nothing.
                m_nConfigCursor = row;
                plat::Get().Cursor().SetCapture();
                DragConfigSlider(x);
                // DragConfigSlider marks its own item, so the whole screen need not be redrawn.
                handled = false;
            } else if (row == CONFIG_SYSV) {
                if (StepSystemVoice(1)) PlaySystemSE("スイッチSE");
            } else if (row >= CONFIG_BACK && row <= CONFIG_FONT) {
                handled = false;  // the buttons act through Enter
            } else if (IsSwitchRow(row)) {
                const std::string name = SwitchVariable(row);
                if (GetVariable(name) == k) continue;
                SetVariable(name, k);
                PlaySystemSE("スイッチSE");
            } else if (IsToggleRow(row)) {
                if (m_nConfig[row] == k) continue;
                m_nConfig[row] = k;
                PlaySystemSE("スイッチSE");
            } else if (IsVoiceRow(row)) {
                const int speaker = row - CONFIG_VOICE0;
                if (static_cast<int>((m_dwVoiceMask >> speaker) & 1u) == k) continue;
                // The bit is known to differ from k at this point, so flipping it gives k.
                if (!IsVoiceRowLocked(speaker)) m_dwVoiceMask ^= 1u << speaker;
                PlaySystemSE("スイッチSE");
            }
            if (handled) MarkDirty(screen);
        }
    }
    for (int k = 0; k < 10 && m_pSystemLayout; ++k) {
        if (m_pSystemLayout->GetItemRect(ui::PageItem(k)).Contains(x, y)) {
            LoadConfigPage("config", k);
            break;
        }
    }
    // The button under the mouse acts.
    OnKeyDown(plat::VK_RETURN, 0, 0);
}

// ---- keys ----

int CEngine::ConfigCurrentRow(int x, int y) const {
    if (!m_pSystemLayout) return -1;
    for (int row = 0; row < kConfigCount; ++row)
        for (int k = 0; k < 4; ++k) {
            const RECT r = LabelRect(*m_pSystemLayout, row, k);
            if (r.IsEmpty()) continue;
            // The height must match the label's middle line exactly, with the same rounding as
            // WarpToConfigValue: a label from 100 to 121 matches only y = 110. A mouse moved by
            // hand is therefore often on no row. If labels coincide, the lowest row wins.
            if ((r.top + r.bottom) / 2 == y && x >= r.left && x <= r.right) return row;
        }
    return -1;
}

void CEngine::WarpToConfigValue(int row) {
    if (!m_pSystemLayout || row < 0 || row >= kConfigCount) return;
    // Sliders and the system voice have one fixed place, label 0; other rows use the label of
    // their present value. If the layout lacks that label, the cursor stays where it is.
    const RECT r = LabelRect(*m_pSystemLayout, row, IsSliderRow(row) || row == CONFIG_SYSV ? 0 : ConfigValueLabel(row));
    if (!r.IsEmpty()) plat::Get().Cursor().SetPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight});
}

// Needs a loaded layout and a valid row; ConfigScreenKeyDown checks both before calling.
void CEngine::ConfigArrowLeftRight(int row, uint32_t key) {
    const bool left = key == plat::VK_LEFT;
    const RECT l0 = LabelRect(*m_pSystemLayout, row, 0), l1 = LabelRect(*m_pSystemLayout, row, 1);
    // The arrow follows the picture: the key that points from label 0 to label 1 sets 1. With
    // label 0 at x = 300 and label 1 at x = 200, Left sets 1. If label 1 is missing, Left also
    // counts as the key for 1.
    const uint32_t towardsOne = !l1.IsEmpty() && l0.left < l1.left ? plat::VK_RIGHT : plat::VK_LEFT;
    const int b = key == towardsOne ? 1 : 0;
    PlaySystemSE("スイッチSE");
    int& value = m_nConfig[row];
    if (row == CONFIG_SCRN) {
        value = b;
        if (b != (m_bWindowed ? 1 : 0)) ToggleScreenMode();
    } else if (IsToggleRow(row)) {
        value = b;
    } else if (row == CONFIG_SPEED_CHOICE) {
        // The next speed button that the layout has, in the key's direction.
        int label = SpeedLabel(m_nConfig[CONFIG_SPED]);
        // Buttons that the page leaves out are passed over, so Right from button 0 reaches button
        // 2 when button 1 is missing.
        for (int k = label + (left ? -1 : 1); k >= 0 && k < 3; k += left ? -1 : 1)
            if (m_pSystemLayout->FindItem(Label(row, k)) >= 0) {
                label = k;
                break;
            }
        // The value snaps to a button even when no further one is found: 70 counts as button 2, so
        // Right stores 100 and Left stores 50.
        m_nConfig[CONFIG_SPED] = label * 50;
    } else if (row == CONFIG_SPED) {
        value = std::clamp(value + (left ? -10 : 10), 0, 100);
    } else if (row == CONFIG_ATSP) {
        // Left adds because a larger value lies further left on this slider.
        value = std::clamp(value + (left ? 10 : -10), 0, 120);
    } else if (row >= CONFIG_VOL0 && row <= CONFIG_VOL2) {
        // Volumes stop at 0 and 256: Right turns 250 into 256, not 260.
        value = left ? std::max(0, value - 10) : std::min(num::WrapAdd(value, 10), 256);
        if (!left && value > 255) value = 256;
        ApplyConfigVolume(row);
    } else if (row == CONFIG_SYSV) {
        StepSystemVoice(left ? -1 : 1);
    } else if (IsSwitchRow(row)) {
        SetVariable(SwitchVariable(row), b);
    } else if (IsVoiceRow(row)) {
        const int speaker = row - CONFIG_VOICE0;
        if (!IsVoiceRowLocked(speaker)) {
            if (left)
                m_dwVoiceMask |= 1u << speaker;
            else
                m_dwVoiceMask &= ~(1u << speaker);
        }
    }
}

void CEngine::ConfigEnter(int x, int y) {
    CSceneLayout* layout = m_pSystemLayout.get();
    if (!layout) return;
    // Each button may replace what it reads, so each is looked up afresh.
    auto under = [&](const char* name) { return m_pSystemLayout && m_pSystemLayout->GetItemRect(name).Contains(x, y); };
    if (under("名前入力")) {
        CNameDialog dialog(this);
        // Searching with find keeps a cancelled dialog from adding an empty variable to the map.
        const auto it = m_mapStrVars.find("主人公の名前");
        dialog.m_strName = it == m_mapStrVars.end() ? std::string() : it->second;
        // The limit is twice the parameter, so the default of 4 gives 8.
        dialog.m_nMaxLength = num::WrapMul(num::Atoi(GetParameter("名前入力上限", "4")), 2);
        dialog.m_bRequired = true;
        if (dialog.DoModal() == plat::IDOK) m_mapStrVars["主人公の名前"] = dialog.m_strName;
    }
    if (under("ボイス分類")) {
        CVoiceDialog dialog(this);
        for (const CVoiceClass& voice : m_voiceClasses) {
            // Stopping at the first unnamed class, instead of skipping it, keeps each name's
            // position equal to its class index.
            if (voice.m_strName.empty()) break;
            dialog.m_astrNames.push_back(voice.m_strName);
        }
        // The dialog works on a copy of the mask, which is written back only after OK.
        dialog.m_dwMask = m_dwVoiceMask;
        if (dialog.DoModal() == plat::IDOK) m_dwVoiceMask = dialog.m_dwMask;
    }
    if (under("フォント")) {
        CFontSelectDialog dialog(this);
        dialog.m_strFaceName = m_strFontName;
        if (dialog.DoModal() == plat::IDOK) {
            m_strFontName = dialog.m_strFaceName;
            CreateFonts();
        }
    }
    if (under("初期化")) OpenPrompt("設定を初期化しますか？");
    // With no prompt open, Cancel goes back to screen 0 and plays the cancel sound.
    if (under("戻る")) Cancel();
}

bool CEngine::ConfigScreenKeyDown(uint32_t key, uint32_t flags) {
    // Nothing while a slider is dragged (Escape then cancels, which lets it go).
    if (plat::Get().Cursor().HasCapture() || !m_pSystemLayout) return false;
    // A held key repeats for the arrows only; page keys and Enter or Space act once per press,
    // though repeats are still reported as handled.
    const bool repeated = (flags & plat::KF_REPEAT_BIT) != 0;
    int x = 0, y = 0;
    plat::Get().Cursor().GetPos(x, y);
    const int current = ConfigCurrentRow(x, y);
    switch (key) {
    case plat::VK_UP:
    case plat::VK_DOWN: {
        struct Entry {
            int64_t key;
            int row;
        };
        std::vector<Entry> order;
        for (int row = 0; row < kConfigCount; ++row) {
            const RECT r = LabelRect(*m_pSystemLayout, row, 0);
            // The key sorts by top first and then by left: top 100 and left 50 give 6553600 + 50.
            // The 64-bit shift keeps a large top from overflowing.
            if (!r.IsEmpty()) order.push_back({(int64_t{r.top} << 16) | (r.left & 0xFFFF), row});
        }
        if (order.empty()) return true;
        // Rows whose first labels share a position keep their row order, so stepping through them
        // is repeatable.
        std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
        auto at = std::find_if(order.begin(), order.end(), [&](const Entry& e) { return e.row == current; });
        size_t i = 0;
        // With no current row, Up and Down both go to the first row of the page.
        if (at != order.end()) {
            const size_t n = order.size(), pos = static_cast<size_t>(at - order.begin());
            // Adding n before taking 1 away avoids going below zero in an unsigned value. With 5
            // rows, Up from position 0 gives 4, and Down from 4 gives 0.
            i = key == plat::VK_UP ? (pos + n - 1) % n : (pos + 1) % n;
        }
        WarpToConfigValue(order[i].row);
        return true;
    }
    case plat::VK_LEFT:
    case plat::VK_RIGHT:
        if (current < 0) {
            // No current row: the mouse goes to row 0's place, nothing changes.
            WarpToConfigValue(CONFIG_SCRN);
            return true;
        }
        ConfigArrowLeftRight(current, key);
        // The shown label may have changed with the value, so the cursor moves after the change to
        // stay on it.
        WarpToConfigValue(current);
        return true;
    case plat::VK_NEXT:
    case plat::VK_PRIOR:
        if (!repeated) TurnConfigPage("config", key);
        return true;
    case plat::VK_RETURN:
    case plat::VK_SPACE:
        if (!repeated) ConfigEnter(x, y);
        return true;
    default: return false;
    }
}
