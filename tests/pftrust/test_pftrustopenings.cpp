/*
 * Checks how opening and transfer rows reach the PFTRUST ledger and how a member's rows leave it,
 * reading the table back after the calls under test. Rows come in by three ways: a single typed
 * entry, a workbook, and the ledger of a previous year's company. The cases lean on the ledger
 * that the base fixture sets up, in which Asha, Chetan and Dev have an opening and Bina has none,
 * so a row for Bina can only come from the case itself. Rights and locations are varied through
 * the payroll context handed to each call, and a refusal is followed by a look at the table to
 * show that nothing changed.
 */
#include "pftrust/pftrustdeletion.h"
#include "pftrust/pftrustopenings.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"
#include "tests/pftrust/pftrustfixture.h"
#include "tests/support/upgraderecipe.h"

#include <QSqlRecord>
#include <QVariant>

namespace zorv::test {
namespace {

using pftrust::ImportStatus;
using pftrust::SaveStatus;

// Adds to the base fixture a reader for one member's ledger row and a writer for import workbooks,
// so that a case can compare what went in with what was stored.
class PfTrustOpeningsTest : public PfTrustTest {
protected:
    // One member's stored row together with the number of rows found. With no row the amounts are
    // 0, the count is 0 and the date is null, so check the count before trusting a zero amount.
    struct Opening {
        double empPf = 0, emplPf = 0, interest = 0, loan = 0, total = 0;
        int count = 0;
        QDate date;
    };
    // Reads the rows of one document type for a member. Each row overwrites the amounts and the
    // date while the count goes on rising, so two rows give a count of 2 with the figures of
    // whichever came last; the query sets no order. The amounts therefore mean something definite
    // only when the count is 1.
    Opening opening(int emp, const char* type = "OPEN") const
    {
        Opening o;
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT EMP_PF, EMPL_PF, INT_AMT, LOAN_AMT, TOT_AMT, DOC_DATE FROM PFTRUST "
                                                            "WHERE DOC_TYPE = ? AND EMP_ID = ?"),
                                             {QLatin1String(type), emp}))
            o = {r.value(0).toDouble(), r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble(), r.value(4).toDouble(),
                 o.count + 1, db::toDate(r.value(5))};
        return o;
    }
    // A workbook in the openings layout: rows from 4 on, A code, B name, C to F amounts.
    QString openingsWorkbook(const QString& name, const QList<QVariantList>& rows) const
    {
        // Cells are QVariants so that a case can mix typed text such as "1,500" with real numbers
        // and blanks in one column. The first entry of the list lands in sheet row 4, the second
        // in row 5, and the row numbers expected in refusals follow from that.
        workbook::WorkbookWriter w;
        workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
        s.setText(1, 1, QStringLiteral("PF TRUST OPENING"));
        s.setText(3, 1, QStringLiteral("Emp Code"));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                s.setValue(4 + r, c + 1, rows[r][c]);
        const QString file = tempFile(name);
        w.save(file);
        return file;
    }
};

// An opening or transfer feeds no salary figure: a later month processed, or the log-on month
// locked, refuses nothing.
TEST_P(PfTrustOpeningsTest, AnOpeningIsSavedWhateverTheMonthRules)
{
    const payroll::PayrollContext april = context(QDate(2024, 4, 1));   // May is processed
    // The braces fill the input in the order name, date, employee amount, employer amount,
    // interest, loan. Empty amounts are accepted, and an opening needs no date.
    pftrust::SaveResult r = pftrust::saveOpening(april, QStringLiteral("OPEN"), {QStringLiteral("Bina"), {}, QStringLiteral("1500"),
                                                                               QStringLiteral("2000"), {}, {}});
    ASSERT_EQ(r.status, SaveStatus::Saved) << r.message.toStdString();
    // Without a WHERE clause this locks whatever months the table holds, so the transfer below is
    // saved under a lock as well as after a later processed month.
    db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1"));
    r = pftrust::saveOpening(april, QStringLiteral("TRANSFER"), {QStringLiteral("Bina"), QStringLiteral("15/04/2024"), QStringLiteral("10"),
                                                               QStringLiteral("20"), {}, {}});
    ASSERT_EQ(r.status, SaveStatus::Saved) << r.message.toStdString();
    EXPECT_DOUBLE_EQ(opening(bina).emplPf, 2000);
    EXPECT_DOUBLE_EQ(opening(bina, "TRANSFER").emplPf, 20);
}

