// The evaluator against a table of texts: precedence, the tokeniser's quirks
// that scripts may rely on, Shift-JIS names, lazy operands, wrapping and
// division by zero.
#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/Random.h"
#include "engine/Expression.h"
#include "engine/VariableStore.h"

namespace {

using Vars = std::map<std::string, int>;

struct Case {
    const char* text;
    Vars before;
    int expected;
    Vars after;  // variables checked afterwards
    int def = -999;
};

TEST(Expression, Table) {
    const std::vector<Case> cases = {
        // Precedence and association.
        {"1+2*3", {}, 7, {}},
        {"(1+2)*3", {}, 9, {}},
        {"1 << 2 + 1", {}, 5, {}},  // << and + share a precedence, left to right
        {"10-3-2", {}, 5, {}},
        {"2*3%4", {}, 2, {}},
        {"1 + 2 == 3", {}, 1, {}},
        {"1 < 2 == 1", {}, 1, {}},      // < binds tighter than ==
        {"6 & 3 ^ 5 | 8", {}, 15, {}},  // & then ^ then |
        {"1 | 2 ^ 3", {}, 1, {}},       // ^ before |: (1 | 2) ^ 3 would be 0
        {"1 || 0 && 0", {}, 1, {}},
        {"a = b = 3", {}, 3, {{"a", 3}, {"b", 3}}},
        {"a += b *= 2", {{"a", 1}, {"b", 5}}, 11, {{"a", 11}, {"b", 10}}},
        {"((2))", {}, 2, {}},
        {"(1+2", {}, 3, {}},    // a leftover "(" does nothing
        {"1+2)*3", {}, 9, {}},  // a stray ")" empties the stack
        // Unary operators.
        {"-5", {}, -5, {}},
        {"- - 5", {}, -5, {}},  // the first minus finds no operand and is dropped
        {"--5", {}, 4, {}},     // prefix decrement of a number
        {"!0", {}, 1, {}},
        {"!7", {}, 0, {}},
        {"~0", {}, -1, {}},
        {"-a * 2", {{"a", 3}}, -6, {}},
        {"2 * -a", {{"a", 3}}, -6, {}},
        {"x++", {{"x", 4}}, 4, {{"x", 5}}},
        {"++x", {{"x", 4}}, 5, {{"x", 5}}},
        {"x--", {{"x", 4}}, 4, {{"x", 3}}},
        {"--x", {{"x", 4}}, 3, {{"x", 3}}},
        {"x++ + x", {{"x", 4}}, 9, {{"x", 5}}},  // operands are read when used
        {"a ++ b", {{"a", 1}, {"b", 7}}, 7, {{"a", 1}, {"b", 8}}},
        {"0 && x++", {{"x", 1}}, 0, {{"x", 2}}},  // no short circuit
        // Comparisons.
        {"3 == 3", {}, 1, {}},
        {"3 != 3", {}, 0, {}},
        {"2 <= 2", {}, 1, {}},
        {"2 >= 3", {}, 0, {}},
        {"2 < 3", {}, 1, {}},
        {"2 > 3", {}, 0, {}},
        {"unset == 2", {}, 0, {}},
        {"unset == 0", {}, 1, {}},
        {"FLAG==1&&COUNT<3", {{"FLAG", 1}, {"COUNT", 2}}, 1, {}},
        // Tokeniser quirks.
        {"a=-1", {{"a", 9}}, 1, {{"a", 9}}},  // "=-" is no operator: an unset variable
        {"a = -1", {{"a", 9}}, -1, {{"a", -1}}},
        {"HP==-1", {{"HP", 5}}, 1, {}},
        {"3 4", {}, 4, {}},
        {"5 +", {}, -999, {}},  // the lone operand goes with its operator
        {"12ab", {}, 12, {}},
        {"007", {}, 7, {}},
        {"", {}, -999, {}},
        {" \t\r\n", {}, -999, {}},
        {"()", {}, -999, {}},
        {"*", {}, 0, {}},  // a prefix "(*)" is no operator: a variable
        {"(a) = 3", {}, 3, {{"a", 3}}},
        {"(a+0) = 3", {{"a", 1}}, 3, {{"a", 1}}},
        {"5 = 3", {}, 3, {}},
        // Shift-JIS names whose trail bytes are operator characters.
        {"ポ+1", {{"ポ", 2}}, 3, {}},   // 83 7C: '|'
        {"某*2", {{"某", 5}}, 10, {}},  // 96 5E: '^'
        {"ポ|某", {{"ポ", 2}, {"某", 5}}, 7, {}},
        {"ソ=4", {}, 4, {{"ソ", 4}}},   // 83 5C: '\\'
        {"カ(1)", {{"カ", 0}}, 1, {}},  // 83 4A then a parenthesis
        {"主人公-1", {{"主人公", 10}}, 9, {}},
        {"ア==ヂ", {{"ア", 1}}, 0, {}},    // 83 41 and 83 61 are different names
        {"x\x83", {{"x\x83", 6}}, 6, {}},  // a lone lead byte at the end
        // Wrapping and division.
        {"2147483647 + 1", {}, INT_MIN, {}},
        {"-2147483647 - 2", {}, INT_MAX, {}},
        {"65536 * 65536", {}, 0, {}},
        {"99999999999", {}, INT_MAX, {}},  // saturated like atoi
        {"1 << 33", {}, 2, {}},
        {"1 << -1", {}, INT_MIN, {}},
        {"-8 >> 1", {}, -4, {}},
        {"-7 / 2", {}, -3, {}},
        {"-7 % 2", {}, -1, {}},
        {"7 / 0", {}, 0, {}},
        {"7 % 0", {}, 0, {}},
        {"x /= 0", {{"x", 5}}, 0, {{"x", 0}}},
        {"x %= 0", {{"x", 5}}, 0, {{"x", 0}}},
        {"m / -1", {{"m", INT_MIN}}, INT_MIN, {}},
        {"-m", {{"m", INT_MIN}}, INT_MIN, {}},
        {"m--", {{"m", INT_MIN}}, INT_MIN, {{"m", INT_MAX}}},
        // Every assignment.
        {"x *= 3", {{"x", 5}}, 15, {{"x", 15}}},
        {"x /= 2", {{"x", 5}}, 2, {{"x", 2}}},
        {"x %= 3", {{"x", 5}}, 2, {{"x", 2}}},
        {"x += 3", {{"x", 5}}, 8, {{"x", 8}}},
        {"x -= 3", {{"x", 5}}, 2, {{"x", 2}}},
        {"x <<= 2", {{"x", 5}}, 20, {{"x", 20}}},
        {"x >>= 1", {{"x", 5}}, 2, {{"x", 2}}},
        {"x &= 6", {{"x", 5}}, 4, {{"x", 4}}},
        {"x |= 2", {{"x", 5}}, 7, {{"x", 7}}},
        {"x ^= 1", {{"x", 5}}, 4, {{"x", 4}}},
        {"x &&= 0", {{"x", 5}}, 0, {{"x", 0}}},
        {"x ||= 0", {{"x", 5}}, 1, {{"x", 1}}},
    };
    for (const Case& c : cases) {
        CVariableStore store;
        for (const auto& [name, value] : c.before) store.SetVariable(name, value);
        EXPECT_EQ(store.EvaluateExpression(c.text, c.def), c.expected) << c.text;
        for (const auto& [name, value] : c.after) EXPECT_EQ(store.GetVariable(name), value) << c.text << " / " << name;
    }
}

TEST(Expression, RandGivesZeroToBelowItsOperand) {
    rnd::Seed(12345);
    CVariableStore store;
    std::vector<int> seen(7, 0);
    for (int k = 0; k < 2000; ++k) {
        int v = store.EvaluateExpression("rand 6 + 1", 0);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        ++seen[v];
    }
    for (int v = 1; v <= 6; ++v) EXPECT_GT(seen[v], 0) << v;
    // A large operand keeps its range (no 32-bit overflow in v * rand).
    for (int k = 0; k < 200; ++k) {
        int v = store.EvaluateExpression("rand 1000000000", 0);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 1000000000);
    }
    EXPECT_EQ(store.EvaluateExpression("rand 0", 5), 0);
    EXPECT_EQ(store.EvaluateExpression("rand", 5), 5);  // no operand: dropped
}

