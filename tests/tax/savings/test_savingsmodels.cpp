#include "foundation/context/settingnumbers.h"
#include "savingsfixture.h"
#include "tax/savings/savingsmodels.h"


using namespace zorv;
using namespace zorv::test;
using namespace zorv::tax::savings;

namespace {

class SavingsModelsTest : public SavingsFixture {
protected:
    void SetUp() override
    {
        SavingsFixture::SetUp();
        if (IsSkipped())
            return;
        ppf = investHead(kFy26, QStringLiteral("PPF"), QStringLiteral("80C"), 0, 1);
        investHead(kFy26, QStringLiteral("Equity Saving"), QStringLiteral("80CCG"), 0, 2);   // lapsed before 2026
        mediclaim = investHead(kFy26, QStringLiteral("Mediclaim"), QStringLiteral("80D To 80U"), 25000, 1);
        emp = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
        record(emp, kFy26, QStringLiteral("OLD"));
    }
    const SavingsRules rules = SavingsRules::load();
    int ppf = 0, mediclaim = 0, emp = 0;
};

TEST_P(SavingsModelsTest, PagesReadTypedAmountsAndRefuseOthersNamingTheField)
{
    SavingsEntryModel m;
    ASSERT_TRUE(m.load(context(2026), rules, emp));
    EXPECT_TRUE(m.ignoredNote().isEmpty());   // the old regime counts everything

    DeclarationPageModel* p80c = m.page(DeclarationPage::Group80C);
    ASSERT_EQ(p80c->lineCount(), 1);          // the lapsed 80CCG head is not offered
    EXPECT_EQ(p80c->data(p80c->index(0, 2)).toString(), QStringLiteral("80C / 123"));
    int refusals = 0;
    QObject::connect(p80c, &DeclarationPageModel::refused, [&refusals](const QString&) { ++refusals; });
    EXPECT_TRUE(p80c->setData(p80c->index(0, 3), QStringLiteral("1,50,000")));
    EXPECT_EQ(p80c->data(p80c->index(0, 3)).toString(), QStringLiteral("150000"));
    EXPECT_FALSE(p80c->setData(p80c->index(0, 3), QStringLiteral("1000000000")));
    EXPECT_TRUE(p80c->lastRefusal().contains(QStringLiteral("Amount can't be above 999999999.99..."))) << p80c->lastRefusal().toStdString();
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(p80c->data(p80c->index(0, 3)).toString(), QStringLiteral("150000"));   // the cell keeps its value
    // Any other text is the number it begins with.
    const struct {
        const char* typed;
        double amount;
    } typed[] = {{"12abc", 12}, {"-500", -500}, {"1,5", 1}, {"abc", 0}, {"25000.50 Rs", 25000.5}};
    for (const auto& t : typed) {
        EXPECT_TRUE(p80c->setData(p80c->index(0, 3), QLatin1String(t.typed))) << t.typed;
        EXPECT_DOUBLE_EQ(m.declaration().heads[0].amount, t.amount) << t.typed;
    }
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(p80c->setData(p80c->index(0, 3), QStringLiteral("1,50,000")));
    EXPECT_FALSE(p80c->flags(p80c->index(0, 1)) & Qt::ItemIsEditable);

    DeclarationPageModel* p80d = m.page(DeclarationPage::Chapter80D);
    ASSERT_EQ(p80d->lineCount(), 1);
    // A gross amount worked out against the head's limit of 25,000: what the working writes shows,
    // "0" included.
    const struct {
        const char* gross;
        const char* qualifying;
        const char* deductible;
    } limited[] = {{"10000", "25000", "10000"}, {"0", "0", "0"}, {"", "0", "0"}, {"30,000", "25000", "25000"}};
    for (const auto& k : limited) {
        SCOPED_TRACE(k.gross);
        EXPECT_TRUE(p80d->setData(p80d->index(0, 2), QLatin1String(k.gross)));
        EXPECT_EQ(p80d->data(p80d->index(0, 3)).toString(), QLatin1String(k.qualifying));
        EXPECT_EQ(p80d->data(p80d->index(0, 4)).toString(), QLatin1String(k.deductible));
    }

    DeclarationPageModel* rent = m.page(DeclarationPage::Rent);
    ASSERT_EQ(rent->lineCount(), 12);
    EXPECT_EQ(rent->data(rent->index(0, 1)).toString(), QStringLiteral("April-26"));
    // Enter takes the city type as the first letter typed, M or N; anything else is refused and
    // the month keeps its city type.
    const struct {
        const char* typed;
        bool taken;
        const char* kept;
    } cities[] = {{"n", true, "N"}, {"Metro", true, "M"}, {"X", false, "M"}, {"", false, "M"}, {" M", false, "M"}, {"nm", true, "N"}};
    for (const auto& k : cities) {
        SCOPED_TRACE(k.typed);
        ASSERT_TRUE(rent->enterCityType(0, QStringLiteral("M")));
        EXPECT_EQ(rent->enterCityType(0, QLatin1String(k.typed)), k.taken);
        EXPECT_EQ(rent->lastRefusal(), k.taken ? QString() : QStringLiteral("Invalid Value....Only [M]----Metro,[N]----Non-Metro is allowed..."));
        EXPECT_EQ(rent->data(rent->index(0, 3)).toString(), QLatin1String(k.kept));
    }
    // Written any other way (an arrow key), the text goes into the month as typed, unchecked.
    for (const char* typed : {" x", "metro"}) {
        EXPECT_TRUE(rent->setData(rent->index(0, 3), QLatin1String(typed))) << typed;
        EXPECT_TRUE(rent->lastRefusal().isEmpty());
        EXPECT_EQ(rent->data(rent->index(0, 3)).toString(), QLatin1String(typed));
    }
    ASSERT_TRUE(rent->enterCityType(0, QStringLiteral("M")));
    EXPECT_FALSE(rent->setData(rent->index(0, 5), QStringLiteral("ABC")));
    EXPECT_TRUE(rent->setData(rent->index(0, 5), QStringLiteral("abcpe1234f")));
    EXPECT_EQ(rent->data(rent->index(0, 5)).toString(), QStringLiteral("ABCPE1234F"));
    EXPECT_TRUE(rent->setData(rent->index(0, 2), QStringLiteral("12,000")));
    // A landlord's name is kept as typed, blanks included.
    EXPECT_TRUE(rent->setData(rent->index(0, 4), QStringLiteral("Ravi Kumar ")));
    EXPECT_TRUE(rent->setData(rent->index(1, 4), QStringLiteral("   ")));
    EXPECT_EQ(rent->data(rent->index(0, 4)).toString(), QStringLiteral("Ravi Kumar "));

    // A head without a limit deducts the lesser of the gross and the qualifying amount typed; with
    // nothing typed as qualifying, "0".
    investHead(kFy26, QStringLiteral("Donation"), QStringLiteral("80D To 80U"), 0, 2);
    SavingsEntryModel unlimited;
    ASSERT_TRUE(unlimited.load(context(2026), rules, emp));
    DeclarationPageModel* d80 = unlimited.page(DeclarationPage::Chapter80D);
    ASSERT_EQ(d80->lineCount(), 2);
    ASSERT_EQ(d80->data(d80->index(1, 1)).toString(), QStringLiteral("Donation"));
    EXPECT_TRUE(d80->data(d80->index(1, 4)).toString().isEmpty());   // nothing stored: empty
    EXPECT_TRUE(d80->setData(d80->index(1, 2), QStringLiteral("8000")));
    EXPECT_TRUE(d80->data(d80->index(1, 3)).toString().isEmpty());
    EXPECT_EQ(d80->data(d80->index(1, 4)).toString(), QStringLiteral("0"));
    for (const auto& [qualifying, deductible] : {std::pair{"6000", "6000"}, std::pair{"9000", "8000"}}) {
        EXPECT_TRUE(d80->setData(d80->index(1, 3), QLatin1String(qualifying)));
        EXPECT_EQ(d80->data(d80->index(1, 4)).toString(), QLatin1String(deductible)) << qualifying;
    }

    DeclarationPageModel* perks = m.page(DeclarationPage::Form12BA);
    EXPECT_TRUE(perks->setData(perks->index(0, 2), QStringLiteral("5000")));
    EXPECT_TRUE(perks->setData(perks->index(0, 3), QStringLiteral("7000")));
    EXPECT_EQ(perks->data(perks->index(0, 4)).toString(), QString());   // never below 0

    EXPECT_TRUE(m.lenderAmountLeft(SavingsEntryModel::Field::LenderAmount1, QStringLiteral("-1,50,000")).isEmpty());
    EXPECT_TRUE(m.lenderAmountLeft(SavingsEntryModel::Field::LenderAmount2, QStringLiteral("-50000")).isEmpty());
    EXPECT_DOUBLE_EQ(m.declaration().income.houseIncome, -200000);
    // Every amount of the income page takes its sign (a loss is -10000) and is the number its
    // text begins with; only a figure beyond the amount limit is refused by name.
    EXPECT_TRUE(m.setField(SavingsEntryModel::Field::OtherIncome, QStringLiteral("-5 loss")).isEmpty());
    EXPECT_DOUBLE_EQ(m.declaration().income.otherIncome, -5);
    EXPECT_EQ(m.setField(SavingsEntryModel::Field::OtherIncome, QStringLiteral("-1000000000")),
              QStringLiteral("Income From Other Sources can't be below -999999999.99..."));
    EXPECT_DOUBLE_EQ(m.declaration().income.otherIncome, -5);
    EXPECT_TRUE(m.setField(SavingsEntryModel::Field::OtherIncome, QStringLiteral("-10,000")).isEmpty());
    EXPECT_DOUBLE_EQ(m.declaration().income.otherIncome, -10000);
    EXPECT_TRUE(m.setField(SavingsEntryModel::Field::ExPtax, QStringLiteral("-200")).isEmpty());
    EXPECT_TRUE(m.setField(SavingsEntryModel::Field::LenderPan1, QStringLiteral("XYZ")).contains(QStringLiteral("Lender PAN No")));
    EXPECT_TRUE(m.setField(SavingsEntryModel::Field::ExIncome, QStringLiteral("5,00,000")).isEmpty());
    EXPECT_TRUE(m.setField(SavingsEntryModel::Field::ExExemption, QStringLiteral("100000")).isEmpty());
    m.calculateExTaxable();
    EXPECT_EQ(m.fieldText(SavingsEntryModel::Field::ExTaxable), QStringLiteral("400000"));

    const DeclarationResult r = m.save(true);
    ASSERT_EQ(r.status, DeclarationStatus::Done) << r.messages.join(QLatin1Char(' ')).toStdString();
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM SAVING WHERE EMP_ID = ? AND INVEST_ID = ?"), {emp, ppf}), 150000);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM SAVING WHERE EMP_ID = ? AND INVEST_ID = ?"), {emp, mediclaim}), 25000);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT HOUSE_INCOME FROM FORM16 WHERE EMP_ID = ?"), {emp}), -200000);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT EX_TAXABLE FROM FORM16 WHERE EMP_ID = ?"), {emp}), 400000);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT OTHER_INCOME FROM FORM16 WHERE EMP_ID = ?"), {emp}), -10000);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT EX_PTAX FROM FORM16 WHERE EMP_ID = ?"), {emp}), -200);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM RENT WHERE EMP_ID = ? AND MONTH = ?"), {emp, QDate(2026, 4, 1)}), 12000);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT LANDLORD_NAME FROM RENT WHERE EMP_ID = ? AND MONTH = ?"), {emp, QDate(2026, 4, 1)}).toString(),
              QStringLiteral("Ravi Kumar "));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT LANDLORD_NAME FROM RENT WHERE EMP_ID = ? AND MONTH = ?"), {emp, QDate(2026, 5, 1)}).toString(),
              QStringLiteral("   "));
}

