/*
 * Checks an employee entry and stores it with its dependent lines, either at once or gathered with
 * many others. saveEmployee() takes the month guard, opens a transaction, takes the save lock,
 * runs checkEntry() and writes the EMP row, then the tax row and the lines that need the
 * employee's id. For many saves, EmployeeSaveRun holds in memory what the checks would otherwise
 * query for each employee, and every accepted save must be recorded in it so that the next is
 * judged against it. EmployeeBatch goes further: add() checks and gathers rows, and write() sends
 * them in bulk, so rows added since the last write() are lost if it is not called. Both ways share
 * checkEntry() and storedColumns(), so a rule changed there holds for both.
 */
#include "employee/employeesave.h"
#include "employee/masterlookup.h"
#include "foundation/checks/aadhaar.h"
#include "foundation/checks/insurancenumber.h"
#include "foundation/checks/membername.h"
#include "foundation/entry/entryvalues.h"
#include "foundation/context/monthguard.h"
#include "platform/db/bulkwriter.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <QSet>
#include <algorithm>
#include <deque>
#include <map>

namespace zorv::employee {

namespace {

// The columns that may be asked about in a duplicate test. The database version splices the column
// name into its SQL text, since a name cannot be a bound parameter, so a name outside this set
// must be stopped before the statement is built.
const QSet<QString>& duplicateColumns()
{
    static const QSet<QString> columns{QStringLiteral("EMP_NAME"), QStringLiteral("EMP_CODE"), QStringLiteral("PF_NO"),
                                       QStringLiteral("UAN_NO"),   QStringLiteral("ESI_NO"),   QStringLiteral("BANK_AC_NO"),
                                       QStringLiteral("AADHAAR_NO"), QStringLiteral("PAN_NO")};
    return columns;
}

// The advisory lock that serialises employee saves on PostgreSQL.
constexpr qint64 kEmployeeSaveLock = 0x5A4F525645454D50;   // "ZORVEEMP"

Refusal refuse(const char* box, const QString& message, bool plain = false)
{
    return {QLatin1String(box), message, plain};
}

// The date boxes, the captions their messages name and the entry's text of each (none for the
// lines' boxes), in the order a save checks them.
struct DateBox {
    const char* box;
    const char* caption;
    QString EmployeeEntry::*member;
};
// The rows without a member serve dateCaption() alone: checkEntry() steps over them, because the
// entry holds no text for those boxes.
const DateBox kDateBoxes[] = {
    {"MDOB", "Date of Birth", &EmployeeEntry::dob},
    {"MDOJ", "Date of Joining", &EmployeeEntry::doj},
    {"MPF_DATE", "PF Eligibility Date", &EmployeeEntry::pfDate},
    {"MESI_DATE", "ESIC Admission Date", &EmployeeEntry::esiDate},
    {"MDOR", "Last Working Day (Resigned)", &EmployeeEntry::dor},
    {"MDOH", "Resignation Confirmation Date", &EmployeeEntry::doh},
    {"MDOC", "DOC", &EmployeeEntry::doc},
    {"MPF_START_DATE", "PF Start Date", &EmployeeEntry::pfStartDate},
    {"MPF_SET_DATE", "PF Settlement Date", &EmployeeEntry::pfSetDate},
    {"MDOB_N", "Nominee's Date of Birth", nullptr},
    {"MSTART_DATE", "Leave Start Date", nullptr},
};

// A typed date's refusal (not a date, or none a payroll holds); nothing for a blank box.
std::optional<QString> typedDateRefusal(const QString& text, const QString& caption)
{
    if (isEmptyDate(text))
        return std::nullopt;
    const entry::Value v = entry::read(text, entry::field(caption, entry::Kind::Date));
    return v.ok ? std::nullopt : std::optional<QString>(v.error);
}

} // namespace

// Finds the caption by the box's exact name. An unknown box gets the general word "Date", so a
// message can still be formed.
QString dateCaption(const QString& box)
{
    for (const DateBox& d : kDateBoxes)
        if (box == QLatin1String(d.box))
            return QLatin1String(d.caption);
    return QStringLiteral("Date");
}

// Walks the table from top to bottom and returns the first failure, so the table's order decides
// which box the user is sent to first. Texts are trimmed before the test, so blanks alone count as
// empty. A date row is tested for emptiness first, because typedDateRefusal() lets an empty date
// pass.
std::optional<Refusal> checkRequired(const EmployeeEntry& e)
{
    const struct {
        const QString* text;
        const char* box;
        const char* caption;
        bool date;
    } fields[] = {
        {&e.name, "MEMP_NAME", "Employee Name", false},
        {&e.location, "MLOCATION", "Location", false},
        {&e.city, "MCITY", "City", false},
        {&e.cityType, "MCITY_TYPE", "Metro/Non Metro", false},
        {&e.desig, "MDESIG", "Designation", false},
        {&e.dept, "MDEPT", "Department", false},
        {&e.pymtMode, "MPYMT_MODE", "Payment Mode", false},
        {&e.doj, "MDOJ", "Date of Joining", true},
        {&e.dob, "MDOB", "Date of Birth", true},
        {&e.gender, "MGENDER", "Gender", false},
        {&e.maritalStatus, "MMARITAL_STATUS", "Marital Status", false},
    };
    for (const auto& f : fields) {
        if (f.date) {
            if (isEmptyDate(*f.text))
                return refuse(f.box, QStringLiteral("Invalid ") + QLatin1String(f.caption) + QStringLiteral("..."));
            if (const auto refusal = typedDateRefusal(*f.text, QLatin1String(f.caption)))
                return refuse(f.box, *refusal);
        } else if (f.text->trimmed().isEmpty()) {
            return refuse(f.box, QLatin1String(f.caption) + QStringLiteral(" Can't Be Blank..."));
        }
    }
    return std::nullopt;
}

// Asks whether a row other than empId holds the value, with outer blanks and case ignored on both
// sides: " ab12 " meets a stored "AB12". A new employee passes 0 as empId. An empty value is
// compared like any other, so a caller that allows several blanks must skip the call itself, as
// checkEntry() does for the PF, UAN and ESI numbers.
bool isDuplicate(const db::Database& db, qint64 empId, const QString& column, const QString& value)
{
    if (!duplicateColumns().contains(column))
        throw db::DbError(QStringLiteral("Not an employee number column"), column);
    return db.row(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_ID <> ? AND UPPER(TRIM(%1)) = ?").arg(column),
                  {empId, value.trimmed().toUpper()})
        .has_value();
}

QString duplicateMessage(const QString& column)
{
    if (column == QLatin1String("EMP_NAME"))
        return QStringLiteral("Duplicate Employee Name...");
    if (column == QLatin1String("EMP_CODE"))
        return QStringLiteral("Duplicate Employee Code...");
    if (column == QLatin1String("PAN_NO"))
        return QStringLiteral("Duplicate PAN No...");
    return QStringLiteral("Duplicate ") + column + QStringLiteral("...");
}

QString aadhaarMessage()
{
    return QStringLiteral("Invalid Aadhaar No...: an Aadhaar number has 12 digits, the last of them its check digit, without spaces");
}

// These are warnings and do not stop a save: they are gathered once the entry has been accepted
// and travel back in the result. Both names are looked at, so one save can bring two of them.
std::vector<Refusal> namesReturnsCannotCarry(const EmployeeEntry& e)
{
    std::vector<Refusal> out;
    const QString rest = QStringLiteral(" holds letters of another script than the Latin one, which the PF and ESI returns cannot "
                                        "carry: the returns hold the employee back until it is typed in English letters.");
    if (payroll::holdsLettersBeyondLatin(e.name))
        out.push_back(refuse("MEMP_NAME", QStringLiteral("Employee Name \"%1\"").arg(e.name.trimmed()) + rest));
    if (payroll::holdsLettersBeyondLatin(e.father))
        out.push_back(refuse("MFATHER", QStringLiteral("Father Name \"%1\"").arg(e.father.trimmed()) + rest));
    return out;
}

bool isPanPlaceholder(const QString& pan)
{
    const QString p = pan.trimmed().toUpper();
    return p == QLatin1String("PANNOTAVBL") || p == QLatin1String("PANAPPLIED");
}

// The placeholders are tested first because neither fits the pattern: "PANNOTAVBL" has N in fourth
// place, and "PANAPPLIED" has letters where the four digits belong. Case and outer blanks do not
// matter, so " abcpk1234l " passes, while "ABCDK1234L" fails because D is not among the letters
// allowed in fourth place. An empty text fails too, so callers test for blank beforehand.
bool isValidPanFormat(const QString& pan)
{
    static const QRegularExpression re(QStringLiteral("^[A-Z]{3}[ABCFGHJLPT][A-Z][0-9]{4}[A-Z]$"));
    const QString p = pan.trimmed().toUpper();
    return isPanPlaceholder(p) || re.match(p).hasMatch();
}

// Compares the dates that concern the given box; a box without a rule here passes. The birth and
// joining boxes share one test, so the conflict shows whichever of the two was edited last.
std::optional<Refusal> checkDateOrder(const QString& box, const EmployeeEntry& e)
{
    const QDate doj = parseDate(e.doj);
    // The comparison is strict, so equal dates pass: resigning on the day of joining is accepted.
    // If either date is blank or unreadable there is nothing to compare and the answer is false,
    // which leaves such texts to the checks for required and well-formed dates.
    auto before = [&](const QString& text, const QDate& limit) {
        const QDate d = parseDate(text);
        return d.isValid() && limit.isValid() && d < limit;
    };
    const QString birth = QStringLiteral("Date of Joining Can't Be Less Than Date of Birth...");
    if (box == QLatin1String("MDOB") || box == QLatin1String("MDOJ")) {
        if (before(e.doj, parseDate(e.dob)))
            return Refusal{box, birth, false};
    } else if (box == QLatin1String("MDOR")) {
        if (before(e.dor, doj))
            return Refusal{box, QStringLiteral("Date of Resigning Can't Be Less Than Date of Joining..."), false};
    } else if (box == QLatin1String("MDOH")) {
        if (before(e.doh, doj))
            return Refusal{box, QStringLiteral("Date of Resigning Can't Be Less Than Date of Joining..."), false};
    } else if (box == QLatin1String("MPF_DATE")) {
        if (before(e.pfDate, doj))
            return Refusal{box, QStringLiteral("PF Date Can't Be Less Than Date of Joining..."), false};
    }
    return std::nullopt;
}

// Only the well-formedness test reads the text argument; the order and age tests read the entry. A
// caller must therefore have put the box's text into the entry first, or the later tests judge the
// old value. The steps run from the single date to its relation with others, so the user sees the
// most basic fault first.
std::optional<Refusal> checkDateBox(const QString& box, const QString& text, const EmployeeEntry& e)
{
    if (const auto refusal = typedDateRefusal(text, dateCaption(box)))
        return Refusal{box, *refusal, false};
    if (auto r = checkDateOrder(box, e))
        return r;
    const QDate doj = parseDate(e.doj);
    const QDate dob = parseDate(e.dob);
    const QString format = QStringLiteral("dd/MM/yyyy");
    // The birthday on which the least age is reached is compared with the joining date, and
    // reaching it on that very day is enough. With an age of 18, someone born on 10/05/2005 is
    // refused for 09/05/2023 and accepted for 10/05/2023.
    if ((box == QLatin1String("MDOB") || box == QLatin1String("MDOJ")) && doj.isValid() && dob.isValid()
        && dob.addYears(kYoungestJoiningAge) > doj)
        return Refusal{box,
                       QStringLiteral("Date of Birth Should Be At Least %1 Years Before Date of Joining (%2)...")
                           .arg(kYoungestJoiningAge)
                           .arg(doj.toString(format)),
                       false};
    return std::nullopt;
}

// Reads once what a long series of saves needs: who has a tax row in the year, the numbers that
// must be unique, each employee's location and the masters by name. The tax rows are kept by
// employee id without their year, so a run must be used with the same financial year it was read
// for.
EmployeeSaveRun EmployeeSaveRun::read(const db::Database& db, int fyId)
{
    EmployeeSaveRun n;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID FROM FORM16 WHERE FY_ID = ?"), {fyId}))
        n.m_taxRows.insert(r.value(0).toLongLong());
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT EMP_ID, EMP_NAME, EMP_CODE, PF_NO, UAN_NO, ESI_NO, LOCATION FROM EMP ORDER BY EMP_ID"))) {
        const qint64 id = r.value(0).toLongLong();
        const char* columns[] = {"EMP_NAME", "EMP_CODE", "PF_NO", "UAN_NO", "ESI_NO"};
        // The array follows the order of the SELECT, whose first column is the id; hence i + 1.
        // For i = 3 the name is UAN_NO and the value is column 4. A column inserted in the query
        // shifts these positions and that of LOCATION at 6.
        for (int i = 0; i < 5; ++i)
            n.add(id, QLatin1String(columns[i]), r.value(i + 1).toString());
        n.addName(id, r.value(1).toString());
        n.m_locationOf.insert(id, r.value(6).toLongLong());
    }
    // The first row of each name, as idOfName() and shortListId() find it.
    const struct {
        Master master;
        const char* sql;
    } masters[] = {{Master::Location, "SELECT ID, LOCATION FROM LOCATION ORDER BY ID"},
                   {Master::Bank, "SELECT ID, BANK_NAME FROM BANK ORDER BY ID"},
                   {Master::Grade, "SELECT ID, GRADE FROM GRADE ORDER BY ID"},
                   {Master::Shift, "SELECT ID, SHIFT_NAME FROM SHIFT ORDER BY ID"}};
    for (const auto& m : masters) {
        // The operator creates the master's entry even if its table has no rows. idOfName() relies
        // on this: an empty master then answers 0, while one that was never read throws.
        QHash<QString, qint64>& names = n.m_masters[int(m.master)];
        for (const QSqlRecord& r : db.rows(QLatin1String(m.sql))) {
            const QString key = r.value(1).toString().toUpper();
            // Rows come in id order and the first one keeps the key. If ids 3 and 7 are "A" and
            // "a", both give the key "A" and the name means 3.
            if (!names.contains(key))
                names.insert(key, r.value(0).toLongLong());
        }
    }
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, TABLE_NAME, FIELD_NAME FROM ALLMST ORDER BY ID"))) {
        // ALLMST holds many short lists in one table, told apart by TABLE_NAME, so names are kept
        // per list: the same text may stand in two lists with different ids.
        QHash<QString, qint64>& names = n.m_lists[r.value(1).toString().toUpper()];
        const QString key = r.value(2).toString().toUpper();
        if (!names.contains(key))
            names.insert(key, r.value(0).toLongLong());
    }
    return n;
}

