/*
 * Builds the SQLite data file that carries a company's month to the employee portal.
 * buildPortalDataFile checks the right and the company code, runs the tax computation and the
 * salary slips, and hands their run keys to writePortalDataFile, which copies the work rows into
 * the file in one transaction. The employees computed by the tax run give a map from EMP_ID to
 * portal code; the slip, sheet and tax steps use it to name their rows and to skip anyone outside
 * it. COMPUTE rows are inserted from the slip and completed by later updates, so that order must
 * stay.
 */
#include "portal/datafile/portaldatafile.h"
#include "portal/datafile/ctcstatement.h"

#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "foundation/money/moneytext.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/paths/paths.h"
#include "reports/criteria.h"
#include "reports/reportjob.h"
#include "reports/salaryslip.h"
#include "reports/workrun.h"
#include "tax/taxformnames.h"
#include "tax/taxrun.h"
#include "tax/taxtables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <exception>
#include <optional>

namespace zorv::portal {

// Joins the two without a separator: C1 and 0042 give C10042. The tables of the data file hold an
// employee under this text, so a writer that formed it differently would produce rows that no
// longer match those of the EMP table.
QString Employee_Code_With_Company(const QString& portalCompanyCode, const QString& employeeCode)
{
    return portalCompanyCode + employeeCode;
}

// A month is stored as the text of its first day: 17 March 2024 becomes 01/03/2024. The month's
// deletes and the COMPUTE updates compare this text for equality, so with another format a rebuild
// would no longer find the rows of earlier builds.
QString portalMonthText(const QDate& anyDayOfMonth)
{
    return QDate(anyDayOfMonth.year(), anyDayOfMonth.month(), 1).toString(QStringLiteral("dd/MM/yyyy"));
}

// Basic with an arrear of 150 becomes "Basic (Arear =150.00)". A negative arrear is shown as well,
// since just an exact 0 leaves the head unchanged.
QString slipEarningHead(const QString& head, double arrear)
{
    if (arrear == 0)
        return head;
    // The arrear as the slip holds it: already rounded by the salary run, shown with two decimals.
    return head + QStringLiteral(" (Arear =") + QString::number(arrear, 'f', 2) + QLatin1Char(')');
}

namespace {

// The tax summary of COMPUTE: the column and the FORM16 figure it takes ("" for the worked ones).
struct SummaryColumn {
    // The name goes unquoted into the CREATE TABLE and UPDATE statements, so it has to be a plain
    // SQL identifier.
    const char* column;
    const char* form16;
};
// The order of the entries is also the order of the placeholders in the UPDATE of writeTaxSummary,
// which walks this array again to bind the values. An entry with an empty figure needs its own
// branch there; without one no value is bound for it and the values after it move up one column.
const SummaryColumn kTaxSummary[] = {
    {"EX_INCOME", "EX_INCOME"}, {"EX_EXEMPTION", "EX_EXEMPTION"}, {"TEX_INCOME", ""}, {"GROSS_SALARY", "GGROSS_SALARY"},
    {"EGROSS_SALARY", "EGROSS_SALARY"}, {"TGROSS_SALARY", "TGROSS_SALARY"}, {"PROF_TAX", "PTAX"}, {"STANDARD_DEDUCTION", "STANDARD_DEDUCTION"},
    {"SALARY_INCOME", "SALARY_INCOME"}, {"OTHER_INCOME", "OTHER_INCOME"}, {"HOUSE_INCOME", "HOUSE_INCOME"}, {"GTI", "GTI"},
    {"TOTAL_REBATE_QFL", "QFL_80C"}, {"D80REBATE", "QFL_80D"}, {"TAXABLE_INCOME", "TAXABLE_INCOME"}, {"TAX_ON_TI", "TDS"},
    {"TDS_REBATE", "TDS_REBATE"}, {"SC", "SC"}, {"CESS", "CESS"}, {"NET_TAX", ""}, {"EX_TAX_PAID", "EX_TAX_PAID"},
    {"NET_TAX_PAID", "TDS_DED"}, {"TDS_BALANCE", "BALANCE_TDS"}, {"NEXT_TDS", ""}, {"D80CCC", "TOT_80C"}, {"EX_PF", "EX_PF"},
    {"TOTAL_REBATE80", "TOT_80C"}, {"SECTION89_REBATE", "TOT_89"}, {"HRA_BASIC", "RENT_BASIC_SALARY"}, {"RENT_PER_MONTH", "RENT_PER_MONTH"},
    {"NO_MONTH", ""}, {"TOTAL_RENT_PAID", "RENT_TOTAL_PAID"}, {"RENT_PAID_BASIC_10", "RENT_BASIC_10"}, {"BASIC_40", "RENT_BASIC_40"},
    {"ACTUAL_HRA", "RENT_HRA_RECEIVED"}, {"HRA_EXEMPT", "RENT_HRA_EXEMPTION"},
};

// The named deduction items of the 80C group and their COMPUTE columns, first match wins; the
// first is the PF head of the company.
const std::pair<const char*, const char*> kDeductionItems[] = {
    {"", "PF"}, {"VPF", "VPF"}, {"PPF", "PPF"}, {"LIP", "LIP"}, {"NSC", "NSC"}, {"NSC Interest", "NSC_INTEREST"}, {"HBA", "HBA"},
    {"ULIP", "ULIP"}, {"Mutual Fund", "MUTUAL_FUND"}, {"Housing Loan Repayment", "HOUSE_LOAN"}, {"Children Education Fee", "CEF"},
    {"Other-1", "REBATE_OTHER"}, {"Infrastructure Bonds", "INFRA_POWER_SHARE"}, {"80CCC", "REBATE_OTHER1"}, {"80CCF", "D80CCF"},
    {"GSLI", "GSLI"},
};

// CITY and TAX_REGIME stand last because writeTaxSummary binds them after its loop over
// kTaxSummary, in this same order.
QStringList taxSummaryColumns()
{
    QStringList c;
    for (const SummaryColumn& s : kTaxSummary)
        c << QLatin1String(s.column);
    c << QStringLiteral("CITY") << QStringLiteral("TAX_REGIME");
    return c;
}

// These names go into the COMPUTE table together with those of taxSummaryColumns, so a name may
// not occur in both lists.
QStringList deductionItemColumns()
{
    QStringList c;
    for (const auto& [name, column] : kDeductionItems)
        c << QLatin1String(column);
    return c;
}

// The slots are grouped by kind: HEAD1 to HEAD20 come first, then the twenty GAMOUNT, TAMOUNT and
// EAMOUNT columns, 83 columns in all with the three keys. writePerquisites binds its values in the
// same grouping.
QStringList perquisiteColumns()
{
    QStringList c{QStringLiteral("COMPANY_CODE"), QStringLiteral("MONTH"), QStringLiteral("EMP_CODE")};
    for (const char* slot : {"HEAD", "GAMOUNT", "TAMOUNT", "EAMOUNT"})
        for (int n = 1; n <= 20; ++n)
            c << QStringLiteral("%1%2").arg(QLatin1String(slot)).arg(n);
    return c;
}

// WEBLEAVE and WEBREMB share this layout, which lets writeBalances fill either of them with one
// query and one list of values.
QStringList balanceColumns()
{
    return {QStringLiteral("COMPANY_CODE"), QStringLiteral("EMP_CODE"), QStringLiteral("MONTH"), QStringLiteral("LEAVE_TYPE"),
            QStringLiteral("PER_MONTH"), QStringLiteral("TILL_DATE"), QStringLiteral("TAKEN"), QStringLiteral("BALANCE")};
}

} // namespace

// February and March take the tax balance itself, the other months the next-month figure. With a
// balance of 5000 and a next figure of 2500, January gives 2500 and February 5000. The chosen
// value is passed on as it is, so a null stays null.
QVariant nextTdsOfMonth(const QDate& salaryMonth, const QVariant& balanceTds, const QVariant& nextTds)
{
    return salaryMonth.month() == 2 || salaryMonth.month() == 3 ? balanceTds : nextTds;
}

const QList<PortalTable>& dataFileTables()
{
    // The list is built once, on first use. The column order is binding: insertSql names the
    // columns in this order and the writers bind their values by position, so a column that is
    // moved or added here needs the same change in its writer.
    static const QList<PortalTable> tables = {
        {QStringLiteral("COMPANY"),
         {QStringLiteral("COMPANY_CODE"), QStringLiteral("COMPANY_NAME"), QStringLiteral("COMP_RESP_PERSON"), QStringLiteral("COMP_RESP_DESIG")}},
        {QStringLiteral("EMP"),
         {QStringLiteral("COMPANY_CODE"), QStringLiteral("EMP_CODE"), QStringLiteral("EMP_NAME"), QStringLiteral("SEX"), QStringLiteral("UAN_NO"),
          QStringLiteral("ESI_NO"), QStringLiteral("DEPT"), QStringLiteral("PAN"), QStringLiteral("PAY_MODE"), QStringLiteral("PF_NO"),
          QStringLiteral("ACCOUNT_NO"), QStringLiteral("LEVEL"), QStringLiteral("LOCATION")}},
        {QStringLiteral("SLIP"),
         {QStringLiteral("COMPANY_CODE"), QStringLiteral("MONTH"), QStringLiteral("EMP_CODE"), QStringLiteral("SALARY_TYPE"),
          QStringLiteral("SALARY_HEAD"), QStringLiteral("AAMOUNT"), QStringLiteral("PRV_AMOUNT"), QStringLiteral("DAMOUNT")}},
        {QStringLiteral("COMPUTE"),
         QStringList{QStringLiteral("COMPANY_CODE"), QStringLiteral("MONTH"), QStringLiteral("EMP_CODE"), QStringLiteral("WORK_DAY"), QStringLiteral("LOP"),
          QStringLiteral("RS_WORD"), QStringLiteral("SSLIP_AAMOUNT"), QStringLiteral("SSLIP_DAMOUNT"), QStringLiteral("SSLIP_NET_AMT"),
          QStringLiteral("AAMOUNT"), QStringLiteral("EAMOUNT"), QStringLiteral("YAMOUNT"), QStringLiteral("TAMOUNT"),
          QStringLiteral("DHEAD_AMOUNT"), QStringLiteral("TDS_AMOUNT")} + taxSummaryColumns() + deductionItemColumns()},
        {QStringLiteral("SALARY"),
         {QStringLiteral("COMPANY_CODE"), QStringLiteral("MONTH"), QStringLiteral("EMP_CODE"), QStringLiteral("ASALARY_HEAD"),
          QStringLiteral("AAMOUNT"), QStringLiteral("YAMOUNT"), QStringLiteral("EAMOUNT"), QStringLiteral("TAMOUNT"), QStringLiteral("DHEAD"),
          QStringLiteral("DHEAD_AMOUNT"), QStringLiteral("TDS_MONTH"), QStringLiteral("TDS_AMOUNT")}},
        {QStringLiteral("FORM12BA"), perquisiteColumns()},
        {QStringLiteral("WEBLEAVE"), balanceColumns()},
        {QStringLiteral("WEBREMB"), balanceColumns()},
        {QStringLiteral("WEBCTC"),
         {QStringLiteral("COMPANY_CODE"), QStringLiteral("EMP_CODE"), QStringLiteral("EDPS_NAME"), QStringLiteral("M_AMOUNT"),
          QStringLiteral("Y_AMOUNT"), QStringLiteral("SR_NO"), QStringLiteral("SEQ_NO")}},
    };
    return tables;
}

namespace {

// Column types of the portal file: amounts and day counts are numbers, everything else text.
bool isNumberColumn(const QString& column)
{
    // A column that is not listed here becomes a number, so a new text column has to be added to
    // this list.
    static const QStringList texts = {
        QStringLiteral("COMPANY_CODE"), QStringLiteral("COMPANY_NAME"), QStringLiteral("COMP_RESP_PERSON"), QStringLiteral("COMP_RESP_DESIG"),
        QStringLiteral("EMP_CODE"), QStringLiteral("EMP_NAME"), QStringLiteral("SEX"), QStringLiteral("UAN_NO"), QStringLiteral("ESI_NO"),
        QStringLiteral("DEPT"), QStringLiteral("PAN"), QStringLiteral("PAY_MODE"), QStringLiteral("PF_NO"), QStringLiteral("ACCOUNT_NO"),
        QStringLiteral("LEVEL"), QStringLiteral("LOCATION"), QStringLiteral("MONTH"), QStringLiteral("SALARY_TYPE"), QStringLiteral("SALARY_HEAD"),
        QStringLiteral("RS_WORD"), QStringLiteral("ASALARY_HEAD"), QStringLiteral("DHEAD"), QStringLiteral("TDS_MONTH"), QStringLiteral("CITY"),
        QStringLiteral("TAX_REGIME"), QStringLiteral("EDPS_NAME"), QStringLiteral("SR_NO"), QStringLiteral("HEAD")};
    // Matches the numbered slots of FORM12BA: HEAD7 is text, while GAMOUNT7 stays a number. The
    // anchors keep names such as DHEAD_AMOUNT out.
    static const QRegularExpression slotHead(QStringLiteral("^HEAD\\d+$"));
    return !texts.contains(column) && !slotHead.match(column).hasMatch() && column != QLatin1String("LEAVE_TYPE");
}

// Because of IF NOT EXISTS, a column newly added to dataFileTables appears in files created from
// then on, but not in a table that a file already has.
QString createSql(const PortalTable& t)
{
    // A file of earlier builds keeps its tables and rows.
    QStringList cols{QStringLiteral("ID INTEGER PRIMARY KEY")};
    // NOCASE makes SQLite compare these texts without regard to ASCII case, so a lookup by
    // EMP_CODE finds ab1 and AB1 alike.
    for (const QString& c : t.columns)
        cols << c + (c == QLatin1String("SEQ_NO") ? QStringLiteral(" INTEGER") : isNumberColumn(c) ? QStringLiteral(" REAL") : QStringLiteral(" TEXT COLLATE NOCASE"));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(t.name, cols.join(QStringLiteral(", ")));
}

// ID is left out of the column list, so SQLite assigns it. The COMPANY and EMP updates later find
// their row by that ID.
QString insertSql(const PortalTable& t)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.name, t.columns.join(QLatin1Char(',')), payroll::placeholders(t.columns.size()));
}

