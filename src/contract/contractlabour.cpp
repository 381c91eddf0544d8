/*
 * Keeps contract labour in the company database: contracts, their workers, the workers' daily
 * attendance and the bills raised on closed contracts. Each save or delete first tests the
 * session's right, then checks its input and writes in one transaction, returning an Outcome that
 * carries either a refusal text or an id, count or bill number. The steps build on one another: a
 * worker needs a stored contract, attendance needs the contract's workers and an open contract,
 * and a bill needs a closed contract with days marked present. No state is held between calls;
 * what links the steps is the tables.
 */
#include "contract/contractlabour.h"

#include "foundation/context/sqllists.h"
#include "foundation/entry/entryvalues.h"
#include "foundation/money/money.h"
#include "platform/db/dberror.h"
#include "security/userrights.h"

#include <QSet>
#include <algorithm>
#include <tuple>

namespace zorv::contract {

using db::Database;
using db::Params;
using security::Right;

// These item names are what the rights are looked up under. Contracts, workers, attendance and
// bills each have their own, so a user may, for instance, enter attendance without being able to
// raise bills.
QString ratesMenuItem() { return QStringLiteral("ContractRatesm"); }
QString workersMenuItem() { return QStringLiteral("ContractWorkersm"); }
QString attendanceMenuItem() { return QStringLiteral("ContractAttendancem"); }
QString billsMenuItem() { return QStringLiteral("ContractBillsm"); }

// These are values of ALLMST.TABLE_NAME, the column that splits that one table into separate
// lists. They have to equal the stored values exactly as the queries compare them, or names of
// that list are no longer found.
QString projectList() { return QStringLiteral("PROJECT"); }
QString contractorList() { return QStringLiteral("CONTRACTOR"); }
QString siteList() { return QStringLiteral("SITE"); }
QString designationList() { return QStringLiteral("CONTRACT_DESIG"); }

namespace {

const QString kNotFound = QStringLiteral("Record Not Found...");

bool allowed(const Session& session, const QString& item, Right right)
{
    return security::hasRight(session, item, right);
}

// A save refused by one of the unique indexes (a row another desktop wrote meanwhile).
bool isUniqueViolation(const db::DbError& e)
{
    // The decision rests on the wording of the database message alone. An error with neither
    // phrase counts as some other failure, and the callers throw it on instead of turning it into
    // a refusal.
    const QString text = e.dbText();
    return text.contains(QLatin1String("unique"), Qt::CaseInsensitive) || text.contains(QLatin1String("duplicate key"), Qt::CaseInsensitive);
}

Outcome noRight()
{
    return Outcome::refused(security::rightRefusedText());
}

qint64 listEntryId(const Database& db, const QString& list, const QString& name)
{
    // MIN gives one row even when nothing matches, with NULL in it, which becomes 0 for "not in
    // the list". If a name is stored twice in a list, the lowest ID is taken, so the same name
    // leads to the same entry each time.
    const QVariant id = db.scalar(QStringLiteral("SELECT MIN(ID) FROM ALLMST WHERE TABLE_NAME = ? AND FIELD_NAME = ?"),
                                  {list, name.trimmed()});
    return id.isNull() ? 0 : id.toLongLong();
}

// A text bound as text: a null QString would go in as NULL into a NOT NULL column.
QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

QVariant optionalDate(const QDate& d)
{
    return db::dateParam(d);
}

// The text ends right after the join so that the callers can append their own WHERE or ORDER BY.
// The inner join means a contract without a row in VCONTRATE is not returned at all.
const char* const kContractSelect =
    "SELECT CONTRATE.ID, CONTRATE.DAYS, CONTRATE.FDATE, CONTRATE.TDATE, CONTRATE.OT_DATE, CONTRATE.CLOSE_DATE, "
    "CONTRATE.NO_EMP, CONTRATE.WORKING_HOUR, CONTRATE.OT_RATE, CONTRATE.RATE_PER_DAY, CONTRATE.NET_AMT, "
    "VCONTRATE.PROJECT_NAME, VCONTRATE.CONTRACTOR_NAME, VCONTRATE.SITE_NAME, VCONTRATE.DESIG_NAME "
    "FROM CONTRATE INNER JOIN VCONTRATE ON CONTRATE.ID = VCONTRATE.CONTRACT_ID";

// Columns are fetched by name, so the order in kContractSelect may change but the column names may
// not.
Contract contractOf(const QSqlRecord& r)
{
    Contract c;
    c.id = r.value(QStringLiteral("ID")).toLongLong();
    c.projectName = r.value(QStringLiteral("PROJECT_NAME")).toString();
    c.contractorName = r.value(QStringLiteral("CONTRACTOR_NAME")).toString();
    c.siteName = r.value(QStringLiteral("SITE_NAME")).toString();
    c.desigName = r.value(QStringLiteral("DESIG_NAME")).toString();
    c.days = r.value(QStringLiteral("DAYS")).toDouble();
    c.fromDate = db::toDate(r.value(QStringLiteral("FDATE")));
    c.toDate = db::toDate(r.value(QStringLiteral("TDATE")));
    c.otDate = db::toDate(r.value(QStringLiteral("OT_DATE")));
    c.closeDate = db::toDate(r.value(QStringLiteral("CLOSE_DATE")));
    c.noEmp = r.value(QStringLiteral("NO_EMP")).toDouble();
    c.workingHour = r.value(QStringLiteral("WORKING_HOUR")).toDouble();
    c.otRate = r.value(QStringLiteral("OT_RATE")).toDouble();
    c.ratePerDay = r.value(QStringLiteral("RATE_PER_DAY")).toDouble();
    c.netAmt = r.value(QStringLiteral("NET_AMT")).toDouble();
    return c;
}

// A figure handed to a command as the screens' number reader reads a typed one (finite, within
// the amount limit, of its kind's bounds): its refusal naming the caption, or nothing.
std::optional<Outcome> figure(double value, const QString& caption, entry::Kind kind, const char* field = "")
{
    // `field` goes into the refusal only and plays no part in the check. saveAttendance leaves it
    // empty, because it rebuilds the refusal with the worker's name in that place.
    const entry::Value v = entry::read(value, entry::field(caption, kind));
    if (v.ok)
        return std::nullopt;
    return Outcome::refused(v.error, QString::fromUtf8(field));
}

// A date of a contract: none (when it may be empty) or one of the days a payroll holds.
std::optional<Outcome> contractDate(const QDate& date, const char* caption, const char* field)
{
    // An invalid date passes here, so a caller for whom the date is compulsory has to test that
    // first, as saveContract does for the from and to dates and saveBill for the bill date.
    if (!date.isValid())
        return std::nullopt;
    if (const auto refusal = entry::dateRefusal(date, QString::fromUtf8(caption)))
        return Outcome::refused(*refusal, QString::fromUtf8(field));
    return std::nullopt;
}

// A figure that must be above 0: blank text or 0 says "<caption> Can't Be Blank...".
// 0 is refused as blank; a negative figure is taken as typed.
std::optional<Outcome> nonZero(double value, const char* blankText, const char* field)
{
    if (value == 0)
        return Outcome::refused(QString::fromUtf8(blankText), QString::fromUtf8(field));
    return std::nullopt;
}

// Stricter than nonZero: 0 gets the blank text and, for example, -5 gets the negative text, so
// only figures above 0 pass.
std::optional<Outcome> positive(double value, const char* blankText, const char* negativeText, const char* field)
{
    if (value == 0)
        return Outcome::refused(QString::fromUtf8(blankText), QString::fromUtf8(field));
    if (value < 0)
        return Outcome::refused(QString::fromUtf8(negativeText), QString::fromUtf8(field));
    return std::nullopt;
}

} // namespace

// DISTINCT shows a name once even if the list holds it several times; listEntryId then settles
// which of those entries is meant.
QStringList listNames(const Database& db, const QString& list)
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = ? "
                                                      "AND FIELD_NAME <> '' ORDER BY FIELD_NAME"),
                                       {list}))
        out << r.value(0).toString();
    return out;
}

