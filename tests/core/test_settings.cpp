#include "coretables.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "foundation/common/statuspanel.h"
#include "core/settings.h"
#include "core/payrollcontextbuilder.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <set>

using namespace zorv;

namespace {

class SettingsTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        test::createCoreTables(db());
        ctx().reset();
        Init_Control_Names();
        ctx().gCompanyDb = db();
        ctx().gCompanyName = QStringLiteral("Acme Works");
        ctx().gFYStart = QDate(2019, 4, 1);
    }
    void TearDown() override
    {
        ctx().reset();
        BackendTest::TearDown();
    }
    void store(const QString& name, const QString& value)
    {
        db().execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('CONTROLS', ?, ?)"),
                     {name, value});
    }
    QString stored(const QString& name)
    {
        return db().scalar(QStringLiteral("SELECT FIELD_VALUE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"),
                           {name}).toString();
    }
};

TEST(SettingsCatalogue, NamesNumbersAndModules)
{
    ctx().reset();
    Init_Control_Names();
    std::set<QString> names;
    for (int n = 0; n < LoginContext::kSettingCount; ++n) {
        EXPECT_FALSE(ctx().settingName(n).isEmpty()) << n;
        EXPECT_FALSE(ctx().gControls[size_t(n)].module.isEmpty()) << n;
        EXPECT_EQ(settingNumberOf(ctx().settingName(n)), n);
        names.insert(ctx().settingName(n));
    }
    EXPECT_EQ(names.size(), size_t(LoginContext::kSettingCount));
    for (int n = LoginContext::kSettingCount; n < LoginContext::kSettingRows; ++n)
        EXPECT_TRUE(ctx().settingName(n).isEmpty());
    EXPECT_EQ(ctx().settingName(Setting::AverageWorkingDay), QStringLiteral("Average Working Day"));
    EXPECT_EQ(ctx().settingName(Setting::SalaryCycleStartDateDDMMYYYY), QStringLiteral("Salary Cycle Start Date (DD/MM/YYYY)"));
    EXPECT_EQ(ctx().gControls[Setting::CompanyCodeToPrintWithEmployeeCode].module, QStringLiteral("Online Plug-in Module"));
    EXPECT_EQ(ctx().gControls[Setting::TransportMealShiftAndOTAreApplied].module, QStringLiteral("TMSOT Module"));
    EXPECT_EQ(ctx().gControls[Setting::PFOnMaximumSalaryBeforeSEP2014].serial, QStringLiteral("7"));
    EXPECT_EQ(ctx().settingName(94), QStringLiteral("Assign Previous Month Joining Days As Arrear Days (Y/N)"));
}

TEST(SettingsReaders, InterpretValues)
{
    ctx().reset();
    struct Case {
        QString value;
        double number;
        bool y, yes, notN;
    } cases[] = {
        {"", 0, false, false, true},          {"12.5%", 12.5, false, false, true}, {" 26 ", 26, false, false, true},
        {"abc", 0, false, false, true},       {"y", 0, true, false, true},         {" Y ", 0, true, false, true},
        {"yes", 0, false, true, true},        {"n", 0, false, false, false},       {"-3", -3, false, false, true},
    };
    for (const Case& c : cases) {
        ctx().setSetting(5, c.value);
        EXPECT_DOUBLE_EQ(ctx().settingNumber(5), c.number) << c.value.toStdString();
        EXPECT_EQ(ctx().settingY(5), c.y) << c.value.toStdString();
        EXPECT_EQ(ctx().settingYes(5), c.yes) << c.value.toStdString();
        EXPECT_EQ(ctx().settingNotN(5), c.notN) << c.value.toStdString();
    }
    ctx().setSetting(85, "26/08/2017");
    EXPECT_EQ(ctx().settingDate(85), QDate(2017, 8, 26));
    ctx().setSetting(85, "31/02/2020");
    EXPECT_FALSE(ctx().settingDate(85).isValid());
    EXPECT_EQ(ctx().setting(-1), QString());
    EXPECT_EQ(ctx().setting(100), QString());
}

TEST_P(SettingsTest, NewCompanyReadsUnsetRatesAsZero)
{
    ASSERT_TRUE(Load_Control_Settings());
    EXPECT_DOUBLE_EQ(ctx().gPFPercent, 0);
    EXPECT_DOUBLE_EQ(ctx().gESIPercent, 0);
    EXPECT_DOUBLE_EQ(ctx().gGSLIPercent, 0);
    EXPECT_EQ(ctx().gPrintCompanyName, QStringLiteral("Acme Works"));
    for (int n = 0; n < LoginContext::kSettingCount; ++n)
        EXPECT_TRUE(ctx().setting(n).isEmpty()) << n;
}

