#include "depositfixture.h"
#include "platform/workbook/workbookreader.h"
#include "tax/deposits/salarydetailexport.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QDateTime>
#include <QRegularExpression>

namespace {

using namespace zorv;
using namespace zorv::tax::deposits;

class SalaryDetailExportTest : public test::DepositFixture {
protected:
    void SetUp() override
    {
        DepositFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(QStringLiteral("UPDATE EMP SET EMP_NAMEP = EMP_NAME"));
        db().exec(QStringLiteral("UPDATE EDPS SET EXPORT_SALARYYN = 1 WHERE ID IN (?, ?)"), {basic, hra});
        db().exec(QStringLiteral("UPDATE EMP SET EXPORT_SALARYYN = 1 WHERE EMP_ID = ?"), {bala});
        mediclaim = int(db().insert(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION) VALUES (?, 'Mediclaim', '80D To 80U')"), {ctx.fyId}));
        ppf = int(db().insert(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION) VALUES (?, 'PPF', '80C')"), {ctx.fyId}));
        for (const auto& [head, gross, qualifying, amount] : {std::tuple{mediclaim, 30000.0, 25000.0, 25000.0}, std::tuple{ppf, 50000.0, 50000.0, 50000.0}})
            db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, GAMOUNT, DAMOUNT, AMOUNT) VALUES (?, ?, ?, ?, ?, ?)"),
                      {ctx.fyId, bala, head, gross, qualifying, amount});
        request.month = june;
        request.answers.insert(reports::kAnswerComputerName, QStringLiteral("PC9"));
    }
    int mediclaim = 0, ppf = 0;
    reports::ReportRequest request;
};

TEST_P(SalaryDetailExportTest, FourSheetsOfTheFlaggedEmployeesInTheUsersOwnFolder)
{
    db().exec(QStringLiteral("UPDATE FORM16 SET TAX_REGIME = 'OLD' WHERE FY_ID = ? AND EMP_ID = ?"), {ctx.fyId, bala});
    db().exec(QStringLiteral("UPDATE FORM16 SET OTHER_INCOME = 1234, EX_TAX_PAID = 500 WHERE EMP_ID = ?"), {bala});
    // The operator is logged on to July while the report month is June: the pay sheet follows the
    // log-on month, the tax computation the report month.
    month(bala, QDate(2024, 7, 1), 51000, 21000, 30000, 5200);
    ctx.monthStart = QDate(2024, 7, 1);
    ctx.monthEnd = QDate(2024, 7, 31);
    const SalaryDetailResult r = exportSalaryDetail(ctx, request);
    ASSERT_EQ(r.status, ExportStatus::Written) << r.message.toStdString();
    EXPECT_EQ(r.employees, 1);
    EXPECT_TRUE(r.file.contains(QStringLiteral("/PrintReport/ADMIN/Export_Emp_Salary_"))) << r.file.toStdString();
    // Named by the minute, in the older workbook format.
    static const QRegularExpression minute(QStringLiteral("/Export_Emp_Salary_\\d{12}_\\.XLS$"));
    EXPECT_TRUE(minute.match(r.file).hasMatch()) << r.file.toStdString();
    {
        QFile magic(r.file);
        ASSERT_TRUE(magic.open(QIODevice::ReadOnly));
        EXPECT_EQ(magic.read(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
    }
    EXPECT_EQ(QFile::permissions(r.file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{});

    const workbook::Workbook book = workbook::Workbook::open(r.file);
    ASSERT_EQ(book.sheetCount(), 4);
    const workbook::Sheet& pay = book.sheets()[0];
    EXPECT_EQ(pay.text(1, 7), QStringLiteral("July"));
    // Two flagged heads paid in July: two rows, code and name on the first only.
    EXPECT_EQ(pay.text(2, 1), QStringLiteral("Bala Iye"));
    EXPECT_EQ(pay.text(2, 2), QStringLiteral("Bala Iyer"));
    EXPECT_EQ(pay.text(2, 3), QStringLiteral("Basic"));
    EXPECT_EQ(pay.value(2, 7).toDouble(), 51000);
    EXPECT_EQ(pay.value(2, 16).toDouble(), 51000);
    EXPECT_TRUE(pay.text(2, 6).isEmpty());   // June, the report month
    EXPECT_TRUE(pay.text(3, 1).isEmpty());
    EXPECT_EQ(pay.text(3, 3), QStringLiteral("HRA"));
    EXPECT_EQ(pay.value(3, 16).toDouble(), 21000);
    EXPECT_EQ(pay.lastRow(), 3);   // Asha is not flagged; the Special Allowance head is not either

    // The 80C group of the computation run first: the declared PPF under its own heading.
    const workbook::Sheet& c80 = book.sheets()[1];
    int ppfColumn = 0;
    for (int c = 3; c <= 22; ++c)
        if (c80.text(1, c) == QLatin1String("PPF"))
            ppfColumn = c;
    ASSERT_GT(ppfColumn, 0);
    EXPECT_EQ(c80.text(2, 2), QStringLiteral("Bala Iyer"));
    EXPECT_EQ(c80.value(2, ppfColumn).toDouble(), 50000);
    EXPECT_EQ(c80.lastRow(), 2);

    const workbook::Sheet& d80 = book.sheets()[2];
    EXPECT_EQ(d80.text(1, 3), QStringLiteral("Mediclaim"));
    EXPECT_EQ(d80.text(2, 4), QStringLiteral("Qualifying"));
    EXPECT_EQ(d80.value(3, 3).toDouble(), 30000);
    EXPECT_EQ(d80.value(3, 5).toDouble(), 25000);
    EXPECT_EQ(d80.lastColumn(), 5);   // the 80C head has no column here

    const workbook::Sheet& other = book.sheets()[3];
    EXPECT_EQ(other.text(3, 2), QStringLiteral("Bala Iyer"));
    EXPECT_EQ(other.value(3, 3).toDouble(), 1234);
    EXPECT_EQ(other.value(3, 7).toDouble(), 500);

    // One name a minute: a second export in the same minute replaces the first's workbook.
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm"));
    const SalaryDetailResult again = exportSalaryDetail(ctx, request);
    const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm"));
    ASSERT_EQ(again.status, ExportStatus::Written);
    const QString stamp = QFileInfo(again.file).fileName().mid(18, 12);
    EXPECT_TRUE(stamp >= before && stamp <= after) << again.file.toStdString();
    const QStringList kept = QFileInfo(r.file).dir().entryList({QStringLiteral("Export_Emp_Salary_*")}, QDir::Files);
    if (again.file == r.file)
        EXPECT_EQ(kept, QStringList{QFileInfo(r.file).fileName()});
    else
        EXPECT_EQ(kept.size(), 2);
}

// The reports form's criteria (or the employees picked on it) choose whom the tax computation
// run first recomputes; the sheets still hold every flagged employee, one left out with the
// figures stored for him and no line of the computation.
TEST_P(SalaryDetailExportTest, TheCriteriaNarrowOnlyTheComputation)
{
    db().exec(QStringLiteral("UPDATE EMP SET EXPORT_SALARYYN = 1 WHERE EMP_ID = ?"), {asha});
    db().exec(QStringLiteral("CREATE VIEW VEMP AS SELECT EMP_ID, LOCATION FROM EMP"));   // what the criteria read beside EMP
    const struct {
        const char* name;
        SqlFragment criteria;
        QList<int> picked;
        int computed, left;
    } cases[] = {{"criteria", {QStringLiteral(" AND EMP.EMP_ID = ?"), {asha}}, {}, asha, bala},
                 {"picked", {}, {bala}, bala, asha},
                 {"picked within the criteria", {QStringLiteral(" AND EMP.EMP_ID = ?"), {bala}}, {asha, bala}, bala, asha}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        db().exec(QStringLiteral("UPDATE FORM16 SET TAXABLE_INCOME = 777 WHERE FY_ID = ?"), {ctx.fyId});
        reports::ReportRequest narrowed = request;
        narrowed.criteria = k.criteria;
        narrowed.employeeIds = k.picked;
        const SalaryDetailResult r = exportSalaryDetail(ctx, narrowed);
        ASSERT_EQ(r.status, ExportStatus::Written) << r.message.toStdString();
        EXPECT_EQ(r.employees, 2);
        const auto taxable = [&](int emp) {
            return db().scalar(QStringLiteral("SELECT TAXABLE_INCOME FROM FORM16 WHERE FY_ID = ? AND EMP_ID = ?"), {ctx.fyId, emp}).toDouble();
        };
        EXPECT_NE(taxable(k.computed), 777);
        EXPECT_EQ(taxable(k.left), 777);
        const QString leftName = k.left == asha ? QStringLiteral("Asha Rao") : QStringLiteral("Bala Iyer");
        const workbook::Workbook book = workbook::Workbook::open(r.file);
        const workbook::Sheet& c80 = book.sheets()[1];
        for (int row = 2; row <= c80.lastRow(); ++row)
            EXPECT_NE(c80.text(row, 2), leftName) << row;
        const workbook::Sheet& other = book.sheets()[3];
        EXPECT_EQ(other.text(3, 2), QStringLiteral("Asha Rao"));
        EXPECT_EQ(other.text(4, 2), QStringLiteral("Bala Iyer"));
    }
}

TEST_P(SalaryDetailExportTest, RightsAndLocationsAreCheckedWhereItRuns)
{
    payroll::PayrollContext clerk = ctx;
    clerk.userName = QStringLiteral("CLERK");
    EXPECT_EQ(exportSalaryDetail(clerk, request).status, ExportStatus::NoRight);
    payroll::PayrollContext elsewhere = ctx;
    elsewhere.userLocations = {2};
    const SalaryDetailResult r = exportSalaryDetail(elsewhere, request);
    EXPECT_EQ(r.status, ExportStatus::NoEmployees);
    EXPECT_TRUE(r.message.isEmpty());   // nobody flagged in the user's locations: no message
    EXPECT_TRUE(r.file.isEmpty());
}

ZORV_INSTANTIATE_BACKENDS(SalaryDetailExportTest);

} // namespace
