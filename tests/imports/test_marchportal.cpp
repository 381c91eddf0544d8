#include "imports/pfmarch.h"
#include "imports/portalbalance.h"
#include "platform/workbook/workbookwriter.h"
#include "tests/imports/importfixture.h"

#include <QSqlRecord>

using namespace zorv::imports;

namespace zorv::test {

class MarchPortalTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        if (IsSkipped())
            return;
        e1 = saveNew(validEntry(QStringLiteral("1")));
        employee::EmployeeEntry e = validEntry(QStringLiteral("2"));
        e.location = QStringLiteral("Pune");
        e2 = saveNew(e);
        e3 = saveNew(validEntry(QStringLiteral("3")));
        pfHead = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D) VALUES ('PF', 'D', 'D')"), {});
    }
    // March of the fixture's year (2024-25) as the employee's PF line and record show it:
    // "ON_AMT|AMOUNT|PAMOUNT|PF_BASIC_EMPLOYEE|PENSION_BASIC_EMPLOYER|FPF_AMT|EPF_AMT", or "-" for no record.
    QStringList marchOf(qint64 emp) const
    {
        QStringList out;
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT ATTS.ON_AMT, ATTS.AMOUNT, ATTS.PAMOUNT, PF_ESI.PF_BASIC_EMPLOYEE, "
                                                            "PF_ESI.PENSION_BASIC_EMPLOYER, PF_ESI.FPF_AMT, PF_ESI.EPF_AMT FROM ATTS "
                                                            "INNER JOIN ATT ON ATT.EMP_ID = ATTS.EMP_ID AND ATT.MONTH = ATTS.MONTH "
                                                            "LEFT JOIN PF_ESI ON PF_ESI.ATT_ID = ATT.ID "
                                                            "WHERE ATTS.EMP_ID = ? AND ATTS.EDPS_ID = ? AND ATTS.MONTH = ? ORDER BY ATTS.ID"),
                                             {emp, pfHead, QDate(2024, 3, 1)})) {
            QStringList v;
            for (int i = 0; i < 7; ++i)
                v << (r.value(i).isNull() ? QStringLiteral("-") : QString::number(r.value(i).toDouble()));
            out << v.join(QLatin1Char('|'));
        }
        return out;
    }
    int rows(const char* sql) const { return count(QLatin1String(sql)); }

    // A workbook of two sheets, cells by address; returns it read back.
    workbook::Workbook twoSheets(const Cells& first, const Cells& second)
    {
        workbook::WorkbookWriter w;
        for (const auto* cells : {&first, &second}) {
            workbook::Worksheet& s = w.addSheet(cells == &first ? QStringLiteral("Leave") : QStringLiteral("Reimbursement"));
            for (const auto& [address, value] : *cells)
                s.setValue(address, value);
        }
        const QString file = dir.filePath(QStringLiteral("portal%1.xlsx").arg(++files));
        w.save(file);
        return workbook::Workbook::open(file);
    }
    static Cells portalSheet(const QString& month, const QStringList& heads)
    {
        Cells c;
        c[QStringLiteral("B1")] = month;
        c[QStringLiteral("D1")] = QStringLiteral("ZX");
        const char* columns[] = {"C", "G", "K", "O", "S", "W", "AA"};
        for (int i = 0; i < heads.size(); ++i)
            if (!heads[i].isEmpty())
                c[QLatin1String(columns[i]) + QStringLiteral("2")] = heads[i];
        return c;
    }
    QStringList portalRows(const char* table) const
    {
        QStringList out;
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT EMP.EMP_CODE, T.LEAVE_TYPE, T.COMPANY_CODE, T.MONTH, T.PER_MONTH, T.TILL_DATE, "
                                                            "T.TAKEN, T.BALANCE FROM %1 T INNER JOIN EMP ON EMP.EMP_ID = T.EMP_ID "
                                                            "ORDER BY EMP.EMP_CODE, T.LEAVE_TYPE, T.MONTH").arg(QLatin1String(table)))) {
            QStringList v{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), db::toDate(r.value(3)).toString(Qt::ISODate)};
            for (int i = 4; i < 8; ++i)
                v << QString::number(r.value(i).toDouble());
            out << v.join(QLatin1Char('|'));
        }
        return out;
    }

    qint64 e1 = 0, e2 = 0, e3 = 0, pfHead = 0;
};

