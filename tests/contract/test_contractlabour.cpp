#include "contract/contractlabour.h"
#include "contract/contractmodels.h"
#include "platform/db/dberror.h"
#include "security/userrights.h"
#include "tests/support/testsupport.h"
#include "tests/support/upgraderecipe.h"

#include <cmath>
#include <functional>

using namespace zorv;
using namespace zorv::contract;
using namespace zorv::test;

namespace {

// A company with the short lists of contract labour and two contracts of Alpha Builders at the
// North site of the Dam project: masons (500 a day, overtime 62.50 an hour) and helpers (300 a
// day, overtime 40 an hour), both from 1 to 30 June 2024.
class ContractTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        schema::UpgradeContext u;
        u.companyCode = company().code();
        u.companyName = QStringLiteral("Contract Company");
        u.fyStart = QDate(2024, 4, 1);
        u.fyEnd = QDate(2025, 3, 31);
        u.monthStart = QDate(2024, 6, 1);
        makeUpgradedCompany(company(), "contract", u, 1);
        for (const char* name : {"Dam", "Canal"})
            entry(projectList(), name);
        for (const char* name : {"Alpha Builders", "Beta Works"})
            entry(contractorList(), name);
        for (const char* name : {"North", "South"})
            entry(siteList(), name);
        for (const char* name : {"Mason", "Helper"})
            entry(designationList(), name);
        admin = std::make_shared<Session>();
        admin->payroll.db = db();
        admin->payroll.userId = 1;
        admin->payroll.userName = QStringLiteral("ADMIN");
        masons = addContract(contract("Mason", 500, 62.5));
        helpers = addContract(contract("Helper", 300, 40));
    }

    void entry(const QString& list, const char* name)
    {
        db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES (?, ?)"), {list, QString::fromUtf8(name)});
    }
    Contract contract(const char* desig, double rate, double otRate) const
    {
        Contract c;
        c.projectName = QStringLiteral("Dam");
        c.contractorName = QStringLiteral("Alpha Builders");
        c.siteName = QStringLiteral("North");
        c.desigName = QString::fromUtf8(desig);
        c.days = 30;
        c.fromDate = QDate(2024, 6, 1);
        c.toDate = QDate(2024, 6, 30);
        c.noEmp = 3;
        c.workingHour = 8;
        c.otRate = otRate;
        c.ratePerDay = rate;
        return c;
    }
    qint64 addContract(const Contract& c)
    {
        const Outcome o = saveContract(*admin, c);
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        return o.id;
    }
    qint64 addWorker(qint64 contractId, const char* name)
    {
        Worker w;
        w.contractId = contractId;
        w.name = QString::fromUtf8(name);
        const Outcome o = saveWorker(*admin, w);
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        return o.id;
    }
    void close(qint64 contractId, const QDate& on = QDate(2024, 6, 30))
    {
        db().execute(QStringLiteral("UPDATE CONTRATE SET CLOSE_DATE = ? WHERE ID = ?"), {on, contractId});
    }
    // Marks the day as the operator would: one entry per worker name, blank names left unmarked.
    struct Mark {
        const char* name;
        const char* mark;
        double ot = 0, advance = 0;
    };
    Outcome markDay(const Session& s, qint64 contractId, const QDate& day, std::initializer_list<Mark> marks)
    {
        std::vector<AttendanceLine> lines = readAttendance(db(), contractId, day);
        for (const Mark& m : marks)
            for (AttendanceLine& l : lines)
                if (l.name == QString::fromUtf8(m.name)) {
                    l.mark = QString::fromUtf8(m.mark);
                    l.otHours = m.ot;
                    l.advance = m.advance;
                }
        return saveAttendance(s, contractId, day, lines);
    }
    int count(const QString& sql, const db::Params& params = {}) const { return db().scalar(sql, params).toInt(); }

    // A session of the user CLERK holding only the given rights on the menu item.
    std::shared_ptr<Session> clerk(const QString& item, bool add, bool edit, bool del)
    {
        constexpr int kClerk = 77;
        const QVariant found = db().scalar(QStringLiteral("SELECT ID FROM MENUMST WHERE MENU_NAME = ?"), {item});
        const qint64 menu = found.isNull()
            ? db().insert(QStringLiteral("INSERT INTO MENUMST (CAPTION_NAME, MENU_NAME) VALUES (?, ?)"), {item, item})
            : found.toLongLong();
        db().execute(QStringLiteral("DELETE FROM USERPER WHERE USER_ID = ?"), {kClerk});
        db().execute(QStringLiteral("INSERT INTO USERPER (USER_ID, MENU_ID, PER_ADD, PER_EDIT, PER_DELETE) VALUES (?, ?, ?, ?, ?)"),
                     {kClerk, menu, add ? 1 : 0, edit ? 1 : 0, del ? 1 : 0});
        auto s = std::make_shared<Session>(*admin);
        s->payroll.userId = kClerk;
        s->payroll.userName = QStringLiteral("CLERK");
        return s;
    }

    std::shared_ptr<Session> admin;
    qint64 masons = 0, helpers = 0;
};

