#include "outputs/forms/reportf.h"
#include "tax/deposits/salarydetailexport.h"
#include "pftrust/pftrustaccount.h"
#include "reports/registers/forms/headselectionframe.h"
#include "outputs/forms/reportrequests.h"
#include "reports/registers/registers.h"
#include "outputs/mis/bonusregister.h"
#include "outputs/mis/clientregister.h"
#include "outputs/mis/ctcbook.h"
#include "outputs/mis/holdstop.h"
#include "outputs/mis/importlayout.h"
#include "outputs/mis/leaveregister.h"
#include "outputs/mis/masterbook.h"
#include "outputs/mis/overtime.h"
#include "outputs/mis/salaryregisterbook.h"
#include "reports/render/reportrender.h"

#include "foundation/common/commonfunctions.h"
#include "foundation/context/filters.h"
#include "core/logincontext.h"
#include "core/forms/mainf.h"
#include "ui/masterhelpers.h"
#include "ui/uiservices.h"
#include "foundation/common/messages.h"
#include "foundation/context/settingnumbers.h"
#include "platform/report/reportviewer.h"
#include "platform/workbook/showworkbook.h"
#include "statutory/esi/esiupload.h"
#include "schema/seeds.h"
#include "security/forms/currentrights.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv::reports {

namespace {

// The main window the program runs (none in some tests).
MAINF* existingMain()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MAINF*>(w))
            return m;
    return nullptr;
}

REPORTF*& theForm()
{
    static REPORTF* form = nullptr;
    return form;
}

QPointer<QMdiSubWindow>& viewerWindow()
{
    static QPointer<QMdiSubWindow> w;
    return w;
}

QString names(const QList<PickedItem>& items)
{
    QStringList n;
    for (const PickedItem& p : items)
        n << p.name;
    return n.join(QStringLiteral(", "));
}

const QString kLocationCaption = QStringLiteral("Select Location");
const QString kHeadsCaption = QStringLiteral("Reimbursement/Perks");
const QString kResignedCaption = QStringLiteral("Resigned Employees Only");
const QString kEmployeeCaption = QStringLiteral("Select Employees");

} // namespace

REPORTF& REPORTF::instance()
{
    if (!theForm())
        theForm() = new REPORTF;
    return *theForm();
}

void REPORTF::unloadInstance()
{
    if (REPORTF* f = theForm()) {
        theForm() = nullptr;
        f->hide();
        f->deleteLater();
    }
}

SessionPtr REPORTF::session() const
{
    return m_services->session();
}

