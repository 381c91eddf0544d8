#include "ui/formregistry.h"
#include "core/logincontext.h"
#include "ui/masterhelpers.h"
#include "core/payrollcontextbuilder.h"
#include "platform/paths/paths.h"
#include "outputs/forms/reportf.h"
#include "outputs/forms/reportrequests.h"
#include "reports/render/reportrender.h"
#include "reports/salaryslip.h"
#include "tax/form16/signing.h"
#include "tax/forms/taxforms.h"
#include "tax/taxoutput.h"
#include "tax/taxreports.h"
#include "tax/taxrun.h"
#include "foundation/context/settingnumbers.h"
#include "ui/statuspanel.h"
#include "ui/uiservices.h"
#include "tests/masters/mastersfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::test;

namespace {

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Pages and the form as PNG files for a look, when ZORV_TAX_SHOTS names a folder.
void shots(const QString& pdf, const char* name)
{
    const QString dir = qEnvironmentVariable("ZORV_TAX_SHOTS");
    if (dir.isEmpty())
        return;
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf,
                                                   QDir(dir).filePath(QString::fromLatin1(name))});
}

class TaxFormsTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        publishLoginSession();
    }
    void TearDown() override
    {
        UiServices::current().sessions().publish(std::make_shared<Session>());
        MastersTest::TearDown();
    }
    int head(const QString& name, const QString& ed, int taxable, const QString& nature)
    {
        const QVariant found = db().scalar(QStringLiteral("SELECT ID FROM EDPS WHERE EDPS = ?"), {name});
        const int id = found.isNull() ? int(db().insert(QStringLiteral("INSERT INTO EDPS (EDPS) VALUES (?)"), {name})) : found.toInt();
        db().exec(QStringLiteral("UPDATE EDPS SET E_D = ?, SALARY_TYPE = ?, TAXABLE = ?, EDPS_NATURE = ?, TAX1 = 0 WHERE ID = ?"),
                  {ed, ed, taxable, nature.isNull() ? QStringLiteral("") : nature, id});
        return id;
    }
    int employeeWithMonths(const QString& name, const QString& pan, double basic)
    {
        const int emp = int(addEmployee({{QStringLiteral("PAN_NO"), pan},
                                         {QStringLiteral("DOB"), QDate(1975, 8, 14)}, {QStringLiteral("DOJ"), QDate(2010, 4, 1)},
                                         {QStringLiteral("GENDER"), QStringLiteral("F")}, {QStringLiteral("CITY_TYPE"), QStringLiteral("M")}}));
        db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = ? WHERE EMP_ID = ?"), {name, emp});
        db().exec(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID) VALUES (20242025, ?)"), {emp});   // as the employee's save adds it
        const int b = head(QStringLiteral("Basic"), QStringLiteral("E"), 1, QStringLiteral("BASIC"));
        const int h = head(QStringLiteral("HRA"), QStringLiteral("E"), 1, QStringLiteral("HRA"));
        const int s = head(QStringLiteral("Special Allowance"), QStringLiteral("E"), 1, QString());
        const int t = head(QStringLiteral("TDS"), QStringLiteral("D"), 0, QString());
        for (int m = 4; m <= 6; ++m) {
            const QDate month(2024, m, 1);
            db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {emp, month});
            for (const auto& [headId, amount] : {std::pair{b, basic}, std::pair{h, basic * 0.4}, std::pair{s, basic * 0.6}, std::pair{t, basic * 0.2}})
                db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, AMOUNT, PAMOUNT) VALUES (?, ?, ?, 1, ?, ?)"),
                          {emp, month, headId, amount, amount});
        }
        return emp;
    }
    // The employee leaves on 30 June 2024, so June ends the year the certificate states.
    void leaveInJune(int emp) { db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 6, 30), emp}); }
};

