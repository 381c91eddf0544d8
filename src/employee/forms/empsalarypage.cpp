/*
 * Shows the four inner pages of the salary tab through three line editors over the record's line
 * models: earnings and deductions share structureTab and Frame5, while leaves and reimbursements
 * each have a frame. A change of SSTab2 goes through the host's guard to SSTab2_Click, which shows
 * one frame and has its model set or refreshed. m_loading holds that signal back while
 * showFirstPage moves the tab itself. The models belong to the host's record and must outlive the
 * page.
 */
#include "employee/forms/empsalarypage.h"
#include "employee/employeeformmodel.h"
#include "employee/forms/linetabeditor.h"

#include "foundation/common/messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace zorv {

using namespace employee;

namespace {

// The leave grid colours the leave and its type by the line (white, then the tooltip colour, in
// turn); the quantities and the start date keep the grid's own background.
class LeaveGridColours : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills the option from the model, so the colour has to be set after it. Row
        // 0 is white, row 1 has the tooltip colour, row 2 is white again; a line with no text in
        // column 1 keeps the grid's background.
        QStyledItemDelegate::initStyleOption(option, index);
        if ((index.column() == 1 || index.column() == 2) && !index.siblingAtColumn(1).data().toString().isEmpty())
            option->backgroundBrush =
                index.row() % 2 == 0 ? QBrush(Qt::white) : QToolTip::palette().brush(QPalette::ToolTipBase);
    }
};

} // namespace

