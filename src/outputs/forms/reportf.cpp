#include "outputs/forms/reportf.h"
#include "outputs/forms/reportcriteriapanel.h"
#include "tax/deposits/salarydetailexport.h"
#include "pftrust/pftrustaccount.h"
#include "reports/registers/forms/headselectionframe.h"
#include "outputs/forms/reportrequests.h"
#include "reports/registers/registers.h"
#include "outputs/mis/bonusregister.h"
#include "outputs/mis/clientregister.h"
#include "outputs/mis/ctcbook.h"
#include "outputs/mis/holdstop.h"
#include "outputs/mis/importlayout.h"
#include "outputs/mis/leaveregister.h"
#include "outputs/mis/masterbook.h"
#include "outputs/mis/overtime.h"
#include "outputs/mis/salaryregisterbook.h"
#include "reports/render/reportrender.h"

#include "foundation/common/commonfunctions.h"
#include "foundation/context/filters.h"
#include "core/logincontext.h"
#include "core/forms/mainf.h"
#include "ui/entryboxes.h"
#include "ui/masterhelpers.h"
#include "ui/uiservices.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "foundation/context/settingnumbers.h"
#include "platform/report/reportviewer.h"
#include "platform/workbook/showworkbook.h"
#include "statutory/esi/esiupload.h"
#include "statutory/forms/fepf.h"
#include "statutory/ptax/ptaxreports.h"
#include "schema/seeds.h"
#include "security/forms/currentrights.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace zorv::reports {

namespace {

// The main window the program runs (none in some tests).
MAINF* existingMain()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MAINF*>(w))
            return m;
    return nullptr;
}

REPORTF*& theForm()
{
    static REPORTF* form = nullptr;
    return form;
}

QPointer<QMdiSubWindow>& viewerWindow()
{
    static QPointer<QMdiSubWindow> w;
    return w;
}

// How a report's failure is shown. A report whose procedure traps its own failures shows the
// standard error box naming the procedure; every other failure gets a plain box, its description
// alone or (the bonus register and CTC workbooks) the error number, a line break and the
// description.
struct FailureBox {
    QString procedure;   // the standard box naming it; none: a plain box
    FailureLayout layout = FailureLayout::Description;
};

