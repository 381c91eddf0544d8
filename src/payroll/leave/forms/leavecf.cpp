#include "payroll/leave/forms/leavecf.h"
#include "foundation/context/typednumber.h"
#include "ui/gridhelpers.h"
#include "core/logincontext.h"
#include "ui/formguard.h"
#include "ui/lookups.h"
#include "ui/widgethelpers.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "core/payrollcontextbuilder.h"
#include "payroll/leave/forms/leaveformsupport.h"
#include "payroll/leave/forms/prvlwpdialog.h"
#include "payroll/leave/leaveimports.h"
#include "payroll/leave/leaveledger.h"
#include "payroll/leave/timeoffice.h"
#include "masters/forms/masterrights.h"
#include "security/forms/currentrights.h"
#include "security/userrights.h"
#include "foundation/context/settingnumbers.h"
#include "platform/workbook/showworkbook.h"
#include "platform/workbook/workbookreader.h"

#include <QApplication>
#include <QFont>
#include <cmath>
#include <stdexcept>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

namespace {

constexpr int kRowsShown = 24;

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter belongs to the grid: no button is pressed by it, also inside the salary sheet's dialog.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

LEAVECF::LEAVECF(QWidget* parent)
    : MenuForm(QStringLiteral("LEAVECF"), parent)
{
    auto* layout = new QVBoxLayout(body());
    Label2 = new QLabel(QStringLiteral("Press F10 for assigning previous LWP"), body());
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(Label2);

    auto* top = new QHBoxLayout;
    MFIND_TEXT = new QLineEdit(body());
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    Command4 = makeButton(body(), "Command4", "&Find");
    Command5 = makeButton(body(), "Command5", "Add Filter");
    MFIND_TEXT->setMaximumWidth(280);
    top->addWidget(MFIND_TEXT, 1);
    top->addWidget(Command4);
    top->addStretch(1);
    top->addWidget(Command5);
    layout->addLayout(top);

    filterPanel = new QFrame(body());
    filterPanel->setObjectName(QStringLiteral("filterPanel"));
    filterPanel->setFrameShape(QFrame::StyledPanel);
    auto* f = new QHBoxLayout(filterPanel);
    MFILTER_BY = new QComboBox(filterPanel);
    MFILTER_BY->setObjectName(QStringLiteral("MFILTER_BY"));
    MOPERATOR = new QComboBox(filterPanel);
    MOPERATOR->setObjectName(QStringLiteral("MOPERATOR"));
    MQTY = new QLineEdit(filterPanel);
    MQTY->setObjectName(QStringLiteral("MQTY"));
    MQTY->setMaximumWidth(60);
    CALL_EMP_NAME = new QCheckBox(QStringLiteral("Select Employees"), filterPanel);
    CALL_EMP_NAME->setObjectName(QStringLiteral("CALL_EMP_NAME"));
    MALL_EMP_NAME = new QLineEdit(filterPanel);
    MALL_EMP_NAME->setObjectName(QStringLiteral("MALL_EMP_NAME"));
    MALL_EMP_NAME->setReadOnly(true);
    Command6 = makeButton(filterPanel, "Command6", "&Refresh");
    f->addWidget(new QLabel(QStringLiteral("Filter By"), filterPanel));
    f->addWidget(MFILTER_BY);
    f->addWidget(MOPERATOR);
    f->addWidget(MQTY);
    f->addWidget(CALL_EMP_NAME);
    f->addWidget(MALL_EMP_NAME, 1);
    f->addWidget(Command6);
    filterPanel->hide();
    layout->addWidget(filterPanel);

    ATT_GRID = new QTableWidget(body());
    ATT_GRID->setObjectName(QStringLiteral("ATT_GRID"));
    ATT_GRID->verticalHeader()->hide();
    ATT_GRID->verticalHeader()->setDefaultSectionSize(22);
    // The caption row is 500 twips high; a caption longer than its column wraps.
    ATT_GRID->horizontalHeader()->setFixedHeight(px(500));
    // Column 2 may be as narrow as a pixel.
    ATT_GRID->horizontalHeader()->setMinimumSectionSize(1);
    ATT_GRID->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter | Qt::Alignment(Qt::TextWordWrap));
    ATT_GRID->setSelectionMode(QAbstractItemView::SingleSelection);
    ATT_GRID->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    ATT_GRID->installEventFilter(this);
    // Enter and the arrows write the cell and move within the present days and the leave heads;
    // a value the checks refuse keeps the cursor on its cell.
    Use_Grid_Edit_Move(ATT_GRID, {[this] { return editLimits(); },
                                  [this](QWidget*, int) {
                                      m_entryRefused = false;
                                      return true;
                                  },
                                  [this] { return !m_entryRefused; },
                                  {}});
    layout->addWidget(ATT_GRID, 1);

