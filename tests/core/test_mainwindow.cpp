/*
 * Builds the main window against stub forms, runs menu items by name and checks the forms,
 * messages and menu state that follow. Factories go into the global form registry and session
 * values into ctx(), and the fixture empties both around each of its tests. Item availability is
 * worked out for the window, so a form or hook added later counts after refreshAvailability(), and
 * several tests call publishSession() after changing ctx(). A form opened modally blocks
 * dispatch(), which is why such tests queue a zero timer first to look at the form and close it.
 * Unloaded forms are deleted by posted events, which tests flush by hand because no event loop
 * runs between steps.
 */
#include "core/addonhandoff.h"
#include "core/companyopening.h"
#include "ui/formregistry.h"
#include "core/logincontext.h"
#include "core/forms/mainf.h"
#include "tests/support/scriptedui.h"
#include "ui/menuform.h"
#include "foundation/context/menurights.h"
#include "core/menutable.h"
#include "core/forms/formopenings.h"
#include "foundation/common/messages.h"
#include "core/settings.h"
#include "core/utilitymenus.h"
#include "platform/paths/paths.h"
#include "platform/process/outsideprograms.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QMdiArea>
#include <QSet>
#include <QSettings>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <csignal>
#include <memory>
#include "zorv_version.h"

using namespace zorv;