TEST_P(SettingsTest, StoredValuesLoadAndBlankRatesReadZero)
{
    store("PF Percent", "");
    store("ESI Percent", "  ");
    store("GSLI Percent", "0.5");
    store("Surcharge Percent", "15");
    store("Print Company Name", "Acme Trade Name");
    store("Reports Folder Name", "ACMEREP");
    store("Some Retired Setting", "x");
    ctx().gPFPercent = 12;
    ctx().gESIPercent = 3.75;
    ASSERT_TRUE(Load_Control_Settings());
    EXPECT_DOUBLE_EQ(ctx().gPFPercent, 0); // blank: not defined, never a preset
    EXPECT_DOUBLE_EQ(ctx().gESIPercent, 0);
    EXPECT_DOUBLE_EQ(ctx().gGSLIPercent, 0.5);
    EXPECT_DOUBLE_EQ(ctx().gSurchargePercent, 15);
    EXPECT_DOUBLE_EQ(ctx().gEduCessPercent, 0);
    EXPECT_EQ(ctx().gPrintCompanyName, QStringLiteral("Acme Trade Name"));
    EXPECT_EQ(ctx().setting(Setting::ReportsFolderName), QStringLiteral("ACMEREP"));

    db().execute("UPDATE ALLMST SET FIELD_VALUE = '12.5%' WHERE FIELD_NAME = 'PF Percent'");
    db().execute("UPDATE ALLMST SET FIELD_VALUE = '0' WHERE FIELD_NAME = 'ESI Percent'");
    ASSERT_TRUE(Load_Control_Settings());
    EXPECT_DOUBLE_EQ(ctx().gPFPercent, 12.5);
    EXPECT_DOUBLE_EQ(ctx().gESIPercent, 0); // a stored 0 is the company's choice
}

TEST_P(SettingsTest, NoLeakFromPreviousCompany)
{
    store("Reports Folder Name", "AFOLDER");
    store("PF Percent", "10");
    store("Print Company Name", "A Trade");
    ASSERT_TRUE(Load_Control_Settings());
    EXPECT_EQ(ctx().setting(Setting::ReportsFolderName), QStringLiteral("AFOLDER"));
    EXPECT_DOUBLE_EQ(ctx().gPFPercent, 10);

    test::TempCompany other(backend());
    test::createCoreTables(other.db());
    ctx().gCompanyDb = other.db();
    ctx().gCompanyName = QStringLiteral("Beta Ltd");
    ASSERT_TRUE(Load_Control_Settings());
    EXPECT_EQ(ctx().setting(Setting::ReportsFolderName), QString());
    EXPECT_DOUBLE_EQ(ctx().gPFPercent, 0);
    EXPECT_EQ(ctx().gPrintCompanyName, QStringLiteral("Beta Ltd"));
}

TEST_P(SettingsTest, RenamedRowAndYear2018Fixes)
{
    store("House Tax Property 1.5 Lakhs Limit Validation Required", "Y");
    store("Health and Education Cess Percent", "3");
    store("Education Cess Percent", "2");
    store("Secondary Education Cess Percent", "1");
    store("Standard Deduction As Per Income Tax", "50000");
    ASSERT_TRUE(Load_Control_Settings());
    EXPECT_TRUE(ctx().settingY(Setting::HouseTaxProperty2LakhsLimitValidationRequired));
    EXPECT_EQ(stored("House Tax Property 2 Lakhs Limit Validation Required"), QStringLiteral("Y"));
    EXPECT_DOUBLE_EQ(ctx().gHealthEduCessPercent, 3); // 2019: as saved
    EXPECT_EQ(ctx().setting(Setting::StandardDeductionAsPerIncomeTax), QStringLiteral("50000"));

    ctx().gFYStart = QDate(2018, 4, 1);
    ASSERT_TRUE(Load_Control_Settings());
    EXPECT_DOUBLE_EQ(ctx().gHealthEduCessPercent, 4);
    EXPECT_DOUBLE_EQ(ctx().gEduCessPercent, 0);
    EXPECT_DOUBLE_EQ(ctx().gSecEduCessPercent, 0);
    EXPECT_EQ(ctx().setting(Setting::StandardDeductionAsPerIncomeTax), QStringLiteral("40000"));
}

