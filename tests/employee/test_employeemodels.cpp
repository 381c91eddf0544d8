// The employee list and form driven through their models alone, without a widget.
#include "employee/employeeformmodel.h"
#include "employee/employeelistmodel.h"
#include "tests/employee/employeefixture.h"

using namespace zorv::employee;

namespace zorv::test {

// The tests call a model and then mostly read the tables back through db(), so an answer that is
// right only in the model's memory does not pass. Where the user's locations or rights matter, a
// test changes them first and then builds or loads a model, because the model works from the
// context it is handed.
class EmployeeModelsTest : public EmployeeTest {
protected:
    // The grid's cells of a line table, row by row ("head|value|..."), blank rows left out.
    static QStringList lines(const LineTableModel& m)
    {
        // A padding row is told by its empty head cell, so the padding itself never shows up in
        // this list; tests that care about it look at rowCount(). Empty cells inside a kept row
        // stay, which is why a nominee with only a name and relation reads "1|Ravi|Son|||".
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) {
            if (m.headAt(r).isEmpty())
                continue;
            QStringList cells;
            for (int c = 0; c < m.columnCount(); ++c)
                cells << m.index(r, c).data().toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

// Takes one model through its states: adding, still adding after a failed load, modifying after a
// good one, saved. The later saves check that neither an earlier save nor a change made elsewhere
// gets in the way of the next one.
TEST_P(EmployeeModelsTest, LoadEditAndSaveTheRecord)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    EmployeeFormModel form(context(), false);
    EXPECT_TRUE(form.adding());
    // No employee has this id, and a load that finds nothing must leave the model as it was, still
    // ready to add.
    EXPECT_FALSE(form.load(id + 1000).has_value());
    EXPECT_TRUE(form.adding());

    const auto loaded = form.load(id);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(form.mode(), QStringLiteral("M"));
    EXPECT_EQ(form.empId(), id);
    EXPECT_EQ(loaded->entry.father, QStringLiteral("Father 1"));
    EXPECT_FALSE(form.saved());

    // The edit starts from a copy of the loaded entry, since save() takes the whole entry and not
    // just the changed boxes.
    EmployeeEntry e = loaded->entry;
    e.father = QStringLiteral("New Father");
    e.name = QStringLiteral("Employee One");
    const SaveResult r = form.save(e);
    ASSERT_EQ(r.status, SaveResult::Status::Saved) << r.refusal.message.toStdString();
    EXPECT_EQ(r.empId, id);
    EXPECT_TRUE(form.saved());
    EXPECT_EQ(form.savedName(), QStringLiteral("Employee One"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FATHER FROM EMP WHERE EMP_ID = ?"), {id}).toString(), QStringLiteral("New Father"));

    // A second save from the same model carries the fresh fingerprint: it is not taken for a
    // change by another user.
    e.phone = QStringLiteral("12345");
    EXPECT_EQ(form.save(e).status, SaveResult::Status::Saved);

    // Another user's change after loading is overwritten by this save: the last save wins.
    EmployeeFormModel other(context(), false);
    // The load has to come before the direct UPDATE below, otherwise the model would already know
    // the phone 999 and there would be no conflict to test.
    ASSERT_TRUE(other.load(id));
    db().execute(QStringLiteral("UPDATE EMP SET PHONE = '999' WHERE EMP_ID = ?"), {id});
    // Built from the first form's entry, so it carries phone 12345. The expected "Late
    // Father/12345" therefore shows that 999 was overwritten along with the father's name.
    EmployeeEntry late = e;
    late.father = QStringLiteral("Late Father");
    EXPECT_EQ(other.save(late).status, SaveResult::Status::Saved);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FATHER || '/' || PHONE FROM EMP WHERE EMP_ID = ?"), {id}).toString(),
              QStringLiteral("Late Father/12345"));
}

// Leaving a box: the kept text, the messages in order and whether the focus may leave, checked
// against a stored employee (the shown one is never its own duplicate).
TEST_P(EmployeeModelsTest, LeavingABoxChecksDuplicatesFormatsAndMasters)
{
    // The PAN and bank account are set by hand because the cases below need a stored value to
    // collide with; the code C1 and the name Employee 1 already come with the entry.
    EmployeeEntry stored = validEntry(QStringLiteral("1"));
    stored.pan = QStringLiteral("ABCPE1234K");
    stored.bankAcNo = QStringLiteral("000111222");
    const qint64 id = saveNew(stored);
    saveNew(validEntry(QStringLiteral("2")));   // an employee the HOD and HR boxes may name
    // This name is in the HOD list but is no employee. The same text must therefore fail in a form
    // built with false and pass in one built with true.
    db().execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('HOD', 'Plant Head')"));

    // There is no separate column for the expected ok: in this table a box may be left exactly
    // when it has no message. A box that holds the focus silently, as a wrong date does, cannot be
    // expressed here.
    struct Case {
        const char* box;
        QString typed;
        QString kept;
        QStringList messages;
    };
    // Most boxes keep the trimmed text and the PAN also becomes upper case, so " abcpe1234k" is
    // compared as ABCPE1234K and found to be a duplicate. MFATHER has no check and comes back with
    // its spaces. PANNOTAVBL and PANAPPLIED pass although they do not have the letters and digits
    // of a PAN. A box left blank raises no message here, even for the code.
    const std::vector<Case> cases = {
        {"MEMP_CODE", QStringLiteral(" C1 "), QStringLiteral("C1"), {QStringLiteral("Duplicate Employee Code...")}},
        {"MEMP_CODE", QStringLiteral(" C9 "), QStringLiteral("C9"), {}},
        {"MEMP_CODE", QStringLiteral("   "), QString(), {}},
        {"MEMP_NAME", QStringLiteral("Employee 1"), QStringLiteral("Employee 1"), {QStringLiteral("Duplicate Employee Name...")}},
        {"MEMP_NAME", QStringLiteral("  Employee 1 "), QStringLiteral("Employee 1"), {QStringLiteral("Duplicate Employee Name...")}},
        {"MEMP_NAME", QStringLiteral(" Employee 9  "), QStringLiteral("Employee 9"), {}},
        {"MBANK_AC_NO", QStringLiteral("000111222 "), QStringLiteral("000111222"), {QStringLiteral("Duplicate BANK_AC_NO...")}},
        {"MPAN_NO", QStringLiteral(" abcpe1234k"), QStringLiteral("ABCPE1234K"), {QStringLiteral("Duplicate PAN No...")}},
        {"MPAN_NO", QStringLiteral("ABC12"), QStringLiteral("ABC12"), {QStringLiteral("Invalid PAN No...")}},
        {"MPAN_NO", QStringLiteral("abcpz9999q"), QStringLiteral("ABCPZ9999Q"), {}},
        {"MPAN_NO", QStringLiteral(" pannotavbl "), QStringLiteral("PANNOTAVBL"), {}},
        {"MPAN_NO", QStringLiteral("PANAPPLIED"), QStringLiteral("PANAPPLIED"), {}},
        {"MGRADE", QStringLiteral("G1"), QStringLiteral("G1"), {}},
        {"MGRADE", QStringLiteral("G7"), QStringLiteral("G7"), {QStringLiteral("Invalid Grade")}},
        {"MLOCATION", QStringLiteral("Nagpur"), QStringLiteral("Nagpur"), {QStringLiteral("Invalid Location")}},
        {"MSHIFT_ID", QStringLiteral("Night"), QStringLiteral("Night"), {QStringLiteral("Invalid Shift")}},
        {"MSHIFT_ID", QString(), QString(), {}},
        {"MHRD_EMP_ID", QStringLiteral("Employee 2"), QStringLiteral("Employee 2"), {}},
        {"MHOD_EMP_ID", QStringLiteral("Plant Head"), QStringLiteral("Plant Head"), {QStringLiteral("Invalid Name...")}},
        {"MFATHER", QStringLiteral(" as typed "), QStringLiteral(" as typed "), {}},
    };
    EmployeeFormModel form(context(), false);
    // The form shows a third employee, so the values of employee 1 belong to somebody else and
    // count as duplicates.
    ASSERT_TRUE(form.load(saveNew(validEntry(QStringLiteral("3")))));
    for (const Case& c : cases) {
        const FieldCheck r = form.checkField(QLatin1String(c.box), c.typed);
        EXPECT_EQ(r.text, c.kept) << c.box;
        EXPECT_EQ(r.messages, c.messages) << c.box << " " << c.typed.toStdString();
        EXPECT_EQ(r.ok, c.messages.isEmpty()) << c.box;
    }
    // The stored employee's own values are no duplicates of his.
    ASSERT_TRUE(form.load(id));
    // The same two values were refused in the table above; they pass now only because the form
    // shows the employee who owns them.
    EXPECT_TRUE(form.checkField(QStringLiteral("MEMP_CODE"), QStringLiteral("C1")).ok);
    EXPECT_TRUE(form.checkField(QStringLiteral("MPAN_NO"), QStringLiteral("ABCPE1234K")).ok);
    // The client with a HOD list: its HOD boxes name the list's entries, the HR box employees.
    EmployeeFormModel hodList(context(), true);
    EXPECT_TRUE(hodList.checkField(QStringLiteral("MHOD_EMP_ID2"), QStringLiteral("Plant Head")).ok);
    // An employee's name is no longer enough for a HOD box once the list is in use, while the HR
    // box below still wants an employee.
    EXPECT_FALSE(hodList.checkField(QStringLiteral("MHOD_EMP_ID2"), QStringLiteral("Employee 2")).ok);
    EXPECT_FALSE(hodList.checkField(QStringLiteral("MHRD_EMP_ID"), QStringLiteral("Plant Head")).ok);
}

// checkDate() gets the typed text and the whole entry, because the order checks need the entry's
// other dates. No employee is loaded: the check works on what is passed in.
TEST_P(EmployeeModelsTest, LeavingADateBoxChecksTheDateAndItsOrder)
{
    EmployeeFormModel form(context(), false);
    EmployeeEntry e = validEntry(QStringLiteral("1"));
    EXPECT_TRUE(form.checkDate(QStringLiteral("MDOJ"), e.doj, e).ok);
    // An employee who has not left has no resigning date, so an empty box must pass.
    EXPECT_TRUE(form.checkDate(QStringLiteral("MDOR"), QString(), e).ok);
    // Not a date: the focus stays without a word, for every date box of the form.
    for (const char* box : {"MDOB", "MSTART_DATE", "MDOB_N", "MESI_DATE"}) {
        // The text has the right shape, but February has no 31st, so a check of the digits alone
        // would let it through.
        const FieldCheck bad = form.checkDate(QLatin1String(box), QStringLiteral("31/02/1990"), e);
        EXPECT_FALSE(bad.ok) << box;
        EXPECT_TRUE(bad.messages.isEmpty()) << box << ": " << bad.messages.join(QLatin1Char('|')).toStdString();
    }
    // The empty mask is a date box left empty.
    EXPECT_TRUE(form.checkDate(QStringLiteral("MDOB_N"), QStringLiteral("__/__/____"), e).ok);
    // A date of joining years after the log-on month (June 2024) is a date like any other.
    e.doj = QStringLiteral("01/07/2030");
    EXPECT_TRUE(form.checkDate(QStringLiteral("MDOJ"), e.doj, e).ok);
    // Earlier than the birth date that validEntry() supplies. The new date goes into the entry as
    // well as into the argument, so both tell the same story.
    e.doj = QStringLiteral("01/01/1985");
    const FieldCheck early = form.checkDate(QStringLiteral("MDOJ"), e.doj, e);
    EXPECT_FALSE(early.ok);
    EXPECT_EQ(early.messages, QStringList{QStringLiteral("Date of Joining Can't Be Less Than Date of Birth...")});
    // Starts again from a valid entry; with the joining date of 1985 still in place, a resigning
    // date in 2020 would be in order and raise nothing.
    e = validEntry(QStringLiteral("1"));
    e.dor = QStringLiteral("31/03/2020");
    EXPECT_EQ(form.checkDate(QStringLiteral("MDOR"), e.dor, e).messages,
              QStringList{QStringLiteral("Date of Resigning Can't Be Less Than Date of Joining...")});
}

// A bank name the bank master lacks becomes a bank without asking, its printed name the name
// itself; a blank name or one the master holds adds nothing.
TEST_P(EmployeeModelsTest, ANewBankIsAddedWithoutAsking)
{
    db().execute(QStringLiteral("INSERT INTO BANK (BANK_NAME, BANK_NAMEP, BSR) VALUES ('State Bank', 'State Bank', '0001234')"));
    EmployeeFormModel form(context(), false);
    // Counts afresh on each call, so the same lambda serves before and after the new bank is
    // added.
    const auto banks = [this] { return count(QStringLiteral("SELECT COUNT(*) FROM BANK")); };
    // False means that no bank was added, not that the name was refused. The count of 1 below is
    // the State Bank row inserted above.
    EXPECT_FALSE(form.addNewBank(QStringLiteral("  ")));
    EXPECT_FALSE(form.addNewBank(QStringLiteral("State Bank")));
    EXPECT_EQ(banks(), 1);
    // The outer spaces are dropped before the name is stored, as the exact comparison in the next
    // query shows.
    EXPECT_TRUE(form.addNewBank(QStringLiteral(" River Bank ")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BANK WHERE BANK_NAME = 'River Bank' AND BANK_NAMEP = 'River Bank' AND BSR = ''")), 1);
    EXPECT_EQ(form.bankName(QStringLiteral("River Bank")), BankName::InMaster);
    // Leaving the box again with the same name adds nothing more.
    EXPECT_FALSE(form.addNewBank(QStringLiteral("River Bank")));
    // State Bank and one River Bank; a second River Bank row would make it 3.
    EXPECT_EQ(banks(), 2);
}

// The structure lines are not entered anywhere in this test: saving the new employee creates them,
// and the form's own line table shows them without a load or refresh.
TEST_P(EmployeeModelsTest, ANewEmployeeGetsTheLocationsStructure)
{
    EmployeeFormModel form(context(), false);
    form.clear();
    // lineCount() counts real lines while rowCount() includes the padding, so an empty structure
    // gives 0 and 15.
    EXPECT_EQ(form.structure().lineCount(), 0);
    EXPECT_EQ(form.structure().rowCount(), 15);   // blank rows up to the grid's minimum
    const SaveResult r = form.save(validEntry(QStringLiteral("N")));
    ASSERT_EQ(r.status, SaveResult::Status::Saved) << r.refusal.message.toStdString();
    EXPECT_TRUE(r.added);
    // After the save the model holds the new employee, so whatever is done next applies to him and
    // does not add another.
    EXPECT_EQ(form.empId(), r.empId);
    EXPECT_EQ(lines(form.structure()), QStringList{QStringLiteral("01|Basic Pay|15000.00")});
    // The total covers the current page only: 15000 is Basic Pay alone, with the 1800 of the
    // deductions page neither added nor taken off.
    EXPECT_EQ(form.structure().total(), 15000.0);
    // The same model object switches page, and its numbering starts again at 01.
    form.structure().setPage(StructurePage::Deductions);
    EXPECT_EQ(lines(form.structure()), QStringList{QStringLiteral("01|Provident|1800.00")});
}

// A refused save names the box that gets the focus, and stores nothing.
TEST_P(EmployeeModelsTest, ARefusedSaveNamesTheField)
{
    // This employee is there to be collided with: his name, code and PF number are used again, in
    // other letter case, by the cases below.
    EmployeeEntry first = validEntry(QStringLiteral("1"));
    first.pfNo = QStringLiteral("PF/1");
    saveNew(first);
    // Each case breaks an entry that is otherwise valid, so the message can be pinned to one
    // cause. "employee 1", " c1 " and "pf/1" show that duplicates are found regardless of case.
    // ABCDE1234F is refused although it has five letters, four digits and a letter. The PIN "4000
    // 00000 00" is over the limit only when read across its spaces as 40000000000; its first group
    // alone would be 4000.
    const struct {
        const char* what;
        std::function<void(EmployeeEntry&)> change;
        const char* box;
        const char* message;
    } cases[] = {
        {"blank name", [](EmployeeEntry& e) { e.name.clear(); }, "MEMP_NAME", "Employee Name Can't Be Blank..."},
        {"blank city", [](EmployeeEntry& e) { e.city = QStringLiteral("  "); }, "MCITY", "City Can't Be Blank..."},
        {"no birth date", [](EmployeeEntry& e) { e.dob = QStringLiteral("31/02/1990"); }, "MDOB",
         "Date of Birth: \"31/02/1990\" is not a date (dd/mm/yyyy)..."},
        {"same name", [](EmployeeEntry& e) { e.name = QStringLiteral("employee 1"); }, "MEMP_NAME", "Duplicate Employee Name..."},
        {"same code", [](EmployeeEntry& e) { e.code = QStringLiteral(" c1 "); }, "MEMP_CODE", "Duplicate Employee Code..."},
        {"same PF number", [](EmployeeEntry& e) { e.pfNo = QStringLiteral("pf/1"); }, "MPF_NO", "Duplicate PF_NO..."},
        {"PAN", [](EmployeeEntry& e) { e.pan = QStringLiteral("ABCDE1234F"); }, "MPAN_NO", "Invalid PAN No..."},
        {"PF without father",
         [](EmployeeEntry& e) {
             // The father's name is required only together with a PF number. It is PF/2 because
             // PF/1 is taken and would be a second reason for refusal.
             e.pfNo = QStringLiteral("PF/2");
             e.father.clear();
         },
         "MFATHER", "Father Name Can't Be Blank Incase of PF Applicable"},
        {"left before joining", [](EmployeeEntry& e) { e.dor = QStringLiteral("31/03/2020"); }, "MDOR",
         "Date of Resigning Can't Be Less Than Date of Joining..."},
        {"children past the limit", [](EmployeeEntry& e) { e.noChild = QStringLiteral("99999999999999999999"); }, "MNO_CHILD",
         "No. of Children can't be above 999999999.99..."},
        {"PIN past the limit", [](EmployeeEntry& e) { e.pin = QStringLiteral("4000 00000 00"); }, "MPIN_NO",
         "PIN Code can't be above 999999999.99..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each case, so that saved() and empId() cannot carry over from the case
        // before.
        EmployeeFormModel form(context(), false);
        EmployeeEntry e = validEntry(QStringLiteral("2"));
        c.change(e);
        const SaveResult r = form.save(e);
        EXPECT_EQ(r.status, SaveResult::Status::Refused);
        EXPECT_EQ(r.refusal.box, QLatin1String(c.box));
        EXPECT_EQ(r.refusal.message, QLatin1String(c.message));
        EXPECT_FALSE(form.saved());
        // Still 0, the id of an employee not yet stored; the one row in EMP below is the employee
        // saved at the start.
        EXPECT_EQ(form.empId(), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP")), 1);
    }
}

// Follows the lines of one employee through adding, editing and removing, and then shows that a
// processed month stops all three ways of writing them: save, remove and the restoring of the
// grade's defaults.
TEST_P(EmployeeModelsTest, StructureLinesAreAddedMovedAndRemoved)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    EmployeeFormModel form(context(), false);
    ASSERT_TRUE(form.load(id));
    // The reference is used again after refreshLines() below, so the form has to refill this
    // object and not put another in its place.
    StructureLinesModel& s = form.structure();
    EXPECT_EQ(s.lineName(), QStringLiteral("Earnings"));
    EXPECT_FALSE(s.headFixedOnEdit());
    // Basic Pay is missing because the employee already has a line for it. When that line is being
    // edited, its head is added at the end, so that the box can show its own value.
    const QStringList offered{QStringLiteral("House Rent"), QStringLiteral("Leave Travel")};
    EXPECT_EQ(s.offeredHeads({}), offered);
    EXPECT_EQ(s.offeredHeads(QStringLiteral("Basic Pay")), offered + QStringList{QStringLiteral("Basic Pay")});

    // The second argument of save() is the head of the line being edited, and empty when a line is
    // added.
    const LineResult blank = s.save({QString(), {QStringLiteral("10")}}, {});
    EXPECT_EQ(blank.status, LineResult::Status::Refused);
    EXPECT_EQ(blank.message, QStringLiteral("Head Can't Be Blank..."));
    // Boxes are counted from 0 among the values; -1 stands for the head box, which comes before
    // them.
    EXPECT_EQ(blank.box, -1);

    // 6000.5 is shown with two decimals as 6000.50, while the total stays a plain number: 15000 +
    // 6000.5 = 21000.5.
    ASSERT_TRUE(s.save({QStringLiteral("House Rent"), {QStringLiteral("6000.5")}}, {}).done());
    EXPECT_EQ(lines(s), (QStringList{QStringLiteral("01|Basic Pay|15000.00"), QStringLiteral("02|House Rent|6000.50")}));
    EXPECT_EQ(s.total(), 21000.5);
    EXPECT_EQ(s.panelFor(QStringLiteral("house rent")).values, QStringList{QStringLiteral("6000.50")});
    // The head is found whatever its case and outer spaces. The result is a row counted from 0, so
    // 1 is the line numbered 02.
    EXPECT_EQ(s.rowOfHead(QStringLiteral(" HOUSE RENT ")), 1);

    // Editing Basic Pay into House Rent's place: the Basic Pay row is the one rewritten.
    ASSERT_TRUE(s.save({QStringLiteral("Basic Pay"), {QStringLiteral("16000")}}, QStringLiteral("Basic Pay")).done());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {id, basic}).toDouble(), 16000.0);
    // Basic Pay, House Rent and Provident. An edit that inserted a row where it should update one
    // would make it 4.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = ?"), {id}), 3);   // Provident on the other page

    EXPECT_EQ(s.checkRemove({}).message, QStringLiteral("Please Select Atleast One..."));
    // A head that exists, but for which this employee has no line, gives NotFound; an empty head
    // gives the request to select one.
    EXPECT_EQ(s.checkRemove(QStringLiteral("Leave Travel")).status, LineResult::Status::NotFound);
    ASSERT_TRUE(s.remove(QStringLiteral("House Rent")).done());
    EXPECT_EQ(lines(s), QStringList{QStringLiteral("01|Basic Pay|16000.00")});

    // A processed month freezes the structure: nothing is written any more.
    db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {id, QDate(2024, 5, 1)});
    form.refreshLines();
    EXPECT_TRUE(s.frozen());
    // The freeze applies to the salary structure; the reimbursement lines of the same employee
    // stay open.
    EXPECT_FALSE(form.reimbursements().frozen());
    EXPECT_EQ(s.save({QStringLiteral("House Rent"), {QStringLiteral("1")}}, {}).status, LineResult::Status::Frozen);
    EXPECT_EQ(s.remove(QStringLiteral("Basic Pay")).status, LineResult::Status::Frozen);
    EXPECT_EQ(form.restoreGradeDefaults(QStringLiteral("G1")).result.status, LineResult::Status::Frozen);
    // Basic Pay and Provident, as left by the removal of House Rent: none of the three refused
    // commands changed the number of lines.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = ?"), {id}), 2);
}

// Covers the two line tables whose values have rules of their own: leaves, where the allotment box
// depends on how the leave falls due, and reimbursements, where an amount is required.
TEST_P(EmployeeModelsTest, LeaveAndReimbursementLinesCheckTheirValues)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    EmployeeFormModel form(context(), false);
    ASSERT_TRUE(form.load(id));
    LeaveLinesModel& l = form.leaves();
    // A leave due monthly has no allotment here.
    const LinePanel monthly = l.panelFor(QStringLiteral("Privilege Leave"));
    EXPECT_EQ(monthly.note, QStringLiteral("Monthly"));
    // The size is asserted because the next line indexes the vector. The boxes are opening,
    // allotment and start date, so index 1 is the allotment.
    ASSERT_EQ(monthly.enabled.size(), 3u);
    // Compared with an optional holding false, so a box whose state was simply not set would not
    // pass as disabled.
    EXPECT_EQ(monthly.enabled[1], std::optional<bool>(false));
    EXPECT_EQ(l.panelFor(QStringLiteral("Sick Leave")).enabled[1], std::optional<bool>(true));
    // A stored allotment of a leave due monthly shows in its disabled box, and saving the line
    // as shown keeps it.
    db().insert(QStringLiteral("INSERT INTO EMPLEAVE (EMP_ID, LEAVE_HEAD_ID, OP_QTY, ALLOTED, START_DATE) VALUES (?, ?, ?, ?, ?)"),
                {id, leaveEL, 2.0, 5.0, QDate(2024, 4, 1)});
    // The row above was inserted after the form was loaded, and the panel shows it without a
    // reload. Whole numbers lose their decimals: 2.0 becomes "2" and 5.0 becomes "5".
    const LinePanel stored = l.panelFor(QStringLiteral("Privilege Leave"));
    EXPECT_EQ(stored.values, (QStringList{QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("01/04/2024")}));
    EXPECT_EQ(stored.enabled[1], std::optional<bool>(false));
    ASSERT_TRUE(l.save({QStringLiteral("Privilege Leave"), stored.values}, QStringLiteral("Privilege Leave")).done());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ALLOTED FROM EMPLEAVE WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {id, leaveEL}).toDouble(), 5.0);
    // Saving a leave line also writes its allotment to LEAVETRAN as a DUE entry. The direct insert
    // above made none, so the one counted here comes from save().
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = 'DUE' AND QTY = 5"),
                    {id, leaveEL}),
              1);
    // Clears the table again, so that the count of 0 after the refused save below means what it
    // says.
    ASSERT_TRUE(l.remove(QStringLiteral("Privilege Leave")).done());

    const LineResult noDate = l.save({QStringLiteral("Sick Leave"), {QStringLiteral("4"), QStringLiteral("2"), QString()}}, {});
    EXPECT_EQ(noDate.status, LineResult::Status::Refused);
    EXPECT_EQ(noDate.message, QStringLiteral("Leave Start Date Can't Be Blank..."));
    // The third value box, the start date; the two quantities before it are filled and accepted.
    EXPECT_EQ(noDate.box, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE")), 0);
    ASSERT_TRUE(l.save({QStringLiteral("Sick Leave"), {QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("01/04/2024")}}, {}).done());
    EXPECT_EQ(lines(l), QStringList{QStringLiteral("01|Sick Leave|Yearly|4|2|01/04/2024")});
    EXPECT_EQ(l.panelFor(QStringLiteral("Sick Leave")).values,
              (QStringList{QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("01/04/2024")}));
    EXPECT_TRUE(l.offeredHeads({}).contains(QStringLiteral("Privilege Leave")));
    // A head leaves the offer once the employee has a line for it, while Privilege Leave, whose
    // line was removed, is back.
    EXPECT_FALSE(l.offeredHeads({}).contains(QStringLiteral("Sick Leave")));

    ReimbursementLinesModel& rb = form.reimbursements();
    // No line yet: headings over ten blank lines; only reimbursement heads are offered.
    EXPECT_EQ(rb.rowCount(), 10);
    // A padding row can be read like any other and gives an empty text.
    EXPECT_EQ(rb.cell(0, 1), QString());
    // The new head appears in the offer at once, with no reload of the form in between.
    db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D, REM) VALUES ('Medical', 'E', 'E', 1)"), {});
    EXPECT_EQ(rb.offeredHeads({}), (QStringList{QStringLiteral("Leave Travel"), QStringLiteral("Medical")}));
    ASSERT_TRUE(rb.save({QStringLiteral("Medical"), {QStringLiteral("1250.5")}}, {}).done());
    // Unlike the structure, this table shows the amount without padding it to two decimals: 1250.5
    // and not 1250.50.
    EXPECT_EQ(lines(rb), QStringList{QStringLiteral("01|Medical|1250.5")});
    EXPECT_EQ(rb.offeredHeads({}), QStringList{QStringLiteral("Leave Travel")});
    // The amount box: the stored amount of a head the employee has, empty for any other name.
    EXPECT_EQ(rb.panelFor(QStringLiteral("Medical")).values, QStringList{QStringLiteral("1250.5")});
    // One empty text, not an empty list: the panel always has a value for its single box, also for
    // a name that is no head.
    EXPECT_EQ(rb.panelFor(QStringLiteral("Leave Travel")).values, QStringList{QString()});
    EXPECT_EQ(rb.panelFor(QStringLiteral("No Such Head")).values, QStringList{QString()});
    ASSERT_TRUE(rb.remove(QStringLiteral("Medical")).done());
    // While a line is edited only its own head is offered. Medical is free again after its removal
    // and is still left out, whereas the structure adds the edited head to its full offer.
    EXPECT_EQ(rb.offeredHeads(QStringLiteral("Leave Travel")), QStringList{QStringLiteral("Leave Travel")});
    // A typed 0 counts as no amount here, so the message is the one for a blank box.
    const LineResult zero = rb.save({QStringLiteral("Leave Travel"), {QStringLiteral("0")}}, {});
    EXPECT_EQ(zero.message, QStringLiteral("Amount Can't Be Blank..."));
    EXPECT_EQ(zero.box, 0);
    ASSERT_TRUE(rb.save({QStringLiteral("Leave Travel"), {QStringLiteral("12000")}}, {}).done());
    EXPECT_EQ(lines(rb), QStringList{QStringLiteral("01|Leave Travel|12000")});
    EXPECT_EQ(rb.deleteQuestion(), QStringLiteral("Are You Sure to Delete..."));
    ASSERT_TRUE(rb.remove(QStringLiteral("Leave Travel")).done());
    EXPECT_EQ(rb.lineCount(), 0);
}