// The tax year 2026-27 under the Income-tax Act, 2025: Form No. 130 and Form No. 123 rendered,
// read back with the new Act's numbering and none of the old one's.
TEST_P(TaxFormsTest, Form130AndForm123OfTheTaxYear2026CiteTheActOf2025)
{
    const int emp = int(addEmployee({{QStringLiteral("PAN_NO"), QStringLiteral("ABCPL1234K")}, {QStringLiteral("DOB"), QDate(1975, 8, 14)},
                                     {QStringLiteral("DOJ"), QDate(2010, 4, 1)}, {QStringLiteral("DOR"), QDate(2026, 6, 30)},
                                     {QStringLiteral("GENDER"), QStringLiteral("F")}, {QStringLiteral("CITY_TYPE"), QStringLiteral("M")}}));
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = ? WHERE EMP_ID = ?"), {QStringLiteral("Lakshmi Narayanan Venkataraman Subramaniam"), emp});
    db().exec(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID) VALUES (20262027, ?)"), {emp});
    db().exec(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME, PAN_NO, TAN_NO, PERSON, FATHER_NAME, DESIG, PLACE, ADD1) VALUES "
                             "('Zorv Test', 'AAACZ1234B', 'BLRZ01234C', 'Ravi Kumar', 'Mohan Kumar', 'Director', 'Bengaluru', '12 MG Road')"));
    const int b = head(QStringLiteral("Basic"), QStringLiteral("E"), 1, QStringLiteral("BASIC"));
    const int h = head(QStringLiteral("HRA"), QStringLiteral("E"), 1, QStringLiteral("HRA"));
    const int t = head(QStringLiteral("TDS"), QStringLiteral("D"), 0, QString());
    for (int m = 4; m <= 6; ++m) {
        const QDate month(2026, m, 1);
        db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {emp, month});
        for (const auto& [headId, amount] : {std::pair{b, 150000.0}, std::pair{h, 60000.0}, std::pair{t, 12000.0}})
            db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, AMOUNT, PAMOUNT) VALUES (?, ?, ?, 1, ?, ?)"),
                      {emp, month, headId, amount, amount});
    }
    payroll::PayrollContext pc = UiServices::current().session()->payroll;
    pc.fyStart = QDate(2026, 4, 1);
    pc.fyEnd = QDate(2027, 3, 31);
    pc.fyId = 20262027;
    pc.monthStart = QDate(2026, 6, 1);
    pc.monthEnd = QDate(2026, 6, 30);
    pc.cycles = payroll::salaryCycleTable(2026, {});
    tax::RunRequest req;
    req.reportMonth = QDate(2026, 6, 1);
    req.employeeIds = {emp};
    req.form16 = true;
    req.workstation = QStringLiteral("PC1");
    req.mayWrite = true;
    req.amountInWords = [](double v) { return QStringLiteral("Rupees %1 Only").arg(v, 0, 'f', 0); };
    const tax::RunResult run = tax::runTaxComputation(pc, tax::TaxTables::load(), req);
    ASSERT_EQ(run.status, tax::RunStatus::Done) << run.message.toStdString();

    const QString folder = QDir::tempPath() + QStringLiteral("/zorv-form130-") + QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(folder);
    const QString f130 = folder + QStringLiteral("/form130.pdf");
    renderTaxOutput(tax::form16Job(pc, run.runKey, {emp}, QDate(2026, 6, 1), QStringLiteral("15/07/2026"), false), f130);
    shots(f130, "form130");
    const QString text130 = pdfText(f130).simplified();
    for (const char* shown : {"FORM NO. 130", "Tax Year", "2026-2027", "Income-tax Act, 2025", "section 16", "section 19", "Schedule III",
                              "Chapter VIII", "section 157", "Form No. 123", "6,30,000.00",
                              "From 01/04/2026 To 30/06/2026"})
        EXPECT_TRUE(text130.contains(QLatin1String(shown))) << shown << "\n" << text130.toStdString();
    // She left on 30/06/2026: the period with the employer ends on that day, not with the year.
    for (const char* never : {"17(1)", "17(2)", "10(13A)", "16(ia)", "VI-A", "80C", "section 89", "87A", "12BA", "Assessment Year", "1961",
                              "31/03/2027"})
        EXPECT_FALSE(text130.contains(QLatin1String(never))) << never;

    tax::computeForm12BA(pc, {emp});
    const QString f123 = folder + QStringLiteral("/form123.pdf");
    renderTaxOutput(tax::form12baJob(pc, {emp}, QStringLiteral("15/07/2026")), f123);
    shots(f123, "form123");
    const QString text123 = pdfText(f123).simplified();
    for (const char* shown : {"FORM NO. 123", "BLRZ01234C", "12 MG Road", "Lakshmi Narayanan Venkataraman Subramaniam", "ABCPL1234K",
                              "7. Tax Year 2026-27", "profits in lieu of salary as per section 18", "under section 392(1)", "under section 392(2)",
                              "36,000.00", "Ravi Kumar", "Mohan Kumar", "15/07/2026"})
        EXPECT_TRUE(text123.contains(QLatin1String(shown))) << shown << "\n" << text123.toStdString();
    for (const char* never : {"17(3)", "192(1)", "rule 26A", "rule 3", "not added again", "Financial Year"})
        EXPECT_FALSE(text123.contains(QLatin1String(never))) << never;
    QDir(folder).removeRecursively();
}

TEST(Form16Date, ARealDateOrNothing)
{
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"15/06/2025", QStringLiteral("15/06/2025")}, {" 5/6/2025 ", QStringLiteral("05/06/2025")}, {"", QString()},
        {"//", QString()}, {"  /  /    ", QString()}, {"99/99/9999", std::nullopt}, {"29/02/2025", std::nullopt},
        {"/home/user/PrintReport/form16.pdf", std::nullopt}, {"2025-06-15", std::nullopt}, {"15/06/25", std::nullopt},
        // Only the days a payroll holds.
        {"31/12/9999", std::nullopt}, {"01/01/0001", std::nullopt}, {"31/12/1900", std::nullopt}, {"01/01/1901", QStringLiteral("01/01/1901")},
        {"31/12/2099", QStringLiteral("31/12/2099")}, {"01/01/2100", std::nullopt}};
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(tax::form16Date(QString::fromLatin1(typed)), expected) << typed;
    EXPECT_EQ(tax::form16DateMessage(QStringLiteral("99/99/9999")),
              QStringLiteral("\"99/99/9999\" is not a date. Enter the date to print on Form 16 as dd/mm/yyyy, for example 31/05/2025."));
}

// The reports form's own tax options run the computation and print through the catalogue.
class TaxReportsFormTest : public TaxFormsTest {
protected:
    void SetUp() override
    {
        TaxFormsTest::SetUp();
        if (IsSkipped())
            return;
        ctx().gCompanyName = QStringLiteral("Zorv Test");
        ctx().gFY_ID = 20242025;
        ctx().gPrintCompanyName = QStringLiteral("Rao's Engineering Works");
        ctx().gComputerName = QStringLiteral("DESK1");
        // Logged on as of the salary month's last day; the certificate's date offered is still today.
        ctx().gLoginDate = QStringLiteral("30/06/2024");
        publishLoginSession();
        registerTaxForms();
        setTextAsker([this](const QString& title, const QString& prompt, const QString& offered) -> std::optional<QString> {
            asked << title + QLatin1Char('|') + prompt + QLatin1Char('|') + offered;
            return dateAnswer;
        });
    }
    void TearDown() override
    {
        reports::REPORTF::unloadInstance();
        TaxFormsTest::TearDown();
    }
    reports::REPORTF& open(const char* item)
    {
        const reports::ReportMenuRequest* r = reports::reportMenuRequest(QString::fromLatin1(item));
        EXPECT_TRUE(r) << item;
        reports::runReportRequest(nullptr, *r);
        reports::REPORTF& f = reports::REPORTF::instance();
        f.MMONTH->setText(QStringLiteral("01/06/2024"));
        // A form opened again after a print closed it renders to the test's PDFs too.
        f.setOutput([this](const payroll::PayrollContext& x, const reports::ReportJob& job) {
            const reports::RenderResult r = reports::renderJobPdf(x, job, home().path() + QStringLiteral("out%1.pdf").arg(outputs.size()));
            outputs << (r.ok ? pdfText(r.file) : QStringLiteral("ERROR ") + r.error);
            if (r.ok)
                shots(r.file, job.templateName.toLatin1().constData());
        });
        return f;
    }
    // Prints the menu item's report for June 2024 with these employees picked.
    void print(const char* item, const QList<int>& ids)
    {
        reports::REPORTF& f = open(item);
        QList<reports::PickedItem> picks;
        for (int id : ids)
            picks << reports::PickedItem{id, db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {id}).toString()};
        f.setPicks(reports::PickList::Employee, picks);
        f.Print_Reports(reports::ReportMode::Print);
    }
    QStringList outputs;
    QStringList asked;
    std::optional<QString> dateAnswer;
};

