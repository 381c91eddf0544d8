/*
 * Reads the declarations employees made on the portal and matches them with the company's own
 * database, for a list, for the detail of one employee and for a savings workbook. The two
 * databases are queried separately and joined in memory by employee id, with portalCompanyCode
 * choosing the portal rows in each query for them. Each of the three paths first calls
 * ensureDeclarationColumns, since its query may name columns that an older portal database lacks.
 * Employees of locations the user is not allotted are left out of all three. Refusals come back as
 * a status, while database errors reach the caller as exceptions.
 */
#include "portal/declarations/portaldeclarations.h"

#include "foundation/context/settingnumbers.h"
#include "foundation/money/moneytext.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookwriter.h"
#include "portal/portaldb/portaltables.h"
#include "tax/savings/declarations.h"
#include "tax/savings/savingsentry.h"
#include "tax/savings/savingsheads.h"
#include "tax/savings/savingslimits.h"
#include "tax/savings/savingsmodels.h"
#include "tax/taxformnames.h"

#include <QSet>
#include <QSqlRecord>
#include <QVariant>
#include <array>
#include <map>
#include <optional>

namespace zorv::tax::savings {

namespace {

const char* const kDeclDateFormat = "dd/MM/yyyy";

// The form in which names and sections are compared: " 80c " and "80C" give the same key.
QString declKey(const QString& s)
{
    return s.trimmed().toUpper();
}

// A declared amount as the portal stored it: blank for null or blank text; a number as it is
// (sign included); a text by the declared-amount rule.
struct PortalAmount {
    // Has to be tested before amount: in a blank value amount holds nothing that was read.
    // Otherwise amount.ok separates a usable number from a text that is none.
    bool blank = true;
    Amount amount;
};

PortalAmount portalAmount(const QVariant& v, const QString& caption)
{
    PortalAmount out;
    if (v.isNull())
        return out;
    // The stored value's own type decides, not the declared type of the column, because the portal
    // can hold text in an amount column.
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const QString text = v.toString();
        if (text.trimmed().isEmpty())
            return out;
        out.blank = false;
        out.amount = readAmount(text, caption);
        return out;
    }
    out.blank = false;
    bool ok = false;
    // Other types are converted as they are; one that has no numeric form sets ok to false and
    // ends as an amount that could not be read.
    const double d = v.toDouble(&ok);
    if (!ok)
        out.amount = {false, 0, QStringLiteral("%1: \"%2\" is not an amount...").arg(caption, v.toString())};
    else
        out.amount = {true, d, {}};
    return out;
}

// The plain text of a DECL value as the detail view shows it.
QString plainText(const QVariant& v, schema::ColumnType type, const QString& column)
{
    // Null is told apart first, as a null number would otherwise be converted to 0 and shown as a
    // declared zero.
    if (v.isNull())
        return {};
    switch (type) {
    case schema::ColumnType::Float:
    case schema::ColumnType::Int: {
        // A number without grouping or fixed decimals; a text the portal stored in an amount
        // column is shown as it was written.
        if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
            return v.toString();
        const PortalAmount a = portalAmount(v, column);
        if (a.blank)
            return {};
        // Up to 15 significant digits without trailing zeros: 1250.50 shows as 1250.5 and 150000
        // as 150000.
        return a.amount.ok ? QString::number(a.amount.value, 'g', 15) : v.toString().trimmed();
    }
    case schema::ColumnType::Date:
    case schema::ColumnType::DateTime: {
        const QDate d = v.toDate();
        // A text that cannot be read as a date is shown as stored rather than lost.
        return d.isValid() ? d.toString(QLatin1String(kDeclDateFormat)) : v.toString().trimmed();
    }
    default:
        return v.toString();
    }
}

bool sectionOnFirstSheet(const QString& section)
{
    static const QStringList sections{QStringLiteral("80C"), QStringLiteral("80CCC"), QStringLiteral("80CCF"), QStringLiteral("SECTION-10")};
    return sections.contains(declKey(section));
}

} // namespace

QString portalCompanyCode(const payroll::PayrollContext& ctx)
{
    // Keeps the result non-null. A null text would be bound as SQL NULL, and a comparison with
    // NULL matches no row, not even those with a blank code.
    const QString code = ctx.settings.text(Setting::CompanyCodeToPrintWithEmployeeCode).trimmed();
    // A blank code is bound as an empty text, never as null: it selects the rows stored under it.
    return code.isNull() ? QStringLiteral("") : code;
}

