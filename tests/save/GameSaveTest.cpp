// Game saves: save, load and save again gives the same bytes in every waiting
// state; a slot file built here by hand from the chunk layout loads; damaged
// files are refused before anything changes and damaged values are held to
// their ranges; the previous-choice history and the return snapshot; the
// thumbnail's box filter; the slot summaries and the newest-slot rule.
#include <gtest/gtest.h>
#include <unistd.h>
#include <utime.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/Animation.h"
#include "media/ImageBuffer.h"
#include "media/SceneLayout.h"
#include "platform/Audio.h"
#include "save/GameSave.h"
#include "save/SaveFile.h"
#include "script/ScriptData.h"
#include "support/DisplayFakes.h"
#include "support/FileSizeLimit.h"
#include "support/ImageFixtures.h"
#include "support/SaveFixtures.h"
#include "support/SettingsGlobals.h"
#include "support/SoundFixtures.h"
#include "support/TempGameFolder.h"

namespace {

// The screen is kept tiny so that sizes can be checked by hand. Other sizes here lean on it:
// bg.png fills it, wide.scn asks for 17 columns to be one too wide, and a full capture is 16 x 12
// = 192 pixels.
constexpr int kW = 16, kH = 12;

// ---- the plain chunk stream, built by hand ----
using namespace savefix;

// The 32 page lines, line 0 holding one run of text.
Bytes TextChunks(const std::string& first = "") {
    Bytes out;
    // Every page line gets its TEXT chunk, empty or not, because a chunk carries no line number
    // and its place in the sequence tells the line. A run is the text, its ruby and two numbers;
    // here the ruby is empty.
    for (int i = 0; i < kPageLines; ++i)
        out += Chunk("TEXT", i == 0 && !first.empty() ? Str(first) + Str("") + I32(100) + I32(0) : Bytes());
    return out;
}
// One script frame as the SCRP chunk holds it. The last number is the row the game resumes at and
// ends up in m_nPos, so the damaged-value cases feed their bad rows through it.
Bytes Frame(int kind, const std::string& script, int sub, int pos) {
    return I32(kind) + Str(script) + I32(sub) + I32(pos);
}

// 22050 samples at 22050 Hz make one second of sound, a real file that the music channels can open
// when a test plays or reloads it.
std::vector<uint8_t> Wave() {
    return fixture::MakeWave(1, 22050, 16, fixture::PcmBytes(fixture::Sine(440, 22050, 22050, 1, 8000), 16));
}

// Each test gets a fresh engine on a temporary game folder, with fake display and audio. The slot
// numbers passed to SaveGame and LoadGame choose the target: 0 and up are the numbered files, -1
// is the quick save, -2 the previous-choice history and -3 the return snapshot, the last two held
// in memory.
class GameSave : public ::testing::Test {
protected:
    void SetUp() override {
        // The test audio has to be in place before StartSound below, and the layer count before
        // CreateLayerArrays.
        plat::SetAudio(&audio);
        g_nLayerCount = 7;
        std::vector<uint32_t> px(static_cast<size_t>(kW * kH), 0xFF204060);
        // Every third pixel differs, and since 16 is not a multiple of 3 the pattern shifts from
        // row to row: row 0 has it at columns 0, 3, 6 and row 1 at 2, 5, 8. A thumbnail or capture
        // of it is therefore not one flat colour.
        for (int i = 0; i < kW * kH; i += 3) px[static_cast<size_t>(i)] = 0xFFF0A010;
        folder.Write("bg.png", testsupport::BuildPngRgba(kW, kH, px));
        folder.Write("face.png", testsupport::BuildPngRgba(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF)));
        folder.Write("bgm/a.wav", Wave());
        folder.Write("bgm/b.wav", Wave());
        // POS gives left, top, right and bottom, so this rectangle makes a thumbnail of 10 - 2 = 8
        // by 8 - 2 = 6 pixels. In wide.scn the right edge, 17, lies one past the screen.
        folder.Write("save.scn", "CONTROL\n NAME サムネイル\n POS 2 2 10 8\nCONTROL END\n");
        folder.Write("wide.scn", "CONTROL\n NAME サムネイル\n POS 0 0 17 8\nCONTROL END\n");
        folder.Write("choice.scn", "CONTROL\n NAME 選択肢1\n POS 0 0 8 4\nCONTROL END\n");
        engine = std::make_unique<CEngine>();
        ASSERT_TRUE(fakes.Create(*engine, kW, kH));
        engine->CreateLayerArrays();
        engine->SetTextSpeedBase(0);
        engine->m_nConfig[8] = engine->m_nConfig[9] = engine->m_nConfig[10] = 256;
        engine->StartSound(nullptr);
        // Tests index the slot table directly, so it needs an entry for each slot before the first
        // save or summary.
        engine->m_pSlotTable.resize(static_cast<size_t>(g_nSaveFileCount));
    }
    void TearDown() override {
        // The engine goes first, while the test audio it was started with is still installed. The
        // word input is a global and would otherwise carry over into the next test.
        engine.reset();
        plat::SetAudio(nullptr);
        g_strWordInput.clear();
    }

