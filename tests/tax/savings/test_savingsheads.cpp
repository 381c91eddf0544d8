#include "savingsfixture.h"

using namespace zorv;
using namespace zorv::test;
using namespace zorv::tax::savings;

namespace {

class SavingsHeadsTest : public SavingsFixture {
protected:
    HeadResult save(const QString& name, const QString& section, const QString& limit = {}, const QString& srno = {},
                    const QString& linked = {}, int id = 0, int fyId = kFy26)
    {
        HeadEntry e;
        e.id = id;
        e.name = name;
        e.section = section;
        e.maxLimit = limit;
        e.srno = srno;
        e.linkedHead = linked;
        e.remark = QStringLiteral(" On the portal ");
        return saveHead(db(), fyId, e);
    }
};

TEST_P(SavingsHeadsTest, RefusalsWriteNothingAndNameTheProblem)
{
    investHead(kFy26, QStringLiteral("PPF"), QStringLiteral("80C"));
    struct Case {
        QString name, section, limit, srno, linked, message;
    };
    const Case cases[] = {
        {"  ", "80C", "", "", "", "Invest Head Can't BE Blank..."},
        {"LIC", "", "", "", "", "Section Can't Be Blank..."},
        {"LIC", "80Z", "", "", "", "Section: \"80Z\" is not a section of the list..."},
        {"ppf", "80C", "", "", "", "Duplicate Head..."},
        {" PPF ", "80C", "", "", "", "Duplicate Head..."},
        {"LIC", "80C", "1000000000", "", "", "Maximum Limit can't be above 999999999.99..."},
        {"LIC", "80C", "99999999999999999999", "", "", "Maximum Limit can't be above 999999999.99..."},
        {"LIC", "80C", "", "1,000,000,000", "", "Sequence Serial No. can't be above 999999999.99..."},
    };
    for (const Case& c : cases) {
        const HeadResult r = save(c.name, c.section, c.limit, c.srno, c.linked);
        EXPECT_FALSE(r.ok) << c.name.toStdString();
        EXPECT_TRUE(r.message.contains(c.message)) << r.message.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INVESTH")), 1);
}

TEST_P(SavingsHeadsTest, SavedHeadKeepsItsValuesAndYear)
{
    const HeadResult r = save(QStringLiteral(" Mediclaim "), QStringLiteral("80d to 80u"), QStringLiteral("25,000"), QStringLiteral("0"), QStringLiteral("PF"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const auto h = readHead(db(), kFy26, r.id);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->name, QStringLiteral("Mediclaim"));
    EXPECT_EQ(h->section, QStringLiteral("80D To 80U"));
    EXPECT_DOUBLE_EQ(h->maxLimit, 25000);
    EXPECT_EQ(h->srno, 99);                     // a blank or 0 sequence comes after the numbered ones
    EXPECT_EQ(h->edpsId, pf);
    EXPECT_EQ(h->edpsName, QStringLiteral("PF"));
    EXPECT_EQ(h->remark, QStringLiteral(" On the portal "));   // stored as typed
    EXPECT_FALSE(readHead(db(), kFy25, r.id));  // not a head of the other year

    // The same name in another year is no duplicate; a change keeps its own name.
    EXPECT_TRUE(save(QStringLiteral("Mediclaim"), QStringLiteral("80D To 80U"), {}, {}, {}, 0, kFy25).ok);
    const HeadResult changed = save(QStringLiteral("Mediclaim"), QStringLiteral("80D To 80U"), QStringLiteral("50000"), QStringLiteral("5"), {}, r.id);
    ASSERT_TRUE(changed.ok) << changed.message.toStdString();
    EXPECT_EQ(changed.id, r.id);
    EXPECT_EQ(readHead(db(), kFy26, r.id)->srno, 5);
    EXPECT_EQ(readHead(db(), kFy26, r.id)->edpsId, 0);
    EXPECT_EQ(readHeads(db(), kFy26).size(), 1u);
    EXPECT_EQ(readHeads(db(), kFy25).size(), 1u);

    // Each box stores the number its text begins with: a negative limit and a sequence past any list
    // as typed, a text without a number as 0 (a sequence then 99); "-0" is no sequence.
    const struct {
        const char* limit;
        const char* srno;
        double storedLimit;
        int storedSrno;
    } typed[] = {{"-1,50,000", "12000", -150000, 12000}, {"-0.5", "-3", -0.5, -3}, {"100", "-0", 100, 99}, {"", "7.6", 0, 8},
                 {"12abc", "2 nd", 12, 2}, {"abc", "x", 0, 99}, {"1,50,000", "3,5", 150000, 3}};
    for (const auto& t : typed) {
        const HeadResult h = save(QStringLiteral("Mediclaim"), QStringLiteral("80D To 80U"), QLatin1String(t.limit), QLatin1String(t.srno), {}, r.id);
        ASSERT_TRUE(h.ok) << t.limit << " " << h.message.toStdString();
        EXPECT_DOUBLE_EQ(readHead(db(), kFy26, r.id)->maxLimit, t.storedLimit) << t.limit;
        EXPECT_EQ(readHead(db(), kFy26, r.id)->srno, t.storedSrno) << t.srno;
    }

    // A linked name that no salary head of the section's kind has is saved without a link.
    const struct {
        const char* name;
        const char* section;
        const char* linked;
        bool linkedToPf;
    } links[] = {{"LIC", "80C", "PF", true}, {"NSC", "80C", "No Such Head", false}, {"ELSS", "80C", "Basic", false},
                 {"Conveyance", "Section-10", "PF", false}};
    for (const auto& c : links) {
        const HeadResult h = save(QLatin1String(c.name), QLatin1String(c.section), {}, {}, QLatin1String(c.linked));
        ASSERT_TRUE(h.ok) << c.name << ": " << h.message.toStdString();
        EXPECT_EQ(readHead(db(), kFy26, h.id)->edpsId, c.linkedToPf ? pf : 0) << c.name;
    }
}

TEST_P(SavingsHeadsTest, LinkableHeadsFollowTheSection)
{
    EXPECT_EQ(linkableSalaryHeads(db(), QStringLiteral("80C")), (QStringList{QStringLiteral("PF"), QStringLiteral("Professional Tax"), QStringLiteral("TDS")}));
    EXPECT_TRUE(linkableSalaryHeads(db(), QStringLiteral("Section-10")).contains(QStringLiteral("HRA")));
    EXPECT_FALSE(linkableSalaryHeads(db(), QStringLiteral("Section-10")).contains(QStringLiteral("PF")));
    EXPECT_EQ(linkedHeadCaption(QStringLiteral("Section-10")), QStringLiteral("Earning Head For Exemption"));
}

TEST_P(SavingsHeadsTest, DeletingReservedOrUsedHeadsIsRefused)
{
    const int used = investHead(kFy26, QStringLiteral("PPF"), QStringLiteral("80C"));
    const int reserved = investHead(kFy26, QStringLiteral("Deduction Previous Employer"), QStringLiteral("80C"));
    const int free = investHead(kFy26, QStringLiteral("NSC"), QStringLiteral("80C"));
    db().exec(QStringLiteral("UPDATE INVESTH SET RESERVE = 1 WHERE ID = ?"), {reserved});
    db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT) VALUES (?, 1, ?, 0)"), {kFy25, used});

    EXPECT_EQ(deleteHead(db(), kFy26, used).message, QStringLiteral("Transaction Found In Table : SAVING"));
    EXPECT_EQ(deleteHead(db(), kFy26, reserved).message, QStringLiteral("This Is Reserve Head..."));
    EXPECT_EQ(deleteHead(db(), kFy25, free).message, QStringLiteral("Record Not found..."));
    EXPECT_TRUE(deleteHead(db(), kFy26, free).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INVESTH")), 2);

    // A head that a declaration uses is refused for that first, reserved or not, and whatever
    // year is open.
    db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT) VALUES (?, 1, ?, 0)"), {kFy26, reserved});
    EXPECT_EQ(deleteRefusal(db(), kFy26, reserved), QStringLiteral("Transaction Found In Table : SAVING"));
    EXPECT_EQ(deleteRefusal(db(), kFy25, used), QStringLiteral("Transaction Found In Table : SAVING"));
    EXPECT_EQ(deleteRefusal(db(), kFy26, free), QStringLiteral("Record Not found..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INVESTH")), 2);
}

ZORV_INSTANTIATE_BACKENDS(SavingsHeadsTest);

} // namespace