// The grids list their heads in the order the heads were made (not by sequence number) under the
// captions of the form; the limit of an 80D to 80U head is not a column of its own.
TEST_P(SavingsModelsTest, GridsListHeadsInTheOrderTheyWereMade)
{
    investHead(kFy26, QStringLiteral("NSC"), QStringLiteral("80C"), 0, 0);
    SavingsEntryModel m;
    ASSERT_TRUE(m.load(context(2026), rules, emp));
    DeclarationPageModel* p80c = m.page(DeclarationPage::Group80C);
    ASSERT_EQ(p80c->lineCount(), 2);
    EXPECT_EQ(p80c->data(p80c->index(0, 1)).toString(), QStringLiteral("PPF"));
    EXPECT_EQ(p80c->data(p80c->index(1, 1)).toString(), QStringLiteral("NSC"));
    EXPECT_EQ(p80c->data(p80c->index(1, 0)).toString(), QStringLiteral("02"));
    EXPECT_EQ(p80c->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Head"));
    DeclarationPageModel* p80d = m.page(DeclarationPage::Chapter80D);
    EXPECT_EQ(p80d->columnCount(), 5);
    const QStringList captions{QStringLiteral("SNo."), QStringLiteral("Head"), QStringLiteral("Gross"), QStringLiteral("Qualifying"),
                               QStringLiteral("Deductible")};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(p80d->headerData(c, Qt::Horizontal).toString(), captions[c]);
}

// The head grids are filled with blank rows up to thirteen rows and end in one more; the rent and
// perquisite grids end in one blank row. A blank row holds nothing and cannot be typed into.
TEST_P(SavingsModelsTest, GridsEndInBlankRows)
{
    const struct {
        int heads;   // 80C heads of the year
        int rows;
    } cases[] = {{1, 14}, {5, 14}, {13, 14}, {20, 21}};
    int made = 1;   // PPF of the fixture
    for (const auto& k : cases) {
        SCOPED_TRACE(k.heads);
        for (; made < k.heads; ++made)
            investHead(kFy26, QStringLiteral("Head %1").arg(made), QStringLiteral("80C"), 0, 1);
        SavingsEntryModel m;
        ASSERT_TRUE(m.load(context(2026), rules, emp));
        DeclarationPageModel* p80c = m.page(DeclarationPage::Group80C);
        ASSERT_EQ(p80c->lineCount(), k.heads);
        EXPECT_EQ(p80c->rowCount(), k.rows);
        const QModelIndex blank = p80c->index(k.heads, 3);
        EXPECT_EQ(p80c->data(blank).toString(), QString());
        EXPECT_EQ(p80c->data(p80c->index(k.heads, 0)).toString(), QString());
        EXPECT_FALSE(p80c->flags(blank) & Qt::ItemIsEditable);
        EXPECT_FALSE(p80c->setData(blank, QStringLiteral("100")));
        EXPECT_EQ(m.page(DeclarationPage::Rent)->rowCount(), 13);
        EXPECT_EQ(m.page(DeclarationPage::Form12BA)->rowCount(), 20);
    }
}

// A month whose stored rent is 0 shows "0"; a month without a row, and a perquisite of 0, show nothing.
TEST_P(SavingsModelsTest, AStoredRentOfZeroShowsZero)
{
    db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE, UPDATEYN) VALUES (?, ?, ?, 0, 'N', 1)"),
              {kFy26, emp, QDate(2026, 4, 1)});
    SavingsEntryModel m;
    ASSERT_TRUE(m.load(context(2026), rules, emp));
    DeclarationPageModel* rent = m.page(DeclarationPage::Rent);
    EXPECT_EQ(rent->data(rent->index(0, 2)).toString(), QStringLiteral("0"));
    EXPECT_EQ(rent->data(rent->index(0, 3)).toString(), QStringLiteral("N"));
    EXPECT_EQ(rent->data(rent->index(1, 2)).toString(), QString());
    EXPECT_EQ(rent->data(rent->index(1, 3)).toString(), QStringLiteral("M"));   // the employee's own city type
    DeclarationPageModel* perks = m.page(DeclarationPage::Form12BA);
    EXPECT_EQ(perks->data(perks->index(0, 2)).toString(), QString());
}

