// .xls (the binary format of the older spreadsheet versions), read with freexl.
#include "platform/workbook/readers_p.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <vector>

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

// The compound file's streams, read only as far as finding the workbook's shown sheet needs.
class CompoundFile {
public:
    explicit CompoundFile(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    // The stream of that name in the root storage; empty when the file is not as expected.
    QByteArray stream(const QString& name) const
    {
        static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (m_bytes.size() < 512 || !m_bytes.startsWith(QByteArray(kSignature, 8)))
            return {};
        const quint32 shift = u16(0x1E), miniShift = u16(0x20);
        if (shift < 7 || shift > 16 || miniShift > shift)
            return {};
        m_sectorSize = 1u << shift;
        m_fat.clear();
        // The FAT's sectors: 109 listed in the header, the rest in the DIFAT chain.
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            fatSectors.push_back(u32(0x4C + 4 * i));
        quint32 difat = u32(0x44);
        for (int guard = 0; difat < kLastSector && guard < 1 << 16; ++guard) {
            const qint64 at = sectorOffset(difat);
            if (at < 0)
                return {};
            const quint32 perSector = m_sectorSize / 4 - 1;
            for (quint32 i = 0; i < perSector; ++i)
                fatSectors.push_back(u32(at + 4 * i));
            difat = u32(at + 4 * perSector);
        }
        const quint32 fatCount = u32(0x2C);
        for (quint32 i = 0; i < fatCount && i < fatSectors.size(); ++i) {
            const qint64 at = sectorOffset(fatSectors[i]);
            if (at < 0)
                return {};
            for (quint32 k = 0; k < m_sectorSize / 4; ++k)
                m_fat.push_back(u32(at + 4 * k));
        }
        const QByteArray directory = chain(u32(0x30), -1);
        if (directory.size() < 128)
            return {};
        // The root entry holds the short-stream container.
        const quint32 rootStart = dirU32(directory, 0, 0x74);
        const qint64 rootSize = dirU32(directory, 0, 0x78);
        for (int e = 1; e < directory.size() / 128; ++e) {
            const int nameBytes = dirU16(directory, e, 0x40);
            if (nameBytes < 2 || nameBytes > 64 || directory.at(e * 128 + 0x42) != 2)
                continue;
            const QString entryName = QString::fromUtf16(reinterpret_cast<const char16_t*>(directory.constData() + e * 128), nameBytes / 2 - 1);
            if (entryName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = dirU32(directory, e, 0x74);
            const qint64 size = dirU32(directory, e, 0x78);
            if (size >= qint64(u32(0x38)))
                return chain(start, size);
            // A short stream: 2^miniShift-byte sectors of the root's container, chained by the mini FAT.
            const QByteArray container = chain(rootStart, rootSize);
            const QByteArray miniFatBytes = chain(u32(0x3C), -1);
            const quint32 miniSize = 1u << miniShift;
            QByteArray out;
            quint32 s = start;
            for (int guard = 0; s < kLastSector && out.size() < size && guard < 1 << 20; ++guard) {
                if (qint64(s + 1) * miniSize > container.size() || qint64(s) * 4 + 4 > miniFatBytes.size())
                    return {};
                out += container.mid(qint64(s) * miniSize, miniSize);
                s = le32(miniFatBytes, qint64(s) * 4);
            }
            return out.left(size);
        }
        return {};
    }

private:
    static constexpr quint32 kLastSector = 0xFFFFFFFA;   // above it: end of chain, free, FAT or DIFAT marks

    static quint32 le32(const QByteArray& b, qint64 at)
    {
        if (at < 0 || at + 4 > b.size())
            return 0xFFFFFFFE;
        const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    quint32 u32(qint64 at) const { return le32(m_bytes, at); }
    quint32 u16(qint64 at) const
    {
        if (at < 0 || at + 2 > m_bytes.size())
            return 0;
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.constData() + at);
        return quint32(p[0]) | quint32(p[1]) << 8;
    }
    static quint32 dirU32(const QByteArray& d, int entry, int at) { return le32(d, qint64(entry) * 128 + at); }
    static quint32 dirU16(const QByteArray& d, int entry, int at)
    {
        const qint64 i = qint64(entry) * 128 + at;
        return i + 2 <= d.size() ? quint32(uchar(d.at(i))) | quint32(uchar(d.at(i + 1))) << 8 : 0;
    }
    qint64 sectorOffset(quint32 sector) const
    {
        const qint64 at = (qint64(sector) + 1) * m_sectorSize;
        return sector < kLastSector && at + m_sectorSize <= m_bytes.size() ? at : -1;
    }
    // The sectors of a chain joined, cut to `size` (-1: whole sectors).
    QByteArray chain(quint32 start, qint64 size) const
    {
        QByteArray out;
        quint32 s = start;
        for (size_t guard = 0; s < kLastSector && guard <= m_fat.size(); ++guard) {
            const qint64 at = sectorOffset(s);
            if (at < 0 || s >= m_fat.size())
                return {};
            out += m_bytes.mid(at, m_sectorSize);
            if (size >= 0 && out.size() >= size)
                break;
            s = m_fat[s];
        }
        return size >= 0 ? out.left(size) : out;
    }

    QByteArray m_bytes;
    mutable quint32 m_sectorSize = 512;
    mutable std::vector<quint32> m_fat;
};

// The sheet the workbook shows on opening: the current tab of its first window (WINDOW1 of the
// globals); 0 when the file does not say or is not as expected.
int shownSheetOf(const QString& file, unsigned int sheetCount)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const CompoundFile cf(f.readAll());
    QByteArray globals = cf.stream(QStringLiteral("Workbook"));
    if (globals.isEmpty())
        globals = cf.stream(QStringLiteral("Book"));
    for (qint64 at = 0; at + 4 <= globals.size();) {
        const auto* p = reinterpret_cast<const uchar*>(globals.constData() + at);
        const int type = p[0] | p[1] << 8, length = p[2] | p[3] << 8;
        if (type == 0x000A)   // the end of the globals
            break;
        if (type == 0x003D && length >= 12 && at + 4 + 12 <= globals.size()) {
            const int tab = p[4 + 10] | p[4 + 11] << 8;
            return unsigned(tab) < sheetCount ? tab : 0;
        }
        at += 4 + length;
    }
    return 0;
}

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
    book.m_shown = shownSheetOf(file, sheetCount);
}

} // namespace zorv::workbook