// The returned reference outlives the call because it points into the static list of
// dataFileTables. The names come from this code and not from users, so an unknown one is treated
// as a programming error.
const PortalTable& table(const char* name)
{
    for (const PortalTable& t : dataFileTables())
        if (t.name == QLatin1String(name))
            return t;
    throw std::logic_error("unknown portal table");
}

// "-" for a value held as empty text; a Null stays Null.
QVariant dashIfEmpty(const QVariant& v)
{
    if (!v.isNull() && v.toString().isEmpty())
        return QStringLiteral("-");
    return v;
}

// A null becomes a typed null string and anything else its text, so UAN_NO and ESI_NO reach their
// TEXT columns as text whatever type the source query returned.
QVariant textOrNull(const QVariant& v)
{
    return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v.toString());
}

// Running sums of one employee's sheet lines. They are written to the employee's COMPUTE row and
// set back to 0 when the next employee begins.
struct SheetTotals {
    double aamount = 0, eamount = 0, yamount = 0, tamount = 0, dheadAmount = 0, tdsAmount = 0;
};

// Removes a data file that the failed build itself created; a file that existed before is left
// as it was (its transaction is rolled back).
class NewFileGuard {
public:
    // Whether the file is new is decided here, so the guard has to be constructed before the
    // database is opened, since opening can create the file.
    explicit NewFileGuard(QString file) : m_file(std::move(file)), m_new(!QFileInfo::exists(m_file)) {}
    // Runs on every way out of the scope, exceptions included, and acts only when keep() was not
    // reached. The "-journal" file is SQLite's rollback journal, which an interrupted transaction
    // can leave beside the database.
    ~NewFileGuard()
    {
        if (m_new && !m_kept) {
            QFile::remove(m_file);
            QFile::remove(m_file + QStringLiteral("-journal"));
        }
    }
    // Call it last, once the file is complete: an exception before this point still removes a file
    // that the build created.
    void keep() { m_kept = true; }

private:
    QString m_file;
    bool m_new;
    bool m_kept = false;
};

