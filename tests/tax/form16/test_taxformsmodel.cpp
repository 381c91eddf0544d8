#include "form16fixture.h"
#include "platform/workbook/workbookreader.h"
#include "tax/form16/form12ba.h"
#include "tax/form16/taxformsmodel.h"
#include "tax/taxformnames.h"
#include "tax/taxoutput.h"

#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <functional>
#include <stdexcept>

using namespace zorv;
using namespace zorv::test;
namespace ff = zorv::tax::form16;

namespace {

constexpr int kFyModel = 20262027;

class TaxFormsModelTest : public Form16Fixture {
protected:
    // A renderer that writes the job's title and keeps the job.
    ff::PdfRenderer recorder()
    {
        return [this](const reports::ReportJob& job, const QString& file) {
            jobs.push_back(job);
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(job.title.toUtf8());
        };
    }
    ff::TaxFormOptions options()
    {
        ff::TaxFormOptions o;
        o.reportMonth = QDate(2026, 6, 1);
        o.workstation = QStringLiteral("PC1");
        o.mayPrint = true;
        o.amountInWords = [](double v) { return QString::number(v, 'f', 0); };
        o.startProgram = [this](const QString& program, const QStringList& args) {
            started << program;
            arguments = args;
            process::RunResult ok;
            ok.ok = true;
            return ok;
        };
        return o;
    }
    payroll::PayrollContext ctx()
    {
        payroll::PayrollContext c = context(2026);
        c.userName = QStringLiteral("meera");
        return c;
    }
    void installSigner()
    {
        QDir().mkpath(home().path() + QStringLiteral("DigitalSign"));
        QFile f(home().path() + QStringLiteral("DigitalSign/DigitalSign.exe"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    std::vector<reports::ReportJob> jobs;
    QStringList started, arguments;
};

TEST_P(TaxFormsModelTest, ListsTheEmployeesOfTheUsersLocationsAndPicks)
{
    const int pune = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10), QDate(2020, 1, 1), {}, 1);
    employee(QStringLiteral("Bala Iyer"), QDate(1985, 1, 2), QDate(2020, 1, 1), {}, 2);
    employee(QStringLiteral("Chitra Das"), QDate(1975, 3, 3), QDate(2010, 1, 1), QDate(2025, 3, 31), 1);   // left before the year
    payroll::PayrollContext c = ctx();
    c.userLocations = {1};
    ff::TaxFormsModel m;
    m.load(c);
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.data(m.index(0, ff::TaxFormsModel::Name), Qt::DisplayRole).toString(), QStringLiteral("Asha Rao"));
    EXPECT_EQ(m.data(m.index(0, ff::TaxFormsModel::Location), Qt::DisplayRole).toString(), QStringLiteral("Pune"));
    EXPECT_TRUE(m.picked().isEmpty());
    EXPECT_TRUE(m.setData(m.index(0, ff::TaxFormsModel::Pick), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(m.picked(), QList<int>{pune});
    // With no one picked, each output that asks for employees does so in its own words (the Form
    // 16 workbook once the log-on month is computed).
    record(pune, kFyModel, QStringLiteral("NEW"));
    month(pune, QDate(2026, 6, 1), 50000, 20000, 40000, 10000);
    m.pickAll(false);
    const std::pair<ff::TaxFormOutput, const char*> asks[] = {
        {ff::TaxFormOutput::Form16Workbook, "Please Select Single Employee..."},
        {ff::TaxFormOutput::Form16Signing, "Please Select Emp..."},
        {ff::TaxFormOutput::Form12B, "Please select the employees."},
        {ff::TaxFormOutput::Itr1, "Please Select Employee Name.."},
    };
    for (const auto& [output, message] : asks) {
        SCOPED_TRACE(message);
        const ff::TaxFormResult none = m.produce(output, options(), tables, recorder());
        EXPECT_EQ(none.output.status, ff::OutputStatus::NoEmployees);
        EXPECT_EQ(none.output.message, QLatin1String(message));
    }
    ff::TaxFormOptions noRight = options();
    noRight.mayPrint = false;
    m.pickAll(true);
    EXPECT_EQ(m.produce(ff::TaxFormOutput::Form16Workbook, noRight, tables, recorder()).output.status, ff::OutputStatus::NoRight);
}

// The earlier Form 16 layout and the Form 12BA workbook, with no one picked, are written for
// everyone listed.
TEST_P(TaxFormsModelTest, EarlierForm16AndForm12BAWorkbookWithNoOnePickedTakeEveryoneListed)
{
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    const int b = employee(QStringLiteral("Bala Iyer"), QDate(1985, 1, 2));
    for (int e : {a, b}) {
        record(e, kFyModel, QStringLiteral("NEW"));
        for (int m = 4; m <= 6; ++m)
            month(e, QDate(2026, m, 1), 50000, 20000, 40000, 10000);
    }
    ff::TaxFormsModel m;
    m.load(ctx());
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_TRUE(m.picked().isEmpty());
    const ff::TaxFormResult earlier = m.produce(ff::TaxFormOutput::Form16EarlierWorkbook, options(), tables, recorder());
    ASSERT_EQ(earlier.output.status, ff::OutputStatus::Done) << earlier.output.message.toStdString();
    // One workbook, a sheet for each.
    ASSERT_EQ(earlier.output.files.size(), 1);
    EXPECT_EQ(earlier.output.employees.size(), 2);
    EXPECT_EQ(workbook::Workbook::open(earlier.output.files[0]).sheetCount(), 2);
    const ff::TaxFormResult perks = m.produce(ff::TaxFormOutput::Form12BAWorkbook, options(), tables, recorder());
    EXPECT_EQ(perks.output.status, ff::OutputStatus::Done) << perks.output.message.toStdString();
}

TEST_P(TaxFormsModelTest, Form16ForSigningMakesAPdfPerEmployeeAndHandsThemOver)
{
    installSigner();
    // Both leave in June, so June ends their year; one who stays is refused until the year is over.
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10), QDate(2020, 1, 1), QDate(2026, 6, 30));
    const int b = employee(QStringLiteral("Bala Iyer"), QDate(1985, 1, 2), QDate(2020, 1, 1), QDate(2026, 6, 15));
    const int stays = employee(QStringLiteral("Chitra Das"), QDate(1985, 1, 2));
    for (int e : {a, b, stays}) {
        record(e, kFyModel, QStringLiteral("NEW"));
        for (int m = 4; m <= 6; ++m)
            month(e, QDate(2026, m, 1), 50000, 20000, 40000, 10000);
    }
    ff::TaxFormsModel m;
    m.load(ctx());
    m.setPicked({a, stays});
    const ff::TaxFormResult early = m.produce(ff::TaxFormOutput::Form16Signing, options(), tables, recorder());
    EXPECT_EQ(early.output.status, ff::OutputStatus::NotComputed);
    EXPECT_TRUE(early.output.message.contains(QStringLiteral("Chitra Das"))) << early.output.message.toStdString();
    EXPECT_FALSE(early.output.message.contains(QStringLiteral("Asha Rao")));
    EXPECT_TRUE(early.output.files.isEmpty());
    EXPECT_TRUE(jobs.empty());
    m.setPicked({a, b});
    const ff::TaxFormResult r = m.produce(ff::TaxFormOutput::Form16Signing, options(), tables, recorder());
    ASSERT_EQ(r.output.status, ff::OutputStatus::Done) << r.output.message.toStdString();
    ASSERT_EQ(r.output.files.size(), 2);
    ASSERT_TRUE(r.signing);
    EXPECT_EQ(r.signing->status, ff::SigningStatus::Started) << r.signing->message.toStdString();
    EXPECT_EQ(started, QStringList{QStringLiteral("DigitalSign/DigitalSign.exe")});
    EXPECT_EQ(arguments, QStringList{ff::unsignedFolder()} + r.signing->files);
    EXPECT_EQ(r.signing->files.size(), 2);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].templateName, QStringLiteral("FORM16"));
    for (const QString& f : r.output.files)
        EXPECT_TRUE(QFileInfo(f).absolutePath().endsWith(QLatin1String("PrintReport/meera")));
}

