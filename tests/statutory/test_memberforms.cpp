#include "foundation/context/settingnumbers.h"
#include "platform/paths/paths.h"
#include "statutory/ecr.h"
#include "statutory/form12a.h"
#include "statutory/form3a.h"
#include "statutory/memberforms.h"
#include "statutory/returnfiles.h"
#include "tests/statutory/statutoryfixture.h"
#include "tests/statutory/writtenfile.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::returns;

namespace {

TEST(MemberForms, ReasonCodesAndRelations)
{
    EXPECT_EQ(Return_Leaving_Reason_Code(QStringLiteral("DEATH IN SERVICE")), QStringLiteral("D"));
    EXPECT_EQ(Return_Leaving_Reason_Code(QStringLiteral("CESSATION")), QStringLiteral("C"));
    EXPECT_EQ(Return_Leaving_Reason_Code(QStringLiteral("Death in Service")), QString());
    EXPECT_EQ(Remove_Special_Characters(QStringLiteral("12, #FC_ Road/Pune-4 \"A\"")), QStringLiteral("12, FC Road/Pune-4 A"));
    const struct {
        const char* gender;
        const char* status;
        const char* relation;
    } cases[] = {{"F", "M", "H"}, {"F", "W", "H"}, {"F", "R", "H"}, {"F", "U", "F"}, {"F", "D", "F"},
                 {"F", "", "F"},  {"M", "M", "F"}, {"M", "U", "F"}, {"", "M", "F"}};
    for (const auto& c : cases)
        EXPECT_EQ(form5Relation(QLatin1String(c.gender), QLatin1String(c.status)), QLatin1String(c.relation)) << c.gender << c.status;
}

class MemberFormsTest : public test::StatutoryTest {
protected:
    payroll::PayrollContext ctx(const QDate& month = QDate(2024, 6, 1)) const
    {
        auto c = context(month);
        c.settings.setText(Setting::PFCode, QStringLiteral("MHBAN0012345000"));
        return c;
    }
    MemberFormRequest request() const
    {
        MemberFormRequest r;
        r.runDate = QDate(2026, 12, 14);
        return r;
    }
    // The year's Form 3A and June's Form 12A, from the rows as they stand.
    static Form3ARequest form3A()
    {
        Form3ARequest r;
        r.refreshPfEsi = false;
        r.runDate = QDate(2026, 12, 14);
        return r;
    }
    static Form12ARequest form12A()
    {
        Form12ARequest r;
        r.reportMonth = QDate(2024, 6, 1);
        r.refreshPfEsi = false;
        r.runDate = QDate(2026, 12, 14);
        return r;
    }
    int master(const QString& table, const QString& name)
    {
        return int(db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES (?, ?)"), {table, name}));
    }
    void set(int emp, const QString& assignments, const db::Params& values)
    {
        db::Params p = values;
        p << emp;
        db().execute(QStringLiteral("UPDATE EMP SET %1 WHERE EMP_ID = ?").arg(assignments), p);
    }
};

TEST_P(MemberFormsTest, Form5ListsTheMonthsJoinersWithTheirParticulars)
{
    const int clerk = master(QStringLiteral("DESIG"), QStringLiteral("Clerk"));
    const int city = master(QStringLiteral("CITY"), QStringLiteral("Pune"));
    const int bank = int(db().insert(QStringLiteral("INSERT INTO BANK (BANK_NAME, ADDRESS) VALUES ('State Bank', 'MG Road')"), {}));
    const int state = int(db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('Maharashtra')"), {}));
    db().execute(QStringLiteral("UPDATE LOCATION SET STATE = ? WHERE ID = ?"), {state, pune});
    const QDate start(2024, 6, 10);
    set(asha, QStringLiteral("PF_START_DATE = ?, PF_DATE = ?, DESIG = ?, MARITAL_STATUS = 'M', FATHER = 'Rao', PF_NO = '123', "
                             "BANK_NAME = ?, BANK_AC_NO = '00112233', CITY = ?, PIN_NO = '411004', PHONE = '9800000000', ADDRESS = ?"),
        {start, start, clerk, bank, city, QString(88, QLatin1Char('a')) + QStringLiteral("#_bb")});
    set(ravi, QStringLiteral("PF_START_DATE = ?, PF_DATE = ?, DESIG = ?, GENDER = 'M', MARITAL_STATUS = 'M', ADDRESS = '5 Hill Road'"),
        {start, start, clerk});
    set(meena, QStringLiteral("PF_START_DATE = ?, PF_DATE = ?, DESIG = ?, MARITAL_STATUS = 'U'"), {start, start, clerk});
    // Kiran starts in June without a PF line; John started in May; Sunil has no designation.
    set(kiran, QStringLiteral("PF_START_DATE = ?, PF_DATE = ?, DESIG = ?"), {start, start, clerk});
    set(john, QStringLiteral("PF_START_DATE = ?, PF_DATE = ?, DESIG = ?"), {QDate(2024, 5, 2), QDate(2024, 5, 2), clerk});
    set(sunil, QStringLiteral("PF_START_DATE = ?, PF_DATE = ?"), {start, start});

    const QStringList lines = form5Lines(ctx(), request());
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("MHBAN00123450000000123#~#ASHA D'SOUZA-RAO#~#Rao#~#01/01/1990#~#F#~#N#~#062024#~#10/06/2024#~#"
                                       "10/06/2024#~#00112233#~#MG Road#~#State Bank#~#") +
                            QString(85, QLatin1Char('a')) +
                            QStringLiteral("#~#aaabb#~#Pune#~#Pune#~#Maharashtra#~#411004#~#N#~#0#~#9800000000#~#H#~#M"));
    // Same date of joining: in order of name. Meena unmarried: father; Ravi: father.
    const QStringList m = lines[1].split(QStringLiteral("#~#"));
    ASSERT_EQ(m.size(), 23);
    EXPECT_EQ(m[1], QStringLiteral("MEENA SHAH"));
    EXPECT_EQ(m[13], QString());
    EXPECT_EQ(m[21], QStringLiteral("F"));
    EXPECT_EQ(lines[2].split(QStringLiteral("#~#"))[12], QStringLiteral("5 Hill Road"));

    // A missing date refuses the whole file, naming the member; nothing is written.
    set(meena, QStringLiteral("DOB = NULL"), {});
    const ReturnFileResult res = FORM5(ctx(), request());
    EXPECT_EQ(res.outcome, ReturnFileResult::Outcome::Refused);
    EXPECT_TRUE(res.message.contains(QStringLiteral("E003 Meena Shah (date of birth)"))) << res.message.toStdString();
    EXPECT_FALSE(QFile::exists(paths::home() + QStringLiteral("ZORVFILES/") + monthTag(QDate(2024, 6, 1)) + QStringLiteral("/FORM5_") + companyFileCode(company().code()) +
                               QStringLiteral("_141226.txt")));

    // Picked locations: Mumbai has no joiner, and the file is written empty.
    MemberFormRequest mumbaiOnly = request();
    mumbaiOnly.locations = {mumbai};
    EXPECT_TRUE(test::writtenFileText(FORM5(ctx(), mumbaiOnly), 0).isEmpty());
}

TEST_P(MemberFormsTest, Form10ListsLastMonthsLeaversWhoWereMembers)
{
    const int clerk = master(QStringLiteral("DESIG"), QStringLiteral("Clerk"));
    const QDate may(2024, 5, 1);
    const auto leaver = [&](const char* code, const char* name, const QDate& dor, const char* reason, bool desig, bool pfInMay) {
        Emp e{QLatin1String(code), QLatin1String(name), QStringLiteral("1"), pune};
        e.left = dor;
        const int id = employee(e);
        set(id, QStringLiteral("REASON_FOR_LEAVING = ?, FATHER = 'Father', PF_NO = '77', DESIG = ?"),
            {QLatin1String(reason), desig ? clerk : 0});
        if (pfInMay)
            member(id, may, 9000, 9000, 0, 1080, 0, {9000, 0, 749.7, 0, 330.3, 0});
        return id;
    };
    const int leela = leaver("L1", "Leela", QDate(2024, 5, 20), "DEATH IN SERVICE", true, true);
    leaver("L2", "Anil", QDate(2024, 5, 20), "Death in Service", true, true);
    leaver("L3", "Bina", QDate(2024, 5, 10), "CESSATION", true, false);
    leaver("L4", "Chetan", QDate(2024, 5, 12), "CESSATION", false, true);
    leaver("L5", "Dev", QDate(2024, 6, 2), "CESSATION", true, true);

    const ReturnFileResult res = FORM10(ctx(), request());
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
    EXPECT_EQ(res.members, 2);
    QFile f(res.files.value(0));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(f.readAll()),
              QStringLiteral("MHBAN00123450000000077#~#ANIL#~#062024#~#01/01/1990#~#F#~#20/05/2024#~#20/05/2024#~##~#Father\r\n"
                             "MHBAN00123450000000077#~#LEELA#~#062024#~#01/01/1990#~#F#~#20/05/2024#~#20/05/2024#~#D#~#Father\r\n"));
    EXPECT_TRUE(res.files.value(0).endsWith(QStringLiteral("/FORM10_") + companyFileCode(company().code()) + QStringLiteral("_141226.txt")));

