// Draws the pictures and animations of the screens the special calls open
// (timer choice, date display, meter, verb icons and targets, riddle grid,
// word-entry panels) into FOLDER, the generated part of the demo's "system"
// archive:
//   TimerSelect/bg.png, option.png, digits.png, glow.png, clock.png, hands.png,
//   TimerSelect/bg.anm, analog.anm
//                     the timer panel, the highlight of an option, the digit
//                     cells, the pulsing glow and the clock with its hands
//   date/day0.png .. day31.png, month.png, day.png, bg.png
//                     the numbers and signs of the date screen, its backdrop
//   tolvaring/meter.png, gauge.png, gauge2.png, mugs.png, culprit.png
//                     the meter panel, its two gauges, the face cells and the
//                     culprit button
// The layouts that place them are demo/text/system/<folder>/*.scn; the sizes
// and positions below follow them.  Everything is drawn from shapes and the
// installed Japanese gothic face, so the same program always gives the same
// files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/DrawCanvas.h"

namespace fs = std::filesystem;
using namespace draw;

namespace {

constexpr Rgb kInkBlue{20, 28, 54}, kSlate{44, 56, 92};  // panels
constexpr Rgb kSilver{206, 214, 236};                    // borders and labels
constexpr Rgb kGold{246, 206, 120};                      // highlights
constexpr Rgb kRose{232, 112, 128};                      // warnings, the second gauge
constexpr Rgb kPaper{250, 250, 255};
constexpr Rgb kShadow{0, 0, 0};
const char* const kFace = "ＭＳ ゴシック";

// A translucent card: a dark fill, a bright rim and a thin inner rule.
void Card(Canvas& c, double x0, double y0, double x1, double y1, double r, int fill = 200) {
    c.Paint(RoundRect(x0, y0, x1, y1, r), kInkBlue, fill);
    c.Paint(RoundFrame(x0, y0, x1, y1, r, 2.0), kSilver, 200);
    c.Paint(RoundFrame(x0 + 5, y0 + 5, x1 - 5, y1 - 5, std::max(r - 5, 1.0), 0.8), kSilver, 70);
}

// A text with a soft dark shadow one pixel down and right.
void ShadowText(Canvas& c, TextPen& pen, double cx, double y, const std::string& text, Rgb colour) {
    pen.DrawCentred(c, cx + 1.5, y + 1.5, text, kShadow, 150);
    pen.DrawCentred(c, cx, y, text, colour);
}

// ---- TimerSelect: the panel (bg.scn places everything on 800 x 600) ----
constexpr int kTimerX0 = 180, kTimerY0 = 120, kTimerX1 = 620, kTimerY1 = 460;

Canvas TimerPanel(TextPen& label) {
    Canvas c(800, 600);
    Card(c, kTimerX0, kTimerY0, kTimerX1, kTimerY1, 14);
    label.DrawCentred(c, 400, kTimerY0 + 10, "制限時間内に選べ", kSilver);
    // The point between the seconds and the tenths (digit items at 400-522, 176-216).
    c.Paint(Ellipse(461, 210, 2.6, 2.6), kPaper);
    return c;
}

Canvas OptionHighlight() {
    Canvas c(360, 44);
    c.Paint(RoundRect(0.5, 0.5, 359.5, 43.5, 10), kGold, 70);
    c.Paint(RoundFrame(0.5, 0.5, 359.5, 43.5, 10, 2.0), kGold, 230);
    return c;
}

// Ten cells of 28 x 40, the digits 0 to 9.
Canvas DigitCells(TextPen& digits) {
    Canvas c(280, 40);
    for (int d = 0; d < 10; ++d) ShadowText(c, digits, 28 * d + 14, 2, std::to_string(d), kPaper);
    return c;
}

// Two cells of 440 x 16: a faint band under the panel's title, dim and bright.
Canvas GlowCells() {
    Canvas c(880, 16);
    for (int k = 0; k < 2; ++k) c.Paint(RoundRect(440 * k + 60, 4, 440 * k + 380, 12, 4), kGold, k == 0 ? 40 : 110);
    return c;
}

std::string GlowAnm() {
    std::string s = "SIZE 800 600\n";
    for (int k = 0; k < 2; ++k) {
        s += "FRAME\nTIME 30\n";
        if (k == 0) s += "LOOP\n";
        s += "SPRITE\nFILE glow.png\nSRC " + std::to_string(440 * k) + " 0\nSIZE 440 16\nDEST " +
             std::to_string(kTimerX0) + " " + std::to_string(kTimerY0 + 32) + "\nSPRITE END\nFRAME END\n";
    }
    return s;
}

constexpr int kClock = 96, kHandCells = 12;

Canvas ClockFace() {
    Canvas c(kClock, kClock);
    const double h = kClock / 2.0;
    c.Paint(Ellipse(h, h, h - 2, h - 2), kSlate, 230);
    c.Paint(Minus(Ellipse(h, h, h - 2, h - 2), Ellipse(h, h, h - 5, h - 5)), kSilver);
    for (int k = 0; k < 12; ++k) {
        const double a = k * M_PI / 6;
        c.Paint(Segment(h + std::sin(a) * (h - 10), h - std::cos(a) * (h - 10), h + std::sin(a) * (h - 16),
                        h - std::cos(a) * (h - 16), k % 3 == 0 ? 3.0 : 1.5),
                kSilver);
    }
    return c;
}

// Twelve cells of the hand, a full turn in twelfths; a red sector shows the
// time used.
Canvas HandCells() {
    Canvas c(kClock * kHandCells, kClock);
    const double h = kClock / 2.0;
    for (int k = 0; k < kHandCells; ++k) {
        const double x0 = kClock * k, a = k * 2 * M_PI / kHandCells;
        const Box box{kClock * k, 0, kClock * (k + 1), kClock};
        if (k > 0)
            c.Paint(
                [=](double x, double y) {
                    const double dx = x - x0 - h, dy = y - h;
                    if (dx * dx + dy * dy > (h - 8) * (h - 8)) return false;
                    double t = std::atan2(dx, -dy);
                    if (t < 0) t += 2 * M_PI;
                    return t <= a;
                },
                kRose, 90, box);
        c.Paint(Segment(x0 + h, h, x0 + h + std::sin(a) * (h - 14), h - std::cos(a) * (h - 14), 3.0), kGold, 255, box);
        c.Paint(Ellipse(x0 + h, h, 4, 4), kGold, 255, box);
    }
    return c;
}

std::string ClockAnm() {
    const std::string dest = "DEST " + std::to_string(kTimerX0 + 30) + " " + std::to_string(kTimerY0 + 40) + "\n";
    std::string s = "SIZE 800 600\n";
    for (int k = 0; k < kHandCells; ++k) {
        s += "FRAME\nTIME 10\n";
        s += "SPRITE\nFILE clock.png\nSIZE 96 96\n" + dest + "SPRITE END\n";
        s += "SPRITE\nFILE hands.png\nSRC " + std::to_string(kClock * k) + " 0\nSIZE 96 96\n" + dest +
             "SPRITE END\nFRAME END\n";
    }
    return s;
}

// ---- date: 128 x 128 numbers and signs, and the backdrop ----
Canvas DateCell(TextPen& pen, const std::string& text) {
    Canvas c(128, 128);
    ShadowText(c, pen, 64, 20, text, kPaper);
    return c;
}

Canvas DateBackdrop() {
    Canvas c(800, 600);
    const auto sky = [](double, double y) {
        const double t = y / 600;
        return Rgb{static_cast<int>(18 + 30 * t), static_cast<int>(22 + 18 * t), static_cast<int>(48 + 20 * t)};
    };
    c.Shade(Rect(0, 0, 800, 600), sky, 255, Box{0, 0, 800, 600});
    // A pale crescent (the sky cut out of a full moon) and a ridge of hills.
    c.Paint(Ellipse(620, 150, 70, 70), kPaper, 220);
    c.Shade(Ellipse(652, 132, 62, 62), sky, 255, Box{560, 40, 720, 220});
    c.Paint([](double x, double y) { return y > 380 + 40 * std::sin(x / 90) + 20 * std::sin(x / 37); }, kSlate, 255);
    c.Paint(Rect(0, 420, 800, 600), Rgb{14, 16, 30}, 140);
    return c;
}

// ---- tolvaring: the meter (meter.scn and meter1.scn, panel at 560-784, 16-136) ----
Canvas MeterPanel() {
    Canvas c(224, 120);
    Card(c, 0.5, 0.5, 223.5, 119.5, 10, 190);
    c.Paint(RoundRect(11, 33, 133, 47, 6), kShadow, 120);  // the gauge's groove
    return c;
}

Canvas Gauge(Rgb colour) {
    Canvas c(120, 12);
    c.Shade(
        RoundRect(0, 0, 120, 12, 5), [&](double x, double) { return Mix(colour, kPaper, 0.4 - x / 400); }, 255,
        Box{0, 0, 120, 12});
    return c;
}

// Four face cells of 64 x 64: calm, doubtful, sure and caught.
Canvas MugCells() {
    Canvas c(256, 64);
    for (int k = 0; k < 4; ++k) {
        const double cx = 64 * k + 32;
        const Box box{64 * k, 0, 64 * (k + 1), 64};
        c.Paint(Ellipse(cx, 34, 24, 26), Rgb{236, 206, 182}, 255, box);
        c.Paint(Ellipse(cx, 14, 26, 12), Rgb{52, 40, 44}, 255, box);
        for (int side : {-1, 1}) c.Paint(Ellipse(cx + side * 9, 32, 3, k == 3 ? 1 : 3.5), kInkBlue, 255, box);
        const double bend = (1 - k) * 3.0;
        c.Paint(Polygon({{cx - 8, 46}, {cx, 46 + bend}, {cx + 8, 46}, {cx, 47 + bend}}), kRose, 255, box);
        if (k >= 2) c.Paint(RoundFrame(64 * k + 1, 1, 64 * k + 63, 63, 8, 2), kRose, 230, box);
    }
    return c;
}

Canvas CulpritButton(TextPen& small, bool lit) {
    Canvas c(72, 24);
    c.Paint(RoundRect(0.5, 0.5, 71.5, 23.5, 6), lit ? kRose : kSlate, lit ? 230 : 160);
    small.DrawCentred(c, 36, 5, "犯人", lit ? kPaper : kSilver);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: callsdemo FOLDER\n");
        return 2;
    }
    const fs::path out = argv[1];
    TextPen label(kFace, 18);
    TextPen small(kFace, 13);
    TextPen digits(kFace, 34);
    TextPen big(kFace, 88);
    if (!label.HasFace()) std::fprintf(stderr, "callsdemo: no Japanese face; the labels stay empty\n");

