// The quick commands: the ten buttons of the message window, each with the
// system command it runs and its default hot key.  The settings load copies
// the keys into g_aShortcutKeys and lets "ショートカットキー" rows change them.
#pragma once

struct QUICK_COMMAND {
    int command;           // system command number
    const char* item;      // the button's item name in the message-window layout
    int defaultKey;        // virtual key, 0 = none
    bool defaultShift;
};

constexpr int kQuickCommandCount = 10;
extern const QUICK_COMMAND QUICK_COMMANDS[kQuickCommandCount];

// A hot key: virtual key (0 = none) and whether Shift must be held.
struct SHORTCUT_KEY {
    int key;
    bool shift;
};

// Row r belongs to QUICK_COMMANDS[r].
extern SHORTCUT_KEY g_aShortcutKeys[kQuickCommandCount];
