#include "statutory/ptax/forms/ptaxf.h"
#include "foundation/common/messages.h"
#include "masters/forms/masterkeys.h"
#include "security/userrights.h"
#include "ui/formguard.h"
#include "ui/formregistry.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

namespace {

QLineEdit* numberBox(const char* name, QWidget* parent)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    b->setAlignment(Qt::AlignRight);
    return b;
}

QPushButton* makeButton(const char* name, const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(QLatin1String(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

const QStringList& monthNames()
{
    static const QStringList names{QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                                   QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                                   QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                                   QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    return names;
}

// The amount of a box, or none after its refusal was shown and the focus put on it.
std::optional<double> amountIn(QLineEdit* box, const QString& caption)
{
    QString refusal;
    const auto v = ptax::boxAmount(box->text(), caption, &refusal);
    if (!v) {
        box->setFocus();
        Messages::info(refusal);
    }
    return v;
}

} // namespace

// ---- PTAX2F ----------------------------------------------------------------------------------

PTAX2F::PTAX2F(const payroll::PayrollContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("PTAX2F"));
    setWindowTitle(QStringLiteral("Professional Tax / LWF"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("State"), this));
    MSTATE = new QLabel(this);
    MSTATE->setObjectName(QStringLiteral("MSTATE"));
    head->addWidget(MSTATE, 1);
    head->addWidget(new QLabel(QStringLiteral("Code"), this));
    MCODE = new QLabel(this);
    MCODE->setObjectName(QStringLiteral("MCODE"));
    head->addWidget(MCODE);
    MLOCATION_ID = new QLineEdit(this);
    MLOCATION_ID->setObjectName(QStringLiteral("MLOCATION_ID"));
    MLOCATION_ID->hide();
    layout->addLayout(head);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    layout->addWidget(SSTab1, 1);

    auto* pt = new QWidget(SSTab1);
    auto* ptLayout = new QVBoxLayout(pt);
    auto* row = new QGridLayout;
    MFAMOUNT = numberBox("MFAMOUNT", pt);
    MTAMOUNT = numberBox("MTAMOUNT", pt);
    MPTAMOUNT = numberBox("MPTAMOUNT", pt);
    MPTAMOUNT2 = numberBox("MPTAMOUNT2", pt);
    const std::pair<const char*, QLineEdit*> slabBoxes[] = {{"Total Salary From", MFAMOUNT}, {"Total Salary To", MTAMOUNT},
                                                            {"P. Tax Amount", MPTAMOUNT}, {"P. Tax Amount2", MPTAMOUNT2}};
    for (int i = 0; i < 4; ++i) {
        row->addWidget(new QLabel(QLatin1String(slabBoxes[i].first), pt), 0, i);
        row->addWidget(slabBoxes[i].second, 1, i);
    }
    ptLayout->addLayout(row);
    DataGrid1 = new QTableView(pt);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setModel(&m_slabs);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->verticalHeader()->hide();
    DataGrid1->horizontalHeader()->setStretchLastSection(true);
    ptLayout->addWidget(DataGrid1, 1);
    auto* extras = new QFormLayout;
    MFEB_EXTRA = numberBox("MFEB_EXTRA", pt);
    MFEB_EXTRA_ON = numberBox("MFEB_EXTRA_ON", pt);
    MMARCH_EXTRA = numberBox("MMARCH_EXTRA", pt);
    MMARCH_EXTRA_ON = numberBox("MMARCH_EXTRA_ON", pt);
    auto pair = [&](const char* caption, QLineEdit* amount, QLineEdit* on) {
        auto* h = new QHBoxLayout;
        h->addWidget(amount);
        h->addWidget(new QLabel(QStringLiteral("On Slab Amount"), pt));
        h->addWidget(on);
        extras->addRow(QLatin1String(caption), h);
    };
    pair("Extra Professional Tax in Feb", MFEB_EXTRA, MFEB_EXTRA_ON);
    pair("Extra Professional Tax in March", MMARCH_EXTRA, MMARCH_EXTRA_ON);
    CPTAXYN = new QCheckBox(QStringLiteral("P Tax based on Gender"), pt);
    CPTAXYN->setObjectName(QStringLiteral("CPTAXYN"));
    extras->addRow(CPTAXYN);
    ptLayout->addLayout(extras);
    auto* ptButtons = new QHBoxLayout;
    cmdSave = makeButton("cmdSave", "Save", pt);
    cmdDelete = makeButton("cmdDelete", "Delete", pt);
    cmdClose = makeButton("cmdClose", "&Close", pt);
    ptButtons->addStretch();
    ptButtons->addWidget(cmdSave);
    ptButtons->addWidget(cmdDelete);
    ptButtons->addWidget(cmdClose);
    ptLayout->addLayout(ptButtons);
    SSTab1->addTab(pt, QStringLiteral("Professional Tax"));

    auto* lwf = new QWidget(SSTab1);
    auto* lwfLayout = new QGridLayout(lwf);
    MWF_TYPE = new QComboBox(lwf);
    MWF_TYPE->setObjectName(QStringLiteral("MWF_TYPE"));
    MWF_TYPE->addItems({QStringLiteral("NA"), QStringLiteral("YEARLY"), QStringLiteral("HALF YEARLY"), QStringLiteral("MONTHLY")});
    lwfLayout->addWidget(new QLabel(QStringLiteral("Deduction Type"), lwf), 0, 0);
    lwfLayout->addWidget(MWF_TYPE, 0, 1, 1, 2);
    lwfLayout->addWidget(new QLabel(QStringLiteral("Month"), lwf), 1, 0);
    lwfLayout->addWidget(new QLabel(QStringLiteral("Employee Share"), lwf), 1, 1);
    lwfLayout->addWidget(new QLabel(QStringLiteral("Employer Share"), lwf), 1, 2);
    MWF_MONTH1 = new QComboBox(lwf);
    MWF_MONTH1->setObjectName(QStringLiteral("MWF_MONTH1"));
    MWF_MONTH2 = new QComboBox(lwf);
    MWF_MONTH2->setObjectName(QStringLiteral("MWF_MONTH2"));
    for (QComboBox* m : {MWF_MONTH1, MWF_MONTH2})
        m->addItems(monthNames());
    MWF_AMOUNT1 = numberBox("MWF_AMOUNT1", lwf);
    MWF_AMOUNT2 = numberBox("MWF_AMOUNT2", lwf);
    MWF_EMPL_AMOUNT1 = numberBox("MWF_EMPL_AMOUNT1", lwf);
    MWF_EMPL_AMOUNT2 = numberBox("MWF_EMPL_AMOUNT2", lwf);
    lwfLayout->addWidget(MWF_MONTH1, 2, 0);
    lwfLayout->addWidget(MWF_AMOUNT1, 2, 1);
    lwfLayout->addWidget(MWF_EMPL_AMOUNT1, 2, 2);
    lwfLayout->addWidget(MWF_MONTH2, 3, 0);
    lwfLayout->addWidget(MWF_AMOUNT2, 3, 1);
    lwfLayout->addWidget(MWF_EMPL_AMOUNT2, 3, 2);
    cmdSaveLwf = makeButton("cmdSaveLwf", "Save", lwf);
    cmdDeleteLwf = makeButton("cmdDeleteLwf", "Delete", lwf);
    cmdCloseLwf = makeButton("cmdCloseLwf", "&Close", lwf);
    lwfLayout->addWidget(cmdSaveLwf, 5, 0);
    lwfLayout->addWidget(cmdDeleteLwf, 5, 1);
    lwfLayout->addWidget(cmdCloseLwf, 5, 2);
    lwfLayout->setRowStretch(4, 1);
    SSTab1->addTab(lwf, QStringLiteral("&Labour Welfare Fund"));

    const auto guard = [this](const char* procedure, void (PTAX2F::*handler)()) {
        return [this, procedure, handler] { runGuarded(objectName(), procedure, [this, handler] { (this->*handler)(); }); };
    };
    connect(cmdSave, &QPushButton::clicked, this, guard("cmdSave_Click", &PTAX2F::Save_Slab));
    connect(cmdDelete, &QPushButton::clicked, this, guard("cmdDelete_Click", &PTAX2F::Delete_Slab));
    connect(cmdSaveLwf, &QPushButton::clicked, this, guard("cmdSaveLwf_Click", &PTAX2F::Save_Welfare));
    connect(cmdDeleteLwf, &QPushButton::clicked, this, guard("cmdDeleteLwf_Click", &PTAX2F::Delete_Welfare));
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCloseLwf, &QPushButton::clicked, this, &QDialog::accept);
    connect(DataGrid1, &QTableView::clicked, this, [this](const QModelIndex& i) { Pick_Slab(i.row()); });
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { Pick_Slab(i.row()); });
    MFAMOUNT->installEventFilter(this);
    // Enter moves to the next field as Tab does, and a typed apostrophe becomes a back-quote.
    auto* keys = new MasterKeys(this);
    keys->backQuote = true;
    resize(640, 520);
}

