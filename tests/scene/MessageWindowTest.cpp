// The message window drawn into the back buffer: the layout's items at their
// places, the name box with and without a speaker, the faces, the page's text
// in its runs' colours and sizes, the quick buttons' lit forms, the window's
// fade, the choice list with a hovered row, the wait icon's four cells, the
// meter's gauge and faces, the date cells, and when nothing is drawn at all.
// The box font of the test platform makes every glyph a known solid box.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "media/Animation.h"
#include "media/GlyphFont.h"
#include "media/SceneLayout.h"
#include "platform/Glyphs.h"
#include "support/DisplayFakes.h"
#include "support/ImageFixtures.h"
#include "support/PictureDump.h"
#include "support/ScreenFixtures.h"
#include "support/TempGameFolder.h"

namespace {

using testsupport::LayoutItem;
using testsupport::SolidPng;
// Text blends are exact only for channels of 0 and 255, so the "grey" and
// "orange" of names and read text are pure colours too.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00, kCyan = 0xFF00FFFF,
                   kMagenta = 0xFFFF00FF, kGrey = 0xFF00FFFF, kOrange = 0xFFFFFF00;

// A window panel (red) over the bottom of the screen; the name box, the text
// area, the wait-icon corner, two face places and the auto button with its
// lit form.  Faces are 20 x 20 blue and yellow squares.
class Window : public testsupport::BoxFontScreen {
protected:
    void SetUp() override {
        BoxFontScreen::SetUp();
        folder.Write("panel.png", SolidPng(800, 200, kRed));
        folder.Write("auto.png", SolidPng(40, 20, kGreen));
        folder.Write("autolit.png", SolidPng(40, 20, kMagenta));
        folder.Write("face1.png", SolidPng(20, 20, kBlue));
        folder.Write("face2.png", SolidPng(20, 20, kYellow));
        folder.Write("w.scn", LayoutItem("", 0, 400, 800, 600, "panel.png") + LayoutItem("名前", 10, 360, 210, 390) +
                                  LayoutItem("テキスト", 20, 420, 500, 560) +
                                  LayoutItem("カーソル", 20, 420, 780, 580) + LayoutItem("顔", 600, 300, 640, 340) +
                                  LayoutItem("顔2", 700, 300, 740, 340) +
                                  LayoutItem("オート", 600, 570, 640, 590, "auto.png") +
                                  LayoutItem("オート（有効）", 600, 570, 640, 590, "autolit.png"));
        engine.m_pWindowLayout.reset(new CSceneLayout(&engine, "w.scn"));
        engine.m_nWindowFade = g_nWindowFadeFrames;
        engine.m_crText = kWhite;
        engine.m_crName = kOrange;
        engine.m_nMode = MODE_RUN;
    }
    // A black, wholly dirty back buffer, then one window.
    void Draw(int mouseX = -1, int mouseY = -1) {
        std::fill_n(engine.GetBackBuffer(), W * H, 0xFF000000u);
        engine.MarkDirty(RECT{0, 0, W, H});
        engine.DrawMessageWindow(mouseX, mouseY);
    }
    uint32_t Pixel(int x, int y) { return engine.GetBackBuffer()[y * W + x] | 0xFF000000u; }
    std::string Dump(const std::string& name) { return "picture: " + testsupport::DumpPng(name, engine); }

    void AddRun(int line, const std::string& text, int size = 100, int colour = 0) {
        engine.m_lines[static_cast<size_t>(line)].push_back(CLogRun{text, "", size, colour});
    }

