// The CSV table reader and its cell converters.
#include <vector>

#include "FuzzSupport.h"
#include "media/CsvTable.h"

// Loads the input as a table and puts every cell through the integer, hex and layer-name
// converters.
int FuzzOne(const uint8_t* data, size_t size) {
    CMemFile file(std::vector<uint8_t>(data, data + size), false);
    CCsvTable table;
    table.Load(file);
    for (int r = 0; r < table.GetRowCount(); ++r)
        for (int c = 0; c < table.GetColumnCount() + 1; ++c) {
            // The column index runs one past the last, so GetCell also gets an index outside the
            // table.
            const std::string cell = table.GetCell(r, c);
            table.GetCellInt(r, c, 0);
            ParseHex(cell);
            int layer = 0;
            LayerNameToId(cell, layer);
        }
    table.FindColumn("パラメータ");
    return 0;
}
