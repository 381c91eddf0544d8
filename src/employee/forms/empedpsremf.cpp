/*
 * Keeps one employee's remarks per salary head, through two entry boxes above a grid of what is
 * stored. setEmployee must run first, because the id it stores keys every read, save and delete.
 * Taking a grid row and leaving the head box both end in the same check, which turns the typed
 * head name into an id and loads its remark. Save and Delete resolve the name again, ask for the
 * right, write inside a transaction, then blank the boxes and reload the grid. The m_loading flag
 * keeps a refill of the grid from being taken for a move by the user.
 */
#include "employee/forms/empedpsremf.h"
#include "employee/employeetabs.h"
#include "employee/masterlookup.h"

#include "core/logincontext.h"
#include "ui/lookups.h"
#include "foundation/common/messages.h"
#include "core/payrollcontextbuilder.h"
#include "ui/formguard.h"
#include "ui/uiservices.h"
#include "masters/forms/leavecheck.h"
#include "masters/forms/masterkeys.h"
#include "masters/forms/masterrights.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace zorv {

namespace {

// Save asks for the Edit right and Delete for the Delete right under this one menu name, so
// changing it moves both checks.
const char* const kRemarkMenu = "EmployeeEDPSWiseRemarkm";

} // namespace

EMPEDPSREMF::EMPEDPSREMF(QWidget* parent, UiServices* services)
    : QDialog(parent)
    , m_session((services ? services : &UiServices::current())->session())
{
    setObjectName(QStringLiteral("EMPEDPSREMF"));
    setWindowTitle(QStringLiteral("Employee / EDPS Wise Remark"));
    resize(720, 480);
    auto* g = new QGridLayout(this);
    LEMP_NAME = new QLabel(this);
    LEMP_NAME->setObjectName(QStringLiteral("LEMP_NAME"));
    QFont f = LEMP_NAME->font();
    f.setBold(true);
    LEMP_NAME->setFont(f);
    HID_EMP_ID = new QLineEdit(this);
    HID_EMP_ID->setObjectName(QStringLiteral("HID_EMP_ID"));
    // Never shown; it mirrors the employee id as text, while the code here works from m_empId.
    HID_EMP_ID->setVisible(false);
    MEDPS_ID = new QLineEdit(this);
    MEDPS_ID->setObjectName(QStringLiteral("MEDPS_ID"));
    MREMARK = new QLineEdit(this);
    MREMARK->setObjectName(QStringLiteral("MREMARK"));
    // Qt applies the limit to setText as well as to typing, so a loaded remark is held to 255
    // characters too.
    MREMARK->setMaxLength(255);
    DataGrid1 = new QTableWidget(0, 2, this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setHorizontalHeaderLabels({QStringLiteral("EDPS"), QStringLiteral("REMARK")});
    DataGrid1->verticalHeader()->hide();
    // Cells cannot be edited in place, so a remark changes only through the boxes and Save.
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setColumnWidth(0, 220);
    DataGrid1->horizontalHeader()->setStretchLastSection(true);
    Command1 = new QPushButton(QStringLiteral("&Save"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("&Delete"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(QStringLiteral("&Close"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    g->addWidget(LEMP_NAME, 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("EDPS"), this), 1, 0);
    g->addWidget(MEDPS_ID, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Remark To Be Print On Salary Slip"), this), 2, 0);
    g->addWidget(MREMARK, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    g->addLayout(buttons, 3, 0, 1, 2);
    g->addWidget(DataGrid1, 4, 0, 1, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(4, 1);

    auto* keys = new MasterKeys(this);
    keys->addLookup(MEDPS_ID, [](QLineEdit* b) {
        Func_Help(QStringLiteral("EDPS"), QStringLiteral("EDPS"), b->text(), {}, b, QStringLiteral("EDPS"), 0);
    });
    // The check's answer travels out through ok. It starts as true, so a check cut short before it
    // assigns does not hold the user in the box. Command3 is listed so that Close works with an
    // unknown head still typed.
    new LeaveCheck(MEDPS_ID, [this] {
        bool ok = true;
        guarded("MEDPS_ID_Validate", [&] { ok = MEDPS_ID_Validate(); });
        return ok;
    }, {Command3});
    connect(Command1, &QPushButton::clicked, this, [this] { guarded("Command1_Click", [this] { Command1_Click(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { guarded("Command2_Click", [this] { Command2_Click(); }); });
    connect(Command3, &QPushButton::clicked, this, [this] { reject(); });
    // Refilling can move the current cell, for instance when setRowCount drops its row. Without
    // the flag that would overwrite the boxes and run the head check in the middle of a refresh.
    connect(DataGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_loading)
            takeGridRow(row);
    });
    // F12 on the grid takes its current row, as a move to a row does.
    keys->preview = [this](QKeyEvent* e) {
        if (e->key() != Qt::Key_F12 || !DataGrid1->hasFocus())
            return false;
        // With no current cell currentRow is -1, so F12 falls back to row 0; on an empty grid
        // takeGridRow finds no item there and does nothing.
        takeGridRow(DataGrid1->currentRow() >= 0 ? DataGrid1->currentRow() : 0);
        return true;
    };
}

// Setting the text is not leaving the box, so the head check is called here by hand. It reads the
// remark from storage again instead of copying it from column 1.
void EMPEDPSREMF::takeGridRow(int row)
{
    // Qt reports row -1 when the grid loses its current cell.
    if (row < 0 || !DataGrid1->item(row, 0))
        return;
    MEDPS_ID->setText(DataGrid1->item(row, 0)->text());
    guarded("DataGrid1_KeyDown", [this] { MEDPS_ID_Validate(); });
}

bool EMPEDPSREMF::guarded(const char* procedure, const std::function<void()>& body)
{
    return runGuarded(QStringLiteral("EMPEDPSREMF"), procedure, body);
}

void EMPEDPSREMF::setEmployee(qint64 empId, const QString& name)
{
    // Set before RefreshGrid, which queries by this id.
    m_empId = empId;
    LEMP_NAME->setText(name);
    HID_EMP_ID->setText(QString::number(empId));
    RefreshGrid();
}

void EMPEDPSREMF::RefreshGrid()
{
    m_loading = true;
    const auto remarks = employee::headRemarks(m_session->payroll, m_empId);
    DataGrid1->clearContents();
    DataGrid1->setRowCount(int(remarks.size()));
    for (int r = 0; r < int(remarks.size()); ++r) {
        DataGrid1->setItem(r, 0, new QTableWidgetItem(remarks[size_t(r)].head));
        DataGrid1->setItem(r, 1, new QTableWidgetItem(remarks[size_t(r)].remark));
    }
    m_loading = false;
}

bool EMPEDPSREMF::MEDPS_ID_Validate()
{
    // Id 0 means that no head has the typed name. A known head without a stored remark still
    // passes: the remark box is emptied, ready for a new one.
    const db::Database& db = m_session->companyDb();
    const qint64 head = employee::idOfName(db, employee::Master::SalaryHead, MEDPS_ID->text());
    if (head == 0) {
        Messages::info(QStringLiteral("Invalid Name..."));
        return false;
    }
    MREMARK->setText(employee::headRemark(m_session->payroll, m_empId, head).value_or(QString()));
    return true;
}

void EMPEDPSREMF::Command1_Click()
{
    // The checks run from empty boxes to the head's name to the user's right, so the transaction
    // opens only once all of them have passed.
    if (MEDPS_ID->text().isEmpty()) {
        MEDPS_ID->setFocus();
        Messages::info(QStringLiteral("Please Select EDPS..."));
        return;
    }
    if (MREMARK->text().isEmpty()) {
        MREMARK->setFocus();
        Messages::info(QStringLiteral("Please Enter Remark..."));
        return;
    }
    const db::Database& db = m_session->companyDb();
    const qint64 head = employee::idOfName(db, employee::Master::SalaryHead, MEDPS_ID->text());
    if (head == 0) {
        MEDPS_ID->setFocus();
        Messages::info(QStringLiteral("Invalid Name..."));
        return;
    }
    if (!mayWrite(QLatin1String(kRemarkMenu), security::Right::Edit))
        return;
    db::Transaction tx(db);
    // A refusal leaves before commit and before the boxes are cleared, so the typed text stays for
    // another try.
    if (!employee::saveHeadRemark(m_session->payroll, m_empId, head, MREMARK->text())) {
        Messages::info(QStringLiteral("You are not allowed to work on this employee's location..."));
        return;
    }
    tx.commit();
    MREMARK->clear();
    MEDPS_ID->clear();
    MEDPS_ID->setFocus();
    RefreshGrid();
}

void EMPEDPSREMF::Command2_Click()
{
    if (MEDPS_ID->text().isEmpty()) {
        MEDPS_ID->setFocus();
        Messages::info(QStringLiteral("Please Select EDPS..."));
        return;
    }
    const db::Database& db = m_session->companyDb();
    const qint64 head = employee::idOfName(db, employee::Master::SalaryHead, MEDPS_ID->text());
    // Only an empty optional counts as not found; a remark stored as empty text can still be
    // deleted. This comes before the question, so the user is not asked to confirm deleting
    // nothing.
    if (!employee::headRemark(m_session->payroll, m_empId, head)) {
        Messages::info(QStringLiteral("Record Not Found..."));
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure To Delete...")))
        return;
    if (!mayWrite(QLatin1String(kRemarkMenu), security::Right::Delete))
        return;
    db::Transaction tx(db);
    employee::deleteHeadRemark(m_session->payroll, m_empId, head);
    tx.commit();
    MREMARK->clear();
    MEDPS_ID->clear();
    MEDPS_ID->setFocus();
    RefreshGrid();
}

} // namespace zorv

#include "moc_empedpsremf.cpp"
