// animdemo: draws the demo game's character, a girl who blinks and moves her
// lips, and writes her as an ANM animation with its pictures.
//
//   animdemo GAME_FOLDER
//
// Writes, below GAME_FOLDER/chara/:
//   girl.anm        two frames of 40 ticks (a one-pixel breathing bob),
//                   looping; the eyes are EYE sprite ID 0, the mouth is MOUTH
//                   sprite ID 1 (speaker id 1 moves it);
//   girl.png        the body and face without eyes and mouth, 240 x 400;
//   girl_face.png   the cells: three eye cells (open, half, closed) of 80 x
//                   24 in the top row, three mouth cells (closed, half, open)
//                   of 24 x 16 below them.
// Everything is drawn here from shapes, 4 x 4 supersampled, so the same
// program always gives the same files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/DrawCanvas.h"

namespace fs = std::filesystem;

namespace {

using draw::Canvas;
using draw::Ellipse;
using draw::Rgb;
using draw::WriteAll;

constexpr Rgb kSkin{252, 226, 206}, kHair{92, 58, 44}, kHairLight{128, 84, 60}, kDress{70, 96, 176};
constexpr Rgb kCollar{240, 240, 248}, kIris{60, 110, 70}, kDark{40, 28, 30}, kLip{200, 90, 96};
constexpr Rgb kWhite{255, 255, 255}, kMouth{130, 40, 50};

// The body: hair, dress, neck, head and bangs; the eyes and mouth are cells.
Canvas DrawBody() {
    Canvas c(240, 400);
    c.Paint(Ellipse(120, 108, 80, 96), kHair);  // hair behind the head
    c.Paint(
        [](double x, double y) {  // long hair down the back
            return y > 100 && y < 300 && std::abs(x - 120) < 78 - (y - 100) * 0.08;
        },
        kHair);
    c.Paint(
        [](double x, double y) {  // dress: a widening skirt
            if (y < 190 || y > 398) return false;
            const double half = 46 + (y - 190) * 0.33;
            const double shoulder = y < 214 ? std::sqrt(std::max(0.0, 1 - (214 - y) * (214 - y) / 576.0)) : 1.0;
            return std::abs(x - 120) < half * (0.55 + 0.45 * shoulder);
        },
        kDress);
    c.Paint([](double x, double y) { return y > 150 && y < 200 && std::abs(x - 120) < 15; }, kSkin);  // neck
    c.Paint(
        [](double x, double y) {  // collar
            return y > 188 && y < 204 && std::abs(x - 120) < 34 - (y - 188) * 1.2 &&
                   std::abs(x - 120) > (y - 188) * 0.9;
        },
        kCollar);
    c.Paint(Ellipse(120, 104, 60, 68), kSkin);  // face
    c.Paint(
        [](double x, double y) {  // bangs over the forehead
            if (y > 92) return false;
            const double wave = 6 * std::sin((x - 60) / 9.0);
            return Ellipse(120, 70, 66, 44)(x, y) && y < 82 + wave;
        },
        kHair);
    c.Paint(Ellipse(98, 54, 14, 5), kHairLight);       // a shine on the hair
    c.Paint(Ellipse(92, 128, 8, 4), {248, 196, 190});  // cheeks
    c.Paint(Ellipse(148, 128, 8, 4), {248, 196, 190});
    return c;
}

// Cell sheet: eyes at (80 * i, 0) 80 x 24, mouths at (24 * i, 24) 24 x 16.
// Every cell has the face's skin behind it, so it covers the face exactly.
Canvas DrawCells() {
    Canvas c(240, 40);
    for (int i = 0; i < 3; ++i) {
        c.Fill(80 * i, 0, 80 * i + 80, 24, kSkin);
        c.Fill(24 * i, 24, 24 * i + 24, 40, kSkin);
    }
    for (int i = 0; i < 3; ++i) {
        const double ox = 80 * i;
        for (double ex : {ox + 18.0, ox + 62.0}) {
            if (i == 2) {  // closed: a curved lash line
                c.Paint(
                    [=](double x, double y) {
                        const double d = x - ex;
                        return std::abs(d) < 11 && std::abs(y - (13 + d * d / 40.0)) < 1.3;
                    },
                    kDark);
                continue;
            }
            const double ry = i == 0 ? 9.0 : 4.5;  // open, half
            c.Paint(Ellipse(ex, 13, 8.5, ry + 1), kDark);
            c.Paint(Ellipse(ex, 13.5, 6, ry), kIris);
            c.Paint(Ellipse(ex, 13.5, 3, ry * 0.5), kDark);
            c.Paint(Ellipse(ex - 2.5, 13 - ry * 0.45, 1.8, std::min(ry * 0.3, 2.2)), kWhite);
            c.Paint([=](double x, double y) { return std::abs(x - ex) < 10 && std::abs(y - (13 - ry - 1.2)) < 1.1; },
                    kDark);
        }
    }
    for (int i = 0; i < 3; ++i) {
        const double mx = 24 * i + 12;
        if (i == 0) {
            c.Paint([=](double x, double y) { return std::abs(x - mx) < 5 && std::abs(y - 31) < 0.9; }, kLip);
        } else {
            const double ry = i == 1 ? 2.5 : 4.5;
            c.Paint(Ellipse(mx, 31, i == 1 ? 4.5 : 5.5, ry), kMouth);
            c.Paint(Ellipse(mx, 31 + ry * 0.5, 3, ry * 0.4), kLip);
        }
    }
    return c;
}

std::string Frame(int bob, bool loop) {
    const std::string y = std::to_string(bob);
    std::string s = "FRAME\nTIME 40\n";
    if (loop) s += "LOOP\n";
    s += "SPRITE\nFILE girl.png\nDEST 0 " + y + "\nSIZE 240 400\nSPRITE END\n";
    s += "SPRITE\nFILE girl_face.png\nDEST 80 " + std::to_string(98 + bob) +
         "\nSRC 0 0\nSIZE 80 24\nOFFSET 80 0\nTYPE EYE\nID 0\nSPRITE END\n";
    s += "SPRITE\nFILE girl_face.png\nDEST 108 " + std::to_string(123 + bob) +
         "\nSRC 0 24\nSIZE 24 16\nOFFSET 24 0\nTYPE MOUTH\nID 1\nSPRITE END\n";
    s += "FRAME END\n";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: animdemo GAME_FOLDER\n");
        return 2;
    }
    const fs::path dir = fs::path(argv[1]) / "chara";
    const std::string anm = "SIZE 240 400\n" + Frame(0, true) + Frame(1, false);
    return WriteAll("animdemo", {{dir / "girl.png", DrawBody()}, {dir / "girl_face.png", DrawCells()}},
                    {{dir / "girl.anm", anm}})
               ? 0
               : 1;
}
