#include "foundation/context/settingnumbers.h"
#include "platform/paths/paths.h"
#include "tax/taxoutput.h"
#include "taxfixture.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <stdexcept>

using namespace zorv;
using namespace zorv::test;

namespace {

class TaxOutputTest : public TaxFixture {};

TEST_P(TaxOutputTest, ComputationTemplateFromTheSettingElseCompuElseCompute)
{
    payroll::PayrollContext c = context(2024);
    EXPECT_EQ(tax::computationTemplateName(c), QStringLiteral("COMPUTE"));
    QDir().mkpath(paths::reportsFolder());
    QFile compu(paths::reportsFolder() + QStringLiteral("compu.json"));   // names compare without regard to case
    ASSERT_TRUE(compu.open(QIODevice::WriteOnly));
    compu.close();
    EXPECT_EQ(tax::computationTemplateName(c), QStringLiteral("COMPU"));
    EXPECT_EQ(tax::computationJob(c, QStringLiteral("K"), {}, QDate(2024, 6, 1), false).templateName, QStringLiteral("COMPU"));

    const std::pair<const char*, const char*> named[] = {
        {"  MYCOMP  ", "MYCOMP"}, {"MyComp.RPT", "MyComp"}, {"MYCOMP.json", "MYCOMP"}, {"Comp sheet 2", "Comp sheet 2"}};
    for (const auto& [setting, name] : named) {
        c.settings.setText(Setting::ComputationReportFileName, QString::fromLatin1(setting));
        EXPECT_EQ(tax::computationTemplateName(c), QString::fromLatin1(name)) << setting;
    }
    for (const char* bad : {"../COMPUTE", "REPORTS/COMPUTE", "..\\COMPUTE", "C:COMPUTE", "/etc/passwd", ".hidden", ".RPT"}) {
        c.settings.setText(Setting::ComputationReportFileName, QString::fromLatin1(bad));
        EXPECT_THROW(tax::computationTemplateName(c), std::invalid_argument) << bad;
        EXPECT_THROW(tax::computationJob(c, QStringLiteral("K"), {}, QDate(2024, 6, 1), false), std::invalid_argument) << bad;
    }
}

TEST_P(TaxOutputTest, HraAnnexureListsThePickedEmployeesRentOfTheYearByMonth)
{
    payroll::PayrollContext c = context(2024);
    c.companyName = QStringLiteral("D'Souza & Sons");
    c.userLocations = {1};
    const int a = employee(QStringLiteral("Asha"), QDate(1980, 1, 1));
    const int b = employee(QStringLiteral("Bala"), QDate(1980, 1, 1));
    const int far = employee(QStringLiteral("Farid"), QDate(1980, 1, 1), QDate(2020, 1, 1), {}, 2);
    const auto rent = [&](int emp, int fy, const QDate& m, double amount) {
        db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (?, ?, ?, ?, 'M')"), {fy, emp, m, amount});
    };
    const int fy = c.fyId;
    rent(a, fy, QDate(2025, 1, 1), 30100);
    rent(a, fy, QDate(2024, 4, 1), 30040);
    rent(a, fy, QDate(2024, 12, 1), 30120);
    rent(a, 20232024, QDate(2024, 3, 1), 29000);   // the year before
    rent(b, fy, QDate(2024, 5, 1), 18000);
    rent(far, fy, QDate(2024, 5, 1), 22000);       // outside the user's locations

    struct Case {
        QList<int> picked;
        QList<double> amounts;
    };
    const Case cases[] = {{{a}, {30040, 30120, 30100}}, {{a, b}, {30040, 30120, 30100, 18000}}, {{far}, {}}, {{}, {}}};
    for (const Case& k : cases) {
        const tax::OutputJob job = tax::hraAnnexureJob(c, k.picked);
        QList<double> amounts;
        for (const QSqlRecord& r : db().rows(job.sql, job.params))
            amounts << r.value(QStringLiteral("AMOUNT")).toDouble();
        EXPECT_EQ(amounts, k.amounts) << k.picked.size();
        EXPECT_EQ(job.templateName, QStringLiteral("HRA"));
        EXPECT_EQ(job.formulas.value(QStringLiteral("MTITLE")).toString(), QStringLiteral("HRA Anexture"));
        EXPECT_EQ(job.formulas.value(QStringLiteral("MCOMPANY")).toString(), QStringLiteral("D'Souza & Sons"));
    }
}

ZORV_INSTANTIATE_BACKENDS(TaxOutputTest);

} // namespace
