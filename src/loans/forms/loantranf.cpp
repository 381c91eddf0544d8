#include "loans/forms/loantranf.h"
#include "foundation/common/commonfunctions.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "foundation/context/monthguard.h"
#include "foundation/context/settingvalues.h"
#include "foundation/context/sqllists.h"
#include "foundation/context/typednumber.h"
#include "loans/loanallocation.h"
#include "loans/loanreport.h"
#include "loans/forms/loanschedulepane.h"
#include "loans/forms/loantopuppanel.h"
#include "masters/forms/leavecheck.h"
#include "platform/report/reportviewer.h"
#include "reports/render/reportrender.h"
#include "security/userrights.h"
#include "ui/entryboxes.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

namespace {

PagedMasterSpec loanSpec()
{
    PagedMasterSpec s;
    s.serialHeading = QStringLiteral(" Sno.");
    s.serialWidth = 34;
    s.columns = {{QStringLiteral("Emp Name"), 280}, {QStringLiteral("Loan Type"), 210}, {QStringLiteral("Loan Amount"), 110},
                 {QStringLiteral("Loan Date"), 80}};
    s.widthShares = {4, 40, 30, 16, 10, 0};
    s.enterEverywhere = true;
    s.zeroText = QStringLiteral("0 Records");
    s.addText = QStringLiteral("Add New Loan Allocation");
    s.modifyText = QStringLiteral("Modify Loan Allocation");
    s.panel = QRect(10, 30, 900, 520);
    s.findButton = QStringLiteral("Command12");
    s.findAcrossPages = true;
    s.findById = true;   // a reload makes the saved or found loan current
    s.okCaption = QStringLiteral("&Save");
    s.editNotFoundText = QStringLiteral("Record Not Found...");
    s.deleteNotFoundText = QStringLiteral("Record Not found...");
    return s;
}

QLineEdit* box(QWidget* parent, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* dateBox(QWidget* parent, const char* name, const QString& caption)
{
    return makeDateBox(box(parent, name), caption);
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QString numberText(double v)
{
    return v == 0 ? QString() : QString::number(v, 'f', 2);
}

} // namespace

LOANTRANF::LOANTRANF(QWidget* parent)
    : Paged_Master_Form(QStringLiteral("LOANTRANF"), loanSpec(), parent)
{
    buildPanel();
    cancelButton->setText(QStringLiteral("&Close"));
    // Deleting a loan has its own refusals (paid instalments): the list's button runs them.
    disconnect(Command4, &QPushButton::clicked, this, nullptr);
    connect(Command4, &QPushButton::clicked, this, [this] { guarded("Command4_Click", [this] { Delete_Loan(); }); });
}

LOANTRANF::~LOANTRANF() = default;

void LOANTRANF::buildPanel()
{
    QWidget* page = panelPage();
    QFormLayout* f = panelFields();
    MEMP_NAME = box(page, "MEMP_NAME");
    MLOAN_HEAD_ID = box(page, "MLOAN_HEAD_ID");
    MLOAN_TYPE = new QComboBox(page);
    MLOAN_TYPE->setObjectName(QStringLiteral("MLOAN_TYPE"));
    MLOAN_TYPE->addItems(loans::loanTypes());
    MLOAN_TYPE->setCurrentIndex(-1);
    MLOAN_DATE = dateBox(page, "MLOAN_DATE", QStringLiteral("Loan Date"));
    MDISBURSE_DATE = dateBox(page, "MDISBURSE_DATE", QStringLiteral("Disbursement Date"));
    MLOAN_AMT = box(page, "MLOAN_AMT");
    MINSTALLMENT = box(page, "MINSTALLMENT");
    MNO_INSTALLMENT = box(page, "MNO_INSTALLMENT");
    MINT_PERCENT = box(page, "MINT_PERCENT");
    MEDPS_ID = box(page, "MEDPS_ID");
    CINT_LAST = new QCheckBox(QStringLiteral("Interest Show on Last Month"), page);
    CINT_LAST->setObjectName(QStringLiteral("CINT_LAST"));
    m_findId = box(this, "MFIND_ID");
    m_findId->hide();
    // Two columns of fields, so that the panel with its schedule fits a 768-line screen.
    auto* columns = new QHBoxLayout;
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    left->addRow(QStringLiteral("Employe Name"), MEMP_NAME);
    left->addRow(QStringLiteral("Loan Head"), MLOAN_HEAD_ID);
    left->addRow(QStringLiteral("Loan type"), MLOAN_TYPE);
    left->addRow(QStringLiteral("Loan Date"), MLOAN_DATE);
    left->addRow(QStringLiteral("Disbursement Date"), MDISBURSE_DATE);
    right->addRow(QStringLiteral("Loan Amount"), MLOAN_AMT);
    right->addRow(QStringLiteral("Installment Amount"), MINSTALLMENT);
    right->addRow(QStringLiteral("No. of Installment"), MNO_INSTALLMENT);
    right->addRow(QStringLiteral("Interest Rate"), MINT_PERCENT);
    right->addRow(QStringLiteral("Loan Deduction Head"), MEDPS_ID);
    columns->addLayout(left, 1);
    columns->addSpacing(12);
    columns->addLayout(right, 1);
    f->addRow(columns);
    f->addRow(QString(), CINT_LAST);

    auto* pattern = new LoanSchedulePane(page);
    LOAN_GRID = pattern->LOAN_GRID;
    m_schedule = pattern->model();
    MTAMOUNT = pattern->MTAMOUNT;
    MTPRINCIPAL = pattern->MTPRINCIPAL;
    MTINT_AMT = pattern->MTINT_AMT;
    MTPAID_AMT = pattern->MTPAID_AMT;
    MPAID_AMT_EXTRA = pattern->MPAID_AMT_EXTRA;
    Command11 = pattern->Command11;
    cmdTOPUP = pattern->cmdTOPUP;
    Command13 = pattern->Command13;
    m_schedulePane = pattern;
    LOAN_GRID->installEventFilter(this);
    f->addRow(pattern);

    // The top-up panel stands over the page at its own place, shown by "&Top Up".
    m_topUp = new LoanTopUpPanel(page);
    frameTOPUP = m_topUp;
    MTOPUP_DATE = m_topUp->MTOPUP_DATE;
    MTOPUP_AMT = m_topUp->MTOPUP_AMT;
    MTOPUP_INSTALLMENT = m_topUp->MTOPUP_INSTALLMENT;
    CCURRENT_MONTH_ALSO = m_topUp->CCURRENT_MONTH_ALSO;
    cmdTOPUP_SAVE = m_topUp->cmdTOPUP_SAVE;
    cmdTOPUP_CLOSE = m_topUp->cmdTOPUP_CLOSE;

    connect(Command11, &QPushButton::clicked, this, [this] { guarded("Command11_Click", [this] { Generate_EMI(); }); });
    connect(cmdTOPUP, &QPushButton::clicked, this, [this] {
        guarded("cmdTOPUP_Click", [this] {
            if (loanId() != 0)
                m_topUp->showAtItsPlace();
        });
    });
    connect(Command13, &QPushButton::clicked, this, [this] { guarded("Command13_Click", [this] { Print_Report(loanId()); }); });
    // The list's own Print, beside its Close.
    Command14 = makeButton(this, "Command14", "&Print");
    for (QBoxLayout* row : layout()->findChildren<QBoxLayout*>())
        if (const int at = row->indexOf(Command3); at >= 0) {
            row->insertWidget(at, Command14);
            break;
        }
    connect(Command14, &QPushButton::clicked, this, [this] {
        guarded("Command14_Click", [this] {
            if (const qint64 id = currentId())
                Print_Report(id);
        });
    });
    // The top-up shows a failure in a plain box: the error number, a line break and the description.
    connect(cmdTOPUP_SAVE, &QPushButton::clicked, this, [this] {
        try {
            Top_Up();
        } catch (const std::exception& e) {
            showPlainFailure(e, FailureLayout::NumberThenDescription);
        }
    });
    // The instalment and the number of instalments work each other out when changed.
    connect(MINSTALLMENT, &QLineEdit::editingFinished, this, [this] { instalmentChanged(); });
    connect(MNO_INSTALLMENT, &QLineEdit::editingFinished, this, [this] { countChanged(); });
    MINSTALLMENT->installEventFilter(this);
    MNO_INSTALLMENT->installEventFilter(this);
    // Leaving a box checks it; a refusal keeps the focus there ("&Close" leaves without a check).
    new LeaveCheck(MEMP_NAME, [this] { return Check_Employee(); }, {cancelButton});
    new LeaveCheck(MLOAN_HEAD_ID, [this] { return Check_Loan_Head(); }, {cancelButton});
    new LeaveCheck(MEDPS_ID, [this] { return Check_Deduction_Head(); }, {cancelButton});
    new LeaveCheck(MLOAN_DATE, [this] { return Check_Loan_Date(); }, {cancelButton});
    new LeaveCheck(
        MLOAN_AMT,
        [this] {
            const loans::LoanRefusal r = amountsRefusal();
            if (!r.ok())
                Messages::info(r.message);
            return r.ok();
        },
        {cancelButton});
    // The instalment's refusal is told with its recomputation; the focus stays in the box.
    new LeaveCheck(
        MINSTALLMENT,
        [this] { return amountsRefusal().ok(); },
        {cancelButton});
    // Lookups on F2 or on typing.
    for (QLineEdit* b : {MEMP_NAME, MLOAN_HEAD_ID, MEDPS_ID}) {
        b->installEventFilter(this);
        connect(b, &QLineEdit::textEdited, this, [b] { Auto_Help(b); });
    }
}

qint64 LOANTRANF::loanId() const
{
    return qint64(payroll::leadingNumber(MFIELD_ID->text()));
}

SqlFragment LOANTRANF::listQuery() const
{
    // Every list keeps to the user's allotted locations.
    SqlFragment q;
    q.sql = QStringLiteral("SELECT LOAN.ID, EMP.EMP_NAME, LOANMST.LOAN_HEAD, LOAN.LOAN_AMT, LOAN.LOAN_DATE FROM LOANMST, EMP, LOAN "
                           "WHERE LOAN.EMP_ID = EMP.EMP_ID AND LOAN.LOAN_HEAD_ID = LOANMST.ID");
    q.sql += payroll::userLocationFilter(session().payroll, q.params);
    q.sql += QStringLiteral(" ORDER BY EMP.EMP_NAME, LOANMST.LOAN_HEAD, LOAN.ID");
    return q;
}

PagedRow LOANTRANF::listRow(const QSqlRecord& r) const
{
    return {r.value(0).toLongLong(),
            {r.value(1).toString(), r.value(2).toString(), QString::number(r.value(3).toDouble(), 'f', 2),
             CommonFunctions::Date_Field_Text(r.value(4))}};
}

void LOANTRANF::New_Item()
{
    MEMP_NAME->clear();
    MLOAN_HEAD_ID->clear();
    Paged_Master_Form::New_Item();
}

void LOANTRANF::Clear_Item()
{
    MEMP_NAME->setEnabled(true);
    MLOAN_HEAD_ID->setEnabled(true);
    for (QLineEdit* b : {MLOAN_AMT, MINSTALLMENT, MNO_INSTALLMENT, MINT_PERCENT, MEDPS_ID, MLOAN_DATE, MDISBURSE_DATE})
        b->clear();
    m_topUp->clearBoxes();
    CINT_LAST->setChecked(false);
    MLOAN_TYPE->setCurrentIndex(-1);
    frameTOPUP->hide();
    Refresh_Loan_Grid();
}

bool LOANTRANF::Populate_Item(qint64 id)
{
    const auto e = loans::loadLoanEntry(session().companyDb(), id);
    if (!e)
        return false;
    setLookupsActive(false);
    Clear_Item();
    MFIELD_ID->setText(QString::number(e->id));
    MEMP_NAME->setText(e->empName);
    MLOAN_HEAD_ID->setText(e->loanHead);
    MLOAN_AMT->setText(numberText(e->loanAmount));
    MINSTALLMENT->setText(numberText(e->instalment));
    MNO_INSTALLMENT->setText(numberText(e->instalments));
    MINT_PERCENT->setText(numberText(e->interestPercent));
    MEDPS_ID->setText(e->deductionHead);
    MLOAN_DATE->setText(e->loanDate.toString(QStringLiteral("dd/MM/yyyy")));
    MDISBURSE_DATE->setText(e->disburseDate.toString(QStringLiteral("dd/MM/yyyy")));
    CINT_LAST->setChecked(e->interestLast);
    MLOAN_TYPE->setCurrentIndex(MLOAN_TYPE->findText(e->loanType, Qt::MatchFixedString));
    Refresh_Loan_Grid();
    MEMP_NAME->setEnabled(false);
    MLOAN_HEAD_ID->setEnabled(false);
    return true;
}

bool LOANTRANF::Validate_Item()
{
    return true;   // the save's checks are the allocation's own (saveEntry)
}

loans::LoanEntry LOANTRANF::entryFromBoxes() const
{
    loans::LoanEntry e;
    e.id = loanId();
    e.empName = MEMP_NAME->text();
    e.loanHead = MLOAN_HEAD_ID->text();
    e.loanType = MLOAN_TYPE->currentIndex() >= 0 ? MLOAN_TYPE->currentText() : QString();
    e.loanDate = boxDate(MLOAN_DATE);
    e.disburseDate = boxDate(MDISBURSE_DATE);
    e.loanAmount = payroll::typedNumber(MLOAN_AMT->text());
    e.instalment = payroll::typedNumber(MINSTALLMENT->text());
    e.instalments = payroll::typedNumber(MNO_INSTALLMENT->text());
    e.interestPercent = payroll::typedNumber(MINT_PERCENT->text());
    e.deductionHead = MEDPS_ID->text();
    e.interestLast = CINT_LAST->isChecked();
    return e;
}

bool LOANTRANF::saveEntry()
{
    if (!maySave())
        return false;
    // An empty date box is no date (the allocation asks for the loan date); a part-typed one, or
    // one no payroll holds, is refused by its name.
    const auto loanDate = readDateBox(MLOAN_DATE);
    if (!loanDate)
        return false;
    const auto disburseDate = readDateBox(MDISBURSE_DATE);
    if (!disburseDate)
        return false;
    loans::LoanEntry entry = entryFromBoxes();
    entry.loanDate = *loanDate;
    entry.disburseDate = *disburseDate;
    // Each number is the one its box's text begins with; only a figure beyond the amount limit is
    // refused, naming the box.
    const auto amount = readTypedNumber(MLOAN_AMT, QStringLiteral("Loan Amount"));
    if (!amount)
        return false;
    const auto instalment = readTypedNumber(MINSTALLMENT, QStringLiteral("Installment Amount"));
    if (!instalment)
        return false;
    const auto count = readTypedNumber(MNO_INSTALLMENT, QStringLiteral("No. of Installment"));
    if (!count)
        return false;
    const auto percent = readTypedNumber(MINT_PERCENT, QStringLiteral("Interest Rate"));
    if (!percent)
        return false;
    entry.loanAmount = *amount;
    entry.instalment = *instalment;
    entry.instalments = *count;
    entry.interestPercent = *percent;
    const loans::LoanSaveResult r = loans::saveLoan(session().payroll, entry);
    if (!r.refusal.ok()) {
        QWidget* focus = nullptr;
        switch (r.refusal.field) {
        case loans::LoanField::Employee: focus = MEMP_NAME; break;
        case loans::LoanField::LoanHead: focus = MLOAN_HEAD_ID; break;
        case loans::LoanField::LoanType: focus = MLOAN_TYPE; break;
        case loans::LoanField::LoanDate: focus = MLOAN_DATE; break;
        case loans::LoanField::DisburseDate: focus = MDISBURSE_DATE; break;
        case loans::LoanField::LoanAmount: focus = MLOAN_AMT; break;
        case loans::LoanField::Instalment: focus = MINSTALLMENT; break;
        case loans::LoanField::Instalments: focus = MNO_INSTALLMENT; break;
        case loans::LoanField::DeductionHead: focus = MEDPS_ID; break;
        case loans::LoanField::Month:
        case loans::LoanField::None: break;
        }
        if (focus && focus->isEnabled())
            focus->setFocus();
        Messages::info(r.refusal.message);
        return false;
    }
    MFIELD_ID->setText(QString::number(r.id));
    setSavedFlag(true);
    setLastName(QString::number(r.id));
    return true;
}

bool LOANTRANF::Write_Record(bool another)
{
    if (!saveEntry())
        return false;
    if (another) {
        New_Item();
        setSavedFlag(true);
    } else {
        Messages::info(QStringLiteral("Data Updated..."));
    }
    return true;
}

PagedRow LOANTRANF::Commit_Record(const db::Database&)
{
    // Saving goes through Write_Record; the frame's own store is not used by this form.
    return {loanId(), {MEMP_NAME->text()}};
}

bool LOANTRANF::Record_Exists(qint64 id) const
{
    return loans::readLoan(session().companyDb(), id).has_value();
}

void LOANTRANF::Delete_Record(const db::Database&, qint64 id)
{
    deleteWithMessage(id);
}

void LOANTRANF::Delete_Loan()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    if (!mayWrite(rightsItem(), security::Right::Delete))
        return;
    const db::Database db = session().companyDb();
    const QString refusal = loans::deleteRefusal(db, id);
    if (!refusal.isEmpty()) {
        Messages::info(refusal);
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure to Delete...yes/no")))
        return;
    deleteWithMessage(id);
    Refresh_All_Grid();
}

void LOANTRANF::deleteWithMessage(qint64 id)
{
    QString refusal;
    if (loans::deleteLoan(session().payroll, id, &refusal) == loans::LoanDeleteOutcome::MonthClosed)
        Messages::info(refusal);
}

void LOANTRANF::Find_Lookup()
{
    Show_Employee_Help(MFIND_TEXT, m_findId, MFIND_TEXT->text(),
                       {QStringLiteral(" AND EMP_ID IN (SELECT EMP_ID FROM LOAN WHERE EMP_ID > 0)"), {}});
}

void LOANTRANF::Find_Item()
{
    Find_Lookup();
    const qint64 found = loans::firstLoanOfEmployee(session().companyDb(), MFIND_TEXT->text());
    if (found == 0) {
        Messages::info(QStringLiteral("Record Not found..."));
        return;
    }
    setLastName(QString::number(found));
    Make_Page_No();
    Find_Text_For_Name();
}

QWidget* LOANTRANF::firstField() const
{
    return MMODE == QLatin1String("M") ? static_cast<QWidget*>(MEDPS_ID) : MEMP_NAME;
}

void LOANTRANF::Refresh_Loan_Grid()
{
    // A loan with a schedule keeps its terms locked.
    Enable_Disable_Loan(!m_schedulePane->refresh(session().payroll, loanId()));
}

void LOANTRANF::Enable_Disable_Loan(bool enable)
{
    for (QWidget* w : std::initializer_list<QWidget*>{MLOAN_AMT, MINSTALLMENT, MNO_INSTALLMENT, MLOAN_DATE, MDISBURSE_DATE, CINT_LAST, MLOAN_TYPE})
        w->setEnabled(enable);
}

void LOANTRANF::Generate_EMI()
{
    if (!Messages::question(QStringLiteral("Are You Sure To Generate Installment Pattern"), QString(), true))
        return;
    if (!maySave())
        return;
    const payroll::MonthGuard month = payroll::guardMonthWrite(session().payroll, {}, payroll::MonthRules::FiledMonths);
    if (!month.ok()) {
        Messages::info(month.message());
        return;
    }
    saveEntry();
    const qint64 id = loanId();
    if (id == 0)
        return;
    const QStringList notes = loans::generateInstalments(session().payroll, id);
    for (const QString& n : notes)
        Messages::info(n);
    Refresh_Loan_Grid();
    setSavedFlag(true);
}

void LOANTRANF::Manual_Installment()
{
    m_schedulePane->Manual_Installment(session().payroll, [this] { return maySave(); });
}

void LOANTRANF::Automatic_Installment()
{
    m_schedulePane->Automatic_Installment(session().payroll, [this] { return maySave(); });
}

void LOANTRANF::Top_Up()
{
    const qint64 id = loanId();
    if (id == 0 || !maySave())
        return;
    const auto q = m_topUp->typedRequest(session().payroll.monthStart, session().payroll.monthEnd);
    if (!q)
        return;
    const payroll::MonthGuard month = payroll::guardMonthWrite(session().payroll, {}, payroll::MonthRules::FiledMonths);
    if (!month.ok()) {
        Messages::info(month.message());
        return;
    }
    const loans::TopUpPlan plan = loans::Top_Up_Loan(session().companyDb(), id, *q);
    if (plan.refused != loans::TopUpField::None) {
        m_topUp->focusOn(plan.refused);
        Messages::info(plan.refusal);
        return;
    }
    // The page comes back as leaving the loan head box brings it: the stored loan and its schedule.
    Check_Loan_Head();
    setSavedFlag(true);
    Messages::info(QStringLiteral("Data Saved"));
}

void LOANTRANF::Print_Report(qint64 id)
{
    const Session& s = session();
    const reports::ReportJob job = loans::loanReportJob(s.payroll, id, s.printCompanyName, s.companyAddress, QStringLiteral("Loan Allocation"));
    report::ReportViewer* viewer = reports::previewJob(s.payroll, job);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(QStringLiteral("Report"));
    viewer->resize(900, 700);
    viewer->show();
    // The report stays open; the allocation form closes and is opened again from the menu.
    unload();
}

void LOANTRANF::instalmentChanged()
{
    const double v = payroll::typedNumber(MINSTALLMENT->text());
    const loans::LoanRefusal r = loans::checkAmounts(payroll::typedNumber(MLOAN_AMT->text()), v);
    if (!r.ok())
        Messages::info(r.message);
    if (v != m_instalmentBefore && v > 0) {
        MNO_INSTALLMENT->setText(QString::number(loans::instalmentsFor(payroll::typedNumber(MLOAN_AMT->text()), v)));
        m_countBefore = payroll::typedNumber(MNO_INSTALLMENT->text());
        // The number follows the instalment: it is closed until the form opens it again.
        MNO_INSTALLMENT->setEnabled(false);
    }
    m_instalmentBefore = v;
}

bool LOANTRANF::Check_Employee()
{
    const db::Database db = session().companyDb();
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_NAME = ?"), {MEMP_NAME->text()}).toInt() > 0)
        return true;
    Messages::info(QStringLiteral("Invalid Employee"));
    return false;
}

bool LOANTRANF::Check_Loan_Head()
{
    const db::Database db = session().companyDb();
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM LOANMST WHERE LOAN_HEAD = ?"), {MLOAN_HEAD_ID->text()}).toInt() == 0) {
        Messages::info(loans::unknownLoanHead().message);
        return false;
    }
    // A known head starts the loan's entry again: the saved loan comes back as stored, an unsaved
    // one keeps its employee and head alone.
    setLookupsActive(false);
    const bool nameOpen = MEMP_NAME->isEnabled();
    const bool headOpen = MLOAN_HEAD_ID->isEnabled();
    Clear_Item();
    if (const qint64 id = loanId(); id > 0 && loans::readLoan(db, id)) {
        const QString name = MEMP_NAME->text();
        const QString head = MLOAN_HEAD_ID->text();
        Populate_Item(id);
        MEMP_NAME->setText(name);
        MLOAN_HEAD_ID->setText(head);
    }
    MEMP_NAME->setEnabled(nameOpen);
    MLOAN_HEAD_ID->setEnabled(headOpen);
    return true;
}

loans::LoanRefusal LOANTRANF::amountsRefusal() const
{
    return loans::checkAmounts(payroll::typedNumber(MLOAN_AMT->text()), payroll::typedNumber(MINSTALLMENT->text()));
}

bool LOANTRANF::Check_Deduction_Head()
{
    const loans::LoanRefusal r = loans::checkDeductionHead(session().companyDb(), MEDPS_ID->text());
    if (!r.ok())
        Messages::info(r.message);
    return r.ok();
}

bool LOANTRANF::Check_Loan_Date()
{
    // A text that is no date is the date box's own concern; the empty mask passes.
    const QDate date = boxDate(MLOAN_DATE);
    if (!date.isValid())
        return true;
    const db::Database db = session().companyDb();
    const qint64 empId = db.scalar(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_NAME = ?"), {MEMP_NAME->text()}).toLongLong();
    qint64 edpsId = 0;
    loans::checkDeductionHead(db, MEDPS_ID->text(), &edpsId);
    const loans::LoanRefusal r = loans::checkOverlap(db, loanId(), empId, edpsId, date);
    if (!r.ok())
        Messages::info(r.message);
    return r.ok();
}

void LOANTRANF::countChanged()
{
    const double v = payroll::typedNumber(MNO_INSTALLMENT->text());
    if (v != m_countBefore && v > 0) {
        MINSTALLMENT->setText(QString::number(loans::instalmentFor(payroll::typedNumber(MLOAN_AMT->text()), v)));
        m_instalmentBefore = payroll::typedNumber(MINSTALLMENT->text());
        MINSTALLMENT->setEnabled(false);
    }
    m_countBefore = v;
}

bool LOANTRANF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == MINSTALLMENT)
            m_instalmentBefore = payroll::typedNumber(MINSTALLMENT->text());
        else if (watched == MNO_INSTALLMENT)
            m_countBefore = payroll::typedNumber(MNO_INSTALLMENT->text());
    }
    if (event->type() == QEvent::FocusIn && (watched == MEMP_NAME || watched == MLOAN_HEAD_ID || watched == MEDPS_ID))
        setLookupsActive(true);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        if (watched == MEMP_NAME) {
            Show_Employee_Help(MEMP_NAME, m_findId, MEMP_NAME->text(), {});
            return true;
        }
        if (watched == MLOAN_HEAD_ID) {
            Func_Help(QStringLiteral("LOAN_HEAD"), QStringLiteral("LOANMST"), MLOAN_HEAD_ID->text(), {}, MLOAN_HEAD_ID,
                      QStringLiteral("Loan Type"));
            return true;
        }
        if (watched == MEDPS_ID) {
            Func_Help(QStringLiteral("EDPS"), QStringLiteral("EDPS"), MEDPS_ID->text(), {QStringLiteral(" AND E_D = 'D'"), {}}, MEDPS_ID,
                      QStringLiteral("Deduction Head"));
            return true;
        }
    }
    if (watched == LOAN_GRID && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F2 || key == Qt::Key_F3) {
            guarded("LOAN_GRID_KeyDown", [this, key] {
                if (key == Qt::Key_F2)
                    Manual_Installment();
                else
                    Automatic_Installment();
            });
            return true;
        }
    }
    return Paged_Master_Form::eventFilter(watched, event);
}

} // namespace zorv

#include "moc_loantranf.cpp"
