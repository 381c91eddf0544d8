// The reports form's workbook outputs (joining and leaving lists, the ESIC upload, the salary
// detail and register workbooks, the master exports, bonus, cost to company, hold and stop,
// invalid arrears, the yearly tax certificates and statements), its award and extra-working
// registers, and the choice of heads they take.
#include "outputs/forms/reportf.h"
#include "tax/form16/signing.h"
#include "tax/form16/taxformsmodel.h"
#include "tax/forms/taxforms.h"
#include "tax/taxoutput.h"
#include "tax/taxtables.h"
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
#include "ui/masterhelpers.h"
#include "ui/uiservices.h"
#include "ui/widgethelpers.h"
#include "foundation/common/messages.h"
#include "foundation/context/settingnumbers.h"
#include "platform/report/reportviewer.h"
#include "platform/workbook/showworkbook.h"
#include "statutory/esi/esiupload.h"
#include "schema/seeds.h"
#include "security/forms/currentrights.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv::reports {

// Prints through the builder registered for the HRA annexure, whatever report the form has
// selected. The checks run in order: the criterion and the print right end the call without a
// word, while a missing employee or a missing builder is told. The request is built only after all
// of them pass.
void REPORTF::PrintHRAAnexture()
{
    if (!m_model.hraAnnexure || !security::checkRight(m_model.menuItem, security::Right::Print))
        return;
    if (picks(PickList::Employee).isEmpty()) {
        Messages::info(QStringLiteral("Please Select Employee Name then try to print hra anexture..."));
        return;
    }
    // The lookup uses the fixed annexure option instead of `m_model.option`, so the form's own
    // selection plays no part. An empty builder means none is registered under that option.
    const ReportBuilder builder = reportBuilder(kHraAnnexureOption);
    if (!builder) {
        Messages::info(notAvailableText());
        return;
    }
    const SessionPtr current = session();
    output(current->payroll, builder(current->payroll, m_model.buildRequest(*current)), true);
}

// `column` goes unchanged to the workbook writer. Only a `ReportInputError` is handled here: its
// text is shown and the focus moves to the control it names, if the form has a widget of that
// object name. Any other exception goes on to the caller.
void REPORTF::Joining_Leaving_List_Excel(const QString& column)
{
    QString file;
    try {
        const SessionPtr current = session();
        file = writeJoiningLeavingWorkbook(current->payroll, m_model.buildRequest(*current), column);
    } catch (const ReportInputError& e) {
        Messages::info(e.message());
        if (QWidget* box = e.control().isEmpty() ? nullptr : findChild<QWidget*>(e.control()))
            box->setFocus();
        return;
    }
    // A false return concerns the showing only; the file has been written by now, so the operator
    // is told its path.
    if (!workbook::showWorkbook(file))
        Messages::info(QStringLiteral("The list is written to ") + QDir::toNativeSeparators(file));
}

