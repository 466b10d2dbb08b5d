// systemdemo: draws the demo game's system pictures: the message window, the
// choice panels, the menu, the yes/no prompt, the date and click-caption
// plates, the cursor and wait-icon cells, the external characters and the
// screen frame, and writes the click-wait animation.
//
//   systemdemo FOLDER
//
// Writes, below FOLDER (packed with demo/system/ into the "system" archive):
//   system.png        256 x 128: the click-region cursors in cells 8-13
//                     (32 x 32, row 1: move, look, talk, touch, take, hit)
//                     and four 24 x 24 wait-icon cells at y 104
//   font.png          the external characters, 64 x 64 cells: 0 a star,
//                     1 the mansion's crest, 2 a heart, 3 a note
//   frame.png         800 x 600: fine corner brackets over the scene
//   window/keywait.anm, window/keywait.png
//                     the click-wait icon: a diamond that bobs, four frames
//                     of 12 ticks
//   window/panel.png, window/nameplate.png, window/buttons.png
//                     the message window, its name plate and the quick
//                     buttons (hovered, on, on and hovered)
//   window/select.png, window/select2.png, window/select3.png
//                     choice panels for any number of rows, two and three
//   window/menu.png, window/menulit.png, window/menu.scn
//                     the menu (a full-screen veil with its panel and its
//                     items at rest), its items lit, and the layout placing
//                     them (written here, so that the places agree)
//   window/message.png, window/answer.png
//                     the prompt (a veil with its panel) and its answer
//                     buttons
//   window/date.png, window/click.png
//                     the date plate and the click-region caption plate
// The other layouts that place these pictures are demo/text/system/window/*.scn;
// the sizes and positions below follow them.  Everything is drawn from
// shapes (and the labels from the installed Japanese mincho face), so the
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

constexpr Rgb kNightTop{26, 32, 62}, kNightBottom{10, 12, 30};  // panel fill
constexpr Rgb kMist{196, 204, 228};                             // borders
constexpr Rgb kDim{196, 202, 228};                              // quiet labels, still readable
constexpr Rgb kGlow{236, 240, 255};                             // bright labels
constexpr Rgb kAmber{240, 200, 124};                            // switched-on buttons
constexpr Rgb kVeil{6, 8, 20};
constexpr Rgb kInk{16, 18, 32};  // outlines of the cursors
constexpr Rgb kWhite{255, 255, 255};

constexpr int kScreenW = 800, kScreenH = 600;  // the demo's screen size (setting.csv)
const char* const kLabelFace = "ＭＳ 明朝";

// A panel: a night-blue fill that darkens downwards, a silver border and a
// faint inner line.
void Panel(Canvas& c, double x0, double y0, double x1, double y1, double r, Rgb top = kNightTop,
           Rgb bottom = kNightBottom, int fill = 214) {
    const Box box{static_cast<int>(x0) - 1, static_cast<int>(y0) - 1, static_cast<int>(x1) + 1,
                  static_cast<int>(y1) + 1};
    c.Shade(
        RoundRect(x0, y0, x1, y1, r), [&](double, double y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); }, fill,
        box);
    c.Paint(RoundFrame(x0, y0, x1, y1, r, 1.5), kMist, 176, box);
    c.Paint(RoundFrame(x0 + 4, y0 + 4, x1 - 4, y1 - 4, std::max(r - 4, 1.0), 1.0), kMist, 56, box);
}

// A small diamond, the ornament of borders and titles.
Shape Diamond(double cx, double cy, double rx, double ry) {
    return Polygon({{cx, cy - ry}, {cx + rx, cy}, {cx, cy + ry}, {cx - rx, cy}});
}

