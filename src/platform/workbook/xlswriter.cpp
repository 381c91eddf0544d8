// Writing a workbook in the Excel 97-2003 format (.xls): BIFF8 records in the "Workbook" stream
// of an OLE2 compound file. Only what the writer's sheets hold is written: text (through the
// shared string table), numbers, dates, booleans, cell styles (font, number format, alignment,
// wrap, borders, fill), column widths, row heights, merged ranges and frozen panes.
#include "platform/workbook/serialdate.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookwriter.h"
#include "platform/workbook/savetarget_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

namespace zorv::workbook {

namespace {

// The data limit leaves out the four bytes of type and length that record() puts in front.
// sharedStrings() splits its output to stay within it, and saveXls() splits merged ranges into
// batches for the same reason.
constexpr int kMaxRecordData = 8224;   // bytes of data in one BIFF8 record
constexpr int kXlsRows = 65536;
constexpr int kXlsColumns = 256;
constexpr int kMaxText = 32767;
// The numbering of cell XFs starts here, so entry i of StyleTable::m_xfs is XF 15 + i. write()
// must therefore put out exactly this many style XFs before the cell ones.
constexpr int kFirstCellXf = 15;       // XFs 0 to 14 are the style XFs
constexpr quint16 kAutoColour = 0x7FFF;

// A growing byte buffer that stores every number little-endian, whatever the byte order of the
// machine. Records, whole sheets and the finished file are all put together in it.
class Bytes {
public:
    void u8(quint8 v) { m_d.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_d.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_d.append(b, 4);
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        m_d.append(b, 8);
    }
    void chars(const QString& s)
    {
        // One unit is written for each QChar, so a character outside the basic plane takes two.
        // The lengths written before strings come from QString::size(), which counts the same
        // units.
        for (const QChar c : s)
            u16(c.unicode());
    }
    void zeros(int n) { m_d.append(QByteArray(n, '\0')); }
    void raw(const QByteArray& b) { m_d.append(b); }
    // A string with a one-byte length, always stored as UTF-16.
    void shortString(const QString& s)
    {
        // The length has to fit in one byte. Font names meet this because fontOf() turns down
        // names of more than 31 characters.
        u8(quint8(s.size()));
        u8(0x01);
        chars(s);
    }
    // A string with a two-byte length, always stored as UTF-16.
    void longString(const QString& s)
    {
        u16(quint16(s.size()));
        u8(0x01);
        chars(s);
    }
    int size() const { return int(m_d.size()); }
    const QByteArray& data() const { return m_d; }
    // Overwrites four bytes in place and does not grow the buffer, so a placeholder must already
    // have been written at that position.
    void patch32(int at, quint32 v) { qToLittleEndian(v, m_d.data() + at); }

private:
    QByteArray m_d;
};

// Puts one record at the end of the buffer: type, length of the data, then the data. The length
// field has 16 bits and nothing is split here, so a caller with data that can grow has to keep it
// within kMaxRecordData itself.
void record(Bytes& out, quint16 type, const Bytes& data)
{
    out.u16(type);
    out.u16(quint16(data.size()));
    out.raw(data.data());
}

// The colours of the default palette, entries 8 to 63.
constexpr std::array<quint32, 56> kDefaultPalette{
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000,
    0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99,
    0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

struct Font {
    QString name;
    // Twentieths of a point, so 200 is 10 points.
    int twips = 200;
    bool bold = false, italic = false, underline = false;
    quint16 colour = kAutoColour;
    // fontIndex() finds repeated fonts with this comparison. A field added here takes part in it
    // by itself, but reaches the file only if writeFont() stores it too.
    bool operator==(const Font&) const = default;
};

// A cell format reduced to the values the file stores. Two cell styles that come down to the same
// values compare equal and share one XF.
struct Xf {
    int font = 0;     // font index as the XF names it
    int format = 0;
    quint8 align = 0;
    bool border = false;
    // Zero can stand for no fill because colour() gives out indices from 8 up.
    quint16 fill = 0; // palette index, 0 for none
    bool operator==(const Xf&) const = default;
};

// Fonts, number formats, colours and cell XFs of the whole workbook.
class StyleTable {
public:
    StyleTable() : m_palette(kDefaultPalette) {}

    // Turns a cell style into a font record's values, with Arial at 10 points where the style
    // names no font or size. It is not a pure conversion: a valid font colour goes through
    // colour(), which may change the palette.
    Font fontOf(const CellStyle& st, const QString& file)
    {
        Font f;
        f.name = st.fontName.trimmed().isEmpty() ? QStringLiteral("Arial") : st.fontName.trimmed();
        if (f.name.size() > 31)
            throw WorkbookError(QStringLiteral("Cannot write the workbook \"%1\": the font name \"%2\" is too long for an .xls file.")
                                    .arg(QDir::toNativeSeparators(file), f.name));
        // A size of 10.5 points becomes 210, and fractions finer than a twentieth of a point are
        // rounded.
        f.twips = st.fontSize > 0 ? int(std::lround(st.fontSize * 20)) : 200;
        f.bold = st.bold;
        f.italic = st.italic;
        f.underline = st.underline;
        f.colour = st.fontColor.isValid() ? colour(st.fontColor) : kAutoColour;
        return f;
    }

    // The font index of the cell's font made bold and/or underlined, for a run of its characters.
    int runFont(const CellStyle& st, const QString& file, bool bold, bool underline)
    {
        Font f = fontOf(st, file);
        f.bold = f.bold || bold;
        f.underline = f.underline || underline;
        return fontIndex(f);
    }

    // Gives the XF number for a style, adding the font, number format, colours and XF it needs on
    // first use. Later calls with an equal style return the same number, so the tables grow with
    // the number of distinct styles and not with the number of cells.
    int xf(const CellStyle& st, const QString& file)
    {
        Xf x;
        x.font = fontIndex(fontOf(st, file));
        x.format = formatIndex(st.numberFormat);
        quint8 h = 0;
        switch (st.hAlign) {
        case HAlign::General: h = 0; break;
        case HAlign::Left: h = 1; break;
        case HAlign::Center: h = 2; break;
        case HAlign::Right: h = 3; break;
        case HAlign::Fill: h = 4; break;
        case HAlign::Justify: h = 5; break;
        case HAlign::CenterAcross: h = 6; break;
        }
        const quint8 v = st.vAlign == VAlign::Top ? 0 : st.vAlign == VAlign::Center ? 1 : 2;
        // Horizontal alignment takes the low three bits, wrapping bit 3, and vertical alignment
        // the bits from 4 up. Centred both ways with wrapping gives 2 + 8 + 16 = 26. A vertical
        // alignment other than top or centre is stored as 2.
        x.align = quint8(h | (st.wrap ? 0x08 : 0) | (v << 4));
        x.border = st.border;
        x.fill = st.fillColor.isValid() ? colour(st.fillColor) : 0;
        for (size_t i = 0; i < m_xfs.size(); ++i)
            if (m_xfs[i] == x)
                return kFirstCellXf + int(i);
        m_xfs.push_back(x);
        // The limit counts the 15 style XFs as well, which leaves 3,985 for cells.
        if (kFirstCellXf + m_xfs.size() > 4000)
            throw WorkbookError(QStringLiteral("Cannot write the workbook \"%1\": it has more cell styles than an .xls file holds.")
                                    .arg(QDir::toNativeSeparators(file)));
        return kFirstCellXf + int(m_xfs.size()) - 1;
    }

    // Puts out what the tables hold at this moment, so it has to run after the last call of xf()
    // and runFont(). Fonts and XFs carry no number of their own in their records: a cell finds
    // them by position, and the order of the vectors must not change.
    void write(Bytes& out) const
    {
        // Four records of the default font come first; the font index 4 is never used.
        Font base;
        base.name = QStringLiteral("Arial");
        for (int i = 0; i < 4; ++i)
            writeFont(out, base);
        for (const Font& f : m_fonts)
            writeFont(out, f);
        for (const auto& [index, code] : m_formats) {
            Bytes d;
            // Unlike fonts, a number format stores its index in the record, and XFs refer to it by
            // that index.
            d.u16(quint16(index));
            d.longString(code);
            record(out, 0x041E, d);
        }
        // Fifteen style XFs (the Normal style and its fourteen built-in relatives).
        for (int i = 0; i < kFirstCellXf; ++i) {
            Bytes d;
            d.u16(0);
            d.u16(0);
            d.u16(0xFFF5);
            d.u8(0x20);
            d.u8(0);
            d.u8(0);
            d.u8(i == 0 ? 0x00 : 0xF4);
            d.u32(0);
            d.u32(0);
            // The same value an unfilled cell XF gets below: 64 | (65 << 7) is 0x20C0.
            d.u16(0x20C0);
            record(out, 0x00E0, d);
        }
        for (const Xf& x : m_xfs) {
            Bytes d;
            d.u16(quint16(x.font));
            d.u16(quint16(x.format));
            d.u16(0x0001);                      // locked, a cell XF whose parent is XF 0
            d.u8(x.align);
            d.u8(0);
            d.u8(0);
            d.u8(0xFC);                         // every attribute its own
            const quint32 lines = x.border ? 0x1111u : 0u;  // thin on the left, right, top and bottom
            const quint32 colours = x.border ? (quint32(64) << 16) | (quint32(64) << 23) : 0u;
            d.u32(lines | colours);
            // The fill pattern is switched on only when there is a fill colour. Without that bit
            // the colour index in the next field would have no effect.
            d.u32((x.border ? (64u | (64u << 7)) : 0u) | (x.fill ? (1u << 26) : 0u));
            // Foreground colour in the low seven bits and background from bit 7 up. A red fill,
            // palette index 10, gives 10 + 8320 = 8330; with no fill, 64 stands in for the
            // foreground.
            d.u16(quint16((x.fill ? x.fill : 64) | (65 << 7)));
            record(out, 0x00E0, d);
        }
        Bytes style;                            // the Normal style on XF 0
        style.u16(0x8000);
        style.u8(0);
        style.u8(0xFF);
        record(out, 0x0293, style);
        Bytes palette;
        palette.u16(56);
        // All 56 entries are written, changed or not, as red, green, blue and a zero byte. Entry i
        // of the array is the colour that cells call 8 + i.
        for (const quint32 rgb : m_palette) {
            palette.u8(quint8(rgb >> 16));
            palette.u8(quint8(rgb >> 8));
            palette.u8(quint8(rgb));
            palette.u8(0);
        }
        record(out, 0x0092, palette);
    }

private:
    static void writeFont(Bytes& out, const Font& f)
    {
        Bytes d;
        d.u16(quint16(f.twips));
        d.u16(quint16((f.bold ? 0x0001 : 0) | (f.italic ? 0x0002 : 0)));
        d.u16(f.colour);
        // Bold is stored twice, as a flag bit above and as a weight here, and the two have to
        // agree.
        d.u16(f.bold ? 700 : 400);
        d.u16(0);
        d.u8(f.underline ? 1 : 0);
        d.u8(0);
        d.u8(0);
        d.u8(0);
        d.shortString(f.name);
        record(out, 0x0031, d);
    }

    // Finds an equal font or adds it. The four default fonts take indices 0 to 3 and index 4 is
    // skipped, so m_fonts[0] is the fifth font record but has index 5.
    int fontIndex(const Font& f)
    {
        for (size_t i = 0; i < m_fonts.size(); ++i)
            if (m_fonts[i] == f)
                return int(i) + 5;
        m_fonts.push_back(f);
        return int(m_fonts.size()) + 4;
    }

    // Common formats map to numbers that the format predefines and need no record. Other codes are
    // numbered from 164 in order of first use, so the first is 164 and the second 165. The
    // comparison is by exact text, so a code that differs only in spacing gets a number of its
    // own.
    int formatIndex(const QString& format)
    {
        static const QHash<QString, int> builtIn{{QStringLiteral("General"), 0}, {QStringLiteral("0"), 1},
                                                 {QStringLiteral("0.00"), 2},    {QStringLiteral("#,##0"), 3},
                                                 {QStringLiteral("#,##0.00"), 4}, {QStringLiteral("0%"), 9},
                                                 {QStringLiteral("0.00%"), 10},  {QStringLiteral("@"), 49}};
        if (format.isEmpty())
            return 0;
        if (const auto it = builtIn.constFind(format); it != builtIn.constEnd())
            return *it;
        for (const auto& [index, code] : m_formats)
            if (code == format)
                return index;
        const int index = 164 + int(m_formats.size());
        m_formats.emplace(index, format);
        return index;
    }

    // The palette index of a colour: an entry that holds it, else a changed entry from the end.
    quint16 colour(const QColor& c)
    {
        // Transparency is dropped, so two colours that differ only in alpha are the same entry.
        // Pure red is 0xFF0000, which the default palette holds at position 2, giving index 10.
        const quint32 rgb = (quint32(c.red()) << 16) | (quint32(c.green()) << 8) | quint32(c.blue());
        for (size_t i = 0; i < m_palette.size(); ++i)
            if (m_palette[i] == rgb)
                return quint16(8 + i);
        if (m_nextFree < 8)
            m_nextFree = 63;
        const int at = m_nextFree--;
        m_palette[size_t(at - 8)] = rgb;
        return quint16(at);
    }

    std::vector<Font> m_fonts;
    std::map<int, QString> m_formats;
    std::vector<Xf> m_xfs;
    std::array<quint32, 56> m_palette;
    int m_nextFree = 63;
};

// The shared string table and its index, with CONTINUE records where it outgrows one record.
// `buckets` gets, for every `perBucket`-th string, its offset from the table's first byte and
// from the start of the record that holds it.
// A text's formatting runs: from the character (0-based) on, the font index, as the string table
// stores them.
using StringRuns = std::vector<std::pair<int, int>>;

// The position of a text in `strings` is the number that cells refer to, so the order is kept and
// `runs` must have one entry, possibly empty, for each text. `total` counts the uses by cells:
// three cells with the same text make a total of 3 and one string.
Bytes sharedStrings(const QStringList& strings, const std::vector<StringRuns>& runs, int total, int perBucket,
                    std::vector<std::pair<int, int>>& buckets)
{
    Bytes out;
    Bytes cur;
    quint16 type = 0x00FC;
    cur.u32(quint32(total));
    cur.u32(quint32(strings.size()));
    // Closes the current record and starts the next. The first one written has the table's own
    // type and those after it are CONTINUE records.
    auto flush = [&] {
        record(out, type, cur);
        cur = Bytes();
        type = 0x003C;
    };
    for (int n = 0; n < strings.size(); ++n) {
        const QString& s = strings.at(n);
        const StringRuns& rich = runs[size_t(n)];
        if (!rich.empty()) {
            // A text with runs is kept whole in one record: its length, flags, run count, characters
            // and runs.
            const int need = 5 + 2 * int(s.size()) + 4 * int(rich.size());
            // The text always fits in a fresh record, because saveXls() checks its size
            // beforehand.
            if (kMaxRecordData - cur.size() < need)
                flush();
            // Taken after a possible flush, since the string then starts in the new record. The 4
            // is the header of the pending record, which is not yet in `out`.
            if (n % perBucket == 0)
                buckets.emplace_back(out.size() + 4 + cur.size(), 4 + cur.size());
            cur.u16(quint16(s.size()));
            cur.u8(0x09);
            cur.u16(quint16(rich.size()));
            cur.chars(s);
            for (const auto& [from, font] : rich) {
                cur.u16(quint16(from));
                cur.u16(quint16(font));
            }
            continue;
        }
        // The length and flags must not be parted from each other, nor from the first character.
        // So a string starts here only if three bytes and one UTF-16 unit still fit, or just the
        // three bytes for an empty string.
        if (kMaxRecordData - cur.size() < 3 + (s.isEmpty() ? 0 : 2))
            flush();
        if (n % perBucket == 0)
            buckets.emplace_back(out.size() + 4 + cur.size(), 4 + cur.size());
        cur.u16(quint16(s.size()));
        cur.u8(0x01);
        int i = 0;
        while (i < s.size()) {
            // Whole UTF-16 units only, so an odd byte at the end of a record stays unused. A first
            // string of 5,000 characters starts after 8 + 3 bytes, which leaves room for (8224 -
            // 11) / 2 = 4,106; the other 894 go into a CONTINUE record.
            int room = (kMaxRecordData - cur.size()) / 2;
            if (room == 0) {
                flush();
                // The flags byte is repeated only where a record breaks off inside the characters.
                // When a flush comes between two strings, the next record begins directly with the
                // string's length.
                cur.u8(0x01);   // the string goes on, still as UTF-16
                room = (kMaxRecordData - 1) / 2;
            }
            const int take = std::min(room, int(s.size()) - i);
            cur.chars(s.mid(i, take));
            i += take;
        }
    }
    // The last record is still pending here. With no strings at all this writes a table that holds
    // just the two zero counts.
    flush();
    return out;
}

// The Workbook stream in an OLE2 compound file of 512-byte sectors.
QByteArray compoundFile(QByteArray stream)
{
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD, kDifatSector = 0xFFFFFFFC;
    // Kept out of the mini stream: a stream of 4,096 bytes or more lives in ordinary sectors.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    // Padding to whole sectors lets the parts of the file follow one another without gaps. The
    // zeros come after the last sheet's closing record and count towards the stream size given in
    // the directory.
    if (stream.size() % 512)
        stream.append(QByteArray(512 - stream.size() % 512, '\0'));
    const quint32 streamSectors = quint32(stream.size() / 512);
    const quint32 dirSectors = 1;
    quint32 fatSectors = 0, difatSectors = 0;
    // The allocation table also has to describe its own sectors, so its size is found by
    // repetition until it no longer changes. With 127 stream sectors the first round has 128 in
    // total and needs 1 table sector; that makes 129, which needs 2, and with 130 it stays at 2.
    for (;;) {
        const quint32 total = streamSectors + dirSectors + fatSectors + difatSectors;
        const quint32 fat = (total + 127) / 128;
        const quint32 difat = fat > 109 ? (fat - 109 + 126) / 127 : 0;
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    // Sector numbers follow the order in which the parts are written: stream, directory,
    // allocation table, then the extra sectors that list the table. Writing them in another order
    // would make all of these starts wrong.
    const quint32 dirStart = streamSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + fatSectors;

    Bytes out;
    // Header.
    out.raw(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    out.zeros(16);
    out.u16(0x003E);
    out.u16(0x0003);
    out.u16(0xFFFE);
    out.u16(9);
    out.u16(6);
    out.zeros(6);
    out.u32(0);
    out.u32(fatSectors);
    out.u32(dirStart);
    out.u32(0);
    out.u32(4096);
    // The stream is never shorter than 4,096 bytes, so there is no mini stream and its table is
    // given as absent, with a count of zero.
    out.u32(kEnd);
    out.u32(0);
    out.u32(difatSectors ? difatStart : kEnd);
    out.u32(difatSectors);
    // The 76 bytes so far and these 109 entries fill exactly 512 bytes, so sector 0, the start of
    // the stream, lies at byte 512 of the file.
    for (quint32 i = 0; i < 109; ++i)
        out.u32(i < fatSectors ? fatStart + i : kFree);

    out.raw(stream);

    // Directory: the root, the Workbook stream and two unused entries.
    auto entry = [&](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        Bytes e;
        e.chars(name);
        e.zeros(64 - 2 * int(name.size()));
        // The length is in bytes and includes the terminating zero, which comes from the padding:
        // "Workbook" gives 2 * 8 + 2 = 18. The unused entries have no name and a length of 0.
        e.u16(name.isEmpty() ? 0 : quint16(2 * name.size() + 2));
        e.u8(type);
        e.u8(type ? 1 : 0);        // black
        e.u32(kFree);
        e.u32(kFree);
        e.u32(child);
        e.zeros(16 + 4 + 8 + 8);
        e.u32(start);
        e.u32(size);
        e.u32(0);
        out.raw(e.data());
    };
    // The child is a directory entry number: 1 is the Workbook entry written next. At 128 bytes
    // each, the four entries fill the single directory sector.
    entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    entry(QStringLiteral("Workbook"), 2, kFree, 0, quint32(stream.size()));
    entry(QString(), 0, kFree, 0, 0);
    entry(QString(), 0, kFree, 0, 0);

    // Allocation table.
    std::vector<quint32> fat(size_t(fatSectors) * 128, kFree);
    // Each sector's entry names the one after it and the last one ends the chain. The smallest
    // stream has 8 sectors, so entries 0 to 6 hold 1 to 7 and entry 7 holds the end mark.
    for (quint32 i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? i + 1 : kEnd;
    fat[dirStart] = kEnd;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = kFatSector;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[difatStart + i] = kDifatSector;
    for (const quint32 v : fat)
        out.u32(v);
    // The allocation sectors beyond the header's 109, 127 to a sector and a link to the next.
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 i = 0; i < 127; ++i) {
            // The first of these sectors lists table sectors 109 to 235 and the second starts at
            // 236. Places past the last table sector are marked free.
            const quint32 n = 109 + d * 127 + i;
            out.u32(n < fatSectors ? fatStart + n : kFree);
        }
        out.u32(d + 1 < difatSectors ? difatStart + d + 1 : kEnd);
    }
    return out.data();
}

} // namespace

void WorkbookWriter::saveXls(const QString& file) const
{
    SaveTarget target(file);

    std::vector<std::unique_ptr<Worksheet>> fallback;
    // Points at the writer's own sheets or at the fallback, which must live until the end of the
    // function because the sheets are read again when the globals are written.
    const std::vector<std::unique_ptr<Worksheet>>* sheets = &m_sheets;
    if (m_sheets.empty()) {
        fallback.push_back(std::unique_ptr<Worksheet>(new Worksheet(QStringLiteral("Sheet1"))));
        sheets = &fallback;
    }

    // These tables are shared by all sheets and fill up while the sheets are built. That is why
    // the sheets come first here, although the globals stand before them in the stream.
    StyleTable styles;
    QStringList strings;
    std::vector<StringRuns> stringRuns;
    QHash<QString, int> stringIndex;   // by the text, and for a text with runs its runs after a NUL
    int stringUses = 0;
    std::vector<Bytes> sheetStreams;

    for (size_t si = 0; si < sheets->size(); ++si) {
        const Worksheet& s = *(*sheets)[si];
        const QString where = QStringLiteral("worksheet \"%1\"").arg(s.name());
        auto xfOf = [&](const Worksheet::Cell& c) {
            // A copy, since a date without a number format is given one here and the sheet's
            // stored style must stay as it is. Without a format the date would show as a bare
            // number.
            CellStyle st = s.m_styles[size_t(c.style)];
            if (c.kind == Worksheet::Kind::Date && st.numberFormat.isEmpty())
                st.numberFormat = QString::fromLatin1(kDateFormat);
            return styles.xf(st, file);
        };

        // Cells by row, with the blank cells that carry a merged range's style.
        std::map<int, std::map<int, const Worksheet::Cell*>> rows;
        for (const auto& [pos, c] : s.m_cells) {
            if (pos.first > kXlsRows || pos.second > kXlsColumns)
                target.fail(QStringLiteral("%1, cell %2 lies beyond the 65,536 rows and 256 columns of an .xls sheet")
                                 .arg(where, CellAddress{pos.first, pos.second}.toString()));
            if (c.kind == Worksheet::Kind::Formula)
                target.fail(QStringLiteral("%1, cell %2 holds a formula, which this writer does not put in an .xls file")
                                 .arg(where, CellAddress{pos.first, pos.second}.toString()));
            // In the worst case every character starts a run, so n characters need 5 + 2n + 4n
            // bytes. The longest text that passes is 1,369 characters, or 8,219 bytes;
            // sharedStrings() relies on this to keep such a text in one record.
            if (!c.runs.empty() && c.kind == Worksheet::Kind::Text && 5 + 6 * c.text.size() > kMaxRecordData)
                target.fail(QStringLiteral("%1, cell %2 has too long a text with characters in a font of their own for an .xls file")
                                 .arg(where, CellAddress{pos.first, pos.second}.toString()));
            if (c.kind == Worksheet::Kind::Text && c.text.size() > kMaxText)
                target.fail(QStringLiteral("%1, cell %2 holds more text than a cell takes")
                                 .arg(where, CellAddress{pos.first, pos.second}.toString()));
            if (c.kind != Worksheet::Kind::Blank || c.style != 0)
                rows[pos.first][pos.second] = &c;
        }
        std::vector<std::pair<std::pair<int, int>, const Worksheet::Cell*>> mergeFill;
        for (const CellRange& m : s.m_merges) {
            // The top left cell supplies the style for the range. Where the sheet holds no such
            // cell there is nothing to spread, but the range itself is still written with the
            // merged ranges below.
            const auto it = s.m_cells.find({m.firstRow, m.firstColumn});
            if (it == s.m_cells.end())
                continue;
            for (int r = m.firstRow; r <= m.lastRow; ++r)
                for (int c = m.firstColumn; c <= m.lastColumn; ++c)
                    if (!rows[r].count(c))
                        rows[r][c] = &it->second;
        }
        std::erase_if(rows, [](const auto& row) { return row.second.empty(); });

        Bytes d;
        Bytes bof;
        bof.u16(0x0600);
        bof.u16(0x0010);
        bof.u16(0x0DBB);
        bof.u16(0x07CC);
        bof.u32(0);
        bof.u32(0x06);
        record(d, 0x0809, bof);
        for (const auto& [column, width] : s.m_columnWidths) {
            // A width for a column the format lacks is dropped silently, whereas a cell there is
            // reported as an error above.
            if (column > kXlsColumns)
                continue;
            Bytes ci;
            ci.u16(quint16(column - 1));
            ci.u16(quint16(column - 1));
            // Widths are stored in 1/256 of a character: 10.5 becomes 2,688. A width of zero or
            // less is stored as 0 and marks the column as hidden two fields below.
            ci.u16(quint16(std::clamp(std::lround(width * 256), 0L, 65535L)));
            ci.u16(kFirstCellXf);
            ci.u16(width <= 0 ? 0x0001 : 0);
            ci.u16(0);
            record(d, 0x007D, ci);
        }
        Bytes dim;
        int firstColumn = kXlsColumns, lastColumn = 0;
        for (const auto& [r, cells] : rows) {
            firstColumn = std::min(firstColumn, cells.begin()->first);
            lastColumn = std::max(lastColumn, cells.rbegin()->first);
        }
        dim.u32(rows.empty() ? 0 : quint32(rows.begin()->first - 1));
        // First row and column are 0-based and the last ones are one past the end, which equals
        // the 1-based number. Rows 2 to 5 are stored as 1 and 5. The rows need 32 bits, because
        // 65,536 does not fit in 16.
        dim.u32(rows.empty() ? 0 : quint32(rows.rbegin()->first));
        dim.u16(rows.empty() ? 0 : quint16(firstColumn - 1));
        dim.u16(rows.empty() ? 0 : quint16(lastColumn));
        dim.u16(0);
        record(d, 0x0200, dim);

        // Rows in blocks of 32: their ROW records, then their cells.
        std::vector<int> rowNumbers;
        for (const auto& [r, cells] : rows)
            rowNumbers.push_back(r);
        // Rows without cells still need a ROW record if they have a height or are hidden. The
        // conditions here and in the next loop keep a row from being listed twice, and the sort
        // puts the later additions in their place.
        for (const auto& [r, h] : s.m_rowHeights)
            if (r <= kXlsRows && !rows.count(r))
                rowNumbers.push_back(r);
        for (const int r : s.m_hiddenRows)
            if (r <= kXlsRows && !rows.count(r) && !s.m_rowHeights.count(r))
                rowNumbers.push_back(r);
        std::sort(rowNumbers.begin(), rowNumbers.end());
        for (size_t b = 0; b < rowNumbers.size(); b += 32) {
            const size_t e = std::min(rowNumbers.size(), b + 32);
            for (size_t i = b; i < e; ++i) {
                const int r = rowNumbers[i];
                const auto cells = rows.find(r);
                const auto height = s.m_rowHeights.find(r);
                Bytes row;
                row.u16(quint16(r - 1));
                row.u16(cells == rows.end() ? 0 : quint16(cells->second.begin()->first - 1));
                row.u16(cells == rows.end() ? 0 : quint16(cells->second.rbegin()->first));
                // Heights are in twentieths of a point. A row without a height of its own gets
                // 255, which is 12.75 points.
                row.u16(height == s.m_rowHeights.end() ? 255 : quint16(std::clamp(std::lround(height->second * 20), 0L, 8192L)));
                row.u16(0);
                row.u16(0);
                // 0x0020: the row is hidden; 0x0040: its height is its own.
                row.u16(quint16((height == s.m_rowHeights.end() ? 0x0100 : 0x0140) | (s.isRowHidden(r) ? 0x0020 : 0)));
                row.u16(kFirstCellXf);
                record(d, 0x0208, row);
            }
            for (size_t i = b; i < e; ++i) {
                const auto cells = rows.find(rowNumbers[i]);
                // A row that is listed only for its height or because it is hidden has no cells to
                // write.
                if (cells == rows.end())
                    continue;
                for (const auto& [col, c] : cells->second) {
                    Bytes cell;
                    cell.u16(quint16(cells->first - 1));
                    cell.u16(quint16(col - 1));
                    cell.u16(quint16(xfOf(*c)));
                    // A merged range's other cells, and an empty text (which the string table
                    // does not take), are blank cells with their style.
                    const bool blank = s.m_cells.find({cells->first, col}) == s.m_cells.end()
                        || (c->kind == Worksheet::Kind::Text && c->text.isEmpty());
                    switch (blank ? Worksheet::Kind::Blank : c->kind) {
                    case Worksheet::Kind::Blank:
                        record(d, 0x0201, cell);
                        break;
                    case Worksheet::Kind::Text: {
                        // The runs as fonts from a character on: each character bold and underlined
                        // as the runs over it add up, a new run wherever that changes.
                        StringRuns rich;
                        QString key = c->text;
                        if (!c->runs.empty()) {
                            const CellStyle& st = s.m_styles[size_t(c->style)];
                            // Starts as plain, so text before the first formatted character needs
                            // no run and is shown in the cell's own font.
                            std::pair<bool, bool> last{false, false};
                            for (int i = 0; i < int(c->text.size()); ++i) {
                                std::pair<bool, bool> here{false, false};
                                // Runs count characters from 1 and `i` from 0. A bold run with
                                // start 3 and length 2 over "abcdef" covers i = 2 and 3, giving
                                // one entry at 2 with the bold font and one at 4 that returns to
                                // the cell's font.
                                for (const TextRun& r : c->runs)
                                    if (i >= r.start - 1 && i < r.start - 1 + r.length) {
                                        here.first = here.first || r.bold;
                                        here.second = here.second || r.underline;
                                    }
                                if (here != last)
                                    rich.emplace_back(i, styles.runFont(st, file, here.first, here.second));
                                last = here;
                            }
                            // Equal texts share an entry only if their runs and fonts are equal
                            // too. With cell font 5 and its bold form 6, the example above gets
                            // the key "abcdef", a NUL and "2:6;4:5;".
                            key += QChar(0);
                            for (const auto& [from, font] : rich)
                                key += QStringLiteral("%1:%2;").arg(from).arg(font);
                        }
                        auto it = stringIndex.constFind(key);
                        if (it == stringIndex.constEnd()) {
                            it = stringIndex.insert(key, int(strings.size()));
                            strings << c->text;
                            stringRuns.push_back(std::move(rich));
                        }
                        ++stringUses;
                        // The cell holds the text's position in `strings`, not the text itself.
                        cell.u32(quint32(*it));
                        record(d, 0x00FD, cell);
                        break;
                    }
                    case Worksheet::Kind::Number:
                        cell.f64(c->number);
                        record(d, 0x0203, cell);
                        break;
                    case Worksheet::Kind::Date:
                        cell.f64(toSerial(c->date));
                        record(d, 0x0203, cell);
                        break;
                    case Worksheet::Kind::Bool:
                        cell.u8(c->boolean ? 1 : 0);
                        cell.u8(0);
                        record(d, 0x0205, cell);
                        break;
                    case Worksheet::Kind::Formula:
                        break;
                    }
                }
            }
        }

        const bool frozen = s.m_frozenRows > 0 || s.m_frozenColumns > 0;
        Bytes window;
        window.u16(quint16((si == 0 ? 0x06B6 : 0x00B6) | (frozen ? 0x0108 : 0)));
        window.u16(0);
        window.u16(0);
        window.u32(0x40);
        window.u16(0);
        window.u16(0);
        window.u32(0);
        record(d, 0x023E, window);
        if (frozen) {
            Bytes pane;
            // The number of frozen columns or rows is also the 0-based index of the first one that
            // scrolls, so each count is written twice: as the split position and as the first
            // visible row or column beyond it.
            pane.u16(quint16(s.m_frozenColumns));
            pane.u16(quint16(s.m_frozenRows));
            pane.u16(quint16(s.m_frozenRows));
            pane.u16(quint16(s.m_frozenColumns));
            pane.u8(s.m_frozenRows > 0 && s.m_frozenColumns > 0 ? 0 : s.m_frozenRows > 0 ? 2 : 1);
            pane.u8(0);
            record(d, 0x0041, pane);
        }
        // Each range takes 8 bytes, so a full batch is 2 + 1026 * 8 = 8,210 bytes and stays within
        // one record.
        for (size_t m = 0; m < s.m_merges.size(); m += 1026) {
            const size_t e = std::min(s.m_merges.size(), m + 1026);
            Bytes merged;
            merged.u16(quint16(e - m));
            for (size_t i = m; i < e; ++i) {
                const CellRange& r = s.m_merges[i];
                merged.u16(quint16(r.firstRow - 1));
                merged.u16(quint16(r.lastRow - 1));
                merged.u16(quint16(r.firstColumn - 1));
                merged.u16(quint16(r.lastColumn - 1));
            }
            record(d, 0x00E5, merged);
        }
        record(d, 0x000A, Bytes());
        sheetStreams.push_back(std::move(d));
    }

    // Workbook globals, with the sheets' offsets filled in once the globals' size is known.
    Bytes g;
    Bytes bof;
    bof.u16(0x0600);
    bof.u16(0x0005);
    bof.u16(0x0DBB);
    bof.u16(0x07CC);
    bof.u32(0);
    bof.u32(0x06);
    record(g, 0x0809, bof);
    Bytes codepage;
    // Code page 1200 is UTF-16, the form in which all strings are written here.
    codepage.u16(1200);
    record(g, 0x0042, codepage);
    Bytes window;
    window.u16(0);
    window.u16(0);
    window.u16(0x4000);
    window.u16(0x2000);
    window.u16(0x0038);
    window.u16(0);
    window.u16(0);
    window.u16(1);
    window.u16(0x0258);
    record(g, 0x003D, window);
    Bytes dateMode;
    dateMode.u16(0);
    record(g, 0x0022, dateMode);
    // Can be written only now that every sheet has been built and no more fonts, formats or XFs
    // are added.
    styles.write(g);
    std::vector<int> sheetOffsetAt;
    for (const auto& sp : *sheets) {
        Bytes bs;
        // Remembers where the offset will lie once the record is added: after the four header
        // bytes, as the first field of the data. The zero written next is its placeholder.
        sheetOffsetAt.push_back(g.size() + 4);
        bs.u32(0);
        bs.u8(0);
        bs.u8(0);
        bs.shortString(sp->name());
        record(g, 0x0085, bs);
    }
    // Grows with the table so that there are at most 128 buckets. 2,000 strings give 2,127 / 128 =
    // 16 per bucket and 125 buckets, while up to 1,024 strings stay at 8.
    const int perBucket = std::max(8, int(strings.size() + 127) / 128);
    std::vector<std::pair<int, int>> buckets;
    const int sstAt = g.size();
    g.raw(sharedStrings(strings, stringRuns, stringUses, perBucket, buckets).data());
    Bytes ext;
    ext.u16(quint16(perBucket));
    for (const auto& [offset, inRecord] : buckets) {
        // sharedStrings() counts from the start of the table, so the table's own place in the
        // stream is added. This holds because the globals are the first thing in the stream.
        ext.u32(quint32(sstAt + offset));
        ext.u16(quint16(inRecord));
        ext.u16(0);
    }
    record(g, 0x00FF, ext);
    record(g, 0x000A, Bytes());

    Bytes stream;
    stream.raw(g.data());
    for (size_t i = 0; i < sheetStreams.size(); ++i) {
        // The stream's size just before a sheet is added is that sheet's offset. The remembered
        // positions were taken in `g` and are valid here because `g` was copied to the very start.
        stream.patch32(sheetOffsetAt[i], quint32(stream.size()));
        stream.raw(sheetStreams[i].data());
    }
    const QByteArray bytes = compoundFile(stream.data());

    QTemporaryFile& temp = target.temp();
    // A short write or a failed flush is reported before commit(), so an incomplete file is not
    // passed on as the result.
    if (temp.write(bytes) != bytes.size() || !temp.flush())
        target.fail(temp.errorString());
    temp.close();
    target.commit();
}

} // namespace zorv::workbook
