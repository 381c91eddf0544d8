/*
 * Checks the challan functions by calling them and then reading the tables they write. A challan
 * goes from the offered lines through the save into one TDSDEP row and one TDSDEPE share per
 * marked line, and from there to the list, the reopened challan, the delete and the quarterly
 * statement. The database tests share the payroll context, the June lines of Asha and Bala and the
 * sample challan of the fixture; each changes a copy of that challan to set up its case. The plain
 * rule tests need no database and work on dates and amounts alone.
 */
#include "depositfixture.h"
#include "etdsfixture.h"
#include "schema/tables.h"
#include "security/userrights.h"
#include "tax/etds/deductor.h"
#include "tax/etds/preparation.h"

namespace {

using namespace zorv;
using namespace zorv::tax::deposits;

class ChallanTest : public test::DepositFixture {
protected:
    double challanValue(int id, const char* column) const
    {
        // The column name goes into the SQL text because a placeholder can bind only a value, so
        // callers must pass a literal name. A NULL reads as 0 here, so an expected 0 does not tell
        // the two apart.
        return db().scalar(QStringLiteral("SELECT %1 FROM TDSDEP WHERE ID = ?").arg(QLatin1String(column)), {id}).toDouble();
    }
    QList<int> shareIds(int id) const
    {
        QList<int> out;
        // Ordering by the salary line and not by the share's own ID keeps the position of an
        // employee the same from one call to the next, so lists taken before and after a save can
        // be compared.
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT ID FROM TDSDEPE WHERE TDSDEP_ID = ? ORDER BY ATTS_ID"), {id}))
            out << r.value(0).toInt();
        return out;
    }
    // Makes an insert of a share with a salary above 9 lakh fail inside the database.
    void failLargeShares()
    {
        // PostgreSQL needs a function for the trigger to call, while the other backend takes the
        // refusal in the trigger body. Both let a salary of exactly 900000 through.
        if (db().isPostgres()) {
            db().exec(QStringLiteral("CREATE FUNCTION tdsdepe_guard() RETURNS trigger AS $$ BEGIN IF NEW.SALARY > 900000 THEN "
                                     "RAISE EXCEPTION 'share refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
            db().exec(QStringLiteral("CREATE TRIGGER tdsdepe_guard BEFORE INSERT ON TDSDEPE FOR EACH ROW EXECUTE FUNCTION tdsdepe_guard()"));
        } else {
            // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so
            // the rows written earlier in the same save go away only if the save itself rolls
            // back.
            db().exec(QStringLiteral("CREATE TRIGGER tdsdepe_guard BEFORE INSERT ON TDSDEPE WHEN NEW.SALARY > 900000 "
                                     "BEGIN SELECT RAISE(ABORT, 'share refused'); END"));
        }
    }
};

TEST_P(ChallanTest, SaveWritesTheChallanWithItsSharesAndTotalsWorkedFromTheLines)
{
    Challan c = juneChallan();
    c.totals.tds = 999999;   // what a form's boxes may hold: the save works the totals again
    // An unmarked line for a salary line that is already on the challan. It must neither add its
    // 1-rupee amounts nor disturb Asha's marked line, so two shares are expected from three lines.
    c.lines.push_back(lineFor(ashaTds, QStringLiteral("Asha Rao"), 1, 1, 1, 1, false));
    const SaveResult r = saveChallan(ctx, c);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.shares, 2);
    EXPECT_EQ(challanValue(r.id, "BANK_NAME"), sbi);
    EXPECT_EQ(challanValue(r.id, "TOT_SALARY"), 150001);   // 150000.8 in whole rupees
    EXPECT_EQ(challanValue(r.id, "TDS_AMT"), 6000);
    EXPECT_EQ(challanValue(r.id, "CESS_AMT"), 241);        // 240.5 rounds half away from zero
    // The total adds the columns after rounding: 6000 of tax and 241 of cess give 6241. Interest
    // of 15 and other charges of 5 then make the net 6261.
    EXPECT_EQ(challanValue(r.id, "TOT_AMT"), 6241);
    EXPECT_EQ(challanValue(r.id, "NET_AMT"), 6261);
    EXPECT_EQ(challanValue(r.id, "NO_REC"), 2);
    EXPECT_EQ(db::toDate(db().scalar(QStringLiteral("SELECT MONTH FROM TDSDEP WHERE ID = ?"), {r.id})), june);
    // Only the header is rounded. Bala's share keeps 5200.5, the exact sum of his line.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TOT_AMT FROM TDSDEPE WHERE TDSDEP_ID = ? AND ATTS_ID = ?"), {r.id, balaTds}).toDouble(), 5200.5);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TDSDEPE WHERE TDSDEP_ID = ? AND UPDATEYN = 1"), {r.id}).toInt(), 2);

    const std::vector<ChallanListRow> list = listChallans(ctx);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].bsr, QStringLiteral("0510308"));
    // The list's tax figure is the total with surcharge and cess, 6241, and not the 6000 held in
    // TDS_AMT.
    EXPECT_EQ(list[0].tds, 6241);
    EXPECT_EQ(list[0].net, 6261);
}

TEST_P(ChallanTest, ResaveKeepsSharesInPlaceAndSweepsTheUnmarked)
{
    Challan c = juneChallan();
    const SaveResult first = saveChallan(ctx, c);
    ASSERT_TRUE(first.ok);
    const QList<int> before = shareIds(first.id);
    ASSERT_EQ(before.size(), 2);
    // Reading the challan back brings its ID along, and that ID makes the next save an edit
    // instead of a second challan.
    c = *readChallan(ctx, first.id);
    EXPECT_EQ(c.lines.size(), 2u);
    EXPECT_EQ(c.bankName, QStringLiteral("State Bank of India"));
    c.lines[1].deposited = false;   // Bala, by name order
    c.lines[0].tds = 1100;
    const SaveResult second = saveChallan(ctx, c);
    ASSERT_TRUE(second.ok) << second.message.toStdString();
    EXPECT_EQ(second.id, first.id);
    // Asha's share has the same ID as before although her tax changed, so it was updated in place
    // and not deleted and inserted again. Bala's share is gone because his line was unmarked.
    EXPECT_EQ(shareIds(first.id), QList<int>{before[0]});
    EXPECT_EQ(challanValue(first.id, "NO_REC"), 1);
    EXPECT_EQ(challanValue(first.id, "TDS_AMT"), 1100);
    EXPECT_EQ(count("TDSDEP"), 1);
}