// Chooses the output from the option, the mode and the signing choice, fills the options, lets a
// `TaxFormsModel` produce it, then hands on the one kind of result that came back. It returns true
// only when a report was output and that report asks for the criteria to be unloaded; signing,
// files and failures return false.
bool REPORTF::Print_Tax_Forms(ReportMode mode)
{
    using namespace tax::form16;
    const SessionPtr current = session();
    const QString option = m_model.option;
    // The signing choice counts only while its frame is not hidden, so a tick left from another
    // request has no effect. `isHidden` looks at the frame's own hidden state, where `isVisible`
    // would also depend on its parents being shown.
    const bool forSigning = !Frame8->isHidden() && OForm16PDFDG->isChecked();
    TaxFormOutput output = TaxFormOutput::Itr1;
    // Form 16 ignores `mode`: only the signing choice decides between the two outputs. For Form
    // 12BA the workbook mode is tested first, so Workbook with signing ticked still gives the
    // workbook, while another mode with signing ticked gives `Form12BASigning`. An option matching
    // no branch keeps `Itr1`.
    if (option == QLatin1String("OFORM16") || option == QLatin1String("OFORM16_EXCEL"))
        output = forSigning ? TaxFormOutput::Form16Signing : TaxFormOutput::Form16Workbook;
    else if (option == QLatin1String("OFORM12BA"))
        output = mode == ReportMode::Workbook ? TaxFormOutput::Form12BAWorkbook
                 : forSigning                ? TaxFormOutput::Form12BASigning
                                             : TaxFormOutput::Form12BAStatement;
    else if (option == QLatin1String("OFORM12B"))
        output = TaxFormOutput::Form12B;

    const ReportRequest request = m_model.buildRequest(*current);
    const QList<int> ids = request.employeeIds;
    TaxFormOptions o;
    o.reportMonth = m_model.reportMonth(*current);
    o.partBOnly = m_model.partBOnly;
    o.workstation = current->computerName;
    // The login date is kept as text; one that does not fit the pattern gives an invalid `QDate`
    // and raises no error here.
    o.loginDate = QDate::fromString(current->loginDate.trimmed(), QStringLiteral("dd/MM/yyyy"));
    o.mayPrint = true;   // the print right of the menu item was checked by the dispatch
    o.amountInWords = [](double v) { return CommonFunctions::Amount_In_Words(v); };
    o.deductorAddress = current->companyAddress;
    o.responsiblePerson = current->personName;
    o.responsibleDesignation = current->personDesig;
    o.criteria = request.criteria;
    // `Print_Multiple_Employees` sets this tick around its loop. In a batch, a run neither starts
    // the signing program nor clears the unsigned folder, since the batch does each once for all
    // employees; clearing per employee would remove the files of those done before.
    const bool batch = CMULT_DIGITAL->isChecked();
    o.startSigning = !batch;
    o.clearUnsignedFirst = option == QLatin1String("OFORM16") && !batch;
    if (option == QLatin1String("OFORM16")) {
        // The date printed on the certificate, as the report engine's Form 16 asks it.
        const QString typed = form16Date(true).value_or(QString());
        // The qualified name is needed because the form has a member `form16Date` of its own. A
        // cancelled prompt arrives as an empty text and goes through the same check. A refused
        // date is thrown before anything is produced, and the caller has to tell it.
        const std::optional<QString> date = tax::form16Date(typed);
        if (!date)
            throw std::invalid_argument(tax::form16DateMessage(typed).toStdString());
        // Parsing relies on `tax::form16Date` returning the date as dd/MM/yyyy, whatever way it
        // was typed.
        o.printDate = QDate::fromString(*date, QStringLiteral("dd/MM/yyyy"));
    } else if (option == QLatin1String("OFORM12BA") && mode != ReportMode::Workbook) {
        // The statement prints the kept date, asked while blank, as typed; Cancel prints none.
        o.form12baDate = form16Date().value_or(QString());
    }
    const tax::TaxTables tables = tax::TaxTables::load();
    // A load message is shown but does not stop the run; the tables are used as loaded.
    if (!tables.loadMessage().isEmpty())
        Messages::info(tables.loadMessage());
    TaxFormsModel listed;
    listed.load(current->payroll);
    listed.setPicked(ids);
    // The model receives the drawing of a report into a file as a callback, so it can have files
    // made through `renderTaxOutput` without knowing the form.
    const TaxFormResult result = listed.produce(output, o, tables, [](const reports::ReportJob& job, const QString& file) {
        renderTaxOutput(job, file);
    });
    // This runs for every status except `NoRight`, so the form's month moves even when the
    // workbook then ends with a failure message.
    if (output == TaxFormOutput::Form16Workbook && result.output.status != OutputStatus::NoRight) {
        // The certificate's computation ran as of the salary month, which the form now shows.
        const QDate month = current->monthStart();
        // The C locale gives English month names on any system, and the combo box is set by that
        // text. A month start of 1 April 2024 puts "April" here and "01/04/2024" in `MMONTH`.
        MMNTH->setCurrentText(QLocale::c().monthName(month.month()));
        MMONTH->setText(month.toString(QStringLiteral("dd/MM/yyyy")));
    }
    // Notices are shown before the status is looked at, so they reach the operator on a failed run
    // too.
    for (const QString& notice : result.output.notices)
        Messages::info(notice);
    if (result.output.status != OutputStatus::Done) {
        if (!result.output.message.isEmpty())   // an output that ends without a word
            Messages::info(result.output.message);
        return false;
    }
    if (result.report) {
        // `this->` is required: the local variable `output` hides the method of that name.
        this->output(current->payroll, *result.report);
        return result.report->unloadsCriteria;
    }
    if (result.signing) {
        // `Started` and `Handed` need no message; any other signing status is told with its own
        // text.
        if (result.signing->status != SigningStatus::Started && result.signing->status != SigningStatus::Handed)
            Messages::info(result.signing->message);
        return false;
    }
    // A single file is opened at once. Several are not opened but named together in one message, a
    // line for each.
    if (result.output.files.size() == 1) {
        m_services->openFile(result.output.files.first());
        return false;
    }
    QStringList shown;
    for (const QString& f : result.output.files)
        shown << QDir::toNativeSeparators(f);
    Messages::info(QStringLiteral("Successfully Generated File : ") + shown.join(QLatin1Char('\n')));
    return false;
}