namespace {

// A list form with the usual buttons; counts its loads.
class ListForm : public MenuForm {
public:
    // Builds one button for each name, with that name as both its text and its object name. Tests
    // pass these names to button(), so a list with other names stands in for a form with different
    // controls, such as cmdSave and cmdDelete. The widgets are children of body() and go away with
    // the form.
    explicit ListForm(const QString& name, const QStringList& buttons = {"Command1", "Command2", "Command4"})
        : MenuForm(name)
    {
        auto* layout = new QVBoxLayout(body());
        for (const QString& b : buttons) {
            auto* button = new QPushButton(b, body());
            button->setObjectName(b);
            layout->addWidget(button);
        }
    }
    // Counts the attempt before looking at the two flags, so a load that throws or closes the form
    // still shows loads == 1. If both flags are set the exception wins and unload() is not
    // reached.
    void Form_Load_Event() override
    {
        ++loads;
        if (failLoad)
            throw std::runtime_error("load failed");
        if (unloadOnLoad)
            unload();
    }
    // The five load entry points below lead to the same counter, so a test can check that a form
    // was loaded without knowing which of them its menu item calls. A handler that called two of
    // them would show up as loads == 2.
    void Refresh_Grid() override { Form_Load_Event(); }
    void FormLoadEvent() override { Form_Load_Event(); }
    void Validate_Event() override { Form_Load_Event(); }
    void DISPLAY_GRID() override { Form_Load_Event(); }
    void DISPLAY_VSGRID() override { Form_Load_Event(); }
    // Counted apart from the loads, so a test can tell that the grid was fitted once and that a
    // refused reopening did not fit it again.
    void Resize_Flex_Grid() override { ++resizes; }
    // Counts for this instance alone. After a form is closed and reopened a value of 1 means a new
    // object was made, while 2 means the old one was loaded again.
    int loads = 0;
    int resizes = 0;
    // Must be set before the form is handed to the window, as the factories here do, because the
    // first load already looks at it.
    bool failLoad = false;
    bool unloadOnLoad = false;   // the load refuses and closes the form
};

// Registers a factory, not a form, so nothing is built until the window asks for it. The name and
// the button list are captured by value because the factory runs after this function has returned.
// The cast gives the lambda the base pointer type as its result.
void registerList(const QString& name, QStringList buttons = {"Command1", "Command2", "Command4"})
{
    FormRegistry::addForm(name, [name, buttons] { return static_cast<MenuForm*>(new ListForm(name, buttons)); });
}

// A list whose load fails with "load failed".
void registerFailingList(const QString& name)
{
    // The flag is set between construction and return, so even the first load of the form throws.
    // A test using this sees what a handler does when it fails halfway, after the form exists but
    // before it is shown.
    FormRegistry::addForm(name, [name] {
        auto* f = new ListForm(name);
        f->failLoad = true;
        return static_cast<MenuForm*>(f);
    });
}

// Stands in for the company form, which is loaded with a company name through a second interface.
// It inherits the buttons and counters of the list form and adds a record of the name it was
// given.
class CompanyForm : public ListForm, public CompanyFormApi {
public:
    CompanyForm()
        : ListForm(QStringLiteral("COMPANYF"))
    {
    }
    using ListForm::Form_Load_Event;
    void Visible_Invisible_Frame() override {}
    // Keeps the name and does not touch the counter, so loads stays 0 after this overload.
    // Declaring it would hide the overload without arguments, which the using-declaration above
    // brings back into view.
    void Form_Load_Event(const QString& name) override { loadedName = name; }
    QString loadedName;
};

// Creates the parent folders first, so tests can name nested paths such as Addon/addon.exe in an
// empty home. An existing file is overwritten. The default content is one byte, enough for files
// whose presence is all that counts. A failed ASSERT leaves this helper but not the test that
// called it.
void writeFile(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Makes a file that Linux can start even under a name such as ASSET.EXE: the first line names the
// shell and the owner gets the execute right. writeFile() has closed the file by then, which
// matters because a file still open for writing cannot be executed.
void writeScript(const QString& path, const QByteArray& body)
{
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Shared ground for the window tests: a temporary home, recorded messages, settable rights and at
// most one window kept by the fixture. Tests of start-up call Main() instead and own that window
// themselves.
class MainWindowTest : public ::testing::Test {
protected:
    // The session and the registry are global to the process, so whatever an earlier test left
    // there would change which items are available and what they do. Tests register their forms
    // after this point.
    void SetUp() override
    {
        ctx().reset();
        FormRegistry::clear();
    }
    // The window is destroyed first, while the registry and the session it was built on still hold
    // their contents. Then the started programs are ended, since a test may leave a script
    // sleeping for 30 seconds, and last the global state is emptied.
    void TearDown() override
    {
        window.reset();
        process::OutsidePrograms::instance().endAll();
        FormRegistry::clear();
        ctx().reset();
    }
    // Forms meant to be available from the start, or to open with the window as LOGINF does, must
    // be registered before this call. The returned reference is good until window is reset or
    // replaced. A second call constructs the new window before the old one is destroyed, so loops
    // reset window at the end of each round.
    MAINF& makeWindow()
    {
        window = std::make_unique<MAINF>();
        // The window borrows this pointer. Tests may assign a fresh FixedRights to the member
        // between rounds, since that changes the contents and leaves the address as it was.
        window->hooks().rights = &rights;
        window->publishSession();
        window->show();
        return *window;
    }
    // Gives null both when the form is not loaded and when the loaded one is not a ListForm, so
    // tests assert on the result before using it. A window must exist when it is called.
    ListForm* form(const QString& name) { return dynamic_cast<ListForm*>(window->loadedForm(name)); }

    // Declared ahead of the window, so these members are destroyed after it should the fixture go
    // away with a window still in place. The home must exist before any window is made, because
    // the window looks for its files there.
    test::TempHome home;
    MessageRecorder messages;
    FixedRights rights;
    std::unique_ptr<MAINF> window;
};

// One expected line of the flattened menu. Depth 0 is an entry of the menu bar itself, 1 an entry
// of its drop-down and 2 an entry of a submenu. Separators have names too, so they are compared
// like the other entries.
struct Row {
    int depth;
    const char* kind;   // "menu", "item", "-"
    const char* name;
    const char* caption;
};

// Walks the menu bar depth-first.
void walk(QMenu* menu, int depth, std::vector<std::tuple<int, QString, QString, QString>>& out)
{
    // Each entry is recorded before its submenu is entered, which yields the order a reader sees
    // when opening the menus from top to bottom. mnuContractLabour, for example, comes out at
    // depth 1, its Projects at depth 2, and then mnuReports at depth 0.
    for (QAction* a : menu->actions()) {
        const QString kind = a->isSeparator() ? QStringLiteral("-") : a->menu() ? QStringLiteral("menu") : QStringLiteral("item");
        out.emplace_back(depth, kind, a->objectName(), a->isSeparator() ? QStringLiteral("-") : a->text());
        if (a->menu())
            walk(a->menu(), depth + 1, out);
    }
}


// Compares the whole menu by position, so a new, moved or renamed item needs the same change in
// this table. Captions are held exactly as stored: the key mark in &Company, the doubled ampersand
// in Salary Slip && Computation and the trailing blank of some captions all count.
TEST_F(MainWindowTest, MenuBarHoldsEveryItemInOrderWithCaptionAndName)
{
    static const Row expected[] = {
        {0, "menu", "mnuCompany", "&Company"},
        {1, "item", "mnuCompNew", "&New Company..."},
        {1, "item", "mnuCompUse", "&Use Company..."},
        {1, "item", "mnuCompClose", "&Close Company"},
        {1, "item", "mnuCompMod", "&Modify Company..."},
        {1, "item", "mnuCompDel", "&Delete Company..."},
        {1, "-", "mnuSep1", "-"},
        {1, "item", "mnuUserMan", "&User Manager"},
        {1, "-", "mnuSep2", "-"},
        {1, "item", "mnuBackup", "&Backup..."},
        {1, "item", "mnuRestore", "&Restore..."},
        {1, "-", "mnuSep3", "-"},
        {1, "item", "mnuLogOn", "&Log On..."},
        {1, "item", "mnuLogOff", "Lo&g Off"},
        {1, "item", "mnuExit", "E&xit"},
        {0, "menu", "mnuSetup", "&Setup"},
        {1, "item", "mnuEmployeeMaster", "Employee Master"},
        {1, "item", "mnuEarningDeductions", "Earning/Deductions/Perquisites"},
        {1, "item", "Investmentsm", "Investment Head"},
        {1, "item", "LeaveTypem", "Leaves"},
        {1, "item", "mnuPTAX", "Professional Tax / LWF Master"},
        {1, "item", "locationm", "Location Master/Professional Tax Configuration"},
        {1, "item", "LoanHeadsm", "Loan Heads"},
        {1, "item", "statem", "State***"},
        {1, "item", "citym", "City"},
        {1, "item", "Departmentm", "Department"},
        {1, "item", "Designationm", "Designation"},
        {1, "item", "Levelm", "Grade"},
        {1, "item", "Bankm", "Bank"},
        {1, "item", "CompanyConfigurationm", "Company Configuration"},
        {1, "item", "HOLLYDAYM", "Holiday"},
        {1, "item", "mnuCostCenter", "Cost Center"},
        {1, "item", "QUORTERM", "Quarterly Acknowledgement"},
        {1, "item", "Shiftm", "Shift"},
        {1, "item", "EmployeeEDPSWiseRemarkm", "Employee / EDPS Wise Remark"},
        {1, "item", "HODMasterm", "HOD Master"},
        {1, "item", "mnuEmpUDF", "Employee UDF"},
        {1, "item", "mnuReportBuilder", "Report Builder"},
        {1, "item", "mnuLockSalary", "Lock Salary"},
        {1, "item", "mnuEDPS_ACCOUNT_MAPPING", "EDPS Account Mapping"},
        {1, "item", "mnuAVERAGE_MONTH_DAYS", "Average Month Days"},
        {0, "menu", "mnuActivity", "&Activities"},
        {1, "item", "mnuProcessSalary", "Process Salary"},
        {1, "item", "mnuTrans", "Attendance"},
        {1, "item", "mnuReleaseSalary", "Release Salary"},
        {1, "item", "Savingsm", "Savings / Exemption /  Other Income"},
        {1, "item", "TDSDepositm", "TDS Deposit"},
        {1, "item", "esicdepositm", "ESIC Deposit"},
        {1, "item", "IncentiveCommissionEntrym", "Incentive / Commission / Bonus Entry"},
        {1, "item", "LoanAllocationm", "Loan Allocation"},
        {1, "item", "OTHCALCULATION", "Oth***"},
        {1, "item", "Incrementm", "Increment / Update Salary Structure"},
        {1, "item", "MNUProcessForfullandfinalsettlement", "Full and final settlement"},
        {1, "item", "updatePaymentChequeNom", "Update Payment Cheque No"},
        {1, "item", "Othersm", "Others"},
        {1, "item", "mnuAssetManagement", "Asset Management"},
        {1, "menu", "mnuContractLabour", "Contract Labour"},
        {2, "item", "ContractProjectsm", "Projects"},
        {2, "item", "ContractContractorsm", "Contractors"},
        {2, "item", "ContractSitesm", "Sites"},
        {2, "item", "ContractDesignationsm", "Contract Designations"},
        {2, "-", "mnuContractSep1", "-"},
        {2, "item", "ContractRatesm", "Contract Rates"},
        {2, "item", "ContractWorkersm", "Contract Employees"},
        {2, "item", "ContractAttendancem", "Contract Attendance"},
        {2, "item", "ContractBillsm", "Contractor Bills"},
        {0, "menu", "mnuReports", "&Reports"},
        {1, "menu", "SalarySlipComputationm", "Salary Slip && Computation"},
        {2, "item", "SalarySlipm", "Salary Slip"},
        {2, "item", "mnusswc", "Salary Slip With Computation"},
        {1, "menu", "SalaryRegistersm", "Salary Register"},
        {2, "item", "SalaryRegisterm", "Salary Register (Cross-Tab Format)"},
        {2, "item", "SalaryRegisterColumnFormat", "Salary Register (Column Format)"},
        {1, "item", "mnuHoldReport", "Employee Hold/Stop Report"},
        {1, "menu", "ReimbursementStatementsm", "Reimbursement Statement"},
        {2, "item", "ReimbursementStatementm", "Reimbursement/Perk Statement"},
        {2, "item", "ReimbursmentBalancem", "Reimbursement Balance"},
        {1, "menu", "PaymentStatementm", "Payment Statement"},
        {2, "item", "BankStatetmentm", "Bank Statement-I"},
        {2, "item", "ankStatementIIm", "Bank Statement-II"},
        {2, "item", "CashChequeDDStatementm", "Cash/Cheque/DD Statement"},
        {1, "menu", "AnnualStatementm", "Annual Statement"},
        {2, "item", "AnnualSheetm", "Annual Sheet (Employee Wise)"},
        {2, "item", "AnnualSheetSummarym", "Annual Sheet (Summary)"},
        {2, "item", "AnnualSheetSummaryDepartmentWisem", "Annual Sheet (Summary) Department Wise"},
        {1, "menu", "LeaveStatementm", "Leave Statement"},
        {2, "item", "LeaveRegisterm", "Leave Balance Statement"},
        {2, "item", "MonthlyLeaveStatementm", "Monthly Leave Statement"},
        {1, "menu", "OverTimem", "Over Time"},
        {2, "item", "OVERTIMEREGISTERM", "Over Time Register (OT Module)"},
        {2, "item", "mnuOvertimeRegister", "Overtime Register"},
        {1, "item", "ListofNegativeSalarym", "List of Negative Salary***"},
        {1, "menu", "MISGeneralm", "MIS General"},
        {2, "item", "mnurptCostCenter", "Cost Center (Cross-Tab Format)"},
        {2, "item", "SalaryExpenditurem", "Salary Expenditure"},
        {2, "item", "CTCM", "Current CTC"},
        {1, "item", "ArrearSheetm", "Arrear Sheet"},
        {1, "item", "IncentiveCommissionSlipm", "Incentive / Commission Slip"},
        {1, "item", "GSLIStatementm", "GSLI Statement"},
        {1, "item", "BonusStatementm", "Bonus Statement"},
        {1, "item", "ExGratiaStatementm", "Ex-Gratia Statement"},
        {1, "item", "LoanRegisterm", "Loan Register"},
        {1, "menu", "ExportMasterToExcelm", "Export Master To Excel "},
        {2, "item", "ExportasImportFormatm", "Export as Import Format"},
        {2, "item", "ExportOtherFormatm", "Export Other Format"},
        {1, "item", "FullFinalSettelementm", "Full && Final Settlement"},
        {1, "item", "NewEmployeeListm", "New Employee List"},
        {1, "item", "ExEmployeeListm", "Ex Employee List"},
        {1, "item", "SalaryVariationRegisterm", "Salary Variation Register"},
        {1, "item", "mnuNO_DUES", "No Dues Report"},
        {1, "item", "mnuATTENDANCE", "Attendance Report"},
        {1, "menu", "PFReportsm", "PF Reports (Unexempted Establishment) "},
        {2, "item", "PFStatementm", "PF Statement"},
        {2, "item", "Form3Am", "Form-3A"},
        {2, "item", "FORM3AREVISEDM", "Form-3A(Revised)"},
        {2, "item", "Form6Am", "Form-6A"},
        {2, "item", "Form12Am", "Form-12A"},
        {2, "item", "PFChallanm", "PF Challan"},
        {2, "item", "Form5m", "Form-5"},
        {2, "item", "Form10m", "Form-10"},
        {2, "item", "ReconciliationReportm", "Reconciliation Report***"},
        {2, "item", "EligibilityRegisterm", "Eligibility Register"},
        {2, "item", "EPFRETURNSM", "E-PF Returns"},
        {1, "menu", "mnuIncomeTax", "Income Tax"},
        {2, "item", "GenerateEDSM", "E-TDS"},
        {2, "item", "Computationm", "Computation"},
        {2, "item", "COMPUTATIONWITHSALARYSLIPM", "Computation With Salary Slip"},
        {2, "item", "Form16m", "Form-16"},
        {2, "item", "Form16excelm", "Form-16 (Excel)"},
        {2, "item", "ProjectionSheetm", "Computation / TDS Summary"},
        {2, "item", "Form12BAm", "Form 12BA"},
        {2, "item", "mnuFORM12B", "Form 12B"},
        {1, "menu", "ESICm", "ESIC"},
        {2, "item", "ESICStatementm", "ESIC Statement"},
        {2, "item", "Form7m", "Form-7"},
        {2, "item", "ESIChallanm", "ESI Challan"},
        {2, "item", "EESIReturnm", "E-ESI Return"},
        {1, "menu", "ProfessionalTaxm", "Professional Tax "},
        {2, "item", "ProfessionalTaxempwisem", "Professional Tax (Employee Wise)"},
        {2, "item", "ProfessionalTaxSlabewisem", "Profession Tax (Slab Wise)"},
        {1, "item", "ESICDEPOSITENTRYREPORTM", "Esic Deposit Entry Report***"},
        {1, "item", "mnuitr1", "ITR-1"},
        {1, "item", "mnuExport_Emp_Salary_Detail", "Export Emp Salary Detail"},
        {0, "menu", "MnuPFTrust", "&PF Trust"},
        {1, "item", "MnuOpeningforPFTrust", "Opening for PF Trust"},
        {1, "item", "PFTransferFromPreviousEmplm", "PF Transfer From Previous Employer"},
        {1, "item", "MnuLoan", "Loan"},
        {1, "item", "MnuInterest", "Interest "},
        {1, "item", "mnuPF_TRUST_DELETE", "Delete Opening with Interest"},
        {1, "menu", "MNUPFTrustreport", "Reports"},
        {2, "item", "PFStatementtrust", "PF Contribution Statement"},
        {2, "item", "FORM3IF", "FORM-2[IF]"},
        {2, "item", "MNUFORM3IF", "FORM-3[IF]"},
        {2, "item", "MNUFORM4IF", "FORM-4[IF]"},
        {2, "item", "FORM4FPF", "FORM-4[FPF]"},
        {2, "item", "FORM5FPF", "FORM-5[FPF]"},
        {2, "item", "FORM6FPF", "FORM-6[FPF]"},
        {2, "item", "FORM8FPF", "FORM-8[FPF]"},
        {2, "item", "FORM7", "FORM-7"},
        {2, "item", "MnuDepositLinkedInsurance", "Deposit Linked Insurance"},
        {2, "item", "pftrustStatementofAccountsm", "Statement of Accounts"},
        {2, "item", "SubscriberAccountm", "Subscriber Account"},
        {2, "item", "EReturnm", "E-Return"},
        {0, "menu", "mnuAddon", "Add-On"},
        {1, "item", "mnuAddon_rep", "Add-On"},
        {1, "item", "mnuAddonReports", "Add-On Reports"},
        {0, "menu", "mnuutility", "&Utility"},
        {1, "item", "ChangeDatem", "Change Date"},
        {1, "item", "Controlsm", "Controls"},
        {1, "item", "UpdateDatabasem", "Update Database"},
        {1, "item", "UPDATEODBCM", "Update ODBC / OCX DLL"},
        {1, "menu", "mnuOnlinePlugin", "Online Plug-in Module"},
        {2, "item", "MnuAccountConfiguration", "&Account Configuration"},
        {2, "item", "MailSalarySlipm", "Mail Salary Slip"},
        {2, "item", "UploadDataonWebSiteNewm", "Upload Data on WebSite"},
        {2, "item", "mnuMail_Username_Password", "Mail User Name && Password"},
        {2, "item", "ViewDeclarationDatam", "View Declaration Data"},
        {2, "item", "mnuClaimApproval", "Claim Approval"},
        {2, "item", "mnuLeaveApproval", "Leave Approval"},
        {2, "item", "mnuNews", "News and Announcement"},
        {2, "item", "LoginWebSitem", "Login (WebSite)"},
        {2, "item", "FindUserNamePasswordm", "Find User Name && Password"},
        {2, "item", "UserNamePasswordPrintm", "User Name && Password Print"},
        {2, "item", "createdataforwebsite", "Create Data For Website"},
        {1, "menu", "mnuImports", "Imports"},
        {2, "item", "mnuImport", "Import Masters From Previous Financial Year"},
        {2, "item", "MnuimportData", "Import Reimbursement / Leave For Web Site"},
        {2, "item", "mnuASSETYEAREND", "Import Asset Masters from Previous Year"},
        {2, "item", "mnuUDFYEAREND", "Import UDF Masters from Previous Year"},
        {2, "item", "mnuImportUserLocation", "Import User Location"},
        {2, "item", "ImportPFofMarchFromExcelSheetm", "Import PF of March From Excel Sheet"},
        {2, "item", "ImportLeaveBalanceFromPreviousFincialYearm", "Import Leave Balance From Previous Fincial Year"},
        {2, "item", "ImportPFofMarchFromPreviousFinancialYearm", "Import PF of March From Previous Financial Year"},
        {2, "item", "ImportInvestmentsFromPreviousFinancialYearm", "Import Investments From Previous Financial Year"},
        {1, "item", "ExportDataToTALVINm", "Export Data To Talvin"},
        {1, "item", "YearEndLeaveProcessm", "Year End Leave Process"},
        {1, "item", "mnuConnetToVendor", "Connect To Vendor"},
        {1, "item", "mnuTemplates", "Import Templates"},
        {1, "menu", "mnuEarlierForms", "Earlier Forms"},
        {2, "item", "mnuEarlierSalarySheet", "Earlier Salary Sheet"},
        {2, "item", "mnuEarlierSavings", "Earlier Savings List"},
        {2, "item", "mnuEarlierUserRights", "Earlier User Rights"},
        {2, "item", "mnuEarlierReportBuilder", "Earlier Report Builder"},
        {0, "menu", "mnuHelp", "&Help"},
    };
    MAINF& w = makeWindow();
    std::vector<std::tuple<int, QString, QString, QString>> actual;
    // The top entries sit on the menu bar and not in a QMenu, so they are recorded here at depth 0
    // and walk() starts below them at depth 1. Each must own a menu, even mnuHelp, which has no
    // entries.
    for (QAction* top : w.menuBar()->actions()) {
        ASSERT_NE(top->menu(), nullptr);
        actual.emplace_back(0, QStringLiteral("menu"), top->objectName(), top->text());
        walk(top->menu(), 1, actual);
    }
    // Stops the test on a different count, because the loop below indexes the expected table by
    // the position in the actual menu and could otherwise run past its end.
    ASSERT_EQ(actual.size(), std::size(expected));
    for (size_t i = 0; i < actual.size(); ++i) {
        const Row& r = expected[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(std::get<0>(actual[i]), r.depth);
        EXPECT_EQ(std::get<1>(actual[i]), QString::fromUtf8(r.kind));
        EXPECT_EQ(std::get<2>(actual[i]), QString::fromUtf8(r.name));
        EXPECT_EQ(std::get<3>(actual[i]), QString::fromUtf8(r.caption));
    }
    // Items hidden when the window is designed.
    EXPECT_FALSE(w.menuItem(QStringLiteral("statem"))->isVisible());
    // The manual overtime documents are reached from the Activities menu.
    EXPECT_TRUE(w.menuItem(QStringLiteral("OTHCALCULATION"))->isVisible());
    // The one parent shows that the item hangs directly in a menu of the bar. An item inside a
    // submenu would give two names, the outer one first.
    EXPECT_EQ(menuParents(QStringLiteral("OTHCALCULATION")), QStringList{QStringLiteral("mnuActivity")});
}

// An ampersand meant to be shown is doubled: a single one before a blank would underline the
// blank ("Full _Final Settlement").
TEST_F(MainWindowTest, NoMenuCaptionMarksABlankAsItsKey)
{
    MAINF& w = makeWindow();
    for (QAction* a : w.menuItems()) {
        // Doubled ampersands are taken out first, so any that remain are key marks. Salary Slip &&
        // Computation becomes Salary Slip + Computation and passes, whereas Full & Final would
        // keep its ampersand before the blank and fail.
        const QString text = QString(a->text()).replace(QLatin1String("&&"), QLatin1String("+"));
        EXPECT_FALSE(text.contains(QLatin1String("& ")) || text.endsWith(QLatin1Char('&'))) << a->text().toStdString();
    }
}

// The buttons are compared by position, and other tests rely on these positions. actions().at(4)
// is Holiday counted from zero, while Toolbar1_ButtonClick(5) means the same button counted from
// one.
TEST_F(MainWindowTest, ToolbarHoldsSixteenButtonsWithTheirTags)
{
    static const char* expected[][2] = {
        {"Emp", "mnuEmployeeMaster"},        {"EDPS", "mnuEarningDeductions"},
        {"Leaves", "LeaveTypem"},            {"Location", "locationm"},
        {"Holiday", "HOLLYDAYM"},            {"Shift", "Shiftm"},
        {"Rep Builder", "mnuReportBuilder"}, {"Salary", "mnuProcessSalary"},
        {"Attendance", "mnuTrans"},          {"TDS", "TDSDepositm"},
        {"ESIC", "esicdepositm"},            {"Incentive", "IncentiveCommissionEntrym"},
        {"Loan", "LoanAllocationm"},         {"Increment", "Incrementm"},
        {"Sal Slip", "SalarySlipm"},         {"E-TDS", "GenerateEDSM"},
    };
    MAINF& w = makeWindow();
    const QList<QAction*> buttons = w.Toolbar1()->actions();
    // The exact count has to hold before the loop, which reads both lists at fixed indexes 0 to
    // 15.
    ASSERT_EQ(buttons.size(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(buttons[i]->text(), QString::fromUtf8(expected[i][0]));
        EXPECT_EQ(buttons[i]->property("Tag").toString(), QString::fromUtf8(expected[i][1]));
        // Every Tag names a menu item.
        EXPECT_NE(w.menuItem(buttons[i]->property("Tag").toString()), nullptr) << expected[i][1];
    }
}

// Checks the state before any company is open: a plain program title and the version in panel 2.
// The version text is joined from the build's macro, so a new version number needs no change here.
TEST_F(MainWindowTest, StatusBarShowsTheVersionAndTheWindowStartsWithoutCompany)
{
    MAINF& w = makeWindow();
    EXPECT_EQ(w.statusPanel(2)->text(), QStringLiteral("Version No  : ") + QStringLiteral(ZORV_VERSION));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zorv"));
    EXPECT_NE(qobject_cast<QMdiArea*>(w.centralWidget()), nullptr);
}

// The frame opens maximized at every start; where the user left it is not kept.
TEST_F(MainWindowTest, TheWindowOpensMaximizedAtEveryStart)
{
    // Two rounds are needed. The first leaves the window at normal size in a place of its own, and
    // the second would open there if anything had been remembered. Main() returns a window the
    // caller must delete, hence the unique_ptr.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        std::unique_ptr<MAINF> w(Main());
        EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
        // Leaves the maximized state before the geometry is set, so that at closing the window
        // really has a different state and position that could have been stored.
        w->showNormal();
        w->setGeometry(120, 80, 1000, 700);
        EXPECT_TRUE(w->close());
    }
    // Looks at the settings file after both windows have closed. The filter ignores case and
    // matches any key with Geometry in its name, so storing the position under a longer key would
    // be noticed as well.
    const QSettings stored(paths::resolve(QStringLiteral("zorv.ini")), QSettings::IniFormat);
    EXPECT_TRUE(stored.allKeys().filter(QStringLiteral("Geometry"), Qt::CaseInsensitive).isEmpty());
}

// An item is enabled when two things agree: something is registered to handle it and the user is
// allowed to use it. This test starts with no form registered, adds some, and then takes
// permission away and gives it back.
TEST_F(MainWindowTest, ItemsWithoutFormAreDisabledWithTooltipUntilRegistered)
{
    MAINF& w = makeWindow();
    QAction* bank = w.menuItem(QStringLiteral("Bankm"));
    EXPECT_FALSE(bank->isEnabled());
    EXPECT_EQ(bank->toolTip(), QStringLiteral("Not available yet"));
    // A submenu with no available item is off too; a top menu stays open to browse.
    EXPECT_FALSE(w.menuItem(QStringLiteral("mnuIncomeTax"))->isEnabled());
    EXPECT_FALSE(w.menuItem(QStringLiteral("MNUPFTrustreport"))->isEnabled());
    EXPECT_TRUE(w.menuItem(QStringLiteral("mnuSetup"))->isEnabled());
    EXPECT_FALSE(w.menuItem(QStringLiteral("mnuHelp"))->isEnabled());
    // The ODBC item writes the company's data source for the user.
    EXPECT_TRUE(w.menuItem(QStringLiteral("UPDATEODBCM"))->isEnabled());
    // Handlers of the main window itself are available at once.
    EXPECT_TRUE(w.menuItem(QStringLiteral("mnuExit"))->isEnabled());
    EXPECT_TRUE(w.menuItem(QStringLiteral("mnuCompDel"))->isEnabled());
    EXPECT_FALSE(w.menuItem(QStringLiteral("UpdateDatabasem"))->isEnabled());

    // Index 4 is the Holiday button. It follows the same availability as the menu item named in
    // its Tag, down to the tooltip.
    QAction* holidayButton = w.Toolbar1()->actions().at(4);
    EXPECT_FALSE(holidayButton->isEnabled());
    EXPECT_EQ(holidayButton->toolTip(), QStringLiteral("Not available yet"));
    registerList(QStringLiteral("BANK1F"));
    registerList(QStringLiteral("HOLLYF"));
    // The other two forms registered here serve items of the Setup menu, so this is the one that
    // gives the Income Tax submenu an available entry and switches the submenu itself on.
    registerList(QStringLiteral("ETDSF"));
    FormRegistry::addAction(QStringLiteral("ChangeDatem"), [](MAINF&) {});
    // This item has no form. Having a function in this hook is what makes it available, even an
    // empty one.
    w.hooks().upgradeCompanyDatabase = [] {};
    // The forms, the action and the hook were added after the window had been built, so their
    // items stay disabled until availability is worked out again.
    w.refreshAvailability();
    EXPECT_TRUE(bank->isEnabled());
    EXPECT_NE(bank->toolTip(), QStringLiteral("Not available yet"));
    EXPECT_TRUE(w.menuItem(QStringLiteral("ChangeDatem"))->isEnabled());
    EXPECT_TRUE(w.menuItem(QStringLiteral("UpdateDatabasem"))->isEnabled());
    EXPECT_TRUE(w.menuItem(QStringLiteral("mnuIncomeTax"))->isEnabled());
    // A user may lose an available item, but an unavailable one never comes on.
    w.setMenuItemAllowed(QStringLiteral("Bankm"), false);
    EXPECT_FALSE(bank->isEnabled());
    // Permission alone does not enable an item. No form for Shift is registered, so allowing it
    // changes nothing, unlike Bankm, which had a form and lost its permission.
    w.setMenuItemAllowed(QStringLiteral("Shiftm"), true);
    EXPECT_FALSE(w.menuItem(QStringLiteral("Shiftm"))->isEnabled());
    // The same for the toolbar buttons, by their Tag.
    EXPECT_TRUE(holidayButton->isEnabled());
    // The Tag is matched without regard to case: hollydaym finds the button tagged HOLLYDAYM.
    w.subEnable_Toolbar(false, QStringLiteral("hollydaym"));
    EXPECT_FALSE(holidayButton->isEnabled());
    EXPECT_TRUE(w.Toolbar1()->actions().at(0)->isEnabled() == false);   // Employee Master: not available
    // An empty name addresses all the buttons at once. Holiday comes back because its form is
    // registered, while Shift stays off because permission still has to meet availability.
    w.subEnable_Toolbar(true, QString());
    EXPECT_TRUE(holidayButton->isEnabled());
    EXPECT_FALSE(w.Toolbar1()->actions().at(5)->isEnabled());   // Shift: not available
}

// Follows one item from dispatch to the open form: a child window in the MDI area, loaded once,
// titled from the caption and with its buttons set from the rights. The triple is add, edit and
// delete, so {true, false, true} enables Command1 and Command4 and disables Command2.
TEST_F(MainWindowTest, DispatchOpensOneInstanceTitledWithRightsApplied)
{
    registerList(QStringLiteral("BANK1F"));
    rights.set(QStringLiteral("Bankm"), {true, false, true});
    MAINF& w = makeWindow();
    w.dispatch(QStringLiteral("Bankm"));
    ListForm* f = form(QStringLiteral("BANK1F"));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    ASSERT_NE(f->mdiSubWindow(), nullptr);
    EXPECT_EQ(f->mdiSubWindow()->mdiArea(), w.mdiArea());
    EXPECT_EQ(f->loads, 1);
    EXPECT_EQ(f->LTITLE->text(), QStringLiteral("Bank"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Bank"));
    EXPECT_TRUE(f->button(QStringLiteral("Command1"))->isEnabled());
    EXPECT_FALSE(f->button(QStringLiteral("Command2"))->isEnabled());
    EXPECT_TRUE(f->button(QStringLiteral("Command4"))->isEnabled());
    EXPECT_TRUE(w.Toolbar1()->isEnabled());

    // An unguarded item reloads the same instance.
    w.dispatch(QStringLiteral("Bankm"));
    // The same pointer and a single child window show that no second form was made, and the load
    // count of 2 shows that the existing one was filled again.
    EXPECT_EQ(form(QStringLiteral("BANK1F")), f);
    EXPECT_EQ(f->loads, 2);
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(messages.entries().empty());
}

// The form demands 2600 by 1900 in a frame resized to 1024 by 700. Centring it would give x =
// (1024 - 2600) / 2 = -788 and hide its left edge, so its position has to be held at zero or
// above.
TEST_F(MainWindowTest, AFormWiderThanTheFrameOpensWithItsLeftAndTopEdgesInSight)
{
    FormRegistry::addForm(QStringLiteral("BANK1F"), [] {
        auto* f = new ListForm(QStringLiteral("BANK1F"));
        f->setMinimumSize(2600, 1900);
        return static_cast<MenuForm*>(f);
    });
    MAINF& w = makeWindow();
    w.resize(1024, 700);
    w.dispatch(QStringLiteral("Bankm"));
    ListForm* f = form(QStringLiteral("BANK1F"));
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->mdiSubWindow(), nullptr);
    // Showing and placing the window can leave layout and move events in the queue, and handling
    // those can post more. Two passes let them settle before the position is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_GE(f->mdiSubWindow()->x(), 0);
    EXPECT_GE(f->mdiSubWindow()->y(), 0);
}

TEST_F(MainWindowTest, RightsFollowTheTableRow)
{
    // One table row under test: which item is run, which form with which buttons it opens, and
    // under which item's name the rights are looked up.
    struct Case {
        const char* item;
        const char* form;
        QStringList buttons;
        const char* rightsKey;
        MenuRights given;
        std::array<bool, 3> expected;   // the buttons in the order of `buttons`
    };
    // The first row separates the two keys: mnuPTAX itself is granted everything but locationm
    // lacks the add right, so Command1 must be off. The second gives {true, false, true} to a form
    // with one save button, which goes off with the edit right although add is granted.
    const std::vector<Case> cases = {
        // Professional Tax takes its rights from the Location Master item.
        {"mnuPTAX", "PTAXF", {"Command1", "Command2", "Command4"}, "locationm", {false, true, true}, {false, true, true}},
        // The save button of the UDF form stands for add and edit: the edit right decides.
        {"mnuEmpUDF", "frmUDF", {"cmdSave", "cmdDelete"}, "mnuEmpUDF", {true, false, true}, {false, true, false}},
        {"mnuReportBuilder", "frmRep_Build2", {"cmdNew", "cmdSave", "cmdDelete"}, "mnuReportBuilder", {true, true, false},
         {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        FormRegistry::clear();
        registerList(QString::fromUtf8(c.form), c.buttons);
        rights = FixedRights();
        // The order of these two calls matters. Where the item and the rights key are the same
        // name, the second call replaces the first. For mnuPTAX both rows remain, and the buttons
        // show which one was read.
        rights.set(QString::fromUtf8(c.item), {true, true, true});   // the item's own row must not count
        rights.set(QString::fromUtf8(c.rightsKey), c.given);
        MAINF& w = makeWindow();
        w.dispatch(QString::fromUtf8(c.item));
        ListForm* f = form(QString::fromUtf8(c.form));
        ASSERT_NE(f, nullptr);
        // This form has two buttons, so the loop over three in the other branch would read past
        // its list. Save is compared with the edit right and Delete with the delete right.
        if (QString::fromUtf8(c.item) == QLatin1String("mnuEmpUDF")) {
            EXPECT_EQ(f->button(QStringLiteral("cmdSave"))->isEnabled(), c.given.edit);
            EXPECT_EQ(f->button(QStringLiteral("cmdDelete"))->isEnabled(), c.given.del);
        } else {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(f->button(c.buttons[i])->isEnabled(), c.expected[static_cast<size_t>(i)]) << c.buttons[i].toStdString();
        }
        EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
        // Closes this round's window before the next round clears the registry and registers a
        // form with other buttons.
        window.reset();
    }
}

// Rights are read again at each dispatch, so the same open form goes from no enabled button to all
// three. A missing rights source means no rights, not full rights, and an administrator needs no
// row for the item.
TEST_F(MainWindowTest, AdministratorGetsEveryButtonAndNoRightsSourceGivesNone)
{
    registerList(QStringLiteral("LOC2F"));
    MAINF& w = makeWindow();
    w.hooks().rights = nullptr;
    w.dispatch(QStringLiteral("locationm"));
    ListForm* f = form(QStringLiteral("LOC2F"));
    ASSERT_NE(f, nullptr);
    for (const char* b : {"Command1", "Command2", "Command4"})
        EXPECT_FALSE(f->button(QLatin1String(b))->isEnabled()) << b;
    rights.setAdministrator(true);
    w.hooks().rights = &rights;
    w.dispatch(QStringLiteral("locationm"));
    for (const char* b : {"Command1", "Command2", "Command4"})
        EXPECT_TRUE(f->button(QLatin1String(b))->isEnabled()) << b;
}

// Unlike Bankm, this item does not reload a form that is already open. It reports the fact and
// leaves the form alone, so what the user is doing there is kept.
TEST_F(MainWindowTest, GuardedItemRefusesWhileItsFormIsOpen)
{
    registerList(QStringLiteral("GRADEF"));
    MAINF& w = makeWindow();
    w.dispatch(QStringLiteral("Levelm"));
    ListForm* f = form(QStringLiteral("GRADEF"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->loads, 1);
    EXPECT_EQ(f->resizes, 1);
    // Serves as a probe. If the second dispatch went through the handler's title step, this text
    // would turn back into Grade.
    f->LTITLE->setText(QStringLiteral("changed by the user"));

    w.dispatch(QStringLiteral("Levelm"));
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.last(), QStringLiteral("Form Already Used..."));
    EXPECT_EQ(f->loads, 1);
    EXPECT_EQ(f->LTITLE->text(), QStringLiteral("changed by the user"));

    // Closed, the form is unloaded and comes back afresh.
    QPointer<ListForm> old(f);
    f->unload();
    // unload() leaves the deletion to a posted event, and no event loop runs here to deliver it.
    // Sending the deferred deletes by hand destroys the form now, which the QPointer shows by
    // turning null. The next dispatch then has to build a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    messages.clear();
    w.dispatch(QStringLiteral("Levelm"));
    EXPECT_TRUE(messages.entries().empty());
    ASSERT_NE(form(QStringLiteral("GRADEF")), nullptr);
    // The count of 1 belongs to the new instance. A reused form would show 2.
    EXPECT_EQ(form(QStringLiteral("GRADEF"))->loads, 1);
    EXPECT_EQ(form(QStringLiteral("GRADEF"))->LTITLE->text(), QStringLiteral("Grade"));
}

// Being open here means being seen. A form whose child window is hidden is still loaded but must
// not count, or a guarded item could refuse while the user sees no form to close.
TEST_F(MainWindowTest, IsFormOpenIgnoresCaseBlanksAndHiddenForms)
{
    registerList(QStringLiteral("SHIFTF"));
    MAINF& w = makeWindow();
    EXPECT_FALSE(w.Is_Form_Open(QStringLiteral("SHIFTF")));
    w.dispatch(QStringLiteral("Shiftm"));
    // The name is trimmed and compared without regard to case, so blanks around it and lower case
    // still find the form.
    EXPECT_TRUE(w.Is_Form_Open(QStringLiteral("  shiftf ")));
    form(QStringLiteral("SHIFTF"))->mdiSubWindow()->hide();
    // The positive check above may have left a message. Clearing the list makes the last line
    // speak for the hidden form alone, for which nothing may be reported.
    messages.clear();
    EXPECT_FALSE(w.Is_Form_Open(QStringLiteral("SHIFTF")));
    EXPECT_TRUE(messages.entries().empty());
}

// The check returns true when something is in the way and then lists the windows by title. It
// guards both creating a company and logging off, and the refused item must not go on: the company
// form is not loaded and the toolbar stays.
TEST_F(MainWindowTest, CompanyChangesAreRefusedWhileOtherFormsAreOpen)
{
    registerList(QStringLiteral("BANK1F"));
    registerList(QStringLiteral("HOLLYF"));
    FormRegistry::addForm(QStringLiteral("COMPANYF"), [] { return static_cast<MenuForm*>(new CompanyForm); });
    MAINF& w = makeWindow();
    EXPECT_FALSE(w.Func_Check_Forms_Visibile());
    EXPECT_TRUE(messages.entries().empty());

    w.dispatch(QStringLiteral("Bankm"));
    w.dispatch(QStringLiteral("HOLLYDAYM"));
    w.dispatch(QStringLiteral("mnuCompNew"));
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.last(), QStringLiteral("Please Close Following Forms : \n\nBank\nHoliday\nThen Try To Change Financial Year"));
    EXPECT_EQ(w.loadedForm(QStringLiteral("COMPANYF")), nullptr);

    messages.clear();
    // Gives Log Off a hook to call, so that the refusal comes from the two open forms.
    w.hooks().closeCompany = [] {};
    w.dispatch(QStringLiteral("mnuLogOff"));
    EXPECT_TRUE(messages.contains(QStringLiteral("Please Close Following Forms : \n\nBank\nHoliday\nThen Try To Change Financial Year")));
    EXPECT_TRUE(w.Toolbar1()->isVisibleTo(&w));
}

// A form whose layout asks for `hint`.
class HintedForm : public ListForm {
public:
    // The hint is fixed at construction because the factory makes the form with the size the test
    // has chosen, and Qt asks for it when the window is about to be shown.
    explicit HintedForm(const QSize& hint) : ListForm(QStringLiteral("COMPCONFGF")), m_hint(hint) {}
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

// A form shown modally is a window of its own: it opens at the size its layout asks for, within
// the screen (less a title bar) and inside it, not at the two thirds of the screen a window
// takes by itself.
class ModalSizeTest : public MainWindowTest, public ::testing::WithParamInterface<int> {};

// Parameter 0 asks for a size that fits and parameter 1 for one that does not. On an available
// area of 1000 by 800 the hints would be 900 by 720 and 1200 by 1000. The first must be granted
// exactly, the second cut down to stay inside.
TEST_P(ModalSizeTest, AFormShownModallyOpensAtItsPreferredSizeWithinTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // 9/10 of the screen, or more than the screen.
    const QSize hint = GetParam() == 0 ? QSize(screen.width() * 9 / 10, screen.height() * 9 / 10) : screen.size() + QSize(200, 200);
    FormRegistry::addForm(QStringLiteral("COMPCONFGF"), [hint] { return static_cast<MenuForm*>(new HintedForm(hint)); });
    MAINF& w = makeWindow();
    QRect opened;
    // Queued before dispatch(), which does not return while the modal form is open. The timer
    // fires inside the form's own event loop, records the geometry while the window is still up,
    // and hides the form so that dispatch() can return.
    QTimer::singleShot(0, &w, [&] {
        if (MenuForm* f = w.loadedForm(QStringLiteral("COMPCONFGF"))) {
            opened = f->geometry();
            f->hide();
        }
    });
    w.dispatch(QStringLiteral("CompanyConfigurationm"));
    if (GetParam() == 0) {
        EXPECT_EQ(opened.size(), hint) << opened.width() << "x" << opened.height();
    } else {
        // The height may fall short of the screen by the room left for a title bar, so a lower
        // limit is checked instead of an exact size. It still tells a cut-down hint apart from a
        // window of two thirds of the screen.
        EXPECT_GE(opened.height(), screen.height() * 9 / 10) << opened.width() << "x" << opened.height();
    }
    EXPECT_TRUE(screen.contains(opened)) << opened.x() << "," << opened.y() << " " << opened.width() << "x" << opened.height();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModalSizeTest, ::testing::Values(0, 1));

TEST_F(MainWindowTest, NewAndModifyCompanyPrepareTheCompanyForm)
{
    // Built ahead of time and not in the factory, because the test has to put an extra field on
    // the form before the window prepares it and to look at that field afterwards.
    auto* made = new CompanyForm;
    // Hands out the prepared form once and clears the pointer, so a second request would get null
    // and not the same object under two owners. The field below must therefore be added before the
    // window is asked for the form.
    FormRegistry::addForm(QStringLiteral("COMPANYF"), [&made] {
        MenuForm* f = made;
        made = nullptr;
        return f;
    });
    auto* code = new QLineEdit(made->body());
    code->setObjectName(QStringLiteral("MCOMPANY_CODE"));
    ctx().gCompanyName = QStringLiteral("Acme Works");
    MAINF& w = makeWindow();
    // The modal form is closed as soon as the event loop runs.
    QTimer::singleShot(0, &w, [&w] {
        if (MenuForm* f = w.loadedForm(QStringLiteral("COMPANYF")))
            f->hide();
    });
    w.dispatch(QStringLiteral("mnuCompMod"));
    // The timer hid the form without unloading it, so it is still loaded and its fields can be
    // read after dispatch() has returned.
    auto* f = dynamic_cast<CompanyForm*>(w.loadedForm(QStringLiteral("COMPANYF")));
    ASSERT_NE(f, nullptr);
    // Changing a company marks the form with mode M, puts the company's name into the title and
    // passes it to the load. The code field is locked, while the form itself stays usable.
    EXPECT_EQ(f->MMODE, QStringLiteral("M"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Modify Company : Acme Works"));
    EXPECT_EQ(f->loadedName, QStringLiteral("Acme Works"));
    EXPECT_FALSE(code->isEnabled());
    EXPECT_FALSE(f->isVisible());
}

// One row for each month with its setting and the outcome expected for the title and two optional
// buttons. The title takes the full month name and a two-digit year, so 1 April 2019 gives
// April-19.
TEST_F(MainWindowTest, AttendanceTitleAndButtonsFollowMonthAndSetting)
{
    struct Case {
        QDate month;
        const char* setting68;
        bool verifyEsi;
        bool manual;
        const char* title;
    };
    // A lower-case y counts as yes for the manual attendance button, while N and an empty setting
    // leave it hidden. The ESI button is wanted in the first two rows and not in the third.
    const std::vector<Case> cases = {
        {QDate(2019, 4, 1), "y", true, true, "Attendance For The Month of : April-19"},
        {QDate(2024, 10, 1), "N", true, false, "Attendance For The Month of : October-24"},
        {QDate(2025, 3, 1), "", false, false, "Attendance For The Month of : March-25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        FormRegistry::clear();
        FormRegistry::addForm(QStringLiteral("ATT1F"), [] {
            auto* f = new ListForm(QStringLiteral("ATT1F"), {"Command1", "Command2", "Command4", "Command6", "Command8",
                                                           "Command9", "cmdVERIFY_ESI", "cmdManual_Attendance"});
            // Both optional buttons start hidden, so finding one visible later proves that the
            // handler showed it. One left visible by the stub would prove nothing.
            f->button(QStringLiteral("cmdVERIFY_ESI"))->hide();
            f->button(QStringLiteral("cmdManual_Attendance"))->hide();
            return static_cast<MenuForm*>(f);
        });
        ctx().gMonthStart = c.month;
        ctx().setSetting(Setting::AllowManualDailyAttendanceYN, QString::fromUtf8(c.setting68));
        rights = FixedRights();
        // Add and delete are granted and edit is not. That separates Command9, which follows add
        // on this form, from Command2, Command6 and Command8, which all go off with the edit
        // right.
        rights.set(QStringLiteral("mnuTrans"), {true, false, true});
        MAINF& w = makeWindow();
        w.dispatch(QStringLiteral("mnuTrans"));
        ListForm* f = form(QStringLiteral("ATT1F"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->MCATEGORY, QStringLiteral("P"));
        EXPECT_EQ(f->LTITLE->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.title));
        // isVisibleTo() asks whether the button would show inside the form, so the result does not
        // depend on whether the form itself is on screen.
        EXPECT_FALSE(f->button(QStringLiteral("Command1"))->isVisibleTo(f));
        EXPECT_EQ(f->button(QStringLiteral("cmdVERIFY_ESI"))->isVisibleTo(f), c.verifyEsi);
        EXPECT_EQ(f->button(QStringLiteral("cmdManual_Attendance"))->isVisibleTo(f), c.manual);
        // Add is Command9; without the edit right the manual-update buttons go off too.
        EXPECT_TRUE(f->button(QStringLiteral("Command9"))->isEnabled());
        EXPECT_FALSE(f->button(QStringLiteral("Command2"))->isEnabled());
        EXPECT_FALSE(f->button(QStringLiteral("Command6"))->isEnabled());
        EXPECT_FALSE(f->button(QStringLiteral("Command8"))->isEnabled());
        EXPECT_TRUE(w.Toolbar1()->isEnabled());
        window.reset();
    }
}

// A window opened from the menu is headed by its item's caption, or by the fixed heading its
// item names: the overtime documents are headed "Ot Calcultation", not their item's "Oth***";
// the user manager's heading drops the caption's first character.
TEST_F(MainWindowTest, HeadingsFollowTheItemsCaptionOrTheirFixedText)
{
    for (const char* name : {"USER1F", "OTHF", "SAVING1F"})
        registerList(QLatin1String(name));
    MAINF& w = makeWindow();
    // Item, form, heading, window caption: the caption as the menu holds it, key marks and
    // doubled blanks included; a window without a caption step takes the caption as shown.
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"mnuUserMan", "USER1F", "User Manager", "&User Manager"},
        {"OTHCALCULATION", "OTHF", "Ot Calcultation", "Oth***"},
        {"Savingsm", "SAVING1F", "Savings / Exemption /  Other Income", "Savings / Exemption /  Other Income"}};
    for (const auto& [item, name, heading, windowCaption] : cases) {
        SCOPED_TRACE(item);
        // All three forms are opened in the same window without closing any, so each heading has
        // to come from its own item and not from the one run before.
        w.dispatch(QLatin1String(item));
        ListForm* f = form(QLatin1String(name));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->LTITLE->text(), QLatin1String(heading));
        EXPECT_EQ(f->windowTitle(), QLatin1String(windowCaption));
    }
}

// The employee master and the salary heads set no title of their own: the window takes the
// item's caption rather than opening untitled.
TEST_F(MainWindowTest, AWindowWithoutATitleOfItsOwnTakesTheItemsCaption)
{
    // The lambda keeps a pointer to a string literal, which lives as long as the program, so it is
    // still valid when the factory runs. Inside the loop the variable form hides the fixture's
    // method of that name, which the checks below use again.
    for (const char* form : {"EMP1F", "EDPS1F"})
        FormRegistry::addForm(QLatin1String(form), [form] { return static_cast<MenuForm*>(new ListForm(QLatin1String(form))); });
    MAINF& w = makeWindow();
    w.dispatch(QStringLiteral("mnuEmployeeMaster"));
    w.dispatch(QStringLiteral("mnuEarningDeductions"));
    ASSERT_NE(form(QStringLiteral("EMP1F")), nullptr);
    ASSERT_NE(form(QStringLiteral("EDPS1F")), nullptr);
    EXPECT_EQ(form(QStringLiteral("EMP1F"))->windowTitle(), QStringLiteral("Employee Master"));
    EXPECT_EQ(form(QStringLiteral("EDPS1F"))->windowTitle(), QStringLiteral("Earning/Deductions/Perquisites"));
}

// Two ways of failing: the Employee Master handler drops the error, while the Bank handler reports
// it with the error text and its own name. Both must give the toolbar back, since it is disabled
// while a handler runs and a lost release would leave all its buttons dead.
TEST_F(MainWindowTest, SilentHandlerSwallowsErrorAndReleasesToolbarOthersReport)
{
    registerFailingList(QStringLiteral("EMP1F"));
    registerFailingList(QStringLiteral("BANK1F"));
    MAINF& w = makeWindow();
    // Buttons are counted from one here, so this is the first button of the toolbar.
    w.Toolbar1_ButtonClick(1);   // Employee Master
    EXPECT_TRUE(messages.entries().empty());
    EXPECT_TRUE(w.Toolbar1()->isEnabled());
    w.dispatch(QStringLiteral("Bankm"));
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Error);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("load failed")));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Bankm_Click")));
    EXPECT_TRUE(w.Toolbar1()->isEnabled());
}

// Mail User Name && Password, Claim Approval and Leave Approval tell their failure with the error
// number and the description, View Declaration Data with the description alone; all in a box
// without icon, the form not shown.
TEST_F(MainWindowTest, PortalItemsTellTheirFailureInABoxWithoutIcon)
{
    registerFailingList(QStringLiteral("UPLOADF"));
    registerFailingList(QStringLiteral("DECLF"));
    registerFailingList(QStringLiteral("CLAIMAPRDF"));
    registerFailingList(QStringLiteral("LEAVEAPRDF"));
    MAINF& w = makeWindow();
    // The stub throws an exception that carries no error number, which appears as the 0 on the
    // first line. View Declaration Data is the odd row: it shows the description without a number
    // line.
    const struct {
        const char* item;
        const char* form;
        const char* text;
    } cases[] = {{"mnuMail_Username_Password", "UPLOADF", "0\nload failed"},
                 {"ViewDeclarationDatam", "DECLF", "load failed"},
                 {"mnuClaimApproval", "CLAIMAPRDF", "0\nload failed"},
                 {"mnuLeaveApproval", "LEAVEAPRDF", "0\nload failed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        messages.clear();
        w.dispatch(QLatin1String(c.item));
        ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
        EXPECT_EQ(messages.entries()[0].title, Messages::applicationTitle());
        EXPECT_EQ(messages.last(), QLatin1String(c.text));
        // Whether a form that failed to load stays in memory is left open here. What matters is
        // that the user does not see it.
        if (ListForm* f = form(QLatin1String(c.form))) {
            EXPECT_FALSE(f->isVisible());   // the form is not shown
        }
    }
}

// The toolbar button starts the handler directly and not through the menu action. Taking the menu
// item away therefore does not stop it, and shutting off the button as well is a separate step
// with subEnable_Toolbar().
TEST_F(MainWindowTest, ToolbarRunsTheHandlerWhateverTheMenuItemState)
{
    registerList(QStringLiteral("HOLLYF"));
    MAINF& w = makeWindow();
    EXPECT_TRUE(w.Toolbar1()->actions().at(4)->isEnabled());
    w.setMenuItemAllowed(QStringLiteral("HOLLYDAYM"), false);
    w.Toolbar1_ButtonClick(5);
    ASSERT_NE(form(QStringLiteral("HOLLYF")), nullptr);
    EXPECT_EQ(form(QStringLiteral("HOLLYF"))->loads, 1);
    EXPECT_EQ(form(QStringLiteral("HOLLYF"))->resizes, 1);
}

// Several short lists share one form, and the item decides which table it shows. The pointer f
// stays valid across both items because the second one reuses the open form, changing its table
// from CITY to STATE and setting the title and buttons again.
TEST_F(MainWindowTest, TablesOfMasterListsSetTheListNameAndTitle)
{
    registerList(QStringLiteral("ALLMST1F"));
    rights.set(QStringLiteral("citym"), {true, true, true});
    MAINF& w = makeWindow();
    w.dispatch(QStringLiteral("citym"));
    ListForm* f = form(QStringLiteral("ALLMST1F"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->MTABLE_NAME, QStringLiteral("CITY"));
    EXPECT_EQ(f->LTITLE->text(), QStringLiteral("City"));
    EXPECT_TRUE(f->button(QStringLiteral("Command1"))->isEnabled());
    // The State list has no menu-master row: another user gets nothing.
    w.dispatch(QStringLiteral("statem"));
    EXPECT_EQ(f->MTABLE_NAME, QStringLiteral("STATE"));
    EXPECT_EQ(f->LTITLE->text(), QStringLiteral("State"));
    // No rights were set for statem, and an item without a row gives a user nothing. The buttons
    // that citym had enabled on the same form must go off again.
    EXPECT_FALSE(f->button(QStringLiteral("Command1"))->isEnabled());
}

TEST_F(MainWindowTest, ContractLabourItemsOpenTheirListsAndWindows)
{
    registerList(QStringLiteral("ALLMST1F"));
    for (const char* name : {"CONTRATE1F", "CEMP1F", "CATT1F", "CBILL1F"})
        registerList(QString::fromUtf8(name));
    // Add is granted, edit and delete are not. For the bill list that leaves Command1 on and
    // Command4 off, and Command2 stays on although edit is missing, because there it only views a
    // bill.
    rights.set(QStringLiteral("ContractBillsm"), {true, false, false});
    MAINF& w = makeWindow();
    struct ShortList {
        const char* item;
        const char* table;
        const char* title;
    };
    // The four lists open in the same form one after another, so each round checks that the table
    // name and the title were replaced and not kept from the round before.
    for (const ShortList& c : {ShortList{"ContractProjectsm", "PROJECT", "Project"}, ShortList{"ContractContractorsm", "CONTRACTOR", "Contractor"},
                               ShortList{"ContractSitesm", "SITE", "Site"},
                               ShortList{"ContractDesignationsm", "CONTRACT_DESIG", "Contract Designation"}}) {
        SCOPED_TRACE(c.item);
        w.dispatch(QString::fromUtf8(c.item));
        ListForm* f = form(QStringLiteral("ALLMST1F"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->MTABLE_NAME, QString::fromUtf8(c.table));
        EXPECT_EQ(f->LTITLE->text(), QString::fromUtf8(c.title));
    }
    // Each string joins an item and its form with a colon. These four have a form each, so one
    // load and one fitting of the grid are expected in every round.
    for (const char* c : {"ContractRatesm:CONTRATE1F", "ContractWorkersm:CEMP1F", "ContractAttendancem:CATT1F", "ContractBillsm:CBILL1F"}) {
        const QStringList pair = QString::fromUtf8(c).split(QLatin1Char(':'));
        SCOPED_TRACE(c);
        w.dispatch(pair[0]);
        ListForm* f = form(pair[1]);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->loads, 1);
        EXPECT_EQ(f->resizes, 1);
    }
    // The bill list: New Bill follows the add right, Delete Bill the delete right, View Bill stays.
    ListForm* bills = form(QStringLiteral("CBILL1F"));
    ASSERT_NE(bills, nullptr);
    EXPECT_TRUE(bills->button(QStringLiteral("Command1"))->isEnabled());
    EXPECT_TRUE(bills->button(QStringLiteral("Command2"))->isEnabled());
    EXPECT_FALSE(bills->button(QStringLiteral("Command4"))->isEnabled());
}

// Checks the opening table itself without running a window, so a mistyped item or step is found
// here and not when a user picks the item.
TEST_F(MainWindowTest, EveryTableRowNamesAMenuItemAndKnownSteps)
{
    // The step codes a row may use. A code missing from this list fails the test, so a newly
    // introduced step has to be entered here too.
    const QStringList steps{"G", "T", "D", "D2", "M", "L", "H", "C", "R", "V", "S", "Sm"};
    QSet<QString> items;
    for (const FormOpening& o : formOpenings()) {
        SCOPED_TRACE(o.item.toStdString());
        // One row per menu item: a second row would never be reached.
        EXPECT_FALSE(items.contains(o.item));
        items.insert(o.item);
        bool found = false;
        // The name must match exactly, case included, and belong to an item. The name of a submenu
        // or a separator does not count.
        for (const MenuEntry& e : mainMenuEntries())
            found = found || (e.kind == MenuEntry::Kind::Item && e.name == o.item);
        EXPECT_TRUE(found);
        const QStringList order = o.order.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& s : order)
            EXPECT_TRUE(steps.contains(s)) << s.toStdString();
        // The steps and the data they use have to agree: as many V steps as there are views, and
        // an R step exactly when a rights key is given. The codes are compared as whole words, so
        // D does not count D2 and S does not count Sm.
        EXPECT_EQ(order.count(QStringLiteral("V")), static_cast<int>(o.views.size()));
        EXPECT_EQ(order.contains(QStringLiteral("R")), !o.rightsKey.isEmpty());
        // T has to occur in pairs. A row with one or three of them fails.
        EXPECT_EQ(order.count(QStringLiteral("T")) % 2, 0);
    }
}

// The items share one form and tell it apart by a mode in MSRNO, 1 for the masters and 3 for the
// user-defined fields. The second dispatch finds the form open, changes the mode and loads it
// again, which gives the count of 2.
TEST_F(MainWindowTest, YearEndImportsRunInAnyYearInTheirMode)
{
    registerList(QStringLiteral("DATATFFRM"));
    MAINF& w = makeWindow();
    // One year far ahead and later one in the past are tried, so a check that admitted a single
    // year would fail in at least one of them. The session is published again because the date
    // changed after the window was made.
    ctx().gFYStart = QDate(2026, 4, 1);
    w.publishSession();
    w.dispatch(QStringLiteral("mnuImport"));
    for (const auto& e : messages.entries())
        EXPECT_NE(e.text, QStringLiteral("Invalid Financial Year..."));
    ASSERT_NE(form(QStringLiteral("DATATFFRM")), nullptr);
    EXPECT_EQ(form(QStringLiteral("DATATFFRM"))->MSRNO, QStringLiteral("1"));
    EXPECT_EQ(form(QStringLiteral("DATATFFRM"))->loads, 1);
    ctx().gFYStart = QDate(2019, 4, 1);
    w.publishSession();
    w.dispatch(QStringLiteral("mnuUDFYEAREND"));
    EXPECT_EQ(form(QStringLiteral("DATATFFRM"))->MSRNO, QStringLiteral("3"));
    EXPECT_EQ(form(QStringLiteral("DATATFFRM"))->loads, 2);
    EXPECT_TRUE(form(QStringLiteral("DATATFFRM"))->isVisible());
}

TEST_F(MainWindowTest, TheUploadFormLoadsEachTimeEitherItemOpensIt)
{
    registerList(QStringLiteral("UPLOADF"));
    MAINF& w = makeWindow();
    // The modal form is closed as soon as the event loop runs.
    const auto closeSoon = [&w] {
        QTimer::singleShot(0, &w, [&w] {
            if (MenuForm* f = w.loadedForm(QStringLiteral("UPLOADF")))
                f->hide();
        });
    };
    closeSoon();
    w.dispatch(QStringLiteral("UploadDataonWebSiteNewm"));
    ASSERT_NE(form(QStringLiteral("UPLOADF")), nullptr);
    EXPECT_EQ(form(QStringLiteral("UPLOADF"))->loads, 1);
    closeSoon();
    w.dispatch(QStringLiteral("mnuMail_Username_Password"));
    ASSERT_NE(form(QStringLiteral("UPLOADF")), nullptr);
    EXPECT_EQ(form(QStringLiteral("UPLOADF"))->loads, 2);
}

// The setting is checked before the form is created, so a refusal leaves nothing loaded. Its value
// is read without regard to case: y opens the form as Y would.
TEST_F(MainWindowTest, ExportToTalvinNeedsItsSetting)
{
    registerList(QStringLiteral("EXPORTF"));
    MAINF& w = makeWindow();
    ctx().setSetting(Setting::TalvinIntegrationRequiredYN, QStringLiteral("N"));
    w.publishSession();
    w.dispatch(QStringLiteral("ExportDataToTALVINm"));
    EXPECT_EQ(messages.last(), QStringLiteral("Please Configuration the Control Setting"));
    EXPECT_EQ(w.loadedForm(QStringLiteral("EXPORTF")), nullptr);
    ctx().setSetting(Setting::TalvinIntegrationRequiredYN, QStringLiteral("y"));
    w.publishSession();
    w.dispatch(QStringLiteral("ExportDataToTALVINm"));
    ASSERT_NE(form(QStringLiteral("EXPORTF")), nullptr);
    EXPECT_EQ(form(QStringLiteral("EXPORTF"))->LTITLE->text(), QStringLiteral("Export Data To Talvin"));
    EXPECT_EQ(form(QStringLiteral("EXPORTF"))->loads, 1);
}

// The portal forms open whatever the portal settings hold: their loads judge them. A load that
// closes its form (the news form's, telling blank settings) ends the handler, and the form is
// neither titled nor shown.
TEST_F(MainWindowTest, PortalFormsLeaveThePortalSettingsToTheirLoads)
{
    FormRegistry::addForm(QStringLiteral("frmNEWS"), [] {
        auto* f = new ListForm(QStringLiteral("frmNEWS"));
        // Makes the load itself close the form. The handler must notice this when the load returns
        // and stop, because its next steps would title and show a form that is about to be
        // deleted.
        f->unloadOnLoad = true;
        return static_cast<MenuForm*>(f);
    });
    registerList(QStringLiteral("CLAIMAPRDF"));
    registerList(QStringLiteral("LEAVEAPRDF"));
    MAINF& w = makeWindow();
    // Blanks all five portal settings. The items are expected to open their forms anyway and
    // without a message, since judging the settings is left to the forms.
    for (int n : {Setting::CompanyCodeToPrintWithEmployeeCode, Setting::WebSiteServerName, Setting::WebSiteDatabaseName,
                  Setting::WebSiteDatabaseUserName, Setting::WebSiteDatabasePassword})
        ctx().setSetting(n, QString());
    w.publishSession();
    for (const char* item : {"mnuClaimApproval", "mnuLeaveApproval"}) {
        SCOPED_TRACE(item);
        messages.clear();
        w.dispatch(QLatin1String(item));
        EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
    }
    for (const char* name : {"CLAIMAPRDF", "LEAVEAPRDF"}) {
        ASSERT_NE(form(QLatin1String(name)), nullptr) << name;
        EXPECT_EQ(form(QLatin1String(name))->loads, 1);
        EXPECT_TRUE(form(QLatin1String(name))->isVisible());
    }

    messages.clear();
    w.dispatch(QStringLiteral("mnuNews"));
    // The form has been closed but its deletion is still waiting in the event queue, so its
    // counter and title can be read here. The QPointer turns null once the deletion has been
    // carried out below.
    QPointer<ListForm> news = form(QStringLiteral("frmNEWS"));
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->loads, 1);
    EXPECT_FALSE(news->isVisible());
    EXPECT_TRUE(news->LTITLE->text().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(news) << "the closed form stays loaded";
}

// The success message depends on the hook returning normally. An exception leads to an error box
// with its text and no word of success, and a good run gives one message and one call.
TEST_F(MainWindowTest, UpdateDatabaseSaysUpdatedOnlyOnSuccess)
{
    MAINF& w = makeWindow();
    w.hooks().upgradeCompanyDatabase = [] { throw std::runtime_error("no company database is open"); };
    // The item was unavailable when the window was built and the first hook makes it available.
    // Replacing that hook further down needs no second refresh.
    w.refreshAvailability();
    w.dispatch(QStringLiteral("UpdateDatabasem"));
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Error);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("no company database is open")));
    EXPECT_FALSE(messages.contains(QStringLiteral("Database Updated")));

    messages.clear();
    int runs = 0;
    w.hooks().upgradeCompanyDatabase = [&runs] { ++runs; };
    w.dispatch(QStringLiteral("UpdateDatabasem"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Database Updated")});
}

// Update ODBC writes the open company's data source into the user's ~/.odbc.ini and says so;
// without a company it offers the manual way or says it failed.
TEST_F(MainWindowTest, UpdateOdbcWritesTheCompanysDataSourceForTheUser)
{
    // The data source file belongs to the user's home and not to the program's folder, so HOME is
    // pointed at a temporary folder to keep the real file untouched.
    QTemporaryDir userHome;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", userHome.path().toUtf8());
    // Puts HOME back when the test ends, even when an ASSERT leaves it early. It is declared after
    // the temporary folder and so runs before that folder is deleted.
    struct RestoreHome {
        QByteArray home;
        ~RestoreHome() { qputenv("HOME", home); }
    } restore{oldHome};
    const QString ini = userHome.path() + QStringLiteral("/.odbc.ini");
    // Starts with a source of another program in the file, so the test can show that adding the
    // company's entry keeps what was there.
    writeFile(ini, "[ODBC Data Sources]\nsales = PostgreSQL Unicode\n\n[sales]\nDriver = PostgreSQL Unicode\nDatabase = sales\n");

    MAINF& w = makeWindow();
    // No company open: nothing is written.
    messages.answer(false);
    w.dispatch(QStringLiteral("UPDATEODBCM"));
    // Without a company the user is asked about doing it by hand. No leads to the failure text,
    // and Yes in the next step leads to instructions that name the file.
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Do you wamt to create ODBC manually..."),
                                             QStringLiteral("ODBC Creation Failed.\nPlease Create It Manually.")}));
    messages.clear();
    messages.answer(true);
    w.dispatch(QStringLiteral("UPDATEODBCM"));
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_TRUE(messages.texts().at(1).startsWith(QStringLiteral("Add the company's data source to ") + ini)) << messages.texts().at(1).toStdString();

    messages.clear();
    ctx().gCompanyCode = QStringLiteral("ACME");
    ctx().gCompanyName = QStringLiteral("Acme Traders");
    // With this server name the entry uses the SQLite3 driver and an absolute path to ACME.db, as
    // the checks below expect.
    ctx().gServerName = QStringLiteral("Local");
    w.dispatch(QStringLiteral("UPDATEODBCM"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("ODBC Successfully Updated....")});
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The other source stays; the company's is added, listed and points at its file.
    EXPECT_TRUE(text.contains(QStringLiteral("[sales]\nDriver = PostgreSQL Unicode\nDatabase = sales\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ACME = SQLite3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[ACME]\nDriver = SQLite3\nDescription = Acme Traders\nDatabase = /"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ACME.db"))) << text.toStdString();
}

// Three conditions are met in a fixed order: the print code must be set, the user must confirm,
// and the user must hold the right. Each step of the test gets one condition further, and the
// exact message list shows where the handler stopped.
TEST_F(MainWindowTest, CreateDataForWebsiteAsksOnceAndChecksTheCodeAndTheRight)
{
    MAINF& w = makeWindow();
    // Without the portal company code nothing is asked.
    w.dispatch(QStringLiteral("createdataforwebsite"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Please Define Company Print Code With Employee Code in Controls Menu...Then Try")});

    ctx().setSetting(Setting::CompanyCodeToPrintWithEmployeeCode, QStringLiteral("AB"));
    w.publishSession();
    messages.clear();
    messages.answer(false);
    w.dispatch(QStringLiteral("createdataforwebsite"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Are You Sure To Create Data For Website...")});

    // A user without the item's right is refused after the question.
    messages.clear();
    messages.answer(true);
    w.dispatch(QStringLiteral("createdataforwebsite"));
    ASSERT_EQ(messages.entries().size(), 2u);
    EXPECT_EQ(messages.last(), QStringLiteral("You do not have the right to create data for the website."));
}

// The list holds this one message, so no question was asked and nothing else was reported.
TEST_F(MainWindowTest, DeleteCompanyDeletesNothing)
{
    MAINF& w = makeWindow();
    w.dispatch(QStringLiteral("mnuCompDel"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Please Contact Your Administrator...")});
}

// Three optional parts of the menu appear when their files are present and the other menus are
// visible. Log On and Restore go the opposite way and show while no company is open, and Exit is
// there in both states.
TEST_F(MainWindowTest, MenuRuleFollowsThePresenceFiles)
{
    struct Case {
        bool addon, asset, pftrust, visible;
        int handOffWrites;
    };
    // The hand-off file is written once for each of the add-on and asset programs found: both
    // present gives 2, and PF Trust adds none. Visibility plays no part, which the third row shows
    // with 1 write while logged off.
    const std::vector<Case> cases = {
        {false, false, false, true, 0},
        {true, false, false, true, 1},
        {false, true, false, false, 1},   // written also while logged off
        {true, true, true, true, 2},
        {false, false, true, false, 0},   // PF Trust stays hidden while logged off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.addon << c.asset << c.pftrust << c.visible);
        // Each round gets an empty home of its own, made before the window, so files from an
        // earlier round cannot switch a menu on.
        test::TempHome caseHome;
        if (c.addon)
            writeFile(caseHome.path() + QStringLiteral("Addon/addon.exe"));
        if (c.asset)
            writeFile(caseHome.path() + QStringLiteral("ASSET.EXE"));
        if (c.pftrust)
            writeFile(caseHome.path() + QStringLiteral("PFTRUST.TXT"));
        MAINF& w = makeWindow();
        int writes = 0;
        // Set after the window exists, so the count covers the one call below and nothing done
        // during construction.
        w.hooks().writeAddonConnectionFile = [&writes] { ++writes; };
        w.Set_Menu_Visibility(c.visible);
        auto visible = [&w](const char* n) { return w.menuItem(QLatin1String(n))->isVisible(); };
        EXPECT_EQ(writes, c.handOffWrites);
        EXPECT_EQ(visible("mnuAddon"), c.addon && c.visible);
        EXPECT_EQ(visible("mnuAssetManagement"), c.asset && c.visible);
        EXPECT_EQ(visible("mnuASSETYEAREND"), c.asset && c.visible);
        EXPECT_EQ(visible("MnuPFTrust"), c.pftrust && c.visible);
        for (const char* n : {"mnuSetup", "mnuActivity", "mnuReports", "mnuutility", "mnuCompNew", "mnuUserMan",
                              "mnuBackup", "mnuSep1", "mnuLogOff"})
            EXPECT_EQ(visible(n), c.visible) << n;
        EXPECT_EQ(visible("mnuLogOn"), !c.visible);
        EXPECT_EQ(visible("mnuRestore"), !c.visible);
        EXPECT_TRUE(visible("mnuExit"));
        // The hook refers to this round's counter, so the window is destroyed while that counter
        // and the round's home still exist.
        window.reset();
    }
}

// Chooses the picture from the width alone and asks a function whether a file is there, so no
// files and no window are needed. Both limits belong to the smaller picture: 20000 still takes
// ZorvHome1 and 20001 takes ZorvHome2, and likewise 15500 and 15501.
TEST(MainWindowBackdrop, PictureByScreenWidth)
{
    struct Case {
        int twips;
        QStringList present;
        const char* expected;
    };
    const QString n = QStringLiteral("FILES/ZorvHome.JPG"), m = QStringLiteral("FILES/ZorvHome1.JPG"),
                  wd = QStringLiteral("FILES/ZorvHome2.JPG");
    const std::vector<Case> cases = {
        {20001, {n, m, wd}, "FILES/ZorvHome2.JPG"},
        {20000, {n, m, wd}, "FILES/ZorvHome1.JPG"},
        {15501, {n, m, wd}, "FILES/ZorvHome1.JPG"},
        {15500, {n, m, wd}, "FILES/ZorvHome.JPG"},
        {25000, {n}, "FILES/ZorvHome.JPG"},   // wide screen without its picture keeps the narrow one
        {25000, {}, ""},
        {12000, {m, wd}, ""},
    };
    // The predicate looks the name up in the row's list. The last two rows give an empty result:
    // with no files at all, and at width 12000 with the two larger pictures but without the plain
    // one.
    for (const Case& c : cases)
        EXPECT_EQ(MAINF::backdropFor(c.twips, [&c](const QString& p) { return c.present.contains(p); }),
                  QString::fromUtf8(c.expected))
            << c.twips;
}

// The three sources have different sizes, 4 by 4 for the preset picture, 16 by 16 for the icon and
// 40 by 20 for the logo, so the size alone tells which one was used.
TEST_F(MainWindowTest, FormPictureIsTheLogoElseTheProgramIcon)
{
    registerList(QStringLiteral("BANK1F"));
    MAINF& w = makeWindow();
    auto* f = static_cast<ListForm*>(w.formInstance(QStringLiteral("BANK1F")));
    // Sets a picture beforehand, so that an empty one afterwards shows it was cleared and not
    // merely left alone.
    f->setPicture(QPixmap(4, 4));

    // No logo and no icon: the picture is cleared.
    w.Set_Form_Picture(f);
    EXPECT_TRUE(f->picture().isNull());

    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    QDir().mkpath(home.path() + QStringLiteral("FILES"));
    // Tries the icon format first and writes PNG data under the same name if that format cannot be
    // written, so the test does not depend on which image plugins are installed.
    ASSERT_TRUE(icon.save(home.path() + QStringLiteral("FILES/1.ICO"), "ICO") || icon.save(home.path() + QStringLiteral("FILES/1.ICO"), "PNG"));
    w.Set_Form_Picture(f);
    EXPECT_EQ(f->picture().size(), QSize(16, 16));
    EXPECT_FALSE(f->windowIcon().isNull());

    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(home.path() + QStringLiteral("logo.png"), "PNG"));
    // A path with a drive letter is accepted and resolves to the file in the program's home, where
    // the logo was just saved.
    ctx().gLogoPath = QStringLiteral("C:\\logo.png");
    w.Set_Form_Picture(f);
    EXPECT_EQ(f->picture().size(), QSize(40, 20));
    // A logo file that no longer exists falls back to the icon.
    ctx().gLogoPath = QStringLiteral("C:\\gone.png");
    w.Set_Form_Picture(f);
    EXPECT_EQ(f->picture().size(), QSize(16, 16));
    EXPECT_TRUE(w.Toolbar1()->isEnabled());
}

// The pattern ignores case and needs _GEN in the name: formula_gen_22.xls goes, FORMULA.XLS stays.
// The text file also stays, because removing it belongs to start-up in Main(), which this test
// does not use.
TEST_F(MainWindowTest, ClosingRemovesFormulaWorkbooksOnly)
{
    const QString work = paths::workFolder();
    writeFile(work + QStringLiteral("FORMULA_GEN1.XLS"));
    writeFile(work + QStringLiteral("formula_gen_22.xls"));
    writeFile(work + QStringLiteral("FORMULA.XLS"));
    writeFile(work + QStringLiteral("a1.txt"));
    bool companyClosed = false;
    MAINF& w = makeWindow();
    w.hooks().closeCompany = [&companyClosed] { companyClosed = true; };
    EXPECT_TRUE(w.close());
    // Closing the window also closes the company through the hook, without the user having logged
    // off first.
    EXPECT_TRUE(companyClosed);
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("FORMULA_GEN1.XLS")));
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("formula_gen_22.xls")));
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("FORMULA.XLS")));
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("a1.txt")));
}

// Main() does what plain construction leaves out: it clears the old print file, leaves other files
// in the folder, and shows the window in the state of no company, with Log On visible and the
// toolbar hidden.
TEST_F(MainWindowTest, StartUpMakesTheWorkFolderAndRemovesThePrintFile)
{
    writeFile(home.path() + QStringLiteral("PrintReport/a1.txt"));
    writeFile(home.path() + QStringLiteral("PrintReport/keep.txt"));
    std::unique_ptr<MAINF> w(Main());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("PrintReport/a1.txt")));
    EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("PrintReport/keep.txt")));
    EXPECT_FALSE(w->menuItem(QStringLiteral("mnuSetup"))->isVisible());
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuLogOn"))->isVisible());
    EXPECT_FALSE(w->Toolbar1()->isVisible());
    EXPECT_EQ(ctx().gEmptyDateMask, QStringLiteral("__/__/____"));
    // Closes the first window before the home changes, so the second start finds nothing left from
    // it and has to make the folder itself.
    w.reset();
    // Without the folder, start-up creates it.
    test::TempHome fresh;
    std::unique_ptr<MAINF> w2(Main());
    EXPECT_TRUE(QFileInfo(fresh.path() + QStringLiteral("PrintReport")).isDir());
}

