// titledemo: draws the pictures of the demo game's logo, title and gallery
// screens: the two start-up logos, the title page and its extras page with
// their highlighted labels, and the scene-replay gallery (background, tabs,
// buttons, rate digits, cursor, blank and scene thumbnails), the CG album
// (the same, and the picture view's overlay) and the music room.
//
//   titledemo FOLDER
//
// FOLDER is the generated part of the system archive: FOLDER/logo/...,
// FOLDER/title/..., FOLDER/flashback/..., FOLDER/album/..., FOLDER/music/....  The layouts that place these
// pictures are demo/text/system/{logo,title,flashback,album,music}/*.scn; the positions
// below are theirs.  Everything is drawn from shapes and text, so the same
// program always gives the same files.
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
constexpr Rgb kNightTop{14, 16, 40}, kNightBottom{40, 46, 84};
constexpr Rgb kMist{196, 204, 228}, kDim{120, 128, 164}, kGlow{240, 244, 255}, kAmber{240, 200, 124};
constexpr Rgb kInk{8, 10, 22};
const char* const kFace = "ＭＳ 明朝";

// A night sky with bands of mist.
Canvas Night(int w, int h, Rgb top = kNightTop, Rgb bottom = kNightBottom) {
    Canvas c(w, h);
    c.Gradient(top, bottom);
    for (int band = 0; band < 4; ++band) {
        const double cy = h * (0.55 + band * 0.12);
        c.Paint(Ellipse(w * (0.2 + 0.25 * band), cy, w * 0.45, h * 0.05), kMist, 22);
    }
    return c;
}

// ---- logos (logo/bg.scn: ロゴ0 and ロゴ1 over the whole screen) ----
Canvas Logo(TextPen& big, TextPen& small, const char* name, const char* line, bool lamp) {
    Canvas c(kW, kH);
    c.Fill(0, 0, kW, kH, kInk);
    if (lamp) {
        // A lantern: a glowing body under a small roof.
        c.Paint(Ellipse(400, 230, 60, 60), kAmber, 40);
        c.Paint(RoundRect(380, 205, 420, 265, 8), kAmber, 230);
        c.Paint(Polygon({{370, 205}, {430, 205}, {400, 185}}), kMist, 220);
        c.Paint(Rect(396, 265, 404, 280), kMist, 220);
    } else {
        // Three rings, the engine's sign.
        for (int i = 0; i < 3; ++i)
            c.Paint(RoundFrame(340 + i * 40 - 30, 200, 340 + i * 40 + 30, 260, 30, 4), i == 1 ? kAmber : kMist, 230);
    }
    big.DrawCentred(c, 400, 310, name, kGlow);
    small.DrawCentred(c, 400, 370, line, kDim);
    return c;
}

// ---- title (title/bg.scn, title/omake.scn) ----
// Rows of labels: x 300..500, 36 high, from y 300 in steps of 44.
constexpr int kRowX0 = 300, kRowX1 = 500, kRowY = 300, kRowStep = 44, kRowH = 36;

void Labels(Canvas& c, TextPen& pen, const std::vector<const char*>& labels, bool lit) {
    for (size_t i = 0; i < labels.size(); ++i) {
        const int y = kRowY + static_cast<int>(i) * kRowStep;
        if (lit) {
            c.Paint(RoundRect(kRowX0, y, kRowX1, y + kRowH, 10), kAmber, 60);
            c.Paint(RoundFrame(kRowX0, y, kRowX1, y + kRowH, 10, 1.5), kAmber, 200);
        }
        pen.DrawCentred(c, (kRowX0 + kRowX1) / 2.0, y + (kRowH - pen.Em()) / 2.0, labels[i], lit ? kGlow : kDim);
    }
}

