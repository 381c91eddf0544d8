#include "platform/workbook/workbookreader.h"
#include "statutory/esi/esiupload.h"
#include "tests/statutory/esi/esifixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace zorv::test {
using namespace statutory::esi;

TEST(EsiUploadRules, DaysAreRaisedToWholeDaysAndNamesKeepLettersOnly)
{
    const struct {
        double days;
        int whole;
    } cases[] = {{0, 0}, {12.5, 13}, {13.5, 14}, {30, 30}, {29.01, 30}, {0.2, 1}, {26.000000000000004, 26}};
    for (const auto& c : cases)
        EXPECT_EQ(wholeDays(c.days), c.whole) << c.days;
    EXPECT_EQ(ipName(QStringLiteral("Ravi K. D'Souza")), QStringLiteral("Ravi K D Souza"));
    EXPECT_EQ(ipName(QStringLiteral("  A.B-C  (2) ")), QStringLiteral("A B C"));
}

TEST(EsiUploadRules, ReasonCodesNeedTheLastWorkingDayAndOutOfCoverageOnlyOpensAPeriod)
{
    const QList<ReasonCode> withDay{ReasonCode::LeftService, ReasonCode::Retired,        ReasonCode::OutOfCoverage,
                                    ReasonCode::Expired,     ReasonCode::NonImplementedArea, ReasonCode::Retrenchment};
    for (int c = 0; c <= 13; ++c)
        EXPECT_EQ(needsLastWorkingDay(ReasonCode(c)), withDay.contains(ReasonCode(c))) << c;
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(reasonAllowedIn(ReasonCode::OutOfCoverage, QDate(2024, m, 1)), m == 4 || m == 10) << m;
        EXPECT_TRUE(reasonAllowedIn(ReasonCode::OnLeave, QDate(2024, m, 1)));
        EXPECT_TRUE(reasonAllowedIn(ReasonCode::LeftService, QDate(2024, m, 1)));
    }
}

TEST(EsiUploadRules, LeaversAreCodedByTheirReasonForLeaving)
{
    const struct {
        const char* reason;
        ReasonCode code;
    } cases[] = {{"", ReasonCode::LeftService},          {"CESSATION", ReasonCode::LeftService},
                 {"PERMANENT DISABLEMENT", ReasonCode::LeftService}, {"RETIREMENT", ReasonCode::Retired},
                 {"Superannuation ", ReasonCode::Retired}, {"DEATH IN SERVICE", ReasonCode::Expired}};
    for (const auto& c : cases)
        EXPECT_EQ(leavingReason(QLatin1String(c.reason)), c.code) << c.reason;
}

class EsiUpload : public EsiTest {
protected:
    struct Line {
        QString ip, name;
        double days, wages;
        QString reason, lastDay;
    };
    static std::vector<Line> readBack(const QString& file)
    {
        const workbook::Workbook book = workbook::Workbook::open(file);
        const workbook::Sheet& s = book.sheets().at(0);
        std::vector<Line> lines;
        for (int r = 2; r <= s.lastRow(); ++r)
            lines.push_back({s.text(r, 1), s.text(r, 2), s.cell(r, 3).toNumber(), s.cell(r, 4).toNumber(), s.text(r, 5),
                             s.text(r, 6)});
        return lines;
    }
};

TEST_P(EsiUpload, AprilWorkbookReadBackHoldsEveryKindOfMember)
{
    const int vijay = employee(QStringLiteral("E007"), QStringLiteral("Vijay Rane"), pune, QStringLiteral("3100000007"),
                               QDate(2024, 3, 25));
    db().execute(QStringLiteral("UPDATE EMP SET REASON_FOR_LEAVING = 'DEATH IN SERVICE' WHERE EMP_ID = ?"), {vijay});
    month(vijay, march, 24, 12000);
    const EsiUploadRun run = EsiEreturn(context(), period(april, QDate(2024, 4, 30)));
    ASSERT_TRUE(run.refusal.isEmpty()) << run.refusal.toStdString();
    EXPECT_EQ(run.members, 4);
    EXPECT_EQ(run.leavers, 2);
    EXPECT_TRUE(run.notes.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(run.file));
    EXPECT_EQ(QFileInfo(run.file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_TRUE(run.file.contains(QLatin1String("/PrintReport/ADMIN/ESI_MC_APR2024_")));

    const workbook::Workbook book = workbook::Workbook::open(run.file);
    const workbook::Sheet& s = book.sheets().at(0);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(s.text(1, c + 1), esiUploadHeadings().at(c));
    EXPECT_EQ(s.cell(2, 1).kind, workbook::CellKind::Text);   // the IP number keeps its digits as text
    EXPECT_EQ(s.cell(3, 1).toString(), QStringLiteral("0100000002"));

    const std::vector<Line> lines = readBack(run.file);
    const std::vector<Line> expected{
        {QStringLiteral("3100000001"), QStringLiteral("Asha Rao"), 30, 15000, {}, {}},
        // 12.5 days raised to 13; 8,000 plus the incentive that bore ESI (500), not the other (900).
        {QStringLiteral("0100000002"), QStringLiteral("Ravi K D Souza"), 13, 8500, {}, {}},
        {QStringLiteral("3100000003"), QStringLiteral("Meena Shah"), 0, 0, QStringLiteral("1"), {}},
        // Out of coverage from April: code 4 with the month's last day.
        {QStringLiteral("3100000004"), QStringLiteral("Kiran Patil"), 0, 0, QStringLiteral("4"), QStringLiteral("30/04/2024")},
        // Left in March with an ESIC line in March; Sunil left too but had no ESIC line.
        {QStringLiteral("3100000005"), QStringLiteral("John Dias"), 0, 0, QStringLiteral("2"), QStringLiteral("20/03/2024")},
        // Died in service in March: expired, with his last day.
        {QStringLiteral("3100000007"), QStringLiteral("Vijay Rane"), 0, 0, QStringLiteral("5"), QStringLiteral("25/03/2024")},
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].ip, expected[i].ip);
        EXPECT_EQ(lines[i].name, expected[i].name);
        EXPECT_EQ(lines[i].days, expected[i].days);
        EXPECT_EQ(lines[i].wages, expected[i].wages);
        EXPECT_EQ(lines[i].reason, expected[i].reason);
        EXPECT_EQ(lines[i].lastDay, expected[i].lastDay);
    }
}