void PTAX2F::Form_Load_Event()
{
    SSTab1->setCurrentIndex(0);
    Clear_Item();
}

qint64 PTAX2F::stateId() const
{
    return MLOCATION_ID->text().trimmed().toLongLong();
}

void PTAX2F::Validate_Event()
{
    const auto state = ptax::stateOf(m_ctx, stateId());
    if (!state)
        return;
    MSTATE->setText(state->name);
    MCODE->setText(state->code);
    Clear_Item();
}

void PTAX2F::Clear_Item()
{
    // The employer's shares are not blanked: a state without welfare fund settings leaves them as
    // they stand.
    for (QLineEdit* b : {MFAMOUNT, MTAMOUNT, MPTAMOUNT, MPTAMOUNT2, MFEB_EXTRA, MFEB_EXTRA_ON, MMARCH_EXTRA, MMARCH_EXTRA_ON,
                         MWF_AMOUNT1, MWF_AMOUNT2})
        b->clear();
    CPTAXYN->setChecked(false);
    for (QComboBox* c : {MWF_TYPE, MWF_MONTH1, MWF_MONTH2})
        c->setCurrentIndex(-1);
    Refresh_Grid();
}

void PTAX2F::Refresh_Grid()
{
    m_slabs.load(m_ctx, stateId());
    const std::optional<statutory::WelfareFund> fund = ptax::stateWelfare(m_ctx, stateId());
    if (!fund)
        return;
    const auto pick = [](QComboBox* box, const QString& text) {
        if (!text.isEmpty())
            box->setCurrentIndex(box->findText(text.trimmed(), Qt::MatchFixedString));
    };
    pick(MWF_TYPE, fund->type);
    pick(MWF_MONTH1, fund->month1);
    pick(MWF_MONTH2, fund->month2);
    MWF_AMOUNT1->setText(ptax::amountText(fund->amount1));
    MWF_AMOUNT2->setText(ptax::amountText(fund->amount2));
    MWF_EMPL_AMOUNT1->setText(ptax::amountText(fund->emplAmount1));
    MWF_EMPL_AMOUNT2->setText(ptax::amountText(fund->emplAmount2));
}