// One way to spoil a valid challan, with the field and the text the save must answer with. The
// change is a std::function and not a plain function pointer because one of the cases captures the
// fixture to write a salary line.
struct Refusal {
    const char* name;
    std::function<void(Challan&)> change;
    ChallanField field;
    const char* message;
};

TEST_P(ChallanTest, RefusedChallansWriteNothing)
{
    bank("Co-operative Bank", "");
    // Each case starts from a valid June challan and breaks one thing. Where a date breaks several
    // rules the order of the checks shows: 7 July is past both the day of deduction and the
    // quarter, and the quarter is named; 31 March for April is before both the month and the
    // quarter, and the month is named. A payment of 5 June for May lies inside the quarter, so
    // only the day of deduction refuses it.
    const Refusal cases[] = {
        {"unknown bank", [](Challan& c) { c.bankName = QStringLiteral("No Such Bank"); }, ChallanField::Bank,
         "Bank Name Not Found In Bank Master..."},
        {"no bank", [](Challan& c) { c.bankName = QStringLiteral("  "); }, ChallanField::Bank, "Please Select Bank Name..."},
        {"no month", [](Challan& c) { c.month = {}; }, ChallanField::Month, "Month can't Be Blank..."},
        {"no challan number", [](Challan& c) { c.challanNo.clear(); }, ChallanField::ChallanNo, "Challan No. Can't Be Blank..."},
        {"no deposit date", [](Challan& c) { c.depositDate = {}; }, ChallanField::DepositDate, "Deposit Date Can't Be Blank..."},
        {"payment before the month", [](Challan& c) { c.paymentDate = QDate(2024, 5, 31); }, ChallanField::PaymentDate,
         "Date can't be less than the Salary Month"},
        {"no payment date", [](Challan& c) { c.paymentDate = {}; }, ChallanField::PaymentDate, "Payment Date Can't Be Blank..."},
        {"payment before the quarter's first month", [](Challan& c) { c.month = QDate(2024, 4, 1); c.paymentDate = QDate(2024, 3, 31); },
         ChallanField::PaymentDate, "Date can't be less than the Salary Month"},
        {"salary paid after the quarter", [](Challan& c) { c.paymentDate = QDate(2024, 7, 7); }, ChallanField::PaymentDate,
         "Payment Date Must Fall In The Quarter Of The Salary Month (01/04/2024 To 30/06/2024)..."},
        {"salary paid after the day of deduction", [](Challan& c) { c.month = QDate(2024, 5, 1); c.paymentDate = QDate(2024, 6, 5); },
         ChallanField::PaymentDate, "Payment Date Can't Be After The Date Of Deduction (31/05/2024)..."},
        {"bank without a BSR code, none typed", [](Challan& c) { c.bankName = QStringLiteral("Co-operative Bank"); }, ChallanField::Bsr,
         "BSR Code Should Be Of 7 Digits..."},
        {"BSR code of 5 digits typed", [](Challan& c) { c.bankName = QStringLiteral("Co-operative Bank"); c.bsr = QStringLiteral("05103"); },
         ChallanField::Bsr, "BSR Code Should Be Of 7 Digits..."},
        {"BSR code other than the bank's", [](Challan& c) { c.bsr = QStringLiteral("1234567"); }, ChallanField::Bsr,
         "BSR Code Differs From The Bank Master (0510308)..."},
        {"line of another month", [this](Challan& c) { c.lines[0].attsId = int(line(asha, QDate(2024, 7, 1), tds, 900)); }, ChallanField::Lines,
         "The TDS line of Asha Rao is not a line of the salary month of this challan..."},
    };
    for (const Refusal& k : cases) {
        Challan c = juneChallan();
        // The change runs here and not when the table is built, so the July salary line of the
        // last case is written only when that case is reached.
        k.change(c);
        const SaveResult r = saveChallan(ctx, c);
        // These checks do not stop the loop, so one run reports each case that differs, by its
        // name.
        EXPECT_FALSE(r.ok) << k.name;
        EXPECT_EQ(r.field, k.field) << k.name;
        EXPECT_EQ(r.message, QString::fromLatin1(k.message)) << k.name;
    }
    EXPECT_EQ(count("TDSDEP"), 0);
    EXPECT_EQ(count("TDSDEPE"), 0);
    // A code typed on a refused challan must not reach the bank master, although an accepted one
    // is stored there.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT BSR FROM BANK WHERE BANK_NAME = 'Co-operative Bank'")).toString(), QString());

    // The day of deduction itself, the bank's own code typed again, and the first of the month
    // are all accepted.
    Challan onTheLast = juneChallan();
    // The day of deduction is the last day of the salary month, as the refusal for May shows with
    // 31/05/2024; for June it is 30 June, which is also the last day of the quarter.
    onTheLast.paymentDate = deductionDate(june);
    onTheLast.bsr = QStringLiteral("0510308");
    EXPECT_TRUE(saveChallan(ctx, onTheLast).ok);
    ASSERT_TRUE(deleteChallan(ctx, db().scalar(QStringLiteral("SELECT MAX(ID) FROM TDSDEP")).toInt()) == DeleteStatus::Deleted);
    Challan onTheFirst = juneChallan();
    onTheFirst.paymentDate = june;
    EXPECT_TRUE(saveChallan(ctx, onTheFirst).ok);
}

