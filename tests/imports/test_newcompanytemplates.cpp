// The import workbooks of a company just made by the company wizard's creation: each carries the
// company's own heads and masters, and each, handed out and imported as it stands, goes in.
#include "company/companywizard.h"
#include "core/connections.h"
#include "core/logincontext.h"
#include "core/settings.h"
#include "foundation/context/headnames.h"
#include "foundation/context/salarycalendar.h"
#include "imports/employeeimport.h"
#include "imports/importtemplates.h"
#include "imports/tableimports.h"
#include "masters/locationlogic.h"
#include "payroll/inputs/roadintake.h"
#include "payroll/inputs/workbookimports.h"
#include "payroll/processing/processingroad.h"
#include "platform/workbook/workbookreader.h"
#include "revisions/increments/incrementimport.h"
#include "schema/maindb.h"
#include "schema/upgrade.h"
#include "tests/support/testsupport.h"

#include <QRandomGenerator>
#include <QSqlRecord>

namespace zorv::test {

using namespace imports;

class NewCompanyTemplatesTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        ctx().reset();
        schema::ensureMainDatabase();
        ASSERT_TRUE(Open_Main_Database());
        security::CompanyDetails d;
        d.name = QStringLiteral("New Templates Ltd");
        d.fromDate = QStringLiteral("01/04/2024");
        d.toDate = QStringLiteral("31/03/2025");
        d.leavePeriod = QStringLiteral("Financial Year");
        d.server = QStringLiteral("Local");
        d.dbUser = QStringLiteral("SA");
        d.add1 = QStringLiteral("1 Mall Road");
        d.pin = QStringLiteral("411001");
        if (backend() == db::Backend::PostgreSQL) {
            const db::PgServer s = *pgServer();
            d.server = QStringLiteral("%1:%2/%3").arg(s.host).arg(s.port).arg(s.database);
            d.dbUser = s.user;
            d.dbPassword = s.password;
        }
        // A short name that no company of the server holds.
        const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
        do {
            d.code = QStringLiteral("n");
            for (int i = 0; i < 3; ++i)
                d.code += letters.at(QRandomGenerator::global()->bounded(letters.size()));
            location = companyLocation(d.code, d.server, d.dbUser, d.dbPassword);
        } while (db::Database::companyExists(location));
        QStringList told;
        security::WizardPrompts prompts;
        prompts.notice = [&](const QString& t) { told << t; };
        prompts.failure = [&](const QString& t) { told << t; };
        prompts.ask = [](const QString&) { return true; };
        made = security::runCompanyCreation(ctx().gMainDb, d, false, QString(), june, june, prompts) == security::CreateOutcome::Created;
        ASSERT_TRUE(made) << told.join(QLatin1Char('|')).toStdString();
        company = db::Database::openCompany(location);
    }
    void TearDown() override
    {
        company.close();
        if (made) {
            try {
                db::Database::dropCompany(location);
            } catch (...) {
            }
        }
        ctx().reset();
        BackendTest::TearDown();
    }

    // The salary month's context as the log-on makes it of the company's stored settings.
    payroll::PayrollContext context() const
    {
        payroll::PayrollContext c;
        c.db = company;
        c.companyCode = location.code;
        c.fyStart = QDate(2024, 4, 1);
        c.fyEnd = QDate(2025, 3, 31);
        c.fyId = 20242025;
        c.leavePeriod = QStringLiteral("Financial Year");
        c.monthStart = june;
        c.monthEnd = QDate(2024, 6, 30);
        for (const QSqlRecord& r : company.rows(QStringLiteral("SELECT FIELD_NAME, FIELD_VALUE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' "
                                                               "ORDER BY ID")))
            if (const int n = settingNumberOf(r.value(0).toString()); n >= 0 && c.settings.text(n).isEmpty())
                c.settings.setText(n, r.value(1).toString());
        c.cycles = payroll::salaryCycleTable(2024, QDate());
        c.cyclesPrev = payroll::salaryCycleTable(2023, QDate());
        c.monthDays = payroll::cycleDays(c.cycles, c.monthStart);
        c.pfPercent = c.settings.number(Setting::PFPercent);
        c.esiPercent = c.settings.number(Setting::ESIPercent);
        payroll::loadHeadNames(c);
        c.userName = QStringLiteral("KELPO");
        return c;
    }
    workbook::Sheet firstSheet(const QString& file) const { return workbook::Workbook::open(file).sheets().front(); }
    // Row 1 from `from` up to the first blank heading, joined by "|".
    std::string headings(const workbook::Sheet& s, int from, int to) const
    {
        QStringList out;
        for (int c = from; c <= to && !s.text(1, c).isEmpty(); ++c)
            out << s.text(1, c);
        return out.join(QLatin1Char('|')).toStdString();
    }
    double line(qint64 emp, const QString& head) const
    {
        return company
            .scalar(QStringLiteral("SELECT COALESCE(SUM(ATTS.PAMOUNT), 0) FROM ATTS INNER JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID "
                                   "WHERE ATTS.EMP_ID = ? AND EDPS.EDPS = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?"),
                    {emp, head, june, QDate(2024, 6, 30)})
            .toDouble();
    }

    const QDate june{2024, 6, 1};
    const QDateTime when{QDate(2024, 6, 12), QTime(14, 5)};
    db::CompanyLocation location;
    db::Database company;
    bool made = false;
};

