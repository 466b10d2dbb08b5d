// The script parser: rows, items, blocks, labels, fonts, tags and Shift-JIS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Random.h"
#include "media/File.h"
#include "media/Log.h"
#include "script/Commands.h"
#include "script/ScriptDump.h"
#include "support/TempGameFolder.h"

namespace {

// One script and the dump it must give. A dump has one line per row: T or the name of the block,
// +1 where a block opens and -1 where one closes, then the items. Neighbouring characters of the
// same font share one pair of quotes; @ gives a size other than 100 and # a colour other than the
// default.
struct DumpCase {
    const char* what;
    // A std::string and not a char pointer, because some scripts contain 0 bytes, which Bytes
    // keeps by taking the length.
    std::string script;
    std::string dump;
};

// EXPECT_EQ lets the remaining cases run after a failure, and the name in what tells which one
// failed.
void RunDumpCases(const std::vector<DumpCase>& cases) {
    for (const DumpCase& c : cases) EXPECT_EQ(ParseAndDump(c.script), c.dump) << c.what;
}

// A line feed opens the next row at once, so "a\nb\n" gives three rows and even an empty file
// gives one. A 0 byte outside a tag stops the parse: of the 8 bytes "ab\0cd\nef" just "ab" is
// read.
TEST(ScriptParser, LinesAndCharacters) {
    RunDumpCases({
        {"empty file", "", "T"},
        {"one line", "abc", "T \"abc\""},
        {"line feeds start rows", "a\nb\n", "T \"a\"\nT \"b\"\nT"},
        {"carriage returns are ignored", "a\r\nb\r\n", "T \"a\"\nT \"b\"\nT"},
        {"lone carriage return", "a\rb", "T \"ab\""},
        {"empty lines stay rows", "\n\n", "T\nT\nT"},
        {"tab items", "a\tb", "T \"a\" TAB \"b\""},
        {"a 0 byte ends the script", Bytes("ab\0cd\nef", 8), "T \"ab\""},
        {"a 0 byte first gives one empty line", Bytes("\0abc", 4), "T"},
        {"a closing bracket is text", "a>b", "T \"a>b\""},
        {"a comment mark is an ordinary character", "a;b", "T \"a;b\""},
    });
}

// The parser's count of open blocks is separate from the marks on the rows. Two heads on one line
// leave one head row but two open blocks, so two closing rows follow at the end of the file. In
// the case of a head after END, the row that carried the -1 is replaced by IF+1; the count went 1,
// 0, 1, so one closing row is added. An END on the head's own row turns its +1 into -1.
TEST(ScriptParser, BlocksLabelsAndEnd) {
    RunDumpCases({
        {"choice blocks", "<SELECT TEXT=yes>\nY\n<END>\n<SELECT TEXT=no>\nN\n<END>\nafter",
         "SELECT+1\nT \"Y\"\nT-1\nSELECT+1\nT \"N\"\nT-1\nT \"after\""},
        {"text around a block tag is dropped", "abc<SELECT TEXT=x>def\nghi\n<END>", "SELECT+1\nT \"ghi\"\nT-1"},
        {"nested blocks", "<LOOP>\n<IF COND=a>\nx\n<END>\n<BREAK>\n<END>",
         "LOOP+1\nIF+1\nT \"x\"\nT-1\nT <BREAK>\nT-1"},
        {"END keeps the text of its line", "<LOOP>\na\nb<END>c", "LOOP+1\nT \"a\"\nT-1 \"bc\""},
        {"END right after the head marks the head", "<SELECT TEXT=a><END>\nx", "SELECT-1\nT \"x\""},
        {"a head after END deletes the row END marked", "<LOOP>\n<END><IF COND=a>\nx", "LOOP+1\nIF+1\nT \"x\"\nT-1"},
        {"two heads on a line: the first is deleted, both count", "<IF COND=a><IF COND=b>\nx",
         "IF+1\nT \"x\"\nT-1\nT-1"},
        {"END without an open block is ignored", "a<END>b", "T \"ab\""},
        {"blocks left open get one closing line each", "<LOOP>\n<CLICK>", "LOOP+1\nCLICK+1\nT-1\nT-1"},
        {"a label replaces its line and opens nothing", "abc<LABEL LABEL=start>def\nx<END>", "LABEL(start)\nT \"x\""},
        {"a label without a name", "<LABEL>", "LABEL()"},
        {"block tags after a comment mark still act", "a;<IF>\nb\n<END>", "IF+1\nT \"b\"\nT-1"},
    });
}

// The font is state that runs on across rows, and an item takes the font in force when it is made.
// In the first case "d" still has size 150 and the red of the line before. Colour gathers hex
// digits and passes over other bytes: "default" in small letters leaves d, e, f, a and so gives
// 00defa, while 0xFF8080 gives ff8080 because the leading 0 adds nothing.
TEST(ScriptParser, FontState) {
    RunDumpCases({
        {"size and colour change the text after them",
         "a<FONT SIZE=150>b<FONT COLOR=FF0000>c\nd<FONT COLOR=DEFAULT SIZE=100>e",
         "T \"a\" \"b\"@150 \"c\"@150#ff0000\nT \"d\"@150#ff0000 \"e\""},
        {"an absent part is left alone", "<FONT COLOR=00ff00>a<FONT SIZE=50>b", "T \"a\"#00ff00 \"b\"@50#00ff00"},
        {"size is read as atoi", "<FONT SIZE=\" 12abc\">a<FONT SIZE=abc>b<FONT SIZE=-20>c",
         "T \"a\"@12 \"b\"@0 \"c\"@-20"},
        {"colour skips non-hex bytes", "<FONT COLOR=#ff8080>a<FONT COLOR=0xFF8080>b", "T \"ab\"#ff8080"},
        {"DEFAULT is exact", "<FONT COLOR=default>a", "T \"a\"#00defa"},
        {"tabs keep the defaults", "<FONT SIZE=50 COLOR=123456>\tx", "T TAB \"x\"@50#123456"},
        {"items made by tags take the font", "<FONT SIZE=200><RUBY TEXT=a RUBY=b><WAIT>", "T RUBY(a/b)@200 <WAIT>@200"},
        {"font tags after a comment mark still act", "a;<FONT SIZE=200>b\nc", "T \"a;\" \"b\"@200\nT \"c\"@200"},
    });
}

// OUTPUT must be exactly ON for an expression to be printed, which the dump shows as EXP!; "on"
// and "TRUE" leave it unprinted.
TEST(ScriptParser, TextItems) {
    RunDumpCases({
        {"ruby", "<RUBY TEXT=漢字 RUBY=かんじ>です", "T RUBY(漢字/かんじ) \"です\""},
        {"expression", "<EXP EXP=\"a = a + 1\">", "T EXP(a = a + 1)"},
        {"printed expression", "<EXP EXP=a OUTPUT=ON><EXP EXP=b OUTPUT=on><EXP EXP=c OUTPUT=TRUE>",
         "T EXP!(a) EXP(b) EXP(c)"},
        {"keyword", "<KEYWORD KEYWORD=主人公>は", "T KW(主人公) \"は\""},
        {"commands on a line", "a<IMG SRC=a.png>b<WAIT TIME=30>", "T \"a\" <IMG> \"b\" <WAIT>"},
    });
}

// Blanks and line breaks outside quotes separate tokens, and a token is split at its first '='.
// Quotes are removed and do not end a token, so a"b c"d is the one value "ab cd". A 0 byte ends
// the tag even inside quotes, but the text after it is read on as ordinary characters, unlike a 0
// byte outside a tag, which ends the script.
TEST(ScriptParser, TagTokens) {
    RunDumpCases({
        {"quotes keep blanks and '>'", "<RUBY TEXT=\"a b>c\" RUBY=x>", "T RUBY(a b>c/x)"},
        {"a quoted part joins the text after it", "<RUBY TEXT=\"a b\"c>", "T RUBY(a bc/)"},
        {"quotes in the middle", "<RUBY TEXT=a\"b c\"d>", "T RUBY(ab cd/)"},
        {"a second '=' is text", "<RUBY TEXT=a=b>", "T RUBY(a=b/)"},
        {"a first token A=B names the tag A", "<RUBY=zz TEXT=t>", "T RUBY(t/)"},
        {"blanks before the name are skipped", "< \t RUBY TEXT=t>", "T RUBY(t/)"},
        {"two blanks between attributes", "<RUBY  TEXT=t   RUBY=r >", "T RUBY(t/r)"},
        {"the last value of a key wins", "<RUBY TEXT=a TEXT=b>", "T RUBY(b/)"},
        {"a line break inside a tag starts no row", "a<RUBY\nTEXT=x\r\nRUBY=y>b\nc",
         "T \"a\" RUBY(x/y) \"b\"\nT \"c\""},
        {"a line break inside quotes is text", "<RUBY TEXT=\"x\ny\">", "T RUBY(x\ny/)"},
        {"names are case-sensitive", "<ruby TEXT=x>y<RUBY text=x>", "T \"y\" RUBY(/)"},
        {"a tag without a name does nothing", "a<>b< >c", "T \"abc\""},
        {"an unknown tag is ignored", "a<FOO BAR=1>b", "T \"ab\""},
        {"a tag cut off by the end of the file is dispatched", "a<RUBY TEXT=x", "T \"a\" RUBY(x/)"},
        {"an open quote runs to the end of the file", "<RUBY TEXT=\"a>b\nc", "T RUBY(a>b\nc/)"},
        {"a 0 byte ends only the tag", Bytes("<RUBY TEXT=a\0RUBY=b>c", 21), "T RUBY(a/) \"RUBY=b>c\""},
        {"a 0 byte ends a quoted tag too", Bytes("<RUBY TEXT=\"a\0b\">c", 18), "T RUBY(a/) \"b\">c\""},
    });
}

// Shift-JIS: a lead byte and the byte after it are one character, whatever
// that byte is.
TEST(ScriptParser, ShiftJisCharacters) {
    // Bytes such as '<', a line feed or 0 lose their meaning as the second byte: "\x82<WAIT>" has
    // no tag, and "\x82\na\nb" has two rows, not three. A swallowed 0 byte does not show in the
    // item's text. The expected string for that case is split in two literals because "\x82ab"
    // would be read as one long hex escape.
    RunDumpCases({
        {"trail bytes '\\' '[' ']' '|'", "ソ表ー‐ゾポ", "T \"ソ表ー‐ゾポ\""},
        {"trail byte '\\' in an attribute", "<RUBY TEXT=表示 RUBY=ソ>", "T RUBY(表示/ソ)"},
        {"a lead byte swallows a line feed", "\x82\na\nb", "T \"\x82\na\"\nT \"b\""},
        {"a lead byte swallows '<'", "\x82<WAIT>", "T \"\x82<WAIT>\""},
        {"a lead byte swallows a 0 byte and the script goes on", Bytes("\x82\0ab", 4),
         "T \"\x82"
         "ab\""},
        {"a lone lead byte at the end is kept", "a\x82", "T \"a\x82\""},
        {"half-width katakana are single bytes", "\xB1\xB2", "T \"\xB1\xB2\""},
    });
    // The item boundaries, byte by byte.
    struct Case {
        std::string script;
        std::vector<std::string> items;
    };
    // The second case has the bytes just outside the lead ranges 0x81 to 0x9F and 0xE0 to 0xFC,
    // each of which stands alone; the third has the four ends of those ranges, each of which takes
    // the next byte. With three bytes 0x81 the first two pair up and the third is left as a lone
    // lead byte.
    const std::vector<Case> cases = {
        {"ソ表a", {"\x83\x5C", "\x95\x5C", "a"}},
        {"\x80\xA0\xDF\xFD\xFE\xFF", {"\x80", "\xA0", "\xDF", "\xFD", "\xFE", "\xFF"}},
        {"\x81\x40\x9F\x40\xE0\x40\xFC\x40", {"\x81\x40", "\x9F\x40", "\xE0\x40", "\xFC\x40"}},
        {"\x82\n", {"\x82\n"}},
        {Bytes("\x82\0", 2), {"\x82"}},
        {"\x82", {"\x82"}},
        {"\x81\x81\x81", {"\x81\x81", "\x81"}},
    };
    for (const Case& c : cases) {
        auto script = ParseScriptText(c.script);
        // This holds for "\x82\n" too, since a line feed taken as a second byte starts no row.
        ASSERT_EQ(script->GetSize(), 1);
        const CScriptRow* row = script->GetAt(0);
        // An ASSERT, because the loop below indexes the row by the expected count.
        ASSERT_EQ(row->GetItemCount(), static_cast<int>(c.items.size())) << c.script;
        for (size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(row->GetItem(static_cast<int>(i))->GetText(), c.items[i]) << c.script << " item " << i;
            EXPECT_TRUE(row->GetItem(static_cast<int>(i))->IsCharacter());
        }
    }
}

// What the parser skips or repairs goes to the log with the file and line.
TEST(ScriptParser, MalformedInputIsReported) {
    // Each case checks the dump as well as the message, so reporting a problem must not change
    // what the parser makes of it.
    struct Case {
        const char* what;
        std::string script;
        std::string dump;
        std::string message;  // a message that must be among those reported
    };
    const std::vector<Case> cases = {
        {"unterminated tag", "a\nb<RUBY TEXT=x", "T \"a\"\nT \"b\" RUBY(x/)",
         "test.adv(2): the file ends inside the tag <RUBY>; a '>' is missing"},
        {"unknown tag", "\n\n<IMGG SRC=a>", "T\nT\nT", "test.adv(3): the unknown tag <IMGG> is ignored"},
        {"unknown attribute", "<WAIT TIEM=3>", "T <WAIT>",
         "test.adv(1): the attribute TIEM is not one of <WAIT> and is ignored"},
        {"attribute without a value", "<IMG LOOP>", "T <IMG>", "test.adv(1): the attribute LOOP of <IMG> has no value"},
        {"value without a name", "<IMG =x>", "T <IMG>", "test.adv(1): the value \"x\" of <IMG> has no attribute name"},
        {"value after the tag name", "<IMG=x>", "T <IMG>",
         "test.adv(1): the value \"x\" after the tag name <IMG> is dropped"},
        {"tag without a name", "<>", "T", "test.adv(1): a tag without a name is ignored"},
        {"block never closed", "x\n<SELECT TEXT=a>\nb", "T \"x\"\nSELECT+1\nT \"b\"\nT-1",
         "test.adv(2): <SELECT> is never closed by <END>; the block ends at the end of the file"},
        {"END without a block", "\n<END>", "T\nT", "test.adv(2): <END> without an open block is ignored"},
        {"lone lead byte at the end", "a\n\x82", "T \"a\"\nT \"\x82\"",
         "test.adv(2): the file ends after the lead byte 0x82; it is kept as a character of its own"},
        {"lead byte before a line feed", "\x82\nx", "T \"\x82\nx\"",
         "test.adv(1): the lead byte 0x82 is followed by 0x0A, which is read as its second byte"},
        {"0 byte in the text", Bytes("a\0b", 3), "T \"a\"",
         "test.adv(1): a 0 byte ends the script; the rest of the file is not read"},
        {"0 byte in a tag", Bytes("<WAIT\0>", 7), "T <WAIT> \">\"", "test.adv(1): a 0 byte ends the tag <WAIT>"},
        {"line of a tag over several lines", "<RUBY\nTEXT=a\nFOO=b>", "T RUBY(a/)",
         "test.adv(1): the attribute FOO is not one of <RUBY> and is ignored"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> messages;
        EXPECT_EQ(ParseAndDump(c.script, &messages), c.dump) << c.what;
        bool found = false;
        // The expected message may stand anywhere in the list, so a script may report other things
        // besides it.
        for (const std::string& m : messages) found = found || m == c.message;
        EXPECT_TRUE(found) << c.what << ": got " << (messages.empty() ? "nothing" : messages.front());
    }
    // Well-formed scripts report nothing.
    std::vector<std::string> messages;
    ParseAndDump("<LOOP>\n<IMG SRC=a.png EFFECT=FADE TIME=\"a + 1\">あ\n<BREAK>\n<END>\r\n", &messages);
    // The streamed part of a gtest check is evaluated on failure alone, so front() is not called
    // on an empty vector.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// No message list is passed here, so the log is where the report must turn up. It is closed before
// it is read back, and the line holds the message and a line feed with nothing in front.
TEST(ScriptParser, ReportsGoToTheLog) {
    TempGameFolder game;
    OpenLog("system.log");
    ParseScriptText("ok\n<FOO>", {"scenario\\a.adv"});
    CloseLog();
    EXPECT_EQ(game.Read("system.log"), "scenario\\a.adv(2): the unknown tag <FOO> is ignored\n");
}

TEST(ScriptParser, HugeInputParsesWithoutLimits) {
    // One line of a million characters and tags.
    std::string line;
    // Each round adds six items: three double-byte characters, the WAIT command and two letters.
    for (int i = 0; i < 100000; ++i) line += "あいう<WAIT>ab";
    auto script = ParseScriptText(line);
    ASSERT_EQ(script->GetSize(), 1);
    EXPECT_EQ(script->GetAt(0)->GetItemCount(), 100000 * 6);

    // A '<' and an open quote with no end swallow the rest of the file into
    // one tag.
    std::vector<std::string> messages;
    std::string unterminated = "x<RUBY TEXT=\"" + std::string(1 << 20, 'a') + "\nmore text";
    auto cut = ParseScriptText(unterminated, {"big.adv", &messages});
    ASSERT_EQ(cut->GetSize(), 1);
    ASSERT_EQ(cut->GetAt(0)->GetItemCount(), 2);
    // The value is the run of 1,048,576 letters plus the 10 bytes of "\nmore text", as the line
    // feed inside the open quote is kept.
    EXPECT_EQ(cut->GetAt(0)->GetItem(1)->GetText().size(), size_t(1 << 20) + 10);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "big.adv(1): the file ends inside the tag <RUBY>; a '>' is missing");
    // The length is counted from behind the '<', so the "x" and the '<' itself are taken off the
    // size of the script.
    EXPECT_EQ(messages[1], "big.adv(1): the tag <RUBY> runs over " + std::to_string(unterminated.size() - 2) +
                               " bytes to line 2; a '>' may be missing");
}

// A tag whose '>' is missing takes every later line as a key.  A script of a
// few megabytes then gives a tag with hundreds of thousands of keys, which
// must still parse in linear time (a key scan per token took minutes), and
// keys keep their rules: the last value wins, the tag's own keys are read.
TEST(ScriptParser, RunawayTagWithAKeyPerLine) {
    std::string text = "<IMG SRC=a.png\n";
    const int lines = 200000;
    for (int i = 0; i < lines; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    // k7 is already among the keys and SRC was given at the start, so both test that a repeated
    // key takes the new value. ZOOM comes after all the filler keys and must still be found.
    text += "k7=last ZOOM=50 SRC=b.png";
    std::vector<std::string> messages;
    auto script = ParseScriptText(text, {"runaway.adv", &messages});
    ASSERT_EQ(script->GetSize(), 1);
    ASSERT_EQ(script->GetAt(0)->GetItemCount(), 1);
    auto* img = dynamic_cast<CImgCommand*>(script->GetAt(0)->GetItem(0));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->m_strSrc, "b.png");
    // k7 is written twice but is one key, so the count is 200000 unread keys and two messages
    // about the tag.
    EXPECT_EQ(img->m_strZoom, "50");
    // The end of the file, the length, and one message per key nobody read.
    EXPECT_EQ(messages.size(), size_t(2 + lines));
}

TEST(ScriptParser, AttributeMapAcrossManyKeys) {
    CAttributeMap map;
    // The second round fills the same map again after Clear and must give the same results, so
    // nothing of the first round may remain.
    for (int round = 0; round < 2; ++round) {
        map.Clear();
        for (int i = 0; i < 40; ++i) map.Set("K" + std::to_string(i), std::to_string(i));
        // Setting a key again replaces its value and keeps its place: the count stays 40 and K3 is
        // still at index 3.
        map.Set("K3", "three");
        map.Set("K30", "thirty");
        ASSERT_EQ(map.GetCount(), 40u);
        EXPECT_EQ(map.GetKey(3), "K3");
        EXPECT_EQ(*map.Find("K3"), "three");
        EXPECT_EQ(*map.Find("K30"), "thirty");
        EXPECT_EQ(*map.Find("K39"), "39");
        EXPECT_EQ(map.Find("k3"), nullptr);
        // Find is what marks a key as read, so these checks must come after the lookups above. K30
        // was looked up and K31 was not.
        EXPECT_TRUE(map.WasRead(30));
        EXPECT_FALSE(map.WasRead(31));
    }
    // After a big tag, a small one finds only its own keys.
    map.Clear();
    map.Set("A", "1");
    EXPECT_EQ(map.Find("K3"), nullptr);
    EXPECT_EQ(*map.Find("A"), "1");
    EXPECT_EQ(map.GetCount(), 1u);
}

// Through a load archive the parse reads from the stream's current position
// and gives what the same bytes give from memory, whatever the buffer size
// (double-byte characters and tags that straddle a refill included).
TEST(ScriptParser, ReadsThroughALoadArchive) {
    // The first line is 8 bytes long with its line feed. Seek(8) and substr(8) both step over it,
    // so a parse that went back to the start of the stream would give an extra row.
    std::string text = "skipped\n";
    for (int i = 0; i < 700; ++i)
        text += "ソ表<RUBY TEXT=\"漢 字\" RUBY=かんじ>\t<FONT SIZE=" + std::to_string(i) + ">x\r\n";
    // The input ends in a lone lead byte, so the parser also meets the end of the stream while it
    // wants a second byte.
    text += "\x82";
    const std::string expected = ParseAndDump(text.substr(8));
    // With a buffer of 1 every byte needs a refill, so each double-byte character is split between
    // two; 3 moves the split to changing places, and 4096 holds many lines at once.
    for (size_t bufferSize : {size_t(1), size_t(3), size_t(4096)}) {
        CMemFile file(std::vector<uint8_t>(text.begin(), text.end()), false);
        ASSERT_TRUE(file.Seek(8));
        CArchive ar(file, bufferSize);
        EXPECT_EQ(DumpScript(*ParseScript(ar)), expected) << bufferSize;
    }
    CMemFile empty;
    CArchive ar(empty);
    EXPECT_EQ(DumpScript(*ParseScript(ar)), "T");
}

// Random bytes, weighted towards the ones the parser treats specially, never
// crash it or read past the input.
TEST(ScriptParser, RandomBytesGiveAScript) {
    // The array's closing 0 is left out by sizeof - 1 below; 0 bytes are added by a branch of
    // their own, at about one piece in 67 (3/4 of 1/50).
    static const char kAlphabet[] = "<>\"= \t\r\n;\x81\x9F\xE0\xFC\x80\xA0\xFF\\[]aZ";
    const std::vector<std::string> words = {"IMG",   "SELECT", "IF",   "END", "LOOP", "LABEL", "FONT",   "SIZE",
                                            "COLOR", "RUBY",   "TEXT", "SRC", "..\\", "CLICK", "SCREEN", "EFFECT"};
    // A fixed seed makes the runs repeat, so the number n in a failure message leads back to the
    // same script.
    rnd::Seed(7);
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        // This counts pieces, not bytes, since a piece may be a whole word. It can be 0, and an
        // empty script must give a row too.
        int length = rnd::Rand() % 80;
        for (int i = 0; i < length; ++i) {
            int r = rnd::Rand() % 4;
            if (r == 0)
                text += words[static_cast<size_t>(rnd::Rand()) % words.size()];
            else if (rnd::Rand() % 50 == 0)
                text += '\0';
            else
                text += kAlphabet[static_cast<size_t>(rnd::Rand()) % (sizeof kAlphabet - 1)];
        }
        auto script = ParseScriptText(text);
        ASSERT_GE(script->GetSize(), 1) << n;
        for (int r = 0; r < script->GetSize(); ++r) {
            CScriptRow* row = script->GetAt(r);
            // The layout is computed for each row so that odd combinations of items and fonts go
            // through that code as well.
            row->RecalcLayout();
            for (int i = 0; i < row->GetItemCount(); ++i) EXPECT_NE(row->GetItem(i), nullptr);
            // A row opens one block, closes one or does neither, however many block tags its line
            // had.
            EXPECT_GE(row->m_nDepth, -1);
            EXPECT_LE(row->m_nDepth, 1);
        }
    }
}

TEST(ScriptParser, LongNamesInMessagesAreCut) {
    std::vector<std::string> messages;
    std::string name = "あ" + std::string(100, 'X');
    ParseScriptText("<" + name + ">", {"t", &messages});
    ASSERT_EQ(messages.size(), 1u);
    // The name is cut to 64 bytes before the dots: 2 for あ and 62 of the 100 letters.
    EXPECT_EQ(messages[0], "t(1): the unknown tag <あ" + std::string(62, 'X') + "...> is ignored");
}

}  // namespace
