#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "media/Display.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "support/DisplayFakes.h"
#include "support/ImageFixtures.h"
#include "support/PictureDump.h"
#include "support/TempGameFolder.h"

namespace {

constexpr uint32_t Bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }

// Opaque; every pixel tells where it came from.
uint32_t Px(int x, int y) { return Bgra(x & 255, y & 255, 100 + (x >> 8), 255); }

std::vector<uint8_t> Sheet(int w, int h) {
    std::vector<uint32_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(Px(x, y));
    return testsupport::BuildPngRgba(w, h, px);
}

// The layout fixture, Shift-JIS like the game's own files.
const char* const kLayout =
    "; a comment line is just an unknown keyword\n"
    "BG bg.png\n"
    "SIZE 400 300\n"
    "NAME outside\n"  // not inside an item: ignored
    "CONTROL\n"
    "  NAME 戻る\n"
    "  POS 10 20 110 60\n"
    "  IMAGE parts\\sheet.png\n"
    "  SRC 0 0\n"
    "  ALPHA 100\n"
    "  CONTROL\n"       // a nested CONTROL is ignored
    "  BG other.png\n"  // so is BG inside an item
    "CONTROL END\n"
    "CONTROL\n"
    "  NAME \"ページ 1\"\n"
    "  POS 200 20 300 60\n"
    "  IMAGE parts\\sheet.png\n"
    "  SRC 0 40\n"
    "CONTROL END\n"
    "CONTROL\n"
    "  NAME 表示\n"  // trail byte 0x5C
    "  POS 0 100 100 140\n"
    "  IMAGE ..\\wide.png\n"
    "  ALPHA 50\n"
    "CONTROL END\n"
    "CONTROL\n"
    "  NAME 表示\n"
    "  POS 0 150 50 160\n"
    "CONTROL END\n"
    "CONTROL\n"
    "  NAME 巻物\n"
    "  POS 0 200 100 240\n"
    "  IMAGE ..\\wide.png\n"
    "  SRC 10 0\n"
    "  ALPHA 100\n"
    "CONTROL END\n"
    "CONTROL\n"
    "  NAME 空\n"
    "  POS 5 5 5 30\n"
    "  IMAGE parts\\sheet.png\n"
    "CONTROL END\n"
    "CONTROL\n"
    "  NAME 欠け\n"
    "  POS 300 200 350 250\n"
    "  IMAGE missing.png\n"
    "CONTROL END\n"
    "CONTROL\n"
    "  POS 350 250 360 260\n";  // the end of the file ends the last item

struct SceneLayoutTest : ::testing::Test {
    TempGameFolder folder;
    test::DisplayFakes fakes;
    CDisplay display;
    int W = 400, H = 300;

    void SetUp() override {
        ASSERT_TRUE(fakes.Create(display, W, H));
        folder.Write("system/screen/menu.scn", std::string(kLayout));
        folder.Write("system/screen/bg.png", testsupport::BuildPngRgba(2, 2, std::vector<uint32_t>(4, 0x80FF0000)));
        folder.Write("system/screen/parts/sheet.png", Sheet(300, 80));
        folder.Write("system/wide.png", Sheet(250, 40));
    }
    void TearDown() override {
        if (HasFailure())
            testsupport::DumpPng(::testing::UnitTest::GetInstance()->current_test_info()->name(), display);
    }
    uint32_t At(int x, int y) const { return display.m_pBits[y * W + x]; }
    void Clear() { std::fill(display.m_pBits, display.m_pBits + W * H, 0); }
};

