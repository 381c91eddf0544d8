#include "revisions/increments/incrementstore.h"
#include "revisions/increments/incrementletters.h"

#include "foundation/context/monthguard.h"
#include "foundation/context/salarycalendar.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "foundation/money/money.h"
#include "platform/db/faststatement.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlRecord>
#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace zorv::revisions::increments {

namespace {

QVariant nullDate()
{
    return QVariant(QMetaType(QMetaType::QDate));
}

// A text column is never NULL: a null text is stored empty.
QString notNull(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

QDate firstOfMonth(const QDate& d)
{
    return d.isValid() ? QDate(d.year(), d.month(), 1) : QDate();
}

QDate lastOfMonth(const QDate& d)
{
    return d.isValid() ? firstOfMonth(d).addMonths(1).addDays(-1) : QDate();
}

SaveResult refuse(SaveStatus s, const QString& message)
{
    SaveResult r;
    r.status = s;
    r.message = message;
    return r;
}

} // namespace

// The stored line of an INCRDET or REMBDET table to write: head, old amount, new amount (a
// member of DocumentWriter::Statements, so it shares its linkage).
struct StoredLine {
    int headId = 0;
    double oldAmount = 0;
    double amount = 0;
};

namespace {

// One line per head, the later of two lines of a head winning at the earlier one's place.
void keepLine(std::vector<StoredLine>& lines, const StoredLine& l)
{
    for (StoredLine& s : lines)
        if (s.headId == l.headId) {
            s = l;
            return;
        }
    lines.push_back(l);
}

} // namespace

double GridLine::increment() const
{
    return money::twoDecimals(newAmount.value_or(0)) - money::twoDecimals(oldAmount);
}

QString headCondition(Side side)
{
    switch (side) {
    case Side::Earnings:
        return QStringLiteral(" AND EDPS.SALARY_TYPE NOT IN('D','OD','OA')");
    case Side::Reimbursements:
        return QStringLiteral(" AND EDPS.SALARY_TYPE NOT IN('D','OD')");
    case Side::Deductions:
        break;
    }
    return QStringLiteral(" AND EDPS.SALARY_TYPE = 'D'");
}

std::vector<GridLine> structureLines(const db::Database& db, int employeeId, Side side)
{
    std::vector<GridLine> out;
    const QString sql = side == Side::Reimbursements
                            ? QStringLiteral("SELECT EMPREMB.EDPS_ID,EDPS.EDPS,EMPREMB.AMOUNT FROM EMPREMB,EDPS WHERE EMPREMB.EDPS_ID = EDPS.ID "
                                             "AND EMPREMB.EMP_ID = ? ORDER BY EDPS.EDPS")
                            : QStringLiteral("SELECT EMPS.EDPS_ID,EDPS.EDPS,EMPS.AMOUNT FROM EMPS,EDPS WHERE EMPS.EDPS_ID = EDPS.ID "
                                             "AND EMPS.EMP_ID = ? %1 ORDER BY EDPS.EDPS")
                                  .arg(headCondition(side));
    for (const QSqlRecord& r : db.rows(sql, {employeeId})) {
        GridLine l;
        l.headId = r.value(0).toInt();
        l.head = r.value(1).toString();
        l.oldAmount = r.value(2).toDouble();
        l.newAmount = l.oldAmount;
        out.push_back(l);
    }
    return out;
}

std::vector<GridLine> documentLines(const db::Database& db, int documentId, Side side)
{
    std::vector<GridLine> out;
    const QString sql = side == Side::Reimbursements
                            ? QStringLiteral("SELECT REMBDET.EDPS_ID,EDPS.EDPS,REMBDET.OLD_AMOUNT,REMBDET.AMOUNT FROM REMBDET,EDPS "
                                             "WHERE REMBDET.EDPS_ID = EDPS.ID AND REMBDET.INCR_ID = ? ORDER BY EDPS.EDPS")
                            : QStringLiteral("SELECT INCRDET.EDPS_ID,EDPS.EDPS,INCRDET.OLD_AMOUNT,INCRDET.AMOUNT FROM INCRDET,EDPS "
                                             "WHERE INCRDET.EDPS_ID = EDPS.ID AND INCRDET.INCR_ID = ? %1 ORDER BY EDPS.EDPS")
                                  .arg(headCondition(side));
    for (const QSqlRecord& r : db.rows(sql, {documentId})) {
        GridLine l;
        l.headId = r.value(0).toInt();
        l.head = r.value(1).toString();
        l.oldAmount = r.value(2).toDouble();
        const double amount = r.value(3).toDouble();
        l.newAmount = side == Side::Earnings && amount == kNilAmount ? 0.0 : amount;
        out.push_back(l);
    }
    return out;
}

std::optional<Document> readDocument(const db::Database& db, int id)
{
    const auto r = db.row(QStringLiteral("SELECT INCR_ID,DOC_NO,DOC_DATE,EFFECT_DATE,EMP_ID,REMARK,DESIG_ID,AREAR_DAYS,AREAR_MONTH "
                                         "FROM INCR WHERE INCR_ID = ?"),
                          {id});
    if (!r)
        return std::nullopt;
    Document d;
    d.id = r->value(0).toInt();
    d.docNo = r->value(1).toInt();
    d.docDate = db::toDate(r->value(2));
    d.effectDate = db::toDate(r->value(3));
    d.employeeId = r->value(4).toInt();
    d.remark = r->value(5).toString();
    d.desigId = r->value(6).toInt();
    d.arrearDays = r->value(7).toInt();
    d.arrearMonth = db::toDate(r->value(8));
    return d;
}

std::optional<Document> openDocument(const payroll::PayrollContext& ctx, int id)
{
    auto d = readDocument(ctx.db, id);
    if (!d || d->docNo <= 0)
        return std::nullopt;
    d->earnings = documentLines(ctx.db, id, Side::Earnings);
    d->deductions = documentLines(ctx.db, id, Side::Deductions);
    d->reimbursements = documentLines(ctx.db, id, Side::Reimbursements);
    return d;
}

namespace {

// The first employee of the condition in the user's allotted locations.
std::optional<EmployeeFacts> employeeWhere(const payroll::PayrollContext& ctx, const QString& condition, const db::Params& params)
{
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.DOJ, ALLMST.FIELD_NAME, "
                                                          "EMP.LOCATION FROM EMP LEFT OUTER JOIN ALLMST ON EMP.DESIG = ALLMST.ID "
                                                          "WHERE %1 ORDER BY EMP.EMP_ID")
                                               .arg(condition),
                                           params))
        if (ctx.locationAllowed(r.value(5).toInt()))
            return EmployeeFacts{r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(), db::toDate(r.value(3)),
                                 r.value(4).toString()};
    return std::nullopt;
}

} // namespace

