/*
 * Keeps the opening and transfer documents of PF trust members, entered one at a time, read from a
 * workbook or carried over from the previous year's database. The three ways meet in store(),
 * which finds the member's existing row, fills in the amounts and recomputes the total. Amounts
 * travel as arrays of four in one fixed order: employee, employer, interest, loan. Each way checks
 * rights and input before it opens a transaction, so a refusal at that stage leaves the ledger
 * untouched. Employees are found by name or code and then checked against the user's locations.
 */
#include "pftrust/pftrustopenings.h"

#include "foundation/context/monthguard.h"
#include "foundation/context/settingvalues.h"
#include "foundation/context/sqllists.h"
#include "foundation/context/typednumber.h"
#include "foundation/entry/entryvalues.h"
#include "foundation/money/money.h"
#include "platform/workbook/markedcopy.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"

#include <QHash>
#include <QSqlRecord>
#include <QVariant>
#include <map>

namespace zorv::pftrust {

namespace {

// Whatever is not a transfer gets the opening's menu item, so callers pass the type through
// knownType first.
const char* menuOf(const QString& docType)
{
    return docType.compare(QLatin1String(kTransfer), Qt::CaseInsensitive) == 0 ? kMenuTransfer : kMenuOpening;
}

bool knownType(const QString& docType)
{
    return docType.compare(QLatin1String(kOpen), Qt::CaseInsensitive) == 0
           || docType.compare(QLatin1String(kTransfer), Qt::CaseInsensitive) == 0;
}

struct Employee {
    int id = 0;
    QString code, name;
    int location = 0;
};

// `column` is pasted into the SQL text and must be a fixed column name from the code; only `value`
// is bound. When several employees match, the lowest EMP_ID wins. The location is returned for the
// caller to check, not checked here.
std::optional<Employee> employeeWhere(const db::Database& db, const QString& column, const QString& value)
{
    if (auto r = db.row(QStringLiteral("SELECT EMP_ID, EMP_CODE, EMP_NAME, LOCATION FROM EMP WHERE EMP_ID > 0 AND ") + column
                            + QStringLiteral(" = ? ORDER BY EMP_ID"),
                        {value.trimmed()}))
        return Employee{r->value(0).toInt(), r->value(1).toString(), r->value(2).toString(), r->value(3).toInt()};
    return std::nullopt;
}

// `i` runs from 0 to 3. The column constant counts from 1 and the array from 0, hence the -1: i =
// 0 gives index 2, "Employee Contrib. Amt", and i = 3 gives index 5, the loan.
const char* amountCaption(int i)
{
    return kOpeningColumns[kOpeningFirstAmountColumn - 1 + i];
}

// Writes the member's document of the type with these amounts, keeping his row when he has one.
qint64 store(const db::Database& db, const QString& docType, int empId, const QDate& date, const double amounts[4])
{
    // A member without a row starts from a blank Document, whose id 0 makes writeDocument insert.
    // An existing one keeps its id and its document number, since neither is set below.
    Document d = memberDocument(db, docType, empId).value_or(Document{});
    d.docType = docType.toUpper();
    d.empId = empId;
    d.docDate = date;
    d.empPf = amounts[0];
    d.emplPf = amounts[1];
    d.intAmt = amounts[2];
    d.loanAmt = amounts[3];
    // The total is stored with the parts, so it is recomputed at each write: 1,000 + 800 + 150 -
    // 200 gives 1,750.
    d.totAmt = totalOpening(d.empPf, d.emplPf, d.intAmt, d.loanAmt);
    return writeDocument(db, d);
}

} // namespace

double openingAmount(const QString& text)
{
    return payroll::typedNumber(text);
}

double totalOpening(double empPf, double emplPf, double intAmt, double loanAmt)
{
    return empPf + emplPf + intAmt - loanAmt;
}

QList<OpeningRow> listOpenings(const payroll::PayrollContext& ctx, const QString& docType)
{
    db::Params p{docType.toUpper()};
    // The result is read by position below, so the selected columns and the fields of OpeningRow
    // must keep the same order.
    QString sql = QStringLiteral("SELECT PFTRUST.ID, EMP.EMP_ID, EMP.EMP_NAME, EMP.EMP_CODE, PFTRUST.EMP_PF, PFTRUST.EMPL_PF, PFTRUST.INT_AMT, "
                                 "PFTRUST.LOAN_AMT, PFTRUST.TOT_AMT FROM EMP INNER JOIN PFTRUST ON EMP.EMP_ID = PFTRUST.EMP_ID "
                                 "WHERE PFTRUST.DOC_TYPE = ?");
    sql += payroll::userLocationFilter(ctx, p);
    QList<OpeningRow> out;
    for (const QSqlRecord& r : ctx.db.rows(sql + QStringLiteral(" ORDER BY EMP.EMP_NAME, PFTRUST.ID"), p))
        out.push_back({r.value(0).toLongLong(), r.value(1).toInt(), r.value(2).toString(), r.value(3).toString(), r.value(4).toDouble(),
                       r.value(5).toDouble(), r.value(6).toDouble(), r.value(7).toDouble(), r.value(8).toDouble()});
    return out;
}

std::optional<int> panelEmployee(const payroll::PayrollContext& ctx, const QString& empName)
{
    // The location is tested on the one employee found, so a namesake with a higher id is not
    // considered.
    const std::optional<Employee> emp = employeeWhere(ctx.db, QStringLiteral("EMP_NAME"), empName);
    if (!emp || !ctx.locationAllowed(emp->location))
        return std::nullopt;
    return emp->id;
}

// Checks run in the order type, name, date, amounts, right, month, and the first that fails
// decides the message. Only after the last one does the transaction begin.
SaveResult saveOpening(const payroll::PayrollContext& ctx, const QString& docType, const OpeningInput& in)
{
    // `box` names the input the refusal belongs to and is handed back in SaveResult::field.
    auto refuse = [](const QString& text, const char* box) {
        return SaveResult{SaveStatus::Refused, text, QLatin1String(box), 0};
    };
    if (!knownType(docType))
        return refuse(QStringLiteral("Unknown document type..."), "MDOC_TYPE");
    if (in.empName.trimmed().isEmpty())
        return refuse(QStringLiteral("Employee Name Can't Be Blank..."), "MEMP_NAME");
    const std::optional<Employee> emp = employeeWhere(ctx.db, QStringLiteral("EMP_NAME"), in.empName);
    if (!emp || !ctx.locationAllowed(emp->location))
        return refuse(QStringLiteral("Invalid Employee..."), "MEMP_NAME");
    QDate date = ctx.fyStart;
    if (docType.compare(QLatin1String(kTransfer), Qt::CaseInsensitive) == 0) {
        // Any text that is no date, the empty mask included, is a missing date here.
        date = entry::isBlankDate(in.date) ? QDate() : QDate::fromString(in.date.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!date.isValid())
            return refuse(QStringLiteral("Date Can't Be blank..."), "MDOC_DATE");
        if (const auto outside = entry::dateRefusal(date, QStringLiteral("Date")))
            return refuse(*outside, "MDOC_DATE");
    }
    // Texts, box names, captions and amounts run in parallel by index, and store() reads the
    // amounts in this same order; a change to one needs the others changed too.
    const QString* texts[4] = {&in.empPf, &in.emplPf, &in.intAmt, &in.loanAmt};
    const char* boxes[4] = {"MEMP_PF", "MEMPL_PF", "MINT_AMT", "MLOAN_AMT"};
    double amounts[4] = {};
    for (int i = 0; i < 4; ++i) {
        const payroll::TypedNumber a = payroll::typedNumber(*texts[i], QLatin1String(amountCaption(i)));
        if (!a.ok)
            return refuse(a.error, boxes[i]);
        amounts[i] = a.number;
    }
    // The lookup comes before the rights check because it decides which right is needed: editing
    // for a member who has the document, adding for one who has not.
    const bool exists = memberDocument(ctx.db, docType, emp->id).has_value();
    if (!allowed(ctx, menuOf(docType), exists ? security::Right::Edit : security::Right::Add))
        return SaveResult{SaveStatus::NoRight, security::rightRefusedText(), {}, 0};
    // The trust's entries are written beside the salary month's data: not under its run, not
    // against its month rules.
    const payroll::MonthGuard month = payroll::guardMonthWrite(ctx, {}, payroll::MonthRules::None);
    if (!month.ok())
        return SaveResult{SaveStatus::Refused, month.message(), {}, 0};
    db::Transaction t(ctx.db);
    const qint64 id = store(ctx.db, docType, emp->id, date, amounts);
    t.commit();
    return SaveResult{SaveStatus::Saved, {}, {}, id};
}

int deleteOpening(const payroll::PayrollContext& ctx, const QString& docType, int empId)
{
    // A refusal returns 0, the same as when there was no row to remove, so the caller cannot tell
    // them apart by the result.
    if (!knownType(docType) || !allowed(ctx, menuOf(docType), security::Right::Delete) || !payroll::employeeOfUserLocations(ctx, empId))
        return 0;
    db::Transaction t(ctx.db);
    const int n = ctx.db.execute(QStringLiteral("DELETE FROM PFTRUST WHERE DOC_TYPE = ? AND EMP_ID = ?"), {docType.toUpper(), empId});
    t.commit();
    return n;
}

void registerOpeningsTemplate()
{
    // The headings come from the array that also supplies the captions in the import's refusals,
    // so a renamed column changes in both. Headings stand in row 3, directly above the first data
    // row.
    workbook::registerTemplate(QLatin1String(kOpeningsTemplate), [](workbook::WorkbookWriter& book) {
        workbook::Worksheet& s = book.addSheet(QStringLiteral("PF Opening"));
        s.setText(1, 1, QStringLiteral("PF Trust Openings"));
        const int columns = int(std::size(kOpeningColumns));
        for (int c = 0; c < columns; ++c)
            s.setText(kOpeningFirstRow - 1, c + 1, QLatin1String(kOpeningColumns[c]));
        s.setBold(workbook::CellRange{1, 1, kOpeningFirstRow - 1, columns});
        // Keeps the heading rows and the first two columns, code and name, in view while the
        // operator scrolls.
        s.freezePanes(kOpeningFirstRow - 1, 2);
        s.setColumnWidth(1, columns, 20);
    });
}

// Works in two passes: the first reads and checks the rows without writing, the second stores them
// in one transaction. A single refused row ends the run between the two.
ImportResult importOpeningsWorkbook(const payroll::PayrollContext& ctx, const QString& file)
{
    ImportResult result;
    if (!allowed(ctx, kMenuOpening, security::Right::Add)) {
        result.status = ImportStatus::NoRight;
        result.message = security::rightRefusedText();
        return result;
    }
    const std::optional<workbook::Workbook> book = openImportWorkbook(file, &result.message);
    if (!book) {
        result.status = ImportStatus::Failed;
        return result;
    }
    // front() needs at least one sheet, which openImportWorkbook has made sure of.
    const workbook::Sheet& sheet = book->sheets().front();
    struct Row {
        int row = 0;
        int empId = 0;
        // An unset amount means a blank cell; it turns into 0 only when the row is stored.
        std::optional<double> amounts[4];
    };
    std::vector<Row> rows;
    // The first row with an empty code ends the data, so rows below a gap are not read.
    for (int r = kOpeningFirstRow; r <= kOpeningLastRow; ++r) {
        const QString code = sheet.text(r, 1).trimmed();
        if (code.isEmpty())
            break;
        Row row{r, 0, {}};
        QString reason;
        const std::optional<Employee> emp = employeeWhere(ctx.db, QStringLiteral("EMP_CODE"), code);
        const QString name = sheet.text(r, 2).trimmed();
        // The code and the name must both be the employee's.
        if (!emp || name.compare(emp->name.trimmed(), Qt::CaseInsensitive) != 0)
            reason = QStringLiteral("Invaid Employee");
        else if (!ctx.locationAllowed(emp->location))
            reason = QStringLiteral("Employee not of your locations");
        else
            row.empId = emp->id;
        // Amounts are checked only while the row has no reason yet, so each row reports its first
        // problem alone.
        for (int c = 0; c < 4 && reason.isEmpty(); ++c) {
            const workbook::Cell& cell = sheet.cell(r, kOpeningFirstAmountColumn + c);
            // Cells holding only spaces count as blank too and are not passed to the amount
            // reader.
            if (cell.isEmpty() || (cell.kind == workbook::CellKind::Text && cell.toString().trimmed().isEmpty()))
                continue;
            const entry::Field f = entry::field(QLatin1String(amountCaption(c)), entry::Kind::Amount);
            // A numeric cell is read from its value, not from its text; other kinds go through the
            // text reader. Both apply the same field rule.
            const entry::Value v = cell.kind == workbook::CellKind::Number ? entry::read(cell.value.toDouble(), f)
                                                                            : entry::read(cell.toString(), f);
            if (!v.ok)
                reason = v.error;
            else
                row.amounts[c] = v.number;
        }
        if (!reason.isEmpty())
            result.refused.push_back({r, reason});
        else
            rows.push_back(row);
    }
    if (!result.refused.isEmpty()) {
        result.status = ImportStatus::Refused;
        // The marked sheet points into `book`, which must stay alive until the copy is saved.
        workbook::MarkedSheet marked{&sheet, {}, {}};
        for (const RefusedRow& r : result.refused)
            marked.texts.push_back({r.row, kOpeningReasonColumn, r.reason});
        // If the copy cannot be saved, the status stays Refused and markedFile stays empty.
        try {
            result.markedFile = workbook::saveMarkedCopy({marked}, {}, ctx.userName, QStringLiteral("PF-OPENING-IMPORT-"));
        } catch (const workbook::WorkbookError&) {
            // The refused rows are still named in the result.
        }
        return result;
    }
    db::Transaction t(ctx.db);
    // A second row of the same member finds the document stored moments earlier and overwrites it.
    // Both count in `written`, so two rows for one member give 2.
    for (const Row& row : rows) {
        // A blank amount is 0, as a blank box of the panel.
        double amounts[4];
        for (int c = 0; c < 4; ++c)
            amounts[c] = row.amounts[c].value_or(0.0);
        store(ctx.db, QLatin1String(kOpen), row.empId, ctx.fyStart, amounts);
        ++result.written;
    }
    t.commit();
    result.message = QStringLiteral("Successfully Uploaded");
    return result;
}

// Gathers the closing sums from the other database first, then replaces this year's openings in
// one transaction. Members that cannot be placed are passed over without stopping the run.
ImportResult importOpeningsFromPreviousYear(const payroll::PayrollContext& ctx, const db::Database& previous)
{
    ImportResult result;
    if (!allowed(ctx, kMenuOpening, security::Right::Add)) {
        result.status = ImportStatus::NoRight;
        result.message = security::rightRefusedText();
        return result;
    }
    if (!previous.isOpen() || !previous.tableExists(QStringLiteral("VPFTRUST"))) {
        result.status = ImportStatus::Failed;
        result.message = QStringLiteral("The previous year's company has no PF trust accounts...");
        return result;
    }
    // Read first: a wrong company leaves this year's openings as they are.
    struct Carried {
        QString name;
        double amounts[4];
    };
    std::vector<Carried> carried;
    // Each sum picks its own document types from the view. Opening loans of 200, withdrawals of
    // 500 and instalments of 300 carry a loan of 1,000. Grouping is by name, so namesakes in the
    // previous year are added into one line.
    for (const QSqlRecord& r : previous.rows(QStringLiteral(
             "SELECT EMP.EMP_NAME, "
             "SUM(CASE WHEN VPFTRUST.DOC_TYPE IN ('OPEN', 'PF', 'TRANSFER') THEN VPFTRUST.EMP_PF ELSE 0 END), "
             "SUM(CASE WHEN VPFTRUST.DOC_TYPE IN ('OPEN', 'PF', 'TRANSFER') THEN VPFTRUST.EMPL_PF ELSE 0 END), "
             "SUM(CASE WHEN VPFTRUST.DOC_TYPE IN ('OPEN', 'INT', 'TRANSFER') THEN VPFTRUST.INT_AMT ELSE 0 END), "
             "SUM(CASE WHEN VPFTRUST.DOC_TYPE IN ('LOAN', 'OPEN', 'TRANSFER', 'NRL') THEN VPFTRUST.LOAN_AMT ELSE 0 END) "
             "FROM VPFTRUST INNER JOIN EMP ON VPFTRUST.EMP_ID = EMP.EMP_ID WHERE EMP.PF_SET_DATE IS NULL "
             "GROUP BY EMP.EMP_NAME ORDER BY EMP.EMP_NAME"))) {
        Carried c{r.value(0).toString(), {}};
        bool any = false;
        for (int i = 0; i < 4; ++i) {
            // Amounts go to two decimals before the test, so a remainder of 0.001 counts as
            // nothing. One positive amount is enough to carry the member, with his other amounts
            // as they are.
            c.amounts[i] = money::twoDecimals(r.value(1 + i).toDouble());
            any = any || c.amounts[i] > 0;
        }
        if (any)
            carried.push_back(c);
    }
    db::Transaction t(ctx.db);
    db::Params p{QLatin1String(kOpen)};
    // Old openings go before the new ones are stored, so a member who is not carried ends without
    // one. The filter limits this to the employees the user may see; others keep theirs.
    QString del = QStringLiteral("DELETE FROM PFTRUST WHERE DOC_TYPE = ?");
    del += payroll::userEmployeeFilter(ctx, QStringLiteral("PFTRUST.EMP_ID"), p);
    ctx.db.execute(del, p);
    for (int i = 0; i < int(carried.size()); ++i) {
        const Carried& c = carried[size_t(i)];
        // A member is carried to the employee of his name this year.
        const std::optional<Employee> emp = employeeWhere(ctx.db, QStringLiteral("EMP_NAME"), c.name);
        // An unknown name is listed as refused, while an employee outside the user's locations is
        // skipped without an entry. The number given is the place in the carried list, counted
        // from 1, as there is no sheet row.
        if (!emp || !ctx.locationAllowed(emp->location)) {
            if (!emp)
                result.refused.push_back({i + 1, c.name + QStringLiteral(": Invalid Employee...")});
            continue;
        }
        store(ctx.db, QLatin1String(kOpen), emp->id, ctx.fyStart, c.amounts);
        ++result.written;
    }
    // The removal and the new openings are committed together, so the year is not left with its
    // openings deleted but not replaced.
    t.commit();
    result.message = QStringLiteral("Successfully Import");
    return result;
}

} // namespace zorv::pftrust
