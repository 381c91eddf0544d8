#include "imports/pfmarch.h"
#include "platform/workbook/cellref.h"

#include <QHash>
#include <QSqlRecord>
#include <map>
#include <optional>

namespace zorv::imports {

namespace {

struct Figures {
    std::optional<double> pfWages, pensionWages, pensionFund, employerPf, employeePf;
};

// March's PF line (ATTS) and PF record (PF_ESI) of one employee; a value not given keeps the stored one.
struct Line {
    std::optional<double> onAmt, amount, pamount;
};
struct Record {
    std::optional<double> pfWages, pensionWages, pensionFund, employerPf;
};

struct MarchEmployee {
    qint64 id = 0;
    int location = 0;
};

// A code is compared as written, blanks included; letter case does not count.
QString exactCode(const QString& code)
{
    return code.toUpper();
}

QHash<QString, MarchEmployee> marchEmployeesByCode(const db::Database& db)
{
    QHash<QString, MarchEmployee> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, LOCATION FROM EMP ORDER BY EMP_ID"))) {
        const QString key = exactCode(r.value(1).toString());
        if (!key.isEmpty() && !out.contains(key))
            out.insert(key, {r.value(0).toLongLong(), r.value(2).toInt()});
    }
    return out;
}

std::optional<qint64> pfHead(const db::Database& db, const QString& name)
{
    const QVariant id = db.scalar(QStringLiteral("SELECT MIN(ID) FROM EDPS WHERE EDPS = ?"), {name});
    if (id.isNull() || !id.isValid())
        return std::nullopt;
    return id.toLongLong();
}

// Writes one employee's March: the employee-month (kept when present), his one PF line and,
// when one is given, the PF record.
void writeMarch(const db::Database& db, qint64 emp, qint64 head, const QDate& march, const Line& l, const std::optional<Record>& rec)
{
    const QDate end = march.addMonths(1).addDays(-1);
    const QVariant from = db::dateParam(march), to = db::dateParam(end);
    QVariant att = db.scalar(QStringLiteral("SELECT MIN(ID) FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), {emp, from, to});
    if (att.isNull() || !att.isValid())
        att = db.insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {emp, from});

    const auto line = db.row(QStringLiteral("SELECT ON_AMT, AMOUNT, PAMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? "
                                            "AND MONTH >= ? AND MONTH <= ? ORDER BY ID"),
                             {emp, head, from, to});
    const auto keepLine = [&](const std::optional<double>& v, int column) {
        return v ? *v : line ? line->value(column).toDouble() : 0.0;
    };
    const double onAmt = keepLine(l.onAmt, 0), amount = keepLine(l.amount, 1), pamount = keepLine(l.pamount, 2);
    db.exec(QStringLiteral("DELETE FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ?"), {emp, head, from, to});
    db.exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, ON_AMT, AMOUNT, PAMOUNT) VALUES (?, ?, ?, ?, ?, ?)"),
            {emp, from, head, onAmt, amount, pamount});
    if (!rec)
        return;

    const auto record = db.row(QStringLiteral("SELECT ID, PF_BASIC_EMPLOYEE, PENSION_BASIC_EMPLOYER, FPF_AMT, EPF_AMT FROM PF_ESI "
                                              "WHERE ATT_ID = ? ORDER BY ID"),
                               {att});
    const auto keep = [&](const std::optional<double>& v, int column) {
        return v ? *v : record ? record->value(column).toDouble() : 0.0;
    };
    const QVariantList values{keep(rec->pfWages, 1), keep(rec->pensionWages, 2), keep(rec->pensionFund, 3), keep(rec->employerPf, 4)};
    if (record)
        db.exec(QStringLiteral("UPDATE PF_ESI SET PF_BASIC_EMPLOYEE = ?, PENSION_BASIC_EMPLOYER = ?, FPF_AMT = ?, EPF_AMT = ? WHERE ID = ?"),
                values + QVariantList{record->value(0)});
    else
        db.exec(QStringLiteral("INSERT INTO PF_ESI (ATT_ID, PF_BASIC_EMPLOYEE, PENSION_BASIC_EMPLOYER, FPF_AMT, EPF_AMT) VALUES (?, ?, ?, ?, ?)"),
                QVariantList{att} + values);
}

