// The music room: the game's music tracks with thumbnails and a scrolling
// track list; a track already heard plays on the music channel and shows its
// picture.  It plays no cursor, page or decision sounds, and leaving it does
// not stop the music.
#pragma once

#include <memory>

#include "screens/Gallery.h"

class CMusicScreen : public CGalleryScreen {
public:
    explicit CMusicScreen(CEngine* engine);
    ~CMusicScreen() override;

    enum : int { FADE_IN = 0, ACTIVE = 1, FADE_OUT = 2 };

    void LoadPage(int page) { LoadThumbnails(page); }
    // Plays the cursor's track when it has been heard.
    void Play();

    int Update(int ticks, int mouseX, int mouseY) override;
    void OnMouseMove(uint32_t flags, int x, int y) override;
    void OnLButtonDown(uint32_t flags, int x, int y) override;
    void OnLButtonUp(uint32_t flags, int x, int y) override;
    int OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int OnCancel() override;
    void Draw(int mouseX, int mouseY) override;

    // The track list's geometry in the item "ファイル".
    struct LIST_GEOMETRY {
        RECT rc{};            // the item's rectangle
        int h = 1;            // line height
        int v = 1;            // visible rows
        int bottom = 0;       // used bottom: top + v * h
        bool column = false;  // a scroll column (more tracks than rows)
        int rowsRight = 0;    // right end of the rows
        int thumbTop = 0, thumbBottom = 0;
    };
    LIST_GEOMETRY Geometry() const;
    // After a key or a track step: the cursor's row brought into view.
    void ScrollToCursor();
    bool IsHeard(int track) const;

    int m_nCursor = 0;  // a position on the page, and a row of the list
    int m_nTopRow = 0;
    int m_nDragTopRow = 0;
    int m_nPage = 0;
    int m_nDragY = 0;
    std::unique_ptr<CImageBuffer> m_pPicture;  // of the track last played here

    int State() const { return m_nState; }
    int PageCount() const { return m_nPageCount; }
    int ThumbCount() const { return m_nThumbCount; }
    int Rate() const { return m_nRate; }
    int Tracks() const { return EntryCount(); }

private:
    void StepTrack(int step);
};

extern const GALLERY_FILES MUSIC_FILES;
extern const char MUSIC_NO_DATA[];
