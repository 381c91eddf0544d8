/*
 * Writes workbooks with WorkbookWriter and checks them in two ways: by opening the saved file with
 * the reader, and by looking into its XML parts for what the reader does not report, such as
 * widths, merges, fonts and character runs. Limits are tried at the last accepted value and one
 * step beyond it, where a WorkbookError is expected. Further tests cover the saved file itself:
 * its permissions, its name, and what is left in the folder after a success or a failure. Each
 * test saves before it reads, and works in a temporary folder of its own.
 */
#include "tests/platform/paths/filemodes.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"
#include "ziptools.h"

#include <QDir>
#include <QTemporaryDir>
#include <tuple>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::workbook;

namespace {

// One expected cell, by its "A1" address. The kind is compared apart from the value because dates
// and numbers are both stored as numbers, and only the style tells them apart on reading.
struct Expected {
    const char* address;
    CellKind kind;
    QVariant value;
};

// A text of 32767 characters, the most a cell may hold. The digits repeat in a cycle of ten, so a
// lost or doubled piece changes the text and not only its length.
QString longText()
{
    QString s;
    for (int i = 0; s.size() < 32767; ++i)
        s += QString::number(i % 10);
    return s.left(32767);
}

} // namespace

// Covers the whole way of a value: setter, file, reader. Everything is written first, because the
// reader sees only what save() has put on disk.
TEST(WorkbookRoundTrip, EveryCellKindReadsBackAsWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("round.xlsx"));

    WorkbookWriter w;
    Worksheet& s = w.addSheet(QStringLiteral("Salary Register"));
    // Text
    s.setText(1, 1, QStringLiteral("Name"));
    s.setText(QStringLiteral("A2"), QStringLiteral("\u20b9 \u0935\u0947\u0924\u0928 Rao"));
    // Characters that have a meaning in XML have to be escaped on writing, and the outer spaces in
    // the next text need to be marked as significant, or they could be lost on reading.
    s.setText(3, 1, QStringLiteral("<a & \"b\" 'c'>"));
    s.setText(4, 1, QStringLiteral("  padded  "));
    s.setText(5, 1, QStringLiteral("line one\nline two\ttabbed"));
    // Looks like a number but has to stay a text, or its leading zeros would be gone.
    s.setText(6, 1, QStringLiteral("00123"));
    s.setText(7, 1, longText());
    // In this format _x0041_ stands for the letter A. The writer has to escape the sequence so
    // that the reader gives back these characters and not "literal A stays".
    s.setText(8, 1, QStringLiteral("literal _x0041_ stays"));
    // An empty text leaves no cell behind: A9 is expected to be empty below.
    s.setText(9, 1, QString());
    // Numbers
    s.setNumber(1, 2, 15000);
    s.setNumber(2, 2, -12.5);
    s.setNumber(3, 2, 1234.5678);
    s.setNumber(4, 2, 1e15);
    s.setNumber(5, 2, 1.5e-10);
    s.setNumber(QStringLiteral("B6"), 123456789.123);
    s.setNumber(7, 2, 2500.75);
    // A format of the cell's own, with separators and decimals, must not change how the value is
    // read: B7 stays the number 2500.75.
    s.setNumberFormat(CellRange(7, 2), QStringLiteral("#,##0.00"));
    // Dates
    s.setDate(1, 3, QDate(1900, 1, 1));
    s.setDate(2, 3, QDate(1900, 2, 28));
    s.setDate(3, 3, QDate(1900, 3, 1));
    s.setDate(4, 3, QDate(2019, 4, 1));
    s.setDate(QStringLiteral("C5"), QDate(2024, 2, 29));
    s.setDate(6, 3, QDate(9999, 12, 31));
    s.setDate(7, 3, QDate(2023, 11, 5));
    // The date keeps its kind under another date format, as the reader recognises dates by the
    // format and not by one fixed spelling.
    s.setNumberFormat(CellRange(7, 3), QStringLiteral("d-mmm-yy"));
    // Booleans and formulas
    s.setBool(1, 4, true);
    s.setBool(QStringLiteral("D2"), false);
    // The leading equals sign is optional and is not stored: D3 reads back as SUM(B1:B2). The
    // second value is the result kept beside the formula, 15000 - 12.5 = 14987.5, and it alone
    // decides the kind of cell read.
    s.setFormula(3, 4, QStringLiteral("=SUM(B1:B2)"), 14987.5);
    s.setFormula(QStringLiteral("D4"), QStringLiteral("A1&\"!\""), QStringLiteral("Name!"));
    // Without a given result the cell reads as the number 0; the formula is not worked out on
    // saving.
    s.setFormula(5, 4, QStringLiteral("B1*2"));
    // Any value
    s.setValue(1, 5, QVariant(42));
    s.setValue(2, 5, QVariant(QStringLiteral("via value")));
    s.setValue(3, 5, QVariant(QDate(2020, 1, 31)));
    s.setValue(4, 5, QVariant(true));
    s.setValue(5, 5, QVariant(3.25));
    s.setValue(6, 5, QVariant(QStringLiteral("gone")));
    // A null value clears what the cell held, so E6 has to be empty after the round trip.
    s.setValue(6, 5, QVariant());
    // This cell alone takes the used range to row 10 and column 10.
    s.setText(10, 10, QStringLiteral("corner"));

    Worksheet& heads = w.addSheet(QStringLiteral("Heads"));
    heads.setText(QStringLiteral("A1"), QStringLiteral("BASIC"));
    w.addSheet(QStringLiteral("\u0935\u0947\u0924\u0928"));
    w.save(file);

    const Workbook book = Workbook::open(file);
    EXPECT_EQ(book.sheetNames(), (QStringList{QStringLiteral("Salary Register"), QStringLiteral("Heads"), QStringLiteral("\u0935\u0947\u0924\u0928")}));
    const Sheet* r = book.sheet(QStringLiteral("salary register"));
    ASSERT_NE(r, nullptr);

    const Expected expected[] = {
        {"A1", CellKind::Text, QStringLiteral("Name")},
        {"A2", CellKind::Text, QStringLiteral("\u20b9 \u0935\u0947\u0924\u0928 Rao")},
        {"A3", CellKind::Text, QStringLiteral("<a & \"b\" 'c'>")},
        {"A4", CellKind::Text, QStringLiteral("  padded  ")},
        {"A5", CellKind::Text, QStringLiteral("line one\nline two\ttabbed")},
        {"A6", CellKind::Text, QStringLiteral("00123")},
        {"A7", CellKind::Text, longText()},
        {"A8", CellKind::Text, QStringLiteral("literal _x0041_ stays")},
        {"B1", CellKind::Number, 15000.0},
        {"B2", CellKind::Number, -12.5},
        {"B3", CellKind::Number, 1234.5678},
        {"B4", CellKind::Number, 1e15},
        {"B5", CellKind::Number, 1.5e-10},
        {"B6", CellKind::Number, 123456789.123},
        {"B7", CellKind::Number, 2500.75},
        {"C1", CellKind::Date, QDate(1900, 1, 1)},
        {"C2", CellKind::Date, QDate(1900, 2, 28)},
        {"C3", CellKind::Date, QDate(1900, 3, 1)},
        {"C4", CellKind::Date, QDate(2019, 4, 1)},
        {"C5", CellKind::Date, QDate(2024, 2, 29)},
        {"C6", CellKind::Date, QDate(9999, 12, 31)},
        {"C7", CellKind::Date, QDate(2023, 11, 5)},
        {"D1", CellKind::Bool, true},
        {"D2", CellKind::Bool, false},
        {"D3", CellKind::Number, 14987.5},
        {"D4", CellKind::Text, QStringLiteral("Name!")},
        {"D5", CellKind::Number, 0.0},
        {"E1", CellKind::Number, 42.0},
        {"E2", CellKind::Text, QStringLiteral("via value")},
        {"E3", CellKind::Date, QDate(2020, 1, 31)},
        {"E4", CellKind::Bool, true},
        {"E5", CellKind::Number, 3.25},
        {"J10", CellKind::Text, QStringLiteral("corner")},
    };
    for (const Expected& e : expected) {
        // Comparing the value catches a loss of precision as well, since doubles such as
        // 123456789.123 have to come back exactly. The message is cut to 80 characters because of
        // the long text in A7.
        const Cell& c = r->cell(QString::fromLatin1(e.address));
        EXPECT_EQ(c.kind, e.kind) << e.address;
        EXPECT_EQ(c.value, e.value) << e.address << " read " << c.toString().left(80).toStdString();
    }
    // Row/column and "A1" addressing agree.
    EXPECT_EQ(r->value(2, 3), r->value(QStringLiteral("C2")));
    EXPECT_EQ(r->cell(3, 4).formula, QStringLiteral("SUM(B1:B2)"));
    EXPECT_EQ(r->cell(4, 4).formula, QStringLiteral("A1&\"!\""));
    EXPECT_TRUE(r->cell(QStringLiteral("A9")).isEmpty());
    EXPECT_TRUE(r->cell(QStringLiteral("E6")).isEmpty());
    EXPECT_EQ(r->usedRange(), CellRange(1, 1, 10, 10));
    // A date's text follows day/month/year, so 1 April gives 01/04 and not 04/01; a whole number
    // is shown without decimals.
    EXPECT_EQ(r->text(QStringLiteral("C4")), QStringLiteral("01/04/2019"));
    EXPECT_EQ(r->text(QStringLiteral("B1")), QStringLiteral("15000"));
    EXPECT_EQ(r->text(QStringLiteral("B3")), QStringLiteral("1234.5678"));
    EXPECT_EQ(r->text(QStringLiteral("D1")), QStringLiteral("TRUE"));

    EXPECT_EQ(book.sheets()[1].text(1, 1), QStringLiteral("BASIC"));
    EXPECT_FALSE(book.sheets()[2].usedRange().isValid());
    // A sheet without cells is still saved under its name; its last row is 0, so a loop from row 1
    // to lastRow() does nothing.
    EXPECT_EQ(book.sheets()[2].lastRow(), 0);
}

