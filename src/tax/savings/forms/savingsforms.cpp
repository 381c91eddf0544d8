/*
 * Keeps the investment heads through a paged list that opens a modal dialog to add or change one
 * head. The list sets MMODE and MINVESTH_ID before filling the dialog; the dialog passes its text
 * unparsed to saveHead, which checks and stores it. When the dialog closes, the list reads saved()
 * and lastName() and reloads if anything was stored. m_lastName carries the name whose row should
 * be current from one step to the next. The remaining code registers the savings forms, runs the
 * copy of a previous year's declarations and lets a grid commit a cell still being typed.
 */
#include "tax/savings/forms/savingsforms.h"
#include "tax/savings/forms/savingslistview.h"
#include "ui/widgethelpers.h"

#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "security/backup.h"
#include "security/forms/currentrights.h"
#include "tax/savings/savingsworkbook.h"
#include "ui/formregistry.h"
#include "ui/gridhelpers.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QCheckBox>
#include <QSqlRecord>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zorv {

using namespace tax::savings;

namespace {

// The item name that both the list and the dialog pass to checkRight, so the same rights govern a
// head wherever it is added, changed or deleted.
const char* const kHeadsItem = "Investmentsm";

} // namespace

void registerSavingsForms()
{
    registerForm<INVESTH1F>(QStringLiteral("INVESTH1F"));
    registerForm<SAVING1F>(QStringLiteral("SAVING1F"));
    // The action takes its services from UiServices::current() and does not use the main form it
    // is handed. Its name is also the rights item tested in the import itself.
    FormRegistry::addAction(QStringLiteral("ImportInvestmentsFromPreviousFinancialYearm"), [](MAINF&) {
        Import_Investments_From_Previous_Year(UiServices::current());
    });
}

// Runs the copy as a chain of steps, each of which can end it quietly: no open company, no Add
// right, a "no" to the question, or no company code. The session is tested for null first because
// the tests after it read through the pointer.
void Import_Investments_From_Previous_Year(UiServices& services)
{
    try {
        const SessionPtr session = services.session();
        if (!session || !session->companyOpen()
            || !security::checkRight(QStringLiteral("ImportInvestmentsFromPreviousFinancialYearm"), security::Right::Add))
            return;
        if (!Messages::question(QStringLiteral("Are You Sure To Import Investments From Previous Financial Year...")))
            return;
        const std::optional<QString> code =
            askText(QStringLiteral("Company Short Code"), QStringLiteral("Enter Company  Short Code of Previous Financial Year..."), QString());
        // A cancelled box gives no value and an entry of blanks trims to nothing; both end the
        // import without a message.
        if (!code || code->trimmed().isEmpty())
            return;
        // The main database turns the typed code into the company's location. That company is the
        // source, and the open session's payroll context is the target.
        const db::Database previous = db::Database::openCompany(security::companyLocationOfCode(session->mainDb, code->trimmed()));
        const CarryOverResult r = carryOverDeclarations(session->payroll, previous);
        // The rent and the savings refusals are separate flags, so the operator may see one
        // message, both or none.
        if (r.rentRefused)
            Messages::info(QStringLiteral("Can't Transfer...Record Found in Rent File in Current Fy..."));
        if (r.savingRefused)
            Messages::info(QStringLiteral("Can't Transfer becuase Record found in saving Found in Current Fy..."));
    } catch (const std::exception& e) {
        // A plain box with the failure's description alone.
        showPlainFailure(e);
    }
}

// Commits the open editor first and closes it second, because the typed value has to be taken from
// the editor while it is still open. Does nothing when no cell is being edited.
void CommittingTableView::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // The open editor is the view's one shown child of the viewport.
    for (QWidget* editor : viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (editor->isHidden())
            continue;
        commitData(editor);
        // NoHint ends the edit without opening an editor on a neighbouring cell.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
    }
}

// ---- INVESTH

