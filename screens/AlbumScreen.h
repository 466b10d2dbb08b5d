// The CG album: the event pictures the player has seen, as thumbnails by
// category and page.  A seen picture opens full screen; its seen variants
// follow one another with a cross-dissolve, a picture larger than the screen
// pans, the previous and next seen picture are stepped to through black, and
// a picture that offers it asks whether it should become the wallpaper.
#pragma once

#include <memory>
#include <string>

#include "screens/Gallery.h"

class CAnimation;

class CAlbumScreen : public CGalleryScreen {
public:
    explicit CAlbumScreen(CEngine* engine);
    ~CAlbumScreen() override;

    // States.
    enum : int { FADE_IN = 0, THUMBNAILS = 1, VIEW = 2, DISSOLVE = 3, STEP = 4, PAN = 5, FADE_OUT = 6 };

    void SetCategory(int category);
    void LoadPage(int page) { LoadThumbnails(page); }
    // Loads the picture of an entry; variant -1: its first seen variant.
    void OpenImage(int entry, int variant);
    // The previous (-1) or next (+1) seen picture of the category, through black.
    void StepImage(int step);
    void Decide();

    int Update(int ticks, int mouseX, int mouseY) override;
    void OnMouseMove(uint32_t flags, int x, int y) override;
    void OnLButtonDown(uint32_t flags, int x, int y) override;
    int OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int OnCancel() override;
    void Draw(int mouseX, int mouseY) override;

    // The variant cells of a list row ("画像" and the non-empty cells after it).
    int VariantCount(int row) const;
    // The variants of a row whose bits are set.
    int SeenVariantCount(int row) const;

    int m_nPage = 0;
    int m_nEntry = 0;
    int m_nVariant = 0;
    int m_nCategory = 0;
    int m_nViewFade = 0;  // 0 to F: rises in the picture view, falls in the thumbnails
    bool m_bShowOverlay = true;
    int m_nCursor = 0;
    bool m_bPanBack = false;
    int m_nScrollX = 0, m_nScrollY = 0;
    int m_nPrevScrollX = 0, m_nPrevScrollY = 0;
    std::unique_ptr<CAnimation> m_pImage;          // the picture on view
    std::unique_ptr<CAnimation> m_pPrevImage;      // the outgoing one of a dissolve or step
    std::unique_ptr<CSceneLayout> m_pImageLayout;  // "image.scn": the view's overlay

    int State() const { return m_nState; }
    int ThumbCount() const { return m_nThumbCount; }
    int FadeCount() const { return m_nFadeCount; }
    int PageCount() const { return m_nPageCount; }
    int Rate() const { return m_nRate; }

private:
    std::string VariantCell(int entry, int variant) const;
    std::string WallpaperCell(int entry) const;
    // The wallpaper question, then back to the thumbnails at the entry.
    void AskWallpaper();
    void BackToThumbnails();
    // Half the fade length, at least 1 (the dissolve through black divides by it).
    static int Half();
    int m_nImageColumn = -1;      // column of "画像"
    int m_nWallpaperColumn = -1;  // column of "壁紙"
};

extern const GALLERY_FILES ALBUM_FILES;
// The text and caption of the wallpaper question.
extern const char ALBUM_WALLPAPER_QUESTION[];
extern const char ALBUM_WALLPAPER_CAPTION[];
