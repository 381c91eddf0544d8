#include "tax/deposits/forms/depositforms.h"

#include "foundation/checks/entrychecks.h"
#include "foundation/context/typednumber.h"
#include "tax/deposits/projectionsheet.h"

#include "foundation/common/messages.h"
#include "security/forms/currentrights.h"
#include "tax/taxrun.h"
#include "ui/grideditmove.h"
#include "ui/entryboxes.h"
#include "ui/formregistry.h"
#include "ui/gridhelpers.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

namespace zorv {

using namespace tax::deposits;

namespace {

// Leaving a date box that holds neither a date nor the empty mask keeps the focus in it (a window
// or a popup taking the focus leaves it be).
class DateHold : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box && event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !checkDateBox(box).ok)
                QTimer::singleShot(0, box, [box] {
                    if (!checkDateBox(box).ok)
                        box->setFocus();
                });
        }
        return false;
    }
};

// Enter on a list runs its command (the list's own activation also follows a double click).
class ListEnter : public QObject {
public:
    ListEnter(QObject* parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_run();
        return true;
    }

private:
    std::function<void()> m_run;
};

// F2 on a grid, or in the editor of its cell, runs a command (before the grid takes it as the key
// that starts an edit).
class GridKey : public QObject {
public:
    GridKey(QAbstractItemView* grid, int key, std::function<void()> run) : QObject(grid), m_key(key), m_run(std::move(run))
    {
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && watched->isWidgetType()) {
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                child->installEventFilter(this);
            return false;
        }
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != m_key)
            return false;
        m_run();
        return true;
    }

private:
    int m_key;
    std::function<void()> m_run;
};

QPushButton* newButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLineEdit* newBox(QWidget* parent, const char* name, bool locked = false)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    b->setReadOnly(locked);
    return b;
}


const QString kInterestCaption = QStringLiteral("Interest");
const QString kOtherCaption = QStringLiteral("Other");

QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

void registerDepositForms()
{
    registerForm<TDSDEP1F>(QStringLiteral("TDSDEP1F"));
    tax::deposits::registerDepositReports();
}

// ---- TDSDEPF

