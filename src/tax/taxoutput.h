#pragma once
#include "foundation/context/payrollcontext.h"
#include "platform/db/database.h"
#include "reports/reportjob.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// What the computation sheet, Form 16 and the Form 12BA statement hand to the report engine:
// the template, the SQL with its bound values and the formula values; and where their PDFs go.
namespace zorv::tax {

// The template (REPORTS/<name>.json, else built in under :/reports/), SQL, formula values and
// subreports of one output, and the slip rows it filled (released once it is rendered).
using OutputJob = reports::ReportJob;

// "Computation Sheet For The Financial Year  2026-2027"
QString computationTitle(const QDate& fyStart, const QDate& fyEnd);
// "2027-2028" for the year 2026-27
QString assessmentYear(const QDate& fyStart, const QDate& fyEnd);

// The computation sheet's template: the name set in the settings when not blank (a plain file
// name, else std::invalid_argument), else COMPU when REPORTS/ holds that template, else COMPUTE.
QString computationTemplateName(const payroll::PayrollContext& ctx);

// The computation sheet of a run, one page group per employee; withSlip adds the month's heading.
OutputJob computationJob(const payroll::PayrollContext& ctx, const QString& runKey, const QList<int>& employeeIds,
                         const QDate& reportMonth, bool withSlip);
// The computation sheet of a run with each employee's salary slip of the report month: fills the
// slip rows of the run's employees (the picked ones, else everyone the run computed) and points
// the sheet's SLIP subreport at them. `workstation` names the computer on the rows.
OutputJob computationWithSlipJob(const payroll::PayrollContext& ctx, const QString& runKey, const QList<int>& employeeIds,
                                 const QDate& reportMonth, const QString& workstation);
// The HRA annexure: the picked employees' rent rows of the year by month, within the user's
// locations. Employees are required: an empty list selects no one.
OutputJob hraAnnexureJob(const payroll::PayrollContext& ctx, const QList<int>& employeeIds);
// What the company's log-on record holds of the deductor: printed on Form 16 where the company
// database's own record and the employee's location have nothing.
struct DeductorDefaults {
    QString address, person, designation;
};

// The date printed on Form 16 from what the operator typed: a day a payroll holds (01/01/1901 to
// 31/12/2099) as dd/MM/yyyy, or blank when nothing was typed (a cancelled prompt, an empty date
// box); none for anything else.
std::optional<QString> form16Date(const QString& typed);
// The refusal of a typed Form 16 date that is not a date.
QString form16DateMessage(const QString& typed);

// Form 16 (Form No. 130 from the tax year 2026-27) of a run for the report month; partBOnly
// prints Part B alone. The deductor's PAN, TAN and address are the employee's location's, else the
// company database's record's, else the defaults'; the responsible person and designation the
// company record's, else the defaults'. The certificate states the salary paid and the tax of a
// whole year: an employee whose year is not over in the report month (nor ended by leaving) is
// refused with std::invalid_argument naming him. The certificate date is printed as typed. Every provision it cites is numbered as the Act in force for the year numbers it.
OutputJob form16Job(const payroll::PayrollContext& ctx, const QString& runKey, const QList<int>& employeeIds, const QDate& reportMonth,
                    const QString& certificateDate, bool partBOnly, const DeductorDefaults& defaults = {});
// The employees of the run (the picked ones, else all the run computed, within the user's
// locations) whose year is not over in the report month: neither the year's last month nor, for
// one who has left, the month of leaving has been reached. Their names, in name order.
QStringList yearNotOver(const payroll::PayrollContext& ctx, const QString& runKey, const QList<int>& employeeIds, const QDate& reportMonth);
// Why a certificate for the year is refused in the report month for those employees.
QString yearNotOverMessage(const QDate& fyStart, const QDate& fyEnd, const QDate& reportMonth, const QStringList& names);
// The Form 12BA statement of the year (Form No. 123 from the tax year 2026-27), with the
// employer's name, address and TAN, the employee's designation, the tax of the year and the
// declaration of the person responsible, dated `certificateDate` as it was typed. The employees
// (empty: everyone) of the user's locations that `criteria` (the reports form's criteria, over EMP)
// also selects.
OutputJob form12baJob(const payroll::PayrollContext& ctx, const QList<int>& employeeIds, const QString& certificateDate,
                      const SqlFragment& criteria = {});

// The program's private folder of Form 16 PDFs for the signing program (created owner-only when
// missing).
QString signingFolder();
// The signing program of the program folder.
QString signingProgram();

} // namespace zorv::tax