    static constexpr uint32_t kWhite = 0xFFFFFFFF;
};

TEST_F(Window, ItemsNameFacesAndTextAtTheirPlaces) {
    engine.SetNameBox("葵", "face1.png", "face2.png", true);
    engine.m_nMode = MODE_RUN;  // past the fade the name box started
    AddRun(0, "あ");
    Draw();
    // The panel; the name (2 bytes) at (10 + 210) / 2 - 2 x 24 / 4 = 98, top
    // 360: its box from 98 + 3 to 98 + 21.
    EXPECT_EQ(Pixel(5, 590), kRed) << Dump("items");
    EXPECT_EQ(Pixel(98 + 3, 360 + 3), kOrange) << Dump("items");
    EXPECT_EQ(Pixel(98 + 20, 360 + 20), kOrange);
    EXPECT_EQ(Pixel(98 + 2, 360 + 3), 0xFF000000u);
    EXPECT_EQ(Pixel(98 + 21, 360 + 3), 0xFF000000u);
    // The faces with their top-left at the items' corners.
    EXPECT_EQ(Pixel(600, 300), kBlue);
    EXPECT_EQ(Pixel(619, 319), kBlue);
    EXPECT_EQ(Pixel(620, 320), 0xFF000000u);
    EXPECT_EQ(Pixel(700, 300), kYellow);
    // The text at the text area's top-left over the panel.
    EXPECT_EQ(Pixel(20 + 3, 420 + 3), kWhite);
    EXPECT_EQ(Pixel(20 + 2, 420 + 3), kRed);
    // The auto button is neither lit nor hovered.
    EXPECT_EQ(Pixel(610, 580), kRed);
}

TEST_F(Window, NameBoxWithoutSpeakerDrawsNoName) {
    engine.SetNameBox("", "", "", true);
    Draw();
    for (int x = 10; x < 210; ++x)
        for (int y = 360; y < 390; ++y) ASSERT_EQ(Pixel(x, y), 0xFF000000u) << x << "," << y << Dump("noname");
    EXPECT_FALSE(engine.m_pFaces[0]);
    // A speaker whose face goes: the face is deleted with its path.
    engine.SetNameBox("葵", "face1.png", "", true);
    EXPECT_TRUE(engine.m_pFaces[0]);
    engine.SetNameBox("葵", "", "", true);
    EXPECT_FALSE(engine.m_pFaces[0]);
    EXPECT_EQ(engine.m_strFace[0], "");
}

TEST_F(Window, RunsInTheirColoursAndSizesLineByLine) {
    // Line 0: a 150 % run in its own blue after a default
    // run; line 1 starts 36 x 150 / 100 = 54 below.
    AddRun(0, "あ");
    AddRun(0, "い", 150, static_cast<int>(kBlue));
    AddRun(1, "う");
    engine.m_crText = kGreen;
    Draw();
    EXPECT_EQ(Pixel(20 + 3, 420 + 3), kGreen) << Dump("runs");
    // The 36 px box of the second run covers x 44 + 4.5 to 44 + 31.5 (its
    // edge pixels partly).
    EXPECT_EQ(Pixel(44 + 5, 420 + 5), kBlue) << Dump("runs");
    EXPECT_EQ(Pixel(44 + 30, 420 + 30), kBlue);
    EXPECT_EQ(Pixel(44 + 32, 420 + 32), kRed);
    EXPECT_EQ(Pixel(20 + 3, 420 + 54 + 3), kGreen);
    EXPECT_EQ(Pixel(20 + 3, 420 + 54 + 2), kRed);
    // Read text takes the read colour with SWRD on.
    engine.m_strScript = "s.adv";
    engine.MarkRead(0);
    engine.m_nPageStartPos = 0;
    engine.m_nConfig[CONFIG_SWRD] = 1;
    engine.m_crReadText = kGrey;
    Draw();
    EXPECT_EQ(Pixel(20 + 3, 420 + 3), kGrey) << Dump("readtext");
    EXPECT_EQ(Pixel(44 + 5, 420 + 5), kBlue);
    // Not at all in the window fade.
    engine.m_nMode = MODE_WINDOW_FADE;
    Draw();
    EXPECT_EQ(Pixel(20 + 3, 420 + 3), kRed);
}

TEST_F(Window, ALineOfNegativeSizesIsDrawnWhereTheCaretWent) {
    // The line's largest size is below zero: the next line starts above the
    // text area, for the caret (and the rows it marks dirty) and the drawing alike.
    AddRun(0, "あ", -100);
    AddRun(1, "う");
    engine.m_nLine = 1;
    const POINT caret = engine.GetTextCaret();
    EXPECT_EQ(caret.y, 420 - 36);
    Draw();
    EXPECT_EQ(Pixel(20 + 3, caret.y + 3), kWhite) << Dump("negativeline");
}

TEST_F(Window, FadeDrawsOnlyTheLayoutAtItsOpacity) {
    engine.SetNameBox("葵", "face1.png", "", true);
    engine.m_nMode = MODE_RUN;
    AddRun(0, "あ");
    engine.m_nWindowFade = g_nWindowFadeFrames / 2;
    Draw();
    const uint32_t half = Pixel(5, 590);
    EXPECT_NEAR(static_cast<int>(half >> 16 & 0xFF), 128, 4) << Dump("fade");
    EXPECT_EQ(half & 0xFFFF, 0u);
    // No name, no face while fading; the text is drawn all the same.
    EXPECT_EQ(Pixel(98 + 3, 360 + 3), 0xFF000000u);
    EXPECT_EQ(Pixel(600, 300), 0xFF000000u);
    EXPECT_EQ(Pixel(20 + 3, 420 + 3), kWhite);
    // Fade 0: no layout at all.
    engine.m_nWindowFade = 0;
    Draw();
    EXPECT_EQ(Pixel(5, 590), 0xFF000000u);
}

struct GateCase {
    const char* name;
    int mode;
    bool hidden;
    int systemScreen;
    bool drawn;
};
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }
class Gates : public Window, public ::testing::WithParamInterface<GateCase> {};