TDSDEPF::TDSDEPF(const payroll::PayrollContext& ctx, UiServices& services, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_services(services)
{
    setObjectName(QStringLiteral("TDSDEPF"));
    setWindowTitle(QStringLiteral("TDS Deposit"));
    MMNTH = new QComboBox(this);
    MMNTH->setObjectName(QStringLiteral("MMNTH"));
    // As wide as the longest month from the start, so that the options beside it stay put.
    MMNTH->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    MMNTH->setMinimumContentsLength(int(QStringLiteral("September").size()) + 1);
    OSALARY = new QRadioButton(QStringLiteral("Salary"), this);
    OSALARY->setObjectName(QStringLiteral("OSALARY"));
    OCOMM = new QRadioButton(QStringLiteral("Comm"), this);
    OCOMM->setObjectName(QStringLiteral("OCOMM"));
    OBOTH = new QRadioButton(QStringLiteral("Both"), this);
    OBOTH->setObjectName(QStringLiteral("OBOTH"));
    Command3 = newButton(this, "Command3", QStringLiteral("View Employee"));
    DEP_GRID = new QTableView(this);
    DEP_GRID->setObjectName(QStringLiteral("DEP_GRID"));
    DEP_GRID->setModel(&m_model);
    // SNo., Employee Name, Salary, TDS, Surcharge, Cess, Deposited [Y/N]; the ID hidden.
    Set_Grid_Widths_Twips(DEP_GRID, {500, 2000, 1000, 1500, 1500, 1500, 1450, 0});
    DEP_GRID->setEditTriggers(QAbstractItemView::AllEditTriggers);
    Color_List_Rows(DEP_GRID);
    // A row's mark is written by Enter, Down or Up and only when it reads Y or N; the cursor
    // stays in the Deposited column.
    constexpr int deposited = ChallanEntryModel::Deposited;
    Use_Grid_Edit_Move(DEP_GRID, {[] { return GridEditLimits{deposited, deposited, deposited}; },
                                  [](QWidget* editor, int) {
                                      auto* box = qobject_cast<QLineEdit*>(editor);
                                      if (!box)
                                          return true;
                                      box->setText(box->text().toUpper());
                                      return box->text() == QLatin1String("Y") || box->text() == QLatin1String("N");
                                  },
                                  {},
                                  {}});
    MBANK_NAME = new QComboBox(this);
    MBANK_NAME->setObjectName(QStringLiteral("MBANK_NAME"));
    MBSR = newBox(this, "MBSR");
    MBSR->setMaxLength(7);
    MCHEQUE_NO = newBox(this, "MCHEQUE_NO");
    MCHALLAN_NO = newBox(this, "MCHALLAN_NO");
    MDEPOSIT_DATE = makeDateBox(newBox(this, "MDEPOSIT_DATE"), QStringLiteral("Deposit Date"));
    MPAYMENT_DATE = makeDateBox(newBox(this, "MPAYMENT_DATE"), QStringLiteral("Payment Date"));
    auto* hold = new DateHold(this);
    MDEPOSIT_DATE->installEventFilter(hold);
    MPAYMENT_DATE->installEventFilter(hold);
    MTDS_AMT = newBox(this, "MTDS_AMT", true);
    MSC_AMT = newBox(this, "MSC_AMT", true);
    MCESS_AMT = newBox(this, "MCESS_AMT", true);
    MINT_AMT = newBox(this, "MINT_AMT");
    MOTH_AMT = newBox(this, "MOTH_AMT");
    MNET_AMT = newBox(this, "MNET_AMT", true);
    Command1 = newButton(this, "Command1", QStringLiteral("&Save"));
    Command2 = newButton(this, "Command2", QStringLiteral("&Close"));
    Command6 = newButton(this, "Command6", QStringLiteral("Add Manual Emp."));
    Command7 = newButton(this, "Command7", QStringLiteral("Create Challan For Nil Return"));

    manualPanel = new QGroupBox(QStringLiteral("Update TDS Manually"), this);
    manualPanel->setObjectName(QStringLiteral("FrameManual"));
    LEMP_NAME = new QLabel(manualPanel);
    LEMP_NAME->setObjectName(QStringLiteral("LEMP_NAME"));
    MMANUAL_SALARY = newBox(manualPanel, "MMANUAL_SALARY");
    MMANUAL_TDS = newBox(manualPanel, "MMANUAL_TDS");
    MMANUAL_SC = newBox(manualPanel, "MMANUAL_SC");
    MMANUAL_CESS = newBox(manualPanel, "MMANUAL_CESS");
    auto* ok = newButton(manualPanel, "Command4", QStringLiteral("Ok"));
    auto* cancel = newButton(manualPanel, "Command5", QStringLiteral("Cancel"));
    auto* mp = new QGridLayout(manualPanel);
    mp->addWidget(LEMP_NAME, 0, 0, 1, 4);
    int col = 0;
    for (auto [caption, box] : {std::pair{"Salary", MMANUAL_SALARY}, std::pair{"TDS", MMANUAL_TDS}, std::pair{"Surcharge", MMANUAL_SC},
                                std::pair{"Cess", MMANUAL_CESS}}) {
        mp->addWidget(new QLabel(QLatin1String(caption), manualPanel), 1, col);
        mp->addWidget(box, 2, col++);
    }
    mp->addWidget(ok, 3, 2);
    mp->addWidget(cancel, 3, 3);
    manualPanel->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Salary Month"), this));
    top->addWidget(MMNTH);
    top->addWidget(OSALARY);
    top->addWidget(OCOMM);
    top->addWidget(OBOTH);
    top->addWidget(Command3);
    top->addStretch();
    auto* fields = new QGridLayout;
    int row = 0;
    auto add = [&](const char* caption, QWidget* w, int c) {
        fields->addWidget(new QLabel(QLatin1String(caption), this), row, c);
        fields->addWidget(w, row, c + 1);
    };
    add("Bank Name", MBANK_NAME, 0);
    add("TDS", MTDS_AMT, 2);
    ++row;
    add("BSR Code", MBSR, 0);
    ++row;
    add("Cheque/DD No", MCHEQUE_NO, 0);
    add("Surcharge", MSC_AMT, 2);
    ++row;
    add("Challan / Scroll / Transfer Vch.  No.", MCHALLAN_NO, 0);
    add("Cess", MCESS_AMT, 2);
    ++row;
    add("Deposit Date", MDEPOSIT_DATE, 0);
    add("Interest", MINT_AMT, 2);
    ++row;
    add("Payment Date", MPAYMENT_DATE, 0);
    add("Other", MOTH_AMT, 2);
    ++row;
    add("Total", MNET_AMT, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Press [F2] To Update TDS Manually"), this));
    buttons->addStretch();
    for (QPushButton* b : {Command6, Command7, Command1, Command2})
        buttons->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(DEP_GRID, 1);
    v->addWidget(manualPanel);
    v->addLayout(fields);
    v->addLayout(buttons);

    connect(MMNTH, qOverload<int>(&QComboBox::activated), this, [this] { MMNTH_CLICK_EVENT(); });
    connect(MBANK_NAME, &QComboBox::currentTextChanged, this, [this] { bankChosen(); });
    connect(Command3, &QPushButton::clicked, this, &TDSDEPF::Command3_Click);
    connect(Command1, &QPushButton::clicked, this, &TDSDEPF::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command6, &QPushButton::clicked, this, &TDSDEPF::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &TDSDEPF::Command7_Click);
    connect(ok, &QPushButton::clicked, this, &TDSDEPF::Command4_Click);
    // Cancel hides the panel and gives the focus back to the grid's cell.
    connect(cancel, &QPushButton::clicked, this, [this] {
        manualPanel->hide();
        DEP_GRID->setFocus();
    });
    connect(&m_model, &QAbstractItemModel::dataChanged, this, &TDSDEPF::showTotals);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &TDSDEPF::showTotals);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &TDSDEPF::showTotals);
    // A click puts the cursor on the Deposited cell of the row clicked.
    connect(DEP_GRID, &QAbstractItemView::clicked, this, [this](const QModelIndex& at) {
        if (at.isValid() && at.column() != ChallanEntryModel::Deposited)
            DEP_GRID->setCurrentIndex(m_model.index(at.row(), ChallanEntryModel::Deposited));
    });
    // F2 in the grid's Deposited box opens the correction panel of the row.
    new GridKey(DEP_GRID, Qt::Key_F2, [this] { openManualPanel(); });
    // Enter moves on from a focused button as from any other control: it presses none.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    for (QLineEdit* box : {MINT_AMT, MOTH_AMT})
        connect(box, &QLineEdit::editingFinished, this, [this] {
            // A figure beyond the amount limit leaves the total as it was; the save names it.
            const payroll::TypedNumber interest = payroll::typedNumber(MINT_AMT->text(), kInterestCaption);
            const payroll::TypedNumber other = payroll::typedNumber(MOTH_AMT->text(), kOtherCaption);
            if (interest.ok)
                m_model.setInterest(interest.number);
            if (other.ok)
                m_model.setOther(other.number);
            showTotals();
        });
}

