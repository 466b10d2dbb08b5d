// The engine's mode machine and its per-frame logic: SetMode with each mode's
// leave and enter actions and wait length, UpdateWait, which counts waits
// down and hands back the ticks left for running rows, and Update, the order
// of everything the engine does in one frame.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>

#include "base/Random.h"
#include "engine/Engine.h"
#include "engine/QuickCommands.h"
#include "media/Animation.h"
#include "media/SceneLayout.h"
#include "scene/Effects.h"
#include "ui/ScreenParts.h"

namespace {

// Configuration rows read here.
constexpr int kConfigSped = 3;  // text speed 0-100
constexpr int kConfigSkcn = 5;  // choices end auto and skip
constexpr int kConfigAtsp = 7;  // frames of the auto-mode pause

constexpr int kVoiceChannel = 3;

void MarkLayoutDirty(CSceneLayout* layout, const char* name) {
    if (layout) layout->MarkDirty(name);
}

// Moves a fade counter by step towards full (rising) or 0; returns whether it changed.
bool StepFade(int& counter, bool rising, int64_t step, int full) {
    const int old = counter;
    const int64_t value =
        rising ? std::min<int64_t>(int64_t{counter} + step, full) : std::max<int64_t>(int64_t{counter} - step, 0);
    counter = static_cast<int>(value);
    return counter != old;
}

}  // namespace

void CEngine::SetMode(int mode) {
    const int old = m_nMode;

    // 1. Leave action of the old mode.
    switch (old) {
    case MODE_CHOICE:
        if (mode != MODE_CHOICE) {
            m_choices.clear();
            if (m_pCustomChoiceLayout) {
                SetChoiceLayout(nullptr);
                m_nChoiceFade = 0;
            }
        }
        break;
    case MODE_CLICK_REGIONS:
        if (mode != MODE_CLICK_REGIONS) m_regions.clear();
        break;
    case MODE_EFFECT_IN: SetScreenEffect(0); break;
    case MODE_MAP:
        // Every step on the map costs an action point, also a fresh map.
        if (m_bActionPoints) {
            const int64_t ap = GetVariable("AP");
            SetVariable("AP", static_cast<int>(std::max<int64_t>(ap - 1, 0)));
        }
        break;
    case MODE_MOVIE:
        CloseMovie();
        ResyncClock();
        break;
    default: break;
    }

    // 2. Every mode change ends the current modal screen.
    SetScreen(nullptr);

    // 3. A choice, click, map or timer selection ends auto and skip when so configured.
    if (m_nConfig[kConfigSkcn] != 0 &&
        (old == MODE_CHOICE || old == MODE_CLICK_REGIONS || old == MODE_MAP || old == MODE_TIMER_SELECT)) {
        // The quick buttons show the change at once.
        if (m_pWindowLayout && m_bAuto) m_pWindowLayout->MarkDirty("オート");
        if (m_pWindowLayout && m_bSkip) m_pWindowLayout->MarkDirty("スキップ");
        m_bAuto = false;
        m_bSkip = false;
    }

    // 4. The new wait starts.
    m_nWaitCount = 0;
    m_nMode = mode;
    const unsigned change = ++m_nModeChanges;

    // 5. Enter action of the new mode.
    switch (mode) {
    case MODE_CLICK_LINE:
    case MODE_CLICK_PAGE: m_bWaitIcon = true; break;
    case MODE_CHOICE:
        if (m_pCustomChoiceLayout) {
            m_pChoiceLayout = m_pCustomChoiceLayout.get();
            m_nChoiceFade = g_nWindowFadeFrames;
        } else {
            const size_t n = m_choices.size();
            if (n < static_cast<size_t>(kSelectLayoutCount) && m_pSelectLayouts[n])
                m_pChoiceLayout = m_pSelectLayouts[n].get();
            else
                m_pChoiceLayout = m_pSelectLayouts[0].get();
        }
        m_nResult = -1;
        break;
    case MODE_CLICK_REGIONS: m_nResult = -1; break;
    case MODE_MAP: {
        const std::string cell = GetMapLayoutCell();
        SetScreen(CreateMapScreen(this, m_strScript.c_str(), cell.c_str(), m_strMapBgm.c_str(), m_bMapGoto));
        break;
    }
    case MODE_MOVIE: OpenMovie(); break;
    case MODE_TITLE: SetScreen(CreateTitleModeScreen(this, old != MODE_TITLE)); break;
    case MODE_LOGO: SetScreen(CreateLogoScreen(this)); break;
    default: break;
    }

    // 6. The wait length of the new mode, unless an enter action changed the
    // mode again (the inner change has set its own).
    if (change != m_nModeChanges) return;
    switch (mode) {
    case MODE_TEXT: {
        const int64_t speed = m_nConfig[kConfigSped];
        const int64_t frames = ((100 - speed) * m_nTextSpeedBase + 49) / 50;
        m_nWaitFrames = static_cast<int>(std::clamp<int64_t>(frames, 1, INT_MAX));
        break;
    }
    case MODE_EFFECT_OUT:
    case MODE_EFFECT_IN:
    case MODE_LAYER_TRANSITION:
    case MODE_TIMED_WAIT: break;  // set by the starter, before or after
    case MODE_WINDOW_FADE: m_nWaitFrames = g_nWindowFadeFrames; break;
    case MODE_SOUND_WAIT: m_nWaitFrames = INT_MAX; break;
    default: m_nWaitFrames = 0; break;
    }
}