TEST_P(SettingsTest, StoreSettingWritesRowAndMemory)
{
    ctx().storeSetting(Setting::AverageWorkingDay, "26");
    EXPECT_EQ(ctx().setting(Setting::AverageWorkingDay), QStringLiteral("26"));
    EXPECT_EQ(stored("Average Working Day"), QStringLiteral("26"));
    ctx().storeSetting(Setting::AverageWorkingDay, "25");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ALLMST WHERE FIELD_NAME = 'Average Working Day'").toInt(), 1);
    ASSERT_TRUE(Load_Control_Settings());
    EXPECT_EQ(ctx().setting(Setting::AverageWorkingDay), QStringLiteral("25"));
    EXPECT_THROW(ctx().storeSetting(95, "x"), db::DbError);
}

TEST_P(SettingsTest, FailureIsReportedWithItsDescription)
{
    db().exec("DROP TABLE ALLMST");
    MessageRecorder rec;
    ctx().gGSLIPercent = 7;
    EXPECT_FALSE(Load_Control_Settings());
    ASSERT_EQ(rec.entries().size(), 1u);
    EXPECT_FALSE(rec.last().isEmpty());
    EXPECT_DOUBLE_EQ(ctx().gGSLIPercent, 7);
}

// The box of an employee whose wages fall outside his professional-tax slabs waits while the
// company database holds an open transaction (a screen's save that recomputed him), and is shown,
// once, with the program's title, when it has ended.
TEST_P(SettingsTest, TheSlabBoxOfARecomputeWaitsForTheSaveToEnd)
{
    MessageRecorder shown;
    const payroll::PayrollContext p = payrollContext();
    ASSERT_TRUE(p.slabNotFound);
    {
        db::Transaction save(db());
        p.slabNotFound(QStringLiteral("Professional Tax Slab Not Found For Employee : \nAsha\n Amount : 28000 or 28000"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown.entries().empty());
        save.commit();
    }
    const QDeadlineTimer bound(10000);
    while (shown.entries().empty() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(shown.entries().size(), 1u);
    EXPECT_EQ(shown.entries().front().kind, MessageSink::Kind::Information);
    EXPECT_EQ(shown.entries().front().title, Messages::applicationTitle());
    EXPECT_EQ(shown.entries().front().text, QStringLiteral("Professional Tax Slab Not Found For Employee : \nAsha\n Amount : 28000 or 28000"));
    // Outside a transaction it is shown at once.
    p.slabNotFound(QStringLiteral("Professional Tax Slab Not Found For Employee : \nRavi\n Amount : 29000 or 29000"));
    EXPECT_EQ(shown.entries().size(), 2u);
}

// A rebuild of the PF and ESI record shows in the first panel of the status bar the row in hand,
// "/" and the rows in all, and puts the panel's own text back when it ends.
TEST_P(SettingsTest, ThePfEsiRebuildCountsItsRowsInTheStatusPanel)
{
    QString panel = QStringLiteral("Ready");
    QStringList shown;
    statusPanel() = StatusPanel{[&] { return panel; }, [&](const QString& text) {
                                    panel = text;
                                    shown << text;
                                }};
    const payroll::PayrollContext p = payrollContext();
    ASSERT_TRUE(p.pfEsiProgress);
    p.pfEsiProgress(1, 2);
    p.pfEsiProgress(2, 2);
    p.pfEsiProgress(0, 0);
    statusPanel() = StatusPanel();
    EXPECT_EQ(shown, (QStringList{"1/2", "2/2", "Ready"}));
    EXPECT_EQ(panel, "Ready");
}

TEST_P(SettingsTest, RebuildStoredRows)
{
    store("PF Percent", "10");
    store("PF Percent", "11");
    store("Retired Setting", "x");
    db().execute("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('CITY', 'Pune')");
    Rebuild_Control_Rows();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CONTROLS'").toInt(), LoginContext::kSettingCount);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND UPDATEYN = 1").toInt(),
              LoginContext::kSettingCount);
    EXPECT_EQ(stored("PF Percent"), QStringLiteral("10"));
    EXPECT_EQ(stored("Retired Setting"), QString());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CITY'").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT SRNO FROM ALLMST WHERE FIELD_NAME = 'Salary Cycle Start Date (DD/MM/YYYY)'").toInt(), 86);
    EXPECT_EQ(db().scalar("SELECT COL1 FROM ALLMST WHERE FIELD_NAME = 'FTP PORT'").toString(),
              QStringLiteral("Online Plug-in Module"));
    ASSERT_TRUE(Load_Control_Settings());
    EXPECT_DOUBLE_EQ(ctx().gPFPercent, 10);
    EXPECT_DOUBLE_EQ(ctx().gESIPercent, 0); // a new blank row reads 0
    Rebuild_Control_Rows(); // again: nothing changes
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CONTROLS'").toInt(), LoginContext::kSettingCount);
}

ZORV_INSTANTIATE_BACKENDS(SettingsTest);

} // namespace
