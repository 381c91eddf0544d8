#include "imports/employeeimport.h"
#include "foundation/context/monthguard.h"
#include "employee/employeerecord.h"
#include "employee/employeesave.h"
#include "employee/employeeudf.h"
#include "employee/masterlookup.h"
#include "platform/workbook/cellref.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>
#include <map>
#include <tuple>

namespace zorv::imports {

namespace {

using employee::EmployeeEntry;

// How a column's cell becomes the entry's text.
enum class Kind {
    Name, Code, Text, Date,
    CityType, PaymentMode, Gender, Marital,   // fixed lists of the form
    Location, Bank, Grade, Shift,             // masters by name
    City, Dept, Desig, CostCenter,            // short lists
    Hod, Hrd                                  // employees by name (HOD: or the short list "HOD")
};

struct Field {
    const char* box;
    const char* heading;
    Kind kind;
    QString EmployeeEntry::*member;
};

// Columns A to AT in order.
const Field kFields[] = {
    {"MEMP_NAME", "Employee Name", Kind::Name, &EmployeeEntry::name},
    {"MEMP_CODE", "Employee Code", Kind::Code, &EmployeeEntry::code},
    {"MFATHER", "Father Name", Kind::Text, &EmployeeEntry::father},
    {"MPHONE", "Phone No", Kind::Text, &EmployeeEntry::phone},
    {"MPAN_NO", "PAN No", Kind::Text, &EmployeeEntry::pan},
    {"MADDRESS", "Address", Kind::Text, &EmployeeEntry::address},
    {"MLOCATION", "Location", Kind::Location, &EmployeeEntry::location},
    {"MCITY", "City", Kind::City, &EmployeeEntry::city},
    {"MPIN_NO", "Pin Code", Kind::Text, &EmployeeEntry::pin},
    {"MCITY_TYPE", "Metro/Non- Metro", Kind::CityType, &EmployeeEntry::cityType},
    {"MDOJ", "Date of Joining", Kind::Date, &EmployeeEntry::doj},
    {"MDOB", "Date of Birth", Kind::Date, &EmployeeEntry::dob},
    {"MPYMT_MODE", "Payment Mode", Kind::PaymentMode, &EmployeeEntry::pymtMode},
    {"MBANK_NAME", "Bank Name", Kind::Bank, &EmployeeEntry::bankName},
    {"MBANK_AC_NO", "Bank A/C No", Kind::Text, &EmployeeEntry::bankAcNo},
    {"MDEPT", "Department", Kind::Dept, &EmployeeEntry::dept},
    {"MDESIG", "Designation", Kind::Desig, &EmployeeEntry::desig},
    {"MGRADE", "Grade", Kind::Grade, &EmployeeEntry::grade},
    {"MPF_NO", "PF No", Kind::Text, &EmployeeEntry::pfNo},
    {"MPF_DATE", "PF Eligibility Date", Kind::Date, &EmployeeEntry::pfDate},
    {"MESI_NO", "ESIC No", Kind::Text, &EmployeeEntry::esiNo},
    {"MESI_DATE", "ESIC Admission Date", Kind::Date, &EmployeeEntry::esiDate},
    {"MDOR", "Date Resigning", Kind::Date, &EmployeeEntry::dor},
    {"MNO_CHILD", "No of Children", Kind::Text, &EmployeeEntry::noChild},
    {"MGENDER", "Gender", Kind::Gender, &EmployeeEntry::gender},
    {"MMARITAL_STATUS", "Marital Status", Kind::Marital, &EmployeeEntry::maritalStatus},
    {"MEMAIL", "E-Mail", Kind::Text, &EmployeeEntry::email},
    {"MSHIFT_ID", "Shift No.", Kind::Shift, &EmployeeEntry::shift},
    {"MUDF1", "Step", Kind::Text, &EmployeeEntry::step},
    {"MCC_ID", "Cost Center", Kind::CostCenter, &EmployeeEntry::costCenter},
    {"MFPF_NO", "Family Pension Fund No.", Kind::Text, &EmployeeEntry::fpfNo},
    {"MOLD_PF_NO", "Prv. Family Pension Fund No.", Kind::Text, &EmployeeEntry::oldPfNo},
    {"MHOD_EMP_ID", "HOD", Kind::Hod, &EmployeeEntry::hod},
    {"MHRD_EMP_ID", "HRD Person", Kind::Hrd, &EmployeeEntry::hrd},
    {"MEDUCATION", "Education", Kind::Text, &EmployeeEntry::education},
    {"MEXPERIENCE", "Experience", Kind::Text, &EmployeeEntry::experience},
    {"MPRV_EMPLOYER", "Previous Employer", Kind::Text, &EmployeeEntry::prvEmployer},
    {"MDOC", "DOC", Kind::Date, &EmployeeEntry::doc},
    {"MADDRESSP", "Permanent Address", Kind::Text, &EmployeeEntry::addressP},
    {"MBLOOD_GROUP", "Blood Group", Kind::Text, &EmployeeEntry::bloodGroup},
    {"MPF_START_DATE", "PF Start Date", Kind::Date, &EmployeeEntry::pfStartDate},
    {"MPF_SET_DATE", "PF Settlement Date", Kind::Date, &EmployeeEntry::pfSetDate},
    {"MUAN_NO", "UAN No", Kind::Text, &EmployeeEntry::uanNo},
    {"MAADHAAR_NO", "Aadhaar No", Kind::Text, &EmployeeEntry::aadhaar},
    {"MIFSC_CODE", "IFSC Code", Kind::Text, &EmployeeEntry::ifsc},
    {"MREASON_FOR_LEAVING", "Reason For Leaving", Kind::Text, &EmployeeEntry::reasonForLeaving},
};
static_assert(std::size(kFields) == kEmployeeFieldColumns);

constexpr int kNameColumn = 1;
constexpr int kCodeColumn = 2;
constexpr int kDorColumn = 23;   // W

// The workbook column of an entry's field (1 = A).
int columnOf(QString EmployeeEntry::*member)
{
    for (int i = 0; i < kEmployeeFieldColumns; ++i)
        if (kFields[i].member == member)
            return i + 1;
    return 0;
}

// Names of a master by key (trimmed, capitals) -> the name as the master holds it.
using NameMap = QHash<QString, QString>;

NameMap namesOf(const db::Database& db, const QString& sql, const db::Params& params = {})
{
    NameMap out;
    for (const QSqlRecord& r : db.rows(sql, params)) {
        const QString name = r.value(0).toString();
        if (!name.trimmed().isEmpty() && !out.contains(codeKey(name)))
            out.insert(codeKey(name), name);
    }
    return out;
}

struct Existing {
    qint64 id = 0;
    int location = 0;
};

struct Head {
    qint64 id = 0;
    bool reimbursement = false;
};

struct Masters {
    NameMap locations, banks, grades, shifts, cities, depts, desigs, costCenters;
    QSet<QString> declined;               // "LIST|name key|row" of the short-list names the operator declined
    QHash<QString, int> locationIds;
    QHash<QString, Existing> byCode;
    QHash<QString, QString> codeOfName;   // name key -> code key
    QHash<QString, Head> heads;
    QHash<QString, employee::UdfDefinition> udfs;
};

Masters readMasters(const db::Database& db)
{
    Masters m;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, LOCATION FROM LOCATION"))) {
        const QString name = r.value(1).toString();
        if (!name.trimmed().isEmpty() && !m.locations.contains(codeKey(name))) {
            m.locations.insert(codeKey(name), name);
            m.locationIds.insert(codeKey(name), r.value(0).toInt());
        }
    }
    m.banks = namesOf(db, QStringLiteral("SELECT BANK_NAME FROM BANK ORDER BY ID"));
    m.grades = namesOf(db, QStringLiteral("SELECT GRADE FROM GRADE ORDER BY ID"));
    m.shifts = namesOf(db, QStringLiteral("SELECT SHIFT_NAME FROM SHIFT ORDER BY ID"));
    const QString list = QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = ? ORDER BY ID");
    m.cities = namesOf(db, list, {QStringLiteral("CITY")});
    m.depts = namesOf(db, list, {QStringLiteral("DEPT")});
    m.desigs = namesOf(db, list, {QStringLiteral("DESIG")});
    m.costCenters = namesOf(db, list, {QStringLiteral("COST_CENTER")});
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, EMP_NAME, LOCATION FROM EMP ORDER BY EMP_ID"))) {
        const QString code = codeKey(r.value(1).toString());
        if (!m.byCode.contains(code))
            m.byCode.insert(code, {r.value(0).toLongLong(), r.value(3).toInt()});
        const QString name = r.value(2).toString();
        if (!name.trimmed().isEmpty())
            m.codeOfName.insert(codeKey(name), code);
    }
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EDPS, REM FROM EDPS ORDER BY ID"))) {
        const QString key = codeKey(r.value(1).toString());
        if (!key.isEmpty() && !m.heads.contains(key))
            m.heads.insert(key, {r.value(0).toLongLong(), r.value(2).toInt() != 0});
    }
    for (const employee::UdfDefinition& d : employee::udfDefinitions(db))
        if (!m.udfs.contains(codeKey(d.code)))
            m.udfs.insert(codeKey(d.code), d);
    return m;
}

