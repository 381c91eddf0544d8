#include "core/forms/formopenings.h"
#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "outputs/forms/reportf.h"
#include "outputs/forms/reportrequests.h"
#include "reports/render/reportrender.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookreader.h"
#include "tax/form16/form12b.h"
#include "tax/form16/form12ba.h"
#include "tax/form16/form16workbook.h"
#include "tax/form16/itr1.h"
#include "tax/form16/signing.h"
#include "ui/masterhelpers.h"
#include "ui/uiservices.h"
#include "tests/masters/mastersfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::test;
using namespace zorv::reports;

namespace {

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Form 16, Form 12BA, Form 12B and ITR-1 are asked for on the reports form.
class TaxFormReportsTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        tax::form16::registerForm16Templates();
        tax::form16::registerForm12BATemplate();
        tax::form16::registerForm12BTemplate();
        tax::form16::registerItr1Template();
        ctx().gCompanyName = QStringLiteral("Test Company");
        ctx().gPrintCompanyName = QStringLiteral("Rao's Engineering Works");
        ctx().gComputerName = QStringLiteral("DESK1");
        publishLoginSession();
    }
    void TearDown() override
    {
        REPORTF::unloadInstance();
        UiServices::current().sessions().publish(std::make_shared<Session>());
        MastersTest::TearDown();
    }
    REPORTF& open(const char* item)
    {
        const ReportMenuRequest* r = reportMenuRequest(QString::fromLatin1(item));
        EXPECT_TRUE(r) << item;
        if (r)
            runReportRequest(nullptr, *r);
        return REPORTF::instance();
    }
    int head(const QString& name, const QString& ed, int taxable, const QString& nature)
    {
        const QVariant found = db().scalar(QStringLiteral("SELECT ID FROM EDPS WHERE EDPS = ?"), {name});
        const int id = found.isNull() ? int(db().insert(QStringLiteral("INSERT INTO EDPS (EDPS) VALUES (?)"), {name})) : found.toInt();
        db().exec(QStringLiteral("UPDATE EDPS SET E_D = ?, SALARY_TYPE = ?, TAXABLE = ?, EDPS_NATURE = ?, TAX1 = 0 WHERE ID = ?"),
                  {ed, ed, taxable, nature, id});
        return id;
    }
    int employeeWithMonths(const QString& name, double basic)
    {
        const int emp = int(addEmployee({{QStringLiteral("PAN_NO"), QStringLiteral("ABCPL1234K")}, {QStringLiteral("DOB"), QDate(1975, 8, 14)},
                                         {QStringLiteral("DOJ"), QDate(2010, 4, 1)}, {QStringLiteral("GENDER"), QStringLiteral("F")},
                                         {QStringLiteral("CITY_TYPE"), QStringLiteral("M")}}));
        db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = ? WHERE EMP_ID = ?"), {name, emp});
        // The tax record of the year, as the employee's save adds it.
        db().exec(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID) VALUES (?, ?)"), {UiServices::current().session()->payroll.fyId, emp});
        const int b = head(QStringLiteral("Basic"), QStringLiteral("E"), 1, QStringLiteral("BASIC"));
        const int t = head(QStringLiteral("TDS"), QStringLiteral("D"), 0, QStringLiteral(""));
        for (int m = 4; m <= 6; ++m) {
            const QDate month(2024, m, 1);
            db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {emp, month});
            for (const auto& [headId, amount] : {std::pair{b, basic}, std::pair{t, basic * 0.1}})
                db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, AMOUNT, PAMOUNT) VALUES (?, ?, ?, 1, ?, ?)"),
                          {emp, month, headId, amount, amount});
        }
        return emp;
    }
    static PickedItem picked(int id, const QString& name) { return PickedItem{id, name}; }
    QStringList unsignedPdfs() const
    {
        return QDir(tax::form16::unsignedFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }
};

