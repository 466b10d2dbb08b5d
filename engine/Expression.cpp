#include "engine/Expression.h"

#include <array>
#include <list>
#include <memory_resource>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Number.h"
#include "base/Random.h"
#include "base/Sjis.h"
#include "engine/VariableStore.h"

const EXPR_OPERATOR EXPR_OPERATORS[kExprOperatorCount] = {
    {"(", 13},   {"++", 1},  {"--", 1},  {"(++)", 2}, {"(--)", 2}, {"(~)", 2},  {"(-)", 2}, {"(!)", 2},
    {"*", 3},    {"/", 3},   {"%", 3},   {"+", 4},    {"-", 4},    {"<<", 4},   {">>", 4},  {"&", 7},
    {"|", 9},    {"^", 8},   {"==", 6},  {"!=", 6},   {"<=", 5},   {">=", 5},   {"<", 5},   {">", 5},
    {"&&", 10},  {"||", 11}, {"*=", 12}, {"/=", 12},  {"%=", 12},  {"+=", 12},  {"-=", 12}, {"<<=", 12},
    {">>=", 12}, {"&=", 12}, {"|=", 12}, {"^=", 12},  {"&&=", 12}, {"||=", 12}, {"=", 12},  {"rand", 1},
};

int CExprVariable::GetValue() { return m_pStore->GetVariable(m_strName); }
void CExprVariable::SetValue(int value) { m_pStore->SetVariable(m_strName, value); }

namespace {

using Operand = std::variant<CExprNumber, CExprVariable>;
using OperandList = std::pmr::vector<Operand>;

CExprNode& Node(Operand& operand) {
    return std::visit([](auto& node) -> CExprNode& { return node; }, operand);
}
int Value(Operand& operand) { return Node(operand).GetValue(); }
void Assign(Operand& operand, int value) { Node(operand).SetValue(value); }
void MakeNumber(Operand& operand, int value) { operand = CExprNumber(value); }

// An operand of a program: a number, or a variable through its slot.
struct SlotOperand {
    int value = 0;
    CVarSlot<CIntVariable>* slot = nullptr;
    CVariableStore* store = nullptr;
};
int Value(SlotOperand& operand) { return operand.slot ? operand.store->GetVariable(*operand.slot) : operand.value; }
void Assign(SlotOperand& operand, int value) {
    if (operand.slot)
        operand.store->SetVariable(*operand.slot, value);
    else
        operand.value = value;
}
void MakeNumber(SlotOperand& operand, int value) {
    operand.slot = nullptr;
    operand.value = value;
}

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

constexpr bool IsOperatorChar(char c) {
    switch (c) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '=':
    case '<':
    case '>':
    case '%':
    case '&':
    case '|':
    case '!':
    case '~':
    case '^':
    case '(': return true;
    default: return false;
    }
}

// The row whose text is token, or (wrapped) "(" + token + ")"; -1 when none.
// A token without operator characters can only be "rand".
int FindOperator(std::string_view token, bool wrapped) {
    static const std::array<std::string_view, kExprOperatorCount> kTexts = [] {
        std::array<std::string_view, kExprOperatorCount> texts;
        for (int row = 0; row < kExprOperatorCount; ++row)
            texts[static_cast<std::size_t>(row)] = EXPR_OPERATORS[row].text;
        return texts;
    }();
    if (!IsOperatorChar(token.front())) return token == kTexts[EXPR_RAND] ? EXPR_RAND : -1;
    for (int row = 0; row < EXPR_RAND; ++row) {
        const std::string_view text = kTexts[static_cast<std::size_t>(row)];
        if (wrapped) {
            if (text.size() == token.size() + 2 && text.front() == '(' && text.back() == ')' &&
                text.substr(1, token.size()) == token)
                return row;
        } else if (text == token) {
            return row;
        }
    }
    return -1;
}

int32_t Shift(int32_t a, int32_t b, bool left) {
    unsigned n = static_cast<uint32_t>(b) & 31u;  // b mod 32
    return left ? static_cast<int32_t>(static_cast<uint32_t>(a) << n) : (a >> n);
}

