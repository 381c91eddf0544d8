#include "revisions/increments/incrementimport.h"
#include "foundation/context/settingvalues.h"
#include "foundation/context/typednumber.h"
#include "platform/workbook/workbookwriter.h"

#include "foundation/context/monthguard.h"
#include "foundation/context/sqllists.h"
#include "foundation/entry/entryvalues.h"
#include "platform/db/rowreader.h"
#include "platform/workbook/cellref.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlRecord>
#include <algorithm>

namespace zorv::revisions::increments {

namespace {

struct HeadInfo {
    int id = 0;
    QString name;
    QString ed;          // E_D, upper-cased
    bool rem = false;
};

struct HeadColumn {
    int column = 0;
    HeadInfo head;
    bool reimbursement = false;
};

enum class CellAction { Unchanged, Set, KeepAtZero, Remove };

struct HeadCell {
    const HeadColumn* column = nullptr;
    CellAction action = CellAction::Unchanged;
    double amount = 0;
};

struct EmployeeInfo {
    int id = 0;
    QString code, name;
    int location = 0;
};

struct ParsedRow {
    int row = 0;
    EmployeeInfo emp;
    QDate docDate, effectDate;
    std::vector<HeadCell> cells;
    int replaces = 0;     // INCR_ID of the document this row replaces
    int replacesRow = 0;  // the earlier row of the workbook whose document this row replaces
};

QString upperTrim(const QString& s)
{
    return s.trimmed().toUpper();
}

// A date cell, or a text cell holding dd/mm/yyyy, of the days a payroll holds; invalid otherwise.
QDate cellDate(const workbook::Cell& c)
{
    if (c.kind == workbook::CellKind::Date) {
        const QDate d = c.value.typeId() == QMetaType::QDateTime ? c.value.toDateTime().date() : c.value.toDate();
        return entry::dateRefusal(d, QStringLiteral("Date")) ? QDate() : d;
    }
    if (c.kind == workbook::CellKind::Text) {
        const entry::Value v = entry::read(c.value.toString(), entry::field(QStringLiteral("Date"), entry::Kind::Date));
        if (v.ok && !v.blank)
            return QDate::fromString(v.text, QStringLiteral("dd/MM/yyyy"));
    }
    return QDate();
}

// Reads one head cell; false with the reason when it holds something that is none of the
// accepted values.
bool readHeadCell(const workbook::Cell& c, const HeadColumn& col, HeadCell& out, QString& reason)
{
    out.column = &col;
    out.action = CellAction::Unchanged;
    if (c.isEmpty())
        return true;
    const QString caption = col.head.name;
    if (c.kind == workbook::CellKind::Number) {
        // A negative amount asks nothing of the head.
        if (c.value.toDouble() < 0)
            return true;
        const entry::Value v = entry::read(c.value.toDouble(), entry::field(caption, entry::Kind::Amount));
        if (!v.ok) {
            reason = v.error;
            return false;
        }
        if (v.number > 0) {
            out.action = CellAction::Set;
            out.amount = v.number;
        }
        return true;
    }
    const QString text = upperTrim(c.toString());
    if (text.isEmpty())
        return true;
    if (text == QLatin1String("R")) {
        out.action = CellAction::Remove;
        return true;
    }
    if (text == QLatin1String("Y")) {
        if (!col.reimbursement)
            out.action = CellAction::KeepAtZero;
        return true;
    }
    // Any other text is read as typed: a grouped figure in full, otherwise the number it begins
    // with; one that holds none, or a number of 0 or below, asks nothing of the head. A figure
    // beyond the amount limit is refused as a number cell's is.
    const payroll::TypedNumber typed = payroll::typedNumber(c.toString(), caption);
    if (!typed.ok) {
        reason = typed.error;
        return false;
    }
    const double amount = typed.number;
    if (amount > 0) {
        out.action = CellAction::Set;
        out.amount = amount;
    }
    return true;
}

// Sets, adds or removes the head's line of a grid.
void applyCell(std::vector<GridLine>& lines, const HeadCell& c)
{
    const HeadInfo& h = c.column->head;
    auto it = std::find_if(lines.begin(), lines.end(), [&](const GridLine& l) { return l.headId == h.id; });
    if (c.action == CellAction::Remove) {
        if (it != lines.end())
            lines.erase(it);
        return;
    }
    const double amount = c.action == CellAction::KeepAtZero ? 0.0 : c.amount;
    if (it != lines.end()) {
        it->newAmount = amount;
        return;
    }
    GridLine l;
    l.headId = h.id;
    l.head = h.name;
    l.oldAmount = 0;
    l.newAmount = amount;
    lines.push_back(l);
}

QDate monthStart(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

// The month a row's arrear is paid in: the month of its document date, but never a month before
// the salary month being worked, whose salary is paid already.
QDate arrearMonthOf(const payroll::PayrollContext& ctx, const QDate& docDate)
{
    return std::max(monthStart(docDate), monthStart(ctx.monthStart));
}

} // namespace

namespace {

workbook::Worksheet& incrementLayout(workbook::WorkbookWriter& book)
{
    workbook::Worksheet& s = book.addSheet(QStringLiteral("Increment"));
    for (const LayoutColumn& c : kIncrementColumns)
        s.setText(1, c.column, QLatin1String(c.heading));
    s.setBold(workbook::CellRange{1, 1, 1, kLastReimbursementColumn});
    s.freezePanes(1, 3);
    s.setColumnWidth(1, kLastReimbursementColumn, 13);
    return s;
}

} // namespace

void registerIncrementTemplate()
{
    workbook::registerTemplate(QLatin1String(kIncrementTemplate), [](workbook::WorkbookWriter& book) { incrementLayout(book); });
}

bool holdsIncrements(const workbook::Sheet& sheet)
{
    for (int c = kFirstHeadColumn; c < kFirstReimbursementColumn + 10; ++c) {
        const QString heading = sheet.text(1, c).trimmed();
        if (!heading.isEmpty() && heading.compare(QLatin1String("END"), Qt::CaseInsensitive) != 0)
            return true;
    }
    return false;
}

ImportResult importIncrements(const payroll::PayrollContext& ctx, const ImportRequest& request)
{
    ImportResult r;
    if (!request.rights.import || !request.rights.add) {
        r.status = ImportStatus::NoRight;
        r.message = QStringLiteral("You have no right to import increments...");
        return r;
    }
    if (request.file.right(4).toUpper() != QLatin1String(".XLS")) {
        r.status = ImportStatus::BadFile;
        r.message = QStringLiteral("File Extension Should Only .XLS");
        return r;
    }
    try {
        const workbook::Workbook book = workbook::Workbook::open(request.file);
        if (book.sheets().empty()) {
            r.status = ImportStatus::BadFile;
            r.message = QStringLiteral("The workbook %1 has no sheet.").arg(request.file);
            return r;
        }
        return importIncrements(ctx, book.sheets().front(), request);
    } catch (const workbook::WorkbookError& e) {
        r.status = ImportStatus::BadFile;
        r.message = e.text();
        return r;
    }
}

ImportResult importIncrements(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet, const ImportRequest& request)
{
    ImportResult r;
    if (!request.rights.import || !request.rights.add) {
        r.status = ImportStatus::NoRight;
        r.message = QStringLiteral("You have no right to import increments...");
        return r;
    }
    // As the increment save: a month processed after this one, or locked, keeps the arrears its
    // salary paid and its returns reported.
    const payroll::MonthGuard month = payroll::guardMonthWrite(ctx, {}, payroll::MonthRules::FiledMonths);
    if (!month.ok()) {
        r.status = ImportStatus::MonthClosed;
        r.message = month.message();
        return r;
    }
    const db::Database& db = ctx.db;

    // Heads named by the headings.
    QHash<QString, HeadInfo> heads;
    for (const QSqlRecord& h : db.rows(QStringLiteral("SELECT ID, EDPS, E_D, REM FROM EDPS ORDER BY ID"))) {
        const QString key = upperTrim(h.value(1).toString());
        if (!heads.contains(key))
            heads.insert(key, {h.value(0).toInt(), h.value(1).toString(), upperTrim(h.value(2).toString()), h.value(3).toInt() == 1});
    }
    std::vector<HeadColumn> columns;
    QStringList badHeadings;
    for (int c = kFirstHeadColumn; c <= kLastReimbursementColumn; ++c) {
        const QString heading = sheet.text(1, c).trimmed();
        if (heading.isEmpty() || heading.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0)
            continue;
        const bool remb = c >= kFirstReimbursementColumn;
        const auto h = heads.constFind(heading.toUpper());
        if (h == heads.constEnd()) {
            badHeadings << QStringLiteral("%1-%2").arg(workbook::columnLetters(c), heading);
            continue;
        }
        if (remb && !h->rem) {
            badHeadings << QStringLiteral("%1-%2(Tick in EDPS as Part of Reimbursment)").arg(workbook::columnLetters(c), heading);
            continue;
        }
        columns.push_back({c, *h, remb});
    }
    // Headings that name no head: no row is read. Each line of the list begins with its own line
    // break, so an empty line follows the box's first line.
    if (!badHeadings.isEmpty()) {
        r.status = ImportStatus::BadHeadings;
        r.message = QStringLiteral("Some Invalid Salary Head Found \n\n%1\n Please Update in Master  then try to import...")
                        .arg(badHeadings.join(QLatin1Char('\n')));
        return r;
    }

    QHash<QString, EmployeeInfo> employees;
    for (const QSqlRecord& e : db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, EMP_NAME, LOCATION FROM EMP ORDER BY EMP_ID"))) {
        const QString key = upperTrim(e.value(1).toString());
        if (!employees.contains(key))
            employees.insert(key, {e.value(0).toInt(), e.value(1).toString(), e.value(2).toString(), e.value(3).toInt()});
    }
    // Earlier months' loss of pay posted in a month bars an arrear paid in it.
    QSet<QPair<int, QDate>> previousLwp;
    for (const QSqlRecord& p : db.rows(QStringLiteral("SELECT EMP_ID, MONTH FROM PRV_LWP WHERE MONTH >= ? AND MONTH <= ?"),
                                       {db::dateParam(ctx.fyStart), db::dateParam(ctx.fyEnd)}))
        previousLwp.insert({p.value(0).toInt(), monthStart(db::toDate(p.value(1)))});
    // Documents already entered, by employee, effective date and document month.
    struct Existing {
        int id = 0;
        QDate arrearMonth;   // set only when the document pays arrear days
    };
    QHash<QString, Existing> existing;
    const auto existingKey = [](int emp, const QDate& effect, const QDate& docDate) {
        return QStringLiteral("%1|%2|%3").arg(emp).arg(effect.toString(Qt::ISODate), monthStart(docDate).toString(Qt::ISODate));
    };
    for (const QSqlRecord& d : db.rows(QStringLiteral("SELECT INCR_ID, EMP_ID, EFFECT_DATE, DOC_DATE, AREAR_MONTH, AREAR_DAYS FROM INCR "
                                                      "WHERE DOC_NO > 0 AND DOC_DATE IS NOT NULL ORDER BY INCR_ID"))) {
        const QString k = existingKey(d.value(1).toInt(), db::toDate(d.value(2)), db::toDate(d.value(3)));
        if (!existing.contains(k))
            existing.insert(k, {d.value(0).toInt(), d.value(5).toInt() > 0 ? db::toDate(d.value(4)) : QDate()});
    }
    QSet<QPair<int, QDate>> processed;   // employee-months that exist
    for (const QSqlRecord& a : db.rows(QStringLiteral("SELECT EMP_ID, MONTH FROM ATT WHERE MONTH >= ? AND MONTH <= ?"),
                                       {db::dateParam(ctx.fyStart), db::dateParam(ctx.fyEnd)}))
        processed.insert({a.value(0).toInt(), monthStart(db::toDate(a.value(1)))});

    // Every row is read and checked before anything is written; a refused row is named and left
    // out, the others written.
    std::vector<ParsedRow> rows;
    QHash<QString, int> inFile;   // employee, effective date and month -> the row that gave them
    const QDate loginDate = request.loginDate.isValid() ? request.loginDate : ctx.monthStart;
    for (int row = 2; row <= 999999; ++row) {
        const QString code = sheet.text(row, kCodeColumn).trimmed();
        if (code.isEmpty())
            break;
        const QString where = QStringLiteral("Row %1 (%2): ").arg(row).arg(code);
        const auto refuse = [&](const QString& reason) {
            if (request.refused)
                request.refused(reason);
            else
                r.lines << where + reason;
        };
        const auto emp = employees.constFind(code.toUpper());
        if (emp == employees.constEnd()) {
            // The code is listed at the end. A row with an effective date is then refused by the
            // employee check and by the save, after the effective date's own check.
            r.invalidCodes << code;
            const QDate effect = cellDate(sheet.cell(row, kEffectDateColumn));
            if (!effect.isValid())
                continue;
            if (effect > ctx.fyEnd)
                refuse(QStringLiteral("Effect Date Should in Range of Financial Year..."));
            refuse(QStringLiteral("Invalid Employee..."));
            refuse(QStringLiteral("Employee Name Can't Be Blank..."));
            continue;
        }
        if (!ctx.locationAllowed(emp->location)) {
            refuse(QStringLiteral("the employee is not of your allotted locations"));
            continue;
        }
        ParsedRow p;
        p.row = row;
        p.emp = *emp;
        p.effectDate = cellDate(sheet.cell(row, kEffectDateColumn));
        if (!p.effectDate.isValid())
            continue;   // a row without an effective date is passed over
        if (p.effectDate > ctx.fyEnd) {
            refuse(QStringLiteral("Effect Date Should in Range of Financial Year..."));
            continue;
        }
        // A document date that is not a date is the log-on date.
        p.docDate = cellDate(sheet.cell(row, kDocDateColumn));
        if (!p.docDate.isValid())
            p.docDate = loginDate;
        QString reason;
        bool ok = true;
        for (const HeadColumn& col : columns) {
            HeadCell cell;
            if (!readHeadCell(sheet.cell(row, col.column), col, cell, reason)) {
                ok = false;
                break;
            }
            if (cell.action != CellAction::Unchanged)
                p.cells.push_back(cell);
        }
        if (!ok) {
            refuse(reason);
            continue;
        }
        // Every row's document is given its arrear month, days owed or not: earlier months' loss
        // of pay posted in that month bars it as it bars the form's save.
        const QDate arrearMonth = arrearMonthOf(ctx, p.docDate);
        if (arrearMonth >= ctx.fyStart && arrearMonth <= ctx.fyEnd && previousLwp.contains({p.emp.id, arrearMonth})) {
            refuse(QStringLiteral("Previous LWP has been assigned for this employee for this month.Can't proceed."));
            continue;
        }
        // A document of the employee with the same effective date and a document date in the same
        // month, entered before or by an earlier row of the workbook, is replaced only when the
        // operator says so; otherwise the row is passed over.
        const QString key = existingKey(p.emp.id, p.effectDate, p.docDate);
        if (const auto first = inFile.constFind(key); first != inFile.constEnd()) {
            if (!request.replaceExisting || !request.replaceExisting(p.emp.name, p.effectDate))
                continue;
            p.replacesRow = *first;
        } else if (const auto found = existing.constFind(key); found != existing.constEnd()) {
            if (!request.replaceExisting || !request.replaceExisting(p.emp.name, p.effectDate))
                continue;
            if (found->arrearMonth.isValid() && processed.contains({p.emp.id, monthStart(found->arrearMonth)})) {
                refuse(QStringLiteral("the document it would replace has its arrear paid in a processed month"));
                continue;
            }
            p.replaces = found->id;
        }
        inFile.insert(key, row);
        rows.push_back(p);
    }

    try {
        db::Transaction t(db);
        DocumentWriter writer(ctx);
        // The earnings lines start as the form loads them: the structure's heads of the earnings grid.
        QSqlQuery current = db.prepare(QStringLiteral("SELECT EMPS.EDPS_ID, EDPS.EDPS, EMPS.AMOUNT FROM EMPS INNER JOIN EDPS "
                                                      "ON EMPS.EDPS_ID = EDPS.ID WHERE EMPS.EMP_ID = ?%1 ORDER BY EDPS.EDPS")
                                           .arg(headCondition(Side::Earnings)));
        QSqlQuery currentRemb = db.prepare(QStringLiteral("SELECT EMPREMB.EDPS_ID, EDPS.EDPS, EMPREMB.AMOUNT FROM EMPREMB INNER JOIN EDPS "
                                                          "ON EMPREMB.EDPS_ID = EDPS.ID WHERE EMPREMB.EMP_ID = ? ORDER BY EDPS.EDPS"));
        int number = nextDocumentNumber(db);
        QStringList lines;
        // The structures of the employees of the rows, read at once; an employee's second row
        // reads the structure the first one left.
        struct Current {
            std::vector<GridLine> earnings, reimbursements;
        };
        QHash<int, Current> structures;
        QList<int> ids;
        for (const ParsedRow& p : rows)
            ids << p.emp.id;
        payroll::forIdRows(db, QStringLiteral("SELECT EMPS.EMP_ID, EMPS.EDPS_ID, EDPS.EDPS, EMPS.AMOUNT FROM EMPS "
                                              "INNER JOIN EDPS ON EMPS.EDPS_ID = EDPS.ID WHERE EMPS.EMP_ID IN (%1)")
                               + headCondition(Side::Earnings) + QStringLiteral(" ORDER BY EDPS.EDPS"),
                           ids, {}, [&](const db::RowReader& r) {
                               GridLine l;
                               l.headId = r.value(1).toInt();
                               l.head = r.value(2).toString();
                               l.oldAmount = r.value(3).toDouble();
                               structures[r.value(0).toInt()].earnings.push_back(l);
                           });
        payroll::forIdRows(db, QStringLiteral("SELECT EMPREMB.EMP_ID, EMPREMB.EDPS_ID, EDPS.EDPS, EMPREMB.AMOUNT FROM EMPREMB "
                                              "INNER JOIN EDPS ON EMPREMB.EDPS_ID = EDPS.ID WHERE EMPREMB.EMP_ID IN (%1) ORDER BY EDPS.EDPS"),
                           ids, {}, [&](const db::RowReader& r) {
                               GridLine l;
                               l.headId = r.value(1).toInt();
                               l.head = r.value(2).toString();
                               l.oldAmount = r.value(3).toDouble();
                               structures[r.value(0).toInt()].reimbursements.push_back(l);
                           });
        QSet<int> changed;   // employees written already: their structure is read again
        QHash<int, int> documentOfRow;   // workbook row -> the INCR_ID written for it
        for (const ParsedRow& p : rows) {
            if (p.replaces)
                writer.remove(p.replaces, p.emp.id);
            if (p.replacesRow && documentOfRow.contains(p.replacesRow))
                writer.remove(documentOfRow.value(p.replacesRow), p.emp.id);
            Document d;
            d.docNo = number++;
            d.docDate = p.docDate;
            d.effectDate = p.effectDate;
            d.employeeId = p.emp.id;
            // The arrear days as the form proposes them for the arrear month; a row whose
            // increment starts before that month and gets none says why.
            const QDate arrearMonth = arrearMonthOf(ctx, p.docDate);
            const QString monthText = QLocale(QLocale::English).toString(arrearMonth, QStringLiteral("MMMM yyyy"));
            const bool inYear = arrearMonth >= ctx.fyStart && arrearMonth <= ctx.fyEnd;
            const int owed = proposedArrearDays(ctx, p.effectDate, arrearMonth);
            QString arrearNote;
            // The arrear month is set within the year whatever the days; an increment that starts
            // in or after that month's cycle owes none (never a negative count, which would take
            // pay back).
            if (inYear)
                d.arrearMonth = arrearMonth;
            if (owed > 0 && inYear) {
                d.arrearDays = owed;
                arrearNote = QStringLiteral("; arrear of %1 days paid in %2").arg(owed).arg(monthText);
                if (processed.contains({p.emp.id, arrearMonth}))
                    arrearNote += QStringLiteral(" (%1 is processed: process it again to pay the arrear)").arg(monthText);
                ++r.withArrears;
            } else if (owed > 0) {
                arrearNote = QStringLiteral("; no arrear days set: %1 is outside the financial year").arg(monthText);
                ++r.withoutArrears;
            }
            // A row is the employee's whole new structure: the lines start as the form loads them
            // for a new document, the current earning and reimbursement heads with their new
            // amounts blank and no deduction, so an earning head the row leaves empty stays at
            // nothing, a deduction it does not name and a reimbursement it leaves empty go
            // (unless worked by a formula).
            if (!changed.contains(p.emp.id) && !p.replaces) {
                const Current c = structures.value(p.emp.id);
                d.earnings = c.earnings;
                d.reimbursements = c.reimbursements;
            } else {
                db.run(current, {p.emp.id});
                while (current.next()) {
                    GridLine l;
                    l.headId = current.value(0).toInt();
                    l.head = current.value(1).toString();
                    l.oldAmount = current.value(2).toDouble();
                    d.earnings.push_back(l);
                }
                current.finish();
                db.run(currentRemb, {p.emp.id});
                while (currentRemb.next()) {
                    GridLine l;
                    l.headId = currentRemb.value(0).toInt();
                    l.head = currentRemb.value(1).toString();
                    l.oldAmount = currentRemb.value(2).toDouble();
                    d.reimbursements.push_back(l);
                }
                currentRemb.finish();
            }
            changed.insert(p.emp.id);
            for (const HeadCell& c : p.cells) {
                if (c.column->reimbursement)
                    applyCell(d.reimbursements, c);
                else if (c.column->head.ed == QLatin1String("E"))
                    applyCell(d.earnings, c);
                else
                    applyCell(d.deductions, c);
            }
            documentOfRow.insert(p.row, writer.write(d));
            lines << QStringLiteral("Row %1 (%2): saved as Increment No %3%4%5")
                         .arg(p.row)
                         .arg(p.emp.code)
                         .arg(d.docNo)
                         .arg(p.replaces || p.replacesRow ? QStringLiteral(", replacing the document of the same effective date") : QString(), arrearNote);
        }
        t.commit();
        r.saved = int(rows.size());
        r.savedLines = lines;
        // The codes that name no employee replace the closing message.
        r.message = r.invalidCodes.isEmpty()
            ? QStringLiteral("Successfully Uploaded")
            : QStringLiteral("There are some invalid employee codes in the list.\n\n") + r.invalidCodes.join(QLatin1Char('\n'));
    } catch (const db::DbError& e) {
        r.status = ImportStatus::Failed;
        r.lines.clear();
        r.savedLines.clear();
        r.saved = 0;
        r.message = QStringLiteral("Nothing was imported: %1").arg(e.dbText());
    }
    return r;
}

} // namespace zorv::revisions::increments
