/*
 * Reads, checks, saves and deletes the users of a company and writes the workbook of their
 * password changes. The functions keep no state of their own: each works on the database it is
 * given or on the session's company, and the session's user decides what is allowed. A save passes
 * the right check, the field checks and the password rules before it writes anything, and reports
 * a refusal as a text with the field to focus. The head-of-department link is stored as an ID but
 * shown and typed as a name, so loading and saving translate it in opposite directions.
 */
#include "security/usermanager.h"
#include "foundation/context/typednumber.h"
#include "foundation/entry/entryvalues.h"
#include "platform/crypto/passwordhash.h"
#include "security/passwordpolicy.h"
#include "security/userrights.h"

#include "foundation/common/commonfunctions.h"
#include "core/logincontext.h"
#include "core/settings.h"
#include "platform/db/database.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookwriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <tuple>

namespace zorv::security {

namespace {

// A text for a NOT NULL column: a null string would bind as NULL.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

bool canOpenUserManager(const Session& session)
{
    return hasRight(session, QLatin1String(kUserManagerMenu), Right::View);
}

bool canManageUsers(const Session& session)
{
    return hasRight(session, QLatin1String(kUserManagerMenu), Right::Edit);
}

std::vector<UserListRow> userList(const db::Database& db, const QString& loggedOnUser)
{
    QString sql = QStringLiteral("SELECT ID, USER_NAME, FULL_NAME FROM USERMAN");
    db::Params params;
    // The condition and its parameter are added together, so the placeholders and the values stay
    // in step.
    if (!isAdministrator(loggedOnUser)) {
        sql += QStringLiteral(" WHERE USER_NAME = ?");
        params << loggedOnUser.toUpper();
    }
    sql += QStringLiteral(" ORDER BY USER_NAME");
    std::vector<UserListRow> out;
    for (const QSqlRecord& r : db.rows(sql, params))
        out.push_back({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString()});
    return out;
}

bool hodIsMasterList(const Session& session)
{
    return session.setting(Setting::ReportsFolderName).trimmed().toUpper() == QLatin1String("QUILLET");
}

QString hodName(const Session& session, qint64 hodId)
{
    const db::Database& db = session.companyDb();
    // 0 stands for no link; saving a blank name stores 0 again.
    if (hodId == 0)
        return {};
    if (hodIsMasterList(session))
        return CommonFunctions::Master_Name_Of_Id(db, hodId);
    return CommonFunctions::Field_Value_Of_Id(db, QStringLiteral("EMP"), QStringLiteral("EMP_NAME"), QStringLiteral("EMP_ID"), hodId);
}

bool hodNameValid(const Session& session, const QString& name)
{
    const db::Database& db = session.companyDb();
    // The link is optional, so a blank name passes.
    if (name.trimmed().isEmpty())
        return true;
    if (hodIsMasterList(session))
        return CommonFunctions::Master_Name_Exists(db, QStringLiteral("HOD"), name);
    return CommonFunctions::Value_Exists(db, QStringLiteral("EMP"), QStringLiteral("EMP_NAME"), name);
}

std::optional<UserRecord> loadUser(const Session& session, qint64 id)
{
    const db::Database& db = session.companyDb();
    const auto row = db.row(QStringLiteral("SELECT ID, USER_NAME, FULL_NAME, DESIG, USER_TYPE, HOD_ID, VIEW_EMPYN, PWD_LIFE, IDLE_TIME "
                                           "FROM USERMAN WHERE ID = ?"),
                            {id});
    if (!row)
        return std::nullopt;
    UserRecord u;
    u.id = row->value(0).toLongLong();
    u.userName = row->value(1).toString();
    u.fullName = row->value(2).toString();
    u.desig = row->value(3).toString();
    const QString type = row->value(4).toString().trimmed().toUpper();
    // The stored type is brought to the exact spelling of the choices: " PRIVATE" becomes
    // "Private". Any other text leaves the type blank, and saveUser then refuses the record until
    // one is chosen.
    for (const char* t : {"Public", "Private"})
        if (type == QString::fromLatin1(t).toUpper())
            u.userType = QLatin1String(t);
    u.hodName = hodName(session, row->value(5).toLongLong());
    u.viewEmpOnly = row->value(6).toInt() != 0;
    // Going through an integer turns a null into "0", so the box is not left blank.
    u.pwdLife = QString::number(row->value(7).toInt());
    u.idleTime = QString::number(row->value(8).toInt());
    return u;
}

bool duplicateUserName(const db::Database& db, qint64 id, const QString& name)
{
    // A new user comes with ID 0, so the first condition leaves out no stored user and the name is
    // compared with all of them.
    return db.row(QStringLiteral("SELECT ID FROM USERMAN WHERE ID <> ? AND USER_NAME = ?"), {id, name.trimmed()}).has_value();
}

// Works on a trimmed copy of the record. The checks run in a fixed order and the first failure
// returns at once, with nothing written; the message is blank only at the end, after the commit. A
// manager may save any row, another user only the row whose ID is the session's own.
SaveUserResult saveUser(const Session& session, const UserRecord& in)
{
    const db::Database& db = session.companyDb();
    UserRecord u = in;
    u.userName = u.userName.trimmed();
    u.password = u.password.trimmed();
    const bool manager = canManageUsers(session);
    // Another user's row, or a new one, only for those who manage users.
    if (!manager && (u.id == 0 || u.id != session.userId()))
        return {rightRefusedText(), UserField::None, 0};
    // The row as it stands now is the yardstick for the later checks: whether it is the
    // administrator's, and whether a user without the edit right has changed a guarded field. It
    // stays empty for a new user.
    const std::optional<QSqlRecord> stored =
        u.id != 0 ? db.row(QStringLiteral("SELECT USER_NAME, USER_TYPE, VIEW_EMPYN, HOD_ID FROM USERMAN WHERE ID = ?"), {u.id})
                  : std::nullopt;
    // Judged by the stored name, not the typed one; otherwise typing an administrator's name would
    // be enough to pass the check that follows.
    const bool storedAdministrator = stored && isAdministrator(stored->value(0).toString());
    // The administrator's names belong to the administrator's row alone: a user renamed to one
    // would hold every right.
    if (!storedAdministrator && isAdministrator(u.userName))
        return {reservedUserNameText(u.userName), UserField::UserName, 0};
    if (u.userName.isEmpty())
        return {QStringLiteral("User Name Can't Be Blank..."), UserField::UserName, 0};
    if (u.password.isEmpty())
        return {QStringLiteral("Password Can't Be Blank..."), UserField::Password, 0};
    if (u.fullName.isEmpty())
        return {QStringLiteral("Full Name Can't Be Blank..."), UserField::FullName, 0};
    if (u.userType.isEmpty())
        return {QStringLiteral("User Type Can't Be Blank..."), UserField::UserType, 0};
    if (duplicateUserName(db, u.id, u.userName))
        return {QStringLiteral("Duplicate User Name..."), UserField::UserName, 0};
    if (!hodNameValid(session, u.hodName))
        return {QStringLiteral("Invalid Name..."), UserField::HodName, 0};
    // The administrator keeps its name.
    if (storedAdministrator)
        u.userName = stored->value(0).toString();
    // The password life and the idle time are the numbers their texts begin with ("30 days" is
    // 30, blank or "abc" 0); a figure past the amount limit is refused, naming the box.
    const double pwdLife = payroll::typedNumber(u.pwdLife);
    const double idleTime = payroll::typedNumber(u.idleTime);
    // The two figures are written only for a manager, so nobody else is held up by a bad text in
    // them. Each text travels with its caption and field, so the refusal can name the box and
    // focus it.
    if (manager) {
        for (const auto& [text, caption, field] : {std::tuple{u.pwdLife, "Pwd Life", UserField::PwdLife},
                                                   std::tuple{u.idleTime, "Idle Time", UserField::IdleTime}}) {
            const payroll::TypedNumber v = payroll::typedNumber(text, QString::fromLatin1(caption));
            if (!v.ok)
                return {v.error, field, 0};
        }
    }
    // A new user has no history, so only the other rules apply. For a stored user the current
    // password is normally among the recent hashes, so a save that changes just the name or
    // another field needs a new password too.
    const QString rule = passwordRuleMessage(u.password, u.id != 0 ? recentPasswordHashes(db, int(u.id)) : QStringList());
    if (!rule.isEmpty())
        return {rule, UserField::Password, 0};

    const QDateTime now = serverTime(db);
    // Made after the refusals for blank or invalid fields and before the transaction opens,
    // because hashing takes noticeable time.
    const QString hash = crypto::hashPassword(u.password);
    qint64 hodId = 0;
    // The name is looked up in the same list that hodNameValid used above; the two must stay
    // paired, or a name could pass the check and then find no ID.
    if (!u.hodName.trimmed().isEmpty())
        hodId = hodIsMasterList(session) ? CommonFunctions::Master_Id_Of_Name(db, QStringLiteral("HOD"), u.hodName)
                                         : CommonFunctions::Id_Of_Name(db, QStringLiteral("EMP"), QStringLiteral("EMP_ID"),
                                                                       QStringLiteral("EMP_NAME"), u.hodName);
    // What a user may do is set by those who manage users: the type, the employee-view limit and
    // the head-of-department link of one's own row stay as they are for everybody else.
    if (!manager && stored
        && (stored->value(1).toString().trimmed().compare(u.userType, Qt::CaseInsensitive) != 0
            || (stored->value(2).toInt() != 0) != u.viewEmpOnly || stored->value(3).toLongLong() != hodId))
        return {rightRefusedText(), UserField::None, 0};

    db::Transaction tx(db);
    qint64 id = u.id;
    // The row is looked for again inside the transaction. When an ID no longer has a row, the
    // record is inserted as a new user and gets a new ID.
    const bool exists = id != 0 && db.row(QStringLiteral("SELECT ID FROM USERMAN WHERE ID = ?"), {id}).has_value();
    // These seven values serve both statements, so their order must match the first seven
    // placeholders of the UPDATE and of the INSERT. The eighth is added in each branch: the ID for
    // the one, the time of adding for the other.
    const db::Params values{notNull(u.userName), hash, notNull(u.fullName), notNull(u.desig), notNull(u.userType),
                            int(u.viewEmpOnly), hodId};
    if (exists) {
        db::Params p = values;
        p << id;
        db.execute(QStringLiteral("UPDATE USERMAN SET USER_NAME = ?, PASSWORD = ?, FULL_NAME = ?, DESIG = ?, USER_TYPE = ?, "
                                  "VIEW_EMPYN = ?, HOD_ID = ? WHERE ID = ?"),
                   p);
    } else {
        db::Params p = values;
        p << now;
        id = db.insert(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD, FULL_NAME, DESIG, USER_TYPE, VIEW_EMPYN, HOD_ID, ADD_DATE) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       p);
    }
    // There is no WHERE, so the figures reach every user row. Running after the insert, the
    // statement covers a new user as well. The casts drop any fraction.
    if (manager)
        db.execute(QStringLiteral("UPDATE USERMAN SET PWD_LIFE = ?, IDLE_TIME = ?"),
                   {int(pwdLife), int(idleTime)});
    // Uses the ID from the insert for a new user, and the same hash as the user row, so the next
    // save finds this password in the history.
    recordPasswordHistory(db, int(id), hash, now);
    tx.commit();
    return {QString(), UserField::None, id};
}

QString reservedUserNameText(const QString& name)
{
    return QStringLiteral("The user name %1 is reserved for the administrator...").arg(name.trimmed().toUpper());
}

// The refusals come before the question, so the user is asked only when the deletion would go
// ahead.
DeleteUserResult deleteUser(const Session& session, qint64 id, const std::function<bool(const QString& question)>& confirm)
{
    const db::Database& db = session.companyDb();
    if (id == 0)
        return {UserDeletion::Refused, {}};
    const QVariant name = db.scalar(QStringLiteral("SELECT USER_NAME FROM USERMAN WHERE ID = ?"), {id});
    // An invalid value means that no row has this ID.
    if (!name.isValid())
        return {UserDeletion::Refused, QStringLiteral("Record Not found...")};
    // Tested before the right, so the administrator's row cannot be deleted here by anybody, the
    // administrator included.
    if (isAdministrator(name.toString()))
        return {UserDeletion::Refused, QStringLiteral("Can't Delete System Administrator...")};
    if (!canManageUsers(session))
        return {UserDeletion::Refused, rightRefusedText()};
    // A missing callback counts as a no, so nothing is deleted without an answer.
    if (!confirm || !confirm(QStringLiteral("Are You Sure to Delete...yes/no")))
        return {UserDeletion::Declined, {}};
    db.execute(QStringLiteral("DELETE FROM USERMAN WHERE ID = ?"), {id});
    return {UserDeletion::Deleted, {}};
}

QString noPasswordHistoryText()
{
    return QStringLiteral("Data not found.");
}

QString exportPasswordHistory(const Session& session)
{
    const db::Database& db = session.companyDb();
    // The join leaves out users without history. The loop below relies on the order: all rows of
    // one user together, the newest change first.
    const auto rows = db.rows(QStringLiteral("SELECT USERMAN.ID, USERMAN.USER_NAME, USER_PWD.CHANGE_DATE FROM USERMAN, USER_PWD "
                                             "WHERE USERMAN.ID = USER_PWD.USER_ID ORDER BY USERMAN.ID, USER_PWD.CHANGE_DATE DESC"));
    if (rows.empty())
        return {};
    workbook::WorkbookWriter book;
    workbook::Worksheet& sheet = book.addSheet(QStringLiteral("Sheet1"));
    sheet.setText(1, 1, session.printCompanyName);
    sheet.setText(2, 1, session.companyAddress);
    sheet.setText(3, 1, QLocale(QLocale::English).toString(session.monthStart(), QStringLiteral("dd/MMM/yyyy")));
    // The row is raised before a user is written, so the first user lands on row 5 and row 4 stays
    // empty under the heading. A second user with three changes gets row 6: 2 in column 1, the
    // name in column 2 and the dates in columns 3 to 5.
    int row = 4;
    int column = 0;
    int number = 0;
    // Differs from any real ID, so the first record opens a new row.
    qint64 current = -1;
    for (const QSqlRecord& r : rows) {
        const qint64 id = r.value(0).toLongLong();
        if (id != current) {
            current = id;
            ++row;
            sheet.setNumber(row, 1, ++number);
            sheet.setText(row, 2, r.value(1).toString());
            column = 3;
        }
        const QDate changed = db::toDate(r.value(2));
        // A change without a readable date still takes up its column, as an empty cell.
        sheet.setText(row, column++, changed.isValid() ? QLocale(QLocale::English).toString(changed, QStringLiteral("dd/MMM/yyyy")) : QString());
    }
    QDir().mkpath(paths::workFolder());
    const QString file = QDir(paths::workFolder()).filePath(QStringLiteral("PASSWORD_")
                                                            + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyHHmm"))
                                                            + QStringLiteral(".XLS"));
    // The name is exact to the minute, so a second export within the same minute meets the first
    // one's file and replaces it.
    QFile::remove(file);
    book.saveXls(file);
    return file;
}

} // namespace zorv::security