TEST_P(ContractTest, AttendanceToBillWorkedByHand)
{
    const qint64 ravi = addWorker(masons, "Ravi");
    addWorker(masons, "Sunil");
    addWorker(masons, "Tara");
    // Ravi: P, P, A with 2 OT hours on the 1st and an advance of 300 on the 2nd.
    // Sunil: P, P, P with 1.5 OT hours on the 3rd.  Tara: L, P (advance 150), untouched on the 3rd:
    // present, as every worker without a mark of his own.
    ASSERT_TRUE(markDay(*admin, masons, QDate(2024, 6, 1), {{"Ravi", "P", 2}, {"Sunil", "P"}, {"Tara", "L"}}).ok);
    ASSERT_TRUE(markDay(*admin, masons, QDate(2024, 6, 2), {{"Ravi", "p", 0, 300}, {"Sunil", "P"}, {"Tara", "P", 0, 150}}).ok);
    ASSERT_TRUE(markDay(*admin, masons, QDate(2024, 6, 3), {{"Ravi", "A"}, {"Sunil", "P", 1.5}}).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CATT")), 9);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT APL FROM CATT WHERE EMP_ID = ? AND MONTH = ?"), {ravi, QDate(2024, 6, 2)}).toString(),
              QStringLiteral("P"));

    // Present worker-days 2 + 3 + 2 = 7 at 500 = 3500: the bill charges the days at the rate;
    // the overtime hours and the advances of the attendance are not billed.
    const std::vector<BillLine> lines = computeBillLines(db(), {masons});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].qty, 7);
    EXPECT_DOUBLE_EQ(lines[0].rate, 500);
    EXPECT_DOUBLE_EQ(lines[0].amount, 3500);
    EXPECT_DOUBLE_EQ(billTotal(lines), 3500);

    // A running contract is not offered and cannot be billed.
    EXPECT_TRUE(billableContracts(db(), QStringLiteral("Alpha Builders")).empty());
    Outcome o = saveBill(*admin, QDate(2024, 7, 1), QStringLiteral("Alpha Builders"), {masons});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, QStringLiteral("Contract Not Closed Or Already Billed..."));

    close(masons);
    const auto offered = billableContracts(db(), QStringLiteral("alpha builders"));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].contractId, masons);
    EXPECT_TRUE(billableContracts(db(), QStringLiteral("Beta Works")).empty());

    // A bill dated in a year no payroll holds is refused by the date's name and writes nothing.
    for (const QDate& outside : {QDate(1, 1, 1), QDate(9999, 12, 31)}) {
        o = saveBill(*admin, outside, QStringLiteral("Alpha Builders"), {masons});
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, QStringLiteral("Bill Date: \"%1\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099...")
                                 .arg(outside.toString(QStringLiteral("dd/MM/yyyy"))));
        EXPECT_EQ(o.field, QStringLiteral("MINV_DATE"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CBILL")), 0);

    o = saveBill(*admin, QDate(2024, 7, 1), QStringLiteral("Alpha Builders"), {masons});
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.id, 1);
    const auto bill = readBill(db(), 1);
    ASSERT_TRUE(bill.has_value());
    EXPECT_EQ(bill->date, QDate(2024, 7, 1));
    EXPECT_EQ(bill->contractorName, QStringLiteral("Alpha Builders"));
    EXPECT_DOUBLE_EQ(bill->netAmt, 3500);
    ASSERT_EQ(bill->lines.size(), 1u);
    EXPECT_DOUBLE_EQ(bill->lines[0].qty, 7);
    EXPECT_DOUBLE_EQ(bill->lines[0].amount, 3500);

    // Billed once only.
    EXPECT_TRUE(billableContracts(db(), QStringLiteral("Alpha Builders")).empty());
    o = saveBill(*admin, QDate(2024, 7, 2), QStringLiteral("Alpha Builders"), {masons});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CBILL")), 1);
}

