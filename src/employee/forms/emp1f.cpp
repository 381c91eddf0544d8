/*
 * Shows the employee list and starts the work on the employee picked in it. The constructor builds
 * the window and connects the buttons; Form_Load_Event resets them and loads the rows at each
 * opening. Actions take the employee from the grid's current row through currentKey, and the
 * employee form is prepared by New_Item or Edit_Item and then run by runForm. The name in
 * m_lastName is shared by these steps: Refresh_All_Grid reloads the model and uses it to find the
 * row again.
 */
#include "employee/forms/emp1f.h"
#include "employee/employeedelete.h"
#include "employee/forms/contractreport.h"
#include "employee/forms/empedpsremf.h"
#include "employee/forms/empf.h"

#include "ui/formregistry.h"
#include "ui/gridhelpers.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "foundation/common/messages.h"
#include "ui/uiservices.h"
#include "core/settings.h"
#include "ui/formguard.h"
#include "masters/forms/listeditformpair.h"
#include "masters/forms/masterkeys.h"
#include "masters/forms/masterrights.h"
#include "security/forms/currentrights.h"
#include "security/userrights.h"

#include <QGroupBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

namespace {

// Serves as the right asked for on deleting, and for viewing when the form was opened without a
// menu item of its own.
const char* const kEmployeeMenu = "mnuEmployeeMaster";
// The Employee Imports window's heading-wise update, run by name.
const char* const kColumnwiseImport = "frmEMPIMPORT.cmdImportSingleCol_Click";

} // namespace