// The multi-select picker: the offered items with check boxes and a search line.
std::optional<QList<PickedItem>> REPORTF::pick(const QString& caption, const QList<PickedItem>& offered)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PICKER"));
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* search = new QLineEdit(&dialog);
    search->setPlaceholderText(QStringLiteral("Search"));
    auto* list = new QListWidget(&dialog);
    for (const PickedItem& p : offered) {
        auto* item = new QListWidgetItem(p.name, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    QObject::connect(search, &QLineEdit::textChanged, list, [list](const QString& text) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setHidden(!list->item(i)->text().contains(text, Qt::CaseInsensitive));
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(search);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.resize(360, 420);
    if (m_services->runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    QList<PickedItem> chosen;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            chosen << offered[i];
    return chosen;
}

REPORTF::REPORTF()
    : QWidget(existingMain(), Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
    , m_services(&UiServices::current())
{
    setObjectName(QStringLiteral("REPORTF"));
    setWindowTitle(QString());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(pal);
    buildControls();
    bindModel();
    resetControls();
    resize(582, 562);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

QWidget* REPORTF::pickerRow(PickList list, const QString& name, const QString& caption, QCheckBox*& check, QLineEdit*& box)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    check = new QCheckBox(caption, row);
    check->setObjectName(QLatin1Char('C') + name);
    check->setMinimumWidth(200);
    box = new QLineEdit(row);
    box->setObjectName(QStringLiteral("MALL_") + name);
    box->setReadOnly(true);
    h->addWidget(check);
    h->addWidget(box, 1);
    m_checks.insert(int(list), check);
    m_boxes.insert(int(list), box);
    connect(check, &QCheckBox::clicked, this, [this, list](bool ticked) { onCheck(list, ticked); });
    return row;
}

void REPORTF::buildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 6, 30, 10);

    auto* top = new QHBoxLayout;
    LTITLE = new QLabel(QStringLiteral("Reports."), this);
    LTITLE->setObjectName(QStringLiteral("LTITLE"));
    QFont tf = LTITLE->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() + 3);
    LTITLE->setFont(tf);
    MMNTH = new QComboBox(this);
    MMNTH->setObjectName(QStringLiteral("MMNTH"));
    MMNTH->setMinimumWidth(120);
    MMONTH = new QLineEdit(this);
    MMONTH->setObjectName(QStringLiteral("MMONTH"));
    MMONTH->setInputMask(QStringLiteral("99/99/9999"));
    MMONTH->hide();
    FPERIOD = new QFrame(this);
    FPERIOD->setObjectName(QStringLiteral("FPERIOD"));
    auto* period = new QHBoxLayout(FPERIOD);
    period->setContentsMargins(0, 0, 0, 0);
    MFDATE = new QLineEdit(FPERIOD);
    MFDATE->setObjectName(QStringLiteral("MFDATE"));
    MTDATE = new QLineEdit(FPERIOD);
    MTDATE->setObjectName(QStringLiteral("MTDATE"));
    for (QLineEdit* d : {MFDATE, MTDATE}) {
        d->setInputMask(QStringLiteral("99/99/9999"));
        d->setFixedWidth(90);
    }
    period->addWidget(new QLabel(QStringLiteral("From:"), FPERIOD));
    period->addWidget(MFDATE);
    period->addWidget(new QLabel(QStringLiteral("To:"), FPERIOD));
    period->addWidget(MTDATE);
    top->addWidget(LTITLE, 1);
    top->addWidget(FPERIOD);
    top->addWidget(MMNTH);
    outer->addLayout(top);
    connect(MMNTH, &QComboBox::activated, this, [this] {
        const QDate month = ReportFormModel::monthOfName(*session(), MMNTH->currentText());
        MMONTH->setText(month.isValid() ? month.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    });

    QCheckBox* c = nullptr;
    QLineEdit* b = nullptr;
    QWidget* locationRow = pickerRow(PickList::Location, QStringLiteral("LOCATION"), kLocationCaption, c, b);
    CLOCATION = c;
    MALL_LOCATION = b;
    locationRow->layout()->setContentsMargins(11, 0, 11, 0); // lines up with the criteria frame's rows
    outer->addWidget(locationRow);

    PF_FRAME = new QGroupBox(QStringLiteral("Cheque Details"), this);
    PF_FRAME->setObjectName(QStringLiteral("PF_FRAME"));
    auto* cheque = new QGridLayout(PF_FRAME);
    CC = new QComboBox(PF_FRAME);
    CC->setObjectName(QStringLiteral("CC"));
    CC->addItems({QStringLiteral("Original"), QStringLiteral("Duplicate"), QStringLiteral("triplicate"),
                  QStringLiteral("Quadruplicate")});
    MPF_BANK_NAME = new QLineEdit(PF_FRAME);
    MPF_BANK_NAME->setObjectName(QStringLiteral("MPF_BANK_NAME"));
    MPF_CHEQUE_NO = new QLineEdit(PF_FRAME);
    MPF_CHEQUE_NO->setObjectName(QStringLiteral("MPF_CHEQUE_NO"));
    MPF_CHEQUE_DATE = new QLineEdit(PF_FRAME);
    MPF_CHEQUE_DATE->setObjectName(QStringLiteral("MPF_CHEQUE_DATE"));
    MPF_CHEQUE_DATE->setInputMask(QStringLiteral("99/99/9999"));
    MPF_CHEQUE_DATE->setFixedWidth(90);
    cheque->addWidget(new QLabel(QStringLiteral("Copy"), PF_FRAME), 0, 0);
    cheque->addWidget(CC, 0, 1);
    cheque->addWidget(new QLabel(QStringLiteral("Bank Name"), PF_FRAME), 1, 0);
    cheque->addWidget(MPF_BANK_NAME, 1, 1, 1, 3);
    cheque->addWidget(new QLabel(QStringLiteral("Cheque No."), PF_FRAME), 2, 0);
    cheque->addWidget(MPF_CHEQUE_NO, 2, 1);
    cheque->addWidget(new QLabel(QStringLiteral("Cheque Date"), PF_FRAME), 2, 2);
    cheque->addWidget(MPF_CHEQUE_DATE, 2, 3);
    outer->addWidget(PF_FRAME);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* f1 = new QVBoxLayout(Frame1);
    frameHold = new QFrame(Frame1);
    frameHold->setObjectName(QStringLiteral("frameHold"));
    auto* hold = new QHBoxLayout(frameHold);
    hold->setContentsMargins(0, 0, 0, 0);
    OSTOP = new QRadioButton(QStringLiteral("Stop"), frameHold);
    OHOLD = new QRadioButton(QStringLiteral("Hold"), frameHold);
    OBOTH = new QRadioButton(QStringLiteral("Both"), frameHold);
    OSTOP->setObjectName(QStringLiteral("OSTOP"));
    OHOLD->setObjectName(QStringLiteral("OHOLD"));
    OBOTH->setObjectName(QStringLiteral("OBOTH"));
    for (QRadioButton* r : {OSTOP, OHOLD, OBOTH})
        hold->addWidget(r);
    f1->addWidget(frameHold);
    m_partRow = new QWidget(Frame1);
    auto* partRow = new QHBoxLayout(m_partRow);
    partRow->setContentsMargins(0, 0, 0, 0);
    lblPrintAB = new QLabel(QStringLiteral("Select option for printing"), m_partRow);
    lblPrintAB->setObjectName(QStringLiteral("lblPrintAB"));
    lblPrintAB->setMinimumWidth(200);
    cmbPartAB = new QComboBox(m_partRow);
    cmbPartAB->setObjectName(QStringLiteral("cmbPartAB"));
    cmbPartAB->addItems({QStringLiteral("Part A & B"), QStringLiteral("Part B only")});
    partRow->addWidget(lblPrintAB);
    partRow->addWidget(cmbPartAB, 1);
    f1->addWidget(m_partRow);

    m_criteriaRows = new QWidget(Frame1);
    auto* cr = new QVBoxLayout(m_criteriaRows);
    cr->setContentsMargins(0, 0, 0, 0);
    cr->addWidget(pickerRow(PickList::City, QStringLiteral("CITY"), QStringLiteral("Select City"), c, b));
    cr->addWidget(pickerRow(PickList::Grade, QStringLiteral("GRADE"), QStringLiteral("Select Grade"), c, b));
    cr->addWidget(pickerRow(PickList::Department, QStringLiteral("DEPT"), QStringLiteral("Select Department"), c, b));
    cr->addWidget(pickerRow(PickList::Designation, QStringLiteral("DESIG"), QStringLiteral("Select Designation"), c, b));
    auto* basisRow = new QHBoxLayout;
    auto* label8 = new QLabel(QStringLiteral("Basis (Contract/Salary)"), m_criteriaRows);
    label8->setObjectName(QStringLiteral("Label8"));
    label8->setMinimumWidth(200);
    MBASIS = new QComboBox(m_criteriaRows);
    MBASIS->setObjectName(QStringLiteral("MBASIS"));
    basisRow->addWidget(label8);
    basisRow->addWidget(MBASIS, 1);
    cr->addLayout(basisRow);
    f1->addWidget(m_criteriaRows);

    Frame2 = new QFrame(Frame1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* f2 = new QVBoxLayout(Frame2);
    f2->setContentsMargins(0, 0, 0, 0);
    QWidget* bankRow = pickerRow(PickList::Bank, QStringLiteral("BANK_NAME"), QStringLiteral("Select Bank"), c, b);
    m_checks[int(PickList::Bank)]->setObjectName(QStringLiteral("CBANK"));
    f2->addWidget(bankRow);
    auto* modeRow = new QHBoxLayout;
    auto* label10 = new QLabel(QStringLiteral("Payment Mode"), Frame2);
    label10->setObjectName(QStringLiteral("Label10"));
    label10->setMinimumWidth(200);
    MPYMT_MODE = new QComboBox(Frame2);
    MPYMT_MODE->setObjectName(QStringLiteral("MPYMT_MODE"));
    modeRow->addWidget(label10);
    modeRow->addWidget(MPYMT_MODE, 1);
    f2->addLayout(modeRow);
    f1->addWidget(Frame2);

    Frame3 = new QFrame(Frame1);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    m_frame3Layout = new QVBoxLayout(Frame3);
    m_frame3Layout->setContentsMargins(0, 0, 0, 0);
    QWidget* empRow = pickerRow(PickList::Employee, QStringLiteral("EMP_NAME"), kEmployeeCaption, c, b);
    m_employeeCheck = c;
    c->setObjectName(QStringLiteral("CALL_EMP_NAME"));
    m_rows.insert(Row::Employee, empRow);
    m_rows.insert(Row::Sheet, pickerRow(PickList::Sheet, QStringLiteral("SHEET"), QStringLiteral("Sheet No"), c, b));
    c->setObjectName(QStringLiteral("CSHEET"));
    m_rows.insert(Row::Heads, pickerRow(PickList::Head, QStringLiteral("REIMBURSMENT_PERK"), kHeadsCaption, c, b));
    m_headsCheck = c;
    c->setObjectName(QStringLiteral("CREIMBURSMENT_PERK"));
    m_rows.insert(Row::Leave, pickerRow(PickList::Leave, QStringLiteral("LEAVE"), QStringLiteral("Select Leave Heads"), c, b));
    m_rows.insert(Row::CostCentre, pickerRow(PickList::CostCentre, QStringLiteral("COST_CENTER"), QStringLiteral("Select Cost Center"), c, b));
    m_rows.insert(Row::State, pickerRow(PickList::State, QStringLiteral("STATE_NAME"), QStringLiteral("Select State"), c, b));
    c->setObjectName(QStringLiteral("CSTATE"));
    const auto flag = [this](const QString& key, const char* name, const QString& caption) {
        auto* cb = new QCheckBox(caption);
        cb->setObjectName(QString::fromLatin1(name));
        m_rows.insert(key, cb);
        return cb;
    };
    CCURRENT_EMP = flag(Row::Current, "CCURRENT_EMP", QStringLiteral("Current Employees Only"));
    CRESIGNED_EMPLOYEES = flag(Row::Resigned, "CRESIGNED_EMPLOYEES", kResignedCaption);
    CPRV_DOR = flag(Row::PreviousYearLeavers, "CPRV_DOR", QStringLiteral("Exclude employees resigned in previous year"));
    CSHOW_NON_PRINTABLE_EDPS = flag(Row::NonPrintable, "CSHOW_NON_PRINTABLE_EDPS", QStringLiteral("Show Non-Printable E/D/P/S Heads"));
    CHRA_ANEXTURE = flag(Row::HraAnnexure, "CHRA_ANEXTURE", QStringLiteral("Print HRA Anexture"));
    connect(CCURRENT_EMP, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setCurrentOnly(on);
        CRESIGNED_EMPLOYEES->setChecked(m_model.resignedOnly);
    });
    connect(CRESIGNED_EMPLOYEES, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setResignedOnly(on);
        CCURRENT_EMP->setChecked(m_model.currentOnly);
    });
    auto* udfRow = new QWidget;
    auto* uh = new QHBoxLayout(udfRow);
    uh->setContentsMargins(0, 0, 0, 0);
    CUDF_VALUE = new QCheckBox(QStringLiteral("UDF"), udfRow);
    CUDF_VALUE->setObjectName(QStringLiteral("CUDF_VALUE"));
    cmdUDFView = new QPushButton(QStringLiteral("&View"), udfRow);
    cmdUDFView->setObjectName(QStringLiteral("cmdUDFView"));
    cmdUDFView->setEnabled(false);
    uh->addWidget(CUDF_VALUE);
    uh->addWidget(cmdUDFView);
    uh->addStretch(1);
    m_rows.insert(Row::Udf, udfRow);
    for (QWidget* w : m_rows)
        m_frame3Layout->addWidget(w);
    f1->addWidget(Frame3);
    f1->addStretch(1);
    outer->addWidget(Frame1, 1);

    frameUDF = new QFrame(this);
    frameUDF->setObjectName(QStringLiteral("frameUDF"));
    frameUDF->setFrameShape(QFrame::Box);
    frameUDF->setAutoFillBackground(true);
    auto* fu = new QVBoxLayout(frameUDF);
    vsUDF = new QTableWidget(0, 5, frameUDF);
    vsUDF->setObjectName(QStringLiteral("vsUDF"));
    vsUDF->setHorizontalHeaderLabels({QStringLiteral("SrNo."), QStringLiteral("UDF_ID"), QStringLiteral("UDF Code"),
                                      QStringLiteral("UDF Name"), QStringLiteral("UDF Value")});
    vsUDF->setColumnHidden(1, true);
    vsUDF->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vsUDF->horizontalHeader()->setStretchLastSection(true);
    vsUDF->verticalHeader()->hide();
    auto* udfOk = new QPushButton(QStringLiteral("&OK"), frameUDF);
    udfOk->setObjectName(QStringLiteral("cmdOK"));
    fu->addWidget(vsUDF);
    fu->addWidget(new QLabel(QStringLiteral("Press F2 for selection"), frameUDF));
    fu->addWidget(udfOk, 0, Qt::AlignRight);
    frameUDF->hide();
    connect(udfOk, &QPushButton::clicked, frameUDF, &QWidget::hide);
    connect(cmdUDFView, &QPushButton::clicked, this, [this] { showUdfFrame(); });
    connect(CUDF_VALUE, &QCheckBox::clicked, this, [this](bool on) {
        vsUDF->setRowCount(0);
        m_model.udf.clear();
        cmdUDFView->setEnabled(on);
        if (!on)
            return;
        m_model.udf = ReportFormModel::udfFields(session()->companyDb());
        for (const UdfChoice& u : m_model.udf) {
            const int r = vsUDF->rowCount();
            vsUDF->insertRow(r);
            vsUDF->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
            vsUDF->setItem(r, 1, new QTableWidgetItem(QString::number(u.udfId)));
            vsUDF->setItem(r, 2, new QTableWidgetItem(u.code));
            vsUDF->setItem(r, 3, new QTableWidgetItem(u.name));
            vsUDF->setItem(r, 4, new QTableWidgetItem(QString()));
        }
        showUdfFrame();
    });
    connect(vsUDF, &QTableWidget::cellDoubleClicked, this, [this](int r, int col) {
        if (col == 4)
            pickUdfValue(r);
    });

    CFILTER_EMP = new QCheckBox(QStringLiteral("EMP FILTER"), this);
    CFILTER_EMP->setObjectName(QStringLiteral("CFILTER_EMP"));
    CFILTER_EMP->hide();

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* name, const QString& caption) {
        auto* pb = new QPushButton(caption, this);
        pb->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(pb);
        return pb;
    };
    Command1 = button("Command1", QStringLiteral("&Preview"));
    Command2 = button("Command2", QStringLiteral("&Close"));
    Command3 = button("Command3", QStringLiteral("&Excel"));
    CMDINVALIDAREAR = button("CMDINVALIDAREAR", QStringLiteral("Invalid Arrear Allocated"));
    CMDAWARDREG = button("CMDAWARDREG", QStringLiteral("&Award"));
    CMDOTREGISTER = button("CMDOTREGISTER", QStringLiteral("Extra Working"));
    cmdASSIGN_EDPS = button("cmdASSIGN_EDPS", QStringLiteral("Select EDPS Heads"));
    buttons->addStretch(1);
    outer->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, [this] { Print_Reports(ReportMode::Print); });
    connect(Command3, &QPushButton::clicked, this, [this] { Print_Reports(ReportMode::Workbook); });
    connect(Command2, &QPushButton::clicked, this, [] { unloadInstance(); });
    connect(CMDAWARDREG, &QPushButton::clicked, this, [this] { AwardRegister(); });
    connect(CMDOTREGISTER, &QPushButton::clicked, this, [this] { AwardOTRegister(); });
    connect(CMDINVALIDAREAR, &QPushButton::clicked, this, [this] { InvalidArearAllocation(); });
    connect(cmdASSIGN_EDPS, &QPushButton::clicked, this, [this] { showHeadSelection(); });
}