TEST_P(TaxFormsModelTest, Form12BAStatementOfTheYearWithTheNamesOfTheYear)
{
    db().exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, SRNO, FIELD_NAME) VALUES ('PERK12BA', 1, 'Accommodation')"));
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    const int b = employee(QStringLiteral("Bala Iyer"), QDate(1985, 1, 2));
    record(a, kFyModel, QStringLiteral("NEW"));   // b has no income-tax record of the year
    const int nagpur = employee(QStringLiteral("Chitra Das"), QDate(1975, 3, 3), QDate(2020, 1, 1), {}, 2);
    record(nagpur, kFyModel, QStringLiteral("NEW"));
    payroll::PayrollContext c = ctx();
    c.userLocations = {1};
    ff::TaxFormsModel m;
    m.load(c);
    const ff::TaxFormResult r = m.produce(ff::TaxFormOutput::Form12BAStatement, options(), tables, recorder());
    ASSERT_EQ(r.output.status, ff::OutputStatus::Done) << r.output.message.toStdString();
    // The statement is handed back for the report window, which unloads the reports form: no file.
    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(r.output.files.isEmpty());
    ASSERT_TRUE(r.report);
    EXPECT_TRUE(r.report->unloadsCriteria);
    EXPECT_EQ(r.report->formulas.value(QStringLiteral("MFORM_NAME")).toString(), QStringLiteral("FORM NO. 123"));
    EXPECT_EQ(r.report->formulas.value(QStringLiteral("MYEAR")).toString(), QStringLiteral("Tax Year 2026-27"));
    QSet<int> people;
    QSqlQuery q = db().execQuery(r.report->sql, r.report->params, true);
    while (q.next())
        people.insert(q.value(0).toInt());
    EXPECT_EQ(people, QSet<int>{a});
    EXPECT_FALSE(people.contains(b));
    // Nothing of an employee outside the user's locations was touched.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM FORM12BA WHERE EMP_ID = ?"), {nagpur}).toInt(), 0);
    EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM FORM12BA WHERE EMP_ID = ?"), {a}).toInt(), 0);

    // The reports form's criteria narrow the statement, and the date answered is printed as typed.
    // Criteria that leave everyone out, or a user whose locations hold nobody, give an empty
    // statement and no message.
    payroll::PayrollContext elsewhere = ctx();
    elsewhere.userLocations = {3};
    ff::TaxFormsModel nobody;
    nobody.load(elsewhere);
    ASSERT_EQ(nobody.rowCount(), 0);
    const struct {
        const char* what;
        const ff::TaxFormsModel* model;
        SqlFragment criteria;
        QSet<int> people;
    } cases[] = {{"criteria keeping Asha", &m, {QStringLiteral(" AND EMP.EMP_ID = ?"), {a}}, {a}},
                 {"criteria leaving Asha out", &m, {QStringLiteral(" AND EMP.EMP_ID <> ?"), {a}}, {}},
                 {"nobody in the user's locations", &nobody, {}, {}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ff::TaxFormOptions o = options();
        o.criteria = k.criteria;
        o.form12baDate = QStringLiteral("31/02/2027");
        const ff::TaxFormResult narrowed = k.model->produce(ff::TaxFormOutput::Form12BAStatement, o, tables, recorder());
        ASSERT_EQ(narrowed.output.status, ff::OutputStatus::Done) << narrowed.output.message.toStdString();
        EXPECT_TRUE(narrowed.output.message.isEmpty());
        ASSERT_TRUE(narrowed.report);
        EXPECT_EQ(narrowed.report->formulas.value(QStringLiteral("MDATE")).toString(), QStringLiteral("31/02/2027"));
        QSet<int> listed;
        QSqlQuery rows = db().execQuery(narrowed.report->sql, narrowed.report->params, true);
        while (rows.next())
            listed.insert(rows.value(0).toInt());
        EXPECT_EQ(listed, k.people);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM FORM12BA WHERE EMP_ID = ?"), {nagpur}).toInt(), 0);
    // Handed an employee outside the user's locations, the statement rebuilds nothing of his.
    QString message;
    ASSERT_TRUE(ff::form12baStatementJob(c, {a, nagpur}, QStringLiteral("31/05/2027"), &message)) << message.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM FORM12BA WHERE EMP_ID = ?"), {nagpur}).toInt(), 0);
    ASSERT_TRUE(ff::form12baStatementJob(c, {nagpur}, QStringLiteral("31/05/2027"), &message)) << message.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM FORM12BA WHERE EMP_ID = ?"), {nagpur}).toInt(), 0);
    // Within them, his lines are rebuilt.
    payroll::PayrollContext everywhere = ctx();
    ASSERT_TRUE(ff::form12baStatementJob(everywhere, {nagpur}, QStringLiteral("31/05/2027"), &message)) << message.toStdString();
    EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM FORM12BA WHERE EMP_ID = ?"), {nagpur}).toInt(), 0);
}

// Form 12BA for signing is one statement: of the employees picked, named by their names joined
// by commas, or of everyone listed when none is picked. With nobody listed there is nothing to
// render or sign.
TEST_P(TaxFormsModelTest, Form12BAForSigningIsOneStatementNamedByThePicked)
{
    installSigner();
    db().exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, SRNO, FIELD_NAME) VALUES ('PERK12BA', 1, 'Accommodation')"));
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    const int b = employee(QStringLiteral("Bala Iyer"), QDate(1985, 1, 2));
    const int c3 = employee(QStringLiteral("Chitra Das"), QDate(1975, 3, 3));
    for (int e : {a, b, c3})
        record(e, kFyModel, QStringLiteral("NEW"));
    ff::TaxFormsModel m;
    m.load(ctx());
    const struct {
        const char* what;
        QList<int> picked;
        const char* file;
        QSet<int> people;
    } cases[] = {
        {"two picked", {a, b}, "Asha Rao,Bala Iyer.pdf", {a, b}},
        {"none picked", {}, "Form16.pdf", {a, b, c3}},   // a name of nothing: never a hidden ".pdf"
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        jobs.clear();
        m.setPicked(k.picked);
        ff::TaxFormOptions o = options();
        o.clearUnsignedFirst = true;
        o.form12baDate = QString();
        const ff::TaxFormResult r = m.produce(ff::TaxFormOutput::Form12BASigning, o, tables, recorder());
        ASSERT_EQ(r.output.status, ff::OutputStatus::Done) << r.output.message.toStdString();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].formulas.value(QStringLiteral("MDATE")).toString(), QString());
        QSet<int> people;
        QSqlQuery q = db().execQuery(jobs[0].sql, jobs[0].params, true);
        while (q.next())
            people.insert(q.value(0).toInt());
        EXPECT_EQ(people, k.people);
        ASSERT_TRUE(r.signing);
        ASSERT_EQ(r.signing->files.size(), 1);
        EXPECT_EQ(QFileInfo(r.signing->files.first()).fileName(), QLatin1String(k.file));
    }

    payroll::PayrollContext nagpur = ctx();
    nagpur.userLocations = {2};
    ff::TaxFormsModel nobody;
    nobody.load(nagpur);
    ASSERT_EQ(nobody.rowCount(), 0);
    jobs.clear();
    started.clear();
    const ff::TaxFormResult none = nobody.produce(ff::TaxFormOutput::Form12BASigning, options(), tables, recorder());
    EXPECT_EQ(none.output.status, ff::OutputStatus::NoEmployees);
    EXPECT_EQ(none.output.message, QStringLiteral("Record Not Found..."));
    EXPECT_TRUE(none.output.files.isEmpty());
    EXPECT_TRUE(jobs.empty());
    EXPECT_FALSE(none.signing);
    EXPECT_TRUE(started.isEmpty());
}