TEST_P(Gates, DrawOrNothing) {
    AddRun(0, "あ");
    engine.m_nMode = GetParam().mode;
    engine.m_bWindowHidden = GetParam().hidden;
    engine.m_nSystemScreen = GetParam().systemScreen;
    Draw();
    EXPECT_EQ(Pixel(5, 590), GetParam().drawn ? kRed : 0xFF000000u) << Dump(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Window, Gates,
                         ::testing::Values(GateCase{"Shown", MODE_CLICK_LINE, false, 0, true},
                                           GateCase{"HiddenAtClickWait", MODE_CLICK_LINE, true, 0, false},
                                           GateCase{"HiddenAtChoice", MODE_CHOICE, true, 0, false},
                                           GateCase{"HiddenWhileRunning", MODE_RUN, true, 0, true},
                                           GateCase{"LogOpen", MODE_RUN, false, 7, false},
                                           GateCase{"MenuOpen", MODE_RUN, false, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Window, LitQuickButtonTakesItsLitFormElseThePlainOne) {
    engine.m_bAuto = true;
    Draw();
    EXPECT_EQ(Pixel(610, 580), kMagenta) << Dump("lit");
    // Skipping is lit but the layout has neither its lit nor its plain item.
    engine.m_bAuto = false;
    Draw();
    EXPECT_EQ(Pixel(610, 580), kRed);
    // A layout without the lit item falls back to the plain one.
    folder.Write("w2.scn",
                 LayoutItem("", 0, 400, 800, 600, "panel.png") + LayoutItem("オート", 600, 570, 640, 590, "auto.png"));
    engine.m_pWindowLayout.reset(new CSceneLayout(&engine, "w2.scn"));
    engine.m_bAuto = true;
    Draw();
    EXPECT_EQ(Pixel(610, 580), kGreen) << Dump("litfallback");
}

TEST_F(Window, WaitIconCyclesFourSystemCellsEvery200Ms) {
    // A system picture whose wait-icon cells at y 104 are four colours.
    const uint32_t cells[4] = {kBlue, kGreen, kYellow, kCyan};
    std::vector<uint32_t> pixels(256 * 128, 0xFF000000u);
    for (int y = 104; y < 128; ++y)
        for (int x = 0; x < 96; ++x) pixels[static_cast<size_t>(y) * 256 + x] = cells[x / 24];
    folder.Write("system.png", testsupport::BuildPngRgba(256, 128, pixels));
    engine.m_pSystemImage.reset(new CImageBuffer(&engine, "system.png"));
    engine.m_pWaitIconAnim.reset();
    EXPECT_EQ(engine.GetWaitIconSize().cx, 24);
    engine.m_nMode = MODE_CLICK_PAGE;
    engine.m_bWaitIcon = true;
    // The icon's bottom-right corner is that of "カーソル": (780, 580).
    const uint32_t ticks[] = {0, 199, 200, 400, 600, 800};
    const int cell[] = {0, 0, 1, 2, 3, 0};
    for (size_t i = 0; i < std::size(ticks); ++i) {
        engine.m_dwLastTick = ticks[i];
        Draw();
        EXPECT_EQ(Pixel(756, 556), cells[cell[i]]) << "tick " << ticks[i] << Dump("waiticon");
        EXPECT_EQ(Pixel(779, 579), cells[cell[i]]);
        EXPECT_EQ(Pixel(755, 556), kRed);
    }
    // Not without the icon flag, nor outside the click waits.
    engine.m_bWaitIcon = false;
    Draw();
    EXPECT_EQ(Pixel(756, 556), kRed);
    engine.m_bWaitIcon = true;
    engine.m_nMode = MODE_CHOICE;
    Draw();
    EXPECT_EQ(Pixel(756, 556), kRed);
}

TEST_F(Window, WaitIconAnimationCatchesUpAtMostTenFrames) {
    folder.Write("k.png", SolidPng(16, 8, kGreen));
    engine.m_pWaitIconAnim.reset(new CAnimation(&engine, -1, "k.png", "", 0));
    EXPECT_EQ(engine.GetWaitIconSize().cx, 16);
    EXPECT_EQ(engine.GetWaitIconSize().cy, 8);
    engine.m_nMode = MODE_CLICK_LINE;
    engine.m_bWaitIcon = true;
    engine.m_dwLastTick = 1000;  // frame 60
    Draw();
    EXPECT_EQ(engine.m_nWaitIconTime, 60);
    EXPECT_EQ(Pixel(780 - 16, 580 - 8), kGreen) << Dump("waitanim");
    EXPECT_EQ(Pixel(780 - 17, 580 - 8), kRed);
}

// A choice layout: frames of choices 0 to 2 in both forms, each a 10 x 10
// square at its own place, the pictures of the choice "A", and the rows' area.
class Choices : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        folder.Write("f.png", SolidPng(10, 10, kGreen));
        folder.Write("g.png", SolidPng(10, 10, kBlue));
        std::string scn;
        const char* forms[2] = {"(選択)", "(非選択)"};
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 2; ++k)
                scn += LayoutItem("ウィンドウ" + std::to_string(j) + forms[k], 20 * j, 20 * k, 20 * j + 10, 20 * k + 10,
                                  k ? "g.png" : "f.png");
        scn += LayoutItem("選択:A", 100, 0, 110, 10, "f.png") + LayoutItem("非選択:A", 100, 20, 110, 30, "g.png");
        scn += LayoutItem("選択肢", 100, 100, 500, 172);
        folder.Write("c.scn", scn);
        layout.reset(new CSceneLayout(&engine, "c.scn"));
        engine.m_pChoiceLayout = layout.get();
        engine.m_choices = {CChoiceItem{"A", 5}, CChoiceItem{"BB", 9}};
        engine.m_nChoiceFade = g_nWindowFadeFrames;
        engine.m_nMode = MODE_CHOICE;
        engine.m_nWindowFade = 0;
    }
    std::unique_ptr<CSceneLayout> layout;
};

