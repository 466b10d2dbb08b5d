// The soak driver (not a test of the test command): the demo game played by
// the whole program on the test backend for many frames.  A seeded player
// starts the story from the title, lets it run in auto mode with stretches
// of skipping, takes choices and the map's rooms, and every so often opens a
// screen (the menu, the log, the save, load, configuration and status
// screens, the quick commands and their questions, the galleries from the
// title) and plays with it at random before it leaves; a quick save and load
// and a choice snapshot and its load are made every few thousand frames.
// When the game closes (the quit question answered yes) the program starts
// again.  Resident memory, the heap in use and open files are printed at
// intervals (all must stay flat once every screen has been seen), then the
// screens visited with the frames spent in each.
//
//   build/tests/soak [FRAMES] [GAME_FOLDER] [SEED]   (default 1000000, the demo, 1; "" is the demo)
#include <cxxabi.h>
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/Settings.h"
#include "media/SceneLayout.h"
#include "platform/Audio.h"
#include "screens/TitleScreen.h"
#include "support/DemoCopy.h"
#include "support/TempGameFolder.h"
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

long HeapKiB() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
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

class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<uint32_t>(m_state >> 32);
    }
    int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<uint32_t>(n)) : 0; }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    uint64_t m_state;
};

// What the player is looking at: the prompt, a system screen, a modal
// screen by its class, or the game's own mode.
std::string ScreenOf(const CEngine& e) {
    static const char* const kSystem[] = {"",     "menu", "save",       "load",       "config",          "to title",
                                          "quit", "log",  "quick save", "quick load", "previous choice", "status"};
    const bool system = e.m_nSystemScreen > 0 && e.m_nSystemScreen < 12;
    if (e.m_pszPrompt) return system ? std::string("prompt: ") + kSystem[e.m_nSystemScreen] : "prompt";
    if (system) return kSystem[e.m_nSystemScreen];
    if (e.m_pScreen) {
        if (const char* own = e.m_pScreen->GetName(); own && *own) return own;
        int status = 0;
        const char* mangled = typeid(*e.m_pScreen).name();
        char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        std::string s = status == 0 && name ? name : mangled;
        std::free(name);
        if (const size_t colon = s.rfind("::"); colon != std::string::npos) s.erase(0, colon + 2);
        return s;
    }
    switch (e.m_nMode) {
    case MODE_CHOICE: return "choice";
    case MODE_CLICK_REGIONS: return "click regions";
    case MODE_MOVIE: return "movie";
    case MODE_TITLE: return "title (no screen)";
    default: return "story";
    }
}

struct Visit {
    long entries = 0;
    long frames = 0;
    long longest = 0;  // the longest stay, in frames
};

class Player {
public:
    Player(const std::string& game, uint64_t seed) : m_game(game), m_random(seed) {}

    bool Start() {
        m_h = std::make_unique<TestHarness>();
        m_h->platform.KeepRecords(false);  // the backend's records of every call are no part of the program
        if (!m_h->Start(m_game) || !m_h->Turn()) return false;
        ++m_starts;
        m_where.clear();
        return true;
    }

    // One move of the player and the frames after it; the frames that ran.
    long Step() {
        if (!m_h->Running()) {
            m_h.reset();
            if (!Start()) return -1;
        }
        CEngine& e = m_h->Frame();
        const std::string where = ScreenOf(e);
        if (where != m_where) {
            ++m_visits[where].entries;
            m_where = where;
            m_stay = 0;
            m_moves = 0;
        }
        int frames = 10;
        if (where == "story") {
            frames = Story(e);
        } else if (where == "CLogoScreen") {
            m_h->Click(400, 300);
        } else if (where == "CTitleScreen") {
            Title(e);
            frames = 30;
        } else if (where.compare(0, 6, "prompt") == 0) {
            // Mostly no; now and then yes (a quick load, the title), and the
            // end as often as not, so that the program closes and starts again.
            const int answer = where == "prompt: quit" ? 70 + m_random.Below(30) : m_random.Below(100);
            if (answer < 70) {
                m_h->Key(plat::VK_ESCAPE);
            } else {
                if (answer >= 85) m_h->Key(plat::VK_LEFT);  // from "いいえ" to "はい"
                m_h->Key(plat::VK_RETURN);
            }
        } else {
            Play(e);
        }
        const int ran = m_h->RunFrames(frames, 60000);
        m_stay += ran;
        Visit& v = m_visits[where];
        v.frames += ran;
        if (m_stay > v.longest) v.longest = m_stay;
        Forget();
        return ran;
    }

    void Report() const {
        std::printf("%-24s %8s %10s %10s\n", "screen", "entries", "frames", "longest");
        for (const auto& [name, v] : m_visits)
            std::printf("%-24s %8ld %10ld %10ld\n", name.c_str(), v.entries, v.frames, v.longest);
    }