// An invalid `runningOn` lists every contract the view knows, closed ones included. A valid one
// keeps the contracts that are open on that day, with both end dates counted in: a contract from
// 01/04 to 30/04 without a close date is still listed for 30/04. The day is bound twice, once for
// each comparison. saveAttendance applies the same rule, so the two should be changed together.
std::vector<Contract> listContracts(const Database& db, const QDate& runningOn)
{
    QString sql = QString::fromUtf8(kContractSelect);
    Params params;
    if (runningOn.isValid()) {
        sql += QStringLiteral(" WHERE CONTRATE.FDATE <= ? AND CONTRATE.TDATE >= ? AND CONTRATE.CLOSE_DATE IS NULL");
        params << runningOn << runningOn;
    }
    // The view's names are ordered as ALLMST compares them, without regard to case.
    sql += QStringLiteral(" ORDER BY UPPER(VCONTRATE.PROJECT_NAME), UPPER(VCONTRATE.CONTRACTOR_NAME), UPPER(VCONTRATE.SITE_NAME), "
                          "CONTRATE.ID");
    std::vector<Contract> out;
    for (const QSqlRecord& r : db.rows(sql, params))
        out.push_back(contractOf(r));
    return out;
}

// The result is empty for an unknown id. Callers such as saveAttendance use that as their
// existence test.
std::optional<Contract> readContract(const Database& db, qint64 id)
{
    const auto r = db.row(QString::fromUtf8(kContractSelect) + QStringLiteral(" WHERE CONTRATE.ID = ?"), {id});
    if (!r)
        return std::nullopt;
    return contractOf(*r);
}

// A missing date leaves its label standing with nothing behind it, so the heading keeps its six
// parts in the same order whatever is filled in.
QString contractHeading(const Contract& c)
{
    const auto date = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    return QStringList{QStringLiteral("Project : ") + c.projectName, QStringLiteral("Contractor : ") + c.contractorName,
                       QStringLiteral("Site : ") + c.siteName, QStringLiteral("Designation : ") + c.desigName,
                       QStringLiteral("From Date : ") + date(c.fromDate), QStringLiteral("To Date : ") + date(c.toDate)}
        .join(QStringLiteral(",   "));
}

