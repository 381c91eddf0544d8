#include "accounting/forms/accountingforms.h"
#include "accounting/forms/accountingformsupport.h"
#include "accounting/headaccounts.h"
#include "accounting/ledgermapping.h"
#include "accounting/linksettings.h"
#include "accounting/voucherworkbooks.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "security/userrights.h"
#include "ui/formregistry.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"
#include "ui/widgethelpers.h"
#include "masters/forms/masterkeys.h"

#include <QAbstractItemDelegate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace zorv {

using namespace accountingforms;

// ---------------------------------------------------------------------------------------------
// frmMAP_EDPS

frmMAP_EDPS::frmMAP_EDPS(QWidget* parent) : MenuForm(QStringLiteral("frmMAP_EDPS"), parent)
{
    // Enter moves to the next box, as Tab does.
    new MasterKeys(this);
    setWindowTitle(QStringLiteral("EDPS Mapping"));
    auto* layout = new QVBoxLayout(body());
    SSTab1 = new QTabWidget(body());
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    layout->addWidget(SSTab1);

    auto* mapping = new QWidget(SSTab1);
    auto* m = new QVBoxLayout(mapping);
    vsData = new QTableWidget(0, 3, mapping);
    vsData->setObjectName(QStringLiteral("vsData"));
    vsData->setHorizontalHeaderLabels({QStringLiteral("SrNo."), QStringLiteral("EDPS"), QStringLiteral("Account Name")});
    vsData->setColumnWidth(0, px(630));
    vsData->setColumnWidth(1, px(3000));
    vsData->setColumnWidth(2, px(1500));
    m->addWidget(vsData);
    // A ledger head typed, the next row's ledger head is taken up (the last row keeps the cursor),
    // so heads can be typed one after the other.
    connect(vsData->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
        const int row = vsData->currentRow();
        if (row < 0 || vsData->currentColumn() != 2 || hint == QAbstractItemDelegate::EditNextItem
            || hint == QAbstractItemDelegate::EditPreviousItem)
            return;
        vsData->setCurrentCell(std::min(row + 1, vsData->rowCount() - 1), 2);
        vsData->setFocus();
    });
    auto* mb = new QHBoxLayout;
    cmdSave = makeButton(mapping, "cmdSave", QStringLiteral("&Save"));
    cmdClose = makeButton(mapping, "cmdClose", QStringLiteral("&Close"));
    mb->addWidget(cmdSave);
    mb->addWidget(cmdClose);
    m->addLayout(mb);
    SSTab1->addTab(mapping, QStringLiteral("Mapping"));

    auto* report = new QWidget(SSTab1);
    auto* r = new QVBoxLayout(report);
    auto* criteria = new QGroupBox(report);
    auto* form = new QFormLayout(criteria);
    MALL_EMP_NAME = makeBox(criteria, "MALL_EMP_NAME");
    MSALARY_PAYABLE_HEAD = makeBox(criteria, "MSALARY_PAYABLE_HEAD");
    MEDPS_ID = makeBox(criteria, "MEDPS_ID");
    MBANK_NAME_ACCOUNT = makeBox(criteria, "MBANK_NAME_ACCOUNT");
    vkCommand1 = makeButton(criteria, "vkCommand1", QStringLiteral("Save"));
    vkCommand3 = makeButton(criteria, "vkCommand3", QStringLiteral("Save"));
    auto row = [&](QLineEdit* box, QPushButton* save) {
        auto* h = new QHBoxLayout;
        h->addWidget(box);
        if (save)
            h->addWidget(save);
        return h;
    };
    form->addRow(QStringLiteral("Employee Name"), MALL_EMP_NAME);
    form->addRow(QStringLiteral("Salary Payable Head"), row(MSALARY_PAYABLE_HEAD, vkCommand1));
    form->addRow(QStringLiteral("Deduction Head"), MEDPS_ID);
    form->addRow(QStringLiteral("Bank Name (UDF)"), row(MBANK_NAME_ACCOUNT, vkCommand3));
    r->addWidget(criteria);

    auto* codes = new QGroupBox(QStringLiteral("Voucher Codes"), report);
    auto* cf = new QFormLayout(codes);
    MCOMPANY_CODE = makeBox(codes, "MCOMPANY_CODE");
    MCURRENCY = makeBox(codes, "MCURRENCY");
    MBANK_LEDGER = makeBox(codes, "MBANK_LEDGER");
    MLINE_BRAND = makeBox(codes, "MLINE_BRAND");
    MOTHER_ALLOWANCE = makeBox(codes, "MOTHER_ALLOWANCE");
    MEXCLUDED_EMP = makeBox(codes, "MEXCLUDED_EMP");
    cf->addRow(QStringLiteral("Company Code"), MCOMPANY_CODE);
    cf->addRow(QStringLiteral("Currency"), MCURRENCY);
    cf->addRow(QStringLiteral("Bank Ledger (Export To Excel)"), MBANK_LEDGER);
    cf->addRow(QStringLiteral("Brand Code (Export To Excel)"), MLINE_BRAND);
    cf->addRow(QStringLiteral("Other Allowance Ledger Head"), MOTHER_ALLOWANCE);
    cf->addRow(QStringLiteral("Employee Codes Left Out"), MEXCLUDED_EMP);
    cmdSettings = makeButton(codes, "cmdSettings", QStringLiteral("Save Codes"));
    cf->addRow(cmdSettings);
    r->addWidget(codes);

    auto* buttons = new QHBoxLayout;
    cmdASSIGN_EDPS = makeButton(report, "cmdASSIGN_EDPS", QStringLiteral("Select EDPS Heads"));
    cmdSALARY_SHEET = makeButton(report, "cmdSALARY_SHEET", QStringLiteral("&Salary Sheet"));
    cmdDEDUCTION = makeButton(report, "cmdDEDUCTION", QStringLiteral("&Deduction Sheet"));
    vkCommand2 = makeButton(report, "vkCommand2", QStringLiteral("&Summary Sheet"));
    cmdExportToExcel = makeButton(report, "cmdExportToExcel", QStringLiteral("&Export To Excel"));
    for (QPushButton* b : {cmdASSIGN_EDPS, cmdSALARY_SHEET, cmdDEDUCTION, vkCommand2, cmdExportToExcel})
        buttons->addWidget(b);
    r->addLayout(buttons);

    frameEDPS = new QGroupBox(QStringLiteral("Select EDPS Heads"), report);
    frameEDPS->setObjectName(QStringLiteral("frameEDPS"));
    auto* fe = new QVBoxLayout(frameEDPS);
    auto* lists = new QHBoxLayout;
    auto* earn = new QVBoxLayout;
    earn->addWidget(new QLabel(QStringLiteral("Earning Heads"), frameEDPS));
    lstEARNING = new QListWidget(frameEDPS);
    lstEARNING->setObjectName(QStringLiteral("lstEARNING"));
    earn->addWidget(lstEARNING);
    auto* ded = new QVBoxLayout;
    ded->addWidget(new QLabel(QStringLiteral("Deduction Heads"), frameEDPS));
    lstDEDUCTION = new QListWidget(frameEDPS);
    lstDEDUCTION->setObjectName(QStringLiteral("lstDEDUCTION"));
    ded->addWidget(lstDEDUCTION);
    lists->addLayout(earn);
    lists->addLayout(ded);
    fe->addLayout(lists);
    auto* fb = new QHBoxLayout;
    cmdEDPSSubmit = makeButton(frameEDPS, "cmdEDPSSubmit", QStringLiteral("Submit"));
    cmdEDPSClose = makeButton(frameEDPS, "cmdEDPSClose", QStringLiteral("Close"));
    fb->addWidget(cmdEDPSSubmit);
    fb->addWidget(cmdEDPSClose);
    fe->addLayout(fb);
    frameEDPS->hide();
    r->addWidget(frameEDPS);
    SSTab1->addTab(report, QStringLiteral("Report"));

    for (QLineEdit* box : {MALL_EMP_NAME, MEDPS_ID, MBANK_NAME_ACCOUNT})
        box->installEventFilter(this);
    connect(MEDPS_ID, &QLineEdit::textEdited, this, [this] { Auto_Help(MEDPS_ID); });
    connect(MEDPS_ID, &QLineEdit::editingFinished, this, [this] {
        if (!MEDPS_ID->text().trimmed().isEmpty() && !accounting::headExists(session().companyDb(), MEDPS_ID->text())) {
            Messages::info(QStringLiteral("Invalid Head..."));
            MEDPS_ID->setFocus();
        }
    });
    connect(cmdSave, &QPushButton::clicked, this, [this] { guarded(*this, "cmdSave_Click", [this] { cmdSave_Click(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { guarded(*this, "cmdClose_Click", [this] { unload(); }); });
    connect(cmdASSIGN_EDPS, &QPushButton::clicked, this,
            [this] { guarded(*this, "cmdASSIGN_EDPS_Click", [this] { cmdASSIGN_EDPS_Click(); }); });
    connect(cmdEDPSSubmit, &QPushButton::clicked, this,
            [this] { guarded(*this, "cmdEDPSSubmit_Click", [this] { cmdEDPSSubmit_Click(); }); });
    connect(cmdEDPSClose, &QPushButton::clicked, this, [this] { frameEDPS->hide(); });
    connect(vkCommand1, &QPushButton::clicked, this, [this] { guarded(*this, "vkCommand1_Click", [this] { vkCommand1_Click(); }); });
    connect(vkCommand3, &QPushButton::clicked, this, [this] { guarded(*this, "vkCommand3_Click", [this] { vkCommand3_Click(); }); });
    connect(cmdSettings, &QPushButton::clicked, this, [this] { guarded(*this, "cmdSettings_Click", [this] { cmdSettings_Click(); }); });
    connect(cmdSALARY_SHEET, &QPushButton::clicked, this,
            [this] { guarded(*this, "cmdSALARY_SHEET_Click", [this] { cmdSALARY_SHEET_Click(); }); });
    connect(cmdDEDUCTION, &QPushButton::clicked, this, [this] { guarded(*this, "cmdDEDUCTION_Click", [this] { cmdDEDUCTION_Click(); }); });
    connect(vkCommand2, &QPushButton::clicked, this, [this] { guarded(*this, "vkCommand2_Click", [this] { vkCommand2_Click(); }); });
    connect(cmdExportToExcel, &QPushButton::clicked, this,
            [this] { guarded(*this, "cmdExportToExcel_Click", [this] { cmdExportToExcel_Click(); }); });
}

void frmMAP_EDPS::loadCriteria()
{
    const accounting::WorkbookSettings s = accounting::readWorkbookSettings(session().companyDb());
    setLookupsActive(false);
    MSALARY_PAYABLE_HEAD->setText(s.payableHead);
    MBANK_NAME_ACCOUNT->setText(accounting::quotedNameList(s.banks));
    MALL_EMP_NAME->clear();
    MEDPS_ID->clear();
    MCOMPANY_CODE->setText(s.companyCode);
    MCURRENCY->setText(s.currency);
    MBANK_LEDGER->setText(s.bankLedger);
    MLINE_BRAND->setText(s.lineWiseBrand);
    MOTHER_ALLOWANCE->setText(s.otherAllowanceLedger);
    MEXCLUDED_EMP->setText(s.excludedCodes.join(QStringLiteral(", ")));
}

void frmMAP_EDPS::applyRights()
{
    const QString item = QLatin1String(accounting::kMappingMenuItem);
    const bool edit = security::hasRight(session(), item, security::Right::Edit);
    for (QPushButton* b : {cmdSave, vkCommand1, vkCommand3, cmdSettings, cmdEDPSSubmit})
        b->setEnabled(edit);
    const bool print = security::hasRight(session(), item, security::Right::Print);
    for (QPushButton* b : {cmdSALARY_SHEET, cmdDEDUCTION, vkCommand2, cmdExportToExcel})
        b->setEnabled(print);
}

void frmMAP_EDPS::DISPLAY_VSGRID()
{
    loadCriteria();
    SSTab1->setCurrentIndex(0);
    frameEDPS->hide();
    const std::vector<accounting::LedgerHeadRow> rows = accounting::ledgerHeadRows(session().companyDb());
    vsData->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        setCell(vsData, i, 0, QString::number(i + 1));
        vsData->item(i, 0)->setData(Qt::UserRole, rows[size_t(i)].headId);
        setCell(vsData, i, 1, rows[size_t(i)].head);
        setCell(vsData, i, 2, rows[size_t(i)].ledger, true);
    }
    applyRights();
}

void frmMAP_EDPS::sessionChanged()
{
    DISPLAY_VSGRID();
}

void frmMAP_EDPS::cmdSave_Click()
{
    std::vector<accounting::LedgerHeadRow> rows;
    for (int i = 0; i < vsData->rowCount(); ++i)
        rows.push_back({vsData->item(i, 0)->data(Qt::UserRole).toInt(), vsData->item(i, 1)->text(),
                        vsData->item(i, 2) ? vsData->item(i, 2)->text() : QString()});
    Messages::info(accounting::saveLedgerHeads(session().payroll, rows).message);
}

void frmMAP_EDPS::cmdASSIGN_EDPS_Click()
{
    lstEARNING->clear();
    lstDEDUCTION->clear();
    frameEDPS->show();
    // A failure to fill the panel is told in a plain box: the description, then the number.
    try {
        for (const accounting::HeadChoice& h : accounting::headChoices(session().companyDb())) {
            auto* item = new QListWidgetItem(h.head, h.earning ? lstEARNING : lstDEDUCTION);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(h.chosen ? Qt::Checked : Qt::Unchecked);
            item->setData(Qt::UserRole, h.headId);
        }
    } catch (const std::exception& e) {
        showPlainFailure(e, FailureLayout::DescriptionThenNumber);
    }
}

void frmMAP_EDPS::cmdEDPSSubmit_Click()
{
    QList<int> chosen;
    for (QListWidget* list : {lstEARNING, lstDEDUCTION})
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                chosen << list->item(i)->data(Qt::UserRole).toInt();
    accounting::LedgerSaveResult r;
    try {
        r = accounting::saveHeadChoices(session().payroll, chosen);
    } catch (const std::exception& e) {
        // As the panel's fill: a plain box with the description, then the number.
        showPlainFailure(e, FailureLayout::DescriptionThenNumber);
        return;
    }
    Messages::info(r.message);
    if (r.saved)
        frameEDPS->hide();
}

void frmMAP_EDPS::vkCommand1_Click()
{
    const accounting::LedgerSaveResult r =
        accounting::saveWorkbookSetting(session().payroll, accounting::WorkbookSetting::PayableHead, MSALARY_PAYABLE_HEAD->text());
    if (!r.message.isEmpty())
        Messages::info(r.message);
}

void frmMAP_EDPS::vkCommand3_Click()
{
    Messages::info(accounting::saveWorkbookSetting(session().payroll, accounting::WorkbookSetting::Banks, MBANK_NAME_ACCOUNT->text()).message);
}

void frmMAP_EDPS::cmdSettings_Click()
{
    using accounting::WorkbookSetting;
    const std::pair<WorkbookSetting, QLineEdit*> fields[] = {
        {WorkbookSetting::CompanyCode, MCOMPANY_CODE}, {WorkbookSetting::Currency, MCURRENCY},
        {WorkbookSetting::BankLedger, MBANK_LEDGER},   {WorkbookSetting::LineWiseBrand, MLINE_BRAND},
        {WorkbookSetting::OtherAllowance, MOTHER_ALLOWANCE}, {WorkbookSetting::ExcludedCodes, MEXCLUDED_EMP}};
    QString message;
    for (const auto& [which, box] : fields) {
        const accounting::LedgerSaveResult r = accounting::saveWorkbookSetting(session().payroll, which, box->text());
        message = r.message;
        if (!r.saved)
            break;
    }
    Messages::info(message);
}

bool frmMAP_EDPS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MEDPS_ID) {
        if (event->type() == QEvent::FocusIn)
            setLookupsActive(true);
        if (isF2(event)) {
            Func_Help(QStringLiteral("EDPS"), QStringLiteral("EDPS"), MEDPS_ID->text(), {QStringLiteral(" AND E_D = 'D'"), {}}, MEDPS_ID,
                      QStringLiteral("Deduction Head"));
            return true;
        }
    } else if ((watched == MALL_EMP_NAME || watched == MBANK_NAME_ACCOUNT) && isF2(event)) {
        auto* box = static_cast<QLineEdit*>(watched);
        const SqlFragment query = box == MALL_EMP_NAME ? accounting::employeePickerQuery(session().payroll)
                                                       : accounting::bankPickerQuery(session().payroll);
        if (query.isEmpty())
            return true;   // no user-defined field BANK
        LookupRequest request;
        request.condition = query;
        request.search = box->text();
        box->setText(askLookup(LookupKind::SelectItems, request, lookupAskerFor(box)).value);
        return true;
    }
    return MenuForm::eventFilter(watched, event);
}

