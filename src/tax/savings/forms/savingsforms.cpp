#include "tax/savings/forms/savingsforms.h"
#include "ui/widgethelpers.h"

#include "foundation/common/messages.h"
#include "security/backup.h"
#include "security/forms/currentrights.h"
#include "tax/savings/savingsworkbook.h"
#include "ui/formregistry.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zorv {

using namespace tax::savings;

namespace {

const char* const kHeadsItem = "Investmentsm";
const char* const kSavingsItem = "Savingsm";

} // namespace

void registerSavingsForms()
{
    registerForm<INVESTH1F>(QStringLiteral("INVESTH1F"));
    registerForm<SAVING1F>(QStringLiteral("SAVING1F"));
    FormRegistry::addAction(QStringLiteral("ImportInvestmentsFromPreviousFinancialYearm"), [](MAINF&) {
        Import_Investments_From_Previous_Year(UiServices::current());
    });
}

void Import_Investments_From_Previous_Year(UiServices& services)
{
    try {
        const SessionPtr session = services.session();
        if (!session || !session->companyOpen()
            || !security::checkRight(QStringLiteral("ImportInvestmentsFromPreviousFinancialYearm"), security::Right::Add))
            return;
        if (!Messages::question(QStringLiteral("Are You Sure To Import Investments From Previous Financial Year...")))
            return;
        // The previous year's company is picked from the companies list, never typed.
        QDialog pick;
        pick.setWindowTitle(QStringLiteral("Company Short Code"));
        auto* list = new QComboBox(&pick);
        list->setObjectName(QStringLiteral("MCOMPANY_CODE"));
        for (const QSqlRecord& r : session->mainDb.rows(QStringLiteral("SELECT COMPANY_CODE, COMPANY_NAME FROM COMPANY WHERE COMPANY_CODE <> ? "
                                                                       "ORDER BY FDATE DESC, COMPANY_NAME"),
                                                        {session->companyCode()}))
            list->addItem(QStringLiteral("%1 - %2").arg(r.value(0).toString(), r.value(1).toString()), r.value(0).toString());
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &pick);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &pick, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &pick, &QDialog::reject);
        auto* v = new QVBoxLayout(&pick);
        v->addWidget(new QLabel(QStringLiteral("Company of the Previous Financial Year"), &pick));
        v->addWidget(list);
        v->addWidget(buttons);
        if (services.runModal(pick) != QDialog::Accepted || list->currentIndex() < 0)
            return;
        const db::Database previous = db::Database::openCompany(security::companyLocationOfCode(session->mainDb, list->currentData().toString()));
        const CarryOverResult r = carryOverDeclarations(session->payroll, previous);
        if (r.rentRefused)
            Messages::info(QStringLiteral("Can't Transfer...Record Found in Rent File in Current Fy..."));
        if (r.savingRefused)
            Messages::info(QStringLiteral("Can't Transfer becuase Record found in saving Found in Current Fy..."));
        if (r.rentRows + r.savingRows > 0)
            Messages::info(QStringLiteral("Successfully Imported %1 Rent and %2 Saving Records...").arg(r.rentRows).arg(r.savingRows));
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("MAINF"), QStringLiteral("Import_Investments_From_Previous_Year"));
    }
}

void CommittingTableView::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // The open editor is the view's one shown child of the viewport.
    for (QWidget* editor : viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (editor->isHidden())
            continue;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
    }
}

// ---- INVESTH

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
    connect(MSECTION, &QComboBox::currentTextChanged, this, [this] {
        Change_Event_of_Section();
        Add_In_Combo();
    });
    connect(MINVESTH, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (MMODE == QLatin1String("A"))
            Command2->setEnabled(!t.isEmpty());
    });
    connect(MINVESTH, &QLineEdit::editingFinished, this, [this] {
        MINVESTH->setText(MINVESTH->text().trimmed());
        if (!MINVESTH->text().isEmpty() && isDuplicateHead(m_ctx.db, m_ctx.fyId, MINVESTH->text(), MINVESTH_ID))
            Messages::info(QStringLiteral("Duplicate Head..."));
    });
    Form_Load_Event();
}

