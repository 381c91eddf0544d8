/*
 * Runs the ESI deposit screen and the reports form the way an operator would, by filling boxes and
 * calling their event methods, then checks the stored rows, printed figures, messages and focus.
 * The fixture fills the login context and publishes it as a session before each test; a test that
 * changes a login field has to publish again before the forms are used. A report goes from menu
 * request to the shared REPORTF instance, then through Print_Reports to a callback that catches
 * the finished job, while RegistersRenderTheirFigures calls the builders directly and reads the
 * text back from a PDF. The REPORTF instance and the report builders are shared state, so tests
 * unload or unregister them when done.
 */
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "core/payrollcontextbuilder.h"
#include "core/settings.h"
#include "outputs/forms/reportf.h"
#include "outputs/forms/reportrequests.h"
#include "reports/render/reportrender.h"
#include "reports/reportcatalogue.h"
#include "statutory/esi/esideposit.h"
#include "statutory/esi/esiregisters.h"
#include "statutory/esi/forms/esidf.h"
#include "tests/statutory/esi/esifixture.h"
#include "tests/support/scriptedui.h"
#include "ui/formregistry.h"
#include "ui/masterhelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

namespace zorv::test {
using namespace statutory::esi;

// Adds to the ESI data of EsiTest what the forms need: a filled login context, a published session
// and a recorder for messages. Tests read stored rows through db() and what the operator was told
// through messages.
class EsiForms : public EsiTest {
protected:
    void SetUp() override
    {
        EsiTest::SetUp();
        // A skip raised in the base set-up returns from that method alone, so without this check
        // the lines below would go on without a usable database.
        if (IsSkipped())
            return;
        LoginContext& c = ctx();
        c.gCompanyDb = db::Database();
        // The reset comes before the assignments: it clears what an earlier test left, and run
        // later it would undo the values set here.
        c.reset();
        c.gCompanyDb = db();
        c.gCompanyCode = company().code();
        c.gCompanyName = QStringLiteral("ESI Test Company");
        c.gPrintCompanyName = QStringLiteral("ESI Test Company");
        c.gCompanyAddress = QStringLiteral("1 Head Office Road, Pune");
        c.gFYStart = QDate(2024, 4, 1);
        c.gFYEnd = QDate(2025, 3, 31);
        // The login month is April 2024, inside the financial year set above. The challan test
        // never types a month and still expects "April-2024".
        c.gMonthStart = april;
        c.gMonthEnd = QDate(2024, 4, 30);
        c.gUserName = QStringLiteral("ADMIN");
        Init_Control_Names();
        // This code differs from the Pune location's own 33000123450001001, so a printed code
        // shows which of the two was used. It is set after Init_Control_Names() has prepared the
        // controls.
        c.gControls[size_t(Setting::ESICode)].value = QStringLiteral("11000999990000999");
        // Publishing comes after the last field is set. Tests that change ctx() later, such as the
        // one for the responsible person, publish again for the same reason.
        publishLoginSession();
        // Cleared last, so that counts such as "exactly one message" cover the test's own actions
        // and nothing said during set-up.
        messages.clear();
    }
    void TearDown() override
    {
        // The reports form goes first, while its session and database are still in place; the base
        // class, which set up the data, is torn down last. Leaving the shared instance alive would
        // carry one test's entries into the next.
        reports::REPORTF::unloadInstance();
        services.sessions().publish(std::make_shared<Session>());
        ctx().gCompanyDb = db::Database();
        ctx().reset();
        publishLoginSession();
        EsiTest::TearDown();
    }
    // Gives the text of each recorded entry in order, whatever its kind: errors and questions are
    // included, which is why ReturnAsksBeforeLeavingMembersOut counts its question here too.
    QStringList infos() const
    {
        QStringList out;
        for (const auto& e : messages.entries())
            out << e.text;
        return out;
    }
    // Renders the job to a PDF and returns the text on its pages. A failed render returns a marker
    // with the error instead, so the caller's search for a figure fails and prints the reason. The
    // file name is fixed, so each call replaces the PDF of the one before.
    QString pdfText(const reports::ReportJob& job)
    {
        const QString file = home().path() + QStringLiteral("esi.pdf");
        const reports::RenderResult r = reports::renderJobPdf(context(), job, file);
        if (!r.ok)
            return QStringLiteral("<not rendered> ") + r.error;
        // ZORV_REPORT_PNG_DIR keeps a picture of each page to look at.
        const QString pngDir = qEnvironmentVariable("ZORV_REPORT_PNG_DIR");
        // Limited to one backend, because each test runs once per backend and the runs would write
        // pictures of the same names. The exit code is ignored: the pictures play no part in the
        // result.
        if (!pngDir.isEmpty() && backend() == db::Backend::SQLite)
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), file,
                                                           pngDir + QLatin1Char('/') + job.templateName});
        // The "-" sends the text to standard output and "-layout" keeps the words of a line
        // together, which the searches for whole phrases need. If pdftotext can't be started the
        // result is empty and those searches fail.
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    ScriptedUiServices services;
    MessageRecorder messages;
};

