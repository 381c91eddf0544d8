/*
 * Runs the monthly attendance screen: two grids with the same employees and days, one for day
 * codes and one for overtime hours, both filled from m_reg. Choosing a month loads m_reg and
 * showGrids() draws it; edits return to it through dayEdited() and hoursEdited(). Saves and
 * exports read m_reg, not the cells, so a value still being typed has to be committed first. Grid
 * row r must stay the employee of m_reg.rows[r]. m_building is on while code fills cells, and the
 * edit handlers then do nothing.
 */
#include "attendance/forms/frmattend.h"
#include "attendance/forms/attendanceformsupport.h"
#include "ui/gridhelpers.h"
#include "ui/lookups.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "masters/forms/masterrights.h"
#include "core/payrollcontextbuilder.h"
#include "platform/paths/paths.h"
#include "platform/workbook/showworkbook.h"
#include "platform/workbook/workbookerror.h"
#include "security/forms/currentrights.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace zorv {

namespace {

// Columns are created once for the longest month; showGrids() hides those past the end of the
// loaded one.
constexpr int kDayColumns = 31;

const QColor kWeeklyOffColour(255, 192, 192);
const QColor kHolidayColour(192, 255, 192);

// Without a chosen month there is no first day to work from: the action fails like any other.
void requireMonth(const QComboBox* month)
{
    if (month->currentIndex() < 0)
        throw std::runtime_error("The month's first day cannot be formed: no month is chosen.");
}

} // namespace

frmAttend::frmAttend(QWidget* parent)
    : MenuForm(QStringLiteral("frmAttend"), parent)
{
    setWindowTitle(QStringLiteral("Attendance"));
    auto* layout = new QVBoxLayout(body());
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Month"), body()));
    cmbMONTH = new QComboBox(body());
    cmbMONTH->setObjectName(QStringLiteral("cmbMONTH"));
    for (int m = 1; m <= 12; ++m)
        cmbMONTH->addItem(QLocale::c().monthName(m));
    // No month is chosen until Form_Load_Event() picks the session's; until then requireMonth()
    // stops the saves, the export and the imports.
    cmbMONTH->setCurrentIndex(-1);
    top->addWidget(cmbMONTH);
    top->addSpacing(16);
    MFIND = new QLineEdit(body());
    MFIND->setObjectName(QStringLiteral("MFIND"));
    MFIND->setMaximumWidth(140);
    cmdFIND = makeButton(body(), "cmdFIND", QStringLiteral("&Find"));
    top->addWidget(MFIND);
    top->addWidget(cmdFIND);
    top->addStretch(1);
    lblEMP = new QLabel(body());
    lblEMP->setObjectName(QStringLiteral("lblEMP"));
    top->addWidget(lblEMP);
    layout->addLayout(top);

    auto* stack = new QStackedLayout;
    m_stack = stack;
    auto* frame1 = new QFrame(body());
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* f1 = new QVBoxLayout(frame1);
    f1->setContentsMargins(0, 0, 0, 0);
    vsAttend = new QTableWidget(frame1);
    vsAttend->setObjectName(QStringLiteral("vsAttend"));
    // vsAttend must already be assigned here, because setUpGrid() compares its argument with it to
    // decide which cells offer the day-code list.
    setUpGrid(vsAttend);
    f1->addWidget(vsAttend);
    Frame2 = new QFrame(body());
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* f2 = new QVBoxLayout(Frame2);
    f2->setContentsMargins(0, 0, 0, 0);
    VSOVERTIME = new QTableWidget(Frame2);
    VSOVERTIME->setObjectName(QStringLiteral("VSOVERTIME"));
    setUpGrid(VSOVERTIME);
    f2->addWidget(VSOVERTIME);
    auto* otButtons = new QHBoxLayout;
    vkCommand4 = makeButton(Frame2, "vkCommand4", QStringLiteral("&Import Hours From  Excel"));
    vkCommand2 = makeButton(Frame2, "vkCommand2", QStringLiteral("&Save"));
    vkCommand1 = makeButton(Frame2, "vkCommand1", QStringLiteral("&Close"));
    otButtons->addWidget(vkCommand4);
    otButtons->addStretch(1);
    otButtons->addWidget(vkCommand2);
    otButtons->addWidget(vkCommand1);
    f2->addLayout(otButtons);
    // The order of these two calls fixes the page numbers showOvertime() uses: 0 for the register,
    // 1 for the overtime frame.
    stack->addWidget(frame1);
    stack->addWidget(Frame2);
    layout->addLayout(stack, 1);

    auto* buttons = new QHBoxLayout;
    vkCommand3 = makeButton(body(), "vkCommand3", QStringLiteral("&Overtime"));
    cmdExporttoExcel = makeButton(body(), "cmdExporttoExcel", QStringLiteral("&Export to Excel"));
    cmdIMPORT_FROM_EXCEL = makeButton(body(), "cmdIMPORT_FROM_EXCEL", QStringLiteral("&Import From  Excel"));
    cmdSAVE = makeButton(body(), "cmdSAVE", QStringLiteral("&Save"));
    cmdCLOSE = makeButton(body(), "cmdCLOSE", QStringLiteral("&Close"));
    buttons->addWidget(vkCommand3);
    buttons->addWidget(cmdExporttoExcel);
    buttons->addWidget(cmdIMPORT_FROM_EXCEL);
    buttons->addStretch(1);
    buttons->addWidget(cmdSAVE);
    buttons->addWidget(cmdCLOSE);
    layout->addLayout(buttons);

    // activated comes only from the operator's choice, not from setCurrentIndex(), so
    // chooseMonth() can set the box without calling itself. The box counts from 0, months from 1.
    connect(cmbMONTH, &QComboBox::activated, this, [this](int i) { chooseMonth(i + 1); });
    connect(cmdSAVE, &QPushButton::clicked, this, [this] { cmdSAVE_Click(); });
    connect(cmdCLOSE, &QPushButton::clicked, this, [this] { closeForm(this); });
    connect(cmdFIND, &QPushButton::clicked, this, [this] { cmdFIND_Click(); });
    connect(cmdExporttoExcel, &QPushButton::clicked, this, [this] { Export_Attendance_To_Excel(); });
    connect(cmdIMPORT_FROM_EXCEL, &QPushButton::clicked, this, [this] { Import_Attendance_From_Excel(); });
    connect(vkCommand3, &QPushButton::clicked, this, [this] { showOvertime(true); });
    connect(vkCommand1, &QPushButton::clicked, this, [this] { showOvertime(false); });
    connect(vkCommand2, &QPushButton::clicked, this, [this] { Update_Overtime(); });
    connect(vkCommand4, &QPushButton::clicked, this, [this] { Import_OT_Hours_From_Excel(); });
    // itemChanged is raised by changes made in code as well as by typing, which is why the
    // handlers depend on m_building.
    connect(vsAttend, &QTableWidget::itemChanged, this, &frmAttend::dayEdited);
    connect(VSOVERTIME, &QTableWidget::itemChanged, this, &frmAttend::hoursEdited);
    resize(1160, 620);
}

