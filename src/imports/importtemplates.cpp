#include "imports/importtemplates.h"
#include "imports/employeeimport.h"
#include "imports/headingupdate.h"
#include "payroll/inputs/workbookimports.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookwriter.h"
#include "tax/savings/savingsworkbook.h"

#include <functional>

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

void employeeMasterLayout(WorkbookWriter& w)
{
    Worksheet& s = w.addSheet(QStringLiteral("Employee Master"));
    headings(s, 1, employeeFieldHeadings());
    s.setText(1, kSalaryHeadFirst, QStringLiteral("Basic"));
    s.setText(1, kSalaryHeadFirst + 1, QStringLiteral("END"));
    s.setText(1, kReimbursementFirst, QStringLiteral("END"));
    s.setText(1, kUdfFirst, QStringLiteral("END"));
    s.setBold(workbook::CellRange(1, kSalaryHeadFirst, 1, kUdfFirst));
    const QStringList example{
        QStringLiteral("Ramesh Kumar"), QStringLiteral("E0001"), QStringLiteral("Suresh Kumar"), QStringLiteral("9820012345"),
        QStringLiteral("ABCPK1234F"), QStringLiteral("12, Station Road"), QStringLiteral("Head Office"), QStringLiteral("Mumbai"),
        QStringLiteral("400001"), QStringLiteral("Metro"), {}, {}, QStringLiteral("Bank Transfer"), {},
        QStringLiteral("001234567890"), QStringLiteral("Accounts"), QStringLiteral("Clerk"), {}, {}, {}, {}, {}, {},
        QStringLiteral("0"), QStringLiteral("MALE"), QStringLiteral("MARRIED"), QStringLiteral("ramesh@example.com")};
    for (int i = 0; i < example.size(); ++i)
        if (!example.at(i).isEmpty())
            s.setText(2, i + 1, example.at(i));
    s.setDate(2, 11, QDate(2020, 4, 1));   // date of joining
    s.setDate(2, 12, QDate(1990, 8, 15));  // date of birth
    s.setNumber(2, kSalaryHeadFirst, 15000);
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

void leaveOpeningLayout(WorkbookWriter& w)
{
    Worksheet& s = w.addSheet(QStringLiteral("Leave Opening"));
    headings(s, 1, {QStringLiteral("Employee Code"), QStringLiteral("Employee Name")});
    headings(s, 2, {QStringLiteral("Code"), QStringLiteral("Name")});
    for (int slot = 0; slot < 11; ++slot) {
        const int c = 3 + 3 * slot;
        headings(s, 1, {QStringLiteral("LEAVE_HEAD%1").arg(slot + 1)}, c);
        headings(s, 2, {QStringLiteral("Opening"), QStringLiteral("Allotted"), QStringLiteral("Start Date")}, c);
    }
    s.setText(3, 1, QStringLiteral("E0001"));
    s.setText(3, 2, QStringLiteral("Ramesh Kumar"));
    s.setNumber(3, 3, 12.5);
    s.setNumber(3, 4, 15);
    s.setDate(3, 5, QDate(2024, 4, 1));
    s.freezePanes(2, 2);
    s.autoFitColumns();
}

// The layouts written from the open company's masters, by template name.
using CompanyLayout = std::function<void(const payroll::PayrollContext&, WorkbookWriter&)>;

const CompanyLayout* companyLayout(const QString& templateName)
{
    static const std::vector<std::pair<QString, CompanyLayout>> layouts{
        {QLatin1String(tax::savings::kSavingsTemplate), tax::savings::writeSavingsTemplate},
        {QLatin1String(payroll::inputs::kVariableHeadsTemplate), payroll::inputs::writeVariableHeadsTemplate},
    };
    for (const auto& [name, layout] : layouts)
        if (name.compare(templateName, Qt::CaseInsensitive) == 0)
            return &layout;
    return nullptr;
}

HandOut handOut(int position, const payroll::PayrollContext* company, const QDateTime& when)
{
    HandOut out;
    const auto& entries = importTemplates();
    if (position < 0 || position >= int(entries.size())) {
        out.error = QStringLiteral("Please Select a Template...");
        return out;
    }
    registerImportTemplates();
    const TemplateEntry& e = entries[size_t(position)];
    const CompanyLayout* ofCompany = companyLayout(e.templateName);
    if ((ofCompany && !company) || (!ofCompany && !workbook::hasTemplate(e.templateName))) {
        out.error = QStringLiteral("The template %1 is not available...").arg(e.listEntry);
        return out;
    }
    const QString file = paths::folder(QStringLiteral("PrintReport")) + e.copyPrefix + templateStamp(when)
        + QStringLiteral(".xlsx");
    try {
        if (ofCompany) {
            WorkbookWriter book;
            (*ofCompany)(*company, book);
            book.save(file);
        } else {
            workbook::fromTemplate(e.templateName).save(file);
        }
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
    workbook::registerTemplate(QStringLiteral("WKNOMINEE.XLS"), nomineeLayout);
    workbook::registerTemplate(QStringLiteral("WKTPLUDF.XLS"), udfLayout);
    workbook::registerTemplate(QStringLiteral("WKTPLLEAVE_OPENING.XLS"), leaveOpeningLayout);
    registerShiftTemplate();
}

QString templateStamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("ddMMyyHHmm"));
}

HandOut handOutTemplate(int position, const QDateTime& when)
{
    return handOut(position, nullptr, when);
}

HandOut handOutTemplate(int position, const payroll::PayrollContext& company, const QDateTime& when)
{
    return handOut(position, &company, when);
}

} // namespace zorv::imports
