#pragma once
#include "foundation/context/payrollcontext.h"
#include "platform/workbook/workbookreader.h"
#include "reports/reportjob.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QString>

namespace zorv::test {

// A small company whose June 2024 register is worked by hand; the log-on month is July 2024.
//   "10" Ravi Kumar  Pune (Maharashtra), Accounts, A, NEFT: Basic 15,000, HRA 6,000; PF 1,800, PT 200, LWF 12
//   "2"  Asha Rao    Mumbai, Sales, B, Cash: Basic 20,000, HRA 8,000, Conveyance 1,600 (notional),
//                    Bonus 1,000 (type OA), PAN 500 (a head named like a master column); PF 1,800,
//                    PT 200; Gratuity 962 counted in the cost to company only; CL 2 days taken
//   "A7" Meena Shah  Pune, Accounts, B, NEFT, 5 days' loss of pay: Basic 10,000 of 12,000, HRA 2,000
//                    of 2,400; PF 1,200, ESIC 90, Advance -500 (a refund)
//   "E9" John Dias   Pune, Accounts, A, Cheque: left 15 June, settled 20 June: Basic 5,000 of 10,000, PF 600
// Employer's record (PF_ESI): Ravi and Asha 550 + 1,250 on pension wages of 15,000, Meena 367 + 833
// on 10,000 and ESI 390, John 184 + 416 on 5,000.
// July 2024 holds a line for Ravi only (Basic 99,999), so rows of the wrong month show at once.
class MisTest : public BackendTest {
protected:
    void SetUp() override;

    payroll::PayrollContext context() const;
    reports::ReportRequest request(const QDate& month) const;

    int head(const QString& name, const QString& ed, int srno, const QString& type = {}, bool payslip = true,
             bool fnf = false, bool notional = false, bool ctc = false);
    int employee(const QString& code, const QString& name, int location, int dept, int grade, const QString& mode,
                 const QDate& left = {}, const QDate& settled = {});
    qint64 month(int emp, const QDate& m, double days, double lop = 0);
    void line(int emp, const QDate& m, int head, double paid, double full = -1, double onAmt = 0);
    // The month's record; `pension` the pension wages as the run stores them (also before the
    // pension-age and pension-scheme rules), and the employer's PF wages, the same within the
    // ceiling.
    void pfEsi(qint64 att, double epf, double fpf, double esi = 0, double pension = 0);

    // The first sheet of a workbook file read back.
    static workbook::Sheet firstSheet(const QString& file);
    // True when the file is a workbook of the older format (.xls, a compound document).
    static bool olderFormat(const QString& file);
    static workbook::Workbook open(const QString& file);

    const QDate june{2024, 6, 1};
    const QDate july{2024, 7, 1};
    int pune = 0, mumbai = 0, accounts = 0, sales = 0, gradeA = 0, gradeB = 0;
    int basic = 0, hra = 0, conveyance = 0, bonus = 0, panHead = 0, pf = 0, esic = 0, ptax = 0, advance = 0, lwf = 0,
        gratuity = 0;
    int ravi = 0, asha = 0, meena = 0, john = 0;
};

} // namespace zorv::test
