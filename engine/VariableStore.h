// Integer and string variables by name, shared by the scripts, the expression
// evaluator and the screens; and the named flag bit sets.
//
// Names are byte strings compared exactly (case-sensitive Shift-JIS bytes).
// The maps are ordered so that whatever is written from them (saves, the
// system file) comes out in the same order on every run.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ExpressionProgram.h"

// Lookups cached by name (CVarSlot) stay valid while no entry of any variable
// map is made, destroyed or moved in from another map: every map below
// counts such changes through its allocator, whichever code makes them
// (insert, erase, clear, assignment, swap, std::erase_if).  Changing a value
// in place counts nothing.
namespace varmap {
inline std::atomic<uint64_t> g_generation{1};
inline uint64_t Generation() { return g_generation.load(std::memory_order_relaxed); }
inline void Changed() { g_generation.fetch_add(1, std::memory_order_relaxed); }

template <class T>
struct CountingAllocator {
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::true_type;

    CountingAllocator() = default;
    template <class U>
    CountingAllocator(const CountingAllocator<U>&) noexcept {}
    // A map moved or swapped whole changes its entries without making any.
    CountingAllocator(const CountingAllocator&) noexcept { Changed(); }
    CountingAllocator& operator=(const CountingAllocator&) noexcept {
        Changed();
        return *this;
    }

    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept { std::allocator<T>().deallocate(p, n); }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        Changed();
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    void destroy(U* p) {
        Changed();
        p->~U();
    }
    template <class U>
    bool operator==(const CountingAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using Map = std::map<std::string, T, std::less<>, CountingAllocator<std::pair<const std::string, T>>>;
}  // namespace varmap

// A variable looked up once by name and then reached through the cached
// entry until some variable map changes its entries.
template <class T>
struct CVarSlot {
    explicit CVarSlot(std::string_view name = {}) : m_strName(name) {}
    // The entry, or nullptr when the map has none.
    T* Find(varmap::Map<T>& map) {
        if (m_nGeneration != varmap::Generation()) {
            auto it = map.find(std::string_view(m_strName));
            m_pEntry = it == map.end() ? nullptr : &it->second;
            m_nGeneration = varmap::Generation();
        }
        return m_pEntry;
    }
    // The entry, made from value when the map has none.
    T& Get(varmap::Map<T>& map, T value) {
        if (T* entry = Find(map)) return *entry;
        m_pEntry = &map.emplace(m_strName, std::move(value)).first->second;
        m_nGeneration = varmap::Generation();
        return *m_pEntry;
    }

    std::string m_strName;
    T* m_pEntry = nullptr;
    uint64_t m_nGeneration = 0;
};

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

class CExpressionCache;

class CVariableStore {
public:
    CVariableStore();
    virtual ~CVariableStore();
    // A copy has the variables; its expression cache starts empty.
    CVariableStore(const CVariableStore& other);
    CVariableStore& operator=(const CVariableStore& other);

    // ---- virtual operations, in slot order ----
    // The value, 0 when the variable does not exist (nothing is created).
    virtual int GetVariable(std::string_view name);
    // An existing variable gets the value and keeps its flags; a missing one is
    // created as {value, not shared, saved}.
    virtual void SetVariable(std::string_view name, int value);

    // Evaluates an expression over this store: C-like integer operators,
    // assignment, prefix and postfix ++/--, and "rand n".  Never fails: an
    // empty text gives nDefault, malformed text evaluates as far as it goes.
    //
    // A text is read once into a program whose variables are looked up by
    // name once (CVarSlot); the programs are kept in a small cache by the
    // text's address, checked against the text itself before each use, so
    // the same script attribute evaluated again skips the reading.
    // With a program, the program kept by the caller is used (and read
    // from text when it was read from another text).
    int EvaluateExpression(std::string_view text, int nDefault, CExpressionProgram* program = nullptr);
    int EvaluateExpression(const char* text, int nDefault) {
        return EvaluateExpression(text ? std::string_view(text) : std::string_view(), nDefault);
    }
    // The same result read straight from the text, every name looked up
    // on use: what the cached programs must agree with.
    int InterpretExpression(std::string_view text, int nDefault);

    // An integer variable through a cached lookup: GetVariable and
    // SetVariable without the search by name.
    int GetVariable(CVarSlot<CIntVariable>& slot) {
        const CIntVariable* v = slot.Find(m_mapIntVars);
        return v ? v->m_nValue : 0;
    }
    void SetVariable(CVarSlot<CIntVariable>& slot, int value) {
        slot.Get(m_mapIntVars, CIntVariable{value, false, false}).m_nValue = value;
    }

    // Named flag sets: no set, a negative bit or one beyond the capacity test
    // false; setting a bit of a missing set makes a set of 256 bits first.
    bool TestFlag(std::string_view set, int bit) const;
    void SetFlag(std::string_view set, int bit);

    // ---- members ----
    varmap::Map<CIntVariable> m_mapIntVars;
    std::map<std::string, CFlagBits, std::less<>> m_mapEventFlags;
    // Current string variables and their defaults (from the setting rows
    // "キーワード"); the system file keeps those that differ.
    varmap::Map<std::string> m_mapStrVars;
    varmap::Map<std::string> m_mapStrDefaults;

private:
    std::unique_ptr<CExpressionCache> m_pExpressionCache;
};
