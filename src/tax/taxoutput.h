#pragma once
#include "payroll/context/payrollcontext.h"
#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

// What the computation sheet, Form 16 and the Form 12BA statement hand to the report engine:
// the template, the SQL with its bound values and the formula values; and where their PDFs go.
namespace zorv::tax {

struct OutputJob {
    QString templateName;     // REPORTS/<name>.json, built in under :/reports/
    QString sql;
    db::Params params;
    QVariantMap formulas;
    QString title;
};

// "Computation Sheet For The Financial Year  2026-2027"
QString computationTitle(const QDate& fyStart, const QDate& fyEnd);
// "2027-2028" for the year 2026-27
QString assessmentYear(const QDate& fyStart, const QDate& fyEnd);

// The computation sheet of a run, one page group per employee; withSlip adds the month's heading.
OutputJob computationJob(const payroll::PayrollContext& ctx, const QString& runKey, const QList<int>& employeeIds,
                         const QDate& reportMonth, bool withSlip);
// Form 16 of a run; partBOnly prints Part B alone.
OutputJob form16Job(const payroll::PayrollContext& ctx, const QString& runKey, const QList<int>& employeeIds,
                    const QString& certificateDate, bool partBOnly);
// The Form 12BA statement of the year.
OutputJob form12baJob(const payroll::PayrollContext& ctx, const QList<int>& employeeIds);

// The program's private folders for these PDFs (created owner-only when missing): the folder of
// Form 16 PDFs for the signing program, and the folder of other tax PDFs.
QString signingFolder();
QString taxPdfFolder();
// "<PAN>_<name>.pdf": the name without apostrophes and without characters a file name cannot hold.
QString form16PdfName(const QString& pan, const QString& employeeName);
// The signing program of the program folder.
QString signingProgram();

} // namespace zorv::tax
