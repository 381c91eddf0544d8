/*
 * Runs the preparation of a quarterly TDS statement on a small set of deposits and checks the rows
 * it leaves behind. Deposits become CHALLAN rows, employees' shares in them become DEDUCTEE rows,
 * and the year's tax computation in FORM16 becomes SALARYDETAIL rows; Form 27A then draws its
 * totals from the prepared rows. The order matters: a deductor with a section code must be stored
 * before a run, and a run must come before the totals. The last two tests check landlord pairing
 * and age categories on plain values.
 */
#include "etdsfixture.h"
#include "tax/etds/acknowledgements.h"
#include "tax/etds/form27a.h"

#include <QSqlRecord>

using namespace zorv;
using namespace zorv::tax::etds;

namespace {

// Carries the shared deposits and the ids of their rows, so that a test can say which deposit or
// employee it expects in a prepared row.
class PreparationTest : public test::EtdsFixture {
protected:
    // Two deposits with shares in the first quarter (one names no bank), a deposit of the
    // quarter without shares, and a deposit of the second quarter.
    void quarterOne()
    {
        // A run is refused when COMPANY has no row, so the deductor comes first.
        storeDeductor();
        asha = employee(QStringLiteral("Asha Rao"), QStringLiteral("ABCPR1234K"));
        vikram = employee(QStringLiteral("Vikram Shah"), QStringLiteral("BCDPS2345L"));
        // Stored first and paid in on 2 June, before the deposit of 7 July, yet expected as the
        // last challan because nobody has a share in it. The order of storing differs from the
        // expected numbering on purpose: sorting by id would fail the test.
        alone = deposit(QDate(2025, 5, 1), sbi, QStringLiteral("00077"), QDate(2025, 6, 2), 500);
        // Paid in on 7 July but still part of the first quarter, because the salary month decides
        // and not the deposit date. The last argument is the date on which the salary was paid.
        // The two shares below add up to the 3000.
        june = deposit(QDate(2025, 6, 1), sbi, QStringLiteral("00123"), QDate(2025, 7, 7), 3000, QDate(2025, 6, 30));
        share(june, asha, QDate(2025, 6, 1), 2000, 90000);
        share(june, vikram, QDate(2025, 6, 1), 1000, 60000);
        // A bank id of 0 stands for no bank. The deposit still has a share, which tells it apart
        // from the one that has none.
        april = deposit(QDate(2025, 4, 1), 0, QStringLiteral("00042"), QDate(2025, 5, 7), 1000);
        share(april, asha, QDate(2025, 4, 1), 1000, 90000);
        // A July salary belongs to the second quarter, so runs for the first must leave it out. It
        // has no payment date, which a later test relies on.
        const int july = deposit(QDate(2025, 7, 1), sbi, QStringLiteral("00200"), QDate(2025, 8, 7), 800);
        share(july, vikram, QDate(2025, 7, 1), 800, 60000);
    }
    // Row ids set by quarterOne. Until it has run in a test they are 0 and refer to no stored row.
    int asha = 0, vikram = 0, alone = 0, june = 0, april = 0;
};

TEST_P(PreparationTest, ChallansAndDeducteesOfAQuarter)
{
    quarterOne();
    const PrepareResult r = prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // The id is made of both years and the quarter's number: 2025, 2026 and 1. Rows of different
    // years and quarters therefore never share an id.
    EXPECT_EQ(r.quarter.id, 202520261);
    // All three deposits of the quarter count as challans, with or without a bank or shares. Of
    // the three shares only two become deductees, since the one in the deposit without a bank is
    // left out.
    EXPECT_EQ(r.challans, 3);
    EXPECT_EQ(r.deductees, 2);
    // Deposits with shares in deposit-date order, then the deposit without shares.
    const auto challans = db().rows(QStringLiteral("SELECT CHALLAN_SRNO, TDSDEP_ID, BSR, NO_REC, SECTION_CODE, NET_AMT FROM CHALLAN "
                                                   "WHERE QUARTER_ID = ? ORDER BY CHALLAN_SRNO"),
                                    {r.quarter.id});
    // Stops here on a wrong count, because the lines below index the rows directly.
    ASSERT_EQ(challans.size(), 3u);
    EXPECT_EQ(challans[0].value(1).toInt(), april);
    EXPECT_EQ(challans[0].value(2).toString(), QString());
    EXPECT_EQ(challans[1].value(1).toInt(), june);
    EXPECT_EQ(challans[1].value(2).toString(), QStringLiteral("0510308"));
    EXPECT_EQ(challans[1].value(3).toInt(), 2);
    EXPECT_EQ(challans[1].value(4).toString(), QStringLiteral("92B"));
    // The deposit was stored as 3000 and comes out as 3120, which is 4 percent more. The other two
    // follow the same ratio, 1000 to 1040 and 500 to 520, and the Form 27A totals build on these
    // figures.
    EXPECT_DOUBLE_EQ(challans[1].value(5).toDouble(), 3120);
    EXPECT_EQ(challans[2].value(1).toInt(), alone);
    // The deposit without a bank keeps its serial number and stands alone, without deductee rows;
    // nothing is reported.
    const auto deductees = db().rows(QStringLiteral("SELECT CHALLAN_SRNO, DEDUCTEE_SRNO, EMP_ID, PAN_NO, PAID_AMOUNT, PAID_DATE, TDS_DATE "
                                                    "FROM DEDUCTEE WHERE QUARTER_ID = ? ORDER BY CHALLAN_SRNO, DEDUCTEE_SRNO"),
                                     {r.quarter.id});
    ASSERT_EQ(deductees.size(), 2u);
    // The first deductee row already points to challan 2, because challan 1 has none. The serial
    // number of the challan is what ties the two tables together within a quarter.
    EXPECT_EQ(deductees[0].value(0).toInt(), 2);
    EXPECT_EQ(deductees[0].value(1).toInt(), 1);
    EXPECT_EQ(deductees[0].value(2).toInt(), asha);
    EXPECT_EQ(deductees[1].value(1).toInt(), 2);
    EXPECT_EQ(deductees[1].value(3).toString(), QStringLiteral("BCDPS2345L"));
    EXPECT_DOUBLE_EQ(deductees[1].value(4).toDouble(), 60000);
    // The payment date given with the deposit is used as it stands. The last day of the salary
    // month only steps in when there is none.
    EXPECT_EQ(deductees[1].value(5).toDate(), QDate(2025, 6, 30));
    EXPECT_TRUE(r.report.isEmpty());
    EXPECT_TRUE(r.message.isEmpty());
    // The deductor row keeps the quarter and the date.
    const auto d = readDeductor(db());
    // A successful run writes the requested quarter and date back to COMPANY. A refused one does
    // not, which the test of the refusals checks.
    EXPECT_EQ(d->quarterNo, QStringLiteral("1st Quarter"));
    EXPECT_EQ(d->createDate, QDate(2025, 7, 15));
}

TEST_P(PreparationTest, RowsAreKeyedByQuarterAndASecondRunReplacesThem)
{
    quarterOne();
    // The second quarter is prepared first, so that the repeated runs of the first have rows of
    // another quarter that they must not touch.
    ASSERT_TRUE(prepare(QStringLiteral("2nd Quarter"), QDate(2025, 10, 15)).ok());
    const PrepareResult first = prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15));
    // Writes the keys of all deductee rows, whatever their quarter, as sorted text. Comparing two
    // snapshots shows a lost row, a doubled row and a changed number alike, and the sorting keeps
    // the storage order of the backend out of it.
    const auto snapshot = [&] {
        QStringList out;
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT QUARTER_ID, CHALLAN_SRNO, DEDUCTEE_SRNO, TDSDEPE_ID, EMP_ID FROM DEDUCTEE "
                                                            "ORDER BY QUARTER_ID, CHALLAN_SRNO, DEDUCTEE_SRNO")))
            out << QStringLiteral("%1/%2/%3/%4/%5").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                                        r.value(3).toString(), r.value(4).toString());
        return out;
    };
    const QStringList before = snapshot();
    const PrepareResult again = prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15));
    ASSERT_TRUE(first.ok() && again.ok());
    EXPECT_EQ(snapshot(), before);
    // Still 3 and not 6 after the second run, so the old rows of the quarter were removed before
    // the new ones were written.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CHALLAN WHERE QUARTER_ID = 202520261")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CHALLAN WHERE QUARTER_ID = 202520262")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DEDUCTEE WHERE QUARTER_ID = 202520262")), 1);
    // A deposit without a payment date: the last day of its salary month.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PAID_DATE FROM DEDUCTEE WHERE QUARTER_ID = 202520262")).toDate(), QDate(2025, 7, 31));
}

