#pragma once
#include "ui/menuform.h"
#include "foundation/context/sqlfragment.h"
#include "masters/forms/masterrights.h"
#include "masters/masterusage.h"

#include <QRect>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace zorv {

class MasterKeys;

// Paging arithmetic of the paged master forms (pages of 22 rows).
namespace paging {
constexpr int kPageSize = 22;
// Pages of a list of `count` rows: 0 for none, 22 rows 1 page, 23 rows 2.
int pageCount(int count);
// Page of the 1-based position in the list: positions 1..22 page 1, 23..44 page 2.
int pageOfPosition(int position);
// The page number brought into range: 0 becomes 1 when there are pages; a number beyond the last
// page becomes the last page (0 for an empty list).
int pageInRange(int page, int pageCount);
} // namespace paging

// One row of a paged master list: the record's id and its cells for grid columns 1 onwards
// (cells[0], grid column 1, is the record's name, which Find and relocation compare).
struct PagedRow {
    qint64 id = 0;
    QStringList cells;
};

// What a paged master states beside its own virtual procedures.
struct PagedMasterSpec {
    struct Column {
        QString heading;
        int width = 100;   // pixels, or a percent of the grid's width with `widthsInPercent`
    };
    QString serialHeading = QStringLiteral("SNo.");
    int serialWidth = 40;
    // The serial and master columns share the grid's width in percents instead of keeping fixed
    // pixel widths.
    bool widthsInPercent = false;
    std::vector<Column> columns;              // grid columns 1 onwards; the id column follows
    // Widths the screen gives, from column 0 on (the id column 0): twips, or else percents of the
    // grid's width. With either, the columns keep them instead of fitting their texts.
    std::vector<int> widthsTwips;
    std::vector<int> widthShares;
    bool enterEverywhere = false;             // Enter moves on from the buttons and the list too
    int nameColumn = 0;                       // the row cell (0: grid column 1) naming the record
    bool findById = false;                    // the text to find is a record's id, not its name
    bool serialByPage = false;                // "01".."22" on every page instead of the position
    QString zeroText = QStringLiteral("0 Record(s)");
    QString addText;                          // panel caption for New
    QString modifyText;                       // panel caption for Edit
    QRect panel{128, 135, 450, 210};          // place of the edit panel over the grid, pixels
    QString findButton = QStringLiteral("Command5");
    bool hasFind = true;                      // false: the Find button is hidden
    bool findLockedWithList = false;          // Find is locked with New/Edit/Delete while the panel is open
    bool findAcrossPages = false;             // Find turns to the record's page (else: page shown only)
    bool listBackOnRequery = false;           // selecting the row after a redraw unlocks the list
    QString okButton = QStringLiteral("Command6");
    QString okCaption = QStringLiteral("&OK");
    QString anotherButton = QStringLiteral("Command8");
    QString cancelButton = QStringLiteral("Command7");
    QString blankRowText;                     // Delete on a blank row: this message ("" nothing)
    QString editNotFoundText = QStringLiteral("Record not found.");
    QString deleteNotFoundText = QStringLiteral("Record Not found...");
    MasterUsage usage;                        // where a record is in use (Delete refuses it)
};

// The frame of the master screens that keep their list and edit panel in one window: the list in
// pages of 22 rows (serial column 0, the master's columns, a hidden id column last), page buttons
// and keys, New, Edit, Delete, Find and Close, and an edit panel (SSTab1) shown over the grid by
// New and Edit. After a save or Find the list turns to the page of the record named by lastName()
// and selects its row.
//
// A master derives from it and states its list query, its row cells, its panel fields and the
// record procedures (Clear_Item, Populate_Item, Validate_Item, Commit_Record, Delete_Record);
// everything else is inherited. The opener calls Form_Load_Event and Resize_Flex_Grid, then
// applies the user's rights to Command1, Command2 and Command4; the list gives those buttons
// back in that state whenever it is unlocked.
//
// Every handler traps its failures and shows the standard error box naming the form.
class Paged_Master_Form : public MenuForm {
    Q_OBJECT
public:
    ~Paged_Master_Form() override;

    // ---- the frame's procedures ----
    void Form_Load_Event() override;   // page size 22, Open_Fixed_Recordsets
    void Open_Fixed_Recordsets();      // runs the list query, Calculate_Page_No
    void Calculate_Page_No();          // count label, page count, page number into range
    void Resize_Flex_Grid() override;  // lays the grid out, Refresh_Grid
    void Refresh_Grid() override;      // draws the page in MPAGE_NO
    void Fill_Grid(int firstRow);      // blank rows firstRow..22, Find_Text_For_Name
    void Format_Flex_Grid(int row, int lastColumn);
    void Find_Text_For_Name();         // selects the row named lastName() on the page shown
    static int Make_Page_number_From_absolute_position(int position) { return paging::pageOfPosition(position); }
    void Make_Page_No();               // turns to the page of the record named lastName()
    void Refresh_All_Grid();           // re-query, relocate, redraw
    void Enable_Disable_Commands(bool enable);
    int Return_ID_Col() const;
    static QString Display_YN(int value);

    // ---- buttons ----
    virtual void New_Item();           // New: blank panel in add mode
    virtual void Edit_Item();          // Edit: the current row's record in the panel
    // The delete right on rightsItem(), usage check, not-found, confirmation, delete, re-query.
    virtual void Delete_Item();
    virtual void Find_Item();          // lookup into MFIND_TEXT, then select the record
    // Saves the panel once the user holds the right (saveRight()) on rightsItem(): Write_Record.
    // False when the right is missing or a check refused the record (the panel stays as it is).
    bool Save_Record(bool another);
    virtual void Cancel_Item();        // hides the panel, gives the list back, re-queries after saves
    void nextPage();
    void previousPage();