namespace {

// An apostrophe typed into the box arrives as a back-quote, as the names are stored.
void typeApostropheAsBackQuote(QLineEdit* box)
{
    // textEdited fires for the user's typing but not for setText, so the replacement below does
    // not call this handler again. For the same reason, text loaded by the program is not
    // converted.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        if (!text.contains(QLatin1Char('\'')))
            return;
        // setText sends the cursor to the end, so its place is saved and put back. One character
        // replaces one character, so the position still fits: "Nat'l" with the cursor at 4 becomes
        // "Nat`l" with the cursor at 4.
        const int at = box->cursorPosition();
        box->setText(QString(text).replace(QLatin1Char('\''), QLatin1Char('`')));
        box->setCursorPosition(at);
    });
}

} // namespace

// Builds the boxes, connects them and loads the sections last, since filling MSECTION fires the
// handler that writes LEDPS_ID and refills MEDPS_ID. The caller still has to set MMODE and
// MINVESTH_ID and then call Clear_Item or Validate_Event.
INVESTH::INVESTH(const payroll::PayrollContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("INVESTH"));
    setWindowTitle(QStringLiteral("Investment Heads"));
    auto* form = new QFormLayout;
    MINVESTH = new QLineEdit(this);
    MSECTION = new QComboBox(this);
    MEDPS_ID = new QComboBox(this);
    LEDPS_ID = new QLabel(QStringLiteral("Deduction Head Contribution"), this);
    MMAX_LIMIT = new QLineEdit(this);
    MSRNO = new QLineEdit(this);
    MINVESTH_REMARK = new QLineEdit(this);
    MINVESTH_REMARK->setMaxLength(255);
    form->addRow(QStringLiteral("Head"), MINVESTH);
    form->addRow(QStringLiteral("Section"), MSECTION);
    form->addRow(LEDPS_ID, MEDPS_ID);
    form->addRow(QStringLiteral("Maximum Limit"), MMAX_LIMIT);
    form->addRow(QStringLiteral("Sequence Serial No."), MSRNO);
    form->addRow(QStringLiteral("Head For Web Site"), MINVESTH_REMARK);
    Command1 = namedButton(this, "Command1", QStringLiteral("&Save"));
    Command2 = namedButton(this, "Command2", QStringLiteral("&Another"));
    Command3 = namedButton(this, "Command3", QStringLiteral("&Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, [this] { Save_Record(true); });
    connect(Command2, &QPushButton::clicked, this, [this] { Save_Record(false); });
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* box : {MINVESTH, MMAX_LIMIT, MSRNO, MINVESTH_REMARK})
        typeApostropheAsBackQuote(box);
    // The section decides both the caption and which salary heads may be linked, so the two are
    // renewed together.
    connect(MSECTION, &QComboBox::currentTextChanged, this, [this] {
        Change_Event_of_Section();
        Add_In_Combo();
    });
    // In add mode "Another" follows the name box: typing a name turns it on, and the clearing
    // after a save turns it off again. In any other mode the button is left as the caller set it.
    connect(MINVESTH, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (MMODE == QLatin1String("A"))
            Command2->setEnabled(!t.isEmpty());
    });
    // Checks the name as soon as the box is left. The head's own ID is exempt, so reopening a head
    // and keeping its name raises no message. The focus is set through a zero timer because the
    // move to the next widget is still under way when this signal arrives.
    connect(MINVESTH, &QLineEdit::editingFinished, this, [this] {
        MINVESTH->setText(MINVESTH->text().trimmed());
        if (!MINVESTH->text().isEmpty() && isDuplicateHead(m_ctx.db, m_ctx.fyId, MINVESTH->text(), MINVESTH_ID)) {
            Messages::info(QStringLiteral("Duplicate Head..."));
            // The name box keeps the focus.
            QTimer::singleShot(0, MINVESTH, [this] { MINVESTH->setFocus(); });
        }
    });
    // Enter anywhere on the form moves to the next field.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);
    Form_Load_Event();
}

