/*
 * Copies a company's payroll masters, employee log-ins and a few portal settings into the portal
 * database, with a routine behind each option name it registers. A routine reads the company
 * through ctx.payroll.db, writes through ctx.portal and keys its rows by ctx.portalCode, because
 * companies share the portal tables. Masters whose portal rows keep the source id are gathered as
 * MirrorRow lists and handed to mirror(); the others match rows on a key of their own. Writes run
 * inside inPortalTransaction, so additions, changes and removals are committed together, and
 * counts and messages come back in UploadOutcome.
 */
#include "portal/upload/tableuploads.h"
#include "portal/upload/uploadrun.h"

#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "platform/crypto/passwordhash.h"
#include "platform/db/rowreader.h"
#include "portal/portaldb/portallogins.h"
#include "portal/portaldb/portaltables.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace zorv::portal {

namespace {

// A value as the portal column of that type takes it: a null number is 0, a null text blank, a
// date a bound date (null when there is none).
QVariant portalValue(const QVariant& v, schema::ColumnType type)
{
    // The type comes from the portal's schema, not from the source value, so a number held as text
    // on the company's side is still bound as a number. Types without a case of their own fall to
    // the default and are bound as text.
    switch (type) {
    case schema::ColumnType::Int: return v.isNull() ? qint64(0) : v.toLongLong();
    case schema::ColumnType::Float: return v.isNull() ? 0.0 : v.toDouble();
    case schema::ColumnType::Date:
    case schema::ColumnType::DateTime: return db::dateParam(db::toDate(v));
    default: {
        const QString text = v.toString();
        // Qt binds a null QString as SQL NULL, so a null text is swapped for one that is not null
        // before it reaches the statement.
        return text.isNull() ? QString(QLatin1String("")) : text;
    }
    }
}

// Looks the column up in the portal's schema definition, not in the live database. An unknown
// table and an unknown column end in the same DbError, so a name missing from the schema stops an
// upload while its column types are being gathered, before a row of that table is written.
schema::ColumnType columnType(const QString& table, const QString& column)
{
    const schema::TableDef* t = findPortalTable(table);
    const schema::ColumnDef* c = t ? t->column(column) : nullptr;
    if (!c)
        throw db::DbError(QStringLiteral("The portal table %1 has no column %2").arg(table, column), table);
    return c->type;
}

// Puts each column name into the format and joins the results with commas. With the format "%1 =
// ?", the columns GRADE and SUBSIDY give "GRADE = ?, SUBSIDY = ?", the SET list of an UPDATE whose
// values must then be bound in the same column order.
QString joined(const QStringList& columns, const QString& format)
{
    QStringList parts;
    for (const QString& c : columns)
        parts << format.arg(c);
    return parts.join(QStringLiteral(", "));
}

// One source row of a mirrored master: its key, the values written on every upload and those
// written only when the portal row is added (the creation audit).
struct MirrorRow {
    qint64 id = 0;
    // Matched to MirrorTable::columns by position alone. A list that is too short gives null for
    // the columns left over, which portalValue then turns into 0, blank text or no date.
    db::Params values;
    db::Params insertOnly;
};

// Describes one portal table to mirror(): which columns to write, and what to do with the
// company's rows the source no longer has. The defaults make a full mirror with progress;
// uploadGrades turns both off.
struct MirrorTable {
    QString table;
    QStringList columns;            // written on every upload, in the order of MirrorRow::values
    QStringList insertOnlyColumns;  // written when the row is added
    // With this on, the source rows given to mirror() are taken as the complete list, so an empty
    // list removes every row of the company that mayRemove lets go.
    bool removeUnwritten = true;    // a mirror: the company's rows the run did not write are deleted
    // Which of the company's unwritten rows this run may delete (every one when empty): a user
    // with allotted locations removes only rows of his own locations.
    std::function<bool(qint64 id)> mayRemove;
    bool showProgress = true;       // each row moves the progress frame
};

// Writes the rows into the company's rows of the portal table, keyed by COMPANY_CODE and ID:
// a row found is overwritten, a missing one added; then (for a mirror) the company's rows that
// were not written are deleted. Inside the caller's transaction.
void mirror(const UploadContext& ctx, const MirrorTable& m, const std::vector<MirrorRow>& rows, UploadOutcome& out)
{
    const db::Database& portal = ctx.portal;
    QList<schema::ColumnType> types, insertTypes;
    // Resolved once per column before the loop, so that each row only converts its values, and a
    // column unknown to the schema fails before the first write.
    for (const QString& c : m.columns)
        types << columnType(m.table, c);
    for (const QString& c : m.insertOnlyColumns)
        insertTypes << columnType(m.table, c);

    // The ids the company had before this run. The set decides between UPDATE and INSERT, and
    // later serves as the list of candidates for removal, so it is not extended while rows are
    // written.
    QSet<qint64> present;
    QSqlQuery ids = portal.exec(QStringLiteral("SELECT ID FROM %1 WHERE COMPANY_CODE = ?").arg(m.table), {ctx.portalCode});
    while (ids.next())
        present.insert(ids.value(0).toLongLong());

    QSqlQuery update = portal.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE COMPANY_CODE = ? AND ID = ?")
                                          .arg(m.table, joined(m.columns, QStringLiteral("%1 = ?"))));
    // The order here is the binding order of the INSERT: company code, id, the columns of every
    // upload, then the insert-only ones. The UPDATE binds differently, with the code and id last,
    // because they stand in its WHERE clause.
    const QStringList all = QStringList{QStringLiteral("COMPANY_CODE"), QStringLiteral("ID")} + m.columns + m.insertOnlyColumns;
    QSqlQuery insert = portal.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(m.table, all.join(QStringLiteral(", ")), payroll::placeholders(all.size())));
    QSet<qint64> written;
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        const MirrorRow& r = rows[size_t(i)];
        db::Params values;
        for (int c = 0; c < m.columns.size(); ++c)
            values << portalValue(r.values.value(c), types[c]);
        // The check on written handles an id that occurs twice in the source: the second
        // occurrence overwrites the first instead of being added again. With 4 on the portal and
        // source ids 4, 9, 4, row 4 is updated, 9 is added, 4 is updated again, and written holds
        // two ids.
        if (present.contains(r.id) || written.contains(r.id)) {
            portal.run(update, values + db::Params{ctx.portalCode, r.id});
        } else {
            db::Params added{ctx.portalCode, r.id};
            added += values;
            for (int c = 0; c < m.insertOnlyColumns.size(); ++c)
                added << portalValue(r.insertOnly.value(c), insertTypes[c]);
            portal.run(insert, added);
        }
        written.insert(r.id);
        if (m.showProgress)
            ctx.step(i + 1, total);
    }
    // Counts distinct ids, not statements, and adds to the outcome rather than replacing it.
    out.written += written.size();
    if (!m.removeUnwritten)
        return;
    QSqlQuery remove = portal.prepare(QStringLiteral("DELETE FROM %1 WHERE COMPANY_CODE = ? AND ID = ?").arg(m.table));
    // Walks only the ids found before the run, so a row added just now is never a candidate. A row
    // that mayRemove refuses stays on the portal untouched and is not counted.
    for (qint64 id : std::as_const(present)) {
        if (written.contains(id) || (m.mayRemove && !m.mayRemove(id)))
            continue;
        portal.run(remove, {ctx.portalCode, id});
        ++out.removed;
    }
}

