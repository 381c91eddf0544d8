#include "tax/savings/savingsworkbook.h"
#include "foundation/context/monthguard.h"

#include "foundation/entry/entryvalues.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"
#include "tax/savings/declarations.h"
#include "tax/savings/savingsentry.h"
#include "tax/savings/savingsheads.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <map>

namespace zorv::tax::savings {

int firstDataRow(int sheet)
{
    return sheet == 1 ? 2 : 3;
}

int rentColumn(int month)
{
    return kFirstValueColumn + 4 * month;
}

const QStringList& incomeColumns()
{
    static const QStringList c{QStringLiteral("OTHER_INCOME"),   QStringLiteral("HOUSE_INCOME"),   QStringLiteral("LANDLORD_NAME1"),
                               QStringLiteral("LANDLORD_PAN1"),  QStringLiteral("HOUSE_INCOME1"),  QStringLiteral("LANDLORD_NAME2"),
                               QStringLiteral("LANDLORD_PAN2"),  QStringLiteral("HOUSE_INCOME2"),  QStringLiteral("LANDLORD_NAME3"),
                               QStringLiteral("LANDLORD_PAN3"),  QStringLiteral("HOUSE_INCOME3"),  QStringLiteral("LANDLORD_NAME4"),
                               QStringLiteral("LANDLORD_PAN4"),  QStringLiteral("HOUSE_INCOME4"),  QStringLiteral("EX_INCOME"),
                               QStringLiteral("EX_EXEMPTION"),   QStringLiteral("EX_TAX_PAID"),    QStringLiteral("EX_PF"),
                               QStringLiteral("EX_TDS_BONUS"),   QStringLiteral("EX_HRA"),         QStringLiteral("EX_PTAX")};
    return c;
}

namespace {

const QStringList& incomeCaptions()
{
    static const QStringList c{QStringLiteral("Income From Other Sources"), QStringLiteral("Income / (Loss) From House Property"),
                               QStringLiteral("Lender Name 1"),   QStringLiteral("Lender PAN No 1"),   QStringLiteral("Amount 1"),
                               QStringLiteral("Lender Name 2"),   QStringLiteral("Lender PAN No 2"),   QStringLiteral("Amount 2"),
                               QStringLiteral("Lender Name 3"),   QStringLiteral("Lender PAN No 3"),   QStringLiteral("Amount 3"),
                               QStringLiteral("Lender Name 4"),   QStringLiteral("Lender PAN No 4"),   QStringLiteral("Amount 4"),
                               QStringLiteral("Previous Employer Income"), QStringLiteral("Exemption"), QStringLiteral("Tax Paid"),
                               QStringLiteral("PF"),              QStringLiteral("TDS on Bonus"),      QStringLiteral("HRA Earned"),
                               QStringLiteral("PTAX Paid")};
    return c;
}

const char* const kRegimeCaption = "Tax Regime [Old/New]";

enum class ColumnKind { Amount, Name, Pan };

ColumnKind incomeKind(const QString& column)
{
    if (column.startsWith(QLatin1String("LANDLORD_NAME")))
        return ColumnKind::Name;
    if (column.startsWith(QLatin1String("LANDLORD_PAN")))
        return ColumnKind::Pan;
    return ColumnKind::Amount;
}

struct Employee {
    int id = 0;
    QString code, name;
    int location = 0;
};

QString key(const QString& s)
{
    return s.trimmed().toUpper();
}

// Heads on worksheet 1 (one amount each: the 80C group and Section 10) and worksheet 2 (80D to
// 80U), by name; the heads of other sections travel on neither.
void splitHeads(const std::vector<InvestHead>& all, std::vector<InvestHead>& single, std::vector<InvestHead>& chapter80D)
{
    static const QStringList firstSheet{QStringLiteral("80C"),    QStringLiteral("80CCC"),     QStringLiteral("80CCF"),
                                        QStringLiteral("80CCG"),  QStringLiteral("80CCD2"),    QStringLiteral("80CCD(1B)"),
                                        QStringLiteral("Section-10")};
    for (const InvestHead& h : all) {
        if (pageOf(h.section) == Page::Chapter80D)
            chapter80D.push_back(h);
        else if (firstSheet.contains(sectionCode(h.section)))
            single.push_back(h);
    }
    auto byName = [](const InvestHead& a, const InvestHead& b) { return key(a.name) < key(b.name); };
    std::stable_sort(single.begin(), single.end(), byName);
    std::stable_sort(chapter80D.begin(), chapter80D.end(), byName);
}

} // namespace

std::array<workbook::Worksheet*, 5> startSavingsLayout(workbook::WorkbookWriter& book, const std::vector<InvestHead>& single,
                                                       const std::vector<InvestHead>& chapter80D,
                                                       const std::vector<std::pair<int, QString>>& perks, const std::vector<QDate>& months,
                                                       bool amountCaptions)
{
    std::array<workbook::Worksheet*, 5> sheets = {&book.addSheet(QStringLiteral("Savings")), &book.addSheet(QStringLiteral("80D to 80U")),
                                                  &book.addSheet(QStringLiteral("Rent")), &book.addSheet(QStringLiteral("Form 12BA")),
                                                  &book.addSheet(QStringLiteral("Income"))};
    for (int s = 0; s < 5; ++s) {
        sheets[s]->setText(s == 0 ? 1 : 2, 1, QStringLiteral("Emp Code"));
        sheets[s]->setText(s == 0 ? 1 : 2, 2, QStringLiteral("Employee Name"));
    }
    for (size_t k = 0; k < single.size(); ++k)
        sheets[0]->setText(1, kFirstValueColumn + int(k), single[k].name.toUpper());
    for (size_t k = 0; k < chapter80D.size(); ++k) {
        const int c = kFirstValueColumn + 3 * int(k);
        sheets[1]->setText(1, c, chapter80D[k].name.toUpper());
        if (!amountCaptions)
            continue;
        sheets[1]->setText(2, c, QStringLiteral("Gross"));
        sheets[1]->setText(2, c + 1, QStringLiteral("Qualifying"));
        sheets[1]->setText(2, c + 2, QStringLiteral("Deductible"));
    }
    for (int m = 0; m < 12; ++m) {
        const int c = rentColumn(m);
        sheets[2]->setText(1, c, months[size_t(m)].toString(QStringLiteral("MMMM-yy")));
        sheets[2]->setText(2, c, QStringLiteral("Rent Paid"));
        sheets[2]->setText(2, c + 1, QStringLiteral("City Type [M/N]"));
        sheets[2]->setText(2, c + 2, QStringLiteral("Landlord Name"));
        sheets[2]->setText(2, c + 3, QStringLiteral("Landlord PAN No"));
    }
    for (size_t k = 0; k < perks.size(); ++k) {
        const int c = kFirstValueColumn + 3 * int(k);
        sheets[3]->setText(1, c, perks[k].second);
        sheets[3]->setText(2, c, QStringLiteral("Value of Perk."));
        sheets[3]->setText(2, c + 1, QStringLiteral("Recovered"));
        sheets[3]->setText(2, c + 2, QStringLiteral("Taxable Amount"));
    }
    for (int k = 0; k < incomeColumns().size(); ++k)
        sheets[4]->setText(2, kFirstValueColumn + k, incomeCaptions()[k]);
    sheets[4]->setText(2, kRegimeColumn, QLatin1String(kRegimeCaption));
    return sheets;
}

namespace {

// The layout of the open year: the heads split by worksheet, the perquisites and the months. The
// export takes every head of their sections that the company database holds (`everyYear`); the
// blank workbook the open year's.
std::array<workbook::Worksheet*, 5> startYearLayout(const payroll::PayrollContext& ctx, workbook::WorkbookWriter& book,
                                                   std::vector<InvestHead>& single, std::vector<InvestHead>& chapter80D,
                                                   std::vector<std::pair<int, QString>>& perks, bool everyYear)
{
    splitHeads(everyYear ? readAllHeads(ctx.db) : readHeads(ctx.db, ctx.fyId), single, chapter80D);
    perks = perquisiteList(ctx.db);
    return startSavingsLayout(book, single, chapter80D, perks, yearMonths(ctx.fyStart));
}

} // namespace

void writeSavingsTemplate(const payroll::PayrollContext& ctx, workbook::WorkbookWriter& book)
{
    std::vector<InvestHead> single, chapter80D;
    std::vector<std::pair<int, QString>> perks;
    const std::array<workbook::Worksheet*, 5> sheets = startYearLayout(ctx, book, single, chapter80D, perks, false);
    const int lastColumn[5] = {kFirstValueColumn + std::max(0, int(single.size()) - 1),
                               kFirstValueColumn + std::max(0, 3 * int(chapter80D.size()) - 1), rentColumn(11) + 3,
                               kFirstValueColumn + std::max(0, 3 * int(perks.size()) - 1), kRegimeColumn};
    for (int s = 0; s < 5; ++s) {
        const int headingRows = firstDataRow(s + 1) - 1;
        sheets[size_t(s)]->setBold(workbook::CellRange{1, 1, headingRows, lastColumn[s]});
        sheets[size_t(s)]->freezePanes(headingRows, 2);
        sheets[size_t(s)]->setColumnWidth(1, lastColumn[s], 16);
    }
}

void sortHeadsByName(std::vector<InvestHead>& heads)
{
    std::stable_sort(heads.begin(), heads.end(), [](const InvestHead& a, const InvestHead& b) { return a.name.trimmed().toUpper() < b.name.trimmed().toUpper(); });
}

QString exportFileName(const QString& userName)
{
    return QDir(paths::userOutputFolder(userName)).filePath(QStringLiteral("WKINVEST.XLS"));
}

QString markedFileName(const QString& userName)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    return paths::freshFileName(paths::userOutputFolder(userName), QStringLiteral("WKINVEST-") + stamp, QStringLiteral(".xlsx"));
}

