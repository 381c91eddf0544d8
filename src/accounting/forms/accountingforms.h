#pragma once
#include "accounting/salaryvoucher.h"
#include "accounting/voucherworkbooks.h"
#include "ui/menuform.h"

#include <QList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace zorv {

// "Talvin Company Configuration": the link's settings, the chart of accounts import, the
// head accounts and the month's voucher posted into Talvin.
class EXPORTF : public MenuForm {
    Q_OBJECT
public:
    explicit EXPORTF(QWidget* parent = nullptr);
    void Form_Load_Event() override;

    void Command1_Click();   // save the settings
    void Command3_Click();   // import the chart of accounts
    void Command4_Click();   // save a head's account
    void Command8_Click();   // build the voucher
    void Command6_Click();   // post it
    void Resize_Grid();
    void Refresh_Mapping_Grid();

    QTabWidget* SSTab1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* mtlvcompanyname = nullptr;
    QLineEdit* mtlvusername = nullptr;
    QLineEdit* mtlvpassword = nullptr;
    QLineEdit* mshortname = nullptr;
    QLineEdit* MSERVER_NAME = nullptr;
    QLineEdit* MDOCTYPE = nullptr;
    QLineEdit* mdoctypeseries = nullptr;
    QLineEdit* MSPAN = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTableWidget* DataGrid1 = nullptr;
    QLineEdit* MEDPSNAME = nullptr;
    QLineEdit* MACCOUNTNAME = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QTableWidget* FlxgridName = nullptr;
    QProgressBar* PB = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command7 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void sessionChanged() override;

private:
    void populateSetting();
    void applyRights();
    accounting::VoucherBuild m_voucher;
};

// "EDPS Mapping": ledger heads of the salary heads, the heads chosen for the voucher workbooks,
// the workbook settings and the four voucher workbooks.
class frmMAP_EDPS : public MenuForm {
    Q_OBJECT
public:
    explicit frmMAP_EDPS(QWidget* parent = nullptr);
    void DISPLAY_VSGRID() override;

    void cmdSave_Click();
    void cmdASSIGN_EDPS_Click();
    void cmdEDPSSubmit_Click();
    void vkCommand1_Click();   // salary payable head
    void vkCommand3_Click();   // banks
    void cmdSettings_Click();  // the workbook codes
    void cmdSALARY_SHEET_Click();
    void cmdDEDUCTION_Click();
    void vkCommand2_Click();   // summary sheet
    void cmdExportToExcel_Click();

    QTabWidget* SSTab1 = nullptr;
    QTableWidget* vsData = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
    QLineEdit* MALL_EMP_NAME = nullptr;
    QLineEdit* MSALARY_PAYABLE_HEAD = nullptr;
    QLineEdit* MEDPS_ID = nullptr;
    QLineEdit* MBANK_NAME_ACCOUNT = nullptr;
    QLineEdit* MCOMPANY_CODE = nullptr;
    QLineEdit* MCURRENCY = nullptr;
    QLineEdit* MBANK_LEDGER = nullptr;
    QLineEdit* MLINE_BRAND = nullptr;
    QLineEdit* MOTHER_ALLOWANCE = nullptr;
    QLineEdit* MEXCLUDED_EMP = nullptr;
    QPushButton* vkCommand1 = nullptr;
    QPushButton* vkCommand3 = nullptr;
    QPushButton* cmdSettings = nullptr;
    QPushButton* cmdASSIGN_EDPS = nullptr;
    QPushButton* cmdSALARY_SHEET = nullptr;
    QPushButton* cmdDEDUCTION = nullptr;
    QPushButton* vkCommand2 = nullptr;
    QPushButton* cmdExportToExcel = nullptr;
    QGroupBox* frameEDPS = nullptr;
    QListWidget* lstEARNING = nullptr;
    QListWidget* lstDEDUCTION = nullptr;
    QPushButton* cmdEDPSSubmit = nullptr;
    QPushButton* cmdEDPSClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void sessionChanged() override;

private:
    void loadCriteria();
    void applyRights();
    void exportWorkbook(accounting::VoucherSheet kind, const char* procedure);
};

// The forms of the accounting link and the voucher workbook template.
void registerAccountingForms();

} // namespace zorv
