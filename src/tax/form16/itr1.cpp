#include "tax/form16/itr1.h"
#include "platform/workbook/workbookwriter.h"
#include "tax/form16/outputfiles.h"
#include "tax/taxformnames.h"

#include <QFile>
#include <stdexcept>

namespace zorv::tax::form16 {

namespace {

using workbook::Worksheet;
using workbook::WorkbookWriter;

void layoutItr1(WorkbookWriter& w)
{
    Worksheet& a = w.addSheet(QStringLiteral("Acknowledgement"));
    a.setText(QStringLiteral("A1"), QStringLiteral("Acknowledgement of the return of income"));
    a.setText(QStringLiteral("B5"), QStringLiteral("Name"));
    a.setText(QStringLiteral("AM5"), QStringLiteral("PAN"));
    a.setText(QStringLiteral("B7"), QStringLiteral("Address"));
    Worksheet& r = w.addSheet(QStringLiteral("ITR-1"));
    const std::pair<const char*, const char*> labels[] = {
        {"A1", "INDIAN INCOME TAX RETURN ITR-1"}, {"A2", "Year"}, {"A6", "Name"}, {"W6", "PAN"}, {"A8", "Address"}, {"W8", "Date of birth"},
        {"A12", "Town / City"}, {"L12", "State"}, {"Q12", "PIN"}, {"A13", "E-mail"}, {"A21", "Income chargeable under the head Salaries"},
        {"A24", "Income from other sources"}, {"A28", "Deduction under the 80C group"},
        {"A31", "Deduction under sections 80D to 80U"}, {"A39", "Surcharge"}, {"A40", "Tax with cess"}, {"A42", "Relief under section 89"},
        {"A107", "Verification"}};
    for (const auto& [cell, text] : labels)
        r.setText(QLatin1String(cell), QString::fromLatin1(text));
}

void setIfNotNull(Worksheet& s, const QString& cell, const QSqlRecord& f, const char* column)
{
    const QVariant v = f.value(QLatin1String(column));
    if (!v.isNull())
        s.setNumber(cell, v.toDouble());
}

} // namespace

NameParts splitName(const QString& name)
{
    // Words at blanks, each keeping one blank after it.
    QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& w : words)
        w += QLatin1Char(' ');
    NameParts p;
    if (words.size() >= 1)
        p.first = words[0];
    if (words.size() == 2)
        p.last = words[1];
    if (words.size() >= 3) {
        p.middle = words[1];
        p.last = words.mid(2).join(QString());
    }
    return p;
}

