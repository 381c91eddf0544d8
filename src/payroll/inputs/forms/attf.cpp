#include "payroll/inputs/forms/attf.h"
#include "foundation/common/messages.h"
#include "masters/forms/listeditformpair.h"
#include "masters/forms/masterrights.h"
#include "payroll/inputs/forms/inputforms.h"
#include "foundation/entry/entryvalues.h"
#include "payroll/inputs/forms/inputformsupport.h"
#include "platform/db/database.h"
#include "security/forms/currentrights.h"
#include "ui/entryboxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

using inputforms::makeButton;

namespace {

QLineEdit* makeBox(QWidget* parent, const char* name, int width = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (width > 0)
        e->setMaximumWidth(width);
    return e;
}

QLineEdit* dateBox(QWidget* parent, const char* name, const QString& caption)
{
    return makeDateBox(makeBox(parent, name, 100), caption);
}

QLineEdit* makeNumberBox(QWidget* parent, const char* name)
{
    QLineEdit* e = makeBox(parent, name, 100);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& captions)
{
    auto* g = new QTableWidget(0, int(captions.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(captions);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(22);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < captions.size(); ++c)
        g->setColumnWidth(c, 95);
    return g;
}

QString amountText(double v)
{
    return QLocale(QLocale::English, QLocale::India).toString(v, 'f', 2);
}

QString numberText(double v)
{
    return QString::number(v, 'g', 12);
}

QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// A number box's value read as the kind's entry box reads it (blank is 0); nullopt (and a
// message) for text that is no number or is beyond the kind's bounds.
std::optional<double> boxNumber(QLineEdit* box, const QString& caption, entry::Kind kind = entry::Kind::Number)
{
    const entry::Value v = entry::read(box->text(), entry::field(caption, kind));
    if (!v.ok) {
        box->setFocus();
        Messages::info(v.error.contains(QLatin1String("is not a number")) ? caption + QStringLiteral(" Should Be a Number...") : v.error);
        return std::nullopt;
    }
    return v.number;
}

void setItem(QTableWidget* g, int r, int c, const QString& text, bool right = false)
{
    auto* item = new QTableWidgetItem(text);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(r, c, item);
}

} // namespace

ATTF::ATTF(QWidget* parent)
    : MenuForm(QStringLiteral("ATTF"), parent)
{
    auto* layout = new QVBoxLayout(body());
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Employee Name"), body()));
    MEMP_NAME = makeBox(body(), "MEMP_NAME");
    MEMP_NAME->setReadOnly(true);
    MEMP_ID = makeBox(body(), "MEMP_ID");
    MEMP_ID->hide();
    top->addWidget(MEMP_NAME, 1);
    layout->addLayout(top);

    SSTab1 = new QTabWidget(body());
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    layout->addWidget(SSTab1, 1);

    // Page 1: the employee-month.
    auto* monthPage = new QWidget(SSTab1);
    auto* monthLayout = new QVBoxLayout(monthPage);
    auto* form = new QFormLayout;
    MLOP = makeNumberBox(monthPage, "MLOP");
    MAREAR = makeNumberBox(monthPage, "MAREAR");
    MREMARK = makeBox(monthPage, "MREMARK");
    MREMARK->setMaxLength(200);
    CLOCK_TDS = new QCheckBox(QStringLiteral("Lock TDS of this month"), monthPage);
    CLOCK_TDS->setObjectName(QStringLiteral("CLOCK_TDS"));
    form->addRow(QStringLiteral("LWP Days"), MLOP);
    form->addRow(QStringLiteral("Arrear Days"), MAREAR);
    form->addRow(QStringLiteral("Remark"), MREMARK);
    form->addRow(QString(), CLOCK_TDS);
    monthLayout->addLayout(form);
    frameSettlement = new QGroupBox(QStringLiteral("Full && Final Settlement"), monthPage);
    frameSettlement->setObjectName(QStringLiteral("frameSettlement"));
    auto* sf = new QFormLayout(frameSettlement);
    MSTART_DATE = dateBox(frameSettlement, "MSTART_DATE", QStringLiteral("Date of Start"));
    MDOR = dateBox(frameSettlement, "MDOR", QStringLiteral("Date of Resigning"));
    MACSET_DATE = dateBox(frameSettlement, "MACSET_DATE", QStringLiteral("Date of Settlement"));
    MREASON_FOR_LEAVING = makeBox(frameSettlement, "MREASON_FOR_LEAVING");
    MREASON_FOR_LEAVING->setMaxLength(255);
    MENCASH_DAYS = makeNumberBox(frameSettlement, "MENCASH_DAYS");
    sf->addRow(QStringLiteral("Date of Start"), MSTART_DATE);
    // What the start date is, beside the box that asks for it.
    const QString startNote = QStringLiteral("The first day paid in this month: the first day of the month of relieving, or the date of joining when later.");
    MSTART_DATE->setToolTip(startNote);
    auto* startNoteLabel = new QLabel(startNote, frameSettlement);
    startNoteLabel->setObjectName(QStringLiteral("LSTART_DATE_NOTE"));
    startNoteLabel->setWordWrap(true);
    sf->addRow(QString(), startNoteLabel);
    sf->addRow(QStringLiteral("Date of Resigning"), MDOR);
    sf->addRow(QStringLiteral("Date of Settlement"), MACSET_DATE);
    sf->addRow(QStringLiteral("Reason for Leaving"), MREASON_FOR_LEAVING);
    sf->addRow(QStringLiteral("Encashed Leave Days"), MENCASH_DAYS);
    frameSettlement->hide();
    monthLayout->addWidget(frameSettlement);
    monthLayout->addStretch(1);
    SSTab1->addTab(monthPage, QStringLiteral("Attendance"));

    // Page 2: the month's lines and the head-line panel.
    auto* linesPage = new QWidget(SSTab1);
    auto* linesLayout = new QVBoxLayout(linesPage);
    auto* grids = new QHBoxLayout;
    const QStringList captions{QStringLiteral("Head"), QStringLiteral("Amount"), QStringLiteral("Payable")};
    EARNING_GRID = makeGrid(linesPage, "EARNING_GRID", captions);
    DEDUCTION_GRID = makeGrid(linesPage, "DEDUCTION_GRID", captions);
    auto* earnings = new QVBoxLayout;
    earnings->addWidget(new QLabel(QStringLiteral("Earnings"), linesPage));
    earnings->addWidget(EARNING_GRID);
    auto* deductions = new QVBoxLayout;
    deductions->addWidget(new QLabel(QStringLiteral("Deductions"), linesPage));
    deductions->addWidget(DEDUCTION_GRID);
    grids->addLayout(earnings);
    grids->addLayout(deductions);
    linesLayout->addLayout(grids, 1);
    auto* panel = new QHBoxLayout;
    MEDPS = new QComboBox(linesPage);
    MEDPS->setObjectName(QStringLiteral("MEDPS"));
    MEDPS->setMinimumWidth(220);
    MAMOUNT = makeNumberBox(linesPage, "MAMOUNT");
    Command16 = makeButton(linesPage, "Command16", "Save");
    Command15 = makeButton(linesPage, "Command15", "Delete");
    panel->addWidget(new QLabel(QStringLiteral("Head"), linesPage));
    panel->addWidget(MEDPS);
    panel->addWidget(new QLabel(QStringLiteral("Amount"), linesPage));
    panel->addWidget(MAMOUNT);
    panel->addWidget(Command16);
    panel->addWidget(Command15);
    panel->addStretch(1);
    linesLayout->addLayout(panel);
    SSTab1->addTab(linesPage, QStringLiteral("Earnings && Deductions"));

    // Page 3: arrears; page 4: leave.
    AREAR_GRID = makeGrid(SSTab1, "AREAR_GRID", {QStringLiteral("Head"), QStringLiteral("Arrear Paid")});
    SSTab1->addTab(AREAR_GRID, QStringLiteral("Arrears"));
    auto* leavePage = new QWidget(SSTab1);
    auto* leaveLayout = new QVBoxLayout(leavePage);
    auto* leaveTop = new QHBoxLayout;
    MLEAVE_HEAD = new QComboBox(leavePage);
    MLEAVE_HEAD->setObjectName(QStringLiteral("MLEAVE_HEAD"));
    MLEAVE_HEAD->setMinimumWidth(160);
    leaveTop->addWidget(new QLabel(QStringLiteral("Leave Head"), leavePage));
    leaveTop->addWidget(MLEAVE_HEAD);
    leaveTop->addStretch(1);
    leaveLayout->addLayout(leaveTop);
    LEAVE_GRID = makeGrid(leavePage, "LEAVE_GRID", {QStringLiteral("Leave Head"), QStringLiteral("Type"), QStringLiteral("Date"), QStringLiteral("Days")});
    leaveLayout->addWidget(LEAVE_GRID, 1);
    SSTab1->addTab(leavePage, QStringLiteral("Leave"));

    auto* buttons = new QHBoxLayout;
    Command1 = makeButton(body(), "Command1", "&Save");
    Command2 = makeButton(body(), "Command2", "&Close");
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    resize(760, 520);

    connect(Command1, &QPushButton::clicked, this, [this] {
        if (Save_Record())
            Close_Form();
    });
    connect(Command2, &QPushButton::clicked, this, [this] { Close_Form(); });
    connect(Command16, &QPushButton::clicked, this, [this] { guarded("Command16_Click", [this] { Save_Head_Line(); }); });
    connect(Command15, &QPushButton::clicked, this, [this] { guarded("Delete_A_D_Records", [this] { Delete_A_D_Records(); }); });
    connect(EARNING_GRID, &QTableWidget::cellClicked, this, [this](int r, int) { pickLine(EARNING_GRID, r); });
    connect(DEDUCTION_GRID, &QTableWidget::cellClicked, this, [this](int r, int) { pickLine(DEDUCTION_GRID, r); });
    connect(MLEAVE_HEAD, &QComboBox::currentIndexChanged, this, [this] { guarded("MLEAVE_HEAD_Click", [this] { fillLeave(); }); });
}

ATTF::~ATTF() = default;

bool ATTF::guarded(const char* procedure, const std::function<void()>& body)
{
    return inputforms::runHandler(formName(), procedure, body);
}

qint64 ATTF::employeeId() const
{
    return MEMP_ID->text().trimmed().toLongLong();
}

void ATTF::setSettlementMode(bool settlement)
{
    m_settlement = settlement;
    frameSettlement->setVisible(settlement);
}

void ATTF::setLocked(bool locked)
{
    m_locked = locked;
    for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command16, Command15})
        w->setEnabled(!locked);
}