// The menu items open no window of their own: each sets its report on the reports form, with the
// print-option frame, the part list and the Excel button as the report takes them.
TEST_P(TaxFormReportsTest, TheMenuItemsAskOnTheReportsForm)
{
    const struct {
        const char* item;
        const char* option;
        bool printOption;
        bool partList;
        bool excel;
    } cases[] = {
        {"Form16m", "OFORM16", true, true, false},
        {"Form16excelm", "OFORM16_EXCEL", true, true, false},
        {"Form12BAm", "OFORM12BA", true, false, true},
        {"mnuFORM12B", "OFORM12B", false, false, true},
        {"mnuitr1", "OITR", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(formOpening(QString::fromLatin1(c.item)), nullptr);
        REPORTF::unloadInstance();
        REPORTF& f = open(c.item);
        EXPECT_EQ(f.option(), QLatin1String(c.option));
        EXPECT_EQ(f.Frame8->isVisibleTo(&f), c.printOption);
        EXPECT_EQ(f.cmbPartAB->isVisibleTo(&f), c.partList);
        EXPECT_EQ(f.Command3->isVisibleTo(&f), c.excel);
        EXPECT_EQ(f.cmdprintmult->text(), QStringLiteral("Print Multiple Employees"));
        EXPECT_FALSE(f.CMULT_DIGITAL->isVisibleTo(&f));
        if (c.printOption && QLatin1String(c.option) != QLatin1String("OFORM12BA")) {
            EXPECT_EQ(f.Frame8->title(), QStringLiteral("Form16 Print Option"));
            EXPECT_EQ(f.OForm16Normal->text(), QStringLiteral("Form16 Normal"));
            EXPECT_EQ(f.OForm16PDFDG->text(), QStringLiteral("Form16 PDF with Digital Signature"));
        }
    }
    // Form 12BA re-captions the frame; Form-16 asked next on the open form keeps those captions.
    REPORTF::unloadInstance();
    open("Form12BAm");
    REPORTF& f = open("Form16m");
    EXPECT_TRUE(f.Frame8->isVisibleTo(&f));
    EXPECT_EQ(f.Frame8->title(), QStringLiteral("Form 12BA Print Option"));
    EXPECT_EQ(f.OForm16Normal->text(), QStringLiteral("Form 12BA Normal"));
    EXPECT_EQ(f.OForm16PDFDG->text(), QStringLiteral("12BA PDF with Digital Signature"));
}

// "Form16 Normal" with several employees picked makes one workbook, the first employee's; the
// PDF for signing takes one employee only.
TEST_P(TaxFormReportsTest, Form16WorkbookIsOneEmployeesAndThePdfForSigningWantsOne)
{
    const int asha = employeeWithMonths(QStringLiteral("Asha Rao"), 100000);
    const int ravi = employeeWithMonths(QStringLiteral("Ravi Kumar"), 80000);
    REPORTF& f = open("Form16excelm");
    f.setPicks(PickList::Employee, {picked(asha, QStringLiteral("Asha Rao")), picked(ravi, QStringLiteral("Ravi Kumar"))});
    // The certificate is computed as of the log-on month, which the form then shows, whatever
    // month was chosen.
    const QDate logOn = UiServices::current().session()->payroll.monthStart;
    const QDate chosen = logOn.addMonths(logOn.month() == 3 ? -1 : 1);
    f.MMONTH->setText(chosen.toString(QStringLiteral("dd/MM/yyyy")));
    f.Command1->click();
    ASSERT_EQ(services.openedFiles().size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    const workbook::Workbook book = workbook::Workbook::open(services.openedFiles().first());
    EXPECT_EQ(book.sheets()[0].text(QStringLiteral("I7")), QStringLiteral("Asha Rao"));
    EXPECT_EQ(f.MMONTH->text(), logOn.toString(QStringLiteral("dd/MM/yyyy")));

    const struct {
        const char* item;
        QList<PickedItem> picks;
    } refused[] = {
        {"Form16excelm", {picked(asha, QStringLiteral("Asha Rao")), picked(ravi, QStringLiteral("Ravi Kumar"))}},
        {"Form16excelm", {}},
        {"Form16m", {picked(asha, QStringLiteral("Asha Rao")), picked(ravi, QStringLiteral("Ravi Kumar"))}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.item);
        REPORTF& g = open(r.item);
        g.OForm16PDFDG->setChecked(true);
        g.setPicks(PickList::Employee, r.picks);
        messages.clear();
        g.Command1->click();
        ASSERT_FALSE(messages.entries().empty());
        EXPECT_EQ(messages.entries().back().text, QStringLiteral("Please Select Single Employee"));
        EXPECT_EQ(messages.entries().back().title, QStringLiteral("Validation"));
        EXPECT_EQ(services.openedFiles().size(), 1);
        EXPECT_TRUE(unsignedPdfs().isEmpty());
    }
}

// The print date is kept while the reports form is open: Form 12BA asks for it only while it is
// blank, a cancelled answer leaving it blank; a Form 16 printed on its own asks afresh.
TEST_P(TaxFormReportsTest, ThePrintDateIsAskedOnlyWhileItIsBlank)
{
    const int asha = employeeWithMonths(QStringLiteral("Asha Rao"), 100000);
    REPORTF& f = open("Form12BAm");
    f.OForm16PDFDG->setChecked(true);
    f.setPicks(PickList::Employee, {picked(asha, QStringLiteral("Asha Rao"))});
    QList<std::optional<QString>> answers{std::nullopt, QStringLiteral("17/04/2025")};
    int asked = 0;
    setTextAsker([&](const QString&, const QString&, const QString&) -> std::optional<QString> {
        return answers.value(asked++, QStringLiteral("18/04/2025"));
    });
    const int expected[] = {1, 2, 2, 2};
    for (int print = 0; print < 4; ++print) {
        f.Command1->click();
        EXPECT_EQ(asked, expected[print]) << print;
    }
    EXPECT_EQ(&REPORTF::instance(), &f);
    // Form 16 for signing on the same form asks again, whatever date is kept.
    REPORTF& g = open("Form16m");
    ASSERT_EQ(&g, &f);
    g.OForm16PDFDG->setChecked(true);
    g.setPicks(PickList::Employee, {picked(asha, QStringLiteral("Asha Rao"))});
    g.Command1->click();
    EXPECT_EQ(asked, 3);
    setTextAsker({});
}

// Print with Form 16 on the report engine, not in a batch, empties the unsigned folder first;
// the Form 16 workbook leaves it as it is.
TEST_P(TaxFormReportsTest, PrintingForm16OnItsOwnEmptiesTheUnsignedFolder)
{
    const int asha = employeeWithMonths(QStringLiteral("Asha Rao"), 100000);
    QDir().mkpath(tax::form16::unsignedFolder());
    const auto earlier = [] {
        QFile old(tax::form16::unsignedFolder() + QStringLiteral("Earlier.pdf"));
        return old.open(QIODevice::WriteOnly);
    };
    setTextAsker([](const QString&, const QString&, const QString&) -> std::optional<QString> { return QStringLiteral("17/04/2025"); });
    const struct {
        const char* item;
        bool emptied;
    } cases[] = {{"Form16excelm", false}, {"Form16m", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(earlier());
        REPORTF& f = open(c.item);
        EXPECT_TRUE(f.OForm16Normal->isChecked());
        f.setPicks(PickList::Employee, {picked(asha, QStringLiteral("Asha Rao"))});
        f.Command1->click();
        EXPECT_EQ(unsignedPdfs().contains(QStringLiteral("Earlier.pdf")), !c.emptied);
    }
    setTextAsker({});
}

// Print Multiple Employees: nobody picked asks for them; otherwise each employee's Form 12BA goes
// to the unsigned folder as its own PDF and the signing program is started once, at the end.
TEST_P(TaxFormReportsTest, PrintMultipleEmployeesPrintsEachAndStartsTheSigningOnce)
{
    const int accommodation = int(db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, SRNO, FIELD_NAME) VALUES ('PERK12BA', 1, 'Accommodation')"), {}));
    const int asha = employeeWithMonths(QStringLiteral("Asha Rao"), 100000);
    const int ravi = employeeWithMonths(QStringLiteral("Ravi Kumar"), 80000);
    const int flat = head(QStringLiteral("Rent Free Flat"), QStringLiteral("E"), 1, QStringLiteral(""));
    db().exec(QStringLiteral("UPDATE EDPS SET PERK_ID = ? WHERE ID = ?"), {accommodation, flat});
    for (int e : {asha, ravi})
        db().exec(QStringLiteral("UPDATE FORM16 SET TAX_REGIME = 'NEW' WHERE FY_ID = ? AND EMP_ID = ?"),
                  {UiServices::current().session()->payroll.fyId, e});

    REPORTF& f = open("Form12BAm");
    f.OForm16PDFDG->setChecked(true);
    f.cmdprintmult->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Please Select Emp...")});

    // A PDF of an earlier batch is cleared away first.
    QDir().mkpath(tax::form16::unsignedFolder());
    QFile old(tax::form16::unsignedFolder() + QStringLiteral("Earlier.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    messages.clear();
    int asked = 0;
    setTextAsker([&](const QString&, const QString&, const QString&) -> std::optional<QString> {
        ++asked;
        return QStringLiteral("17/04/2025");
    });
    f.setPicks(PickList::Employee, {picked(asha, QStringLiteral("Asha Rao")), picked(ravi, QStringLiteral("Ravi Kumar"))});
    f.cmdprintmult->click();
    setTextAsker({});
    EXPECT_EQ(asked, 1);   // the date is asked once for the batch
    EXPECT_EQ(unsignedPdfs(), (QStringList{QStringLiteral("Asha Rao.pdf"), QStringLiteral("Ravi Kumar.pdf")}));
    // No signing program in a fresh program folder: said once, after the last employee.
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.last().endsWith(QStringLiteral(" Not Found..."))) << messages.last().toStdString();
    EXPECT_FALSE(f.CMULT_DIGITAL->isChecked());
    const QList<PickedItem> left = f.picks(PickList::Employee);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().id.toInt(), ravi);
}

// Form 12BA with "Form 12BA Normal" comes out on the report engine in the report window, with the
// year's names, and the reports form is unloaded once it is shown.
TEST_P(TaxFormReportsTest, Form12BAOnTheReportEngineReadsBackWithTheYearsNames)
{
    const int accommodation = int(db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, SRNO, FIELD_NAME) VALUES ('PERK12BA', 1, 'Accommodation')"), {}));
    db().exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, SRNO, FIELD_NAME) VALUES ('PERK12BA', 18, 'Total value of perquisites')"));
    const int emp = employeeWithMonths(QStringLiteral("Lakshmi Narayanan"), 100000);
    const int flat = head(QStringLiteral("Rent Free Flat"), QStringLiteral("E"), 1, QStringLiteral(""));
    db().exec(QStringLiteral("UPDATE EDPS SET PERK_ID = ? WHERE ID = ?"), {accommodation, flat});
    db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, AMOUNT, PAMOUNT) VALUES (?, ?, ?, 1, 12345, 12345)"),
              {emp, QDate(2024, 5, 1), flat});
    db().exec(QStringLiteral("UPDATE FORM16 SET TAX_REGIME = 'NEW' WHERE FY_ID = ? AND EMP_ID = ?"), {UiServices::current().session()->payroll.fyId, emp});
    QStringList prompts;
    setTextAsker([&](const QString& title, const QString& prompt, const QString&) -> std::optional<QString> {
        prompts << title + QLatin1Char('|') + prompt;
        return QStringLiteral("17/04/2025");
    });
    REPORTF& f = open("Form12BAm");
    EXPECT_TRUE(f.OForm16Normal->isChecked());
    QList<ReportJob> shown;
    f.setOutput([&shown](const payroll::PayrollContext&, const ReportJob& job) { shown << job; });
    f.setPicks(PickList::Employee, {picked(emp, QStringLiteral("Lakshmi Narayanan"))});
    const QPointer<REPORTF> form(&f);
    f.Command1->click();
    setTextAsker({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(shown.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(services.openedFiles().isEmpty());
    EXPECT_FALSE(form) << "the reports form stays loaded";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The statement asks for the date it prints.
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Date|Enter Date:")});
    const RenderResult rendered = renderJobPdf(UiServices::current().session()->payroll, shown.first(), home().path() + QStringLiteral("12ba.pdf"));
    ASSERT_TRUE(rendered.ok) << rendered.error.toStdString();
    const QString text = pdfText(rendered.file);
    EXPECT_TRUE(text.contains(QStringLiteral("17/04/2025"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("FORM NO. 12BA"))) << text.toStdString();
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("7. Financial Year 2024-25"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Lakshmi Narayanan")));
    EXPECT_TRUE(text.contains(QStringLiteral("12,345.00")));
}

// Each statement asks for the employees in its own words when none is picked, whichever button.
TEST_P(TaxFormReportsTest, NothingPickedIsRefusedWithTheReportsMessage)
{
    employeeWithMonths(QStringLiteral("Asha Rao"), 100000);
    const struct {
        const char* item;
        bool excel;
        const char* message;
    } cases[] = {
        {"mnuitr1", false, "Please Select Employee Name.."},
        {"mnuFORM12B", true, "Please select the employees."},
        {"Form16excelm", false, "Please Select Single Employee..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        REPORTF& f = open(c.item);
        messages.clear();
        (c.excel ? f.Command3 : f.Command1)->click();
        EXPECT_EQ(messages.last(), QLatin1String(c.message));
        EXPECT_TRUE(services.openedFiles().isEmpty());
    }
}

// A failure of the ITR-1 run shows its description directly followed by the digit 0, in a plain box.
TEST_P(TaxFormReportsTest, AFailureOfTheItr1RunShowsTheDescriptionAndThenItsNumber)
{
    const int asha = employeeWithMonths(QStringLiteral("Asha Rao"), 100000);
    db().exec(QStringLiteral("ALTER TABLE FORM16 RENAME TO FORM16_GONE"));
    REPORTF& f = open("mnuitr1");
    f.setPicks(PickList::Employee, {picked(asha, QStringLiteral("Asha Rao"))});
    messages.clear();
    f.Command1->click();
    db().exec(QStringLiteral("ALTER TABLE FORM16_GONE RENAME TO FORM16"));
    ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
    const QString text = messages.entries()[0].text;
    EXPECT_TRUE(text.endsWith(QLatin1Char('0'))) << text.toStdString();
    EXPECT_FALSE(text.endsWith(QLatin1String("\n0"))) << text.toStdString();
    EXPECT_FALSE(text.startsWith(QLatin1Char('0'))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("form16"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(services.openedFiles().isEmpty());
}

// The Form 12BA workbook of an employee without a tax record: the description alone in a plain box.
TEST_P(TaxFormReportsTest, Form12BAWorkbookWithoutATaxRecordFailsInAPlainBox)
{
    const int asha = employeeWithMonths(QStringLiteral("Asha Rao"), 100000);
    db().exec(QStringLiteral("DELETE FROM FORM16 WHERE EMP_ID = ?"), {asha});
    REPORTF& f = open("Form12BAm");
    f.setPicks(PickList::Employee, {picked(asha, QStringLiteral("Asha Rao"))});
    messages.clear();
    f.Command3->click();
    ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
    EXPECT_EQ(messages.entries()[0].text, QStringLiteral("Record Not Found in Form16 File...Please Contact Your Administrator"));
    EXPECT_TRUE(services.openedFiles().isEmpty());
}

ZORV_INSTANTIATE_BACKENDS(TaxFormReportsTest);

} // namespace
