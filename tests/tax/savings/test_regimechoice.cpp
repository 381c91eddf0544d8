// The employee's choice of regime from the declaration form to the tax run: the form keeps it on
// the tax record, the run reads it and never writes it back.
#include "savingsfixture.h"
#include "tax/savings/savingsmodels.h"

using namespace zorv;
using namespace zorv::test;
using namespace zorv::tax::savings;

namespace {

class RegimeChoiceTest : public SavingsFixture {
protected:
    void SetUp() override
    {
        SavingsFixture::SetUp();
        if (IsSkipped())
            return;
        investHead(kFy26, QStringLiteral("PPF"), QStringLiteral("80C"), 0, 1);
        investHead(kFy26, QStringLiteral("Mediclaim"), QStringLiteral("80D To 80U"), 25000, 1);
    }

    // A year of 12,00,000 paid in full, April 2026 to March 2027: basic 60,000, HRA 24,000 and
    // special allowance 16,000 a month; professional tax 200 a month and 300 in February.
    int employeeOfTheYear(const QString& name)
    {
        const int emp = employee(name, QDate(1985, 7, 1));
        record(emp, kFy26);   // as the year-end transfer leaves it: no choice made
        for (int m = 0; m < 12; ++m) {
            const QDate month = QDate(2026, 4, 1).addMonths(m);
            this->month(emp, month, 60000, 24000, 16000, 0, 1800, month.month() == 2 ? 300 : 200);
        }
        return emp;
    }

    // Through the declaration form: PPF 1,50,000, a mediclaim premium of 25,000, rent of 25,000
    // a month in a metro, and the regime when one is given.
    void declare(int emp, std::optional<tax::Regime> regime)
    {
        SavingsEntryModel m;
        // Declared in the year's last month: the months before it are processed and closed.
        payroll::PayrollContext march = context(2026);
        march.monthStart = QDate(2027, 3, 1);
        march.monthEnd = QDate(2027, 3, 31);
        ASSERT_TRUE(m.load(march, rules, emp));
        if (regime) {
            ASSERT_TRUE(m.setRegime(*regime).isEmpty());
        }
        DeclarationPageModel* p80c = m.page(DeclarationPage::Group80C);
        ASSERT_EQ(p80c->lineCount(), 1);
        ASSERT_TRUE(p80c->setData(p80c->index(0, 3), QStringLiteral("1,50,000")));
        DeclarationPageModel* p80d = m.page(DeclarationPage::Chapter80D);
        ASSERT_EQ(p80d->lineCount(), 1);
        ASSERT_TRUE(p80d->setData(p80d->index(0, 2), QStringLiteral("25,000")));
        DeclarationPageModel* rent = m.page(DeclarationPage::Rent);
        for (int r = 0; r < rent->lineCount(); ++r) {
            ASSERT_TRUE(rent->setData(rent->index(r, 2), QStringLiteral("25000")));
            ASSERT_TRUE(rent->setData(rent->index(r, 3), QStringLiteral("M")));
            ASSERT_TRUE(rent->setData(rent->index(r, 4), QStringLiteral("R. Kumar")));
            ASSERT_TRUE(rent->setData(rent->index(r, 5), QStringLiteral("AJKPK1111A")));
        }
        const DeclarationResult r = m.save(true);
        ASSERT_EQ(r.status, DeclarationStatus::Done) << r.messages.join(QLatin1Char(' ')).toStdString();
    }
    QString kept(int emp) const
    {
        return db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ? AND FY_ID = ?"), {emp, kFy26}).toString();
    }