TEST(WorkbookRoundTrip, LayoutReachesTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.xlsx"));
    WorkbookWriter w;
    Worksheet& s = w.addSheet(QStringLiteral("Leave"));
    s.setText(1, 1, QStringLiteral("Monthly Leave Register"));
    s.merge(CellRange(1, 1, 1, 6));
    s.setBold(CellRange(1, 1, 1, 6));
    // parse() gives an optional range, dereferenced here because the address is a valid literal.
    s.setBorders(*CellRange::parse(u"A1:F1"));
    s.setHAlign(CellRange(1, 1, 1, 6), HAlign::Center);
    s.setFont(CellRange(3, 1, 3, 2), QStringLiteral("Arial"), 14);
    s.setText(3, 1, QStringLiteral("Code"));
    s.setText(3, 2, QStringLiteral("A rather long employee name"));
    // The width in the file also counts the cell's margins, so 22.5 becomes a little over 23. The
    // check below therefore stops after "23.".
    s.setColumnWidth(3, 22.5);
    s.setRowHeight(3, 30);
    s.freezePanes(3);
    // The fitting has to leave the 22.5 set for column C alone. The title's length would widen
    // column A if merged cells were counted.
    s.autoFitColumns();
    CellStyle fill;
    // The file stores colours with an opacity in front, so this one is looked for as FFFFEECC and
    // the font colour as FF112233.
    fill.fillColor = QColor(0xFF, 0xEE, 0xCC);
    fill.fontColor = QColor(0x11, 0x22, 0x33);
    fill.italic = true;
    fill.wrap = true;
    s.setStyle(4, 1, fill);
    s.setNumber(4, 1, 1);
    w.save(file);

    const QString sheetXml = QString::fromUtf8(test::zipPart(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QString stylesXml = QString::fromUtf8(test::zipPart(file, QStringLiteral("xl/styles.xml")));
    ASSERT_FALSE(sheetXml.isEmpty());
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<mergeCell ref=\"A1:F1\"/>"))) << sheetXml.toStdString();
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("ySplit=\"3\""))) << sheetXml.toStdString();
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("state=\"frozen\"")));
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<col min=\"3\" max=\"3\" width=\"23.")));
    // The long name in B3 (14 pt) is fitted wider than the default, the merged title is left out.
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<col min=\"2\" max=\"2\" width=\"")));
    // Column F lies in the merged title but has no text or width of its own, so no column entry is
    // expected for it.
    EXPECT_FALSE(sheetXml.contains(QStringLiteral("<col min=\"6\"")));
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("ht=\"30\" customHeight=\"1\"")));
    EXPECT_TRUE(stylesXml.contains(QStringLiteral("<b/>")));
    EXPECT_TRUE(stylesXml.contains(QStringLiteral("<i/>")));
    EXPECT_TRUE(stylesXml.contains(QStringLiteral("<name val=\"Arial\"/>")));
    EXPECT_TRUE(stylesXml.contains(QStringLiteral("<sz val=\"14\"/>")));
    EXPECT_TRUE(stylesXml.contains(QStringLiteral("FFFFEECC")));
    EXPECT_TRUE(stylesXml.contains(QStringLiteral("FF112233")));
    EXPECT_TRUE(stylesXml.contains(QStringLiteral("<left style=\"thin\">")));
    EXPECT_TRUE(stylesXml.contains(QStringLiteral("horizontal=\"center\"")));
    EXPECT_TRUE(stylesXml.contains(QStringLiteral("wrapText=\"1\"")));

    const Workbook book = Workbook::open(file);
    EXPECT_EQ(book.sheets()[0].text(1, 1), QStringLiteral("Monthly Leave Register"));
    EXPECT_EQ(book.sheets()[0].value(4, 1), QVariant(1.0));
}