// Completes the month's COMPUTE rows with each employee's tax figures of the year (FORM16 as the
// run left it) and the amounts of the named 80C items of the run.
void writeTaxSummary(const payroll::PayrollContext& ctx, const db::Database& out, const QString& code, const QString& monthText,
                     const QDate& month, const QString& taxRunKey, const QHash<int, QString>& portalCodes)
{
    // The list of figures drives both the SELECT and the lookup by name below, so a figure has to
    // be added here before fig() can read it.
    QStringList figures;
    for (const SummaryColumn& s : kTaxSummary)
        if (*s.form16)
            figures << QStringLiteral("FORM16.") + QLatin1String(s.form16);
    figures << QStringLiteral("FORM16.RENT_NO_MONTH") << QStringLiteral("FORM16.RENT_NO_DAY") << QStringLiteral("FORM16.NEXT_TDS1") << QStringLiteral("FORM16.TAX_REGIME")
            << QStringLiteral("VEMP.CITY_NAME");
    // Some figures feed two columns, as TOT_80C does for D80CCC and TOTAL_REBATE80; each is
    // selected once.
    figures.removeDuplicates();
    db::Params params{ctx.fyId};
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, %1 FROM EMP INNER JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID INNER JOIN FORM16 "
                                 "ON EMP.EMP_ID = FORM16.EMP_ID WHERE FORM16.FY_ID = ?")
                      .arg(figures.join(QStringLiteral(", ")));
    // The filter text is put after the FY_ID condition, so values it adds to params have to follow
    // the financial year already there. The other queries with this filter work the same way.
    sql += payroll::userLocationFilter(ctx, params) + QStringLiteral(" ORDER BY EMP.EMP_ID");
    // Turns a figure's name into its position in the record. EMP_ID stands at 0, so the first
    // figure is at 1. A name that was not selected throws instead of reading a wrong field.
    auto column = [&](const QString& name) {
        const qsizetype i = figures.indexOf(name);
        if (i < 0)
            throw std::logic_error("tax summary figure not read");
        return int(i) + 1;
    };

    QString names;
    for (const QString& c : taxSummaryColumns())
        names += c + QStringLiteral(" = ?, ");
    // Drops the comma and blank left after the last column.
    names.chop(2);
    // The statement completes rows that the slip step inserted and adds none itself, so the order
    // of those two steps matters.
    QSqlQuery upd = out.prepare(QStringLiteral("UPDATE COMPUTE SET %1 WHERE COMPANY_CODE = ? AND MONTH = ? AND EMP_CODE = ?").arg(names));
    std::optional<tax::TaxFormNames> formNames = tax::taxFormNames(ctx.fyStart);
    const tax::RegimeRule regimeRule = tax::TaxTables::load().regimeRule(ctx.fyStart);
    for (const QSqlRecord& r : ctx.db.rows(sql, params)) {
        const int emp = r.value(0).toInt();
        // FORM16 is read for the whole financial year and can hold employees this run did not
        // compute; they have no portal code and are passed over.
        if (!portalCodes.contains(emp))
            continue;
        // A figure as the record holds it, a missing one included; a sum or difference with a
        // missing figure is missing.
        auto fig = [&](const char* f) -> QVariant {
            const QVariant v = r.value(column(QStringLiteral("FORM16.") + QLatin1String(f)));
            return v.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(v.toDouble());
        };
        // Adds the values, each multiplied by its sign: 50000 with 1 and 20000 with -1 give 30000.
        // One null among them makes the whole result null, so an incomplete sum is not shown as a
        // figure.
        auto sum = [](std::initializer_list<std::pair<QVariant, double>> terms) -> QVariant {
            double total = 0;
            for (const auto& [value, sign] : terms) {
                if (value.isNull())
                    return QVariant(QMetaType::fromType<double>());
                total += sign * value.toDouble();
            }
            return total;
        };
        db::Params v;
        // Each entry has to add exactly one value, to stay in step with the placeholders. For
        // NO_MONTH, days beyond the full months count as one more month: 10 months and 5 days give
        // 11. A null day count reads as 0 there, while a null month count makes the result null.
        for (const SummaryColumn& s : kTaxSummary) {
            const QLatin1String c(s.column);
            if (*s.form16)
                v << fig(s.form16);
            else if (c == QLatin1String("TEX_INCOME"))
                v << sum({{fig("EX_INCOME"), 1}, {fig("EX_EXEMPTION"), -1}});
            else if (c == QLatin1String("NET_TAX"))
                v << sum({{fig("TDS"), 1}, {fig("SC"), 1}, {fig("CESS"), 1}});
            else if (c == QLatin1String("NEXT_TDS"))
                v << nextTdsOfMonth(month, fig("BALANCE_TDS"), fig("NEXT_TDS1"));
            else if (c == QLatin1String("NO_MONTH"))
                v << sum({{fig("RENT_NO_MONTH"), 1}, {QVariant(fig("RENT_NO_DAY").toDouble() > 0 ? 1.0 : 0.0), 1}});
        }
        // The employee's choice as the year's law reads it: a blank choice is the year's default.
        const QString regime =
            tax::regimeText(regimeRule.of(r.value(column(QStringLiteral("FORM16.TAX_REGIME"))).toString()).value_or(tax::Regime::Old));
        // City and regime follow in the order of taxSummaryColumns. When there are no form names
        // for the year, the regime's general text is used.
        v << r.value(column(QStringLiteral("VEMP.CITY_NAME"))).toString() << (formNames ? formNames->regimeText(regime) : regime);
        // These three belong to the WHERE clause and therefore come after the values of the SET
        // list.
        v << code << monthText << portalCodes.value(emp);
        out.run(upd, v);
    }

    // The named 80C items of the run; a later slot naming the same item wins.
    QHash<QString, QString> itemColumn;
    for (const auto& [name, col] : kDeductionItems) {
        // The nameless entry stands for the company's own PF head, ctx.headPF. Names are compared
        // in upper case, here and in the lookup below. If the company calls its PF head VPF, those
        // amounts go to the PF column and the later VPF entry is passed over.
        const QString key = (*name ? QString::fromLatin1(name) : ctx.headPF).toUpper();
        if (!itemColumn.contains(key))
            itemColumn.insert(key, QLatin1String(col));
    }
    db::Params p80{taxRunKey};
    QString sql80 = QStringLiteral("SELECT WK80C.* FROM WK80C INNER JOIN EMP ON EMP.EMP_ID = WK80C.EMP_ID WHERE WK80C.RUN_KEY = ?");
    sql80 += payroll::userLocationFilter(ctx, p80) + QStringLiteral(" ORDER BY WK80C.EMP_ID, WK80C.ROW_NO");
    // A column name cannot be bound as a parameter, so each column needs its own statement. It is
    // prepared when the column first turns up and kept for the employees that follow.
    QHash<QString, QSqlQuery> updates;
    for (const QSqlRecord& r : ctx.db.rows(sql80, p80)) {
        const int emp = r.value(QStringLiteral("EMP_ID")).toInt();
        if (!portalCodes.contains(emp))
            continue;
        // A WK80C row holds up to twenty items side by side, and an employee can have several
        // rows, read in ROW_NO order.
        for (int n = 1; n <= 20; ++n) {
            const double amount = r.value(QStringLiteral("AMOUNT%1").arg(n)).toDouble();
            const QString col = itemColumn.value(r.value(QStringLiteral("HEAD%1").arg(n)).toString().toUpper());
            // The head is not one of the named items, so COMPUTE has no column for it.
            if (col.isEmpty())
                continue;
            auto it = updates.find(col);
            if (it == updates.end())
                it = updates.insert(col, out.prepare(QStringLiteral("UPDATE COMPUTE SET %1 = ? WHERE COMPANY_CODE = ? AND MONTH = ? AND EMP_CODE = ?").arg(col)));
            // The amount is set and not added: two LIP slots of 1000 and 2500 leave 2500 in the
            // column.
            out.run(*it, {amount, code, monthText, portalCodes.value(emp)});
        }
    }
}