ExportResult exportSavings(const payroll::PayrollContext& ctx, const ExportRequest& request)
{
    if (!request.mayExport)
        return {WorkbookStatus::NoRight, 0, QStringLiteral("You have no right to export the declarations...")};
    const db::Database& db = ctx.db;
    std::vector<Employee> emps;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, EMP_NAME, LOCATION FROM EMP WHERE DOR IS NULL OR DOR >= ? ORDER BY EMP_ID"),
                                       {ctx.fyStart}))
        if (ctx.locationAllowed(r.value(3).toInt()))
            emps.push_back({r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(), r.value(3).toInt()});
    // No employee in service still gives the year's workbook, with its headings alone.
    std::vector<InvestHead> single, chapter80D;
    std::vector<std::pair<int, QString>> perks;
    workbook::WorkbookWriter book;
    const std::array<workbook::Worksheet*, 5> sheets = startYearLayout(ctx, book, single, chapter80D, perks, true);
    const std::vector<QDate> months = yearMonths(ctx.fyStart);

    // The year's rows, each table read once.
    QHash<int, QHash<int, QSqlRecord>> saving;   // emp -> head -> row
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, INVEST_ID, AMOUNT, GAMOUNT, DAMOUNT FROM SAVING WHERE FY_ID = ? ORDER BY ID"), {ctx.fyId}))
        if (!saving[r.value(0).toInt()].contains(r.value(1).toInt()))
            saving[r.value(0).toInt()].insert(r.value(1).toInt(), r);
    QHash<int, QHash<QDate, QSqlRecord>> rent;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, MONTH, AMOUNT, CITY_TYPE, LANDLORD_NAME, LANDLORD_PAN FROM RENT "
                                                      "WHERE FY_ID = ? AND MONTH >= ? AND MONTH <= ? ORDER BY EMP_ID, MONTH, ID"),
                                       {ctx.fyId, ctx.fyStart, ctx.fyEnd}))
        if (!rent[r.value(0).toInt()].contains(r.value(1).toDate()))
            rent[r.value(0).toInt()].insert(r.value(1).toDate(), r);
    QHash<int, QHash<int, QSqlRecord>> lines;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, SRNO, GAMOUNT, EAMOUNT, TAMOUNT FROM FORM12BA WHERE FY_ID = ? ORDER BY ID"), {ctx.fyId}))
        if (!lines[r.value(0).toInt()].contains(r.value(1).toInt()))
            lines[r.value(0).toInt()].insert(r.value(1).toInt(), r);
    QHash<int, QSqlRecord> records;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, %1, TAX_REGIME FROM FORM16 WHERE FY_ID = ? ORDER BY ID")
                                           .arg(incomeColumns().join(QStringLiteral(", "))),
                                       {ctx.fyId}))
        if (!records.contains(r.value(0).toInt()))
            records.insert(r.value(0).toInt(), r);
    // The choice of regime kept for each employee, in a year that offers one; none kept travels
    // as an empty cell, so that the year's default goes on applying.
    const bool regimeChoice = declarationRegimeRule(TaxTables::load(), ctx.fyStart).choice;


    // One worksheet after the other, each over every employee; the progress counts the
    // employees of each worksheet.
    for (int sheet = 0; sheet < 5; ++sheet)
        for (size_t n = 0; n < emps.size(); ++n) {
            const Employee& e = emps[n];
            if (request.progress)
                request.progress(int(n) + 1, int(emps.size()));
            const int r1 = firstDataRow(1) + int(n), r = firstDataRow(2) + int(n);
            sheets[size_t(sheet)]->setText(sheet == 0 ? r1 : r, 1, e.code);
            sheets[size_t(sheet)]->setText(sheet == 0 ? r1 : r, 2, e.name);
            const auto& saved = saving.value(e.id);
            switch (sheet) {
            case 0:
                for (size_t k = 0; k < single.size(); ++k)
                    if (saved.contains(single[k].id))
                        sheets[0]->setNumber(r1, kFirstValueColumn + int(k), saved[single[k].id].value(2).toDouble());
                break;
            case 1:
                for (size_t k = 0; k < chapter80D.size(); ++k)
                    if (saved.contains(chapter80D[k].id)) {
                        const QSqlRecord& s = saved[chapter80D[k].id];
                        const int c = kFirstValueColumn + 3 * int(k);
                        sheets[1]->setNumber(r, c, s.value(3).toDouble());
                        sheets[1]->setNumber(r, c + 1, s.value(4).toDouble());
                        sheets[1]->setNumber(r, c + 2, s.value(2).toDouble());
                    }
                break;
            case 2: {
                const auto& rents = rent.value(e.id);
                for (int m = 0; m < 12; ++m) {
                    const auto it = rents.find(months[size_t(m)]);
                    if (it == rents.end())
                        continue;   // a month without a row leaves its own block empty; no later month moves into it
                    const int c = rentColumn(m);
                    sheets[2]->setNumber(r, c, it->value(2).toDouble());
                    sheets[2]->setText(r, c + 1, it->value(3).toString());
                    sheets[2]->setText(r, c + 2, it->value(4).toString());
                    sheets[2]->setText(r, c + 3, it->value(5).toString());
                }
                break;
            }
            case 3: {
                const auto& perkLines = lines.value(e.id);
                for (size_t k = 0; k < perks.size(); ++k) {
                    const auto it = perkLines.find(perks[k].first);
                    if (it == perkLines.end())
                        continue;
                    const int c = kFirstValueColumn + 3 * int(k);
                    sheets[3]->setNumber(r, c, it->value(2).toDouble());
                    sheets[3]->setNumber(r, c + 1, it->value(3).toDouble());
                    sheets[3]->setNumber(r, c + 2, it->value(4).toDouble());
                }
                break;
            }
            default:
                if (regimeChoice && records.contains(e.id))
                    if (const std::optional<Regime> kept = readRegime(records[e.id].value(QStringLiteral("TAX_REGIME")).toString()))
                        sheets[4]->setText(r, kRegimeColumn, regimeWord(*kept));
                if (records.contains(e.id)) {
                    const QSqlRecord& f = records[e.id];
                    for (int k = 0; k < incomeColumns().size(); ++k) {
                        const int c = kFirstValueColumn + k;
                        const QVariant v = f.value(k + 1);
                        const ColumnKind kind = incomeKind(incomeColumns()[k]);
                        if (kind == ColumnKind::Name || kind == ColumnKind::Pan) {
                            if (!v.toString().isEmpty())
                                sheets[4]->setText(r, c, v.toString());
                        } else {
                            sheets[4]->setNumber(r, c, v.toDouble());
                        }
                    }
                }
                break;
            }
        }
    try {
        book.saveXls(request.file);
    } catch (const workbook::WorkbookError& e) {
        return {WorkbookStatus::Failed, 0, e.text()};
    }
    paths::restrictToOwner(request.file);
    return {WorkbookStatus::Done, int(emps.size()), {}};
}