// A range format changes each cell of the range, written or not, and keeps what the cell had; a
// range of any size within the sheet is taken, and one past it is refused naming the sheet's size.
TEST(WorkbookWriter, RangeFormatsReachEveryCellUpToTheSheetsOwnLimit)
{
    QTemporaryDir dir;
    WorkbookWriter w;
    Worksheet& s = w.addSheet(QStringLiteral("Register"));
    s.setNumber(1, 1, 1500.5);
    s.setText(2, 3, QStringLiteral("Basic"));
    // Set before the number format and the borders, which must each change only their own
    // property: C2 ends up bold, bordered and formatted.
    s.setBold(CellRange(2, 3, 2, 3));
    s.setNumber(4, 4, 7);   // outside the range
    s.setNumberFormat(CellRange(1, 1, 3, 4), QStringLiteral("#,##0.00"));
    s.setBorders(CellRange(2, 2, 2, 3));
    // D3 has had no value but still carries the format, B2 has only been formatted, D4 lies one
    // row below the range and E2 one column to its right.
    const struct {
        int row, column;
        bool bold, border;
        const char* format;
    } cells[] = {
        {1, 1, false, false, "#,##0.00"}, {3, 4, false, false, "#,##0.00"}, {2, 3, true, true, "#,##0.00"},
        {2, 2, false, true, "#,##0.00"},  {4, 4, false, false, ""},         {2, 5, false, false, ""},
    };
    for (const auto& c : cells) {
        const CellStyle st = s.style(c.row, c.column);
        EXPECT_EQ(st.bold, c.bold) << c.row << "," << c.column;
        EXPECT_EQ(st.border, c.border) << c.row << "," << c.column;
        EXPECT_EQ(st.numberFormat, QLatin1String(c.format)) << c.row << "," << c.column;
    }
    const QString file = dir.filePath(QStringLiteral("register.xlsx"));
    w.save(file);
    const Sheet read = Workbook::open(file).sheets()[0];
    EXPECT_EQ(read.value(1, 1), QVariant(1500.5));
    EXPECT_EQ(read.text(2, 3), QStringLiteral("Basic"));
    // A1, C2 and D4. Cells that have a format but no value are not counted on reading.
    EXPECT_EQ(read.cellCount(), 3);

    // A whole column of the sheet, more cells than a register of some 35,000 employees has in
    // its amount columns, in one call.
    Worksheet& column = w.addSheet(QStringLiteral("Column"));
    column.setNumber(kMaxRows, 1, 9);
    // Covers 1,048,576 cells, of which a single one holds a value. The first and the last row are
    // checked, and the column beside them has to stay unformatted.
    column.setNumberFormat(CellRange(1, 1, kMaxRows, 1), QStringLiteral("0.00"));
    EXPECT_EQ(column.style(1, 1).numberFormat, QStringLiteral("0.00"));
    EXPECT_EQ(column.style(kMaxRows, 1).numberFormat, QStringLiteral("0.00"));
    EXPECT_EQ(column.style(kMaxRows, 2).numberFormat, QString());

    // Each call goes one row or column beyond the sheet: a range, a number and a text. They write
    // through s, so a reference to a sheet has to stay valid after another sheet has been added.
    const std::function<void()> past[] = {
        [&] { s.setBold(CellRange(1, 1, kMaxRows + 1, 2)); },
        [&] { s.setNumber(kMaxRows + 1, 1, 1); },
        [&] { s.setText(1, kMaxColumns + 1, QStringLiteral("x")); },
    };
    for (const auto& f : past) {
        try {
            f();
            // Reached only when the call did not throw; without it a missing refusal would pass
            // unnoticed.
            ADD_FAILURE() << "written past the sheet";
        } catch (const WorkbookError& e) {
            EXPECT_TRUE(e.text().contains(QLatin1String("1,048,576 rows and 16,384 columns"))) << e.text().toStdString();
        }
    }
}

