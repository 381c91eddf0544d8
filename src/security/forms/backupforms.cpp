#include "security/forms/backupforms.h"
#include "security/backup.h"
#include "ui/formguard.h"

#include "core/connections.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "ui/uiservices.h"
#include "platform/paths/paths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHash>
#include <QSqlRecord>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv::security {

namespace {

// The main settings database on a connection of the form's own.
db::Database openMainDatabase()
{
    paths::ensureHome();
    return db::Database::openSqlite(paths::mainDatabaseFile());
}

} // namespace

frmBackUp::frmBackUp(QWidget* parent)
    : MenuForm(QStringLiteral("frmBackUp"), parent)
{
    setWindowTitle(QStringLiteral("Backup"));
    LTITLE->setText(QStringLiteral("Backup"));
    setMinimumWidth(280); // room for the window's caption
    auto* l = new QHBoxLayout(body());
    Command1 = new QPushButton(QStringLiteral("Start &BackUp"), body());
    Command1->setObjectName(QStringLiteral("Command1"));
    l->addStretch();
    l->addWidget(Command1);
    l->addStretch();
    connect(Command1, &QPushButton::clicked, this, [this] { TakeBackUp(); });
}

bool frmBackUp::TakeBackUp(const QString& fileName)
{
    try {
        BusyPointer busy;
        db::Database main = openMainDatabase();
        const db::CompanyLocation company = companyLocationOfCode(main, session().companyCode());
        main.close();
        m_lastFile = security::TakeBackUp(company, fileName);
    } catch (const std::exception& e) {
        Messages::plain(failureText(e), Messages::applicationTitle());
        return false;
    }
    Messages::plain(m_lastFile + QStringLiteral("\r Back Up completed successfully"), Messages::applicationTitle());
    unload();
    return true;
}

Restoredbf::Restoredbf(QWidget* parent)
    : MenuForm(QStringLiteral("Restoredbf"), parent)
{
    setWindowTitle(QStringLiteral("Restore"));
    LTITLE->setText(QStringLiteral("Restore"));
    auto* l = new QVBoxLayout(body());
    auto* f = new QFormLayout;
    MCOMPANY_NAME = new QComboBox(body());
    MCOMPANY_NAME->setObjectName(QStringLiteral("MCOMPANY_NAME"));
    MFILE_NAME = new QLineEdit(body());
    MFILE_NAME->setObjectName(QStringLiteral("MFILE_NAME"));
    MFILE_NAME->setReadOnly(true);
    MFILE_NAME->setMinimumWidth(320);
    Command2 = new QPushButton(QStringLiteral("..."), body());
    Command2->setObjectName(QStringLiteral("Command2"));
    auto* file = new QHBoxLayout;
    file->addWidget(MFILE_NAME);
    file->addWidget(Command2);
    MUSER_NAME = new QLineEdit(body());
    MUSER_NAME->setObjectName(QStringLiteral("MUSER_NAME"));
    MPWD = new QLineEdit(body());
    MPWD->setObjectName(QStringLiteral("MPWD"));
    MPWD->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("Company"), MCOMPANY_NAME);
    f->addRow(QStringLiteral("Backup File"), file);
    f->addRow(QStringLiteral("User Name"), MUSER_NAME);
    f->addRow(QStringLiteral("Password"), MPWD);
    l->addLayout(f);
    auto* b = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("&Process"), body());
    Command1->setObjectName(QStringLiteral("Command1"));
    b->addStretch();
    b->addWidget(Command1);
    l->addLayout(b);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    Form_Load_Event();
}

void Restoredbf::Form_Load_Event()
{
    // A company picked before the list is read again stays picked.
    const QString picked = MCOMPANY_NAME->currentIndex() >= 0 ? MCOMPANY_NAME->currentData().toString() : QString();
    MCOMPANY_NAME->clear();
    m_names.clear();
    try {
        if (!m_main.isOpen())
            m_main = openMainDatabase();
        // Each company-year by its short name; a name that several years carry shows its year.
        const auto rows = m_main.rows(QStringLiteral("SELECT COMPANY_NAME, COMPANY_CODE, FDATE FROM COMPANY ORDER BY FDATE DESC"));
        QHash<QString, int> seen;
        for (const QSqlRecord& r : rows)
            ++seen[r.value(0).toString().trimmed().toUpper()];
        for (const QSqlRecord& r : rows) {
            const QString name = r.value(0).toString();
            const QDate from = db::toDate(r.value(2));
            const bool several = seen.value(name.trimmed().toUpper()) > 1;
            MCOMPANY_NAME->addItem(several ? QStringLiteral("%1 (%2-%3)").arg(name).arg(from.year()).arg(from.year() + 1) : name,
                                   r.value(1).toString());
            m_names.insert(r.value(1).toString().toUpper(), name);
        }
        MCOMPANY_NAME->setCurrentIndex(picked.isEmpty() ? -1 : MCOMPANY_NAME->findData(picked));
    } catch (const std::exception& e) {
        Messages::plain(failureText(e), Messages::applicationTitle());
    }
}

