/*
 * Translates an employee between the EMP row and the texts of the form. loadEmployee() turns ids,
 * letters, flags and dates into names, words and box texts, and storedColumns() turns an entry
 * back into pairs of column and value, so a box added to one usually needs its counterpart in the
 * other. The helpers for dates and marital status come in pairs, one for each direction.
 * employeeStamp() puts the whole row into one text that can be compared later. The user's
 * locations are checked in loadEmployee() and employeeIdOfName(), not in storedColumns().
 */
#include "employee/employeerecord.h"
#include "foundation/context/typednumber.h"
#include <QRegularExpression>
#include "employee/employeesave.h"
#include "employee/masterlookup.h"
#include "foundation/context/sqllists.h"

#include <QSqlField>
#include <QSqlRecord>

namespace zorv::employee {

namespace {

// The stored letter comes first, the shown word second, and both are matched exactly, case
// included. The words must equal those of maritalStatusItems(), or a chosen status would find no
// letter.
const char* const kMarital[][2] = {{"M", "MARRIED"}, {"E", "WIDOWER"}, {"R", "REMARRIED"}, {"U", "UNMARRIED"},
                                   {"W", "WIDOW"},   {"D", "DIVORCEE"}, {"N", "NA"}};

QString text(const QSqlRecord& r, const char* column)
{
    const QVariant v = r.value(QLatin1String(column));
    return v.isNull() ? QString() : v.toString();
}

// NULL reads as 0, so a flag column without a value loads as false.
qint64 number(const QSqlRecord& r, const char* column)
{
    return r.value(QLatin1String(column)).toLongLong();
}

QString dateOf(const QSqlRecord& r, const char* column)
{
    return dateText(db::toDate(r.value(QLatin1String(column))));
}

// An empty box and a text that is no date both arrive at dateParam() as an invalid QDate. The two
// are not told apart here, so a wrong date has to be refused before.
QVariant dateValue(const QString& t)
{
    return db::dateParam(parseDate(t));
}

} // namespace

QStringList cityTypeItems()
{
    return {QStringLiteral("Metro"), QStringLiteral("Non-Metro")};
}

QStringList paymentModeItems()
{
    return {QStringLiteral("Cheque"), QStringLiteral("Cash"), QStringLiteral("Transfer"),
            QStringLiteral("Bank Transfer"), QStringLiteral("DD"), QStringLiteral("NEFT")};
}

QStringList genderItems()
{
    return {QStringLiteral("MALE"), QStringLiteral("FEMALE")};
}

QStringList maritalStatusItems()
{
    return {QStringLiteral("MARRIED"), QStringLiteral("UNMARRIED"), QStringLiteral("WIDOWER"),
            QStringLiteral("REMARRIED"), QStringLiteral("WIDOW"), QStringLiteral("DIVORCEE"), QStringLiteral("NA")};
}

QString maritalLetter(const QString& text)
{
    for (const auto& m : kMarital)
        if (text == QLatin1String(m[1]))
            return QLatin1String(m[0]);
    // A blank or unknown word gives an empty letter, on which storedColumns() leaves the column
    // out.
    return {};
}

QString maritalText(const QString& letter)
{
    for (const auto& m : kMarital)
        if (letter == QLatin1String(m[0]))
            return QLatin1String(m[1]);
    return {};
}

bool hodIsShortList(const QString& reportsFolderSetting)
{
    // The whole setting has to match, apart from case and outer blanks; a longer path containing
    // the word does not count.
    return reportsFolderSetting.trimmed().toUpper() == QLatin1String("QUILLET");
}

double numericValue(const QString& text)
{
    // Blanks are ignored anywhere ("4 00 001" is 400001); the rest is read as every typed
    // figure is.
    return numericValue(text, QString()).number;
}

payroll::TypedNumber numericValue(const QString& text, const QString& caption)
{
    QString compact = text;
    // The pattern also takes out tabs and line breaks, which can come with a pasted figure.
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    return payroll::typedNumber(compact, caption);
}

bool isEmptyDate(const QString& text)
{
    // An unfilled mask such as "__/__/____" counts as empty once its underscores and slashes are
    // gone, while "1_/__/____" leaves "1" and does not.
    QString t = text;
    t.remove(QLatin1Char('_')).remove(QLatin1Char('/'));
    return t.trimmed().isEmpty();
}

QDate parseDate(const QString& text)
{
    if (isEmptyDate(text))
        return {};
    // Day and month may have one or two digits, so "5/4/2024" and "05/04/2024" give the same date.
    // A day that does not exist, such as 31/02/2024, gives an invalid one.
    return QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
}

// An empty box passes although parseDate() gives an invalid date for it, so true does not mean
// that there is a date.
bool isValidDateText(const QString& text)
{
    return isEmptyDate(text) || parseDate(text).isValid();
}

// The padded form written here is one that parseDate() reads back to the same day.
QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The stamp joins all columns as NAME=value, so a change in a column the form does not show alters
// it too, as does a column added to the table. A missing row gives an empty stamp.
QString employeeStamp(const db::Database& db, qint64 empId)
{
    const auto row = db.row(QStringLiteral("SELECT * FROM EMP WHERE EMP_ID = ?"), {empId});
    if (!row)
        return {};
    QStringList parts;
    for (int i = 0; i < row->count(); ++i) {
        // NULL gets a mark of its own, so that a change between NULL and an empty text still shows
        // in the stamp.
        const QVariant v = row->value(i);
        parts << row->fieldName(i).toUpper() + QLatin1Char('=') + (v.isNull() ? QStringLiteral("<null>") : v.toString());
    }
    // The separator is a control character that is hardly ever typed, which keeps neighbouring
    // values from running into each other.
    return parts.join(QChar(0x1f));
}

std::optional<LoadedEmployee> loadEmployee(const payroll::PayrollContext& ctx, qint64 empId, bool hodShortList)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return std::nullopt;
    const db::Database& db = ctx.db;
    const auto found = db.row(QStringLiteral("SELECT * FROM EMP WHERE EMP_ID = ?"), {empId});
    if (!found)
        return std::nullopt;
    const QSqlRecord& r = *found;
    LoadedEmployee out;
    out.empId = number(r, "EMP_ID");
    out.locationId = number(r, "LOCATION");
    out.stamp = employeeStamp(db, empId);
    EmployeeEntry& e = out.entry;
    e.code = text(r, "EMP_CODE");
    e.name = text(r, "EMP_NAME");
    e.father = text(r, "FATHER");
    e.phone = text(r, "PHONE");
    e.address = text(r, "ADDRESS");
    e.addressP = text(r, "ADDRESSP");
    e.pin = text(r, "PIN_NO");
    e.pan = text(r, "PAN_NO");
    e.location = nameOfId(db, Master::Location, out.locationId);
    e.city = shortListName(db, number(r, "CITY"));
    // Any value but "M", NULL included, shows as Non-Metro. The gender below is read the same way,
    // with FEMALE as the other case.
    e.cityType = text(r, "CITY_TYPE") == QLatin1String("M") ? QStringLiteral("Metro") : QStringLiteral("Non-Metro");
    e.doj = dateOf(r, "DOJ");
    e.dob = dateOf(r, "DOB");
    e.pymtMode = text(r, "PYMT_MODE");
    e.bankName = nameOfId(db, Master::Bank, number(r, "BANK_NAME"));
    e.bankAcNo = text(r, "BANK_AC_NO");
    e.dept = shortListName(db, number(r, "DEPT"));
    e.desig = shortListName(db, number(r, "DESIG"));
    e.grade = nameOfId(db, Master::Grade, number(r, "GRADE"));
    e.pfNo = text(r, "PF_NO");
    e.pfDate = dateOf(r, "PF_DATE");
    e.gender = text(r, "GENDER") == QLatin1String("M") ? QStringLiteral("MALE") : QStringLiteral("FEMALE");
    e.esiNo = text(r, "ESI_NO");
    e.esiDate = dateOf(r, "ESI_DATE");
    e.maritalStatus = maritalText(text(r, "MARITAL_STATUS"));
    e.shift = nameOfId(db, Master::Shift, number(r, "SHIFT_ID"));
    e.email = text(r, "EMAIL");
    e.noChild = QString::number(number(r, "NO_CHILD"));
    e.step = text(r, "UDF1");
    e.costCenter = shortListName(db, number(r, "CC_ID"));
    e.dor = dateOf(r, "DOR");
    e.fpfNo = text(r, "FPF_NO");
    e.oldPfNo = text(r, "OLD_PF_NO");
    e.doh = dateOf(r, "DOH");
    e.bloodGroup = text(r, "BLOOD_GROUP");
    e.uanNo = text(r, "UAN_NO");
    e.reasonForLeaving = text(r, "REASON_FOR_LEAVING");
    e.education = text(r, "EDUCATION");
    e.pfStartDate = dateOf(r, "PF_START_DATE");
    e.experience = text(r, "EXPERIENCE");
    e.pfSetDate = dateOf(r, "PF_SET_DATE");
    e.prvEmployer = text(r, "PRV_EMPLOYER");
    e.hrd = nameOfId(db, Master::Employee, number(r, "HRD_EMP_ID"));
    e.doc = dateOf(r, "DOC");
    e.aadhaar = text(r, "AADHAAR_NO");
    e.ifsc = text(r, "IFSC_CODE");
    // The same two columns hold ids of either the short list or the employees, depending on this
    // flag. Loading and saving must use the same flag, or an id of one list would be looked up in
    // the other.
    if (hodShortList) {
        e.hod = shortListName(db, number(r, "HOD_EMP_ID"));
        e.hod2 = shortListName(db, number(r, "HOD_EMP_ID2"));
    } else {
        e.hod = nameOfId(db, Master::Employee, number(r, "HOD_EMP_ID"));
        e.hod2 = nameOfId(db, Master::Employee, number(r, "HOD_EMP_ID2"));
    }
    e.pensionScheme = number(r, "PENSION_SCHEME") != 0;
    e.taxYn = number(r, "TAXYN") != 0;
    e.memberTrust = number(r, "MEMBER_TRUST") != 0;
    e.contract = number(r, "CONTRACT") != 0;
    e.financeYn = number(r, "FINANCEYN") != 0;
    e.edliYn = number(r, "EDLIYN") != 0;
    e.fixPf = number(r, "FIX_PF") != 0;
    // This date is kept as a QDate, not as box text, and is only loaded: storedColumns() has no
    // INCR_DATE.
    e.incrDate = db::toDate(r.value(QStringLiteral("INCR_DATE")));
    return out;
}