TEST(WorkbookRoundTrip, DatesUseDayMonthYearUnlessStyledOtherwise)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dates.xlsx"));
    WorkbookWriter w;
    Worksheet& s = w.addSheet(QStringLiteral("D"));
    // No format is set, so the one found in the styles has to be the writer's own default for
    // dates.
    s.setDate(1, 1, QDate(2024, 4, 1));
    w.save(file);
    const QString stylesXml = QString::fromUtf8(test::zipPart(file, QStringLiteral("xl/styles.xml")));
    EXPECT_TRUE(stylesXml.contains(QStringLiteral("formatCode=\"dd/mm/yyyy\""))) << stylesXml.toStdString();
}

TEST(WorkbookRoundTrip, HiddenRowsAndCharacterRunsReachTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("runs.xlsx"));
    WorkbookWriter w;
    Worksheet& s = w.addSheet(QStringLiteral("Form"));
    for (int r = 1; r <= 8; ++r)
        s.setNumber(r, 1, r);
    // Hiding rows 3 to 5 and showing row 5 again leaves 3 and 4. Row 12 has no cells, so the
    // writer has to write a row entry for it just to carry the mark. The list expected below is
    // therefore 3, 4, 12.
    s.setRowsHidden(3, 5);
    s.setRowHeight(4, 30);            // hidden, with a height of its own
    s.setRowsHidden(5, 5, false);     // shown again
    s.setRowsHidden(12, 12);          // a row without cells
    EXPECT_TRUE(s.isRowHidden(4));
    EXPECT_FALSE(s.isRowHidden(5));

    const QString ack = QStringLiteral("Received with thanks from Asha Rao a return for 2026-27 , having");
    s.setText(QStringLiteral("B1"), ack);
    // Positions count from 1: "Received with thanks from " has 26 characters, so the name starts
    // at 27. In the next call indexOf counts from 0, hence the + 1.
    s.formatCharacters(QStringLiteral("B1"), 27, 8, true, true);
    s.formatCharacters(QStringLiteral("B1"), int(ack.indexOf(QLatin1String("2026-27"))) + 1, 7, true, true);
    const QString verify = QStringLiteral("I,   Ravi  son of Sh. Mohan");
    s.setText(QStringLiteral("B2"), verify);
    s.formatCharacters(QStringLiteral("B2"), 6, 4, true, false);
    s.formatCharacters(QStringLiteral("B2"), 23, 5, true, false);   // up to the text's last character
    // Overlapping runs: bold on 1-4, underline on 3-6.
    s.setText(QStringLiteral("B3"), QStringLiteral("abcdefgh"));
    s.formatCharacters(QStringLiteral("B3"), 1, 4, true, false);
    // The second call adds its underline and does not take away the bold where the two overlap.
    // The text is therefore split at each change: "ab" bold, "cd" both, "ef" underlined, "gh"
    // plain.
    s.formatCharacters(QStringLiteral("B3"), 3, 4, false, true);
    // Writing a cell again drops its runs.
    s.setText(QStringLiteral("B4"), QStringLiteral("plain again"));
    s.formatCharacters(QStringLiteral("B4"), 1, 5, true, true);
    // The same text is written again, so the runs have to go because of the writing itself and not
    // because the text has changed.
    s.setText(QStringLiteral("B4"), QStringLiteral("plain again"));
    EXPECT_TRUE(s.characterFormats(4, 2).empty());
    w.save(file);

    EXPECT_EQ(test::hiddenRows(file, 1), (std::vector<int>{3, 4, 12}));
    using R = test::TextRunRead;
    EXPECT_EQ(test::sharedTextRuns(file, ack),
              (std::vector<R>{{QStringLiteral("Received with thanks from "), false, false}, {QStringLiteral("Asha Rao"), true, true},
                              {QStringLiteral(" a return for "), false, false}, {QStringLiteral("2026-27"), true, true},
                              {QStringLiteral(" , having"), false, false}}));
    EXPECT_EQ(test::sharedTextRuns(file, verify),
              (std::vector<R>{{QStringLiteral("I,   "), false, false}, {QStringLiteral("Ravi"), true, false},
                              {QStringLiteral("  son of Sh. "), false, false}, {QStringLiteral("Mohan"), true, false}}));
    EXPECT_EQ(test::sharedTextRuns(file, QStringLiteral("abcdefgh")),
              (std::vector<R>{{QStringLiteral("ab"), true, false}, {QStringLiteral("cd"), true, true}, {QStringLiteral("ef"), false, true},
                              {QStringLiteral("gh"), false, false}}));
    EXPECT_EQ(test::sharedTextRuns(file, QStringLiteral("plain again")), (std::vector<R>{{QStringLiteral("plain again"), false, false}}));

    // Readers see the values of hidden rows and the whole text of a cell with runs.
    const Workbook book = Workbook::open(file);
    EXPECT_EQ(book.sheets()[0].value(4, 1), QVariant(4.0));
    EXPECT_EQ(book.sheets()[0].text(QStringLiteral("B1")), ack);
    EXPECT_EQ(book.sheets()[0].text(QStringLiteral("B2")), verify);
}