QStringList ensureDeclarationColumns(const db::Database& portal)
{
    // A sample of columns stands for the state of the whole database: the first one missing starts
    // a full upgrade, and its failures are returned without testing the rest. An empty list means
    // nothing failed. The export stops on failures, while the list and the detail go on to their
    // own queries.
    const std::pair<const char*, const char*> needed[] = {
        {"DECL", "LTC_AMT"}, {"DECL", "LTC_REMARK"}, {"DECL", "TAX_REGIME"}, {"DECLINVEST", "AMOUNT"}, {"DECLRENT", "MONTH"}};
    for (const auto& [table, column] : needed)
        if (!portal.tableExists(QLatin1String(table)) || !portal.columnExists(QLatin1String(table), QLatin1String(column)))
            return portal::upgradePortalDatabase(portal).failures;
    return {};
}

// ---- the list

PortalDeclarationListModel::PortalDeclarationListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

PortalDeclStatus PortalDeclarationListModel::load(const payroll::PayrollContext& ctx, const db::Database& portal, bool mayView)
{
    // Views are told that all rows change. Each way out below, the refusal, the exception and the
    // normal end, has to call endResetModel, or attached views would stay in the middle of a
    // reset.
    beginResetModel();
    m_rows.clear();
    // The rows are already cleared, so a refusal leaves an empty list, and neither database is
    // read.
    if (!mayView) {
        endResetModel();
        return PortalDeclStatus::NoRight;
    }
    try {
        ensureDeclarationColumns(portal);
        // A set, so an employee with several DECL rows is listed once.
        QSet<int> declared;
        for (const QSqlRecord& r : portal.rows(QStringLiteral("SELECT EMP_ID FROM DECL WHERE COMPANY_CODE = ?"), {portalCompanyCode(ctx)}))
            declared.insert(r.value(0).toInt());
        // Without declarations no employee can match, so the company's employee table is not read.
        if (!declared.isEmpty()) {
            // The designation as the employee view gives it: blank when none is set.
            for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_NAME, EMP.EMP_CODE, EMP.FATHER, DESIG.FIELD_NAME, EMP.LOCATION "
                                                                  "FROM EMP LEFT OUTER JOIN ALLMST DESIG ON EMP.DESIG = DESIG.ID "
                                                                  "ORDER BY EMP.EMP_CODE, EMP.EMP_NAME"))) {
                const int id = r.value(0).toInt();
                // Both conditions are needed: the employee has declared, and the user may see his
                // location. Declared ids unknown to the company drop out by themselves, as the
                // loop runs over the company's employees.
                if (declared.contains(id) && ctx.locationAllowed(r.value(5).toInt()))
                    m_rows.push_back({id, r.value(1).toString(), r.value(2).toString(), r.value(3).toString(), r.value(4).toString()});
            }
        }
    } catch (...) {
        // Closes the reset before the error goes on to the caller, so the model stays usable for
        // the next load.
        endResetModel();
        throw;
    }
    endResetModel();
    return PortalDeclStatus::Done;
}

// Accepts any number, including the -1 of an invalid index, and returns a null pointer outside the
// list. The pointer is good until the next load, which clears the rows.
const PortalDeclarationListModel::Row* PortalDeclarationListModel::rowAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

int PortalDeclarationListModel::rowOfId(int empId) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == empId)
            return int(i);
    return -1;
}

// Compares without regard to case and outer spaces. Of several employees with the same name the
// first in list order is returned, that is the one with the lowest code.
int PortalDeclarationListModel::rowOfName(const QString& name) const
{
    const QString k = declKey(name);
    // A blank name means that nothing was looked for, so it must not match an employee whose name
    // is blank.
    if (k.isEmpty())
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (declKey(m_rows[i].name) == k)
            return int(i);
    return -1;
}

QList<int> PortalDeclarationListModel::ids() const
{
    QList<int> out;
    for (const Row& r : m_rows)
        out << r.id;
    return out;
}

