#pragma once
#include "pftrust/pftrustinterest.h"
#include "pftrust/pftrustopenings.h"
#include "ui/menuform.h"

#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace zorv {

// Registers the PF trust's openings, interest and deletion forms with the dispatch table.
void registerPfTrustForms();

// The page controls of a list shown 22 rows at a time: the page number box and the next and
// previous page buttons. The number box and the buttons follow the page shown.
struct ListPages {
    QLineEdit* MPAGE_NO = nullptr;
    QPushButton* next = nullptr;
    QPushButton* previous = nullptr;
    int rows = 0;    // rows of the whole list
    int page = 0;    // page shown (0: none)
    int pageCount() const;
    // The page brought into range and shown in the controls.
    void turnTo(int wanted);
};

// Openings of the year and transfers from a previous employer (MDOC_TYPE "OPEN" or "TRANSFER").
class PFOPNF : public MenuForm {
    Q_OBJECT
public:
    PFOPNF();
    void Form_Load_Event() override;
    void Refresh_All_Grid();
    void New_Item();
    void Edit_Item();
    void Delete_Item();
    void Clear_Item();
    void Save_Record(bool another);
    void Calculate_Total_Opening();
    // Leaving the name box: "Invalid Employee..." for a name of no employee (false: the focus
    // stays); a member with a document of the type has it loaded into the panel.
    bool Check_Employee();
    void importWorkbook();
    void importPreviousYear();
    // "&Find": the employee lookup over the members with a document of this type; the list
    // turns to the chosen member's page and selects his row.
    void Find_Item();
    // Shows page `page` of the list (22 rows, empty rows filling a short page).
    void Show_Page(int page);
    void sessionChanged() override { Form_Load_Event(); }

    QTableWidget* grid = nullptr;
    ListPages pages;
    QLineEdit* MFIND_TEXT = nullptr;
    QPushButton* findButton = nullptr;
    QGroupBox* panel = nullptr;
    QLabel* heading = nullptr;
    QLineEdit *MEMP_NAME = nullptr, *MDOC_DATE = nullptr, *MEMP_PF = nullptr, *MEMPL_PF = nullptr, *MINT_AMT = nullptr,
              *MLOAN_AMT = nullptr, *MTOT_AMT = nullptr;
    QPushButton *Command9 = nullptr, *Command11 = nullptr, *another = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPanel(bool show);
    void Populate_Item(const pftrust::Document& d);
    // The list's columns share its width 24:10:10:10:10:10, each at least as wide as its heading
    // and texts need.
    void applyWidths();
    QList<QPushButton*> m_listButtons;   // New, Edit, Delete, Find and Close: off while the panel shows
    QList<bool> m_buttonsOn;
    const char* menuItem() const;
    bool m_saved = false;
    QList<pftrust::OpeningRow> m_rows;
};

// The month's interest documents: the interest run, a member's statement and deletion.
class INTF : public MenuForm {
    Q_OBJECT
public:
    INTF();
    void Form_Load_Event() override;
    void Resize_Flex_Grid() override {}
    void processInterest();
    void printStatement();
    void deleteDocument();
    // Stores the typed rate as the trust's rate of the year; a rate below the EPFO's asks first.
    void saveTrustRate();
    // "&Find" (Command5): the employee lookup over the members with PF trust rows; the list turns
    // to the page of the chosen member's document and selects its row (the first row when he has
    // no document in the month).
    void Find_Item();
    // Shows page `page` of the list (22 rows, empty rows filling a short page).
    void Show_Page(int page);
    void sessionChanged() override { Form_Load_Event(); }

    QTableWidget* grid = nullptr;
    ListPages pages;                       // MPAGE_NO, Command9 (next) and Command10 (previous)
    QLineEdit* MFIND_TEXT = nullptr;
    // The trust's own rate of the financial year, with the EPFO's rate beside it as its floor.
    QLabel* LTRUST_RATE = nullptr;
    QLineEdit* MTRUST_RATE = nullptr;
    QLabel* LEPFO_RATE = nullptr;
    QLabel* LRATE_ENTERED = nullptr;
    QGroupBox* FPROCESSSALARY = nullptr;
    QCheckBox* CALL_EMP_NAME = nullptr;
    QLineEdit* MALL_EMP_NAME = nullptr;      // the chosen names as a quoted list; blank: all
    QLabel* LTOTAL_RECORDS = nullptr;

private:
    QList<pftrust::InterestDocumentRow> m_rows;
};

// Deleting members' PF trust documents, ticked in the list or listed by code in a workbook.
class frmPF_TRUST_DELETE : public MenuForm {
    Q_OBJECT
public:
    frmPF_TRUST_DELETE();
    void DISPLAY_GRID() override;
    void deleteTicked();
    void deleteFromWorkbook();
    // "&Find": the lookup over the employees with trust rows; the first list row of exactly the
    // chosen name is selected (none when no row holds it).
    void Find_Item();
    void sessionChanged() override { DISPLAY_GRID(); }

    QTableWidget* grid = nullptr;
    QCheckBox* CSELECT_ALL = nullptr;
    QLineEdit* MFIND_TEXT = nullptr;
};

} // namespace zorv