// Enter is consumed here, so it moves the focus on instead of reaching the dialog, where it could
// press a default button. The focus event itself is passed on after the linked heads are
// refreshed.
bool INVESTH::eventFilter(QObject* watched, QEvent* event)
{
    // The linked heads are read afresh each time their list gets the focus.
    if (event->type() == QEvent::FocusIn && watched == MEDPS_ID)
        Add_In_Combo();
    if (isEnterPress(event)) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void INVESTH::Form_Load_Event()
{
    MSECTION->clear();
    MSECTION->addItems(sectionCodes());
    // Adding items to an empty combo box selects the first one; this takes that choice back so
    // that the operator has to pick a section.
    MSECTION->setCurrentIndex(-1);
}

void INVESTH::Clear_Item()
{
    MINVESTH->clear();
    MMAX_LIMIT->clear();
    MSRNO->clear();
    MINVESTH_REMARK->clear();
    MSECTION->setCurrentIndex(-1);
    MEDPS_ID->setCurrentIndex(-1);
}

void INVESTH::Change_Event_of_Section()
{
    LEDPS_ID->setText(linkedHeadCaption(MSECTION->currentText()));
}

// Refills the linked heads for the current section and tries to keep the present choice, matched
// without regard to case. A choice that the new section does not offer gives -1 from findText,
// which leaves nothing selected. The blank first item lets the operator remove a link.
void INVESTH::Add_In_Combo()
{
    const QString chosen = MEDPS_ID->currentText();
    MEDPS_ID->clear();
    MEDPS_ID->addItem(QString());
    MEDPS_ID->addItems(linkableSalaryHeads(m_ctx.db, MSECTION->currentText()));
    const int i = MEDPS_ID->findText(chosen.trimmed(), Qt::MatchFixedString);
    MEDPS_ID->setCurrentIndex(chosen.trimmed().isEmpty() ? -1 : i);
}

// Fills the boxes from the stored head MINVESTH_ID of the year. The section is set before the
// linked head because a change of section rebuilds that list. If the head is no longer there, a
// message is shown and the boxes stay as they are.
void INVESTH::Validate_Event()
{
    const auto h = readHead(m_ctx.db, m_ctx.fyId, MINVESTH_ID);
    if (!h) {
        Messages::info(QStringLiteral("Record Not Found..."));
        return;
    }
    MINVESTH->setText(h->name);
    MINVESTH_REMARK->setText(h->remark);
    // Two decimals are always written first, so the zeros removed lie after the point: 150000.00
    // becomes "150000", 2500.50 becomes "2500.5" and 0.00 becomes "0".
    MMAX_LIMIT->setText(QString::number(h->maxLimit, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))));
    MSRNO->setText(QString::number(h->srno));
    MSECTION->setCurrentIndex(MSECTION->findText(h->section, Qt::MatchFixedString));
    // Called directly as well because the section's signal fires only when its text changes; a
    // head with an unlisted section would otherwise keep the old list.
    Add_In_Combo();
    MEDPS_ID->setCurrentIndex(h->edpsId ? MEDPS_ID->findText(h->edpsName, Qt::MatchFixedString) : -1);
}

// Picks the right to check from the ID and not from MMODE: above 0 is an edit, otherwise an add.
// The ID is not reset after a save, so with "Another" it stays 0 and the next save adds one more
// head.
bool INVESTH::Save_Record(bool close)
{
    const security::Right right = MINVESTH_ID > 0 ? security::Right::Edit : security::Right::Add;
    if (!security::checkRight(QLatin1String(kHeadsItem), right))
        return false;
    HeadEntry e;
    e.id = MINVESTH_ID;
    e.name = MINVESTH->text();
    e.section = MSECTION->currentText();
    e.maxLimit = MMAX_LIMIT->text();
    e.srno = MSRNO->text();
    e.linkedHead = MEDPS_ID->currentText();
    e.remark = MINVESTH_REMARK->text();
    const HeadResult r = saveHead(m_ctx.db, m_ctx.fyId, e);
    // A refused save keeps all the typed text. The focus goes to the name when it is blank or a
    // duplicate, and to the section for every other refusal. The duplicate case is recognised by
    // its wording, so that text must match the one in saveHead.
    if (!r.ok) {
        Messages::info(r.message);
        (e.name.trimmed().isEmpty() || r.message == QLatin1String("Duplicate Head...") ? static_cast<QWidget*>(MINVESTH) : MSECTION)->setFocus();
        return false;
    }
    // The name is kept before Clear_Item empties the boxes, since the list asks for it after the
    // dialog has closed.
    m_lastName = e.name.trimmed();
    m_saved = true;
    Clear_Item();
    MINVESTH->setFocus();
    if (close)
        accept();
    return true;
}
using savingsforms::listView;