// Keeps the ids of one name sorted, so the front is the lowest id: adding 25 to {12, 40} gives
// {12, 25, 40}. The key is put in capitals but not trimmed, unlike the one in add(), so an outer
// blank makes a different name here. The key is also remembered per employee, so that record() can
// find the old list after a renaming.
void EmployeeSaveRun::addName(qint64 empId, const QString& name)
{
    const QString key = name.toUpper();
    std::vector<qint64>& ids = m_employeeIds[key];
    ids.insert(std::lower_bound(ids.begin(), ids.end(), empId), empId);
    m_nameKeyOf.insert(empId, key);
}

// Returns 0 for an empty or unknown name. Names compare without regard to case but with their
// blanks.
qint64 EmployeeSaveRun::idOfName(Master master, const QString& name) const
{
    if (name.isEmpty())
        return 0;
    if (master == Master::Employee) {
        const auto it = m_employeeIds.constFind(name.toUpper());
        // A list can be present yet empty, because record() takes an id out of its old name
        // without dropping the key; front() on it would be undefined.
        return it == m_employeeIds.cend() || it->empty() ? 0 : it->front();
    }
    const auto names = m_masters.constFind(int(master));
    if (names == m_masters.cend())
        throw db::DbError(QStringLiteral("Not a master that a save run reads"), QString::number(int(master)));
    return names->value(name.toUpper(), 0);
}

