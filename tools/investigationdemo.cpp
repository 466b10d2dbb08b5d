// Draws the pictures of the investigation screens into FOLDER, the generated
// part of the demo's "system" archive:
//   tolvaring/icons.png, icons_small.png   the sixteen verb icons (64 and 28 pixels)
//   tolvaring/iconframe.png, iconframe_off.png, iconbar.png
//                     the chosen and the other icon frames, the icon bar
//   tolvaring/target.png, prev.png, next.png
//                     the target panel and its two buttons
//   riddle/bg.png, cursor.png, btn_*.png   the riddle grid, its cursor and buttons
//   vd/input.png, kana.png, list.png, and the buttons and toggles of each
//                     the word-entry panels
// The layouts that place them are demo/text/system/{tolvaring,riddle,vd}/*.scn;
// the sizes and positions below follow them.  Everything is drawn from shapes
// and the installed Japanese gothic face, so the same program always gives the
// same files.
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

constexpr Rgb kNavy{24, 30, 58}, kSteel{70, 84, 128};
constexpr Rgb kFrost{214, 222, 244};
// Amber stands for the chosen or lit state on frames, cursors and buttons, and it also draws the
// arrows; resting plates are navy or steel with a frost rim.
constexpr Rgb kAmberLit{250, 196, 96};
constexpr Rgb kSnow{255, 255, 255};
constexpr Rgb kCharcoal{30, 30, 36};
const char* const kFace = "ＭＳ ゴシック";

// The first character of each verb, drawn on its icon.
const char* const kVerbMarks[16] = {"見", "移", "話", "押", "取", "開", "触", "殴",
                                    "キ", "噛", "揉", "撃", "舐", "地", "手", "字"};

// The rim goes on after the fill and along the same rectangle, at a fixed alpha of 210, so the
// edge stays equally strong on faint and on dense plates. Callers pass corners half a pixel inside
// the canvas, such as 0.5 to 149.5 for a width of 150.
void Plate(Canvas& c, double x0, double y0, double x1, double y1, double r, Rgb fill, int alpha, Rgb rim) {
    c.Paint(RoundRect(x0, y0, x1, y1, r), fill, alpha);
    c.Paint(RoundFrame(x0, y0, x1, y1, r, 1.5), rim, 210);
}

// A sheet of sixteen square cells, each a round badge with the verb's mark.
Canvas IconSheet(TextPen& pen, int cell) {
    // The cells lie in one row, so cell k starts at x = k * cell: the 64-pixel sheet is 1024 x 64
    // and its tenth icon (k = 9) starts at 576.
    Canvas c(cell * 16, cell);
    for (int k = 0; k < 16; ++k) {
        const double cx = cell * k + cell / 2.0, h = cell / 2.0;
        const Box box{cell * k, 0, cell * (k + 1), cell};
        // The last cell alone has the steel ground; the other fifteen are navy.
        c.Paint(Ellipse(cx, h, h - 2, h - 2), k == 15 ? kSteel : kNavy, 235, box);
        // Taking the smaller disc from the larger leaves a ring two pixels wide at either cell
        // size: radii 30 and 28 for cells of 64, 12 and 10 for cells of 28.
        c.Paint(Minus(Ellipse(cx, h, h - 2, h - 2), Ellipse(cx, h, h - 4, h - 4)), kFrost, 230, box);
        // The y given is the top of the text; 0.55 of an em instead of half lifts the mark
        // slightly above the middle. For a 30-pixel em in a 64 cell it is 32 - 16.5 = 15.5.
        pen.DrawCentred(c, cx, h - pen.Em() * 0.55, kVerbMarks[k], kSnow);
    }
    return c;
}

// The chosen and the other frame both come from here with the same side, so exchanging one for the
// other moves nothing.
Canvas Frame(int side, Rgb colour, int alpha) {
    Canvas c(side, side);
    c.Paint(RoundFrame(0.5, 0.5, side - 0.5, side - 0.5, 10, 3), colour, alpha);
    return c;
}

Canvas IconBar() {
    Canvas c(736, 96);
    Plate(c, 0.5, 0.5, 735.5, 95.5, 14, kNavy, 180, kFrost);
    return c;
}

Canvas TargetPanel() {
    Canvas c(150, 36);
    Plate(c, 0.5, 0.5, 149.5, 35.5, 8, kNavy, 220, kFrost);
    return c;
}

