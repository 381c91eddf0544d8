#include "foundation/context/settingnumbers.h"
#include "statutory/ecr.h"
#include "statutory/form3a.h"
#include "statutory/returnfiles.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookreader.h"
#include "tests/statutory/statutoryfixture.h"
#include "tests/support/statutoryoverride.h"

#include <QDir>
#include <QSet>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::returns;

namespace {

TEST(EcrText, MemberNamesAsThePortalTakesThem)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Asha D'Souza-Rao", "ASHA DSOUZA RAO"},
        {"  r.  k.   nair ", "R. K. NAIR"},
        {"Zoë Fernandes", "ZOE FERNANDES"},
        {"Ravi@Kumar#2", "RAVIKUMAR"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ecrMemberName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(ecrMemberName(QString(100, QLatin1Char('a'))).size(), 85);
}

// The month folder is named by the month's short name in the user's locale and the year's last
// two digits; the locale is set here, so the machine's own does not matter.
TEST(EcrText, MonthFolderNameFollowsTheUsersLocale)
{
    const QLocale before;
    const struct {
        QLocale locale;
        QDate month;
        const char* tag;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::India), QDate(2019, 4, 1), "Apr19"},
        {QLocale(QLocale::English, QLocale::India), QDate(2024, 6, 30), "Jun24"},
        {QLocale(QLocale::English, QLocale::India), QDate(2000, 12, 1), "Dec00"},
        {QLocale(QLocale::French, QLocale::France), QDate(2024, 6, 1), "juin24"},
        {QLocale(QLocale::German, QLocale::Germany), QDate(2024, 3, 1), "M\u00e4rz24"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(monthTag(c.month), QString::fromUtf8(c.tag))
            << c.locale.name().toStdString();
    }
    QLocale::setDefault(before);
}

TEST(EcrText, AmountsAreWholeRupees)
{
    const struct {
        double in;
        const char* out;
    } cases[] = {{2500.5, "2501"}, {2501.5, "2502"}, {2500.49, "2500"}, {15000, "15000"}, {0, "0"}, {-0.4, "0"}, {999.6, "1000"}};
    for (const auto& c : cases)
        EXPECT_EQ(ecrNumber(c.in), QLatin1String(c.out)) << c.in;
    // The arrear line's wages take an exact half to the even rupee; its shares go half up.
    ECR_Arrear_Line a;
    a.uan = QStringLiteral("100200300401");
    a.name = QStringLiteral("ASHA");
    a.epfWages = 2500.5;
    a.epsWages = 2501.5;
    a.edliWages = 2500.5;
    a.epfContribution = 300.5;
    a.epfEpsDifference = 91.5;
    a.epsContribution = 208.5;
    EXPECT_EQ(a.text(), QStringLiteral("100200300401#~#ASHA#~#2500#~#2502#~#2500#~#301#~#92#~#209"));
}

class EcrTest : public test::StatutoryTest {
protected:
    void SetUp() override
    {
        StatutoryTest::SetUp();
        if (IsSkipped())
            return;
        // Sunil has his UAN by now; a member without one is the subject of its own test.
        db().execute(QStringLiteral("UPDATE EMP SET UAN_NO = ? WHERE EMP_ID = ?"), {QStringLiteral("100200300405"), sunil});
    }
    EcrRequest request(EcrKind kind = EcrKind::Unexempted) const
    {
        EcrRequest r;
        r.reportMonth = june;
        r.kind = kind;
        r.refreshPfEsi = false;
        r.runDate = runDay;
        return r;
    }
    // The lines of a month of one location, its PF rows rebuilt from the salary lines at 12%.
    EcrLines rebuiltLines(const QDate& month, int at) const
    {
        auto ctx = context(month);
        ctx.pfPercent = 12;
        EcrRequest r = request();
        r.reportMonth = month;
        r.locations = {at};
        r.refreshPfEsi = true;
        return readEcrLines(ctx, r);
    }
    static QString read(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing>");
        return QString::fromLatin1(f.readAll());
    }
    QString folder() const { return paths::home() + QStringLiteral("ZORVFILES/") + monthTag(QDate(2024, 6, 1)) + QLatin1Char('/'); }
    // A file of June 2024 written on the run day, 14 December 2026.
    QString file(const char* prefix, const char* suffix = ".txt")
    {
        return folder() + QLatin1String(prefix) + company().code() + QStringLiteral("_141226") + QLatin1String(suffix);
    }

    const QDate runDay{2026, 12, 14};
    const QString ashaLine = QStringLiteral("100200300401#~#ASHA DSOUZA RAO#~#16801#~#12000#~#12000#~#12000#~#1440#~#1000#~#440#~#2#~#0");
    const QString raviLine = QStringLiteral("100200300402#~#RAVI KUMAR#~#20000#~#20000#~#15000#~#15000#~#2400#~#1250#~#1150#~#0#~#0");
    const QString meenaLine = QStringLiteral("100200300403#~#MEENA SHAH#~#10000#~#10000#~#0#~#0#~#1200#~#0#~#1200#~#0#~#0");
    const QString johnLine = QStringLiteral("100200300404#~#JOHN#~#17501#~#15000#~#15000#~#15000#~#1800#~#1250#~#550#~#0#~#0");
    // Sunil, settled in May, was paid 8,000 in June: his gross wages of June are those 8,000,
    // whenever June's file is made (0 would put his EPF wages above his gross).
    const QString sunilLine = QStringLiteral("100200300405#~#SUNIL#~#8000#~#8000#~#8000#~#8000#~#960#~#666#~#294#~#0#~#0");
};

