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

// The headless program keeps no records: every service still works, and
// nothing piles up however long the program runs.
TEST(TestPlatform, WithoutRecordsEveryServiceWorksAndNothingIsKept) {
    struct Quiet {
        TestPlatform p;
        Recorder sink;
        Quiet() {
            p.KeepRecords(false);
            p.window.Create(800, 600, "");
        }
    } f;
    std::vector<uint32_t> image(800 * 600, 0xFF102030u);
    for (int i = 0; i < 100; ++i) {
        f.p.clock.Sleep(1);
        f.p.window.CopyRect(image.data(), 800, 600, Rect{0, 0, 800, 600});
        f.p.cursor.SetPos(i, 2 * i);
        f.p.events.Post({WM_KEYDOWN, 'A', 0});
        f.p.events.Pump(f.sink, false);
        EXPECT_EQ(f.p.messageBox.Show("x", "error", MB_OK), IDOK);
        EXPECT_TRUE(f.p.urls.Open("https://example.org/"));
        f.p.instance.otherProcesses.insert("game");
        EXPECT_FALSE(f.p.instance.Acquire("game"));
    }
    EXPECT_EQ(f.p.clock.now, 100u);
    EXPECT_EQ(f.p.window.Pixel(5, 5), 0xFF102030u);
    int x, y;
    f.p.cursor.GetPos(x, y);
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 198);
    EXPECT_FALSE(f.sink.got.empty());
    EXPECT_TRUE(f.p.calls.empty());
    EXPECT_TRUE(f.p.clock.sleeps.empty());
    EXPECT_TRUE(f.p.window.copies.empty());
    EXPECT_TRUE(f.p.events.delivered.empty());
    EXPECT_TRUE(f.p.cursor.warps.empty());
    EXPECT_TRUE(f.p.messageBox.shown.empty());
    EXPECT_TRUE(f.p.urls.requests.empty());
    EXPECT_TRUE(f.p.urls.opened.empty());
    EXPECT_TRUE(f.p.instance.focusRequests.empty());

    // Turned on again, they are kept as before.
    f.p.KeepRecords(true);
    f.p.clock.Sleep(1);
    f.p.window.Invalidate();
    EXPECT_EQ(f.p.clock.sleeps.size(), 1u);
    EXPECT_EQ(f.p.calls.size(), 1u);
}

namespace {
// The WM_CHAR bytes and composition notices the sink received, as text.
std::string Received(const Recorder& r) {
    std::string s;
    for (const Message& m : r.got) {
        if (m.message == WM_CHAR) s += static_cast<char>(m.wParam);
        if (m.message == WM_IME_COMPOSITION) s += "{ime}";
        if (m.message == WM_KEYDOWN) s += "{key " + std::to_string(m.wParam) + "}";
    }
    return s;
}
}  // namespace

TEST(TestTextInput, TypedTextArrivesAsCp932BytesOnlyWhileOn) {
    Fixture f;
    f.p.textInput.Type("ab");  // off: the input method is closed
    f.p.events.Pump(f.sink, false);
    EXPECT_EQ(Received(f.sink), "");

    f.p.textInput.Start();
    // A character with no CP932 form is dropped, the rest kept whole.
    f.p.textInput.Type(u8"な😀Aｶ");
    f.p.events.Pump(f.sink, false);
    EXPECT_EQ(Received(f.sink), "なAｶ");
    // Posted characters (not typed) reach the program as before.
    f.sink.got.clear();
    f.p.textInput.Stop();
    f.p.events.Post({WM_CHAR, 0x41, 0});
    f.p.events.Pump(f.sink, false);
    EXPECT_EQ(Received(f.sink), "A");
    EXPECT_EQ(f.p.textInput.starts, 1);
    EXPECT_EQ(f.p.textInput.stops, 1);
}

TEST(TestTextInput, TheInputMethodTakesItsKeysWhileComposing) {
    Fixture f;
    f.p.textInput.Start();
    f.p.textInput.Compose(u8"かんじ", 2);
    f.p.events.Pump(f.sink, false);
    EXPECT_EQ(f.p.textInput.Composition(), "かんじ");
    EXPECT_EQ(f.p.textInput.CompositionCaret(), 4);
    // Backspace shortens the composition; a cursor key is the input method's.
    f.p.events.Post({WM_KEYDOWN, VK_BACK, 1});
    f.p.events.Post({WM_KEYDOWN, VK_LEFT, 1});
    f.p.events.Pump(f.sink, false);
    EXPECT_EQ(f.p.textInput.Composition(), "かん");
    // Return commits it as characters; no key reaches the program.
    f.p.events.Post({WM_KEYDOWN, VK_RETURN, 1});
    f.p.events.Pump(f.sink, false);
    EXPECT_EQ(Received(f.sink), "{ime}{ime}{ime}かん");
    EXPECT_EQ(f.p.textInput.Composition(), "");

    // Escape cancels a composition: nothing is committed, no key delivered.
    f.sink.got.clear();
    f.p.textInput.Compose(u8"て");
    f.p.events.Post({WM_KEYDOWN, VK_ESCAPE, 1});
    f.p.events.Pump(f.sink, false);
    EXPECT_EQ(Received(f.sink), "{ime}{ime}");
    // With no composition, Escape is a key and its character.
    f.sink.got.clear();
    f.p.events.Post({WM_KEYDOWN, VK_ESCAPE, 1});
    f.p.events.Pump(f.sink, false);
    EXPECT_EQ(Received(f.sink), "{key 27}\x1B");
    // A composition scripted while the input is off never shows.
    f.p.textInput.Stop();
    f.p.textInput.Compose(u8"あ");
    f.p.events.Pump(f.sink, false);
    EXPECT_EQ(f.p.textInput.Composition(), "");
}

TEST(Urls, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool web;
    } cases[] = {
        {"http://example.org/", true},
        {"https://example.org/a?b=c#d", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"https://例え.jp/", true},
        {"http://", false},
        {"https:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {" https://example.org", false},
        {"https://example.org/ --new-window", false},
        {"https://example.org/\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
        TestPlatform p;
        EXPECT_EQ(p.urls.Open(c.url), c.web) << c.url;
        EXPECT_EQ(p.urls.opened.size(), c.web ? 1u : 0u) << c.url;
        EXPECT_EQ(p.urls.requests.size(), 1u);
    }
    TestPlatform p;
    p.urls.failOpen = true;
    EXPECT_FALSE(p.urls.Open("https://example.org/"));
    // A platform without the service opens nothing.
    struct Bare : TestPlatform {
        IUrlOpener& Urls() override { return IPlatform::Urls(); }
        ITextInput& TextInput() override { return IPlatform::TextInput(); }
    } bare;
    EXPECT_FALSE(bare.Urls().Open("https://example.org/"));
    bare.TextInput().Start();
    EXPECT_FALSE(bare.TextInput().IsActive());
}