// The perquisite statement (Form 12BA figures) of each computed employee, slot by slot as the
// tax run left it; a slot without any amount carries a single blank as its name.
int writePerquisites(const payroll::PayrollContext& ctx, const db::Database& out, const QString& code, const QString& monthText,
                     const QString& taxRunKey, const QHash<int, QString>& portalCodes)
{
    db::Params params{taxRunKey};
    QString sql = QStringLiteral("SELECT WK12BA.* FROM WK12BA INNER JOIN EMP ON EMP.EMP_ID = WK12BA.EMP_ID WHERE WK12BA.RUN_KEY = ?");
    sql += payroll::userLocationFilter(ctx, params) + QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID, WK12BA.ROW_NO");
    QSqlQuery ins = out.prepare(insertSql(table("FORM12BA")));
    int rows = 0;
    for (const QSqlRecord& r : ctx.db.rows(sql, params)) {
        const int emp = r.value(QStringLiteral("EMP_ID")).toInt();
        if (!portalCodes.contains(emp))
            continue;
        db::Params v{code, monthText, portalCodes.value(emp)};
        // Collected in four lists because the columns of FORM12BA are grouped by kind, while the
        // work row is read slot by slot.
        QVariantList heads, g, t, e;
        for (int n = 1; n <= 20; ++n) {
            const double gv = r.value(QStringLiteral("GAMOUNT%1").arg(n)).toDouble();
            const double tv = r.value(QStringLiteral("TAMOUNT%1").arg(n)).toDouble();
            const double ev = r.value(QStringLiteral("EAMOUNT%1").arg(n)).toDouble();
            heads << (gv == 0 && tv == 0 && ev == 0 ? QStringLiteral(" ") : r.value(QStringLiteral("HEAD%1").arg(n)).toString());
            g << gv;
            t << tv;
            e << ev;
        }
        v << heads << g << t << e;
        out.run(ins, v);
        ++rows;
    }
    return rows;
}

// The month's leave or reimbursement balances that the company database holds for this portal
// company code, within the user's locations.
int writeBalances(const payroll::PayrollContext& ctx, const db::Database& out, const QString& tableName, const QString& code, const QDate& month)
{
    // A company database without this table counts as having no balances, which the caller reports
    // in the same way as an empty month.
    if (!ctx.db.tableExists(tableName))
        return 0;
    // Month and year are compared separately, so a balance dated on whichever day of the month is
    // found.
    db::Params params{code, month.month(), month.year()};
    // The table name is one of the two constants of the caller.
    QString sql = QStringLiteral("SELECT EMP.EMP_CODE, TRANS.MONTH, TRANS.LEAVE_TYPE, TRANS.PER_MONTH, TRANS.TILL_DATE, TRANS.TAKEN, TRANS.BALANCE "
                                 "FROM EMP INNER JOIN %1 TRANS ON TRANS.EMP_ID = EMP.EMP_ID WHERE TRANS.COMPANY_CODE = ? "
                                 "AND MONTH(TRANS.MONTH) = ? AND YEAR(TRANS.MONTH) = ?")
                      .arg(tableName);
    sql += payroll::userLocationFilter(ctx, params) + QStringLiteral(" ORDER BY EMP.EMP_CODE, TRANS.ID");
    // The source rows are read in full before the delete below, so that an empty result can still
    // leave the old rows in place.
    const std::vector<QSqlRecord> source = ctx.db.rows(sql, params);
    // A month without balances leaves the table as it is; otherwise the month's rows of this
    // portal company code are replaced (MONTH is the balance's own day, "DD/MM/YYYY").
    if (source.empty())
        return 0;
    // SUBSTR from the fourth character cuts off the day: 31/03/2024 becomes 03/2024. The month's
    // old rows are thus found whatever day they carry.
    out.execute(QStringLiteral("DELETE FROM %1 WHERE COMPANY_CODE = ? AND SUBSTR(MONTH, 4) = ?").arg(tableName),
                {code, month.toString(QStringLiteral("MM/yyyy"))});
    // The name must also be one of dataFileTables, otherwise table() throws.
    QSqlQuery ins = out.prepare(insertSql(table(tableName.toLatin1().constData())));
    int rows = 0;
    for (const QSqlRecord& r : source) {
        const QDate m = db::toDate(r.value(1));
        out.run(ins, {code, Employee_Code_With_Company(code, r.value(0).toString()),
                      m.isValid() ? QVariant(m.toString(QStringLiteral("dd/MM/yyyy"))) : QVariant(QMetaType::fromType<QString>()),
                      r.value(2).toString(), r.value(3).toDouble(), r.value(4).toDouble(), r.value(5).toDouble(), r.value(6).toDouble()});
        ++rows;
    }
    return rows;
}

} // namespace

