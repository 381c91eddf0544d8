#include "tests/masters/mastersfixture.h"
#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "core/settings.h"
#include "masters/forms/listeditformpair.h"
#include "schema/maindb.h"
#include "schema/tables.h"
#include "schema/upgrade.h"
#include "tests/support/upgraderecipe.h"

#include <QDialog>
#include <QStringList>

namespace zorv::test {

void MastersTest::queueModalSteps()
{
    m_modalsQueued = true;
    services.onModal([this](QWidget& w) {
        queueModalSteps();
        if (m_modalSteps)
            m_modalSteps(w);
        return int(QDialog::Accepted);
    });
}

void MastersTest::SetUp()
{
    BackendTest::SetUp();
    if (IsSkipped())
        return;
    schema::UpgradeContext u;
    u.companyCode = company().code();
    u.companyName = QStringLiteral("Test Company");
    u.fyStart = QDate(2024, 4, 1);
    u.fyEnd = QDate(2025, 3, 31);
    u.monthStart = QDate(2024, 6, 1);
    makeUpgradedCompany(company(), "masters", u, 2);

    ctx().gCompanyDb = db::Database();
    ctx().reset();
    ctx().gCompanyDb = db();
    ctx().gCompanyCode = company().code();
    ctx().gFYStart = u.fyStart;
    ctx().gFYEnd = u.fyEnd;
    ctx().gMonthStart = u.monthStart;
    ctx().gMonthEnd = QDate(2024, 6, 30);
    ctx().gUserName = QStringLiteral("ADMIN");   // the administrator is logged on unless a test says otherwise
    Init_Control_Names();
    publishLoginSession();
    messages.clear();
}

void MastersTest::TearDown()
{
    lookupDialogs() = LookupDialogs{};
    setLookupsActive(false);
    setTextAsker({});
    m_modalSteps = {};
    services.sessions().publish(std::make_shared<Session>());   // lets go of the company
    ctx().gCompanyDb = db::Database();
    ctx().reset();
    publishLoginSession();
    BackendTest::TearDown();
}

void MastersTest::logOnClerk(const QString& menuItem, bool add, bool edit, bool del)
{
    constexpr int kClerk = 77;
    ctx().gUserName = QStringLiteral("CLERK");
    ctx().gUserId = kClerk;
    const QVariant found = db().scalar(QStringLiteral("SELECT ID FROM MENUMST WHERE MENU_NAME = ?"), {menuItem});
    const qint64 menu = found.isNull()
        ? db().insert(QStringLiteral("INSERT INTO MENUMST (CAPTION_NAME, MENU_NAME) VALUES (?, ?)"), {menuItem, menuItem})
        : found.toLongLong();
    db().execute(QStringLiteral("DELETE FROM USERPER WHERE USER_ID = ? AND MENU_ID = ?"), {kClerk, menu});
    db().execute(QStringLiteral("INSERT INTO USERPER (USER_ID, MENU_ID, PER_ADD, PER_EDIT, PER_DELETE) VALUES (?, ?, ?, ?, ?)"),
                 {kClerk, menu, add ? 1 : 0, edit ? 1 : 0, del ? 1 : 0});
    publishLoginSession();
}

qint64 MastersTest::addEmployee(const QVariantMap& columns)
{
    static int serial = 0;
    ++serial;
    QStringList names{QStringLiteral("EMP_CODE"), QStringLiteral("EMP_NAME")};
    db::Params params{QStringLiteral("E%1").arg(serial), QStringLiteral("Employee %1").arg(serial)};
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names << it.key();
        params << it.value();
    }
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    return db().insert(QStringLiteral("INSERT INTO EMP (%1) VALUES (%2)")
                           .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                       params, QStringLiteral("EMP_ID"));
}

qint64 MastersTest::addListEntry(const QString& list, const QString& name, const QString& code)
{
    return db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES (?, ?, ?)"),
                       {list, name, code.isNull() ? QStringLiteral("") : code});
}

int MastersTest::count(const QString& sql, const db::Params& params) const
{
    return db().scalar(sql, params).toInt();
}

void MastersTest::answerLookup(const QString& choice)
{
    lookupDialogs().oneColumn = [this, choice](const LookupRequest& r, const LookupAsker&) {
        lookupCaption = r.caption;
        lookupTable = r.table;
        lookupField = r.field;
        return LookupResult{choice, {}};
    };
}

} // namespace zorv::test
