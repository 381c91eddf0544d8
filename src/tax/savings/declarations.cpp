/*
 * Loads, checks and stores one employee's yearly tax declaration: investments, rent by month,
 * perquisite lines and the declared income figures. readDeclaration gathers these from SAVING,
 * RENT, FORM12BA and FORM16 into one Declaration, and saveDeclaration writes such a Declaration
 * back in a single transaction once its checks pass. Both work on the financial year of the
 * payroll context and hold to the operator's allotted locations. The small helpers keep reading
 * and saving in step on the twelve month dates and the taxable perquisite. carryOverDeclarations
 * fills a year that has no rows yet from a previous year's database, treating rent and savings
 * separately.
 */
#include "tax/savings/declarations.h"
#include "foundation/context/monthguard.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>

namespace zorv::tax::savings {

// Works out the qualifying amount and the deduction of a head from its gross amount, in place.
// With a limit of 25000, a gross of 30000 gives qualifying 25000 and amount 25000, while a gross
// of 18000 gives qualifying 25000 and amount 18000.
void derive80D(HeadAmount& h)
{
    // A head without a limit keeps the qualifying amount it came with, so that figure then caps
    // the deduction: gross 30000 with qualifying 12000 gives 12000.
    if (h.head.maxLimit > 0)
        h.qualifying = h.gross > 0 ? h.head.maxLimit : 0;
    // The floor at zero covers a negative qualifying amount, which would otherwise come out as a
    // negative deduction.
    h.amount = h.gross > 0 ? std::max(0.0, std::min(h.gross, h.qualifying)) : 0;
}

// The taxable part of a perquisite is its value less what was recovered from the employee, never
// below zero: 5000 with 2000 recovered gives 3000, and 5000 with 6000 recovered gives 0.
double perkTaxable(double value, double recovered)
{
    return std::max(0.0, value - recovered);
}

// Gives the twelve months of the year as first-of-month dates, oldest first. The rent rows are
// matched against these by exact date, on reading as well as on saving.
std::vector<QDate> yearMonths(const QDate& fyStart)
{
    std::vector<QDate> months;
    // The day is forced to 1, so a year start given with another day still yields dates that match
    // stored months.
    const QDate first(fyStart.year(), fyStart.month(), 1);
    for (int i = 0; i < 12; ++i)
        months.push_back(first.addMonths(i));
    return months;
}

// Reads the perquisite names with their serial numbers. Duplicate numbers are all returned in ID
// order, and readDeclaration then ends up with the last name listed for a number.
std::vector<std::pair<int, QString>> perquisiteList(const db::Database& db)
{
    std::vector<std::pair<int, QString>> list;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT SRNO, FIELD_NAME FROM ALLMST WHERE TABLE_NAME = ? ORDER BY SRNO, ID"),
                                       {QStringLiteral("PERK12BA")}))
        list.emplace_back(r.value(0).toInt(), r.value(1).toString());
    return list;
}

// False for an unknown employee as well as for one of a location not allotted, so a caller that
// must tell the two apart has to look the employee up first, as saveDeclaration does.
bool employeeAllowed(const payroll::PayrollContext& ctx, int empId)
{
    const auto r = ctx.db.row(QStringLiteral("SELECT LOCATION FROM EMP WHERE EMP_ID = ?"), {empId});
    return r && ctx.locationAllowed(r->value(0).toInt());
}

