/*
 * Checks how HeadSelectionFrame loads salary heads into three tick lists and writes the ticks back
 * to the EDPS flag column that the HeadFlag mode selects. The fixture seeds heads and flags and
 * publishes an ADMIN login session. Each test then fills the frame, changes ticks or context,
 * submits, and reads the tables back directly. MessageRecorder captures what the user would be
 * told, so refusals and failures are checked by their text as well as by the data they leave.
 */
#include "tests/reports/registers/registersfixture.h"
#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "foundation/common/messages.h"
#include "reports/registers/forms/headselectionframe.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

namespace zorv::test {
namespace {

using reports::HeadFlag;

class HeadSelectionTest : public RegistersTest {
protected:
    void SetUp() override
    {
        RegistersTest::SetUp();
        // A skip in the base SetUp does not end this function, so it has to return before using
        // the database.
        if (IsSkipped())
            return;
        ctx().reset();
        ctx().gCompanyDb = db();
        ctx().gUserName = QStringLiteral("ADMIN");
        publishLoginSession();
        auto& d = db();
        // Basic and PF are held in a structure, Conveyance as a reimbursement head; HRA by nobody.
        d.insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 50000)"), {asha, basic});
        d.insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 1800)"), {asha, pf});
        d.insert(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 19200)"), {asha, conveyance});
        perk = d.insert(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D, FORMULA1, CTCYN) VALUES ('Car Perk', 'P', 'E', '', 0)"), {});
        // Clearing every head first, Car Perk included, leaves HRA and PF as the only ones
        // flagged. Both modes' columns start out equal, so a save that touches the wrong column
        // shows up.
        d.execute(QStringLiteral("UPDATE EDPS SET CTCYN = 0, EXPORT_SALARYYN = 0"));
        d.execute(QStringLiteral("UPDATE EDPS SET CTCYN = 1, EXPORT_SALARYYN = 1 WHERE ID IN (?, ?)"), {hra, pf});
        d.execute(QStringLiteral("UPDATE EDPS SET EMPLR_CONTR = 1 WHERE ID = ?"), {pf});
    }
    void TearDown() override
    {
        // The context lets go of its database handle before the base fixture tears down.
        ctx().gCompanyDb = db::Database();
        ctx().reset();
        publishLoginSession();   // the closed company, so that no session keeps the test's database
        RegistersTest::TearDown();
    }
    // Gives the rows in list order with "+" after a ticked one, so a ticked PF reads "PF+" and an
    // unticked Basic reads "Basic". One comparison thus covers content, order and ticks.
    static QStringList names(const QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text() + (l->item(i)->checkState() == Qt::Checked ? QStringLiteral("+") : QString());
        return out;
    }
    // The column name is joined into the SQL because a placeholder can bind only values; pass
    // fixed column names. A NULL would also read as 0.
    int flag(const char* column, qint64 id) const
    {
        return db().scalar(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM EDPS WHERE ID = ?"), {id}).toInt();
    }
    qint64 perk = 0;
};

TEST_P(HeadSelectionTest, ListsTickAndSaveTheModesFlag)
{
    MessageRecorder messages;
    HeadSelectionFrame frame;
    frame.Fill_EDPS_Head_Lists(HeadFlag::Ctc);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(names(frame.lstEARNING), (QStringList{"Basic", "Conveyance"}));
    EXPECT_EQ(names(frame.lstDEDUCTION), (QStringList{"PF+"}));
    EXPECT_EQ(names(frame.lstREIMBURSEMENT), (QStringList{"Car Perk"}));
    EXPECT_TRUE(frame.CEMPLR_CONTR->isChecked());
    // The picture has one fixed file name, so just the SQLite run writes it, and only when the
    // folder variable is set.
    if (!qEnvironmentVariable("ZORV_GRAB_DIR").isEmpty() && backend() == db::Backend::SQLite)
        frame.grab().save(qEnvironmentVariable("ZORV_GRAB_DIR") + QStringLiteral("/head-selection.png"));

    // Each change reverses the seeded state: Basic 0 to 1, PF 1 to 0, Car Perk 0 to 1. Conveyance
    // is left alone and must stay 0.
    frame.lstEARNING->item(0)->setCheckState(Qt::Checked);
    frame.lstDEDUCTION->item(0)->setCheckState(Qt::Unchecked);
    frame.lstREIMBURSEMENT->item(0)->setCheckState(Qt::Checked);
    frame.CEMPLR_CONTR->setChecked(false);
    frame.cmdEDPSSubmit->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Data Saved."));
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(flag("CTCYN", basic), 1);
    EXPECT_EQ(flag("CTCYN", pf), 0);
    EXPECT_EQ(flag("CTCYN", perk), 1);
    EXPECT_EQ(flag("CTCYN", conveyance), 0);
    EXPECT_EQ(flag("EMPLR_CONTR", pf), 0);
    EXPECT_EQ(flag("CTCYN", hra), 1);          // not listed: kept
    EXPECT_EQ(flag("EXPORT_SALARYYN", basic), 0); // the other mode's flag is untouched
}

// A failure while the lists are filled or saved shows the error number, a line break and the
// description in a plain box.
TEST_P(HeadSelectionTest, FailuresShowNumberAndDescriptionInAPlainBox)
{
    MessageRecorder messages;
    HeadSelectionFrame frame;
    frame.Fill_EDPS_Head_Lists(HeadFlag::Ctc);
    ASSERT_TRUE(messages.entries().empty()) << messages.last().toStdString();
    // With the column renamed, both the save and the next fill fail, giving one message each;
    // hence the two entries expected below.
    db().exec(QStringLiteral("ALTER TABLE EDPS RENAME COLUMN CTCYN TO CTC_FLAG"));
    frame.cmdEDPSSubmit->click();
    frame.Fill_EDPS_Head_Lists(HeadFlag::Ctc);
    ASSERT_EQ(messages.entries().size(), 2u);
    for (const MessageRecorder::Entry& e : messages.entries()) {
        EXPECT_EQ(e.kind, MessageSink::Kind::Plain);
        EXPECT_TRUE(e.text.startsWith(QStringLiteral("0\n"))) << e.text.toStdString();
        // Case is ignored because a database may fold the names in its error text.
        EXPECT_TRUE(e.text.contains(QStringLiteral("CTCYN"), Qt::CaseInsensitive)) << e.text.toStdString();
    }
}

TEST_P(HeadSelectionTest, ExportModeNeedsEmployeesAndKeepsExactlyThem)
{
    MessageRecorder messages;
    // Meena starts out flagged, so the test can tell a refused save, which keeps her 1, from a
    // completed one, which clears it.
    db().execute(QStringLiteral("UPDATE EMP SET EXPORT_SALARYYN = 1 WHERE EMP_ID = ?"), {meena});
    HeadSelectionFrame frame;
    QList<int> picked;
    // The lambda captures by reference, so assigning to picked later changes what the frame sees
    // without setting the callback again.
    frame.setPickedEmployees([&] { return picked; });
    bool focusAsked = false;
    QObject::connect(&frame, &HeadSelectionFrame::employeesRequired, [&] { focusAsked = true; });
    frame.Fill_EDPS_Head_Lists(HeadFlag::Export);
    EXPECT_EQ(names(frame.lstDEDUCTION), (QStringList{"PF+"}));
    EXPECT_FALSE(frame.cmdEDPSSubmit_Click());
    EXPECT_EQ(messages.last(), QStringLiteral("Please select the employees."));
    EXPECT_TRUE(focusAsked);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT EXPORT_SALARYYN FROM EMP WHERE EMP_ID = ?"), {meena}).toInt(), 1);

    picked = {int(asha), int(ravi)};
    EXPECT_TRUE(frame.cmdEDPSSubmit_Click());
    // A count of 2 together with Meena's 0 shows that the picked employees replace the earlier
    // selection instead of adding to it.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EXPORT_SALARYYN = 1")).toInt(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT EXPORT_SALARYYN FROM EMP WHERE EMP_ID = ?"), {meena}).toInt(), 0);
    EXPECT_EQ(flag("CTCYN", pf), 1);          // the CTC flag stays
    EXPECT_EQ(flag("EMPLR_CONTR", pf), 0);    // the check box was not ticked in this mode
}

TEST_P(HeadSelectionTest, WithoutTheEditRightNothingIsWritten)
{
    MessageRecorder messages;
    ctx().gUserName = QStringLiteral("CLERK");
    ctx().gUserId = 77;
    // SetUp published the ADMIN session, so the changed user has to be published again before the
    // frame is built.
    publishLoginSession();
    HeadSelectionFrame frame;
    frame.Fill_EDPS_Head_Lists(HeadFlag::Ctc);
    EXPECT_FALSE(frame.cmdEDPSSubmit->isEnabled());
    frame.lstEARNING->item(0)->setCheckState(Qt::Checked);
    // Calling the handler directly gets past the disabled button, on which click() would do
    // nothing, and so proves that the handler itself refuses.
    EXPECT_FALSE(frame.cmdEDPSSubmit_Click());
    EXPECT_EQ(flag("CTCYN", basic), 0);
    EXPECT_EQ(messages.last(), QStringLiteral("You do not have the right to do this..."));
}

ZORV_INSTANTIATE_BACKENDS(HeadSelectionTest);

} // namespace
} // namespace zorv::test