QString dashIfBlank(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

void registerItr1Template()
{
    workbook::registerTemplate(kItr1Template, layoutItr1);
}

OutputResult writeItr1Workbooks(const payroll::PayrollContext& c, const Itr1Request& request)
{
    // No employee of the names chosen: the run ends without a message.
    const OutputStart start = startOutput(c, request.mayPrint, request.employeeIds, QStringLiteral("Please Select Employee Name.."), QString());
    if (start.refused)
        return *start.refused;
    const std::optional<TaxFormNames>& names = start.names;
    const std::vector<EmployeeInfo>& emps = start.employees;
    registerItr1Template();
    const QString year = names->yearText(c.fyStart);        // "2026-27"
    const QString digits = QString(year).remove(QLatin1Char('-'));
    const QString folder = userFolder(request.userName);
    OutputBatch batch;
    OutputResult result;
    // One return: of the first employee picked; the others are not written.
    for (const EmployeeInfo& e : emps) {
        if (e.id != start.ids.first())
            continue;
        // The return is filled from the stored record; without one the run fails.
        const std::optional<QSqlRecord> f = readTaxRecord(c, e.id);
        if (!f)
            throw std::runtime_error("Record Not Found in Form16 File...Please Contact Your Administrator");
        WorkbookWriter book = workbook::fromTemplate(kItr1Template);
        Worksheet& a = book.sheetAt(0);
        const QString received = QStringLiteral("Received with thanks from %1 a return of Income in Form No. ITR-1 for %2 %3 , having the following particulars.")
                                     .arg(e.name, names->year.toLower(), year);
        a.setText(QStringLiteral("B3"), received);
        // The name, after the 26 characters of "Received with thanks from ", and the year stand out.
        a.formatCharacters(QStringLiteral("B3"), 27, int(e.name.size()), true, true);
        a.formatCharacters(QStringLiteral("B3"), int(received.indexOf(year)) + 1, int(year.size()), true, true);
        a.setText(QStringLiteral("E5"), e.name);
        a.setText(QStringLiteral("AN5"), e.pan);
        a.setText(QStringLiteral("E7"), e.address);
        Worksheet& r = book.sheetAt(1);
        r.setText(QStringLiteral("B2"), names->year);
        const char* yearCells[] = {"AA2", "AB2", "AC2", "AD2", "AF2", "AG2"};
        for (int i = 0; i < 6 && i < digits.size(); ++i)
            r.setText(QLatin1String(yearCells[i]), digits.mid(i, 1));
        const NameParts parts = splitName(dashIfBlank(e.printName));
        r.setText(QStringLiteral("D6"), parts.first);
        r.setText(QStringLiteral("K6"), parts.middle);
        r.setText(QStringLiteral("Q6"), parts.last);
        r.setText(QStringLiteral("X6"), e.pan);
        r.setText(QStringLiteral("D8"), dashIfBlank(e.address));
        r.setText(QStringLiteral("X8"), e.dob.isValid() ? e.dob.toString(QStringLiteral("dd/MM/yy")) : QString());
        r.setText(QStringLiteral("D12"), dashIfBlank(e.city));
        r.setText(QStringLiteral("M12"), dashIfBlank(e.location));
        const char* pinCells[] = {"R12", "S12", "T12", "U12", "V12", "W12"};
        for (int i = 0; i < 6 && i < e.pin.size(); ++i)
            r.setText(QLatin1String(pinCells[i]), e.pin.mid(i, 1));
        const bool male = e.gender.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
        r.setText(QStringLiteral("X12"), male ? QStringLiteral("R") : QStringLiteral("5"));
        r.setText(QStringLiteral("AA12"), male ? QStringLiteral("5") : QStringLiteral("R"));
        r.setText(QStringLiteral("D13"), QStringLiteral("Email Address : ") + dashIfBlank(e.email));
        r.setText(QStringLiteral("T13"), QStringLiteral("  (STD Code) - Phone Number ") + e.phone);
        r.setText(QStringLiteral("AF15"), QStringLiteral("1"));
        r.setText(QStringLiteral("O20"), QStringLiteral("R"));
        const auto v = [&](const char* col) { return f->value(QLatin1String(col)).toDouble(); };
        // The salary the computation taxed: taxable gross less tax on employment and the standard deduction.
        r.setNumber(QStringLiteral("Y21"), v("SALARY_INCOME") - v("STANDARD_DEDUCTION"));
        setIfNotNull(r, QStringLiteral("R24"), *f, "OTHER_INCOME");
        setIfNotNull(r, QStringLiteral("Y25"), *f, "OTHER_INCOME");
        setIfNotNull(r, QStringLiteral("H28"), *f, "QFL_80C");
        setIfNotNull(r, QStringLiteral("H31"), *f, "QFL_80D");
        setIfNotNull(r, QStringLiteral("R39"), *f, "SC");
        r.setNumber(QStringLiteral("R40"), v("TDS") + v("CESS"));
        setIfNotNull(r, QStringLiteral("R42"), *f, "TOT_89");
        // The verification of a year under the 1961 Act (an assessment year follows it) keeps the
        // return's own wording; a tax year under the 2025 Act cites its Act and year.
        const QString child = e.gender == QLatin1String("M") ? QStringLiteral("son") : QStringLiteral("daughter");
        const QString verification = names->yearOffset == 1
            ? QStringLiteral("I,   ") + e.name + QStringLiteral("  ") + child + QStringLiteral(" of       Sh. ") + e.father
                  + QStringLiteral("   solemnly declare that to the best of my knowledge and belief, the information given in the "
                                   "return threto is correct and complete and that the amount of total income and other "
                                   "particulars shown therein are truly stated and are in accordance with the provision of the "
                                   "Income-tax Act, 1961, in respect of income chargeable to Income-tax for the previous year "
                                   "relevant to the Assessment Year ")
                  + digits.left(4) + QLatin1Char('-') + digits.right(2) + QLatin1Char('.')
            : QStringLiteral("I,   %1  %2 of       Sh. %3   solemnly declare that to the best of my knowledge and belief, the information given in "
                             "the return thereto is correct and complete and that the amount of total income and other particulars shown therein "
                             "are truly stated and are in accordance with the provisions of the %4, in respect of income chargeable to "
                             "income-tax for the %5 %6.")
                  .arg(e.name, child, e.father, names->act, names->year, year);
        r.setText(QStringLiteral("B108"), verification);
        // The name, after the 5 characters of "I,   ", and the first occurrence of the father's name
        // are bold.
        r.formatCharacters(QStringLiteral("B108"), 6, int(e.name.size()), true, false);
        if (const qsizetype father = e.father.isEmpty() ? -1 : verification.indexOf(e.father); father >= 0)
            r.formatCharacters(QStringLiteral("B108"), int(father) + 1, int(e.father.size()), true, false);
        // One workbook per employee code, named by the code as stored: an earlier one of the same
        // code is replaced, and no other code shares it.
        const QString file = folder + codeFileName(e.code, QString::number(e.id)) + QStringLiteral("_ITR1.XLS");
        QFile::remove(file);
        batch.add(file);
        saveOwnerOnly(book, file, true);
        result.files << file;
        result.employees << e.id;
    }
    batch.commit();
    if (result.files.isEmpty())
        return {OutputStatus::NoEmployees, QString(), {}, {}, {}};
    return result;
}

} // namespace zorv::tax::form16