// A head the employee has a row for shows its stored amounts, 0 as "0"; a head without one shows
// nothing.
TEST_P(SavingsModelsTest, AStoredHeadAmountOfZeroShowsZero)
{
    investHead(kFy26, QStringLiteral("NSC"), QStringLiteral("80C"), 0, 2);
    const int hra = investHead(kFy26, QStringLiteral("HRA Exemption"), QStringLiteral("Section-10"), 0, 1);
    for (const int head : {ppf, mediclaim, hra})
        db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT, GAMOUNT, DAMOUNT, UPDATEYN) VALUES (?, ?, ?, 0, 0, 0, 1)"),
                  {kFy26, emp, head});
    SavingsEntryModel m;
    ASSERT_TRUE(m.load(context(2026), rules, emp));
    DeclarationPageModel* p80c = m.page(DeclarationPage::Group80C);
    ASSERT_EQ(p80c->lineCount(), 2);
    ASSERT_EQ(p80c->data(p80c->index(1, 1)).toString(), QStringLiteral("NSC"));
    EXPECT_EQ(p80c->data(p80c->index(0, 3)).toString(), QStringLiteral("0"));
    EXPECT_EQ(p80c->data(p80c->index(1, 3)).toString(), QString());
    DeclarationPageModel* s10 = m.page(DeclarationPage::Section10);
    ASSERT_EQ(s10->lineCount(), 1);
    EXPECT_EQ(s10->data(s10->index(0, 3)).toString(), QStringLiteral("0"));
    DeclarationPageModel* p80d = m.page(DeclarationPage::Chapter80D);
    ASSERT_EQ(p80d->lineCount(), 1);
    for (int c = 2; c <= 4; ++c)
        EXPECT_EQ(p80d->data(p80d->index(0, c)).toString(), QStringLiteral("0")) << c;
}

