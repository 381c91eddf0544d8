#include "tests/security/securityfixture.h"

#include "core/companyopening.h"
#include "core/connections.h"
#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "schema/maindb.h"
#include "security/forms/loginsequence.h"
#include "platform/crypto/passwordhash.h"
#include "tests/schema/viewfixture.h"

namespace zorv::test {

void SecurityTest::SetUp()
{
    BackendTest::SetUp();
    if (IsSkipped())
        return;
    ctx().reset();
    messages = std::make_unique<MessageRecorder>();
    ui = std::make_unique<ScriptedUiServices>();
    schema::UpgradeContext uc;
    uc.companyCode = this->BackendTest::company().code();
    uc.companyName = QStringLiteral("Acme Works");
    uc.fyStart = QDate(2024, 4, 1);
    uc.fyEnd = QDate(2025, 3, 31);
    uc.monthStart = QDate(2024, 6, 1);
    upgradeNewCompany(this->BackendTest::company(), uc);
    company = db();

    QString server = QStringLiteral("Local");
    QString user;
    QString password;
    if (const auto& pg = this->BackendTest::company().location().pg) {
        server = QStringLiteral("%1:%2/%3").arg(pg->host).arg(pg->port).arg(pg->database);
        user = pg->user;
        password = pg->password;
    }
    ASSERT_TRUE(Open_Main_Database());
    ctx().gMainDb.execute(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME, COMPANY_CODE, FDATE, TDATE, LEAVE_PERIOD, SERVER_NAME, "
                                         "DB_USER, DB_PWD) VALUES ('Acme Works', ?, ?, ?, 'Financial Year', ?, ?, ?)"),
                          {company.code(), QDate(2024, 4, 1), QDate(2025, 3, 31), server, user, password});
    security::installPasswordVerifier();
}

void SecurityTest::TearDown()
{
    Close_Company();
    ctx().reset();
    setPasswordVerifier({});
    ui.reset();
    messages.reset();
    BackendTest::TearDown();
}

int SecurityTest::addUser(const QString& name, const QString& password, int pwdLife, const QDateTime& changed, int pwdyn)
{
    const QString hash = crypto::hashPassword(password);
    const int id = int(company.insert(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD, FULL_NAME, USER_TYPE, PWD_LIFE, PWDYN) "
                                                     "VALUES (?, ?, ?, 'Public', ?, ?)"),
                                      {name, hash, name, pwdLife, pwdyn}));
    if (changed.isValid())
        company.execute(QStringLiteral("INSERT INTO USER_PWD (USER_ID, PWD, CHANGE_DATE) VALUES (?, ?, ?)"), {id, hash, changed});
    return id;
}

void SecurityTest::actAs(const QString& name)
{
    LoginContext& c = ctx();
    c.gCompanyDb = company;
    c.gUserName = name;
    c.gUserId = company.scalar(QStringLiteral("SELECT ID FROM USERMAN WHERE USER_NAME = ?"), {name}).toInt();
    publishLoginSession();
}

qint64 SecurityTest::addLocation(const QString& name)
{
    return company.insert(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES (?)"), {name});
}

} // namespace zorv::test