void INVESTH::Form_Load_Event()
{
    MSECTION->clear();
    MSECTION->addItems(sectionCodes());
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

void INVESTH::Add_In_Combo()
{
    const QString chosen = MEDPS_ID->currentText();
    MEDPS_ID->clear();
    MEDPS_ID->addItem(QString());
    MEDPS_ID->addItems(linkableSalaryHeads(m_ctx.db, MSECTION->currentText()));
    const int i = MEDPS_ID->findText(chosen.trimmed(), Qt::MatchFixedString);
    MEDPS_ID->setCurrentIndex(chosen.trimmed().isEmpty() ? -1 : i);
}

void INVESTH::Validate_Event()
{
    const auto h = readHead(m_ctx.db, m_ctx.fyId, MINVESTH_ID);
    if (!h) {
        Messages::info(QStringLiteral("Record Not Found..."));
        return;
    }
    MINVESTH->setText(h->name);
    MINVESTH_REMARK->setText(h->remark);
    MMAX_LIMIT->setText(QString::number(h->maxLimit, 'f', 2));
    MSRNO->setText(QString::number(h->srno));
    MSECTION->setCurrentIndex(MSECTION->findText(h->section, Qt::MatchFixedString));
    Add_In_Combo();
    MEDPS_ID->setCurrentIndex(h->edpsId ? MEDPS_ID->findText(h->edpsName, Qt::MatchFixedString) : -1);
}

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
    if (!r.ok) {
        Messages::info(r.message);
        (e.name.trimmed().isEmpty() || r.message == QLatin1String("Duplicate Head...") ? static_cast<QWidget*>(MINVESTH) : MSECTION)->setFocus();
        return false;
    }
    m_lastName = e.name.trimmed();
    m_saved = true;
    Clear_Item();
    MINVESTH->setFocus();
    if (close)
        accept();
    return true;
}

namespace {

// A list of rows picked one at a time, its columns fitted to what they show, the last taking the
// room left.
QTableView* listView(QWidget* parent, QAbstractItemModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

// ---- INVESTH1F

INVESTH1F::INVESTH1F()
    : MenuForm(QStringLiteral("INVESTH1F"))
{
    m_grid = listView(body(), &m_model);
    m_count = new QLabel(body());
    m_count->setObjectName(QStringLiteral("LTOTAL_RECORDS"));
    auto* add = namedButton(body(), "Command1", QStringLiteral("&New"));
    auto* edit = namedButton(body(), "Command2", QStringLiteral("&Edit"));
    auto* del = namedButton(body(), "Command4", QStringLiteral("&Delete"));
    auto* find = namedButton(body(), "Command5", QStringLiteral("&Find"));
    auto* close = namedButton(body(), "Command6", QStringLiteral("&Close"));
    MFIND_TEXT = new QLineEdit(body());
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->setReadOnly(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, edit, del, find, close})
        buttons->addWidget(b);
    buttons->addWidget(MFIND_TEXT);
    buttons->addStretch();
    buttons->addWidget(m_count);
    auto* v = new QVBoxLayout(body());
    v->addWidget(m_grid);
    v->addLayout(buttons);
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
    Func_Help(QStringLiteral("INVESTH"), QStringLiteral("INVESTH"), QString(), SqlFragment{}, MFIND_TEXT,
              QStringLiteral("Find Investment Heads..."));
    const int row = m_model.rowOfName(MFIND_TEXT->text());
    if (row < 0)
        return;
    m_grid->setFocus();
    m_grid->setCurrentIndex(m_model.index(row, 0));
    m_grid->selectRow(row);
}

void INVESTH1F::Form_Load_Event()
{
    const payroll::PayrollContext& c = session().payroll;
    m_model.load(c.db, c.fyId, SavingsRules::load().limits(c.fyStart, tax::Regime::Old, {}));
    m_count->setText(m_model.countText());
}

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
    services().runModal(entry);
    if (entry.saved()) {
        Form_Load_Event();
        const int row = m_model.rowOfName(entry.lastName());
        if (row >= 0)
            m_grid->selectRow(row);
    }
}

void INVESTH1F::addHead()
{
    if (security::checkRight(QLatin1String(kHeadsItem), security::Right::Add))
        openEntry(0);
}

void INVESTH1F::editHead()
{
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
    const HeadResult r = m_model.remove(row);
    if (!r.ok)
        Messages::info(r.message);
    m_count->setText(m_model.countText());
}

// ---- SAVINGF

