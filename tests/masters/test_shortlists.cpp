/*
 * Drives the ALLMST1F list form against a real database and checks what the operator sees as well
 * as what lands in the ALLMST table. A test seeds entries, opens the form for one TABLE_NAME,
 * works it through its buttons or its public methods, then compares the recorded messages, the
 * widgets and the row counts. The same form serves lists of three kinds: code and name in a panel,
 * contractors with address and PAN number, and name-only lists that ask through an input box.
 * Messages pile up in one shared record, so a test that compares the whole record clears it
 * between steps.
 */
#include "core/logincontext.h"
#include "ui/masterhelpers.h"
#include "masters/contractorentry.h"
#include "masters/forms/allmst1f.h"
#include "security/userrights.h"
#include "tests/masters/mastersfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace zorv;
using namespace zorv::test;

namespace {

class ShortListTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for
        // here, or the form would be built without a ready fixture. TearDown still runs after a
        // skip; resetting the null pointer is harmless.
        if (IsSkipped())
            return;
        form = std::make_unique<ALLMST1F>();
    }
    void TearDown() override
    {
        // The form goes first, while what the base fixture set up still stands.
        form.reset();
        MastersTest::TearDown();
    }
    // As the menu item opens it.
    void open(const QString& list, const QString& heading)
    {
        // The list name is in place before the load event runs, and the heading is set after it.
        // The heading is also what the panel caption is built from: "Department" gives "Add
        // Department". A test may call this again on the same form to switch lists.
        form->MTABLE_NAME = list;
        form->Form_Load_Event();
        form->Resize_Flex_Grid();
        form->LTITLE->setText(heading);
        form->show();
    }
    QString cell(int row, int column) const
    {
        // A cell without an item gives the same empty string as a blank one, so an empty result
        // does not tell the two apart.
        const QTableWidgetItem* it = form->datagrid1->item(row, column);
        return it ? it->text() : QString();
    }
    void select(const QString& name)
    {
        // Column 1 holds the name. Only rows now in the grid are searched, so an entry on another
        // page is not found.
        for (int r = 0; r < form->datagrid1->rowCount(); ++r)
            if (cell(r, 1) == name) {
                form->datagrid1->setCurrentCell(r, 1);
                return;
            }
        // FAIL returns from this helper alone; the calling test goes on with whatever row was
        // current before.
        FAIL() << "no row " << name.toStdString();
    }
    int entries(const QString& list) const
    {
        // Counts stored rows rather than grid rows, so paging and an outdated display do not
        // affect it.
        return count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = ?"), {list});
    }

    std::unique_ptr<ALLMST1F> form;
};

TEST_P(ShortListTest, CodesAreStoredInUpperCaseAndNeitherCodeNorNameTwice)
{
    open(QStringLiteral("DEPT"), QStringLiteral("Department"));
    form->Command1->click();
    EXPECT_TRUE(form->panelOpen());
    EXPECT_EQ(form->ladd_modify->text(), QStringLiteral("Add Department"));
    // The blanks and the lower case are deliberate: "acc " has to be stored as "ACC", and the
    // lookup by 'Accounts' below finds the row only if the leading blank of the name was dropped.
    form->MCODE->setText(QStringLiteral("acc "));
    form->MNAME->setText(QStringLiteral(" Accounts"));
    form->anotherButton->click();
    // Saved, selected in the list, the panel empty for the next entry.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FIELD_VALUE FROM ALLMST WHERE FIELD_NAME = 'Accounts'")).toString(),
              QStringLiteral("ACC"));
    EXPECT_EQ(form->currentName(), QStringLiteral("Accounts"));
    EXPECT_TRUE(form->panelOpen());
    EXPECT_TRUE(form->MCODE->text().isEmpty());
    EXPECT_TRUE(form->MNAME->text().isEmpty());

    // In the last two rows just one field clashes with the stored ACC / Accounts, and in a
    // different case, so each message proves its own check and that the comparison ignores case.
    struct Case {
        const char* code;
        const char* name;
        const char* message;
    } refused[] = {
        {"", "Sales", "Please enter the code."},
        {"S", "", "Please enter the name."},
        {"Acc", "Sales", "Code Already Exists..."},
        {"S", "ACCOUNTS", "Name Already Exists..."},
    };
    for (const Case& c : refused) {
        form->MCODE->setText(QString::fromUtf8(c.code));
        form->MNAME->setText(QString::fromUtf8(c.name));
        form->anotherButton->click();
        EXPECT_EQ(messages.last(), QString::fromUtf8(c.message)) << c.message;
        EXPECT_TRUE(form->panelOpen());
    }
    // Still the one row from the first save: none of the refused entries was written.
    EXPECT_EQ(entries(QStringLiteral("DEPT")), 1);
}

