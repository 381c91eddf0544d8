#pragma once
#include "builder/reportbuildermodel.h"
#include "ui/menuform.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;
class QTreeWidget;

namespace zorv {

// The report builder: data areas, fields, picked fields, condition frames, the user-defined
// field filter, the result list with its workbook export, and the saved reports. Every rule is
// in builder::ReportBuilderModel; this form moves values between its boxes and the model.
class frmRep_Build2 : public MenuForm {
    Q_OBJECT
public:
    frmRep_Build2();

    void Form_Load_Event() override;
    void Refresh_Grid() override;

    // The buttons' commands.
    void lvTable_Click();
    void pickSelectedField();      // double click or Insert in the field list
    void removeSelectedPicked();   // double click or Delete in the picked-field list
    void movePicked(int delta);    // Ctrl+Up / Ctrl+Down
    void cmdView_Click();
    void cmdExportExcel_Click();
    void cmdRefresh_All_Click();
    void cmdRefresh_Condition_Click();
    void cmdNew_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdCancel_Click();
    void lvUDF_Click();
    void CUDF_VALUE_Click();
    void chooseUserFieldValues(int row); // F2 in the user-defined field grid

    builder::ReportBuilderModel& model() { return m_model; }

    // Controls, by their names.
    QListWidget *lvTable = nullptr, *lvField = nullptr, *lvValue = nullptr;
    QListWidget *lstEmp = nullptr, *lstLocation = nullptr, *lstEDPS = nullptr;
    QComboBox *cmbEmp_Code1 = nullptr, *cmbEmp_Code2 = nullptr, *cmbDepartment = nullptr, *cmbDesignation = nullptr;
    QComboBox *cmbDate1 = nullptr, *cmbDate2 = nullptr, *cmbStatus = nullptr, *cmbShift = nullptr, *cmbBank = nullptr;
    QComboBox *cmbGrade = nullptr, *cmbSalMonth1 = nullptr, *cmbSalMonth2 = nullptr, *cmbDOR1 = nullptr, *cmbDOR2 = nullptr;
    QComboBox* cmbLeaveMonth = nullptr;
    // Pick-only boxes above the three lists: they show a loaded report's text; no condition reads them.
    QComboBox *cmbEmp_Name = nullptr, *cmbLocation = nullptr, *cmbEDPS = nullptr;
    QLineEdit *cmbDOJ1 = nullptr, *cmbDOJ2 = nullptr;
    QCheckBox *CSORT = nullptr, *CUDF_VALUE = nullptr;
    QRadioButton *OAll = nullptr, *OTwoField = nullptr, *OOneField = nullptr, *OCODE = nullptr, *ONAME = nullptr;
    QLineEdit *MCODE = nullptr, *MNAME = nullptr, *MSEARCH = nullptr;
    QTreeWidget* lvUDF = nullptr;
    QTableWidget* vsUDF = nullptr;
    QLineEdit* MUDF_VALUE = nullptr; // hidden: the last choice of the value picker
    QGroupBox *frameUDF = nullptr, *frameReport = nullptr;
    QTableView* lvReport = nullptr;
    QProgressBar* PBar1 = nullptr;
    QPushButton *cmdView = nullptr, *cmdExportExcel = nullptr, *cmdNew = nullptr, *cmdSave = nullptr, *cmdDelete = nullptr,
                *cmdCancel = nullptr, *cmdUDFView = nullptr;

protected:
    void sessionChanged() override { Form_Load_Event(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildConditions(QWidget* parent);
    void fillBoxes();
    void showPicked();
    void showFrames();
    void showDefinition();
    void showUserFields();
    void showUserFieldFrame();
    void showSavedList();
    void takeBoxes();

    builder::ReportBuilderModel m_model;
    QHash<QString, QGroupBox*> m_frames; // condition key -> frame
    QList<builder::CatalogueField> m_fields; // the field list's entries
};

void registerBuilderForms();

} // namespace zorv