TEST_P(EcrTest, MonthFileAndArrearFileWorkedByHand)
{
    const ReturnFileResult res = Generate_ECR_Text(context(), request());
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
    EXPECT_EQ(res.members, 5);
    EXPECT_EQ(res.arrears, 1);
    ASSERT_EQ(res.files, (QStringList{file("ECR_"), file("ECR__ARR_")}));
    // The ECR file's path alone; the arrear file's is not shown.
    EXPECT_EQ(res.message, QStringLiteral("Successfully Generated File : ") + file("ECR_"));
    EXPECT_EQ(read(file("ECR_")), QStringList({ashaLine, raviLine, meenaLine, johnLine, sunilLine}).join(QStringLiteral("\r\n")) +
                                      QStringLiteral("\r\n"));
    // John's own 15,000 fills the ceiling: his arrear has no pension or insurance wages; its
    // 2,500.50 of wages goes to the even rupee.
    EXPECT_EQ(read(file("ECR__ARR_")), QStringLiteral("100200300404#~#JOHN#~#2500#~#0#~#0#~#300#~#300#~#0\r\n"));
    // The files of a month hold names and wages: the month folder is its owner's alone.
    const QFileInfo dir(folder());
    EXPECT_EQ(dir.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther), QFile::Permissions());
    // Nothing but the two files is left in the folder.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_P(EcrTest, ASecondRunOfTheDayReplacesTheFilesAndLeavesNoStaleArrears)
{
    ASSERT_EQ(Generate_ECR_Text(context(), request()).outcome, ReturnFileResult::Outcome::Written);
    ASSERT_FALSE(read(file("ECR__ARR_")).isEmpty());
    // The arrears are taken back: the next run of the day has none, and its arrear file is empty.
    db().execute(QStringLiteral("UPDATE ATTS SET ON_AMT_PRV = 0 WHERE EMP_ID = ?"), {john});
    const ReturnFileResult res = Generate_ECR_Text(context(), request());
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written);
    EXPECT_EQ(res.arrears, 0);
    ASSERT_TRUE(QFile::exists(file("ECR__ARR_")));
    EXPECT_EQ(QFileInfo(file("ECR__ARR_")).size(), 0);
    const auto filesInFolder = [&] {
        const QStringList names = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
        return QSet<QString>(names.begin(), names.end());
    };
    EXPECT_EQ(filesInFolder(), (QSet<QString>{QFileInfo(file("ECR__ARR_")).fileName(), QFileInfo(file("ECR_")).fileName()}));
    // A run on the next day adds two files with the new date beside them.
    EcrRequest next = request();
    next.runDate = runDay.addDays(1);
    ASSERT_EQ(Generate_ECR_Text(context(), next).outcome, ReturnFileResult::Outcome::Written);
    EXPECT_EQ(filesInFolder(), (QSet<QString>{QFileInfo(file("ECR__ARR_")).fileName(),
                                              QStringLiteral("ECR__ARR_") + company().code() + QStringLiteral("_151226.txt"),
                                              QFileInfo(file("ECR_")).fileName(),
                                              QStringLiteral("ECR_") + company().code() + QStringLiteral("_151226.txt")}));
}

TEST_P(EcrTest, PickedAndAllottedLocations)
{
    EcrRequest r = request();
    r.locations = {mumbai};
    ReturnFileResult res = Generate_ECR_Text(context(), r);
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written);
    EXPECT_EQ(read(file("ECR_")), johnLine + QStringLiteral("\r\n"));

    auto puneUser = context();
    puneUser.userLocations = {pune};
    res = Generate_ECR_Text(puneUser, request());
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written);
    EXPECT_EQ(res.members, 4);
    EXPECT_FALSE(read(file("ECR_")).contains(QStringLiteral("JOHN")));
    // A picked location the user is not allotted gives no member: the file is written empty.
    res = Generate_ECR_Text(puneUser, r);
    EXPECT_EQ(res.outcome, ReturnFileResult::Outcome::Written);
    EXPECT_EQ(res.members, 0);
    EXPECT_EQ(read(file("ECR_")), QString());
}

// An empty selection is no error: the ECR file and the arrear file are written empty and the
// success message shown (the exempted establishment's file alike); the workbook form still
// finds no data.
TEST_P(EcrTest, MonthWithoutMembersWritesEmptyFiles)
{
    EcrRequest r = request();
    r.reportMonth = QDate(2024, 7, 1);
    ReturnFileResult res = Generate_ECR_Text(context(), r);
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
    EXPECT_EQ(res.members, 0);
    ASSERT_EQ(res.files.size(), 2);
    EXPECT_TRUE(res.message.startsWith(QStringLiteral("Successfully Generated File : "))) << res.message.toStdString();
    for (const QString& f : res.files) {
        ASSERT_TRUE(QFile::exists(f)) << f.toStdString();
        EXPECT_EQ(QFileInfo(f).size(), 0) << f.toStdString();
    }
    r.kind = EcrKind::Exempted;
    res = Generate_ECR_Text(context(), r);
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
    ASSERT_EQ(res.files.size(), 1);
    EXPECT_TRUE(QFileInfo(res.files.front()).fileName().startsWith(QStringLiteral("ECRexempt_")));
    EXPECT_EQ(QFileInfo(res.files.front()).size(), 0);
    r.kind = EcrKind::Unexempted;
    EXPECT_EQ(Generate_ECR_Excel(context(), r).outcome, ReturnFileResult::Outcome::NoData);
    EXPECT_FALSE(QFile::exists(file("ECR_", ".XLS")));
}

