// configdemo: draws the demo game's configuration and status screens and
// writes the layouts that place their pictures.
//
//   configdemo FOLDER
//
// Writes, below FOLDER (the generated part of the "system" archive):
//   config/bg.scn, config/bg1.scn
//                     the two configuration pages: page 1 the display, text,
//                     sound and skip settings, the system voice and the
//                     buttons; page 2 the speakers and the script switches
//   config/bg.png, config/bg1.png
//                     the pages at rest: titles, quiet labels, slider grooves
//   config/lit.png, config/lit1.png
//                     the same places lit; every label and button item cuts
//                     its own rectangle out of them (SRC = its position)
//   config/band.png, config/band2.png
//                     the highlight of the row under the mouse (one row; the
//                     speed buttons with the speed slider)
//   config/thumb.png  the sliders' thumb
//   config/sysvoice.png
//                     the system voice's speakers, one cell each
//   status/bg.scn, status/bg1.scn, status/bg.png, status/bg1.png, status/lit.png
//                     the two status pages and their lit buttons
//   status/route.png, met.png, knock.png, ap.png, clear.png
//                     the cells the status items' expressions choose
// Everything is drawn from shapes and the installed Japanese face, so the
// same program always gives the same files.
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
constexpr Rgb kSilver{190, 198, 224}, kFaint{110, 118, 156}, kBright{236, 240, 255}, kLamp{246, 214, 140};
constexpr Rgb kLitFill{90, 78, 46}, kQuietFill{14, 18, 40};
const char* const kFace = "ＭＳ 明朝";

// Rows of the configuration pages: 36 pixels apart from y 72, each 32 high.
constexpr int kRowTop = 72, kRowPitch = 36, kRowHeight = 32;
constexpr int kTitleX = 56, kControlX = 250, kTrackRight = 540;
constexpr int kBandLeft = 40, kBandRight = 570;
constexpr int kThumbW = 16, kThumbH = 28;
constexpr int kCellW = 160;
// The buttons on the right and the bar at the bottom.
constexpr int kButtonLeft = 610, kButtonRight = 760, kBarTop = 556, kBarBottom = 588;

int RowY(int row) { return kRowTop + row * kRowPitch; }

using Area = Box;

void Heading(Canvas& c, TextPen& pen, const char* text) {
    pen.Draw(c, 40, 22, text, kBright, 240);
    c.Paint(Segment(40, 58, 760, 58, 1.0), kSilver, 120);
}

// A label's box at rest (on the page) or lit (on the lit picture).
void LabelBox(Canvas& c, TextPen& pen, const Area& a, const char* text, bool lit) {
    c.Paint(RoundRect(a.x0 + 1, a.y0 + 1, a.x1 - 1, a.y1 - 1, 6), lit ? kLitFill : kQuietFill, lit ? 230 : 200);
    c.Paint(RoundFrame(a.x0 + 1, a.y0 + 1, a.x1 - 1, a.y1 - 1, 6, lit ? 2.0 : 1.0), lit ? kLamp : kFaint,
            lit ? 240 : 160);
    pen.DrawCentred(c, (a.x0 + a.x1) / 2.0, a.y0 + (a.y1 - a.y0 - pen.Em()) / 2.0, text, lit ? kBright : kFaint,
                    lit ? 245 : 220);
}

// A page of the configuration or status screen: its layout items and its two
// pictures drawn together, so that the places agree.
class Page {
public:
    Page(TextPen& big, TextPen& small, const char* heading, const char* folder, const char* suffix)
        : m_small(small), m_bg(kW, kH), m_lit(kW, kH), m_folder(folder), m_suffix(suffix) {
        m_bg.Gradient(kInkTop, kInkBottom);
        Heading(m_bg, big, heading);
    }