bool usedHeading(const QString& heading)
{
    return !heading.isEmpty() && heading.compare(QLatin1String("END"), Qt::CaseInsensitive) != 0;
}

struct HeadColumn {
    int column = 0;
    qint64 id = 0;
};
struct UdfColumn {
    int column = 0;
    QString code;
};

struct Columns {
    std::vector<HeadColumn> salary, reimbursement;
    std::vector<UdfColumn> udf;
};

// The headings that name no head or field, a line each ("BK-Bonus"), in the message that
// refuses the workbook for them: salary heads first, then user-defined fields.
Columns checkHeadings(const workbook::Sheet& sheet, const Masters& m, QString& message)
{
    QStringList salaryLines, udfLines;
    Columns out;
    for (int c = kSalaryHeadFirst; c <= kReimbursementLast; ++c) {
        const QString heading = cellText(sheet, 1, c);
        if (!usedHeading(heading))
            continue;
        const QString letters = workbook::columnLetters(c);
        const auto it = m.heads.constFind(codeKey(heading));
        const bool reimbursement = c >= kReimbursementFirst;
        if (it == m.heads.cend())
            salaryLines << letters + QLatin1Char('-') + heading;
        else if (reimbursement && !it->reimbursement)
            salaryLines << letters + QLatin1Char('-') + heading + QStringLiteral("(Tick in EDPS as Part of Reimbursment)");
        else
            (reimbursement ? out.reimbursement : out.salary).push_back({c, it->id});
    }
    for (int c = kUdfFirst; c <= kUdfLast; ++c) {
        const QString heading = cellText(sheet, 1, c);
        if (!usedHeading(heading))
            continue;
        const auto it = m.udfs.constFind(codeKey(heading));
        if (it == m.udfs.cend())
            udfLines << workbook::columnLetters(c) + QLatin1Char('-') + heading;
        else
            out.udf.push_back({c, it->code});
    }
    // The salary heads' box first; the user-defined fields' only when the heads pass. Each line of
    // the list begins with its own line break, so an empty line follows the box's first line.
    if (!salaryLines.isEmpty())
        message = QStringLiteral("Some Invalid Salary Head Found \n\n") + salaryLines.join(QLatin1Char('\n'))
            + QStringLiteral("\n Please Update in Master  then try to import...");
    else if (!udfLines.isEmpty())
        message = QStringLiteral("Some Invalid UDF Head Found \n\n") + udfLines.join(QLatin1Char('\n'))
            + QStringLiteral("\n Please Update in Master  then try to import...");
    else
        message.clear();
    return out;
}