void ATTF::Validate_Event_of_Emp_name()
{
    guarded("Validate_Event_of_Emp_name", [this] {
        const auto record = payroll::inputs::readMonthRecord(session().payroll, employeeId(), m_settlement);
        if (!record) {
            Messages::info(QStringLiteral("Record Not Found..."));
            return;
        }
        m_record = record;
        MLOP->setText(numberText(record->lop));
        MAREAR->setText(numberText(record->arrear));
        MREMARK->setText(record->remark);
        MSTART_DATE->setText(dateText(record->startDate));
        MENCASH_DAYS->setText(numberText(record->encashDays));
        CLOCK_TDS->setChecked(record->lockTds);
    });
}

void ATTF::Form_Load_Event()
{
    m_saved = false;
    guarded("Form_Load_Event", [this] {
        if (MEMP_NAME->text().trimmed().isEmpty() && employeeId() > 0)
            MEMP_NAME->setText(session().companyDb().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {employeeId()}).toString());
        if (LTITLE)
            LTITLE->setText(inputforms::monthTitle(session().monthStart()));
        if (m_record) {
            MDOR->setText(dateText(m_record->dor));
            MACSET_DATE->setText(dateText(m_record->settlementDate));
            MREASON_FOR_LEAVING->setText(m_record->reasonForLeaving);
        }
        SSTab1->setCurrentIndex(0);
        const db::Database& db = session().companyDb();
        MEDPS->clear();
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EDPS FROM EDPS ORDER BY E_D DESC, SRNO, ID")))
            MEDPS->addItem(r.value(1).toString(), r.value(0));
        MEDPS->setCurrentIndex(-1);
        MLEAVE_HEAD->blockSignals(true);
        MLEAVE_HEAD->clear();
        MLEAVE_HEAD->addItem(QStringLiteral("All"), 0);
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, LEAVE_HEAD FROM LEAVEMST ORDER BY LEAVE_HEAD")))
            MLEAVE_HEAD->addItem(r.value(1).toString(), r.value(0));
        MLEAVE_HEAD->blockSignals(false);
        fillLines();
        fillLeave();
        // What the user may not do is not offered; the actions check the right again.
        const bool may = security::userRights().has(inputsRightsItem(m_settlement), security::Right::Edit);
        for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command16, Command15})
            w->setEnabled(may && !m_locked);
    });
}