    // A label or button: quiet on the page, lit on the lit picture.
    void Label(const char* name, Area a, const char* text) {
        LabelBox(m_bg, m_small, a, text, false);
        LabelBox(m_lit, m_small, a, text, true);
        m_items.push_back({name, a, std::string("lit") + m_suffix + ".png", true});
    }
    // A row's title on the left.
    void Title(int y, const char* text) {
        m_small.Draw(m_bg, kTitleX, y + (kRowHeight - m_small.Em()) / 2.0, text, kSilver, 230);
    }
    void Text(double x, double y, const char* text, Rgb c = kFaint) { m_small.Draw(m_bg, x, y, text, c, 220); }
    // A row's highlight under the mouse; rows: its height in rows.
    void Band(const char* name, int y, int rows) {
        m_items.push_back(
            {name, {kBandLeft, y - 2, kBandRight, y - 2 + rows * kRowPitch}, rows == 1 ? "band.png" : "band2.png"});
    }
    // A slider: the groove with its two ends named, the thumb item along it.
    void Slider(const char* name, int y, const char* low, const char* high) {
        const double cy = y + kRowHeight / 2.0;
        m_bg.Paint(RoundRect(kControlX + kThumbW / 2.0, cy - 3, kTrackRight - kThumbW / 2.0, cy + 3, 3), {40, 46, 80},
                   230);
        m_bg.Paint(RoundFrame(kControlX + kThumbW / 2.0, cy - 3, kTrackRight - kThumbW / 2.0, cy + 3, 3, 1.0), kFaint,
                   180);
        Text(kTrackRight + 10, y + (kRowHeight - m_small.Em()) / 2.0, high);
        Text(kControlX - 10 - m_small.Measure(low), y + (kRowHeight - m_small.Em()) / 2.0, low);
        m_items.push_back({name, {kControlX, y + 2, kTrackRight, y + 2 + kThumbH}, "thumb.png"});
    }
    // An item whose picture is a sheet of cells, one cell tall and wide.
    void Cells(const std::string& name, Area a, const char* image) {
        m_bg.Paint(RoundFrame(a.x0 - 2, a.y0 - 2, a.x1 + 2, a.y1 + 2, 6, 1.0), kFaint, 140);
        m_items.push_back({name, a, image});
    }
    // The page bar: a button per page (the page's own one marked) and the
    // back button.
    void Bar(int pages, int current) {
        for (int k = 0; k < pages; ++k) {
            const std::string text = "ページ" + std::to_string(k + 1);
            const Area a{40 + k * 130, kBarTop, 160 + k * 130, kBarBottom};
            Label(("ページ" + std::to_string(k)).c_str(), a, text.c_str());
            if (k == current) m_bg.Paint(Rect(a.x0 + 12, a.y1 - 5, a.x1 - 12, a.y1 - 3), kLamp, 220);
        }
        Label("戻る", {640, kBarTop, 760, kBarBottom}, "戻る");
    }

    bool Write(const fs::path& out, const char* comment) const {
        const fs::path dir = out / m_folder;
        const std::string n = m_suffix;
        return m_bg.Save(dir / ("bg" + n + ".png")) && m_lit.Save(dir / ("lit" + n + ".png")) &&
               WriteText(dir / ("bg" + n + ".scn"), LayoutText(comment, kW, kH, ("bg" + n + ".png").c_str(), m_items));
    }

private:
    TextPen& m_small;
    Canvas m_bg, m_lit;
    std::string m_folder, m_suffix;
    std::vector<LayoutControl> m_items;
};

// A toggle or a row of buttons: the labels side by side from the control column.
struct Choice {
    const char* name;
    const char* text;
};

void ChoiceRow(Page& page, int y, int width, std::initializer_list<Choice> choices) {
    int x = kControlX;
    for (const Choice& c : choices) {
        page.Label(c.name, {x, y, x + width, y + kRowHeight}, c.text);
        x += width + 10;
    }
}

