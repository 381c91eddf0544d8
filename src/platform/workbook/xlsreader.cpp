// .xls (the binary format of the older spreadsheet versions), read with freexl.
#include "platform/workbook/readers_p.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <freexl.h>

namespace zorv::workbook {

namespace {

QString freexlError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("the file cannot be opened");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("out of memory");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("it is not a workbook (.xlsx or .xls)");
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("its character set is not supported");
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("it holds text that is not valid in its character set");
    default:
        return QStringLiteral("the file is damaged or incomplete (code %1)").arg(code);
    }
}

class Handle {
public:
    explicit Handle(const QString& file) : m_file(file)
    {
        const int rc = freexl_open(QFile::encodeName(file).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            // A failed open still holds memory; the destructor does not run when this throws.
            if (m_handle)
                freexl_close(m_handle);
            m_handle = nullptr;
            readFailure(file, freexlError(rc));
        }
    }
    ~Handle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    const void* get() const { return m_handle; }
    void check(int rc) const
    {
        if (rc != FREEXL_OK)
            readFailure(m_file, freexlError(rc));
    }

private:
    QString m_file;
    const void* m_handle = nullptr;
};

} // namespace

void XlsReader::read(const QString& file, Workbook& book)
{
    Handle h(file);
    unsigned int info = 0;
    h.check(freexl_get_info(h.get(), FREEXL_BIFF_PASSWORD, &info));
    if (info == FREEXL_BIFF_OBFUSCATED)
        passwordFailure(file);
    unsigned int sheetCount = 0;
    h.check(freexl_get_info(h.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount));
    if (sheetCount > unsigned(Workbook::kMaxSheets))
        readFailure(file, QStringLiteral("it has more sheets than the reader allows"));

    qint64 cellCount = 0;
    for (unsigned int i = 0; i < sheetCount; ++i) {
        const char* name = nullptr;
        h.check(freexl_get_worksheet_name(h.get(), static_cast<unsigned short>(i), &name));
        Sheet sheet(name ? QString::fromUtf8(name) : QStringLiteral("Sheet%1").arg(i + 1));
        h.check(freexl_select_active_worksheet(h.get(), static_cast<unsigned short>(i)));
        unsigned int rows = 0;
        unsigned short columns = 0;
        h.check(freexl_worksheet_dimensions(h.get(), &rows, &columns));
        if (rows > unsigned(kMaxRows) || columns > kMaxColumns)
            readFailure(file, QStringLiteral("the file is damaged (sheet \"%1\" is larger than a sheet can be)").arg(sheet.name()));
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                h.check(freexl_get_cell_value(h.get(), r, c, &v));
                Cell cell;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.kind = CellKind::Number;
                    cell.value = double(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = CellKind::Number;
                    cell.value = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.kind = CellKind::Text;
                    cell.value = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                    break;
                case FREEXL_CELL_DATE: {
                    const QDate d = QDate::fromString(QString::fromLatin1(v.value.text_value ? v.value.text_value : ""), Qt::ISODate);
                    if (d.isValid()) {
                        cell.kind = CellKind::Date;
                        cell.value = d;
                    }
                    break;
                }
                case FREEXL_CELL_DATETIME: {
                    const QDateTime dt = QDateTime::fromString(QString::fromLatin1(v.value.text_value ? v.value.text_value : ""),
                                                               QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    if (dt.isValid()) {
                        cell.kind = CellKind::Date;
                        if (dt.time().msecsSinceStartOfDay() == 0)
                            cell.value = dt.date();
                        else
                            cell.value = dt;
                    }
                    break;
                }
                case FREEXL_CELL_TIME: {
                    const QTime t = QTime::fromString(QString::fromLatin1(v.value.text_value ? v.value.text_value : ""), QStringLiteral("HH:mm:ss"));
                    if (t.isValid()) {
                        cell.kind = CellKind::Time;
                        cell.value = t;
                    }
                    break;
                }
                default:
                    break;
                }
                if (cell.isEmpty())
                    continue;
                if (++cellCount > Workbook::kMaxCells)
                    readFailure(file, QStringLiteral("it has more cells than the reader allows"));
                sheet.setCell(int(r) + 1, int(c) + 1, std::move(cell));
            }
        }
        book.m_sheets.push_back(std::move(sheet));
    }
}

} // namespace zorv::workbook
