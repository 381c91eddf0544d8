#include "core/logincontext.h"
#include "ui/lookups.h"
#include "core/payrollcontextbuilder.h"
#include "foundation/common/messages.h"
#include "masters/forms/lookupdialogs.h"
#include "masters/lookupqueries.h"
#include "ui/menuform.h"
#include "platform/paths/paths.h"
#include "tests/masters/mastersfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QFileInfo>
#include <QFile>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

using namespace zorv;

namespace {

// A key press as the keyboard delivers it (the widget's event filters see it first).
void pressKey(QWidget* target, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

QStringList column(const QTableWidget* g, int c)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << (g->item(r, c) ? g->item(r, c)->text() : QString());
    return out;
}

QStringList listTexts(const QListWidget* l, bool tickedOnly = false)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        if (!tickedOnly || l->item(i)->checkState() == Qt::Checked)
            out << l->item(i)->text();
    return out;
}

// Runs `drive` on the next dialog the desktop services run modally; a dialog still open after it
// is cancelled.
template <class Dialog>
void whenShown(test::ScriptedUiServices& ui, std::function<void(Dialog*)> drive)
{
    ui.onModal([drive](QWidget& w) {
        auto* d = qobject_cast<Dialog*>(&w);
        EXPECT_NE(d, nullptr) << "another dialog than expected";
        if (!d)
            return int(QDialog::Rejected);
        drive(d);
        if (d->isVisible())
            d->reject();
        return d->QDialog::result();
    });
}

LookupRequest cityRequest(const QString& table, const QString& field, const QString& search,
                          const SqlFragment& condition, qint16 typedText = 0)
{
    LookupRequest r;
    r.table = table;
    r.field = field;
    r.search = search;
    r.condition = condition;
    r.caption = QStringLiteral("City");
    r.typedText = typedText;
    return r;
}

} // namespace

// ---- statements and answers, without a window ----

TEST(LookupQueries, TypedTextIsBoundNeverPasted)
{
    const SqlFragment q = oneColumnLookupQuery("ALLMST", "FIELD_NAME", "O'Br", false, {" AND TABLE_NAME = ?", {"CITY"}});
    EXPECT_FALSE(q.sql.contains("O'Br"));
    EXPECT_EQ(q.params, db::Params({"O'Br%", "CITY"}));
    EXPECT_EQ(oneColumnLookupQuery("ALLMST", "FIELD_NAME", "un", true, {}).params, db::Params({"%un%"}));
    // The name text is searched with its apostrophes as back-quotes, the code text as given.
    const SqlFragment two = twoColumnLookupQuery("EMP", "EMP_CODE", "EMP_NAME", "A'", "D'Souza", true, {});
    EXPECT_EQ(two.params, db::Params({"%A'%", "%D`Souza%"}));
    const SqlFragment emp = employeeLookupQuery("R", "12", "", "Pune", {" AND EMP_ID > ?", {0}},
                                                {" AND EMP.LOCATION IN (?)", {3}});
    EXPECT_EQ(emp.params, db::Params({"R%", "12%", "%", "%Pune%", 0, 3}));
    EXPECT_LT(emp.sql.indexOf("EMP_ID > ?"), emp.sql.indexOf("EMP.LOCATION IN"));

    for (const char* bad : {"ALLMST; DROP TABLE EMP", "ALLMST WHERE 1=1 --", "", "A B"}) {
        EXPECT_THROW(oneColumnLookupQuery(bad, "FIELD_NAME", "", false, {}), db::DbError) << bad;
        EXPECT_THROW(oneColumnLookupQuery("ALLMST", bad, "", false, {}), db::DbError) << bad;
        EXPECT_THROW(twoColumnLookupQuery("EMP", "EMP_CODE", bad, "", "", false, {}), db::DbError) << bad;
    }
}

TEST(LookupQueries, ColumnHeadingIsWordsNotAColumnName)
{
    const struct {
        const char *caption, *field, *heading;
    } cases[] = {{"City", "FIELD_NAME", "City"}, {"", "FIELD_NAME", "Name"}, {" ", "ALLMST.FIELD_NAME", "Name"},
                 {"", "EMP_NAME", "Emp Name"}, {"", "LOCATION", "Location"}, {"", "EMP.COST_CENTER", "Cost Center"}};
    for (const auto& c : cases)
        EXPECT_EQ(lookupColumnHeading(c.caption, c.field), QString::fromLatin1(c.heading)) << c.caption << "/" << c.field;
}

