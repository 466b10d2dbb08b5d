// Rows and items as containers: insertion, deletion, ownership and layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "script/Commands.h"
#include "script/ScriptDump.h"

namespace {

// An item that tells when it is deleted.
class CProbeItem : public CLineItem {
public:
    // The destructor writes through this pointer, so the counter must be declared before the row
    // that holds the probe: locals die in reverse order.
    explicit CProbeItem(int* deleted) : m_pDeleted(deleted) {}
    ~CProbeItem() override { ++*m_pDeleted; }
    CSize GetExtent() const override { return {10, 30}; }
    int* m_pDeleted;
};

TEST(ScriptData, TextLineItems) {
    int deleted = 0;
    CTextLine line;
    EXPECT_TRUE(line.InsertItem(0, std::make_unique<CCharItem>('b')));
    EXPECT_TRUE(line.InsertItem(0, std::make_unique<CCharItem>('a')));
    // An index past the end or below zero appends: the probe lands at 2 and 'c' at 3, while the
    // second insert at 0 pushed 'b' behind 'a'.
    EXPECT_TRUE(line.InsertItem(99, std::make_unique<CProbeItem>(&deleted)));
    EXPECT_TRUE(line.InsertItem(-1, std::make_unique<CCharItem>('c')));
    ASSERT_EQ(line.GetItemCount(), 4);
    EXPECT_EQ(line.GetItem(0)->GetText(), "a");
    EXPECT_EQ(line.GetItem(1)->GetText(), "b");
    EXPECT_EQ(line.GetItem(3)->GetText(), "c");
    EXPECT_EQ(line.GetItem(4), nullptr);
    EXPECT_EQ(line.GetItem(-1), nullptr);

    // Detaching hands the item to the caller alive, and the later items close up. Put back at 1,
    // the probe is what DeleteItem(1) destroys.
    std::unique_ptr<CLineItem> probe = line.DetachItem(2);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(line.GetItemCount(), 3);
    EXPECT_EQ(line.DetachItem(3), nullptr);
    line.InsertItem(1, std::move(probe));
    line.DeleteItem(1);
    EXPECT_EQ(deleted, 1);
    line.DeleteItem(7);
    EXPECT_EQ(line.GetItemCount(), 3);

    // Rows that take no items delete what they are given.
    CLoopRow loop{CAttributeMap()};
    // The probe is moved into the call, so a refusal still costs the caller the item: the counter
    // goes from 1 to 2.
    EXPECT_FALSE(loop.InsertItem(0, std::make_unique<CProbeItem>(&deleted)));
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(loop.DetachItem(0), nullptr);
    loop.DeleteItem(0);

    // A line deletes its items with it.
    {
        CTextLine owner;
        owner.InsertItem(0, std::make_unique<CProbeItem>(&deleted));
    }
    EXPECT_EQ(deleted, 3);
}

TEST(ScriptData, Rows) {
    CScriptData script;
    CAttributeMap attributes;
    attributes.Set("LABEL", "b");
    script.InsertRow(0, std::make_unique<CLabelRow>(attributes));
    attributes.Set("LABEL", "a");
    script.InsertRow(0, std::make_unique<CLabelRow>(attributes));
    script.InsertRow(99, std::make_unique<CTextLine>());
    ASSERT_EQ(script.GetSize(), 3);
    EXPECT_STREQ(script[0]->GetLabel(), "a");
    EXPECT_STREQ(script[1]->GetLabel(), "b");
    EXPECT_TRUE(script[2]->IsTextLine());
    EXPECT_EQ(script.GetAt(3), nullptr);
    EXPECT_EQ(script.GetAt(-1), nullptr);
    script.DeleteRow(0);
    EXPECT_STREQ(script[0]->GetLabel(), "b");
    script.DeleteRow(5);
    EXPECT_EQ(script.GetSize(), 2);
}

// The row index against walking the rows, on scripts of random depths
// (heads, closing rows, and depths a parser never makes), after changes.
TEST(ScriptData, IndexAgreesWithWalkingTheRows) {
    // The fixed seed and plain modulo, with no library distribution, give the same scripts
    // everywhere, so a failing round can be repeated.
    std::mt19937 random(99);
    for (int round = 0; round < 200; ++round) {
        CScriptData script;
        const int size = static_cast<int>(random() % 40);
        for (int r = 0; r < size; ++r) {
            auto row = std::make_unique<CTextLine>();
            const int pick = static_cast<int>(random() % 10);
            // Of ten picks, three open a block, three close one, one opens two levels and three
            // leave the depth alone, so sums can fall below zero and blocks can stay open.
            row->m_nDepth = pick < 3 ? 1 : pick < 6 ? -1 : pick == 6 ? 2 : 0;
            script.InsertRow(r, std::move(row));
        }
        for (int change = 0; change < 3; ++change) {
            // sums[k] is the depth before row k, with one entry more than there are rows: depths
            // 1, 0, -1 give 0, 1, 1, 0.
            std::vector<int> sums(1, 0);
            for (int r = 0; r < size; ++r) sums.push_back(sums.back() + script[r]->m_nDepth);
            for (int k = 0; k <= size; ++k) {
                ASSERT_EQ(script.DepthBefore(k), sums[k]);
                // Walks back to the nearest row with a lower sum than k. With sums 0, 1, 1, 0, k=2
                // passes row 1 and stops at 0, while k=3 finds none and ends at -1.
                int head = k - 1;
                while (head >= 0 && sums[head] >= sums[k]) --head;
                ASSERT_EQ(script.EnclosingHead(k), head) << k;
                for (int last = k; last <= size; ++last)
                    ASSERT_EQ(script.LeastDepthBefore(k, last),
                              *std::min_element(sums.begin() + k, sums.begin() + last + 1));
            }
            // Heads outside the script count as depth 0, so their walk ends at h + 1. That is
            // capped at size but not at zero: h=-2 must give -1.
            for (int h = -2; h < size + 2; ++h) {
                // The walk the block skipping did before the index.
                int depth = script.GetAt(h) ? script[h]->m_nDepth : 0;
                // With depths 1, 0, -1 and h=0 the depth returns to 0 after row 2, which gives 3;
                // a block left open runs to size.
                int row = h + 1;
                while (depth > 0 && row < size) depth += script[row++]->m_nDepth;
                ASSERT_EQ(script.RowAfterBlock(h), std::min(row, size)) << h;
            }
            // A change in place is announced; the next questions see it.
            if (size > 0) {
                script[static_cast<int>(random() % size)]->m_nDepth = static_cast<int>(random() % 3) - 1;
                script.InvalidateIndex();
            }
        }
    }
}

TEST(ScriptData, LabelsFollowInsertedAndDeletedRows) {
    CScriptData script;
    CAttributeMap attributes;
    auto label = [&](const char* name) {
        attributes.Set("LABEL", name);
        return std::make_unique<CLabelRow>(attributes);
    };
    script.InsertRow(99, std::make_unique<CTextLine>());
    script.InsertRow(99, label("x"));
    script.InsertRow(99, label("y"));
    script.InsertRow(99, label("x"));  // a duplicate: the first one counts
    EXPECT_EQ(script.FindLabel("x"), 1);
    EXPECT_EQ(script.FindLabel("y"), 2);
    EXPECT_EQ(script.FindLabel(""), 0);  // the first row without a label
    EXPECT_EQ(script.FindLabel("z"), -1);
    // The view is two characters long, so labels have to be compared by full length; stopping at
    // the zero character would find "x".
    EXPECT_EQ(script.FindLabel(std::string_view("x\0", 2)), -1);
    // The rows become y, text, x, y, x: the answers for "x" and "" move up by one, and "y" gets a
    // new first row.
    script.InsertRow(0, label("y"));  // asked before: the index follows
    EXPECT_EQ(script.FindLabel("y"), 0);
    EXPECT_EQ(script.FindLabel("x"), 2);
    EXPECT_EQ(script.FindLabel(""), 1);
    script.DeleteRow(2);
    EXPECT_EQ(script.FindLabel("x"), 3);
    script.DeleteRow(0);
    EXPECT_EQ(script.FindLabel("y"), 1);
    EXPECT_EQ(script.FindLabel(""), 0);
    // After the deletions row 1 is the remaining "y". The static_cast checks nothing, so this must
    // be a label row, and a direct write to the member bypasses InsertRow and DeleteRow.
    static_cast<CLabelRow*>(script[1])->m_strLabel = "w";  // edited in place
    script.InvalidateIndex();
    EXPECT_EQ(script.FindLabel("w"), 1);
    EXPECT_EQ(script.FindLabel("y"), -1);
}

TEST(ScriptData, Layout) {
    // Characters have no extent; a tab reaches the next multiple of 32.
    CTabItem tab;
    // A position already on a stop moves a full 32, not 0; 70 is 6 past 64 and needs 26.
    for (auto [x, width] : std::vector<std::pair<int, int>>{{0, 32}, {1, 31}, {31, 1}, {32, 32}, {70, 26}}) {
        tab.SetPosition(x);
        EXPECT_EQ(tab.GetExtent(), (CSize{width, 20})) << x;
    }
    auto script = ParseScriptText("ab\tc\n\n<WAIT TIME=1>\t\n<SELECT>");
    ASSERT_EQ(script->GetSize(), 5);
    ASSERT_GE(script->GetAt(2)->GetItemCount(), 1);
    CScriptRow* text = script->GetAt(0);
    text->RecalcLayout();
    // The tab supplies 32 and the row adds 8; the three characters add nothing.
    EXPECT_EQ(text->GetExtent(), (CSize{40, 20}));
    CScriptRow* empty = script->GetAt(1);
    empty->RecalcLayout();
    EXPECT_EQ(empty->GetExtent(), (CSize{8, 24}));
    CScriptRow* command = script->GetAt(2);
    command->RecalcLayout();
    CSize box = command->GetItem(0)->GetExtent();
    // The tab starts where the command's box ends, so its width depends on the box: one 40 wide
    // would leave 24.
    int tabWidth = 32 - box.cx % 32;
    EXPECT_EQ(command->GetExtent(), (CSize{box.cx + tabWidth + 8, box.cy}));
    EXPECT_EQ(script->GetAt(3)->GetExtent(), (CSize{0, 24}));

    // An item taller than the rest sets the height.
    int deleted = 0;
    CTextLine line;
    line.InsertItem(0, std::make_unique<CProbeItem>(&deleted));
    line.RecalcLayout();
    EXPECT_EQ(line.GetExtent(), (CSize{18, 30}));
}

// What the engine reads of the items: the comment mark and the look-ahead.
TEST(ScriptData, ItemTextAndCharacters) {
    auto script = ParseScriptText("a\t;<RUBY TEXT=; RUBY=x><KEYWORD KEYWORD=;><EXP EXP=1><WAIT>");
    ASSERT_EQ(script->GetSize(), 1);
    const CScriptRow* row = script->GetAt(0);
    ASSERT_EQ(row->GetItemCount(), 7);
    struct Expect {
        const char* text;
        bool character;
    };
    // Text alone does not tell a typed semicolon from one inside a RUBY or KEYWORD tag;
    // IsCharacter does. The tab counts as a character though its text is empty.
    const Expect expected[] = {{"a", true},  {"", true},  {";", true}, {";", false},
                               {";", false}, {"", false}, {"", false}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(row->GetItem(i)->GetText(), expected[i].text) << i;
        EXPECT_EQ(row->GetItem(i)->IsCharacter(), expected[i].character) << i;
    }
    EXPECT_EQ(row->GetItem(1)->m_nFontSize, 100);
    EXPECT_EQ(row->GetItem(1)->m_nColor, -1);
    EXPECT_EQ(row->GetBlockKind(), 0);
    EXPECT_TRUE(row->IsTextLine());
    EXPECT_STREQ(row->GetLabel(), "");
}

}  // namespace
