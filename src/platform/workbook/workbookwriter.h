#pragma once
#include "platform/workbook/cellref.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Writing .xlsx workbooks. A workbook is built in memory (sheets, cells, styles, layout) and
// written in one go by save(); cells may be written and styled in any order and written again.
// Rows and columns are 1-based: (1, 1) is "A1". Every method that takes a row and a column has a
// twin taking an "A1" address. Bad arguments (a cell outside the sheet, a malformed address, an
// invalid sheet name) throw WorkbookError.
namespace zorv::workbook {

enum class HAlign { General, Left, Center, Right, Fill, Justify, CenterAcross };
enum class VAlign { Bottom, Top, Center };

struct CellStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString fontName;         // blank: the workbook's default font
    double fontSize = 0;      // points; 0: the default size
    QColor fontColor;         // invalid: automatic
    QColor fillColor;         // invalid: no fill
    QString numberFormat;     // blank: General, and "dd/mm/yyyy" for dates
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrap = false;
    bool border = false;      // thin continuous line on all four sides

    bool operator==(const CellStyle&) const = default;
};

// Bold and underline set on some characters of a text cell; the other characters keep the cell's
// font. A flag that is false leaves that property as the cell's font has it.
struct TextRun {
    int start = 1;   // the first character, 1-based
    int length = 0;
    bool bold = false;
    bool underline = false;

    bool operator==(const TextRun&) const = default;
};

// The default format of date cells.
inline constexpr const char* kDateFormat = "dd/mm/yyyy";

class Worksheet {
public:
    const QString& name() const { return m_name; }

    void setText(int row, int column, const QString& text);
    void setNumber(int row, int column, double value);
    // Shown as dd/mm/yyyy unless the cell's style has its own number format. An invalid date
    // clears the cell.
    void setDate(int row, int column, const QDate& date);
    void setBool(int row, int column, bool value);
    // A formula with or without its leading '=', in English names with ',' between arguments.
    // `cachedResult` (number, text or bool) is the value shown by readers that do not calculate.
    void setFormula(int row, int column, const QString& formula, const QVariant& cachedResult = {});
    // A value of any kind: text, number, date (a QDateTime as its date), bool; null clears the
    // cell's value.
    void setValue(int row, int column, const QVariant& value);
    // Removes the value; the style stays.
    void clearValue(int row, int column);

    void setText(const QString& address, const QString& text);
    void setNumber(const QString& address, double value);
    void setDate(const QString& address, const QDate& date);
    void setBool(const QString& address, bool value);
    void setFormula(const QString& address, const QString& formula, const QVariant& cachedResult = {});
    void setValue(const QString& address, const QVariant& value);

    // Styles, of one cell or of every cell of a range (empty cells included).
    CellStyle style(int row, int column) const;
    void setStyle(int row, int column, const CellStyle& style);
    void setStyle(const CellRange& range, const CellStyle& style);
    void formatRange(const CellRange& range, const std::function<void(CellStyle&)>& change);
    void setBold(const CellRange& range, bool bold = true);
    void setFont(const CellRange& range, const QString& fontName, double fontSize);
    void setNumberFormat(const CellRange& range, const QString& format);
    void setHAlign(const CellRange& range, HAlign align);
    void setBorders(const CellRange& range, bool border = true);
    // Ranges given as "A1:C3".
    void setStyle(const QString& range, const CellStyle& style);
    void formatRange(const QString& range, const std::function<void(CellStyle&)>& change);

    // Sets bold and underline on `length` characters of the cell's text from the `start`-th
    // (1-based), as a run within the cell. Runs add up; writing the cell again drops them. Throws
    // when the cell holds no text or the characters lie outside it; a length of 0 changes nothing.
    // saveXls keeps them too, for a text of up to some 1,370 characters.
    void formatCharacters(int row, int column, int start, int length, bool bold, bool underline);
    void formatCharacters(const QString& address, int start, int length, bool bold, bool underline);
    std::vector<TextRun> characterFormats(int row, int column) const;

    // Merges the range; the merged cell shows the value and style of its top-left cell.
    // Throws when the range overlaps a merged range.
    void merge(const CellRange& range);
    void merge(const QString& range);

