/*
 * Drives the savings declaration form SAVINGF from outside, as a user would, and checks the result
 * on screen and in the database. A typical test loads the form for a payroll context and an
 * employee, changes a box or a grid cell, calls saveRecord and reads FORM16, SAVING or RENT back
 * with SQL. Load comes first in every test, since the boxes, grids and regime are filled from
 * stored rows; a change made to the tables by SQL therefore has to precede it. MessageRecorder
 * holds the messages raised on the way, so refusals can be compared by text. All tests are
 * parameterised and run once per database backend.
 */
#include "tests/support/gridheadings.h"
#include "foundation/common/messages.h"
#include "foundation/context/settingnumbers.h"
#include "savingsfixture.h"
#include "tax/savings/forms/savingsforms.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace zorv;
using namespace zorv::test;
using namespace zorv::tax::savings;

namespace {

// Gives each test one 80C head, one employee and that employee's tax record under the old regime,
// all for the same year. Tests that need an employee without a record add their own.
class SavingsFormTest : public SavingsFixture {
protected:
    void SetUp() override
    {
        SavingsFixture::SetUp();
        // A skip raised in the base SetUp returns from that function only, so without this check
        // the inserts below would still run on a backend that is being skipped.
        if (IsSkipped())
            return;
        ppf = investHead(kFy26, QStringLiteral("PPF"), QStringLiteral("80C"));
        emp = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
        record(emp, kFy26, QStringLiteral("OLD"));
    }
    // Reads the stored amount, not the one on screen. The parameters are bound by position, so emp
    // and ppf must keep the order of the question marks.
    double ppfAmount() const
    {
        return scalar(QStringLiteral("SELECT AMOUNT FROM SAVING WHERE EMP_ID = ? AND INVEST_ID = ?"), {emp, ppf});
    }
    // Row ids of the head and the employee; they stay 0 until SetUp has inserted both.
    int ppf = 0, emp = 0;
};

// The amount is left in an open cell editor, so the model does not have it yet when the save
// starts. saveRecord must commit that editor first, or the old amount would be stored.
TEST_P(SavingsFormTest, SaveKeepsTheCellBeingTyped)
{
    MessageRecorder messages;
    SAVINGF form;
    ASSERT_TRUE(form.load(context(2026), emp, QStringLiteral("Savings / Exemption /  Other Income")));
    form.show();
    CommittingTableView* grid = form.grid(DeclarationPage::Group80C);
    // Row 0 is the PPF head and column 3 its amount, which is why ppfAmount can check the result.
    const QModelIndex cell = grid->model()->index(0, 3);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // An item view opens its cell editor as a direct child of the viewport. Exactly one is
    // expected, so the text below cannot land in an editor of another cell.
    const auto editors = grid->viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(editors.size(), 1);
    QLineEdit* editor = editors.front();
    editor->setText(QStringLiteral("1,50,000"));   // typed, neither Enter nor a move
    ASSERT_TRUE(form.saveRecord(true)) << messages.last().toStdString();
    // The grouping commas are dropped on the way in: "1,50,000" is stored as 150000.
    EXPECT_DOUBLE_EQ(ppfAmount(), 150000);
}

// The first tab holds the frames "Income" and "Income From Previous Employer"; "Tax paid by
// employer" stands on the form outside the tabs.
TEST_P(SavingsFormTest, TheFirstTabsBoxesStandInTheirFrames)
{
    MessageRecorder messages;
    SAVINGF form;
    ASSERT_TRUE(form.load(context(2026), emp, QString()));
    // Climbs from the named widget through its parents and returns the title of the nearest group
    // box. The result is empty when no group box encloses the widget, and also when the name is
    // not found.
    const auto frameOf = [&form](const char* box) {
        for (QWidget* w = form.findChild<QWidget*>(QLatin1String(box)); w; w = w->parentWidget())
            if (auto* frame = qobject_cast<QGroupBox*>(w))
                return frame->title();
        return QString();
    };
    for (const char* box : {"MOTHER_INCOME", "MOTHER_INCOME_HEAD", "MHOUSE_INCOME", "MHOUSE_INCOME1", "MLANDLORD_NAME4", "MLANDLORD_PAN2"})
        EXPECT_EQ(frameOf(box), QStringLiteral("Income")) << box;
    for (const char* box : {"MEX_INCOME", "MEX_TAXABLE", "MEX_PTAX", "CPRV_EMPYN"})
        EXPECT_EQ(frameOf(box), QStringLiteral("Income From Previous Employer")) << box;
    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    for (const char* box : {"MTAX_EMPLR", "LTAX_EMPLR"}) {
        // Works for the edit box and its label alike, because both are looked up as plain QWidget.
        EXPECT_FALSE(tabs->isAncestorOf(form.findChild<QWidget*>(QLatin1String(box)))) << box;
        EXPECT_TRUE(frameOf(box).isEmpty()) << box;
    }
}

// Enter in a box of the first tab saves nothing. A tab shown puts the focus in its grid with the
// edit box over its current cell; the Form 12BA tab over the first line's "Recovered".
TEST_P(SavingsFormTest, EnterInABoxSavesNothingAndATabOpensItsGridsCell)
{
    MessageRecorder messages;
    SAVINGF form;
    ASSERT_TRUE(form.load(context(2026), emp, QStringLiteral("Savings / Exemption /  Other Income")));
    form.show();
    // Qt gives keyboard focus only inside the active window; without this, focusWidget() further
    // down would be null.
    QApplication::setActiveWindow(&form);
    int pressed = 0;
    // A QDialog passes Enter on to its default button, so clicks on both buttons are counted to
    // show that the key never reached them.
    for (const char* name : {"Command1", "Command3"})
        QObject::connect(form.findChild<QPushButton*>(QLatin1String(name)), &QPushButton::clicked, [&pressed] { ++pressed; });
    auto* other = form.findChild<QLineEdit*>(QStringLiteral("MOTHER_INCOME"));
    other->setFocus();
    QTest::keyClicks(other, QStringLiteral("500"));
    QTest::keyClick(other, Qt::Key_Return);
    // Lets anything the key press queued run before the checks, so that a late click or close
    // would be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(form.isVisible());
    // A result of 0 together with a visible form means the dialog was neither accepted nor closed.
    EXPECT_EQ(form.result(), 0);
    // The box now reads 500, while the record still holds 0: the typed figure has stayed on the
    // form.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT OTHER_INCOME FROM FORM16 WHERE EMP_ID = ?"), {emp}), 0);

    // Counts visible editors only. Qt deletes a closed editor later, from the event loop, so a
    // hidden one can still be a child of the viewport.
    const auto openEditors = [](CommittingTableView* g) {
        int shown = 0;
        for (QWidget* w : g->viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
            shown += w->isVisible() ? 1 : 0;
        return shown;
    };
    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    // Each row names a tab, the page on it and the cell expected to open. Neighbouring rows use
    // different tabs, because QTabWidget signals a change only when the index really changes.
    const struct {
        int tab;
        DeclarationPage page;
        int row, column;
    } cases[] = {{5, DeclarationPage::Form12BA, 0, 3}, {2, DeclarationPage::Group80C, 0, 3}, {1, DeclarationPage::Rent, 0, 2}};
    for (const auto& c : cases) {
        tabs->setCurrentIndex(c.tab);
        QCoreApplication::processEvents();
        CommittingTableView* g = form.grid(c.page);
        EXPECT_EQ(g->currentIndex().row(), c.row) << c.tab;
        EXPECT_EQ(g->currentIndex().column(), c.column) << c.tab;
        EXPECT_EQ(openEditors(g), 1) << c.tab;
        QWidget* focus = QApplication::focusWidget();
        // The focus may rest on the grid itself or on the editor inside it; both count as being in
        // the grid.
        EXPECT_TRUE(focus == g || g->isAncestorOf(focus)) << c.tab;
    }
}

// The 80C page shows the total stored when the declarations were opened, beside its note on the
// limit; typing into the page leaves that total as it was. The 80D page carries its own note.
// Each page's columns keep the widths given in twips, however long the texts they show.
TEST_P(SavingsFormTest, EachPageShowsItsColumnsAtTheirGivenWidths)
{
    // A grid that sized its columns to their contents would widen the name column for this text,
    // and the width check below would then fail.
    investHead(kFy26, QStringLiteral("A head whose name runs far beyond the width of its column"), QStringLiteral("80C"));
    SAVINGF form;
    ASSERT_TRUE(form.load(context(2026), emp, QStringLiteral("Savings / Exemption /  Other Income")));
    form.show();
    // Widths per column in twips, 1440 to the inch. At 96 pixels to the inch, 15 twips make one
    // pixel.
    const struct {
        DeclarationPage page;
        std::vector<int> twips;
    } cases[] = {{DeclarationPage::Group80C, {400, 3230, 1200, 2000}},
                 {DeclarationPage::Section10, {400, 3230, 1200, 2000}},
                 {DeclarationPage::Chapter80D, {400, 2200, 1000, 1000, 1000}},
                 {DeclarationPage::Rent, {400, 1800, 1200, 1200, 1800, 1200}},
                 {DeclarationPage::Form12BA, {400, 4100, 1350, 1350, 1350}}};
    for (const auto& c : cases) {
        const CommittingTableView* grid = form.grid(c.page);
        ASSERT_TRUE(grid);
        // The column count must match before the widths are compared, or the loop would ask for
        // columns the grid does not have.
        ASSERT_EQ(grid->model()->columnCount(), int(c.twips.size())) << grid->objectName().toStdString();
        // The expected width is the larger of the given one and what headingWord returns for the
        // column. The division drops the remainder: 3230 / 15 gives 215 and 400 / 15 gives 26.
        for (int k = 0; k < int(c.twips.size()); ++k)
            EXPECT_EQ(grid->columnWidth(k), std::max(c.twips[std::size_t(k)] / 15, headingWord(grid, k))) << grid->objectName().toStdString() << " column " << k;
    }
}

// Opens the form twice. The first one types and saves 150000 while its total stays at 0; the
// second one, loaded after the save, shows the new total.
TEST_P(SavingsFormTest, SectionPagesShowTheStoredTotalAndTheirNotes)
{
    MessageRecorder messages;
    const auto total = [](const SAVINGF& f) { return f.findChild<QLineEdit*>(QStringLiteral("M80CTOTAL"))->text(); };
    {
        // The inner block destroys the first form before the second is loaded, so the total seen
        // later can only come from the database.
        SAVINGF form;
        ASSERT_TRUE(form.load(context(2026), emp, QString()));
        EXPECT_EQ(total(form), QStringLiteral("0"));
        QAbstractItemModel* page = form.grid(DeclarationPage::Group80C)->model();
        // Writes through the model without an editor; setData returning true means the page
        // accepted the text.
        ASSERT_TRUE(page->setData(page->index(0, 3), QStringLiteral("1,50,000"))) << messages.last().toStdString();
        EXPECT_EQ(total(form), QStringLiteral("0"));
        ASSERT_TRUE(form.saveRecord(true)) << messages.last().toStdString();
    }
    SAVINGF form;
    ASSERT_TRUE(form.load(context(2026), emp, QString()));
    EXPECT_EQ(total(form), QStringLiteral("150000"));
    EXPECT_TRUE(form.findChild<QLineEdit*>(QStringLiteral("M80CTOTAL"))->isReadOnly());
    QStringList notes;
    // Gathers the text of every label, since these notes are looked up by wording and not by
    // widget name.
    for (const QLabel* l : form.findChildren<QLabel*>())
        notes << l->text();
    EXPECT_TRUE(notes.contains(QStringLiteral("Total")));
    EXPECT_TRUE(notes.contains(QStringLiteral("Amount Total To Be Limited To Amount Specified in Section 80CCCE")));
    const QLabel* label7 = form.findChild<QLabel*>(QStringLiteral("Label7"));
    ASSERT_NE(label7, nullptr);
    EXPECT_EQ(label7->text(), QStringLiteral("Amount Deductible Under Any Other Provision(s) of Chapter VI-A"));
}

// A month of rent typed and left changes that month alone: nothing is asked and the months after
// it stay blank, also through the save.
TEST_P(SavingsFormTest, RentTypedIntoOneMonthStaysInThatMonth)
{
    MessageRecorder messages;
    SAVINGF form;
    ASSERT_TRUE(form.load(context(2026), emp, {}));
    form.show();
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("cmdFillRent")), nullptr);
    CommittingTableView* grid = form.grid(DeclarationPage::Rent);
    QAbstractItemModel* rent = grid->model();
    ASSERT_EQ(rent->rowCount(), 13);   // the twelve months and a blank row
    // Row 3 is the fourth month and column 2 its rent.
    grid->setCurrentIndex(rent->index(3, 2));
    ASSERT_TRUE(rent->setData(rent->index(3, 2), QStringLiteral("9,000")));
    ASSERT_TRUE(rent->setData(rent->index(3, 3), QStringLiteral("M")));
    // Moves to the next month as a user would after typing; this is the moment at which a question
    // or a copy to later months would show up.
    grid->setCurrentIndex(rent->index(4, 2));
    ASSERT_TRUE(form.saveRecord(true)) << messages.last().toStdString();
    for (const MessageRecorder::Entry& e : messages.entries())
        EXPECT_NE(e.kind, MessageSink::Kind::Question) << e.text.toStdString();
    // Either a blank or "0" is accepted, as both mean that no rent was entered for the month.
    EXPECT_TRUE(rent->index(4, 2).data().toString().isEmpty() || rent->index(4, 2).data().toString() == QStringLiteral("0"));
    // The sum runs over all months of the employee, so a single copied month would already raise
    // it to 18000.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SUM(AMOUNT) FROM RENT WHERE EMP_ID = ?"), {emp}), 9000);
}