void frmAttend::setUpGrid(QTableWidget* grid)
{
    grid->setColumnCount(kFirstDayColumn + kDayColumns);
    QStringList headers{QString(), QStringLiteral("S.No"), QStringLiteral("Emp Code"), QStringLiteral("Emp Name")};
    for (int d = 1; d <= kDayColumns; ++d)
        headers << QString::number(d);
    // This also creates the header items; showGrids() changes their text through
    // horizontalHeaderItem(), which gives null for a header never set. The four leading titles,
    // the four leading widths and the fixed cells in showGrids() must stay in step with
    // kFirstDayColumn.
    grid->setHorizontalHeaderLabels(headers);
    // The id hidden, "S.No" 500, "Emp Code" 1100, "Emp Name" 2400 and each day 500 twips.
    std::vector<int> twips{0, 500, 1100, 2400};
    twips.insert(twips.end(), size_t(kDayColumns), 500);
    Set_Grid_Widths_Twips(grid, twips);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A single click only selects; editing starts with a double click, the edit key or typing.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // A day cell of the register offers the day-code list; the overtime grid's cells take hours.
    if (grid == vsAttend)
        useCommittingEditor(grid, [this](const QModelIndex& index) {
            // The list is read from m_reg each time a cell is opened, so after another month is
            // loaded its codes are offered without installing the delegate again.
            return index.column() >= kFirstDayColumn ? m_reg.dayCodes : QStringList();
        });
    else
        useCommittingEditor(grid);
}

void frmAttend::Form_Load_Event()
{
    // A title that is already set is kept; the default goes only into an empty one.
    if (LTITLE && LTITLE->text().isEmpty())
        LTITLE->setText(QStringLiteral("Manual Update Attendance"));
    showOvertime(false);
    // Choosing the month also loads the register and fills both grids.
    chooseMonth(session().payroll.monthStart.month());
}

bool frmAttend::mayWriteNow()
{
    // Both saves ask this at the moment of writing, as the state of the buttons dates from the
    // last load.
    return mayWrite(attendanceRightsItem(), security::Right::Edit);
}