TEST(Expression, NothingIsCreatedByReading) {
    CVariableStore store;
    EXPECT_EQ(store.EvaluateExpression("a + b == 0", 0), 1);
    EXPECT_TRUE(store.m_mapIntVars.empty());
    EXPECT_EQ(store.EvaluateExpression(static_cast<const char*>(nullptr), 3), 3);
}

TEST(Expression, OperatorTableRows) {
    // The row is the operator's identity; spot-check the table's shape.
    EXPECT_STREQ(EXPR_OPERATORS[0].text, "(");
    EXPECT_EQ(EXPR_OPERATORS[0].prec, 13);
    EXPECT_STREQ(EXPR_OPERATORS[25].text, "||");
    EXPECT_STREQ(EXPR_OPERATORS[38].text, "=");
    EXPECT_STREQ(EXPR_OPERATORS[39].text, "rand");
    for (int r = 26; r <= 38; ++r) EXPECT_EQ(EXPR_OPERATORS[r].prec, 12) << r;
}

// ---------------------------------------------------------------------------
// The cached programs against reading the text every time.

// Texts made of the tokens scripts use, in any order: the two paths must
// agree on every result and every variable, well-formed or not.
TEST(ExpressionCache, ProgramsAgreeWithTheTextReadEveryTime) {
    static const char* const kTokens[] = {
        "a",  "b",  "x", "霧島", "12",  "0",  "7",  "rand", "(",  ")",  "+",  "-",   "*",  "/",   "%",  "<<",
        ">>", "&",  "|", "^",    "==",  "!=", "<=", ">=",   "<",  ">",  "&&", "||",  "=",  "+=",  "-=", "*=",
        "++", "--", "!", "~",    "&&=", "%=", " ",  "=5",   "-x", "ab", "9z", "<<=", "^=", "||=", "\t", "!=="};
    rnd::Seed(777);
    std::vector<std::string> texts;
    for (int t = 0; t < 3000; ++t) {
        std::string text;
        const int count = 1 + rnd::Rand() % 9;
        for (int k = 0; k < count; ++k) {
            text += kTokens[rnd::Rand() % std::size(kTokens)];
            if (rnd::Rand() % 2) text += ' ';
        }
        texts.push_back(text);
    }
    CVariableStore cached, direct;
    for (CVariableStore* store : {&cached, &direct}) {
        store->SetVariable("a", 3);
        store->SetVariable("x", -2);
    }
    // Twice over: the second pass runs the programs the first one made.
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& text : texts) {
            rnd::Seed(static_cast<uint32_t>(text.size()));
            const int expected = direct.InterpretExpression(text, -7);
            rnd::Seed(static_cast<uint32_t>(text.size()));
            ASSERT_EQ(cached.EvaluateExpression(text, -7), expected) << text;
        }
        ASSERT_EQ(cached.m_mapIntVars.size(), direct.m_mapIntVars.size());
        for (const auto& [name, variable] : direct.m_mapIntVars)
            ASSERT_EQ(cached.GetVariable(name), variable.m_nValue) << name;
    }
}

