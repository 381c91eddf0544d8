/*
 * Builds the widgets of the reports form and ties them to its model. buildControls lays them out
 * from top to bottom, takes the location row, the criteria frame and the user-defined-field frame
 * from a ReportCriteriaPanel, and routes the button clicks to the report runs. bindModel connects
 * the choices to m_model, which Print_Reports reads when a report is run; it dereferences the
 * controls, so they must exist before it is called. Some controls, such as the cheque boxes and
 * the Form 16 print option, are not bound and are read directly at print time.
 */
#include "outputs/forms/reportf.h"
#include "outputs/forms/reportcriteriapanel.h"

#include "statutory/forms/fepf.h"
#include "tax/form16/signing.h"
#include "ui/entryboxes.h"
#include "ui/widgethelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace zorv::reports {

namespace {

const QString kLocationCaption = QStringLiteral("Select Location");

} // namespace

// The order of the calls that add to the outer layout is the order on the screen. MMONTH, PF_FRAME
// and CFILTER_EMP are children of the form but get no place in that layout.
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
    // Hidden carrier of the chosen month: the MMNTH handler writes a date into it, and its
    // textChanged connection in bindModel passes that date on to m_model.month.
    MMONTH = newDateBox(this, QStringLiteral("MMONTH"), QStringLiteral("Month"));
    MMONTH->hide();
    FPERIOD = new QFrame(this);
    FPERIOD->setObjectName(QStringLiteral("FPERIOD"));
    auto* period = new QHBoxLayout(FPERIOD);
    period->setContentsMargins(0, 0, 0, 0);
    MFDATE = newDateBox(FPERIOD, QStringLiteral("MFDATE"), QStringLiteral("From Date"));
    MTDATE = newDateBox(FPERIOD, QStringLiteral("MTDATE"), QStringLiteral("To Date"));
    for (QLineEdit* d : {MFDATE, MTDATE})
        d->setFixedWidth(90);
    period->addWidget(new QLabel(QStringLiteral("From:"), FPERIOD));
    period->addWidget(MFDATE);
    period->addWidget(new QLabel(QStringLiteral("To:"), FPERIOD));
    period->addWidget(MTDATE);
    top->addWidget(LTITLE, 1);
    top->addWidget(FPERIOD);
    top->addWidget(MMNTH);
    outer->addLayout(top);
    // The activated signal comes only from a user's choice, so selecting a month in code does not
    // update MMONTH. A name that gives no valid date clears the box.
    connect(MMNTH, &QComboBox::activated, this, [this] {
        const QDate month = ReportFormModel::monthOfName(*session(), MMNTH->currentText());
        MMONTH->setText(month.isValid() ? month.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    });

    m_criteria = new ReportCriteriaPanel(m_model, *m_services);
    QCheckBox* c = nullptr;
    QLineEdit* b = nullptr;
    // The panel hands back the row's check box and text box through c and b, which the form then
    // keeps as members.
    QWidget* locationRow = m_criteria->pickerRow(PickList::Location, QStringLiteral("LOCATION"), kLocationCaption, c, b);
    CLOCATION = c;
    MALL_LOCATION = b;
    locationRow->layout()->setContentsMargins(11, 0, 11, 0); // lines up with the criteria frame's rows
    outer->addWidget(locationRow);

    // Whether this frame is hidden decides if the cheque details count: readShownDates checks the
    // cheque date, and Print_Reports adds the cheque answers, only while it is not hidden.
    PF_FRAME = new QGroupBox(QStringLiteral("Cheque Details"), this);
    PF_FRAME->setObjectName(QStringLiteral("PF_FRAME"));
    auto* cheque = new QGridLayout(PF_FRAME);
    cheque->setContentsMargins(8, 6, 8, 6);
    cheque->setHorizontalSpacing(4);
    CC = new QComboBox(PF_FRAME);
    CC->setObjectName(QStringLiteral("CC"));
    // The chosen text itself goes into the request as the kAnswerCopy answer, so a change of
    // spelling here changes what the report receives.
    CC->addItems({QStringLiteral("Original"), QStringLiteral("Duplicate"), QStringLiteral("triplicate"),
                  QStringLiteral("Quadruplicate")});
    MPF_BANK_NAME = new QLineEdit(PF_FRAME);
    MPF_BANK_NAME->setObjectName(QStringLiteral("MPF_BANK_NAME"));
    MPF_CHEQUE_NO = new QLineEdit(PF_FRAME);
    MPF_CHEQUE_NO->setObjectName(QStringLiteral("MPF_CHEQUE_NO"));
    MPF_CHEQUE_DATE = newDateBox(PF_FRAME, QStringLiteral("MPF_CHEQUE_DATE"), QStringLiteral("Cheque Date"));
    MPF_CHEQUE_DATE->setFixedWidth(90);
    cheque->addWidget(new QLabel(QStringLiteral("Copy"), PF_FRAME), 0, 0);
    cheque->addWidget(CC, 0, 1);
    cheque->addWidget(new QLabel(QStringLiteral("Bank Name"), PF_FRAME), 1, 0);
    cheque->addWidget(MPF_BANK_NAME, 1, 1, 1, 3);
    cheque->addWidget(new QLabel(QStringLiteral("Cheque No."), PF_FRAME), 2, 0);
    cheque->addWidget(MPF_CHEQUE_NO, 2, 1);
    cheque->addWidget(new QLabel(QStringLiteral("Cheque Date"), PF_FRAME), 2, 2);
    cheque->addWidget(MPF_CHEQUE_DATE, 2, 3);
    // Floats over the form, outside the layout; the challans move it over the criteria.
    PF_FRAME->setGeometry(px(4320), px(3840), px(5175), px(375));

    // The order matters: the panel builds its controls, the form takes them over, and only then
    // can Frame1 go into the layout.
    m_criteria->build();
    takeCriteriaControls();
    outer->addWidget(Frame1, 1);

    // In the criteria frame's place when the PF return files are asked for; their locations are
    // those picked on the form.
    FEPF = new PfReturnFrame(*m_services, [this] { return m_model.criteria().locationIds; }, this);
    // Same stretch as Frame1. A hidden widget takes no room in the layout, so the one that is
    // shown gets the height.
    outer->addWidget(FEPF, 1);

    Frame8 = new QGroupBox(QStringLiteral("Form16 Print Option"), this);
    Frame8->setObjectName(QStringLiteral("Frame8"));
    auto* printOption = new QGridLayout(Frame8);
    OForm16Normal = new QRadioButton(QStringLiteral("Form16 Normal"), Frame8);
    OForm16Normal->setObjectName(QStringLiteral("OForm16Normal"));
    OForm16PDFDG = new QRadioButton(QStringLiteral("Form16 PDF with Digital Signature"), Frame8);
    OForm16PDFDG->setObjectName(QStringLiteral("OForm16PDFDG"));
    // The two radio buttons share a parent and so exclude each other. Print_Reports prepares a
    // certificate for signing only if Frame8 is not hidden and the PDF choice is checked.
    OForm16Normal->setChecked(true);
    cmdprintmult = new QPushButton(QStringLiteral("Print Multiple Employees"), Frame8);
    cmdprintmult->setObjectName(QStringLiteral("cmdprintmult"));
    CMULT_DIGITAL = new QCheckBox(QStringLiteral("MULTIPLE"), Frame8);
    CMULT_DIGITAL->setObjectName(QStringLiteral("CMULT_DIGITAL"));
    // Never seen by the user, but it marks a batch: while it is checked, Command1 keeps the
    // unsigned folder and form16Date keeps the date already entered.
    CMULT_DIGITAL->hide();
    printOption->addWidget(OForm16Normal, 0, 0);
    printOption->addWidget(OForm16PDFDG, 1, 0);
    printOption->addWidget(cmdprintmult, 0, 1);
    printOption->addWidget(CMULT_DIGITAL, 1, 1);
    outer->addWidget(Frame8);
    connect(cmdprintmult, &QPushButton::clicked, this, [this] { Print_Multiple_Employees(); });

    m_criteria->buildUdfFrame(this);
    frameUDF = m_criteria->frameUDF;
    vsUDF = m_criteria->vsUDF;

    // Hidden, yet still bound to onlyPickedEmployees in bindModel, so code can switch that filter
    // by checking the box.
    CFILTER_EMP = new QCheckBox(QStringLiteral("EMP FILTER"), this);
    CFILTER_EMP->setObjectName(QStringLiteral("CFILTER_EMP"));
    CFILTER_EMP->hide();

    auto* buttons = new QHBoxLayout;
    // Each call appends to the row, so the buttons stand from left to right in the order of the
    // calls below.
    const auto button = [this, buttons](const char* name, const QString& caption) {
        auto* pb = new QPushButton(caption, this);
        pb->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(pb);
        return pb;
    };
    Command1 = button("Command1", QStringLiteral("&Preview"));
    Command2 = button("Command2", QStringLiteral("&Close"));
    Command3 = button("Command3", QStringLiteral("&Excel"));
    CMDINVALIDAREAR = button("CMDINVALIDAREAR", QStringLiteral("Invalid Arear Allocated"));
    CMDAWARDREG = button("CMDAWARDREG", QStringLiteral("&Award"));
    CMDOTREGISTER = button("CMDOTREGISTER", QStringLiteral("Extra Working"));
    cmdASSIGN_EDPS = button("cmdASSIGN_EDPS", QStringLiteral("Select EDPS Heads"));
    buttons->addStretch(1);
    // With the criteria frames hidden the rows above keep their places and the buttons their line.
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    outer->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, [this] {
        // Form 16 on the report engine printed on its own starts a fresh hand-off for signing.
        if (m_model.option == QLatin1String("OFORM16") && !CMULT_DIGITAL->isChecked())
            tax::form16::clearUnsignedFolder();
        Print_Reports(ReportMode::Print);
    });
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
    // textChanged also fires for text set by code, which is how a month picked in MMNTH reaches
    // the model.
    connect(MMONTH, &QLineEdit::textChanged, this, [this] { m_model.month = boxDate(MMONTH); });
    // The period is kept as typed, even half-finished; readShownDates checks the two boxes before
    // a report is built.
    connect(MFDATE, &QLineEdit::textChanged, this, [this](const QString& t) { m_model.fromText = t; });
    connect(MTDATE, &QLineEdit::textChanged, this, [this](const QString& t) { m_model.toText = t; });
    connect(MPYMT_MODE, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_model.paymentMode = t; });
    connect(MBASIS, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_model.basis = t; });
    // Only index 1 means Part B alone; index 0, or -1 for no selection, gives false.
    connect(cmbPartAB, &QComboBox::currentIndexChanged, this, [this](int i) { m_model.partBOnly = i == 1; });
    // Switching the choice toggles two buttons and runs this twice. It reads the buttons' state
    // instead of the signal's value, so the last run leaves the settled choice.
    const auto held = [this] {
        m_model.held = OSTOP->isChecked() ? HeldChoice::Stopped : OHOLD->isChecked() ? HeldChoice::Held : HeldChoice::Both;
    };
    for (QRadioButton* r : {OSTOP, OHOLD, OBOTH})
        connect(r, &QRadioButton::toggled, this, held);
    // Pairs each check box with the model flag it drives. Connecting copies nothing, so a flag
    // keeps its value until its box is next toggled.
    const std::pair<QCheckBox*, bool ReportFormModel::*> flags[] = {
        {CCURRENT_EMP, &ReportFormModel::currentOnly},
        {CRESIGNED_EMPLOYEES, &ReportFormModel::resignedOnly},
        {CPRV_DOR, &ReportFormModel::excludePreviousYearLeavers},
        {CSHOW_NON_PRINTABLE_EDPS, &ReportFormModel::showNonPrintableHeads},
        {CHRA_ANEXTURE, &ReportFormModel::hraAnnexure},
        {CFILTER_EMP, &ReportFormModel::onlyPickedEmployees},
        {CUDF_VALUE, &ReportFormModel::udfOn},
    };
    // The flag is captured by value because the table is local and gone when a box is toggled.
    for (const auto& [box, flag] : flags)
        connect(box, &QCheckBox::toggled, this, [this, flag = flag](bool on) { m_model.*flag = on; });
}

} // namespace zorv::reports
