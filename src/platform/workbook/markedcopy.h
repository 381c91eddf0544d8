#pragma once
#include "platform/workbook/workbookreader.h"

#include <QString>
#include <vector>

// A copy of a sheet read from a workbook with some rows marked, for the operator to correct the
// rows an import left out. The file the sheet came from is never written to.
namespace zorv::workbook {

// How one cell of a marked row is marked: the cell of `column` in red and, of a text, its first
// `boldCharacters` characters (fewer when the text is shorter) bold and underlined.
struct RowMark {
    int column = 1;
    int boldCharacters = 0;
};

// Writes a .xlsx copy of `sheet` (its values; an error cell as its text) with the cells of
// `marks` marked on each of `rows`, as a new owner-only file in the user's output folder named
// `stem` with the time of the run. Gives the file written; throws WorkbookError when it cannot be
// written.
QString saveMarkedCopy(const Sheet& sheet, const std::vector<int>& rows, const std::vector<RowMark>& marks, const QString& userName,
                       const QString& stem);

// A text written into one cell of a marked copy in place of what the sheet holds there.
struct CellText {
    int row = 0, column = 0;
    QString text;
};

// One sheet of a marked copy, the rows marked on it and the texts written into it.
struct MarkedSheet {
    const Sheet* sheet = nullptr;
    std::vector<int> rows;
    std::vector<CellText> texts;
};
// The same for a copy of several sheets of one workbook, in the order given.
QString saveMarkedCopy(const std::vector<MarkedSheet>& sheets, const std::vector<RowMark>& marks, const QString& userName,
                       const QString& stem);

} // namespace zorv::workbook
