// The checks run when the focus leaves a box of the employee record, and the bank added from it.
#include "employee/employeeformmodel.h"
#include "employee/masterlookup.h"
#include "foundation/checks/aadhaar.h"

namespace zorv::employee {

namespace {

// The EMP column each unique box is checked against.
const char* uniqueColumn(const QString& box)
{
    static const std::pair<const char*, const char*> boxes[] = {{"MEMP_CODE", "EMP_CODE"},     {"MESI_NO", "ESI_NO"},
                                                                 {"MBANK_AC_NO", "BANK_AC_NO"}, {"MAADHAAR_NO", "AADHAAR_NO"},
                                                                 {"MPF_NO", "PF_NO"},           {"MUAN_NO", "UAN_NO"}};
    for (const auto& [name, column] : boxes)
        if (box == QLatin1String(name))
            return column;
    return nullptr;
}

} // namespace

FieldCheck EmployeeFormModel::checkField(const QString& box, const QString& text) const
{
    FieldCheck c{text, {}, true};
    auto duplicate = [&](const char* column) {
        if (isDuplicate(m_ctx.db, m_empId, QLatin1String(column), c.text)) {
            c.messages << duplicateMessage(QLatin1String(column));
            c.ok = false;
        }
    };
    if (const char* column = uniqueColumn(box)) {
        c.text = text.trimmed();
        if (box == QLatin1String("MAADHAAR_NO") && !c.text.isEmpty() && !payroll::isAadhaarNumber(c.text)) {
            c.messages << aadhaarMessage();
            c.ok = false;
        } else if (!c.text.isEmpty()) {
            duplicate(column);
        }
    } else if (box == QLatin1String("MEMP_NAME")) {
        // Trimmed like the numbers, but an empty name is looked for all the same.
        c.text = text.trimmed();
        duplicate("EMP_NAME");
    } else if (box == QLatin1String("MPAN_NO")) {
        c.text = text.toUpper().trimmed();
        if (!c.text.isEmpty() && !isValidPanFormat(c.text)) {
            c.messages << QStringLiteral("Invalid PAN No...");
            c.ok = false;
        }
        if (!c.text.isEmpty())
            duplicate("PAN_NO");
    } else if (box == QLatin1String("MGRADE") || box == QLatin1String("MLOCATION") || box == QLatin1String("MSHIFT_ID")) {
        const bool grade = box == QLatin1String("MGRADE");
        const bool location = box == QLatin1String("MLOCATION");
        const Master m = grade ? Master::Grade : location ? Master::Location : Master::Shift;
        if (!text.isEmpty() && !nameExists(m_ctx.db, m, text)) {
            c.messages << (grade      ? QStringLiteral("Invalid Grade")
                           : location ? QStringLiteral("Invalid Location")
                                      : QStringLiteral("Invalid Shift"));
            c.ok = false;
        }
    } else if (box == QLatin1String("MHRD_EMP_ID") || box == QLatin1String("MHOD_EMP_ID")
               || box == QLatin1String("MHOD_EMP_ID2")) {
        // The HOD boxes of the client with a HOD list name its entries; the rest name employees.
        const bool shortList = box != QLatin1String("MHRD_EMP_ID") && m_hodShortList;
        const bool exists = shortList ? shortListHas(m_ctx.db, QStringLiteral("HOD"), text)
                                      : nameExists(m_ctx.db, Master::Employee, text);
        if (!text.isEmpty() && !exists) {
            c.messages << QStringLiteral("Invalid Name...");
            c.ok = false;
        }
    }
    return c;
}

FieldCheck EmployeeFormModel::checkDate(const QString& box, const QString& text, const EmployeeEntry& entry) const
{
    FieldCheck c{text, {}, true};
    // A text that is no date keeps the focus in the box without a word of its own; the order of
    // the dates is told. The save names a box that is no date among its refusals.
    if (!isEmptyDate(text) && !parseDate(text).isValid()) {
        c.ok = false;
        return c;
    }
    if (const auto r = checkDateBox(box, text, entry)) {
        c.messages << r->message;
        c.ok = false;
    }
    return c;
}

BankName EmployeeFormModel::bankName(const QString& name) const
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return BankName::Blank;
    return nameExists(m_ctx.db, Master::Bank, n) ? BankName::InMaster : BankName::NotInMaster;
}

bool EmployeeFormModel::addNewBank(const QString& name)
{
    return addBankByName(m_ctx.db, name);
}

} // namespace zorv::employee