TEST(LookupQueries, PickerListAndPreselection)
{
    struct Case {
        const char* start;
        const char* item;
        bool ticked;
    } cases[] = {{" Pune  Delhi ", "Pune", true},     {" Pune ", "Pun", false},   {"Pune", "Pune", false},
                 {" pune ", "Pune", false},           {" Delhi ", "Delhi", true}, {"", "Pune", false}};
    for (const Case& c : cases)
        EXPECT_EQ(pickerPreselected(c.start, c.item), c.ticked) << c.start << " / " << c.item;

    EXPECT_EQ(pickerItemValue("Asha Rao  (E001)"), "Asha Rao");
    EXPECT_EQ(pickerItemValue("Asha Rao   (E001)  (x)"), "Asha Rao");
    EXPECT_EQ(pickerItemValue("Asha (Rao)"), "Asha (Rao)");
    EXPECT_EQ(pickerResult({}), "");
    EXPECT_EQ(pickerResult({"A", "B"}), "'A','B'");
    EXPECT_EQ(pickerResult({"D'Souza", "X"}), "'D''Souza','X'");
    EXPECT_EQ(pickerValues("'D''Souza','X'"), QStringList({"D'Souza", "X"}));
    EXPECT_EQ(pickerValues(""), QStringList());
}

// ---- the dialogs on a company ----

class LookupDialogTest : public test::MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* city : {"Pune", "Panaji", "Mumbai", "Patna"})
            db().exec("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('CITY', ?)", {city});
        db().exec("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('CITY', 'Pune')");   // twice
        db().exec("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DEPT', 'Purchase')");
        db().exec("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DEPT', 'D`Souza Stores')");
    }
    qint64 employee(const QString& code, const QString& name, const QString& father = {}, const QString& address = {},
                    qint64 location = 0)
    {
        return db().insert("INSERT INTO EMP (EMP_CODE, EMP_NAME, FATHER, ADDRESS, LOCATION) VALUES (?, ?, ?, ?, ?)",
                           {code, name, father.isNull() ? QString("") : father, address.isNull() ? QString("") : address,
                            location},
                           "EMP_ID");
    }
    qint64 location(const QString& name) { return db().insert("INSERT INTO LOCATION (LOCATION) VALUES (?)", {name}); }
    // The test's desktop asks, with its session.
    LookupAsker asker() { return {&services, services.session(), nullptr}; }
    const SqlFragment cityOnly{" AND TABLE_NAME = ?", {"CITY"}};
};

