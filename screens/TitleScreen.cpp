/*
 * Runs the logo sequence and the title menu. The logos fade in and out one after another and lead
 * to the opening movie or the title. The title fades in, accepts input, and for a new game, the
 * costume script or a gallery fades out before leaving; other items act at once. Decide starts
 * that fade and Update performs the change when it is complete, using the selection kept in
 * globals. The settings table supplies the title's background, voices, script names and web
 * addresses.
 */
#include "screens/TitleScreen.h"

#include <algorithm>
#include <string>

#include "base/Number.h"
#include "base/Random.h"
#include "engine/Engine.h"
#include "media/ArcFileSystem.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"
#include "screens/AlbumScreen.h"
#include "screens/FlashbackScreen.h"
#include "screens/Gallery.h"
#include "screens/MusicScreen.h"
#include "ui/ScreenParts.h"

// The index must agree with the TITLE_ constants, because Decide switches on it and then looks up
// the name by it. The names serve as layout items and parts of voice names, and for the web items
// as settings keys.
const char* const TITLE_ITEMS[kTitleItemCount] = {
    "スタート",     "コンティニュー", "コンフィグ", "アルバム", "フラッシュバック",
    "ミュージック", "おまけ",         "終了",       "衣装鑑賞", "Web",
    "Web1",         "Web2",           "Web3",       "Web4",     "Web5",
};

// Says where the title mode should resume; -1 means the title itself. CreateTitleModeScreen uses
// it once and clears it.
int g_nTitleReturn = -1;
// The selected item, -1 for none. It outlasts the screen object, and the fade-out reads it to know
// where to go.
int g_nTitleItem = -1;
// 0 is the main page, 1 the extras page.
int g_nTitleMenu = 0;

namespace {

const char kItemColumn[] = "項目";
const char kParameterColumn[] = "パラメータ";
constexpr int kFlashbackReturn = 4;

bool IsFirstPress(uint32_t flags) { return (flags & plat::KF_REPEAT_BIT) == 0; }

// Every row of list n is unlocked (an empty list counts as complete).
bool ListComplete(CEngine* engine, int n) {
    const CCsvTable* list = engine->GetListTable(n);
    // A missing list is not complete, unlike an empty one.
    if (!list) return false;
    for (int r = 0; r < list->GetRowCount(); ++r)
        if (engine->GetUnlockFlags(n, r) == 0) return false;
    return true;
}

// A new game or the costume script: the script named by a setting runs as a call.
void StartScript(CEngine* engine, const char* setting, const char* def) {
    // The base folder must be the game folder before ResolvePath runs, since the setting names its
    // script from there.
    SetBaseFolder(GetRootFolder());
    engine->LoadScript(ResolvePath(engine->GetParameter(setting, def)), 0, true);
    engine->ResyncClock();
    engine->SetMode(MODE_RUN);
}

// A web address from the settings, in the system's browser.  The platform
// opens http and https addresses only: a cell naming a program, a document or
// "file:///" opens nothing.
void OpenWebAddress(const std::string& address) {
    if (!address.empty()) plat::Get().Urls().Open(address);
}

}  // namespace

// ---------------------------------------------------------------------------
// Logos

CLogoScreen::CLogoScreen(CEngine* engine) : m_pEngine(engine) {
    SetBaseFolder(GetRootFolder());
    m_pLayout = std::make_unique<CSceneLayout>(engine, ResolvePath("system\\logo\\bg.scn"));
    m_nCount = m_nLogo = 0;
    engine->ResyncClock();
}

CLogoScreen::~CLogoScreen() = default;

int CLogoScreen::Update(int ticks, int, int) {
    const int F = g_nFadeFrames;
    ui::WholeScreenDirty(*m_pEngine);
    // The logo's voice comes as its fade-in ends.
    if (m_nCount < F && m_nCount + ticks >= F) {
        // True only in the call that crosses F: with F = 30, a count of 28 and 3 ticks play the
        // voice, and the next call starts at 31. The first logo's voice has no number, later ones
        // do.
        if (m_nLogo == 0)
            m_pEngine->PlaySystemVoice("ロゴ");
        else
            m_pEngine->PlaySystemVoice("ロゴ%d", m_nLogo);
    }
    // The count stops at exactly kLogoTicks, and only the following call moves on, so the end of
    // the fade-out can be drawn first.
    if (m_nCount != kLogoTicks) {
        m_nCount = std::min(m_nCount + ticks, kLogoTicks);
        return 1;
    }
    // Logos are numbered from 0 without gaps; the first number missing from the layout ends the
    // sequence.
    if (m_pLayout->FindItem(num::FormatInt("ロゴ%d", m_nLogo + 1)) >= 0) {
        m_nCount = 0;
        ++m_nLogo;
        return 1;
    }
    // The last logo: the opening movie, else the title (either deletes this screen).
    if (!m_pEngine->PlayOpeningMovie()) m_pEngine->SetMode(MODE_TITLE);
    return 1;
}

