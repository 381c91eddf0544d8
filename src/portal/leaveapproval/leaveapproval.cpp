#include "portal/leaveapproval/leaveapproval.h"

#include "foundation/context/monthlock.h"
#include "foundation/context/settingnumbers.h"
#include "payroll/leave/leaveledger.h"
#include "payroll/inputs/monthguard.h"
#include "platform/db/dberror.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookwriter.h"

#include <QDir>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlRecord>
#include <map>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace zorv::portal {

namespace {

const char* const kShownDate = "dd/MM/yyyy";

QDate firstOf(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

QDate lastOf(const QDate& d)
{
    return firstOf(d).addDays(d.daysInMonth() - 1);
}

bool sameMonth(const QDate& a, const QDate& b)
{
    return a.isValid() && b.isValid() && a.year() == b.year() && a.month() == b.month();
}

QString statusCondition(LeaveView view)
{
    switch (view) {
    case LeaveView::Approved: return QStringLiteral(" AND LEAVE_LOG.APPROVED IN (1, 4)");
    case LeaveView::Pending: return QStringLiteral(" AND COALESCE(LEAVE_LOG.APPROVED, 0) = 0");
    case LeaveView::Rejected: return QStringLiteral(" AND LEAVE_LOG.APPROVED IN (2, 5)");
    }
    return {};
}

// Thrown inside the posting when a day changed on the portal after the list was read.
struct ChangedMeanwhile {};

struct CompanyEmployee {
    QString name;
    int location = 0;
};

} // namespace

double LeaveApplicationRow::dayCount() const
{
    double sum = 0;
    for (const LeaveDay& d : days)
        sum += d.hours;
    return sum;
}

bool isDayFraction(double hours)
{
    return std::isfinite(hours) && hours > 0 && hours <= 1;
}

QString leaveDayCode(const QString& leaveHead, double hours, const QString& reason)
{
    QString prefix;
    if (reason.toUpper() == QLatin1String("LATE"))
        prefix = QStringLiteral("LT/");
    if (hours == 0.5)
        prefix += QStringLiteral("H/");
    return prefix + leaveHead.toUpper();
}

LeaveApprovalModel::LeaveApprovalModel(QObject* parent) : QAbstractTableModel(parent) {}

void LeaveApprovalModel::load(const payroll::PayrollContext& ctx, const db::Database& portal)
{
    beginResetModel();
    m_ctx = ctx;
    m_portal = portal;
    m_code = ctx.settings.text(Setting::CompanyCodeToPrintWithEmployeeCode).trimmed();
    if (m_code.isNull())
        m_code = QStringLiteral("");   // bound as an empty text, never as null
    m_months.clear();
    m_rows.clear();
    m_listed = false;
    m_refreshed = false;
    m_month = QDate();
    endResetModel();
    // Every applied day of the company, of any year, names its month; the list then reads that
    // month of the open financial year.
    std::map<QDate, bool> seen;
    for (const QSqlRecord& r : m_portal.rows(QStringLiteral("SELECT DISTINCT LEAVEDET_LOG.DATE FROM LEAVEDET_LOG INNER JOIN LEAVE_LOG "
                                                            "ON LEAVE_LOG.ID = LEAVEDET_LOG.LEAVELOG_ID WHERE LEAVE_LOG.COMPANY_CODE = ?"),
                                             {m_code})) {
        const QDate d = db::toDate(r.value(0));
        if (!d.isValid())
            continue;
        const int year = d.month() >= ctx.fyStart.month() ? ctx.fyStart.year() : ctx.fyStart.year() + 1;
        seen[QDate(year, d.month(), 1)] = true;
    }
    const QLocale english(QLocale::English);
    for (const auto& [month, _] : seen)
        m_months.push_back({month, english.toString(month, QStringLiteral("MMMM"))});
}

void LeaveApprovalModel::refresh(LeaveView view, const QDate& month, bool showDownloaded)
{
    m_view = view;
    m_month = month.isValid() ? firstOf(month) : QDate();
    m_showDownloaded = showDownloaded;
    m_refreshed = true;
    reread();
}

void LeaveApprovalModel::reread()
{
    std::vector<LeaveApplicationRow> rows;
    m_listed = m_month.isValid();
    if (m_listed) {
        // The company's employees: the allotted locations and the heads of department's names.
        QHash<qint64, CompanyEmployee> staff;
        for (const QSqlRecord& r : m_ctx.db.rows(QStringLiteral("SELECT EMP_ID, EMP_NAME, LOCATION FROM EMP")))
            staff.insert(r.value(0).toLongLong(), {r.value(1).toString(), r.value(2).toInt()});
        const bool restricted = !m_ctx.userLocations.isEmpty();

        QString sql = QStringLiteral(
            "SELECT LEAVE_LOG.ID, LEAVE_LOG.EMP_ID, LEAVE_LOG.DOC_DATE, LEAVE_LOG.START_DATE, LEAVE_LOG.END_DATE, LEAVE_LOG.REASON, "
            "COALESCE(LEAVE_LOG.APPROVED, 0), LEAVEDET_LOG.ID, LEAVEDET_LOG.LEAVE_ID, LEAVEDET_LOG.DATE, LEAVEDET_LOG.HOURS, "
            "LEAVEDET_LOG.REASON, EMP.EMP_CODE, EMP.EMP_NAME, EMP.DESIG_NAME, EMP.SUPERVISOR_ID, COMPANY.COMPANY_NAME, "
            "MASTER_LEAVE.LEAVE_NAME "
            "FROM LEAVE_LOG INNER JOIN LEAVEDET_LOG ON LEAVEDET_LOG.LEAVELOG_ID = LEAVE_LOG.ID "
            "INNER JOIN EMP ON EMP.EMP_ID = LEAVE_LOG.EMP_ID AND EMP.COMPANY_CODE = LEAVE_LOG.COMPANY_CODE "
            "INNER JOIN COMPANY ON COMPANY.COMPANY_CODE = LEAVE_LOG.COMPANY_CODE "
            "INNER JOIN MASTER_LEAVE ON MASTER_LEAVE.ID = LEAVE_LOG.LEAVE_ID AND MASTER_LEAVE.COMPANY_CODE = LEAVE_LOG.COMPANY_CODE "
            "WHERE LEAVE_LOG.COMPANY_CODE = ? AND COALESCE(LEAVE_LOG.ISDELETED, 0) = 0 AND COALESCE(LEAVEDET_LOG.ISDELETED, 0) = 0 "
            "AND LEAVEDET_LOG.DATE >= ? AND LEAVEDET_LOG.DATE <= ? AND LEAVEDET_LOG.DATE >= ? AND LEAVEDET_LOG.DATE <= ?");
        sql += statusCondition(m_view);
        if (!m_showDownloaded)
            sql += QStringLiteral(" AND COALESCE(LEAVEDET_LOG.STATUS, 0) = 0");
        sql += QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_NAME, LEAVE_LOG.START_DATE, LEAVE_LOG.ID, LEAVEDET_LOG.DATE, LEAVEDET_LOG.ID");
        const db::Params params{m_code, db::dateParam(m_month), db::dateParam(lastOf(m_month)), db::dateParam(m_ctx.fyStart),
                                db::dateParam(m_ctx.fyEnd)};

        std::map<std::pair<qint64, qint64>, size_t> index;   // (application, leave head) -> row
        for (const QSqlRecord& r : m_portal.rows(sql, params)) {
            const qint64 empId = r.value(1).toLongLong();
            const auto who = staff.constFind(empId);
            if (restricted && (who == staff.constEnd() || !m_ctx.locationAllowed(who->location)))
                continue;
            const std::pair<qint64, qint64> key{r.value(0).toLongLong(), r.value(8).toLongLong()};
            auto it = index.find(key);
            if (it == index.end()) {
                LeaveApplicationRow row;
                row.applicationId = key.first;
                row.empId = empId;
                row.issueDate = db::toDate(r.value(2));
                row.startDate = db::toDate(r.value(3));
                row.endDate = db::toDate(r.value(4));
                row.reason = r.value(5).toString();
                row.status = r.value(6).toInt();
                row.leaveHeadId = key.second;
                row.empCode = r.value(12).toString();
                row.empName = r.value(13).toString();
                row.designation = r.value(14).toString();
                const qint64 hod = r.value(15).toLongLong();
                if (hod > 0)
                    row.hod = staff.value(hod).name;
                row.entity = r.value(16).toString();
                row.leaveHead = r.value(17).toString();
                row.approvedTick = row.status == kLeaveApproved;
                row.rejectTick = row.status == kLeaveRejected;
                it = index.emplace(key, rows.size()).first;
                rows.push_back(row);
            }
            rows[it->second].days.push_back({r.value(7).toLongLong(), db::toDate(r.value(9)), r.value(10).toDouble(), r.value(11).toString()});
        }
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// The month is the login's salary month, into which the posting books: a list of another month
// would book that month's days into this one.
bool LeaveApprovalModel::canPost() const
{
    const bool month = m_months.empty() || (m_listed && !m_showDownloaded && sameMonth(m_month, m_ctx.monthStart));
    return m_refreshed && m_view == LeaveView::Approved && month;
}

bool LeaveApprovalModel::canDecide() const
{
    const bool month = m_months.empty() || (m_listed && !m_showDownloaded && sameMonth(m_month, m_ctx.monthStart));
    return m_refreshed && m_view != LeaveView::Approved && month;
}

QString LeaveApprovalModel::lockRefusal(payroll::MonthWrite& lock) const
{
    return leave::lockLeaveMonth(m_ctx, m_ctx.monthStart, lock);
}

LeaveDecisionResult LeaveApprovalModel::uploadDecisions(const PortalRights& rights)
{
    LeaveDecisionResult result;
    if (!rights.edit) {
        result.refusedForRights = true;
        return result;
    }
    if (!canDecide())
        return result;
    // Each application is written by itself: a failure keeps those written before it.
    for (const LeaveApplicationRow& row : m_rows) {
        if (row.status != kLeavePending && row.status != kLeaveApproved && row.status != kLeaveRejected)
            continue;
        const int status = row.approvedTick ? kLeaveApproved : row.rejectTick ? kLeaveRejected : kLeavePending;
        if (m_portal.execute(QStringLiteral("UPDATE LEAVE_LOG SET APPROVED = ? WHERE ID = ? AND COMPANY_CODE = ?"),
                             {status, row.applicationId, m_code}) == 0)
            continue;   // no longer on the portal
        if (status == kLeaveApproved)
            ++result.approved;
        else if (status == kLeaveRejected)
            ++result.rejected;
        else
            ++result.pending;
    }
    reread();
    return result;
}

LeavePostingResult LeaveApprovalModel::postApproved(const PortalRights& rights)
{
    LeavePostingResult result;
    if (!rights.add) {
        result.refusedForRights = true;
        return result;
    }
    if (!canPost()) {
        result.refusal = QStringLiteral("Approved leave is posted from the Approved list of the salary month.");
        return result;
    }
    payroll::MonthWrite lock;
    result.refusal = lockRefusal(lock);
    if (!result.refusal.isEmpty())
        return result;
    // The list as the portal holds it now: what was decided or posted meanwhile is not posted twice.
    reread();
    if (m_rows.empty())
        return result;   // nothing to post: the run ends as after a posting

    const db::Database& db = m_ctx.db;
    const QDate first = m_ctx.monthStart;
    const QDate last = lastOf(first);

    // The employees in list order, each with his rows.
    std::vector<qint64> order;
    std::map<qint64, std::vector<const LeaveApplicationRow*>> byEmployee;
    for (const LeaveApplicationRow& row : m_rows) {
        if (!byEmployee.count(row.empId))
            order.push_back(row.empId);
        byEmployee[row.empId].push_back(&row);
    }

    struct HeadDays {
        double days = 0;
        std::vector<const LeaveApplicationRow*> rows;
    };
    struct Accepted {
        qint64 empId = 0;
        bool hasMonth = false;
        std::map<qint64, HeadDays> heads;
    };
    std::vector<Accepted> accepted;
    for (qint64 empId : order) {
        const auto& rows = byEmployee[empId];
        auto refuse = [&](const QString& reason) { result.refused.push_back({empId, rows.front()->empCode, reason}); };
        const auto emp = db.row(QStringLiteral("SELECT LOCATION FROM EMP WHERE EMP_ID = ?"), {empId});
        if (!emp) {
            refuse(QStringLiteral("Not an employee of this company."));
            continue;
        }
        if (!m_ctx.locationAllowed(emp->value(0).toInt())) {
            refuse(QStringLiteral("The employee's location is not allotted to you."));
            continue;
        }
        const auto month = db.row(QStringLiteral("SELECT CHEQUE_NO1, CHEQUE_NO2, CHEQUE_NO3, CHEQUE_DATE1, CHEQUE_DATE2, "
                                                 "CHEQUE_DATE3 FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                                  {empId, db::dateParam(first), db::dateParam(last)});
        Accepted a;
        a.empId = empId;
        a.hasMonth = month.has_value();
        if (month) {
            bool paid = false;
            for (int k = 0; k <= 2; ++k)
                paid = paid || !month->value(k).toString().trimmed().isEmpty() || db::toDate(month->value(k + 3)).isValid();
            if (paid) {
                refuse(QStringLiteral("The salary of the month is paid."));
                continue;
            }
        }
        for (const LeaveApplicationRow* row : rows) {
            // The portal's fraction of each day is taken only when it is one: more than nothing
            // and at most a whole day. An application with any other day is left out whole.
            const auto wrong = std::find_if(row->days.begin(), row->days.end(), [](const LeaveDay& d) { return !isDayFraction(d.hours); });
            if (wrong != row->days.end()) {
                refuse(QStringLiteral("Leave application %1: the day %2 reads %3 of a day; a day is more than 0 and at most 1. "
                                      "The application is not posted.")
                           .arg(row->applicationId)
                           .arg(wrong->date.toString(QStringLiteral("dd/MM/yyyy")), QString::number(wrong->hours, 'g', 6)));
                continue;
            }
            HeadDays& h = a.heads[row->leaveHeadId];
            h.days += row->dayCount();
            h.rows.push_back(row);
        }
        if (a.heads.empty())
            continue;
        // The days are booked as applied, whatever the balance left.
        QString problem;
        for (const auto& [headId, h] : a.heads) {
            if (!db.row(QStringLiteral("SELECT ID FROM LEAVEMST WHERE ID = ?"), {headId})) {
                problem = QStringLiteral("The leave head %1 is not a leave head of this company.").arg(h.rows.front()->leaveHead);
                break;
            }
        }
        if (!problem.isEmpty()) {
            refuse(problem);
            continue;
        }
        accepted.push_back(std::move(a));
    }
    if (accepted.empty()) {
        reread();
        return result;
    }

    std::vector<qint64> dayIds;   // portal days marked downloaded, for putting them back
    {
        db::Transaction companyTx(db);
        db::Transaction portalTx(m_portal);
        std::vector<qint64> recompute;
        try {
            for (const Accepted& a : accepted) {
                for (const auto& [headId, h] : a.heads) {
                    const leave::LedgerQuantities q = leave::ledgerQuantities(leave::kTaken, h.days);
                    // One row per employee, head and month: a later posting of the month adds to
                    // it. A row a leave screen keeps is not added to, so that the month's reset,
                    // which takes back the posting's rows, leaves no portal day booked there.
                    const QVariant own = db.scalar(QStringLiteral("SELECT ID FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = ? AND DOC_DATE = ? "
                                                                  "AND LEAVE_HEAD_ID = ? AND ATTENDYN = ? ORDER BY ID"),
                                                   {a.empId, leave::kTaken, db::dateParam(first), headId, int(leave::TakenBy::PortalPosting)});
                    qint64 tranId = own.toLongLong();
                    if (own.isValid() && !own.isNull())
                        db.exec(QStringLiteral("UPDATE LEAVETRAN SET QTY = QTY + ?, AQTY = AQTY + ? WHERE ID = ?"), {q.qty, q.aqty, tranId});
                    else
                        tranId = db.insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY, ATTENDYN) "
                                                          "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                           {a.empId, leave::kTaken, db::dateParam(first), headId, q.qty, q.aqty,
                                            int(leave::TakenBy::PortalPosting)});
                    result.days += h.days;
                    for (const LeaveApplicationRow* row : h.rows) {
                        // The register takes the code for every day of the application the
                        // register holds, in any month, as the portal has it.
                        for (const QSqlRecord& d : m_portal.rows(QStringLiteral("SELECT DATE, HOURS, REASON FROM LEAVEDET_LOG "
                                                                                "WHERE LEAVELOG_ID = ? ORDER BY DATE, ID"),
                                                                 {row->applicationId}))
                            result.registerDays += db.execute(QStringLiteral("UPDATE ATTOT SET LINK_TYPE = ?, REMARK = ? WHERE EMP_ID = ? AND MONTH = ?"),
                                                              {leaveDayCode(row->leaveHead, d.value(1).toDouble(), d.value(2).toString()),
                                                               QStringLiteral("ESS"), a.empId, db::dateParam(db::toDate(d.value(0)))});
                        for (const LeaveDay& day : row->days) {
                            const int marked = m_portal.execute(
                                QStringLiteral("UPDATE LEAVEDET_LOG SET STATUS = 1, POSTED_TRAN_ID = ? WHERE ID = ? AND COALESCE(STATUS, 0) = 0 "
                                               "AND COALESCE(ISDELETED, 0) = 0 AND LEAVELOG_ID IN (SELECT ID FROM LEAVE_LOG WHERE COMPANY_CODE = ? "
                                               "AND APPROVED IN (1, 4) AND COALESCE(ISDELETED, 0) = 0)"),
                                {tranId, day.id, m_code});
                            if (marked != 1)
                                throw ChangedMeanwhile{};
                            dayIds.push_back(day.id);
                        }
                        ++result.applications;
                    }
                }
                if (leave::setMonthLossOfPay(db, a.empId, first))
                    recompute.push_back(a.empId);
                else
                    result.notRecomputed << a.empId;
            }
        } catch (const ChangedMeanwhile&) {
            LeavePostingResult changed;
            changed.refusal = QStringLiteral("The applications changed on the portal meanwhile: nothing was posted. Refresh the list and post again.");
            return changed;   // both transactions roll back
        }
        result.problems = payroll::inputs::recomputeMonth(m_ctx, recompute).problems;
        result.employees = int(accepted.size());
        portalTx.commit();
        try {
            companyTx.commit();
        } catch (const db::DbError&) {
            // The company half failed: put the portal's days back as not downloaded.
            db::Transaction undo(m_portal);
            for (qint64 id : dayIds)
                m_portal.execute(QStringLiteral("UPDATE LEAVEDET_LOG SET STATUS = 0, POSTED_TRAN_ID = 0 WHERE ID = ? "
                                                "AND LEAVELOG_ID IN (SELECT ID FROM LEAVE_LOG WHERE COMPANY_CODE = ?)"),
                                 {id, m_code});
            undo.commit();
            throw;
        }
    }
    reread();
    return result;
}

LeaveResetResult LeaveApprovalModel::resetMonth(const PortalRights& rights)
{
    LeaveResetResult result;
    if (!rights.del) {
        result.refusedForRights = true;
        return result;
    }
    payroll::MonthWrite lock;
    result.refusal = lockRefusal(lock);
    if (!result.refusal.isEmpty())
        return result;

    const db::Database& db = m_ctx.db;
    const QDate first = m_ctx.monthStart;
    const QDate last = lastOf(first);

    // The ledger rows that the month's downloaded days were booked into.
    QSet<qint64> linked;
    for (const QSqlRecord& r : m_portal.rows(QStringLiteral("SELECT DISTINCT LEAVEDET_LOG.POSTED_TRAN_ID FROM LEAVEDET_LOG INNER JOIN LEAVE_LOG "
                                                            "ON LEAVE_LOG.ID = LEAVEDET_LOG.LEAVELOG_ID WHERE LEAVE_LOG.COMPANY_CODE = ? "
                                                            "AND LEAVEDET_LOG.STATUS = 1 AND LEAVEDET_LOG.POSTED_TRAN_ID > 0 "
                                                            "AND LEAVEDET_LOG.DATE >= ? AND LEAVEDET_LOG.DATE <= ?"),
                                             {m_code, db::dateParam(first), db::dateParam(last)}))
        linked.insert(r.value(0).toLongLong());
    // Of those, the rows that are still the posting's own (a leave screen that saved the month
    // since owns its row, and the days stay booked there).
    std::vector<std::pair<qint64, qint64>> posted;   // (LEAVETRAN.ID, EMP_ID)
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EMP_ID FROM LEAVETRAN WHERE DOC_TYPE = ? AND ATTENDYN = ? "
                                                      "AND DOC_DATE >= ? AND DOC_DATE <= ? ORDER BY ID"),
                                       {leave::kTaken, int(leave::TakenBy::PortalPosting), db::dateParam(first), db::dateParam(last)})) {
        const qint64 id = r.value(0).toLongLong();
        const qint64 emp = r.value(1).toLongLong();
        if (linked.contains(id) && leave::employeeAllowed(m_ctx, emp))
            posted.push_back({id, emp});
    }
    if (posted.empty())
        return result;

    std::vector<std::pair<qint64, qint64>> undone;   // (day, ledger row) listed again
    {
        db::Transaction companyTx(db);
        db::Transaction portalTx(m_portal);
        std::vector<qint64> employees;
        for (const auto& [id, emp] : posted) {
            for (const QSqlRecord& r : m_portal.rows(QStringLiteral("SELECT ID FROM LEAVEDET_LOG WHERE POSTED_TRAN_ID = ? AND STATUS = 1 "
                                                                    "AND LEAVELOG_ID IN (SELECT ID FROM LEAVE_LOG WHERE COMPANY_CODE = ?)"),
                                                     {id, m_code}))
                undone.push_back({r.value(0).toLongLong(), id});
            m_portal.execute(QStringLiteral("UPDATE LEAVEDET_LOG SET STATUS = 0, POSTED_TRAN_ID = 0 WHERE POSTED_TRAN_ID = ? AND STATUS = 1 "
                                            "AND LEAVELOG_ID IN (SELECT ID FROM LEAVE_LOG WHERE COMPANY_CODE = ?)"),
                             {id, m_code});
            db.execute(QStringLiteral("DELETE FROM LEAVETRAN WHERE ID = ?"), {id});
            ++result.ledgerRows;
            if (std::find(employees.begin(), employees.end(), emp) == employees.end())
                employees.push_back(emp);
        }
        std::vector<qint64> recompute;
        for (qint64 emp : employees)
            if (leave::setMonthLossOfPay(db, emp, first))
                recompute.push_back(emp);
        result.problems = payroll::inputs::recomputeMonth(m_ctx, recompute).problems;
        result.employees = int(recompute.size());
        result.days = int(undone.size());
        portalTx.commit();
        try {
            companyTx.commit();
        } catch (const db::DbError&) {
            // The company half failed: the days stay booked, so mark them downloaded again.
            db::Transaction undo(m_portal);
            for (const auto& [day, tran] : undone)
                m_portal.execute(QStringLiteral("UPDATE LEAVEDET_LOG SET STATUS = 1, POSTED_TRAN_ID = ? WHERE ID = ? "
                                                "AND LEAVELOG_ID IN (SELECT ID FROM LEAVE_LOG WHERE COMPANY_CODE = ?)"),
                                 {tran, day, m_code});
            undo.commit();
            throw;
        }
    }
    return result;
}

void registerLeaveApprovalTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        workbook::registerTemplate(kLeaveApprovalTemplate, [](workbook::WorkbookWriter& book) {
            workbook::Worksheet& s = book.addSheet(QStringLiteral("Leave Approval"));
            const QStringList headings{QStringLiteral("SrNo."),      QStringLiteral("Issue Date"), QStringLiteral("Start Date"),
                                       QStringLiteral("End Date"),   QStringLiteral("Emp.Code"),   QStringLiteral("Emp.Name"),
                                       QStringLiteral("Leave Head"), QStringLiteral("Days"),       QStringLiteral("Approved"),
                                       QStringLiteral("Reject"),     QStringLiteral("HOD")};
            for (int c = 0; c < headings.size(); ++c)
                s.setText(4, c + 1, headings[c]);
            s.setBold(workbook::CellRange{1, 1, 1, 1});
            s.setBold(workbook::CellRange{4, 1, 4, int(headings.size())});
            s.setBorders(workbook::CellRange{4, 1, 4, int(headings.size())});
            s.setColumnWidth(1, 7);
            s.setColumnWidth(2, 4, 13);
            s.setColumnWidth(5, 12);
            s.setColumnWidth(6, 30);
            s.setColumnWidth(7, 16);
            s.setColumnWidth(8, 10, 9);
            s.setColumnWidth(11, 30);
            s.freezePanes(4);
        });
    });
}