// July deducted 13,892 from Asha (13,358 tax and 534 cess). A challan of July that names nobody
// (no kind chosen, View Employee not pressed, or every line unmarked) is saved without shares and
// NO_REC 0; with her line marked it carries the month's tax.
TEST_P(ChallanTest, AChallanWithoutAnEmployeeIsSavedWithoutShares)
{
    const QDate july(2024, 7, 1);
    month(asha, july, 30000, 12000, 78000, 13892);
    const int ashaJuly = lineOf(asha, july);
    // The dates move with the month: a June payment date would be refused as earlier than the
    // salary month. 31 July is the day of deduction for July and the latest payment date the save
    // takes.
    auto julyChallan = [&](const QString& number, std::vector<ChallanLine> lines) {
        Challan c = juneChallan(number);
        c.month = july;
        c.depositDate = QDate(2024, 8, 7);
        c.paymentDate = QDate(2024, 7, 31);
        c.lines = std::move(lines);
        return c;
    };
    // A line counts only when it is marked and also names a salary line. The third case is marked
    // but has 0 for its salary line, so its 13,892 reaches neither the totals nor the shares.
    const struct {
        const char* name;
        std::vector<ChallanLine> lines;
        double tds, cess, total;
        int shares;
    } cases[] = {
        {"no line at all", {}, 0, 0, 0, 0},
        {"her line not marked", {lineFor(ashaJuly, QStringLiteral("Asha Rao"), 120000, 13358, 0, 534, false)}, 0, 0, 0, 0},
        {"a marked row without a salary line", {lineFor(0, QStringLiteral("Asha Rao"), 120000, 13358, 0, 534)}, 0, 0, 0, 0},
        {"her line marked", {lineFor(ashaJuly, QStringLiteral("Asha Rao"), 120000, 13358, 0, 534)}, 13358, 534, 13892, 1},
    };
    int number = 700;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The four challans are numbered 701 to 704 and all stay in the database for the next part
        // of the test.
        const SaveResult r = saveChallan(ctx, julyChallan(QString::number(++number), k.lines));
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.shares, k.shares);
        EXPECT_EQ(shareIds(r.id).size(), k.shares);
        EXPECT_EQ(challanValue(r.id, "TDS_AMT"), k.tds);
        EXPECT_EQ(challanValue(r.id, "CESS_AMT"), k.cess);
        EXPECT_EQ(challanValue(r.id, "TOT_AMT"), k.total);
        // Interest and other charges belong to the header and stay without any line: the net is 20
        // for the first three cases and 13,912 for the last.
        EXPECT_EQ(challanValue(r.id, "NET_AMT"), k.total + 20);   // interest 15 and other 5
        EXPECT_EQ(challanValue(r.id, "NO_REC"), k.shares);
    }

    // Unmarking the only line of a stored challan deletes its share; marking it again later adds
    // a share with a new ID.
    const int last = listChallans(ctx).back().id;
    Challan stored = *readChallan(ctx, last);
    ASSERT_EQ(stored.lines.size(), 1u);
    const QList<int> before = shareIds(last);
    // The challan in memory keeps its unmarked line after the save, which is why the same object
    // can be marked and saved again below. A challan read afresh would come back without the line,
    // since its share is gone.
    stored.lines[0].deposited = false;
    ASSERT_TRUE(saveChallan(ctx, stored).ok);
    EXPECT_TRUE(shareIds(last).isEmpty());
    EXPECT_EQ(challanValue(last, "NO_REC"), 0);
    EXPECT_EQ(challanValue(last, "TOT_AMT"), 0);
    stored.lines[0].deposited = true;
    ASSERT_TRUE(saveChallan(ctx, stored).ok);
    ASSERT_EQ(shareIds(last).size(), 1);
    // A different ID shows that unmarking removed the row itself and did not just switch it off.
    EXPECT_NE(shareIds(last), before);
}

// The save does not look for a challan of the same number: typed twice, it is stored twice.
TEST_P(ChallanTest, AChallanTypedTwiceIsStoredTwice)
{
    ASSERT_TRUE(saveChallan(ctx, juneChallan()).ok);
    const int e = employee(QStringLiteral("Chitra Nair"), QDate(1990, 1, 1));
    // The three earnings add up to the 16,000 on the line below, and the 100 of tax is its 96 of
    // tax and 4 of cess.
    month(e, june, 10000, 4000, 2000, 100);
    // The same number as the first challan's, with spaces round it. Only the employee differs, and
    // neither that nor the number stops the save.
    Challan again = juneChallan(QStringLiteral(" 00123 "));
    again.lines = {lineFor(lineOf(e, june), QStringLiteral("Chitra Nair"), 16000, 96, 0, 4)};
    const SaveResult r = saveChallan(ctx, again);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(count("TDSDEP"), 2);
}

// A bank without a BSR code takes the code typed on the challan, and the bank master keeps it.
TEST_P(ChallanTest, ABankWithoutBsrCodeKeepsTheCodeTyped)
{
    bank("Co-operative Bank", "");
    Challan coop = juneChallan(QStringLiteral("C-1"));
    coop.bankName = QStringLiteral("Co-operative Bank");
    // The code is text of seven digits. Read as a number it would lose its leading zeros and come
    // back from the bank master as 12345.
    coop.bsr = QStringLiteral("0012345");
    ASSERT_TRUE(saveChallan(ctx, coop).ok);
    EXPECT_EQ(bankBsr(ctx, QStringLiteral("Co-operative Bank")), QStringLiteral("0012345"));
}

// A line that one challan carries may be carried by another (a further deposit of the month's
// tax, the line added by hand): each challan keeps its own share of it.
TEST_P(ChallanTest, ALineAnotherChallanCarriesIsSavedAgain)
{
    Challan first = juneChallan();
    first.lines.pop_back();   // Asha only
    const SaveResult one = saveChallan(ctx, first);
    ASSERT_TRUE(one.ok);

    Challan second = juneChallan(QStringLiteral("00124"));
    // A further 300 of tax and 12 of cess on Asha's line, with no salary. The shares are kept per
    // challan, so this one totals 312 while the first stays at 1040.
    second.lines = {lineFor(ashaTds, QStringLiteral("Asha Rao"), 0, 300, 0, 12)};
    const SaveResult two = saveChallan(ctx, second);
    ASSERT_TRUE(two.ok) << two.message.toStdString();
    EXPECT_EQ(count("TDSDEP"), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TDSDEPE WHERE ATTS_ID = ?"), {ashaTds}).toInt(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TOT_AMT FROM TDSDEPE WHERE TDSDEP_ID = ?"), {two.id}).toDouble(), 312);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TOT_AMT FROM TDSDEPE WHERE TDSDEP_ID = ?"), {one.id}).toDouble(), 1040);
}

