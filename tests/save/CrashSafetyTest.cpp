// Saves survive a crash: a child process saves the game (which writes the
// system file first) and the quick save in a loop and is killed with SIGKILL
// at random moments, hundreds of times.  After each kill every file there is
// loads whole, the game save holds one of the values the child wrote, and a
// temporary file never carries a save's name; the next write removes the
// temporaries a kill left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "save/SaveFile.h"
#include "support/DisplayFakes.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"

namespace {

constexpr int kKills = 300;

// "save%d.dat", "qsave.dat" or "system.dat".
bool IsSaveName(const std::string& name) {
    if (name == "qsave.dat" || name == "system.dat") return true;
    if (name.size() < 9 || name.compare(0, 4, "save") != 0 || name.compare(name.size() - 4, 4, ".dat") != 0)
        return false;
    return name.find_first_not_of("0123456789", 4) == name.size() - 4;
}

class CrashSafety : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("scenario/main.adv", "a<KEYWAIT>b");
        g_nLayerCount = 7;
        ASSERT_TRUE(fakes.Create(engine, 16, 12));
        engine.CreateLayerArrays();
        engine.SetTextSpeedBase(0);
        ASSERT_TRUE(engine.LoadScript("scenario\\main.adv", 0, true));
        engine.SetMode(MODE_RUN);
        for (int i = 0; i < 5 && engine.m_nMode != MODE_CLICK_LINE; ++i) engine.StepScript(1, 0, 0);
        ASSERT_EQ(engine.m_nMode, MODE_CLICK_LINE);
    }
    // The save folder's entries that are not the three files.
    std::vector<std::string> Others() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder.Host("save"))) {
            const std::string name = e.path().filename().string();
            if (name != "save1.dat" && name != "qsave.dat" && name != "system.dat") out.push_back(name);
        }
        return out;
    }

    test::SettingsGlobals globals;
    TempGameFolder folder;
    test::DisplayFakes fakes;
    CEngine engine;
};

}  // namespace

TEST_F(CrashSafety, KilledWhileSavingLeavesWholeFiles) {
    std::mt19937 random(12345);
    for (int k = 0; k < kKills; ++k) {
        // The child tells when its first round of saves is complete, so that
        // the kill falls into the saving that follows, however slow the
        // machine.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child saves as fast as it can: values k * 1000 + 1, + 2, ...
            close(ready[0]);
            for (int n = 1;; ++n) {
                engine.SetVariable("n", k * 1000 + n);
                engine.SaveGame(1);
                engine.SaveGame(-1);
                if (n == 1 && write(ready[1], "r", 1) != 1) _exit(1);
            }
        }
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        usleep(static_cast<useconds_t>(random() % 3000));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));

        ASSERT_TRUE(std::filesystem::exists(folder.Host("save/save1.dat")));
        for (const char* name : {"save\\save1.dat", "save\\qsave.dat", "save\\system.dat"}) {
            if (!std::filesystem::exists(folder.Host(std::string("save/") + (name + 5)))) continue;
            CSaveReader file;
            EXPECT_TRUE(file.Open(name)) << name << " after kill " << k;
        }
        for (const std::string& other : Others()) EXPECT_FALSE(IsSaveName(other)) << other;
        ASSERT_TRUE(engine.LoadGame(1)) << "after kill " << k;
        const int n = engine.GetVariable("n");
        EXPECT_GT(n, 0);
        EXPECT_GT(n, k * 1000);  // the first round of this child is complete
        EXPECT_LT(n, (k + 1) * 1000);
        EXPECT_EQ(engine.m_nMode, MODE_CLICK_LINE);
    }
    // The next writes take away what the kills left behind.
    ASSERT_TRUE(engine.SaveGame(1));
    ASSERT_TRUE(engine.SaveGame(-1));
    EXPECT_TRUE(Others().empty()) << Others().front();
}
