/*
 * Runs the window that links payroll to Talvin, with a page each for the settings, the import of
 * the chart of accounts, the accounts of the salary heads and the voucher. The handlers gather
 * what the boxes hold, leave the work to the accounting functions and show the outcome. Loading
 * the form and a change of session both refill it from the company database. On the voucher page,
 * Command8_Click builds the voucher and keeps it in m_voucher, and Command6_Click posts that kept
 * voucher; Resize_Grid discards it. Code that fills the lookup boxes turns the lookups off first,
 * and they come on again when such a box gets the focus.
 */
#include "accounting/forms/accountingforms.h"
#include "accounting/forms/accountingformsupport.h"
#include "accounting/headaccounts.h"
#include "accounting/ledgermapping.h"
#include "accounting/linksettings.h"
#include "accounting/voucherworkbooks.h"
#include "foundation/common/messages.h"
#include "foundation/money/moneytext.h"
#include "security/userrights.h"
#include "ui/formregistry.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"
#include "ui/widgethelpers.h"
#include "masters/forms/masterkeys.h"

#include <QFocusEvent>
#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QLocale>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

namespace zorv {

using namespace accountingforms;

namespace {

// An outcome in the box it calls for: Talvin's company that is not there in a critical box, a
// connection Talvin's database refused in a plain box, anything else in an information box.
void showInBox(const QString& text, accounting::AccountingError::Box box)
{
    // There is no default branch: a value added to Box shows the operator nothing until it gets a
    // case here.
    switch (box) {
    case accounting::AccountingError::Box::Critical:
        Messages::critical(text);
        break;
    case accounting::AccountingError::Box::Plain:
        Messages::plain(text);
        break;
    case accounting::AccountingError::Box::Information:
        Messages::info(text);
        break;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// EXPORTF

EXPORTF::EXPORTF(QWidget* parent) : MenuForm(QStringLiteral("EXPORTF"), parent)
{
    // Enter moves to the next box, as Tab does.
    new MasterKeys(this);
    setWindowTitle(QStringLiteral("Talvin Company Configuration"));
    auto* layout = new QVBoxLayout(body());
    SSTab1 = new QTabWidget(body());
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    layout->addWidget(SSTab1);

    // Page 1: the settings.
    auto* page1 = new QWidget(SSTab1);
    auto* p1 = new QVBoxLayout(page1);
    Frame1 = new QGroupBox(QStringLiteral("Company Configuration"), page1);
    auto* form = new QFormLayout(Frame1);
    // The names given to the boxes are more than labels: a refused save names the box to return
    // to, and Command1_Click and Command4_Click find it by that object name. The mapping check
    // also receives the object name to know which box it judges. Rename a box here only together
    // with those places.
    mtlvcompanyname = makeBox(Frame1, "mtlvcompanyname");
    mtlvusername = makeBox(Frame1, "mtlvusername");
    mtlvpassword = makeBox(Frame1, "mtlvpassword");
    // This hides what is being typed. A stored password is never put into the box at all, see
    // populateSetting.
    mtlvpassword->setEchoMode(QLineEdit::Password);
    mshortname = makeBox(Frame1, "mshortname");
    MSERVER_NAME = makeBox(Frame1, "MSERVER_NAME");
    MDOCTYPE = makeBox(Frame1, "MDOCTYPE");
    mdoctypeseries = makeBox(Frame1, "mdoctypeseries");
    MSPAN = makeBox(Frame1, "MSPAN");
    form->addRow(QStringLiteral("Company name in TLV"), mtlvcompanyname);
    form->addRow(QStringLiteral("TLV User Name"), mtlvusername);
    form->addRow(QStringLiteral("TLV Password"), mtlvpassword);
    form->addRow(QStringLiteral("Short Name"), mshortname);
    form->addRow(QStringLiteral("Server Name"), MSERVER_NAME);
    form->addRow(QStringLiteral("Doc Type Name"), MDOCTYPE);
    form->addRow(QStringLiteral("Doc Type Series"), mdoctypeseries);
    form->addRow(QStringLiteral("Salary Payable Account Name"), MSPAN);
    p1->addWidget(Frame1);
    auto* b1 = new QHBoxLayout;
    Command1 = makeButton(page1, "Command1", QStringLiteral("&Save"));
    Command2 = makeButton(page1, "Command2", QStringLiteral("&Cancel"));
    b1->addWidget(Command1);
    b1->addWidget(Command2);
    p1->addLayout(b1);
    SSTab1->addTab(page1, QStringLiteral("Talvin Company Configuration"));

    // Page 2: the chart of accounts.
    auto* page2 = new QWidget(SSTab1);
    auto* p2 = new QVBoxLayout(page2);
    Command3 = makeButton(page2, "Command3", QStringLiteral("&Import Employee From Talvin"));
    ProgressBar1 = new QProgressBar(page2);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    p2->addWidget(Command3);
    p2->addWidget(ProgressBar1);
    p2->addStretch();
    SSTab1->addTab(page2, QStringLiteral("Import Chart of Accounts From Talvin"));

    // Page 3: the heads' accounts.
    auto* page3 = new QWidget(SSTab1);
    auto* p3 = new QVBoxLayout(page3);
    auto* list = new QGroupBox(QStringLiteral("EDP Account Details"), page3);
    auto* listLayout = new QVBoxLayout(list);
    DataGrid1 = new QTableWidget(0, 2, list);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setHorizontalHeaderLabels({QStringLiteral("EDPS Name"), QStringLiteral("EDPS Account Name")});
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->horizontalHeader()->setStretchLastSection(true);
    listLayout->addWidget(DataGrid1);
    p3->addWidget(list);
    auto* edit = new QGroupBox(QStringLiteral("EDP Mapping with  Accounts"), page3);
    auto* editForm = new QFormLayout(edit);
    MEDPSNAME = makeBox(edit, "MEDPSNAME");
    MACCOUNTNAME = makeBox(edit, "MACCOUNTNAME");
    editForm->addRow(QStringLiteral("EDPS Name"), MEDPSNAME);
    editForm->addRow(QStringLiteral("Account Name"), MACCOUNTNAME);
    auto* b3 = new QHBoxLayout;
    Command4 = makeButton(edit, "Command4", QStringLiteral("&Save"));
    Command5 = makeButton(edit, "Command5", QStringLiteral("&Cancel"));
    b3->addWidget(Command4);
    b3->addWidget(Command5);
    editForm->addRow(b3);
    p3->addWidget(edit);
    SSTab1->addTab(page3, QStringLiteral("EDP Mapping with  Accounts"));

    // Page 4: the voucher.
    auto* page4 = new QWidget(SSTab1);
    auto* p4 = new QVBoxLayout(page4);
    // The six columns are fixed here; Resize_Grid gives them their captions and widths, and
    // Command8_Click writes to them by number.
    FlxgridName = new QTableWidget(0, 6, page4);
    FlxgridName->setObjectName(QStringLiteral("FlxgridName"));
    // The grid only displays the voucher. The export posts m_voucher and does not read the cells,
    // so an edit in the grid would never reach Talvin.
    FlxgridName->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p4->addWidget(FlxgridName);
    PB = new QProgressBar(page4);
    PB->setObjectName(QStringLiteral("PB"));
    p4->addWidget(PB);
    auto* b4 = new QHBoxLayout;
    Command8 = makeButton(page4, "Command8", QStringLiteral("&Refresh"));
    Command6 = makeButton(page4, "Command6", QStringLiteral("&Export"));
    Command7 = makeButton(page4, "Command7", QStringLiteral("&Close"));
    b4->addWidget(Command8);
    b4->addWidget(Command6);
    b4->addWidget(Command7);
    p4->addLayout(b4);
    SSTab1->addTab(page4, QStringLiteral("Export Voucher to Talvin"));

    // These three boxes offer a lookup: the filter handles their focus and F2, and typing calls
    // Auto_Help. The signal is textEdited and not textChanged because setText does not emit it, so
    // filling a box from code does not call the help.
    for (QLineEdit* box : {MSPAN, MEDPSNAME, MACCOUNTNAME}) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, [box] { Auto_Help(box); });
    }
    // The handlers that do database work run inside guarded, which is given the handler's name;
    // exceptions they do not catch themselves arrive there. Cancel and Close only unload the form.
    connect(Command1, &QPushButton::clicked, this, [this] { guarded(*this, "Command1_Click", [this] { Command1_Click(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { unload(); });
    connect(Command3, &QPushButton::clicked, this, [this] { guarded(*this, "Command3_Click", [this] { Command3_Click(); }); });
    connect(Command4, &QPushButton::clicked, this, [this] { guarded(*this, "Command4_Click", [this] { Command4_Click(); }); });
    connect(Command8, &QPushButton::clicked, this, [this] { guarded(*this, "Command8_Click", [this] { Command8_Click(); }); });
    connect(Command6, &QPushButton::clicked, this, [this] { guarded(*this, "Command6_Click", [this] { Command6_Click(); }); });
    connect(Command7, &QPushButton::clicked, this, [this] { unload(); });
    // A key struck in the mapping list takes its current row into the two boxes; a click does not.
    DataGrid1->installEventFilter(this);
}

// Resize_Grid also drops the voucher built earlier. After a change of session, the voucher of the
// previous company or month is therefore no longer held for export.
void EXPORTF::Form_Load_Event()
{
    Resize_Grid();
    populateSetting();
    Refresh_Mapping_Grid();
    applyRights();
}

// Everything is read again for the new session, the user's rights included. Entries typed but not
// saved are replaced by the stored ones.
void EXPORTF::sessionChanged()
{
    Form_Load_Event();
}

// The Edit right opens saving the settings, the import and the head mapping; exporting the voucher
// needs the Add right instead. The buttons are set both ways, so a later call can enable what an
// earlier one disabled. Refresh is left alone, so a user without either right can still view the
// voucher.
void EXPORTF::applyRights()
{
    const QString item = QLatin1String(accounting::kTalvinMenuItem);
    const bool edit = security::hasRight(session(), item, security::Right::Edit);
    for (QPushButton* b : {Command1, Command3, Command4})
        b->setEnabled(edit);
    Command6->setEnabled(security::hasRight(session(), item, security::Right::Add));
}

void EXPORTF::populateSetting()
{
    const accounting::LinkSettings s = accounting::readLinkSettings(session().companyDb());
    // The lookups are turned off before the boxes are filled, MSPAN being one of them; the filter
    // turns them on again at the next focus.
    setLookupsActive(false);
    mtlvcompanyname->setText(s.companyName);
    mtlvusername->setText(s.userName);
    // The stored password is not shown, only the hint that there is one. If the user types
    // nothing, Command1_Click passes an empty password on to saveLinkSettings.
    mtlvpassword->clear();
    mtlvpassword->setPlaceholderText(s.hasPassword() ? QStringLiteral("(stored; type to change)") : QString());
    mshortname->setText(s.shortName);
    MSERVER_NAME->setText(s.serverName);
    MDOCTYPE->setText(s.docTypeName);
    mdoctypeseries->setText(s.docTypeSeries);
    MSPAN->setText(s.payableAccount);
}

void EXPORTF::Resize_Grid()
{
    // The kept voucher goes together with the rows, so what can be exported does not outlive what
    // the grid shows.
    m_voucher = {};
    // clear removes the captions along with the cells but keeps the number of rows and columns.
    // That is why the row count and the captions are set again here.
    FlxgridName->clear();
    FlxgridName->setRowCount(1);
    FlxgridName->setHorizontalHeaderLabels({QStringLiteral("Srno."), QStringLiteral("Date"), QStringLiteral("Account Name"),
                                            QStringLiteral("Narration"), QStringLiteral("Debit"), QStringLiteral("Credit")});
    // A twip is 1/1440 inch: 1200 of them are 5/6 inch, which is 80 pixels at 96 dots per inch.
    const int widths[] = {400, 1200, 3000, 2800, 1500, 1500};   // twips
    for (int c = 0; c < 6; ++c)
        FlxgridName->setColumnWidth(c, px(widths[c]));
}

// Setting the row count first drops surplus rows of a longer earlier list. The head belongs in
// column 0 and its account in column 1, where eventFilter reads them back; both cells are filled
// for every row because it relies on that.
void EXPORTF::Refresh_Mapping_Grid()
{
    const std::vector<accounting::HeadAccount> rows = accounting::mappedHeads(session().companyDb());
    DataGrid1->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        setCell(DataGrid1, i, 0, rows[size_t(i)].head);
        setCell(DataGrid1, i, 1, rows[size_t(i)].account);
    }
}

// The texts are passed on as typed, and judging them is left to saveLinkSettings. Its message is
// shown whether or not it saved. After a refusal the entries stay in the boxes, so that the user
// can correct them.
void EXPORTF::Command1_Click()
{
    accounting::LinkSettingsEntry e;
    e.companyName = mtlvcompanyname->text();
    e.userName = mtlvusername->text();
    e.password = mtlvpassword->text();
    e.shortName = mshortname->text();
    e.serverName = MSERVER_NAME->text();
    e.docTypeName = MDOCTYPE->text();
    e.docTypeSeries = mdoctypeseries->text();
    e.payableAccount = MSPAN->text();
    const accounting::SaveOutcome o = accounting::saveLinkSettings(session().payroll, e);
    Messages::info(o.message);
    if (!o.saved) {
        // If no box bears that name, the focus simply stays where it is.
        if (auto* box = findChild<QLineEdit*>(o.field))
            box->setFocus();
        return;
    }
    // Reading back shows the settings as they were stored and removes the typed password from its
    // box.
    populateSetting();
}

void EXPORTF::Command3_Click()
{
    if (!Messages::question(QStringLiteral("Are You Sure To Import Data To Talvin")))
        return;
    // The import uses the saved settings, not the boxes of page 1: a change there counts only
    // after it was saved.
    const accounting::LinkSettings s = accounting::readLinkSettings(session().companyDb());
    accounting::ChartImportResult r;
    accounting::AccountingError::Box box = accounting::AccountingError::Box::Information;
    {
        // The pointer stays as it is: only the bar and the frame tell the import's progress.
        std::optional<accounting::AccountingCompany> talvin;
        // If opening fails, talvin stays empty and the import is skipped. The error's text and box
        // are kept for the single showInBox at the end, which also tells the result of an import
        // that ran.
        try {
            talvin = accounting::AccountingCompany::open(s);
        } catch (const accounting::AccountingError& e) {
            r.message = e.text();
            box = e.box();
        }
        if (talvin) {
            // The frame takes its caption once there are accounts to import.
            r = accounting::importChartOfAccounts(session().payroll, *talvin, [this](int done, int total) {
                if (done == 1)
                    Frame1->setTitle(QStringLiteral("Chart of Accounts is Being Import"));
                // The total is known only from the callback, so the maximum is set with each step,
                // ahead of the value it has to contain.
                ProgressBar1->setMaximum(total);
                ProgressBar1->setValue(done);
                // The import runs inside the click handler, so the event loop does not get to
                // paint; repaint draws the bar at once.
                ProgressBar1->repaint();
            });
        }
    }
    ProgressBar1->setValue(0);
    showInBox(r.message, box);
}

// Serves two kinds of widgets: keys in the mapping grid, and focus and F2 in the three lookup
// boxes. Only F2 is consumed; other events go on to MenuForm, so normal key and focus handling
// still takes place.
bool EXPORTF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DataGrid1 && event->type() == QEvent::KeyPress) {
        // The filter runs before the grid sees the key, so this is the row that was current before
        // the key acts. It is -1 when there is no current cell, as in an empty list.
        const int row = DataGrid1->currentRow();
        if (row >= 0 && DataGrid1->item(row, 0)) {
            setLookupsActive(false);
            MEDPSNAME->setText(DataGrid1->item(row, 0)->text());
            MACCOUNTNAME->setText(DataGrid1->item(row, 1)->text());
        }
        return MenuForm::eventFilter(watched, event);
    }
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && (box == MSPAN || box == MEDPSNAME || box == MACCOUNTNAME)) {
        if (event->type() == QEvent::FocusIn)
            setLookupsActive(true);
        // A head or account name is checked as the focus leaves its box (not for a lookup list
        // or another window taking it); an unknown one keeps the focus there.
        if (event->type() == QEvent::FocusOut && (box == MEDPSNAME || box == MACCOUNTNAME)) {
            // The cast is valid because a FocusOut event is always a QFocusEvent. The reason tells
            // a real move to another box from a popup or another window taking the focus for a
            // while.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                const QString refusal = accounting::mappingBoxRefusal(session().companyDb(), box->objectName(), box->text());
                if (!refusal.isEmpty()) {
                    Messages::plain(refusal);
                    box->setFocus();
                }
            }
        }
        // MEDPSNAME looks up salary heads; the other two boxes, the salary payable account among
        // them, look up parties narrowed by accountLookupCondition. Returning true keeps the key
        // from the box itself.
        if (isF2(event)) {
            if (box == MEDPSNAME)
                Func_Help(QStringLiteral("EDPS"), QStringLiteral("EDPS"), box->text(), {}, box, QStringLiteral("Select EDPS"));
            else
                Func_Help(QStringLiteral("PA_NAME"), QStringLiteral("PARTY"), box->text(), {accounting::accountLookupCondition(), {}}, box,
                          QStringLiteral("Select Account"));
            return true;
        }
    }
    return MenuForm::eventFilter(watched, event);
}

// A refusal shows its message and leaves both entries standing for correction. A success shows no
// message: the new pair appears in the grid, and the emptied boxes are ready for the next head.
void EXPORTF::Command4_Click()
{
    const accounting::MappingOutcome o = accounting::mapHeadToAccount(session().payroll, MEDPSNAME->text(), MACCOUNTNAME->text());
    if (!o.saved) {
        Messages::info(o.message);
        if (auto* box = findChild<QLineEdit*>(o.field))
            box->setFocus();
        return;
    }
    Refresh_Mapping_Grid();
    setLookupsActive(false);
    MEDPSNAME->clear();
    MACCOUNTNAME->clear();
    // Focusing this box also turns the lookups on again through the filter, after they were off
    // for the clearing above.
    MEDPSNAME->setFocus();
}

void EXPORTF::Command8_Click()
{
    // Clearing comes before the build, so a build that fails leaves an empty grid and no older
    // voucher that could be exported by mistake.
    Resize_Grid();
    const accounting::LinkSettings s = accounting::readLinkSettings(session().companyDb());
    const accounting::VoucherBuild b = accounting::buildSalaryVoucher(session().payroll, s);
    if (b.status != accounting::BuildStatus::Built) {
        Messages::info(b.message);
        return;
    }
    FlxgridName->setRowCount(int(b.rows.size()));
    for (int i = 0; i < int(b.rows.size()); ++i) {
        const accounting::VoucherRow& r = b.rows[size_t(i)];
        setCell(FlxgridName, i, 0, QString::number(r.srno));
        // The account lines carry the month's last day as dd/mm/yyyy, the balancing line its first
        // day in the user's short date format.
        setCell(FlxgridName, i, 1, r.balancing ? QLocale::system().toString(r.date, QLocale::ShortFormat)
                                               : r.date.toString(QStringLiteral("dd/MM/yyyy")));
        setCell(FlxgridName, i, 2, r.account);
        setCell(FlxgridName, i, 3, r.narration);
        // The amount goes into column 4 for a debit and 5 for a credit; the other cell stays
        // empty. Up to 15 significant digits are shown without trailing zeros: 1250.50 appears as
        // 1250.5, and an unrounded 1234567.891 keeps its three decimals.
        setCell(FlxgridName, i, r.debit ? 4 : 5, QString::number(r.amount, 'g', 15));   // in full
    }
    // The voucher is kept only after a successful build and with its status, which Command6_Click
    // tests.
    m_voucher = b;
}

void EXPORTF::Command6_Click()
{
    if (m_voucher.status != accounting::BuildStatus::Built) {
        Messages::info(QStringLiteral("Refresh the voucher of this month before exporting it..."));
        return;
    }
    // The settings are read anew: the voucher keeps what it was built with at the refresh, while
    // the connection and the log-in follow what is saved now.
    const accounting::LinkSettings s = accounting::readLinkSettings(session().companyDb());
    accounting::PostResult r;
    accounting::AccountingError::Box box = accounting::AccountingError::Box::Information;
    {
        // The busy pointer lives in this inner block, so it is gone before the message box below
        // opens.
        BusyPointer wait;
        PB->setValue(0);
        try {
            // Opening and posting share one handler: an AccountingError from either becomes a
            // failed result with its own text and box. A posting that returns normally brings its
            // own status and message, shown in an information box.
            const accounting::AccountingCompany talvin = accounting::AccountingCompany::open(s);
            r = accounting::postSalaryVoucher(session().payroll, s, m_voucher, talvin);
        } catch (const accounting::AccountingError& e) {
            r.status = accounting::PostStatus::Failed;
            r.message = e.text();
            box = e.box();
        }
        // The bar shows 1 once the voucher is posted; it moves no further.
        PB->setValue(r.status == accounting::PostStatus::Posted ? 1 : 0);
    }
    showInBox(r.message, box);
}

void registerAccountingForms()
{
    accounting::registerVoucherTemplate();
    // This must be the same name that the constructor of EXPORTF passes to MenuForm.
    registerForm<EXPORTF>(QStringLiteral("EXPORTF"));
    registerForm<frmMAP_EDPS>(QStringLiteral("frmMAP_EDPS"));
}

} // namespace zorv

#include "moc_accountingforms.cpp"