TEST_P(EcrTest, UserWithoutTheRightWritesNothing)
{
    auto clerk = context();
    clerk.userId = 77;
    clerk.userName = QStringLiteral("clerk");
    const ReturnFileResult res = Generate_ECR_Text(clerk, request());
    EXPECT_EQ(res.outcome, ReturnFileResult::Outcome::Refused);
    EXPECT_FALSE(QFile::exists(file("ECR_")));
    EXPECT_EQ(Generate_ECR_Excel(clerk, request()).outcome, ReturnFileResult::Outcome::Refused);
    EXPECT_EQ(Generate_ECR_Text(clerk, request(EcrKind::Exempted)).outcome, ReturnFileResult::Outcome::Refused);
    // The trust's E-Return right allows the exempted file alone.
    const QVariant found = db().scalar(QStringLiteral("SELECT ID FROM MENUMST WHERE MENU_NAME = ?"), {kEcrExemptMenuItem});
    const qint64 menu = found.isNull() ? db().insert(QStringLiteral("INSERT INTO MENUMST (CAPTION_NAME, MENU_NAME) VALUES (?, ?)"),
                                                     {QStringLiteral("E-Return"), kEcrExemptMenuItem})
                                       : found.toLongLong();
    db().execute(QStringLiteral("INSERT INTO USERPER (USER_ID, MENU_ID, PER_ADD, PER_EDIT, PER_DELETE, PER_PRINT) VALUES (?, ?, 1, 1, 1, 1)"),
                 {clerk.userId, menu});
    EXPECT_EQ(Generate_ECR_Text(clerk, request(EcrKind::Exempted)).outcome, ReturnFileResult::Outcome::Written);
    EXPECT_EQ(Generate_ECR_Text(clerk, request()).outcome, ReturnFileResult::Outcome::Refused);
}

TEST_P(EcrTest, ExemptedEstablishmentWritesOnlyThePensionShare)
{
    // Born 10 May 1960: joined in the month of the 58th birthday (696 months) is left out, a
    // month earlier (695) stays; without a date of birth, left out.
    Emp late{QStringLiteral("E008"), QStringLiteral("Late Joiner"), QStringLiteral("100200300408"), pune};
    late.dob = QDate(1960, 5, 10);
    late.doj = QDate(2018, 5, 1);
    const int lateId = employee(late);
    Emp early = late;
    early.code = QStringLiteral("E009");
    early.name = QStringLiteral("Early Joiner");
    early.doj = QDate(2018, 4, 30);
    const int earlyId = employee(early);
    Emp noDob{QStringLiteral("E010"), QStringLiteral("No Birth Date"), QStringLiteral("100200300410"), pune};
    noDob.dob = QDate();
    const int noDobId = employee(noDob);
    // Past 58: no pension wages, those before the pension-age rule kept for the insurance.
    for (int emp : {lateId, earlyId, noDobId})
        member(emp, june, 9000, 9000, 0, 1080, 0, {0, 0, 0, 0, 1080, 0, 0, -1, -1, 9000});

    EcrRequest r = request(EcrKind::Exempted);
    r.locations = {pune};
    const ReturnFileResult res = Generate_ECR_Text(context(), r);
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
    EXPECT_EQ(res.files, QStringList{file("ECRexempt_")});
    EXPECT_FALSE(QFile::exists(file("ECR__ARR_")));
    const QStringList lines = read(file("ECRexempt_")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The picked location does not narrow the file: John of Mumbai is written too.
    ASSERT_EQ(lines.size(), 6) << read(file("ECRexempt_")).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("100200300401#~#ASHA DSOUZA RAO#~#16801#~#12000#~#12000#~#12000#~#0#~#1000#~#0#~#2#~#0"));
    // Meena's "Exempt EDLI" is not read for an exempted establishment.
    EXPECT_EQ(lines[2], QStringLiteral("100200300403#~#MEENA SHAH#~#10000#~#10000#~#0#~#10000#~#0#~#0#~#0#~#0#~#0"));
    EXPECT_EQ(lines[3], QStringLiteral("100200300404#~#JOHN#~#17501#~#15000#~#15000#~#15000#~#0#~#1250#~#0#~#0#~#0"));
    EXPECT_EQ(lines[5], QStringLiteral("100200300408#~#EARLY JOINER#~#9000#~#9000#~#0#~#9000#~#0#~#0#~#0#~#0#~#0"));
    // They are left out without a word.
    EXPECT_TRUE(res.notes.filter(QStringLiteral("Left out")).isEmpty());
    for (const QString& line : lines) {
        const QStringList f = line.split(QStringLiteral("#~#"));
        ASSERT_EQ(f.size(), 11);
        EXPECT_EQ(f[6], QStringLiteral("0"));
        EXPECT_EQ(f[8], QStringLiteral("0"));
        EXPECT_EQ(f[10], QStringLiteral("0"));
    }
}

TEST_P(EcrTest, EdliWagesFollowTheCeilingOfEachDayAcrossAChange)
{
    // A wage ceiling that rises from 15,000 to 25,000 on 17 September 2026: 16 of 30 days at the
    // old, 14 at the new. 20,000 a month: 8,000 (capped) + 9,333.33 = 17,333, the pension wages
    // as the run stores them (EPS 8.33% = 1,443.87 -> 1,444); the insurance wages the same.
    test::overridePfCeilingChangeInSeptember2026();
    const QDate september(2026, 9, 1);
    const int emp = employee({QStringLiteral("E011"), QStringLiteral("Across"), QStringLiteral("100200300411"), pune});
    member(emp, september, 20000, 20000, 0, 2400, 0, {17333.33, 0, 1444, 0, 956, 0});
    EcrRequest r = request();
    r.reportMonth = september;
    const EcrLines lines = readEcrLines(context(september), r);
    ASSERT_EQ(lines.members.size(), 1u);
    EXPECT_EQ(lines.members[0].text(),
              QStringLiteral("100200300411#~#ACROSS#~#20000#~#20000#~#17333#~#17333#~#2400#~#1444#~#956#~#0#~#0"));
    // In June 2024 the ceiling is 15,000 for the whole month.
    const EcrLines juneLines = readEcrLines(context(), request());
    EXPECT_EQ(juneLines.members[1].edliWages, 15000);
}