qint64 EmployeeSaveRun::shortListId(const QString& list, const QString& name) const
{
    if (name.isEmpty())
        return 0;
    return m_lists.value(list.toUpper()).value(name.toUpper(), 0);
}

// Nothing means that the run knows no such employee, which is different from a location of 0.
// EmployeeBatch::add() uses this to tell a change from a new employee.
std::optional<qint64> EmployeeSaveRun::locationOf(qint64 empId) const
{
    const auto it = m_locationOf.constFind(empId);
    if (it == m_locationOf.cend())
        return std::nullopt;
    return *it;
}

// Files the value both ways: by value for the duplicate test, and by employee so that record() can
// find and withdraw it later. Both must hold the identical key, or the withdrawal misses and the
// old value goes on blocking others.
void EmployeeSaveRun::add(qint64 empId, const QString& column, const QString& value)
{
    const QString key = value.trimmed().toUpper();
    m_held[column].insert(key, empId);
    m_of[empId].insert(column, key);
}

// Answers from memory with the same normalising of the value as the database test. It knows just
// the columns that read() and record() file, so a new duplicate check in checkEntry() needs its
// column added in both.
bool EmployeeSaveRun::isDuplicate(qint64 empId, const QString& column, const QString& value) const
{
    if (!duplicateColumns().contains(column))
        throw db::DbError(QStringLiteral("Not an employee number column"), column);
    const auto held = m_held.constFind(column);
    if (held == m_held.cend())
        return false;
    const QString key = value.trimmed().toUpper();
    // One value may belong to several employees, and entries of equal key lie next to each other,
    // so the walk ends at the first different key. With a value held by 12 and 40, a question for
    // 12 goes past its own entry and finds 40.
    for (auto it = held->constFind(key); it != held->cend() && it.key() == key; ++it)
        if (it.value() != empId)
            return true;
    return false;
}

