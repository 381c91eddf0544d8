#include "statutory/memberforms.h"
#include "foundation/context/sqllists.h"
#include "foundation/context/wagesmonth.h"
#include "security/userrights.h"
#include "statutory/form3a.h"
#include "statutory/returnfiles.h"


namespace zorv::returns {

namespace {

const QString kSep = QStringLiteral("#~#");

QString dmy(const QVariant& v)
{
    const QDate d = db::toDate(v);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString printName(const QSqlRecord& r)
{
    return db::recordText(r, "EMP_NAMEP").toUpper();
}

void appendLocations(const payroll::PayrollContext& ctx, const QList<int>& locations, QString& sql, db::Params& params)
{
    if (!locations.isEmpty()) {
        sql += QStringLiteral(" AND EMP.LOCATION IN (%1)").arg(payroll::placeholders(locations.size()));
        for (int id : locations)
            params << id;
    }
    sql += payroll::userLocationFilter(ctx, params);
}

// Refuses the file when any member lacks one of the dates.
void requireDates(const std::vector<QSqlRecord>& rows, const QList<std::pair<const char*, QString>>& dates)
{
    QStringList missing;
    for (const QSqlRecord& r : rows) {
        QStringList what;
        for (const auto& [column, caption] : dates)
            if (!db::toDate(r.value(QLatin1String(column))).isValid())
                what << caption;
        if (!what.isEmpty())
            missing << QStringLiteral("%1 %2 (%3)").arg(db::recordText(r, "EMP_CODE"), db::recordText(r, "EMP_NAME"),
                                                         what.join(QStringLiteral(", ")));
    }
    if (!missing.isEmpty())
        throw ReturnsError(QStringLiteral("No line is written: dates are missing for\n") + missing.join(QLatin1Char('\n')));
}

ReturnFileResult writeMemberFile(const payroll::PayrollContext& ctx, const MemberFormRequest& request, const QString& prefix,
                                 const std::function<QStringList()>& lines)
{
    ReturnFileResult res;
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, kEcrMenuItem, security::Right::Print)) {
        res.message = security::rightRefusedText();
        return res;
    }
    QStringList out;
    try {
        out = lines();
    } catch (const ReturnsError& e) {
        res.message = e.text();
        return res;
    }
    // A month without a member to list gives an empty file.
    const QString code = companyFileCode(ctx.companyCode);
    const QString path = returnFilePath(ctx, prefix, code, request.runDate);
    writeFilesTogether({{path, textFileContent(out)}});
    res.outcome = ReturnFileResult::Outcome::Written;
    res.files = {path};
    res.members = int(out.size());
    res.message = successText(path);
    return res;
}

} // namespace

QString Return_Leaving_Reason_Code(const QString& reason)
{
    static const std::pair<const char*, const char*> codes[] = {{"RETIREMENT", "R"},
                                                                 {"SUPERANNUATION", "S"},
                                                                 {"DEATH IN SERVICE", "D"},
                                                                 {"PERMANENT DISABLEMENT", "P"},
                                                                 {"CESSATION", "C"}};
    for (const auto& [text, code] : codes)
        if (reason == QLatin1String(text))
            return QLatin1String(code);
    return {};
}

QString Remove_Special_Characters(const QString& text)
{
    static const QString special = QStringLiteral("!@#$%^&*{}[]\"_+<>?");
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!special.contains(c))
            out += c;
    return out;
}

QString form5Relation(const QString& gender, const QString& maritalStatus)
{
    const QString g = gender.trimmed().toUpper(), m = maritalStatus.trimmed().toUpper();
    const bool husband = g == QLatin1String("F") &&
                         (m == QLatin1String("M") || m == QLatin1String("W") || m == QLatin1String("R"));
    return husband ? QStringLiteral("H") : QStringLiteral("F");
}