// The reports form opened for the certificate is titled as the menu names it in the company's
// year: "Form-16" up to 2025-26, "Form 130" from 2026-27.
TEST_P(TaxReportsFormTest, TheCertificatesFormIsTitledAsTheYearNamesIt)
{
    EXPECT_EQ(open("Form16m").LTITLE->text(), QStringLiteral("Form-16"));
    auto later = std::make_shared<Session>(*UiServices::current().session());
    later->payroll.fyStart = QDate(2026, 4, 1);
    later->payroll.fyEnd = QDate(2027, 3, 31);
    UiServices::current().sessions().publish(later);
    EXPECT_EQ(open("Form16m").LTITLE->text(), QStringLiteral("Form 130"));
    EXPECT_EQ(open("Form16excelm").LTITLE->text(), QStringLiteral("Form 130 (Excel)"));
}

TEST_P(TaxReportsFormTest, OneEmployeesSheetWithSlipToATargetFile)
{
    const int emp = employeeWithMonths(QStringLiteral("Anil O'Brien"), QStringLiteral("ABCPA1234K"), 40000);
    employeeWithMonths(QStringLiteral("Bhavana Iyer"), QStringLiteral("ABCPB1234K"), 30000);
    db().exec(QStringLiteral("UPDATE EDPS SET PAYSLIP = 1"));
    const payroll::PayrollContext pc = payrollContext();
    const reports::ReportRequest request = reports::singleEmployeeSlipRequest(pc, emp, QDate(2024, 6, 1));
    const QString file = home().path() + QStringLiteral("mail.pdf");
    for (const auto kind : {tax::TaxReport::ComputationWithSlip, tax::TaxReport::Computation}) {
        renderTaxOutput(tax::taxReport(pc, request, kind), file);
        const QString text = pdfText(file).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("Anil O'Brien"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Bhavana Iyer")));
        EXPECT_EQ(text.contains(QStringLiteral("Net pay 72,000.00")), kind == tax::TaxReport::ComputationWithSlip);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WKSLIP")), 0);
    }
}

// A joiner of 15 June is paid 16 of June's 30 days: the slip under the computation sheet gives
// the month's days as the month's own slip does, not the days paid a second time.
TEST_P(TaxReportsFormTest, SlipUnderTheSheetGivesAJoinerTheMonthsDays)
{
    const int emp = employeeWithMonths(QStringLiteral("Anil O'Brien"), QStringLiteral("ABCPA1234K"), 40000);
    db().exec(QStringLiteral("UPDATE ATT SET WORK_DAYS = 16, PRINT_DAYS = 16, LOP = 0 WHERE EMP_ID = ? AND MONTH = ?"),
              {emp, QDate(2024, 6, 1)});
    db().exec(QStringLiteral("UPDATE EDPS SET PAYSLIP = 1"));
    const payroll::PayrollContext pc = payrollContext();
    const QString file = home().path() + QStringLiteral("joiner.pdf");
    renderTaxOutput(tax::taxReport(pc, reports::singleEmployeeSlipRequest(pc, emp, QDate(2024, 6, 1)), tax::TaxReport::ComputationWithSlip),
                    file);
    const QString text = pdfText(file).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Days in month 30 Days paid 16 Loss of pay 0"))) << text.toStdString();
}

TEST_P(TaxReportsFormTest, SlipWithComputationNeedsAnEmployeeAndTheAnnexureFollows)
{
    const int emp = employeeWithMonths(QStringLiteral("Anil O'Brien"), QStringLiteral("ABCPA1234K"), 40000);
    db().exec(QStringLiteral("UPDATE EDPS SET PAYSLIP = 1"));
    for (int m : {6, 4, 5})
        db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (20242025, ?, ?, ?, 'M')"),
                  {emp, QDate(2024, m, 1), 20000 + m * 10});

    reports::REPORTF& f = open("COMPUTATIONWITHSALARYSLIPM");
    f.Print_Reports(reports::ReportMode::Print);
    EXPECT_EQ(messages.last(), QStringLiteral("Please Select Single Employee Then Try to print..."));
    EXPECT_TRUE(outputs.isEmpty());

    f.setPicks(reports::PickList::Employee, {{emp, QStringLiteral("Anil O'Brien")}});
    f.CHRA_ANEXTURE->setChecked(true);
    f.Print_Reports(reports::ReportMode::Print);
    ASSERT_EQ(outputs.size(), 2) << messages.texts().join(QLatin1Char('|')).toStdString() << outputs.join(QLatin1Char('|')).toStdString();
    const QString sheet = outputs.at(0);
    EXPECT_TRUE(sheet.contains(QStringLiteral("Rao's Engineering Works"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("Salary slip for the month of June - 2024")));
    EXPECT_TRUE(sheet.simplified().contains(QStringLiteral("Net pay 72,000.00")));
    const QString annexure = outputs.at(1);
    EXPECT_TRUE(annexure.contains(QStringLiteral("HRA Anexture"))) << annexure.toStdString();
    EXPECT_TRUE(annexure.contains(QStringLiteral("Rao's Engineering Works")));
    const qsizetype apr = annexure.indexOf(QStringLiteral("20,040.00")), may = annexure.indexOf(QStringLiteral("20,050.00")),
                    jun = annexure.indexOf(QStringLiteral("20,060.00"));
    EXPECT_TRUE(apr >= 0 && apr < may && may < jun) << annexure.toStdString();
    EXPECT_TRUE(annexure.simplified().contains(QStringLiteral("Total 60,150.00")));
}

TEST_P(TaxReportsFormTest, ComputationAndForm16OptionsRunTheTaxComputation)
{
    const int emp = employeeWithMonths(QStringLiteral("Anil O'Brien"), QStringLiteral("ABCPA1234K"), 40000);
    reports::registerReportForms();
    for (const char* item : {"Computationm", "COMPUTATIONWITHSALARYSLIPM", "Form16m"})
        EXPECT_TRUE(FormRegistry::hasAction(QString::fromLatin1(item))) << item;

    // The annexure without a picked employee is refused after the sheet; then the reports form closes.
    reports::REPORTF& f = open("Computationm");
    f.CHRA_ANEXTURE->setChecked(true);
    QPointer<reports::REPORTF> shown(&f);
    f.Print_Reports(reports::ReportMode::Print);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown);
    ASSERT_EQ(outputs.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(outputs.at(0).contains(QStringLiteral("Anil O'Brien"))) << outputs.at(0).toStdString();
    EXPECT_FALSE(outputs.at(0).contains(QStringLiteral("Salary slip for the month")));
    EXPECT_EQ(messages.last(), QStringLiteral("Please Select Employee Name then try to print hra anexture..."));
    EXPECT_GT(db().scalar(QStringLiteral("SELECT TOT_TDS FROM FORM16 WHERE EMP_ID = ?"), {emp}).toDouble(), 0);

    // Form 16 states a whole year: the employee leaves in June, so June ends his.
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 6, 30), emp});
    outputs.clear();
    reports::REPORTF& g = open("Form16m");
    EXPECT_TRUE(g.cmbPartAB->isVisible());
    EXPECT_EQ(g.cmbPartAB->currentText(), QStringLiteral("Part A & B"));
    if (const QString dir = qEnvironmentVariable("ZORV_TAX_SHOTS"); !dir.isEmpty())
        g.grab().save(QDir(dir).filePath(QStringLiteral("reportf-form16.png")));
    // Each print of Part B alone on a newly opened form (the form closes after each).
    const auto printPartB = [&] {
        reports::REPORTF& h = open("Form16m");
        h.setPicks(reports::PickList::Employee, {{emp, QStringLiteral("Anil O'Brien")}});
        h.cmbPartAB->setCurrentIndex(1);
        h.Print_Reports(reports::ReportMode::Print);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    dateAnswer = QStringLiteral("31/03/2025");
    const QStringList today = daysOf(printPartB, QStringLiteral("dd/MM/yyyy"));
    ASSERT_EQ(outputs.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(outputs.at(0).contains(QStringLiteral("PART B (Annexure)"))) << outputs.at(0).toStdString();
    EXPECT_FALSE(outputs.at(0).contains(QStringLiteral("PART A")));
    EXPECT_TRUE(outputs.at(0).contains(QStringLiteral("Anil O'Brien")));
    // The date offered is today's, not the log-on date.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(today.contains(asked.at(0).section(QLatin1Char('|'), 2))) << asked.at(0).toStdString();
    EXPECT_EQ(asked.at(0).section(QLatin1Char('|'), 0, 1), QStringLiteral("Date|Enter Date:"));
    EXPECT_TRUE(outputs.at(0).simplified().contains(QStringLiteral("Date 31/03/2025")));
    // Cancelled: no date on the certificate, and the next print asks again.
    dateAnswer.reset();
    printPartB();
    ASSERT_EQ(outputs.size(), 2);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_FALSE(outputs.at(1).simplified().contains(QStringLiteral("Date 31/03/2025")));
    for (const QString& day : today)
        EXPECT_FALSE(outputs.at(1).simplified().contains(QStringLiteral("Date ") + day));
    EXPECT_TRUE(outputs.at(1).contains(QStringLiteral("PART B (Annexure)")));
    // The answer is printed as it was typed, a date or not.
    const QStringList typedAnswers{QStringLiteral("5/6/2025"), QStringLiteral("end of June")};
    for (const QString& typed : typedAnswers) {
        dateAnswer = typed;
        const qsizetype before = outputs.size();
        printPartB();
        ASSERT_EQ(outputs.size(), before + 1) << typed.toStdString() << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(outputs.last().simplified().contains(QStringLiteral("Date ") + typed)) << outputs.last().toStdString();
    }

    // The part choice is offered only with Form 16 and starts at both parts.
    EXPECT_FALSE(open("Computationm").cmbPartAB->isVisible());
    EXPECT_EQ(open("Form16m").cmbPartAB->currentIndex(), 0);
}

TEST_P(TaxReportsFormTest, ComputationSheetForm16And12BARenderedAndReadBack)
{
    const QString name = QStringLiteral("Lakshmi Narayanan Venkataraman Subramaniam");
    const int emp = employeeWithMonths(name, QStringLiteral("ABCPL1234K"), 250000);
    db().exec(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME, PAN_NO, TAN_NO, PERSON, DESIG, PLACE, ADD1) VALUES "
                             "('Zorv Test', 'AAACZ1234B', 'BLRZ01234C', 'Ravi Kumar', 'Director', 'Bengaluru', '12 MG Road')"));
    print("Computationm", {emp});
    ASSERT_EQ(outputs.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    const QString sheet = outputs.at(0);
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("Computation Sheet For The Financial Year +2024-2025")))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(name));
    // 250000 basic, 100000 HRA, 150000 special a month for twelve months: 60 lakh; new regime.
    EXPECT_TRUE(sheet.contains(QStringLiteral("60,00,000.00"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("59,25,000.00"))); // taxable income after the standard deduction
    EXPECT_TRUE(sheet.contains(QStringLiteral("New (section 115BAC)")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("Jun 2024")));

    // Under the company's name its address; with one location picked that has one, the location's.
    ctx().gCompanyAddress = QStringLiteral("7 Cubbon Road, Bengaluru");
    publishLoginSession();
    outputs.clear();
    print("Computationm", {emp});
    ASSERT_EQ(outputs.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(outputs.at(0).contains(QStringLiteral("7 Cubbon Road, Bengaluru"))) << outputs.at(0).toStdString();
    const qint64 loc = db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, ADDRESS) VALUES ('Works', '9 Peenya Estate')"), {});
    db().exec(QStringLiteral("UPDATE EMP SET LOCATION = ? WHERE EMP_ID = ?"), {loc, emp});
    outputs.clear();
    reports::REPORTF& byLocation = open("Computationm");
    byLocation.setPicks(reports::PickList::Employee, {{emp, name}});
    byLocation.setPicks(reports::PickList::Location, {{int(loc), QStringLiteral("Works")}});
    byLocation.Print_Reports(reports::ReportMode::Print);
    ASSERT_EQ(outputs.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(outputs.at(0).contains(QStringLiteral("9 Peenya Estate"))) << outputs.at(0).toStdString();
    EXPECT_FALSE(outputs.at(0).contains(QStringLiteral("7 Cubbon Road")));

    // In June the year goes on: the certificate of the year is refused, naming her.
    outputs.clear();
    dateAnswer = QStringLiteral("31/03/2025");
    print("Form16m", {emp});
    EXPECT_TRUE(outputs.isEmpty());
    EXPECT_TRUE(messages.last().contains(name)) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Form No. 16"))) << messages.last().toStdString();
    leaveInJune(emp);
    print("Form16m", {emp});
    ASSERT_EQ(outputs.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    const QString f16 = outputs.at(0);
    EXPECT_EQ(f16.count(QLatin1Char('\f')), 1) << "one page per employee";
    EXPECT_TRUE(f16.contains(QStringLiteral("FORM NO. 16")));
    EXPECT_TRUE(f16.contains(QStringLiteral("PART A")));
    EXPECT_TRUE(f16.contains(QStringLiteral("ABCPL1234K")));
    EXPECT_TRUE(f16.contains(QStringLiteral("BLRZ01234C")));
    EXPECT_TRUE(f16.contains(QStringLiteral("2025-2026")));              // assessment year
    EXPECT_TRUE(f16.contains(QStringLiteral("Ravi Kumar")));
    EXPECT_TRUE(f16.contains(QStringLiteral("1,50,000.00")));            // tax deducted in the first quarter

    // The statement goes to the report window, as every report does; nothing is opened.
    outputs.clear();
    print("Form12BAm", {emp});
    EXPECT_TRUE(services.openedFiles().isEmpty());
    ASSERT_EQ(outputs.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    const QString statement = outputs.at(0);
    EXPECT_TRUE(statement.contains(QStringLiteral("FORM NO. 12BA"))) << statement.toStdString();
    EXPECT_TRUE(statement.contains(QStringLiteral("Total value of perquisites")));
}

TEST_P(TaxReportsFormTest, Form16ForSigningGoesToThePrivateFolderAndAMissingSignerIsNamed)
{
    const int emp = employeeWithMonths(QStringLiteral("Anil O'Brien"), QStringLiteral("ABCPA1234K"), 40000);
    leaveInJune(emp);
    dateAnswer = QStringLiteral("31/03/2025");
    reports::REPORTF& f = open("Form16m");
    f.OForm16PDFDG->setChecked(true);
    f.setPicks(reports::PickList::Employee, {{emp, QStringLiteral("Anil O'Brien")}});
    f.Print_Reports(reports::ReportMode::Print);
    const QString folder = tax::form16::unsignedFolder();
    const QStringList pdfs = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pdfs.first(), QStringLiteral("ABCPA1234K_Anil OBrien.pdf"));
    EXPECT_TRUE(pdfText(QDir(folder).filePath(pdfs.first())).contains(QStringLiteral("FORM NO. 16")));
    EXPECT_TRUE(messages.last().endsWith(QStringLiteral(" Not Found..."))) << messages.last().toStdString();
    EXPECT_EQ(QFile::permissions(folder) & (QFile::ReadOther | QFile::ReadGroup | QFile::ExeOther), QFile::Permissions());

    // Printed again with "MULTIPLE" ticked, which keeps the folder: the certificate replaces its
    // earlier file.
    QFile mark(QDir(folder).filePath(pdfs.first()));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.write("earlier");
    mark.close();
    f.CMULT_DIGITAL->setChecked(true);
    f.Print_Reports(reports::ReportMode::Print);
    f.CMULT_DIGITAL->setChecked(false);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files), QStringList{QStringLiteral("ABCPA1234K_Anil OBrien.pdf")});
    EXPECT_TRUE(pdfText(QDir(folder).filePath(pdfs.first())).contains(QStringLiteral("FORM NO. 16")));
}