TEST_F(Choices, FramesByHoverAndRowsCentred) {
    engine.m_nHover = 1;
    engine.m_strScript = "s.adv";
    engine.MarkRead(8);  // the second choice was taken before
    engine.m_crReadChoice = kGrey;
    Draw();
    EXPECT_EQ(Pixel(0, 20), kBlue) << Dump("choices");  // choice 0 not hovered
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(20, 0), kGreen);  // choice 1 hovered
    EXPECT_EQ(Pixel(20, 20), 0xFF000000u);
    EXPECT_EQ(Pixel(40, 0), 0xFF000000u);  // no choice 2
    EXPECT_EQ(Pixel(40, 20), 0xFF000000u);
    EXPECT_EQ(Pixel(100, 20), kBlue);  // "A" is not hovered
    EXPECT_EQ(Pixel(100, 0), 0xFF000000u);
    // Rows: y = (100 + 172 - 2 x 36) / 2 = 100; "A" (12 wide) at x 294, y 106;
    // "BB" (24 wide) at x 288, y 142 in the read colour.
    EXPECT_EQ(Pixel(294 + 3, 106 + 3), kWhite) << Dump("choices");
    EXPECT_EQ(Pixel(294 + 2, 106 + 3), 0xFF000000u);
    EXPECT_EQ(Pixel(288 + 3, 142 + 3), kGrey);
    // The hovered row's bar: white at alpha 0xC0, clear at its ends.
    EXPECT_NEAR(static_cast<int>(Pixel(150, 150) & 0xFF), 0xC0, 2);
    EXPECT_EQ(Pixel(150, 120), 0xFF000000u);
    EXPECT_LT(static_cast<int>(Pixel(100, 150) & 0xFF), 0x10);
    EXPECT_EQ(Pixel(500, 150), 0xFF000000u);
    // Half faded: frames drawn, rows not yet.
    engine.m_nChoiceFade = g_nWindowFadeFrames / 2;
    Draw();
    EXPECT_NE(Pixel(20, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(294 + 3, 106 + 3), 0xFF000000u);
    engine.m_nChoiceFade = 0;
    Draw();
    EXPECT_EQ(Pixel(20, 0), 0xFF000000u);
}

