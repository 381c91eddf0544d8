/*
 * Tests the widget helpers: lookups that write a chosen value back into a box, grid colouring,
 * sizing and spreadsheet export, and filling and selecting in combo boxes. The lookup tests put
 * lambdas into the shared lookupDialogs() table in place of real dialogs, call a helper, then read
 * the box; a shared on/off switch, lookupsActive(), decides whether Auto_Help may open anything.
 * The grid tests build small widgets and compare measured pixels, fonts and cells with the values
 * asked for. The combo tests need a database and run once for each back end, while the others need
 * only Qt.
 */
#include "coretables.h"
#include "ui/gridhelpers.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "platform/workbook/workbookreader.h"
#include "ui/uiservices.h"
#include "foundation/common/messages.h"
#include "tests/support/testsupport.h"
#include "tests/support/gridheadings.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace zorv;

namespace {

// Sizes the grid from the first row's length, so the rows should be equally long: an item set
// beyond the column count is not placed. The grid owns the new items.
void fill(QTableWidget& g, const std::vector<QStringList>& rows)
{
    g.setRowCount(int(rows.size()));
    g.setColumnCount(rows.empty() ? 0 : int(rows.front().size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c)
            g.setItem(r, c, new QTableWidgetItem(rows[size_t(r)][c]));
}

// Starts each lookup test with the switch off and no dialogs left over. Both are global state that
// would otherwise leak from one test into the next.
class LookupTest : public ::testing::Test {
protected:
    void SetUp() override { setLookupsActive(false); }
    void TearDown() override
    {
        // The installed lambdas capture locals of the test body by reference. Those are gone by
        // now, so the handlers must not outlive the test.
        lookupDialogs() = {};
        setLookupsActive(false);
    }
};

TEST_F(LookupTest, OneColumnRequestAndWriteBack)
{
    QLineEdit box;
    box.setText("Pu");
    // Starts as true so that the false expected later can only come from the textChanged handler
    // having run during the write.
    bool activeDuringWrite = true;
    QObject::connect(&box, &QLineEdit::textChanged, [&] { activeDuringWrite = lookupsActive(); });
    int asked = 0;
    // Stands in for the dialog. It uses EXPECT because ASSERT returns nothing and would not
    // compile inside a lambda that returns a value.
    lookupDialogs().oneColumn = [&](const LookupRequest& r, const LookupAsker& asker) {
        ++asked;
        EXPECT_EQ(r.table, QStringLiteral("ALLMST"));
        EXPECT_EQ(r.field, QStringLiteral("FIELD_NAME"));
        EXPECT_EQ(r.search, QStringLiteral("Pu"));
        EXPECT_EQ(r.caption, QStringLiteral("City"));
        EXPECT_EQ(r.condition.params, db::Params({"CITY"}));
        // A box outside every form: the installed desktop services ask.
        EXPECT_EQ(asker.services, &UiServices::current());
        return LookupResult{QStringLiteral("Pune"), {}};
    };
    // The typed text, condition and caption travel in the LookupRequest, and the returned text
    // goes into the box. SetUp left lookups off, so finding them on afterwards shows that the call
    // turns them on, but only once the write is done.
    Func_Help("FIELD_NAME", "ALLMST", box.text(), {" AND TABLE_NAME = ?", {"CITY"}}, &box, "City");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(box.text(), QStringLiteral("Pune"));
    EXPECT_FALSE(activeDuringWrite);
    EXPECT_TRUE(lookupsActive());

    // Cancel leaves the box as typed.
    lookupDialogs().oneColumn = [](const LookupRequest&, const LookupAsker&) { return LookupResult{}; };
    box.setText("Mu");
    Func_Help("FIELD_NAME", "ALLMST", box.text(), {}, &box, "City");
    EXPECT_EQ(box.text(), QStringLiteral("Mu"));
    // No dialog installed: cancelled too.
    lookupDialogs().oneColumn = {};
    Func_Help("FIELD_NAME", "ALLMST", box.text(), {}, &box, "City");
    EXPECT_EQ(box.text(), QStringLiteral("Mu"));
    // A table argument that holds more than a table name is refused with an exception, which
    // reaches the caller here.
    EXPECT_THROW(Func_Help("FIELD_NAME", "ALLMST WHERE 1=1 --", "", {}, &box, "City"), db::DbError);
}

TEST_F(LookupTest, TwoColumnEmployeeAndPicker)
{
    // Collects the messages the helpers show, so that the refused call below can be checked by its
    // text.
    MessageRecorder rec;
    QLineEdit code;
    lookupDialogs().twoColumn = [](const LookupRequest& r, const LookupAsker&) {
        EXPECT_EQ(r.field2, QStringLiteral("EMP_NAME"));
        EXPECT_EQ(r.typedText, 1);
        return LookupResult{QStringLiteral("E007"), {}};
    };
    // The last argument reaches the handler as typedText, which is why the handler expects 1.
    Func_Help_Double_Column("EMP_CODE", "EMP_NAME", "EMP", "E0", {}, &code, "Find Employee...", 1);
    EXPECT_EQ(code.text(), QStringLiteral("E007"));
    // The blank in the second column name makes the request invalid. Unlike Func_Help this helper
    // does not throw: it reports one message naming itself.
    Func_Help_Double_Column("EMP_CODE", "EMP NAME", "EMP", "E0", {}, &code, "Find Employee...");
    ASSERT_EQ(rec.entries().size(), 1u);
    EXPECT_TRUE(rec.last().contains(QStringLiteral("Procedure : Func_Help_Double_Column ")));

    lookupDialogs().employee = [](const LookupRequest&, const LookupAsker&) {
        return LookupResult{QStringLiteral("Asha Rao"), QStringLiteral("42")};
    };
    QLineEdit name, id;
    Show_Employee_Help(&name, &id, "As", {});
    EXPECT_EQ(name.text(), QStringLiteral("Asha Rao"));
    EXPECT_EQ(id.text(), QStringLiteral("42"));
    QLineEdit both;
    // With one box for both results the later write wins, so the name remains and 42 is
    // overwritten.
    Show_Employee_Help(&both, &both, "As", {});
    EXPECT_EQ(both.text(), QStringLiteral("Asha Rao")); // the id is written first

    QLineEdit list;
    QCheckBox tick;
    QString picked = QStringLiteral("'A','B'");
    int shown = 0;
    // Captures picked by reference, so clearing that string further down changes what the picker
    // answers without installing a new handler.
    lookupDialogs().selectItems = [&](const LookupRequest& r, const LookupAsker&) {
        ++shown;
        EXPECT_EQ(r.condition.sql, QStringLiteral("SELECT DISTINCT DEPT_NAME FROM VEMP"));
        return LookupResult{picked, {}};
    };
    const SqlFragment query{"SELECT DISTINCT DEPT_NAME FROM VEMP", {}};
    tick.setChecked(true);
    // Three calls, two pickers: ticked with a choice fills the box, ticked with an empty choice
    // clears both box and tick, and the third call finds the tick off and clears the box without
    // asking. Hence shown ends at 2.
    Show_Select_Items(&list, &tick, query);
    EXPECT_EQ(list.text(), QStringLiteral("'A','B'"));
    picked.clear();
    Show_Select_Items(&list, &tick, query);
    EXPECT_EQ(list.text(), QString());
    EXPECT_FALSE(tick.isChecked());
    list.setText("x");
    Show_Select_Items(&list, &tick, query); // unticked: cleared without the picker
    EXPECT_EQ(list.text(), QString());
    EXPECT_EQ(shown, 2);
}

// Counts the F2 presses it receives, which is how these tests see that Auto_Help has opened a
// lookup.
class F2Box : public QLineEdit {
public:
    int f2 = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_F2)
            ++f2;
        // Passing the key on keeps normal editing, which the typing test needs for its letters to
        // land in the box.
        QLineEdit::keyPressEvent(e);
    }
};