TEST_P(TaxReportsFormTest, AUserWithoutTheRightCannotRunIt)
{
    const int emp = employeeWithMonths(QStringLiteral("Asha"), QStringLiteral("ABCPA1234K"), 40000);
    logOnClerk(QString::fromLatin1(kTaxRightItem), true, true, true); // no print right
    logOnClerk(QStringLiteral("Computationm"), true, true, true);
    publishLoginSession();
    print("Computationm", {emp});
    EXPECT_TRUE(outputs.isEmpty());
    EXPECT_FALSE(messages.texts().isEmpty());
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE EMP_ID = ? AND TOT_TDS > 0"), {emp}).toDouble(), 0);
}

// The run counts its two passes in the main window's status bar, "P1:" then "P2:" employee by
// employee, and puts the panel's text back when it ends, the reports form's run and the shared one
// for other screens alike.
TEST_P(TaxReportsFormTest, TheRunCountsItsPassesInTheStatusBarAndPutsItsTextBack)
{
    const int emp = employeeWithMonths(QStringLiteral("Asha"), QStringLiteral("ABCPA1234K"), 40000);
    const int other = employeeWithMonths(QStringLiteral("Bhavana Iyer"), QStringLiteral("ABCPB1234K"), 30000);
    QString panel = QStringLiteral("Ready");
    QStringList shown;
    statusPanel() = StatusPanel{[&] { return panel; }, [&](const QString& text) {
                                    panel = text;
                                    shown << text;
                                }};
    const auto restore = qScopeGuard([] { statusPanel() = StatusPanel(); });
    print("Computationm", {emp, other});
    ASSERT_EQ(outputs.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    // Each employee has three months of three taxable earnings (nine income rows) and of four
    // salary lines (twelve rows): a pass counts the row its employee's rows start at.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("P1:  1/18"), QStringLiteral("P2:  1/24"), QStringLiteral("P1:  10/18"), QStringLiteral("P2:  13/24"),
                                  QStringLiteral("Ready")}));
    EXPECT_EQ(panel, QStringLiteral("Ready"));

    shown.clear();
    ASSERT_TRUE(Compute_TDS_For_Employees(QDate(2024, 6, 1), {emp}));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("P1:  1/9"), QStringLiteral("P2:  1/12"), QStringLiteral("Ready")}));
}

