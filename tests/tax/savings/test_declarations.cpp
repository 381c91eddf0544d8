#include "savingsfixture.h"
#include "tax/savings/savingslimits.h"
#include "tax/savings/savingsmodels.h"

using namespace zorv;
using namespace zorv::test;
using namespace zorv::tax::savings;

namespace {

class DeclarationsTest : public SavingsFixture {
protected:
    void SetUp() override
    {
        SavingsFixture::SetUp();
        if (IsSkipped())
            return;
        ppf = investHead(kFy26, QStringLiteral("PPF"), QStringLiteral("80C"), 0, 1);
        mediclaim = investHead(kFy26, QStringLiteral("Mediclaim"), QStringLiteral("80D To 80U"), 25000, 1);
        donation = investHead(kFy26, QStringLiteral("Donation"), QStringLiteral("80D To 80U"), 0, 2);
        lta = investHead(kFy26, QStringLiteral("Leave Travel"), QStringLiteral("Section-10"), 0, 1);
        emp = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    }
    Declaration read(int fyYear = 2026, int who = 0)
    {
        const auto d = readDeclaration(context(fyYear), who ? who : emp);
        EXPECT_TRUE(d.has_value());
        return d.value_or(Declaration{});
    }
    DeclarationResult save(const Declaration& d, int fyYear = 2026, bool mayEdit = true)
    {
        return saveDeclaration(context(fyYear), d, mayEdit, 100000);
    }
    int ppf = 0, mediclaim = 0, donation = 0, lta = 0, emp = 0;
};

TEST_P(DeclarationsTest, SaveAndReadBack)
{
    Declaration d = read();
    ASSERT_EQ(d.heads.size(), 4u);
    ASSERT_EQ(d.rent.size(), 12u);
    EXPECT_EQ(d.rent.front().month, QDate(2026, 4, 1));
    EXPECT_EQ(d.rent.back().month, QDate(2027, 3, 1));
    EXPECT_EQ(d.rent.front().cityType, QStringLiteral("M"));   // the employee's own city type
    ASSERT_EQ(d.perks.size(), 19u);
    EXPECT_EQ(d.perks[1].head, QStringLiteral("Cars/Other Automative"));
    EXPECT_FALSE(d.hasRecord);

    headNamed(d, QStringLiteral("PPF")).amount = 150000;
    headNamed(d, QStringLiteral("Mediclaim")).gross = 30000;    // limit 25000: qualifying and deduction 25000
    headNamed(d, QStringLiteral("Donation")).gross = 8000;
    headNamed(d, QStringLiteral("Donation")).qualifying = 6000;
    derive80D(headNamed(d, QStringLiteral("Mediclaim")));        // as the grid works out a changed row
    derive80D(headNamed(d, QStringLiteral("Donation")));
    for (RentMonth& m : d.rent) {
        m.amount = 12000;
        m.landlordName = QStringLiteral("Ravi Kumar");
        m.landlordPan = QStringLiteral("abcpe1234f");
    }
    d.perks[0].value = 5000;
    d.perks[0].recovered = 7000;                                // never a negative taxable amount
    d.income.lenderAmount = {-150000, -50000, 0, 0};
    d.income.houseIncome = -200000;                             // the total the form set on leaving the lender boxes
    d.income.lenderName[0] = QStringLiteral("  State Bank  ");
    d.income.lenderPan[0] = QStringLiteral("AAACS1234K");
    d.income.exIncome = 500000;
    d.income.exExemption = 100000;
    d.income.exTaxable = 400000;
    d.income.prvEmpYN = true;
    const DeclarationResult r = save(d);
    ASSERT_EQ(r.status, DeclarationStatus::Done) << r.messages.join(QLatin1Char('\n')).toStdString();

    const Declaration b = read();
    EXPECT_TRUE(b.hasRecord);
    Declaration copy = b;
    EXPECT_DOUBLE_EQ(headNamed(copy, QStringLiteral("PPF")).amount, 150000);
    EXPECT_DOUBLE_EQ(headNamed(copy, QStringLiteral("Mediclaim")).qualifying, 25000);
    EXPECT_DOUBLE_EQ(headNamed(copy, QStringLiteral("Mediclaim")).amount, 25000);
    EXPECT_DOUBLE_EQ(headNamed(copy, QStringLiteral("Donation")).amount, 6000);
    EXPECT_DOUBLE_EQ(b.rent[11].amount, 12000);
    EXPECT_EQ(b.rent[11].landlordPan, QStringLiteral("ABCPE1234F"));
    EXPECT_DOUBLE_EQ(b.perks[0].taxable, 0);
    EXPECT_DOUBLE_EQ(b.income.houseIncome, -200000);
    EXPECT_EQ(b.income.lenderName[0], QStringLiteral("State Bank"));
    EXPECT_DOUBLE_EQ(b.income.exTaxable, 400000);
    EXPECT_TRUE(b.income.prvEmpYN);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING WHERE EMP_ID = ?"), {emp}), 4);   // every head, 0 where nothing was typed
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE EMP_ID = ?"), {emp}), 12);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM12BA WHERE EMP_ID = ?"), {emp}), 19);

    // A second save updates the same rows and adds none; the computed HRA figures stay.
    db().exec(QStringLiteral("UPDATE RENT SET EXEMPT = 777 WHERE EMP_ID = ?"), {emp});
    ASSERT_EQ(save(b).status, DeclarationStatus::Done);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE EMP_ID = ?"), {emp}), 12);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE EMP_ID = ? AND EXEMPT = 777"), {emp}), 12);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE EMP_ID = ?"), {emp}), 1);

    // A stored 80D to 80U row that nobody changes keeps its figures, even after its head's limit moved.
    db().exec(QStringLiteral("UPDATE INVESTH SET MAX_LIMIT = 50000 WHERE ID = ?"), {mediclaim});
    ASSERT_EQ(save(read()).status, DeclarationStatus::Done);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT DAMOUNT FROM SAVING WHERE EMP_ID = ? AND INVEST_ID = ?"), {emp, mediclaim}), 25000);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM SAVING WHERE EMP_ID = ? AND INVEST_ID = ?"), {emp, mediclaim}), 25000);
}