TEST(WorkbookWriter, RefusesBadArguments)
{
    WorkbookWriter w;
    // Empty, characters a sheet name may not hold, outer quotes, 32 characters where 31 are
    // allowed, and a control character. Exactly 31 are accepted below.
    for (const QString& bad : {QString(), QStringLiteral("a/b"), QStringLiteral("a[1]"), QStringLiteral("x?"), QStringLiteral("'quoted'"),
                               QString(32, u'x'), QStringLiteral("tab\there")})
        EXPECT_THROW(w.addSheet(bad), WorkbookError) << bad.toStdString();
    Worksheet& s = w.addSheet(QStringLiteral("Data"));
    EXPECT_NO_THROW(w.addSheet(QString(31, u'x')));
    // Names are unique without regard to case. The lookup follows the same rule and has to return
    // the very sheet added before, not a copy.
    EXPECT_THROW(w.addSheet(QStringLiteral("DATA")), WorkbookError);
    EXPECT_EQ(w.sheet(QStringLiteral("data")), &s);
    EXPECT_THROW(w.sheetAt(5), WorkbookError);

    EXPECT_THROW(s.setText(0, 1, QStringLiteral("x")), WorkbookError);
    EXPECT_THROW(s.setNumber(1, 16385, 1), WorkbookError);
    EXPECT_THROW(s.setNumber(1048577, 1, 1), WorkbookError);
    // Neither a value that is not a number nor an infinite one can be written as a number in the
    // file, so they are refused when set and not only on saving.
    EXPECT_THROW(s.setNumber(1, 1, std::numeric_limits<double>::quiet_NaN()), WorkbookError);
    EXPECT_THROW(s.setNumber(1, 1, std::numeric_limits<double>::infinity()), WorkbookError);
    EXPECT_THROW(s.setText(QStringLiteral("A0"), QStringLiteral("x")), WorkbookError);
    // One character more than a cell may hold; longText() above has exactly the allowed 32767.
    EXPECT_THROW(s.setText(1, 1, QString(32768, u'x')), WorkbookError);
    EXPECT_THROW(s.setFormula(1, 1, QStringLiteral("=")), WorkbookError);
    // The day before 1 January 1900, the first date that can be counted.
    EXPECT_THROW(s.setDate(1, 1, QDate(1899, 12, 31)), WorkbookError);
    EXPECT_THROW(s.setColumnWidth(1, 256), WorkbookError);
    EXPECT_THROW(s.setRowHeight(1, -1), WorkbookError);
    EXPECT_THROW(s.freezePanes(-1), WorkbookError);
    s.merge(QStringLiteral("A1:C2"));
    // Shares the cell C2 with the merge before it, and merges may not overlap. A single cell is no
    // merge either, while D1:E2 only touches the first one and is accepted.
    EXPECT_THROW(s.merge(QStringLiteral("C2:D3")), WorkbookError);
    EXPECT_THROW(s.merge(QStringLiteral("E5")), WorkbookError);
    EXPECT_NO_THROW(s.merge(QStringLiteral("D1:E2")));

    // Characters of a cell: only of a text, and only within it.
    s.setText(QStringLiteral("F1"), QStringLiteral("Asha"));
    s.setNumber(QStringLiteral("F2"), 4);
    // For the four characters of "Asha" in F1: a start before the first, a length past the last, a
    // start past the last, and a negative length. F2 holds a number and F3 nothing, so neither has
    // characters to format.
    const std::tuple<const char*, int, int> outside[] = {{"F1", 0, 1}, {"F1", 1, 5}, {"F1", 5, 1}, {"F1", 2, -1}, {"F2", 1, 1}, {"F3", 1, 1}};
    for (const auto& [cell, start, length] : outside)
        EXPECT_THROW(s.formatCharacters(QLatin1String(cell), start, length, true, false), WorkbookError) << cell << " " << start << " " << length;
    EXPECT_NO_THROW(s.formatCharacters(QStringLiteral("F1"), 1, 4, true, false));
    // Position 5 is just behind the last character, which is allowed for a length of 0. Such a
    // call adds no run, so the list checked next holds only the one from the call before.
    EXPECT_NO_THROW(s.formatCharacters(QStringLiteral("F1"), 5, 0, true, false));
    EXPECT_EQ(s.characterFormats(1, 6), (std::vector<TextRun>{{1, 4, true, false}}));
    EXPECT_THROW(s.setRowsHidden(0, 3), WorkbookError);
    EXPECT_THROW(s.setRowsHidden(1, 1048577), WorkbookError);
}