    // A leaver without a date of birth keeps his line, its fourth field empty.
    set(leela, QStringLiteral("DOB = NULL"), {});
    EXPECT_EQ(test::writtenFileText(FORM10(ctx(), request()), 2),
              QStringLiteral("MHBAN00123450000000077#~#ANIL#~#062024#~#01/01/1990#~#F#~#20/05/2024#~#20/05/2024#~##~#Father\r\n"
                             "MHBAN00123450000000077#~#LEELA#~#062024#~##~#F#~#20/05/2024#~#20/05/2024#~#D#~#Father\r\n"));
    // The name field is the print name alone, as stored: a blank one is not replaced by the name.
    set(leela, QStringLiteral("EMP_NAMEP = ' '"), {});
    EXPECT_EQ(test::writtenFileText(FORM10(ctx(), request()), 2),
              QStringLiteral("MHBAN00123450000000077#~#ANIL#~#062024#~#01/01/1990#~#F#~#20/05/2024#~#20/05/2024#~##~#Father\r\n"
                             "MHBAN00123450000000077#~# #~#062024#~##~#F#~#20/05/2024#~#20/05/2024#~#D#~#Father\r\n"));

    // Another user's locations hide them.
    auto mumbaiUser = ctx();
    mumbaiUser.userLocations = {mumbai};
    EXPECT_TRUE(test::writtenFileText(FORM10(mumbaiUser, request()), 0).isEmpty());

