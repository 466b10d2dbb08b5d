// advplayer [--headless] [--frames N] [GAME_FOLDER]
//   GAME_FOLDER  the folder holding the game's data (default: the demo game
//                built beside the program, build/demo-game)
//   --frames N   close the window after N frames
//   --headless   run on the test platform (no window; a fake clock), for
//                end-to-end runs
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/ScriptApp.h"
#include "platform/Audio.h"
#include "platform/SdlPlatform.h"
#include "platform/TestPlatform.h"

namespace {

// build/app/advplayer -> build/demo-game
std::string DefaultGameFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "demo-game";
    return (exe.parent_path().parent_path() / "demo-game").string();
}

int Usage() {
    std::fprintf(stderr, "usage: advplayer [--headless] [--frames N] [GAME_FOLDER]\n");
    return 2;
}

// Closes the main window once the given number of frames has run.
class FrameLimit : public CEngine::IFrameProbe {
public:
    FrameLimit(CMainFrame& frame, long limit) : m_frame(frame), m_left(limit) {}
    void OnFrameStep(CEngine::FrameStep step, int) override {
        if (step != CEngine::FrameStep::Fades || m_left <= 0) return;
        if (--m_left == 0) m_frame.PostMessage(plat::WM_CLOSE);
    }

private:
    CMainFrame& m_frame;
    long m_left;
};

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    long frames = 0;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(a, "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (!end || *end || frames <= 0) return Usage();
        } else if (a[0] == '-' || !folder.empty()) {
            return Usage();
        } else {
            folder = a;
        }
    }
    if (folder.empty()) folder = DefaultGameFolder();

    std::unique_ptr<plat::IPlatform> platform;
    if (headless) {
        auto test = std::make_unique<plat::TestPlatform>();
        test->messageBox.echo = true;
        platform = std::move(test);
    } else {
        platform = plat::CreateSdlPlatform();
    }
    if (!platform) return 1;
    plat::Set(platform.get());
    // Sound: SDL's audio device, or the test one (silent, nothing moves) headless.
    std::unique_ptr<plat::IAudio> audio;
    if (headless)
        audio = std::make_unique<plat::TestAudio>();
    else
        audio = plat::CreateSdlAudio();
    plat::SetAudio(audio.get());

    int code;
    {
        CScriptApp app;
        if (!app.InitInstance(folder)) {
            code = app.GetExitCode();
        } else {
            FrameLimit limit(*app.GetMainWnd(), frames);
            if (frames > 0) app.GetMainWnd()->m_pFrameProbe = &limit;
            code = app.Run();
        }
    }
    plat::SetAudio(nullptr);
    plat::Set(nullptr);
    return code;
}
