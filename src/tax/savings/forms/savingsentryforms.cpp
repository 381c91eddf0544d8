/*
 * Lets an operator pick an employee from a list and enter that employee's declarations for the
 * year: income boxes, choice of regime and five grids. SAVING1F fills its list from the session's
 * payroll context and runs SAVINGF as a modal dialog for the current row. SAVINGF keeps its data
 * in one model: the grids work straight on the model's pages, while the boxes are copied in by
 * takeBoxes(). load() must succeed before the dialog is run, and saveRecord() commits open cells,
 * takes the boxes and checks the house-property limit before the model stores anything. The list
 * form also exports the declarations to a workbook and imports them from one, each under its own
 * right.
 */
#include "tax/savings/forms/savingsforms.h"
#include "tax/savings/forms/savingslistview.h"
#include "ui/grideditmove.h"
#include "ui/gridhelpers.h"
#include "ui/widgethelpers.h"

#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "security/backup.h"
#include "security/forms/currentrights.h"
#include "tax/savings/savingsworkbook.h"
#include "ui/formregistry.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "ui/formguard.h"
#include "ui/uiservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zorv {

using namespace tax::savings;
using savingsforms::listView;

namespace {

// The item under which the rights are asked in both forms: Edit to open and save a declaration,
// Delete to export, Add to import.
const char* const kSavingsItem = "Savingsm";

} // namespace

// ---- SAVINGF

namespace {

using Field = SavingsEntryModel::Field;

// Ties a model field to the object name of its box and the caption beside it.
struct BoxDef {
    Field field;
    const char* name;
    const char* caption;
};

const BoxDef kIncomeBoxes[] = {
    {Field::OtherIncome, "MOTHER_INCOME", "Income From Other Sources"},
    {Field::OtherIncomeHead, "MOTHER_INCOME_HEAD", ""},
};
// Laid out one per row in this order, so the order here is the order on the screen and of the rows
// in the frame.
const BoxDef kPreviousBoxes[] = {
    {Field::ExIncome, "MEX_INCOME", "Income"},           {Field::ExExemption, "MEX_EXEMPTION", "Exemption"},
    {Field::ExTaxable, "MEX_TAXABLE", "Taxable Income"}, {Field::ExTaxPaid, "MEX_TAX_PAID", "Tax Paid"},
    {Field::ExPf, "MEX_PF", "PF"},                       {Field::ExTdsBonus, "MEX_TDS_BONUS", "TDS on Bonus"},
    {Field::ExHra, "MEX_HRA", "HRA Earned"},             {Field::ExPtax, "MEX_PTAX", "PTAX Paid"},
};

// The rent grid's city-type cell: Enter takes the first character typed, upper-cased, and writes
// it when the page accepts it; refused, the box shows that character and stays open. Any other
// way of leaving the cell writes the text as typed.
class CityTypeEnter : public QStyledItemDelegate {
public:
    // The page is held by reference and not owned; it belongs to the dialog's model.
    CityTypeEnter(DeclarationPageModel& page, QObject* parent) : QStyledItemDelegate(parent), m_page(page) {}

    // Notes which cell the box stands for, because enter() is handed only the box. The method is
    // const in Qt, hence the mutable member.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        m_cell = index;
        QStyledItemDelegate::setEditorData(editor, index);
    }

