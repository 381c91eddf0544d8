#include "statutory/esi/esiupload.h"
#include "foundation/checks/insurancenumber.h"
#include "foundation/context/wagesmonth.h"
#include "foundation/money/money.h"
#include "payroll/engine/engine.h"
#include "payroll/engine/pfesirecord.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookwriter.h"
#include "reports/criteria.h"
#include "statutory/esi/esimembers.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlRecord>
#include <tuple>

namespace zorv::statutory::esi {

namespace {

QDate firstOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1); }

quint64 key(int empId, const QDate& month) { return (quint64(quint32(empId)) << 32) | quint32(firstOfMonth(month).toJulianDay()); }

// VPF_ESI with the employee-month, the employee and his names, for the employee-months that have
// their PF and ESI record. (PF_ESI is tested by a list of its ATT_IDs, read once: a join on a
// column without an index would read the table again for every row.)
const QString kUploadFrom = QStringLiteral(
    " FROM VPF_ESI VPF_ESI INNER JOIN ATT ATT ON ATT.ID = VPF_ESI.ATT_ID"
    " INNER JOIN EMP EMP ON EMP.EMP_ID = ATT.EMP_ID"
    " INNER JOIN VEMP VEMP ON VEMP.EMP_ID = EMP.EMP_ID"
    " WHERE VPF_ESI.EMP_ID > 0 AND ATT.ID IN (SELECT PF_ESI.ATT_ID FROM PF_ESI PF_ESI)");

// The month of an employee-month is that of its wages: a row moved into a later month with a
// settlement row keeps the month it came from.
const QString kUploadMonth = payroll::wagesMonthColumn(QStringLiteral("ATT"));

const QString kUploadColumns = QStringLiteral(
    "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAMEP, EMP.EMP_NAME, EMP.ESI_NO, ATT.PRINT_DAYS, %1, "
    "VPF_ESI.ESI_BASIC, EMP.DOR, EMP.REASON_FOR_LEAVING").arg(kUploadMonth);

EsiUploadRow baseRow(const QSqlRecord& r)
{
    EsiUploadRow row;
    row.empId = r.value(0).toInt();
    row.empCode = r.value(1).toString();
    QString printed = r.value(2).toString().trimmed();
    if (printed.isEmpty())
        printed = r.value(3).toString().trimmed();
    row.name = printed;
    row.ipName = ipName(printed);
    row.ipNumber = r.value(4).toString().trimmed();
    row.month = firstOfMonth(db::toDate(r.value(6)));
    return row;
}

QString monthName(const QDate& d) { return QLocale::c().toString(d, QStringLiteral("MMMM yyyy")); }

// Who the ESI scheme covers in a month. A contribution period (April to September, October to
// March) covers a member from the first month in it for which ESI was paid on his wages (or on
// an incentive) to its end; a member for whom ESI was paid in the period before stays covered
// from the start of the period until the month his coverage was ended. An employee with an
// ESIC line on which nothing was ever paid was never covered.
class EsiCoverageBook {
public:
    EsiCoverageBook(const payroll::PayrollContext& ctx, int esic, const QDate& firstMonth, const QDate& lastDay)
    {
        const QDate from = payroll::engine::esiContributionPeriodStart(firstOfMonth(firstMonth)).addMonths(-6);
        // ESI wages or the employee's ESI on the line (the employer's share goes with the wages).
        // Each line counts for the month of its wages.
        db::Params range{esic};
        const QString paid = QStringLiteral("SELECT L.EMP_ID, %1 FROM %2 L WHERE L.EDPS_ID = ?%3 AND (COALESCE(L.ON_AMT, 0) <> 0 "
                                            "OR COALESCE(L.PAMOUNT, 0) <> 0)")
                                 .arg(payroll::wagesMonthColumn(QStringLiteral("L")), QStringLiteral("%1"),
                                      payroll::wagesMonthFilter(QStringLiteral("L"), from, lastDay, range));
        auto take = [this](const QSqlRecord& r) { m_paid.insert(key(r.value(0).toInt(), db::toDate(r.value(1)))); };
        for (const QSqlRecord& r : ctx.db.rows(paid.arg(QStringLiteral("ATTS")), range))
            take(r);
        // Months of the year before are kept in its copy.
        if (from < ctx.fyStart && ctx.db.tableExists(QStringLiteral("ATTS_PRV")))
            for (const QSqlRecord& r : ctx.db.rows(paid.arg(QStringLiteral("ATTS_PRV")), range))
                take(r);
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID, MONTH FROM COMM WHERE ESI_AMT > 0 AND MONTH >= ? "
                                                              "AND MONTH <= ?"),
                                               {db::dateParam(from), db::dateParam(lastDay)}))
            take(r);
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID, ESI_END_DATE FROM EMPS WHERE ESIYN = 1 AND EDPS_ID = ?"),
                                               {esic}))
            m_ended[r.value(0).toInt()].push_back(firstOfMonth(db::toDate(r.value(1))));
    }

    bool covered(int empId, const QDate& month) const
    {
        const QDate m = firstOfMonth(month);
        const QDate start = payroll::engine::esiContributionPeriodStart(m);
        if (paidBetween(empId, start, m))
            return true;
        if (!paidBetween(empId, start.addMonths(-6), start.addMonths(-1)))
            return false;
        for (const QDate& ended : m_ended.value(empId))
            if (ended.isValid() && ended >= start && ended < m)
                return false;
        return true;
    }