    void Script(const std::string& name, const std::string& text) { folder.Write("scenario/" + name, text); }
    bool Start(const std::string& name = "main.adv") {
        if (!engine->LoadScript("scenario\\" + name, 0, true)) return false;
        engine->SetMode(MODE_RUN);
        return true;
    }
    // Steps until the script waits in a mode other than the running ones.
    void RunToWait(int frames = 50) {
        // The range test relies on the waiting modes lying together in the enum, from
        // MODE_CLICK_LINE to MODE_CLICK_REGIONS. When the frames run out it returns without a
        // failure, so a caller that depends on the wait must check m_nMode itself.
        for (int i = 0; i < frames; ++i) {
            engine->StepScript(1, 0, 0);
            if (engine->m_nMode >= MODE_CLICK_LINE && engine->m_nMode <= MODE_CLICK_REGIONS) return;
        }
    }
    // The quick save's bytes.
    Bytes QuickSave() {
        // A failed save is reported but does not stop the helper, which then returns whatever
        // qsave.dat holds, possibly the bytes of an earlier save.
        EXPECT_TRUE(engine->SaveGame(-1));
        return folder.Read("save/qsave.dat");
    }
    // Wraps the stream in a sound container, so a load gets as far as the chunks. Tests of a
    // broken container write their bytes to the folder directly instead.
    void PutSlot(int slot, const Bytes& plain) {
        folder.Write("save/save" + std::to_string(slot) + ".dat", Container(plain));
    }

    test::SettingsGlobals globals;
    TempGameFolder folder;
    test::DisplayFakes fakes;
    plat::TestAudio audio;
    std::unique_ptr<CEngine> engine;
};

}  // namespace

// ---------------------------------------------------------------------------
// Round trips.