// The shared run for other screens works under the hourglass; run as Form 16 runs (the fourth
// quarter's TDS statement asks for it so), it leaves the previous employer's salary out unless
// setting 65 is "Y". The year: 40,000 + 16,000 + 24,000 a month, paid April to June and estimated
// for July to March, 9,60,000; the previous employer paid 1,00,000.
TEST_P(TaxReportsFormTest, TheSharedRunIsBusyAndRunsAsForm16WhenAsked)
{
    const int emp = employeeWithMonths(QStringLiteral("Asha"), QStringLiteral("ABCPA1234K"), 40000);
    db().exec(QStringLiteral("UPDATE FORM16 SET EX_INCOME = 100000, EX_TAXABLE = 100000 WHERE EMP_ID = ?"), {emp});
    QString panel;
    QList<bool> busy;
    statusPanel() = StatusPanel{[&] { return panel; }, [&](const QString& text) {
                                    panel = text;
                                    busy << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
                                }};
    const auto restore = qScopeGuard([] { statusPanel() = StatusPanel(); });
    const struct {
        bool form16;
        const char* setting65;
        double gross;
    } cases[] = {
        {false, "", 1060000},
        {true, "", 960000},
        {true, "y", 1060000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form16);
        SCOPED_TRACE(c.setting65);
        ctx().setSetting(Setting::ExEmployerIncomeRequiredInForm16YN, QString::fromLatin1(c.setting65));
        publishLoginSession();
        busy.clear();
        ASSERT_TRUE(Compute_TDS_For_Employees(QDate(2024, 6, 1), {emp}, c.form16)) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT GAMOUNT FROM FORM16 WHERE EMP_ID = ?"), {emp}).toDouble(), 960000);
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT GGROSS_SALARY FROM FORM16 WHERE EMP_ID = ?"), {emp}).toDouble(), c.gross);
        ASSERT_FALSE(busy.isEmpty());
        EXPECT_FALSE(busy.contains(false));
        EXPECT_FALSE(QApplication::overrideCursor());
    }
}

