// The salary sheet's links to other screens (the month editor, the input grids, the workbook
// imports) and its additions to the month: Add Manual and the full and final settlement.
#include "payroll/processing/forms/att1f.h"
#include "payroll/processing/forms/att1fsupport.h"

#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "payroll/leave/forms/leavecf.h"
#include "payroll/inputs/forms/attcf.h"
#include "payroll/inputs/forms/inputforms.h"
#include "security/forms/currentrights.h"
#include "security/userrights.h"
#include "ui/formregistry.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>

namespace zorv {

using namespace payroll::processing;
using namespace salarysheet;

void ATT1F::openLink(const QString& name)
{
    auto it = std::find_if(links().begin(), links().end(), [&](const Link& l) { return name == QLatin1String(l.button); });
    if (it == links().end())
        return;
    // The column-wise grid changes the month's inputs: it needs the edit right on Attendance.
    if (name == QLatin1String("Command6") && !security::checkRight(QLatin1String(kAttendanceItem), security::Right::Edit))
        return;
    if (const auto kind = importOf(QLatin1String(it->form))) {
        Import_Month_Workbook(*kind, lblEmp_name);
        // The arrear days are only stored, for the next run: the sheet stays as it stands.
        if (*kind != payroll::inputs::ImportKind::ArrearDays)
            Refresh_All_Grid();
        return;
    }
    if (!FormRegistry::hasForm(QLatin1String(it->form)))
        return;
    std::unique_ptr<MenuForm> form(FormRegistry::create(QLatin1String(it->form)));
    // The column-wise grid and the rate-based quantities are prepared under the hourglass, and
    // the sheet is read again after the quantities under it too.
    const bool quantities = name == QLatin1String("CMDTMSOT");
    // The quantities window opens, is shown and reloads the sheet under one hourglass.
    std::optional<BusyPointer> quantitiesBusy;
    if (quantities)
        quantitiesBusy.emplace();
    {
        std::optional<BusyPointer> busy;
        if (name == QLatin1String("Command6"))
            busy.emplace();
        form->Form_Load_Event();
    }
    if (name == QLatin1String("cmdManual_Attendance")) {
        // The daily register is shown without waiting: it loads, edits and saves on its own, and
        // the sheet stays usable beside it.
        MenuForm* reg = form.release();
        reg->setParent(this, Qt::Window);
        reg->setAttribute(Qt::WA_DeleteOnClose);
        reg->show();
        return;
    }
    QDialog dialog(this);
    dialog.setWindowTitle(form->windowTitle());
    auto* l = new QVBoxLayout(&dialog);
    // A form of a fixed size keeps its window fixed too.
    if (form->minimumSize() == form->maximumSize())
        l->setSizeConstraint(QLayout::SetFixedSize);
    form->setParent(&dialog);
    l->addWidget(form.release());
    services().runModal(dialog);
    Refresh_All_Grid();
}

IntakeResult ATT1F::withColumnGrid(const QList<int>& employees, const std::function<IntakeResult()>& step)
{
    QStringList list;
    for (int id : employees)
        list << QString::number(id);
    QPointer<ATTCF> grid = new ATTCF(this);
    grid->setWindowFlag(Qt::Window);
    grid->setAttribute(Qt::WA_DeleteOnClose);
    grid->setWindowTitle(QStringLiteral("Manual Update Salary"));
    grid->Add_Filter_Combo();
    grid->Refresh_ATT_grid(list.join(QLatin1Char(',')));
    grid->show();
    QCoreApplication::processEvents();
    // A step that throws leaves the grid open too.
    const IntakeResult r = step();
    const bool failed = r.saved.isEmpty() && !r.notes.isEmpty();
    if (grid && !failed)
        grid->Close_Form();
    return r;
}

void ATT1F::Command8_Click()
{
    if (!security::checkRight(QLatin1String(kAttendanceItem), security::Right::Edit))
        return;
    std::unique_ptr<MenuForm> made(FormRegistry::create(QStringLiteral("LEAVECF")));
    auto* grid = dynamic_cast<LEAVECF*>(made.get());
    if (!grid)
        return;
    {
        BusyPointer busy;
        grid->Form_Load_event_of_columnwiseupdate_Leave();
    }
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Manual Update Leave"));
    auto* l = new QVBoxLayout(&dialog);
    made->setParent(&dialog);
    l->addWidget(made.release());
    dialog.resize(1000, 600);
    services().runModal(dialog);
    Refresh_All_Grid();
}

void ATT1F::Edit_Item(qint64 employeeId)
{
    if (employeeId <= 0)
        return;
    m_lastName.clear();
    if (!Open_Month_Editor(this, employeeId, settlementMode(), monthLocked(), &services())) {
        // Nothing saved: the sheet stays as it was, on its row.
        SSFLEXGRID1->setFocus();
        return;
    }
    Refresh_All_Grid();
    if (const int r = m_sheet.rowOfEmployee(int(employeeId)); r >= 0)
        SSFLEXGRID1->setCurrentIndex(m_sheet.index(r, SalarySheetModel::Name));
}

void ATT1F::processEmployee(int employeeId)
{
    RoadRequest request;
    request.byName = true;
    request.picked = {employeeId};
    request.settlementMode = settlementMode();
    runRoad(request, false);
}

void ATT1F::selectEmployee(const QString& name)
{
    if (const int r = m_sheet.rowNamed(name); r >= 0)
        SSFLEXGRID1->setCurrentIndex(m_sheet.index(r, SalarySheetModel::Name));
}

bool ATT1F::Add_Into_ATT_Table()
{
    const int employee = MFIND_TEXT1->text().trimmed().toInt();
    if (employee <= 0)
        return false;
    if (m_sheet.hasRow(employee)) {
        if (!settlementMode())
            Messages::info(QStringLiteral("Record Already Exists..."));
        return false;
    }
    if (!settlementMode()
        && !Messages::question(QStringLiteral("Are You Sure To Add \n") + MFIND_TEXT->text() + QStringLiteral("\n In ")
                               + m_sheet.context().monthStart.toString(QStringLiteral("MMMM-yy")) + QStringLiteral(" Salary")))
        return false;
    const AddResult r = m_sheet.addEmployee(employee);
    if (r.outcome == AddOutcome::Refused)
        Messages::info(r.check.message);
    else if (r.outcome == AddOutcome::Exists && !settlementMode())
        Messages::info(QStringLiteral("Record Already Exists..."));
    return r.outcome == AddOutcome::Added;
}

void ATT1F::Command9_Click()
{
    // A failure ends the press in a plain box: the error number followed by its description.
    try {
        if (m_running || !security::checkRight(rightsItem(), security::Right::Add))
            return;
        // The transfer mark lives for one press.
        const QString mark = MTRANSFER->text();
        struct Restore {
            QLineEdit* box;
            QString text;
            ~Restore() { box->setText(text); }
        } restore{MTRANSFER, mark};

        const MonthCheck check = m_sheet.checkMonth();
        if (!check.ok()) {
            Messages::info(check.message);
            return;
        }
        const bool settlement = settlementMode();
        const bool transfer = mark.trimmed() == QLatin1String("1");
        MFIND_TEXT->clear();
        MFIND_TEXT1->clear();
        const OfferCondition offer = m_sheet.offer(transfer);
        Show_Employee_Help(MFIND_TEXT, MFIND_TEXT1, QString(), SqlFragment{offer.sql, offer.params});
        const int employee = MFIND_TEXT1->text().trimmed().toInt();
        const QString name = MFIND_TEXT->text();
        if (employee <= 0) {
            lblEmp_name->clear();
            return;
        }

        if (!settlement) {
            // Added or not (declined, or already there), the employee may be processed alone.
            Add_Into_ATT_Table();
            if (Messages::question(QStringLiteral("Do You Want To Process Salary of This Employee Only...")))
                processEmployee(employee);
            Refresh_All_Grid();
            selectEmployee(name);
            lblEmp_name->clear();
            return;
        }

        if (!Messages::question(QStringLiteral("Are You Sure To Create Full & Final A/c Settlement of ...") + name)) {
            lblEmp_name->clear();
            return;
        }
        if (m_sheet.assetsPending(employee)) {
            Messages::info(QStringLiteral("Some assets are pending against the selected employee.Can't create full and final A/C "
                                          "settlement for the selected employee."));
            lblEmp_name->clear();
            return;
        }
        const SettlementResult made = m_sheet.createSettlement(employee, transfer);
        if (made.outcome == SettlementOutcome::Refused || made.outcome == SettlementOutcome::MonthFiled) {
            Messages::info(made.message);
            lblEmp_name->clear();
            return;
        }
        if (made.outcome == SettlementOutcome::NoEmployee) {
            Messages::info(QStringLiteral("The selected employee no longer exists."));
            Refresh_All_Grid();
            return;
        }
        if (made.moved)
            MTRANSFER->setText(QStringLiteral("1"));
        processEmployee(employee);
        lblEmp_name->clear();
        Edit_Item(employee);
        Refresh_All_Grid();
        lblEmp_name->clear();
    } catch (const std::exception& e) {
        showPlainFailure(e, FailureLayout::NumberJoined);
    }
}

void ATT1F::cmdTransferFF_Click()
{
    MTRANSFER->setText(QStringLiteral("1"));
    Command9_Click();
    MTRANSFER->clear();
}

} // namespace zorv
