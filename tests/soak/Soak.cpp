// The soak driver (not a test of the test command): the demo game played on
// the test backend in auto mode with skipping for many frames, with a quick
// save and load, a choice snapshot and its load, and the quick commands of
// the built screens every few thousand frames, the game started again each
// time it ends.  Resident memory and open files are printed at intervals;
// both must stay flat.
//
//   build/tests/soak [FRAMES] [GAME_FOLDER]     (default 1000000, the demo)
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/TestHarness.h"

namespace {

long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int OpenFiles() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
        n -= 3;  // ".", ".." and the listing itself
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::string game = argc > 2 ? argv[2] : DEMO_GAME_DIR;
    TestHarness h;
    if (!h.Start(game)) {
        std::fprintf(stderr, "%s: the game does not start\n", game.c_str());
        return 1;
    }
    CEngine& e = h.Frame();
    long done = 0, restarts = 0, loads = 0;
    const long step = 1000, report = 50000;
    std::printf("%10s %10s %8s %8s %6s\n", "frames", "rss_kib", "files", "restarts", "loads");
    while (done < frames && h.Running()) {
        e.m_bAuto = true;
        e.m_bSkip = (done / 20000) % 2 == 1;  // stretches of skipping and of auto reading
        done += h.RunFrames(static_cast<int>(step), 60000);
        // What the test backend records of every call is the backend's, not
        // the program's: it is let go so that only the program's memory counts.
        h.platform.calls.clear();
        h.platform.clock.sleeps.clear();
        h.platform.window.copies.clear();
        h.platform.events.delivered.clear();
        h.platform.messageBox.shown.clear();
        h.frameTicks.clear();
        if (e.m_nMode == MODE_TITLE || (!e.m_pScript && e.m_callStack.empty())) {
            e.SetMode(MODE_RUN);
            e.RunOpeningScript();
            ++restarts;
        }
        if (done % 5000 == 0) {
            if (e.SaveGame(-1) && e.LoadGame(-1)) ++loads;
            if (e.SaveGame(-2) && e.LoadGame(-2)) ++loads;
            for (int command = 0; command < 10; ++command) e.ExecuteSystemCommand(command);
            e.m_bWindowHidden = false;
        }
        if (done % report == 0 || done >= frames)
            std::printf("%10ld %10ld %8d %8ld %6ld\n", done, ResidentKiB(), OpenFiles(), restarts, loads),
                std::fflush(stdout);
    }
    return 0;
}
