#include "contract/forms/cbill1f.h"

#include "contract/contractbillreport.h"
#include "foundation/common/messages.h"
#include "foundation/entry/entryvalues.h"
#include "platform/report/reportviewer.h"
#include "reports/render/reportrender.h"
#include "security/userrights.h"
#include "ui/entryboxes.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"
#include "ui/widgethelpers.h"
#include "masters/forms/masterkeys.h"
#include "masters/lookupqueries.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

using namespace contract;

CBILLF::CBILLF(SessionPtr session, int number, const QDate& day, QWidget* parent)
    : QDialog(parent)
    , m_session(std::move(session))
{
    // Enter moves to the next box, as Tab does.
    new MasterKeys(this);
    setObjectName(QStringLiteral("CBILLF"));
    const db::Database& db = m_session->companyDb();
    const std::optional<Bill> bill = number > 0 ? readBill(db, number) : std::nullopt;
    const QString title = bill ? QStringLiteral("View Bill") : QStringLiteral("Add New Bill");
    setWindowTitle(title);
    resize(px(8085), px(5640));
    auto* layout = new QVBoxLayout(this);
    LTITLE = new QLabel(title, this);
    LTITLE->setObjectName(QStringLiteral("LTITLE"));
    layout->addWidget(LTITLE);
    // The bill's head in one frame; its contracts, lines and total in the frame "Contract Details".
    auto* head = new QGroupBox(this);
    head->setObjectName(QStringLiteral("Frame1"));
    auto* form = new QFormLayout(head);
    MINV_NO = new QLineEdit(head);
    MINV_NO->setObjectName(QStringLiteral("MINV_NO"));
    MINV_NO->setEnabled(false);
    MINV_DATE = contractui::dateBox(head, "MINV_DATE", QStringLiteral("Bill Date"));
    MCONTRACTOR = new QComboBox(head);
    MCONTRACTOR->setObjectName(QStringLiteral("MCONTRACTOR"));
    MCONTRACTOR->addItems(contractorNames(db));
    MCONTRACTOR->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Bill No."), MINV_NO);
    form->addRow(QStringLiteral("Bill Date"), MINV_DATE);
    form->addRow(QStringLiteral("Contractor Name"), MCONTRACTOR);
    layout->addWidget(head);

    auto* details = new QGroupBox(QStringLiteral("Contract Details"), this);
    details->setObjectName(QStringLiteral("Frame2"));
    auto* lines = new QVBoxLayout(details);
    Command3 = namedButton(details, "Command3", QStringLiteral("&Add"), false);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(Command3);
    addRow->addStretch(1);
    lines->addLayout(addRow);
    DataGrid1 = contractui::gridView(details, "DataGrid1", &m_lines);
    contractui::setGridWidths(DataGrid1, {450, 1500, 1500, 1400, 500, 500, 800});
    lines->addWidget(DataGrid1, 1);
    MNET_AMT = new QLineEdit(details);
    MNET_AMT->setObjectName(QStringLiteral("MNET_AMT"));
    MNET_AMT->setAlignment(Qt::AlignRight);
    auto* total = new QFormLayout;
    total->addRow(QStringLiteral("Total Amount"), MNET_AMT);
    lines->addLayout(total);
    layout->addWidget(details, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Command1 = namedButton(this, "Command1", QStringLiteral("&Save"), false);
    Command2 = namedButton(this, "Command2", QStringLiteral("&Close"), false);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);

    connect(MCONTRACTOR, &QComboBox::currentTextChanged, this, &CBILLF::Fill_Contracts);
    MCONTRACTOR->installEventFilter(this);
    connect(Command3, &QPushButton::clicked, this, [this] { contractui::handle("CBILLF", "Add_Lines", [this] { Add_Lines(); }); });
    connect(Command1, &QPushButton::clicked, this, [this] {
        contractui::handle("CBILLF", "Save_Record", [this] {
            if (Save_Record())
                accept();
        });
    });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    if (bill) {
        MINV_NO->setText(QString::number(bill->number));
        setBoxDate(MINV_DATE, bill->date);
        MCONTRACTOR->setCurrentIndex(MCONTRACTOR->findText(bill->contractorName, Qt::MatchFixedString));
        m_lines.setLines(bill->lines);
        // A viewed bill shows the total of its lines.
        showTotal();
        for (QWidget* w : {static_cast<QWidget*>(Command1), static_cast<QWidget*>(Command3), static_cast<QWidget*>(MCONTRACTOR),
                           static_cast<QWidget*>(MNET_AMT), static_cast<QWidget*>(MINV_DATE)})
            w->setEnabled(false);
    } else {
        MINV_NO->setText(QString::number(nextBillNumber(db)));
        setBoxDate(MINV_DATE, day);
        showTotal();
        Command1->setEnabled(security::hasRight(*m_session, billsMenuItem(), security::Right::Add));
    }
}

