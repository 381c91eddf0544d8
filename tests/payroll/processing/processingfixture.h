#pragma once
#include "foundation/context/payrollcontext.h"
#include "payroll/engine/enginestore.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QString>
#include <ostream>

namespace zorv::test {

// The payroll context of a salary month of the fixture's company on this connection, of the
// financial year whose April lies in `fyStartYear`.
payroll::PayrollContext processingContext(const db::Database& db, const QString& code, const QDate& month, int fyStartYear = 2024);

// A company of the financial year 2024-25 (or the one `fyStartYear` names, set before SetUp) made
// by the real schema upgrade, with a location that
// has professional-tax slabs, the heads Basic, HRA, PF, ESIC and Professional Tax, and helpers
// that add employees with their salary structure.
class ProcessingTest : public BackendTest {
protected:
    void SetUp() override;

    payroll::PayrollContext context(const QDate& month) const;

    int addHead(const QString& name, const QString& ed, bool workDay, bool pf = false, bool esi = false, bool ptax = false,
                const QString& calFreq = QStringLiteral("MONTHLY"), const QString& formula = {});
    int addLocation(const QString& name, bool ptaxSlabs = true);
    // An employee at `location` (the fixture's own when 0) with Basic, HRA, PF, ESIC and
    // Professional Tax in the structure.
    int addEmployee(const QString& code, double basicAmount = 20000, double hraAmount = 8000, int location = 0,
                    const QDate& doj = QDate(2020, 1, 1));
    void structure(int emp, int head, double amount, double oldAmount = 0);
    qint64 addMonthRow(int emp, const QDate& month, double lop = 0);
    qint64 addLine(int emp, const QDate& month, int head, double base, int group = 1, double pamount = 0);

    double number(const QString& sql, const db::Params& params = {}) const;
    int count(const QString& sql, const db::Params& params = {}) const;
    // Every row of the month's ATT, ATTS and PF_ESI as text, keys and run marks left out, in a
    // stable order: two runs that leave the same month give the same text.
    QStringList monthImage(const QDate& month) const;

    // From now on, every row updated in `table` is counted (a trigger of the test's own).
    void countUpdates(const QString& table) const;
    int updatesCounted() const;

    // Requests for these employees with their own loss of pay and arrear days.
    static std::vector<payroll::engine::EmployeeRequest> requests(std::initializer_list<int> ids);

    int fyStartYear = 2024;
    int location = 0;
    int basic = 0, hra = 0, pf = 0, esic = 0, ptax = 0;
    const QDate june{2024, 6, 1};
};

} // namespace zorv::test

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
