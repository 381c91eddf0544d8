#pragma once
#include "foundation/context/sqlfragment.h"
#include "foundation/context/payrollcontext.h"
#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// What the reports form hands to a report and what a report hands back for rendering. A report
// builder reads the request, may fill its own work tables, and returns the template, the SQL with
// its bound values and the typed formula values; the reports form renders, previews or prints it.
namespace zorv::reports {

struct ReportRequest {
    QString option;              // the report option picked on the reports form, e.g. "OSALARY_REGISTER"
    QDate month;                 // the report month (first day)
    QDate fromDate;              // period reports
    QDate toDate;
    SqlFragment criteria;        // the common criteria clause, user locations included, values bound
    SqlFragment locationOnly;    // the picked locations alone (headers and titles)
    QList<int> locationIds;      // picked locations (empty: none picked)
    QList<int> employeeIds;      // picked employees (empty: none picked)
    QList<int> headIds;          // picked heads
    QList<int> sheetNumbers;     // picked salary sheets
    bool showNonPrintableHeads = false;
    bool currentOnly = false;
    bool resignedOnly = false;
    bool hraAnnexure = false;
    QVariantMap answers;         // values typed or chosen for one report, by name (keys below)
    // A question a report asks while it is built (title, prompt, offered answer; nothing on
    // Cancel), a message it shows while it goes on, and a warning of its tax computation shown as
    // a critical box while the computation goes on. The reports form answers with its boxes;
    // unset, nothing is answered and nothing shown.
    std::function<std::optional<QString>(const QString& title, const QString& prompt, const QString& offered)> ask;
    std::function<void(const QString& text)> tell;
    std::function<void(const QString& text)> warn;
};

// Keys of ReportRequest::answers that the reports form fills for every report.
inline const QString kAnswerCompanyName = QStringLiteral("COMPANY_NAME");       // the name printed on reports
inline const QString kAnswerCompanyAddress = QStringLiteral("COMPANY_ADDRESS");
// The person responsible for deducting tax, his designation and his address lines joined by
// blanks (no address when a line is missing), from the company's log-on record.
inline const QString kAnswerResponsiblePerson = QStringLiteral("RESPONSIBLE_PERSON");
inline const QString kAnswerResponsibleDesignation = QStringLiteral("RESPONSIBLE_DESIGNATION");
inline const QString kAnswerResponsibleAddress = QStringLiteral("RESPONSIBLE_ADDRESS");
inline const QString kAnswerComputerName = QStringLiteral("COMPUTER_NAME");     // the workstation
inline const QString kAnswerTitle = QStringLiteral("TITLE");                    // the title of the request
// True when the picked employees are the whole selection (the employee filter of the tax run,
// the mail form, the portal upload), settled or not.
inline const QString kAnswerOnlyPickedEmployees = QStringLiteral("ONLY_PICKED_EMPLOYEES");
// Form 16: the date printed on it (dd/MM/yyyy; no answer: today) and whether Part B is printed alone.
inline const QString kAnswerForm16Date = QStringLiteral("FORM16_DATE");
inline const QString kAnswerForm16PartBOnly = QStringLiteral("FORM16_PART_B_ONLY");

// The copy of a challan ("Original", "Duplicate", ...) and the cheque that pays it (the cheque's
// date as a QDate; none when the box is empty).
inline const QString kAnswerCopy = QStringLiteral("COPY");
inline const QString kAnswerChequeBank = QStringLiteral("CHEQUE_BANK");
inline const QString kAnswerChequeNo = QStringLiteral("CHEQUE_NO");
inline const QString kAnswerChequeDate = QStringLiteral("CHEQUE_DATE");

struct ReportJob {
    QString templateName;        // REPORTS/<name>.json
    QString sql;
    db::Params params;
    QVariantMap formulas;        // typed values: company name, address, title, ...
    std::vector<std::pair<QString, SqlFragment>> subreports;   // subreport name, its SQL
    QStringList optionalSubreports;  // subreports a template (a client's layout) may leave out
    QString title;               // window and file title
    QString viewerCaption;       // the report window's caption; blank: "Report"
    QString notice;              // an information box shown before the report, which is shown all the same
    QString workTable;           // a work table the builder filled (WKSLIP, WKCOMPUTE, WKREMB) ...
    QString runId;               // ... with rows of this run key, deleted once the report is rendered
    bool unloadsCriteria = false;  // the reports form is unloaded once this report is shown
    // The pages that follow this report (a form's second page), each a report of its own shown
    // in a window of its own after this one. A page without SQL runs its template's own.
    std::vector<ReportJob> followingPages;
};

using ReportBuilder = std::function<ReportJob(const payroll::PayrollContext&, const ReportRequest&)>;

// The operator's input does not allow the report; `what()` is the message to show and
// `control()` names the box to put the focus on (may be empty).
class ReportInputError : public std::runtime_error {
public:
    ReportInputError(const QString& message, const QString& control = {})
        : std::runtime_error(message.toStdString()), m_control(control) {}
    QString message() const { return QString::fromStdString(what()); }
    QString control() const { return m_control; }

private:
    QString m_control;
};

} // namespace zorv::reports