// The months around the rise of the wage ceiling to 25,000 on 17 September 2026, settings 71 and
// 72 of 15,000 yielding to the law: the EPF and EPS wages and shares as the PF rows hold them,
// the insurance wages worked from the month's pension wages as stored under each day's ceiling. September's
// 18,266.67 and 19,666.67 are already capped over the month's days; capped a second time they
// would be 16,524 and 17,178.
TEST_P(EcrTest, WagesAroundTheRiseOfTheCeilingInSeptember2026)
{
    membersAroundTheRiseOf2026(mumbai);
    const struct {
        QDate month;
        const char* low;
        const char* mid;
        const char* high;
    } cases[] = {
        {august2026, "12000#~#12000#~#12000#~#12000#~#1440#~#1000#~#440", "22000#~#15000#~#15000#~#15000#~#1800#~#1250#~#550",
         "30000#~#15000#~#15000#~#15000#~#1800#~#1250#~#550"},
        {september2026, "12000#~#12000#~#12000#~#12000#~#1440#~#1000#~#440", "22000#~#18267#~#18267#~#18267#~#2192#~#1522#~#670",
         "30000#~#19667#~#19667#~#19667#~#2360#~#1638#~#722"},
        {october2026, "12000#~#12000#~#12000#~#12000#~#1440#~#1000#~#440", "22000#~#22000#~#22000#~#22000#~#2640#~#1833#~#807",
         "30000#~#25000#~#25000#~#25000#~#3000#~#2083#~#917"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        auto ctx = context(c.month);
        typedCeilingsOf2014(ctx);
        EcrRequest r = request();
        r.reportMonth = c.month;
        r.locations = {mumbai};
        const EcrLines lines = readEcrLines(ctx, r);
        ASSERT_EQ(lines.members.size(), 3u);
        EXPECT_EQ(lines.members[0].text(), QStringLiteral("100200300512#~#LOW PAID#~#%1#~#0#~#0").arg(QLatin1String(c.low)));
        EXPECT_EQ(lines.members[1].text(), QStringLiteral("100200300522#~#MID PAID#~#%1#~#0#~#0").arg(QLatin1String(c.mid)));
        EXPECT_EQ(lines.members[2].text(), QStringLiteral("100200300530#~#HIGH PAID#~#%1#~#0#~#0").arg(QLatin1String(c.high)));
        EXPECT_TRUE(lines.arrears.empty());
    }
}

// A leaver settled on the full and final sheet in July, paid 20 of 31 days of 45,000 (Basic
// 30,000 and HRA 15,000: 19,354.84 + 9,677.42 = 29,032.26), his PF on the 15,000 ceiling. A new
// company's heads are not ticked "Print on Full && Final": his gross wages are still what the
// settlement pays, reimbursements left out, whether the heads are ticked or not.
TEST_P(EcrTest, TheGrossWagesOfALeaverAreWhatTheSettlementPays)
{
    const QDate july(2024, 7, 1);
    Emp e{QStringLiteral("E030"), QStringLiteral("Manoj Shinde"), QStringLiteral("100200300430"), pune};
    e.left = e.settled = QDate(2024, 7, 20);
    const int manoj = employee(e);
    const int conveyance = head(QStringLiteral("Conveyance Reimbursement"), QStringLiteral("E"));
    db().execute(QStringLiteral("UPDATE EDPS SET REM = 1 WHERE ID = ?"), {conveyance});
    member(manoj, july, 19354.84, 15000, 0, 1800, 0, {15000, 0, 1250, 0, 550, 0});
    line(manoj, july, hra, 9677.42);
    line(manoj, july, conveyance, 1032.26);
    const QString expected = QStringLiteral("100200300430#~#MANOJ SHINDE#~#29032#~#15000#~#15000#~#15000#~#1800#~#1250#~#550#~#0#~#0");
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "heads ticked for the settlement" : "no head ticked for the settlement");
        db().execute(QStringLiteral("UPDATE EDPS SET FNF = ?"), {ticked ? 1 : 0});
        EcrRequest r = request();
        r.reportMonth = july;
        const EcrLines lines = readEcrLines(context(july), r);
        ASSERT_EQ(lines.members.size(), 1u);
        EXPECT_EQ(lines.members[0].text(), expected);
    }
    // A head printed on the settlement only (notice pay) is part of what it pays; one printed
    // on neither the slip nor the settlement is not.
    const int notice = head(QStringLiteral("Notice Pay"), QStringLiteral("E"), false, true);
    const int hidden = head(QStringLiteral("Hidden"), QStringLiteral("E"), false, false);
    line(manoj, july, notice, 1000);
    line(manoj, july, hidden, 500);
    EcrRequest r = request();
    r.reportMonth = july;
    EXPECT_EQ(ecrNumber(readEcrLines(context(july), r).members.at(0).gross), QStringLiteral("30032"));

    // Form 3A takes his month from the PF line and the PF record, not from the heads' flags: July
    // with 15,000 of wages, 15,000 of pension wages, 1,800, 550 and 1,250.
    auto year = context(july);
    year.settings.setText(Setting::PFCode, QStringLiteral("MHBAN0012345000"));
    Form3ARequest yearRequest;
    yearRequest.refreshPfEsi = false;
    const QStringList form3a = form3ALines(year, yearRequest);
    const auto july3a = std::find_if(form3a.cbegin(), form3a.cend(), [](const QString& l) {
        return l.contains(QStringLiteral("#~#072024#~#")) && l.contains(QStringLiteral("Manoj Shinde"));
    });
    ASSERT_NE(july3a, form3a.cend());
    EXPECT_EQ(july3a->split(QStringLiteral("#~#")).mid(5, 6),
              (QStringList{QStringLiteral("15000"), QStringLiteral("15000"), QStringLiteral("0"), QStringLiteral("1800"),
                           QStringLiteral("550"), QStringLiteral("1250")}));
}

