/*
 * Tests that writers of payroll inputs and a run of the same month keep out of each other's way,
 * and that locked or already followed months refuse the writers they should. SetUp stores one
 * employee per writer plus the records that the deletes and the grid edit need. writers() then
 * wraps each module's save, delete or import in a common shape: a function returning an Outcome
 * and a query for a value it changes. The tests read that value, set up a run, a lock or a
 * neighbouring month, call the function and compare outcome, message and value. Runs are played on
 * a second connection to the same database.
 */
#include "contract/contractlabour.h"
#include "employee/employeesave.h"
#include "foundation/context/monthguard.h"
#include "foundation/statutory/statutorytables.h"
#include "imports/employeeimport.h"
#include "imports/headingupdate.h"
#include "loans/loanallocation.h"
#include "loans/loanrecords.h"
#include "loans/loanschedule.h"
#include "payroll/processing/monthlockmodel.h"
#include "payroll/processing/runlock.h"
#include "pftrust/pftrustopenings.h"
#include "pftrust/trustloans.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"
#include "revisions/incentives/incentives.h"
#include "revisions/incentives/incentiveworkbook.h"
#include "revisions/increments/incrementimport.h"
#include "revisions/increments/incrementstore.h"
#include "tax/savings/declarations.h"
#include "tax/savings/savingsworkbook.h"
#include "tax/taxtables.h"
#include "tests/payroll/processing/processingfixture.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll;

namespace {

// Every writer of data that the month's run reads, beside a run of the month on another
// connection, on a locked month and on a free one.
class MonthWritersTest : public test::ProcessingTest {
protected:
    // The shape to which each writer's own result type is reduced, so that one loop can judge
    // them.
    struct Outcome {
        bool ok = false;
        QString message;
    };
    // `write` takes the context at the call, so the same entry can be tried under a run and again
    // after it. `state` is an SQL statement, evaluated anew at each comparison.
    struct Writer {
        const char* name;
        std::function<Outcome(const PayrollContext&)> write;
        QString state;              // one value that the write changes
    };