// Checks run in a fixed order and stop at the first refusal: right, names, figure bounds, dates,
// then the figures that may not be 0. The refusal names the input it concerns. Only after these
// does the transaction start, and on success the Outcome carries the contract's id.
Outcome saveContract(const Session& session, const Contract& c)
{
    const Database& db = session.companyDb();
    // The stored row decides between edit and add, not the id alone. An id that is no longer in
    // CONTRATE is treated as a new contract: it takes the add right and gets a new id.
    const bool editing = c.id > 0 && db.scalar(QStringLiteral("SELECT ID FROM CONTRATE WHERE ID = ?"), {c.id}).isValid();
    if (!allowed(session, ratesMenuItem(), editing ? Right::Edit : Right::Add))
        return noRight();

    // `text` refers to the strings inside `c` and does not copy them, which holds because the
    // table lives no longer than this call.
    struct Name {
        const QString& text;
        QString list;
        const char* blank;
        const char* invalid;
        const char* field;
    };
    const Name names[] = {
        {c.projectName, projectList(), "Project Name Can't Be Blank...", "Invalid Project Name...", "MPROJECT"},
        {c.contractorName, contractorList(), "Contractor Name Can't Be Blank...", "Invalid Contractor Name...", "MCONTRACTOR"},
        {c.siteName, siteList(), "Site Name Can't Be Blank...", "Invalid Site Name...", "MSITE"},
        {c.desigName, designationList(), "Desig Name Can't Be Blank...", "Invalid Desig Name...", "MDESIG"},
    };
    // The positions follow `names`: 0 project, 1 contractor, 2 site, 3 designation. The duplicate
    // query and `values` below pick the ids by these positions, so reordering `names` would store
    // them in the wrong columns.
    qint64 ids[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (names[i].text.trimmed().isEmpty())
            return Outcome::refused(QString::fromUtf8(names[i].blank), QString::fromUtf8(names[i].field));
        ids[i] = listEntryId(db, names[i].list, names[i].text);
        if (ids[i] == 0)
            return Outcome::refused(QString::fromUtf8(names[i].invalid), QString::fromUtf8(names[i].field));
    }
    // The same reader and bounds as the contract window's boxes, for a caller past the window.
    const struct {
        double value;
        const char* caption;
        const char* field;
    } figures[] = {{c.days, "No. of Days", "MDAYS"},
                   {c.noEmp, "No. of Employees", "MNO_EMP"},
                   {c.workingHour, "Working Hours", "MWORKING_HOUR"},
                   {c.otRate, "Over Time Rate Per Hour", "MOT_RATE"},
                   {c.ratePerDay, "Rate Per Day Per Emp.", "MRATE_PER_DAY"}};
    for (const auto& f : figures)
        if (auto r = figure(f.value, QString::fromUtf8(f.caption), entry::Kind::Number, f.field))
            return *r;
    // The zero tests come after the bounds of all five figures, so a figure out of bounds is
    // reported before a blank one. With 0 days and an unacceptable rate, the message is about the
    // rate.
    if (auto r = nonZero(c.days, "No. of Days Can't Be Blank...", "MDAYS"))
        return *r;
    // These two dates are compulsory and have to be tested here, since contractDate in the loop
    // below lets an invalid date through. The close date and the overtime date may stay empty.
    if (!c.fromDate.isValid())
        return Outcome::refused(QStringLiteral("From Date Can't Be Blank..."), QStringLiteral("MFDATE"));
    if (!c.toDate.isValid())
        return Outcome::refused(QStringLiteral("To Date Can't Be Blank..."), QStringLiteral("MTDATE"));
    for (const auto& [date, caption, field] : {std::tuple{c.fromDate, "From Date", "MFDATE"}, std::tuple{c.toDate, "To Date", "MTDATE"},
                                               std::tuple{c.closeDate, "Contract Close Date", "MCLOSE_DATE"},
                                               std::tuple{c.otDate, "OT Paid Upto", "MOT_DATE"}})
        if (auto r = contractDate(date, caption, field))
            return *r;
    if (auto r = nonZero(c.noEmp, "No. Of Emp. Can't Be Blank...", "MNO_EMP"))
        return *r;
    if (auto r = nonZero(c.workingHour, "Working Hour Can't Be Blank...", "MWORKING_HOUR"))
        return *r;
    if (auto r = nonZero(c.otRate, "Rate Per Hour Can't Be Blank...", "MOT_RATE"))
        return *r;
    // A negative rate per day would bill the contract's days below zero.
    if (auto r = positive(c.ratePerDay, "Rate Per Day Can't Be Blank...", "Rate Per Day Can't Be Negative...", "MRATE_PER_DAY"))
        return *r;

    db::Transaction t(db);
    // Only an edit is refused for matching another contract's project, contractor, site and
    // designation. Adding a further contract with the same four is allowed, for instance for a
    // later period. `ID <> ?` keeps the contract from clashing with itself.
    if (editing
        && db.scalar(QStringLiteral("SELECT ID FROM CONTRATE WHERE ID <> ? AND PROJECT = ? AND CONTRACTOR = ? AND SITE = ? AND DESIG = ?"),
                     {c.id, ids[0], ids[1], ids[2], ids[3]})
               .isValid())
        return Outcome::refused(QStringLiteral("Duplicate Entry...Can't Create Duplicate in Edit Mode Create Duplicate By Add New"),
                                QStringLiteral("MPROJECT"));
    // Thirteen values in the column order that both statements below share. The update appends the
    // id for its WHERE; the insert adds a fixed 0 for NET_AMT. A new column has to go into the
    // same place in all three.
    const Params values{ids[0], ids[1], ids[2], ids[3], c.days, optionalDate(c.fromDate), optionalDate(c.toDate),
                        optionalDate(c.otDate), optionalDate(c.closeDate), c.noEmp, c.workingHour, c.otRate, c.ratePerDay};
    qint64 id = c.id;
    if (editing) {
        // The contract value is carried as it is stored.
        Params p = values;
        p << c.id;
        db.execute(QStringLiteral("UPDATE CONTRATE SET PROJECT = ?, CONTRACTOR = ?, SITE = ?, DESIG = ?, DAYS = ?, FDATE = ?, "
                                  "TDATE = ?, OT_DATE = ?, CLOSE_DATE = ?, NO_EMP = ?, WORKING_HOUR = ?, OT_RATE = ?, "
                                  "RATE_PER_DAY = ? WHERE ID = ?"),
                   p);
    } else {
        // NET_AMT starts at 0 here and the update leaves it alone, so the `netAmt` of the contract
        // passed in is not written by either path.
        id = db.insert(QStringLiteral("INSERT INTO CONTRATE (PROJECT, CONTRACTOR, SITE, DESIG, DAYS, FDATE, TDATE, OT_DATE, "
                                      "CLOSE_DATE, NO_EMP, WORKING_HOUR, OT_RATE, RATE_PER_DAY, NET_AMT) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                       values);
    }
    t.commit();
    return Outcome::done(id);
}

// An empty string means the contract may go. Workers are looked for first, then bills, and
// existence last, so the text names the first obstacle found. Keeping a contract that has workers
// or bill lines keeps their CONTRACT_ID pointing at a row.
QString contractDeleteRefusal(const Database& db, qint64 id)
{
    if (db.scalar(QStringLiteral("SELECT ID FROM CEMP WHERE CONTRACT_ID = ?"), {id}).isValid())
        return QStringLiteral("Can't Delete Contract Because Employee Found...");
    if (db.scalar(QStringLiteral("SELECT ID FROM CBILL1 WHERE CONTRACT_ID = ?"), {id}).isValid())
        return QStringLiteral("Can't Delete Contract Because Bill Found...");
    if (!db.scalar(QStringLiteral("SELECT ID FROM CONTRATE WHERE ID = ?"), {id}).isValid())
        return kNotFound;
    return {};
}

Outcome deleteContract(const Session& session, qint64 id)
{
    if (!allowed(session, ratesMenuItem(), Right::Delete))
        return noRight();
    const Database& db = session.companyDb();
    // The transaction opens before the check so that the check and the delete belong to the same
    // unit of work.
    db::Transaction t(db);
    const QString refusal = contractDeleteRefusal(db, id);
    if (!refusal.isEmpty())
        return Outcome::refused(refusal);
    db.execute(QStringLiteral("DELETE FROM CONTRATE WHERE ID = ?"), {id});
    t.commit();
    return Outcome::done(id);
}

// ---- Workers ---------------------------------------------------------------------------------

namespace {

// workerOf reads these columns by position, so their order must not change without it. The
// trailing blank is needed because the callers append their WHERE directly.
const QString kWorkerColumns = QStringLiteral("SELECT ID, CONTRACT_ID, EMP_NAME, FATHER_NAME, DESIG, ADDRESS, PHONE FROM CEMP ");

Worker workerOf(const QSqlRecord& r)
{
    Worker w;
    w.id = r.value(0).toLongLong();
    w.contractId = r.value(1).toLongLong();
    w.name = r.value(2).toString();
    w.fatherName = r.value(3).toString();
    w.desig = r.value(4).toString();
    w.address = r.value(5).toString();
    w.phone = r.value(6).toString();
    return w;
}

} // namespace

std::vector<Worker> listWorkers(const Database& db, qint64 contractId)
{
    std::vector<Worker> out;
    for (const QSqlRecord& r : db.rows(kWorkerColumns + QStringLiteral("WHERE CONTRACT_ID = ? ORDER BY EMP_NAME, ID"), {contractId}))
        out.push_back(workerOf(r));
    return out;
}

// The name is compared as given, without trimming, while saveWorker stores names trimmed; a caller
// should pass it without surrounding blanks. Should several rows match, the one with the lowest ID
// comes first.
std::optional<Worker> findWorker(const Database& db, qint64 contractId, const QString& name)
{
    if (auto r = db.row(kWorkerColumns + QStringLiteral("WHERE CONTRACT_ID = ? AND EMP_NAME = ? ORDER BY ID"), {contractId, name}))
        return workerOf(*r);
    return std::nullopt;
}

// `workerId` is the worker to leave out of the search, so that saving someone under an unchanged
// name is no duplicate. saveWorker passes 0 for a new worker, which leaves nobody out. The test
// covers one contract; the same name may occur under another.
bool duplicateWorkerName(const Database& db, qint64 contractId, qint64 workerId, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT ID FROM CEMP WHERE CONTRACT_ID = ? AND ID <> ? AND EMP_NAME = ?"),
                     {contractId, workerId, name.trimmed()})
        .isValid();
}

Outcome saveWorker(const Session& session, const Worker& w)
{
    const Database& db = session.companyDb();
    // The worker must be stored under this very contract to count as an edit. With a different
    // contract id the call becomes an add, so a save never moves a worker, and the attendance that
    // belongs to them, from one contract to another.
    const bool editing = w.id > 0
        && db.scalar(QStringLiteral("SELECT ID FROM CEMP WHERE ID = ? AND CONTRACT_ID = ?"), {w.id, w.contractId}).isValid();
    if (!allowed(session, workersMenuItem(), editing ? Right::Edit : Right::Add))
        return noRight();
    const QString name = w.name.trimmed();
    if (name.isEmpty())
        return Outcome::refused(QStringLiteral("Employee Name Can't Be Blank..."), QStringLiteral("MEMP_NAME"));
    db::Transaction t(db);
    // Tested inside the transaction that writes the worker, so that no worker is added under a
    // contract id that does not exist.
    if (!db.scalar(QStringLiteral("SELECT ID FROM CONTRATE WHERE ID = ?"), {w.contractId}).isValid())
        return Outcome::refused(kNotFound);
    // This test catches the usual duplicate before writing; the unique index behind the catch
    // below covers a name stored between this test and the write.
    if (duplicateWorkerName(db, w.contractId, editing ? w.id : 0, name))
        return Outcome::refused(QStringLiteral("Duplicate Employee Name..."), QStringLiteral("MEMP_NAME"));
    qint64 id = w.id;
    try {
        // The update leaves CONTRACT_ID out, as the contract was already matched when `editing`
        // was worked out. Name and address are stored trimmed, the other texts as they were given.
        if (editing)
            db.execute(QStringLiteral("UPDATE CEMP SET EMP_NAME = ?, FATHER_NAME = ?, DESIG = ?, ADDRESS = ?, PHONE = ? WHERE ID = ?"),
                       {name, text(w.fatherName), text(w.desig), text(w.address.trimmed()), text(w.phone), w.id});
        else
            id = db.insert(QStringLiteral("INSERT INTO CEMP (CONTRACT_ID, EMP_NAME, FATHER_NAME, DESIG, ADDRESS, PHONE) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                           {w.contractId, name, text(w.fatherName), text(w.desig), text(w.address.trimmed()), text(w.phone)});
        t.commit();
    } catch (const db::DbError& e) {
        // Another desktop stored the name meanwhile: the contract's unique name index refused it.
        if (isUniqueViolation(e))
            return Outcome::refused(QStringLiteral("Duplicate Employee Name..."), QStringLiteral("MEMP_NAME"));
        throw;
    }
    return Outcome::done(id);
}

// Attendance holds a worker in place because computeBillLines reaches the CATT rows through CEMP:
// without the worker, those days would drop out of the contract's quantity.
QString workerDeleteRefusal(const Database& db, qint64 workerId)
{
    if (!db.scalar(QStringLiteral("SELECT ID FROM CEMP WHERE ID = ?"), {workerId}).isValid())
        return QStringLiteral("Record Not found...");
    if (db.scalar(QStringLiteral("SELECT EMP_ID FROM CATT WHERE EMP_ID = ?"), {workerId}).isValid())
        return QStringLiteral("Can't Delete Employee Because Attendance Found...");
    return {};
}

Outcome deleteWorker(const Session& session, qint64 workerId)
{
    if (!allowed(session, workersMenuItem(), Right::Delete))
        return noRight();
    const Database& db = session.companyDb();
    db::Transaction t(db);
    const QString refusal = workerDeleteRefusal(db, workerId);
    if (!refusal.isEmpty())
        return Outcome::refused(refusal);
    db.execute(QStringLiteral("DELETE FROM CEMP WHERE ID = ?"), {workerId});
    t.commit();
    return Outcome::done(workerId);
}

// ---- Attendance ------------------------------------------------------------------------------

std::vector<AttendanceLine> readAttendance(const Database& db, qint64 contractId, const QDate& day)
{
    std::vector<AttendanceLine> out;
    // The day is tested in the join condition, not in WHERE, so workers without an entry for it
    // still come out. With three workers and one stored entry there are three lines, two of them
    // with empty CATT columns. In WHERE, the same test would drop those two. CATT.MONTH holds the
    // full day here.
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT CEMP.ID, CEMP.EMP_NAME, CEMP.FATHER_NAME, CATT.APL, CATT.OT_HOUR, CATT.ADVANCE, "
                                "CATT.INCENTIVE FROM CEMP LEFT JOIN CATT ON CATT.EMP_ID = CEMP.ID AND CATT.MONTH = ? "
                                "WHERE CEMP.CONTRACT_ID = ? ORDER BY CEMP.ID"),
                 {day, contractId})) {
        AttendanceLine l;
        l.workerId = r.value(0).toLongLong();
        l.name = r.value(1).toString();
        l.fatherName = r.value(2).toString();
        // A worker with no entry for the day is offered as present, and the null figures below
        // turn into 0. These are only proposals: nothing is stored until saveAttendance writes the
        // lines.
        l.mark = r.value(3).isNull() ? QStringLiteral("P") : r.value(3).toString().trimmed().toUpper();
        l.otHours = r.value(4).toDouble();
        l.advance = r.value(5).toDouble();
        l.incentive = r.value(6).toDouble();
        out.push_back(l);
    }
    return out;
}

