#include "outputs/forms/reportf.h"
#include "outputs/forms/reportrequests.h"
#include "outputs/mis/leaveregister.h"
#include "reports/registers/registers.h"

#include "foundation/common/commonfunctions.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "foundation/context/settingnumbers.h"
#include "core/logincontext.h"
#include "schema/seeds.h"
#include "security/forms/currentrights.h"
#include "statutory/ptax/ptaxreports.h"
#include "ui/entryboxes.h"
#include "ui/masterhelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <stdexcept>

// The run of a report from the reports form: the checks of what the form shows, the questions a
// report asks before it is built, the report's output and how its failure is told.
namespace zorv::reports {

namespace {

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
                unloadAfter = Print_Tax_Forms(mode);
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
    if (unloadAfter && isTheInstance(this))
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

} // namespace zorv::reports