namespace {

// A cell read as an amount: blank for an empty cell, else the amount or a refusal naming the
// column.
struct CellAmount {
    bool blank = true;
    Amount amount;
};

CellAmount cellAmount(const workbook::Sheet& s, int row, int column, const QString& caption)
{
    const workbook::Cell& c = s.cell(row, column);
    CellAmount out;
    if (c.isEmpty() || (c.kind == workbook::CellKind::Text && c.value.toString().trimmed().isEmpty()))
        return out;
    out.blank = false;
    if (c.kind == workbook::CellKind::Number) {
        // A number cell as it is, sign included; only a figure beyond the amount limit is refused.
        const entry::Value checked = entry::read(c.value.toDouble(), entry::field(caption, entry::Kind::SignedAmount));
        out.amount = checked.ok ? Amount{true, checked.number, {}} : Amount{false, 0, checked.error};
        return out;
    }
    out.amount = readAmount(c.toString(), caption);
    return out;
}

// An empty cell gives the empty text the text columns hold, never a null.
QString textOrEmpty(const QString& t)
{
    return t.isNull() ? QStringLiteral("") : t;
}

QString cellText(const workbook::Sheet& s, int row, int column)
{
    return textOrEmpty(s.cell(row, column).toString().trimmed());
}

// The writes of one import, keyed so that a later cell of the same row wins.
struct Upsert {
    QString table;
    std::vector<std::pair<QString, QVariant>> keys;
    std::map<QString, QVariant> values;
};

} // namespace