// Every employee's PF line of March goes, listed or not; March's PF line and record are written
// for the employees of the workbook; an employee who has March keeps his employee-month; "1,800"
// is 1800, a blank cell 0, and a code given twice ends with its later row.
TEST_P(MarchPortalTest, PfOfMarchFromAWorkbook)
{
    const QDate march(2024, 3, 1);
    EXPECT_EQ(pfMarch(QDate(2024, 4, 1)), march);
    EXPECT_EQ(pfMarch(QDate(2025, 1, 1)), QDate(2024, 12, 1));
    const qint64 att = db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOP) VALUES (?, ?, 2)"), {e1, march});
    db().exec(QStringLiteral("INSERT INTO PF_ESI (ATT_ID, PF_BASIC_EMPLOYEE, FPF_AMT, EESI_AMT) VALUES (?, 1, 2, 77)"), {att});
    db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, ON_AMT, AMOUNT, PAMOUNT) VALUES (?, ?, ?, 9, 9, 9)"), {e1, march, pfHead});
    db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, PAMOUNT) VALUES (?, ?, ?, 15000)"), {e1, march, basic});
    // Another employee's PF line of March goes too; his employee-month stays.
    const qint64 other = db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {e3, march});
    db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, ON_AMT, AMOUNT, PAMOUNT) VALUES (?, ?, ?, 5, 5, 5)"), {e3, march, pfHead});

    Cells c;
    c[QStringLiteral("A2")] = QStringLiteral("c1");
    c[QStringLiteral("C2")] = QStringLiteral("15,000");
    c[QStringLiteral("D2")] = 15000;
    c[QStringLiteral("E2")] = 1250;
    c[QStringLiteral("F2")] = 550;
    c[QStringLiteral("G2")] = QStringLiteral("1,800");
    c[QStringLiteral("A3")] = QStringLiteral("C2");
    c[QStringLiteral("C3")] = 12000;
    c[QStringLiteral("D3")] = 0;
    c[QStringLiteral("G3")] = 1440;
    c[QStringLiteral("A4")] = QStringLiteral("c1");
    c[QStringLiteral("F4")] = 551;
    const workbook::Sheet sheet = sheetOf(c);
    for (int run = 0; run < 2; ++run) {
        const PfMarchResult r = importPfOfMarch(context(), sheet, true);
        ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
        EXPECT_EQ(r.written, 2);
        EXPECT_EQ(marchOf(e1), QStringList{"0|0|0|0|0|0|551"});
        EXPECT_EQ(marchOf(e2), QStringList{"12000|0|1440|12000|0|0|0"});
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {e1}), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT LOP FROM ATT WHERE ID = ?"), {att}).toDouble(), 2.0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT EESI_AMT FROM PF_ESI WHERE ATT_ID = ?"), {att}).toDouble(), 77.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {e1, basic}), 1);
    EXPECT_TRUE(marchOf(e3).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE ID = ?"), {other}), 1);

    // Read alone, the first row of c1 gives its figures, a text by the number it begins with:
    // "15,000" and "1,800" whole; a text that begins with no number is 0.
    c.erase(QStringLiteral("A4"));
    c.erase(QStringLiteral("F4"));
    c[QStringLiteral("C3")] = QStringLiteral("12abc");
    c[QStringLiteral("G3")] = QStringLiteral("abc");
    const PfMarchResult alone = importPfOfMarch(context(), sheetOf(c), true);
    ASSERT_EQ(alone.status, ImportStatus::Done);
    EXPECT_TRUE(alone.invalidCodes.isEmpty());
    EXPECT_TRUE(alone.markedFile.isEmpty());
    EXPECT_EQ(marchOf(e1), QStringList{"15000|15000|1800|15000|15000|1250|550"});
    EXPECT_EQ(marchOf(e2), QStringList{"12|0|0|12|0|0|0"});

    // A figure beyond the amount limit, as text or as a number, is refused by its cell and the
    // March lines stay as the last import wrote them.
    for (const QVariant& big : {QVariant(QStringLiteral("1,00,00,00,000")), QVariant(1e20)}) {
        c[QStringLiteral("E3")] = big;
        const PfMarchResult refused = importPfOfMarch(context(), sheetOf(c), true);
        EXPECT_EQ(refused.status, ImportStatus::Refused);
        EXPECT_EQ(refused.message, QStringLiteral("Row 3, column E: E can't be above 999999999.99..."));
        EXPECT_EQ(marchOf(e1), QStringList{"15000|15000|1800|15000|15000|1250|550"});
        EXPECT_EQ(marchOf(e2), QStringList{"12|0|0|12|0|0|0"});
    }
}

