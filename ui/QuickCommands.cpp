/*
 * Holds two tables in the same row order: the quick commands with their default keys, and the keys
 * in use.
 */
#include "ui/QuickCommands.h"

#include "platform/Platform.h"

const QUICK_COMMAND QUICK_COMMANDS[kQuickCommandCount] = {
    {3, "クイックロード", 0x4C, false},  // L
    {4, "クイックセーブ", 0x53, false},  // S
    {0, "ログ", plat::VK_UP, false},
    {1, "オート", 0x41, false},          // A
    {2, "スキップ", 0, false},
    {5, "ロード", 0, false},
    {6, "セーブ", 0, false},
    {7, "コンフィグ", 0, false},
    {8, "閉じる", 0, false},
    {9, "メニュー", 0, false},
};

// The start values repeat the defaults above, so a change there belongs here too.
SHORTCUT_KEY g_aShortcutKeys[kQuickCommandCount] = {
    {0x4C, false}, {0x53, false}, {plat::VK_UP, false}, {0x41, false}, {0, false},
    {0, false},    {0, false},    {0, false},           {0, false},    {0, false},
};