TEST_F(Window, MeterGaugeAndFacesByDp) {
    // Gauge sheets 100 wide: the low one green, the high one blue; the face
    // items yellow, cyan and magenta.
    folder.Write("g1.png", SolidPng(100, 10, kGreen));
    folder.Write("g2.png", SolidPng(100, 10, kBlue));
    folder.Write("m0.png", SolidPng(10, 10, kYellow));
    folder.Write("m1.png", SolidPng(10, 10, kCyan));
    folder.Write("m2.png", SolidPng(10, 10, kMagenta));
    folder.Write("m.scn", LayoutItem("メーター", 0, 0, 100, 10, "g1.png") +
                              LayoutItem("メーター2", 0, 0, 100, 10, "g2.png") +
                              LayoutItem("犯人入力前", 200, 0, 210, 10, "m0.png") +
                              LayoutItem("犯人入力", 200, 0, 210, 10, "m1.png") +
                              LayoutItem("犯人入力後", 200, 0, 210, 10, "m2.png"));
    CSceneLayout meter(&engine, "m.scn");
    engine.m_pMeterLayout = &meter;
    g_bMeterOn = true;
    struct Case {
        int dp;
        uint32_t gauge;
        int lastLit;  // last gauge column drawn, -1 none
        uint32_t face;
    };
    for (const Case& c : {Case{120, kBlue, 99, kCyan}, Case{80, kBlue, 79, kCyan}, Case{79, kGreen, 78, kYellow},
                          Case{-5, 0, -1, kYellow}}) {
        engine.SetVariable("DP", c.dp);
        Draw();
        if (c.lastLit >= 0) {
            EXPECT_EQ(Pixel(c.lastLit, 5), c.gauge) << "DP " << c.dp << Dump("meter");
        }
        if (c.lastLit < 99) {
            EXPECT_EQ(Pixel(c.lastLit + 1, 5), 0xFF000000u) << "DP " << c.dp << Dump("meter");
        }
        EXPECT_EQ(Pixel(205, 5), c.face) << "DP " << c.dp;
    }
    g_nFixedMug = 0;
    Draw();
    EXPECT_EQ(Pixel(205, 5), kMagenta);
    g_nFixedMug = -1;
    g_bMeterOn = false;
    Draw();
    EXPECT_EQ(Pixel(205, 5), 0xFF000000u);
    engine.m_pMeterLayout = nullptr;
}

TEST_F(Window, DateCellsFollowTheClock) {
    // A digit sheet of ten 10 x 10 cells, cell n of grey level 20 n + 20.
    std::vector<uint32_t> digits(100 * 10);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 10; ++y) {
            const uint32_t v = static_cast<uint32_t>(20 * (x / 10) + 20);
            digits[static_cast<size_t>(y) * 100 + x] = 0xFF000000u | v << 16 | v << 8 | v;
        }
    folder.Write("d.png", testsupport::BuildPngRgba(100, 10, digits));
    const char* items[] = {"年4", "年3", "年2", "年1", "月2", "月1", "時2", "時1", "分2", "分1"};
    std::string scn;
    for (int i = 0; i < 10; ++i) scn += LayoutItem(items[i], 20 * i, 0, 20 * i + 10, 10, "d.png");
    folder.Write("d.scn", scn);
    engine.m_pDateLayout.reset(new CSceneLayout(&engine, "d.scn"));
    engine.m_nDateFade = g_nWindowFadeFrames;
    engine.m_nYear = 2019;
    engine.m_nMonth = 12;
    engine.m_nDay = 1;
    engine.m_nHour = 9;
    engine.m_nMinute = 5;
    Draw();
    const int expected[] = {2, 0, 1, 9, 1, 2, 0, 9, 0, 5};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Pixel(20 * i + 5, 5) & 0xFF, static_cast<uint32_t>(20 * expected[i] + 20))
            << items[i] << Dump("date");
    // Month 0 draws no month cells.
    engine.m_nMonth = 0;
    Draw();
    EXPECT_EQ(Pixel(20 * 4 + 5, 5), 0xFF000000u);
    EXPECT_EQ(Pixel(20 * 0 + 5, 5) & 0xFF, 60u);
}