// The contractors' list takes a name, an address and a PAN number in its panel, and no code.
TEST_P(ShortListTest, ContractorsKeepTheirAddressAndPanNumber)
{
    // Seeded without a code; it is the entry that "ALPHA builders" has to collide with below.
    addListEntry(QStringLiteral("CONTRACTOR"), QStringLiteral("Alpha Builders"));
    open(QStringLiteral("CONTRACTOR"), QStringLiteral("Contractor"));
    form->Command1->click();
    ASSERT_TRUE(form->panelOpen());
    EXPECT_EQ(form->ladd_modify->text(), QStringLiteral("Add Contractor"));
    // isVisibleTo asks whether the field would show along with the form, so the answer does not
    // hang on the window really being on screen.
    EXPECT_FALSE(form->MCODE->isVisibleTo(form.get()));
    EXPECT_TRUE(form->MADDRESS->isVisibleTo(form.get()));
    EXPECT_TRUE(form->MPAN_NO->isVisibleTo(form.get()));

    // The first two rows leave the PAN blank, so only the name can be at fault. The others have a
    // free name and a bad PAN: BETA12345 is four letters and five digits, ABCDE12345 ends in a
    // digit where a letter belongs, and ABCXE1234F has the right shape but an X as its fourth
    // letter.
    struct Case {
        const char* name;
        const char* address;
        const char* pan;
        const char* message;
    } refused[] = {
        {" ", "Pune", "", "Please enter the name."},
        {"ALPHA builders", "Pune", "", "Name Already Exists..."},
        {"Beta Works", "Pune", "BETA12345", "Invalid PAN No..."},
        {"Beta Works", "Pune", "ABCDE12345", "Invalid PAN No..."},
        {"Beta Works", "Pune", "ABCXE1234F", "Invalid PAN No..."},   // no holder of type X
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.message);
        form->MNAME->setText(QString::fromLatin1(c.name));
        form->MADDRESS->setText(QString::fromLatin1(c.address));
        form->MPAN_NO->setText(QString::fromLatin1(c.pan));
        form->okButton->click();
        EXPECT_EQ(messages.last(), QString::fromLatin1(c.message));
        EXPECT_TRUE(form->panelOpen());
    }
    EXPECT_EQ(entries(QStringLiteral("CONTRACTOR")), 1);

    form->MNAME->setText(QStringLiteral(" Beta Works "));
    form->MADDRESS->setText(QStringLiteral(" 4 Mill Lane, Nashik "));
    // Same shape as the refused ABCXE1234F, but with F as the fourth letter, which is accepted;
    // lower case is raised on saving.
    form->MPAN_NO->setText(QStringLiteral("abcfe1234f"));
    form->anotherButton->click();
    EXPECT_TRUE(form->panelOpen());
    EXPECT_TRUE(form->MADDRESS->text().isEmpty());
    // COL1 holds the address and COL2 the PAN number. The ID is kept to read the same row again
    // after the edit.
    const auto beta = db().row(QStringLiteral("SELECT ID, COL1, COL2, FIELD_VALUE FROM ALLMST WHERE TABLE_NAME = 'CONTRACTOR' AND FIELD_NAME = 'Beta Works'"));
    ASSERT_TRUE(beta);
    EXPECT_EQ(beta->value(1).toString(), QStringLiteral("4 Mill Lane, Nashik"));
    EXPECT_EQ(beta->value(2).toString(), QStringLiteral("ABCFE1234F"));
    // Null and empty text compare equal here, so either way of storing "no code" passes.
    EXPECT_EQ(beta->value(3).toString(), QString());
    // The save with anotherButton left the panel open for a further entry; it is closed before a
    // row is picked for editing.
    form->cancelButton->click();

    // Edit shows what was stored; a blank PAN number is allowed and the name may stay its own.
    select(QStringLiteral("Beta Works"));
    form->Command2->click();
    EXPECT_EQ(form->MADDRESS->text(), QStringLiteral("4 Mill Lane, Nashik"));
    EXPECT_EQ(form->MPAN_NO->text(), QStringLiteral("ABCFE1234F"));
    form->MPAN_NO->clear();
    form->okButton->click();
    EXPECT_FALSE(form->panelOpen());
    EXPECT_EQ(masters::readContractor(db(), beta->value(0).toLongLong())->pan, QString());
    // Alpha and Beta: the edit changed the row in place and added none.
    EXPECT_EQ(entries(QStringLiteral("CONTRACTOR")), 2);

    // Other lists keep their code and show no address.
    open(QStringLiteral("DEPT"), QStringLiteral("Department"));
    // The same form object is used again, so the fields switched for the contractors must switch
    // back.
    form->Command1->click();
    EXPECT_TRUE(form->MCODE->isVisibleTo(form.get()));
    EXPECT_FALSE(form->MADDRESS->isVisibleTo(form.get()));
}