std::optional<double> houseLossLimit(const QDate& fyStart)
{
    const std::optional<YearTable> old = TaxTables::load().year(Regime::Old, fyStart);
    return old ? old->houseLossSetOff : std::nullopt;
}

QString houseLossQuestion(const QString& employeeName, double limit)
{
    return QStringLiteral("Total income of Employee Name: ") + employeeName + QStringLiteral(" is greater than -")
        + QString::number(limit, 'f', 0) + QLatin1Char('\n') + QStringLiteral("Do you want to proceed...");
}

QString missingEmployeesQuestion(int employees)
{
    return QStringLiteral("Some of the employees(Count: ") + QString::number(employees)
        + QStringLiteral("),who have been processed earlier, are not there in the imported excel sheet.") + QLatin1Char('\n')
        + QStringLiteral("What do you want to do with them?") + QStringLiteral("\n\n") + QStringLiteral("[K]----Keep them")
        + QLatin1Char('\n') + QStringLiteral("[D]----Delete them");
}

QString invalidHeadsMessage(const QStringList& heads)
{
    QString list;
    for (const QString& h : heads)
        list += QLatin1Char('\n') + h;
    return QStringLiteral("Some Invalid Salary Head Found ") + QLatin1Char('\n') + list + QLatin1Char('\n')
        + QStringLiteral(" Please Update in Master  then try to import...");
}