// A code of no employee (compared as written, letter case aside) or of an employee of a location
// not allotted is named among the invalid
// codes and its row marked in a copy of the sheet; those rows are left out and the good row
// written. No right writes nothing.
TEST_P(MarchPortalTest, PfOfMarchRowsOfUnknownCodesAreMarkedAndTheGoodOnesWritten)
{
    struct Case {
        const char* what;
        QString code;
    };
    const Case cases[] = {
        {"unknown code", QStringLiteral("X9")},
        {"employee of another location", QStringLiteral("C2")},
        // A code is compared as written: blanks around it make it another code.
        {"code with blanks around it", QStringLiteral(" C1 ")},
    };
    userLocations = {int(loc1)};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (const char* table : {"PF_ESI", "ATTS", "ATT"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        Cells c;
        c[QStringLiteral("A2")] = QStringLiteral("C1");
        c[QStringLiteral("C2")] = 100;
        c[QStringLiteral("A3")] = k.code;
        c[QStringLiteral("B3")] = QStringLiteral("Someone");
        c[QStringLiteral("C3")] = 200;
        const PfMarchResult r = importPfOfMarch(context(), sheetOf(c), true);
        EXPECT_EQ(r.status, ImportStatus::Done);
        EXPECT_EQ(r.message, QStringLiteral("Data Import Successfully"));
        ASSERT_EQ(r.invalidCodes.size(), 1);
        EXPECT_EQ(r.invalidCodes.front().row, 3);
        EXPECT_EQ(r.invalidCodes.front().reason, k.code);
        // The copy shown to the operator holds the rows as read.
        ASSERT_FALSE(r.markedFile.isEmpty());
        const workbook::Workbook copy = workbook::Workbook::open(r.markedFile);
        EXPECT_EQ(copy.sheets().front().text(3, 1), k.code);
        EXPECT_EQ(copy.sheets().front().text(2, 1), QStringLiteral("C1"));
        EXPECT_EQ(r.written, 1);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM ATTS"), 1);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM ATTS WHERE ON_AMT = 100"), 1);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM PF_ESI"), 1);
    }
    for (const char* table : {"PF_ESI", "ATTS", "ATT"})
        db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    Cells c;
    c[QStringLiteral("A2")] = QStringLiteral("C1");
    c[QStringLiteral("C2")] = 100;
    EXPECT_EQ(importPfOfMarch(context(), sheetOf(c), false).status, ImportStatus::NoRight);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ATTS"), 0);
}