namespace {

// Text columns are NOT NULL: a text never typed is stored empty.
QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// The columns are fetched by name in incomeOf, so their order here is free. A declared column
// added here must also be added to incomeOf and to the FORM16 update in saveDeclaration, which
// spells out its own list. The tax regime is not among them.
const char* const kIncomeColumns =
    "OTHER_INCOME_HEAD, OTHER_INCOME, HOUSE_INCOME, HOUSE_INCOME1, HOUSE_INCOME2, HOUSE_INCOME3, HOUSE_INCOME4, "
    "LANDLORD_NAME1, LANDLORD_NAME2, LANDLORD_NAME3, LANDLORD_NAME4, LANDLORD_PAN1, LANDLORD_PAN2, LANDLORD_PAN3, LANDLORD_PAN4, "
    "EX_INCOME, EX_EXEMPTION, EX_TAXABLE, EX_TAX_PAID, EX_PF, EX_TDS_BONUS, EX_HRA, EX_PTAX, PRV_EMPYN, TAX_EMPLR";

// Needs a row selected with kIncomeColumns, since it looks the fields up by name.
DeclaredIncome incomeOf(const QSqlRecord& r)
{
    auto num = [&](const char* c) { return r.value(QLatin1String(c)).toDouble(); };
    DeclaredIncome i;
    i.otherIncomeHead = r.value(QStringLiteral("OTHER_INCOME_HEAD")).toString();
    i.otherIncome = num("OTHER_INCOME");
    i.houseIncome = num("HOUSE_INCOME");
    // The arrays count from 0 and the columns from 1: lenderAmount[0] comes from HOUSE_INCOME1 and
    // lenderAmount[3] from HOUSE_INCOME4.
    for (int k = 0; k < 4; ++k) {
        i.lenderAmount[k] = r.value(QStringLiteral("HOUSE_INCOME%1").arg(k + 1)).toDouble();
        i.lenderName[k] = r.value(QStringLiteral("LANDLORD_NAME%1").arg(k + 1)).toString();
        i.lenderPan[k] = r.value(QStringLiteral("LANDLORD_PAN%1").arg(k + 1)).toString();
    }
    i.exIncome = num("EX_INCOME");
    i.exExemption = num("EX_EXEMPTION");
    i.exTaxable = num("EX_TAXABLE");
    i.exTaxPaid = num("EX_TAX_PAID");
    i.exPf = num("EX_PF");
    i.exTdsBonus = num("EX_TDS_BONUS");
    i.exHra = num("EX_HRA");
    i.exPtax = num("EX_PTAX");
    i.prvEmpYN = r.value(QStringLiteral("PRV_EMPYN")).toInt() == 1;
    i.taxEmplr = num("TAX_EMPLR");
    return i;
}

} // namespace