    lblEmp_name = new QLabel(body());
    lblEmp_name->setObjectName(QStringLiteral("lblEmp_name"));
    layout->addWidget(lblEmp_name);

    auto* buttons = new QHBoxLayout;
    Command1 = makeButton(body(), "Command1", "&Save");
    Command3 = makeButton(body(), "Command3", "Export to Excel");
    Command8 = makeButton(body(), "Command8", "Import From Excel");
    CMDIMPORTLEAVE = makeButton(body(), "CMDIMPORTLEAVE", "Import Leave From Daily Attendance");
    Command2 = makeButton(body(), "Command2", "&Close");
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addWidget(Command8);
    buttons->addWidget(CMDIMPORTLEAVE);
    buttons->addStretch();
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    resize(1000, 620);

    connect(ATT_GRID, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_building)
            guarded([&] { cellEdited(item); });
    });
    connect(Command1, &QPushButton::clicked, this, [this] {
        if (Save_Records())
            Close_Form();
    });
    connect(Command2, &QPushButton::clicked, this, [this] { Close_Form(); });
    connect(Command3, &QPushButton::clicked, this, [this] { guarded([this] { Export_To_Excel(); }); });
    connect(Command4, &QPushButton::clicked, this, [this] {
        guarded([this] {
            Show_Employee_Help(MFIND_TEXT, MFIND_TEXT, QString(), session().userLocationFilter);
            findByName();
        });
    });
    connect(Command5, &QPushButton::clicked, this, [this] { guarded([this] { toggleFilter(); }); });
    connect(Command6, &QPushButton::clicked, this, [this] { guarded([this] { applyFilter(); }); });
    connect(CALL_EMP_NAME, &QCheckBox::clicked, this, [this] { guarded([this] { chooseNames(); }); });
    connect(Command8, &QPushButton::clicked, this, [this] { guarded([this] { Import_From_Excel(); }, FailureLayout::Description); });
    connect(CMDIMPORTLEAVE, &QPushButton::clicked, this, [this] { guarded([this] { Import_Leave(); }); });
}

LEAVECF::~LEAVECF() = default;

bool LEAVECF::guarded(const std::function<void()>& body, FailureLayout layout)
{
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        m_building = false;
        showPlainFailure(e, layout);
        return false;
    }
}

void LEAVECF::Form_Load_event_of_columnwiseupdate_Leave()
{
    if (LTITLE)
        LTITLE->setText(QStringLiteral("Leave For The Month of : ") + QLocale(QLocale::English).toString(session().monthStart(), QStringLiteral("MMMM-yy")));
    const payroll::PayrollContext p = session().payroll;
    CMDIMPORTLEAVE->setVisible(p.settings.isY(Setting::DailyAttendanceRequiredYN) || leave::timeOfficeConfigured());
    lblEmp_name->clear();
    // What the user may not do is not offered; the save and the import check the right again.
    const bool may = security::userRights().has(leaveMonthRightsItem(), security::Right::Edit);
    Command1->setEnabled(may);
    Command8->setEnabled(may);
    CMDIMPORTLEAVE->setEnabled(may);
    guarded([this] {
        Add_Filter_Combo();
        Refresh_ATT_grid();
    });
}

void LEAVECF::Add_Filter_Combo()
{
    // Both lists hold their entries only; nothing is chosen until the operator picks.
    MFILTER_BY->clear();
    MFILTER_BY->addItems(leave::filterChoices(session().payroll));
    MFILTER_BY->setCurrentIndex(-1);
    MOPERATOR->clear();
    MOPERATOR->addItems({QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("="), QStringLiteral("<>")});
    MOPERATOR->setCurrentIndex(-1);
}

leave::GridFilter LEAVECF::currentFilter() const
{
    leave::GridFilter f;
    f.names = m_names;
    if (!filterPanel->isHidden()) {
        f.filterBy = MFILTER_BY->currentText();
        f.op = MOPERATOR->currentText();
        f.value = payroll::typedNumber(MQTY->text());
    }
    return f;
}