ZORV_INSTANTIATE_BACKENDS(TaxFormsModelTest);

} // namespace

namespace {

class TaxYearReportTest : public Form16Fixture {};

TEST_P(TaxYearReportTest, Form16OnTheReportEngineNamesTheFormsOfTheYear)
{
    struct Case {
        int year;
        const char *form, *yearCaption, *yearText, *rebate, *regime;
    };
    const Case cases[] = {{2025, "FORM NO. 16", "Assessment Year", "2026-2027", "13. Rebate u/s 87A", "New (section 115BAC)"},
                          {2026, "FORM NO. 130", "Tax Year", "2026-2027", "13. Rebate u/s 156", "New (section 202)"}};
    for (const Case& k : cases) {
        // Leaving in June: the certificate of the year can be given in June.
        const int a = employee(QStringLiteral("Asha %1").arg(k.year), QDate(1980, 5, 10), QDate(2020, 1, 1), QDate(k.year, 6, 30));
        const int fyId = k.year * 10000 + k.year + 1;
        record(a, fyId, QStringLiteral("NEW"));
        for (int m = 4; m <= 6; ++m)
            month(a, QDate(k.year, m, 1), 50000, 20000, 40000, 10000);
        const tax::RunResult run = this->run(context(k.year), QDate(k.year, 6, 1), {a});
        ASSERT_EQ(run.status, tax::RunStatus::Done) << run.message.toStdString();
        const reports::ReportJob j = tax::form16Job(context(k.year), run.runKey, {a}, QDate(k.year, 6, 1), QStringLiteral("31/05/2027"), false);
        EXPECT_EQ(j.formulas.value(QStringLiteral("MFORM_NAME")).toString(), QLatin1String(k.form));
        EXPECT_EQ(j.formulas.value(QStringLiteral("MYEAR_CAPTION")).toString(), QLatin1String(k.yearCaption));
        EXPECT_EQ(j.formulas.value(QStringLiteral("MAYEAR")).toString(), QLatin1String(k.yearText));
        EXPECT_EQ(j.formulas.value(QStringLiteral("MREBATE_CAPTION")).toString(), QLatin1String(k.rebate));
        QSqlQuery q = db().execQuery(j.sql, j.params, true);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(QStringLiteral("TAX_REGIME")).toString(), QLatin1String(k.regime));
    }
}

