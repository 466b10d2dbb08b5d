// What the settings table "system\setting.csv" decides: the process-wide
// values, the configuration rows, and the list tables.
#pragma once

#include <cstdint>

// ---- process-wide values set by the settings load (defaults in comments) ----
// (g_nScreenWidth and g_nScreenHeight, 800 x 600, belong to the display.)
extern int g_nLayerCount;        // 7: the background and six character layers
extern int g_nSaveFileCount;     // 100
extern int g_nFadeFrames;        // 30, never below 1
extern int g_nDialogFadeFrames;  // 20, never below 1
extern int g_nWindowFadeFrames;  // 10, never below 1

// Bounds for the values that size buffers: a setting outside them is refused
// (the value before it stays).
constexpr int kMaxScreenSize = 8192;
constexpr int kMaxSaveFileCount = 10000;
// Map rows x time points at most (the "マップ" rows).
constexpr int kMaxMapCells = 1 << 20;

// ---- hot keys of the quick commands ----
// A hot key: virtual key (0 = none) and whether Shift must be held.
struct SHORTCUT_KEY {
    int key;
    bool shift;
};
// Row r belongs to QUICK_COMMANDS[r]; the defaults are that table's keys, and
// the rows "ショートカットキー" change them.
extern SHORTCUT_KEY g_aShortcutKeys[10];

// ---- configuration ----
// One row per configuration value m_nConfig[i]: the tag under which the
// system file keeps it (null: not kept) and up to four labels, which name the
// clickable items of the configuration layout and the "コンフィグ" rows.
struct CONFIG_ITEM {
    const char* tag;
    const char* labels[4];
};

constexpr int kConfigCount = 54;
extern const CONFIG_ITEM CONFIG_ITEMS[kConfigCount];

enum ConfigRow : int {
    CONFIG_SCRN = 0,          // 0 full screen, 1 window
    CONFIG_SKEF = 1,          // 1 = effects off
    CONFIG_SPEED_CHOICE = 2,  // shown speed choice (低速 中速 高速); sets SPED
    CONFIG_SPED = 3,          // text speed 0-100
    CONFIG_SKNW = 4,          // 0 skip read text only, 1 skip all
    CONFIG_SKCN = 5,          // 1 = auto and skip end at choices
    CONFIG_SWRD = 6,          // 1 = read text in its own colour
    CONFIG_ATSP = 7,          // frames of the auto-mode pause
    CONFIG_VOL0 = 8,          // music volume 0-256
    CONFIG_VOL1 = 9,          // voice volume 0-256
    CONFIG_VOL2 = 10,         // sound-effect volume 0-256
    CONFIG_SKON = 11,         // 1 = read text is skipped automatically
    CONFIG_VIBR = 12,         // 1 = on (stored and shown only)
    CONFIG_SYSV = 13,         // chosen system-voice speaker
    CONFIG_BACK = 14,         // buttons: 戻る 名前入力 ボイス分類 フォント
    CONFIG_NAME = 15,
    CONFIG_VOICE_CLASSES = 16,
    CONFIG_FONT = 17,
    CONFIG_SWITCH0 = 18,  // 18-21: the integer variables CONFIG_SWITCH0-3
    CONFIG_VOICE0 = 22,   // 22-53: bit (row - 22) of m_dwVoiceMask
};
// Rows from 0 to this one can be preset by "コンフィグ" setting rows.
constexpr int kLastPresetConfigRow = CONFIG_VIBR;

// ---- list tables ----
enum ListTable : int {
    LIST_ALBUM = 0,      // "system\album\list.csv", key "画像" (and its variants)
    LIST_FLASHBACK = 1,  // "system\flashback\list.csv", key "シナリオ"
    LIST_MUSIC = 2,      // "system\music\list.csv", key "ファイル"
    LIST_VOICE = 3,      // "system\config\voice.csv", key "キャラクター"
};
constexpr int kListTableCount = 4;
struct LIST_TABLE {
    const char* path;
    const char* keyColumn;
};
extern const LIST_TABLE LIST_TABLES[kListTableCount];