LeaveExportResult LeaveApprovalModel::exportWorkbook(const QString& printedName, const QString& address) const
{
    LeaveExportResult result;
    if (m_rows.empty())
        return result;
    registerLeaveApprovalTemplate();
    workbook::WorkbookWriter book = workbook::fromTemplate(kLeaveApprovalTemplate);
    workbook::Worksheet& s = book.sheetAt(0);
    const QString dateFormat = QStringLiteral("dd/mmm/yyyy");
    s.setText(1, 1, printedName);
    s.setText(2, 1, address);
    s.setDate(3, 1, m_ctx.monthStart);
    s.setNumberFormat(workbook::CellRange{3, 1, 3, 1}, dateFormat);
    int line = 0;
    for (const LeaveApplicationRow& row : m_rows) {
        ++line;
        const int r = 4 + line;
        s.setNumber(r, 1, line);
        const QDate dates[] = {row.issueDate, row.startDate, row.endDate};
        for (int k = 0; k < 3; ++k)
            if (dates[k].isValid())
                s.setDate(r, 2 + k, dates[k]);
        s.setText(r, 5, row.empCode);
        s.setText(r, 6, row.empName);
        s.setText(r, 7, row.leaveHead);
        s.setNumber(r, 8, row.dayCount());
        s.setText(r, 9, row.approvedTick ? QStringLiteral("Y") : QStringLiteral("N"));
        s.setText(r, 10, row.rejectTick ? QStringLiteral("Y") : QStringLiteral("N"));
        s.setText(r, 11, row.hod);
    }
    s.setNumberFormat(workbook::CellRange{5, 2, 4 + line, 4}, dateFormat);
    const QString stamp = QDate::currentDate().toString(QStringLiteral("ddMMyyyy"));
    // One workbook a day: a later export of the day replaces it.
    result.file = QDir(paths::userOutputFolder(m_ctx.userName)).filePath(QStringLiteral("EXPORT_LEAVE_APPR") + stamp + QStringLiteral(".XLSX"));
    book.save(result.file);
    paths::restrictToOwner(result.file);
    result.rows = line;
    return result;
}