// Amounts typed into a line's boxes are the numbers their texts begin with: Indian grouping is the
// amount, a text that begins with no number is 0; only a figure past the amount limit is refused,
// with its box named, and nothing is written.
TEST_P(EmployeeModelsTest, LineAmountsAreTheNumbersTheirTextsBeginWith)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    EmployeeFormModel form(context(), false);
    ASSERT_TRUE(form.load(id));
    const char* const refusedText = "Amount can't be above 999999999.99...";
    const char* const blankText = "Amount Can't Be Blank...";
    // Two refusal columns because the tables differ at zero: the structure stores a line of 0, and
    // the reimbursements refuse it as blank. "1,50,000" is read as 150000, "12abc" as 12, and
    // "1e300" as 1, because the exponent is not taken as part of the number. Negative amounts are
    // accepted by both.
    const struct {
        const char* typed;
        double stored;
        const char* structureRefusal;      // nullptr: stored
        const char* reimbursementRefusal;  // nullptr: stored
    } cases[] = {
        {"25,000", 25000, nullptr, nullptr},
        {"1,50,000", 150000, nullptr, nullptr},
        {"150,000.50", 150000.5, nullptr, nullptr},
        {"12abc", 12, nullptr, nullptr},
        {"-500", -500, nullptr, nullptr},
        {"1e300", 1, nullptr, nullptr},
        {"abc", 0, nullptr, blankText},
        {"nan", 0, nullptr, blankText},
        {"99999999999999999999", 0, refusedText, refusedText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QLatin1String(c.typed);
        StructureLinesModel& s = form.structure();
        // Both saves run before anything is checked, and each table is judged on its own result,
        // since the same text may be stored in one and refused in the other.
        const LineResult rs = s.save({QStringLiteral("House Rent"), {typed}}, {});
        ReimbursementLinesModel& rb = form.reimbursements();
        const LineResult rr = rb.save({QStringLiteral("Leave Travel"), {typed}}, {});
        const QVariant rent = db().scalar(
            QStringLiteral("SELECT AMOUNT FROM EMPS E JOIN EDPS H ON H.ID = E.EDPS_ID WHERE E.EMP_ID = ? AND H.EDPS = 'House Rent'"), {id});
        if (c.structureRefusal) {
            EXPECT_EQ(rs.status, LineResult::Status::Refused);
            EXPECT_EQ(rs.box, 0);
            EXPECT_EQ(rs.message, QLatin1String(c.structureRefusal));
            // An invalid value means the query found no row. Comparing with 0 would not do,
            // because 0 is an amount that can be stored.
            EXPECT_FALSE(rent.isValid());
        } else {
            ASSERT_TRUE(rs.done()) << rs.message.toStdString();
            EXPECT_DOUBLE_EQ(rent.toDouble(), c.stored);
            // The line is removed so that the next case adds a new one; otherwise a refusal could
            // not be told by the row's absence.
            ASSERT_TRUE(s.remove(QStringLiteral("House Rent")).done());
        }
        if (c.reimbursementRefusal) {
            EXPECT_EQ(rr.status, LineResult::Status::Refused);
            EXPECT_EQ(rr.box, 0);
            EXPECT_EQ(rr.message, QLatin1String(c.reimbursementRefusal));
            EXPECT_EQ(rb.lineCount(), 0);
        } else {
            ASSERT_TRUE(rr.done()) << rr.message.toStdString();
            // Fifteen digits are needed: with the default of six, 150000.5 would lose its half and
            // the expected text would be wrong.
            EXPECT_EQ(lines(rb), QStringList{QStringLiteral("01|Leave Travel|") + QString::number(c.stored, 'g', 15)});
            ASSERT_TRUE(rb.remove(QStringLiteral("Leave Travel")).done());
        }
    }
    // Leave openings and allotments likewise.
    LeaveLinesModel& l = form.leaves();
    // The opening 4 is fine and the allotment is just over the limit, so the refusal has to name
    // box 1. Nothing of the line is stored, not even the valid opening.
    const LineResult past = l.save({QStringLiteral("Sick Leave"), {QStringLiteral("4"), QStringLiteral("1000000000"), QStringLiteral("01/04/2024")}}, {});
    EXPECT_EQ(past.status, LineResult::Status::Refused);
    EXPECT_EQ(past.message, QStringLiteral("Allotted can't be above 999999999.99..."));
    EXPECT_EQ(past.box, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE")), 0);
    // "4 days" gives 4 and "abc" gives 0; a leave may be stored with an allotment of 0, unlike a
    // reimbursement.
    ASSERT_TRUE(l.save({QStringLiteral("Sick Leave"), {QStringLiteral("4 days"), QStringLiteral("abc"), QStringLiteral("01/04/2024")}}, {}).done());
    const auto leave = db().row(QStringLiteral("SELECT OP_QTY, ALLOTED FROM EMPLEAVE WHERE EMP_ID = ?"), {id});
    ASSERT_TRUE(leave.has_value());
    EXPECT_DOUBLE_EQ(leave->value(0).toDouble(), 4);
    EXPECT_DOUBLE_EQ(leave->value(1).toDouble(), 0);
}

// An employee of a location the user does not hold: every line command leaves the database as it was.
TEST_P(EmployeeModelsTest, LinesOfAnotherLocationAreNotWritten)
{
    EmployeeEntry p = validEntry(QStringLiteral("p"));
    p.location = QStringLiteral("Pune");
    const qint64 pune = saveNew(p);
    // Set only after the Pune employee is stored. The models below are given a fresh context(),
    // which carries the narrowed locations.
    userLocations = {int(loc1)};
    EmployeeFormModel form(context(), false);
    EXPECT_FALSE(form.load(pune).has_value());
    // Lines asked for by id alone are refused as well; the frozen checks count him as frozen.
    form.structure().setEmployee(context(), pune);
    EXPECT_EQ(form.structure().save({QStringLiteral("House Rent"), {QStringLiteral("5")}}, {}).status,
              LineResult::Status::Frozen);
    // The leave lines answer with the location itself as the reason, where the structure above
    // reports the employee as frozen.
    form.leaves().setEmployee(context(), pune);
    const LineResult r =
        form.leaves().save({QStringLiteral("Sick Leave"), {QStringLiteral("4"), QString(), QStringLiteral("01/04/2024")}}, {});
    EXPECT_EQ(r.status, LineResult::Status::LocationNotAllowed);
    EXPECT_EQ(r.message, lineLocationMessage());
    // Only the refused head is counted, so any lines he got when he was first saved do not disturb
    // the result.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {pune, hra}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE WHERE EMP_ID = ?"), {pune}), 0);
}

// The nominees as a line table keyed by their own serial: the grid shows the stored serials (gaps
// included), a save adds or changes by serial, the next serial follows the highest.
TEST_P(EmployeeModelsTest, NomineeLinesKeyedBySerial)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    EmployeeFormModel form(context(), false);
    ASSERT_TRUE(form.load(id));
    NomineeLinesModel& n = form.nomineeLines();
    // The nominee table has no padding rows, unlike the structure with 15 and the reimbursements
    // with 10.
    EXPECT_EQ(n.rowCount(), 0);
    EXPECT_EQ(n.nextKey(), QStringLiteral("1"));

    // The serial takes the place of the head, so a fault in it is reported as box -1 and a missing
    // name as box 0. "x2" begins with no number and is treated like a blank serial.
    const struct {
        LineInput line;
        const char* message;
        int box;
    } refusals[] = {
        {{QString(), {QStringLiteral("Ravi")}}, "Serial No. Can't Be Blank....", -1},
        {{QStringLiteral("x2"), {QStringLiteral("Ravi")}}, "Serial No. Can't Be Blank....", -1},
        {{QStringLiteral("99999999999999999999"), {QStringLiteral("Ravi")}}, "Srno can't be above 999999999.99...", -1},
        {{QStringLiteral("2"), {QString(), QStringLiteral("Son")}}, "Name Can't be Blank....", 0},
    };
    for (const auto& r : refusals) {
        const LineResult out = n.save(r.line, {});
        EXPECT_EQ(out.status, LineResult::Status::Refused) << r.message;
        EXPECT_EQ(out.message, QLatin1String(r.message));
        EXPECT_EQ(out.box, r.box) << r.message;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOMINEE WHERE EMP_ID = ?"), {id}), 0);

    const QStringList asha{QStringLiteral("Asha"), QStringLiteral("Wife"), QStringLiteral("03/02/1990"), QStringLiteral("Teacher"),
                           QStringLiteral("Half share")};
    // Serial 3 is saved before serial 1, so the order of the grid below comes from the serials and
    // not from the order of saving.
    ASSERT_TRUE(n.save({QStringLiteral("3"), asha}, {}).done());
    // Only two of the five values are given; the others are stored and shown as empty.
    ASSERT_TRUE(n.save({QStringLiteral("1"), {QStringLiteral("Ravi"), QStringLiteral("Son")}}, {}).done());
    EXPECT_EQ(lines(n), (QStringList{QStringLiteral("1|Ravi|Son|||"),
                                     QStringLiteral("3|Asha|Wife|03/02/1990|Teacher|Half share")}));
    EXPECT_EQ(n.headerData(0, Qt::Horizontal).toString(), QStringLiteral("SRNO"));
    // The remark column asks for no alignment of its own, which leaves the view's default for
    // text.
    EXPECT_FALSE(n.index(1, 5).data(Qt::TextAlignmentRole).isValid());
    EXPECT_EQ(n.nextKey(), QStringLiteral("4"));
    EXPECT_EQ(n.panelFor(QStringLiteral("3")).values, asha);
    // A serial without a nominee gives five empty texts, one for each box, so the panel is
    // cleared.
    EXPECT_EQ(n.panelFor(QStringLiteral("2")).values, QStringList(5, QString()));

    // The same serial again changes that nominee.
    ASSERT_TRUE(n.save({QStringLiteral("1"), {QStringLiteral("Ravi Kumar"), QStringLiteral("Son")}}, {}).done());
    // Still two lines, although the save was called as for a new line: the serial alone decides
    // between adding and changing.
    EXPECT_EQ(n.lineCount(), 2);
    EXPECT_EQ(n.cell(0, 1), QStringLiteral("Ravi Kumar"));

    EXPECT_EQ(n.checkRemove(QStringLiteral("2")).status, LineResult::Status::NotFound);
    EXPECT_EQ(n.checkRemove(QString()).message, QStringLiteral("Record Not Found..."));
    EXPECT_EQ(n.deleteQuestion(), QStringLiteral("Are You Sure To Delete..."));
    ASSERT_TRUE(n.remove(QStringLiteral("3")).done());
    EXPECT_EQ(lines(n), QStringList{QStringLiteral("1|Ravi Kumar|Son|||")});
    // Only serial 1 is left, so the next is 2. The serial 3 just deleted is not held back.
    EXPECT_EQ(n.nextKey(), QStringLiteral("2"));

    // Another location's employee: nothing is written.
    EmployeeEntry p = validEntry(QStringLiteral("p"));
    p.location = QStringLiteral("Pune");
    const qint64 pune = saveNew(p);
    userLocations = {int(loc1)};
    // Used without a form, so there is no load() to turn the employee away; the save itself has to
    // check the location.
    NomineeLinesModel other;
    other.setEmployee(context(), pune);
    const LineResult refused = other.save({QStringLiteral("1"), {QStringLiteral("Nobody")}}, {});
    EXPECT_EQ(refused.status, LineResult::Status::LocationNotAllowed);
    EXPECT_EQ(refused.message, lineLocationMessage());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOMINEE WHERE EMP_ID = ?"), {pune}), 0);
}

// The rights the writes ask for: Add for a new employee, Edit for a stored one; the administrator
// holds both, a user only what his rights on the menu item grant.
TEST_P(EmployeeModelsTest, WritesNeedTheUsersRight)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    const QString item = QStringLiteral("mnuEmployeeMaster");
    // The first flag grants Add and the second Edit, as the answers below show: with the first
    // alone a new employee may be written and a stored one may not, and with the second it is the
    // other way round.
    logOnClerk(item, true, false, false);
    payroll::PayrollContext clerk = context();
    clerk.userId = 77;
    clerk.userName = QStringLiteral("CLERK");
    EmployeeFormModel form(clerk, false);
    // Nothing is loaded yet, so the right asked for is Add. No value means that the write is
    // allowed.
    EXPECT_FALSE(form.writeRefusal(item).has_value());
    ASSERT_TRUE(form.load(id));
    EXPECT_EQ(form.writeRefusal(item), QStringLiteral("You do not have the right to do this..."));
    // A menu item that grants the user nothing refuses him.
    EXPECT_EQ(form.writeRefusal(QStringLiteral("mnuNoSuchItem")), QStringLiteral("You do not have the right to do this..."));
    // The rights change while the form is open, and the same form gives the new answer, so it
    // cannot rely on rights read when it was built.
    logOnClerk(item, false, true, false);
    EXPECT_FALSE(form.writeRefusal(item).has_value());
    // Clearing the form turns the next write into an add, for which the Edit right is not enough.
    form.clear();
    EXPECT_TRUE(form.writeRefusal(item).has_value());

    payroll::PayrollContext admin = context();
    // Only the user name is changed from the ordinary context; it is what makes this user the
    // administrator.
    admin.userName = QStringLiteral("admin");
    EmployeeFormModel byAdmin(admin, false);
    ASSERT_TRUE(byAdmin.load(id));
    EXPECT_FALSE(byAdmin.writeRefusal(item).has_value());
}

