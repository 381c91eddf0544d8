/*
 * Runs the master-list helpers (value check, in-use check, rename, duplicate check, name-to-id
 * lookup) against tables in a test database, once per instantiated backend. The fixture creates
 * the core tables, points the shared context at that database and seeds ALLMST, where TABLE_NAME
 * says which list a row belongs to. A test then queues answers on a MessageRecorder, calls a
 * helper and checks three things: the return value, the box text and the rows left behind. Answers
 * must be queued before the call that asks for them. The text asker and the context outlive a
 * single test, so TearDown clears both.
 */
#include "coretables.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "tests/support/scriptedui.h"
#include "foundation/common/messages.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QLineEdit>

using namespace zorv;

namespace {

class MasterHelpersTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so this one has to stop
        // by itself before it touches db().
        if (IsSkipped())
            return;
        test::createCoreTables(db());
        // The reset must come before the assignment; the other way round it would wipe the company
        // database just set.
        ctx().reset();
        ctx().gCompanyDb = db();
        db().execute("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('CITY', 'Pune')");
        db().execute("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DEPT', 'Mumbai')");
        // The same HOD row goes in twice on purpose: RenameMasterValue needs two equal values to
        // show that only one of them changes.
        db().execute("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('HOD', 'R Rao')");
        db().execute("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('HOD', 'R Rao')");
    }
    void TearDown() override
    {
        // RenameMasterValue installs a lambda that holds references to its locals. Those are gone
        // once the test body returns, so the asker must not stay installed.
        setTextAsker({});
        ctx().reset();
        BackendTest::TearDown();
    }
    // Expects a statement that yields one number. A NULL or non-numeric result reads as 0, which
    // is what toInt gives when it cannot convert.
    int count(const char* sql) { return db().scalar(QString::fromLatin1(sql)).toInt(); }
};