// " p " becomes "P", while an empty text or "PP" gives no value. The upper case matters beyond
// display, since computeBillLines counts rows whose mark equals 'P'.
std::optional<QString> normaliseMark(const QString& text)
{
    const QString m = text.trimmed().toUpper();
    if (m == QLatin1String("A") || m == QLatin1String("P") || m == QLatin1String("L"))
        return m;
    return std::nullopt;
}

// Writes one day's marks for a contract, either all the given lines or none. Every line is checked
// before the first write. Stored entries of workers who are not among `lines` stay as they are,
// and the Outcome carries the number of lines written.
Outcome saveAttendance(const Session& session, qint64 contractId, const QDate& day, const std::vector<AttendanceLine>& lines)
{
    const Database& db = session.companyDb();
    if (!allowed(session, attendanceMenuItem(), Right::Add))
        return noRight();
    const auto contract = readContract(db, contractId);
    if (!contract)
        return Outcome::refused(kNotFound);
    // Both end dates belong to the contract. Once a close date is set, no day is accepted any
    // more, even one before the closing, which keeps the present days of a billed contract from
    // changing through this method.
    if (!day.isValid() || contract->closeDate.isValid() || day < contract->fromDate || day > contract->toDate)
        return Outcome::refused(QStringLiteral("The Contract Does Not Run On This Date..."));

    // The ids come from the contract itself, so a line cannot write attendance for a worker of
    // another contract.
    QSet<qint64> workers;
    for (const Worker& w : listWorkers(db, contractId))
        workers.insert(w.id);
    for (const AttendanceLine& l : lines) {
        if (!workers.contains(l.workerId))
            return Outcome::refused(kNotFound);
        if (!normaliseMark(l.mark))
            return Outcome::refused(QStringLiteral("Valid Input Is : A/P/L"), l.name);
        // The same reader and bounds as the attendance grid's cells, for a caller past the grid.
        for (const auto& [value, caption] : {std::pair{l.otHours, "OT Hours"}, std::pair{l.advance, "Advance"},
                                             std::pair{l.incentive, "Incentive"}})
            if (auto r = figure(value, QStringLiteral("%1 of %2").arg(QLatin1String(caption), l.name), entry::Kind::SignedAmount))
                return Outcome::refused(r->message, l.name);
    }

    // Changing what is stored for the day takes the edit right.
    const bool anyStored = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CATT INNER JOIN CEMP ON CEMP.ID = CATT.EMP_ID "
                                                    "WHERE CEMP.CONTRACT_ID = ? AND CATT.MONTH = ?"),
                                     {contractId, day})
                               .toInt()
        > 0;
    // The add right was already required above; the edit right comes on top of it as soon as any
    // worker of the contract has an entry for the day, even if the given lines are for other
    // workers.
    if (anyStored && !allowed(session, attendanceMenuItem(), Right::Edit))
        return noRight();

    int written = 0;
    try {
        db::Transaction t(db);
        // Both statements are prepared once and run again for each line. Their parameters are in
        // different orders: worker and day come last in the update and first in the insert.
        QSqlQuery update = db.prepare(QStringLiteral("UPDATE CATT SET APL = ?, OT_HOUR = ?, ADVANCE = ?, INCENTIVE = ? "
                                                     "WHERE EMP_ID = ? AND MONTH = ?"));
        QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO CATT (EMP_ID, MONTH, APL, OT_HOUR, ADVANCE, INCENTIVE) "
                                                     "VALUES (?, ?, ?, ?, ?, ?)"));
        for (const AttendanceLine& l : lines) {
            const QString mark = *normaliseMark(l.mark);
            db.run(update, {mark, l.otHours, l.advance, l.incentive, l.workerId, day});
            // No row touched means the worker has no entry for the day yet. A first save of three
            // workers runs three updates without effect and three inserts; saving the day again
            // runs three updates only. `written` is 3 both times.
            if (update.numRowsAffected() == 0)
                db.run(insert, {l.workerId, day, mark, l.otHours, l.advance, l.incentive});
            ++written;
        }
        t.commit();
    } catch (const db::DbError& e) {
        // Another desktop saved the same worker's day meanwhile: one row per worker and day holds.
        if (isUniqueViolation(e))
            return Outcome::refused(QStringLiteral("Attendance Was Saved Meanwhile By Another User, Open It Again..."));
        throw;
    }
    return Outcome::done(written);
}