    void SetUp() override
    {
        ProcessingTest::SetUp();
        // A skip in the base SetUp marks the test but does not leave this function; without the
        // return, the seeding below would go on.
        if (IsSkipped())
            return;
        ASSERT_TRUE(dir.isValid());
        // One employee for each writer in writers(), so that no write disturbs the value another
        // is judged by. The code is the key to the employee's id in `emp`.
        for (const char* code : {"I1", "I2", "I3", "E4", "E5", "L6", "L7", "S8", "S9", "C10", "C11", "C12", "T13", "T14", "E15", "L16"})
            emp[QString::fromLatin1(code)] = addEmployee(QString::fromLatin1(code));
        // A deduction head: the stored loans refer to it by id, the loan save by its name.
        advance = addHead(QStringLiteral("Advance"), QStringLiteral("D"), false);
        db().exec(QStringLiteral("UPDATE EDPS SET ATT_COL_NO = 2 WHERE ID = ?"), {advance});
        incentive = addHead(QStringLiteral("Incentive"), QStringLiteral("E"), false);
        // What the employee save that the import goes through requires of a record.
        QList<qint64> lists;
        for (const char* list : {"CITY", "DESIG", "DEPT"})
            lists << db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES (?, ?)"),
                                 {QString::fromLatin1(list), QStringLiteral("Some ") + QString::fromLatin1(list)});
        // There is no WHERE, so the values go to all the employees seeded above. The ids stand in
        // `lists` in the order of the loop: city, designation, department.
        db().exec(QStringLiteral("UPDATE EMP SET CITY = ?, DESIG = ?, DEPT = ?, CITY_TYPE = 'M', PYMT_MODE = 'Cash', "
                                 "MARITAL_STATUS = 'M', DOB = ?"),
                  {lists[0], lists[1], lists[2], db::dateParam(QDate(1990, 1, 1))});
        housing = loans::writeLoanHead(db(), {0, QStringLiteral("Housing"), 0});
        // The head that the savings writers fill. The import's sheet names it in lower case, and
        // its 150,000 must be stored whole with a MAX_LIMIT of 0.
        db().exec(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, MAX_LIMIT, SRNO, EDPS_ID, RESERVE) "
                                 "VALUES (20242025, 'PPF', '80C', 0, 1, 0, 0)"));

        // What the deletes delete, stored while the month is free.
        const revisions::increments::SaveResult d = revisions::increments::saveDocument(context(june), raise(emp["I2"], 90), rights());
        // A failed ASSERT leaves SetUp here, so the increment delete never works with the id of a
        // document that was not stored.
        ASSERT_TRUE(d.ok()) << d.message.toStdString();
        storedIncrement = d.id;
        // Ten instalments of 100 make up the 1,000. writeLoan is given the database and no
        // context, unlike saveLoan, which is the writer under test.
        loans::LoanRecord l;
        l.empId = emp["L7"];
        l.loanHeadId = housing;
        l.edpsId = advance;
        l.loanAmount = 1000;
        l.instalment = 100;
        l.instalments = 10;
        l.loanDate = june;
        l.loanType = loans::kTypeEmi;
        storedLoan = loans::writeLoan(db(), l);
        revisions::incentives::IncentiveEntry c;
        c.empId = emp["C11"];
        c.headId = incentive;
        c.commission = 700;
        c.month = june;
        const revisions::incentives::SaveResult s = revisions::incentives::saveEntry(context(june), {true, true, true, true}, c);
        ASSERT_EQ(s.outcome, revisions::incentives::SaveOutcome::Saved) << s.message.toStdString();
        storedIncentive = s.id;

        // A loan with its instalments, whose grid cells are typed into.
        loans::LoanRecord g = l;
        // The same terms for another employee, because L7's loan is deleted by one writer while
        // this one has to stay for the grid cell.
        g.empId = emp["L16"];
        scheduledLoan = loans::writeLoan(db(), g);
        loans::Generate_Loan_Schedule(db(), scheduledLoan, false);
        // The grid writer edits row 0 and its query reads SRNO 1, so a schedule without rows would
        // make that case meaningless.
        ASSERT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM LOANDET WHERE LOAN_ID = ?"), {scheduledLoan}).toInt(), 0);

        // A contract of June with one worker.
        for (const QString& list : {contract::projectList(), contract::contractorList(), contract::siteList(), contract::designationList()})
            db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES (?, ?)"), {list, QStringLiteral("Site Work")});
        Session labour;
        // The contract functions take a Session, which carries the payroll context along.
        labour.payroll = context(june);
        contract::Contract k;
        k.projectName = k.contractorName = k.siteName = k.desigName = QStringLiteral("Site Work");
        k.days = 30;
        k.fromDate = june;
        k.toDate = QDate(2024, 6, 30);
        k.noEmp = 1;
        k.workingHour = 8;
        k.otRate = 50;
        k.ratePerDay = 400;
        const contract::Outcome saved = contract::saveContract(labour, k);
        ASSERT_TRUE(saved.ok) << saved.message.toStdString();
        contract::Worker w;
        w.contractId = contractId = saved.id;
        w.name = QStringLiteral("Ravi");
        const contract::Outcome hired = contract::saveWorker(labour, w);
        ASSERT_TRUE(hired.ok) << hired.message.toStdString();
        workerId = hired.id;
    }

    // Grants every right used here, so that a refused increment points to the month and not to a
    // missing permission.
    static revisions::increments::Rights rights()
    {
        revisions::increments::Rights r;
        r.add = r.edit = r.remove = r.import = r.print = true;
        return r;
    }

    // Builds an increment document for `who` that takes effect in June and raises Basic to 25,000.
    // `no` is the document number: 90 for the one stored in SetUp, 1 for the one the save writer
    // tries.
    revisions::increments::Document raise(int who, int no) const
    {
        using namespace revisions::increments;
        Document d;
        d.docNo = no;
        d.docDate = june;
        d.effectDate = june;
        d.employeeId = who;
        // Read from the employee's present structure at each call; the lines other than Basic keep
        // the amounts that structureLines gives them.
        d.earnings = structureLines(db(), who, Side::Earnings);
        d.deductions = structureLines(db(), who, Side::Deductions);
        for (GridLine& l : d.earnings)
            if (l.headId == basic)
                l.newAmount = 25000;
        return d;
    }

    // Each call writes a new file, because the counter goes up first. A writer that is tried twice
    // therefore never reopens the book of its first attempt.
    QString save(workbook::WorkbookWriter& w)
    {
        const QString file = dir.filePath(QStringLiteral("book%1.xlsx").arg(++files));
        w.save(file);
        return file;
    }
    // Sends the book through a real file, so an import sees cells as the reader delivers them. The
    // first sheet is returned by value, taken before the temporary Workbook ends.
    workbook::Sheet sheetOf(workbook::WorkbookWriter& w) { return workbook::Workbook::open(save(w)).sheets().front(); }

    // Builds the list of writers. The ids go into the state queries right here, so SetUp must have
    // finished, and the functions capture `this`, so the list must not outlive the test object.
    // Most writes are good for one success each: a deleted record cannot be deleted again.
    std::vector<Writer> writers()
    {
        using namespace revisions;
        std::vector<Writer> out;
        const QString id = QString::number(emp["I1"]);
        // The count of I1's documents goes from 0 to 1.
        out.push_back({"increment save",
                       [this](const PayrollContext& c) {
                           const auto r = increments::saveDocument(c, raise(emp["I1"], 1), rights());
                           return Outcome{r.ok(), r.message};
                       },
                       QStringLiteral("SELECT COUNT(*) FROM INCR WHERE EMP_ID = %1").arg(emp["I1"])});
        // Works on the document stored in SetUp: its count falls from 1 to 0, and a refused
        // attempt leaves it there for the next one.
        out.push_back({"increment delete",
                       [this](const PayrollContext& c) {
                           const auto r = increments::deleteDocument(c, storedIncrement, rights());
                           return Outcome{r.ok(), r.message};
                       },
                       QStringLiteral("SELECT COUNT(*) FROM INCR WHERE INCR_ID = %1").arg(storedIncrement)});
        // Headings stand in row 1 and the employee in row 2. The check reads the Basic amount in
        // EMPS, so it sees whether the raise to 26,000 reached the pay structure.
        out.push_back({"increment import",
                       [this](const PayrollContext& c) {
                           workbook::WorkbookWriter w;
                           workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
                           s.setText(1, increments::kCodeColumn, QStringLiteral("Code"));
                           s.setText(1, increments::kFirstHeadColumn, QStringLiteral("Basic"));
                           s.setValue(2, increments::kCodeColumn, QStringLiteral("I3"));
                           s.setValue(2, increments::kDocDateColumn, QDate(2024, 6, 15));
                           s.setValue(2, increments::kEffectDateColumn, june);
                           s.setValue(2, increments::kFirstHeadColumn, 26000);
                           increments::ImportRequest q;
                           q.rights = rights();
                           q.loginDate = QDate(2024, 6, 15);
                           const auto r = increments::importIncrements(c, sheetOf(w), q);
                           // Done alone is not enough: the import could finish without storing the
                           // row, so one saved document is required too.
                           return Outcome{r.status == increments::ImportStatus::Done && r.saved == 1, r.message};
                       },
                       QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = %1 AND EDPS_ID = %2").arg(emp["I3"]).arg(basic)});
        // Columns go by position here: 1 is the name, 2 the code, 6 the address. E4 already
        // exists, so the import has to overwrite, and success means exactly one overwritten
        // record.
        out.push_back({"employee import",
                       [this](const PayrollContext& c) {
                           workbook::WorkbookWriter w;
                           workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
                           s.setText(2, 1, QStringLiteral("Name E4"));
                           s.setText(2, 2, QStringLiteral("E4"));
                           s.setText(2, 6, QStringLiteral("New Address"));
                           imports::EmployeeImportRequest q;
                           q.mayAdd = q.mayEdit = q.overwrite = true;
                           const auto r = imports::importEmployees(c, sheetOf(w), q);
                           // Refused cells are added to the text, so a failure names the column,
                           // the row and the reason. Under a run the text must equal the month's
                           // refusal exactly, which leaves no room for a refused cell.
                           QString text = r.message;
                           for (const imports::RefusedCell& cell : r.refused)
                               text += QStringLiteral(" %1%2: %3").arg(cell.column).arg(cell.row).arg(cell.reason);
                           return Outcome{r.status == imports::ImportStatus::Done && r.overwritten == 1, text};
                       },
                       QStringLiteral("SELECT ADDRESS FROM EMP WHERE EMP_ID = %1").arg(emp["E4"])});
        // Unlike the import above, this one goes by the headings in row 1, so the address may
        // stand in column 3.
        out.push_back({"employee heading update",
                       [this](const PayrollContext& c) {
                           workbook::WorkbookWriter w;
                           workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
                           s.setText(1, 1, QStringLiteral("Code"));
                           s.setText(1, 3, QStringLiteral("Address"));
                           s.setText(2, 1, QStringLiteral("E5"));
                           s.setText(2, 3, QStringLiteral("Heading Address"));
                           const auto r = imports::updateEmployeesByHeading(c, sheetOf(w), true, false);
                           QString text = r.message;
                           for (const imports::RefusedCell& cell : r.refused)
                               text += QStringLiteral(" %1%2: %3").arg(cell.column).arg(cell.row).arg(cell.reason);
                           return Outcome{r.status == imports::ImportStatus::Done && r.employees == 1, text};
                       },
                       QStringLiteral("SELECT ADDRESS FROM EMP WHERE EMP_ID = %1").arg(emp["E5"])});
        // The entry holds names as a user would pick them: employee, loan head and deduction head
        // must match what SetUp stored. 12 instalments of 1,000 make up the 12,000.
        out.push_back({"loan save",
                       [](const PayrollContext& c) {
                           loans::LoanEntry e;
                           e.empName = QStringLiteral("Name L6");
                           e.loanHead = QStringLiteral("Housing");
                           e.loanType = loans::kTypeEmi;
                           e.loanDate = QDate(2024, 6, 1);
                           e.loanAmount = 12000;
                           e.instalment = 1000;
                           e.instalments = 12;
                           e.deductionHead = QStringLiteral("Advance");
                           const auto r = loans::saveLoan(c, e);
                           return Outcome{r.refusal.ok(), r.refusal.message};
                       },
                       QStringLiteral("SELECT COUNT(*) FROM LOAN WHERE EMP_ID = %1").arg(emp["L6"])});
        // deleteLoan gives its text through the pointer and its verdict as the return value; the
        // two are joined here.
        out.push_back({"loan delete",
                       [this](const PayrollContext& c) {
                           QString refusal;
                           const auto r = loans::deleteLoan(c, storedLoan, &refusal);
                           return Outcome{r == loans::LoanDeleteOutcome::Deleted, refusal};
                       },
                       QStringLiteral("SELECT COUNT(*) FROM LOAN WHERE ID = %1").arg(storedLoan)});
        // Reads the declaration inside the writer and sets each head to 5,000. The query counts
        // rows with that very amount, so a row with another amount does not pass for a write.
        out.push_back({"savings declaration",
                       [this](const PayrollContext& c) {
                           auto d = tax::savings::readDeclaration(c, emp["S8"]);
                           // Without a declaration there is nothing to save; the text of its own
                           // keeps this apart from a refusal by the month.
                           if (!d)
                               return Outcome{false, QStringLiteral("no declaration")};
                           for (tax::savings::HeadAmount& h : d->heads)
                               h.amount = 5000;
                           const auto r = tax::savings::saveDeclaration(c, *d, true, 100000);
                           return Outcome{r.status == tax::savings::DeclarationStatus::Done, r.messages.join(u' ')};
                       },
                       QStringLiteral("SELECT COUNT(*) FROM SAVING WHERE EMP_ID = %1 AND AMOUNT = 5000").arg(emp["S8"])});
        // The importer is given a path and not a sheet, with a book of five sheets of which the
        // first is filled. sheetAt counts from 0, rows and columns from 1. "1,50,000" is written
        // with Indian digit grouping and must arrive as 150000.
        out.push_back({"savings import",
                       [this](const PayrollContext& c) {
                           workbook::WorkbookWriter w;
                           for (const char* n : {"S1", "S2", "S3", "S4", "S5"})
                               w.addSheet(QString::fromLatin1(n));
                           w.sheetAt(0).setText(1, 9, QStringLiteral("ppf"));
                           w.sheetAt(0).setText(2, 1, QStringLiteral("S9"));
                           w.sheetAt(0).setText(2, 9, QStringLiteral("1,50,000"));
                           const auto r = tax::savings::importSavings(c, {save(w), true});
                           QString text = r.message;
                           for (const auto& row : r.refused)
                               text += QLatin1Char(' ') + row.reason;
                           return Outcome{r.status == tax::savings::WorkbookStatus::Done && r.employees == 1, text};
                       },
                       QStringLiteral("SELECT COUNT(*) FROM SAVING WHERE EMP_ID = %1 AND AMOUNT = 150000").arg(emp["S9"])});
        // C10 has no entry yet, so a successful save takes the count in COMM from 0 to 1.
        out.push_back({"incentive save",
                       [this](const PayrollContext& c) {
                           incentives::IncentiveEntry e;
                           e.empId = emp["C10"];
                           e.headId = incentive;
                           e.commission = 1000;
                           e.month = june;
                           const auto r = incentives::saveEntry(c, {true, true, true, true}, e);
                           return Outcome{r.outcome == incentives::SaveOutcome::Saved, r.message};
                       },
                       QStringLiteral("SELECT COUNT(*) FROM COMM WHERE EMP_ID = %1").arg(emp["C10"])});
        // deleteEntry returns an outcome without a text, hence the empty message. The tests make
        // an exception for this writer by its name when they compare messages.
        out.push_back({"incentive delete",
                       [this](const PayrollContext& c) {
                           const auto r = incentives::deleteEntry(c, {true, true, true, true}, storedIncentive);
                           return Outcome{r == incentives::DeleteOutcome::Deleted, QString()};
                       },
                       QStringLiteral("SELECT COUNT(*) FROM COMM WHERE ID = %1").arg(storedIncentive)});
        // Takes an old-format .XLS, so it is written with saveXls under a name of its own instead
        // of through save(). The shared counter keeps the names apart.
        out.push_back({"incentive import",
                       [this](const PayrollContext& c) {
                           workbook::WorkbookWriter w;
                           workbook::Worksheet& s = w.addSheet(QStringLiteral("Incentive"));
                           s.setText(1, 1, QStringLiteral("Code"));
                           s.setText(1, 3, QStringLiteral("Amount"));
                           s.setText(1, 4, QStringLiteral("Head"));
                           s.setText(1, 5, QStringLiteral("TDS"));
                           s.setText(2, 1, QStringLiteral("C12"));
                           s.setValue(2, 3, 500);
                           s.setText(2, 4, QStringLiteral("Incentive"));
                           s.setText(2, 5, QStringLiteral("NA"));
                           const QString file = dir.filePath(QStringLiteral("incentive%1.XLS").arg(++files));
                           w.saveXls(file);
                           // The importer also wants the tax tables and the ESI table, which the
                           // fixture loads once per test.
                           const auto r = incentives::importIncentives(c, taxTables, esiTable, {file, true});
                           QString text = r.message;
                           for (const auto& line : r.lines)
                               text += QLatin1Char(' ') + line.text;
                           return Outcome{r.status == incentives::ImportStatus::Done && r.saved == 1, text};
                       },
                       QStringLiteral("SELECT COUNT(*) FROM COMM WHERE EMP_ID = %1").arg(emp["C12"])});
        // Date and amount are passed as typed text: the day comes first, and the amount has a
        // grouping comma.
        out.push_back({"PF trust loan save",
                       [this](const PayrollContext& c) {
                           pftrust::TrustLoanEntry e;
                           e.empName = QStringLiteral("Name T13");
                           e.docDate = QStringLiteral("15/06/2024");
                           e.loanAmount = QStringLiteral("1,500");
                           const auto r = pftrust::saveTrustLoan(c, e);
                           return Outcome{r.ok(), r.message};
                       },
                       QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE EMP_ID = %1 AND DOC_TYPE = 'LOAN'").arg(emp["T13"])});
        // Stores an opening record for T14; DOC_TYPE tells it from a loan in the same table.
        out.push_back({"PF trust opening save",
                       [](const PayrollContext& c) {
                           const auto r = pftrust::saveOpening(c, QStringLiteral("OPEN"),
                                                               {QStringLiteral("Name T14"), QString(), QStringLiteral("1000"),
                                                                QStringLiteral("500"), QStringLiteral("0"), QStringLiteral("0")});
                           return Outcome{r.status == pftrust::SaveStatus::Saved, r.message};
                       },
                       QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE EMP_ID = %1 AND DOC_TYPE = 'OPEN'").arg(emp["T14"])});
        // Loads the record at each attempt and hands its stamp back with the save, so that the
        // second try carries the stamp current at that moment. The address is the one field
        // changed.
        out.push_back({"employee save",
                       [this](const PayrollContext& c) {
                           const auto loaded = employee::loadEmployee(c, emp["E15"], false);
                           if (!loaded)
                               return Outcome{false, QStringLiteral("not loaded")};
                           employee::EmployeeSave save;
                           save.empId = loaded->empId;
                           save.stamp = loaded->stamp;
                           save.entry = loaded->entry;
                           save.entry.address = QStringLiteral("Saved Address");
                           const auto r = employee::saveEmployee(c, save);
                           return Outcome{r.status == employee::SaveResult::Status::Saved, r.refusal.message};
                       },
                       QStringLiteral("SELECT ADDRESS FROM EMP WHERE EMP_ID = %1").arg(emp["E15"])});
        // An edit in a grid reports through setData: false means refused, and lastRefusal() holds
        // the text. The model is loaded anew at each attempt, and its row 0 is the instalment with
        // SRNO 1.
        out.push_back({"loan grid cell",
                       [this](const PayrollContext& c) {
                           loans::LoanScheduleModel m;
                           m.load(c, scheduledLoan);
                           const bool ok = m.setData(m.index(0, loans::LoanScheduleModel::PaidExtra), QStringLiteral("500"));
                           return Outcome{ok, m.lastRefusal()};
                       },
                       QStringLiteral("SELECT PAID_AMT_EXTRA FROM LOANDET WHERE LOAN_ID = %1 AND SRNO = 1").arg(scheduledLoan)});
        Q_UNUSED(id);
        return out;
    }

    // A missing row or a NULL reads as an empty string, which still compares properly before and
    // after a write.
    QString state(const Writer& w) const { return db().scalar(w.state).toString(); }

    // Writers that only wait for a run of the month: the months' state (a month locked, a later
    // month processed, the month before unprocessed) refuses none of them.
    static bool waitsForTheRunOnly(const Writer& w)
    {
        // Copied into a std::string because == on two char pointers would compare addresses. The
        // names must match those in writers(): one that is renamed there drops out of this group
        // and is then expected to obey locks. The loan grid cell is not in it, although loan save
        // and delete are.
        const std::string name = w.name;
        return name == "employee import" || name == "employee save" || name == "PF trust loan save" || name == "loan save"
            || name == "loan delete" || name == "PF trust opening save";
    }

    // Opens the same company database once more, by company code on the PostgreSQL server or by
    // file for SQLite, to stand for another operator.
    db::Database secondConnection()
    {
        return db().isPostgres() ? db::Database::openPostgres(*test::pgServer(), company().code())
                                 : db::Database::openSqlite(company().location().sqliteFile, company().code());
    }

    QTemporaryDir dir;
    int files = 0;
    // Subscripting a QHash with an unknown code adds it with id 0 instead of failing, so a code
    // used in a writer must be in SetUp's list.
    QHash<QString, int> emp;
    int advance = 0, incentive = 0;
    qint64 housing = 0, storedLoan = 0, storedIncentive = 0, scheduledLoan = 0, contractId = 0, workerId = 0;
    int storedIncrement = 0;
    tax::TaxTables taxTables = tax::TaxTables::load();
    statutory::Table esiTable = statutory::load(QStringLiteral("esi")).table;
};

// While another operator's run holds the month, every writer is refused with the run's message
// and leaves its data as it was; once the run has ended, the same writes go through.
TEST_P(MonthWritersTest, EveryWriterWaitsForTheRunOfTheMonth)
{
    // Built once and used for both passes, so the second pass repeats the very writes that were
    // refused in the first.
    const std::vector<Writer> all = writers();
    std::vector<QString> before;
    for (const Writer& w : all)
        before.push_back(state(w));
    {
        PayrollContext run = context(june);
        // The run gets its own connection, while the writers use the fixture's, as two operators
        // would.
        run.db = secondConnection();
        // Holds the month until the end of this block. Declared after `run`, it is destroyed
        // before it, so the lock is given up before the context that carries its connection goes.
        const auto held = processing::MonthRunLock::tryAcquire(run);
        ASSERT_TRUE(held);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Outcome o = all[i].write(context(june));
            EXPECT_FALSE(o.ok) << all[i].name;
            // The message must be exactly the one for a month in use by a run. The incentive
            // delete has no text to give.
            EXPECT_EQ(o.message.isEmpty() ? QString() : o.message,
                      all[i].name == std::string("incentive delete") ? QString() : MonthLock::writeRefusedMessage(june))
                << all[i].name;
            EXPECT_EQ(state(all[i]), before[i]) << all[i].name << " wrote under the run";
        }
    }
    // The first pass left each value as it was, so `before` still serves, and the records to be
    // deleted are still there.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Outcome o = all[i].write(context(june));
        EXPECT_TRUE(o.ok) << all[i].name << ": " << o.message.toStdString();
        EXPECT_NE(state(all[i]), before[i]) << all[i].name << " wrote nothing";
    }
}

// A month locked on the lock screen refuses every writer with the lock's message.
TEST_P(MonthWritersTest, ALockedMonthRefusesEveryWriter)
{
    const std::vector<Writer> all = writers();
    std::vector<QString> before;
    for (const Writer& w : all)
        before.push_back(state(w));
    // The lock is set through the model of the lock screen, so the test covers the path from a
    // saved mark to a refused write. The row is looked up by calendar month, 6 for June.
    processing::MonthLockModel locks;
    locks.load(context(june));
    locks.setEditable(true);
    ASSERT_TRUE(locks.setMarked(locks.rowOfMonth(6), true));
    ASSERT_EQ(locks.save().outcome, processing::MonthLockModel::Outcome::Done);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Outcome o = all[i].write(context(june));
        // These writers do not heed a lock: they have to succeed and change their value even
        // though June is locked.
        if (waitsForTheRunOnly(all[i])) {
            EXPECT_TRUE(o.ok) << all[i].name << ": " << o.message.toStdString();
            EXPECT_NE(state(all[i]), before[i]) << all[i].name << " wrote nothing";
            continue;
        }
        EXPECT_FALSE(o.ok) << all[i].name;
        if (all[i].name != std::string("incentive delete")) {
            EXPECT_EQ(o.message, QStringLiteral("The month of June-2024 is locked.")) << all[i].name;
        }
        EXPECT_EQ(state(all[i]), before[i]) << all[i].name << " wrote in a locked month";
    }
}

// The months around the salary month decide only what keeps a filed month as it was filed.
class MonthOrderTest : public MonthWritersTest {
protected:
    // Runs the writers that the months' order concerns in June; `refusal` is what a writer that
    // keeps filed months is told (empty: every one writes).
    void expectWrites(const QString& refusal)
    {
        // Takes each writer once, so the value is read just before its write and not for the whole
        // list in advance.
        for (const Writer& w : writers()) {
            const std::string name = w.name;
            // rfind from position 0 tests for a prefix, which picks the incentive save, delete and
            // import.
            const bool incentive = name.rfind("incentive", 0) == 0;
            // Increments, the heading update, savings and the loan grid cell are passed over,
            // which leaves the three incentive writers and the six that wait for a run.
            if (!incentive && !waitsForTheRunOnly(w))
                continue;
            const QString before = state(w);
            const Outcome o = w.write(context(june));
            // With a refusal given, the incentive writers must be stopped by it, while the waiting
            // ones must write all the same.
            if (refusal.isEmpty() || waitsForTheRunOnly(w)) {
                EXPECT_TRUE(o.ok) << name << ": " << o.message.toStdString();
                EXPECT_NE(state(w), before) << name << " wrote nothing";
            } else {
                EXPECT_FALSE(o.ok) << name;
                EXPECT_EQ(o.message, name == "incentive delete" ? QString() : refusal) << name;
                EXPECT_EQ(state(w), before) << name << " wrote after a later month";
            }
        }
    }
};

TEST_P(MonthOrderTest, AnUnprocessedMonthBeforeRefusesNoWriter)
{
    // E5 belongs to the heading update, which expectWrites passes over, so this row does not touch
    // an employee whose writer is tried.
    addMonthRow(emp["E5"], QDate(2024, 4, 1));   // April processed, May not
    // An empty refusal means that each writer tried must succeed. The same gap makes
    // checkMonthWritable refuse June, so entering data follows a milder rule than processing the
    // month.
    expectWrites({});
}

TEST_P(MonthOrderTest, ALaterProcessedMonthKeepsTheIncentivesOfTheMonth)
{
    addMonthRow(emp["E5"], QDate(2024, 7, 1));
    // The text names both months: July, which was processed, and June, which is therefore closed
    // to incentives.
    expectWrites(QStringLiteral("The salary of July-2024 has been processed: June-2024 can no longer be changed."));
}

// A writer holds the month against a run until it has ended: the run is refused meanwhile.
TEST_P(MonthWritersTest, TheGuardKeepsTheRunOutWhileHeld)
{
    // The opposite direction of the first test: here the writer comes first and the run has to
    // wait.
    PayrollContext run = context(june);
    run.db = secondConnection();
    {
        // Keeps the month until the block ends. It must be a named object, as a temporary would be
        // gone before the run tries its lock.
        const MonthGuard guard = guardMonthWrite(context(june));
        ASSERT_TRUE(guard.ok()) << guard.message().toStdString();
        EXPECT_FALSE(processing::MonthRunLock::tryAcquire(run));
    }
    // With the guard gone, the same context gets the lock, which shows that the guard was what
    // stood in the way. The lock itself is a temporary and ends with the statement.
    EXPECT_TRUE(processing::MonthRunLock::tryAcquire(run));
}

// Each suite needs its own line: MonthOrderTest derives from MonthWritersTest but takes over its
// fixture, not its tests or their instantiation.
ZORV_INSTANTIATE_BACKENDS(MonthWritersTest);
ZORV_INSTANTIATE_BACKENDS(MonthOrderTest);

} // namespace
