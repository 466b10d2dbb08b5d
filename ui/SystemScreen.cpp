// The system screens' frame: opening and leaving a screen, the layer of the
// frame render that lies over the scene (the screen's faded background or the
// fade to black, then the screen's own drawing), and the routing of the mouse
// and keys to the open screen.  Each screen's own operations live in a file
// of their own (ui/SystemScreen<Name>.cpp); this file only picks one by the
// screen number.
#include <cstdint>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/SceneLayout.h"

namespace {

constexpr int kMenu = 1, kSave = 2, kLoad = 3, kConfig = 4, kToTitle = 5, kQuit = 6, kLog = 7, kQuickSave = 8,
              kQuickLoad = 9, kPreviousChoice = 10, kStatus = 11;

}  // namespace

void CEngine::OpenSystemScreen(int screen) {
    if (screen < 0 || screen > kStatus) return;

    // Leave the open screen.  The layout of the save, load, configuration
    // and status screens stays until their background has faded out.
    if (m_nSystemScreen == kSave || m_nSystemScreen == kLoad) {
        m_pSlotTable.clear();  // the thumbnails go with their records
    } else if (m_nSystemScreen == kLog) {
        m_pLogLayout.reset();
        FadeOutSound(kSoundChannelVoice, 0);
    }

    // The whole screen is drawn again for the new one.
    MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight});
    m_nSystemScreen = screen;

    // Open the new one.
    switch (screen) {
    case kMenu: OpenMenuScreen(); break;
    case kSave:
    case kLoad: OpenSaveLoadScreen(screen); break;
    case kConfig: OpenConfigScreen(); break;
    case kToTitle:
        // A scene replay returns to the title without asking.
        if (m_bReplay)
            m_nSystemCursor = 0;
        else
            OpenPrompt("ゲームを中断しますか？");
        break;
    case kQuit: OpenPrompt("終了しますか？"); break;
    case kLog: OpenLogScreen(); break;
    case kQuickSave: OpenPrompt("セーブします。よろしいですか？"); break;
    case kQuickLoad: OpenPrompt("ロードします。よろしいですか？"); break;
    case kPreviousChoice: OpenPrompt("前の選択肢に戻ります。よろしいですか？"); break;
    case kStatus: OpenStatusScreen(); break;
    default: break;
    }
}

void CEngine::DrawSystemScreen(int mouseX, int mouseY) {
    // The screen's background fades over the scene; without a layout (the
    // return to the title and the quit) the scene fades to black.
    if (m_nSystemFade != 0) {
        if (m_pSystemLayout) {
            m_pSystemLayout->Draw("", static_cast<float>(m_nSystemFade) / static_cast<float>(g_nDialogFadeFrames));
        } else {
            const auto alpha = static_cast<uint32_t>(int64_t{m_nSystemFade} * 255 / g_nDialogFadeFrames);
            FillColorRect(RECT{0, 0, g_nScreenWidth, g_nScreenHeight}, alpha << 24);
        }
    }
    // The screen's own items once it covers the scene.
    if (m_nSystemFade >= g_nDialogFadeFrames) {
        switch (m_nSystemScreen) {
        case kSave:
        case kLoad: DrawSaveLoadScreen(mouseX, mouseY); break;
        case kConfig: DrawConfigScreen(mouseX, mouseY); break;
        case kStatus: DrawStatusScreen(mouseX, mouseY); break;
        default: break;
        }
    }
    // The log shows at once, over whatever lies under it.
    if (m_nSystemScreen == kLog) DrawLogScreen(mouseX, mouseY);
}

void CEngine::SystemScreenMouseMove(uint32_t flags, int x, int y) {
    switch (m_nSystemScreen) {
    case kMenu: MenuMouseMove(flags, x, y); break;
    case kSave:
    case kLoad: SaveLoadScreenMouseMove(flags, x, y); break;
    case kConfig: ConfigScreenMouseMove(flags, x, y); break;
    case kLog: LogScreenMouseMove(flags, x, y); break;
    default: break;
    }
}

void CEngine::SystemScreenLButtonDown(uint32_t flags, int x, int y) {
    switch (m_nSystemScreen) {
    case kMenu: MenuLButtonDown(flags, x, y); break;
    case kSave:
    case kLoad: SaveLoadScreenLButtonDown(flags, x, y); break;
    case kConfig: ConfigScreenLButtonDown(flags, x, y); break;
    case kLog: LogScreenLButtonDown(flags, x, y); break;
    case kStatus: StatusScreenLButtonDown(flags, x, y); break;
    default: break;
    }
}

bool CEngine::SystemScreenKeyDown(uint32_t key, uint32_t flags) {
    switch (m_nSystemScreen) {
    case kMenu: return MenuKeyDown(key, flags);
    case kSave:
    case kLoad: return SaveLoadScreenKeyDown(key, flags);
    case kConfig: return ConfigScreenKeyDown(key, flags);
    case kLog: return LogScreenKeyDown(key, flags);
    case kStatus: return StatusScreenKeyDown(key, flags);
    default: return false;
    }
}
