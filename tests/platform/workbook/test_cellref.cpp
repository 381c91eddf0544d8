#include "platform/workbook/cellref.h"
#include "platform/workbook/serialdate.h"

#include <gtest/gtest.h>

using namespace zorv::workbook;

TEST(CellRef, ColumnLettersFollowTheSpreadsheetNaming)
{
    const struct {
        int column;
        const char* letters;
    } cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {400, "OJ"},
                 {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& c : cases) {
        EXPECT_EQ(columnLetters(c.column), QString::fromLatin1(c.letters)) << c.column;
        EXPECT_EQ(columnNumber(QString::fromLatin1(c.letters)), c.column) << c.letters;
        EXPECT_EQ(columnNumber(QString::fromLatin1(c.letters).toLower()), c.column) << c.letters;
    }
    for (int column = 1; column <= kMaxColumns; ++column)
        ASSERT_EQ(columnNumber(columnLetters(column)), column);
    EXPECT_EQ(columnLetters(0), QString());
    EXPECT_EQ(columnLetters(-3), QString());
    EXPECT_EQ(columnLetters(16385), QString());
    for (const char* bad : {"", "A1", "XFE", "AAAA", "1", "A-", "\xC3\x84"})
        EXPECT_EQ(columnNumber(QString::fromUtf8(bad)), 0) << bad;
}

TEST(CellRef, ExcelColumnTableHasFourHundredColumns)
{
    const QStringList& t = excelColumns();
    ASSERT_EQ(t.size(), 400);
    EXPECT_EQ(t[0], QStringLiteral("A"));
    EXPECT_EQ(t[25], QStringLiteral("Z"));
    EXPECT_EQ(t[26], QStringLiteral("AA"));
    EXPECT_EQ(t[51], QStringLiteral("AZ"));
    EXPECT_EQ(t[52], QStringLiteral("BA"));
    EXPECT_EQ(t[399], QStringLiteral("OJ"));
}

TEST(CellRef, AddressesParseAndPrint)
{
    const struct {
        const char* text;
        int row;
        int column;
    } good[] = {{"A1", 1, 1}, {"b3", 3, 2}, {"$C$7", 7, 3}, {"OJ400", 400, 400}, {"XFD1048576", 1048576, 16384}};
    for (const auto& g : good) {
        const auto a = CellAddress::parse(QString::fromLatin1(g.text));
        ASSERT_TRUE(a) << g.text;
        EXPECT_EQ(a->row, g.row) << g.text;
        EXPECT_EQ(a->column, g.column) << g.text;
    }
    EXPECT_EQ((CellAddress{3, 2}.toString()), QStringLiteral("B3"));
    EXPECT_EQ((CellAddress{0, 2}.toString()), QString());
    for (const char* bad : {"", "A", "1", "A0", "A01", "1A", "XFE1", "A1048577", "A1 ", " A1", "A1:B2", "$", "A$", "AB$12$"})
        EXPECT_FALSE(CellAddress::parse(QString::fromLatin1(bad))) << bad;
}

TEST(CellRef, RangesNormaliseAndPrint)
{
    const auto r = CellRange::parse(u"C3:A1");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, CellRange(1, 1, 3, 3));
    EXPECT_EQ(r->toString(), QStringLiteral("A1:C3"));
    EXPECT_EQ(r->rowCount(), 3);
    EXPECT_EQ(CellRange::parse(u"B2")->toString(), QStringLiteral("B2"));
    EXPECT_FALSE(CellRange::parse(u"A1:"));
    EXPECT_FALSE(CellRange::parse(u"A1:B0"));
    EXPECT_TRUE(CellRange(1, 1, 2, 2).intersects(CellRange(2, 2, 5, 5)));
    EXPECT_FALSE(CellRange(1, 1, 2, 2).intersects(CellRange(3, 1, 5, 5)));
    EXPECT_FALSE(CellRange().isValid());
}

TEST(SerialDate, MatchesTheSpreadsheetsDayNumbers)
{
    const struct {
        QDate date;
        double serial;
    } cases[] = {{QDate(1900, 1, 1), 1}, {QDate(1900, 2, 28), 59}, {QDate(1900, 3, 1), 61},
                 {QDate(2019, 4, 1), 43556}, {QDate(2024, 2, 29), 45351}, {QDate(9999, 12, 31), 2958465}};
    for (const auto& c : cases) {
        EXPECT_EQ(toSerial(c.date), c.serial) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(fromSerial(c.serial)->date(), c.date) << c.serial;
    }
    // The phantom 29 February 1900 has no real day; the day before is the nearest.
    EXPECT_EQ(fromSerial(60)->date(), QDate(1900, 2, 28));
    EXPECT_EQ(*fromSerial(45366.6041666667), QDateTime(QDate(2024, 3, 15), QTime(14, 30)));
    EXPECT_EQ(fromSerial(0.9999999999)->date(), QDate(1900, 1, 1)); // rounds up to the next midnight
    EXPECT_EQ(fromSerial(0, true)->date(), QDate(1904, 1, 1));
    EXPECT_EQ(toSerial(QDate(2024, 2, 29), true), 45351 - 1462);
    EXPECT_FALSE(fromSerial(-1));
    EXPECT_FALSE(fromSerial(2958466));
    EXPECT_FALSE(fromSerial(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(fromSerial(std::numeric_limits<double>::infinity()));
}
