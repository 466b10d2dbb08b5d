// savedemo: draws the demo game's pictures of the save, load and log screens.
//
//   savedemo FOLDER
//
// Writes, below FOLDER (packed with demo/system/ into the "system" archive):
//   save/save.png, save/load.png
//                     800 x 600 backgrounds of the save and load screens: the
//                     title, six slot frames in two columns, the panel of the
//                     selected slot (thumbnail frame, speaker label), the
//                     page bar and the back button at rest
//   save/slot.png     350 x 64: the selected slot's lit frame
//   save/pages.png    400 x 32: the ten page buttons lit, 40 x 32 each
//   save/buttons.png  160 x 32: 前, 次 (36 x 32 each) and 戻る (88 x 32) lit
//   log/bg.png        800 x 600: the log's background (a veil with its panel)
//   log/voice.png     24 x 24: the mark of a page with a voice
//   log/back.png      100 x 32: 戻る lit
// The layouts that place them are demo/text/system/save/*.scn and
// demo/text/system/log/*.scn; the positions below follow them.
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
constexpr Rgb kInkTop{20, 26, 54}, kInkBottom{6, 8, 22};
constexpr Rgb kSilver{190, 198, 224}, kFaint{92, 100, 138}, kBright{236, 240, 255}, kLamp{246, 214, 140};
const char* const kFace = "ＭＳ 明朝";

// Slot frames: two columns of three, 350 x 64, from x 40 + 370 c and
// y 76 + 72 r (save.scn, load.scn).  The panel of the selected slot lies
// below them: the thumbnail (40-240 x 310-460) and the speaker and page
// text to its right, wide enough for a whole line of the page.
constexpr int kSlotLeft = 40, kSlotWidth = 350, kSlotColumnPitch = 370, kSlotTop = 76, kSlotPitch = 72,
              kSlotHeight = 64, kSlotRows = 3, kSlots = 6;
constexpr int kPanelTop = 298, kPanelBottom = 520;
// Page bar: ten 40 x 32 buttons from x 90, y 528; 前 at 40, 次 at 500; 戻る 680-768.
constexpr int kPageLeft = 90, kPageTop = 528, kPageW = 40, kPageH = 32;

// A rounded outline, bright (lit) or quiet.
void Outline(Canvas& c, double x0, double y0, double x1, double y1, bool lit) {
    c.Paint(RoundFrame(x0, y0, x1, y1, 6, lit ? 2.0 : 1.0), lit ? kLamp : kFaint, lit ? 240 : 150);
}

// A screen's title at the top-left, underlined.
void Heading(Canvas& c, TextPen& pen, const char* text) {
    pen.Draw(c, 40, 24, text, kBright, 240);
    c.Paint(Segment(40, 60, 760, 60, 1.0), kSilver, 120);
}

Canvas SlotScreen(TextPen& big, TextPen& small, const char* title) {
    Canvas c(kW, kH);
    c.Gradient(kInkTop, kInkBottom);  // the dark ground, lighter at the top
    Heading(c, big, title);
    for (int i = 0; i < kSlots; ++i) {
        const int left = kSlotLeft + i / kSlotRows * kSlotColumnPitch;
        const int top = kSlotTop + i % kSlotRows * kSlotPitch;
        c.Paint(RoundRect(left, top, left + kSlotWidth, top + kSlotHeight, 6), {14, 18, 40}, 200);
        Outline(c, left, top, left + kSlotWidth, top + kSlotHeight, false);
    }
    // The panel, the thumbnail's frame (the picture fills 40-240 x 310-460)
    // and the label over the speaker's name.
    c.Paint(RoundRect(28, kPanelTop, 772, kPanelBottom, 8), {10, 13, 32}, 150);
    Outline(c, 36, 306, 244, 464, false);
    small.Draw(c, 264, 308, "話している人", kFaint, 200);
    // The page bar at rest.
    for (int k = 0; k < 10; ++k) {
        const int x = kPageLeft + k * kPageW;
        Outline(c, x + 2, kPageTop + 2, x + kPageW - 2, kPageTop + kPageH - 2, false);
        small.DrawCentred(c, x + kPageW / 2.0, kPageTop + 7, std::to_string(k + 1).c_str(), kFaint, 220);
    }
    small.DrawCentred(c, 58, kPageTop + 7, "前", kFaint, 220);
    small.DrawCentred(c, 518, kPageTop + 7, "次", kFaint, 220);
    Outline(c, 680, kPageTop, 768, kPageTop + kPageH, false);
    small.DrawCentred(c, 724, kPageTop + 7, "戻る", kFaint, 220);
    return c;
}

