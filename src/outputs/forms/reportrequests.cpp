/*
 * Keeps a table with one request for each report menu item, saying how the shared reports form is
 * arranged for it, and opens the form from such a request. build fills the table through compact,
 * payment and asFound, which set the common arrangements before single entries adjust them.
 * registerReportForms adds a menu action for each item whose report can be made. When chosen, the
 * action looks its request up again by item name and passes it to runReportRequest, which arranges
 * the one REPORTF instance and opens it under the right title. The table is built once and not
 * changed afterwards.
 */
#include "outputs/forms/reportrequests.h"
#include "outputs/forms/reportf.h"
#include "reports/reportcatalogue.h"
#include "reports/render/reportrender.h"

#include "ui/formregistry.h"
#include "core/logincontext.h"
#include "core/forms/mainf.h"
#include "ui/uiservices.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/common/messages.h"

#include <QCoreApplication>

namespace zorv::reports {

namespace {

using R = ReportMenuRequest;

// The compact arrangement: the employee picker and the user-defined-field filter below the
// location, city, grade, department, designation and basis criteria; no bank or payment mode.
R compact(const char* item, const char* caption, const char* option, MonthList month, QStringList rows = {})
{
    // An empty rows list means the default pair, employee and user-defined fields, so an entry
    // that wants no rows must clear r.rows afterwards. Of the five optional rows, those not
    // offered are hidden: with Employee, Heads, Sheet and Udf given, hides becomes HraAnnexure,
    // NonPrintable and PreviousYearLeavers.
    R r;
    r.item = QString::fromUtf8(item);
    r.caption = QString::fromUtf8(caption);
    r.option = QString::fromUtf8(option);
    r.month = month;
    r.rows = rows.isEmpty() ? QStringList{Row::Employee, Row::Udf} : rows;
    // Hidden unless the request offers them; bank and payment mode are hidden with their frame.
    for (const QString& k : {Row::HraAnnexure, Row::Heads, Row::NonPrintable, Row::Sheet, Row::PreviousYearLeavers})
        if (!r.rows.contains(k))
            r.hides << k;
    // Entries that show the payment criteria must undo this, as payment and asFound do.
    r.hidesPayment = true;
    return r;
}

// A request that arranges no criterion: every row stays as found.
R asFound(R r)
{
    // keeps copies the rows as they are at this moment, so clearing r.rows later leaves keeps
    // filled.
    r.keeps = r.rows;
    r.hides.clear();
    r.hidesPayment = false;
    return r;
}

// The payment-statement arrangement: bank and payment mode above the employee criteria.
R payment(const char* item, const char* caption, const char* option, QStringList rows, QStringList hides)
{
    // Starts with the month list enabled; entries that want it otherwise set r.month afterwards.
    R r = compact(item, caption, option, MonthList::Enabled, rows);
    r.payment = true;
    r.hidesPayment = false;
    // Replaces the list worked out by compact instead of adding to it. The caller must name each
    // row to hide; a row in neither list is neither offered nor hidden.
    r.hides = hides;
    return r;
}

// The item is the lookup key and must be unique without regard to case, as the first match wins.
// The option may repeat: OPF_CHALLAN serves the PF challan and both return-file items, and
// OSHIPWITHCOMPUTE serves two items with different rows.
std::vector<R> build()
{
    using namespace Row;
    const MonthList E = MonthList::Enabled, D = MonthList::Disabled, H = MonthList::Hidden;
    std::vector<R> t;
    // Salary, payment and personnel reports
    {
        R r = payment("SalarySlipm", "Salary Slip", "OSALARY_SLIP", {Employee, Sheet, CostCentre, Udf, NonPrintable},
                      {Heads, HraAnnexure, PreviousYearLeavers});
        r.keeps = {NonPrintable};
        // Makes runReportRequest lock the toolbar while the form opens, if there is a main window,
        // and end without a message on failure.
        r.guarded = true;
        r.clientBranches = {QStringLiteral("VESKAR")};
        t.push_back(r);
    }
    {
        // Print_Reports refuses this option while no employee is picked.
        R r = payment("mnusswc", "Salary Slip With Computation", "OSHIPWITHCOMPUTE", {Employee, Sheet, Udf, Current, HraAnnexure},
                      {Heads, NonPrintable, PreviousYearLeavers});
        r.keeps = {HraAnnexure};
        r.guarded = true;
        r.invalidArrear = true;
        // A title set here takes the place of the caption when the form is opened.
        r.title = QStringLiteral("Salary Slip with Computation");
        t.push_back(r);
    }
    {
        R r = payment("SalaryRegisterm", "Salary Register (Cross-Tab Format)", "OSALARY_REGISTER",
                      {Employee, Udf, Resigned, Current, NonPrintable, CostCentre}, {Heads, HraAnnexure, PreviousYearLeavers});
        // Overrides the enabled month list that payment sets.
        r.month = H;
        r.guarded = true;
        // In workbook mode Print_Reports sends this option to Salary_Register_Excel; in print mode
        // it goes through the report builder.
        r.excel = true;
        t.push_back(r);
    }
    {
        R r = payment("SalaryRegisterColumnFormat", "Salary Register (Column Format)", "OSALARY_REGISTER_COLUMN",
                      {Employee, Udf, CostCentre, Resigned, Current},
                      {HraAnnexure, Heads, NonPrintable, Sheet, PreviousYearLeavers});
        r.clientBranches = {QStringLiteral("VESKAR"), QStringLiteral("MORVENT")};
        t.push_back(r);
    }
    {
        // Both Preview and Excel end in Hold_Stop_Excel for this option, as Print_Reports does not
        // look at the mode here.
        R r = compact("mnuHoldReport", "Employee Hold/Stop Report", "OHOLDSTOP", H, {Employee, Sheet, Udf, CostCentre});
        r.keeps = {Sheet};
        r.period = true;
        r.hold = true;
        t.push_back(r);
    }
    // The two share one arrangement but run differently: the balance asks for a reimbursement type
    // before it is built, and an empty answer or Cancel ends it without output.
    for (auto [item, caption, option] :
         {std::tuple{"ReimbursementStatementm", "Reimbursement/Perk Statement", "OREIMBURSMENT_STATEMENT"},
          std::tuple{"ReimbursmentBalancem", "Reimbursement Balance", "OREIMBURSMENT_BALANCE"}}) {
        R r = compact(item, caption, option, E, {Employee, Heads, Sheet, Udf});
        r.keeps = {Sheet};
        t.push_back(r);
    }
    // The last value of each tuple says whether the entry gets a client branch: the two bank
    // statements do, the cash, cheque and DD statement does not.
    for (auto [item, caption, option, veskar] :
         {std::tuple{"BankStatetmentm", "Bank Statement-I", "OBANK_STATEMENT", true},
          std::tuple{"ankStatementIIm", "Bank Statement-II", "OBANK_STATEMENT2", true},
          std::tuple{"CashChequeDDStatementm", "Cash/Cheque/DD Statement", "OCASH_CHEQUE_DD_STATEMENT", false}}) {
        R r = payment(item, caption, option, {Employee, Udf, Resigned, CostCentre}, {HraAnnexure, Heads, NonPrintable, PreviousYearLeavers});
        r.resignedCaption = QStringLiteral("Include Resigned Employees");
        if (veskar)
            r.clientBranches = {QStringLiteral("VESKAR")};
        t.push_back(r);
    }
    {
        R r = compact("AnnualSheetm", "Annual Sheet (Employee Wise)", "OSALARY_REGISTER1", H, {Employee, Udf, Sheet, NonPrintable});
        r.keeps = {Sheet};
        r.hidesExcel = true;
        t.push_back(r);
    }
    {
        R r = compact("AnnualSheetSummarym", "Annual Sheet (Summary)", "OANNUAL_SHEET_SUMMARY", H, {Employee, Heads, Sheet, Udf, NonPrintable});
        r.keeps = {Sheet};
        r.headsCaption = QStringLiteral("Salary Heads");
        r.hidesExcel = true;
        t.push_back(r);
        // compact returns a fresh request, so nothing set for the summary above carries over. The
        // kept sheet row, the heads caption and hidesExcel therefore have to be set again.
        r = compact("AnnualSheetSummaryDepartmentWisem", "Annual Sheet (Summary) Department Wise", "OANNUAL_SHEET_SUMMARY_DEPT", H,
                    {Employee, Sheet, Heads, Udf, NonPrintable});
        r.keeps = {Sheet};
        r.headsCaption = QStringLiteral("Salary Heads");
        r.period = true;
        r.hidesExcel = true;
        t.push_back(r);
    }
    // For this and the monthly statement, askReportQuestions asks for the leave type only when the
    // request holds no leave ids.
    t.push_back(compact("LeaveRegisterm", "Leave Balance Statement", "OLEAVE_RGISTER", E, {Employee, Udf, Leave, CostCentre}));
    t.push_back(compact("MonthlyLeaveStatementm", "Monthly Leave Statement", "OLEAVE_REGISTER_MONTHLY", E, {Employee, Udf, Leave, CostCentre}));
    {
        R r = compact("OVERTIMEREGISTERM", "Over Time Register (OT Module)", "OOVER_TIME", E, {Employee, Sheet, Udf, CostCentre});
        r.keeps = {Sheet};
        r.criteria = false;
        // The only entry that switches the location off; others without criteria leave this flag
        // alone.
        r.location = false;
        t.push_back(r);
    }
    {
        R r = compact("mnuOvertimeRegister", "Overtime Register", "OOTREG", H, {Employee, Sheet, Udf, CostCentre});
        r.keeps = {Sheet};
        t.push_back(r);
    }
    {
        // asFound has to wrap compact, because it empties the hides list and resets the
        // hidesPayment flag that compact has just set.
        R r = asFound(compact("ListofNegativeSalarym", "List of Negative Salary***", "ONEGATIVE_SALARY", E,
                              {Employee, Heads, Udf, PreviousYearLeavers, NonPrintable, HraAnnexure}));
        r.payment = true;
        t.push_back(r);
    }
    t.push_back(compact("mnurptCostCenter", "Cost Center (Cross-Tab Format)", "OCOST", E, {Employee, Udf, NonPrintable, CostCentre}));
    t.push_back(compact("SalaryExpenditurem", "Salary Expenditure", "OSALARY_EXPENDITURE", E, {Employee, Udf, NonPrintable}));
    {
        // Printing goes through the report builder, while the workbook is made by
        // CTC_Report_Excel, whose failures show the error number before the description.
        R r = compact("CTCM", "Current CTC", "OCTC", E, {Employee, Udf, NonPrintable, PreviousYearLeavers, CostCentre});
        r.excel = true;
        r.headSelection = true;
        t.push_back(r);
    }
    t.push_back(compact("ArrearSheetm", "Arrear Sheet", "OAREAR_SHEET", E, {Employee, Udf, NonPrintable, CostCentre}));
    t.push_back(compact("IncentiveCommissionSlipm", "Incentive / Commission Slip", "OCOMMISSION_SLIP", E));
    t.push_back(compact("GSLIStatementm", "GSLI Statement", "OGSLI_STATMENT", E));
    {
        // One option with two outputs: Preview gives the bonus statement through its builder,
        // Excel the bonus register through Bonus_Register_Excel.
        R r = compact("BonusStatementm", "Bonus Statement", "OBONUS", E, {Employee, Udf, CostCentre});
        r.excel = true;
        t.push_back(r);
    }
    t.push_back(compact("ExGratiaStatementm", "Ex-Gratia Statement", "OEX_GRATIA", E));
    {
        R r = compact("LoanRegisterm", "Loan Register", "OLOAN_REGISTER", H, {Employee, Udf, PreviousYearLeavers});
        // The row is offered and also named here, so it is left as found. compact has not hidden
        // it, since it is among the rows.
        r.keeps = {PreviousYearLeavers};
        t.push_back(r);
    }
    {
        // This export and the next are written by the form's own methods in either mode, so
        // neither needs a report builder.
        R r = payment("ExportasImportFormatm", "Export as Import Format", "OEXPORT_EXCEL_AS_IMPORT", {Employee, Udf, CostCentre},
                      {HraAnnexure, Heads, NonPrintable, Sheet, PreviousYearLeavers});
        r.month = H;
        t.push_back(r);
        r = payment("ExportOtherFormatm", "Export Other Format", "OEXPORT_MASTER_EXCEL", {Employee, Udf},
                      {HraAnnexure, Heads, NonPrintable, Sheet, PreviousYearLeavers});
        r.month = H;
        r.title = QStringLiteral("Export Master To Excel ");
        t.push_back(r);
    }
    t.push_back(compact("FullFinalSettelementm", "Full & Final Settlement", "OFULL_FINAL_SET", E, {Employee, Udf, CostCentre}));
    // In workbook mode both lists come from Joining_Leaving_List_Excel, called with DOJ for new
    // and DOR for former employees; in print mode each uses its builder.
    for (auto [item, caption, option] : {std::tuple{"NewEmployeeListm", "New Employee List", "ONEW_EMP_LIST"},
                                         std::tuple{"ExEmployeeListm", "Ex Employee List", "OEX_EMP_LIST"}}) {
        R r = compact(item, caption, option, H);
        r.period = true;
        r.excel = true;
        t.push_back(r);
    }
    t.push_back(compact("SalaryVariationRegisterm", "Salary Variation Register", "OSALARY_VARIATION", E, {Employee, Udf, CostCentre}));
    t.push_back(compact("mnuNO_DUES", "No Dues Report", "ONO_DUE", E));
    {
        R r = compact("mnuATTENDANCE", "Attendance Report", "OATTENDANCE", E, {Employee, Udf, CostCentre});
        r.period = true;
        r.excel = true;
        r.title = QStringLiteral("Attendance");
        t.push_back(r);
    }

    // Statutory, income-tax and PF-trust reports
    const QStringList tax{Employee, Udf, PreviousYearLeavers, CostCentre};
    // At each run askReportQuestions asks how to sort: D groups by department, any other answer
    // orders by employee code.
    t.push_back(compact("PFStatementm", "PF Statement", "OPF_STATEMENT", D, {Employee, Udf, CostCentre}));
    t.push_back(compact("Form3Am", "Form-3A", "OFORM_3A", D));
    t.push_back(compact("FORM3AREVISEDM", "Form-3A(Revised)", "OFORM_3A_REVISED", D));
    t.push_back(compact("Form6Am", "Form-6A", "OFORM_6A", D));
    for (auto [item, caption, option, month] : {std::tuple{"Form12Am", "Form-12A", "OFORM_12A", D},
                                                std::tuple{"PFChallanm", "PF Challan", "OPF_CHALLAN", D},
                                                std::tuple{"ESIChallanm", "ESI Challan", "OESI_CHALLAN", E},
                                                std::tuple{"Form7m", "Form-7", "OESI_FORM7", E},
                                                std::tuple{"ProfessionalTaxSlabewisem", "Profession Tax (Slab Wise)", "OPROFESSIONAL_TAX", E}}) {
        R r = compact(item, caption, option, month, {});
        r.criteria = false;
        // Needed because compact turned the empty list into the default pair. The hides list is
        // unaffected, since neither row of that pair is among the five optional ones.
        r.rows.clear();
        // option is a plain C string here, so it is wrapped to compare the characters and not the
        // pointers.
        if (QLatin1String(option) == QLatin1String("OESI_FORM7"))
            r.period = true;
        // Only the two challans ask for cheque details. Print_Reports adds the copy, bank, cheque
        // number and date to the request while the cheque frame is shown.
        if (QLatin1String(option) == QLatin1String("OPF_CHALLAN") || QLatin1String(option) == QLatin1String("OESI_CHALLAN"))
            r.cheque = true;
        if (QLatin1String(option) == QLatin1String("OPROFESSIONAL_TAX")) {
            r.title = QStringLiteral("Professional Tax ");
            // compact hid all five optional rows for this entry; taking Sheet out leaves four
            // hidden.
            r.hides.removeAll(Row::Sheet);   // the professional-tax arrangement leaves the sheet picker as found
        }
        t.push_back(r);
    }
    t.push_back(compact("Form5m", "Form-5", "OFORM5_REGISTER", D));
    t.push_back(compact("Form10m", "Form-10", "OFORM10_REGISTER", D));
    {
        R r = asFound(compact("ReconciliationReportm", "Reconciliation Report***", "ORECONCILATION", E,
                              {Employee, Heads, Udf, PreviousYearLeavers, NonPrintable, HraAnnexure}));
        r.payment = true;
        // Without this the form could open with the menu caption and its trailing asterisks.
        r.title = QStringLiteral("Reconciliation Report");
        t.push_back(r);
    }
    t.push_back(compact("EligibilityRegisterm", "Eligibility Register", "OELIGIBILITY_REGISTER", D));
    {
        // Shares its option with the PF challan; returnFiles tells them apart and lets
        // registerReportForms accept the item without asking for a builder.
        R r = compact("EPFRETURNSM", "E-PF Returns", "OPF_CHALLAN", D, {});
        r.criteria = false;
        r.rows.clear();
        r.returnFiles = true;
        t.push_back(r);
    }
    {
        // After this option, as after OSHIPWITHCOMPUTE and OFORM16, Print_Reports calls
        // PrintHRAAnexture.
        R r = compact("Computationm", "Computation", "OCOMPUTATION", H, {Employee, Udf, HraAnnexure, Current});
        r.keeps = {HraAnnexure};
        t.push_back(r);
    }
    {
        R r = compact("COMPUTATIONWITHSALARYSLIPM", "Computation With Salary Slip", "OSHIPWITHCOMPUTE", E,
                      {Employee, Udf, HraAnnexure, Current});
        r.keeps = {HraAnnexure};
        r.title = QStringLiteral("Salary Slip with Computation");
        r.employeeCaption = QStringLiteral("Only Select One Employees");
        t.push_back(r);
    }
    for (const auto& [item, caption, option] : {std::tuple{"Form16m", "Form-16", "OFORM16"},
                                                std::tuple{"Form16excelm", "Form-16 (Excel)", "OFORM16_EXCEL"}}) {
        // With the signed PDF choice on, Print_Reports accepts exactly one picked employee for
        // either option; none or two are refused.
        R r = compact(item, caption, option, E, tax);
        r.keeps = {PreviousYearLeavers};
        r.partAB = true;
        r.printOption = true;
        // True for Form16m and false for the Excel item.
        r.invalidArrear = QLatin1String(item) == QLatin1String("Form16m");
        t.push_back(r);
    }
    {
        R r = compact("ProjectionSheetm", "Computation / TDS Summary", "OPROJECTION_SHEET", H, tax);
        r.keeps = {PreviousYearLeavers};
        t.push_back(r);
    }
    {
        R r = compact("Form12BAm", "Form 12BA", "OFORM12BA", E, tax);
        r.keeps = {PreviousYearLeavers};
        r.excel = true;
        r.printOption = true;
        r.form12baCaptions = true;
        t.push_back(r);
        // Assigned afresh, so the print option and captions of Form 12BA do not carry over.
        // Print_Tax_Forms makes both forms in either mode.
        r = compact("mnuFORM12B", "Form 12B", "OFORM12B", E, tax);
        r.excel = true;
        t.push_back(r);
    }
    // Same arrangement, different paths: the statement is built by a report builder, the return by
    // EsiEreturn in either mode.
    for (auto [item, caption, option] : {std::tuple{"ESICStatementm", "ESIC Statement", "OESI_STATEMENT"},
                                         std::tuple{"EESIReturnm", "E-ESI Return", "OESI_ERETURN"}}) {
        R r = compact(item, caption, option, E, {Employee, Udf, CostCentre});
        r.period = true;
        t.push_back(r);
    }
    {
        // Asks for location or state grouping like the slab-wise report, but goes on when the
        // answer is empty, where the slab-wise one stops.
        R r = compact("ProfessionalTaxempwisem", "Professional Tax (Employee Wise)", "OPROFESSIONAL_TAX_EMP", E, {Employee, State, Sheet, Udf});
        r.keeps = {Sheet};
        r.title = QStringLiteral("Professional Tax ");
        t.push_back(r);
    }
    {
        // asFound runs before the rows are cleared, so keeps still holds Employee and Udf while no
        // row is offered.
        R r = asFound(compact("ESICDEPOSITENTRYREPORTM", "Esic Deposit Entry Report***", "OESIC_DEPOSIT", H, {}));
        r.criteria = false;
        r.rows.clear();
        r.period = true;
        t.push_back(r);
    }
    t.push_back(compact("mnuitr1", "ITR-1", "OITR", E));
    {
        R r = compact("mnuExport_Emp_Salary_Detail", "Export Emp Salary Detail", "OEXPORT_EMP_SALARY_DETAIL", E,
                      {Employee, Udf, NonPrintable, PreviousYearLeavers});
        // Both rows are among those offered, so compact has not hidden them; naming them here
        // leaves them as found.
        r.keeps = {NonPrintable, PreviousYearLeavers};
        r.excel = true;
        r.headSelection = true;
        t.push_back(r);
    }
    const QStringList asLoaded{Employee, Heads, Udf, PreviousYearLeavers, NonPrintable, HraAnnexure};
    // The last value of each tuple decides payment, criteria and rows together. For MNUFORM4IF and
    // FORM6FPF it is false: no payment frame, no criteria and no rows.
    for (auto [item, caption, option, month, frame] :
         {std::tuple{"PFStatementtrust", "PF Contribution Statement", "OPF_STATEMENT_TRUST", D, true},
          std::tuple{"FORM3IF", "FORM-2[IF]", "OFRM2IF", D, true}, std::tuple{"MNUFORM3IF", "FORM-3[IF]", "OFRM3IF", D, true},
          std::tuple{"MNUFORM4IF", "FORM-4[IF]", "OFRM4IF", D, false}, std::tuple{"FORM4FPF", "FORM-4[FPF]", "OFRM4FPF", D, true},
          std::tuple{"FORM5FPF", "FORM-5[FPF]", "OFRM5FPF", D, true}, std::tuple{"FORM6FPF", "FORM-6[FPF]", "OFRM6FPF", D, false},
          std::tuple{"FORM8FPF", "FORM-8[FPF]", "OFRM8FPF", D, true}, std::tuple{"FORM7", "FORM-7", "OFRM7", D, true},
          std::tuple{"MnuDepositLinkedInsurance", "Deposit Linked Insurance", "OPFDLI", D, true},
          std::tuple{"pftrustStatementofAccountsm", "Statement of Accounts", "OPF_TRUST_SOA", H, true},
          std::tuple{"SubscriberAccountm", "Subscriber Account", "OSUB_ACCOUNT", H, true}}) {
        R r = asFound(compact(item, caption, option, month, frame ? asLoaded : QStringList{}));
        r.payment = frame;
        r.criteria = frame;
        if (!frame)
            r.rows.clear();
        t.push_back(r);
    }
    {
        // Differs from the E-PF returns entry above in that asFound leaves nothing hidden.
        R r = asFound(compact("EReturnm", "E-Return", "OPF_CHALLAN", D, {}));
        r.criteria = false;
        r.rows.clear();
        r.returnFiles = true;
        r.title = QStringLiteral("E-PF Returns");
        t.push_back(r);
    }
    return t;
}

} // namespace

const std::vector<ReportMenuRequest>& reportMenuRequests()
{
    // Built on the first call and kept for the life of the program, so pointers into it from
    // reportMenuRequest stay valid.
    static const std::vector<ReportMenuRequest> table = build();
    return table;
}

const ReportMenuRequest* reportMenuRequest(const QString& item)
{
    // Case is ignored, so FORM16M finds Form16m. An unknown item gives null, which callers must
    // check.
    for (const ReportMenuRequest& r : reportMenuRequests())
        if (r.item.compare(item, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

void runReportRequest(MAINF* main, const ReportMenuRequest& request)
{
    // main may be null, in which case nothing is locked. The result is kept so that the unlock at
    // the end matches the lock exactly.
    const bool lock = request.guarded && main;
    if (lock)
        main->lockToolbar();
    // Standard exceptions end in the handler below and do not leave the function, so the toolbar
    // is unlocked after a failure too.
    try {
        REPORTF& form = REPORTF::instance();
        const SessionPtr session = UiServices::current().session();
        form.arrange(request, session->setting(Setting::ReportsFolderName));
        // A menu item named by the law of the company's year ("Form 130") titles the form so too.
        const QString yearCaption = FormRegistry::caption(request.item, *session);
        // A title counts as soon as it is not null. Form16m sets none, so it takes the caption for
        // the company's year if there is one, and otherwise Form-16.
        form.Open_Report_Form(!request.title.isNull() ? request.title : !yearCaption.isEmpty() ? yearCaption : request.caption);
        // Pending events are handled while the toolbar is still locked.
        if (request.guarded)
            QCoreApplication::processEvents();
    } catch (const std::exception& e) {
        // The subscriber account tells its failure in a plain box; the guarded requests end
        // without a message; the others show the error.
        if (request.option == QLatin1String("OSUB_ACCOUNT"))
            Messages::plain(failureText(e));
        else if (!request.guarded)
            Messages::critical(failureText(e));
    }
    if (lock)
        main->unlockToolbar();
}

void registerReportForms()
{
    // Comes before the loop, which asks hasReportBuilder what has been registered so far.
    registerSlipReports();
    installReportTemplates();
    for (const ReportMenuRequest& r : reportMenuRequests()) {
        // The ESI upload workbook, the salary detail workbook, the employee master workbooks, the
        // bonus register, the held and stopped salaries, the PF trust subscriber accounts and the
        // yearly tax certificates and statements are made by the reports form itself.
        static const QStringList ownWorkbooks{QStringLiteral("OESI_ERETURN"), QStringLiteral("OEXPORT_EMP_SALARY_DETAIL"),
                                              QStringLiteral("OEXPORT_MASTER_EXCEL"), QStringLiteral("OEXPORT_EXCEL_AS_IMPORT"),
                                              QStringLiteral("OBONUS"), QStringLiteral("OHOLDSTOP"), QStringLiteral("OSUB_ACCOUNT"),
                                              QStringLiteral("OFORM16_EXCEL"), QStringLiteral("OFORM12BA"), QStringLiteral("OFORM12B"),
                                              QStringLiteral("OITR")};
        // The PF return files are written by the form's own frame.
        if (!r.returnFiles && !hasReportBuilder(r.option) && !hasReportBuilder(r.option, ReportMode::Workbook)
            && !ownWorkbooks.contains(r.option))
            continue; // its subsystem is not part of the program yet: the item stays disabled
        // The action holds its own copy of the name and finds the request when it is chosen.
        const QString item = r.item;
        FormRegistry::addAction(item, [item](MAINF& main) {
            if (const ReportMenuRequest* req = reportMenuRequest(item))
                runReportRequest(&main, *req);
        });
    }
}

} // namespace zorv::reports