TEST_F(SceneLayoutTest, ReadsItemsAndFindsThemByTheirShiftJisNames) {
    SetBaseFolder("scenario\\");
    CSceneLayout layout(&display, "system\\screen\\menu.scn");
    EXPECT_EQ(g_strBaseFolder, "scenario\\");  // restored after reading
    EXPECT_TRUE(fakes.messageBox.shown.empty());
    EXPECT_STREQ(layout.GetPath(), "system\\screen\\menu.scn");
    EXPECT_EQ(layout.GetWidth(), 400);
    EXPECT_EQ(layout.GetHeight(), 300);
    ASSERT_NE(layout.GetBackground(), nullptr);
    EXPECT_EQ(layout.GetBackground()->m_nWidth, 2);
    ASSERT_EQ(layout.GetItemCount(), 8);

    EXPECT_EQ(layout.FindItem("戻る"), 0);
    EXPECT_EQ(layout.FindItem("ページ 1"), 1);
    EXPECT_EQ(layout.FindItem("表示"), 2);  // the first of two
    EXPECT_EQ(layout.FindItem("空"), 5);
    EXPECT_EQ(layout.FindItem("outside"), -1);
    EXPECT_EQ(layout.FindItem("戻"), -1);
    EXPECT_EQ(layout.FindItem(""), 7);  // the last item has no NAME
    EXPECT_EQ(layout.FindItem(nullptr), -1);

    EXPECT_EQ(layout.GetItemRect("戻る"), (RECT{10, 20, 110, 60}));
    EXPECT_EQ(layout.GetItemRect(std::string("表示")), (RECT{0, 100, 100, 140}));
    EXPECT_EQ(layout.GetItemRect(99), RECT{});
    EXPECT_EQ(layout.GetItemRect("nothing"), RECT{});
    EXPECT_EQ(layout.GetItem(0).m_nAlpha, 255);
    EXPECT_EQ(layout.GetItem(1).m_nAlpha, 100);  // no ALPHA line: 100 of 255
    EXPECT_EQ(layout.GetItem(2).m_nAlpha, 127);  // ALPHA 50
    EXPECT_EQ(layout.GetItem(1).m_nSrcY, 40);
    EXPECT_EQ(layout.GetItem(7).m_rcPos, (RECT{350, 250, 360, 260}));

    // Pictures are cached by the name as written and resolved against the
    // layout's folder ("..\" climbing one).
    EXPECT_EQ(layout.GetItemImage(0), layout.GetItemImage(1));
    EXPECT_EQ(layout.GetItemImageSize("表示").cx, 250);
    EXPECT_EQ(layout.GetItemImageSize("戻る").cy, 80);
    EXPECT_EQ(layout.GetItemImageSize("欠け").cx, 0);  // failed to load: empty picture
    EXPECT_EQ(layout.GetItemImage(3), nullptr);        // no IMAGE line
    EXPECT_EQ(layout.GetItemImage(-1), nullptr);
    EXPECT_EQ(layout.GetImage(""), nullptr);
    EXPECT_EQ(layout.GetImage(static_cast<const char*>(nullptr)), nullptr);
}

TEST_F(SceneLayoutTest, ItemAlphaDecidesBetweenCopyAndBlend) {
    CSceneLayout layout(&display, "system\\screen\\menu.scn");
    layout.DrawItem(0, 1.0f);  // ALPHA 100: opaque, copied
    EXPECT_EQ(At(10, 20), Px(0, 0));
    EXPECT_EQ(At(109, 59), Px(99, 39));
    EXPECT_EQ(At(110, 59), 0u);  // never outside POS
    layout.DrawItem(1, 1.0f);    // no ALPHA: 100 / 255, E = 50
    const uint32_t p = Px(0, 40);
    const int w = static_cast<int>((static_cast<uint64_t>(p) * 50) >> 32);
    EXPECT_EQ(At(200, 20),
              Bgra((p >> 16 & 255) * w / 128, (p >> 8 & 255) * w / 128, (p & 255) * w / 128, 255 * w / 128));
    // The caller's alpha multiplies the item's: 0.5 x 255 = 127.
    Clear();
    layout.DrawItem(0, 0.5f);
    EXPECT_NE(At(10, 20), Px(0, 0));
    EXPECT_EQ(At(10, 20) >> 24, 255u * ((static_cast<uint64_t>(Px(0, 0)) * (127 * 129 / 255)) >> 32) / 128);
}

TEST_F(SceneLayoutTest, SheetCellsAndScrolling) {
    CSceneLayout layout(&display, "system\\screen\\menu.scn");
    // A 300-wide sheet in a 100-wide item: 3 columns; cell 4 is the second
    // row's middle cell: columns 100..199, rows 40..79.
    layout.DrawItem(0, 1.0f, 4);
    EXPECT_EQ(At(10, 20), Px(100, 40));
    EXPECT_EQ(At(109, 59), Px(199, 79));
    layout.DrawItem(0, 1.0f, 0);  // cell 0 starts at SRC
    EXPECT_EQ(At(10, 20), Px(0, 0));
    // Scroll 1.0 on a 100-wide item with a 250-wide picture starts at SRC x + 150.
    layout.DrawItem(4, 1.0f, 0, 1.0f);
    EXPECT_EQ(At(0, 200), Px(160, 0));
    EXPECT_EQ(At(89, 239), Px(249, 39));  // the picture ends inside the item
    EXPECT_EQ(At(90, 239), 0u);
    layout.DrawItem(4, 1.0f, 0, 0.5f);  // halfway
    EXPECT_EQ(At(0, 200), Px(85, 0));

    // A sheet exactly two cells wide: cell 1 is its right half, cell 2 the
    // second row's left one.
    folder.Write("system/screen/two.png", Sheet(200, 80));
    folder.Write("system/screen/two.scn", "CONTROL\nNAME 二\nPOS 0 0 100 40\nIMAGE two.png\nALPHA 100\nCONTROL END\n");
    CSceneLayout two(&display, "system\\screen\\two.scn");
    const struct { int cell, x, y; } cells[] = {{0, 0, 0}, {1, 100, 0}, {2, 0, 40}, {3, 100, 40}};
    for (const auto& c : cells) {
        Clear();
        two.DrawItem(0, 1.0f, c.cell);
        EXPECT_EQ(At(0, 0), Px(c.x, c.y)) << "cell " << c.cell;
        EXPECT_EQ(At(99, 39), Px(c.x + 99, c.y + 39)) << "cell " << c.cell;
    }
}