int PortalDeclarationListModel::rowCount(const QModelIndex& parent) const
{
    // A table has no rows below its cells, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PortalDeclarationListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PortalDeclarationListModel::data(const QModelIndex& index, int role) const
{
    const Row* r = rowAt(index.row());
    if (!r || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case EmpId: return r->id;
    case EmpName: return r->name;
    case EmpCode: return r->code;
    case Father: return r->father;
    case Designation: return r->designation;
    default: return {};
    }
}

QVariant PortalDeclarationListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order follows the column numbers used in data(); a new column needs its caption at the
    // same position, as ColumnCount is the only bound checked.
    static const char* const captions[] = {"EMP_ID", "Emp Name", "Emp. Code", "Father Name", "Designation"};
    return section >= 0 && section < ColumnCount ? QVariant(QString::fromLatin1(captions[section])) : QVariant();
}

// ---- the detail

const QStringList& portalDetailColumns()
{
    // Built at the first call and then shared. The same list makes the SELECT and names the values
    // read back by position, so the two cannot drift apart.
    static const QStringList columns = [] {
        QStringList c;
        // Gives the three landlords column group by column group: RENT_NAME1, RENT_NAME2,
        // RENT_NAME3, then RENT_CITY1 and so on.
        for (const char* group : {"RENT_NAME", "RENT_CITY", "RENT_TOTAL", "RENT_MONTH", "RENT_AMT", "RENTYN"})
            for (int n = 1; n <= 3; ++n)
                c << QString::fromLatin1(group) + QString::number(n);
        c << QStringLiteral("MEDICAL_AMT") << QStringLiteral("INTERNET_AMT") << QStringLiteral("BOOK_AMT") << QStringLiteral("DRIVER_AMT")
          << QStringLiteral("PETROL_AMT") << QStringLiteral("OTH_AMT") << QStringLiteral("HOUSE_OWNER") << QStringLiteral("HOUSE_SHARE")
          << QStringLiteral("HOUSE_ADDRESS") << QStringLiteral("HOUSE_PURCH_DATE") << QStringLiteral("HOUSE_AMT")
          << QStringLiteral("HOUSE_LOAN_DATE") << QStringLiteral("HOUSE_WHOM");
        for (const char* group : {"HOUSE_BANK", "HOUSE_PR_AMT", "HOUSE_INT_AMT", "HOUSE_TOT_AMT"})
            for (int n = 1; n <= 3; ++n)
                c << QString::fromLatin1(group) + QString::number(n);
        for (const char* name : {"LIC_AMT", "PF_AMT", "NSC_AMT", "NSC_INT_AMT", "EQUITY_AMT", "ULIP_AMT", "TUTION_AMT", "REPAYMENT_AMT",
                                 "VPF_AMT", "INVEST_AMT", "INFRA_AMT", "OTH_80C_AMT", "MEDI_AMT", "DISABLE_AMT", "EDU_LOAN_AMT", "DED_80U",
                                 "YN1", "YN2", "YN3", "YN4", "JOINYN", "MEDICAL1", "PTAX1", "PF1", "TDS1", "MEDICAL2", "PTAX2", "PF2",
                                 "TDS2", "EMAIL", "TAX_REGIME"})
            c << QString::fromLatin1(name);
        return c;
    }();
    return columns;
}

namespace {

QHash<QString, QString> detailCaptions(const payroll::PayrollContext& ctx, const SectionLimits* l)
{
    // Without limits for the year the section is named by its plain number.
    auto label = [l](const char* section) { return l ? sectionLabel(*l, QLatin1String(section)) : QString::fromLatin1(section); };
    // The second year is cut to two digits and padded: a year from April 2008 to March 2009 gives
    // "2008-09".
    const QString fy = QStringLiteral("%1-%2").arg(ctx.fyStart.year()).arg(ctx.fyEnd.year() % 100, 2, 10, QLatin1Char('0'));
    QHash<QString, QString> c;
    c.insert(QStringLiteral("frame5"), QStringLiteral("5. Deduction Claimed U/sec. , %1, 80CCC.").arg(label("80C")));
    c.insert(QStringLiteral("frame6"), QStringLiteral("6. Deduction Claimed U/s %1").arg(l ? sectionLabel(*l, QStringLiteral("80D To 80U")) : QStringLiteral("80D - 80U")));
    // Where the year has no such limit the caption is set to an empty text and not left out, so
    // the label of an employee shown earlier is cleared. The cast drops any fraction of the limit.
    c.insert(QStringLiteral("limit80C"), l && l->group80C > 0
                                             ? QStringLiteral("( Subject to maximum of Rs %1 )").arg(money::indianGroups(QString::number(qint64(l->group80C))))
                                             : QString());
    c.insert(QStringLiteral("year80C"), QStringLiteral("To be paid/ invested during the F.Y.%1").arg(fy));
    c.insert(QStringLiteral("reimbursementHeading"), QStringLiteral("Gross Amount To Be Paid/Availed Up to %1 ").arg(ctx.fyEnd.toString(QStringLiteral("dd.MM.yyyy"))));
    // Unlike the 80C limit this is the label of a box, so without a limit it loses just the
    // amount.
    c.insert(QStringLiteral("line80D"), l && l->limit80DSelf > 0
                                            ? QStringLiteral("Medi claim policy premium payable   (U/s 80D)- up to Rs. %1/- ")
                                                  .arg(money::indianGroups(QString::number(qint64(l->limit80DSelf))))
                                            : QStringLiteral("Medi claim policy premium payable   (U/s 80D) "));
    return c;
}

} // namespace

