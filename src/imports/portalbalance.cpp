#include "imports/portalbalance.h"
#include "platform/workbook/cellref.h"

#include <QHash>
#include <QSqlRecord>
#include <array>
#include <map>
#include <optional>

namespace zorv::imports {

namespace {

using Values = std::array<std::optional<double>, 4>;

struct SheetPlan {
    QString table;
    QDate month;        // first day, for the month's rows
    QDate date;         // as B1 gives it
    QString companyCode;
    // (employee, head) -> values, the later row of a code holding; in the order first met.
    std::vector<std::pair<qint64, QString>> order;
    std::map<std::pair<qint64, QString>, Values> values;
};

struct PortalEmployee {
    qint64 id = 0;
    int location = 0;
};

PortalBalanceResult portalRefusal(ImportStatus status, const QString& message)
{
    PortalBalanceResult r;
    r.status = status;
    r.message = message;
    return r;
}

const QString kMonthFormat = QStringLiteral("Please Enter Month in [dd/mm/yyyy] Format in Excel Sheet");

// Reads one sheet into its plan; false when B1 holds no month. A row whose code names no
// employee the user reaches goes to `invalidCodes`, a row with a figure that is no number to
// `refused` (its label the sheet's); both are left out.
bool readSheet(const payroll::PayrollContext& ctx, const QHash<QString, PortalEmployee>& byCode, const workbook::Sheet& sheet,
               const QString& label, SheetPlan& plan, QList<RefusedCell>& refused, QList<RefusedCell>& invalidCodes)
{
    const CellDate month = cellDate(sheet, 1, 2, QStringLiteral("Month"));
    if (!month.given || !month.ok)
        return false;
    plan.month = QDate(month.date.year(), month.date.month(), 1);
    plan.date = month.date;
    plan.companyCode = cellText(sheet, 1, 4);
    std::vector<std::pair<int, QString>> heads;   // first column, name
    for (int block = 0; block < kPortalHeadBlocks; ++block) {
        const int column = 3 + 4 * block;
        const QString name = cellText(sheet, 2, column);
        if (!name.isEmpty())
            heads.emplace_back(column, name);
    }
    const int limit = std::min(65534, std::max(sheet.lastRow(), 1));
    for (int row = kPortalFirstRow; row <= limit && !cellBlank(sheet, row, 1); ++row) {
        const QString code = cellText(sheet, row, 1);
        const auto it = byCode.constFind(codeKey(code));
        if (it == byCode.cend() || !ctx.locationAllowed(it->location)) {
            invalidCodes.append({row, QStringLiteral("A"), label + QStringLiteral(": ") + code});
            continue;
        }
        std::vector<std::pair<QString, Values>> blocks;
        bool bad = false;
        for (const auto& [first, name] : heads) {
            Values v;
            for (int i = 0; i < 4; ++i) {
                const CellNumber n = cellNumber(sheet, row, first + i, name, true);
                if (n.given && !n.ok) {
                    refused.append({row, workbook::columnLetters(first + i), label + QStringLiteral(": ") + n.error});
                    bad = true;
                } else {
                    v[size_t(i)] = n.given ? n.value : 0.0;   // a blank cell is 0
                }
            }
            blocks.emplace_back(name, v);
        }
        if (bad)
            continue;
        // The same employee on two rows: the later row's figures hold.
        for (const auto& [name, v] : blocks) {
            const auto key = std::make_pair(it->id, name);
            auto [slot, added] = plan.values.try_emplace(key, v);
            if (added)
                plan.order.push_back(key);
            else
                slot->second = v;
        }
    }
    return true;
}

int writeSheet(const db::Database& db, const SheetPlan& plan)
{
    const QVariant from = db::dateParam(plan.month), to = db::dateParam(plan.month.addMonths(1).addDays(-1));
    db.exec(QStringLiteral("DELETE FROM %1 WHERE MONTH >= ? AND MONTH <= ?").arg(plan.table), {from, to});
    QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO %1 (EMP_ID, MONTH, COMPANY_CODE, LEAVE_TYPE, PER_MONTH, TILL_DATE, TAKEN, BALANCE) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(plan.table));
    for (const auto& key : plan.order) {
        const Values& v = plan.values.at(key);
        QVariantList params{key.first, db::dateParam(plan.date), plan.companyCode, key.second};
        for (size_t i = 0; i < 4; ++i)
            params << v[i].value_or(0.0);
        db.run(insert, params);
    }
    return int(plan.order.size());
}

} // namespace

std::optional<QString> portalBalanceNoEmployees(const payroll::PayrollContext& ctx)
{
    if (ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_CODE IS NOT NULL AND TRIM(EMP_CODE) <> ''")).toLongLong() > 0)
        return std::nullopt;
    return QStringLiteral("Record not found in emp table...");
}

PortalBalanceResult importPortalBalances(const payroll::PayrollContext& ctx, const workbook::Workbook& book, bool mayRun)
{
    if (!mayRun)
        return portalRefusal(ImportStatus::NoRight, QStringLiteral("You have no right to import the portal balances..."));
    const db::Database& db = ctx.db;
    QHash<QString, PortalEmployee> byCode;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, LOCATION FROM EMP ORDER BY EMP_ID"))) {
        const QString key = codeKey(r.value(1).toString());
        if (!key.isEmpty() && !byCode.contains(key))
            byCode.insert(key, {r.value(0).toLongLong(), r.value(2).toInt()});
    }
    if (byCode.isEmpty())
        return portalRefusal(ImportStatus::Refused, QStringLiteral("Record not found in emp table..."));

    // Each sheet's month is replaced as it is read; a sheet without its month ends the run, and
    // what an earlier sheet wrote stays.
    PortalBalanceResult out;
    db::Transaction tx(db);
    SheetPlan plans[] = {{QStringLiteral("WEBLEAVE"), {}, {}, {}, {}, {}}, {QStringLiteral("WEBREMB"), {}, {}, {}, {}, {}}};
    // The workbook's sheets, each with the rows of its codes of no employee, for the marked copy.
    std::vector<workbook::MarkedSheet> marked;
    for (const workbook::Sheet& sheet : book.sheets())
        marked.push_back({&sheet, {}, {}});
    for (int i = 0; i < 2; ++i) {
        // A workbook without the second sheet fails the run there; the first sheet's rows stay.
        if (i >= book.sheetCount()) {
            out.status = ImportStatus::Failed;
            out.message = QStringLiteral("The workbook has no sheet %1.").arg(i + 1);
            break;
        }
        const workbook::Sheet& sheet = book.sheets()[size_t(i)];
        const qsizetype before = out.invalidCodes.size();
        const bool read = readSheet(ctx, byCode, sheet, QStringLiteral("Sheet %1").arg(sheet.name()), plans[i], out.refused, out.invalidCodes);
        for (qsizetype k = before; k < out.invalidCodes.size(); ++k)
            marked[size_t(i)].rows.push_back(out.invalidCodes.at(k).row);
        if (!read) {
            out.message = kMonthFormat;
            break;
        }
        (i == 0 ? out.leaveRows : out.reimbursementRows) = writeSheet(db, plans[i]);
    }
    tx.commit();
    if (!out.invalidCodes.isEmpty())
        out.markedFile = markedCodeCopy(marked, ctx.userName, QStringLiteral("PORTAL-BALANCE-IMPORT-"));
    return out;
}

} // namespace zorv::imports