// ---------------------------------------------------------------------------------------------
// Companion programs


bool waitFor(const std::function<bool()>& condition, int ms = 5000)
{
    // Looks every 20 ms, so the default of 5000 ms allows 250 looks. It sleeps without handling Qt
    // events, which suits conditions outside this program, such as a file another process writes.
    for (int waited = 0; waited < ms; waited += 20) {
        if (condition())
            return true;
        QThread::msleep(20);
    }
    // One last look after the final sleep, so a condition that came true during it still counts.
    return condition();
}


// Each item checks that its program exists and names the full path when it does not. The messages
// end alike, so the path shows which item produced them.
TEST_F(MainWindowTest, MissingCompanionProgramsAreNamed)
{
    MAINF& w = makeWindow();
    int writes = 0;
    w.hooks().writeAddonConnectionFile = [&writes] { ++writes; };
    w.dispatch(QStringLiteral("mnuAssetManagement"));
    EXPECT_EQ(writes, 1);   // written before the check
    EXPECT_EQ(messages.last(), home.path() + QStringLiteral("ASSET.EXE Not Found..."));
    w.dispatch(QStringLiteral("mnuConnetToVendor"));
    EXPECT_EQ(messages.last(), home.path() + QStringLiteral("TeamViewerQS.exe Not Found..."));
    w.dispatch(QStringLiteral("mnuAddon_rep"));
    EXPECT_EQ(messages.last(), home.path() + QStringLiteral("ADDON/ADDON.EXE Not Found..."));
    ctx().setSetting(Setting::OtherModuleLinkedMenuExeName, QStringLiteral("PAYX"));
    w.dispatch(QStringLiteral("Othersm"));
    // Four items were run and three of them wrote the file. The first is counted above, so two of
    // the later three wrote it as well.
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(messages.last(), home.path() + QStringLiteral("PAYX.EXE Not Found..."));
}