// Checks what every upload here depends on. The company code stands in the WHERE clause or the
// inserted values of the portal writes, so a blank one would put rows under no company; it is
// refused before a transaction is opened.
void requirePortal(const UploadContext& ctx)
{
    if (!ctx.portal.isOpen())
        throw db::DbError(QStringLiteral("The portal database is not open."), QStringLiteral("portal"));
    if (ctx.portalCode.trimmed().isEmpty())
        throw db::DbError(portalSettingRefusal(Setting::CompanyCodeToPrintWithEmployeeCode), QStringLiteral("portal"));
}

// Runs `work` in one transaction of the portal database.
UploadOutcome inPortalTransaction(const UploadContext& ctx, const std::function<void(UploadOutcome&)>& work)
{
    // Must come before the transaction is created, since that needs an open connection.
    requirePortal(ctx);
    UploadOutcome out;
    db::Transaction tx(ctx.portal);
    work(out);
    // Reached only when work returns normally. An exception from it passes this line by and goes
    // on to the caller, so neither the writes are committed nor the counts returned.
    tx.commit();
    return out;
}

// The log-on date is preferred so that the rows carry the date the user works under; the
// computer's date is used only when the context has no valid one.
QDate creationDate(const UploadContext& ctx)
{
    return ctx.loginDate.isValid() ? ctx.loginDate : QDate::currentDate();
}

// The audit columns every upload writes, on a row overwritten as on a new one: MODIFIEDBY and
// DELETEDBY, then CREATEDBY and CREATEDAT (the uploader and his log-on date). A row's ISDELETED is
// the portal's: an overwritten row keeps it, a new one takes the portal's default.
const QStringList kAuditColumns{QStringLiteral("MODIFIEDBY"), QStringLiteral("DELETEDBY")};
// Paired by position with the values of creation(), as kAuditColumns is with those of audit(). The
// masters append both lists to their columns in that order, so the two calls must follow the row's
// own values in the same order.
const QStringList kCreationColumns{QStringLiteral("CREATEDBY"), QStringLiteral("CREATEDAT")};

// The 0 fills DELETEDBY, so an overwritten row loses whatever was noted there, although its
// ISDELETED is left alone.
db::Params audit(const UploadContext& ctx)
{
    return {ctx.payroll.userId, 0};
}

db::Params creation(const UploadContext& ctx)
{
    return {ctx.payroll.userId, creationDate(ctx)};
}

// The company's locations this user may upload (every location when none is allotted).
bool locationAllotted(const UploadContext& ctx, qint64 id)
{
    return ctx.payroll.userLocations.isEmpty() || ctx.payroll.userLocations.contains(int(id));
}

// Returns a piece of SQL to append after an existing WHERE condition and adds its values to params
// in the same order. With allotted locations 3 and 7 and the column ID, it yields an IN condition
// with two placeholders and adds 3 and 7. Without allotted locations it returns nothing and leaves
// params as they were. It has to be called before params is passed to the query, and at the place
// where its placeholders fall in the statement.
QString locationCondition(const UploadContext& ctx, const QString& column, db::Params& params)
{
    if (ctx.payroll.userLocations.isEmpty())
        return {};
    for (int id : ctx.payroll.userLocations)
        params << id;
    return QStringLiteral(" AND %1 IN (%2)").arg(column, payroll::placeholders(ctx.payroll.userLocations.size()));
}

// Serves both as the SELECT list on the company's EDPS table and as the column list of the
// portal's, which is why EDPSHead needs no mapping. A name added here has to exist in both tables
// and in the portal's schema definition.
const QStringList kEdpsColumns{
    QStringLiteral("EDPS"), QStringLiteral("SALARY_TYPE"), QStringLiteral("E_D"), QStringLiteral("CAL_FREQ"),
    QStringLiteral("MONTH"), QStringLiteral("WORK_DAY"), QStringLiteral("ROUND_OFF"), QStringLiteral("PAYSLIP"),
    QStringLiteral("EXEMPTION"), QStringLiteral("EXEMPTION_AMT"), QStringLiteral("TAXABLE"), QStringLiteral("PF"),
    QStringLiteral("ESI"), QStringLiteral("LOP"), QStringLiteral("PTAX"), QStringLiteral("SRNO"), QStringLiteral("RESERVE"),
    QStringLiteral("ATT_COL_NO"), QStringLiteral("SLIP_GROUP_NO"), QStringLiteral("FIX_AMOUNT"), QStringLiteral("PA_ID"),
    QStringLiteral("NOT_INCOME_EXEMPTION"), QStringLiteral("ESTIMATEYN"), QStringLiteral("EDPS_NATURE"), QStringLiteral("OT"),
    QStringLiteral("GSLI"), QStringLiteral("NOTIONALYN"), QStringLiteral("PERK_ID"), QStringLiteral("REM"),
    QStringLiteral("REM_AMT"), QStringLiteral("TAX1"), QStringLiteral("BONUSYN")};

