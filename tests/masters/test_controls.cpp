/*
 * Runs the CONTROLS rows of ALLMST, and the CONTRLF window that edits them, against the database
 * of the MastersTest fixture. Tests on the rows alone start with Rebuild_Control_Rows, so that
 * there are rows to change; tests on the window call Form_Load_Event, after which the grid holds a
 * line for each setting of the chosen module. A value goes from column 2 of the grid through a
 * save into FIELD_VALUE, and from there into the settings of ctx() and the form's session. The
 * tests therefore compare the table, those settings and the recorded messages after each save.
 */
#include "ui/formregistry.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "core/forms/mainf.h"
#include "core/settings.h"
#include "foundation/context/menurights.h"
#include "masters/forms/contrlf.h"
#include "masters/forms/pagedmasterform.h"
#include "masters/controlsettings.h"
#include "payroll/engine/engine.h"
#include "foundation/statutory/statutorytables.h"
#include "platform/crypto/secretbox.h"
#include "masters/forms/mastersforms.h"
#include "security/userrights.h"
#include "tax/taxtables.h"
#include "tests/masters/mastersfixture.h"

#include <QAction>
#include <QLineEdit>
#include <QApplication>
#include <QTest>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

using namespace zorv;
using namespace zorv::test;

namespace {

// Settings are looked up by FIELD_NAME in the table and by the text of column 1 in the grid, so
// the names in the tests must match the captions letter for letter.
class ControlsTest : public MastersTest {
protected:
    // A count tells a missing row (0) from a repeated one (2), which stored() cannot do.
    int rowsNamed(const QString& name) const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"), {name});
    }
    // A missing row and a blank value both read as an empty string here; a test that must tell
    // them apart asks rowsNamed() as well.
    QString stored(const QString& name) const
    {
        return db()
            .scalar(QStringLiteral("SELECT FIELD_VALUE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"), {name})
            .toString();
    }
    // The grid line of a setting, -1 when not shown.
    static int line(const CONTRLF& f, const QString& name)
    {
        // QTableWidget::item gives null for a cell that was never filled, so the item is tested
        // before its text is read.
        for (int r = 0; r < f.vsfControls->rowCount(); ++r)
            if (f.vsfControls->item(r, 1) && f.vsfControls->item(r, 1)->text() == name)
                return r;
        return -1;
    }
};