// A title between two fading rules.
void Title(Canvas& c, TextPen& pen, double cx, double y, const char* text) {
    const double w = pen.Measure(text);
    pen.DrawCentred(c, cx, y, text, kGlow, 235);
    const double ly = y + pen.Em() * 0.55;
    for (int side : {-1, 1}) {
        const double a = cx + side * (w / 2 + 12), b = cx + side * (w / 2 + 72);
        const Box box{static_cast<int>(std::min(a, b)) - 12, static_cast<int>(ly) - 5,
                      static_cast<int>(std::max(a, b)) + 12, static_cast<int>(ly) + 6};
        c.Paint(Segment(a, ly, b, ly, 1.0), kMist, 150, box);
        c.Paint(Diamond(b + side * 5, ly, 3, 3), kMist, 170, box);
    }
}

// ---- the message window (window.scn) ----
// Panel item at (16, 424)-(784, 592); quick buttons 64 x 20 at y 562 from
// x 96 in steps of 68, in this order.
struct Button {
    const char* label;
};
const Button kButtons[10] = {{"Qセーブ"}, {"Qロード"},  {"セーブ"}, {"ロード"}, {"ログ"},
                             {"オート"},  {"スキップ"}, {"設定"},   {"閉じる"}, {"メニュー"}};
constexpr int kButtonW = 64, kButtonH = 20, kButtonStep = 68, kButtonX = 96, kButtonY = 562;
constexpr int kPanelX = 16, kPanelY = 424, kPanelW = 768, kPanelH = 168;

void DrawLabel(Canvas& c, TextPen& pen, int x, int y, const char* label, Rgb colour, int alpha, bool rule) {
    pen.DrawCentred(c, x + kButtonW / 2.0, y + (kButtonH - pen.Em()) / 2.0 - 1, label, colour, alpha);
    if (rule) {
        const double ry = y + kButtonH - 2.5;
        c.Paint(Segment(x + 10, ry, x + kButtonW - 10, ry, 1.0), colour, alpha * 2 / 3);
    }
}

Canvas WindowPanel(TextPen& pen) {
    Canvas c(kPanelW, kPanelH);
    Panel(c, 0.5, 0.5, kPanelW - 0.5, kPanelH - 0.5, 10);
    c.Paint(Diamond(kPanelW / 2.0, 1.5, 6, 4), kMist, 200);  // on the top edge
    // A hairline above the button row and the buttons' quiet labels.
    c.Paint(Segment(kButtonX - kPanelX, kButtonY - kPanelY - 5.5, kPanelW - 12, kButtonY - kPanelY - 5.5, 0.8), kMist,
            60);
    for (int k = 0; k < 10; ++k)
        DrawLabel(c, pen, kButtonX - kPanelX + k * kButtonStep, kButtonY - kPanelY, kButtons[k].label, kDim, 255,
                  false);
    return c;
}

Canvas NamePlate() {
    Canvas c(200, 40);
    Panel(c, 0.5, 0.5, 199.5, 39.5, 8, {48, 56, 104}, {22, 26, 56}, 230);
    return c;
}

// Rows: hovered, switched on, switched on and hovered.
Canvas Buttons(TextPen& pen) {
    Canvas c(10 * kButtonW, 3 * kButtonH);
    for (int k = 0; k < 10; ++k) {
        const int x = k * kButtonW;
        DrawLabel(c, pen, x, 0, kButtons[k].label, kGlow, 255, true);
        DrawLabel(c, pen, x, kButtonH, kButtons[k].label, kAmber, 235, false);
        DrawLabel(c, pen, x, 2 * kButtonH, kButtons[k].label, Mix(kAmber, kWhite, 0.45), 255, true);
    }
    return c;
}

// ---- choices, menu, prompt, plates ----
Canvas ChoicePanel(int w, int h) {
    Canvas c(w, h);
    Panel(c, 0.5, 0.5, w - 0.5, h - 0.5, 12);
    c.Paint(Diamond(w / 2.0, 1.5, 6, 4), kMist, 200);
    c.Paint(Diamond(w / 2.0, h - 1.5, 6, 4), kMist, 200);
    return c;
}