void frmAttend::chooseMonth(int month)
{
    // A number outside 1 to 12 changes neither the month box nor the grids.
    if (month < 1 || month > 12)
        return;
    m_building = true;
    cmbMONTH->setCurrentIndex(month - 1);
    m_building = false;
    Refresh_Attendance_Grid();
}

void frmAttend::Refresh_Attendance_Grid()
{
    const int month = cmbMONTH->currentIndex() + 1;
    if (month < 1)
        return;
    try {
        BusyPointer busy;
        // The loaded register replaces m_reg as a whole, so edits that were not saved are dropped,
        // also when the same month is picked again.
        m_reg = attendance::loadRegister(session().payroll, month);
        showGrids();
        const bool may = security::userRights().has(attendanceRightsItem(), security::Right::Edit);
        // The register's Save needs the right and a month the register allows to be saved; the
        // overtime Save below depends on the right alone.
        cmdSAVE->setEnabled(may && m_reg.saveAllowed);
        vkCommand2->setEnabled(may);
    } catch (const std::exception& e) {
        showPlainFailure(e, FailureLayout::NumberThenDescription);
    }
}

void frmAttend::showGrids()
{
    // Each setItem() below raises itemChanged. Without the flag, filling the grid would run
    // dayEdited() for every day cell and could ask the apply-to-all question during a load.
    m_building = true;
    const int n = m_reg.days();
    for (QTableWidget* grid : {vsAttend, VSOVERTIME}) {
        // Going through zero rows removes the old items with their colours, so nothing of the
        // previous month remains.
        grid->setRowCount(0);
        grid->setRowCount(int(m_reg.rows.size()));
        for (int c = 0; c < kDayColumns; ++c) {
            // With 30 days, n is 30 and only the column with c = 30 is hidden. The title comes
            // from the column's date, not from its position.
            grid->setColumnHidden(kFirstDayColumn + c, c >= n);
            if (c < n)
                grid->horizontalHeaderItem(kFirstDayColumn + c)->setText(QString::number(m_reg.dateOf(c).day()));
        }
    }
    for (int r = 0; r < int(m_reg.rows.size()); ++r) {
        const attendance::RegisterRow& row = m_reg.rows[size_t(r)];
        for (QTableWidget* grid : {vsAttend, VSOVERTIME}) {
            // The employee id goes into the first, zero-width column and the serial number is the
            // row plus one. These cells lose their editable flag, so only day cells can be typed
            // in.
            const QStringList fixed{QString::number(row.empId), QString::number(r + 1), row.code, row.name};
            for (int c = 0; c < kFirstDayColumn; ++c) {
                auto* item = new QTableWidgetItem(fixed[c]);
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                grid->setItem(r, c, item);
            }
            for (int k = 0; k < n; ++k) {
                auto* item = new QTableWidgetItem(grid == vsAttend ? row.codes[size_t(k)] : row.hours[size_t(k)]);
                item->setTextAlignment(Qt::AlignCenter);
                // The marks colour both grids, so weekly offs and holidays also stand out where
                // hours are entered.
                if (row.marks[size_t(k)] == attendance::DayMark::WeeklyOff)
                    item->setBackground(kWeeklyOffColour);
                else if (row.marks[size_t(k)] == attendance::DayMark::Holiday)
                    item->setBackground(kHolidayColour);
                grid->setItem(r, kFirstDayColumn + k, item);
            }
        }
    }
    if (!m_reg.rows.empty())
        vsAttend->setCurrentCell(0, kFirstDayColumn);
    m_building = false;
}

// Turns a changed cell into its place in m_reg: the column kFirstDayColumn + 4 is day index 4, the
// fifth day. False means the change is not an operator's edit of a loaded day, and the outputs
// must then not be used.
bool frmAttend::dayOf(const QTableWidgetItem* item, size_t* row, int* day) const
{
    if (m_building || item->column() < kFirstDayColumn)
        return false;
    *day = item->column() - kFirstDayColumn;
    *row = size_t(item->row());
    return *row < m_reg.rows.size() && *day < m_reg.days();
}