TEST_P(DeclarationsTest, TwoFinancialYearsAreKeptApart)
{
    const int ppf25 = investHead(kFy25, QStringLiteral("PPF"), QStringLiteral("80C"));
    Declaration d25 = read(2025);
    ASSERT_EQ(d25.heads.size(), 1u);
    d25.heads[0].amount = 40000;
    d25.rent[0].amount = 9000;
    ASSERT_EQ(save(d25, 2025).status, DeclarationStatus::Done);

    Declaration d26 = read(2026);
    EXPECT_DOUBLE_EQ(headNamed(d26, QStringLiteral("PPF")).amount, 0);  // last year's amount is not this year's
    EXPECT_DOUBLE_EQ(d26.rent[0].amount, 0);
    headNamed(d26, QStringLiteral("PPF")).amount = 70000;
    ASSERT_EQ(save(d26, 2026).status, DeclarationStatus::Done);

    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM SAVING WHERE FY_ID = ? AND INVEST_ID = ?"), {kFy25, ppf25}), 40000);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM SAVING WHERE FY_ID = ? AND INVEST_ID = ?"), {kFy26, ppf}), 70000);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM RENT WHERE FY_ID = ? AND MONTH = ?"), {kFy25, QDate(2025, 4, 1)}), 9000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE FY_ID = ?"), {kFy25}), 12);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE EMP_ID = ?"), {emp}), 2);
    // A declaration read in one year cannot be saved into another.
    EXPECT_EQ(save(d25, 2026).status, DeclarationStatus::Refused);
}

TEST_P(DeclarationsTest, SavingRowsOfHeadsNotOfTheYearGoOthersStay)
{
    const int other = employee(QStringLiteral("Bina Shah"), QDate(1990, 1, 1));
    db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT, UPDATEYN) VALUES (?, ?, 9999, 100, 1)"), {kFy26, emp});
    db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT, UPDATEYN) VALUES (?, ?, 9999, 100, 1)"), {kFy26, other});
    db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT, UPDATEYN) VALUES (?, ?, 9999, 100, 1)"), {kFy25, emp});
    ASSERT_EQ(save(read()).status, DeclarationStatus::Done);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING WHERE INVEST_ID = 9999")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING WHERE INVEST_ID = 9999 AND EMP_ID = ? AND FY_ID = ?"), {emp, kFy26}), 0);
}