    // Widths in characters of the default font, heights in points.
    void setColumnWidth(int column, double width);
    void setColumnWidth(int firstColumn, int lastColumn, double width);
    void setRowHeight(int row, double height);
    // Hides whole rows, or shows them again; their cells are written all the same.
    void setRowsHidden(int firstRow, int lastRow, bool hidden = true);
    bool isRowHidden(int row) const { return m_hiddenRows.count(row) > 0; }
    // Keeps the first `rows` rows and `columns` columns in view while scrolling (0, 0: none).
    void freezePanes(int rows, int columns = 0);
    // Sets the width of every column that holds a value to fit its longest shown text, leaving
    // merged cells out. Later writes do not change the widths again.
    void autoFitColumns();

    // The range of the cells that hold a value; invalid when the sheet has none.
    CellRange usedRange() const;

private:
    friend class WorkbookWriter;
    enum class Kind : quint8 { Blank, Text, Number, Date, Bool, Formula };
    // Laid out small: a register holds one for every written or formatted cell.
    struct Cell {
        QString text;     // text, or the formula
        double number = 0;
        QDate date;
        QVariant cached;  // a formula's result
        std::vector<TextRun> runs; // of a text, in the order set
        int style = 0;    // index into m_styles
        Kind kind = Kind::Blank;
        bool boolean = false;
    };

    explicit Worksheet(const QString& name);
    Cell& cellAt(int row, int column);
    static CellAddress address(const QString& text);
    static CellRange range(const QString& text);
    static void checkCell(int row, int column);
    static void checkRange(const CellRange& range);
    int internStyle(const CellStyle& style);
    QString shownText(const Cell& cell) const;

    QString m_name;
    std::map<std::pair<int, int>, Cell> m_cells; // (row, column)
    std::vector<CellStyle> m_styles{CellStyle{}};
    std::vector<CellRange> m_merges;
    std::map<int, double> m_columnWidths;
    std::map<int, double> m_rowHeights;
    std::set<int> m_hiddenRows;
    int m_frozenRows = 0;
    int m_frozenColumns = 0;
};

class WorkbookWriter {
public:
    WorkbookWriter();
    ~WorkbookWriter();
    WorkbookWriter(WorkbookWriter&&) noexcept;
    WorkbookWriter& operator=(WorkbookWriter&&) noexcept;

    // Adds a sheet at the end. Names are 1 to 31 characters without : \ / ? * [ ], may not begin
    // or end with an apostrophe, and are unique without regard to case.
    Worksheet& addSheet(const QString& name);
    // Adds a copy of a sheet (values, styles, merges, widths, panes) at the end under a new name.
    Worksheet& copySheet(const QString& from, const QString& newName);
    // Renames a sheet; the same rules as addSheet apply to the new name.
    void renameSheet(const QString& from, const QString& newName);
    int sheetCount() const { return int(m_sheets.size()); }
    // The sheets in their order, index 0 first.
    Worksheet& sheetAt(int index);
    // The sheet of that name (without regard to case), or null.
    Worksheet* sheet(const QString& name);

    // Writes the workbook to `file` (.xlsx), replacing it only once the new file is complete.
    // The file is its owner's alone (0600) from the moment it exists, also when it replaces one
    // that others could read. Throws WorkbookError naming the file. A workbook without sheets gets one empty "Sheet1".
    void save(const QString& file) const;
    // Writes the workbook in the Excel 97-2003 format (.xls, BIFF8), the same way. A sheet may
    // not go beyond 65,536 rows and 256 columns, and formulas are refused (WorkbookError).
    void saveXls(const QString& file) const;

private:
    void checkNewSheetName(const QString& name, const Worksheet* renamed = nullptr);
    Worksheet& existingSheet(const QString& name);

    std::vector<std::unique_ptr<Worksheet>> m_sheets;
};

// Templates are layouts written in code: a function that adds the sheets, headings, widths and
// formats of a workbook, which the caller then fills.
using WorkbookLayout = std::function<void(WorkbookWriter&)>;

// Registers (or replaces) the layout of a template name such as "WKSALARY.XLS"; names compare
// without regard to case.
void registerTemplate(const QString& name, WorkbookLayout layout);
bool hasTemplate(const QString& name);
// A new workbook laid out by the named template; throws WorkbookError for an unknown name.
WorkbookWriter fromTemplate(const QString& name);

} // namespace zorv::workbook