TEST_P(LookupDialogTest, OneColumnListsDistinctValuesAndAnswers)
{
    {
        HELP1F d(cityRequest("ALLMST", "FIELD_NAME", "", cityOnly), asker());
        EXPECT_EQ(d.windowTitle(), "City");
        EXPECT_EQ(d.DataGrid1->horizontalHeaderItem(0)->text(), "City");
        EXPECT_EQ(column(d.DataGrid1, 0), QStringList({"Mumbai", "Panaji", "Patna", "Pune"}));
        // One match and Enter in the search box: the full value.
        d.Text1->setText("pu");
        pressKey(d.Text1, Qt::Key_Return);
        EXPECT_EQ(d.result().value, "Pune");
    }
    {
        // Several matches: Enter in the search box gives the text typed, not the highlighted row;
        // a typed apostrophe arrives as a back-quote; with no match Enter gives the text typed.
        HELP1F d(cityRequest("ALLMST", "FIELD_NAME", "Pa", cityOnly), asker());
        EXPECT_EQ(column(d.DataGrid1, 0), QStringList({"Panaji", "Patna"}));
        pressKey(d.Text1, Qt::Key_Apostrophe, "'");
        EXPECT_EQ(d.Text1->text(), "Pa`");
        EXPECT_EQ(d.rowCount(), 0);
        pressKey(d.Text1, Qt::Key_Return);
        EXPECT_EQ(d.result().value, "Pa`");
        HELP1F e(cityRequest("ALLMST", "FIELD_NAME", "Pa", cityOnly), asker());
        e.DataGrid1->setCurrentCell(1, 0);
        pressKey(e.Text1, Qt::Key_Return);
        EXPECT_EQ(e.result().value, "Pa");
    }
    {
        // A name stored with a back-quote is found by the apostrophe typed, also when the
        // apostrophe is the one-character start text.
        const SqlFragment deptOnly{" AND TABLE_NAME = ?", {"DEPT"}};
        HELP1F d(cityRequest("ALLMST", "FIELD_NAME", "D", deptOnly), asker());
        pressKey(d.Text1, Qt::Key_Apostrophe, "'");
        EXPECT_EQ(column(d.DataGrid1, 0), QStringList({"D`Souza Stores"}));
        pressKey(d.Text1, Qt::Key_Return);
        EXPECT_EQ(d.result().value, "D`Souza Stores");
        HELP1F e(cityRequest("ALLMST", "FIELD_NAME", "'", deptOnly), asker());
        EXPECT_EQ(e.Text1->text(), "`");
        EXPECT_EQ(e.rowCount(), 0);
    }
    {
        // The down arrow reaches the grid; Enter there takes the current row.
        HELP1F d(cityRequest("ALLMST", "FIELD_NAME", "P", cityOnly), asker());
        EXPECT_EQ(d.Text1->text(), "P");
        EXPECT_EQ(d.Text1->cursorPosition(), 1);
        pressKey(d.Text1, Qt::Key_Down);
        d.DataGrid1->setCurrentCell(2, 0);
        pressKey(d.DataGrid1, Qt::Key_Return);
        EXPECT_EQ(d.result().value, "Pune");
    }
    {
        // Typed-text flag: Enter gives the letters typed even with one match.
        HELP1F d(cityRequest("ALLMST", "FIELD_NAME", "Mum", cityOnly, 1), asker());
        EXPECT_EQ(d.rowCount(), 1);
        pressKey(d.Text1, Qt::Key_Enter);
        EXPECT_EQ(d.result().value, "Mum");
    }
    {
        // String search finds the last letters; Esc cancels: a blank answer.
        HELP1F d(cityRequest("ALLMST", "FIELD_NAME", "", cityOnly), asker());
        d.CSTRING_SEARCH->setChecked(true);
        d.Text1->setText("tna");
        EXPECT_EQ(column(d.DataGrid1, 0), QStringList({"Patna"}));
        pressKey(d.Text1, Qt::Key_Escape);
        EXPECT_EQ(d.result().value, "");
        EXPECT_EQ(d.result().id, "");
    }
}

TEST_P(LookupDialogTest, FuncHelpRunsTheDialogModally)
{
    installLookupDialogs();
    QLineEdit box;
    box.setText("Mu");
    whenShown<HELP1F>(services, [](HELP1F* d) { pressKey(d->Text1, Qt::Key_Return); });
    Func_Help("FIELD_NAME", "ALLMST", box.text(), cityOnly, &box, "City");
    EXPECT_EQ(box.text(), "Mumbai");

    // Cancelled with the close box: the box keeps its text.
    box.setText("Pa");
    whenShown<HELP1F>(services, [](HELP1F* d) { d->close(); });
    Func_Help("FIELD_NAME", "ALLMST", box.text(), cityOnly, &box, "City");
    EXPECT_EQ(box.text(), "Pa");
    // Asked directly, the cancelled lookup returns a blank answer.
    whenShown<HELP1F>(services, [](HELP1F* d) { pressKey(d->Text1, Qt::Key_Escape); });
    EXPECT_EQ(askLookup(LookupKind::OneColumn, cityRequest("ALLMST", "FIELD_NAME", "Pa", cityOnly), asker()).value, "");
}

