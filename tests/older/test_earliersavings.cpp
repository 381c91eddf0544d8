#include "older/earliersavingslist.h"
#include "tests/payroll/processing/processingfixture.h"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::older;

namespace {

class EarlierSavingsTest : public test::ProcessingTest {};

TEST_P(EarlierSavingsTest, ListsTheEmployeesOfTheUsersLocationsInServiceInTheYear)
{
    const int branch = addLocation(QStringLiteral("Branch"));
    const int asha = addEmployee(QStringLiteral("A1"));
    addEmployee(QStringLiteral("B1"), 20000, 8000, branch);
    const int left = addEmployee(QStringLiteral("C1"));
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 3, 31), left});
    const int leftInYear = addEmployee(QStringLiteral("D1"));
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ?, FATHER = 'Kumar' WHERE EMP_ID = ?"), {QDate(2024, 4, 1), leftInYear});
    // Joined on the year's last day: listed; after it: not.
    db().exec(QStringLiteral("UPDATE EMP SET DOJ = ? WHERE EMP_ID = ?"), {QDate(2025, 3, 31), addEmployee(QStringLiteral("F1"))});
    db().exec(QStringLiteral("UPDATE EMP SET DOJ = ? WHERE EMP_ID = ?"), {QDate(2025, 4, 1), addEmployee(QStringLiteral("G1"))});

    payroll::PayrollContext ctx = context(june);
    ctx.userLocations = {location};
    EarlierSavingsListModel list;
    list.load(ctx);
    ASSERT_EQ(list.employeeCount(), 3);
    EXPECT_EQ(list.rowCount(), EarlierSavingsListModel::kMinimumRows);
    EXPECT_EQ(list.data(list.index(0, EarlierSavingsListModel::Name)).toString(), QStringLiteral("Name A1"));
    EXPECT_EQ(list.data(list.index(0, EarlierSavingsListModel::Id)).toInt(), asha);
    EXPECT_EQ(list.data(list.index(1, EarlierSavingsListModel::SNo)).toString(), QStringLiteral("02"));
    EXPECT_EQ(list.data(list.index(1, EarlierSavingsListModel::Father)).toString(), QStringLiteral("Kumar"));
    EXPECT_EQ(list.rowNamed(QStringLiteral(" name b1")), -1);
    EXPECT_EQ(list.data(list.index(2, EarlierSavingsListModel::Name)).toString(), QStringLiteral("Name F1"));
    EXPECT_FALSE(list.data(list.index(3, EarlierSavingsListModel::Name)).isValid());

    // Without allotted locations every location is listed.
    ctx.userLocations.clear();
    list.load(ctx);
    EXPECT_EQ(list.employeeCount(), 4);
    EXPECT_EQ(list.rowNamed(QStringLiteral(" name b1")), 1);
}

ZORV_INSTANTIATE_BACKENDS(EarlierSavingsTest);

} // namespace