// A program keeps its variables' entries: every way the map can lose or
// gain an entry must reach it.
TEST(ExpressionCache, FollowsEveryChangeOfTheVariables) {
    CVariableStore store;
    const std::string text = "a + 1";
    EXPECT_EQ(store.EvaluateExpression(text, 0), 1);  // a missing
    store.SetVariable("a", 5);                        // created later
    EXPECT_EQ(store.EvaluateExpression(text, 0), 6);
    store.m_mapIntVars.clear();
    EXPECT_EQ(store.EvaluateExpression(text, 0), 1);
    store.m_mapIntVars["a"] = CIntVariable{9, false, false};
    EXPECT_EQ(store.EvaluateExpression(text, 0), 10);
    std::erase_if(store.m_mapIntVars, [](const auto&) { return true; });
    EXPECT_EQ(store.EvaluateExpression(text, 0), 1);
    {
        varmap::Map<CIntVariable> other;
        other["a"] = CIntVariable{20, false, false};
        store.m_mapIntVars = other;  // copied over
        EXPECT_EQ(store.EvaluateExpression(text, 0), 21);
        other["a"].m_nValue = 30;
        store.m_mapIntVars.swap(other);  // swapped: the entries change maps
        EXPECT_EQ(store.EvaluateExpression(text, 0), 31);
        other.clear();
        EXPECT_EQ(store.EvaluateExpression(text, 0), 31);
    }
    {
        CVariableStore empty;
        varmap::Map<CIntVariable> moved;
        moved["a"] = CIntVariable{40, false, false};
        EXPECT_EQ(empty.EvaluateExpression(text, 0), 1);
        empty.m_mapIntVars = std::move(moved);  // moved in: no entry is made
        EXPECT_EQ(empty.EvaluateExpression(text, 0), 41);
    }
    // An assignment through the program makes the variable.
    store.m_mapIntVars.clear();
    EXPECT_EQ(store.EvaluateExpression("b = 4", 0), 4);
    EXPECT_EQ(store.GetVariable("b"), 4);
    EXPECT_EQ(store.EvaluateExpression("b += 1", 0), 5);
    EXPECT_EQ(store.m_mapIntVars.at("b").m_nValue, 5);
}