QString trappingProcedure(const QString& option, ReportMode mode)
{
    static const QHash<QString, QString> procedures = {
        {QStringLiteral("OSALARY_REGISTER_COLUMN"), QStringLiteral("Salary_Register_Column")},
        {QStringLiteral("OSALARY_REGISTER1"), QStringLiteral("Salary_Register1")},
        {QStringLiteral("OANNUAL_SHEET_SUMMARY"), QStringLiteral("Annual_Sheet_Summary")},
        {QStringLiteral("OANNUAL_SHEET_SUMMARY_DEPT"), QStringLiteral("Annual_Sheet_SummaryDeptWise")},
        {QStringLiteral("OANNUAL_SEET"), QStringLiteral("Annual_Sheet")},
        {QStringLiteral("OREIMBURSMENT_STATEMENT"), QStringLiteral("Reimbursment_Statement")},
        {QStringLiteral("OREIMBURSMENT_BALANCE"), QStringLiteral("Reimbursment_Balance")},
        {QStringLiteral("OAREAR_SHEET"), QStringLiteral("Arear_Sheet")},
        {QStringLiteral("ORECONCILATION"), QStringLiteral("Reconcilation_Register")},
        {QStringLiteral("ONEGATIVE_SALARY"), QStringLiteral("Negative_Salary")},
        {QStringLiteral("OSALARY_VARIATION"), QStringLiteral("SalaryVariation")},
        {QStringLiteral("OCOMPUTATION"), QStringLiteral("Computation_Form16")},
        {QStringLiteral("OSHIPWITHCOMPUTE"), QStringLiteral("Computation_Form16")},
        {QStringLiteral("OFORM16"), QStringLiteral("Computation_Form16")},
        {QStringLiteral("OFORM12BA"), QStringLiteral("Form12BA_Register")},
        {QStringLiteral("OFORM16_EXCEL"), QStringLiteral("Print_Excel_Format_FORM16")},
        {QStringLiteral("OPROJECTION_SHEET"), QStringLiteral("Projection_Sheet")},
        {QStringLiteral("OFORM_3A"), QStringLiteral("Form3A_Register")},
        {QStringLiteral("OFORM_3A_REVISED"), QStringLiteral("Form3A_Register_Revised")},
        {QStringLiteral("OFRM7"), QStringLiteral("Form7_Register_Revised")},
        {QStringLiteral("OFORM_6A"), QStringLiteral("FORM6A_REGISTER")},
        {QStringLiteral("OFRM8FPF"), QStringLiteral("FORM8FPF_REGISTER")},
        {QStringLiteral("OFORM_12A"), QStringLiteral("FORM12A_REGISTER")},
        {QStringLiteral("OFRM4IF"), QStringLiteral("FORM4IF_REGISTER")},
        {QStringLiteral("OFRM6FPF"), QStringLiteral("FORM6FPF_REGISTER")},
        {QStringLiteral("OESI_STATEMENT"), QStringLiteral("ESI_Statement")},
        {QStringLiteral("OESI_FORM7"), QStringLiteral("ESI_FORM7")},
        {QStringLiteral("OESIC_DEPOSIT"), QStringLiteral("ESIC_DEPOSIT")},
        {QStringLiteral("OESI_ERETURN"), QStringLiteral("EsiEreturn")},
        {QStringLiteral("OPROFESSIONAL_TAX"), QStringLiteral("Professional_Tax")},
        {QStringLiteral("OPROFESSIONAL_TAX_EMP"), QStringLiteral("Professional_Tax_emp")},
        {QStringLiteral("OBANK_STATEMENT"), QStringLiteral("Bank_Statement")},
        {QStringLiteral("OBANK_STATEMENT2"), QStringLiteral("Bank_Statement2")},
        {QStringLiteral("OCASH_CHEQUE_DD_STATEMENT"), QStringLiteral("Cash_Cheque_DD_Statement")},
        {QStringLiteral("OSALARY_EXPENDITURE"), QStringLiteral("Salary_Expenditure")},
        {QStringLiteral("OOVER_TIME"), QStringLiteral("OVER_TIME")},
        {QStringLiteral("OOTREG"), QStringLiteral("Overtime_Register")},
        {QStringLiteral("OGSLI_STATMENT"), QStringLiteral("GSLI_Statement")},
        {QStringLiteral("OSUB_ACCOUNT"), QStringLiteral("Subscriber_Account")},
        {QStringLiteral("OATTENDANCE"), QStringLiteral("ATTENDANCE")},
        {QStringLiteral("OLOAN_REGISTER"), QStringLiteral("LoanRegister")},
        {QStringLiteral("ONO_DUE"), QStringLiteral("No_Due")},
    };
    // The salary register and the CTC report trap their own on the report engine only.
    if (mode == ReportMode::Print && option == QLatin1String("OSALARY_REGISTER"))
        return QStringLiteral("Salary_Register");
    if (mode == ReportMode::Print && option == QLatin1String("OCTC"))
        return QStringLiteral("CTCReport");
    // The bonus statement is printed, the bonus register written to a workbook.
    if (mode == ReportMode::Print && option == QLatin1String("OBONUS"))
        return QStringLiteral("BonusStatement");
    if (option == QLatin1String("OEX_GRATIA"))
        return QStringLiteral("ExGratiaStatement");
    // The printed joining and leaving lists trap their own; their workbook does not.
    if (mode == ReportMode::Print && (option == QLatin1String("ONEW_EMP_LIST") || option == QLatin1String("OEX_EMP_LIST")))
        return QStringLiteral("NewJoiningList");
    // The Form 12BA workbook shows its failure by the description alone.
    if (mode == ReportMode::Workbook && option == QLatin1String("OFORM12BA"))
        return {};
    return procedures.value(option);
}