TEST_F(GameSave, SaveLoadSaveGivesTheSameBytesInEveryWaitingState) {
    struct Case {
        const char* name;
        const char* main;
        const char* sub;  // called by main, or null
        int mode;
        int frames;  // call frames while waiting
    };
    // One script for each kind of wait. In the last one the wait sits inside an IF block of a
    // called script, so both the caller's frame and the position within the block have to survive
    // the load.
    const Case cases[] = {
        {"page", "<EXP EXP=\"x=3\">abc\n\nxyz", nullptr, MODE_CLICK_PAGE, 0},
        {"line", "a<KEYWAIT>b", nullptr, MODE_CLICK_LINE, 0},
        {"choice", "<SELECT TEXT=\"A\">\na\n<END>\n<SELECT TEXT=\"B\">\nb\n<END>\nz", nullptr, MODE_CHOICE, 0},
        {"regions", "<CLICK COLOR=\"FF0000\" COMMAND=\"look\">\na\n<END>\n<CLICK COLOR=\"00FF00\">\nb\n<END>\nz",
         nullptr, MODE_CLICK_REGIONS, 0},
        {"called", "a<SCRIPT SRC=\"sub.adv\">b", "<IF>\nc<KEYWAIT>d\n<END>", MODE_CLICK_LINE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script("main.adv", c.main);
        if (c.sub) Script("sub.adv", c.sub);
        ASSERT_TRUE(Start());
        RunToWait();
        ASSERT_EQ(engine->m_nMode, c.mode);
        // A scene around the wait.
        engine->SetLayerImage("bg.png", "", 0, 0, 0, 1, 2, 1.0f, 0, 0, false, "", 0);
        // These values differ from a new game's, so a field that the save or the load forgot shows
        // up in the checks or in the byte comparison below.
        engine->m_pLayerAlpha[2] = 128;
        engine->m_strFace[0] = "face.png";
        engine->m_strSpeakerName = "Aoi";
        engine->m_bWindowShown = true;
        engine->m_strSaveTitle = "Chapter";
        engine->m_mapEventFlags["scenario\\main.adv"].Set(5);
        engine->PlaySoundFile("bgm\\a.wav", kSoundChannelMusic, true, false, 0, 70, false);
        if (c.mode == MODE_CHOICE) engine->SetChoiceLayout("choice.scn");
        // Taken before the save, since LoadGame replaces all of these members.
        const std::string script = engine->m_strScript;
        const int pos = engine->m_nPos, sub = engine->m_nSubPos, line = engine->m_nLine;
        const int centre = engine->m_ppLayerAnim[0]->m_nCenterX;
        const Bytes first = QuickSave();
        ASSERT_FALSE(first.empty());

        ASSERT_TRUE(engine->LoadGame(-1));
        EXPECT_EQ(engine->m_nMode, c.mode);
        EXPECT_EQ(engine->m_strScript, script);
        EXPECT_EQ(engine->m_nPos, pos);
        EXPECT_EQ(engine->m_nSubPos, sub);
        if (c.mode == MODE_CLICK_LINE) {  // elsewhere the next click starts a new page
            EXPECT_EQ(engine->m_nLine, line);
        }
        EXPECT_EQ(static_cast<int>(engine->m_callStack.size()), c.frames);
        EXPECT_EQ(engine->m_strSpeakerName, "Aoi");
        // A shown window comes back with its fade counter at the full count and does not fade in
        // again.
        EXPECT_EQ(engine->m_nWindowFade, g_nWindowFadeFrames);
        ASSERT_TRUE(engine->m_ppLayerAnim[0]);
        EXPECT_EQ(engine->m_ppLayerAnim[0]->m_nCenterX, centre);
        EXPECT_EQ(engine->m_mapLoopFiles[kSoundChannelMusic], "bgm\\a.wav");
        EXPECT_EQ(engine->m_channels[kSoundChannelMusic].m_nTargetVolume, 70);
        // The byte comparison covers state that the single checks above don't name. It also
        // demands that two saves of the same state are identical, so a value that changes from
        // save to save, such as the time of writing, must not enter the stream.
        EXPECT_EQ(QuickSave(), first);

        // The game goes on from the wait.
        engine->SetMode(MODE_RUN);
        // No click arrives here, so the test sets the result that a choice or a region would have
        // given; the other waits go on without one.
        if (c.mode == MODE_CHOICE || c.mode == MODE_CLICK_REGIONS) engine->m_nResult = 1;
        for (int i = 0; i < 5; ++i) engine->StepScript(1, 0, 0);
        engine->EndGame();
    }
}

// Pins the file layout independently of the writer: if the save and load code changed together,
// the round trips would still pass but this test would not. The XXXX chunk shows that an unknown
// tag is skipped and the chunks after it are still read.
TEST_F(GameSave, HandBuiltSlotLoads) {
    Script("main.adv", "a\nb\nc\nd");
    ASSERT_TRUE(Start());
    engine->SetVariable("keep", 1);
    const Bytes plain = Chunk("VAR ", Str("x") + I32(7) + Str("y") + I32(-2)) + Chunk("STAC", Bytes()) +
                        Chunk("PRGR", I32(1)) + Chunk("SCRP", Frame(0, "scenario\\main.adv", 0, 2)) +
                        Chunk("MBGM", Str("")) + TextChunks("hello") + Chunk("WIND", I32(1) + I32(0) + Str("Ken")) +
                        Chunk("DWIN", I32(1)) + Chunk("DATE", I32(2001) + I32(2) + I32(3) + I32(4) + I32(5)) +
                        Chunk("TITL", Str("T")) + Chunk("XXXX", Str("unknown")) +
                        Chunk("SND2", I32(1) + Str("bgm\\b.wav") + I32(40)) + Chunk("END ", Bytes());
    PutSlot(3, plain);
    ASSERT_TRUE(engine->LoadGame(3));
    EXPECT_EQ(engine->GetVariable("x"), 7);
    EXPECT_EQ(engine->GetVariable("y"), -2);
    EXPECT_EQ(engine->m_mapIntVars.count("keep"), 0u);  // the reset came first
    EXPECT_EQ(engine->m_nPos, 2);
    EXPECT_EQ(engine->m_nPageStartPos, 1);
    // The stream has no KEYW, SLCT or CLIC chunk, and without one of these the load ends in the
    // page wait.
    EXPECT_EQ(engine->m_nMode, MODE_CLICK_PAGE);
    ASSERT_EQ(engine->m_lines[0].size(), 1u);
    EXPECT_EQ(engine->m_lines[0].front().m_strText, "hello");
    EXPECT_EQ(engine->m_strSpeakerName, "Ken");
    EXPECT_TRUE(engine->m_bDateWindow);
    EXPECT_EQ(engine->m_nDateFade, g_nWindowFadeFrames);
    // The date is folded into one number: 2001 * 10000 + 2 * 100 + 3 = 20010203. The time below
    // works the same way, 4 * 100 + 5 = 405.
    EXPECT_EQ(engine->m_nYear * 10000 + engine->m_nMonth * 100 + engine->m_nDay, 20010203);
    EXPECT_EQ(engine->m_nHour * 100 + engine->m_nMinute, 405);
    EXPECT_EQ(engine->m_strSaveTitle, "T");
    EXPECT_EQ(engine->m_mapLoopFiles[kSoundChannelMusic], "bgm\\b.wav");
    EXPECT_EQ(engine->m_channels[kSoundChannelMusic].m_nTargetVolume, 40);
    EXPECT_EQ(engine->m_nLastSavedSlot, 3);
}

// ---------------------------------------------------------------------------
// Bad input.

TEST_F(GameSave, DamagedFilesAreRefusedBeforeAnythingChanges) {
    Script("main.adv", "a\n\nb\n\nc");
    const Bytes good = Chunk("SCRP", Frame(0, "scenario\\main.adv", 0, 1)) + TextChunks() + Chunk("END ", Bytes());
    const Bytes file = Container(good);
    struct Case {
        const char* name;
        Bytes bytes;
        bool bSlotValid;  // the summary still reads it (the container is sound)
    };
    Bytes flipped = file;
    // One bit changes while the length and the magic stay right, so neither a size check nor a
    // magic check can notice it.
    flipped[20] = static_cast<char>(flipped[20] ^ 0x10);
    Bytes wrongMagic = file;
    wrongMagic[3] = '3';
    // Two groups are mixed here. With a broken container both the load and the summary refuse the
    // file; with a sound container around unusable chunks only the load does. The "chunk past the
    // end" case keeps the 8-byte chunk head, which announces a whole frame, and follows it with
    // just two bytes.
    const Case cases[] = {
        {"truncated", file.substr(0, file.size() - 3), false},
        {"header only cut", file.substr(0, 6), false},
        {"bit flipped", flipped, false},
        {"wrong magic", wrongMagic, false},
        {"chunk past the end", Container(Chunk("SCRP", Frame(0, "scenario\\main.adv", 0, 1)).substr(0, 8) + "ab"),
         true},
        {"script gone", Container(Chunk("SCRP", Frame(0, "scenario\\gone.adv", 0, 1)) + Chunk("END ", Bytes())), true},
        {"script outside the game", Container(Chunk("SCRP", Frame(0, "..\\..\\etc\\passwd", 0, 0)) + Chunk("END ", "")),
         true},
        {"absolute script", Container(Chunk("SCRP", Frame(0, "/etc/passwd", 0, 0)) + Chunk("END ", "")), true},
        {"no frames", Container(TextChunks() + Chunk("END ", "")), true},
        {"empty", Bytes(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start());
        RunToWait();
        // A marker for the running game: a load begins with a reset that drops the variables, so x
        // still being 9 proves that the refusal came before the reset.
        engine->SetVariable("x", 9);
        const int mode = engine->m_nMode, pos = engine->m_nPos;
        folder.Write("save/save1.dat", c.bytes);
        EXPECT_FALSE(engine->LoadGame(1));
        EXPECT_EQ(engine->GetVariable("x"), 9);
        EXPECT_EQ(engine->m_nMode, mode);
        EXPECT_EQ(engine->m_nPos, pos);
        ASSERT_NE(engine->m_pScript, nullptr);
        // The summary does not look for the script, so a slot whose script is gone still counts as
        // valid here although LoadGame refuses it.
        engine->ReadSlotInfo(1);
        EXPECT_EQ(engine->m_pSlotTable[1].bValid, c.bSlotValid);
        engine->EndGame();
    }
    // An oversized file, a slot beyond the slot count and a missing file.
    folder.Write("save/save2.dat", file);
    // One byte over the limit, so the refusal is tested right at its edge.
    std::filesystem::resize_file(folder.Host("save/save2.dat"), kMaxSaveFileBytes + 1);
    EXPECT_FALSE(engine->LoadGame(2));
    EXPECT_FALSE(engine->LoadGame(5));
    // The file itself is good, so the refusal must come from the slot number. Slots count from 0,
    // which makes g_nSaveFileCount the first number out of range.
    folder.Write("save/save" + std::to_string(g_nSaveFileCount) + ".dat", file);
    EXPECT_FALSE(engine->LoadGame(g_nSaveFileCount));
    EXPECT_FALSE(engine->SaveGame(g_nSaveFileCount));
    EXPECT_FALSE(engine->LoadGame(-4));
    EXPECT_FALSE(engine->LoadGame(-2));  // no history
    EXPECT_FALSE(engine->LoadGame(-3));  // no snapshot
}

TEST_F(GameSave, DamagedValuesAreHeldToTheirRanges) {
    Script("main.adv", "a\nb\nc");
    // Puts the chunks under test into an otherwise good slot, after the page text and before END,
    // so each case differs from a loadable file only in its damaged value.
    const auto slot = [](const Bytes& chunks, int pos = 1) {
        return Chunk("SCRP", Frame(0, "scenario\\main.adv", 0, pos)) + TextChunks() + chunks + Chunk("END ", "");
    };
    const Bytes record = Str("bg.png") + Str("") + I32(0) + I32(0);
    struct Case {
        const char* name;
        Bytes plain;
        std::function<void(CEngine&)> check;
    };
    // These files must load, with the bad value corrected or dropped. The script has rows 0 to 2,
    // and a position may also be 3, just past the last row: row 99 becomes 3 and row -7 becomes 0.
    const Case cases[] = {
        {"row past the end", slot("", 99), [](CEngine& e) { EXPECT_EQ(e.m_nPos, 3); }},
        {"negative row", slot("", -7), [](CEngine& e) { EXPECT_EQ(e.m_nPos, 0); }},
        {"line 40", slot(Chunk("KEYW", I32(40) + I32(1))),
         [](CEngine& e) {
             // The lines are 0 to 31, and 32 is allowed as the position after the last one, so 40
             // is held to kPageLines and not to the last index.
             EXPECT_EQ(e.m_nLine, kPageLines);
             EXPECT_EQ(e.m_nMode, MODE_CLICK_LINE);
         }},
        {"choice value -5", slot(Chunk("SLCT", Str("A") + I32(-1) + I32(-5))),
         [](CEngine& e) {
             ASSERT_EQ(e.m_choices.size(), 1u);
             EXPECT_EQ(e.m_choices.front().m_nValue, 0);
             EXPECT_EQ(e.m_nMode, MODE_CHOICE);
         }},
        {"region value past the end", slot(Chunk("CLIC", I32(0) + I32(0xFF) + I32(0) + I32(1000))),
         [](CEngine& e) { EXPECT_EQ(e.m_regions.front().m_nValue, 3); }},
        {"block stack past the end", slot(Chunk("STAC", I32(-4) + I32(0) + I32(50) + I32(1))),
         [](CEngine& e) {
             EXPECT_EQ(e.m_gosubStack.front().m_nPos, 0);
             EXPECT_EQ(e.m_gosubStack.back().m_nPos, 3);
         }},
        {"effect level 7", slot(Chunk("EFC2", I32(5) + I32(0x112233) + I32(0) + I32(7))),
         [](CEngine& e) {
             EXPECT_EQ(e.m_nScreenEffect, 5);
             EXPECT_EQ(e.m_nEffectLevel, 2);
         }},
        {"effect 99", slot(Chunk("EFC2", I32(99) + I32(0) + I32(0) + I32(0))),
         [](CEngine& e) { EXPECT_EQ(e.m_nScreenEffect, 0); }},
        {"volumes -5 and 300", slot(Chunk("SND2", I32(1) + Str("bgm\\a.wav") + I32(-5) + I32(2) + Str("bgm\\b.wav") +
                                                  I32(300) + I32(9) + Str("bgm\\b.wav") + I32(50))),
         [](CEngine& e) {
             // Volumes are held to 0 to 100, so -5 gives 0 and 300 gives 100. Channel 9 is
             // different: its entry is dropped, because moving it to another channel would play
             // the file in the wrong place.
             EXPECT_EQ(e.m_channels[1].m_nTargetVolume, 0);
             EXPECT_EQ(e.m_channels[2].m_nTargetVolume, 100);
             EXPECT_EQ(e.m_mapLoopFiles.count(9), 0u);
         }},
        {"NaN zoom", slot(Chunk("LAY2", I32(1) + record + F32(std::nanf("")) + F32(INFINITY) + I32(0) + I32(0) +
                                             I32(0) + I32(0) + I32(0) + I32(0) + I32(0))),
         [](CEngine& e) {
             ASSERT_TRUE(e.m_ppLayerAnim[1]);
             // NaN compares false with everything, so a plain range clamp can let it through. Both
             // it and infinity must fall back to 1.
             EXPECT_EQ(e.m_ppLayerAnim[1]->m_fZoomX, 1.0f);
             EXPECT_EQ(e.m_ppLayerAnim[1]->m_fZoomY, 1.0f);
         }},
        {"layer 40", slot(Chunk("LAY2", I32(40) + record)),
         [](CEngine& e) {
             // The layer is ignored rather than moved to the last one, so no layer at all may hold
             // a picture afterwards.
             for (auto& a : e.m_ppLayerAnim) {
                 EXPECT_FALSE(a);
             }
         }},
        {"layer alpha 300", slot(Chunk("LYAL", I32(1) + I32(300)) + Chunk("LYAL", I32(-1) + I32(3))),
         [](CEngine& e) { EXPECT_EQ(e.m_pLayerAlpha[1], 255); }},
        {"face 5", slot(Chunk("FAC2", I32(5) + Str("face.png"))),
         [](CEngine& e) { EXPECT_TRUE(e.m_strFace[0].empty() && e.m_strFace[1].empty()); }},
        {"short icon table", slot(Chunk("ICSL", Bytes(100, '\x01'))),
         [](CEngine& e) {
             // A table of the wrong size is ignored as a whole. Had its first four bytes been
             // used, the kind would not be 0.
             EXPECT_EQ(g_IconTable[0].m_nKind, 0);
             EXPECT_EQ(e.m_pScreen, nullptr);
         }},
        {"icon kind 99", slot(Chunk("ICSL", I32(99) + Bytes(1088 - 4 + 64, '\0'))),
         [](CEngine&) { EXPECT_EQ(g_IconTable[0].m_nKind, kIconVerbs - 1); }},
        {"string past its chunk", slot(Chunk("TITL", Bytes(1, '\x50') + "abc")),
         [](CEngine& e) { EXPECT_EQ(e.m_strSaveTitle, ""); }},
        {"absolute face path", slot(Chunk("FAC2", I32(0) + Str("/etc/passwd"))),
         [](CEngine& e) {
             ASSERT_TRUE(e.m_pFaces[0]);
             EXPECT_TRUE(e.m_pFaces[0]->IsEmpty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The icon table is a global that outlives a load, so entries from an earlier case would
        // spoil the checks of the next.
        for (ICON_ENTRY& entry : g_IconTable) entry = ICON_ENTRY{};
        PutSlot(4, c.plain);
        engine->m_nScreenEffect = 0;  // what the reset's SetScreenEffect (0) will do
        ASSERT_TRUE(engine->LoadGame(4));
        c.check(*engine);
        // Nothing runs outside the script afterwards.
        engine->SetMode(MODE_RUN);
        for (int i = 0; i < 10; ++i) engine->StepScript(1, 0, 0);
        engine->EndGame();
    }
}

// A saved screen effect comes back through its own set-up: the colour as it
// was, its layer and level, a blur's capture of the loaded scene, the shake
// offsets and the particles; the game still waits where it was saved.
TEST_F(GameSave, AScreenEffectComesBackWithItsSetUp) {
    Script("main.adv", "a<KEYWAIT>b");
    struct Case {
        const char* name;
        int effect, layer, level;
        size_t particles;
        bool capture;
    };
    // Two cases name a layer and the others pass -1. The particle count and the capture are never
    // set by the test; they must come from the effect's set-up, once at the start and again after
    // the load.
    const Case cases[] = {
        {"fade", 1, -1, 1, 0, false},     {"blur", 16, -1, 2, 0, true},    {"shake", 25, 2, 1, 2, false},
        {"ripple", 30, -1, 0, 60, false}, {"rain", 31, -1, 0, 300, false}, {"snow", 32, 1, 2, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start());
        RunToWait();
        engine->SetLayerImage("bg.png", "", 0, 0, 0, 0, 0, 1.0f, 0, 0, false, "", 0);
        engine->StartTransition(true, c.effect, 0, c.layer, 0x00336699, c.level);
        const uint32_t colour = engine->m_crEffect;
        // The set-up swaps red and blue and makes the colour opaque: 0x00336699 becomes
        // 0xFF996633. The load has to allow for this, since swapping the saved value once more
        // would give 0xFF336699.
        ASSERT_EQ(colour, 0xFF996633u);
        ASSERT_TRUE(engine->SaveGame(-1));
        engine->EndGame();
        ASSERT_TRUE(engine->LoadGame(-1));
        EXPECT_EQ(engine->m_nScreenEffect, c.effect);
        EXPECT_EQ(engine->m_crEffect, colour);
        EXPECT_EQ(engine->m_nEffectLayer, c.layer);
        EXPECT_EQ(engine->m_nEffectLevel, c.level);
        EXPECT_EQ(engine->m_pParticles.size(), c.particles);
        EXPECT_EQ(engine->m_pCapture.size(), c.capture ? static_cast<size_t>(kW * kH) : 0u);
        EXPECT_EQ(engine->m_nMode, MODE_CLICK_LINE);
        engine->EndGame();
    }
}

// A save that fails must leave the previous file byte for byte as it was. Two failures are tried:
// a write cut short by a size limit, and a folder in which no file can be created.
TEST_F(GameSave, UnwritableSaveFolderKeepsTheOldFile) {
    Script("main.adv", "a<KEYWAIT>b");
    ASSERT_TRUE(Start());
    RunToWait();
    ASSERT_TRUE(engine->SaveGame(6));
    const Bytes old = folder.Read("save/save6.dat");
    engine->m_strSaveTitle = "newer";
    {
        FileSizeLimit limit(64);  // a full disk
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(engine->SaveGame(6));
    }
    EXPECT_EQ(folder.Read("save/save6.dat"), old);
    std::filesystem::permissions(folder.Host("save"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root may write in spite of the permissions, so the refusal is expected only where access()
    // confirms that the folder is closed.
    if (::access(folder.Host("save").c_str(), W_OK) != 0) {  // not as root
        EXPECT_FALSE(engine->SaveGame(6));
    }
    // Write permission has to come back before the test ends, or the temporary folder's files
    // could not be removed.
    std::filesystem::permissions(folder.Host("save"), std::filesystem::perms::owner_all);
    EXPECT_EQ(folder.Read("save/save6.dat"), old);
    ASSERT_TRUE(engine->LoadGame(6));
    // The title was empty at the first save and "newer" in the running game, so an empty one
    // proves that the state came from the old file.
    EXPECT_EQ(engine->m_strSaveTitle, "");
}

// ---------------------------------------------------------------------------
// History and snapshot.

TEST_F(GameSave, ChoiceHistoryAndReturnSnapshot) {
    Script("main.adv", "a<KEYWAIT>b<KEYWAIT>c");
    ASSERT_TRUE(Start());
    RunToWait();
    // Nine snapshots: the oldest is pushed out.
    for (int i = 0; i < 9; ++i) {
        // The history holds eight entries. After n = 0 to 8 the entry for 0 is gone and indexes 0
        // to 7 hold 1 to 8, which is why the first step back finds 8 and the second 7.
        engine->SetVariable("n", i);
        ASSERT_TRUE(engine->SaveGame(-2));
    }
    for (int i = 0; i < kChoiceHistoryCount; ++i)
        EXPECT_FALSE(engine->m_aChoiceHistory[static_cast<size_t>(i)].empty());
    // Back one choice: only the newest entry goes.
    ASSERT_TRUE(engine->LoadGame(-2));
    EXPECT_EQ(engine->GetVariable("n"), 8);
    EXPECT_TRUE(engine->m_aChoiceHistory[7].empty());
    ASSERT_TRUE(engine->LoadGame(-2));
    EXPECT_EQ(engine->GetVariable("n"), 7);
    EXPECT_EQ(engine->m_nMode, MODE_CLICK_LINE);
    // The return snapshot: no choice snapshot meanwhile; its load keeps the
    // history.
    ASSERT_TRUE(engine->SaveGame(-3));
    // While a return snapshot is held, a choice snapshot is refused and the history stays as it
    // is.
    EXPECT_FALSE(engine->SaveGame(-2));
    ASSERT_TRUE(engine->LoadGame(-3));
    EXPECT_FALSE(engine->m_aChoiceHistory[0].empty());
    EXPECT_TRUE(engine->m_pReturnSnapshot.empty());  // the reset freed it
    // A file load empties the history.
    ASSERT_TRUE(engine->SaveGame(-1));
    EXPECT_TRUE(engine->m_bQuickSaveExists);
    ASSERT_TRUE(engine->LoadGame(-1));
    for (const auto& entry : engine->m_aChoiceHistory) EXPECT_TRUE(entry.empty());
}

// ---------------------------------------------------------------------------
// Thumbnails and slot summaries.

TEST(GameSaveThumbnail, BoxFilterAveragesEachBox) {
    // 8 x 2 to 3 x 1: column boxes [0,2), [2,5), [5,8), both rows.
    std::vector<uint32_t> src(16);
    // The second row has alpha 0, yet the results are opaque, so the filter must set the alpha
    // itself and not average it. The averages drop their fraction: 22 / 4 gives 5.
    for (int x = 0; x < 8; ++x) {
        src[static_cast<size_t>(x)] =
            0xFF000000u | static_cast<uint32_t>(x * 10) << 16 | 7u << 8 | static_cast<uint32_t>(x);
        src[static_cast<size_t>(8 + x)] = 0x00000000u | static_cast<uint32_t>(x * 10 + 1) << 16 | 8u << 8 | 1u;
    }
    const std::vector<uint32_t> out = BoxFilterThumbnail(src.data(), 8, 2, 3, 1);
    ASSERT_EQ(out.size(), 3u);
    // red: (0+10+1+11)/4 = 5; green (7+7+8+8)/4 = 7; blue (0+1+1+1)/4 = 0
    EXPECT_EQ(out[0], 0xFF050700u);
    // red: (20+30+40+21+31+41)/6 = 30; blue (2+3+4+1+1+1)/6 = 2
    EXPECT_EQ(out[1], 0xFF1E0702u);
    EXPECT_EQ(out[2], 0xFF3C0703u);  // red (50+60+70+51+61+71)/6 = 60; blue (5+6+7+3)/6 = 3
    // The filter only shrinks: a target wider than the source, or one with no width, gives an
    // empty result.
    EXPECT_TRUE(BoxFilterThumbnail(src.data(), 8, 2, 9, 1).empty());
    EXPECT_TRUE(BoxFilterThumbnail(src.data(), 8, 2, 0, 1).empty());
}

TEST_F(GameSave, ThumbnailIsWrittenAndReadBackWhenItsRectangleFits) {
    Script("main.adv", "a<KEYWAIT>b");
    ASSERT_TRUE(Start());
    RunToWait();
    engine->SetLayerImage("bg.png", "", 0, 0, 0, 0, 0, 1.0f, 0, 0, false, "", 0);
    // Making the thumbnail draws the scene during the save. This value is there to show that the
    // save leaves the fade as it found it and clears its render flag again.
    engine->m_nSystemFade = 5;
    engine->m_pSystemLayout.reset(new CSceneLayout(engine.get(), "save.scn"));
    ASSERT_TRUE(engine->SaveGame(0));
    EXPECT_EQ(engine->m_nSystemFade, 5);
    EXPECT_FALSE(engine->m_bThumbnailRender);
    ASSERT_TRUE(engine->m_pSlotTable[0].pThumbnail);
    EXPECT_EQ(engine->m_pSlotTable[0].pThumbnail->m_nWidth, 8);
    EXPECT_EQ(engine->m_pSlotTable[0].pThumbnail->m_nHeight, 6);
    const uint32_t saved = engine->m_pSlotTable[0].pThumbnail->PixelAt(3, 2);
    EXPECT_EQ(saved >> 24, 0xFFu);
    // Read again from the file when the slot is selected.
    engine->m_pSlotTable[0].pThumbnail.reset();
    engine->m_nSlotCursor = 0;
    engine->LoadSlotThumbnail();
    ASSERT_TRUE(engine->m_pSlotTable[0].pThumbnail);
    EXPECT_EQ(engine->m_pSlotTable[0].pThumbnail->PixelAt(3, 2), saved);
    // Wider than the screen: no thumbnail chunk, and none is shown.
    engine->m_pSystemLayout.reset(new CSceneLayout(engine.get(), "wide.scn"));
    ASSERT_TRUE(engine->SaveGame(1));
    EXPECT_FALSE(engine->m_pSlotTable[1].pThumbnail);
    // The fitting layout is back, so a missing picture can no longer be blamed on the rectangle;
    // it has to come from the file having no thumbnail.
    engine->m_pSystemLayout.reset(new CSceneLayout(engine.get(), "save.scn"));
    engine->m_nSlotCursor = 1;
    engine->LoadSlotThumbnail();
    EXPECT_FALSE(engine->m_pSlotTable[1].pThumbnail);
}

TEST_F(GameSave, HostileThumbnailsAreRefused) {
    engine->m_pSystemLayout.reset(new CSceneLayout(engine.get(), "save.scn"));
    // A 4 x 4 picture needs 64 bytes and gets 60. In the overflow case 2^30 * 2^30 * 4 is 2^62,
    // which is 0 in 32 bits, so a size check in 32 bits would accept it. The last one has the
    // right 17 * 4 = 68 bytes and can be refused only for its width.
    const Bytes cases[] = {
        I32(0) + I32(4),
        I32(4) + I32(-1),
        I32(4) + I32(4) + Bytes(60, '\0'),                    // one pixel short
        I32(0x40000000) + I32(0x40000000) + Bytes(16, '\0'),  // w x h x 4 overflows 32 bits
        I32(kW + 1) + I32(1) + Bytes((kW + 1) * 4, '\0'),     // wider than the screen
    };
    for (const Bytes& thum : cases) {
        PutSlot(2, Chunk("THUM", thum) + Chunk("END ", ""));
        engine->m_nSlotCursor = 2;
        engine->LoadSlotThumbnail();
        EXPECT_FALSE(engine->m_pSlotTable[2].pThumbnail);
    }
}

TEST_F(GameSave, SlotSummaryOfAHandBuiltFile) {
    // Line 3: the text あ with a ruby and the text い; the window hidden.
    Bytes plain;
    for (int i = 0; i < kPageLines; ++i)
        plain +=
            Chunk("TEXT", i == 3 ? Str("あ") + Str("x") + I32(100) + I32(0) + Str("い") + Str("") + I32(100) + I32(0)
                                 : Bytes());
    plain += Chunk("TITL", Str("T")) + Chunk("DATE", I32(2000) + I32(1) + I32(1) + I32(9) + I32(5)) +
             Chunk("WIND", I32(0) + I32(0) + Str("N")) + Chunk("END ", "");
    const Bytes file = Container(plain);
    // 8 bytes precede the stream, 36 chunk heads take 8 each, and the payloads are 25 for the
    // text, 2 for the title, 20 for the date and 10 for the window: 8 + 288 + 57 = 353.
    EXPECT_EQ(file.size(), 353u);
    EXPECT_EQ(file.substr(4, 4), Bytes("\x4B\x26\x71\x2F", 4));
    folder.Write("save/save7.dat", file);
    SAVE_SLOT& s = engine->m_pSlotTable[7];
    s.strTitle = "old";
    engine->ReadSlotInfo(7);
    EXPECT_TRUE(s.bValid);
    EXPECT_EQ(s.strTitle, "T");
    // Without a CPTR chunk the case number is 1; slot 8 below has the chunk and gets its 4.
    EXPECT_EQ(s.nCase, 1);
    // The file does hold the name N, but with the window hidden the summary leaves it out.
    EXPECT_EQ(s.strName, "");
    // The runs of a line are joined and the ruby is left out.
    EXPECT_EQ(s.astrLines[3], "あい");
    EXPECT_EQ(s.nClock[0] * 100 + s.nClock[3], 200009);
    EXPECT_EQ(s.nClock[4], 5);
    for (int i = 0; i < kPageLines; ++i) {
        if (i != 3) {
            EXPECT_EQ(s.astrLines[static_cast<size_t>(i)], "");
        }
    }
    // Shown window and CASE.
    PutSlot(8, Chunk("WIND", I32(1) + I32(0) + Str("N")) + Chunk("CPTR", I32(4)) + Chunk("END ", ""));
    engine->ReadSlotInfo(8);
    EXPECT_EQ(engine->m_pSlotTable[8].strName, "N");
    EXPECT_EQ(engine->m_pSlotTable[8].nCase, 4);
    // A damaged file: only the valid flag changes; the base folder is kept.
    folder.Write("save/save7.dat", file.substr(0, 100));
    // A base folder other than the root makes the check meaningful: a summary that switched
    // folders to reach the save and returned early on the damaged file would leave the wrong one
    // behind.
    SetBaseFolder("scenario\\");
    engine->ReadSlotInfo(7);
    EXPECT_EQ(g_strBaseFolder, "scenario\\");
    SetBaseFolder(GetRootFolder());
    EXPECT_FALSE(s.bValid);
    EXPECT_EQ(s.strTitle, "T");
    // Numbers just outside the table on either side must be ignored and not used as an index.
    engine->ReadSlotInfo(-1);
    engine->ReadSlotInfo(g_nSaveFileCount);
}

TEST_F(GameSave, NewestSlotByWholeSeconds) {
    struct Case {
        const char* name;
        std::vector<long> times;  // per slot 0.., 0 = no file
        int newest;
    };
    const Case cases[] = {
        {"later wins", {100, 300, 200}, 1},
        {"equal seconds keep the first read", {300, 300, 100}, 0},
        {"empty slots do not count", {0, 0, 50}, 2},
        {"none", {0, 0, 0}, -1},
    };
    const Bytes file = Container(Chunk("END ", ""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.times.size(); ++i) {
            const std::string rel = "save/save" + std::to_string(i) + ".dat";
            // Files of the previous case have to go first, since a time of 0 stands for a slot
            // without a file.
            std::filesystem::remove(folder.Host(rel));
            if (c.times[i] == 0) continue;
            folder.Write(rel, file);
            struct utimbuf t {
                static_cast<time_t>(c.times[i]), static_cast<time_t>(c.times[i])
            };
            // The time is set after the write, which would otherwise leave the current time on the
            // file.
            ASSERT_EQ(utime(folder.Host(rel).c_str(), &t), 0);
        }
        // ReadSlotInfo keeps the newest slot as a running result over its calls, so it must start
        // from none for each case. The slots are read in rising order, hence slot 0 wins when 0
        // and 1 both have 300.
        engine->m_nNewestSlot = -1;
        for (size_t i = 0; i < c.times.size(); ++i) engine->ReadSlotInfo(static_cast<int>(i));
        EXPECT_EQ(engine->m_nNewestSlot, c.newest);
    }
}