int lastDataRow(const workbook::Sheet& sheet)
{
    int row = 2;
    const int limit = std::min(kEmployeeLastRow, std::max(sheet.lastRow(), 1));
    while (row <= limit && !cellBlank(sheet, row, kNameColumn))
        ++row;
    return row - 1;
}

// Where the operator adds an entry of a master the workbook names.
QString masterMenu(Kind kind)
{
    switch (kind) {
    case Kind::Bank: return QStringLiteral("Setup > Bank");
    case Kind::City: return QStringLiteral("Setup > City");
    case Kind::Dept: return QStringLiteral("Setup > Department");
    case Kind::Desig: return QStringLiteral("Setup > Designation");
    case Kind::CostCenter: return QStringLiteral("Setup > Cost Center");
    default: return {};
    }
}

// The short list of a column the import may add names to, as the employee form does; blank for
// any other column.
QString shortListOf(Kind kind)
{
    switch (kind) {
    case Kind::City: return QStringLiteral("CITY");
    case Kind::Dept: return QStringLiteral("DEPT");
    case Kind::Desig: return QStringLiteral("DESIG");
    case Kind::CostCenter: return QStringLiteral("COST_CENTER");
    default: return {};
    }
}

// Reads one row's cells into the entry; refusals go to `refused`.
void readFields(const workbook::Sheet& sheet, int row, const Masters& m, EmployeeEntry& e,
                QList<RefusedCell>& refused)
{
    for (int i = 0; i < kEmployeeFieldColumns; ++i) {
        const Field& f = kFields[i];
        const int column = i + 1;
        if (f.kind == Kind::Name || f.kind == Kind::Code)
            continue;
        const QString letters = workbook::columnLetters(column);
        const QString caption = QLatin1String(f.heading);
        auto refuse = [&](const QString& reason) { refused.append({row, letters, reason}); };
        QString& target = e.*(f.member);
        if (f.kind == Kind::Date) {
            const CellDate d = cellDate(sheet, row, column, caption);
            if (!d.given)
                continue;
            if (!d.ok)
                refuse(d.error);
            else
                target = employee::dateText(d.date);
            continue;
        }
        const QString text = cellText(sheet, row, column);
        if (text.isEmpty())
            continue;   // a blank cell leaves the value as it is
        // A masked Aadhaar number (as the master workbooks write it) is no number: the stored
        // one stays.
        static const QRegularExpression masked(QStringLiteral("^[Xx]+[0-9]{0,4}$"));
        if (f.member == &EmployeeEntry::aadhaar && masked.match(text).hasMatch())
            continue;
        // A text that is no item of the list leaves the entry unselected: the save then asks
        // for it as for any blank mandatory entry.
        auto fromList = [&](const QStringList& items) {
            const auto item = listItem(items, text);
            target = item ? *item : QString();
        };
        auto fromMaster = [&](const NameMap& names) {
            if (m.declined.contains(shortListOf(f.kind) + QLatin1Char('|') + codeKey(text) + QLatin1Char('|') + QString::number(row))) {
                target.clear();
                return;
            }
            const auto it = names.constFind(codeKey(text));
            if (it == names.cend())
                refuse(QStringLiteral("%1 \"%2\" Not Found in Master File: add it under %3%4")
                           .arg(caption, text, masterMenu(f.kind),
                                shortListOf(f.kind).isEmpty() ? QString()
                                                              : QStringLiteral(", or let the import add it when it offers to")));
            else
                target = *it;
        };
        switch (f.kind) {
        case Kind::Text:
            // A PAN that is none is emptied; the texts "PANNOTAVBL" and "PANAPPLIED" stay.
            target = f.member == &EmployeeEntry::pan && !employee::isValidPanFormat(text) ? QString() : text;
            break;
        case Kind::CityType:
            fromList(employee::cityTypeItems());
            break;
        case Kind::PaymentMode:
            fromList(employee::paymentModeItems());
            break;
        case Kind::Gender:
            fromList(employee::genderItems());
            break;
        case Kind::Marital:
            fromList(employee::maritalStatusItems());
            break;
        case Kind::Location:
            // A name no location has empties the entry, without a message: the save refuses the
            // row for its blank location.
            target = m.locations.value(codeKey(text));
            break;
        case Kind::Bank:
            fromMaster(m.banks);
            break;
        case Kind::Grade:
            // A grade or shift no master row has is emptied, without a message: saved without it.
            target = m.grades.value(codeKey(text));
            break;
        case Kind::Shift:
            target = m.shifts.value(codeKey(text));
            break;
        case Kind::City:
            fromMaster(m.cities);
            break;
        case Kind::Dept:
            fromMaster(m.depts);
            break;
        case Kind::Desig:
            fromMaster(m.desigs);
            break;
        case Kind::CostCenter:
            fromMaster(m.costCenters);
            break;
        case Kind::Hod:
        case Kind::Hrd:
            // The save stores the id of the employee of that name (for the client with a HOD list,
            // of the list's entry), 0 when there is none.
            target = text;
            break;
        case Kind::Name:
        case Kind::Code:
        case Kind::Date:
            break;
        }
    }
}

} // namespace