// Values are handed to the other program as one argument joined by commas. Empty ones keep their
// place, so the blank user and password leave three commas in a row after AC19 and the receiver
// can still count to ten.
TEST_F(MainWindowTest, OtherModuleStartsWithTheTenValuesAndStaysInTheProgramFolder)
{
    const QString out = home.path() + QStringLiteral("args.txt");
    // The script prints each argument followed by a bar. A value list passed as one argument
    // leaves a single bar at the end, whereas a split one would leave bars in between.
    writeScript(home.path() + QStringLiteral("PAYX.EXE"), "printf '%s|' \"$@\" > '" + out.toUtf8() + "'");
    LoginContext& c = ctx();
    c.gServerName = QStringLiteral("db.local:5432");
    c.gCompanyCode = QStringLiteral("AC19");
    c.gDbUser = QString();
    c.gDbPassword = QString();
    c.gMonthStart = QDate(2019, 5, 1);
    c.gUserId = 7;
    c.gFYStart = QDate(2019, 4, 1);
    c.gFYEnd = QDate(2020, 3, 31);
    // Index 5 belongs to May, the month of gMonthStart. Its cycle runs from 26 April to 25 May,
    // and these become the last two values.
    c.gCycleDates[5] = {QDate(2019, 4, 26), QDate(2019, 5, 25)};
    // The blanks around the name must be trimmed, since the file made above is called PAYX.EXE.
    c.setSetting(Setting::OtherModuleLinkedMenuExeName, QStringLiteral(" PAYX "));
    const QString expected = QStringLiteral("db.local:5432,AC19,,,01/05/2019,7,01/04/2019,31/03/2020,26/04/2019,25/05/2019");
    EXPECT_EQ(otherModuleArgument(c), expected);

    MAINF& w = makeWindow();
    int writes = 0, removals = 0;
    w.hooks().writeAddonConnectionFile = [&] { ++writes; };
    // Runs after the program has been started, so the check inside proves the order: the file is
    // written first, then the program starts, then this hook is told.
    w.hooks().addonProgramStarted = [&] {
        EXPECT_EQ(writes, 1);   // written before the start
        ++removals;
    };
    w.dispatch(QStringLiteral("Othersm"));
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(removals, 1);
    // The script runs as a process of its own and may not have written yet when dispatch()
    // returns. Waiting for a size above zero avoids reading a file that exists but is still empty.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(out).size() > 0; }));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), expected + QLatin1Char('|'));   // one argument

    // A setting that names a path outside the program folder starts nothing.
    for (const char* bad : {"../bin/sh", "/bin/sh", "sub\\x", ".."}) {
        messages.clear();
        c.setSetting(Setting::OtherModuleLinkedMenuExeName, QString::fromUtf8(bad));
        // A name holding a slash, a backslash or nothing but dots gives an empty program, so a
        // setting cannot lead out of the program folder. The user is told that the setting is not
        // a program name.
        EXPECT_TRUE(otherModuleProgram(c).isEmpty()) << bad;
        w.dispatch(QStringLiteral("Othersm"));
        ASSERT_EQ(messages.entries().size(), 1u) << bad;
        EXPECT_TRUE(messages.last().contains(QStringLiteral("not a program name"))) << bad;
    }
}

