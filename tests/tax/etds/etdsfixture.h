#pragma once
#include "foundation/context/payrollcontext.h"
#include "schema/tables.h"
#include "tax/etds/deductor.h"
#include "tax/etds/preparation.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

// A company with the deductor row, employees, salary lines and TDS deposits of a small year.
namespace zorv::test {

// The deductor details of the test company.
inline tax::etds::DeductorDetails sampleDeductor()
{
    tax::etds::DeductorDetails d;
    d.companyName = QStringLiteral("Zorv Test Industries Private Limited");
    d.tanNo = QStringLiteral("MUMZ12345B");
    d.panNo = QStringLiteral("AAACZ1234Q");
    d.deductorType = QStringLiteral("K");
    d.add[0] = QStringLiteral("12 Marine Lines");
    d.add[1] = QStringLiteral("Fort");
    d.state = 27;
    d.pinNo = QStringLiteral("400001");
    d.stdNo = QStringLiteral("022");
    d.phone = QStringLiteral("22001234");
    d.email = QStringLiteral("tds@zorv.example");
    d.addChange = QStringLiteral("N");
    d.person = QStringLiteral("Meera Iyer");
    d.desig = QStringLiteral("Finance Manager");
    d.personAdd[0] = QStringLiteral("12 Marine Lines");
    d.personState = 27;
    d.personPinNo = QStringLiteral("400001");
    d.personMobile = QStringLiteral("9820012345");
    d.personPanNo = QStringLiteral("ABCPI1234M");
    d.personAddChange = QStringLiteral("N");
    d.sectionCode = QStringLiteral("92B");
    return d;
}

class EtdsFixture : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* table : {"EMP", "ATTS", "TDSDEP", "TDSDEPE", "BANK", "RENT", "FORM16", "COMPANY", "CHALLAN", "DEDUCTEE",
                                  "SALARYDETAIL", "STATE", "ALLMST", "LOCATION"}) {
            const schema::TableDef* def = schema::findTable(QLatin1String(table));
            ASSERT_TRUE(def) << table;
            db().exec(schema::createTableSql(*def, db().backend()));
        }
        sbi = int(db().insert(QStringLiteral("INSERT INTO BANK (BANK_NAME, BSR) VALUES ('State Bank of India', '0510308')"), {}));
    }

    payroll::PayrollContext context(int fyYear = 2025) const
    {
        payroll::PayrollContext c;
        c.db = db();
        c.companyName = QStringLiteral("Zorv Test Industries Private Limited");
        c.fyStart = QDate(fyYear, 4, 1);
        c.fyEnd = QDate(fyYear + 1, 3, 31);
        c.fyId = fyYear * 10000 + fyYear + 1;
        c.userName = QStringLiteral("ADMIN");
        return c;
    }

    static tax::etds::DeductorDetails deductor() { return sampleDeductor(); }
    void storeDeductor(const tax::etds::DeductorDetails& d = deductor())
    {
        db::Transaction t(db());
        tax::etds::writeDeductor(db(), d);
        // The e-TDS form stamps the row with the open year when it opens.
        if (!d.fdate.isValid())
            tax::etds::stampFinancialYear(db(), QDate(2025, 4, 1), QDate(2026, 3, 31));
        t.commit();
    }

    int employee(const QString& name, const QString& pan, const QDate& dob = QDate(1985, 6, 15), const QDate& doj = QDate(2020, 1, 1),
                 const QDate& dor = {})
    {
        return int(db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME, PAN_NO, DOB, DOJ, DOR) VALUES (?, ?, ?, ?, ?, ?)"),
                               {name.left(8), name, pan, dob, doj, db::dateParam(dor)}, QStringLiteral("EMP_ID")));
    }
    int deposit(const QDate& month, int bank, const QString& challanNo, const QDate& depositDate, double tds, const QDate& paid = {})
    {
        return int(db().insert(QStringLiteral("INSERT INTO TDSDEP (MONTH, BANK_NAME, CHALLAN_NO, CHEQUE_NO, DEPOSIT_DATE, PAYMENT_DATE, TDS_AMT, "
                                              "SC_AMT, CESS_AMT, TOT_AMT, INT_AMT, OTH_AMT, NET_AMT, NO_REC) "
                                              "VALUES (?, ?, ?, '', ?, ?, ?, 0, ?, ?, 0, 0, ?, 0)"),
                               {month, bank, challanNo, depositDate, db::dateParam(paid), tds, tds * 0.04, tds * 1.04, tds * 1.04}));
    }
    int share(int dep, int emp, const QDate& month, double tds, double salary)
    {
        const qint64 atts = db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT) VALUES (?, ?, 1, ?)"), {emp, month, salary});
        db().exec(QStringLiteral("UPDATE TDSDEP SET NO_REC = NO_REC + 1 WHERE ID = ?"), {dep});
        return int(db().insert(QStringLiteral("INSERT INTO TDSDEPE (TDSDEP_ID, ATTS_ID, SALARY, TDS_AMT, SC_AMT, CESS_AMT, TOT_AMT) "
                                              "VALUES (?, ?, ?, ?, 0, ?, ?)"),
                               {dep, atts, salary, tds, tds * 0.04, tds * 1.04}));
    }
    tax::etds::PrepareResult prepare(const QString& quarter, const QDate& created, const QString& choice = QStringLiteral("ALL EMPLOYEE"),
                                     int fyYear = 2025)
    {
        tax::etds::PrepareRequest r;
        r.quarterText = quarter;
        r.creationDate = created;
        r.employeeChoice = choice;
        r.mayPrepare = true;
        // The e-TDS form stamps the deductor row with the open year when it opens.
        const payroll::PayrollContext c = context(fyYear);
        tax::etds::stampFinancialYear(db(), c.fyStart, c.fyEnd);
        return tax::etds::prepareStatement(c, r);
    }
    int count(const QString& sql, const db::Params& p = {}) const { return db().scalar(sql, p).toInt(); }

    int sbi = 0;
};

} // namespace zorv::test