Canvas TitleBackground(TextPen& title, TextPen& pen, TextPen& note, const std::vector<const char*>& labels,
                       const char* heading) {
    Canvas c = Night(kW, kH);
    // The mansion's outline on its hill.
    c.Paint(Ellipse(400, 640, 520, 170), Rgb{16, 18, 34});
    c.Paint(Polygon({{250, 520}, {250, 430}, {330, 380}, {470, 380}, {550, 430}, {550, 520}}), Rgb{10, 11, 24});
    for (int i = 0; i < 5; ++i) c.Paint(Rect(280 + i * 52, 450, 296 + i * 52, 474), Rgb{48, 52, 86});
    title.DrawCentred(c, 400, 120, "霧の館", kGlow);
    note.DrawCentred(c, 400, 190, heading, kMist);
    c.Paint(Rect(kRowX0 - 20, kRowY - 16, kRowX1 + 20, kRowY - 14), kMist, 90);
    Labels(c, pen, labels, false);
    return c;
}

Canvas TitleLit(TextPen& pen, const std::vector<const char*>& labels) {
    Canvas c(kW, kH);
    Labels(c, pen, labels, true);
    return c;
}

// ---- scene-replay gallery (flashback/bg.scn) ----
// Thumbnails 240 x 180 at (120, 130), (440, 130), (120, 340), (440, 340);
// tabs カテゴリ0 (120, 80)-(260, 116) and カテゴリ1 (270, 80)-(410, 116);
// 前 (120, 540)-(220, 576), 次 (580, 540)-(680, 576), 戻る (660, 24)-(760, 60);
// rate digits 18 x 26 at x 612, 630, 648, y 84, "%" after them.
constexpr int kThumbW = 240, kThumbH = 180;
struct Box4 {
    int x0, y0, x1, y1;
};
const Box4 kThumbs[4] = {{120, 130, 360, 310}, {440, 130, 680, 310}, {120, 340, 360, 520}, {440, 340, 680, 520}};
const Box4 kTabs[2] = {{120, 80, 260, 116}, {270, 80, 410, 116}};
const Box4 kPrev{120, 540, 220, 576}, kNext{580, 540, 680, 576}, kBack{660, 24, 760, 60};
constexpr int kDigitW = 18, kDigitH = 26, kDigitX = 612, kDigitY = 84;

void Button(Canvas& c, TextPen& pen, const Box4& b, const char* label, bool lit) {
    c.Paint(RoundRect(b.x0, b.y0, b.x1, b.y1, 8), lit ? kAmber : kNightTop, lit ? 90 : 200);
    c.Paint(RoundFrame(b.x0, b.y0, b.x1, b.y1, 8, 1.5), lit ? kAmber : kMist, lit ? 230 : 120);
    pen.DrawCentred(c, (b.x0 + b.x1) / 2.0, (b.y0 + b.y1 - pen.Em()) / 2.0, label, lit ? kGlow : kDim);
}

// An entry not reached yet draws nothing, so the frame behind it says so;
// a position with no entry at all shows the plain blank picture over it.
void LockedLabel(Canvas& c, TextPen& pen, const Box4& t, const char* label) {
    pen.DrawCentred(c, (t.x0 + t.x1) / 2.0, (t.y0 + t.y1 - pen.Em()) / 2.0, label, kDim);
}

Canvas GalleryBackground(TextPen& heading, TextPen& pen, TextPen& lockedPen, const char* title,
                         const char* const tabs[2], const char* locked) {
    Canvas c = Night(kW, kH, Rgb{10, 12, 30}, Rgb{26, 30, 60});
    heading.Draw(c, 40, 24, title, kGlow);
    for (int i = 0; i < 2; ++i) Button(c, pen, kTabs[i], tabs[i], false);
    for (const Box4& t : kThumbs) {
        c.Paint(Rect(t.x0 - 4, t.y0 - 4, t.x1 + 4, t.y1 + 4), kInk, 200);
        c.Paint(RoundFrame(t.x0 - 5, t.y0 - 5, t.x1 + 5, t.y1 + 5, 4, 1.0), kMist, 110);
        LockedLabel(c, lockedPen, t, locked);
    }
    Button(c, pen, kPrev, "前へ", false);
    Button(c, pen, kNext, "次へ", false);
    Button(c, pen, kBack, "戻る", false);
    pen.Draw(c, 530, kDigitY + 4, "達成率", kMist);
    pen.Draw(c, kDigitX + 3 * kDigitW + 4, kDigitY + 4, "%", kMist);
    return c;
}

