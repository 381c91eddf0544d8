#include "payroll/inputs/workbookimports.h"
#include "platform/workbook/workbookwriter.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/entry/entryvalues.h"
#include "foundation/context/monthguard.h"
#include "payroll/inputs/monthguard.h"
#include "payroll/inputs/monthinputs.h"
#include "platform/workbook/workbookreader.h"
#include "foundation/context/typednumber.h"

#include <optional>
#include <set>

namespace zorv::payroll::inputs {

namespace {

// A cell that should hold a number: blank, a number, or a fault.
struct NumberCell {
    bool blank = true;
    double value = 0;
    QString fault;
};

QString columnName(int column)
{
    return workbook::columnLetters(column);
}

// A cell read by the number reader of the entry boxes, as a number of the kind: text and numeric
// cells alike must give a finite number within the kind's bounds ("nan", "inf" and 1e300 are
// faults); amounts may be grouped ("1,50,000").
NumberCell numberCell(const workbook::Sheet& sheet, int row, int column, entry::Kind kind)
{
    NumberCell n;
    const workbook::Cell& c = sheet.cell(row, column);
    const entry::Field f = entry::field(QStringLiteral("column ") + columnName(column), kind);
    entry::Value v;
    switch (c.kind) {
    case workbook::CellKind::Empty:
        return n;
    case workbook::CellKind::Number:
        v = entry::read(c.value.toDouble(), f);
        break;
    case workbook::CellKind::Text:
        if (c.value.toString().trimmed().isEmpty())
            return n;
        v = entry::read(c.value.toString(), f);
        break;
    default:
        v.error = QStringLiteral("column %1: \"%2\" is not a number").arg(columnName(column), c.toString());
        break;
    }
    n.blank = false;
    n.value = v.number;
    if (!v.ok)
        n.fault = v.error.endsWith(QLatin1String("...")) ? v.error.chopped(3) : v.error;
    return n;
}

// A cell read as the number its text begins with (a number cell as it is; blank, a text that
// begins with no number, a truth value or an error 0). Only a figure beyond the amount limit is
// refused, naming the cell's column.
payroll::TypedNumber leadingNumberCell(const workbook::Sheet& sheet, int row, int column)
{
    const workbook::Cell& c = sheet.cell(row, column);
    const QString caption = QStringLiteral("column ") + columnName(column);
    payroll::TypedNumber n;
    if (c.kind != workbook::CellKind::Number)
        n = payroll::typedNumber(c.toString(), caption);
    else if (const entry::Value v = entry::read(c.value.toDouble(), entry::field(caption, entry::Kind::SignedAmount)); v.ok)
        n.number = v.number;
    else {
        n.ok = false;
        n.error = v.error;
    }
    if (!n.ok && n.error.endsWith(QLatin1String("...")))
        n.error.chop(3);
    return n;
}

QString cellText(const workbook::Sheet& sheet, int row, int column)
{
    const workbook::Cell& c = sheet.cell(row, column);
    return c.isEmpty() ? QString() : c.toString().trimmed();
}

struct HeadColumn {
    int column = 0;
    qint64 headId = 0;
};

// One good row, ready to write.
struct RowWrite {
    qint64 empId = 0;
    std::optional<double> days;
    std::optional<QString> holdRemark, stopRemark;
    std::vector<std::pair<qint64, double>> amounts;
};

// True when none of the columns the import reads holds anything in the row; cells elsewhere
// (a note far to the right) are not the import's business.
bool rowBlank(const workbook::Sheet& sheet, int row, const std::vector<int>& columns)
{
    for (int c : columns)
        if (!cellText(sheet, row, c).isEmpty())
            return false;
    return true;
}

} // namespace

namespace {

// The salary register's sheet headed by its columns and by `heads` from column C.
workbook::Worksheet& salaryLayout(workbook::WorkbookWriter& book, const QString& sheetName, const QStringList& heads)
{
    workbook::Worksheet& s = book.addSheet(sheetName);
    const int columns = int(std::size(kImportColumns));
    for (int c = 0; c < columns; ++c)
        s.setText(1, c + 1, QLatin1String(kImportColumns[c]));
    for (int h = 0; h < heads.size(); ++h)
        s.setText(1, kFirstSalaryHeadColumn + h, heads.at(h));
    const int last = std::max(30, kFirstSalaryHeadColumn + int(heads.size()) - 1);
    s.setBold(workbook::CellRange{1, 1, 1, last});
    s.freezePanes(1, kFirstSalaryHeadColumn - 1);
    s.setColumnWidth(1, last, 14);
    return s;
}

} // namespace

void registerSalaryTemplate()
{
    workbook::registerTemplate(QLatin1String(kSalaryTemplate),
                               [](workbook::WorkbookWriter& book) { salaryLayout(book, QStringLiteral("Salary"), {}); });
    workbook::registerTemplate(QLatin1String(kVariableHeadsTemplate),
                               [](workbook::WorkbookWriter& book) { salaryLayout(book, QStringLiteral("Variable Heads"), {}); });
}

QStringList monthlyInputHeads(const db::Database& db)
{
    QStringList names;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EDPS FROM EDPS WHERE ATT_COL_NO > 0 ORDER BY ATT_COL_NO, ID")))
        names << r.value(0).toString().trimmed();
    return names;
}

void writeMonthInputTemplate(const PayrollContext& ctx, workbook::WorkbookWriter& book, const QString& sheetName)
{
    const db::Database& db = ctx.db;
    std::vector<std::pair<qint64, QString>> heads;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EDPS FROM EDPS WHERE ATT_COL_NO > 0 ORDER BY ATT_COL_NO, ID")))
        heads.emplace_back(r.value(0).toLongLong(), r.value(1).toString().trimmed());
    QStringList names;
    for (const auto& h : heads)
        names << h.second;
    workbook::Worksheet& s = salaryLayout(book, sheetName, names);

    // The example row: the first employee of the month (by code) whose location the user may
    // see, with his present amounts of the month, 0 where he has none. Imported as it stands it
    // writes back what the month holds.
    const QHash<qint64, qint64> months = monthRows(ctx);
    std::optional<EmployeeKey> example;
    for (const EmployeeKey& e : employeesByCode(db))
        if (months.contains(e.id) && ctx.locationAllowed(e.location)
            && (!example || e.code.trimmed().toUpper() < example->code.trimmed().toUpper()))
            example = e;
    if (!example || heads.empty())
        return;
    QHash<qint64, double> present;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EDPS_ID, PAMOUNT FROM ATTS WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ? "
                                                      "ORDER BY GROUP_NO, ID"),
                                       {example->id, ctx.monthStart, ctx.monthEnd}))
        present.insert(r.value(0).toLongLong(), r.value(1).toDouble());
    s.setText(2, kCodeColumn, example->code.trimmed());
    s.setText(2, kCodeColumn + 1, example->name);
    for (size_t h = 0; h < heads.size(); ++h)
        s.setNumber(2, kFirstSalaryHeadColumn + int(h), present.value(heads[h].first, 0.0));
}

