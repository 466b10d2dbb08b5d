// Comma-separated tables with a header row of column titles, and the small
// converters the tables and script attributes share.
//
// Cells are split at every comma; there is no quoting (quotes, spaces and
// tabs are ordinary bytes).  All text is Shift-JIS bytes taken as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "media/File.h"

class CCsvTable {
public:
    // Reads the table through the archive file system (member or loose
    // file).  false when neither exists (the table is left without rows).
    bool Load(std::string_view path);
    // Reads the table from an open stream.
    void Load(CFile& file);

    // Index of the first header cell equal to title (exact bytes), -1 when none.
    int FindColumn(std::string_view title) const;
    // The cell, or def when the row or the column is outside the table.
    std::string GetCell(int row, int column, const std::string& def = std::string()) const;
    // The cell's atoi value; def when the cell is missing or empty.
    int GetCellInt(int row, int column, int def = 0) const;

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return static_cast<int>(m_header.size()); }

    std::vector<std::string> m_header;             // the first line's cells
    std::vector<std::vector<std::string>> m_rows;  // every further line, in file order
};

// Splits one line into cells (a comma, NUL or line feed ends a cell; a
// trailing comma adds no cell; an empty line has no cells).
std::vector<std::string> SplitCsvLine(std::string_view line);

// "BG" for 0, else "PERSON%d".
std::string LayerIdToName(int layer);
// "BG" (exact) sets 0; text beginning "PERSON" sets atoi of the rest; any
// other text leaves layer unchanged.
void LayerNameToId(std::string_view text, int& layer);
// "背景" for 0, else "人物%d".
std::string LayerIdToCaption(int layer);
// Hexadecimal value of the text: every byte that is not a hex digit is
// skipped; 32-bit wrapping arithmetic (only the last eight digits count).
int ParseHex(std::string_view text);