TEST_P(LookupDialogTest, TwoColumnGivesBackTheCode)
{
    employee("A100", "Asha Rao");
    employee("A200", "Anil D`Souza");
    employee("B300", "Bina Shah");
    LookupRequest h;
    h.table = "EMP";
    h.field = "EMP_CODE";
    h.field2 = "EMP_NAME";
    h.condition = {};
    h.caption = "Find Employee...";
    h.typedText = 0;
    h.search = "";
    {
        HELP4F d(h, asker());
        EXPECT_EQ(column(d.DataGrid1, 0), QStringList({"A100", "A200", "B300"}));
        d.Text1->setText("A");
        EXPECT_EQ(d.rowCount(), 2);
        // The name box narrows by both; an apostrophe typed in either box arrives as a
        // back-quote, and one that reaches the name box's text is searched as a back-quote.
        d.MPA_NAME->setText("Anil D");
        pressKey(d.MPA_NAME, Qt::Key_Apostrophe, "'");
        EXPECT_EQ(d.MPA_NAME->text(), "Anil D`");
        EXPECT_EQ(column(d.DataGrid1, 1), QStringList({"Anil D`Souza"}));
        d.MPA_NAME->setText("Anil D'S");
        EXPECT_EQ(column(d.DataGrid1, 1), QStringList({"Anil D`Souza"}));
        pressKey(d.MPA_NAME, Qt::Key_Return);
        EXPECT_EQ(d.result().value, "A200");
        HELP4F codes(h, asker());
        codes.Text1->setText("A");
        pressKey(codes.Text1, Qt::Key_Apostrophe, "'");
        EXPECT_EQ(codes.Text1->text(), "A`");
        EXPECT_EQ(codes.rowCount(), 0);
    }
    {
        h.search = "A";
        HELP4F d(h, asker());
        EXPECT_EQ(d.Text1->text(), "A");
        d.CSTRING_SEARCH->setChecked(true);
        d.MPA_NAME->setText("Shah");
        EXPECT_EQ(d.rowCount(), 0);   // code box "A" anywhere and name Shah: none
        d.Text1->setText("3");
        EXPECT_EQ(column(d.DataGrid1, 0), QStringList({"B300"}));
        Q_EMIT d.DataGrid1->cellDoubleClicked(0, 1);
        EXPECT_EQ(d.result().value, "B300");
    }
    {
        // Several rows: Enter in a box gives the code box's text, not the highlighted row, also
        // from the name box; with the typed-text flag the code box's text even for one row; Enter
        // on an empty grid returns blank.
        h.search = "A";
        HELP4F d(h, asker());
        d.DataGrid1->setCurrentCell(1, 0);
        pressKey(d.Text1, Qt::Key_Return);
        EXPECT_EQ(d.result().value, "A");
        HELP4F fromName(h, asker());
        pressKey(fromName.MPA_NAME, Qt::Key_Return);
        EXPECT_EQ(fromName.result().value, "A");
        h.typedText = 1;
        h.search = "B";
        HELP4F typed(h, asker());
        EXPECT_EQ(typed.rowCount(), 1);
        pressKey(typed.Text1, Qt::Key_Return);
        EXPECT_EQ(typed.result().value, "B");
        h.typedText = 0;
        h.search = "Z";
        HELP4F e(h, asker());
        pressKey(e.DataGrid1, Qt::Key_Return);
        EXPECT_EQ(e.result().value, "");
    }
}

TEST_P(LookupDialogTest, FuncHelpDoubleColumnWritesTheCode)
{
    employee("A100", "Asha Rao");
    employee("B300", "Bina Shah");
    installLookupDialogs();
    QLineEdit box;
    whenShown<HELP4F>(services, [](HELP4F* d) {
        d->MPA_NAME->setText("Bi");
        pressKey(d->MPA_NAME, Qt::Key_Return);
    });
    Func_Help_Double_Column("EMP_CODE", "EMP_NAME", "EMP", "", {}, &box, "Find Employee...");
    EXPECT_EQ(box.text(), "B300");
    // "%" typed by the operator is a pattern character of LIKE.
    whenShown<HELP4F>(services, [](HELP4F* d) {
        EXPECT_EQ(d->rowCount(), 2);
        pressKey(d->DataGrid1, Qt::Key_Escape);
    });
    Func_Help_Double_Column("EMP_CODE", "EMP_NAME", "EMP", "%0", {}, &box, "Find Employee...");
    EXPECT_EQ(box.text(), "B300");
}