// Opening the entry form brings every perquisite line up to date from the year's pay: a line of
// a perquisite with pay takes the pay again, one without keeps what was typed.
TEST_P(DeclarationsTest, OpeningTheEntryFormBringsThePerquisitesUpToDate)
{
    // A salary head linked to the perquisite "Cars/Other Automative" paid 3000 in the year.
    const int car = head("Car Perk", "E", 1, "", 20);
    const int carPerk = db().scalar(QStringLiteral("SELECT ID FROM ALLMST WHERE FIELD_NAME = 'Cars/Other Automative'")).toInt();
    db().exec(QStringLiteral("UPDATE EDPS SET PERK_ID = ? WHERE ID = ?"), {carPerk, car});
    line(emp, QDate(2026, 5, 1), car, 3000);

    Declaration d = read();
    EXPECT_DOUBLE_EQ(d.perks[1].value, 3000);   // proposed from the pay while nothing is stored
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM12BA")), 0);   // reading alone writes nothing

    const SavingsRules rules = SavingsRules::load();
    SavingsEntryModel form;
    ASSERT_TRUE(form.load(context(2026), rules, emp));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM12BA WHERE EMP_ID = ?"), {emp}), int(perquisiteList(db()).size()));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT GAMOUNT FROM FORM12BA WHERE EMP_ID = ? AND SRNO = 2"), {emp}), 3000);

    d = read();
    d.perks[0].value = 500;                     // no pay under "Accommodation"
    d.perks[1].value = 1234;                    // typed over the pay
    ASSERT_EQ(save(d).status, DeclarationStatus::Done);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT GAMOUNT FROM FORM12BA WHERE EMP_ID = ? AND SRNO = 2"), {emp}), 1234);
    ASSERT_TRUE(form.load(context(2026), rules, emp));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT GAMOUNT FROM FORM12BA WHERE EMP_ID = ? AND SRNO = 2"), {emp}), 3000);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT GAMOUNT FROM FORM12BA WHERE EMP_ID = ? AND SRNO = 1"), {emp}), 500);
    EXPECT_DOUBLE_EQ(read().perks[1].value, 3000);
}

TEST_P(DeclarationsTest, ARefusedSaveWritesNothing)
{
    Declaration d = read();
    headNamed(d, QStringLiteral("PPF")).amount = 150000;
    for (int i = 0; i < 12; ++i) {
        d.rent[i].amount = 5000;
        d.rent[i].landlordName = QStringLiteral("Landlord %1").arg(i % 5);
        d.rent[i].landlordPan = QStringLiteral("ABCPE1234F");
    }
    const DeclarationResult r = save(d);
    EXPECT_EQ(r.status, DeclarationStatus::Refused);
    EXPECT_TRUE(r.messages.contains(QStringLiteral("Landlord count should not exceed 4.\nCan't Save")));

    Declaration e = read();
    e.income.lenderPan[2] = QStringLiteral("NOTAPAN");
    EXPECT_EQ(save(e).status, DeclarationStatus::Refused);
    EXPECT_EQ(save(read(), 2026, false).status, DeclarationStatus::NoRight);
    for (const char* t : {"SAVING", "RENT", "FORM12BA", "FORM16"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), 0) << t;
}

// The declarations are the year's: a later month processed, or an earlier one not, does not
// keep them off; only a locked salary month does.
TEST_P(DeclarationsTest, OnlyALockedMonthKeepsTheDeclarationsOff)
{
    const QDate later = context(2026).monthStart.addMonths(2);
    db().execute(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {emp, db::dateParam(later)});
    Declaration d = read();
    headNamed(d, QStringLiteral("PPF")).amount = 1000;
    EXPECT_EQ(save(d).status, DeclarationStatus::Done);
    db().execute(QStringLiteral("INSERT INTO MONTH_LOCK (MONTH_ID, MONTH_NAME, LOCKYN) VALUES (?, 'M', 1)"),
                 {context(2026).monthStart.month()});
    EXPECT_EQ(save(d).status, DeclarationStatus::MonthClosed);
}

// A refused rent names the tab and the month where the operator has to type, not a row number. A
// city type other than M or N is no refusal: the month is saved with it.
TEST_P(DeclarationsTest, ARefusedRentNamesTheTabAndTheMonth)
{
    Declaration d = read();
    for (int i = 0; i < 12; ++i) {
        d.rent[i].amount = 20000;
        d.rent[i].cityType = QStringLiteral("N");
        d.rent[i].landlordName = QStringLiteral("Mr Joshi");
        d.rent[i].landlordPan = QStringLiteral("ABCPE1234F");
    }
    d.rent[9].cityType = QStringLiteral("X");
    d.rent[8].cityType = QStringLiteral("metro ");   // as the grid shows it
    Declaration noPan = d;
    noPan.rent[0].landlordPan.clear();
    const DeclarationResult r = save(noPan);
    EXPECT_EQ(r.status, DeclarationStatus::Refused);
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_TRUE(r.messages[0].contains(QStringLiteral("\"Monthly Rent Paid\""))) << r.messages[0].toStdString();
    EXPECT_TRUE(r.messages[0].contains(QLatin1String("April-26"))) << r.messages[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT")), 0);

    const DeclarationResult saved = save(d);
    EXPECT_EQ(saved.status, DeclarationStatus::Done) << saved.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE AMOUNT = 20000")), 12);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE CITY_TYPE = 'X' AND MONTH = ?"), {d.rent[9].month}), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CITY_TYPE FROM RENT WHERE MONTH = ?"), {d.rent[8].month}).toString(), QStringLiteral("metro "));
}

