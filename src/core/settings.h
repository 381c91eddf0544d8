#pragma once
#include <QString>

namespace zorv {

// Numbers of the company settings, named after their catalogue names.
namespace Setting {
enum : int {
    PFPercent = 0,
    ESIPercent = 1,
    SurchargePercent = 2,
    EducationCessPercent = 3,
    SecondaryEducationCessPercent = 4,
    AverageWorkingDay = 5,
    MaximumPensionableAmountBeforeSEP2014 = 6,
    ESICOnMaximumSalary = 7,
    PFCode = 8,
    ESICode = 9,
    WeeklyOffDayName1 = 10,
    ArrearCalculatePreviousMonthExemption = 11,
    CompanyCodeToPrintWithEmployeeCode = 12,
    UpdateTDSAutomaticallyWhileProcessSalary = 13,
    SalaryRegisterColumnFormatReportFileName = 14,
    WeeklyOffDayName2 = 15,
    OverTimePayableHead = 16,
    LateDeductionHead = 17,
    DailyAttendanceRequiredYN = 18,
    MaintainLeaveRecordYN = 19,
    SalarySlipReportFileName = 20,
    PrintCompanyName = 21,
    TransportMealShiftAndOTAreApplied = 22,
    GSLIPercent = 23,
    ITRFillingDate = 24,
    UpdateLoanDeductionAutomaticallyWhileProcessSalary = 25,
    EmployerPFContributionEmployeePFContributionYN = 26,
    TalvinIntegrationRequiredYN = 27,
    OtherModuleLinkedMenuCaption = 28,
    OtherModuleLinkedMenuExeName = 29,
    PFOnMaximumSalaryBeforeSEP2014 = 30,
    WebSiteServerName = 31,
    WebSiteDatabaseName = 32,
    WebSiteDatabaseUserName = 33,
    WebSiteDatabasePassword = 34,
    WelFareFundEDPSName = 35,
    BonusQualifyingWagesMonthly = 36,
    BonusCalculatedOnMaximumMonthlyAmount = 37,
    BonusPercentage = 38,
    ReimbursementEntitlementLimitValidationTypeTANA = 39,
    ArrearCalculationAutomaticYN = 40,
    BankStatementReportFileNameFormat1 = 41,
    BankStatementReportFileNameFormat2 = 42,
    SalaryRegisterColumnFormatReportFileName2 = 43,
    SalaryRegisterColumnFormatReportFileName3 = 44,
    SalaryRegisterColumnFormatReportFileName4 = 45,
    SalarySlipUploadOnWebInHTMLFormatYN = 46,
    PreviousYearDatabaseShortName = 47,
    SMTPServerName = 48,
    FromEmailAddress = 49,
    MailSendThroughSMTPOption = 50,
    ComputationPDFFileNameGeneratedBySystem = 51,
    UploadSalarySlipPDFInEmployeeFolderYN = 52,
    FTPIP = 53,
    FTPUserName = 54,
    FTPPassword = 55,
    PDFResultFileNameForForm16 = 56,
    PDFResultFileNameForReimbursment = 57,
    PDFResultFileNameForSalarySlip = 58,
    PDFResultFileNameForComputation = 59,
    ReportsFolderName = 60,
    PFContributionToBeProportionateBasedDaysWorked = 61,
    HouseTaxProperty2LakhsLimitValidationRequired = 62,
    TMSOTButtonEnabledForPreviousMonthDDMMYYYY = 63,
    WeeklyOffShouldEffectInSalaryCalculation = 64,
    ExEmployerIncomeRequiredInForm16YN = 65,
    FTPPORT = 66,
    GeneratePDFFileWithNewMethodYN = 67,
    AllowManualDailyAttendanceYN = 68,
    PDFResultFileNameForForm12BA = 69,
    Calculate80CCDEmployersContributionManually = 70,
    PFOnMaximumSalary = 71,
    MaximumPensionableAmount = 72,
    MaximumChildAllowanceAmount = 73,
    MaximumChildrenForChileAllowance = 74,
    ComputationReportFileName = 75,
    ReimbursementInEstimationYN = 76,
    EmployeeMasterSortByAD = 77,
    ExtraTimeReportFormulaBasedYN = 78,
    TMSOTRateMultiplicationFactor = 79,
    TimeDurationForEachMailSec = 80,
    TMSOTDaysDivisionFactor = 81,
    SalaryRegisterBasedOnDORYN = 82,
    UserNameAsEmployeeCodeForESSPortalYN = 83,
    FFAtSalaryProcessYN = 84,
    SalaryCycleStartDateDDMMYYYY = 85,
    PresentDaysValidationRequiredYN = 86,
    PDFFolderName = 87,
    WorkingDaysAsPerAvgWorkingDaysForReportingYN = 88,
    StandardDeductionAsPerIncomeTax = 89,
    HealthAndEducationCessPercent = 90,
    DailyWorkingHoursForOvertime = 91,
    ShowEDPSAccountMappingYN = 92,
    Form16RequiredForNonTaxPayeeAlsoYN = 93,
    AssignPreviousMonthJoiningDaysAsArrearDaysYN = 94,
};
} // namespace Setting

// One entry of the settings catalogue.
struct SettingInfo {
    const char* name;
    const char* serial;
    const char* module;
};

// The catalogue entry of setting n (0 to 94); nullptr outside.
const SettingInfo* settingInfo(int n);
// The setting number of a catalogue name (exact match), -1 when none.
int settingNumberOf(const QString& name);

// Writes names, serials and modules of the catalogue into the context's settings table;
// never touches the values.
void Init_Control_Names();

// Loads the values of the open company's stored settings into the context and derives the rates
// and the printed company name. Values of a previous company are cleared first; a rate whose
// setting is missing or blank keeps its preset. Reports a failure with its description and
// returns false.
bool Load_Control_Settings();

// Makes the company's stored "CONTROLS" rows match the catalogue (the settings editor's load):
// one row per setting with its serial number and module, a new row with a blank value, stored
// values kept, rows of names no longer in the catalogue (and second rows of a name) deleted.
// One transaction; throws db::DbError.
void Rebuild_Control_Rows();

} // namespace zorv