TEST_P(LookupDialogTest, EmployeeLookupFiltersAndGivesNameAndId)
{
    const qint64 pune = location("Pune Works");
    const qint64 goa = location("Goa Office");
    const qint64 ravi = employee("1201", "Ravi Kumar", "Mohan", "12 MG Road, Pune", int(pune));
    employee("1202", "Rekha Iyer", "Suresh", "Panaji, Goa", int(goa));
    employee("3001", "Sunil Das", "Ravi", "Kothrud, Pune", int(pune));
    LookupRequest h;
    h.condition = {};
    h.search = "R";
    {
        HLPEMPF d(h, asker());
        EXPECT_EQ(d.windowTitle(), "Employee List...");
        EXPECT_EQ(d.MEMP_NAME->text(), "R");
        EXPECT_EQ(column(d.DataGrid1, 0), QStringList({"Ravi Kumar", "Rekha Iyer"}));
        if (qEnvironmentVariableIsSet("ZORV_LOOKUP_GRAB"))
            d.grab().save(qEnvironmentVariable("ZORV_LOOKUP_GRAB"));
        d.MEMP_NAME->clear();
        d.MEMP_CODE->setText("12");
        d.MADDRESS->setText("pune");
        EXPECT_EQ(column(d.DataGrid1, 0), QStringList({"Ravi Kumar"}));
        pressKey(d.MADDRESS, Qt::Key_Down);
        EXPECT_TRUE(d.DataGrid1->hasFocus() || !d.isVisible());
        pressKey(d.DataGrid1, Qt::Key_Return);
        EXPECT_EQ(d.result().value, "Ravi Kumar");
        EXPECT_EQ(d.result().id, QString::number(ravi));
    }
    {
        // The caller's condition and then the user's locations restrict whatever is typed.
        h.search = "";
        h.condition = {" AND EMP_CODE <> ?", {"3001"}};
        ctx().gUserLocationFilter = {" AND EMP.LOCATION IN (?)", {int(pune)}};
        publishLoginSession();
        HLPEMPF d(h, asker());
        EXPECT_EQ(column(d.DataGrid1, 0), QStringList({"Ravi Kumar"}));
        // A row chosen first, then Esc in a filter box: blank name and id.
        d.DataGrid1->setCurrentCell(0, 0);
        Q_EMIT d.DataGrid1->cellDoubleClicked(0, 0);
        EXPECT_EQ(d.result().value, "Ravi Kumar");
        pressKey(d.MFATHER, Qt::Key_Escape);
        EXPECT_EQ(d.result().value, "");
        EXPECT_EQ(d.result().id, "");
    }
    {
        // An empty list: Down keeps the focus, Enter and a double click choose nothing.
        ctx().gUserLocationFilter = {};
        publishLoginSession();
        h.condition = {};
        h.search = "Nobody";
        HLPEMPF d(h, asker());
        d.show();
        d.MEMP_NAME->setFocus();
        pressKey(d.MEMP_NAME, Qt::Key_Down);
        EXPECT_EQ(d.rowCount(), 0);
        pressKey(d.DataGrid1, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.result().value, "");
    }
    {
        // An apostrophe typed into any filter box arrives as a back-quote and finds the employee
        // whose details are stored with one.
        employee("K`1", "Kiran O`Neil", "Paul D`Cruz", "St. Mary`s Road");
        h.search = "";
        HLPEMPF d(h, asker());
        const struct {
            QLineEdit* box;
            const char* typed;
        } boxes[] = {{d.MEMP_NAME, "Kiran O"}, {d.MEMP_CODE, "K"}, {d.MFATHER, "Paul D"}, {d.MADDRESS, "Mary"}};
        for (const auto& b : boxes) {
            SCOPED_TRACE(b.box->objectName().toStdString());
            b.box->setText(QString::fromLatin1(b.typed));
            pressKey(b.box, Qt::Key_Apostrophe, "'");
            EXPECT_EQ(b.box->text(), QString::fromLatin1(b.typed) + "`");
            EXPECT_EQ(column(d.DataGrid1, 0), QStringList({"Kiran O`Neil"}));
            b.box->clear();
        }
    }
}

TEST_P(LookupDialogTest, ShowEmployeeHelpWritesIdThenName)
{
    const qint64 asha = employee("E1", "Asha Rao");
    installLookupDialogs();
    QLineEdit name, id;
    whenShown<HLPEMPF>(services, [](HLPEMPF* d) {
        d->DataGrid1->setCurrentCell(0, 0);
        Q_EMIT d->DataGrid1->cellDoubleClicked(0, 0);
    });
    Show_Employee_Help(&name, &id, "As", {});
    EXPECT_EQ(name.text(), "Asha Rao");
    EXPECT_EQ(id.text(), QString::number(asha));

    name.setText("typed");
    whenShown<HLPEMPF>(services, [](HLPEMPF* d) { pressKey(d->MEMP_NAME, Qt::Key_Escape); });
    Show_Employee_Help(&name, &id, "As", {});
    EXPECT_EQ(name.text(), "typed");
}