TEST_P(PfTrustOpeningsTest, SavingAMembersOpeningTwiceKeepsOneRowWithTheSecondEntry)
{
    // Saved in the salary month that follows the processed April and May.
    const payroll::PayrollContext c = context(QDate(2024, 6, 1));
    // Commas are taken in Indian grouping too: "1,20,000.50" is 120000.50. This first entry leaves
    // large figures behind, so that the next save shows whether they are replaced.
    pftrust::SaveResult r = pftrust::saveOpening(c, QStringLiteral("OPEN"), {QStringLiteral("Bina"), {}, QStringLiteral("1,500"),
                                                                           QStringLiteral("1,20,000.50"), QStringLiteral("100"), {}});
    ASSERT_EQ(r.status, SaveStatus::Saved) << r.message.toStdString();
    // Two signs begin no number: the interest box reads 0.
    r = pftrust::saveOpening(c, QStringLiteral("OPEN"), {QStringLiteral("Bina"), {}, QStringLiteral("1,500"), {}, QStringLiteral("--5"), {}});
    ASSERT_EQ(r.status, SaveStatus::Saved) << r.message.toStdString();
    // The total of 1500 shows that the blank employer amount replaced the earlier 1,20,000.50 and
    // that the unreadable interest replaced the earlier 100, rather than either being kept.
    EXPECT_DOUBLE_EQ(opening(bina).total, 1500);
    // The name is typed in lower case and must still find Bina. The date typed, 5 May, must be
    // ignored because the document is an opening.
    r = pftrust::saveOpening(c, QStringLiteral("OPEN"),
                             {QStringLiteral("bina"), QStringLiteral("05/05/2024"), QStringLiteral("1,500"), QStringLiteral("2000"),
                              QStringLiteral("100"), QStringLiteral("600")});
    ASSERT_EQ(r.status, SaveStatus::Saved) << r.message.toStdString();
    const Opening o = opening(bina);
    EXPECT_EQ(o.count, 1);
    EXPECT_DOUBLE_EQ(o.empPf, 1500);
    EXPECT_DOUBLE_EQ(o.emplPf, 2000);
    // The loan is the one amount that is subtracted: 1500 + 2000 + 100 - 600 = 3000.
    EXPECT_DOUBLE_EQ(o.total, 1500 + 2000 + 100 - 600);
    EXPECT_EQ(o.date, QDate(2024, 4, 1)); // an opening is dated the year's first day

    // A transfer beside it, dated as typed.
    ASSERT_EQ(pftrust::saveOpening(c, QStringLiteral("TRANSFER"), {QStringLiteral("Bina"), QStringLiteral("15/06/2024"), QStringLiteral("10"),
                                                                   QStringLiteral("20"), {}, {}})
                  .status,
              SaveStatus::Saved);
    EXPECT_EQ(opening(bina, "TRANSFER").date, QDate(2024, 6, 15));
    // Openings and transfers are separate documents, so saving the transfer must neither replace
    // the opening nor add a second one.
    EXPECT_EQ(opening(bina).count, 1);
}

