#include "employee/forms/emp1f.h"
#include "employee/employeedelete.h"
#include "employee/forms/contractreport.h"
#include "employee/forms/empedpsremf.h"
#include "employee/forms/empf.h"

#include "core/formregistry.h"
#include "core/logincontext.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/payrollcontextbuilder.h"
#include "core/settings.h"
#include "masters/formguard.h"
#include "masters/listeditformpair.h"
#include "masters/forms/masterkeys.h"
#include "masters/forms/masterrights.h"
#include "security/userrights.h"

#include <QGroupBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

namespace {

std::function<void(EMPF&)>& formRunner()
{
    static std::function<void(EMPF&)> runner;
    return runner;
}

const char* const kEmployeeMenu = "mnuEmployeeMaster";

} // namespace

void EmployeeListModel::setRows(std::vector<employee::EmployeeListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int EmployeeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EmployeeListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant EmployeeListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const employee::EmployeeListRow& r = m_rows[size_t(index.row())];
    switch (index.column()) {
    case 0: return r.empId;
    case 1: return r.name;
    case 2: return r.code;
    case 3: return r.father;
    case 4: return r.designation;
    }
    return {};
}

QVariant EmployeeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const headings[] = {"EMP_ID", "Emp Name", "Emp. Code", "Father Name", "Designation"};
    return QLatin1String(headings[section]);
}

void EMP1F::setFormRunner(std::function<void(EMPF&)> runner)
{
    formRunner() = std::move(runner);
}

EMP1F::EMP1F(QWidget* parent)
    : MenuForm(QStringLiteral("EMP1F"), parent)
{
    auto* v = new QVBoxLayout(body());
    grid = new QTableView(body());
    grid->setObjectName(QStringLiteral("vsfList"));
    model = new EmployeeListModel(grid);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->hide();
    grid->setColumnHidden(0, true);
    v->addWidget(grid, 1);

    auto* frame = new QWidget(body());
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* h = new QHBoxLayout(frame);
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
    h->addStretch(1);
    Command3 = button("Command3", "&Close");
    CMDUPDATEREMARK->setVisible(false);
    // The formula head assignment belongs to the salary heads; offered once that form is there.
    cmdProcessFormula->setEnabled(FormRegistry::hasForm(QStringLiteral("frmEMPS_Formula")));
    MFIND_TEXT = new QLineEdit(frame);
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->setVisible(false);
    MFIND_TEXT1 = new QLineEdit(frame);
    MFIND_TEXT1->setObjectName(QStringLiteral("MFIND_TEXT1"));
    MFIND_TEXT1->setVisible(false);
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
    connect(grid, &QTableView::doubleClicked, this, [this] {
        if (Command2->isVisible() && Command2->isEnabled())
            guarded("Command2_Click", [this] { Edit_Item(); });
    });
    grid->viewport()->installEventFilter(this);
    new MasterKeys(this);
    resize(1000, 640);
}

bool EMP1F::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid->viewport() && event->type() == QEvent::Resize)
        applyWidths();
    return MenuForm::eventFilter(watched, event);
}

bool EMP1F::guarded(const char* procedure, const std::function<void()>& body)
{
    return runGuarded(QStringLiteral("EMP1F"), procedure, body);
}

void EMP1F::applyWidths()
{
    const int w = grid->viewport()->width();
    const int widths[] = {0, 36, 20, 20, 20};
    const int sum = 96;
    for (int c = 1; c < 5; ++c)
        grid->setColumnWidth(c, w * widths[c] / sum);
}

void EMP1F::Form_Load_Event()
{
    // Each opening starts from the buttons as designed; the remark mode hides and shows its own
    // after this.
    for (QPushButton* b : {Command1, Command2, Command4, cmdProcessFormula})
        b->setVisible(true);
    CMDUPDATEREMARK->setVisible(false);
    Open_Fixed_Recordsets();
    applyWidths();
    if (model->rowCount() > 0)
        grid->selectRow(0);
}

void EMP1F::Open_Fixed_Recordsets()
{
    const QString item = openingMenuItem(*this).isEmpty() ? QLatin1String(kEmployeeMenu) : openingMenuItem(*this);
    if (!security::userRights().has(item, security::Right::View)) {
        model->setRows({});
        return;
    }
    model->setRows(employee::loadEmployeeList(payrollContext(), ctx().setting(Setting::EmployeeMasterSortByAD)));
}

qint64 EMP1F::currentKey() const
{
    const QModelIndex i = grid->currentIndex();
    if (!i.isValid() || i.row() >= int(model->rows().size()))
        return 0;
    return model->rows()[size_t(i.row())].empId;
}

int EMP1F::rowCount() const
{
    return model->rowCount();
}

void EMP1F::locate(const QString& name)
{
    const auto& rows = model->rows();
    int found = 0;
    for (int r = 0; r < int(rows.size()); ++r)
        if (rows[size_t(r)].name.compare(name, Qt::CaseInsensitive) == 0) {
            found = r;
            break;
        }
    if (!rows.empty()) {
        grid->selectRow(found);
        grid->setCurrentIndex(model->index(found, 1));
        grid->scrollTo(model->index(found, 1));
    }
}

void EMP1F::Refresh_All_Grid()
{
    Open_Fixed_Recordsets();
    locate(ctx().gLastName);
}

void EMP1F::runForm(EMPF& form)
{
    if (formRunner())
        formRunner()(form);
    else
        form.exec();
    if (gSaved)
        Refresh_All_Grid();
    else
        grid->setFocus();
}

void EMP1F::New_Item()
{
    EMPF form(this);
    form.Form_Load_Event();
    ctx().gLastName.clear();
    gSaved = false;
    form.Clear_Emp();
    form.MMODE = QStringLiteral("A");
    runForm(form);
}

void EMP1F::Edit_Item()
{
    const qint64 id = currentKey();
    const auto row = ctx().gCompanyDb.row(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {id});
    if (!row) {
        Messages::info(QStringLiteral("Invalid Selection..."));
        return;
    }
    const QString name = row->value(0).toString();
    if (name.isEmpty())
        return;
    ctx().help.gHelpActive = false;
    EMPF form(this);
    form.Form_Load_Event();
    form.loadEmployee(id);
    ctx().gLastName = name;
    gSaved = false;
    form.MMODE = QStringLiteral("M");
    form.Command2->setEnabled(false);
    form.FPICTURE->setVisible(true);
    form.REFRESH_PHOTO_GRID();
    runForm(form);
}

void EMP1F::Find_Item()
{
    Show_Employee_Help(MFIND_TEXT, MFIND_TEXT1, QString(), ctx().gUserLocationFilter);
    ctx().gLastName = MFIND_TEXT->text();
    locate(ctx().gLastName);
}

void EMP1F::Delete_Item()
{
    const qint64 id = currentKey();
    if (id == 0)
        return;
    if (!mayWrite(QLatin1String(kEmployeeMenu), security::Right::Delete))
        return;
    const payroll::PayrollContext pc = payrollContext();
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
    const auto row = ctx().gCompanyDb.row(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {id});
    if (!row) {
        Messages::info(QStringLiteral("Invalid Selection..."));
        return;
    }
    if (row->value(0).toString().isEmpty())
        return;
    ctx().help.gHelpActive = false;
    EMPEDPSREMF form(this);
    form.setEmployee(id, row->value(0).toString());
    EMPEDPSREMF::run(form);
}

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

void EMP1F::cmdContract_Report_Click()
{
    const qint64 id = currentKey();
    if (id == 0)
        return;
    showContractLetter(id, this);
}

} // namespace zorv