TEST_P(PreparationTest, EachRefusalStopsTheRun)
{
    quarterOne();
    // Each case breaks one condition and leaves the others valid, so the status can only come from
    // that one. The quarter ends on 30 June, which makes 29 June a day too early.
    struct Case {
        const char* name;
        QString quarter;
        QDate created;
        bool right;
        PrepareStatus status;
        const char* message;
    } cases[] = {
        {"no right", QStringLiteral("1st Quarter"), QDate(2025, 7, 15), false, PrepareStatus::NoRight, "You have no right to prepare the TDS statement..."},
        {"no quarter", QString(), QDate(2025, 7, 15), true, PrepareStatus::NoQuarter, "Please Select Quarter No..."},
        {"no date", QStringLiteral("1st Quarter"), QDate(), true, PrepareStatus::NoCreationDate, "Please Enter File Creation Date..."},
        {"a day early", QStringLiteral("1st Quarter"), QDate(2025, 6, 29), true, PrepareStatus::CreationBeforeQuarterEnd,
         "File Cration Date Can't Be Less Than Last Date of Quarter..."},
    };
    for (const Case& c : cases) {
        PrepareRequest req;
        req.quarterText = c.quarter;
        req.creationDate = c.created;
        req.mayPrepare = c.right;
        // Calls the preparation directly instead of through the fixture's helper, because the
        // request has to carry the right to prepare as well.
        const PrepareResult r = prepareStatement(context(), req);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.message, QLatin1String(c.message)) << c.name;
    }
    // After four refusals there is no challan and no quarter in the deductor row: these conditions
    // are tested before anything is written.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CHALLAN")), 0);
    EXPECT_TRUE(readDeductor(db())->quarterNo.isEmpty());
    // The quarter's last day is a valid creation date.
    EXPECT_TRUE(prepare(QStringLiteral("1st Quarter"), QDate(2025, 6, 30)).ok());
}