// The portal EMP columns of an employee and the company EMP (or VEMP) column each comes from;
// a blank source is worked out by the upload itself.
struct EmpColumn {
    const char* portal;
    const char* source;
};
// The order matters: EmployeeMasterExport reads entries 0, 1 and 3 by number as the code, the
// code's number and the name. Other computed entries are found by their portal name. An entry with
// a blank source takes no column of the SELECT, so a new one also needs a branch in the reading
// loop or an assignment after it, or it goes up as a null value.
const EmpColumn kEmpColumns[] = {
    {"EMP_CODE", "EMP.EMP_CODE"}, {"EMP_CODE_BASE", ""}, {"EMP_CODE_BASE2", "EMP.EMP_CODE"},
    {"EMP_NAME", "EMP.EMP_NAME"}, {"EMP_NAMEP", "EMP.EMP_NAMEP"}, {"PAN_NO", "EMP.PAN_NO"}, {"PHONE", "EMP.PHONE"},
    {"ADDRESS", "EMP.ADDRESS"}, {"FATHER", "EMP.FATHER"}, {"DOJ", "EMP.DOJ"}, {"DOB", "EMP.DOB"}, {"DOR", "EMP.DOR"},
    {"PYMT_MODE", "EMP.PYMT_MODE"}, {"BANK_AC_NO", "EMP.BANK_AC_NO"}, {"CITY_TYPE", "EMP.CITY_TYPE"},
    {"EMAIL", "EMP.EMAIL"}, {"GENDER", "EMP.GENDER"}, {"LOCATION", "VEMP.LOCATION_NAME"},
    {"DEPT_NAME", "VEMP.DEPT_NAME"}, {"DESIG_NAME", "VEMP.DESIG_NAME"}, {"BANK_NAME", "VEMP.BANK_NAME_NAME"},
    {"SUPERVISOR_ID", "EMP.HOD_EMP_ID"}, {"SUPERVISOR_ID2", "EMP.HOD_EMP_ID2"}, {"LOCATION_ID", "EMP.LOCATION"},
    {"GRADE_ID", "EMP.GRADE"}, {"FINANCEYN", "EMP.FINANCEYN"}, {"HRD_EMP_ID", "EMP.HRD_EMP_ID"}, {"PF_NO", "EMP.PF_NO"},
    {"ESI_NO", "EMP.ESI_NO"}, {"PF_DATE", "EMP.PF_DATE"}, {"ESI_DATE", "EMP.ESI_DATE"},
    {"MARITAL_STATUS", "EMP.MARITAL_STATUS"}, {"NO_CHILD", "EMP.NO_CHILD"}, {"SHIFT_NAME", ""}, {"CC_NAME", ""},
    {"FPF_NO", "EMP.FPF_NO"}, {"OLD_PF_NO", "EMP.OLD_PF_NO"}, {"BLOOD_GROUP", "EMP.BLOOD_GROUP"}, {"UDF1", "EMP.UDF1"},
    {"UAN_NO", "EMP.UAN_NO"}, {"EDUCATION", "EMP.EDUCATION"}, {"EXPERIENCE", "EMP.EXPERIENCE"},
    {"PRV_EMPLOYER", "EMP.PRV_EMPLOYER"}, {"AADHAAR_NO", "EMP.AADHAAR_NO"}, {"IFSC_CODE", "EMP.IFSC_CODE"},
    {"PF_START_DATE", "EMP.PF_START_DATE"}, {"PF_SET_DATE", "EMP.PF_SET_DATE"},
    {"REASON_FOR_LEAVING", "EMP.REASON_FOR_LEAVING"}, {"MEMBER_TRUST", "EMP.MEMBER_TRUST"},
    {"PENSION_SCHEME", "EMP.PENSION_SCHEME"}, {"CONTRACT", "EMP.CONTRACT"}, {"ISDELETED", ""},
};

// Expects a query whose first column is an id and whose second is a text. If an id comes twice the
// later row wins, and looking up an id that is not there gives a null string, not an error.
QHash<qint64, QString> names(const db::Database& db, const QString& sql)
{
    QHash<qint64, QString> out;
    QSqlQuery q = db.exec(sql);
    while (q.next())
        out.insert(q.value(0).toLongLong(), q.value(1).toString());
    return out;
}

// The company's grades into the portal GRADE, added or overwritten, never deleted. The progress
// frame counts the employees only: the grades move it no further.
void uploadGrades(const UploadContext& ctx)
{
    MirrorTable m;
    m.table = QStringLiteral("GRADE");
    m.columns = QStringList{QStringLiteral("GRADE"), QStringLiteral("HRA_PERCENT"), QStringLiteral("BONUS_PERCENT"),
                            QStringLiteral("SUBSIDY"), QStringLiteral("ITAX_BONUS_PERCENT"),
                            QStringLiteral("EX_GRATIA_PERCENT"), QStringLiteral("SA_PERCENT")};
    m.removeUnwritten = false;
    m.showProgress = false;
    std::vector<MirrorRow> rows;
    for (const QSqlRecord& r : ctx.payroll.db.rows(QStringLiteral("SELECT ID, %1 FROM GRADE ORDER BY ID").arg(m.columns.join(QStringLiteral(", "))))) {
        MirrorRow row;
        row.id = r.value(0).toLongLong();
        for (int c = 0; c < m.columns.size(); ++c)
            row.values << r.value(c + 1);
        rows.push_back(row);
    }
    // A separate outcome that is dropped afterwards, so the grades do not swell the count of
    // employees written.
    UploadOutcome grades;
    mirror(ctx, m, rows, grades);
}

} // namespace

// Decides ISDELETED for the employee and his log-in. A settlement date counts as having left
// whatever asOf is. Otherwise the leaving date counts once it is reached: with asOf on 31 March,
// leaving on 31 March gives true and on 1 April false. Without a valid asOf, any valid leaving
// date is enough.
bool employeeHasLeft(const QDate& settled, const QDate& leftOn, const QDate& asOf)
{
    if (settled.isValid())
        return true;
    return leftOn.isValid() && (!asOf.isValid() || leftOn <= asOf);
}

// Reads the leading digits of a code as a number and stops at the first other character: "0123A"
// gives 123, "E12" and an empty code give 0.
int employeeCodeNumber(const QString& empCode)
{
    int n = 0;
    for (const QChar ch : empCode) {
        // QChar::isDigit also accepts digits of other scripts, for which subtracting '0' would
        // give a wrong value, so only ASCII digits go on.
        if (!ch.isDigit() || ch.unicode() > 127)
            break;
        // Keeps the result within an int. The largest value that passes is 99999999, which becomes
        // at most 999999999; "1234567890" therefore stops at 123456789 and its last digit is
        // ignored.
        if (n > 99999999)
            break;
        n = n * 10 + (ch.unicode() - '0');
    }
    return n;
}

// The portal keeps the leave type as a number. Case is ignored but spaces are not, so "Full Paid"
// gives 1, while the same words with a space after them give 0, like any other text.
int portalLeaveType(const QString& leaveType)
{
    const QString t = leaveType.toUpper();
    return t == QLatin1String("FULL PAID") ? 1 : t == QLatin1String("NOT PAID") ? 2 : 0;
}

// Works like portalLeaveType: "Monthly" gives 1, "YEARLY" gives 2, anything else 0.
int portalDueType(const QString& dueType)
{
    const QString t = dueType.toUpper();
    return t == QLatin1String("MONTHLY") ? 1 : t == QLatin1String("YEARLY") ? 2 : 0;
}