tax::deposits::ChallanKind TDSDEPF::kind() const
{
    if (OCOMM->isChecked())
        return ChallanKind::Commission;
    if (OBOTH->isChecked())
        return ChallanKind::Both;
    return ChallanKind::Salary;
}

void TDSDEPF::Form_Load_Event()
{
    try {
        MMNTH->clear();
        MBANK_NAME->clear();
        if (!m_model.load(m_ctx, tax::TaxTables::load())) {
            Messages::info(m_model.lastMessage());
            return;
        }
        for (const QDate& m : m_model.months())
            MMNTH->addItem(QLocale::c().toString(m, QStringLiteral("MMMM")), m);
        MMNTH->setCurrentIndex(-1);
        MBANK_NAME->addItems(m_model.banks());
        MBANK_NAME->setCurrentIndex(-1);
        showTotals();
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("TDSDEPF"), QStringLiteral("Form_Load_Event"));
    }
}

void TDSDEPF::MMNTH_CLICK_EVENT()
{
    const QDate month = MMNTH->currentData().toDate();
    m_model.setMonth(month);
}

void TDSDEPF::bankChosen()
{
    try {
        // The bank master's BSR code is shown as it stands; a bank without a valid one takes
        // the code typed here, which the save stores in the bank master.
        const QString bsr = m_model.bankBsr(MBANK_NAME->currentText());
        MBSR->setText(bsr);
        MBSR->setReadOnly(payroll::isBsrCode(bsr));
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("TDSDEPF"), QStringLiteral("MBANK_NAME_Click"));
    }
}