void LEAVECF::Refresh_ATT_grid()
{
    m_grid = leave::loadMonthlyGrid(session().payroll, currentFilter());
    showGrid();
    // Told when the month has nobody to show; a filter that hides every row is not.
    if (m_grid.selected == 0)
        Messages::info(QStringLiteral("Record Not Found..."));
}

void LEAVECF::showGrid()
{
    m_building = true;
    const int heads = int(m_grid.heads.size());
    const int columns = heads + 6;
    ATT_GRID->clear();
    ATT_GRID->setColumnCount(columns);
    ATT_GRID->setRowCount(std::max(int(m_grid.rows.size()), kRowsShown - 1) + 1);
    QStringList captions{QStringLiteral("Sno"), QStringLiteral("Emp. Name"), QStringLiteral("Total Leave ByAttendance"),
                         QStringLiteral("Total Leave Allocated"), QStringLiteral("Present Days")};
    for (const leave::GridHead& h : m_grid.heads)
        captions << h.name;
    captions << QString();
    ATT_GRID->setHorizontalHeaderLabels(captions);
    // Widths in twips: column 2 is 10 twips wide (a pixel, still exported) unless the daily
    // register feeds it; "Total Leave Allocated" keeps the grid's default width.
    ATT_GRID->setColumnWidth(0, px(400));
    ATT_GRID->setColumnWidth(1, px(2800));
    ATT_GRID->setColumnWidth(2, m_grid.attendanceShown ? px(1000) : 1);
    ATT_GRID->setColumnWidth(3, ATT_GRID->horizontalHeader()->defaultSectionSize());
    ATT_GRID->setColumnWidth(4, px(400));
    // The heads share 5500 twips, each taken to the nearest twip (a half to the even one).
    const int headWidth = heads > 0 ? px(int(std::nearbyint(5500.0 / heads))) : 0;
    for (int h = 0; h < heads; ++h) {
        ATT_GRID->setColumnWidth(columnOfHead(h), headWidth);
        QFont small = ATT_GRID->horizontalHeaderItem(columnOfHead(h))->font();
        small.setPointSize(7);
        ATT_GRID->horizontalHeaderItem(columnOfHead(h))->setFont(small);
    }
    ATT_GRID->setColumnWidth(columns - 1, 0);
    ATT_GRID->setColumnHidden(columns - 1, true);
    for (int r = 0; r < ATT_GRID->rowCount(); ++r)
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem;
            if (r >= int(m_grid.rows.size()) || c < 4 || c == columns - 1)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            ATT_GRID->setItem(r, c, item);
        }
    for (int r = 0; r < int(m_grid.rows.size()); ++r)
        showRow(r);
    m_building = false;
    if (!m_grid.rows.empty() && heads > 0)
        ATT_GRID->setCurrentCell(0, kFirstHeadColumn);
}

void LEAVECF::showRow(int r)
{
    const bool was = m_building;
    m_building = true;
    const leave::GridRow& row = m_grid.rows[size_t(r)];
    const int columns = ATT_GRID->columnCount();
    ATT_GRID->item(r, 0)->setText(QStringLiteral("%1").arg(r + 1, 2, 10, QLatin1Char('0')));
    ATT_GRID->item(r, 1)->setText(row.caption());
    ATT_GRID->item(r, 2)->setText(row.absentByAttendance ? leave::numberText(*row.absentByAttendance) : QString());
    // Column 3 is written by a head's entry only, not by present days or an import's cells.
    ATT_GRID->item(r, 3)->setText(leave::numberText(row.allocated));
    ATT_GRID->item(r, 4)->setText(leave::numberText(row.presentDays));
    for (int h = 0; h < int(m_grid.heads.size()); ++h)
        ATT_GRID->item(r, columnOfHead(h))->setText(row.values[size_t(h)] ? leave::numberText(*row.values[size_t(h)]) : QString());
    ATT_GRID->item(r, columns - 1)->setText(QString::number(row.empId));
    m_building = was;
}

