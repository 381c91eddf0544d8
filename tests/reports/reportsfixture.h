#pragma once
#include "foundation/context/payrollcontext.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QString>

namespace zorv::test {

// A small company with known figures for June 2024: two locations (Pune, Mumbai), two grades,
// salary heads on the payslip and on the settlement, and four employees with their month.
class ReportsTest : public BackendTest {
protected:
    void SetUp() override;

    payroll::PayrollContext context() const;

    int location(const QString& name, const QString& address = {});
    int grade(const QString& name);
    int master(const QString& table, const QString& name);
    struct Emp {
        QString code, name;
        int location = 0, grade = 0;
        QString paymentMode = QStringLiteral("Cheque");
        int contract = 0;
        QDate settled{}, left{};
    };
    int employee(const Emp& e);
    int head(const QString& name, const QString& ed, int srno, bool payslip = true, bool fnf = false, bool notional = false,
             int group = 0);
    void month(int emp, const QDate& m, double days = 30, double lop = 0, const QString& remark = {});
    void line(int emp, const QDate& m, int head, double pamount, double full = 0, double arrear = 0);

    // The text of a PDF as pdftotext lays it out.
    static QString pdfText(const QString& file);

    const QDate june{2024, 6, 1};
    int pune = 0, mumbai = 0, gradeA = 0, gradeB = 0;
    int basic = 0, hra = 0, conveyance = 0, special = 0, pf = 0, esic = 0, ptax = 0, gratuity = 0;
    int asha = 0, ravi = 0, meena = 0, john = 0;
};

} // namespace zorv::test
