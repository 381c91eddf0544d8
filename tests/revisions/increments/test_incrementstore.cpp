#include "foundation/context/settingnumbers.h"
#include "payroll/heads/formulatext.h"
#include "payroll/processing/salarycalc.h"
#include "revisions/increments/incrementletters.h"
#include "revisions/increments/incrementstore.h"
#include "tests/payroll/processing/processingfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll;
using namespace zorv::revisions::increments;

namespace {

class IncrementTest : public test::ProcessingTest {
protected:
    Rights all() const
    {
        Rights r;
        r.add = r.edit = r.remove = r.import = r.print = true;
        return r;
    }

    // A document for the employee raising Basic from its structure amount to `basicTo`; every
    // other head of the structure unchanged.
    Document raise(int emp, int no, const QDate& docDate, const QDate& effect, double basicTo) const
    {
        Document d;
        d.docNo = no;
        d.docDate = docDate;
        d.effectDate = effect;
        d.employeeId = emp;
        d.earnings = structureLines(db(), emp, Side::Earnings);
        d.deductions = structureLines(db(), emp, Side::Deductions);
        for (GridLine& l : d.earnings)
            if (l.headId == basic)
                l.newAmount = basicTo;
        return d;
    }

    int save(const Document& d, const PayrollContext* ctx = nullptr)
    {
        const SaveResult r = saveDocument(ctx ? *ctx : context(june), d, all());
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.id;
    }

    void process(const PayrollContext& ctx, int emp)
    {
        const processing::CalculateResult r = processing::Calculate_Salary(ctx, {emp}, {});
        ASSERT_EQ(r.processed.size(), 1);
    }

    double structureAmount(int emp, int head, const char* column = "AMOUNT") const
    {
        return number(QStringLiteral("SELECT %1 FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?").arg(QLatin1String(column)), {emp, head});
    }

    double paidBase(int emp, const QDate& month, int head) const
    {
        return number(QStringLiteral("SELECT BASE_AMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND GROUP_NO = 1 AND MONTH = ?"),
                      {emp, head, month});
    }

    QDate incrDate(int emp) const { return db::toDate(db().scalar(QStringLiteral("SELECT INCR_DATE FROM EMP WHERE EMP_ID = ?"), {emp})); }

    const QDate april{2024, 4, 1}, may{2024, 5, 1}, july{2024, 7, 1}, august{2024, 8, 1};
};

// Processing pays the amounts in force on the month: an increment dated before a month but
// effective after it leaves the month at the old amount, one dated after a month but effective
// before it raises the month.
TEST_P(IncrementTest, PayFollowsTheEffectiveDateNotTheDocumentDate)
{
    struct Case {
        QDate docDate, effect;
        double julyBasic;
    } cases[] = {
        {QDate(2024, 6, 10), QDate(2024, 8, 1), 20000},   // dated in June, effective in August
        {QDate(2024, 8, 5), QDate(2024, 7, 1), 25000},    // dated in August, effective in July
    };
    int n = 0;
    for (const Case& c : cases) {
        const int emp = addEmployee(QStringLiteral("E%1").arg(++n));
        process(context(june), emp);   // June paid before the increment
        // Entered in July: another employee's July may be processed already.
        const PayrollContext julyCtx = context(july);
        save(raise(emp, n, c.docDate, c.effect, 25000), &julyCtx);
        EXPECT_EQ(incrDate(emp), c.effect);
        process(context(july), emp);
        EXPECT_DOUBLE_EQ(paidBase(emp, july, basic), c.julyBasic) << c.docDate.toString().toStdString();
        EXPECT_DOUBLE_EQ(paidBase(emp, june, basic), 20000);
    }
}

// The structure follows the document in force by effective date, then document date, then id;
// a document saved later but effective earlier leaves the structure but gives its designation;
// deleting documents falls back to the one in force, and at last to the opening structure,
// and leaves the designation as it stands.
TEST_P(IncrementTest, TheDocumentInForceDecidesTheStructureTheLastSavedDesignationStands)
{
    const int emp = addEmployee(QStringLiteral("A1"));
    const int manager = int(db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DESIG', 'Manager')"), {}));
    const int clerk = int(db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DESIG', 'Clerk')"), {}));
    db().exec(QStringLiteral("UPDATE EMP SET DESIG = ? WHERE EMP_ID = ?"), {clerk, emp});

    Document later = raise(emp, 1, QDate(2024, 7, 1), QDate(2024, 9, 1), 25000);
    later.desigId = manager;
    const int laterId = save(later);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DESIG FROM EMP WHERE EMP_ID = ?"), {emp}).toInt(), manager);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP_DESIGH WHERE EMP_ID = ? AND DESIG_ID = ?"), {emp, clerk}), 1);

