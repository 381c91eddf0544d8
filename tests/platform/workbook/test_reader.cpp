/*
 * Runs the workbook reader against files whose content is known in advance: packages assembled by
 * hand from XML parts, a stored .xls fixture, and files cut short or altered on purpose. The XML
 * cases go through the ziptools helpers, which turn named parts into a zip on disk, and then
 * through Workbook::open, whose cells are compared with a table of expected kinds and values.
 * Refusals are checked through the text of the WorkbookError, which should name the file and the
 * reason. The string table of the .xls format is also tested by itself, with its records built in
 * memory.
 */
#include "platform/workbook/readers_p.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"
#include "ziptools.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::workbook;

namespace {

// ZORV_SOURCE_DIR is joined to the path at compile time, so the fixture is found whatever folder
// the tests run from. The macro has to be a string literal for the joining to work.
QString fixture(const char* name)
{
    return QStringLiteral(ZORV_SOURCE_DIR "/tests/platform/workbook/data/") + QString::fromLatin1(name);
}

// The error text of opening the file, or blank when it opened.
QString openError(const QString& file)
{
    // Only WorkbookError is caught. An exception of another type goes on to the test framework and
    // fails the calling test, which is wanted, since the reader should report bad files with this
    // one type.
    try {
        Workbook::open(file);
    } catch (const WorkbookError& e) {
        return e.text();
    }
    return {};
}

// A cell's s attribute is a zero-based position in cellXfs, not a format id: s="4" takes the fifth
// entry, whose id 164 leads to dd-mmm-yy in numFmts, hence a date. The single xf in cellStyleXfs
// carries a date format and must not be counted, or each position would shift by one. Formats 6
// and 8 hold the letters h, m, d and y, yet elapsed hours and quoted text have to stay numbers.
const QByteArray kStyles(
    "<numFmts count=\"6\">"
    "<numFmt numFmtId=\"164\" formatCode=\"dd\\-mmm\\-yy\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"hh:mm\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"[h]:mm\"/>"
    "<numFmt numFmtId=\"167\" formatCode=\"0.00%\"/>"
    "<numFmt numFmtId=\"168\" formatCode=\"&quot;day &quot;0\"/>"
    "<numFmt numFmtId=\"169\" formatCode=\"[$-409]mmm yyyy;@\"/>"
    "</numFmts>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
    "<cellXfs count=\"11\">"
    "<xf numFmtId=\"0\"/>"   // 0 general
    "<xf numFmtId=\"14\"/>"  // 1 built-in date
    "<xf numFmtId=\"22\"/>"  // 2 built-in date and time
    "<xf numFmtId=\"20\"/>"  // 3 built-in time
    "<xf numFmtId=\"164\"/>" // 4 custom date
    "<xf numFmtId=\"165\"/>" // 5 custom time
    "<xf numFmtId=\"166\"/>" // 6 elapsed hours
    "<xf numFmtId=\"167\"/>" // 7 percent
    "<xf numFmtId=\"168\"/>" // 8 quoted "day"
    "<xf numFmtId=\"169\"/>" // 9 locale-tagged month and year
    "<xf numFmtId=\"4\"/>"   // 10 built-in #,##0.00
    "</cellXfs>");

} // namespace