// Brings the run up to date with an accepted save. The employee's former values are withdrawn
// before the new ones are filed: otherwise a number he gave up would still count as taken. A new
// employee has no former values, and the same steps then simply add him.
void EmployeeSaveRun::record(qint64 empId, const EmployeeEntry& e)
{
    const QHash<QString, QString> before = m_of.value(empId);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        m_held[it.key()].remove(it.value(), empId);
    m_of.remove(empId);
    add(empId, QStringLiteral("EMP_NAME"), e.name);
    add(empId, QStringLiteral("EMP_CODE"), e.code);
    add(empId, QStringLiteral("PF_NO"), e.pfNo);
    add(empId, QStringLiteral("UAN_NO"), e.uanNo);
    add(empId, QStringLiteral("ESI_NO"), e.esiNo);
    // The former name key comes from m_nameKeyOf and must be used before addName() overwrites it.
    if (const auto old = m_nameKeyOf.constFind(empId); old != m_nameKeyOf.cend()) {
        std::vector<qint64>& ids = m_employeeIds[*old];
        ids.erase(std::remove(ids.begin(), ids.end(), empId), ids.end());
    }
    addName(empId, e.name);
    m_locationOf.insert(empId, idOfName(Master::Location, e.location));
}

// PostgreSQL holds this lock until the transaction ends and has no separate unlock for it, so it
// must be taken inside the transaction that does the checking and writing. Outside one it would be
// released as soon as the statement finished. Other databases get no lock from here.
void lockEmployeeSaves(const db::Database& db)
{
    if (db.isPostgres())
        db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kEmployeeSaveLock});
}

// Returns the first refusal in a fixed order: required boxes, duplicates, formats and list names,
// figures, then dates. Later steps build on earlier ones, since a blank name or city never gets as
// far as the tests that follow. With a run in held, duplicates and short lists are answered from
// memory; without one, from the database.
std::optional<Refusal> checkEntry(const db::Database& db, qint64 empId, const EmployeeEntry& e,
                                  const EmployeeSaveRun* held)
{
    // The local name hides the function of the same name, so the call to the database version has
    // to be qualified with its namespace.
    const auto isDuplicate = [&](const db::Database& d, qint64 id, const QString& column, const QString& value) {
        return held ? held->isDuplicate(id, column, value) : employee::isDuplicate(d, id, column, value);
    };
    if (auto r = checkRequired(e))
        return r;
    if (isDuplicate(db, empId, QStringLiteral("EMP_NAME"), e.name))
        return refuse("MEMP_NAME", duplicateMessage(QStringLiteral("EMP_NAME")));
    // A blank code counts like any other: a second employee without a code is refused.
    if (isDuplicate(db, empId, QStringLiteral("EMP_CODE"), e.code))
        return refuse("MEMP_CODE", duplicateMessage(QStringLiteral("EMP_CODE")));
    const struct {
        const QString* text;
        const char* box;
        const char* column;
    } numbers[] = {{&e.pfNo, "MPF_NO", "PF_NO"}, {&e.uanNo, "MUAN_NO", "UAN_NO"}, {&e.esiNo, "MESI_NO", "ESI_NO"}};
    // Blank numbers are left out, since many employees may have none; an unskipped blank would
    // collide with another blank one.
    for (const auto& n : numbers)
        if (!n.text->trimmed().isEmpty() && isDuplicate(db, empId, QLatin1String(n.column), *n.text))
            return refuse(n.box, duplicateMessage(QLatin1String(n.column)));
    // A UAN is twelve digits; blank until the member has one.
    if (const QString uan = e.uanNo.trimmed();
        !uan.isEmpty() && (uan.size() != 12 || std::any_of(uan.begin(), uan.end(), [](QChar c) { return !c.isDigit() || c.unicode() > 127; })))
        return refuse("MUAN_NO", QStringLiteral("Invalid UAN No...: a UAN has 12 digits, without spaces or dashes"));
    // An Aadhaar number is twelve digits, the last its check digit; blank when not given.
    if (const QString aadhaar = e.aadhaar.trimmed(); !aadhaar.isEmpty() && !payroll::isAadhaarNumber(aadhaar))
        return refuse("MAADHAAR_NO", aadhaarMessage());
    // A city, department, designation or cost centre is stored as its short-list entry: a name
    // the list does not hold would be stored as no entry at all.
    const struct {
        const QString* text;
        const char* box;
        const char* list;
        const char* caption;
    } lists[] = {{&e.city, "MCITY", "CITY", "City"},
                 {&e.dept, "MDEPT", "DEPT", "Department"},
                 {&e.desig, "MDESIG", "DESIG", "Designation"},
                 {&e.costCenter, "MCC_ID", "COST_CENTER", "Cost Center"}};
    // The three required lists cannot be empty by now, so the test for an empty text matters for
    // the cost centre, which may be left out. It does not trim: a text of blanks is looked up like
    // a name.
    for (const auto& l : lists)
        if (!l.text->isEmpty()
            && (held ? held->shortListId(QLatin1String(l.list), *l.text) == 0 : !shortListHas(db, QLatin1String(l.list), *l.text)))
            return refuse(l.box, QLatin1String(l.caption) + QStringLiteral(" Not Found in Master File...."));
    if (!e.pan.trimmed().isEmpty() && !isValidPanFormat(e.pan))
        return refuse("MPAN_NO", QStringLiteral("Invalid PAN No..."));
    // The insurance number is ten digits; blank for one not yet registered with the ESI Corporation.
    if (!e.esiNo.trimmed().isEmpty() && !payroll::isEsiIpNumber(e.esiNo.trimmed()))
        return refuse("MESI_NO", QStringLiteral("Invalid ESI No. (10 Digits)..."));
    // A father's name of a single blank counts as given.
    if (!e.pfNo.trimmed().isEmpty() && e.father.isEmpty())
        return refuse("MFATHER", QStringLiteral("Father Name Can't Be Blank Incase of PF Applicable"));
    if (!e.email.trimmed().isEmpty()
        && (!e.email.contains(QLatin1Char('@')) || !e.email.contains(QLatin1Char('.'))))
        return refuse("MEMAIL", QStringLiteral("Valid E-mail Syntax Accepted"), true);
    // The PIN code and the number of children are the numbers their texts begin with; a figure
    // past the amount limit is refused, naming the box.
    const struct {
        const QString* text;
        const char* box;
        const char* caption;
    } figures[] = {{&e.pin, "MPIN_NO", "PIN Code"}, {&e.noChild, "MNO_CHILD", "No. of Children"}};
    for (const auto& f : figures) {
        const payroll::TypedNumber v = numericValue(*f.text, QLatin1String(f.caption));
        if (!v.ok)
            return refuse(f.box, v.error);
    }
    // The dates are checked against each other as well as singly. Date of Birth comes before Date
    // of Joining in the table, so a conflict between the two is reported at the birth box.
    for (const DateBox& d : kDateBoxes)
        if (d.member)
            if (auto r = checkDateBox(QLatin1String(d.box), e.*d.member, e))
                return r;
    return std::nullopt;
}

