/*
 * Lets the player pick a scene already reached and starts its script as a replay. SetCategory
 * fills the gallery, Decide or OnCancel begins a fade, and Update acts when that fade has ended,
 * by loading the script or going to the title. Category, page and cursor are globals because this
 * screen is deleted before the replay runs and a new one has to find its place again. Input counts
 * only in ACTIVE, so the chosen entry cannot change during a fade.
 */
#include "screens/FlashbackScreen.h"

#include <string>

#include "base/Number.h"
#include "engine/Engine.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"
#include "screens/TitleScreen.h"

int g_nFlashbackCategory = 0;
int g_nFlashbackPage = 0;
int g_nFlashbackCursor = 0;

const GALLERY_FILES FLASHBACK_FILES = {
    "system\\flashback\\bg.scn",
    "system\\flashback\\cursor.png",
    "system\\flashback\\cursor.tm2",
    {"system\\flashback\\fl_blank.bmp", "system\\flashback\\fl_blank.png", "system\\flashback\\fl_blank.tm2"},
};

namespace {

constexpr int kReplayReturn = 4;  // g_nTitleReturn: mode 17 rebuilds this gallery

}  // namespace

CFlashbackScreen::CFlashbackScreen(CEngine* engine, bool bReset)
    : CGalleryScreen(engine, LIST_FLASHBACK, FLASHBACK_FILES, false) {
    // The base class works on the globals through these pointers, so moves in the gallery outlive
    // the screen.
    m_pnPage = &g_nFlashbackPage;
    m_pnCursor = &g_nFlashbackCursor;
    engine->PlaySystemBGM("フラッシュバックBGM");
    // Must come before SetCategory, which is handed these same values.
    if (bReset) g_nFlashbackCursor = g_nFlashbackPage = g_nFlashbackCategory = 0;
    SetCategory(g_nFlashbackCategory, g_nFlashbackPage, g_nFlashbackCursor);
    engine->ResyncClock();
}

CFlashbackScreen::~CFlashbackScreen() = default;

// The arguments are copies, so the constructor can pass the globals that this method overwrites.
void CFlashbackScreen::SetCategory(int category, int page, int cursor) {
    g_nFlashbackCategory = category;
    SelectRows(category);
    // Rounds up: with 12 thumbnails, 13 entries give (13 + 11) / 12 = 2 pages. An empty category
    // gives 0 here, where the album raises it to 1.
    m_nPageCount = (EntryCount() + m_nThumbCount - 1) / m_nThumbCount;
    LoadPage(page);
    g_nFlashbackCursor = cursor;
    int seen = 0;
    for (int e = 0; e < EntryCount(); ++e)
        if (EntryFlags(e) != 0) ++seen;
    m_nRate = RateOf(seen, EntryCount());
}

void CFlashbackScreen::Decide() {
    if (m_nState != ACTIVE) return;
    // Only checked here and not stored; Update works the entry out again from the same page and
    // cursor when the fade is over.
    const long long e = static_cast<long long>(g_nFlashbackPage) * m_nThumbCount + g_nFlashbackCursor;
    if (e < 0 || e >= EntryCount() || EntryFlags(static_cast<int>(e)) == 0) return;
    PlaySE("決定SE");
    m_pEngine->FadeOutSound(kSoundChannelMusic, 0);
    m_nState = FADE_TO_REPLAY;
    m_nFadeCount = 0;
    MarkScreenDirty();
}