TEST_P(EcrTest, TheMonthsPfRowsAreRebuiltFirst)
{
    // A member processed but without a PF_ESI row yet: the run builds it before reading.
    const int emp = employee({QStringLiteral("E012"), QStringLiteral("Fresh"), QStringLiteral("100200300412"), pune});
    db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)"), {emp, pf});
    month(emp, june);
    line(emp, june, basic, 10000);
    line(emp, june, pf, 1200, 0, 10000);
    auto ctx = context();
    ctx.pfPercent = 12;
    EcrRequest r = request();
    r.locations = {pune};
    r.refreshPfEsi = false;
    EXPECT_EQ(readEcrLines(ctx, r).members.size(), 4u);
    // A user of Mumbai rebuilds nothing of Pune.
    auto mumbaiUser = ctx;
    mumbaiUser.userLocations = {mumbai};
    EcrRequest mumbaiRun = request();
    mumbaiRun.refreshPfEsi = true;
    readEcrLines(mumbaiUser, mumbaiRun);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM PF_ESI, ATT WHERE PF_ESI.ATT_ID = ATT.ID AND ATT.EMP_ID = ?"), {emp}).toInt(), 0);
    r.refreshPfEsi = true;
    const EcrLines lines = readEcrLines(ctx, r);
    ASSERT_EQ(lines.members.size(), 5u);
    EXPECT_EQ(lines.members.back().text(),
              QStringLiteral("100200300412#~#FRESH#~#10000#~#10000#~#10000#~#10000#~#1200#~#833#~#367#~#0#~#0"));
}

TEST_P(EcrTest, WorkbooksHoldTheSameLinesAsTheFiles)
{
    const ReturnFileResult res = Generate_ECR_Excel(context(), request());
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
    ASSERT_EQ(res.files, (QStringList{file("ECR_", ".XLS"), file("ECR_ARR_", ".XLS")}));
    // The box names the arrear workbook, not the ECR workbook.
    EXPECT_EQ(res.message, QStringLiteral("Successfully Generated File : ") + file("ECR_ARR_", ".XLS"));
    const workbook::Workbook book = workbook::Workbook::open(file("ECR_", ".XLS"));
    const workbook::Sheet& s = book.sheets().at(0);
    EXPECT_EQ(s.text(1, 1), QStringLiteral("UAN"));
    EXPECT_EQ(s.lastRow(), 6);
    const QStringList expected{ashaLine, raviLine, meenaLine, johnLine, sunilLine};
    for (int row = 2; row <= 6; ++row) {
        QStringList cells;
        for (int c = 1; c <= 11; ++c)
            cells << s.text(row, c);
        EXPECT_EQ(cells.join(QStringLiteral("#~#")), expected[row - 2]) << row;
    }
    EXPECT_EQ(s.cell(2, 3).kind, workbook::CellKind::Number);
    const workbook::Workbook arrears = workbook::Workbook::open(file("ECR_ARR_", ".XLS"));
    const workbook::Sheet& a = arrears.sheets().at(0);
    EXPECT_EQ(a.lastRow(), 2);
    QStringList cells;
    for (int c = 1; c <= 8; ++c)
        cells << a.text(2, c);
    EXPECT_EQ(cells.join(QStringLiteral("#~#")), QStringLiteral("100200300404#~#JOHN#~#2500#~#0#~#0#~#300#~#300#~#0"));
}

// The published layout of the ECR (version 2.0): eleven fields a member line, eight an arrear
// line, joined by "#~#"; each figure cross-checked against the month's salary lines and PF record,
// and the employer's and pension shares against the EPF and EPS wages as the portal checks them.
void crossCheck(const db::Database& db, const QString& memberText, const QString& arrearText, const QDate& month)
{
    const QStringList members = memberText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : members) {
        const QStringList f = line.split(QStringLiteral("#~#"));
        ASSERT_EQ(f.size(), 11) << line.toStdString();
        const auto rec = db.row(
            QStringLiteral("SELECT ATT.LOP, PF_ESI.PF_BASIC_EMPLOYER, PF_ESI.PENSION_BASIC_EMPLOYER - PF_ESI.PENSION_BASIC_EMPLOYER_PRV, "
                           "PF_ESI.FPF_AMT - PF_ESI.FPF_AMT_PRV, PF_ESI.EPF_AMT - PF_ESI.EPF_AMT_PRV, "
                           "(SELECT SUM(ATTS.PAMOUNT - ATTS.PAMOUNT_PRV) FROM ATTS, EDPS WHERE ATTS.EDPS_ID = EDPS.ID "
                           "AND EDPS.EDPS IN ('PF', 'VPF') AND ATTS.EMP_ID = EMP.EMP_ID AND ATTS.MONTH = ATT.MONTH) "
                           "FROM EMP, ATT, PF_ESI WHERE ATT.EMP_ID = EMP.EMP_ID AND PF_ESI.ATT_ID = ATT.ID AND EMP.UAN_NO = ? "
                           "AND ATT.MONTH = ?"),
            {f[0], db::dateParam(month)});
        ASSERT_TRUE(rec) << line.toStdString();
        const auto whole = [](double v) { return QString::number(qint64(std::floor(v + 0.5))); };
        EXPECT_EQ(f[3], whole(rec->value(1).toDouble())) << line.toStdString();
        EXPECT_EQ(f[4], whole(rec->value(2).toDouble())) << line.toStdString();
        EXPECT_EQ(f[6], whole(rec->value(5).toDouble())) << line.toStdString();
        EXPECT_EQ(f[7], whole(rec->value(3).toDouble())) << line.toStdString();
        EXPECT_EQ(f[8], whole(rec->value(4).toDouble())) << line.toStdString();
        EXPECT_EQ(f[9], whole(rec->value(0).toDouble())) << line.toStdString();
        // What the portal checks: the employer's share with the pension share is 12% of the EPF
        // wages, the employee pays at least that, the pension share is 8.33% of the EPS wages.
        const double epf = f[3].toDouble(), eps = f[4].toDouble();
        if (f[7].toDouble() != 0) {
            EXPECT_EQ(f[7].toDouble(), std::floor(eps * 8.33 / 100 + 0.5)) << line.toStdString();
        }
        EXPECT_NEAR(f[7].toDouble() + f[8].toDouble(), epf * 12 / 100, 1) << line.toStdString();
        EXPECT_GE(f[6].toDouble() + 1, epf * 12 / 100) << line.toStdString();
        EXPECT_LE(f[5].toDouble(), 15000) << line.toStdString();
        EXPECT_LE(f[4].toDouble(), f[3].toDouble() + 0.5) << line.toStdString();
    }
    for (const QString& line : arrearText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        EXPECT_EQ(line.split(QStringLiteral("#~#")).size(), 8) << line.toStdString();
}