    long m_starts = 0, m_loads = 0;
    std::map<std::string, Visit> m_visits;

private:
    // The story: auto mode, stretches of skipping, and now and then a
    // screen of the game, a quick command or a save and its load.
    int Story(CEngine& e) {
        m_storyFrames += 100;
        e.m_bAuto = true;
        e.m_bSkip = (m_storyFrames / 20000) % 2 == 1;
        if (m_storyFrames % 5000 == 0) {
            if (e.SaveGame(-1) && e.LoadGame(-1)) ++m_loads;
            if (e.SaveGame(-2) && e.LoadGame(-2)) ++m_loads;
        }
        if (m_random.Chance(3)) {
            switch (m_random.Below(6)) {
            case 0: m_h->Key(plat::VK_ESCAPE); break;  // the menu (the demo's hot key)
            case 1: m_h->Key(plat::VK_UP); break;      // the log
            case 2: e.ExecuteSystemCommand(m_random.Below(10)); break;
            case 3: e.OpenSystemScreen(1 + m_random.Below(11)); break;
            case 4: m_h->RightClick(400, 300); break;  // the window hidden, then shown again
            default: m_h->Click(m_random.Below(g_nScreenWidth), m_random.Below(g_nScreenHeight)); break;
            }
            return 5;
        }
        if (e.m_bWindowHidden) m_h->RightClick(400, 300);
        return 100;
    }

    // The title: mostly the story; the galleries, the configuration and
    // the load screen too, and now and then the quit question.
    void Title(CEngine& e) {
        auto* title = dynamic_cast<CTitleScreen*>(e.m_pScreen.get());
        CSceneLayout* layout = title ? title->CurrentLayout() : nullptr;
        if (!layout || title->m_nState != 1) return;
        static const int kMain[] = {TITLE_START,  TITLE_START, TITLE_START,     TITLE_CONTINUE,
                                    TITLE_CONFIG, TITLE_ALBUM, TITLE_FLASHBACK, TITLE_MUSIC,
                                    TITLE_EXTRAS, TITLE_QUIT,  TITLE_WEB};
        static const int kExtras[] = {TITLE_ALBUM, TITLE_FLASHBACK, TITLE_MUSIC};
        int item = -1;
        if (g_nTitleMenu == 1 && !m_random.Chance(10))
            item = layout->FindItem(TITLE_ITEMS[kExtras[m_random.Below(3)]]);
        else if (g_nTitleMenu != 1)
            item = layout->FindItem(TITLE_ITEMS[kMain[m_random.Below(11)]]);
        if (item < 0) {
            m_h->Key(plat::VK_ESCAPE);
            return;
        }
        const RECT& r = layout->GetItem(item).m_rcPos;
        m_h->MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        m_h->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // Any other screen: random clicks, moves, keys and the wheel, then, after
    // a while there, the way out.
    void Play(CEngine& e) {
        ++m_moves;
        if (m_moves > 40 && m_random.Chance(20)) {
            if (m_random.Chance(50))
                m_h->Key(plat::VK_ESCAPE);
            else
                m_h->RightClick(400, 300);
            return;
        }
        const int x = m_random.Below(g_nScreenWidth), y = m_random.Below(g_nScreenHeight);
        static const uint32_t kKeys[] = {plat::VK_UP,     plat::VK_DOWN,  plat::VK_LEFT, plat::VK_RIGHT,
                                         plat::VK_RETURN, plat::VK_SPACE, 'A',           'Z'};
        switch (m_random.Below(10)) {
        case 0:
        case 1:
        case 2:
            m_h->MoveMouse(x, y);
            m_h->Click(x, y);
            break;
        case 3:
        case 4: m_h->MoveMouse(x, y); break;
        case 5:
        case 6:
        case 7: m_h->Key(kKeys[m_random.Below(8)]); break;
        default:
            m_h->Post({plat::WM_MOUSEWHEEL, static_cast<uintptr_t>((m_random.Chance(50) ? 120 : -120) << 16),
                       plat::MakeLParam(x, y)});
            break;
        }
        (void)e;
    }

    // The frames the harness counts are the harness's, not the program's:
    // they are let go so that only the program's memory counts.
    void Forget() { m_h->frameTicks.clear(); }

    std::string m_game;
    Random m_random;
    std::unique_ptr<TestHarness> m_h;
    std::string m_where;
    long m_stay = 0, m_moves = 0, m_storyFrames = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::string source = argc > 2 && *argv[2] ? argv[2] : DEMO_GAME_DIR;
    const uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    // A copy of the game, so that its saves and system file are the soak's own.
    TempGameFolder folder;
    try {
        testsupport::CopyDemoGame(folder.Path(), source);
    } catch (const std::filesystem::filesystem_error& error) {
        std::fprintf(stderr, "%s: cannot be copied (%s)\n", source.c_str(), error.what());
        return 1;
    }
    plat::TestAudio audio;
    plat::SetAudio(&audio);
    int status = 0;
    {
        Player player(folder.Path(), seed);
        if (!player.Start()) {
            std::fprintf(stderr, "%s: the game does not start\n", source.c_str());
            plat::SetAudio(nullptr);
            return 1;
        }
        const long report = 50000;
        long done = 0, next = report;
        std::printf("%10s %10s %10s %6s %7s %6s %8s\n", "frames", "rss_kib", "heap_kib", "files", "starts", "loads",
                    "screens");
        while (done < frames) {
            const long ran = player.Step();
            if (ran < 0) {
                std::fprintf(stderr, "the game does not start again\n");
                status = 1;
                break;
            }
            done += ran;
            if (done >= next || done >= frames) {
                std::printf("%10ld %10ld %10ld %6d %7ld %6ld %8zu\n", done, ResidentKiB(), HeapKiB(), OpenFiles(),
                            player.m_starts, player.m_loads, player.m_visits.size());
                std::fflush(stdout);
                next += report;
            }
        }
        player.Report();
    }
    plat::SetAudio(nullptr);
    return status;
}