QString locationNotAllowedMessage()
{
    return QStringLiteral("You are not allowed to work on employees of this location...");
}

// Saves one employee in a transaction of its own. Each refusal returns before the commit, which
// undoes whatever was written up to then. An id that no longer has a row is not an error: the
// entry is then inserted and gets a new id, which the caller must take from the result.
SaveResult saveEmployee(const payroll::PayrollContext& ctx, const EmployeeSave& save)
{
    const db::Database& db = ctx.db;
    SaveResult result;
    result.empId = save.empId;
    result.entry = normalisedEntry(save.entry);
    // The month's run reads the employee record: the save waits for a run of the salary month
    // (held until the transaction has ended). The months' state refuses no save.
    const payroll::MonthGuard month = payroll::guardMonthWrite(ctx, {}, payroll::MonthRules::None);
    if (!month.ok()) {
        result.refusal = Refusal{QString(), month.message(), false};
        return result;
    }
    db::Transaction tx(db);
    // On a shared server the checks and the write of one save run alone, so that two desktops
    // saving at the same moment cannot both pass the duplicate tests.
    lockEmployeeSaves(db);
    // The entry is checked as typed, not as normalised. In the normalised one an unreadable PF
    // start date has already been replaced by the date of joining, so the typing error would pass
    // unseen; a blank one passes here and is stored as the date of joining.
    if (auto r = checkEntry(db, save.empId, save.entry, save.run)) {
        result.refusal = *r;
        return result;
    }
    qint64 empId = save.empId;
    bool added = false;
    std::optional<QSqlRecord> current;
    // On PostgreSQL the row stays locked until the transaction ends, so its location cannot change
    // between the permission test and the update.
    if (empId != 0)
        current = db.row(QStringLiteral("SELECT EMP_ID, LOCATION FROM EMP WHERE EMP_ID = ?")
                             + (db.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString()),
                         {empId});
    // The row is written with what this window shows: a change another desktop stored after
    // the window loaded it is overwritten (the last save wins).
    if (current) {
        // The stored location is tested here and the one being saved further down. Both are
        // needed: the first keeps a user from changing employees outside his locations, the second
        // from moving an employee into one of those.
        if (!ctx.locationAllowed(int(current->value(1).toLongLong()))) {
            result.status = SaveResult::Status::LocationNotAllowed;
            return result;
        }
    }

    const auto columns = storedColumns(db, result.entry, save.hodShortList, save.run);
    qint64 locationId = 0;
    // The entry carries the location as a name; its id is picked out of the converted columns, so
    // the permission test sees the very value that will be stored.
    for (const auto& [column, value] : columns)
        if (column == QLatin1String("LOCATION"))
            locationId = value.toLongLong();
    if (!ctx.locationAllowed(int(locationId))) {
        result.status = SaveResult::Status::LocationNotAllowed;
        return result;
    }

    db::Params params;
    QStringList names;
    // Names and values are split in step, because the markers in the statement are bound by
    // position. In the update the id comes last, matching the marker in the WHERE clause.
    for (const auto& [column, value] : columns) {
        names << column;
        params << value;
    }
    if (current) {
        QStringList sets;
        for (const QString& n : names)
            sets << n + QStringLiteral(" = ?");
        db.execute(QStringLiteral("UPDATE EMP SET %1 WHERE EMP_ID = ?").arg(sets.join(QStringLiteral(", "))),
                   params + db::Params{empId});
    } else {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        empId = db.insert(QStringLiteral("INSERT INTO EMP (%1) VALUES (%2)")
                              .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                          params, QStringLiteral("EMP_ID"));
        added = true;
    }

    // A new employee first gets the salary lines of his location. This has to come before the
    // structure of the save, whose amounts then replace those of the same heads.
    if (added)
        copyLocationSalary(ctx, empId, locationId);
    // The year's FORM16 row is made once per employee: a second save in the same year finds it and
    // adds nothing.
    const bool hasTaxRow = save.run
        ? save.run->hasTaxRow(empId)
        : db.row(QStringLiteral("SELECT EMP_ID FROM FORM16 WHERE FY_ID = ? AND EMP_ID = ?"), {ctx.fyId, empId}).has_value();
    if (!hasTaxRow)
        db.insert(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID) VALUES (?, ?)"), {ctx.fyId, empId});

    // Each optional part that is absent leaves the stored lines untouched, which is not the same
    // as a part that is present but empty or holds zero amounts. All of them need the final id, so
    // they follow the insert.
    if (save.structure)
        for (const auto& [head, amount] : *save.structure)
            saveStructureLine(ctx, empId, head, head, amount);
    if (save.reimbursements)
        for (const auto& [head, amount] : *save.reimbursements)
            saveReimbursement(ctx, empId, head, amount);
    if (save.leaves)
        for (const EmployeeSave::Leave& l : *save.leaves)
            saveLeaveOpening(ctx, empId, l.leaveHeadId, l.opening, l.allotted, l.startDate);
    if (save.nominees)
        for (const Nominee& n : *save.nominees)
            saveNominee(ctx, empId, n);
    if (save.remarks)
        for (const auto& [head, remark] : *save.remarks)
            saveHeadRemark(ctx, empId, head, remark);
    if (save.udfValues) {
        std::vector<UdfValueRow> rows = *save.udfValues;
        if (auto refusal = checkUdfValues(db, empId, rows)) {
            result.udfRefusal = refusal;
            result.refusal = Refusal{QStringLiteral("vsUDF"), refusal->message, false};
            return result;   // the transaction rolls back: nothing of this save stays
        }
        writeUdfValues(db, empId, rows);
    }

    tx.commit();
    // The run is told after the commit, so a save that was refused or failed leaves nothing in it
    // that the database does not hold.
    if (save.run) {
        save.run->record(empId, result.entry);
        save.run->recordTaxRow(empId);
    }
    result.status = SaveResult::Status::Saved;
    // The new id is reported no earlier than this: a refused new employee keeps the id the caller
    // gave, not one that was rolled back.
    result.empId = empId;
    result.added = added;
    result.warnings = namesReturnsCannotCarry(result.entry);
    // A run of many saves keeps no form open on the row: it needs no fingerprint.
    if (!save.run)
        result.stamp = employeeStamp(db, empId);
    return result;
}