void PTAX2F::Pick_Slab(int row)
{
    const ptax::StateSlab* s = m_slabs.slabAt(row);
    if (!s)
        return;
    const std::pair<QLineEdit*, double> values[] = {{MFAMOUNT, s->from},       {MTAMOUNT, s->to},
                                                    {MPTAMOUNT, s->amount},    {MPTAMOUNT2, s->amount2},
                                                    {MFEB_EXTRA, s->febExtra}, {MFEB_EXTRA_ON, s->febExtraOn},
                                                    {MMARCH_EXTRA, s->marchExtra}, {MMARCH_EXTRA_ON, s->marchExtraOn}};
    for (const auto& [box, value] : values)
        box->setText(ptax::amountText(value));
    CPTAXYN->setChecked(s->byGender);
}

void PTAX2F::tell(ptax::Outcome outcome, const QString& refusal)
{
    if (outcome == ptax::Outcome::FromBlank)
        MFAMOUNT->setFocus();
    else if (outcome == ptax::Outcome::ToBlank)
        MTAMOUNT->setFocus();
    const QString text = outcome == ptax::Outcome::NotNumber && !refusal.isEmpty() ? refusal : ptax::outcomeText(outcome);
    if (!text.isEmpty())
        Messages::info(text);
}

void PTAX2F::Save_Slab()
{
    const ptax::SlabEntry e{MFAMOUNT->text(),   MTAMOUNT->text(),      MPTAMOUNT->text(),    MPTAMOUNT2->text(),
                            MFEB_EXTRA->text(), MFEB_EXTRA_ON->text(), MMARCH_EXTRA->text(), MMARCH_EXTRA_ON->text(),
                            CPTAXYN->isChecked()};
    QString refusal;
    const ptax::Outcome o = ptax::saveStateSlab(m_ctx, stateId(), e, &refusal);
    if (o != ptax::Outcome::Done) {
        tell(o, refusal);
        return;
    }
    m_saved = true;
    MFAMOUNT->clear();
    MTAMOUNT->clear();
    MPTAMOUNT->clear();
    MFAMOUNT->setFocus();
    m_slabs.load(m_ctx, stateId());
}