TEST_P(PfTrustOpeningsTest, RefusalsNameTheirBoxAndWriteNothing)
{
    const payroll::PayrollContext c = context();
    // The refusal's text, or its beginning where it goes on to quote the value.
    const struct {
        // A case gives the document type, the typed input, the name of the box that must be blamed
        // and the start of the message. Each input is meant to have one thing wrong, so that the
        // box named is not a matter of which check runs first.
        const char* type;
        pftrust::OpeningInput input;
        const char* field;
        const char* message;
    } cases[] = {
        {"OPEN", {QString(), {}, QStringLiteral("1"), {}, {}, {}}, "MEMP_NAME", "Employee Name Can't Be Blank..."},
        {"OPEN", {QStringLiteral("Nobody"), {}, QStringLiteral("1"), {}, {}, {}}, "MEMP_NAME", "Invalid Employee..."},
        // A transfer's date that is no date, the empty mask included, is a missing date.
        {"TRANSFER", {QStringLiteral("Bina"), QStringLiteral("  /  /    "), QStringLiteral("1"), {}, {}, {}}, "MDOC_DATE", "Date Can't Be blank..."},
        {"TRANSFER", {QStringLiteral("Bina"), QStringLiteral("__/__/____"), QStringLiteral("1"), {}, {}, {}}, "MDOC_DATE", "Date Can't Be blank..."},
        {"TRANSFER", {QStringLiteral("Bina"), QString(), QStringLiteral("1"), {}, {}, {}}, "MDOC_DATE", "Date Can't Be blank..."},
        {"TRANSFER", {QStringLiteral("Bina"), QStringLiteral("31/02/2024"), QStringLiteral("1"), {}, {}, {}}, "MDOC_DATE", "Date Can't Be blank..."},
        {"TRANSFER", {QStringLiteral("Bina"), QStringLiteral("15/06/20"), QStringLiteral("1"), {}, {}, {}}, "MDOC_DATE", "Date Can't Be blank..."},
        {"TRANSFER", {QStringLiteral("Bina"), QStringLiteral("ab/cd/efgh"), QStringLiteral("1"), {}, {}, {}}, "MDOC_DATE", "Date Can't Be blank..."},
        // Years no payroll holds: refused by the box's name.
        {"TRANSFER", {QStringLiteral("Bina"), QStringLiteral("01/01/0001"), QStringLiteral("1"), {}, {}, {}}, "MDOC_DATE", "Date: \"01/01/0001\""},
        {"TRANSFER", {QStringLiteral("Bina"), QStringLiteral("31/12/9999"), QStringLiteral("1"), {}, {}, {}}, "MDOC_DATE", "Date: \"31/12/9999\""},
        // A figure beyond the amount limit would make the total infinite.
        {"OPEN", {QStringLiteral("Bina"), {}, QStringLiteral("1"), QString(308, QLatin1Char('9')), {}, {}}, "MEMPL_PF",
         "Employer Contrib. Amt can't be above 999999999.99..."},
        {"OPEN", {QStringLiteral("Bina"), {}, QStringLiteral("1"), {}, {}, QStringLiteral("-99999999999999999999")}, "MLOAN_AMT",
         "Non Repayable Loan Amt can't be below -999999999.99..."},
    };
    for (const auto& k : cases) {
        const pftrust::SaveResult r = pftrust::saveOpening(c, QLatin1String(k.type), k.input);
        EXPECT_EQ(r.status, SaveStatus::Refused) << k.field;
        // The box name is compared in full, but the message only by its beginning, because the
        // refusals for impossible years go on after the quoted date.
        EXPECT_EQ(r.field, QLatin1String(k.field)) << r.message.toStdString();
        EXPECT_TRUE(r.message.startsWith(QLatin1String(k.message))) << k.input.date.toStdString() << ": " << r.message.toStdString();
    }
    // Bina lies outside this user's only location. That is a refusal of the entry, while the clerk
    // below lacks the right altogether and gets a different status.
    payroll::PayrollContext mumbaiOnly = c;
    mumbaiOnly.userLocations = {mumbai};
    EXPECT_EQ(pftrust::saveOpening(mumbaiOnly, QStringLiteral("OPEN"), {QStringLiteral("Bina"), {}, QStringLiteral("1"), {}, {}, {}}).status,
              SaveStatus::Refused);
    EXPECT_EQ(pftrust::saveOpening(clerk(), QStringLiteral("OPEN"), {QStringLiteral("Bina"), {}, QStringLiteral("1"), {}, {}, {}}).status,
              SaveStatus::NoRight);
    // Bina starts with neither document, so zero rows of both types covers all the refused calls
    // above at once.
    EXPECT_EQ(opening(bina).count, 0);
    EXPECT_EQ(opening(bina, "TRANSFER").count, 0);
    // The list shows only the user's locations.
    EXPECT_EQ(pftrust::listOpenings(c, QStringLiteral("OPEN")).size(), 3);
    EXPECT_EQ(pftrust::listOpenings(mumbaiOnly, QStringLiteral("OPEN")).size(), 1);
}