const QStringList& employeeFieldHeadings()
{
    static const QStringList headings = [] {
        QStringList out;
        for (const Field& f : kFields)
            out << QLatin1String(f.heading);
        return out;
    }();
    return headings;
}

QString employeeColumnOfBox(const QString& box)
{
    for (int i = 0; i < kEmployeeFieldColumns; ++i)
        if (box == QLatin1String(kFields[i].box))
            return workbook::columnLetters(i + 1);
    return {};
}

std::vector<ExistingEmployeeRow> duplicateEmployeeEntries(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet)
{
    QSet<QString> codes;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_CODE FROM EMP")))
        codes.insert(codeKey(r.value(0).toString()));
    std::vector<ExistingEmployeeRow> out;
    const int last = lastDataRow(sheet);
    for (int row = 2; row <= last; ++row) {
        const QString code = cellText(sheet, row, kCodeColumn);
        if (code.isEmpty())
            break;   // the rows end at a blank code
        if (codes.contains(codeKey(code)))
            out.push_back({row, QStringLiteral("Duplicate Employee Name ") + cellText(sheet, row, kNameColumn) + QLatin1Char('(')
                                    + code + QStringLiteral(")\nDo You Want To Overwrite")});
        codes.insert(codeKey(code));   // a later row of the code overwrites what this one writes
    }
    return out;
}