void frmMAP_EDPS::exportWorkbook(accounting::VoucherSheet kind, const char* procedure)
{
    accounting::WorkbookCriteria c;
    c.payableHead = MSALARY_PAYABLE_HEAD->text();
    c.deductionHead = MEDPS_ID->text();
    c.employees = accounting::parseNameList(MALL_EMP_NAME->text());
    c.banks = accounting::parseNameList(MBANK_NAME_ACCOUNT->text());
    // A box that is not empty filters, even one of blanks alone: it names nobody.
    c.employeesNamed = !MALL_EMP_NAME->text().isEmpty();
    c.banksNamed = !MBANK_NAME_ACCOUNT->text().isEmpty();
    accounting::VoucherWorkbookResult r;
    {
        BusyPointer wait;
        r = accounting::writeVoucherWorkbook(session().payroll, kind, c, accounting::readWorkbookSettings(session().companyDb()),
                                             accounting::voucherWorkbookFile(session().userName()));
    }
    if (r.status == accounting::WorkbookStatus::Written)
        services().openFile(r.file);
    else if (r.status == accounting::WorkbookStatus::Failed)
        Messages::error(0, r.message, formName(), QLatin1String(procedure));
    else
        Messages::info(r.message);
}

void frmMAP_EDPS::cmdSALARY_SHEET_Click()
{
    exportWorkbook(accounting::VoucherSheet::Salary, "cmdSALARY_SHEET_Click");
}

void frmMAP_EDPS::cmdDEDUCTION_Click()
{
    exportWorkbook(accounting::VoucherSheet::Deduction, "cmdDEDUCTION_Click");
}

void frmMAP_EDPS::vkCommand2_Click()
{
    exportWorkbook(accounting::VoucherSheet::Summary, "vkCommand2_Click");
}

void frmMAP_EDPS::cmdExportToExcel_Click()
{
    exportWorkbook(accounting::VoucherSheet::LineWise, "cmdExportToExcel_Click");
}
} // namespace zorv