    // Enter in the cell's box: true when the page took the city type.
    bool enter(QLineEdit* box)
    {
        // The shortened text goes into the box before the page is asked, so that a refusal leaves
        // on screen exactly what was refused.
        box->setText(DeclarationPageModel::enteredCityType(box->text()));
        // Set only around the call: a refusal makes the page emit refused(), whose message box
        // takes the focus while the cell is still open. eventFilter() reads the flag.
        m_entering = true;
        const bool written = m_page.enterCityType(m_cell.row(), box->text());
        m_entering = false;
        // The message box had the focus; without this the operator would have to click back into
        // the cell to correct it.
        if (!written)
            box->setFocus();
        return written;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The refusal's box takes the focus from the cell's box for a moment: that writes nothing.
        if (m_entering && event->type() == QEvent::FocusOut && qobject_cast<QLineEdit*>(object))
            return false;
        // With the flag down, losing the focus takes Qt's normal path, which commits the text as
        // typed and closes the box.
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    DeclarationPageModel& m_page;
    // A persistent index follows its cell when rows are inserted or removed above it, where a
    // plain index could point to another row.
    mutable QPersistentModelIndex m_cell;
    bool m_entering = false;
};

// The editable columns of each page and the column whose blank cell marks the rows after the
// last line.
GridEditLimits editLimitsOf(DeclarationPage page)
{
    // The three numbers are the first and last editable column and the column tested for blank.
    // For the rent page, {2, 5, 1} lets the cursor move in columns 2 to 5 and ends the lines at
    // the first row whose column 1 is blank. tabShown() uses the same limits to place the cursor,
    // so a column added to a page must be reflected here.
    switch (page) {
    case DeclarationPage::Group80C:
    case DeclarationPage::Section10: return {3, 3, 1};
    case DeclarationPage::Chapter80D: return {2, 4, 1};
    case DeclarationPage::Rent: return {2, 5, 1};
    case DeclarationPage::Form12BA: return {2, 3, 0};
    }
    return {};
}

// The columns' widths of each page in twips. The section column of the 80C and Section-10 pages
// names the section as the year's act numbers it.
std::vector<int> pageWidthsTwips(DeclarationPage page)
{
    // One width per column from the left, so the rent page lists six and the 80C page four. A twip
    // is 1/1440 inch: 1200 twips are about 0.83 inch.
    switch (page) {
    case DeclarationPage::Group80C:
    case DeclarationPage::Section10: return {400, 3230, 1200, 2000};
    case DeclarationPage::Chapter80D: return {400, 2200, 1000, 1000, 1000};
    case DeclarationPage::Rent: return {400, 1800, 1200, 1200, 1800, 1200};
    case DeclarationPage::Form12BA: return {400, 4100, 1350, 1350, 1350};
    }
    return {};
}

} // namespace