Canvas Arrow(bool right) {
    Canvas c(22, 24);
    // The sign mirrors the triangle about the middle, x = 11: the right arrow has its base at 7
    // and its tip at 16, the left one its base at 15 and its tip at 6.
    const double s = right ? 1 : -1;
    c.Paint(RoundRect(0.5, 0.5, 21.5, 23.5, 5), kAmberLit, 90);
    c.Paint(Polygon({{11 - 4 * s, 6}, {11 + 5 * s, 12}, {11 - 4 * s, 18}}), kAmberLit);
    return c;
}

// ---- riddle: the grid of 17 x 5 hiragana at (128, 136)-(672, 316) ----
// The board ends above the message window (top 425), whose question shows under it.
const char* const kRiddleGrid[5] = {"ぱばだざがゃぁわらやまはなたさかあ", "ぴびぢじぎゅぃ　り　みひにちしきい",
                                    "ぷぶづずぐょぅをるゆむふぬつすくう", "ぺべでぜげっぇ　れ　めへねてせけえ",
                                    "ぽぼどぞごーぉんろよもほのとそこお"};
// The order is shared with kButtonX and with the file names in main; an entry moved here must move
// there too.
const char* const kRiddleButtons[4] = {"削除", "クリア", "キャンセル", "決定"};
constexpr int kGridX = 128, kGridY = 136, kCellW = 32, kCellH = 36;
constexpr int kButtonY0 = 340, kButtonY1 = 380;
// The last gap is 32 pixels where the others are 16, which sets the fourth button apart and ends
// it at 552 + 120 = 672, the grid's right edge.
const int kButtonX[4] = {128, 264, 400, 552};
constexpr int kButtonW = 120;

Canvas RiddleBoard(TextPen& title, TextPen& grid, TextPen& label) {
    Canvas c(800, 600);
    Plate(c, 96.5, 6.5, 703.5, 396.5, 16, kNavy, 215, kFrost);
    title.DrawCentred(c, 400, 16, "館の主が残した言葉は", kFrost);
    // Two light strips for text, at y 50 to 84 and 88 to 122, both clear of the grid that starts
    // at 136.
    for (int i = 0; i < 2; ++i) c.Paint(RoundRect(156, 50 + 38 * i, 644, 84 + 38 * i, 4), kSnow, 235);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 17; ++col) {
            // Each character is taken as two bytes, so the literals must be in a double-byte
            // encoding such as CP932; in UTF-8 kana take three bytes and would be cut apart. The
            // full-width spaces keep the columns in step: row 1, column 7 is bytes 14 and 15, a
            // blank cell.
            const std::string ch(kRiddleGrid[row] + 2 * col, 2);
            grid.DrawCentred(c, kGridX + kCellW * col + kCellW / 2.0, kGridY + kCellH * row + 6, ch, kSnow);
        }
    for (int k = 0; k < 4; ++k) {
        Plate(c, kButtonX[k] + 0.5, kButtonY0 + 0.5, kButtonX[k] + kButtonW - 0.5, kButtonY1 - 0.5, 8, kSteel, 200,
              kFrost);
        label.DrawCentred(c, kButtonX[k] + kButtonW / 2.0, kButtonY0 + 10, kRiddleButtons[k], kSnow);
    }
    return c;
}

// Size, inset and label height repeat those of the button drawn on the board, so the lit picture
// covers the quiet one without a shift.
Canvas RiddleButtonLit(TextPen& label, int k) {
    Canvas c(kButtonW, kButtonY1 - kButtonY0);
    Plate(c, 0.5, 0.5, kButtonW - 0.5, kButtonY1 - kButtonY0 - 0.5, 8, kAmberLit, 235, kSnow);
    label.DrawCentred(c, kButtonW / 2.0, 10, kRiddleButtons[k], kCharcoal);
    return c;
}

Canvas RiddleCursor() {
    // Two pixels smaller than a grid cell in each direction, so frames on neighbouring cells would
    // not touch.
    Canvas c(30, 34);
    c.Paint(RoundFrame(0.5, 0.5, 29.5, 33.5, 6, 2.5), kAmberLit);
    return c;
}