TEST_P(ChallanTest, ASaveThatFailsHalfWayLeavesTheDatabaseAsItWas)
{
    Challan c = juneChallan();
    c.lines.pop_back();
    const SaveResult first = saveChallan(ctx, c);
    ASSERT_TRUE(first.ok);
    const QList<int> shares = shareIds(first.id);
    // The guard comes after the first save, so that there is a stored challan for the failing edit
    // to damage.
    failLargeShares();

    // An edit: the header and Asha's share are rewritten before Bala's new share fails.
    c = *readChallan(ctx, first.id);
    c.challanNo = QStringLiteral("77777");
    c.lines[0].salary = 2000;
    // The salary of 950,000 is above the guard's limit. The line stands last, after Asha's changed
    // line.
    c.lines.push_back(lineFor(balaTds, QStringLiteral("Bala Iyer"), 950000, 5000, 0, 200));
    // A refusal by the database comes out as an exception, unlike a failed check of the challan,
    // which comes back as a SaveResult with ok false. Callers have to deal with both.
    EXPECT_ANY_THROW(saveChallan(ctx, c));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CHALLAN_NO FROM TDSDEP WHERE ID = ?"), {first.id}).toString(), QStringLiteral("00123"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SALARY FROM TDSDEPE WHERE ID = ?"), {shares[0]}).toDouble(), 50000.4);
    // The mark on the share must be back at 1 as well. A share left at another value would differ
    // from those a finished save leaves, which all carry 1.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT UPDATEYN FROM TDSDEPE WHERE ID = ?"), {shares[0]}).toInt(), 1);
    EXPECT_EQ(shareIds(first.id), shares);

    // A new challan: its header row goes too.
    Challan fresh = juneChallan(QStringLiteral("88888"));
    fresh.lines = {lineFor(balaTds, QStringLiteral("Bala Iyer"), 950000, 5000, 0, 200)};
    EXPECT_ANY_THROW(saveChallan(ctx, fresh));
    EXPECT_EQ(count("TDSDEP"), 1);
    EXPECT_EQ(count("TDSDEPE"), 1);
    // Neither exception may leave a transaction open, or later writes on this connection would
    // become part of it.
    EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_P(ChallanTest, NilChallanTakesAnExistingTdsLineAndMakesNoneUp)
{
    // Counts the salary lines beforehand, so that the end of the test can show that no nil challan
    // added one, not even in a month without any.
    const int attsBefore = count("ATTS");
    NilResult r = createNilChallan(ctx, QStringLiteral("15/06/2024"));
    ASSERT_EQ(r.status, NilStatus::Created);
    EXPECT_EQ(r.message, QStringLiteral("Successfully Created"));
    // Any day typed stands for its month: 15 June is stored as June in the month and in both
    // dates, and 1 June is then refused below as the same month.
    EXPECT_EQ(r.month, june);
    // The nil challan has no bank, no number and no amounts. The 0 for the bank matches no row of
    // the bank master, which keeps it out of the list.
    EXPECT_EQ(challanValue(r.id, "BANK_NAME"), 0);
    EXPECT_EQ(challanValue(r.id, "NET_AMT"), 0);
    EXPECT_EQ(db::toDate(db().scalar(QStringLiteral("SELECT DEPOSIT_DATE FROM TDSDEP WHERE ID = ?"), {r.id})), june);
    EXPECT_EQ(db::toDate(db().scalar(QStringLiteral("SELECT PAYMENT_DATE FROM TDSDEP WHERE ID = ?"), {r.id})), june);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CHALLAN_NO FROM TDSDEP WHERE ID = ?"), {r.id}).toString(), QString());
    const auto share = db().row(QStringLiteral("SELECT ATTS_ID, TOT_AMT, UPDATEYN FROM TDSDEPE WHERE TDSDEP_ID = ?"), {r.id});
    ASSERT_TRUE(share);
    EXPECT_EQ(share->value(0).toInt(), ashaTds);   // the first employee with a TDS line
    EXPECT_EQ(share->value(1).toDouble(), 0);
    EXPECT_EQ(share->value(2).toInt(), 1);

    EXPECT_EQ(createNilChallan(ctx, QStringLiteral("01/06/2024")).status, NilStatus::Exists);
    EXPECT_EQ(createNilChallan(ctx, QStringLiteral("abc")).message, QStringLiteral("Date Should be in format [dd/mm/yyyy]"));
    EXPECT_EQ(createNilChallan(ctx, QString()).status, NilStatus::BadDate);
    // A month a payroll holds only, as in every date box, refused naming the month asked for.
    for (const char* typed : {"31/12/9999", "01/01/0001", "31/12/1900"}) {
        // These are real dates in the right format, so they get past the format check and fail on
        // the range. 31/12/1900 is one day before the first date allowed.
        const NilResult outside = createNilChallan(ctx, QString::fromLatin1(typed));
        EXPECT_EQ(outside.status, NilStatus::BadDate) << typed;
        EXPECT_EQ(outside.message, QStringLiteral("Month: \"%1\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099...")
                                       .arg(QLatin1String(typed)));
    }
    // The second request for June and the refused dates have added no row.
    EXPECT_EQ(count("TDSDEP"), 1);

    // September has no TDS line at all: the nil challan stands without a share.
    const NilResult sept = createNilChallan(ctx, QStringLiteral("01/09/2024"));
    ASSERT_EQ(sept.status, NilStatus::Created);
    EXPECT_TRUE(shareIds(sept.id).isEmpty());
    EXPECT_EQ(count("ATTS"), attsBefore);
    // A month with an ordinary challan still gets its nil challan.
    const SaveResult paid = saveChallan(ctx, juneChallan());
    ASSERT_TRUE(paid.ok) << paid.message.toStdString();
    EXPECT_EQ(createNilChallan(ctx, QStringLiteral("10/07/2024")).status, NilStatus::Created);
    // The nil challans of June, September and July and the ordinary one of June.
    EXPECT_EQ(count("TDSDEP"), 4);
}

