#include "revisions/incentives/forms/commf.h"
#include "ui/widgethelpers.h"

#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "ui/formguard.h"
#include "foundation/context/monthguard.h"
#include "foundation/context/settingvalues.h"
#include "foundation/context/typednumber.h"
#include "masters/forms/masterkeys.h"
#include "revisions/incentives/incentiveworkbook.h"
#include "security/forms/currentrights.h"
#include "ui/formregistry.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zorv {

using namespace revisions::incentives;

namespace {

const QString kItem = QLatin1String(kIncentiveItem);

PagedMasterSpec entrySpec()
{
    PagedMasterSpec s;
    s.serialWidth = 33;   // 500 twips
    s.columns = {{QStringLiteral("Emp Name"), 200},   {QStringLiteral("Emp. Code"), 100},    {QStringLiteral("Commission"), 133},
                 {QStringLiteral("TDS"), 110},        {QStringLiteral("Less Advance"), 117}, {QStringLiteral("Net Payable"), 100}};
    s.widthsTwips = {500, 3000, 1500, 2000, 1650, 1750, 1500, 0};
    s.enterEverywhere = true;
    s.zeroText = QStringLiteral("0 Record");
    s.okCaption = QStringLiteral("&Ok");
    s.addText = QStringLiteral("Add New Record");
    s.modifyText = QStringLiteral("Modify Record");
    s.editNotFoundText = QStringLiteral("Record Not Found...");
    s.deleteNotFoundText = QStringLiteral("Record Not found...");
    s.findAcrossPages = true;
    s.findLockedWithList = true;
    s.panel = QRect(60, 40, 520, 330);
    return s;
}

QLineEdit* newBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QString amountText(double v)
{
    return QString::number(v, 'f', 2);
}

// An amount as the list shows it: as stored, without formatting.
QString stored(const QVariant& v)
{
    return QString::number(v.toDouble(), 'g', 15);
}

SqlFragment monthCondition(const payroll::PayrollContext& ctx, const char* sql)
{
    return {QLatin1String(sql), {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)}};
}

} // namespace

void registerIncentiveForms()
{
    registerForm<COMMF>(QStringLiteral("COMMF"));
    registerIncentiveTemplate();
}

COMMF::COMMF(QWidget* parent)
    : Paged_Master_Form(QStringLiteral("COMMF"), entrySpec(), parent)
{
    QWidget* page = panelPage();
    MEMP_NAME = newBox(page, "MEMP_NAME");
    MCOMMISSION = newBox(page, "MCOMMISSION");
    MTDS = newBox(page, "MTDS");
    MLESS_ADVANCE = newBox(page, "MLESS_ADVANCE");
    MNET_AMT = newBox(page, "MNET_AMT");
    MNET_AMT->setReadOnly(true);
    MEDPS_ID = newBox(page, "MEDPS_ID");
    MESI_AMT = newBox(page, "MESI_AMT");
    MESI_AMTR = newBox(page, "MESI_AMTR");
    m_empId = newBox(page, "MEMP_ID");
    m_empId->hide();
    Command11 = namedButton(page, "Command11", QStringLiteral("Calculate One &Time Tax"));
    auto* tdsRow = new QHBoxLayout;
    tdsRow->addWidget(MTDS);
    tdsRow->addWidget(Command11);
    QFormLayout* f = panelFields();
    f->addRow(QStringLiteral("Employee Name"), MEMP_NAME);
    f->addRow(QStringLiteral("Amount"), MCOMMISSION);
    f->addRow(QStringLiteral("TDS"), tdsRow);
    f->addRow(QStringLiteral("Less Imprest"), MLESS_ADVANCE);
    f->addRow(QStringLiteral("Net Payable"), MNET_AMT);
    f->addRow(QStringLiteral("EDPS Head"), MEDPS_ID);
    f->addRow(QStringLiteral("ESI Amt"), MESI_AMT);
    f->addRow(QStringLiteral("ESI Emplr Amt"), MESI_AMTR);

    // The list page's own buttons and the option of the entry.
    Command12 = namedButton(body(), "Command12", QStringLiteral("&Print"));
    Command13 = namedButton(body(), "Command13", QStringLiteral("&Import"));
    OESIYN = new QRadioButton(QStringLiteral("ESI"), body());
    OESIYN->setObjectName(QStringLiteral("OESIYN"));
    OTDSYN = new QRadioButton(QStringLiteral("TDS"), body());
    OTDSYN->setObjectName(QStringLiteral("OTDSYN"));
    OTDSYN->setChecked(true);
    m_printHead = newBox(body(), "MPRINT_HEAD");
    m_printHead->hide();
    auto* extra = new QHBoxLayout;
    extra->addWidget(OESIYN);
    extra->addWidget(OTDSYN);
    extra->addStretch(1);
    extra->addWidget(Command12);
    extra->addWidget(Command13);
    if (auto* v = qobject_cast<QVBoxLayout*>(body()->layout()))
        v->addLayout(extra);

    connect(Command11, &QPushButton::clicked, this, [this] { guarded("Command11_Click", [this] { Command11_Click(); }); });
    connect(Command12, &QPushButton::clicked, this, [this] { guarded("Command12_Click", [this] { Command12_Click(); }); });
    // The import shows a failure by its description alone, in a plain box.
    connect(Command13, &QPushButton::clicked, this, [this] {
        try {
            Command13_Click();
        } catch (const std::exception& e) {
            showPlainFailure(e);
        }
    });
    connect(MEMP_NAME, &QLineEdit::editingFinished, this, [this] { guarded("MEMP_NAME_Validate", [this] { Validate_Employee(); }); });
    connect(MEDPS_ID, &QLineEdit::editingFinished, this, [this] { guarded("MEDPS_ID_Validate", [this] { Validate_Head(); }); });
    for (QLineEdit* box : {MCOMMISSION, MTDS, MLESS_ADVANCE})
        connect(box, &QLineEdit::editingFinished, this, [this] { Calculate_Net_amt(); });
    // Typing into the employee or the head box opens its lookup, as F2 does.
    keys()->addLookup(MEMP_NAME, [this](QLineEdit*) { Lookup_Employee(); });
    keys()->addLookup(MEDPS_ID, [this](QLineEdit*) { Lookup_Head(); });
}

