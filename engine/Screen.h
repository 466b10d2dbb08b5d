// CScreen: a modal screen (logo, title, galleries, map, date, timer, icon,
// word and riddle screens).  While it is the engine's current screen and no
// system screen is open, it receives the frame updates, draws the whole frame
// and gets the player's input, until its Update returns 0.
//
// Ownership: the engine owns its current screen and deletes it through the
// virtual destructor when it is replaced (SetScreen), on every mode change
// (SetMode, also to the mode already current) and at shutdown.
//
// A screen that calls SetMode or SetScreen from one of its own operations may
// be deleted by that call: it must touch none of its members afterwards, and
// from Update it must return nonzero (returning 0 would reset the mode to 0
// and delete whatever screen replaced it).
#pragma once

#include <cstdint>

class CScreen {
public:
    virtual ~CScreen() = default;

    // Every message of the main window, before the window's own handlers; the
    // only road of WM_CHAR and the input-method messages to a screen.
    virtual void OnWindowMessage(uint32_t /*message*/, uintptr_t /*wParam*/, intptr_t /*lParam*/) {}

    // One step per frame; ticks is the frame count (1 to 60).
    // Nonzero: the screen goes on; 0: it is finished.
    virtual int Update(int /*ticks*/, int /*mouseX*/, int /*mouseY*/) { return 0; }

    // Mouse events in client coordinates with the message's key flags.
    virtual void OnMouseMove(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
    // steps: whole notches, negative when the wheel turns up (away from the player).
    virtual void OnMouseWheel(uint32_t /*flags*/, int /*steps*/, int /*x*/, int /*y*/) {}
    virtual void OnLButtonDown(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnLButtonUp(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnRButtonDown(uint32_t /*flags*/, int /*x*/, int /*y*/) {}

    // Nonzero: the key was consumed and the engine does nothing more with it.
    virtual int OnKeyDown(uint32_t /*virtualKey*/, uint32_t /*repeatCount*/, uint32_t /*flags*/) { return 0; }

    // A cancel request (right button, Escape); nonzero: consumed, so the engine
    // skips its own cancel action.
    virtual int OnCancel() { return 0; }

    // Draws the whole frame into the back buffer in place of the game scene.
    virtual void Draw(int /*mouseX*/, int /*mouseY*/) {}

    // A name the rest of the engine tests ("IconSelect" is the one it compares).
    virtual const char* GetName() { return ""; }
};
