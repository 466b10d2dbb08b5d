// Tags into their items and rows: every attribute kind, default and name table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "media/Paths.h"
#include "script/Commands.h"
#include "script/ScriptDump.h"

namespace {

// Keeps a parsed script together with a pointer to its item. The pointer leads into the script's
// rows, so it is good only while script lives; copy out what you need before the Parsed goes away.
template <class T>
struct Parsed {
    std::unique_ptr<CScriptData> script;
    const T* item = nullptr;
};

// Parses a script of one tag and returns its one item as a T (nullptr when
// the script made anything else).
template <class T>
Parsed<T> ParseOne(const std::string& text) {
    // The braces fill script alone, so item starts as nullptr and stays so unless the test below
    // finds exactly one row with one item of class T.
    Parsed<T> p{ParseScriptText(text)};
    const CScriptRow* row = p.script->GetAt(0);
    // Both counts matter. A block head such as <LOOP> has no items and brings a closing row with
    // it, so it gives nullptr here, as does a tag whose item is of another class. The row is used
    // only once the size is known to be 1.
    if (p.script->GetSize() == 1 && row->GetItemCount() == 1) p.item = dynamic_cast<const T*>(row->GetItem(0));
    // Returning p moves the unique_ptr at most; the script itself stays where it is on the heap,
    // so item remains valid in the caller.
    return p;
}

// Every instance has the same signature whatever T is, so a table can hold IsA<CImgCommand> and
// IsA<CRubyItem> side by side as plain function pointers.
template <class T>
bool IsA(const CLineItem* item) {
    return dynamic_cast<const T*>(item) != nullptr;
}

// Each tag is parsed alone with the same attribute X=1, so one caption check fits all the
// commands. For IMG this is a real attribute, its position; the others need only carry it into the
// caption.
TEST(ScriptTags, EveryItemTagMakesItsItem) {
    struct Case {
        const char* tag;
        bool (*isA)(const CLineItem*);
        // True when the item is also a CCommandItem. EXP, KEYWORD and RUBY make line items that
        // are not commands.
        bool command;
    };
    const std::vector<Case> cases = {
        {"IMG", IsA<CImgCommand>, true},
        {"SOUND", IsA<CSoundCommand>, true},
        {"MOVIE", IsA<CMovieCommand>, true},
        {"SCRIPT", IsA<CScriptCommand>, true},
        {"MAP", IsA<CMapCommand>, true},
        {"DATE", IsA<CDateCommand>, true},
        {"SAVETITLE", IsA<CSaveTitleCommand>, true},
        {"SCREEN", IsA<CScreenCommand>, true},
        {"COLORMAP", IsA<CColorMapCommand>, true},
        {"SCROLL", IsA<CScrollCommand>, true},
        {"WAIT", IsA<CWaitCommand>, true},
        {"KEYWAIT", IsA<CKeyWaitCommand>, true},
        {"SPEED", IsA<CSpeedCommand>, true},
        {"CLEAR", IsA<CClearCommand>, true},
        {"WINDOW", IsA<CWindowCommand>, true},
        {"DATE_WINDOW", IsA<CDateWindowCommand>, true},
        {"SELECT_SCREEN", IsA<CSelectScreenCommand>, true},
        {"DEMO", IsA<CDemoCommand>, true},
        {"BREAK", IsA<CBreakCommand>, true},
        {"EXIT", IsA<CExitCommand>, true},
        {"JUMP", IsA<CJumpCommand>, true},
        {"SYSTEM", IsA<CSystemCommand>, true},
        {"EXP", IsA<CExpItem>, false},
        {"KEYWORD", IsA<CKeywordItem>, false},
        {"RUBY", IsA<CRubyItem>, false},
    };
    for (const Case& c : cases) {
        // Asking for the base class accepts an item of any kind, so a non-null result says only
        // that the tag made one row with one item. The class itself is checked by isA on the next
        // lines.
        auto p = ParseOne<CLineItem>(std::string("<") + c.tag + " X=1>");
        ASSERT_NE(p.item, nullptr) << c.tag;
        EXPECT_TRUE(c.isA(p.item)) << c.tag;
        EXPECT_FALSE(p.item->IsCharacter()) << c.tag;
        auto* command = dynamic_cast<const CCommandItem*>(p.item);
        EXPECT_EQ(command != nullptr, c.command) << c.tag;
        // The tag name, the captions and the extent are checked through the command pointer, which
        // is null for the three tags that are not commands.
        if (!command) continue;
        EXPECT_STREQ(command->GetTag(), c.tag);
        // A command contributes no text of its own to the line, unlike RUBY and KEYWORD, whose
        // GetText returns an attribute's value.
        EXPECT_EQ(command->GetText(), "");
        // Caption 0 is the tag name, caption 1 the list of its attributes.
        EXPECT_EQ(command->m_strCaption[0], c.tag);
        EXPECT_EQ(command->m_strCaption[1], "X=1");
        EXPECT_GT(command->GetExtent().cx, 0);
        EXPECT_GT(command->GetExtent().cy, 0);
    }
}

TEST(ScriptTags, CaptionsDescribeTheCommand) {
    auto p = ParseOne<CImgCommand>("<IMG SRC=a.png  EFFECT=FADE TIME=\"a + 1\" LOOP>");
    ASSERT_NE(p.item, nullptr);
    // The attribute caption is rebuilt, not copied from the source: the two blanks after a.png
    // become one, the value with blanks keeps its quotes, and LOOP without a value is written with
    // an empty one.
    EXPECT_EQ(p.item->m_strCaption[1], "SRC=a.png EFFECT=FADE TIME=\"a + 1\" LOOP=\"\"");
    // A long caption is cut at a character boundary (0x88 0x88 is one
    // character).
    auto q = ParseOne<CSystemCommand>("<SYSTEM COMMAND=" + std::string(50, 'a') + std::string(60, '\x88') + ">");
    ASSERT_NE(q.item, nullptr);
    // "COMMAND=" and the letters take 8 + 50 = 58 bytes, then 34 of the 60 bytes follow: 17 whole
    // characters, 92 bytes before the dots. Lead and trail byte are equal here, so looking at the
    // byte at the cut cannot tell which half it is; only counting from the start of the text can.
    EXPECT_EQ(q.item->m_strCaption[1], "COMMAND=" + std::string(50, 'a') + std::string(34, '\x88') + "...");
}

// Eight heads are parsed as one script without a single closing tag. LABEL is the only one that
// opens no block, so rows 0 to 7 are the heads in source order and rows 8 to 14 the closing lines
// the parser adds.
TEST(ScriptTags, BlockRows) {
    auto script = ParseScriptText(
        "<SELECT TEXT=はい COND=\"a > 1\">\n<IF COND=b>\n<CLICK COLOR=#ff8000 PLACE=PERSON2 COMMAND=talk>\n"
        "<LOOP>\n<LABEL LABEL=here>\n<SELECT>\n<CLICK COMMAND=Talk PLACE=person1>\n<CLICK COMMAND=hit PLACE=BG>");
    // Fatal on failure, because the fixed row numbers below depend on this count.
    ASSERT_EQ(script->GetSize(), 8 + 7);
    auto* select = dynamic_cast<CSelectRow*>(script->GetAt(0));
    auto* ifRow = dynamic_cast<CIfRow*>(script->GetAt(1));
    auto* click = dynamic_cast<CClickRow*>(script->GetAt(2));
    auto* loop = dynamic_cast<CLoopRow*>(script->GetAt(3));
    auto* label = dynamic_cast<CLabelRow*>(script->GetAt(4));
    auto* emptySelect = dynamic_cast<CSelectRow*>(script->GetAt(5));
    auto* badClick = dynamic_cast<CClickRow*>(script->GetAt(6));
    auto* hitClick = dynamic_cast<CClickRow*>(script->GetAt(7));
    // One fatal check for all eight casts, since each pointer is dereferenced further down. It
    // also pins that every head makes a row class of its own.
    ASSERT_TRUE(select && ifRow && click && loop && label && emptySelect && badClick && hitClick);

    EXPECT_EQ(select->m_strText, "はい");
    EXPECT_EQ(select->m_strCond, "a > 1");
    EXPECT_EQ(ifRow->m_strCond, "b");
    EXPECT_EQ(click->m_nColor, 0xff8000);
    EXPECT_EQ(click->m_nPlace, 2);
    // Command names are matched by case: "talk" gives 2, while "Talk" in the second CLICK gives 0,
    // the value for no match.
    EXPECT_EQ(click->m_nCommand, 2);
    EXPECT_STREQ(label->GetLabel(), "here");
    EXPECT_EQ(emptySelect->m_strText, "");
    EXPECT_EQ(emptySelect->m_strCond, "");
    EXPECT_EQ(badClick->m_nCommand, 0);
    // An unmatched place falls back to 0 in a CLICK, whereas the same "person1" in a SCREEN tag
    // gives -1.
    EXPECT_EQ(badClick->m_nPlace, 0);
    EXPECT_EQ(badClick->m_nColor, 0);
    EXPECT_EQ(hitClick->m_nCommand, 5);

    struct Expect {
        const CScriptRow* row;
        // Kind 0 does not mean that no block is opened: LOOP and LABEL both have it. SELECT and
        // CLICK share 1, and IF has 2.
        int kind;
        // The change in nesting that the row causes, not its absolute level: the IF stands inside
        // the SELECT and still has 1. A closing line has -1, so the rows of this script add up to
        // 0.
        int depth;
    };
    for (const Expect& e :
         std::vector<Expect>{{select, 1, 1}, {ifRow, 2, 1}, {click, 1, 1}, {loop, 0, 1}, {label, 0, 0}}) {
        EXPECT_EQ(e.row->GetBlockKind(), e.kind);
        EXPECT_EQ(e.row->m_nDepth, e.depth);
        EXPECT_FALSE(e.row->IsTextLine());
        EXPECT_EQ(e.row->GetItemCount(), 0);
        EXPECT_EQ(e.row->GetItem(0), nullptr);
        EXPECT_EQ(e.row->GetExtent(), (CSize{0, 24}));
    }
    // A row that is not a label answers with an empty string, not with a null pointer.
    EXPECT_STREQ(select->GetLabel(), "");
    // Seven heads left open: seven closing lines.
    for (int r = 8; r < 15; ++r) EXPECT_EQ(script->GetAt(r)->m_nDepth, -1);
}

// Tags are given bare, so each value comes from the item itself. Members kept as strings hold the
// text of an expression, which is why even a default number such as the time "30" is compared as
// text.
TEST(ScriptTags, Defaults) {
    auto img = ParseOne<CImgCommand>("<IMG>");
    ASSERT_NE(img.item, nullptr);
    const CImgCommand& i = *img.item;
    EXPECT_EQ(i.m_strSrc, "");
    EXPECT_EQ(i.m_strClick, "");
    EXPECT_EQ(i.m_nEffect, 0);
    EXPECT_EQ(i.m_strTime, "30");
    EXPECT_EQ(i.m_nPlace, 0);
    EXPECT_EQ(i.m_nPriority, 0);
    EXPECT_EQ(i.m_strX, "0");
    EXPECT_EQ(i.m_strY, "0");
    EXPECT_EQ(i.m_strZoom, "100");
    EXPECT_FALSE(i.m_bFlipX || i.m_bLoop || i.m_bAsync || i.m_bThumbnail);
    EXPECT_EQ(i.m_strMask, "");
    EXPECT_EQ(i.m_nMaskGradation, 0);

    auto window = ParseOne<CWindowCommand>("<WINDOW>");
    ASSERT_NE(window.item, nullptr);
    EXPECT_TRUE(window.item->m_bVisible);
    // The default is -1 and not 0, because 0 is what SPEAK=BG gives.
    EXPECT_EQ(window.item->m_nSpeak, -1);
    EXPECT_EQ(window.item->m_nSpeakId, 0);
    EXPECT_EQ(window.item->m_nType, 0);

    auto sound = ParseOne<CSoundCommand>("<SOUND>");
    ASSERT_NE(sound.item, nullptr);
    EXPECT_EQ(sound.item->m_strSrc, "");
    EXPECT_FALSE(sound.item->m_bLoop || sound.item->m_bWait);
    EXPECT_EQ(sound.item->m_nChannel, 0);
    EXPECT_EQ(sound.item->m_strTime, "0");
    EXPECT_EQ(sound.item->m_strVolume, "100");

    auto screen = ParseOne<CScreenCommand>("<SCREEN>");
    ASSERT_NE(screen.item, nullptr);
    EXPECT_EQ(screen.item->m_nEffect, 0);
    EXPECT_EQ(screen.item->m_nDir, 0);
    EXPECT_EQ(screen.item->m_strTime, "30");
    EXPECT_EQ(screen.item->m_nEffectColor, 0);
    // Without PLACE a SCREEN has -1, while IMG and SCROLL start at 0. The level starts in the
    // middle: LOW is 0, HIGH is 2.
    EXPECT_EQ(screen.item->m_nPlace, -1);
    EXPECT_EQ(screen.item->m_nLevel, 1);

    auto scroll = ParseOne<CScrollCommand>("<SCROLL>");
    ASSERT_NE(scroll.item, nullptr);
    EXPECT_EQ(scroll.item->m_nPlace, 0);
    for (const std::string* s : {&scroll.item->m_strTime, &scroll.item->m_strOffsetX, &scroll.item->m_strOffsetY,
                                 &scroll.item->m_strZoomX, &scroll.item->m_strZoomY, &scroll.item->m_strRotate})
        EXPECT_EQ(*s, "0");
    EXPECT_FALSE(scroll.item->m_bLoop);

    // One attribute is given on purpose: setting the hour must leave the rest of the date at 2000,
    // month 1, day 1, minute 0.
    auto date = ParseOne<CDateCommand>("<DATE HOUR=12>");
    ASSERT_NE(date.item, nullptr);
    EXPECT_EQ(date.item->m_nYear, 2000);
    EXPECT_EQ(date.item->m_nMonth, 1);
    EXPECT_EQ(date.item->m_nDay, 1);
    EXPECT_EQ(date.item->m_nHour, 12);
    EXPECT_EQ(date.item->m_nMinute, 0);
    EXPECT_FALSE(date.item->m_bScreen);
    EXPECT_EQ(date.item->m_strBg, "");

    // The temporary Parsed, and the script with it, lives to the end of the full expression. That
    // is enough to read a member here, but no pointer or reference to the item may be kept from
    // such a line.
    EXPECT_EQ(ParseOne<CWaitCommand>("<WAIT>").item->m_strTime, "0");
    EXPECT_EQ(ParseOne<CSpeedCommand>("<SPEED>").item->m_strTime, "0");
    // CURSOR, like VISIBLE and DEMO, is on when the attribute is absent, unlike LOOP, WAIT, GOTO
    // and OUTPUT, which start off.
    EXPECT_TRUE(ParseOne<CKeyWaitCommand>("<KEYWAIT>").item->m_bCursor);
    EXPECT_EQ(ParseOne<CExitCommand>("<EXIT>").item->m_nType, 0);
    EXPECT_EQ(ParseOne<CColorMapCommand>("<COLORMAP>").item->m_nEffect, 0);
    EXPECT_TRUE(ParseOne<CDateWindowCommand>("<DATE_WINDOW>").item->m_bVisible);
    auto demo = ParseOne<CDemoCommand>("<DEMO>");
    EXPECT_TRUE(demo.item->m_bDemo);
    EXPECT_EQ(demo.item->m_strSkip, "");
    auto scriptCommand = ParseOne<CScriptCommand>("<SCRIPT>");
    EXPECT_EQ(scriptCommand.item->m_strSrc, "");
    EXPECT_EQ(scriptCommand.item->m_strLabel, "");
    EXPECT_FALSE(scriptCommand.item->m_bGoto);
    auto map = ParseOne<CMapCommand>("<MAP>");
    EXPECT_EQ(map.item->m_nMap, 0);
    EXPECT_FALSE(map.item->m_bGoto);
    auto exp = ParseOne<CExpItem>("<EXP>");
    EXPECT_EQ(exp.item->m_strExp, "");
    EXPECT_FALSE(exp.item->m_bOutput);
}

// Where the Defaults test pins a value, the one given here differs from it, so an attribute that
// is not read shows up. VISIBLE=TRUE is the exception; the Flags test covers its false side. Keep
// this in mind when changing a default.
TEST(ScriptTags, EveryAttributeIsRead) {
    auto img = ParseOne<CImgCommand>(
        "<IMG SRC=a.png CLICK=m.png EFFECT=MASK_NEGATIVE TIME=\"t*2\" PLACE=PERSON3 PRIORITY=TEXT X=-5 Y=y "
        "ZOOM=150 FLIP_X=ON LOOP=ON ASYNC=ON THUMBNAIL=ON MASK=r.png MASK_GRADATION=12abc>");
    ASSERT_NE(img.item, nullptr);
    const CImgCommand& i = *img.item;
    // The name comes back unchanged only while no base folder is in force, which is why the path
    // test at the end puts the previous one back.
    EXPECT_EQ(i.m_strSrc, "a.png");
    EXPECT_EQ(i.m_strClick, "m.png");
    // The last index of the 20 image effect names.
    EXPECT_EQ(i.m_nEffect, 19);
    EXPECT_EQ(i.m_strTime, "t*2");
    EXPECT_EQ(i.m_nPlace, 3);
    EXPECT_EQ(i.m_nPriority, 2);
    EXPECT_EQ(i.m_strX, "-5");
    EXPECT_EQ(i.m_strY, "y");
    EXPECT_EQ(i.m_strZoom, "150");
    EXPECT_TRUE(i.m_bFlipX && i.m_bLoop && i.m_bAsync && i.m_bThumbnail);
    EXPECT_EQ(i.m_strMask, "r.png");
    // The number is read up to the first character that is not a digit: "12abc" gives 12.
    EXPECT_EQ(i.m_nMaskGradation, 12);

    auto window = ParseOne<CWindowCommand>(
        "<WINDOW VISIBLE=TRUE NAME=$hero IMAGE=f1.png IMAGE2=f2.png SPEAK=PERSON12 SPEAK_ID=7 TYPE=1>");
    ASSERT_NE(window.item, nullptr);
    EXPECT_TRUE(window.item->m_bVisible);
    EXPECT_EQ(window.item->m_strName, "$hero");
    EXPECT_EQ(window.item->m_strImage, "f1.png");
    EXPECT_EQ(window.item->m_strImage2, "f2.png");
    // All the digits after PERSON count, so PERSON12 is 12 and not 1.
    EXPECT_EQ(window.item->m_nSpeak, 12);
    EXPECT_EQ(window.item->m_nSpeakId, 7);
    EXPECT_EQ(window.item->m_nType, 1);

    auto sound = ParseOne<CSoundCommand>("<SOUND SRC=a.ogg LOOP=ON WAIT=ON CHANNEL=3 TIME=30 VOLUME=50+a>");
    ASSERT_NE(sound.item, nullptr);
    EXPECT_EQ(sound.item->m_strSrc, "a.ogg");
    EXPECT_TRUE(sound.item->m_bLoop && sound.item->m_bWait);
    EXPECT_EQ(sound.item->m_nChannel, 3);
    EXPECT_EQ(sound.item->m_strTime, "30");
    EXPECT_EQ(sound.item->m_strVolume, "50+a");

    auto screen = ParseOne<CScreenCommand>("<SCREEN EFFECT=RIPPLE DIR=OUT TIME=45 COLOR=#FF8080 PLACE=BG LEVEL=HIGH>");
    ASSERT_NE(screen.item, nullptr);
    EXPECT_EQ(screen.item->m_nEffect, 30);
    EXPECT_EQ(screen.item->m_nDir, 1);
    EXPECT_EQ(screen.item->m_strTime, "45");
    EXPECT_EQ(screen.item->m_nEffectColor, 0xFF8080);
    EXPECT_EQ(screen.item->m_nPlace, 0);
    EXPECT_EQ(screen.item->m_nLevel, 2);
    // The command's own COLOR is not the text colour of the item.
    EXPECT_EQ(screen.item->m_nColor, -1);

    auto scroll = ParseOne<CScrollCommand>(
        "<SCROLL PLACE=PERSON1 TIME=60 OFFSETX=10 OFFSETY=-10 ZOOMX=5 ZOOMY=6 ROTATE=90 LOOP=ON>");
    ASSERT_NE(scroll.item, nullptr);
    EXPECT_EQ(scroll.item->m_nPlace, 1);
    EXPECT_EQ(scroll.item->m_strTime, "60");
    EXPECT_EQ(scroll.item->m_strOffsetX, "10");
    EXPECT_EQ(scroll.item->m_strOffsetY, "-10");
    EXPECT_EQ(scroll.item->m_strZoomX, "5");
    EXPECT_EQ(scroll.item->m_strZoomY, "6");
    EXPECT_EQ(scroll.item->m_strRotate, "90");
    EXPECT_TRUE(scroll.item->m_bLoop);

    auto date = ParseOne<CDateCommand>("<DATE YEAR=1999 MONTH=12 DAY=31 HOUR=23 MINUTE=59 SCREEN=TRUE BG=d.png>");
    ASSERT_NE(date.item, nullptr);
    EXPECT_EQ(date.item->m_nYear, 1999);
    EXPECT_EQ(date.item->m_nMonth, 12);
    EXPECT_EQ(date.item->m_nDay, 31);
    EXPECT_EQ(date.item->m_nHour, 23);
    EXPECT_EQ(date.item->m_nMinute, 59);
    EXPECT_TRUE(date.item->m_bScreen);
    EXPECT_EQ(date.item->m_strBg, "d.png");

    auto scriptCommand = ParseOne<CScriptCommand>("<SCRIPT SRC=b.adv LABEL=start GOTO=ON>");
    EXPECT_EQ(scriptCommand.item->m_strSrc, "b.adv");
    EXPECT_EQ(scriptCommand.item->m_strLabel, "start");
    EXPECT_TRUE(scriptCommand.item->m_bGoto);
    auto map = ParseOne<CMapCommand>("<MAP SRC=m.csv MAP=2 BGM=m.ogg GOTO=ON>");
    EXPECT_EQ(map.item->m_strSrc, "m.csv");
    EXPECT_EQ(map.item->m_nMap, 2);
    EXPECT_EQ(map.item->m_strBgm, "m.ogg");
    EXPECT_TRUE(map.item->m_bGoto);
    auto demo = ParseOne<CDemoCommand>("<DEMO DEMO=FALSE SKIP=end>");
    EXPECT_FALSE(demo.item->m_bDemo);
    EXPECT_EQ(demo.item->m_strSkip, "end");
    EXPECT_EQ(ParseOne<CJumpCommand>("<JUMP LABEL=ラベル>").item->m_strLabel, "ラベル");
    // The quotes hold a value with a blank together as one attribute and are not part of the
    // value, as in the SYSTEM command below.
    EXPECT_EQ(ParseOne<CSaveTitleCommand>("<SAVETITLE TITLE=\"第一章 始まり\">").item->m_strTitle, "第一章 始まり");
    EXPECT_EQ(ParseOne<CSystemCommand>("<SYSTEM COMMAND=\"SETFLAG a 1\">").item->m_strCommand, "SETFLAG a 1");
    EXPECT_EQ(ParseOne<CSelectScreenCommand>("<SELECT_SCREEN SCREEN=s.scn>").item->m_strScreen, "s.scn");
    EXPECT_EQ(ParseOne<CMovieCommand>("<MOVIE SRC=op.mpg>").item->m_strSrc, "op.mpg");
    EXPECT_EQ(ParseOne<CColorMapCommand>("<COLORMAP EFFECT=SEPIA>").item->m_nEffect, 2);
    EXPECT_FALSE(ParseOne<CDateWindowCommand>("<DATE_WINDOW VISIBLE=FALSE>").item->m_bVisible);
    auto ruby = ParseOne<CRubyItem>("<RUBY TEXT=; RUBY=x>");
    // A lone semicolon is an ordinary value inside a tag, and it becomes the item's text.
    EXPECT_EQ(ruby.item->GetText(), ";");
    auto keyword = ParseOne<CKeywordItem>("<KEYWORD KEYWORD=;>");
    EXPECT_EQ(keyword.item->GetText(), ";");
}

// Flags are true only for their exact word; a TRUE flag given as ON (or
// the reverse) is false.
TEST(ScriptTags, Flags) {
    struct Case {
        // The text put after the attribute's name, equals sign included. "" leaves the attribute
        // out and so shows the default; "=" gives it with an empty value, which is false even
        // where the default is true.
        const char* attribute;  // "" for absent
        bool flagOn;            // IMG LOOP: flag ON, default false
        bool cursor;            // KEYWAIT CURSOR: flag ON, default true
        bool visible;           // WINDOW VISIBLE: flag TRUE, default true
    };
    // Matching is exact: lower case fails, and so does "ON " in quotes, because its trailing blank
    // is kept. Only the first row, without the attribute, reaches the defaults.
    const std::vector<Case> cases = {
        {"", false, true, true},         {"=ON", true, true, false},     {"=on", false, false, false},
        {"=TRUE", false, false, true},   {"=true", false, false, false}, {"=OFF", false, false, false},
        {"=FALSE", false, false, false}, {"=", false, false, false},     {"=\"ON \"", false, false, false},
    };
    for (const Case& c : cases) {
        std::string value = c.attribute;
        // For "=ON" this builds <IMG LOOP=ON>, for "" just <IMG>. The other two tags are built the
        // same way, so a single row tests an ON flag of either default and a TRUE flag.
        auto img = ParseOne<CImgCommand>("<IMG" + (value.empty() ? "" : " LOOP" + value) + ">");
        auto key = ParseOne<CKeyWaitCommand>("<KEYWAIT" + (value.empty() ? "" : " CURSOR" + value) + ">");
        auto window = ParseOne<CWindowCommand>("<WINDOW" + (value.empty() ? "" : " VISIBLE" + value) + ">");
        ASSERT_TRUE(img.item && key.item && window.item) << value;
        EXPECT_EQ(img.item->m_bLoop, c.flagOn) << value;
        EXPECT_EQ(key.item->m_bCursor, c.cursor) << value;
        EXPECT_EQ(window.item->m_bVisible, c.visible) << value;
    }
    EXPECT_TRUE(ParseOne<CExpItem>("<EXP EXP=a OUTPUT=ON>").item->m_bOutput);
    EXPECT_FALSE(ParseOne<CExpItem>("<EXP EXP=a OUTPUT=TRUE>").item->m_bOutput);
    EXPECT_FALSE(ParseOne<CDateCommand>("<DATE SCREEN=ON>").item->m_bScreen);
    // The default of DEMO is true, so this false comes from the wrong word ON; OUTPUT is an ON
    // flag, SCREEN and DEMO are TRUE flags.
    EXPECT_FALSE(ParseOne<CDemoCommand>("<DEMO DEMO=ON>").item->m_bDemo);
}

TEST(ScriptTags, NameTables) {
    // An effect's number is its index in the table, so inserting a name in the middle shifts those
    // after it. The named constants must move along: SNOW is 32 and SAKURA 33, the last of 34.
    EXPECT_EQ(std::size(IMG_EFFECT_NAMES), 20u);
    EXPECT_EQ(std::size(SCREEN_EFFECT_NAMES), 34u);
    EXPECT_STREQ(SCREEN_EFFECT_NAMES[SCREEN_EFFECT_SNOW], "SNOW");
    EXPECT_STREQ(SCREEN_EFFECT_NAMES[SCREEN_EFFECT_SAKURA], "SAKURA");
    // The last equal name wins; no match is -1.
    const char* const names[] = {"A", "B", "A"};
    EXPECT_EQ(attr::FindName(names, "A"), 2);
    EXPECT_EQ(attr::FindName(names, "a"), -1);

    struct Case {
        const char* tag;
        std::function<int(const CLineItem*)> get;
        int expected;
    };
    // These getters cast without a check, and the loop below asks only for some CLineItem. Each
    // row must therefore pair its tag with a getter for the class that tag makes.
    auto imgEffect = [](const CLineItem* i) { return static_cast<const CImgCommand*>(i)->m_nEffect; };
    auto priority = [](const CLineItem* i) { return static_cast<const CImgCommand*>(i)->m_nPriority; };
    auto effect = [](const CLineItem* i) { return static_cast<const CScreenCommand*>(i)->m_nEffect; };
    auto level = [](const CLineItem* i) { return static_cast<const CScreenCommand*>(i)->m_nLevel; };
    auto dir = [](const CLineItem* i) { return static_cast<const CScreenCommand*>(i)->m_nDir; };
    auto exitType = [](const CLineItem* i) { return static_cast<const CExitCommand*>(i)->m_nType; };
    auto colormap = [](const CLineItem* i) { return static_cast<const CColorMapCommand*>(i)->m_nEffect; };
    // An unknown name falls back to a default, and tables are separate per tag: WIPE_SPOT is 14
    // for SCREEN but 0 for IMG. PRIORITY takes names, not numbers: TEXT gives 2, "2" gives 0.
    // SNOW_LOW is SNOW with level 0; a valid LEVEL overrides that in either attribute order, while
    // the unknown MAX leaves the 0 standing.
    const std::vector<Case> cases = {
        {"<IMG EFFECT=FADE>", imgEffect, 1},
        {"<IMG EFFECT=SCALE_UP>", imgEffect, 6},
        {"<IMG EFFECT=BLIND_RIGHT>", imgEffect, 17},
        {"<IMG EFFECT=fade>", imgEffect, 0},
        {"<IMG EFFECT=WIPE_SPOT>", imgEffect, 0},
        {"<IMG PRIORITY=1>", priority, 1},
        {"<IMG PRIORITY=TEXT>", priority, 2},
        {"<IMG PRIORITY=2>", priority, 0},
        {"<SCREEN EFFECT=WIPE_SPOT>", effect, 14},
        {"<SCREEN EFFECT=VIBRATION_RAND>", effect, 25},
        {"<SCREEN EFFECT=SNOW>", effect, 32},
        {"<SCREEN EFFECT=SNOW>", level, 1},
        {"<SCREEN EFFECT=snow>", effect, 0},
        {"<SCREEN EFFECT=SNOW_LOW>", effect, 32},
        {"<SCREEN EFFECT=SNOW_LOW>", level, 0},
        {"<SCREEN EFFECT=SAKURA_LOW>", effect, 33},
        {"<SCREEN EFFECT=SAKURA_LOW>", level, 0},
        {"<SCREEN EFFECT=SNOW_LOW LEVEL=HIGH>", level, 2},
        {"<SCREEN LEVEL=HIGH EFFECT=SNOW_LOW>", level, 2},
        {"<SCREEN EFFECT=SNOW_LOW LEVEL=MAX>", level, 0},
        {"<SCREEN LEVEL=LOW>", level, 0},
        {"<SCREEN LEVEL=normal>", level, 1},
        {"<SCREEN DIR=OUT>", dir, 1},
        {"<SCREEN DIR=out>", dir, 0},
        {"<SCREEN DIR=UP>", dir, 0},
        {"<EXIT TYPE=MAP>", exitType, 1},
        {"<EXIT TYPE=SCRIPT>", exitType, 2},
        {"<EXIT TYPE=GAME>", exitType, 0},
        {"<EXIT TYPE=ALL>", exitType, 0},
        {"<COLORMAP EFFECT=NEGATIVE>", colormap, 3},
        {"<COLORMAP EFFECT=MONOCHROME>", colormap, 1},
        {"<COLORMAP EFFECT=BLUR>", colormap, 0},
    };
    for (const Case& c : cases) {
        auto p = ParseOne<CLineItem>(c.tag);
        ASSERT_NE(p.item, nullptr) << c.tag;
        EXPECT_EQ(c.get(p.item), c.expected) << c.tag;
    }
}

TEST(ScriptTags, LayersIntegersAndColours) {
    struct Case {
        const char* tag;
        // A pointer to a member, so rows can check different fields of the same command; the loop
        // applies it to the parsed item.
        int CScreenCommand::*field;
        int expected;
    };
    // PERSON without digits gives 0, the same as BG; a name in the wrong case or an empty one
    // gives -1. Colours are hexadecimal with #, 0x or no prefix, and "zz" gives 0. Of nine digits
    // the last eight remain: 123456789 becomes 0x23456789, the low 32 bits.
    const std::vector<Case> cases = {
        {"<SCREEN PLACE=BG>", &CScreenCommand::m_nPlace, 0},
        {"<SCREEN PLACE=PERSON6>", &CScreenCommand::m_nPlace, 6},
        {"<SCREEN PLACE=PERSON>", &CScreenCommand::m_nPlace, 0},
        {"<SCREEN PLACE=person1>", &CScreenCommand::m_nPlace, -1},
        {"<SCREEN PLACE=bg>", &CScreenCommand::m_nPlace, -1},
        {"<SCREEN PLACE=>", &CScreenCommand::m_nPlace, -1},
        {"<SCREEN COLOR=FF8080>", &CScreenCommand::m_nEffectColor, 0xFF8080},
        {"<SCREEN COLOR=0xff8080>", &CScreenCommand::m_nEffectColor, 0xFF8080},
        {"<SCREEN COLOR=zz>", &CScreenCommand::m_nEffectColor, 0},
        {"<SCREEN COLOR=123456789>", &CScreenCommand::m_nEffectColor, 0x23456789},
    };
    for (const Case& c : cases) {
        auto p = ParseOne<CScreenCommand>(c.tag);
        ASSERT_NE(p.item, nullptr) << c.tag;
        EXPECT_EQ(p.item->*c.field, c.expected) << c.tag;
    }
    // Leading blanks are skipped and reading stops at the x. With no digit at all, as in the next
    // line, the result is 0.
    EXPECT_EQ(ParseOne<CSoundCommand>("<SOUND CHANNEL=\" 4x\">").item->m_nChannel, 4);
    EXPECT_EQ(ParseOne<CSoundCommand>("<SOUND CHANNEL=x>").item->m_nChannel, 0);
    // A number too large for an int is held at the largest one instead of wrapping round.
    EXPECT_EQ(ParseOne<CDateCommand>("<DATE YEAR=99999999999>").item->m_nYear, 2147483647);
    EXPECT_EQ(ParseOne<CWindowCommand>("<WINDOW SPEAK=BG>").item->m_nSpeak, 0);
    EXPECT_EQ(ParseOne<CWindowCommand>("<WINDOW SPEAK=NONE>").item->m_nSpeak, -1);
}

// Paths are resolved once, while the script is read, against the base
// folder that its loader set to the script's own folder.
TEST(ScriptTags, PathsAreResolvedAgainstTheBaseFolder) {
    // The base is given as the path of a script file, of which only the folder scenario\sub
    // counts. It is shared by everything parsed from now on, so the old value is kept for the end
    // of the test.
    std::string previous = SetBaseFolder("scenario\\sub\\a.adv");
    struct Case {
        const char* tag;
        // Returns a string by value, so that a getter can also join two members and check both in
        // one row.
        std::function<std::string(const CLineItem*)> get;
        std::string expected;
    };
    auto src = [](const CLineItem* i) { return static_cast<const CImgCommand*>(i)->m_strSrc; };
    // Each .. removes one folder and stops at the root: three of them from scenario\sub still give
    // a.png. In code page 932 the second byte of 表 and ソ equals a backslash, so splitting by bytes
    // would break that path. An empty source stays empty instead of becoming the folder. NAME and
    // LABEL are not paths and stay as written, even when they look like file names.
    const std::vector<Case> cases = {
        {"<IMG SRC=bg.png>", src, "scenario\\sub\\bg.png"},
        {"<IMG SRC=..\\bg\\a.png>", src, "scenario\\bg\\a.png"},
        {"<IMG SRC=..\\..\\..\\a.png>", src, "a.png"},
        {"<IMG SRC=表\\ソ.png>", src, "scenario\\sub\\表\\ソ.png"},
        {"<IMG SRC=>", src, ""},
        {"<IMG>", src, ""},
        {"<IMG CLICK=c.png>", [](const CLineItem* i) { return static_cast<const CImgCommand*>(i)->m_strClick; },
         "scenario\\sub\\c.png"},
        {"<IMG MASK=m.png>", [](const CLineItem* i) { return static_cast<const CImgCommand*>(i)->m_strMask; },
         "scenario\\sub\\m.png"},
        {"<WINDOW IMAGE=f.png>", [](const CLineItem* i) { return static_cast<const CWindowCommand*>(i)->m_strImage; },
         "scenario\\sub\\f.png"},
        {"<WINDOW IMAGE2=g.png>", [](const CLineItem* i) { return static_cast<const CWindowCommand*>(i)->m_strImage2; },
         "scenario\\sub\\g.png"},
        {"<WINDOW NAME=n.png>", [](const CLineItem* i) { return static_cast<const CWindowCommand*>(i)->m_strName; },
         "n.png"},
        {"<SELECT_SCREEN SCREEN=s.scn>",
         [](const CLineItem* i) { return static_cast<const CSelectScreenCommand*>(i)->m_strScreen; },
         "scenario\\sub\\s.scn"},
        {"<SOUND SRC=..\\bgm\\a.ogg>",
         [](const CLineItem* i) { return static_cast<const CSoundCommand*>(i)->m_strSrc; }, "scenario\\bgm\\a.ogg"},
        {"<MOVIE SRC=op.mpg>", [](const CLineItem* i) { return static_cast<const CMovieCommand*>(i)->m_strSrc; },
         "scenario\\sub\\op.mpg"},
        {"<SCRIPT SRC=b.adv LABEL=x.adv>",
         [](const CLineItem* i) {
             auto* s = static_cast<const CScriptCommand*>(i);
             // The label x.adv must come back without the folder, next to a source that has it.
             return s->m_strSrc + "|" + s->m_strLabel;
         },
         "scenario\\sub\\b.adv|x.adv"},
        {"<MAP SRC=m.csv BGM=m.ogg>",
         [](const CLineItem* i) {
             auto* m = static_cast<const CMapCommand*>(i);
             return m->m_strSrc + "|" + m->m_strBgm;
         },
         "scenario\\sub\\m.csv|scenario\\sub\\m.ogg"},
        {"<DATE BG=d.png>", [](const CLineItem* i) { return static_cast<const CDateCommand*>(i)->m_strBg; },
         "scenario\\sub\\d.png"},
    };
    for (const Case& c : cases) {
        auto p = ParseOne<CLineItem>(c.tag);
        ASSERT_NE(p.item, nullptr) << c.tag;
        EXPECT_EQ(c.get(p.item), c.expected) << c.tag;
    }
    // Without this, tests run later in the same process would get scenario\sub in front of their
    // file names.
    SetBaseFolder(previous);
}

}  // namespace