// The previous year's March comes from another company-year by employee code (its ids differ),
// with its PF record where it has one; codes without an employee here are listed. The current
// March is replaced whole: every head's lines and the employee-months go first.
TEST_P(MarchPortalTest, PfOfMarchFromThePreviousYear)
{
    TempCompany previous(backend());
    const db::Database& p = previous.db();
    for (const char* table : {"EMP", "EDPS", "ATT", "ATTS", "PF_ESI"})
        p.exec(schema::createTableSql(*schema::findTable(QLatin1String(table)), backend()));
    p.exec(QStringLiteral("INSERT INTO EDPS (EDPS, E_D) VALUES ('Basic', 'E')"));
    p.exec(QStringLiteral("INSERT INTO EDPS (EDPS, E_D) VALUES ('Gap', 'E')"));
    const qint64 oldPf = p.insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D) VALUES ('PF', 'D')"), {});
    ASSERT_NE(oldPf, pfHead);
    const QString emp = QStringLiteral("INSERT INTO EMP (EMP_ID, EMP_CODE, EMP_NAME) VALUES (?, ?, ?)");
    p.exec(emp, {501, QStringLiteral("c2"), QStringLiteral("Two")});
    p.exec(emp, {502, QStringLiteral("C1"), QStringLiteral("One")});
    p.exec(emp, {503, QStringLiteral("GONE"), QStringLiteral("Left")});
    const QDate march(2024, 3, 1);
    for (qint64 id : {501, 502, 503}) {
        const qint64 att = p.insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {id, march});
        p.exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, ON_AMT, AMOUNT, PAMOUNT) VALUES (?, ?, ?, ?, ?, ?)"),
               {id, march, oldPf, 15000.0 + double(id), 15000.0, 1800.0});
        if (id == 502)
            p.exec(QStringLiteral("INSERT INTO PF_ESI (ATT_ID, PF_BASIC_EMPLOYEE, PENSION_BASIC_EMPLOYER, FPF_AMT, EPF_AMT) "
                                  "VALUES (?, 15000, 15000, 1250, 550)"),
                   {att});
    }
    // February's lines are not March's.
    p.exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, ON_AMT) VALUES (502, ?, ?, 1)"), {QDate(2024, 2, 1), oldPf});

    const qint64 held = db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOP) VALUES (?, ?, 2)"), {e1, march});
    db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, PAMOUNT) VALUES (?, ?, ?, 15000)"), {e3, march, basic});
    for (int run = 0; run < 2; ++run) {
        const PfMarchResult r = copyPfOfMarch(context(), p, true);
        ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
        EXPECT_EQ(r.written, 2);
        EXPECT_EQ(r.notCarried, QStringList{"GONE"});
        EXPECT_EQ(marchOf(e1), QStringList{"15502|15000|1800|15000|15000|1250|550"});
        EXPECT_EQ(marchOf(e2), QStringList{"15501|15000|1800|-|-|-|-"});
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ATT"), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE ID = ?"), {held}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EDPS_ID <> ?"), {pfHead}), 0);

    p.exec(QStringLiteral("DELETE FROM ATTS WHERE MONTH = ?"), {march});
    const PfMarchResult none = copyPfOfMarch(context(), p, true);
    EXPECT_EQ(none.status, ImportStatus::Refused);
    EXPECT_EQ(none.message, QStringLiteral("Source Record Not Found..."));
    EXPECT_EQ(copyPfOfMarch(context(), db(), true).status, ImportStatus::Refused);   // the open company is no source
    EXPECT_EQ(copyPfOfMarch(context(), p, false).status, ImportStatus::NoRight);
    EXPECT_EQ(marchOf(e1).size(), 1);
}

