/*
 * Reads and writes integer variables and flag bits by name; reads leave the maps unchanged, while
 * writes create a missing entry.
 */
#include "engine/VariableStore.h"

#include <algorithm>

void CFlagBits::Set(int bit) {
    if (bit < 0 || bit >= kMaxBits) return;
    if (bit >= m_nBits || static_cast<std::size_t>(bit / 8) >= m_bits.size()) {
        // Bit 300 in a 256-bit set gives capacity 512, so 64 bytes, and lands in byte 37 as bit 4.
        int capacity = 1;
        while (bit >= capacity) capacity *= 2;  // bit < 2^24, so this cannot overflow
        std::vector<uint8_t> grown((static_cast<std::size_t>(capacity) + 7) / 8, 0);
        std::copy_n(m_bits.begin(), std::min(m_bits.size(), grown.size()), grown.begin());
        m_bits.swap(grown);
        m_nBits = capacity;
    }
    m_bits[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
}

int CVariableStore::GetVariable(std::string_view name) {
    auto it = m_mapIntVars.find(name);
    return it == m_mapIntVars.end() ? 0 : it->second.m_nValue;
}

void CVariableStore::SetVariable(std::string_view name, int value) {
    auto it = m_mapIntVars.find(name);
    // Assigning in place keeps cached CVarSlot lookups valid; the emplace below advances the
    // generation, so they search again.
    if (it != m_mapIntVars.end())
        it->second.m_nValue = value;
    else
        m_mapIntVars.emplace(std::string(name), CIntVariable{value, false, false});
}

bool CVariableStore::TestFlag(std::string_view set, int bit) const {
    auto it = m_mapEventFlags.find(set);
    return it != m_mapEventFlags.end() && it->second.Test(bit);
}

void CVariableStore::SetFlag(std::string_view set, int bit) {
    // A negative bit creates no set, but one of kMaxBits or more still does before Set ignores it.
    if (bit < 0) return;
    auto it = m_mapEventFlags.find(set);
    if (it == m_mapEventFlags.end())
        it = m_mapEventFlags.emplace(std::string(set), CFlagBits(CFlagBits::kInitialBits)).first;
    it->second.Set(bit);
}
