// The start-up log: open only during the engine's one-time initialisation.
#pragma once

#include <cstdio>
#include <string>

extern FILE* g_pLogFile;

// Closes an open log, then opens path for writing (truncating).
void OpenLog(const std::string& path);
void CloseLog();
// printf-style output to the log; nothing when no log is open.
void WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