TEST_P(EcrTest, VoluntaryPfIsPartOfTheEmployeesShare)
{
    // Anil: 15,000 PF wages, 1,800 of PF and 3,000 of voluntary PF deducted.
    const int vpf = head(QStringLiteral("VPF"), QStringLiteral("D"));
    const int anil = employee({QStringLiteral("E020"), QStringLiteral("Anil"), QStringLiteral("100200300420"), pune});
    member(anil, june, 15000, 15000, 0, 1800, 0, {15000, 0, 1250, 0, 550, 0});
    line(anil, june, vpf, 3000);
    // John's voluntary PF has an arrear part of 100 as his PF has.
    line(john, june, vpf, 500, 100);

    const ReturnFileResult res = Generate_ECR_Text(context(), request());
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
    const QString text = read(file("ECR_"));
    EXPECT_TRUE(text.contains(QStringLiteral("100200300420#~#ANIL#~#15000#~#15000#~#15000#~#15000#~#4800#~#1250#~#550#~#0#~#0\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("100200300404#~#JOHN#~#17501#~#15000#~#15000#~#15000#~#2200#~#1250#~#550#~#0#~#0\r\n")))
        << text.toStdString();
    EXPECT_EQ(read(file("ECR__ARR_")), QStringLiteral("100200300404#~#JOHN#~#2500#~#0#~#0#~#400#~#300#~#0\r\n"));
    crossCheck(db(), text, read(file("ECR__ARR_")), june);

    // The workbook holds the same share.
    ASSERT_EQ(Generate_ECR_Excel(context(), request()).outcome, ReturnFileResult::Outcome::Written);
    const workbook::Sheet sheet = workbook::Workbook::open(file("ECR_", ".XLS")).sheets().at(0);
    bool found = false;
    for (int row = 2; row <= sheet.lastRow(); ++row)
        if (sheet.text(row, 1) == QLatin1String("100200300420")) {
            found = true;
            EXPECT_EQ(sheet.text(row, 7), QStringLiteral("4800"));
        }
    EXPECT_TRUE(found);
}

// The employer who keeps his share on the ceiling while the employee pays on the whole wage
// (setting 26 "N"): the EPF wages are the ceiling his share was worked on, so that the portal
// finds his share and the pension share to be 12% of them; the employee's larger share stands
// as remitted. With "Y" the employer pays on the whole wage and the EPF wages are the whole wage.
TEST_P(EcrTest, EmployerKeepingHisShareOnTheCeiling)
{
    const int emp = employee({QStringLiteral("E021"), QStringLiteral("Vikram"), QStringLiteral("100200300421"), mumbai});
    db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)"), {emp, pf});
    month(emp, june);
    line(emp, june, basic, 75000);
    line(emp, june, pf, 9000, 0, 75000);
    const struct {
        const char* setting;
        const char* line;
    } cases[] = {
        {"N", "100200300421#~#VIKRAM#~#75000#~#15000#~#15000#~#15000#~#9000#~#1250#~#550#~#0#~#0"},
        {"Y", "100200300421#~#VIKRAM#~#75000#~#75000#~#15000#~#15000#~#9000#~#1250#~#7750#~#0#~#0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        auto ctx = context();
        ctx.pfPercent = 12;
        ctx.settings.setText(Setting::EmployerPFContributionEmployeePFContributionYN, QLatin1String(c.setting));
        EcrRequest r = request();
        r.locations = {mumbai};
        r.refreshPfEsi = true;
        const ReturnFileResult res = Generate_ECR_Text(ctx, r);
        ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
        const QString text = read(file("ECR_"));
        EXPECT_TRUE(text.contains(QLatin1String(c.line) + QStringLiteral("\r\n"))) << text.toStdString();
        crossCheck(db(), text, read(file("ECR__ARR_")), june);
    }
}

// Arrears paid for arrear days carry the pension share of the month they belong to: January
// paid 10,903 of 13,000 (5 days' loss of pay), February pays the 5 days, 2,097, as arrears. The
// pension wage of January stays within the ceiling, so the arrear line has EPS wages 2,097,
// EPS 175 (8.33%) and the employer's 77 (12% = 252, less 175).
TEST_P(EcrTest, ArrearDaysCarryThePensionShareOfTheirMonth)
{
    db().execute(QStringLiteral("UPDATE EDPS SET PF = 1 WHERE ID = ?"), {basic});
    const int emp = employee({QStringLiteral("E022"), QStringLiteral("Farida"), QStringLiteral("100200300422"), pune});
    db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)"), {emp, pf});
    const QDate january(2025, 1, 1), february(2025, 2, 1);
    month(emp, january, 5);
    line(emp, january, basic, 10903);
    line(emp, january, pf, 1308, 0, 10903);
    month(emp, february);
    db().execute(QStringLiteral("UPDATE ATT SET AREAR = 5 WHERE EMP_ID = ? AND MONTH = ?"), {emp, db::dateParam(february)});
    line(emp, february, basic, 15097, 2097);
    line(emp, february, pf, 1812, 252, 15097, 2097);
    auto ctx = context(february);
    ctx.pfPercent = 12;
    EcrRequest r = request();
    r.reportMonth = february;
    r.refreshPfEsi = true;
    const EcrLines lines = readEcrLines(ctx, r);
    ASSERT_EQ(lines.members.size(), 1u);
    EXPECT_EQ(lines.members[0].text(),
              QStringLiteral("100200300422#~#FARIDA#~#15097#~#13000#~#13000#~#13000#~#1560#~#1083#~#477#~#0#~#0"));
    ASSERT_EQ(lines.arrears.size(), 1u);
    EXPECT_EQ(lines.arrears[0].text(), QStringLiteral("100200300422#~#FARIDA#~#2097#~#2097#~#2097#~#252#~#77#~#175"));
}

// The rebuild of the month's PF and ESI rows tells its problems as they come, before the file is
// written; the closing message is the path alone. A pension ceiling setting of 6,500 against the
// law's 15,000 is one such problem.
TEST_P(EcrTest, RebuildProblemsAreToldAsTheyComeNotInTheClosingMessage)
{
    const int emp = employee({QStringLiteral("E024"), QStringLiteral("Kiran"), QStringLiteral("100200300424"), pune});
    db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)"), {emp, pf});
    month(emp, june);
    line(emp, june, basic, 12000);
    line(emp, june, pf, 1440, 0, 12000);
    auto ctx = context();
    ctx.pfPercent = 12;
    ctx.settings.setText(Setting::MaximumPensionableAmount, QStringLiteral("6500"));
    QFile::remove(file("ECR_"));
    EcrRequest r = request();
    r.locations = {pune};
    r.refreshPfEsi = true;
    QStringList told;
    bool writtenWhenTold = false;
    r.rebuildTold = [&](const QString& problem) {
        told << problem;
        writtenWhenTold = writtenWhenTold || QFile::exists(file("ECR_"));
    };
    const ReturnFileResult res = Generate_ECR_Text(ctx, r);
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
    ASSERT_EQ(told.filter(QStringLiteral("6500")).size(), 1) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(writtenWhenTold);
    EXPECT_TRUE(res.notes.filter(QStringLiteral("6500")).isEmpty()) << res.notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(file("ECR_")));
}