// Starts from a complete set of rows, spoils it with a wrong module, a deleted row, an unknown
// name and a second row, and expects one more rebuild to mend all four.
TEST_P(ControlsTest, RebuildAddsMissingSettingsAndDropsUnknownAndSecondRows)
{
    Rebuild_Control_Rows(db());
    const QString pf = QStringLiteral("PF Percent");
    const QString ded = QStringLiteral("Standard Deduction As Per Income Tax");
    // The two columns are treated differently: FIELD_VALUE is the user's and must survive the
    // rebuild, while COL1, the module, must be put back from 'x' to "PF Module".
    db().execute(QStringLiteral("UPDATE ALLMST SET FIELD_VALUE = '12', COL1 = 'x' WHERE TABLE_NAME = 'CONTROLS' "
                                "AND FIELD_NAME = ?"),
                 {pf});
    db().execute(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"), {ded});
    addListEntry(QStringLiteral("CONTROLS"), QStringLiteral("Old Setting"), QStringLiteral("1"));
    // A second row of a name, later in display order: deleted, the first keeps its value.
    const qint64 second = addListEntry(QStringLiteral("CONTROLS"), pf, QStringLiteral("10"));
    // PF Percent has display order 1, so order 5 puts the copy with value 10 behind the row
    // holding 12.
    db().execute(QStringLiteral("UPDATE ALLMST SET SRNO = 5 WHERE ID = ?"), {second});

    Rebuild_Control_Rows(db());
    EXPECT_EQ(rowsNamed(QStringLiteral("Old Setting")), 0);
    EXPECT_EQ(rowsNamed(pf), 1);
    EXPECT_EQ(stored(pf), QStringLiteral("12"));   // the first row keeps its value
    EXPECT_EQ(rowsNamed(ded), 1);
    // A setting whose row was deleted comes back without a value; the rebuild does not invent one.
    EXPECT_EQ(stored(ded), QString());
    // The exact total catches both leftovers and gaps that the checks by name above would miss.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CONTROLS'")), LoginContext::kSettingCount);
    const auto r = db().row(QStringLiteral("SELECT SRNO, COL1 FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"), {pf});
    EXPECT_EQ(r->value(0).toInt(), 1);
    EXPECT_EQ(r->value(1).toString(), QStringLiteral("PF Module"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND UPDATEYN <> 1")), 0);
}

TEST_P(ControlsTest, RowsOfAModuleInDisplayOrderTiesById)
{
    Rebuild_Control_Rows(db());
    const auto rows = Control_Rows(db(), QStringLiteral("PF Module"));
    QStringList names;
    for (const ControlRow& r : rows)
        names << r.name;
    // Order 1, then the four settings of order 7 in the order of their ids, then 9, 27 and 56.
    ASSERT_EQ(names.size(), 8) << names.join(QLatin1Char('|')).toStdString();
    // The eight names are one of order 1, four of order 7 and three later ones, so index 0 is PF
    // Percent and indexes 1 to 4 are the tied settings.
    EXPECT_EQ(names.first(), QStringLiteral("PF Percent"));
    // Compares the pairs 1-2, 2-3 and 3-4, which stays inside the four tied rows; index 5 already
    // has another order, and its id may be smaller.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_LT(rows[i].id, rows[i + 1].id);
    EXPECT_EQ(names[5], QStringLiteral("PF Code"));
    EXPECT_EQ(names.last(), QStringLiteral("PF Contribution to be Proportionate based days worked"));
}

TEST_P(ControlsTest, SaveWritesTheLinesShownAndReloadsTheSettings)
{
    CONTRLF form;
    form.Form_Load_Event();
    form.show();
    EXPECT_EQ(form.MMODULE->currentText(), QStringLiteral("ALL"));
    // One line more than there are settings, because the grid ends with a blank line.
    EXPECT_EQ(form.vsfControls->rowCount(), LoginContext::kSettingCount + 1);
    // Changed in the table after the form has loaded, so a save that wrote back lines no longer on
    // the screen would replace 'stored' with the older value.
    db().execute(QStringLiteral("UPDATE ALLMST SET FIELD_VALUE = 'stored' WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = 'ESI Code'"));

    form.MMODULE->setCurrentText(QStringLiteral("PF Module"));
    EXPECT_EQ(form.vsfControls->rowCount(), 9);   // eight settings and the blank line
    // Line numbers belong to the chosen module, so the line is looked up after the filter change
    // and not before.
    const int pf = line(form, QStringLiteral("PF Percent"));
    ASSERT_GE(pf, 0);
    // The serial is padded to two digits; PF Percent is the module's first line and so shows 01.
    EXPECT_EQ(form.vsfControls->item(pf, 0)->text(), QStringLiteral("01"));
    // The name column is fixed, since it is what ties a line to its setting; the value in column 2
    // is what the user types.
    EXPECT_FALSE(form.vsfControls->item(pf, 1)->flags() & Qt::ItemIsEditable);
    form.vsfControls->item(pf, 2)->setText(QStringLiteral("12"));
    form.Command6->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Data Saved..."));
    EXPECT_EQ(stored(QStringLiteral("PF Percent")), QStringLiteral("12"));
    EXPECT_EQ(stored(QStringLiteral("ESI Code")), QStringLiteral("stored"));   // not on the screen: kept
    // The save has to refresh the text of the setting and the number derived from it, otherwise
    // code reading gPFPercent would go on with the old rate until the next login.
    EXPECT_EQ(ctx().setting(Setting::PFPercent), QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(ctx().gPFPercent, 12);
    EXPECT_EQ(form.session().setting(Setting::PFPercent), QStringLiteral("12"));   // the open forms hear of it
    EXPECT_DOUBLE_EQ(form.session().payroll.pfPercent, 12);

    // A value typed and not saved is gone after a filter change.
    form.vsfControls->item(pf, 2)->setText(QStringLiteral("13"));
    // The detour through ALL is needed: setting the combo box to the text it already shows changes
    // nothing and would not reload the lines.
    form.MMODULE->setCurrentText(QStringLiteral("ALL"));
    form.MMODULE->setCurrentText(QStringLiteral("PF Module"));
    // The line is searched again because two filter changes have refilled the grid since pf was
    // found.
    EXPECT_EQ(form.vsfControls->item(line(form, QStringLiteral("PF Percent")), 2)->text(), QStringLiteral("12"));
}

// The notes on ceiling settings that a run does not apply name the setting and the module of
// this window that lists it: with that module chosen, the window shows a line of that caption.
TEST_P(ControlsTest, ACeilingNoteNamesTheModuleThatListsItsSetting)
{
    CONTRLF form;
    form.Form_Load_Event();
    form.show();
    // The notes compare a setting with the ceiling of these statutory tables, so both are loaded
    // as the program ships them and not made up here.
    const statutory::Table pf = statutory::load(QStringLiteral("pf")).table;
    const statutory::Table esi = statutory::load(QStringLiteral("esi")).table;
    payroll::SettingValues pension, before;
    // Two separate sets, each with a single setting filled, so that a note can only come from the
    // setting it is meant for.
    pension.setText(Setting::MaximumPensionableAmount, QStringLiteral("30000"));
    before.setText(Setting::MaximumPensionableAmountBeforeSEP2014, QStringLiteral("9000"));
    // The month has to suit the setting: October 2024 goes with the current pension amount of
    // 30000, August 2014 with the amount for the time before September 2014, here 9000.
    const std::optional<QString> notes[] = {
        payroll::engine::pensionSettingNote(pf, QDate(2024, 10, 1), QDate(2024, 10, 31), pension),
        payroll::engine::pensionSettingNote(pf, QDate(2014, 8, 1), QDate(2014, 8, 31), before),
        payroll::engine::ceilingSettingNote(esi, QStringLiteral("wage_ceiling"), QDate(2024, 6, 1), QDate(2024, 6, 30),
                                            Setting::ESICOnMaximumSalary, QStringLiteral("ESIC On Maximum Salary"), 15000),
    };
    // Group 1 takes the setting's name from between the quotes and group 2 the module after the
    // comma. A note that starts with The setting "ESIC On Maximum Salary" gives that name as group
    // 1, which must then be the text of a grid line.
    const QRegularExpression place(QStringLiteral("^The setting \"([^\"]+)\" \\(Utility > Controls, ([^)]+)\\) holds "));
    for (const std::optional<QString>& note : notes) {
        // The optional is empty when there is nothing to note; the loop must not dereference it
        // then, so this is an ASSERT.
        ASSERT_TRUE(note);
        const QRegularExpressionMatch m = place.match(*note);
        ASSERT_TRUE(m.hasMatch()) << note->toStdString();
        // A combo box that is not editable ignores setCurrentText with an unknown text, which
        // would leave the previous module's lines to be searched; findText rules that out first.
        ASSERT_GE(form.MMODULE->findText(m.captured(2)), 0) << m.captured(2).toStdString();
        form.MMODULE->setCurrentText(m.captured(2));
        EXPECT_GE(line(form, m.captured(1)), 0) << note->toStdString();
    }
}

TEST_P(ControlsTest, ThePortalDatabasePasswordIsStoredSealed)
{
    Rebuild_Control_Rows(db());
    // Save_Control_Values takes row ids and not names, so the ids are fetched first; a missing row
    // gives 0, which the ASSERT below stops on.
    const auto idOf = [this](const char* name) {
        return db().scalar(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"),
                           {QString::fromLatin1(name)}).toLongLong();
    };
    const qint64 password = idOf("Web Site-Database Password");
    const qint64 user = idOf("Web Site-Database User Name");
    ASSERT_GT(password, 0);
    // A password and an ordinary value go through the same call, so sealing has to be decided for
    // each setting and not for the whole save.
    EXPECT_TRUE(Save_Control_Values(db(), {{password, QStringLiteral("p0rtal-Pw")}, {user, QStringLiteral("web")}}).isEmpty());

    const QString sealed = stored(QStringLiteral("Web Site-Database Password"));
    // Three checks belong together: the text is marked as sealed, does not contain the password,
    // and opens to exactly what was typed.
    EXPECT_TRUE(crypto::isSealedSecret(sealed));
    EXPECT_FALSE(sealed.contains(QStringLiteral("p0rtal-Pw")));
    EXPECT_EQ(crypto::openSecret(sealed), QStringLiteral("p0rtal-Pw"));
    EXPECT_EQ(stored(QStringLiteral("Web Site-Database User Name")), QStringLiteral("web"));   // not a secret
    // Control_Rows hands out the values for reading, so no row of any module may carry the
    // password in clear.
    for (const ControlRow& r : Control_Rows(db(), QStringLiteral("ALL")))
        EXPECT_FALSE(r.value.contains(QStringLiteral("p0rtal-Pw"))) << r.name.toStdString();

    // The sealed text saved back as the editor shows it is kept, not sealed twice; a blank stays blank.
    Save_Control_Values(db(), {{password, sealed}});
    // Were the sealed text sealed again, opening it once would give the inner sealed text instead
    // of the password.
    EXPECT_EQ(stored(QStringLiteral("Web Site-Database Password")), sealed);
    // Sealing an empty text would make a cleared password look like one that is set, so a blank
    // has to be stored as a blank.
    Save_Control_Values(db(), {{password, QString()}});
    EXPECT_EQ(stored(QStringLiteral("Web Site-Database Password")), QString());
}

// The same rule on a second setting: the portal's password is not the only one that is sealed on
// its way to the table.
TEST_P(ControlsTest, TheFtpPasswordIsStoredSealed)
{
    Rebuild_Control_Rows(db());
    const qint64 id = db().scalar(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = 'FTP Password'"))
                          .toLongLong();
    ASSERT_GT(id, 0);
    Save_Control_Values(db(), {{id, QStringLiteral("ftp-Secret1")}});
    const QString sealed = stored(QStringLiteral("FTP Password"));
    EXPECT_TRUE(crypto::isSealedSecret(sealed));
    EXPECT_EQ(crypto::openSecret(sealed), QStringLiteral("ftp-Secret1"));
}

// The stored passwords are never shown on their lines, nor as they are typed; a new one typed
// is saved sealed, and a line left alone keeps the password stored.
TEST_P(ControlsTest, StoredPasswordsAreMaskedOnTheirLinesAndWhileTyped)
{
    // The rows must exist before the two UPDATEs, which would otherwise change nothing and leave
    // no password to mask.
    Rebuild_Control_Rows(db());
    // One saved before passwords were sealed, one sealed.
    db().execute(QStringLiteral("UPDATE ALLMST SET FIELD_VALUE = 'ftp-Clear1' WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = 'FTP Password'"));
    // Written by SQL and not by a save, so that the row's state before the form loads does not
    // depend on the saving code under test.
    db().execute(QStringLiteral("UPDATE ALLMST SET FIELD_VALUE = ? WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = 'Web Site-Database Password'"),
                 {crypto::sealSecret(QStringLiteral("p0rtal-Pw"))});
    CONTRLF form;
    form.Form_Load_Event();
    form.show();
    // Typing into a cell editor needs the keyboard focus, which Qt gives only within the active
    // window.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const int ftp = line(form, QStringLiteral("FTP Password"));
    const int portal = line(form, QStringLiteral("Web Site-Database Password"));
    ASSERT_GE(ftp, 0);
    ASSERT_GE(portal, 0);
    for (int r : {ftp, portal}) {
        const QString shown = form.vsfControls->item(r, 2)->text();
        EXPECT_FALSE(shown.contains(QStringLiteral("ftp-Clear1")) || shown.contains(QStringLiteral("sealed")) || shown.contains(QStringLiteral("p0rtal")))
            << shown.toStdString();
        // The mask has a fixed length of 8: 'ftp-Clear1' has 10 characters and the portal password
        // 9, so the length shown gives away neither.
        EXPECT_EQ(shown.size(), 8);
    }
    // A line that holds no password shows the stored text as it is.
    EXPECT_EQ(form.vsfControls->item(line(form, QStringLiteral("FTP IP")), 2)->text(), stored(QStringLiteral("FTP IP")));

    // Typed into, the editor starts blank and hides the characters.
    form.vsfControls->setCurrentCell(ftp, 2);
    form.vsfControls->editItem(form.vsfControls->item(ftp, 2));
    // An open cell editor is a child of the table's viewport, which is how the test gets hold of
    // it.
    auto* editor = form.vsfControls->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
    // Starting with the mask in the editor would mix its characters into the new password.
    EXPECT_TRUE(editor->text().isEmpty());
    QTest::keyClicks(editor, QStringLiteral("ftp-New22"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Even before the save, the cell must not show what was typed once the editor has closed.
    EXPECT_FALSE(form.vsfControls->item(ftp, 2)->text().contains(QStringLiteral("ftp-New22")));

    messages.answer(true);
    form.Command6->click();
    const QString sealed = stored(QStringLiteral("FTP Password"));
    EXPECT_TRUE(crypto::isSealedSecret(sealed));
    EXPECT_EQ(crypto::openSecret(sealed), QStringLiteral("ftp-New22"));
    // The portal line was not touched and still showed its mask; had the save taken the cell's
    // text, the mask would now be the password.
    EXPECT_EQ(crypto::openSecret(stored(QStringLiteral("Web Site-Database Password"))), QStringLiteral("p0rtal-Pw"));
}

TEST_P(ControlsTest, EachValueIsCheckedAgainstItsKindBeforeAnythingIsSaved)
{
    CONTRLF form;
    form.Form_Load_Event();
    form.show();
    // A row with a message is refused and has no stored value; a row without one is accepted, and
    // its last field is the form in which the value is stored. So " 0.75 " loses its spaces, "y"
    // becomes "Y" and "1/4/2021" becomes "01/04/2021", while 31/02/2021 is well formed but no day
    // of the calendar.
    const struct {
        const char* setting;
        const char* typed;
        const char* message;   // nullptr: accepted
        const char* stored;
    } cases[] = {
        {"ESI Percent", "abc", "ESI Percent: \"abc\" is not a number...", nullptr},
        {"ESI Percent", "140", "ESI Percent must be between 0 and 100...", nullptr},
        {"Average Working Day", "40", "Average Working Day must be between 0 and 31...", nullptr},
        {"Maintain Leave Record [Y/N]", "yes", "Maintain Leave Record [Y/N] must be Y or N...", nullptr},
        {"Salary Cycle Start Date (DD/MM/YYYY)", "31/02/2021",
         "Salary Cycle Start Date (DD/MM/YYYY): \"31/02/2021\" is not a date (dd/mm/yyyy)...", nullptr},
        {"Employee Master Sort By (A/D)", "x", "Employee Master Sort By (A/D) must be A or D...", nullptr},
        {"ESI Percent", " 0.75 ", nullptr, "0.75"},
        {"Maintain Leave Record [Y/N]", "y", nullptr, "Y"},
        {"Salary Cycle Start Date (DD/MM/YYYY)", "1/4/2021", nullptr, "01/04/2021"},
        {"Print Company Name", "O'Brien & Sons 4O", nullptr, "O'Brien & Sons 4O"},
    };
    for (const auto& c : cases) {
        const QString name = QLatin1String(c.setting);
        // Kept for two uses: to show that a refused save left the row alone, and to put the grid
        // line back afterwards.
        const QString before = stored(name);
        const int r = line(form, name);
        ASSERT_GE(r, 0) << c.setting;
        form.vsfControls->item(r, 2)->setText(QLatin1String(c.typed));
        messages.clear();
        form.Command6->click();
        if (c.message) {
            // The whole list is compared, so a "Data Saved..." after the refusal would fail the
            // test too.
            EXPECT_EQ(messages.texts(), QStringList{QLatin1String(c.message)}) << c.typed;
            EXPECT_EQ(stored(name), before) << c.typed;
            // The refused line becomes the current one, so the user lands on the value to correct.
            EXPECT_EQ(form.vsfControls->currentRow(), r);
            // A save checks the other lines shown as well, so a bad value left here would have the
            // next case refused for the wrong setting.
            form.vsfControls->item(r, 2)->setText(before);
        } else {
            EXPECT_EQ(messages.last(), QStringLiteral("Data Saved...")) << c.typed;
            EXPECT_EQ(stored(name), QLatin1String(c.stored));
        }
    }
    // The serial column is wide enough for two digits.
    const int ten = line(form, form.vsfControls->item(9, 1)->text());
    const QFontMetrics metrics(form.vsfControls->font());
    EXPECT_GE(form.vsfControls->columnWidth(0), metrics.horizontalAdvance(form.vsfControls->item(ten, 0)->text()));
    // Row 9 is the tenth line, the first whose serial needs two digits without padding.
    EXPECT_EQ(form.vsfControls->item(9, 0)->text(), QStringLiteral("10"));
    // Skipped in an ordinary run; the variable names an existing directory, into which a picture
    // of the window is written.
    if (qEnvironmentVariableIsSet("ZORV_MASTERS_GRAB"))
        form.grab().save(qEnvironmentVariable("ZORV_MASTERS_GRAB") + QStringLiteral("/contrlf.png"));
}

TEST_P(ControlsTest, SaveNeedsTheEditRightOnTheSettingsMenuItem)
{
    CONTRLF form;
    form.Form_Load_Event();
    const int pf = line(form, QStringLiteral("PF Percent"));
    ASSERT_GE(pf, 0);
    const QString before = stored(QStringLiteral("PF Percent"));
    // Typed before the clerk logs on and left in the grid, so the same 11 is first refused and
    // later saved without being typed again.
    form.vsfControls->item(pf, 2)->setText(QStringLiteral("11"));
    // The flags stand for add, edit and delete in that order. Holding add and delete does not help
    // here, since saving settings only ever changes existing rows.
    logOnClerk(QStringLiteral("Controlsm"), true, false, true);
    // Called directly and not by the button, so that the check inside the save is tested and not
    // just a disabled button.
    form.Save_Item();
    EXPECT_EQ(messages.texts(), QStringList{security::rightRefusedText()});
    EXPECT_EQ(stored(QStringLiteral("PF Percent")), before);
    // The reverse case: the edit right alone is enough.
    logOnClerk(QStringLiteral("Controlsm"), false, true, false);
    form.Save_Item();
    EXPECT_EQ(messages.last(), QStringLiteral("Data Saved..."));
    EXPECT_EQ(stored(QStringLiteral("PF Percent")), QStringLiteral("11"));
}

TEST_P(ControlsTest, SaveShowsTheMenuItemsThatFollowTheSettings)
{
    // The main window is created before the saves, because its menu items are what they have to
    // update.
    MAINF main;
    CONTRLF form;
    form.Form_Load_Event();
    const int mail = line(form, QStringLiteral("mail Send through SMTP option"));
    const int edps = line(form, QStringLiteral("Show EDPS Account Mapping (Y/N)"));
    ASSERT_GE(mail, 0);
    ASSERT_GE(edps, 0);
    // Lower case is typed on purpose: "yes" must count as YES for the mail setting, just as "y"
    // does for the other one further down.
    form.vsfControls->item(mail, 2)->setText(QStringLiteral("yes"));
    form.vsfControls->item(edps, 2)->setText(QStringLiteral("N"));
    form.Save_Item();
    EXPECT_TRUE(main.menuItem(QStringLiteral("MnuAccountConfiguration"))->isVisible());
    EXPECT_FALSE(main.menuItem(QStringLiteral("mnuEDPS_ACCOUNT_MAPPING"))->isVisible());
    form.vsfControls->item(mail, 2)->setText(QStringLiteral("NO"));
    form.vsfControls->item(edps, 2)->setText(QStringLiteral("y"));
    form.Save_Item();
    EXPECT_FALSE(main.menuItem(QStringLiteral("MnuAccountConfiguration"))->isVisible());
    // "Y" is not YES: the mail goes through the desktop's mail program, without an account.
    form.vsfControls->item(mail, 2)->setText(QStringLiteral("Y"));
    form.Save_Item();
    EXPECT_FALSE(main.menuItem(QStringLiteral("MnuAccountConfiguration"))->isVisible());
    EXPECT_TRUE(main.menuItem(QStringLiteral("mnuEDPS_ACCOUNT_MAPPING"))->isVisible());
}

TEST_P(ControlsTest, FindOffersTheModuleChosenAndSelectsTheValue)
{
    CONTRLF form;
    form.Form_Load_Event();
    form.show();
    form.MMODULE->setCurrentText(QStringLiteral("ESIC Module"));
    SqlFragment seen;
    // Takes the place of the lookup dialog: it keeps the condition passed in and answers at once,
    // so no modal window waits for a user. It refers to the local variable seen, so it may be
    // called only while this test runs.
    lookupDialogs().oneColumn = [&](const LookupRequest& r, const LookupAsker&) {
        seen = r.condition;
        return LookupResult{QStringLiteral("ESI Code"), {}};
    };
    form.Command2->click();
    EXPECT_TRUE(seen.sql.contains(QStringLiteral("COL1"))) << seen.sql.toStdString();
    // The module travels as a bound parameter and is not written into the SQL text.
    EXPECT_EQ(seen.params, db::Params{QStringLiteral("ESIC Module")});
    EXPECT_EQ(form.vsfControls->currentRow(), line(form, QStringLiteral("ESI Code")));
    // Column 2 is the value, so the setting found can be typed over straight away.
    EXPECT_EQ(form.vsfControls->currentColumn(), 2);
}

// Beside the standard deduction's line the screen shows the year's figure of the income-tax
// table, which the tax computation takes; other lines show nothing there.
TEST_P(ControlsTest, TheStandardDeductionLineShowsTheYearsFigureOfTheTaxTable)
{
    CONTRLF form;
    form.Form_Load_Event();
    // A child widget counts as visible only while its window is shown, so without this the label's
    // checks would fail whatever the form did.
    form.show();
    const int standard = line(form, QStringLiteral("Standard Deduction As Per Income Tax"));
    ASSERT_GE(standard, 0);
    form.vsfControls->setCurrentCell(standard, 2);
    EXPECT_TRUE(form.LSTANDARD_DEDUCTION->isVisible());
    // The full text is compared, with its year and both figures, so a changed figure in the tax
    // table has to be followed here.
    EXPECT_EQ(form.LSTANDARD_DEDUCTION->text(),
              QStringLiteral("Standard deduction of 2024-25 by the income-tax table: 75000 (new regime), 50000 (old regime). "
                             "The tax computation takes the table's figure, not this setting."));
    form.vsfControls->setCurrentCell(line(form, QStringLiteral("ESI Code")), 2);
    EXPECT_FALSE(form.LSTANDARD_DEDUCTION->isVisible());
    // The typed figure of 2018 is not the figure of a later year.
    EXPECT_TRUE(tax::standardDeductionNote(QDate(2018, 4, 1)).contains(QStringLiteral("2018-19 by the income-tax table: 40000 (old regime)")));
}

TEST_P(ControlsTest, AfterTypingAValueTheNextValueIsCurrent)
{
    CONTRLF form;
    form.Form_Load_Event();
    form.MMODULE->setCurrentText(QStringLiteral("GSLI Module"));   // one setting and the blank line
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_EQ(form.vsfControls->rowCount(), 2);
    form.vsfControls->setCurrentCell(0, 2);
    form.vsfControls->editItem(form.vsfControls->item(0, 2));
    auto* editor = form.vsfControls->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("0.5"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the view commits the editor through its event loop
    EXPECT_EQ(form.vsfControls->item(0, 2)->text(), QStringLiteral("0.5"));
    // The blank last line gives even the module's only setting a next value cell: from row 0 the
    // cursor goes to row 1 and stays in column 2.
    EXPECT_EQ(form.vsfControls->currentRow(), 1);
    EXPECT_EQ(form.vsfControls->currentColumn(), 2);
}

TEST_P(ControlsTest, ASavedLineWhoseRowIsGoneSaysInvalidId)
{
    CONTRLF form;
    form.Form_Load_Event();
    // Deleted after the form has loaded, so its line still carries the id of a row that no longer
    // exists.
    db().execute(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = 'PF Code'"));
    form.Save_Item();
    // The lost row is reported but does not stop the save, which still ends with its usual
    // message.
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Invalid ID"), QStringLiteral("Data Saved...")}));
}

TEST_P(ControlsTest, MenuItemsOpenTheScreensWithTheirHeadingsAndRights)
{
    // The main window opens screens by their registered names, so registration comes before the
    // first dispatch.
    registerMastersForms();
    // Declared before the main window, which keeps a pointer to it: locals are destroyed in
    // reverse order, so the rights outlive their user.
    FixedRights rights(false);
    rights.set(QStringLiteral("citym"), MenuRights{true, false, true});
    MAINF main;
    main.hooks().rights = &rights;
    // The rights were put in after the window was built, so the state of its menu items has to be
    // worked out again.
    main.refreshAvailability();
    addListEntry(QStringLiteral("CITY"), QStringLiteral("Pune"), QStringLiteral("PN"));
    EXPECT_TRUE(main.menuItem(QStringLiteral("citym"))->isEnabled());
    main.dispatch(QStringLiteral("citym"));
    auto* list = qobject_cast<Paged_Master_Form*>(main.loadedForm(QStringLiteral("ALLMST1F")));
    ASSERT_NE(list, nullptr) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(list->MTABLE_NAME, QStringLiteral("CITY"));
    EXPECT_EQ(list->LTITLE->text(), QStringLiteral("City"));
    EXPECT_EQ(list->recordCount(), 1);
    // The buttons follow the rights given to citym above: Command1 goes with add, Command2 with
    // edit and Command4 with delete.
    EXPECT_TRUE(list->Command1->isEnabled());
    EXPECT_FALSE(list->Command2->isEnabled());
    EXPECT_TRUE(list->Command4->isEnabled());
    // Another list re-targets the same window.
    main.dispatch(QStringLiteral("Departmentm"));
    // The same pointer as before shows that no second window was made; title and records must then
    // change with the list.
    EXPECT_EQ(main.loadedForm(QStringLiteral("ALLMST1F")), list);
    EXPECT_EQ(list->LTITLE->text(), QStringLiteral("Department"));
    EXPECT_EQ(list->recordCount(), 0);

    // Banks have a window of their own, BANK1F, unlike cities and departments, which share
    // ALLMST1F.
    main.dispatch(QStringLiteral("Bankm"));
    MenuForm* bank = main.loadedForm(QStringLiteral("BANK1F"));
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->LTITLE->text(), QStringLiteral("Bank"));
}

// The line "SMTP Server Name" holds the server every mail goes through: it shows the stored
// server, is typed like every other line and Save writes it and reloads the settings; the mail
// account's own server box is neither shown nor touched.
TEST_P(ControlsTest, TheSmtpServerLineIsEditedAndSavedLikeEveryOtherLine)
{
    Rebuild_Control_Rows(db());
    const QString name = QStringLiteral("SMTP Server Name");
    db().execute(QStringLiteral("UPDATE ALLMST SET FIELD_VALUE = 'smtp.old.in' WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"), {name});
    // The account gets a server name different from the setting's, so that a line showing or
    // writing the wrong one of the two would be noticed.
    db().execute(QStringLiteral("INSERT INTO WEB_COMPANY (SMTP, POP, USERID, USERPWD, DISPLAYNAME, CSMTP, CPOP, SSLYN, SMTP_PORT, "
                                "PDF_PWD_RULE) VALUES ('smtp.account.in', '', 'payroll@zorv.in', '', '', 0, 0, 1, 465, '')"));
    CONTRLF form;
    form.Form_Load_Event();
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const int smtp = line(form, name);
    ASSERT_GE(smtp, 0);
    // This pointer is used only up to the save, since refilling the table's lines may replace its
    // items.
    QTableWidgetItem* value = form.vsfControls->item(smtp, 2);
    EXPECT_EQ(value->text(), QStringLiteral("smtp.old.in"));
    EXPECT_TRUE(value->flags() & Qt::ItemIsEditable);

    // Typed over as an operator types it.
    form.vsfControls->setCurrentCell(smtp, 2);
    form.vsfControls->editItem(value);
    auto* editor = form.vsfControls->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Unlike a password line, this editor opens with the stored text; without selecting it first,
    // the keys would add to the old name.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("smtp.zorv.in"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the view commits the editor through its event loop
    EXPECT_EQ(value->text(), QStringLiteral("smtp.zorv.in"));

    messages.clear();
    form.Command6->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Data Saved...")});
    EXPECT_EQ(stored(name), QStringLiteral("smtp.zorv.in"));
    EXPECT_EQ(ctx().setting(Setting::SMTPServerName), QStringLiteral("smtp.zorv.in"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SMTP FROM WEB_COMPANY")).toString(), QStringLiteral("smtp.account.in"));
}

// A plain TEST: registration does not depend on the database, so it runs once and not for each
// backend.
TEST(MastersForms, RegisteredWithTheDispatchTable)
{
    registerMastersForms();
    for (const char* f : {"ALLMST1F", "CONTRLF", "BANK1F", "LOC2F"})
        EXPECT_TRUE(FormRegistry::hasForm(QString::fromUtf8(f))) << f;
}

// TEST_P only defines the tests; this gives them the backends to run on.
ZORV_INSTANTIATE_BACKENDS(ControlsTest);

} // namespace