// The binary rows 8 to 25.
int32_t Binary(int row, int32_t a, int32_t b) {
    switch (row) {
    case EXPR_MUL: return num::WrapMul(a, b);
    case EXPR_DIV: return num::SafeDiv(a, b);
    case EXPR_MOD: return num::SafeMod(a, b);
    case EXPR_ADD: return num::WrapAdd(a, b);
    case EXPR_SUB: return num::WrapSub(a, b);
    case EXPR_SHL: return Shift(a, b, true);
    case EXPR_SHR: return Shift(a, b, false);
    case EXPR_AND: return a & b;
    case EXPR_OR: return a | b;
    case EXPR_XOR: return a ^ b;
    case EXPR_EQ: return a == b;
    case EXPR_NE: return a != b;
    case EXPR_LE: return a <= b;
    case EXPR_GE: return a >= b;
    case EXPR_LT: return a < b;
    case EXPR_GT: return a > b;
    case EXPR_LOGICAL_AND: return a != 0 && b != 0;
    case EXPR_LOGICAL_OR: return a != 0 || b != 0;
    default: return 0;
    }
}

// Takes the operands of row from the end of the list and appends the result.
// An operator without its operands is dropped (a lone left operand of a
// binary operator goes with it).
template <class List>
void Apply(int row, List& operands) {
    if ((row >= EXPR_POST_INC && row <= EXPR_LOGICAL_NOT) || row == EXPR_RAND) {
        if (operands.empty()) return;
        auto& node = operands.back();
        int32_t v = Value(node);
        int32_t result = 0;
        switch (row) {
        case EXPR_POST_INC:
            result = v;
            Assign(node, num::WrapAdd(v, 1));
            break;
        case EXPR_POST_DEC:
            result = v;
            Assign(node, num::WrapSub(v, 1));
            break;
        case EXPR_PRE_INC:
            result = num::WrapAdd(v, 1);
            Assign(node, result);
            break;
        case EXPR_PRE_DEC:
            result = num::WrapSub(v, 1);
            Assign(node, result);
            break;
        case EXPR_NOT: result = ~v; break;
        case EXPR_NEG: result = num::WrapNeg(v); break;
        case EXPR_LOGICAL_NOT: result = v == 0; break;
        case EXPR_RAND:  // 0 .. v - 1 for v > 0
            result = static_cast<int32_t>(static_cast<int64_t>(v) * rnd::Rand() / (rnd::kRandMax + 1));
            break;
        }
        MakeNumber(operands.back(), result);
        return;
    }
    if (row < EXPR_MUL || row >= kExprOperatorCount) return;
    if (operands.size() < 2) {
        operands.clear();
        return;
    }
    int32_t b = Value(operands.back());
    operands.pop_back();
    auto& left = operands.back();
    int32_t a = Value(left);
    int32_t result;
    if (row <= EXPR_LOGICAL_OR) {
        result = Binary(row, a, b);
    } else {
        switch (row) {
        case 36: result = Binary(EXPR_LOGICAL_AND, a, b); break;  // &&=
        case 37: result = Binary(EXPR_LOGICAL_OR, a, b); break;   // ||=
        case EXPR_ASSIGN: result = b; break;
        default: result = Binary(row - (EXPR_MUL_ASSIGN - EXPR_MUL), a, b); break;
        }
        Assign(left, result);
    }
    MakeNumber(operands.back(), result);
}