// Builds the full declaration for the context's year, with an entry for each head, month and
// perquisite line even where nothing is stored; the stored flags tell the difference. Returns
// nothing both for an unknown employee and for one of a location not allotted.
std::optional<Declaration> readDeclaration(const payroll::PayrollContext& ctx, int empId)
{
    const db::Database& db = ctx.db;
    const auto emp = db.row(QStringLiteral("SELECT EMP_NAME, CITY_TYPE, LOCATION FROM EMP WHERE EMP_ID = ?"), {empId});
    if (!emp || !ctx.locationAllowed(emp->value(2).toInt()))
        return std::nullopt;
    Declaration d;
    d.empId = empId;
    d.fyId = ctx.fyId;
    d.empName = emp->value(0).toString();
    d.empCityType = emp->value(1).toString().trimmed();

    // Inserting into the hash replaces an earlier entry, so with duplicate rows for a head the one
    // with the highest ID is shown. Rent and perquisite lines below do the opposite and keep the
    // lowest ID.
    QHash<int, QSqlRecord> saved;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT INVEST_ID, AMOUNT, GAMOUNT, DAMOUNT FROM SAVING WHERE FY_ID = ? AND EMP_ID = ? ORDER BY ID"),
                                       {ctx.fyId, empId}))
        saved.insert(r.value(0).toInt(), r);
    // The list follows the year's heads, not the saved rows. A saving whose head is not in that
    // list does not appear in the declaration, and saving the declaration then removes its row.
    for (const InvestHead& h : readHeads(db, ctx.fyId)) {
        HeadAmount a;
        a.head = h;
        if (saved.contains(h.id)) {
            const QSqlRecord& r = saved[h.id];
            a.stored = true;
            a.amount = r.value(1).toDouble();
            a.gross = r.value(2).toDouble();
            a.qualifying = r.value(3).toDouble();
        }
        d.heads.push_back(a);
    }

    QHash<QDate, QSqlRecord> rents;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT MONTH, AMOUNT, CITY_TYPE, LANDLORD_NAME, LANDLORD_PAN FROM RENT "
                                                      "WHERE FY_ID = ? AND EMP_ID = ? ORDER BY MONTH, ID"),
                                       {ctx.fyId, empId})) {
        const QDate m = r.value(0).toDate();
        // Rows come in ID order within a month, so the first one is kept. Saving looks its row up
        // in the same ID order.
        if (!rents.contains(m))
            rents.insert(m, r);
    }
    for (const QDate& m : yearMonths(ctx.fyStart)) {
        RentMonth rm;
        rm.month = m;
        // The employee's own city type is the starting value and remains when the month has no row
        // or its stored city type is blank.
        rm.cityType = d.empCityType;
        if (rents.contains(m)) {
            const QSqlRecord& r = rents[m];
            rm.stored = true;
            rm.amount = r.value(1).toDouble();
            if (!r.value(2).toString().trimmed().isEmpty())
                rm.cityType = r.value(2).toString().trimmed();
            rm.landlordName = r.value(3).toString();
            rm.landlordPan = r.value(4).toString();
        }
        d.rent.push_back(rm);
    }

    QHash<int, QSqlRecord> lines;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT SRNO, HEAD, GAMOUNT, EAMOUNT, TAMOUNT FROM FORM12BA WHERE FY_ID = ? AND EMP_ID = ? ORDER BY ID"),
                                       {ctx.fyId, empId}))
        if (!lines.contains(r.value(0).toInt()))
            lines.insert(r.value(0).toInt(), r);
    // The year's pay under the salary heads linked to each perquisite, proposed for lines not yet stored.
    QHash<QString, double> paid;
    // Sums the pay of each salary head linked to a perquisite over the months from the year's
    // start to its end. The names are trimmed and put in upper case so that the lookup by line
    // heading below ignores case and outer spaces.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ALLMST.FIELD_NAME, SUM(ATTS.PAMOUNT) FROM ATTS, EDPS, ALLMST WHERE ATTS.EDPS_ID = EDPS.ID "
                                                      "AND EDPS.PERK_ID = ALLMST.ID AND ATTS.EMP_ID = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? "
                                                      "GROUP BY ALLMST.FIELD_NAME"),
                                       {empId, ctx.fyStart, ctx.fyEnd}))
        paid.insert(r.value(0).toString().trimmed().toUpper(), r.value(1).toDouble());
    const auto list = perquisiteList(db);
    // The nineteen lines are produced whether or not the perquisite list names them; a number
    // without a name or a stored row gets an empty heading.
    for (int srno = 1; srno <= 19; ++srno) {
        PerkLine p;
        p.srno = srno;
        for (const auto& [n, name] : list)
            if (n == srno)
                p.head = name;
        if (lines.contains(srno)) {
            const QSqlRecord& r = lines[srno];
            p.stored = true;
            // A stored heading takes precedence over the list's name, so wording changed for this
            // employee survives later changes to the list.
            if (!r.value(1).toString().isEmpty())
                p.head = r.value(1).toString();
            p.value = r.value(2).toDouble();
            p.recovered = r.value(3).toDouble();
        } else {
            // Only a line without a stored row takes the proposed pay, and it is 0 when no pay
            // matches the heading. Once the line is saved, its stored value is shown even if the
            // pay changes afterwards.
            p.value = paid.value(p.head.trimmed().toUpper());
        }
        // Worked out anew from value and recovery, so the stored TAMOUNT is not what the
        // declaration shows.
        p.taxable = perkTaxable(p.value, p.recovered);
        d.perks.push_back(p);
    }

    // Without a FORM16 row the income part keeps its defaults and hasRecord is left alone;
    // saveDeclaration creates the row when it is needed.
    if (const auto r = db.row(QStringLiteral("SELECT %1 FROM FORM16 WHERE FY_ID = ? AND EMP_ID = ? ORDER BY ID").arg(QLatin1String(kIncomeColumns)),
                              {ctx.fyId, empId})) {
        d.hasRecord = true;
        d.income = incomeOf(*r);
    }
    return d;
}