COMMF::~COMMF() = default;

void COMMF::Form_Load_Event()
{
    m_esi = statutory::load(QStringLiteral("esi")).table;
    m_tables = tax::TaxTables::load();
    Paged_Master_Form::Form_Load_Event();
}

QString COMMF::rightsItem() const
{
    return kItem;
}

EntryRights COMMF::rights() const
{
    const security::UserRights& u = security::userRights();
    EntryRights r;
    r.add = u.has(kItem, security::Right::Add);
    r.edit = u.has(kItem, security::Right::Edit);
    r.del = u.has(kItem, security::Right::Delete);
    r.print = u.has(kItem, security::Right::Print);
    return r;
}

QWidget* COMMF::firstField() const
{
    return MMODE == QLatin1String("M") ? MCOMMISSION : MEMP_NAME;
}

SqlFragment COMMF::listQuery() const
{
    return monthEntriesQuery(session().payroll);
}

PagedRow COMMF::listRow(const QSqlRecord& r) const
{
    return {r.value(0).toLongLong(),
            {r.value(1).toString(), r.value(2).toString(), stored(r.value(3)), stored(r.value(4)), stored(r.value(5)), stored(r.value(6))}};
}

void COMMF::New_Item()
{
    MEMP_NAME->clear();
    MEMP_NAME->setReadOnly(false);
    m_empId->clear();
    Paged_Master_Form::New_Item();
}

void COMMF::Clear_Item()
{
    for (QLineEdit* box : {MCOMMISSION, MTDS, MLESS_ADVANCE, MNET_AMT, MEDPS_ID, MESI_AMT, MESI_AMTR})
        box->clear();
    OTDSYN->setChecked(true);
}

bool COMMF::Populate_Item(qint64 id)
{
    const payroll::PayrollContext& ctx = session().payroll;
    const auto e = readEntry(ctx.db, id);
    if (!e)
        return false;
    const bool wasActive = lookupsActive();
    setLookupsActive(false);
    MEMP_NAME->setText(currentName());
    MEMP_NAME->setReadOnly(true);
    m_empId->setText(QString::number(e->empId));
    MCOMMISSION->setText(amountText(e->commission));
    MTDS->setText(amountText(e->tds));
    MLESS_ADVANCE->setText(amountText(e->lessAdvance));
    MESI_AMT->setText(amountText(e->esiAmt));
    MESI_AMTR->setText(amountText(e->esiAmtr));
    MNET_AMT->setText(amountText(e->netAmt));
    MEDPS_ID->setText(headName(ctx.db, e->headId));
    (e->esiYn ? OESIYN : OTDSYN)->setChecked(true);
    setLookupsActive(wasActive);
    return true;
}

int COMMF::panelEmployee() const
{
    return MEMP_NAME->isReadOnly() ? m_empId->text().toInt() : employeeIdOfName(session().payroll, MEMP_NAME->text());
}

// An amount box's number: a grouped figure in full, otherwise its leading number; a box that
// holds none counts as 0 (the save refuses a figure beyond the amount limit).
double COMMF::amountOf(const QLineEdit* box)
{
    return payroll::typedNumber(box->text());
}