TEST_P(PreparationTest, DeductorRowSectionCodeAndSharesAreRequired)
{
    // Nothing has been stored in this test yet, so the missing deductor row is what stops the run.
    EXPECT_EQ(prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)).message, QStringLiteral("Record Not Found in Company File..."));
    auto d = deductor();
    // saveDeductor would refuse a blank section code, so the record is put in place with the
    // fixture's store. The preparation has to test the code itself and cannot count on the check
    // made when saving.
    d.sectionCode.clear();
    storeDeductor(d);
    const PrepareResult noSection = prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15));
    EXPECT_EQ(noSection.status, PrepareStatus::NoSectionCode);
    EXPECT_EQ(noSection.message, QStringLiteral("Section Code Not Define..."));
    // Puts the sample with its section code back into the same row, so that the next run gets past
    // this refusal and as far as looking for shares.
    storeDeductor();
    // Stale rows of the quarter go even when the quarter has no share any more; the challans of
    // another quarter stay, while the salary detail of every quarter goes.
    db().exec(QStringLiteral("INSERT INTO CHALLAN (QUARTER_ID, CHALLAN_SRNO) VALUES (202520261, 1)"));
    db().exec(QStringLiteral("INSERT INTO CHALLAN (QUARTER_ID, CHALLAN_SRNO) VALUES (202520264, 1)"));
    // quarterOne has not run here, so the employee id is 0. That is enough, as the row only has to
    // exist in order to be removed.
    db().exec(QStringLiteral("INSERT INTO SALARYDETAIL (QUARTER_ID, EMP_ID) VALUES (202520264, ?)"), {asha});
    const PrepareResult r = prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15));
    // This refusal differs from the earlier ones: it comes after the old rows have been deleted,
    // and the deletion stands. A caller must not take a failed status to mean that the tables are
    // unchanged.
    EXPECT_EQ(r.status, PrepareStatus::NoShares);
    EXPECT_EQ(r.message, QStringLiteral("Record Not Found..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CHALLAN WHERE QUARTER_ID = 202520261")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CHALLAN WHERE QUARTER_ID = 202520264")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SALARYDETAIL")), 0);
}