// Both sheets replace their month: one row per employee and head, blocks with a blank heading
// left out, a blank cell 0, other months untouched; a second run gives the same rows.
TEST_P(MarchPortalTest, PortalBalancesReplaceTheMonth)
{
    db().exec(QStringLiteral("INSERT INTO WEBLEAVE (EMP_ID, MONTH, COMPANY_CODE, LEAVE_TYPE, PER_MONTH, TILL_DATE, TAKEN, BALANCE) "
                             "VALUES (?, ?, 'OTHER', 'EL', 1, 2, 3, 4)"),
              {e1, QDate(2024, 6, 1)});
    db().exec(QStringLiteral("INSERT INTO WEBLEAVE (EMP_ID, MONTH, COMPANY_CODE, LEAVE_TYPE, BALANCE) VALUES (?, ?, 'ZX', 'EL', 9)"),
              {e3, QDate(2024, 6, 1)});
    db().exec(QStringLiteral("INSERT INTO WEBLEAVE (EMP_ID, MONTH, COMPANY_CODE, LEAVE_TYPE, BALANCE) VALUES (?, ?, 'ZX', 'EL', 5)"),
              {e1, QDate(2024, 5, 1)});
    Cells leave = portalSheet(QStringLiteral("15/06/2024"), {"EL", "", "CL"});
    leave[QStringLiteral("A4")] = QStringLiteral("c1");
    leave[QStringLiteral("C4")] = 1.5;
    leave[QStringLiteral("D4")] = 9;
    leave[QStringLiteral("E4")] = 2;
    leave[QStringLiteral("G4")] = 99;   // under a blank heading: not read
    leave[QStringLiteral("K4")] = 1;
    leave[QStringLiteral("N4")] = 3;
    leave[QStringLiteral("F4")] = 7.5;
    Cells remb = portalSheet(QStringLiteral("01/06/2024"), {"Medical"});
    remb[QStringLiteral("A4")] = QStringLiteral("C2");
    remb[QStringLiteral("C4")] = QStringLiteral("1,250");
    remb[QStringLiteral("F4")] = -100;
    const workbook::Workbook book = twoSheets(leave, remb);
    for (int run = 0; run < 2; ++run) {
        const PortalBalanceResult r = importPortalBalances(context(), book, true);
        ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
        EXPECT_EQ(r.leaveRows, 2);
        EXPECT_EQ(r.reimbursementRows, 1);
        EXPECT_EQ(portalRows("WEBLEAVE"), (QStringList{"C1|CL|ZX|2024-06-15|1|0|0|3", "C1|EL|ZX|2024-05-01|0|0|0|5",
                                                        "C1|EL|ZX|2024-06-15|1.5|9|2|7.5"}));
        EXPECT_EQ(portalRows("WEBREMB"), QStringList{"C2|Medical|ZX|2024-06-01|1250|0|0|-100"});
    }
    // A blank cell is 0, whatever the month held for that employee and head.
    Cells again = portalSheet(QStringLiteral("30/06/2024"), {"EL"});
    again[QStringLiteral("A4")] = QStringLiteral("C1");
    again[QStringLiteral("F4")] = 6;
    ASSERT_EQ(importPortalBalances(context(), twoSheets(again, remb), true).status, ImportStatus::Done);
    EXPECT_EQ(portalRows("WEBLEAVE").filter(QStringLiteral("-06-")), QStringList{"C1|EL|ZX|2024-06-30|0|0|0|6"});
}