namespace {

// A copy of the workbook read, its refused rows marked in bold red in columns A and B, for the
// operator to open: the workbook itself is never written.
bool writeMarkedCopy(const workbook::Workbook& book, const QList<RefusedRow>& rows, const QString& file)
{
    workbook::WorkbookWriter w;
    for (const workbook::Sheet& s : book.sheets()) {
        workbook::Worksheet& ws = w.addSheet(s.name());
        for (int row : s.rowNumbers())
            for (int col : s.columnsOfRow(row))
                ws.setValue(row, col, s.value(row, col));
    }
    for (const RefusedRow& r : rows)
        if (r.sheet >= 1 && r.sheet <= int(book.sheets().size()))
            w.sheetAt(r.sheet - 1).formatRange(workbook::CellRange{r.row, 1, r.row, 2}, [](workbook::CellStyle& st) {
                st.bold = true;
                st.fontColor = QColor(255, 0, 0);
            });
    try {
        w.save(file);
    } catch (const workbook::WorkbookError&) {
        return false;
    }
    paths::restrictToOwner(file);
    return true;
}

} // namespace

ImportResult importSavings(const payroll::PayrollContext& ctx, const ImportRequest& request)
{
    ImportResult out;
    const auto stop = [](WorkbookStatus status, const QString& message) {
        ImportResult r;
        r.status = status;
        r.message = message;
        return r;
    };
    if (!request.mayImport)
        return stop(WorkbookStatus::NoRight, QStringLiteral("You have no right to import the declarations..."));
    workbook::Workbook book;
    try {
        book = workbook::Workbook::open(request.file);
    } catch (const workbook::WorkbookError& e) {
        return stop(WorkbookStatus::Failed, e.text());
    }
    if (book.sheetCount() < 5)
        return stop(WorkbookStatus::Refused, QStringLiteral("The workbook does not have the five worksheets of the savings layout..."));
    // Only a month being processed or locked keeps the declarations off.
    const payroll::MonthGuard month = payroll::guardMonthLock(ctx);
    if (!month.ok())
        return stop(WorkbookStatus::MonthClosed, month.message());
    const db::Database& db = ctx.db;

    // Codes are matched as the cell holds them, letter case ignored: a trailing blank is part of
    // the code and matches no employee.
    QHash<QString, Employee> byCode;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, EMP_NAME, LOCATION FROM EMP ORDER BY EMP_ID")))
        if (!byCode.contains(r.value(1).toString().toUpper()))
            byCode.insert(r.value(1).toString().toUpper(), {r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(), r.value(3).toInt()});
    // Heads of the open year only: a company database holds the heads of several years, and a
    // declaration under another year's head would never reach this year's computation.
    QHash<QString, InvestHead> heads;
    for (const InvestHead& h : readHeads(db, ctx.fyId))
        if (!heads.contains(key(h.name)))
            heads.insert(key(h.name), h);
    QHash<QString, std::pair<int, QString>> perks;   // name -> line number, name in the list
    for (const auto& [srno, name] : perquisiteList(db))
        if (!perks.contains(key(name)))
            perks.insert(key(name), {srno, name});
    const std::vector<QDate> months = yearMonths(ctx.fyStart);

    // The heads of worksheets 1, 2 and 4, checked before anything is read.
    QStringList invalidHeads;
    std::vector<std::pair<int, InvestHead>> singleColumns, chapter80DColumns;
    std::vector<std::pair<int, std::pair<int, QString>>> perkColumns;
    auto scanHeads = [&](int sheet, int last, int step, std::vector<std::pair<int, InvestHead>>& columns) {
        const workbook::Sheet& s = book.sheets()[size_t(sheet - 1)];
        for (int c = kFirstValueColumn; c <= last; c += step) {
            const QString name = cellText(s, 1, c);
            if (name.isEmpty())
                break;
            if (key(name) == QLatin1String("END"))
                continue;
            const auto it = heads.constFind(key(name));
            if (it == heads.cend())
                invalidHeads << workbook::columnLetters(c) + QLatin1Char('-') + name;
            else
                columns.emplace_back(c, *it);
        }
    };
    scanHeads(1, 100, 1, singleColumns);
    scanHeads(2, 200, 3, chapter80DColumns);
    {
        const workbook::Sheet& s = book.sheets()[3];
        for (int c = kFirstValueColumn; c <= 70; c += 3) {
            const QString name = cellText(s, 1, c);
            if (name.isEmpty())
                break;
            const auto it = perks.constFind(key(name));
            if (it == perks.cend())
                invalidHeads << workbook::columnLetters(c) + QLatin1Char('-') + name;
            else
                perkColumns.emplace_back(c, *it);
        }
    }
    out.invalidHeads = !invalidHeads.isEmpty();
    if (out.invalidHeads && request.inform)
        request.inform(invalidHeadsMessage(invalidHeads));

    std::vector<Upsert> writes;
    QList<int> found;
    bool unmatched = false;
    auto refuse = [&](int sheet, int row, const QString& reason) { out.refused.append({sheet, row, reason}); };
    // The employee of a data row; 0 when the code is no employee (or one outside the user's
    // locations), and the row is then named and nothing of it stored. An employee on two rows
    // gets the later row's values.
    auto employeeOf = [&](const workbook::Sheet& s, int sheet, int row) -> int {
        const QString code = s.cell(row, 1).toString();
        const auto it = byCode.constFind(code.toUpper());
        if (it == byCode.cend()) {
            unmatched = true;
            refuse(sheet, row, QStringLiteral("the employee code \"%1\" is not an employee").arg(code));
            out.refused.last().unknownCode = true;
            return 0;
        }
        if (!ctx.locationAllowed(it->location)) {
            refuse(sheet, row, QStringLiteral("the employee %1 is not of a location allotted to you").arg(code));
            return 0;
        }
        if (!found.contains(it->id))
            found.append(it->id);
        return it->id;
    };
    auto rowsOf = [](const workbook::Sheet& s, int sheet, const std::function<void(int)>& each) {
        for (int row = firstDataRow(sheet); row <= 65536 && !s.cell(row, 1).toString().isEmpty(); ++row)
            each(row);
    };
    // An amount of a cell: the number its text begins with, an empty cell 0; a figure beyond the
    // amount limit refuses the row.
    auto amountOf = [&](const workbook::Sheet& s, int sheet, int row, int column, const QString& caption, bool& bad) {
        const CellAmount a = cellAmount(s, row, column, caption);
        if (a.blank)
            return 0.0;
        if (!a.amount.ok) {
            if (!bad)
                refuse(sheet, row, a.amount.error);
            bad = true;
            return 0.0;
        }
        return a.amount.value;
    };
    // The writes of one row, kept only when every cell of the row reads.
    auto keepRow = [&](std::vector<Upsert>& rowWrites, bool bad, int emp) {
        if (emp && !bad)
            writes.insert(writes.end(), rowWrites.begin(), rowWrites.end());
    };

    // Worksheets 1 to 4 only when every head is known.
    if (!out.invalidHeads) {
        // Worksheet 1: one amount per head.
        {
            const workbook::Sheet& s = book.sheets()[0];
            rowsOf(s, 1, [&](int row) {
                const int emp = employeeOf(s, 1, row);
                bool bad = false;
                std::vector<Upsert> rowWrites;
                for (const auto& [c, h] : singleColumns) {
                    const double amount = amountOf(s, 1, row, c, h.name, bad);
                    rowWrites.push_back({QStringLiteral("SAVING"),
                                         {{QStringLiteral("FY_ID"), ctx.fyId}, {QStringLiteral("EMP_ID"), emp}, {QStringLiteral("INVEST_ID"), h.id}},
                                         {{QStringLiteral("AMOUNT"), amount}, {QStringLiteral("UPDATEYN"), 1}}});
                }
                keepRow(rowWrites, bad, emp);
            });
        }
        // Worksheet 2: the gross amount of each head; the head's limit qualifies and caps it.
        // The Deductible column is not read. A head without a limit qualifies what its
        // Qualifying column holds, as on the entry form: taking 0 there would wipe, on every
        // import of an exported workbook, the deduction the operator typed for such a head.
        {
            const workbook::Sheet& s = book.sheets()[1];
            rowsOf(s, 2, [&](int row) {
                const int emp = employeeOf(s, 2, row);
                bool bad = false;
                std::vector<Upsert> rowWrites;
                for (const auto& [c, h] : chapter80DColumns) {
                    const double gross = amountOf(s, 2, row, c, h.name + QStringLiteral(" Gross"), bad);
                    const double qualifying =
                        h.maxLimit > 0 ? h.maxLimit : amountOf(s, 2, row, c + 1, h.name + QStringLiteral(" Qualifying"), bad);
                    rowWrites.push_back({QStringLiteral("SAVING"),
                                         {{QStringLiteral("FY_ID"), ctx.fyId}, {QStringLiteral("EMP_ID"), emp}, {QStringLiteral("INVEST_ID"), h.id}},
                                         {{QStringLiteral("GAMOUNT"), gross}, {QStringLiteral("DAMOUNT"), qualifying},
                                          {QStringLiteral("AMOUNT"), gross > qualifying ? qualifying : gross}, {QStringLiteral("UPDATEYN"), 1}}});
                }
                keepRow(rowWrites, bad, emp);
            });
        }
        // Worksheet 3: rent, each block its own month; all twelve months of a matched employee
        // are stored, an empty block as 0 and empty texts.
        {
            const workbook::Sheet& s = book.sheets()[2];
            rowsOf(s, 3, [&](int row) {
                const int emp = employeeOf(s, 3, row);
                bool bad = false;
                std::vector<Upsert> rowWrites;
                for (int m = 0; m < 12; ++m) {
                    const int c = rentColumn(m);
                    const QString month = months[size_t(m)].toString(QStringLiteral("MMMM-yy"));
                    const double amount = amountOf(s, 3, row, c, QStringLiteral("Rent Paid ") + month, bad);
                    // The city type goes in as the cell holds it; the landlord's PAN passes the
                    // entry form's check: a PAN that is none fails the TDS statement.
                    const QString city = cellText(s, row, c + 1);
                    const QString pan = cellText(s, row, c + 3).toUpper();
                    if (!pan.isEmpty() && !isValidPan(pan)) {
                        if (!bad)
                            refuse(3, row, QStringLiteral("Landlord PAN No %1: \"%2\" is not a PAN").arg(month, pan));
                        bad = true;
                    }
                    rowWrites.push_back({QStringLiteral("RENT"),
                                         {{QStringLiteral("FY_ID"), ctx.fyId}, {QStringLiteral("EMP_ID"), emp}, {QStringLiteral("MONTH"), months[size_t(m)]}},
                                         {{QStringLiteral("AMOUNT"), amount}, {QStringLiteral("CITY_TYPE"), city},
                                          {QStringLiteral("LANDLORD_NAME"), cellText(s, row, c + 2)}, {QStringLiteral("LANDLORD_PAN"), pan}}});
                }
                keepRow(rowWrites, bad, emp);
            });
        }
        // Worksheet 4: Form 12BA, a perquisite of the list per block. A line keeps the number the
        // list gives the perquisite, wherever its block stands: Form 12BA and the year's
        // computation of the lines find a line by that number.
        {
            const workbook::Sheet& s = book.sheets()[3];
            rowsOf(s, 4, [&](int row) {
                const int emp = employeeOf(s, 4, row);
                bool bad = false;
                std::vector<Upsert> rowWrites;
                for (const auto& [c, perk] : perkColumns) {
                    const double value = amountOf(s, 4, row, c, perk.second + QStringLiteral(" Value"), bad);
                    const double recovered = amountOf(s, 4, row, c + 1, perk.second + QStringLiteral(" Recovered"), bad);
                    // A recovery above the value taxes nothing rather than lowering the salary.
                    rowWrites.push_back({QStringLiteral("FORM12BA"),
                                         {{QStringLiteral("FY_ID"), ctx.fyId}, {QStringLiteral("EMP_ID"), emp}, {QStringLiteral("SRNO"), perk.first}},
                                         {{QStringLiteral("HEAD"), perk.second}, {QStringLiteral("GAMOUNT"), value}, {QStringLiteral("EAMOUNT"), recovered},
                                          {QStringLiteral("TAMOUNT"), perkTaxable(value, recovered)}}});
                }
                keepRow(rowWrites, bad, emp);
            });
        }
    }
    // Worksheet 5, in any case: the declared columns of the tax record and the choice of regime.
    struct HouseLoss {
        size_t write = 0;   // the row's FORM16 write
        QString name;
        double total = 0;
    };
    std::vector<HouseLoss> houseLosses;
    const std::optional<double> lossLimit = houseLossLimit(ctx.fyStart);
    {
        const workbook::Sheet& s = book.sheets()[4];
        const RegimeRule regimeRule = declarationRegimeRule(TaxTables::load(), ctx.fyStart);
        rowsOf(s, 5, [&](int row) {
            const int emp = employeeOf(s, 5, row);
            bool bad = false;
            Upsert u{QStringLiteral("FORM16"), {{QStringLiteral("FY_ID"), ctx.fyId}, {QStringLiteral("EMP_ID"), emp}}, {}};
            double houseTotal = 0;
            for (int k = 0; k < incomeColumns().size(); ++k) {
                const int c = kFirstValueColumn + k;
                const QString& column = incomeColumns()[k];
                const ColumnKind kind = incomeKind(column);
                if (kind == ColumnKind::Name) {
                    u.values[column] = textOrEmpty(s.cell(row, c).toString());
                } else if (kind == ColumnKind::Pan) {
                    const QString pan = cellText(s, row, c).toUpper();
                    if (!pan.isEmpty() && !isValidPan(pan)) {
                        if (!bad)
                            refuse(5, row, QStringLiteral("%1: \"%2\" is not a PAN").arg(incomeCaptions()[k], pan));
                        bad = true;
                    }
                    u.values[column] = pan;
                } else {
                    const double v = amountOf(s, 5, row, c, incomeCaptions()[k], bad);
                    u.values[column] = v;
                    if (column.startsWith(QLatin1String("HOUSE_INCOME")) && column != QLatin1String("HOUSE_INCOME"))
                        houseTotal += v;
                }
            }
            u.values[QStringLiteral("EX_TAXABLE")] = u.values[QStringLiteral("EX_INCOME")].toDouble() - u.values[QStringLiteral("EX_EXEMPTION")].toDouble();
            // The choice of regime, where the law of the year offers one; an empty cell leaves
            // the choice kept.
            if (const QString kept = cellText(s, row, kRegimeColumn); !kept.isEmpty()) {
                const std::optional<Regime> regime = readRegime(kept);
                if (!regime || !regimeRule.choice) {
                    if (!bad)
                        refuse(5, row, !regime ? QStringLiteral("%1: \"%2\" is neither Old nor New").arg(QLatin1String(kRegimeCaption), kept)
                                               : QStringLiteral("%1: the financial year %2 offers no choice of regime").arg(QLatin1String(kRegimeCaption), fyText(ctx.fyStart)));
                    bad = true;
                } else {
                    u.values[QStringLiteral("TAX_REGIME")] = regimeText(*regime);
                }
            }
            if (emp && !bad) {
                if (lossLimit && houseTotal < -*lossLimit)
                    houseLosses.push_back({writes.size(), s.cell(row, 2).toString(), houseTotal});
                writes.push_back(u);
            }
        });
    }

    // A loss beyond the limit of the year is stored only when the operator agrees; the employee
    // still counts as found.
    std::vector<bool> skip(writes.size(), false);
    for (const HouseLoss& h : houseLosses)
        if (!request.keepHouseLoss || !request.keepHouseLoss(h.name, h.total)) {
            skip[h.write] = true;
            ++out.skippedHouseLoss;
        }
    // Rows not stored are named, and marked in a copy of the workbook for the operator to open.
    if (!out.refused.isEmpty()) {
        if (!request.markedFile.isEmpty() && writeMarkedCopy(book, out.refused, request.markedFile))
            out.markedFile = request.markedFile;
        if (request.inform) {
            QStringList lines;
            if (unmatched)
                lines << QStringLiteral("Some Employee's Code is Invalid in Red Colour...");
            // Rows of unknown codes are told by the marks alone.
            for (const RefusedRow& r : out.refused)
                if (!r.unknownCode)
                    lines << QStringLiteral("Worksheet %1, row %2: %3").arg(r.sheet).arg(r.row).arg(r.reason);
            request.inform(lines.join(QLatin1Char('\n')));
        }
    }
    // Savings of the open year of employees the workbook does not list, within the user's
    // locations (the savings of other years and of other locations are not the run's to delete).
    QList<int> missing;
    if (!found.isEmpty()) {
        QStringList marks;
        db::Params p{ctx.fyId};
        for (int id : found) {
            marks << QStringLiteral("?");
            p << id;
        }
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT SAVING.EMP_ID, EMP.LOCATION FROM SAVING INNER JOIN EMP ON "
                                                          "EMP.EMP_ID = SAVING.EMP_ID WHERE SAVING.FY_ID = ? AND SAVING.EMP_ID NOT IN (%1)")
                                               .arg(marks.join(QLatin1Char(','))),
                                           p))
            if (ctx.locationAllowed(r.value(1).toInt()) && !missing.contains(r.value(0).toInt()))
                missing.append(r.value(0).toInt());
    }
    const bool deleteMissing = !missing.isEmpty() && request.deleteMissing && request.deleteMissing(int(missing.size()));

    out.message = QStringLiteral("Successfully Uploaded");
    if (writes.empty() && !deleteMissing)
        return out;
    // Every row of the run in one transaction.
    db::Transaction tx(db);
    if (deleteMissing) {
        for (int emp : missing)
            db.exec(QStringLiteral("DELETE FROM SAVING WHERE FY_ID = ? AND EMP_ID = ?"), {ctx.fyId, emp});
        out.deletedEmployees = int(missing.size());
    }
    QList<int> written;
    for (size_t w = 0; w < writes.size(); ++w) {
        if (skip[w])
            continue;
        const Upsert& u = writes[w];
        QStringList where;
        db::Params keyValues;
        for (const auto& [column, value] : u.keys) {
            where << column + QStringLiteral(" = ?");
            keyValues << value;
        }
        // Table and column names are constants of this file.
        const auto existing = db.row(QStringLiteral("SELECT ID FROM %1 WHERE %2 ORDER BY ID").arg(u.table, where.join(QStringLiteral(" AND "))), keyValues);
        qint64 id = 0;
        if (existing) {
            id = existing->value(0).toLongLong();
        } else {
            QStringList columns, marks;
            for (const auto& [column, value] : u.keys) {
                columns << column;
                marks << QStringLiteral("?");
            }
            id = db.insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(u.table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                           keyValues);
        }
        QStringList sets;
        db::Params values;
        for (const auto& [column, value] : u.values) {
            sets << column + QStringLiteral(" = ?");
            values << value;
        }
        values << id;
        db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(u.table, sets.join(QStringLiteral(", "))), values);
        const int emp = u.keys[1].second.toInt();
        if (!written.contains(emp))
            written.append(emp);
    }
    tx.commit();
    out.employees = int(written.size());
    return out;
}

} // namespace zorv::tax::savings