// Page 1: display, text, sound, skipping, the system voice, the buttons.
void ConfigPage0(Page& p) {
    int row = 0;
    auto next = [&] { return RowY(row++); };
    int y = next();
    p.Band("ウィンドウ(選択)", y, 1);
    p.Title(y, "画面");
    ChoiceRow(p, y, 140, {{"フルスクリーン", "フルスクリーン"}, {"ウィンドウ", "ウィンドウ"}});
    y = next();
    p.Band("エフェクト(選択)", y, 1);
    p.Title(y, "画面効果");
    ChoiceRow(p, y, 140, {{"エフェクトON", "あり"}, {"エフェクトOFF", "なし"}});
    y = next();
    p.Band("テキスト表示スピード(選択)", y, 2);
    p.Title(y, "文字の速さ");
    ChoiceRow(p, y, 90, {{"低速", "遅い"}, {"中速", "普通"}, {"高速", "速い"}});
    y = next();
    p.Slider("速度", y, "遅", "速");
    y = next();
    p.Band("オート速度(選択)", y, 1);
    p.Title(y, "オートの待ち");
    p.Slider("オート速度", y, "長", "短");
    const struct {
        const char* name;
        const char* band;
        const char* title;
    } volumes[] = {{"BGM", "BGM(選択)", "音楽"}, {"VOICE", "VOICE(選択)", "声"}, {"SE", "SE(選択)", "効果音"}};
    for (const auto& v : volumes) {
        y = next();
        p.Band(v.band, y, 1);
        p.Title(y, v.title);
        p.Slider(v.name, y, "小", "大");
    }
    y = next();
    p.Band("スキップ判定(選択)", y, 1);
    p.Title(y, "スキップ");
    ChoiceRow(p, y, 140, {{"既読のみスキップ", "読んだ文だけ"}, {"全てスキップ", "すべて"}});
    y = next();
    p.Band("スキップ継続(選択)", y, 1);
    p.Title(y, "選択肢の後");
    ChoiceRow(p, y, 140, {{"スキップ継続する", "続ける"}, {"スキップ継続しない", "止める"}});
    y = next();
    p.Band("既読表示(選択)", y, 1);
    p.Title(y, "読んだ文の色");
    ChoiceRow(p, y, 140, {{"既読表示OFF", "変えない"}, {"既読表示ON", "変える"}});
    y = next();
    p.Band("既読の自動スキップ(選択)", y, 1);
    p.Title(y, "読んだ文を飛ばす");
    ChoiceRow(p, y, 140, {{"既読の自動スキップOFF", "しない"}, {"既読の自動スキップON", "する"}});
    y = next();
    p.Band("システムボイス(選択)", y, 1);
    p.Title(y, "案内の声");
    p.Cells("システムボイス", {kControlX, y, kControlX + kCellW, y + kRowHeight}, "sysvoice.png");
    p.Text(kControlX + kCellW + 12, y + (kRowHeight - 16) / 2.0, "クリックで次の人");
    // Reset sits on the right, out of the keys' way (it is not a row); the
    // dialog buttons are rows and come after the settings, along the bottom.
    p.Label("初期化", {kButtonLeft, RowY(0), kButtonRight, RowY(0) + kRowHeight}, "初期設定に戻す");
    const struct {
        const char* name;
        const char* text;
    } buttons[] = {{"名前入力", "名前"}, {"ボイス分類", "声の選択"}, {"フォント", "書体"}};
    int left = 320;
    for (const auto& b : buttons) {
        p.Label(b.name, {left, kBarTop, left + 96, kBarBottom}, b.text);
        left += 104;
    }
    p.Bar(2, 0);
}

// Page 2: the speakers of the voices, and the script's switches.
void ConfigPage1(Page& p) {
    const char* const speakers[] = {"霧島 葵", "黒田 巌", "小夜", "館の主"};
    int row = 0;
    for (int k = 0; k < 4; ++k) {
        const int y = RowY(row++);
        const std::string n = std::to_string(k);
        p.Band(("ボイス" + n + "(選択)").c_str(), y, 1);
        p.Title(y, speakers[k]);
        // On first: Left turns a speaker on, Right off.
        ChoiceRow(p, y, 140, {{("ボイス" + n + "ON").c_str(), "聞く"}, {("ボイス" + n + "OFF").c_str(), "聞かない"}});
    }
    p.Text(kControlX, RowY(row) + 4, "声を聞いた人から切り替えられます");
    ++row;
    for (int k = 0; k < 4; ++k) {
        const int y = RowY(row++);
        const std::string n = std::to_string(k);
        p.Title(y, ("スクリプトスイッチ" + n).c_str());
        ChoiceRow(p, y, 140, {{("スイッチ" + n + "OFF").c_str(), "OFF"}, {("スイッチ" + n + "ON").c_str(), "ON"}});
    }
    p.Bar(2, 1);
}

// The status pages: each item "画像:<expression>" shows the cell its value chooses.
constexpr int kStatusLeft = 300, kStatusW = 400, kStatusH = 32;

void StatusRow(Page& p, int row, const char* title, const char* expression, const char* image) {
    const int y = 90 + row * 56;
    p.Title(y, title);
    p.Cells(std::string("画像:") + expression, {kStatusLeft, y, kStatusLeft + kStatusW, y + kStatusH}, image);
}

