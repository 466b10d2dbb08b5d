// The real backend, on SDL's dummy video driver (no display needed), and the
// single-instance lock between two holders in one process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/InstanceLock.h"
#include "platform/SdlPlatform.h"

using namespace plat;

namespace {

struct Recorder : IMessageSink {
    std::vector<Message> got;
    intptr_t WindowProc(const Message& m) override {
        got.push_back(m);
        return 0;
    }
    int Count(uint32_t message) const {
        int n = 0;
        for (const Message& m : got) n += m.message == message;
        return n;
    }
};

}  // namespace

TEST(SdlPlatform, SmokeOnTheDummyDriver) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::unique_ptr<IPlatform> p = CreateSdlPlatform();
    ASSERT_TRUE(p);
    IWindow& window = p->Window();
    ASSERT_TRUE(window.Create(64, 48, "テスト"));
    EXPECT_TRUE(window.Exists());
    window.Show();
    window.SetTitle("タイトル");

    // Presenting dirty rows and flipping.
    std::vector<uint32_t> bits(64 * 48, 0xFF336699u);
    window.CopyRect(bits.data(), 64, 48, Rect{0, 0, 64, 48});
    window.CopyRect(bits.data(), 64, 48, Rect{60, 40, 90, 90});  // clipped, not a crash
    window.Flip();
    EXPECT_EQ(window.TestPresentState(), PresentState::Ok);
    EXPECT_EQ(window.GetVideoDriverInfo().name, "dummy");
    // At its own size the picture goes through the window's surface.
    EXPECT_EQ(window.GetVideoDriverInfo().description, "window surface");

    // The clock runs and sleeps.
    const uint32_t t0 = p->Clock().GetTickCount();
    p->Clock().Sleep(2);
    EXPECT_GE(p->Clock().GetTickCount() - t0, 2u);

    // A warp is read back exactly and delivers one mouse move.
    Recorder sink;
    p->Events().Pump(sink, false);
    sink.got.clear();
    p->Cursor().SetPos(17, 29);
    int x = 0, y = 0;
    p->Cursor().GetPos(x, y);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 29);
    p->Events().Pump(sink, false);
    EXPECT_EQ(sink.Count(WM_MOUSEMOVE), 1);

    // Posted messages arrive in order; a second close waiting is dropped.
    sink.got.clear();
    p->Events().Post({WM_APP + 5, 1, 0});
    p->Events().Post({WM_CLOSE, 0, 0});
    p->Events().Post({WM_CLOSE, 0, 0});
    EXPECT_GE(p->Events().Pump(sink, true), 2);
    EXPECT_EQ(sink.Count(WM_CLOSE), 1);
    ASSERT_FALSE(sink.got.empty());
    EXPECT_EQ(sink.got.front().message, WM_APP + 5);

    // Full screen on and off keeps the window usable.
    if (window.SetFullscreen(true)) {
        EXPECT_TRUE(window.IsFullscreen());
        EXPECT_TRUE(window.SetFullscreen(false));
        EXPECT_EQ(window.GetVideoDriverInfo().description, "window surface");  // the renderer is gone again
        window.CopyRect(bits.data(), 64, 48, Rect{0, 0, 64, 48});
        window.Flip();
    }
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_FALSE(p->Keys().IsShiftDown());

    // Text input is off until asked for, and a web address is the only
    // thing the desktop is ever asked to open (none is opened here).
    ITextInput& text = p->TextInput();
    EXPECT_FALSE(text.IsActive());
    text.Start();
    EXPECT_TRUE(text.IsActive());
    text.SetRect(Rect{4, 4, 60, 20});
    EXPECT_EQ(text.Composition(), "");
    text.Stop();
    EXPECT_FALSE(text.IsActive());
    EXPECT_FALSE(p->Urls().Open("file:///etc/passwd"));
    EXPECT_FALSE(p->Urls().Open("xterm -e sh"));
    EXPECT_TRUE(p->MessageBox().DrawnByProgram());

    window.Destroy();
    EXPECT_FALSE(window.Exists());
    p->Events().Post({WM_KEYDOWN, VK_SPACE, 1});
    EXPECT_EQ(p->Events().Pump(sink, false), 0);  // nothing reaches a destroyed window
}

TEST(SdlPlatform, KeysGetTheirVirtualKeyCodes) {
    const struct {
        const char* name;
        uint32_t vk;
    } cases[] = {
        {"Return", 0x0D},     {"Keypad Enter", 0x0D},
        {"Space", 0x20},      {"Escape", 0x1B},
        {"Backspace", 0x08},  {"Tab", 0x09},
        {"Left", 0x25},       {"Up", 0x26},
        {"Right", 0x27},      {"Down", 0x28},
        {"PageUp", 0x21},     {"PageDown", 0x22},
        {"End", 0x23},        {"Home", 0x24},
        {"Insert", 0x2D},     {"Delete", 0x2E},
        {"A", 0x41},          {"L", 0x4C},
        {"Z", 0x5A},          {"0", 0x30},
        {"9", 0x39},          {"F1", 0x70},
        {"F10", 0x79},        {"F12", 0x7B},
        {"F13", 0x7C},        {"F24", 0x87},
        {"Left Shift", 0x10}, {"Right Shift", 0x10},
        {"Left Ctrl", 0x11},  {"Right Ctrl", 0x11},
        {"Left Alt", 0x12},   {"Keypad 0", 0x60},
        {"Keypad 1", 0x61},   {"Keypad 9", 0x69},
    };
    for (const auto& c : cases) EXPECT_EQ(VirtualKeyForKeyName(c.name), c.vk) << c.name;
    EXPECT_EQ(VirtualKeyForKeyName("no such key"), 0u);
}

TEST(InstanceLock, ASecondHolderIsRefusedAndTheFirstIsAskedForTheFocus) {
    // A key of our own, so parallel test runs never meet.
    const std::string key = "PEL Script Window\nlock test " + std::to_string(std::random_device{}());
    InstanceLock first, second;
    ASSERT_TRUE(first.Acquire(key));
    EXPECT_FALSE(first.TakeFocusRequest());
    EXPECT_FALSE(second.Acquire(key));
    EXPECT_TRUE(first.TakeFocusRequest());
    EXPECT_FALSE(first.TakeFocusRequest());
    // The lock file is named by a hash, never by the title text.
    EXPECT_EQ(InstanceLock::LockPath(key).find("lock test"), std::string::npos);
    // Once released, the next start holds it.
    first.Release();
    EXPECT_TRUE(second.Acquire(key));
    EXPECT_FALSE(InstanceLock().Acquire(key));
}