EMP1F::EMP1F(QWidget* parent)
    : MenuForm(QStringLiteral("EMP1F"), parent)
{
    auto* v = new QVBoxLayout(body());
    grid = new QTableView(body());
    grid->setObjectName(QStringLiteral("vsfList"));
    model = new employee::EmployeeListModel(grid);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->hide();
    // The key column hidden; the others share the grid's width in percents.
    Share_Grid_Width(grid, {0, 36, 20, 20, 20});
    v->addWidget(grid, 1);

    auto* frame = new QWidget(body());
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* h = new QHBoxLayout(frame);
    // Buttons stand in the row in the order of these calls; the stretch added before Command3
    // pushes that one to the right edge.
    auto button = [frame, h](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), frame);
        b->setObjectName(QLatin1String(name));
        h->addWidget(b);
        return b;
    };
    Command1 = button("Command1", "&New");
    Command2 = button("Command2", "&Edit");
    Command4 = button("Command4", "&Delete");
    Command5 = button("Command5", "&Find");
    CMDUPDATEREMARK = button("CMDUPDATEREMARK", "Updat&e Remark");
    cmdProcessFormula = button("cmdProcessFormula", "&Assign EDPS");
    cmdContract_Report = button("cmdContract_Report", "&Contract Report");
    cmdImportSingleCol = button("cmdImportSingleCol", "&Import Columnwise");
    h->addStretch(1);
    Command3 = button("Command3", "&Close");
    CMDUPDATEREMARK->setVisible(false);
    // The formula head assignment belongs to the salary heads; offered once that form is there.
    cmdProcessFormula->setEnabled(FormRegistry::hasForm(QStringLiteral("frmEMPS_Formula")));
    // The two hidden fields are handed to the employee help in Find_Item, which then reads the
    // chosen name from the first.
    MFIND_TEXT = new QLineEdit(frame);
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->setVisible(false);
    MFIND_TEXT1 = new QLineEdit(frame);
    MFIND_TEXT1->setObjectName(QStringLiteral("MFIND_TEXT1"));
    MFIND_TEXT1->setVisible(false);
    lblEMPColumnwise = new QLabel(body());
    lblEMPColumnwise->setObjectName(QStringLiteral("lblEMPColumnwise"));
    lblEMPColumnwise->setVisible(false);
    v->addWidget(lblEMPColumnwise);
    v->addWidget(frame);

    connect(Command1, &QPushButton::clicked, this, [this] { guarded("Command1_Click", [this] { New_Item(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { guarded("Command2_Click", [this] { Edit_Item(); }); });
    connect(Command4, &QPushButton::clicked, this, [this] { guarded("Command4_Click", [this] { Delete_Item(); }); });
    connect(Command5, &QPushButton::clicked, this, [this] { guarded("Command5_Click", [this] { Find_Item(); }); });
    connect(Command3, &QPushButton::clicked, this, [this] { unload(); });
    connect(CMDUPDATEREMARK, &QPushButton::clicked, this,
            [this] { guarded("CMDUPDATEREMARK_Click", [this] { CMDUPDATEREMARK_Click(); }); });
    connect(cmdProcessFormula, &QPushButton::clicked, this,
            [this] { guarded("cmdProcessFormula_Click", [this] { cmdProcessFormula_Click(); }); });
    connect(cmdContract_Report, &QPushButton::clicked, this,
            [this] { guarded("cmdContract_Report_Click", [this] { cmdContract_Report_Click(); }); });
    connect(cmdImportSingleCol, &QPushButton::clicked, this,
            [this] { guarded("cmdImportSingleCol_Click", [this] { cmdImportSingleCol_Click(); }); });
    enableImport();
    new MasterKeys(this);
    resize(1000, 640);
}

// Adds the form's name to the handler's, so runGuarded gets both along with the work. Code that
// calls New_Item or another action directly does not pass through here.
bool EMP1F::guarded(const char* procedure, const std::function<void()>& body)
{
    return runGuarded(QStringLiteral("EMP1F"), procedure, body);
}

void EMP1F::Form_Load_Event()
{
    // Each opening starts from the buttons as designed; the remark mode hides and shows its own
    // after this.
    for (QPushButton* b : {Command1, Command2, Command4, cmdProcessFormula})
        b->setVisible(true);
    CMDUPDATEREMARK->setVisible(false);
    lblEMPColumnwise->setVisible(false);
    enableImport();
    // The rows must be loaded before the first one can be selected. With an empty list nothing is
    // selected and currentKey gives 0.
    Open_Fixed_Recordsets();
    if (model->rowCount() > 0)
        grid->selectRow(0);
}

// The view right is looked up under the menu item that opened the form, and under the employee
// master's when there is none.
void EMP1F::Open_Fixed_Recordsets()
{
    const QString item = openingMenuItem(*this).isEmpty() ? QLatin1String(kEmployeeMenu) : openingMenuItem(*this);
    model->load(session().payroll, session().setting(Setting::EmployeeMasterSortByAD),
                security::userRights().has(item, security::Right::View));
}

// The import button follows the new session even while the form is hidden. The rows can wait then,
// as Form_Load_Event loads them at the next opening.
void EMP1F::sessionChanged()
{
    enableImport();
    if (isVisible())
        Refresh_All_Grid();
}

void EMP1F::enableImport()
{
    cmdImportSingleCol->setEnabled(FormRegistry::commandAllowed(QLatin1String(kColumnwiseImport), session()));
}

// 0 stands for no current row. Delete_Item and cmdContract_Report_Click stop on it; Edit_Item and
// CMDUPDATEREMARK_Click leave it to selectedName.
qint64 EMP1F::currentKey() const
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? model->empIdAt(i.row()) : 0;
}

int EMP1F::rowCount() const
{
    return model->rowCount();
}

// A name not in the list leaves the selection as it is. The current cell is set in column 1
// because column 0, the key, is hidden; currentKey depends on that current cell.
void EMP1F::locate(const QString& name)
{
    const int found = model->rowOfName(name);
    if (found >= 0) {
        grid->selectRow(found);
        grid->setCurrentIndex(model->index(found, 1));
        grid->scrollTo(model->index(found, 1));
    }
}

// Goes by name and not by row number, since a reload can move the employee to another row.
void EMP1F::Refresh_All_Grid()
{
    Open_Fixed_Recordsets();
    locate(m_lastName);
}

// Asks the database and not the list, which may be older than the data. Nothing means the employee
// has no row; an empty text means a row without a name. Callers answer the first with a message
// and the second by quietly doing nothing.
std::optional<QString> EMP1F::selectedName(qint64 id) const
{
    const auto row = session().companyDb().row(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {id});
    if (!row)
        return std::nullopt;
    return row->value(0).toString();
}

// The form must be loaded and its MMODE set before this call. A save replaces the remembered name,
// so a renamed employee is found again under the new one. An import alone reloads the list but
// keeps the name the caller left. With neither, the list is not reloaded and only takes the focus
// back.
void EMP1F::runForm(EMPF& form)
{
    services().runModal(form);
    if (form.saved() || form.imported()) {
        if (form.saved())
            m_lastName = form.savedName();
        Refresh_All_Grid();
    } else {
        grid->setFocus();
    }
}

void EMP1F::New_Item()
{
    EMPF form(this, &services());
    form.Form_Load_Event();
    // Without this, a form that only imported employees would send the list back to a row
    // remembered from earlier.
    m_lastName.clear();
    form.Clear_Emp();
    form.MMODE = QStringLiteral("A");
    runForm(form);
}

void EMP1F::Edit_Item()
{
    const qint64 id = currentKey();
    const auto name = selectedName(id);
    if (!name) {
        Messages::info(QStringLiteral("Invalid Selection..."));
        return;
    }
    if (name->isEmpty())
        return;
    EMPF form(this, &services());
    form.Form_Load_Event();
    form.loadEmployee(id);
    // Remembered before the form runs.
    m_lastName = *name;
    form.MMODE = QStringLiteral("M");
    form.Command2->setEnabled(false);
    // The master import adds employees: not offered on an employee opened for editing.
    form.Command17->setEnabled(false);
    form.FPICTURE->setVisible(true);
    form.REFRESH_PHOTO_GRID();
    // The keys typed first go into the name, never into the code of the employee opened.
    form.MEMP_NAME->setFocus();
    runForm(form);
}

void EMP1F::Find_Item()
{
    Show_Employee_Help(MFIND_TEXT, MFIND_TEXT1, QString(), session().userLocationFilter);
    // Kept beyond this search, so the next reload returns to the employee found.
    m_lastName = MFIND_TEXT->text();
    locate(m_lastName);
}

// The right is tested first, then whether the employee may go, and only then is the operator
// asked, so nobody confirms a deletion that is already refused. deleteEmployee gives a status of
// its own, which is tested too, as the data can change while the question stands open.
void EMP1F::Delete_Item()
{
    const qint64 id = currentKey();
    if (id == 0)
        return;
    if (!mayWrite(QLatin1String(kEmployeeMenu), security::Right::Delete))
        return;
    const payroll::PayrollContext& pc = session().payroll;
    const employee::DeleteCheck check = employee::checkEmployeeDelete(pc, id);
    if (check.status != employee::DeleteCheck::Status::Allowed) {
        Messages::info(check.message);
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure To Delete...")))
        return;
    const employee::DeleteCheck done = employee::deleteEmployee(pc, id);
    if (done.status != employee::DeleteCheck::Status::Allowed) {
        Messages::info(done.message);
        return;
    }
    Refresh_All_Grid();
}

void EMP1F::CMDUPDATEREMARK_Click()
{
    const qint64 id = currentKey();
    const auto name = selectedName(id);
    if (!name) {
        Messages::info(QStringLiteral("Invalid Selection..."));
        return;
    }
    if (name->isEmpty())
        return;
    EMPEDPSREMF form(this, &services());
    // The form has to know its employee before it runs.
    form.setEmployee(id, *name);
    services().runModal(form);
}

// The form lives on the heap and deletes itself on closing, because show returns at once; a local
// form like the one in Edit_Item would be gone by then. Application modality blocks the list
// meanwhile.
void EMP1F::cmdProcessFormula_Click()
{
    MenuForm* form = FormRegistry::create(QStringLiteral("frmEMPS_Formula"));
    if (!form)
        return;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->Form_Load_Event();
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
}

void EMP1F::cmdImportSingleCol_Click()
{
    // A finished run closes this list; a refused one writes nothing and leaves it as it is.
    services().runCommand(QLatin1String(kColumnwiseImport), this);
}

// Takes the defaults of showContractLetter: the viewer, and the employee list as source. The
// returned path is blank in that case and is dropped. The exception for a bad head value leaves
// this method and reaches the guarded call around it.
void EMP1F::cmdContract_Report_Click()
{
    const qint64 id = currentKey();
    if (id == 0)
        return;
    showContractLetter(session(), id, this);
}

} // namespace zorv

#include "moc_emp1f.cpp"