void ATTF::fillLines()
{
    const auto lines = payroll::inputs::readMonthLines(session().payroll, employeeId());
    EARNING_GRID->setRowCount(0);
    DEDUCTION_GRID->setRowCount(0);
    AREAR_GRID->setRowCount(0);
    for (const auto& l : lines) {
        QTableWidget* g = l.ed == QLatin1String("D") ? DEDUCTION_GRID : EARNING_GRID;
        const int r = g->rowCount();
        g->insertRow(r);
        setItem(g, r, 0, l.head);
        g->item(r, 0)->setData(Qt::UserRole, l.headId);
        setItem(g, r, 1, amountText(l.baseAmount), true);
        setItem(g, r, 2, amountText(l.pamount), true);
    }
    for (const QSqlRecord& rec : session().companyDb().rows(QStringLiteral("SELECT EDPS.EDPS, ATTS.PAMOUNT_PRV FROM ATTS, EDPS WHERE ATTS.EDPS_ID = EDPS.ID "
                                                                      "AND ATTS.EMP_ID = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? "
                                                                      "AND ATTS.PAMOUNT_PRV <> 0 ORDER BY EDPS.SRNO, EDPS.ID"),
                                                       {employeeId(), session().monthStart(), session().monthEnd()})) {
        const int r = AREAR_GRID->rowCount();
        AREAR_GRID->insertRow(r);
        setItem(AREAR_GRID, r, 0, rec.value(0).toString());
        setItem(AREAR_GRID, r, 1, amountText(rec.value(1).toDouble()), true);
    }
}