// The controls edit the model: each change of a choice is written into it.
void REPORTF::bindModel()
{
    const auto date = [](const QString& text) { return QDate::fromString(text, QStringLiteral("dd/MM/yyyy")); };
    connect(MMONTH, &QLineEdit::textChanged, this, [this, date](const QString& t) { m_model.month = date(t); });
    connect(MFDATE, &QLineEdit::textChanged, this, [this](const QString& t) { m_model.fromText = t; });
    connect(MTDATE, &QLineEdit::textChanged, this, [this](const QString& t) { m_model.toText = t; });
    connect(MPYMT_MODE, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_model.paymentMode = t; });
    connect(MBASIS, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_model.basis = t; });
    connect(cmbPartAB, &QComboBox::currentIndexChanged, this, [this](int i) { m_model.partBOnly = i == 1; });
    const auto held = [this] {
        m_model.held = OSTOP->isChecked() ? HeldChoice::Stopped : OHOLD->isChecked() ? HeldChoice::Held : HeldChoice::Both;
    };
    for (QRadioButton* r : {OSTOP, OHOLD, OBOTH})
        connect(r, &QRadioButton::toggled, this, held);
    const std::pair<QCheckBox*, bool ReportFormModel::*> flags[] = {
        {CCURRENT_EMP, &ReportFormModel::currentOnly},
        {CRESIGNED_EMPLOYEES, &ReportFormModel::resignedOnly},
        {CPRV_DOR, &ReportFormModel::excludePreviousYearLeavers},
        {CSHOW_NON_PRINTABLE_EDPS, &ReportFormModel::showNonPrintableHeads},
        {CHRA_ANEXTURE, &ReportFormModel::hraAnnexure},
        {CFILTER_EMP, &ReportFormModel::onlyPickedEmployees},
        {CUDF_VALUE, &ReportFormModel::udfOn},
    };
    for (const auto& [box, flag] : flags)
        connect(box, &QCheckBox::toggled, this, [this, flag = flag](bool on) { m_model.*flag = on; });
}