TEST(XlsxReader, ReadsWhatOtherProgramsWrite)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hand.xlsx"));
    // The entries are addressed by position from 0. The second has to be read as its two runs
    // joined, "rich text ", with the phonetic text in rPh left out. In the third, _x000D_ is the
    // format's escape for a carriage return, so it reads as "cr", a return and "lf".
    const QByteArray shared(
        "<si><t>plain</t></si>"
        "<si><r><rPr><b/></rPr><t>rich </t></r><r><t xml:space=\"preserve\">text </t></r><rPh><t>ignored</t></rPh></si>"
        "<si><t>cr_x000D_lf</t></si>");
    // Row 1 has one cell for each way a value's type can be declared; row 2 holds plain numbers
    // whose kind follows from the style alone. Style 99 lies past the eleven formats and has to
    // leave L2 a number, and M2 has a style but no value, so it must read as empty.
    const QByteArray data(
        "<row r=\"1\">"
        "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
        "<c r=\"D1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
        "<c r=\"E1\" t=\"b\"><v>1</v></c><c r=\"F1\" t=\"e\"><v>#DIV/0!</v></c>"
        "<c r=\"G1\" t=\"str\"><f>A1&amp;B1</f><v>plainrich text </v></c>"
        "<c r=\"H1\" t=\"d\"><v>2024-03-15T14:30:00</v></c>"
        "</row>"
        "<row r=\"2\">"
        "<c r=\"A2\"><v>45351</v></c><c r=\"B2\" s=\"1\"><v>45351</v></c><c r=\"C2\" s=\"2\"><v>45366.604166666664</v></c>"
        "<c r=\"D2\" s=\"3\"><v>0.3854166666666667</v></c><c r=\"E2\" s=\"4\"><v>43556</v></c>"
        "<c r=\"F2\" s=\"5\"><v>0.5</v></c><c r=\"G2\" s=\"6\"><v>1.5</v></c><c r=\"H2\" s=\"7\"><v>0.12</v></c>"
        "<c r=\"I2\" s=\"8\"><v>7</v></c><c r=\"J2\" s=\"9\"><v>45292</v></c><c r=\"K2\" s=\"10\"><v>1234.5</v></c>"
        "<c r=\"L2\" s=\"99\"><v>45351</v></c><c r=\"M2\" s=\"1\"/>"
        "</row>"
        // Rows and cells without their r attributes follow on from the previous ones.
        "<row><c t=\"inlineStr\"><is><t>A3</t></is></c><c><v>2</v></c></row>"
        "<row r=\"7\"><c r=\"C7\"><v>3</v></c><c><v>4</v></c></row>");
    ASSERT_TRUE(test::writeZip(file, test::xlsxParts(data, shared, kStyles)));

    const Workbook book = Workbook::open(file);
    ASSERT_EQ(book.sheetNames(), QStringList{QStringLiteral("Data")});
    const Sheet& s = book.sheets()[0];
    // Dates are day counts: with the 1900 system 45292 is 1 January 2024, so 45351, 59 days later,
    // is 29 February. The fraction is the time of day: 0.604166 of 24 hours is 14:30. A whole
    // count gives a QDate and one with a fraction a QDateTime, both of kind Date, while a time
    // format on a bare fraction gives kind Time.
    const struct {
        const char* address;
        CellKind kind;
        QVariant value;
    } cases[] = {
        {"A1", CellKind::Text, QStringLiteral("plain")},
        {"B1", CellKind::Text, QStringLiteral("rich text ")},
        {"C1", CellKind::Text, QStringLiteral("cr\rlf")},
        {"D1", CellKind::Text, QStringLiteral("inline")},
        {"E1", CellKind::Bool, true},
        {"F1", CellKind::Error, QStringLiteral("#DIV/0!")},
        {"G1", CellKind::Text, QStringLiteral("plainrich text ")},
        {"H1", CellKind::Date, QDateTime(QDate(2024, 3, 15), QTime(14, 30))},
        {"A2", CellKind::Number, 45351.0},
        {"B2", CellKind::Date, QDate(2024, 2, 29)},
        {"C2", CellKind::Date, QDateTime(QDate(2024, 3, 15), QTime(14, 30))},
        {"D2", CellKind::Time, QTime(9, 15)},
        {"E2", CellKind::Date, QDate(2019, 4, 1)},
        {"F2", CellKind::Time, QTime(12, 0)},
        {"G2", CellKind::Number, 1.5},
        {"H2", CellKind::Number, 0.12},
        {"I2", CellKind::Number, 7.0},
        {"J2", CellKind::Date, QDate(2024, 1, 1)},
        {"K2", CellKind::Number, 1234.5},
        {"L2", CellKind::Number, 45351.0},
        {"M2", CellKind::Empty, QVariant()},
        {"A3", CellKind::Text, QStringLiteral("A3")},
        {"B3", CellKind::Number, 2.0},
        {"C7", CellKind::Number, 3.0},
        {"D7", CellKind::Number, 4.0},
    };
    for (const auto& c : cases) {
        // An address outside the data gives an empty cell instead of an exception, so a cell the
        // reader dropped shows up here as a wrong kind, with its address in the message.
        const Cell& cell = s.cell(QString::fromLatin1(c.address));
        EXPECT_EQ(cell.kind, c.kind) << c.address;
        EXPECT_EQ(cell.value, c.value) << c.address << " read " << cell.toString().toStdString();
    }
    EXPECT_EQ(s.cell(1, 7).formula, QStringLiteral("A1&B1"));
    // Twelve columns, up to L2: the styled but empty M2 does not widen the range. The last row is
    // 7, from C7 and D7.
    EXPECT_EQ(s.usedRange(), CellRange(1, 1, 7, 12));
    EXPECT_EQ(s.text(QStringLiteral("C2")), QStringLiteral("15/03/2024 14:30:00"));
    EXPECT_EQ(s.text(QStringLiteral("D2")), QStringLiteral("09:15:00"));
    // A date cell turns back into its day count when asked for a number. A text gives 0 and clears
    // ok, which starts as true so that the check proves the call has set it.
    EXPECT_EQ(s.cell(QStringLiteral("B2")).toNumber(), 45351.0);
    bool ok = true;
    EXPECT_EQ(s.cell(QStringLiteral("A1")).toNumber(&ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(s.cell(0, 1).isEmpty());
    EXPECT_TRUE(s.cell(QStringLiteral("not an address")).isEmpty());
}

TEST(XlsxReader, FollowsRelationshipsPrefixesAnd1904Dates)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("odd.xlsx"));
    test::Parts parts = test::xlsxParts({}, {}, "<cellXfs><xf numFmtId=\"14\"/></cellXfs>", "<workbookPr date1904=\"1\"/>");
    // Another writer's spelling: a prefixed namespace, an absolute target, a second sheet that is a
    // chart sheet, and the workbook somewhere else than usual.
    test::Parts moved;
    // Every part is copied into a new list, some under another name or with other content, because
    // the parts refer to each other by path and id and have to be changed together.
    for (auto& [name, data] : parts) {
        if (name == QStringLiteral("xl/workbook.xml")) {
            // The chart sheet comes first although its sheetId is the higher one, so the expected
            // sheet order proves that the order of the elements counts and not the ids.
            moved.emplace_back(QStringLiteral("xl/book.xml"),
                               "<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                               "<x:workbookPr date1904=\"true\"/><x:sheets>"
                               "<x:sheet name=\"Chart\" sheetId=\"2\" r:id=\"rId9\"/>"
                               "<x:sheet name=\"Values\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets></x:workbook>");
        } else if (name == QStringLiteral("_rels/.rels")) {
            // The leading slash makes the target absolute, counted from the package's root instead
            // of from the folder of the part that refers to it.
            moved.emplace_back(name, QByteArray(data).replace("xl/workbook.xml", "/xl/book.xml"));
        } else if (name == QStringLiteral("xl/_rels/workbook.xml.rels")) {
            QByteArray rels = data;
            rels.replace("worksheets/sheet1.xml", "/xl/worksheets/sheet1.xml");
            // Only a relationship is added for the chart sheet here, no part. The reader should
            // list such a sheet by its name and give it no cells.
            rels.replace("</Relationships>",
                         "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet\" "
                         "Target=\"chartsheets/sheet1.xml\"/></Relationships>");
            // A part's relationships are found by its own name, in the _rels folder beside it.
            // With the workbook moved to xl/book.xml this file has to be renamed too, or the ids
            // rId1 and rId9 would lead nowhere.
            moved.emplace_back(QStringLiteral("xl/_rels/book.xml.rels"), rels);
        } else if (name == QStringLiteral("xl/worksheets/sheet1.xml")) {
            // The x: prefix is bound to the usual spreadsheet namespace, so elements have to be
            // recognised by namespace or local name and not by the literal tag "c" or "row".
            moved.emplace_back(name, "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
                                     "<x:row r=\"2\"><x:c r=\"B2\" s=\"0\"><x:v>0</x:v></x:c><x:c r=\"C2\" s=\"0\"><x:v>43556</x:v></x:c></x:row>"
                                     "</x:sheetData></x:worksheet>");
        } else {
            moved.emplace_back(name, data);
        }
    }
    ASSERT_TRUE(test::writeZip(file, moved));
    const Workbook book = Workbook::open(file);
    EXPECT_EQ(book.sheetNames(), (QStringList{QStringLiteral("Chart"), QStringLiteral("Values")}));
    EXPECT_EQ(book.sheets()[0].cellCount(), 0);
    const Sheet* v = book.sheet(QStringLiteral("VALUES"));
    ASSERT_NE(v, nullptr);
    // In the 1904 system day 0 is 1 January 1904. The same count lies 1462 days later than in the
    // 1900 system: 43556, read as 1 April 2019 elsewhere in these tests, becomes 2 April 2023.
    EXPECT_EQ(v->value(QStringLiteral("B2")), QVariant(QDate(1904, 1, 1)));
    EXPECT_EQ(v->value(QStringLiteral("C2")), QVariant(QDate(2023, 4, 2)));
    EXPECT_EQ(v->usedRange(), CellRange(2, 2, 2, 3));
}