// Runs the form's normal print once per picked employee under the batch tick, then starts the
// signing program once for everything produced. The order matters: tick, clear the folder, print
// all, remove the tick, start signing.
void REPORTF::Print_Multiple_Employees()
{
    const QList<PickedItem> picked = picks(PickList::Employee);
    if (picked.isEmpty()) {
        box(PickList::Employee)->setFocus();
        Messages::info(QStringLiteral("Please Select Emp..."));
        return;
    }
    // The kept Form 16 date is dropped before the first employee, so the batch does not begin with
    // one from an earlier run.
    m_form16Date.reset();
    // The tick must be set before the first `Print_Reports`, because `Print_Tax_Forms` reads it to
    // leave clearing and signing to this method.
    CMULT_DIGITAL->setChecked(true);
    tax::form16::clearUnsignedFolder();
    // Each employee's run on its own, as the Preview button runs it; each tells its own problems.
    for (const PickedItem& p : picked) {
        // The form's pick is narrowed to one employee, so a request built from it covers that
        // employee alone. The loop walks the copy taken at the start, which these changes do not
        // touch. With three picked, there are three runs of one employee each.
        setPicks(PickList::Employee, {p});
        Print_Reports(ReportMode::Print);
    }
    // Removed so that a later single run again clears the folder and starts signing by itself.
    CMULT_DIGITAL->setChecked(false);
    const tax::form16::SigningResult started = tax::form16::startSigningProgram();
    if (started.status != tax::form16::SigningStatus::Started)
        Messages::info(started.message);
}

void REPORTF::Export_Emp_Salary_Detail()
{
    const SessionPtr current = session();
    const tax::deposits::SalaryDetailResult r = tax::deposits::exportSalaryDetail(current->payroll, m_model.buildRequest(*current));
    // The tax message is separate from the export's outcome and is shown whether or not a workbook
    // was written.
    if (!r.taxMessage.isEmpty())
        Messages::info(r.taxMessage);
    if (r.status != tax::deposits::ExportStatus::Written) {
        if (!r.message.isEmpty())   // no employee flagged: the export ends without a word
            Messages::info(r.message);
        return;
    }
    if (!workbook::showWorkbook(r.file))
        Messages::info(QStringLiteral("The workbook is written to ") + QDir::toNativeSeparators(r.file));
}

void REPORTF::Subscriber_Account()
{
    const SessionPtr current = session();
    const pftrust::AccountResult r = pftrust::subscriberAccounts(current->payroll, m_model.buildRequest(*current).employeeIds);
    // `Failed` is let through with `Done`, because a failed run may still have finished some
    // members' files. Any other status ends here with its message.
    if (r.status != pftrust::AccountStatus::Done && r.status != pftrust::AccountStatus::Failed) {
        Messages::info(r.message);
        return;
    }
    // Each member's account is shown, those done before a failure too; where the desktop cannot
    // show one, the file is named.
    QStringList notShown;
    // Only files that could not be shown are collected: if one of three fails to open, the closing
    // message names that one.
    for (const QString& f : r.files)
        if (!workbook::showWorkbook(f))
            notShown << QDir::toNativeSeparators(f);
    if (!notShown.isEmpty())
        Messages::info(QStringLiteral("The workbook is written to ") + notShown.join(QLatin1Char('\n')));
    // A failure of the run is the standard error box of this procedure.
    if (r.status == pftrust::AccountStatus::Failed)
        Messages::error(0, r.message, QStringLiteral("REPORTF"), QStringLiteral("Subscriber_Account"));
}

