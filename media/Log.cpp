#include "media/Log.h"

#include <cstdarg>

FILE* g_pLogFile = nullptr;

void OpenLog(const std::string& path) {
    CloseLog();
    g_pLogFile = std::fopen(path.c_str(), "w");
}

void CloseLog() {
    if (g_pLogFile) std::fclose(g_pLogFile);
    g_pLogFile = nullptr;
}

void WriteLog(const char* format, ...) {
    if (!g_pLogFile) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(g_pLogFile, format, args);
    va_end(args);
}