// The expected values mirror what is stored in the binary fixture, so the two have to be changed
// together. The tests below for a locked and for a damaged .xls start from the same file.
TEST(XlsReader, ReadsTheFixture)
{
    const Workbook book = Workbook::open(fixture("fixture.xls"));
    EXPECT_EQ(book.sheetNames(), (QStringList{QStringLiteral("Employees"), QStringLiteral("Heads"), QStringLiteral("Empty")}));
    const Sheet& e = book.sheets()[0];
    EXPECT_EQ(e.text(QStringLiteral("A1")), QStringLiteral("EMP_CODE"));
    EXPECT_EQ(e.text(1, 6), QStringLiteral("RATE"));
    EXPECT_EQ(e.value(QStringLiteral("A2")), QVariant(QStringLiteral("E001")));
    // The rupee sign does not fit in one byte, so this text also proves that two-byte strings of
    // the .xls format are decoded.
    EXPECT_EQ(e.value(QStringLiteral("B3")), QVariant(QStringLiteral("Ravi Kumar \u20b9")));
    EXPECT_EQ(e.cell(2, 3).kind, CellKind::Number);
    EXPECT_EQ(e.value(2, 3), QVariant(15000.0));
    EXPECT_EQ(e.value(3, 3), QVariant(21000.5));
    EXPECT_EQ(e.cell(2, 4).kind, CellKind::Date);
    EXPECT_EQ(e.value(2, 4), QVariant(QDate(2019, 4, 1)));
    EXPECT_EQ(e.value(3, 4), QVariant(QDate(2024, 2, 29)));
    EXPECT_EQ(e.text(3, 4), QStringLiteral("29/02/2024"));
    EXPECT_EQ(e.value(2, 6), QVariant(0.75));
    EXPECT_EQ(e.value(3, 6), QVariant(-12.5));
    EXPECT_EQ(e.text(QStringLiteral("AB10")), QStringLiteral("far"));
    // Column AB is 26 + 2 = 28. The lone text in AB10 stretches the range over cells that hold
    // nothing, which then read as empty, as A5 does below.
    EXPECT_EQ(e.usedRange(), CellRange(1, 1, 10, 28));
    EXPECT_TRUE(e.cell(5, 1).isEmpty());

    const Sheet& h = book.sheets()[1];
    EXPECT_EQ(h.value(1, 2), QVariant(QDateTime(QDate(2024, 3, 15), QTime(14, 30))));
    EXPECT_EQ(h.cell(1, 3).kind, CellKind::Time);
    EXPECT_EQ(h.value(1, 3), QVariant(QTime(9, 15)));
    // A sheet without cells has an invalid range; callers have to ask isValid() before using its
    // bounds.
    EXPECT_FALSE(book.sheets()[2].usedRange().isValid());
}