TEST_P(PreparationTest, SalaryDetailFromTheTaxComputation)
{
    quarterOne();
    // Left on 31 March 2025, one day before the year begins. A FORM16 row is added for this
    // employee too, so it is the leaving date that keeps the employee out of the statement.
    const int left = employee(QStringLiteral("Gone Before"), QStringLiteral("CDEPG3456M"), QDate(1980, 1, 1), QDate(2010, 1, 1), QDate(2025, 3, 31));
    // Joined and left within the year, so the period in the statement must be shorter than the
    // year. Here the employment dates set both ends.
    const int joined = employee(QStringLiteral("New Joiner"), QStringLiteral("DEFPN4567N"), QDate(1965, 9, 1), QDate(2025, 8, 16), QDate(2026, 2, 10));
    // Writes one tax computation for the year. The fixed values serve checks further down: 80C is
    // 0 and 80D is 25000, so one deduction is counted; the house loss and the other income are to
    // be combined; and the lenders fill slots 1 and 3 with slot 2 left blank.
    auto record = [&](int emp, double tgross, double ptax, double std, double salaryIncome, double tdsDed, int taxable) {
        db().exec(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID, TGROSS_SALARY, PTAX, STANDARD_DEDUCTION, SALARY_INCOME, GTI, QFL_80C, "
                                 "QFL_80D, TDS_DED, TAXABLEYN, HOUSE_INCOME, OTHER_INCOME, LANDLORD_NAME1, LANDLORD_PAN1, LANDLORD_NAME3, "
                                 "LANDLORD_PAN3) VALUES (20252026, ?, ?, ?, ?, ?, ?, 0, 25000, ?, ?, -150000, 20000, 'HDFC Ltd', "
                                 "'AAACH1234F', 'SBI', 'AAACS5678G')"),
                  {emp, tgross, ptax, std, salaryIncome, salaryIncome - std, tdsDed, taxable});
    };
    // The two gross salaries end in .5 on an even and on an odd number. Half to even turns
    // 350000.5 into 350000 and 350001.5 into 350002; rounding half up would give 350001 for the
    // first, so the pair tells the two rules apart.
    record(asha, 350000.5, 2500, 75000, 348000.5, 4000, 1);
    record(vikram, 350001.5, 0, 75000, 350001.5, 0, 1);
    record(left, 100000, 0, 0, 100000, 0, 1);
    record(joined, 200000, 0, 75000, 200000, 0, 0);
    for (const auto& [month, name, pan] : {std::tuple{4, "R. Kumar", "AJKPK1111A"}, {5, "r. kumar", "ajkpk1111a"}, {6, "Lata Devi", ""},
                                            {7, "LATA DEVI", "BBBPD2222B"}})
        db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, LANDLORD_NAME, LANDLORD_PAN) VALUES (20252026, ?, ?, 25000, ?, ?)"),
                  {asha, QDate(2025, month, 1), QString::fromUtf8(name), QString::fromUtf8(pan)});

    const PrepareResult r = prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // Four employees have a FORM16 row and three get a detail. The one who left before the year is
    // missing.
    EXPECT_EQ(r.salaryDetails, 3);
    // A first quarter's run writes the salary details too.
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SALARYDETAIL WHERE EMP_ID = ?"), {left}), 0);
    // Expects a row for the employee and dereferences the result without a test, so it must only
    // be called for employees who are in the statement.
    const auto row = [&](int emp) {
        return *db().row(QStringLiteral("SELECT * FROM SALARYDETAIL WHERE EMP_ID = ?"), {emp});
    };
    const QSqlRecord a = row(asha);
    EXPECT_DOUBLE_EQ(a.value(QStringLiteral("GROSS_SALARY")).toDouble(), 350000);       // half to even
    // The taxable salary less the standard deduction and the tax on employment, the difference
    // rounded half to even (the record's own salary income is not read): 350000.5 - 75000 - 2500.
    EXPECT_DOUBLE_EQ(a.value(QStringLiteral("INCOME_CHARGABLE")).toDouble(), 272500);
    // -150000 plus 20000 gives -130000. The other income is still reported in its own column as
    // well.
    EXPECT_DOUBLE_EQ(a.value(QStringLiteral("HOUSE_INCOME")).toDouble(), -130000);   // with the other income
    EXPECT_DOUBLE_EQ(a.value(QStringLiteral("OTHER_INCOME")).toDouble(), 20000);
    EXPECT_EQ(a.value(QStringLiteral("CHAPTER_VIA_NO")).toInt(), 1);
    EXPECT_EQ(a.value(QStringLiteral("EMP_CATEGORY")).toString(), QStringLiteral("G"));
    // Landlords as pairs: the same landlord in other letters once; a name first seen without
    // its PAN gets it from a later month.
    EXPECT_EQ(a.value(QStringLiteral("RENT_COUNT")).toInt(), 2);
    EXPECT_EQ(a.value(QStringLiteral("RENTYN")).toInt(), 1);
    EXPECT_EQ(a.value(QStringLiteral("RENT_NAME1")).toString(), QStringLiteral("R. Kumar"));
    EXPECT_EQ(a.value(QStringLiteral("RENT_PAN1")).toString(), QStringLiteral("AJKPK1111A"));
    EXPECT_EQ(a.value(QStringLiteral("RENT_NAME2")).toString(), QStringLiteral("Lata Devi"));
    EXPECT_EQ(a.value(QStringLiteral("RENT_PAN2")).toString(), QStringLiteral("BBBPD2222B"));
    // Lenders as pairs, the blank slot between them closed up.
    EXPECT_EQ(a.value(QStringLiteral("LANDLORD_COUNT")).toInt(), 2);
    // The LANDLORD columns hold the lenders from FORM16, while the landlords from RENT go to the
    // RENT columns. The lender of slot 3 moves up to slot 2, and its PAN has to move with it.
    EXPECT_EQ(a.value(QStringLiteral("LANDLORD_NAME2")).toString(), QStringLiteral("SBI"));
    EXPECT_EQ(a.value(QStringLiteral("LANDLORD_PAN2")).toString(), QStringLiteral("AAACS5678G"));
    EXPECT_DOUBLE_EQ(row(vikram).value(QStringLiteral("GROSS_SALARY")).toDouble(), 350002);
    const QSqlRecord j = row(joined);
    // The period is the part of the year in which the employee was employed: 16 August to 10
    // February here, and the full year from 1 April to 31 March for the first employee.
    EXPECT_EQ(j.value(QStringLiteral("FDATE")).toDate(), QDate(2025, 8, 16));
    EXPECT_EQ(j.value(QStringLiteral("TDATE")).toDate(), QDate(2026, 2, 10));
    EXPECT_EQ(j.value(QStringLiteral("EMP_CATEGORY")).toString(), QStringLiteral("S")); // 60 on 1 September 2025
    EXPECT_EQ(a.value(QStringLiteral("FDATE")).toDate(), QDate(2025, 4, 1));
    EXPECT_EQ(a.value(QStringLiteral("TDATE")).toDate(), QDate(2026, 3, 31));

    // "TDS DEDUCTED EMPLOYEE" keeps the taxable employees with tax deducted only.
    const PrepareResult deducted = prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15), QStringLiteral("TDS DEDUCTED EMPLOYEE"));
    ASSERT_TRUE(deducted.ok());
    // Only the first employee passes both conditions. The second is taxable but has no tax
    // deducted, and the one who joined in August has neither. The table then holds 1 row, so the
    // three of the earlier run are gone.
    EXPECT_EQ(deducted.salaryDetails, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SALARYDETAIL")), 1);
}