// Reads the rates, the heads and the employees before it deletes anything, and returns 0 with the
// old lines untouched when no employee is found. An insert that fails with a DbError costs just
// that line: it is reported through lineFailed, if one is given, and left out of the returned
// count.
int writeCtcLines(const payroll::PayrollContext& ctx, const db::Database& out, const QString& code, const QDate& month,
                  const std::function<void(const std::exception&)>& lineFailed)
{
    // A rate that is not in force throws here, outside the handling of single lines below. In a
    // full build that ends the transaction, and the result becomes Failed.
    const CtcRates rates = ctcRatesOn(month, statutory::CompanyPfCeilings::of(ctx.settings), ctx.settings.text(Setting::WelFareFundEDPSName));

    db::Params empParams;
    // This takes the employees of the user's locations whether or not the tax run computed them,
    // so it does not use the map of portal codes. The LEFT JOIN keeps employees who have no
    // location.
    QString empSql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.FIX_PF, LOCATION.ID, LOCATION.WF_TYPE, LOCATION.WF_EMPL_AMOUNT1, LOCATION.WF_EMPL_AMOUNT2 "
        "FROM EMP INNER JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID LEFT JOIN LOCATION ON EMP.LOCATION = LOCATION.ID WHERE EMP.EMP_ID > 0");
    empSql += payroll::userLocationFilter(ctx, empParams) + QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID");

    // The head rows of all employees at once: structure heads but the employee's own deductions,
    // and every reimbursement head.
    db::Params headParams;
    QString headSql = QStringLiteral(
        "SELECT VSALARYREMB.EMP_ID, VSALARYREMB.AMOUNT, EDPS.EDPS, EDPS.EDPS_NATURE, EDPS.PF, EDPS.ESI, EDPS.REM, EDPS.E_D, EDPS.CAL_FREQ "
        "FROM EMP INNER JOIN VSALARYREMB ON EMP.EMP_ID = VSALARYREMB.EMP_ID INNER JOIN EDPS ON VSALARYREMB.EDPS_ID = EDPS.ID "
        "WHERE ((EDPS.SALARY_TYPE IN ('S', 'E', 'D') AND EDPS.EDPS_NATURE NOT IN ('VPF', 'Professional Tax', 'El Encashment', 'TDS', 'GSLI')) "
        "OR EDPS.REM = 1)");
    // SRNO order within an employee is the order the heads have in the statement, as the rows are
    // appended to the lists below in the order they are read.
    headSql += payroll::userLocationFilter(ctx, headParams) + QStringLiteral(" ORDER BY VSALARYREMB.EMP_ID, EDPS.SRNO, EDPS.ID");
    QHash<int, QList<CtcHeadRow>> heads;
    for (const QSqlRecord& r : ctx.db.rows(headSql, headParams)) {
        CtcHeadRow h;
        h.amount = r.value(1).toDouble();
        h.name = r.value(2).toString();
        h.nature = r.value(3).toString();
        h.pfWage = r.value(4).toInt() == 1;
        h.esiWage = r.value(5).toInt() == 1;
        h.reimbursement = r.value(6).toInt() == 1;
        // A deduction head counts as a contribution even when its frequency is YEARLY, because
        // this test comes first. Gratuity is made a contribution whatever its E_D says, since
        // ctcStatement recognises it by that kind together with its name.
        if (r.value(7).toString().trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0 || h.name == kGratuityHead)
            h.kind = CtcKind::Contribution;
        else if (r.value(8).toString().trimmed().compare(QLatin1String("YEARLY"), Qt::CaseInsensitive) == 0)
            h.kind = CtcKind::Yearly;
        heads[r.value(0).toInt()].append(h);
    }

    const std::vector<QSqlRecord> employees = ctx.db.rows(empSql, empParams);
    if (employees.empty())
        return 0;
    // Every build replaces the statements: all of the company's lines go, or, for a user kept to
    // some locations, the lines of the employees of those locations (the others' statements are
    // not the user's to remove).
    if (ctx.userLocations.isEmpty()) {
        out.execute(QStringLiteral("DELETE FROM WEBCTC WHERE COMPANY_CODE = ?"), {code});
    } else {
        // The codes are formed as for the inserts below, so the lines removed are those of the
        // employees about to be written.
        QSqlQuery del = out.prepare(QStringLiteral("DELETE FROM WEBCTC WHERE COMPANY_CODE = ? AND EMP_CODE = ?"));
        for (const QSqlRecord& e : employees)
            out.run(del, {code, Employee_Code_With_Company(code, e.value(1).toString())});
    }
    QSqlQuery ins = out.prepare(insertSql(table("WEBCTC")));
    int lines = 0;
    for (const QSqlRecord& e : employees) {
        // An employee without heads gets an empty list, for which ctcStatement returns no lines.
        // His old lines are then gone and none take their place.
        QList<CtcHeadRow> rows = heads.value(e.value(0).toInt());
        // Earnings have to come before contributions, because ctcStatement works out PF and ESI
        // from the wages it has met so far. The sort is stable, so the SRNO order within each kind
        // survives.
        std::stable_sort(rows.begin(), rows.end(), [](const CtcHeadRow& a, const CtcHeadRow& b) { return int(a.kind) < int(b.kind); });
        CtcEmployee emp;
        emp.fixedPf = e.value(2).toInt() == 1;
        // A null LOCATION.ID means that the LEFT JOIN found no location; the welfare fund
        // contribution is then 0.
        emp.hasLocation = !e.value(3).isNull();
        emp.welfareType = e.value(4).toString();
        emp.welfareEmployer1 = e.value(5).toDouble();
        emp.welfareEmployer2 = e.value(6).toDouble();
        // A line is written under the portal employee code; only a blank one writes nothing.
        const QString empCode = Employee_Code_With_Company(code, e.value(1).toString());
        if (empCode.trimmed().isEmpty())
            continue;
        for (const CtcLine& l : ctcStatement(rows, emp, rates)) {
            // The try encloses a single insert, so the employee's other lines are still written
            // after a failure.
            try {
                out.run(ins, {code, empCode, l.name, l.monthly, l.yearly, l.srNo, l.seq});
            } catch (const db::DbError& e) {
                if (lineFailed)
                    lineFailed(e);
                continue;
            }
            ++lines;
        }
    }
    return lines;
}

