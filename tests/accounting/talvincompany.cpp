#include "tests/accounting/talvincompany.h"
#include "platform/crypto/passwordhash.h"

namespace zorv::test {

void createTalvinCompany(const db::Database& t, const QString& user, const QString& password)
{
    for (const char* sql : {
             "CREATE TABLE ACCMST (accmst_nAccNo INTEGER, ACCMST_SACCNAME VARCHAR(100), ACCMST_CLDGTYPE VARCHAR(1), ACCMST_CACCGRPFLG VARCHAR(1))",
             "CREATE TABLE CSADR (csadr_nAccNo INTEGER, CSADR_SCONTADDR VARCHAR(255))",
             "CREATE TABLE CSTSUP (cstsup_nAccNo INTEGER, CSTSUP_SCSTNO VARCHAR(20), CSTSUP_SSSTNO VARCHAR(20), CSTSUP_SCONTPERSON VARCHAR(50), "
             "CSTSUP_SPHONENO VARCHAR(50), CSTSUP_SFAXNO VARCHAR(50), CSTSUP_NCRDAYS INTEGER, cstsup_dCrLimit FLOAT)",
             "CREATE TABLE TLVUSER (USER_NAME VARCHAR(50), PWD_HASH VARCHAR(255))",
             "CREATE TABLE DOCTYPE (DOCTYPE_NAME VARCHAR(50))",
             "CREATE TABLE VCHMST (VCH_ID INTEGER PRIMARY KEY, DOC_TYPE VARCHAR(50), DOC_SERIES VARCHAR(50), DOC_NO VARCHAR(10), "
             "DOC_DATE DATE, SOURCE_KEY VARCHAR(100))",
             "CREATE TABLE VCHDTL (VCH_ID INTEGER, LINE_NO INTEGER, ACC_NO INTEGER, DESCRIPTION VARCHAR(200), CRDR_SIGN VARCHAR(10), AMOUNT FLOAT)"})
        t.exec(QString::fromLatin1(sql));
    t.execute(QStringLiteral("INSERT INTO TLVUSER (USER_NAME, PWD_HASH) VALUES (?, ?)"), {user, crypto::hashPassword(password)});
    t.execute(QStringLiteral("INSERT INTO DOCTYPE (DOCTYPE_NAME) VALUES (?)"), {QStringLiteral("Journal")});
    addTalvinAccount(t, 1001, QStringLiteral("Salary Expense"), QString());
    addTalvinAccount(t, 1002, QStringLiteral("HRA Expense"), QStringLiteral("c"));
    addTalvinAccount(t, 1003, QStringLiteral("PF Payable"), QStringLiteral("X"));
    addTalvinAccount(t, 1004, QStringLiteral("Salary Payable"), QString());
    addTalvinAccount(t, 2001, QStringLiteral("HDFC Bank"), QStringLiteral("B"));
    addTalvinAccount(t, 2002, QStringLiteral("Acme Supplies"), QStringLiteral("S"));
    addTalvinAccount(t, 3000, QStringLiteral("Expenses"), QString(), QStringLiteral("G"));
    t.execute(QStringLiteral("INSERT INTO CSADR (csadr_nAccNo, CSADR_SCONTADDR) VALUES (2001, 'Fort, Mumbai')"));
    t.execute(QStringLiteral("INSERT INTO CSTSUP (cstsup_nAccNo, CSTSUP_SCONTPERSON, CSTSUP_SPHONENO, CSTSUP_SFAXNO, CSTSUP_NCRDAYS) "
                             "VALUES (2001, 'Ravi', '022-1234', '022-5678', 30)"));
}

void addTalvinAccount(const db::Database& t, int number, const QString& name, const QString& type, const QString& flag)
{
    t.execute(QStringLiteral("INSERT INTO ACCMST (accmst_nAccNo, ACCMST_SACCNAME, ACCMST_CLDGTYPE, ACCMST_CACCGRPFLG) VALUES (?, ?, ?, ?)"),
                       {number, name, type, flag});
}

} // namespace zorv::test