TEST_P(PfTrustOpeningsTest, AWorkbookWithABadRowWritesNothing)
{
    const payroll::PayrollContext c = context();
    // The four entries fall in sheet rows 4 to 7. Rows 5 and 7 are bad, one for an unknown
    // employee and one for "12,34", whose comma does not group thousands, while the "1,500" in row
    // 4 is good. Good and bad rows alternate so that reading must go on past the first refusal.
    const QString bad = openingsWorkbook(QStringLiteral("bad.xlsx"),
                                         {{QStringLiteral("E001"), QStringLiteral("Asha"), QStringLiteral("1,500"), 2000, 300, 0},
                                          {QStringLiteral("E999"), QStringLiteral("Ghost"), 1, 1, 1, 1},
                                          {QStringLiteral("E002"), QStringLiteral("Bina"), 700, 800, 0, 0},
                                          {QStringLiteral("E004"), QStringLiteral("Dev"), QStringLiteral("12,34"), 0, 0, 0}});
    const pftrust::ImportResult r = pftrust::importOpeningsWorkbook(c, bad);
    EXPECT_EQ(r.status, ImportStatus::Refused);
    ASSERT_EQ(r.refused.size(), 2);
    EXPECT_EQ(r.refused[0].row, 5);
    EXPECT_EQ(r.refused[0].reason, QStringLiteral("Invaid Employee"));
    EXPECT_EQ(r.refused[1].row, 7);
    EXPECT_EQ(r.written, 0);
    // Asha's row was good and came before the bad ones, yet she keeps the fixture's 50000: one
    // refused row holds back the whole workbook.
    EXPECT_DOUBLE_EQ(opening(asha).empPf, 50000);
    EXPECT_EQ(opening(bina).count, 0);
    // The marked copy: every cell as read, each refused row's reason in column G; the workbook read
    // stays as it was.
    ASSERT_FALSE(r.markedFile.isEmpty());
    EXPECT_NE(r.markedFile, bad);
    const workbook::Sheet marked = workbook::Workbook::open(r.markedFile).sheets().front();
    const workbook::Sheet read = workbook::Workbook::open(bad).sheets().front();
    // The comparison starts at row 1 so that the title and headings are covered as well as the
    // data.
    for (int row = 1; row <= 7; ++row) {
        // Inside this loop c is a column number and hides the payroll context of the same name.
        for (int c = 1; c <= 6; ++c)
            EXPECT_EQ(marked.text(row, c), read.text(row, c)) << row << "," << c;
        // Column G of the source must still be blank, which shows that the reasons were written to
        // the copy alone.
        EXPECT_TRUE(read.text(row, 7).isEmpty()) << row;
    }
    EXPECT_EQ(marked.text(5, 7), QStringLiteral("Invaid Employee"));
    EXPECT_EQ(marked.text(7, 7), r.refused[1].reason);
    for (int row : {4, 6})
        EXPECT_TRUE(marked.text(row, 7).isEmpty()) << row;

    // A code whose name is blank is no employee either.
    const QString noName = openingsWorkbook(QStringLiteral("noname.xlsx"), {{QStringLiteral("E002"), QString(), 700, 800, 0, 100}});
    const pftrust::ImportResult n = pftrust::importOpeningsWorkbook(c, noName);
    EXPECT_EQ(n.status, ImportStatus::Refused);
    ASSERT_EQ(n.refused.size(), 1);
    EXPECT_EQ(n.refused[0].reason, QStringLiteral("Invaid Employee"));
    // Row refusals are reported through the list only; the general message stays empty.
    EXPECT_TRUE(n.message.isEmpty()) << n.message.toStdString();

    // The same rows without the bad ones: "1,500" is 1500, a blank cell is 0.
    const QString good = openingsWorkbook(QStringLiteral("good.xlsx"),
                                          {{QStringLiteral("E001"), QStringLiteral("asha"), QStringLiteral("1,500"), 2000, QVariant(), 0},
                                           {QStringLiteral("E002"), QStringLiteral("Bina"), 700, 800, 0, 100}});
    const pftrust::ImportResult ok = pftrust::importOpeningsWorkbook(c, good);
    ASSERT_EQ(ok.status, ImportStatus::Done) << ok.message.toStdString();
    EXPECT_EQ(ok.written, 2);
    const Opening a = opening(asha);
    // Asha already had an opening from the fixture, so a count of 1 means the import replaced it
    // instead of adding a second. Her name was given in lower case and still matched.
    EXPECT_EQ(a.count, 1);
    EXPECT_DOUBLE_EQ(a.empPf, 1500);
    EXPECT_DOUBLE_EQ(a.interest, 0);
    EXPECT_DOUBLE_EQ(a.total, 1500 + 2000);
    // Worked from row 5 of the workbook: 700 + 800 + 0 - 100 = 1400.
    EXPECT_DOUBLE_EQ(opening(bina).total, 1400);
    // A marked copy exists to show refusals, so a successful import names none.
    EXPECT_TRUE(ok.markedFile.isEmpty());
    EXPECT_EQ(pftrust::importOpeningsWorkbook(clerk(), good).status, ImportStatus::NoRight);
}

