// .xls (the binary format of the older spreadsheet versions), read with freexl.
#include "platform/workbook/readers_p.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTime>

#include <cstring>

#include <vector>

#include <freexl.h>

namespace zorv::workbook {

namespace {

// Loads an .xls workbook into a Workbook. XlsReader::read takes the "Workbook" stream out of the
// compound file and, when it opens with a BIFF8 header, has readBiff8 walk its records: first the
// globals, which give string table, formats and sheet offsets, then each sheet's cells, which
// refer back to them. Other files go cell by cell through freexl, and the compound file is
// consulted again for the tab to show. Parsing helpers report bad bytes by throwing Damaged, which
// is turned into a read failure or an empty result before it reaches a caller outside.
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

// Owns one freexl handle for the length of a read. Failures in the freexl branch leave by
// exception, so closing in the destructor is what releases the handle on those paths; copying is
// disabled because two owners would close it twice.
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
    // Turns a freexl return code into a read failure that carries the file's name. Each freexl
    // call after the open goes through here, so the code that follows a call can rely on its
    // output having been filled in.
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
        // The header gives both sector sizes as powers of two: a shift of 9 means 512 bytes.
        // Bounding the shift keeps 1u << shift meaningful and the sector large enough for the
        // divisions below, and a read outside the file yields 0, which the lower bound rejects.
        const quint32 shift = u16(0x1E), miniShift = u16(0x20);
        if (shift < 7 || shift > 16 || miniShift > shift)
            return {};
        m_sectorSize = 1u << shift;
        // The allocation table is rebuilt on each call, so asking for a second stream starts from
        // a clean table instead of appending to the first one's. It has to be complete before
        // chain() is used, since chain() follows its links.
        m_fat.clear();
        // The FAT's sectors: 109 listed in the header, the rest in the DIFAT chain.
        std::vector<quint32> fatSectors;
        // The last of the 109 entries lies at 0x4C + 4 * 108 = 508 and ends at byte 512, which is
        // why a file shorter than 512 bytes is turned away above.
        for (int i = 0; i < 109; ++i)
            fatSectors.push_back(u32(0x4C + 4 * i));
        quint32 difat = u32(0x44);
        // The guard bounds the walk, so a DIFAT chain that links back to itself still ends.
        for (int guard = 0; difat < kLastSector && guard < 1 << 16; ++guard) {
            const qint64 at = sectorOffset(difat);
            if (at < 0)
                return {};
            // The last four bytes of a DIFAT sector are the link to the next one, not a FAT entry:
            // a 512-byte sector holds 127 entries and one link.
            const quint32 perSector = m_sectorSize / 4 - 1;
            for (quint32 i = 0; i < perSector; ++i)
                fatSectors.push_back(u32(at + 4 * i));
            difat = u32(at + 4 * perSector);
        }
        const quint32 fatCount = u32(0x2C);
        // The collected list also contains unused slots, so only the first fatCount entries are
        // loaded. Entry k of the joined table is the sector that follows sector k, which makes the
        // order of loading essential.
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
        // Directory entries are 128 bytes each, and entry 0 is the root already read above, so the
        // search starts at 1.
        for (int e = 1; e < directory.size() / 128; ++e) {
            const int nameBytes = dirU16(directory, e, 0x40);
            // The name length is in bytes and includes the closing null: "Workbook" is stored as
            // 18, giving 18 / 2 - 1 = 8 characters. The byte at 0x42 is the entry's kind, where 2
            // is a stream; storages and unused entries are passed over.
            if (nameBytes < 2 || nameBytes > 64 || directory.at(e * 128 + 0x42) != 2)
                continue;
            const QString entryName = QString::fromUtf16(reinterpret_cast<const char16_t*>(directory.constData() + e * 128), nameBytes / 2 - 1);
            if (entryName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = dirU32(directory, e, 0x74);
            const qint64 size = dirU32(directory, e, 0x78);
            // The header's cutoff decides where a stream lives. From that size up it has ordinary
            // sectors of its own; below it, its start number counts short sectors inside the
            // root's container, so the same number would point to quite different bytes.
            if (size >= qint64(u32(0x38)))
                return chain(start, size);
            // A short stream: 2^miniShift-byte sectors of the root's container, chained by the mini FAT.
            const QByteArray container = chain(rootStart, rootSize);
            const QByteArray miniFatBytes = chain(u32(0x3C), -1);
            const quint32 miniSize = 1u << miniShift;
            QByteArray out;
            quint32 s = start;
            for (int guard = 0; s < kLastSector && out.size() < size && guard < 1 << 20; ++guard) {
                // Both the short sector and its link must lie inside what was read. With 64-byte
                // short sectors, sector 3 needs a container of at least 256 bytes and a mini FAT
                // of at least 16.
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

    // Little-endian read that answers 0xFFFFFFFE when it would leave the data. That value is above
    // kLastSector, so the chain loops take an unreadable link for the end of the chain.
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
    // Sector numbers start after the header, which takes the place of one sector: with 512-byte
    // sectors, sector 0 is at byte 512 and sector 3 at 2048. Gives -1 for the special marks and
    // for a sector that does not fit wholly in the file.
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
        // A chain without repeats cannot be longer than the table, so this bound stops one that
        // loops. A link to a sector outside the file or the table makes the whole result empty
        // instead of returning a part.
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
    // Set by stream() for the helpers it calls; they are mutable because stream() is const.
    // sectorOffset() and chain() give meaningful results only after stream() has filled them in.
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
    // Workbooks older than BIFF8 keep their records in a stream called "Book".
    if (globals.isEmpty())
        globals = cf.stream(QStringLiteral("Book"));
    // Each record is a 2-byte type, a 2-byte length and then the data, so the step is 4 + length;
    // a record of 18 data bytes moves on by 22. The step is at least 4, so the loop ends even on
    // zero lengths.
    for (qint64 at = 0; at + 4 <= globals.size();) {
        const auto* p = reinterpret_cast<const uchar*>(globals.constData() + at);
        const int type = p[0] | p[1] << 8, length = p[2] | p[3] << 8;
        if (type == 0x000A)   // the end of the globals
            break;
        if (type == 0x003D && length >= 12 && at + 4 + 12 <= globals.size()) {
            const int tab = p[4 + 10] | p[4 + 11] << 8;
            // A tab number beyond the sheets that were read falls back to the first sheet, so the
            // caller can use the result as an index whenever there is a sheet.
            return unsigned(tab) < sheetCount ? tab : 0;
        }
        at += 4 + length;
    }
    return 0;
}

// ---- BIFF8, read directly ------------------------------------------------------------------------
// The workbook stream of the Excel 97-2003 format: the globals (string table, formats, sheets) and
// each sheet's cell records. A text of the string table may run on over CONTINUE records, each of
// which then begins with its own flag byte saying whether the characters go on in one byte or two.

constexpr quint16 kBof = 0x0809, kEof = 0x000A, kContinue = 0x003C;

// One record, without its 4-byte header. The data is a view into the stream's bytes and is valid
// only while that stream lives unchanged.
struct Record {
    quint16 type = 0;
    QByteArrayView data;
};

// The records of a stream from an offset on.
class Records {
public:
    // Keeps a reference to the stream, not a copy, so the stream must outlive the reader and the
    // records taken from it. Several readers can walk one stream independently, each with its own
    // position.
    Records(const QByteArray& stream, qint64 at) : m_stream(stream), m_at(at) {}

    // The next record; false at the end of the stream or at a record that runs past it.
    bool next(Record& r)
    {
        if (m_at < 0 || m_at + 4 > m_stream.size())
            return false;
        const auto* p = reinterpret_cast<const uchar*>(m_stream.constData() + m_at);
        const qint64 length = p[2] | p[3] << 8;
        if (m_at + 4 + length > m_stream.size())
            return false;
        r.type = quint16(p[0] | p[1] << 8);
        r.data = QByteArrayView(m_stream.constData() + m_at + 4, length);
        m_at += 4 + length;
        return true;
    }
    // The type of the record that follows, 0 at the end.
    quint16 peek() const
    {
        if (m_at < 0 || m_at + 4 > m_stream.size())
            return 0;
        const auto* p = reinterpret_cast<const uchar*>(m_stream.constData() + m_at);
        return quint16(p[0] | p[1] << 8);
    }

private:
    const QByteArray& m_stream;
    qint64 m_at;
};

// Thrown when the bytes contradict the format. It carries nothing, because the helpers that throw
// it do not know the file's name; readStringTable and XlsReader::read catch it.
struct Damaged {};

// Reads up to four bytes, lowest first, by going from the last byte down: 09 08 gives 0x08, then
// 0x08 << 8 | 0x09 = 0x0809. Record fields are read through here, so a record too short for its
// kind ends in Damaged and not in a read past its data.
quint32 le(QByteArrayView d, qsizetype at, int bytes)
{
    if (at < 0 || at + bytes > d.size())
        throw Damaged{};
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | uchar(d[at + i]);
    return v;
}

double le64(QByteArrayView d, qsizetype at)
{
    if (at < 0 || at + 8 > d.size())
        throw Damaged{};
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | uchar(d[at + i]);
    double v;
    // The assembled bits are copied into the double because reading them through a cast pointer
    // would break the aliasing rules.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Characters of a text: one byte each (the low byte of UTF-16) or two.
QString characters(QByteArrayView d, qsizetype at, qsizetype count, bool wide)
{
    // Checked before the string is allocated, so a false count cannot cause a large allocation: 10
    // two-byte characters at offset 3 need at least 23 bytes.
    if (count < 0 || at < 0 || at + count * (wide ? 2 : 1) > d.size())
        throw Damaged{};
    QString out(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        out[i] = wide ? QChar(char16_t(uchar(d[at + 2 * i]) | uchar(d[at + 2 * i + 1]) << 8)) : QChar(char16_t(uchar(d[at + i])));
    return out;
}

// A text of a cell record (LABEL, RSTRING, STRING): 16-bit count, flags, characters, all in the record.
QString recordText(QByteArrayView d, qsizetype at)
{
    const qsizetype count = le(d, at, 2);
    const quint32 flags = le(d, at + 2, 1);
    qsizetype from = at + 3;
    if (flags & 0x08)
        from += 2;   // the number of formatting runs, which follow the characters
    if (flags & 0x04)
        from += 4;   // the size of the phonetic block
    // The optional sizes only move the start of the characters: with flags 0x09 they begin 3 + 2 =
    // 5 bytes after `at`, two bytes each. The runs and the phonetic block themselves are ignored,
    // since they come after the characters.
    return characters(d, from, count, flags & 0x01);
}

// The string table: its record and the CONTINUE records after it, read as one run of segments.
class StringTable {
public:
    explicit StringTable(std::vector<QByteArrayView> segments) : m_segments(std::move(segments)) {}

    QStringList read()
    {
        skip(4);   // the number of references to the table
        const quint32 count = u(4);
        QStringList out;
        // The count comes from the file and may be wildly wrong, so the memory reserved up front
        // is capped at 1,048,576 entries. The loop still follows the full count; each text takes
        // at least 3 bytes, so a false count soon runs out of segments and throws.
        out.reserve(qsizetype(std::min<quint32>(count, 1u << 20)));
        for (quint32 n = 0; n < count; ++n)
            out.append(text());
        return out;
    }

private:
    bool atSegmentEnd() const { return m_offset >= m_segments[m_segment].size(); }
    void nextSegment()
    {
        // A loop and not a single step, because a CONTINUE record may be empty. Running out of
        // segments here means that bytes are still wanted, hence Damaged.
        while (m_segment < m_segments.size() && atSegmentEnd()) {
            if (m_segment + 1 >= m_segments.size())
                throw Damaged{};
            ++m_segment;
            m_offset = 0;
        }
    }
    // Takes a number byte by byte, lowest first, so one that is split over two records is still
    // put together correctly.
    quint32 u(int bytes)
    {
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i) {
            nextSegment();
            v |= quint32(uchar(m_segments[m_segment][m_offset++])) << (8 * i);
        }
        return v;
    }
    void skip(qint64 bytes)
    {
        while (bytes > 0) {
            nextSegment();
            const qint64 take = std::min<qint64>(bytes, m_segments[m_segment].size() - m_offset);
            m_offset += take;
            bytes -= take;
        }
    }
    QString text()
    {
        const qsizetype count = u(2);
        const quint32 flags = u(1);
        const quint32 runs = flags & 0x08 ? u(2) : 0;
        const quint32 phonetic = flags & 0x04 ? u(4) : 0;
        bool wide = flags & 0x01;
        QString out;
        out.reserve(count);
        // Takes as many characters as the segment still holds, then goes on in the next one. For
        // 10 characters with 6 one-byte ones left in the record, it takes 6, reads the new flag
        // byte and takes the other 4, perhaps two bytes each. A text that ends exactly at the
        // border leaves the loop first, so the next text's header is not mistaken for a flag byte.
        while (out.size() < count) {
            if (atSegmentEnd()) {
                // The characters go on in the next CONTINUE record, behind a flag byte of its own.
                if (m_segment + 1 >= m_segments.size())
                    throw Damaged{};
                ++m_segment;
                m_offset = 0;
                wide = u(1) & 0x01;
                continue;
            }
            const QByteArrayView seg = m_segments[m_segment];
            const qsizetype room = (seg.size() - m_offset) / (wide ? 2 : 1);
            if (room == 0)
                throw Damaged{};   // half a character at the end of a record
            const qsizetype take = std::min(room, count - out.size());
            out += characters(seg, m_offset, take, wide);
            m_offset += take * (wide ? 2 : 1);
        }
        // The formatting runs and the phonetic block may run on over records too, with no flag byte.
        skip(qint64(runs) * 4 + phonetic);
        return out;
    }

    std::vector<QByteArrayView> m_segments;
    size_t m_segment = 0;
    qsizetype m_offset = 0;
};

// Reads the sheets of a BIFF8 workbook stream and the sheet it shows; throws Damaged where the stream is not as it
// should be.
void readBiff8(const QString& file, const QByteArray& stream, std::vector<Sheet>& sheets, int& shown)
{
    Records globals(stream, 0);
    Record r;
    // The stream must open with a BOF record whose version field is 0x0600, the mark of BIFF8; the
    // record layouts below hold for that version only.
    if (!globals.next(r) || r.type != kBof || le(r.data, 0, 2) != 0x0600)
        throw Damaged{};
    struct SheetEntry {
        qint64 offset;
        QString name;
    };
    std::vector<SheetEntry> entries;
    QHash<int, QString> formats;
    std::vector<int> xfFormats;
    QStringList strings;
    bool date1904 = false;
    int tab = 0;
    // A break inside the switch leaves only the switch, so the end of the globals is carried out
    // to the loop by this flag. Globals that stop without an EOF record count as damaged.
    bool ended = false;
    while (globals.next(r)) {
        switch (r.type) {
        case kEof:
            ended = true;
            break;
        case 0x002F:   // FILEPASS: the workbook is encrypted
            passwordFailure(file);
        case 0x0022:   // DATEMODE
            date1904 = le(r.data, 0, 2) == 1;
            break;
        case 0x003D:   // WINDOW1: the tab shown
            tab = int(le(r.data, 10, 2));
            break;
        case 0x041E: { // FORMAT
            const int id = int(le(r.data, 0, 2));
            formats.insert(id, recordText(r.data, 2));
            break;
        }
        case 0x00E0:   // XF
            // Cells name their XF by its position among these records, so each one must be
            // appended, in order; leaving one out would shift the formats of the cells that use
            // later ones.
            xfFormats.push_back(int(le(r.data, 2, 2)));
            break;
        case 0x0085: { // BOUNDSHEET
            const qint64 offset = le(r.data, 0, 4);
            const qsizetype count = le(r.data, 6, 1);
            const bool wide = le(r.data, 7, 1) & 0x01;
            entries.push_back({offset, characters(r.data, 8, count, wide)});
            if (entries.size() > size_t(Workbook::kMaxSheets))
                readFailure(file, QStringLiteral("it has more sheets than the reader allows"));
            break;
        }
        case 0x00FC: { // SST and its CONTINUE records
            std::vector<QByteArrayView> segments{r.data};
            // peek() comes first so that next() consumes only CONTINUE records; the first record
            // of another type is left for the main loop.
            while (globals.peek() == kContinue && globals.next(r))
                segments.push_back(r.data);
            const std::optional<QStringList> table = readStringTable(segments);
            if (!table)
                throw Damaged{};
            strings = *table;
            break;
        }
        default:
            break;
        }
        if (ended)
            break;
    }
    if (!ended)
        throw Damaged{};

    // Whether a number is a date depends on its format, so this is worked out once per XF and not
    // per cell. Doing it after the globals have ended makes the order of FORMAT and XF records
    // irrelevant. A format defined in the file takes precedence over the built-in meaning of its
    // id.
    std::vector<DateKind> xfDates;
    xfDates.reserve(xfFormats.size());
    for (const int id : xfFormats) {
        const auto custom = formats.constFind(id);
        xfDates.push_back(custom != formats.constEnd() ? customDateKind(*custom) : builtInDateKind(id));
    }
    const auto numberAt = [&](double v, quint32 xf) {
        // An XF index beyond the table is tolerated: the cell is then read as a plain number.
        return numberCell(v, xf < xfDates.size() ? xfDates[xf] : DateKind::None, date1904);
    };

    // Counts over the whole workbook, not per sheet, so many middling sheets reach the limit as
    // surely as one huge sheet.
    qint64 cellCount = 0;
    for (const SheetEntry& e : entries) {
        Sheet sheet(e.name);
        Records records(stream, e.offset);
        if (!records.next(r) || r.type != kBof)
            throw Damaged{};
        // The one way into the sheet for the cell records below. Empty cells are dropped before
        // the limits are checked, so they neither count nor fail. Records count rows and columns
        // from 0 and Sheet from 1, so (0, 0) is stored as (1, 1).
        const auto put = [&](quint32 row, quint32 column, Cell cell) {
            if (cell.isEmpty())
                return;
            if (row >= quint32(kMaxRows) || column >= quint32(kMaxColumns))
                readFailure(file, QStringLiteral("the file is damaged (sheet \"%1\" is larger than a sheet can be)").arg(sheet.name()));
            if (++cellCount > Workbook::kMaxCells)
                readFailure(file, QStringLiteral("it has more cells than the reader allows"));
            sheet.setCell(int(row) + 1, int(column) + 1, std::move(cell));
        };
        const auto text = [](QString t) {
            Cell c;
            c.kind = CellKind::Text;
            c.value = std::move(t);
            return c;
        };
        // An RK number: 30 bits of an integer or of a double's top, perhaps a hundredth of it.
        const auto rk = [](quint32 v) {
            double d;
            // Bit 1 chooses an integer in the upper 30 bits, and bit 0 divides by 100: 0x134B is
            // 4939, 4939 >> 2 = 1234, and the result is 12.34. Shifting as a signed value keeps
            // negatives: 0xFFFFFFFE gives -1. Without bit 1 the bits are the top of a double, so
            // 0x3FF00000 is 1.0.
            if (v & 0x02) {
                d = double(qint32(v) >> 2);
            } else {
                const quint64 bits = quint64(v & 0xFFFFFFFC) << 32;
                std::memcpy(&d, &bits, sizeof d);
            }
            return v & 0x01 ? d / 100 : d;
        };
        bool sheetEnded = false;
        while (!sheetEnded && records.next(r)) {
            const QByteArrayView d = r.data;
            switch (r.type) {
            case kEof:
                sheetEnded = true;
                break;
            case kBof: {
                // An embedded chart's substream: passed over whole.
                Record inner;
                int depth = 1;
                while (depth > 0 && records.next(inner))
                    depth += inner.type == kBof ? 1 : inner.type == kEof ? -1 : 0;
                break;
            }
            case 0x00FD: { // LABELSST
                const quint32 index = le(d, 6, 4);
                if (index >= quint32(strings.size()))
                    throw Damaged{};
                put(le(d, 0, 2), le(d, 2, 2), text(strings[qsizetype(index)]));
                break;
            }
            case 0x0204:   // LABEL
            case 0x00D6:   // RSTRING
                put(le(d, 0, 2), le(d, 2, 2), text(recordText(d, 6)));
                break;
            case 0x0203:   // NUMBER
                put(le(d, 0, 2), le(d, 2, 2), numberAt(le64(d, 6), le(d, 4, 2)));
                break;
            case 0x027E:   // RK
                put(le(d, 0, 2), le(d, 2, 2), numberAt(rk(le(d, 6, 4)), le(d, 4, 2)));
                break;
            case 0x00BD: { // MULRK
                const quint32 row = le(d, 0, 2), first = le(d, 2, 2);
                // The record holds row, first column, 6 bytes per cell and the last column, so the
                // fixed fields take 6 bytes: 18 bytes hold (18 - 6) / 6 = 2 cells. Cell i has its
                // XF at 4 + 6 * i and its RK number 2 bytes later.
                const qsizetype count = (d.size() - 6) / 6;
                for (qsizetype i = 0; i < count; ++i)
                    put(row, first + quint32(i), numberAt(rk(le(d, 4 + 6 * i + 2, 4)), le(d, 4 + 6 * i, 2)));
                break;
            }
            case 0x0205: { // BOOLERR: a yes/no value as 1 or 0; an error value stays empty
                if (le(d, 7, 1) == 0) {
                    Cell c;
                    c.kind = CellKind::Number;
                    c.value = double(le(d, 6, 1));
                    put(le(d, 0, 2), le(d, 2, 2), std::move(c));
                }
                break;
            }
            case 0x0006: { // FORMULA: its last result
                const quint32 row = le(d, 0, 2), column = le(d, 2, 2);
                // The 8 result bytes are normally a double. 0xFFFF in the top two marks another
                // kind of result, named by the first byte; a double with those top bits is not a
                // number, so no real numeric result is mistaken for one.
                if (le(d, 12, 2) != 0xFFFF) {
                    put(row, column, numberAt(le64(d, 6), le(d, 4, 2)));
                    break;
                }
                switch (le(d, 6, 1)) {
                case 0: {  // a text, in the STRING record that follows
                    Record str;
                    if (records.peek() == 0x0207 && records.next(str))
                        put(row, column, text(recordText(str.data, 0)));
                    break;
                }
                case 1: {
                    Cell c;
                    c.kind = CellKind::Number;
                    c.value = double(le(d, 8, 1));
                    put(row, column, std::move(c));
                    break;
                }
                default:   // an error or an empty text
                    break;
                }
                break;
            }
            default:
                break;
            }
        }
        sheets.push_back(std::move(sheet));
    }
    // The tab is checked only now because WINDOW1 may come before the sheets are listed. Each
    // entry gives exactly one sheet, in order, so a valid tab is also an index into `sheets`.
    shown = tab >= 0 && size_t(tab) < entries.size() ? tab : 0;
}

} // namespace

std::optional<QStringList> readStringTable(const std::vector<QByteArrayView>& segments)
{
    // StringTable looks at its first segment without checking that there is one.
    if (segments.empty())
        return std::nullopt;
    try {
        return StringTable(segments).read();
    } catch (const Damaged&) {
        return std::nullopt;
    }
}

void XlsReader::read(const QString& file, Workbook& book)
{
    // A BIFF8 workbook (the format since Excel 97) is read here; the older formats through freexl.
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            readFailure(file, freexlError(FREEXL_FILE_NOT_FOUND));
        const QByteArray stream = CompoundFile(f.readAll()).stream(QStringLiteral("Workbook"));
        // The bytes 09 08 are the BOF type 0x0809 in little-endian order, and bytes 4 and 5 are
        // the version after the 4-byte record header. A missing stream comes back empty and fails
        // the size test, so such a file goes on to freexl, which then words the error.
        if (stream.size() >= 8 && stream.startsWith(QByteArray("\x09\x08", 2)) && stream.mid(4, 2) == QByteArray("\x00\x06", 2)) {
            std::vector<Sheet> sheets;
            int shown = 0;
            try {
                readBiff8(file, stream, sheets, shown);
            } catch (const Damaged&) {
                readFailure(file, QStringLiteral("the file is damaged or incomplete"));
            }
            // The book is touched only after the whole stream has been read, so a failure in this
            // branch leaves it as it was.
            book.m_sheets = std::move(sheets);
            book.m_shown = shown;
            return;
        }
    }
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
        // freexl keeps one active worksheet per handle, and both the dimensions and the cell
        // values below refer to it, so it must be selected first for each sheet.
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
                    // freexl hands dates over as text. One that does not parse leaves the cell
                    // empty, and the check after the switch then drops it.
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
                        // A date and time at midnight is stored as a plain date: "2020-05-01
                        // 00:00:00" becomes 2020-05-01, while "2020-05-01 08:30:00" keeps its
                        // time.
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
                // freexl reports every position in the sheet's rectangle, blank ones too; these
                // are passed over before counting, so the limit applies to filled cells.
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