// The city type is checked when Enter commits it: "metro" writes M and moves on; a text that
// begins with a blank is refused, the box showing what Enter took and staying open, the month
// keeping its city type. Committed with an arrow key, the text is written as typed, unchecked.
TEST_P(SavingsFormTest, TheCityTypeIsCheckedOnEnterOnly)
{
    MessageRecorder messages;
    SAVINGF form;
    ASSERT_TRUE(form.load(context(2026), emp, {}));
    form.show();
    CommittingTableView* grid = form.grid(DeclarationPage::Rent);
    QAbstractItemModel* rent = grid->model();
    // Opens the city type cell of a month, puts the text into its editor and returns the editor
    // still open, so the caller chooses the key that commits it. Hidden editors left from earlier
    // cells are skipped; null means none opened.
    const auto type = [&](int row, const QString& text) -> QLineEdit* {
        const QModelIndex cell = rent->index(row, DeclarationPageModel::kCityTypeColumn);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        const auto editors = grid->viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        for (QLineEdit* e : editors)
            if (!e->isHidden()) {
                e->setText(text);
                return e;
            }
        return nullptr;
    };
    const auto city = [&](int row) { return rent->index(row, DeclarationPageModel::kCityTypeColumn).data().toString(); };
    // Keeps whatever the second month shows at the start, so the refusal can be checked without
    // assuming a default.
    const QString before = city(1);

    QLineEdit* box = type(0, QStringLiteral("metro"));
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(city(0), QStringLiteral("M"));
    EXPECT_EQ(grid->currentIndex().row(), 1);   // written, then the next month
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();

    box = type(1, QStringLiteral(" n"));
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Return);
    // Compares the whole list, so the refusal must be reported exactly once and with nothing else.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Invalid Value....Only [M]----Metro,[N]----Non-Metro is allowed...")});
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(city(1), before);
    // The refused Enter must not move on to the next month, unlike the accepted one above.
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // Escape leaves it; the month keeps its city type.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(city(1), before);

    // Drops the refusal recorded for the second month; otherwise the final check for no messages
    // would fail.
    messages.clear();
    box = type(2, QStringLiteral("x"));
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(city(2), QStringLiteral("x"));
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
}

