// The real program, driven headless from the command line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/DemoCopy.h"
#include "support/TempGameFolder.h"

namespace {

int RunPlayer(const std::string& args) {
    // The shell splits args, so a caller must quote a path that may hold spaces.
    const std::string cmd = std::string(ADVPLAYER_PATH) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // system() gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512.
    // Anything but a normal exit becomes -1, which matches no expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Player, RunsFramesHeadlessAndClosesItself) {
    TempGameFolder folder;
    testsupport::CopyDemoGame(folder.Path());
    EXPECT_EQ(RunPlayer("--headless --frames 30 '" + folder.Path() + "'"), 0);
    // The engine ran its start-up there.
    EXPECT_TRUE(std::filesystem::exists(folder.Host("system.log")));
}

TEST(Player, BadArgumentsAndAMissingFolderFail) {
    EXPECT_EQ(RunPlayer("--frames"), 2);
    EXPECT_EQ(RunPlayer("--frames 0"), 2);
    EXPECT_EQ(RunPlayer("--bogus"), 2);
    // Well-formed arguments, so the failure comes from start-up and gives 1, not the 2 of a bad
    // command line.
    EXPECT_EQ(RunPlayer("--headless /no/such/game/folder"), 1);
}
