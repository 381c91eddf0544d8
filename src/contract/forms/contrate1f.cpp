#include "contract/forms/contrate1f.h"

#include "foundation/common/messages.h"
#include "foundation/entry/entryvalues.h"
#include "ui/entryboxes.h"
#include "ui/uiservices.h"
#include "ui/widgethelpers.h"
#include "masters/forms/masterkeys.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

using namespace contract;

namespace {

QComboBox* pickList(QWidget* parent, const char* name, const QStringList& names)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(names);
    box->setCurrentIndex(-1);
    return box;
}

QLineEdit* numberBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaximumWidth(110);
    return box;
}

QString plain(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

CONTRTF::CONTRTF(SessionPtr session, QWidget* parent)
    : QDialog(parent)
    , m_session(std::move(session))
{
    // Enter moves to the next box, as Tab does.
    new MasterKeys(this);
    setObjectName(QStringLiteral("CONTRTF"));
    setWindowTitle(QStringLiteral("Contract Rates"));
    auto* layout = new QVBoxLayout(this);
    LTITLE = new QLabel(QStringLiteral("Contract Rates"), this);
    LTITLE->setObjectName(QStringLiteral("LTITLE"));
    layout->addWidget(LTITLE);
    const db::Database& db = m_session->companyDb();
    MPROJECT = pickList(this, "MPROJECT", listNames(db, projectList()));
    MCONTRACTOR = pickList(this, "MCONTRACTOR", listNames(db, contractorList()));
    MSITE = pickList(this, "MSITE", listNames(db, siteList()));
    MDESIG = pickList(this, "MDESIG", listNames(db, designationList()));
    MDAYS = numberBox(this, "MDAYS");
    MFDATE = contractui::dateBox(this, "MFDATE", QStringLiteral("From Date"));
    MTDATE = contractui::dateBox(this, "MTDATE", QStringLiteral("To Date"));
    MNO_EMP = numberBox(this, "MNO_EMP");
    MWORKING_HOUR = numberBox(this, "MWORKING_HOUR");
    MOT_RATE = numberBox(this, "MOT_RATE");
    MRATE_PER_DAY = numberBox(this, "MRATE_PER_DAY");
    MCLOSE_DATE = contractui::dateBox(this, "MCLOSE_DATE", QStringLiteral("Contract Close Date"));
    MOT_DATE = contractui::dateBox(this, "MOT_DATE", QStringLiteral("OT Paid Upto"));
    // The fields in one frame, labels on the left of their boxes; Working Hours, To Date and
    // Contract Close Date in a second column on the right. Save and Close in a small frame below.
    auto* fields = new QGroupBox(this);
    fields->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(fields);
    const auto place = [&](int row, int column, const QString& label, QWidget* box) {
        grid->addWidget(new QLabel(label, fields), row, column * 2);
        grid->addWidget(box, row, column * 2 + 1);
    };
    place(0, 0, QStringLiteral("Proejct Name"), MPROJECT);
    place(1, 0, QStringLiteral("Contractor Name"), MCONTRACTOR);
    place(2, 0, QStringLiteral("Site"), MSITE);
    place(3, 0, QStringLiteral("Designation"), MDESIG);
    place(4, 0, QStringLiteral("No. of Days"), MDAYS);
    place(5, 0, QStringLiteral("From Date"), MFDATE);
    place(5, 1, QStringLiteral("To Date"), MTDATE);
    place(6, 0, QStringLiteral("No. of Employees"), MNO_EMP);
    place(6, 1, QStringLiteral("Working Hours"), MWORKING_HOUR);
    place(7, 0, QStringLiteral("Over Time Rate Per Hour"), MOT_RATE);
    place(8, 0, QStringLiteral("Rate Per Day Per Emp."), MRATE_PER_DAY);
    place(8, 1, QStringLiteral("Contract Close Date"), MCLOSE_DATE);
    place(9, 0, QStringLiteral("OT Paid Upto"), MOT_DATE);
    grid->setColumnStretch(1, 1);
    layout->addWidget(fields);
    auto* commands = new QGroupBox(this);
    commands->setObjectName(QStringLiteral("Frame2"));
    auto* buttons = new QHBoxLayout(commands);
    buttons->addStretch(1);
    cmdSave = namedButton(commands, "cmdSave", QStringLiteral("&Save"), false);
    cmdClose = namedButton(commands, "cmdClose", QStringLiteral("&Close"), false);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    layout->addWidget(commands);
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        contractui::handle("CONTRTF", "Save_Record", [this] {
            if (Save_Record())
                accept();
        });
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void CONTRTF::Validate_Event(qint64 id)
{
    const auto c = id > 0 ? readContract(m_session->companyDb(), id) : std::nullopt;
    m_contract = c ? *c : Contract{};
    const auto pick = [](QComboBox* box, const QString& name) { box->setCurrentIndex(box->findText(name, Qt::MatchFixedString)); };
    pick(MPROJECT, m_contract.projectName);
    pick(MCONTRACTOR, m_contract.contractorName);
    pick(MSITE, m_contract.siteName);
    pick(MDESIG, m_contract.desigName);
    const auto number = [&](QLineEdit* box, double v) { box->setText(c ? plain(v) : QString()); };
    number(MDAYS, m_contract.days);
    number(MNO_EMP, m_contract.noEmp);
    number(MWORKING_HOUR, m_contract.workingHour);
    number(MOT_RATE, m_contract.otRate);
    number(MRATE_PER_DAY, m_contract.ratePerDay);
    setBoxDate(MFDATE, m_contract.fromDate);
    setBoxDate(MTDATE, m_contract.toDate);
    setBoxDate(MCLOSE_DATE, m_contract.closeDate);
    setBoxDate(MOT_DATE, m_contract.otDate);
}

bool CONTRTF::Save_Record()
{
    Contract c = m_contract;
    c.projectName = MPROJECT->currentText();
    c.contractorName = MCONTRACTOR->currentText();
    c.siteName = MSITE->currentText();
    c.desigName = MDESIG->currentText();
    // Figures are read strictly: "4O" is refused, never read as 4.
    struct Figure {
        QLineEdit* box;
        double* value;
        const char* caption;
    };
    const Figure figures[] = {{MDAYS, &c.days, "No. of Days"},
                              {MNO_EMP, &c.noEmp, "No. of Employees"},
                              {MWORKING_HOUR, &c.workingHour, "Working Hours"},
                              {MOT_RATE, &c.otRate, "Over Time Rate Per Hour"},
                              {MRATE_PER_DAY, &c.ratePerDay, "Rate Per Day Per Emp."}};
    for (const Figure& f : figures) {
        const entry::Value v = entry::read(f.box->text(), entry::field(QString::fromUtf8(f.caption), entry::Kind::Number));
        if (!v.ok) {
            Messages::info(v.error);
            f.box->setFocus();
            return false;
        }
        *f.value = v.number;
    }
    // Blank boxes are left to the save, which says which dates a contract must have; so is a
    // contract's start or end that holds no date.
    for (const auto& [box, date] : {std::pair{MFDATE, &c.fromDate}, std::pair{MTDATE, &c.toDate}, std::pair{MCLOSE_DATE, &c.closeDate},
                                    std::pair{MOT_DATE, &c.otDate}}) {
        const bool bounds = box == MFDATE || box == MTDATE;
        const auto typed = bounds ? readDateBoxOrMissing(box) : readDateBox(box);
        if (!typed)
            return false;
        *date = *typed;
    }
    const Outcome o = saveContract(*m_session, c);
    if (!contractui::reportOutcome(o)) {
        if (QWidget* field = findChild<QWidget*>(o.field))
            field->setFocus();
        return false;
    }
    m_saved = true;
    m_savedId = o.id;
    return true;
}

CONTRATE1F::CONTRATE1F(QWidget* parent)
    : ContractListForm(QStringLiteral("CONTRATE1F"), false, parent)
{
    Command1 = namedButton(body(), "Command1", QStringLiteral("&New"));
    Command2 = namedButton(body(), "Command2", QStringLiteral("&Edit"));
    Command4 = namedButton(body(), "Command4", QStringLiteral("&Delete"));
    for (QPushButton* b : {Command1, Command2, Command4, Command3})
        buttonRow()->addWidget(b);
    connect(Command1, &QPushButton::clicked, this, [this] { contractui::handle("CONTRATE1F", "New_Record", [this] { New_Record(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { contractui::handle("CONTRATE1F", "Edit_Record", [this] { Edit_Record(); }); });
    connect(Command4, &QPushButton::clicked, this, [this] { contractui::handle("CONTRATE1F", "Delete_Record", [this] { Delete_Record(); }); });
}

void CONTRATE1F::Form_Load_Event()
{
    LTITLE->setText(QStringLiteral("Contract Rates..."));
}

void CONTRATE1F::openEntry(qint64 id)
{
    CONTRTF entry(sessionPtr(), this);
    entry.Validate_Event(id);
    services().runModal(entry);
    if (entry.saved()) {
        Refresh_Grid();
        Find_Text_For_Name(entry.savedId());
    } else {
        datagrid1->setFocus();
    }
}

void CONTRATE1F::New_Record()
{
    openEntry(0);
}

void CONTRATE1F::Edit_Record()
{
    if (const Contract* c = currentContract())
        openEntry(c->id);
}

void CONTRATE1F::Delete_Record()
{
    const Contract* c = currentContract();
    if (!c)
        return;
    const qint64 id = c->id;
    const QString refusal = contractDeleteRefusal(session().companyDb(), id);
    if (!refusal.isEmpty()) {
        Messages::info(refusal);
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure to delete..."), QString(), false))
        return;
    if (contractui::reportOutcome(deleteContract(session(), id)))
        Refresh_Grid();
}

} // namespace zorv

#include "moc_contrate1f.cpp"
