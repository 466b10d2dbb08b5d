// The host input -> window message table of the real backend.
#include <gtest/gtest.h>

#include <vector>

#include "platform/InputTranslator.h"

using namespace plat;

namespace {

// Feeds keys, mouse buttons, motion, wheel turns and warps into a translator set up for an 800x600
// client area and compares the window messages it appends with the expected ones. The translator
// keeps held buttons, cursor position, capture and text mode between calls, so the order of calls
// within a test decides the result, and tests start from a fresh Fixture. Messages pile up in one
// vector in delivery order. Where cursor messages would disturb the indexes, a filtered copy is
// compared instead.
struct Fixture {
    InputTranslator input{800, 600};
    std::vector<Message> out;
    // The messages other than WM_SETCURSOR.
    std::vector<Message> Main() const {
        // Copies the remaining messages in their order, so index i lines up with row i of an
        // expectation table; out keeps the full sequence for checks that need the cursor messages
        // too.
        std::vector<Message> m;
        for (const Message& x : out)
            if (x.message != WM_SETCURSOR) m.push_back(x);
        return m;
    }
};

struct KeyCase {
    const char* what;
    // The initialisers give virtual key, scan code, repeat flag, then the modifiers in the order
    // Shift, Ctrl, Alt.
    KeyPress key;
    uint32_t message;  // 0: nothing delivered
    // For WM_COMMAND the low word is the command id and a high word of 1 marks an accelerator as
    // its source.
    uintptr_t wParam;
    // The low word is a repeat count of 1 and the high word holds the scan code, with 0x4000 added
    // for a held key: VK_DOWN with scan code 0x50 gives 0x40500001.
    intptr_t lParam;
};

Modifiers Alt() {
    Modifiers m;
    m.alt = true;
    return m;
}

}  // namespace