// Runs the event loop until `done` holds or two seconds pass.
template <typename F> bool waitUntil(F done)
{
    // Events must be processed while waiting, since a blocked thread would never deliver the
    // delayed key press. The condition is tested once more at the end, so a late success still
    // counts.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Always runs for the full time, which suits checks that something does not happen; waitUntil
// would return too early for those.
void pause(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST_F(LookupTest, AutoHelpOpensOnlyWithTextAndWhenActive)
{
    F2Box box;
    Auto_Help(&box);
    box.setText("P");
    Auto_Help(&box); // lookups not yet on
    // One wait covers both calls above, the first with an empty box and the second with text while
    // lookups are off. The extra 150 ms lets a wrongly started timer show itself.
    pause(autoHelpPauseMs + 150);
    EXPECT_EQ(box.f2, 0);
    setLookupsActive(true);
    Auto_Help(&box);
    EXPECT_TRUE(waitUntil([&] { return box.f2 == 1; }));
    box.clear();
    // Lookups are still on here, so only the empty box can keep the count at 1.
    Auto_Help(&box);
    pause(autoHelpPauseMs + 150);
    EXPECT_EQ(box.f2, 1);
}

// Letters typed in a quick run all land in the box, and the lookup opens once, after them, with
// the whole text: opened at the first letter, its dialog would swallow the next ones.
TEST_F(LookupTest, AutoHelpWaitsForTypingToPause)
{
    F2Box box;
    // textEdited is sent for typed changes but not for setText, so Auto_Help runs once for each
    // letter sent below.
    QObject::connect(&box, &QLineEdit::textEdited, &box, [&box] { Auto_Help(&box); });
    setLookupsActive(true);
    for (const QChar c : QStringLiteral("Mumbai HO")) {
        // The key code is 0 because QLineEdit inserts the event's text, not its code.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&box, &key);
        EXPECT_EQ(box.f2, 0) << "the lookup opened in the middle of the word";
        // Each gap is a fifth of the pause, so every letter must start the wait afresh. Nine
        // letters take about 1.8 pauses in all: a wait counted from the first letter alone would
        // end in the middle of the word.
        pause(autoHelpPauseMs / 5);
    }
    EXPECT_EQ(box.text(), QStringLiteral("Mumbai HO"));
    EXPECT_TRUE(waitUntil([&] { return box.f2 > 0; }));
    // Waits out another full pause, to catch a second opening left over from an earlier letter.
    pause(autoHelpPauseMs + 150);
    EXPECT_EQ(box.f2, 1);
}

TEST(GridHelpers, Colours)
{
    QTableWidget g;
    fill(g, {{"1", "A", "B"}, {"2", "C", "D"}});
    // The two calls differ in row and flag: true gives red bold text on white, false gives the
    // tooltip background in plain 8 point.
    Color_Grid_Row(&g, 0, 2, true);
    Color_Grid_Row(&g, 1, 2, false);
    EXPECT_EQ(g.item(0, 1)->foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(g.item(0, 2)->font().bold());
    EXPECT_EQ(g.item(0, 1)->background().color(), QColor(Qt::white));
    EXPECT_EQ(g.item(1, 1)->background().color(), QToolTip::palette().color(QPalette::ToolTipBase));
    EXPECT_FALSE(g.item(1, 1)->font().bold());
    EXPECT_EQ(g.item(1, 1)->font().pointSize(), 8);
    EXPECT_EQ(g.item(0, 0)->background().style(), Qt::NoBrush); // the fixed column is not painted

    // The colour is a decimal number with red in the lowest byte: 16711680 is 255 * 65536, so only
    // the third byte is set and the text turns blue. The call also makes the formatted cell the
    // current one.
    Format_Grid_Cell(&g, 1, 0, false, true, 10, true, "16711680", "");
    EXPECT_EQ(g.item(1, 0)->foreground().color(), QColor(0, 0, 255));
    EXPECT_TRUE(g.item(1, 0)->font().italic());
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(g.currentColumn(), 0);
}

// A grid fitted whole shows every heading, asks for the width of its columns, and fits its
// columns again to the texts of a refilled model; a list kept to four rows shows four rows in
// a window squeezed below that.
TEST(GridHelpers, ColumnsWholeAndListRows)
{
    QStandardItemModel headings(0, 3);
    headings.setHorizontalHeaderLabels({"SNo.", "Employee Name and Father's Name", "Payable Amount"});
    QTableView grid;
    grid.setModel(&headings);
    Fit_Grid_Columns_Whole(&grid);
    int columns = 0;
    for (int c = 0; c < 3; ++c) {
        EXPECT_GE(grid.columnWidth(c), grid.horizontalHeader()->sectionSizeHint(c)) << c;
        columns += grid.columnWidth(c);
    }
    // Strictly greater, because the minimum width must also leave room for more than the columns
    // themselves, such as the frame.
    EXPECT_GT(grid.minimumWidth(), columns);

    QStringListModel names;
    QTableView list;
    list.resize(200, 150);
    list.setModel(&names);
    Fit_Grid_Columns_Whole(&list);
    const QString longName = QStringLiteral("Venkataraghavan Subramaniam Iyer of the Accounts Department");
    // The model is filled after the fit and the width is read with no event processing between, so
    // the refit has to follow the model's own signal.
    names.setStringList({QStringLiteral("Asha"), longName});
    EXPECT_GE(list.columnWidth(0), list.fontMetrics().horizontalAdvance(longName));

    QWidget window;
    // The layout belongs to the window, and adding the tree and the table to it makes them
    // children of the window, which deletes them.
    auto* layout = new QVBoxLayout(&window);
    auto* tree = new QTreeWidget;
    tree->setHeaderLabels({"Code", "Name"});
    for (int i = 0; i < 6; ++i)
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i), QStringLiteral("Report")}));
    Show_List_Rows(tree, 4);
    layout->addWidget(tree);
    // A stretch of 10 lets this table claim the spare height, and the window is only 60 pixels
    // high, so the tree keeps four rows only if its own minimum height holds. Item 3 is the fourth
    // row.
    layout->addWidget(new QTableView, 10);
    window.resize(300, 60);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualItemRect(tree->topLevelItem(3))))
        << tree->viewport()->height() << " px";
}