TEST_F(Window, WindowCommandSetsTheNameBoxAndFades) {
    engine.m_nMode = MODE_RUN;
    engine.m_bWindowShown = false;
    engine.SetNameBox("葵", "", "", true);
    EXPECT_EQ(engine.m_nMode, MODE_WINDOW_FADE);
    EXPECT_EQ(engine.m_strSpeakerName, "葵");
    EXPECT_TRUE(engine.m_bWindowShown);
    engine.SetSpeaker(2, 7);
    EXPECT_EQ(engine.m_nSpeakerLayer, 2);
    EXPECT_EQ(engine.m_nSpeakerId, 7);
    // The same type keeps the layout; another type replaces it.
    CSceneLayout* before = engine.m_pWindowLayout.get();
    engine.SetWindowLayout(0);
    EXPECT_EQ(engine.m_pWindowLayout.get(), before);
    folder.Write("system/window/window1.scn", LayoutItem("テキスト", 1, 2, 3, 4));
    engine.SetWindowLayout(1);
    EXPECT_EQ(engine.m_nWindowType, 1);
    EXPECT_EQ(engine.GetTextArea().left, 1);
}

TEST_F(Window, RubyCentredAboveItsRunAndTheEffectRestored) {
    // "ab" in the 12 px font (12 wide, 12 high) over the 24 px "あ" at (20,
    // 420): at x 20 - (12 - 24) / 2 = 26, y 420 - 12 = 408.
    engine.m_lines[0].push_back(CLogRun{"あ", "ab", 100, 0});
    g_nFontEffect = 1;
    Draw();
    g_nFontEffect = 0;
    EXPECT_EQ(Pixel(26 + 2, 408 + 2), kWhite) << Dump("ruby");
    EXPECT_EQ(Pixel(26 + 8, 408 + 2), kWhite);
    EXPECT_EQ(Pixel(26 + 2, 408 + 12), kRed);
    EXPECT_EQ(Pixel(20 + 3, 420 + 3), kWhite);
    engine.m_lines[0].clear();
    g_nFontEffect = 2;
    Draw();
    EXPECT_EQ(g_nFontEffect, 2);
    g_nFontEffect = 0;
}

TEST_F(Window, HoveredClickRegionShowsItsCaptionAndCursorCell) {
    // A system picture whose cursor cell 9 (column 1, row 1) is magenta.
    std::vector<uint32_t> pixels(256 * 128, 0xFF000000u);
    for (int y = 32; y < 64; ++y)
        for (int x = 32; x < 64; ++x) pixels[static_cast<size_t>(y) * 256 + x] = kMagenta;
    folder.Write("system.png", testsupport::BuildPngRgba(256, 128, pixels));
    engine.m_pSystemImage.reset(new CImageBuffer(&engine, "system.png"));
    folder.Write("click.scn", LayoutItem("テキスト", 100, 10, 500, 40));
    engine.m_pClickLayout.reset(new CSceneLayout(&engine, "click.scn"));
    engine.m_regions = {CClickRegion{1, 0, 1, 5}};
    engine.m_nMode = MODE_CLICK_REGIONS;
    engine.m_ptLastMouse = POINT{400, 200};
    engine.m_nHover = 0;
    Draw();
    // "見る、調べる": six characters, 144 wide, from x (100 + 500 - 144) / 2 = 228.
    EXPECT_EQ(Pixel(228 + 3, 10 + 3), kWhite) << Dump("caption");
    EXPECT_EQ(Pixel(228 + 2, 10 + 3), 0xFF000000u);
    EXPECT_EQ(Pixel(228 + 144 - 4, 10 + 3), kWhite);
    // The cursor cell centred on the mouse.
    EXPECT_EQ(Pixel(384, 184), kMagenta);
    EXPECT_EQ(Pixel(415, 215), kMagenta);
    EXPECT_EQ(Pixel(383, 184), 0xFF000000u);
    // Nothing hovered: no caption, no cursor; a mouse off the screen: no cursor.
    engine.m_nHover = -1;
    Draw();
    EXPECT_EQ(Pixel(228 + 3, 10 + 3), 0xFF000000u);
    EXPECT_EQ(Pixel(384, 184), 0xFF000000u);
    engine.m_nHover = 0;
    engine.m_ptLastMouse = POINT{-1, 200};
    Draw();
    EXPECT_EQ(Pixel(228 + 3, 10 + 3), kWhite);
    EXPECT_EQ(Pixel(0, 184), 0xFF000000u);
}