// ---- the list as a table ----------------------------------------------------------------------

int LeaveApprovalModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LeaveApprovalModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LeaveApprovalModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const LeaveApplicationRow& r = m_rows[size_t(index.row())];
    const int column = index.column();
    if (role == Qt::CheckStateRole && (column == Approved || column == Reject)) {
        // Status 4 and 5 are the portal's own: listed, but with neither box.
        if (r.status != kLeavePending && r.status != kLeaveApproved && r.status != kLeaveRejected)
            return {};
        const bool ticked = column == Approved ? r.approvedTick : r.rejectTick;
        return ticked ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::TextAlignmentRole) {
        if (column == EndDate || column == Days)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const auto date = [&](const QDate& d) -> QVariant {
        if (role == Qt::EditRole)
            return d;
        return d.isValid() ? d.toString(QLatin1String(kShownDate)) : QString();
    };
    switch (column) {
    case SrNo: return QStringLiteral("%1").arg(index.row() + 1, 2, 10, QLatin1Char('0'));
    case IssueDate: return date(r.issueDate);
    case StartDate: return date(r.startDate);
    case EndDate: return date(r.endDate);
    case EmpCode: return r.empCode;
    case EmpName: return r.empName;
    case Entity: return r.entity;
    case Designation: return r.designation;
    case LeaveHead: return r.leaveHead;
    case Days: return role == Qt::EditRole ? QVariant(r.dayCount()) : QVariant(leave::numberText(r.dayCount()));
    case View: return r.applicationId;
    case EdpsId: return r.leaveHeadId;
    case EmpId: return r.empId;
    case Hod: return r.hod;
    case Reason: return r.reason;
    default: return {};
    }
}