// ---- Bills -----------------------------------------------------------------------------------

QStringList contractorNames(const Database& db)
{
    // Names compared and ordered through ALLMST's own column, which compares without regard to case.
    QStringList out;
    // The inner join leaves only contractors with at least one contract, and DISTINCT reduces
    // several contracts to one name. saveBill accepts a contractor only if it is in this result.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT ALLMST.FIELD_NAME FROM ALLMST INNER JOIN CONTRATE "
                                                      "ON CONTRATE.CONTRACTOR = ALLMST.ID WHERE ALLMST.FIELD_NAME <> '' "
                                                      "ORDER BY ALLMST.FIELD_NAME")))
        out << r.value(0).toString();
    return out;
}

// A contract can be billed when it has a close date and no line in CBILL1. Since deleteBill
// removes those lines, the contracts of a deleted bill turn up here again.
std::vector<BillableContract> billableContracts(const Database& db, const QString& contractorName)
{
    std::vector<BillableContract> out;
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT VCONTRATE.CONTRACT_ID, VCONTRATE.ALL_NAME FROM VCONTRATE INNER JOIN CONTRATE "
                                "ON CONTRATE.ID = VCONTRATE.CONTRACT_ID INNER JOIN ALLMST ON ALLMST.ID = CONTRATE.CONTRACTOR "
                                "WHERE CONTRATE.CLOSE_DATE IS NOT NULL AND ALLMST.FIELD_NAME = ? AND NOT EXISTS "
                                "(SELECT 1 FROM CBILL1 WHERE CBILL1.CONTRACT_ID = VCONTRATE.CONTRACT_ID) ORDER BY UPPER(VCONTRATE.ALL_NAME)"),
                 {contractorName.trimmed()}))
        out.push_back({r.value(0).toLongLong(), r.value(1).toString()});
    return out;
}