// ---- word entry: the input panel (360 x 72), kana panel (360 x 152), list panel (360 x 176) ----
struct PanelButton {
    // The corners are in the panel's own pixels, with x1 and y1 just past the end: the first input
    // button is 72 - 12 = 60 wide and 68 - 44 = 24 high.
    const char* label;
    int x0, y0, x1, y1;
};
const PanelButton kInputButtons[5] = {{"履歴", 12, 44, 72, 68},
                                      {"キーボード", 78, 44, 168, 68},
                                      {"削除", 174, 44, 228, 68},
                                      {"クリア", 234, 44, 288, 68},
                                      {"決定", 294, 44, 348, 68}};
const PanelButton kListButtons[3] = {{"履歴", 12, 6, 92, 28}, {"単語", 96, 6, 176, 28}, {"登録", 272, 6, 348, 28}};

// Draws a button in whichever state the colours give. The size comes from the button's rectangle
// alone, so the quiet picture put on the panel and the separate lit ones match.
Canvas ButtonPicture(TextPen& pen, const PanelButton& b, Rgb fill, int alpha, Rgb ink) {
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    Canvas c(w, h);
    Plate(c, 0.5, 0.5, w - 0.5, h - 0.5, 5, fill, alpha, kFrost);
    pen.DrawCentred(c, w / 2.0, (h - pen.Em()) / 2.0 - 1, b.label, ink);
    return c;
}

Canvas InputPanel(TextPen& pen) {
    Canvas c(360, 72);
    Plate(c, 0.5, 0.5, 359.5, 71.5, 10, kNavy, 230, kFrost);
    c.Paint(RoundRect(10, 8, 350, 40, 4), kCharcoal, 255);
    for (const PanelButton& b : kInputButtons) c.Put(ButtonPicture(pen, b, kSteel, 150, kFrost), b.x0, b.y0);
    return c;
}

// The five literals join into one string with no separators, so each must hold exactly twelve
// two-byte characters; one missing would shift every row after it.
const char kKanaGrid[] =
    "ァャワラヤマハナタサカア"
    "ィュヲリ　ミヒニチシキイ"
    "ゥョンルユムフヌツスクウ"
    "ェ゛ッレ　メヘネテセケエ"
    "ォ゜ーロヨモホノトソコオ";

Canvas KanaPanel(TextPen& pen) {
    Canvas c(360, 152);
    Plate(c, 0.5, 0.5, 359.5, 151.5, 10, kNavy, 230, kFrost);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 12; ++col) {
            // Row 1, column 4 is character 16, bytes 32 and 33: a full-width space, which leaves
            // that cell blank.
            const std::string ch(kKanaGrid + 2 * (row * 12 + col), 2);
            pen.DrawCentred(c, 12 + 28 * col + 14, 6 + 28 * row + 5, ch, kSnow);
        }
    return c;
}

// As large as one cell of the kana panel, whose columns and rows are both 28 pixels apart.
Canvas KanaCursor() {
    Canvas c(28, 28);
    c.Paint(RoundRect(1, 1, 27, 27, 5), kAmberLit, 110);
    c.Paint(RoundFrame(1, 1, 27, 27, 5, 1.5), kAmberLit);
    return c;
}

Canvas ListPanel(TextPen& pen) {
    Canvas c(360, 176);
    Plate(c, 0.5, 0.5, 359.5, 175.5, 10, kNavy, 230, kFrost);
    for (const PanelButton& b : kListButtons) c.Put(ButtonPicture(pen, b, kSteel, 150, kFrost), b.x0, b.y0);
    // The groove of the scroll bar: 14 pixels wide like the thumb, and 82 high, which leaves the
    // 20-pixel thumb 62 pixels of travel inside it.
    c.Paint(RoundRect(330, 58, 344, 140, 5), kCharcoal, 200);
    return c;
}

Canvas RowHighlight() {
    Canvas c(308, 24);
    c.Paint(RoundRect(0, 0, 308, 24, 4), kAmberLit, 80);
    return c;
}

Canvas ListArrow(bool down) {
    Canvas c(22, 22);
    c.Paint(RoundRect(0.5, 0.5, 21.5, 21.5, 4), kAmberLit, 90);
    // The two triangles mirror each other about y = 11, the middle of the picture.
    c.Paint(down ? Polygon({{5, 7}, {17, 7}, {11, 16}}) : Polygon({{5, 15}, {17, 15}, {11, 6}}), kAmberLit);
    return c;
}