TEST(WorkbookReader, MissingEmptyAndForeignFilesGiveErrorsNamingThem)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.xlsx"));
    EXPECT_TRUE(openError(missing).contains(missing));
    EXPECT_TRUE(openError(missing).contains(QStringLiteral("does not exist")));
    // The folder exists, so this refusal has to differ from the one for a missing path.
    EXPECT_TRUE(openError(dir.path()).contains(QStringLiteral("not a file")));

    const QString empty = dir.filePath(QStringLiteral("empty.xlsx"));
    ASSERT_TRUE(test::writeFile(empty, {}));
    EXPECT_TRUE(openError(empty).contains(QStringLiteral("empty")));

    const QString text = dir.filePath(QStringLiteral("notes.xls"));
    // The content decides and not the extension: comma-separated text under an .xls name has to be
    // refused as no workbook.
    ASSERT_TRUE(test::writeFile(text, "EMP_CODE,EMP_NAME\nE001,Asha\n"));
    EXPECT_TRUE(openError(text).contains(QStringLiteral("not a workbook"))) << openError(text).toStdString();

    // A zip that is not a workbook.
    const QString zip = dir.filePath(QStringLiteral("other.xlsx"));
    ASSERT_TRUE(test::writeZip(zip, {{QStringLiteral("readme.txt"), "hello"}}));
    EXPECT_TRUE(openError(zip).contains(QStringLiteral("not a workbook"))) << openError(zip).toStdString();
}

