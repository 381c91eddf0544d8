#pragma once
#include "ui/menuform.h"

#include <QSqlRecord>
#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zorv {

class LOCF;

// The text of the record count: "0 Record", or the count followed by " Record(s)".
QString locationCountText(int count);

// The older paged list of the locations: one page of 22 rows of VLOCATION with New, Edit, Delete
// and Find through the location form, which it runs modally through the desktop services.
// Nothing in the menus opens it.
class LOC1F : public MenuForm {
    Q_OBJECT
public:
    static constexpr int kPageSize = 22;

    explicit LOC1F(QWidget* parent = nullptr);
    ~LOC1F() override;
    // The size the window opens with.
    QSize sizeHint() const override;

    void Form_Load_Event() override;
    void Calculate_Page_No();
    void Resize_Flex_Grid() override;
    void Fill_Grid(int firstRow);
    void Refresh_Grid() override;
    void Format_Flex_Grid(int row, int columns);
    void Find_Text_For_Name();
    static QString Display_YN(int value);

    void New_Item();
    void Edit_Item();
    void Delete_Item();
    void Find_Item();

    int pageCount() const { return m_pageCount; }
    int recordCount() const { return int(m_rows.size()); }
    // The id in the hidden column of the grid's current row (0 for a blank row).
    qint64 currentId() const;
    // The location form, created on first use.
    LOCF* locationForm();
    // The location the list makes current: the one saved last, chosen by Find or edited.
    const QString& lastName() const { return m_lastName; }

    QTableWidget* DataGrid1 = nullptr;
    QLabel* LTOTAL_RECORDS = nullptr;
    QLineEdit* MPAGE_NO = nullptr;     // hidden
    QLineEdit* MFIND_TEXT = nullptr;   // hidden
    QPushButton* Command1 = nullptr;   // &New
    QPushButton* Command2 = nullptr;   // &Edit
    QPushButton* Command4 = nullptr;   // &Delete
    QPushButton* Command5 = nullptr;   // &Find
    QPushButton* Command3 = nullptr;   // &Close
    QPushButton* Command10 = nullptr;  // previous page
    QPushButton* Command9 = nullptr;   // next page

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Open_Location_List();
    void pageBoxChanged();
    void showLocationForm();
    bool guarded(const char* procedure, const std::function<void()>& body);

    std::vector<QSqlRecord> m_rows;
    QString m_lastName;
    int m_pageSize = kPageSize;
    int m_pageCount = 0;
    LOCF* m_form = nullptr;
};

} // namespace zorv