// Gives the query and its parameter without running it. Its conditions have to stay the same as in
// billableContracts: a name offered here but missing there would find no contract in
// billableContractsNamed.
SqlFragment billableContractsPicker(const QString& contractorName)
{
    return {QStringLiteral("SELECT VCONTRATE.ALL_NAME FROM VCONTRATE INNER JOIN CONTRATE ON CONTRATE.ID = VCONTRATE.CONTRACT_ID "
                           "INNER JOIN ALLMST ON ALLMST.ID = CONTRATE.CONTRACTOR WHERE CONTRATE.CLOSE_DATE IS NOT NULL "
                           "AND ALLMST.FIELD_NAME = ? AND NOT EXISTS (SELECT 1 FROM CBILL1 WHERE CBILL1.CONTRACT_ID = VCONTRATE.CONTRACT_ID) "
                           "ORDER BY VCONTRATE.ALL_NAME"),
            {contractorName.trimmed()}};
}

// Turns chosen names back into ids. Contracts that share a full name are all returned for it, and
// a name that matches nothing is passed over silently. Only the stored name is trimmed, so `names`
// should come without surrounding blanks.
QList<qint64> billableContractsNamed(const Database& db, const QString& contractorName, const QStringList& names)
{
    QList<qint64> out;
    for (const BillableContract& c : billableContracts(db, contractorName))
        if (names.contains(c.allName.trimmed(), Qt::CaseInsensitive))
            out << c.contractId;
    return out;
}