private:
    bool paidBetween(int empId, const QDate& first, const QDate& last) const
    {
        for (QDate d = first; d <= last; d = d.addMonths(1))
            if (m_paid.contains(key(empId, d)))
                return true;
        return false;
    }

    QSet<quint64> m_paid;
    QHash<int, QList<QDate>> m_ended;
};

} // namespace

bool needsLastWorkingDay(ReasonCode code)
{
    switch (code) {
    case ReasonCode::LeftService:
    case ReasonCode::Retired:
    case ReasonCode::OutOfCoverage:
    case ReasonCode::Expired:
    case ReasonCode::NonImplementedArea:
    case ReasonCode::Retrenchment:
        return true;
    default:
        return false;
    }
}

bool reasonAllowedIn(ReasonCode code, const QDate& wageMonth)
{
    if (code == ReasonCode::OutOfCoverage)
        return wageMonth.month() == 4 || wageMonth.month() == 10;
    return true;
}

ReasonCode leavingReason(const QString& reasonForLeaving)
{
    const QString reason = reasonForLeaving.trimmed().toUpper();
    if (reason == QLatin1String("RETIREMENT") || reason == QLatin1String("SUPERANNUATION"))
        return ReasonCode::Retired;
    if (reason == QLatin1String("DEATH IN SERVICE"))
        return ReasonCode::Expired;
    return ReasonCode::LeftService;
}

int wholeDays(double days)
{
    return int(money::round(days, 0, money::Rule::Up));
}