// A workbook holds personal data (a user list, a salary register): in either format it is its
// owner's alone from its first byte, new or replacing a file that others could read.
TEST(WorkbookWriter, EveryWorkbookWrittenIsItsOwnersAlone)
{
    QTemporaryDir dir;
    WorkbookWriter w;
    w.addSheet(QStringLiteral("Users")).setText(1, 1, QStringLiteral("CLERK"));
    for (const bool xls : {false, true}) {
        SCOPED_TRACE(xls ? "xls" : "xlsx");
        const QString fresh = dir.filePath(xls ? QStringLiteral("PASSWORD_0107202610.xls") : QStringLiteral("PASSWORD_0107202610.xlsx"));
        const QString replaced = dir.filePath(xls ? QStringLiteral("old.xls") : QStringLiteral("old.xlsx"));
        ASSERT_TRUE(test::writeFile(replaced, "old content"));
        // The mode is set explicitly, so the starting point is 0644 whatever default the system
        // gives new files. A save that took over the old file's mode would then fail the check for
        // 0600.
        ASSERT_TRUE(QFile::setPermissions(replaced, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                        | QFileDevice::ReadOther));
        ASSERT_EQ(test::fileMode(replaced), 0644u);
        // Made after the old file has been written, so what it records comes from the saves below.
        // It watches the modes in between, which a look at the finished file could not show.
        test::FileModeRecorder seen;
        for (const QString& file : {fresh, replaced}) {
            if (xls)
                w.saveXls(file);
            else
                w.save(file);
            EXPECT_EQ(test::fileMode(file), 0600u) << file.toStdString();
            EXPECT_EQ(Workbook::open(file).sheets()[0].text(1, 1), QStringLiteral("CLERK"));
        }
        // Makes sure the recorder has seen files at all; otherwise the empty list in the next
        // check would prove nothing.
        EXPECT_FALSE(seen.created().empty());
        EXPECT_EQ(seen.openToOthers(dir.path()), QStringList());
    }
}