// A full-screen veil with a panel; the menu's carries its title.
Canvas VeiledPanel(int x0, int y0, int x1, int y1, TextPen* titlePen, const char* title) {
    Canvas c(kScreenW, kScreenH);
    c.Paint(Rect(0, 0, kScreenW, kScreenH), kVeil, 112);
    Panel(c, x0 + 0.5, y0 + 0.5, x1 - 0.5, y1 - 0.5, 12);
    if (titlePen) Title(c, *titlePen, (x0 + x1) / 2.0, y0 + 20, title);
    return c;
}

// The system menu: a veil, a panel with its title and the thirteen items
// in pairs, in the order the arrow keys go through them (top row first,
// left before right).  At rest the menu picture shows every item quiet; the
// lit sheet has each item lit at its place, and the layout cuts an item's
// picture out of it.
struct MenuEntry {
    const char* item;  // the layout item the engine looks up
    const char* text;  // what the player reads
};
constexpr MenuEntry kMenuEntries[7][2] = {
    {{"セーブ", "セーブ"}, {"ロード", "ロード"}},
    {{"クイックセーブ", "クイックセーブ"}, {"クイックロード", "クイックロード"}},
    {{"ログ", "これまでの文"}, {"前の選択肢", "前の選択肢へ"}},
    {{"オート", "オート"}, {"スキップ", "スキップ"}},
    {{"ステータス", "ステータス"}, {"コンフィグ", "設定"}},
    {{"戻る", "タイトルに戻る"}, {"終了", "ゲーム終了"}},
    {{"閉じる", "メニューを閉じる"}, {nullptr, nullptr}},
};
constexpr int kMenuLeft = 200, kMenuTop = 84, kMenuRight = 600, kMenuBottom = 516;
constexpr int kMenuRowTop = 146, kMenuPitch = 50, kMenuItemH = 40, kMenuItemW = 168, kMenuGap = 16;
constexpr int kMenuCloseW = 208;  // the row on its own, wider for its longer text

struct Menu {
    Canvas rest{kScreenW, kScreenH}, lit{kScreenW, kScreenH};
    std::vector<LayoutControl> items;
};

void MenuButton(Canvas& c, TextPen& pen, const Box& b, const char* text, bool lit) {
    const double x0 = b.x0 + 0.5, y0 = b.y0 + 0.5, x1 = b.x1 - 0.5, y1 = b.y1 - 0.5;
    if (lit) {
        c.Paint(RoundRect(x0, y0, x1, y1, 9), {62, 74, 128}, 236);
        c.Paint(RoundFrame(x0, y0, x1, y1, 9, 1.6), kGlow, 235);
        c.Paint(Diamond(b.x0 + 14, (b.y0 + b.y1) / 2.0, 4, 4), kAmber, 240);
    } else {
        c.Paint(RoundRect(x0, y0, x1, y1, 9), {20, 24, 50}, 170);
        c.Paint(RoundFrame(x0, y0, x1, y1, 9, 1.0), kMist, 90);
    }
    pen.DrawCentred(c, (b.x0 + b.x1) / 2.0, b.y0 + (b.y1 - b.y0 - pen.Em()) / 2.0 - 1, text, lit ? kWhite : kDim,
                    lit ? 255 : 225);
}

Menu MenuPictures(TextPen& title, TextPen& pen) {
    Menu m;
    m.rest = VeiledPanel(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom, &title, "メニュー");
    for (int row = 0; row < 7; ++row) {
        const int y = kMenuRowTop + row * kMenuPitch;
        const bool single = kMenuEntries[row][1].item == nullptr;
        for (int col = 0; col < (single ? 1 : 2); ++col) {
            const MenuEntry& e = kMenuEntries[row][col];
            const int w = single ? kMenuCloseW : kMenuItemW;
            const int x = single ? (kScreenW - w) / 2 : kScreenW / 2 + (col == 0 ? -(kMenuGap / 2 + w) : kMenuGap / 2);
            const Box b{x, y, x + w, y + kMenuItemH};
            MenuButton(m.rest, pen, b, e.text, false);
            MenuButton(m.lit, pen, b, e.text, true);
            m.items.push_back({e.item, b, "menulit.png", true});
        }
        // The game's end and the way back to the title sit apart from the rest.
        if (row == 4) {
            const double ly = y + kMenuItemH + (kMenuPitch - kMenuItemH) / 2.0;
            m.rest.Paint(Segment(kMenuLeft + 40, ly, kMenuRight - 40, ly, 1.0), kMist, 70);
        }
    }
    return m;
}