QStringList form5Lines(const payroll::PayrollContext& ctx, const MemberFormRequest& request)
{
    const QDate first = monthFirst(ctx.monthStart), last = monthLast(ctx.monthStart);
    QString sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.EMP_NAMEP, EMP.FATHER, EMP.DOB, EMP.GENDER, EMP.PF_DATE, EMP.BANK_AC_NO, "
        "BANK.ADDRESS AS BANK_ADDRESS, BANK.BANK_NAME AS BANK_NAME_TEXT, EMP.ADDRESS, CITY.FIELD_NAME AS CITY_NAME, "
        "LOCATION.LOCATION AS LOCATION_NAME, STATE.STATE AS STATE_NAME, EMP.PIN_NO, EMP.PHONE, EMP.MARITAL_STATUS, EMP.PF_NO "
        "FROM EMP INNER JOIN ATT ON ATT.EMP_ID = EMP.EMP_ID INNER JOIN ALLMST DESIG ON DESIG.ID = EMP.DESIG "
        "LEFT JOIN BANK ON BANK.ID = EMP.BANK_NAME LEFT JOIN ALLMST CITY ON CITY.ID = EMP.CITY "
        "LEFT JOIN LOCATION ON LOCATION.ID = EMP.LOCATION LEFT JOIN STATE ON STATE.ID = LOCATION.STATE "
        "WHERE ATT.ID > 0");
    db::Params params;
    sql += payroll::wagesMonthFilter(QStringLiteral("ATT"), first, last, params);
    ReturnDojQuery(ctx).appendTo(sql, params);
    ReturnPFApplicableQuery(ctx, QStringLiteral("EMP")).appendTo(sql, params);
    appendLocations(ctx, request.locations, sql, params);
    sql += QStringLiteral(" ORDER BY EMP.DOJ, EMP.EMP_NAME");
    const std::vector<QSqlRecord> rows = ctx.db.rows(sql, params);
    requireDates(rows, {{"DOB", QStringLiteral("date of birth")}, {"PF_DATE", QStringLiteral("PF joining date")}});
    const QString pfCode = rows.empty() ? QString() : establishmentPfCode(ctx, request.locations, QStringLiteral("Form 5"));
    const QString month = (request.returnMonth.isValid() ? request.returnMonth : ctx.monthStart).toString(QStringLiteral("MMyyyy"));
    QStringList lines;
    for (const QSqlRecord& r : rows) {
        const QString address = Remove_Special_Characters(db::recordText(r, "ADDRESS"));
        const QString gender = db::recordText(r, "GENDER");
        lines << QStringList{memberNumber(pfCode, db::recordText(r, "PF_NO")),
                             printName(r),
                             db::recordText(r, "FATHER"),
                             dmy(r.value(QStringLiteral("DOB"))),
                             gender,
                             QStringLiteral("N"),
                             month,
                             dmy(r.value(QStringLiteral("PF_DATE"))),
                             dmy(r.value(QStringLiteral("PF_DATE"))),
                             db::recordText(r, "BANK_AC_NO"),
                             db::recordText(r, "BANK_ADDRESS"),
                             db::recordText(r, "BANK_NAME_TEXT"),
                             address.left(85),
                             address.mid(85, 200),
                             db::recordText(r, "CITY_NAME"),
                             db::recordText(r, "LOCATION_NAME"),
                             db::recordText(r, "STATE_NAME"),
                             db::recordText(r, "PIN_NO"),
                             QStringLiteral("N"),
                             QStringLiteral("0"),
                             db::recordText(r, "PHONE"),
                             form5Relation(gender, db::recordText(r, "MARITAL_STATUS")),
                             db::recordText(r, "MARITAL_STATUS")}
                     .join(kSep);
    }
    return lines;
}

QStringList form10Lines(const payroll::PayrollContext& ctx, const MemberFormRequest& request)
{
    const QDate leaving = monthFirst(ctx.monthStart).addMonths(-1);
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.EMP_NAMEP, EMP.PF_NO, EMP.DOB, EMP.GENDER, EMP.DOR, "
                                 "EMP.REASON_FOR_LEAVING, EMP.FATHER FROM EMP INNER JOIN ALLMST DESIG ON DESIG.ID = EMP.DESIG "
                                 "WHERE EMP.DOR >= ? AND EMP.DOR <= ?");
    db::Params params{leaving, monthLast(leaving)};
    // A PF line, the employee-month and its PF row in the month of leaving; in the first month
    // of the year that month is read from the previous company-year. Without one, the user is
    // told and this year's database is read.
    PreviousYear previous = request.previous;
    if (ctx.fyStart.isValid() && leaving < ctx.fyStart && !previous.isOpen()) {
        if (request.tell)
            request.tell(QStringLiteral("Please Define Previous Year Database Code In Controls Then Try To Print This Report..."));
        previous.db = ctx.db;
    }
    ReturnPFApplicableQueryPreviousMonth(ctx, QStringLiteral("EMP"), previous).appendTo(sql, params);
    appendLocations(ctx, request.locations, sql, params);
    sql += QStringLiteral(" ORDER BY EMP.DOR, EMP.EMP_NAME");
    // A leaver without a date of birth has his line with that field empty.
    const std::vector<QSqlRecord> rows = ctx.db.rows(sql, params);
    const QString pfCode = rows.empty() ? QString() : establishmentPfCode(ctx, request.locations, QStringLiteral("Form 10"));
    const QString month = (request.returnMonth.isValid() ? request.returnMonth : ctx.monthStart).toString(QStringLiteral("MMyyyy"));
    QStringList lines;
    for (const QSqlRecord& r : rows) {
        const QString dor = dmy(r.value(QStringLiteral("DOR")));
        lines << QStringList{memberNumber(pfCode, db::recordText(r, "PF_NO")),
                             printName(r),
                             month,
                             dmy(r.value(QStringLiteral("DOB"))),
                             db::recordText(r, "GENDER"),
                             dor,
                             dor,
                             Return_Leaving_Reason_Code(db::recordText(r, "REASON_FOR_LEAVING")),
                             db::recordText(r, "FATHER")}
                     .join(kSep);
    }
    return lines;
}

ReturnFileResult FORM5(const payroll::PayrollContext& ctx, const MemberFormRequest& request)
{
    return writeMemberFile(ctx, request, QStringLiteral("FORM5_"), [&] { return form5Lines(ctx, request); });
}

ReturnFileResult FORM10(const payroll::PayrollContext& ctx, const MemberFormRequest& request)
{
    return writeMemberFile(ctx, request, QStringLiteral("FORM10_"), [&] { return form10Lines(ctx, request); });
}

} // namespace zorv::returns