void writeSalaryTemplate(const PayrollContext& ctx, workbook::WorkbookWriter& book)
{
    writeMonthInputTemplate(ctx, book, QStringLiteral("Salary"));
}

void writeVariableHeadsTemplate(const PayrollContext& ctx, workbook::WorkbookWriter& book)
{
    writeMonthInputTemplate(ctx, book, QStringLiteral("Variable Heads"));
}

QString importCaption(ImportKind kind)
{
    switch (kind) {
    case ImportKind::ArrearDays:
        return QStringLiteral("Import Arrear Days");
    case ImportKind::LwpDays:
        return QStringLiteral("Import LWP Days");
    case ImportKind::HoldStopRemark:
        return QStringLiteral("Import Hold\\Stop Remark");
    case ImportKind::SalaryRegister:
        return QStringLiteral("Import Salary Register");
    }
    return {};
}

namespace {

// Arrear days: read from row 2 down to the first row whose code is blank, row 65534 at most. A
// code is the cell trimmed and must equal an employee's code as written, letter case included.
// A code of no employee, of an employee outside the user's locations or without a row in the
// month is passed over; an employee listed twice keeps the later row's days. Column C is the
// number its text begins with ("12abc" is 12, blank or "two" 0), stored as it is, a fraction, a
// negative or many days alike; only a figure beyond the amount limit leaves that row unwritten
// and is named. The days are only stored: the month's pay follows them when the salary is
// processed again.
ImportResult importArrearDays(const PayrollContext& ctx, const workbook::Sheet& sheet, const WrittenName& written)
{
    ImportResult result;
    // Only a month being processed or locked keeps the import off: the month's place among the
    // processed months does not.
    const MonthGuard guard = guardMonthLock(ctx);
    if (!guard.ok()) {
        result.status = ImportResult::Status::MonthRefused;
        result.refusal = guard.message();
        return result;
    }
    const db::Database& db = ctx.db;
    QHash<QString, EmployeeKey> employees;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, LOCATION, EMP_NAME FROM EMP ORDER BY EMP_ID"))) {
        const QString code = r.value(1).toString().trimmed();
        if (!code.isEmpty() && !employees.contains(code))
            employees.insert(code, EmployeeKey{r.value(0).toLongLong(), code, r.value(3).toString(), r.value(2).toInt()});
    }
    const QHash<qint64, qint64> months = monthRows(ctx);
    std::vector<std::pair<qint64, double>> writes;   // month row, days; in sheet order
    constexpr int lastRow = 65534;
    for (int r = 2; r <= lastRow; ++r) {
        const QString code = cellText(sheet, r, kCodeColumn);
        if (code.isEmpty())
            break;
        const auto e = employees.constFind(code);
        if (e == employees.constEnd() || !ctx.locationAllowed(e->location) || !months.contains(e->id))
            continue;
        const payroll::TypedNumber n = leadingNumberCell(sheet, r, 3);
        if (!n.ok) {
            result.problems.push_back({r, n.error});
            continue;
        }
        writes.emplace_back(months.value(e->id), n.number);
    }
    result.status = writes.empty() ? ImportResult::Status::NothingToImport : ImportResult::Status::Imported;
    if (writes.empty())
        return result;
    QHash<qint64, QString> nameOfRow;   // month row, its employee's name
    if (written)
        for (const EmployeeKey& e : employees)
            if (const auto m = months.constFind(e.id); m != months.constEnd())
                nameOfRow.insert(*m, e.name);
    db::Transaction tx(db);
    for (const auto& [row, days] : writes) {
        if (written)
            written(nameOfRow.value(row));
        db.execute(QStringLiteral("UPDATE ATT SET AREAR = ? WHERE ID = ?"), {days, row});
    }
    tx.commit();
    result.written = int(writes.size());
    return result;
}

} // namespace

