#pragma once
#include "builder/older/earlierbuildermodel.h"
#include "ui/menuform.h"

#include <array>

class QCheckBox;
class QKeyEvent;
class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QTreeWidget;

namespace zorv {

// Registers the earlier report builder with the dispatch table.
void registerEarlierBuilderForms();

// The earlier report builder: data areas and field pickers, conditions, saved definitions, the
// view of the rows and their workbook. Every rule lives in builder::older::EarlierBuilderModel.
class frmRep_Build : public MenuForm {
    Q_OBJECT
public:
    frmRep_Build();
    void Form_Load_Event() override;

    // The commands of the buttons.
    void cmdNew_Click();
    void cmdCancel_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdRefresh_All_Click();
    void cmdRefresh_Condition_Click();
    void cmdView_Click();
    void cmdClose2_Click();
    void cmdExportExcel_Click();
    void lvTable_Click();
    void lvField_DblClick();
    void lvValue_DblClick();
    void lvUDF_Click();
    void CUDF_VALUE_Click();
    // F2 on a row of the user-defined-field grid: its values through the multi-select picker.
    void pickUdfValues(int row);

    builder::older::EarlierBuilderModel& model() { return m_model; }
    bool resultShown() const;

protected:
    void sessionChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter moves the focus to the next control, as Tab does.
    void keyPressEvent(QKeyEvent* event) override;
    // Within the main window the fixed height is what its area shows below the frame's title bar.
    void showEvent(QShowEvent* event) override;

private:
    void showState();
    void fillBoxes();
    void readBoxes();
    void showPicked();
    void showUdf();
    void showUdfFrame();
    bool allowed(int right);

    builder::older::EarlierBuilderModel m_model;
    QStackedWidget* m_pages = nullptr;
    QRadioButton* OCODE = nullptr;
    QRadioButton* ONAME = nullptr;
    QLineEdit* MSEARCH = nullptr;
    QTreeWidget* lvUDF = nullptr;
    QLineEdit* MCODE = nullptr;
    QLineEdit* MNAME = nullptr;
    QListWidget* lvTable = nullptr;
    QTreeWidget* lvField = nullptr;
    QTreeWidget* lvValue = nullptr;
    QCheckBox* CSORT = nullptr;
    QRadioButton* OOneField = nullptr;
    QRadioButton* OTwoField = nullptr;
    QRadioButton* OAll = nullptr;
    std::array<QFrame*, builder::older::kFrameCount> m_frames{};
    std::array<QComboBox*, builder::older::kBoxCount> m_boxes{};
    QListWidget* lstEmp = nullptr;
    QListWidget* lstLocation = nullptr;
    QListWidget* lstEDPS = nullptr;
    QCheckBox* CUDF_VALUE = nullptr;
    QPushButton* cmdUDFView = nullptr;
    QFrame* frameUDF = nullptr;
    QTableWidget* vsUDF = nullptr;
    QTableView* lvReport = nullptr;
    QProgressBar* PBar1 = nullptr;
    bool m_filling = false;
};

} // namespace zorv
