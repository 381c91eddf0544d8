#pragma once
#include "ui/menuform.h"

#include <QDate>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zorv {

// "Ot Calcultation": manual overtime documents, one a month, with one line of hours per employee.
class OTHF : public MenuForm {
    Q_OBJECT
public:
    explicit OTHF(QWidget* parent = nullptr);

    void Form_Load_Event() override;
    void Resize_Flex_Grid() override;
    void Refresh_All_Grid();
    void New_Record();
    bool Edit_Item();
    bool Delete_Item();
    bool Save_Line();                   // "&Save" on the panel
    bool Delete_Line();                 // "&Delete" on the panel
    void Cancel();
    bool MMNTH_Validate();              // leaving the month box
    bool MEMP_ID_Validate();            // leaving the employee box
    void nextPage();
    void previousPage();
    qint64 documentId() const { return m_documentId; }
    int page() const { return m_page; }
    int pageCount() const;

    static constexpr int kPageSize = 22;

    QTableWidget* DataGrid1 = nullptr;
    QPushButton* Command1 = nullptr;    // &New
    QPushButton* Command2 = nullptr;    // &Edit
    QPushButton* Command4 = nullptr;    // &Delete
    QPushButton* Command3 = nullptr;    // &Close
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QGroupBox* SSTab1 = nullptr;
    QLabel* ladd_modify = nullptr;
    QComboBox* MMNTH = nullptr;
    QLineEdit* MMONTH = nullptr;
    QLineEdit* MEMP_ID = nullptr;
    QLineEdit* MOTH = nullptr;
    QTableWidget* PURCHDET_GRID = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDeleteLine = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPage();
    void refreshLines();
    void enableList(bool on);
    qint64 selectedDocument() const;

    struct Doc {
        qint64 id = 0;
        QDate month;
    };
    std::vector<Doc> m_docs;
    int m_page = 0;
    qint64 m_documentId = 0;
    bool m_changed = false;
    bool m_employeeRefused = false;   // the employee box was left with a name of no employee
};

} // namespace zorv