TEST(WorkbookWriter, SaveReplacesTheFileWholeAndNamesItOnFailure)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.xlsx"));
    ASSERT_TRUE(test::writeFile(file, "old content"));
    WorkbookWriter w;
    w.addSheet(QStringLiteral("New")).setText(1, 1, QStringLiteral("fresh"));
    w.save(file);
    EXPECT_EQ(Workbook::open(file).sheets()[0].text(1, 1), QStringLiteral("fresh"));
    // No temporary file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.xlsx")});
    // Its mode, new or replaced, is its owner's alone (see EveryWorkbookWrittenIsItsOwnersAlone).
    EXPECT_EQ(test::fileMode(file), 0600u);

    // The folders are not created on the way: saving fails, and the message names the full path
    // asked for.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/out.xlsx"));
    try {
        w.save(missing);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const WorkbookError& e) {
        EXPECT_TRUE(e.text().contains(missing)) << e.text().toStdString();
    }

    // A workbook without sheets is still a valid file.
    const QString empty = dir.filePath(QStringLiteral("empty.xlsx"));
    // A workbook file needs at least one sheet, so an empty one named Sheet1 is added on saving.
    WorkbookWriter().save(empty);
    EXPECT_EQ(Workbook::open(empty).sheetNames(), QStringList{QStringLiteral("Sheet1")});
}

// A name the file system cannot hold is refused in those words, in either format, and nothing is
// left behind; a name just within the limit is written although its temporary name would not fit.
TEST(WorkbookWriter, ANameTooLongForTheFileSystemIsToldSo)
{
    QTemporaryDir dir;
    WorkbookWriter w;
    w.addSheet(QStringLiteral("Return")).setText(1, 1, QStringLiteral("ITR"));
    const QString devanagari(90, QChar(0x0915));   // 270 bytes in UTF-8
    // The limit counts bytes and not characters. 90 Devanagari letters take 270 bytes and are
    // refused although the name has only 99 characters; 80 of them with the extension take 240 + 4
    // = 244 and fit. 246 + 9 = 255 is the longest name accepted.
    const struct {
        QString name;
        bool written;
    } cases[] = {
        {QString(300, u'E') + QStringLiteral("_ITR1.XLS"), false},
        {devanagari + QStringLiteral("_ITR1.XLS"), false},
        {QString(246, u'E') + QStringLiteral("_ITR1.XLS"), true},   // 255 bytes
        {QString(80, QChar(0x0915)) + QStringLiteral(".xls"), true},   // 244 bytes
    };
    for (const auto& c : cases) {
        for (const bool xls : {false, true}) {
            SCOPED_TRACE(std::to_string(c.name.size()) + (xls ? " xls" : " xlsx"));
            const QString file = dir.filePath(c.name);
            try {
                if (xls)
                    w.saveXls(file);
                else
                    w.save(file);
                EXPECT_TRUE(c.written) << "written";
                // Each name ends in .XLS or .xls, also when save() has written the .xlsx format,
                // so opening the file has to go by its content.
                EXPECT_EQ(Workbook::open(file).sheets()[0].text(1, 1), QStringLiteral("ITR"));
                QFile::remove(file);
            } catch (const WorkbookError& e) {
                EXPECT_FALSE(c.written) << e.text().toStdString();
                EXPECT_TRUE(e.text().contains(QLatin1String("the name is too long for the file system"))) << e.text().toStdString();
            }
            // Holds after both outcomes: a file that was written has just been removed, and a
            // refused one must not leave a temporary file behind.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
    }
}

TEST(WorkbookWriter, TemplatesAreLayoutsTheCallerFills)
{
    // The function given lays out the headings; fromTemplate below hands back a writer with that
    // layout for the caller to fill. Registering has to come first, and the name is matched
    // without regard to case.
    registerTemplate(QStringLiteral("WKTEST.XLS"), [](WorkbookWriter& w) {
        Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
        s.setText(1, 1, QStringLiteral("EMP_CODE"));
        s.setText(1, 2, QStringLiteral("AMOUNT"));
        s.setBold(CellRange(1, 1, 1, 2));
        s.freezePanes(1);
    });
    EXPECT_TRUE(hasTemplate(QStringLiteral("wktest.xls")));
    EXPECT_FALSE(hasTemplate(QStringLiteral("WKNONE.XLS")));
    WorkbookWriter w = fromTemplate(QStringLiteral("WkTest.xls"));
    ASSERT_EQ(w.sheetCount(), 1);
    w.sheetAt(0).setText(2, 1, QStringLiteral("E001"));
    w.sheetAt(0).setNumber(2, 2, 1500);
    // The headings in row 1 and the row just filled form one range, so template cells count like
    // any others.
    EXPECT_EQ(w.sheetAt(0).usedRange(), CellRange(1, 1, 2, 2));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("filled.xlsx"));
    w.save(file);
    const Workbook book = Workbook::open(file);
    const Sheet& s = book.sheets()[0];
    EXPECT_EQ(s.text(1, 1), QStringLiteral("EMP_CODE"));
    EXPECT_EQ(s.text(2, 1), QStringLiteral("E001"));
    EXPECT_EQ(s.value(2, 2), QVariant(1500.0));
    EXPECT_TRUE(s.cell(1, 2).kind == CellKind::Text);
    EXPECT_THROW(fromTemplate(QStringLiteral("WKNONE.XLS")), WorkbookError);
}