// Uploads the employees together with their portal log-ins, then the grades, in one transaction.
// It first reads the portal's employees and user names into memory, then builds the complete list
// of employees from the company, and only then writes, so each decision between adding and
// overwriting is a lookup in a set. It deletes no employee: one who has left is marked by
// ISDELETED, and one outside the selection is not touched. A user name that is already taken is
// reported in failures and does not stop the run.
UploadOutcome EmployeeMasterExport(UploadContext& ctx)
{
    return inPortalTransaction(ctx, [&](UploadOutcome& out) {
        const db::Database& company = ctx.payroll.db;
        const db::Database& portal = ctx.portal;
        // Leaving is judged at the end of the open payroll month, so an employee who leaves later
        // than that still goes up as present.
        const QDate asOf = ctx.payroll.monthEnd.isValid() ? ctx.payroll.monthEnd : QDate::currentDate();

        // Names looked up for every employee, read once.
        const QHash<qint64, QString> masters = names(company, QStringLiteral("SELECT ID, FIELD_NAME FROM ALLMST"));
        const QHash<qint64, QString> shifts = names(company, QStringLiteral("SELECT ID, SHIFT_NAME FROM SHIFT"));

        // The company's portal employees and log-ins, read once.
        QSet<qint64> portalEmployees;
        {
            QSqlQuery q = portal.exec(QStringLiteral("SELECT EMP_ID FROM EMP WHERE COMPANY_CODE = ?"), {ctx.portalCode});
            while (q.next())
                portalEmployees.insert(q.value(0).toLongLong());
        }
        struct Login {
            qint64 id = 0;
            int deleted = 0;
        };
        QHash<qint64, Login> logins;
        // Every log-in name of the portal, of every company, with whose it is.
        struct Holder {
            QString company;
            qint64 empId = 0;
        };
        // Keyed by the trimmed, upper-case name, so names that differ only in case or outer spaces
        // count as the same. Every later lookup and insert has to form its key in the same way.
        QHash<QString, Holder> userNames;
        // The company's log-ins are in its own table (USER_MAN for some clients); the names of
        // both tables are taken, so that no name is given twice whichever table holds it.
        const QString loginsTable = loginTable(ctx.portalCode);
        for (const QString& table : {QStringLiteral("USERMAN"), QStringLiteral("USER_MAN")}) {
            QSqlQuery q = portal.exec(QStringLiteral("SELECT ID, EMP_ID, ISDELETED, USER_NAME, COMPANY_CODE FROM %1").arg(table));
            while (q.next()) {
                const QString company = q.value(4).toString();
                // Only rows from the company's own table with an employee id above 0 are log-ins
                // to maintain here; the administrator's row has id 0. Every row, whatever its
                // company, still enters userNames below.
                if (table == loginsTable && company == ctx.portalCode && q.value(1).toLongLong() > 0)
                    logins.insert(q.value(1).toLongLong(), {q.value(0).toLongLong(), q.value(2).toInt()});
                userNames.insert(q.value(3).toString().trimmed().toUpper(), {company, q.value(1).toLongLong()});
            }
        }
        // Setting 60 "W9": the employees' upload user names, the "UP_US" field of the master.
        const bool uploadNames = ctx.payroll.settings.text(Setting::ReportsFolderName).trimmed().toUpper() == QLatin1String("W9");
        QHash<qint64, QString> uploadUserNames;
        if (uploadNames) {
            QSqlQuery q = company.exec(QStringLiteral("SELECT EMP_UDF.EMP_ID, EMP_UDF.UDF_VALUE FROM EMP_UDF INNER JOIN UDF_MST "
                                                      "ON UDF_MST.ID = EMP_UDF.UDF_ID WHERE UDF_MST.UDF_CODE = 'UP_US' ORDER BY EMP_UDF.ID"));
            // The query is ordered by EMP_UDF.ID, so with several values for one employee the
            // first that is not blank is kept and the later ones are passed over.
            while (q.next())
                if (!uploadUserNames.contains(q.value(0).toLongLong()) && !q.value(1).toString().trimmed().isEmpty())
                    uploadUserNames.insert(q.value(0).toLongLong(), q.value(1).toString());
        }
        QStringList missingNames;
        // Whose a name is, for the refusal: the employee's code and name as the portal lists them.
        const auto holderText = [&](const Holder& h) {
            if (h.empId <= 0)
                return QStringLiteral("the administrator of company %1").arg(h.company);
            const auto who = portal.row(QStringLiteral("SELECT EMP_CODE, EMP_NAME FROM EMP WHERE COMPANY_CODE = ? AND EMP_ID = ? ORDER BY EMP_CODE"),
                                        {h.company, h.empId});
            return who ? QStringLiteral("%1 %2 of company %3").arg(who->value(0).toString(), who->value(1).toString(), h.company)
                       : QStringLiteral("employee id %1 of company %2").arg(h.empId).arg(h.company);
        };

        // The company's administrator log-in: created once, with a password nobody knows until it
        // is set up; an existing one is left as it is.
        const QString adminName = ctx.portalCode + QStringLiteral("ADMIN");
        const auto admin = userNames.constFind(adminName.toUpper());
        if (admin == userNames.constEnd()) {
            portal.insert(QStringLiteral("INSERT INTO %1 (COMPANY_CODE, EMP_ID, USER_NAME, PASSWORD, ISDELETED, MUST_CHANGE) "
                                         "VALUES (?, 0, ?, ?, 0, 1)").arg(loginsTable),
                          {ctx.portalCode, adminName, crypto::hashUnknownPassword()});
            // Reserves the name for the rest of the run, so an employee whose user name comes out
            // the same is refused below instead of sharing it.
            userNames.insert(adminName.toUpper(), {ctx.portalCode, 0});
        } else if (admin->company != ctx.portalCode || admin->empId != 0) {
            out.failures << QStringLiteral("The administrator's user name %1 is the log-in of %2").arg(adminName, holderText(*admin));
        }

        // The employees: every one not settled before the year began, narrowed by the filter and
        // the user's allotted locations.
        QStringList portalColumns, sources;
        // portalColumns gets every entry, sources only those with a source. The two lists
        // therefore drift apart at each blank entry, which the reading loop allows for with its
        // own counter.
        for (const EmpColumn& c : kEmpColumns) {
            portalColumns << QString::fromLatin1(c.portal);
            if (*c.source)
                sources << QString::fromLatin1(c.source);
        }
        QList<schema::ColumnType> types;
        for (const QString& c : portalColumns)
            types << columnType(QStringLiteral("EMP"), c);
        db::Params params;
        // The five columns before the sources are read by number: 0 employee id, 1 shift, 2 cost
        // centre, 3 city, 4 settlement date. Another column put in front of the sources must also
        // move firstSource.
        QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.SHIFT_ID, EMP.CC_ID, EMP.CITY, EMP.ACSET_DATE, %1 FROM EMP "
                                     "INNER JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID WHERE EMP.EMP_ID > 0")
                          .arg(sources.join(QStringLiteral(", ")));
        if (ctx.payroll.fyStart.isValid()) {
            // Someone settled during the year still goes up, marked as left. With a year starting
            // on 1 April, a settlement on 31 March leaves the employee out and one on 1 April
            // keeps him in.
            sql += QStringLiteral(" AND (EMP.ACSET_DATE IS NULL OR EMP.ACSET_DATE >= ?)");
            params << db::dateParam(ctx.payroll.fyStart);
        }
        // Adds its own placeholders and values, so it has to come after the year's date is added
        // to params: the values are bound in the order in which their marks stand in the SQL.
        sql += uploadEmployeeCondition(ctx, params);
        sql += QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID");

        struct Employee {
            qint64 id = 0;
            QString code;
            bool left = false;
            db::Params values;   // in the order of portalColumns
            QVariant city;       // the city's name; null when the city is unknown (the portal keeps its own)
        };
        // The whole list is read before anything is written, which also gives the total that the
        // progress needs.
        std::vector<Employee> employees;
        {
            db::RowReader reader(company, sql, params);
            const int firstSource = 5;
            while (reader.next()) {
                Employee e;
                e.id = reader.value(0).toLongLong();
                int s = firstSource;
                // c counts portal columns and s the columns of the SELECT, and s moves only when
                // the entry has a source. So EMP_CODE reads column 5, EMP_CODE_BASE reads nothing,
                // and EMP_CODE_BASE2 reads column 6.
                for (int c = 0; c < portalColumns.size(); ++c) {
                    const QString& name = portalColumns[c];
                    QVariant v;
                    if (*kEmpColumns[c].source) {
                        v = reader.value(s++);
                    } else if (name == QLatin1String("SHIFT_NAME")) {
                        v = shifts.value(reader.value(1).toLongLong());
                    } else if (name == QLatin1String("CC_NAME")) {
                        v = masters.value(reader.value(2).toLongLong());
                    }
                    e.values << v;
                }
                e.code = e.values[0].toString();
                e.values[1] = employeeCodeNumber(e.code);
                // The leaving date is taken from the value as the company holds it, before the
                // loop below converts the values to the portal's types. The flag it leads to is
                // then converted with the rest.
                const QDate leftOn = db::toDate(e.values[portalColumns.indexOf(QStringLiteral("DOR"))]);
                e.left = employeeHasLeft(db::toDate(reader.value(4)), leftOn, asOf);
                e.values[portalColumns.indexOf(QStringLiteral("ISDELETED"))] = e.left ? 1 : 0;
                // An id that is not in the master list leaves e.city null, which is different from
                // a city whose name is blank: a null keeps the portal's city, a blank name
                // replaces it.
                const auto city = masters.constFind(reader.value(3).toLongLong());
                if (city != masters.constEnd())
                    e.city = *city;
                for (int c = 0; c < portalColumns.size(); ++c)
                    e.values[c] = portalValue(e.values[c], types[c]);
                employees.push_back(std::move(e));
            }
        }

        // COALESCE keeps the stored city when a null is bound. The bound values are the portal
        // columns in order, then city, company code and employee id.
        QSqlQuery update = portal.prepare(QStringLiteral("UPDATE EMP SET %1, CITY = COALESCE(?, CITY) WHERE COMPANY_CODE = ? AND EMP_ID = ?")
                                              .arg(joined(portalColumns, QStringLiteral("%1 = ?"))));
        QSqlQuery insert = portal.prepare(QStringLiteral("INSERT INTO EMP (COMPANY_CODE, EMP_ID, %1, CITY) VALUES (?, ?, %2, ?)")
                                              .arg(portalColumns.join(QStringLiteral(", ")), payroll::placeholders(portalColumns.size())));
        QSqlQuery addLogin = portal.prepare(QStringLiteral("INSERT INTO %1 (COMPANY_CODE, EMP_ID, USER_NAME, PASSWORD, ISDELETED, "
                                                           "MUST_CHANGE) VALUES (?, ?, ?, ?, ?, 1)").arg(loginsTable));
        QSqlQuery markLogin = portal.prepare(QStringLiteral("UPDATE %1 SET ISDELETED = ? WHERE COMPANY_CODE = ? AND ID = ?").arg(loginsTable));

        int disabled = 0;   // log-ins disabled by this run
        const int total = int(employees.size());
        for (int i = 0; i < total; ++i) {
            const Employee& e = employees[size_t(i)];
            if (portalEmployees.contains(e.id)) {
                // The null is given the type of a text, so the statement binds a NULL of the
                // column's kind when the city is unknown.
                portal.run(update, e.values + db::Params{e.city.isNull() ? QVariant(QMetaType(QMetaType::QString)) : e.city, ctx.portalCode, e.id});
            } else {
                db::Params values{ctx.portalCode, e.id};
                values += e.values;
                // A new row has no earlier city to keep, so an unknown one goes in as text that is
                // not null.
                values << (e.city.isNull() ? QString(QLatin1String("")) : e.city.toString());
                portal.run(insert, values);
                // If the query returns the same employee again, the next pass overwrites the row
                // instead of adding a second one.
                portalEmployees.insert(e.id);
            }
            ++out.written;

            // The log-in: an existing one keeps its name and password and follows the leaving; a
            // new one gets the employee's user name and a password nobody knows, to be set up.
            const int deleted = e.left ? 1 : 0;
            // Worked out for every employee, even one who already has a log-in and will keep his
            // old name, because the list of missing upload names is drawn from the same result.
            const UploadLoginName named = uploadLoginName(ctx.payroll.settings, e.code, int(e.id), uploadUserNames.value(e.id));
            if (uploadNames && named.missingUploadName)
                missingNames << QString::number(e.id);
            const auto login = logins.constFind(e.id);
            if (login != logins.constEnd()) {
                // Written only when the state changes, in both directions: a log-in is disabled
                // when the employee has left and enabled again when he no longer counts as left.
                // Only the disabling is counted.
                if (login->deleted != deleted) {
                    portal.run(markLogin, {deleted, ctx.portalCode, login->id});
                    if (deleted)
                        ++disabled;
                }
            } else {
                const QString userName = named.name;
                const auto holder = userNames.constFind(userName.trimmed().toUpper());
                // The name may be held by another company or stand in the other log-in table;
                // either way no log-in is added. The employee's own row has already been written
                // and stays, and the next run tries the name again.
                if (holder != userNames.constEnd()) {
                    out.failures << QStringLiteral("%1 %2 of company %3 : the user name %4 is the log-in of %5; no log-in is added")
                                        .arg(e.code, e.values[3].toString(), ctx.portalCode, userName, holderText(*holder));
                } else {
                    // An employee who has already left also gets a log-in, disabled from the
                    // start, so that a later change of his state only has to switch the flag.
                    portal.run(addLogin, {ctx.portalCode, e.id, userName, crypto::hashUnknownPassword(), deleted});
                    userNames.insert(userName.trimmed().toUpper(), {ctx.portalCode, e.id});
                    // Marks the employee as having a log-in, so a repeated row for him does not
                    // run into his own new name and get reported as a clash. The id of the new row
                    // is not read back and stays 0 here.
                    logins.insert(e.id, {0, deleted});
                }
            }
            ctx.step(i + 1, total);
        }
        // For this upload the removed count means log-ins disabled, as no employee row is deleted.
        out.removed += disabled;
        if (!missingNames.isEmpty())
            out.notices << QStringLiteral("Please fill the Upload Username, under 'Employee Master/UDF',  for the following employees:\n\n")
                               + missingNames.join(QLatin1Char('\n'));

        uploadGrades(ctx);
    });
}

