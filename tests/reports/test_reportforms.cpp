#include "outputs/mis/salaryregisterbook.h"
#include "core/forms/mainf.h"
#include "outputs/forms/reportf.h"
#include "outputs/forms/reportrequests.h"
#include "reports/registers/forms/headselectionframe.h"
#include "platform/report/reportviewer.h"
#include "reports/render/reportrender.h"
#include "tests/reports/reportsfixture.h"

#include "ui/formregistry.h"
#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "ui/masterhelpers.h"
#include "tests/support/scriptedui.h"

#include "outputs/mis/leaveregister.h"
#include "outputs/mis/statements.h"
#include "reports/registers/registers.h"
#include "foundation/common/messages.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookreader.h"
#include "security/userrights.h"
#include "statutory/ptax/ptaxreports.h"

#include <QApplication>
#include <QHeaderView>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>

#include <stdexcept>

using namespace zorv;
using namespace zorv::reports;

namespace {

class ReportFormTest : public test::ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (IsSkipped())
            return;
        LoginContext& c = ctx();
        c.gCompanyDb = db::Database();
        c.reset();
        c.gCompanyDb = db();
        c.gCompanyCode = company().code();
        c.gCompanyName = QStringLiteral("Test Company");
        c.gPrintCompanyName = QStringLiteral("Rao's Engineering Works");
        c.gCompanyAddress = QStringLiteral("1 Head Office Road, Pune");
        c.gComputerName = QStringLiteral("DESK1");
        c.gFYStart = QDate(2024, 4, 1);
        c.gFYEnd = QDate(2025, 3, 31);
        c.gMonthStart = june;
        c.gMonthEnd = QDate(2024, 6, 30);
        c.gUserName = QStringLiteral("ADMIN");
        publishLoginSession();
        captureOutput();
    }
    // The reports the form shows are counted, kept and rendered to text here.
    void captureOutput()
    {
        REPORTF::instance().setOutput([this](const payroll::PayrollContext& x, const ReportJob& j) {
            ++outputs;
            job = j;
            if (pressAgain)
                REPORTF::instance().Print_Reports(ReportMode::Print);
            const RenderResult r = renderJobPdf(x, j, home().path() + QStringLiteral("form.pdf"));
            text = r.ok ? pdfText(r.file) : QStringLiteral("<not rendered> ") + r.error;
        });
    }
    void TearDown() override
    {
        setTextAsker({});
        REPORTF::unloadInstance();
        ReportsTest::TearDown();
    }
    REPORTF& open(const char* item)
    {
        const ReportMenuRequest* r = reportMenuRequest(QString::fromLatin1(item));
        EXPECT_TRUE(r) << item;
        runReportRequest(nullptr, *r);
        return REPORTF::instance();
    }
    // The next picker answers with the offered items of these names.
    void answerPicker(const QStringList& chosen)
    {
        ui.onModal([chosen](QWidget& dialog) {
            auto* list = dialog.findChild<QListWidget*>();
            EXPECT_NE(list, nullptr);
            if (!list)
                return int(QDialog::Rejected);
            for (int i = 0; i < list->count(); ++i)
                if (chosen.contains(list->item(i)->text()))
                    list->item(i)->setCheckState(Qt::Checked);
            return int(QDialog::Accepted);
        });
    }

    test::ScriptedUiServices ui;
    MessageRecorder messages;
    int outputs = 0;
    ReportJob job;
    bool pressAgain = false;
    QString text;
};

TEST_P(ReportFormTest, SalarySlipRequestOffersItsCriteria)
{
    registerReportForms();
    EXPECT_TRUE(FormRegistry::hasAction(QStringLiteral("SalarySlipm")));
    EXPECT_TRUE(FormRegistry::hasAction(QStringLiteral("IncentiveCommissionSlipm")));
    EXPECT_FALSE(FormRegistry::hasAction(QStringLiteral("Form16m")));   // its subsystem is not there yet

    REPORTF& f = open("SalarySlipm");
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.size(), QSize(582, 562));
    EXPECT_EQ(f.LTITLE->text(), QStringLiteral("Salary Slip"));
    EXPECT_EQ(f.MMNTH->count(), 3);                          // April to June
    EXPECT_EQ(f.MMNTH->currentText(), QStringLiteral("June"));
    EXPECT_EQ(f.MMONTH->text(), QStringLiteral("01/06/2024"));
    EXPECT_TRUE(f.Frame2->isVisible());
    for (const QString& row : {Row::Employee, Row::Sheet, Row::CostCentre, Row::Udf, Row::NonPrintable})
        EXPECT_TRUE(f.row(row)->isVisible()) << row.toStdString();
    for (const QString& row : {Row::Heads, Row::Resigned, Row::HraAnnexure, Row::PreviousYearLeavers})
        EXPECT_FALSE(f.row(row)->isVisible()) << row.toStdString();
    EXPECT_FALSE(f.Command3->isVisible());
    EXPECT_TRUE(f.grab().save(home().path() + QStringLiteral("reportf.png")));

    // A click in the month list sets the report month.
    f.MMNTH->setCurrentText(QStringLiteral("April"));
    Q_EMIT f.MMNTH->activated(f.MMNTH->currentIndex());
    EXPECT_EQ(f.MMONTH->text(), QStringLiteral("01/04/2024"));
}

// The requests that do not hide the sheet picker leave it as they find it: hidden on a freshly
// loaded form, offered after a request that showed it. A sheet picked narrows their query.
TEST_P(ReportFormTest, SheetPickerWhereTheRequestKeepsIt)
{
    registerRegisterReports([](const QString& option, ReportBuilder b) { registerReportBuilder(option, std::move(b)); });
    setTextAsker([](const QString&, const QString&, const QString& offered) -> std::optional<QString> { return offered; });
    const struct {
        const char* item;
        bool keeps;   // after the salary slip showed the picker
        bool run;
    } cases[] = {
        {"mnuHoldReport", true, false},         {"ReimbursementStatementm", true, false}, {"ReimbursmentBalancem", true, false},
        {"AnnualSheetm", true, true},           {"AnnualSheetSummarym", true, true},     {"AnnualSheetSummaryDepartmentWisem", true, false},
        {"OVERTIMEREGISTERM", true, false},     {"mnuOvertimeRegister", true, false},    {"ProfessionalTaxempwisem", true, false},
        {"ProfessionalTaxSlabewisem", true, false}, {"BankStatetmentm", true, false},  {"LeaveRegisterm", false, false},
        {"FullFinalSettelementm", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        REPORTF::unloadInstance();
        captureOutput();
        EXPECT_TRUE(open(c.item).row(Row::Sheet)->isHidden());
        open("SalarySlipm");
        REPORTF& f = open(c.item);
        // The picker's own state: the slab-wise statement hides the whole criteria frame around it.
        EXPECT_EQ(!f.row(Row::Sheet)->isHidden(), c.keeps);
        if (!c.run)
            continue;
        captureOutput();   // the annual sheets close the form they ran from: each opens afresh
        outputs = 0;
        messages.clear();
        f.setPicks(PickList::Sheet, {PickedItem{7, QStringLiteral("7")}});
        f.Command1->click();
        EXPECT_EQ(outputs, 1) << messages.texts().join(QLatin1Char('|')).toStdString();
        f.setPicks(PickList::Sheet, {});
    }
    // The salary slip shows it on a fresh form.
    REPORTF::unloadInstance();
    captureOutput();
    EXPECT_TRUE(open("SalarySlipm").row(Row::Sheet)->isVisibleTo(&REPORTF::instance()));
}

// F2 in the value column of the UDF grid picks that field's values; in another column it does
// nothing, and a cancelled pick empties the row and switches the filter off.
TEST_P(ReportFormTest, F2InTheUdfGridPicksTheRowsValues)
{
    const qint64 udf = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME) VALUES ('TEAM', 'Team')"), {});
    db().execute(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'Blue')"), {ravi, udf});
    REPORTF& f = open("SalarySlipm");
    f.CUDF_VALUE->click();
    ASSERT_TRUE(f.CUDF_VALUE->isChecked());
    ASSERT_EQ(f.vsUDF->rowCount(), 1);
    // Seven columns, "TYPE" and "UNIQUE" not filled.
    ASSERT_EQ(f.vsUDF->columnCount(), 7);
    EXPECT_EQ(f.vsUDF->horizontalHeaderItem(5)->text(), QStringLiteral("TYPE"));
    EXPECT_EQ(f.vsUDF->horizontalHeaderItem(6)->text(), QStringLiteral("UNIQUE"));
    EXPECT_TRUE(!f.vsUDF->item(0, 5) || f.vsUDF->item(0, 5)->text().isEmpty());
    EXPECT_TRUE(!f.vsUDF->item(0, 6) || f.vsUDF->item(0, 6)->text().isEmpty());
    // The frame at its place over the criteria; the id hidden, code and name 1000 and 2000 twips.
    EXPECT_EQ(f.frameUDF->geometry(), QRect(720 / 15, 1200 / 15, 7335 / 15, 5535 / 15));
    EXPECT_TRUE(f.vsUDF->isColumnHidden(1));
    EXPECT_EQ(f.vsUDF->columnWidth(2), 1000 / 15);
    EXPECT_EQ(f.vsUDF->columnWidth(3), 2000 / 15);
    EXPECT_FALSE(f.vsUDF->horizontalHeader()->stretchLastSection());
    const auto pressF2 = [&](int column) {
        f.vsUDF->setCurrentCell(0, column);
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(f.vsUDF, &f2);
    };
    answerPicker({QStringLiteral("Blue")});
    pressF2(3);
    EXPECT_TRUE(f.vsUDF->item(0, 4)->text().isEmpty());
    pressF2(4);
    EXPECT_EQ(f.vsUDF->item(0, 4)->text(), QStringLiteral("'Blue'"));
    EXPECT_TRUE(f.CUDF_VALUE->isChecked());
    ui.onModal([](QWidget&) { return int(QDialog::Rejected); });
    pressF2(4);
    EXPECT_TRUE(f.vsUDF->item(0, 4)->text().isEmpty());
    EXPECT_FALSE(f.CUDF_VALUE->isChecked());
}

