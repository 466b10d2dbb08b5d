// bgdemo: draws the demo game's background picture: the old mansion on its
// hill under a misty night sky.
//
//   bgdemo GAME_FOLDER
//
// Writes GAME_FOLDER/bg/mansion.png, 800 x 600 (the demo's screen), opaque.
// Everything is drawn from shapes, so the same program always gives the same
// file.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tools/DrawCanvas.h"

namespace fs = std::filesystem;
using namespace draw;

namespace {

constexpr int kW = 800, kH = 600;
constexpr Rgb kSkyTop{12, 14, 38}, kSkyLow{58, 64, 104};
constexpr Rgb kHill{18, 22, 40}, kHouse{10, 11, 24}, kRoof{6, 7, 16};
constexpr Rgb kMoon{232, 230, 210}, kMist{176, 184, 214}, kWindow{40, 44, 72};

Canvas DrawBackground() {
    Canvas c(kW, kH);
    c.Gradient(kSkyTop, kSkyLow);
    // The moon with a faint halo.
    c.Paint(Ellipse(620, 110, 70, 70), kMoon, 24);
    c.Paint(Ellipse(620, 110, 38, 38), kMoon);
    // The hill and the mansion on it: a hall with two wings, a steep roof
    // and a tower.
    c.Paint(Ellipse(400, 760, 620, 330), kHill);
    c.Paint(Rect(250, 300, 550, 450), kHouse);
    c.Paint(Rect(180, 340, 260, 450), kHouse);
    c.Paint(Rect(540, 340, 620, 450), kHouse);
    c.Paint(Polygon({{235, 300}, {400, 210}, {565, 300}}), kRoof);
    c.Paint(Polygon({{170, 340}, {220, 305}, {270, 340}}), kRoof);
    c.Paint(Polygon({{530, 340}, {580, 305}, {630, 340}}), kRoof);
    c.Paint(Rect(455, 190, 500, 300), kHouse);
    c.Paint(Polygon({{448, 190}, {477, 140}, {507, 190}}), kRoof);
    // Unlit windows in two rows, and the door.
    for (int i = 0; i < 6; ++i) {
        const double x = 275 + i * 45;
        c.Paint(RoundRect(x, 320, x + 22, 356, 8), kWindow);
        if (i != 2 && i != 3) c.Paint(RoundRect(x, 380, x + 22, 416, 8), kWindow);
    }
    c.Paint(RoundRect(378, 385, 422, 450, 16), kRoof);
    // Bands of mist over the foot of the hill.
    for (int i = 0; i < 4; ++i) {
        const double y = 430 + i * 45;
        c.Paint(Ellipse(200 + i * 130, y, 420, 34), kMist, 34 + i * 8);
    }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bgdemo GAME_FOLDER\n");
        return 2;
    }
    return WriteAll("bgdemo", {{fs::path(argv[1]) / "bg" / "mansion.png", DrawBackground()}}) ? 0 : 1;
}