TEST_P(EsiUpload, OutOfCoverageOutsideAprilAndOctoberIsWrittenAsCodeZeroWithANote)
{
    const QDate june(2024, 6, 1);
    month(kiran, june, 0, 0);
    db().execute(QStringLiteral("UPDATE EMPS SET ESI_END_DATE = ? WHERE EMP_ID = ?"), {june, kiran});
    const EsiUploadRun run = esiUploadRows(context(), period(june, QDate(2024, 6, 30)));
    ASSERT_EQ(run.rows.size(), 1u);
    ASSERT_TRUE(run.rows[0].reason.has_value());
    EXPECT_EQ(*run.rows[0].reason, ReasonCode::WithoutReason);
    EXPECT_FALSE(run.rows[0].lastWorkingDay.isValid());
    ASSERT_EQ(run.notes.size(), 1);
    EXPECT_TRUE(run.notes[0].startsWith(QLatin1String("E004 Kiran Patil"))) << run.notes[0].toStdString();
}

TEST_P(EsiUpload, IncentiveCountsInItsOwnMonthOfAPeriod)
{
    const QDate may(2024, 5, 1);
    month(ravi, may, 31, 9000);
    const EsiUploadRun run = esiUploadRows(context(), period(april, QDate(2024, 5, 31)));
    std::vector<std::pair<QDate, double>> raviRows;
    for (const EsiUploadRow& r : run.rows)
        if (r.empId == ravi)
            raviRows.emplace_back(r.month, r.wages);
    const std::vector<std::pair<QDate, double>> expected{{april, 8500}, {may, 9000}};
    EXPECT_EQ(raviRows, expected);
}

TEST_P(EsiUpload, UserLocationsAndPickedLocationsNarrowTheRows)
{
    auto ctx = context();
    ctx.userLocations = {mumbai};
    EsiUploadRun run = esiUploadRows(ctx, period(april, QDate(2024, 4, 30)));
    ASSERT_EQ(run.rows.size(), 1u);
    EXPECT_EQ(run.rows[0].empId, meena);

    auto req = period(april, QDate(2024, 4, 30));
    req.criteria = {QStringLiteral(" AND EMP.LOCATION IN (?)"), {pune}};
    run = esiUploadRows(context(), req);
    EXPECT_EQ(run.rows.size(), 4u);   // Asha, Ravi, Kiran and the leaver John
    for (const EsiUploadRow& r : run.rows)
        EXPECT_NE(r.empId, meena);
}

TEST_P(EsiUpload, RefusalsWriteNoFile)
{
    auto req = period({}, QDate(2024, 4, 30));
    EsiUploadRun run = EsiEreturn(context(), req);
    EXPECT_EQ(run.refusal, QStringLiteral("From Date Can't Be Blank..."));
    EXPECT_EQ(run.control, QStringLiteral("MFDATE"));
    run = EsiEreturn(context(), period(april, {}));
    EXPECT_EQ(run.refusal, QStringLiteral("To Date Can't Be Blank..."));
    EXPECT_EQ(run.control, QStringLiteral("MTDATE"));
    run = EsiEreturn(context(), period(QDate(2024, 9, 1), QDate(2024, 9, 30)));
    EXPECT_EQ(run.refusal, QStringLiteral("Data not found"));
    EXPECT_TRUE(run.file.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home().path() + QStringLiteral("PrintReport/ADMIN")) &&
                 !QDir(home().path() + QStringLiteral("PrintReport/ADMIN")).isEmpty());
}

TEST_P(EsiUpload, TwoRunsInTheSameMinuteGiveTwoFiles)
{
    const EsiUploadRun a = EsiEreturn(context(), period(april, QDate(2024, 4, 30)));
    const EsiUploadRun b = EsiEreturn(context(), period(april, QDate(2024, 4, 30)));
    ASSERT_FALSE(a.file.isEmpty());
    ASSERT_FALSE(b.file.isEmpty());
    EXPECT_NE(a.file, b.file);
    EXPECT_TRUE(QFileInfo::exists(a.file));
    EXPECT_TRUE(QFileInfo::exists(b.file));
}

ZORV_INSTANTIATE_BACKENDS(EsiUpload);

} // namespace zorv::test