    // April without a previous company-year: the user is told to name one, then March is read
    // from this year's database, which lists a March leaver only where it holds his March month.
    leaver("L6", "Esha", QDate(2024, 3, 15), "RETIREMENT", true, false);
    member(leaver("L7", "Farid", QDate(2024, 3, 28), "RETIREMENT", true, false), QDate(2024, 3, 1), 9000, 9000, 0, 1080, 0,
           {9000, 0, 749.7, 0, 330.3, 0});
    QStringList told;
    MemberFormRequest inApril = request();
    const QString aprilPath = returnFilePath(ctx(QDate(2024, 4, 1)), QStringLiteral("FORM10_"), companyFileCode(company().code()),
                                             inApril.runDate);
    inApril.tell = [&](const QString& text) {
        EXPECT_FALSE(QFile::exists(aprilPath)) << "told after the file was written";
        told << text;
    };
    const ReturnFileResult april = FORM10(ctx(QDate(2024, 4, 1)), inApril);
    EXPECT_EQ(april.files.value(0), aprilPath);
    EXPECT_EQ(told, QStringList{QStringLiteral("Please Define Previous Year Database Code In Controls Then Try To Print This Report...")});
    EXPECT_EQ(test::writtenFileText(april, 1),
              QStringLiteral("MHBAN00123450000000077#~#FARID#~#042024#~#01/01/1990#~#F#~#28/03/2024#~#28/03/2024#~#R#~#Father\r\n"));
    // In any other month nothing is told.
    told.clear();
    EXPECT_EQ(FORM10(ctx(), inApril).outcome, ReturnFileResult::Outcome::Written);
    EXPECT_TRUE(told.isEmpty());
}

// Form 5 and Form 10 write every member selected and ask nothing, whatever his name or his
// father's or husband's name holds.
TEST_P(MemberFormsTest, EveryMemberIsWrittenWhateverHisName)
{
    const int clerk = master(QStringLiteral("DESIG"), QStringLiteral("Clerk"));
    const QDate start(2024, 6, 10);
    const QString ramesh = QStringLiteral("\u0930\u092e\u0947\u0936 \u092a\u093e\u091f\u0940\u0932");   // रमेश पाटील
    const QString suresh = QStringLiteral("\u0938\u0941\u0930\u0947\u0936");                               // सुरेश
    for (int emp : {asha, ravi, meena})
        set(emp, QStringLiteral("PF_START_DATE = ?, PF_DATE = ?, DESIG = ?, FATHER = 'Rao'"), {start, start, clerk});
    set(ravi, QStringLiteral("EMP_NAME = ?, EMP_NAMEP = ?"), {ramesh, ramesh});
    set(meena, QStringLiteral("FATHER = ?"), {suresh});

    ReturnFileResult res = FORM5(ctx(), request());
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
    EXPECT_EQ(res.members, 3);
    EXPECT_EQ(res.message, successText(res.files.value(0)));
    EXPECT_EQ(form5Lines(ctx(), request()).size(), 3);

    Emp e{QStringLiteral("L1"), ramesh, QStringLiteral("1"), pune};
    e.left = QDate(2024, 5, 20);
    const int leaver = employee(e);
    set(leaver, QStringLiteral("DESIG = ?"), {clerk});
    member(leaver, QDate(2024, 5, 1), 9000, 9000, 0, 1080, 0, {9000, 0, 749.7, 0, 330.3, 0});
    res = FORM10(ctx(), request());
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
    EXPECT_EQ(res.members, 1);
}

TEST_P(MemberFormsTest, EveryPfReturnFileOfACompanyCarriesTheSameShortName)
{
    // June's joiners for Form 5.
    const int clerk = master(QStringLiteral("DESIG"), QStringLiteral("Clerk"));
    for (int id : {asha, ravi, meena})
        set(id, QStringLiteral("PF_START_DATE = ?, PF_DATE = ?, DESIG = ?, FATHER = 'F'"), {QDate(2024, 6, 10), QDate(2024, 6, 10), clerk});
    db().execute(QStringLiteral("UPDATE EMP SET UAN_NO = '100200300405' WHERE EMP_ID = ?"), {sunil});
    for (const char* code : {"SAH1", "sa-h_2"}) {
        SCOPED_TRACE(code);
        auto c = ctx();
        c.settings.setText(Setting::PFPercent, QStringLiteral("12"));
        c.companyCode = QLatin1String(code);
        const QString tail = QLatin1String(code) + QStringLiteral("_141226.txt");

        EcrRequest ecr;
        ecr.reportMonth = QDate(2024, 6, 1);
        ecr.refreshPfEsi = false;
        ecr.runDate = QDate(2026, 12, 14);
        const ReturnFileResult e = Generate_ECR_Text(c, ecr);
        ASSERT_EQ(e.outcome, ReturnFileResult::Outcome::Written) << e.message.toStdString();
        ASSERT_TRUE(e.files.value(0).endsWith(QStringLiteral("/ECR_") + tail)) << e.files.value(0).toStdString();

        const struct {
            const char* prefix;
            ReturnFileResult res;
        } files[] = {{"FORM3A_", FORM3A(c, form3A())}, {"FORM5_", FORM5(c, request())}, {"FORM12A_", FORM12A(c, form12A())}};
        for (const auto& f : files) {
            ASSERT_EQ(f.res.outcome, ReturnFileResult::Outcome::Written) << f.prefix << " " << f.res.message.toStdString();
            EXPECT_EQ(f.res.files, QStringList{QFileInfo(e.files.value(0)).path() + QLatin1Char('/') + QLatin1String(f.prefix) + tail});
        }
    }
}

// A new company has no establishment code until one is entered: a file whose lines would begin
// with a blank code is refused, naming where the code is kept, and nothing is written. The one
// picked location's own code stands in for the setting.
TEST_P(MemberFormsTest, PfReturnFilesWithoutAnEstablishmentCodeSayWhereToSetIt)
{
    const int clerk = master(QStringLiteral("DESIG"), QStringLiteral("Clerk"));
    set(asha, QStringLiteral("PF_START_DATE = ?, PF_DATE = ?, DESIG = ?, PF_NO = '123'"), {QDate(2024, 6, 10), QDate(2024, 6, 10), clerk});
    auto blank = ctx();
    blank.settings.setText(Setting::PFCode, QStringLiteral("  "));
    blank.settings.setText(Setting::PFPercent, QStringLiteral("12"));
    const auto refusal = [](const std::function<ReturnFileResult()>& run) {
        try {
            const ReturnFileResult res = run();
            EXPECT_NE(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
            EXPECT_TRUE(res.files.isEmpty());
            return res.message;
        } catch (const ReturnsError& e) {
            return e.text();
        }
    };
    const struct {
        const char* form;
        const char* prefix;
        std::function<ReturnFileResult()> run;
    } files[] = {{"Form 3A", "FORM3A_", [&] { return FORM3A(blank, form3A()); }},
                 {"Form 5", "FORM5_", [&] { return FORM5(blank, request()); }},
                 {"Form 12A", "FORM12A_", [&] { return FORM12A(blank, form12A()); }}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.form);
        const QString message = refusal(f.run);
        EXPECT_TRUE(message.startsWith(QStringLiteral("The setting \"PF Code\" is empty, so ") + QLatin1String(f.form)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Utility > Controls (PF Module)"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("\"PF No.\" in the location master"))) << message.toStdString();
        EXPECT_FALSE(QFile::exists(paths::home() + QStringLiteral("ZORVFILES/") + monthTag(QDate(2024, 6, 1)) + QLatin1Char('/') + QLatin1String(f.prefix) +
                                   companyFileCode(company().code()) + QStringLiteral("_141226.txt")));
    }
    // A month without leavers needs no code: its file is written empty.
    const ReturnFileResult none = FORM10(blank, request());
    EXPECT_EQ(none.outcome, ReturnFileResult::Outcome::Written) << none.message.toStdString();
    EXPECT_EQ(none.members, 0);