std::optional<QString> ipName(const QString& name)
{
    // Compatibility decomposition parts a letter from its accents, which are marks of their own.
    const QString decomposed = name.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.isMark())
            continue;
        if (c.isLetter()) {
            if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
                return std::nullopt;
            out += c;
        } else {
            out += QLatin1Char(' ');
        }
    }
    out = out.simplified();
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QString plainNumber(double value)
{
    QString text = QString::number(money::twoDecimals(value), 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString EsiUploadProblem::text() const
{
    return QStringLiteral("%1 %2: %3 %4").arg(empCode, name, field, reason);
}

std::vector<EsiUploadProblem> esiUploadProblems(const std::vector<EsiUploadRow>& rows)
{
    std::vector<EsiUploadProblem> out;
    QSet<QString> seen;
    auto add = [&](const EsiUploadRow& r, const QString& field, const QString& reason) {
        const QString key = QString::number(r.empId) + QLatin1Char('|') + field;
        if (seen.contains(key))
            return;
        seen.insert(key);
        out.push_back({r.empId, r.empCode, r.name, field, reason});
    };
    for (const EsiUploadRow& r : rows) {
        if (r.ipNumber.isEmpty())
            add(r, QStringLiteral("IP Number"), QStringLiteral("is blank (the member is not registered with the ESI Corporation)"));
        else if (!payroll::isEsiIpNumber(r.ipNumber))
            add(r, QStringLiteral("IP Number"), QStringLiteral("\"%1\" is not 10 digits").arg(r.ipNumber));
        if (!r.ipName)
            add(r, QStringLiteral("IP Name"),
                r.name.isEmpty() ? QStringLiteral("is blank")
                                 : QStringLiteral("\"%1\" cannot be written in the letters A to Z").arg(r.name));
    }
    return out;
}

const QStringList& esiUploadHeadings()
{
    static const QStringList headings{
        QStringLiteral("IP Number"),
        QStringLiteral("IP Name"),
        QStringLiteral("No of Days for which wages paid/payable during the month"),
        QStringLiteral("Total Monthly Wages"),
        QStringLiteral(" Reason Code for Zero workings days(numeric only; provide 0 for all other reasons)"),
        QStringLiteral(" Last Working Day( FormatDD-MM-YYYY)"),
    };
    return headings;
}

QString userWorkFolder(const payroll::PayrollContext& ctx)
{
    QString name;
    for (const QChar c : ctx.userName.trimmed())
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'))
            name += c;
    if (name.isEmpty())
        name = QStringLiteral("USER%1").arg(ctx.userId);
    paths::ownerOnlyFolder(QStringLiteral("PrintReport"));
    return paths::ownerOnlyFolder(QStringLiteral("PrintReport/") + name);
}

EsiUploadRun esiUploadRows(const payroll::PayrollContext& ctx, const reports::ReportRequest& request)
{
    EsiUploadRun run;
    const QDate from = request.fromDate;
    const QDate to = request.toDate;
    const QDate before = from.addMonths(-1);
    EsiPeriod period{EsiOutput::UploadWorkbook, {}, from, to};
    const SqlFragment users = reports::userLocationFilter(ctx);
    const int esic = esicHeadId(ctx);

    // Members whose ESI the ceiling check removed, by employee and the month it was removed from.
    QSet<quint64> removed;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID, ESI_END_DATE FROM EMPS WHERE ESIYN = 1 AND EDPS_ID = ? "
                                                          "AND ESI_END_DATE >= ? AND ESI_END_DATE <= ?"),
                                           {esic, db::dateParam(firstOfMonth(from)), db::dateParam(to)}))
        removed.insert(key(r.value(0).toInt(), db::toDate(r.value(1))));

    // Incentives that bore ESI count as wages of their own month.
    QHash<quint64, double> commission;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID, MONTH, SUM(COMMISSION) FROM COMM WHERE ESI_AMT > 0 "
                                                          "AND MONTH >= ? AND MONTH <= ? GROUP BY EMP_ID, MONTH"),
                                           {db::dateParam(firstOfMonth(from)), db::dateParam(to)}))
        commission[key(r.value(0).toInt(), db::toDate(r.value(1)))] += r.value(2).toDouble();

    // Only members the scheme covers are written (or questioned): an employee above the wage
    // ceiling keeps his ESIC line with nothing on it.
    const EsiCoverageBook coverage(ctx, esic, before, to);

    db::Params params;
    QString sql = kUploadColumns + kUploadFrom;
    sql += payroll::wagesMonthRows(ctx.db, QStringLiteral("VPF_ESI"), QStringLiteral("ATT"), firstMonthFrom(from), to, params);
    request.criteria.appendTo(sql, params);
    users.appendTo(sql, params);
    ReturnESIApplicableQuery(ctx, period).appendTo(sql, params);
    sql += QStringLiteral(" ORDER BY EMP.EMP_CODE, ") + kUploadMonth;
    for (const QSqlRecord& r : ctx.db.rows(sql, params)) {
        EsiUploadRow row = baseRow(r);
        if (!coverage.covered(row.empId, row.month))
            continue;
        row.days = wholeDays(r.value(5).toDouble());
        row.wages = r.value(7).toDouble() + commission.value(key(row.empId, row.month));
        if (money::twoDecimals(row.wages) == 0) {
            if (removed.contains(key(row.empId, row.month))) {
                if (reasonAllowedIn(ReasonCode::OutOfCoverage, row.month)) {
                    row.reason = ReasonCode::OutOfCoverage;
                    row.lastWorkingDay = row.month.addMonths(1).addDays(-1);
                } else {
                    row.reason = ReasonCode::WithoutReason;
                    run.notes << QStringLiteral("%1 %2: out of coverage is accepted only for April and October; "
                                                "written with code 0 for %3.")
                                     .arg(row.empCode, row.name, monthName(row.month));
                }
            } else {
                row.reason = ReasonCode::OnLeave;
            }
        }
        run.rows.push_back(row);
        ++run.members;
    }

    // Members of the month before the period who left in it.
    params.clear();
    sql = kUploadColumns + kUploadFrom;
    sql += payroll::wagesMonthRows(ctx.db, QStringLiteral("VPF_ESI"), QStringLiteral("ATT"), firstMonthFrom(before), from.addDays(-1), params);
    request.criteria.appendTo(sql, params);
    users.appendTo(sql, params);
    ReturnESIPrevMonthApplicableQuery(ctx, period).appendTo(sql, params);
    sql += QStringLiteral(" AND EMP.DOR >= ? AND EMP.DOR < ? ORDER BY EMP.EMP_CODE, ") + kUploadMonth;
    params << db::dateParam(before) << db::dateParam(from);
    for (const QSqlRecord& r : ctx.db.rows(sql, params)) {
        EsiUploadRow row = baseRow(r);
        if (!coverage.covered(row.empId, row.month))
            continue;
        row.reason = leavingReason(r.value(9).toString());
        row.lastWorkingDay = db::toDate(r.value(8));
        run.rows.push_back(row);
        ++run.leavers;
    }
    return run;
}