// Builds the widgets and connections only; the boxes have no values until load(). The rules read
// here are kept for the dialog's life and handed to the model at each load().
SAVINGF::SAVINGF(QWidget* parent)
    : QDialog(parent), m_rules(SavingsRules::load())
{
    setObjectName(QStringLiteral("SAVINGF"));
    setWindowTitle(QStringLiteral("Savings / Exemptions"));
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("MEMP_NAME"));
    // The employee's choice of regime for the year; a year with one regime offers none.
    m_regime = new QComboBox(this);
    m_regime->setObjectName(QStringLiteral("MTAX_REGIME"));
    // activated() comes only from the operator's choice, not from code that sets the index, so
    // filling the list in load() does not count as choosing a regime. The item data is the
    // regime's number, put there by load().
    connect(m_regime, &QComboBox::activated, this, [this](int index) {
        const QString refusal = m_model.setRegime(tax::Regime(m_regime->itemData(index).toInt()));
        if (!refusal.isEmpty())
            Messages::info(refusal);
        showIgnored();
    });
    m_ignored = new QLabel(this);
    m_ignored->setObjectName(QStringLiteral("LREGIME"));
    m_ignored->setWordWrap(true);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));

    // Each box made here is registered in m_boxes under its field number. load() and takeBoxes()
    // walk that map, so a box added this way is filled and read back without further code,
    // provided the model knows the field.
    auto newBox = [this](Field f, const char* name) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        m_boxes.insert(int(f), b);
        return b;
    };
    // Tab 0: the frames "Income" and "Income From Previous Employer".
    auto* first = new QWidget;
    auto* firstLayout = new QVBoxLayout(first);
    auto* incomeFrame = new QGroupBox(QStringLiteral("Income"), first);
    incomeFrame->setObjectName(QStringLiteral("FRAME_INCOME"));
    auto* grid = new QGridLayout(incomeFrame);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Income From Other Sources")), row, 0);
    grid->addWidget(newBox(Field::OtherIncome, "MOTHER_INCOME"), row, 1);
    grid->addWidget(newBox(Field::OtherIncomeHead, "MOTHER_INCOME_HEAD"), row++, 2, 1, 2);
    // Made without newBox() on purpose to stay out of m_boxes: it shows a sum worked out by the
    // model, and takeBoxes() must not read it back as an entry. Other methods find it by its
    // object name.
    auto* house = new QLineEdit(this);
    house->setObjectName(QStringLiteral("MHOUSE_INCOME"));
    house->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("Income / (Loss) From House Property")), row, 0);
    grid->addWidget(house, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("In Case of Loss Enter the Value Like -10000")), row++, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Amount")), row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Lender Name")), row, 2);
    grid->addWidget(new QLabel(QStringLiteral("Lender PAN No")), row++, 3);
    const Field amounts[] = {Field::LenderAmount1, Field::LenderAmount2, Field::LenderAmount3, Field::LenderAmount4};
    const Field names[] = {Field::LenderName1, Field::LenderName2, Field::LenderName3, Field::LenderName4};
    const Field pans[] = {Field::LenderPan1, Field::LenderPan2, Field::LenderPan3, Field::LenderPan4};
    // The three arrays run in parallel, one lender per row: k = 0 gives MHOUSE_INCOME1,
    // MLANDLORD_NAME1 and MLANDLORD_PAN1 in grid row 3, and k = 3 the fourth lender in row 6. The
    // temporary name lives until newBox() returns, by which time it has been copied into the
    // object name.
    for (int k = 0; k < 4; ++k, ++row) {
        grid->addWidget(newBox(amounts[k], QStringLiteral("MHOUSE_INCOME%1").arg(k + 1).toLatin1().constData()), row, 1);
        grid->addWidget(newBox(names[k], QStringLiteral("MLANDLORD_NAME%1").arg(k + 1).toLatin1().constData()), row, 2);
        grid->addWidget(newBox(pans[k], QStringLiteral("MLANDLORD_PAN%1").arg(k + 1).toLatin1().constData()), row, 3);
    }
    for (Field f : amounts)
        connect(m_boxes[int(f)], &QLineEdit::editingFinished, this, [this, f] { houseAmountLeft(f); });
    firstLayout->addWidget(incomeFrame);
    auto* previousFrame = new QGroupBox(QStringLiteral("Income From Previous Employer"), first);
    previousFrame->setObjectName(QStringLiteral("FRAME_PREVIOUS"));
    auto* previous = new QGridLayout(previousFrame);
    row = 0;
    for (const BoxDef& b : kPreviousBoxes) {
        previous->addWidget(new QLabel(QLatin1String(b.caption)), row, 0);
        previous->addWidget(newBox(b.field, b.name), row++, 1);
    }
    m_prvEmp = new QCheckBox(QStringLiteral("Effects Form16"), this);
    m_prvEmp->setObjectName(QStringLiteral("CPRV_EMPYN"));
    previous->addWidget(m_prvEmp, row++, 1);
    firstLayout->addWidget(previousFrame);
    firstLayout->addStretch();
    // "Tax paid by employer" stands on the form, outside the tabs.
    auto* taxLabel = new QLabel(QStringLiteral("Tax paid by employer"), this);
    taxLabel->setObjectName(QStringLiteral("LTAX_EMPLR"));
    // In m_boxes like the others, so takeBoxes() reads it even while load() keeps it hidden; it
    // then goes back with the text load() gave it.
    QLineEdit* taxEmplr = newBox(Field::TaxEmplr, "MTAX_EMPLR");
    m_tabs->addTab(first, QStringLiteral("Income / Exemptions"));
    for (QLineEdit* b : {m_boxes[int(Field::ExIncome)], m_boxes[int(Field::ExExemption)]})
        connect(b, &QLineEdit::editingFinished, this, [this] {
            // The model calculates from its own fields, so the boxes have to be taken first. All
            // boxes are read, not just these two, and a refusal of one of them leaves the taxable
            // income as it was.
            if (takeBoxes().isEmpty()) {
                m_model.calculateExTaxable();
                m_boxes[int(Field::ExTaxable)]->setText(m_model.fieldText(Field::ExTaxable));
            }
        });

    // The order makes these tabs 1 to 5, after the income tab at 0. tabShown() has its own list in
    // the same order, and gridNames runs parallel to this one; all three must change together.
    const std::pair<DeclarationPage, const char*> pages[] = {{DeclarationPage::Rent, "Monthly Rent Paid"},
                                                             {DeclarationPage::Group80C, "80C,80CCC,80CCD"},
                                                             {DeclarationPage::Chapter80D, "80D to 80U"},
                                                             {DeclarationPage::Section10, "Section-10"},
                                                             {DeclarationPage::Form12BA, "Form 12BA"}};
    const char* const gridNames[] = {"RENT_GRID", "GRID_80C", "GRID_80D", "GRID_SECTION10", "GRID_12BA"};
    int g = 0;
    for (const auto& [page, caption] : pages) {
        auto* view = new CommittingTableView(this);
        view->setObjectName(QLatin1String(gridNames[g++]));
        // The page belongs to m_model and is the same object for the life of the view, so load()
        // refills the grid without setting the model again.
        view->setModel(m_model.page(page));
        view->verticalHeader()->hide();
        Set_Grid_Widths_Twips(view, pageWidthsTwips(page));
        // Includes the trigger on a change of current cell, so moving to an editable cell opens it
        // at once; tabShown() allows for that.
        view->setEditTriggers(QAbstractItemView::AllEditTriggers);
        connect(m_model.page(page), &DeclarationPageModel::refused, this, [](const QString& text) { Messages::info(text); });
        GridEditHooks keys;
        // Copied under its own name because a structured binding cannot be captured directly
        // before C++20. The copy also outlives the loop, as the hook needs.
        keys.limits = [page = page] { return editLimitsOf(page); };
        if (page == DeclarationPage::Rent) {
            auto* cityType = new CityTypeEnter(*m_model.page(page), view);
            view->setItemDelegateForColumn(DeclarationPageModel::kCityTypeColumn, cityType);
            // Only Enter in the city-type column goes to the delegate. Other keys, other columns
            // and editors that are not line edits answer true, the same answer as for an accepted
            // city type.
            keys.writing = [view, cityType](QWidget* editor, int key) {
                auto* box = qobject_cast<QLineEdit*>(editor);
                if (!box || (key != Qt::Key_Return && key != Qt::Key_Enter)
                    || view->currentIndex().column() != DeclarationPageModel::kCityTypeColumn)
                    return true;
                return cityType->enter(box);
            };
        }
        // Enter and the arrows write the cell and move within the page's editable columns.
        Use_Grid_Edit_Move(view, keys);
        // grid() looks the view up here, and saveRecord() goes through the map to commit cells
        // still open.
        m_grids.insert(int(page), view);
        if (page == DeclarationPage::Group80C || page == DeclarationPage::Chapter80D) {
            // The 80C page shows the total stored when the declarations were opened, with the
            // note on its limit; the 80D page its own note.
            auto* sectionPage = new QWidget(this);
            // On these two pages the tab holds this wrapper and not the view itself, which is why
            // tabShown() asks grid() for the view instead of taking the tab's widget.
            auto* sectionLayout = new QVBoxLayout(sectionPage);
            sectionLayout->setContentsMargins(0, 0, 0, 0);
            sectionLayout->addWidget(view, 1);
            auto* note = new QHBoxLayout;
            if (page == DeclarationPage::Group80C) {
                m_total80C = new QLineEdit(sectionPage);
                m_total80C->setObjectName(QStringLiteral("M80CTOTAL"));
                m_total80C->setReadOnly(true);
                m_total80C->setMaximumWidth(140);
                auto* totalLabel = new QLabel(QStringLiteral("Total"), sectionPage);
                totalLabel->setBuddy(m_total80C);
                note->addWidget(totalLabel);
                note->addWidget(m_total80C);
                note->addWidget(new QLabel(QStringLiteral("Amount Total To Be Limited To Amount Specified in Section 80CCCE"), sectionPage));
            } else {
                auto* label = new QLabel(QStringLiteral("Amount Deductible Under Any Other Provision(s) of Chapter VI-A"), sectionPage);
                label->setObjectName(QStringLiteral("Label7"));
                note->addWidget(label);
            }
            note->addStretch();
            sectionLayout->addLayout(note);
            m_tabs->addTab(sectionPage, QLatin1String(caption));
            // The view already sits in the wrapper's layout; going on to the addTab() below would
            // take it out again and give it a second tab.
            continue;
        }
        m_tabs->addTab(view, QLatin1String(caption));
    }

    // Neither button is the dialog's default: Enter in a box saves nothing.
    auto* save = namedButton(this, "Command1", QStringLiteral("&Save"), false);
    auto* cancel = namedButton(this, "Command3", QStringLiteral("&Cancel"), false);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { tabShown(index); });
    // The right is asked at the moment of saving and its answer passed on, so saveRecord() itself
    // needs no access to the rights.
    connect(save, &QPushButton::clicked, this, [this] { saveRecord(security::checkRight(QLatin1String(kSavingsItem), security::Right::Edit)); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(taxLabel);
    buttons->addWidget(taxEmplr);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* top = new QHBoxLayout;
    top->addWidget(m_name, 1);
    auto* regimeLabel = new QLabel(QStringLiteral("Tax Regime"), this);
    regimeLabel->setObjectName(QStringLiteral("LTAX_REGIME"));
    regimeLabel->setBuddy(m_regime);
    top->addWidget(regimeLabel);
    top->addWidget(m_regime);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(m_ignored);
    v->addWidget(m_tabs);
    v->addLayout(buttons);
}

// Null for a page that has no grid.
CommittingTableView* SAVINGF::grid(DeclarationPage page) const
{
    return m_grids.value(int(page));
}

// Null for a field without a box; the house-property total has none here.
QLineEdit* SAVINGF::box(Field field) const
{
    return m_boxes.value(int(field));
}

// Fills the dialog for one employee. On false the user has already been told and the widgets are
// untouched, so the caller just does not run the dialog.
bool SAVINGF::load(const payroll::PayrollContext& ctx, int empId, const QString& title)
{
    if (!m_model.load(ctx, m_rules, empId)) {
        Messages::info(QStringLiteral("Record Not Found..."));
        return false;
    }
    if (!title.isEmpty())
        setWindowTitle(title);
    const Declaration& d = m_model.declaration();
    m_name->setText(d.empName);
    // Emptied first so that loading again does not add the regimes a second time.
    m_regime->clear();
    // With a choice both regimes are listed, New first. Without one only the regime that applies
    // is added, and the box below is disabled but still shows it.
    for (tax::Regime r : {tax::Regime::New, tax::Regime::Old})
        if (m_model.offersRegimeChoice() || r == m_model.regime())
            m_regime->addItem(m_model.regimeName(r), int(r));
    m_regime->setCurrentIndex(m_regime->findData(int(m_model.regime())));
    m_regime->setEnabled(m_model.offersRegimeChoice());
    showIgnored();
    m_total80C->setText(QString::number(m_model.page(DeclarationPage::Group80C)->total()));
    // Without a tax record of the year the first tab's boxes open blank; the save then writes 0.
    for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it)
        it.value()->setText(d.hasRecord ? m_model.fieldText(Field(it.key())) : QString());
    // Not part of the loop above, since this box is not in m_boxes.
    findChild<QLineEdit*>(QStringLiteral("MHOUSE_INCOME"))->setText(d.hasRecord ? m_model.houseIncomeText() : QString());
    m_prvEmp->setChecked(d.income.prvEmpYN);
    // Compared in upper case, so the setting matches however it was typed. For any other value the
    // label and its box are hidden together.
    const bool taxEmplr = ctx.settings.text(60).toUpper() == QLatin1String("OBRIN");
    findChild<QLabel*>(QStringLiteral("LTAX_EMPLR"))->setVisible(taxEmplr);
    m_boxes[int(Field::TaxEmplr)]->setVisible(taxEmplr);
    m_tabs->setCurrentIndex(0);
    return true;
}

