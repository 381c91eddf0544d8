#pragma once
#include "ui/menuform.h"
#include "platform/db/database.h"

#include <QHash>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zorv::security {

// "&Backup...": a backup of the session's company database into BACKUP/.
class frmBackUp : public MenuForm {
public:
    explicit frmBackUp(QWidget* parent = nullptr);
    // Backs up the open company; blank: the generated name. True on success.
    bool TakeBackUp(const QString& fileName = {});
    // The path of the last backup written.
    QString lastFile() const { return m_lastFile; }

private:
    QPushButton* Command1 = nullptr;
    QString m_lastFile;
};

// "&Restore...": replaces a company's database by a backup. A company whose database exists is
// replaced only for a user of that company who holds the restore right (name and password asked
// here); a missing database is created after a confirmation; the company of the session is
// refused until it is closed. The backup's path box is read-only: the "..." button fills it, its
// file dialog opening in BACKUP/.
class Restoredbf : public MenuForm {
public:
    explicit Restoredbf(QWidget* parent = nullptr);
    void Form_Load_Event() override;
    // The file name of the backup in the path box, blank when no such file exists.
    QString Return_File_Name() const;
    void Command1_Click();   // "&Process"
    void Command2_Click();   // "..."

protected:
    void sessionChanged() override;

private:
    db::Database m_main; // the main settings database, open while the form is
    QHash<QString, QString> m_names; // company code (upper case) -> the company's own name
    QComboBox* MCOMPANY_NAME = nullptr;
    QLineEdit* MFILE_NAME = nullptr;
    QLineEdit* MUSER_NAME = nullptr;
    QLineEdit* MPWD = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};

} // namespace zorv::security
