#pragma once
#include "portal/claims/claimapproval.h"
#include "ui/menuform.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zorv {

// The claim approval screen: lists the reimbursement claims employees entered on the portal,
// opens one to approve or reject its bills, and posts the decided claims into the month.
class CLAIMAPRDF : public MenuForm {
    Q_OBJECT
public:
    explicit CLAIMAPRDF(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    void Form_Load_Event() override;
    void Refresh_All_Grid();
    void Refresh_Voucher_Grid();
    void CalculateTotalAmount();
    portal::ClaimFilter Make_Filter_Query() const;
    void Command2_Click();   // Save
    void Command5_Click();   // Update Claim

    QLineEdit* MCURRENT_PERIOD = nullptr;
    // The find box beside the claims grid; it does nothing.
    QLineEdit* MFIND_TEXT = nullptr;
    QCheckBox* CEMP_NAME = nullptr;
    QLineEdit* MALL_EMP_NAME = nullptr;
    QCheckBox* CDESIG = nullptr;
    QLineEdit* MALL_DESIG = nullptr;
    QCheckBox* CLOCATION = nullptr;
    QLineEdit* MALL_LOCATION = nullptr;
    QCheckBox* CENTITY = nullptr;
    QLineEdit* MALL_ENTITY = nullptr;
    QComboBox* MALL_PERIOD = nullptr;
    QComboBox* MQUERY_TYPE = nullptr;
    QPushButton* Command1 = nullptr;   // Refresh
    QTableView* vsfClaim = nullptr;
    QPushButton* Command5 = nullptr;   // Update Claim
    QPushButton* Command4 = nullptr;   // Close

    QGroupBox* FRAME_BILL = nullptr;   // the bill panel
    QLineEdit* MEMP_CODE = nullptr;
    QLineEdit* MEMP_NAME = nullptr;
    QLineEdit* MEDPS_NAME = nullptr;
    QLineEdit* MPERIOD = nullptr;
    QLineEdit* MEMP_ID = nullptr;
    QLineEdit* MEDPS_ID = nullptr;
    QTableView* vsfVoucher = nullptr;
    QCheckBox* CALL_APPROVED = nullptr;
    QCheckBox* CALL_REJECT = nullptr;
    QLineEdit* MBILL_AMT = nullptr;
    QLineEdit* MAPPROVED_AMT = nullptr;
    QLineEdit* MREJECT_AMT = nullptr;
    QPushButton* Command2 = nullptr;   // Save
    QPushButton* Command3 = nullptr;   // Cancel

    portal::ClaimsModel& claims() { return m_claims; }
    portal::BillsModel& bills() { return m_bills; }
    bool loaded() const { return m_loaded; }

protected:
    void sessionChanged() override;

private:
    portal::ClaimRights rights() const;
    void openClaim(int row);
    void hideBillPanel();
    void pick(QCheckBox* box, QLineEdit* target, const SqlFragment& query);

    portal::ClaimsModel m_claims;
    portal::BillsModel m_bills;
    db::Database m_portal;
    bool m_loaded = false;
};

// Registers the claim approval screen with the dispatch table.
void registerClaimForms();

} // namespace zorv