// A contract whose workers have no present day gives no line; with no line the total is 0 and
// the bill is refused. A viewed bill works its amounts from the stored quantity and rate, while
// the total typed over the lines' sum is stored as typed.
TEST_P(ContractTest, ABillChargesPresentDaysOnlyAndKeepsATypedTotal)
{
    addWorker(masons, "Ravi");
    ASSERT_TRUE(markDay(*admin, masons, QDate(2024, 6, 1), {{"Ravi", "A", 2, 800}}).ok);
    ASSERT_TRUE(markDay(*admin, masons, QDate(2024, 6, 2), {{"Ravi", "L", 0, 800}}).ok);
    close(masons);
    EXPECT_TRUE(computeBillLines(db(), {masons}).empty());
    Outcome o = saveBill(*admin, QDate(2024, 7, 1), QStringLiteral("Alpha Builders"), {masons});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, QStringLiteral("Please Select Contract Then Try To Save Bill..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CBILL")), 0);

    // One present day at 500, with an advance of 800 on it: the bill is 500, the advance not billed.
    db().execute(QStringLiteral("UPDATE CATT SET APL = 'P' WHERE MONTH = ?"), {QDate(2024, 6, 2)});
    o = saveBill(*admin, QDate(2024, 7, 1), QStringLiteral("Alpha Builders"), {masons}, 450.0);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    db().execute(QStringLiteral("UPDATE CBILL1 SET AMOUNT = 1"));
    const auto bill = readBill(db(), o.id);
    ASSERT_TRUE(bill.has_value());
    EXPECT_DOUBLE_EQ(bill->netAmt, 450);
    ASSERT_EQ(bill->lines.size(), 1u);
    EXPECT_DOUBLE_EQ(bill->lines[0].amount, 500);
    EXPECT_DOUBLE_EQ(billTotal(bill->lines), 500);
}

TEST_P(ContractTest, BillTotalIsSummedToThePaisa)
{
    // 7 days at 333.33 = 2333.31; the 0.7 overtime hours are not billed.
    Contract c = contract("Mason", 333.33, 12.345);
    c.siteName = QStringLiteral("South");
    const qint64 id = addContract(c);
    addWorker(id, "Ravi");
    for (int d = 1; d <= 7; ++d)
        ASSERT_TRUE(markDay(*admin, id, QDate(2024, 6, d), {{"Ravi", "P", d == 1 ? 0.7 : 0}}).ok);
    const auto lines = computeBillLines(db(), {id});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].amount, 2333.31);
    EXPECT_DOUBLE_EQ(billTotal(lines), 2333.31);
}

// Each line's amount is the rate times the days as it is; only the bill's total is rounded, once,
// to two decimals: two contracts at 10.125 with one present day each store 10.125 and 10.125 and
// a total of 20.25 (lines rounded first would give 10.12 + 10.12 = 20.24).
TEST_P(ContractTest, LineAmountsStayUnroundedAndTheTotalIsRoundedOnce)
{
    db().execute(QStringLiteral("UPDATE CONTRATE SET RATE_PER_DAY = 10.125"));
    addWorker(masons, "Ravi");
    addWorker(helpers, "Uma");
    ASSERT_TRUE(markDay(*admin, masons, QDate(2024, 6, 3), {{"Ravi", "P"}}).ok);
    ASSERT_TRUE(markDay(*admin, helpers, QDate(2024, 6, 3), {{"Uma", "P"}}).ok);
    close(masons);
    close(helpers);
    const auto lines = computeBillLines(db(), {masons, helpers});
    ASSERT_EQ(lines.size(), 2u);
    for (const BillLine& l : lines)
        EXPECT_DOUBLE_EQ(l.amount, 10.125);
    EXPECT_DOUBLE_EQ(billTotal(lines), 20.25);
    BillLinesModel grid;
    grid.setLines(lines);
    EXPECT_EQ(grid.index(0, BillLinesModel::Rate).data().toString(), QStringLiteral("10.125"));
    EXPECT_EQ(grid.index(0, BillLinesModel::Amount).data().toString(), QStringLiteral("10.125"));

    const Outcome o = saveBill(*admin, QDate(2024, 7, 1), QStringLiteral("Alpha Builders"), {masons, helpers});
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT AMOUNT FROM CBILL1")))
        EXPECT_DOUBLE_EQ(r.value(0).toDouble(), 10.125);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT NET_AMT FROM CBILL")).toDouble(), 20.25);
    const auto bill = readBill(db(), o.id);
    ASSERT_TRUE(bill.has_value());
    ASSERT_EQ(bill->lines.size(), 2u);
    EXPECT_DOUBLE_EQ(bill->lines[1].amount, 10.125);
    EXPECT_DOUBLE_EQ(billTotal(bill->lines), 20.25);
}

TEST_P(ContractTest, AWorkerWithoutARowForTheDayIsPresent)
{
    addWorker(masons, "Ravi");
    addWorker(masons, "Sunil");
    const QDate day(2024, 6, 10);
    std::vector<AttendanceLine> lines = readAttendance(db(), masons, day);
    ASSERT_EQ(lines.size(), 2u);
    for (const AttendanceLine& l : lines)
        EXPECT_EQ(l.mark, QStringLiteral("P")) << l.name.toStdString();
    // Saving the day untouched stores every worker present with three zeros.
    ASSERT_TRUE(saveAttendance(*admin, masons, day, lines).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CATT WHERE APL = 'P' AND OT_HOUR = 0 AND ADVANCE = 0 AND INCENTIVE = 0")), 2);

    // Saving again updates the same rows; a blank mark is none.
    ASSERT_TRUE(markDay(*admin, masons, day, {{"Ravi", "a", 1}}).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CATT")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CATT WHERE APL = 'A' AND OT_HOUR = 1")), 1);
    const Outcome blank = markDay(*admin, masons, day, {{"Ravi", " "}});
    EXPECT_FALSE(blank.ok);
    EXPECT_EQ(blank.message, QStringLiteral("Valid Input Is : A/P/L"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CATT WHERE APL = 'A'")), 1);
    // The other contract's rows of the day are left alone.
    addWorker(helpers, "Uma");
    ASSERT_TRUE(markDay(*admin, helpers, day, {{"Uma", "L"}}).ok);
    ASSERT_TRUE(markDay(*admin, masons, day, {{"Sunil", "A"}}).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CATT")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CATT WHERE APL = 'L'")), 1);
}