    const SavingsRules rules = SavingsRules::load();
};

// Worked by hand from the tables of 2026-27, the whole year paid (report month March 2027).
//   Old regime (the employee opted out): HRA exempt each month is the least of HRA 24,000, rent
//   less 10% of basic 25,000 - 6,000 = 19,000 and half of basic 30,000: 19,000 x 12 = 2,28,000.
//   12,00,000 - 2,28,000 - professional tax 2,500 = 9,69,500; less the standard deduction 50,000:
//   9,19,500; less 80C 1,50,000 and 80D 25,000: taxable 7,44,500. Tax: 5% of 2,50,000 = 12,500
//   and 20% of 2,44,500 = 48,900, 61,400 (no rebate above 5 lakh); cess 4% 2,456; 63,856.
//   New regime (the default): no HRA exemption, professional tax or Chapter VI-A; 12,00,000 less
//   the standard deduction 75,000 = 11,25,000. Tax: 5% of 4,00,000 = 20,000 and 10% of 3,25,000 =
//   32,500, 52,500, all of it rebated up to 12 lakh: 0.
TEST_P(RegimeChoiceTest, AnEmployeeWhoOptedOutIsTaxedUnderTheOldRegime)
{
    const int optedOut = employeeOfTheYear(QStringLiteral("Asha Rao"));
    const int stays = employeeOfTheYear(QStringLiteral("Bala Iyer"));
    declare(optedOut, tax::Regime::Old);
    declare(stays, std::nullopt);
    EXPECT_EQ(kept(optedOut), QStringLiteral("OLD"));
    EXPECT_EQ(kept(stays), QString());

    const tax::RunResult run = this->run(context(2026), QDate(2027, 3, 1));
    ASSERT_EQ(run.status, tax::RunStatus::Done) << run.message.toStdString();
    struct Cell {
        const char* column;
        double old, fresh;
    };
    const Cell cells[] = {
        {"GGROSS_SALARY", 1200000, 1200000}, {"RENT_HRA_EXEMPTION", 228000, 0}, {"EGROSS_SALARY", 228000, 0},
        {"TGROSS_SALARY", 972000, 1200000},  {"PTAX", 2500, 0},                 {"SALARY_INCOME", 969500, 1200000},
        {"STANDARD_DEDUCTION", 50000, 75000}, {"GTI", 919500, 1125000},          {"QFL_80C", 150000, 0},
        {"QFL_80D", 25000, 0},               {"TAXABLE_INCOME", 744500, 1125000}, {"TDS", 61400, 0},
        {"TDS_REBATE", 0, 52500},            {"SC", 0, 0},                       {"CESS", 2456, 0},
        // 61,400 + 2,456 = 63,856, the tax payable rounded to the nearest ten rupees.
        {"TOT_TDS", 63860, 0},               {"BALANCE_TDS", 63860, 0},
    };
    for (const Cell& c : cells) {
        EXPECT_DOUBLE_EQ(f16(optedOut, c.column, kFy26), c.old) << "old regime, " << c.column;
        EXPECT_DOUBLE_EQ(f16(stays, c.column, kFy26), c.fresh) << "new regime, " << c.column;
    }
    // The run read the choices and wrote neither back.
    EXPECT_EQ(kept(optedOut), QStringLiteral("OLD"));
    EXPECT_EQ(kept(stays), QString());

    // A choice changed afterwards is what the next run uses.
    declare(optedOut, tax::Regime::New);
    EXPECT_EQ(kept(optedOut), QStringLiteral("NEW"));
    ASSERT_EQ(this->run(context(2026), QDate(2027, 3, 1)).status, tax::RunStatus::Done);
    EXPECT_DOUBLE_EQ(f16(optedOut, "TAXABLE_INCOME", kFy26), 1125000);
    EXPECT_DOUBLE_EQ(f16(optedOut, "TOT_TDS", kFy26), 0);
}

// The form offers the choice by the year: none before 2020-21, the old regime the default to
// 2022-23, the new one from 2023-24 and in a year whose tables are not yet in the program. What the regime ignores follows the choice at once.
TEST_P(RegimeChoiceTest, TheFormOffersTheChoiceTheYearHas)
{
    struct Case {
        int year;
        bool choice;
        tax::Regime shown;   // with nothing kept
        const char* newName;
    };
    const Case cases[] = {{2019, false, tax::Regime::Old, "New (section 115BAC)"},
                          {2021, true, tax::Regime::Old, "New (section 115BAC)"},
                          {2024, true, tax::Regime::New, "New (section 115BAC)"},
                          {2026, true, tax::Regime::New, "New (section 202)"},
                          // No income-tax table in the program yet: the law's default, the choice open.
                          {2027, true, tax::Regime::New, "New (section 202)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        const int fyId = c.year * 10000 + c.year + 1;
        const int emp = employee(QStringLiteral("Emp %1").arg(c.year), QDate(1985, 7, 1));
        record(emp, fyId);
        SavingsEntryModel m;
        ASSERT_TRUE(m.load(context(c.year), rules, emp));
        EXPECT_EQ(m.offersRegimeChoice(), c.choice);
        EXPECT_EQ(m.regime(), c.shown);
        EXPECT_EQ(m.regimeName(tax::Regime::New), QLatin1String(c.newName));
        EXPECT_EQ(m.regimeName(tax::Regime::Old), QStringLiteral("Old"));
        const tax::Regime other = c.shown == tax::Regime::Old ? tax::Regime::New : tax::Regime::Old;
        const QString refusal = m.setRegime(other);
        if (!c.choice) {
            EXPECT_TRUE(refusal.contains(QStringLiteral("2019-20"))) << refusal.toStdString();
            EXPECT_EQ(m.regime(), tax::Regime::Old);
            ASSERT_EQ(m.save(true).status, DeclarationStatus::Done);
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ?"), {emp}).toString(), QString());
            continue;
        }
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        EXPECT_EQ(m.regime(), other);
        // The new regime ignores Chapter VI-A; the old one ignores nothing.
        EXPECT_EQ(m.ignoredNote().contains(QStringLiteral("Chapter VI-A")), other == tax::Regime::New) << m.ignoredNote().toStdString();
        ASSERT_EQ(m.save(true).status, DeclarationStatus::Done);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ?"), {emp}).toString(), tax::regimeText(other));

        // Opened again, the kept choice shows; saving without touching it keeps it.
        SavingsEntryModel again;
        ASSERT_TRUE(again.load(context(c.year), rules, emp));
        EXPECT_EQ(again.regime(), other);
        ASSERT_EQ(again.save(true).status, DeclarationStatus::Done);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ?"), {emp}).toString(), tax::regimeText(other));
    }
}

ZORV_INSTANTIATE_BACKENDS(RegimeChoiceTest);

} // namespace