namespace {

using Field = SavingsEntryModel::Field;

struct BoxDef {
    Field field;
    const char* name;
    const char* caption;
};

const BoxDef kIncomeBoxes[] = {
    {Field::OtherIncome, "MOTHER_INCOME", "Income From Other Sources"},
    {Field::OtherIncomeHead, "MOTHER_INCOME_HEAD", ""},
};
const BoxDef kPreviousBoxes[] = {
    {Field::ExIncome, "MEX_INCOME", "Income"},           {Field::ExExemption, "MEX_EXEMPTION", "Exemption"},
    {Field::ExTaxable, "MEX_TAXABLE", "Taxable Income"}, {Field::ExTaxPaid, "MEX_TAX_PAID", "Tax Paid"},
    {Field::ExPf, "MEX_PF", "PF"},                       {Field::ExTdsBonus, "MEX_TDS_BONUS", "TDS on Bonus"},
    {Field::ExHra, "MEX_HRA", "HRA Earned"},             {Field::ExPtax, "MEX_PTAX", "PTAX Paid"},
};

} // namespace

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

    auto newBox = [this](Field f, const char* name) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        m_boxes.insert(int(f), b);
        return b;
    };
    // Tab 0: income and the previous employer.
    auto* first = new QWidget;
    auto* grid = new QGridLayout(first);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Income From Other Sources")), row, 0);
    grid->addWidget(newBox(Field::OtherIncome, "MOTHER_INCOME"), row, 1);
    grid->addWidget(newBox(Field::OtherIncomeHead, "MOTHER_INCOME_HEAD"), row++, 2, 1, 2);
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
    for (int k = 0; k < 4; ++k, ++row) {
        grid->addWidget(newBox(amounts[k], QStringLiteral("MHOUSE_INCOME%1").arg(k + 1).toLatin1().constData()), row, 1);
        grid->addWidget(newBox(names[k], QStringLiteral("MLANDLORD_NAME%1").arg(k + 1).toLatin1().constData()), row, 2);
        grid->addWidget(newBox(pans[k], QStringLiteral("MLANDLORD_PAN%1").arg(k + 1).toLatin1().constData()), row, 3);
    }
    for (Field f : amounts)
        connect(m_boxes[int(f)], &QLineEdit::editingFinished, this, [this, f] { houseAmountLeft(f); });
    grid->addWidget(new QLabel(QStringLiteral("Income From Previous Employer")), row++, 0, 1, 2);
    for (const BoxDef& b : kPreviousBoxes) {
        grid->addWidget(new QLabel(QLatin1String(b.caption)), row, 0);
        grid->addWidget(newBox(b.field, b.name), row++, 1);
    }
    m_prvEmp = new QCheckBox(QStringLiteral("Effects Form16"), this);
    m_prvEmp->setObjectName(QStringLiteral("CPRV_EMPYN"));
    grid->addWidget(m_prvEmp, row++, 1);
    auto* taxLabel = new QLabel(QStringLiteral("Tax paid by employer"), this);
    taxLabel->setObjectName(QStringLiteral("LTAX_EMPLR"));
    grid->addWidget(taxLabel, row, 0);
    grid->addWidget(newBox(Field::TaxEmplr, "MTAX_EMPLR"), row++, 1);
    m_tabs->addTab(first, QStringLiteral("Income / Exemptions"));
    for (QLineEdit* b : {m_boxes[int(Field::ExIncome)], m_boxes[int(Field::ExExemption)]})
        connect(b, &QLineEdit::editingFinished, this, [this] {
            if (takeBoxes().isEmpty()) {
                m_model.calculateExTaxable();
                m_boxes[int(Field::ExTaxable)]->setText(m_model.fieldText(Field::ExTaxable));
            }
        });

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
        view->setModel(m_model.page(page));
        view->verticalHeader()->hide();
        // Heads and sections are read whole; the amount takes the room left.
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        view->horizontalHeader()->setStretchLastSection(true);
        view->setEditTriggers(QAbstractItemView::AllEditTriggers);
        connect(m_model.page(page), &DeclarationPageModel::refused, this, [](const QString& text) { Messages::info(text); });
        m_grids.insert(int(page), view);
        m_tabs->addTab(view, QLatin1String(caption));
    }

    auto* save = namedButton(this, "Command1", QStringLiteral("&Save"));
    auto* cancel = namedButton(this, "Command3", QStringLiteral("&Cancel"));
    connect(save, &QPushButton::clicked, this, [this] { saveRecord(security::checkRight(QLatin1String(kSavingsItem), security::Right::Edit)); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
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

CommittingTableView* SAVINGF::grid(DeclarationPage page) const
{
    return m_grids.value(int(page));
}

QLineEdit* SAVINGF::box(Field field) const
{
    return m_boxes.value(int(field));
}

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
    m_regime->clear();
    for (tax::Regime r : {tax::Regime::New, tax::Regime::Old})
        if (m_model.offersRegimeChoice() || r == m_model.regime())
            m_regime->addItem(m_model.regimeName(r), int(r));
    m_regime->setCurrentIndex(m_regime->findData(int(m_model.regime())));
    m_regime->setEnabled(m_model.offersRegimeChoice());
    showIgnored();
    for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it)
        it.value()->setText(m_model.fieldText(Field(it.key())));
    findChild<QLineEdit*>(QStringLiteral("MHOUSE_INCOME"))->setText(QString::number(d.income.houseIncome, 'f', 2));
    m_prvEmp->setChecked(d.income.prvEmpYN);
    const bool taxEmplr = ctx.settings.text(60).trimmed().toUpper() == QLatin1String("OBRIN");
    findChild<QLabel*>(QStringLiteral("LTAX_EMPLR"))->setVisible(taxEmplr);
    m_boxes[int(Field::TaxEmplr)]->setVisible(taxEmplr);
    m_tabs->setCurrentIndex(0);
    return true;
}