TEST(WorkbookReader, PasswordProtectedWorkbookIsNamedAsSuch)
{
    // An encrypted .xlsx is a compound file with the streams EncryptionInfo and EncryptedPackage.
    QByteArray ole(4096, '\0');
    // These eight bytes are the signature of a compound file. The explicit length keeps the array
    // at exactly eight bytes.
    ole.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    const QString name = QStringLiteral("EncryptionInfo");
    // Names in a compound file's directory are stored as UTF-16, low byte first. Writing each
    // second byte from 1024 on, 'E' at 1024 and 'n' at 1026, leaves the zero high bytes of the
    // blank array in place. This one name is enough for the file to be reported as
    // password-protected.
    for (int i = 0; i < name.size(); ++i)
        ole[1024 + 2 * i] = char(name[i].unicode());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("locked.xlsx"));
    ASSERT_TRUE(test::writeFile(file, ole));
    const QString error = openError(file);
    EXPECT_TRUE(error.contains(QStringLiteral("password-protected"))) << error.toStdString();
    EXPECT_TRUE(error.contains(file));

    // A compound file without those streams and without a workbook stream.
    ole.fill('\0', 1024);
    // The fill also cut the array to 1024 bytes, which removes the stream name, and wiped the
    // signature, so the signature has to be written again for the file to count as a compound file
    // at all.
    ole.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    ASSERT_TRUE(test::writeFile(file, ole));
    const QString other = openError(file);
    EXPECT_FALSE(other.isEmpty());
    EXPECT_FALSE(other.contains(QStringLiteral("password")));
}