    // ---- state ----
    int recordCount() const { return int(m_rows.size()); }
    int pageCount() const { return m_pageCount; }
    int pageNumber() const;
    bool panelOpen() const;
    bool savedFlag() const { return m_saved; }
    // The record the list relocates to: the one saved last or chosen by Find (a blank name
    // becomes the first row's when the page is drawn).
    const QString& lastName() const { return m_lastName; }
    void setLastName(const QString& name) { m_lastName = name; }
    qint64 currentId() const;          // id cell of the grid's current row (0: blank row)
    QString currentName() const;       // name cell of the grid's current row
    const std::vector<PagedRow>& rows() const { return m_rows; }
    MasterKeys* keys() const { return m_keys; }
    // The size the window opens with: room for the list and the edit panel.
    QSize sizeHint() const override;

    // Controls (objectNames as the fields' names)
    QTableWidget* datagrid1 = nullptr;
    QLineEdit* MPAGE_NO = nullptr;
    QLabel* LTOTAL_RECORDS = nullptr;
    QLabel* ladd_modify = nullptr;
    QLineEdit* MFIND_TEXT = nullptr;   // hidden
    QLineEdit* MFIELD_ID = nullptr;    // hidden
    QTabWidget* SSTab1 = nullptr;
    QPushButton* Command1 = nullptr;   // &New
    QPushButton* Command2 = nullptr;   // &Edit
    QPushButton* Command4 = nullptr;   // &Delete
    QPushButton* findButton = nullptr; // &Find (spec.findButton)
    QPushButton* Command3 = nullptr;   // &Close
    QPushButton* Command9 = nullptr;   // next page
    QPushButton* Command10 = nullptr;  // previous page
    QPushButton* okButton = nullptr;
    QPushButton* anotherButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    Paged_Master_Form(const QString& formName, PagedMasterSpec spec, QWidget* parent = nullptr);

    // ---- what a master states ----
    // The list in display order.
    virtual SqlFragment listQuery() const = 0;
    // A list row as the grid shows it.
    virtual PagedRow listRow(const QSqlRecord& record) const = 0;
    // Blanks the panel's fields.
    virtual void Clear_Item() = 0;
    // Reads the record into the panel's fields; false when it does not exist.
    virtual bool Populate_Item(qint64 id) = 0;
    // Checks the panel's fields, telling the user and focusing the field at fault; false refuses.
    virtual bool Validate_Item() = 0;
    // Writes the panel as the record MFIELD_ID names (a new record when blank or 0, or when the
    // record no longer exists) inside the save's transaction; returns the saved row (id, name).
    virtual PagedRow Commit_Record(const db::Database& db) = 0;
    // Whether the record still exists (Delete's not-found test).
    virtual bool Record_Exists(qint64 id) const = 0;
    // Deletes the record and its dependent rows inside the delete's transaction.
    virtual void Delete_Record(const db::Database& db, qint64 id) = 0;
    // The Find lookup, writing its choice into MFIND_TEXT (a cancelled lookup leaves it).
    virtual void Find_Lookup() {}
    // Where a record is in use; by default what the form's PagedMasterSpec names.
    virtual MasterUsage usage() const { return m_spec.usage; }
    // Saves the panel; with `another` starts the next new record, else closes the panel.
    // False when a check refused the record.
    virtual bool Write_Record(bool another);
    // Validate_Item, then Commit_Record in one transaction; marks the save, names the record in
    // lastName() and its id in MFIELD_ID. The panel stays as it is. False when a check refused it.
    bool Store_Record();
    // The menu item whose rights govern what the form writes: the item that opens it.
    virtual QString rightsItem() const { return openingMenuItem(*this); }
    // The right a save needs: Edit in mode "M", else Add.
    virtual security::Right saveRight() const { return zorv::saveRight(MMODE); }
    // True when the user holds the save right on rightsItem(); otherwise tells the user.
    bool maySave() const { return mayWrite(rightsItem(), saveRight()); }
    // The first field of the panel, focused by New and Edit.
    virtual QWidget* firstField() const { return nullptr; }

    // The page of the panel where a master puts its fields, and its form layout.
    QWidget* panelPage() const { return m_panelPage; }
    QFormLayout* panelFields() const { return m_panelFields; }
    const PagedMasterSpec& spec() const { return m_spec; }
    void setSavedFlag(bool saved) { m_saved = saved; }
    // Shows the panel at its place over the grid (Visible_sstab1).
    void Visible_sstab1();
    // Runs a handler, showing the standard error box when it fails.
    bool guarded(const char* procedure, const std::function<void()>& body);

    void showEvent(QShowEvent* event) override;

private:
    void build();
    void updatePageButtons();
    bool pageKey(QKeyEvent* event);
    void drawRow(int gridRow, const PagedRow& row, int position);

    PagedMasterSpec m_spec;
    QString m_lastName;
    std::vector<PagedRow> m_rows;
    int m_pageSize = paging::kPageSize;
    int m_pageCount = 0;
    bool m_saved = false;
    bool m_locked = false;
    bool m_rightsNew = true, m_rightsEdit = true, m_rightsDelete = true;
    QWidget* m_panelPage = nullptr;
    QFormLayout* m_panelFields = nullptr;
    MasterKeys* m_keys = nullptr;
};

} // namespace zorv
