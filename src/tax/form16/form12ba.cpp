/*
 * Rebuilds the perquisite lines of the picked employees and writes them as a statement, one sheet
 * to an employee, in a single workbook. Three things must agree on the rows: kPerquisites gives
 * the captions their order, layoutSheet prints them from row 34, and form12baRow turns the name of
 * a stored line back into its row. writeForm12BAWorkbook rebuilds first, then collects the
 * employees who have a tax record, then fills the sheets and saves once at the end.
 * form12baStatementJob does the same rebuild but hands the statement to the report engine instead
 * of writing a workbook.
 */
#include "tax/form16/form12ba.h"
#include "platform/workbook/workbookwriter.h"
#include "tax/form16/outputfiles.h"
#include "tax/taxformnames.h"
#include "tax/taxoutput.h"
#include "tax/taxrun.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>
#include <stdexcept>

namespace zorv::tax::form16 {

namespace {

using workbook::Worksheet;
using workbook::WorkbookWriter;

// The position in this list is the row: entry i stands on row 34 + i, so "GIFTS, VOUCHERS ETC." at
// index 9 is on row 43. The names are matched against the stored heads in upper case, so an entry
// spelled in lower case would never be found, and inserting one moves all the rows after it.
const char* const kPerquisites[] = {"ACCOMMODATION",
                                    "CARS/OTHER AUTOMATIVE",
                                    "SWEEPER, GARDENER, WATCHMAN OR PERSONAL ATTENDANT",
                                    "GAS, ELECTRICITY, WATER",
                                    "INTEREST FREE OR CONCESSIONAL LOANS",
                                    "HOLIDAY EXPENSES",
                                    "FREE OR CONCESSIONAL TRAVEL",
                                    "FREE MEALS",
                                    "EDUCATION",
                                    "GIFTS, VOUCHERS ETC.",
                                    "CREDIT CARD EXPENSES",
                                    "CLUB EXPENSES",
                                    "USE OF MOVABLE ASSETS BY EMPLOYEES",
                                    "TRANSFER OF ASSETS TO EMPLOYEES",
                                    "VALUE OF ANY OTHER BENEFIT/AMENITY/SERVICE/PRIVILEGE",
                                    "STOCK OPTIONS (NON-QUALIFIED OPTIONS)",
                                    "OTHER BENEFITS OR AMENITIES",
                                    "TOTAL VALUE OF PERQUISITES"};
// Kept out of the list above because it stands apart on row 54 and its chargeable amount is worked
// out differently.
const QString kProfits = QStringLiteral("TOTAL VALUE OF PROFITS IN LIEU OF SALARY AS PER 17(3)");
const QString k12BASheet = QStringLiteral("Form12BA");

void layoutSheet(Worksheet& s)
{
    s.setColumnWidth(1, 1, 6);
    s.setColumnWidth(2, 2, 48);
    s.setColumnWidth(3, 5, 16);
    s.setText(QStringLiteral("B3"), QStringLiteral("Statement showing particulars of perquisites, other fringe benefits or amenities and profits in lieu of salary with value thereof"));
    const std::pair<const char*, const char*> labels[] = {
        {"B7", "Name and address of the employer"}, {"B14", "TAN"}, {"B16", "TDS assessment range of the employer"},
        {"B18", "Name of the employee"}, {"B19", "Designation"}, {"B20", "PAN of the employee"},
        {"B22", "Is the employee a director or a person with substantial interest in the company"},
        {"B26", "Income under the head \"Salaries\" of the employee"}, {"C33", "Value as per rules"}, {"D33", "Recovered from the employee"},
        {"E33", "Chargeable to tax"}, {"B58", "Tax deducted from salary"}, {"A78", "Place"}};
    for (const auto& [cell, text] : labels)
        s.setText(QLatin1String(cell), QString::fromLatin1(text));
    // The 18 entries fill rows 34 to 51 and are numbered 1 to 18, the total being number 18. A
    // longer list would grow towards row 54, which the profits line occupies.
    for (int i = 0; i < int(std::size(kPerquisites)); ++i) {
        s.setNumber(34 + i, 1, i + 1);
        s.setText(34 + i, 2, QString::fromLatin1(kPerquisites[i]));
    }
    s.setText(54, 2, kProfits);
    // One format covers the salary in C26, the perquisite rows and the tax in E58.
    s.formatRange(QStringLiteral("C26:E58"), [](workbook::CellStyle& st) { st.numberFormat = QStringLiteral("#,##0.00"); });
}

void layout(WorkbookWriter& w)
{
    layoutSheet(w.addSheet(k12BASheet));
}

// A null leaves the cell blank, while a stored 0 is written as 0, so the reader can tell "no
// amount" from "nil".
void setAmount(Worksheet& s, int row, int column, const QVariant& v)
{
    if (!v.isNull())
        s.setNumber(row, column, v.toDouble());
}

// The employee's name as a sheet name: characters a sheet name cannot hold become blanks, and a
// name already taken gets a number.
QString sheetName(const EmployeeInfo& e, QSet<QString>& taken)
{
    // An employee without a name is shown by the id, so the sheet still gets a name.
    QString n = e.name.trimmed().isEmpty() ? QString::number(e.id) : e.name;
    static const QRegularExpression bad(QStringLiteral("[:\\\\/?*\\[\\]']"));
    n.replace(bad, QStringLiteral(" "));
    // Excel allows 31 characters in a sheet name. Cutting to 28 here, and to 25 before a number is
    // added, leaves room for the suffix.
    n = n.simplified().left(28);
    QString name = n;
    // Names are compared in upper case because Excel treats sheet names that differ only in case
    // as the same. A second "A/B Rao" becomes "A B Rao-2", a third "A B Rao-3". The name chosen is
    // recorded in upper case too, so that the next call sees it.
    for (int k = 2; taken.contains(name.toUpper()); ++k)
        name = n.left(25) + QStringLiteral("-%1").arg(k);
    taken.insert(name.toUpper());
    return name;
}

} // namespace

int form12baRow(const QString& head)
{
    // Blanks around the head and its case do not matter: " Accommodation " gives row 34. The match
    // is otherwise exact, and callers must test for 0 before using the result as a row.
    const QString k = head.trimmed().toUpper();
    for (int i = 0; i < int(std::size(kPerquisites)); ++i)
        if (k == QLatin1String(kPerquisites[i]))
            return 34 + i;
    return k == kProfits ? 54 : 0;
}

void registerForm12BATemplate()
{
    workbook::registerTemplate(kForm12BATemplate, layout);
}

// Refusals come back as a result, but the case where none of the employees has a tax record is
// thrown, so a caller must be ready for both.
OutputResult writeForm12BAWorkbook(const payroll::PayrollContext& c, const Form12BARequest& request)
{
    const OutputStart start = startOutput(c, request.mayPrint, request.employeeIds, noEmployeeMessage(), QStringLiteral("Record Not Found..."));
    if (start.refused)
        return *start.refused;
    const std::optional<TaxFormNames>& names = start.names;
    const std::vector<EmployeeInfo>& emps = start.employees;
    const QList<int>& ids = start.ids;
    // The rebuild has to come before the loop below reads FORM12BA, or the sheets would show the
    // lines as they stood before. It runs for all the ids accepted, including employees who turn
    // out to have no tax record.
    computeForm12BA(c, ids);

    registerForm12BATemplate();
    const std::optional<Deductor> d = readDeductor(c.db);
    WorkbookWriter book;
    // The first sheet's name is reserved from the start, so an employee whose name reads the same
    // gets a numbered one.
    QSet<QString> taken{k12BASheet.toUpper()};
    OutputResult result;
    const QString fy = QStringLiteral("%1-%2").arg(c.fyStart.year()).arg(c.fyEnd.year());
    // The statement goes with the year's income-tax record. The last employee stands on the first
    // sheet, under the sheet's own name; the others follow in their order, each sheet named with
    // the employee's name.
    std::vector<std::pair<EmployeeInfo, QSqlRecord>> listed;
    for (const EmployeeInfo& e : emps)
        if (const std::optional<QSqlRecord> f = readTaxRecord(c, e.id))
            listed.emplace_back(e, *f);
    // Without an income-tax record among them the run fails before any file is touched.
    if (listed.empty())
        throw std::runtime_error("Record Not Found in Form16 File...Please Contact Your Administrator");
    // Copied before the rotation below, which puts another employee at the front. A reference
    // would then name the file after the wrong person.
    const EmployeeInfo first = listed.front().first;   // the file is named after the first
    // Also done before the rotation, so the result lists the employees in their original order and
    // not in the order of the sheets.
    for (const auto& [e, f] : listed)
        result.employees << e.id;
    // Moves the last entry to the front and keeps the order of the others: A, B, C becomes C, A,
    // B. With a single entry there is nothing to move.
    if (listed.size() > 1)
        std::rotate(listed.begin(), listed.end() - 1, listed.end());
    for (size_t k = 0; k < listed.size(); ++k) {
        const EmployeeInfo& e = listed[k].first;
        const std::optional<QSqlRecord> f = listed[k].second;
        // Each employee's sheet is laid out afresh: nothing of another employee stays on it.
        Worksheet& s = book.addSheet(k == 0 ? k12BASheet : sheetName(e, taken));
        layoutSheet(s);
        s.setText(QStringLiteral("B1"), names->form12ba.toUpper());
        if (d) {
            s.setText(QStringLiteral("C7"), d->name);
            s.setText(QStringLiteral("C8"), d->address.value(0) + QLatin1Char(' ') + d->address.value(1) + QLatin1Char(' ') + d->address.value(2)
                                                + QLatin1Char('-') + d->pin);
            s.setText(QStringLiteral("C14"), d->tan);
            s.setText(QStringLiteral("C16"), d->tdsCircle);
        }
        s.setText(QStringLiteral("C18"), e.printName);
        s.setText(QStringLiteral("C19"), e.designation);
        s.setText(QStringLiteral("C20"), e.pan);
        // The whole designation is compared, without regard to case.
        s.setText(QStringLiteral("C22"), e.designation.compare(QLatin1String("DIRECTOR"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Yes") : QStringLiteral("No"));
        s.setNumber(QStringLiteral("C26"), f->value(QStringLiteral("TGROSS_SALARY")).toDouble() + f->value(QStringLiteral("GAMOUNT_12BA")).toDouble());
        s.setText(QStringLiteral("B29"), names->period);
        s.setText(QStringLiteral("C29"), fy);
        // The perquisite lines of this financial year only, less line 18 (the total of the standard
        // list); a total line under another number is written like any other.
        for (const QSqlRecord& l : c.db.rows(QStringLiteral("SELECT HEAD, GAMOUNT, EAMOUNT, TAMOUNT FROM FORM12BA WHERE FY_ID = ? AND EMP_ID = ? "
                                                            "AND SRNO NOT IN (18) ORDER BY SRNO, ID"),
                                             {c.fyId, e.id})) {
            // A head outside the list gives 0 and is passed over, since there is no row for it on
            // the sheet.
            const int row = form12baRow(l.value(0).toString());
            if (row == 0)
                continue;
            setAmount(s, row, 3, l.value(1));
            setAmount(s, row, 4, l.value(2));
            // Profits in lieu of salary: value less what the employee bore, below 0 when he bore
            // more; the other lines as the rebuild stated them chargeable.
            if (row == 54)
                s.setNumber(row, 5, l.value(1).toDouble() - l.value(2).toDouble());
            else
                setAmount(s, row, 5, l.value(3));
        }
        // The tax deducted by this employer and by earlier employers, as one sum.
        s.setNumber(QStringLiteral("E58"), f->value(QStringLiteral("TDS_DED")).toDouble() + f->value(QStringLiteral("EXTDS_DED")).toDouble());
        // Without a deductor's record the employer's cells, the place and the whole declaration
        // stay blank, and the sheet is written all the same.
        if (d) {
            s.setText(QStringLiteral("B78"), d->place);
            s.setText(QStringLiteral("D78"), d->person);
            s.setText(QStringLiteral("D79"), d->designation);
            // The declaration of a year under the 1961 Act (an assessment year follows it) keeps
            // the workbook's own wording; Form No. 123 of a tax year under the 2025 Act has its own.
            if (names->yearOffset == 1)
                s.setText(QStringLiteral("A68"),
                          QStringLiteral("I ") + d->person + QStringLiteral(" daughter/ son of ") + d->fatherName
                              + QStringLiteral(" working in the capacity of   ") + d->designation
                              + QStringLiteral("   do hereby declare on behalf of ") + d->name
                              + QStringLiteral(" that the informations given above is based on the books of accounts, documents and other "
                                               "relevant records or information available with us and the details of value of each such "
                                               "perquisite are in accordance with section 17 and rules framed thereunder and that such "
                                               "information is true and correct."));
            else
                s.setText(QStringLiteral("A68"),
                          QStringLiteral("I %1 daughter/ son of %2 working in the capacity of %3 do hereby declare on behalf of %4 that the "
                                         "information given above is based on the books of account, documents and other relevant records or "
                                         "information available with us and the details of value of each such perquisite are in accordance "
                                         "with the %5 and the rules framed thereunder and that such information is true and correct.")
                              .arg(d->person, d->fatherName, d->designation, d->name, names->act));
        }
    }
    // Named by the first employee's code: an earlier workbook of that name gives way to this one.
    const QString file = userFolder(request.userName) + codeFileName(first.code, QString::number(first.id)) + QStringLiteral("12BA.XLS");
    QFile::remove(file);
    OutputBatch batch;
    // Added before the save, so that the batch already knows the file if saving throws. commit()
    // follows only once the save has succeeded.
    batch.add(file);
    saveOwnerOnly(book, file, true);
    batch.commit();
    result.files << file;
    return result;
}

// Works in two steps that differ in whom they cover: the rebuild takes the employees readEmployees
// returns, while the job receives the ids as they were passed, with the criteria, and makes its
// own selection.
std::optional<reports::ReportJob> form12baStatementJob(const payroll::PayrollContext& c, const QList<int>& ids, const QString& certificateDate,
                                                     QString* message, const SqlFragment& criteria)
{
    // Checked first, so a year without names ends here and no perquisite line is touched.
    const std::optional<TaxFormNames> names = taxFormNames(c.fyStart, message);
    if (!names)
        return std::nullopt;
    // The perquisite lines are rebuilt for the listed employees of the user's locations only.
    QList<int> allowed;
    for (const EmployeeInfo& e : readEmployees(c, ids))
        allowed << e.id;
    // An empty list is kept away from the rebuild, so nobody is rebuilt when no employee was
    // found. The job is still made.
    if (!allowed.isEmpty())
        computeForm12BA(c, allowed);
    reports::ReportJob j = tax::form12baJob(c, ids, certificateDate, criteria);
    return j;
}

} // namespace zorv::tax::form16