bool COMMF::panelEntry(IncentiveEntry& e) const
{
    e.id = MFIELD_ID->text().trimmed().toLongLong();
    e.empId = panelEmployee();
    e.commission = amountOf(MCOMMISSION);
    e.tds = amountOf(MTDS);
    e.lessAdvance = amountOf(MLESS_ADVANCE);
    e.esiAmt = amountOf(MESI_AMT);
    e.esiAmtr = amountOf(MESI_AMTR);
    e.headId = headIdOfName(session().payroll.db, MEDPS_ID->text());
    e.netAmt = netPayable(e.commission, e.tds, e.lessAdvance, e.esiAmt);
    e.esiYn = OESIYN->isChecked();
    return true;
}

bool COMMF::Validate_Employee()
{
    const QString name = MEMP_NAME->text().trimmed();
    if (name.isEmpty() || MEMP_NAME->isReadOnly())
        return true;
    if (employeeIdOfName(session().payroll, name) <= 0) {
        Messages::info(QStringLiteral("Invalid Employee..."));
        MEMP_NAME->setFocus();
        return false;
    }
    return true;
}

bool COMMF::Validate_Head()
{
    const payroll::PayrollContext& ctx = session().payroll;
    const QString name = MEDPS_ID->text().trimmed();
    const int head = headIdOfName(ctx.db, name);
    if (!name.isEmpty() && head <= 0) {
        Messages::info(QStringLiteral("Invalid Name..."));
        MEDPS_ID->setFocus();
        return false;
    }
    MESI_AMT->clear();
    MESI_AMTR->clear();
    const int emp = panelEmployee();
    if (head > 0 && emp > 0) {
        const EsiAmounts esi = incentiveEsi(ctx, m_esi, emp, head, amountOf(MCOMMISSION));
        if (esi.status == EsiStatus::NoRate)
            Messages::info(esi.message);
        if (esi.status == EsiStatus::Applies) {
            MESI_AMT->setText(amountText(esi.employee));
            MESI_AMTR->setText(amountText(esi.employer));
        }
    }
    Calculate_Net_amt();
    return true;
}

void COMMF::Calculate_Net_amt()
{
    MNET_AMT->setText(amountText(netPayable(amountOf(MCOMMISSION), amountOf(MTDS), amountOf(MLESS_ADVANCE), amountOf(MESI_AMT))));
}

bool COMMF::Validate_Item()
{
    const payroll::PayrollContext& ctx = session().payroll;
    if (MEMP_NAME->text().trimmed().isEmpty()) {
        MEMP_NAME->setFocus();
        Messages::info(QStringLiteral("Employee Name Can't Be Blank..."));
        return false;
    }
    if (!Validate_Employee())
        return false;
    const QString headText = MEDPS_ID->text().trimmed();
    if (!headText.isEmpty() && headIdOfName(ctx.db, headText) <= 0) {
        Messages::info(QStringLiteral("Invalid Name..."));
        MEDPS_ID->setFocus();
        return false;
    }
    // A figure beyond the amount limit is refused by its box's caption.
    const std::pair<QLineEdit*, const char*> amounts[] = {{MCOMMISSION, "Amount"}, {MTDS, "TDS"}, {MLESS_ADVANCE, "Less Imprest"},
                                                          {MESI_AMT, "ESI Amt"}, {MESI_AMTR, "ESI Emplr Amt"}};
    for (const auto& [box, caption] : amounts) {
        const payroll::TypedNumber n = payroll::typedNumber(box->text(), QLatin1String(caption));
        if (!n.ok) {
            Messages::info(n.error);
            box->setFocus();
            return false;
        }
    }
    IncentiveEntry e;
    if (!panelEntry(e))
        return false;
    const SaveResult check = checkEntry(ctx, e);
    if (check.outcome != SaveOutcome::Saved) {
        Messages::info(check.message);
        (check.outcome == SaveOutcome::NoAmount ? MCOMMISSION : MEMP_NAME)->setFocus();
        return false;
    }
    return true;
}

PagedRow COMMF::Commit_Record(const db::Database& db)
{
    payroll::PayrollContext ctx = session().payroll;
    ctx.db = db;
    IncentiveEntry e;
    panelEntry(e);
    checkEntry(ctx, e);
    const qint64 id = writeEntry(ctx, e);
    return {id, {MEMP_NAME->text().trimmed()}};
}

bool COMMF::Record_Exists(qint64 id) const
{
    return readEntry(session().payroll.db, id).has_value();
}

void COMMF::Delete_Record(const db::Database& db, qint64 id)
{
    removeEntry(db, id);
}

bool COMMF::Write_Record(bool another)
{
    const payroll::MonthGuard month = payroll::guardMonthWrite(session().payroll, {}, payroll::MonthRules::FiledMonths);
    if (!month.ok()) {
        Messages::info(month.message());
        return false;
    }
    return Paged_Master_Form::Write_Record(another);
}