// Mirrors the leave heads, turning the type texts into the portal's numbers and the carry-forward
// id into a name. A head that loses its portal flag drops out of the source rows, and mirror()
// then deletes it from the portal.
UploadOutcome LEAVE_MASTER(UploadContext& ctx)
{
    return inPortalTransaction(ctx, [&](UploadOutcome& out) {
        // Read without the portal flag, since a flagged head may carry forward into one that is
        // not flagged and its name is still needed.
        const QHash<qint64, QString> heads = names(ctx.payroll.db, QStringLiteral("SELECT ID, LEAVE_HEAD FROM LEAVEMST"));
        MirrorTable m;
        m.table = QStringLiteral("MASTER_LEAVE");
        m.columns = QStringList{QStringLiteral("LEAVE_NAME"), QStringLiteral("LEAVE_TYPE"), QStringLiteral("DUE_TYPE"),
                                QStringLiteral("NO_LEAVE"), QStringLiteral("CF_LIMIT"), QStringLiteral("CF_LEAVE"),
                                QStringLiteral("STATUS")}
                    + kAuditColumns + kCreationColumns;
        std::vector<MirrorRow> rows;
        // The client BRAK (the setting exactly as written) takes every leave head, the others the
        // heads flagged for the portal.
        const bool everyHead = ctx.payroll.settings.text(Setting::CompanyCodeToPrintWithEmployeeCode) == QLatin1String("BRAK");
        for (const QSqlRecord& r : ctx.payroll.db.rows(QStringLiteral("SELECT ID, LEAVE_HEAD, LEAVE_TYPE, DUE_TYPE, NO_LEAVE, CF_LIMIT, "
                                                                      "CF_HEAD_ID FROM LEAVEMST")
                                                       + (everyHead ? QString() : QStringLiteral(" WHERE UPLOAD_ESS <> 0"))
                                                       + QStringLiteral(" ORDER BY ID"))) {
            MirrorRow row;
            row.id = r.value(0).toLongLong();
            // The values follow m.columns one by one. CF_LEAVE receives the name of the head that
            // CF_HEAD_ID points to, and STATUS is written as 1 for every head.
            row.values << r.value(1) << portalLeaveType(r.value(2).toString()) << portalDueType(r.value(3).toString()) << r.value(4)
                       << r.value(5) << heads.value(r.value(6).toLongLong()) << 1;
            row.values += audit(ctx);
            row.values += creation(ctx);
            rows.push_back(row);
        }
        mirror(ctx, m, rows, out);
    });
}

