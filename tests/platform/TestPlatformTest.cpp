// The test backend's event delivery: what every shell test relies on.
#include <gtest/gtest.h>

#include <vector>

#include "platform/TestPlatform.h"

using namespace plat;

namespace {

struct Recorder : IMessageSink {
    std::vector<Message> got;
    std::function<void(const Message&)> onMessage;
    intptr_t WindowProc(const Message& m) override {
        got.push_back(m);
        if (onMessage) onMessage(m);
        return 0;
    }
};

struct Fixture {
    TestPlatform p;
    Recorder sink;
    Fixture() { p.window.Create(800, 600, ""); }
};

}  // namespace

TEST(TestEvents, ScriptedMessagesArriveAsTheClockReachesThemAcrossTheWrap) {
    Fixture f;
    f.p.clock.now = 0xFFFFFFF0u;
    f.p.events.At(0x00000005u, {WM_KEYDOWN, 2, 0});  // after the wrap
    f.p.events.At(0xFFFFFFF8u, {WM_KEYDOWN, 1, 0});
    EXPECT_EQ(f.p.events.Pump(f.sink, false), 0);
    f.p.clock.Advance(8);
    EXPECT_EQ(f.p.events.Pump(f.sink, false), 1);
    // Waiting jumps the clock to the next scripted time.
    EXPECT_EQ(f.p.events.Pump(f.sink, true), 1);
    EXPECT_EQ(f.p.clock.now, 5u);
    ASSERT_EQ(f.sink.got.size(), 2u);
    EXPECT_EQ(f.sink.got[0].wParam, 1u);
    EXPECT_EQ(f.sink.got[1].wParam, 2u);
    // Nothing left: the wait starves instead of blocking.
    EXPECT_EQ(f.p.events.Pump(f.sink, true), 0);
    EXPECT_TRUE(f.p.events.starved);
}

TEST(TestEvents, PaintComesLastAndPostsFromHandlersWaitForTheNextPump) {
    Fixture f;
    f.p.window.Invalidate();
    f.p.events.Post({WM_KEYDOWN, 1, 0});
    f.sink.onMessage = [&](const Message& m) {
        if (m.message == WM_KEYDOWN && m.wParam == 1) f.p.events.Post({WM_KEYDOWN, 2, 0});
    };
    EXPECT_EQ(f.p.events.Pump(f.sink, false), 1);  // the paint waits behind the new post
    EXPECT_EQ(f.p.events.Pump(f.sink, false), 2);
    EXPECT_EQ(f.p.events.Pump(f.sink, false), 0);
    ASSERT_EQ(f.sink.got.size(), 3u);
    EXPECT_EQ(f.sink.got[0].wParam, 1u);
    EXPECT_EQ(f.sink.got[1].wParam, 2u);
    EXPECT_EQ(f.sink.got[2].message, WM_PAINT);
}

TEST(TestEvents, CloseTwiceClosesOnceAndNothingReachesADestroyedWindow) {
    Fixture f;
    f.p.events.Post({WM_CLOSE, 0, 0});
    f.p.events.Post({WM_CLOSE, 0, 0});  // already waiting: not queued again
    f.p.events.Post({WM_KEYDOWN, 1, 0});
    f.sink.onMessage = [&](const Message& m) {
        if (m.message == WM_CLOSE) f.p.window.Destroy();
    };
    f.p.events.Pump(f.sink, false);
    ASSERT_EQ(f.sink.got.size(), 1u);
    EXPECT_EQ(f.sink.got[0].message, WM_CLOSE);
    f.p.events.Post({WM_CLOSE, 0, 0});
    EXPECT_EQ(f.p.events.Pump(f.sink, false), 0);
}

TEST(TestEvents, TheHostSideFollowsDeliveredMessages) {
    Fixture f;
    f.p.cursor.capture = true;
    f.p.events.Post({WM_SETFOCUS, 0, 0});
    f.p.events.Post({WM_MOUSEMOVE, 0, MakeLParam(-3, 42)});
    f.p.events.Post({WM_SIZE, SIZE_MINIMIZED, 0});
    f.p.events.Pump(f.sink, false);
    EXPECT_TRUE(f.p.window.HasFocus());
    EXPECT_TRUE(f.p.window.IsMinimized());
    int x, y;
    f.p.cursor.GetPos(x, y);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 42);
    f.p.events.Post({WM_KILLFOCUS, 0, 0});
    f.p.events.Pump(f.sink, false);
    EXPECT_FALSE(f.p.cursor.HasCapture());  // capture ends with the focus
}

TEST(TestPlatform, WarpThenReadAndMessageBoxAnswers) {
    Fixture f;
    f.p.cursor.SetPos(401, 299);
    int x, y;
    f.p.cursor.GetPos(x, y);
    EXPECT_EQ(x, 401);
    EXPECT_EQ(y, 299);
    f.p.events.Pump(f.sink, false);
    ASSERT_EQ(f.sink.got.size(), 1u);
    EXPECT_EQ(f.sink.got[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(f.sink.got[0].lParam, MakeLParam(401, 299));

    f.p.messageBox.answers.push_back(IDNO);
    f.p.events.Post({WM_LBUTTONDOWN, MK_LBUTTON, 0});
    EXPECT_EQ(f.p.messageBox.Show("終了しますか？", "終了", MB_YESNO), IDNO);
    EXPECT_EQ(f.p.messageBox.Show("x", "error", MB_OK), IDOK);
    ASSERT_EQ(f.p.messageBox.shown.size(), 2u);
    EXPECT_EQ(f.p.messageBox.shown[0].text, "終了しますか？");
    EXPECT_EQ(f.p.messageBox.shown[0].type, MB_YESNO);
    // The click made while the box was up is not replayed.
    f.sink.got.clear();
    f.p.events.Pump(f.sink, false);
    EXPECT_TRUE(f.sink.got.empty());
}