// Checks the right, the month lock, the employee, the location, the year and then the entries, and
// returns at the first check that fails, before anything is written. The amounts are stored as
// handed over, except the taxable perquisite, which is worked out again; derive80D is not called
// here, so the caller must have applied it to changed rows.
DeclarationResult saveDeclaration(const payroll::PayrollContext& ctx, const Declaration& d, bool mayEdit, std::optional<double> panRentLimit)
{
    if (!mayEdit)
        return {DeclarationStatus::NoRight, {QStringLiteral("You have no right to change the declarations...")}};
    // Only a month being processed or locked keeps the declarations off.
    const payroll::MonthGuard month = payroll::guardMonthLock(ctx);
    if (!month.ok())
        return {DeclarationStatus::MonthClosed, {month.message()}};
    const db::Database& db = ctx.db;
    // Looked up before employeeAllowed, which also answers false for a missing employee and would
    // report it as a location problem.
    if (!db.row(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_ID = ?"), {d.empId}))
        return {DeclarationStatus::NoEmployee, {QStringLiteral("Record Not Found...")}};
    if (!employeeAllowed(ctx, d.empId))
        return {DeclarationStatus::NotAllowed, {QStringLiteral("The employee is not of a location allotted to you...")}};
    // The statements below write under the context's year, so a declaration read in another year
    // would otherwise overwrite this year's figures.
    if (d.fyId != ctx.fyId)
        return {DeclarationStatus::Refused, {QStringLiteral("The declaration is of another financial year...")}};

    QList<RentEntry> rent;
    for (const RentMonth& m : d.rent)
        rent.append({m.amount, m.cityType, m.landlordName, m.landlordPan, m.month});
    // The rent and lender problems are gathered into one list, so the operator sees them together.
    // The rent check gets all the entries, including months the rent loop below would skip.
    QStringList problems = checkRent(rent, panRentLimit);
    problems += checkLenderPans({d.income.lenderPan[0], d.income.lenderPan[1], d.income.lenderPan[2], d.income.lenderPan[3]});
    if (!problems.isEmpty())
        return {DeclarationStatus::Refused, problems};

    const std::vector<QDate> months = yearMonths(ctx.fyStart);
    db::Transaction tx(db);
    // FORM16: the declared columns only.
    // The house-property total as the form holds it: it follows the lenders' amounts only when
    // a lender box is left.
    const DeclaredIncome& i = d.income;
    const double houseIncome = i.houseIncome;
    qint64 recordId = 0;
    // The row is created with its keys only when missing, so that the update below handles new and
    // existing records alike.
    if (const auto r = db.row(QStringLiteral("SELECT ID FROM FORM16 WHERE FY_ID = ? AND EMP_ID = ? ORDER BY ID"), {ctx.fyId, d.empId}))
        recordId = r->value(0).toLongLong();
    else
        recordId = db.insert(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID) VALUES (?, ?)"), {ctx.fyId, d.empId});
    db.exec(QStringLiteral("UPDATE FORM16 SET OTHER_INCOME_HEAD = ?, OTHER_INCOME = ?, HOUSE_INCOME = ?, HOUSE_INCOME1 = ?, HOUSE_INCOME2 = ?, "
                           "HOUSE_INCOME3 = ?, HOUSE_INCOME4 = ?, LANDLORD_NAME1 = ?, LANDLORD_NAME2 = ?, LANDLORD_NAME3 = ?, LANDLORD_NAME4 = ?, "
                           "LANDLORD_PAN1 = ?, LANDLORD_PAN2 = ?, LANDLORD_PAN3 = ?, LANDLORD_PAN4 = ?, EX_INCOME = ?, EX_EXEMPTION = ?, "
                           "EX_TAXABLE = ?, EX_TAX_PAID = ?, EX_PF = ?, EX_TDS_BONUS = ?, EX_HRA = ?, EX_PTAX = ?, PRV_EMPYN = ?, TAX_EMPLR = ? "
                           "WHERE ID = ?"),
            {text(i.otherIncomeHead), i.otherIncome, houseIncome, i.lenderAmount[0], i.lenderAmount[1], i.lenderAmount[2], i.lenderAmount[3],
             text(i.lenderName[0].trimmed()), text(i.lenderName[1].trimmed()), text(i.lenderName[2].trimmed()),
             text(i.lenderName[3].trimmed()), text(i.lenderPan[0].trimmed().toUpper()), text(i.lenderPan[1].trimmed().toUpper()),
             text(i.lenderPan[2].trimmed().toUpper()), text(i.lenderPan[3].trimmed().toUpper()), i.exIncome, i.exExemption, i.exTaxable, i.exTaxPaid, i.exPf, i.exTdsBonus, i.exHra,
             i.exPtax, i.prvEmpYN ? 1 : 0, i.taxEmplr, recordId});
    // An unset regime leaves the stored one as it is, which matters because readDeclaration does
    // not fill it in.
    if (d.regime)
        db.exec(QStringLiteral("UPDATE FORM16 SET TAX_REGIME = ? WHERE ID = ?"), {regimeText(*d.regime), recordId});

    // RENT: one row per month of the year; the computed HRA figures stay.
    for (const RentMonth& m : d.rent) {
        // Compares whole dates, so a month must be given as its first day. A date such as the
        // 15th, or a month of another year, is passed over without a message.
        if (std::find(months.begin(), months.end(), m.month) == months.end())
            continue;
        // These four values fill the first four placeholders of both statements below, and the
        // keys are appended after them. A change in their order must be made in the update and in
        // the insert.
        const db::Params values{m.amount, text(m.cityType), text(m.landlordName), text(m.landlordPan.trimmed().toUpper())};
        if (const auto r = db.row(QStringLiteral("SELECT ID FROM RENT WHERE FY_ID = ? AND EMP_ID = ? AND MONTH = ? ORDER BY ID"),
                                  {ctx.fyId, d.empId, m.month}))
            db.exec(QStringLiteral("UPDATE RENT SET AMOUNT = ?, CITY_TYPE = ?, LANDLORD_NAME = ?, LANDLORD_PAN = ? WHERE ID = ?"),
                    values + db::Params{r->value(0)});
        else
            db.exec(QStringLiteral("INSERT INTO RENT (AMOUNT, CITY_TYPE, LANDLORD_NAME, LANDLORD_PAN, FY_ID, EMP_ID, MONTH, UPDATEYN) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, 1)"),
                    values + db::Params{ctx.fyId, d.empId, m.month});
    }

    // SAVING: one row per head of the year; rows of other heads of the employee and year go.
    db.exec(QStringLiteral("UPDATE SAVING SET UPDATEYN = 0 WHERE FY_ID = ? AND EMP_ID = ?"), {ctx.fyId, d.empId});
    // The rows of the employee were just marked 0, and each head written here sets its row back to
    // 1; what is still 0 is deleted after the loop. An empty list of heads therefore clears the
    // employee's savings for the year.
    for (HeadAmount a : d.heads) {
        // A head that is not found for this year is not written, so an existing row for it stays
        // marked 0 and goes with the others.
        if (!readHead(db, ctx.fyId, a.head.id))
            continue;
        // An 80D to 80U head is stored as its grid holds it: the deductible is worked out when the
        // operator changes the row, so a row left alone keeps its figures.
        const bool chapter80D = pageOf(a.head.section) == Page::Chapter80D;
        // With duplicate rows for a head only one is updated and marked; the others remain 0 and
        // are deleted, which leaves one row per head.
        if (const auto r = db.row(QStringLiteral("SELECT ID FROM SAVING WHERE FY_ID = ? AND EMP_ID = ? AND INVEST_ID = ? ORDER BY ID"),
                                  {ctx.fyId, d.empId, a.head.id})) {
            if (chapter80D)
                db.exec(QStringLiteral("UPDATE SAVING SET AMOUNT = ?, GAMOUNT = ?, DAMOUNT = ?, UPDATEYN = 1 WHERE ID = ?"),
                        {a.amount, a.gross, a.qualifying, r->value(0)});
            else
                db.exec(QStringLiteral("UPDATE SAVING SET AMOUNT = ?, UPDATEYN = 1 WHERE ID = ?"), {a.amount, r->value(0)});
        } else {
            // Gross and qualifying amounts belong to the 80D page only. A new row of another page
            // gets 0 for both, while the update above leaves whatever such a row already holds.
            db.exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT, GAMOUNT, DAMOUNT, UPDATEYN) VALUES (?, ?, ?, ?, ?, ?, 1)"),
                    {ctx.fyId, d.empId, a.head.id, a.amount, chapter80D ? a.gross : 0.0, chapter80D ? a.qualifying : 0.0});
        }
    }
    db.exec(QStringLiteral("DELETE FROM SAVING WHERE FY_ID = ? AND EMP_ID = ? AND UPDATEYN = 0"), {ctx.fyId, d.empId});

    // FORM12BA: lines 1 to 19.
    for (const PerkLine& p : d.perks) {
        // Only numbers 1 to 19 are read back by readDeclaration, so a line outside that range
        // would be stored without ever being shown.
        if (p.srno < 1 || p.srno > 19)
            continue;
        // The taxable amount is taken from value and recovery, so a stale p.taxable in the
        // declaration has no effect.
        const db::Params values{text(p.head), p.value, p.recovered, perkTaxable(p.value, p.recovered)};
        if (const auto r = db.row(QStringLiteral("SELECT ID FROM FORM12BA WHERE FY_ID = ? AND EMP_ID = ? AND SRNO = ? ORDER BY ID"),
                                  {ctx.fyId, d.empId, p.srno}))
            db.exec(QStringLiteral("UPDATE FORM12BA SET HEAD = ?, GAMOUNT = ?, EAMOUNT = ?, TAMOUNT = ? WHERE ID = ?"), values + db::Params{r->value(0)});
        else
            db.exec(QStringLiteral("INSERT INTO FORM12BA (HEAD, GAMOUNT, EAMOUNT, TAMOUNT, FY_ID, EMP_ID, SRNO) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    values + db::Params{ctx.fyId, d.empId, p.srno});
    }
    tx.commit();
    return {};
}

} // namespace zorv::tax::savings

namespace zorv::tax::savings {

// Copies rent and savings of the previous year's database into the context's year and reports the
// rows copied. Each half is refused as a whole when the year already has a row of its kind, even
// one of an employee outside the operator's locations, so a second run adds nothing to a filled
// half.
CarryOverResult carryOverDeclarations(const payroll::PayrollContext& ctx, const db::Database& previous)
{
    const db::Database& db = ctx.db;
    CarryOverResult out;
    // The two years' ids need not agree: employees are matched by code, investment heads by
    // name and section (this year's heads first).
    const auto key = [](const QString& text) { return text.trimmed().toUpper(); };
    // With a code used twice, the allowed employee with the lowest EMP_ID is taken. Leaving out
    // the other locations here is what keeps their employees out of both copies below.
    QHash<QString, int> here;   // code -> employee of an allotted location
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, LOCATION FROM EMP ORDER BY EMP_ID")))
        if (ctx.locationAllowed(r.value(2).toInt()) && !here.contains(key(r.value(1).toString())))
            here.insert(key(r.value(1).toString()), r.value(0).toInt());
    QHash<int, int> employees;   // previous id -> this year's
    for (const QSqlRecord& r : previous.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE FROM EMP")))
        if (const auto it = here.constFind(key(r.value(1).toString())); it != here.cend())
            employees.insert(r.value(0).toInt(), *it);
    QHash<QString, int> headsHere;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, INVESTH, SECTION, FY_ID FROM INVESTH ORDER BY ID"))) {
        // The separator keeps name and section apart; without it, AB with section C and A with
        // section BC would give the same key.
        const QString k = key(r.value(1).toString()) + QLatin1Char('|') + key(r.value(2).toString());
        // The first head with a key is taken, and after that only one of this year replaces it. If
        // IDs 3, 7 and 9 share a key and only 7 is of this year, 3 goes in, 7 replaces it and 9 is
        // ignored.
        if (!headsHere.contains(k) || r.value(3).toInt() == ctx.fyId)
            headsHere.insert(k, r.value(0).toInt());
    }
    QHash<int, int> heads;   // previous id -> this year's
    for (const QSqlRecord& r : previous.rows(QStringLiteral("SELECT ID, INVESTH, SECTION FROM INVESTH")))
        if (const auto it = headsHere.constFind(key(r.value(1).toString()) + QLatin1Char('|') + key(r.value(2).toString()));
            it != headsHere.cend())
            heads.insert(r.value(0).toInt(), *it);

    // The two halves stand alone: rent copied stays when the savings then fail.
    db::Transaction rentTx(db);
    out.rentRefused = db.row(QStringLiteral("SELECT ID FROM RENT WHERE FY_ID = ?"), {ctx.fyId}).has_value();
    if (!out.rentRefused) {
        for (const QSqlRecord& r : previous.rows(QStringLiteral("SELECT EMP_ID, MONTH, AMOUNT, CITY_TYPE FROM RENT ORDER BY EMP_ID, MONTH, ID"))) {
            const auto emp = employees.constFind(r.value(0).toInt());
            if (emp == employees.cend())
                continue;
            // The month moves on by one year, so April of the previous year becomes April of this
            // one. Landlord name and PAN are not carried over; only the amount and the city type
            // are.
            db.exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (?, ?, ?, ?, ?)"),
                    {ctx.fyId, *emp, r.value(1).toDate().addYears(1), r.value(2).toDouble(), text(r.value(3).toString())});
            ++out.rentRows;
        }
    }
    rentTx.commit();
    db::Transaction savingTx(db);
    out.savingRefused = db.row(QStringLiteral("SELECT ID FROM SAVING WHERE FY_ID = ?"), {ctx.fyId}).has_value();
    if (!out.savingRefused) {
        for (const QSqlRecord& r : previous.rows(QStringLiteral("SELECT EMP_ID, INVEST_ID, GAMOUNT, DAMOUNT, AMOUNT FROM SAVING ORDER BY EMP_ID, INVEST_ID, ID"))) {
            const auto emp = employees.constFind(r.value(0).toInt());
            const auto head = heads.constFind(r.value(1).toInt());
            // Both the employee and the head must have a match in this year. Rows without one are
            // passed over and not counted, so savingRows can be lower than the previous year's row
            // count.
            if (emp == employees.cend() || head == heads.cend())
                continue;
            // The three amounts are copied unchanged; they are not worked out again against this
            // year's limits.
            db.exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, GAMOUNT, DAMOUNT, AMOUNT, UPDATEYN) VALUES (?, ?, ?, ?, ?, ?, 1)"),
                    {ctx.fyId, *emp, *head, r.value(2).toDouble(), r.value(3).toDouble(), r.value(4).toDouble()});
            ++out.savingRows;
        }
    }
    savingTx.commit();
    return out;
}

} // namespace zorv::tax::savings
