#include "media/Log.h"

#include <cstdarg>

#include "media/HostPath.h"

FILE* g_pLogFile = nullptr;

void OpenLog(const std::string& path) {
    CloseLog();
    // The name comes from the settings: it is confined to the game folder
    // like every other data path.  Lines end in "\n".
    g_pLogFile = hostpath::OpenWrite(path, "w");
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