TEST(InputTranslator, KeysBecomeKeyDownOrSystemCommands) {
    // Alt+Enter has to come without Shift or Ctrl and without repeat, while Alt+F4 closes even
    // with Ctrl held. A virtual key of 0 delivers nothing, whatever its scan code.
    const KeyCase cases[] = {
        {"Return", {VK_RETURN, 0x1C, false, {}}, WM_KEYDOWN, VK_RETURN, 1 | (0x1C << 16)},
        {"repeat sets bit 14", {VK_DOWN, 0x50, true, {}}, WM_KEYDOWN, VK_DOWN, 1 | ((0x50 | 0x4000) << 16)},
        {"letter with Shift is still the letter", {0x41, 0, false, {true, false, false}}, WM_KEYDOWN, 0x41, 1},
        {"Ctrl key itself", {VK_CONTROL, 0, false, {false, true, false}}, WM_KEYDOWN, VK_CONTROL, 1},
        {"F1", {VK_F1, 0, false, {}}, WM_KEYDOWN, VK_F1, 1},
        {"F10 is a system key", {VK_F10, 0, false, {}}, 0, 0, 0},
        {"Alt alone", {VK_MENU, 0, false, Alt()}, 0, 0, 0},
        {"Alt+letter", {0x53, 0, false, Alt()}, 0, 0, 0},
        {"Alt+Enter", {VK_RETURN, 0, false, Alt()}, WM_COMMAND, ID_TOGGLE_SCREEN_MODE | (1u << 16), 0},
        {"Alt+Enter held does not switch again", {VK_RETURN, 0, true, Alt()}, 0, 0, 0},
        {"Shift+Alt+Enter is not the accelerator", {VK_RETURN, 0, false, {true, false, true}}, 0, 0, 0},
        {"Ctrl+Alt+Enter is not the accelerator", {VK_RETURN, 0, false, {false, true, true}}, 0, 0, 0},
        {"Ctrl+Alt+F4 still asks to close", {0x73, 0, false, {false, true, true}}, WM_CLOSE, 0, 0},
        {"Alt+F4 asks to close", {0x73, 0, false, Alt()}, WM_CLOSE, 0, 0},
        {"unknown key", {0, 0x55, false, {}}, 0, 0, 0},
    };
    for (const KeyCase& c : cases) {
        Fixture f;
        f.input.Key(c.key, f.out);
        // An expected 0 means an empty vector, so the row ends here before out[0] is read.
        if (c.message == 0) {
            EXPECT_TRUE(f.out.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(f.out.size(), 1u) << c.what;
        EXPECT_EQ(f.out[0].message, c.message) << c.what;
        EXPECT_EQ(f.out[0].wParam, c.wParam) << c.what;
        EXPECT_EQ(f.out[0].lParam, c.lParam) << c.what;
    }
}

TEST(InputTranslator, MouseFlagsFollowButtonsAndModifiers) {
    Fixture f;
    Modifiers shift;
    shift.shift = true;
    Modifiers ctrl;
    ctrl.ctrl = true;
    f.input.Button(MouseButton::Left, true, 10, 20, {}, f.out);
    f.input.Motion(11, 21, shift, f.out);
    // Button and Motion are told the modifiers but not which other buttons are down; the left flag
    // expected here comes from the press two calls earlier.
    f.input.Button(MouseButton::Right, true, 12, 22, ctrl, f.out);
    f.input.Button(MouseButton::Middle, true, 12, 22, {}, f.out);  // no message of its own
    f.input.Motion(13, 23, {}, f.out);
    // A release reports the state after it, so its own flag is gone: right and middle remain. A
    // press reports its own flag as already set.
    f.input.Button(MouseButton::Left, false, 14, 24, {}, f.out);
    f.input.Button(MouseButton::Left, true, 14, 24, {}, f.out);  // a double click is another down
    const std::vector<Message> m = f.Main();
    // Seven calls give six messages because the middle press is silent. It is still remembered, as
    // MK_MBUTTON in the next move shows.
    ASSERT_EQ(m.size(), 6u);
    const struct {
        uint32_t message;
        uint32_t flags;
        int x, y;
    } want[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, 10, 20},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, 11, 21},
        {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_CONTROL, 12, 22},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON | MK_MBUTTON, 13, 23},
        {WM_LBUTTONUP, MK_RBUTTON | MK_MBUTTON, 14, 24},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_MBUTTON, 14, 24},
    };
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].message, want[i].message) << i;
        EXPECT_EQ(m[i].wParam, want[i].flags) << i;
        EXPECT_EQ(LoWordSigned(m[i].lParam), want[i].x) << i;
        EXPECT_EQ(HiWordSigned(m[i].lParam), want[i].y) << i;
    }
    // Each of them inside the client area came after a WM_SETCURSOR naming it.
    ASSERT_EQ(f.out.size(), 12u);
    EXPECT_EQ(f.out[0].message, WM_SETCURSOR);
    // The low word is the hit-test code and the high word the mouse message about to follow.
    // Twelve messages are six such pairs, so the middle press gave no cursor message either.
    EXPECT_EQ(f.out[0].lParam, MakeLParam(HTCLIENT, WM_LBUTTONDOWN));
}

TEST(InputTranslator, OutsideTheClientAreaOnlyWhileCaptured) {
    Fixture f;
    f.input.Motion(-5, 10, {}, f.out);
    // Columns run from 0 to 799, so 800 is the first one outside.
    f.input.Motion(800, 10, {}, f.out);
    f.input.Button(MouseButton::Left, false, 900, 700, {}, f.out);
    EXPECT_TRUE(f.out.empty());
    int x, y;
    f.input.GetPos(x, y);  // the position follows even so
    EXPECT_EQ(x, 900);
    EXPECT_EQ(y, 700);

    f.input.SetCapture(true);
    f.input.Motion(-5, 650, {}, f.out);
    ASSERT_EQ(f.out.size(), 1u);  // while captured: no WM_SETCURSOR
    EXPECT_EQ(f.out[0].message, WM_MOUSEMOVE);
    // The coordinate is stored as 16 bits, -5 as 0xFFFB, and must be read back signed; read
    // unsigned it would be 65531.
    EXPECT_EQ(LoWordSigned(f.out[0].lParam), -5);
    EXPECT_EQ(HiWordSigned(f.out[0].lParam), 650);

    // Losing the focus ends the capture.
    f.out.clear();
    f.input.FocusLost(f.out);
    EXPECT_FALSE(f.input.HasCapture());
    ASSERT_EQ(f.out.size(), 1u);
    EXPECT_EQ(f.out[0].message, WM_KILLFOCUS);
    f.out.clear();
    // A position not used before, so the silence follows from the ended capture and not from a
    // repeated position.
    f.input.Motion(-6, 650, {}, f.out);
    EXPECT_TRUE(f.out.empty());
}