bool CBILLF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MCONTRACTOR && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        Contractor_Help();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CBILLF::Contractor_Help()
{
    LookupRequest r;
    r.table = QStringLiteral("VCONTRATE");
    r.field = QStringLiteral("CONTRACTOR_NAME");
    r.search = MCONTRACTOR->currentText();
    r.caption = QStringLiteral("Select Contractor Name");
    const LookupResult answer = askLookup(LookupKind::OneColumn, r, lookupAskerFor(MCONTRACTOR));
    if (answer.value.isEmpty())
        return;
    // Only a contractor of some contract is on the list, and so only one can be chosen.
    const int at = MCONTRACTOR->findText(answer.value.trimmed(), Qt::MatchFixedString);
    if (at >= 0)
        MCONTRACTOR->setCurrentIndex(at);
}

void CBILLF::Fill_Contracts()
{
    // Lines of another contractor's contracts go with the change.
    m_lines.setLines({});
    m_linesOf.clear();
    showTotal();
}

void CBILLF::Add_Lines()
{
    LookupRequest r;
    r.condition = billableContractsPicker(MCONTRACTOR->currentText());
    const LookupResult answer = askLookup(LookupKind::SelectItems, r, lookupAskerFor(MNET_AMT));
    // Each "&Add" replaces the lines; a cancelled picker leaves none.
    m_linesOf.clear();
    if (!answer.value.isEmpty())
        m_linesOf = billableContractsNamed(m_session->companyDb(), MCONTRACTOR->currentText(), pickerValues(answer.value));
    m_lines.setLines(computeBillLines(m_session->companyDb(), m_linesOf));
    showTotal();
}

void CBILLF::showTotal()
{
    MNET_AMT->setText(amountText(m_lines.total()));
}

bool CBILLF::Save_Record()
{
    // Blank: "Bill Date Can't Be Blank...".
    const auto date = readDateBox(MINV_DATE, true);
    if (!date)
        return false;
    // The total as the operator left it: the number its text begins with ("12abc" is 12, "abc" 0).
    const std::optional<double> total = readTypedNumber(MNET_AMT, QStringLiteral("Total Amount"));
    if (!total)
        return false;
    const Outcome o = saveBill(*m_session, *date, MCONTRACTOR->currentText(), m_linesOf, *total);
    if (!contractui::reportOutcome(o)) {
        if (QWidget* field = findChild<QWidget*>(o.field))
            field->setFocus();
        return false;
    }
    m_savedNumber = int(o.id);
    if (QString::number(m_savedNumber) != MINV_NO->text())
        Messages::info(QStringLiteral("Bill Saved As Bill No. : ") + QString::number(m_savedNumber));
    return true;
}

