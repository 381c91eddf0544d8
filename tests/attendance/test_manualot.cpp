/*
 * Checks the monthly documents of manually entered overtime hours: a save opens or extends a
 * document, and each employee has at most one line in it. A save with document id 0 opens a
 * document and returns its id, which later saves and deletes must pass back. The tests read
 * results through otLines and through direct counts and sums on OTMAN and OTDETMAN, so refused
 * calls are also checked for leaving no rows behind.
 */
#include "attendance/manualot.h"
#include "tests/attendance/attendancefixture.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace zorv::test {
namespace {

using namespace zorv::attendance;

class ManualOtTest : public AttendanceTest {};

TEST_P(ManualOtTest, OneDocumentPerMonthOneLinePerEmployee)
{
    const qint64 a = addEmployee(QStringLiteral("E1"));
    addEmployee(QStringLiteral("E2"));
    const auto ctx = june2024();
    // The year comes from the context: under June 2024, March is the one that follows, in 2025.
    // Case is ignored, but the name must be whole.
    EXPECT_EQ(otMonthOfName(ctx, QStringLiteral("march")), QDate(2025, 3, 1));
    EXPECT_EQ(otMonthOfName(ctx, QStringLiteral("June")), june);
    EXPECT_FALSE(otMonthOfName(ctx, QStringLiteral("Jun")).isValid());

    EXPECT_EQ(saveOtLine(ctx, 0, {}, QStringLiteral("Name E1"), 2).message, QStringLiteral(" Month Name Can't Be Blank..."));
    EXPECT_EQ(saveOtLine(ctx, 0, june, QString(), 2).message, QStringLiteral("Employee Name Can't Be Blank..."));
    EXPECT_EQ(saveOtLine(ctx, 0, june, QStringLiteral("Nobody"), 2).message, QStringLiteral("Invalid Employee"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OTMAN")), 0);

    OtSaveResult r = saveOtLine(ctx, 0, june, QStringLiteral("Name E1"), 7.5);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const qint64 doc = r.documentId;
    ASSERT_TRUE(saveOtLine(ctx, doc, june, QStringLiteral("Name E2"), 3).ok);
    ASSERT_TRUE(saveOtLine(ctx, doc, june, QStringLiteral("Name E1"), 8).ok);   // the same employee again: one line
    // The lines come in the database's order: E1's is found by its employee.
    const auto lines = otLines(db(), doc);
    ASSERT_EQ(lines.size(), 2u);
    const auto e1 = std::find_if(lines.begin(), lines.end(), [&](const OtLine& l) { return l.empId == a; });
    ASSERT_NE(e1, lines.end());
    EXPECT_EQ(e1->hours, 8);
    // A second document for June is refused; the open document's own month passes.
    EXPECT_TRUE(monthHasOtDocument(db(), june, 0));
    // Passing the open document's id leaves it out of the search, which is why further saves into
    // it are not refused.
    EXPECT_FALSE(monthHasOtDocument(db(), june, doc));
    // A day inside the month counts as that month: 15 June meets the document saved under june.
    EXPECT_EQ(saveOtLine(ctx, 0, QDate(2024, 6, 15), QStringLiteral("Name E2"), 1).message, QStringLiteral("This Month Has Been Already Processed"));

    EXPECT_EQ(deleteOtLine(ctx, doc, QStringLiteral("Nobody")).message, QStringLiteral("Record Not Found..."));
    EXPECT_TRUE(deleteOtLine(ctx, doc, QStringLiteral("Name E2")).ok);
    EXPECT_EQ(otLines(db(), doc).size(), 1u);
    EXPECT_EQ(deleteOtDocument(ctx, doc + 1000).message, QStringLiteral("Record Not found..."));
    EXPECT_TRUE(deleteOtDocument(ctx, doc).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OTMAN")), 0);
    // E1's line was still present, so deleting the document must take its lines along.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OTDETMAN")), 0);
}

// The documents are a record that nothing of the salary reads: a locked month, or a month whose
// next month is processed, still takes every write.
TEST_P(ManualOtTest, MonthRulesDoNotApplyToTheDocuments)
{
    const qint64 a = addEmployee(QStringLiteral("E1"));
    const auto ctx = june2024();
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"June locked", [&] { lockMonth(6); }},
        {"July processed", [&] { addMonth(a, QDate(2024, 7, 1)); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Undoes the lock of the first case, so the second tests a processed July alone.
        db().execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 0"));
        const OtSaveResult r = saveOtLine(ctx, 0, june, QStringLiteral("Name E1"), 2);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        // Runs after the document exists, so the update and both deletes below meet the changed
        // month.
        k.arrange();
        const OtSaveResult again = saveOtLine(ctx, r.documentId, june, QStringLiteral("Name E1"), 3);
        EXPECT_TRUE(again.ok) << again.message.toStdString();
        EXPECT_EQ(otLines(db(), r.documentId).front().hours, 3);
        EXPECT_TRUE(deleteOtLine(ctx, r.documentId, QStringLiteral("Name E1")).ok);
        EXPECT_TRUE(otLines(db(), r.documentId).empty());
        EXPECT_TRUE(deleteOtDocument(ctx, r.documentId).ok);
        // A document left here would make the next case's save with id 0 fail, as June would be
        // taken.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OTMAN")), 0);
    }
}

TEST_P(ManualOtTest, HoursThatAreNoNumberAreRefused)
{
    addEmployee(QStringLiteral("E1"));
    const auto ctx = june2024();
    // 1e300 is finite, so a check for NaN and infinity alone would let it through.
    for (double hours : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
        SCOPED_TRACE(hours);
        const OtSaveResult r = saveOtLine(ctx, 0, june, QStringLiteral("Name E1"), hours);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.focus, QStringLiteral("hours"));
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("Oth Hours"))) << r.message.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OTMAN")), 0);
    // The hours are stored as entered, a month's worth or more, and below 0 with their sign.
    const OtSaveResult month = saveOtLine(ctx, 0, june, QStringLiteral("Name E1"), 745);
    // 745 is one hour more than even a 31-day month holds (31 * 24 = 744).
    EXPECT_TRUE(month.ok);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(OTH_HOUR) FROM OTDETMAN")), 745);
    const OtSaveResult below = saveOtLine(ctx, month.documentId, june, QStringLiteral("Name E1"), -1.5);
    EXPECT_TRUE(below.ok) << below.message.toStdString();
    // The second save replaces the line; adding would give 743.5.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(OTH_HOUR) FROM OTDETMAN")), -1.5);
}

ZORV_INSTANTIATE_BACKENDS(ManualOtTest);

} // namespace
} // namespace zorv::test