qint64 employeeIdOfName(const payroll::PayrollContext& ctx, const QString& name)
{
    const qint64 id = idOfName(ctx.db, Master::Employee, name);
    // An unknown name and an employee of another location both give 0, so the caller cannot tell
    // which it was.
    return id != 0 && payroll::employeeOfUserLocations(ctx, id) ? id : 0;
}

EmployeeEntry normalisedEntry(EmployeeEntry entry)
{
    // An empty or unreadable PF start date takes over the joining date as typed: with "01/04/2023"
    // as joining date, a blank start becomes "01/04/2023". A valid start date is kept.
    if (!parseDate(entry.pfStartDate).isValid())
        entry.pfStartDate = entry.doj;
    return entry;
}

std::vector<std::pair<QString, QVariant>> storedColumns(const db::Database& db, const EmployeeEntry& e,
                                                        bool hodShortList, const EmployeeSaveRun* run)
{
    // These two lambdas hide the functions of the same name, so the calls below stay alike whether
    // the lookup goes through the run or straight to the database. The employee:: prefix is
    // needed, since the bare name would mean the lambda itself.
    const auto idOfName = [&](const db::Database& d, Master master, const QString& name) {
        return run ? run->idOfName(master, name) : employee::idOfName(d, master, name);
    };
    const auto shortListId = [&](const db::Database& d, const QString& list, const QString& name) {
        return run ? run->shortListId(list, name) : employee::shortListId(d, list, name);
    };
    std::vector<std::pair<QString, QVariant>> c;
    // Texts pass through textParam() at this one place; ids, flags and dates are handed on as they
    // are.
    auto add = [&](const char* column, const QVariant& v) {
        c.emplace_back(QLatin1String(column), v.typeId() == QMetaType::QString ? textParam(v.toString()) : v);
    };
    auto flag = [](bool b) { return QVariant(b ? 1 : 0); };
    add("EMP_CODE", e.code);
    add("EMP_NAME", e.name);
    // This second form of the name has its blanks collapsed and is in capitals: " anil  kumar "
    // becomes "ANIL KUMAR".
    add("EMP_NAMEP", e.name.simplified().toUpper());
    add("FATHER", e.father);
    // The phone is kept as typed: read as a number, "022-2345678" would keep its area code alone
    // and the rest of the number would be lost.
    add("PHONE", e.phone.trimmed());
    add("ADDRESS", e.address);
    add("ADDRESSP", e.addressP);
    // The pin goes through a number and back to text, so "110 011" is stored as "110011"; the cast
    // cuts off a fraction.
    add("PIN_NO", QString::number(qint64(numericValue(e.pin))));
    add("PAN_NO", e.pan);
    add("LOCATION", idOfName(db, Master::Location, e.location));
    add("CITY", shortListId(db, QStringLiteral("CITY"), e.city));
    add("CITY_TYPE", e.cityType == QLatin1String("Metro") ? QStringLiteral("M") : QStringLiteral("N"));
    add("DOJ", dateValue(e.doj));
    add("DOB", dateValue(e.dob));
    add("PYMT_MODE", e.pymtMode);
    add("BANK_NAME", idOfName(db, Master::Bank, e.bankName));
    add("BANK_AC_NO", e.bankAcNo);
    add("DEPT", shortListId(db, QStringLiteral("DEPT"), e.dept));
    add("DESIG", shortListId(db, QStringLiteral("DESIG"), e.desig));
    add("GRADE", idOfName(db, Master::Grade, e.grade));
    add("PF_NO", e.pfNo);
    add("PF_DATE", dateValue(e.pfDate));
    // The first letter is what loadEmployee() tests: "MALE" gives "M" and "FEMALE" gives "F".
    add("GENDER", e.gender.left(1));
    add("ESI_NO", e.esiNo);
    add("ESI_DATE", dateValue(e.esiDate));
    const QString marital = maritalLetter(e.maritalStatus);
    // Without a letter the list carries no marital status at all, rather than an empty one.
    if (!marital.isEmpty())
        add("MARITAL_STATUS", marital);
    add("SHIFT_ID", idOfName(db, Master::Shift, e.shift));
    add("EMAIL", e.email);
    add("NO_CHILD", qint64(numericValue(e.noChild)));
    add("UDF1", e.step);
    add("CC_ID", shortListId(db, QStringLiteral("COST_CENTER"), e.costCenter));
    add("DOR", dateValue(e.dor));
    add("FPF_NO", e.fpfNo);
    add("OLD_PF_NO", e.oldPfNo);
    add("DOH", dateValue(e.doh));
    add("BLOOD_GROUP", e.bloodGroup);
    add("UAN_NO", e.uanNo);
    add("REASON_FOR_LEAVING", e.reasonForLeaving);
    add("EDUCATION", e.education);
    add("PF_START_DATE", dateValue(e.pfStartDate));
    add("EXPERIENCE", e.experience);
    add("PF_SET_DATE", dateValue(e.pfSetDate));
    add("PRV_EMPLOYER", e.prvEmployer);
    add("HRD_EMP_ID", idOfName(db, Master::Employee, e.hrd));
    add("DOC", dateValue(e.doc));
    add("AADHAAR_NO", e.aadhaar);
    add("IFSC_CODE", e.ifsc);
    // The names are looked up in the list that loadEmployee() reads them from under the same flag.
    if (hodShortList) {
        add("HOD_EMP_ID", shortListId(db, QStringLiteral("HOD"), e.hod));
        add("HOD_EMP_ID2", shortListId(db, QStringLiteral("HOD"), e.hod2));
    } else {
        add("HOD_EMP_ID", idOfName(db, Master::Employee, e.hod));
        add("HOD_EMP_ID2", idOfName(db, Master::Employee, e.hod2));
    }
    add("PENSION_SCHEME", flag(e.pensionScheme));
    add("TAXYN", flag(e.taxYn));
    add("MEMBER_TRUST", flag(e.memberTrust));
    add("CONTRACT", flag(e.contract));
    add("FINANCEYN", flag(e.financeYn));
    add("EDLIYN", flag(e.edliYn));
    add("FIX_PF", flag(e.fixPf));
    return c;
}

} // namespace zorv::employee
