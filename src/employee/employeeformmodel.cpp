/*
 * Keeps the one employee a form works on, as an id, a stamp and an add or modify mode, and runs
 * the commands on it against the database. load() and clear() set this state and hand the id to
 * the four line tables through showEmployee(), so the record and its lines change together. save()
 * passes the remembered id and stamp to saveEmployee() and takes new ones back only when the
 * record was stored. The nominee commands go through the nominee table and shift the box number of
 * a refusal.
 */
#include "employee/employeeformmodel.h"
#include "employee/masterlookup.h"
#include "security/userrights.h"

namespace zorv::employee {

EmployeeFormModel::EmployeeFormModel(const payroll::PayrollContext& ctx, bool hodShortList, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_hodShortList(hodShortList)
{
    showEmployee(0);
}

// A change of the shown id has to go through here: setting m_empId alone would leave the line
// tables on the previous employee. Id 0 is a new employee.
void EmployeeFormModel::showEmployee(qint64 empId)
{
    m_empId = empId;
    m_structure.setEmployee(m_ctx, empId);
    m_leaves.setEmployee(m_ctx, empId);
    m_reimbursements.setEmployee(m_ctx, empId);
    m_nominees.setEmployee(m_ctx, empId);
}

// m_saved is left as it is, so it tells of a save at any time in this object's life, not of the
// record now shown.
void EmployeeFormModel::clear()
{
    m_mode = QStringLiteral("A");
    m_stamp.clear();
    m_savedName.clear();
    m_udfLoaded = m_udfDirty = false;
    showEmployee(0);
}

std::optional<LoadedEmployee> EmployeeFormModel::load(qint64 empId)
{
    auto loaded = loadEmployee(m_ctx, empId, m_hodShortList);
    // Nothing has been changed up to here, so a failed load leaves the record shown before in
    // place, with its stamp and mode.
    if (!loaded)
        return std::nullopt;
    m_mode = QStringLiteral("M");
    m_stamp = loaded->stamp;
    m_savedName = loaded->entry.name;
    m_udfLoaded = m_udfDirty = false;
    showEmployee(loaded->empId);
    return loaded;
}

std::optional<QString> EmployeeFormModel::writeRefusal(const QString& menuItem) const
{
    // Edit takes both a stored id and mode "M"; id 0, or mode "A" with a stored id, asks for the
    // Add right.
    const security::Right right = m_empId != 0 && m_mode == QLatin1String("M") ? security::Right::Edit : security::Right::Add;
    if (security::hasRight(m_ctx.db, m_ctx.userId, m_ctx.userName, menuItem, right))
        return std::nullopt;
    return security::rightRefusedText();
}

qint64 EmployeeFormModel::employeeOfName(const QString& name) const
{
    return employeeIdOfName(m_ctx, name);
}

SaveResult EmployeeFormModel::save(const EmployeeEntry& entry)
{
    // The user-defined values are written by their own page's Save only.
    EmployeeSave s;
    s.empId = m_empId;
    s.stamp = m_stamp;
    s.entry = entry;
    s.hodShortList = m_hodShortList;
    const SaveResult r = saveEmployee(m_ctx, s);
    if (r.status != SaveResult::Status::Saved)
        return r;
    // The next save has to carry the stamp of the row as just written; the old one describes the
    // row before this save.
    m_stamp = r.stamp;
    m_savedName = entry.name;
    m_saved = true;
    m_lastSavedEmpId = r.empId;
    // A first save turns id 0 into a real one, say 57, and the tables must be pointed at it; an
    // update keeps the id and only reads the lines again.
    if (r.empId != m_empId)
        showEmployee(r.empId);
    else
        refreshLines();
    return r;
}

std::optional<Refusal> EmployeeFormModel::check(const EmployeeEntry& entry) const
{
    return checkEntry(m_ctx.db, m_empId, entry, nullptr);
}

std::vector<UdfValueRow> EmployeeFormModel::udfRows()
{
    m_udfLoaded = true;
    m_udfDirty = false;
    return udfValueRows(m_ctx.db, m_empId);
}

std::optional<UdfRefusal> EmployeeFormModel::saveUdfValues(std::vector<UdfValueRow>& rows)
{
    if (m_empId == 0)
        return std::nullopt;
    // The check runs before the transaction is opened, and the changed mark is cleared only after
    // the commit, so a refusal or an exception leaves the page counted as changed.
    if (auto refusal = checkUdfValues(m_ctx.db, m_empId, rows))
        return refusal;
    db::Transaction tx(m_ctx.db);
    writeUdfValues(m_ctx.db, m_empId, rows);
    tx.commit();
    m_udfDirty = false;
    return std::nullopt;
}

void EmployeeFormModel::refreshLines()
{
    m_structure.refresh();
    m_leaves.refresh();
    m_reimbursements.refresh();
    m_nominees.refresh();
}

LineResult EmployeeFormModel::checkGradeRestore(const QString& grade) const
{
    if (grade.isEmpty())
        return LineResult{LineResult::Status::Refused, QStringLiteral("Grade Can't Be Blank..."), -1};
    return {};
}

GradeRestoreOutcome EmployeeFormModel::restoreGradeDefaults(const QString& grade)
{
    GradeRestoreOutcome out;
    out.result = checkGradeRestore(grade);
    if (!out.result.done())
        return out;
    if (m_structure.frozen()) {
        out.result.status = LineResult::Status::Frozen;
        return out;
    }
    db::Transaction tx(m_ctx.db);
    const GradeRestore r =
        employee::restoreGradeDefaults(m_ctx, m_empId, idOfName(m_ctx.db, Master::Grade, grade), m_ctx.fyStart);
    // Returning here skips the commit below, so nothing of this run is committed.
    if (r.locationRefused) {
        out.result = LineResult{LineResult::Status::LocationNotAllowed, lineLocationMessage(), -1};
        return out;
    }
    tx.commit();
    // Lines that already exist give a note, not a refusal: the commit has run by now, and both
    // notes can appear together.
    if (r.leaveExisted)
        out.notes << QStringLiteral("Leave Already Exists...");
    if (r.headsExisted)
        out.notes << QStringLiteral("Earning/Deduction/Perks Already Exists...");
    refreshLines();
    return out;
}

std::vector<Nominee> EmployeeFormModel::nominees() const
{
    return employee::nominees(m_ctx, m_empId);
}

int EmployeeFormModel::nextNomineeSerial() const
{
    return employee::nextNomineeSerial(m_ctx, m_empId);
}

std::optional<Nominee> EmployeeFormModel::nominee(int srno) const
{
    return employee::nominee(m_ctx, m_empId, srno);
}

namespace {

// The nominee's boxes counted from the serial: a refusal of the key is box 0, of the name box 1.
LineResult byNomineeBox(LineResult r)
{
    // The table counts its boxes from the name, so its -1 for the key becomes 0 and its 0 for the
    // name becomes 1. Results with another status keep their box.
    if (r.status == LineResult::Status::Refused || r.status == LineResult::Status::NotFound)
        r.box += 1;
    return r;
}

} // namespace

LineResult EmployeeFormModel::checkNominee(const Nominee& n) const
{
    return byNomineeBox(m_nominees.check(NomineeLinesModel::lineOf(n)));
}

LineResult EmployeeFormModel::saveNominee(const Nominee& n)
{
    return byNomineeBox(m_nominees.save(NomineeLinesModel::lineOf(n), {}));
}

LineResult EmployeeFormModel::checkNomineeDelete(int srno) const
{
    return byNomineeBox(m_nominees.checkRemove(QString::number(srno)));
}

LineResult EmployeeFormModel::deleteNominee(int srno)
{
    return byNomineeBox(m_nominees.remove(QString::number(srno)));
}

} // namespace zorv::employee

#include "moc_employeeformmodel.cpp"