// Mirrors the company's locations under their own ids. The same allotment limits both sides: it
// narrows what is read and, through mayRemove, what may be deleted. For a user with locations 3
// and 7, location 9 is not read, and without mayRemove its portal row would be deleted as
// unwritten.
UploadOutcome LOCATION_MASTER(UploadContext& ctx)
{
    return inPortalTransaction(ctx, [&](UploadOutcome& out) {
        MirrorTable m;
        m.table = QStringLiteral("MASTER_LOCATION");
        m.columns = QStringList{QStringLiteral("LOCATION_NAME"), QStringLiteral("DESCRIPTION")} + kAuditColumns + kCreationColumns;
        m.mayRemove = [&ctx](qint64 id) { return locationAllotted(ctx, id); };
        db::Params params;
        const QString sql = QStringLiteral("SELECT ID, LOCATION FROM LOCATION WHERE ID > 0%1 ORDER BY ID")
                                .arg(locationCondition(ctx, QStringLiteral("ID"), params));
        std::vector<MirrorRow> rows;
        for (const QSqlRecord& r : ctx.payroll.db.rows(sql, params)) {
            MirrorRow row;
            row.id = r.value(0).toLongLong();
            // The source has a single text for a location, so it fills both the name and the
            // description.
            row.values << r.value(1) << r.value(1);
            row.values += audit(ctx);
            row.values += creation(ctx);
            rows.push_back(row);
        }
        mirror(ctx, m, rows, out);
    });
}

// Mirrors the whole holiday list whatever locations the user is allotted, because holidays are
// tied to locations only in MAP_HOLIDAY_LOCATION. A holiday deleted by the company is deleted on
// the portal too.
UploadOutcome HOLIDAY_MASTER(UploadContext& ctx)
{
    return inPortalTransaction(ctx, [&](UploadOutcome& out) {
        MirrorTable m;
        m.table = QStringLiteral("HOLIDAY");
        m.columns = QStringList{QStringLiteral("HOLIDAY_NAME"), QStringLiteral("HOLIDAY_DATE"), QStringLiteral("REMARKS")}
                    + kAuditColumns + kCreationColumns;
        std::vector<MirrorRow> rows;
        for (const QSqlRecord& r : ctx.payroll.db.rows(
                 QStringLiteral("SELECT HOLLYDAY_ID, HOLLYDAY_NAME, HOLLYDAY_DATE, REMARK FROM HOLLYDAY ORDER BY HOLLYDAY_ID"))) {
            MirrorRow row;
            row.id = r.value(0).toLongLong();
            row.values << r.value(1) << r.value(2) << r.value(3);
            row.values += audit(ctx);
            row.values += creation(ctx);
            rows.push_back(row);
        }
        mirror(ctx, m, rows, out);
    });
}

// Links holidays to locations. It cannot use mirror(), because the portal numbers these rows
// itself, so a link is recognised by its pair of holiday and location. The steps are otherwise the
// same: overwrite or add, then delete the unwritten rows of locations the user may touch.
UploadOutcome MAP_HOLIDAY_LOCATION(UploadContext& ctx)
{
    return inPortalTransaction(ctx, [&](UploadOutcome& out) {
        const db::Database& portal = ctx.portal;
        // The company's links on the portal by holiday and location; their ids are the portal's.
        struct Link {
            qint64 id = 0;
            qint64 location = 0;
        };
        // The first row of a pair (lowest ID) is the one written; any other row of the pair goes
        // with the rows no source link writes.
        QHash<QPair<qint64, qint64>, Link> present;
        // Holds every row, also those left out of present, because the removal has to see the
        // extra rows of a pair.
        QList<Link> all;
        {
            QSqlQuery q = portal.exec(QStringLiteral("SELECT ID, HOLIDAY_ID, LOCATION_ID FROM MAP_HOLIDAY_LOC WHERE COMPANY_CODE = ? ORDER BY ID"),
                                      {ctx.portalCode});
            while (q.next()) {
                const Link l{q.value(0).toLongLong(), q.value(2).toLongLong()};
                all << l;
                const QPair<qint64, qint64> key{q.value(1).toLongLong(), q.value(2).toLongLong()};
                if (!present.contains(key))
                    present.insert(key, l);
            }
        }
        db::Params params;
        // DISTINCT folds repeated links of the source into one row. The inner joins leave out a
        // link whose holiday or location no longer exists, so its portal row counts as unwritten.
        const QString sql = QStringLiteral("SELECT DISTINCT HOLLYDAY.HOLLYDAY_ID, LOCATION.ID, LOCATION.LOCATION FROM HOLIDAY_LOCATION "
                                           "INNER JOIN HOLLYDAY ON HOLLYDAY.HOLLYDAY_ID = HOLIDAY_LOCATION.HOLIDAY_ID "
                                           "INNER JOIN LOCATION ON LOCATION.ID = HOLIDAY_LOCATION.LOCATION_ID WHERE LOCATION.ID > 0%1 "
                                           "ORDER BY HOLLYDAY.HOLLYDAY_ID, LOCATION.ID")
                                .arg(locationCondition(ctx, QStringLiteral("LOCATION.ID"), params));
        const std::vector<QSqlRecord> links = ctx.payroll.db.rows(sql, params);
        QSqlQuery update = portal.prepare(QStringLiteral("UPDATE MAP_HOLIDAY_LOC SET LOCATION_NAME = ?, ISDELETED = 0 "
                                                         "WHERE COMPANY_CODE = ? AND ID = ?"));
        QSet<qint64> written;
        const int total = int(links.size());
        for (int i = 0; i < total; ++i) {
            const QSqlRecord& r = links[size_t(i)];
            const QPair<qint64, qint64> key{r.value(0).toLongLong(), r.value(1).toLongLong()};
            const QString name = r.value(2).toString();
            const auto found = present.constFind(key);
            if (found != present.constEnd()) {
                // Also sets ISDELETED back to 0, so a link that was marked deleted on the portal
                // returns when the company still has it.
                portal.run(update, {name, ctx.portalCode, found->id});
                written.insert(found->id);
            } else {
                const qint64 id = portal.insert(QStringLiteral("INSERT INTO MAP_HOLIDAY_LOC (COMPANY_CODE, HOLIDAY_ID, LOCATION_ID, "
                                                               "LOCATION_NAME, ISDELETED) VALUES (?, ?, ?, ?, 0)"),
                                                {ctx.portalCode, key.first, key.second, name});
                present.insert(key, {id, key.second});
                all << Link{id, key.second};
                written.insert(id);
            }
            ctx.step(i + 1, total);
        }
        out.written = written.size();
        QSqlQuery remove = portal.prepare(QStringLiteral("DELETE FROM MAP_HOLIDAY_LOC WHERE COMPANY_CODE = ? AND ID = ?"));
        for (const Link& l : std::as_const(all)) {
            // If the pair of holiday 5 and location 3 has rows 10 and 14, row 10 was updated above
            // and row 14 is deleted here, provided location 3 is open to this user.
            if (written.contains(l.id) || !locationAllotted(ctx, l.location))
                continue;
            portal.run(remove, {ctx.portalCode, l.id});
            ++out.removed;
        }
    });
}