// The list: the challans of the year with a bank of the bank master, by salary month and then
// deposit date; the TDS column is tax, surcharge and cess, Net adds interest and other amounts.
// A nil challan is never listed, and a challan drops out when its bank is deleted.
TEST_P(ChallanTest, TheListHoldsTheYearsChallansWithABank)
{
    // Saves a challan without lines and returns its ID. The payment date is the first of the
    // salary month, which the save accepts for each month used here.
    auto challanOf = [&](const QDate& m, const QDate& deposited, const QString& bankName, const QString& number) {
        Challan c = juneChallan(number);
        c.month = m;
        c.bankName = bankName;
        c.depositDate = deposited;
        c.paymentDate = m;
        c.lines.clear();
        const SaveResult r = saveChallan(ctx, c);
        // An ASSERT cannot stand here, because it returns without a value and this lambda returns
        // an ID.
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    };
    const QString state = QStringLiteral("State Bank of India"), hdfcName = QStringLiteral("HDFC Bank");
    // The later deposit of June is saved first, and June before April, so a list in the order of
    // saving would fail the checks below.
    const int lateJune = challanOf(june, QDate(2024, 7, 9), state, QStringLiteral("1"));
    const int earlyJune = challanOf(june, QDate(2024, 7, 2), hdfcName, QStringLiteral("2"));
    const int april = challanOf(QDate(2024, 4, 1), QDate(2024, 5, 7), state, QStringLiteral("3"));
    const int march = challanOf(QDate(2025, 3, 1), QDate(2025, 4, 7), state, QStringLiteral("4"));
    // Months outside the year 2024-25.
    db().exec(QStringLiteral("INSERT INTO TDSDEP (MONTH, BANK_NAME, CHEQUE_NO, CHALLAN_NO, DEPOSIT_DATE, TDS_AMT, SC_AMT, CESS_AMT, "
                             "TOT_AMT, INT_AMT, OTH_AMT, NET_AMT) VALUES (?, ?, '', '5', ?, 0, 0, 0, 0, 0, 0, 0)"),
              {QDate(2024, 3, 1), sbi, QDate(2024, 4, 7)});
    db().exec(QStringLiteral("INSERT INTO TDSDEP (MONTH, BANK_NAME, CHEQUE_NO, CHALLAN_NO, DEPOSIT_DATE, TDS_AMT, SC_AMT, CESS_AMT, "
                             "TOT_AMT, INT_AMT, OTH_AMT, NET_AMT) VALUES (?, ?, '', '6', ?, 0, 0, 0, 0, 0, 0, 0)"),
              {QDate(2025, 4, 1), sbi, QDate(2025, 5, 7)});
    // The amounts add up as a save would leave them: 1000, 100 and 33 make 1133, and 10 and 2 more
    // make 1145. The three parts differ, so the list cannot show the wrong column unnoticed.
    db().exec(QStringLiteral("UPDATE TDSDEP SET TDS_AMT = 1000, SC_AMT = 100, CESS_AMT = 33, TOT_AMT = 1133, INT_AMT = 10, OTH_AMT = 2, "
                             "NET_AMT = 1145 WHERE ID = ?"),
              {april});
    const NilResult nil = createNilChallan(ctx, QStringLiteral("01/05/2024"));
    ASSERT_EQ(nil.status, NilStatus::Created);

    std::vector<ChallanListRow> list = listChallans(ctx);
    // The table holds seven challans by now; the two outside the year and the nil challan are left
    // out.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].id, april);
    EXPECT_EQ(list[1].id, earlyJune);
    EXPECT_EQ(list[2].id, lateJune);
    EXPECT_EQ(list[3].id, march);
    EXPECT_EQ(list[0].tds, 1133);
    EXPECT_EQ(list[0].net, 1145);
    EXPECT_EQ(list[0].bsr, QStringLiteral("0510308"));
    EXPECT_EQ(list[1].bankName, hdfcName);

    // The HDFC challan drops out with its bank; it is still there.
    db().exec(QStringLiteral("DELETE FROM BANK WHERE ID = ?"), {hdfc});
    list = listChallans(ctx);
    ASSERT_EQ(list.size(), 3u);
    for (const ChallanListRow& row : list)
        EXPECT_NE(row.id, earlyJune);
    // The challan still holds the ID of the deleted bank, so it is hidden by the list and not
    // removed or changed.
    EXPECT_EQ(challanValue(earlyJune, "BANK_NAME"), hdfc);
}

TEST_P(ChallanTest, NewChallanLinesSplitTheTaxAndLeaveOutPaidLines)
{
    db().exec(QStringLiteral("UPDATE FORM16 SET TAX_REGIME = 'NEW' WHERE FY_ID = ?"), {ctx.fyId});
    // The two incomes are chosen for the surcharge: 20 lakh carries none and 60 lakh falls in the
    // 10% band, so the same split gives different parts for Asha and Bala.
    db().exec(QStringLiteral("UPDATE FORM16 SET TAXABLE_INCOME = ? WHERE EMP_ID = ?"), {2000000, asha});
    db().exec(QStringLiteral("UPDATE FORM16 SET TAXABLE_INCOME = ? WHERE EMP_ID = ?"), {6000000, bala});
    const int exempt = head("Uniform Allowance", "E", 1, "", 4);
    db().exec(QStringLiteral("UPDATE EDPS SET NOT_INCOME_EXEMPTION = 1 WHERE ID = ?"), {exempt});
    // If this head counted, Bala's salary would come out as 100,999 instead of 100,000.
    line(bala, june, exempt, 999);
    const tax::TaxTables tables = tax::TaxTables::load();

    LinesResult r = newChallanLines(ctx, tables, june, ChallanKind::Salary);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].empName, QStringLiteral("Asha Rao"));
    EXPECT_EQ(r.lines[0].salary, 50000);   // taxable earnings; PF and professional tax do not count
    EXPECT_EQ(r.lines[0].tds, 1000);
    EXPECT_EQ(r.lines[0].surcharge, 0);
    // The tax of 1,040 includes 4% cess, so the cess is 1,040 x 4 / 104 = 40 and 1,000 is left.
    // The three parts always have to add up to the amount deducted.
    EXPECT_EQ(r.lines[0].cess, 40);
    EXPECT_EQ(r.lines[1].salary, 100000);  // the head kept out of taxable income does not count
    // 5,200 for an income in the 10% band: cess 200, surcharge 5,000 - 5,000/1.1 = 455.
    EXPECT_EQ(r.lines[1].cess, 200);
    EXPECT_EQ(r.lines[1].surcharge, 455);
    // The tax is what is left after the rounded surcharge, 5,000 - 455 = 4,545, so no rupee is
    // lost in rounding.
    EXPECT_EQ(r.lines[1].tds, 4545);
    EXPECT_EQ(r.lines[1].attsId, balaTds);

    Challan c = juneChallan();
    c.lines = {r.lines[0]};
    ASSERT_TRUE(saveChallan(ctx, c).ok);
    r = newChallanLines(ctx, tables, june, ChallanKind::Salary);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].empName, QStringLiteral("Bala Iyer"));

    // A user held to another location sees nobody of location 1.
    payroll::PayrollContext other = ctx;
    // An empty list, an empty result and a refusal are the three answers to a location the user
    // may not see. The delete says NotAllowed and not NotFound, since the challan exists.
    other.userLocations = {2};
    EXPECT_TRUE(newChallanLines(other, tables, june, ChallanKind::Salary).lines.empty());
    EXPECT_TRUE(listChallans(other).empty());
    EXPECT_FALSE(readChallan(other, listChallans(ctx).at(0).id).has_value());
    EXPECT_EQ(deleteChallan(other, listChallans(ctx).at(0).id), DeleteStatus::NotAllowed);
}