// Jumps to the end of the current logo, so one press skips one logo and not the whole sequence.
void CLogoScreen::OnLButtonDown(uint32_t, int, int) { m_nCount = kLogoTicks; }

int CLogoScreen::OnKeyDown(uint32_t, uint32_t, uint32_t) {
    m_nCount = kLogoTicks;
    return 1;
}

void CLogoScreen::Draw(int, int) {
    const int F = g_nFadeFrames;
    m_pLayout->Draw("");
    m_pLayout->Draw(num::FormatInt("ロゴ%d", m_nLogo).c_str());
    // Black goes from 255 down to 0 over the first F ticks and back up to 255 over the last F.
    // With F = 30 and a count of 10 it is 20 * 255 / 30 = 170.
    if (m_nCount < F)
        FillScreenBlack(m_pEngine, (F - m_nCount) * 255 / F);
    else if (m_nCount > kLogoTicks - F)
        FillScreenBlack(m_pEngine, (m_nCount + F - kLogoTicks) * 255 / F);
}

CScreen* CreateLogoScreen(CEngine* engine) { return new CLogoScreen(engine); }

// ---------------------------------------------------------------------------
// Title

void ResetTitleState() {
    g_nTitleReturn = -1;
    g_nTitleItem = 0;
    g_nTitleMenu = 0;
}

CScreen* CreateTitleModeScreen(CEngine* engine, bool bPlayTitleVoice) {
    CScreen* screen = nullptr;
    if (g_nTitleReturn == kFlashbackReturn) {
        // Back from a replay: the gallery at the entry just replayed.
        screen = new CFlashbackScreen(engine, false);
    } else {
        screen = new CTitleScreen(engine);
        // Only a real title speaks here; a return to the gallery stays silent even when the caller
        // asks for the voice.
        if (bPlayTitleVoice) engine->PlaySystemVoice("タイトル");
    }
    // Without this the next entry into title mode would open the gallery again.
    g_nTitleReturn = -1;
    return screen;
}

CTitleScreen::CTitleScreen(CEngine* engine) : m_pEngine(engine) {
    SetBaseFolder(GetRootFolder());
    // Comes before the rows are evaluated, so their conditions see the variables after the reset.
    engine->ResetVariables();
    // The background: the last "タイトル画面" row whose condition holds.
    const CCsvTable& settings = engine->m_settings;
    const int I = settings.FindColumn(kItemColumn);
    const int P = settings.FindColumn(kParameterColumn);
    std::string path = "system\\title\\bg.scn";
    // Without the parameter column the default background stays.
    if (P >= 0)
        for (int r = 0; r < settings.GetRowCount(); ++r) {
            if (settings.GetCell(r, I) != "タイトル画面") continue;
            // Here the parameter cell is the path and the cell after it the condition. The loop
            // goes on after a match, so a later row overrides an earlier one.
            if (engine->Evaluate(settings.GetCell(r, P + 1), 1) != 0) path = settings.GetCell(r, P);
        }
    m_pLayout = std::make_unique<CSceneLayout>(engine, ResolvePath(path));
    PlayTitleVoice();
    const std::string extras = ResolvePath("system\\title\\omake.scn");
    // Stays null when the file does not exist, and Decide then refuses the extras page.
    if (GetArcFileSystem()->Exists(extras)) m_pExtrasLayout = std::make_unique<CSceneLayout>(engine, extras);
    g_nTitleItem = -1;
    m_nState = m_nFadeCount = 0;
    engine->PlaySystemBGM("タイトルBGM");
    engine->ResyncClock();
}

CTitleScreen::~CTitleScreen() {
    // The layouts are released by hand so that the clock is resynchronized after that work and not
    // before it.
    m_pLayout.reset();
    m_pExtrasLayout.reset();
    m_pEngine->ResyncClock();
}