TEST_P(PfTrustOpeningsTest, TheBlankTemplateFilledInIsImported)
{
    // Registration comes first because the next step asks for the template by its name.
    pftrust::registerOpeningsTemplate();
    workbook::WorkbookWriter book = workbook::fromTemplate(QLatin1String(pftrust::kOpeningsTemplate));
    // This is a reference into the book, so what is typed through it later appears in the next
    // save. The book must outlive it.
    workbook::Worksheet& s = book.sheetAt(0);
    const QString blank = tempFile(QStringLiteral("blank.xlsx"));
    book.save(blank);
    {
        const workbook::Sheet read = workbook::Workbook::open(blank).sheets().front();
        QStringList headings;
        for (int c = 1; c <= 6; ++c)
            headings << read.text(pftrust::kOpeningFirstRow - 1, c);
        // The headings sit in the row just above the first data row. Their order fixes what the
        // four amount columns mean, and a refusal quotes them, as the end of this case shows.
        EXPECT_EQ(headings.join(QLatin1Char('|')), QStringLiteral("Employee Code|Employee Name|Employee Contrib. Amt|Employer Contrib. Amt|"
                                                                   "Interest Amt|Non Repayable Loan Amt"));
        EXPECT_TRUE(read.text(pftrust::kOpeningFirstRow, 1).isEmpty());   // no data row to import by mistake
    }
    // One member typed under the headings.
    s.setText(pftrust::kOpeningFirstRow, 1, QStringLiteral("E002"));
    s.setText(pftrust::kOpeningFirstRow, 2, QStringLiteral("Bina"));
    const double amounts[] = {700, 800, 25, 100};
    // The four amounts go to consecutive columns from the first amount column on: offset 0 is the
    // employee's 700, 1 the employer's 800, 2 the interest of 25 and 3 the loan of 100.
    for (int i = 0; i < 4; ++i)
        s.setNumber(pftrust::kOpeningFirstRow, pftrust::kOpeningFirstAmountColumn + i, amounts[i]);
    const QString filled = tempFile(QStringLiteral("filled.xlsx"));
    book.save(filled);
    const pftrust::ImportResult r = pftrust::importOpeningsWorkbook(context(), filled);
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.written, 1);
    const Opening b = opening(bina);
    EXPECT_DOUBLE_EQ(b.empPf, 700);
    EXPECT_DOUBLE_EQ(b.interest, 25);
    // 700 + 800 + 25 - 100 = 1425, which also proves that the columns were not swapped between
    // interest and loan.
    EXPECT_DOUBLE_EQ(b.total, 700 + 800 + 25 - 100);

    // A wrong amount under a heading is refused in that heading's words.
    s.setText(pftrust::kOpeningFirstRow, pftrust::kOpeningFirstAmountColumn + 1, QStringLiteral("eight"));
    book.save(filled);
    const pftrust::ImportResult bad = pftrust::importOpeningsWorkbook(context(), filled);
    EXPECT_EQ(bad.status, ImportStatus::Refused);
    ASSERT_EQ(bad.refused.size(), 1);
    EXPECT_TRUE(bad.refused[0].reason.contains(QStringLiteral("Employer Contrib. Amt"))) << bad.refused[0].reason.toStdString();
}

