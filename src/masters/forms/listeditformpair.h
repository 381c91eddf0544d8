#pragma once
#include "ui/menuform.h"
#include "foundation/context/sqlfragment.h"
#include "masters/forms/masterrights.h"
#include "masters/masterusage.h"

#include <QDialog>
#include <QPointer>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QFormLayout;

namespace zorv {

class MasterKeys;

// ---------------------------------------------------------------------------------------------
// The modal edit form of a list and edit pair: a mode box MMODE ("A" add, "M" modify, set by the
// list), a hidden key box, a name box, the record's further entry boxes, and the buttons Save
// (Command1: save and close), Another (Command2: save and clear for the next new record; enabled in
// mode "A" while the name box is not empty) and Close (Command3: close without saving).
//
// A member states its table, key and name columns, its boxes (column, box name, caption) and
// the messages of its checks; it may override the record procedures for columns that are not a
// plain copy of a box (BANK_NAMEP, drop-down lists, grids). The key box alone decides between
// adding and updating. Leaving the name box trims it and refuses a name another record has; the
// save checks the same again, so a name is never stored twice.
// ---------------------------------------------------------------------------------------------
struct EditFormSpec {
    struct Field {
        QString column;       // the table's column
        QString box;          // the box's objectName ("MBANK_NAME")
        QString caption;      // label on the form
        bool marked = false;  // a "*" beside the caption
    };
    QString table;                           // plain identifier
    QString keyColumn = QStringLiteral("ID");
    QString keyBox;                          // "MBANK_ID"
    QString heading;                         // "Bank"
    std::vector<Field> fields;               // in Tab order; the first is the name box
    QString nameCaption;                     // Check_Not_Blank caption ("Bank Name")
    QString duplicateText;                   // "Duplicate Bank Name..."
};

class Master_Edit_Form : public QDialog {
    Q_OBJECT
public:
    ~Master_Edit_Form() override;

    // ---- procedures the list calls ----
    virtual void Form_Load_Event() {}
    // Blanks the key box and every entry box; leaves MMODE.
    virtual void Clear_Item();
    // Reads the record whose id is in the key box (0 for blank); nothing when there is none.
    virtual std::optional<QSqlRecord> Open_Query() const;
    // Loads the record of the key box into the boxes; clears them when it does not exist.
    virtual void Validate_Event();
    // Copies the record into the key box and the entry boxes.
    virtual void Populate_Item(const QSqlRecord& record);
    // The columns and values to write from the boxes (the key is never written).
    virtual std::vector<std::pair<QString, QVariant>> Commit_Record() const;
    // Checks the user's add (mode "A") or edit (mode "M") right on rightsItem(), checks and saves
    // in one transaction, tells the list (hasSaved(), savedName()), then closes the form (`unload`) or
    // clears it for the next record. False when the right is missing or a check refused the record.
    virtual bool Save_Record(bool unload);
    // The name box's leave check: trims it; false, after the duplicate message, when another
    // record has that name.
    bool Validate_Name();

    QString MMODE;
    void setMode(const QString& mode);
    // Whether a record was saved since the list opened the form, and the name of the one saved
    // last (blank when none was); the list re-queries only then and relocates to that name.
    bool hasSaved() const { return m_saved; }
    const QString& savedName() const { return m_savedName; }
    // Forgets both, as the list opens the form.
    void clearSavedName()
    {
        m_savedName.clear();
        m_saved = false;
    }
    qint64 keyValue() const;
    QLineEdit* keyBox() const { return m_keyBox; }
    QLineEdit* nameBox() const { return m_nameBox; }
    // The entry box of a column, or nullptr.
    QLineEdit* box(const QString& column) const;
    MasterKeys* keys() const { return m_keys; }
    const EditFormSpec& spec() const { return m_spec; }
    // The menu item whose rights govern the saves; the list sets its own. Blank: the
    // administrator's alone.
    QString rightsItem() const { return m_rightsItem; }
    void setRightsItem(const QString& item) { m_rightsItem = item; }