TEST(InputTranslator, WheelGives120PerNotchAtTheCursor) {
    Fixture f;
    // Wheel takes no coordinates, so this move supplies the 30, 40 expected in its lParam.
    f.input.Motion(30, 40, {}, f.out);
    f.out.clear();
    Modifiers ctrl;
    ctrl.ctrl = true;
    f.input.Wheel(1, {}, f.out);
    f.input.Wheel(-2, ctrl, f.out);
    // Zero notches deliver nothing: three calls, two messages.
    f.input.Wheel(0, {}, f.out);
    ASSERT_EQ(f.out.size(), 2u);
    EXPECT_EQ(f.out[0].message, WM_MOUSEWHEEL);
    EXPECT_EQ(static_cast<short>(f.out[0].wParam >> 16), 120);
    EXPECT_EQ(f.out[0].wParam & 0xFFFF, 0u);
    EXPECT_EQ(f.out[0].lParam, MakeLParam(30, 40));
    // The high word is a signed 16-bit distance: -2 notches are -240, stored as 0xFF10, which the
    // cast to short restores.
    EXPECT_EQ(static_cast<short>(f.out[1].wParam >> 16), -240);
    EXPECT_EQ(f.out[1].wParam & 0xFFFF, MK_CONTROL);
}

TEST(InputTranslator, WarpSetsThePositionAtOnceAndMovesOnce) {
    Fixture f;
    f.input.Motion(100, 100, {}, f.out);
    f.out.clear();
    f.input.Warp(357, 211, {}, f.out);
    int x, y;
    // Read straight after the warp, with no further input needed for the position to change.
    f.input.GetPos(x, y);
    EXPECT_EQ(x, 357);
    EXPECT_EQ(y, 211);
    const std::vector<Message> m = f.Main();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(m[0].lParam, MakeLParam(357, 211));
}

TEST(InputTranslator, WhileTextIsTypedControlKeysAlsoGiveTheirCharacter) {
    struct Case {
        const char* what;
        bool textInput;
        KeyPress key;
        uint32_t ch;  // 0: no WM_CHAR after the key
    } cases[] = {
        {"Backspace", true, {VK_BACK, 0x0E, false, {}}, 0x08},
        {"Tab", true, {VK_TAB, 0, false, {}}, 0x09},
        {"Return", true, {VK_RETURN, 0, false, {}}, 0x0D},
        {"Escape", true, {VK_ESCAPE, 0, false, {}}, 0x1B},
        {"held Backspace repeats its character", true, {VK_BACK, 0, true, {}}, 0x08},
        {"a letter's character comes from the input method", true, {0x41, 0, false, {}}, 0},
        {"Ctrl+Backspace", true, {VK_BACK, 0, false, {false, true, false}}, 0},
        {"text input off", false, {VK_BACK, 0, false, {}}, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Has to precede Key, which decides by this mode whether a character follows the key.
        f.input.SetTextInput(c.textInput);
        f.input.Key(c.key, f.out);
        ASSERT_EQ(f.out.size(), c.ch ? 2u : 1u) << c.what;
        EXPECT_EQ(f.out[0].message, WM_KEYDOWN) << c.what;
        if (c.ch) {
            EXPECT_EQ(f.out[1].message, WM_CHAR) << c.what;
            EXPECT_EQ(f.out[1].wParam, c.ch) << c.what;
            // The character repeats the key's lParam, scan code and repeat bit included:
            // 0x000E0001 for the first row.
            EXPECT_EQ(f.out[1].lParam, f.out[0].lParam) << c.what;
        }
    }
    // Alt+F4 stays a close request while typing.
    Fixture f;
    f.input.SetTextInput(true);
    f.input.Key({0x73, 0, false, Alt()}, f.out);
    // A single message also shows that no WM_CHAR was added.
    ASSERT_EQ(f.out.size(), 1u);
    EXPECT_EQ(f.out[0].message, WM_CLOSE);
}