ImportResult importSheet(const PayrollContext& ctx, ImportKind kind, const workbook::Sheet& sheet, const WrittenName& written)
{
    if (kind == ImportKind::ArrearDays)
        return importArrearDays(ctx, sheet, written);
    ImportResult result;
    const WriteCheck check = checkMonthWritable(ctx);
    if (!check.allowed) {
        result.status = ImportResult::Status::MonthRefused;
        result.refusal = check.message;
        return result;
    }
    const db::Database& db = ctx.db;
    const int monthDays = cycleDayCount(ctx);
    auto bad = [&](int row, const QString& reason) { result.problems.push_back({row, reason}); };

    // The heads of the salary register, named in row 1 from column C.
    std::vector<HeadColumn> heads;
    if (kind == ImportKind::SalaryRegister) {
        std::set<qint64> seen;
        for (int c : sheet.columnsOfRow(1)) {
            if (c < kFirstSalaryHeadColumn)
                continue;
            const QString name = cellText(sheet, 1, c);
            if (name.isEmpty())
                continue;
            const auto h = db.row(QStringLiteral("SELECT ID, ATT_COL_NO FROM EDPS WHERE UPPER(EDPS) = UPPER(?) ORDER BY ID"), {name});
            if (!h)
                bad(1, QStringLiteral("column %1: \"%2\" is no salary head").arg(columnName(c), name));
            else if (h->value(1).toInt() <= 0)
                bad(1, QStringLiteral("column %1: \"%2\" is not a monthly input head").arg(columnName(c), name));
            else if (!seen.insert(h->value(0).toLongLong()).second)
                bad(1, QStringLiteral("column %1: \"%2\" is named twice").arg(columnName(c), name));
            else
                heads.push_back({c, h->value(0).toLongLong()});
        }
        if (heads.empty() && result.problems.empty())
            bad(1, QStringLiteral("no salary head is named from column C on"));
    }

    const QHash<QString, EmployeeKey> employees = employeesByCode(db);
    const QHash<qint64, qint64> months = monthRows(ctx);
    // The columns read: the code and name, then the days, remarks or head amounts. Only the rows
    // holding cells are visited, however far the sheet's used range reaches.
    std::vector<int> columns{1, 2, 3, 4};
    for (const HeadColumn& h : heads)
        columns.push_back(h.column);
    std::vector<RowWrite> writes;
    QHash<qint64, int> rowOfEmployee;   // one row per employee
    for (int r : sheet.rowNumbers(2)) {
        if (rowBlank(sheet, r, columns))
            continue;
        const QString code = cellText(sheet, r, kCodeColumn);
        if (code.isEmpty()) {
            bad(r, QStringLiteral("the employee code is blank"));
            continue;
        }
        const auto e = employees.constFind(codeKey(code));
        if (e == employees.constEnd()) {
            bad(r, QStringLiteral("unknown employee code \"%1\"").arg(code));
            continue;
        }
        if (!ctx.locationAllowed(e->location)) {
            bad(r, QStringLiteral("employee \"%1\" is not of your locations").arg(code));
            continue;
        }
        if (!months.contains(e->id)) {
            bad(r, QStringLiteral("employee \"%1\" has no salary in this month").arg(code));
            continue;
        }
        if (const int first = rowOfEmployee.value(e->id); first > 0) {
            bad(r, QStringLiteral("rows %1 and %2 are both of employee \"%3\": one row per employee").arg(first).arg(r).arg(code));
            continue;
        }
        rowOfEmployee.insert(e->id, r);
        RowWrite w;
        w.empId = e->id;
        QStringList faults;
        if (kind == ImportKind::ArrearDays || kind == ImportKind::LwpDays) {
            const NumberCell n = numberCell(sheet, r, 3, entry::Kind::Number);
            if (!n.fault.isEmpty())
                faults << n.fault;
            else if (!n.blank && n.value < 0)
                faults << QStringLiteral("column C: days cannot be below 0");
            else if (!n.blank && n.value > monthDays)
                faults << QStringLiteral("column C: %1 days exceed the month's %2 days").arg(n.value).arg(monthDays);
            else if (!n.blank)
                w.days = n.value;
        } else if (kind == ImportKind::HoldStopRemark) {
            const QString hold = cellText(sheet, r, 3);
            const QString stop = cellText(sheet, r, 4);
            if (hold.size() > 255 || stop.size() > 255)
                faults << QStringLiteral("a remark is longer than 255 characters");
            if (!hold.isEmpty())
                w.holdRemark = hold;
            if (!stop.isEmpty())
                w.stopRemark = stop;
        } else {
            for (const HeadColumn& h : heads) {
                const NumberCell n = numberCell(sheet, r, h.column, entry::Kind::Amount);
                if (!n.fault.isEmpty())
                    faults << n.fault;
                else if (!n.blank)
                    w.amounts.push_back({h.headId, n.value});
            }
        }
        if (!faults.isEmpty()) {
            bad(r, faults.join(QStringLiteral("; ")));
            continue;
        }
        if (w.days || w.holdRemark || w.stopRemark || !w.amounts.empty())
            writes.push_back(w);
    }
    if (!result.problems.empty()) {
        result.status = ImportResult::Status::BadRows;
        return result;
    }
    if (writes.empty())
        return result;

    const qint64 lwpHead = kind == ImportKind::LwpDays ? leave::LWP_Leave_Head_Id(ctx) : 0;
    if (kind == ImportKind::LwpDays && lwpHead == 0) {
        bad(1, QStringLiteral("there is no leave head named ") + ctx.headLWP);
        result.status = ImportResult::Status::BadRows;
        return result;
    }
    db::Transaction tx(db);
    std::vector<qint64> touched;
    for (const RowWrite& w : writes) {
        switch (kind) {
        case ImportKind::ArrearDays:
            db.execute(QStringLiteral("UPDATE ATT SET AREAR = ? WHERE ID = ?"), {*w.days, months.value(w.empId)});
            break;
        case ImportKind::LwpDays:
            setLossOfPay(ctx, lwpHead, w.empId, *w.days);
            break;
        case ImportKind::HoldStopRemark:
            if (w.holdRemark)
                db.execute(QStringLiteral("UPDATE ATT SET HOLDYN = 1, HOLD_REMARK = ? WHERE ID = ?"), {*w.holdRemark, months.value(w.empId)});
            if (w.stopRemark)
                db.execute(QStringLiteral("UPDATE ATT SET STOPYN = 1, STOP_REMARK = ? WHERE ID = ?"), {*w.stopRemark, months.value(w.empId)});
            break;
        case ImportKind::SalaryRegister:
            for (const auto& [head, amount] : w.amounts)
                saveHeadLine(ctx, w.empId, head, amount, &result.notes);
            break;
        }
        if (std::find(touched.begin(), touched.end(), w.empId) == touched.end())
            touched.push_back(w.empId);
    }
    result.notes << recomputeMonth(ctx, touched).problems;
    tx.commit();
    result.written = int(writes.size());
    result.status = ImportResult::Status::Imported;
    return result;
}