TEST_P(DeclarationsTest, EmployeesOutsideTheUsersLocationsAreNeitherShownNorSaved)
{
    const int away = employee(QStringLiteral("Chetan Das"), QDate(1990, 1, 1), QDate(2020, 1, 1), {}, 7);
    payroll::PayrollContext c = context(2026);
    c.userLocations = {1};
    EXPECT_TRUE(readDeclaration(c, emp).has_value());
    EXPECT_FALSE(readDeclaration(c, away).has_value());
    Declaration d = read(2026, away);
    EXPECT_EQ(saveDeclaration(c, d, true, 100000).status, DeclarationStatus::NotAllowed);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING")), 0);
}

TEST_P(DeclarationsTest, ADeclarationUnderTheNewRegimeDoesNotChangeItsTax)
{
    record(emp, kFy26, QStringLiteral("NEW"));
    for (int m = 4; m <= 6; ++m)
        month(emp, QDate(2026, m, 1), 50000, 20000, 40000, 10000);
    ASSERT_EQ(run(context(2026), QDate(2026, 6, 1)).status, tax::RunStatus::Done);
    const double before = f16(emp, "TOT_TDS", kFy26);
    const double taxableBefore = f16(emp, "TAXABLE_INCOME", kFy26);
    ASSERT_GT(before, 0);

    Declaration d = read();
    headNamed(d, QStringLiteral("PPF")).amount = 150000;
    headNamed(d, QStringLiteral("Mediclaim")).gross = 25000;
    derive80D(headNamed(d, QStringLiteral("Mediclaim")));
    headNamed(d, QStringLiteral("Leave Travel")).amount = 30000;
    for (RentMonth& m : d.rent) {
        m.amount = 20000;
        m.landlordName = QStringLiteral("Ravi Kumar");
        m.landlordPan = QStringLiteral("ABCPE1234F");
    }
    ASSERT_EQ(save(d).status, DeclarationStatus::Done);
    // The form tells the operator that these declarations do not count under this regime.
    const auto l = SavingsRules::load().limits(QDate(2026, 4, 1), tax::Regime::New, QDate(1980, 5, 10));
    ASSERT_TRUE(l);
    EXPECT_TRUE(regimeIgnoresSection(*l, QStringLiteral("80C")) && regimeIgnoresSection(*l, QStringLiteral("Section-10")) && regimeIgnoresRent(*l));

    ASSERT_EQ(run(context(2026), QDate(2026, 6, 1)).status, tax::RunStatus::Done);
    EXPECT_DOUBLE_EQ(f16(emp, "TOT_TDS", kFy26), before);
    EXPECT_DOUBLE_EQ(f16(emp, "TAXABLE_INCOME", kFy26), taxableBefore);

    // The same declaration under the old regime does lower the taxable income.
    db().exec(QStringLiteral("UPDATE FORM16 SET TAX_REGIME = 'OLD' WHERE EMP_ID = ?"), {emp});
    ASSERT_EQ(run(context(2026), QDate(2026, 6, 1)).status, tax::RunStatus::Done);
    EXPECT_LT(f16(emp, "TAXABLE_INCOME", kFy26), taxableBefore + 75000 - 150000);
}