// Reads text and hands what it finds, in the order the evaluation needs it,
// to the sink: sink.Number(n) and sink.Variable(name) put an operand at the
// end of the list, sink.Apply(row) applies an operator there.  Which calls
// come, and in which order, depends on the text alone, never on values: a
// recorded list of the calls replays the same evaluation.
template <class Sink>
void ReadExpression(std::string_view text, Sink& sink) {
    // The text ends at its first NUL, as a C string would.
    if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);

    alignas(std::max_align_t) unsigned char buffer[256];
    std::pmr::monotonic_buffer_resource arena(buffer, sizeof buffer);
    std::pmr::vector<int> stack(&arena);
    stack.reserve(16);
    bool operandDue = true;

    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        if (c == '(' || c == ')') {
            // always a token of its own
        } else if (IsOperatorChar(c)) {
            while (j < n && IsOperatorChar(text[j]) && text[j] != '(') ++j;
        } else {
            // A run of other characters; a lead byte takes its trail byte, so
            // a trail byte is never read as an operator or a separator.
            j = i + sjis::CharLength(text, i);
            while (j < n && !IsBlank(text[j]) && text[j] != ')' && !IsOperatorChar(text[j]))
                j += sjis::CharLength(text, j);
        }
        const std::string_view token = text.substr(i, j - i);
        i = j;

        if (c == ')') {
            while (!stack.empty()) {
                int top = stack.back();
                stack.pop_back();
                if (top == EXPR_OPEN) break;
                sink.Apply(top);
            }
            operandDue = false;
            continue;
        }

        // An operator where an operand is due is its prefix form, "(op)".
        const bool wrapped = operandDue && c != '(' && IsOperatorChar(c);
        const int row = FindOperator(token, wrapped);
        if (row < 0) {
            const unsigned char first = static_cast<unsigned char>(token.front());
            if (wrapped)
                sink.Variable("(" + std::string(token) + ")");
            else if (sjis::IsLeadByte(first) || first < '0' || first > '9')
                sink.Variable(token);
            else
                sink.Number(num::Atoi(token));
            operandDue = false;
            continue;
        }
        if (row != EXPR_OPEN) {
            const int prec = EXPR_OPERATORS[row].prec;
            while (!stack.empty()) {
                const int top = stack.back();
                const int topPrec = EXPR_OPERATORS[top].prec;
                if (prec < topPrec || (prec == topPrec && row > EXPR_LOGICAL_OR)) break;
                stack.pop_back();
                sink.Apply(top);
            }
        }
        stack.push_back(row);
        operandDue = !(row == EXPR_POST_INC || row == EXPR_POST_DEC);
    }
    while (!stack.empty()) {
        const int top = stack.back();
        stack.pop_back();
        if (top != EXPR_OPEN) sink.Apply(top);
    }
}

// Evaluates as it reads.  Operands live in the caller's small buffer and
// name their variable by a view into the text, so a typical condition
// allocates nothing.
class DirectSink {
public:
    DirectSink(CVariableStore* store, OperandList& operands) : m_pStore(store), m_operands(operands) {}
    void Number(int value) { m_operands.emplace_back(CExprNumber(value)); }
    void Variable(std::string_view name) { m_operands.emplace_back(CExprVariable(m_pStore, name)); }
    void Variable(std::string&& name) {
        m_operands.emplace_back(CExprVariable(m_pStore, m_names.emplace_back(std::move(name))));
    }
    void Apply(int row) { ::Apply(row, m_operands); }

private:
    CVariableStore* m_pStore;
    OperandList& m_operands;
    std::list<std::string> m_names;  // names made by the prefix rewrite
};

}  // namespace

// One text read into the list of its steps, each variable looked up through
// a slot of its own (one per name).
struct CCompiledExpression {
    enum Op : uint8_t { kNumber, kVariable, kApply };
    struct Step {
        Op op;
        int value;  // the number, the slot index or the operator row
    };

    std::string m_strText;               // what was read (up to its first NUL)
    CVariableStore* m_pStore = nullptr;  // whose variables the slots found
    std::vector<Step> m_steps;
    std::vector<CVarSlot<CIntVariable>> m_slots;
    std::vector<SlotOperand> m_operands;  // kept between runs: no allocation once grown

    void Number(int value) { m_steps.push_back({kNumber, value}); }
    void Variable(std::string_view name) {
        int slot = 0;
        while (slot < static_cast<int>(m_slots.size()) && m_slots[static_cast<std::size_t>(slot)].m_strName != name)
            ++slot;
        if (slot == static_cast<int>(m_slots.size())) m_slots.emplace_back(name);
        m_steps.push_back({kVariable, slot});
    }
    void Apply(int row) { m_steps.push_back({kApply, row}); }

