#include "script/Attributes.h"

#include "base/Number.h"
#include "media/CsvTable.h"
#include "media/Paths.h"

void CAttributeMap::Set(std::string_view key, std::string_view value) {
    for (std::size_t i = 0; i < m_nCount; ++i) {
        if (m_entries[i].key == key) {
            m_entries[i].value.assign(value);
            return;
        }
    }
    if (m_nCount == m_entries.size()) m_entries.emplace_back();
    Entry& entry = m_entries[m_nCount++];
    entry.key.assign(key);
    entry.value.assign(value);
    entry.read = false;
}

const std::string* CAttributeMap::Find(std::string_view key) const {
    for (std::size_t i = 0; i < m_nCount; ++i) {
        if (m_entries[i].key == key) {
            m_entries[i].read = true;
            return &m_entries[i].value;
        }
    }
    return nullptr;
}

namespace attr {

bool Text(const CAttributeMap& map, std::string_view key, std::string& field) {
    const std::string* value = map.Find(key);
    if (!value) return false;
    field = *value;
    return true;
}

bool Expression(const CAttributeMap& map, std::string_view key, std::string& field) {
    return Text(map, key, field);
}

bool Path(const CAttributeMap& map, std::string_view key, std::string& field) {
    const std::string* value = map.Find(key);
    if (!value) return false;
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