// Plays at most one voice: the first "タイトルボイス" row that qualifies ends the search. The parameter
// cell is the row's condition, and the cells after it are files to choose from.
void CTitleScreen::PlayTitleVoice() {
    const CCsvTable& settings = m_pEngine->m_settings;
    const int I = settings.FindColumn(kItemColumn);
    const int P = settings.FindColumn(kParameterColumn);
    if (P < 0) return;
    int k = 0;
    for (int r = 0; r < settings.GetRowCount(); ++r) {
        if (settings.GetCell(r, I) != "タイトルボイス") continue;
        // Each voice row owns a bit by its position among the voice rows, counted even when the
        // row is passed over. From the 33rd row on, bits are shared with earlier rows.
        const uint32_t bit = 1u << (k % 32);
        ++k;
        const std::string condition = settings.GetCell(r, P);
        // A row without a condition qualifies every time, so it serves as the fallback and hides
        // the voice rows below it. A row with a condition is passed over once its bit is set.
        bool chosen = condition.empty();
        if (!chosen && (g_dwTitleVoicePlayed & bit) == 0) {
            static const char kCondition[] = "条件:";
            constexpr size_t kConditionBytes = sizeof(kCondition) - 1;
            if (condition == "画像コンプリート")
                chosen = ListComplete(m_pEngine, LIST_ALBUM);
            else if (condition == "イベントコンプリート")
                chosen = ListComplete(m_pEngine, LIST_FLASHBACK);
            else if (condition.compare(0, kConditionBytes, kCondition) == 0)
                chosen = m_pEngine->Evaluate(std::string_view(condition).substr(kConditionBytes), 0) != 0;
        }
        if (!chosen) continue;
        // Set before the files are counted, so a row without files also uses up its turn and still
        // ends the search.
        g_dwTitleVoicePlayed |= bit;
        // The files run up to the first empty cell.
        int n = 0;
        while (!settings.GetCell(r, P + 1 + n).empty()) ++n;
        if (n > 0) {
            // Scales a random number from 0 to kRandMax onto 0 to n - 1; the + 1 in the divisor
            // keeps the largest from giving n.
            const int pick = rnd::Rand() * n / (rnd::kRandMax + 1);
            const std::string file = ResolvePath(settings.GetCell(r, P + 1 + pick));
            m_pEngine->PlaySoundFile(file.c_str(), kSoundChannelVoice, false, false, 0, 100, false);
        }
        return;
    }
}

void CTitleScreen::MarkScreenDirty() { ui::WholeScreenDirty(*m_pEngine); }

int CTitleScreen::Update(int ticks, int, int) {
    const int F = g_nFadeFrames;
    // State 0 fades in, 1 takes input, 2 fades out.
    switch (m_nState) {
    case 0:
        MarkScreenDirty();
        // The switch comes one call after the count reaches F, and input is ignored until then.
        if (m_nFadeCount >= F) {
            m_nState = 1;
            m_nFadeCount = 0;
        } else {
            m_nFadeCount = std::min(m_nFadeCount + ticks, F);
        }
        break;
    case 2:
        MarkScreenDirty();
        if (m_nFadeCount < F) m_nFadeCount = std::min(m_nFadeCount + ticks, F);
        // Unlike the fade-in, the change happens in the same call that completes the count.
        if (m_nFadeCount < F) break;
        // Each road out deletes this screen: nothing of it is touched afterwards.
        switch (g_nTitleItem) {
        case TITLE_START: StartScript(m_pEngine, "開始スクリプト", "scenario\\mainScript.adv"); break;
        case TITLE_COSTUME: StartScript(m_pEngine, "衣装スクリプト", "scenario\\costume.adv"); break;
        case TITLE_ALBUM: m_pEngine->SetScreen(new CAlbumScreen(m_pEngine)); break;
        case TITLE_FLASHBACK: m_pEngine->SetScreen(new CFlashbackScreen(m_pEngine, true)); break;
        case TITLE_MUSIC: m_pEngine->SetScreen(new CMusicScreen(m_pEngine)); break;
        default: break;
        }
        break;
    default: break;
    }
    return 1;
}

void CTitleScreen::Select(int item) {
    CSceneLayout* layout = CurrentLayout();
    // Voice and sound play only for a newly selected item, not when the pointer rests on it or
    // leaves it.
    if (item != -1 && item != g_nTitleItem) {
        m_pEngine->PlaySystemVoice("タイトル:%s:選択", TITLE_ITEMS[item]);
        m_pEngine->PlaySystemSE("カーソルSE");
    }
    // The old item is marked before g_nTitleItem is overwritten, so its highlight is removed on
    // the next drawing.
    if (g_nTitleItem >= 0 && g_nTitleItem < kTitleItemCount) layout->MarkDirty(TITLE_ITEMS[g_nTitleItem]);
    if (item != -1) layout->MarkDirty(TITLE_ITEMS[item]);
    g_nTitleItem = item;
}

