/*
 * Shows one employee's earlier loss-of-pay days month by month, lets the quantities be edited and
 * saves them, or imports such days from a workbook. The opener calls setEmployee and then
 * Form_Load_Event, which reads the months for that employee into m_months and the grid. Saving
 * goes the other way: gridMonths lays the typed quantities over a copy of m_months and
 * savePreviousLwp writes the result. The kind given at construction goes into each read, save and
 * import. Accepting the dialog means that it is finished, not always that something was written.
 */
#include "payroll/leave/forms/prvlwpdialog.h"
#include "foundation/context/typednumber.h"
#include "ui/grideditmove.h"
#include "ui/uiservices.h"
#include "ui/widgethelpers.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "payroll/leave/forms/leaveformsupport.h"
#include "payroll/leave/leaveledger.h"
#include "masters/forms/masterrights.h"
#include "payroll/inputs/monthguard.h"
#include "platform/workbook/workbookreader.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

PrvLwpDialog::PrvLwpDialog(leave::PrvKind kind, QWidget* parent)
    : QDialog(parent)
    , m_kind(kind)
{
    // The object name tells the two kinds apart, and the error boxes below pass it on as the place
    // of the failure.
    setObjectName(kind == leave::PrvKind::PreviousYear ? QStringLiteral("frmPrv_LWP_PRV") : QStringLiteral("frmPrv_LWP"));
    setWindowTitle(QStringLiteral("PRV_LWP"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Assign Previous LWP"), this);
    title->setObjectName(QStringLiteral("LTITLE"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    title->setFont(f);
    layout->addWidget(title);
    auto* form = new QFormLayout;
    MEMP_NAME = new QLineEdit(this);
    MEMP_NAME->setObjectName(QStringLiteral("MEMP_NAME"));
    MEMP_NAME->setReadOnly(true);
    MLWP = new QLineEdit(this);
    MLWP->setObjectName(QStringLiteral("MLWP"));
    MLWP->setReadOnly(true);
    // The name box has no caption; the days box is captioned "Leave".
    form->addRow(MEMP_NAME);
    auto* leaveCaption = new QLabel(QStringLiteral("Leave"), this);
    leaveCaption->setObjectName(QStringLiteral("Label1"));
    form->addRow(leaveCaption, MLWP);
    layout->addLayout(form);
    MLeave_Type = new QLineEdit(this);
    MLeave_Type->setObjectName(QStringLiteral("MLeave_Type"));
    // Hidden boxes that hold the leave type and pay factor as text. Saving takes the factor from
    // m_payFactor, not from the box.
    MLeave_Type->hide();
    MEDPS_TYPE = new QLineEdit(this);
    MEDPS_TYPE->setObjectName(QStringLiteral("MEDPS_TYPE"));
    MEDPS_TYPE->hide();
    LWP_GRID = new QTableWidget(0, 2, this);
    LWP_GRID->setObjectName(QStringLiteral("LWP_GRID"));
    LWP_GRID->setHorizontalHeaderLabels({QStringLiteral("Month"), QStringLiteral("QTY")});
    LWP_GRID->verticalHeader()->hide();
    LWP_GRID->setColumnWidth(0, px(3000));
    LWP_GRID->setColumnWidth(1, px(1000));
    LWP_GRID->setMinimumHeight(260);
    // Enter and the arrows write the quantity and move; a blank quantity below turns Enter upward.
    Use_Grid_Edit_Move(LWP_GRID, {[this] { return GridEditLimits{0, LWP_GRID->columnCount() + 1, 1}; }, {}, {}, {}});
    layout->addWidget(LWP_GRID);
    auto* buttons = new QHBoxLayout;
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdImport_LWP = new QPushButton(QStringLiteral("&Import LWP Days"), this);
    cmdImport_LWP->setObjectName(QStringLiteral("cmdImport_LWP"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdImport_LWP);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    // A fixed border without minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(340, 420);
    // Closes only when the save returns true; otherwise the dialog stays open with the typed
    // quantities.
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        if (Save_Previous_LWP())
            accept();
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdImport_LWP, &QPushButton::clicked, this, [this] { Import_LWP(); });
}

PrvLwpDialog::~PrvLwpDialog() = default;

// Must run before Form_Load_Event, which reads the months by m_empId, and before a save, which
// also needs m_payFactor. It does not touch the grid.
void PrvLwpDialog::setEmployee(qint64 empId, const QString& name, const QString& leaveType, double payFactor, double days)
{
    m_empId = empId;
    MEMP_NAME->setText(name);
    MLeave_Type->setText(leaveType);
    m_payFactor = payFactor;
    MEDPS_TYPE->setText(leave::numberText(payFactor));
    MLWP->setText(leave::numberText(days));
}

// Fills the grid from the database. A failure is shown here and not passed on, so the opener is
// not told of it.
void PrvLwpDialog::Form_Load_Event()
{
    try {
        m_months = leave::prvMonths(UiServices::current().session()->payroll, m_kind, m_empId);
        // One row more than there are months: three months take rows 0 to 2, and row 3 is the
        // blank one that turns Enter upward from the last month.
        LWP_GRID->setRowCount(int(m_months.size()) + 1);
        for (int r = 0; r < int(m_months.size()); ++r) {
            auto* name = new QTableWidgetItem(m_months[size_t(r)].name);
            // Only the quantity can be typed; the month name is fixed, because gridMonths reads
            // back column 1 alone.
            name->setFlags(name->flags() & ~Qt::ItemIsEditable);
            LWP_GRID->setItem(r, 0, name);
            LWP_GRID->setItem(r, 1, new QTableWidgetItem(leave::numberText(m_months[size_t(r)].qty)));
        }
        auto* blank = new QTableWidgetItem;
        // Without flags the cell can be neither selected nor edited, so nothing can be typed below
        // the last month.
        blank->setFlags(Qt::NoItemFlags);
        LWP_GRID->setItem(int(m_months.size()), 0, blank);
        auto* blank2 = new QTableWidgetItem;
        blank2->setFlags(Qt::NoItemFlags);
        LWP_GRID->setItem(int(m_months.size()), 1, blank2);
        // Starts on the first quantity. Without months there is only the blank row, and no cell is
        // made current.
        if (!m_months.empty())
            LWP_GRID->setCurrentCell(0, 1);
    } catch (const std::exception& e) {
        showPlainFailure(e, FailureLayout::NumberThenDescription);
    }
}

// Returns nothing if a quantity is refused. The first such cell becomes the current one and its
// message is shown, so the caller has no more to report.
std::optional<std::vector<leave::PrvMonth>> PrvLwpDialog::gridMonths()
{
    // Starts from the loaded months, so what else they hold stays as read and only the quantity is
    // replaced. Grid row r belongs to month r, so the rows must not be sorted or moved. The count
    // comes from the months, which leaves out the blank last row.
    std::vector<leave::PrvMonth> out = m_months;
    for (int r = 0; r < int(out.size()); ++r) {
        const QTableWidgetItem* it = LWP_GRID->item(r, 1);
        // A cell without an item is read as empty text.
        const payroll::TypedNumber qty = payroll::typedNumber(it ? it->text() : QString(), QStringLiteral("QTY"));
        if (!qty.ok) {
            LWP_GRID->setCurrentCell(r, 1);
            Messages::info(qty.error);
            return std::nullopt;
        }
        out[size_t(r)].qty = qty.number;
    }
    return out;
}

// The return value tells the Save button whether to close the dialog. The right to edit is tested
// before the grid is read, and a failure becomes an error box and false.
bool PrvLwpDialog::Save_Previous_LWP()
{
    try {
        if (!mayWrite(leaveMonthRightsItem(), security::Right::Edit))
            return false;
        const std::optional<std::vector<leave::PrvMonth>> months = gridMonths();
        if (!months)
            return false;
        const leave::PrvSaveResult r =
            leave::savePreviousLwp(UiServices::current().session()->payroll, m_kind, m_empId, *months, m_payFactor);
        // The real refusals are handled first. The two cases below count as ok too, so they must
        // be tested before the closing message, or it would claim saved data for them.
        if (!r.ok()) {
            Messages::info(leave::prvMessage(r));
            return false;
        }
        // Days all cleared: the employee's row is gone, and the dialog stays open without a box.
        if (r.status == leave::PrvSaveResult::Status::Cleared)
            return false;
        // No salary line in the month: nothing written, nothing said, and the dialog closes.
        if (r.status == leave::PrvSaveResult::Status::NoSalaryLines)
            return true;
        Messages::info(QStringLiteral("Data Saved."));
        return true;
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("Save_Previous_LWP"));
        return false;
    }
}

// Works on the whole sheet: the import gets the kind and the sheet, but not the employee shown.
// Rights, file choice and file name are settled before the workbook is opened.
void PrvLwpDialog::Import_LWP()
{
    try {
        if (!mayWrite(leaveMonthRightsItem(), security::Right::Edit))
            return;
        const QString file = chooseLeaveWorkbook(QString());
        if (file.isEmpty())
            return;
        if (!isLeaveWorkbookName(file)) {
            Messages::info(QStringLiteral("File Should Contains .XLS Extension...."));
            return;
        }
        // The hourglass from the opening of the workbook, over the question and the import, to the
        // closing words; every way out puts the pointer back.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor covers the ways out that do not call restore: a No to the question and an
        // exception. It is declared inside the try block, so the pointer is back before the error
        // box of the catch appears.
        struct PointerBack {
            bool on = true;
            void restore()
            {
                // Qt keeps override cursors on a stack. The flag lets this run twice, by hand and
                // from the destructor, without taking off a cursor that someone else has set.
                if (on)
                    QApplication::restoreOverrideCursor();
                on = false;
            }
            ~PointerBack() { restore(); }
        } pointer;
        const workbook::Workbook book = workbook::Workbook::open(file);
        if (!Messages::question(QStringLiteral("Are You Sure To Import LWP Days..."), QString(), true))
            return;
        leave::PrvImportResult r;
        if (!book.sheets().empty()) {
            // The dialog is filled as its opener on the LWP head would fill it.
            MLeave_Type->setText(QStringLiteral("LWP"));
            MEDPS_TYPE->setText(QStringLiteral("1"));
            MLWP->clear();
            // Only the first sheet is read; further sheets are ignored.
            r = leave::importPreviousLwp(UiServices::current().session()->payroll, m_kind, book.sheets().front());
        }
        // A refusal of the import as a whole ends it here with the dialog open. Refusals of single
        // rows, shown below, do not stop it.
        if (!r.refusal.isEmpty()) {
            pointer.restore();
            Messages::info(r.refusal);
            return;
        }
        // Each refusal has its box, as the save shows it; rows whose cells are no number are named.
        for (const auto& refusal : r.refused)
            Messages::info(leave::prvMessage(refusal.second));
        if (!r.badRows.empty())
            Messages::info(leave::prvBadRowsMessage(r));
        // Restored by hand, since the destructor would run only after the closing message had been
        // answered.
        pointer.restore();
        Messages::info(QStringLiteral("Successfully Imported...\nPlease process the salary now."));
        accept();
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("cmdImport_LWP_Click"));
    }
}

} // namespace zorv

#include "moc_prvlwpdialog.cpp"
