// Turns the host's input (already in game pixels and virtual-key codes) into
// the window messages the engine's handlers expect, the way the original
// window system delivers them:
// - mouse messages carry MK_* flags (buttons held after the event, Shift,
//   Ctrl); a double click is simply another button-down;
// - WM_SETCURSOR (HTCLIENT) precedes each mouse message inside the client area;
// - motion and buttons outside the client area arrive only while the mouse is
//   captured; capture ends when the focus goes;
// - the wheel gives 120 per notch, positive away from the user;
// - WM_KEYDOWN carries the virtual key, repeat count 1 and, in the flags (high
//   word of lParam), the scan byte with bit 14 set on an auto-repeat;
// - keys held with Alt, Alt itself and F10 are system keys and never become
//   WM_KEYDOWN: Alt+Enter (no Shift, no Ctrl) is the command 32771, Alt+F4
//   a close request;
// - while text input is on, Backspace, Tab, Return and Escape also give their
//   WM_CHAR control code after the WM_KEYDOWN;
// - the cursor position is logical: a warp sets it at once and delivers one
//   mouse move there.
// The SDL backend feeds it; the tests feed it directly.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Platform.h"

namespace plat {

enum class MouseButton { Left, Right, Middle };

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

struct KeyPress {
    uint32_t vk = 0;      // virtual key; 0 = a key the engine has no code for
    uint8_t scan = 0;     // scan byte reported in the flags
    bool repeat = false;  // auto-repeat of a held key
    Modifiers mods;
};

class InputTranslator {
public:
    InputTranslator(int width, int height) : m_width(width), m_height(height) {}

    // The window named in WM_SETCURSOR.
    void SetWindow(IWindow* window) { m_window = window; }
    void SetClientSize(int width, int height) { m_width = width, m_height = height; }

    // Each appends the resulting messages (possibly none) to out.
    void Motion(int x, int y, Modifiers mods, std::vector<Message>& out);
    void Button(MouseButton button, bool down, int x, int y, Modifiers mods, std::vector<Message>& out);
    // notches: positive away from the user (already corrected for a flipped wheel).
    void Wheel(int notches, Modifiers mods, std::vector<Message>& out);
    void Key(const KeyPress& key, std::vector<Message>& out);
    void FocusGained(std::vector<Message>& out);
    void FocusLost(std::vector<Message>& out);
    // The pointer left the window: the position follows without a message.
    void Left(int x, int y) { m_x = x, m_y = y; }
    // Sets the logical position and delivers one mouse move there.
    void Warp(int x, int y, Modifiers mods, std::vector<Message>& out);

    void GetPos(int& x, int& y) const { x = m_x, y = m_y; }
    void SetTextInput(bool on) { m_textInput = on; }
    bool TextInput() const { return m_textInput; }
    // The WM_CHAR code a key gives while text is typed (8, 9, 13, 27), else 0.
    static uint32_t ControlChar(uint32_t vk);
    void SetCapture(bool on) { m_capture = on; }
    bool HasCapture() const { return m_capture; }
    uint32_t ButtonFlags() const { return m_buttons; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

private:
    uint32_t Flags(Modifiers mods) const;
    void MouseMessage(uint32_t message, int x, int y, Modifiers mods, std::vector<Message>& out);

    int m_width, m_height;
    IWindow* m_window = nullptr;
    int m_x = 0, m_y = 0;
    bool m_capture = false;
    bool m_textInput = false;
    uint32_t m_buttons = 0;  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON held
};

}  // namespace plat