TEST_P(ChallanTest, CommissionChallansListTheMonthsCommissionAndItsTax)
{
    const int incentive = head("Sales Incentive", "E", 1, "", 5);
    // The 520 is split like salary tax, into 500 and a cess of 20.
    db().exec(QStringLiteral("INSERT INTO COMM (EMP_ID, MONTH, EDPS_ID, COMMISSION, TDS) VALUES (?, ?, ?, 10000, 520)"), {asha, june, incentive});
    Challan paid = juneChallan();
    paid.lines.pop_back();   // Asha's salary line is paid
    ASSERT_TRUE(saveChallan(ctx, paid).ok);
    const tax::TaxTables tables = tax::TaxTables::load();

    // Commission: only employees with commission, whether or not their line is paid.
    LinesResult r = newChallanLines(ctx, tables, june, ChallanKind::Commission);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].attsId, ashaTds);
    EXPECT_EQ(r.lines[0].salary, 10000);
    // Tax and surcharge are compared as a sum, so this check does not depend on how the 500 is
    // divided between them.
    EXPECT_EQ(r.lines[0].tds + r.lines[0].surcharge, 500);
    EXPECT_EQ(r.lines[0].cess, 20);
    // Both: the unpaid lines, salary and commission together.
    r = newChallanLines(ctx, tables, june, ChallanKind::Both);
    // Asha's line is already on a challan, so Both leaves her out together with her commission.
    // Bala has no commission here, and his 100,000 is salary alone.
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].empName, QStringLiteral("Bala Iyer"));
    EXPECT_EQ(r.lines[0].salary, 100000);
}

TEST_P(ChallanTest, YearsOfTheTaxableIncomeRuleSpreadTheRestOfTheIncome)
{
    payroll::PayrollContext y13 = context(2013);
    y13.userName = QStringLiteral("ADMIN");
    const QDate april(2013, 4, 1);
    // The month's earnings come to 50,000, twice the expected 25,000, so a result taken from the
    // earnings would be noticed.
    month(asha, april, 30000, 12000, 8000, 2000);
    record(asha, y13.fyId);
    db().exec(QStringLiteral("UPDATE FORM16 SET TAXABLE_INCOME = 300000 WHERE EMP_ID = ? AND FY_ID = ?"), {asha, y13.fyId});
    const LinesResult r = newChallanLines(y13, tax::TaxTables::load(), april, ChallanKind::Salary);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].salary, 25000);   // 3,00,000 over the twelve months left, not the month's earnings
}

TEST_P(ChallanTest, DeleteRemovesTheSharesAndOffersTheLinesAgain)
{
    const SaveResult s = saveChallan(ctx, juneChallan());
    ASSERT_TRUE(s.ok);
    const tax::TaxTables tables = tax::TaxTables::load();
    EXPECT_TRUE(newChallanLines(ctx, tables, june, ChallanKind::Salary).lines.empty());

    // The clerk differs from the first user only by name, so the three refusals come from the
    // missing right and not from the location. Each function reports it in its own way: a status
    // for the delete and the nil challan, a message for the save.
    payroll::PayrollContext clerk = ctx;
    clerk.userName = QStringLiteral("CLERK");
    EXPECT_EQ(deleteChallan(clerk, s.id), DeleteStatus::NoRight);
    EXPECT_EQ(saveChallan(clerk, juneChallan(QStringLiteral("5"))).message, security::rightRefusedText());
    EXPECT_EQ(createNilChallan(clerk, QStringLiteral("01/06/2024")).status, NilStatus::NoRight);

    EXPECT_EQ(deleteChallan(ctx, s.id), DeleteStatus::Deleted);
    EXPECT_EQ(count("TDSDEP"), 0);
    EXPECT_EQ(count("TDSDEPE"), 0);
    // The shares go with the challan, and a second delete of the same ID changes nothing and says
    // so.
    EXPECT_EQ(deleteChallan(ctx, s.id), DeleteStatus::NotFound);
    EXPECT_EQ(newChallanLines(ctx, tables, june, ChallanKind::Salary).lines.size(), 2u);
}

TEST_P(ChallanTest, ManualLineTakesAPaidLineOnceOnly)
{
    ASSERT_TRUE(saveChallan(ctx, juneChallan()).ok);
    // The last argument holds the salary lines already in the grid. A line on a saved challan is
    // still accepted; only one in this list is refused as existing. The new line comes marked but
    // with no tax, which the user has to enter.
    ManualResult r = manualLine(ctx, june, asha, {});
    ASSERT_EQ(r.status, ManualStatus::Added);
    EXPECT_EQ(r.line.attsId, ashaTds);
    EXPECT_EQ(r.line.tds, 0);
    EXPECT_TRUE(r.line.deposited);
    EXPECT_EQ(manualLine(ctx, june, asha, {ashaTds}).message, QStringLiteral("Already Exists..."));
    // No line in the month, no month chosen, or the lookup left without a choice.
    EXPECT_EQ(manualLine(ctx, QDate(2024, 8, 1), asha, {}).message, QStringLiteral("Source Record Not Found..."));
    EXPECT_EQ(manualLine(ctx, QDate(), asha, {}).message, QStringLiteral("Source Record Not Found..."));
    EXPECT_EQ(manualLine(ctx, june, 0, {}).message, QStringLiteral("Source Record Not Found..."));
}