TEST_P(MasterHelpersTest, CheckMasterValue)
{
    MessageRecorder rec;
    // A value of blanks only is accepted without a question, like one already in the list; the
    // empty recorder below covers both calls.
    EXPECT_TRUE(Check_Master_Value(db(), "CITY", "  ", "City"));
    EXPECT_TRUE(Check_Master_Value(db(), "CITY", "Pune", "City"));
    EXPECT_TRUE(rec.entries().empty());

    // Mumbai is seeded under DEPT, so the search has to filter on TABLE_NAME to miss it here.
    // Declining leaves CITY with its single row, Pune.
    rec.answer(false);
    EXPECT_FALSE(Check_Master_Value(db(), "CITY", "Mumbai", "City")); // present only in another list
    ASSERT_EQ(rec.entries().size(), 1u);
    EXPECT_EQ(rec.last(), QStringLiteral("City Not Found in Master File....\nAre You Sure To Create New Record As...\nMumbai"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CITY'"), 1);

    rec.answer(true);
    EXPECT_TRUE(Check_Master_Value(db(), "CITY", "Mumbai", "City"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CITY' AND FIELD_NAME = 'Mumbai'"), 1);
}

// Answers each question as Enter would on the box: with the button the question makes default.
class EnterAnswers : public MessageRecorder {
public:
    // The base call is made for the entry it records; its answer is dropped and the default
    // button's is returned instead.
    bool ask(Kind kind, const QString& title, const QString& text, bool defaultYes) override
    {
        MessageRecorder::ask(kind, title, text, defaultYes);
        return defaultYes;
    }
};

// Enter on "Are You Sure To Create New Record As..." declines: No is the default button, and
// nothing is added.
TEST_P(MasterHelpersTest, EnterOnTheCreateQuestionDeclines)
{
    EnterAnswers enter;
    // DEPT already holds a value and DESIG holds none, so the question is tried on a filled and on
    // an empty list.
    for (const char* list : {"DEPT", "DESIG"}) {
        EXPECT_FALSE(Check_Master_Value(db(), list, "Stores", "Department")) << list;
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = ? AND FIELD_NAME = 'Stores'", {list}).toInt(), 0)
            << list;
    }
    // One entry per list: declining brings up no second box.
    EXPECT_EQ(enter.entries().size(), 2u);
}

TEST_P(MasterHelpersTest, CheckMasterUsed)
{
    db().execute("INSERT INTO EMPS (EMP_ID, EDPS_ID) VALUES (7, 3)");
    db().execute("INSERT INTO ATT (EMP_ID) VALUES (7)");
    db().execute("INSERT INTO ATTS (EMP_ID, EDPS_ID) VALUES (8, 4)");
    db().execute("INSERT INTO EMP (EMP_CODE, DEPT) VALUES ('E1', 2)");
    MessageRecorder rec;
    // An empty message means that no box was shown. Employee 7 is in both EMPS and ATT, and the
    // box names EMPS. COST_CENTER returns false just as an unused id does; only the box tells the
    // two apart.
    struct Case {
        const char* category;
        qint64 id;
        bool used;
        const char* message;
    } cases[] = {
        {"EMP", 7, true, "Transaction Found In Table : EMPS"},
        {"EDPS", 4, true, "Transaction Found In Table : ATTS"},
        {"EDPS", 5, false, ""},
        {"DEPT", 2, true, "Transaction Found In Table : EMP"},
        {"CITY", 2, false, ""},
        {"COST_CENTER", 2, false, "Failed to validate transaction..."},
    };
    for (const Case& c : cases) {
        rec.clear();
        EXPECT_EQ(Check_Master_Used(db(), c.category, c.id), c.used) << c.category;
        EXPECT_EQ(rec.last(), QString::fromLatin1(c.message)) << c.category;
    }

    // Without a database handed over: the company of the installed desktop's session.
    test::ScriptedUiServices ui;
    auto session = std::make_shared<Session>();
    session->payroll.db = db();
    ui.sessions().publish(session);
    rec.clear();
    EXPECT_TRUE(Check_Master_Used("EMP", 7));
    EXPECT_EQ(rec.last(), QStringLiteral("Transaction Found In Table : EMPS"));
    EXPECT_FALSE(Check_Master_Used("EDPS", 5));
    // Nagpur is new to CITY, so the overload asks and needs a yes. Counting the row through db()
    // shows that it was written to the session's database.
    rec.answer(true);
    EXPECT_TRUE(Check_Master_Value("CITY", "Nagpur", "City"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CITY' AND FIELD_NAME = 'Nagpur'"), 1);
}

TEST_P(MasterHelpersTest, RenameMasterValue)
{
    MessageRecorder rec;
    QLineEdit box;
    // Extra condition with its bound value. ALLMST holds many lists in one table, so without it a
    // rename could hit an equal value of another list.
    const SqlFragment hod{" AND TABLE_NAME = ?", {"HOD"}};
    std::optional<QString> typed;
    // The lambda returns typed by reference to the local, so assigning typed scripts the next
    // reply; an empty optional stands for Cancel.
    setTextAsker([&](const QString& title, const QString& prompt, const QString& def) {
        EXPECT_EQ(title, QStringLiteral("HOD Alteration..."));
        EXPECT_EQ(prompt, QStringLiteral("Change HOD"));
        EXPECT_EQ(def, QStringLiteral("R Rao"));
        return typed;
    });

    // Cancel and the same value change nothing.
    for (const std::optional<QString>& t : {std::optional<QString>(), std::optional<QString>("R Rao")}) {
        typed = t;
        EXPECT_FALSE(Rename_Master_Value(db(), "ALLMST", "FIELD_NAME", "R Rao", &box, "HOD", hod));
    }
    EXPECT_TRUE(rec.entries().empty());
    typed = QStringLiteral("S Iyer");
    rec.clear();
    rec.answer(false);
    EXPECT_FALSE(Rename_Master_Value(db(), "ALLMST", "FIELD_NAME", "R Rao", &box, "HOD", hod));
    EXPECT_EQ(rec.last(), QStringLiteral("Are Sure To Change HOD\nR Rao\n With : \nS Iyer"));

    rec.answer(true);
    // Switched on beforehand so that the check after the call proves the rename turns lookups off.
    setLookupsActive(true);
    EXPECT_EQ(Rename_Master_Value(db(), "ALLMST", "FIELD_NAME", "R Rao", &box, "HOD", hod), QStringLiteral("S Iyer"));
    EXPECT_EQ(rec.last(), QStringLiteral("Successfully Changed..."));
    EXPECT_EQ(box.text(), QStringLiteral("S Iyer"));
    EXPECT_FALSE(lookupsActive());
    // Only the first matching row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'HOD' AND FIELD_NAME = 'S Iyer'"), 1);
    // Of the two R Rao rows one is now S Iyer and one is left; the apostrophe case below works on
    // the one that is left.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'HOD' AND FIELD_NAME = 'R Rao'"), 1);

    // A new value with an apostrophe is refused before the question, and nothing changes.
    typed = QStringLiteral("O'Neil");
    rec.clear();
    EXPECT_FALSE(Rename_Master_Value(db(), "ALLMST", "FIELD_NAME", "R Rao", &box, "HOD", hod));
    ASSERT_EQ(rec.entries().size(), 1u);
    EXPECT_EQ(rec.last(), QStringLiteral("Invalid Character Used..."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'HOD' AND FIELD_NAME LIKE 'O%'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'HOD' AND FIELD_NAME = 'R Rao'"), 1);

    rec.clear();
    // The source row is looked up before the new text is asked for. Were the asker called here,
    // its check that the default is R Rao would fail on Nobody.
    EXPECT_FALSE(Rename_Master_Value(db(), "ALLMST", "FIELD_NAME", "Nobody", &box, "HOD", hod));
    EXPECT_EQ(rec.last(), QStringLiteral("Source Record Not Found ..."));
    EXPECT_THROW(Rename_Master_Value(db(), "ALLMST; DROP TABLE EMP", "FIELD_NAME", "x", &box, "HOD"), db::DbError);
}

TEST_P(MasterHelpersTest, DuplicatesAndDocumentNumbers)
{
    db().execute("INSERT INTO GRADE (GRADE) VALUES ('A')");
    db().execute("INSERT INTO GRADE (GRADE) VALUES ('B')");
    MessageRecorder rec;
    // The last two arguments name the row being edited, which is left out of the search. A is the
    // first row of a fresh table and so has ID 1: editing row 1 is no clash, editing row 2 is.
    EXPECT_FALSE(Check_Duplicate_Value(db(), "GRADE", "GRADE", "A", "ID", 1)); // its own row
    EXPECT_TRUE(rec.entries().empty());
    EXPECT_TRUE(Check_Duplicate_Value(db(), "GRADE", "GRADE", "A", "ID", 2));
    EXPECT_EQ(rec.last(), QStringLiteral("Duplicate Value..."));
    // ID 0 matches no row, so nothing is left out, as suits a record not yet saved: B clashes, C
    // does not.
    EXPECT_TRUE(Check_Duplicate_Value(db(), "GRADE", "GRADE", "B", "ID", 0));
    EXPECT_FALSE(Check_Duplicate_Value(db(), "GRADE", "GRADE", "C", "ID", 0));

    db().execute("INSERT INTO EMP (EMP_CODE, EMP_NAME) VALUES ('E1', 'Asha')");
    db().execute("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES ('CL')");
    db().execute("INSERT INTO EDPS (EDPS) VALUES ('Basic')");
    EXPECT_EQ(Employee_Id_From_Name(db(), "Asha"), 1);
    // 0 means not found. The expected 1s rely on each row being the first in its fresh table.
    EXPECT_EQ(Employee_Id_From_Name(db(), "Nobody"), 0);
    EXPECT_EQ(Leave_Head_Id_From_Name(db(), "CL"), 1);
    EXPECT_EQ(EDPS_Id_From_Name(db(), "Basic"), 1);
}

// TEST_P bodies run only for the parameters given here; without this line none of the tests above
// would execute.
ZORV_INSTANTIATE_BACKENDS(MasterHelpersTest);

} // namespace
