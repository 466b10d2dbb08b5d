/*
 * Keeps the attributes of a tag in a reusable array and converts their text into typed fields. Set
 * fills the entries, and the readers fetch them through Find, which marks an entry as read even if
 * its value then proves unusable. Lookups scan the array while it is small and go through a hash
 * index from kIndexFrom keys on. m_nCount, not the vector's size, tells which entries are valid.
 */
#include "script/Attributes.h"

#include "base/Number.h"
#include "media/CsvTable.h"
#include "media/Paths.h"

std::size_t CAttributeMap::IndexOf(std::string_view key) const {
    if (m_nCount >= kIndexFrom) {
        auto it = m_index.find(key);
        // m_nCount is the answer for an absent key on both paths, and Set and Find test for it.
        return it == m_index.end() ? m_nCount : it->second;
    }
    for (std::size_t i = 0; i < m_nCount; ++i)
        if (m_entries[i].key == key) return i;
    return m_nCount;
}

void CAttributeMap::Set(std::string_view key, std::string_view value) {
    std::size_t i = IndexOf(key);
    if (i < m_nCount) {
        m_entries[i].value.assign(value);
        return;
    }
    // Grows only when no spare entry from an earlier tag is left.
    if (m_nCount == m_entries.size()) m_entries.emplace_back();
    Entry& entry = m_entries[m_nCount++];
    entry.key.assign(key);
    entry.value.assign(value);
    // A reused entry may still carry the mark of an earlier tag.
    entry.read = false;
    // The key that reaches the limit brings all entries into the index; each later one adds
    // itself.
    if (m_nCount == kIndexFrom) {
        for (std::size_t k = 0; k < m_nCount; ++k) m_index.emplace(m_entries[k].key, k);
    } else if (m_nCount > kIndexFrom) {
        m_index.emplace(entry.key, m_nCount - 1);
    }
}

const std::string* CAttributeMap::Find(std::string_view key) const {
    std::size_t i = IndexOf(key);
    if (i >= m_nCount) return nullptr;
    // Possible in a const method because the flag is mutable.
    m_entries[i].read = true;
    return &m_entries[i].value;
}

namespace attr {

bool Text(const CAttributeMap& map, std::string_view key, std::string& field) {
    const std::string* value = map.Find(key);
    if (!value) return false;
    field = *value;
    return true;
}

bool Expression(const CAttributeMap& map, std::string_view key, std::string& field) { return Text(map, key, field); }

bool Path(const CAttributeMap& map, std::string_view key, std::string& field) {
    const std::string* value = map.Find(key);
    if (!value) return false;
    // An empty value skips ResolvePath, so it cannot turn into a folder.
    field = value->empty() ? std::string() : ResolvePath(*value);
    return true;
}

bool Integer(const CAttributeMap& map, std::string_view key, int& field) {
    const std::string* value = map.Find(key);
    if (!value) return false;
    field = num::Atoi(*value);
    return true;
}

bool Layer(const CAttributeMap& map, std::string_view key, int& field) {
    const std::string* value = map.Find(key);
    if (!value) return false;
    LayerNameToId(*value, field);
    return true;
}

bool Colour(const CAttributeMap& map, std::string_view key, int& field) {
    const std::string* value = map.Find(key);
    if (!value) return false;
    field = ParseHex(*value);
    return true;
}

bool FlagOn(const CAttributeMap& map, std::string_view key, bool& field) {
    const std::string* value = map.Find(key);
    if (!value) return false;
    field = *value == "ON";
    return true;
}

bool FlagTrue(const CAttributeMap& map, std::string_view key, bool& field) {
    const std::string* value = map.Find(key);
    if (!value) return false;
    field = *value == "TRUE";
    return true;
}

int FindName(NameTable names, std::string_view value) {
    int found = -1;
    // Runs on after a match, so a later equal name wins.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (value == names[i]) found = static_cast<int>(i);
    return found;
}

bool Choice(const CAttributeMap& map, std::string_view key, NameTable names, int& field) {
    const std::string* value = map.Find(key);
    if (!value) return false;
    int index = FindName(names, *value);
    if (index >= 0) field = index;
    return true;
}

}  // namespace attr