// Three arrear days of April paid in May (Basic 12,000 and Special 2,400 a month: 1,440), the
// employee's PF charged on the whole 1,440 (173). April's own 14,400 leaves 600 under the ceiling:
// the employer pays on 600 (72, of which 50 to the pension), and the arrear line's EPF, pension and
// insurance wages are those 600, the wages the administration charges are due on.
TEST_P(EcrTest, ArrearLineCarriesTheEmployersWagesAndTheEmployeesWholeShare)
{
    db().execute(QStringLiteral("UPDATE EDPS SET PF = 1 WHERE ID = ?"), {basic});
    const int special = head(QStringLiteral("Special"), QStringLiteral("E"));
    db().execute(QStringLiteral("UPDATE EDPS SET PF = 1 WHERE ID = ?"), {special});
    const int emp = employee({QStringLiteral("E023"), QStringLiteral("Nikhil"), QStringLiteral("100200300423"), mumbai});
    db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)"), {emp, pf});
    const QDate april(2024, 4, 1), may(2024, 5, 1);
    month(emp, april);
    line(emp, april, basic, 12000);
    line(emp, april, special, 2400);
    line(emp, april, pf, 1728, 0, 14400);
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT_NEXT5 = PAMOUNT / 10, PAMOUNT_NEXT = PAMOUNT / 10 WHERE EMP_ID = ? AND MONTH = ? "
                                "AND EDPS_ID IN (?, ?)"),
                 {emp, april, basic, special});
    month(emp, may);
    db().execute(QStringLiteral("UPDATE ATT SET AREAR = 3 WHERE EMP_ID = ? AND MONTH = ?"), {emp, db::dateParam(may)});
    line(emp, may, basic, 13200, 1200);
    line(emp, may, special, 2640, 240);
    line(emp, may, pf, 1901, 173, 15840, 1440);
    const EcrLines lines = rebuiltLines(may, mumbai);
    ASSERT_EQ(lines.arrears.size(), 1u);
    EXPECT_EQ(lines.arrears[0].text(), QStringLiteral("100200300423#~#NIKHIL#~#600#~#600#~#600#~#173#~#22#~#50"));
}

// A member reaching 58 on 20 May: pension wages for the 19 days before the birthday,
// 15,000 x 19 / 31 = 9,194, pension share 766; the rest of the employer's 1,800 (1,034) goes to the
// PF account. The EPF and insurance wages stay whole.
TEST_P(EcrTest, MemberReachingFiftyEightHasPensionForTheDaysBefore)
{
    Emp e{QStringLiteral("E024"), QStringLiteral("Rekha"), QStringLiteral("100200300424"), pune};
    e.dob = QDate(1966, 5, 20);
    const int emp = employee(e);
    db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)"), {emp, pf});
    const QDate may(2024, 5, 1);
    month(emp, may);
    line(emp, may, basic, 15000);
    line(emp, may, pf, 1800, 0, 15000);
    const EcrLines lines = rebuiltLines(may, pune);
    ASSERT_EQ(lines.members.size(), 1u);
    EXPECT_EQ(lines.members[0].text(),
              QStringLiteral("100200300424#~#REKHA#~#15000#~#15000#~#9194#~#15000#~#1800#~#766#~#1034#~#0#~#0"));
}