// The cache goes by address: a new text at an old address, a text edited in
// place and a copied store each read and keep what they should.
TEST(ExpressionCache, AddressesReusedAndStoresCopied) {
    CVariableStore store;
    store.SetVariable("a", 1);
    store.SetVariable("b", 2);
    std::string text = "a";
    EXPECT_EQ(store.EvaluateExpression(text, 0), 1);
    text[0] = 'b';  // same buffer, other text
    EXPECT_EQ(store.EvaluateExpression(text, 0), 2);
    text = std::string("a\0+b", 4);  // only up to the NUL counts
    EXPECT_EQ(store.EvaluateExpression(text, 0), 1);
    for (int k = 0; k < 3000; ++k) {  // more texts than the cache holds
        const std::string t = "a + " + std::to_string(k);
        ASSERT_EQ(store.EvaluateExpression(t, 0), 1 + k);
    }
    store.EvaluateExpression("a = 50", 0);
    CVariableStore copy(store);
    EXPECT_EQ(copy.EvaluateExpression("a += 1", 0), 51);
    EXPECT_EQ(store.GetVariable("a"), 50);  // the copy's programs reach its own variables
    copy = store;
    EXPECT_EQ(copy.EvaluateExpression("a += 1", 0), 51);
    EXPECT_EQ(store.EvaluateExpression("a += 1", 0), 51);
    // Over the length the cache keeps, texts are read each time.
    std::string longText(2000, ' ');
    longText += "a";
    EXPECT_EQ(store.EvaluateExpression(longText, 0), 51);
}

// A row's own program: read once, read again when the row's text is
// edited, and right for whichever store runs it.
TEST(ExpressionCache, ProgramsKeptByTheCaller) {
    CExpressionProgram program;
    CVariableStore first, second;
    first.SetVariable("a", 1);
    second.SetVariable("a", 100);
    std::string text = "a += 1";
    EXPECT_EQ(first.EvaluateExpression(text, 0, &program), 2);
    EXPECT_EQ(first.EvaluateExpression(text, 0, &program), 3);
    EXPECT_EQ(second.EvaluateExpression(text, 0, &program), 101);
    EXPECT_EQ(first.EvaluateExpression(text, 0, &program), 4);
    text = "a * 10";
    EXPECT_EQ(first.EvaluateExpression(text, 0, &program), 40);
    EXPECT_EQ(first.EvaluateExpression("", 9, &program), 9);
    EXPECT_EQ(second.GetVariable("a"), 101);
}

}  // namespace
