#include "core/forms/formopenings.h"

#include "core/connections.h"
#include "core/forms/mainf.h"
#include "ui/menuform.h"
#include "ui/uiservices.h"
#include "foundation/common/messages.h"
#include "core/settings.h"

#include <QAbstractButton>
#include <QLocale>

namespace zorv {

namespace {


const QStringList kFormLoad{QStringLiteral("Form_Load_Event")};
const QStringList kFormLoadResize{QStringLiteral("Form_Load_Event"), QStringLiteral("Resize_Flex_Grid")};

const std::array<QString, 3> kSaveButtons{QStringLiteral("cmdSave"), QStringLiteral("cmdEdit"),
                                          QStringLiteral("cmdDelete")};

// Hides and shows controls of a form by name.
std::function<void(MenuForm&)> showHide(QStringList hide, QStringList show)
{
    return [hide, show](MenuForm& f) {
        for (const QString& n : hide)
            f.setViewControlVisible(n, false);
        for (const QString& n : show)
            f.setViewControlVisible(n, true);
    };
}

auto fixedText(const QString& text)
{
    return [text](const MenuForm&, const QString&) { return text; };
}

// One edit list of ALLMST: mode MTABLE_NAME, titled with the list's own word.
FormOpening masterList(const char* item, const char* table, const char* title)
{
    FormOpening o;
    o.item = QString::fromUtf8(item);
    o.form = QStringLiteral("ALLMST1F");
    o.order = QStringLiteral("M D L H R S");
    o.mode = {{QStringLiteral("MTABLE_NAME"), QString::fromUtf8(table)}};
    o.load = kFormLoadResize;
    o.rightsKey = o.item;
    o.title = fixedText(QString::fromUtf8(title));
    return o;
}

FormOpening open(const char* item, const char* form, const char* order, QStringList load = kFormLoad,
                 bool ownRights = true)
{
    FormOpening o;
    o.item = QString::fromUtf8(item);
    o.form = QString::fromUtf8(form);
    o.order = QString::fromUtf8(order);
    o.load = std::move(load);
    if (ownRights)
        o.rightsKey = o.item;
    return o;
}

// The year-end carry-overs, each in its mode; they run in any company-year.
FormOpening yearEndImport(const char* item, const char* selector)
{
    FormOpening o = open(item, "DATATFFRM", "M L S", kFormLoad, false);
    o.mode = {{QStringLiteral("MSRNO"), QString::fromUtf8(selector)}};
    return o;
}

bool refuseWhileFormsOpen(MAINF& main)
{
    return !main.Func_Check_Forms_Visibile();
}

std::vector<FormOpening> buildOpenings()
{
    std::vector<FormOpening> t;

    // Company
    {
        // The heading drops the caption's first character (its key mark); the window keeps it.
        FormOpening o = open("mnuUserMan", "USER1F", "D L H C S", kFormLoad, false);
        o.title = [](const MenuForm&, const QString& caption) { return caption.mid(1); };
        t.push_back(o);
    }
    {
        FormOpening o = open("mnuCompUse", "COMPUSEF", "D Sm", {}, false);
        o.precheck = refuseWhileFormsOpen;
        t.push_back(o);
    }
    {
        FormOpening o = open("mnuLogOn", "LOGINF", "S", {}, false);
        o.precheck = refuseWhileFormsOpen;
        t.push_back(o);
    }
    t.push_back(open("mnuBackup", "frmBackUp", "S", {}, false));
    t.push_back(open("mnuRestore", "Restoredbf", "S", {}, false));

    // Setup
    {
        FormOpening o = open("mnuEmployeeMaster", "EMP1F", "T D L H R S T");
        o.errors = HandlerErrors::Silent;
        o.yieldAfterShow = true;
        t.push_back(o);
    }
    {
        FormOpening o = open("mnuEarningDeductions", "EDPS1F", "T D L R S T");
        o.errors = HandlerErrors::Silent;
        t.push_back(o);
    }
    t.push_back(open("Investmentsm", "INVESTH1F", "D L R S"));
    t.push_back(open("LeaveTypem", "LEAVEMSTF", "D L H C R S", kFormLoadResize));
    {
        FormOpening o = open("mnuPTAX", "PTAXF", "D H C L R S");
        o.rightsKey = QStringLiteral("locationm");
        t.push_back(o);
    }
    t.push_back(open("locationm", "LOC2F", "D H C L R S"));
    t.push_back(open("LoanHeadsm", "LOANMSTF", "G D H C L R S", kFormLoadResize));
    t.push_back(masterList("statem", "STATE", "State"));
    t.push_back(masterList("citym", "CITY", "City"));
    t.push_back(masterList("Departmentm", "DEPT", "Department"));
    t.push_back(masterList("Designationm", "DESIG", "Designation"));
    t.push_back(open("Levelm", "GRADEF", "G D H C L R S", kFormLoadResize));
    t.push_back(open("Bankm", "BANK1F", "D H C L R S"));
    t.push_back(open("CompanyConfigurationm", "COMPCONFGF", "D H L Sm", {QStringLiteral("Validate_Event")}, false));
    t.push_back(open("HOLLYDAYM", "HOLLYF", "D L H C R S", kFormLoadResize));
    t.push_back(masterList("mnuCostCenter", "COST_CENTER", "Cost Center"));
    {
        FormOpening o = open("QUORTERM", "QUORTERF", "D M H L Sm", kFormLoad, false);
        o.mode = {{QStringLiteral("MTABLE_NAME"), QStringLiteral("ACK")}};
        t.push_back(o);
    }
    t.push_back(open("Shiftm", "SHIFTF", "G D H C L R S", kFormLoadResize));
    {
        FormOpening o = open("EmployeeEDPSWiseRemarkm", "EMP1F", "D L H V S", kFormLoad, false);
        o.views = {showHide({QStringLiteral("Command1"), QStringLiteral("Command2"), QStringLiteral("Command4"),
                             QStringLiteral("cmdProcessFormula")},
                            {QStringLiteral("CMDUPDATEREMARK")})};
        t.push_back(o);
    }
    t.push_back(masterList("HODMasterm", "HOD", "HOD"));
    // Contract labour: its four short lists, then the contracts, workers, attendance and bills. The
    // worker and attendance lists only pick a contract; the windows they open apply the rights.
    t.push_back(masterList("ContractProjectsm", "PROJECT", "Project"));
    t.push_back(masterList("ContractContractorsm", "CONTRACTOR", "Contractor"));
    t.push_back(masterList("ContractSitesm", "SITE", "Site"));
    t.push_back(masterList("ContractDesignationsm", "CONTRACT_DESIG", "Contract Designation"));
    t.push_back(open("ContractRatesm", "CONTRATE1F", "G D H C L R S", kFormLoadResize));
    t.push_back(open("ContractWorkersm", "CEMP1F", "G D H C L S", kFormLoadResize, false));
    t.push_back(open("ContractAttendancem", "CATT1F", "G D H C L S", kFormLoadResize, false));
    {
        // New Bill takes the add right, Delete Bill the delete right; View Bill only looks.
        FormOpening o = open("ContractBillsm", "CBILL1F", "G D H C L R S", kFormLoadResize);
        o.rightsButtons = {QStringLiteral("Command1"), QStringLiteral("Command4"), QStringLiteral("Command4")};
        t.push_back(o);
    }
    {
        FormOpening o = open("mnuEmpUDF", "frmUDF", "G D H C L R S", {QStringLiteral("Refresh_Grid")});
        o.rightsButtons = {QStringLiteral("cmdSave"), QStringLiteral("cmdSave"), QStringLiteral("cmdDelete")};
        t.push_back(o);
    }
    {
        FormOpening o = open("mnuReportBuilder", "frmRep_Build2", "D H R L S");
        o.rightsButtons = {QStringLiteral("cmdNew"), QStringLiteral("cmdSave"), QStringLiteral("cmdDelete")};
        t.push_back(o);
    }
    {
        FormOpening o = open("mnuLockSalary", "frmLock", "G D H C L R Sm", {QStringLiteral("Refresh_Grid")});
        o.rightsButtons = kSaveButtons;
        t.push_back(o);
    }
    t.push_back(open("mnuEDPS_ACCOUNT_MAPPING", "frmMAP_EDPS", "G D H C L Sm", {QStringLiteral("DISPLAY_VSGRID")}, false));
    {
        FormOpening o = open("mnuAVERAGE_MONTH_DAYS", "frmAVERAGE_DAYS", "G H C L R Sm", {QStringLiteral("Refresh_Grid")});
        o.rightsButtons = kSaveButtons;
        t.push_back(o);
    }

    // Activities
    {
        FormOpening o = open("mnuProcessSalary", "ATT1F", "T D M L H C V T S", kFormLoad, false);
        o.mode = {{QStringLiteral("MCATEGORY"), QStringLiteral("P")}};
        o.views = {showHide({QStringLiteral("Command2"), QStringLiteral("Command4"), QStringLiteral("Command6"),
                             QStringLiteral("Command7"), QStringLiteral("Command8"), QStringLiteral("Command9"),
                             QStringLiteral("CMDTMSOT")},
                            {QStringLiteral("cmdDropSheet"), QStringLiteral("cmbSheet"), QStringLiteral("cmbRemark")})};
        o.errors = HandlerErrors::Silent;
        t.push_back(o);
    }
    {
        FormOpening o = open("mnuTrans", "ATT1F", "T D M H C V R V L V T S");
        o.mode = {{QStringLiteral("MCATEGORY"), QStringLiteral("P")}};
        o.rightsButtons = {QStringLiteral("Command9"), QStringLiteral("Command2"), QStringLiteral("Command4")};
        auto title = [](const MenuForm& f, const QString&) {
            return QStringLiteral("Attendance For The Month of : ") + monthYearTitle(f.session().monthStart());
        };
        o.title = title;
        o.windowCaption = title;
        o.views = {
            showHide({QStringLiteral("Command1")}, {}),
            [](MenuForm& f) {
                const int m = f.session().monthStart().month();
                if (m == 4 || m == 10)
                    f.setViewControlVisible(QStringLiteral("cmdVERIFY_ESI"), true);
            },
            [](MenuForm& f) {
                if (f.session().setting(Setting::AllowManualDailyAttendanceYN).toUpper() == QLatin1String("Y"))
                    f.setViewControlVisible(QStringLiteral("cmdManual_Attendance"), true);
            },
        };
        o.errors = HandlerErrors::Silent;
        t.push_back(o);
    }
    {
        FormOpening o = open("mnuReleaseSalary", "frmRelease", "D H L S", {QStringLiteral("Refresh_Grid")}, false);
        o.title = [](const MenuForm& f, const QString&) { return f.windowTitle(); };
        t.push_back(o);
    }
    t.push_back(open("Savingsm", "SAVING1F", "D L H C R S"));
    // The earlier screens, opened from Utility > Earlier Forms and Add-On > Add-On Reports; each
    // action checks the rights of the current screen it stands beside.
    t.push_back(open("mnuEarlierSalarySheet", "ATT1FOLD", "G D L C S", kFormLoadResize, false));
    t.push_back(open("mnuEarlierSavings", "SAVING1FOLD", "G D L C S", {QStringLiteral("Resize_Flex_Grid")}, false));
    t.push_back(open("mnuEarlierUserRights", "USERMANF", "G D L C S", kFormLoad, false));
    t.push_back(open("mnuEarlierReportBuilder", "frmRep_Build", "G D L C S", kFormLoad, false));
    t.push_back(open("mnuAddonReports", "frmAddon", "G D H L S", {QStringLiteral("Refresh_Grid")}, false));
    t.push_back(open("TDSDepositm", "TDSDEP1F", "D H C L R S"));
    t.push_back(open("esicdepositm", "ESIDF", "D L H C R S", kFormLoadResize));
    t.push_back(open("IncentiveCommissionEntrym", "COMMF", "D L H C R S", kFormLoadResize));
    t.push_back(open("LoanAllocationm", "LOANTRANF", "G D H C L R S", kFormLoadResize));
    {
        FormOpening o = open("OTHCALCULATION", "OTHF", "G D H L S", kFormLoadResize, false);
        o.title = fixedText(QStringLiteral("Ot Calcultation"));
        t.push_back(o);
    }
    t.push_back(open("Incrementm", "INCRF", "D H C L R S"));
    {
        FormOpening o = open("MNUProcessForfullandfinalsettlement", "ATT1F", "D M L H C V S", kFormLoad, false);
        o.mode = {{QStringLiteral("MCATEGORY"), QStringLiteral("S")}};
        auto title = [](const MenuForm& f, const QString& caption) {
            return caption + QStringLiteral(" For The Month of : ") + monthYearTitle(f.session().monthStart());
        };
        o.title = title;
        o.windowCaption = title;
        o.views = {[](MenuForm& f) {
            for (const char* n : {"Command1", "Command6", "Command7", "Command8", "CMDTMSOT"})
                f.setViewControlVisible(QString::fromLatin1(n), false);
            if (auto* b = f.button(QStringLiteral("Command9")))
                b->setText(QStringLiteral("Add Full && Fi&nal"));
            f.setViewControlVisible(QStringLiteral("cmdTransferFF"), true);
        }};
        t.push_back(o);
    }
    t.push_back(open("updatePaymentChequeNom", "PAYMENTF", "D2 L S", {QStringLiteral("FormLoadEvent")}, false));

    // Reports
    t.push_back(open("GenerateEDSM", "ETDSF", "D L S", kFormLoad, false));

    // PF Trust
    {
        FormOpening o = open("MnuOpeningforPFTrust", "PFOPNF", "T D M L H C T S", kFormLoad, false);
        o.mode = {{QStringLiteral("MDOC_TYPE"), QStringLiteral("OPEN")}};
        o.errors = HandlerErrors::Silent;
        t.push_back(o);
    }
    {
        FormOpening o = open("PFTransferFromPreviousEmplm", "PFOPNF", "T D M L H C V T S", kFormLoad, false);
        o.mode = {{QStringLiteral("MDOC_TYPE"), QStringLiteral("TRANSFER")}};
        o.views = {showHide({QStringLiteral("Command11")}, {})};
        o.errors = HandlerErrors::Silent;
        t.push_back(o);
    }
    {
        // The trust's loans are money paid out: the user's rights on the item apply.
        FormOpening o = open("MnuLoan", "LOANF", "D M L H C R S", kFormLoadResize);
        o.mode = {{QStringLiteral("MDOC_TYPE"), QStringLiteral("LOAN")}};
        t.push_back(o);
    }
    {
        FormOpening o = open("MnuInterest", "INTF", "D M L H C S", kFormLoadResize, false);
        o.mode = {{QStringLiteral("MDOC_TYPE"), QStringLiteral("INT")}};
        t.push_back(o);
    }
    t.push_back(open("mnuPF_TRUST_DELETE", "frmPF_TRUST_DELETE", "L H Sm", {QStringLiteral("DISPLAY_GRID")}, false));

    // Utility
    {
        FormOpening o = open("Controlsm", "CONTRLF", "T D L Sm T", kFormLoad, false);
        o.errors = HandlerErrors::Silent;
        t.push_back(o);
    }
    t.push_back(open("MnuAccountConfiguration", "frmOptions", "L Sm", kFormLoad, false));
    t.push_back(open("MailSalarySlipm", "MAILF", "D2 Sm", {}, false));
    t.push_back(open("UploadDataonWebSiteNewm", "UPLOADF", "D2 L Sm", kFormLoad, false));
    {
        FormOpening o = open("mnuMail_Username_Password", "UPLOADF", "D2 L Sm", kFormLoad, false);
        o.errors = HandlerErrors::NumberAndText;
        t.push_back(o);
    }
    {
        // The list opens its own portal connection and checks the user's right to view as it
        // loads; a refusal or a failure to connect is shown alone and the list is not shown.
        FormOpening o = open("ViewDeclarationDatam", "DECLF", "D L H S", kFormLoad, false);
        o.errors = HandlerErrors::DescriptionOnly;
        t.push_back(o);
    }
    {
        // The claims live in the portal database: a load that cannot open it (its settings blank
        // or wrong, the server unreachable) ends here, and the form is not shown.
        FormOpening o = open("mnuClaimApproval", "CLAIMAPRDF", "D L H C S", kFormLoad, false);
        o.errors = HandlerErrors::NumberAndText;
        t.push_back(o);
    }
    {
        // As the claims. The form checks the user's rights on the item for each of its commands.
        FormOpening o = open("mnuLeaveApproval", "LEAVEAPRDF", "D L H C S", kFormLoad, false);
        o.errors = HandlerErrors::NumberAndText;
        t.push_back(o);
    }
    // The announcements' load tells blank portal settings itself and closes the form, which is
    // then not shown.
    t.push_back(open("mnuNews", "frmNEWS", "D L H C S", kFormLoad, false));
    t.push_back(yearEndImport("mnuImport", "1"));
    t.push_back(open("MnuimportData", "IMPORTFRM", "S", {}, false));
    t.push_back(yearEndImport("mnuASSETYEAREND", "2"));
    t.push_back(yearEndImport("mnuUDFYEAREND", "3"));
    t.push_back(yearEndImport("mnuImportUserLocation", "4"));
    {
        FormOpening o = open("ExportDataToTALVINm", "EXPORTF", "H L S", kFormLoad, false);
        o.precheck = [](MAINF& main) {
            if (main.services().session()->setting(Setting::TalvinIntegrationRequiredYN).toUpper() != QLatin1String("Y")) {
                Messages::info(QStringLiteral("Please Configuration the Control Setting"));
                return false;
            }
            return true;
        };
        t.push_back(o);
    }
    t.push_back(open("YearEndLeaveProcessm", "LEAVEADJ", "L Sm", {QStringLiteral("FormLoadEvent")}, false));
    t.push_back(open("mnuTemplates", "frmTEMPLATES", "L S", kFormLoad, false));
    return t;
}

} // namespace

const std::vector<FormOpening>& formOpenings()
{
    static const std::vector<FormOpening> openings = buildOpenings();
    return openings;
}

const FormOpening* formOpening(const QString& item)
{
    for (const FormOpening& o : formOpenings())
        if (o.item == item)
            return &o;
    return nullptr;
}

} // namespace zorv