// Puts the operator straight into an open cell when a grid tab comes up, so typing can start
// without a click.
void SAVINGF::tabShown(int index)
{
    static const DeclarationPage pages[] = {DeclarationPage::Rent, DeclarationPage::Group80C, DeclarationPage::Chapter80D,
                                            DeclarationPage::Section10, DeclarationPage::Form12BA};
    // Tab 0 holds boxes, not a grid. The others map by index - 1: tab 3 is pages[2], the 80D page.
    if (index < 1 || index > 5)
        return;
    const DeclarationPage page = pages[index - 1];
    CommittingTableView* view = grid(page);
    // With no rows there is no cell to make current or to edit.
    if (!view || view->model()->rowCount() == 0)
        return;
    view->setFocus();
    const GridEditLimits limits = editLimitsOf(page);
    QModelIndex at = view->currentIndex();
    // Form 12BA starts at its first line every time. The other pages keep the row, and the column
    // too when it is editable: a rent cell left at row 4, column 1 comes back as row 4, column 2.
    if (page == DeclarationPage::Form12BA)
        at = view->model()->index(0, 3);   // the first line's "Recovered"
    else if (!at.isValid() || at.column() < limits.firstColumn || at.column() > limits.lastColumn)
        at = view->model()->index(at.isValid() ? at.row() : 0, limits.firstColumn);
    if (view->currentIndex() != at)
        view->setCurrentIndex(at);
    // Changing the current cell above may have opened the editor already; only when it did not is
    // the cell opened here.
    if (!view->editing())
        view->edit(at);
}