TEST_P(SavingsModelsTest, TheHousePropertyLimitOfSetting62RefusesALossBeyondTwoLakh)
{
    const struct {
        const char* setting;
        const char* second;   // the second lender's amount; the first is -1,50,000
        bool refused;
    } cases[] = {
        {"Y", "-50001", true}, {"y ", "-50001", true}, {"Y", "-50000", false},   // exactly -2,00,000 passes
        {"N", "-50001", false}, {"", "-90000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + c.second);
        payroll::PayrollContext ctx = context(2026);
        ctx.settings.setText(Setting::HouseTaxProperty2LakhsLimitValidationRequired, QLatin1String(c.setting));
        db().exec(QStringLiteral("UPDATE FORM16 SET HOUSE_INCOME = 0, HOUSE_INCOME1 = 0, HOUSE_INCOME2 = 0 WHERE EMP_ID = ?"), {emp});
        SavingsEntryModel m;
        ASSERT_TRUE(m.load(ctx, rules, emp));
        ASSERT_TRUE(m.lenderAmountLeft(SavingsEntryModel::Field::LenderAmount1, QStringLiteral("-1,50,000")).isEmpty());
        ASSERT_TRUE(m.lenderAmountLeft(SavingsEntryModel::Field::LenderAmount2, QLatin1String(c.second)).isEmpty());
        EXPECT_EQ(m.houseLimitRefusal(), c.refused ? QStringLiteral("-200000/- is Limit...") : QString());
        const DeclarationResult r = m.save(true);
        if (c.refused) {
            EXPECT_EQ(r.status, DeclarationStatus::Refused);
            EXPECT_EQ(r.messages, QStringList{QStringLiteral("-200000/- is Limit...")});
            EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT HOUSE_INCOME FROM FORM16 WHERE EMP_ID = ?"), {emp}), 0);
        } else {
            EXPECT_EQ(r.status, DeclarationStatus::Done) << r.messages.join(QLatin1Char(' ')).toStdString();
            EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT HOUSE_INCOME FROM FORM16 WHERE EMP_ID = ?"), {emp}),
                             m.declaration().income.houseIncome);
        }
    }
}