std::optional<EmployeeFacts> employeeByName(const payroll::PayrollContext& ctx, const QString& name)
{
    const QString typed = name.trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    // A name is kept as it was typed in the master, a trailing blank included.
    return employeeWhere(ctx, QStringLiteral("(EMP.EMP_NAME = ? OR TRIM(EMP.EMP_NAME) = ?)"), {typed, typed});
}

std::optional<EmployeeFacts> employeeById(const payroll::PayrollContext& ctx, int id)
{
    return employeeWhere(ctx, QStringLiteral("EMP.EMP_ID = ?"), {id});
}

std::optional<int> designationId(const db::Database& db, const QString& name)
{
    if (name.trimmed().isEmpty())
        return 0;
    const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = 'DESIG' AND FIELD_NAME = ? ORDER BY ID"),
                                  {name.trimmed()});
    if (id.isNull())
        return std::nullopt;
    return id.toInt();
}

QString designationName(const db::Database& db, int id)
{
    if (id == 0)
        return {};
    return db.scalar(QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE ID = ?"), {id}).toString();
}

std::optional<GridLine> headForSide(const db::Database& db, const QString& name, Side side)
{
    QString sql = QStringLiteral("SELECT ID, EDPS FROM EDPS WHERE EDPS = ?") + headCondition(side);
    if (side == Side::Reimbursements)
        sql += QStringLiteral(" AND REM = 1");
    const auto r = db.row(sql + QStringLiteral(" ORDER BY ID"), {name.trimmed()});
    if (!r)
        return std::nullopt;
    GridLine l;
    l.headId = r->value(0).toInt();
    l.head = r->value(1).toString();
    return l;
}

int nextDocumentNumber(const db::Database& db)
{
    const QVariant top = db.scalar(QStringLiteral("SELECT MAX(DOC_NO) FROM INCR WHERE DOC_NO <> 0"));
    return (top.isNull() ? 0 : top.toInt()) + 1;
}

int proposedArrearDays(const payroll::PayrollContext& ctx, const QDate& effectDate, const QDate& arrearMonth)
{
    if (!effectDate.isValid() || !arrearMonth.isValid())
        return 0;
    const payroll::CycleRow cycle = ctx.cycles[size_t(arrearMonth.month())];
    const QDate start = cycle.start.isValid() ? cycle.start : firstOfMonth(arrearMonth);
    return int(effectDate.daysTo(start));
}

QDate monthOfYear(const payroll::PayrollContext& ctx, const QString& monthName)
{
    const QLocale english(QLocale::English);
    for (QDate d = firstOfMonth(ctx.fyStart); d.isValid() && d <= ctx.fyEnd; d = d.addMonths(1))
        if (english.monthName(d.month(), QLocale::LongFormat).compare(monthName.trimmed(), Qt::CaseInsensitive) == 0)
            return d;
    return QDate();
}

SaveResult checkDocument(const payroll::PayrollContext& ctx, const Document& doc, const Rights& rights)
{
    const db::Database& db = ctx.db;
    Document d = doc;
    if (d.id != 0) {
        const auto stored = readDocument(db, d.id);
        if (!stored || stored->docNo <= 0)
            return refuse(SaveStatus::NotFound, QStringLiteral("Record Not Found..."));
        // The employee and the two dates of a stored document do not change.
        d.employeeId = stored->employeeId;
        d.docDate = stored->docDate;
        d.effectDate = stored->effectDate;
    }
    if (!(d.id == 0 ? rights.add : rights.edit))
        return refuse(SaveStatus::NoRight, QStringLiteral("You have no right to %1 increments...")
                                               .arg(d.id == 0 ? QStringLiteral("add") : QStringLiteral("edit")));
    if (d.docNo <= 0)
        return refuse(SaveStatus::NoNumber, QStringLiteral("Increment No. Can't Be Blank...."));
    if (!d.docDate.isValid())
        return refuse(SaveStatus::NoDocDate, QStringLiteral("Increment Date Can't Be Blank..."));
    if (!d.effectDate.isValid())
        return refuse(SaveStatus::NoEffectDate, QStringLiteral("Effect Date Can't Be Blank...."));
    if (d.effectDate > ctx.fyEnd)
        return refuse(SaveStatus::EffectAfterYear, QStringLiteral("Effect Date Should in Range of Financial Year..."));
    if (d.employeeId <= 0 || !db.row(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_ID = ?"), {d.employeeId}))
        return refuse(SaveStatus::NoEmployee, QStringLiteral("Employee Name Can't Be Blank..."));
    if (!payroll::employeeOfUserLocations(ctx, d.employeeId))
        return refuse(SaveStatus::LocationNotAllowed, QStringLiteral("The employee is not of your allotted locations..."));
    if (d.arrearDays > 0 && !d.arrearMonth.isValid())
        return refuse(SaveStatus::NoArrearMonth, QStringLiteral("Please Enter Arrear Month To Be Updated Automatically In Salary..."));
    if (d.arrearDays > 0) {
        // Only the days from the effective date to the start of the month that pays them are owed.
        const int owed = std::max(0, proposedArrearDays(ctx, d.effectDate, d.arrearMonth));
        if (d.arrearDays > owed) {
            const QLocale english(QLocale::English);
            return refuse(SaveStatus::TooManyArrearDays,
                          QStringLiteral("No. of Arrear Days can't be more than %1: the days from the effective date %2 to the start "
                                         "of the salary of %3.")
                              .arg(owed)
                              .arg(d.effectDate.toString(QStringLiteral("dd/MM/yyyy")),
                                   english.toString(d.arrearMonth, QStringLiteral("MMMM yyyy"))));
        }
    }
    if (d.arrearMonth.isValid()
        && db.row(QStringLiteral("SELECT ID FROM PRV_LWP WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                  {d.employeeId, db::dateParam(firstOfMonth(d.arrearMonth)), db::dateParam(lastOfMonth(d.arrearMonth))}))
        return refuse(SaveStatus::PreviousLwp, QStringLiteral("Previous LWP has been assigned for this employee for this month.Can't proceed."));
    return {};
}

SaveResult saveDocument(const payroll::PayrollContext& ctx, const Document& doc, const Rights& rights)
{
    // A month processed after this one, or locked, keeps the arrears its salary paid and its
    // returns reported.
    const payroll::MonthGuard month = payroll::guardMonthWrite(ctx, {}, payroll::MonthRules::FiledMonths);
    if (!month.ok())
        return refuse(SaveStatus::MonthClosed, month.message());
    db::Transaction t(ctx.db);
    SaveResult r = checkDocument(ctx, doc, rights);
    if (!r.ok())
        return r;
    DocumentWriter writer(ctx);
    r.id = writer.write(doc);
    t.commit();
    return r;
}

DeleteResult deleteDocument(const payroll::PayrollContext& ctx, int id, const Rights& rights)
{
    DeleteResult r;
    if (!rights.remove) {
        r.status = DeleteStatus::NoRight;
        r.message = QStringLiteral("You have no right to delete increments...");
        return r;
    }
    const payroll::MonthGuard month = payroll::guardMonthWrite(ctx, {}, payroll::MonthRules::FiledMonths);
    if (!month.ok()) {
        r.status = DeleteStatus::MonthClosed;
        r.message = month.message();
        return r;
    }
    db::Transaction t(ctx.db);
    const auto d = readDocument(ctx.db, id);
    if (!d || d->docNo <= 0) {
        r.status = DeleteStatus::NotFound;
        r.message = QStringLiteral("Record Not Found...");
        return r;
    }
    r.employeeId = d->employeeId;
    if (!payroll::employeeOfUserLocations(ctx, d->employeeId)) {
        r.status = DeleteStatus::LocationNotAllowed;
        r.message = QStringLiteral("The employee is not of your allotted locations...");
        return r;
    }
    // A document that pays no arrear days left nothing in its arrear month.
    if (d->arrearMonth.isValid() && d->arrearDays > 0
        && ctx.db.row(QStringLiteral("SELECT ID FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                      {d->employeeId, db::dateParam(firstOfMonth(d->arrearMonth)), db::dateParam(lastOfMonth(d->arrearMonth))})) {
        r.status = DeleteStatus::ArrearMonthProcessed;
        r.message = QStringLiteral("The arrear of this increment has been paid in the salary of %1. Can't delete.")
                        .arg(QLocale(QLocale::English).toString(d->arrearMonth, QStringLiteral("MMMM yyyy")));
        return r;
    }
    DocumentWriter writer(ctx);
    if (!writer.remove(id, d->employeeId))
        r.message = QStringLiteral("Record Not found to update into EMP Salary....");
    t.commit();
    removeLetter(ctx, id);
    return r;
}

// ---------------------------------------------------------------------------------------------

struct DocumentWriter::Statements {
    QSqlQuery openingExists, insertIncr, updateIncr, copyEmps, copyRemb, deleteIncrdet, deleteRembdet, docsOfEmp, empsOfEmp, rembOfEmp, linesOfDoc, rembLinesOfDoc, updateEmps, insertEmps, deleteEmps,
        updateRemb, insertRemb, deleteRemb, setIncrDate, empDesig, setDesig, findDesigh, updateDesigh, insertDesigh,
        deleteIncr, formulaOfHead, insertOpening;
    QHash<QString, std::shared_ptr<db::FastStatement>> multiInsert;   // "<table> <rows>": an insert of that many lines
    std::vector<StoredLine> writtenLines, writtenRemb;   // the lines of DocumentWriter::m_written
};

namespace {

// Writes a document's lines, many rows to a statement.
void insertLines(const db::Database& db, QHash<QString, std::shared_ptr<db::FastStatement>>& cache, const QString& table, int id,
                 const std::vector<StoredLine>& lines)
{
    constexpr size_t kChunk = 32;
    for (size_t from = 0; from < lines.size(); from += kChunk) {
        const size_t n = std::min(kChunk, lines.size() - from);
        const QString key = table + QLatin1Char(' ') + QString::number(n);
        auto it = cache.find(key);
        if (it == cache.end()) {
            QStringList rows;
            for (size_t i = 0; i < n; ++i)
                rows << QStringLiteral("(?, ?, ?, ?)");
            // The table is one of two constants of this file.
            it = cache.insert(key, std::make_shared<db::FastStatement>(
                                       db, QStringLiteral("INSERT INTO %1 (INCR_ID, EDPS_ID, OLD_AMOUNT, AMOUNT) VALUES %2")
                                               .arg(table, rows.join(QLatin1Char(',')))));
        }
        db::FastStatement& insert = **it;
        for (size_t i = from; i < from + n; ++i)
            insert << id << lines[i].headId << lines[i].oldAmount << lines[i].amount;
        insert.exec();
    }
}

} // namespace

DocumentWriter::DocumentWriter(const payroll::PayrollContext& ctx) : m_ctx(ctx), m_st(std::make_unique<Statements>())
{
    const db::Database& db = m_ctx.db;
    Statements& s = *m_st;
    s.openingExists = db.prepare(QStringLiteral("SELECT INCR_ID FROM INCR WHERE DOC_NO = 0 AND DOC_DATE IS NULL AND EMP_ID = ?"));
    s.insertOpening = db.prepare(QStringLiteral("INSERT INTO INCR (DOC_NO, DOC_DATE, EFFECT_DATE, EMP_ID, REMARK, DESIG_ID, AREAR_DAYS) "
                                                "VALUES (0, ?, ?, ?, '', 0, 0) RETURNING INCR_ID"));
    s.insertIncr = db.prepare(QStringLiteral("INSERT INTO INCR (DOC_NO, DOC_DATE, EFFECT_DATE, EMP_ID, REMARK, DESIG_ID, AREAR_DAYS, AREAR_MONTH) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING INCR_ID"));
    s.updateIncr = db.prepare(QStringLiteral("UPDATE INCR SET DOC_NO = ?, REMARK = ?, DESIG_ID = ?, AREAR_DAYS = ?, AREAR_MONTH = ? "
                                             "WHERE INCR_ID = ?"));
    s.copyEmps = db.prepare(QStringLiteral("INSERT INTO INCRDET (INCR_ID, EDPS_ID, AMOUNT, OLD_AMOUNT) "
                                           "SELECT ?, EDPS_ID, AMOUNT, 0 FROM EMPS WHERE EMP_ID = ? ORDER BY ID"));
    s.copyRemb = db.prepare(QStringLiteral("INSERT INTO REMBDET (INCR_ID, EDPS_ID, AMOUNT, OLD_AMOUNT) "
                                           "SELECT ?, EDPS_ID, AMOUNT, 0 FROM EMPREMB WHERE EMP_ID = ? ORDER BY ID"));
    s.deleteIncrdet = db.prepare(QStringLiteral("DELETE FROM INCRDET WHERE INCR_ID = ?"));
    s.deleteRembdet = db.prepare(QStringLiteral("DELETE FROM REMBDET WHERE INCR_ID = ?"));
    s.docsOfEmp = db.prepare(QStringLiteral("SELECT INCR_ID, DOC_NO, DOC_DATE, EFFECT_DATE, DESIG_ID FROM INCR WHERE EMP_ID = ?"));
    s.empsOfEmp = db.prepare(QStringLiteral("SELECT ID, EDPS_ID, AMOUNT, OLD_AMOUNT FROM EMPS WHERE EMP_ID = ? ORDER BY ID"));
    s.rembOfEmp = db.prepare(QStringLiteral("SELECT ID, EDPS_ID, AMOUNT, OLD_AMOUNT FROM EMPREMB WHERE EMP_ID = ? ORDER BY ID"));
    s.linesOfDoc = db.prepare(QStringLiteral("SELECT EDPS_ID, AMOUNT, OLD_AMOUNT FROM INCRDET WHERE INCR_ID = ? ORDER BY ID"));
    s.rembLinesOfDoc = db.prepare(QStringLiteral("SELECT EDPS_ID, AMOUNT, OLD_AMOUNT FROM REMBDET WHERE INCR_ID = ? ORDER BY ID"));
    s.updateEmps = db.prepare(QStringLiteral("UPDATE EMPS SET AMOUNT = ?, OLD_AMOUNT = ? WHERE ID = ?"));
    s.insertEmps = db.prepare(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT, OLD_AMOUNT) VALUES (?, ?, ?, ?)"));
    s.deleteEmps = db.prepare(QStringLiteral("DELETE FROM EMPS WHERE ID = ?"));
    s.updateRemb = db.prepare(QStringLiteral("UPDATE EMPREMB SET AMOUNT = ?, OLD_AMOUNT = ? WHERE ID = ?"));
    s.insertRemb = db.prepare(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT, OLD_AMOUNT) VALUES (?, ?, ?, ?)"));
    s.deleteRemb = db.prepare(QStringLiteral("DELETE FROM EMPREMB WHERE ID = ?"));
    s.setIncrDate = db.prepare(QStringLiteral("UPDATE EMP SET INCR_DATE = ? WHERE EMP_ID = ?"));
    s.empDesig = db.prepare(QStringLiteral("SELECT DESIG FROM EMP WHERE EMP_ID = ?"));
    s.setDesig = db.prepare(QStringLiteral("UPDATE EMP SET DESIG = ? WHERE EMP_ID = ?"));
    s.findDesigh = db.prepare(QStringLiteral("SELECT ID, DESIG_ID FROM EMP_DESIGH WHERE EMP_ID = ? AND DOC_DATE = ?"));
    s.updateDesigh = db.prepare(QStringLiteral("UPDATE EMP_DESIGH SET DESIG_ID = ? WHERE ID = ?"));
    s.insertDesigh = db.prepare(QStringLiteral("INSERT INTO EMP_DESIGH (EMP_ID, DOC_DATE, DESIG_ID) VALUES (?, ?, ?)"));
    s.deleteIncr = db.prepare(QStringLiteral("DELETE FROM INCR WHERE INCR_ID = ?"));
    s.formulaOfHead = db.prepare(QStringLiteral("SELECT FORMULA1 FROM EDPS WHERE ID = ?"));
}

DocumentWriter::~DocumentWriter() = default;

int DocumentWriter::write(const Document& doc)
{
    const db::Database& db = m_ctx.db;
    Statements& s = *m_st;
    int id = doc.id;
    int emp = doc.employeeId;
    QDate docDate = doc.docDate;
    const QVariant arrearMonth = doc.arrearMonth.isValid() ? db::dateParam(firstOfMonth(doc.arrearMonth)) : nullDate();
    if (id == 0) {
        // The structure as it stands before the employee's first document.
        db.run(s.openingExists, {emp});
        if (!s.openingExists.next()) {
            db.run(s.insertOpening, {nullDate(), db::dateParam(m_ctx.fyStart), emp});
            s.insertOpening.next();
            const int opening = s.insertOpening.value(0).toInt();
            s.insertOpening.finish();
            db.run(s.copyEmps, {opening, emp});
            db.run(s.copyRemb, {opening, emp});
        }
        s.openingExists.finish();
        db.run(s.insertIncr, {doc.docNo, db::dateParam(doc.docDate), db::dateParam(doc.effectDate), emp, notNull(doc.remark), doc.desigId,
                              doc.arrearDays, arrearMonth});
        s.insertIncr.next();
        id = s.insertIncr.value(0).toInt();
        s.insertIncr.finish();
    } else {
        const auto stored = readDocument(db, id);
        if (!stored)
            throw db::DbError(QStringLiteral("The increment document is gone"), QString::number(id));
        emp = stored->employeeId;
        docDate = stored->docDate;
        db.run(s.updateIncr, {doc.docNo, notNull(doc.remark), doc.desigId, doc.arrearDays, arrearMonth, id});
        db.run(s.deleteIncrdet, {id});
        db.run(s.deleteRembdet, {id});
    }

    // Earnings: a negative new amount leaves the document; deductions are kept whatever their
    // sign; 0 becomes the nil marker on both.
    std::vector<StoredLine> lines;
    for (const GridLine& g : doc.earnings) {
        const double v = g.newAmount.value_or(0);
        if (g.headId > 0 && v >= 0)
            keepLine(lines, {g.headId, g.oldAmount, v == 0 ? kNilAmount : v});
    }
    for (const GridLine& g : doc.deductions) {
        const double v = g.newAmount.value_or(0);
        if (g.headId > 0)
            keepLine(lines, {g.headId, g.oldAmount, v == 0 ? kNilAmount : v});
    }
    insertLines(db, s.multiInsert, QStringLiteral("INCRDET"), id, lines);

    // Reimbursements: kept when above 0, or at any amount when the head is worked by a formula.
    std::vector<StoredLine> remb;
    for (const GridLine& g : doc.reimbursements) {
        if (g.headId <= 0)
            continue;
        const double v = g.newAmount.value_or(0);
        bool keep = v > 0;
        if (!keep) {
            db.run(s.formulaOfHead, {g.headId});
            keep = s.formulaOfHead.next() && !s.formulaOfHead.value(0).toString().trimmed().isEmpty();
            s.formulaOfHead.finish();
        }
        if (keep)
            keepLine(remb, {g.headId, g.oldAmount, v});
    }
    insertLines(db, s.multiInsert, QStringLiteral("REMBDET"), id, remb);

    // A document that names a designation makes it the employee's, whatever its date; the one
    // held until then is recorded under the document's date.
    if (doc.desigId != 0) {
        db.run(s.empDesig, {emp});
        const bool found = s.empDesig.next();
        const int now = found ? s.empDesig.value(0).toInt() : 0;
        s.empDesig.finish();
        if (found) {
            if (now != doc.desigId) {
                db.run(s.findDesigh, {emp, db::dateParam(docDate)});
                if (s.findDesigh.next()) {
                    const qint64 hist = s.findDesigh.value(0).toLongLong();
                    s.findDesigh.finish();
                    db.run(s.updateDesigh, {now, hist});
                } else {
                    s.findDesigh.finish();
                    db.run(s.insertDesigh, {emp, db::dateParam(docDate), now});
                }
            }
            db.run(s.setDesig, {doc.desigId, emp});
        }
    }

    s.writtenLines = std::move(lines);
    s.writtenRemb = std::move(remb);
    m_written = id;
    rebuild(emp);
    m_written = 0;
    return id;
}

bool DocumentWriter::remove(int id, int employeeId)
{
    const db::Database& db = m_ctx.db;
    Statements& s = *m_st;
    db.run(s.deleteIncr, {id});
    db.run(s.deleteIncrdet, {id});
    db.run(s.deleteRembdet, {id});
    return rebuild(employeeId);
}

bool DocumentWriter::rebuild(int employeeId)
{
    const db::Database& db = m_ctx.db;
    Statements& s = *m_st;
    struct Doc {
        int id = 0;
        bool opening = false;
        QDate docDate, effectDate;
        int desigId = 0;
    };
    std::vector<Doc> docs;
    db.run(s.docsOfEmp, {employeeId});
    while (s.docsOfEmp.next()) {
        Doc d;
        d.id = s.docsOfEmp.value(0).toInt();
        d.docDate = db::toDate(s.docsOfEmp.value(2));
        d.opening = s.docsOfEmp.value(1).toInt() == 0 && !d.docDate.isValid();
        d.effectDate = db::toDate(s.docsOfEmp.value(3));
        d.desigId = s.docsOfEmp.value(4).toInt();
        docs.push_back(d);
    }
    s.docsOfEmp.finish();
    if (docs.empty())
        return false;
    // The document in force: the opening structure comes before every document, the others by
    // effective date, then document date, then id.
    const auto before = [](const Doc& a, const Doc& b) {
        return std::make_tuple(!a.opening, a.effectDate, a.docDate, a.id) < std::make_tuple(!b.opening, b.effectDate, b.docDate, b.id);
    };
    const Doc latest = *std::max_element(docs.begin(), docs.end(), before);

    db.run(s.setIncrDate, {latest.opening ? nullDate() : db::dateParam(latest.effectDate), employeeId});

    const auto follow = [&](QSqlQuery& existing, QSqlQuery& lines, const std::vector<StoredLine>& written, QSqlQuery& update,
                            QSqlQuery& insert, QSqlQuery& remove) {
        struct Row {
            qint64 id = 0;
            int head = 0;
            double amount = 0, oldAmount = 0;
        };
        std::vector<Row> rows;
        db.run(existing, {employeeId});
        while (existing.next())
            rows.push_back({existing.value(0).toLongLong(), existing.value(1).toInt(), existing.value(2).toDouble(),
                            existing.value(3).toDouble()});
        existing.finish();
        std::vector<StoredLine> want;
        if (latest.id == m_written && m_written != 0) {
            want = written;
        } else {
            db.run(lines, {latest.id});
            while (lines.next())
                want.push_back({lines.value(0).toInt(), lines.value(2).toDouble(), lines.value(1).toDouble()});
            lines.finish();
        }
        QSet<qint64> kept;
        for (StoredLine l : want) {
            // The nil marker keeps a head on the document; the structure holds the head at nothing.
            if (l.amount == kNilAmount)
                l.amount = 0;
            const double oldAmount = latest.opening ? 0.0 : (l.oldAmount == kNilAmount ? 0.0 : l.oldAmount);
            const Row* at = nullptr;
            for (const Row& row : rows)
                if (row.head == l.headId && !kept.contains(row.id)) {
                    at = &row;
                    break;
                }
            if (at) {
                // A row that already holds the amounts is left as it is.
                if (at->amount != l.amount || at->oldAmount != oldAmount)
                    db.run(update, {l.amount, oldAmount, at->id});
                kept.insert(at->id);
            } else {
                db.run(insert, {employeeId, l.headId, l.amount, oldAmount});
            }
        }
        for (const Row& row : rows)
            if (!kept.contains(row.id))
                db.run(remove, {row.id});
    };
    follow(s.empsOfEmp, s.linesOfDoc, s.writtenLines, s.updateEmps, s.insertEmps, s.deleteEmps);
    follow(s.rembOfEmp, s.rembLinesOfDoc, s.writtenRemb, s.updateRemb, s.insertRemb, s.deleteRemb);

    if (docs.size() == 1 && latest.opening) {
        // Only the opening structure is left: the structure is back to it and it goes.
        db.run(s.deleteIncrdet, {latest.id});
        db.run(s.deleteRembdet, {latest.id});
        db.run(s.deleteIncr, {latest.id});
        return true;
    }

    return true;
}

// ---------------------------------------------------------------------------------------------

std::vector<ListRow> listDocuments(const payroll::PayrollContext& ctx, const ListFilter& filter)
{
    db::Params params;
    QString sql = QStringLiteral("SELECT INCR.INCR_ID,EMP.EMP_NAME,INCR.DOC_NO,INCR.DOC_DATE,INCR.EFFECT_DATE FROM INCR,EMP "
                                 "WHERE INCR.EMP_ID = EMP.EMP_ID AND INCR.DOC_NO > 0");
    if (filter.month.isValid()) {
        sql += QStringLiteral(" AND INCR.DOC_DATE >= ? AND INCR.DOC_DATE <= ?");
        params << db::dateParam(firstOfMonth(filter.month)) << db::dateParam(lastOfMonth(filter.month));
    }
    if (!filter.employeeName.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND EMP.EMP_NAME = ?");
        params << filter.employeeName.trimmed();
    }
    sql += QStringLiteral(" AND INCR.EFFECT_DATE <= ?");
    params << db::dateParam(ctx.fyEnd);
    sql += payroll::userLocationFilter(ctx, params);
    sql += QStringLiteral(" ORDER BY INCR.INCR_ID DESC");
    std::vector<ListRow> out;
    for (const QSqlRecord& r : ctx.db.rows(sql, params))
        out.push_back({r.value(0).toInt(), r.value(1).toString(), r.value(2).toInt(), db::toDate(r.value(3)), db::toDate(r.value(4))});
    return out;
}

ArrearPreview previewArrear(const payroll::PayrollContext& ctx, const Document& doc)
{
    ArrearPreview p;
    const bool due = doc.arrearDays > 0 && doc.arrearMonth.isValid();
    // A working-day head's difference is spread over the cycle of the month before the arrear month.
    const int monthDays = due ? payroll::cycleDays(ctx.cycles, firstOfMonth(doc.arrearMonth).addDays(-1)) : 0;
    for (const GridLine& g : doc.earnings) {
        double arrear = 0;
        if (due) {
            arrear = g.newAmount.value_or(0) - g.oldAmount;
            // A head not found previews the plain difference.
            if (const auto head = ctx.db.row(QStringLiteral("SELECT WORK_DAY, ROUND_OFF FROM EDPS WHERE EDPS = ? ORDER BY ID"), {g.head})) {
                if (head->value(0).toInt() == 1)
                    arrear = monthDays > 0 ? doc.arrearDays * (arrear / monthDays) : 0;
                if (head->value(1).toInt() == 1)
                    arrear = money::rupees(arrear);
            }
        }
        p.heads.push_back({g.head, arrear});
        p.total += arrear;
    }
    return p;
}

} // namespace zorv::revisions::increments