Canvas Thumb() {
    Canvas c(14, 20);
    c.Paint(RoundRect(1, 1, 13, 19, 4), kFrost, 230);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: investigationdemo FOLDER\n");
        return 2;
    }
    const fs::path out = argv[1];
    TextPen mark(kFace, 30), markSmall(kFace, 14), label(kFace, 15), title(kFace, 20), grid(kFace, 22);
    // One pen answers for all five, since they share the same face. A missing face only gives this
    // warning: the pictures are still drawn and the exit code does not change.
    if (!label.HasFace()) std::fprintf(stderr, "investigationdemo: no Japanese face; the labels stay empty\n");
    std::vector<Output> outputs;
    const fs::path tolvaring = out / "tolvaring", riddle = out / "riddle", vd = out / "vd";
    outputs.push_back({tolvaring / "icons.png", IconSheet(mark, 64)});
    outputs.push_back({tolvaring / "icons_small.png", IconSheet(markSmall, 28)});
    outputs.push_back({tolvaring / "iconframe.png", Frame(80, kAmberLit, 255)});
    outputs.push_back({tolvaring / "iconframe_off.png", Frame(80, kFrost, 90)});
    outputs.push_back({tolvaring / "iconbar.png", IconBar()});
    outputs.push_back({tolvaring / "target.png", TargetPanel()});
    outputs.push_back({tolvaring / "prev.png", Arrow(false)});
    outputs.push_back({tolvaring / "next.png", Arrow(true)});
    outputs.push_back({riddle / "bg.png", RiddleBoard(title, grid, label)});
    outputs.push_back({riddle / "cursor.png", RiddleCursor()});
    const char* const buttonFiles[4] = {"btn_delete.png", "btn_clear.png", "btn_cancel.png", "btn_decide.png"};
    for (int k = 0; k < 4; ++k) outputs.push_back({riddle / buttonFiles[k], RiddleButtonLit(label, k)});
    outputs.push_back({vd / "input.png", InputPanel(label)});
    outputs.push_back({vd / "kana.png", KanaPanel(label)});
    outputs.push_back({vd / "kanacursor.png", KanaCursor()});
    outputs.push_back({vd / "list.png", ListPanel(label)});
    outputs.push_back({vd / "row.png", RowHighlight()});
    outputs.push_back({vd / "up.png", ListArrow(false)});
    outputs.push_back({vd / "down.png", ListArrow(true)});
    outputs.push_back({vd / "thumb.png", Thumb()});
    // The third list button once more, dark with dim lettering; it has no "on" pictures, unlike
    // the two before it.
    outputs.push_back({vd / "grey.png", ButtonPicture(label, kListButtons[2], kCharcoal, 200, kSteel)});
    // File names in the order of kInputButtons, paired by index.
    const char* const inputFiles[5] = {"history", "keyboard", "delete", "clear", "decide"};
    for (int k = 0; k < 5; ++k) {
        const std::string name = inputFiles[k];
        outputs.push_back(
            {vd / (name + "_lit.png"), ButtonPicture(label, kInputButtons[k], kAmberLit, 235, kCharcoal)});
        // The first two buttons are toggles and need two more pictures: switched on, and switched
        // on while lit. The others get the lit picture alone.
        if (k < 2) {
            outputs.push_back({vd / (name + "_on.png"), ButtonPicture(label, kInputButtons[k], kAmberLit, 140, kSnow)});
            outputs.push_back(
                {vd / (name + "_onlit.png"), ButtonPicture(label, kInputButtons[k], kAmberLit, 255, kCharcoal)});
        }
    }
    const char* const listFiles[3] = {"list_history", "list_words", "list_register"};
    for (int k = 0; k < 3; ++k) {
        const std::string name = listFiles[k];
        outputs.push_back({vd / (name + "_lit.png"), ButtonPicture(label, kListButtons[k], kAmberLit, 235, kCharcoal)});
        if (k < 2) {
            outputs.push_back({vd / (name + "_on.png"), ButtonPicture(label, kListButtons[k], kAmberLit, 140, kSnow)});
            outputs.push_back(
                {vd / (name + "_onlit.png"), ButtonPicture(label, kListButtons[k], kAmberLit, 255, kCharcoal)});
        }
    }
    // The exit code tells the failures apart: 1 when writing fails, 2 for wrong arguments.
    return WriteAll("investigationdemo", outputs) ? 0 : 1;
}