void writeEsiUploadWorkbook(const std::vector<EsiUploadRow>& rows, const QString& file)
{
    workbook::WorkbookWriter book;
    workbook::Worksheet& sheet = book.addSheet(QStringLiteral("Sheet1"));
    // The portal's template is an Excel 97-2003 sheet whose six columns are all of the text
    // format, the date too: every value goes in as text (a number would lose an IP number's
    // leading zeros, and a date cell would show in the reader's own format).
    workbook::CellStyle text;
    text.numberFormat = QStringLiteral("@");
    text.border = true;
    workbook::CellStyle head = text;
    head.bold = true;
    head.hAlign = workbook::HAlign::Left;
    head.vAlign = workbook::VAlign::Top;
    head.wrap = true;
    const QStringList& headings = esiUploadHeadings();
    for (int c = 0; c < headings.size(); ++c) {
        sheet.setText(1, c + 1, headings.at(c));
        sheet.setStyle(1, c + 1, head);
    }
    int r = 1;
    for (const EsiUploadRow& row : rows) {
        ++r;
        sheet.setText(r, 1, row.ipNumber);
        sheet.setText(r, 2, row.ipName.value_or(QString()));
        sheet.setText(r, 3, QString::number(row.days));
        sheet.setText(r, 4, plainNumber(row.wages));
        sheet.setText(r, 5, QString::number(int(row.reason)));
        if (needsLastWorkingDay(row.reason) && row.lastWorkingDay.isValid())
            sheet.setText(r, 6, row.lastWorkingDay.toString(QStringLiteral("dd/MM/yyyy")));
        for (int c = 1; c <= 6; ++c)
            sheet.setStyle(r, c, text);
    }
    sheet.setColumnWidth(1, 6, 15);
    book.saveXls(file);
}

EsiUploadRun EsiEreturn(const payroll::PayrollContext& ctx, const reports::ReportRequest& request, bool writeOthers)
{
    EsiUploadRun run;
    if (!request.fromDate.isValid()) {
        run.refusal = QStringLiteral("From Date Can't Be Blank...");
        run.control = QStringLiteral("MFDATE");
        return run;
    }
    if (!request.toDate.isValid()) {
        run.refusal = QStringLiteral("To Date Can't Be Blank...");
        run.control = QStringLiteral("MTDATE");
        return run;
    }
    // The upload carries no figure older than the salary lines: stale months are rebuilt first.
    if (const payroll::engine::PfEsiCurrent current = payroll::engine::makePfEsiCurrent(ctx, request.fromDate, request.toDate, true);
        !current.ok()) {
        run.refusal = current.refusal;
        return run;
    }
    // A period without rows still gives the workbook, its heading row alone.
    run = esiUploadRows(ctx, request);
    run.problems = esiUploadProblems(run.rows);
    if (!run.problems.empty()) {
        if (!writeOthers)
            return run;   // nothing is written until the members are mended or the operator says so
        QSet<int> faulty;
        for (const EsiUploadProblem& p : run.problems)
            faulty.insert(p.empId);
        std::vector<EsiUploadRow> kept;
        run.members = run.leavers = 0;
        for (const EsiUploadRow& r : run.rows) {
            if (faulty.contains(r.empId)) {
                ++run.leftOut;
                continue;
            }
            if (r.month >= firstOfMonth(request.fromDate))
                ++run.members;
            else
                ++run.leavers;
            kept.push_back(r);
        }
        run.rows = std::move(kept);
        if (run.rows.empty()) {
            run.refusal = QStringLiteral("No member's row can be written to the ESI upload.");
            return run;
        }
    }
    const QString folder = userWorkFolder(ctx);
    const QString stem = QStringLiteral("ESI_MC_") + QLocale::c().toString(request.fromDate, QStringLiteral("MMMyyyy")).toUpper()
        + QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    QString file = folder + stem + QStringLiteral(".xls");
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = folder + stem + QStringLiteral("_%1.xls").arg(n);
    writeEsiUploadWorkbook(run.rows, file);
    paths::restrictToOwner(file);
    run.file = file;
    return run;
}

} // namespace zorv::statutory::esi
