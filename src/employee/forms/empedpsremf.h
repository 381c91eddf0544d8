#pragma once
#include "foundation/context/session.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zorv {

class UiServices;

// The remarks of one employee per salary head, printed beside the head on the salary slip.
class EMPEDPSREMF : public QDialog {
    Q_OBJECT
public:
    // The form works in the session of `services` (the installed services when none is given).
    explicit EMPEDPSREMF(QWidget* parent = nullptr, UiServices* services = nullptr);

    void setEmployee(qint64 empId, const QString& name);
    void RefreshGrid();
    // Leaving the head box: an existing head loads its remark; false (after "Invalid Name...")
    // for a name no head has.
    bool MEDPS_ID_Validate();
    void Command1_Click();   // Save
    void Command2_Click();   // Delete

    QLabel* LEMP_NAME = nullptr;
    QLineEdit *HID_EMP_ID = nullptr, *MEDPS_ID = nullptr, *MREMARK = nullptr;
    QTableWidget* DataGrid1 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr;

private:
    bool guarded(const char* procedure, const std::function<void()>& body);
    // The grid's current row into the two boxes (its head, then the head box's check).
    void takeGridRow(int row);
    SessionPtr m_session;
    qint64 m_empId = 0;
    bool m_loading = false;
};

} // namespace zorv
