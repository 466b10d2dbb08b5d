// The SYSTEM command's special calls on a bare engine: one table of calls
// with the words in and the variables, flags, modes and tables out, the icon
// table's bytes for a known call sequence, the entered-word tests, the
// character window from the settings, and the bad input.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/DisplayFakes.h"
#include "support/TempGameFolder.h"

namespace {

// Runs calls against one engine whose results land partly in its members and partly in globals.
// The globals outlive a test, so they are reset on both sides of it.
class Calls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fakes.Create(engine, 800, 600));
        // The layer arrays must exist before a test fills or reads the layer alphas.
        engine.CreateLayerArrays();
        ClearIconTable();
        g_strWordInput.clear();
        std::memset(g_szRiddleWords, 0, sizeof g_szRiddleWords);
        g_bMeterOn = false;
        g_szMeterCaption[0] = '\0';
        // -1 means that no face is fixed.
        g_nFixedMug = -1;
    }
    void TearDown() override {
        engine.SetMode(MODE_RUN);
        ClearIconTable();
        g_strWordInput.clear();
        g_bMeterOn = false;
        g_szMeterCaption[0] = '\0';
        g_nFixedMug = -1;
    }
    void Run(const std::string& text) { engine.ExecuteCommand(text.c_str()); }

    // Members are destroyed in reverse order, so the engine goes first, while the fakes and the
    // temporary folder still exist.
    TempGameFolder folder;
    test::DisplayFakes fakes;
    CEngine engine;
};

// Pins the word splitter on its own, since the calls below depend on where it cuts. Runs of
// separators give no empty words, and | stays inside a word because the word tests use it between
// candidates.
TEST(CallWords, SplitAtBlanksTabsLineEndsAndCommasAtMostSixtyFour) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"", {}},
        {" ,\t\r\n,, ", {}},
        {"lan_sen 見る,話す", {"lan_sen", "見る", "話す"}},
        {"  meter_on\tポ|ソ\r\n", {"meter_on", "ポ|ソ"}},
        // A trail byte is never a separator: ポ is 83 7C, ハ 83 6E.
        {"word_find ポ,ハ", {"word_find", "ポ", "ハ"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCallWords(c.text), c.words) << c.text;

    // The call name and w1 to w69 make 70 words. The first 64 are kept, the name at index 0 and
    // w63 at index 63; the rest are dropped.
    std::string seventy = "TimerSelect";
    for (int i = 1; i < 70; ++i) seventy += " w" + std::to_string(i);
    const std::vector<std::string> words = SplitCallWords(seventy);
    ASSERT_EQ(words.size(), 64u);
    EXPECT_EQ(words.back(), "w63");
}