void TDSDEPF::Validate_Event()
{
    try {
        if (!m_model.loadChallan(m_ctx, tax::TaxTables::load(), MTDSDEP_ID)) {
            Messages::info(m_model.lastMessage());
            return;
        }
        const Challan& c = m_model.challan();
        MMNTH->clear();
        MMNTH->addItem(QLocale::c().toString(c.month, QStringLiteral("MMMM")), c.month);
        MMNTH->setCurrentIndex(0);
        MBANK_NAME->clear();
        MBANK_NAME->addItems(m_model.banks());
        MBANK_NAME->setCurrentIndex(MBANK_NAME->findText(c.bankName, Qt::MatchFixedString));
        MCHEQUE_NO->setText(c.chequeNo);
        MCHALLAN_NO->setText(c.challanNo);
        MDEPOSIT_DATE->setText(c.depositDate.toString(QStringLiteral("dd/MM/yyyy")));
        MPAYMENT_DATE->setText(c.paymentDate.toString(QStringLiteral("dd/MM/yyyy")));
        MINT_AMT->setText(numberText(c.interest));
        MOTH_AMT->setText(numberText(c.other));
        // A stored challan shows what it pays.
        (c.kind == ChallanKind::Commission ? OCOMM : c.kind == ChallanKind::Both ? OBOTH : OSALARY)->setChecked(true);
        MMNTH->setEnabled(false);
        Command3->setEnabled(false);
        showTotals();
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("TDSDEPF"), QStringLiteral("Validate_Event"));
    }
}

void TDSDEPF::showTotals()
{
    const ChallanTotals& t = m_model.totals();
    MTDS_AMT->setText(numberText(t.tds));
    MSC_AMT->setText(numberText(t.surcharge));
    MCESS_AMT->setText(numberText(t.cess));
    MNET_AMT->setText(numberText(t.net));
}

void TDSDEPF::Command3_Click()
{
    Command3->setEnabled(false);
    try {
        const QDate month = MMNTH->currentData().toDate();
        const auto compute = [this, month]() -> QString {
            tax::RunRequest req;
            req.reportMonth = month;
            req.mayWrite = security::checkRight(kDepositMenuItem, security::Right::Add);
            if (!req.mayWrite)
                return {};   // the lines are listed from the figures stored
            const tax::RunResult r = tax::runTaxComputation(m_ctx, tax::TaxTables::load(), req);
            // A month without employee-months lists nobody; the computation's other messages are shown and the grid follows.
            if (r.status != tax::RunStatus::Done && r.status != tax::RunStatus::NoMonth)
                return r.message;
            if (r.status == tax::RunStatus::NoMonth)
                Messages::info(r.message);
            return {};
        };
        if (!m_model.viewEmployees(kind(), compute) && !m_model.lastMessage().isEmpty()) {
            Messages::info(m_model.lastMessage());
            if (!month.isValid())
                MMNTH->setFocus();
        }
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("TDSDEPF"), QStringLiteral("Command3_Click"));
    }
    Command3->setEnabled(true);
}

bool TDSDEPF::takeHeader()
{
    Challan& h = m_model.header();
    h.bankName = MBANK_NAME->currentText();
    h.bsr = MBSR->text();
    h.chequeNo = MCHEQUE_NO->text();
    h.challanNo = MCHALLAN_NO->text();
    h.depositDate = boxDate(MDEPOSIT_DATE);   // checked by the save (Command1_Click)
    h.paymentDate = boxDate(MPAYMENT_DATE);
    const std::optional<double> interest = readTypedNumber(MINT_AMT, kInterestCaption);
    if (!interest)
        return false;
    const std::optional<double> other = readTypedNumber(MOTH_AMT, kOtherCaption);
    if (!other)
        return false;
    m_model.setInterest(*interest);
    m_model.setOther(*other);
    return true;
}