// The house-property total follows the lenders only when a lender box is left: a stored total
// without lenders (as the savings import stores it) stays at an untouched save, and taking the
// boxes again at the save does not add the lenders up.
TEST_P(SavingsModelsTest, TheHousePropertyTotalFollowsTheLendersOnlyWhenALenderBoxIsLeft)
{
    db().exec(QStringLiteral("UPDATE FORM16 SET HOUSE_INCOME = -150000, HOUSE_INCOME1 = 0, HOUSE_INCOME2 = 0, HOUSE_INCOME3 = 0, "
                             "HOUSE_INCOME4 = 0 WHERE EMP_ID = ?"),
              {emp});
    SavingsEntryModel m;
    ASSERT_TRUE(m.load(context(2026), rules, emp));
    EXPECT_EQ(m.houseIncomeText(), QStringLiteral("-150000"));
    ASSERT_TRUE(m.setField(SavingsEntryModel::Field::LenderAmount1, QString()).isEmpty());   // the save takes every box
    ASSERT_EQ(m.save(true).status, DeclarationStatus::Done);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT HOUSE_INCOME FROM FORM16 WHERE EMP_ID = ?"), {emp}), -150000);

    // A lender amount taken at the save leaves the total; leaving its box sets the total.
    ASSERT_TRUE(m.setField(SavingsEntryModel::Field::LenderAmount2, QStringLiteral("-20000")).isEmpty());
    EXPECT_EQ(m.houseIncomeText(), QStringLiteral("-150000"));
    ASSERT_TRUE(m.lenderAmountLeft(SavingsEntryModel::Field::LenderAmount2, QStringLiteral("-30000")).isEmpty());
    EXPECT_EQ(m.houseIncomeText(), QStringLiteral("-30000"));
    ASSERT_EQ(m.save(true).status, DeclarationStatus::Done);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT HOUSE_INCOME FROM FORM16 WHERE EMP_ID = ?"), {emp}), -30000);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT HOUSE_INCOME2 FROM FORM16 WHERE EMP_ID = ?"), {emp}), -30000);
}

