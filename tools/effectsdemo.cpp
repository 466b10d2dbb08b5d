// effectsdemo: draws the pictures of the demo's screen-effect scene: the snow
// flake and the sheet of turning cherry petals the particle effects read, and
// the snowy garden the scene changes to.
//
//   effectsdemo SYSTEM_FOLDER GAME_FOLDER
//
// Writes SYSTEM_FOLDER/particle/snow.png (32 x 32: one flake in the cell at
// the top left), SYSTEM_FOLDER/particle/sakura.png (256 x 256: 16 x 16 cells
// of 16 x 16, cell c the petal turned and tumbled c / 256 of its cycle) and
// GAME_FOLDER/bg/garden.png (800 x 600, opaque).  Everything is drawn from
// shapes, so the same program always gives the same files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include "tools/DrawCanvas.h"

namespace fs = std::filesystem;
using namespace draw;

namespace {

constexpr double kPi = std::numbers::pi;

// A soft round flake: a bright core in a fading halo.
Canvas DrawSnow() {
    Canvas c(32, 32);
    constexpr Rgb kFlake{250, 252, 255};
    for (int ring = 0; ring < 4; ++ring) c.Paint(Ellipse(16, 16, 15.5 - ring * 2, 15.5 - ring * 2), kFlake, 56);
    c.Paint(Ellipse(16, 16, 8, 8), kFlake);
    return c;
}

// One petal in a 16 x 16 cell: an oval with a notch at its tip, turned by
// angle and narrowed by tumble (0..1) as it rolls over.
Shape Petal(double cx, double cy, double angle, double tumble) {
    const double ca = std::cos(angle), sa = std::sin(angle);
    const double narrow = std::max(tumble, 0.15);
    return [=](double x, double y) {
        const double dx = x - cx, dy = y - cy;
        const double u = (dx * ca + dy * sa) / narrow, v = -dx * sa + dy * ca;
        const bool oval = (u * u) / 16.0 + (v * v) / 42.0 <= 1.0;
        const bool notch = std::abs(u) < 1.2 && v < -4.6;
        return oval && !notch;
    };
}

Canvas DrawSakura() {
    Canvas c(256, 256);
    constexpr Rgb kEdge{236, 150, 178}, kHeart{255, 214, 226};
    for (int cell = 0; cell < 256; ++cell) {
        const int x0 = (cell % 16) * 16, y0 = (cell / 16) * 16;
        const double turn = cell * 2 * kPi / 256;
        const double tumble = std::abs(std::cos(turn * 2));
        const Box box{x0, y0, x0 + 16, y0 + 16};
        c.Paint(Petal(x0 + 8, y0 + 8, turn, tumble), kEdge, 255, box);
        c.Paint(Petal(x0 + 8, y0 + 8, turn, tumble * 0.6), kHeart, 200, box);
    }
    return c;
}

// The garden under snow at dawn: a pale sky, the mansion far off, a bare
// tree and the white ground.
Canvas DrawGarden() {
    constexpr int kW = 800, kH = 600;
    Canvas c(kW, kH);
    constexpr Rgb kSkyTop{70, 84, 120}, kSkyLow{196, 190, 206}, kSnow{232, 236, 246}, kShade{178, 188, 212};
    constexpr Rgb kFar{96, 100, 126}, kTree{40, 34, 44};
    c.Shade(
        Rect(0, 0, kW, kH), [](double, double y) { return Mix(kSkyTop, kSkyLow, std::min(y / 420.0, 1.0)); }, 255,
        Box{0, 0, kW, kH});
    // The mansion, small and grey behind the garden.
    c.Paint(Rect(470, 300, 640, 380), kFar);
    c.Paint(Polygon({{458, 300}, {555, 248}, {652, 300}}), kFar);
    c.Paint(Rect(585, 236, 608, 300), kFar);
    // Snowy ground in two drifts.
    c.Paint(Ellipse(260, 700, 700, 330), kShade);
    c.Paint(Ellipse(560, 760, 640, 330), kSnow);
    // The bare tree: a trunk and forked branches with snow on them.
    c.Paint(Polygon({{150, 560}, {176, 300}, {196, 300}, {214, 560}}), kTree);
    const double branches[][5] = {{184, 330, 90, 200, 9},  {186, 360, 290, 230, 8}, {120, 240, 70, 170, 5},
                                  {250, 270, 320, 210, 5}, {186, 300, 200, 150, 7}, {196, 190, 240, 120, 4}};
    for (const auto& b : branches) c.Paint(Segment(b[0], b[1], b[2], b[3], b[4]), kTree);
    for (const auto& b : branches) c.Paint(Segment(b[0], b[1] - 3, b[2], b[3] - 3, b[4] * 0.45), kSnow, 220);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: effectsdemo SYSTEM_FOLDER GAME_FOLDER\n");
        return 2;
    }
    const fs::path system = argv[1], game = argv[2];
    return WriteAll("effectsdemo", {{system / "particle" / "snow.png", DrawSnow()},
                                    {system / "particle" / "sakura.png", DrawSakura()},
                                    {game / "bg" / "garden.png", DrawGarden()}})
               ? 0
               : 1;
}
