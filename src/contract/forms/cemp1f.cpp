#include "contract/forms/cemp1f.h"

#include "foundation/common/messages.h"
#include "security/userrights.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"
#include "ui/widgethelpers.h"
#include "masters/forms/masterkeys.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

using namespace contract;

namespace {

QLineEdit* textBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

CEMPF::CEMPF(SessionPtr session, const Contract& contract, QWidget* parent)
    : QDialog(parent)
    , m_session(std::move(session))
    , m_contractId(contract.id)
{
    // Enter moves to the next box, as Tab does; in the worker grid it edits the current worker.
    new MasterKeys(this);
    setObjectName(QStringLiteral("CEMPF"));
    setWindowTitle(QStringLiteral("Employees In Contract"));
    setFixedSize(px(9690), px(6765));
    auto* layout = new QVBoxLayout(this);
    LTITLE = new QLabel(QStringLiteral("Employees In Contract"), this);
    LTITLE->setObjectName(QStringLiteral("LTITLE"));
    LCONTRACT_NAME = new QLabel(contractHeading(contract), this);
    LCONTRACT_NAME->setObjectName(QStringLiteral("LCONTRACT_NAME"));
    LCONTRACT_NAME->setWordWrap(true);
    layout->addWidget(LTITLE);
    layout->addWidget(LCONTRACT_NAME);
    DataGrid1 = contractui::gridView(this, "DataGrid1", &m_model);
    contractui::setGridWidths(DataGrid1, {450, 2100, 1500, 2850, 1400});
    connect(DataGrid1, &QTableView::doubleClicked, this, &CEMPF::Edit_Record);
    DataGrid1->installEventFilter(this);
    layout->addWidget(DataGrid1, 1);

    SSTab1 = new QGroupBox(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* panel = new QVBoxLayout(SSTab1);
    LCAPTION = new QLabel(SSTab1);
    panel->addWidget(LCAPTION);
    auto* form = new QFormLayout;
    MEMP_NAME = textBox(SSTab1, "MEMP_NAME");
    MFATHER_NAME = textBox(SSTab1, "MFATHER_NAME");
    MDESIG = textBox(SSTab1, "MDESIG");
    MADDRESS = textBox(SSTab1, "MADDRESS");
    MPHONE = textBox(SSTab1, "MPHONE");
    for (QLineEdit* box : {MEMP_NAME, MFATHER_NAME, MDESIG, MADDRESS, MPHONE})
        box->installEventFilter(this);
    form->addRow(QStringLiteral("Employee Name"), MEMP_NAME);
    form->addRow(QStringLiteral("Father Name"), MFATHER_NAME);
    form->addRow(QStringLiteral("Designation"), MDESIG);
    form->addRow(QStringLiteral("Address"), MADDRESS);
    form->addRow(QStringLiteral("Phone"), MPHONE);
    panel->addLayout(form);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch(1);
    cmdSave = namedButton(SSTab1, "cmdSave", QStringLiteral("Save"), false);
    cmdAnother = namedButton(SSTab1, "cmdAnother", QStringLiteral("&Another"), false);
    cmdCancel = namedButton(SSTab1, "cmdCancel", QStringLiteral("&Cancel"), false);
    for (QPushButton* b : {cmdSave, cmdAnother, cmdCancel})
        panelButtons->addWidget(b);
    panel->addLayout(panelButtons);
    layout->addWidget(SSTab1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdAdd = namedButton(this, "cmdAdd", QStringLiteral("Add &New"), false);
    cmdEdit = namedButton(this, "cmdEdit", QStringLiteral("&Edit"), false);
    cmdFind = namedButton(this, "cmdFind", QStringLiteral("&Find"), false);
    cmdDelete = namedButton(this, "cmdDelete", QStringLiteral("&Delete"), false);
    cmdClose = namedButton(this, "cmdClose", QStringLiteral("&Close"), false);
    MFIND_TEXT = textBox(this, "MFIND_TEXT");
    MFIND_TEXT->hide();
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdFind, cmdDelete, cmdClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { contractui::handle("CEMPF", "Add_New", [this] { Add_New(); }); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { contractui::handle("CEMPF", "Edit_Record", [this] { Edit_Record(); }); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { contractui::handle("CEMPF", "Find_Name", [this] { Find_Name(); }); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { contractui::handle("CEMPF", "Delete_Record", [this] { Delete_Record(); }); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdSave, &QPushButton::clicked, this, [this] { contractui::handle("CEMPF", "Save_Record", [this] { Save_Record(false); }); });
    connect(cmdAnother, &QPushButton::clicked, this, [this] { contractui::handle("CEMPF", "Save_Record", [this] { Save_Record(true); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { contractui::handle("CEMPF", "Cancel_Record", [this] { Cancel_Record(); }); });
    // Leaving the name: it is trimmed, and a name another worker of the contract bears keeps the focus.
    connect(MEMP_NAME, &QLineEdit::editingFinished, this, [this] {
        if (!SSTab1->isVisibleTo(this))
            return;
        MEMP_NAME->setText(MEMP_NAME->text().trimmed());
        if (duplicateWorkerName(m_session->companyDb(), m_contractId, m_workerId, MEMP_NAME->text())) {
            MEMP_NAME->setFocus();
            Messages::info(QStringLiteral("Duplicate Employee Name..."));
        }
    });
    Resize_Flex_Grid();
    browse(true);
}

void CEMPF::Resize_Flex_Grid()
{
    m_model.load(m_session->companyDb(), m_contractId);
    // A refilled grid starts on its first row.
    if (!selectLastName() && m_model.workerAt(0)) {
        DataGrid1->selectRow(0);
        DataGrid1->setCurrentIndex(m_model.index(0, 0));
    }
}

bool CEMPF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QLatin1String("'")) {
        // A typed apostrophe becomes a back-quote.
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            box->insert(QStringLiteral("`"));
            return true;
        }
    }
    if (watched == DataGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // As the Edit button: not while a worker is on the panel, nor without the edit right.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && cmdEdit->isEnabled()) {
            contractui::handle("CEMPF", "Edit_Record", [this] { Edit_Record(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool CEMPF::panelOpen() const
{
    return SSTab1->isVisibleTo(this);
}

void CEMPF::browse(bool browsing)
{
    SSTab1->setVisible(!browsing);
    const MenuRights rights = security::menuRights(*m_session, workersMenuItem());
    cmdAdd->setEnabled(browsing && rights.add);
    cmdEdit->setEnabled(browsing && rights.edit);
    cmdDelete->setEnabled(browsing && rights.del);
    cmdFind->setEnabled(browsing);
    cmdClose->setEnabled(browsing);
}

bool CEMPF::selectLastName()
{
    if (m_lastName.isEmpty() && m_model.workerAt(0))
        m_lastName = m_model.workerAt(0)->name;
    const int row = m_model.rowOfName(m_lastName);
    if (row < 0)
        return false;
    DataGrid1->selectRow(row);
    DataGrid1->setCurrentIndex(m_model.index(row, 0));
    return true;
}

void CEMPF::Find_Name()
{
    Func_Help(QStringLiteral("EMP_NAME"), QStringLiteral("CEMP"), QString(),
              SqlFragment{QStringLiteral(" AND CONTRACT_ID = ?"), {m_contractId}}, MFIND_TEXT, QStringLiteral("Find Employee..."));
    m_lastName = MFIND_TEXT->text();
    selectLastName();
    DataGrid1->setFocus();
}

void CEMPF::Add_New()
{
    m_workerId = 0;
    for (QLineEdit* box : {MEMP_NAME, MFATHER_NAME, MDESIG, MADDRESS, MPHONE})
        box->clear();
    LCAPTION->setText(QStringLiteral("Add New Employee..."));
    browse(false);
    MEMP_NAME->setFocus();
}

void CEMPF::Edit_Record()
{
    const Worker* row = m_model.workerAt(DataGrid1->currentIndex().row());
    if (!row || row->name.isEmpty())
        return;
    // The worker as stored now: another desk may have changed or deleted him.
    const std::optional<Worker> w = findWorker(m_session->companyDb(), m_contractId, row->name);
    if (!w) {
        Messages::info(QStringLiteral("Record Not found..."));
        return;
    }
    m_workerId = w->id;
    MEMP_NAME->setText(w->name);
    MFATHER_NAME->setText(w->fatherName);
    MDESIG->setText(w->desig);
    MADDRESS->setText(w->address);
    MPHONE->setText(w->phone);
    LCAPTION->setText(QStringLiteral("Edit Employee..."));
    browse(false);
    MEMP_NAME->setFocus();
}

bool CEMPF::Save_Record(bool another)
{
    Worker w;
    w.id = m_workerId;
    w.contractId = m_contractId;
    w.name = MEMP_NAME->text();
    w.fatherName = MFATHER_NAME->text();
    w.desig = MDESIG->text();
    w.address = MADDRESS->text();
    w.phone = MPHONE->text();
    const Outcome o = saveWorker(*m_session, w);
    if (!contractui::reportOutcome(o)) {
        if (o.field == QLatin1String("MEMP_NAME"))
            MEMP_NAME->setFocus();
        return false;
    }
    if (another) {
        Add_New();
        return true;
    }
    m_lastName = w.name.trimmed();
    browse(true);
    Resize_Flex_Grid();
    DataGrid1->setFocus();
    return true;
}

void CEMPF::Cancel_Record()
{
    browse(true);
    Resize_Flex_Grid();
    DataGrid1->setFocus();
}

void CEMPF::Delete_Record()
{
    const Worker* row = m_model.workerAt(DataGrid1->currentIndex().row());
    if (!row || row->name.isEmpty())
        return;
    // The worker as stored now, by his name in the grid.
    const std::optional<Worker> w = findWorker(m_session->companyDb(), m_contractId, row->name);
    if (!w) {
        Messages::info(QStringLiteral("Record Not found..."));
        return;
    }
    const qint64 id = w->id;
    const QString refusal = workerDeleteRefusal(m_session->companyDb(), id);
    if (!refusal.isEmpty()) {
        Messages::info(refusal);
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure to Delete..."), QString(), true))
        return;
    if (contractui::reportOutcome(deleteWorker(*m_session, id)))
        Resize_Flex_Grid();
}

CEMP1F::CEMP1F(QWidget* parent)
    : ContractListForm(QStringLiteral("CEMP1F"), false, parent)
{
    Command2 = namedButton(body(), "Command2", QStringLiteral("&Employee List"));
    buttonRow()->addWidget(Command2);
    buttonRow()->addWidget(Command3);
    connect(Command2, &QPushButton::clicked, this, [this] { contractui::handle("CEMP1F", "Employee_List", [this] { Employee_List(); }); });
}

void CEMP1F::Form_Load_Event()
{
    LTITLE->setText(QStringLiteral("Employees In Contract..."));
}

void CEMP1F::Employee_List()
{
    const Contract* c = currentContract();
    if (!c)
        return;
    CEMPF workers(sessionPtr(), *c, this);
    services().runModal(workers);
    datagrid1->setFocus();
}

} // namespace zorv

#include "moc_cemp1f.cpp"