void LEAVECF::cellEdited(QTableWidgetItem* item)
{
    const int r = item->row();
    const int c = item->column();
    if (r < 0 || r >= int(m_grid.rows.size()) || c < 4 || c >= columnOfHead(int(m_grid.heads.size())))
        return;
    const QString text = item->text().trimmed();
    // The number the cell's text begins with; a figure beyond the amount limit is refused naming
    // the column, and the cell shows again what the row holds.
    const QString caption = ATT_GRID->horizontalHeaderItem(c)->text().replace(QLatin1Char('\n'), QLatin1Char(' '));
    const payroll::TypedNumber typed = payroll::typedNumber(text, caption);
    if (!typed.ok) {
        showRow(r);
        m_entryRefused = true;
        Messages::info(typed.error);
        ATT_GRID->setCurrentCell(r, c);
        return;
    }
    leave::EntryResult result;
    if (c == 4) {
        // Present days cleared are 0: the loss of pay becomes the days in service.
        result = leave::enterPresentDays(m_grid, r, typed.number);
    } else {
        const bool attendanceCheck = session().setting(Setting::DailyAttendanceRequiredYN) == QLatin1String("Y");
        const std::optional<double> value = text.isEmpty() ? std::nullopt : std::optional<double>(typed.number);
        result = leave::enterHeadValue(m_grid, r, c - kFirstHeadColumn, value, attendanceCheck);
    }
    // The cell keeps what was typed whatever the checks say; a check that fails is told and the
    // cursor stays on the cell.
    showRow(r);
    m_entryRefused = !result.ok();
    for (const QString& m : leave::entryMessages(result, m_grid))
        Messages::info(m);
    if (!result.ok())
        ATT_GRID->setCurrentCell(r, c);
}

bool LEAVECF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ATT_GRID && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            QTableWidgetItem* item = ATT_GRID->currentItem();
            if (item && (item->flags() & Qt::ItemIsEditable) && item->column() != 4)
                item->setText(QString());
            return true;
        }
        if (key == Qt::Key_F10 || key == Qt::Key_F11) {
            guarded([&] {
                openPreviousLwp(key == Qt::Key_F10 ? leave::PrvKind::CurrentYear : leave::PrvKind::PreviousYear);
            });
            return true;
        }
    }
    return MenuForm::eventFilter(watched, event);
}

GridEditLimits LEAVECF::editLimits() const
{
    return {4, columnOfHead(int(m_grid.heads.size())) - 1, 1};
}

void LEAVECF::moveOn()
{
    Grid_Edit_Move(Qt::Key_Return, ATT_GRID, editLimits());
}

void LEAVECF::openPreviousLwp(leave::PrvKind kind)
{
    const int r = ATT_GRID->currentRow();
    const int c = ATT_GRID->currentColumn();
    if (r < 0 || r >= int(m_grid.rows.size()) || c < 4 || c >= columnOfHead(int(m_grid.heads.size())))
        return;
    if (!Messages::question(QStringLiteral("Do you want to assign previous LWP..."), QString(), true))
        return;
    const leave::GridRow& row = m_grid.rows[size_t(r)];
    // The caption as the column is named, not as its header is broken over lines.
    const QString caption = ATT_GRID->horizontalHeaderItem(c)->text().replace(QLatin1Char('\n'), QLatin1Char(' '));
    const double factor = c >= kFirstHeadColumn ? m_grid.heads[size_t(c - kFirstHeadColumn)].payFactor : 0;
    PrvLwpDialog dialog(kind, this);
    dialog.setEmployee(row.empId, row.name, caption, factor, payroll::typedNumber(ATT_GRID->item(r, c)->text()));
    dialog.Form_Load_Event();
    runLeaveDialog(dialog);
    // Once the dialog is closed the key goes on as Enter.
    moveOn();
}

void LEAVECF::toggleFilter()
{
    if (Command5->text() == QLatin1String("Add Filter")) {
        filterPanel->show();
        Command5->setText(QStringLiteral("Remove Filter"));
    } else {
        filterPanel->hide();
        Command5->setText(QStringLiteral("Add Filter"));
        Refresh_ATT_grid();
    }
}

void LEAVECF::applyFilter()
{
    if (!MFILTER_BY->currentText().isEmpty()) {
        if (!leave::filterOperatorValid(MOPERATOR->currentText())) {
            MOPERATOR->setFocus();
            Messages::info(QStringLiteral("Please Select Filter Operator"));
            return;
        }
        if (MQTY->text().trimmed().isEmpty()) {
            MQTY->setFocus();
            Messages::info(QStringLiteral("Please Enter Filter By Value"));
            return;
        }
    }
    Refresh_ATT_grid();
}