// Expects the rows of both runs in the company database: WKCOMPUTE under taxRunKey and WKSLIP
// under slipRunId. It reports failures by throwing, with the file rolled back or, if it was new,
// removed. Without computed employees it writes the company row alone and returns NoEmployees.
DataFileResult writePortalDataFile(const payroll::PayrollContext& ctx, const QString& taxRunKey, const QString& slipRunId,
                                   const QString& personName, const QString& file,
                                   const std::function<void(const std::exception&)>& ctcLineFailed,
                                   const std::function<void(const QString&)>& tell)
{
    const QString code = ctx.settings.text(Setting::CompanyCodeToPrintWithEmployeeCode).trimmed();
    const QDate month(ctx.monthStart.year(), ctx.monthStart.month(), 1);
    const QString monthText = portalMonthText(month);
    DataFileResult result;
    result.status = DataFileStatus::Created;

    // The company's responsible person: the first COMPANY row, else the log-on's.
    result.personName = personName;
    QString designation = QStringLiteral(""); // empty text, not null, when COMPANY has no row
    if (const auto c = ctx.db.row(QStringLiteral("SELECT PERSON, DESIG FROM COMPANY ORDER BY 1"))) {
        // Once a COMPANY row exists its PERSON is used even when blank; the name passed in serves
        // only when there is no row.
        result.personName = c->value(0).toString();
        designation = c->value(1).toString();
    }

    // Employees computed by the tax run, within the user's locations.
    db::Params empParams{taxRunKey};
    QString empSql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_NAME, EMP.ESI_NO, EMP.EMP_CODE, EMP.GENDER, VEMP.DESIG_NAME, EMP.PYMT_MODE, EMP.PF_NO, "
        "VEMP.LOCATION_NAME, EMP.BANK_AC_NO, VEMP.DEPT_NAME, EMP.PAN_NO, EMP.UAN_NO FROM EMP INNER JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID "
        "WHERE EMP.EMP_ID IN (SELECT WKCOMPUTE.EMP_ID FROM WKCOMPUTE WHERE WKCOMPUTE.RUN_KEY = ?)");
    empSql += payroll::userLocationFilter(ctx, empParams) + QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID");
    const std::vector<QSqlRecord> employees = ctx.db.rows(empSql, empParams);
    // Besides giving the code, this map decides who belongs to the build: the steps below skip an
    // EMP_ID that is not in it.
    QHash<int, QString> portalCodes;
    for (const QSqlRecord& e : employees)
        portalCodes.insert(e.value(0).toInt(), Employee_Code_With_Company(code, e.value(3).toString()));

    // One file serves every company and month: each build replaces only its own company's rows
    // (those of the month in the month-bound tables), in one transaction.
    NewFileGuard guard(file);
    {
        // The database lives in this inner block so that, when an exception passes through, it is
        // destroyed before the guard. The guard then removes a file that is no longer open.
        db::Database out = db::Database::openSqlite(file);
        {
            db::Transaction tx(out);
            for (const PortalTable& t : dataFileTables())
                out.execute(createSql(t));
            // The summary row of each employee is completed by several updates after it is written.
            out.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS COMPUTE_EMP ON COMPUTE (COMPANY_CODE, MONTH, EMP_CODE)"));

            // The company row: updated in place, added when missing.
            const QVariant companyRow = out.scalar(QStringLiteral("SELECT MIN(ID) FROM COMPANY WHERE COMPANY_CODE = ?"), {code});
            // MIN over no rows yields a null, which means that the company is new to this file. If
            // there were several rows for the code, the one with the lowest ID would be updated.
            if (companyRow.isNull())
                out.execute(insertSql(table("COMPANY")), {code, ctx.companyName, result.personName, designation});
            else
                out.execute(QStringLiteral("UPDATE COMPANY SET COMPANY_CODE = ?, COMPANY_NAME = ?, COMP_RESP_PERSON = ?, COMP_RESP_DESIG = ? WHERE ID = ?"),
                            {code, ctx.companyName, result.personName, designation, companyRow});
            // The company row is kept in this case, so the transaction is committed and the file
            // counts as finished. Rows of earlier builds stay as they are, because the month's
            // deletes come further down.
            if (employees.empty()) {
                tx.commit();
                out.close();
                paths::restrictToOwner(file);
                guard.keep();
                result.status = DataFileStatus::NoEmployees;
                result.message = kNoSourceRecordsMessage;
                result.file = file;
                return result;
            }

            // Employees: found among the company's rows by their portal code and updated, added
            // when missing; a row is never deleted.
            QStringList empSet;
            // The UPDATE sets the full column list, so the values made for the insert serve it as
            // well, with the row's ID added at the end for the WHERE clause.
            for (const QString& c : table("EMP").columns)
                empSet << c + QStringLiteral(" = ?");
            QSqlQuery empIns = out.prepare(insertSql(table("EMP")));
            QSqlQuery empUpd = out.prepare(QStringLiteral("UPDATE EMP SET %1 WHERE ID = ?").arg(empSet.join(QStringLiteral(", "))));
            for (const QSqlRecord& e : employees) {
                const QString empCode = portalCodes.value(e.value(0).toInt());
                // The values follow the column order of the EMP table, not that of the query.
                // LEVEL, the last but one, receives the designation name.
                db::Params v{code, empCode, e.value(1), e.value(4), textOrNull(e.value(12)), textOrNull(e.value(2)), e.value(10), e.value(11),
                             dashIfEmpty(e.value(6)), dashIfEmpty(e.value(7)), dashIfEmpty(e.value(9)), dashIfEmpty(e.value(5)),
                             dashIfEmpty(e.value(8))};
                const QVariant row = out.scalar(QStringLiteral("SELECT MIN(ID) FROM EMP WHERE COMPANY_CODE = ? AND EMP_CODE = ?"), {code, empCode});
                if (row.isNull()) {
                    out.run(empIns, v);
                } else {
                    v << row;
                    out.run(empUpd, v);
                }
                ++result.employees;
            }

            // The month's rows of this company go before they are written again; other months
            // and other portal company codes keep theirs.
            for (const char* monthly : {"SLIP", "COMPUTE", "SALARY", "FORM12BA"})
                out.execute(QStringLiteral("DELETE FROM %1 WHERE COMPANY_CODE = ? AND MONTH = ?").arg(QLatin1String(monthly)), {code, monthText});

            // Slip lines of the month's employees (those with an employee-month in the salary month).
            db::Params slipParams{month.month(), month.year(), slipRunId};
            // ATT is reduced to one row per employee before the join; otherwise two attendance
            // rows in the month would double each slip line and the sums made from them. The
            // placeholders of the inner query come first in the text, so month and year are bound
            // before the run id.
            QString slipSql = QStringLiteral(
                "SELECT WKSLIP.EMP_ID, WKSLIP.AHEAD, WKSLIP.AMOUNT, WKSLIP.AMOUNT_PRV, WKSLIP.DHEAD, WKSLIP.DAMOUNT, WKSLIP.RS_WORD, "
                "WKSLIP.NOTIONALYN, WKSLIP.NET_AMOUNT, A.PRINT_DAYS, A.LOP FROM EMP INNER JOIN WKSLIP ON EMP.EMP_ID = WKSLIP.EMP_ID "
                "INNER JOIN (SELECT ATT.EMP_ID, MAX(ATT.PRINT_DAYS) AS PRINT_DAYS, MAX(ATT.LOP) AS LOP FROM ATT "
                "WHERE MONTH(ATT.MONTH) = ? AND YEAR(ATT.MONTH) = ? GROUP BY ATT.EMP_ID) A ON A.EMP_ID = EMP.EMP_ID "
                "WHERE WKSLIP.RUN_ID = ? AND WKSLIP.UPDATEYN = 1");
            // The loop below notices a new employee by the change of EMP_ID, so the lines of one
            // employee have to be adjacent. Sorting by EMP_ID after the name keeps namesakes
            // apart.
            slipSql += payroll::userLocationFilter(ctx, slipParams) + QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID, WKSLIP.ID");
            QSqlQuery src = ctx.db.execQuery(slipSql, slipParams, true);
            QSqlQuery slipIns = out.prepare(insertSql(table("SLIP")));
            // The summary row; the sheet totals are added once the sheet lines are read.
            QSqlQuery sumIns = out.prepare(QStringLiteral("INSERT INTO COMPUTE (COMPANY_CODE, MONTH, EMP_CODE, WORK_DAY, LOP, RS_WORD, "
                                                          "SSLIP_AAMOUNT, SSLIP_DAMOUNT, SSLIP_NET_AMT) VALUES (?,?,?,?,?,?,?,?,?)"));
            // Collects one employee's slip figures while his lines are read; flush writes them as
            // his COMPUTE row.
            struct Summary {
                QString empCode;
                QVariant days, lop;
                QString words;
                double earnings = 0, deductions = 0, net = 0;
            };
            auto flush = [&](const Summary& s) {
                out.run(sumIns, {code, monthText, s.empCode, s.days, s.lop, s.words, s.earnings, s.deductions, s.net});
                ++result.summaryRows;
            };
            // -1 stands for no employee yet, so nothing is flushed before the first one.
            int current = -1;
            Summary s;
            while (src.next()) {
                const int emp = src.value(0).toInt();
                if (!portalCodes.contains(emp))
                    continue; // not computed: the portal holds no employee row for it
                if (emp != current) {
                    // The row of the employee just finished is written before s is reset for the
                    // next one.
                    if (current != -1)
                        flush(s);
                    current = emp;
                    s = Summary{};
                    s.empCode = portalCodes.value(emp);
                    // The day figures come from the grouped ATT row and are the same on each line
                    // of the employee, so the first line is enough.
                    s.days = src.value(9);
                    s.lop = src.value(10);
                }
                // The amount in words need not be on each line; the last text that is not empty is
                // kept.
                const QString words = src.value(6).toString();
                if (!words.isEmpty())
                    s.words = words;
                // With Basic at 30000 and a notional head at 2000, SLIP shows both heads, the
                // second marked with " *", but SSLIP_AAMOUNT is 30000.
                const bool notional = src.value(7).toInt() == 1;
                // The slip's own figures: a notional line is shown but not paid, the net is the slip's net.
                if (!notional)
                    s.earnings += src.value(2).toDouble();
                s.deductions += src.value(5).toDouble();
                s.net += src.value(8).toDouble();
                const QString ahead = src.value(1).toString();
                // A source row can hold an earning and a deduction side by side, so it yields up
                // to two SLIP rows. The amount columns of the other side are null and not 0.
                if (!ahead.isEmpty()) {
                    const double arrear = src.value(3).toDouble();
                    out.run(slipIns, {code, monthText, s.empCode, QStringLiteral("PAYABLE"),
                                      slipEarningHead(notional ? ahead + QStringLiteral(" *") : ahead, arrear), src.value(2).toDouble(), arrear,
                                      QVariant(QMetaType::fromType<double>())});
                    ++result.slipRows;
                }
                const QString dhead = src.value(4).toString();
                if (!dhead.isEmpty()) {
                    out.run(slipIns, {code, monthText, s.empCode, QStringLiteral("DEDUCTION"), dhead, QVariant(QMetaType::fromType<double>()),
                                      QVariant(QMetaType::fromType<double>()), src.value(5).toDouble()});
                    ++result.slipRows;
                }
            }
            // The last employee is not followed by a change of EMP_ID, so his row is written here;
            // with no slip lines there is nothing to write.
            if (current != -1)
                flush(s);

            // Computation sheet lines, employee by employee, and their totals on the summary row.
            db::Params sheetParams{taxRunKey};
            QString sheetSql = QStringLiteral(
                "SELECT WKCOMPUTE.EMP_ID, WKCOMPUTE.AHEAD, WKCOMPUTE.AAMOUNT, WKCOMPUTE.GAMOUNT, WKCOMPUTE.EAMOUNT, WKCOMPUTE.TAMOUNT, "
                "WKCOMPUTE.DHEAD, WKCOMPUTE.DAMOUNT, WKCOMPUTE.TDS_MONTH, WKCOMPUTE.TDS_AMOUNT FROM EMP INNER JOIN WKCOMPUTE "
                "ON EMP.EMP_ID = WKCOMPUTE.EMP_ID WHERE WKCOMPUTE.RUN_KEY = ?");
            // As with the slip, the lines of an employee must be adjacent, because the totals are
            // written when EMP_ID changes. Ordering by WKCOMPUTE.ID keeps the lines in the order
            // of their IDs.
            sheetSql += payroll::userLocationFilter(ctx, sheetParams) + QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID, WKCOMPUTE.ID");
            QSqlQuery sheet = ctx.db.execQuery(sheetSql, sheetParams, true);
            QSqlQuery sheetIns = out.prepare(insertSql(table("SALARY")));
            QSqlQuery totalsUpd = out.prepare(QStringLiteral("UPDATE COMPUTE SET AAMOUNT = ?, EAMOUNT = ?, YAMOUNT = ?, TAMOUNT = ?, "
                                                             "DHEAD_AMOUNT = ?, TDS_AMOUNT = ? WHERE COMPANY_CODE = ? AND MONTH = ? AND EMP_CODE = ?"));
            // Updates the COMPUTE row inserted by the slip step; it is found by company code,
            // month text and employee code.
            auto flushTotals = [&](const QString& empCode, const SheetTotals& t) {
                out.run(totalsUpd, {t.aamount, t.eamount, t.yamount, t.tamount, t.dheadAmount, t.tdsAmount, code, monthText, empCode});
            };
            // The C locale gives English month names whatever the language of the machine, so
            // April 2024 is written as Apr-2024.
            const QLocale locale = QLocale::c();
            int sheetEmp = -1;
            QString sheetCode;
            SheetTotals totals;
            while (sheet.next()) {
                const int emp = sheet.value(0).toInt();
                if (!portalCodes.contains(emp))
                    continue;
                if (emp != sheetEmp) {
                    if (sheetEmp != -1)
                        flushTotals(sheetCode, totals);
                    sheetEmp = emp;
                    sheetCode = portalCodes.value(emp);
                    totals = SheetTotals{};
                }
                // GAMOUNT of the work table is what the portal file calls YAMOUNT, in the lines as
                // well as in the totals.
                const double a = sheet.value(2).toDouble(), g = sheet.value(3).toDouble(), e = sheet.value(4).toDouble(),
                             t = sheet.value(5).toDouble(), d = sheet.value(7).toDouble(), tds = sheet.value(9).toDouble();
                totals.aamount += a;
                totals.yamount += g;
                totals.eamount += e;
                totals.tamount += t;
                totals.dheadAmount += d;
                totals.tdsAmount += tds;
                const QDate tdsMonth = db::toDate(sheet.value(8));
                out.run(sheetIns, {code, monthText, sheetCode, sheet.value(1).toString(), a, g, e, t, sheet.value(6).toString(), d,
                                   tdsMonth.isValid() ? QVariant(locale.toString(tdsMonth, QStringLiteral("MMM-yyyy"))) : QVariant(QString()),
                                   tds});
                ++result.sheetRows;
            }
            // Writes the totals of the last employee, for whom the loop meets no further change.
            if (sheetEmp != -1)
                flushTotals(sheetCode, totals);

            // Has to come after the slip loop, as it only updates COMPUTE rows that are already
            // there.
            writeTaxSummary(ctx, out, code, monthText, month, taxRunKey, portalCodes);
            result.perquisiteRows = writePerquisites(ctx, out, code, monthText, taxRunKey, portalCodes);
            // A month without leave or reimbursement balances leaves that table empty and says so;
            // the build goes on.
            for (const char* balances : {"WEBLEAVE", "WEBREMB"}) {
                // The count of 0 covers both a company database without the table and a month
                // without rows, so one note serves for either.
                const int rows = writeBalances(ctx, out, QLatin1String(balances), code, month);
                (QLatin1String(balances) == QLatin1String("WEBLEAVE") ? result.leaveRows : result.reimbursementRows) = rows;
                if (rows == 0) {
                    const QString note = kNoBalanceRowsMessage + QLatin1String(balances);
                    // The note goes out once: straight to the caller when there is a callback,
                    // otherwise into the result's notes.
                    if (tell)
                        tell(note);
                    else
                        result.notes << note;
                }
            }
            result.ctcLines = writeCtcLines(ctx, out, code, month, ctcLineFailed);
            // Everything since the tables were created becomes visible in the file together at
            // this commit; an exception in one of the steps above leaves an existing file with its
            // former rows.
            tx.commit();
        }
        out.close();
    }
    paths::restrictToOwner(file);
    guard.keep();
    result.file = file;
    result.message = kCreatedMessage;
    return result;
}