// The note depends on the regime, so this runs after a load and after each choice. The label is
// hidden when there is nothing to say, so it takes no room above the tabs.
void SAVINGF::showIgnored()
{
    m_ignored->setText(m_model.ignoredNote());
    m_ignored->setVisible(!m_model.ignoredNote().isEmpty());
}

// Copies the boxes into the model and returns the first refusal, or an empty text when all were
// taken. Boxes read before the refused one stay in the model, but nothing is stored until save().
// Showing the refusal is left to the caller.
QString SAVINGF::takeBoxes()
{
    for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it) {
        const QString refusal = m_model.setField(Field(it.key()), it.value()->text());
        if (!refusal.isEmpty()) {
            it.value()->setFocus();
            return refusal;
        }
    }
    findChild<QLineEdit*>(QStringLiteral("MHOUSE_INCOME"))->setText(m_model.houseIncomeText());
    return {};
}

// Moving the focus out of a lender's amount fires its editingFinished(), which would run
// houseAmountLeft() and bring up another message. The flag stops that. The earlier value is
// restored, not simply false, so a nested call does not lift the outer one's guard.
void SAVINGF::keepFocusIn(QLineEdit* box)
{
    const bool was = m_keepingFocus;
    m_keepingFocus = true;
    box->setFocus();
    m_keepingFocus = was;
}

