#pragma once
#include "foundation/context/session.h"
#include "security/userrights.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zorv::security {

// The rights grid of one owner by module, shared by the rights of a user and the templates by
// user type: Refresh, Save, Close, "Select All" and the grid. It works in the session it is
// given: the company's rights tables, changed only by a user who manages users.
class RightsDialog : public QDialog {
    Q_OBJECT
public:
    // Fills the grid for the owner in the box and the module chosen.
    void prcDisplay();
    // Stores the grid (Command2); false when refused.
    bool saveGrid();
    // Ticks or clears a column of every row (3 to 7: Add, Edit, Delete, Print, View).
    void setColumn(int column, bool on);

    QComboBox* MMODULE = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QCheckBox* CCheck_ALL = nullptr;
    QTableWidget* grid = nullptr;

protected:
    RightsDialog(const QString& name, const QString& caption, const QString& moduleName, SessionPtr session, QWidget* parent);
    const Session& session() const { return *m_session; }
    // The owner named in the box, or nothing after the box's message.
    virtual std::optional<RightsOwner> owner(bool quiet) = 0;
    virtual QString errorModule() const = 0;
    void fill(const std::vector<RightsRow>& rows);
    std::vector<RightsRow> rows() const;
    // Enter anywhere in the window moves to the next control, as Tab does.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QGroupBox* top = nullptr;

private:
    SessionPtr m_session;
    QString m_filledModule; // the module of the last fill: the scope of a save
    bool m_keysWatched = false;
};

// USERPERF: the rights of one user and the locations allotted to it.
class USERPERF : public RightsDialog {
    Q_OBJECT
public:
    explicit USERPERF(SessionPtr session, QWidget* parent = nullptr);
    // The ID of the user named in the box; 0 when none.
    int ReturnUserId() const;
    void RefreshLocationGrid();
    bool MUSER_NAME_Validate();
    void Command4_Click(); // Allocate Location
    // Add: the location chosen by the lookup (or given, in tests).
    void Command5_Click(const QString& chosen = QString());
    void Command6_Click(); // Delete the selected allotment

    QLineEdit* MUSER_NAME = nullptr;
    QCheckBox* CADD = nullptr;
    QCheckBox* CEDIT = nullptr;
    QCheckBox* CDELETE = nullptr;
    QCheckBox* CPRINT = nullptr;
    QCheckBox* CVIEW = nullptr;
    QPushButton* Command4 = nullptr;
    QGroupBox* FLOCATION = nullptr;
    QTableWidget* DGLOCATION = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command7 = nullptr;

protected:
    std::optional<RightsOwner> owner(bool quiet) override;
    QString errorModule() const override { return QStringLiteral("USERPERF"); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool requireUser();
};

// PERMSTF: the rights templates by user type.
class PERMSTF : public RightsDialog {
    Q_OBJECT
public:
    explicit PERMSTF(SessionPtr session, QWidget* parent = nullptr);
    QComboBox* MUSER_TYPE = nullptr;

protected:
    std::optional<RightsOwner> owner(bool quiet) override;
    QString errorModule() const override { return QStringLiteral("PERMSTF"); }
};

} // namespace zorv::security