// Saves the same form again and again, so it also shows that a refused save leaves the form usable
// for the next one.
TEST_P(SavingsFormTest, ABoxSavesTheNumberItsTextBeginsWithAndAFigureBeyondTheLimitIsRefusedNamingTheBox)
{
    MessageRecorder messages;
    SAVINGF form;
    ASSERT_TRUE(form.load(context(2026), emp, {}));
    // The first figure is just above the limit; the second has twenty digits, more than a 64-bit
    // integer can hold, and must be refused with the same message.
    for (const char* text : {"1000000000", "99999999999999999999"}) {
        form.box(SavingsEntryModel::Field::ExPf)->setText(QLatin1String(text));
        EXPECT_FALSE(form.saveRecord(true)) << text;
        EXPECT_EQ(messages.last(), QStringLiteral("PF can't be above 999999999.99...")) << text;
        // The refusal stops the whole save, so no declaration rows are written either.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING")), 0) << text;
    }
    // In "21,6" the comma ends the number and 21 is stored, while the commas in "21,600" and
    // "1,50,000" are read as grouping. Text without a leading number gives 0. Each expected value
    // differs from the one before it, so a save that wrote nothing would be caught.
    const struct {
        const char* text;
        double stored;
    } typed[] = {{"21,6", 21}, {"12abc", 12}, {"abc", 0}, {"1,50,000", 150000}, {"-200", -200}, {"21,600", 21600}};
    for (const auto& t : typed) {
        form.box(SavingsEntryModel::Field::ExPf)->setText(QLatin1String(t.text));
        EXPECT_TRUE(form.saveRecord(true)) << t.text << " " << messages.last().toStdString();
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT EX_PF FROM FORM16 WHERE EMP_ID = ?"), {emp}), t.stored) << t.text;
    }
}