void Restoredbf::sessionChanged()
{
    // A company made or renamed in another window since this one opened is offered too.
    Form_Load_Event();
}

QString Restoredbf::Return_File_Name() const
{
    const QFileInfo f(MFILE_NAME->text());
    return f.isFile() ? f.fileName() : QString();
}

void Restoredbf::Command2_Click()
{
    // Backups are written to BACKUP/: the dialog starts there.
    QDir().mkpath(paths::backupFolder());
    QFileDialog dialog(this, QString(), paths::backupFolder(), QStringLiteral("Backups (*.BAK *.bak);;All files (*)"));
    dialog.setObjectName(QStringLiteral("RestoreFileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (services().runModal(dialog) != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty() && !chosen.front().isEmpty())
        MFILE_NAME->setText(chosen.front());
}

void Restoredbf::Command1_Click()
{
    const QString code = MCOMPANY_NAME->currentIndex() >= 0 ? MCOMPANY_NAME->currentData().toString() : QString();
    // The company's own name: the list shows a year beside a name that several years carry.
    const QString name = m_names.value(code.toUpper(), MCOMPANY_NAME->currentText());
    if (code.isEmpty() || name.trimmed().isEmpty()) {
        Messages::info(QStringLiteral("Select the Company Name"));
        return;
    }
    const QString file = MFILE_NAME->text();
    if (file.trimmed().isEmpty()) {
        Messages::info(QStringLiteral("Select the File Name"));
        return;
    }
    try {
        if (!m_main.isOpen())
            m_main = openMainDatabase();
        const auto row = m_main.row(QStringLiteral("SELECT * FROM COMPANY WHERE UPPER(COMPANY_CODE) = ?"), {code.toUpper()});
        if (!row)
            throw BackupError(QStringLiteral("Invalid Company Name..."));
        const db::CompanyLocation loc = companyLocation(db::recordText(*row, "COMPANY_CODE"), db::recordText(*row, "SERVER_NAME"),
                                                        db::recordText(*row, "DB_USER"), db::recordText(*row, "DB_PWD"));
        const QString open = restoreRefusalWhileOpen(session().companyDb(), loc);
        if (!open.isEmpty()) {
            Messages::info(open);
            return;
        }
        if (db::Database::companyExists(loc)) {
            RestoreRight right;
            {
                db::Database company = db::Database::openCompany(loc);
                right = checkRestoreRight(company, MUSER_NAME->text(), MPWD->text());
                company.close();
            }
            if (right != RestoreRight::Granted) {
                MPWD->clear();
                Messages::info(right == RestoreRight::NoUser          ? QStringLiteral("Invalid User Name...")
                               : right == RestoreRight::WrongPassword ? QStringLiteral("Invalid Password...")
                                                                      : QStringLiteral("Sorry, you are not authorized to restore this company."));
                return;
            }
        } else if (!Messages::question(QStringLiteral("The database of %1 does not exist. Create it from the backup?").arg(name))) {
            return;
        }
        MPWD->clear();
        try {
            BusyPointer busy;
            restoreCompany(loc, file, name, [&name](const QString& backupName) {
                QApplication::restoreOverrideCursor();
                const bool replace = Messages::question(QStringLiteral("This backup is of the company \"%1\", not of \"%2\".\n"
                                                                       "Replace %2 with the data of %1?")
                                                            .arg(backupName.isEmpty() ? QStringLiteral("(no name)") : backupName, name));
                QApplication::setOverrideCursor(Qt::WaitCursor);
                return replace;
            }, [](const QString& file) {
                QApplication::restoreOverrideCursor();
                const bool anyway = Messages::question(noChecksumText(file) + QStringLiteral("\nRestore it anyway?"), QString(), false);
                QApplication::setOverrideCursor(Qt::WaitCursor);
                return anyway;
            });
        } catch (const RestoreCancelled&) {
            return;
        }
        Messages::info(QStringLiteral("Data has been Suceessfully Restore"));
        unload();
    } catch (const std::exception& e) {
        Messages::plain(failureText(e), Messages::applicationTitle());
    }
}

} // namespace zorv::security
