/*
 * Builds window messages from host input and appends them to the caller's list. Motion and Button
 * store the pointer position, then pass through MouseMessage, which decides by client area and
 * capture whether anything is sent; Wheel and Key append directly. Position, held buttons and
 * capture carry over between calls, so events must be fed in the order they happen.
 */
#include "platform/InputTranslator.h"

namespace plat {

namespace {
constexpr uint32_t kVkF4 = 0x73;
}

uint32_t InputTranslator::Flags(Modifiers mods) const {
    return m_buttons | (mods.shift ? MK_SHIFT : 0u) | (mods.ctrl ? MK_CONTROL : 0u);
}

void InputTranslator::MouseMessage(uint32_t message, int x, int y, Modifiers mods, std::vector<Message>& out) {
    const bool inside = Inside(x, y);
    if (!inside && !m_capture) return;
    // Under capture no WM_SETCURSOR is sent, even for a point inside.
    if (inside && !m_capture) {
        out.push_back({WM_SETCURSOR, reinterpret_cast<uintptr_t>(m_window),
                       MakeLParam(static_cast<int>(HTCLIENT), static_cast<int>(message))});
    }
    out.push_back({message, Flags(mods), MakeLParam(x, y)});
}

void InputTranslator::Motion(int x, int y, Modifiers mods, std::vector<Message>& out) {
    m_x = x, m_y = y;
    MouseMessage(WM_MOUSEMOVE, x, y, mods, out);
}

void InputTranslator::Button(MouseButton button, bool down, int x, int y, Modifiers mods, std::vector<Message>& out) {
    m_x = x, m_y = y;
    const uint32_t bit = button == MouseButton::Left    ? MK_LBUTTON
                         : button == MouseButton::Right ? MK_RBUTTON
                                                        : MK_MBUTTON;
    // Updated before the message is built, so a press carries its own flag and a release does not.
    // It also happens when MouseMessage sends nothing, so a button let go outside does not stay
    // held.
    if (down)
        m_buttons |= bit;
    else
        m_buttons &= ~bit;
    switch (button) {
    case MouseButton::Left: MouseMessage(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, x, y, mods, out); break;
    case MouseButton::Right: MouseMessage(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, x, y, mods, out); break;
    case MouseButton::Middle: break;  // the flag only: the engine has no middle-button handler
    }
}

void InputTranslator::Wheel(int notches, Modifiers mods, std::vector<Message>& out) {
    if (notches == 0) return;
    const int delta = notches * WHEEL_DELTA;
    // The 16-bit cast keeps a negative delta within the high word: one notch towards the user is
    // -120, stored as 0xFF88.
    const uintptr_t wParam = Flags(mods) | (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16);
    out.push_back({WM_MOUSEWHEEL, wParam, MakeLParam(m_x, m_y)});
}

void InputTranslator::Key(const KeyPress& key, std::vector<Message>& out) {
    if (key.vk == 0 || key.vk == VK_MENU) return;
    if (key.mods.alt) {
        // Holding Alt+Enter down toggles the screen mode once, not on every repeat.
        if (key.repeat) return;
        // The accelerator wants Alt alone with Enter: Shift or Ctrl held as
        // well is another combination, which does nothing.
        if (key.vk == VK_RETURN && !key.mods.shift && !key.mods.ctrl)
            out.push_back({WM_COMMAND, ID_TOGGLE_SCREEN_MODE | (1u << 16), 0});  // high word 1: from an accelerator
        else if (key.vk == kVkF4)
            out.push_back({WM_CLOSE, 0, 0});
        return;
    }
    if (key.vk == VK_F10) return;
    const uint32_t flags = key.scan | (key.repeat ? KF_REPEAT_BIT : 0u);
    // Scan byte 0x1C on a repeat makes flags 0x401C and lParam 0x401C0001.
    out.push_back({WM_KEYDOWN, key.vk, static_cast<intptr_t>(1u | (flags << 16))});
    if (m_textInput && !key.mods.ctrl)
        if (const uint32_t c = ControlChar(key.vk))
            out.push_back({WM_CHAR, c, static_cast<intptr_t>(1u | (flags << 16))});
}

uint32_t InputTranslator::ControlChar(uint32_t vk) {
    switch (vk) {
    case VK_BACK: return 0x08;
    case VK_TAB: return 0x09;
    case VK_RETURN: return 0x0D;
    case VK_ESCAPE: return 0x1B;
    default: return 0;
    }
}

void InputTranslator::FocusGained(std::vector<Message>& out) { out.push_back({WM_SETFOCUS, 0, 0}); }

void InputTranslator::FocusLost(std::vector<Message>& out) {
    // A button released while another window has the focus may not be reported here, so nothing is
    // left held or captured.
    m_capture = false;
    m_buttons = 0;
    out.push_back({WM_KILLFOCUS, 0, 0});
}

void InputTranslator::Warp(int x, int y, Modifiers mods, std::vector<Message>& out) { Motion(x, y, mods, out); }

}  // namespace plat