// The string table's texts across its records: where characters go on in the next record, that
// record's first byte says whether they are one byte or two each; formatting runs and phonetic
// blocks run on without such a byte, and a text that begins a record has none either.
TEST(XlsReader, StringTableTextsRunOnOverContinuationRecords)
{
    const auto bytes = [](std::initializer_list<int> values) {
        QByteArray b;
        for (const int v : values)
            b.append(char(v));
        return b;
    };
    // Widens Latin text to two bytes a character, low byte first: "gh" becomes 'g', 0, 'h', 0.
    const auto wide = [](const char* latin) {
        QByteArray b;
        for (const char* p = latin; *p; ++p)
            b.append(*p).append('\0');
        return b;
    };
    // The table's head is two four-byte numbers, low byte first: all uses of texts, left 0 here,
    // and the number of distinct texts, which is the one the cases depend on. The count fills a
    // single byte, so it has to stay below 256.
    const auto table = [&](int count) { return bytes({0, 0, 0, 0, count, 0, 0, 0}); };
    // Each text starts with a two-byte length in characters and an option byte: 1 for two-byte
    // characters, 4 for a phonetic block, 8 for formatting runs. In "runs spilling over", two runs
    // of four bytes make eight: five end the first record and three, 0 2 0, open the next, where 2
    // 0 0 then starts "ok". Taking the first of those three for a width byte would shift all that
    // follows.
    const struct {
        const char* what;
        std::vector<QByteArray> records;
        QStringList texts;   // empty: refused as damaged
    } cases[] = {
        {"one byte, then two", {table(2) + bytes({6, 0, 0}) + "abc", bytes({1}) + wide("def") + bytes({2, 0, 0}) + "xy"},
         {QStringLiteral("abcdef"), QStringLiteral("xy")}},
        {"two bytes, then one", {table(1) + bytes({4, 0, 1}) + wide("gh"), bytes({0}) + "ij"}, {QStringLiteral("ghij")}},
        {"a character of two bytes after the split",
         {table(1) + bytes({2, 0, 0}) + "a", bytes({1, 0x15, 0x09})}, {QStringLiteral("a") + QChar(0x0915)}},
        {"runs spilling over",
         {table(2) + bytes({3, 0, 8, 2, 0}) + "abc" + bytes({0, 0, 1, 0, 1}), bytes({0, 2, 0, 2, 0, 0}) + "ok"},
         {QStringLiteral("abc"), QStringLiteral("ok")}},
        {"a phonetic block spilling over",
         {table(2) + bytes({2, 0, 4, 6, 0, 0, 0}) + "pq" + bytes({1, 2}), bytes({3, 4, 5, 6, 1, 0, 0}) + "z"},
         {QStringLiteral("pq"), QStringLiteral("z")}},
        {"a text beginning a record", {table(2) + bytes({1, 0, 0}) + "m", bytes({2, 0, 0}) + "no"},
         {QStringLiteral("m"), QStringLiteral("no")}},
        {"more characters than the records hold", {table(1) + bytes({9, 0, 0}) + "abc", bytes({0}) + "de"}, {}},
        {"half a character at a record's end", {table(1) + bytes({2, 0, 1, 'a'})}, {}},
        {"fewer texts than counted", {table(3) + bytes({1, 0, 0}) + "a"}, {}},
    };
    for (const auto& c : cases) {
        // The views borrow the bytes of c.records without copying them, so the records must
        // outlive the call; the case table does.
        std::vector<QByteArrayView> segments(c.records.begin(), c.records.end());
        const std::optional<QStringList> texts = readStringTable(segments);
        if (c.texts.isEmpty()) {
            EXPECT_FALSE(texts.has_value()) << c.what;
        } else {
            // An assertion and not an expectation, as the next line dereferences the optional. It
            // also ends the whole test, so later cases do not run after such a failure.
            ASSERT_TRUE(texts.has_value()) << c.what;
            EXPECT_EQ(*texts, c.texts) << c.what;
        }
    }
}

TEST(XlsReader, PasswordProtectedWorkbookIsNamedAsSuch)
{
    // A FILEPASS record in the workbook's globals marks an .xls saved with a password: turn the
    // fixture's WRITEACCESS record (type 0x5C, 112 bytes) into one of the same length.
    QByteArray bytes = test::readFile(fixture("fixture.xls"));
    // The length is given because the pattern contains zero bytes, at which a plain C string would
    // end. It is the record's type 0x5C and its length 0x70 = 112, each as two bytes, low byte
    // first.
    const qsizetype at = bytes.indexOf(QByteArray("\x5C\x00\x70\x00", 4));
    ASSERT_GT(at, 0);
    // Only the type's low byte changes, to 0x2F, the number of FILEPASS. The length stays at 112,
    // so the records after it still begin where the reader looks for them.
    bytes[at] = '\x2F';
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("locked.xls"));
    ASSERT_TRUE(test::writeFile(file, bytes));
    const QString error = openError(file);
    EXPECT_TRUE(error.contains(QStringLiteral("password-protected"))) << error.toStdString();
    EXPECT_TRUE(error.contains(file));
}