TEST_P(ContractTest, AttendanceRefusals)
{
    const qint64 ravi = addWorker(masons, "Ravi");
    const qint64 uma = addWorker(helpers, "Uma");
    const QDate day(2024, 6, 10);
    struct Case {
        const char* what;
        std::function<Outcome()> run;
        const char* message;
    };
    const auto one = [&](qint64 worker, const char* mark, double ot, double advance) {
        AttendanceLine l;
        l.workerId = worker;
        l.name = QStringLiteral("Ravi");
        l.mark = QString::fromUtf8(mark);
        l.otHours = ot;
        l.advance = advance;
        return std::vector<AttendanceLine>{l};
    };
    const std::vector<Case> cases = {
        {"a mark that is none", [&] { return saveAttendance(*admin, masons, day, one(ravi, "X", 0, 0)); }, "Valid Input Is : A/P/L"},
        {"a blank mark", [&] { return saveAttendance(*admin, masons, day, one(ravi, "", 2, 0)); }, "Valid Input Is : A/P/L"},
        {"a worker of another contract", [&] { return saveAttendance(*admin, masons, day, one(uma, "P", 0, 0)); },
         "Record Not Found..."},
        {"the day before the contract", [&] { return saveAttendance(*admin, masons, QDate(2024, 5, 31), one(ravi, "P", 0, 0)); },
         "The Contract Does Not Run On This Date..."},
        {"the day after the contract", [&] { return saveAttendance(*admin, masons, QDate(2024, 7, 1), one(ravi, "P", 0, 0)); },
         "The Contract Does Not Run On This Date..."},
        // A caller past the grid: the grid's number reader and bounds hold.
        {"overtime that is no number", [&] { return saveAttendance(*admin, masons, day, one(ravi, "P", std::nan(""), 0)); },
         "OT Hours of Ravi: \"nan\" is not a number..."},
        {"an advance beyond the amount limit", [&] { return saveAttendance(*admin, masons, day, one(ravi, "P", 0, 1e308)); },
         "Advance of Ravi can't be above 999999999.99..."},
    };
    for (const Case& c : cases) {
        const Outcome o = c.run();
        EXPECT_FALSE(o.ok) << c.what;
        EXPECT_EQ(o.message, QString::fromUtf8(c.message)) << c.what;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CATT")), 0);
    // Overtime and an advance below 0 are figures like any other, stored as given.
    ASSERT_TRUE(saveAttendance(*admin, masons, day, one(ravi, "P", -2, -150)).ok);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT OT_HOUR FROM CATT WHERE EMP_ID = ?"), {ravi}).toDouble(), -2);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT ADVANCE FROM CATT WHERE EMP_ID = ?"), {ravi}).toDouble(), -150);
    db().execute(QStringLiteral("DELETE FROM CATT"));
    // First and last days are in; a closed contract takes no more attendance.
    EXPECT_TRUE(saveAttendance(*admin, masons, QDate(2024, 6, 1), one(ravi, "P", 0, 0)).ok);
    EXPECT_TRUE(saveAttendance(*admin, masons, QDate(2024, 6, 30), one(ravi, "P", 0, 0)).ok);
    close(masons);
    EXPECT_EQ(saveAttendance(*admin, masons, day, one(ravi, "P", 0, 0)).message, QStringLiteral("The Contract Does Not Run On This Date..."));
}