TEST_P(LookupDialogTest, PickerTicksInAdvanceAndGivesAQuotedList)
{
    LookupRequest h;
    h.condition = {"SELECT DISTINCT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = ? ORDER BY FIELD_NAME", {"CITY"}};
    h.search = " Pune  Patna  Mum ";
    {
        SELITEMF d(h, asker());
        d.Form_Load_Event();
        EXPECT_FALSE(d.Command3->isVisibleTo(&d));   // not a list of employees
        EXPECT_EQ(listTexts(d.List1), QStringList({"Mumbai", "Panaji", "Patna", "Pune"}));
        EXPECT_EQ(listTexts(d.List1, true), QStringList({"Patna", "Pune"}));
        pressKey(d.List1, Qt::Key_Return);
        EXPECT_EQ(d.result().value, "'Patna','Pune'");
    }
    {
        SELITEMF d(h, asker());
        d.Form_Load_Event();
        pressKey(d.List1, Qt::Key_F3);
        d.okClicked();
        EXPECT_EQ(d.result().value, "");   // nothing ticked: as Cancel
        SELITEMF e(h, asker());
        e.Form_Load_Event();
        pressKey(e.List1, Qt::Key_F2);
        e.okClicked();
        EXPECT_EQ(e.result().value, "'Mumbai','Panaji','Patna','Pune'");
        e.Command2->click();
        EXPECT_EQ(e.result().value, "");   // Cancel
        SELITEMF f(h, asker());
        f.Form_Load_Event();
        pressKey(f.List1, Qt::Key_F2);
        f.Command1->click();
        EXPECT_EQ(f.result().value, "'Mumbai','Panaji','Patna','Pune'");
    }
    {
        // Employee lists show Search; an item's mark "  (" and what follows are not returned.
        employee("E7", "D'Souza");
        employee("E8", "Bina");
        h.search = "";
        const QString sql = "SELECT EMP_NAME || '  (' || EMP_CODE || ')' FROM EMP ORDER BY EMP_NAME";
        h.condition = {sql, {}};
        SELITEMF d(h, asker());
        d.Form_Load_Event();
        EXPECT_TRUE(d.Command3->isVisibleTo(&d));
        d.List1->item(1)->setCheckState(Qt::Checked);
        d.okClicked();
        EXPECT_EQ(d.result().value, "'D''Souza'");
        EXPECT_EQ(pickerValues(d.result().value), QStringList({"D'Souza"}));

        h.condition = {"select EMP_NAME from emp", {}};
        SELITEMF e(h, asker());
        e.Form_Load_Event();
        EXPECT_FALSE(e.Command3->isVisibleTo(&e));
    }
    {
        // No row: "Record Not Found..." and an empty list.
        messages.clear();
        h.condition = {"SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = ?", {"NONE"}};
        SELITEMF d(h, asker());
        d.Form_Load_Event();
        EXPECT_EQ(messages.texts(), QStringList({"Record Not Found..."}));
        EXPECT_EQ(d.List1->count(), 0);
    }
}