TEST_P(PreparationTest, Form27ATotalsComeFromThePreparedRows)
{
    quarterOne();
    writeAcknowledgements(db(), {QStringLiteral("QTQCYWIC"), QStringLiteral("QTUELEBF"), QString(), QString()});
    // Form 27A is read for a quarter and not for a run, so the quarter is worked out from its text
    // and the dates of the year.
    const Quarter q1 = *quarterOf(QStringLiteral("1st Quarter"), QDate(2025, 4, 1), QDate(2026, 3, 31));
    // Read before any run, while the quarter has no rows. The number of parties and the tax amount
    // are then blank text, but the payment and the deposited tax are "0.00", so a caller cannot
    // test all four in the same way.
    Form27AValues empty = form27aValues(db(), q1, QStringLiteral("15/07/2025"));
    EXPECT_TRUE(empty.noParty.isEmpty());
    EXPECT_TRUE(empty.tdsAmount.isEmpty());
    EXPECT_EQ(empty.paymentAmount, QStringLiteral("0.00"));
    EXPECT_EQ(empty.tdsDeposited, QStringLiteral("0.00"));
    EXPECT_FALSE(empty.hasReceipt); // the first quarter has none before it

    ASSERT_TRUE(prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)).ok());
    db().exec(QStringLiteral("UPDATE DEDUCTEE SET UPDATEYN = 0 WHERE EMP_ID = ? AND CHALLAN_SRNO = 1"), {asha});
    const Form27AValues v = form27aValues(db(), q1, QStringLiteral("15/07/2025"));
    EXPECT_EQ(v.noParty, QStringLiteral("2"));
    // 90000 plus 60000 from the two deductee rows. The other payment of 90000 belongs to the
    // deposit without a bank, which has no deductee row and so does not count.
    EXPECT_EQ(v.paymentAmount, QStringLiteral("150000.00"));
    // Covers the one challan that has deductees, whereas the deposited total on the next line
    // takes in the challans without them too. The two figures may therefore differ.
    EXPECT_EQ(v.tdsAmount, QStringLiteral("3120.00"));
    EXPECT_EQ(v.tdsDeposited, QStringLiteral("4680.00")); // 1040 + 3120 + 520: every challan row
    EXPECT_EQ(v.fdate, QStringLiteral("01/04/2025"));
    EXPECT_EQ(v.tdate, QStringLiteral("30/06/2025"));
    const Quarter q3 = *quarterOf(QStringLiteral("3rd Quarter"), QDate(2025, 4, 1), QDate(2026, 3, 31));
    const Form27AValues third = form27aValues(db(), q3, QStringLiteral("15/01/2026"));
    EXPECT_TRUE(third.hasReceipt);
    // The receipt is that of the quarter before. For the third quarter this is the second
    // acknowledgement number, at index 1. It does not depend on prepared rows, as the third
    // quarter has none here.
    EXPECT_EQ(third.receiptNo, QStringLiteral("QTUELEBF"));
    // The deductor row holds only the state's code, 27. The query takes the name from STATE, so
    // the matching row has to be there before it runs.
    db().exec(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('Maharashtra', 27)"));
    const auto row = db().row(form27aSql());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("STATE_NAME")).toString(), QStringLiteral("Maharashtra"));
    EXPECT_EQ(row->value(QStringLiteral("TAN_NO")).toString(), QStringLiteral("MUMZ12345B"));
}