void PTAX2F::Delete_Slab()
{
    const auto from = amountIn(MFAMOUNT, QStringLiteral("Total Salary From"));
    if (!from)
        return;
    const auto to = amountIn(MTAMOUNT, QStringLiteral("Total Salary To"));
    if (!to)
        return;
    bool stored = false;
    for (int r = 0; r < m_slabs.rowCount(); ++r)
        if (m_slabs.slabAt(r)->from == *from && m_slabs.slabAt(r)->to == *to)
            stored = true;
    if (!stored) {
        Messages::info(ptax::outcomeText(ptax::Outcome::NotFound));
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure to Delete...")))
        return;
    const ptax::Outcome o = ptax::deleteStateSlab(m_ctx, stateId(), *from, *to);
    if (o != ptax::Outcome::Done) {
        tell(o);
        return;
    }
    m_saved = true;
    for (QLineEdit* b : {MFAMOUNT, MTAMOUNT, MPTAMOUNT, MPTAMOUNT2})
        b->clear();
    MFAMOUNT->setFocus();
    m_slabs.load(m_ctx, stateId());
}

void PTAX2F::Save_Welfare()
{
    if (stateId() == 0)
        return;
    statutory::WelfareFund f{MWF_TYPE->currentIndex() < 0 ? QString() : MWF_TYPE->currentText(),
                             MWF_MONTH1->currentIndex() < 0 ? QString() : MWF_MONTH1->currentText(),
                             MWF_MONTH2->currentIndex() < 0 ? QString() : MWF_MONTH2->currentText()};
    const std::pair<QLineEdit*, double*> shares[] = {{MWF_AMOUNT1, &f.amount1}, {MWF_EMPL_AMOUNT1, &f.emplAmount1},
                                                     {MWF_AMOUNT2, &f.amount2}, {MWF_EMPL_AMOUNT2, &f.emplAmount2}};
    for (const auto& [box, value] : shares) {
        const bool employee = box == MWF_AMOUNT1 || box == MWF_AMOUNT2;
        const bool second = box == MWF_AMOUNT2 || box == MWF_EMPL_AMOUNT2;
        const auto v = amountIn(box, QStringLiteral("%1 Share%2").arg(employee ? QStringLiteral("Employee") : QStringLiteral("Employer"),
                                                                        second ? QStringLiteral(" (second month)") : QString()));
        if (!v)
            return;
        *value = *v;
    }
    const ptax::Outcome o = ptax::saveStateWelfare(m_ctx, stateId(), f);
    if (o == ptax::Outcome::NoState)
        return;
    if (o != ptax::Outcome::Done) {
        tell(o);
        return;
    }
    m_saved = true;
    MWF_MONTH1->setFocus();
    Messages::info(QStringLiteral("LWF Updated"));
    Refresh_Grid();
}

void PTAX2F::Delete_Welfare()
{
    if (!ptax::stateWelfare(m_ctx, stateId())) {
        Messages::info(ptax::outcomeText(ptax::Outcome::NotFound));
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure to Delete...")))
        return;
    const ptax::Outcome o = ptax::deleteStateWelfare(m_ctx, stateId());
    if (o != ptax::Outcome::Done) {
        tell(o);
        return;
    }
    m_saved = true;
    for (QComboBox* c : {MWF_TYPE, MWF_MONTH1, MWF_MONTH2})
        c->setCurrentIndex(-1);
    for (QLineEdit* b : {MWF_AMOUNT1, MWF_AMOUNT2, MWF_EMPL_AMOUNT1, MWF_EMPL_AMOUNT2})
        b->clear();
    Refresh_Grid();
}

bool PTAX2F::eventFilter(QObject* watched, QEvent* event)
{
    // A new slab starts just above the highest band stored.
    if (watched == MFAMOUNT && event->type() == QEvent::FocusIn)
        MFAMOUNT->setText(ptax::amountText(ptax::nextFromAmount(m_ctx, stateId())));
    return QDialog::eventFilter(watched, event);
}

// ---- PTAXF -----------------------------------------------------------------------------------

PTAXF::PTAXF(QWidget* parent)
    : MenuForm(QStringLiteral("PTAXF"), parent)
{
    LTITLE->setText(QStringLiteral("Location"));
    auto* layout = new QVBoxLayout(body());
    SSFLEXGRID1 = new QTableView(body());
    SSFLEXGRID1->setObjectName(QStringLiteral("SSFLEXGRID1"));
    SSFLEXGRID1->setModel(&m_states);
    SSFLEXGRID1->setSelectionBehavior(QAbstractItemView::SelectRows);
    SSFLEXGRID1->setSelectionMode(QAbstractItemView::SingleSelection);
    SSFLEXGRID1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SSFLEXGRID1->verticalHeader()->hide();
    SSFLEXGRID1->horizontalHeader()->setStretchLastSection(true);
    SSFLEXGRID1->setColumnHidden(ptax::PtaxStateListModel::Id, true);
    SSFLEXGRID1->setColumnHidden(ptax::PtaxStateListModel::Code, true);
    layout->addWidget(SSFLEXGRID1, 1);
    MFIND_TEXT = new QLineEdit(body());
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->hide();
    auto* buttons = new QHBoxLayout;
    Command2 = makeButton("Command2", "&Edit", body());
    Command5 = makeButton("Command5", "&Find", body());
    cmdUpdateLocation = makeButton("cmdUpdateLocation", "&Update all Locations", body());
    cmdImport_PTAX = makeButton("cmdImport_PTAX", "Import PTax", body());
    Command3 = makeButton("Command3", "&Close", body());
    for (QPushButton* b : {Command2, Command5, cmdUpdateLocation, cmdImport_PTAX, Command3})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(Command2, &QPushButton::clicked, this, &PTAXF::Edit_State);
    connect(SSFLEXGRID1, &QTableView::doubleClicked, this, &PTAXF::Edit_State);
    SSFLEXGRID1->installEventFilter(this);   // Enter on the list edits its state too
    connect(Command5, &QPushButton::clicked, this, &PTAXF::Find_State);
    connect(Command3, &QPushButton::clicked, this, &MenuForm::unload);
    connect(cmdUpdateLocation, &QPushButton::clicked, this, &PTAXF::Update_All_Locations);
    connect(cmdImport_PTAX, &QPushButton::clicked, this, &PTAXF::Import_State_PTax);
}

bool PTAXF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SSFLEXGRID1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Edit_State();
            return true;
        }
    }
    return MenuForm::eventFilter(watched, event);
}