// Row 0 the answer under the cursor, row 1 the other.
Canvas Answers() {
    Canvas c(120, 72);
    c.Paint(RoundRect(1, 1, 119, 35, 8), {62, 74, 128}, 226);
    c.Paint(RoundFrame(1, 1, 119, 35, 8, 1.5), kGlow, 230);
    c.Paint(RoundRect(1, 37, 119, 71, 8), {24, 28, 56}, 200);
    c.Paint(RoundFrame(1, 37, 119, 71, 8, 1.0), kMist, 120);
    return c;
}

Canvas Plate(int w, int h) {
    Canvas c(w, h);
    Panel(c, 0.5, 0.5, w - 0.5, h - 0.5, 8, {40, 48, 92}, {16, 20, 44}, 220);
    return c;
}

// ---- the frame over the scene ----
Canvas Frame() {
    Canvas c(kScreenW, kScreenH);
    // The top corners only: the message window's own rounded corners close
    // the bottom, and ornaments there would lie over them.
    for (int corner = 0; corner < 2; ++corner) {
        const bool right = corner & 1, bottom = corner & 2;
        auto X = [&](double d) { return right ? kScreenW - d : d; };
        auto Y = [&](double d) { return bottom ? kScreenH - d : d; };
        const Box box{right ? kScreenW - 56 : 0, bottom ? kScreenH - 56 : 0, right ? kScreenW : 56,
                      bottom ? kScreenH : 56};
        c.Paint(Segment(X(10), Y(10), X(48), Y(10), 1.4), kMist, 150, box);
        c.Paint(Segment(X(10), Y(10), X(10), Y(48), 1.4), kMist, 150, box);
        c.Paint(Segment(X(15), Y(15), X(30), Y(15), 1.0), kMist, 90, box);
        c.Paint(Segment(X(15), Y(15), X(15), Y(30), 1.0), kMist, 90, box);
        c.Paint(Diamond(X(22), Y(22), 2.5, 2.5), kMist, 150, box);
    }
    return c;
}

// ---- system.png ----
// A shape grown by r in every direction (for outlines).
Shape Grow(Shape s, double r) {
    return [=](double x, double y) {
        if (s(x, y)) return true;
        for (int k = 0; k < 12; ++k) {
            const double a = k * M_PI / 6;
            if (s(x + r * std::cos(a), y + r * std::sin(a))) return true;
        }
        return false;
    };
}

// Shape rotated by angle (radians) about (cx, cy).
Shape Turn(Shape s, double cx, double cy, double angle) {
    const double ca = std::cos(angle), sa = std::sin(angle);
    return [=](double x, double y) {
        const double dx = x - cx, dy = y - cy;
        return s(cx + dx * ca + dy * sa, cy - dx * sa + dy * ca);
    };
}