    void Read(std::string_view text) {
        m_steps.clear();
        m_slots.clear();
        m_strText.assign(text);
        ReadExpression(text, *this);
        m_steps.shrink_to_fit();
        m_operands.clear();
    }

    int Run(CVariableStore* store, int nDefault) {
        if (store != m_pStore) {
            for (CVarSlot<CIntVariable>& slot : m_slots) slot.m_nGeneration = 0;
            m_pStore = store;
        }
        std::vector<SlotOperand>& operands = m_operands;
        operands.clear();
        for (const Step& step : m_steps) {
            switch (step.op) {
            case kNumber: operands.push_back(SlotOperand{step.value, nullptr, nullptr}); break;
            case kVariable:
                operands.push_back(SlotOperand{0, &m_slots[static_cast<std::size_t>(step.value)], store});
                break;
            case kApply: ::Apply(step.value, operands); break;
            }
        }
        const int result = operands.empty() ? nDefault : Value(operands.back());
        operands.clear();
        return result;
    }
};

// Direct-mapped by the text's address: one entry per slot, replaced when
// another text lands on it.  An entry is used only when its text equals the
// one asked for, so a freed string's address taken by a new one, or an
// attribute edited in place, reads the text again.
class CExpressionCache {
public:
    static constexpr std::size_t kEntries = 512;
    // Longer texts are read every time: they are rare and a cached copy of
    // each would cost more than it saves.
    static constexpr std::size_t kMaxText = 1024;

    static CCompiledExpression& Get(std::unique_ptr<CCompiledExpression>& entry, std::string_view text) {
        if (!entry) entry = std::make_unique<CCompiledExpression>();
        if (entry->m_strText != text) entry->Read(text);
        return *entry;
    }
    CCompiledExpression& Get(std::string_view text) {
        const auto address = reinterpret_cast<std::uintptr_t>(text.data());
        return Get(m_entries[((address >> 3) ^ (address >> 12)) % kEntries], text);
    }

private:
    std::array<std::unique_ptr<CCompiledExpression>, kEntries> m_entries;
};

CVariableStore::CVariableStore() = default;
CVariableStore::~CVariableStore() = default;
CVariableStore::CVariableStore(const CVariableStore& other)
    : m_mapIntVars(other.m_mapIntVars),
      m_mapEventFlags(other.m_mapEventFlags),
      m_mapStrVars(other.m_mapStrVars),
      m_mapStrDefaults(other.m_mapStrDefaults) {}
CVariableStore& CVariableStore::operator=(const CVariableStore& other) {
    m_mapIntVars = other.m_mapIntVars;
    m_mapEventFlags = other.m_mapEventFlags;
    m_mapStrVars = other.m_mapStrVars;
    m_mapStrDefaults = other.m_mapStrDefaults;
    return *this;
}

CExpressionProgram::CExpressionProgram() = default;
CExpressionProgram::~CExpressionProgram() = default;

int CVariableStore::EvaluateExpression(std::string_view text, int nDefault, CExpressionProgram* program) {
    if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    if (program) return CExpressionCache::Get(program->m_pCompiled, text).Run(this, nDefault);
    if (text.size() > CExpressionCache::kMaxText) return InterpretExpression(text, nDefault);
    if (!m_pExpressionCache) m_pExpressionCache = std::make_unique<CExpressionCache>();
    return m_pExpressionCache->Get(text).Run(this, nDefault);
}

int CVariableStore::InterpretExpression(std::string_view text, int nDefault) {
    // Short texts evaluate in this buffer; longer ones spill to the heap.
    alignas(std::max_align_t) unsigned char buffer[1024];
    std::pmr::monotonic_buffer_resource arena(buffer, sizeof buffer);
    OperandList operands(&arena);
    operands.reserve(16);
    DirectSink sink(this, operands);
    ReadExpression(text, sink);
    return operands.empty() ? nDefault : Node(operands.back()).GetValue();
}