void REPORTF::showUdfFrame()
{
    frameUDF->setGeometry(48, 80, width() - 86, height() - 150);
    frameUDF->raise();
    frameUDF->show();
}

void REPORTF::pickUdfValue(int r)
{
    if (r < 0 || r >= int(m_model.udf.size()) || m_model.udf[size_t(r)].code.trimmed().isEmpty())
        return;
    CUDF_VALUE->setChecked(true);
    const QList<PickedItem> offered = m_model.offeredUdfValues(session()->payroll, m_model.udf[size_t(r)].udfId);
    const auto chosen = offered.isEmpty() ? std::nullopt : pick(QStringLiteral("UDF Value"), offered);
    if (offered.isEmpty())
        Messages::info(QStringLiteral("Record Not Found..."));
    QStringList values;
    if (chosen)
        for (const PickedItem& p : *chosen)
            values << p.id.toString();
    m_model.udf[size_t(r)].values = values;
    vsUDF->item(r, 4)->setText(values.join(QStringLiteral(", ")));
    if (values.isEmpty()) {
        CUDF_VALUE->setChecked(false);
        cmdUDFView->setEnabled(false);
    }
}

void REPORTF::setPicks(PickList list, const QList<PickedItem>& items)
{
    m_model.setPicks(list, items);
    if (QLineEdit* b = box(list))
        b->setText(names(items));
    if (QCheckBox* c = check(list))
        c->setChecked(!items.isEmpty());
}

void REPORTF::onCheck(PickList list, bool ticked)
{
    if (!ticked) {
        setPicks(list, {});
        return;
    }
    try {
        const SessionPtr current = session();
        const QList<PickedItem> offered = m_model.offered(current->payroll, list, m_model.reportMonth(*current));
        if (offered.isEmpty()) {
            Messages::info(QStringLiteral("Record Not Found..."));
            setPicks(list, {});
            return;
        }
        const QString caption = check(list) ? check(list)->text().remove(QLatin1Char('&')) : QString();
        const auto chosen = pick(caption, offered);
        setPicks(list, chosen ? *chosen : QList<PickedItem>{});
    } catch (const std::exception& e) {
        setPicks(list, {});
        Messages::error(e, QStringLiteral("REPORTF"), QStringLiteral("Show_Select_Items"));
    }
}