// Checks one lender's amount on leaving its box, then the total of all four. Either refusal shows
// its message and returns the focus to the box; only an amount that passes both lets the operator
// go.
void SAVINGF::houseAmountLeft(Field field)
{
    if (m_keepingFocus)
        return;
    QLineEdit* box = m_boxes.value(int(field));
    const QString refusal = m_model.lenderAmountLeft(field, box->text());
    if (refusal.isEmpty()) {
        // Shown before the limit is tested, so that the operator sees the total the message is
        // about.
        findChild<QLineEdit*>(QStringLiteral("MHOUSE_INCOME"))->setText(m_model.houseIncomeText());
        const QString limit = m_model.houseLimitRefusal();
        if (limit.isEmpty())
            return;
        Messages::info(limit);
    } else {
        Messages::info(refusal);
    }
    keepFocusIn(box);
}

// Returns true only when the declaration was stored and the dialog accepted. On each refusal the
// dialog stays open with what was typed.
bool SAVINGF::saveRecord(bool mayEdit)
{
    // Text in a cell still being edited is not in the model yet. Committing it has to come before
    // the save, or the last entry would be missing from what is stored.
    for (CommittingTableView* v : std::as_const(m_grids))
        v->commitOpenEditor();
    const QString refusal = takeBoxes();
    if (!refusal.isEmpty()) {
        Messages::info(refusal);
        return false;
    }
    // Asked again although houseAmountLeft() checks it: leaving a box only returns the focus and
    // does not take the amount back, so the model can still hold a total over the limit.
    if (const QString limit = m_model.houseLimitRefusal(); !limit.isEmpty()) {
        // The save does not start; the operator corrects the lenders' amounts.
        Messages::info(limit);
        m_tabs->setCurrentIndex(0);
        // The focus stays in the lender's amount it is in, else goes to the first.
        QLineEdit* in = m_boxes[int(Field::LenderAmount1)];
        for (Field f : {Field::LenderAmount2, Field::LenderAmount3, Field::LenderAmount4})
            if (m_boxes[int(f)]->hasFocus())
                in = m_boxes[int(f)];
        // A plain setFocus() could make the lender's box that loses the focus report the same
        // limit a second time.
        keepFocusIn(in);
        return false;
    }
    // The check box is not in m_boxes, so takeBoxes() does not cover it.
    m_model.setPreviousEmployerEffects(m_prvEmp->isChecked());
    const DeclarationResult r = m_model.save(mayEdit);
    if (r.status != DeclarationStatus::Done) {
        // A missing right closes the attempt without a message from here; the other statuses show
        // their reasons, one per line.
        if (r.status != DeclarationStatus::NoRight)
            Messages::info(r.messages.join(QLatin1Char('\n')));
        return false;
    }
    accept();
    return true;
}