    // Dated after it, effective before it: stored, not in force.
    Document earlier = raise(emp, 2, QDate(2024, 8, 1), QDate(2024, 6, 1), 22000);
    earlier.desigId = clerk;
    for (GridLine& l : earlier.earnings)
        if (l.headId == basic)
            l.oldAmount = 20000;
    const int earlierId = save(earlier);
    EXPECT_DOUBLE_EQ(structureAmount(emp, basic), 25000);
    EXPECT_EQ(incrDate(emp), QDate(2024, 9, 1));
    // Its designation is the employee's all the same; the one held until then is recorded
    // under its document date.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DESIG FROM EMP WHERE EMP_ID = ?"), {emp}).toInt(), clerk);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP_DESIGH WHERE EMP_ID = ? AND DOC_DATE = ? AND DESIG_ID = ?"),
                    {emp, db::dateParam(QDate(2024, 8, 1)), manager}),
              1);

    // Two documents effective the same day: the later document date is in force.
    ASSERT_TRUE(deleteDocument(context(june), laterId, all()).ok());
    EXPECT_DOUBLE_EQ(structureAmount(emp, basic), 22000);
    EXPECT_DOUBLE_EQ(structureAmount(emp, basic, "OLD_AMOUNT"), 20000);
    EXPECT_EQ(incrDate(emp), QDate(2024, 6, 1));
    // A deletion touches no designation.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DESIG FROM EMP WHERE EMP_ID = ?"), {emp}).toInt(), clerk);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP_DESIGH WHERE EMP_ID = ?"), {emp}), 2);

    const DeleteResult last = deleteDocument(context(june), earlierId, all());
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(last.message, QString());
    EXPECT_DOUBLE_EQ(structureAmount(emp, basic), 20000);
    EXPECT_DOUBLE_EQ(structureAmount(emp, basic, "OLD_AMOUNT"), 0);
    EXPECT_DOUBLE_EQ(structureAmount(emp, hra), 8000);
    EXPECT_FALSE(incrDate(emp).isValid());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE EMP_ID = ?"), {emp}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCRDET")), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DESIG FROM EMP WHERE EMP_ID = ?"), {emp}).toInt(), clerk);
}

