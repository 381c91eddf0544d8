#pragma once
#include "masters/masterusage.h"

#include <QDialog>
#include <QSqlRecord>
#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zorv {

namespace db {
class Database;
}
class UiServices;

// ---- the rules of the older short-list editor, without its window ----

// True, after "Duplicate Entry...", when another entry of the list than `id` has the name.
bool Short_List_Name_Taken(const db::Database& db, const QString& list, const QString& name, qint64 id);
enum class ShortListSave { Saved, Blank, Duplicate };
// Stores the name (trimmed) as entry `id` of the list, or as a new entry when `id` is 0; refuses
// a blank name ("Field Name can't Be Blank...") and a name the list already holds.
ShortListSave Save_Short_List_Name(const db::Database& db, const QString& list, qint64 id, const QString& name);
// Deletes the entry after the usage check over every column that refers to the list
// (masterReferences; "Can't Delete While Trasaction Found...") and the question "Are You Sure To
// Delete..." naming the entry (No by default). True when it was deleted.
bool Delete_Short_List_Name(const db::Database& db, const QString& list, qint64 id);

// The older editor of one short list (ALLMST rows of the list in MTABLE_NAME): a grid of the
// names with Add, Edit, Delete and Close and an edit panel for one name. Nothing opens it; an
// opener sets MTABLE_NAME and LTITLE, calls Refresh_Grid and shows it.
class ALLMSTF : public QDialog {
    Q_OBJECT
public:
    explicit ALLMSTF(QWidget* parent = nullptr);
    ~ALLMSTF() override;

    void Refresh_Grid();
    void Add_New();
    void Edit_Item();
    void Save_Item();
    void Cancel_Item();
    void Delete_Item();
    // The name check made when the focus leaves the name box: trims it; false after
    // "Duplicate Entry..." when the list holds it under another entry.
    bool Validate_Name();

    int rowCount() const;
    bool panelVisible() const;

    QLabel* LTITLE = nullptr;
    QTableWidget* DataGrid1 = nullptr;
    QPushButton* Command1 = nullptr;   // &Add
    QPushButton* Command2 = nullptr;   // &Edit
    QPushButton* Command3 = nullptr;   // &Delete
    QPushButton* Command4 = nullptr;   // &Close
    QFrame* panel = nullptr;
    QLineEdit* MFIELD_NAME = nullptr;
    QPushButton* Command5 = nullptr;   // &Ok
    QPushButton* Command6 = nullptr;   // Cancel
    QLineEdit* MFIELD_ID = nullptr;      // hidden
    QLineEdit* MADD_EDIT_MODE = nullptr; // hidden
    QLineEdit* MTABLE_NAME = nullptr;    // hidden

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString list() const;
    bool guarded(const char* procedure, const std::function<void()>& body);
    // The company of the current session.
    db::Database companyDb() const;

    UiServices* m_services = nullptr;
    std::vector<QSqlRecord> m_rows;
    bool m_checking = false;
};

} // namespace zorv
