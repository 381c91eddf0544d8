/*
 * Sets up the data the deposit tests share on top of TaxFixture: banks, employees, their processed
 * June and a payroll context. SetUp keeps the new ids in members; lineFor and juneChallan then
 * build challans from them in memory and write nothing, so a test that wants one stored saves it
 * itself.
 */
#pragma once
#include "tax/deposits/challans.h"
#include "taxfixture.h"

// A company of the year 2024-25 with two banks and employees whose June is processed with TDS.
namespace zorv::test {

class DepositFixture : public TaxFixture {
protected:
    void SetUp() override
    {
        TaxFixture::SetUp();
        // A skip or fatal failure in the base leaves its own SetUp alone, so it is asked for here
        // before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        sbi = bank("State Bank of India", "0510308");
        hdfc = bank("HDFC Bank", "0240020");
        asha = employee(QStringLiteral("Asha Rao"), QDate(1985, 2, 1));
        bala = employee(QStringLiteral("Bala Iyer"), QDate(1979, 7, 9));
        record(asha, 20242025);
        record(bala, 20242025);
        month(asha, june, 30000, 12000, 8000, 1040);
        month(bala, june, 50000, 20000, 30000, 5200);
        // The ids are looked up in ATTS, so both months must be stored first.
        ashaTds = lineOf(asha, june);
        balaTds = lineOf(bala, june);
        ctx = context(2024);
        ctx.userName = QStringLiteral("ADMIN");
    }

    int bank(const char* name, const char* bsr)
    {
        return int(db().insert(QStringLiteral("INSERT INTO BANK (BANK_NAME, BSR) VALUES (?, ?)"),
                               {QString::fromLatin1(name), QString::fromLatin1(bsr)}));
    }
    int lineOf(int emp, const QDate& m) const
    {
        return db().scalar(QStringLiteral("SELECT ID FROM ATTS WHERE EMP_ID = ? AND MONTH = ? AND EDPS_ID = ?"), {emp, m, tds}).toInt();
    }
    int count(const char* table) const
    {
        // A placeholder can't stand for a table name, so the name goes into the text itself; pass
        // fixed names.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    tax::deposits::ChallanLine lineFor(int attsId, const QString& name, double salary, double tdsAmt, double sc, double cess, bool deposited = true) const
    {
        tax::deposits::ChallanLine l;
        l.attsId = attsId;
        l.empName = name;
        l.salary = salary;
        l.tds = tdsAmt;
        l.surcharge = sc;
        l.cess = cess;
        l.deposited = deposited;
        return l;
    }
    // A challan of June at the State Bank paying both employees.
    tax::deposits::Challan juneChallan(const QString& number = QStringLiteral("00123")) const
    {
        tax::deposits::Challan c;
        c.month = june;
        c.bankName = QStringLiteral("State Bank of India");
        c.chequeNo = QStringLiteral("445566");
        c.challanNo = number;
        c.depositDate = QDate(2024, 7, 7);
        c.paymentDate = QDate(2024, 6, 30);
        c.interest = 15;
        c.other = 5;
        // Together TDS 6000 and cess 240.5; with interest 15 and other 5 the challan comes to
        // 6260.5.
        c.lines = {lineFor(ashaTds, QStringLiteral("Asha Rao"), 50000.4, 1000, 0, 40),
                   lineFor(balaTds, QStringLiteral("Bala Iyer"), 100000.4, 5000, 0, 200.5)};
        return c;
    }

    const QDate june{2024, 6, 1};
    int sbi = 0, hdfc = 0, asha = 0, bala = 0, ashaTds = 0, balaTds = 0;
    payroll::PayrollContext ctx;
};

} // namespace zorv::test