// The first tab: an employee without a tax record of the year opens with its boxes blank and the
// save writes 0; one with a record shows its figures as plain numbers. "Tax paid by employer" shows
// for the client word OBRIN in any letter case, blanks not trimmed; hidden, its stored value is
// written back unchanged.
TEST_P(SavingsFormTest, TheFirstTabFollowsTheTaxRecordAndTheClientWord)
{
    MessageRecorder messages;
    const int newcomer = employee(QStringLiteral("Bina Shah"), QDate(1985, 1, 1));
    {
        SAVINGF form;
        ASSERT_TRUE(form.load(context(2026), newcomer, {}));
        EXPECT_TRUE(form.box(SavingsEntryModel::Field::ExIncome)->text().isEmpty());
        EXPECT_TRUE(form.box(SavingsEntryModel::Field::LenderAmount1)->text().isEmpty());
        EXPECT_TRUE(form.findChild<QLineEdit*>(QStringLiteral("MHOUSE_INCOME"))->text().isEmpty());
        ASSERT_TRUE(form.saveRecord(true)) << messages.last().toStdString();
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT EX_INCOME FROM FORM16 WHERE EMP_ID = ?"), {newcomer}), 0);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT HOUSE_INCOME FROM FORM16 WHERE EMP_ID = ?"), {newcomer}), 0);
    }
    // Sets the figures directly on the fixture's tax record. The 1234 is the value every save
    // below must leave in place, whether its box is shown or hidden.
    db().exec(QStringLiteral("UPDATE FORM16 SET HOUSE_INCOME = -150000, HOUSE_INCOME1 = -150000, TAX_EMPLR = 1234 WHERE EMP_ID = ?"), {emp});
    // The word is compared whole: a trailing blank is enough to hide the box, a different letter
    // case is not.
    const struct {
        const char* word;
        bool shown;
    } words[] = {{"obrin", true}, {"OBRIN", true}, {"OBRIN ", false}, {"", false}};
    for (const auto& w : words) {
        SCOPED_TRACE(w.word);
        // Takes a fresh context for each word, so no setting carries over from the round before.
        payroll::PayrollContext ctx = context(2026);
        ctx.settings.setText(Setting::ReportsFolderName, QLatin1String(w.word));
        SAVINGF form;
        ASSERT_TRUE(form.load(ctx, emp, {}));
        EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("MHOUSE_INCOME"))->text(), QStringLiteral("-150000"));
        // Shows "0" where the newcomer's box was blank, because this employee has a tax record.
        EXPECT_EQ(form.box(SavingsEntryModel::Field::ExIncome)->text(), QStringLiteral("0"));
        // isHidden is used because the form is never shown here; isVisible would be false for
        // every box and prove nothing.
        EXPECT_EQ(!form.box(SavingsEntryModel::Field::TaxEmplr)->isHidden(), w.shown);
        EXPECT_EQ(!form.findChild<QLabel*>(QStringLiteral("LTAX_EMPLR"))->isHidden(), w.shown);
        ASSERT_TRUE(form.saveRecord(true)) << messages.last().toStdString();
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT TAX_EMPLR FROM FORM16 WHERE EMP_ID = ?"), {emp}), 1234);
    }
}