// ---- many saves written together ----
// The line tables are members of EmployeeBatch::Impl and share its linkage.

using Columns = std::vector<std::pair<QString, QVariant>>;

// One line of EMPS or EMPREMB: stored (id) or to be added.
struct Line {
    qint64 id = 0;        // 0: to be added
    qint64 empId = 0;
    qint64 headId = 0;
    double amount = 0;
    bool changed = false;
};

// The lines of one table: the stored ones of the employees the batch changes, read once when
// first needed, and the ones to add.
struct LineTable {
    const char* table;
    bool read = false;
    QHash<qint64, std::vector<Line>> stored{};    // employee -> stored lines in id order
    std::vector<Line> added{};                    // in the order added
    QHash<qint64, std::vector<size_t>> addedOf{}; // employee -> indexes into added

    void readStored(const db::Database& db)
    {
        // The whole table is read at the first need and kept until write(), so changing hundreds
        // of employees costs one query. A batch that changes no stored lines never reads it.
        if (read)
            return;
        read = true;
        for (const QSqlRecord& r :
             db.rows(QStringLiteral("SELECT ID, EMP_ID, EDPS_ID, AMOUNT FROM %1 ORDER BY ID").arg(QLatin1String(table))))
            stored[r.value(1).toLongLong()].push_back(
                {r.value(0).toLongLong(), r.value(1).toLongLong(), r.value(2).toLongLong(), r.value(3).toDouble(), false});
    }

    // Adds without looking for an existing line of the head, so it suits an employee known to have
    // none, or a search that has just failed, as in set().
    void append(qint64 empId, qint64 headId, double amount)
    {
        // The index is taken before the line is pushed, so it is the place the line will get.
        // Indexes are kept rather than pointers because the vector may move its lines as it grows.
        addedOf[empId].push_back(added.size());
        added.push_back({0, empId, headId, amount, false});
    }

    // As the single save does: the employee's first line of the head takes the amount, else a line is added.
    void set(qint64 empId, qint64 headId, double amount)
    {
        // For an employee already stored, readStored() must have run before this, or his existing
        // line is not found and a second one of the same head is added.
        if (auto it = stored.find(empId); it != stored.end())
            for (Line& l : *it)
                if (l.headId == headId) {
                    l.amount = amount;
                    l.changed = true;
                    return;
                }
        // Lines waiting to be added are searched too, so a head given twice, or one copied from
        // the location's salary, ends as a single line with the last amount.
        for (size_t i : addedOf.value(empId))
            if (added[i].headId == headId) {
                added[i].amount = amount;
                return;
            }
        append(empId, headId, amount);
    }