void LEAVECF::chooseNames()
{
    // Employees of the user's locations not settled before the month's cycle began.
    QString sql = QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID > 0 AND (EMP.ACSET_DATE IS NULL OR EMP.ACSET_DATE >= ?)");
    db::Params params{db::dateParam(leave::monthCycle(session().payroll).start)};
    session().userLocationFilter.appendTo(sql, params);
    sql += QStringLiteral(" ORDER BY EMP_NAME");
    Show_Select_Items(MALL_EMP_NAME, CALL_EMP_NAME, SqlFragment{sql, params});
    m_names.clear();
    for (QString n : MALL_EMP_NAME->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        n = n.trimmed();
        if (n.startsWith(QLatin1Char('\'')) && n.endsWith(QLatin1Char('\'')) && n.size() >= 2)
            n = n.mid(1, n.size() - 2);
        m_names << n;
    }
}

void LEAVECF::findByName()
{
    const QVariant code = session().payroll.db.scalar(QStringLiteral("SELECT EMP_CODE FROM EMP WHERE EMP_NAME = ?"), {MFIND_TEXT->text()});
    if (!code.isValid()) {
        Messages::info(QStringLiteral("Record not found..."));
        return;
    }
    // The box then holds the name as the grid shows it: name and code.
    MFIND_TEXT->setText(MFIND_TEXT->text() + QStringLiteral(" (") + code.toString() + QLatin1Char(')'));
    Find_Text_For_Name(MFIND_TEXT->text());
}

void LEAVECF::Find_Text_For_Name(const QString& name)
{
    // Rows are matched by their name cell (name and code), trimmed and in any case; the first
    // row's name when none is given. Nothing matched leaves the first row current.
    if (m_grid.rows.empty())
        return;
    const QString wanted = (name.trimmed().isEmpty() ? m_grid.rows.front().caption() : name).trimmed();
    ATT_GRID->setFocus();
    int found = 0;
    for (int r = 0; r < int(m_grid.rows.size()); ++r)
        if (m_grid.rows[size_t(r)].caption().trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            found = r;
            break;
        }
    ATT_GRID->setCurrentCell(found, 4);
}

bool LEAVECF::Save_Records()
{
    bool saved = false;
    guarded([&] {
        if (!mayWrite(leaveMonthRightsItem(), security::Right::Edit))
            return;
        // The form and its Save button stay disabled while the month is written; whatever
        // ends the save gives them back.
        struct Restore {
            QWidget* form;
            QPushButton* button;
            bool enabled;
            ~Restore()
            {
                form->setEnabled(true);
                button->setEnabled(enabled);
            }
        } restore{this, Command1, Command1->isEnabled()};
        setEnabled(false);
        Command1->setEnabled(false);
        // The recompute names each employee in the progress label as it goes; the label is
        // repainted at once, no other event being taken while the month is written.
        QHash<int, const leave::GridRow*> rowOf;
        for (const leave::GridRow& row : m_grid.rows)
            rowOf.insert(int(row.empId), &row);
        const leave::GridSaveResult r = [&] {
            BusyPointer busy;
            return leave::saveMonthlyGrid(session().payroll, m_grid, [&](int done, int, int id) {
                const leave::GridRow* row = rowOf.value(id);
                lblEmp_name->setText(QStringLiteral("%1. - %2: %3").arg(done).arg(row ? row->code : QString(), row ? row->name : QString()));
                lblEmp_name->repaint();
            });
        }();
        using S = leave::GridSaveResult::Status;
        switch (r.status) {
        case S::MonthLocked:
            Messages::info(QStringLiteral("Month is locked..."));
            return;
        case S::MonthRefused:
            Messages::info(r.message);
            return;
        case S::LocationRefused:
            Messages::info(QStringLiteral("You are not allowed to work on this employee's location..."));
            return;
        case S::NothingToSave:
            return;
        case S::Saved:
            break;
        }
        if (!r.problems.isEmpty())
            Messages::info(r.problems.join(QLatin1Char('\n')));
        saved = true;
    });
    return saved;
}

void LEAVECF::Close_Form()
{
    // Opened inside the salary sheet's dialog, the grid closes that dialog with it.
    if (auto* dialog = qobject_cast<QDialog*>(window()); dialog && dialog != static_cast<QWidget*>(this)) {
        hide();
        dialog->done(QDialog::Accepted);
        return;
    }
    unload();
}

void LEAVECF::Export_To_Excel()
{
    const payroll::PayrollContext p = session().payroll;
    const QString file = leave::monthlyLeaveExportFile(session().userName(), p.monthStart);
    try {
        BusyPointer busy;
        Export_Grid_To_Excel(ATT_GRID, LTITLE ? LTITLE->text() : QString(), file);
    } catch (const std::exception& e) {
        // A workbook that cannot be written is told in a plain box, its description alone.
        showPlainFailure(e);
        return;
    }
    // Where no program opens the workbook, its place is told instead.
    if (!workbook::showWorkbook(file))
        Messages::info(QStringLiteral("The leave grid is saved in the workbook\n") + QDir::toNativeSeparators(file));
}

