#pragma once
#include "foundation/context/monthlock.h"
#include "foundation/context/payrollcontext.h"
#include "platform/db/database.h"
#include "portal/portaldb/announcements.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// The leave applications that employees entered on the portal (LEAVE_LOG, one row per applied
// day in LEAVEDET_LOG): the list of one month by status, the operator's decisions written back
// to the portal, the posting of the approved days into the company's leave ledger and daily
// register with the employees' month recomputed, the month reset and the workbook export.
//
// Every portal statement is bound and limited to the portal company code; the list holds only
// employees of the user's allotted locations. The posting and the reset write the company database and the portal in
// one transaction each: the portal half is committed first, then the company half; should the
// company commit fail, the portal half is put back, so neither is left half done.
namespace zorv::portal {

enum class LeaveView { Approved, Pending, Rejected };

// LEAVE_LOG.APPROVED: 0 pending, 1 or 4 approved, 2 or 5 rejected. The screen writes 1 and 2.
inline constexpr int kLeavePending = 0;
inline constexpr int kLeaveApproved = 1;
inline constexpr int kLeaveRejected = 2;

// A month that has applied days: its first day within the open financial year and its caption,
// the month's full name ("June"): days of the same calendar month in any year give one month.
struct LeaveMonth {
    QDate month;
    QString caption;
};

// One applied day of a list row.
struct LeaveDay {
    qint64 id = 0;           // LEAVEDET_LOG.ID
    QDate date;
    double hours = 0;        // fraction of the day: 1 whole, 0.5 half
    QString reason;          // "LATE" in any case marks a late arrival
};

// One list row: an application and leave head with its listed days of the month.
struct LeaveApplicationRow {
    qint64 applicationId = 0;
    QDate issueDate;
    QDate startDate;
    QDate endDate;
    QString empCode;
    QString empName;
    QString entity;
    QString designation;
    QString leaveHead;
    qint64 leaveHeadId = 0;  // LEAVEDET_LOG.LEAVE_ID: the company's LEAVEMST.ID
    qint64 empId = 0;
    QString hod;             // the head of department's name
    QString reason;
    int status = 0;          // LEAVE_LOG.APPROVED as read
    bool approvedTick = false;
    bool rejectTick = false;
    std::vector<LeaveDay> days;
    double dayCount() const;
};

// True for a portal day's fraction that may be posted: more than 0 and at most 1.
bool isDayFraction(double hours);

// The day code written into the daily register: "LT/" for a late mark, "H/" for a half day,
// then the leave head's name in upper case.
QString leaveDayCode(const QString& leaveHead, double hours, const QString& reason);

struct LeaveDecisionResult {
    bool refusedForRights = false;
    QString refusal;          // the system's message when nothing could be written
    int approved = 0;         // applications written as approved
    int rejected = 0;
    int pending = 0;          // applications written back as pending (neither box ticked)
};

// One employee whose rows the posting left out, and why.
struct LeaveRefusal {
    qint64 empId = 0;
    QString empCode;
    QString reason;
};

struct LeavePostingResult {
    bool refusedForRights = false;
    QString refusal;                  // the whole posting refused (month locked, another month ...)
    int applications = 0;             // list rows posted
    int employees = 0;                // employees whose leave was booked
    double days = 0;                  // days booked
    int registerDays = 0;             // daily register rows that got their code
    std::vector<LeaveRefusal> refused; // employees left out, each with the reason
    QStringList problems;             // from the recompute (refused employees, PF/ESI, welfare fund)
    QList<qint64> notRecomputed;      // posted employees without an employee-month in the month
    bool posted() const { return refusal.isEmpty() && !refusedForRights && employees > 0; }
};

struct LeaveResetResult {
    bool refusedForRights = false;
    QString refusal;
    int ledgerRows = 0;   // posted TAKEN rows removed
    int days = 0;         // portal days listed again
    int employees = 0;    // employees recomputed
    QStringList problems;
};

struct LeaveExportResult {
    QString file;         // blank when the list is empty
    int rows = 0;
};

// The workbook template the export is laid out by.
inline const QString kLeaveApprovalTemplate = QStringLiteral("WKEXPORT_LEAVE_APPR.XLSX");

class LeaveApprovalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        SrNo, IssueDate, StartDate, EndDate, EmpCode, EmpName, Entity, Designation, LeaveHead, Eligibility,
        Days, Approved, Reject, Status, View, EdpsId, EmpId, Hod, Reason, Spare, ColumnCount
    };

    explicit LeaveApprovalModel(QObject* parent = nullptr);

    // Reads the months of the company's applied days (the portal company code is setting 12 of
    // ctx) and empties the list. Throws db::DbError.
    void load(const payroll::PayrollContext& ctx, const db::Database& portal);
    const std::vector<LeaveMonth>& months() const { return m_months; }

    // Reads the list of a month (year and month) for a view. Throws db::DbError.
    void refresh(LeaveView view, const QDate& month, bool showDownloaded);
    LeaveView view() const { return m_view; }
    QDate month() const { return m_month; }
    bool showDownloaded() const { return m_showDownloaded; }
    const std::vector<LeaveApplicationRow>& rows() const { return m_rows; }

    // What the list allows once read: posting in the Approved view, decisions in the Pending and
    // Rejected views; with months of applied days, both only for the salary month and without
    // the downloaded days (with none, the view alone decides).
    bool canPost() const;
    bool canDecide() const;

    // Writes the ticks of every listed row as the application's status, row by row: 1 for
    // Approved, else 2 for Reject, else 0. A row of the portal's own status 4 or 5, which shows no
    // box, is left as the portal holds it. Writes nothing where canDecide() is false. Needs the
    // edit right. Refreshes the list; a failure ends the loop (throws), the rows written before it
    // keeping their status, and leaves the list as it was.
    LeaveDecisionResult uploadDecisions(const PortalRights& rights);

    // Books the listed approved days of the salary month: per employee and leave head one TAKEN
    // row of the posting's own (ATTENDYN 2), the day code in each daily register row of the days,
    // the loss of pay of the month and the rerun of the month (engine, PF and ESI record, welfare
    // fund), and marks the days downloaded on the portal. Refused as a whole while the month may
    // not be written (locked, processed later, being processed); an employee whose salary is held
    // or paid is left out with the reason. Needs the add right. Refreshes the list.
    LeavePostingResult postApproved(const PortalRights& rights);

    // Removes the salary month's TAKEN rows that the posting made (and no other ledger row:
    // credits, hand-entered leave and rows a leave screen has taken over stay), lists their days
    // again on the portal and recomputes the employees. Asks nothing and leaves the list as it
    // stands. Needs the delete right.
    LeaveResetResult resetMonth(const PortalRights& rights);

    // Writes the list as shown into a new workbook in the user's private folder: A1 the printed
    // company name, A2 the address, A3 the salary month, headings in row 4, one line per row from
    // row 5. Nothing is written for an empty list. Throws workbook::WorkbookError.
    LeaveExportResult exportWorkbook(const QString& printedName, const QString& address) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void reread();
    QString lockRefusal(payroll::MonthWrite& lock) const;

    payroll::PayrollContext m_ctx;
    db::Database m_portal;
    QString m_code;
    std::vector<LeaveMonth> m_months;
    LeaveView m_view = LeaveView::Approved;
    QDate m_month;
    bool m_showDownloaded = false;
    bool m_listed = false;      // a month's list was read
    bool m_refreshed = false;   // the list was refreshed since the months were read
    std::vector<LeaveApplicationRow> m_rows;
};

// Registers the layout of the export's template with the workbook layer (once).
void registerLeaveApprovalTemplate();

} // namespace zorv::portal