// Members the portal would refuse or take wrongly: a blank UAN, one of 11 digits, one with
// separators, a name in Devanagari. Nothing is written until they are mended, unless the operator
// says to write the others; each is named with the field to mend.
TEST_P(EcrTest, MembersThePortalCannotTakeHoldTheFileBack)
{
    db().execute(QStringLiteral("UPDATE EMP SET UAN_NO = '' WHERE EMP_ID = ?"), {sunil});
    const int short11 = employee({QStringLiteral("E013"), QStringLiteral("Short Uan"), QStringLiteral("10020030041"), pune});
    const int dashes = employee({QStringLiteral("E014"), QStringLiteral("Dashed Uan"), QStringLiteral("1002-0030-0414"), pune});
    const int hindi = employee({QStringLiteral("E015"), QString::fromUtf8("\u0930\u093e\u092e \u0936\u0930\u094d\u092e\u093e"),
                                QStringLiteral("100200300415"), pune});
    // The line carries the print name: a blank one is not made up from the name, so the member
    // has no name to file (he is named to the operator by his name).
    const int noPrintName = employee({QStringLiteral("E016"), QStringLiteral("Print Less"), QStringLiteral("100200300416"), pune});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_NAMEP = '' WHERE EMP_ID = ?"), {noPrintName});
    for (int emp : {short11, dashes, hindi, noPrintName})
        member(emp, june, 9000, 9000, 0, 1080, 0, {9000, 0, 750, 0, 330, 0});
    const QStringList listed{QStringLiteral("E005 Sunil: UAN is blank"),
                             QStringLiteral("E013 Short Uan: UAN 10020030041 is not 12 digits"),
                             QStringLiteral("E014 Dashed Uan: UAN 1002-0030-0414 carries separators"),
                             QString::fromUtf8("E015 \u0930\u093e\u092e \u0936\u0930\u094d\u092e\u093e: Member name holds letters the portal cannot take"),
                             QStringLiteral("E016 Print Less: Member name is blank")};

    for (EcrKind kind : {EcrKind::Unexempted, EcrKind::Exempted}) {
        const ReturnFileResult held = Generate_ECR_Text(context(), request(kind));
        ASSERT_EQ(held.outcome, ReturnFileResult::Outcome::MembersToMend) << held.message.toStdString();
        for (const QString& l : listed)
            EXPECT_TRUE(held.message.contains(l)) << l.toStdString() << "\n" << held.message.toStdString();
        EXPECT_TRUE(held.files.isEmpty());
    }
    EXPECT_EQ(Generate_ECR_Excel(context(), request()).outcome, ReturnFileResult::Outcome::MembersToMend);
    EXPECT_FALSE(QFileInfo::exists(folder()) && !QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The operator says to write the others: the four sound members, and the box lists the rest.
    EcrRequest others = request();
    others.writeOthers = true;
    const ReturnFileResult res = Generate_ECR_Text(context(), others);
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
    EXPECT_EQ(res.members, 4);
    EXPECT_EQ(read(file("ECR_")), QStringList({ashaLine, raviLine, meenaLine, johnLine}).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    for (const QString& l : listed)
        EXPECT_TRUE(res.message.contains(l)) << l.toStdString();
    crossCheck(db(), read(file("ECR_")), read(file("ECR__ARR_")), june);

    // A location whose every member is faulty has nothing to write, whatever the answer.
    db().execute(QStringLiteral("UPDATE EMP SET UAN_NO = '10020030044' WHERE EMP_ID = ?"), {john});
    EcrRequest mumbaiOnly = others;
    mumbaiOnly.locations = {mumbai};
    const ReturnFileResult none = Generate_ECR_Text(context(), mumbaiOnly);
    EXPECT_EQ(none.outcome, ReturnFileResult::Outcome::Refused);
    EXPECT_TRUE(none.message.contains(QStringLiteral("E004 John: UAN 10020030044 is not 12 digits"))) << none.message.toStdString();
}

TEST(EcrText, UanAndNameFaults)
{
    const struct {
        const char* uan;
        const char* fault;
    } uans[] = {
        {"100200300401", ""},
        {" 100200300401 ", ""},
        {"", "UAN is blank"},
        {"   ", "UAN is blank"},
        {"10020030040", "UAN 10020030040 is not 12 digits"},
        {"1002003004011", "UAN 1002003004011 is not 12 digits"},
        {"1002 0030 0401", "UAN 1002 0030 0401 carries separators"},
        {"1002/0030/0401", "UAN 1002/0030/0401 carries separators"},
        {"UAN100200300", "UAN UAN100200300 is not 12 digits"},
    };
    for (const auto& c : uans)
        EXPECT_EQ(ecrUanFault(QLatin1String(c.uan)), QLatin1String(c.fault)) << c.uan;
    const struct {
        const char* name;
        const char* fault;
    } names[] = {
        {"Asha D'Souza-Rao", ""},
        {"Zo\u00eb Fernandes", ""},
        {"\u0930\u093e\u092e", "Member name holds letters the portal cannot take"},
        {"Ravi \u0930\u093e\u092e", "Member name holds letters the portal cannot take"},
        {"123", "Member name is blank"},
        {"", "Member name is blank"},
    };
    for (const auto& c : names)
        EXPECT_EQ(ecrNameFault(QString::fromUtf8(c.name)), QLatin1String(c.fault)) << c.name;
}

ZORV_INSTANTIATE_BACKENDS(EcrTest);

} // namespace
