// Line reading, token lines, CSV tables and the converters.
#include <gtest/gtest.h>

#include "media/ArcWriter.h"
#include "media/CsvTable.h"
#include "media/TokenLine.h"
#include "support/TempGameFolder.h"

namespace {

std::vector<std::string> Lines(const std::string& text, size_t bufferSize = 4096) {
    CMemFile file(std::vector<uint8_t>(text.begin(), text.end()), false);
    CArchive ar(file, bufferSize);
    std::vector<std::string> out;
    std::string line;
    while (ar.ReadString(line)) out.push_back(line);
    return out;
}

std::vector<std::vector<std::string>> TokenLines(const std::string& text) {
    CMemFile file(std::vector<uint8_t>(text.begin(), text.end()), false);
    CArchive ar(file);
    std::vector<std::vector<std::string>> out;
    std::vector<std::string> tokens;
    while (ReadTokenLine(ar, tokens)) out.push_back(tokens);
    EXPECT_TRUE(tokens.empty());
    return out;
}

using V = std::vector<std::string>;

}  // namespace

TEST(ReadString, LineBreaks) {
    EXPECT_EQ(Lines("a\nb\r\nc"), (V{"a", "b", "c"}));  // last line without a break
    EXPECT_EQ(Lines("a\n\n"), (V{"a", ""}));            // a final break adds no line
    EXPECT_EQ(Lines(""), V{});
    EXPECT_EQ(Lines("\r\n"), V{""});
    EXPECT_EQ(Lines("a\rb\n"), V{"a\rb"});        // a lone carriage return is a byte of the line
    EXPECT_EQ(Lines("a\r\nb\r"), (V{"a", "b"}));  // ... but not at the end of the file
    EXPECT_EQ(Lines(std::string("x\0y\n", 4)), V{std::string("x\0y", 3)});
    // Lines across buffer refills, a CR LF split between two of them.
    EXPECT_EQ(Lines("abc\r\ndefgh\r\nij", 4), (V{"abc", "defgh", "ij"}));
    EXPECT_EQ(Lines("abc\r\ndefgh\r\nij", 1), (V{"abc", "defgh", "ij"}));
}

TEST(TokenLine, Splitting) {
    EXPECT_EQ(TokenLines("FILE \"a b.png\"\n"), (std::vector<V>{{"FILE", "a b.png"}}));
    EXPECT_EQ(TokenLines("\"x\"y\n"), (std::vector<V>{{"x", "y"}}));
    EXPECT_EQ(TokenLines("ab\"cd\" e\n"), (std::vector<V>{{"ab\"cd\"", "e"}}));
    EXPECT_EQ(TokenLines("\"\" a\n"), (std::vector<V>{{"", "a"}}));
    EXPECT_EQ(TokenLines("\"open to the end"), (std::vector<V>{{"open to the end"}}));
    // Blank lines are skipped; tab and CR separate.
    EXPECT_EQ(TokenLines("\n  \t\r\n\tA\tB\r\nC"), (std::vector<V>{{"A", "B"}, {"C"}}));
    // Shift-JIS bytes are plain bytes: ー (81 5B) and a trail byte 0x5C stay whole.
    EXPECT_EQ(TokenLines("\x83\x5C \x81\x5B\n"), (std::vector<V>{{"\x83\x5C", "\x81\x5B"}}));
}