// Takes the deposit screen through refusal, save, list and edit, then feeds the amount box a table
// of texts. Rows pile up in the register through the whole test.
TEST_P(EsiForms, DepositScreenProposesNumbersAndStoresGroupedAmounts)
{
    registerEsiForms();
    ASSERT_TRUE(FormRegistry::hasForm(QStringLiteral("ESIDF")));
    ESIDF form;
    // The load and resize handlers are called by hand because the form has not been shown yet; the
    // record count has to be right before that.
    form.Form_Load_Event();
    form.Resize_Flex_Grid();
    EXPECT_EQ(form.LTOTAL_RECORDS->text(), QStringLiteral("0 Record(s)"));

    form.show();
    form.New_Item();
    // The register is empty, so the proposed number is 1; after the first save the next proposal
    // is 2.
    EXPECT_EQ(form.MDOC_NO->text(), QStringLiteral("1"));
    // The panel opens with the focus on the document number.
    EXPECT_EQ(form.focusWidget(), form.MDOC_NO);
    EXPECT_EQ(form.ladd_modify->text(), QStringLiteral("Add New ESIC Deposit Entry"));
    form.MDOC_DATE->setText(QStringLiteral("15/05/2024"));
    form.MNET_AMT->setText(QStringLiteral("1,500"));
    // The refused save leaves the panel open with its entries. That is why only the challan number
    // is filled in before the next save, which still stores 15/05/2024 and 1,500.
    EXPECT_FALSE(form.Save_Record(false));   // no challan number
    EXPECT_TRUE(infos().contains(QStringLiteral("Challan No. Can't be Blank...")));
    EXPECT_TRUE(esiDeposits(db()).empty());

    form.MCHALLAN_NO->setText(QStringLiteral("ESI-APR-24"));
    EXPECT_TRUE(form.Save_Record(true));     // Another: the next number at once
    EXPECT_EQ(form.MDOC_NO->text(), QStringLiteral("2"));
    const auto saved = esiDeposits(db());
    // Asserted rather than expected, since the lines below read saved[0] and an empty list would
    // be read past its end.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].docNo, 1);
    EXPECT_EQ(saved[0].netAmount, 1500);     // "1,500" is fifteen hundred, not 1
    EXPECT_EQ(saved[0].docDate, QDate(2024, 5, 15));
    // No line of the test sets a document type: the screen supplies it.
    EXPECT_EQ(saved[0].docId, QStringLiteral("ESIC"));
    form.Cancel_Item();
    EXPECT_EQ(form.LTOTAL_RECORDS->text(), QStringLiteral("1 Record(s)"));
    EXPECT_EQ(form.datagrid1->item(0, 2)->text(), QStringLiteral("ESI-APR-24"));
    // The amount is shown as stored, without a fixed number of decimals.
    EXPECT_EQ(form.datagrid1->item(0, 3)->text(), QStringLiteral("1500"));
    // Edit_Item() opens the current row of the grid, so a row has to be chosen first.
    form.datagrid1->setCurrentCell(0, 1);
    form.Edit_Item();
    EXPECT_EQ(form.MCHALLAN_NO->text(), QStringLiteral("ESI-APR-24"));
    EXPECT_EQ(form.focusWidget(), form.MDOC_NO);
    form.Cancel_Item();

    // A negative amount (a refund set against the month) is stored as typed, not rounded; an
    // amount is the number its text begins with; only a figure beyond the amount limit is refused
    // by name.
    struct Case {
        // One text for the amount box with its outcome. When refusal is set the save must fail
        // with that message, and stored is not looked at.
        const char* text;
        double stored;
        const char* refusal;   // nullptr: saved
    };
    // Commas are dropped wherever they stand, so "1,50,000" gives 150000 and "-1,250.555" keeps
    // its sign and three decimals. Reading stops at the first character that can't belong to the
    // number: "12abc" gives 12, and "abc", with no leading number, gives 0.
    const Case cases[] = {
        {"-1,250.555", -1250.555, nullptr},
        {"-12 refund", -12, nullptr},
        {"12abc", 12, nullptr},
        {"abc", 0, nullptr},
        {"1,50,000", 150000, nullptr},
        {"99999999999999999999", 0, "Amount can't be above 999999999.99..."},
        {"-1000000000", 0, "Amount can't be below -999999999.99..."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // Counted afresh on each pass because saved cases stay in the register: it holds 1 row
        // before the first case and 6 after the fifth, and the two refusals leave it at 6.
        const size_t before = esiDeposits(db()).size();
        form.New_Item();
        form.MCHALLAN_NO->setText(QStringLiteral("ESI-2"));
        form.MDOC_DATE->setText(QStringLiteral("20/05/2024"));
        form.MNET_AMT->setText(QString::fromLatin1(k.text));
        EXPECT_EQ(form.Save_Record(false), k.refusal == nullptr);
        const auto now = esiDeposits(db());
        if (k.refusal) {
            // Only the last text is compared, since messages are not cleared between the cases and
            // earlier refusals are still recorded.
            EXPECT_EQ(messages.texts().last(), QString::fromLatin1(k.refusal));
            EXPECT_EQ(now.size(), before);
            // A refusal leaves the entry panel open, so it is closed before the next pass starts a
            // new item.
            form.Cancel_Item();
            continue;
        }
        ASSERT_EQ(now.size(), before + 1);
        EXPECT_DOUBLE_EQ(now.back().netAmount, k.stored);
    }
}

// Builds each of the four ESI reports from the payroll context, without the reports form, and
// looks for known figures in the text of the rendered PDF.
TEST_P(EsiForms, RegistersRenderTheirFigures)
{
    auto ctx = context();
    ctx.settings.setText(Setting::ESICode, QStringLiteral("11000999990000999"));
    // The challan goes by month, so the period is left blank here; the statement, Form 7 and the
    // deposit list need both dates.
    reports::ReportRequest req = period({}, {});
    req.month = april;
    // The location is given twice because the two do different work: locationIds decides whose
    // employer's code is printed, while the criteria narrow the rows. Setting just one would print
    // Pune's code over everybody's rows, or the general code over Pune's.
    req.locationIds = {pune};
    req.criteria = {QStringLiteral(" AND EMP.LOCATION IN (?)"), {pune}};
    req.answers.insert(reports::kAnswerChequeBank, QStringLiteral("State Bank of India"));
    QString text = pdfText(ESI_Challan(ctx, req));
    // 925: the employees' 113 + 60 + 4 on Ravi's incentive and the employer's 488 + 260.
    for (const char* s : {"ESI CHALLAN", "33000123450001001", "April-2024", "3100000001", "0100000002", "15,000.00",
                          "925.00", "State Bank of India", "Rupees Nine Hundred Twenty Five Only"})
        EXPECT_TRUE(text.contains(QLatin1String(s), Qt::CaseInsensitive)) << s << "\n" << text.toStdString();
    // The amount in words says "Rupees" once.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("Rupees\\s+Rupees"), QRegularExpression::CaseInsensitiveOption)))
        << text.toStdString();

    // Ravi's wages of 8,000 with his incentive of 500 that bore ESI.
    text = pdfText(ESI_Statement(ctx, period(march, QDate(2024, 4, 30))));
    // The total 32,500.00 is what 15,000, 9,000 and 8,500 add up to. It takes in March as well as
    // April, so a statement that dropped the first month would miss it.
    for (const char* s : {"ESIC CONTRIBUTION STATEMENT", "From 01/03/2024 To 30/04/2024", "John Dias", "9,000.00", "8,500.00",
                          "32,500.00"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s << "\n" << text.toStdString();

    text = pdfText(ESI_FORM7(ctx, period(april, QDate(2024, 4, 30))));
    for (const char* s : {"Form-7", "Kiran Patil", "Total of the employee"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s << "\n" << text.toStdString();

    // The entry is written straight to the register, with its document type left at the default,
    // so this part does not depend on the deposit screen.
    EsiDeposit d;
    d.docNo = 1;
    d.docDate = QDate(2024, 5, 10);
    d.challanNo = QStringLiteral("CHQ-0042");
    d.netAmount = 921;
    writeEsiDeposit(db(), d);
    text = pdfText(ESIC_DEPOSIT(ctx, period(QDate(2024, 5, 1), QDate(2024, 5, 31))));
    for (const char* s : {"ESIC DEPOSIT ENTRIES", "CHQ-0042", "10/05/2024", "921.00"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s << "\n" << text.toStdString();
}

TEST_P(EsiForms, ChallanMenuHandsTheCopyAndTheChequeToTheChallan)
{
    // Hands each ESI builder to the report registry under its option name. The registry outlives
    // the test, hence the unregistering at the end, and the builders go in before the report forms
    // are registered.
    registerEsiReports([](const QString& option, reports::ReportBuilder b) { reports::registerReportBuilder(option, std::move(b)); });
    reports::registerReportForms();
    ASSERT_TRUE(FormRegistry::hasAction(QStringLiteral("ESIChallanm")));
    reports::runReportRequest(nullptr, *reports::reportMenuRequest(QStringLiteral("ESIChallanm")));
    reports::REPORTF& f = reports::REPORTF::instance();
    reports::ReportJob job;
    // The callback takes the place of the normal output and copies the job. The copy is held in
    // the test, so it can still be checked after the form has closed.
    f.setOutput([&job](const payroll::PayrollContext&, const reports::ReportJob& j) { job = j; });
    // isHidden() reads the widget's own flag, so it gives the right answer although the form
    // itself is never shown here.
    EXPECT_FALSE(f.PF_FRAME->isHidden());
    // The cheque frame stands over the hidden criteria, its boxes within it.
    EXPECT_EQ(f.PF_FRAME->geometry(), QRect(1680 / 15, 1800 / 15, 5175 / 15, 1935 / 15));
    // The form has not been shown, so the layout is made to place its boxes now; their geometry
    // would otherwise not be settled when it is compared with the frame.
    f.PF_FRAME->layout()->activate();
    for (QWidget* box : std::initializer_list<QWidget*>{f.CC, f.MPF_BANK_NAME, f.MPF_CHEQUE_NO, f.MPF_CHEQUE_DATE})
        EXPECT_TRUE(f.PF_FRAME->rect().contains(box->geometry())) << box->objectName().toStdString();
    EXPECT_EQ(f.CC->count(), 4);
    EXPECT_EQ(f.CC->currentText(), QStringLiteral("Original"));
    f.CC->setCurrentText(QStringLiteral("Duplicate"));
    f.MPF_BANK_NAME->setText(QStringLiteral("Bank of Baroda"));
    f.MPF_CHEQUE_NO->setText(QStringLiteral("004512"));
    f.MPF_CHEQUE_DATE->setText(QStringLiteral("12/05/2024"));
    // A QPointer turns null when its object is destroyed, which the plain reference f can't tell.
    // After the deferred delete below, f must not be used again.
    QPointer<reports::REPORTF> printed(&f);
    f.Print_Reports(reports::ReportMode::Print);
    EXPECT_EQ(job.templateName, QStringLiteral("ESIC"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("CC")).toString(), QStringLiteral("Duplicate"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("BANK_NAME")).toString(), QStringLiteral("Bank of Baroda"));
    // The cheque number is compared as text: read as a number it would lose its leading zeros.
    EXPECT_EQ(job.formulas.value(QStringLiteral("CHEQUE_NO")).toString(), QStringLiteral("004512"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("CHEQUE_DATE")).toString(), QStringLiteral("12/05/2024"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("MMONTH")).toString(), QStringLiteral("April-2024"));

    // The challan closes the reports form: the next challan starts from the first copy again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(printed);
    reports::runReportRequest(nullptr, *reports::reportMenuRequest(QStringLiteral("ESIChallanm")));
    reports::REPORTF& next = reports::REPORTF::instance();
    EXPECT_EQ(next.CC->currentText(), QStringLiteral("Original"));
    // Another request does not name the frame: it stays as found.
    reports::runReportRequest(nullptr, *reports::reportMenuRequest(QStringLiteral("ESICStatementm")));
    EXPECT_FALSE(next.PF_FRAME->isHidden());
    for (auto& o : {"OESI_CHALLAN", "OESI_STATEMENT", "OESI_FORM7", "OESIC_DEPOSIT"})
        reports::unregisterReportBuilder(QLatin1String(o));
}

// Follows the person's name, post and address from the login context to the formulas of the
// deposit list, first with an address and then with none.
TEST_P(EsiForms, DepositEntryReportPrintsTheResponsiblePersonWithHisAddress)
{
    registerEsiReports([](const QString& option, reports::ReportBuilder b) { reports::registerReportBuilder(option, std::move(b)); });
    reports::registerReportForms();
    ctx().gPersonName = QStringLiteral("Meera Joshi");
    ctx().gPersonDesig = QStringLiteral("HR Manager");
    ctx().gPersonAddress = QStringLiteral("Flat 4 Shanti Niwas Karve Road Pune 411004");
    // SetUp() has already published a session without the person's details, so the changed context
    // is published again before the form is asked for.
    publishLoginSession();
    const reports::ReportMenuRequest* request = reports::reportMenuRequest(QStringLiteral("ESICDEPOSITENTRYREPORTM"));
    ASSERT_TRUE(request);
    reports::runReportRequest(nullptr, *request);
    reports::REPORTF& f = reports::REPORTF::instance();
    // The form is titled by the item's caption, its asterisks kept.
    EXPECT_EQ(request->caption, QStringLiteral("Esic Deposit Entry Report***"));
    EXPECT_EQ(f.LTITLE->text(), QStringLiteral("Esic Deposit Entry Report***"));
    reports::ReportJob job;
    f.setOutput([&job](const payroll::PayrollContext&, const reports::ReportJob& j) { job = j; });
    f.MFDATE->setText(QStringLiteral("01/05/2024"));
    f.MTDATE->setText(QStringLiteral("31/05/2024"));
    f.Print_Reports(reports::ReportMode::Print);
    EXPECT_EQ(job.templateName, QStringLiteral("ESICM")) << infos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(job.formulas.value(QStringLiteral("MADDRESS1")).toString(), QStringLiteral("Flat 4 Shanti Niwas Karve Road Pune 411004"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("MPERSON_NAME")).toString(), QStringLiteral("Meera Joshi"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("MDIG")).toString(), QStringLiteral("HR Manager"));
    // Two addresses go to the report: MADDRESS is the company's and MADDRESS1, checked above, is
    // the person's.
    EXPECT_EQ(job.formulas.value(QStringLiteral("MADDRESS")).toString(), QStringLiteral("1 Head Office Road, Pune"));

    // An address line left empty (null) prints no address at all rather than a part of one.
    ctx().gPersonAddress = QVariant();
    publishLoginSession();
    // The first print has already closed the form, but its deletion is deferred and no deferred
    // events are delivered in this test, so f can still be printed from. The job still holds the
    // old address until this call replaces it, so an empty MADDRESS1 below also proves that the
    // second print reached the callback.
    f.Print_Reports(reports::ReportMode::Print);
    EXPECT_TRUE(job.formulas.value(QStringLiteral("MADDRESS1")).toString().isEmpty());
    for (auto& o : {"OESI_CHALLAN", "OESI_STATEMENT", "OESI_FORM7", "OESIC_DEPOSIT"})
        reports::unregisterReportBuilder(QLatin1String(o));
}

// Writes the upload workbook for a month with rows and for one without, counting the files after
// each run.
TEST_P(EsiForms, ReturnMenuWritesTheWorkbookAndTellsWhereWithoutADesktop)
{
    coveredInMarch();
    reports::registerReportForms();
    // The reports form writes the workbook itself: its menu item is enabled without a builder.
    EXPECT_TRUE(FormRegistry::hasAction(QStringLiteral("EESIReturnm")));
    const reports::ReportMenuRequest* r = reports::reportMenuRequest(QStringLiteral("EESIReturnm"));
    ASSERT_TRUE(r);
    reports::runReportRequest(nullptr, *r);
    reports::REPORTF& f = reports::REPORTF::instance();
    f.MFDATE->setText(QStringLiteral("01/04/2024"));
    f.MTDATE->setText(QStringLiteral("30/04/2024"));
    f.Print_Reports(reports::ReportMode::Workbook);
    const QStringList said = infos();
    // Exactly one message means that nobody was left out, since leaving members out brings a
    // question first.
    ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
    // No desktop program shows the workbook here: its place is told, and nothing else.
    EXPECT_TRUE(said[0].startsWith(QLatin1String("Successfully Generated File : "))) << said[0].toStdString();
    EXPECT_FALSE(said[0].contains(QLatin1String("Rows written"))) << said[0].toStdString();
    // The last part of the folder is the login user name given in SetUp().
    EXPECT_EQ(QDir(home().path() + QStringLiteral("PrintReport/ADMIN")).entryList(QDir::Files).size(), 1);

    messages.clear();
    f.MFDATE->setText(QStringLiteral("01/09/2024"));
    f.MTDATE->setText(QStringLiteral("30/09/2024"));
    // The upload ends in a workbook in Print mode too, not just in Workbook mode.
    f.Print_Reports(reports::ReportMode::Print);
    // A period without rows gives the workbook with its heading row alone.
    ASSERT_EQ(infos().size(), 1);
    EXPECT_TRUE(infos()[0].startsWith(QLatin1String("Successfully Generated File : "))) << infos()[0].toStdString();
    // The second run adds a file beside the first instead of replacing it.
    EXPECT_EQ(QDir(home().path() + QStringLiteral("PrintReport/ADMIN")).entryList(QDir::Files).size(), 2);
}

// The statement, Form 7 and the upload show the month box beside the period boxes: a month chosen
// there does not fill a period left blank; the blank box is refused and takes the focus.
TEST_P(EsiForms, BlankPeriodBoxesAreRefusedWhateverTheMonthBox)
{
    registerEsiReports([](const QString& option, reports::ReportBuilder b) { reports::registerReportBuilder(option, std::move(b)); });
    reports::registerReportForms();
    // One form serves every case, because a refused period does not close it. The dates are
    // therefore set anew in each pass.
    reports::REPORTF& f = reports::REPORTF::instance();
    bool printed = false;
    struct Case {
        const char* option;
        reports::ReportMode mode;
        const char* from;
        const char* to;
        const char* refusal;
    };
    // With both boxes blank the From box is the one named: it is checked first and a single
    // refusal is given.
    const Case cases[] = {
        {"ESICStatementm", reports::ReportMode::Print, "", "", "From Date Can't Be Blank..."},
        {"ESICStatementm", reports::ReportMode::Print, "01/04/2024", "", "To Date Can't Be Blank..."},
        {"Form7m", reports::ReportMode::Print, "", "30/04/2024", "From Date Can't Be Blank..."},
        {"EESIReturnm", reports::ReportMode::Workbook, "", "", "From Date Can't Be Blank..."},
        {"EESIReturnm", reports::ReportMode::Workbook, "01/04/2024", "", "To Date Can't Be Blank..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " [" + c.from + "] [" + c.to + "]");
        messages.clear();
        const reports::ReportMenuRequest* request = reports::reportMenuRequest(QLatin1String(c.option));
        ASSERT_TRUE(request);
        reports::runReportRequest(nullptr, *request);
        f.setOutput([&printed](const payroll::PayrollContext&, const reports::ReportJob&) { printed = true; });
        // Guards the point of the test: the month box has to hold a month, or a refusal would
        // prove nothing about it. Slashes are removed so that an empty date pattern does not count
        // as text.
        ASSERT_FALSE(f.MMONTH->text().remove(QLatin1Char('/')).trimmed().isEmpty());
        f.MFDATE->setText(QLatin1String(c.from));
        f.MTDATE->setText(QLatin1String(c.to));
        // The focus is parked on a button first, so finding it on a date box afterwards shows that
        // the refusal moved it there.
        f.Command2->setFocus();
        f.Print_Reports(c.mode);
        EXPECT_EQ(infos(), QStringList{QLatin1String(c.refusal)});
        // The focus goes to the box refused.
        ASSERT_NE(f.focusWidget(), nullptr);
        // The expected box is worked out from the refusal: one starting with "From" belongs to
        // MFDATE, the others to MTDATE.
        EXPECT_EQ(f.focusWidget()->objectName(), QByteArray(c.refusal).startsWith("From") ? QStringLiteral("MFDATE") : QStringLiteral("MTDATE"));
    }
    EXPECT_FALSE(printed);
    // The folder itself must be missing, so the refusal has to come before any preparation for
    // writing.
    EXPECT_FALSE(QDir(home().path() + QStringLiteral("PrintReport/ADMIN")).exists());
    for (auto& o : {"OESI_CHALLAN", "OESI_STATEMENT", "OESI_FORM7", "OESIC_DEPOSIT"})
        reports::unregisterReportBuilder(QLatin1String(o));
}

// The operator is asked before an upload that leaves members out; No writes nothing.
TEST_P(EsiForms, ReturnAsksBeforeLeavingMembersOut)
{
    // Gives Asha a number of 8 digits where 10 are required, which makes her the member the
    // question names.
    db().execute(QStringLiteral("UPDATE EMP SET ESI_NO = '31000001' WHERE EMP_ID = ?"), {asha});
    coveredInMarch();
    reports::registerReportForms();
    reports::runReportRequest(nullptr, *reports::reportMenuRequest(QStringLiteral("EESIReturnm")));
    reports::REPORTF& f = reports::REPORTF::instance();
    f.MFDATE->setText(QStringLiteral("01/04/2024"));
    f.MTDATE->setText(QStringLiteral("30/04/2024"));
    // The answer is laid ready before the run, because the question is asked and answered inside
    // Print_Reports().
    messages.answer(false);
    f.Print_Reports(reports::ReportMode::Workbook);
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_TRUE(messages.entries()[0].text.contains(QLatin1String("E001 Asha Rao: IP Number \"31000001\" is not 10 digits")))
        << messages.entries()[0].text.toStdString();
    // The folder may have been made before the question was asked; what matters is that it holds
    // no file.
    EXPECT_FALSE(QDir(home().path() + QStringLiteral("PrintReport/ADMIN")).exists()
                 && !QDir(home().path() + QStringLiteral("PrintReport/ADMIN")).entryList(QDir::Files).isEmpty());

    messages.clear();
    messages.answer(true);
    // Answering No leaves the form open with its period, so the same upload is simply started
    // again.
    f.Print_Reports(reports::ReportMode::Workbook);
    const QStringList said = infos();
    // The question comes first and the place of the file second. The success text does not repeat
    // who was left out.
    ASSERT_EQ(said.size(), 2) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said[1].startsWith(QLatin1String("Successfully Generated File : "))) << said[1].toStdString();
    EXPECT_FALSE(said[1].contains(QLatin1String("Left out"))) << said[1].toStdString();
}

// The challan, the statement, Form 7 and the deposit list close the reports form once shown; a
// period refused leaves it open with its entries.
TEST_P(EsiForms, EachReportClosesTheReportsFormOnceShown)
{
    registerEsiReports([](const QString& option, reports::ReportBuilder b) { reports::registerReportBuilder(option, std::move(b)); });
    reports::registerReportForms();
    // The flag shown stands for two results at once: the output is called once and the form
    // closes, or neither happens.
    const struct {
        const char* item;
        const char* from;
        const char* to;
        bool shown;
    } cases[] = {
        {"ESIChallanm", "", "", true},
        {"ESICStatementm", "01/04/2024", "30/04/2024", true},
        {"Form7m", "01/04/2024", "30/04/2024", true},
        {"ESICDEPOSITENTRYREPORTM", "01/05/2024", "31/05/2024", true},
        {"ESICStatementm", "01/04/2024", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " [" + c.from + "] [" + c.to + "]");
        // Each case starts from a new form. Unloading alone may leave the old object waiting for
        // its deferred delete, so that is delivered as well.
        reports::REPORTF::unloadInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        reports::runReportRequest(nullptr, *reports::reportMenuRequest(QLatin1String(c.item)));
        QPointer<reports::REPORTF> form(&reports::REPORTF::instance());
        int shown = 0;
        form->setOutput([&shown](const payroll::PayrollContext&, const reports::ReportJob&) { ++shown; });
        form->MFDATE->setText(QLatin1String(c.from));
        form->MTDATE->setText(QLatin1String(c.to));
        messages.clear();
        form->Print_Reports(reports::ReportMode::Print);
        // The form deletes itself later, not inside Print_Reports(), so the pending delete is
        // delivered before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shown, c.shown ? 1 : 0) << infos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(bool(form), !c.shown);
    }
    for (auto& o : {"OESI_CHALLAN", "OESI_STATEMENT", "OESI_FORM7", "OESIC_DEPOSIT"})
        reports::unregisterReportBuilder(QLatin1String(o));
}

// Leaving the To box or the cheque-date box with a text that is no date keeps the focus there,
// without a message; an empty box or a date lets it go.
TEST_P(EsiForms, TheToAndChequeDateBoxesKeepTheFocusUntilTheyHoldADate)
{
    reports::registerReportForms();
    // Two requests are needed to have both boxes on view: the first shows the cheque frame, the
    // second shows the period frame and leaves the cheque frame as it was.
    reports::runReportRequest(nullptr, *reports::reportMenuRequest(QStringLiteral("ESIChallanm")));
    reports::runReportRequest(nullptr, *reports::reportMenuRequest(QStringLiteral("ESICStatementm")));
    reports::REPORTF& f = reports::REPORTF::instance();
    f.show();
    // Focus changes reach the boxes as events only in the active window, and the check under test
    // runs on leaving a box.
    QApplication::setActiveWindow(&f);
    ASSERT_FALSE(f.FPERIOD->isHidden());
    ASSERT_FALSE(f.PF_FRAME->isHidden());
    // Month 13 and 31 February look like dates but name no day in the calendar, so the check has
    // to go by the calendar and not by the pattern alone.
    const struct {
        QLineEdit* box;
        const char* text;
        bool kept;
    } cases[] = {
        {f.MTDATE, "15/13/2024", true}, {f.MTDATE, "", false},          {f.MTDATE, "30/04/2024", false},
        {f.MPF_CHEQUE_DATE, "31/02/2024", true}, {f.MPF_CHEQUE_DATE, "", false}, {f.MPF_CHEQUE_DATE, "12/05/2024", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " [" + c.text + "]");
        c.box->setFocus();
        c.box->setText(QLatin1String(c.text));
        messages.clear();
        f.MPF_BANK_NAME->setFocus();
        // Lets anything queued by the focus change run before the focus is read, including a
        // return of the focus to the box.
        QCoreApplication::processEvents();
        EXPECT_EQ(f.focusWidget(), c.kept ? static_cast<QWidget*>(c.box) : static_cast<QWidget*>(f.MPF_BANK_NAME));
        EXPECT_TRUE(messages.entries().empty());
    }
}

// A failure of the upload run ends it in the standard error box naming the run; the reports form
// stays open.
TEST_P(EsiForms, AFailingUploadEndsInTheErrorBoxNamingIt)
{
    coveredInMarch();
    reports::registerReportForms();
    // The rename makes the upload's reading of employees fail in the database. It comes after
    // coveredInMarch(), so the test data is in place before the table changes.
    db().exec(QStringLiteral("ALTER TABLE EMP RENAME COLUMN EMP_NAMEP TO EMP_NAME_PRINTED"));
    reports::runReportRequest(nullptr, *reports::reportMenuRequest(QStringLiteral("EESIReturnm")));
    QPointer<reports::REPORTF> form(&reports::REPORTF::instance());
    form->MFDATE->setText(QStringLiteral("01/04/2024"));
    form->MTDATE->setText(QStringLiteral("30/04/2024"));
    messages.clear();
    form->Print_Reports(reports::ReportMode::Workbook);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(messages.entries().size(), 1u) << infos().join(QLatin1Char('|')).toStdString();
    const MessageRecorder::Entry& box = messages.entries().front();
    EXPECT_EQ(box.kind, MessageSink::Kind::Error);
    EXPECT_EQ(box.title, QLatin1String(Messages::kErrorTitle));
    // Only the beginning and the end of the text are compared; what stands between them is left
    // open, as error wording differs between databases.
    EXPECT_TRUE(box.text.startsWith(QLatin1String("An error has been occur.....\nError Number : 0\n"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith(QLatin1String("Module : REPORTF \nProcedure : EsiEreturn "))) << box.text.toStdString();
    // Unlike a report that was shown, a failed run must survive the deferred deletes delivered
    // above, so the operator keeps the entries.
    EXPECT_TRUE(form);
    EXPECT_FALSE(QDir(home().path() + QStringLiteral("PrintReport/ADMIN")).exists()
                 && !QDir(home().path() + QStringLiteral("PrintReport/ADMIN")).entryList(QDir::Files).isEmpty());
}

// The TEST_P bodies above run only for the parameters of an instantiation; this one supplies the
// database backends, so each test runs once for each of them.
ZORV_INSTANTIATE_BACKENDS(EsiForms);

} // namespace zorv::test