    QLabel* heading = nullptr;
    QPushButton* Command1 = nullptr;   // &Save
    QPushButton* Command2 = nullptr;   // &Another
    QPushButton* Command3 = nullptr;   // &Close

protected:
    void showEvent(QShowEvent* event) override;
    Master_Edit_Form(const QString& formName, EditFormSpec spec, QWidget* parent = nullptr);
    QFormLayout* fieldsLayout() const { return m_fields; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Runs a handler, showing the standard error box when it fails.
    bool guarded(const char* procedure, const std::function<void()>& body);
    // Tells the list that a record was saved, and names it.
    void setSavedName(const QString& name)
    {
        m_savedName = name;
        m_saved = true;
    }

public:
    // The desktop services the form was made with, and their session, replaced as a whole when
    // the operator changes the date or the company.
    UiServices& services() const { return *m_services; }
    const Session& session() const { return *m_session; }

private:
    void updateAnother();

    UiServices* m_services = nullptr;
    SessionPtr m_session;
    QString m_savedName;
    bool m_saved = false;
    EditFormSpec m_spec;
    QLineEdit* m_keyBox = nullptr;
    QLineEdit* m_nameBox = nullptr;
    std::vector<QLineEdit*> m_boxes;
    QFormLayout* m_fields = nullptr;
    MasterKeys* m_keys = nullptr;
    QString m_rightsItem;
    bool m_validating = false;
};

// Edit forms by name, for lists whose edit form lives elsewhere ("LOCF"). An empty factory
// removes the name.
using EditFormFactory = std::function<Master_Edit_Form*()>;
void registerEditForm(const QString& formName, EditFormFactory factory);
bool hasEditForm(const QString& formName);

// ---------------------------------------------------------------------------------------------
// The list form of a list and edit pair: the master's rows in a grid whose first column is the
// hidden record id, and the buttons New (Command1), Edit (Command2), Delete (Command4), Find
// (Command5) and Close (Command3) in a row under it. New and Edit drive the modal edit form (run
// through the desktop services); when it has saved (hasSaved()) the list re-queries and makes current
// the row of the name it saved last (lastName()). Delete
// refuses a record in use (Master_Record_In_Use), then asks "Are You Sure to Delete...yes/no".
// Find locates the name chosen in the one-column lookup.
//
// A member states its list query, columns, locate column, usage, table, Find lookup and its edit
// form. The opener calls Form_Load_Event and applies the user's rights to New, Edit and Delete.
// ---------------------------------------------------------------------------------------------
struct ListFormSpec {
    struct Column {
        QString heading;
        int width = 0;                        // percent of the grid's width; 0 hides the column
    };
    QString listSql;                          // the first column is the id
    std::vector<Column> columns;
    int locateColumn = 2;                     // 1-based position of the name among the columns
    MasterUsage usage;
    QString table;                            // the row Delete removes: table and key column
    QString keyColumn = QStringLiteral("ID");
    QString findField;                        // the Find lookup: column, table, caption
    QString findTable;
    QString findCaption;
    QString editForm;                         // the edit form's name ("BANKF")
};

class List_Edit_Form_Pair : public MenuForm {
    Q_OBJECT
public:
    ~List_Edit_Form_Pair() override;

    void Form_Load_Event() override;   // Open_Fixed_Recordsets and a fresh set-up of the grid
    void Open_Fixed_Recordsets();      // runs the list query
    void Refresh_All_Grid();           // re-query, current row named lastName()
    void New_Item();
    void Edit_Item();
    // The user's delete right on rightsItem(), usage check, not-found, confirmation, delete.
    void Delete_Item();
    void Find_Item();

    // The grid's current key (0 when empty) and name; the number of rows.
    qint64 currentKey() const;
    QString currentName() const;
    int rowCount() const;
    // Makes current the row whose name equals the text (any case); row 0 when none.
    void locate(const QString& name);
    // The name the list relocates to: the record saved last, the one Find chose, or while a
    // record is edited its id.
    const QString& lastName() const { return m_lastName; }

    // The edit form, created on first use; its saves are governed by rightsItem().
    Master_Edit_Form* editForm();
    // The menu item whose rights govern the list's writes: the item that opens it.
    virtual QString rightsItem() const { return openingMenuItem(*this); }

    // The size the window opens with.
    QSize sizeHint() const override;

    QTableWidget* grid = nullptr;      // "vsfList"
    QLineEdit* MFIND_TEXT = nullptr;   // hidden
    QPushButton* Command1 = nullptr;   // &New
    QPushButton* Command2 = nullptr;   // &Edit
    QPushButton* Command4 = nullptr;   // &Delete
    QPushButton* Command5 = nullptr;   // &Find
    QPushButton* Command3 = nullptr;   // &Close

protected:
    List_Edit_Form_Pair(const QString& formName, ListFormSpec spec, QWidget* parent = nullptr);
    // Creates the edit form; the default takes it from the edit-form registry by spec().editForm.
    virtual Master_Edit_Form* createEditForm();
    // The row of the buttons, for a member's further buttons.
    QWidget* buttonFrame() const { return m_buttonFrame; }
    const ListFormSpec& spec() const { return m_spec; }
    bool guarded(const char* procedure, const std::function<void()>& body);

private:
    void setUpGrid();
    void showEditForm(Master_Edit_Form& form);

    ListFormSpec m_spec;
    QString m_lastName;
    std::vector<QSqlRecord> m_rows;
    QPointer<Master_Edit_Form> m_editForm;
    QWidget* m_buttonFrame = nullptr;
};

} // namespace zorv