// Widths a screen gives in twips are drawn at 15 twips a pixel, whatever the texts; a 0 hides the
// column. Shares follow the grid's width when it is resized, never below a heading.
TEST(GridHelpers, GivenWidthsAndShares)
{
    QTableWidget grid(1, 4);
    grid.setHorizontalHeaderLabels({"ID", "Emp Name", "Code", "Amount"});
    grid.setItem(0, 1, new QTableWidgetItem(QStringLiteral("Venkataraghavan Subramaniam Iyer of the Accounts Department")));
    // At 15 twips a pixel, 1500 gives 100, 750 gives 50 and 1200 gives 80. The long name in column
    // 1 must not widen it.
    Set_Grid_Widths_Twips(&grid, {0, 1500, 750, 1200});
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_EQ(grid.columnWidth(1), 100);
    EXPECT_EQ(grid.columnWidth(2), 50);
    EXPECT_EQ(grid.columnWidth(3), 80);
    EXPECT_FALSE(grid.horizontalHeader()->stretchLastSection());
    // A heading wider than its given width wraps at its blanks: the column widens only to its
    // longest word, and the heading row grows to hold the lines.
    grid.setHorizontalHeaderLabels({"ID", "Emp Name", "Employee Code Of The Company", "Amount"});
    // Must be measured before the widths are set again, while the heading still takes a single
    // line.
    const int oneLine = grid.horizontalHeader()->sizeHint().height();
    // 150 twips is 10 pixels, narrower than any word of the heading, so the longest word sets the
    // width instead.
    Set_Grid_Widths_Twips(&grid, {0, 1500, 150, 1200});
    EXPECT_GT(test::headingWord(&grid, 2), 10);
    EXPECT_EQ(grid.columnWidth(2), test::headingWord(&grid, 2));
    EXPECT_LT(grid.columnWidth(2), grid.horizontalHeader()->sectionSizeHint(2));
    EXPECT_GT(grid.horizontalHeader()->minimumHeight(), oneLine);
    EXPECT_EQ(grid.columnWidth(1), 100);

    QTableWidget list(1, 3);
    list.setHorizontalHeaderLabels({"ID", "Name", "No"});
    list.setItem(0, 2, new QTableWidgetItem(QStringLiteral("a text far wider than a tenth of the list")));
    list.resize(1000, 200);
    // Shown and given its events before measuring, since the shares depend on the viewport's real
    // width.
    list.show();
    Share_Grid_Width(&list, {0, 60, 10});
    QCoreApplication::processEvents();
    const int w = list.viewport()->width();
    EXPECT_TRUE(list.isColumnHidden(0));
    // Shares are percents of the viewport, rounded down, and need not add up to 100: here 60 and
    // 10 leave the rest empty.
    EXPECT_EQ(list.columnWidth(1), w * 60 / 100);
    EXPECT_EQ(list.columnWidth(2), std::max(w * 10 / 100, list.horizontalHeader()->sectionSizeHint(2)));
    list.resize(500, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.columnWidth(1), list.viewport()->width() * 60 / 100);
    // A tenth of 40 pixels is at most 4, so the heading's own width takes over as the floor.
    list.resize(40, 200);
    QCoreApplication::processEvents();
    EXPECT_GE(list.columnWidth(2), list.horizontalHeader()->sectionSizeHint(2));
}