void SAVINGF::showIgnored()
{
    m_ignored->setText(m_model.ignoredNote());
    m_ignored->setVisible(!m_model.ignoredNote().isEmpty());
}

QString SAVINGF::takeBoxes()
{
    for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it) {
        const QString refusal = m_model.setField(Field(it.key()), it.value()->text());
        if (!refusal.isEmpty()) {
            it.value()->setFocus();
            return refusal;
        }
    }
    findChild<QLineEdit*>(QStringLiteral("MHOUSE_INCOME"))->setText(QString::number(m_model.declaration().income.houseIncome, 'f', 2));
    return {};
}

void SAVINGF::keepFocusIn(QLineEdit* box)
{
    const bool was = m_keepingFocus;
    m_keepingFocus = true;
    box->setFocus();
    m_keepingFocus = was;
}

void SAVINGF::houseAmountLeft(Field field)
{
    if (m_keepingFocus)
        return;
    QLineEdit* box = m_boxes.value(int(field));
    const QString refusal = m_model.setField(field, box->text());
    if (refusal.isEmpty()) {
        findChild<QLineEdit*>(QStringLiteral("MHOUSE_INCOME"))->setText(QString::number(m_model.declaration().income.houseIncome, 'f', 2));
        const QString limit = m_model.houseLimitRefusal();
        if (limit.isEmpty())
            return;
        Messages::info(limit);
    } else {
        Messages::info(refusal);
    }
    keepFocusIn(box);
}

bool SAVINGF::saveRecord(bool mayEdit)
{
    for (CommittingTableView* v : std::as_const(m_grids))
        v->commitOpenEditor();
    const QString refusal = takeBoxes();
    if (!refusal.isEmpty()) {
        Messages::info(refusal);
        return false;
    }
    if (const QString limit = m_model.houseLimitRefusal(); !limit.isEmpty()) {
        // The save does not start; the operator corrects the lenders' amounts.
        Messages::info(limit);
        m_tabs->setCurrentIndex(0);
        // The focus stays in the lender's amount it is in, else goes to the first.
        QLineEdit* in = m_boxes[int(Field::LenderAmount1)];
        for (Field f : {Field::LenderAmount2, Field::LenderAmount3, Field::LenderAmount4})
            if (m_boxes[int(f)]->hasFocus())
                in = m_boxes[int(f)];
        keepFocusIn(in);
        return false;
    }
    m_model.setPreviousEmployerEffects(m_prvEmp->isChecked());
    const DeclarationResult r = m_model.save(mayEdit);
    if (r.status != DeclarationStatus::Done) {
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
}

void SAVING1F::Form_Load_Event()
{
    m_model.load(session().payroll);
    if (m_model.rowCount() > 0)
        m_grid->selectRow(0);
}

void SAVING1F::editEmployee()
{
    const auto* r = m_model.rowAt(m_grid->currentIndex().row());
    if (!r || !security::checkRight(QLatin1String(kSavingsItem), security::Right::Edit))
        return;
    SAVINGF form(this);
    if (form.load(session().payroll, r->id, LTITLE ? LTITLE->text() : QString()))
        services().runModal(form);
}

void SAVING1F::findEmployee()
{
    Show_Employee_Help(MFIND_TEXT, MFIND_TEXT1, QString(), SqlFragment{});
    // The employee chosen (two of one name are told apart by the id); a cancelled lookup leaves
    // the boxes, so the one found last is located again.
    int row = m_model.rowOfId(MFIND_TEXT1->text().trimmed().toInt());
    if (row < 0)
        row = m_model.rowOfName(MFIND_TEXT->text());
    m_grid->setFocus();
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
    const ExportResult r = exportSavings(c, {file, true});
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
    if (file.isEmpty())
        return;
    ImportRequest request{file, true, {}, {}};
    const std::optional<double> limit = houseLossLimit(session().payroll.fyStart);
    request.keepHouseLoss = [limit](const QString& name, double) {
        return Messages::question(houseLossQuestion(name, limit.value_or(0)));
    };
    request.deleteMissing = [](int employees) {
        const std::optional<QString> answer = askText(QStringLiteral("Employees Found"), missingEmployeesQuestion(employees), QStringLiteral("K"));
        return answer && answer->trimmed().toUpper() == QLatin1String("D");
    };
    const ImportResult r = importSavings(session().payroll, request);
    if (r.status == WorkbookStatus::Done) {
        Messages::info(r.message);
        Form_Load_Event();
        return;
    }
    QStringList lines{r.message};
    for (const RefusedRow& row : r.refused)
        lines << QStringLiteral("Worksheet %1, row %2: %3").arg(row.sheet).arg(row.row).arg(row.reason);
    Messages::info(lines.join(QLatin1Char('\n')));
}

} // namespace zorv

#include "moc_savingsforms.cpp"