// Takes either the client's register or the standard one, never both. A `ReportInputError` leaves
// this method in both cases. Other exceptions are shown here for the client's register but go to
// the caller for the standard one.
void REPORTF::Salary_Register_Excel()
{
    const SessionPtr current = session();
    // The client "KERU" takes the register with standard and paid amounts.
    if (mis::clientRegisterChosen(current->payroll)) {
        try {
            const QString file = mis::Client_Salary_Register_Excel(current->payroll, m_model.buildRequest(*current), m_model.menuItem);
            if (!workbook::showWorkbook(file))
                Messages::info(QStringLiteral("The register is written to ") + QDir::toNativeSeparators(file));
        } catch (const ReportInputError&) {
            throw;   // told by the caller, as every register's
        } catch (const std::exception& e) {
            Messages::error(e, QStringLiteral("REPORTF"), QStringLiteral("SALARY_REGISTER_KERU"));
        }
        return;
    }
    mis::SalaryRegisterRun run;
    // The prompt offers "S" as its starting answer. No answer becomes an empty text, which
    // `registerLayoutOf` turns into a layout; the run is not ended here.
    run.layout = mis::registerLayoutOf(askText(mis::kRegisterTypeTitle, mis::kRegisterTypePrompt, QStringLiteral("S")).value_or(QString()));
    run.templateName = mis::salaryRegisterTemplate(current->payroll);
    run.menuItem = m_model.menuItem;
    const QString file = mis::Salary_Register_Excel(current->payroll, m_model.buildRequest(*current), run);
    if (!workbook::showWorkbook(file))
        Messages::info(QStringLiteral("The register is written to ") + QDir::toNativeSeparators(file));
}

// The shared path of the MIS workbooks: `write` makes the file from the payroll, the request and
// the menu item, and `written` is the subject of the closing sentence, as in "The bonus register
// is written to ...". Nothing is caught here, so a caller that wants to handle input errors must
// do so itself.
void REPORTF::writeMisWorkbook(MisWorkbook write, const QString& written)
{
    const SessionPtr current = session();
    const QString file = write(current->payroll, m_model.buildRequest(*current), m_model.menuItem);
    if (file.isEmpty())   // nothing to list: no workbook and no message
        return;
    if (!workbook::showWorkbook(file))
        Messages::info(written + QStringLiteral(" is written to ") + QDir::toNativeSeparators(file));
}

void REPORTF::Export_Master_to_Excel()
{
    writeMisWorkbook(mis::Export_Master_to_Excel, QStringLiteral("The employee master"));
}

void REPORTF::Bonus_Register_Excel()
{
    writeMisWorkbook(mis::Bonus_Register_Excel, QStringLiteral("The bonus register"));
}

void REPORTF::Export_Master_to_Excel_as_Import()
{
    writeMisWorkbook(mis::Export_Master_to_Excel_as_Import, QStringLiteral("The employee master"));
}

void REPORTF::CTC_Report_Excel()
{
    writeMisWorkbook(mis::CTC_Report_Excel, QStringLiteral("The report"));
}

// Unlike the other users of `writeMisWorkbook`, this one handles the input error itself, so that
// the focus can go to the control at fault.
void REPORTF::Hold_Stop_Excel()
{
    try {
        writeMisWorkbook(mis::Hold_Stop_Excel, QStringLiteral("The list"));
    } catch (const ReportInputError& e) {
        Messages::info(e.message());
        if (QWidget* box = e.control().isEmpty() ? nullptr : findChild<QWidget*>(e.control()))
            box->setFocus();
    }
}

void REPORTF::InvalidArearAllocation()
{
    try {
        const SessionPtr current = session();
        // The list takes no request, only the payroll and the menu item, so the form's criteria do
        // not narrow it.
        const QString file = mis::InvalidArearAllocation(current->payroll, m_model.menuItem);
        if (!workbook::showWorkbook(file))
            Messages::info(QStringLiteral("The list is written to ") + QDir::toNativeSeparators(file));
    } catch (const ReportInputError& e) {
        Messages::info(e.message());
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("REPORTF"), QStringLiteral("InvalidArearAllocation"));
    }
}

void REPORTF::AwardRegister()
{
    // The second argument is the procedure name shown in the error box, so it should follow the
    // method's name if that changes.
    runPaymentRegister(mis::AwardRegister, "AwardRegister");
}

void REPORTF::AwardOTRegister()
{
    runPaymentRegister(mis::AwardOTRegister, "AwardOTRegister");
}

