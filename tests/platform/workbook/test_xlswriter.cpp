#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

using namespace zorv;
using namespace zorv::workbook;

namespace {

QByteArray head(const QString& file, int n)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

// What a second, independent reader (xlrd) makes of the file: one line per cell with its type
// (1 text, 2 number, 3 date, 4 bool) and its number format, then the merged ranges, the bold
// cells and the column widths. Empty when xlrd is not installed.
QString xlrdDump(const QString& file, QString* error)
{
    static const char* script = R"PY(
import sys
try:
    import xlrd
except ImportError:
    print("NO-XLRD"); sys.exit(0)
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for s in b.sheets():
    print("sheet", s.name, s.nrows, s.ncols)
    for r in range(s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            if cell.ctype == 0:
                continue
            xf = b.xf_list[cell.xf_index]
            fmt = b.format_map[xf.format_key].format_str
            font = b.font_list[xf.font_index]
            print("cell", r, c, cell.ctype, repr(cell.value), fmt, "bold" if font.bold else "-",
                  "border" if xf.border.left_line_style else "-", "wrap" if xf.alignment.text_wrapped else "-")
    for m in s.merged_cells:
        print("merged", *m)
    for c, info in sorted(s.colinfo_map.items()):
        print("width", c, info.width)
)PY";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    if (!p.waitForFinished(60000)) {
        *error = QStringLiteral("xlrd did not finish");
        return {};
    }
    *error = QString::fromUtf8(p.readAllStandardError());
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    return out.startsWith(QLatin1String("NO-XLRD")) ? QString() : out;
}

} // namespace

TEST(XlsWriter, EveryKindOfValueReadsBackThroughTheReader)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("values.xls"));
    WorkbookWriter w;
    Worksheet& s = w.addSheet(QStringLiteral("ESI Upload"));
    s.setText(1, 1, QStringLiteral("IP Number"));
    s.setText(2, 1, QStringLiteral("0100000002"));
    s.setText(2, 2, QStringLiteral("\u0930\u092e\u0947\u0936 Rao"));
    s.setNumber(2, 3, 21000.5);
    s.setDate(2, 4, QDate(2024, 4, 30));
    s.setBool(2, 5, true);
    CellStyle boxed;
    boxed.border = true;
    s.setText(3, 1, QString());                 // an empty text: a blank cell that keeps its style
    s.setStyle(3, 1, boxed);
    s.setText(QStringLiteral("IV70"), QStringLiteral("far corner"));
    // A text longer than one record, and enough strings to need the index of the string table.
    const QString longText = QString(6000, QLatin1Char('x')) + QStringLiteral("\u0905");
    s.setText(4, 1, longText);
    for (int r = 10; r < 60; ++r)
        s.setText(r, 2, QStringLiteral("name %1").arg(r % 20));
    Worksheet& second = w.addSheet(QStringLiteral("Second"));
    second.setNumber(1, 1, -12.25);
    w.saveXls(file);

    EXPECT_EQ(head(file, 8), QByteArray::fromHex("D0CF11E0A1B11AE1"));   // an OLE2 compound file
    const Workbook book = Workbook::open(file);
    ASSERT_EQ(book.sheetNames(), (QStringList{QStringLiteral("ESI Upload"), QStringLiteral("Second")}));
    const Sheet& r = book.sheets()[0];
    EXPECT_EQ(r.cell(2, 1).kind, CellKind::Text);
    EXPECT_EQ(r.text(2, 1), QStringLiteral("0100000002"));
    EXPECT_EQ(r.text(2, 2), QStringLiteral("\u0930\u092e\u0947\u0936 Rao"));
    EXPECT_EQ(r.cell(2, 3).kind, CellKind::Number);
    EXPECT_EQ(r.value(2, 3), QVariant(21000.5));
    EXPECT_EQ(r.cell(2, 4).kind, CellKind::Date);
    EXPECT_EQ(r.value(2, 4), QVariant(QDate(2024, 4, 30)));
    EXPECT_EQ(r.cell(2, 5).toNumber(), 1);     // this reader gives an .xls boolean as its number
    EXPECT_TRUE(r.cell(3, 1).isEmpty());
    EXPECT_EQ(r.text(4, 1), longText);
    EXPECT_EQ(r.text(59, 2), QStringLiteral("name 19"));
    EXPECT_EQ(r.text(QStringLiteral("IV70")), QStringLiteral("far corner"));
    EXPECT_EQ(r.usedRange(), CellRange(1, 1, 70, 256));
    EXPECT_EQ(book.sheets()[1].value(1, 1), QVariant(-12.25));
}

