/*
 * Computes the year's tax for the picked employees and fills one workbook with the salary
 * particulars of a single employee. writeForm12BWorkbooks first lets startOutput refuse the
 * request, then runs the tax computation, and only afterwards reads the tax record, because the
 * figures come from what that run leaves in the database. The run key links the computation to its
 * rows in WK80C, from which the list of deductions is made. Captions come from layout12B through
 * the registered template, and the values are placed over it by fixed cell addresses, so a cell
 * moved in one place must be moved in the other.
 */
#include "tax/form16/form12b.h"
#include "platform/workbook/workbookwriter.h"
#include "tax/form16/outputfiles.h"
#include "tax/taxformnames.h"
#include "tax/taxrun.h"

#include <QLocale>
#include <algorithm>

namespace zorv::tax::form16 {

namespace {

using workbook::Worksheet;
using workbook::WorkbookWriter;

// Places captions only. The values go in later by address: the captions of row 14 head the figures
// written in row 15, and A58 heads the deduction list that starts at row 59.
void layout12B(WorkbookWriter& w)
{
    Worksheet& s = w.addSheet(QStringLiteral("Form12B"));
    const std::pair<const char*, const char*> labels[] = {
        {"A5", "Name of the employee"}, {"A6", "Address"}, {"A7", "PAN"},
        {"A13", "Particulars of the salary paid by the employer"}, {"A14", "S.No."}, {"B14", "Name and address of the employer"},
        {"F14", "TAN"}, {"J14", "PAN"}, {"N14", "Months of service in the year"}, {"R14", "Taxable salary"}, {"V14", "Exempt salary"},
        {"AA14", "Value of perquisites"}, {"AE14", "Total"}, {"AI14", "Deduction under the 80C group"}, {"AM14", "Tax deducted"},
        {"A22", "Verification"}, {"A58", "Deductions of the 80C group"}};
    for (const auto& [cell, text] : labels)
        s.setText(QLatin1String(cell), QString::fromLatin1(text));
}

} // namespace

int monthsInYear(const QDate& doj, const QDate& dor, const QDate& fyStart, const QDate& fyEnd)
{
    // An invalid date of joining or leaving sets no bound, so the year's own day stands. Someone
    // who joined on 15 July 2024 and has not left, in a year from 1 April 2024 to 31 March 2025,
    // gets (2025 - 2024) * 12 + 3 - 7 + 1 = 9 months. The days play no part beyond the order check
    // below, so service within a single month counts as 1.
    const QDate from = doj.isValid() ? std::max(doj, fyStart) : fyStart;
    const QDate to = dor.isValid() ? std::min(dor, fyEnd) : fyEnd;
    if (to < from)
        return 0;
    return (to.year() - from.year()) * 12 + to.month() - from.month() + 1;
}

void registerForm12BTemplate()
{
    workbook::registerTemplate(kForm12BTemplate, layout12B);
}

OutputResult writeForm12BWorkbooks(const payroll::PayrollContext& c, const TaxTables& tables, const Form12BRequest& request)
{
    const OutputStart start = startOutput(c, request.mayPrint, request.employeeIds, QStringLiteral("Please select the employees."), QStringLiteral("Data not found."));
    if (start.refused)
        return *start.refused;
    const std::optional<TaxFormNames>& names = start.names;
    const std::vector<EmployeeInfo>& emps = start.employees;
    const QList<int>& ids = start.ids;
    RunRequest run;
    run.reportMonth = request.reportMonth;
    run.employeeIds = ids;
    run.workstation = request.workstation;
    run.mayWrite = true;
    run.amountInWords = request.amountInWords;
    // The computation tells its own problems; the form is made from whatever the tax records hold.
    const RunResult computed = runTaxComputation(c, tables, run);
    OutputResult result;
    // A computation that did not finish adds a notice and does not end the run, unlike the refusal
    // above.
    if (computed.status != RunStatus::Done)
        result.notices << computed.message;

    registerForm12BTemplate();
    const std::optional<Deductor> d = readDeductor(c.db);
    const QString folder = userFolder(request.userName);
    const QString month =
        QLocale::c().toString(request.loginDate.isValid() ? request.loginDate : request.reportMonth, QStringLiteral("MMM-yyyy"));
    // Every picked employee is computed; the form is of one: the lowest EMP_ID among those the
    // criteria select, with a record of the year.
    const QList<int> selected = selectedBy(c, request.criteria, ids);
    std::vector<EmployeeInfo> byId;
    for (const EmployeeInfo& e : emps)
        if (selected.contains(e.id))
            byId.push_back(e);
    // The loop below stops at the first employee with a tax record, so this order decides whose
    // form is written.
    std::sort(byId.begin(), byId.end(), [](const EmployeeInfo& x, const EmployeeInfo& y) { return x.id < y.id; });
    OutputBatch batch;
    for (const EmployeeInfo& e : byId) {
        if (!result.files.isEmpty())
            break;
        const std::optional<QSqlRecord> f = readTaxRecord(c, e.id);
        if (!f)
            continue;
        WorkbookWriter book = workbook::fromTemplate(kForm12BTemplate);
        Worksheet& s = book.sheetAt(0);
        s.setText(QStringLiteral("A1"), names->form12b.toUpper());
        // The inner text is complete before the outer one takes it. The closing year is padded to
        // two digits: 2008 and 2009 give 2008-09.
        s.setText(QStringLiteral("A2"), QStringLiteral("%1 %2").arg(names->period, QStringLiteral("%1-%2").arg(c.fyStart.year()).arg(c.fyEnd.year() % 100, 2, 10, QLatin1Char('0'))));
        for (const char* cell : {"L5", "C23", "L35", "A43", "A50"})
            s.setText(QLatin1String(cell), e.name);
        s.setText(QStringLiteral("L6"), e.address);
        s.setText(QStringLiteral("L36"), e.address);
        s.setText(QStringLiteral("I7"), e.pan);
        s.setNumber(QStringLiteral("A15"), 1);
        if (d) {
            QStringList parts{d->name + QStringLiteral("   ") + d->address.value(0)};
            // value() gives a blank for a missing address line, so a short address only adds
            // spaces.
            for (int i = 1; i < 5; ++i)
                parts << d->address.value(i);
            s.setText(QStringLiteral("B15"), parts.join(QLatin1Char(' ')));
            s.setText(QStringLiteral("F15"), d->tan);
            s.setText(QStringLiteral("J15"), d->pan);
            s.setText(QStringLiteral("F43"), d->pan);
        }
        s.setNumber(QStringLiteral("N15"), monthsInYear(e.doj, e.dor, c.fyStart, c.fyEnd));
        const auto v = [&](const char* col) { return f->value(QLatin1String(col)).toDouble(); };
        s.setNumber(QStringLiteral("R15"), v("TAMOUNT"));
        s.setNumber(QStringLiteral("V15"), v("EAMOUNT"));
        s.setNumber(QStringLiteral("AA15"), v("GAMOUNT_12BA"));
        s.setNumber(QStringLiteral("AE15"), v("GGROSS_SALARY"));
        // The deduction shown is the smaller of the total and the qualifying amount: 180000
        // against 150000 gives 150000.
        s.setNumber(QStringLiteral("AI15"), std::min(v("TOT_80C"), v("QFL_80C")));
        s.setNumber(QStringLiteral("AM15"), v("TDS_DED"));
        s.setText(QStringLiteral("G24"), month);
        // The accommodation perquisite of this year.
        if (const auto acc = c.db.row(QStringLiteral("SELECT TAMOUNT FROM FORM12BA WHERE FY_ID = ? AND EMP_ID = ? AND HEAD = ? ORDER BY SRNO, ID"),
                                      {c.fyId, e.id, QStringLiteral("Accommodation")})) {
            s.setNumber(QStringLiteral("P43"), acc->value(0).toDouble());
            s.setNumber(QStringLiteral("AP50"), acc->value(0).toDouble());
        }
        // Row and serial move on only when an amount is written, so the list has no gaps: if only
        // AMOUNT1 and AMOUNT3 are above 0, they take rows 59 and 60 with serials 1 and 2. Both
        // carry on from one work row to the next.
        int row = 59, serial = 0;
        for (const QSqlRecord& r : c.db.rows(QStringLiteral("SELECT * FROM WK80C WHERE RUN_KEY = ? AND EMP_ID = ? ORDER BY ROW_NO"),
                                             {computed.runKey, e.id}))
            for (int n = 1; n <= 20; ++n) {
                const double amount = r.value(QStringLiteral("AMOUNT%1").arg(n)).toDouble();
                if (!(amount > 0))
                    continue;
                s.setNumber(row, 2, ++serial);
                s.setText(row, 4, r.value(QStringLiteral("HEAD%1").arg(n)).toString().trimmed());
                s.setNumber(row, 31, amount);
                ++row;
            }
        // One work file a day: the day's earlier form gives way to this one.
        const QString file = folder + QStringLiteral("WKFORM12B") + QDate::currentDate().toString(QStringLiteral("ddMMyyyy"))
            + QStringLiteral(".XLS");
        // The file is made known to the batch before it is saved, so that a save which fails
        // halfway is already covered. Only commit() below makes the files stay.
        batch.add(file);
        saveOwnerOnly(book, file, true);
        result.files << file;
        result.employees << e.id;
    }
    batch.commit();
    if (result.files.isEmpty()) {
        result.status = OutputStatus::NoEmployees;
        result.message = QStringLiteral("Data not found.");
    }
    return result;
}

} // namespace zorv::tax::form16