bool TDSDEPF::Command1_Click()
{
    try {
        const security::Right right = m_model.challan().id > 0 ? security::Right::Edit : security::Right::Add;
        if (!security::checkRight(kDepositMenuItem, right))
            return false;
        // A date box that holds no date keeps the focus: Save does nothing.
        for (QLineEdit* box : {MDEPOSIT_DATE, MPAYMENT_DATE})
            if (!checkDateBox(box).ok) {
                box->setFocus();
                return false;
            }
        if (!takeHeader())
            return false;
        const SaveResult r = m_model.save();
        showTotals();
        if (!r.ok) {
            Messages::info(r.message);
            QWidget* focus = nullptr;
            switch (r.field) {
            case ChallanField::Month: focus = MMNTH; break;
            case ChallanField::Bank: focus = MBANK_NAME; break;
            case ChallanField::Bsr: focus = MBSR; break;
            case ChallanField::ChallanNo: focus = MCHALLAN_NO; break;
            case ChallanField::DepositDate: focus = MDEPOSIT_DATE; break;
            case ChallanField::PaymentDate: focus = MPAYMENT_DATE; break;
            case ChallanField::Lines: focus = DEP_GRID; break;
            case ChallanField::None: break;
            }
            if (focus)
                focus->setFocus();
            return false;
        }
        MTDSDEP_ID = r.id;
        m_lastName = MMNTH->currentText();
        m_saved = true;
        accept();
        return true;
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("TDSDEPF"), QStringLiteral("Command1_Click"));
        return false;
    }
}

void TDSDEPF::addManualEmployee(int empId)
{
    try {
        const ManualResult r = m_model.addManual(empId);
        if (r.status != ManualStatus::Added)
            Messages::info(r.message);
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("TDSDEPF"), QStringLiteral("Command6_Click"));
    }
}

void TDSDEPF::Command6_Click()
{
    // Only employees with a TDS line in the month are offered: none while no month is chosen.
    const QDate month = m_model.challan().month;
    SqlFragment condition;
    condition.sql = QStringLiteral(" AND EMP.EMP_ID IN (SELECT ATTS.EMP_ID FROM ATTS INNER JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID "
                                   "WHERE EDPS.EDPS = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?)");
    condition.params = {m_ctx.headTDS, month, month.addMonths(1).addDays(-1)};
    QLineEdit name, id;
    Show_Employee_Help(&name, &id, QString(), condition);
    // A lookup left without a choice finds no line either: "Source Record Not Found...".
    addManualEmployee(id.text().toInt());
}

void TDSDEPF::Command7_Click()
{
    try {
        // The nil challan's month is typed afresh, whatever month the form shows above.
        const std::optional<QString> typed = askText(QStringLiteral("Month"), QStringLiteral("Enter Month [dd/mm/yyyy]"), QString());
        const NilResult r = m_model.createNil(typed.value_or(QString()));
        Messages::info(r.message);
        if (r.status == NilStatus::Created) {
            m_saved = true;
            m_lastName = r.month.toString(QStringLiteral("dd/MM/yyyy"));
        }
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("TDSDEPF"), QStringLiteral("Command7_Click"));
    }
}

void TDSDEPF::openManualPanel()
{
    const int row = DEP_GRID->currentIndex().row();
    if (row < 0 || row >= m_model.lineCount())
        return;
    MROW_NO = row;
    LEMP_NAME->setText(m_model.data(m_model.index(row, ChallanEntryModel::EmployeeName)).toString());
    MMANUAL_SALARY->setText(m_model.data(m_model.index(row, ChallanEntryModel::Salary)).toString());
    MMANUAL_TDS->setText(m_model.data(m_model.index(row, ChallanEntryModel::Tds)).toString());
    MMANUAL_SC->setText(m_model.data(m_model.index(row, ChallanEntryModel::Surcharge)).toString());
    MMANUAL_CESS->setText(m_model.data(m_model.index(row, ChallanEntryModel::Cess)).toString());
    manualPanel->show();
    MMANUAL_SALARY->setFocus();
}

void TDSDEPF::Command4_Click()
{
    // A figure beyond the amount limit keeps the panel open on its box, the row unchanged.
    double amounts[4] = {};
    const std::pair<QLineEdit*, const char*> boxes[] = {
        {MMANUAL_SALARY, "Salary"}, {MMANUAL_TDS, "TDS"}, {MMANUAL_SC, "Surcharge"}, {MMANUAL_CESS, "Cess"}};
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> v = readTypedNumber(boxes[i].first, QLatin1String(boxes[i].second));
        if (!v)
            return;
        amounts[i] = *v;
    }
    m_model.setLineAmounts(MROW_NO, amounts[0], amounts[1], amounts[2], amounts[3]);
    manualPanel->hide();
    DEP_GRID->setFocus();
}

