#pragma once
#include "portal/leaveapproval/leaveapproval.h"
#include "ui/menuform.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QPushButton;
class QRadioButton;
class QTableView;

namespace zorv {

// The leave applications entered on the portal: the month's list by status, the decisions, the
// posting of the approved days, the month reset and the workbook export.
class LEAVEAPRDF : public MenuForm {
    Q_OBJECT
public:
    explicit LEAVEAPRDF(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    void Form_Load_Event() override;
    void Refresh_All_Grid();
    void cmdUPLOAD_Click();
    void Command5_Click();
    void cmdTEMP_Click();
    void Export_Leave_Approval_To_Excel();

    QComboBox* MALL_PERIOD = nullptr;
    QCheckBox* CSHOW_DOWNLOADED = nullptr;
    QRadioButton* OAPPROVED = nullptr;
    QRadioButton* OPENDING = nullptr;
    QRadioButton* OREJECT = nullptr;
    QTableView* vsfClaim = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* cmdUPLOAD = nullptr;
    QPushButton* vkCommand1 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* vkCommand2 = nullptr;
    QPushButton* cmdTEMP = nullptr;

    portal::LeaveApprovalModel& model() { return m_model; }
    // False when the load refused (settings missing or the portal unreachable).
    bool loaded() const { return m_loaded; }

protected:
    void sessionChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    portal::PortalRights rights() const;
    portal::LeaveView chosenView() const;
    void setButtons();

    portal::LeaveApprovalModel m_model;
    QFrame* m_listFrame = nullptr;
    db::Database m_portal;
    bool m_loaded = false;
};

// Registers the leave approval form with the dispatch table.
void registerLeaveApprovalForm();

} // namespace zorv
