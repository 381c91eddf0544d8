#include "pftrust/forms/loanf.h"
#include "masters/forms/leavecheck.h"
#include "pftrust/forms/amounttext.h"
#include "foundation/common/commonfunctions.h"
#include "foundation/common/messages.h"
#include "foundation/context/settingvalues.h"
#include "foundation/context/sqllists.h"
#include "pftrust/trustloans.h"
#include "ui/entryboxes.h"
#include "ui/formregistry.h"
#include "ui/gridhelpers.h"
#include "ui/widgethelpers.h"
#include "ui/lookups.h"

#include <QDate>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTabWidget>

namespace zorv {

namespace {

// The list's columns in twips: serial, number, date, name, code, the two amounts, the hidden id.
const std::vector<int> kWidths{500, 1500, 1200, 4200, 2000, 1200, 1200, 0};

PagedMasterSpec trustLoanSpec()
{
    PagedMasterSpec s;
    s.serialHeading = QStringLiteral("SNo.");
    s.serialWidth = px(kWidths[0]);
    s.columns = {{QStringLiteral("Doc No"), px(kWidths[1])},    {QStringLiteral("Doc Date"), px(kWidths[2])},
                 {QStringLiteral("Emp Name"), px(kWidths[3])},  {QStringLiteral("Emp. Code"), px(kWidths[4])},
                 {QStringLiteral("Employee Loan Amt"), px(kWidths[5])}, {QStringLiteral("Employer Loan Amt"), px(kWidths[6])}};
    s.nameColumn = 2;
    s.zeroText = QStringLiteral("0 Record");
    s.addText = QStringLiteral("Add New Record");
    s.modifyText = QStringLiteral("Modify Record");
    s.panel = QRect(160, 112, 475, 257);
    s.findAcrossPages = true;
    s.okCaption = QStringLiteral("&Ok");
    s.editNotFoundText = QStringLiteral("Record Not Found...");
    s.deleteNotFoundText = QStringLiteral("Record Not found...");
    return s;
}

QLineEdit* box(QWidget* parent, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

LOANF::LOANF(QWidget* parent)
    : Paged_Master_Form(QStringLiteral("LOANF"), trustLoanSpec(), parent)
{
    MDOC_TYPE = pftrust::kDocLoan;
    QWidget* page = panelPage();
    MEMP_NAME = box(page, "MEMP_NAME");
    MDOC_NO = box(page, "MDOC_NO");
    MDOC_NO->setReadOnly(true);
    MDOC_DATE = makeDateBox(box(page, "MDOC_DATE"), QStringLiteral("Doc Date"));
    MLOAN_AMT = box(page, "MLOAN_AMT");
    MLOAN_AMTL = box(page, "MLOAN_AMTL");
    m_empId = box(this, "MEMP_ID");
    m_empId->hide();
    QFormLayout* f = panelFields();
    f->addRow(QStringLiteral("Employee Name"), MEMP_NAME);
    f->addRow(QStringLiteral("Doc No"), MDOC_NO);
    f->addRow(QStringLiteral("Doc Date"), MDOC_DATE);
    f->addRow(QStringLiteral("Employee Loan Amt "), MLOAN_AMT);
    f->addRow(QStringLiteral("Employer Loan Amt"), MLOAN_AMTL);
    MEMP_NAME->installEventFilter(this);
    connect(MEMP_NAME, &QLineEdit::textEdited, this, [this] { Auto_Help(MEMP_NAME); });
    // Leaving the name box, for a panel button too: a name of no employee keeps the focus there;
    // a blank one is the save's to refuse.
    new LeaveCheck(MEMP_NAME, [this] {
        const QString name = MEMP_NAME->text();
        if (name.isEmpty()
            || session().companyDb().scalar(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_NAME = ?"), {name}).toInt() > 0)
            return true;
        Messages::info(QStringLiteral("Invalid Employee..."));
        return false;
    });
}

LOANF::~LOANF() = default;

void LOANF::Refresh_Grid()
{
    Paged_Master_Form::Refresh_Grid();
    Set_Grid_Widths_Twips(datagrid1, kWidths);
}

QString LOANF::docType() const
{
    return MDOC_TYPE.isEmpty() ? pftrust::kDocLoan : MDOC_TYPE;
}

SqlFragment LOANF::listQuery() const
{
    SqlFragment q;
    q.sql = QStringLiteral("SELECT PFTRUST.ID, EMP.EMP_NAME, PFTRUST.DOC_NO, PFTRUST.DOC_DATE, EMP.EMP_CODE, PFTRUST.LOAN_AMT, PFTRUST.LOAN_AMTL "
                           "FROM EMP, PFTRUST WHERE EMP.EMP_ID = PFTRUST.EMP_ID AND PFTRUST.DOC_TYPE = ?");
    q.params = {docType()};
    // Every list keeps to the user's allotted locations.
    q.sql += payroll::userLocationFilter(session().payroll, q.params);
    q.sql += QStringLiteral(" ORDER BY EMP.EMP_NAME, PFTRUST.DOC_NO, PFTRUST.ID");
    return q;
}

PagedRow LOANF::listRow(const QSqlRecord& r) const
{
    return {r.value(0).toLongLong(),
            {r.value(2).toString(), CommonFunctions::Date_Field_Text(r.value(3)), r.value(1).toString(), r.value(4).toString(),
             pftrust::plainAmountText(r.value(5).toDouble()), pftrust::plainAmountText(r.value(6).toDouble())}};
}

void LOANF::New_Item()
{
    MEMP_NAME->clear();
    MEMP_NAME->setEnabled(true);
    Paged_Master_Form::New_Item();
    MDOC_NO->setText(QString::number(pftrust::nextDocumentNo(session().companyDb(), docType())));
}

void LOANF::Edit_Item()
{
    setSavedFlag(false);
    MEMP_NAME->setEnabled(false);
    Paged_Master_Form::Edit_Item();
}

void LOANF::Clear_Item()
{
    SSTab1->setCurrentIndex(0);
    if (MEMP_NAME->isEnabled())
        MEMP_NAME->clear();
    MLOAN_AMT->clear();
    MLOAN_AMTL->clear();
    MDOC_DATE->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

bool LOANF::Populate_Item(qint64 id)
{
    const auto d = pftrust::readDocument(session().companyDb(), id);
    if (!d || d->docType.compare(docType(), Qt::CaseInsensitive) != 0)
        return false;
    setLookupsActive(false);
    MEMP_NAME->setText(session().companyDb().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {d->empId}).toString());
    MDOC_NO->setText(QString::number(d->docNo));
    MDOC_DATE->setText(d->docDate.toString(QStringLiteral("dd/MM/yyyy")));
    MLOAN_AMT->setText(pftrust::amountText(d->loanAmt));
    MLOAN_AMTL->setText(pftrust::amountText(d->loanAmtl));
    return true;
}

bool LOANF::Validate_Item()
{
    return true;   // the document's checks are the trust's own (Write_Record)
}

bool LOANF::Write_Record(bool another)
{
    pftrust::TrustLoanEntry e;
    e.id = qint64(payroll::leadingNumber(MFIELD_ID->text()));
    e.docType = docType();
    e.empName = MEMP_NAME->text();
    e.docDate = MDOC_DATE->text();
    e.loanAmount = MLOAN_AMT->text();
    e.employerLoanAmount = MLOAN_AMTL->text();
    const pftrust::TrustSaveResult r = pftrust::saveTrustLoan(session().payroll, e);
    if (!r.ok()) {
        QLineEdit* focus = r.refused == pftrust::TrustField::DocDate          ? MDOC_DATE
                           : r.refused == pftrust::TrustField::LoanAmount     ? MLOAN_AMT
                           : r.refused == pftrust::TrustField::EmployerLoanAmount ? MLOAN_AMTL
                                                                             : MEMP_NAME;
        if (focus->isEnabled())
            focus->setFocus();
        Messages::info(r.message);
        return false;
    }
    MFIELD_ID->setText(QString::number(r.id));
    setSavedFlag(true);
    setLastName(MEMP_NAME->text());
    if (another)
        New_Item();
    else
        Cancel_Item();
    return true;
}

PagedRow LOANF::Commit_Record(const db::Database&)
{
    // Saving goes through Write_Record; the frame's own store is not used by this form.
    return {qint64(payroll::leadingNumber(MFIELD_ID->text())), {MEMP_NAME->text()}};
}

bool LOANF::Record_Exists(qint64 id) const
{
    const auto d = pftrust::readDocument(session().companyDb(), id);
    return d && d->docType.compare(docType(), Qt::CaseInsensitive) == 0;
}

void LOANF::Delete_Record(const db::Database& db, qint64 id)
{
    pftrust::deleteDocument(db, id, docType());
}

void LOANF::Find_Lookup()
{
    Show_Employee_Help(MFIND_TEXT, m_empId, QString(),
                       {QStringLiteral(" AND EMP_ID IN (SELECT EMP_ID FROM PFTRUST WHERE EMP_ID > 0 AND DOC_TYPE = ?)"), {docType()}});
}

QWidget* LOANF::firstField() const
{
    return MMODE == QLatin1String("M") ? MLOAN_AMT : MEMP_NAME;
}

bool LOANF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MEMP_NAME) {
        if (event->type() == QEvent::FocusIn)
            setLookupsActive(true);
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
            Show_Employee_Help(MEMP_NAME, m_empId, MEMP_NAME->text(), {});
            return true;
        }
    }
    return Paged_Master_Form::eventFilter(watched, event);
}

void registerTrustLoanForms()
{
    registerForm<LOANF>(QStringLiteral("LOANF"));
}

} // namespace zorv

#include "moc_loanf.cpp"
