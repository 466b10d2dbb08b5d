/*
 * Reads comma-separated text into a header and rows of string cells, and converts layer names and
 * hexadecimal text. The path form of Load opens a stream and hands it to the stream form, which
 * splits each line. Rows may differ in length, so lookups test the column against the row itself
 * and not against the header.
 */
#include "media/CsvTable.h"

#include <cstdio>

#include "base/Number.h"
#include "media/ArcFileSystem.h"

std::vector<std::string> SplitCsvLine(std::string_view line) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // An empty cell between two commas is kept: "a,,b" gives three cells, while "a," gives
        // one.
        if (c == ',' || c == '\0' || c == '\n') {
            cells.emplace_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < line.size()) cells.emplace_back(line.substr(start));
    return cells;
}

void CCsvTable::Load(CFile& file) {
    m_header.clear();
    m_rows.clear();
    CArchive ar(file);
    std::string line;
    bool first = true;
    while (ar.ReadString(line)) {
        if (first) {
            m_header = SplitCsvLine(line);
            first = false;
        } else {
            m_rows.push_back(SplitCsvLine(line));
        }
    }
}

bool CCsvTable::Load(std::string_view path) {
    // The rows go before the open, so a failed load cannot leave those of an earlier table.
    m_rows.clear();
    std::unique_ptr<CFile> file = GetArcFileSystem()->OpenStream(path);
    if (!file) return false;
    Load(*file);
    return true;
}

// The -1 for an unknown title can be passed straight to GetCell, which answers a negative column
// with its default.
int CCsvTable::FindColumn(std::string_view title) const {
    for (size_t i = 0; i < m_header.size(); ++i)
        if (m_header[i] == title) return static_cast<int>(i);
    return -1;
}

std::string CCsvTable::GetCell(int row, int column, const std::string& def) const {
    if (row < 0 || row >= GetRowCount() || column < 0) return def;
    const std::vector<std::string>& cells = m_rows[static_cast<size_t>(row)];
    if (static_cast<size_t>(column) >= cells.size()) return def;
    return cells[static_cast<size_t>(column)];
}

int CCsvTable::GetCellInt(int row, int column, int def) const {
    // GetCell's own default is an empty string, so one test covers both a missing and an empty
    // cell.
    std::string cell = GetCell(row, column);
    if (cell.empty()) return def;
    return num::Atoi(cell);
}

std::string LayerIdToName(int layer) {
    if (layer == 0) return "BG";
    char buf[32];
    std::snprintf(buf, sizeof buf, "PERSON%d", layer);
    return buf;
}

void LayerNameToId(std::string_view text, int& layer) {
    if (text == "BG") {
        layer = 0;
    } else if (text.substr(0, 6) == "PERSON") {
        layer = num::Atoi(text.substr(6));
    }
}

std::string LayerIdToCaption(int layer) {
    if (layer == 0) return "背景";
    char buf[32];
    std::snprintf(buf, sizeof buf, "人物%d", layer);
    return buf;
}

// Each digit shifts the value left by four bits, so "#1F" gives 1 x 16 + 15 = 31. A NUL ends the
// text early.
int ParseHex(std::string_view text) {
    uint32_t value = 0;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == 0) break;
        if (c >= '0' && c <= '9')
            value = value * 16 + (c - 48);
        else if (c >= 'A' && c <= 'F')
            value = value * 16 + (c - 55);
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + (c - 87);
    }
    return static_cast<int>(value);
}