Canvas GalleryLit(TextPen& pen, const char* const tabs[2]) {
    Canvas c(kW, kH);
    for (int i = 0; i < 2; ++i) Button(c, pen, kTabs[i], tabs[i], true);
    Button(c, pen, kPrev, "前へ", true);
    Button(c, pen, kNext, "次へ", true);
    Button(c, pen, kBack, "戻る", true);
    return c;
}

// Drawn twice a pixel apart: the thin face alone is too faint on the night.
Canvas Digits(TextPen& pen) {
    Canvas c(10 * kDigitW, kDigitH);
    for (int d = 0; d < 10; ++d) {
        const char text[2] = {static_cast<char>('0' + d), 0};
        for (double dx : {-0.5, 0.5})
            pen.DrawCentred(c, d * kDigitW + kDigitW / 2.0 + dx, (kDigitH - pen.Em()) / 2.0, text,
                            Mix(kAmber, kGlow, 0.35));
    }
    return c;
}

Canvas Cursor(int w = kThumbW, int h = kThumbH) {
    Canvas c(w, h);
    c.Paint(RoundFrame(0, 0, w, h, 6, 4), kAmber, 240);
    c.Paint(RoundFrame(5, 5, w - 5, h - 5, 3, 1.5), kGlow, 120);
    return c;
}

// A position past the end of the list: a hatched panel without a label.
Canvas Blank(int w = kThumbW, int h = kThumbH) {
    Canvas c(w, h);
    c.Fill(0, 0, w, h, Rgb{20, 22, 40});
    for (int x = -h; x < w; x += 24) c.Paint(Segment(x, h, x + h, 0, 1.0), kDim, 40);
    return c;
}

// Small scenes of the demo's story: the mansion, the hall's candle, the study's diary.
Canvas Thumb(int scene) {
    Canvas c = Night(kThumbW, kThumbH);
    if (scene == 3) {  // the girl of the hall, for the album: her hair, skin and blue dress
        const Rgb hair{92, 58, 44}, skin{252, 226, 206};
        c.Paint(Ellipse(120, 66, 36, 40), hair);
        c.Paint(Rect(86, 66, 154, 150), hair);
        c.Paint(Polygon({{78, 180}, {96, 108}, {144, 108}, {162, 180}}), Rgb{70, 96, 176});
        c.Paint(Polygon({{104, 108}, {136, 108}, {120, 122}}), Rgb{240, 240, 248});
        c.Paint(Ellipse(120, 72, 26, 30), skin);
        c.Paint([](double x, double y) { return Ellipse(120, 56, 30, 22)(x, y) && y < 60 + 3 * std::sin(x / 5); },
                hair);
        for (double ex : {110.0, 130.0}) c.Paint(Ellipse(ex, 76, 2.6, 3.6), Rgb{60, 110, 70});
        return c;
    }
    switch (scene) {
    case 0:
        c.Paint(Ellipse(120, 220, 200, 80), Rgb{16, 18, 34});
        c.Paint(Polygon({{60, 160}, {60, 110}, {100, 80}, {140, 80}, {180, 110}, {180, 160}}), Rgb{8, 9, 20});
        c.Paint(Ellipse(190, 40, 16, 16), Rgb{232, 230, 210});
        break;
    case 1:
        c.Paint(Ellipse(120, 70, 50, 50), kAmber, 50);
        c.Paint(Rect(112, 70, 128, 140), Rgb{230, 226, 210});
        c.Paint(Ellipse(120, 60, 6, 12), kAmber);
        c.Paint(Rect(80, 140, 160, 150), Rgb{120, 96, 60});
        break;
    default:
        c.Paint(Polygon({{50, 130}, {120, 110}, {190, 130}, {190, 60}, {120, 40}, {50, 60}}), Rgb{120, 60, 48});
        c.Paint(Segment(120, 40, 120, 110, 2.0), Rgb{40, 20, 16});
        for (int i = 0; i < 4; ++i) c.Paint(Segment(135, 60 + i * 12, 180, 70 + i * 12, 1.0), Rgb{230, 220, 200}, 160);
        break;
    }
    return c;
}