void frmAttend::dayEdited(QTableWidgetItem* item)
{
    size_t r = 0;
    int k = 0;
    if (!dayOf(item, &r, &k))
        return;
    // Codes are kept trimmed and in upper case, so " p" is stored as P.
    const QString text = item->text().trimmed().toUpper();
    m_reg.rows[r].codes[size_t(k)] = text;
    if (text != item->text()) {
        // Putting the tidied text back raises itemChanged again; the flag keeps that second call
        // from doing anything.
        m_building = true;
        item->setText(text);
        m_building = false;
    }
    // A weekly-off or holiday code new to the day may go to everybody.
    const bool offCode = !text.isEmpty()
                         && (text == m_reg.weeklyOffCode.toUpper() || text == m_reg.holidayCode.toUpper());
    if (!offCode)
        return;
    // If another employee already has this code on the day, it is not new there, and the edit
    // stays with the one cell. Stored codes are compared in upper case, as loaded ones may be
    // written otherwise.
    for (size_t i = 0; i < m_reg.rows.size(); ++i)
        if (i != r && m_reg.rows[i].codes[size_t(k)].toUpper() == text)
            return;
    if (!Messages::question(QStringLiteral("Do you want to apply this Head to all the employees in the list\nfor the selected date.")))
        return;
    m_building = true;
    // A Yes overwrites the day for every employee in the list, including those who had a different
    // code.
    for (size_t i = 0; i < m_reg.rows.size(); ++i) {
        m_reg.rows[i].codes[size_t(k)] = text;
        vsAttend->item(int(i), item->column())->setText(text);
    }
    m_building = false;
}

// Unlike dayEdited(), this never writes to the cell, so it needs no m_building guard of its own.
void frmAttend::hoursEdited(QTableWidgetItem* item)
{
    size_t r = 0;
    int k = 0;
    if (!dayOf(item, &r, &k))
        return;
    // Kept as typed; the saves refuse a cell that is no number of hours, naming it.
    m_reg.rows[r].hours[size_t(k)] = item->text().trimmed();
}