std::vector<NewListEntry> newListEntries(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet)
{
    QHash<QString, NameMap> held;
    std::vector<NewListEntry> out;
    const int last = lastDataRow(sheet);
    for (int row = 2; row <= last; ++row) {
        if (cellBlank(sheet, row, kCodeColumn))
            break;   // the rows end at a blank code
        for (int i = 0; i < kEmployeeFieldColumns; ++i) {
            const QString list = shortListOf(kFields[i].kind);
            if (list.isEmpty())
                continue;
            if (!held.contains(list))
                held.insert(list, namesOf(ctx.db, QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = ? ORDER BY ID"), {list}));
            const QString name = cellText(sheet, row, i + 1);
            if (!name.isEmpty() && !held.value(list).contains(codeKey(name)))
                out.push_back({QLatin1String(kFields[i].heading), list, name, row});
        }
    }
    return out;
}

QString workbookRefusal(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet)
{
    QString message;
    checkHeadings(sheet, readMasters(ctx.db), message);
    if (!message.isEmpty())
        return message;
    // Every row with a date of resigning names its reason for leaving.
    const int last = lastDataRow(sheet);
    for (int row = 2; row <= last; ++row) {
        const CellDate dor = cellDate(sheet, row, kDorColumn, QStringLiteral("Date Resigning"));
        if (dor.given && dor.ok && cellText(sheet, row, kEmployeeFieldColumns).isEmpty())
            return QStringLiteral("Reason for leaving has not been defined for some employees\nwhose DOR has been set.");
    }
    return {};
}

QString newListEntryQuestion(const NewListEntry& entry)
{
    // The captions of the employee form's question.
    QString caption = entry.caption;
    if (entry.list == QLatin1String("CITY"))
        caption = QStringLiteral("City");
    else if (entry.list == QLatin1String("DEPT"))
        caption = QStringLiteral("Deptment");
    else if (entry.list == QLatin1String("DESIG"))
        caption = QStringLiteral("Designation");
    else if (entry.list == QLatin1String("COST_CENTER"))
        caption = QStringLiteral("Cost Center");
    return caption + QStringLiteral(" Not Found in Master File....\nAre You Sure To Create New Record As...\n") + entry.name;
}

EmployeeImportResult importEmployees(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet,
                                     const EmployeeImportRequest& request, const ImportProgress& progress)
{
    EmployeeImportResult out;
    if (!request.mayAdd && !request.mayEdit) {
        out.status = ImportStatus::NoRight;
        out.message = QStringLiteral("You have no right to add or edit employees...");
        return out;
    }
    // Each row goes through the employee save, which waits only for a run of the salary month.
    const payroll::MonthGuard month = payroll::guardMonthWrite(ctx, {}, payroll::MonthRules::None);
    if (!month.ok()) {
        out.status = ImportStatus::MonthClosed;
        out.message = month.message();
        return out;
    }
    const db::Database& db = ctx.db;
    db::Transaction tx(db);
    employee::lockEmployeeSaves(db);
    // The city, department, designation and cost-centre names the operator agreed to add: within
    // the run's transaction, so that a refused workbook adds none of them.
    static const QStringList shortLists{QStringLiteral("CITY"), QStringLiteral("DEPT"), QStringLiteral("DESIG"), QStringLiteral("COST_CENTER")};
    for (const NewListEntry& n : request.addListEntries)
        if (shortLists.contains(n.list) && !n.name.trimmed().isEmpty()
            && !db.scalar(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = ? AND FIELD_NAME = ?"), {n.list, n.name}).isValid())
            employee::addShortListEntry(db, n.list, n.name);
    Masters m = readMasters(db);
    for (const NewListEntry& n : request.declinedListEntries)
        m.declined.insert(n.list + QLatin1Char('|') + codeKey(n.name) + QLatin1Char('|') + QString::number(n.row));
    // Headings that name no head or field, or a date of leaving without its reason: nothing is
    // imported.
    QString headingMessage;
    const Columns columns = checkHeadings(sheet, m, headingMessage);
    if (headingMessage.isEmpty())
        headingMessage = workbookRefusal(ctx, sheet);
    if (!headingMessage.isEmpty()) {
        out.status = ImportStatus::Refused;
        out.message = headingMessage;
        return out;   // the transaction rolls back: the names agreed to are not added either
    }

    // The rows end before the first blank code, which is named after the refusals of the rows
    // above it.
    int last = lastDataRow(sheet);
    int blankCodeRow = 0;
    for (int row = 2; row <= last; ++row)
        if (cellText(sheet, row, kCodeColumn).isEmpty()) {
            blankCodeRow = row;
            last = row - 1;
            break;
        }
    // The first row of each code of the workbook: a later row of the same code overwrites the
    // employee that the first one wrote, as a row of a stored employee's code overwrites him.
    QHash<QString, int> rowOfCode;
    for (int row = 2; row <= last; ++row) {
        const QString code = codeKey(cellText(sheet, row, kCodeColumn));
        if (!rowOfCode.contains(code))
            rowOfCode.insert(code, row);
    }
    // A name that another code holds gets " ! " and the code, as the employee form's import always did.
    QHash<QString, QString> codeOfName = m.codeOfName;

    int newEmployees = 0;
    for (auto it = rowOfCode.cbegin(); it != rowOfCode.cend(); ++it)
        if (!m.byCode.contains(it.key()))
            ++newEmployees;

    // A bank name the bank master lacks becomes a bank at once, without asking, as leaving the
    // employee form's bank box adds it: for every row the run goes on to write.
    const int bankColumn = columnOf(&EmployeeEntry::bankName);
    for (int row = 2; row <= last; ++row) {
        const QString key = codeKey(cellText(sheet, row, kCodeColumn));
        const bool overwrites = m.byCode.contains(key) || rowOfCode.value(key) != row;
        if (key.isEmpty() || (overwrites && (!request.overwrite || request.keptRows.contains(row))))
            continue;
        if (const QString bank = cellText(sheet, row, bankColumn).trimmed();
            !bank.isEmpty() && !m.banks.contains(codeKey(bank)) && employee::addBankByName(db, bank))
            m.banks.insert(codeKey(bank), bank);
    }

    employee::EmployeeSaveRun run = employee::EmployeeSaveRun::read(db, ctx.fyId);
    // The rows are checked one by one as the employee save checks them and written together at the end.
    employee::EmployeeBatch batch(ctx, run, request.mayAdd ? newEmployees : 0);
    QHash<QString, std::pair<qint64, EmployeeEntry>> writtenOfCode;   // code -> the employee a row of this run wrote
    struct UdfWrite {
        qint64 empId;
        qint64 udfId;
        QString value;
    };
    std::vector<UdfWrite> udfWrites;   // written once the employees are
    // The heads of a row whose master data was refused, for an employee it overwrites: written
    // all the same, once the employees are, unless a later row of his that was saved gives them.
    struct HeadWrite {
        qint64 empId;
        qint64 headId;
        double amount;
        bool reimbursement;
        int row;
    };
    std::vector<HeadWrite> refusedRowHeads;
    std::map<std::tuple<qint64, qint64, bool>, int> savedHeadRow;   // employee, head, reimbursement -> last saved row
    const auto keepHeadsOfRefusedRow = [&](qint64 empId, int row, const std::vector<std::pair<qint64, double>>& structure,
                                           const std::vector<std::pair<qint64, double>>& reimbursements,
                                           const std::vector<std::pair<qint64, QString>>& udfValues) {
        if (empId <= 0)
            return;   // a new employee refused gets nothing
        for (const auto& [head, amount] : structure)
            refusedRowHeads.push_back({empId, head, amount, false, row});
        for (const auto& [head, amount] : reimbursements)
            refusedRowHeads.push_back({empId, head, amount, true, row});
        for (const auto& [udfId, value] : udfValues)
            udfWrites.push_back({empId, udfId, value});
    };
    for (int row = 2; row <= last; ++row) {
        if (progress)
            progress(row - 1, last - 1);
        const QString code = cellText(sheet, row, kCodeColumn);
        const QString key = codeKey(code);
        if (key.isEmpty())
            continue;
        const auto existing = m.byCode.constFind(key);
        const auto earlier = writtenOfCode.constFind(key);
        const bool overwrite = existing != m.byCode.cend() || earlier != writtenOfCode.cend();
        if (overwrite && (!request.overwrite || request.keptRows.contains(row))) {
            ++out.skipped;
            continue;
        }
        if (overwrite && !request.mayEdit) {
            out.refused.append({row, QStringLiteral("B"),
                                QStringLiteral("employee %1 exists and you have no right to edit employees").arg(code)});
            continue;
        }
        if (!overwrite && !request.mayAdd) {
            out.refused.append({row, QStringLiteral("B"), QStringLiteral("you have no right to add employees")});
            continue;
        }

        employee::EmployeeSave save;
        if (earlier != writtenOfCode.cend()) {
            // The employee as an earlier row of the workbook wrote him.
            save.empId = earlier->first;
            save.entry = earlier->second;
        } else if (overwrite) {
            const auto loaded = employee::loadEmployee(ctx, existing->id, request.hodShortList);
            if (!loaded) {
                out.refused.append({row, QStringLiteral("B"),
                                    QStringLiteral("employee %1 is not of a location allotted to you").arg(code)});
                continue;
            }
            save.empId = loaded->empId;
            save.stamp = loaded->stamp;
            save.entry = loaded->entry;
        }
        save.hodShortList = request.hodShortList;
        EmployeeEntry& e = save.entry;
        e.code = overwrite ? e.code : code;

        QList<RefusedCell> rowRefusals;
        readFields(sheet, row, m, e, rowRefusals);

        const QString name = cellText(sheet, row, kNameColumn);
        const QString holder = codeOfName.value(codeKey(name), key);
        e.name = holder == key ? name : name + QStringLiteral(" ! ") + code;
        codeOfName.insert(codeKey(e.name), key);

        if (!e.location.isEmpty() && !ctx.locationAllowed(m.locationIds.value(codeKey(e.location))))
            rowRefusals.append({row, QStringLiteral("G"),
                                QStringLiteral("Location \"%1\" is not allotted to you").arg(e.location)});

        std::vector<std::pair<qint64, double>> structure, reimbursements;
        for (const HeadColumn& h : columns.salary) {
            const QString text = cellText(sheet, row, h.column);
            if (text.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0) {
                structure.emplace_back(h.id, 0.0);
                continue;
            }
            // The number the cell begins with; only an amount above 0 is written: 0 (a text that
            // begins with no number) or a negative amount leaves the head as it is.
            const CellNumber n = cellLeadingNumber(sheet, row, h.column, cellText(sheet, 1, h.column));
            if (!n.given)
                continue;
            if (!n.ok)
                rowRefusals.append({row, workbook::columnLetters(h.column), n.error});
            else if (n.value > 0)
                structure.emplace_back(h.id, n.value);
        }
        for (const HeadColumn& h : columns.reimbursement) {
            // "Y" gives no reimbursement head: ignored, as 0 and a negative amount are.
            if (cellText(sheet, row, h.column).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
                continue;
            const CellNumber n = cellLeadingNumber(sheet, row, h.column, cellText(sheet, 1, h.column));
            if (!n.given)
                continue;
            if (!n.ok)
                rowRefusals.append({row, workbook::columnLetters(h.column), n.error});
            else if (n.value > 0)
                reimbursements.emplace_back(h.id, n.value);
        }
        if (!structure.empty())
            save.structure = structure;
        if (!reimbursements.empty())
            save.reimbursements = reimbursements;
        // User-defined values go into EMP_UDF as the cells hold them, with no type test; an empty
        // cell leaves a stored value as it was. Only the column's width is held to.
        std::vector<std::pair<qint64, QString>> udfValues;   // field id, value
        for (const UdfColumn& u : columns.udf) {
            const QString value = cellRawText(sheet, row, u.column);
            if (value.isEmpty())
                continue;
            if (value.size() > employee::kUdfValueLength)
                rowRefusals.append({row, workbook::columnLetters(u.column),
                                    QStringLiteral("Value should be at most %1 characters.").arg(employee::kUdfValueLength)});
            else
                udfValues.emplace_back(m.udfs.value(codeKey(u.code)).id, value);
        }

        if (!rowRefusals.isEmpty()) {
            out.refused.append(rowRefusals);
            keepHeadsOfRefusedRow(save.empId, row, structure, reimbursements, udfValues);
            continue;
        }
        const employee::SaveResult saved = batch.add(save);
        switch (saved.status) {
        case employee::SaveResult::Status::Saved:
            ++(saved.added ? out.added : out.overwritten);
            writtenOfCode.insert(key, {saved.empId, saved.entry});
            for (const auto& [head, amount] : structure)
                savedHeadRow[{saved.empId, head, false}] = row;
            for (const auto& [head, amount] : reimbursements)
                savedHeadRow[{saved.empId, head, true}] = row;
            for (const auto& [udfId, value] : udfValues)
                udfWrites.push_back({saved.empId, udfId, value});
            for (const employee::Refusal& w : saved.warnings)
                out.warned.append({row, employeeColumnOfBox(w.box), w.message});
            break;
        case employee::SaveResult::Status::Refused:
            out.refused.append({row, employeeColumnOfBox(saved.refusal.box), saved.refusal.message});
            keepHeadsOfRefusedRow(save.empId, row, structure, reimbursements, udfValues);
            break;
        case employee::SaveResult::Status::ChangedElsewhere:
            out.refused.append({row, QStringLiteral("B"), QStringLiteral("employee %1 was changed by another user meanwhile").arg(code)});
            break;
        case employee::SaveResult::Status::LocationNotAllowed:
            out.refused.append({row, QStringLiteral("G"), employee::locationNotAllowedMessage()});
            break;
        }
    }
    if (blankCodeRow > 0)
        out.refused.append({blankCodeRow, QStringLiteral("B"), QStringLiteral("Can't Import Because Employee Code Is Blank...")});
    // The good rows are written together, the refused ones named.
    if (!request.writeGoodRows && !out.refused.isEmpty()) {
        out.status = ImportStatus::Refused;
        out.added = out.overwritten = 0;
        out.warned.clear();
        return out;   // the transaction rolls back: nothing of the workbook stays
    }
    batch.write();
    for (const HeadWrite& w : refusedRowHeads) {
        if (const auto saved = savedHeadRow.find({w.empId, w.headId, w.reimbursement}); saved != savedHeadRow.end() && saved->second > w.row)
            continue;
        const QString table = w.reimbursement ? QStringLiteral("EMPREMB") : QStringLiteral("EMPS");   // one of two constants
        if (db.execute(QStringLiteral("UPDATE %1 SET AMOUNT = ? WHERE EMP_ID = ? AND EDPS_ID = ?").arg(table), {w.amount, w.empId, w.headId}) == 0)
            db.exec(QStringLiteral("INSERT INTO %1 (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)").arg(table), {w.empId, w.headId, w.amount});
    }
    // In row order: a later row of the same employee and field wins.
    for (const UdfWrite& w : udfWrites) {
        const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM EMP_UDF WHERE EMP_ID = ? AND UDF_ID = ? ORDER BY ID"), {w.empId, w.udfId});
        if (id.isNull())
            db.exec(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, ?)"), {w.empId, w.udfId, w.value});
        else
            db.exec(QStringLiteral("UPDATE EMP_UDF SET UDF_VALUE = ? WHERE ID = ?"), {w.value, id});
    }
    tx.commit();
    return out;
}

} // namespace zorv::imports