TEST_F(SceneLayoutTest, OnePictureNamedInSeveralLetterCasesIsLoadedOnce) {
    CImageCache cache(&display);
    CImageBuffer* first = cache.Get("system\\wide.png");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->HasPixels());
    for (const char* name : {"SYSTEM\\WIDE.PNG", "System\\Wide.png", "system\\wide.PNG"})
        EXPECT_EQ(cache.Get(name), first) << name;
    EXPECT_EQ(cache.Size(), 1u);
}

TEST_F(SceneLayoutTest, NameSemanticsOfDrawAndMarkDirty) {
    CSceneLayout layout(&display, "system\\screen\\menu.scn");
    display.ClearDirty();
    layout.MarkDirty("表示");  // both items of that name
    EXPECT_EQ(display.m_pDirtySpans[100].left, 0);
    EXPECT_EQ(display.m_pDirtySpans[100].right, 100);
    EXPECT_EQ(display.m_pDirtySpans[155].right, 50);
    EXPECT_GE(display.m_pDirtySpans[20].left, display.m_pDirtySpans[20].right);  // "戻る" not marked
    display.ClearDirty();
    layout.MarkDirty("");  // the background and the unnamed item
    EXPECT_EQ(display.m_pDirtySpans[0].right, 2);
    EXPECT_EQ(display.m_pDirtySpans[255].left, 350);
    EXPECT_GE(display.m_pDirtySpans[100].left, display.m_pDirtySpans[100].right);
    display.ClearDirty();
    layout.MarkDirty(nullptr);  // everything
    EXPECT_EQ(display.m_pDirtySpans[20].left, 10);
    EXPECT_EQ(display.m_pDirtySpans[20].right, 300);

    display.MarkDirty(RECT{0, 0, W, H});
    layout.Draw("表示");
    EXPECT_NE(At(0, 100), 0u);
    EXPECT_EQ(At(0, 0), 0u);  // no background for a name
    EXPECT_EQ(At(10, 20), 0u);
    layout.Draw(nullptr);
    EXPECT_EQ(At(0, 0) >> 24, 129u);  // the half-transparent red background: W = 65
    EXPECT_EQ(At(10, 20), Px(0, 0));
}

TEST_F(SceneLayoutTest, OriginMovesDrawingAndMarkingButNotTheRectangles) {
    CSceneLayout layout(&display, "system\\screen\\menu.scn");
    layout.SetPosition(0, 100);
    EXPECT_EQ(layout.GetItemRect("戻る"), (RECT{10, 20, 110, 60}));
    layout.DrawItem(0);
    EXPECT_EQ(At(10, 20), 0u);
    EXPECT_EQ(At(10, 120), Px(0, 0));
    display.ClearDirty();
    layout.MarkDirty("戻る");
    EXPECT_GE(display.m_pDirtySpans[20].left, display.m_pDirtySpans[20].right);
    EXPECT_EQ(display.m_pDirtySpans[120].left, 10);
    EXPECT_EQ(display.m_pDirtySpans[159].right, 110);
}

TEST_F(SceneLayoutTest, EmptyRectanglesAndMissingPicturesDrawNothing) {
    CSceneLayout layout(&display, "system\\screen\\menu.scn");
    for (int cell : {0, 1, 7, -3}) {
        for (float scroll : {0.0f, 1.0f}) {
            layout.DrawItem(5, 1.0f, cell, scroll);  // POS 5 5 5 30: no width
            layout.DrawItem(6, 1.0f, cell, scroll);  // missing picture
            layout.DrawItem(3, 1.0f, cell, scroll);  // no picture
            layout.DrawItem(7, 1.0f, cell, scroll);
            layout.DrawItem(42, 1.0f, cell, scroll);
        }
    }
    EXPECT_EQ(std::count(display.m_pBits, display.m_pBits + W * H, 0u), W * H);
    // The missing picture was tried once: it stays empty even once it exists.
    folder.Write("system/screen/missing.png", Sheet(10, 10));
    EXPECT_FALSE(layout.GetImage("missing.png")->HasPixels());
    EXPECT_TRUE(fakes.messageBox.shown.empty());  // no message for pictures
}