void REPORTF::resetControls()
{
    m_model.reset();
    for (QLineEdit* b : m_boxes)
        b->clear();
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setChecked(false);
    vsUDF->setRowCount(0);
    cmdUDFView->setEnabled(false);
    frameUDF->hide();
    MFDATE->clear();
    MTDATE->clear();
    OBOTH->setChecked(true);
    m_headsCheck->setText(kHeadsCaption);
    CRESIGNED_EMPLOYEES->setText(kResignedCaption);
    m_employeeCheck->setText(kEmployeeCaption);
    MMNTH->setVisible(true);
    MMNTH->setEnabled(true);
    FPERIOD->hide();
    PF_FRAME->hide();
    CC->setCurrentIndex(0);
    frameHold->hide();
    m_partRow->hide();
    cmbPartAB->setCurrentIndex(0);
    for (QPushButton* pb : {Command3, CMDINVALIDAREAR, CMDAWARDREG, CMDOTREGISTER, cmdASSIGN_EDPS})
        pb->hide();
    Command3->setEnabled(true);
    Command1->setEnabled(true);
    // The choices the reset leaves as they are.
    m_model.title = LTITLE->text();
    m_model.month = QDate::fromString(MMONTH->text(), QStringLiteral("dd/MM/yyyy"));
    m_model.paymentMode = MPYMT_MODE->currentText();
    m_model.basis = MBASIS->currentText();
    m_model.partBOnly = cmbPartAB->currentIndex() == 1;
}

void REPORTF::arrange(const ReportMenuRequest& request, const QString& clientWord)
{
    resetControls();
    m_model.option = request.option;
    m_model.menuItem = request.item;
    // The payment mode and the Form 16 part are asked only when their frame is shown.
    const bool frame1 = request.criteria || !request.rows.isEmpty();
    m_model.paymentOffered = frame1 && request.payment;
    m_model.partOffered = frame1 && request.partAB;
    MMNTH->setVisible(request.month != MonthList::Hidden);
    MMNTH->setEnabled(request.month == MonthList::Enabled);
    CLOCATION->parentWidget()->setVisible(request.location);
    m_criteriaRows->setVisible(request.criteria);
    Frame1->setVisible(request.criteria || !request.rows.isEmpty());
    Frame2->setVisible(request.payment);
    FPERIOD->setVisible(request.period);
    PF_FRAME->setVisible(request.cheque);
    frameHold->setVisible(request.hold);
    m_partRow->setVisible(request.partAB);
    for (QWidget* w : m_rows) {
        m_frame3Layout->removeWidget(w);
        w->hide();
    }
    for (const QString& key : request.rows)
        if (QWidget* w = m_rows.value(key)) {
            m_frame3Layout->addWidget(w);
            w->show();
        }
    Frame3->setVisible(!request.rows.isEmpty());
    if (!request.headsCaption.isEmpty())
        m_headsCheck->setText(request.headsCaption);
    if (!request.resignedCaption.isEmpty())
        CRESIGNED_EMPLOYEES->setText(request.resignedCaption);
    if (!request.employeeCaption.isEmpty())
        m_employeeCheck->setText(request.employeeCaption);
    Command3->setVisible(request.excel);
    CMDINVALIDAREAR->setVisible(request.invalidArrear);
    cmdASSIGN_EDPS->setVisible(request.headSelection);
    const QString word = clientWord.toUpper();
    if (word == QLatin1String("VESKAR") && request.clientBranches.contains(QStringLiteral("VESKAR"))) {
        CMDAWARDREG->show();
        CMDOTREGISTER->show();
    } else if (word == QLatin1String("MORVENT") && request.clientBranches.contains(QStringLiteral("MORVENT"))) {
        CMDOTREGISTER->show();
    }
}

void REPORTF::Form_Load_Event()
{
    const SessionPtr current = session();
    MMNTH->clear();
    MMNTH->addItems(ReportFormModel::monthNames(*current));
    MMNTH->setCurrentText(QLocale::c().monthName(current->monthStart().month()));
    MMONTH->setText(current->monthStart().toString(QStringLiteral("dd/MM/yyyy")));
    MBASIS->clear();
    MBASIS->addItems({QStringLiteral("All"), QStringLiteral("Salary"), QStringLiteral("Contract")});
    MPYMT_MODE->clear();
    MPYMT_MODE->addItems({QStringLiteral("All"), QStringLiteral("Cheque"), QStringLiteral("Cash"), QStringLiteral("Transfer"),
                          QStringLiteral("DD"), QStringLiteral("NEFT")});
}