std::vector<BillLine> computeBillLines(const Database& db, const QList<qint64>& contractIds)
{
    std::vector<BillLine> out;
    // Without this, the query would end in an empty IN list, which standard SQL does not accept.
    if (contractIds.isEmpty())
        return out;
    Params params;
    for (qint64 id : contractIds)
        params << id;
    // The quantity is the number of days marked present of all the contract's workers.
    const QString sql = QStringLiteral(
        "SELECT CONTRATE.ID, VCONTRATE.PROJECT_NAME, VCONTRATE.SITE_NAME, VCONTRATE.DESIG_NAME, CONTRATE.RATE_PER_DAY, "
        "COUNT(CATT.EMP_ID) FROM CONTRATE INNER JOIN VCONTRATE ON VCONTRATE.CONTRACT_ID = CONTRATE.ID "
        "INNER JOIN CEMP ON CEMP.CONTRACT_ID = CONTRATE.ID INNER JOIN CATT ON CATT.EMP_ID = CEMP.ID "
        "WHERE CATT.APL = 'P' AND CONTRATE.ID IN (%1) GROUP BY CONTRATE.ID, VCONTRATE.PROJECT_NAME, VCONTRATE.SITE_NAME, "
        "VCONTRATE.DESIG_NAME, CONTRATE.RATE_PER_DAY ORDER BY CONTRATE.ID").arg(payroll::placeholders(contractIds.size()));
    // The joins are inner, so a contract without a single present day gives no line, not a line
    // with quantity 0. Example: two workers present on 10 and 12 days make a quantity of 22, and
    // at a rate of 350.50 an amount of 7711. Overtime, advances and incentives do not enter. An id
    // given twice still gives one line.
    for (const QSqlRecord& r : db.rows(sql, params)) {
        BillLine l;
        l.contractId = r.value(0).toLongLong();
        l.projectName = r.value(1).toString();
        l.siteName = r.value(2).toString();
        l.desigName = r.value(3).toString();
        l.rate = r.value(4).toDouble();
        l.qty = r.value(5).toDouble();
        l.amount = l.qty * l.rate;   // as it is; only the bill's total is rounded
        out.push_back(l);
    }
    return out;
}

double billTotal(const std::vector<BillLine>& lines)
{
    double total = 0;
    for (const BillLine& l : lines)
        total += l.amount;
    return money::twoDecimals(total);
}

namespace {

int highestBillNumber(const Database& db)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(MAX(INV_NO), 0) FROM CBILL")).toInt();
}

// The highest bill number + 1, taken inside the caller's transaction. The update of the counter
// row locks it until the transaction ends, so two saves never get the same number; a number
// freed by deleting the last bill is given again.
int takeBillNumber(const Database& db)
{
    // The increment serves only to take the lock, so it must come before the highest number is
    // read; the value is overwritten below. On the very first bill no row is touched, a row with 0
    // is inserted, the highest number is 0 and the bill gets 1. With bills 1 to 6 left after
    // deleting 7, the next is 7 again.
    if (db.execute(QStringLiteral("UPDATE CBILLNO SET LAST_NO = LAST_NO + 1")) == 0)
        db.execute(QStringLiteral("INSERT INTO CBILLNO (LAST_NO) VALUES (0)"));
    const int number = highestBillNumber(db) + 1;
    db.execute(QStringLiteral("UPDATE CBILLNO SET LAST_NO = ?"), {number});
    return number;
}

} // namespace

// A preview that locks nothing. Another user may save a bill in between, so the number that counts
// is the one saveBill returns.
int nextBillNumber(const Database& db)
{
    return highestBillNumber(db) + 1;
}

std::vector<Bill> listBills(const Database& db)
{
    std::vector<Bill> out;
    // The left join keeps a bill in the list, with a blank contractor, when its ALLMST entry is
    // gone. Only the heads are filled here; `lines` stays empty until readBill loads it.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT CBILL.ID, CBILL.INV_NO, CBILL.INV_DATE, CBILL.CONTRACTOR, CBILL.NET_AMT, "
                                                      "COALESCE(ALLMST.FIELD_NAME, '') FROM CBILL LEFT JOIN ALLMST "
                                                      "ON ALLMST.ID = CBILL.CONTRACTOR ORDER BY CBILL.INV_NO DESC"))) {
        Bill b;
        b.id = r.value(0).toLongLong();
        b.number = r.value(1).toInt();
        b.date = db::toDate(r.value(2));
        b.contractorId = r.value(3).toLongLong();
        b.netAmt = r.value(4).toDouble();
        b.contractorName = r.value(5).toString();
        out.push_back(b);
    }
    return out;
}