    // Updates just the stored lines that were given an amount, then inserts the new ones in bulk.
    // Everything is forgotten afterwards: the inserted lines have ids by then that this table does
    // not know, so a later change must read them afresh.
    void write(const db::Database& db)
    {
        QSqlQuery update = db.prepare(QStringLiteral("UPDATE %1 SET AMOUNT = ? WHERE ID = ?").arg(QLatin1String(table)));
        for (const std::vector<Line>& lines : std::as_const(stored))
            for (const Line& l : lines)
                if (l.changed)
                    db.run(update, {l.amount, l.id});
        if (!added.empty()) {
            db::BulkWriter w(db, QLatin1String(table), {QStringLiteral("EMP_ID"), QStringLiteral("EDPS_ID"), QStringLiteral("AMOUNT")});
            for (const Line& l : added)
                w.add(l.empId).add(l.headId).add(l.amount).endRow();
            w.flush();
        }
        stored.clear();
        read = false;
        added.clear();
        addedOf.clear();
    }
};

// What add() gathers and write() sends. The context is copied, but the run is held by reference
// and must outlive the batch.
struct EmployeeBatch::Impl {
    payroll::PayrollContext ctx;
    EmployeeSaveRun& run;
    // How many new employees the caller foresees. It sizes the first fetch of ids and is then set
    // to 0.
    int expected = 0;
    std::deque<qint64> freeIds;
    qint64 nextLiteId = 0;                           // SQLite: the next id not yet handed out
    QHash<qint64, std::vector<std::pair<qint64, double>>> locationSalary;   // LOC_SAL by location, in id order
    std::vector<std::pair<qint64, Columns>> added;   // new EMP rows
    std::vector<std::pair<qint64, Columns>> changed; // changed EMP rows
    LineTable structure{"EMPS"};
    LineTable reimbursements{"EMPREMB"};
    std::vector<qint64> taxRows;                     // FORM16 rows to add

    Impl(const payroll::PayrollContext& c, EmployeeSaveRun& r) : ctx(c), run(r) {}

    // Ids for new employees, taken from the key's own counter so that nobody else hands them out.
    void takeIds(int n)
    {
        const db::Database& db = ctx.db;
        if (db.isPostgres()) {
            std::vector<qint64> ids;
            for (const QSqlRecord& r :
                 db.rows(QStringLiteral("SELECT nextval(pg_get_serial_sequence('emp', 'emp_id')) FROM generate_series(1, ?)"), {n}))
                ids.push_back(r.value(0).toLongLong());
            // The order in which the query returns the ids is not relied on; sorted, they rise in
            // the order in which employees are added.
            std::sort(ids.begin(), ids.end());
            freeIds.insert(freeIds.end(), ids.begin(), ids.end());
            return;
        }
        // SQLite is asked once; from then on the batch counts by itself. The higher of the two
        // figures wins: with 40 as the highest stored id and 43 as the counter, the next id is 44.
        // Either query gives 0 when it finds nothing, so an empty table starts at 1.
        if (nextLiteId == 0) {
            // AUTOINCREMENT never hands out an id again, not even the highest one of a deleted row.
            const qint64 highest = db.scalar(QStringLiteral("SELECT MAX(EMP_ID) FROM EMP")).toLongLong();
            const qint64 counted = db.scalar(QStringLiteral("SELECT MAX(seq) FROM sqlite_sequence WHERE UPPER(name) = 'EMP'")).toLongLong();
            nextLiteId = std::max(highest, counted) + 1;
        }
        for (int i = 0; i < n; ++i)
            freeIds.push_back(nextLiteId++);
    }

    // Hands out ids from the front and fetches more when none are left. With 200 employees
    // expected, the first call fetches 200 ids; a 201st employee makes it fetch one more. An
    // expected number of 0 still fetches one.
    qint64 takeId()
    {
        if (freeIds.empty())
            takeIds(std::max(expected, 1));
        expected = 0;
        const qint64 id = freeIds.front();
        freeIds.pop_front();
        return id;
    }
};

// Reads the salary lines of all locations once, so that each new employee is given his from
// memory. Changes made to LOC_SAL after this are not seen by the batch.
EmployeeBatch::EmployeeBatch(const payroll::PayrollContext& ctx, EmployeeSaveRun& run, int newEmployees)
    : d(std::make_unique<Impl>(ctx, run))
{
    d->expected = newEmployees;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT LOC_ID, EDPS_ID, AMOUNT FROM LOC_SAL ORDER BY ID")))
        d->locationSalary[r.value(0).toLongLong()].emplace_back(r.value(1).toLongLong(), r.value(2).toDouble());
}

EmployeeBatch::~EmployeeBatch() = default;

