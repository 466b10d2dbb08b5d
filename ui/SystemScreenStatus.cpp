// The status screen (system screen 11): pages of pictures whose cell an
// expression of the item's name chooses ("画像:" followed by the expression),
// evaluated each time the page is drawn.
#include <string>

#include "engine/Engine.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"
#include "ui/ScreenParts.h"

namespace {

constexpr char kPicturePrefix[] = "画像:";
constexpr size_t kPrefixBytes = sizeof kPicturePrefix - 1;

}  // namespace

void CEngine::OpenStatusScreen() {
    m_nConfigPage = 0;
    SetBaseFolder(GetRootFolder());
    m_pSystemLayout.reset(new CSceneLayout(this, ResolvePath("system\\status\\bg.scn")));
    ResyncClock();
}

void CEngine::DrawStatusScreen(int mouseX, int mouseY) {
    CSceneLayout* layout = m_pSystemLayout.get();
    if (!layout) return;
    for (int i = 0; i < layout->GetItemCount(); ++i) {
        const std::string& name = layout->GetItem(i).m_strName;
        if (name.compare(0, kPrefixBytes, kPicturePrefix) != 0) continue;
        // The expression may assign: it runs on every drawing, as written.
        const std::string expression = name.substr(kPrefixBytes);
        layout->DrawItem(i, 1.0f, Evaluate(expression, -1), 0.0f);
    }
    if (layout->GetItemRect("戻る").Contains(mouseX, mouseY)) layout->Draw("戻る");
    for (int k = 0; k < 10; ++k) {
        const std::string page = ui::PageItem(k);
        if (layout->GetItemRect(page).Contains(mouseX, mouseY)) layout->Draw(page.c_str());
    }
}

void CEngine::StatusScreenLButtonDown(uint32_t, int x, int y) {
    CSceneLayout* layout = m_pSystemLayout.get();
    if (!layout) return;
    if (layout->GetItemRect("戻る").Contains(x, y)) {
        Cancel();
        return;
    }
    for (int k = 0; k < 10; ++k)
        if (layout->GetItemRect(ui::PageItem(k)).Contains(x, y)) {
            LoadConfigPage("status", k);
            return;
        }
}

bool CEngine::StatusScreenKeyDown(uint32_t key, uint32_t flags) {
    if ((key == plat::VK_NEXT || key == plat::VK_PRIOR) && (flags & plat::KF_REPEAT_BIT) == 0) {
        if (TurnConfigPage("status", key)) PlaySystemSE("カーソルSE");
        return true;
    }
    return false;  // Escape: the one cancel of the key handler
}
