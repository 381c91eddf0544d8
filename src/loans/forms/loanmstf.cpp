/*
 * Supplies the paged master form with what it needs to list, edit and delete loan heads, each a
 * name and a limit. The id of the head in the panel is read from the text of MFIELD_ID, both for
 * the duplicate check and for the write. Single heads are read and written through the loans
 * functions, while the list query and the deletion are SQL on LOANMST here.
 */
#include "loans/forms/loanmstf.h"
#include "foundation/context/typednumber.h"
#include "ui/entryboxes.h"
#include "foundation/common/messages.h"
#include "foundation/context/settingvalues.h"
#include "loans/loanrecords.h"
#include "ui/lookups.h"
#include "ui/widgethelpers.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QSqlRecord>

namespace zorv {

namespace {

PagedMasterSpec loanHeadSpec()
{
    PagedMasterSpec s;
    s.serialHeading = QStringLiteral(" Sno.");
    s.serialWidth = 34;
    s.columns = {{QStringLiteral("Loan Head"), 620}};
    s.widthShares = {4, 96, 0};
    s.enterEverywhere = true;
    s.panel = QRect(px(2640), px(2040), px(6885), px(4095));
    s.zeroText = QStringLiteral("0 Records");
    s.addText = QStringLiteral("Add New Loan Heads");
    s.modifyText = QStringLiteral("Modify Loan Heads");
    s.okCaption = QStringLiteral("&Save");
    s.editNotFoundText = QStringLiteral("Record Not Found...");
    s.deleteNotFoundText = QStringLiteral("Record Not found...");
    s.findAcrossPages = true;
    // The usage check knows no loan heads: it says it could not validate the head, and the
    // deletion goes on to its question. Loans name their head by LOAN.LOAN_HEAD_ID: a head with
    // loans is still not deleted.
    s.usage.category = QStringLiteral("LOANMST");
    s.usage.uses = {{QStringLiteral("LOAN"), QStringLiteral("LOAN_HEAD_ID")}};
    return s;
}

} // namespace

LOANMSTF::LOANMSTF(QWidget* parent)
    : Paged_Master_Form(QStringLiteral("LOANMSTF"), loanHeadSpec(), parent)
{
    MLOAN_HEAD = new QLineEdit(panelPage());
    MLOAN_HEAD->setObjectName(QStringLiteral("MLOAN_HEAD"));
    MLOAN_HEAD->setMaxLength(50);
    MLOAN_LIMIT = new QLineEdit(panelPage());
    MLOAN_LIMIT->setObjectName(QStringLiteral("MLOAN_LIMIT"));
    panelFields()->addRow(QStringLiteral("Loan Head"), MLOAN_HEAD);
    panelFields()->addRow(QStringLiteral("Govt. Limit (Min. Int)"), MLOAN_LIMIT);
    // The signal comes on Return and on loss of focus, which can also happen while no panel is
    // open, so the name is checked only with the panel open. The result is not used here.
    connect(MLOAN_HEAD, &QLineEdit::editingFinished, this, [this] {
        if (panelOpen())
            guarded("MLOAN_HEAD_Validate", [this] { Validate_Loan_Head(); });
    });
}

LOANMSTF::~LOANMSTF() = default;

// The ID settles the order of equal names, so the list reads the same each time. listRow takes the
// columns by position: 0 the ID, 1 the name.
SqlFragment LOANMSTF::listQuery() const
{
    return {QStringLiteral("SELECT ID, LOAN_HEAD FROM LOANMST ORDER BY LOAN_HEAD, ID"), {}};
}

PagedRow LOANMSTF::listRow(const QSqlRecord& r) const
{
    return {r.value(0).toLongLong(), {r.value(1).toString()}};
}

void LOANMSTF::Clear_Item()
{
    SSTab1->setCurrentIndex(0);
    MLOAN_HEAD->clear();
    MLOAN_LIMIT->clear();
}

bool LOANMSTF::Populate_Item(qint64 id)
{
    const auto h = loans::readLoanHead(session().companyDb(), id);
    if (!h)
        return false;
    // setText does not emit editingFinished, so loading a head starts no duplicate check.
    MLOAN_HEAD->setText(h->name);
    MLOAN_LIMIT->setText(QString::number(h->limit));
    return true;
}

// An empty name passes, so leaving the box empty brings no message; Validate_Item refuses it at
// the save. A name of one space is not empty here and does go to the lookup.
bool LOANMSTF::Validate_Loan_Head()
{
    if (MLOAN_HEAD->text().isEmpty())
        return true;
    if (loans::loanHeadNameTaken(session().companyDb(), MLOAN_HEAD->text(), qint64(payroll::leadingNumber(MFIELD_ID->text())))) {
        Messages::info(QStringLiteral("Duplicate Value..."));
        MLOAN_HEAD->setFocus();
        return false;
    }
    return true;
}

// The checks run in order, blank name, duplicate name, limit, and the first that fails ends the
// method, so a later one is not reached.
bool LOANMSTF::Validate_Item()
{
    if (MLOAN_HEAD->text().trimmed().isEmpty()) {
        MLOAN_HEAD->setFocus();
        Messages::info(QStringLiteral("Loan Head Can't Be Blank..."));
        return false;
    }
    // The name is checked again at the save: the box may never have been left.
    if (!Validate_Loan_Head())
        return false;
    // The limit is the number its text begins with; only a figure past the amount limit is refused.
    return readTypedNumber(MLOAN_LIMIT, QStringLiteral("Govt. Limit (Min. Int)")).has_value();
}

PagedRow LOANMSTF::Commit_Record(const db::Database& db)
{
    // Expects Validate_Item to have passed, since nothing is checked again here. The name is
    // written as typed, blanks around it included.
    loans::LoanHeadRecord h;
    h.id = qint64(payroll::leadingNumber(MFIELD_ID->text()));
    h.name = MLOAN_HEAD->text();
    h.limit = payroll::typedNumber(MLOAN_LIMIT->text());
    // The returned id replaces the one read from the panel, so the list row handed back carries
    // the id the write reports.
    h.id = loans::writeLoanHead(db, h);
    return {h.id, {h.name}};
}

bool LOANMSTF::Record_Exists(qint64 id) const
{
    return loans::readLoanHead(session().companyDb(), id).has_value();
}

// Counts the loans on the same connection that deletes. One loan is enough to leave the head in
// place, and the method then returns without a message.
void LOANMSTF::Delete_Record(const db::Database& db, qint64 id)
{
    // Taken into use since the check: kept.
    if (loans::loansOfHead(db, id) > 0)
        return;
    db.execute(QStringLiteral("DELETE FROM LOANMST WHERE ID = ?"), {id});
}

void LOANMSTF::Find_Lookup()
{
    Func_Help(QStringLiteral("LOAN_HEAD"), QStringLiteral("LOANMST"), QString(), {}, MFIND_TEXT, QStringLiteral("Find Loan Heads..."));
}

QWidget* LOANMSTF::firstField() const
{
    // With MMODE "M" entry starts at the limit, past the name; any other mode starts at the name.
    return MMODE == QLatin1String("M") ? MLOAN_LIMIT : MLOAN_HEAD;
}

} // namespace zorv

#include "moc_loanmstf.cpp"
