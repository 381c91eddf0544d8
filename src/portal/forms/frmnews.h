#pragma once
#include "portal/portaldb/announcements.h"
#include "ui/menuform.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace zorv {

// The portal's news items and announcements of the company, per portal location.
class frmNEWS : public MenuForm {
    Q_OBJECT
public:
    explicit frmNEWS(QWidget* parent = nullptr);

    void Form_Load_Event() override;
    void Save_Record();
    void Submit_Record();

    QLineEdit* MHEADING_NAME = nullptr;
    QPlainTextEdit* MDESCRIPTION = nullptr;
    QLineEdit* MSTART_DATE = nullptr;
    QLineEdit* MEXPIRY_DATE = nullptr;
    QListWidget* lstLocation = nullptr;
    QCheckBox* chkEMP = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdSubmit = nullptr;
    QPushButton* cmdClose = nullptr;
    QTableView* vsfClaim = nullptr;

    portal::AnnouncementsModel& model() { return m_model; }
    // False when the load refused (settings missing or the portal unreachable).
    bool loaded() const { return m_loaded; }

protected:
    void sessionChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    portal::PortalRights rights() const;
    void clearEntry();

    portal::AnnouncementsModel m_model;
    db::Database m_portal;
    bool m_loaded = false;
};

// Registers the portal's forms and menu handlers with the dispatch table.
void registerPortalForms();

} // namespace zorv