// The certificate states the salary paid and the tax of the whole year: before the year is over it
// is refused, naming the employees whose year goes on; a leaver's year ends with the month of
// leaving, and everyone's with March.
TEST_P(TaxYearReportTest, Form130BeforeTheYearIsOverIsRefusedByName)
{
    const payroll::PayrollContext c = context(2026);
    const int asha = employee(QStringLiteral("Asha"), QDate(1980, 5, 10));
    const int leela = employee(QStringLiteral("Leela"), QDate(1980, 5, 10), QDate(2020, 1, 1), QDate(2026, 6, 20));
    const int ravi = employee(QStringLiteral("Ravi"), QDate(1980, 5, 10));
    for (int e : {asha, leela, ravi})
        record(e, c.fyId);
    for (int m = 4; m <= 6; ++m) {
        month(asha, QDate(2026, m, 1), 150000, 0, 0, 12567);
        month(leela, QDate(2026, m, 1), 40000, 0, 0, 0);
    }
    for (QDate m(2026, 4, 1); m <= QDate(2027, 3, 1); m = m.addMonths(1))
        month(ravi, m, 60000, 0, 0, 3000);

    const tax::RunResult june = run(c, QDate(2026, 6, 1), {asha, leela});
    ASSERT_EQ(june.status, tax::RunStatus::Done) << june.message.toStdString();
    EXPECT_EQ(tax::yearNotOver(c, june.runKey, {}, QDate(2026, 6, 1)), QStringList{QStringLiteral("Asha")});
    EXPECT_TRUE(tax::yearNotOver(c, june.runKey, {leela}, QDate(2026, 6, 1)).isEmpty());
    try {
        tax::form16Job(c, june.runKey, {asha, leela}, QDate(2026, 6, 1), QStringLiteral("15/06/2027"), false);
        ADD_FAILURE() << "a certificate of June was given";
    } catch (const std::invalid_argument& e) {
        const QString m = QString::fromStdString(e.what());
        for (const char* part : {"Form No. 130", "Tax Year 2026-27", "June 2026", "Asha", "March 2027"})
            EXPECT_TRUE(m.contains(QLatin1String(part))) << part << " in " << e.what();
        EXPECT_FALSE(m.contains(QStringLiteral("Leela")));
    }
    // The leaver's certificate states what was paid: three months, not a projection of the year.
    const reports::ReportJob left = tax::form16Job(c, june.runKey, {leela}, QDate(2026, 6, 1), QStringLiteral("15/06/2027"), false);
    QSqlQuery q = db().execQuery(left.sql, left.params, true);
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("GAMOUNT")).toDouble(), 120000);

    const tax::RunResult march = run(c, QDate(2027, 3, 1), {ravi});
    ASSERT_EQ(march.status, tax::RunStatus::Done) << march.message.toStdString();
    EXPECT_TRUE(tax::yearNotOver(c, march.runKey, {ravi}, QDate(2027, 3, 1)).isEmpty());
    EXPECT_NO_THROW(tax::form16Job(c, march.runKey, {ravi}, QDate(2027, 3, 1), QStringLiteral("15/06/2027"), false));
}