// ---- CG album (album/bg.scn, album/image.scn) ----
// The thumbnail view is laid out as the scene-replay gallery's; the picture
// view's overlay has 前 (20, 540)-(120, 576), 次 (680, 540)-(780, 576) and
// 戻る (660, 24)-(760, 60).
const Box4 kViewPrev{20, 540, 120, 576}, kViewNext{680, 540, 780, 576};

Canvas Overlay(TextPen& pen, bool lit) {
    Canvas c(kW, kH);
    Button(c, pen, kViewPrev, "前の絵", lit);
    Button(c, pen, kViewNext, "次の絵", lit);
    Button(c, pen, kBack, "戻る", lit);
    return c;
}

// ---- music room (music/bg.scn) ----
// Thumbnails 160 x 120 at (40, 130), (220, 130), (40, 270); the list ファイル
// (400, 130)-(760, 250), five rows of 24; 再生 (400, 270)-(500, 306), 停止
// (520, 270)-(620, 306), 前の曲 (400, 320)-(500, 356), 次の曲 (520, 320)-(620, 356);
// the picture 画像 at (400, 380)-(560, 500); 戻る and the rate as in the gallery.
constexpr int kMusicThumbW = 160, kMusicThumbH = 120;
const Box4 kMusicThumbs[3] = {{40, 130, 200, 250}, {220, 130, 380, 250}, {40, 270, 200, 390}};
const Box4 kPlay{400, 270, 500, 306}, kStop{520, 270, 620, 306}, kPrevTrack{400, 320, 500, 356},
    kNextTrack{520, 320, 620, 356};

Canvas MusicBackground(TextPen& heading, TextPen& pen, TextPen& lockedPen) {
    Canvas c = Night(kW, kH, Rgb{10, 12, 30}, Rgb{26, 30, 60});
    heading.Draw(c, 40, 24, "音楽", kGlow);
    for (const Box4& t : kMusicThumbs) {
        c.Paint(Rect(t.x0 - 3, t.y0 - 3, t.x1 + 3, t.y1 + 3), kInk, 200);
        LockedLabel(c, lockedPen, t, "― 未聴 ―");
    }
    c.Paint(Rect(396, 126, 764, 254), kInk, 160);
    c.Paint(Rect(396, 376, 564, 504), kInk, 160);
    for (const auto& [box, label] :
         {std::pair{kPlay, "再生"}, {kStop, "停止"}, {kPrevTrack, "前の曲"}, {kNextTrack, "次の曲"}})
        Button(c, pen, box, label, false);
    Button(c, pen, kBack, "戻る", false);
    pen.Draw(c, 530, kDigitY + 4, "達成率", kMist);
    pen.Draw(c, kDigitX + 3 * kDigitW + 4, kDigitY + 4, "%", kMist);
    return c;
}

Canvas MusicLit(TextPen& pen) {
    Canvas c(kW, kH);
    for (const auto& [box, label] :
         {std::pair{kPlay, "再生"}, {kStop, "停止"}, {kPrevTrack, "前の曲"}, {kNextTrack, "次の曲"}})
        Button(c, pen, box, label, true);
    Button(c, pen, kBack, "戻る", true);
    return c;
}