// The first two checks return before anything is computed. An exception from the tax or slip run
// passes on to the caller, while one raised during writing is turned into a Failed result with its
// text as the message.
DataFileResult buildPortalDataFile(const payroll::PayrollContext& ctx, const DataFileRequest& request)
{
    DataFileResult result;
    if (!request.mayRun) {
        result.status = DataFileStatus::NoRight;
        result.message = QStringLiteral("You do not have the right to create data for the website.");
        return result;
    }
    const QString code = ctx.settings.text(Setting::CompanyCodeToPrintWithEmployeeCode).trimmed();
    // The rows of the file are kept apart by this code, and it begins each portal employee code,
    // so nothing is built without it.
    if (code.isEmpty()) {
        result.status = DataFileStatus::NoCompanyCode;
        result.message = kNoPortalCompanyCodeMessage;
        return result;
    }
    const QDate month(ctx.monthStart.year(), ctx.monthStart.month(), 1);

    // The month's tax computation for the employees of the user's locations.
    tax::RunRequest taxRun;
    taxRun.reportMonth = month;
    taxRun.workstation = request.workstation;
    taxRun.mayWrite = true;
    taxRun.amountInWords = request.amountInWords ? request.amountInWords : [](double v) { return money::inWords(v); };
    // The employees computed and written, batch by batch.
    if (request.progress)
        taxRun.progress = [progress = request.progress](int pass, int done, int total) {
            // Progress of other passes is dropped, so the caller sees the count of a single pass.
            if (pass == 2)
                progress(done, total);
        };
    const tax::RunResult computed = tax::runTaxComputation(ctx, tax::TaxTables::load(), taxRun);
    // The computation's own message is shown and the build goes on: with no employee computed
    // it writes the company row alone (the work rows of an earlier computation are not taken
    // for this month's).
    QStringList computationNotes = computed.warnings;
    // An outcome other than Done does not stop the build; its message joins the warnings.
    if (computed.status != tax::RunStatus::Done && !computed.message.isEmpty())
        computationNotes << computed.message;
    // With a callback the notes are told at once and then cleared, so they do not appear a second
    // time in the result.
    if (request.tell) {
        for (const QString& note : computationNotes)
            request.tell(note);
        computationNotes.clear();
    }

    // The month's salary slips of the computed employees.
    reports::ReportRequest slip;
    slip.option = QStringLiteral("OSALARY_SLIP");
    slip.month = month;
    // An employee has a WKCOMPUTE row for each sheet line, hence DISTINCT. Taking the employees
    // from this run's key keeps the slips to those computed now.
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT DISTINCT EMP_ID FROM WKCOMPUTE WHERE RUN_KEY = ? ORDER BY EMP_ID"), {computed.runKey}))
        slip.employeeIds << r.value(0).toInt();
    slip.answers.insert(reports::kAnswerOnlyPickedEmployees, true);
    slip.answers.insert(reports::kAnswerComputerName, request.workstation);
    reports::SlipRun slipRun;
    // With nobody computed no slip run is made; writePortalDataFile then returns before it reads
    // slip lines.
    if (!slip.employeeIds.isEmpty())
        slipRun = reports::fillSlipRows(ctx, slip, reports::SlipKind::Salary);

    const QString folder = request.outputFolder.isEmpty() ? paths::userOutputFolder(ctx.userName) : request.outputFolder;
    QDir().mkpath(folder);
    // The one portal data file of the user's private folder (the program folder is not writable).
    const QString target = QDir(folder).filePath(kDataFileName);
    // Stays unset when COMPANY has no row, which the caller can tell apart from a row with a blank
    // PERSON.
    std::optional<QString> companyPerson;
    if (const auto c = ctx.db.row(QStringLiteral("SELECT PERSON FROM COMPANY ORDER BY 1")))
        companyPerson = c->value(0).toString();
    try {
        result = writePortalDataFile(ctx, computed.runKey, slipRun.runId, request.personName, target, request.ctcLineFailed,
                                     request.tell);
    } catch (const std::exception& e) {
        result = DataFileResult{};
        result.status = DataFileStatus::Failed;
        result.message = QString::fromUtf8(e.what());
    }
    // These fields are set after the try because both of its outcomes replace the whole result, so
    // earlier values would be lost. The notes of the computation come first, as they arose first.
    result.notes = computationNotes + result.notes;
    result.taxRunKey = computed.runKey;
    result.companyPerson = companyPerson;
    // This is reached after a failed write too, since the exception was caught above, so the slip
    // work rows are released in either case.
    if (!slipRun.runId.isEmpty())
        reports::releaseRun(ctx.db, QStringLiteral("WKSLIP"), slipRun.runId);
    return result;
}

} // namespace zorv::portal