EmployeeSalaryPage::EmployeeSalaryPage(const EmployeePageHost& host, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
{
    auto* v = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    SSTab2 = new QTabBar(this);
    SSTab2->setObjectName(QStringLiteral("SSTab2"));
    for (const char* t : {"Monthly Earnings", "Monthly Deductions", "Leaves", "Yearly Reimbursement"})
        SSTab2->addTab(QLatin1String(t));
    Command14 = pageButton(this, "Command14", "Restore Defaults To Grade");
    head->addWidget(SSTab2);
    head->addStretch(1);
    head->addWidget(Command14);
    v->addLayout(head);

    auto frame = [this](const char* name, const QString& title) {
        auto* f = new QGroupBox(title, this);
        f->setObjectName(QLatin1String(name));
        return f;
    };
    auto mayWriteLine = m_host.mayWrite;

    // Salary structure
    Frame5 = frame("Frame5", QStringLiteral("Earnings"));
    auto* f5 = new QGridLayout(Frame5);
    structureTab = new LineTabEditor(m_host.model.structure(),
                                     {"datagrid1", "Command6", "Command5", "Command4", "SSTab3", "Label74", "MEDPS",
                                      {{"MEDPS_AMOUNT"}}, "Command7", "Command8", nullptr, {450, 4180, 1480},
                                      false, 0, true},
                                     Frame5);
    LTOTAL = new QLabel(Frame5);
    LTOTAL->setObjectName(QStringLiteral("LTOTAL"));
    CFIX_PF = new QCheckBox(QStringLiteral("Fixed PF"), Frame5);
    CFIX_PF->setObjectName(QStringLiteral("CFIX_PF"));
    CACTUAL_PF = new QCheckBox(QStringLiteral("Actual PF"), Frame5);
    CACTUAL_PF->setObjectName(QStringLiteral("CACTUAL_PF"));
    f5->addWidget(structureTab, 0, 0);
    f5->addWidget(LTOTAL, 1, 0, Qt::AlignRight);
    f5->addWidget(CFIX_PF, 2, 0);
    f5->addWidget(CACTUAL_PF, 3, 0);
    f5->setRowStretch(0, 1);

    // Leave openings
    Frame6 = frame("Frame6", QStringLiteral("Leaves"));
    auto* f6 = new QVBoxLayout(Frame6);
    leaveTab = new LineTabEditor(m_host.model.leaves(),
                                 {"LEAVE_GRID", "Command11", "Command12", "Command13", "SSTab4", "vkLabel10", "MLEAVE_HEAD",
                                  {{"MOP_QTY"}, {"MALLOTED"}, {"MSTART_DATE", true}}, "Command10", "Command9", "LDUE_TYPE",
                                  {450, 2000, 800, 800, 800, 1260}},
                                 Frame6);
    // The view's own striping is off, so the delegate alone colours the lines.
    leaveTab->view->setAlternatingRowColors(false);
    // setItemDelegate does not take ownership; the view as parent is what deletes the delegate.
    leaveTab->view->setItemDelegate(new LeaveGridColours(leaveTab->view));
    auto* besideLeaves = new QHBoxLayout;
    besideLeaves->addWidget(leaveTab, 1);
    auto* leaveButtons = new QVBoxLayout;
    Command24 = pageButton(Frame6, "Command24", "Import Leave From Excel");
    leaveButtons->addWidget(Command24);
    leaveButtons->addStretch(1);
    besideLeaves->addLayout(leaveButtons);
    f6->addLayout(besideLeaves);

    // Reimbursements
    Frame9 = frame("Frame9", QStringLiteral("Yearly Reimbursement"));
    auto* f9 = new QVBoxLayout(Frame9);
    reimbursementTab = new LineTabEditor(m_host.model.reimbursements(),
                                         {"REMB_GRID", "Command20", "Command19", "Command18", "SSTab5", "Label31", "MREMB_ID",
                                          {{"MREMB_AMOUNT"}}, "Command21", "Command22", nullptr, {450, 4400, 1260}},
                                         Frame9);
    f9->addWidget(reimbursementTab);

    for (LineTabEditor* tab : {structureTab, leaveTab, reimbursementTab})
        tab->setPermission(mayWriteLine);
    // Adding or editing a structure or reimbursement line holds the form's own buttons.
    for (LineTabEditor* tab : {structureTab, reimbursementTab})
        connect(tab, &LineTabEditor::editingChanged, this, [this](bool editing) { Q_EMIT linesEditing(editing); });
    // The total is written on each reset of the structure model. Precision 15 keeps larger sums
    // readable: 1234567.5 is shown in full, where the default of 6 digits would give 1.23457e+06.
    connect(&m_host.model.structure(), &QAbstractItemModel::modelReset, this,
            [this] { LTOTAL->setText(QStringLiteral("Total : ") + QString::number(m_host.model.structure().total(), 'g', 15)); });

    v->addWidget(Frame5, 1);
    v->addWidget(Frame6, 1);
    v->addWidget(Frame9, 1);
    Frame6->setVisible(false);
    Frame9->setVisible(false);

    // Connected after the tabs and frames exist: adding the first tab already emits
    // currentChanged, and the handler uses all three frames.
    connect(SSTab2, &QTabBar::currentChanged, this, [this](int p) {
        if (!m_loading)
            m_host.guarded("SSTab2_Click", [&] { SSTab2_Click(p); });
    });
}

// setCurrentIndex emits nothing when page 0 is already current, so the handler is called directly;
// with the signal held back by m_loading it runs once in either case.
void EmployeeSalaryPage::showFirstPage()
{
    m_loading = true;
    SSTab2->setCurrentIndex(0);
    m_loading = false;
    SSTab2_Click(0);
    applyFreezes();
}

void EmployeeSalaryPage::forgetCurrentHeads()
{
    for (LineTabEditor* tab : {structureTab, leaveTab, reimbursementTab})
        tab->forgetCurrentHead();
}

void EmployeeSalaryPage::setRowButtonsEnabled(bool enabled)
{
    for (LineTabEditor* tab : {structureTab, leaveTab, reimbursementTab})
        tab->setRowButtonsEnabled(enabled);
}

// The lines are refreshed first, so that frozen() is asked about the current state. The leave
// tab's row buttons are not touched here.
void EmployeeSalaryPage::applyFreezes()
{
    m_host.model.refreshLines();
    for (LineTabEditor* tab : {structureTab, reimbursementTab})
        tab->setRowButtonsEnabled(true);
    Command14->setEnabled(!m_host.model.structure().frozen());
}

// Pages 0 and 1 are one frame with another title: page 1 shows Frame5 as Deductions with CFIX_PF,
// page 2 shows only Frame6. An open structure edit is cancelled first, because both pages use the
// same editor and its line may not belong to the new page.
void EmployeeSalaryPage::SSTab2_Click(int page)
{
    if (structureTab->editing())
        structureTab->cancel();
    Frame5->setVisible(page <= 1);
    Frame6->setVisible(page == 2);
    Frame9->setVisible(page == 3);
    // "Actual PF" is hidden on every inner page but the deductions, where it is left as it is.
    if (page != 1)
        CACTUAL_PF->setVisible(false);
    if (page <= 1) {
        Frame5->setTitle(page == 0 ? QStringLiteral("Earnings") : QStringLiteral("Deductions"));
        CFIX_PF->setVisible(page == 1);
        Resize_Flex_Grid();
    } else if (page == 2) {
        Resize_Leave_Grid();
    } else {
        Resize_Remb_Grid();
    }
}

// Takes the page from the tab bar, not from an argument, so SSTab2 must already stand on the
// wanted page. Any index but 0 counts as deductions, and Frame5 is shown whatever the index, so
// call it on pages 0 and 1 only.
void EmployeeSalaryPage::Resize_Flex_Grid()
{
    Frame5->setVisible(true);
    m_host.model.structure().setPage(SSTab2->currentIndex() == 0 ? StructurePage::Earnings : StructurePage::Deductions);
}

void EmployeeSalaryPage::Resize_Leave_Grid()
{
    m_host.model.leaves().refresh();
}

void EmployeeSalaryPage::Resize_Remb_Grid()
{
    m_host.model.reimbursements().refresh();
}

// The grade is checked before the question is put, and the rights are asked for only after a Yes.
// Nothing is restored until all three have passed.
void EmployeeSalaryPage::restoreGradeDefaults(const QString& grade)
{
    const LineResult checked = m_host.model.checkGradeRestore(grade);
    if (!checked.done()) {
        Messages::info(checked.message);
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure To Restore Default Earning/Deduction/Perks/Leaves"))
        || !m_host.mayWrite())
        return;
    const GradeRestoreOutcome out = m_host.model.restoreGradeDefaults(grade);
    if (out.result.status == LineResult::Status::LocationNotAllowed)
        Messages::info(out.result.message);
    if (!out.result.done())
        return;
    // Notes are shown only for a restore that was done.
    for (const QString& note : out.notes)
        Messages::info(note);
    // Runs the page handler again so that the visible grid shows the restored lines.
    SSTab2_Click(SSTab2->currentIndex());
}

} // namespace zorv

#include "moc_empsalarypage.cpp"
