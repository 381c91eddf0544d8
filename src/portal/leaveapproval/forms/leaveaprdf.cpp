#include "portal/leaveapproval/forms/leaveaprdf.h"
#include "ui/widgethelpers.h"

#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "foundation/portaldb/portalconnection.h"
#include "portal/portaldb/portaltables.h"
#include "security/userrights.h"
#include "ui/formregistry.h"
#include "ui/uiservices.h"
#include "masters/forms/masterkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

namespace {

const char* const kMenuItem = "mnuLeaveApproval";
const char* const kModule = "LEAVEAPRDF";

// Tells the operator why a command wrote nothing; true when it was refused.
template <class Result>
bool refused(const Result& r)
{
    if (r.refusedForRights) {
        Messages::info(security::rightRefusedText());
        return true;
    }
    if (!r.refusal.isEmpty()) {
        Messages::info(r.refusal);
        return true;
    }
    return false;
}

} // namespace

LEAVEAPRDF::LEAVEAPRDF(QWidget* parent)
    : MenuForm(QStringLiteral("LEAVEAPRDF"), parent)
{
    // Enter moves to the next box, as Tab does.
    new MasterKeys(this);
    QWidget* b = body();
    MALL_PERIOD = new QComboBox(b);
    MALL_PERIOD->setObjectName(QStringLiteral("MALL_PERIOD"));
    CSHOW_DOWNLOADED = new QCheckBox(QStringLiteral("Show Downloaded also"), b);
    CSHOW_DOWNLOADED->setObjectName(QStringLiteral("CSHOW_DOWNLOADED"));
    auto* select = new QGroupBox(QStringLiteral("Select"), b);
    OAPPROVED = new QRadioButton(QStringLiteral("Approved"), select);
    OAPPROVED->setObjectName(QStringLiteral("OAPPROVED"));
    OPENDING = new QRadioButton(QStringLiteral("Pending"), select);
    OPENDING->setObjectName(QStringLiteral("OPENDING"));
    OREJECT = new QRadioButton(QStringLiteral("Rejected"), select);
    OREJECT->setObjectName(QStringLiteral("OREJECT"));
    OAPPROVED->setChecked(true);
    auto* views = new QHBoxLayout(select);
    views->addWidget(OAPPROVED);
    views->addWidget(OPENDING);
    views->addWidget(OREJECT);

    // The list's frame: the list fills it, and "&TEMP" sits below its visible part (placed on
    // every resize), reached only by the tab order or its access key.
    m_listFrame = new QFrame(b);
    m_listFrame->setObjectName(QStringLiteral("fraList"));
    m_listFrame->setFrameShape(QFrame::StyledPanel);
    vsfClaim = new QTableView(m_listFrame);
    (new QVBoxLayout(m_listFrame))->addWidget(vsfClaim);
    vsfClaim->setObjectName(QStringLiteral("vsfClaim"));
    vsfClaim->setModel(&m_model);
    vsfClaim->verticalHeader()->hide();
    for (int c : {portal::LeaveApprovalModel::Entity, portal::LeaveApprovalModel::Designation, portal::LeaveApprovalModel::Eligibility,
                  portal::LeaveApprovalModel::Status, portal::LeaveApprovalModel::View, portal::LeaveApprovalModel::EdpsId,
                  portal::LeaveApprovalModel::EmpId, portal::LeaveApprovalModel::Reason, portal::LeaveApprovalModel::Spare})
        vsfClaim->setColumnHidden(c, true);
    vsfClaim->setColumnWidth(portal::LeaveApprovalModel::SrNo, 50);
    vsfClaim->setColumnWidth(portal::LeaveApprovalModel::EmpName, 200);
    vsfClaim->setColumnWidth(portal::LeaveApprovalModel::Hod, 200);

    Command5 = namedButton(b, "Command5", QStringLiteral("&Download"));
    cmdUPLOAD = namedButton(b, "cmdUPLOAD", QStringLiteral("&Upload"));
    vkCommand1 = namedButton(b, "vkCommand1", QStringLiteral("&Export to Excel"));
    vkCommand2 = namedButton(b, "vkCommand2", QStringLiteral("&Refresh"));
    cmdTEMP = namedButton(m_listFrame, "cmdTEMP", QStringLiteral("&TEMP"));
    Command4 = namedButton(b, "Command4", QStringLiteral("&Close"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Month"), b));
    top->addWidget(MALL_PERIOD);
    top->addWidget(CSHOW_DOWNLOADED);
    top->addWidget(select);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {Command5, cmdUPLOAD, vkCommand1, vkCommand2, Command4})
        buttons->addWidget(button);
    auto* v = new QVBoxLayout(b);
    v->addLayout(top);
    v->addWidget(m_listFrame, 1);
    v->addLayout(buttons);

    for (QRadioButton* o : {OAPPROVED, OPENDING, OREJECT})
        connect(o, &QRadioButton::clicked, this, [this] { Refresh_All_Grid(); });
    connect(vkCommand2, &QPushButton::clicked, this, [this] { Refresh_All_Grid(); });
    connect(cmdUPLOAD, &QPushButton::clicked, this, [this] { cmdUPLOAD_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(cmdTEMP, &QPushButton::clicked, this, [this] { cmdTEMP_Click(); });
    connect(vkCommand1, &QPushButton::clicked, this, [this] { Export_Leave_Approval_To_Excel(); });
    connect(Command4, &QPushButton::clicked, this, [this] { unload(); });
    m_listFrame->installEventFilter(this);
    // In the tab order "&TEMP" stands between "&Refresh" and "&Close".
    setTabOrder(vkCommand2, cmdTEMP);
    setTabOrder(cmdTEMP, Command4);
    setButtons();
}

bool LEAVEAPRDF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listFrame && event->type() == QEvent::Resize)
        cmdTEMP->move(0, m_listFrame->height());
    return MenuForm::eventFilter(watched, event);
}

portal::PortalRights LEAVEAPRDF::rights() const
{
    const MenuRights r = security::menuRights(session(), QString::fromLatin1(kMenuItem));
    return {r.add, r.edit, r.del};
}

portal::LeaveView LEAVEAPRDF::chosenView() const
{
    if (OPENDING->isChecked())
        return portal::LeaveView::Pending;
    if (OREJECT->isChecked())
        return portal::LeaveView::Rejected;
    return portal::LeaveView::Approved;
}

void LEAVEAPRDF::setButtons()
{
    const portal::PortalRights r = m_loaded ? rights() : portal::PortalRights{};
    Command5->setEnabled(m_loaded && r.add && m_model.canPost());
    cmdUPLOAD->setEnabled(m_loaded && r.edit && m_model.canDecide());
    cmdTEMP->setEnabled(m_loaded && r.del);
    vkCommand1->setEnabled(m_loaded);
    vkCommand2->setEnabled(m_loaded);
}

// Wide enough for the list's leading columns and every button.
QSize LEAVEAPRDF::sizeHint() const
{
    return MenuForm::sizeHint().expandedTo(QSize(960, 520));
}

void LEAVEAPRDF::Form_Load_Event()
{
    m_loaded = false;
    setButtons();
    // A blank portal company code is no refusal here: the month list and the list read the rows
    // stored under a blank code, normally none.
    portal::PortalSettings settings = portal::PortalSettings::fromSettings(session().payroll.settings);
    if (settings.companyCode.isEmpty())
        settings.companyCode = QStringLiteral(" ");
    // A connection of the form's own, which no other feature closes under it. A failure to open
    // or read the portal (its connection settings blank or wrong, the server out of reach) goes
    // to the menu handler, which shows it and keeps the form hidden.
    m_portal = portal::openPortalDatabase(settings, session().companyCode());
    m_model.load(session().payroll, m_portal);
    MALL_PERIOD->clear();
    for (const portal::LeaveMonth& m : m_model.months())
        MALL_PERIOD->addItem(m.caption, m.month);
    MALL_PERIOD->setCurrentIndex(-1);   // no month chosen: a refresh takes the first
    m_loaded = true;
    setButtons();
}

void LEAVEAPRDF::Refresh_All_Grid()
{
    if (!m_loaded)
        return;
    try {
        if (MALL_PERIOD->currentIndex() < 0 && MALL_PERIOD->count() > 0)
            MALL_PERIOD->setCurrentIndex(0);
        m_model.refresh(chosenView(), MALL_PERIOD->currentData().toDate(), CSHOW_DOWNLOADED->isChecked());
    } catch (const std::exception& e) {
        Messages::error(e, QString::fromLatin1(kModule), QStringLiteral("Refresh_All_Grid"));
    }
    setButtons();
}

void LEAVEAPRDF::cmdUPLOAD_Click()
{
    if (!m_loaded)
        return;
    try {
        const portal::LeaveDecisionResult r = m_model.uploadDecisions(rights());
        if (refused(r))
            return;
        Messages::info(QStringLiteral("Data Uploaded..."));
    } catch (const std::exception& e) {
        // The applications written before the failure keep their new status; the list stays.
        showPlainFailure(e, FailureLayout::NumberThenDescription);
    }
    setButtons();
}

void LEAVEAPRDF::Command5_Click()
{
    if (!m_loaded)
        return;
    try {
        const portal::LeavePostingResult r = m_model.postApproved(rights());
        if (refused(r))
            return;
        // Each employee whose month may not take the leave (a salary paid, a location not
        // allotted) is told in a box of his own, in list order; then each problem the recompute
        // met, as the recompute tells its own; the closing box says only its text.
        for (const portal::LeaveRefusal& f : r.refused)
            Messages::info(f.empCode + QStringLiteral(": ") + f.reason);
        for (const QString& problem : r.problems)
            Messages::info(problem);
        Messages::info(QStringLiteral("Leaves Updated Suceessfully ..."));
    } catch (const std::exception& e) {
        Messages::error(e, QString::fromLatin1(kModule), QStringLiteral("Command5_Click "));
    }
    setButtons();
}

void LEAVEAPRDF::cmdTEMP_Click()
{
    if (!m_loaded)
        return;
    try {
        if (!rights().del) {
            Messages::info(security::rightRefusedText());
            return;
        }
        const portal::LeaveResetResult r = m_model.resetMonth(rights());
        if (refused(r))
            return;
        QStringList lines{QStringLiteral("DONE")};
        lines << r.problems;
        Messages::info(lines.join(QLatin1Char('\n')));
    } catch (const std::exception& e) {
        Messages::error(e, QString::fromLatin1(kModule), QStringLiteral("cmdTEMP_Click"));
    }
    setButtons();
}

void LEAVEAPRDF::Export_Leave_Approval_To_Excel()
{
    if (!m_loaded)
        return;
    try {
        const portal::LeaveExportResult r = m_model.exportWorkbook(portal::printedCompanyName(session().payroll), session().companyAddress);
        if (r.file.isEmpty())
            return;
        if (!services().openFile(r.file))
            Messages::info(QStringLiteral("The workbook is saved as %1").arg(r.file));
    } catch (const std::exception& e) {
        Messages::error(e, QString::fromLatin1(kModule), QStringLiteral("Export_Leave_Approval_To_Excel"));
    }
}

void LEAVEAPRDF::sessionChanged()
{
    if (!m_loaded)
        return;
    try {
        Form_Load_Event();
    } catch (const std::exception& e) {
        m_loaded = false;
        setButtons();
        Messages::error(e, QString::fromLatin1(kModule), QStringLiteral("Form_Load_Event"));
    }
}

void registerLeaveApprovalForm()
{
    registerForm<LEAVEAPRDF>(QStringLiteral("LEAVEAPRDF"));
}

} // namespace zorv

#include "moc_leaveaprdf.cpp"
