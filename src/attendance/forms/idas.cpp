/*
 * Lets the operator bring a day's punch sheet into the attendance data and then roll the month up,
 * with a grid that shows how far the days have got. The work itself is done in the attendance
 * functions; the form checks rights, asks for the workbook and turns results into messages. Both
 * actions take the same path: right check, work under a busy pointer, grid refresh, then messages.
 * The form keeps no data of its own, so the grid is read afresh from the session's payroll context
 * each time.
 */
#include "attendance/forms/idas.h"
#include "attendance/forms/attendanceformsupport.h"
#include "attendance/punchsheet.h"
#include "attendance/rollup.h"
#include "ui/gridhelpers.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "masters/forms/masterrights.h"
#include "payroll/leave/leaveledger.h"
#include "core/payrollcontextbuilder.h"
#include "platform/workbook/showworkbook.h"
#include "platform/workbook/workbookerror.h"
#include "security/forms/currentrights.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

IDAS::IDAS(QWidget* parent)
    : MenuForm(QStringLiteral("IDAS"), parent)
{
    setWindowTitle(QStringLiteral("Import Daily Attendance Status"));
    auto* layout = new QVBoxLayout(body());
    auto* frame = new QGroupBox(body());
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* fl = new QVBoxLayout(frame);
    FF = new QTableWidget(frame);
    FF->setObjectName(QStringLiteral("FF"));
    FF->setColumnCount(3);
    FF->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Weekly Off/Holiday"), QStringLiteral("Import Status")});
    FF->verticalHeader()->hide();
    FF->verticalHeader()->setDefaultSectionSize(20);
    FF->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Set_Grid_Widths_Twips(FF, {1500, 2500, 2500});
    fl->addWidget(FF);
    layout->addWidget(frame, 1);
    auto* buttons = new QHBoxLayout;
    Command7 = makeButton(body(), "Command7", QStringLiteral("&Import Daily Attendance"));
    Command2 = makeButton(body(), "Command2", QStringLiteral("&Update Attendance"));
    Command1 = makeButton(body(), "Command1", QStringLiteral("&Close"));
    buttons->addWidget(Command7);
    buttons->addWidget(Command2);
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    layout->addLayout(buttons);
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // A fixed border: the window is neither resized nor minimised or maximised.
    setFixedSize(520, 560);   // the status grid's three columns whole
}

// Both action buttons follow the one Edit right. Their handlers check it again through mayWrite,
// because they are public and can be called without the buttons.
void IDAS::Form_Load_Event()
{
    const bool may = security::userRights().has(attendanceRightsItem(), security::Right::Edit);
    Command7->setEnabled(may);
    Command2->setEnabled(may);
    Refresh_Import_Status_Grid();
}

// Fills one row for each day that importStatus returns; setItem deletes the item it replaces, so
// repeated refreshes don't pile items up. Exceptions end here, so a failed status read can't make
// a finished import or roll-up return false.
void IDAS::Refresh_Import_Status_Grid()
{
    try {
        const auto days = attendance::importStatus(session().payroll);
        FF->setRowCount(int(days.size()));
        for (int r = 0; r < int(days.size()); ++r) {
            const auto& d = days[size_t(r)];
            FF->setItem(r, 0, new QTableWidgetItem(d.date.toString(QStringLiteral("dd/MM/yyyy"))));
            FF->setItem(r, 1, new QTableWidgetItem(d.offOrHoliday));
            FF->setItem(r, 2, new QTableWidgetItem(d.status));
        }
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("Refresh_Import_Status_Grid"));
    }
}

// Returns true only when the sheet was imported. Invalid employee codes and other problems are
// reported after that point and leave the result true.
bool IDAS::Command7_Click()
{
    try {
        if (!mayWrite(attendanceRightsItem(), security::Right::Edit))
            return false;
        // Without the leave head of loss of pay there is nothing to import into: told before
        // a workbook is asked for.
        if (leave::LWP_Leave_Head_Id(session().payroll) == 0) {
            Messages::info(QStringLiteral("Please Go in Leave Master Create New Leave with Name ") + session().payroll.headLWP);
            return false;
        }
        const QString file = chooseAttendanceWorkbook(QStringLiteral("Import Daily Attendance"));
        if (file.isEmpty())
            return false;
        // Compares the last four characters without regard to case: "june.xls" gives ".XLS" and
        // passes, while "june.xlsx" gives "XLSX" and is refused.
        if (file.right(4).toUpper() != QLatin1String(".XLS")) {
            Messages::info(QStringLiteral("File Extension Should Only .XLS"));
            return false;
        }
        attendance::PunchImportResult r;
        {
            // The inner block ends the busy pointer's life before the message boxes below open;
            // the result is declared outside it to outlast it.
            BusyPointer busy;
            r = attendance::importPunchSheet(session().payroll, attendance::firstSheet(file));
        }
        // Refreshed before the status is tested, so the grid is current behind the message of a
        // refused import too.
        Refresh_Import_Status_Grid();
        if (r.status != attendance::PunchImportResult::Status::Imported) {
            Messages::info(r.message);
            return false;
        }
        if (!r.invalidCodes.empty()) {
            Messages::info(QStringLiteral("Some Invalid Employee Code Found....\nEmployee Name Marked in Red Colour"));
            workbook::showWorkbook(r.markedFile);
        }
        if (!r.problems.empty())
            Messages::info(attendance::problemText(r.problems));
        return true;
    } catch (const workbook::WorkbookError& e) {
        Messages::plain(e.text());
    } catch (const std::exception& e) {
        showPlainFailure(e);
    }
    return false;
}

// Returns true only for the status Updated. The result's own message is shown last whatever the
// status is, after one box for each invalid letter and a single box with all problems joined line
// by line.
bool IDAS::Command2_Click()
{
    try {
        if (!mayWrite(attendanceRightsItem(), security::Right::Edit))
            return false;
        attendance::RollUpResult r;
        {
            BusyPointer busy;
            r = attendance::rollUpMonth(session().payroll);
        }
        Refresh_Import_Status_Grid();
        for (const QString& letter : r.invalidLetters)
            Messages::info(letter);
        if (!r.problems.isEmpty())
            Messages::warning(r.problems.join(QLatin1Char('\n')));
        Messages::info(r.message);
        return r.status == attendance::RollUpResult::Status::Updated;
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("Command2_Click"));
    }
    return false;
}

void IDAS::Command1_Click()
{
    closeForm(this);
}

} // namespace zorv

#include "moc_idas.cpp"