void PTAXF::Form_Load_Event()
{
    m_states.load(session().payroll);
    locate(0);
}

void PTAXF::sessionChanged()
{
    Refresh_All_Grid();
}

void PTAXF::Refresh_All_Grid()
{
    const qint64 current = m_states.stateIdAt(SSFLEXGRID1->currentIndex().row());
    m_states.load(session().payroll);
    locate(std::max(0, m_states.rowOfId(current)));
}

void PTAXF::locate(int row)
{
    if (row >= 0 && row < m_states.rowCount())
        SSFLEXGRID1->setCurrentIndex(m_states.index(row, ptax::PtaxStateListModel::State));
}

void PTAXF::Edit_State()
{
    const qint64 id = m_states.stateIdAt(SSFLEXGRID1->currentIndex().row());
    if (id == 0)
        return;
    PTAX2F form(session().payroll, this);
    form.Form_Load_Event();
    form.MLOCATION_ID->setText(QString::number(id));
    form.Validate_Event();
    services().runModal(form);
    if (form.saved())
        Refresh_All_Grid();
    else
        SSFLEXGRID1->setFocus();
}

void PTAXF::Find_State()
{
    Func_Help(QStringLiteral("STATE"), QStringLiteral("STATE"), QString(), SqlFragment{}, MFIND_TEXT, QStringLiteral("Find State..."));
    const int row = m_states.rowOfName(MFIND_TEXT->text());
    if (row >= 0)
        locate(row);
}

void PTAXF::Update_All_Locations()
{
    try {
        if (!Messages::question(QStringLiteral("Do you really want to update all locations...")))
            return;
        const std::optional<int> updated = [this] {
            BusyPointer busy;
            return ptax::updateAllLocations(session().payroll);
        }();
        if (!updated) {
            Messages::info(ptax::outcomeText(ptax::Outcome::NoRight));
            return;
        }
        Messages::info(QStringLiteral("Locations Updated."));
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("PTAXF"), QStringLiteral("Update_All_Locations"));
    }
}

void PTAXF::Import_State_PTax()
{
    try {
        const QString file = services().chooseOpenFile(this, QStringLiteral("Import PTax"), QStringLiteral("Workbooks (*.xls *.XLS)"));
        if (file.isEmpty())
            return;
        if (!file.right(4).toUpper().endsWith(QLatin1String(".XLS"))) {
            Messages::info(QStringLiteral("File Should Contains .XLS Extension...."));
            return;
        }
        // The hourglass stands from the chosen file to the end of the import, the question included.
        ptax::ImportResult result;
        {
            BusyPointer busy;
            if (!Messages::question(QStringLiteral("Are You Sure To Import Professional Tax / LWF...")))
                return;
            result = ptax::Import_State_PTax(session().payroll, file);
        }
        Messages::info(ptax::importText(result));
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("PTAXF"), QStringLiteral("Import_State_PTax"));
    }
}

void registerPtaxForms()
{
    registerForm<PTAXF>(QStringLiteral("PTAXF"));
}

} // namespace zorv

#include "moc_ptaxf.cpp"
