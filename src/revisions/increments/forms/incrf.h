#pragma once
#include "revisions/increments/incrementstore.h"
#include "ui/menuform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

namespace zorv {

// The increment form: the list of increment documents and the document page with its three
// head grids and the arrear page. Every rule is in revisions/increments; the form turns buttons
// into a rights check, a question, a command and a message.
class INCRF : public MenuForm {
    Q_OBJECT
public:
    INCRF();
    ~INCRF() override;

    void Form_Load_Event() override;
    void Refresh_All_Grid();
    void New_Record();
    void Edit_Record();
    void Clear_Item();
    void Save_Record();
    void Delete_Record();
    void Close_Document();
    void Find_Employee();
    void Print_Register();
    void Import_From_Excel();
    void Refresh_grid_Earning_Ded();
    void Refresh_Arear_Grid();
    void Add_new_Head(revisions::increments::Side side);
    void Delete_Head(revisions::increments::Side side);
    void Validate_Employee();
    void Validate_Arrear_Month();
    void LoadAttachments();
    void Attach_Letter();
    void Open_Letter();
    void Delete_Letter();

    // The document as the page holds it.
    revisions::increments::Document pageDocument() const;
    QTableWidget* grid(revisions::increments::Side side) const;

    // List page
    QComboBox* MVIEW_MNTH = nullptr;
    QLineEdit* MVIEW_EMP = nullptr;
    QTableWidget* LIST = nullptr;
    // Document page
    QLineEdit *MDOC_NO = nullptr, *MDOC_DATE = nullptr, *MEMP_ID = nullptr, *MEMP_CODE = nullptr, *MDOJ = nullptr;
    QLineEdit *MDESIG_ID = nullptr, *MEFFECT_DATE = nullptr, *MREMARK = nullptr, *MFIELD_ID = nullptr, *MEMP_KEY = nullptr;
    QLabel* ladd_modify = nullptr;
    QTabWidget* SSTab2 = nullptr;
    QTableWidget *GRID_12BA = nullptr, *DED_GRID = nullptr, *REMB_GRID = nullptr, *AREAR_GRID = nullptr;
    QLineEdit *METOT_OLD = nullptr, *METOT_NEW = nullptr, *METOT_INCR = nullptr;
    QLineEdit *MDTOT_OLD = nullptr, *MDTOT_NEW = nullptr, *MDTOT_INCR = nullptr;
    QLineEdit *MYTOT_OLD = nullptr, *MYTOT_NEW = nullptr, *MYTOT_INCR = nullptr;
    QLineEdit *MAREAR_DAYS = nullptr, *MAREAR_AMOUNT = nullptr;
    QComboBox* MMNTH = nullptr;
    QLabel* LJPG = nullptr;

protected:
    void sessionChanged() override { Form_Load_Event(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    revisions::increments::Rights rights() const;
    bool allowed(int right) const;
    void fillGrid(revisions::increments::Side side, const std::vector<revisions::increments::GridLine>& lines);
    std::vector<revisions::increments::GridLine> gridLines(revisions::increments::Side side) const;
    // The totals under a grid, from its lines as they stand.
    void showTotals(revisions::increments::Side side);
    // The arrear days from Effective From and Arrear Paid In Month (none when either is blank).
    void fillArrearDays();
    void showDocumentPage(bool show);
    // The list's columns share its width 40:16:20:20.
    void applyListWidths();
    // The list's buttons enabled, and its Close shown, or not.
    void Enable_Disable_Commands(bool enable);
    QDate arrearMonth() const;

    QStackedWidget* m_pages = nullptr;
    int m_documentId = 0;
    int m_gridEmployee = 0;   // the employee whose structure the grids were filled from
    bool m_checkingDate = false;   // a date box's check on leaving is under way
    QString m_lastName;
    QDate m_viewMonth;   // the month the list is filtered on, kept until another is chosen
};

// Registers the increment form with the form registry.
void registerIncrementForms();

} // namespace zorv