ZORV_INSTANTIATE_BACKENDS(ChallanTest);

TEST(ChallanRules, TaxableIncomeSpreadOverTheMonthsLeft)
{
    const QDate fyEnd(2014, 3, 31);
    EXPECT_EQ(salaryFromTaxableIncome(300000, 0, QDate(2013, 4, 1), fyEnd, {}), 25000);
    // The second amount is taken off the income first: 25,000 remains, and March is the only month
    // left to carry it.
    EXPECT_EQ(salaryFromTaxableIncome(300000, 275000, QDate(2014, 3, 1), fyEnd, {}), 25000);
    // Halves go to the even number here, while the totals of a challan round them away from zero.
    // The two roundings must not be swapped: 2.5 gives 2 here, but 240.5 of cess gives 241 on a
    // challan.
    EXPECT_EQ(salaryFromTaxableIncome(5, 0, QDate(2014, 2, 1), fyEnd, {}), 2);   // 2.5 to the even 2
    EXPECT_EQ(salaryFromTaxableIncome(3, 0, QDate(2014, 2, 1), fyEnd, {}), 2);   // 1.5 to the even 2
    // A leaving date ends the spread early, with its own month counted: June, July and August
    // share the 300. A date before the month still leaves one month, which also keeps the division
    // from using zero or less.
    EXPECT_EQ(salaryFromTaxableIncome(300, 0, QDate(2013, 6, 1), fyEnd, QDate(2013, 8, 20)), 100);  // three months
    EXPECT_EQ(salaryFromTaxableIncome(300, 0, QDate(2013, 6, 1), fyEnd, QDate(2013, 4, 20)), 300);  // left before: one
}

TEST(ChallanRules, TheRuleOfTheMonth)
{
    // The rule covers the salary months from April 2013 to March 2015, and the four dates are the
    // months on each side of both limits.
    EXPECT_FALSE(usesTaxableIncomeRule(QDate(2013, 3, 1)));
    EXPECT_TRUE(usesTaxableIncomeRule(QDate(2013, 4, 1)));
    EXPECT_TRUE(usesTaxableIncomeRule(QDate(2015, 3, 1)));
    EXPECT_FALSE(usesTaxableIncomeRule(QDate(2015, 4, 1)));
}

TEST(ChallanRules, TotalsOfTheDepositedLines)
{
    ChallanLine a, b, c;
    // The salaries are added before rounding: 1000.4 twice is 2000.8, which gives 2001, while
    // rounding each line first would give 2000. The cess of 6.2 becomes 6.
    a.attsId = 1; a.salary = 1000.4; a.tds = 100; a.cess = 4;
    b.attsId = 2; b.salary = 1000.4; b.tds = 50; b.surcharge = 5; b.cess = 2.2;
    c.attsId = 3; c.salary = 7000; c.tds = 700; c.deposited = false;
    const ChallanTotals t = challanTotals({a, b, c}, 10, 2.5);
    EXPECT_EQ(t.salary, 2001);
    EXPECT_EQ(t.tds, 150);
    EXPECT_EQ(t.surcharge, 5);
    EXPECT_EQ(t.cess, 6);
    EXPECT_EQ(t.total, 161);
    // Interest and other charges are not rounded, so the net keeps its paise: 161 + 10 + 2.5.
    EXPECT_EQ(t.net, 173.5);
    const ChallanTotals none = challanTotals({c}, 0, 0);
    EXPECT_EQ(none.net, 0);
}


// June with the three kinds of challan: Asha's salary tax on one challan and her commission's on
// another, Bala's salary and commission together on a third.
class ChallanKindsTest : public ChallanTest {
protected:
    void SetUp() override
    {
        ChallanTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function. Without
        // this check the inserts below would run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        const int incentive = head("Sales Incentive", "E", 1, "", 5);
        db().exec(QStringLiteral("INSERT INTO COMM (EMP_ID, MONTH, EDPS_ID, COMMISSION, TDS) VALUES (?, ?, ?, 10000, 520)"), {asha, june, incentive});
        db().exec(QStringLiteral("INSERT INTO COMM (EMP_ID, MONTH, EDPS_ID, COMMISSION, TDS) VALUES (?, ?, ?, 20000, 1040)"), {bala, june, incentive});
    }
    Challan kindOf(ChallanKind kind, const QString& number, int attsId, const QString& name, double salary, double tax) const
    {
        Challan c = juneChallan(number);
        c.kind = kind;
        // The cess is 4% of the tax, so a tax of 1000 makes a line with 40 of cess.
        c.lines = {lineFor(attsId, name, salary, tax, 0, tax * 0.04)};
        return c;
    }
    QString storedKind(int challan) const
    {
        // The kind is stored on the share and not on the header. One value is enough, because the
        // challans checked with this helper have a single line.
        return db().scalar(QStringLiteral("SELECT DEP_KIND FROM TDSDEPE WHERE TDSDEP_ID = ?"), {challan}).toString();
    }
};

TEST_P(ChallanKindsTest, EachChallanKeepsItsKindAndALineOnAnyChallanIsOfferedOnlyForCommission)
{
    const SaveResult salary = saveChallan(ctx, kindOf(ChallanKind::Salary, QStringLiteral("00301"), ashaTds, QStringLiteral("Asha Rao"), 50000, 1000));
    ASSERT_TRUE(salary.ok) << salary.message.toStdString();
    // The same salary line goes on a second challan under another kind, and both keep their own
    // code.
    const SaveResult commission =
        saveChallan(ctx, kindOf(ChallanKind::Commission, QStringLiteral("00302"), ashaTds, QStringLiteral("Asha Rao"), 10000, 500));
    ASSERT_TRUE(commission.ok) << commission.message.toStdString();
    EXPECT_EQ(storedKind(salary.id), QStringLiteral("S"));
    EXPECT_EQ(storedKind(commission.id), QStringLiteral("C"));
    EXPECT_EQ(readChallan(ctx, commission.id)->kind, ChallanKind::Commission);

    // A resave of a challan keeps its kind and its line.
    Challan reopened = *readChallan(ctx, commission.id);
    reopened.lines[0].tds = 480;
    ASSERT_TRUE(saveChallan(ctx, reopened).ok);
    EXPECT_EQ(storedKind(commission.id), QStringLiteral("C"));

    // Asha's line is on a challan: Salary and Both offer Bala alone, Commission offers both
    // employees with a commission entry whatever challan carries their line.
    const tax::TaxTables tables = tax::TaxTables::load();
    for (ChallanKind kind : {ChallanKind::Salary, ChallanKind::Both}) {
        const LinesResult r = newChallanLines(ctx, tables, june, kind);
        ASSERT_EQ(r.lines.size(), 1u) << kindCode(kind).toStdString();
        EXPECT_EQ(r.lines[0].attsId, balaTds);
    }
    // Commission does not look at the shares at all, so Asha is offered although two challans
    // already carry her line.
    EXPECT_EQ(newChallanLines(ctx, tables, june, ChallanKind::Commission).lines.size(), 2u);
}

