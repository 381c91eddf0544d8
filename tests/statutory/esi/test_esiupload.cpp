#include "platform/workbook/workbookreader.h"
#include "schema/tables.h"
#include "statutory/esi/esiupload.h"
#include "tests/statutory/esi/esifixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>
#include <cmath>

namespace zorv::test {
using namespace statutory::esi;

TEST(EsiUploadRules, DaysAreRoundedUpToAWholeDayAndNamesKeepLettersOnly)
{
    const struct {
        double days;
        int whole;
    } cases[] = {{0, 0}, {12.5, 13}, {13.5, 14}, {12, 12}, {30, 30}, {29.01, 30}, {0.2, 1}, {26.6, 27}, {26.000000000000004, 26}};
    for (const auto& c : cases)
        EXPECT_EQ(wholeDays(c.days), c.whole) << c.days;
    const struct {
        const char* name;
        const char* ipName;   // nullptr: the name cannot be written
    } names[] = {{"Ravi K. D'Souza", "Ravi K D Souza"},
                 {"  A.B-C  (2) ", "A B C"},
                 // Accents come off their letters instead of staying on them.
                 {"Jos\u00e9 M\u00fcller", "Jose Muller"},
                 {"\u00d1and\u00fa Fran\u00e7ois", "Nandu Francois"},
                 // Letters of another script are not dropped bit by bit (vowel signs lost, "रम श य दव").
                 {"\u0930\u092e\u0947\u0936 \u092f\u093e\u0926\u0935", nullptr},
                 {"Ramesh \u092f\u093e\u0926\u0935", nullptr},
                 {" . ", nullptr},
                 {"", nullptr}};
    for (const auto& n : names) {
        const std::optional<QString> got = ipName(QString::fromUtf8(n.name));
        if (n.ipName)
            EXPECT_EQ(got.value_or(QStringLiteral("<none>")), QString::fromUtf8(n.ipName)) << n.name;
        else
            EXPECT_FALSE(got.has_value()) << n.name << " gave " << got->toStdString();
    }
    const struct {
        double value;
        const char* text;
    } numbers[] = {{15000, "15000"}, {8250.5, "8250.5"}, {8250.456, "8250.46"}, {0, "0"}, {0.004, "0"}};
    for (const auto& n : numbers)
        EXPECT_EQ(plainNumber(n.value), QLatin1String(n.text)) << n.value;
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
    void SetUp() override
    {
        EsiTest::SetUp();
        if (IsSkipped())
            return;
        coveredInMarch();
    }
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
    // The portal takes the template's Excel 97-2003 workbook: an OLE2 compound file, not a zip.
    EXPECT_TRUE(run.file.endsWith(QLatin1String(".xls")));
    QFile raw(run.file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.read(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));

    const workbook::Workbook book = workbook::Workbook::open(run.file);
    const workbook::Sheet& s = book.sheets().at(0);
    // Six fields, as the template has them, and every value a text cell (its columns are of the
    // text format): no number for the IP number, the days or the wages.
    EXPECT_EQ(s.lastColumn(), 6);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(s.text(1, c + 1), esiUploadHeadings().at(c));
    for (int r = 2; r <= s.lastRow(); ++r)
        for (int c = 1; c <= 6; ++c)
            if (!s.cell(r, c).isEmpty()) {
                EXPECT_EQ(s.cell(r, c).kind, workbook::CellKind::Text) << "row " << r << " column " << c;
            }
    EXPECT_EQ(s.cell(3, 1).toString(), QStringLiteral("0100000002"));

    const std::vector<Line> lines = readBack(run.file);
    const std::vector<Line> expected{
        // Members with wages: reason code 0 ("provide 0 for all other reasons").
        {QStringLiteral("3100000001"), QStringLiteral("Asha Rao"), 30, 15000, QStringLiteral("0"), {}},
        // 12.5 days raised to the next whole day, 13; 8,000 plus the incentive that bore ESI (500), not the other (900).
        {QStringLiteral("0100000002"), QStringLiteral("Ravi K D Souza"), 13, 8500, QStringLiteral("0"), {}},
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
    EXPECT_EQ(run.rows[0].reason, ReasonCode::WithoutReason);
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
    EXPECT_FALSE(QFileInfo::exists(home().path() + QStringLiteral("PrintReport/ADMIN")) &&
                 !QDir(home().path() + QStringLiteral("PrintReport/ADMIN")).isEmpty());
}

// A period without rows is no refusal: the workbook holds its heading row alone.
TEST_P(EsiUpload, APeriodWithoutRowsWritesTheHeadingRowAlone)
{
    const EsiUploadRun run = EsiEreturn(context(), period(QDate(2024, 9, 1), QDate(2024, 9, 30)));
    ASSERT_TRUE(run.refusal.isEmpty()) << run.refusal.toStdString();
    ASSERT_TRUE(QFileInfo::exists(run.file));
    const workbook::Sheet sheet = workbook::Workbook::open(run.file).sheets().front();
    EXPECT_FALSE(sheet.text(1, 1).isEmpty());
    EXPECT_EQ(sheet.lastRow(), 1);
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

// Each row of the file against the month's records, read apart from the upload's own query: the
// member's insurance number, the paid days raised to the next whole day and the ESI wages of his ESIC
// line with his incentives that bore ESI.
TEST_P(EsiUpload, FiguresMatchTheMonthsRecords)
{
    const EsiUploadRun run = EsiEreturn(context(), period(april, QDate(2024, 4, 30)));
    ASSERT_FALSE(run.file.isEmpty()) << run.refusal.toStdString();
    QHash<QString, std::pair<double, double>> records;
    for (const QSqlRecord& r : db().rows(
             QStringLiteral("SELECT EMP.ESI_NO, ATT.PRINT_DAYS, ATTS.ON_AMT, "
                            "(SELECT COALESCE(SUM(COMM.COMMISSION), 0) FROM COMM WHERE COMM.EMP_ID = ATT.EMP_ID "
                            "AND COMM.MONTH = ATT.MONTH AND COMM.ESI_AMT > 0) "
                            "FROM ATT INNER JOIN EMP ON EMP.EMP_ID = ATT.EMP_ID INNER JOIN ATTS ON ATTS.EMP_ID = ATT.EMP_ID "
                            "AND ATTS.MONTH = ATT.MONTH AND ATTS.EDPS_ID = ? WHERE ATT.MONTH = ?"),
             {esic, april}))
        records.insert(r.value(0).toString(), {std::ceil(r.value(1).toDouble()), r.value(2).toDouble() + r.value(3).toDouble()});
    const std::vector<Line> lines = readBack(run.file);
    int members = 0;
    for (const Line& l : lines) {
        if (!records.contains(l.ip))
            continue;   // a member who left in March
        ++members;
        EXPECT_EQ(l.days, records.value(l.ip).first) << l.ip.toStdString();
        EXPECT_EQ(l.wages, records.value(l.ip).second) << l.ip.toStdString();
    }
    EXPECT_EQ(members, records.size());
    EXPECT_EQ(members, run.members);
}

// Members the portal would refuse are named with the field at fault; nothing is written until
// they are mended, or the others are written when the operator says so.
TEST_P(EsiUpload, MembersThatCannotBeWrittenAreListedAndHoldTheFileBack)
{
    db().execute(QStringLiteral("UPDATE EMP SET ESI_NO = '310000003' WHERE EMP_ID = ?"), {meena});
    db().execute(QStringLiteral("UPDATE EMP SET ESI_NO = '' WHERE EMP_ID = ?"), {asha});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_NAMEP = ? WHERE EMP_ID = ?"),
                 {QStringLiteral("\u0915\u093f\u0930\u0923 \u092a\u093e\u091f\u0940\u0932"), kiran});
    EsiUploadRun run = EsiEreturn(context(), period(april, QDate(2024, 4, 30)));
    EXPECT_TRUE(run.refusal.isEmpty());
    EXPECT_TRUE(run.file.isEmpty());
    EXPECT_FALSE(QDir(home().path() + QStringLiteral("PrintReport/ADMIN")).exists()
                 && !QDir(home().path() + QStringLiteral("PrintReport/ADMIN")).entryList(QDir::Files).isEmpty());
    QStringList said;
    for (const EsiUploadProblem& p : run.problems)
        said << p.text();
    const QStringList expected{
        QStringLiteral("E001 Asha Rao: IP Number is blank (the member is not registered with the ESI Corporation)"),
        QStringLiteral("E003 Meena Shah: IP Number \"310000003\" is not 10 digits"),
        QStringLiteral("E004 \u0915\u093f\u0930\u0923 \u092a\u093e\u091f\u0940\u0932: IP Name \"\u0915\u093f\u0930\u0923 "
                       "\u092a\u093e\u091f\u0940\u0932\" cannot be written in the letters A to Z"),
    };
    EXPECT_EQ(said, expected);

    run = EsiEreturn(context(), period(april, QDate(2024, 4, 30)), true);
    ASSERT_FALSE(run.file.isEmpty()) << run.refusal.toStdString();
    EXPECT_EQ(run.leftOut, 3);
    EXPECT_EQ(run.members, 1);   // Ravi
    EXPECT_EQ(run.leavers, 1);   // John
    QStringList ips;
    for (const Line& l : readBack(run.file))
        ips << l.ip;
    EXPECT_EQ(ips, (QStringList{QStringLiteral("0100000002"), QStringLiteral("3100000005")}));
}

// Only members the scheme covers in the contribution period are written or questioned. April to
// June 2024, a ceiling of 21,000: four employees paid above it from April never had ESI paid
// (their ESIC lines hold nothing, their coverage was ended from April) and have no IP number;
// a joiner of June above the ceiling the same; Rekha, covered from April on 19,500, stays covered
// to the end of the period when her wages pass the ceiling in May, and is on leave in June;
// Vinod's coverage ends with the period before.
TEST_P(EsiUpload, OnlyMembersTheSchemeCoversAreWrittenOrQuestioned)
{
    const QDate may(2024, 5, 1), june(2024, 6, 1);
    struct Month {
        QDate month;
        double days, wages, esi, employerEsi, basic;
    };
    struct Case {
        const char* code;
        const char* name;
        const char* ip;
        QDate endedFrom;   // the removal mark (coverage ended from), invalid: none
        std::vector<Month> months;
    };
    const std::vector<Case> cases{
        {"E011", "Nitin Joshi", "", QDate(2024, 4, 1), {{april, 30, 0, 0, 0, 35200}, {may, 31, 0, 0, 0, 35200}, {june, 30, 0, 0, 0, 35200}}},
        {"E012", "Pooja Kulkarni", "", QDate(2024, 4, 1), {{april, 30, 0, 0, 0, 48000}, {may, 31, 0, 0, 0, 48000}, {june, 30, 0, 0, 0, 48000}}},
        {"E013", "Sameer Deshpande", "", QDate(2024, 4, 1), {{april, 30, 0, 0, 0, 61500}, {may, 31, 0, 0, 0, 61500}, {june, 30, 0, 0, 0, 61500}}},
        {"E014", "Anil Gokhale", "", QDate(2024, 4, 1), {{april, 30, 0, 0, 0, 96000}, {may, 31, 0, 0, 0, 96000}, {june, 30, 0, 0, 0, 96000}}},
        {"E015", "Farhan Shaikh", "", QDate(2024, 6, 1), {{june, 30, 0, 0, 0, 30000}}},
        // 0.75% of 19,500 = 146.25, up to 147; 3.25% = 633.75, up to 634; of 22,000: 165 and 715.
        {"E016", "Rekha More", "3100000016", {}, {{april, 30, 19500, 147, 634, 19500}, {may, 31, 22000, 165, 715, 22000}, {june, 0, 0, 0, 0, 0}}},
        // Covered on 20,000 in March; above the ceiling from April: out of coverage in April, then
        // no longer a member.
        {"E017", "Vinod Pawar", "3100000017", QDate(2024, 4, 1),
         {{march, 31, 20000, 150, 650, 20000}, {april, 30, 0, 0, 0, 23000}, {may, 31, 0, 0, 0, 23000}}},
    };
    QHash<int, QString> codeOf;
    for (const Case& c : cases) {
        const int emp = employee(QLatin1String(c.code), QLatin1String(c.name), pune, QLatin1String(c.ip));
        codeOf.insert(emp, QLatin1String(c.code));
        for (const Month& m : c.months) {
            month(emp, m.month, m.days, m.wages, m.esi, m.employerEsi);
            if (m.basic > 0)
                basicLine(emp, m.month, m.basic);
        }
        if (c.endedFrom.isValid())
            db().execute(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT, ESIYN, ESI_END_DATE) VALUES (?, ?, 0, 1, ?)"),
                         {emp, esic, c.endedFrom});
    }
    // Deepa's March is kept in the copy of the year before: covered on 18,000 then, on leave in
    // April (0.75% and 3.25% of 18,000: 135 and 585).
    schema::TableDef copy = *schema::findTable(QStringLiteral("ATTS"));
    copy.name = QStringLiteral("ATTS_PRV");
    db().exec(schema::createTableSql(copy, db().backend()));
    const int deepa = employee(QStringLiteral("E018"), QStringLiteral("Deepa Nair"), pune, QStringLiteral("3100000018"));
    codeOf.insert(deepa, QStringLiteral("E018"));
    month(deepa, april, 0, 0);
    db().insert(QStringLiteral("INSERT INTO ATTS_PRV (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT, ON_AMT, ESI_BASE_EMPLR) "
                               "VALUES (?, ?, ?, 135, 135, 18000, 585)"),
                {deepa, march, esic});
    // Harish, on leave through March and April, had nothing on his ESIC line in March, but an
    // incentive of 2,000 paid then bore ESI (0.75%: 15): it covers him, on leave in April.
    const int harish = employee(QStringLiteral("E019"), QStringLiteral("Harish Kale"), pune, QStringLiteral("3100000019"));
    codeOf.insert(harish, QStringLiteral("E019"));
    month(harish, march, 0, 0);
    month(harish, april, 0, 0);
    db().execute(QStringLiteral("INSERT INTO COMM (EMP_ID, MONTH, COMMISSION, ESI_AMT) VALUES (?, ?, 2000, 15)"), {harish, march});

    const EsiUploadRun rows = esiUploadRows(context(), period(april, QDate(2024, 6, 30)));
    QStringList written;
    for (const EsiUploadRow& r : rows.rows)
        if (codeOf.contains(r.empId))
            written << QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(r.empCode, r.month.toString(QStringLiteral("MMM")), QString::number(r.days), plainNumber(r.wages))
                           .arg(int(r.reason));
    const QStringList expected{QStringLiteral("E016 Apr 30 19500 0"), QStringLiteral("E016 May 31 22000 0"),
                               QStringLiteral("E016 Jun 0 0 1"), QStringLiteral("E017 Apr 30 0 4"), QStringLiteral("E018 Apr 0 0 1"),
                               QStringLiteral("E019 Apr 0 0 1")};
    EXPECT_EQ(written.join(QStringLiteral(" | ")).toStdString(), expected.join(QStringLiteral(" | ")).toStdString());
    EXPECT_TRUE(rows.notes.isEmpty()) << rows.notes.join(QLatin1Char('\n')).toStdString();

    // Nobody is questioned, and the file goes out at once.
    const EsiUploadRun run = EsiEreturn(context(), period(april, QDate(2024, 6, 30)));
    QStringList said;
    for (const EsiUploadProblem& p : run.problems)
        said << p.text();
    EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(run.file.isEmpty()) << run.refusal.toStdString();
    QStringList ips;
    for (const Line& l : readBack(run.file))
        ips << l.ip;
    // Asha, Ravi, Meena and Kiran in April, Rekha in each month, Vinod, Deepa and Harish in
    // April, and John who left in March.
    EXPECT_EQ(ips.join(QLatin1Char(' ')).toStdString(),
              "3100000001 0100000002 3100000003 3100000004 3100000016 3100000016 3100000016 3100000017 3100000018 3100000019 "
              "3100000005");
}

ZORV_INSTANTIATE_BACKENDS(EsiUpload);

} // namespace zorv::test
