// The attributes of one script tag, and the readers that every tag class
// uses to turn them into its fields.
//
// A tag's attributes are a map from key to value, both held as written
// (Shift-JIS bytes, case-sensitive).  A key given twice keeps its last
// value.  Each class reads only the keys it knows, each by an exact lookup;
// an absent key leaves the class's default.  Entries remember whether a
// class looked them up, so the parser can log the keys nobody read.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CAttributeMap {
public:
    // Empties the map; the entries' storage is kept for the next tag.
    void Clear() {
        m_nCount = 0;
        m_index.clear();
    }
    // Sets key to value, replacing the value of an existing key.
    void Set(std::string_view key, std::string_view value);
    // The value of key, or nullptr when the tag did not give it.  Marks the
    // entry as read.
    const std::string* Find(std::string_view key) const;

    std::size_t GetCount() const { return m_nCount; }
    const std::string& GetKey(std::size_t i) const { return m_entries[i].key; }
    const std::string& GetValue(std::size_t i) const { return m_entries[i].value; }
    bool WasRead(std::size_t i) const { return m_entries[i].read; }

private:
    struct Entry {
        std::string key;
        std::string value;
        mutable bool read = false;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // A tag holds a few keys, which a scan finds fastest.  A tag that runs on
    // (a '>' missing, the rest of the file its tokens) can hold a key per
    // line: from kIndexFrom keys on they are found through an index, so that
    // such a file still parses in linear time.
    static constexpr std::size_t kIndexFrom = 16;
    std::size_t IndexOf(std::string_view key) const;

    std::vector<Entry> m_entries;  // in the order the keys first appeared
    std::size_t m_nCount = 0;      // entries in use; the rest are spare storage
    // key -> entry, kept while m_nCount >= kIndexFrom
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> m_index;
};

// A name table: the value of a choice attribute is the index of its name.
using NameTable = std::span<const char* const>;

// Attribute readers, one per kind.  Each leaves the field alone when the key
// is absent and returns whether it was present.
namespace attr {

// text: stored as written.
bool Text(const CAttributeMap& map, std::string_view key, std::string& field);
// expression: stored as text and evaluated each time the item runs, so a
// default such as "30" is text too; an empty expression yields 0.
bool Expression(const CAttributeMap& map, std::string_view key, std::string& field);
// path: resolved once, now, against the base folder that the caller of the
// parser set to the script's own folder.  An empty value stays empty.
bool Path(const CAttributeMap& map, std::string_view key, std::string& field);
// integer: decimal as atoi reads it (no digits give 0).
bool Integer(const CAttributeMap& map, std::string_view key, int& field);
// layer: "BG" is 0, "PERSON" followed by a number is that layer; any other
// text leaves the field as it was.
bool Layer(const CAttributeMap& map, std::string_view key, int& field);
// colour: hexadecimal digits, 0xRRGGBB; other bytes are skipped.
bool Colour(const CAttributeMap& map, std::string_view key, int& field);
// flag ON: true exactly for "ON".  flag TRUE: true exactly for "TRUE".
bool FlagOn(const CAttributeMap& map, std::string_view key, bool& field);
bool FlagTrue(const CAttributeMap& map, std::string_view key, bool& field);
// choice from a name table: the index of the last name equal to the value;
// a value equal to none keeps the field.
bool Choice(const CAttributeMap& map, std::string_view key, NameTable names, int& field);

// The index of the last name equal to value, or -1.
int FindName(NameTable names, std::string_view value);

}  // namespace attr
