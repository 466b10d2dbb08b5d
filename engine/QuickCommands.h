// The ten quick commands: the quick buttons of the message window, their
// default hot keys and the command each one runs.
#pragma once

#include <cstdint>

struct QUICK_COMMAND {
    int nCommand;          // command 0-9 of the system commands
    const char* pszItem;   // quick-button item of the message-window layout
    uint32_t nDefaultKey;  // default virtual key, 0 none
    bool bDefaultShift;
};

constexpr int kQuickCommandCount = 10;

inline constexpr QUICK_COMMAND QUICK_COMMANDS[kQuickCommandCount] = {
    {3, "クイックロード", 0x4C, false},
    {4, "クイックセーブ", 0x53, false},
    {0, "ログ", 0x26, false},
    {1, "オート", 0x41, false},
    {2, "スキップ", 0, false},
    {5, "ロード", 0, false},
    {6, "セーブ", 0, false},
    {7, "コンフィグ", 0, false},
    {8, "閉じる", 0, false},
    {9, "メニュー", 0, false},
};