TEST_P(ReportFormTest, PreviewPrintsTheSlipsOfThePicksOnce)
{
    registerReportForms();
    REPORTF& f = open("SalarySlipm");
    answerPicker({QStringLiteral("Pune")});
    f.check(PickList::Location)->click();
    EXPECT_EQ(f.box(PickList::Location)->text(), QStringLiteral("'Pune'"));
    answerPicker({QStringLiteral("Ravi Kumar")});
    f.check(PickList::Employee)->click();    // offered only Pune's employees
    EXPECT_EQ(f.box(PickList::Employee)->text(), QStringLiteral("'Ravi Kumar'"));
    pressAgain = true;
    f.Command1->click();
    EXPECT_EQ(outputs, 1);                   // the second press while it ran was ignored
    EXPECT_FALSE(f.running());
    EXPECT_TRUE(text.contains(QStringLiteral("Ravi Kumar"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Asha Rao")));
    EXPECT_TRUE(text.contains(QStringLiteral("Rao's Engineering Works")));
    EXPECT_TRUE(text.contains(QStringLiteral("12 FC Road, Pune 411004")));   // the one picked location's address
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DOC_DATE FROM RCPNO")).toDate(), june);

    // A cancelled pick empties the box and clears the check box.
    ui.onModal([](QWidget&) { return int(QDialog::Rejected); });
    f.check(PickList::Employee)->click();
    f.check(PickList::Employee)->click();
    EXPECT_TRUE(f.box(PickList::Employee)->text().isEmpty());
    EXPECT_FALSE(f.check(PickList::Employee)->isChecked());

    // Two picks: each between single quotes, joined by a comma with no blank, in the list's order.
    f.check(PickList::Location)->click();
    EXPECT_TRUE(f.box(PickList::Location)->text().isEmpty());
    answerPicker({QStringLiteral("Ravi Kumar"), QStringLiteral("Asha Rao")});
    f.check(PickList::Employee)->click();
    EXPECT_EQ(f.box(PickList::Employee)->text(), QStringLiteral("'Asha Rao','Ravi Kumar'"));
}

// The criteria window stands over the main window; the report it previews opens in the main
// window's frame, so the criteria step aside for it and come back when the report is closed.
TEST_P(ReportFormTest, ThePreviewComesInFrontOfTheCriteria)
{
    registerReportForms();
    REPORTF::unloadInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MAINF main;
    main.resize(1366, 768 - 40 - 30);
    main.show();
    REPORTF& f = open("SalarySlipm");
    f.setOutput({});   // the report goes to the main window's frame, as on the desktop
    ASSERT_EQ(f.parentWidget(), &main);
    EXPECT_TRUE(f.isVisible());
    f.Command1->click();
    const QList<QMdiSubWindow*> shown = main.mdiArea()->subWindowList();
    ASSERT_EQ(shown.size(), 1) << messages.last().toStdString();
    EXPECT_TRUE(shown.front()->isVisible());
    EXPECT_FALSE(f.isVisible()) << "the criteria stay over the report";
    // ZORV_REPORT_SHOTS=<folder> keeps a picture of the main window with the report, to look at.
    if (const QString dir = qEnvironmentVariable("ZORV_REPORT_SHOTS"); !dir.isEmpty())
        main.grab().save(dir + QStringLiteral("/REPORTF-preview.png"));
    QPointer<REPORTF> same(&f);
    QPointer<QMdiSubWindow> report(shown.front());
    report->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(report);
    ASSERT_TRUE(same);
    EXPECT_TRUE(f.isVisible()) << "closing the report brings the criteria back";
    REPORTF::unloadInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The salary register's report window is captioned with the register and its month; the
// cost-centre register, as every other report, leaves the window's own caption.
TEST_P(ReportFormTest, TheSalaryRegistersWindowNamesItsMonth)
{
    registerReportForms();
    registerRegisterReports([](const QString& option, ReportBuilder b) { registerReportBuilder(option, std::move(b)); });
    setTextAsker([](const QString&, const QString&, const QString& offered) -> std::optional<QString> { return offered; });
    MAINF main;
    main.resize(1366, 768 - 40 - 30);
    main.show();
    const struct {
        const char* item;
        const char* caption;
    } cases[] = {{"SalaryRegisterm", "Salary Register For The Month of June-24"}, {"mnurptCostCenter", "Report"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        for (QMdiSubWindow* w : main.mdiArea()->subWindowList())
            w->close();
        REPORTF::unloadInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        REPORTF& f = open(c.item);
        f.setOutput({});   // the report goes to the main window's frame, as on the desktop
        messages.clear();
        f.Command1->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QMdiSubWindow*> shown = main.mdiArea()->subWindowList();
        ASSERT_EQ(shown.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(shown.front()->windowTitle(), QLatin1String(c.caption));
    }
    for (QMdiSubWindow* w : main.mdiArea()->subWindowList())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The incentive and commission slip closes the reports form once it is shown; the salary slip
// leaves it open for the next print.
TEST_P(ReportFormTest, TheCommissionSlipUnloadsTheReportsForm)
{
    registerReportForms();
    const struct {
        const char* item;
        bool stays;
    } cases[] = {{"SalarySlipm", true}, {"IncentiveCommissionSlipm", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        REPORTF::unloadInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPointer<REPORTF> form(&open(c.item));
        captureOutput();
        const int before = outputs;
        form->Command1->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(outputs, before + 1) << messages.last().toStdString();
        EXPECT_EQ(bool(form), c.stays);
    }
}

// The registers, annual sheets, lists and the current CTC close the reports form once their
// report is shown; one that stops at a refusal of its period leaves the form open, the focus in
// the box it names.
TEST_P(ReportFormTest, TheRegistersCloseTheReportsFormOnceShown)
{
    registerReportForms();
    registerRegisterReports([](const QString& option, ReportBuilder b) { registerReportBuilder(option, std::move(b)); });
    mis::registerMisReports([](const QString& option, ReportBuilder b) { registerReportBuilder(option, std::move(b)); });
    setTextAsker([](const QString&, const QString&, const QString& offered) -> std::optional<QString> { return offered; });
    const auto fresh = [this](const char* item) {
        REPORTF::unloadInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPointer<REPORTF> form(&open(item));
        captureOutput();
        messages.clear();
        return form;
    };
    for (const char* item : {"SalaryRegisterm", "mnurptCostCenter", "SalaryRegisterColumnFormat", "AnnualSheetm",
                             "AnnualSheetSummarym", "ArrearSheetm", "SalaryVariationRegisterm", "LoanRegisterm", "mnuNO_DUES",
                             "CTCM"}) {
        SCOPED_TRACE(item);
        QPointer<REPORTF> form = fresh(item);
        const int before = outputs;
        form->Command1->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(outputs, before + 1) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(form);
    }
    const struct {
        const char* from;
        const char* message;
        const char* box;
    } refusals[] = {{"", "Please Select From Date", "MFDATE"}, {"01/04/2024", "Please Select To Date", "MTDATE"}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.message);
        QPointer<REPORTF> form = fresh("AnnualSheetSummaryDepartmentWisem");
        form->MFDATE->setText(QLatin1String(r.from));
        form->MTDATE->clear();
        form->Command1->setFocus();
        const int before = outputs;
        form->Command1->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(form);
        EXPECT_EQ(outputs, before);
        EXPECT_EQ(messages.texts().join(QLatin1Char('|')), QLatin1String(r.message));
        ASSERT_NE(form->focusWidget(), nullptr);
        EXPECT_EQ(form->focusWidget()->objectName(), QLatin1String(r.box));
    }
}

// The controls write what the operator chooses into the form's model, and the request follows it.
TEST_P(ReportFormTest, TheControlsFeedTheRequest)
{
    REPORTF& f = open("SalarySlipm");
    f.MPYMT_MODE->setCurrentText(QStringLiteral("NEFT"));
    f.MBASIS->setCurrentText(QStringLiteral("Contract"));
    f.MFDATE->setText(QStringLiteral("01/05/2024"));
    f.MMNTH->setCurrentText(QStringLiteral("May"));
    Q_EMIT f.MMNTH->activated(f.MMNTH->currentIndex());
    f.CSHOW_NON_PRINTABLE_EDPS->click();
    EXPECT_EQ(f.criteria().paymentMode, QStringLiteral("NEFT"));
    EXPECT_EQ(f.criteria().basis, Basis::Contract);
    ReportRequest r = f.buildRequest();
    EXPECT_EQ(r.fromDate, QDate(2024, 5, 1));
    EXPECT_EQ(r.month, QDate(2024, 5, 1));
    EXPECT_TRUE(r.showNonPrintableHeads);
    EXPECT_EQ(r.answers.value(kAnswerTitle).toString(), QStringLiteral("Salary Slip"));
    EXPECT_EQ(r.answers.value(kAnswerCompanyName).toString(), QStringLiteral("Rao's Engineering Works"));
    // A typed apostrophe reaches a box as a back-quote.
    for (const QString& typed : {QStringLiteral("D"), QStringLiteral("'"), QStringLiteral("S")}) {
        QKeyEvent press(QEvent::KeyPress, typed == QLatin1String("'") ? Qt::Key_Apostrophe : Qt::Key_A, Qt::NoModifier, typed);
        QApplication::sendEvent(f.MPF_BANK_NAME, &press);
    }
    EXPECT_EQ(f.MPF_BANK_NAME->text(), QStringLiteral("D`S"));
    // A request that does not ask the payment mode does not apply it.
    open("FullFinalSettelementm");
    f.MPYMT_MODE->setCurrentText(QStringLiteral("NEFT"));
    EXPECT_TRUE(f.criteria().paymentMode.isEmpty());
    EXPECT_FALSE(f.buildRequest().showNonPrintableHeads);
}

// Enter moves the focus on from every control; on a button it presses nothing.
TEST_P(ReportFormTest, EnterMovesOnFromEveryControlButtonsIncluded)
{
    QPointer<REPORTF> f(&open("SalarySlipm"));
    const auto enterIn = [](QWidget* w) {
        w->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
    };
    // Enter on Preview runs no report.
    enterIn(f->Command1);
    EXPECT_EQ(f->focusWidget(), f->Command2);
    EXPECT_EQ(outputs, 0);
    // Enter on Close leaves the form open.
    enterIn(f->Command2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(f);
    EXPECT_NE(f->focusWidget(), f->Command2);
    EXPECT_EQ(outputs, 0);
}

// A request made while the form is open clears no choice of the earlier one: the picks, the
// flags, the user-defined values, the period and the held choice stay; the lists are filled
// afresh. A criterion the request does not show narrows nothing while it is not seen, and its
// choice comes back with the next request that shows it.
TEST_P(ReportFormTest, ChoicesStayBetweenRequests)
{
    registerReportForms();
    REPORTF& f = open("BankStatetmentm");
    EXPECT_EQ(f.CRESIGNED_EMPLOYEES->text(), QStringLiteral("Include Resigned Employees"));
    answerPicker({QStringLiteral("Asha Rao")});
    f.check(PickList::Employee)->click();
    f.CRESIGNED_EMPLOYEES->click();
    f.MPYMT_MODE->setCurrentText(QStringLiteral("NEFT"));
    open("SalaryRegisterm");
    // No request gives the check box its loaded caption back.
    EXPECT_EQ(f.CRESIGNED_EMPLOYEES->text(), QStringLiteral("Include Resigned Employees"));
    EXPECT_EQ(f.box(PickList::Employee)->text(), QStringLiteral("'Asha Rao'"));
    EXPECT_EQ(f.buildRequest().employeeIds.size(), 1);
    EXPECT_TRUE(f.CRESIGNED_EMPLOYEES->isChecked());
    EXPECT_EQ(f.MPYMT_MODE->currentText(), QStringLiteral("All"));
    EXPECT_EQ(f.MPYMT_MODE->count(), 6);
    EXPECT_FALSE(f.MMNTH->isVisible());
    open("Form12Am");   // shows no employee criterion: the pick narrows nothing
    EXPECT_TRUE(f.buildRequest().employeeIds.isEmpty());
    EXPECT_FALSE(f.buildRequest().resignedOnly);
    // Changed captions stay on the open form.
    open("AnnualSheetSummarym");
    open("ReimbursementStatementm");
    EXPECT_EQ(f.check(PickList::Head)->text(), QStringLiteral("Salary Heads"));
    open("COMPUTATIONWITHSALARYSLIPM");
    open("Computationm");
    EXPECT_EQ(f.check(PickList::Employee)->text(), QStringLiteral("Only Select One Employees"));
    open("FullFinalSettelementm");
    // The criteria frame hidden by the challan stays hidden: the employee picked before it stays
    // aside and narrows nothing.
    EXPECT_FALSE(f.Frame1->isVisibleTo(&f));
    EXPECT_TRUE(f.box(PickList::Employee)->text().isEmpty());
    EXPECT_TRUE(f.buildRequest().employeeIds.isEmpty());
    EXPECT_FALSE(f.Frame2->isVisible());
    // The month list hidden by an earlier request stays hidden: no request shows it again, and
    // the reports are of the log-on month.
    EXPECT_FALSE(f.MMNTH->isVisible());
    EXPECT_EQ(f.MMNTH->count(), 3);
    ASSERT_FALSE(f.check(PickList::Employee)->isChecked());   // every employee
    f.Command1->click();
    EXPECT_TRUE(text.contains(QStringLiteral("John D'Souza"))) << text.toStdString();
}

// A request arranges only what its row names: the Excel button shown by one request stays through
// the next until a request hides it; the month list a request disables stays disabled; the
// Preview button hidden by the return files stays hidden until the form is closed.
TEST_P(ReportFormTest, ARequestLeavesWhatItsRowDoesNotNameAsFound)
{
    REPORTF& f = open("BonusStatementm");
    EXPECT_TRUE(f.Command3->isVisible());
    open("ArrearSheetm");
    EXPECT_TRUE(f.Command3->isVisible());
    open("AnnualSheetm");
    EXPECT_FALSE(f.Command3->isVisible());
    open("ArrearSheetm");
    EXPECT_FALSE(f.Command3->isVisible());
    open("EPFRETURNSM");
    EXPECT_FALSE(f.MMNTH->isEnabled());
    EXPECT_FALSE(f.Command1->isVisible());
    EXPECT_TRUE(f.findChild<QWidget*>(QStringLiteral("FEPF"))->isVisible());
    open("SalarySlipm");
    EXPECT_FALSE(f.MMNTH->isEnabled());
    EXPECT_FALSE(f.Command1->isVisible());
    EXPECT_TRUE(f.findChild<QWidget*>(QStringLiteral("FEPF"))->isVisible());
    REPORTF::unloadInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    REPORTF& fresh = open("SalarySlipm");
    EXPECT_TRUE(fresh.MMNTH->isEnabled());
    EXPECT_TRUE(fresh.Command1->isVisible());
    EXPECT_FALSE(fresh.findChild<QWidget*>(QStringLiteral("FEPF"))->isVisible());
    EXPECT_FALSE(fresh.Command3->isVisible());

    // The criteria rows and the bank and payment-mode block: a request shows or hides the rows it
    // names and leaves the others, the held choice and the Form 16 part as found.
    REPORTF::unloadInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    REPORTF& g = open("BankStatetmentm");
    EXPECT_TRUE(g.Frame2->isVisibleTo(&g));
    EXPECT_FALSE(g.row(Row::Leave)->isVisibleTo(&g));
    g.MPYMT_MODE->setCurrentText(QStringLiteral("Cash"));
    EXPECT_EQ(g.criteria().paymentMode, QStringLiteral("Cash"));
    open("LeaveRegisterm");   // shows the leave picker, hides bank and payment mode
    EXPECT_TRUE(g.row(Row::Leave)->isVisibleTo(&g));
    EXPECT_FALSE(g.Frame2->isVisibleTo(&g));
    open("BankStatetmentm");  // names neither
    EXPECT_TRUE(g.row(Row::Leave)->isVisibleTo(&g));
    EXPECT_FALSE(g.Frame2->isVisibleTo(&g));
    EXPECT_TRUE(g.criteria().paymentMode.isEmpty());   // not seen, not asked
    open("mnuHoldReport");    // also hides the previous-year leavers
    open("Form16m");
    EXPECT_TRUE(g.frameHold->isVisibleTo(&g));
    EXPECT_TRUE(g.cmbPartAB->isVisibleTo(&g));
    open("SalarySlipm");
    EXPECT_TRUE(g.frameHold->isVisibleTo(&g));
    EXPECT_TRUE(g.cmbPartAB->isVisibleTo(&g));
    open("Form16m");          // places them and leaves them hidden
    EXPECT_FALSE(g.row(Row::PreviousYearLeavers)->isVisibleTo(&g));
    open("PFChallanm");       // hides the whole criteria frame
    open("Form3Am");
    EXPECT_FALSE(g.Frame1->isVisibleTo(&g));
    EXPECT_FALSE(g.row(Row::Employee)->isVisibleTo(&g));
}

// The period, the held choice and the user-defined values stay as the earlier request left them.
TEST_P(ReportFormTest, PeriodHeldChoiceAndUserDefinedValuesStayBetweenRequests)
{
    const qint64 udf = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME) VALUES ('TEAM', 'Team')"), {});
    db().execute(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'Blue')"), {ravi, udf});
    REPORTF& f = open("mnuHoldReport");
    ASSERT_TRUE(f.FPERIOD->isVisibleTo(&f));
    f.MFDATE->setText(QStringLiteral("01/04/2024"));
    f.MTDATE->setText(QStringLiteral("30/06/2024"));
    f.OSTOP->setChecked(true);
    f.CUDF_VALUE->click();
    ASSERT_EQ(f.vsUDF->rowCount(), 1);
    answerPicker({QStringLiteral("Blue")});
    f.vsUDF->setCurrentCell(0, 4);
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(f.vsUDF, &f2);
    ASSERT_EQ(f.vsUDF->item(0, 4)->text(), QStringLiteral("'Blue'"));

    open("SalarySlipm");   // no held choice; the user-defined values shown
    EXPECT_TRUE(f.FPERIOD->isVisibleTo(&f));   // left as the earlier request showed it
    EXPECT_EQ(f.MFDATE->text(), QStringLiteral("01/04/2024"));
    EXPECT_TRUE(f.CUDF_VALUE->isChecked());
    ASSERT_EQ(f.vsUDF->rowCount(), 1);
    EXPECT_EQ(f.vsUDF->item(0, 4)->text(), QStringLiteral("'Blue'"));
    EXPECT_EQ(f.criteria().udf.size(), 1u);
    open("Form12Am");      // no user-defined criterion: nothing narrowed
    EXPECT_FALSE(f.criteria().udfOn);
    EXPECT_TRUE(f.criteria().udf.empty());
    open("mnuHoldReport");
    EXPECT_EQ(f.MFDATE->text(), QStringLiteral("01/04/2024"));
    EXPECT_EQ(f.MTDATE->text(), QStringLiteral("30/06/2024"));
    EXPECT_EQ(f.buildRequest().fromDate, QDate(2024, 4, 1));
    EXPECT_TRUE(f.OSTOP->isChecked());
    EXPECT_EQ(f.buildRequest().answers.value(QStringLiteral("HOLD")).toString(), QStringLiteral("S"));
    // The criteria frame that Form-12A hid stays hidden: the user-defined values stay aside.
    EXPECT_FALSE(f.Frame1->isVisibleTo(&f));
    EXPECT_FALSE(f.criteria().udfOn);
    EXPECT_TRUE(f.criteria().udf.empty());
}

TEST_P(ReportFormTest, PrintRightIsCheckedWhereTheReportRuns)
{
    registerReportForms();
    REPORTF& f = open("SalarySlipm");
    ctx().gUserName = QStringLiteral("CLERK");
    ctx().gUserId = 77;
    publishLoginSession();
    f.Command1->click();
    EXPECT_EQ(outputs, 0);
    EXPECT_TRUE(messages.contains(security::rightRefusedText()));
}

// A report whose procedure traps its own failures shows the standard error box naming it; any
// other report's failure shows its description alone in a plain box.
TEST_P(ReportFormTest, AFailureIsShownAsItsReportTrapsIt)
{
    const struct {
        const char* item;
        const char* option;
        const char* procedure;   // none: the description alone
    } cases[] = {
        {"ArrearSheetm", "OAREAR_SHEET", "Arear_Sheet"},
        {"SalaryRegisterm", "OSALARY_REGISTER", "Salary_Register"},
        {"Form3Am", "OFORM_3A", "Form3A_Register"},
        {"SalaryExpenditurem", "OSALARY_EXPENDITURE", "Salary_Expenditure"},
        {"OVERTIMEREGISTERM", "OOVER_TIME", "OVER_TIME"},
        {"mnuOvertimeRegister", "OOTREG", "Overtime_Register"},
        {"GSLIStatementm", "OGSLI_STATMENT", "GSLI_Statement"},
        {"BonusStatementm", "OBONUS", "BonusStatement"},
        {"ExGratiaStatementm", "OEX_GRATIA", "ExGratiaStatement"},
        {"mnurptCostCenter", "OCOST", nullptr},
        {"PFStatementm", "OPF_STATEMENT", nullptr},
        {"mnuATTENDANCE", "OATTENDANCE", "ATTENDANCE"},
        {"NewEmployeeListm", "ONEW_EMP_LIST", "NewJoiningList"},
        {"ExEmployeeListm", "OEX_EMP_LIST", "NewJoiningList"},
        {"LoanRegisterm", "OLOAN_REGISTER", "LoanRegister"},
        {"mnuNO_DUES", "ONO_DUE", "No_Due"},
        {"IncentiveCommissionSlipm", "OCOMMISSION_SLIP", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        registerReportBuilder(QLatin1String(c.option), [](const payroll::PayrollContext&, const ReportRequest&) -> ReportJob {
            throw std::runtime_error("The report file is missing");
        });
        setTextAsker([](const QString&, const QString&, const QString& offered) -> std::optional<QString> { return offered; });
        messages.clear();
        REPORTF& f = open(c.item);
        f.Print_Reports(ReportMode::Print);
        unregisterReportBuilder(QLatin1String(c.option));
        EXPECT_EQ(outputs, 0);
        ASSERT_FALSE(messages.entries().empty());
        const MessageRecorder::Entry& shown = messages.entries().back();
        if (c.procedure) {
            EXPECT_EQ(shown.kind, MessageSink::Kind::Error);
            EXPECT_EQ(shown.text, Messages::errorText(0, QStringLiteral("The report file is missing"), QStringLiteral("REPORTF"),
                                                      QLatin1String(c.procedure)));
        } else {
            EXPECT_EQ(shown.kind, MessageSink::Kind::Plain);
            EXPECT_EQ(shown.title, Messages::applicationTitle());
            EXPECT_EQ(shown.text, QStringLiteral("The report file is missing"));
        }
    }
    // The CTC workbook shows the error number, a line break and the description in a plain box.
    db().exec(QStringLiteral("ALTER TABLE EDPS RENAME COLUMN CTCYN TO CTC_FLAG"));
    messages.clear();
    open("CTCM").Print_Reports(ReportMode::Workbook);
    ASSERT_FALSE(messages.entries().empty());
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Plain);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("0\n"))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("CTCYN"), Qt::CaseInsensitive)) << messages.last().toStdString();
    // A refusal of what was typed is told as it is, also by a report that traps its failures.
    registerReportBuilder(QStringLiteral("OAREAR_SHEET"), [](const payroll::PayrollContext&, const ReportRequest&) -> ReportJob {
        throw std::invalid_argument("\"31/02/2025\" is not a date.");
    });
    messages.clear();
    open("ArrearSheetm").Print_Reports(ReportMode::Print);
    unregisterReportBuilder(QStringLiteral("OAREAR_SHEET"));
    ASSERT_FALSE(messages.entries().empty());
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Critical);
    EXPECT_EQ(messages.last(), QStringLiteral("\"31/02/2025\" is not a date."));
}

TEST_P(ReportFormTest, AReportWithoutItsSubsystemSaysSo)
{
    REPORTF& f = open("Form16m");
    f.Command1->click();
    EXPECT_EQ(outputs, 0);
    EXPECT_TRUE(messages.contains(notAvailableText()));
}

TEST_P(ReportFormTest, SelectEdpsHeadsOpensTheHeadFrame)
{
    REPORTF& f = open("CTCM");
    ASSERT_TRUE(f.cmdASSIGN_EDPS->isVisible());
    int modals = 0;
    ui.onModal([&](QWidget&) {
        ++modals;
        return int(QDialog::Rejected);
    });
    f.cmdASSIGN_EDPS->click();
    // The frame stands over the form at its place, not in a window of its own.
    EXPECT_EQ(modals, 0);
    auto* frame = f.findChild<HeadSelectionFrame*>(QStringLiteral("frameEDPS"));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisibleTo(&f));
    EXPECT_EQ(frame->parentWidget(), &f);
    EXPECT_EQ(frame->geometry(), QRect(600 / 15, 1600 / 15, 7575 / 15, 5775 / 15));
    EXPECT_TRUE(f.rect().contains(frame->geometry()));
    // Close hides it; the tick on the PF charges stays while the form is loaded.
    frame->CEMPLR_CONTR->setChecked(true);
    frame->cmdEDPSClose->click();
    EXPECT_FALSE(frame->isVisibleTo(&f));
    f.cmdASSIGN_EDPS->click();
    EXPECT_EQ(f.findChild<HeadSelectionFrame*>(QStringLiteral("frameEDPS")), frame);
    EXPECT_TRUE(frame->isVisibleTo(&f));
    EXPECT_TRUE(frame->CEMPLR_CONTR->isChecked());
    EXPECT_FALSE(messages.contains(notAvailableText()));
}

// The Excel button of the joining and leaving lists writes the workbook of the period's employees.
TEST_P(ReportFormTest, JoiningAndLeavingListsGoToAWorkbook)
{
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAMEP = EMP_NAME"));
    db().execute(QStringLiteral("UPDATE EMP SET DOJ = ? WHERE EMP_ID = ?"), {QDate(2024, 5, 2), ravi});
    db().execute(QStringLiteral("UPDATE EMP SET DOJ = ? WHERE EMP_ID = ?"), {QDate(2024, 6, 30), meena});
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 6, 1), asha});
    // In the user's own folder: the list carries personal data.
    const QString file = paths::userOutputFolder(QStringLiteral("ADMIN")) + QStringLiteral("DOJ_EMP") + QDate::currentDate().toString(QStringLiteral("ddMMyyyy"))
        + QStringLiteral(".XLSX");
    struct Case {
        const char* item;
        const char* from;
        const char* to;
        QStringList rows;        // code, name, joined, left: the rows expected from row 6 down
        const char* message;     // when no workbook is written
    } cases[] = {
        {"NewEmployeeListm", "01/05/2024", "30/06/2024",
         {QStringLiteral("E002 Ravi Kumar 02/05/2024 "), QStringLiteral("E003 Meena Shah 30/06/2024 ")}, nullptr},
        {"ExEmployeeListm", "01/06/2024", "30/06/2024",
         {QStringLiteral("E001 Asha Rao 01/07/2019 01/06/2024"), QStringLiteral("E004 John D'Souza 01/07/2019 15/06/2024")}, nullptr},
        {"ExEmployeeListm", "02/06/2024", "14/06/2024", {}, "Data not found."},
        {"NewEmployeeListm", "03/05/2024", "29/06/2024", {}, "Data not found."},
        {"NewEmployeeListm", "", "30/06/2024", {}, "Please select the 'From Date'."},
        // The period's boxes are read by the shared reader, which names the box.
        {"ExEmployeeListm", "01/06/2024", "31/13/2024", {}, "To Date: \"31/13/2024\" is not a date (dd/mm/yyyy)..."},
        {"ExEmployeeListm", "01/01/0001", "30/06/2024", {},
         "From Date: \"01/01/0001\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
        {"NewEmployeeListm", "01/05/2024", "31/12/9999", {},
         "To Date: \"31/12/9999\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.from + " " + c.to);
        QFile::remove(file);
        messages.clear();
        REPORTF& f = open(c.item);
        ASSERT_TRUE(f.Command3->isVisible());
        f.MFDATE->setText(QLatin1String(c.from));
        f.MTDATE->setText(QLatin1String(c.to));
        f.Command3->click();
        EXPECT_EQ(outputs, 0);              // no report: the workbook alone
        if (c.message) {
            EXPECT_EQ(messages.texts().join(QLatin1Char('|')), QLatin1String(c.message));
            EXPECT_FALSE(QFileInfo::exists(file));
            continue;
        }
        EXPECT_EQ(messages.texts().join(QLatin1Char('|')), QStringLiteral("The list is written to ") + QDir::toNativeSeparators(file));
        ASSERT_TRUE(QFileInfo::exists(file));
        const workbook::Workbook book = workbook::Workbook::open(file);
        const workbook::Sheet& sheet = book.sheets().at(0);
        EXPECT_EQ(sheet.text(QStringLiteral("A1")), QStringLiteral("Rao's Engineering Works"));
        EXPECT_EQ(sheet.text(QStringLiteral("A2")), QStringLiteral("1 Head Office Road, Pune"));
        QStringList rows;
        for (int r = 6; !sheet.text(r, 3).isEmpty(); ++r) {
            EXPECT_EQ(sheet.value(r, 1).toInt(), r - 5);
            rows << QStringList{sheet.text(r, 3), sheet.text(r, 2), sheet.text(r, 6), sheet.text(r, 8)}.join(QLatin1Char(' '));
        }
        EXPECT_EQ(rows.join(QLatin1Char('|')), c.rows.join(QLatin1Char('|')));
    }
}

// The salary register workbook: the question "Type" chooses the first sheet alone or all nine,
// the rows, title and file name are the report month's, and the file goes to the user's own
// folder.
TEST_P(ReportFormTest, SalaryRegisterWorkbookAsksTheTypeAndWritesTheReportMonth)
{
    QStringList asked;
    const char* answer = "S";
    setTextAsker([&](const QString& title, const QString& prompt, const QString& offered) -> std::optional<QString> {
        asked << title + QLatin1Char('|') + prompt + QLatin1Char('|') + offered;
        return QString::fromLatin1(answer);
    });
    const QString folder = paths::home() + QStringLiteral("PrintReport/ADMIN/");
    const auto files = [&folder] { return QDir(folder).entryList({QStringLiteral("SALARY_Jun-24????.xlsx")}, QDir::Files); };
    for (const char* type : {"S", " m "}) {
        SCOPED_TRACE(type);
        answer = type;
        asked.clear();
        messages.clear();
        // Named by the month and the minute: a run in the same minute replaces the file.
        for (const QString& old : files())
            QFile::remove(folder + old);
        REPORTF& f = open("SalaryRegisterm");
        ASSERT_TRUE(f.Command3->isVisible());
        f.Command3->click();
        EXPECT_EQ(outputs, 0);
        EXPECT_EQ(asked.join(QLatin1Char('#')), QStringLiteral("Type|") + mis::kRegisterTypePrompt + QStringLiteral("|S"));
        const QStringList written = files();
        ASSERT_EQ(written.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
        QString file;
        for (const QString& w : written)
            if (messages.texts().join(QLatin1Char('|')).contains(w))
                file = folder + w;
        ASSERT_FALSE(file.isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        const workbook::Workbook book = workbook::Workbook::open(file);
        EXPECT_EQ(book.sheets().at(0).text(QStringLiteral("A3")), QStringLiteral("Salary Register For The Month of June-24"));
        EXPECT_EQ(book.sheets().at(0).text(QStringLiteral("A6")), QStringLiteral("E001"));
        // S writes the register alone and leaves the template's other sheets as they are; M
        // writes the group registers and summaries into them.
        const bool single = QLatin1String(type) == QLatin1String("S");
        ASSERT_EQ(book.sheets().size(), 9u);
        EXPECT_EQ(book.sheets().at(5).text(QStringLiteral("A3")).isEmpty(), single);
    }
}

TEST_P(ReportFormTest, EmployeeMasterGoesToAWorkbookInBothModes)
{
    db().execute(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 15000)"), {ravi, basic});
    const QString folder = paths::home() + QStringLiteral("PrintReport/ADMIN/");
    const auto files = [&folder] { return QDir(folder).entryList({QStringLiteral("EMPMASTER*.XLS")}, QDir::Files); };
    const auto importFiles = [&folder] { return QDir(folder).entryList({QStringLiteral("Employee_Master_*.XLS")}, QDir::Files); };
    open("ExportasImportFormatm").Command3->click();
    EXPECT_EQ(importFiles().size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    for (const bool workbookButton : {false, true}) {
        messages.clear();
        REPORTF& f = open("ExportOtherFormatm");
        (workbookButton ? f.Command3 : f.Command1)->click();
        EXPECT_EQ(outputs, 0);
        // One file of a fixed name, replaced by the next run.
        ASSERT_EQ(files(), QStringList{QStringLiteral("EMPMASTER.XLS")}) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(messages.texts().join(QLatin1Char('|')).startsWith(QStringLiteral("The employee master is written to ")));
    }
}

TEST_P(ReportFormTest, CurrentCtcGoesToAWorkbook)
{
    const QString folder = paths::home() + QStringLiteral("PrintReport/ADMIN/");
    const auto files = [&folder] { return QDir(folder).entryList({QStringLiteral("CTC_????????????.XLS")}, QDir::Files); };
    REPORTF& f = open("CTCM");
    ASSERT_TRUE(f.Command3->isVisible());
    // No head marked for the cost to company: no line, no workbook and no message.
    f.Command3->click();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    db().execute(QStringLiteral("UPDATE EDPS SET CTCYN = 1 WHERE ID = ?"), {basic});
    f.Command3->click();
    EXPECT_EQ(outputs, 0);
    ASSERT_EQ(files().size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(workbook::Workbook::open(folder + files().first()).sheets().at(0).text(4, 9), QStringLiteral("Basic"));
}

TEST_P(ReportFormTest, BonusRegisterGoesToAWorkbook)
{
    db().execute(QStringLiteral("UPDATE EDPS SET BONUSYN = 1 WHERE ID = ?"), {basic});
    const QString folder = paths::home() + QStringLiteral("PrintReport/ADMIN/");
    const auto files = [&folder] { return QDir(folder).entryList({QStringLiteral("BONUS_????????????.XLS")}, QDir::Files); };
    REPORTF& f = open("BonusStatementm");
    ASSERT_TRUE(f.Command3->isVisible());
    f.Command3->click();
    EXPECT_EQ(outputs, 0);
    ASSERT_EQ(files().size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    const workbook::Sheet sheet = workbook::Workbook::open(folder + files().first()).sheets().at(0);
    // Asha's Basic of 12,34,567 is above the eligibility ceiling: she is not listed.
    EXPECT_EQ(sheet.text(6, 3), QStringLiteral("Ravi Kumar"));
    EXPECT_EQ(sheet.text(7, 3), QStringLiteral("Meena Shah"));
}

TEST_P(ReportFormTest, HeldSalariesAndInvalidArrearsGoToWorkbooks)
{
    db().execute(QStringLiteral("UPDATE ATT SET HOLDYN = 1 WHERE EMP_ID = ?"), {ravi});
    const QString folder = paths::home() + QStringLiteral("PrintReport/ADMIN/");
    const auto files = [&folder](const char* pattern) {
        return QDir(folder).entryList({QString::fromLatin1(pattern)}, QDir::Files).size();
    };
    REPORTF& f = open("mnuHoldReport");
    f.MFDATE->setText(QString());
    f.Command1->click();
    EXPECT_EQ(messages.texts().join(QLatin1Char('|')), QStringLiteral("Please select the 'From Date'."));
    EXPECT_EQ(files("HOLD_STOP*.XLSX"), 0);
    messages.clear();
    f.MFDATE->setText(QStringLiteral("01/06/2024"));
    f.MTDATE->setText(QStringLiteral("30/06/2024"));
    f.Command3->click();
    EXPECT_EQ(files("HOLD_STOP*.XLSX"), 1) << messages.texts().join(QLatin1Char('|')).toStdString();

    messages.clear();
    REPORTF& g = open("Form16m");
    ASSERT_TRUE(g.CMDINVALIDAREAR->isVisible());
    EXPECT_EQ(g.CMDINVALIDAREAR->text(), QStringLiteral("Invalid Arear Allocated"));
    g.CMDINVALIDAREAR->click();
    EXPECT_EQ(files("INVALID_AREAR_*.xlsx"), 1) << messages.texts().join(QLatin1Char('|')).toStdString();

    // A list that fails on the way shows the error box that names it.
    db().execute(QStringLiteral("ALTER TABLE ATTS RENAME TO ATTS_AWAY"));
    messages.clear();
    g.CMDINVALIDAREAR->click();
    db().execute(QStringLiteral("ALTER TABLE ATTS_AWAY RENAME TO ATTS"));
    ASSERT_FALSE(messages.entries().empty());
    EXPECT_EQ(messages.entries().back().title, QStringLiteral("Error Message"));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Module : REPORTF \nProcedure : InvalidArearAllocation ")))
        << messages.last().toStdString();
    EXPECT_EQ(files("INVALID_AREAR_*.xlsx"), 1);
}

// Setting 60 exactly "KERU" takes the register with standard and paid amounts, asking nothing;
// any other spelling the standard register, which asks its question.
TEST_P(ReportFormTest, ClientKeruTakesTheRegisterWithStandardAndPaidAmounts)
{
    QStringList asked;
    setTextAsker([&](const QString& title, const QString&, const QString&) -> std::optional<QString> {
        asked << title;
        return QStringLiteral("S");
    });
    const QString folder = paths::home() + QStringLiteral("PrintReport/ADMIN/");
    for (const char* word : {"keru", "KERU "}) {
        ctx().gControls[60].value = QLatin1String(word);
        publishLoginSession();
        asked.clear();
        REPORTF& other = open("SalaryRegisterm");
        other.Command3->click();
        EXPECT_EQ(asked, QStringList{QStringLiteral("Type")}) << word;
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("SALARY_\?\?\?-\?\?.XLS")}, QDir::Files).isEmpty()) << word;
    }
    ctx().gControls[60].value = QStringLiteral("KERU");
    publishLoginSession();
    asked.clear();
    REPORTF& f = open("SalaryRegisterm");
    f.Command3->click();
    EXPECT_TRUE(asked.isEmpty());
    // The file is named by the month alone: a later run of the month replaces it.
    const QStringList written = QDir(folder).entryList({QStringLiteral("SALARY_\?\?\?-\?\?.XLS")}, QDir::Files);
    ASSERT_EQ(written, QStringList{QStringLiteral("SALARY_Jun-24.XLS")}) << messages.texts().join(QLatin1Char('|')).toStdString();
    const workbook::Sheet sheet = workbook::Workbook::open(folder + written.first()).sheets().at(0);
    EXPECT_EQ(sheet.text(QStringLiteral("A2")), QStringLiteral("Salary Register For the Month Of Jun-2024"));
    EXPECT_EQ(sheet.text(QStringLiteral("B5")), QStringLiteral("E001"));
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = 'E001-R' WHERE EMP_CODE = 'E001'"));
    f.Command3->click();
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("SALARY_\?\?\?-\?\?.XLS")}, QDir::Files), written);
    EXPECT_EQ(workbook::Workbook::open(folder + written.first()).sheets().at(0).text(QStringLiteral("B5")), QStringLiteral("E001-R"));
    EXPECT_EQ(QFileInfo(folder + written.first()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    // A register that fails on the way shows the error box that names it, and writes nothing.
    db().execute(QStringLiteral("ALTER TABLE ATTS RENAME TO ATTS_AWAY"));
    messages.clear();
    f.Command3->click();
    db().execute(QStringLiteral("ALTER TABLE ATTS_AWAY RENAME TO ATTS"));
    ASSERT_FALSE(messages.entries().empty());
    EXPECT_EQ(messages.entries().back().title, QStringLiteral("Error Message"));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Module : REPORTF \nProcedure : SALARY_REGISTER_KERU ")))
        << messages.last().toStdString();
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("SALARY_\?\?\?-\?\?.XLS")}, QDir::Files), written);
}