void COMMF::Delete_Item()
{
    const payroll::MonthGuard month = payroll::guardMonthWrite(session().payroll, {}, payroll::MonthRules::FiledMonths);
    if (!month.ok()) {
        Messages::info(month.message());
        return;
    }
    Paged_Master_Form::Delete_Item();
}

void COMMF::Find_Lookup()
{
    Show_Employee_Help(MFIND_TEXT, nullptr, QString(),
                       monthCondition(session().payroll, " AND EMP_ID IN (SELECT EMP_ID FROM COMM WHERE EMP_ID > 0 AND COMM.MONTH >= ? AND COMM.MONTH <= ?) "));
}

void COMMF::Command11_Click()
{
    const payroll::PayrollContext& ctx = session().payroll;
    if (MEDPS_ID->text().trimmed().isEmpty()) {
        Messages::info(QStringLiteral("Please select the EDPS Head"));
        return;
    }
    // A name that no head has is no taxable head either.
    const int head = headIdOfName(ctx.db, MEDPS_ID->text());
    if (head <= 0) {
        Messages::info(QStringLiteral("Please check the EDPS. It may not be taxable."));
        return;
    }
    const TdsResult t = incentiveTds(ctx, m_tables, panelEmployee(), head, amountOf(MCOMMISSION), MFIELD_ID->text().toLongLong());
    if (t.status != TdsStatus::Done) {
        Messages::info(t.message);
        return;
    }
    // A figure below 0 leaves the box empty.
    if (t.taxWith - t.taxWithout < 0)
        MTDS->clear();
    else
        MTDS->setText(amountText(t.tds));
    Calculate_Net_amt();
    MTDS->setFocus();
}

void COMMF::Command12_Click()
{
    const payroll::PayrollContext& ctx = session().payroll;
    if (!security::checkRight(kItem, security::Right::Print))
        return;
    m_printHead->clear();
    Func_Help(QStringLiteral("EDPS"), QStringLiteral("EDPS"), QString(),
              monthCondition(ctx, " AND ID IN (SELECT EDPS_ID FROM COMM WHERE EDPS_ID > 0 AND COMM.MONTH >= ? AND COMM.MONTH <= ?)"), m_printHead,
              QStringLiteral("EDPS"));
    RegisterRequest request;
    request.headId = headIdOfName(ctx.db, m_printHead->text());
    request.file = registerFileName(ctx.userName);
    request.mayPrint = rights().print;
    const RegisterResult r = writeRegister(ctx, request);
    if (r.status != RegisterStatus::Done) {
        Messages::info(r.message);
        return;
    }
    services().openFile(request.file);
}

void COMMF::Command13_Click()
{
    if (!security::checkRight(kItem, security::Right::Add))
        return;
    // The dialog has no title of its own and opens with the name "*.xls"; its one filter is
    // captioned "*.xls" and lists every file. That name handed back unchanged is no choice.
    const QString preset = QStringLiteral("*.xls");
    const QString file = services().chooseOpenFile(this, QString(), QStringLiteral("*.xls (*)"), preset);
    if (file.trimmed().isEmpty() || file == preset)
        return;
    if (file.right(4).toUpper() != QLatin1String(".XLS")) {
        Messages::info(QStringLiteral("File Extension Should Only .XLS"));
        return;
    }
    ImportRequest request;
    request.file = file;
    request.mayImport = rights().add;
    ImportResult r;
    {
        BusyPointer busy;
        r = importIncentives(session().payroll, m_tables, m_esi, request);
    }
    if (r.status == ImportStatus::BadFile) {
        Messages::plain(r.message);   // the workbook could not be read
        return;
    }
    if (r.status != ImportStatus::Done) {
        if (!r.message.isEmpty())
            Messages::info(r.message);
        return;
    }
    for (const ImportMessage& m : r.messages)
        (m.kind == MessageKind::Critical ? Messages::critical(m.text) : Messages::info(m.text));
    if (r.invalidCodes) {
        Messages::info(QStringLiteral("Some Employee's Code is Invalid in Red Colour..."));
        if (!r.markedFile.isEmpty())
            services().openFile(r.markedFile);
    }
    Messages::info(r.message);
    if (r.saved > 0)
        Refresh_All_Grid();
}

void COMMF::Lookup_Employee()
{
    if (cancelButton->isEnabled() && !MEMP_NAME->isReadOnly())
        Show_Employee_Help(MEMP_NAME, m_empId, MEMP_NAME->text(), SqlFragment{});
}

void COMMF::Lookup_Head()
{
    if (cancelButton->isEnabled())
        Func_Help(QStringLiteral("EDPS"), QStringLiteral("EDPS"), MEDPS_ID->text(), SqlFragment{QStringLiteral(" AND E_D IN ('E','OA') "), {}},
                  MEDPS_ID, QStringLiteral("EDPS Head"));
}

} // namespace zorv

#include "moc_commf.cpp"