// An unknown code, one of another location, a balance that is not a number: that row is left out
// and named, the others written; of two rows of one employee and head the later holds. A month
// that is not a date on the second sheet ends the run with its message after the first sheet is
// written; on the first sheet, before anything is. A missing second sheet and no right write nothing.
TEST_P(MarchPortalTest, BadPortalRowsAreNamedAndTheGoodOnesWritten)
{
    const auto goodLeave = [] {
        Cells c = portalSheet(QStringLiteral("01/06/2024"), {"EL"});
        c[QStringLiteral("A4")] = QStringLiteral("C1");
        c[QStringLiteral("F4")] = 4;
        return c;
    };
    struct Case {
        const char* what;
        QString address;
        QVariant value;
        int invalidCodes, refused;
        int rembRows;         // WEBREMB rows written
        double c3Balance;     // C3's Medical per month, when written
    };
    const Case cases[] = {
        {"unknown code", "A4", QStringLiteral("NOBODY"), 1, 0, 1, 20},
        {"not a number", "D4", QStringLiteral("lots"), 0, 1, 1, 20},
        {"another location", "A4", QStringLiteral("C2"), 1, 0, 1, 20},
        {"one employee and head twice", "A4", QStringLiteral("c3"), 0, 0, 1, 20},
    };
    userLocations = {int(loc1)};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Cells remb = portalSheet(QStringLiteral("01/06/2024"), {"Medical"});
        remb[QStringLiteral("A4")] = QStringLiteral("C3");
        remb[QStringLiteral("C4")] = 10;
        remb[QStringLiteral("A5")] = QStringLiteral("C3");
        remb[QStringLiteral("C5")] = 20;
        remb[k.address] = k.value;
        const PortalBalanceResult r = importPortalBalances(context(), twoSheets(goodLeave(), remb), true);
        EXPECT_EQ(r.status, ImportStatus::Done);
        EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();
        EXPECT_EQ(r.invalidCodes.size(), k.invalidCodes) << refusalList(r.invalidCodes).toStdString();
        EXPECT_EQ(r.refused.size(), k.refused) << refusalList(r.refused).toStdString();
        EXPECT_EQ(rows("SELECT COUNT(*) FROM WEBLEAVE"), 1);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM WEBREMB"), k.rembRows);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM WEBREMB WHERE PER_MONTH = %1").arg(k.c3Balance).toUtf8().constData()), 1);
        // A code of no employee: a copy of both sheets, the code's row as read, for the operator.
        if (k.invalidCodes > 0) {
            ASSERT_FALSE(r.markedFile.isEmpty());
            const workbook::Workbook copy = workbook::Workbook::open(r.markedFile);
            ASSERT_EQ(copy.sheetCount(), 2);
            EXPECT_EQ(copy.sheets()[0].text(4, 1), QStringLiteral("C1"));
            EXPECT_EQ(copy.sheets()[1].text(4, 1), k.value.toString());
            EXPECT_EQ(copy.sheets()[1].text(5, 1), QStringLiteral("C3"));
        } else {
            EXPECT_TRUE(r.markedFile.isEmpty());
        }
    }
    // A bad month on the second sheet: the first sheet's rows stay; on the first, nothing is written.
    db().exec(QStringLiteral("DELETE FROM WEBLEAVE"));
    db().exec(QStringLiteral("DELETE FROM WEBREMB"));
    Cells badMonth = portalSheet(QStringLiteral("June"), {"Medical"});
    badMonth[QStringLiteral("A4")] = QStringLiteral("C3");
    PortalBalanceResult r = importPortalBalances(context(), twoSheets(goodLeave(), badMonth), true);
    EXPECT_EQ(r.message, QStringLiteral("Please Enter Month in [dd/mm/yyyy] Format in Excel Sheet"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM WEBLEAVE"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM WEBREMB"), 0);
    db().exec(QStringLiteral("DELETE FROM WEBLEAVE"));
    r = importPortalBalances(context(), twoSheets(badMonth, goodLeave()), true);
    EXPECT_EQ(r.message, QStringLiteral("Please Enter Month in [dd/mm/yyyy] Format in Excel Sheet"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM WEBLEAVE") + rows("SELECT COUNT(*) FROM WEBREMB"), 0);

    // A workbook without the second sheet ends the run there: the first sheet's rows stay.
    EXPECT_EQ(importPortalBalances(context(), twoSheets(goodLeave(), goodLeave()), false).status, ImportStatus::NoRight);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM WEBLEAVE"), 0);
    workbook::WorkbookWriter w;
    workbook::Worksheet& only = w.addSheet(QStringLiteral("Leave"));
    for (const auto& [address, value] : goodLeave())
        only.setValue(address, value);
    const QString file = dir.filePath(QStringLiteral("one.xlsx"));
    w.save(file);
    r = importPortalBalances(context(), workbook::Workbook::open(file), true);
    EXPECT_EQ(r.status, ImportStatus::Failed);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM WEBLEAVE"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM WEBREMB"), 0);
}

ZORV_INSTANTIATE_BACKENDS(MarchPortalTest);

} // namespace zorv::test