PortalDetailResult readPortalDeclaration(const payroll::PayrollContext& ctx, const db::Database& portal, const SavingsRules& rules,
                                         int empId, bool mayView)
{
    PortalDetailResult out;
    // Stands before the first query: without the right nothing is read, not even the employee's
    // name.
    if (!mayView) {
        out.status = PortalDeclStatus::NoRight;
        return out;
    }
    const auto emp = ctx.db.row(QStringLiteral("SELECT EMP_NAME, GENDER, PAN_NO, LOCATION FROM EMP WHERE EMP_ID = ?"), {empId});
    // An unknown employee and one of a location the user is not allotted get the same answer, so
    // the message does not reveal that the second one exists.
    if (!emp || !ctx.locationAllowed(emp->value(3).toInt())) {
        out.status = PortalDeclStatus::NotFound;
        out.message = QStringLiteral("Record Not Found...");
        return out;
    }
    PortalDeclarationDetail& d = out.detail;
    d.empId = empId;
    d.empName = emp->value(0).toString();
    d.gender = emp->value(1).toString();
    d.pan = emp->value(2).toString();
    ensureDeclarationColumns(portal);
    // Supplies the column types for plainText. If the table or a column has no definition, the
    // value is shown as plain text.
    const schema::TableDef* def = portal::findPortalTable(QStringLiteral("DECL"));
    // The column names are constants of this file.
    const auto row = portal.row(QStringLiteral("SELECT %1 FROM DECL WHERE COMPANY_CODE = ? AND EMP_ID = ? ORDER BY ID")
                                    .arg(portalDetailColumns().join(QStringLiteral(", "))),
                                {portalCompanyCode(ctx), empId});
    // An employee without a DECL row is no error: declared and the values stay unset, and the
    // name, the captions and the regime note are still filled in.
    if (row) {
        d.declared = true;
        // The position i is the position in the SELECT, which was built from the same list.
        for (int i = 0; i < portalDetailColumns().size(); ++i) {
            const QString& column = portalDetailColumns()[i];
            const schema::ColumnDef* c = def ? def->column(column) : nullptr;
            d.values.insert(column, plainText(row->value(i), c ? c->type : schema::ColumnType::Text, column));
        }
    }
    // The regime the employee chose on the portal, shown as the year's law names it, else the one
    // kept on the tax record: the note says what that regime ignores. A text that is no regime is
    // shown as it is.
    EmployeeRegime regime = employeeRegime(ctx, rules, empId);
    // A missing or unreadable choice skips this block, and the regime from employeeRegime stands
    // for the note and the captions.
    if (const std::optional<Regime> chosen = readRegime(d.values.value(QStringLiteral("TAX_REGIME")))) {
        // Replaces the text to be shown after it has been read above; without names for the year
        // the portal's own text stays.
        if (const std::optional<TaxFormNames> names = taxFormNames(ctx.fyStart))
            d.values.insert(QStringLiteral("TAX_REGIME"), names->regimeText(regimeText(*chosen)));
        // The portal's choice counts only where the year's law leaves a choice. Otherwise the text
        // is still shown, but the note and the limits follow the regime found by employeeRegime.
        if (declarationRegimeRule(rules.taxTables(), ctx.fyStart).choice) {
            const auto dob = ctx.db.row(QStringLiteral("SELECT DOB FROM EMP WHERE EMP_ID = ?"), {empId});
            regime.regime = *chosen;
            // The limits have to be worked out again, as those in regime belong to the earlier
            // regime. They also depend on the date of birth, and an employee record without one
            // passes an empty date.
            regime.limits = rules.limits(ctx.fyStart, *chosen, dob ? dob->value(0).toDate() : QDate());
        }
    }
    if (regime.limits)
        d.regimeNote = ignoredNote(*regime.limits);
    // The pointer refers to the local regime, which is enough because the captions are complete
    // texts when the call returns.
    d.captions = detailCaptions(ctx, regime.limits ? &*regime.limits : nullptr);
    return out;
}