TEST(TokenLine, LongLinesAndNul) {
    std::string longLine(300, 'x');
    auto lines = TokenLines(longLine + "\nnext\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0][0].size(), 259u);
    EXPECT_EQ(lines[1][0].size(), 41u);
    EXPECT_EQ(lines[2], V{"next"});
    // A NUL stops the reading at once; the lines before it were read.
    auto nul = TokenLines(std::string("a b\nc\0d\ne\n", 10));
    EXPECT_EQ(nul, (std::vector<V>{{"a", "b"}}));
}

TEST(CsvTable, CellSplitting) {
    struct Case {
        std::string line;
        V cells;
    } cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b"}},
        {",", {""}},
        {",a", {"", "a"}},
        {"", {}},
        {"\"a,b\", c\t", {"\"a", "b\"", " c\t"}},     // no quoting
        {std::string("a\0b,c", 5), {"a", "b", "c"}},  // a NUL ends a cell
        // Shift-JIS whose trail bytes are ',' neighbours or a backslash: 表 (95 5C),
        // ソ (83 5C), and 0x2C never is a trail byte, so commas always split.
        {"\x95\x5C,\x83\x5C\\,\x82\xA0", {"\x95\x5C", "\x83\x5C\\", "\x82\xA0"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCsvLine(c.line), c.cells) << c.line;
}

TEST(CsvTable, LoadAndCells) {
    TempGameFolder game;
    game.Write("system/list.csv",
               "項目,パラメータ,説明\r\n"
               "タイトル,表示テスト,x\r\n"
               "\r\n"
               "数,12abc\r\n"
               "文字,abc,\r\n"
               "空,,7\r\n"
               "負, -5");
    CCsvTable t;
    ASSERT_TRUE(t.Load("SYSTEM\\LIST.CSV"));
    EXPECT_EQ(t.m_header, (V{"項目", "パラメータ", "説明"}));
    EXPECT_EQ(t.FindColumn("パラメータ"), 1);
    EXPECT_EQ(t.FindColumn("ﾊﾟﾗﾒｰﾀ"), -1);
    EXPECT_EQ(t.FindColumn("項目 "), -1);
    ASSERT_EQ(t.GetRowCount(), 6);
    EXPECT_EQ(t.GetCell(0, 1), "表示テスト");
    EXPECT_EQ(t.m_rows[1].size(), 0u);  // the empty line is a row without cells
    EXPECT_EQ(t.GetCell(1, 0, "def"), "def");
    EXPECT_EQ(t.GetCell(0, 3, "def"), "def");
    EXPECT_EQ(t.GetCell(0, -1, "def"), "def");
    EXPECT_EQ(t.GetCell(6, 0, "def"), "def");
    EXPECT_EQ(t.GetCell(-1, 0, "def"), "def");
    EXPECT_EQ(t.GetCellInt(2, 1, 99), 12);
    EXPECT_EQ(t.GetCellInt(3, 1, 99), 0);   // text without digits is 0, not the default
    EXPECT_EQ(t.GetCellInt(4, 1, 99), 99);  // an empty cell gives the default
    EXPECT_EQ(t.GetCellInt(4, 2, 99), 7);
    EXPECT_EQ(t.GetCellInt(5, 1, 99), -5);
    EXPECT_EQ(t.GetCellInt(5, 9, 99), 99);

    // Archive members are read the same way; a missing table is false.
    CArcWriter w;
    w.Add("FIRST.CSV", "\nrow");
    game.Write("system.arc", w.Build());
    ASSERT_TRUE(GetArcFileSystem()->Mount("system.arc", "system"));
    CCsvTable m;
    ASSERT_TRUE(m.Load("system\\first.csv"));
    EXPECT_TRUE(m.m_header.empty());  // an empty first line: an empty header
    EXPECT_EQ(m.FindColumn(""), -1);
    EXPECT_EQ(m.GetCell(0, 0), "row");
    CCsvTable none;
    EXPECT_FALSE(none.Load("system\\none.csv"));
    EXPECT_EQ(none.GetRowCount(), 0);
}

TEST(Converters, Layers) {
    EXPECT_EQ(LayerIdToName(0), "BG");
    EXPECT_EQ(LayerIdToName(3), "PERSON3");
    EXPECT_EQ(LayerIdToCaption(0), "背景");
    EXPECT_EQ(LayerIdToCaption(6), "人物6");
    struct Case {
        const char* text;
        int want;  // from a prior value of 77
    } cases[] = {{"BG", 0},        {"bg", 77},     {"PERSON", 0}, {"person1", 77}, {"PERSON12", 12},
                 {"PERSON-3", -3}, {"PERSONx", 0}, {"", 77},      {"BGM", 77},     {"PERSO", 77}};
    for (const Case& c : cases) {
        int layer = 77;
        LayerNameToId(c.text, layer);
        EXPECT_EQ(layer, c.want) << c.text;
    }
}

TEST(Converters, ParseHex) {
    EXPECT_EQ(ParseHex("FF8080"), 0xFF8080);
    EXPECT_EQ(ParseHex("0xff8080"), 0xFF8080);
    EXPECT_EQ(ParseHex("#FF8080"), 0xFF8080);
    EXPECT_EQ(ParseHex("123456789"), 0x23456789);  // 32-bit: only the last eight digits
    EXPECT_EQ(ParseHex("FFFFFFFF"), -1);
    EXPECT_EQ(ParseHex("zz"), 0);
    EXPECT_EQ(ParseHex("赤"), 0);  // 90 D4: no byte is a digit
    EXPECT_EQ(ParseHex("\x82\x60"
                       "1"),
              1);  // Ａ (82 60): both bytes skipped
    EXPECT_EQ(ParseHex(std::string("1\0"
                                   "2",
                                   3)),
              1);  // up to the terminating NUL
}