// The period with the employer that the certificate states runs from the day of joining within
// the year to the day of leaving within it; otherwise from the first to the last day of the year.
TEST_P(TaxYearReportTest, Form130StatesThePeriodWithTheEmployerOfEachEmployee)
{
    const payroll::PayrollContext c = context(2026);
    const struct {
        const char* name;
        QDate doj, dor, firstMonth, lastMonth;
        QDate from, to;
    } cases[] = {
        {"Asha", QDate(2020, 1, 1), {}, QDate(2026, 4, 1), QDate(2027, 3, 1), QDate(2026, 4, 1), QDate(2027, 3, 31)},
        {"Leela", QDate(2020, 1, 1), QDate(2026, 8, 20), QDate(2026, 4, 1), QDate(2026, 8, 1), QDate(2026, 4, 1), QDate(2026, 8, 20)},
        {"Kiran", QDate(2026, 6, 15), {}, QDate(2026, 6, 1), QDate(2027, 3, 1), QDate(2026, 6, 15), QDate(2027, 3, 31)},
        {"Meena", QDate(2026, 6, 15), QDate(2026, 8, 20), QDate(2026, 6, 1), QDate(2026, 8, 1), QDate(2026, 6, 15), QDate(2026, 8, 20)},
        {"Nitin", QDate(2026, 4, 1), QDate(2027, 3, 31), QDate(2026, 4, 1), QDate(2027, 3, 1), QDate(2026, 4, 1), QDate(2027, 3, 31)},
    };
    QList<int> ids;
    QHash<QString, int> byName;
    for (const auto& k : cases) {
        const int e = employee(QLatin1String(k.name), QDate(1980, 5, 10), k.doj, k.dor);
        record(e, c.fyId);
        ids << e;
        byName.insert(QLatin1String(k.name), e);
        for (QDate m = k.firstMonth; m <= k.lastMonth; m = m.addMonths(1))
            month(e, m, 60000, 0, 0, 3000);
    }
    const tax::RunResult march = run(c, QDate(2027, 3, 1), ids);
    ASSERT_EQ(march.status, tax::RunStatus::Done) << march.message.toStdString();
    const reports::ReportJob j = tax::form16Job(c, march.runKey, ids, QDate(2027, 3, 1), QStringLiteral("15/06/2027"), false);
    QHash<QString, std::pair<QDate, QDate>> stated;
    QSqlQuery q = db().execQuery(j.sql, j.params, true);
    while (q.next())
        stated.insert(q.value(QStringLiteral("EMP_NAME")).toString(),
                      {q.value(QStringLiteral("PERIOD_FROM")).toDate(), q.value(QStringLiteral("PERIOD_TO")).toDate()});
    EXPECT_EQ(stated.size(), int(std::size(cases)));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(stated.value(QLatin1String(k.name)).first, k.from);
        EXPECT_EQ(stated.value(QLatin1String(k.name)).second, k.to);
        const tax::PeriodWithEmployer p = tax::periodWithEmployer(k.doj, k.dor, c.fyStart, c.fyEnd);
        EXPECT_EQ(p.from, k.from);
        EXPECT_EQ(p.to, k.to);
    }
}