// The export writes the grid as shown: the title over columns 1 to L (the column count less one),
// an empty row 2, then the heading row and the shown rows with no gaps, each cell as text; a
// hidden column leaves its column empty; without a heading row the first grid row lands in row 3.
TEST(GridHelpers, ExportWritesTheGridAsShown)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Sheet rows count from 1. With headings, row 1 is the title, row 2 is empty, row 3 holds the
    // headings and the data begins in row 4; without them it begins in row 3.
    struct Case {
        bool headings;
        int firstRow;   // the sheet row of grid row 0
    } cases[] = {{true, 4}, {false, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.headings);
        QTableWidget g;
        // The second row and the fourth column get hidden, and "1.5" and "05.00" would change or
        // lose their zeros if they were stored as numbers.
        fill(g, {{"01", "Asha Rao", "1.5", "41"}, {"02", "Hidden Row", "9", "42"}, {"03", "Ravi", "05.00", "43"}});
        g.setHorizontalHeaderLabels({"Sno", "Emp. Name", "CL", "EMP_ID"});
        g.setColumnHidden(3, true);
        g.setRowHidden(1, true);
        g.horizontalHeader()->setVisible(k.headings);
        const QString file = dir.filePath(k.headings ? "with.xlsx" : "without.xlsx");
        Export_Grid_To_Excel(&g, "Leave For The Month of : June-24", file);
        // Neither the group nor others may read the exported file.
        EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        const workbook::Workbook book = workbook::Workbook::open(file);
        ASSERT_EQ(book.sheets().size(), 1u);
        const workbook::Sheet& sheet = book.sheets().front();
        EXPECT_EQ(sheet.text(1, 1), QStringLiteral("Leave For The Month of : June-24"));
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(sheet.text(2, c), QString()) << c;
        if (k.headings) {
            EXPECT_EQ(sheet.text(3, 2), QStringLiteral("Emp. Name"));
        }
        EXPECT_EQ(sheet.text(k.firstRow, 1), QStringLiteral("01"));
        EXPECT_EQ(sheet.text(k.firstRow, 2), QStringLiteral("Asha Rao"));
        EXPECT_EQ(sheet.cell(k.firstRow, 3).kind, workbook::CellKind::Text);
        EXPECT_EQ(sheet.text(k.firstRow, 3), QStringLiteral("1.5"));
        EXPECT_EQ(sheet.text(k.firstRow, 4), QString()); // the hidden id column
        // The hidden row leaves no gap: the third grid row follows at once, "05.00" as typed.
        EXPECT_EQ(sheet.text(k.firstRow + 1, 2), QStringLiteral("Ravi"));
        EXPECT_EQ(sheet.text(k.firstRow + 1, 3), QStringLiteral("05.00"));
        // Only two of the three rows are shown, so the sheet ends after the second.
        EXPECT_EQ(sheet.text(k.firstRow + 2, 2), QString());
    }
}