void REPORTF::Open_Report_Form(const QString& title)
{
    Form_Load_Event();
    if (option() == QLatin1String("OPROFESSIONAL_TAX") || option() == QLatin1String("OPROFESSIONAL_TAX_EMP")) {
        m_frame3Layout->addWidget(m_rows.value(Row::State));
        m_rows.value(Row::State)->show();
    }
    LTITLE->setText(title);
    m_model.title = title;
    if (!isVisible()) {
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

ReportRequest REPORTF::buildRequest() const
{
    return m_model.buildRequest(*session());
}

void REPORTF::output(const payroll::PayrollContext& pc, const ReportJob& job, bool secondWindow)
{
    if (m_output) {
        m_output(pc, job);
        return;
    }
    report::ReportViewer* viewer = previewJob(pc, job);
    viewer->setWindowTitle(QStringLiteral("Report"));
    MAINF* main = existingMain();
    if (main && main->mdiArea()) {
        if (viewerWindow() && !secondWindow)
            viewerWindow()->close();
        QMdiSubWindow* sub = main->mdiArea()->addSubWindow(viewer);
        sub->setObjectName(QStringLiteral("frmCrystalViewer"));
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(secondWindow && !job.title.isEmpty() ? job.title : QStringLiteral("Report"));
        sub->showMaximized();
        if (!secondWindow)
            viewerWindow() = sub;
    } else {
        viewer->resize(900, 700);
        viewer->show();
    }
}

void REPORTF::Print_Reports(ReportMode mode)
{
    if (m_running)
        return; // a second press while the report runs
    m_running = true;
    Command1->setEnabled(false);
    Command3->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    try {
        const SessionPtr current = session();
        const QString reportOption = m_model.option;
        schema::Save_Processing_Date(current->companyDb(), m_model.reportMonth(*current), current->companyName());
        if (!reportOption.isEmpty() && security::checkRight(m_model.menuItem, security::Right::Print)) {
            const ReportBuilder builder = reportBuilder(reportOption, mode);
            if (reportOption == QLatin1String("OSHIPWITHCOMPUTE") && picks(PickList::Employee).isEmpty())
                Messages::info(QStringLiteral("Please Select Single Employee Then Try to print..."));
            else if (mode == ReportMode::Workbook && reportOption == QLatin1String("ONEW_EMP_LIST"))
                Joining_Leaving_List_Excel(QStringLiteral("DOJ"));
            else if (mode == ReportMode::Workbook && reportOption == QLatin1String("OEX_EMP_LIST"))
                Joining_Leaving_List_Excel(QStringLiteral("DOR"));
            else if (reportOption == QLatin1String("OESI_ERETURN"))
                EsiEreturn();
            else if (reportOption == QLatin1String("OEXPORT_EMP_SALARY_DETAIL"))
                Export_Emp_Salary_Detail();
            else if (reportOption == QLatin1String("OSUB_ACCOUNT"))
                Subscriber_Account();
            else if (mode == ReportMode::Workbook && reportOption == QLatin1String("OSALARY_REGISTER"))
                Salary_Register_Excel();
            else if (reportOption == QLatin1String("OEXPORT_MASTER_EXCEL"))
                Export_Master_to_Excel();
            else if (mode == ReportMode::Workbook && reportOption == QLatin1String("OBONUS"))
                Bonus_Register_Excel();
            else if (mode == ReportMode::Workbook && reportOption == QLatin1String("OCTC"))
                CTC_Report_Excel();
            else if (reportOption == QLatin1String("OHOLDSTOP"))
                Hold_Stop_Excel();
            else if (reportOption == QLatin1String("OEXPORT_EXCEL_AS_IMPORT"))
                Export_Master_to_Excel_as_Import();
            else if (!builder)
                Messages::info(notAvailableText());
            else {
                const payroll::PayrollContext& pc = current->payroll;
                ReportRequest request = m_model.buildRequest(*current);
                if (!PF_FRAME->isHidden()) {
                    request.answers.insert(kAnswerCopy, CC->currentText());
                    request.answers.insert(kAnswerChequeBank, MPF_BANK_NAME->text());
                    request.answers.insert(kAnswerChequeNo, MPF_CHEQUE_NO->text());
                    request.answers.insert(kAnswerChequeDate, QDate::fromString(MPF_CHEQUE_DATE->text(), QStringLiteral("dd/MM/yyyy")));
                }
                if (reportOption == QLatin1String("OFORM16")) {
                    // The date printed on Form 16, asked at each print; Cancel prints none.
                    const std::optional<QString> date = askText(QStringLiteral("Date"), QStringLiteral("Enter Date:"),
                                                                QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
                    request.answers.insert(kAnswerForm16Date, date.value_or(QString()));
                }
                if (askReportQuestions(pc, mode, request))
                    output(pc, builder(pc, request));
                for (const char* taxOption : {"OCOMPUTATION", "OSHIPWITHCOMPUTE", "OFORM16"})
                    if (reportOption == QLatin1String(taxOption))
                        PrintHRAAnexture();
            }
        }
    } catch (const ReportInputError& e) {
        // Nothing to report on: told, not treated as a failure.
        Messages::info(e.message());
    } catch (const std::exception& e) {
        Messages::critical(QString::fromStdString(e.what()));
    }
    QApplication::restoreOverrideCursor();
    Command1->setEnabled(true);
    Command3->setEnabled(true);
    m_running = false;
}

bool REPORTF::askReportQuestions(const payroll::PayrollContext& pc, ReportMode mode, ReportRequest& request)
{
    const QString reportOption = m_model.option;
    const auto ask = [](const char* title, const char* prompt, const char* offered) {
        return askText(QString::fromLatin1(title), QString::fromLatin1(prompt), QString::fromLatin1(offered));
    };
    if (reportOption == QLatin1String("OSALARY_REGISTER") && mode == ReportMode::Print) {
        // The template groups by department for "D"; Cancel passes no answer.
        const auto grouping = ask("Grouping On", "Enter Grouping On \n[D]-----Department\n[N]-----NA", "N");
        request.answers.insert(QStringLiteral("grouping"), grouping.value_or(QString()));
    } else if (reportOption == QLatin1String("OSALARY_REGISTER_COLUMN")) {
        // Asked only when a second format is named; any answer but 2, 3 or 4 takes the first.
        if (!pc.settings.text(Setting::SalaryRegisterColumnFormatReportFileName).isEmpty()
            && !pc.settings.isBlank(Setting::SalaryRegisterColumnFormatReportFileName2)) {
            const auto no = ask("Format No", "Enter Salary Register Format No [1-4]", "1");
            request.answers.insert(QStringLiteral("formatNo"), no.value_or(QString()));
        }
    } else if (reportOption == QLatin1String("OREIMBURSMENT_BALANCE")) {
        const auto type = ask("Type", "Enter Type \n[R]----Only Reimbursement\n[A]-----Reimbursement & Salary Both", "R");
        const QString typed = type.value_or(QString()).trimmed().toUpper();
        if (typed.isEmpty())
            return false;   // no type: nothing is worked out or shown
        request.answers.insert(QStringLiteral("type"), typed);
        if (picks(PickList::Employee).isEmpty()) {
            const auto page = ask("Separate Page", "Separeate Page For Employee\n[Y]---Yes\n[N]---No\n", "N");
            request.answers.insert(QStringLiteral("separatePage"), page.value_or(QString()).trimmed().toUpper());
        }
    } else if (reportOption == QLatin1String("OPROFESSIONAL_TAX") || reportOption == QLatin1String("OPROFESSIONAL_TAX_EMP")) {
        // Location or state grouping; the slab-wise statement ends on an empty answer.
        const auto grouping = ask("Grouping On", "Select Locationwise/Statewise \r\n[L]-----Location\r\n[S]-----State", "L");
        const QString typed = grouping.value_or(QString());
        if (typed.isEmpty() && reportOption == QLatin1String("OPROFESSIONAL_TAX"))
            return false;
        request.answers.insert(QStringLiteral("grouping"), typed);
    } else if (reportOption == QLatin1String("OPF_STATEMENT")) {
        // "D" groups the PF statement by department; any other answer, Cancel included, orders it by code.
        const auto sorting = ask("Sorting", "Enter Sorting On \n[D]------Department\n[E]-------Employee Code", "E");
        request.answers.insert(QStringLiteral("sorting"), sorting.value_or(QString()).trimmed().toUpper());
    } else if (reportOption == QLatin1String("OPF_STATEMENT_TRUST")) {
        // As the PF statement; "L" sums the month by location.
        const auto sorting =
            ask("Sorting", "Enter Sorting On \n[D]------Department\n[E]-------Employee Code\n[L]-------Location Wise Summary", "E");
        request.answers.insert(QStringLiteral("sorting"), sorting.value_or(QString()).trimmed().toUpper());
    } else if (reportOption == QLatin1String("OPFDLI")) {
        // "L" sums the EDLI statement by location; any other answer, Cancel included, lists the members.
        const auto wise = ask("Wise", "Enter Type \n[E]-----Employee Wise Details\n[L]-----Location Wise Summary", "E");
        request.answers.insert(QStringLiteral("wise"), wise.value_or(QString()).trimmed().toUpper());
    } else if (reportOption == QLatin1String("OPROJECTION_SHEET")) {
        // "P", "D" or "PD" narrow the summary; any other answer, Cancel included, lists everyone.
        const auto filter = ask("Filter",
                                "Enter Filter Type\r\n[P]-----Tax Payable Applicable\r\n[D]-----TDS Deducted\r\n"
                                "[PD]-----Tax Payable or TDS Deducted\r\n[A]----All",
                                "A");
        request.answers.insert(QStringLiteral("filter"), filter.value_or(QString()));
    } else if (reportOption == QLatin1String("OPF_TRUST_SOA")) {
        // "S" the summary, with the members' settlement status; anything else, Cancel included, the details.
        const auto format = ask("Format type", "Enter Type \n[S]-----Summary\n[D]-----Details", "D");
        const QString typed = format.value_or(QString()).trimmed().toUpper();
        request.answers.insert(QStringLiteral("format"), typed);
        if (typed == QLatin1String("S")) {
            const auto filter = ask("Filter", "Enter PF Settelement Status\n[NS]-----Only Account Not Setteled\n[OS]-----Only Account Setteled\n"
                                              "[O]-----Only Opening\n[A]-----All", "A");
            request.answers.insert(QStringLiteral("filter"), filter.value_or(QString()).trimmed().toUpper());
        }
    } else if ((reportOption == QLatin1String("OLEAVE_RGISTER") || reportOption == QLatin1String("OLEAVE_REGISTER_MONTHLY"))
               && request.answers.value(QStringLiteral("LEAVE_IDS")).value<QList<int>>().isEmpty()) {
        // Paid leave only for "P", every type for "A" or Cancel; any other answer is refused and
        // the question asked again.
        for (;;) {
            const auto type = askText(mis::kLeaveTypeTitle, mis::kLeaveTypePrompt, QStringLiteral("P"));
            const QString typed = type.value_or(QStringLiteral("A")).trimmed().toUpper();
            if (typed == QLatin1String("A") || typed == QLatin1String("P")) {
                request.answers.insert(mis::kAnswerLeaveType, typed);
                break;
            }
            Messages::info(QStringLiteral("Please enter A or P."));
        }
    } else if (reportOption == QLatin1String("OSALARY_VARIATION")) {
        // "S" prints the summary; any other answer, Cancel included, the detail.
        const auto type = ask("Type", "Enter Type \n[S]-----Summary\n[D]-----Detail", "S");
        request.answers.insert(QStringLiteral("type"), type.value_or(QString()).trimmed().toUpper());
    }
    return true;
}

void REPORTF::PrintHRAAnexture()
{
    if (!m_model.hraAnnexure || !security::checkRight(m_model.menuItem, security::Right::Print))
        return;
    if (picks(PickList::Employee).isEmpty()) {
        Messages::info(QStringLiteral("Please Select Employee Name then try to print hra anexture..."));
        return;
    }
    const ReportBuilder builder = reportBuilder(kHraAnnexureOption);
    if (!builder) {
        Messages::info(notAvailableText());
        return;
    }
    const SessionPtr current = session();
    output(current->payroll, builder(current->payroll, m_model.buildRequest(*current)), true);
}

void REPORTF::Joining_Leaving_List_Excel(const QString& column)
{
    QString file;
    try {
        const SessionPtr current = session();
        file = writeJoiningLeavingWorkbook(current->payroll, m_model.buildRequest(*current), column);
    } catch (const ReportInputError& e) {
        Messages::info(e.message());
        if (QWidget* box = e.control().isEmpty() ? nullptr : findChild<QWidget*>(e.control()))
            box->setFocus();
        return;
    }
    if (!workbook::showWorkbook(file))
        Messages::info(QStringLiteral("The list is written to ") + QDir::toNativeSeparators(file));
}

void REPORTF::Export_Emp_Salary_Detail()
{
    const SessionPtr current = session();
    const tax::deposits::SalaryDetailResult r = tax::deposits::exportSalaryDetail(current->payroll, m_model.buildRequest(*current));
    if (!r.taxMessage.isEmpty())
        Messages::info(r.taxMessage);
    if (r.status != tax::deposits::ExportStatus::Written) {
        Messages::info(r.message);
        return;
    }
    if (!workbook::showWorkbook(r.file))
        Messages::info(QStringLiteral("The workbook is written to ") + QDir::toNativeSeparators(r.file));
}

void REPORTF::Subscriber_Account()
{
    const SessionPtr current = session();
    const pftrust::AccountResult r = pftrust::subscriberAccounts(current->payroll, m_model.buildRequest(*current).employeeIds);
    if (r.status != pftrust::AccountStatus::Done) {
        Messages::info(r.message);
        return;
    }
    // One member's account is shown; several are written to the user's folder and listed.
    if (r.files.size() == 1 && workbook::showWorkbook(r.files.front()))
        return;
    QStringList written;
    for (const QString& f : r.files)
        written << QDir::toNativeSeparators(f);
    Messages::info(QStringLiteral("Subscriber accounts written: %1\n").arg(r.files.size()) + written.join(QLatin1Char('\n')));
}

void REPORTF::Salary_Register_Excel()
{
    const SessionPtr current = session();
    // A client folder with its own register layout takes the register with standard and paid amounts.
    if (const auto layout = mis::clientRegisterLayout(current->payroll)) {
        const QString file =
            mis::Client_Salary_Register_Excel(current->payroll, m_model.buildRequest(*current), *layout, m_model.menuItem);
        if (!workbook::showWorkbook(file))
            Messages::info(QStringLiteral("The register is written to ") + QDir::toNativeSeparators(file));
        return;
    }
    mis::SalaryRegisterRun run;
    run.layout = mis::registerLayoutOf(askText(mis::kRegisterTypeTitle, mis::kRegisterTypePrompt, QStringLiteral("S")).value_or(QString()));
    run.templateName = mis::salaryRegisterTemplate(current->payroll);
    run.menuItem = m_model.menuItem;
    const QString file = mis::Salary_Register_Excel(current->payroll, m_model.buildRequest(*current), run);
    if (!workbook::showWorkbook(file))
        Messages::info(QStringLiteral("The register is written to ") + QDir::toNativeSeparators(file));
}

void REPORTF::writeMisWorkbook(MisWorkbook write, const QString& written)
{
    const SessionPtr current = session();
    const QString file = write(current->payroll, m_model.buildRequest(*current), m_model.menuItem);
    if (!workbook::showWorkbook(file))
        Messages::info(written + QStringLiteral(" is written to ") + QDir::toNativeSeparators(file));
}

void REPORTF::Export_Master_to_Excel()
{
    writeMisWorkbook(mis::Export_Master_to_Excel, QStringLiteral("The employee master"));
}

void REPORTF::Bonus_Register_Excel()
{
    writeMisWorkbook(mis::Bonus_Register_Excel, QStringLiteral("The bonus register"));
}

void REPORTF::Export_Master_to_Excel_as_Import()
{
    writeMisWorkbook(mis::Export_Master_to_Excel_as_Import, QStringLiteral("The employee master"));
}

void REPORTF::CTC_Report_Excel()
{
    writeMisWorkbook(mis::CTC_Report_Excel, QStringLiteral("The report"));
}

void REPORTF::Hold_Stop_Excel()
{
    try {
        writeMisWorkbook(mis::Hold_Stop_Excel, QStringLiteral("The list"));
    } catch (const ReportInputError& e) {
        Messages::info(e.message());
        if (QWidget* box = e.control().isEmpty() ? nullptr : findChild<QWidget*>(e.control()))
            box->setFocus();
    }
}

void REPORTF::InvalidArearAllocation()
{
    try {
        const SessionPtr current = session();
        const QString file = mis::InvalidArearAllocation(current->payroll, m_model.menuItem);
        if (!workbook::showWorkbook(file))
            Messages::info(QStringLiteral("The list is written to ") + QDir::toNativeSeparators(file));
    } catch (const ReportInputError& e) {
        Messages::info(e.message());
    } catch (const std::exception& e) {
        Messages::critical(QString::fromStdString(e.what()));
    }
}

void REPORTF::AwardRegister()
{
    runPaymentRegister(mis::AwardRegister);
}

void REPORTF::AwardOTRegister()
{
    runPaymentRegister(mis::AwardOTRegister);
}

void REPORTF::runPaymentRegister(const ReportBuilder& builder)
{
    try {
        const SessionPtr current = session();
        if (!security::checkRight(m_model.menuItem, security::Right::Print))
            return;
        output(current->payroll, builder(current->payroll, m_model.buildRequest(*current)));
    } catch (const ReportInputError& e) {
        Messages::info(e.message());
        return;
    } catch (const std::exception& e) {
        Messages::critical(QString::fromStdString(e.what()));
        return;
    }
    unloadInstance();
}

void REPORTF::EsiEreturn()
{
    const SessionPtr current = session();
    const ReportRequest request = m_model.buildRequest(*current);
    statutory::esi::EsiUploadRun run = statutory::esi::EsiEreturn(current->payroll, request);
    if (run.refusal.isEmpty() && !run.problems.empty()) {
        // Rows the portal would refuse: nothing is written until the members are mended, or the
        // operator has the others written.
        QStringList lines;
        for (const auto& p : run.problems)
            lines << p.text();
        if (!Messages::question(QStringLiteral("These members cannot be written to the ESI upload:\n\n") + lines.join(QLatin1Char('\n'))
                                + QStringLiteral("\n\nMend them in the employee master and run the upload again, or answer Yes "
                                                 "to write the other members' rows now. Write the others?"),
                                QString(), false))
            return;
        run = statutory::esi::EsiEreturn(current->payroll, request, true);
    }
    if (!run.refusal.isEmpty()) {
        Messages::info(run.refusal);
        if (QWidget* box = run.control.isEmpty() ? nullptr : findChild<QWidget*>(run.control))
            box->setFocus();
        return;
    }
    QString text = QStringLiteral("Successfully Generated File : ") + QDir::toNativeSeparators(run.file)
        + QStringLiteral("\nRows written: %1 (%2 leaving)").arg(run.members + run.leavers).arg(run.leavers);
    if (!run.problems.empty()) {
        text += QStringLiteral("\n\nLeft out (%1 rows):").arg(run.leftOut);
        for (const auto& p : run.problems)
            text += QLatin1Char('\n') + p.text();
    }
    if (!run.notes.isEmpty())
        text += QStringLiteral("\n\n") + run.notes.join(QLatin1Char('\n'));
    Messages::info(text);
    workbook::showWorkbook(run.file);
}

bool REPORTF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && qobject_cast<QWidget*>(watched)
            && !qobject_cast<QPushButton*>(watched)) {
            focusNextChild();
            return true;
        }
        if (key->key() == Qt::Key_F2 && watched == vsUDF && vsUDF->currentColumn() == 4) {
            pickUdfValue(vsUDF->currentRow());
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && (watched == MFDATE || watched == MTDATE || watched == MPF_CHEQUE_DATE)) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (!CommonFunctions::Is_Valid_Date(box->text()))
            QMetaObject::invokeMethod(box, [box] { box->setFocus(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// The heads the current CTC (or the salary detail export) takes, ticked in a frame of their own.
void REPORTF::showHeadSelection()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Select EDPS Heads"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* frame = new HeadSelectionFrame(&dialog, m_services);
    layout->addWidget(frame);
    frame->setPickedEmployees([this] { return m_model.pickedIds(PickList::Employee); });
    connect(frame->cmdEDPSClose, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(frame->cmdEDPSSubmit, &QPushButton::clicked, &dialog, [&dialog, frame] {
        if (frame->isHidden())
            dialog.accept();
    });
    connect(frame, &HeadSelectionFrame::employeesRequired, &dialog, &QDialog::reject);
    frame->Fill_EDPS_Head_Lists(option() == QLatin1String("OCTC") ? reports::HeadFlag::Ctc : reports::HeadFlag::Export);
    m_services->runModal(dialog);
}

} // namespace zorv::reports
