#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace zorv {
class MAINF;
}

// The report menu items of the main window: each selects a report option on the reports form,
// offers the criteria that report reads and opens the form with a title.
namespace zorv::reports {

enum class MonthList { Enabled, Disabled, Hidden };

// Rows of the employee-level criteria, in the order a request offers them.
namespace Row {
inline const QString Employee = QStringLiteral("EMP");
inline const QString Current = QStringLiteral("CURRENT");
inline const QString Sheet = QStringLiteral("SHEET");
inline const QString Heads = QStringLiteral("REIMB");
inline const QString Udf = QStringLiteral("UDF");
inline const QString PreviousYearLeavers = QStringLiteral("PRVDOR");
inline const QString Leave = QStringLiteral("LEAVE");
inline const QString NonPrintable = QStringLiteral("NONPRINT");
inline const QString CostCentre = QStringLiteral("COST");
inline const QString HraAnnexure = QStringLiteral("HRA");
inline const QString State = QStringLiteral("STATE");
inline const QString Resigned = QStringLiteral("RESIGNED");
} // namespace Row

struct ReportMenuRequest {
    QString item;                 // menu item name
    QString caption;              // menu caption (the title unless `title` is set)
    QString option;               // report option
    MonthList month = MonthList::Enabled;
    QStringList rows;             // employee-level criteria placed, in order, and shown
    QStringList keeps;            // of `rows`, those placed but left shown or hidden as found
    QStringList hides;            // employee-level criteria hidden; any other stays as found
    bool payment = false;         // bank and payment mode placed above the employee criteria
    bool hidesPayment = false;    // bank and payment mode hidden (else left as found)
    bool criteria = true;         // location, city, grade, department, designation and basis offered
    bool location = true;         // the location picker (outside the criteria frame)
    bool period = false;          // From and To dates
    bool cheque = false;          // the copy list and the frame "Cheque Details" (challans)
    bool hold = false;            // held / stopped / both
    bool excel = false;           // the Excel button shown
    bool hidesExcel = false;      // the Excel button hidden (else left as found)
    bool guarded = false;         // the toolbar is locked while the request runs
    QString title;                // a title other than the caption
    QString headsCaption;         // caption of the head picker when it is not "Reimbursement/Perks"
    QString resignedCaption;      // caption of the resigned check box when it is not "Resigned Employees Only"
    QString employeeCaption;      // caption of the employee picker when it is not "Select Employees"
    bool invalidArrear = false;   // "Invalid Arear Allocated" shown
    bool partAB = false;          // the Form 16 part choice shown
    bool printOption = false;     // the print-option frame of Form 16 and Form 12BA shown
    bool form12baCaptions = false; // the frame and its options captioned for Form 12BA
    bool headSelection = false;   // "Select EDPS Heads" shown
    bool returnFiles = false;     // the PF return-file buttons shown in the criteria's place, Preview hidden
    QStringList clientBranches;   // setting 60 words that show the award and extra-working buttons
};

// Every request of the report menus, in menu order.
const std::vector<ReportMenuRequest>& reportMenuRequests();
const ReportMenuRequest* reportMenuRequest(const QString& item);

// Registers the menu handlers of the requests whose report can run, the slips' builders, and
// installs the built-in templates. Builders of other subsystems must be registered before.
void registerReportForms();

// Runs a request: arranges the reports form for it and shows it (Open_Report_Form).
void runReportRequest(MAINF* main, const ReportMenuRequest& request);

} // namespace zorv::reports