// A failure of the shared run is told in the standard error box of the reports form's run, and the
// caller goes on; the status bar gets its text back.
TEST_P(TaxReportsFormTest, TheSharedRunsFailureIsToldInTheStandardErrorBox)
{
    const int emp = employeeWithMonths(QStringLiteral("Asha"), QStringLiteral("ABCPA1234K"), 40000);
    db().exec(QStringLiteral("ALTER TABLE WKCOMPUTE RENAME TO WKCOMPUTE_GONE"));
    QString panel = QStringLiteral("Ready");
    statusPanel() = StatusPanel{[&] { return panel; }, [&](const QString& text) { panel = text; }};
    const auto restore = qScopeGuard([] { statusPanel() = StatusPanel(); });
    messages.clear();
    bool computed = true;
    EXPECT_NO_THROW(computed = Compute_TDS_For_Employees(QDate(2024, 6, 1), {emp}));
    EXPECT_FALSE(computed);
    ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Error);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("REPORTF"))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Computation_Form16"))) << messages.last().toStdString();
    EXPECT_EQ(panel, QStringLiteral("Ready"));
    EXPECT_FALSE(QApplication::overrideCursor());
}

// The run's refusals are told in information boxes and nothing prints: a report month nobody
// was paid in, then a year without any income-tax record (the month is looked at first). A
// warning of an employee is a critical box, in the reports form's runs and in the shared one.
TEST_P(TaxReportsFormTest, TheRunsRefusalsAreToldAndItsWarningsShown)
{
    const int emp = employeeWithMonths(QStringLiteral("Asha"), QStringLiteral("ABCPA1234K"), 40000);
    db().exec(QStringLiteral("DELETE FROM FORM16"));
    const struct {
        const char* month;
        QDate day;
        const char* told;
    } cases[] = {
        {"01/07/2024", QDate(2024, 7, 1), "Record Not Found in Attendance File..."},
        {"01/06/2024", QDate(2024, 6, 1), "Record Not Found in Form16 File...Please Contact Your Administrator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        messages.clear();
        reports::REPORTF& f = open("Computationm");
        f.MMONTH->setText(QString::fromLatin1(c.month));
        f.setPicks(reports::PickList::Employee, {{emp, QStringLiteral("Asha")}});
        f.Print_Reports(reports::ReportMode::Print);
        EXPECT_TRUE(outputs.isEmpty());
        ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages.entries().front().kind, MessageSink::Kind::Information);
        EXPECT_EQ(messages.last(), QLatin1String(c.told));
        EXPECT_FALSE(Compute_TDS_For_Employees(c.day, {emp}));
        EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Information);
        EXPECT_EQ(messages.last(), QLatin1String(c.told));
    }

    db().exec(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID, EX_PF, TAX_REGIME) VALUES (20242025, ?, 21600, 'OLD')"), {emp});
    const QString warning = QStringLiteral("Please Create Investment Head With Name [Deduction Previous Employer] Because Previous Employer pf Amount > 0");
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        messages.clear();
        if (shared)
            EXPECT_TRUE(Compute_TDS_For_Employees(QDate(2024, 6, 1), {emp}));
        else
            print("Computationm", {emp});
        EXPECT_EQ(outputs.size(), 1);
        ASSERT_FALSE(messages.entries().empty());
        EXPECT_EQ(messages.entries().front().kind, MessageSink::Kind::Critical);
        EXPECT_EQ(messages.entries().front().text, warning);
    }
}