void ATTF::fillLeave()
{
    QString sql = QStringLiteral("SELECT LEAVEMST.LEAVE_HEAD, LEAVETRAN.DOC_TYPE, LEAVETRAN.DOC_DATE, LEAVETRAN.QTY FROM LEAVETRAN, LEAVEMST "
                                 "WHERE LEAVETRAN.LEAVE_HEAD_ID = LEAVEMST.ID AND LEAVETRAN.EMP_ID = ? AND LEAVETRAN.DOC_DATE >= ? "
                                 "AND LEAVETRAN.DOC_DATE <= ?");
    db::Params params{employeeId(), session().monthStart(), session().monthEnd()};
    if (MLEAVE_HEAD->currentData().toLongLong() > 0) {
        sql += QStringLiteral(" AND LEAVETRAN.LEAVE_HEAD_ID = ?");
        params << MLEAVE_HEAD->currentData().toLongLong();
    }
    sql += QStringLiteral(" ORDER BY LEAVETRAN.DOC_DATE, LEAVEMST.LEAVE_HEAD");
    LEAVE_GRID->setRowCount(0);
    for (const QSqlRecord& rec : session().companyDb().rows(sql, params)) {
        const int r = LEAVE_GRID->rowCount();
        LEAVE_GRID->insertRow(r);
        setItem(LEAVE_GRID, r, 0, rec.value(0).toString());
        setItem(LEAVE_GRID, r, 1, rec.value(1).toString());
        setItem(LEAVE_GRID, r, 2, dateText(db::toDate(rec.value(2))));
        setItem(LEAVE_GRID, r, 3, numberText(rec.value(3).toDouble()), true);
    }
}

void ATTF::pickLine(QTableWidget* grid, int row)
{
    const QTableWidgetItem* head = grid->item(row, 0);
    if (!head)
        return;
    MEDPS->setCurrentIndex(MEDPS->findData(head->data(Qt::UserRole)));
    MAMOUNT->setText(QString::number(payroll::leadingNumber(grid->item(row, 2)->text().remove(QLatin1Char(','))), 'f', 2));
}