void CTitleScreen::OnMouseMove(uint32_t, int x, int y) {
    if (m_nState != 1) return;
    CSceneLayout* layout = CurrentLayout();
    int hit = -1;
    // Where item areas overlap, the one earlier in TITLE_ITEMS wins.
    for (int i = 0; i < kTitleItemCount && hit < 0; ++i)
        if (layout->GetItemRect(TITLE_ITEMS[i]).Contains(x, y)) hit = i;
    Select(hit);
}

void CTitleScreen::OnLButtonDown(uint32_t, int x, int y) {
    if (m_nState != 1 || g_nTitleItem < 0 || g_nTitleItem >= kTitleItemCount) return;
    // A click beside the selected item does nothing, even if the keys had selected one.
    if (CurrentLayout()->GetItemRect(TITLE_ITEMS[g_nTitleItem]).Contains(x, y)) Decide();
}

int CTitleScreen::OnKeyDown(uint32_t key, uint32_t, uint32_t flags) {
    if (m_nState != 1) return 1;
    if (key == plat::VK_UP || key == plat::VK_DOWN)
        Select(CurrentLayout()->NextItem(TITLE_ITEMS, kTitleItemCount, g_nTitleItem, key == plat::VK_UP ? -1 : 1));
    else if ((key == plat::VK_RETURN || key == plat::VK_SPACE) && IsFirstPress(flags))
        Decide();
    return 1;
}

void CTitleScreen::Decide() {
    const int item = g_nTitleItem;
    if (item < 0 || item >= kTitleItemCount) return;
    m_pEngine->PlaySystemVoice("タイトル:%s", TITLE_ITEMS[item]);
    switch (item) {
    case TITLE_START:
    case TITLE_COSTUME:
        m_pEngine->PlaySystemSE("決定SE");
        // A cancelled name keeps the title as it is, music and all.
        if (item == TITLE_START && !m_pEngine->InputHeroName()) return;
        // Music stops only for the items that start a script.
        m_pEngine->FadeOutSound(kSoundChannelMusic, 0);
        // Only starts the fade; Update opens the target when it is done.
        m_nState = 2;
        m_nFadeCount = 0;
        break;
    case TITLE_CONTINUE:
        m_pEngine->PlaySystemSE("決定SE");
        // The system screens open without a fade, and the title stays in state 1.
        m_pEngine->OpenSystemScreen(3);
        break;
    case TITLE_CONFIG:
        m_pEngine->PlaySystemSE("決定SE");
        m_pEngine->OpenSystemScreen(4);
        break;
    case TITLE_ALBUM:
    case TITLE_FLASHBACK:
    case TITLE_MUSIC:
        // The gallery opens after the fade; the title music plays on.
        m_pEngine->PlaySystemSE("決定SE");
        m_nState = 2;
        m_nFadeCount = 0;
        break;
    case TITLE_EXTRAS:
        // The item's voice has already played at this point, but the page does not change.
        if (!m_pExtrasLayout) return;
        m_pEngine->PlaySystemSE("決定SE");
        g_nTitleMenu = 1;
        // The selection is dropped on each page change, since it was made on the other page.
        g_nTitleItem = -1;
        MarkScreenDirty();
        break;
    case TITLE_QUIT:
        m_pEngine->PlaySystemSE("決定SE");
        m_pEngine->OpenSystemScreen(6);
        break;
    default:
        // "Web" to "Web5": the configured address, in the system's browser.
        OpenWebAddress(m_pEngine->GetParameter(TITLE_ITEMS[item], ""));
        break;
    }
}

int CTitleScreen::OnCancel() {
    if (g_nTitleMenu == 1) {
        g_nTitleMenu = 0;
        g_nTitleItem = -1;
        MarkScreenDirty();
        m_pEngine->PlaySystemSE("キャンセルSE");
    }
    // On the main page the cancel is taken too: the menu does not open over the title.
    return 1;
}

void CTitleScreen::Draw(int, int) {
    const int F = g_nFadeFrames;
    CSceneLayout* layout = CurrentLayout();
    layout->Draw("");
    if (g_nTitleItem >= 0 && g_nTitleItem < kTitleItemCount) layout->Draw(TITLE_ITEMS[g_nTitleItem]);
    // State 0 lightens and state 2 darkens: with F = 30 and a count of 10 the black is 170 when
    // fading in and 85 when fading out.
    const int count = std::clamp(m_nFadeCount, 0, F);
    if (m_nState == 0)
        FillScreenBlack(m_pEngine, (F - count) * 255 / F);
    else if (m_nState == 2)
        FillScreenBlack(m_pEngine, count * 255 / F);
}