TEST_P(ChallanKindsTest, ALineOnlyOnACommissionChallanIsNoLongerOffered)
{
    ASSERT_TRUE(saveChallan(ctx, kindOf(ChallanKind::Commission, QStringLiteral("00302"), balaTds, QStringLiteral("Bala Iyer"), 20000, 1000)).ok);
    // The nil challan's share takes the month's first line, Asha's, which no list offers either.
    ASSERT_EQ(createNilChallan(ctx, QStringLiteral("01/06/2024")).status, NilStatus::Created);
    const tax::TaxTables tables = tax::TaxTables::load();
    EXPECT_TRUE(newChallanLines(ctx, tables, june, ChallanKind::Salary).lines.empty());
    EXPECT_TRUE(newChallanLines(ctx, tables, june, ChallanKind::Both).lines.empty());
    // Added by hand, a line carried elsewhere goes on the challan all the same.
    const ManualResult byHand = manualLine(ctx, june, asha, {});
    ASSERT_EQ(byHand.status, ManualStatus::Added);
    Challan c = juneChallan(QStringLiteral("00303"));
    c.lines = {byHand.line};
    // A line added by hand comes without amounts, so the tax has to be set before the save.
    c.lines[0].tds = 1000;
    EXPECT_TRUE(saveChallan(ctx, c).ok);
}

TEST_P(ChallanKindsTest, TheQuarterlyStatementListsEachKindUnderItsOwnChallan)
{
    // The statement's own tables are created here from the program's schema, as only this test
    // needs them.
    for (const char* table : {"CHALLAN", "DEDUCTEE", "SALARYDETAIL", "STATE"})
        db().exec(schema::createTableSql(*schema::findTable(QLatin1String(table)), db().backend()));
    db::Transaction t(db());
    tax::etds::writeDeductor(db(), test::sampleDeductor());
    t.commit();
    db().exec(QStringLiteral("UPDATE EMP SET PAN_NO = ? WHERE EMP_ID = ?"), {QStringLiteral("ABCPR1234K"), asha});
    db().exec(QStringLiteral("UPDATE EMP SET PAN_NO = ? WHERE EMP_ID = ?"), {QStringLiteral("BCDPS2345L"), bala});
    Challan s = kindOf(ChallanKind::Salary, QStringLiteral("00301"), ashaTds, QStringLiteral("Asha Rao"), 50000, 1000);
    Challan c = kindOf(ChallanKind::Commission, QStringLiteral("00302"), ashaTds, QStringLiteral("Asha Rao"), 10000, 500);
    Challan b = kindOf(ChallanKind::Both, QStringLiteral("00303"), balaTds, QStringLiteral("Bala Iyer"), 120000, 6000);
    c.depositDate = QDate(2024, 7, 8);
    b.depositDate = QDate(2024, 7, 9);
    // The elements of a braced list are evaluated from left to right, so the challans are saved in
    // this order and ids[0] is the salary challan, ids[1] the commission and ids[2] both together.
    const int ids[] = {saveChallan(ctx, s).id, saveChallan(ctx, c).id, saveChallan(ctx, b).id};
    for (int id : ids)
        ASSERT_GT(id, 0);

    tax::etds::PrepareRequest request;
    request.quarterText = QStringLiteral("1st Quarter");
    request.creationDate = QDate(2024, 7, 15);
    request.mayPrepare = true;
    const tax::etds::PrepareResult r = tax::etds::prepareStatement(ctx, request);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.challans, 3);
    EXPECT_EQ(r.deductees, 3);
    // Each challan with its own deductee: Asha twice, once for her salary and once for her commission.
    const auto rows = db().rows(QStringLiteral("SELECT CHALLAN.TDSDEP_ID, DEDUCTEE.EMP_ID, DEDUCTEE.PAID_AMOUNT, DEDUCTEE.TDS_AMT, CHALLAN.TDS_AMT "
                                               "FROM CHALLAN INNER JOIN DEDUCTEE ON DEDUCTEE.QUARTER_ID = CHALLAN.QUARTER_ID "
                                               "AND DEDUCTEE.CHALLAN_SRNO = CHALLAN.CHALLAN_SRNO WHERE CHALLAN.QUARTER_ID = ? "
                                               "ORDER BY CHALLAN.CHALLAN_SRNO"),
                                {r.quarter.id});
    ASSERT_EQ(rows.size(), 3u);
    const struct {
        int challan, emp;
        double paid, tax;
    } expected[] = {{ids[0], asha, 50000, 1000}, {ids[1], asha, 10000, 500}, {ids[2], bala, 120000, 6000}};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(rows[k].value(0).toInt(), expected[k].challan) << k;
        EXPECT_EQ(rows[k].value(1).toInt(), expected[k].emp) << k;
        EXPECT_DOUBLE_EQ(rows[k].value(2).toDouble(), expected[k].paid) << k;
        EXPECT_DOUBLE_EQ(rows[k].value(3).toDouble(), expected[k].tax) << k;
        // With a single deductee on each challan, the challan's tax must equal the deductee's.
        EXPECT_DOUBLE_EQ(rows[k].value(4).toDouble(), expected[k].tax) << k;
    }
}

// The suite needs its own line although it derives from ChallanTest: tests are registered by suite
// name, so neither the instantiation nor the tests of the base class carry over.
ZORV_INSTANTIATE_BACKENDS(ChallanKindsTest);

} // namespace