// Uses the form's own nominee calls in place of the line table, and then the user-defined values,
// which are saved by a call of their own and not with the employee.
TEST_P(EmployeeModelsTest, NomineesAndUserDefinedValues)
{
    db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE) VALUES ('V', 'Visa Expiry', 'Date')"), {});
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    EmployeeFormModel form(context(), false);
    // Id 0 stands for no employee: the result has a row for each defined field, ready to be
    // filled.
    std::vector<UdfValueRow> rows = udfValueRows(db(), 0);
    ASSERT_EQ(rows.size(), 1u);
    rows[0].value = QStringLiteral("01/01/2026");
    // No refusal does not mean stored: there is no employee to attach the value to, so the count
    // below must stay 0.
    EXPECT_FALSE(form.saveUdfValues(rows).has_value());   // a new employee: nothing
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP_UDF"), {}), 0);
    ASSERT_TRUE(form.load(id));

    EXPECT_EQ(form.nextNomineeSerial(), 1);
    // The boxes are counted differently here than in the line table: the serial is box 0 and the
    // name box 1, not -1 and 0.
    EXPECT_EQ(form.saveNominee({0, QStringLiteral("Ravi"), {}, {}, {}, {}}).box, 0);
    const LineResult noName = form.saveNominee({1, QString(), {}, {}, {}, {}});
    EXPECT_EQ(noName.message, QStringLiteral("Name Can't be Blank...."));
    EXPECT_EQ(noName.box, 1);
    ASSERT_TRUE(form.saveNominee({1, QStringLiteral("Ravi"), QStringLiteral("Son"), {}, {}, {}}).done());
    EXPECT_EQ(form.nextNomineeSerial(), 2);
    EXPECT_EQ(form.checkNomineeDelete(5).message, QStringLiteral("Record Not Found..."));
    ASSERT_TRUE(form.deleteNominee(1).done());
    EXPECT_TRUE(form.nominees().empty());

    // The employee's save writes no user-defined value; the values' own save refuses a value by
    // its type, storing nothing, and stores a date in its full form.
    rows = form.udfRows();
    ASSERT_EQ(rows.size(), 1u);
    form.markUdfChanged();
    // Read separately so that the form is not loaded again, which keeps its mark of changed values
    // in place for the save.
    const auto stored = loadEmployee(context(), id, false);
    ASSERT_TRUE(stored.has_value());
    EmployeeEntry e = stored->entry;
    e.father = QStringLiteral("Changed");
    EXPECT_EQ(form.save(e).status, SaveResult::Status::Saved);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FATHER FROM EMP WHERE EMP_ID = ?"), {id}).toString(), QStringLiteral("Changed"));
    rows[0].value = QStringLiteral("soon");
    const auto refused = form.saveUdfValues(rows);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->message, QStringLiteral("Value should be a date."));
    // Holds for both saves above: the employee's own save wrote no value, and neither did the
    // refused one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP_UDF WHERE EMP_ID = ?"), {id}), 0);
    rows[0].value = QStringLiteral("5/3/2026");
    EXPECT_FALSE(form.saveUdfValues(rows).has_value());
    ASSERT_EQ(rows.size(), 1u);
    // saveUdfValues() writes the full form back into the caller's rows, so 5/3/2026 turns into
    // 05/03/2026 on the page as well as in the table.
    EXPECT_EQ(rows[0].value, QStringLiteral("05/03/2026"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT UDF_VALUE FROM EMP_UDF WHERE EMP_ID = ?"), {id}).toString(),
              QStringLiteral("05/03/2026"));

    // Each value goes to the field its row names, also when another desktop has added a field
    // that sorts before it since the page was filled.
    db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE) VALUES ('A', 'Badge', 'Text')"), {});
    const qint64 visa = rows[0].definition.id;
    rows[0].value = QStringLiteral("7/8/2027");
    EXPECT_FALSE(form.saveUdfValues(rows).has_value());
    // The visa value was replaced, not added a second time, and Badge got no row because the page
    // never showed it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP_UDF WHERE EMP_ID = ?"), {id}), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT UDF_VALUE FROM EMP_UDF WHERE EMP_ID = ? AND UDF_ID = ?"), {id, visa}).toString(),
              QStringLiteral("07/08/2027"));
}

