#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zorv {

// The remarks of one employee per salary head, printed beside the head on the salary slip.
class EMPEDPSREMF : public QDialog {
    Q_OBJECT
public:
    explicit EMPEDPSREMF(QWidget* parent = nullptr);

    void setEmployee(qint64 empId, const QString& name);
    void RefreshGrid();
    // Leaving the head box: an existing head loads its remark; false (after "Invalid Name...")
    // for a name no head has.
    bool MEDPS_ID_Validate();
    void Command1_Click();   // Save
    void Command2_Click();   // Delete

    // Shows the form modally (exec by default; tests install their own runner).
    static void run(EMPEDPSREMF& form);
    static void setRunner(std::function<void(EMPEDPSREMF&)> runner);

    QLabel* LEMP_NAME = nullptr;
    QLineEdit *HID_EMP_ID = nullptr, *MEDPS_ID = nullptr, *MREMARK = nullptr;
    QTableWidget* DataGrid1 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr;

private:
    bool guarded(const char* procedure, const std::function<void()>& body);
    qint64 m_empId = 0;
    bool m_loading = false;
};

} // namespace zorv