TEST_P(DeclarationsTest, CarryOverFromThePreviousYearsCompany)
{
    TempCompany previous(backend());
    for (const char* table : {"RENT", "SAVING", "EMP", "INVESTH"})
        previous.db().exec(schema::createTableSql(*schema::findTable(QLatin1String(table)), previous.db().backend()));
    const int away = employee(QStringLiteral("Chetan Das"), QDate(1990, 1, 1), QDate(2020, 1, 1), {}, 7);
    // Last year's ids differ from this year's: employees are known by code, heads by name and section.
    const int oldEmp = 501, oldAway = 502, oldPpf = 77, oldGone = 503;
    const QString addEmp = QStringLiteral("INSERT INTO EMP (EMP_ID, EMP_CODE, EMP_NAME) VALUES (?, ?, ?)");
    previous.db().exec(addEmp, {oldEmp, QStringLiteral("asha rao"), QStringLiteral("Asha Rao")});
    previous.db().exec(addEmp, {oldAway, QStringLiteral("Chetan D"), QStringLiteral("Chetan Das")});
    previous.db().exec(addEmp, {oldGone, QStringLiteral("LEFT1"), QStringLiteral("Left Last Year")});
    previous.db().exec(QStringLiteral("INSERT INTO INVESTH (ID, FY_ID, INVESTH, SECTION) VALUES (?, ?, 'PPF', '80C')"), {oldPpf, kFy25});
    previous.db().exec(QStringLiteral("INSERT INTO INVESTH (ID, FY_ID, INVESTH, SECTION) VALUES (?, ?, ?, '80C')"), {ppf, kFy25, QStringLiteral("NSC")});
    previous.db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE, LANDLORD_NAME, LANDLORD_PAN) "
                                      "VALUES (?, ?, ?, 9000, 'M', 'Ravi', 'ABCPE1234F')"),
                       {kFy25, oldEmp, QDate(2025, 4, 1)});
    previous.db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (?, ?, ?, 7000, 'N')"),
                       {kFy25, oldAway, QDate(2025, 4, 1)});
    previous.db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (?, ?, ?, 6000, 'N')"),
                       {kFy25, oldGone, QDate(2025, 4, 1)});
    previous.db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT, GAMOUNT, DAMOUNT) VALUES (?, ?, ?, 50000, 0, 0)"),
                       {kFy25, oldEmp, oldPpf});
    // A head this year lacks (NSC, whose old id is this year's PPF id) is not carried into another head.
    previous.db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT, GAMOUNT, DAMOUNT) VALUES (?, ?, ?, 30000, 0, 0)"),
                       {kFy25, oldEmp, ppf});
    payroll::PayrollContext c = context(2026);
    c.userLocations = {1};
    // A year that has rent rows keeps them and takes none.
    db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT) VALUES (?, ?, ?, 1)"), {kFy25, emp, QDate(2025, 4, 1)});
    CarryOverResult r = carryOverDeclarations(c, previous.db());
    EXPECT_FALSE(r.rentRefused);    // a row of another year does not count
    EXPECT_EQ(r.rentRows, 1);       // not the employee of another location
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE FY_ID = ? AND EMP_ID = ?"), {kFy26, away}), 0);
    EXPECT_EQ(r.savingRows, 1);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM RENT WHERE FY_ID = ? AND EMP_ID = ? AND MONTH = ?"), {kFy26, emp, QDate(2026, 4, 1)}), 9000);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT LANDLORD_PAN FROM RENT WHERE FY_ID = ? AND EMP_ID = ?"), {kFy26, emp}).toString(), QString());
    // A carried rent row is not marked as entered this year; a saving row is.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE FY_ID = ? AND UPDATEYN <> 0"), {kFy26}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING WHERE FY_ID = ? AND UPDATEYN = 1"), {kFy26}), 1);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM SAVING WHERE FY_ID = ? AND INVEST_ID = ? AND EMP_ID = ?"), {kFy26, ppf, emp}), 50000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING WHERE FY_ID = ?"), {kFy26}), 1);
    r = carryOverDeclarations(c, previous.db());
    EXPECT_TRUE(r.rentRefused && r.savingRefused);
    EXPECT_EQ(r.rentRows + r.savingRows, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE FY_ID = ?"), {kFy26}), 1);
}

// The rent copied stays when the savings half then fails (here: last year's company has no
// savings table).
TEST_P(DeclarationsTest, CarriedRentStaysWhenTheSavingsFail)
{
    TempCompany previous(backend());
    for (const char* table : {"RENT", "EMP", "INVESTH"})
        previous.db().exec(schema::createTableSql(*schema::findTable(QLatin1String(table)), previous.db().backend()));
    previous.db().exec(QStringLiteral("INSERT INTO EMP (EMP_ID, EMP_CODE, EMP_NAME) VALUES (501, 'asha rao', 'Asha Rao')"));
    previous.db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (?, 501, ?, 9000, 'M')"),
                       {kFy25, QDate(2025, 5, 1)});
    payroll::PayrollContext c = context(2026);
    EXPECT_ANY_THROW(carryOverDeclarations(c, previous.db()));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM RENT WHERE FY_ID = ? AND EMP_ID = ? AND MONTH = ?"), {kFy26, emp, QDate(2026, 5, 1)}),
                     9000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING WHERE FY_ID = ?"), {kFy26}), 0);
}

ZORV_INSTANTIATE_BACKENDS(DeclarationsTest);

} // namespace