// Gives each test a database whose ALLMST holds a repeated city, a blank one and an entry of
// another list.
class ComboTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before the database is used.
        if (IsSkipped())
            return;
        test::createCoreTables(db());
        ctx().reset();
        ctx().gCompanyDb = db();
        for (const char* c : {"Pune", "Agra", "Pune", ""})
            db().execute("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('CITY', ?)", {QString::fromLatin1(c)});
        db().execute("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DEPT', 'Sales')");
    }
    void TearDown() override
    {
        // The login context refers to the test database, so it is cleared before the base class
        // takes that database down.
        ctx().reset();
        BackendTest::TearDown();
    }
};

TEST_P(ComboTest, FillAndSelect)
{
    QComboBox combo;
    // The text selected before the fill is what the helper should find again afterwards, despite
    // its small letters and trailing blank.
    combo.addItem("pune ");
    combo.setCurrentIndex(0);
    // The condition leaves out Sales, and the two Pune rows become one. With the blank line and
    // "All" in front of Agra and Pune that makes four entries.
    Fill_Combo_Distinct(db(), &combo, "FIELD_NAME", "ALLMST", {" AND TABLE_NAME = ?", {"CITY"}}, true, "All");
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(0), QString());
    EXPECT_EQ(combo.itemText(1), QStringLiteral("All"));
    EXPECT_EQ(combo.itemText(2), QStringLiteral("Agra"));
    EXPECT_EQ(combo.itemText(3), QStringLiteral("Pune"));
    EXPECT_EQ(combo.currentIndex(), 3); // the remembered text, trimmed and in any case

    Select_Combo_Text(&combo, "  AGRA ");
    EXPECT_EQ(combo.currentIndex(), 2);
    // A text that is not in the list clears the selection rather than keeping Agra selected.
    Select_Combo_Text(&combo, "Delhi");
    EXPECT_EQ(combo.currentIndex(), -1);

    EXPECT_THROW(Fill_Combo_Distinct(db(), &combo, "FIELD_NAME", "ALLMST; DROP TABLE EMP", {}, false, {}), db::DbError);
}

// TEST_P only defines the test; this line creates its runs, one for each back end.
ZORV_INSTANTIATE_BACKENDS(ComboTest);

} // namespace
