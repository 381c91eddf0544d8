#pragma once
#include "reports/reportformmodel.h"

#include <QGroupBox>
#include <QMap>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;

namespace zorv {
class UiServices;
}

namespace zorv::reports {

struct ReportMenuRequest;

// The criteria panel of the reports form: held or stopped, the Form 16 part, the list criteria
// (city, grade, department, designation, bank, employees, sheets, heads, leave heads, cost
// centres, states) each a check box that opens the picker, the basis and payment mode, and the
// report's own flags. It edits the form's ReportFormModel; the picker runs through the desktop
// services. Built in two steps so that the form can place its own rows before it.
class ReportCriteriaPanel : public QGroupBox {
    Q_OBJECT
public:
    ReportCriteriaPanel(ReportFormModel& model, UiServices& services);
    // Makes the panel's controls.
    void build();

    // A row of a list criterion: its check box (C + name) and the box of the picked names
    // (MALL_ + name); ticking opens the picker.
    QWidget* pickerRow(PickList list, const QString& name, const QString& caption, QCheckBox*& check, QLineEdit*& box);
    QCheckBox* check(PickList list) const { return m_checks.value(int(list)); }
    QLineEdit* box(PickList list) const { return m_boxes.value(int(list)); }
    QWidget* row(const QString& key) const { return m_rows.value(key); }
    void setPicks(PickList list, const QList<PickedItem>& items);
    // The multi-select picker over the offered items; nothing when cancelled.
    std::optional<QList<PickedItem>> pick(const QString& caption, const QList<PickedItem>& offered);

    // Every control as at load; the request's parts shown.
    void reset();
    // The captions a request may change, as at load.
    void resetCaptions();
    // The grid of the user-defined fields filled from the model's fields and their picked values.
    void fillUdfRows();
    void arrange(const ReportMenuRequest& request);
    void showStateRow();
    void fillLists();
    // The frame of the user-defined fields, shown over `host` while their values are picked.
    void buildUdfFrame(QWidget* host);
    void showUdfFrame();
    void pickUdfValue(int row);

    QFrame* frameHold = nullptr;
    QRadioButton *OSTOP = nullptr, *OHOLD = nullptr, *OBOTH = nullptr;
    QComboBox* MBASIS = nullptr;
    QFrame* Frame2 = nullptr;
    QComboBox* MPYMT_MODE = nullptr;
    QFrame* Frame3 = nullptr;
    QCheckBox *CCURRENT_EMP = nullptr, *CRESIGNED_EMPLOYEES = nullptr, *CPRV_DOR = nullptr,
              *CSHOW_NON_PRINTABLE_EDPS = nullptr, *CHRA_ANEXTURE = nullptr;
    QLabel* lblPrintAB = nullptr;
    QComboBox* cmbPartAB = nullptr;
    QCheckBox* CUDF_VALUE = nullptr;
    QPushButton* cmdUDFView = nullptr;
    QFrame* frameUDF = nullptr;
    QTableWidget* vsUDF = nullptr;

private:
    void onCheck(PickList list, bool ticked);

    ReportFormModel& m_model;
    UiServices& m_services;
    QMap<int, QCheckBox*> m_checks;
    QMap<int, QLineEdit*> m_boxes;
    QMap<QString, QWidget*> m_rows;
    QVBoxLayout* m_frame3Layout = nullptr;
    QWidget* m_criteriaRows = nullptr;
    QWidget* m_partRow = nullptr;
    QCheckBox* m_headsCheck = nullptr;
    QCheckBox* m_employeeCheck = nullptr;
};

} // namespace zorv::reports