// Runs the database tests of this suite. The tests below need no backend and carry a suite name of
// their own.
ZORV_INSTANTIATE_BACKENDS(PreparationTest);

TEST(EtdsPreparation, LandlordsAreKeptAsNameAndPanPairs)
{
    // Joins each pair to one text, so that a PAN that slips to another name shows up at once; a
    // landlord without a PAN ends in a slash. In the second call six names are given and two of
    // them share a PAN in different letters. That leaves five landlords, of whom the first four
    // are kept.
    auto pairs = [](const QList<NamePan>& rows) {
        QStringList out;
        for (const NamePan& p : collectLandlords(rows))
            out << p.name + QLatin1Char('/') + p.pan;
        return out;
    };
    // The first landlord has no PAN: the second one's PAN stays with the second name.
    EXPECT_EQ(pairs({{QStringLiteral("Lata Devi"), QString()}, {QStringLiteral("R. Kumar"), QStringLiteral("AJKPK1111A")}}),
              (QStringList{QStringLiteral("Lata Devi/"), QStringLiteral("R. Kumar/AJKPK1111A")}));
    // The same PAN under another spelling of the name is one landlord; a fifth is dropped.
    EXPECT_EQ(pairs({{QStringLiteral("R. Kumar"), QStringLiteral("AJKPK1111A")}, {QStringLiteral("Raj Kumar"), QStringLiteral("ajkpk1111a")},
                     {QStringLiteral("B"), QStringLiteral("BBBPB2222B")}, {QStringLiteral("C"), QStringLiteral("CCCPC3333C")},
                     {QStringLiteral("D"), QStringLiteral("DDDPD4444D")}, {QStringLiteral("E"), QStringLiteral("EEEPE5555E")},
                     {QString(), QString()}}),
              (QStringList{QStringLiteral("R. Kumar/AJKPK1111A"), QStringLiteral("B/BBBPB2222B"), QStringLiteral("C/CCCPC3333C"),
                           QStringLiteral("D/DDDPD4444D")}));
}

// The categories change at 60 and at 80, and the age is measured on the last day of the year.
// Someone born on 31 March 1966 turns 60 on that very day and gets S; born a day later, the
// birthday falls in the next year and the result is G. The dates in 1946 test the step from S to O
// in the same way. A missing date of birth gives G.
TEST(EtdsPreparation, AgeCategoryFromTheExactAgeInTheYear)
{
    const QDate fyEnd(2026, 3, 31);
    struct Case {
        QDate dob;
        const char* category;
    } cases[] = {
        {QDate(1966, 3, 31), "S"}, {QDate(1966, 4, 1), "G"}, {QDate(1946, 3, 31), "O"},
        {QDate(1946, 4, 1), "S"},  {QDate(1990, 1, 1), "G"}, {QDate(), "G"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ageCategory(c.dob, fyEnd), QLatin1String(c.category)) << c.dob.toString().toStdString();
}

} // namespace