// A sheet of cells stacked downwards, one text each.
Canvas CellSheet(TextPen& pen, int w, int h, std::initializer_list<const char*> texts) {
    Canvas c(w, h * static_cast<int>(texts.size()));
    int i = 0;
    for (const char* t : texts) {
        const int top = i++ * h;
        c.Paint(RoundRect(1, top + 1, w - 1, top + h - 1, 6), {30, 36, 70}, 220);
        pen.Draw(c, 12, top + (h - pen.Em()) / 2.0, t, kBright, 240);
    }
    return c;
}

Canvas Band(int rows) {
    Canvas c(kBandRight - kBandLeft, rows * kRowPitch);
    c.Paint(RoundRect(0, 0, c.Width(), c.Height(), 8), {120, 120, 180}, 60);
    c.Paint(RoundFrame(0.5, 0.5, c.Width() - 0.5, c.Height() - 0.5, 8, 1.0), kLamp, 110);
    return c;
}

Canvas Thumb() {
    Canvas c(kThumbW, kThumbH);
    c.Paint(RoundRect(1, 1, kThumbW - 1, kThumbH - 1, 4), kLamp, 245);
    c.Paint(RoundFrame(1, 1, kThumbW - 1, kThumbH - 1, 4, 1.0), {120, 90, 40}, 230);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: configdemo FOLDER\n");
        return 2;
    }
    const fs::path out = argv[1];
    TextPen big(kFace, 24);
    TextPen small(kFace, 16);
    if (!small.HasFace()) std::fprintf(stderr, "configdemo: no Japanese face; the labels stay empty\n");

    Page config0(big, small, "コンフィグ", "config", "");
    ConfigPage0(config0);
    Page config1(big, small, "コンフィグ　声とスイッチ", "config", "1");
    ConfigPage1(config1);
    Page status0(big, small, "ステータス", "status", "");
    StatusRow(status0, 0, "進んだ道", "route", "route.png");
    StatusRow(status0, 1, "小夜", "met", "met.png");
    StatusRow(status0, 2, "扉を叩いた回数", "knock", "knock.png");
    StatusRow(status0, 3, "調べられる回数", "AP", "ap.png");
    status0.Bar(2, 0);
    Page status1(big, small, "ステータス　記録", "status", "1");
    StatusRow(status1, 0, "結末", "CLEAR_COUNT>0", "clear.png");
    status1.Bar(2, 1);

    bool ok = config0.Write(
                  out, "コンフィグ画面の一頁目：画面、文字、音量、スキップ、案内の声、ボタン（configdemo が書く）") &&
              config1.Write(out, "コンフィグ画面の二頁目：話し手ごとの声、スクリプトのスイッチ（configdemo が書く）") &&
              status0.Write(out, "ステータス画面の一頁目：式の値が絵のコマを選ぶ（configdemo が書く）") &&
              status1.Write(out, "ステータス画面の二頁目：共有変数の記録（configdemo が書く）");
    std::vector<Output> outputs;
    outputs.push_back({out / "config" / "band.png", Band(1)});
    outputs.push_back({out / "config" / "band2.png", Band(2)});
    outputs.push_back({out / "config" / "thumb.png", Thumb()});
    outputs.push_back({out / "config" / "sysvoice.png", CellSheet(small, kCellW, kRowHeight, {"葵", "小夜"})});
    outputs.push_back({out / "status" / "route.png",
                       CellSheet(small, kStatusW, kStatusH, {"まだ決めていない", "書斎を調べた", "庭へ出た"})});
    outputs.push_back(
        {out / "status" / "met.png", CellSheet(small, kStatusW, kStatusH, {"まだ会っていない", "会った"})});
    outputs.push_back(
        {out / "status" / "knock.png", CellSheet(small, kStatusW, kStatusH, {"0 回", "1 回", "2 回", "3 回"})});
    outputs.push_back(
        {out / "status" / "ap.png", CellSheet(small, kStatusW, kStatusH, {"0 回", "1 回", "2 回", "3 回"})});
    outputs.push_back(
        {out / "status" / "clear.png", CellSheet(small, kStatusW, kStatusH, {"まだ見ていない", "一度は見た"})});
    ok = WriteAll("configdemo", outputs) && ok;
    if (!ok) {
        std::fprintf(stderr, "configdemo: cannot write below %s\n", out.c_str());
        return 1;
    }
    return 0;
}