TEST_P(TaxReportsFormTest, ComputationWithTheMonthsSalarySlipAndWithout)
{
    const int emp = employeeWithMonths(QStringLiteral("Anil O'Brien"), QStringLiteral("ABCPA1234K"), 40000);
    employeeWithMonths(QStringLiteral("Bhavana Iyer"), QStringLiteral("ABCPB1234K"), 30000);
    // An ESIC deduction that came to nothing in June, after TDS in payslip order.
    const int esic = head(QStringLiteral("ESIC"), QStringLiteral("D"), 0, QString());
    db().exec(QStringLiteral("UPDATE EDPS SET SRNO = 9 WHERE ID = ?"), {esic});
    db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, AMOUNT, PAMOUNT) VALUES (?, ?, ?, 1, 0, 0)"),
              {emp, QDate(2024, 6, 1), esic});
    db().exec(QStringLiteral("UPDATE EDPS SET PAYSLIP = 1"));
    // June differs from the other months, so the slip is seen to be June's.
    db().exec(QStringLiteral("UPDATE ATTS SET PAMOUNT = 41000 WHERE EMP_ID = ? AND PAMOUNT = 40000 AND MONTH = ?"), {emp, QDate(2024, 6, 1)});
    ctx().gPrintCompanyName = QStringLiteral("D'Souza & Sons");
    publishLoginSession();

    print("COMPUTATIONWITHSALARYSLIPM", {emp});
    ASSERT_EQ(outputs.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    const QString withSlip = outputs.at(0);
    EXPECT_TRUE(withSlip.contains(QStringLiteral("D'Souza & Sons"))) << withSlip.toStdString();
    EXPECT_TRUE(withSlip.contains(QRegularExpression(QStringLiteral("Computation Sheet For The Financial Year +2024-2025"))));
    EXPECT_TRUE(withSlip.contains(QStringLiteral("Salary slip for the month of June - 2024")));
    const QString lines = withSlip.simplified();
    EXPECT_TRUE(lines.contains(QStringLiteral("Basic 41,000.00 TDS 8,000.00"))) << withSlip.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("HRA 16,000.00 ESIC 0.00"))) << withSlip.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Total earnings 81,000.00 Total deductions 8,000.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Net pay 73,000.00")));
    EXPECT_TRUE(withSlip.contains(QStringLiteral("Rupees Seventy Three Thousand Only")));
    EXPECT_FALSE(withSlip.contains(QStringLiteral("Bhavana Iyer")));
    EXPECT_FALSE(withSlip.contains(QStringLiteral("30,000.00")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WKSLIP")), 0) << "the slip rows go once the sheet is rendered";

    outputs.clear();
    print("Computationm", {emp});
    ASSERT_EQ(outputs.size(), 1);
    const QString sheet = outputs.at(0);
    EXPECT_TRUE(sheet.contains(QStringLiteral("Anil O'Brien")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("Salary slip for the month")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("Net pay")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("Total earnings")));
}

TEST_P(TaxReportsFormTest, Form16PartBAloneLeavesPartAOut)
{
    const int emp = employeeWithMonths(QStringLiteral("Anil O'Brien"), QStringLiteral("ABCPA1234K"), 40000);
    const int second = employeeWithMonths(QStringLiteral("Bhavana Iyer"), QStringLiteral("ABCPB1234K"), 30000);
    db().exec(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME, PAN_NO, TAN_NO, PERSON, DESIG, PLACE, ADD1) VALUES "
                             "('Zorv Test', 'AAACZ1234B', 'BLRZ01234C', 'Ravi Kumar', 'Director', 'Bengaluru', '12 MG Road')"));
    leaveInJune(emp);
    leaveInJune(second);
    dateAnswer = QStringLiteral("31/03/2025");
    struct Case {
        bool partBOnly;
        const char* shot;
    };
    for (const Case& c : {Case{false, "form16-ab"}, Case{true, "form16-b"}}) {
        SCOPED_TRACE(c.shot);
        outputs.clear();
        reports::REPORTF& f = open("Form16m");
        f.cmbPartAB->setCurrentIndex(c.partBOnly ? 1 : 0);
        f.setPicks(reports::PickList::Employee, {{emp, QStringLiteral("Anil O'Brien")}, {second, QStringLiteral("Bhavana Iyer")}});
        f.Print_Reports(reports::ReportMode::Print);
        ASSERT_EQ(outputs.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
        const QString text = outputs.at(0);
        EXPECT_EQ(text.count(QLatin1Char('\f')), 2) << "one page per employee";
        EXPECT_EQ(text.count(QStringLiteral("PART A")), c.partBOnly ? 0 : 2);
        EXPECT_EQ(text.contains(QStringLiteral("Receipt number of the statement")), !c.partBOnly);
        EXPECT_EQ(text.contains(QStringLiteral("Period with the employer")), !c.partBOnly);
        EXPECT_EQ(text.count(QStringLiteral("FORM NO. 16")), 2);
        EXPECT_EQ(text.count(QStringLiteral("PART B (Annexure)")), 2);
        for (const char* kept : {"Anil O'Brien", "Bhavana Iyer", "ABCPA1234K", "ABCPB1234K", "BLRZ01234C", "2025-2026", "Gross salary"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(kept))) << kept;
    }
}