TEST_P(PfTrustOpeningsTest, DeletingAMembersLedgerNeedsTheDeleteRight)
{
    // A transfer and an interest document join the two rows that the fixture gives Asha, so the
    // deletion has to cope with several document types.
    document(QStringLiteral("TRANSFER"), asha, QDate(2024, 6, 1), 10, 10, 0, 0, 20);
    document(QStringLiteral("INT"), asha, QDate(2024, 4, 1), 0, 0, 687.5, 0, 0);
    const int ashaRows = count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE EMP_ID = ?"), {asha});
    ASSERT_EQ(ashaRows, 4);

    const QList<pftrust::TrustMember> members = pftrust::trustMembers(context());
    // The ledger now has six rows but the list has three members: Asha's four rows make one entry.
    ASSERT_EQ(members.size(), 3);
    EXPECT_EQ(members.front().empName, QStringLiteral("Asha"));

    EXPECT_EQ(pftrust::deleteMembers(clerk(), {asha}).status, pftrust::DeletionStatus::NoRight);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE EMP_ID = ?"), {asha}), ashaRows);

    payroll::PayrollContext mumbaiOnly = context();
    mumbaiOnly.userLocations = {mumbai};
    // Dev is within this user's location and stands first in the list, Asha is not. The count of
    // Asha's rows plus one shows that Dev's row survived too: one member out of reach refuses the
    // whole request.
    EXPECT_EQ(pftrust::deleteMembers(mumbaiOnly, {dev, asha}).status, pftrust::DeletionStatus::Refused);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE EMP_ID IN (?, ?)"), {asha, dev}), ashaRows + 1);

    const pftrust::DeletionResult done = pftrust::deleteMembers(context(), {asha});
    ASSERT_EQ(done.status, pftrust::DeletionStatus::Done);
    // The result counts ledger rows, not members: one member deleted gives 4.
    EXPECT_EQ(done.rows, ashaRows);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE EMP_ID = ?"), {asha}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE EMP_ID = ?"), {dev}), 1);
}

TEST_P(PfTrustOpeningsTest, TheDeletionWorkbookPassesOverUnknownCodesAndNamesTheMembers)
{
    workbook::WorkbookWriter w;
    workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
    // Codes are read from row 3 on, one row earlier than in the openings layout. Blanks around a
    // code are ignored, but one inside it is not: " E001 " finds Asha, while "E 004" is an unknown
    // code and is skipped without a refusal.
    s.setText(3, 1, QStringLiteral(" E001 "));
    s.setText(4, 1, QStringLiteral("E004"));
    s.setText(5, 1, QStringLiteral("E 004"));
    const QString file = tempFile(QStringLiteral("delete.xlsx"));
    w.save(file);
    const pftrust::DeletionResult r = pftrust::readDeletionWorkbook(context(), file);
    EXPECT_EQ(r.status, pftrust::DeletionStatus::Done);
    EXPECT_TRUE(r.refused.isEmpty());
    ASSERT_EQ(r.chosen.size(), 2);
    // The chosen members keep the order of the sheet, so Dev from row 4 comes second.
    EXPECT_EQ(r.chosen[1].empName, QStringLiteral("Dev"));
    EXPECT_EQ(pftrust::readDeletionWorkbook(clerk(), file).status, pftrust::DeletionStatus::NoRight);
    // Reading the workbook only gathers the members to delete; the four rows of the fixture are
    // all still there. The removal itself is a separate call to deleteMembers.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST")), 4);
}

// GoogleTest expands an instantiation over the whole suite when tests are registered at start-up,
// so the case further down is covered as well and needs no second one.
ZORV_INSTANTIATE_BACKENDS(PfTrustOpeningsTest);

} // namespace
} // namespace zorv::test

