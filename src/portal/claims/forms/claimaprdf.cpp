#include "portal/claims/forms/claimaprdf.h"
#include "ui/widgethelpers.h"

#include "foundation/common/messages.h"
#include "foundation/context/sqllists.h"
#include "portal/claims/claimposting.h"
#include "foundation/portaldb/portalconnection.h"
#include "security/userrights.h"
#include "ui/formregistry.h"
#include "ui/lookups.h"
#include "masters/forms/masterkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

namespace {

const char* const kMenuItem = "mnuClaimApproval";
const char* const kModule = "CLAIMAPRDF";

// The claim screen's boxes show what the portal holds: read-only unless asked otherwise.
QLineEdit* newBox(QWidget* parent, const char* name, bool readOnly = true)
{
    return namedBox(parent, name, readOnly);
}

// A plain number: no grouping, no fixed decimals ("1000", "412.5").
QString plainNumber(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

CLAIMAPRDF::CLAIMAPRDF(QWidget* parent)
    : MenuForm(QStringLiteral("CLAIMAPRDF"), parent)
{
    // Enter moves to the next box, as Tab does.
    new MasterKeys(this);
    QWidget* b = body();
    MCURRENT_PERIOD = newBox(b, "MCURRENT_PERIOD");
    CEMP_NAME = namedCheck(b, "CEMP_NAME", QStringLiteral("Select Employees"));
    MALL_EMP_NAME = newBox(b, "MALL_EMP_NAME");
    CDESIG = namedCheck(b, "CDESIG", QStringLiteral("Select Designation"));
    MALL_DESIG = newBox(b, "MALL_DESIG");
    CLOCATION = namedCheck(b, "CLOCATION", QStringLiteral("Select Location"));
    MALL_LOCATION = newBox(b, "MALL_LOCATION");
    CENTITY = namedCheck(b, "CENTITY", QStringLiteral("Select Entity"));
    MALL_ENTITY = newBox(b, "MALL_ENTITY");
    MALL_PERIOD = new QComboBox(b);
    MALL_PERIOD->setObjectName(QStringLiteral("MALL_PERIOD"));
    MQUERY_TYPE = new QComboBox(b);
    MQUERY_TYPE->setObjectName(QStringLiteral("MQUERY_TYPE"));
    MQUERY_TYPE->setEditable(true);
    Command1 = namedButton(b, "Command1", QStringLiteral("&Refresh"));
    vsfClaim = new QTableView(b);
    vsfClaim->setObjectName(QStringLiteral("vsfClaim"));
    vsfClaim->setModel(&m_claims);
    vsfClaim->verticalHeader()->hide();
    vsfClaim->setColumnHidden(portal::ClaimsModel::HeadId, true);
    vsfClaim->setColumnHidden(portal::ClaimsModel::EmpId, true);
    vsfClaim->setColumnWidth(portal::ClaimsModel::Blank, 0);
    MFIND_TEXT = newBox(b, "MFIND_TEXT", false);
    Command5 = namedButton(b, "Command5", QStringLiteral("&Update Claim"));
    Command4 = namedButton(b, "Command4", QStringLiteral("&Close"));

    FRAME_BILL = new QGroupBox(b);
    FRAME_BILL->setObjectName(QStringLiteral("FRAME_BILL"));
    MEMP_CODE = newBox(FRAME_BILL, "MEMP_CODE");
    MEMP_NAME = newBox(FRAME_BILL, "MEMP_NAME");
    MEDPS_NAME = newBox(FRAME_BILL, "MEDPS_NAME");
    MPERIOD = newBox(FRAME_BILL, "MPERIOD");
    MEMP_ID = newBox(FRAME_BILL, "MEMP_ID");
    MEDPS_ID = newBox(FRAME_BILL, "MEDPS_ID");
    MEMP_ID->hide();
    MEDPS_ID->hide();
    vsfVoucher = new QTableView(FRAME_BILL);
    vsfVoucher->setObjectName(QStringLiteral("vsfVoucher"));
    vsfVoucher->setModel(&m_bills);
    vsfVoucher->verticalHeader()->hide();
    vsfVoucher->setColumnHidden(portal::BillsModel::Id, true);
    vsfVoucher->setColumnWidth(portal::BillsModel::Blank, 0);
    CALL_APPROVED = namedCheck(FRAME_BILL, "CALL_APPROVED", QStringLiteral("All Approved"));
    CALL_REJECT = namedCheck(FRAME_BILL, "CALL_REJECT", QStringLiteral("All Reject"));
    MBILL_AMT = newBox(FRAME_BILL, "MBILL_AMT");
    MAPPROVED_AMT = newBox(FRAME_BILL, "MAPPROVED_AMT");
    MREJECT_AMT = newBox(FRAME_BILL, "MREJECT_AMT");
    Command2 = namedButton(FRAME_BILL, "Command2", QStringLiteral("&Save"));
    Command3 = namedButton(FRAME_BILL, "Command3", QStringLiteral("&Cancel"));

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Current Time Period"), b), 0, 0);
    filters->addWidget(MCURRENT_PERIOD, 0, 1);
    int row = 1;
    for (auto [box, text] : {std::pair{CEMP_NAME, MALL_EMP_NAME}, {CDESIG, MALL_DESIG}, {CLOCATION, MALL_LOCATION}, {CENTITY, MALL_ENTITY}}) {
        filters->addWidget(box, row, 0);
        filters->addWidget(text, row, 1);
        ++row;
    }
    filters->addWidget(new QLabel(QStringLiteral("Time Period"), b), row, 0);
    filters->addWidget(MALL_PERIOD, row, 1);
    ++row;
    filters->addWidget(new QLabel(QStringLiteral("Query Type"), b), row, 0);
    filters->addWidget(MQUERY_TYPE, row, 1);
    filters->addWidget(Command1, row, 2);
    filters->setColumnStretch(1, 1);

    auto* claimFields = new QFormLayout;
    claimFields->addRow(QStringLiteral("Emp.Code"), MEMP_CODE);
    claimFields->addRow(QStringLiteral("Emp.Name"), MEMP_NAME);
    claimFields->addRow(QStringLiteral("Claim Head"), MEDPS_NAME);
    claimFields->addRow(QStringLiteral("Time Period"), MPERIOD);
    auto* totals = new QFormLayout;
    totals->addRow(QStringLiteral("Total Bill Amt"), MBILL_AMT);
    totals->addRow(QStringLiteral("Approved Amt"), MAPPROVED_AMT);
    totals->addRow(QStringLiteral("Rejected Amt"), MREJECT_AMT);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(CALL_APPROVED);
    ticks->addWidget(CALL_REJECT);
    ticks->addStretch();
    ticks->addWidget(Command2);
    ticks->addWidget(Command3);
    auto* panel = new QVBoxLayout(FRAME_BILL);
    panel->addLayout(claimFields);
    panel->addWidget(vsfVoucher, 1);
    panel->addLayout(totals);
    panel->addLayout(ticks);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(MFIND_TEXT);
    buttons->addStretch();
    buttons->addWidget(Command5);
    buttons->addWidget(Command4);
    auto* v = new QVBoxLayout(b);
    v->addLayout(filters);
    v->addWidget(vsfClaim, 1);
    v->addWidget(FRAME_BILL, 1);
    v->addLayout(buttons);
    FRAME_BILL->hide();

    connect(CEMP_NAME, &QCheckBox::clicked, this, [this] {
        SqlFragment q{QStringLiteral("SELECT EMP.EMP_NAME FROM EMP WHERE 1 = 1"), {}};
        q.sql += payroll::userLocationFilter(session().payroll, q.params) + QStringLiteral(" ORDER BY EMP.EMP_NAME");
        pick(CEMP_NAME, MALL_EMP_NAME, q);
    });
    connect(CDESIG, &QCheckBox::clicked, this, [this] {
        SqlFragment q{QStringLiteral("SELECT DISTINCT VEMP.DESIG_NAME FROM VEMP INNER JOIN EMP ON EMP.EMP_ID = VEMP.EMP_ID "
                                     "WHERE VEMP.DESIG_NAME IS NOT NULL"), {}};
        q.sql += payroll::userLocationFilter(session().payroll, q.params) + QStringLiteral(" ORDER BY VEMP.DESIG_NAME");
        pick(CDESIG, MALL_DESIG, q);
    });
    connect(CLOCATION, &QCheckBox::clicked, this, [this] {
        SqlFragment q{QStringLiteral("SELECT DISTINCT LOCATION.LOCATION FROM LOCATION INNER JOIN EMP ON EMP.LOCATION = LOCATION.ID "
                                     "WHERE LOCATION.LOCATION IS NOT NULL"), {}};
        q.sql += payroll::userLocationFilter(session().payroll, q.params) + QStringLiteral(" ORDER BY LOCATION.LOCATION");
        pick(CLOCATION, MALL_LOCATION, q);
    });
    connect(CENTITY, &QCheckBox::clicked, this, [this] {
        pick(CENTITY, MALL_ENTITY, {QStringLiteral("SELECT COMPANY_NAME FROM COMPANY ORDER BY COMPANY_NAME"), {}});
    });
    connect(Command1, &QPushButton::clicked, this, [this] {
        hideBillPanel();
        Refresh_All_Grid();
    });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] {
        Refresh_All_Grid();
        hideBillPanel();
    });
    connect(Command4, &QPushButton::clicked, this, [this] { unload(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(&m_claims, &portal::ClaimsModel::viewRequested, this, [this](int r) { openClaim(r); });
    connect(&m_bills, &portal::BillsModel::totalsChanged, this, [this] { CalculateTotalAmount(); });
    // Whatever the other box does, the bills end as the box the operator changed sets them.
    connect(CALL_APPROVED, &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            CALL_REJECT->setChecked(false);
        m_bills.decideAll(on);
    });
    connect(CALL_REJECT, &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            CALL_APPROVED->setChecked(false);
        m_bills.decideAll(!on);
    });
}

portal::ClaimRights CLAIMAPRDF::rights() const
{
    const MenuRights r = security::menuRights(session(), QString::fromLatin1(kMenuItem));
    return {r.add, r.edit};
}


// Wide enough to read the period and every column of the claims list.
QSize CLAIMAPRDF::sizeHint() const
{
    return MenuForm::sizeHint().expandedTo(QSize(960, 520));
}

void CLAIMAPRDF::pick(QCheckBox* box, QLineEdit* target, const SqlFragment& query)
{
    try {
        Show_Select_Items(target, box, query);
    } catch (const std::exception& e) {
        Messages::error(e, QLatin1String(kModule), QStringLiteral("Show_Select_Items"));
    }
}

void CLAIMAPRDF::Form_Load_Event()
{
    m_loaded = false;
    const portal::PortalSettings settings = portal::PortalSettings::fromSettings(session().payroll.settings);
    // A blank portal company code is no refusal here: every claim query then reads the rows stored
    // under a blank code, normally none, and the grid stays empty.
    portal::PortalSettings connection = settings;
    if (connection.companyCode.isEmpty())
        connection.companyCode = QStringLiteral(" ");
    // A failure to open the portal (its connection settings blank or wrong, the server out of
    // reach) goes to the menu handler, which shows it and keeps the form hidden.
    m_portal = portal::openPortalDatabase(connection, session().companyCode());
    hideBillPanel();
    MCURRENT_PERIOD->setText(portal::claimPeriodOf(QDate::currentDate()));
    MQUERY_TYPE->clear();
    MQUERY_TYPE->addItems({QStringLiteral("ALL"), QStringLiteral("PENDING"), QStringLiteral("APPROVED")});
    MQUERY_TYPE->setCurrentText(QStringLiteral("ALL"));
    // A blank code is bound as an empty text, never as null.
    m_claims.load(m_portal, session().payroll.db, settings.companyCode.isNull() ? QStringLiteral("") : settings.companyCode,
                  session().payroll.userLocations);
    MALL_PERIOD->clear();
    MALL_PERIOD->addItems(m_claims.periods());
    MALL_PERIOD->setCurrentIndex(-1);   // no period chosen: the list's text is empty
    const portal::ClaimRights r = rights();
    Command2->setEnabled(r.edit);
    Command5->setEnabled(r.add);
    m_loaded = true;
    Refresh_All_Grid();
}

portal::ClaimFilter CLAIMAPRDF::Make_Filter_Query() const
{
    portal::ClaimFilter f;
    f.employees = portal::pickedValues(MALL_EMP_NAME->text());
    f.designations = portal::pickedValues(MALL_DESIG->text());
    f.locations = portal::pickedValues(MALL_LOCATION->text());
    f.entities = portal::pickedValues(MALL_ENTITY->text());
    f.period = MALL_PERIOD->currentText();
    f.type = portal::claimQueryType(MQUERY_TYPE->currentText());
    return f;
}

void CLAIMAPRDF::Refresh_All_Grid()
{
    if (!m_loaded)
        return;
    try {
        m_claims.refresh(Make_Filter_Query());
        // The grid's current column is View.
        if (m_claims.rowCount() > 0)
            vsfClaim->setCurrentIndex(m_claims.index(0, portal::ClaimsModel::View));
    } catch (const std::exception& e) {
        Messages::error(e, QLatin1String(kModule), QStringLiteral("Refresh_All_Grid"));
    }
}

void CLAIMAPRDF::openClaim(int row)
{
    const portal::ClaimRow* c = m_claims.claimAt(row);
    if (!c)
        return;
    MEDPS_ID->setText(QString::number(c->key.headId));
    MEMP_ID->setText(QString::number(c->key.empId));
    MPERIOD->setText(c->key.period);
    MEMP_CODE->setText(c->empCode);
    MEMP_NAME->setText(c->empName);
    MEDPS_NAME->setText(c->headName);
    try {
        m_bills.open(m_claims, *c);
    } catch (const std::exception& e) {
        Messages::error(e, QLatin1String(kModule), QStringLiteral("Refresh_Voucher_Grid"));
        return;
    }
    Refresh_Voucher_Grid();
    FRAME_BILL->show();
}

void CLAIMAPRDF::Refresh_Voucher_Grid()
{
    // The All Approved and All Reject boxes keep their ticks: only the bills and totals are new.
    // The bills grid's current column is Approved.
    if (m_bills.rowCount() > 0)
        vsfVoucher->setCurrentIndex(m_bills.index(0, portal::BillsModel::Approved));
    Command2->setEnabled(rights().edit);
    CalculateTotalAmount();
}

void CLAIMAPRDF::CalculateTotalAmount()
{
    const portal::BillTotals t = m_bills.totals();
    MBILL_AMT->setText(plainNumber(t.bills));
    MAPPROVED_AMT->setText(plainNumber(t.approved));
    MREJECT_AMT->setText(plainNumber(t.rejected));
}

void CLAIMAPRDF::hideBillPanel()
{
    FRAME_BILL->hide();
    m_bills.close();
}

void CLAIMAPRDF::Command2_Click()
{
    try {
        if (!m_bills.isOpen())
            return;
        const portal::DecisionSave s = m_bills.save(rights());
        if (!s.ok()) {
            Messages::info(s.refusal == portal::DecisionRefusal::Rights ? security::rightRefusedText() : s.message);
            return;
        }
        Refresh_All_Grid();
        hideBillPanel();
    } catch (const std::exception& e) {
        Messages::error(e, QLatin1String(kModule), QStringLiteral("Command2_Click"));
    }
}

void CLAIMAPRDF::Command5_Click()
{
    try {
        if (!m_loaded)
            return;
        const portal::ClaimPostResult r = portal::postDecidedClaims(session().payroll, m_portal, m_claims.portalCode(),
                                                                    m_claims.decidedUnposted(), rights());
        if (r.refusal == portal::PostRefusal::Rights) {
            Messages::info(security::rightRefusedText());
            return;
        }
        if (!r.ok()) {
            Messages::info(r.message);
            return;
        }
        // A claim that was not posted is told in a box of its own; the run ends with the same box
        // whatever it posted.
        for (const portal::ClaimPostFailure& f : r.failures)
            Messages::info(f.reason.startsWith(f.employee) ? f.reason : QStringLiteral("%1 (%2): %3").arg(f.employee, f.key.period, f.reason));
        if (!r.notes.isEmpty())
            Messages::info(r.notes.join(QLatin1Char('\n')));
        Messages::info(QStringLiteral("Claim Head Updated Suceessfully ..."));
        Refresh_All_Grid();
    } catch (const std::exception& e) {
        Messages::error(e, QLatin1String(kModule), QStringLiteral("Command5_Click"));
        Refresh_All_Grid();
    }
}

void CLAIMAPRDF::sessionChanged()
{
    if (!m_loaded)
        return;
    try {
        Form_Load_Event();
    } catch (const std::exception& e) {
        m_loaded = false;
        Messages::error(e, QLatin1String(kModule), QStringLiteral("Form_Load_Event"));
    }
}

void registerClaimForms()
{
    registerForm<CLAIMAPRDF>(QStringLiteral("CLAIMAPRDF"));
}

} // namespace zorv

#include "moc_claimaprdf.cpp"