// Builds and outputs a register with the given builder, then unloads the form. A missing right, an
// input error or any other exception returns before the unload, leaving the form open with its
// criteria.
void REPORTF::runPaymentRegister(const ReportBuilder& builder, const char* procedure)
{
    try {
        const SessionPtr current = session();
        if (!security::checkRight(m_model.menuItem, security::Right::Print))
            return;
        output(current->payroll, builder(current->payroll, m_model.buildRequest(*current)));
    } catch (const ReportInputError& e) {
        Messages::info(e.message());
        return;
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("REPORTF"), QLatin1String(procedure));
        return;
    }
    // Kept as the last step: nothing of the form is used after it.
    unloadInstance();
}

// Works in up to two passes. The first reports members with problems; if the operator answers Yes,
// the second is told to write the remaining rows. Answering No ends the call with no further
// message.
void REPORTF::EsiEreturn()
{
    const SessionPtr current = session();
    // Built once and used for both passes, so the second covers the same criteria as the one the
    // operator was asked about.
    const ReportRequest request = m_model.buildRequest(*current);
    statutory::esi::EsiUploadRun run = statutory::esi::EsiEreturn(current->payroll, request);
    // A refusal outranks the problem list: when both are present the question is skipped and the
    // refusal is told below.
    if (run.refusal.isEmpty() && !run.problems.empty()) {
        // Rows the portal would refuse: nothing is written until the members are mended, or the
        // operator has the others written.
        QStringList lines;
        for (const auto& p : run.problems)
            lines << p.text();
        if (!Messages::question(QStringLiteral("These members cannot be written to the ESI upload:\n\n") + lines.join(QLatin1Char('\n'))
                                + QStringLiteral("\n\nMend them in the employee master and run the upload again, or answer Yes "
                                                 "to write the other members' rows now. Write the others?"),
                                QString(), false))
            return;
        // The first result is replaced as a whole, so the refusal, notes and file read below
        // belong to this pass, which can be refused in its turn.
        run = statutory::esi::EsiEreturn(current->payroll, request, true);
    }
    if (!run.refusal.isEmpty()) {
        Messages::info(run.refusal);
        if (QWidget* box = run.control.isEmpty() ? nullptr : findChild<QWidget*>(run.control))
            box->setFocus();
        return;
    }
    if (!run.notes.isEmpty())
        Messages::info(run.notes.join(QLatin1Char('\n')));
    // The workbook is shown; where the desktop has no program for it, its place is told instead.
    if (!workbook::showWorkbook(run.file))
        Messages::info(QStringLiteral("Successfully Generated File : ") + QDir::toNativeSeparators(run.file));
}


// The heads the current CTC (or the salary detail export) takes, ticked in a frame over the form.
// The frame is made once and kept while the form is loaded, hidden by its Close and by a Submit
// that saves; the export mode without employees picked leaves it open and sends the focus to the
// employee box.
void REPORTF::showHeadSelection()
{
    // The frame is found again by its object name, so this text must stay the same as the one
    // given to `setObjectName`; otherwise each call would make another frame.
    auto* frame = findChild<HeadSelectionFrame*>(QStringLiteral("frameEDPS"));
    if (!frame) {
        // The form is the frame's parent, so Qt deletes the frame together with the form.
        frame = new HeadSelectionFrame(this, m_services);
        frame->setObjectName(QStringLiteral("frameEDPS"));
        frame->setAutoFillBackground(true);
        // The picks are read each time the frame asks, not copied now, so a frame kept from
        // earlier sees the employees picked since.
        frame->setPickedEmployees([this] { return m_model.pickedIds(PickList::Employee); });
        // Connected only when the frame is made. Connecting on every call would add one more
        // handler each time the kept frame is opened.
        connect(frame, &HeadSelectionFrame::employeesRequired, this, [this] {
            if (QCheckBox* employees = check(PickList::Employee))
                employees->setFocus();
        });
    }
    frame->setGeometry(px(600), px(1600), px(7575), px(5775));
    frame->raise();
    // The lists are filled on every call, because the kept frame may last have served the other
    // purpose: `OCTC` takes the CTC flag, and any other option the export flag.
    frame->Fill_EDPS_Head_Lists(option() == QLatin1String("OCTC") ? reports::HeadFlag::Ctc : reports::HeadFlag::Export);
}

} // namespace zorv::reports
