#include "imports/importtemplates.h"
#include "imports/employeeimport.h"
#include "imports/headingupdate.h"
#include "imports/tableimports.h"
#include "revisions/increments/incrementimport.h"
#include "payroll/inputs/workbookimports.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookwriter.h"
#include "tax/savings/savingsworkbook.h"

#include <QLocale>

namespace zorv::imports {

namespace {

using workbook::WorkbookWriter;
using workbook::Worksheet;

void headings(Worksheet& s, int row, const QStringList& texts, int firstColumn = 1)
{
    for (int i = 0; i < texts.size(); ++i) {
        s.setText(row, firstColumn + i, texts.at(i));
        s.setBold(workbook::CellRange(row, firstColumn + i));
    }
}

// The employee master workbook: the headings of columns A to AT. The heads, reimbursements
// and user-defined fields that columns BA to EZ carry are named in row 1 by the operator.
void employeeMasterLayout(WorkbookWriter& w)
{
    Worksheet& s = w.addSheet(QStringLiteral("Employee Master"));
    headings(s, 1, employeeFieldHeadings());
    s.freezePanes(1, 2);
    s.autoFitColumns();
}

void nomineeLayout(WorkbookWriter& w)
{
    Worksheet& s = w.addSheet(QStringLiteral("Nominees"));
    headings(s, 1, {QStringLiteral("Employee Code"), QStringLiteral("Employee Name"), QStringLiteral("Nominee Name"),
                    QStringLiteral("Relation"), QStringLiteral("Date of Birth"), QStringLiteral("Occupation"),
                    QStringLiteral("Remark")});
    s.setText(2, 1, QStringLiteral("E0001"));
    s.setText(2, 2, QStringLiteral("Ramesh Kumar"));
    s.setText(2, 3, QStringLiteral("Sunita Kumar"));
    s.setText(2, 4, QStringLiteral("Wife"));
    s.setDate(2, 5, QDate(1992, 3, 10));
    s.setText(2, 6, QStringLiteral("Teacher"));
    s.setText(2, 7, QStringLiteral("100%"));
    s.autoFitColumns();
}

void udfLayout(WorkbookWriter& w)
{
    Worksheet& s = w.addSheet(QStringLiteral("UDF"));
    headings(s, 1, {QStringLiteral("Employee Code"), QStringLiteral("UDF Code"), QStringLiteral("Value")});
    s.setText(2, 1, QStringLiteral("E0001"));
    s.setText(2, 2, QStringLiteral("BLOOD"));
    s.setText(2, 3, QStringLiteral("B+"));
    s.autoFitColumns();
}

// The leave openings workbook: code and name, then the eleven slots of three columns from C,
// each headed by a placeholder that the import passes over until the operator writes a leave
// head's name in its place.
void leaveOpeningLayout(WorkbookWriter& w)
{
    Worksheet& s = w.addSheet(QStringLiteral("Leave Opening"));
    headings(s, 1, {QStringLiteral("Employee Code"), QStringLiteral("Employee Name")});
    headings(s, 2, {QStringLiteral("Code"), QStringLiteral("Name")});
    for (int slot = 0; slot < kLeaveSlots; ++slot) {
        const int c = 3 + 3 * slot;
        headings(s, 1, {QStringLiteral("LEAVE_HEAD%1").arg(slot + 1)}, c);
        headings(s, 2, {QStringLiteral("Opening"), QStringLiteral("Allotted"), QStringLiteral("Start Date")}, c);
    }
    s.freezePanes(2, 2);
    s.autoFitColumns();
}

// The investment workbook: the five worksheets with their fixed headings; the heads of
// worksheets 1 and 2 and the perquisites of worksheet 4 are named by the operator, the rent
// blocks follow the months from April.
void investmentLayout(WorkbookWriter& w)
{
    std::vector<QDate> months;
    for (int m = 0; m < 12; ++m)
        months.push_back(QDate(2000, 4, 1).addMonths(m));
    const auto sheets = tax::savings::startSavingsLayout(w, {}, {}, {}, months);
    for (int m = 0; m < 12; ++m)
        sheets[2]->setText(1, tax::savings::rentColumn(m), QLocale::c().standaloneMonthName(months[size_t(m)].month()));
}

HandOut handOut(int position, const QDateTime& when)
{
    HandOut out;
    const auto& entries = importTemplates();
    if (position < 0 || position >= int(entries.size())) {
        // No entry chosen: there is no template to copy.
        out.error = QStringLiteral("File not found");
        return out;
    }
    registerImportTemplates();
    const TemplateEntry& e = entries[size_t(position)];
    if (!workbook::hasTemplate(e.templateName)) {
        out.error = QStringLiteral("File not found: ") + e.templateName;
        return out;
    }
    // The copy is a workbook of the older format, as its name says: the imports that read these
    // layouts take a name ending in ".XLS" alone.
    const QString file = paths::folder(QStringLiteral("PrintReport")) + e.copyPrefix + templateStamp(when)
        + QStringLiteral(".XLS");
    try {
        workbook::fromTemplate(e.templateName).saveXls(file);
    } catch (const workbook::WorkbookError& err) {
        out.error = err.text();
        return out;
    }
    out.ok = true;
    out.file = file;
    return out;
}

} // namespace

const std::vector<TemplateEntry>& importTemplates()
{
    static const std::vector<TemplateEntry> entries = [] {
        const char* rows[][3] = {
            {"Employee Master", "WKTPLEMP.XLS", "EMP_MASTER"},
            {"SHIFT", "WKTPLSHIFT.XLS", "SHIFT"},
            {"LEAVE", "WKTPLLEAVE.XLS", "LEAVE"},
            {"LEAVE_OPENING", "WKTPLLEAVE_OPENING.XLS", "LEAVE_OPENING"},
            {"PF_OPENING", "WKTPLPF_OPENING.XLS", "PF_OPENING"},
            {"UDF", "WKTPLUDF.XLS", "UDF"},
            {"SALARY", "WKTPLSALARY.XLS", "SALARY"},
            {"TMSOT_RATE", "WKTPLTMSOT_RATE.XLS", "TMSOT_RATE"},
            {"INVESTMENT", "WKTPLINVESTMENT.XLS", "INVESTMENT"},
            {"INCENTIVE", "WKTPLINCENTIVE.XLS", "INCENTIVE"},
            {"INCREMENT", "WKTPLINCREMENT.XLS", "INCREMENT"},
            {"VARIABLE HEADS", "WKTPLVARIABLEHEAD.XLS", "VARIABLE_HEAD"},
            {"NOMINEE DETAILS", "WKNOMINEE.XLS", "NOMINEE_DETAILS"},
        };
        std::vector<TemplateEntry> out;
        for (const auto& r : rows)
            out.push_back({QLatin1String(r[0]), QLatin1String(r[1]), QLatin1String(r[2])});
        return out;
    }();
    return entries;
}

void registerImportTemplates()
{
    workbook::registerTemplate(QStringLiteral("WKTPLEMP.XLS"), employeeMasterLayout);
    workbook::registerTemplate(QStringLiteral("WKTPLLEAVE_OPENING.XLS"), leaveOpeningLayout);
    workbook::registerTemplate(QLatin1String(tax::savings::kSavingsTemplate), investmentLayout);
    workbook::registerTemplate(QStringLiteral("WKNOMINEE.XLS"), nomineeLayout);
    workbook::registerTemplate(QStringLiteral("WKTPLUDF.XLS"), udfLayout);
    registerShiftTemplate();
    payroll::inputs::registerSalaryTemplate();
    revisions::increments::registerIncrementTemplate();
}

QString templateStamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("ddMMyyHHmm"));
}

HandOut handOutTemplate(int position, const QDateTime& when)
{
    return handOut(position, when);
}

} // namespace zorv::imports