// Texts longer than one record of the string table run on over its continuation records: each is
// read back whole, and so is every cell after them.
TEST(XlsWriter, LongTextsReadBackWholeAndSoDoTheCellsAfterThem)
{
    const auto pattern = [](int length, char16_t base) {
        QString s;
        s.reserve(length);
        for (int i = 0; i < length; ++i)
            s += QChar(char16_t(base + i % 23));
        return s;
    };
    const QString devanagari = pattern(10000, 0x0915);
    const struct {
        const char* address;
        QString text;
    } cells[] = {
        {"A1", pattern(8300, u'a')},
        {"A2", QStringLiteral("next")},
        {"A3", pattern(32767, u'A')},
        {"A4", QStringLiteral("after the longest")},
        {"B1", devanagari},
        {"B2", QStringLiteral("Asha Rao")},
        {"C1", pattern(10000, u'0')},
        {"C2", QStringLiteral("last")},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.xls"));
    WorkbookWriter w;
    Worksheet& s = w.addSheet(QStringLiteral("Texts"));
    for (const auto& c : cells)
        s.setText(QLatin1String(c.address), c.text);
    s.formatCharacters(QStringLiteral("B2"), 1, 4, true, false);   // a text with a run of its own
    s.setNumber(5, 1, 1500.5);
    w.saveXls(file);

    const Workbook book = Workbook::open(file);
    const Sheet& read = book.sheets()[0];
    for (const auto& c : cells) {
        const QString got = read.text(QLatin1String(c.address));
        EXPECT_EQ(got.size(), c.text.size()) << c.address;
        EXPECT_TRUE(got == c.text) << c.address;
    }
    EXPECT_EQ(read.value(5, 1), QVariant(1500.5));
    EXPECT_EQ(read.usedRange(), CellRange(1, 1, 5, 3));
}

TEST(XlsWriter, ALargeSheetNeedsTheExtendedAllocationTableAndStillReads)
{
    // More than 109 allocation sectors (about 7 MB): the header's table is not enough.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.xls"));
    WorkbookWriter w;
    Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
    for (int r = 1; r <= 65536; ++r)
        for (int c = 1; c <= 7; ++c)
            s.setNumber(r, c, r * 10 + c);
    w.saveXls(file);
    EXPECT_GT(QFileInfo(file).size(), 109 * 128 * 512);
    const Workbook book = Workbook::open(file);
    const Sheet& r = book.sheets()[0];
    EXPECT_EQ(r.usedRange(), CellRange(1, 1, 65536, 7));
    EXPECT_EQ(r.value(65536, 7), QVariant(655367.0));
    EXPECT_EQ(r.value(30000, 3), QVariant(300003.0));
}

// The reader takes the sheet a workbook shows on opening from its first window's current tab,
// in a workbook small enough for the short-stream container and in larger ones.
TEST(XlsWriter, TheShownSheetIsTheFirstWindowsCurrentTab)
{
    QTemporaryDir dir;
    const struct {
        const char* what;
        int rows;
        int tab;   // written into the window; -1: as the writer leaves it
        int shown;
    } cases[] = {
        {"small, as written", 1, -1, 0},
        {"small, second sheet", 1, 1, 1},
        {"larger, third sheet", 2000, 2, 2},
        {"larger, a tab past the sheets", 2000, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(QStringLiteral("shown%1%2.xls").arg(c.rows).arg(c.tab));
        WorkbookWriter w;
        for (const char* name : {"One", "Two", "Three"}) {
            Worksheet& s = w.addSheet(QLatin1String(name));
            for (int r = 1; r <= c.rows; ++r)
                s.setNumber(r, 1, r);
        }
        w.saveXls(file);
        if (c.tab >= 0) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            const qsizetype window = bytes.indexOf(QByteArray("\x3D\x00\x12\x00", 4));
            ASSERT_GE(window, 0);
            bytes[window + 4 + 10] = char(c.tab);
            f.seek(0);
            f.write(bytes);
        }
        const Workbook book = Workbook::open(file);
        ASSERT_EQ(book.sheetCount(), 3);
        EXPECT_EQ(book.shownSheet(), c.shown);
        EXPECT_EQ(book.sheets()[2].value(c.rows, 1), QVariant(double(c.rows)));
    }
}

TEST(XlsWriter, WhatAnXlsFileCannotHoldIsRefusedAndNoFileIsLeft)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("refused.xls"));
    {
        WorkbookWriter w;
        w.addSheet(QStringLiteral("S")).setFormula(1, 1, QStringLiteral("=1+1"), 2);
        EXPECT_THROW(w.saveXls(file), WorkbookError);
    }
    {
        WorkbookWriter w;
        w.addSheet(QStringLiteral("S")).setNumber(65537, 1, 1);
        try {
            w.saveXls(file);
            ADD_FAILURE() << "a row beyond 65,536 was written";
        } catch (const WorkbookError& e) {
            EXPECT_TRUE(e.text().contains(QLatin1String("refused.xls"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QLatin1String("A65537"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QLatin1String("65,536 rows and 256 columns"))) << e.text().toStdString();
        }
    }
    {
        // Characters in a font of their own, in a text too long for one record of the table.
        WorkbookWriter w;
        Worksheet& s = w.addSheet(QStringLiteral("S"));
        s.setText(1, 1, QString(2000, QLatin1Char('a')));
        s.formatCharacters(1, 1, 1, 4, true, true);
        EXPECT_THROW(w.saveXls(file), WorkbookError);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(XlsWriter, HiddenRowsAreMarkedInTheirRowRecords)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hidden.xls"));
    WorkbookWriter w;
    Worksheet& s = w.addSheet(QStringLiteral("S"));
    for (int r = 1; r <= 4; ++r)
        s.setNumber(r, 1, r);
    s.setRowsHidden(3, 3);
    s.setRowHeight(4, 30);
    s.setRowsHidden(4, 4);
    s.setRowsHidden(9, 9);    // no cells
    w.saveXls(file);

    // The option flags of the ROW record (0x0208, 16 bytes) of a row; -1 when it has none.
    const QByteArray bytes = head(file, 1 << 20);
    auto flags = [&](int row) {
        QByteArray key = QByteArray::fromHex("08021000");
        key.append(char((row - 1) & 0xFF)).append(char((row - 1) >> 8));
        const qsizetype at = bytes.indexOf(key);
        return at < 0 ? -1 : int(quint8(bytes[at + 16])) | int(quint8(bytes[at + 17])) << 8;
    };
    const std::pair<int, bool> rows[] = {{1, false}, {2, false}, {3, true}, {4, true}, {9, true}};
    for (const auto& [row, hidden] : rows) {
        ASSERT_GE(flags(row), 0) << row;
        EXPECT_EQ((flags(row) & 0x0020) != 0, hidden) << row;
    }
    EXPECT_EQ(flags(4) & 0x0040, 0x0040);   // its own height kept
    EXPECT_EQ(Workbook::open(file).sheets()[0].value(3, 1), QVariant(3.0));
}

TEST(XlsWriter, AnotherReaderSeesTheCellTypesFormatsAndLayout)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.xls"));
    WorkbookWriter w;
    Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
    CellStyle text;
    text.numberFormat = QStringLiteral("@");
    CellStyle heading = text;
    heading.bold = true;
    heading.border = true;
    heading.wrap = true;
    s.setText(1, 1, QStringLiteral("IP Number"));
    s.setStyle(1, 1, heading);
    s.setText(2, 1, QStringLiteral("3100000001"));
    s.setStyle(2, 1, text);
    s.setNumber(2, 2, 30);
    s.setDate(2, 3, QDate(2024, 4, 30));
    s.setBool(2, 4, true);
    s.setText(3, 1, QStringLiteral("merged"));
    s.merge(CellRange{3, 1, 3, 3});
    s.setColumnWidth(1, 15);

    w.saveXls(file);
    QString error;
    const QString dump = xlrdDump(file, &error);
    if (dump.isEmpty())
        GTEST_SKIP() << "python3-xlrd is not installed " << error.toStdString();
    for (const char* line : {"sheet Sheet1 3 4", "cell 1 3 4 1 General - - -", "cell 0 0 1 'IP Number' @ bold border wrap", "cell 1 0 1 '3100000001' @ - - -",
                             "cell 1 1 2 30.0 General - - -", "cell 1 2 3 45412.0 dd/mm/yyyy - - -", "merged 2 3 0 3",
                             "width 0 3840"})
        EXPECT_TRUE(dump.contains(QLatin1String(line))) << line << "\n" << dump.toStdString() << error.toStdString();
}

// Bold and underlined characters of a text keep their fonts in the .xls file, as a second reader
// (xlrd) sees them; the same text without runs is a string of its own.
TEST(XlsWriter, CharactersInAFontOfTheirOwnReadBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("runs.xls"));
    WorkbookWriter w;
    Worksheet& s = w.addSheet(QStringLiteral("S"));
    const QString text = QStringLiteral("Received with thanks from Asha Rao for 2026-27");
    s.setText(1, 1, text);
    s.formatCharacters(1, 1, 27, 8, true, true);      // "Asha Rao"
    s.formatCharacters(1, 1, 40, 7, true, false);     // "2026-27"
    s.setText(2, 1, text);                            // no runs
    w.saveXls(file);
    EXPECT_EQ(Workbook::open(file).sheets()[0].text(1, 1), text);
    EXPECT_EQ(Workbook::open(file).sheets()[0].text(2, 1), text);

    static const char* script = R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
for r in (0, 1):
    runs = s.rich_text_runlist_map.get((r, 0), [])
    print("row", r, " ".join("%d:%s%s" % (at, "B" if b.font_list[f].bold else "-", "U" if b.font_list[f].underline_type else "-") for at, f in runs))
)PY";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("row 0 26:BU 34:-- 39:B-"));
    EXPECT_EQ(lines[1].trimmed(), QStringLiteral("row 1"));
}
