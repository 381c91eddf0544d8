#pragma once
#include "employee/employeerecord.h"
#include "employee/forms/employeepage.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zorv {

class MasterKeys;

// The first page of the employee form: the record's boxes (all but code and name, which stand
// above the pages), its marks, the last increment date and the photo.
class EmployeeDetailsPage : public QWidget {
    Q_OBJECT
public:
    EmployeeDetailsPage(const EmployeePageHost& host, QWidget* parent);

    // F2 on a box that names a master opens its lookup.
    void addLookups(MasterKeys& keys);
    // The lists of the combos, nothing chosen.
    void fillLists();
    // The page's part of the entry, and the page showing one (`adding`: a new employee).
    void readInto(employee::EmployeeEntry& e) const;
    void showEntry(const employee::EmployeeEntry& e, bool adding);
    void clearExtras();   // the increment date and the photo
    void VisiblePFSETDate();
    void updateBankFields();
    void LoadPhoto();
    void CMDBROWSE_Click();

    QLineEdit *MFATHER = nullptr, *MPHONE = nullptr, *MADDRESS = nullptr, *MADDRESSP = nullptr, *MPIN_NO = nullptr,
              *MPAN_NO = nullptr, *MLOCATION = nullptr, *MCITY = nullptr, *MDOJ = nullptr, *MDOB = nullptr,
              *MBANK_NAME = nullptr, *MBANK_AC_NO = nullptr, *MDEPT = nullptr, *MDESIG = nullptr, *MGRADE = nullptr,
              *MPF_NO = nullptr, *MPF_DATE = nullptr, *MESI_NO = nullptr, *MESI_DATE = nullptr, *MSHIFT_ID = nullptr,
              *MEMAIL = nullptr, *MNO_CHILD = nullptr, *MUDF1 = nullptr, *MCC_ID = nullptr, *MDOR = nullptr,
              *MFPF_NO = nullptr, *MOLD_PF_NO = nullptr, *MDOH = nullptr, *MBLOOD_GROUP = nullptr,
              *MUAN_NO = nullptr, *MREASON_FOR_LEAVING = nullptr, *MEDUCATION = nullptr, *MPF_START_DATE = nullptr,
              *MEXPERIENCE = nullptr, *MHOD_EMP_ID = nullptr, *MPF_SET_DATE = nullptr, *MPRV_EMPLOYER = nullptr,
              *MHRD_EMP_ID = nullptr, *MDOC = nullptr, *MAADHAAR_NO = nullptr, *MIFSC_CODE = nullptr,
              *MHOD_EMP_ID2 = nullptr;
    QComboBox *MCITY_TYPE = nullptr, *MPYMT_MODE = nullptr, *MGENDER = nullptr, *MMARITAL_STATUS = nullptr;
    QCheckBox *CPENSION_SCHEME = nullptr, *CTAXYN = nullptr, *CMEMBER_TRUST = nullptr, *CCONTRACT = nullptr,
              *MFINANCEYN = nullptr, *CEDLIYN = nullptr;
    QLabel *LINCR_DATE = nullptr, *LPF_SET_DATE = nullptr, *LBANK_NAME = nullptr, *LAC_NO = nullptr;
    QGroupBox* FPICTURE = nullptr;
    QLabel* imgphoto = nullptr;
    QPushButton* CMDBROWSE = nullptr;

private:
    EmployeePageHost m_host;
};

} // namespace zorv