// The picker of a report criterion wears the company's logo as its picture, or without one the
// program's icon as its icon and picture, as every form does; a picker code opens for itself and
// the lookup of a box wear neither.
TEST_P(LookupDialogTest, ThePickerOfACriterionIsDecoratedAsAForm)
{
    installLookupDialogs();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logo = dir.filePath("logo.png");
    ASSERT_TRUE(QImage(7, 5, QImage::Format_RGB32).save(logo, "PNG"));
    const QString icon = paths::resolve("FILES/1.ICO");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(icon).absolutePath()));
    ASSERT_TRUE(QImage(3, 3, QImage::Format_RGB32).save(icon, "PNG"));

    QWidget form;
    auto* criterion = new QLineEdit(&form);
    auto* tick = new QCheckBox(&form);
    const SqlFragment cities{"SELECT DISTINCT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = ? ORDER BY FIELD_NAME", {"CITY"}};
    struct Case {
        QString logo;
        bool iconFile;
        QSize picture;   // empty: no picture
        bool iconSet;
    };
    const Case cases[] = {{logo, true, {7, 5}, false},
                          {dir.filePath("gone.png"), true, {3, 3}, true},
                          {QString(), true, {3, 3}, true},
                          {QString(), false, {}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logo.toStdString() + (c.iconFile ? " with the icon" : " without the icon"));
        if (!c.iconFile) {
            ASSERT_TRUE(QFile::remove(icon));
        }
        ctx().gLogoPath = c.logo;
        publishLoginSession();
        QSize picture(-1, -1);
        bool iconSet = true;
        whenShown<SELITEMF>(services, [&](SELITEMF* d) {
            picture = d->picture().isNull() ? QSize() : d->picture().size();
            iconSet = d->testAttribute(Qt::WA_SetWindowIcon);
        });
        tick->setChecked(true);
        Show_Select_Items(criterion, tick, cities);
        EXPECT_EQ(picture, c.picture);
        EXPECT_EQ(iconSet, c.iconSet);
    }

    // With the logo there again, a picker that code opens for itself (its check box on no form)
    // and the lookup of a box are plain.
    ASSERT_TRUE(QImage(3, 3, QImage::Format_RGB32).save(icon, "PNG"));
    ctx().gLogoPath = logo;
    publishLoginSession();
    QLineEdit chosen;
    QCheckBox enabled;
    enabled.setChecked(true);
    bool plainPicker = false;
    whenShown<SELITEMF>(services, [&](SELITEMF* d) { plainPicker = d->picture().isNull() && !d->testAttribute(Qt::WA_SetWindowIcon); });
    Show_Select_Items(&chosen, &enabled, cities);
    EXPECT_TRUE(plainPicker);
    bool plain = false;
    whenShown<HELP1F>(services, [&](HELP1F* d) { plain = d->picture().isNull() && !d->testAttribute(Qt::WA_SetWindowIcon); });
    QLineEdit box;
    Func_Help("FIELD_NAME", "ALLMST", "", cityOnly, &box, "City");
    EXPECT_TRUE(plain);
}

TEST_P(LookupDialogTest, PickerSearchTicksTheEmployeeChosen)
{
    employee("E1", "Asha Rao");
    employee("E2", "Bina Shah");
    installLookupDialogs();
    LookupRequest h;
    h.condition = {"SELECT EMP_NAME FROM EMP ORDER BY EMP_NAME", {}};
    h.search = "";
    SELITEMF d(h, asker());
    d.Form_Load_Event();
    whenShown<HLPEMPF>(services, [](HLPEMPF* e) {
        e->MEMP_NAME->setText("bina");
        pressKey(e->DataGrid1, Qt::Key_Return);
    });
    d.searchClicked();
    EXPECT_EQ(listTexts(d.List1, true), QStringList({"Bina Shah"}));
    EXPECT_EQ(d.result().value, "");   // the picker's answer comes from OK alone
    d.okClicked();
    EXPECT_EQ(d.result().value, "'Bina Shah'");
}

// The employee lookup asked directly returns the row chosen to its caller: the name and its
// EMP_ID; nothing is left anywhere else for the caller to pick up.
TEST_P(LookupDialogTest, AskedDirectlyALookupReturnsTheChosenRow)
{
    employee("E1", "Asha Rao");
    const qint64 bina = employee("E2", "Bina Shah");
    installLookupDialogs();
    LookupRequest h;
    h.search = "Bi";
    whenShown<HLPEMPF>(services, [](HLPEMPF* d) {
        ASSERT_EQ(d->rowCount(), 1);
        pressKey(d->DataGrid1, Qt::Key_Return);
    });
    const LookupResult chosen = askLookup(LookupKind::Employee, h, asker());
    EXPECT_EQ(chosen.value, "Bina Shah");
    EXPECT_EQ(chosen.id, QString::number(bina));
    EXPECT_EQ(services.modalsRun(), QStringList{"Employee List..."});
}

// A lookup opened from a form's box runs through that form's desktop services and lists the
// company of that form's session, whatever other services are installed when it is asked.
TEST_P(LookupDialogTest, ALookupRunsThroughTheServicesOfTheFormThatAsks)
{
    installLookupDialogs();
    MenuForm form(QStringLiteral("ASKINGF"));
    auto* box = new QLineEdit(form.body());
    box->setText("Mu");
    test::ScriptedUiServices other;   // installed after the form was made
    whenShown<HELP1F>(services, [](HELP1F* d) {
        EXPECT_EQ(column(d->DataGrid1, 0), QStringList({"Mumbai"}));
        pressKey(d->Text1, Qt::Key_Return);
    });
    Func_Help("FIELD_NAME", "ALLMST", box->text(), cityOnly, box, "City");
    EXPECT_EQ(box->text(), "Mumbai");
    EXPECT_EQ(services.modalsRun(), QStringList{"City"});
    EXPECT_TRUE(other.modalsRun().isEmpty());
}

