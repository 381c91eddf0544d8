#include "statutory/esi/forms/esidf.h"
#include "foundation/common/commonfunctions.h"
#include "foundation/common/messages.h"
#include "foundation/context/typednumber.h"
#include "foundation/entry/entryvalues.h"
#include "masters/forms/leavecheck.h"
#include "statutory/esi/esideposit.h"
#include "ui/entryboxes.h"
#include "ui/formregistry.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>

namespace zorv {

namespace {

// The deposit's amount, not rounded: the number its text begins with (a refund or a correction
// is below 0).
const QString kAmountCaption = QStringLiteral("Amount");

PagedMasterSpec depositSpec()
{
    PagedMasterSpec s;
    s.serialHeading = QStringLiteral("SNo.");
    s.serialWidth = 34;
    s.columns = {{QStringLiteral("Doc. No."), 67},
                 {QStringLiteral("Challan No."), 133},
                 {QStringLiteral("Net Amount"), 160},
                 {QStringLiteral("Remarks"), 400}};
    s.widthsTwips = {500, 1000, 2000, 2400, 6000, 0};
    s.enterEverywhere = true;
    s.hasFind = false;
    s.okCaption = QStringLiteral("&Ok");
    s.addText = QStringLiteral("Add New ESIC Deposit Entry");
    s.modifyText = QStringLiteral("Modify ESIC Deposit Entry");
    s.blankRowText = QStringLiteral("Record Not Found.....");
    s.editNotFoundText = QStringLiteral("Record Not Found...");
    s.deleteNotFoundText = QStringLiteral("Record Not found...");
    return s;
}

QLineEdit* box(QWidget* parent, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

ESIDF::ESIDF(QWidget* parent)
    : Paged_Master_Form(QStringLiteral("ESIDF"), depositSpec(), parent), MDOC_TYPE(statutory::esi::kEsiDepositType)
{
    SSTab1->setTabText(0, QStringLiteral("ESIC Deposit"));
    QWidget* page = panelPage();
    MDOC_NO = box(page, "MDOC_NO");
    MDOC_NO->setReadOnly(true);
    MDOC_NO->setMaximumWidth(100);
    MCHALLAN_NO = box(page, "MCHALLAN_NO");
    MDOC_DATE = makeDateBox(box(page, "MDOC_DATE"), QStringLiteral("Challan Date"));
    MDOC_DATE->setMaximumWidth(100);
    MNET_AMT = box(page, "MNET_AMT");
    MNET_AMT->setMaximumWidth(140);
    MREMARK = box(page, "MREMARK");
    panelFields()->addRow(QStringLiteral("Doc No."), MDOC_NO);
    panelFields()->addRow(QStringLiteral("Challan No."), MCHALLAN_NO);
    panelFields()->addRow(QStringLiteral("Challan Date"), MDOC_DATE);
    panelFields()->addRow(QStringLiteral("Amount"), MNET_AMT);
    panelFields()->addRow(QStringLiteral("Remark"), MREMARK);
    // A date box left with something that is not a date keeps the focus.
    new LeaveCheck(MDOC_DATE, [this] { return CommonFunctions::Is_Valid_Date(MDOC_DATE->text()); },
                   {okButton, anotherButton, cancelButton});
}

ESIDF::~ESIDF() = default;

// New and modified deposits alike open with the focus on the (read-only) document number.
QWidget* ESIDF::firstField() const
{
    return MDOC_NO;
}

void ESIDF::New_Item()
{
    Paged_Master_Form::New_Item();
    Generate_Doc_No();
}

void ESIDF::Generate_Doc_No()
{
    MDOC_NO->setText(QString::number(statutory::esi::nextEsiDepositNo(session().companyDb(), MDOC_TYPE)));
}

SqlFragment ESIDF::listQuery() const
{
    return {QStringLiteral("SELECT ID, DOC_NO, CHALLAN_NO, NET_AMT, REMARK FROM ESIDEP WHERE DOC_ID = ? ORDER BY DOC_NO, ID"),
            {MDOC_TYPE}};
}

PagedRow ESIDF::listRow(const QSqlRecord& r) const
{
    return {r.value(0).toLongLong(),
            {r.value(1).toString(), r.value(2).toString(), QString::number(r.value(3).toDouble(), 'g', 15), r.value(4).toString()}};
}

void ESIDF::Clear_Item()
{
    MDOC_NO->clear();
    MCHALLAN_NO->clear();
    MDOC_DATE->clear();
    MNET_AMT->clear();
    MREMARK->clear();
}

bool ESIDF::Populate_Item(qint64 id)
{
    const auto d = statutory::esi::readEsiDeposit(session().companyDb(), id);
    if (!d)
        return false;
    MDOC_NO->setText(QString::number(d->docNo));
    MCHALLAN_NO->setText(d->challanNo);
    MDOC_DATE->setText(d->docDate.isValid() ? d->docDate.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    MNET_AMT->setText(QString::number(d->netAmount, 'g', 15));
    MREMARK->setText(d->remark);
    return true;
}

bool ESIDF::Validate_Item()
{
    if (MCHALLAN_NO->text().isEmpty()) {
        MCHALLAN_NO->setFocus();
        Messages::info(QStringLiteral("Challan No. Can't be Blank..."));
        return false;
    }
    if (entry::isBlankDate(MDOC_DATE->text())) {
        MDOC_DATE->setFocus();
        Messages::info(QStringLiteral("Challan Date Can't be Blank..."));
        return false;
    }
    return readDateBox(MDOC_DATE).has_value()
        && readTypedNumber(MNET_AMT, kAmountCaption).has_value();
}

PagedRow ESIDF::Commit_Record(const db::Database& db)
{
    statutory::esi::EsiDeposit d;
    d.id = MFIELD_ID->text().trimmed().toLongLong();
    d.docId = MDOC_TYPE;
    d.docNo = MDOC_NO->text().trimmed().toInt();
    d.challanNo = MCHALLAN_NO->text();
    d.docDate = boxDate(MDOC_DATE);   // checked by Validate_Item
    d.netAmount = payroll::typedNumber(MNET_AMT->text(), kAmountCaption).number;   // checked by Validate_Item
    d.remark = MREMARK->text();
    const qint64 id = statutory::esi::writeEsiDeposit(db, d);
    const auto saved = statutory::esi::readEsiDeposit(db, id);
    return {id, {QString::number(saved ? saved->docNo : d.docNo)}};
}

bool ESIDF::Record_Exists(qint64 id) const
{
    return statutory::esi::readEsiDeposit(session().companyDb(), id).has_value();
}

void ESIDF::Delete_Record(const db::Database& db, qint64 id)
{
    statutory::esi::deleteEsiDeposit(db, id);
}

void registerEsiForms()
{
    registerForm<ESIDF>(QStringLiteral("ESIDF"));
}

} // namespace zorv

#include "moc_esidf.cpp"