    std::vector<Output> outputs;
    const fs::path timer = out / "TimerSelect", date = out / "date", tolvaring = out / "tolvaring";
    outputs.push_back({timer / "bg.png", TimerPanel(label)});
    outputs.push_back({timer / "option.png", OptionHighlight()});
    outputs.push_back({timer / "digits.png", DigitCells(digits)});
    outputs.push_back({timer / "glow.png", GlowCells()});
    outputs.push_back({timer / "clock.png", ClockFace()});
    outputs.push_back({timer / "hands.png", HandCells()});
    for (int n = 0; n <= 31; ++n)
        outputs.push_back({date / ("day" + std::to_string(n) + ".png"), DateCell(big, std::to_string(n))});
    outputs.push_back({date / "month.png", DateCell(big, "月")});
    outputs.push_back({date / "day.png", DateCell(big, "日")});
    outputs.push_back({date / "bg.png", DateBackdrop()});
    outputs.push_back({tolvaring / "meter.png", MeterPanel()});
    outputs.push_back({tolvaring / "gauge.png", Gauge(kGold)});
    outputs.push_back({tolvaring / "gauge2.png", Gauge(kRose)});
    outputs.push_back({tolvaring / "mugs.png", MugCells()});
    outputs.push_back({tolvaring / "culprit.png", CulpritButton(small, false)});
    outputs.push_back({tolvaring / "culprit_lit.png", CulpritButton(small, true)});
    return WriteAll("callsdemo", outputs, {{timer / "bg.anm", GlowAnm()}, {timer / "analog.anm", ClockAnm()}}) ? 0 : 1;
}