// ---- the export

PortalExportResult exportPortalDeclarations(const payroll::PayrollContext& ctx, const db::Database& portal, const PortalExportRequest& request)
{
    PortalExportResult out;
    if (!request.mayExport) {
        out.status = PortalDeclStatus::NoRight;
        return out;
    }
    const QStringList failures = ensureDeclarationColumns(portal);
    // Stops before anything is read: the queries below name the very columns whose upgrade failed.
    if (!failures.isEmpty()) {
        out.status = PortalDeclStatus::Failed;
        out.message = failures.join(QLatin1Char('\n'));
        return out;
    }
    const QString code = portalCompanyCode(ctx);

    // The open company's employees: the code of those in service in the year goes into column A;
    // an employee of a location the user is not allotted is not exported.
    QHash<int, QString> codes;
    // held has every employee of the company, heldElsewhere those of locations the user is not
    // allotted, and codes those of allowed locations in service. With a year starting on 1 April,
    // someone who left on 31 March gets no code, while someone who left on 1 April does.
    QSet<int> held, heldElsewhere;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, LOCATION, CASE WHEN DOR IS NULL OR DOR >= ? THEN 1 ELSE 0 END "
                                                          "FROM EMP"),
                                           {ctx.fyStart})) {
        const int id = r.value(0).toInt();
        held.insert(id);
        // Tested before the service flag, so an employee of another location never gets an entry
        // in codes.
        if (!ctx.locationAllowed(r.value(2).toInt()))
            heldElsewhere.insert(id);
        else if (r.value(3).toInt() == 1)
            codes.insert(id, r.value(1).toString());
    }

    // The first list is the open year's heads; worksheet 2 takes every 80D to 80U head of the
    // company database.
    std::vector<InvestHead> single, chapter80D;
    // Both tests apply: the section has to be one of the four of the first sheet, and the head
    // must not belong to the 80D page. Other heads of the year are not exported.
    for (const InvestHead& h : readHeads(ctx.db, ctx.fyId))
        if (pageOf(h.section) != Page::Chapter80D && sectionOnFirstSheet(h.section))
            single.push_back(h);
    for (const InvestHead& h : readAllHeads(ctx.db))
        if (pageOf(h.section) == Page::Chapter80D)
            chapter80D.push_back(h);
    // Has to come before the layout is made, because a head's position in its list is its column,
    // both for the headings and for the amounts written below.
    sortHeadsByName(single);
    sortHeadsByName(chapter80D);

    // Each portal table read once, the first row of a key kept.
    QHash<int, QHash<int, QVariant>> invested;   // emp -> head -> amount
    for (const QSqlRecord& r : portal.rows(QStringLiteral("SELECT EMP_ID, HEAD_ID, AMOUNT FROM DECLINVEST WHERE COMPANY_CODE = ? ORDER BY ID"), {code})) {
        auto& heads = invested[r.value(0).toInt()];
        // The row with the lowest ID stands even when its amount is blank; a later filled row for
        // the same head does not replace it.
        if (!heads.contains(r.value(1).toInt()))
            heads.insert(r.value(1).toInt(), r.value(2));
    }
    // Keeps the whole record, which is read by position further down: 1 to 4 are the interest
    // amounts, 5 and 6 the LTC amount and remark, and 7 the regime.
    QHash<int, QSqlRecord> declarations;
    for (const QSqlRecord& r : portal.rows(QStringLiteral("SELECT EMP_ID, HOUSE_INT_AMT1, HOUSE_INT_AMT2, HOUSE_INT_AMT3, HOUSE_INT_AMT4, LTC_AMT, LTC_REMARK, "
                                                          "TAX_REGIME FROM DECL WHERE COMPANY_CODE = ? ORDER BY ID"),
                                           {code}))
        if (!declarations.contains(r.value(0).toInt()))
            declarations.insert(r.value(0).toInt(), r);
    // A later row of the same month stands.
    QHash<int, std::map<int, QSqlRecord>> rent;   // emp -> month of the year (0 April) -> row
    for (const QSqlRecord& r : portal.rows(QStringLiteral("SELECT EMP_ID, MONTH, AMOUNT, CITY_TYPE, LANDLORD_NAME, LANDLORD_PAN FROM DECLRENT "
                                                          "WHERE COMPANY_CODE = ? AND MONTH >= ? AND MONTH <= ? ORDER BY EMP_ID, MONTH, ID"),
                                           {code, ctx.fyStart, ctx.fyEnd})) {
        const QDate m = r.value(1).toDate();
        // Counts months from the start of the year. With a start in April 2024, January 2025 gives
        // 1 * 12 + 1 - 4 = 9 and March 2025 gives 11.
        const int month = (m.year() - ctx.fyStart.year()) * 12 + m.month() - ctx.fyStart.month();
        // Keeps the index within the twelve months that have columns; an unreadable date gives a
        // negative number and is skipped. Since the rows come in order of ID, assigning here lets
        // the later one replace the earlier.
        if (month >= 0 && month < 12)
            rent[r.value(0).toInt()][month] = r;
    }

    struct Employee {
        int id = 0;
        std::optional<QString> code;   // none: the company holds no such employee in service
        QString name;
    };
    // The position in this list fixes the employee's row on every sheet, so nothing may be
    // reordered or removed once writing has begun.
    std::vector<Employee> emps;
    QSet<int> seen;
    for (const QSqlRecord& r : portal.rows(QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_NAME FROM EMP INNER JOIN DECL ON EMP.COMPANY_CODE = DECL.COMPANY_CODE "
                                                          "AND EMP.EMP_ID = DECL.EMP_ID WHERE EMP.COMPANY_CODE = ? "
                                                          "AND (EMP.DOR IS NULL OR EMP.DOR >= ?) ORDER BY EMP.EMP_ID"),
                                           {code, ctx.fyStart})) {
        const int id = r.value(0).toInt();
        // The join returns an employee once for each of his DECL rows, and he must fill one
        // workbook row.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        // A portal employee the company does not hold in service keeps his row, his code cell
        // empty; one the company does not hold at all has no location, so only a user allotted
        // every location sees him.
        if (heldElsewhere.contains(id))
            continue;
        // Past the test above, an employee in held but not in codes is of an allowed location and
        // had left before the year by the company's record, although the portal still counts him
        // in service. Empty userLocations means that no location is barred.
        if (codes.contains(id))
            emps.push_back({id, codes.value(id), r.value(1).toString()});
        else if (held.contains(id) || ctx.userLocations.isEmpty())
            emps.push_back({id, std::nullopt, r.value(1).toString()});
    }
    workbook::WorkbookWriter book;
    const std::array<workbook::Worksheet*, 5> sheets = startSavingsLayout(book, single, chapter80D, perquisiteList(ctx.db), yearMonths(ctx.fyStart), false);
    // Row 2 is the heading row; the values go into the same two columns of the fifth sheet further
    // down.
    sheets[4]->setText(2, kLtcAmountColumn, QStringLiteral("LTC Amount"));
    sheets[4]->setText(2, kLtcRemarkColumn, QStringLiteral("LTC Remark"));

    // An amount goes in as a number; a text that is no amount goes in as the portal holds it, and
    // the savings import names its row.
    auto writeAmount = [&](workbook::Worksheet* s, int row, int column, const QVariant& v, const QString& caption) {
        const PortalAmount a = portalAmount(v, caption);
        // A blank leaves the cell untouched, while a declared zero is written as 0, so the two can
        // be told apart in the workbook.
        if (a.blank)
            return;
        if (a.amount.ok)
            s->setNumber(row, column, a.amount.value);
        else
            s->setText(row, column, v.toString());
    };

    for (size_t n = 0; n < emps.size(); ++n) {
        const Employee& e = emps[n];
        // The fourth sheet gets no employee rows. The sheets are indexed from 0 but firstDataRow
        // counts them from 1, so index 2 asks for firstDataRow(3).
        for (int s : {0, 1, 2, 4}) {
            const int row = firstDataRow(s + 1) + int(n);
            if (e.code)
                sheets[size_t(s)]->setText(row, 1, *e.code);
            sheets[size_t(s)]->setText(row, 2, e.name);
        }
        // r is taken from the second sheet but also used on the third and fifth, so the three must
        // begin their data at the same row. The first sheet has its own r1.
        const int r1 = firstDataRow(1) + int(n), r = firstDataRow(2) + int(n);
        // An employee without investments gets an empty table, which the const reference keeps
        // alive until the end of this round.
        const auto& amounts = invested.value(e.id);
        for (size_t k = 0; k < single.size(); ++k)
            if (amounts.contains(single[k].id))
                writeAmount(sheets[0], r1, kFirstValueColumn + int(k), amounts.value(single[k].id), single[k].name);
        // Each head of this sheet is three columns wide and the amount goes into the first: the
        // third head, k = 2, lies 6 columns after the first.
        for (size_t k = 0; k < chapter80D.size(); ++k)
            if (amounts.contains(chapter80D[k].id))
                writeAmount(sheets[1], r, kFirstValueColumn + 3 * int(k), amounts.value(chapter80D[k].id), chapter80D[k].name);

        // constFind does not add an entry for an employee without rent, as the [] operator would.
        const auto rentIt = rent.constFind(e.id);
        if (rentIt != rent.cend())
            for (const auto& [month, row] : *rentIt) {
                // A month takes four neighbouring columns: the rent at c, then the city type, the
                // landlord's name and the landlord's PAN.
                const int c = rentColumn(month);
                writeAmount(sheets[2], r, c, row.value(2), QStringLiteral("Rent Paid ") + row.value(1).toDate().toString(QStringLiteral("MMMM-yy")));
                // The portal's texts go in as held.
                sheets[2]->setText(r, c + 1, row.value(3).toString());
                sheets[2]->setText(r, c + 2, row.value(4).toString());
                sheets[2]->setText(r, c + 3, row.value(5).toString());
            }

        const auto declIt = declarations.constFind(e.id);
        if (declIt == declarations.cend())
            continue;
        // The interest on housing loans is a loss from house property.
        // An interest that is no amount leaves the sum, and the cell, empty.
        double interest = 0;
        // Two flags are needed: no interest at all leaves the cell empty, and so does a single
        // unreadable one, since a sum of the remaining amounts would look complete.
        bool anyInterest = false, badInterest = false;
        for (int k = 1; k <= 4; ++k) {
            const PortalAmount a = portalAmount(declIt->value(k), QStringLiteral("Housing Loan Interest %1").arg(k));
            // Amounts of 100000, blank and 50000 add up to 150000, which is written as -150000; if
            // the blank were a text such as "n/a", nothing would be written.
            if (!a.blank && a.amount.ok) {
                interest += a.amount.value;
                anyInterest = true;
            } else if (!a.blank) {
                badInterest = true;
            }
        }
        // Negating a sum of 0 would give a negative zero, so 0 is written as a plain zero.
        if (anyInterest && !badInterest)
            sheets[4]->setNumber(r, kFirstValueColumn + 1, interest == 0 ? 0.0 : -interest);
        writeAmount(sheets[4], r, kLtcAmountColumn, declIt->value(5), QStringLiteral("LTC Amount"));
        const QString remark = declIt->value(6).toString();
        if (!remark.isEmpty())
            sheets[4]->setText(r, kLtcRemarkColumn, remark);
        // The regime the employee chose, for the savings import to keep on the tax record.
        const QString chosen = declIt->value(7).toString().trimmed();
        if (!chosen.isEmpty()) {
            const std::optional<Regime> regime = readRegime(chosen);
            // A recognised choice is written as the uniform word of regimeWord; any other text
            // goes in as the employee left it, trimmed.
            sheets[4]->setText(r, kRegimeColumn, regime ? regimeWord(*regime) : chosen);
        }
    }

    // Saving comes last, so a failed query above leaves no half-filled file. Just the writer's own
    // errors become a status here; others go on to the caller.
    try {
        book.saveXls(request.file);
    } catch (const workbook::WorkbookError& e) {
        out.status = PortalDeclStatus::Failed;
        out.message = e.text();
        return out;
    }
    // Runs once the file exists, as the rights are set on the file itself, which holds personal
    // and pay data of many employees.
    paths::restrictToOwner(request.file);
    // Counts the rows written, including employees whose code cell is empty.
    out.employees = int(emps.size());
    return out;
}

} // namespace zorv::tax::savings

#include "moc_portaldeclarations.cpp"