TEST_P(SavingsFormTest, LeavingALenderAmountBeyondTheLimitKeepsTheFocusAndSaveDoesNotStart)
{
    MessageRecorder messages;
    payroll::PayrollContext ctx = context(2026);
    // Switches on the check of the house property total against -200000, which the rest of the
    // test depends on.
    ctx.settings.setText(Setting::HouseTaxProperty2LakhsLimitValidationRequired, QStringLiteral("Y"));
    SAVINGF form;
    ASSERT_TRUE(form.load(ctx, emp, {}));
    form.show();
    QApplication::setActiveWindow(&form);
    QLineEdit* first = form.box(SavingsEntryModel::Field::LenderAmount1);
    QLineEdit* second = form.box(SavingsEntryModel::Field::LenderAmount2);
    QLineEdit* total = form.findChild<QLineEdit*>(QStringLiteral("MHOUSE_INCOME"));
    first->setText(QStringLiteral("-150000"));
    // setText does not emit editingFinished, so the signal is sent by hand to stand for leaving
    // the box. The form then adds up the lender amounts into the total.
    Q_EMIT first->editingFinished();
    EXPECT_EQ(total->text(), QStringLiteral("-150000"));
    EXPECT_TRUE(messages.entries().empty());
    second->setText(QStringLiteral("-60000"));
    second->setFocus();
    Q_EMIT second->editingFinished();
    // The total is updated even beyond the limit: -150000 and -60000 make -210000, and the message
    // follows.
    EXPECT_EQ(total->text(), QStringLiteral("-210000"));
    EXPECT_EQ(messages.last(), QStringLiteral("-200000/- is Limit..."));
    EXPECT_EQ(second->text(), QStringLiteral("-60000"));   // the box keeps its text
    // Saving with the same figures is refused as well, so the limit cannot be passed by ignoring
    // the first message.
    EXPECT_FALSE(form.saveRecord(true));
    EXPECT_EQ(messages.last(), QStringLiteral("-200000/- is Limit..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE HOUSE_INCOME <> 0")), 0);
    // Within the limit the save goes through.
    second->setText(QStringLiteral("-50000"));
    Q_EMIT second->editingFinished();
    // -150000 and -50000 make exactly -200000, which still passes: the limit itself is allowed.
    EXPECT_EQ(total->text(), QStringLiteral("-200000"));
    EXPECT_TRUE(form.saveRecord(true)) << messages.last().toStdString();
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT HOUSE_INCOME FROM FORM16 WHERE EMP_ID = ?"), {emp}), -200000);
}