TEST_F(Window, DateTextItemsTakeTheirFormat) {
    folder.Write("d.scn", LayoutItem("日付:y/m/d", 10, 10, 400, 40) + LayoutItem("日付", 10, 50, 400, 80) +
                              LayoutItem("日付け", 10, 90, 400, 120));
    engine.m_pDateLayout.reset(new CSceneLayout(&engine, "d.scn"));
    engine.m_nDateFade = g_nWindowFadeFrames;
    engine.m_nYear = 2019;
    engine.m_nMonth = 12;
    engine.m_nDay = 1;
    Draw();
    // Each text ends where its formatted bytes end (12 px a byte).
    const int formatted = static_cast<int>(CEngine::FormatDate("y/m/d", 2019, 12, 1, 0, 0, 0).size()) * 12;
    const int plain = static_cast<int>(CEngine::FormatDate("m月d日(w)", 2019, 12, 1, 0, 0, 0).size()) * 12;
    ASSERT_NE(formatted, plain);
    auto lastInk = [&](int y) {
        int last = -1;
        for (int x = 0; x < W; ++x)
            if (Pixel(x, y) == kWhite) last = x;
        return last;
    };
    EXPECT_NEAR(lastInk(10 + 5), 10 + formatted - 2, 2) << Dump("datetext");
    EXPECT_NEAR(lastInk(50 + 5), 10 + plain - 2, 2);
    EXPECT_EQ(lastInk(90 + 5), -1);
    // Not before the panel's fade is full.
    engine.m_nDateFade = g_nWindowFadeFrames - 1;
    Draw();
    EXPECT_EQ(lastInk(10 + 5), -1);
}

TEST_F(Window, HoveredQuickButtonWhenItsCommandIsEnabled) {
    folder.Write("lithover.png", SolidPng(40, 20, kCyan));
    folder.Write("w3.scn", LayoutItem("", 0, 400, 800, 600, "panel.png") +
                               LayoutItem("オート", 600, 570, 640, 590, "auto.png") +
                               LayoutItem("オート（有効）", 600, 570, 640, 590, "autolit.png") +
                               LayoutItem("オート（有効・選択）", 600, 570, 640, 590, "lithover.png"));
    engine.m_pWindowLayout.reset(new CSceneLayout(&engine, "w3.scn"));
    engine.m_nMode = MODE_CLICK_LINE;
    struct Case {
        const char* name;
        bool lit, demo;
        int systemScreen, mouseX;
        uint32_t expected;
    };
    for (const Case& c :
         {Case{"LitAndHovered", true, false, 0, 610, kCyan}, Case{"LitNotHovered", true, false, 0, 590, kMagenta},
          Case{"HoveredOnly", false, false, 0, 610, kGreen}, Case{"HoveredButDisabled", false, true, 0, 610, kRed},
          Case{"HoveredUnderAScreen", false, false, 1, 610, kRed}}) {
        engine.m_bAuto = c.lit;
        engine.m_bDemo = c.demo;
        engine.m_nSystemScreen = c.systemScreen;
        Draw(c.mouseX, 580);
        EXPECT_EQ(Pixel(620, 580), c.expected) << c.name << Dump(c.name);
    }
}

}  // namespace
