/*
 * Builds the yearly PF card file: a header with totals, then twelve lines for each member from
 * March to February. form3ALines picks the members from the open year's database, and readMonths
 * fills their months, from that database for April to February and from the previous year's for
 * March. FORM3A checks the right, writes the lines and works the member count back from their
 * number. memberNumber, plainNumber and establishmentPfCode settle how codes and amounts are
 * written; Form 12A shares the last two.
 */
#include "statutory/form3a.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "foundation/context/wagesmonth.h"
#include "foundation/money/money.h"
#include "foundation/statutory/statutorytables.h"
#include "payroll/engine/pfesirecord.h"
#include "security/userrights.h"
#include "statutory/returnfiles.h"

#include <QHash>
#include <QLocale>
#include <map>
#include <set>

namespace zorv::returns {

namespace {

// The sums of one wage month. An employee can have several rows for the same month, such as a
// settlement row moved into a later one, so readMonths adds to these fields and they must start at
// 0.
struct MonthFigures {
    double wages = 0, pension = 0, lop = 0, employee = 0, employer = 0, fpf = 0;
};

// The months are keyed by their first day and kept in date order by the map. A member whose map
// stays empty gets no lines in the file.
struct Member {
    int id = 0;
    QString name, printName, pfNo;
    std::map<QDate, MonthFigures> months;
};

// The PF figures of each employee-month of [first, last] in `db` for the employees `ids`.
void readMonths(const db::Database& db, const QString& headPf, const QDate& first, const QDate& last, const QList<int>& ids,
                QHash<int, Member>& members)
{
    // Without ids there is nothing to look for, and the IN list of the query would have no
    // content.
    if (ids.isEmpty())
        return;
    // Each employee-month under the month of its wages: a row moved into a later month with a
    // settlement row is of the month it came from.
    db::Params params{headPf, headPf};
    // Fills the parameters in the order of the text: the two heads, the filter on the lines, then
    // the filter on the rows. Swapping these two calls would bind dates to the wrong places.
    const QString lines = payroll::wagesMonthFilter(QStringLiteral("ATTS"), first, last, params);
    const QString rows = payroll::wagesMonthFilter(QStringLiteral("ATT"), first, last, params);
    // The four-argument arg() replaces all markers in one pass, so the "%1" given for %4 survives
    // as the place for each chunk's ids. P is an inner join over every salary line: a row without
    // lines is skipped, while one with lines but no PF line still makes a month, of zero PF wages.
    const QString sql = QStringLiteral(
        "SELECT ATT.EMP_ID, %1, ATT.LOP, P.PF_BASIC, P.PF, PF_ESI.PENSION_BASIC_EMPLOYER, PF_ESI.EPF_AMT, PF_ESI.FPF_AMT "
        "FROM ATT INNER JOIN PF_ESI ON PF_ESI.ATT_ID = ATT.ID "
        "INNER JOIN (SELECT ATTS.EMP_ID, ATTS.MONTH, "
        "SUM(CASE WHEN ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) THEN ATTS.ON_AMT ELSE 0 END) AS PF_BASIC, "
        "SUM(CASE WHEN ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) THEN ATTS.PAMOUNT ELSE 0 END) AS PF "
        "FROM ATTS WHERE ATTS.ID > 0%2 GROUP BY ATTS.EMP_ID, ATTS.MONTH) P "
        "ON P.EMP_ID = ATT.EMP_ID AND P.MONTH = ATT.MONTH "
        "WHERE ATT.ID > 0%3 AND ATT.EMP_ID IN (%4)")
                            .arg(payroll::wagesMonthColumn(QStringLiteral("ATT")), lines, rows, QStringLiteral("%1"));
    payroll::forIdChunks(db, sql, ids, params, [&](const QSqlRecord& r) {
        // Uses find, since operator[] would add a nameless member for an unknown id. Rows of the
        // previous year's database are matched to the open year's members by the same EMP_ID.
        auto it = members.find(r.value(0).toInt());
        if (it == members.end())
            return;
        // Brought to the first day of the month so that the key equals the dates stepped through
        // in form3ALines, where ceilings and missing months are looked up by it.
        MonthFigures& m = it->months[monthFirst(db::toDate(r.value(1)))];
        m.lop += r.value(2).toDouble();
        m.wages += r.value(3).toDouble();
        m.employee += r.value(4).toDouble();
        m.pension += r.value(5).toDouble();
        m.employer += r.value(6).toDouble();
        m.fpf += r.value(7).toDouble();
    });
}

} // namespace

// Both tests work on the trimmed number, but text that is not a plain number is appended as
// stored. With the code "AB", "45" gives "AB0000045", "ab0000045" is returned unchanged, "12/7"
// gives "AB12/7", and 123456789 keeps all nine digits. The code must not be empty in the first
// test, because every number begins with an empty text and would go unpadded.
QString memberNumber(const QString& pfCode, const QString& pfNo)
{
    // The master's PF number may already be the whole member id.
    if (!pfCode.isEmpty() && pfNo.trimmed().startsWith(pfCode, Qt::CaseInsensitive))
        return pfNo.trimmed();
    bool numeric = false;
    const qlonglong n = pfNo.trimmed().toLongLong(&numeric);
    return pfCode + (numeric && n >= 0 ? QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')) : pfNo);
}

QString plainNumber(double value)
{
    // Negative zero also compares equal to 0, so it is written without a minus sign.
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits hide the binary remainder of a sum, so 0.1 + 0.2 is written as
    // 0.3, and 1500.0 as 1500. The format turns to an exponent from 1e15 upwards.
    return QString::number(value, 'g', 15);
}

QString establishmentPfCode(const payroll::PayrollContext& ctx, const QList<int>& locations, const QString& form, bool forMembers)
{
    // With two or more locations picked, or none, no single location's code can stand for the
    // file, so the setting is used. A location with a blank code falls through to it as well.
    if (locations.size() == 1) {
        const QString own = ctx.db.scalar(QStringLiteral("SELECT LOCATION_PF_NO FROM LOCATION WHERE ID = ?"), {locations.first()})
                                .toString()
                                .trimmed();
        if (!own.isEmpty())
            return own;
    }
    const QString code = ctx.settings.text(Setting::PFCode).trimmed();
    // A file whose lines begin with a blank code is refused by the portal, or worse, taken as
    // another establishment's: the operator is told where the code is kept instead.
    if (code.isEmpty() && forMembers)
        throw ReturnsError(QStringLiteral("The setting \"PF Code\" is empty, so %1 would carry no establishment code. Enter the "
                                          "code in Utility > Controls (PF Module), or the location's \"PF No.\" in the location "
                                          "master when one location is picked, and write the file again.")
                               .arg(form));
    return code;
}

QStringList form3ALines(const payroll::PayrollContext& ctx, const Form3ARequest& request, QStringList* notes)
{
    if (!ctx.fyStart.isValid() || !ctx.fyEnd.isValid())
        throw ReturnsError(QStringLiteral("No financial year is open."));
    const QDate first = ctx.fyStart.addMonths(-1);                 // March of the previous company-year
    const QDate last = monthLast(monthFirst(ctx.fyEnd).addMonths(-1)); // February
    const statutory::Loaded pf = statutory::load(QStringLiteral("pf"));
    if (notes && !pf.message.isEmpty())
        *notes << pf.message;
    // All twelve ceilings are fetched before the rebuild and the queries, so a gap in the table
    // stops the run before any row is changed.
    QHash<QDate, double> ceilings;
    for (QDate m = first; m <= last; m = m.addMonths(1)) {
        const auto c = pf.table.weightedOver(QStringLiteral("epf_wage_ceiling"), m, monthLast(m));
        if (!c)
            throw ReturnsError(QStringLiteral("No PF wage ceiling is in force for %1.")
                                   .arg(QLocale(QLocale::English).toString(m, QStringLiteral("MMMM yyyy"))));
        ceilings.insert(m, *c);
    }

    // The empty date stands in place of the single month Form 12A passes. The previous year's
    // database is not handed over, so its March rows are read as they stand.
    if (request.refreshPfEsi) {
        tellRebuild(rebuildPfEsi(ctx, {}), request.rebuildTold, notes);
    }

    // The members: a PF line anywhere in the open year, of the picked and allotted locations.
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_NAME, EMP.EMP_NAMEP, EMP.PF_NO FROM EMP WHERE 1 = 1");
    db::Params params;
    // Each filter appends its condition and its parameters together; keep the calls in this order
    // so that values and question marks stay paired.
    ReturnPFApplicableQueryYear(ctx, QStringLiteral("EMP")).appendTo(sql, params);
    if (!request.locations.isEmpty()) {
        sql += QStringLiteral(" AND EMP.LOCATION IN (%1)").arg(payroll::placeholders(request.locations.size()));
        for (int id : request.locations)
            params << id;
    }
    sql += payroll::userLocationFilter(ctx, params);
    QHash<int, Member> members;
    QList<int> ids;
    for (const QSqlRecord& r : ctx.db.rows(sql, params)) {
        Member m;
        m.id = r.value(0).toInt();
        m.name = r.value(1).toString();
        m.printName = r.value(2).toString();
        m.pfNo = r.value(3).toString();
        members.insert(m.id, m);
        ids << m.id;
    }
    // Starts at April, while March comes from the other database below. The two ranges must not
    // overlap, as readMonths adds up and would count a month twice. Someone with March wages who
    // is not among the open year's members is not in ids and so is not read.
    readMonths(ctx.db, ctx.headPF, ctx.fyStart, last, ids, members);
    if (request.previous.isOpen())
        readMonths(request.previous.db, ctx.headPF, first, monthLast(first), ids, members);
    else if (notes)
        *notes << QStringLiteral("March %1 is not read: no previous year's company was chosen.").arg(first.year());

    // Members with a month in the period, in order of employee id.
    std::set<int> order;
    // QHash has no fixed order, so the ids go through a sorted set to give the same line order on
    // each run.
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        if (!it->months.empty())
            order.insert(it.key());
    // The header of a year without members carries the code as it stands, blank or not.
    const QString pfCode = establishmentPfCode(ctx, request.locations, QStringLiteral("Form 3A"), !order.empty());
    const QString rate = ctx.settings.text(Setting::PFPercent);
    double wages = 0, employee = 0, employer = 0, fpf = 0;
    QHash<int, double> yearWages;
    for (int id : order)
        for (const auto& [month, f] : members[id].months) {
            // The header totals and each member's year total come from the same pass. They include
            // March when it was read.
            wages += f.wages;
            employee += f.employee;
            employer += f.employer;
            fpf += f.fpf;
            yearWages[id] += f.wages;
        }
    const bool any = !order.empty();
    QStringList lines;
    lines << QStringList{pfCode,
                         QString::number(order.size()),
                         ctx.fyStart.toString(QStringLiteral("MMyyyy")),
                         any ? plainNumber(wages) : QString(),
                         any ? plainNumber(employee) : QString(),
                         any ? plainNumber(employer) : QString(),
                         any ? plainNumber(fpf) : QString(),
                         QStringLiteral("0"),
                         QStringLiteral("0"),
                         QStringLiteral("0")}
                 .join(QStringLiteral("#~#"));
    const QStringList zeros5(5, QStringLiteral("0"));
    // A member's lines come in two groups: first the months found, then the rest. With rows for
    // March and June, the order is March, June, April, May, July and so on.
    for (int id : order) {
        const Member& m = members[id];
        const QString number = memberNumber(pfCode, m.pfNo);
        const QString total = plainNumber(yearWages.value(id));
        for (const auto& [month, f] : m.months) {
            // Strictly above: with a ceiling of 15000, wages of 15000 give N and 15001 gives Y.
            const QString above = f.wages > ceilings.value(month) ? QStringLiteral("Y") : QStringLiteral("N");
            lines << (QStringList{number, month.toString(QStringLiteral("MMyyyy")), QStringLiteral("0"), QStringLiteral("0"), QString(),
                                  plainNumber(f.wages), plainNumber(f.pension), plainNumber(money::rupees(f.lop)),
                                  plainNumber(f.employee), plainNumber(f.employer), plainNumber(f.fpf), QStringLiteral("Y"),
                                  QString(), QString(), QString(), above, above, QString(), rate, QString(), QStringLiteral("1"),
                                  m.name, total}
                      + zeros5)
                         .join(QStringLiteral("#~#"));
        }
        // The months without wages complete the member's twelve lines, in month order.
        for (QDate month = first; month <= last; month = month.addMonths(1)) {
            if (m.months.count(month))
                continue;
            // Must keep the same 28 fields as the line written for a month with figures. Zero
            // wages cannot pass a ceiling, so both flags are N.
            lines << (QStringList{number, month.toString(QStringLiteral("MMyyyy")), QStringLiteral("0"), QStringLiteral("0"), QString()}
                      + QStringList(6, QStringLiteral("0"))
                      + QStringList{QStringLiteral("Y"), QString(), QString(), QString(), QStringLiteral("N"), QStringLiteral("N"),
                                    QString(), rate, QString(), QStringLiteral("1"), m.printName.toUpper(), total}
                      + zeros5)
                         .join(QStringLiteral("#~#"));
        }
    }
    return lines;
}

ReturnFileResult FORM3A(const payroll::PayrollContext& ctx, const Form3ARequest& request)
{
    ReturnFileResult res;
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, kEcrMenuItem, security::Right::Print)) {
        res.message = security::rightRefusedText();
        return res;
    }
    const QStringList lines = form3ALines(ctx, request, &res.notes);
    const QString code = companyFileCode(ctx.companyCode);
    const QString path = returnFilePath(ctx, QStringLiteral("FORM3A_"), code, request.runDate);
    writeFilesTogether({{path, textFileContent(lines)}});
    res.outcome = ReturnFileResult::Outcome::Written;
    res.files = {path};
    // Leaves out the header and relies on exactly twelve lines for each member: 25 lines make 2
    // members. A change in the number of lines must be followed here.
    res.members = int((lines.size() - 1) / 12);
    res.message = successText(path);
    return res;
}

} // namespace zorv::returns