std::string CEngine::GetMapLayoutCell() {
    // d: the first time point after point 0 that lies beyond the clock, or n.
    const int64_t points = static_cast<int64_t>(m_timePoints.size());
    const uint32_t now = static_cast<uint32_t>(int64_t{m_nHour} * 60 + m_nMinute);
    int64_t d = 1;
    if (points >= 2) {
        while (d < points && now >= static_cast<uint32_t>(m_timePoints[static_cast<size_t>(d)])) ++d;
    }
    const int64_t index = int64_t{GetVariable("MAP")} * points + d - 1;
    if (d >= 1 && index >= 0 && index < static_cast<int64_t>(m_mapCells.size()))
        return m_mapCells[static_cast<size_t>(index)];
    return "";
}

int CEngine::UpdateWait(int ticks, int mouseX, int mouseY) {
    // 1. Lip sync: a new mouth cell every 8 ticks while the voice plays or text prints.
    if (m_nLipSyncCounter / 8 != (m_nLipSyncCounter + static_cast<uint32_t>(ticks)) / 8) {
        std::lock_guard<std::recursive_mutex> lock(m_csSound);
        m_nMouthCell = (IsSoundPlaying(kVoiceChannel) || m_nMode == MODE_TEXT) ? rnd::Rand() * 3 / 32768 : 0;
    }
    m_nLipSyncCounter += static_cast<uint32_t>(ticks);

    // 2. The mode's own test.
    switch (m_nMode) {
    case MODE_CLICK_LINE:
    case MODE_CLICK_PAGE:
        if (m_bAuto && !IsSkipping()) {
            bool voicePlaying;
            {
                std::lock_guard<std::recursive_mutex> lock(m_csSound);
                voicePlaying = IsSoundPlaying(kVoiceChannel);
            }
            // The auto count stands still while the voice plays.
            if (!voicePlaying) {
                if (m_nAutoCount > m_nConfig[kConfigAtsp]) {
                    m_nAutoCount = 0;
                    Decide();
                } else {
                    m_nAutoCount = static_cast<int>(std::min<int64_t>(int64_t{m_nAutoCount} + ticks, INT_MAX));
                }
            }
        }
        if (m_pSkipToScript && (m_nMode == MODE_CLICK_LINE || m_nMode == MODE_CLICK_PAGE)) Decide();
        break;
    case MODE_CHOICE:
        if (m_choices.empty()) {
            SetMode(MODE_RUN);
        } else if (m_nResult != -1) {
            PushGosub(m_nResult);
            SetMode(MODE_RUN);
        }
        break;
    case MODE_CLICK_REGIONS:
        // Each layer's click mask reports its colour under the mouse to
        // PickRegionByColor, which sets the hovered region.
        m_nHover = -1;
        for (const auto& picture : m_ppLayerAnim)
            if (picture) picture->HitTest(mouseX, mouseY);
        // The engine draws its own cursor over a hovered region.
        plat::Get().Cursor().SetVisible(m_nHover == -1);
        if (m_nResult != -1) {
            PushGosub(m_nResult);
            SetMode(MODE_RUN);
        }
        break;
    case MODE_IF:
        if (m_nResult != -1) PushGosub(m_nResult);
        SetMode(MODE_RUN);
        break;
    case MODE_EFFECT_OUT:
    case MODE_EFFECT_IN:
        // A screen effect of no length is over at once (the count below
        // waits only for a wait with a length).
        if (m_nWaitFrames == 0) SetMode(MODE_RUN);
        break;
    case MODE_SOUND_WAIT:
        // The wait ends in this call unless a waited, non-fading channel still plays.
        m_nWaitCount = m_nWaitFrames;
        for (int channel = 0; channel < kSoundChannels; ++channel) {
            if (!(m_nSoundWaitMask & (1 << channel)) || IsSoundFadingOut(channel)) continue;
            if (IsSkipping()) FadeOutSound(channel, 0);
            std::lock_guard<std::recursive_mutex> lock(m_csSound);
            if (IsSoundPlaying(channel)) m_nWaitCount = 0;
        }
        break;
    default: break;
    }

    // 3. Counting.
    int left;
    if (m_nWaitFrames != 0) {
        const int64_t remaining = int64_t{m_nWaitFrames} - m_nWaitCount;
        const int step = static_cast<int>(std::clamp<int64_t>(remaining, 0, ticks));
        m_nWaitCount += step;
        left = ticks - step;
        if (IsSkipping()) {
            m_nWaitCount = m_nWaitFrames;
            for (size_t i = 0; i < m_pLayerTransition.size(); ++i)
                if (m_pLayerTransition[i] != 0) m_pLayerElapsed[i] = m_pLayerDuration[i];
        }
        // A negative length (from data) counts as complete.
        if (m_nWaitCount >= m_nWaitFrames) {
            switch (m_nMode) {
            case MODE_TEXT:
            case MODE_TIMED_WAIT:
            case MODE_SOUND_WAIT: SetMode(MODE_RUN); break;
            case MODE_EFFECT_OUT:
            case MODE_EFFECT_IN:
            case MODE_WINDOW_FADE:
            case MODE_LAYER_TRANSITION:
                // The last state of the effect is drawn once before it ends.
                if (step == 0)
                    SetMode(MODE_RUN);
                else
                    left = 0;
                break;
            default: break;
            }
        }
    } else {
        left = m_nMode == MODE_RUN ? ticks : 0;
    }

    // 4. What the waits used of this step.
    const int used = ticks - left;

    // 5. The message window opens while shown and closes in click-region mode.
    const int64_t windowStep = (AreEffectsOff() || IsSkipping()) ? g_nWindowFadeFrames : used;
    if (StepFade(m_nWindowFade, m_bWindowShown && m_nMode != MODE_CLICK_REGIONS, windowStep, g_nWindowFadeFrames))
        MarkLayoutDirty(m_pWindowLayout.get(), nullptr);

    // 6. The date panel.
    if (StepFade(m_nDateFade, m_bDateWindow, used, g_nWindowFadeFrames)) MarkLayoutDirty(m_pDateLayout.get(), nullptr);

    // 7. Layer transitions advance by what the waits used.
    for (size_t i = 0; i < m_pLayerTransition.size(); ++i) {
        if (m_pLayerTransition[i] == 0) continue;
        m_pLayerElapsed[i] = static_cast<int>(std::min<int64_t>(int64_t{m_pLayerElapsed[i]} + used, INT_MAX));
        if (m_pLayerElapsed[i] >= m_pLayerDuration[i]) {
            m_pLayerTransition[i] = 0;
            m_ppLayerPrevAnim[i].reset();
            m_ppLayerRule[i].reset();
        }
    }

    return left;
}