// Typing into a lookup box opens the lookup with that letter; the letters typed next are added to
// it in the dialog's search box (not typed over it); the row is taken with Enter in the grid.
TEST_P(LookupDialogTest, LettersTypedAfterTheFirstNarrowTheListAndEnterInTheGridTakesTheRow)
{
    installLookupDialogs();
    {
        QLineEdit box;
        box.setText("P");
        whenShown<HELP1F>(services, [](HELP1F* d) {
            pressKey(d->Text1, Qt::Key_A, "a");
            EXPECT_EQ(d->Text1->text(), "Pa");
            EXPECT_EQ(column(d->DataGrid1, 0), QStringList({"Panaji", "Patna"}));
            pressKey(d->Text1, Qt::Key_Down);
            d->DataGrid1->setCurrentCell(1, 0);
            pressKey(d->DataGrid1, Qt::Key_Return);
        });
        Func_Help("FIELD_NAME", "ALLMST", box.text(), cityOnly, &box, "City");
        EXPECT_EQ(box.text(), "Patna");
    }
    {
        employee("E1", "Ganesh Pai");
        const qint64 gauri = employee("E2", "Gauri Nath");
        employee("E3", "Asha Rao");
        QLineEdit name, id;
        name.setText("G");
        whenShown<HLPEMPF>(services, [](HLPEMPF* d) {
            EXPECT_EQ(d->MEMP_NAME->text(), "G");
            for (const char* letter : {"a", "u"})
                pressKey(d->MEMP_NAME, Qt::Key_A + (letter[0] - 'a'), QString::fromLatin1(letter));
            EXPECT_EQ(d->MEMP_NAME->text(), "Gau");
            EXPECT_EQ(column(d->DataGrid1, 0), QStringList({"Gauri Nath"}));
            // Enter in a filter box chooses nothing, even with one row; the grid's Enter does.
            pressKey(d->MEMP_NAME, Qt::Key_Return);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->result().value, "");
            pressKey(d->MEMP_NAME, Qt::Key_Down);
            pressKey(d->DataGrid1, Qt::Key_Return);
        });
        Show_Employee_Help(&name, &id, name.text(), {});
        EXPECT_EQ(name.text(), "Gauri Nath");
        EXPECT_EQ(id.text(), QString::number(gauri));
    }
    {
        // An empty list: Enter in a filter box chooses nothing and the dialog stays open.
        QLineEdit name, id;
        name.setText("Nobody");
        whenShown<HLPEMPF>(services, [](HLPEMPF* d) {
            pressKey(d->MEMP_NAME, Qt::Key_Return);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->result().value, "");
        });
        Show_Employee_Help(&name, &id, name.text(), {});
        EXPECT_EQ(name.text(), "Nobody");
        EXPECT_EQ(id.text(), "");
    }
}

// A box that checks its text when it is left does not judge the first letter typed when its
// lookup opens (the dialog takes the focus); it sees the value chosen.
TEST_P(LookupDialogTest, TheBoxThatAsksIsNotLeftWhenItsLookupOpens)
{
    installLookupDialogs();
    QWidget window;
    auto* box = new QLineEdit(&window);
    new QLineEdit(&window);
    window.show();
    window.activateWindow();
    box->setFocus();
    QCoreApplication::processEvents();
    QStringList judged;
    QObject::connect(box, &QLineEdit::editingFinished, box, [&] { judged << box->text(); });
    box->setText("M");
    whenShown<HELP1F>(services, [box](HELP1F* d) {
        d->activateWindow();
        d->Text1->setFocus();
        QCoreApplication::processEvents();
        EXPECT_FALSE(box->hasFocus());   // the dialog has the focus, as on the desktop
        pressKey(d->Text1, Qt::Key_Return);
    });
    Func_Help("FIELD_NAME", "ALLMST", box->text(), cityOnly, box, "City");
    EXPECT_EQ(box->text(), "Mumbai");
    EXPECT_TRUE(judged.isEmpty()) << judged.join(", ").toStdString();
}

ZORV_INSTANTIATE_BACKENDS(LookupDialogTest);