TEST_P(SavingsModelsTest, TheNewRegimeSaysWhatItIgnores)
{
    db().exec(QStringLiteral("UPDATE FORM16 SET TAX_REGIME = 'NEW' WHERE EMP_ID = ?"), {emp});
    SavingsEntryModel m;
    ASSERT_TRUE(m.load(context(2026), rules, emp));
    EXPECT_EQ(m.regime(), tax::Regime::New);
    EXPECT_TRUE(m.ignoredNote().contains(QStringLiteral("Chapter VI-A")));
    DeclarationPageModel* p80c = m.page(DeclarationPage::Group80C);
    EXPECT_TRUE(p80c->data(p80c->index(0, 3), Qt::ToolTipRole).toString().contains(QStringLiteral("NEW")));
    DeclarationPageModel* rent = m.page(DeclarationPage::Rent);
    EXPECT_TRUE(rent->data(rent->index(0, 2), Qt::ToolTipRole).toString().contains(QStringLiteral("NEW")));
}

TEST_P(SavingsModelsTest, ListsEveryEmployeeOfTheUsersLocationsByCode)
{
    employee(QStringLiteral("Bina Shah"), QDate(1990, 1, 1), QDate(2020, 1, 1), {}, 7);
    // Left before the year began: listed all the same, and his declarations open.
    const int chetan = employee(QStringLiteral("Chetan Das"), QDate(1990, 1, 1), QDate(2020, 1, 1), QDate(2025, 3, 31));
    // Codes order the list, not names.
    const int zoya = employee(QStringLiteral("Zoya Ali"), QDate(1990, 1, 1));
    db().exec(QStringLiteral("UPDATE EMP SET EMP_CODE = 'A001' WHERE EMP_ID = ?"), {zoya});
    const qint64 clerk = db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, SRNO) VALUES ('DESIG', 'Clerk', 1)"), {});
    db().exec(QStringLiteral("UPDATE EMP SET DESIG = ?, FATHER = 'Ramesh' WHERE EMP_ID = ?"), {clerk, emp});
    payroll::PayrollContext c = context(2026);
    c.userLocations = {1};
    SavingsEmployeeListModel list;
    list.load(c);
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.rowAt(0)->id, zoya);
    EXPECT_EQ(list.rowAt(1)->id, emp);
    EXPECT_EQ(list.rowAt(2)->id, chetan);
    QStringList captions, asha;
    for (int col = 0; col < list.columnCount(); ++col) {
        captions << list.headerData(col, Qt::Horizontal).toString();
        asha << list.data(list.index(1, col)).toString();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Emp Name"), QStringLiteral("Emp. Code"), QStringLiteral("Father Name"), QStringLiteral("Designation")}));
    EXPECT_EQ(asha, (QStringList{QStringLiteral("Asha Rao"), QStringLiteral("Asha Rao"), QStringLiteral("Ramesh"), QStringLiteral("Clerk")}));
    // No designation: an empty cell.
    EXPECT_EQ(list.data(list.index(2, SavingsEmployeeListModel::Designation)).toString(), QString());
    EXPECT_EQ(list.rowOfName(QStringLiteral(" asha rao ")), 1);
    EXPECT_EQ(list.rowOfName(QStringLiteral("Bina Shah")), -1);
    EXPECT_EQ(list.rowOfId(chetan), 2);
    SavingsEntryModel m;
    EXPECT_TRUE(m.load(c, rules, chetan));
    const int bina = db().scalar(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_NAME = 'Bina Shah'")).toInt();
    EXPECT_FALSE(m.load(c, rules, bina));
    // Without allotted locations every employee is listed.
    list.load(context(2026));
    EXPECT_EQ(list.rowCount(), 4);

    InvestHeadListModel heads;
    heads.load(db(), kFy26, rules.limits(QDate(2026, 4, 1), tax::Regime::Old, {}));
    ASSERT_EQ(heads.headCount(), 3);
    // Find relocates a head by its name as written: case and blanks count.
    EXPECT_EQ(heads.rowOfName(QStringLiteral("ppf")), -1);
    EXPECT_EQ(heads.rowOfName(QStringLiteral(" PPF")), -1);
    const int row = heads.rowOfName(QStringLiteral("PPF"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(heads.data(heads.index(row, InvestHeadListModel::Section)).toString(), QStringLiteral("80C / 123"));
    db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT) VALUES (?, ?, ?, 0)"), {kFy26, emp, ppf});
    EXPECT_EQ(heads.remove(row).message, QStringLiteral("Transaction Found In Table : SAVING"));
    EXPECT_TRUE(heads.remove(heads.rowOfName(QStringLiteral("Mediclaim"))).ok);
    EXPECT_EQ(heads.headCount(), 2);
}

// The heads list shows 21 rows a page: 22 heads make two pages, the second with one head and
// twenty blank rows, numbered on in the whole list; a year without heads shows "0 Record" and 21
// blank rows; deleting the only head of the last page shows the new last page.
TEST_P(SavingsModelsTest, HeadsListPagesOf21Rows)
{
    db().exec(QStringLiteral("DELETE FROM INVESTH WHERE FY_ID = ?"), {kFy26});
    InvestHeadListModel heads;
    heads.load(db(), kFy26, std::nullopt);
    EXPECT_EQ(heads.countText(), QStringLiteral("0 Record"));
    EXPECT_EQ(heads.rowCount(), 21);
    EXPECT_EQ(heads.pageCount(), 0);
    EXPECT_EQ(heads.headAt(0), nullptr);
    for (int i = 1; i <= 22; ++i)
        db().exec(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, SRNO, MAX_LIMIT) VALUES (?, ?, '80C', ?, 0)"),
                  {kFy26, QStringLiteral("Head %1").arg(i, 2, 10, QLatin1Char('0')), i});
    heads.load(db(), kFy26, std::nullopt);
    EXPECT_EQ(heads.countText(), QStringLiteral("22 Record(s)"));
    EXPECT_EQ(heads.pageCount(), 2);
    EXPECT_EQ(heads.page(), 1);
    EXPECT_EQ(heads.data(heads.index(0, InvestHeadListModel::SNo)).toString(), QStringLiteral("01"));
    EXPECT_EQ(heads.data(heads.index(20, InvestHeadListModel::Head)).toString(), QStringLiteral("Head 21"));
    EXPECT_EQ(heads.rowOfName(QStringLiteral("Head 22")), -1); // only the page shown is searched
    EXPECT_FALSE(heads.setPage(3));
    ASSERT_TRUE(heads.setPage(2));
    EXPECT_EQ(heads.rowCount(), 21);
    EXPECT_EQ(heads.data(heads.index(0, InvestHeadListModel::SNo)).toString(), QStringLiteral("22"));
    EXPECT_EQ(heads.data(heads.index(0, InvestHeadListModel::Head)).toString(), QStringLiteral("Head 22"));
    for (int row = 1; row < 21; ++row) {
        EXPECT_EQ(heads.headAt(row), nullptr) << row;
        EXPECT_FALSE(heads.data(heads.index(row, InvestHeadListModel::Head)).isValid()) << row;
    }
    EXPECT_EQ(heads.rowOfName(QStringLiteral("Head 22")), 0);
    QStringList captions;
    for (int col = 0; col < heads.columnCount(); ++col)
        captions << heads.headerData(col, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("SNo."), QStringLiteral("Head"), QStringLiteral("Section"),
                                     QStringLiteral("Maximum Limit"), QStringLiteral("Deduction Head Contribution"),
                                     QStringLiteral("Print Sequence"), QStringLiteral("ID")}));
    // The only head of page 2 deleted: the list reloads on the new last page, page 1.
    EXPECT_TRUE(heads.remove(0).ok);
    EXPECT_EQ(heads.pageCount(), 1);
    EXPECT_EQ(heads.page(), 1);
    EXPECT_EQ(heads.data(heads.index(0, InvestHeadListModel::Head)).toString(), QStringLiteral("Head 01"));
}

ZORV_INSTANTIATE_BACKENDS(SavingsModelsTest);

} // namespace