void CEngine::Update(int ticks, int mouseX, int mouseY) {
    const RECT wholeScreen{0, 0, g_nScreenWidth, g_nScreenHeight};

    // 1. A quick button redraws when the mouse enters or leaves it.
    for (const QUICK_COMMAND& row : QUICK_COMMANDS) {
        const RECT r = ui::ItemRect(m_pWindowLayout.get(), row.pszItem);
        if (r.Contains(m_ptLastMouse.x, m_ptLastMouse.y) || r.Contains(mouseX, mouseY)) MarkDirty(r);
    }

    // 2. The wait icon's corner of the text area, every frame.
    if (m_nSystemScreen == 0) {
        RECT r = ui::ItemRect(m_pWindowLayout.get(), "カーソル");
        if (r.IsEmpty()) r = ui::ItemRect(m_pWindowLayout.get(), "テキスト");
        const SIZE icon = GetWaitIconSize();
        MarkDirty(RECT{r.right - icon.cx, r.bottom - icon.cy, r.right, r.bottom});
    }

    // 3. Click regions: the engine's own cursor and the click layout.
    if (m_nMode == MODE_CLICK_REGIONS && m_nSystemScreen == 0) {
        MarkDirty(RECT{m_ptLastMouse.x - 16, m_ptLastMouse.y - 16, m_ptLastMouse.x + 32, m_ptLastMouse.y + 32});
        MarkDirty(RECT{mouseX - 16, mouseY - 16, mouseX + 32, mouseY + 32});
        MarkLayoutDirty(m_pClickLayout.get(), nullptr);
    }

    // 4. A running screen effect redraws everything.
    if (m_nScreenEffect != 0) MarkDirty(wholeScreen);

    // 5. Layer transitions: fades, blinds and masks redraw their pictures'
    // areas, every other kind the whole screen.
    for (size_t i = 0; i < m_pLayerTransition.size(); ++i) {
        const int kind = m_pLayerTransition[i];
        if (kind == 0) continue;
        if (kind == fx::kTransFade || (kind >= fx::kTransBlindUp && kind <= fx::kTransMaskNegative)) {
            if (m_ppLayerAnim[i]) m_ppLayerAnim[i]->MarkDirty();
            if (m_ppLayerPrevAnim[i]) m_ppLayerPrevAnim[i]->MarkDirty();
        } else
            MarkDirty(wholeScreen);
    }

    m_ptLastMouse = POINT{mouseX, mouseY};

    // 7. Menu fade.
    if (StepFade(m_nMenuFade, m_nSystemScreen == 1, ticks, g_nWindowFadeFrames))
        MarkLayoutDirty(m_pMenuLayout.get(), nullptr);
    // 8. Choice fade.
    if (StepFade(m_nChoiceFade, m_nMode == MODE_CHOICE && m_nSystemScreen == 0, ticks, g_nWindowFadeFrames))
        MarkLayoutDirty(m_pChoiceLayout, nullptr);
    // 9. Prompt fade: the prompt opens once the menu has closed.
    if (StepFade(m_nPromptFade, m_pszPrompt != nullptr && m_nMenuFade == 0, ticks, g_nWindowFadeFrames))
        MarkLayoutDirty(m_pPromptLayout.get(), nullptr);

    // 10. System screens and their fade.
    const int oldSystemFade = m_nSystemFade;
    if (m_nSystemScreen != 6) m_bClosePosted = false;
    switch (m_nSystemScreen) {
    case 5:
    case 6:
        // Once answered, the screen fades to black and then acts.
        if (!m_pszPrompt) {
            if (m_nSystemFade >= g_nDialogFadeFrames) {
                if (m_nSystemScreen == 5) {
                    ResetGame();
                    SetMode(MODE_TITLE);
                    OpenSystemScreen(0);
                } else if (!m_bClosePosted) {
                    m_bClosePosted = true;
                    plat::Get().Events().Post(plat::Message{plat::WM_CLOSE, 0, 0});
                }
            }
            StepFade(m_nSystemFade, true, ticks, g_nDialogFadeFrames);
        }
        break;
    case 2:
    case 3:
    case 4:
    case 11: {
        // Hover highlights of the buttons.
        for (const char* item : {"戻る", "前", "次"}) MarkLayoutDirty(m_pSystemLayout.get(), item);
        if (m_nSystemScreen == 4)
            for (const char* item : {"名前入力", "ボイス分類", "フォント", "初期化"})
                MarkLayoutDirty(m_pSystemLayout.get(), item);
        if (m_nSystemScreen == 4 || m_nSystemScreen == 11) {
            for (int page = 0; page < 10; ++page) MarkLayoutDirty(m_pSystemLayout.get(), ui::PageItem(page).c_str());
        }
        StepFade(m_nSystemFade, true, ticks, g_nDialogFadeFrames);
        break;
    }
    case 7: MarkLayoutDirty(m_pLogLayout.get(), "戻る"); break;
    default:
        // A closed screen fades out and only then frees its layout.
        if (m_nSystemFade != 0) {
            StepFade(m_nSystemFade, false, ticks, g_nDialogFadeFrames);
            if (m_nSystemFade == 0) m_pSystemLayout.reset();
        }
        break;
    }
    if (m_nSystemFade != oldSystemFade) MarkDirty(wholeScreen);

    // 11. The game is paused under an open system screen.
    if (m_nSystemScreen != 0) return;

    // 12. The modal screen's step; a finished screen returns the engine to rows.
    if (m_pScreen) {
        if (ForwardUpdate(ticks, mouseX, mouseY) != 0) return;
        SetMode(MODE_RUN);
    }

    // 13. Particles of the screen effects.
    StepParticles(ticks);

    // 14. Script rows with the ticks.
    StepScript(ticks, mouseX, mouseY);
}