TEST_P(ContractTest, OneRowPerWorkerAndDay)
{
    const qint64 ravi = addWorker(masons, "Ravi");
    const QDate day(2024, 6, 5);
    ASSERT_TRUE(markDay(*admin, masons, day, {{"Ravi", "P"}}).ok);
    ASSERT_TRUE(markDay(*admin, masons, day, {{"Ravi", "P", 2}}).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CATT WHERE EMP_ID = ?"), {ravi}), 1);
    // A second desktop writing the same worker's day beside the save is refused by the database.
    EXPECT_THROW(db().insert(QStringLiteral("INSERT INTO CATT (EMP_ID, MONTH, APL) VALUES (?, ?, 'P')"), {ravi, day}), db::DbError);
    // One worker of a name per contract, whatever its case; one bill per number and contract.
    EXPECT_THROW(db().insert(QStringLiteral("INSERT INTO CEMP (CONTRACT_ID, EMP_NAME) VALUES (?, 'RAVI')"), {masons}), db::DbError);
    db().insert(QStringLiteral("INSERT INTO CBILL1 (CBILL_ID, CONTRACT_ID) VALUES (1, ?)"), {helpers});
    EXPECT_THROW(db().insert(QStringLiteral("INSERT INTO CBILL1 (CBILL_ID, CONTRACT_ID) VALUES (2, ?)"), {helpers}), db::DbError);
    db().insert(QStringLiteral("INSERT INTO CBILL (INV_NO) VALUES (9)"), {});
    EXPECT_THROW(db().insert(QStringLiteral("INSERT INTO CBILL (INV_NO) VALUES (9)"), {}), db::DbError);
}

TEST_P(ContractTest, ABillTakesTheHighestNumberPlusOne)
{
    addWorker(masons, "Ravi");
    addWorker(helpers, "Uma");
    ASSERT_TRUE(markDay(*admin, masons, QDate(2024, 6, 1), {{"Ravi", "P"}}).ok);
    ASSERT_TRUE(markDay(*admin, helpers, QDate(2024, 6, 1), {{"Uma", "P"}}).ok);
    close(masons);
    close(helpers);
    EXPECT_EQ(nextBillNumber(db()), 1);
    Outcome first = saveBill(*admin, QDate(2024, 7, 1), QStringLiteral("Alpha Builders"), {masons});
    Outcome second = saveBill(*admin, QDate(2024, 7, 1), QStringLiteral("Alpha Builders"), {helpers});
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(second.id, 2);

    ASSERT_TRUE(deleteBill(*admin, 2).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CBILL1")), 1);
    EXPECT_FALSE(readBill(db(), 2).has_value());
    // The deleted bill's contract is offered again, and the last bill's number with it.
    const auto offered = billableContracts(db(), QStringLiteral("Alpha Builders"));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].contractId, helpers);
    EXPECT_EQ(nextBillNumber(db()), 2);
    const Outcome third = saveBill(*admin, QDate(2024, 7, 2), QStringLiteral("Alpha Builders"), {helpers});
    ASSERT_TRUE(third.ok) << third.message.toStdString();
    EXPECT_EQ(third.id, 2);
    EXPECT_EQ(deleteBill(*admin, 3).message, QStringLiteral("Record Not Found..."));
    // A counter left higher by earlier builds does not move the numbers on.
    db().exec(QStringLiteral("UPDATE CBILLNO SET LAST_NO = 40"));
    EXPECT_EQ(nextBillNumber(db()), 3);
    ASSERT_TRUE(deleteBill(*admin, 2).ok);
    EXPECT_EQ(nextBillNumber(db()), 2);

    BillListModel list;
    list.load(db());
    ASSERT_EQ(list.recordCount(), 1);
    EXPECT_EQ(list.index(0, BillListModel::Number).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(list.index(0, BillListModel::Amount).data().toString(), QStringLiteral("500.00"));
}

TEST_P(ContractTest, BillRefusals)
{
    addWorker(masons, "Ravi");
    close(masons);
    close(helpers);   // closed, but nobody was ever present: no line, total 0
    struct Case {
        QDate date;
        const char* contractor;
        QList<qint64> contracts;
        const char* message;
    };
    const std::vector<Case> cases = {
        {QDate(), "Alpha Builders", {masons}, "Bill Date Can't Be Blank..."},
        {QDate(2024, 7, 1), " ", {masons}, "Contractor Name Can't Be Blank..."},
        {QDate(2024, 7, 1), "Gamma", {masons}, "Invalid Contractor Name..."},
        {QDate(2024, 7, 1), "Beta Works", {masons}, "Invalid Contractor Name..."},   // no contract bears it
        {QDate(2024, 7, 1), "Alpha Builders", {}, "Please Select Contract Then Try To Save Bill..."},
        {QDate(2024, 7, 1), "Alpha Builders", {helpers}, "Please Select Contract Then Try To Save Bill..."},
        {QDate(2024, 7, 1), "Alpha Builders", {masons}, "Please Select Contract Then Try To Save Bill..."},
    };
    for (const Case& c : cases) {
        const Outcome o = saveBill(*admin, c.date, QString::fromUtf8(c.contractor), c.contracts);
        EXPECT_FALSE(o.ok) << c.message;
        EXPECT_EQ(o.message, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CBILL")), 0);
    // A refused bill takes no number.
    EXPECT_EQ(nextBillNumber(db()), 1);
}

TEST_P(ContractTest, ContractChecks)
{
    struct Case {
        const char* what;
        std::function<void(Contract&)> change;
        const char* message;
        const char* field;
    };
    const std::vector<Case> cases = {
        {"no project", [](Contract& c) { c.projectName.clear(); }, "Project Name Can't Be Blank...", "MPROJECT"},
        {"no contractor", [](Contract& c) { c.contractorName = QStringLiteral("  "); }, "Contractor Name Can't Be Blank...", "MCONTRACTOR"},
        {"no site", [](Contract& c) { c.siteName.clear(); }, "Site Name Can't Be Blank...", "MSITE"},
        {"no designation", [](Contract& c) { c.desigName.clear(); }, "Desig Name Can't Be Blank...", "MDESIG"},
        {"a project not listed", [](Contract& c) { c.projectName = QStringLiteral("Bridge"); }, "Invalid Project Name...", "MPROJECT"},
        {"days 0", [](Contract& c) { c.days = 0; }, "No. of Days Can't Be Blank...", "MDAYS"},
        {"no from date", [](Contract& c) { c.fromDate = {}; }, "From Date Can't Be Blank...", "MFDATE"},
        {"no to date", [](Contract& c) { c.toDate = {}; }, "To Date Can't Be Blank...", "MTDATE"},
        {"no workers", [](Contract& c) { c.noEmp = 0; }, "No. Of Emp. Can't Be Blank...", "MNO_EMP"},
        {"no overtime rate", [](Contract& c) { c.otRate = 0; }, "Rate Per Hour Can't Be Blank...", "MOT_RATE"},
        {"negative day rate", [](Contract& c) { c.ratePerDay = -1; }, "Rate Per Day Can't Be Negative...", "MRATE_PER_DAY"},
        // A caller past the window: the window's number reader and bounds hold, and dates are a payroll's.
        {"days that are no number", [](Contract& c) { c.days = std::nan(""); }, "No. of Days: \"nan\" is not a number...", "MDAYS"},
        {"a day rate beyond the amount limit", [](Contract& c) { c.ratePerDay = 1e308; },
         "Rate Per Day Per Emp. can't be above 999999999.99...", "MRATE_PER_DAY"},
        {"an infinite overtime rate", [](Contract& c) { c.otRate = HUGE_VAL; }, "Over Time Rate Per Hour: \"inf\" is not a number...",
         "MOT_RATE"},
        {"a period up to 9999", [](Contract& c) { c.toDate = QDate(9999, 12, 31); },
         "To Date: \"31/12/9999\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099...", "MTDATE"},
    };
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM CONTRATE"));
    for (const Case& k : cases) {
        Contract c = contract("Mason", 500, 60);
        k.change(c);
        const Outcome o = saveContract(*admin, c);
        EXPECT_FALSE(o.ok) << k.what;
        EXPECT_EQ(o.message, QString::fromUtf8(k.message)) << k.what;
        EXPECT_EQ(o.field, QString::fromUtf8(k.field)) << k.what;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CONTRATE")), before);

    // Taken as typed: a negative number of days, workers, hours or overtime rate, and a period
    // whose end comes before its start.
    const std::pair<const char*, std::function<void(Contract&)>> taken[] = {
        {"negative days", [](Contract& c) { c.days = -3; }},
        {"negative workers", [](Contract& c) { c.noEmp = -2; }},
        {"negative hours", [](Contract& c) { c.workingHour = -8; }},
        {"negative overtime rate", [](Contract& c) { c.otRate = -1; }},
        {"period reversed", [](Contract& c) { c.toDate = QDate(2024, 5, 1); }},
    };
    for (const auto& [what, change] : taken) {
        Contract c = contract("Mason", 500, 60);
        change(c);
        const Outcome o = saveContract(*admin, c);
        EXPECT_TRUE(o.ok) << what << ": " << o.message.toStdString();
    }
}

TEST_P(ContractTest, ContractsSaveEditDelete)
{
    // A new contract may repeat another's four names; an edited one may not take them.
    const qint64 again = addContract(contract("Mason", 450, 50));
    ASSERT_GT(again, masons);
    std::optional<Contract> c = readContract(db(), helpers);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->desigName, QStringLiteral("Helper"));
    EXPECT_EQ(c->toDate, QDate(2024, 6, 30));
    EXPECT_FALSE(c->closeDate.isValid());
    db().execute(QStringLiteral("UPDATE CONTRATE SET NET_AMT = 99000 WHERE ID = ?"), {helpers});
    c->desigName = QStringLiteral("Mason");
    Outcome o = saveContract(*admin, *c);
    EXPECT_EQ(o.message, QStringLiteral("Duplicate Entry...Can't Create Duplicate in Edit Mode Create Duplicate By Add New"));
    // Unchanged names pass; the contract value is carried; the close date is stored.
    c->desigName = QStringLiteral("Helper");
    c->ratePerDay = 320;
    c->closeDate = QDate(2024, 6, 20);
    o = saveContract(*admin, *c);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    c = readContract(db(), helpers);
    EXPECT_DOUBLE_EQ(c->ratePerDay, 320);
    EXPECT_DOUBLE_EQ(c->netAmt, 99000);
    EXPECT_EQ(c->closeDate, QDate(2024, 6, 20));
    EXPECT_DOUBLE_EQ(readContract(db(), again)->netAmt, 0);

    // Lists: every contract by project, contractor, site; running ones on a day.
    ContractListModel all;
    all.load(db());
    EXPECT_EQ(all.recordCount(), 3);
    EXPECT_EQ(all.index(0, ContractListModel::SNo).data().toString(), QStringLiteral("01"));
    EXPECT_EQ(all.index(0, ContractListModel::FromDate).data().toString(), QStringLiteral("01/06/2024"));
    ContractListModel running;
    running.load(db(), QDate(2024, 6, 30));
    EXPECT_EQ(running.recordCount(), 2);   // the helpers' contract is closed
    EXPECT_EQ(running.rowOfId(helpers), -1);
    running.load(db(), QDate(2024, 7, 1));
    EXPECT_EQ(running.recordCount(), 0);
    EXPECT_EQ(running.rowCount(), ContractListModel::kMinimumRows);
    EXPECT_EQ(contractHeading(*readContract(db(), masons)),
              QStringLiteral("Project : Dam,   Contractor : Alpha Builders,   Site : North,   Designation : Mason,   "
                             "From Date : 01/06/2024,   To Date : 30/06/2024"));

    // A contract with workers is kept; one without goes.
    addWorker(masons, "Ravi");
    EXPECT_EQ(deleteContract(*admin, masons).message, QStringLiteral("Can't Delete Contract Because Employee Found..."));
    EXPECT_TRUE(deleteContract(*admin, again).ok);
    EXPECT_EQ(deleteContract(*admin, again).message, QStringLiteral("Record Not Found..."));
    EXPECT_FALSE(readContract(db(), again).has_value());
    EXPECT_EQ(listNames(db(), contractorList()), (QStringList{QStringLiteral("Alpha Builders"), QStringLiteral("Beta Works")}));
}

TEST_P(ContractTest, Workers)
{
    Worker w;
    w.contractId = masons;
    w.name = QStringLiteral("  Ravi Kumar ");
    w.address = QStringLiteral(" 12 Lake Road ");
    Outcome o = saveWorker(*admin, w);
    ASSERT_TRUE(o.ok);
    const qint64 ravi = o.id;
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT EMP_NAME FROM CEMP WHERE ID = ?"), {ravi}).toString(), QStringLiteral("Ravi Kumar"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ADDRESS FROM CEMP WHERE ID = ?"), {ravi}).toString(), QStringLiteral("12 Lake Road"));

    w.name = QStringLiteral("RAVI KUMAR");
    EXPECT_EQ(saveWorker(*admin, w).message, QStringLiteral("Duplicate Employee Name..."));
    w.name = QStringLiteral("   ");
    EXPECT_EQ(saveWorker(*admin, w).message, QStringLiteral("Employee Name Can't Be Blank..."));
    // The same name under another contract is another worker; a worker keeps his own name.
    w.contractId = helpers;
    w.name = QStringLiteral("Ravi Kumar");
    EXPECT_TRUE(saveWorker(*admin, w).ok);
    w.id = ravi;
    w.contractId = masons;
    w.phone = QStringLiteral("98200 00000");
    EXPECT_TRUE(saveWorker(*admin, w).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CEMP")), 2);

    WorkerListModel list;
    list.load(db(), masons);
    ASSERT_EQ(list.recordCount(), 1);
    EXPECT_EQ(list.index(0, WorkerListModel::Phone).data().toString(), QStringLiteral("98200 00000"));

    ASSERT_TRUE(markDay(*admin, masons, QDate(2024, 6, 3), {{"Ravi Kumar", "A"}}).ok);
    EXPECT_EQ(deleteWorker(*admin, ravi).message, QStringLiteral("Can't Delete Employee Because Attendance Found..."));
    // A mark once stored is not unmarked from the grid: the day's row goes only with the database.
    EXPECT_FALSE(markDay(*admin, masons, QDate(2024, 6, 3), {{"Ravi Kumar", ""}}).ok);
    db().execute(QStringLiteral("DELETE FROM CATT WHERE EMP_ID = ?"), {ravi});
    EXPECT_TRUE(deleteWorker(*admin, ravi).ok);
    EXPECT_EQ(deleteWorker(*admin, ravi).message, QStringLiteral("Record Not found..."));
}

TEST_P(ContractTest, AttendanceGridEditing)
{
    addWorker(masons, "Ravi");
    AttendanceModel m;
    m.load(db(), masons, QDate(2024, 6, 4));
    ASSERT_EQ(m.recordCount(), 1);
    EXPECT_EQ(m.rowCount(), AttendanceModel::kMinimumRows + 1);
    struct Case {
        int column;
        const char* typed;
        bool accepted;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {AttendanceModel::Mark, " p ", true, "P"},
        {AttendanceModel::Mark, "X", false, "P"},
        {AttendanceModel::Mark, "PP", false, "P"},
        {AttendanceModel::OtHours, "2.5", true, "2.5"},
        {AttendanceModel::OtHours, "-1", true, "-1"},
        {AttendanceModel::OtHours, "4O", true, "4"},
        {AttendanceModel::OtHours, "-1", true, "-1"},
        {AttendanceModel::Advance, "1,50,000", true, "150000"},
        {AttendanceModel::Advance, "1000000000", false, "150000"},
        {AttendanceModel::Advance, "1,500", true, "1500"},
        {AttendanceModel::Incentive, "abc", true, ""},
        {AttendanceModel::Incentive, "--5", true, ""},
        {AttendanceModel::Incentive, "-150", true, "-150"},
    };
    for (const Case& c : cases) {
        const QModelIndex cell = m.index(0, c.column);
        EXPECT_EQ(m.setData(cell, QString::fromUtf8(c.typed)), c.accepted) << c.typed;
        EXPECT_EQ(cell.data().toString(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(m.lastRefusal().isEmpty(), c.accepted) << c.typed;
    }
    m.setData(m.index(0, AttendanceModel::Advance), QStringLiteral("99999999999999999999"));
    EXPECT_EQ(m.lastRefusal(), QStringLiteral("Advance can't be above 999999999.99..."));
    m.setData(m.index(0, AttendanceModel::Mark), QStringLiteral("X"));
    EXPECT_EQ(m.lastRefusal(), QStringLiteral("Valid Input Is : A/P/L"));
    // Figures are edited as text, so the grid's editor takes any amount (a spin box would stop at 99.99).
    EXPECT_EQ(m.index(0, AttendanceModel::Advance).data(Qt::EditRole), QVariant(QStringLiteral("1500")));
    EXPECT_FALSE(m.flags(m.index(0, AttendanceModel::Name)) & Qt::ItemIsEditable);
    ASSERT_TRUE(saveAttendance(*admin, masons, QDate(2024, 6, 4), m.lines()).ok);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT ADVANCE FROM CATT")).toDouble(), 1500);
    // Figures below 0 are stored as typed.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT OT_HOUR FROM CATT")).toDouble(), -1);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT INCENTIVE FROM CATT")).toDouble(), -150);
}

TEST_P(ContractTest, RightsAreCheckedWhereTheActionRuns)
{
    addWorker(masons, "Ravi");
    const QString refused = security::rightRefusedText();
    // No right on the contracts: nothing is added, changed or deleted.
    auto s = clerk(ratesMenuItem(), false, false, false);
    EXPECT_EQ(saveContract(*s, contract("Helper", 1, 1)).message, refused);
    Contract c = *readContract(db(), helpers);
    c.ratePerDay = 1;
    EXPECT_EQ(saveContract(*s, c).message, refused);
    EXPECT_EQ(deleteContract(*s, helpers).message, refused);
    // Add without edit: a new contract yes, a change no.
    s = clerk(ratesMenuItem(), true, false, false);
    EXPECT_TRUE(saveContract(*s, contract("Helper", 1, 1)).ok);
    EXPECT_EQ(saveContract(*s, c).message, refused);
    EXPECT_DOUBLE_EQ(readContract(db(), helpers)->ratePerDay, 300);

    s = clerk(workersMenuItem(), true, true, false);
    EXPECT_EQ(deleteWorker(*s, listWorkers(db(), masons)[0].id).message, refused);

    // Attendance: adding a day takes Add, changing a stored day Edit too.
    s = clerk(attendanceMenuItem(), true, false, false);
    EXPECT_TRUE(markDay(*s, masons, QDate(2024, 6, 1), {{"Ravi", "P"}}).ok);
    EXPECT_EQ(markDay(*s, masons, QDate(2024, 6, 1), {{"Ravi", "A"}}).message, refused);
    s = clerk(attendanceMenuItem(), false, true, false);
    EXPECT_EQ(markDay(*s, masons, QDate(2024, 6, 2), {{"Ravi", "P"}}).message, refused);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CATT WHERE APL = 'P'")), 1);

    close(masons);
    s = clerk(billsMenuItem(), false, true, true);
    EXPECT_EQ(saveBill(*s, QDate(2024, 7, 1), QStringLiteral("Alpha Builders"), {masons}).message, refused);
    s = clerk(billsMenuItem(), true, false, false);
    ASSERT_TRUE(saveBill(*s, QDate(2024, 7, 1), QStringLiteral("Alpha Builders"), {masons}).ok);
    EXPECT_EQ(deleteBill(*s, 1).message, refused);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CBILL")), 1);
}

ZORV_INSTANTIATE_BACKENDS(ContractTest);

} // namespace