FailureBox failureBox(const QString& option, ReportMode mode)
{
    FailureBox box{trappingProcedure(option, mode)};
    if (mode == ReportMode::Workbook && (option == QLatin1String("OBONUS") || option == QLatin1String("OCTC")))
        box.layout = FailureLayout::NumberThenDescription;
    if (option == QLatin1String("OITR"))   // the ITR-1 workbook: the description directly followed by its number
        box.layout = FailureLayout::DescriptionJoined;
    return box;
}

} // namespace

REPORTF& REPORTF::instance()
{
    if (!theForm())
        theForm() = new REPORTF;
    return *theForm();
}

void REPORTF::unloadInstance()
{
    if (REPORTF* f = theForm()) {
        theForm() = nullptr;
        f->hide();
        f->deleteLater();
    }
}

SessionPtr REPORTF::session() const
{
    return m_services->session();
}

REPORTF::REPORTF()
    : QWidget(existingMain(), Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
    , m_services(&UiServices::current())
{
    setObjectName(QStringLiteral("REPORTF"));
    setWindowTitle(QString());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(pal);
    buildControls();
    bindModel();
    resetControls();
    resize(582, 562);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void REPORTF::setPicks(PickList list, const QList<PickedItem>& items)
{
    m_criteria->setPicks(list, items);
}

QCheckBox* REPORTF::check(PickList list) const
{
    return m_criteria->check(list);
}

QLineEdit* REPORTF::box(PickList list) const
{
    return m_criteria->box(list);
}

QWidget* REPORTF::row(const QString& key) const
{
    return m_criteria->row(key);
}

void REPORTF::takeCriteriaControls()
{
    const ReportCriteriaPanel& p = *m_criteria;
    Frame1 = m_criteria;
    frameHold = p.frameHold, OSTOP = p.OSTOP, OHOLD = p.OHOLD, OBOTH = p.OBOTH, MBASIS = p.MBASIS, Frame2 = p.Frame2;
    MPYMT_MODE = p.MPYMT_MODE, Frame3 = p.Frame3, CCURRENT_EMP = p.CCURRENT_EMP, CRESIGNED_EMPLOYEES = p.CRESIGNED_EMPLOYEES;
    CPRV_DOR = p.CPRV_DOR, CSHOW_NON_PRINTABLE_EDPS = p.CSHOW_NON_PRINTABLE_EDPS, CHRA_ANEXTURE = p.CHRA_ANEXTURE;
    lblPrintAB = p.lblPrintAB, cmbPartAB = p.cmbPartAB, CUDF_VALUE = p.CUDF_VALUE, cmdUDFView = p.cmdUDFView;
}

void REPORTF::resetControls()
{
    m_model.reset();
    m_criteria->reset();
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setChecked(false);
    vsUDF->setRowCount(0);
    cmdUDFView->setEnabled(false);
    MFDATE->clear();
    MTDATE->clear();
    OBOTH->setChecked(true);
    CC->setCurrentIndex(0);
    resetArrangement();
    // The choices the reset leaves as they are.
    m_model.title = LTITLE->text();
    m_model.month = boxDate(MMONTH);
    m_model.paymentMode = MPYMT_MODE->currentText();
    m_model.basis = MBASIS->currentText();
    m_model.partBOnly = cmbPartAB->currentIndex() == 1;
}

void REPORTF::resetArrangement()
{
    m_criteria->resetCaptions();
    frameUDF->hide();
    MMNTH->setVisible(true);
    MMNTH->setEnabled(true);
    FPERIOD->hide();
    PF_FRAME->hide();
    FEPF->hide();
    FEPF->reset();
    Frame8->hide();
    for (QPushButton* pb : {Command3, CMDINVALIDAREAR, CMDAWARDREG, CMDOTREGISTER, cmdASSIGN_EDPS})
        pb->hide();
    Command3->setEnabled(true);
    Command1->setEnabled(true);
    Command1->show();
}

namespace {

// The report flags that a request offers or not, each in its row of the criteria.
QList<QCheckBox*> requestFlags(const REPORTF& f)
{
    return {f.CCURRENT_EMP, f.CRESIGNED_EMPLOYEES, f.CPRV_DOR, f.CSHOW_NON_PRINTABLE_EDPS, f.CHRA_ANEXTURE};
}

} // namespace

void REPORTF::setChoicesAside()
{
    for (int l = int(PickList::Location); l <= int(PickList::Leave); ++l) {
        QCheckBox* c = check(PickList(l));
        if (!c || !c->isVisibleTo(this))
            continue;   // not offered: its choice is aside already
        m_aside.picks.insert(l, m_model.picks(PickList(l)));
        setPicks(PickList(l), {});
    }
    for (QCheckBox* c : requestFlags(*this)) {
        if (!c->isVisibleTo(this))
            continue;
        m_aside.flags.insert(c, c->isChecked());
        c->setChecked(false);
    }
    if (CUDF_VALUE->isVisibleTo(this)) {
        m_aside.udf = std::make_pair(CUDF_VALUE->isChecked(), m_model.udf);
        CUDF_VALUE->setChecked(false);
        m_model.udf.clear();
        vsUDF->setRowCount(0);
        cmdUDFView->setEnabled(false);
    }
}

void REPORTF::takeChoicesBack()
{
    for (int l = int(PickList::Location); l <= int(PickList::Leave); ++l) {
        QCheckBox* c = check(PickList(l));
        if (c && c->isVisibleTo(this) && m_aside.picks.contains(l))
            setPicks(PickList(l), m_aside.picks.take(l));
    }
    for (QCheckBox* c : requestFlags(*this))
        if (c->isVisibleTo(this) && m_aside.flags.contains(c))
            c->setChecked(m_aside.flags.take(c));
    if (CUDF_VALUE->isVisibleTo(this) && m_aside.udf) {
        const auto [on, udf] = *std::exchange(m_aside.udf, std::nullopt);
        CUDF_VALUE->setChecked(on);
        m_model.udf = udf;
        m_criteria->fillUdfRows();
        cmdUDFView->setEnabled(on);
    }
}

void REPORTF::arrange(const ReportMenuRequest& request, const QString& clientWord)
{
    // A request clears no choice: the picks, the flags, the user-defined values, the period, the
    // held choice, the copy and the Form 16 part stay as the earlier request left them. The
    // choice of a criterion this request does not offer is set aside, so that it narrows no
    // report unseen, and comes back with the next request that offers the criterion.
    // Nor does it put the form back as loaded: it shows, hides or disables what its row names and
    // leaves every other control (the month list, the period and cheque frames, the criteria and
    // their rows, the print options, the buttons, the captions) as the earlier request left it,
    // until the form is closed.
    setChoicesAside();
    m_model.option = request.option;
    m_model.menuItem = request.item;
    if (request.month == MonthList::Hidden)
        MMNTH->hide();
    else if (request.month == MonthList::Disabled)
        MMNTH->setEnabled(false);
    if (!request.location)
        CLOCATION->parentWidget()->hide();
    else if (request.returnFiles)
        CLOCATION->parentWidget()->show();
    m_criteria->arrange(request);
    // The payment mode and the Form 16 part are asked only when they are shown.
    m_model.paymentOffered = MPYMT_MODE->isVisibleTo(this);
    m_model.partOffered = cmbPartAB->isVisibleTo(this);
    if (request.period)
        FPERIOD->show();
    if (request.cheque)
        PF_FRAME->show();
    // The print option keeps the captions of the last request that set them.
    if (request.printOption)
        Frame8->show();
    if (request.form12baCaptions) {
        Frame8->setTitle(QStringLiteral("Form 12BA Print Option"));
        OForm16Normal->setText(QStringLiteral("Form 12BA Normal"));
        OForm16PDFDG->setText(QStringLiteral("12BA PDF with Digital Signature"));
    }
    if (request.excel) {
        Command3->show();
        Command3->setEnabled(true);
    } else if (request.hidesExcel) {
        Command3->hide();
    }
    // The PF return files are written by the frame's buttons; the form is left by Close.
    if (request.returnFiles) {
        Command1->hide();
        FEPF->show();
    }
    if (request.invalidArrear)
        CMDINVALIDAREAR->show();
    if (request.headSelection)
        cmdASSIGN_EDPS->show();
    takeChoicesBack();
    // The month's folder of return files is made before the form opens.
    if (request.returnFiles)
        FEPF->offer(request.item);
    const QString word = clientWord.toUpper();
    if (word == QLatin1String("VESKAR") && request.clientBranches.contains(QStringLiteral("VESKAR"))) {
        CMDAWARDREG->show();
        CMDOTREGISTER->show();
    } else if (word == QLatin1String("MORVENT") && request.clientBranches.contains(QStringLiteral("MORVENT"))) {
        CMDOTREGISTER->show();
    }
}

void REPORTF::Form_Load_Event()
{
    const SessionPtr current = session();
    MMNTH->clear();
    MMNTH->addItems(ReportFormModel::monthNames(*current));
    MMNTH->setCurrentText(QLocale::c().monthName(current->monthStart().month()));
    MMONTH->setText(current->monthStart().toString(QStringLiteral("dd/MM/yyyy")));
    m_criteria->fillLists();
}

void REPORTF::Open_Report_Form(const QString& title)
{
    Form_Load_Event();
    if (option() == QLatin1String("OPROFESSIONAL_TAX") || option() == QLatin1String("OPROFESSIONAL_TAX_EMP")) {
        m_criteria->showStateRow();
        takeChoicesBack();
    }
    LTITLE->setText(title);
    m_model.title = title;
    if (!isVisible()) {
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

ReportRequest REPORTF::buildRequest() const
{
    return m_model.buildRequest(*session());
}

void REPORTF::output(const payroll::PayrollContext& pc, const ReportJob& job, bool secondWindow)
{
    if (m_output) {
        m_output(pc, job);
        return;
    }
    report::ReportViewer* viewer = previewJob(pc, job);
    viewer->setWindowTitle(QStringLiteral("Report"));
    MAINF* main = existingMain();
    if (main && main->mdiArea()) {
        if (viewerWindow() && !secondWindow)
            viewerWindow()->close();
        QMdiSubWindow* sub = main->mdiArea()->addSubWindow(viewer);
        sub->setObjectName(QStringLiteral("frmCrystalViewer"));
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(QStringLiteral("Report"));   // a second page's window too
        sub->showMaximized();
        if (!secondWindow) {
            viewerWindow() = sub;
            // The criteria window stands over the main window, and so over the report in its
            // frame: it steps aside while the report is shown and comes back when the report is
            // closed (the report's menu item brings it back at any time too).
            hide();
            QPointer<REPORTF> criteria(this);
            connect(sub, &QObject::destroyed, this, [criteria](QObject* closed) {
                // Unless another report took this one's place.
                const bool last = !viewerWindow() || viewerWindow().data() == closed;
                if (criteria && !criteria->isVisible() && last) {
                    criteria->show();
                    criteria->raise();
                    criteria->activateWindow();
                }
            });
        }
    } else {
        viewer->resize(900, 700);
        viewer->show();
    }
    // A second page follows in a window of its own.
    for (const ReportJob& page : job.followingPages)
        output(pc, page, true);
}

bool REPORTF::readShownDates()
{
    if (!FPERIOD->isHidden() && (!readDateBox(MFDATE) || !readDateBox(MTDATE)))
        return false;
    return PF_FRAME->isHidden() || readDateBox(MPF_CHEQUE_DATE).has_value();
}

void REPORTF::Print_Reports(ReportMode mode)
{
    if (m_running)
        return; // a second press while the report runs
    m_running = true;
    Command1->setEnabled(false);
    Command3->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    bool unloadAfter = false;
    try {
        const SessionPtr current = session();
        const QString reportOption = m_model.option;
        schema::Save_Processing_Date(current->companyDb(), m_model.reportMonth(*current), current->companyName());
        if (!reportOption.isEmpty() && security::checkRight(m_model.menuItem, security::Right::Print)) {
            const ReportBuilder builder = reportBuilder(reportOption, mode);
            const bool form16 = reportOption == QLatin1String("OFORM16") || reportOption == QLatin1String("OFORM16_EXCEL");
            const bool forSigning = !Frame8->isHidden() && OForm16PDFDG->isChecked();
            if (!readShownDates()) {
                // refused, the box named
            } else if (reportOption == QLatin1String("OSHIPWITHCOMPUTE") && picks(PickList::Employee).isEmpty())
                Messages::info(QStringLiteral("Please Select Single Employee Then Try to print..."));
            else if (form16 && forSigning && picks(PickList::Employee).size() != 1) {
                // A certificate to sign is one employee's.
                check(PickList::Employee)->setFocus();
                Messages::info(QStringLiteral("Please Select Single Employee"), QStringLiteral("Validation"));
            } else if (reportOption == QLatin1String("OFORM16_EXCEL") || reportOption == QLatin1String("OFORM12B")
                       || reportOption == QLatin1String("OITR") || reportOption == QLatin1String("OFORM12BA")
                       || (reportOption == QLatin1String("OFORM16") && forSigning))
                Print_Tax_Forms(mode);
            else if (mode == ReportMode::Workbook && reportOption == QLatin1String("ONEW_EMP_LIST"))
                Joining_Leaving_List_Excel(QStringLiteral("DOJ"));
            else if (mode == ReportMode::Workbook && reportOption == QLatin1String("OEX_EMP_LIST"))
                Joining_Leaving_List_Excel(QStringLiteral("DOR"));
            else if (reportOption == QLatin1String("OESI_ERETURN"))
                EsiEreturn();
            else if (reportOption == QLatin1String("OEXPORT_EMP_SALARY_DETAIL"))
                Export_Emp_Salary_Detail();
            else if (reportOption == QLatin1String("OSUB_ACCOUNT"))
                Subscriber_Account();
            else if (mode == ReportMode::Workbook && reportOption == QLatin1String("OSALARY_REGISTER"))
                Salary_Register_Excel();
            else if (reportOption == QLatin1String("OEXPORT_MASTER_EXCEL"))
                Export_Master_to_Excel();
            else if (mode == ReportMode::Workbook && reportOption == QLatin1String("OBONUS"))
                Bonus_Register_Excel();
            else if (mode == ReportMode::Workbook && reportOption == QLatin1String("OCTC"))
                CTC_Report_Excel();
            else if (reportOption == QLatin1String("OHOLDSTOP"))
                Hold_Stop_Excel();
            else if (reportOption == QLatin1String("OEXPORT_EXCEL_AS_IMPORT"))
                Export_Master_to_Excel_as_Import();
            else if (!builder)
                Messages::info(notAvailableText());
            else {
                const payroll::PayrollContext& pc = current->payroll;
                ReportRequest request = m_model.buildRequest(*current);
                if (!PF_FRAME->isHidden()) {
                    request.answers.insert(kAnswerCopy, CC->currentText());
                    request.answers.insert(kAnswerChequeBank, MPF_BANK_NAME->text());
                    request.answers.insert(kAnswerChequeNo, MPF_CHEQUE_NO->text());
                    request.answers.insert(kAnswerChequeDate, boxDate(MPF_CHEQUE_DATE));   // read by readShownDates
                }
                if (reportOption == QLatin1String("OFORM16")) {
                    // The date printed on Form 16, asked at each print (once for a batch); Cancel prints none.
                    request.answers.insert(kAnswerForm16Date, form16Date(true).value_or(QString()));
                }
                // Reports that ask or tell while they are built (after a tax computation) do so with these boxes.
                request.ask = [](const QString& title, const QString& prompt, const QString& offered) {
                    return askText(title, prompt, offered);
                };
                request.tell = [](const QString& text) { Messages::info(text); };
                request.warn = [](const QString& text) { Messages::critical(text); };
                if (askReportQuestions(pc, mode, request)) {
                    const ReportJob job = builder(pc, request);
                    if (!job.notice.isEmpty())
                        Messages::info(job.notice);
                    output(pc, job);
                    unloadAfter = job.unloadsCriteria;
                }
                for (const char* taxOption : {"OCOMPUTATION", "OSHIPWITHCOMPUTE", "OFORM16"})
                    if (reportOption == QLatin1String(taxOption))
                        PrintHRAAnexture();
            }
        }
    } catch (const ReportInputError& e) {
        // Nothing to report on: told, not treated as a failure; the box it names (a period date)
        // takes the focus first.
        if (QWidget* box = e.control().isEmpty() ? nullptr : findChild<QWidget*>(e.control()))
            box->setFocus();
        Messages::info(e.message());
    } catch (const std::invalid_argument& e) {
        // A refusal of what was typed or chosen (a date that is no date, a year not over): told
        // as it is, whichever report refused it.
        Messages::critical(failureText(e));
    } catch (const std::exception& e) {
        const FailureBox box = failureBox(m_model.option, mode);
        if (box.procedure.isEmpty())
            showPlainFailure(e, box.layout);
        else
            Messages::error(e, QStringLiteral("REPORTF"), box.procedure);
    }
    QApplication::restoreOverrideCursor();
    Command1->setEnabled(true);
    Command3->setEnabled(true);
    m_running = false;
    if (unloadAfter && theForm() == this)
        unloadInstance();
}

std::optional<QString> REPORTF::form16Date(bool form16)
{
    // The print date is kept while the form is open and asked for only while it is blank; a
    // Form 16 printed on its own (not in a batch) asks afresh.
    if (form16 && !CMULT_DIGITAL->isChecked())
        m_form16Date.reset();
    if (m_form16Date && !m_form16Date->isEmpty())
        return m_form16Date;
    const std::optional<QString> date = askText(QStringLiteral("Date"), QStringLiteral("Enter Date:"),
                                                QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    m_form16Date = date.value_or(QString());
    return date;
}

bool REPORTF::askReportQuestions(const payroll::PayrollContext& pc, ReportMode mode, ReportRequest& request)
{
    const QString reportOption = m_model.option;
    const auto ask = [](const char* title, const char* prompt, const char* offered) {
        return askText(QString::fromLatin1(title), QString::fromLatin1(prompt), QString::fromLatin1(offered));
    };
    if (reportOption == QLatin1String("OSALARY_REGISTER") && mode == ReportMode::Print) {
        // The template groups by department for "D"; Cancel passes no answer.
        const auto grouping = ask("Grouping On", "Enter Grouping On \n[D]-----Department\n[N]-----NA", "N");
        request.answers.insert(QStringLiteral("grouping"), grouping.value_or(QString()));
    } else if (reportOption == QLatin1String("OSALARY_REGISTER_COLUMN")) {
        // Asked only when a second format is named; any answer but 2, 3 or 4 takes the first.
        if (!pc.settings.text(Setting::SalaryRegisterColumnFormatReportFileName).isEmpty()
            && !pc.settings.isBlank(Setting::SalaryRegisterColumnFormatReportFileName2)) {
            const auto no = ask("Format No", "Enter Salary Register Format No [1-4]", "1");
            request.answers.insert(QStringLiteral("formatNo"), no.value_or(QString()));
        }
    } else if (reportOption == QLatin1String("OREIMBURSMENT_BALANCE")) {
        const auto type = askText(kReimbursementTypeTitle, kReimbursementTypePrompt, kReimbursementTypeProposed);
        const QString typed = type.value_or(QString()).trimmed().toUpper();
        if (typed.isEmpty())
            return false;   // no type: nothing is worked out or shown
        request.answers.insert(QStringLiteral("type"), typed);
    } else if (reportOption == QLatin1String("OPROFESSIONAL_TAX") || reportOption == QLatin1String("OPROFESSIONAL_TAX_EMP")) {
        // Location or state grouping, asked once the month's lines are counted into the slabs; the
        // slab-wise statement ends on an empty answer.
        if (const QString refusal = ptax::ptaxSlabCountRun(pc, request); !refusal.isEmpty())
            throw ReportInputError(refusal);
        const auto grouping = ask("Grouping On", "Select Locationwise/Statewise \r\n[L]-----Location\r\n[S]-----State", "L");
        const QString typed = grouping.value_or(QString());
        if (typed.isEmpty() && reportOption == QLatin1String("OPROFESSIONAL_TAX"))
            return false;
        request.answers.insert(QStringLiteral("grouping"), typed);
    } else if (reportOption == QLatin1String("OPF_STATEMENT")) {
        // "D" groups the PF statement by department; any other answer, Cancel included, orders it by code.
        const auto sorting = ask("Sorting", "Enter Sorting On \n[D]------Department\n[E]-------Employee Code", "E");
        request.answers.insert(QStringLiteral("sorting"), sorting.value_or(QString()).toUpper());
    } else if (reportOption == QLatin1String("OPF_STATEMENT_TRUST")) {
        // As the PF statement; "L" sums the month by location.
        const auto sorting =
            ask("Sorting", "Enter Sorting On \n[D]------Department\n[E]-------Employee Code\n[L]-------Location Wise Summary", "E");
        request.answers.insert(QStringLiteral("sorting"), sorting.value_or(QString()).toUpper());
    } else if (reportOption == QLatin1String("OPF_TRUST_SOA")) {
        // "S" the summary, with the members' settlement status; anything else, Cancel included, the details.
        const auto format = ask("Format type", "Enter Type \n[S]-----Summary\n[D]-----Details", "D");
        const QString typed = format.value_or(QString()).trimmed().toUpper();
        request.answers.insert(QStringLiteral("format"), typed);
        if (typed == QLatin1String("S")) {
            const auto filter = ask("Filter", "Enter PF Settelement Status\n[NS]-----Only Account Not Setteled\n[OS]-----Only Account Setteled\n"
                                              "[O]-----Only Opening\n[A]-----All", "A");
            request.answers.insert(QStringLiteral("filter"), filter.value_or(QString()).trimmed().toUpper());
        }
    } else if ((reportOption == QLatin1String("OLEAVE_RGISTER") || reportOption == QLatin1String("OLEAVE_REGISTER_MONTHLY"))
               && request.answers.value(QStringLiteral("LEAVE_IDS")).value<QList<int>>().isEmpty()) {
        // Paid leave only for "P"; "A", any other answer or Cancel lists every type.
        const auto type = askText(mis::kLeaveTypeTitle, mis::kLeaveTypePrompt, QStringLiteral("P"));
        request.answers.insert(mis::kAnswerLeaveType, type.value_or(QString()).trimmed().toUpper());
    } else if (reportOption == QLatin1String("OSALARY_VARIATION")) {
        // "S" prints the summary; any other answer, Cancel included, the detail.
        const auto type = ask("Type", "Enter Type \n[S]-----Summary\n[D]-----Detail", "S");
        request.answers.insert(QStringLiteral("type"), type.value_or(QString()).trimmed().toUpper());
    }
    return true;
}

bool REPORTF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && qobject_cast<QWidget*>(watched)
            && !qobject_cast<QPushButton*>(watched)) {
            focusNextChild();
            return true;
        }
        if (key->text() == QLatin1String("'")) {
            // A typed apostrophe reaches the control as a back-quote.
            QKeyEvent backQuote(QEvent::KeyPress, Qt::Key_QuoteLeft, key->modifiers(), QStringLiteral("`"));
            QCoreApplication::sendEvent(watched, &backQuote);
            return true;
        }
        if (key->key() == Qt::Key_F2 && watched == vsUDF && vsUDF->currentColumn() == 4) {
            m_criteria->pickUdfValue(vsUDF->currentRow());
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && (watched == MFDATE || watched == MTDATE || watched == MPF_CHEQUE_DATE)) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (!CommonFunctions::Is_Valid_Date(box->text()))
            QMetaObject::invokeMethod(box, [box] { box->setFocus(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zorv::reports

#include "moc_reportf.cpp"
