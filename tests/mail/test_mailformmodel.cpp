/*
 * Writes mail flags straight into ATT, loads a MailFormModel and compares its pending and sent
 * lists as text, then reads the flags back by SQL. The document given to load picks the flag
 * column that splits the employees between the two lists. resetSent takes the employee from a row
 * of the sent list as last filled, the column from its own document argument, and refills both
 * lists, so a row number holds only until the next load or successful reset.
 */
#include "tests/mail/mailfixture.h"
#include "mail/mailformmodel.h"

using namespace zorv;
using namespace zorv::mailing;
using namespace zorv::test;

namespace {

// Gives one "name/code" string a row, such as "Asha Rao/E001", in the model's own row order, so a
// comparison checks the sorting as well as the content.
QStringList names(const MailListModel& m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r, MailListModel::EmpName), Qt::DisplayRole).toString() + QLatin1Char('/')
                + m.data(m.index(r, MailListModel::EmpCode), Qt::DisplayRole).toString();
    return out;
}

} // namespace

class MailFormModelTest : public MailTest {};

TEST_P(MailFormModelTest, ListsPendingAndSentOfTheMonthAndSetsAFlagBack)
{
    db().execute(QStringLiteral("UPDATE ATT SET MAILYN_SLIP = 1 WHERE EMP_ID IN (?, ?)"), {asha, meena});
    // A second flagged month for Asha: a reset that matched on the employee alone would clear this
    // May row too.
    db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, MAILYN_SLIP) VALUES (?, ?, 1)"), {asha, QDate(2024, 5, 1)});
    MailFormModel m;
    m.load(context());
    EXPECT_EQ(m.pending().headerData(MailListModel::EmpName, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Emp Name"));
    EXPECT_EQ(m.pending().headerData(MailListModel::EmpCode, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Emp Code"));
    // The order is by name, not by code: E004, E009, E002.
    EXPECT_EQ(names(m.pending()), (QStringList{QStringLiteral("John D'Souza/E004"), QStringLiteral("Old Timer/E009"),
                                               QStringLiteral("Ravi Kumar/E002")}));
    EXPECT_EQ(names(m.sent()), (QStringList{QStringLiteral("Asha Rao/E001"), QStringLiteral("Meena Shah/E003")}));

    // The sent list has rows 0 and 1 only, so row 5 is past its end and must change nothing; the
    // next call still finds Asha at row 0.
    EXPECT_EQ(m.resetSent(5, Document::SalarySlip), MailFormModel::ResetOutcome::NoRow);
    EXPECT_EQ(m.resetSent(0, Document::SalarySlip), MailFormModel::ResetOutcome::Done);
    // No load comes between: the reset itself refilled both lists.
    EXPECT_EQ(names(m.sent()), QStringList{QStringLiteral("Meena Shah/E003")});
    EXPECT_TRUE(names(m.pending()).contains(QStringLiteral("Asha Rao/E001")));
    // Only June's flag of that employee went back.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAILYN_SLIP FROM ATT WHERE EMP_ID = ? AND MONTH = ?"), {asha, QDate(2024, 5, 1)}).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAILYN_SLIP FROM ATT WHERE EMP_ID = ?"), {meena}).toInt(), 1);
}

TEST_P(MailFormModelTest, AUserSeesAndResetsOnlyHisLocationsAndNeedsTheRight)
{
    db().execute(QStringLiteral("UPDATE ATT SET MAILYN_SLIP = 1"));
    payroll::PayrollContext pune = context();
    // The local context hides the fixture's location of the same name, hence this->.
    pune.userLocations = {this->pune};
    MailFormModel m;
    m.load(pune);
    EXPECT_EQ(names(m.sent()), (QStringList{QStringLiteral("Asha Rao/E001"), QStringLiteral("Old Timer/E009"),
                                            QStringLiteral("Ravi Kumar/E002")}));
    // Every flag is set, so Meena and John are missing from both lists because of their location,
    // not because they are pending.
    EXPECT_TRUE(names(m.pending()).isEmpty());

    payroll::PayrollContext clerk = context();
    clerk.userId = 77;
    clerk.userName = QStringLiteral("CLERK");
    m.load(clerk);
    EXPECT_EQ(m.resetSent(0, Document::SalarySlip), MailFormModel::ResetOutcome::NoRight);
    // All flags were set to 1 at the start, so a single 0 would mean that the refused reset had
    // still written.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_SLIP = 0")).toInt(), 0);
}

// The lists show the salary slip's flag with "Salary Slip" chosen and the slip with
// computation's with any other document; a reset sets back the flag the lists show.
TEST_P(MailFormModelTest, TheListsShowTheSlipsFlagForTheSlipAndTheSlipWithComputationsOtherwise)
{
    // Each column flags a different set of employees, so reading the wrong one shows: Form 16's
    // own flag would list John and Old Timer instead of Meena and Ravi.
    db().execute(QStringLiteral("UPDATE ATT SET MAILYN_SLIP = 1 WHERE EMP_ID = ?"), {asha});
    db().execute(QStringLiteral("UPDATE ATT SET MAILYN_COMP = 1 WHERE EMP_ID IN (?, ?)"), {ravi, meena});
    db().execute(QStringLiteral("UPDATE ATT SET MAILYN_COMPUTE = 1 WHERE EMP_ID = ?"), {john});
    db().execute(QStringLiteral("UPDATE ATT SET MAILYN_FORM16 = 1 WHERE EMP_ID IN (?, ?)"), {john, oldTimer});
    const QStringList comp{QStringLiteral("Meena Shah/E003"), QStringLiteral("Ravi Kumar/E002")};
    struct Case {
        Document listed;
        QStringList sent;
    } const cases[] = {
        {Document::SalarySlip, {QStringLiteral("Asha Rao/E001")}},
        {Document::SalarySlipWithComputation, comp},
        {Document::ComputationSheet, comp},
        {Document::Form16, comp},
    };
    MailFormModel m;
    for (const Case& c : cases) {
        m.load(context(), c.listed);
        EXPECT_EQ(names(m.sent()), c.sent) << int(c.listed);
        EXPECT_EQ(m.pending().rowCount() + m.sent().rowCount(), 5) << int(c.listed);
    }
    // With Form 16 chosen a reset sets back the slip with computation's flag.
    m.load(context(), Document::Form16);
    // Row 1 is Ravi, as Meena sorts before him.
    EXPECT_EQ(m.resetSent(1, Document::Form16), MailFormModel::ResetOutcome::Done);
    EXPECT_EQ(names(m.sent()), QStringList{QStringLiteral("Meena Shah/E003")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAILYN_COMP FROM ATT WHERE EMP_ID = ?"), {ravi}).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_FORM16 = 1")).toInt(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_SLIP = 1")).toInt(), 1);

    // The lists were last filled by the slip with computation's flag; "Salary Slip" is selected
    // since: the reset clears the row's MAILYN_SLIP, not the flag the lists show, and the lists
    // are refilled by "Salary Slip".
    db().execute(QStringLiteral("UPDATE ATT SET MAILYN_SLIP = 1 WHERE EMP_ID = ?"), {meena});
    m.load(context(), Document::SalarySlipWithComputation);
    ASSERT_EQ(names(m.sent()), QStringList{QStringLiteral("Meena Shah/E003")});
    // Row 0 is Meena from the computation list, but MAILYN_SLIP is cleared; the refill by that
    // flag then leaves only Asha.
    EXPECT_EQ(m.resetSent(0, Document::SalarySlip), MailFormModel::ResetOutcome::Done);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAILYN_SLIP FROM ATT WHERE EMP_ID = ?"), {meena}).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAILYN_COMP FROM ATT WHERE EMP_ID = ?"), {meena}).toInt(), 1);
    EXPECT_EQ(names(m.sent()), QStringList{QStringLiteral("Asha Rao/E001")});
    // And the other way: the slip's lists, "Salary Slip With Computation" selected.
    EXPECT_EQ(m.resetSent(0, Document::SalarySlipWithComputation), MailFormModel::ResetOutcome::Done);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAILYN_SLIP FROM ATT WHERE EMP_ID = ?"), {asha}).toInt(), 1);
    // Asha's flag here was 0 already, so the reset is Done without changing a value, and the
    // refill shows Meena, whose MAILYN_COMP is still 1.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAILYN_COMP FROM ATT WHERE EMP_ID = ?"), {asha}).toInt(), 0);
    EXPECT_EQ(names(m.sent()), QStringList{QStringLiteral("Meena Shah/E003")});
}

ZORV_INSTANTIATE_BACKENDS(MailFormModelTest);