// ---- SAVING1F

SAVING1F::SAVING1F()
    : MenuForm(QStringLiteral("SAVING1F"))
{
    m_grid = listView(body(), &m_model);
    // Name, code, father and designation share the width 36 : 20 : 20 : 20.
    Share_Grid_Width(m_grid, {36, 20, 20, 20});
    // The lookup writes the chosen name and EMP_ID here; the boxes only carry them.
    MFIND_TEXT = new QLineEdit(body());
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->setReadOnly(true);
    MFIND_TEXT1 = new QLineEdit(body());
    MFIND_TEXT1->setObjectName(QStringLiteral("MFIND_TEXT1"));
    MFIND_TEXT1->setReadOnly(true);
    MFIND_TEXT1->hide();
    auto* edit = namedButton(body(), "Command2", QStringLiteral("&Edit"));
    auto* find = namedButton(body(), "Command5", QStringLiteral("&Find"));
    auto* import = namedButton(body(), "Command1", QStringLiteral("Import From Excel"));
    auto* exportButton = namedButton(body(), "Command4", QStringLiteral("Export To Excel"));
    auto* close = namedButton(body(), "Command3", QStringLiteral("&Close"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {edit, find, import, exportButton, close})
        buttons->addWidget(b);
    buttons->addWidget(MFIND_TEXT);
    buttons->addStretch();
    auto* v = new QVBoxLayout(body());
    v->addWidget(m_grid);
    v->addLayout(buttons);
    connect(import, &QPushButton::clicked, this, &SAVING1F::importWorkbook);
    connect(edit, &QPushButton::clicked, this, &SAVING1F::editEmployee);
    connect(find, &QPushButton::clicked, this, &SAVING1F::findEmployee);
    connect(exportButton, &QPushButton::clicked, this, &SAVING1F::exportWorkbook);
    connect(close, &QPushButton::clicked, this, &MenuForm::unload);
    // A double click on a row opens it, as "&Edit" does.
    connect(m_grid, &QTableView::doubleClicked, this, &SAVING1F::editEmployee);
    // Enter in any control moves on to the next one, as Tab does: the grid, the boxes and the
    // buttons alike (a button is not pressed by it).
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
}

// Sees the events of the controls before they do. Returning true swallows Enter, so a focused
// button is left without being pressed.
bool SAVING1F::eventFilter(QObject* watched, QEvent* event)
{
    // The type test comes first because the cast to QWidget is valid only after it; the ancestor
    // test limits this to controls inside the form.
    if (watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched)) && isEnterPress(event)) {
        focusNextChild();
        return true;
    }
    return MenuForm::eventFilter(watched, event);
}

// Selecting the first row also makes it current, so "&Edit" has an employee to open straight away.
void SAVING1F::Form_Load_Event()
{
    m_model.load(session().payroll);
    if (m_model.rowCount() > 0)
        m_grid->selectRow(0);
}

void SAVING1F::editEmployee()
{
    const auto* r = m_model.rowAt(m_grid->currentIndex().row());
    // The right is asked only when there is a row, so an empty list brings up no question of
    // rights.
    if (!r || !security::checkRight(QLatin1String(kSavingsItem), security::Right::Edit))
        return;
    SAVINGF form(this);
    // An empty title leaves the dialog its own, "Savings / Exemptions". When load() fails it has
    // shown its message, and nothing is run.
    if (form.load(session().payroll, r->id, LTITLE ? LTITLE->text() : QString())) {
        services().runModal(form);
        m_grid->setFocus();   // saved or cancelled, the list is not read again
    }
}

