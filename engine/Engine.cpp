// The engine object: construction, the one-time initialisation from the first
// idle pass, shutdown at window close, destruction, and the three operations
// the display calls back (screen-mode toggle, click-region pick).
#include "engine/Engine.h"

#include <algorithm>
#include <ctime>

#include "base/Number.h"
#include "base/Random.h"
#include "media/Animation.h"
#include "media/ArcFileSystem.h"
#include "media/GlyphFont.h"
#include "media/ImageBuffer.h"
#include "media/Log.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"

namespace {

// Configuration rows read here.
constexpr int kConfigScrn = 0;

}  // namespace

int ColorDistance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        sum += ca > cb ? ca - cb : cb - ca;
    }
    return sum;
}

CEngine::CEngine() {
    // One generator for the whole program, seeded once.
    rnd::Seed(static_cast<uint32_t>(std::time(nullptr)));
    // The game state in its start form (before any setting is loaded).
    ResetGame();
    m_nYear = 2000;
    m_nMonth = 1;
    m_nDay = 1;
    m_nHour = 0;
    m_nMinute = 0;
    m_bResyncPending = false;
    m_bReplay = false;
    m_bOpeningScript = false;
    SetBaseFolder(GetRootFolder());
}

CEngine::~CEngine() {
    // A screen's destructor may still reach the engine: it goes first, while
    // everything else exists.
    SetScreen(nullptr);
    m_retiredScreens.clear();
    // The streaming thread must be gone before the channels and the lock.
    StopSound();
    ClearChoiceHistory();
    if (g_pExtCharImage == m_pExtCharImage.get()) g_pExtCharImage = nullptr;
}

bool CEngine::Initialize(plat::IWindow* window) {
    // 1. The start-up log.
    SetBaseFolder(GetRootFolder());
    // The name comes from the settings; the log layer keeps it inside the game folder.
    OpenLog(ResolvePath(GetParameter("システムログ", "system.log")));
    // 2. The mounted archives.
    GetArcFileSystem()->LogArchives();
    // 3. The window title.  The main window has no text input until word
    // entry switches it on (the platform starts with it off).
    if (window) window->SetTitle(GetParameter("タイトル", ""));

    // 4. The display, in a window or full screen as configured.
    if (!CreateDisplay(window, m_nConfig[kConfigScrn] != 0)) {
        // The display has shown its message and stays not ready: no frame runs.
        CloseLog();
        return false;
    }
    // 5. No frame runs while the rest is loaded.
    m_bVisible = false;

    // 6. Sound; without a device the game still runs, silent.
    StartSound(window);
    for (int channel = 0; channel < kSoundChannels; ++channel) ApplyVolume(channel);

    // 7. The five text fonts, at 50, 75, 100, 150 and 200 % of the size.
    CreateFonts();

    // 8. System pictures, named from the program folder.
    SetBaseFolder(GetRootFolder());
    m_pSystemImage.reset(new CImageBuffer(this, ResolvePath("system\\system.png"), 1.0f));
    m_pExtCharImage.reset(new CImageBuffer(this, ResolvePath("system\\font.png"), 1.0f));
    g_pExtCharImage = m_pExtCharImage.get();
    // The fonts read the external characters, the animations the blink row.
    g_nBlinkPattern = GetParameter("目パチ", "") == "短" ? 1 : 0;
    m_pSystemLayout.reset();
    for (auto& face : m_pFaces) face.reset();
    m_pFrameImage.reset(new CImageBuffer(this, ResolvePath("system\\frame.png"), 1.0f));

    // 9. The click-wait icon animation, dropped when missing or empty (the
    // message window then draws its default icon).
    m_pWaitIconAnim.reset(new CAnimation(this, -1, "system\\window\\keywait.anm", "", 0));
    if (m_pWaitIconAnim->IsEmpty()) m_pWaitIconAnim.reset();
    m_nWaitIconTime = 0;

    // 10. The layer arrays.
    CreateLayerArrays();

    // 11. The layouts the engine always has (a missing one is empty, with the
    // loader's message).
    m_pWindowLayout.reset(new CSceneLayout(this, ResolvePath("system\\window\\window.scn")));
    m_pMenuLayout.reset(new CSceneLayout(this, ResolvePath("system\\window\\menu.scn")));
    m_pPromptLayout.reset(new CSceneLayout(this, ResolvePath("system\\window\\message.scn")));
    m_pDateLayout.reset(new CSceneLayout(this, ResolvePath("system\\window\\date.scn")));
    m_pClickLayout.reset(new CSceneLayout(this, ResolvePath("system\\window\\click.scn")));

    // 12. Choice layouts by number of choices, only those that exist.
    for (int n = 0; n < kSelectLayoutCount; ++n) {
        const std::string path = ResolvePath(n == 0 ? std::string("system\\window\\select.scn")
                                                    : num::FormatInt("system\\window\\select%d.scn", n));
        m_pSelectLayouts[n].reset(GetArcFileSystem()->Exists(path) ? new CSceneLayout(this, path) : nullptr);
    }

    // 13. The meter layouts, only when they exist.
    static const char* const kMeterPaths[2] = {"system\\tolvaring\\meter.scn", "system\\tolvaring\\meter1.scn"};
    for (int k = 0; k < 2; ++k) {
        const std::string path = ResolvePath(kMeterPaths[k]);
        m_pMeterLayouts[k].reset(GetArcFileSystem()->Exists(path) ? new CSceneLayout(this, path) : nullptr);
    }
    m_pMeterLayout = m_pMeterLayouts[0].get();

    // 14. Start flags.
    m_bSuspended = false;
    m_bSkip = false;
    m_bAuto = false;
    m_bReplay = false;
    m_bOpeningScript = false;
    m_nSystemScreen = 0;
    m_nPromptFade = 0;
    m_nSystemFade = 0;
    m_pszPrompt = nullptr;

    // 15. The opening script, or the logo screen.
    RunOpeningScript();
    // 16. The system file.
    SaveSystemData();
    // 17. Frames may run; the time spent loading is not game time.
    m_bVisible = true;
    ResyncClock();
    CloseLog();
    return true;
}