TEST_F(MainWindowTest, ClosingEndsTheCompanionProgramsItStartedAndNoOther)
{
    // exec replaces the shell with sleep, so the process id on record is that of the sleeping
    // program, and ending it leaves no child behind.
    writeScript(home.path() + QStringLiteral("ASSET.EXE"), "exec sleep 30");
    MAINF& w = makeWindow();
    w.dispatch(QStringLiteral("mnuAssetManagement"));
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
    const std::vector<qint64> started = process::OutsidePrograms::instance().runningPids();
    ASSERT_EQ(started.size(), 1u);
    // A program of the same name that this program did not start.
    QProcess other;
    // Started past the program's own list. Closing must go by the recorded processes and not by
    // the file name, or this one would be ended too.
    other.start(home.path() + QStringLiteral("ASSET.EXE"), {});
    ASSERT_TRUE(other.waitForStarted());

    EXPECT_TRUE(w.close());
    EXPECT_EQ(process::OutsidePrograms::instance().runningCount(), 0);
    // Linux keeps this entry while the process lives, so its absence shows that the started
    // program has really ended and was not just dropped from the list.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1/exe").arg(started[0])));
    EXPECT_EQ(other.state(), QProcess::Running);
    // This process is the test's own, and nothing else would stop it before its 30 seconds are
    // over.
    other.kill();
    other.waitForFinished();
}