namespace zorv::test {
namespace {

// Builds a second company as the previous year and carries its balances into this year's openings.
// The reopened unnamed namespace is the same one as above within this source file, which is why
// the fixture class can be used here.
TEST_P(PfTrustOpeningsTest, ThePreviousYearsClosingBalancesReplaceTheOpenings)
{
    TempCompany previous(backend());
    // A copy of the fixture's upgrade settings, changed only in company code and dates, so the
    // fixture's own settings stay as they were.
    schema::UpgradeContext u = upgrade;
    u.companyCode = previous.code();
    u.fyStart = QDate(2019, 4, 1); // any earlier year will do
    u.fyEnd = QDate(2020, 3, 31);
    u.monthStart = u.fyStart;
    makeUpgradedCompany(previous, "pftrust-previous", u, 1);
    const db::Database& p = previous.db();
    // Adds an employee to the previous company and returns the generated id, which is valid only
    // in that database. A null date stands for a member who is not settled.
    auto emp = [&](const char* code, const char* name, const QDate& settled) {
        return int(p.insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME, PF_SET_DATE) VALUES (?, ?, ?)"),
                            {QLatin1String(code), QLatin1String(name), db::dateParam(settled)}, QStringLiteral("EMP_ID")));
    };
    // The total is stored as 0 for each document, so the total expected at the end can only come
    // from adding up the separate amounts.
    auto doc = [&](const char* type, int e, double empPf, double emplPf, double interest, double loan) {
        p.insert(QStringLiteral("INSERT INTO PFTRUST (DOC_NO, DOC_DATE, DOC_TYPE, EMP_ID, EMP_PF, EMPL_PF, INT_AMT, LOAN_AMT, LOAN_AMTL, TOT_AMT) "
                                "VALUES (0, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                 {db::dateParam(u.fyStart), QLatin1String(type), e, empPf, emplPf, interest, loan});
    };
    // Asha's code was another last year: a member goes to this year's employee of his name.
    const int a = emp("P001", "Asha", {});
    // Bina has the same code and name in both years, so her settlement date is the only reason for
    // her not to be carried.
    const int b = emp("E002", "Bina", QDate(2019, 9, 30));
    const int g = emp("E009", "Gone", {});
    doc("OPEN", a, 1000, 2000, 300, 100);
    doc("TRANSFER", a, 10, 20, 0, 0);
    doc("INT", a, 99999, 99999, 50.555, 99999); // the interest's running totals are not carried
    doc("LOAN", a, 0, 0, 0, 200);
    doc("OPEN", b, 500, 500, 0, 0);
    doc("OPEN", g, 700, 0, 0, 0);

    const pftrust::ImportResult r = pftrust::importOpeningsFromPreviousYear(context(), p);
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    // One member is written and one refused, yet the status is Done: unlike a bad workbook row, a
    // member without an employee this year does not stop the others. Settled Bina is left out
    // without being reported.
    EXPECT_EQ(r.written, 1);
    ASSERT_EQ(r.refused.size(), 1);
    EXPECT_EQ(r.refused.front().reason, QStringLiteral("Gone: Invalid Employee..."));
    const Opening o = opening(asha);
    EXPECT_EQ(o.count, 1);
    // The opening sums last year's documents: employee 1000 + 10, employer 2000 + 20, loan 100 +
    // 200, and interest 300 + 50.555 = 350.555, rounded to 350.56. Had the 99999 figures of the
    // interest document been added, three of these would be far off.
    EXPECT_DOUBLE_EQ(o.empPf, 1010);
    EXPECT_DOUBLE_EQ(o.emplPf, 2020);
    EXPECT_DOUBLE_EQ(o.interest, 350.56);
    EXPECT_DOUBLE_EQ(o.loan, 300);
    EXPECT_DOUBLE_EQ(o.total, 1010 + 2020 + 350.56 - 300);
    EXPECT_EQ(o.date, QDate(2024, 4, 1));
    // The year's other openings are replaced; the settled member is not carried.
    EXPECT_EQ(opening(chetan).count, 0);
    EXPECT_EQ(opening(bina).count, 0);
    EXPECT_EQ(pftrust::importOpeningsFromPreviousYear(clerk(), p).status, ImportStatus::NoRight);
}

} // namespace
} // namespace zorv::test