void CEngine::Shutdown() {
    // 1. Back to the game, the system file written, the sound stopped.
    OpenSystemScreen(0);
    SaveSystemData();
    StopSound();

    // The current screen goes before the pictures, layouts and fonts it may use.
    SetScreen(nullptr);
    m_retiredScreens.clear();

    // 2. Pictures and layouts.
    if (g_pExtCharImage == m_pExtCharImage.get()) g_pExtCharImage = nullptr;
    m_pSystemImage.reset();
    m_pExtCharImage.reset();
    m_pParticleImage.reset();
    m_pFrameImage.reset();
    m_pWaitIconAnim.reset();
    for (auto& face : m_pFaces) face.reset();
    for (auto& path : m_strFace) path.clear();
    m_pWindowLayout.reset();
    m_pMenuLayout.reset();
    m_pPromptLayout.reset();
    m_pDateLayout.reset();
    m_pClickLayout.reset();
    m_pSystemLayout.reset();
    m_pLogLayout.reset();
    m_pChoiceLayout = nullptr;
    for (auto& layout : m_pSelectLayouts) layout.reset();
    m_pMeterLayout = nullptr;
    for (auto& layout : m_pMeterLayouts) layout.reset();

    // 3. The layer pictures, then the layer arrays.
    m_ppLayerAnim.clear();
    m_ppLayerPrevAnim.clear();
    m_ppLayerRule.clear();
    m_pLayerTransition.clear();
    m_pLayerElapsed.clear();
    m_pLayerDuration.clear();
    m_pLayerVague.clear();
    m_pLayerAlpha.clear();

    // 4. The fonts.
    for (auto& font : m_pFonts) font.reset();

    // 5. The read flags and the integer variables.
    m_mapScriptReadFlags.clear();
    m_mapIntVars.clear();

    // 6. The display.
    DestroyDisplay();
}

void CEngine::ToggleScreenMode() {
    // A movie covers the window; the mode cannot change under it.
    if (m_nMode == MODE_MOVIE) return;
    CDisplay::ToggleScreenMode();
    m_nConfig[kConfigScrn] = m_bWindowed ? 1 : 0;
}

void CEngine::PickRegionByColor(uint32_t color, int layer) {
    // The last matching region wins; no match leaves the hover as it was.
    int index = 0;
    for (const CClickRegion& region : m_regions) {
        if (region.m_nLayer == layer && ColorDistance(region.m_crKey, color) < 16) m_nHover = index;
        ++index;
    }
}