TEST_P(SavingsFormTest, TheNewRegimeIsShownAsIgnoringDeclarations)
{
    // The regime has to be on the record before the load, which decides from it whether the notice
    // is shown.
    db().exec(QStringLiteral("UPDATE FORM16 SET TAX_REGIME = 'NEW' WHERE EMP_ID = ?"), {emp});
    MessageRecorder messages;
    SAVINGF form;
    ASSERT_TRUE(form.load(context(2026), emp, {}));
    EXPECT_FALSE(form.ignoredLabel()->isHidden());
    EXPECT_TRUE(form.ignoredLabel()->text().contains(QStringLiteral("NEW")));
}

// The regime box offers the year's regimes by the names of the year's law; picking one shows at
// once what it ignores, and Save keeps it on the tax record.
TEST_P(SavingsFormTest, TheRegimePickedIsShownAndKept)
{
    MessageRecorder messages;
    SAVINGF form;
    ASSERT_TRUE(form.load(context(2026), emp, {}));
    QComboBox* box = form.regimeBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isEnabled());
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), QStringLiteral("New (section 202)"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Old"));
    EXPECT_TRUE(form.ignoredLabel()->isHidden());
    // Sends the signal a user's choice would send; setCurrentIndex would not emit it. The emit
    // does not itself move the selection in the box, so the form has to take the regime from the
    // index passed along.
    Q_EMIT box->activated(0);
    EXPECT_FALSE(form.ignoredLabel()->isHidden());
    EXPECT_TRUE(form.ignoredLabel()->text().contains(QStringLiteral("Chapter VI-A")));
    ASSERT_TRUE(form.saveRecord(true)) << messages.last().toStdString();
    // Reads through db() because the regime is text, while the fixture's own scalar is compared as
    // a number elsewhere.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ?"), {emp}).toString(), QStringLiteral("NEW"));

    // A year before the new regime has no choice: the box shows the old regime and is disabled.
    const int earlier = employee(QStringLiteral("Bala Iyer"), QDate(1980, 5, 10));
    SAVINGF old;
    ASSERT_TRUE(old.load(context(2019), earlier, {}));
    EXPECT_FALSE(old.regimeBox()->isEnabled());
    ASSERT_EQ(old.regimeBox()->count(), 1);
    EXPECT_EQ(old.regimeBox()->currentText(), QStringLiteral("Old"));
}

// TEST_P bodies run only for the parameters instantiated here. The fixture lives in the unnamed
// namespace, so this line has to stay inside it.
ZORV_INSTANTIATE_BACKENDS(SavingsFormTest);

} // namespace
