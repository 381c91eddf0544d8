#pragma once
#include "platform/workbook/cellref.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// Reading .xlsx and .xls workbooks: sheet names, cell values, the used range. The whole workbook
// is read by open(); the kind of file is told by its content, not by its name. Rows and columns
// are 1-based: (1, 1) is "A1".
namespace zorv::workbook {

enum class CellKind { Empty, Text, Number, Bool, Date, Time, Error };

struct Cell {
    CellKind kind = CellKind::Empty;
    // Text: QString; Number: double; Bool: bool; Date: QDate, or QDateTime when it has a time of
    // day; Time: QTime; Error: the error's text such as "#DIV/0!" as QString; Empty: invalid.
    QVariant value;
    // The formula of the cell without its '=' (.xlsx only; blank for a plain value).
    QString formula{};

    bool isEmpty() const { return kind == CellKind::Empty; }
    // The value as text: numbers in their shortest form ("15000", "0.75"), dates dd/MM/yyyy (with
    // " hh:mm:ss" when they have a time), times hh:mm:ss, booleans "TRUE" / "FALSE".
    QString toString() const;
    // The value as a number: numbers, booleans (1/0), dates as their serial, text that reads as
    // a number; 0 otherwise, with *ok false.
    double toNumber(bool* ok = nullptr) const;
};

class Sheet {
public:
    Sheet() = default;
    explicit Sheet(const QString& name) : m_name(name) {}

    const QString& name() const { return m_name; }
    // The cell at a position; an empty cell outside the used range or outside the sheet.
    const Cell& cell(int row, int column) const;
    // The cell at an "A1" address; an empty cell for an address that is not one.
    const Cell& cell(const QString& address) const;
    QVariant value(int row, int column) const { return cell(row, column).value; }
    QVariant value(const QString& address) const { return cell(address).value; }
    QString text(int row, int column) const { return cell(row, column).toString(); }
    QString text(const QString& address) const { return cell(address).toString(); }

    // The smallest range holding every cell with a value; invalid when the sheet has none.
    CellRange usedRange() const { return m_used; }
    int lastRow() const { return m_used.isValid() ? m_used.lastRow : 0; }
    int lastColumn() const { return m_used.isValid() ? m_used.lastColumn : 0; }
    int cellCount() const { return int(m_cells.size()); }
    // The numbers of the rows holding at least one cell, from `firstRow` on, in order; and the
    // columns holding a cell in one row, in order. They visit the cells present, so a lone cell
    // at the sheet's far corner costs one row, not a million rows of 16,384 columns.
    std::vector<int> rowNumbers(int firstRow = 1) const;
    std::vector<int> columnsOfRow(int row) const;

    // Stores a cell (the readers' side); an empty cell is not stored.
    void setCell(int row, int column, Cell cell);

private:
    static quint64 key(int row, int column) { return quint64(row) * quint64(kMaxColumns + 1) + quint64(column); }

    QString m_name;
    QHash<quint64, Cell> m_cells;
    CellRange m_used;
};

class Workbook {
public:
    // Reads a .xlsx or .xls file. Throws WorkbookError naming the file when it is missing,
    // password-protected, malformed or beyond the reader's limits.
    static Workbook open(const QString& file);

    const QString& fileName() const { return m_fileName; }
    QStringList sheetNames() const;
    int sheetCount() const { return int(m_sheets.size()); }
    // The sheets in their order, index 0 first.
    const std::vector<Sheet>& sheets() const { return m_sheets; }
    // The index of the sheet a .xls workbook shows when it is opened (0 for a .xlsx, and when the
    // file does not say).
    int shownSheet() const { return m_shown; }
    // The sheet of that name (without regard to case), or null.
    const Sheet* sheet(const QString& name) const;

    // Limits that bound the work on a hostile file.
    static constexpr qint64 kMaxPartBytes = 256LL * 1024 * 1024;     // one unpacked part of a .xlsx
    static constexpr qint64 kMaxPackageBytes = 1024LL * 1024 * 1024; // all parts read from a .xlsx
    static constexpr qint64 kMaxCells = 5000000;                 // cells with a value, all sheets
    static constexpr int kMaxSheets = 1000;

private:
    friend class XlsxReader;
    friend class XlsReader;
    QString m_fileName;
    std::vector<Sheet> m_sheets;
    int m_shown = 0;
};

} // namespace zorv::workbook