int CFlashbackScreen::Update(int ticks, int, int) {
    switch (m_nState) {
    case FADE_IN:
        if (StepFade(ticks)) {
            m_nState = ACTIVE;
            m_nFadeCount = 0;
            MarkScreenDirty();
        }
        break;
    case ACTIVE:
        m_pLayout->MarkDirty("前");
        m_pLayout->MarkDirty("次");
        m_pLayout->MarkDirty("戻る");
        break;
    case FADE_TO_REPLAY: {
        if (!StepFade(ticks)) break;
        const long long e = static_cast<long long>(g_nFlashbackPage) * m_nThumbCount + g_nFlashbackCursor;
        std::string scene;
        if (e >= 0 && e < EntryCount())
            scene = m_pList->GetCell(EntryRow(static_cast<int>(e)), m_pList->FindColumn("シナリオ"), "");
        // Kept in a local because the mode change below deletes this screen, and m_pEngine with
        // it.
        CEngine* engine = m_pEngine;
        // The return target and the replay flag are set before the load, so they hold for EndGame
        // as well when the script cannot be read.
        g_nTitleReturn = kReplayReturn;
        engine->m_bReplay = true;
        // Comes before ResolvePath, so that the scene's path is resolved with the root as base
        // folder.
        SetBaseFolder(GetRootFolder());
        const bool loaded = engine->LoadScript(ResolvePath(scene), 0, true);
        engine->ResyncClock();
        // A scene that cannot be read ends at once, as a replay's end does:
        // back to mode 17 and so to this gallery (mode 0 without a script
        // would wait for nothing).  Either road deletes this screen.
        if (loaded)
            engine->SetMode(MODE_RUN);
        else
            engine->EndGame();
        break;
    }
    case FADE_TO_TITLE:
        if (StepFade(ticks)) {
            // Cleared before SetMode, while the member can still be reached, so the title does not
            // start with the replay flag set.
            m_pEngine->m_bReplay = false;
            m_pEngine->SetMode(MODE_TITLE);  // deletes this screen
        }
        break;
    default: break;
    }
    return 1;
}

void CFlashbackScreen::OnMouseMove(uint32_t, int x, int y) {
    if (m_nState == ACTIVE) HoverThumbnails(x, y, true);
}

void CFlashbackScreen::OnLButtonDown(uint32_t, int x, int y) {
    if (m_nState != ACTIVE) return;
    ClickButtons(x, y, true);
    ClickPageItems(x, y, true, false);
    // The current category may be clicked too: it makes no sound, but page and cursor go back to
    // 0.
    for (int category : CategoriesAt(x, y)) {
        if (category != g_nFlashbackCategory) PlaySE("ページSE");
        SetCategory(category, 0, 0);
    }
    // Decide tests for ACTIVE itself, so a button that has begun a fade in this same click is not
    // overruled.
    if (InCursorThumbnail(x, y)) Decide();
}

int CFlashbackScreen::OnKeyDown(uint32_t key, uint32_t, uint32_t flags) {
    if (m_nState != ACTIVE) return 1;
    MarkScreenDirty();
    // A key used to move the cursor ends here and is not also read as a category change or a
    // decision.
    if (MoveByKey(key, true)) return 1;
    if (key == plat::VK_PRIOR || key == plat::VK_NEXT) {
        const int category = g_nFlashbackCategory + (key == plat::VK_PRIOR ? -1 : 1);
        if (HasCategoryItem(category)) {
            SetCategory(category, 0, 0);
            PlaySE("ページSE");
        }
    } else if ((key == plat::VK_RETURN || key == plat::VK_SPACE) && (flags & plat::KF_REPEAT_BIT) == 0) {
        Decide();
    }
    return 1;
}

int CFlashbackScreen::OnCancel() {
    // During a fade a cancel does nothing, so a replay already chosen cannot be called off.
    if (m_nState == ACTIVE) {
        m_pEngine->PlaySystemSE("キャンセルSE");
        m_nState = FADE_TO_TITLE;
        m_nFadeCount = 0;
        MarkScreenDirty();
    }
    return 1;
}

void CFlashbackScreen::Draw(int x, int y) {
    m_pLayout->Draw("");
    m_pLayout->Draw(num::FormatInt("カテゴリ画像%d", g_nFlashbackCategory).c_str());
    DrawThumbnails();
    DrawCursorPicture();
    DrawButtons(x, y);
    DrawPageItems();
    m_pLayout->Draw(num::FormatInt("カテゴリ%d", g_nFlashbackCategory).c_str());
    DrawRate();
    // Comes last, so the fade lies over everything drawn above; ACTIVE draws none.
    if (m_nState == FADE_IN)
        DrawFade(true);
    else if (m_nState == FADE_TO_REPLAY || m_nState == FADE_TO_TITLE)
        DrawFade(false);
}