void TDSDEPF::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2) {
        openManualPanel();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !DEP_GRID->hasFocus()) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- TDSDEP1F

TDSDEP1F::TDSDEP1F()
    : MenuForm(QStringLiteral("TDSDEP1F"))
{
    // The list is a maximised child window of the main window.
    setMaximisedWhenShown(true);
    m_grid = new QTableView(body());
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    m_grid->setModel(&m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The ID hidden; the month 16 parts of the width, each other column 10.
    Share_Grid_Width(m_grid, {0, 16, 10, 10, 10, 10, 10, 10, 10, 10});
    auto* add = newButton(body(), "Command1", QStringLiteral("&New"));
    auto* edit = newButton(body(), "Command2", QStringLiteral("&Edit"));
    auto* del = newButton(body(), "Command4", QStringLiteral("&Delete"));
    auto* close = newButton(body(), "Command3", QStringLiteral("&Close"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, edit, del, close})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* v = new QVBoxLayout(body());
    v->addWidget(m_grid);
    v->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &TDSDEP1F::Command1_Click);
    connect(edit, &QPushButton::clicked, this, &TDSDEP1F::Command2_Click);
    connect(del, &QPushButton::clicked, this, &TDSDEP1F::Command4_Click);
    connect(close, &QPushButton::clicked, this, &MenuForm::unload);
    // A double click or Enter on the list opens the challan, once.
    connect(m_grid, &QTableView::doubleClicked, this, &TDSDEP1F::Command2_Click);
    m_grid->installEventFilter(new ListEnter(m_grid, [this] { Command2_Click(); }));
}

QSize TDSDEP1F::sizeHint() const
{
    return MenuForm::sizeHint().expandedTo(QSize(960, 440));
}

void TDSDEP1F::Form_Load_Event()
{
    try {
        m_model.load(session().payroll);
        if (m_model.rowCount() > 0)
            m_grid->selectRow(0);
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("TDSDEP1F"), QStringLiteral("Form_Load_Event"));
    }
}

void TDSDEP1F::Refresh_All_Grid(const QString& lastName)
{
    Form_Load_Event();
    const int row = m_model.rowOfMonthName(lastName);
    if (row >= 0)
        m_grid->selectRow(row);
}

void TDSDEP1F::afterEntry(const TDSDEPF& entry)
{
    if (entry.saved())
        Refresh_All_Grid(entry.lastName());
    else
        m_grid->setFocus();
}

void TDSDEP1F::Command1_Click()
{
    if (!security::checkRight(kDepositMenuItem, security::Right::Add))
        return;
    TDSDEPF entry(session().payroll, services(), this);
    entry.MMODE = QStringLiteral("A");
    entry.Form_Load_Event();
    services().runModal(entry);
    afterEntry(entry);
}

void TDSDEP1F::Command2_Click()
{
    const int id = m_model.idAt(m_grid->currentIndex().row());
    if (id == 0 || !security::checkRight(kDepositMenuItem, security::Right::Edit))
        return;
    TDSDEPF entry(session().payroll, services(), this);
    entry.MMODE = QStringLiteral("M");
    entry.MTDSDEP_ID = id;
    entry.Validate_Event();
    if (entry.model().challan().id != id)
        return;
    services().runModal(entry);
    afterEntry(entry);
}

void TDSDEP1F::Command4_Click()
{
    const int row = m_grid->currentIndex().row();
    if (m_model.idAt(row) == 0 || !security::checkRight(kDepositMenuItem, security::Right::Delete))
        return;
    if (!m_model.stored(row) || !Messages::question(QStringLiteral("Are You Sure To Delete REcord...")))
        return;
    try {
        const DeleteStatus s = m_model.remove(row);
        if (s == DeleteStatus::NotAllowed)
            Messages::info(QStringLiteral("This challan pays employees of locations not allotted to you..."));
        else if (s == DeleteStatus::NoRight)
            Messages::info(security::rightRefusedText());
        else if (s == DeleteStatus::NotFound)
            Form_Load_Event();
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("TDSDEP1F"), QStringLiteral("Command4_Click"));
    }
}

} // namespace zorv

#include "moc_depositforms.cpp"