// A track's picture: a few notes on a staff, in the track's colour.
Canvas TrackThumb(int track) {
    const Rgb colours[3] = {{200, 210, 255}, {240, 200, 124}, {160, 230, 190}};
    Canvas c = Night(kMusicThumbW, kMusicThumbH);
    for (int line = 0; line < 5; ++line) c.Paint(Rect(12, 36 + line * 10, 148, 37 + line * 10), kMist, 90);
    for (int note = 0; note < 4; ++note) {
        const double x = 34 + note * 30, y = 76 - ((note * (track + 2)) % 5) * 8;
        c.Paint(Ellipse(x, y, 7, 5), colours[track]);
        c.Paint(Rect(x + 5, y - 30, x + 7, y), colours[track]);
    }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: titledemo FOLDER\n");
        return 2;
    }
    const fs::path out = argv[1];
    TextPen logoBig(kFace, 40), logoSmall(kFace, 16);
    TextPen titlePen(kFace, 64), rowPen(kFace, 20), notePen(kFace, 16);
    TextPen headPen(kFace, 28), buttonPen(kFace, 16), digitPen(kFace, 22), blankPen(kFace, 18);
    if (!rowPen.HasFace()) std::fprintf(stderr, "titledemo: no Japanese face; the labels stay empty\n");

    const std::vector<const char*> mainRows = {"はじめから", "つづきから", "設定", "おまけ", "ウェブサイト", "終了"};
    const std::vector<const char*> extraRows = {"回想", "画廊", "音楽"};
    const char* const sceneTabs[2] = {"第一夜", "第二夜"};

    std::vector<Output> outputs;
    outputs.push_back({out / "logo" / "logo0.png", Logo(logoBig, logoSmall, "霧灯舎", "presents", true)});
    outputs.push_back({out / "logo" / "logo1.png", Logo(logoBig, logoSmall, "advengine", "powered by", false)});
    outputs.push_back(
        {out / "title" / "bg.png", TitleBackground(titlePen, rowPen, notePen, mainRows, "― 夜霧の向こうに ―")});
    outputs.push_back({out / "title" / "on.png", TitleLit(rowPen, mainRows)});
    outputs.push_back({out / "title" / "omake.png",
                       TitleBackground(titlePen, rowPen, notePen, extraRows, "おまけ（右クリックで戻る）")});
    outputs.push_back({out / "title" / "omake_on.png", TitleLit(rowPen, extraRows)});
    outputs.push_back(
        {out / "flashback" / "bg.png", GalleryBackground(headPen, buttonPen, blankPen, "回想", sceneTabs, "― 未読 ―")});
    outputs.push_back({out / "flashback" / "on.png", GalleryLit(buttonPen, sceneTabs)});
    outputs.push_back({out / "flashback" / "digits.png", Digits(digitPen)});
    outputs.push_back({out / "flashback" / "cursor.png", Cursor()});
    outputs.push_back({out / "flashback" / "fl_blank.png", Blank()});
    const char* const albumTabs[2] = {"館", "庭"};
    outputs.push_back(
        {out / "album" / "bg.png", GalleryBackground(headPen, buttonPen, blankPen, "画廊", albumTabs, "― 未見 ―")});
    outputs.push_back({out / "album" / "on.png", GalleryLit(buttonPen, albumTabs)});
    outputs.push_back({out / "album" / "digits.png", Digits(digitPen)});
    outputs.push_back({out / "album" / "cursor.png", Cursor()});
    outputs.push_back({out / "album" / "al_blank.png", Blank()});
    outputs.push_back({out / "album" / "image.png", Overlay(buttonPen, false)});
    outputs.push_back({out / "album" / "image_on.png", Overlay(buttonPen, true)});
    outputs.push_back({out / "music" / "bg.png", MusicBackground(headPen, buttonPen, blankPen)});
    outputs.push_back({out / "music" / "on.png", MusicLit(buttonPen)});
    outputs.push_back({out / "music" / "digits.png", Digits(digitPen)});
    outputs.push_back({out / "music" / "cursor.png", Cursor(kMusicThumbW, kMusicThumbH)});
    outputs.push_back({out / "music" / "mu_blank.png", Blank(kMusicThumbW, kMusicThumbH)});
    for (int i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "thumb_%02d.png", i + 1);
        outputs.push_back({out / "flashback" / name, Thumb(i)});
        outputs.push_back({out / "music" / name, TrackThumb(i)});
        outputs.push_back({out / "album" / name, Thumb(i == 1 ? 3 : i == 2 ? 2 : 0)});
    }
    return WriteAll("titledemo", outputs) ? 0 : 1;
}