// Every provision the certificate cites is numbered by the Act of its year: the Income-tax Act,
// 1961 to 2025-26, the Income-tax Act, 2025 from 2026-27; the template itself cites none.
TEST_P(TaxYearReportTest, Form130CitesTheActOfItsYearThroughout)
{
    struct Case {
        int year;
        std::vector<const char*> cited, never;
    };
    const Case cases[] = {
        {2025,
         {"section 17(1)", "section 17(2) (as per Form No. 12BA", "section 10", "section 10(13A)", "section 16", "section 16(ia)", "Chapter VI-A",
          "sections 80C, 80CCC and 80CCD(1)", "section 80CCD(2)", "section 89"},
         {"Chapter VIII", "section 157", "Schedule III", "section 123", "Form No. 123"}},
        {2026,
         {"section 16", "section 17 (as per Form No. 123", "section 11", "Schedule III", "section 19", "Chapter VIII", "section 123",
          "section 124(1)", "section 124(3)", "section 153", "section 157"},
         {"17(1)", "17(2)", "17(3)", "10(13A)", "16(ia)", "16(iii)", "VI-A", "80C", "80CCD", "80D", "80TT", "section 89", "section 10",
          "12BA", "87A", "192", "115BAC", "Form No. 16", "Assessment", "1961"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.year);
        const int a = employee(QStringLiteral("Asha %1").arg(k.year), QDate(1980, 5, 10), QDate(2020, 1, 1), QDate(k.year, 6, 30));
        record(a, k.year * 10000 + k.year + 1);
        for (int m = 4; m <= 6; ++m)
            month(a, QDate(k.year, m, 1), 50000, 20000, 40000, 10000);
        const tax::RunResult run = this->run(context(k.year), QDate(k.year, 6, 1), {a});
        ASSERT_EQ(run.status, tax::RunStatus::Done) << run.message.toStdString();
        const reports::ReportJob j = tax::form16Job(context(k.year), run.runKey, {a}, QDate(k.year, 6, 1), QStringLiteral("31/05/2027"), false);
        QStringList printed;
        for (auto it = j.formulas.begin(); it != j.formulas.end(); ++it)
            printed << it.value().toString();
        const QString all = printed.join(QLatin1Char('\n'));
        for (const char* c : k.cited)
            EXPECT_TRUE(all.contains(QLatin1String(c))) << c;
        for (const char* n : k.never)
            EXPECT_FALSE(all.contains(QLatin1String(n))) << n;
    }
    // The fixed texts of the template cite no provision: every citation comes from the year's names.
    QFile file(QStringLiteral(ZORV_SOURCE_DIR "/reports/templates/FORM16.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject tpl = QJsonDocument::fromJson(file.readAll()).object();
    QStringList texts;
    const std::function<void(const QJsonValue&)> walk = [&](const QJsonValue& v) {
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            if (o.value(QLatin1String("type")).toString() == QLatin1String("text"))
                texts << o.value(QLatin1String("text")).toString();
            for (const QJsonValue& x : o)
                walk(x);
        } else if (v.isArray()) {
            for (const QJsonValue& x : v.toArray())
                walk(x);
        }
    };
    walk(tpl.value(QLatin1String("groups")));
    walk(tpl.value(QLatin1String("detail")));
    static const QRegularExpression citation(QStringLiteral("u/s|section|[0-9]+\\([0-9a-z]+\\)|80[A-Z]|VI-A|12BA"));
    for (const QString& t : texts)
        EXPECT_FALSE(citation.match(t).hasMatch()) << t.toStdString();
}

// The income lines of the certificate and the computation sheet are those the gross total income
// was made of: a loss from house property within the year's limit of two lakh, other income not
// below nothing; they add up to the gross total income.
TEST_P(TaxYearReportTest, IncomeLinesAddUpToTheGrossTotalIncome)
{
    const payroll::PayrollContext c = context(2025);
    const int a = employee(QStringLiteral("Asha"), QDate(1980, 5, 10), QDate(2020, 1, 1), QDate(2025, 6, 30));
    record(a, c.fyId, QStringLiteral("OLD"));
    db().exec(QStringLiteral("UPDATE FORM16 SET HOUSE_INCOME = -300000, OTHER_INCOME = -5000 WHERE EMP_ID = ?"), {a});
    for (int m = 4; m <= 6; ++m)
        month(a, QDate(2025, m, 1), 50000, 20000, 40000, 0);
    const tax::RunResult run = this->run(c, QDate(2025, 6, 1), {a});
    ASSERT_EQ(run.status, tax::RunStatus::Done) << run.message.toStdString();
    // 3,30,000 less 50,000 and 600 of tax on employment: 2,79,400; the loss set off up to 2,00,000.
    EXPECT_DOUBLE_EQ(f16(a, "GTI", c.fyId), 79400);
    const reports::ReportJob f = tax::form16Job(c, run.runKey, {a}, QDate(2025, 6, 1), QStringLiteral("15/06/2026"), false);
    QSqlQuery q = db().execQuery(f.sql, f.params, true);
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("CHARGEABLE")).toDouble(), 279400);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("HOUSE_INCOME")).toDouble(), -200000);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("OTHER_INCOME")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("CHARGEABLE")).toDouble() + q.value(QStringLiteral("HOUSE_INCOME")).toDouble()
                         + q.value(QStringLiteral("OTHER_INCOME")).toDouble(),
                     q.value(QStringLiteral("GTI")).toDouble());
    const reports::ReportJob sheet = tax::computationJob(c, run.runKey, {a}, QDate(2025, 6, 1), false);
    QSqlQuery r = db().execQuery(sheet.sql, sheet.params, true);
    ASSERT_TRUE(r.next());
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("HOUSE_INCOME")).toDouble(), -200000);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("OTHER_INCOME")).toDouble(), 0);
}