// ---- INVESTH1F

INVESTH1F::INVESTH1F()
    : MenuForm(QStringLiteral("INVESTH1F"))
{
    setWindowTitle(QStringLiteral("Investment Heads"));
    m_grid = listView(body(), &m_model);
    // SNo., Head, Section, Maximum Limit, Deduction Head Contribution, Print Sequence; the ID hidden.
    Set_Grid_Widths_Twips(m_grid, {500, 5250, 1500, 1500, 1600, 1500, 0});
    Color_List_Rows(m_grid);
    m_count = new QLabel(body());
    m_count->setObjectName(QStringLiteral("LTOTAL_RECORDS"));
    auto* add = namedButton(body(), "Command1", QStringLiteral("&New"));
    auto* edit = namedButton(body(), "Command2", QStringLiteral("&Edit"));
    auto* del = namedButton(body(), "Command4", QStringLiteral("&Delete"));
    auto* find = namedButton(body(), "Command5", QStringLiteral("&Find"));
    auto* close = namedButton(body(), "Command3", QStringLiteral("&Close"));
    // The two picture buttons: previous and next page.
    Command10 = namedButton(body(), "Command10", QString());
    Command10->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    Command9 = namedButton(body(), "Command9", QString());
    Command9->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    MPAGE_NO = new QLineEdit(body());
    MPAGE_NO->setObjectName(QStringLiteral("MPAGE_NO"));
    MPAGE_NO->setMaximumWidth(50);
    MFIND_TEXT = new QLineEdit(body());
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->setReadOnly(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, edit, del, find, close})
        buttons->addWidget(b);
    buttons->addWidget(MFIND_TEXT);
    buttons->addStretch();
    buttons->addWidget(Command10);
    buttons->addWidget(MPAGE_NO);
    buttons->addWidget(Command9);
    buttons->addWidget(m_count);
    auto* v = new QVBoxLayout(body());
    v->addWidget(m_grid);
    v->addLayout(buttons);
    // Both buttons count from the number in the box, even one just typed: with 4 in the box, next
    // asks for page 5. A blank box reads as 0, so next asks for page 1.
    connect(Command9, &QPushButton::clicked, this, [this] { showPage(MPAGE_NO->text().toInt() + 1); });
    connect(Command10, &QPushButton::clicked, this, [this] { showPage(MPAGE_NO->text().toInt() - 1); });
    // A page number typed in the box moves the buttons; the grid shows it at its next refresh.
    connect(MPAGE_NO, &QLineEdit::textChanged, this, &INVESTH1F::pageButtons);
    connect(add, &QPushButton::clicked, this, &INVESTH1F::addHead);
    connect(edit, &QPushButton::clicked, this, &INVESTH1F::editHead);
    connect(del, &QPushButton::clicked, this, &INVESTH1F::deleteHead);
    connect(find, &QPushButton::clicked, this, &INVESTH1F::findHead);
    connect(close, &QPushButton::clicked, this, &MenuForm::unload);
    // A double click opens the head; so does Enter, caught before the grid takes it.
    connect(m_grid, &QTableView::doubleClicked, this, &INVESTH1F::editHead);
    m_grid->installEventFilter(this);
}

bool INVESTH1F::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            editHead();
            return true;
        }
    }
    return MenuForm::eventFilter(watched, event);
}

void INVESTH1F::findHead()
{
    // The lookup puts the chosen name into the read-only box, and the name is read back from
    // there.
    Func_Help(QStringLiteral("INVESTH"), QStringLiteral("INVESTH"), QString(), SqlFragment{}, MFIND_TEXT,
              QStringLiteral("Find Investment Heads..."));
    m_lastName = MFIND_TEXT->text();
    Find_Text_For_Name();
}

// Makes the row of m_lastName current and gives the grid the focus. A name the model does not find
// moves only the focus.
void INVESTH1F::Find_Text_For_Name()
{
    // Nothing chosen, saved or edited: the head of the page's first row.
    if (m_lastName.isEmpty() && m_model.headAt(0))
        m_lastName = m_model.headAt(0)->name;
    m_grid->setFocus();
    const int row = m_model.rowOfName(m_lastName);
    if (row < 0)
        return;
    m_grid->setCurrentIndex(m_model.index(row, 0));
    m_grid->selectRow(row);
}