// Each call with its words, and what it leaves behind.
TEST_F(Calls, TableOfCalls) {
    // The calls of a case run in order on the same engine, and check looks at the state only after
    // the last one, so earlier calls can prepare it.
    struct Case {
        const char* what;
        std::vector<std::string> calls;
        std::function<void(CEngine&)> check;
    };
    // Two meter cases need a trace. With DP at 5, meter_inc DP=10 first stores 10, then adds the
    // expression's result 10 to the DP read afterwards, giving 20 and not 15. meter_inc 3 + 1 is
    // split at the blanks, so only 3 is evaluated and 5 becomes 8.
    const Case cases[] = {
        {"an empty call and separators only do nothing",
         {"", " , \t\r\n"},
         [](CEngine& e) {
             EXPECT_EQ(e.m_nMode, MODE_RUN);
             EXPECT_EQ(g_IconTable[0].m_dwMask, 0u);
         }},
        {"an unknown name, a name in other letter case and a short call do nothing",
         {"Unknown 1 2", "settimer A 10", "meter_ON", "SetAlpha PERSON1", "word_equal カ"},
         [](CEngine& e) {
             // Names are matched with their letter case, and a call that lacks a needed word
             // leaves its target untouched.
             EXPECT_EQ(e.m_nMode, MODE_RUN);
             EXPECT_FALSE(g_bMeterOn);
             EXPECT_EQ(e.m_pLayerAlpha[1], 255);
         }},
        {"[ForceWait] N waits N frames that skipping does not cut",
         {"[ForceWait] 30"},
         [](CEngine& e) {
             EXPECT_EQ(e.m_nMode, MODE_TIMED_WAIT);
             EXPECT_EQ(e.m_nWaitFrames, 30);
             EXPECT_TRUE(e.m_bForceWait);
         }},
        {"[ForceWait] without a number, with 0, -5 or a word does not hold the script",
         {"[ForceWait]", "[ForceWait] 0", "[ForceWait] -5", "[ForceWait] x"},
         [](CEngine& e) { EXPECT_EQ(e.m_nMode, MODE_RUN); }},
        {"[SkipStop] ends skip mode", {"[SkipStop]"}, [](CEngine& e) { EXPECT_FALSE(e.m_bSkip); }},
        {"[SEWait] waits for channel 0",
         {"[SEWait]"},
         [](CEngine& e) {
             EXPECT_EQ(e.m_nMode, MODE_SOUND_WAIT);
             EXPECT_EQ(e.m_nSoundWaitMask, 1);
         }},
        {"[SE2Wait] waits for channel 2",
         {"[SE2Wait]"},
         [](CEngine& e) {
             EXPECT_EQ(e.m_nMode, MODE_SOUND_WAIT);
             EXPECT_EQ(e.m_nSoundWaitMask, 4);
         }},
        {"[AllSEWait] waits for channels 0 and 2",
         {"[AllSEWait]"},
         [](CEngine& e) {
             EXPECT_EQ(e.m_nMode, MODE_SOUND_WAIT);
             // Bit n of the mask stands for channel n, so channels 0 and 2 give 1 + 4 = 5.
             EXPECT_EQ(e.m_nSoundWaitMask, 5);
         }},
        {"SetAlpha by exact layer name; the number is kept as given",
         {"SetAlpha PERSON1 128", "SetAlpha person2 10", "SetAlpha BG 300"},
         [](CEngine& e) {
             EXPECT_EQ(e.m_pLayerAlpha[1], 128);
             // The layer name person2 differs in case from the real one, so layer 2 keeps the 255
             // that the loop below filled in.
             EXPECT_EQ(e.m_pLayerAlpha[2], 255);
             // 300 is stored without a clamp to 255.
             EXPECT_EQ(e.m_pLayerAlpha[0], 300);
         }},
        {"Vibrate has no effect", {"Vibrate 3 60"}, [](CEngine& e) { EXPECT_EQ(e.m_nMode, MODE_RUN); }},
        {"meter_on with a caption, meter_off",
         {"meter_on 容疑者", "meter_off"},
         [](CEngine&) {
             EXPECT_FALSE(g_bMeterOn);
             // Switching the meter off leaves its caption in place, which is why a later meter_on
             // can do without one.
             EXPECT_STREQ(g_szMeterCaption, "容疑者");
         }},
        {"meter_on without a caption keeps the last one",
         {"meter_on 容疑者", "meter_on"},
         [](CEngine&) {
             EXPECT_TRUE(g_bMeterOn);
             EXPECT_STREQ(g_szMeterCaption, "容疑者");
         }},
        {"meter_set below 80 releases the fixed face",
         {"fix_mug 2", "meter_set 70"},
         [](CEngine& e) {
             EXPECT_EQ(e.GetVariable("DP"), 70);
             // 70 is under the limit of 80, so the face fixed by the first call is released.
             EXPECT_EQ(g_nFixedMug, -1);
         }},
        {"meter_set at 90 keeps the fixed face",
         {"fix_mug 1+1", "meter_set 45*2"},
         [](CEngine& e) {
             EXPECT_EQ(e.GetVariable("DP"), 90);
             // Both arguments are expressions: 1+1 fixes face 2, and 45*2 sets DP to 90.
             EXPECT_EQ(g_nFixedMug, 2);
         }},
        {"meter_inc reads DP after its expression ran",
         {"meter_set 5", "meter_inc DP=10"},
         [](CEngine& e) { EXPECT_EQ(e.GetVariable("DP"), 20); }},
        {"meter_inc with blanks evaluates only its first word",
         {"meter_set 5", "meter_inc 3 + 1"},
         [](CEngine& e) { EXPECT_EQ(e.GetVariable("DP"), 8); }},
        {"a comma separates verbs like a blank; nine verbs make eight entries",
         {"lan_sen 見る,話す 押す 取る 開ける 触る 殴る キス 噛む"},
         [](CEngine&) {
             // Kind 1 is not among these verbs, so the kinds do not equal the positions. The ninth
             // verb, 噛む, finds no entry left and is dropped.
             const int kinds[8] = {0, 2, 3, 4, 5, 6, 7, 8};
             for (int k = 0; k < 8; ++k) {
                 EXPECT_EQ(g_IconTable[k].m_nKind, kinds[k]) << k;
                 EXPECT_EQ(g_IconTable[k].m_dwMask, kIconEntryPresent) << k;
             }
         }},
        {"a false condition makes an absent entry that keeps its kind; kana forms match",
         {"lan_sen (0)見る みる (1)はなす (x)もむ 走る"},
         [](CEngine&) {
             // The mask and not the kind tells whether an entry is there: 見る has kind 0, the same
             // value a cleared entry holds.
             EXPECT_EQ(g_IconTable[0].m_dwMask, 0u);
             EXPECT_EQ(g_IconTable[0].m_nKind, 0);
             EXPECT_EQ(g_IconTable[1].m_dwMask, kIconEntryPresent);
             EXPECT_EQ(g_IconTable[2].m_nKind, 2);
             // x is a variable that was never set, so its condition counts as false.
             EXPECT_EQ(g_IconTable[3].m_dwMask, 0u);
             EXPECT_EQ(g_IconTable[3].m_nKind, 10);
             // 走る is not a known verb; it still takes an entry, with kind 0.
             EXPECT_EQ(g_IconTable[4].m_nKind, 0);
             EXPECT_EQ(g_IconTable[4].m_dwMask, kIconEntryPresent);
             EXPECT_EQ(g_IconTable[5].m_dwMask, 0u);
         }},
        {"lan_sen9 and lan_sen0 do nothing; lan_sen3x is lan_sen3",
         {"lan_sen 見る 話す 押す", "lan_sen9 <A-1-2-3-4>", "lan_sen0 <A-1-2-3-4>", "lan_sen3x <A-5-6-7-8>"},
         [](CEngine&) {
             EXPECT_EQ(g_IconTable[0].m_dwMask, kIconEntryPresent);
             // The digit after lan_sen counts entries from 1, so 3 addresses index 2, and text
             // after the digit is ignored. Bit 0 of the mask marks the first target as set.
             EXPECT_EQ(g_IconTable[2].m_dwMask, kIconEntryPresent | 1u);
             EXPECT_EQ(g_IconTable[2].m_rcTargets[0], (RECT{5, 6, 7, 8}));
         }},
        {"targets: missing fields are 0, an unclosed tag runs to the word's end, (0) skips the rest",
         {"lan_sen 見る", "lan_sen1 <A-1-2> <B-1-2-3-4-99-7 (0)<C-1-1-1-1> <D-9-9-9-9>(0)<E-1-1-1-1>"},
         [](CEngine&) {
             const ICON_ENTRY& e = g_IconTable[0];
             // The position of the word picks the rectangle, not the letter in the tag. The first
             // word gives only two numbers, so right and bottom stay 0.
             EXPECT_EQ(e.m_rcTargets[0], (RECT{1, 2, 0, 0}));
             // Fields after the fourth, here 99 and 7, are ignored.
             EXPECT_EQ(e.m_rcTargets[1], (RECT{1, 2, 3, 4}));
             // A skipped word still uses up its position, so D lands in rectangle 3 and bit 2 of
             // the mask stays clear.
             EXPECT_EQ(e.m_rcTargets[2], (RECT{}));
             EXPECT_EQ(e.m_rcTargets[3], (RECT{9, 9, 9, 9}));
             EXPECT_EQ(e.m_dwMask, kIconEntryPresent | 0b1011u);
         }},
        {"an R tag of a word-entry verb gives the word-entry point of that word, not a rectangle",
         {"lan_sen 見る 文字入力", "lan_sen2 <R-100-200>", "lan_sen2 <A-1-2-3-4> <R-7-8><A-1-1-5-5>"},
         [](CEngine&) {
             // The second lan_sen2 call has no R tag in its first word, so point 0 keeps the
             // values of the first call.
             EXPECT_EQ(g_ptRiddleTarget[0].x, 100);
             EXPECT_EQ(g_ptRiddleTarget[0].y, 200);
             EXPECT_EQ(g_ptRiddleTarget[1].x, 7);
             EXPECT_EQ(g_IconTable[1].m_dwMask, kIconEntryPresent | 0b11u);
             // Both the R and the A tag of the second word are used: R sets point 1, and A sets
             // rectangle 1.
             EXPECT_EQ(g_IconTable[1].m_rcTargets[1], (RECT{1, 1, 5, 5}));
         }},
        {"lan_sen clears the table and the points",
         {"lan_sen 見る 話す", "lan_sen1 <A-1-2-3-4>", "lan_sen 文字入力", "lan_sen1 <R-3-4>", "lan_sen 見る"},
         [](CEngine&) {
             EXPECT_EQ(g_IconTable[0].m_dwMask, kIconEntryPresent);
             EXPECT_EQ(g_IconTable[1].m_dwMask, 0u);
             // An unset point holds -1, since 0 would be a valid coordinate.
             EXPECT_EQ(g_ptRiddleTarget[0].x, -1);
         }},
        {"riddle stores up to eight answers and holds the script for its screen",
         {"riddle ひみつ なぞ"},
         [](CEngine& e) {
             EXPECT_STREQ(g_szRiddleWords[0], "ひみつ");
             EXPECT_STREQ(g_szRiddleWords[1], "なぞ");
             EXPECT_STREQ(g_szRiddleWords[2], "");
             EXPECT_EQ(e.m_nMode, MODE_TIMED_WAIT);
             // The mode alone holds the script here; the frame count stays 0.
             EXPECT_EQ(e.m_nWaitFrames, 0);
             EXPECT_NE(e.m_pScreen, nullptr);
         }},
        {"adv_select opens the icon screen over a held script",
         {"lan_sen 見る", "adv_select"},
         [](CEngine& e) {
             EXPECT_EQ(e.m_nMode, MODE_TIMED_WAIT);
             EXPECT_TRUE(e.m_bForceWait);
             // The assertion leaves the check before a null screen could be dereferenced.
             ASSERT_NE(e.m_pScreen, nullptr);
             EXPECT_STREQ(e.m_pScreen->GetName(), "IconSelect");
         }},
        {"riddle2 takes the last R tag as point 0 and opens word-only entry",
         {"riddle2 <A-1-1-1-1><R-10-20>x<R-30-40"},
         [](CEngine& e) {
             // The first R tag gives 10 and 20, then the last one overwrites it, although it is
             // never closed.
             EXPECT_EQ(g_ptRiddleTarget[0].x, 30);
             EXPECT_EQ(g_ptRiddleTarget[0].y, 40);
             ASSERT_NE(e.m_pScreen, nullptr);
             EXPECT_STREQ(e.m_pScreen->GetName(), "Riddle2");
         }},
        {"TimerSelect opens the timer screen in mode 16",
         {"TimerSelect A B 300"},
         [](CEngine& e) {
             EXPECT_EQ(e.m_nMode, MODE_TIMER_SELECT);
             EXPECT_NE(e.m_pScreen, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so its setup runs again by hand before each case. It does
        // not reset everything: mode, skip flag, alphas and DP are set below.
        SetUp();
        engine.SetMode(MODE_RUN);
        // Skip mode starts on so that [SkipStop] has something to end.
        engine.m_bSkip = true;
        std::fill(engine.m_pLayerAlpha.begin(), engine.m_pLayerAlpha.end(), 255);
        engine.SetVariable("DP", 0);
        for (const std::string& call : c.calls) Run(call);
        c.check(engine);
        engine.SetMode(MODE_RUN);
    }
}

// lan_sen with look, a false talk and word entry, then targets: the 1152
// bytes of the table and the points, as the game save stores them.
TEST_F(Calls, IconTableBytesOfAKnownSequence) {
    // Gives entry 0 kind 0, entry 1 kind 2 but absent, and entry 2 kind 15 for word entry.
    Run("lan_sen 見る (0)話す 文字入力");
    // Both tags belong to one word and so to one rectangle; the (0) keeps B from replacing the
    // values of A.
    Run("lan_sen1 <A-1-2-3-4>(0)<B-5-6-7-8>");
    Run("lan_sen3 <R-100-200>");
    // Eight entries of 136 bytes make 1088, and eight points of 8 bytes make 64. The save holds
    // these bytes, so a change of layout would break the reading of existing saves.
    static_assert(sizeof g_IconTable == 1088 && sizeof g_ptRiddleTarget == 64);
    std::vector<int32_t> expected(1152 / 4, 0);
    // An entry is 34 integers: the kind, eight rectangles of four, and the mask at index 33.
    auto entry = [&](int k) { return &expected[static_cast<size_t>(k) * 34]; };
    entry(0)[0] = 0;
    entry(0)[1] = 1, entry(0)[2] = 2, entry(0)[3] = 3, entry(0)[4] = 4;
    // The top bit marks the entry as present, and bit 0 marks its first rectangle.
    entry(0)[33] = static_cast<int32_t>(0x80000001u);
    entry(1)[0] = 2;
    entry(2)[0] = 15;
    entry(2)[33] = static_cast<int32_t>(0x80000000u);
    int32_t* points = &expected[1088 / 4];
    // Points start at -1, unlike the rectangles, which start at 0.
    for (int j = 0; j < 16; ++j) points[j] = -1;
    points[0] = 100, points[1] = 200;
    std::vector<int32_t> actual(1152 / 4);
    // The raw bytes are copied and compared, so the test also catches reordered fields that a
    // comparison by member name would miss.
    std::memcpy(actual.data(), g_IconTable, 1088);
    std::memcpy(actual.data() + 1088 / 4, g_ptRiddleTarget, 64);
    EXPECT_EQ(actual, expected);
}

// word_equal and word_find: the candidates, the entered word, and which of
// the two expressions ran.
TEST_F(Calls, EnteredWordTests) {
    struct Case {
        const char* word;
        const char* call;
        int expected;  // R after the call: 1 the expression, 2 the else-expression, 0 neither
    };
    // word_equal compares whole candidates, while word_find looks for a candidate inside the
    // entered word. An empty candidate is found in カ but not in an empty word, yet word_equal
    // accepts it for an empty word. In the last case both カ and メ occur in カメラ; R=R+1 leaves 1 and
    // not 2, so it ran once.
    const Case cases[] = {
        {"ハンニン", "word_equal ケイジ|ハンニン R=1 R=2", 1},
        {"ハンニン", "word_equal ハン|ニン R=1 R=2", 2},
        {"ハンニン", "word_equal ハン|ニン R=1", 0},
        {"犯人だ", "word_find 犯人|刑事 R=1 R=2", 1},
        {"あの刑事", "word_find 犯人|刑事 R=1 R=2", 1},
        {"探偵", "word_find 犯人|刑事 R=1 R=2", 2},
        // ア is 83 41: "A" is its trail byte, not a character of the word.
        {"ア", "word_find A R=1 R=2", 2},
        // ポ is 83 7C: the "|" inside it does not split the candidate.
        {"ポスト", "word_equal ポスト R=1 R=2", 1},
        {"ポスト", "word_find ポ R=1 R=2", 1},
        {"ポ", "word_equal ポ|ト R=1 R=2", 1},
        // Empty candidates: leading "|" and "||" give one, a trailing "|" none.
        {"カ", "word_find |ケ R=1 R=2", 1},
        {"", "word_find |ケ R=1 R=2", 2},
        {"", "word_equal ケ| R=1 R=2", 2},
        {"", "word_equal ケ||コ R=1 R=2", 1},
        {"", "word_find ||| R=1 R=2", 2},
        // Only the first match runs its expression.
        {"カメラ", "word_find カ|メ R=R+1 R=9", 1},
    };
    for (const Case& c : cases) {
        g_strWordInput = c.word;
        // Starting from 0 makes a call that runs neither expression visible.
        engine.SetVariable("R", 0);
        Run(c.call);
        EXPECT_EQ(engine.GetVariable("R"), c.expected) << c.call << " with " << c.word;
    }
}

// Fixed buffers take what fits, ending on a whole character.
TEST_F(Calls, LongWordsAreCutOnACharacterBoundary) {
    std::string caption(199, 'a');
    caption += "\x82";  // a lone lead byte at the end: 200 bytes
    Run("meter_on " + caption);
    // The caption holds 131 bytes and the terminator, so the rest of the 200 bytes is dropped.
    EXPECT_EQ(std::strlen(g_szMeterCaption), 131u);

    std::string kana;
    for (int i = 0; i < 70; ++i) kana += "カ";  // 140 bytes
    Run("meter_on a" + kana);                   // 131 bytes = "a" + 65 characters
    EXPECT_EQ(std::string(g_szMeterCaption), "a" + kana.substr(0, 130));

    Run("riddle a" + kana);  // 127 bytes = "a" + 63 characters
    EXPECT_EQ(std::string(g_szRiddleWords[0]), "a" + kana.substr(0, 126));
    // riddle left the script held for its screen, so the mode is put back.
    engine.SetMode(MODE_RUN);

    // A condition of more than 127 bytes is cut before it is evaluated.
    Run("lan_sen (" + std::string(127, '1') + "0)見る");
    // The condition has 128 digits; the cut drops the final 0 and leaves 127 ones, which still
    // count as true.
    EXPECT_EQ(g_IconTable[0].m_dwMask, kIconEntryPresent);
}

// The name is compared without regard to letter case, since cg\a.png also unlocks CG\A.PNG. The
// album and the music list are both searched, and a match in one does not end the search in the
// other.
TEST_F(Calls, OpenOmakeUnlocksTheNameInEveryList) {
    folder.Write("album.csv", std::string("画像\r\ncg\\a.png\r\ncg\\b.png\r\n"));
    folder.Write("music.csv", std::string("ファイル\r\nbgm\\x.ogg\r\nCG\\A.PNG\r\n"));
    ASSERT_TRUE(engine.m_lists[LIST_ALBUM].Load("album.csv"));
    ASSERT_TRUE(engine.m_lists[LIST_MUSIC].Load("music.csv"));
    // One flag word per data row, with 0 for locked; the header row has none.
    engine.m_unlockFlags[LIST_ALBUM].assign(2, 0);
    engine.m_unlockFlags[LIST_MUSIC].assign(2, 0);
    SetBaseFolder("scenario\\");
    Run("OpenOmake cg\\a.png");
    // -1 sets all bits, which unlocks the whole row.
    EXPECT_EQ(engine.m_unlockFlags[LIST_ALBUM], (std::vector<int>{-1, 0}));
    EXPECT_EQ(engine.m_unlockFlags[LIST_MUSIC], (std::vector<int>{0, -1}));
    // The base folder set by the running script must be the same after the call.
    EXPECT_EQ(g_strBaseFolder, "scenario\\");
    SetBaseFolder("");
}

// The first "ぬるぺウィンドウ" row whose condition holds gives the face,
// named from the game folder; later rows are not evaluated.
TEST_F(Calls, CharacterWindowFromTheSettings) {
    folder.Write("setting.csv", std::string("項目,パラメータ,\r\n"
                                            "ぬるぺウィンドウ,face\\a.png,A=1\r\n"
                                            "ぬるぺウィンドウ,face\\b.png,B==1\r\n"
                                            "ぬるぺウィンドウ,face\\c.png,\r\n"
                                            "ぬるぺウィンドウ,face\\d.png,C=1\r\n"));
    ASSERT_TRUE(engine.m_settings.Load("setting.csv"));
    SetBaseFolder("scenario\\");
    // The variables start at 0 so that the assignments in the conditions leave a trace: C would
    // become 1 if the fourth row were evaluated.
    engine.SetVariable("A", 0);
    engine.SetVariable("B", 0);
    engine.SetVariable("C", 0);
    Run("ぬるぺウィンドウ");
    // A=1 is an assignment: row 1 counts and is used.
    EXPECT_EQ(engine.m_strFace[0], "face\\a.png");
    EXPECT_EQ(engine.m_strFace[1], "");
    EXPECT_TRUE(engine.m_bWindowShown);
    EXPECT_EQ(engine.m_nSpeakerLayer, -1);
    EXPECT_EQ(engine.GetVariable("C"), 0);
    EXPECT_EQ(g_strBaseFolder, "scenario\\");

    // A fresh table makes sure that no row of the first file can decide the second half.
    engine.m_settings = CCsvTable();
    folder.Write("setting.csv", std::string("項目,パラメータ,\r\n"
                                            "ぬるぺウィンドウ,face\\b.png,0\r\n"
                                            "ぬるぺウィンドウ,face\\c.png\r\n"));
    ASSERT_TRUE(engine.m_settings.Load("setting.csv"));
    Run("ぬるぺウィンドウ");
    // The condition 0 rules out the first row; the second has no condition cell at all, which
    // counts as holding.
    EXPECT_EQ(engine.m_strFace[0], "face\\c.png");
    SetBaseFolder("");
}

}  // namespace