bool frmAttend::cmdSAVE_Click()
{
    try {
        // Both grids are committed because m_reg carries codes and hours together into the save.
        // Committing a day code can bring up the apply-to-all question before the save goes on.
        commitOpenEditor(vsAttend);
        commitOpenEditor(VSOVERTIME);
        requireMonth(cmbMONTH);
        // The month and the rights are settled before anything is written; a missing right ends
        // the save with false.
        if (!mayWriteNow())
            return false;
        attendance::RegisterSaveResult r;
        {
            // The inner block ends the busy pointer before any of the messages below is shown.
            BusyPointer busy;
            // Each employee is named in lblEMP while his days are written; the label is cleared after.
            r = attendance::saveRegister(session().payroll, m_reg, [this](int row, const attendance::RegisterRow& employee) {
                lblEMP->setText(attendance::registerProgressText(row, employee));
                // Lets the label repaint during the long save. User input is held back, so nobody
                // can edit m_reg or press Save again while it is being written.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
            lblEMP->clear();
        }
        // A register that was not saved shows its reason and stops here, so the overtime result is
        // looked at only after a successful save.
        if (r.status != attendance::RegisterSaveResult::Status::Saved) {
            Messages::info(r.message);
            return false;
        }
        // The register can be saved while its overtime is not. The operator is told, but the
        // result stays true, because it speaks for the register.
        if (r.overtime.status != attendance::OvertimeSaveResult::Status::Saved)
            Messages::info(r.overtime.message);
        if (!r.problems.isEmpty())
            Messages::warning(r.problems.join(QLatin1Char('\n')));
        Messages::info(r.message);
        return true;
    } catch (const std::exception& e) {
        showPlainFailure(e, FailureLayout::NumberThenDescription);
        return false;
    }
}

bool frmAttend::Update_Overtime()
{
    try {
        // Only the hours grid is committed, since this save is for the overtime alone.
        commitOpenEditor(VSOVERTIME);
        requireMonth(cmbMONTH);
        if (!mayWriteNow())
            return false;
        const attendance::RegisterSaveResult r = attendance::saveOvertimeOnly(session().payroll, m_reg);
        if (!r.problems.isEmpty())
            Messages::warning(r.problems.join(QLatin1Char('\n')));
        Messages::info(r.message);
        // True needs both the overall and the overtime status to be Saved, which is stricter than
        // cmdSAVE_Click().
        return r.status == attendance::RegisterSaveResult::Status::Saved
               && r.overtime.status == attendance::OvertimeSaveResult::Status::Saved;
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("vkCommand2_Click"));
        return false;
    }
}

bool frmAttend::Export_Attendance_To_Excel()
{
    try {
        requireMonth(cmbMONTH);
        // The sheet is written from m_reg, so it shows the codes as they stand on the screen,
        // including edits not yet saved.
        commitOpenEditor(vsAttend);
        BusyPointer busy;
        // The folder must end with a separator, as the name is appended directly. The date and
        // time down to the second give each export its own name unless two fall in the same
        // second.
        m_lastExport = paths::userOutputFolder(session().userName()) + QStringLiteral("WKATTEND")
                       + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyHHmmss")) + QStringLiteral(".XLS");
        attendance::exportRegister(session().payroll, m_reg, attendance::RegisterSheet::DayCodes, m_lastExport, session().companyAddress);
        // The file already exists at this point. When it cannot be shown, the operator is given
        // its path, and the export still counts as done.
        if (!workbook::showWorkbook(m_lastExport))
            Messages::info(QStringLiteral("Attendance written to ") + QDir::toNativeSeparators(m_lastExport));
        return true;
    } catch (const std::exception& e) {
        showPlainFailure(e, FailureLayout::DescriptionThenNumber);
        return false;
    }
}

bool frmAttend::importSheet(attendance::RegisterSheet kind, const QString& question)
{
    try {
        requireMonth(cmbMONTH);
        // Only a name whose last four characters are ".XLS", in any case, is taken.
        const QString file = chooseAttendanceWorkbook(question);
        if (file.isEmpty())
            return false;
        // "reg.xls" passes, while the last four characters of "reg.xlsx" are "XLSX" without the
        // dot, so it is refused.
        if (file.right(4).toUpper() != QLatin1String(".XLS")) {
            Messages::info(QStringLiteral("File Should Contains .XLS Extension...."));
            return false;
        }
        // The workbook is opened, asked about and read into the grid under the hourglass.
        attendance::RegisterImportResult r;
        {
            BusyPointer busy;
            // The file is opened before the question, so a workbook that cannot be read fails
            // without the operator being asked. Answering No leaves m_reg as it was.
            const workbook::Sheet sheet = attendance::firstSheet(file);
            if (!Messages::question(question))
                return false;
            // The values go into m_reg and the grids are redrawn from it; this function calls no
            // save, so storing them takes a separate Save.
            r = attendance::importRegister(m_reg, kind, sheet);
            showGrids();
            // The day codes' workbook is shown once read; the hours' workbook is not.
            if (kind == attendance::RegisterSheet::DayCodes)
                workbook::showWorkbook(file);
        }
        // The rows left out are named.
        if (!r.problems.empty())
            Messages::info(attendance::problemText(r.problems));
        return true;
    } catch (const std::exception& e) {
        // The workbook that cannot be read included.
        showPlainFailure(e, FailureLayout::DescriptionThenNumber);
    }
    return false;
}

bool frmAttend::Import_Attendance_From_Excel()
{
    // An open cell is committed first, because showGrids() rebuilds the rows and the editor would
    // go with them.
    commitOpenEditor(vsAttend);
    return importSheet(attendance::RegisterSheet::DayCodes, QStringLiteral("Are You Sure To Import Attendance..."));
}

bool frmAttend::Import_OT_Hours_From_Excel()
{
    // The typed hours reach m_reg before the sheet is read, so where both concern the same cell,
    // the import comes last.
    commitOpenEditor(VSOVERTIME);
    return importSheet(attendance::RegisterSheet::OvertimeHours, QStringLiteral("Are You Sure To Import OT Hours..."));
}

void frmAttend::cmdFIND_Click()
{
    // Emptied first, so that a look-up closed without a choice leaves no earlier code to search
    // for.
    MFIND->clear();
    Func_Help_Double_Column(QStringLiteral("EMP_CODE"), QStringLiteral("EMP_NAME"), QStringLiteral("EMP"), QString(), {}, MFIND,
                            QStringLiteral("Employee Name"));
    const QString code = MFIND->text().trimmed();
    if (code.isEmpty())
        return;
    // The look-up offers the whole EMP table, so the chosen employee may not be in this month's
    // register; the selection then stays where it is.
    const int row = m_reg.rowOfCode(code);
    if (row < 0)
        return;
    // Both grids list the employees in the same order, so one row number serves whichever page is
    // showing. Column 3 is the employee's name.
    QTableWidget* grid = Frame2->isVisible() ? VSOVERTIME : vsAttend;
    grid->setCurrentCell(row, 3);
    grid->scrollToItem(grid->item(row, 3));
    grid->setFocus();
}

void frmAttend::showOvertime(bool show)
{
    // Page 1 is the overtime frame. cmdFIND_Click() tells from the frame's visibility which grid
    // to move in, so it follows this switch.
    m_stack->setCurrentIndex(show ? 1 : 0);
    // The frame has its own Save and Close.
    for (QPushButton* b : {vkCommand3, cmdExporttoExcel, cmdIMPORT_FROM_EXCEL, cmdSAVE, cmdCLOSE})
        b->setVisible(!show);
}

} // namespace zorv

#include "moc_frmattend.cpp"
