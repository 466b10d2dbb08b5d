// The date screen: a background with the month and the day in pictures,
// opened and closed by a circular iris, for 60 + 120 + 60 frames.  It takes
// no input and ends by itself.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "base/Number.h"
#include "engine/Engine.h"
#include "media/ImageBuffer.h"
#include "screens/ScreenKit.h"
#include "ui/ScreenParts.h"

namespace {

constexpr int kIrisFrames = 60;
constexpr int kHoldFrames = 120;
constexpr int kPictureSide = 128;
constexpr int kIrisColumns = 33;  // the last column repeats the first, closing the ring
constexpr int kIrisRows = 3;

// Update alone moves m_nState and m_nTicks; Draw works out the iris from these two and changes
// nothing.
class CDateScreen : public CScreen {
public:
    CDateScreen(CEngine* engine, const char* background);
    ~CDateScreen() override;

    int Update(int ticks, int mouseX, int mouseY) override;
    void Draw(int mouseX, int mouseY) override;

private:
    // Each state counts its own ticks from 0, so the two must change together.
    void SetState(int state) {
        m_nState = state;
        m_nTicks = 0;
    }

    int m_nState = 0;  // 0 iris opening, 1 hold, 2 iris closing
    int m_nTicks = 0;
    CEngine* m_pEngine;
    std::unique_ptr<CImageBuffer> m_pBackground;
    std::unique_ptr<CImageBuffer> m_apImages[4];  // month number, month sign, day number, day sign
};

std::string NumberPicture(int n) { return num::FormatInt("system\\date\\day%d.png", n); }

CDateScreen::CDateScreen(CEngine* engine, const char* background) : m_pEngine(engine) {
    {
        // Holds until the end of this inner block, so it covers the background and all four
        // pictures.
        screenkit::RootFolderScope root;
        m_pBackground = std::make_unique<CImageBuffer>(engine, background ? background : "");
        const std::string paths[4] = {NumberPicture(engine->m_nMonth), "system\\date\\month.png",
                                      NumberPicture(engine->m_nDay), "system\\date\\day.png"};
        for (int k = 0; k < 4; ++k) m_apImages[k] = std::make_unique<CImageBuffer>(engine, ResolvePath(paths[k]));
    }
    SetState(0);
    engine->ResyncClock();
}

CDateScreen::~CDateScreen() {
    for (auto& image : m_apImages) image.reset();
    m_pBackground.reset();
    m_pEngine->ResyncClock();
}

int CDateScreen::Update(int ticks, int, int) {
    ui::WholeScreenDirty(*m_pEngine);
    switch (m_nState) {
    case 0:
        // The equality is enough because std::min stops the count at exactly 60: 59 + 3 becomes
        // 60, not 62. Testing first gives the fully open iris one frame of its own.
        if (m_nTicks == kIrisFrames)
            SetState(1);
        else
            m_nTicks = std::min(m_nTicks + ticks, kIrisFrames);
        return 1;
    case 1:
        m_nTicks += ticks;
        if (m_nTicks >= kHoldFrames) SetState(2);
        return 1;
    default:
        // Returning 0 ends the screen, one update after the count reached 60, so the closed iris
        // is drawn first.
        if (m_nTicks == kIrisFrames) return 0;
        m_nTicks = std::min(m_nTicks + ticks, kIrisFrames);
        return 1;
    }
}

void CDateScreen::Draw(int, int) {
    CEngine& e = *m_pEngine;
    const int W = g_nScreenWidth, H = g_nScreenHeight;
    m_pBackground->Blit(0, 0, W, H, 0, 0, 0xFFFFFFFF);
    for (int k = 0; k < 4; ++k)
        m_apImages[k]->Blit(32 + kPictureSide * k, H - 160, kPictureSide, kPictureSide, 0, 0, 0xFFFFFFFF);
    // 3. The iris: clear inside r0, a soft edge to r1, black beyond.
    if (m_nState == 1) return;
    // c is how far the iris is closed: 0 is open and 60 is shut, so opening counts it down and
    // closing counts it up.
    const int c = m_nState == 0 ? kIrisFrames - m_nTicks : m_nTicks;
    const float k = 1.0f / 60.0f;
    // For a screen 800 wide, c = 0 gives r1 = 800 and r0 = 600, c = 30 gives 400 and 200, and c =
    // 60 brings both to about 0.
    const float r1 = (1.0f - static_cast<float>(c) * k) * static_cast<float>(W);
    const int r0 = std::max(static_cast<int>(r1 - static_cast<float>(W / 4)), 0);
    // Lies well past the corners, so the black ring covers the whole screen when the iris is shut.
    const int r2 = W + H;
    const float cx = static_cast<float>(W / 2), cy = static_cast<float>(H / 2);
    const float radii[kIrisRows] = {static_cast<float>(r0), r1, static_cast<float>(r2)};
    const ARGB colours[kIrisRows] = {0x00000000, 0xFF000000, 0xFF000000};
    MESH_VERTEX mesh[kIrisRows * kIrisColumns];
    // Three rings make two bands: clear to black from r0 to r1, then solid black out to r2.
    // Nothing is drawn inside r0, so the picture shows there.
    for (int row = 0; row < kIrisRows; ++row) {
        for (int j = 0; j < kIrisColumns; ++j) {
            // Steps of a 32nd of a turn: j = 32 gives 65/32 pi, one full turn after the 1/32 pi of
            // j = 0. The sine is subtracted below because y grows downwards.
            const float a = static_cast<float>(2 * j + 1) * static_cast<float>(M_PI) / 32.0f;
            MESH_VERTEX& v = mesh[row * kIrisColumns + j];
            v.x = cx + radii[row] * std::cos(a);
            v.y = cy - radii[row] * std::sin(a);
            v.color = colours[row];
        }
    }
    e.FillMesh(mesh, kIrisColumns, kIrisRows);
}

}  // namespace

// The caller owns the new screen.
CScreen* CreateDateScreen(CEngine* engine, const char* background) { return new CDateScreen(engine, background); }