ImportResult importWorkbook(const PayrollContext& ctx, ImportKind kind, const QString& file)
{
    const workbook::Workbook book = workbook::Workbook::open(file);
    if (book.sheets().empty())
        return importSheet(ctx, kind, workbook::Sheet());
    return importSheet(ctx, kind, book.sheets().front());
}

namespace {

// The rows an import that stores its good rows left unwritten, each with its reason.
QString unwrittenRows(const ImportResult& r)
{
    QString text;
    if (r.problems.empty())
        return text;
    text = QStringLiteral("\n\nThese rows were not imported:");
    const int shown = std::min<int>(int(r.problems.size()), 30);
    for (int i = 0; i < shown; ++i)
        text += QStringLiteral("\nRow %1 : %2").arg(r.problems[size_t(i)].row).arg(r.problems[size_t(i)].reason);
    if (int(r.problems.size()) > shown)
        text += QStringLiteral("\n... and %1 more rows").arg(int(r.problems.size()) - shown);
    return text;
}

} // namespace

QString importMessage(const ImportResult& r)
{
    switch (r.status) {
    case ImportResult::Status::MonthRefused:
        return r.refusal;
    case ImportResult::Status::NothingToImport:
        return QStringLiteral("Successfully Imported...\nPlease process the salary now.") + unwrittenRows(r);
    case ImportResult::Status::BadRows: {
        QString text = QStringLiteral("Nothing Imported. Please correct these rows of the workbook:");
        const int shown = std::min<int>(int(r.problems.size()), 30);
        for (int i = 0; i < shown; ++i)
            text += QStringLiteral("\nRow %1 : %2").arg(r.problems[size_t(i)].row).arg(r.problems[size_t(i)].reason);
        if (int(r.problems.size()) > shown)
            text += QStringLiteral("\n... and %1 more rows").arg(int(r.problems.size()) - shown);
        return text;
    }
    case ImportResult::Status::Imported: {
        QString text = QStringLiteral("Successfully Imported...\nPlease process the salary now.") + unwrittenRows(r);
        if (!r.notes.isEmpty())
            text += QStringLiteral("\n\nPlease note:\n") + r.notes.join(QLatin1Char('\n'));
        return text;
    }
    }
    return {};
}

} // namespace zorv::payroll::inputs