TEST_F(SceneLayoutTest, AbsurdNumbersDrawInsideTheItemOrNothing) {
    folder.Write(
        "absurd.scn",
        std::string("BG system\\screen\\bg.png\nCONTROL\nNAME far\nPOS -2147483648 -2147483648 2147483647 2147483647\n"
                    "IMAGE system\\wide.png\nSRC 2147483647 -2147483648\nALPHA 99999999999\nCONTROL END\n"
                    "CONTROL\nNAME box\nPOS 10 10 20 20\nIMAGE system\\wide.png\nALPHA 50\nCONTROL END\n"));
    CSceneLayout layout(&display, "absurd.scn");
    ASSERT_EQ(layout.GetItemCount(), 2);
    EXPECT_EQ(layout.GetItem(0).m_nAlpha, INT32_MAX);  // stored as read (saturated), clamped where drawn
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (int cell : {0, 1, -1, INT32_MAX, INT32_MIN})
        for (float scroll : {0.0f, 1.0f, 1e30f, -1e30f, nan, inf})
            for (float alpha : {1.0f, -2.0f, 1e30f, nan}) layout.DrawItem(0, alpha, cell, scroll);
    EXPECT_EQ(std::count(display.m_pBits, display.m_pBits + W * H, 0u), W * H);  // the picture lies far away
    for (float scroll : {1e30f, nan}) layout.DrawItem(1, 1.0f, 0, scroll);       // also for an item on screen
    layout.DrawItem(1, -1.0f);                                                   // a negative alpha draws nothing
    layout.DrawItem(1, nan);
    EXPECT_EQ(std::count(display.m_pBits, display.m_pBits + W * H, 0u), W * H);
    layout.Draw("far", 1.0f, 0, 0.0f);
    // Alpha above 255 is full alpha, and the picture still keeps to POS.
    layout.Draw(nullptr, 1e30f, 0, 0.0f);
    EXPECT_EQ(std::count(display.m_pBits, display.m_pBits + W * H, 0u), W * H - 100 - 4);
    layout.SetPosition(INT32_MAX, INT32_MIN);
    layout.MarkDirty(nullptr);
    layout.Draw(nullptr);
}

TEST_F(SceneLayoutTest, MissingLayoutSaysSoAndStaysUsable) {
    SetBaseFolder("scenario\\");
    CSceneLayout layout(&display, "system\\screen\\none.scn");
    EXPECT_EQ(g_strBaseFolder, "scenario\\");
    ASSERT_EQ(fakes.messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes.messageBox.shown[0].text, "system\\screen\\none.scn ファイルが開けません");
    EXPECT_EQ(fakes.messageBox.shown[0].caption, "error");
    EXPECT_EQ(layout.GetItemCount(), 0);
    EXPECT_EQ(layout.FindItem("戻る"), -1);
    layout.Draw(nullptr);
    layout.MarkDirty(nullptr);
    const char* names[] = {"戻る"};
    EXPECT_EQ(layout.NextItem(names, 1, -1, 1), -1);
    EXPECT_EQ(std::count(display.m_pBits, display.m_pBits + W * H, 0u), W * H);
}

TEST_F(SceneLayoutTest, KeyboardFocusFollowsReadingOrder) {
    folder.Write("focus.scn", std::string("CONTROL\nNAME a\nPOS 50 10 60 20\nCONTROL END\n"
                                          "CONTROL\nNAME b\nPOS 20 10 30 20\nCONTROL END\n"
                                          "CONTROL\nNAME c\nPOS 0 40 10 50\nCONTROL END\n"
                                          "CONTROL\nNAME flat\nPOS 0 0 10 0\nCONTROL END\n"
                                          "CONTROL\nNAME neg\nPOS -5 -70000 5 -69990\nCONTROL END\n"));
    CSceneLayout layout(&display, "focus.scn");
    const char* names[] = {"a", "b", "c", "flat", "absent"};
    // Order: b (top 10, left 20), a (top 10, left 50), c (top 40).
    EXPECT_EQ(layout.NextItem(names, 5, -1, 1), 1);
    EXPECT_EQ(layout.NextItem(names, 5, 1, 1), 0);
    EXPECT_EQ(layout.NextItem(names, 5, 0, 1), 2);
    EXPECT_EQ(layout.NextItem(names, 5, 2, 1), 1);   // wraps
    EXPECT_EQ(layout.NextItem(names, 5, 1, -1), 2);  // backwards wraps
    EXPECT_EQ(layout.NextItem(names, 5, 3, 1), 3);   // flat POS takes no part: unchanged
    EXPECT_EQ(layout.NextItem(names, 5, 4, 1), 4);
    EXPECT_EQ(layout.NextItem(names, 5, 0, 5), 1);  // any step stays in range
    EXPECT_EQ(layout.NextItem(names, 5, 0, -5), 2);
    const char* far[] = {"c", "neg"};
    EXPECT_EQ(layout.NextItem(far, 2, -1, 1), 1);  // far above everything comes first
    EXPECT_EQ(layout.NextItem(names, 0, -1, 1), -1);
}

}  // namespace