std::optional<Bill> readBill(const Database& db, int number)
{
    // The head is taken from listBills so that it is read in one place only. Its `netAmt` is the
    // stored total, which may differ from the sum of the lines when a total was typed.
    for (const Bill& head : listBills(db)) {
        if (head.number != number)
            continue;
        Bill b = head;
        for (const QSqlRecord& r :
             db.rows(QStringLiteral("SELECT CBILL1.CONTRACT_ID, COALESCE(VCONTRATE.PROJECT_NAME, ''), COALESCE(VCONTRATE.SITE_NAME, ''), "
                                    "COALESCE(VCONTRATE.DESIG_NAME, ''), CBILL1.QTY, CBILL1.RATE FROM CBILL1 LEFT JOIN VCONTRATE "
                                    "ON VCONTRATE.CONTRACT_ID = CBILL1.CONTRACT_ID WHERE CBILL1.CBILL_ID = ? ORDER BY CBILL1.ID"),
                     {b.id})) {
            BillLine l;
            l.contractId = r.value(0).toLongLong();
            l.projectName = r.value(1).toString();
            l.siteName = r.value(2).toString();
            l.desigName = r.value(3).toString();
            l.qty = r.value(4).toDouble();
            l.rate = r.value(5).toDouble();
            // A viewed bill shows its amounts worked from the stored quantity and rate.
            l.amount = l.qty * l.rate;
            b.lines.push_back(l);
        }
        return b;
    }
    return std::nullopt;
}

// Bills closed contracts of one contractor. Contracts and amounts are worked out again from the
// database inside the transaction and not taken from the caller. `typedTotal`, when given,
// replaces the computed total in the bill's head, while the lines keep their own amounts.
Outcome saveBill(const Session& session, const QDate& date, const QString& contractorName, const QList<qint64>& contractIds,
                 std::optional<double> typedTotal)
{
    if (!allowed(session, billsMenuItem(), Right::Add))
        return noRight();
    const Database& db = session.companyDb();
    if (!date.isValid())
        return Outcome::refused(QStringLiteral("Bill Date Can't Be Blank..."), QStringLiteral("MINV_DATE"));
    if (auto r = contractDate(date, "Bill Date", "MINV_DATE"))
        return *r;
    if (contractorName.trimmed().isEmpty())
        return Outcome::refused(QStringLiteral("Contractor Name Can't Be Blank..."), QStringLiteral("MCONTRACTOR"));
    const qint64 contractor = listEntryId(db, contractorList(), contractorName);
    // Two conditions: the name must be an entry of the contractor list, and some contract must
    // refer to it. The second test ignores case, as the names' own column does.
    if (contractor == 0 || !contractorNames(db).contains(contractorName.trimmed(), Qt::CaseInsensitive))
        return Outcome::refused(QStringLiteral("Invalid Contractor Name..."), QStringLiteral("MCONTRACTOR"));
    const QString noContract = QStringLiteral("Please Select Contract Then Try To Save Bill...");
    if (contractIds.isEmpty())
        return Outcome::refused(noContract, QStringLiteral("MNET_AMT"));

    int number = 0;
    try {
        db::Transaction t(db);
        QSet<qint64> billable;
        for (const BillableContract& b : billableContracts(db, contractorName))
            billable.insert(b.contractId);
        // One contract that is still open, already billed or of another contractor refuses the
        // whole bill; there is no partial bill.
        for (qint64 id : contractIds)
            if (!billable.contains(id))
                return Outcome::refused(QStringLiteral("Contract Not Closed Or Already Billed..."));
        const std::vector<BillLine> lines = computeBillLines(db, contractIds);
        const double total = typedTotal.value_or(billTotal(lines));
        // A typed total does not get round missing lines: contracts without a present day cannot
        // be billed by entering a figure. A typed or computed total of 0 is refused with the same
        // text.
        if (lines.empty() || total == 0)
            return Outcome::refused(noContract, QStringLiteral("MNET_AMT"));
        // A figure stored before the commands read their figures strictly never reaches a bill.
        if (auto r = figure(total, QStringLiteral("Bill Total"), entry::Kind::Amount, "MNET_AMT"))
            return *r;
        // Taken after the checks, so a refused bill neither uses up a number nor holds the counter
        // row that other saves wait for.
        number = takeBillNumber(db);
        // The head goes first because its id is needed in each line. Quantity and rate are copied
        // into the lines, so a later change of the contract's rate leaves this bill as it was.
        const qint64 head = db.insert(QStringLiteral("INSERT INTO CBILL (INV_NO, INV_DATE, CONTRACTOR, NET_AMT) VALUES (?, ?, ?, ?)"),
                                      {number, date, contractor, total});
        QSqlQuery line = db.prepare(QStringLiteral("INSERT INTO CBILL1 (CBILL_ID, CONTRACT_ID, QTY, RATE, AMOUNT) VALUES (?, ?, ?, ?, ?)"));
        for (const BillLine& l : lines)
            db.run(line, {head, l.contractId, l.qty, l.rate, l.amount});
        t.commit();
    } catch (const db::DbError& e) {
        // Another desktop billed one of the contracts meanwhile (one bill per contract holds).
        if (isUniqueViolation(e))
            return Outcome::refused(QStringLiteral("Contract Not Closed Or Already Billed..."));
        throw;
    }
    // Carries the bill number, not the row's ID; readBill and deleteBill expect this number.
    return Outcome::done(number);
}

Outcome deleteBill(const Session& session, int number)
{
    if (!allowed(session, billsMenuItem(), Right::Delete))
        return noRight();
    const Database& db = session.companyDb();
    db::Transaction t(db);
    const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM CBILL WHERE INV_NO = ?"), {number});
    if (!id.isValid())
        return Outcome::refused(kNotFound);
    // Lines go before their head, so at no point is there a line without a bill. Their removal is
    // also what makes the contracts billable again.
    db.execute(QStringLiteral("DELETE FROM CBILL1 WHERE CBILL_ID = ?"), {id});
    db.execute(QStringLiteral("DELETE FROM CBILL WHERE ID = ?"), {id});
    t.commit();
    return Outcome::done(number);
}

} // namespace zorv::contract
