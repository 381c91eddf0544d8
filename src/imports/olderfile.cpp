#include "imports/olderfile.h"
#include "employee/employeetabs.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <map>

namespace zorv::imports {

namespace {

// Columns of the employee master layout that the file fills.
constexpr int kName = 1, kCode = 2, kAddress = 6, kDoj = 11, kDob = 12, kDept = 16, kDesig = 17, kPfNo = 19, kEsiNo = 21,
              kShift = 28, kFpfNo = 31, kOldPfNo = 32;

struct OlderRow {
    QSqlRecord r;
    QString code;
    double value(const char* column) const { return r.value(QLatin1String(column)).toDouble(); }
    QString text(const char* column) const { return r.value(QLatin1String(column)).toString().trimmed(); }
};

struct Month {
    QDate first, last;
};

std::optional<Month> latestMonth(const db::Database& source)
{
    if (!source.tableExists(QStringLiteral("EMP")))
        return std::nullopt;
    const QDate latest = db::toDate(source.scalar(QStringLiteral("SELECT MAX(MONTH) FROM EMP")));
    if (!latest.isValid())
        return std::nullopt;
    const QDate first(latest.year(), latest.month(), 1);
    return Month{first, first.addMonths(1).addDays(-1)};
}

std::vector<OlderRow> monthRows(const db::Database& source, const Month& m)
{
    std::vector<OlderRow> out;
    for (const QSqlRecord& r : source.rows(QStringLiteral("SELECT * FROM EMP WHERE MONTH >= ? AND MONTH <= ? ORDER BY EMP_CODE"),
                                           {db::dateParam(m.first), db::dateParam(m.last)}))
        out.push_back({r, r.value(QStringLiteral("EMP_CODE")).toString().trimmed()});
    return out;
}

// The name an employee is carried under: the file's name, " ! " and the code.
QString carriedName(const OlderRow& o)
{
    return o.text("EMP_NAME") + QStringLiteral(" ! ") + o.code;
}

QString hoursText(double hours)
{
    return QString::number(hours, 'g', 15);
}

void setText(workbook::Sheet& sheet, int row, int column, const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    workbook::Cell c;
    c.kind = workbook::CellKind::Text;
    c.value = text;
    sheet.setCell(row, column, c);
}

void setNumber(workbook::Sheet& sheet, int row, int column, double value)
{
    workbook::Cell c;
    c.kind = workbook::CellKind::Number;
    c.value = value;
    sheet.setCell(row, column, c);
}

void setDate(workbook::Sheet& sheet, int row, int column, const QVariant& v)
{
    const QDate d = db::toDate(v);
    if (!d.isValid())
        return;
    workbook::Cell c;
    c.kind = workbook::CellKind::Date;
    c.value = d;
    sheet.setCell(row, column, c);
}

std::optional<qint64> idOfName(const db::Database& db, const char* sql, const QString& name)
{
    const QVariant v = db.scalar(QLatin1String(sql), {name});
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

struct Heads {
    std::vector<std::pair<QString, const char*>> amounts;   // head names in the company, source column
    std::optional<qint64> pf, esic, el, cl;
};

// The sheet in the employee master layout of the given rows (sheet row = position + 2).
workbook::Sheet layoutSheet(const db::Database& db, const std::vector<const OlderRow*>& rows, const Heads& heads, QStringList& notCarried)
{
    workbook::Sheet sheet(QStringLiteral("Older"));
    for (int i = 0; i < int(heads.amounts.size()); ++i)
        setText(sheet, 1, kSalaryHeadFirst + i, heads.amounts[size_t(i)].first);
    QSet<QString> shifts;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT SHIFT_NAME FROM SHIFT")))
        shifts.insert(codeKey(r.value(0).toString()));
    int sheetRow = 2;
    for (const OlderRow* o : rows) {
        const int row = sheetRow++;
        setText(sheet, row, kName, carriedName(*o));
        setText(sheet, row, kCode, o->code);
        setText(sheet, row, kAddress, (o->text("ADD1") + QLatin1Char(' ') + o->text("ADD2") + QLatin1Char(' ') + o->text("ADD3")).trimmed());
        setText(sheet, row, kDept, o->text("DEPT"));
        setText(sheet, row, kDesig, o->text("DESIG"));
        setDate(sheet, row, kDoj, o->r.value(QStringLiteral("DOJ")));
        setDate(sheet, row, kDob, o->r.value(QStringLiteral("DOB")));
        setText(sheet, row, kPfNo, o->text("PF_NO"));
        setText(sheet, row, kFpfNo, o->text("FPF_NO"));
        setText(sheet, row, kOldPfNo, o->text("OLD_PF_NO"));
        setText(sheet, row, kEsiNo, o->text("ESI_NO"));
        if (!o->r.value(QStringLiteral("TOT_HOUR")).isNull()) {
            const QString shift = QStringLiteral("Shift (%1)").arg(hoursText(o->value("TOT_HOUR")));
            if (shifts.contains(codeKey(shift)))
                setText(sheet, row, kShift, shift);
            else if (!notCarried.contains(shift))
                notCarried << shift;
        }
        for (int i = 0; i < int(heads.amounts.size()); ++i) {
            const auto& [name, column] = heads.amounts[size_t(i)];
            const double amount = o->value(column);
            // Basic always; the others only above 0, so that a stored amount stays.
            if (i == 0 ? !o->r.value(QLatin1String(column)).isNull() : amount > 0)
                setNumber(sheet, row, kSalaryHeadFirst + i, amount);
        }
    }
    return sheet;
}

QHash<QString, qint64> employeeIdsByCode(const db::Database& db)
{
    QHash<QString, qint64> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE FROM EMP ORDER BY EMP_ID")))
        if (!out.contains(codeKey(r.value(1).toString())))
            out.insert(codeKey(r.value(1).toString()), r.value(0).toLongLong());
    return out;
}

// What the employee form does not hold: the extra columns, PF and ESIC, the leave openings.
void writeBeyondTheForm(const payroll::PayrollContext& ctx, const db::Database& source, const Month& m, qint64 emp, const OlderRow& o,
                        const Heads& heads)
{
    const db::Database& db = ctx.db;
    QStringList sets;
    QVariantList values;
    for (const auto& [column, from] : {std::pair{"FOOD_RATE", "FOOD_RATE"}, std::pair{"OT_FACTOR", "OT_RATE"}, std::pair{"EMP_NO", "SRNO"}})
        if (!o.r.value(QLatin1String(from)).isNull()) {
            sets << QStringLiteral("%1 = ?").arg(QLatin1String(column));
            values << o.value(from);
        }
    // The flags only where the file has them: a column it lacks leaves the stored value.
    if (!o.r.value(QStringLiteral("OTYN")).isNull()) {
        sets << QStringLiteral("OTYN = ?");
        values << (o.text("OTYN") == QLatin1String("Y") ? 1 : 0);
    }
    if (!o.r.value(QStringLiteral("EMP_TYPE")).isNull()) {
        sets << QStringLiteral("CONTRACT = ?");
        values << (o.text("EMP_TYPE") == QLatin1String("TEMPORARY") ? 1 : 0);
    }
    if (!sets.isEmpty())
        db.exec(QStringLiteral("UPDATE EMP SET %1 WHERE EMP_ID = ?").arg(sets.join(QStringLiteral(", "))), values + QVariantList{emp});

    for (const auto& [head, column] : {std::pair{heads.pf, "PF"}, std::pair{heads.esic, "ESI"}})
        if (head && o.value(column) > 0
            && !db.scalar(QStringLiteral("SELECT ID FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, *head}).isValid())
            db.exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID) VALUES (?, ?)"), {emp, *head});

    const bool elFlag = heads.el && o.text("ELYN") == QLatin1String("Y");
    const bool clFlag = heads.cl && o.text("CLYN") == QLatin1String("Y");
    if (!elFlag && !clFlag)
        return;
    const auto sums = source.row(QStringLiteral("SELECT SUM(EL_EARN), SUM(EL_DAYS), SUM(CL_EARN), SUM(CL_DAYS) FROM EMP "
                                                "WHERE EMP_CODE = ? AND MONTH <= ?"),
                                 {o.code, db::dateParam(m.last)});
    if (elFlag)
        employee::saveLeaveOpening(ctx, emp, *heads.el, sums ? sums->value(0).toDouble() - sums->value(1).toDouble() : 0.0, 0, m.first);
    if (clFlag)
        employee::saveLeaveOpening(ctx, emp, *heads.cl, sums ? sums->value(2).toDouble() - sums->value(3).toDouble() : 0.0, 0, m.first);
}

} // namespace

QStringList olderFileDuplicateNames(const payroll::PayrollContext& ctx, const db::Database& source)
{
    const auto m = latestMonth(source);
    if (!m)
        return {};
    const QHash<QString, qint64> byCode = employeeIdsByCode(ctx.db);
    QStringList out;
    for (const OlderRow& o : monthRows(source, *m))
        if (byCode.contains(codeKey(o.code)))
            out << carriedName(o);
    return out;
}

OlderFileResult transferOlderFile(const payroll::PayrollContext& ctx, const db::Database& source, const OlderFileRequest& request)
{
    OlderFileResult out;
    const auto m = latestMonth(source);
    if (!m) {
        out.status = ImportStatus::Refused;
        out.message = QStringLiteral("Source Record Not found...");
        return out;
    }
    out.month = m->first;
    const std::vector<OlderRow> rows = monthRows(source, *m);
    out.rows = int(rows.size());
    const db::Database& db = ctx.db;

    Heads heads;
    const char* headSql = "SELECT MIN(ID) FROM EDPS WHERE EDPS = ?";
    for (const auto& [name, column] : {std::pair{"Basic", "BASIC"}, std::pair{"HRA", "HRA"}, std::pair{"DA", "DA"}, std::pair{"LWCF", "LWCF"}}) {
        if (idOfName(db, headSql, QLatin1String(name)))
            heads.amounts.emplace_back(QLatin1String(name), column);
        else
            out.notCarried << QLatin1String(name);
    }
    heads.pf = idOfName(db, headSql, ctx.headPF);
    heads.esic = idOfName(db, headSql, ctx.headESIC);
    heads.el = idOfName(db, "SELECT MIN(ID) FROM LEAVEMST WHERE LEAVE_HEAD = ?", QStringLiteral("EL"));
    heads.cl = idOfName(db, "SELECT MIN(ID) FROM LEAVEMST WHERE LEAVE_HEAD = ?", QStringLiteral("CL"));
    for (const auto& [id, name] : {std::pair{heads.pf, ctx.headPF}, std::pair{heads.esic, ctx.headESIC}, std::pair{heads.el, QStringLiteral("EL")},
                                   std::pair{heads.cl, QStringLiteral("CL")}})
        if (!id)
            out.notCarried << name;
    // Employees left as they are (no overwrite) get nothing beyond the form either.
    QSet<QString> skippedCodes;
    if (!request.import.overwrite) {
        const QHash<QString, qint64> byCode = employeeIdsByCode(db);
        for (const OlderRow& o : rows)
            if (byCode.contains(codeKey(o.code)))
                skippedCodes.insert(codeKey(o.code));
    }
    std::vector<const OlderRow*> chosen;
    for (const OlderRow& o : rows)
        chosen.push_back(&o);
    db::Transaction tx(db);
    EmployeeImportRequest import = request.import;
    import.writeGoodRows = false;   // the operator is asked before the good rows are written alone
    EmployeeImportResult r = importEmployees(ctx, layoutSheet(db, chosen, heads, out.notCarried), import);
    if (r.status == ImportStatus::Refused) {
        // Refusals by the month's row: sheet row 2 is the month's first row.
        for (RefusedCell& c : r.refused)
            c.row -= 1;
        out.refused = r.refused;
        if (!request.writeGoodRows) {
            out.status = ImportStatus::Refused;
            return out;
        }
        QSet<int> bad;
        for (const RefusedCell& c : r.refused)
            bad.insert(c.row - 1);
        chosen.clear();
        for (int i = 0; i < int(rows.size()); ++i)
            if (!bad.contains(i))
                chosen.push_back(&rows[size_t(i)]);
        QStringList ignored;
        r = importEmployees(ctx, layoutSheet(db, chosen, heads, ignored), import);
    }
    if (r.status != ImportStatus::Done) {
        out.status = r.status;
        out.message = r.message;
        if (out.refused.isEmpty())
            out.refused = r.refused;
        return out;
    }
    out.added = r.added;
    out.overwritten = r.overwritten;
    out.skipped = r.skipped;
    const QHash<QString, qint64> byCode = employeeIdsByCode(db);
    for (const OlderRow* o : chosen) {
        const auto it = byCode.constFind(codeKey(o->code));
        if (it == byCode.cend() || skippedCodes.contains(codeKey(o->code)))
            continue;
        writeBeyondTheForm(ctx, source, *m, *it, *o, heads);
    }
    tx.commit();
    return out;
}

} // namespace zorv::imports