// Form No. 123 (12BA) carries what the form asks: the employer's name, address and TAN, the
// employee's name, designation and PAN, the year, the perquisites with profits in lieu of salary
// cited by the Act of the year, the tax of the year, and the declaration signed and dated; and no
// sentence of ours.
TEST_P(TaxYearReportTest, Form123CarriesTheFieldsOfTheForm)
{
    db().exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('DESIG', 'Senior Accountant', '')"));
    const int desig = db().scalar(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = 'DESIG'")).toInt();
    db().exec(QStringLiteral("UPDATE LOCATION SET TAN_NO = 'PNEL54321A', ADDRESS = 'Plot 4, Bhosari MIDC', PIN_NO = '411026' WHERE LOCATION = 'Pune'"));
    for (const auto& [srno, name] : {std::pair{1, "Accommodation"}, std::pair{18, "Total value of perquisites"},
                                     std::pair{19, "Total value of Profits in lieu of salary as per 17(3)"}})
        db().exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE, SRNO) VALUES ('PERK12BA', ?, '', ?)"),
                  {QString::fromLatin1(name), srno});
    struct Case {
        int year;
        const char *form, *profits, *deducted, *employer;
    };
    const Case cases[] = {
        {2025, "FORM NO. 12BA", "Total value of profits in lieu of salary as per section 17(3)",
         "(a) Tax deducted from salary of the employee under section 192(1)", "(b) Tax paid by employer on behalf of the employee under section 192(1A)"},
        {2026, "FORM NO. 123", "Total value of profits in lieu of salary as per section 18",
         "(a) Tax deducted from salary of the employee under section 392(1)", "(b) Tax paid by employer on behalf of the employee under section 392(2)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.year);
        const payroll::PayrollContext c = context(k.year);
        const int a = employee(QStringLiteral("Asha %1").arg(k.year), QDate(1980, 5, 10));
        db().exec(QStringLiteral("UPDATE EMP SET DESIG = ? WHERE EMP_ID = ?"), {desig, a});
        record(a, c.fyId, QStringLiteral("NEW"));
        db().exec(QStringLiteral("UPDATE FORM16 SET TAMOUNT = 960000, TDS_DED = 45000, TAX_EMPLR = 5000 WHERE EMP_ID = ?"), {a});
        db().exec(QStringLiteral("INSERT INTO FORM12BA (FY_ID, EMP_ID, SRNO, HEAD, GAMOUNT, EAMOUNT, TAMOUNT) VALUES (?, ?, 19, "
                                 "'Total value of Profits in lieu of salary as per 17(3)', 25000, 0, 25000)"),
                  {c.fyId, a});
        const reports::ReportJob j = tax::form12baJob(c, {a}, QStringLiteral("15/06/2027"));
        EXPECT_EQ(j.formulas.value(QStringLiteral("MFORM_NAME")).toString(), QLatin1String(k.form));
        EXPECT_EQ(j.formulas.value(QStringLiteral("MCOMPANY")).toString(), QStringLiteral("Zorv Test Industries Private Limited"));
        EXPECT_EQ(j.formulas.value(QStringLiteral("MEXECUTIVE")).toString(), QStringLiteral("Meera Joshi"));
        EXPECT_EQ(j.formulas.value(QStringLiteral("MEDESIG")).toString(), QStringLiteral("Finance Head"));
        EXPECT_EQ(j.formulas.value(QStringLiteral("MDATE")).toString(), QStringLiteral("15/06/2027"));
        EXPECT_EQ(j.formulas.value(QStringLiteral("MCAP_TAX_DEDUCTED")).toString(), QLatin1String(k.deducted));
        EXPECT_EQ(j.formulas.value(QStringLiteral("MCAP_TAX_EMPLOYER")).toString(), QLatin1String(k.employer));
        EXPECT_TRUE(j.formulas.value(QStringLiteral("MDECLARATION")).toString().contains(QStringLiteral("in accordance with section 17 and rules")));
        QSqlQuery q = db().execQuery(j.sql, j.params, true);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(QStringLiteral("DEDUCTOR_TAN")).toString(), QStringLiteral("PNEL54321A"));
        EXPECT_EQ(q.value(QStringLiteral("DEDUCTOR_ADDRESS")).toString(), QStringLiteral("Plot 4, Bhosari MIDC - 411026"));
        EXPECT_EQ(q.value(QStringLiteral("DESIG_NAME")).toString(), QStringLiteral("Senior Accountant"));
        EXPECT_EQ(q.value(QStringLiteral("DIRECTOR_YN")).toString(), QStringLiteral("No"));
        EXPECT_EQ(q.value(QStringLiteral("PAN_NO")).toString(), QStringLiteral("ABCPE1234F"));
        EXPECT_EQ(q.value(QStringLiteral("HEAD")).toString(), QLatin1String(k.profits));
        EXPECT_DOUBLE_EQ(q.value(QStringLiteral("SALARY_OTHER")).toDouble(), 960000);
        EXPECT_DOUBLE_EQ(q.value(QStringLiteral("TAX_PAID")).toDouble(), 50000);
        EXPECT_FALSE(q.next()) << "one line, one statement";
        EXPECT_EQ(tax::form12baJob(c, {a}, QStringLiteral("31/02/2027")).formulas.value(QStringLiteral("MDATE")).toString(),
                  QStringLiteral("31/02/2027"));   // as typed
    }
    // No explanatory sentence of ours on the form.
    QFile file(QStringLiteral(ZORV_SOURCE_DIR "/reports/templates/FORM12BA.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString tpl = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(tpl.contains(QStringLiteral("not added again")));
    EXPECT_FALSE(tpl.contains(QStringLiteral("17(3)")));
    EXPECT_FALSE(tpl.contains(QStringLiteral("192")));
}

ZORV_INSTANTIATE_BACKENDS(TaxYearReportTest);

} // namespace