// The list is checked for its order, its lookups by row and name, and its two limits: the user's
// locations and the right to view.
TEST_P(EmployeeModelsTest, TheListModelHoldsTheUsersEmployees)
{
    EmployeeEntry p = validEntry(QStringLiteral("p"));
    p.location = QStringLiteral("Pune");
    // Codes 10 and 9 tell a numeric order from a text order, in which "10" would come first. The
    // employee with 10 is also saved first, so the order of entry cannot give the expected result.
    p.code = QStringLiteral("10");
    const qint64 pune = saveNew(p);
    EmployeeEntry m = validEntry(QStringLiteral("m"));
    m.code = QStringLiteral("9");
    const qint64 mumbai = saveNew(m);
    EmployeeListModel list;
    list.load(context(), QStringLiteral("A"), true);
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.columnCount(), 5);
    EXPECT_EQ(list.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Emp Name"));
    EXPECT_EQ(list.empIdAt(0), mumbai);   // code 9 before code 10
    EXPECT_EQ(list.index(1, 2).data().toString(), QStringLiteral("10"));
    EXPECT_EQ(list.index(0, 4).data().toString(), QStringLiteral("Clerk"));
    EXPECT_EQ(list.rowOfName(QStringLiteral("EMPLOYEE P")), 1);
    // An unknown name falls back to the first row as long as the list has one; the end of this
    // test shows -1 for an empty list.
    EXPECT_EQ(list.rowOfName(QStringLiteral("nobody")), 0);
    // A row past the end gives 0, which stands for no employee, and does not fail.
    EXPECT_EQ(list.empIdAt(2), 0);
    // The order letter is accepted in lower case; descending puts code 10, the Pune employee,
    // first.
    list.load(context(), QStringLiteral("d"), true);
    EXPECT_EQ(list.empIdAt(0), pune);
    // The user's locations and the view right.
    userLocations = {int(loc1)};
    list.load(context(), QStringLiteral("A"), true);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.empIdAt(0), mumbai);
    // Without the view right the load empties the list; the row from the load before must not
    // remain.
    list.load(context(), QStringLiteral("A"), false);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.rowOfName(QStringLiteral("Employee m")), -1);
}

// Tests written with TEST_P have no parameters of their own and run only through an instantiation
// such as this one.
ZORV_INSTANTIATE_BACKENDS(EmployeeModelsTest);

} // namespace zorv::test