// Reloads the year's heads at the page in the box, with the limits of the old regime. The box is
// then rewritten from the model's own page, blank when that is 0.
void INVESTH1F::Form_Load_Event()
{
    const payroll::PayrollContext& c = session().payroll;
    m_model.setPage(MPAGE_NO->text().toInt());
    m_model.load(c.db, c.fyId, SavingsRules::load().limits(c.fyStart, tax::Regime::Old, {}));
    m_count->setText(m_model.countText());
    MPAGE_NO->setText(m_model.page() > 0 ? QString::number(m_model.page()) : QString());
    // Needed besides the textChanged connection, because the page count can change while the
    // number in the box stays the same.
    pageButtons();
    Find_Text_For_Name();
}

void INVESTH1F::pageButtons()
{
    // Both on, then off at the ends: page 1 of 1 both, page 1 of several the previous, the last
    // page the next. A page out of range leaves both on; they move nothing there.
    const int page = MPAGE_NO->text().toInt();
    const int pages = m_model.pageCount();
    // With a blank box and no pages both numbers are 0; the test for at least 1 keeps that case
    // from counting as the last page.
    Command9->setEnabled(!(page == pages && page >= 1));
    Command10->setEnabled(page != 1);
}

void INVESTH1F::showPage(int page)
{
    // The model decides whether the page exists. If it refuses, the box and the current row stay
    // untouched.
    if (!m_model.setPage(page))
        return;
    MPAGE_NO->setText(QString::number(page));
    pageButtons();
    Find_Text_For_Name();
}

// Opens the dialog for head `id`, or for a new head when it is 0. MMODE is set before the boxes
// are filled because the name box's handler reads it. "Another" is switched off last; in mode "M"
// nothing switches it on again.
void INVESTH1F::openEntry(int id)
{
    INVESTH entry(session().payroll, this);
    entry.MINVESTH_ID = id;
    entry.MMODE = id ? QStringLiteral("M") : QStringLiteral("A");
    if (id)
        entry.Validate_Event();
    else
        entry.Clear_Item();
    entry.Command2->setEnabled(false);
    const InvestHead* edited = id ? m_model.headAt(m_grid->currentIndex().row()) : nullptr;
    // The name is copied before the dialog runs, because a reload may replace the heads that the
    // pointer refers to.
    m_lastName = edited ? edited->name : QString();
    services().runModal(entry);
    // saved() is tested instead of the dialog's result: after "Another" and then "Close" the
    // dialog is rejected, yet heads were stored and the list must be reloaded.
    if (entry.saved()) {
        m_lastName = entry.lastName();
        Form_Load_Event();
    } else {
        m_grid->setFocus();
    }
}

void INVESTH1F::addHead()
{
    if (security::checkRight(QLatin1String(kHeadsItem), security::Right::Add))
        openEntry(0);
}

void INVESTH1F::editHead()
{
    // The row is tested before the right, so with no current head nothing is asked of checkRight.
    const InvestHead* h = m_model.headAt(m_grid->currentIndex().row());
    if (h && security::checkRight(QLatin1String(kHeadsItem), security::Right::Edit))
        openEntry(h->id);
}

void INVESTH1F::deleteHead()
{
    const int row = m_grid->currentIndex().row();
    if (!m_model.headAt(row) || !security::checkRight(QLatin1String(kHeadsItem), security::Right::Delete))
        return;
    // The head is checked before the question: one that may not go is refused at once.
    if (const QString refusal = m_model.removeRefusal(row); !refusal.isEmpty()) {
        Messages::info(refusal);
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure to Delete...yes/no")))
        return;
    // The row number was taken before the question and is used again here. The count, page box and
    // buttons are then refreshed whether or not the removal succeeded.
    const HeadResult r = m_model.remove(row);
    if (!r.ok)
        Messages::info(r.message);
    m_count->setText(m_model.countText());
    MPAGE_NO->setText(m_model.page() > 0 ? QString::number(m_model.page()) : QString());
    pageButtons();
    Find_Text_For_Name();
}

} // namespace zorv

#include "moc_savingsforms.cpp"