// An item with a caption of its own (the tax forms named by the year) takes it each time a
// company opens; a blank caption gives the menu table's back.
TEST_F(MainWindowTest, CompanyOpeningNamesTheItemsByTheOpenCompanysYear)
{
    // The caption is computed from the session each time, not fixed at registration. A year
    // starting in 2026 gives Form 130, and one starting in 2025 gives an empty text, which brings
    // back Form-16.
    FormRegistry::addCaption(QStringLiteral("Form16m"), [](const Session& s) {
        return s.fyStart().year() >= 2026 ? QStringLiteral("Form 130") : QString();
    });
    MAINF& w = makeWindow();
    EXPECT_EQ(w.menuItem(QStringLiteral("Form16m"))->text(), QStringLiteral("Form-16"));
    ctx().gFYStart = QDate(2026, 4, 1);
    companyWindowHooks().companyOpened();
    EXPECT_EQ(w.menuItem(QStringLiteral("Form16m"))->text(), QStringLiteral("Form 130"));
    EXPECT_EQ(w.menuItem(QStringLiteral("Form12BAm"))->text(), QStringLiteral("Form 12BA"));   // no caption of its own
    ctx().gFYStart = QDate(2025, 4, 1);
    companyWindowHooks().companyOpened();
    EXPECT_EQ(w.menuItem(QStringLiteral("Form16m"))->text(), QStringLiteral("Form-16"));
    // The registry is global, so the caption is taken out here and does not reach the tests that
    // follow.
    FormRegistry::removeCaption(QStringLiteral("Form16m"));
}

