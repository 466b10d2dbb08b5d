// The scene-replay gallery: thumbnails of the event scenes, by category and
// page, and the replay of a scene already reached.  A replay runs the scene's
// script as a call with the engine's m_bReplay set; when it ends the engine
// comes back to mode 17, which rebuilds this gallery at the same entry.
#pragma once

#include "screens/Gallery.h"

// Category, page and cursor of the gallery: kept while a replay runs.
extern int g_nFlashbackCategory;
extern int g_nFlashbackPage;
extern int g_nFlashbackCursor;

class CFlashbackScreen : public CGalleryScreen {
public:
    // bReset: opened from the title (category, page and cursor back to 0);
    // else rebuilt after a replay at the kept ones.
    CFlashbackScreen(CEngine* engine, bool bReset);
    ~CFlashbackScreen() override;

    // States.
    enum : int { FADE_IN = 0, ACTIVE = 1, FADE_TO_REPLAY = 2, FADE_TO_TITLE = 3 };

    void SetCategory(int category, int page, int cursor);
    void LoadPage(int page) { LoadThumbnails(page); }
    // Starts the replay of the entry under the cursor (when it is unlocked).
    void Decide();

    int Update(int ticks, int mouseX, int mouseY) override;
    void OnMouseMove(uint32_t flags, int x, int y) override;
    void OnLButtonDown(uint32_t flags, int x, int y) override;
    int OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int OnCancel() override;
    void Draw(int mouseX, int mouseY) override;

    int State() const { return m_nState; }
    int PageCount() const { return m_nPageCount; }
    int ThumbCount() const { return m_nThumbCount; }
    int Rate() const { return m_nRate; }
    int Entries() const { return EntryCount(); }
};

extern const GALLERY_FILES FLASHBACK_FILES;
