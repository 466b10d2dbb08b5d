// mapdemo: draws the pictures of the demo's mansion map: the floor plan in
// four lights (morning, noon, evening, night), the highlight frames and the
// lit floors of the rooms, their name plates, the message box, the action
// point mark and the two quick buttons.
//
//   mapdemo FOLDER
//
// Writes FOLDER/map/*.png; the layouts that place them are
// demo/text/system/map/hall_*.scn.  Everything is drawn from shapes, so the
// same program always gives the same files.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/DrawCanvas.h"

namespace fs = std::filesystem;
using namespace draw;

namespace {

constexpr int kW = 800, kH = 600;
const char* const kFace = "ＭＳ 明朝";

struct Room {
    const char* name;  // CP932, as the layouts name the places
    int x0, y0, x1, y1;
};
// The places of hall_*.scn, in the same places.
const Room kRooms[] = {
    {"書斎", 60, 160, 300, 330},
    {"広間", 300, 160, 500, 400},
    {"食堂", 500, 160, 740, 330},
    {"庭", 160, 420, 640, 540},
};

constexpr Rgb kInk{200, 190, 160}, kGold{240, 210, 130}, kDark{14, 16, 30}, kMist{176, 184, 214};

// The floor plan under a light: walls, doors, the garden's paths.
Canvas Floor(Rgb light, TextPen& pen) {
    Canvas c(kW, kH);
    c.Shade(
        Rect(0, 0, kW, kH), [&](double, double y) { return Mix(kDark, light, 0.25 + 0.25 * y / kH); }, 255,
        Box{0, 0, kW, kH});
    for (const Room& r : kRooms) {
        const bool garden = r.y0 >= 400;
        c.Paint(RoundRect(r.x0 + 4, r.y0 + 4, r.x1 - 4, r.y1 - 4, garden ? 30 : 4),
                garden ? Mix({30, 60, 40}, light, 0.2) : Mix({60, 48, 40}, light, 0.3));
        c.Paint(RoundFrame(r.x0 + 4, r.y0 + 4, r.x1 - 4, r.y1 - 4, garden ? 30 : 4, 3), kInk, 200);
        pen.DrawCentred(c, (r.x0 + r.x1) / 2.0, (r.y0 + r.y1) / 2.0 - pen.Em() / 2.0, r.name, kInk, 120);
    }
    // The doors between the rooms and the path down to the garden.
    c.Paint(Rect(296, 220, 304, 270), kDark);
    c.Paint(Rect(496, 220, 504, 270), kDark);
    c.Paint(Rect(375, 396, 425, 424), Mix({90, 80, 60}, light, 0.3));
    return c;
}

// One sheet of the screen's size with a shape at every room, so each place
// item takes its own part (SRC = its corner).
template <class PaintRoom>
Canvas Sheet(PaintRoom paint) {
    Canvas c(kW, kH);
    for (const Room& r : kRooms) paint(c, r);
    return c;
}

Canvas Plate(double w, double h, int alpha) {
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    c.Paint(RoundRect(0.5, 0.5, w - 0.5, h - 0.5, 8), {22, 26, 56}, alpha);
    c.Paint(RoundFrame(0.5, 0.5, w - 0.5, h - 0.5, 8, 1.5), kMist, 200);
    return c;
}

Canvas Button(TextPen& pen, const char* label) {
    Canvas c = Plate(100, 28, 230);
    pen.DrawCentred(c, 50, (28 - pen.Em()) / 2.0 - 1, label, kGold);
    return c;
}

Canvas ApMark() {
    Canvas c(24, 24);
    c.Paint(Polygon({{12, 1}, {23, 12}, {12, 23}, {1, 12}}), kGold);
    c.Paint(Polygon({{12, 6}, {18, 12}, {12, 18}, {6, 12}}), {120, 90, 40});
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mapdemo FOLDER\n");
        return 2;
    }
    const fs::path out = fs::path(argv[1]) / "map";
    TextPen names(kFace, 20);
    TextPen labels(kFace, 14);
    if (!names.HasFace()) std::fprintf(stderr, "mapdemo: no Japanese face; the names stay empty\n");

    std::vector<Output> outputs;
    const Rgb lights[4] = {{200, 190, 170}, {230, 230, 220}, {230, 140, 80}, {50, 60, 120}};
    for (int i = 0; i < 4; ++i)
        outputs.push_back({out / ("floor" + std::to_string(i) + ".png"), Floor(lights[i], names)});
    outputs.push_back({out / "hilite.png", Sheet([](Canvas& c, const Room& r) {
                           c.Paint(RoundFrame(r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1, 6, 5), kGold, 230);
                       })});
    outputs.push_back({out / "lit.png", Sheet([](Canvas& c, const Room& r) {
                           c.Paint(RoundRect(r.x0 + 7, r.y0 + 7, r.x1 - 7, r.y1 - 7, 4), {255, 220, 150}, 70);
                       })});
    outputs.push_back({out / "names.png", Sheet([&](Canvas& c, const Room& r) {
                           c.Put(Plate(100, 30, 220), r.x0 + 10, r.y0 + 10);
                           names.DrawCentred(c, r.x0 + 60, r.y0 + 10 + (30 - names.Em()) / 2.0 - 1, r.name, kGold);
                       })});
    outputs.push_back({out / "msgbox.png", Plate(720, 110, 210)});
    outputs.push_back({out / "ap.png", ApMark()});
    outputs.push_back({out / "qsave.png", Button(labels, "Qセーブ")});
    outputs.push_back({out / "qload.png", Button(labels, "Qロード")});
    return WriteAll("mapdemo", outputs) ? 0 : 1;
}