TEST(WorkbookReader, MalformedPackagesGiveErrors)
{
    // The limits are tried one step outside: XFE follows XFD, the last column, and 1048577 follows
    // the last row. In the two "past the last" cases the second row or cell has no position of its
    // own, so the overflow arises from counting on. 1e999 is well-formed but too large for a
    // double. Each expected text is a fragment of the message, which must name the file as well.
    const struct {
        const char* name;
        QByteArray sheetData;
        QByteArray shared;
        const char* expected;
    } cases[] = {
        {"shared index out of range", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>", "<si><t>x</t></si>", "shared text"},
        {"negative shared index", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>-1</v></c></row>", "<si><t>x</t></si>", "shared text"},
        {"shared string without table", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", QByteArray(), "shared text"},
        {"cell beyond the sheet", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", QByteArray(), "XFE1"},
        {"row zero", "<row r=\"0\"><c><v>1</v></c></row>", QByteArray(), "row number"},
        {"row beyond the sheet", "<row r=\"1048577\"><c><v>1</v></c></row>", QByteArray(), "row number"},
        {"unreadable number", "<row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row>", QByteArray(), "number"},
        {"infinite number", "<row r=\"1\"><c r=\"A1\"><v>1e999</v></c></row>", QByteArray(), "number"},
        {"unknown type", "<row r=\"1\"><c r=\"A1\" t=\"zz\"><v>1</v></c></row>", QByteArray(), "unknown type"},
        {"bad boolean", "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>2</v></c></row>", QByteArray(), "yes/no"},
        {"bad date", "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>soon</v></c></row>", QByteArray(), "date"},
        {"negative style", "<row r=\"1\"><c r=\"A1\" s=\"-4\"><v>1</v></c></row>", QByteArray(), "style"},
        {"broken XML", "<row r=\"1\"><c r=\"A1\"><v>1</v></row>", QByteArray(), "damaged"},
        {"row past the last", "<row r=\"1048576\"><c><v>1</v></c></row><row><c><v>2</v></c></row>", QByteArray(), "last row"},
        {"column past the last", "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>", QByteArray(), "last column"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString file = dir.filePath(QStringLiteral("bad.xlsx"));
        ASSERT_TRUE(test::writeZip(file, test::xlsxParts(c.sheetData, c.shared)));
        const QString error = openError(file);
        EXPECT_TRUE(error.contains(file)) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.expected))) << c.name << ": " << error.toStdString();
    }
}

TEST(WorkbookReader, RefusesDocumentTypeDeclarationsAndMissingParts)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dtd.xlsx"));
    test::Parts parts = test::xlsxParts("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lol9;</t></is></c></row>");
    for (auto& [name, data] : parts) {
        if (name == QStringLiteral("xl/worksheets/sheet1.xml")) {
            QByteArray dtd("<!DOCTYPE lolz [<!ENTITY lol \"lol\">");
            // Each entity repeats the one before ten times, so lol9 would expand to 10 to the 9th
            // copies of "lol", three billion characters. The reader has to refuse the declaration
            // itself, before any expanding.
            for (int i = 1; i <= 9; ++i)
                dtd += "<!ENTITY lol" + QByteArray::number(i) + " \"" + QByteArray("&lol" + (i > 1 ? QByteArray::number(i - 1) : QByteArray()) + ";").repeated(10) + "\">";
            dtd += "]>";
            // A document type declaration has to stand before the root element, so it goes in
            // right in front of the worksheet tag.
            data.insert(data.indexOf("<worksheet"), dtd);
        }
    }
    ASSERT_TRUE(test::writeZip(file, parts));
    EXPECT_TRUE(openError(file).contains(QStringLiteral("document type"))) << openError(file).toStdString();

    // The worksheet part the workbook names is missing.
    test::Parts noSheet = test::xlsxParts({});
    // The workbook and its relationships still name the part, so the failure has to come from
    // following a valid reference to a part that is absent. The next case breaks the reference
    // itself.
    std::erase_if(noSheet, [](const auto& p) { return p.first == QStringLiteral("xl/worksheets/sheet1.xml"); });
    ASSERT_TRUE(test::writeZip(file, noSheet));
    EXPECT_TRUE(openError(file).contains(QStringLiteral("missing"))) << openError(file).toStdString();

    // The workbook names a sheet whose relationship does not exist.
    test::Parts noRel = test::xlsxParts({});
    for (auto& [name, data] : noRel) {
        if (name == QStringLiteral("xl/workbook.xml"))
            data.replace("r:id=\"rId1\"", "r:id=\"rId7\"");
    }
    ASSERT_TRUE(test::writeZip(file, noRel));
    EXPECT_TRUE(openError(file).contains(QStringLiteral("has no part"))) << openError(file).toStdString();
}

TEST(WorkbookReader, TruncatedAndCorruptedXlsxNeverCrash)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.xlsx"));
    WorkbookWriter w;
    Worksheet& s = w.addSheet(QStringLiteral("Data"));
    for (int r = 1; r <= 60; ++r) {
        s.setText(r, 1, QStringLiteral("Employee %1").arg(r));
        s.setNumber(r, 2, r * 1000.5);
        s.setDate(r, 3, QDate(2024, 1, 1).addDays(r));
    }
    w.save(good);
    const QByteArray bytes = test::readFile(good);
    // The tests below rely on this size: lengths such as size - 22 stay positive, and the step
    // size / 37 is not zero, which would make the loop endless.
    ASSERT_GT(bytes.size(), 1000);

    const QString cut = dir.filePath(QStringLiteral("cut.xlsx"));
    int errors = 0;
    // The short lengths end within or just after the first bytes of the zip. A zip ends with a
    // record of 22 bytes that leads to its directory, so size - 22 removes exactly that record and
    // size - 1 breaks it. The loop then adds cuts spread evenly over the rest.
    std::vector<qsizetype> lengths{0, 1, 2, 3, 4, 8, 21, 22, 100, bytes.size() - 22, bytes.size() - 1};
    for (qsizetype n = 200; n < bytes.size(); n += bytes.size() / 37)
        lengths.push_back(n);
    for (const qsizetype n : lengths) {
        ASSERT_TRUE(test::writeFile(cut, bytes.left(n)));
        const QString error = openError(cut);
        EXPECT_FALSE(error.isEmpty()) << "truncated at " << n << " bytes opened";
        errors += error.isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(errors, int(lengths.size()));

    // Flipped bytes anywhere: an error or a workbook, never a crash or another exception.
    const QString flipped = dir.filePath(QStringLiteral("flipped.xlsx"));
    int opened = 0, refused = 0;
    for (qsizetype at = 0; at < bytes.size(); at += 97) {
        // A fresh copy for each round keeps the damage to a single byte. The mask is not zero, so
        // that byte is sure to change.
        QByteArray b = bytes;
        b[at] = char(b[at] ^ 0x5A);
        ASSERT_TRUE(test::writeFile(flipped, b));
        try {
            Workbook::open(flipped);
            ++opened;
        } catch (const WorkbookError&) {
            ++refused;
        } catch (...) {
            ADD_FAILURE() << "unexpected exception with byte " << at << " flipped";
        }
    }
    // Some flips may hit bytes that do not matter, so a file that opens is accepted. At least one
    // refusal is required, as proof that the damage is noticed; the number opened only goes to the
    // test report.
    EXPECT_GT(refused, 0);
    RecordProperty("flipped_opened", opened);
}

TEST(WorkbookReader, TruncatedXlsNeverCrashes)
{
    const QByteArray bytes = test::readFile(fixture("fixture.xls"));
    ASSERT_GT(bytes.size(), 1024);
    QTemporaryDir dir;
    const QString cut = dir.filePath(QStringLiteral("cut.xls"));
    // The cuts start at 8 bytes, so the signature stays whole and the file still counts as a
    // compound file. The first three lengths, 8, 219 and 430, are shorter than the 512-byte header
    // and have to be refused; longer ones may open or fail.
    for (qsizetype n = 8; n < bytes.size(); n += 211) {
        ASSERT_TRUE(test::writeFile(cut, bytes.left(n)));
        try {
            Workbook::open(cut);
            EXPECT_GE(n, 512) << "a file without its header opened";
        } catch (const WorkbookError& e) {
            EXPECT_TRUE(e.text().contains(cut));
        }
    }
    for (qsizetype at = 0; at < bytes.size(); at += 61) {
        QByteArray b = bytes;
        b[at] = char(b[at] ^ 0xA5);
        ASSERT_TRUE(test::writeFile(cut, b));
        // Either outcome is right here. The test fails only through a crash or an exception of
        // another type.
        try {
            Workbook::open(cut);
        } catch (const WorkbookError&) {
        }
    }
}