static QString refusals(const EmployeeImportResult& r)
{
    QStringList out;
    for (const RefusedCell& c : r.refused)
        out << QStringLiteral("%1%2: %3").arg(c.column).arg(c.row).arg(c.reason);
    return out.join(QLatin1Char('\n'));
}

// Before any master is made the employee workbook's example row names no master; once the
// operator has a location (of a state with professional tax), a city, department and designation,
// every workbook of the company goes in as handed out: the employee of the example row is paid with
// PF, ESI and professional tax, and the month's and the increments' workbooks name his heads.
TEST_P(NewCompanyTemplatesTest, EveryWorkbookOfANewCompanyImportsAsItStands)
{
    const payroll::PayrollContext bare = context();
    const HandOut early = handOutTemplate(0, bare, when);
    ASSERT_TRUE(early.ok) << early.error.toStdString();
    EXPECT_EQ(firstSheet(early.file).text(2, 7), QString());   // no location to name

    company.exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('CITY', 'Pune')"));
    company.exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DEPT', 'Production')"));
    company.exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DESIG', 'Operator')"));
    LocationFields f;
    f.name = QStringLiteral("Pune Works");
    f.city = QStringLiteral("Pune");
    f.state = QStringLiteral("MAHARASHTRA");
    f.cityType = QStringLiteral("Non-Metro");
    const LocationSaveResult saved = saveLocation(company, f);
    ASSERT_TRUE(saved.saved) << saved.message.toStdString();
    const payroll::PayrollContext ctx = context();

    // The employee master: the structure heads (no variable head), and an example row of the
    // company's own masters with the statutory heads given.
    const HandOut master = handOutTemplate(0, ctx, when);
    ASSERT_TRUE(master.ok) << master.error.toStdString();
    const workbook::Sheet sheet = firstSheet(master.file);
    EXPECT_EQ(headings(sheet, kSalaryHeadFirst, kSalaryHeadLast),
              "Basic|HRA|Conveyance|Special Allowance|PF|VPF|ESIC|Professional Tax|TDS|GSLI|END");
    EXPECT_EQ(sheet.text(1, kReimbursementFirst), QStringLiteral("END"));
    EXPECT_EQ(QStringList({sheet.text(2, 7), sheet.text(2, 8), sheet.text(2, 10), sheet.text(2, 16), sheet.text(2, 17)}).join(QLatin1Char('|')),
              QStringLiteral("Pune Works|Pune|Non-Metro|Production|Operator"));
    const EmployeeImportRequest rights{true, true, false, false};
    const EmployeeImportResult imported = importEmployees(ctx, sheet, rights);
    ASSERT_EQ(imported.status, ImportStatus::Done) << refusals(imported).toStdString();
    ASSERT_EQ(imported.added, 1);
    const qint64 emp = company.scalar(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_CODE = ?"), {sheet.text(2, 2)}).toLongLong();
    ASSERT_GT(emp, 0);

    // The leave openings workbook is headed with the company's leave heads, CL and EL (made by the
    // upgrade of the first log-on), and lists him; the opening typed for him goes in as the
    // workbook stands.
    {
        schema::UpgradeContext logOn;
        logOn.companyCode = location.code;
        logOn.fyStart = ctx.fyStart;
        logOn.fyEnd = ctx.fyEnd;
        logOn.monthStart = june;
        schema::Upgrade_Company_Database(company, logOn);
        const HandOut leave = handOutTemplate(3, ctx, when);
        ASSERT_TRUE(leave.ok) << leave.error.toStdString();
        const workbook::Sheet given = firstSheet(leave.file);
        EXPECT_EQ(QStringList({given.text(1, 3), given.text(1, 6), given.text(1, 9)}).join(QLatin1Char('|')), QStringLiteral("CL|EL|"));
        EXPECT_EQ(given.text(3, 1), sheet.text(2, 2));
        EXPECT_EQ(given.text(4, 1), QString());
        workbook::Sheet typed = given;
        workbook::Cell opening;
        opening.kind = workbook::CellKind::Number;
        opening.value = 8.0;
        typed.setCell(3, 3, opening);
        const TableImportResult in = importLeaveOpenings(ctx, typed, true);
        ASSERT_EQ(in.status, ImportStatus::Done) << refusalList(in.refused).toStdString();
        EXPECT_EQ(in.written, 1);
        EXPECT_DOUBLE_EQ(company.scalar(QStringLiteral("SELECT OP_QTY FROM EMPLEAVE INNER JOIN LEAVEMST ON LEAVEMST.ID = EMPLEAVE.LEAVE_HEAD_ID "
                                                       "WHERE EMP_ID = ? AND LEAVE_HEAD = 'CL'"),
                                        {emp})
                             .toDouble(),
                         8.0);
    }

    // June's run pays him Basic 15,000 and HRA 5,000: PF 12% of 15,000, ESI 0.75% of 20,000 and
    // Maharashtra's professional tax of 200 on 20,000 a month.
    payroll::processing::RoadRequest run;
    run.byName = true;
    run.picked = {int(emp)};
    run.intake = payroll::inputs::roadIntake();
    QStringList shown;   // the boxes of the run
    run.dialogs.information = [&](const QString& text) { shown << text; };
    const payroll::processing::RoadResult r = payroll::processing::runProcessingRoad(ctx, run);
    ASSERT_EQ(r.status, payroll::processing::RoadStatus::Done) << r.message.toStdString();
    ASSERT_EQ(r.processed, QList<int>{int(emp)}) << r.notProcessed.join(QLatin1Char('\n')).toStdString();
    for (const QString& a : shown)
        EXPECT_FALSE(a.contains(QStringLiteral("Professional Tax"))) << a.toStdString();
    EXPECT_DOUBLE_EQ(line(emp, QStringLiteral("Basic")), 15000);
    EXPECT_DOUBLE_EQ(line(emp, QStringLiteral("PF")), 1800);
    EXPECT_DOUBLE_EQ(line(emp, QStringLiteral("ESIC")), 150);
    EXPECT_DOUBLE_EQ(line(emp, QStringLiteral("Professional Tax")), 200);

    // The month's input workbooks name the company's monthly input heads, the shipped Bonus among
    // them, and show the employee of the month with his present amounts.
    for (const int position : {6, 11}) {
        SCOPED_TRACE(importTemplates()[size_t(position)].listEntry.toStdString());
        const HandOut h = handOutTemplate(position, ctx, when);
        ASSERT_TRUE(h.ok) << h.error.toStdString();
        const workbook::Sheet s = firstSheet(h.file);
        EXPECT_EQ(headings(s, 1, 30), "Emp Code|Emp Name|Bonus");
        EXPECT_EQ(s.text(2, 1), sheet.text(2, 2));
        const payroll::inputs::ImportResult in = payroll::inputs::importWorkbook(ctx, payroll::inputs::ImportKind::SalaryRegister, h.file);
        ASSERT_EQ(in.status, payroll::inputs::ImportResult::Status::Imported) << payroll::inputs::importMessage(in).toStdString();
        EXPECT_EQ(in.written, 1);
        EXPECT_DOUBLE_EQ(line(emp, QStringLiteral("Bonus")), 0);
        EXPECT_DOUBLE_EQ(line(emp, QStringLiteral("PF")), 1800);
    }

    // The increments workbook names the structure heads in BA and on, and its example row, his
    // present structure effective from June, leaves every amount as it was.
    const HandOut inc = handOutTemplate(10, ctx, when);
    ASSERT_TRUE(inc.ok) << inc.error.toStdString();
    const workbook::Sheet incSheet = firstSheet(inc.file);
    EXPECT_EQ(headings(incSheet, revisions::increments::kFirstHeadColumn, revisions::increments::kLastHeadColumn),
              "Basic|HRA|Conveyance|Special Allowance|PF|VPF|ESIC|Professional Tax|TDS|GSLI|END");
    EXPECT_TRUE(revisions::increments::holdsIncrements(incSheet));
    revisions::increments::ImportRequest request;
    request.file = inc.file;
    request.rights.add = true;
    request.rights.import = true;
    request.loginDate = QDate(2024, 6, 12);
    const revisions::increments::ImportResult done = revisions::increments::importIncrements(ctx, request);
    ASSERT_EQ(done.status, revisions::increments::ImportStatus::Done) << done.message.toStdString() << done.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(done.saved, 1);
    EXPECT_EQ(done.withArrears, 0);
    const auto structure = [&] {
        QStringList out;
        for (const QSqlRecord& s : company.rows(QStringLiteral("SELECT EDPS.EDPS, EMPS.AMOUNT FROM EMPS INNER JOIN EDPS ON EMPS.EDPS_ID = EDPS.ID "
                                                               "WHERE EMPS.EMP_ID = ? ORDER BY EDPS.EDPS"),
                                              {emp}))
            out << QStringLiteral("%1=%2").arg(s.value(0).toString()).arg(s.value(1).toDouble());
        return out.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(structure(), "Basic=15000 ESIC=0 HRA=5000 PF=0 Professional Tax=0");
}

ZORV_INSTANTIATE_BACKENDS(NewCompanyTemplatesTest);

} // namespace zorv::test
