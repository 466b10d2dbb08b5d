// Integer and string variables by name, shared by the scripts, the expression
// evaluator and the screens; and the named flag bit sets.
//
// Names are byte strings compared exactly (case-sensitive Shift-JIS bytes).
// The maps are ordered so that whatever is written from them (saves, the
// system file) comes out in the same order on every run.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One integer variable.
struct CIntVariable {
    int m_nValue = 0;
    // Declared by the setting "共有変数": survives the game reset and lives in
    // the system file rather than in the game saves.
    bool m_bShared = false;
    // Declared "セーブしない": a shared variable that the system file neither
    // writes nor reads back.
    bool m_bNoSave = false;
};

// A bit set: bit i is bit i % 8 (least significant first) of byte i / 8.
// Sets made here have a power-of-two capacity of at least 256 bits; a set read
// back from a file keeps the capacity it was stored with, so m_nBits may then
// exceed what m_bits holds, and every access checks both.
struct CFlagBits {
    static constexpr int kInitialBits = 256;
    // Bits at or above this are ignored by Set: a bit number from data must not
    // be able to ask for an unbounded allocation (2 MB at most).
    static constexpr int kMaxBits = 1 << 24;

    std::vector<uint8_t> m_bits;
    int m_nBits = 0;

    CFlagBits() = default;
    explicit CFlagBits(int nBits) : m_bits((static_cast<std::size_t>(nBits > 0 ? nBits : 0) + 7) / 8), m_nBits(nBits) {}

    bool Test(int bit) const {
        return bit >= 0 && bit < m_nBits && static_cast<std::size_t>(bit / 8) < m_bits.size() &&
               ((m_bits[bit / 8] >> (bit % 8)) & 1) != 0;
    }
    // Sets the bit, growing the capacity to the smallest power of two above it
    // when it does not fit (the old bits are kept).  Negative bits and bits of
    // kMaxBits or more do nothing.
    void Set(int bit);
};

class CVariableStore {
public:
    CVariableStore() = default;
    virtual ~CVariableStore() = default;

    // ---- virtual operations, in slot order ----
    // The value, 0 when the variable does not exist (nothing is created).
    virtual int GetVariable(std::string_view name);
    // An existing variable gets the value and keeps its flags; a missing one is
    // created as {value, not shared, saved}.
    virtual void SetVariable(std::string_view name, int value);

    // Evaluates an expression over this store: C-like integer operators,
    // assignment, prefix and postfix ++/--, and "rand n".  Never fails: an
    // empty text gives nDefault, malformed text evaluates as far as it goes.
    int EvaluateExpression(std::string_view text, int nDefault);
    int EvaluateExpression(const char* text, int nDefault) {
        return EvaluateExpression(text ? std::string_view(text) : std::string_view(), nDefault);
    }

    // Named flag sets: no set, a negative bit or one beyond the capacity test
    // false; setting a bit of a missing set makes a set of 256 bits first.
    bool TestFlag(std::string_view set, int bit) const;
    void SetFlag(std::string_view set, int bit);

    // ---- members ----
    std::map<std::string, CIntVariable, std::less<>> m_mapIntVars;
    std::map<std::string, CFlagBits, std::less<>> m_mapEventFlags;
    // Current string variables and their defaults (from the setting rows
    // "キーワード"); the system file keeps those that differ.
    std::map<std::string, std::string, std::less<>> m_mapStrVars;
    std::map<std::string, std::string, std::less<>> m_mapStrDefaults;
};