QVariant LeaveApprovalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const captions[ColumnCount] = {"SrNo.", "Issue Date", "Start Date", "End Date", "Emp.Code", "Emp.Name",
                                                      "Entity", "Designation", "Leave Head", "Eligibility", "Days", "Approved",
                                                      "Reject", "Status", "View", "EDPS_ID", "", "HOD", "HOD", ""};
    if (section < 0 || section >= ColumnCount)
        return {};
    return QString::fromLatin1(captions[section]);
}

Qt::ItemFlags LeaveApprovalModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if ((index.column() == Approved || index.column() == Reject) && m_view == LeaveView::Pending)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool LeaveApprovalModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || role != Qt::CheckStateRole)
        return false;
    if ((index.column() != Approved && index.column() != Reject) || m_view != LeaveView::Pending)
        return false;
    LeaveApplicationRow& r = m_rows[size_t(index.row())];
    const bool ticked = value.toInt() == Qt::Checked;
    // The two boxes exclude each other.
    if (index.column() == Approved) {
        r.approvedTick = ticked;
        if (ticked)
            r.rejectTick = false;
    } else {
        r.rejectTick = ticked;
        if (ticked)
            r.approvedTick = false;
    }
    Q_EMIT dataChanged(this->index(index.row(), Approved), this->index(index.row(), Reject), {Qt::CheckStateRole});
    return true;
}

} // namespace zorv::portal

#include "moc_leaveapproval.cpp"