// The award and extra-working buttons show only for the client words VESKAR (both) and MORVENT
// (extra working alone, from the column register), and only on the reports that offer them.
TEST_P(ReportFormTest, AwardButtonsShowForTheirClientsOnTheirReports)
{
    const struct {
        const char* word;
        const char* item;
        bool award, extraWorking;
    } cases[] = {
        {"veskar", "SalarySlipm", true, true},
        {"veskar", "ankStatementIIm", true, true},
        {"veskar", "SalaryRegisterColumnFormat", true, true},
        {"veskar", "CashChequeDDStatementm", false, false},
        {"veskar", "SalaryRegisterm", false, false},
        {"MORVENT", "SalaryRegisterColumnFormat", false, true},
        {"MORVENT", "SalarySlipm", false, false},
        {"MORVENT", "BankStatetmentm", false, false},
        {"OTHER", "SalaryRegisterColumnFormat", false, false},
        {"", "SalarySlipm", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + c.item);
        ctx().gControls[60].value = QString::fromLatin1(c.word);
        publishLoginSession();
        REPORTF::unloadInstance();   // each load starts with the buttons hidden
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        REPORTF& f = open(c.item);
        EXPECT_EQ(f.CMDAWARDREG->isVisible(), c.award);
        EXPECT_EQ(f.CMDOTREGISTER->isVisible(), c.extraWorking);
    }
    // Shown by one request, the buttons stay through the later requests until the form is closed;
    // the invalid-arrear button likewise.
    ctx().gControls[60].value = QStringLiteral("veskar");
    publishLoginSession();
    REPORTF::unloadInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    open("BankStatetmentm");
    open("mnusswc");
    REPORTF& f = open("ArrearSheetm");
    EXPECT_TRUE(f.CMDAWARDREG->isVisible());
    EXPECT_TRUE(f.CMDOTREGISTER->isVisible());
    EXPECT_TRUE(f.CMDINVALIDAREAR->isVisible());
    REPORTF::unloadInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    REPORTF& again = open("ArrearSheetm");
    EXPECT_FALSE(again.CMDAWARDREG->isVisible());
    EXPECT_FALSE(again.CMDOTREGISTER->isVisible());
    EXPECT_FALSE(again.CMDINVALIDAREAR->isVisible());
}

