/*
 * Holds the main menu and the toolbar as fixed data and tells which menus enclose an entry. The
 * menu is a flat list in display order: nesting is expressed by an entry's depth and its position
 * after its menu, so order and depth must be changed together. Both tables are built on first use
 * and then handed out by const reference. The toolbar table and the parent lookup refer to entries
 * by name, so names act as keys while captions are not looked at here. A small formatter turns a
 * date into a month title.
 */
#include "core/menutable.h"

#include <QLocale>

namespace zorv {

namespace {

using K = MenuEntry::Kind;

// `depth` is the menu's own level, 0 for the menu bar; what the menu holds is listed after it at
// depth + 1. The literals are decoded as UTF-8.
MenuEntry menu(int depth, const char* name, const char* caption)
{
    return {K::Menu, depth, QString::fromUtf8(name), QString::fromUtf8(caption)};
}
// `hidden` defaults to false, so an item is marked hidden only where the table passes true, as it
// does for `statem`, `ListofNegativeSalarym` and `mnuATTENDANCE`.
MenuEntry item(int depth, const char* name, const char* caption, bool hidden = false)
{
    return {K::Item, depth, QString::fromUtf8(name), QString::fromUtf8(caption), hidden};
}
// The caption is the same "-" for each separator, so the name is what tells them apart. It is
// needed because workingMenuVisibility lists `mnuSep1` to `mnuSep3` by name.
MenuEntry sep(int depth, const char* name)
{
    return {K::Separator, depth, QString::fromUtf8(name), QStringLiteral("-")};
}

// An entry belongs to the nearest menu above it that is one level less deep. `ContractProjectsm`
// at depth 2 sits in `mnuContractLabour` at depth 1, which sits in `mnuActivity` at depth 0.
// Moving a menu means moving the whole run of deeper entries below it, and a menu line put into
// the middle of a run takes over the deeper entries that follow. From one entry to the next the
// depth rises by at most one, and only right after a menu.
std::vector<MenuEntry> buildMenu()
{
    // In captions a single & marks the shortcut letter, as in "&New Company...", and && shows one
    // ampersand, as in "Salary Slip && Computation". menuParents ignores case in names and
    // menuAvailability upper-cases them, so two names differing only in case would share one
    // availability value, and menuParents would find only the first. Renaming an entry also means
    // changing the toolbar rows and the names in workingMenuVisibility that refer to it.
    return {
        menu(0, "mnuCompany", "&Company"),
        item(1, "mnuCompNew", "&New Company..."),
        item(1, "mnuCompUse", "&Use Company..."),
        item(1, "mnuCompClose", "&Close Company"),
        item(1, "mnuCompMod", "&Modify Company..."),
        item(1, "mnuCompDel", "&Delete Company..."),
        sep(1, "mnuSep1"),
        item(1, "mnuUserMan", "&User Manager"),
        sep(1, "mnuSep2"),
        item(1, "mnuBackup", "&Backup..."),
        item(1, "mnuRestore", "&Restore..."),
        sep(1, "mnuSep3"),
        item(1, "mnuLogOn", "&Log On..."),
        item(1, "mnuLogOff", "Lo&g Off"),
        item(1, "mnuExit", "E&xit"),

        menu(0, "mnuSetup", "&Setup"),
        item(1, "mnuEmployeeMaster", "Employee Master"),
        item(1, "mnuEarningDeductions", "Earning/Deductions/Perquisites"),
        item(1, "Investmentsm", "Investment Head"),
        item(1, "LeaveTypem", "Leaves"),
        item(1, "mnuPTAX", "Professional Tax / LWF Master"),
        item(1, "locationm", "Location Master/Professional Tax Configuration"),
        item(1, "LoanHeadsm", "Loan Heads"),
        item(1, "statem", "State***", true),
        item(1, "citym", "City"),
        item(1, "Departmentm", "Department"),
        item(1, "Designationm", "Designation"),
        item(1, "Levelm", "Grade"),
        item(1, "Bankm", "Bank"),
        item(1, "CompanyConfigurationm", "Company Configuration"),
        item(1, "HOLLYDAYM", "Holiday"),
        item(1, "mnuCostCenter", "Cost Center"),
        item(1, "QUORTERM", "Quarterly Acknowledgement"),
        item(1, "Shiftm", "Shift"),
        item(1, "EmployeeEDPSWiseRemarkm", "Employee / EDPS Wise Remark"),
        item(1, "HODMasterm", "HOD Master"),
        item(1, "mnuEmpUDF", "Employee UDF"),
        item(1, "mnuReportBuilder", "Report Builder"),
        item(1, "mnuLockSalary", "Lock Salary"),
        item(1, "mnuEDPS_ACCOUNT_MAPPING", "EDPS Account Mapping"),
        item(1, "mnuAVERAGE_MONTH_DAYS", "Average Month Days"),

        menu(0, "mnuActivity", "&Activities"),
        item(1, "mnuProcessSalary", "Process Salary"),
        item(1, "mnuTrans", "Attendance"),
        item(1, "mnuReleaseSalary", "Release Salary"),
        item(1, "Savingsm", "Savings / Exemption /  Other Income"),
        item(1, "TDSDepositm", "TDS Deposit"),
        item(1, "esicdepositm", "ESIC Deposit"),
        item(1, "IncentiveCommissionEntrym", "Incentive / Commission / Bonus Entry"),
        item(1, "LoanAllocationm", "Loan Allocation"),
        item(1, "OTHCALCULATION", "Oth***"),
        item(1, "Incrementm", "Increment / Update Salary Structure"),
        item(1, "MNUProcessForfullandfinalsettlement", "Full and final settlement"),
        item(1, "updatePaymentChequeNom", "Update Payment Cheque No"),
        item(1, "Othersm", "Others"),
        item(1, "mnuAssetManagement", "Asset Management"),
        menu(1, "mnuContractLabour", "Contract Labour"),
        item(2, "ContractProjectsm", "Projects"),
        item(2, "ContractContractorsm", "Contractors"),
        item(2, "ContractSitesm", "Sites"),
        item(2, "ContractDesignationsm", "Contract Designations"),
        sep(2, "mnuContractSep1"),
        item(2, "ContractRatesm", "Contract Rates"),
        item(2, "ContractWorkersm", "Contract Employees"),
        item(2, "ContractAttendancem", "Contract Attendance"),
        item(2, "ContractBillsm", "Contractor Bills"),

        menu(0, "mnuReports", "&Reports"),
        menu(1, "SalarySlipComputationm", "Salary Slip && Computation"),
        item(2, "SalarySlipm", "Salary Slip"),
        item(2, "mnusswc", "Salary Slip With Computation"),
        menu(1, "SalaryRegistersm", "Salary Register"),
        item(2, "SalaryRegisterm", "Salary Register (Cross-Tab Format)"),
        item(2, "SalaryRegisterColumnFormat", "Salary Register (Column Format)"),
        item(1, "mnuHoldReport", "Employee Hold/Stop Report"),
        menu(1, "ReimbursementStatementsm", "Reimbursement Statement"),
        item(2, "ReimbursementStatementm", "Reimbursement/Perk Statement"),
        item(2, "ReimbursmentBalancem", "Reimbursement Balance"),
        menu(1, "PaymentStatementm", "Payment Statement"),
        item(2, "BankStatetmentm", "Bank Statement-I"),
        item(2, "ankStatementIIm", "Bank Statement-II"),
        item(2, "CashChequeDDStatementm", "Cash/Cheque/DD Statement"),
        menu(1, "AnnualStatementm", "Annual Statement"),
        item(2, "AnnualSheetm", "Annual Sheet (Employee Wise)"),
        item(2, "AnnualSheetSummarym", "Annual Sheet (Summary)"),
        item(2, "AnnualSheetSummaryDepartmentWisem", "Annual Sheet (Summary) Department Wise"),
        menu(1, "LeaveStatementm", "Leave Statement"),
        item(2, "LeaveRegisterm", "Leave Balance Statement"),
        item(2, "MonthlyLeaveStatementm", "Monthly Leave Statement"),
        menu(1, "OverTimem", "Over Time"),
        item(2, "OVERTIMEREGISTERM", "Over Time Register (OT Module)"),
        item(2, "mnuOvertimeRegister", "Overtime Register"),
        item(1, "ListofNegativeSalarym", "List of Negative Salary***", true),
        menu(1, "MISGeneralm", "MIS General"),
        item(2, "mnurptCostCenter", "Cost Center (Cross-Tab Format)"),
        item(2, "SalaryExpenditurem", "Salary Expenditure"),
        item(2, "CTCM", "Current CTC"),
        item(1, "ArrearSheetm", "Arrear Sheet"),
        item(1, "IncentiveCommissionSlipm", "Incentive / Commission Slip"),
        item(1, "GSLIStatementm", "GSLI Statement"),
        item(1, "BonusStatementm", "Bonus Statement"),
        item(1, "ExGratiaStatementm", "Ex-Gratia Statement"),
        item(1, "LoanRegisterm", "Loan Register"),
        menu(1, "ExportMasterToExcelm", "Export Master To Excel "),
        item(2, "ExportasImportFormatm", "Export as Import Format"),
        item(2, "ExportOtherFormatm", "Export Other Format"),
        item(1, "FullFinalSettelementm", "Full && Final Settlement"),
        item(1, "NewEmployeeListm", "New Employee List"),
        item(1, "ExEmployeeListm", "Ex Employee List"),
        item(1, "SalaryVariationRegisterm", "Salary Variation Register"),
        item(1, "mnuNO_DUES", "No Dues Report"),
        item(1, "mnuATTENDANCE", "Attendance Report", true),
        menu(1, "PFReportsm", "PF Reports (Unexempted Establishment) "),
        item(2, "PFStatementm", "PF Statement"),
        item(2, "Form3Am", "Form-3A"),
        item(2, "FORM3AREVISEDM", "Form-3A(Revised)"),
        item(2, "Form6Am", "Form-6A"),
        item(2, "Form12Am", "Form-12A"),
        item(2, "PFChallanm", "PF Challan"),
        item(2, "Form5m", "Form-5"),
        item(2, "Form10m", "Form-10"),
        item(2, "ReconciliationReportm", "Reconciliation Report***"),
        item(2, "EligibilityRegisterm", "Eligibility Register"),
        item(2, "EPFRETURNSM", "E-PF Returns"),
        menu(1, "mnuIncomeTax", "Income Tax"),
        item(2, "GenerateEDSM", "E-TDS"),
        item(2, "Computationm", "Computation"),
        item(2, "COMPUTATIONWITHSALARYSLIPM", "Computation With Salary Slip"),
        item(2, "Form16m", "Form-16"),
        item(2, "Form16excelm", "Form-16 (Excel)"),
        item(2, "ProjectionSheetm", "Computation / TDS Summary"),
        item(2, "Form12BAm", "Form 12BA"),
        item(2, "mnuFORM12B", "Form 12B"),
        menu(1, "ESICm", "ESIC"),
        item(2, "ESICStatementm", "ESIC Statement"),
        item(2, "Form7m", "Form-7"),
        item(2, "ESIChallanm", "ESI Challan"),
        item(2, "EESIReturnm", "E-ESI Return"),
        menu(1, "ProfessionalTaxm", "Professional Tax "),
        item(2, "ProfessionalTaxempwisem", "Professional Tax (Employee Wise)"),
        item(2, "ProfessionalTaxSlabewisem", "Profession Tax (Slab Wise)"),
        item(1, "ESICDEPOSITENTRYREPORTM", "Esic Deposit Entry Report***"),
        item(1, "mnuitr1", "ITR-1"),
        item(1, "mnuExport_Emp_Salary_Detail", "Export Emp Salary Detail"),

        menu(0, "MnuPFTrust", "&PF Trust"),
        item(1, "MnuOpeningforPFTrust", "Opening for PF Trust"),
        item(1, "PFTransferFromPreviousEmplm", "PF Transfer From Previous Employer"),
        item(1, "MnuLoan", "Loan"),
        item(1, "MnuInterest", "Interest "),
        item(1, "mnuPF_TRUST_DELETE", "Delete Opening with Interest"),
        menu(1, "MNUPFTrustreport", "Reports"),
        item(2, "PFStatementtrust", "PF Contribution Statement"),
        item(2, "FORM3IF", "FORM-2[IF]"),
        item(2, "MNUFORM3IF", "FORM-3[IF]"),
        item(2, "MNUFORM4IF", "FORM-4[IF]"),
        item(2, "FORM4FPF", "FORM-4[FPF]"),
        item(2, "FORM5FPF", "FORM-5[FPF]"),
        item(2, "FORM6FPF", "FORM-6[FPF]"),
        item(2, "FORM8FPF", "FORM-8[FPF]"),
        item(2, "FORM7", "FORM-7"),
        item(2, "MnuDepositLinkedInsurance", "Deposit Linked Insurance"),
        item(2, "pftrustStatementofAccountsm", "Statement of Accounts"),
        item(2, "SubscriberAccountm", "Subscriber Account"),
        item(2, "EReturnm", "E-Return"),

        menu(0, "mnuAddon", "Add-On"),
        item(1, "mnuAddon_rep", "Add-On"),
        item(1, "mnuAddonReports", "Add-On Reports"),

        menu(0, "mnuutility", "&Utility"),
        item(1, "ChangeDatem", "Change Date"),
        item(1, "Controlsm", "Controls"),
        item(1, "UpdateDatabasem", "Update Database"),
        item(1, "UPDATEODBCM", "Update ODBC / OCX DLL"),
        menu(1, "mnuOnlinePlugin", "Online Plug-in Module"),
        item(2, "MnuAccountConfiguration", "&Account Configuration"),
        item(2, "MailSalarySlipm", "Mail Salary Slip"),
        item(2, "UploadDataonWebSiteNewm", "Upload Data on WebSite"),
        item(2, "mnuMail_Username_Password", "Mail User Name && Password"),
        item(2, "ViewDeclarationDatam", "View Declaration Data"),
        item(2, "mnuClaimApproval", "Claim Approval"),
        item(2, "mnuLeaveApproval", "Leave Approval"),
        item(2, "mnuNews", "News and Announcement"),
        item(2, "LoginWebSitem", "Login (WebSite)"),
        item(2, "FindUserNamePasswordm", "Find User Name && Password"),
        item(2, "UserNamePasswordPrintm", "User Name && Password Print"),
        item(2, "createdataforwebsite", "Create Data For Website"),
        menu(1, "mnuImports", "Imports"),
        item(2, "mnuImport", "Import Masters From Previous Financial Year"),
        item(2, "MnuimportData", "Import Reimbursement / Leave For Web Site"),
        item(2, "mnuASSETYEAREND", "Import Asset Masters from Previous Year"),
        item(2, "mnuUDFYEAREND", "Import UDF Masters from Previous Year"),
        item(2, "mnuImportUserLocation", "Import User Location"),
        item(2, "ImportPFofMarchFromExcelSheetm", "Import PF of March From Excel Sheet"),
        item(2, "ImportLeaveBalanceFromPreviousFincialYearm", "Import Leave Balance From Previous Fincial Year"),
        item(2, "ImportPFofMarchFromPreviousFinancialYearm", "Import PF of March From Previous Financial Year"),
        item(2, "ImportInvestmentsFromPreviousFinancialYearm", "Import Investments From Previous Financial Year"),
        item(1, "ExportDataToTALVINm", "Export Data To Talvin"),
        item(1, "YearEndLeaveProcessm", "Year End Leave Process"),
        item(1, "mnuConnetToVendor", "Connect To Vendor"),
        item(1, "mnuTemplates", "Import Templates"),
        menu(1, "mnuEarlierForms", "Earlier Forms"),
        item(2, "mnuEarlierSalarySheet", "Earlier Salary Sheet"),
        item(2, "mnuEarlierSavings", "Earlier Savings List"),
        item(2, "mnuEarlierUserRights", "Earlier User Rights"),
        item(2, "mnuEarlierReportBuilder", "Earlier Report Builder"),

        menu(0, "mnuHelp", "&Help"),
    };
}

// Row order is button order. MainMenus reports a pressed button by its number from 1 to 16, which
// matches the 16 rows here: "Emp" is the first and "E-TDS" the last. Inserting, removing or
// swapping rows therefore changes which button a number stands for.
std::vector<ToolbarButton> buildToolbar()
{
    // Each row is a button label followed by the name of a menu item. That name has to match an
    // entry of buildMenu: "Sal Slip" refers to the item `SalarySlipm`, not to the menu
    // `SalarySlipComputationm` that holds it.
    const char* rows[][2] = {
        {"Emp", "mnuEmployeeMaster"},       {"EDPS", "mnuEarningDeductions"},
        {"Leaves", "LeaveTypem"},           {"Location", "locationm"},
        {"Holiday", "HOLLYDAYM"},           {"Shift", "Shiftm"},
        {"Rep Builder", "mnuReportBuilder"}, {"Salary", "mnuProcessSalary"},
        {"Attendance", "mnuTrans"},         {"TDS", "TDSDepositm"},
        {"ESIC", "esicdepositm"},           {"Incentive", "IncentiveCommissionEntrym"},
        {"Loan", "LoanAllocationm"},        {"Increment", "Incrementm"},
        {"Sal Slip", "SalarySlipm"},        {"E-TDS", "GenerateEDSM"},
    };
    std::vector<ToolbarButton> out;
    // The array's size is deduced from its rows, so the loop picks up an added row without a count
    // to adjust.
    for (const auto& r : rows)
        out.push_back({QString::fromUtf8(r[0]), QString::fromUtf8(r[1])});
    return out;
}

} // namespace

// The list is not changed after the first call builds it, so references and pointers to its
// entries stay valid until static objects are destroyed at exit. C++ runs this initialisation once
// even when several threads make the first call together.
const std::vector<MenuEntry>& mainMenuEntries()
{
    static const std::vector<MenuEntry> entries = buildMenu();
    return entries;
}

// Returns the names of the enclosing menus, outermost first: `Form16m` gives `mnuReports`, then
// `mnuIncomeTax`. A top menu gives an empty list, and so does an unknown name, so the result alone
// does not tell the two apart. The name is matched without regard to case, and menus can be looked
// up as well as items.
QStringList menuParents(const QString& itemName)
{
    QStringList open; // the menus enclosing the current entry, by depth
    for (const MenuEntry& e : mainMenuEntries()) {
        // An entry at depth d has d enclosing menus, so longer lists are cut back to that size. On
        // reaching `mnuHoldReport` at depth 1, the list holds `mnuReports` and `SalaryRegistersm`;
        // the second has ended and is dropped. A new top menu at depth 0 empties the list.
        while (open.size() > e.depth)
            open.removeLast();
        // Tested after the cut and before the entry is added: earlier, the list could still hold
        // menus that have ended; later, a menu would be listed as its own parent.
        if (e.name.compare(itemName, Qt::CaseInsensitive) == 0)
            return open;
        // The list now has depth + 1 names, which is the size that the entries directly inside
        // this menu expect.
        if (e.kind == MenuEntry::Kind::Menu)
            open << e.name;
    }
    return {};
}

// Built once like the menu list, so callers may keep the reference.
const std::vector<ToolbarButton>& toolbarButtons()
{
    static const std::vector<ToolbarButton> buttons = buildToolbar();
    return buttons;
}


// The C locale gives English month names whatever the user's language: 31 March 2024 becomes
// "March-24". The day and the century are lost, so the text suits display but cannot be turned
// back into the date.
QString monthYearTitle(const QDate& date)
{
    return QLocale::c().toString(date, QStringLiteral("MMMM-yy"));
}

} // namespace zorv