// One history row per employee and document date: a second save for that date overwrites it,
// and a save that leaves the designation as it was records nothing.
TEST_P(IncrementTest, DesignationHistoryKeepsOneRowPerDocumentDate)
{
    const int emp = addEmployee(QStringLiteral("A1"));
    const int manager = int(db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DESIG', 'Manager')"), {}));
    const int clerk = int(db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DESIG', 'Clerk')"), {}));
    const int officer = int(db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DESIG', 'Officer')"), {}));
    db().exec(QStringLiteral("UPDATE EMP SET DESIG = ? WHERE EMP_ID = ?"), {clerk, emp});
    const QString desig = QStringLiteral("SELECT DESIG FROM EMP WHERE EMP_ID = ?");
    const QString history = QStringLiteral("SELECT DESIG_ID FROM EMP_DESIGH WHERE EMP_ID = ? AND DOC_DATE = ?");

    Document d = raise(emp, 1, june, june, 21000);
    d.desigId = manager;
    const int id = save(d);
    EXPECT_EQ(db().scalar(desig, {emp}).toInt(), manager);
    EXPECT_EQ(db().scalar(history, {emp, db::dateParam(june)}).toInt(), clerk);

    // The same document saved again with another designation: the row of that date now holds
    // the designation the employee had before this save.
    d = openDocument(context(june), id).value();
    d.desigId = officer;
    save(d);
    EXPECT_EQ(db().scalar(desig, {emp}).toInt(), officer);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP_DESIGH WHERE EMP_ID = ?"), {emp}), 1);
    EXPECT_EQ(db().scalar(history, {emp, db::dateParam(june)}).toInt(), manager);

    // The designation unchanged: no row.
    Document same = raise(emp, 2, QDate(2024, 7, 1), QDate(2024, 7, 1), 22000);
    same.desigId = officer;
    save(same);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP_DESIGH WHERE EMP_ID = ?"), {emp}), 1);

    // No designation on the document: the employee's stays.
    save(raise(emp, 3, QDate(2024, 8, 1), QDate(2024, 8, 1), 23000));
    EXPECT_EQ(db().scalar(desig, {emp}).toInt(), officer);
}

TEST_P(IncrementTest, SameEffectiveDateIsDecidedByDocumentDateThenId)
{
    const int emp = addEmployee(QStringLiteral("A1"));
    save(raise(emp, 1, QDate(2024, 6, 20), QDate(2024, 6, 1), 24000));
    save(raise(emp, 2, QDate(2024, 6, 5), QDate(2024, 6, 1), 23000));
    EXPECT_DOUBLE_EQ(structureAmount(emp, basic), 24000);
    save(raise(emp, 3, QDate(2024, 6, 20), QDate(2024, 6, 1), 26000));
    EXPECT_DOUBLE_EQ(structureAmount(emp, basic), 26000);
}

// The nil marker, negative earnings and reimbursements by formula.
TEST_P(IncrementTest, LinesAreStoredByTheirSidesRules)
{
    const int emp = addEmployee(QStringLiteral("A1"));
    const int lta = addHead(QStringLiteral("LTA"), QStringLiteral("E"), false);
    const int med = addHead(QStringLiteral("Medical"), QStringLiteral("E"), false, false, false, false, QStringLiteral("MONTHLY"),
                            QStringLiteral("=1250"));
    db().exec(QStringLiteral("UPDATE EDPS SET REM = 1 WHERE ID IN (?, ?)"), {lta, med});
    Document d = raise(emp, 1, june, june, 21000);
    for (GridLine& l : d.earnings)
        if (l.headId == hra)
            l.newAmount = -5;          // leaves the document and the structure
    for (GridLine& l : d.deductions)
        if (l.headId == ptax)
            l.newAmount.reset();       // blank: kept at nothing
    d.reimbursements = {{lta, QStringLiteral("LTA"), 0, 0.0}, {med, QStringLiteral("Medical"), 0, 0.0}};
    save(d);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, hra}), 0);
    // The document keeps the head with its nil marker; the structure holds it at nothing, never
    // at a fraction that would reach the month's lines.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, ptax}), 1);
    EXPECT_EQ(structureAmount(emp, ptax), 0.0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT INCRDET.AMOUNT FROM INCRDET INNER JOIN INCR ON INCR.INCR_ID = INCRDET.INCR_ID "
                                           "WHERE INCR.DOC_NO = 1 AND INCRDET.EDPS_ID = ?"),
                            {ptax}),
                     kNilAmount);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPREMB WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, lta}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPREMB WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, med}), 1);
    // The opening structure holds the structure before the document.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE EMP_ID = ? AND DOC_NO = 0 AND DOC_DATE IS NULL"), {emp}), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT INCRDET.AMOUNT FROM INCRDET INNER JOIN INCR ON INCR.INCR_ID = INCRDET.INCR_ID "
                                           "WHERE INCR.DOC_NO = 0 AND INCR.EMP_ID = ? AND INCRDET.EDPS_ID = ?"),
                            {emp, hra}),
                     8000);
    // Opened again, the earnings nil marker shows 0 and the increment is the fall.
    const auto opened = openDocument(context(june), save(raise(emp, 2, june, june, 0)));
    ASSERT_TRUE(opened.has_value());
    const auto b = std::find_if(opened->earnings.begin(), opened->earnings.end(), [&](const GridLine& l) { return l.headId == basic; });
    ASSERT_NE(b, opened->earnings.end());
    EXPECT_DOUBLE_EQ(*b->newAmount, 0);
    EXPECT_DOUBLE_EQ(b->increment(), -21000);
}