// Follows the checks of saveEmployee() but keeps the EMP row and the lines in memory until
// write(). It opens no transaction and takes neither the month guard nor the save lock: these are
// left to the caller, whose transaction should span the adds and the write. A status of Saved
// means accepted here, not yet written.
SaveResult EmployeeBatch::add(const EmployeeSave& save)
{
    // The batch has no place to gather these parts, so it throws before anything is taken in
    // rather than dropping them silently.
    if (save.leaves || save.nominees || save.remarks)
        throw db::DbError(QStringLiteral("Leaves, nominees and remarks are saved one employee at a time"), QStringLiteral("EMP"));
    const payroll::PayrollContext& ctx = d->ctx;
    const db::Database& db = ctx.db;
    EmployeeSaveRun& run = d->run;
    SaveResult result;
    result.empId = save.empId;
    result.entry = normalisedEntry(save.entry);
    if (auto r = checkEntry(db, save.empId, save.entry, &run)) {
        result.refusal = *r;
        return result;
    }
    qint64 empId = save.empId;
    // The run answers instead of a query, and it also knows employees added earlier in this batch
    // whose rows are not in the table yet. An id the run does not know is treated as a new
    // employee.
    const std::optional<qint64> currentLocation = empId != 0 ? run.locationOf(empId) : std::nullopt;
    if (currentLocation) {
        if (!ctx.locationAllowed(int(*currentLocation))) {
            result.status = SaveResult::Status::LocationNotAllowed;
            return result;
        }
    }
    Columns columns = storedColumns(db, result.entry, save.hodShortList, &run);
    qint64 locationId = 0;
    for (const auto& [column, value] : columns)
        if (column == QLatin1String("LOCATION"))
            locationId = value.toLongLong();
    if (!ctx.locationAllowed(int(locationId))) {
        result.status = SaveResult::Status::LocationNotAllowed;
        return result;
    }

    const bool added = !currentLocation;
    if (added)
        empId = d->takeId();
    // The values need the employee's id, so a new one takes his first. They go to the database at
    // once, unlike the rest, which is why the refusals that can still stop this save come before
    // them.
    if (save.udfValues) {
        std::vector<UdfValueRow> rows = *save.udfValues;
        if (auto refusal = checkUdfValues(db, empId, rows)) {
            // The unused id goes back to the front, so the next new employee gets it and the ids
            // stay in rising order.
            if (added)
                d->freeIds.push_front(empId);
            result.empId = save.empId;
            result.udfRefusal = refusal;
            result.refusal = Refusal{QStringLiteral("vsUDF"), refusal->message, false};
            return result;
        }
        writeUdfValues(db, empId, rows);
    }

    // With location lines of 5000 for head 1 and 2000 for head 2, and a save giving 2500 for head
    // 2, the employee ends with 5000 and 2500: append() files the first two, and set() below
    // replaces the second.
    if (added) {
        d->added.emplace_back(empId, std::move(columns));
        for (const auto& [head, amount] : d->locationSalary.value(locationId))
            d->structure.append(empId, head, amount);
    } else {
        d->changed.emplace_back(empId, std::move(columns));
        // Stored lines matter for a changed employee only; a new one has none, so a batch of new
        // employees spares itself the reading.
        if (save.structure)
            d->structure.readStored(db);
        if (save.reimbursements)
            d->reimbursements.readStored(db);
    }
    if (save.structure)
        for (const auto& [head, amount] : *save.structure)
            d->structure.set(empId, head, amount);
    if (save.reimbursements)
        for (const auto& [head, amount] : *save.reimbursements)
            d->reimbursements.set(empId, head, amount);
    // The run is marked at once, so a second save of the same employee in this batch does not add
    // another FORM16 row.
    if (!run.hasTaxRow(empId)) {
        d->taxRows.push_back(empId);
        run.recordTaxRow(empId);
    }
    // Recorded before the row is written, so that the next add() sees this employee's numbers as
    // taken. If the caller's transaction is rolled back, the run no longer matches the database
    // and has to be read again.
    run.record(empId, result.entry);
    result.status = SaveResult::Status::Saved;
    result.empId = empId;
    result.added = added;
    result.warnings = namesReturnsCannotCarry(result.entry);
    return result;
}

// New employees go in before changed ones, because an employee added and then changed in one batch
// has his change among the updates, which need his row to exist. Lines and tax rows follow. The
// batch can be filled again afterwards; ids not yet used stay in stock.
void EmployeeBatch::write()
{
    const db::Database& db = d->ctx.db;
    // New rows of the same columns go in together (a marital status is stored only when given).
    std::map<QStringList, std::vector<const std::pair<qint64, Columns>*>> groups;
    for (const auto& row : d->added) {
        QStringList names{QStringLiteral("EMP_ID")};
        for (const auto& c : row.second)
            names << c.first;
        // The groups point into the gathered rows, which must therefore not be altered or cleared
        // until the inserts are done.
        groups[names].push_back(&row);
    }
    for (const auto& [names, rows] : groups) {
        db::BulkWriter w(db, QStringLiteral("EMP"), names);
        for (const auto* row : rows) {
            w.add(row->first);
            for (const auto& c : row->second)
                w.addVariant(c.second);
            w.endRow();
        }
        w.flush();
    }
    std::map<QStringList, QSqlQuery> updates;
    // The changes run in the order they were added, so of two saves of one employee the later
    // stays.
    for (const auto& [empId, columns] : d->changed) {
        QStringList names;
        db::Params params;
        for (const auto& c : columns) {
            names << c.first;
            params << c.second;
        }
        // One statement is prepared for each distinct list of columns and used again for every row
        // with that list. The key keeps the columns' order, so the values always meet their own
        // markers.
        auto it = updates.find(names);
        if (it == updates.end()) {
            QStringList sets;
            for (const QString& n : names)
                sets << n + QStringLiteral(" = ?");
            it = updates.emplace(names, db.prepare(QStringLiteral("UPDATE EMP SET %1 WHERE EMP_ID = ?").arg(sets.join(QStringLiteral(", "))))).first;
        }
        db.run(it->second, params + db::Params{empId});
    }
    d->structure.write(db);
    d->reimbursements.write(db);
    if (!d->taxRows.empty()) {
        db::BulkWriter w(db, QStringLiteral("FORM16"), {QStringLiteral("FY_ID"), QStringLiteral("EMP_ID")});
        for (qint64 id : d->taxRows)
            w.add(d->ctx.fyId).add(id).endRow();
        w.flush();
    }
    // Cleared last, and not reached if a step above throws.
    d->added.clear();
    d->changed.clear();
    d->taxRows.clear();
}

} // namespace zorv::employee