TEST_P(ShortListTest, EditKeepsItsOwnCodeAndNameAndOkClosesThePanel)
{
    addListEntry(QStringLiteral("CITY"), QStringLiteral("Pune"), QStringLiteral("PN"));
    open(QStringLiteral("CITY"), QStringLiteral("City"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("PN"));
    select(QStringLiteral("Pune"));
    form->Command2->click();
    EXPECT_EQ(form->ladd_modify->text(), QStringLiteral("Modify City"));
    EXPECT_EQ(form->MCODE->text(), QStringLiteral("PN"));
    EXPECT_FALSE(form->anotherButton->isEnabled());
    // Saved unchanged, so the duplicate checks must leave out the entry being edited, or PN and
    // Pune would clash with themselves.
    form->okButton->click();
    EXPECT_FALSE(form->panelOpen());
    EXPECT_TRUE(messages.entries().empty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(entries(QStringLiteral("CITY")), 1);
    // OK on an empty panel: the code message, then the panel closes.
    form->Command1->click();
    // Compare the contractors' panel, where OK with a blank name but a filled address keeps the
    // panel open.
    form->okButton->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Please enter the code."));
    EXPECT_FALSE(form->panelOpen());
    EXPECT_TRUE(form->Command1->isEnabled());
}

TEST_P(ShortListTest, NameOnlyListsAddThroughAnInputBoxAndShowNoCode)
{
    // The code X1 is stored on purpose: the blank cell below then shows that the form hides it,
    // not that there was none.
    addListEntry(QStringLiteral("HOD"), QStringLiteral("Mr A"), QStringLiteral("X1"));
    open(QStringLiteral("HOD"), QStringLiteral("HOD"));
    EXPECT_EQ(cell(0, 2), QString());   // no Code column for a name-only list
    QString prompt;
    // The asker stays installed, so the second click further down offers the same name again.
    setTextAsker([&](const QString& title, const QString& p, const QString&) -> std::optional<QString> {
        EXPECT_EQ(title, QStringLiteral("Add New"));
        prompt = p;
        return QStringLiteral("O'Hara");
    });
    form->Command1->click();
    EXPECT_EQ(prompt, QStringLiteral("HOD"));
    EXPECT_FALSE(form->panelOpen());
    EXPECT_EQ(entries(QStringLiteral("HOD")), 2);
    // The apostrophe is stored as a back-quote.
    EXPECT_EQ(form->currentName(), QStringLiteral("O`Hara"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'HOD' AND FIELD_NAME = ?"), {"O`Hara"}), 1);
    // The typed O'Hara is now refused although the table holds O`Hara, so the check has to compare
    // the converted name.
    form->Command1->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Already Exists..."));
    EXPECT_EQ(entries(QStringLiteral("HOD")), 2);
}

TEST_P(ShortListTest, NameOnlyRenameAcceptsANameAlreadyInTheList)
{
    addListEntry(QStringLiteral("HOD"), QStringLiteral("Mr A"));
    addListEntry(QStringLiteral("HOD"), QStringLiteral("Mr B"));
    open(QStringLiteral("HOD"), QStringLiteral("HOD"));
    select(QStringLiteral("Mr B"));
    setTextAsker([](const QString&, const QString&, const QString&) -> std::optional<QString> {
        return QStringLiteral("Mr A");
    });
    form->Command2->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Changed..."));
    // Both rows now read Mr A. Unlike adding, renaming in a name-only list makes no duplicate
    // check.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'HOD' AND FIELD_NAME = 'Mr A'")), 2);
}

TEST_P(ShortListTest, DeleteFollowsTheUsageCheckOfTheList)
{
    // Cities, departments and designations an employee has stay, naming the employees' table.
    const qint64 dept = addListEntry(QStringLiteral("DEPT"), QStringLiteral("Stores"), QStringLiteral("ST"));
    // The employee refers to the department by its row ID, not by its name or code.
    addEmployee({{QStringLiteral("DEPT"), dept}});
    open(QStringLiteral("DEPT"), QStringLiteral("Department"));
    select(QStringLiteral("Stores"));
    form->Command4->click();
    // Comparing the whole record also proves that no delete question followed the refusal.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Transaction Found In Table : EMP")});
    EXPECT_EQ(entries(QStringLiteral("DEPT")), 1);

    // A cost centre is checked by no list of its kind: the warning, then the question; one an
    // employee has is kept all the same.
    messages.clear();
    const qint64 used = addListEntry(QStringLiteral("COST_CENTER"), QStringLiteral("CC0"), QStringLiteral("C0"));
    addEmployee({{QStringLiteral("CC_ID"), used}});
    addListEntry(QStringLiteral("COST_CENTER"), QStringLiteral("CC1"), QStringLiteral("C1"));
    open(QStringLiteral("COST_CENTER"), QStringLiteral("Cost Center"));
    select(QStringLiteral("CC0"));
    form->Command4->click();
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Failed to validate transaction..."),
                                             QStringLiteral("Can't Delete While Transaction Found...")}));
    messages.clear();
    select(QStringLiteral("CC1"));
    form->Command4->click();
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Failed to validate transaction..."),
                                             QStringLiteral("Are You Sure to Delete...yes/no")}));
    // CC0 is left. No answer was queued for the question on CC1, yet the row went, so the fixture
    // agrees by default.
    EXPECT_EQ(entries(QStringLiteral("COST_CENTER")), 1);

    // A city used by a location but by no employee stays: the location would drop out of the
    // locations with their city and state.
    messages.clear();
    const qint64 city = addListEntry(QStringLiteral("CITY"), QStringLiteral("Nagpur"), QStringLiteral("NG"));
    // No employee has this city, so the employee check passes without a message and the refusal
    // comes from the location alone.
    db().execute(QStringLiteral("INSERT INTO LOCATION (LOCATION, CITY) VALUES ('Plant', ?)"), {city});
    open(QStringLiteral("CITY"), QStringLiteral("City"));
    select(QStringLiteral("Nagpur"));
    form->Command4->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Can't Delete While Transaction Found...")});
    EXPECT_EQ(entries(QStringLiteral("CITY")), 1);

    // A list nothing refers to: the warning, then the question.
    messages.clear();
    addListEntry(QStringLiteral("HOD"), QStringLiteral("Chief"));
    open(QStringLiteral("HOD"), QStringLiteral("HOD"));
    select(QStringLiteral("Chief"));
    form->Command4->click();
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Failed to validate transaction..."),
                                             QStringLiteral("Are You Sure to Delete...yes/no")}));
    EXPECT_EQ(entries(QStringLiteral("HOD")), 0);
}