// Form 16 as a clerk's company has it: the deductor's PAN, TAN and address only in the location
// master, the responsible person only in the company's log-on record, nothing in the company
// database's own record; the employee with a designation; money in the Indian grouping.
TEST_P(TaxReportsFormTest, Form16FillsTheDeductorTheEmployeesDesignationAndTheTaxDeducted)
{
    const int emp = employeeWithMonths(QStringLiteral("Kavitha Raghunathan"), QStringLiteral("ABCPK1234K"), 125000);
    const qint64 city = db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('CITY', 'Mumbai')"), {});
    const qint64 desig = db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DESIG', 'Senior Accountant')"), {});
    const qint64 loc = db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, ADDRESS, CITY, PIN_NO, PAN_NO, TAN_NO) VALUES "
                                                  "('Head Office', '4th Floor, Nariman Point', ?, '400021', 'AAACL1234M', 'MUML01234D')"),
                                   {city});
    db().exec(QStringLiteral("UPDATE EMP SET LOCATION = ?, DESIG = ? WHERE EMP_ID = ?"), {loc, desig, emp});
    ctx().gPersonName = QStringLiteral("Meera Rao");
    ctx().gPersonDesig = QStringLiteral("Finance Manager");
    publishLoginSession();
    leaveInJune(emp);
    dateAnswer = QStringLiteral("15/06/2025");
    print("Form16m", {emp});
    ASSERT_EQ(outputs.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    const QString text = outputs.at(0);
    const QString flat = text.simplified();
    for (const char* shown : {"AAACL1234M", "MUML01234D", "4th Floor, Nariman Point, Mumbai - 400021", "Senior Accountant",
                              "I, Meera Rao", "Finance Manager", "15/06/2025"})
        EXPECT_TRUE(flat.contains(QString::fromLatin1(shown))) << shown << "\n" << text.toStdString();
    // April to June, her months with the employer: TDS of 25,000 a month; 2,50,000 a month of
    // salary paid, and no projection of the year beyond them.
    EXPECT_TRUE(flat.contains(QStringLiteral("19. Tax deducted 75,000.00"))) << text.toStdString();
    EXPECT_TRUE(flat.contains(QStringLiteral("7,50,000.00"))) << text.toStdString();
    EXPECT_FALSE(flat.contains(QStringLiteral("30,00,000.00")));
    EXPECT_FALSE(flat.contains(QStringLiteral("750,000.00")));

    // The answer is printed as typed, a date or not.
    for (const char* typed : {"99/99/9999", "31/02/2025"}) {
        dateAnswer = QString::fromLatin1(typed);
        const qsizetype before = outputs.size();
        print("Form16m", {emp});
        ASSERT_EQ(outputs.size(), before + 1) << typed;
        EXPECT_TRUE(outputs.last().simplified().contains(QLatin1String(typed))) << typed;
    }
    // An empty answer prints no date.
    dateAnswer = QString();
    print("Form16m", {emp});
    ASSERT_EQ(outputs.size(), 4);
    EXPECT_FALSE(outputs.last().simplified().contains(QStringLiteral("15/06/2025")));
}

ZORV_INSTANTIATE_BACKENDS(TaxFormsTest);
ZORV_INSTANTIATE_BACKENDS(TaxReportsFormTest);

// The menu items of the certificate and the statements are named by the open company's year.
TEST(TaxFormCaptions, TheMenuNamesTheFormsOfTheYear)
{
    registerTaxForms();
    const struct {
        int fyYear;
        const char *form16, *form16excel, *form12ba, *form12b;
    } cases[] = {
        {2025, "Form-16", "Form-16 (Excel)", "Form 12BA", "Form 12B"},
        {2026, "Form 130", "Form 130 (Excel)", "Form 123", "Form 122"},
    };
    for (const auto& k : cases) {
        Session s;
        s.payroll.fyStart = QDate(k.fyYear, 4, 1);
        s.payroll.fyEnd = QDate(k.fyYear + 1, 3, 31);
        EXPECT_EQ(FormRegistry::caption(QStringLiteral("Form16m"), s), QLatin1String(k.form16)) << k.fyYear;
        EXPECT_EQ(FormRegistry::caption(QStringLiteral("Form16excelm"), s), QLatin1String(k.form16excel)) << k.fyYear;
        EXPECT_EQ(FormRegistry::caption(QStringLiteral("Form12BAm"), s), QLatin1String(k.form12ba)) << k.fyYear;
        EXPECT_EQ(FormRegistry::caption(QStringLiteral("mnuFORM12B"), s), QLatin1String(k.form12b)) << k.fyYear;
    }
}

} // namespace
