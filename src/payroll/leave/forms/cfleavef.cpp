/*
 * A modal dialog through which the user picks another company-year and imports its leave balances.
 * Form_Load_Event fills the list, Choose_Source opens the chosen database and keeps it in m_source
 * once the user is found entitled to it, and Process imports from that connection. Process refuses
 * to run while m_source is empty, so the choice has to succeed first. The end of the file
 * registers the leave screens and the action that opens this dialog.
 */
#include "payroll/leave/forms/cfleavef.h"
#include "payroll/leave/leaveimports.h"
#include "ui/uiservices.h"
#include "core/connections.h"
#include "ui/formregistry.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "core/payrollcontextbuilder.h"
#include "payroll/leave/forms/leaveadj.h"
#include "payroll/leave/forms/leavecf.h"
#include "payroll/leave/forms/leaveformsupport.h"
#include "payroll/leave/forms/leavemstf.h"
#include "masters/forms/masterrights.h"
#include "security/forms/currentrights.h"
#include "security/userrights.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {

namespace {
// One key serves the registered action and both rights checks; its spelling has to stay as it is
// wherever the key is used.
const char* const kImportBalanceItem = "ImportLeaveBalanceFromPreviousFincialYearm";
}

CFLEAVEF::CFLEAVEF(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CFLEAVEF"));
    setWindowTitle(QStringLiteral("Import Leave Balance From Previous Financial Year"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    MSOURCE_NAME = new QComboBox(this);
    MSOURCE_NAME->setObjectName(QStringLiteral("MSOURCE_NAME"));
    MSOURCE_NAME->setMinimumWidth(280);
    form->addRow(QStringLiteral("Source Name"), MSOURCE_NAME);
    layout->addLayout(form);
    LTABLENAME = new QLabel(this);
    LTABLENAME->setObjectName(QStringLiteral("LTABLENAME"));
    LTABLENAME->setWordWrap(true);
    LTABLENAME->setMinimumHeight(120);
    LTABLENAME->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(LTABLENAME, 1);
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("&Process"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // The window's own close box (and Esc) closes it: the dialog has no button of its own for that.
    buttons->addStretch();
    buttons->addWidget(Command1);
    layout->addLayout(buttons);
    resize(420, 260);
    // activated fires only on a choice by the user, so filling or resetting the list in code opens
    // no database. It also fires when the same entry is picked again, which retries a source that
    // failed.
    connect(MSOURCE_NAME, &QComboBox::activated, this, [this] { Choose_Source(); });
    // The dialog closes only after a finished import; a refusal, a declined question or an error
    // leaves it open for another try.
    connect(Command1, &QPushButton::clicked, this, [this] {
        if (Process())
            accept();
    });
}

CFLEAVEF::~CFLEAVEF() = default;

void CFLEAVEF::Form_Load_Event()
{
    try {
        SessionPtr session = UiServices::current().session();
        if (!session->mainDb.isOpen()) {
            // The installation's database opens with the log-on; reopened here when it closed since.
            if (!Open_Main_Database())
                return;
            publishLoginSession();
            // Fetched again because the pointer taken above may still refer to the session from
            // before the publishing.
            session = UiServices::current().session();
        }
        // The list is filled in the order of m_sources, and Choose_Source relies on equal
        // positions. Sorting or filtering one without the other would open the wrong company-year.
        m_sources = leave::sourceCompanies(session->mainDb, session->companyCode());
        MSOURCE_NAME->clear();
        for (const leave::SourceCompany& s : m_sources)
            MSOURCE_NAME->addItem(s.name);
        // Qt selects the first item added to an empty combo box; -1 undoes that, so the user has
        // to choose a source deliberately.
        MSOURCE_NAME->setCurrentIndex(-1);
        LTABLENAME->clear();
        m_source.reset();
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("Form_Load"));
    }
}

bool CFLEAVEF::Choose_Source()
{
    // The previous source is dropped before anything can fail. After a failed or refused choice
    // Process therefore finds no source, rather than importing from the one chosen earlier.
    m_source.reset();
    LTABLENAME->clear();
    const int i = MSOURCE_NAME->currentIndex();
    if (i < 0 || i >= int(m_sources.size()))
        return false;
    try {
        const leave::SourceCompany& s = m_sources[size_t(i)];
        db::Database source = db::Database::openCompany(companyLocation(s.code, s.server, s.user, s.password));
        // Another company-year is read only by a user who may log on there.
        if (!security::isAdministrator(UiServices::current().session()->userName()) && !leave::userKnownInSource(source, UiServices::current().session()->userName())) {
            Messages::info(QStringLiteral("You have no rights on the company ") + s.name + QStringLiteral("..."));
            return false;
        }
        const QStringList heads = leave::sourceLeaveHeads(source);
        // A source without heads is still accepted. Its balances are joined to the same head
        // table, so Process will find none and stop there.
        LTABLENAME->setText(heads.isEmpty() ? QStringLiteral("Leve Not Found To Import...")
                                            : QStringLiteral("Following Leave Found to Be Import : \n") + heads.join(QLatin1Char('\n')));
        // Set last, once the rights check and the reading of the heads have passed: a filled
        // m_source means both succeeded.
        m_source = source;
        return true;
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("MSOURCE_NAME_Validate"));
        return false;
    }
}

bool CFLEAVEF::Process()
{
    try {
        if (!m_source) {
            MSOURCE_NAME->setFocus();
            Messages::info(QStringLiteral("Please Select Source Database ..."));
            return false;
        }
        if (!mayWrite(QString::fromLatin1(kImportBalanceItem), security::Right::Edit))
            return false;
        // Asked before the import because importLeaveBalances returns an empty result without a
        // refusal for such a source, which would be reported below as a success.
        if (!leave::sourceHasBalances(*m_source)) {
            Messages::info(QStringLiteral("Source Record Not Found..."));
            return false;
        }
        if (!Messages::question(QStringLiteral("Are You Sure To Import Leave Balance from Previous Financial Year..."), QString(), true))
            return false;
        const leave::BalanceImportResult r = leave::importLeaveBalances(UiServices::current().session()->payroll, *m_source);
        // A refusal comes from the lock on the year's first month, before any row is written; the
        // chosen source stays selected for a later attempt.
        if (!r.refusal.isEmpty()) {
            Messages::info(r.refusal);
            return false;
        }
        LTABLENAME->clear();
        QStringList lines{QStringLiteral("Leave Successfully Imported ...")};
        // Unmatched codes and heads do not undo the import: the matched balances are already
        // committed, and these lines name what was left out.
        if (!r.unknownEmployees.isEmpty())
            lines << QStringLiteral("Employee codes not found: ") + r.unknownEmployees.join(QStringLiteral(", "));
        if (!r.unknownHeads.isEmpty())
            lines << QStringLiteral("Leave heads not found: ") + r.unknownHeads.join(QStringLiteral(", "));
        Messages::info(lines.join(QLatin1Char('\n')));
        return true;
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("Command1_Click"));
        return false;
    }
}

void registerLeaveForms()
{
    leave::registerMonthlyLeaveTemplate();
    registerForm<LEAVEMSTF>(QStringLiteral("LEAVEMSTF"));
    registerForm<LEAVEADJ>(QStringLiteral("LEAVEADJ"));
    registerForm<LEAVECF>(QStringLiteral("LEAVECF"));
    // Registered as an action rather than a form so that the right is checked before the dialog is
    // built. The constructor does not fill the list, so Form_Load_Event has to run before the
    // dialog is shown.
    FormRegistry::addAction(QString::fromLatin1(kImportBalanceItem), [](MAINF&) {
        if (!security::checkRight(QString::fromLatin1(kImportBalanceItem), security::Right::Edit))
            return;
        CFLEAVEF dialog;
        dialog.Form_Load_Event();
        runLeaveDialog(dialog);
    });
}

} // namespace zorv

#include "moc_cfleavef.cpp"