// A client's award and extra-working buttons show their registers of the form's month in the
// layout of the report the form was opened for, then close the form; the print right of that
// report is checked first.
TEST_P(ReportFormTest, AwardAndExtraWorkingButtonsShowTheirRegisters)
{
    ctx().gControls[60].value = QStringLiteral("veskar");
    publishLoginSession();
    const struct {
        const char* item;
        bool award;
        const char* templateName;
        const char* type;
        const char* title;
    } cases[] = {
        {"ankStatementIIm", true, "AWARD_BANK2", "R", "Award & Recognition Payments For The Month of June-24"},
        {"SalarySlipm", true, "AWARD", "S", "Award & Recognition Payments For The Month of June-24"},
        {"BankStatetmentm", false, "AWARDOT_BANK1", "R", "Extra Working Payments Register For The Month of June-24"},
        {"SalarySlipm", false, "AWARDOT", "S", "Extra Working Payments Register For The Month of June-24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.award ? " award" : " extra working"));
        outputs = 0;
        messages.clear();
        QPointer<REPORTF> f = &open(c.item);
        captureOutput();   // the form of the case before closed itself
        QPushButton* button = c.award ? f->CMDAWARDREG : f->CMDOTREGISTER;
        ASSERT_TRUE(button->isVisible());
        button->click();
        EXPECT_EQ(outputs, 1) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(job.templateName, QLatin1String(c.templateName));
        EXPECT_EQ(job.formulas.value(QStringLiteral("TYPE")).toString(), QLatin1String(c.type));
        EXPECT_TRUE(text.contains(QLatin1String(c.title))) << text.toStdString();
        EXPECT_TRUE(f && !f->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A failure shows the error box naming the register's procedure.
    db().execute(QStringLiteral("ALTER TABLE TMSOT RENAME TO TMSOT_AWAY"));
    for (const auto& [award, procedure] : {std::pair{true, "Procedure : AwardRegister "}, std::pair{false, "Procedure : AwardOTRegister "}}) {
        outputs = 0;
        messages.clear();
        REPORTF& broken = open("SalarySlipm");
        // The preview as the program makes it, whose rows cannot be read.
        broken.setOutput([this](const payroll::PayrollContext& x, const ReportJob& j) {
            ++outputs;
            delete previewJob(x, j);
        });
        (award ? broken.CMDAWARDREG : broken.CMDOTREGISTER)->click();
        EXPECT_EQ(outputs, 1);
        ASSERT_FALSE(messages.entries().empty());
        EXPECT_EQ(messages.entries().back().title, QStringLiteral("Error Message"));
        EXPECT_TRUE(messages.last().contains(QStringLiteral("Module : REPORTF \n"))) << messages.last().toStdString();
        EXPECT_TRUE(messages.last().endsWith(QLatin1String(procedure))) << messages.last().toStdString();
    }
    db().execute(QStringLiteral("ALTER TABLE TMSOT_AWAY RENAME TO TMSOT"));

    // Without the print right of the report, nothing is shown.
    outputs = 0;
    REPORTF& f = open("SalarySlipm");
    captureOutput();
    ctx().gUserName = QStringLiteral("CLERK");
    ctx().gUserId = 77;
    publishLoginSession();
    f.CMDAWARDREG->click();
    EXPECT_EQ(outputs, 0);
    EXPECT_TRUE(messages.contains(security::rightRefusedText()));
}

// The registers and statements that ask a question before they run: each question as the
// operator sees it, and the report that each answer gives.
TEST_P(ReportFormTest, ReportsAskTheirQuestionsAndFollowTheAnswers)
{
    registerRegisterReports([](const QString& option, ReportBuilder b) { registerReportBuilder(option, std::move(b)); });
    mis::registerMisReports([](const QString& option, ReportBuilder b) { registerReportBuilder(option, std::move(b)); });
    db().execute(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 19200)"), {asha, conveyance});
    // The column-format register lists employees with a designation.
    db().execute(QStringLiteral("UPDATE EMP SET DESIG = ?"), {master(QStringLiteral("DESIG"), QStringLiteral("Clerk"))});
    const QString leaveType = mis::kLeaveTypeTitle + QLatin1Char('|') + mis::kLeaveTypePrompt + QStringLiteral("|P");
    const QString grouping = QStringLiteral("Grouping On|Enter Grouping On \n[D]-----Department\n[N]-----NA|N");
    const QString format = QStringLiteral("Format No|Enter Salary Register Format No [1-4]|1");
    const QString balanceType = QStringLiteral("Type|Enter Type \n[R]----Only Reimbursement\n[A]-----Reimbursement & Salary Both|R");
    const QString separate = QStringLiteral("Separate Page|Separeate Page For Employee\n[Y]---Yes\n[N]---No\n|N");
    const QString variation = QStringLiteral("Type|Enter Type \n[S]-----Summary\n[D]-----Detail|S");
    const char* cancel = "<cancel>";
    struct Case {
        const char* item;
        std::vector<const char*> answers;   // in the order asked; "<cancel>" cancels
        QStringList questions;              // title|prompt|default of each question asked
        const char* templateName;           // the report printed; nullptr: none
        const char* shows;                  // a text the printed report holds
        const char* lacks;                  // a text it does not hold
        const char* individual;             // the separate-page formula, when the report has one
        bool formats = false;               // settings 14 and 43 to 45 name the column formats
        const char* pickEmployee = nullptr;
    } cases[] = {
        {"SalaryRegisterm", {"D"}, {grouping}, "SREGD", "Department Total", nullptr, nullptr},
        {"SalaryRegisterm", {"n"}, {grouping}, "SREG", "Asha Rao", "Department Total", nullptr},
        {"SalaryRegisterm", {cancel}, {grouping}, "SREG", "Asha Rao", "Department Total", nullptr},
        {"SalaryRegisterColumnFormat", {}, {}, "SREGC", "Asha Rao", nullptr, nullptr},
        {"SalaryRegisterColumnFormat", {"2"}, {format}, "SREGD", "Asha Rao", nullptr, nullptr, true},
        {"SalaryRegisterColumnFormat", {"3"}, {format}, "SREGCC", "Asha Rao", nullptr, nullptr, true},
        {"SalaryRegisterColumnFormat", {"02"}, {format}, "SREG", "Asha Rao", nullptr, nullptr, true},
        {"SalaryRegisterColumnFormat", {cancel}, {format}, "SREG", "Asha Rao", nullptr, nullptr, true},
        {"SalaryRegisterColumnFormat", {"4"}, {format}, nullptr, nullptr, nullptr, nullptr, true},
        {"ReimbursmentBalancem", {"r", "y"}, {balanceType, separate}, "REIMBAL", "Conveyance", "Basic", "Y"},
        {"ReimbursmentBalancem", {"A", cancel}, {balanceType, separate}, "REIMBAL", "Basic", nullptr, ""},
        {"ReimbursmentBalancem", {"A", " x "}, {balanceType, separate}, "REIMBAL", "Basic", nullptr, "X"},   // passed as typed
        {"ReimbursmentBalancem", {"R"}, {balanceType}, "REIMBAL", "Conveyance", "Basic", "Y", false, "Asha Rao"},
        {"ReimbursmentBalancem", {cancel}, {balanceType}, nullptr, nullptr, nullptr, nullptr},
        {"ReimbursmentBalancem", {" "}, {balanceType}, nullptr, nullptr, nullptr, nullptr},
        // The leave type: " p " is paid leave only; any other answer or Cancel every type, asked once.
        {"LeaveRegisterm", {" p "}, {leaveType}, "LEAVE", nullptr, nullptr, nullptr},
        {"LeaveRegisterm", {"x"}, {leaveType}, "LEAVE", nullptr, nullptr, nullptr},
        {"LeaveRegisterm", {cancel}, {leaveType}, "LEAVE", nullptr, nullptr, nullptr},
        {"SalaryVariationRegisterm", {"s"}, {variation}, "SALVAR", nullptr, nullptr, nullptr},
        {"SalaryVariationRegisterm", {"D"}, {variation}, "SALVARD", nullptr, nullptr, nullptr},
        {"SalaryVariationRegisterm", {cancel}, {variation}, "SALVARD", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + (c.answers.empty() ? "" : c.answers.front()));
        ctx().gControls[14].value = c.formats ? QStringLiteral("SREG") : QString();
        ctx().gControls[43].value = c.formats ? QStringLiteral("SREGD") : QString();
        ctx().gControls[44].value = c.formats ? QStringLiteral("SREGCC") : QString();
        ctx().gControls[45].value = QString();
        publishLoginSession();
        QStringList asked;
        size_t next = 0;
        // The separate-page question comes once the balance's work table is filled.
        db().execute(QStringLiteral("DELETE FROM WKREMB"));
        int workRowsWhenAskedSeparate = -1;
        setTextAsker([&](const QString& title, const QString& prompt, const QString& offered) -> std::optional<QString> {
            asked << title + QLatin1Char('|') + prompt + QLatin1Char('|') + offered;
            if (title == QLatin1String("Separate Page"))
                workRowsWhenAskedSeparate = db().scalar(QStringLiteral("SELECT COUNT(*) FROM WKREMB WHERE UPDATEYN = 1")).toInt();
            const char* a = next < c.answers.size() ? c.answers[next++] : cancel;
            if (QLatin1String(a) == QLatin1String(cancel))
                return std::nullopt;
            return QString::fromLatin1(a);
        });
        outputs = 0;
        job = ReportJob();
        text.clear();
        messages.clear();
        REPORTF& f = open(c.item);
        captureOutput();   // a statement of the case before unloaded the form
        if (c.pickEmployee) {
            answerPicker({QString::fromLatin1(c.pickEmployee)});
            f.check(PickList::Employee)->click();
        }
        f.Command1->click();
        EXPECT_EQ(asked.join(QLatin1String("||")), c.questions.join(QLatin1String("||")));
        if (c.questions.contains(separate)) {
            EXPECT_GT(workRowsWhenAskedSeparate, 0);
        }
        if (!c.templateName) {
            EXPECT_EQ(outputs, 0);
            // A format without its file name fails to open, in the register's own error box.
            if (QLatin1String(c.item) == QLatin1String("SalaryRegisterColumnFormat")) {
                EXPECT_TRUE(messages.last().contains(QLatin1String("Salary_Register_Column"))) << messages.last().toStdString();
            }
            continue;
        }
        ASSERT_EQ(outputs, 1) << messages.texts().join(QLatin1Char('|')).toStdString();
        // A format asked for takes the reports folder's own layout, here the built-in one.
        EXPECT_EQ(job.templateName, c.formats ? QStringLiteral(":/reports/%1.json").arg(QLatin1String(c.templateName))
                                              : QString(QLatin1String(c.templateName)));
        EXPECT_FALSE(text.startsWith(QLatin1Char('<'))) << text.toStdString();
        if (c.shows) {
            EXPECT_TRUE(text.contains(QLatin1String(c.shows))) << text.toStdString();
        }
        if (c.lacks) {
            EXPECT_FALSE(text.contains(QLatin1String(c.lacks))) << text.toStdString();
        }
        if (c.individual) {
            EXPECT_EQ(job.formulas.value(QStringLiteral("INDIVIDUAL")).toString(), QLatin1String(c.individual));
        }
        if (QLatin1String(c.item) == QLatin1String("LeaveRegisterm")) {
            const bool paid = QLatin1String(c.answers.front()) == QLatin1String(" p ");
            EXPECT_TRUE(messages.texts().isEmpty());
            EXPECT_EQ(job.sql.contains(QStringLiteral("'Not Paid'")), paid);   // paid leave only leaves out the unpaid types
        }
    }
    // The summary and the detail of the variation compare the chosen month with the one before.
    EXPECT_EQ(job.formulas.value(QStringLiteral("MONTH2")).toInt(), 6);

    // A balance without a reimbursement head under the picks says so after the type question and
    // before the separate-page question, and prints the salary heads all the same.
    db().execute(QStringLiteral("DELETE FROM EMPREMB"));
    QStringList toldBefore;   // for each question asked, the messages shown before it
    setTextAsker([&](const QString& title, const QString&, const QString&) -> std::optional<QString> {
        toldBefore << title + QLatin1Char(':') + messages.texts().join(QLatin1Char('|'));
        return QStringLiteral("A");
    });
    messages.clear();
    outputs = 0;
    REPORTF::unloadInstance();   // no employee picked by an earlier request
    REPORTF& balance = open("ReimbursmentBalancem");
    captureOutput();
    balance.Command1->click();
    EXPECT_EQ(toldBefore, (QStringList{QStringLiteral("Type:"), QStringLiteral("Separate Page:Source Record Not Found...")}));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Source Record Not Found...")});
    ASSERT_EQ(outputs, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Basic"))) << text.toStdString();
}

// The professional-tax statements refuse before their grouping question when there is no slab in
// the master or no deduction in the month; with both, the question is asked and its answer followed.
TEST_P(ReportFormTest, ProfessionalTaxStatementsRefuseBeforeTheGroupingQuestion)
{
    ptax::registerPtaxReports([](const QString& option, ReportBuilder b) { registerReportBuilder(option, std::move(b)); });
    db().execute(QStringLiteral("UPDATE ATTS SET ON_AMT = 12000 WHERE EDPS_ID = ?"), {ptax});
    const QString grouping = QStringLiteral("Grouping On|Select Locationwise/Statewise \r\n[L]-----Location\r\n[S]-----State|L");
    const char* cancel = "<cancel>";
    struct Case {
        const char* item;
        bool slabs;           // Pune has a slab in the master
        const char* month;    // the month box
        const char* answer;   // to the grouping question, when asked
        const char* refusal;  // nullptr: the question is asked
        int shown;
    } cases[] = {
        {"ProfessionalTaxSlabewisem", false, "01/06/2024", "L", "Professional Tax Not Define in Master File...", 0},
        {"ProfessionalTaxempwisem", false, "01/06/2024", "L", "Professional Tax Not Define in Master File...", 0},
        {"ProfessionalTaxSlabewisem", true, "01/07/2024", "L", "Record Not Found...", 0},
        {"ProfessionalTaxempwisem", true, "01/07/2024", "L", "Record Not Found...", 0},
        {"ProfessionalTaxSlabewisem", true, "01/06/2024", cancel, nullptr, 0},
        {"ProfessionalTaxSlabewisem", true, "01/06/2024", "S", nullptr, 1},
        {"ProfessionalTaxempwisem", true, "01/06/2024", cancel, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.month + " " + c.answer);
        db().execute(QStringLiteral("DELETE FROM PTAX"));
        if (c.slabs)
            db().insert(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (?, 10001, 99999999, 200)"),
                        {pune});
        QStringList asked;
        setTextAsker([&](const QString& title, const QString& prompt, const QString& offered) -> std::optional<QString> {
            asked << title + QLatin1Char('|') + prompt + QLatin1Char('|') + offered;
            if (QLatin1String(c.answer) == QLatin1String(cancel))
                return std::nullopt;
            return QString::fromLatin1(c.answer);
        });
        outputs = 0;
        messages.clear();
        REPORTF& f = open(c.item);
        captureOutput();
        f.MMONTH->setText(QLatin1String(c.month));
        f.Command1->click();
        EXPECT_EQ(outputs, c.shown);
        if (c.refusal) {
            EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(messages.texts(), QStringList{QLatin1String(c.refusal)});
        } else {
            EXPECT_EQ(asked, QStringList{grouping});
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        }
        REPORTF::unloadInstance();
    }
    for (auto& o : {"OPROFESSIONAL_TAX", "OPROFESSIONAL_TAX_EMP"})
        unregisterReportBuilder(QLatin1String(o));
}

ZORV_INSTANTIATE_BACKENDS(ReportFormTest);

} // namespace