// Clears March of the employees of the user's locations: their PF line alone, or (whole) every
// salary line, the employee-months and their PF records.
void clearMarch(const payroll::PayrollContext& ctx, const QDate& march, bool whole, qint64 head)
{
    const db::Database& db = ctx.db;
    const QVariant from = db::dateParam(march), to = db::dateParam(march.addMonths(1).addDays(-1));
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, LOCATION FROM EMP ORDER BY EMP_ID"))) {
        if (!ctx.locationAllowed(r.value(1).toInt()))
            continue;
        const QVariant emp = r.value(0);
        if (!whole) {
            db.exec(QStringLiteral("DELETE FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ?"), {emp, head, from, to});
            continue;
        }
        db.exec(QStringLiteral("DELETE FROM PF_ESI WHERE ATT_ID IN (SELECT ID FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?)"),
                {emp, from, to});
        db.exec(QStringLiteral("DELETE FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), {emp, from, to});
        db.exec(QStringLiteral("DELETE FROM ATTS WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), {emp, from, to});
    }
}

PfMarchResult marchRefusal(ImportStatus status, const QString& message)
{
    PfMarchResult r;
    r.status = status;
    r.message = message;
    return r;
}

} // namespace

QDate pfMarch(const QDate& fyStart)
{
    const QDate before = fyStart.addMonths(-1);
    return QDate(before.year(), before.month(), 1);
}

QString pfMarchEmployeeRefusal(const payroll::PayrollContext& ctx)
{
    return marchEmployeesByCode(ctx.db).isEmpty() ? QStringLiteral("Record not found in emp table...") : QString();
}

PfMarchResult importPfOfMarch(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet, bool mayRun)
{
    if (!mayRun)
        return marchRefusal(ImportStatus::NoRight, QStringLiteral("You have no right to import PF of March..."));
    const db::Database& db = ctx.db;
    const auto head = pfHead(db, ctx.headPF);
    if (!head)
        return marchRefusal(ImportStatus::Refused, QStringLiteral("The PF head \"%1\" is not among the heads").arg(ctx.headPF));
    const QHash<QString, MarchEmployee> byCode = marchEmployeesByCode(db);
    if (byCode.isEmpty())
        return marchRefusal(ImportStatus::Refused, QStringLiteral("Record not found in emp table..."));

    PfMarchResult out;
    std::map<qint64, Figures> rows;   // by employee, the later row holding
    std::vector<qint64> order;
    const int limit = std::min(65534, std::max(sheet.lastRow(), 1));
    for (int row = 2; row <= limit && !cellBlank(sheet, row, 1); ++row) {
        // A code of no employee the user reaches is named and its row left out; the rows go on.
        const QString code = cellRawText(sheet, row, 1);
        const auto it = byCode.constFind(exactCode(code));
        if (it == byCode.cend() || !ctx.locationAllowed(it->location)) {
            out.invalidCodes.append({row, QStringLiteral("A"), code});
            continue;
        }
        Figures f;
        std::optional<double>* targets[] = {&f.pfWages, &f.pensionWages, &f.pensionFund, &f.employerPf, &f.employeePf};
        // Each figure is the number its text begins with ("1,800" whole); a blank cell or a text
        // that begins with no number is 0. A figure beyond the amount limit is refused by its
        // cell, and nothing is written.
        for (int i = 0; i < 5; ++i) {
            const QString letters = workbook::columnLetters(3 + i);
            const QString heading = cellText(sheet, 1, 3 + i);
            const CellNumber n = cellLeadingNumber(sheet, row, 3 + i, heading.isEmpty() ? letters : heading);
            if (!n.ok && n.given)
                return marchRefusal(ImportStatus::Refused, refusalText({row, letters, n.error}));
            *targets[i] = n.value;
        }
        // A code given twice ends with its later row (one PF line: two lines of one head in a
        // month would count his PF twice).
        auto [slot, added] = rows.try_emplace(it->id, f);
        if (added)
            order.push_back(it->id);
        else
            slot->second = f;
    }
    const QDate march = pfMarch(ctx.fyStart);
    db::Transaction tx(db);
    // Every employee's PF line of March goes, whether the workbook lists him or not (of the
    // user's locations).
    clearMarch(ctx, march, false, *head);
    for (qint64 emp : order) {
        const Figures& f = rows.at(emp);
        writeMarch(db, emp, *head, march, Line{f.pfWages, f.pensionWages, f.employeePf},
                   Record{f.pfWages, f.pensionWages, f.pensionFund, f.employerPf});
        ++out.written;
    }
    tx.commit();
    if (!out.invalidCodes.isEmpty())
        out.markedFile = markedCodeCopy(sheet, out.invalidCodes, ctx.userName, QStringLiteral("PF-MARCH-IMPORT-"));
    out.message = QStringLiteral("Data Import Successfully");
    return out;
}

PfMarchResult copyPfOfMarch(const payroll::PayrollContext& ctx, const db::Database& source, bool mayRun)
{
    if (!mayRun)
        return marchRefusal(ImportStatus::NoRight, QStringLiteral("You have no right to import PF of March..."));
    const QString here = ctx.db.code().isEmpty() ? ctx.companyCode : ctx.db.code();
    if (!source.isOpen() || source.code().compare(here, Qt::CaseInsensitive) == 0)
        return marchRefusal(ImportStatus::Refused, QStringLiteral("Please Select the Database Name"));
    const db::Database& db = ctx.db;
    const auto head = pfHead(db, ctx.headPF);
    if (!head)
        return marchRefusal(ImportStatus::Refused, QStringLiteral("The PF head \"%1\" is not among the heads").arg(ctx.headPF));
    const auto sourceHead = pfHead(source, ctx.headPF);
    const QDate march = pfMarch(ctx.fyStart);
    const QVariant from = db::dateParam(march), to = db::dateParam(march.addMonths(1).addDays(-1));
    std::vector<QSqlRecord> lines;
    if (sourceHead)
        lines = source.rows(QStringLiteral("SELECT EMP.EMP_CODE, SUM(ATTS.ON_AMT), SUM(ATTS.AMOUNT), SUM(ATTS.PAMOUNT), "
                                           "MIN(PF_ESI.PF_BASIC_EMPLOYEE), MIN(PF_ESI.PENSION_BASIC_EMPLOYER), MIN(PF_ESI.FPF_AMT), "
                                           "MIN(PF_ESI.EPF_AMT), COUNT(PF_ESI.ID) "
                                           "FROM ATTS INNER JOIN EMP ON ATTS.EMP_ID = EMP.EMP_ID "
                                           "INNER JOIN ATT ON ATT.EMP_ID = ATTS.EMP_ID AND ATT.MONTH = ATTS.MONTH "
                                           "LEFT JOIN PF_ESI ON PF_ESI.ATT_ID = ATT.ID "
                                           "WHERE ATTS.EDPS_ID = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? "
                                           "GROUP BY EMP.EMP_CODE ORDER BY EMP.EMP_CODE"),
                             {*sourceHead, from, to});
    if (lines.empty())
        return marchRefusal(ImportStatus::Refused, QStringLiteral("Source Record Not Found..."));

    const QHash<QString, MarchEmployee> byCode = marchEmployeesByCode(db);
    PfMarchResult out;
    db::Transaction tx(db);
    // March is replaced whole: every salary line, the employee-months and their PF records go
    // before the copied PF lines are written.
    clearMarch(ctx, march, true, *head);
    for (const QSqlRecord& r : lines) {
        const QString code = r.value(0).toString();
        const auto it = byCode.constFind(exactCode(code));
        if (it == byCode.cend() || !ctx.locationAllowed(it->location)) {
            out.notCarried << code;
            continue;
        }
        // A previous-year employee without a PF record gets his line and no record.
        std::optional<Record> record;
        if (r.value(8).toInt() > 0)
            record = Record{r.value(4).toDouble(), r.value(5).toDouble(), r.value(6).toDouble(), r.value(7).toDouble()};
        writeMarch(db, it->id, *head, march, Line{r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble()}, record);
        ++out.written;
    }
    tx.commit();
    out.message = QStringLiteral("Successfully Transfered PF of March...");
    return out;
}

} // namespace zorv::imports