TEST(WorkbookWriter, CopiesAndRenamesSheets)
{
    WorkbookWriter w;
    Worksheet& slip = w.addSheet(QStringLiteral("Slip"));
    slip.setText(1, 1, QStringLiteral("Salary Slip"));
    slip.merge(CellRange(1, 1, 1, 4));
    slip.setBold(CellRange(1, 1, 1, 4));
    slip.setColumnWidth(1, 30);
    // The source is found without regard to case. Later changes go to one sheet only: each gets
    // its own text in A2, and both texts are checked after saving, so the copy must not share
    // cells with its source.
    Worksheet& copy = w.copySheet(QStringLiteral("slip"), QStringLiteral("E001"));
    copy.setText(2, 1, QStringLiteral("Asha Rao"));
    slip.setText(2, 1, QStringLiteral("template row"));
    EXPECT_THROW(w.copySheet(QStringLiteral("None"), QStringLiteral("X")), WorkbookError);
    EXPECT_THROW(w.copySheet(QStringLiteral("Slip"), QStringLiteral("e001")), WorkbookError);
    // The new name equals the old one but for case. The check for duplicates must not count the
    // sheet itself, or this would be refused like the clash with E001 below.
    w.renameSheet(QStringLiteral("Slip"), QStringLiteral("slip")); // a change of case only
    w.renameSheet(QStringLiteral("slip"), QStringLiteral("Template"));
    EXPECT_THROW(w.renameSheet(QStringLiteral("Template"), QStringLiteral("E001")), WorkbookError);
    EXPECT_THROW(w.renameSheet(QStringLiteral("Template"), QStringLiteral("a:b")), WorkbookError);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("copies.xlsx"));
    w.save(file);
    const Workbook book = Workbook::open(file);
    EXPECT_EQ(book.sheetNames(), (QStringList{QStringLiteral("Template"), QStringLiteral("E001")}));
    EXPECT_EQ(book.sheets()[1].text(1, 1), QStringLiteral("Salary Slip"));
    EXPECT_EQ(book.sheets()[1].text(2, 1), QStringLiteral("Asha Rao"));
    EXPECT_EQ(book.sheets()[0].text(2, 1), QStringLiteral("template row"));
    // The copy is the second sheet and so the second part. Its merge and column width prove that
    // the layout was copied along with the values; 30 becomes a little more, as margins are
    // counted.
    const QString copyXml = QString::fromUtf8(test::zipPart(file, QStringLiteral("xl/worksheets/sheet2.xml")));
    EXPECT_TRUE(copyXml.contains(QStringLiteral("<mergeCell ref=\"A1:D1\"/>")));
    EXPECT_TRUE(copyXml.contains(QStringLiteral("<col min=\"1\" max=\"1\" width=\"30.")));
}

// A lone cell at the sheet's last row and column widens the used range to the whole sheet; the
// rows and columns holding cells are still visited one by one, in order.
TEST(WorkbookRoundTrip, RowsAreVisitedSparselyToTheFarCorner)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("corner.xlsx"));
    WorkbookWriter w;
    Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
    s.setText(1, 1, QStringLiteral("Code"));
    s.setText(1, 3, QStringLiteral("Days"));
    s.setText(2, 1, QStringLiteral("E001"));
    s.setNumber(2, 3, 2);
    s.setNumber(5, 2, 7);
    // XFD is column 16384 and 1048576 the last row, the furthest cell a sheet has.
    s.setText(QStringLiteral("XFD1048576"), QStringLiteral("stray"));
    w.save(file);

    const Workbook book = Workbook::open(file);
    const Sheet& sheet = book.sheets().front();
    EXPECT_EQ(sheet.lastRow(), kMaxRows);
    EXPECT_EQ(sheet.lastColumn(), kMaxColumns);
    // Only rows with cells are listed, in rising order, so a caller looping over them makes four
    // steps and not over a million. A start row is included if it has cells; a start beyond the
    // sheet gives an empty list, as does asking for the columns of a row without cells.
    EXPECT_EQ(sheet.rowNumbers(), (std::vector<int>{1, 2, 5, kMaxRows}));
    EXPECT_EQ(sheet.rowNumbers(2), (std::vector<int>{2, 5, kMaxRows}));
    EXPECT_EQ(sheet.rowNumbers(kMaxRows + 1), std::vector<int>{});
    EXPECT_EQ(sheet.columnsOfRow(1), (std::vector<int>{1, 3}));
    EXPECT_EQ(sheet.columnsOfRow(kMaxRows), std::vector<int>{kMaxColumns});
    EXPECT_EQ(sheet.columnsOfRow(3), std::vector<int>{});
}