// Each refusal writes nothing.
TEST_P(IncrementTest, RefusedSavesWriteNothing)
{
    const int emp = addEmployee(QStringLiteral("A1"));
    const int elsewhere = addEmployee(QStringLiteral("B1"), 20000, 8000, addLocation(QStringLiteral("Other")));
    save(raise(emp, 7, june, june, 21000));
    db().exec(QStringLiteral("INSERT INTO PRV_LWP (EMP_ID, MONTH) VALUES (?, ?)"), {emp, august});
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM INCR"));
    struct Case {
        const char* what;
        std::function<void(Document&, Rights&, PayrollContext&)> change;
        SaveStatus status;
    } cases[] = {
        {"no right", [](Document&, Rights& r, PayrollContext&) { r.add = false; }, SaveStatus::NoRight},
        {"no number", [](Document& d, Rights&, PayrollContext&) { d.docNo = 0; }, SaveStatus::NoNumber},
        {"no effective date", [](Document& d, Rights&, PayrollContext&) { d.effectDate = {}; }, SaveStatus::NoEffectDate},
        {"after the year", [](Document& d, Rights&, PayrollContext&) { d.effectDate = QDate(2025, 4, 1); }, SaveStatus::EffectAfterYear},
        {"days without month", [](Document& d, Rights&, PayrollContext&) { d.arrearDays = 5; }, SaveStatus::NoArrearMonth},
        {"previous LWP", [this](Document& d, Rights&, PayrollContext&) { d.arrearMonth = august; }, SaveStatus::PreviousLwp},
        {"more days than owed", [this](Document& d, Rights&, PayrollContext&) {
             d.effectDate = june;
             d.arrearDays = 45;
             d.arrearMonth = july;
         },
         SaveStatus::TooManyArrearDays},
        {"other location", [elsewhere, this](Document& d, Rights&, PayrollContext& c) {
             d = raise(elsewhere, 8, june, june, 1);
             c.userLocations = {location};
         },
         SaveStatus::LocationNotAllowed},
    };
    for (Case& c : cases) {
        Document d = raise(emp, 8, june, june, 30000);
        Rights r = all();
        PayrollContext ctx = context(june);
        c.change(d, r, ctx);
        EXPECT_EQ(saveDocument(ctx, d, r).status, c.status) << c.what;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR")), before);
    EXPECT_DOUBLE_EQ(structureAmount(emp, basic), 21000);
    // A negative count (an increment starting after the arrear month's cycle) is stored as typed
    // and pays no arrear.
    Document later = raise(emp, 9, june, august, 30000);
    later.arrearDays = -3;
    later.arrearMonth = july;
    ASSERT_EQ(saveDocument(context(june), later, all()).status, SaveStatus::Saved);
    EXPECT_EQ(count(QStringLiteral("SELECT AREAR_DAYS FROM INCR WHERE DOC_NO = 9")), -3);
    EXPECT_DOUBLE_EQ(previewArrear(context(june), later).total, 0);
    db().exec(QStringLiteral("DELETE FROM INCR WHERE DOC_NO = 9"));
    // A number another document holds is no refusal: the proposed number is not reserved.
    EXPECT_EQ(saveDocument(context(june), raise(emp, 7, QDate(2024, 6, 20), june, 30000), all()).status, SaveStatus::Saved);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE DOC_NO = 7")), 2);
}

// Arrear days are owed from the effective date to the start of the month that pays them: 45
// days for an increment from 1 June paid in July (30 days owed) are refused, naming the limit;
// the 30 days are saved.
TEST_P(IncrementTest, ArrearDaysBeyondTheDaysOwedAreRefused)
{
    const int emp = addEmployee(QStringLiteral("A1"));
    Document d = raise(emp, 1, june, june, 26000);
    d.arrearMonth = july;
    d.arrearDays = 45;
    const SaveResult r = saveDocument(context(june), d, all());
    EXPECT_EQ(r.status, SaveStatus::TooManyArrearDays);
    EXPECT_EQ(r.message, QStringLiteral("No. of Arrear Days can't be more than 30: the days from the effective date 01/06/2024 to the "
                                        "start of the salary of July 2024."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE DOC_NO > 0")), 0);
    d.arrearDays = 30;
    save(d);
    EXPECT_EQ(number(QStringLiteral("SELECT AREAR_DAYS FROM INCR WHERE DOC_NO = 1"), {}), 30);
}

TEST_P(IncrementTest, ArrearDaysRunFromTheEffectiveDateToTheCycleStart)
{
    const PayrollContext ctx = context(june);
    EXPECT_EQ(proposedArrearDays(ctx, april, july), 91);
    EXPECT_EQ(proposedArrearDays(ctx, QDate(2024, 7, 15), july), -14);
    EXPECT_EQ(monthOfYear(ctx, QStringLiteral("january")), QDate(2025, 1, 1));
    EXPECT_EQ(monthOfYear(ctx, QStringLiteral("April")), april);
    EXPECT_FALSE(monthOfYear(ctx, QStringLiteral("Smarch")).isValid());
}

// The arrear preview, worked by hand: current 12,000, previous 10,000, 91 days paid in July (the
// June cycle has 30 days): a working-day head 2,000 x 91 / 30 = 6,066.67, rounded off 6,067; a
// head not paid by working days one month's difference, 2,000; a head no salary head has the
// plain difference. No arrear month, or days 0 or below, preview 0.
TEST_P(IncrementTest, TheArrearPreviewSpreadsTheDifferenceOverThePreviousCycle)
{
    const int rounded = addHead(QStringLiteral("Rounded"), QStringLiteral("E"), true);
    const int exact = addHead(QStringLiteral("Exact"), QStringLiteral("E"), true);
    const int fixed = addHead(QStringLiteral("Fixed"), QStringLiteral("E"), false);
    db().exec(QStringLiteral("UPDATE EDPS SET ROUND_OFF = 0 WHERE ID IN (?, ?)"), {exact, fixed});
    Document d;
    for (const auto& [id, name] : {std::pair{rounded, "Rounded"}, std::pair{exact, "Exact"}, std::pair{fixed, "Fixed"}, std::pair{0, "Gone"}})
        d.earnings.push_back({id, QLatin1String(name), 10000, 12000.0});
    d.effectDate = april;
    const struct {
        const char* what;
        int days;
        QDate month;
        double rounded, exact, fixed, gone;
    } cases[] = {
        {"91 days paid in July", 91, july, 6067, 2000.0 * 91 / 30, 2000, 2000},
        {"no arrear month", 91, QDate(), 0, 0, 0, 0},
        {"no days", 0, july, 0, 0, 0, 0},
        {"a negative count", -14, july, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        d.arrearDays = c.days;
        d.arrearMonth = c.month;
        const ArrearPreview p = previewArrear(context(june), d);
        ASSERT_EQ(p.heads.size(), 4u);
        EXPECT_DOUBLE_EQ(p.heads[0].second, c.rounded);
        EXPECT_DOUBLE_EQ(p.heads[1].second, c.exact);
        EXPECT_DOUBLE_EQ(p.heads[2].second, c.fixed);
        EXPECT_DOUBLE_EQ(p.heads[3].second, c.gone);
        EXPECT_DOUBLE_EQ(p.total, c.rounded + c.exact + c.fixed + c.gone);
    }
}

// Two increments of one employee, each with its arrear paid in its own month: the salary of that
// month pays it from the old amount of its own document. The preview spreads the difference over
// the cycle of the month before the arrear month: 2,000 x 61 / 31 (May) = 3,935.48, Basic being
// rounded off 3,935, where June's salary pays 4,000; 2,000 x 31 / 31 (July) = 2,000.
// Deleting the first once its month is processed is refused and keeps its allotment; deleting
// the second before its month is allowed and leaves the first's allotment as it was.
TEST_P(IncrementTest, ArrearsOfTwoIncrementsAndDeletingAroundTheArrearMonth)
{
    const auto ctxOf = [&](const QDate& m) {
        PayrollContext c = context(m);
        c.settings.setText(Setting::ArrearCalculationAutomaticYN, QStringLiteral("Y"));
        return c;
    };
    const int emp = addEmployee(QStringLiteral("A1"));
    process(ctxOf(april), emp);
    process(ctxOf(may), emp);

    Document first = raise(emp, 1, june, april, 22000);
    first.arrearMonth = june;
    first.arrearDays = proposedArrearDays(ctxOf(june), april, june);
    EXPECT_EQ(first.arrearDays, 61);
    const ArrearPreview p1 = previewArrear(ctxOf(june), first);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR")), 0);   // the preview leaves nothing
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MONTH = ?"), {june}), 0);
    const int firstId = save(first, nullptr);
    process(ctxOf(june), emp);
    const double paidJune = number(QStringLiteral("SELECT PAMOUNT_PRV FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"),
                                   {emp, basic, june});
    EXPECT_DOUBLE_EQ(paidJune, 4000);
    EXPECT_DOUBLE_EQ(p1.total, 3935);
    process(ctxOf(july), emp);

    Document second = raise(emp, 2, august, july, 24000);
    second.arrearMonth = august;
    second.arrearDays = proposedArrearDays(ctxOf(august), july, august);
    const ArrearPreview p2 = previewArrear(ctxOf(august), second);
    EXPECT_DOUBLE_EQ(p2.total, 2000);
    const PayrollContext augustCtx = ctxOf(august);   // entered once July is processed
    const int secondId = save(second, &augustCtx);

    const QString allotted = QStringLiteral("SELECT SUM(PAMOUNT_NEXT6) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?");
    EXPECT_DOUBLE_EQ(number(allotted, {emp, basic}), 4000);

    const DeleteResult refused = deleteDocument(ctxOf(august), firstId, all());
    EXPECT_EQ(refused.status, DeleteStatus::ArrearMonthProcessed);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE INCR_ID = ?"), {firstId}), 1);
    EXPECT_DOUBLE_EQ(number(allotted, {emp, basic}), 4000);

    ASSERT_TRUE(deleteDocument(ctxOf(august), secondId, all()).ok());
    EXPECT_DOUBLE_EQ(number(allotted, {emp, basic}), 4000);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SUM(PAMOUNT_NEXT) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, basic}), 4000);
    EXPECT_DOUBLE_EQ(structureAmount(emp, basic), 22000);
    EXPECT_EQ(incrDate(emp), april);

    // A document with no arrear days left nothing in its arrear month: it goes even once that
    // month is processed, and the allotment stays as it was.
    Document none = raise(emp, 3, july, july, 23000);
    none.arrearMonth = july;
    none.arrearDays = 0;
    const int noneId = save(none, &augustCtx);
    const DeleteResult gone = deleteDocument(ctxOf(august), noneId, all());
    EXPECT_TRUE(gone.ok()) << gone.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE INCR_ID = ?"), {noneId}), 0);
    EXPECT_DOUBLE_EQ(number(allotted, {emp, basic}), 4000);
    EXPECT_DOUBLE_EQ(structureAmount(emp, basic), 22000);
}

TEST_P(IncrementTest, ListShowsEnteredDocumentsOfTheUsersLocations)
{
    const int emp = addEmployee(QStringLiteral("A1"));
    const int other = addEmployee(QStringLiteral("B1"), 20000, 8000, addLocation(QStringLiteral("Other")));
    save(raise(emp, 1, june, june, 21000));
    save(raise(other, 2, july, june, 21000));
    PayrollContext ctx = context(june);
    EXPECT_EQ(listDocuments(ctx, {}).size(), 2u);
    ListFilter f;
    f.month = july;
    ASSERT_EQ(listDocuments(ctx, f).size(), 1u);
    ctx.userLocations = {location};
    const auto mine = listDocuments(ctx, {});
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].docNo, 1);
    EXPECT_EQ(nextDocumentNumber(db()), 3);
}

