/*
 * Drives the rights and user-management code against a company database and checks both the return
 * values and the rows left in the tables. Menu entries are first turned into MENUMST rows, whose
 * ids key the rights: USERPER holds them per user, PERMST as templates per user type. The usual
 * path is loadRights, change flags in the returned rows, saveRights, then actAs a user and ask
 * userRights() or the guarded action. The later tests save, delete and export users under
 * different sessions. The menu master must be filled before rights are loaded, and actAs decides
 * whom session() and ctx() describe.
 */
#include "tests/security/securityfixture.h"

#include "core/logincontext.h"
#include "foundation/context/menurights.h"
#include "ui/rightsswitch.h"
#include "core/menutable.h"
#include "platform/workbook/workbookreader.h"
#include "schema/seeds.h"
#include "platform/crypto/passwordhash.h"
#include "security/forms/loginsequence.h"
#include "security/forms/userform.h"
#include "security/usermanager.h"
#include "security/forms/currentrights.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <functional>

using namespace zorv;
using namespace zorv::security;

namespace {

// Adds a filled menu master to the security fixture, with helpers that go from a menu name to its
// id and to its row in a loaded rights grid.
class RightsTest : public test::SecurityTest {
protected:
    void SetUp() override
    {
        SecurityTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be asked
        // for again here; otherwise the menu master would be written to a database that was not
        // set up.
        if (IsSkipped())
            return;
        // Rights grids are built from these rows, so without them loadRights would have no items
        // to list.
        Create_Menu_Master(company, mainMenuEntries());
    }
    // Looks the id up on each call instead of keeping it. A name without a row comes back as 0,
    // and the tests use 0 to mean "not in the menu master".
    int menuId(const char* name) const
    {
        return company.scalar(QStringLiteral("SELECT ID FROM MENUMST WHERE MENU_NAME = ?"), {QLatin1String(name)}).toInt();
    }
    // Returns a pointer into the caller's vector, so a flag set through it is part of what
    // saveRights later receives. It stays valid only while the vector is not resized. The first
    // match wins, which matters when one item is listed twice, and an item that is not listed
    // gives null.
    RightsRow* find(std::vector<RightsRow>& rows, const char* name)
    {
        const int id = menuId(name);
        for (RightsRow& r : rows)
            if (r.menuId == id)
                return &r;
        return nullptr;
    }
};

// Create_Menu_Master must give each item its module and a plain caption, leave out the items
// marked with "***", and be repeatable.
TEST_P(RightsTest, MenuMasterFollowsTheMenu)
{
    auto module = [this](const char* name) {
        return company.scalar(QStringLiteral("SELECT MODULE FROM MENUMST WHERE MENU_NAME = ?"), {QLatin1String(name)}).toString();
    };
    auto caption = [this](const char* name) {
        return company.scalar(QStringLiteral("SELECT CAPTION_NAME FROM MENUMST WHERE MENU_NAME = ?"), {QLatin1String(name)}).toString();
    };
    EXPECT_EQ(caption("mnuUserMan"), QStringLiteral("User Manager"));
    EXPECT_EQ(module("mnuUserMan"), QStringLiteral("Company"));
    EXPECT_EQ(module("mnuSetup"), QStringLiteral("Setup"));
    EXPECT_EQ(module("locationm"), QStringLiteral("Setup"));
    // Separators do get a row, with "-" as the caption; the rights grid is what leaves them out
    // later.
    EXPECT_EQ(caption("mnuSep1"), QStringLiteral("-"));
    // An item whose caption ends in "***" gets no row, shown in the menu or not.
    for (const char* name : {"statem", "OTHCALCULATION", "ReconciliationReportm", "ESICDEPOSITENTRYREPORTM"})
        EXPECT_EQ(menuId(name), 0) << name;
    EXPECT_NE(menuId("LoanAllocationm"), 0);
    EXPECT_NE(menuId("Form10m"), 0);
    // Every ampersand goes, a doubled one included.
    for (const MenuEntry& e : mainMenuEntries())
        if (e.caption.contains(QLatin1String("&&"))) {
            QString expected = e.caption;
            // remove drops each occurrence of the character, so "&Save && Close" is expected as
            // "Save  Close", with two spaces and no ampersand left.
            expected.remove(QLatin1Char('&'));
            EXPECT_EQ(caption(e.name.toLatin1().constData()), expected);
        }
    // A second run keeps the ids and adds nothing.
    const int before = company.scalar(QStringLiteral("SELECT COUNT(*) FROM MENUMST")).toInt();
    // The id must survive a second run because USERPER and PERMST refer to items by MENU_ID; a new
    // id would detach the rights already saved.
    const int id = menuId("mnuUserMan");
    Create_Menu_Master(company, mainMenuEntries());
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM MENUMST")).toInt(), before);
    EXPECT_EQ(menuId("mnuUserMan"), id);
}

// Follows one user's rights from an empty grid through the save to the three places they take
// effect: the rights query, the buttons and the check made by the action itself.
TEST_P(RightsTest, UserRightsReachTheButtonsAndTheActions)
{
    const int clerk = addUser(QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    std::vector<RightsRow> rows = loadRights(company, RightsOwner::user(clerk), QStringLiteral("ALL"));
    ASSERT_FALSE(rows.empty());
    // Nothing is stored for the new user yet, so the grid comes from the menu master alone: perId
    // 0 marks a row without a stored counterpart, and its five flags are off.
    for (const RightsRow& r : rows) {
        EXPECT_EQ(r.perId, 0);
        EXPECT_FALSE(r.add || r.edit || r.del || r.print || r.view);
        EXPECT_NE(r.caption, QStringLiteral("-"));
    }
    // The pointer reaches into rows, so the two flags set below travel with the save.
    RightsRow* location = find(rows, "locationm");
    ASSERT_NE(location, nullptr);
    location->add = true;
    location->view = true;
    saveRights(company, RightsOwner::user(clerk), QStringLiteral("ALL"), rows);
    // One row per listed item, also where every right is off.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM USERPER WHERE USER_ID = ?"), {clerk}).toInt(), int(rows.size()));

    actAs(QStringLiteral("CLERK"));
    // Only add and view were saved for this item, so edit and delete must come back off rather
    // than follow from add.
    const MenuRights r = userRights().rights(QStringLiteral("locationm"));
    EXPECT_TRUE(r.add);
    EXPECT_FALSE(r.edit);
    EXPECT_FALSE(r.del);
    QPushButton add, edit, del;
    // A new QPushButton starts enabled, so the disabled edit and delete buttons below show that
    // the call really applied the rights.
    Apply_User_Rights(userRights(), QStringLiteral("locationm"), &add, &edit, &del);
    EXPECT_TRUE(add.isEnabled());
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_FALSE(del.isEnabled());
    // An item without a row, and one that is not in the menu master, grant nothing.
    EXPECT_FALSE(userRights().rights(QStringLiteral("statem")).add);
    // The save above stored a row for this listed item with view off, so a stored row by itself
    // grants nothing.
    EXPECT_FALSE(userRights().has(QStringLiteral("mnuUserMan"), Right::View));

    // The action checks again: a disabled button is not the only guard.
    messages->clear();
    EXPECT_TRUE(checkRight(QStringLiteral("locationm"), Right::Add));
    EXPECT_FALSE(checkRight(QStringLiteral("locationm"), Right::Edit));
    // The messages were cleared before the two checks, so this text can only come from the refused
    // edit.
    EXPECT_EQ(messages->last(), rightRefusedText());

    // The administrator needs no rows; "admin" in any case.
    addUser(QStringLiteral("admin"), QStringLiteral("Ad#min12"));
    // "statem" has no menu master row and these users have no saved rights, so a granted delete
    // shows that the administrator is recognised by name, without a lookup in the rights tables.
    for (const QString& name : {QStringLiteral("admin"), schema::adminUserName()}) {
        actAs(name);
        EXPECT_TRUE(userRights().rights(QStringLiteral("statem")).del) << name.toStdString();
    }
}

// UserRights is given a function instead of a session. It must ask that function again for each
// question, so that a change of user takes effect on an object already in use.
TEST_P(RightsTest, RightsFollowTheSessionTheirSourceGives)
{
    const int clerk = addUser(QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    std::vector<RightsRow> rows = loadRights(company, RightsOwner::user(clerk), QStringLiteral("ALL"));
    find(rows, "locationm")->edit = true;
    saveRights(company, RightsOwner::user(clerk), QStringLiteral("ALL"), rows);

    SessionHub hub;
    // The lambda holds hub by reference, so hub is declared first and is destroyed after rights.
    const UserRights rights([&hub] { return hub.current(); });
    // No one logged on: no right at all.
    EXPECT_FALSE(rights.has(QStringLiteral("locationm"), Right::Edit));
    // Builds a new session for each publish, with just the database, user name and user id filled
    // in.
    auto as = [this](const QString& name, int id) {
        auto s = std::make_shared<Session>();
        s->payroll.db = company;
        s->payroll.userName = name;
        s->payroll.userId = id;
        return s;
    };
    hub.publish(as(QStringLiteral("CLERK"), clerk));
    EXPECT_TRUE(rights.has(QStringLiteral("locationm"), Right::Edit));
    EXPECT_FALSE(rights.has(QStringLiteral("locationm"), Right::Add));
    EXPECT_FALSE(rights.rights(QStringLiteral("statem")).edit);
    // The next session, not the one the source was made in, decides.
    hub.publish(as(QStringLiteral("OTHER"), clerk + 1000));
    // Rights are stored per user id. Only the clerk's id has saved rows, so clerk + 1000 finds
    // none and the edit right is gone.
    EXPECT_FALSE(rights.has(QStringLiteral("locationm"), Right::Edit));
    hub.publish(as(schema::adminUserName(), 0));
    // Id 0 has no rights rows here; the administrator's name alone is enough.
    EXPECT_TRUE(rights.rights(QStringLiteral("statem")).del);
    // A closed company grants nothing to a user who is not the administrator.
    auto closed = as(QStringLiteral("CLERK"), clerk);
    // The user is the same one who held the edit right above; only the database is replaced by an
    // unopened one, so the refusal below comes from that and not from a missing row.
    closed->payroll.db = db::Database();
    hub.publish(closed);
    EXPECT_FALSE(rights.has(QStringLiteral("locationm"), Right::Edit));
}

// A save made under one module must leave the others as they were, while a save under "ALL" also
// clears rows whose items have left the list.
TEST_P(RightsTest, SaveTouchesOnlyItsModule)
{
    const int clerk = addUser(QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    std::vector<RightsRow> all = loadRights(company, RightsOwner::user(clerk), QStringLiteral("ALL"));
    // View is switched on everywhere first, so that a row wrongly touched by the Reports save
    // would stand out as 0.
    for (RightsRow& r : all)
        r.view = true;
    saveRights(company, RightsOwner::user(clerk), QStringLiteral("ALL"), all);

    std::vector<RightsRow> reports = loadRights(company, RightsOwner::user(clerk), QStringLiteral("Reports"));
    ASSERT_FALSE(reports.empty());
    for (RightsRow& r : reports)
        r.view = false;
    saveRights(company, RightsOwner::user(clerk), QStringLiteral("Reports"), reports);
    // The join gives each stored row its module. Rows of Reports must now hold 0 and the rest
    // still 1: a Setup row, for instance, keeps the 1 from the first save.
    for (const QSqlRecord& row : company.rows(QStringLiteral("SELECT MENUMST.MODULE, USERPER.PER_VIEW FROM USERPER, MENUMST "
                                                             "WHERE USERPER.MENU_ID = MENUMST.ID AND USERPER.USER_ID = ?"),
                                              {clerk}))
        EXPECT_EQ(row.value(1).toInt(), row.value(0).toString() == QLatin1String("Reports") ? 0 : 1) << row.value(0).toString().toStdString();

    // Under "ALL" the rows of items no longer listed go.
    company.execute(QStringLiteral("UPDATE MENUMST SET VISIBLE = 0 WHERE MENU_NAME = 'locationm'"));
    // The hidden item is missing from the freshly loaded grid, and a save under "ALL" treats a
    // missing item as one to delete.
    saveRights(company, RightsOwner::user(clerk), QStringLiteral("ALL"), loadRights(company, RightsOwner::user(clerk), QStringLiteral("ALL")));
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM USERPER WHERE USER_ID = ? AND MENU_ID = ?"), {clerk, menuId("locationm")}).toInt(), 0);
    // A module without listed items writes and deletes nothing.
    const int before = company.scalar(QStringLiteral("SELECT COUNT(*) FROM USERPER")).toInt();
    // The count is taken over the whole table, so the empty save may not remove rows of other
    // modules or other users either.
    EXPECT_TRUE(loadRights(company, RightsOwner::user(clerk), QStringLiteral("Windows")).empty());
    saveRights(company, RightsOwner::user(clerk), QStringLiteral("Windows"), {});
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM USERPER")).toInt(), before);
}

// Types and users share loadRights and saveRights; the RightsOwner passed in decides whose rows
// are read and written, so a grid loaded for one owner can be saved for another.
TEST_P(RightsTest, TemplateCopiedToAnotherTypeAndToAUser)
{
    std::vector<RightsRow> rows = loadRights(company, RightsOwner::type(QStringLiteral("Public")), QStringLiteral("ALL"));
    RightsRow* emp = find(rows, "mnuEmployeeMaster");
    ASSERT_NE(emp, nullptr);
    emp->edit = true;
    emp->view = true;
    saveRights(company, RightsOwner::type(QStringLiteral("Public")), QStringLiteral("ALL"), rows);
    // The grid shown for one type saved under another copies the template.
    const auto shown = loadRights(company, RightsOwner::type(QStringLiteral("Public")), QStringLiteral("ALL"));
    // The rows still carry the perId values of the Public template. Saving them under another type
    // must store that type's own rows, whatever owner they were loaded for.
    saveRights(company, RightsOwner::type(QStringLiteral("Field Staff")), QStringLiteral("ALL"), shown);
    auto copied = loadRights(company, RightsOwner::type(QStringLiteral("Field Staff")), QStringLiteral("ALL"));
    ASSERT_NE(find(copied, "mnuEmployeeMaster"), nullptr);
    EXPECT_TRUE(find(copied, "mnuEmployeeMaster")->edit);
    // A perId above 0 shows that the row was read from storage and not merely listed from the menu
    // master.
    EXPECT_GT(find(copied, "mnuEmployeeMaster")->perId, 0);
    // Templates alone change no user's rights; the same grid saved for a user does.
    const int clerk = addUser(QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    actAs(QStringLiteral("CLERK"));
    // The clerk is of type Public, whose template grants edit by now, yet rights are read from the
    // user's own rows and there are none.
    EXPECT_FALSE(userRights().rights(QStringLiteral("mnuEmployeeMaster")).edit);
    saveRights(company, RightsOwner::user(clerk), QStringLiteral("ALL"), shown);
    // No new actAs comes between the save and this question: a changed right counts within the
    // running session.
    EXPECT_TRUE(userRights().rights(QStringLiteral("mnuEmployeeMaster")).edit);
    EXPECT_TRUE(userRights().has(QStringLiteral("mnuEmployeeMaster"), Right::View));
}

// PERMST may hold two rows for the same item and type. The grid must show both unmerged, and
// saving that grid must settle on the later one.
TEST_P(RightsTest, TwoTemplateRowsForOneItemShowTwiceAndTheSaveKeepsOne)
{
    const int item = menuId("mnuEmployeeMaster");
    // Inserts straight into the table because saveRights would leave one row per item. Only edit
    // and view vary, which is enough to tell the two rows apart.
    const auto addRow = [&](int edit, int view) {
        company.execute(QStringLiteral("INSERT INTO PERMST (MENU_ID, USER_TYPE, PER_ADD, PER_EDIT, PER_DELETE, PER_PRINT, PER_VIEW) "
                                       "VALUES (?, 'Public', 0, ?, 0, 0, ?)"),
                        {item, edit, view});
    };
    addRow(1, 0);
    addRow(0, 1);
    std::vector<RightsRow> rows = loadRights(company, RightsOwner::type(QStringLiteral("Public")), QStringLiteral("ALL"));
    std::vector<RightsRow> shown;
    for (const RightsRow& r : rows)
        if (r.menuId == item)
            shown.push_back(r);
    // Stops here if the count is wrong, since the next lines index both elements.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].edit);
    EXPECT_FALSE(shown[0].view);
    EXPECT_FALSE(shown[1].edit);
    EXPECT_TRUE(shown[1].view);
    saveRights(company, RightsOwner::type(QStringLiteral("Public")), QStringLiteral("ALL"), rows);
    const auto stored = company.rows(QStringLiteral("SELECT PER_EDIT, PER_VIEW FROM PERMST WHERE USER_TYPE = 'Public' AND MENU_ID = ?"),
                                     {item});
    ASSERT_EQ(stored.size(), 1u);
    // The rows were (edit 1, view 0) and then (edit 0, view 1). The stored result is 0 and 1: the
    // last row replaces the first, and the flags are not combined into 1 and 1.
    EXPECT_EQ(stored.front().value(0).toInt(), 0);
    EXPECT_EQ(stored.front().value(1).toInt(), 1);
}

// addUserLocation reports success as an empty string and a refusal as the text to show.
TEST_P(RightsTest, LocationsOfAUser)
{
    const int clerk = addUser(QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    const qint64 pune = addLocation(QStringLiteral("Pune"));
    // The location is found without regard to case, so "pune" links the location stored as "Pune",
    // and the correctly spelled second attempt is a duplicate.
    EXPECT_EQ(addUserLocation(company, clerk, QStringLiteral("pune")), QString());
    EXPECT_EQ(addUserLocation(company, clerk, QStringLiteral("Pune")), QStringLiteral("Already Exists..."));
    EXPECT_EQ(addUserLocation(company, clerk, QStringLiteral("Nowhere")), QStringLiteral("Invalid Location..."));
    const auto list = userLocations(company, clerk);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().locationId, pune);
    actAs(QStringLiteral("CLERK"));
    // Load_User_Locations copies the user's locations into the context. With a single location the
    // list is just its id, without a separator.
    Load_User_Locations();
    EXPECT_EQ(ctx().gUserLocationList, QString::number(pune));
    // The delete takes the id of the link between user and location, not the locationId. The
    // context has to be loaded again afterwards to show the change.
    deleteUserLocation(company, list.front().id);
    Load_User_Locations();
    EXPECT_TRUE(ctx().gUserLocationFilter.isEmpty());
}

// A user without rights on the user manager may save only his own row. The same save of another
// user is tried before and after the edit right is granted, so the right alone makes the
// difference.
TEST_P(RightsTest, UserManagerRefusesANonAdministrator)
{
    addUser(QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    // The last argument is the password life in days, 45, which the later checks read back to see
    // whether a save changed it.
    const int other = addUser(QStringLiteral("OTHER"), QStringLiteral("Ot#her123"), 45);
    actAs(QStringLiteral("CLERK"));
    EXPECT_FALSE(canOpenUserManager(*session()));
    EXPECT_FALSE(canManageUsers(*session()));
    // Only its own row is listed.
    const auto list = userList(company, QStringLiteral("CLERK"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().userName, QStringLiteral("CLERK"));

    auto other_ = loadUser(*session(), other);
    ASSERT_TRUE(other_.has_value());
    EXPECT_TRUE(other_->password.isEmpty()); // never read back
    // loadUser leaves the password blank and saveUser refuses a blank one, so a loaded record
    // needs a password typed in before it can be saved.
    other_->password = QStringLiteral("Ne#wPass1");
    other_->pwdLife = QStringLiteral("0");
    EXPECT_EQ(saveUser(*session(), *other_).message, rightRefusedText());
    UserRecord fresh;
    fresh.userName = QStringLiteral("NEW");
    fresh.password = QStringLiteral("Ne#wPass1");
    fresh.fullName = QStringLiteral("New");
    fresh.userType = QStringLiteral("Public");
    EXPECT_EQ(saveUser(*session(), fresh).message, rightRefusedText());
    // The callback counts its calls and answers yes. Had the question been put, the delete would
    // have gone ahead, so asked staying 0 shows that the right is checked first.
    int asked = 0;
    const DeleteUserResult refused = deleteUser(*session(), other, [&asked](const QString&) { return ++asked > 0; });
    EXPECT_EQ(refused.outcome, UserDeletion::Refused);
    EXPECT_EQ(refused.message, rightRefusedText());
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(company.row(QStringLiteral("SELECT ID FROM USERMAN WHERE ID = ?"), {other}).has_value());

    // Its own row saves, but the company-wide password life stays.
    auto own = loadUser(*session(), ctx().gUserId);
    // The life of "0" is dropped without a message: the save succeeds and the other user keeps 45.
    own->password = QStringLiteral("Cl#rk456");
    own->pwdLife = QStringLiteral("0");
    EXPECT_EQ(saveUser(*session(), *own).message, QString());
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT PWD_LIFE FROM USERMAN WHERE ID = ?"), {other}).toInt(), 45);

    // With the edit right on the user manager, the same save of another user goes through.
    std::vector<RightsRow> rows = loadRights(company, RightsOwner::user(ctx().gUserId), QStringLiteral("ALL"));
    // View opens the user manager, and edit is what allows saving another user.
    for (RightsRow& r : rows)
        if (r.menuId == menuId("mnuUserMan"))
            r.view = r.edit = true;
    saveRights(company, RightsOwner::user(ctx().gUserId), QStringLiteral("ALL"), rows);
    EXPECT_TRUE(canOpenUserManager(*session()));
    EXPECT_EQ(saveUser(*session(), *other_).message, QString());
    // Now the same "0" that was ignored above is written.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT PWD_LIFE FROM USERMAN WHERE ID = ?"), {other}).toInt(), 0);
}

// A user who can open the user manager but not manage users may change his name and password, but
// nothing that widens his access. The reserved administrator names stay closed even to the
// administrator when he edits someone else.
TEST_P(RightsTest, ViewOnlyUserCannotRaiseHisOwnRow)
{
    const int clerk = addUser(QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    const int other = addUser(QStringLiteral("OTHER"), QStringLiteral("Ot#her123"));
    // Sets the employee restriction beforehand, so that the "employee view" case below is an
    // attempt to lift it.
    company.execute(QStringLiteral("UPDATE USERMAN SET VIEW_EMPYN = 1 WHERE ID = ?"), {clerk});
    actAs(QStringLiteral("CLERK"));
    std::vector<RightsRow> rows = loadRights(company, RightsOwner::user(clerk), QStringLiteral("ALL"));
    find(rows, "mnuUserMan")->view = true;
    saveRights(company, RightsOwner::user(clerk), QStringLiteral("ALL"), rows);
    ASSERT_TRUE(canOpenUserManager(*session()));
    ASSERT_FALSE(canManageUsers(*session()));

    // Each case makes one forbidden change and names the expected message. The HOD case first
    // inserts the employee, so the name is a valid one and the refusal comes from the missing
    // right instead of "Invalid Name...".
    struct Case {
        const char* what;
        std::function<void(UserRecord&)> change;
        QString message;
    } cases[] = {
        {"ADMIN", [](UserRecord& r) { r.userName = QStringLiteral("admin"); }, reservedUserNameText(QStringLiteral("admin"))},
        {"seeded name", [](UserRecord& r) { r.userName = schema::adminUserName().toLower(); },
         reservedUserNameText(schema::adminUserName())},
        {"type", [](UserRecord& r) { r.userType = QStringLiteral("Private"); }, rightRefusedText()},
        {"employee view", [](UserRecord& r) { r.viewEmpOnly = false; }, rightRefusedText()},
        {"HOD link", [this](UserRecord& r) {
             company.execute(QStringLiteral("INSERT INTO EMP (EMP_NAME) VALUES ('Head One')"));
             r.hodName = QStringLiteral("Head One");
         }, rightRefusedText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is loaded anew for each case so that changes do not add up, and it gets an
        // acceptable password so that only the tested change can be refused.
        UserRecord u = *loadUser(*session(), clerk);
        u.password = QStringLiteral("Cl#rk456");
        c.change(u);
        EXPECT_EQ(saveUser(*session(), u).message, c.message);
        // A refused save must leave the stored row whole, so the protected columns are read back
        // along with the message.
        const auto row = company.row(QStringLiteral("SELECT USER_NAME, USER_TYPE, VIEW_EMPYN, HOD_ID FROM USERMAN WHERE ID = ?"), {clerk});
        EXPECT_EQ(row->value(0).toString(), QStringLiteral("CLERK"));
        EXPECT_EQ(row->value(1).toString(), QStringLiteral("Public"));
        EXPECT_EQ(row->value(2).toInt(), 1);
        EXPECT_EQ(row->value(3).toLongLong(), 0);
    }
    // The window offers him only the boxes he may change.
    {
        USER1F form;
        form.Form_Load_Event();
        form.Command2_Click();
        // The form is never shown, so isVisible would be false for its children; isVisibleTo asks
        // whether the tab would appear together with the form.
        ASSERT_TRUE(form.SSTab1->isVisibleTo(&form));
        for (QWidget* w : std::initializer_list<QWidget*>{form.MUSER_TYPE, form.CVIEW_EMPYN, form.MHOD_ID, form.MPWD_LIFE, form.MIDLE_TIME})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        for (QWidget* w : std::initializer_list<QWidget*>{form.MUSER_NAME, form.MPASSWORD, form.MFULL_NAME})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }

    // Another name and a new password of his own row are his to change.
    UserRecord own = *loadUser(*session(), clerk);
    own.userName = QStringLiteral("CLERK2");
    own.password = QStringLiteral("Cl#rk456");
    EXPECT_EQ(saveUser(*session(), own).message, QString());
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT USER_NAME FROM USERMAN WHERE ID = ?"), {clerk}).toString(), QStringLiteral("CLERK2"));

    // Nobody else takes an administrator's name, not even the administrator for another user;
    // the administrator's own row keeps its name.
    actAs(schema::adminUserName());
    // This save is made by the administrator on another user's row, so the refusal comes from the
    // reserved name and not from a missing right.
    UserRecord renamed = *loadUser(*session(), other);
    renamed.userName = QStringLiteral("Admin");
    renamed.password = QStringLiteral("Ot#her456");
    EXPECT_EQ(saveUser(*session(), renamed).message, reservedUserNameText(QStringLiteral("Admin")));
    UserRecord fresh;
    fresh.userName = schema::adminUserName();
    fresh.password = QStringLiteral("Fr#esh123");
    fresh.fullName = QStringLiteral("Fresh");
    fresh.userType = QStringLiteral("Public");
    EXPECT_EQ(saveUser(*session(), fresh).message, reservedUserNameText(schema::adminUserName()));
    // The same name is accepted here because it already belongs to this row. The type is filled in
    // since a blank one is refused.
    UserRecord admin = *loadUser(*session(), ctx().gUserId);
    admin.password = QStringLiteral("Adm#in123");
    admin.userType = QStringLiteral("Public");
    EXPECT_EQ(saveUser(*session(), admin).message, QString());
    // One row in all: the refused saves added none, and the administrator's own save neither
    // renamed nor doubled his row.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE UPPER(USER_NAME) IN ('ADMIN', ?)"),
                             {schema::adminUserName().toUpper()}).toInt(), 1);
}

// Pins the order of the checks in saveUser, then what is stored, the password history and the
// steps of deleteUser.
TEST_P(RightsTest, UserSaveChecksInOrderAndKeepsHashes)
{
    actAs(schema::adminUserName());
    UserRecord u;
    // Unlike independent cases, these steps build on one record: each repairs the previous error
    // and leaves or adds the next, so the messages show the order. For example, " Ab#1 " passes
    // the blank check, but is refused for length only after full name and type are filled; it has
    // 6 characters with its spaces and 4 without, so the spaces do not count toward the minimum of
    // 5.
    struct Step {
        std::function<void(UserRecord&)> change;
        const char* message;
        UserField focus;
    } steps[] = {
        {[](UserRecord&) {}, "User Name Can't Be Blank...", UserField::UserName},
        {[](UserRecord& r) { r.userName = QStringLiteral("  clerk  "); }, "Password Can't Be Blank...", UserField::Password},
        {[](UserRecord& r) { r.password = QStringLiteral(" Ab#1 "); }, "Full Name Can't Be Blank...", UserField::FullName},
        {[](UserRecord& r) { r.fullName = QStringLiteral("Clerk One"); }, "User Type Can't Be Blank...", UserField::UserType},
        {[](UserRecord& r) { r.userType = QStringLiteral("Private"); }, "Password should be of minimum 5 characters.", UserField::Password},
        {[](UserRecord& r) { r.password = QStringLiteral("abcd#1"); }, "Password should have atleast 1 upper case character.", UserField::Password},
        {[](UserRecord& r) { r.password = QStringLiteral("Abcd#1"); r.hodName = QStringLiteral("Nobody"); }, "Invalid Name...", UserField::HodName},
        // The password life and idle time are the numbers their texts begin with; only a figure
        // past the amount limit is refused, naming the box.
        {[](UserRecord& r) { r.hodName.clear(); r.pwdLife = QStringLiteral("99999999999999999999"); }, "Pwd Life can't be above 999999999.99...", UserField::PwdLife},
        {[](UserRecord& r) { r.pwdLife = QStringLiteral("30 days"); r.idleTime = QStringLiteral("1000000000"); }, "Idle Time can't be above 999999999.99...", UserField::IdleTime},
        {[](UserRecord& r) { r.idleTime = QStringLiteral("1,800"); }, "", UserField::None},
    };
    SaveUserResult last;
    // u keeps its changes from step to step, and last ends up holding the result of the one
    // accepted save, whose id the rest of the test uses.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message);
        s.change(u);
        last = saveUser(*session(), u);
        EXPECT_EQ(last.message, QLatin1String(s.message));
        EXPECT_EQ(last.focus, s.focus);
    }
    ASSERT_GT(last.id, 0);
    const auto row = company.row(QStringLiteral("SELECT USER_NAME, PASSWORD, USER_TYPE, PWD_LIFE, ADD_DATE FROM USERMAN WHERE ID = ?"), {last.id});
    ASSERT_TRUE(row.has_value());
    // The name was typed as "  clerk  " and is stored without the surrounding spaces.
    EXPECT_EQ(row->value(0).toString(), QStringLiteral("clerk"));
    // The stored value is a salted hash that differs from run to run, so it is verified against
    // the password instead of being compared as text.
    EXPECT_TRUE(crypto::verifyPassword(row->value(1).toString(), QStringLiteral("Abcd#1")));
    EXPECT_EQ(row->value(2).toString(), QStringLiteral("Private"));
    // Typed as "30 days": the leading number is taken and the rest ignored.
    EXPECT_EQ(row->value(3).toInt(), 30);
    EXPECT_FALSE(row->isNull(4));
    // Every user takes the company-wide password life.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE PWD_LIFE <> 30")).toInt(), 0);
    // "1,800" is read as 1800, so the comma does not end the number, and like the password life it
    // is applied to all users.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE IDLE_TIME <> 1800")).toInt(), 0);
    // A second user of the same name in another case is a duplicate.
    UserRecord dup = u;
    dup.userName = QStringLiteral("CLERK");
    // A different password that meets the rules, so the name is the only thing left to refuse.
    dup.password = QStringLiteral("Other#12");
    EXPECT_EQ(saveUser(*session(), dup).message, QStringLiteral("Duplicate User Name..."));
    // Saving again with the same password repeats a recent one.
    UserRecord again = *loadUser(*session(), last.id);
    again.password = QStringLiteral("Abcd#1");
    EXPECT_EQ(saveUser(*session(), again).message, QStringLiteral("Password should be different from the last 3 passwords."));
    // Five saves keep four history rows.
    for (int i = 2; i <= 5; ++i) {
        // Gives "Abcd#2" to "Abcd#5". Each differs from the ones before it, so the reuse check
        // lets it pass; with the first save these make five.
        again.password = QStringLiteral("Abcd#%1").arg(i);
        EXPECT_EQ(saveUser(*session(), again).message, QString());
    }
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM USER_PWD WHERE USER_ID = ?"), {last.id}).toInt(), 4);
    // The administrator's row cannot be deleted; another user can, after the question.
    QStringList questions;
    bool answer = true;
    // Records the question and returns answer, which is captured by reference, so one callback can
    // first decline and then agree.
    const auto confirm = [&](const QString& question) {
        questions << question;
        return answer;
    };
    const DeleteUserResult admin = deleteUser(*session(), ctx().gUserId, confirm);
    EXPECT_EQ(admin.outcome, UserDeletion::Refused);
    EXPECT_EQ(admin.message, QStringLiteral("Can't Delete System Administrator..."));
    EXPECT_TRUE(questions.isEmpty());
    answer = false;
    EXPECT_EQ(deleteUser(*session(), last.id, confirm).outcome, UserDeletion::Declined);
    // Exactly one question so far: the refused delete of the administrator asked nothing.
    EXPECT_EQ(questions, QStringList{QStringLiteral("Are You Sure to Delete...yes/no")});
    EXPECT_TRUE(company.row(QStringLiteral("SELECT ID FROM USERMAN WHERE ID = ?"), {last.id}).has_value());
    answer = true;
    EXPECT_EQ(deleteUser(*session(), last.id, confirm).outcome, UserDeletion::Deleted);
    // Deleting the same id again is a refusal with its own message, not a silent success.
    const DeleteUserResult gone = deleteUser(*session(), last.id, confirm);
    EXPECT_EQ(gone.outcome, UserDeletion::Refused);
    EXPECT_EQ(gone.message, QStringLiteral("Record Not found..."));
}

// The exported workbook must list users and dates but neither a password nor its hash, and must be
// readable by its owner only.
TEST_P(RightsTest, PasswordExportWritesNoPassword)
{
    actAs(schema::adminUserName());
    // With no password history the export returns an empty file name; the window turns that into a
    // message and opens nothing.
    EXPECT_EQ(exportPasswordHistory(*session()), QString());
    {
        USER1F form;
        form.cmdEXPORT_PWD_Click();
        EXPECT_EQ(messages->last(), QStringLiteral("Data not found."));
        EXPECT_TRUE(ui->openedFiles().isEmpty());
    }
    // The two dates differ on purpose: 2 May goes with the user and 3 June with the password
    // change, so swapped columns would be noticed in the workbook.
    const int id = addUser(QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"), 0, QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
    company.execute(QStringLiteral("INSERT INTO USER_PWD (USER_ID, PWD, CHANGE_DATE) VALUES (?, ?, ?)"),
                    {id, crypto::hashPassword(QStringLiteral("Cl#rk999")), QDateTime(QDate(2024, 6, 3), QTime(9, 0))});
    const QString file = exportPasswordHistory(*session());
    ASSERT_TRUE(QFileInfo::exists(file));
    // The user list is its owner's alone.
    EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    // "PASSWORD_" with the day, month, year, hour and minute, an .xls workbook in the work folder.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^PASSWORD_\\d{12}\\.XLS$")).match(QFileInfo(file).fileName()).hasMatch())
        << file.toStdString();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.read(8), QByteArray::fromHex("d0cf11e0a1b11ae1"));   // a compound (BIFF) workbook
    }
    {
        // The window hands the workbook to the desktop under the hourglass, then puts it back.
        bool hourglass = false;
        // The cursor has to be sampled inside this callback, while the file is being opened,
        // because by the time the click returns it has been put back.
        ui->onOpenFile([&](const QString&) {
            hourglass = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        });
        USER1F form;
        form.cmdEXPORT_PWD_Click();
        // The callback refers to the local hourglass, so it is removed before that variable goes
        // out of scope.
        ui->onOpenFile({});
        ASSERT_EQ(ui->openedFiles().size(), 1);
        EXPECT_TRUE(QFileInfo::exists(ui->openedFiles().front()));
        EXPECT_TRUE(hourglass);
        EXPECT_FALSE(QApplication::overrideCursor());
    }
    const workbook::Workbook book = workbook::Workbook::open(file);
    const workbook::Sheet& sheet = book.sheets().front();
    EXPECT_EQ(sheet.text(5, 2), QStringLiteral("CLERK"));
    // Column 3 holds the CHANGE_DATE of the history row and column 4 the date given to addUser.
    EXPECT_EQ(sheet.text(5, 3), QStringLiteral("03/Jun/2024"));
    EXPECT_EQ(sheet.text(5, 4), QStringLiteral("02/May/2024"));
    // Rows and columns count from 1 and the last ones are included. "$argon2" begins a stored
    // hash, and "Cl#rk" is common to both passwords used here, so one search covers either of
    // them.
    for (int r = 1; r <= sheet.lastRow(); ++r)
        for (int c = 1; c <= sheet.lastColumn(); ++c) {
            const QString t = sheet.text(r, c);
            EXPECT_FALSE(t.contains(QLatin1String("$argon2")) || t.contains(QLatin1String("Cl#rk"))) << t.toStdString();
        }
}

// A TEST_P body runs only for the parameters its suite is instantiated with, so this line is what
// makes the tests above run on the database backends.
ZORV_INSTANTIATE_BACKENDS(RightsTest);

} // namespace