Canvas LitSlot() {
    Canvas c(kSlotWidth, kSlotHeight);
    c.Paint(RoundRect(0, 0, c.Width(), c.Height(), 6), {70, 64, 44}, 110);
    Outline(c, 0.5, 0.5, c.Width() - 0.5, c.Height() - 0.5, true);
    return c;
}

Canvas LitPages(TextPen& small) {
    Canvas c(10 * kPageW, kPageH);
    for (int k = 0; k < 10; ++k) {
        const int x = k * kPageW;
        c.Paint(RoundRect(x + 2, 2, x + kPageW - 2, kPageH - 2, 6), {90, 78, 46}, 200);
        Outline(c, x + 2, 2, x + kPageW - 2, kPageH - 2, true);
        small.DrawCentred(c, x + kPageW / 2.0, 7, std::to_string(k + 1).c_str(), kBright, 240);
    }
    return c;
}

// 前 (0-36), 次 (36-72) and 戻る (72-160), lit.
Canvas LitButtons(TextPen& small) {
    Canvas c(160, kPageH);
    const struct {
        int x0, x1;
        const char* label;
    } buttons[] = {{0, 36, "前"}, {36, 72, "次"}, {72, 160, "戻る"}};
    for (const auto& b : buttons) {
        c.Paint(RoundRect(b.x0 + 1, 1, b.x1 - 1, kPageH - 1, 6), {90, 78, 46}, 200);
        Outline(c, b.x0 + 1, 1, b.x1 - 1, kPageH - 1, true);
        small.DrawCentred(c, (b.x0 + b.x1) / 2.0, 7, b.label, kBright, 240);
    }
    return c;
}

// The log: a veil over the scene and a panel with the title; the rows are
// the layout's (bg.scn, bg1.scn).
Canvas LogBackground(TextPen& big) {
    Canvas c(kW, kH);
    c.Paint(Rect(0, 0, kW, kH), kInkBottom, 150);
    c.Paint(RoundRect(24, 16, 784, 596, 10), kInkTop, 170);
    c.Paint(RoundFrame(24, 16, 784, 596, 10, 1.5), kSilver, 150);
    big.Draw(c, 40, 20, "ログ", kBright, 235);
    return c;
}

// A small speaker with two sound arcs.
Canvas VoiceMark() {
    Canvas c(24, 24);
    c.Paint(Polygon({{3, 9}, {8, 9}, {13, 4}, {13, 20}, {8, 15}, {3, 15}}), kLamp, 235);
    auto arc = [](double r) {
        return Minus(Minus(Ellipse(13, 12, r + 1.5, r + 1.5), Ellipse(13, 12, r, r)), Rect(0, 0, 15, 24));
    };
    c.Paint(arc(4), kLamp, 220);
    c.Paint(arc(8), kLamp, 180);
    return c;
}

Canvas LitBack(TextPen& small) {
    Canvas c(100, 32);
    c.Paint(RoundRect(1, 1, 99, 31, 6), {90, 78, 46}, 200);
    Outline(c, 1, 1, 99, 31, true);
    small.DrawCentred(c, 50, 7, "戻る", kBright, 240);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: savedemo FOLDER\n");
        return 2;
    }
    const fs::path out = argv[1];
    TextPen big(kFace, 24);
    TextPen small(kFace, 16);
    if (!small.HasFace()) std::fprintf(stderr, "savedemo: no Japanese face; the labels stay empty\n");

    std::vector<Output> outputs;
    outputs.push_back({out / "save" / "save.png", SlotScreen(big, small, "セーブ")});
    outputs.push_back({out / "save" / "load.png", SlotScreen(big, small, "ロード")});
    outputs.push_back({out / "save" / "slot.png", LitSlot()});
    outputs.push_back({out / "save" / "pages.png", LitPages(small)});
    outputs.push_back({out / "save" / "buttons.png", LitButtons(small)});
    outputs.push_back({out / "log" / "bg.png", LogBackground(big)});
    outputs.push_back({out / "log" / "voice.png", VoiceMark()});
    outputs.push_back({out / "log" / "back.png", LitBack(small)});
    return WriteAll("savedemo", outputs) ? 0 : 1;
}