// A document whose employee has no opening structure (carried in so): deleting it leaves
// nothing to rebuild from, says so, and leaves the structure as it was.
TEST_P(IncrementTest, DeletingTheOnlyDocumentWithoutAnOpeningLeavesTheStructure)
{
    const int emp = addEmployee(QStringLiteral("A1"));
    const int id = save(raise(emp, 1, june, june, 21000));
    db().exec(QStringLiteral("DELETE FROM INCRDET WHERE INCR_ID IN (SELECT INCR_ID FROM INCR WHERE EMP_ID = ? AND INCR_ID <> ?)"), {emp, id});
    db().exec(QStringLiteral("DELETE FROM REMBDET WHERE INCR_ID IN (SELECT INCR_ID FROM INCR WHERE EMP_ID = ? AND INCR_ID <> ?)"), {emp, id});
    db().exec(QStringLiteral("DELETE FROM INCR WHERE EMP_ID = ? AND INCR_ID <> ?"), {emp, id});
    ASSERT_DOUBLE_EQ(structureAmount(emp, basic), 21000);

    const DeleteResult r = deleteDocument(context(june), id, all());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.message, QStringLiteral("Record Not found to update into EMP Salary...."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE EMP_ID = ?"), {emp}), 0);
    EXPECT_DOUBLE_EQ(structureAmount(emp, basic), 21000);
    EXPECT_EQ(incrDate(emp), june);
}

TEST_P(IncrementTest, LettersBelongToTheDocumentRowAndGoWithIt)
{
    const int emp = addEmployee(QStringLiteral("A1"));
    const PayrollContext ctx = context(june);
    QTemporaryDir dir;
    const QString jpg = dir.filePath(QStringLiteral("letter.jpg")), fake = dir.filePath(QStringLiteral("fake.jpg"));
    {
        QFile f(jpg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\xFF\xD8\xFF\xE0 picture", 13));
        QFile g(fake);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("not a picture");
    }
    EXPECT_EQ(attachLetter(ctx, 0, jpg, true).status, LetterStatus::NotSaved);
    const int id = save(raise(emp, 1, june, june, 21000));
    EXPECT_EQ(attachLetter(ctx, id, jpg, false).status, LetterStatus::NoRight);
    EXPECT_EQ(attachLetter(ctx, id, dir.filePath(QStringLiteral("x.jpeg")), true).status, LetterStatus::NotJpeg);
    // The name decides, not the contents: a .jpg holding anything is taken as it is.
    ASSERT_TRUE(attachLetter(ctx, id, fake, true).ok());
    EXPECT_TRUE(hasLetter(ctx, id));
    ASSERT_TRUE(attachLetter(ctx, id, jpg, true).ok());
    EXPECT_TRUE(hasLetter(ctx, id));
    EXPECT_TRUE(letterPath(ctx, id).endsWith(QStringLiteral("/INCREMENT/%1.JPG").arg(id)));
    // A second document with the same number in another row has no letter.
    EXPECT_FALSE(hasLetter(ctx, id + 1));
    ASSERT_TRUE(deleteDocument(ctx, id, all()).ok());
    EXPECT_FALSE(hasLetter(ctx, id));
    EXPECT_FALSE(QFile::exists(letterPath(ctx, id)));
}

// A formula head's line takes the amount the user gives, as every head's does, and the structure
// holds it; the month's run works the head out from its formula all the same. HRA is 40% of
// Basic's full month, Canteen a deduction of 1% of it: Basic 10,000 -> 11,000 pays HRA 4,400 and
// Canteen 110 in June whatever the document holds for them.
TEST_P(IncrementTest, FormulaHeadsTakeTheAmountsGivenAndTheRunWorksThemOut)
{
    const auto tokens = [](std::initializer_list<const char*> t) {
        QStringList out;
        for (const char* s : t)
            out << QLatin1String(s);
        return heads::joinFormula(out);
    };
    db().exec(QStringLiteral("UPDATE EDPS SET FORMULA1 = ?, FPRIORITY = 1 WHERE ID = ?"), {tokens({"[Basic_BAMOUNT]", "*", "40", "/", "100"}), hra});
    const int canteen = addHead(QStringLiteral("Canteen"), QStringLiteral("D"), false, false, false, false, QStringLiteral("MONTHLY"),
                                tokens({"[Basic_BAMOUNT]", "/", "100"}));
    const struct {
        const char* what;
        std::optional<double> hraGiven, canteenGiven;
        double hraStored, canteenStored;   // INCRDET (0 kept as the nil marker)
    } cases[] = {
        {"left as they were", 4000, 100, 4000, 100},
        {"typed above the formula", 5000, 150, 5000, 150},
        {"typed at nothing", 0, std::nullopt, kNilAmount, kNilAmount},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int emp = addEmployee(QStringLiteral("F%1").arg(++n), 10000, 4000);
        structure(emp, canteen, 100);
        Document d = raise(emp, n, june, june, 11000);
        for (GridLine& l : d.earnings)
            if (l.headId == hra)
                l.newAmount = c.hraGiven;
        for (GridLine& l : d.deductions)
            if (l.headId == canteen)
                l.newAmount = c.canteenGiven;
        const int id = save(d);
        const QString stored = QStringLiteral("SELECT AMOUNT FROM INCRDET WHERE INCR_ID = ? AND EDPS_ID = ?");
        EXPECT_DOUBLE_EQ(number(stored, {id, hra}), c.hraStored);
        EXPECT_DOUBLE_EQ(number(stored, {id, canteen}), c.canteenStored);
        EXPECT_DOUBLE_EQ(structureAmount(emp, hra), c.hraGiven.value_or(0));
        EXPECT_DOUBLE_EQ(structureAmount(emp, canteen), c.canteenGiven.value_or(0));
        // Opened again, the document shows what was given.
        const auto opened = openDocument(context(june), id);
        ASSERT_TRUE(opened.has_value());
        for (const GridLine& l : opened->earnings)
            if (l.headId == hra) {
                EXPECT_DOUBLE_EQ(l.newAmount.value_or(-1), c.hraGiven.value_or(0));
            }

        process(context(june), emp);
        const QString paid = QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND GROUP_NO = 1 AND MONTH = ?");
        EXPECT_DOUBLE_EQ(number(paid, {emp, basic, june}), 11000);
        EXPECT_DOUBLE_EQ(number(paid, {emp, hra, june}), 4400);
        EXPECT_DOUBLE_EQ(number(paid, {emp, canteen, june}), 110);
    }
}

ZORV_INSTANTIATE_BACKENDS(IncrementTest);

} // namespace