CBILL1F::CBILL1F(QWidget* parent)
    : MenuForm(QStringLiteral("CBILL1F"), parent)
{
    auto* layout = new QVBoxLayout(body());
    datagrid1 = contractui::gridView(body(), "datagrid1", &m_model);
    datagrid1->installEventFilter(this);
    contractui::setGridWidths(datagrid1, {450, 2000, 2500, 4500, 2150});
    connect(datagrid1, &QTableView::doubleClicked, this, &CBILL1F::View_Bill);
    layout->addWidget(datagrid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Command1 = namedButton(body(), "Command1", QStringLiteral("&New Bill"));
    Command2 = namedButton(body(), "Command2", QStringLiteral("&View Bill"));
    Command5 = namedButton(body(), "Command5", QStringLiteral("&Print Bill"));
    Command4 = namedButton(body(), "Command4", QStringLiteral("&Delete Bill"));
    Command3 = namedButton(body(), "Command3", QStringLiteral("&Close"));
    for (QPushButton* b : {Command1, Command2, Command5, Command4, Command3})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, [this] { contractui::handle("CBILL1F", "New_Bill", [this] { New_Bill(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { contractui::handle("CBILL1F", "View_Bill", [this] { View_Bill(); }); });
    connect(Command4, &QPushButton::clicked, this, [this] { contractui::handle("CBILL1F", "Delete_Bill", [this] { Delete_Bill(); }); });
    connect(Command5, &QPushButton::clicked, this, [this] { contractui::handle("CBILL1F", "Print_Bill", [this] { Print_Bill(); }); });
    connect(Command3, &QPushButton::clicked, this, [this] { unload(); });
}

bool CBILL1F::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == datagrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            View_Bill();
            return true;
        }
    }
    return MenuForm::eventFilter(watched, event);
}

void CBILL1F::Form_Load_Event()
{
    LTITLE->setText(QStringLiteral("Contractor Bill"));
}

void CBILL1F::Resize_Flex_Grid()
{
    Refresh_Grid();
}

void CBILL1F::Refresh_Grid()
{
    const Bill* b = currentBill();
    const int keep = b ? b->number : 0;
    m_model.load(session().companyDb());
    Find_Text_For_Name(keep);
}

const Bill* CBILL1F::currentBill() const
{
    return m_model.billAt(datagrid1->currentIndex().row());
}

void CBILL1F::Find_Text_For_Name(int number)
{
    int row = m_model.rowOfNumber(number);
    if (row < 0 && m_model.recordCount() > 0)
        row = 0;
    if (row >= 0) {
        datagrid1->selectRow(row);
        datagrid1->setCurrentIndex(m_model.index(row, 0));
        datagrid1->scrollTo(m_model.index(row, 0));
    }
}

void CBILL1F::New_Bill()
{
    CBILLF bill(sessionPtr(), 0, contractui::loginDay(session()), this);
    services().runModal(bill);
    if (bill.saved()) {
        Refresh_Grid();
        Find_Text_For_Name(bill.savedNumber());
    }
}

void CBILL1F::View_Bill()
{
    const Bill* b = currentBill();
    if (!b)
        return;
    CBILLF bill(sessionPtr(), b->number, {}, this);
    services().runModal(bill);
    datagrid1->setFocus();
}

void CBILL1F::Delete_Bill()
{
    const Bill* b = currentBill();
    if (!b)
        return;
    const int number = b->number;
    if (!Messages::question(QStringLiteral("Are You Sure To Delete...")))
        return;
    if (contractui::reportOutcome(deleteBill(session(), number)))
        Refresh_Grid();
}

void CBILL1F::Print_Bill()
{
    const Bill* b = currentBill();
    if (!b)
        return;
    const Session& s = session();
    QString notice;
    const reports::ReportJob job = billReportJob(s.payroll, b->number, s.printCompanyName, s.companyAddress, &notice);
    if (!notice.isEmpty())
        Messages::info(notice);
    report::ReportViewer* viewer = reports::previewJob(s.payroll, job);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(QStringLiteral("Report"));
    viewer->resize(900, 700);
    viewer->show();
    // The bill has gone to the viewer: the bill list closes.
    unload();
}

} // namespace zorv

#include "moc_cbill1f.cpp"
