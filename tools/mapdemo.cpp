// mapdemo: draws the pictures of the demo's mansion map: the floor plan in
// four lights (morning, noon, evening, night), the highlight frames and the
// lit floors of the rooms, their name plates, the message box, the action
// point mark and the two quick buttons; and the girl as a small figure who
// stands in a room of the map and blinks (map/sayo.anm with map/sayo.png).
//
//   mapdemo FOLDER
//
// Writes FOLDER/map/*.png and FOLDER/map/sayo.anm; the layouts that place the
// pictures are demo/text/system/map/hall_*.scn, the schedule that puts the
// figure in a room is demo/text/scenario/map/mansion.csv.  Everything is
// drawn from shapes, so the same program always gives the same files.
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

// The quick buttons' places (hall_*.scn): their pictures show only under the
// mouse, so the floor keeps a faint mark of each where it can be found.
void QuickMarks(Canvas& c, TextPen& labels) {
    const std::pair<int, const char*> marks[] = {{40, "Qセーブ"}, {150, "Qロード"}};
    for (const auto& [x, label] : marks) {
        c.Paint(RoundFrame(x + 0.5, 552.5, x + 99.5, 579.5, 8, 1.5), kInk, 90);
        labels.DrawCentred(c, x + 50, (552 + 580 - labels.Em()) / 2.0 - 1, label, kInk, 90);
    }
}

// The floor plan under a light: walls, doors, the garden's paths.
Canvas Floor(Rgb light, TextPen& pen, TextPen& labels) {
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
    QuickMarks(c, labels);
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

// The standing figure: two cells of kPersonW x kPersonH side by side, eyes
// open and closed; she stands on the bottom edge of her cell.
constexpr int kPersonW = 48, kPersonH = 104;
constexpr Rgb kSkin{252, 226, 206}, kHair{92, 58, 44}, kDress{70, 96, 176}, kCollar{240, 240, 248};

Canvas Person() {
    Canvas c(2 * kPersonW, kPersonH);
    for (int cell = 0; cell < 2; ++cell) {
        const double o = cell * kPersonW, cx = o + kPersonW / 2.0;
        const Box box{cell * kPersonW, 0, (cell + 1) * kPersonW, kPersonH};
        c.Paint([=](double x, double y) { return y > 22 && y < 62 && std::abs(x - cx) < 15 - (y - 22) * 0.05; }, kHair,
                255, box);  // long hair down the back
        c.Paint(
            [=](double x, double y) {  // a widening skirt
                if (y < 36 || y > 94) return false;
                return std::abs(x - cx) < 8 + (y - 36) * 0.24;
            },
            kDress, 255, box);
        c.Paint(Polygon({{cx - 8, 36}, {cx + 8, 36}, {cx, 44}}), kCollar, 255, box);
        for (double side : {-1.0, 1.0}) {
            c.Paint(Segment(cx + side * 9, 40, cx + side * 12, 62, 4.5), kDress, 255, box);  // sleeves
            c.Paint(Ellipse(cx + side * 12, 64, 2.6, 2.6), kSkin, 255, box);                 // hands
            c.Paint(Rect(cx + side * 4 - 2, 93, cx + side * 4 + 2, 101), kSkin, 255, box);   // legs
            c.Paint(Ellipse(cx + side * 4.5, 101.5, 3.5, 2), {60, 40, 36}, 255, box);        // shoes
        }
        c.Paint(Rect(cx - 3, 28, cx + 3, 37), kSkin, 255, box);  // neck
        c.Paint(Ellipse(cx, 18, 12.5, 13.5), kHair, 255, box);
        c.Paint(Ellipse(cx, 20, 10, 11), kSkin, 255, box);  // face
        c.Paint([=](double x, double y) { return Ellipse(cx, 14, 12, 9)(x, y) && y < 16 + std::sin((x - o) / 2.5); },
                kHair, 255, box);  // bangs
        for (double side : {-1.0, 1.0}) {
            if (cell == 0)
                c.Paint(Ellipse(cx + side * 4.5, 21, 1.7, 2.4), {40, 28, 30}, 255, box);
            else
                c.Paint(Rect(cx + side * 4.5 - 2, 21.5, cx + side * 4.5 + 2, 22.7), {40, 28, 30}, 255, box);
            c.Paint(Ellipse(cx + side * 7, 25, 2, 1), {248, 196, 190}, 255, box);  // cheeks
        }
        c.Paint(Rect(cx - 1.5, 26.5, cx + 1.5, 27.3), {200, 90, 96}, 255, box);  // mouth
    }
    return c;
}

// Eyes open for 150 ticks, closed for 8, looping.
std::string PersonAnm() {
    std::string s = "SIZE " + std::to_string(kPersonW) + " " + std::to_string(kPersonH) + "\n";
    for (int cell = 0; cell < 2; ++cell) {
        s += "FRAME\nTIME " + std::string(cell == 0 ? "150" : "8") + "\n";
        if (cell == 0) s += "LOOP\n";
        s += "SPRITE\nFILE sayo.png\nSRC " + std::to_string(cell * kPersonW) + " 0\nSIZE " + std::to_string(kPersonW) +
             " " + std::to_string(kPersonH) + "\nDEST 0 0\nSPRITE END\nFRAME END\n";
    }
    return s;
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
        outputs.push_back({out / ("floor" + std::to_string(i) + ".png"), Floor(lights[i], names, labels)});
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
    outputs.push_back({out / "sayo.png", Person()});
    return WriteAll("mapdemo", outputs, {{out / "sayo.anm", PersonAnm()}}) ? 0 : 1;
}