void SAVING1F::findEmployee()
{
    Show_Employee_Help(MFIND_TEXT, MFIND_TEXT1, QString(), SqlFragment{});
    // The employee chosen (two of one name are told apart by the id); a cancelled lookup leaves
    // the boxes, so the one found last is located again.
    int row = m_model.rowOfId(MFIND_TEXT1->text().trimmed().toInt());
    // An empty or non-numeric id box reads as 0. When the id is not in the list, the name is
    // tried.
    if (row < 0)
        row = m_model.rowOfName(MFIND_TEXT->text());
    m_grid->setFocus();
    // An employee who is not in the list leaves the current selection alone.
    if (row < 0)
        return;
    m_grid->setCurrentIndex(m_model.index(row, 0));
    m_grid->selectRow(row);
}

void SAVING1F::exportWorkbook()
{
    if (!security::checkRight(QLatin1String(kSavingsItem), security::Right::Delete))
        return;
    const payroll::PayrollContext& c = session().payroll;
    const QString file = exportFileName(c.userName);
    ExportRequest request{file, true};
    // The button counts the employees written ("12 of 250") and is captioned again at the end.
    QPushButton* button = findChild<QPushButton*>(QStringLiteral("Command4"));
    // The destructor puts the caption back on every way out: the early return after a failure, the
    // normal end and an exception from the export.
    struct Caption {
        QPushButton* button;
        ~Caption()
        {
            if (button)
                button->setText(QStringLiteral("Export To Excel"));
        }
    } caption{button};
    // The export runs without returning to the event loop, so repaint() draws each count at once
    // where update() would wait until the end.
    request.progress = [button](int done, int total) {
        if (!button)
            return;
        button->setText(QStringLiteral("%1 of %2").arg(done).arg(total));
        button->repaint();
    };
    ExportResult r;
    {
        // The inner block ends the busy pointer before a message is shown or the workbook opened.
        BusyPointer busy;
        r = exportSavings(c, request);
    }
    if (r.status != WorkbookStatus::Done) {
        Messages::info(r.message);
        return;
    }
    services().openFile(file);
}

void SAVING1F::importWorkbook()
{
    if (!security::checkRight(QLatin1String(kSavingsItem), security::Right::Add))
        return;
    const QString file = services().chooseOpenFile(this, QStringLiteral("Import From Excel"), QStringLiteral("Workbooks (*.xlsx *.xls)"));
    // An empty name means the file choice was cancelled.
    if (file.isEmpty())
        return;
    // The workbook readers take .XLS and .XLSX; any other name ends the run here.
    if (!file.toUpper().endsWith(QLatin1String(".XLS")) && !file.toUpper().endsWith(QLatin1String(".XLSX"))) {
        Messages::info(QStringLiteral("File Extension Should Only .XLS"));
        return;
    }
    ImportRequest request;
    request.file = file;
    // The Add right was checked at the top of this method.
    request.mayImport = true;
    const std::optional<double> limit = houseLossLimit(session().payroll.fyStart);
    // Asked for an employee's house loss; the answer goes back to the import as whether to keep
    // it. The limit is copied into the callback, and a year without one shows 0 in the question.
    request.keepHouseLoss = [limit](const QString& name, double) {
        return Messages::question(houseLossQuestion(name, limit.value_or(0)));
    };
    // The box opens with "K". Only "D", in either case, answers true; a cancelled box or any other
    // text answers false.
    request.deleteMissing = [](int employees) {
        const std::optional<QString> answer = askText(QStringLiteral("Employees Found"), missingEmployeesQuestion(employees), QStringLiteral("K"));
        return answer && answer->toUpper() == QLatin1String("D");
    };
    // The rows not stored are marked in a copy of the workbook, opened once the box is read.
    request.markedFile = markedFileName(session().payroll.userName);
    // The name is copied into the callback, so it must be set in the request before this line. The
    // file is opened only if it exists, since an import without rejected rows need not leave one.
    request.inform = [this, marked = request.markedFile](const QString& text) {
        Messages::info(text);
        if (QFile::exists(marked))
            services().openFile(marked);
    };
    ImportResult r;
    // An exception unwinds the busy pointer before the handler runs, so the failure is shown with
    // the normal pointer.
    try {
        BusyPointer busy;
        r = importSavings(session().payroll, request);
    } catch (const std::exception& e) {
        showPlainFailure(e);
        return;
    }
    // A workbook that cannot be read or lacks worksheets is a failure: its description alone in
    // a plain box.
    if (r.status == WorkbookStatus::Failed || r.status == WorkbookStatus::Refused)
        Messages::plain(r.message);
    else
        Messages::info(r.message);
}

} // namespace zorv