// Other parts of the program reach the window through a set of global functions that the window
// fills in. The test calls these as the opening of a company would and watches the menus, the
// title and the status bar.
TEST_F(MainWindowTest, CompanyOpeningShowsTheMenusThatFollowTheSettings)
{
    MAINF& w = makeWindow();
    // Starts from the menus of no company, so those found visible later were shown by
    // companyOpened().
    w.Set_Menu_Visibility(false);
    ctx().setSetting(Setting::TalvinIntegrationRequiredYN, QStringLiteral("y"));
    ctx().setSetting(Setting::OtherModuleLinkedMenuCaption, QStringLiteral("Canteen"));
    ctx().setSetting(Setting::OtherModuleLinkedMenuExeName, QStringLiteral("CANTEEN"));
    // Calling an empty std::function would throw, so the test stops here if the window did not
    // install its functions.
    ASSERT_TRUE(bool(companyWindowHooks().companyOpened));
    companyWindowHooks().companyOpened();
    companyWindowHooks().setCaption(QStringLiteral("Acme For The Month of April-19"));
    companyWindowHooks().setLastMonthText(QStringLiteral("Last Month Process Salary : Mar-19"));
    auto visible = [&w](const char* n) { return w.menuItem(QLatin1String(n))->isVisible(); };
    EXPECT_TRUE(visible("mnuSetup"));
    EXPECT_TRUE(visible("mnuLogOff"));
    EXPECT_FALSE(visible("mnuCompNew"));
    EXPECT_FALSE(visible("mnuCompUse"));
    EXPECT_FALSE(visible("mnuLogOn"));
    EXPECT_TRUE(visible("ExportDataToTALVINm"));
    EXPECT_TRUE(visible("Othersm"));
    EXPECT_EQ(w.menuItem(QStringLiteral("Othersm"))->text(), QStringLiteral("Canteen"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Acme For The Month of April-19"));
    EXPECT_EQ(w.statusPanel(3)->text(), QStringLiteral("Last Month Process Salary : Mar-19"));

    ctx().setSetting(Setting::TalvinIntegrationRequiredYN, QStringLiteral("N"));
    // A blank program name is enough to hide the item, although its caption is still set. Without
    // a program there would be nothing to start.
    ctx().setSetting(Setting::OtherModuleLinkedMenuExeName, QStringLiteral(" "));
    companyWindowHooks().companyOpened();
    EXPECT_FALSE(visible("ExportDataToTALVINm"));
    EXPECT_FALSE(visible("Othersm"));

    // Log Off returns to the menus of no company and hides the toolbar.
    int closed = 0;
    w.hooks().closeCompany = [&closed] { ++closed; };
    w.dispatch(QStringLiteral("mnuLogOff"));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(visible("mnuSetup"));
    EXPECT_TRUE(visible("mnuLogOn"));
    EXPECT_FALSE(w.Toolbar1()->isVisibleTo(&w));
    window.reset();
    // The window removes its functions when it is destroyed. A later call would otherwise reach an
    // object that no longer exists.
    EXPECT_FALSE(bool(companyWindowHooks().companyOpened));
}

TEST_F(MainWindowTest, ChangeDateAsksForTheDateAndKeepsTheToolbarEnabled)
{
    MAINF& w = makeWindow();
    QStringList asked;
    std::optional<QString> answer;
    // Replaces the input box. It records title, prompt and proposed text, and returns whatever
    // answer holds at that moment, where no value means Cancel. Each question adds three strings,
    // so a size of 3 means one question and 6 would mean it was asked again.
    w.hooks().askText = [&](const QString& title, const QString& prompt, const QString& text) {
        asked << title << prompt << text;
        return answer;
    };
    ctx().gLoginDate = QStringLiteral("15/05/2019");
    w.dispatch(QStringLiteral("ChangeDatem"));   // cancelled
    EXPECT_EQ(asked, (QStringList{"Change Login Date...", "Enter Login Date...", "15/05/2019"}));
    EXPECT_TRUE(messages.entries().empty());
    EXPECT_TRUE(w.Toolbar1()->isEnabled());
    // Not a date: the message, and Change Date stops (the box is not asked again).
    for (const char* typed : {"31/02/2019", "tomorrow"}) {
        asked.clear();
        messages.clear();
        answer = QString::fromLatin1(typed);
        w.dispatch(QStringLiteral("ChangeDatem"));
        EXPECT_EQ(asked.size(), 3) << typed;
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Invalid Date Format..")}) << typed;
        EXPECT_EQ(ctx().gLoginDate, QStringLiteral("15/05/2019"));
        EXPECT_TRUE(w.Toolbar1()->isEnabled());
    }
}

// Change Date asks in an input box: its title, prompt and the log-on date as the text to edit;
// what is typed is the answer as typed, Cancel none.
TEST_F(MainWindowTest, ChangeDateAsksInAnInputBox)
{
    test::ScriptedUiServices ui;
    MAINF& w = makeWindow();
    QString title;
    QString prompt;
    QString shownText;
    // Plays the user for a modal box. It is called with the box in place of waiting for input,
    // notes what is shown, and returns the result the box would have closed with. The casts to int
    // give all the returns of the lambda the same type.
    ui.onModal([&](QWidget& shown) {
        auto* box = qobject_cast<QInputDialog*>(&shown);
        EXPECT_NE(box, nullptr);
        if (!box)
            return int(QDialog::Rejected);
        title = box->windowTitle();
        prompt = box->labelText();
        shownText = box->textValue();
        auto* edit = box->findChild<QLineEdit*>();
        EXPECT_NE(edit, nullptr);
        if (!edit)
            return int(QDialog::Rejected);
        // Selecting everything first makes the insertion replace the proposed date, as typing over
        // it would. The text comes back as 1/4/2019, without being filled up to two digits.
        edit->selectAll();
        edit->insert(QStringLiteral("1/4/2019"));
        box->accept();
        return box->result();
    });
    const std::optional<QString> answer = w.hooks().askText(QStringLiteral("Change Login Date..."), QStringLiteral("Enter Login Date..."),
                                                            QStringLiteral("15/05/2019"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, QStringLiteral("1/4/2019"));
    EXPECT_EQ(title, QStringLiteral("Change Login Date..."));
    EXPECT_EQ(prompt, QStringLiteral("Enter Login Date..."));
    EXPECT_EQ(shownText, QStringLiteral("15/05/2019"));

    // Cancelled: no answer.
    ui.onModal([](QWidget& shown) { return qobject_cast<QInputDialog*>(&shown) ? int(QDialog::Rejected) : -1; });
    EXPECT_FALSE(w.hooks().askText(QStringLiteral("Change Login Date..."), QString(), QString()).has_value());
}

TEST_F(MainWindowTest, AssetProgramGetsTheHandOffFileReadableByTheUserOnly)
{
    writeScript(home.path() + QStringLiteral("ASSET.EXE"), "exec sleep 30");
    MAINF& w = makeWindow();
    w.dispatch(QStringLiteral("mnuAssetManagement"));
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
    EXPECT_EQ(process::OutsidePrograms::instance().runningCount(), 1);
    ASSERT_TRUE(QFileInfo::exists(addonFilePath()));
    // Masks out the owner's rights and requires that no bit for the group or for others remains,
    // so other accounts on the machine can neither read nor change the file.
    EXPECT_EQ(QFileInfo(addonFilePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(MainWindowTest, LogOnFormOpensAtStartAndLogOnIsRefusedWhileItIsOpen)
{
    FormRegistry::addForm(QStringLiteral("LOGINF"), [] {
        auto* f = new ListForm(QStringLiteral("LOGINF"));
        // The open-windows message lists forms by their titles, so the stub needs one for the text
        // expected below.
        f->setWindowTitle(QStringLiteral("Login"));
        return static_cast<MenuForm*>(f);
    });
    MAINF& w = makeWindow();
    ASSERT_NE(w.loadedForm(QStringLiteral("LOGINF")), nullptr);
    EXPECT_TRUE(w.loadedForm(QStringLiteral("LOGINF"))->isVisible());
    // An open log-on form counts as an open window like any other, so Log On is refused until it
    // has been closed and deleted.
    w.dispatch(QStringLiteral("mnuLogOn"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Please Close Following Forms : \n\nLogin\nThen Try To Change Financial Year")});
    w.loadedForm(QStringLiteral("LOGINF"))->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    messages.clear();
    w.dispatch(QStringLiteral("mnuLogOn"));
    EXPECT_TRUE(messages.entries().empty());
    ASSERT_NE(w.loadedForm(QStringLiteral("LOGINF")), nullptr);
    EXPECT_TRUE(w.loadedForm(QStringLiteral("LOGINF"))->isVisible());
}

// Log Off closes the company and leaves the menus of no company; the log-on window waits for Log On.
TEST_F(MainWindowTest, LogOffOpensNoLogOnWindow)
{
    FormRegistry::addForm(QStringLiteral("LOGINF"), [] {
        auto* f = new ListForm(QStringLiteral("LOGINF"));
        f->setWindowTitle(QStringLiteral("Login"));
        return static_cast<MenuForm*>(f);
    });
    MAINF& w = makeWindow();
    // The log-on form opened with the window and would make Log Off refuse. It is removed first,
    // which also means that finding one later would prove Log Off had opened it.
    w.loadedForm(QStringLiteral("LOGINF"))->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bool closed = false;
    w.hooks().closeCompany = [&] { closed = true; };
    messages.clear();
    w.dispatch(QStringLiteral("mnuLogOff"));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
    EXPECT_FALSE(w.Toolbar1()->isVisibleTo(&w));
    EXPECT_EQ(w.loadedForm(QStringLiteral("LOGINF")), nullptr);
}

// The open-windows check names each window the operator can find by its title, a form without
// one by its name, and passes over a bare window that is none of the program's forms and shows
// no title: such a window never leaves an empty list that refuses Close Company.
TEST_F(MainWindowTest, OpenWindowsCheckNeverListsABlankCaption)
{
    MAINF& w = makeWindow();
    // A plain top-level widget without a title, as a toolkit may create for its own use. It is
    // visible during the check and must neither be listed nor cause a refusal.
    QWidget bare;
    bare.resize(10, 10);
    bare.show();
    messages.clear();
    EXPECT_FALSE(w.Func_Check_Forms_Visibile());
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();

    // Created directly and without a parent, so it is a window of its own that the main window
    // never loaded. The check still finds it and, lacking a title, lists it as SHIFTF.
    ListForm untitled(QStringLiteral("SHIFTF"));
    untitled.setWindowTitle(QString());
    untitled.show();
    EXPECT_TRUE(w.Func_Check_Forms_Visibile());
    EXPECT_EQ(messages.last(), QStringLiteral("Please Close Following Forms : \n\nSHIFTF\nThen Try To Change Financial Year"));
}

TEST_F(MainWindowTest, ModalFormBlocksTheHandlerAndTheToolbarUntilClosed)
{
    registerList(QStringLiteral("CONTRLF"));
    MAINF& w = makeWindow();
    // Both flags start with the opposite of what is expected, so the test fails if the timer never
    // runs or the form is not there.
    bool toolbarDuringModal = true;
    bool modalDuringModal = false;
    QTimer::singleShot(0, &w, [&] {
        MenuForm* f = w.loadedForm(QStringLiteral("CONTRLF"));
        toolbarDuringModal = w.Toolbar1()->isEnabled();
        // The null check comes first, so a missing form gives false instead of a crash. A modal
        // form must be a separate window, not a child in the MDI area.
        modalDuringModal = f && f->isWindow() && f->isModal() && f->isVisible();
        if (f)
            f->unload();
    });
    w.dispatch(QStringLiteral("Controlsm"));
    EXPECT_FALSE(toolbarDuringModal);
    EXPECT_TRUE(modalDuringModal);
    EXPECT_TRUE(w.Toolbar1()->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.loadedForm(QStringLiteral("CONTRLF")), nullptr);   // closed: unloaded
    EXPECT_TRUE(messages.entries().empty());
}


// The names run from the outermost menu inwards, and the lookup ignores case, as generateedsm
// shows. A top-level menu and an unknown name both give an empty list, so the result does not tell
// the two apart.
TEST(MenuTable, ParentsOfAnItem)
{
    using zorv::menuParents;
    const struct {
        const char* item;
        QStringList parents;
    } cases[] = {
        {"mnuLogOff", {QStringLiteral("mnuCompany")}},
        {"generateedsm", {QStringLiteral("mnuReports"), QStringLiteral("mnuIncomeTax")}},
        {"SalarySlipm", {QStringLiteral("mnuReports"), QStringLiteral("SalarySlipComputationm")}},
        {"mnuImport", {QStringLiteral("mnuutility"), QStringLiteral("mnuImports")}},
        {"ExportDataToTALVINm", {QStringLiteral("mnuutility")}}, // after a nested menu's items, back to depth 1
        {"MnuOpeningforPFTrust", {QStringLiteral("MnuPFTrust")}},
        {"mnuReports", {}},
        {"noSuchItem", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(menuParents(QLatin1String(c.item)), c.parents) << c.item;
}

} // namespace