bool ATTF::refuseWhenUnsaved(const payroll::inputs::EditorResult& r)
{
    if (r.lwpHeadMissing)
        Messages::info(QStringLiteral("Please Go in Leave Master Create New Leave with Name ") + session().payroll.headLWP);
    if (r.ok()) {
        if (!r.notes.isEmpty())
            Messages::info(QStringLiteral("Saved. Please note:\n") + r.notes.join(QLatin1Char('\n')));
        return false;
    }
    Messages::info(r.message);
    // The box the refusal names takes the focus, its text selected for what is typed next.
    if (auto* box = r.field.isEmpty() ? nullptr : findChild<QLineEdit*>(r.field)) {
        for (QWidget* page = box; page; page = page->parentWidget())
            if (SSTab1->indexOf(page) >= 0)
                SSTab1->setCurrentWidget(page);
        box->setFocus();
        box->selectAll();
    }
    return true;
}

bool ATTF::Save_Record()
{
    bool saved = false;
    guarded("Command1_Click", [&] {
        if (m_locked || !mayWrite(inputsRightsItem(m_settlement), security::Right::Edit))
            return;
        if (!m_record) {
            Messages::info(QStringLiteral("Record Not Found..."));
            return;
        }
        const auto lop = boxNumber(MLOP, QStringLiteral("LWP Days"));
        if (!lop)
            return;
        const auto arrear = boxNumber(MAREAR, QStringLiteral("Arrear Days"));
        if (!arrear)
            return;
        payroll::inputs::MonthRecord m = *m_record;
        m.lop = *lop;
        m.arrear = *arrear;
        m.remark = MREMARK->text().trimmed();
        m.lockTds = CLOCK_TDS->isChecked();
        if (m_settlement) {
            // A blank box is left to the save, which names what may not be blank.
            const auto start = readDateBox(MSTART_DATE);
            if (!start)
                return;
            const auto dor = readDateBox(MDOR);
            if (!dor)
                return;
            const auto settled = readDateBox(MACSET_DATE);
            if (!settled)
                return;
            m.startDate = *start;
            m.dor = *dor;
            m.settlementDate = *settled;
            m.reasonForLeaving = MREASON_FOR_LEAVING->text();
            const auto encash = boxNumber(MENCASH_DAYS, QStringLiteral("Encashed Leave Days"));
            if (!encash)
                return;
            m.encashDays = *encash;
        }
        const payroll::inputs::EditorResult r = payroll::inputs::saveMonthRecord(session().payroll, m, m_settlement);
        if (refuseWhenUnsaved(r))
            return;
        m_record = payroll::inputs::readMonthRecord(session().payroll, employeeId(), m_settlement);
        m_saved = true;
        saved = true;
    });
    return saved;
}

void ATTF::Save_Head_Line()
{
    if (m_locked || !mayWrite(inputsRightsItem(m_settlement), security::Right::Edit))
        return;
    if (MEDPS->currentIndex() < 0) {
        MEDPS->setFocus();
        Messages::info(QStringLiteral("Please Select Head..."));
        return;
    }
    const auto amount = boxNumber(MAMOUNT, QStringLiteral("Amount"), entry::Kind::Amount);
    if (!amount)
        return;
    const auto r = payroll::inputs::saveMonthLine(session().payroll, employeeId(), MEDPS->currentData().toLongLong(), *amount,
                                                  [](const QString& text) { return Messages::question(text, QString(), true); });
    if (refuseWhenUnsaved(r))
        return;
    m_saved = true;
    fillLines();
}

void ATTF::Delete_A_D_Records()
{
    if (m_locked || !mayWrite(inputsRightsItem(m_settlement), security::Right::Delete))
        return;
    if (MEDPS->currentIndex() < 0) {
        Messages::info(QStringLiteral("Record Not Found..."));
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure to Delete...") + MEDPS->currentText()))
        return;
    const auto r = payroll::inputs::deleteMonthLine(session().payroll, employeeId(), MEDPS->currentData().toLongLong());
    if (refuseWhenUnsaved(r))
        return;
    m_saved = true;
    MAMOUNT->clear();
    fillLines();
}

void ATTF::Close_Form()
{
    unload();
}

} // namespace zorv

#include "moc_attf.cpp"