    db().execute(QStringLiteral("UPDATE LOCATION SET LOCATION_PF_NO = 'PUPUN0054321000' WHERE ID = ?"), {pune});
    MemberFormRequest puneOnly = request();
    puneOnly.locations = {pune};
    const ReturnFileResult res = FORM5(blank, puneOnly);
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
    EXPECT_TRUE(form5Lines(blank, puneOnly).value(0).startsWith(QStringLiteral("PUPUN00543210000000123#~#ASHA")));
}

// The PF number of the master may hold the whole member id, establishment code and all: it is
// written as it is, never with the code a second time.
TEST(MemberForms, MemberNumberCarriesTheEstablishmentCodeOnce)
{
    const QString code = QStringLiteral("MHBAN0012345000");
    EXPECT_EQ(memberNumber(code, QStringLiteral("123")), QStringLiteral("MHBAN00123450000000123"));
    EXPECT_EQ(memberNumber(code, QStringLiteral("MHBAN00123450000000123")), QStringLiteral("MHBAN00123450000000123"));
    EXPECT_EQ(memberNumber(code, QStringLiteral(" mhban00123450000000123 ")), QStringLiteral("mhban00123450000000123"));
    EXPECT_EQ(memberNumber(code, QStringLiteral("A/123")), QStringLiteral("MHBAN0012345000A/123"));
}

ZORV_INSTANTIATE_BACKENDS(MemberFormsTest);

} // namespace