void LEAVECF::Import_From_Excel()
{
    const QString file = chooseLeaveWorkbook(QString(), &services());
    if (file.isEmpty())
        return;
    if (!isLeaveWorkbookName(file)) {
        Messages::info(QStringLiteral("File Extension Should Only .XLS"));
        return;
    }
    if (!Messages::question(QStringLiteral("You Have Selected File \n") + file + QStringLiteral("\nShall I Proceed"), QString(), true))
        return;
    leave::MonthlyImportResult r;
    {
        BusyPointer busy;
        const workbook::Workbook book = workbook::Workbook::open(file);
        if (!book.sheets().empty())
            // The entry's refusals are told as each row's present days are entered.
            r = leave::importMonthlyLeave(session().payroll, m_grid, book.sheets().front(),
                                          [this](const leave::EntryResult& refusal) { Messages::info(leave::entryMessage(refusal, m_grid)); });
    }
    for (int row = 0; row < int(m_grid.rows.size()); ++row)
        showRow(row);
    if (!r.missingHeads.isEmpty()) {
        Messages::info(QStringLiteral("Following Leave Heads are not found:\n") + r.missingHeads.join(QLatin1Char('\n')));
        return;
    }
    // The cells that are no day count are named, the workbook not being shown in a spreadsheet
    // program here.
    if (!r.badCells.isEmpty())
        Messages::info(r.badCells.join(QLatin1Char('\n')));
    if (!r.overLimitCode.isEmpty()) {
        Messages::info(QStringLiteral("Total number of days exceed month days for Emp Code: ") + r.overLimitCode);
        return;
    }
    if (!r.unknownCodes.isEmpty()) {
        Messages::info(QStringLiteral("Following Employee Codes are not found.\n") + r.unknownCodes.join(QLatin1Char(',')));
        // The workbook is shown with those rows marked "Invalid Code".
        workbook::showWorkbook(r.markedFile);
    } else
        Messages::info(QStringLiteral("Successfully Imported."));
}

void LEAVECF::Import_Leave()
{
    if (!Messages::question(QStringLiteral("Are You Sure To ") + CMDIMPORTLEAVE->text(), QString(), true))
        return;
    const payroll::PayrollContext p = session().payroll;
    if (leave::timeOfficeConfigured()) {
        // The file names the time office: a file that cannot be read names no server.
        const auto settings = leave::readTimeOfficeSettings();
        if (!settings) {
            Messages::info(QStringLiteral("Server name can't be empty."));
            return;
        }
        leave::TimeOfficeResult r;
        {
            BusyPointer busy;
            r = leave::readTimeOffice(*settings, p.monthStart);
        }
        // A server or register that fails is an error of the click: its description in the plain box.
        if (r.failed())
            throw std::runtime_error(leave::timeOfficeMessage(r).toStdString());
        if (!r.ok()) {
            Messages::info(leave::timeOfficeMessage(r));
            return;
        }
        leave::fillGridFromTimeOffice(m_grid, r.counts);
        for (int row = 0; row < int(m_grid.rows.size()); ++row)
            showRow(row);
        return;
    }
    if (!mayWrite(leaveMonthRightsItem(), security::Right::Edit))
        return;
    const leave::RegisterLwp plan = leave::registerLwp(p);
    if (plan.lwpHead == 0) {
        Messages::info(QStringLiteral("Please Go in Leave Master Create New Leave with Name ") + p.headLWP);
        return;
    }
    if (plan.days.empty())
        Messages::info(QStringLiteral("Record Not Found..."));
    const bool remove = plan.staleRows > 0 && Messages::question(QStringLiteral("Some Records are Going to Delete...Shall i procedd"), QString(), true);
    QString refusal;
    switch (leave::applyRegisterLwp(p, plan, remove, &refusal)) {
    case leave::RegisterImportStatus::MonthLocked:
        Messages::info(QStringLiteral("Month is locked..."));
        return;
    case leave::RegisterImportStatus::MonthRefused:
        Messages::info(refusal);
        return;
    default:
        break;
    }
    Refresh_ATT_grid();
    Messages::info(QStringLiteral("Successfully Updated..."));
}

} // namespace zorv

#include "moc_leavecf.cpp"