// Mirrors the salary heads. The SELECT puts ID in front of kEdpsColumns, so the value for column c
// is found at c + 1.
UploadOutcome EDPSHead(UploadContext& ctx)
{
    return inPortalTransaction(ctx, [&](UploadOutcome& out) {
        MirrorTable m;
        m.table = QStringLiteral("EDPS");
        m.columns = kEdpsColumns;
        std::vector<MirrorRow> rows;
        for (const QSqlRecord& r :
             ctx.payroll.db.rows(QStringLiteral("SELECT ID, %1 FROM EDPS ORDER BY ID").arg(kEdpsColumns.join(QStringLiteral(", "))))) {
            MirrorRow row;
            row.id = r.value(0).toLongLong();
            for (int c = 0; c < kEdpsColumns.size(); ++c)
                row.values << r.value(c + 1);
            rows.push_back(row);
        }
        mirror(ctx, m, rows, out);
    });
}

UploadOutcome ReimbursementStructure(UploadContext& ctx)
{
    return inPortalTransaction(ctx, [&](UploadOutcome& out) {
        // The reimbursement heads of the employees this user may work on; a row of another
        // location's employee is neither written nor removed.
        QSet<qint64> allowed;
        const bool restricted = !ctx.payroll.userLocations.isEmpty();
        db::Params params;
        // One piece of SQL with its values, used in both company queries below. Both name the EMP
        // table and have no other placeholders, so the same params fit each of them.
        const QString condition = payroll::userLocationFilter(ctx.payroll, params);
        if (restricted) {
            QSqlQuery q = ctx.payroll.db.exec(QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE EMP.EMP_ID > 0") + condition, params);
            while (q.next())
                allowed.insert(q.value(0).toLongLong());
        }
        // Taken from the portal's rows, because a row to be removed may no longer exist at the
        // company and its employee can then be learnt only here.
        QHash<qint64, qint64> employeeOfRow;
        {
            QSqlQuery q = ctx.portal.exec(QStringLiteral("SELECT ID, EMP_ID FROM EMPREMB WHERE COMPANY_CODE = ?"), {ctx.portalCode});
            while (q.next())
                employeeOfRow.insert(q.value(0).toLongLong(), q.value(1).toLongLong());
        }
        MirrorTable m;
        m.table = QStringLiteral("EMPREMB");
        m.columns = QStringList{QStringLiteral("EMP_ID"), QStringLiteral("EDPS_ID"), QStringLiteral("AMOUNT"), QStringLiteral("OLD_AMOUNT")};
        // A removal is judged by the employee noted on the portal, a write by the employee in the
        // company's data. An id without an entry gives employee 0, which is not in allowed, as
        // that set holds only ids above 0.
        m.mayRemove = [&](qint64 id) { return !restricted || allowed.contains(employeeOfRow.value(id)); };
        std::vector<MirrorRow> rows;
        for (const QSqlRecord& r : ctx.payroll.db.rows(QStringLiteral("SELECT EMPREMB.ID, EMPREMB.EMP_ID, EMPREMB.EDPS_ID, EMPREMB.AMOUNT, "
                                                                      "EMPREMB.OLD_AMOUNT FROM EMPREMB INNER JOIN EMP ON EMP.EMP_ID = "
                                                                      "EMPREMB.EMP_ID WHERE EMPREMB.ID > 0")
                                                           + condition + QStringLiteral(" ORDER BY EMPREMB.ID"),
                                                       params)) {
            MirrorRow row;
            row.id = r.value(0).toLongLong();
            row.values << r.value(1) << r.value(2) << r.value(3) << r.value(4);
            rows.push_back(row);
        }
        mirror(ctx, m, rows, out);
    });
}

// Uploads the investment heads of the listed sections. The portal gives the rows their own ids, so
// HEAD_ID is the key that links a row to the company's head. The whole list is replaced: a head
// that moves to another section or loses its text is no longer read, and its portal row is
// deleted.
UploadOutcome InvestHead(UploadContext& ctx)
{
    return inPortalTransaction(ctx, [&](UploadOutcome& out) {
        const db::Database& portal = ctx.portal;
        // HEAD_ID -> the first portal row of the head (lowest ID); the others are removed below.
        QHash<qint64, qint64> present;
        QList<qint64> all;
        {
            QSqlQuery q = portal.exec(QStringLiteral("SELECT ID, HEAD_ID FROM DECLHEAD WHERE COMPANY_CODE = ? ORDER BY ID"), {ctx.portalCode});
            while (q.next()) {
                all << q.value(0).toLongLong();
                if (!present.contains(q.value(1).toLongLong()))
                    present.insert(q.value(1).toLongLong(), q.value(0).toLongLong());
            }
        }
        const std::vector<QSqlRecord> heads = ctx.payroll.db.rows(
            QStringLiteral("SELECT ID, INVESTH_REMARK, SECTION FROM INVESTH WHERE SECTION IN (?, ?, ?, ?, ?, ?, ?) "
                           "AND INVESTH_REMARK IS NOT NULL AND INVESTH_REMARK <> '' ORDER BY ID"),
            {QStringLiteral("80C"), QStringLiteral("80CCC"), QStringLiteral("80CCF"), QStringLiteral("80D TO 80U"),
             QStringLiteral("80CCG"), QStringLiteral("80CCD2"), QStringLiteral("80CCD(1B)")});
        QSqlQuery update = portal.prepare(QStringLiteral("UPDATE DECLHEAD SET HEAD_NAME = ?, SECTION = ? WHERE COMPANY_CODE = ? AND ID = ?"));
        QSet<qint64> written;
        const int total = int(heads.size());
        for (int i = 0; i < total; ++i) {
            const QSqlRecord& r = heads[size_t(i)];
            const qint64 headId = r.value(0).toLongLong();
            const auto found = present.constFind(headId);
            if (found != present.constEnd()) {
                portal.run(update, {r.value(1).toString(), r.value(2).toString(), ctx.portalCode, *found});
                written.insert(*found);
            } else {
                const qint64 id = portal.insert(QStringLiteral("INSERT INTO DECLHEAD (COMPANY_CODE, HEAD_ID, HEAD_NAME, SECTION) VALUES (?, ?, ?, ?)"),
                                                {ctx.portalCode, headId, r.value(1).toString(), r.value(2).toString()});
                // Keeps present and all in step with the table; the new id also goes into written,
                // which protects the row from the removal below.
                present.insert(headId, id);
                all << id;
                written.insert(id);
            }
            ctx.step(i + 1, total);
        }
        out.written = written.size();
        QSqlQuery remove = portal.prepare(QStringLiteral("DELETE FROM DECLHEAD WHERE COMPANY_CODE = ? AND ID = ?"));
        for (qint64 id : std::as_const(all)) {
            if (written.contains(id))
                continue;
            portal.run(remove, {ctx.portalCode, id});
            ++out.removed;
        }
    });
}

// Only reads, and needs no transaction. A company without a row gets the window back as it was
// created, with neither date filled in. If there are several rows, the order by ID picks the
// lowest.
DeclarationWindow readDeclarationWindow(const db::Database& portal, const QString& portalCode)
{
    DeclarationWindow w;
    // A portal that no upload has brought up to date keeps no window of the company yet.
    if (!portal.columnExists(QStringLiteral("RCPNO"), QStringLiteral("COMPANY_CODE")))
        return w;
    if (const auto r = portal.row(QStringLiteral("SELECT DECL_FDATE, DECL_TDATE FROM RCPNO WHERE COMPANY_CODE = ? ORDER BY ID"), {portalCode})) {
        w.from = db::toDate(r->value(0));
        w.to = db::toDate(r->value(1));
    }
    return w;
}

UploadOutcome DeclLock(UploadContext& ctx)
{
    // A box without a date is told and nothing is written; the run goes on to its closing message.
    if (!ctx.fromDate.isValid() || !ctx.toDate.isValid()) {
        UploadOutcome told;
        // The from date is tested first, so when both are bad only that one is reported; the other
        // message appears once the from date is valid.
        told.message = ctx.fromDate.isValid() ? kInvalidToDate : kInvalidFromDate;
        return told;
    }
    return inPortalTransaction(ctx, [&](UploadOutcome& out) {
        // The company's own window: another company on the same portal keeps its own.
        const int changed = ctx.portal.execute(QStringLiteral("UPDATE RCPNO SET DECL_FDATE = ?, DECL_TDATE = ? WHERE COMPANY_CODE = ?"),
                                               {db::dateParam(ctx.fromDate), db::dateParam(ctx.toDate), ctx.portalCode});
        // No row was updated, so the company has no window yet and gets its first one.
        if (changed == 0)
            ctx.portal.insert(QStringLiteral("INSERT INTO RCPNO (COMPANY_CODE, DECL_FDATE, DECL_TDATE) VALUES (?, ?, ?)"),
                              {ctx.portalCode, db::dateParam(ctx.fromDate), db::dateParam(ctx.toDate)});
        out.written = 1;
        out.message = QStringLiteral("Updated Successfully...");
    });
}

// Stores the mail address on the company's own portal row. It only updates, so written is the
// number of COMPANY rows reached, and a null address is bound as text that is not null.
UploadOutcome EmailId(UploadContext& ctx)
{
    return inPortalTransaction(ctx, [&](UploadOutcome& out) {
        out.written = ctx.portal.execute(QStringLiteral("UPDATE COMPANY SET EMAIL = ? WHERE COMPANY_CODE = ?"),
                                         {ctx.companyEmail.isNull() ? QString(QLatin1String("")) : ctx.companyEmail, ctx.portalCode});
        out.message = QStringLiteral("Updated Successfully...");
    });
}

namespace {

// Runs a master upload; a failure in it is told in the box of that procedure.
UploadOutcome asProcedure(const char* procedure, UploadOutcome (*routine)(UploadContext&), UploadContext& ctx)
{
    try {
        return routine(ctx);
    } catch (const UploadProcedureError&) {
        throw;
    } catch (const std::exception& e) {
        throw UploadProcedureError(e, QString::fromLatin1(procedure));
    }
}

} // namespace

// Ties each option name, as UPLOADF::option takes it, to its routine. Those wrapped in asProcedure
// report a failure under the procedure's name; the ones registered directly let their exceptions
// through as they are.
void registerTableUploadRoutines()
{
    registerUploadRoutine(QStringLiteral("OEMP_MASTER"), EmployeeMasterExport);
    registerUploadRoutine(QStringLiteral("OLEAVE_MASTER"), [](UploadContext& ctx) { return asProcedure("LEAVE_MASTER", LEAVE_MASTER, ctx); });
    registerUploadRoutine(QStringLiteral("OLOCATION_MASTER"),
                          [](UploadContext& ctx) { return asProcedure("LOCATION_MASTER", LOCATION_MASTER, ctx); });
    registerUploadRoutine(QStringLiteral("OHOLIDAY_MASTER"), [](UploadContext& ctx) { return asProcedure("HOLIDAY_MASTER", HOLIDAY_MASTER, ctx); });
    registerUploadRoutine(QStringLiteral("OMAP_HOLIDAY_LOCATION"),
                          [](UploadContext& ctx) { return asProcedure("MAP_HOLIDAY_LOCATION", MAP_HOLIDAY_LOCATION, ctx); });
    registerUploadRoutine(QStringLiteral("ODECL_LOCK"), DeclLock);
    registerUploadRoutine(QStringLiteral("OEMAIL"), EmailId);
    registerUploadRoutine(QStringLiteral("OINVEST_HEAD"), InvestHead);
    registerUploadRoutine(QStringLiteral("OEDPS"), [](UploadContext& ctx) {
        // Salary heads and reimbursement heads in one transaction: both or neither.
        requirePortal(ctx);
        // Each of the two routines opens a transaction of its own within this one, so the pair
        // depends on db::Transaction allowing that on one connection.
        db::Transaction tx(ctx.portal);
        UploadOutcome heads = asProcedure("EDPSHead", EDPSHead, ctx);
        // A failure here leaves before the commit, so the salary heads uploaded just before are
        // not committed on their own.
        const UploadOutcome remb = asProcedure("ReimbursementStructure", ReimbursementStructure, ctx);
        tx.commit();
        // Both routines report only through these two counts, so adding them up gives the outcome
        // of the whole option.
        heads.written += remb.written;
        heads.removed += remb.removed;
        return heads;
    });
}

} // namespace zorv::portal