Shape StarShape(double cx, double cy, int points, double outer, double inner, double turn = 0) {
    std::vector<std::pair<double, double>> p;
    for (int k = 0; k < points * 2; ++k) {
        const double a = turn - M_PI / 2 + k * M_PI / points, r = k % 2 ? inner : outer;
        p.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return Polygon(p);
}

Shape Ring(double cx, double cy, double r, double w) {
    return Minus(Ellipse(cx, cy, r, r), Ellipse(cx, cy, r - w, r - w));
}

// The cursors of the click regions by command, centred in a 32 x 32 cell.
Shape CursorShape(int command, double ox, double oy) {
    const double cx = ox + 16, cy = oy + 16;
    switch (command) {
    case 0:  // leave, move: an arrow
        return Polygon({{cx - 10, cy - 3},
                        {cx + 1, cy - 3},
                        {cx + 1, cy - 9},
                        {cx + 11, cy},
                        {cx + 1, cy + 9},
                        {cx + 1, cy + 3},
                        {cx - 10, cy + 3}});
    case 1: {  // look: an eye
        const Shape lens = [=](double x, double y) {
            return Ellipse(cx, cy + 9, 13, 15)(x, y) && Ellipse(cx, cy - 9, 13, 15)(x, y);
        };
        return Union(Minus(lens, Ellipse(cx, cy, 5.2, 5.2)), Ellipse(cx, cy, 3.2, 3.2));
    }
    case 2: {  // talk: a speech bubble with three dots
        const Shape bubble = Union(RoundRect(cx - 12, cy - 10, cx + 12, cy + 6, 6),
                                   Polygon({{cx - 6, cy + 4}, {cx - 1, cy + 4}, {cx - 8, cy + 12}}));
        Shape dots = Ellipse(cx - 6, cy - 2, 1.8, 1.8);
        dots = Union(dots, Ellipse(cx, cy - 2, 1.8, 1.8));
        dots = Union(dots, Ellipse(cx + 6, cy - 2, 1.8, 1.8));
        return Minus(bubble, dots);
    }
    case 3:  // touch: a fingertip's ripples
        return Union(Ellipse(cx, cy, 3.5, 3.5), Union(Ring(cx, cy, 9, 1.8), Ring(cx, cy, 14, 1.4)));
    case 4: {  // take: a cut gem
        const Shape gem =
            Polygon({{cx - 12, cy - 4}, {cx - 6, cy - 10}, {cx + 6, cy - 10}, {cx + 12, cy - 4}, {cx, cy + 12}});
        return Minus(gem, Segment(cx - 12, cy - 4, cx + 12, cy - 4, 1.2));
    }
    default:  // hit: a burst
        return Minus(StarShape(cx, cy, 8, 14, 6.5), Ellipse(cx, cy, 2.2, 2.2));
    }
}

// The wait icon's cell i (0-3): a diamond with a soft halo, bobbing.
void WaitCell(Canvas& c, double ox, double oy, int i) {
    static const double bob[4] = {0, 1.5, 3, 1.5};
    const double cx = ox + 12, cy = oy + 9 + bob[i];
    c.Paint(Diamond(cx, cy, 9, 8), kGlow, 40);
    c.Paint(Diamond(cx, cy, 6, 7), kGlow, 230);
    c.Paint(Diamond(cx, cy - 1.5, 2.2, 3), kNightTop, 120);
}

Canvas SystemImage() {
    Canvas c(256, 128);
    for (int command = 0; command < 6; ++command) {
        const int cell = command + 8;
        const double ox = 32 * (cell % 8), oy = 32 * (cell / 8);
        const Box box{static_cast<int>(ox), static_cast<int>(oy), static_cast<int>(ox) + 32, static_cast<int>(oy) + 32};
        const Shape s = CursorShape(command, ox, oy);
        c.Paint(Grow(s, 1.6), kInk, 220, box);
        c.Paint(s, kWhite, 255, box);
    }
    for (int i = 0; i < 4; ++i) WaitCell(c, 24 * i, 104, i);
    return c;
}

Canvas WaitIcon() {
    Canvas c(96, 24);
    for (int i = 0; i < 4; ++i) WaitCell(c, 24 * i, 0, i);
    return c;
}

std::string WaitIconAnm() {
    std::string s = "SIZE 24 24\n";
    for (int i = 0; i < 4; ++i) {
        s += "FRAME\nTIME 12\n";
        if (i == 0) s += "LOOP\n";
        s += "SPRITE\nFILE keywait.png\nSRC " + std::to_string(24 * i) +
             " 0\nSIZE 24 24\nDEST 0 0\nSPRITE END\nFRAME END\n";
    }
    return s;
}

// ---- font.png: white shapes; the text colour tints them ----
constexpr int kCell = 64;

Shape Leaf(double cx, double cy, double angle) { return Turn(Ellipse(cx, cy - 12, 6.5, 11), cx, cy, angle); }

Canvas ExternalCharacters() {
    Canvas c(4 * kCell, kCell);
    const double h = kCell / 2.0;
    // 0: a four-pointed star.
    c.Paint(StarShape(h, h, 4, 26, 7), kWhite);
    // 1: the mansion's crest: three leaves in a ring.
    {
        const double cx = kCell + h, cy = h;
        c.Paint(Ring(cx, cy, 28, 3.5), kWhite);
        Shape leaves = Leaf(cx, cy, 0);
        leaves = Union(leaves, Leaf(cx, cy, 2 * M_PI / 3));
        leaves = Union(leaves, Leaf(cx, cy, 4 * M_PI / 3));
        c.Paint(Minus(leaves, Ellipse(cx, cy, 3, 3)), kWhite);
    }
    // 2: a heart.
    {
        const double cx = 2 * kCell + h;
        c.Paint(Union(Union(Ellipse(cx - 10, 24, 12, 12), Ellipse(cx + 10, 24, 12, 12)),
                      Polygon({{cx - 21.5, 28}, {cx + 21.5, 28}, {cx, 54}})),
                kWhite);
    }
    // 3: a note.
    {
        const double ox = 3 * kCell;
        c.Paint(Turn(Ellipse(ox + 24, 46, 9, 6.5), ox + 24, 46, -0.4), kWhite);
        c.Paint(Rect(ox + 30.5, 10, ox + 34, 45), kWhite);
        c.Paint(Polygon({{ox + 32, 10}, {ox + 46, 20}, {ox + 44, 30}, {ox + 34, 22}}), kWhite);
    }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: systemdemo FOLDER\n");
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path window = out / "window";
    TextPen labels(kLabelFace, 13);
    TextPen title(kLabelFace, 20);
    if (!labels.HasFace()) std::fprintf(stderr, "systemdemo: no Japanese face; the labels stay empty\n");

    std::vector<Output> outputs;
    outputs.push_back({out / "system.png", SystemImage()});
    outputs.push_back({out / "font.png", ExternalCharacters()});
    outputs.push_back({out / "frame.png", Frame()});
    outputs.push_back({window / "keywait.png", WaitIcon()});
    outputs.push_back({window / "panel.png", WindowPanel(labels)});
    outputs.push_back({window / "nameplate.png", NamePlate()});
    outputs.push_back({window / "buttons.png", Buttons(labels)});
    outputs.push_back({window / "select.png", ChoicePanel(480, 256)});
    outputs.push_back({window / "select2.png", ChoicePanel(480, 112)});
    outputs.push_back({window / "select3.png", ChoicePanel(480, 148)});
    TextPen menuPen(kLabelFace, 16);
    const Menu menu = MenuPictures(title, menuPen);
    outputs.push_back({window / "menu.png", menu.rest});
    outputs.push_back({window / "menulit.png", menu.lit});
    outputs.push_back({window / "message.png", VeiledPanel(220, 210, 580, 390, nullptr, nullptr)});
    outputs.push_back({window / "answer.png", Answers()});
    outputs.push_back({window / "date.png", Plate(240, 40)});
    outputs.push_back({window / "click.png", Plate(320, 40)});
    const std::string menuLayout =
        LayoutText("システムメニュー：十三の項目、光った絵は menulit.png から（systemdemo が書く）", kScreenW, kScreenH,
                   "menu.png", menu.items);
    return WriteAll("systemdemo", outputs, {{window / "menu.scn", menuLayout}, {window / "keywait.anm", WaitIconAnm()}})
               ? 0
               : 1;
}