TEST_P(ShortListTest, WritesNeedTheRightsOnTheMenuItemOfTheListShown)
{
    const QString refused = security::rightRefusedText();
    // Adding a city succeeds below and changing it is refused, so the false in the middle is the
    // edit right.
    logOnClerk(QStringLiteral("citym"), true, false, true);   // rights on the City list alone
    open(QStringLiteral("DEPT"), QStringLiteral("Department"));
    // The methods are called directly instead of clicking, so the rights check is tested in the
    // write itself, whatever state the buttons are in.
    form->New_Item();
    form->MCODE->setText(QStringLiteral("AC"));
    form->MNAME->setText(QStringLiteral("Accounts"));
    EXPECT_FALSE(form->Save_Record(false));
    EXPECT_EQ(entries(QStringLiteral("DEPT")), 0);
    EXPECT_EQ(messages.texts(), QStringList{refused});

    // A new form starts without the refused entry in its panel; the clerk stays logged on.
    form = std::make_unique<ALLMST1F>();
    open(QStringLiteral("CITY"), QStringLiteral("City"));
    form->New_Item();
    form->MCODE->setText(QStringLiteral("PN"));
    form->MNAME->setText(QStringLiteral("Pune"));
    EXPECT_TRUE(form->Save_Record(false));
    EXPECT_EQ(entries(QStringLiteral("CITY")), 1);
    // Changing an entry needs the edit right, which this user lacks.
    form->Cancel_Item();
    select(QStringLiteral("Pune"));
    form->Edit_Item();
    form->MNAME->setText(QStringLiteral("Poona"));
    messages.clear();
    EXPECT_FALSE(form->Save_Record(false));
    EXPECT_EQ(messages.texts(), QStringList{refused});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE FIELD_NAME = 'Poona'")), 0);

    // A name-only list: the input-box add, the rename and the delete are refused alike.
    addListEntry(QStringLiteral("HOD"), QStringLiteral("Mr A"));
    form = std::make_unique<ALLMST1F>();
    open(QStringLiteral("HOD"), QStringLiteral("HOD"));
    // Mr B is not in the list, so a refusal can only come from the missing rights, not from the
    // duplicate check.
    setTextAsker([](const QString&, const QString&, const QString&) -> std::optional<QString> {
        return QStringLiteral("Mr B");
    });
    messages.clear();
    form->New_Item();
    select(QStringLiteral("Mr A"));
    form->Edit_Item();
    // A yes stands ready, so if the delete ever got as far as its question the row would go and
    // the counts below would fail.
    messages.answer(true);
    form->Delete_Item();
    // Three refusals and nothing else: the delete stops before even the "Failed to validate
    // transaction..." warning, so the right is checked first.
    EXPECT_EQ(messages.texts(), QStringList({refused, refused, refused}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'HOD' AND FIELD_NAME = 'Mr A'")), 1);
    EXPECT_EQ(entries(QStringLiteral("HOD")), 1);
}

TEST_P(ShortListTest, SerialNumbersRestartOnEveryPageAndFindTurnsThePage)
{
    // Names are padded to two digits, Desig 01 to Desig 23, so that their text order is also their
    // number order.
    for (int i = 1; i <= 23; ++i)
        addListEntry(QStringLiteral("DESIG"), QStringLiteral("Desig %1").arg(i, 2, 10, QLatin1Char('0')),
                     QStringLiteral("D%1").arg(i));
    open(QStringLiteral("DESIG"), QStringLiteral("Designation"));
    EXPECT_EQ(form->LTOTAL_RECORDS->text(), QStringLiteral("23 Record(s)"));
    // The answer is set before the click because the lookup runs inside it.
    answerLookup(QStringLiteral("Desig 23"));
    form->findButton->click();
    EXPECT_EQ(lookupCaption, QStringLiteral("Find"));
    EXPECT_EQ(form->MPAGE_NO->text(), QStringLiteral("2"));
    // Entry 23 on page 2 means a page holds 12 to 22 entries, so numbering that ran on would show
    // at least 13 here instead of 01.
    EXPECT_EQ(cell(0, 0), QStringLiteral("01"));
    EXPECT_EQ(form->currentName(), QStringLiteral("Desig 23"));
}

TEST_P(ShortListTest, AnEmptyListShowsItsOwnZeroText)
{
    open(QStringLiteral("STATE"), QStringLiteral("State"));
    // The wording differs from the filled list, which says "Record(s)"; nothing is seeded for
    // STATE.
    EXPECT_EQ(form->LTOTAL_RECORDS->text(), QStringLiteral("0 Record"));
}

// Parameterised tests run only once instantiated; this runs each test above against the backends
// the macro supplies.
ZORV_INSTANTIATE_BACKENDS(ShortListTest);

} // namespace
