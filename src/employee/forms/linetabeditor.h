#pragma once
#include "employee/linetablemodel.h"

#include <QWidget>
#include <functional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zorv {

// One line tab of the employee form: the grid of a line table on the left, Add New, Edit and
// Delete beside it, and under them the edit panel (a head list, the value boxes, Save and Cancel),
// hidden until a line is added or edited. A standing editor instead keeps its boxes open above
// the grid: the line's key is typed (the next one offered), a row picked in the grid fills the
// boxes, Save stores the line and readies the boxes for the next, Delete removes the line the key
// names. Every line tab of the form is one of these over its model; the commands are the model's,
// the editor shows their outcome.
class LineTabEditor : public QWidget {
    Q_OBJECT
public:
    // The object names of the controls, as the form's other code and its tests address them.
    struct ValueBox {
        const char* name;
        bool date = false;
        int maxLength = 0;     // 0: the box's own
        bool wide = false;     // a standing box that takes the room left
    };
    // A button or label not wanted (Add New, Edit, Cancel and the title of a standing editor) is
    // named nullptr.
    struct Names {
        const char* grid;
        const char* add;
        const char* edit;
        const char* remove;
        const char* panel;
        const char* title;
        const char* head;             // the head list, or the key box of a standing editor
        std::vector<ValueBox> values;
        const char* save;
        const char* cancel;
        const char* note = nullptr;   // a label under the head list, when the model has a note
        std::vector<int> columnWidths;   // twips
        bool standing = false;
        int keyMaxLength = 0;
        // Enter or a double click on the grid opens the current line as Edit does (while Edit is
        // enabled); on the other grids Enter moves on to the next control, as everywhere on the form.
        bool gridOpensLine = false;
    };

    LineTabEditor(employee::LineTableModel& model, const Names& names, QWidget* parent = nullptr);

    employee::LineTableModel& model() const { return m_model; }

    // Asked before a line is stored or removed: false stops the command (the user lacks the right;
    // the check says so itself).
    void setPermission(std::function<bool()> mayWrite) { m_mayWrite = std::move(mayWrite); }

    void add();      // Add New
    void edit();     // Edit the current line
    void save();     // Save the panel's line
    void cancel();   // Cancel the panel
    void remove();   // Delete the current line (a standing editor: the key's), after the question

    // A standing editor: offers the next key in the key box; fills the boxes with the line of the
    // key typed there (empties them when it has none).
    void offerNextKey();
    void showKeyedLine();

    // The row buttons are on unless `enabled` is false or the table is frozen.
    void setRowButtonsEnabled(bool enabled);
    bool editing() const;
    QString currentHead() const;
    // Forgets the head the grid keeps current (another employee is shown).
    void forgetCurrentHead() { m_lastHead.clear(); }
    // The grid's text at a row and column.
    QString cellText(int row, int column) const;

    QTableView* view = nullptr;
    QPushButton *addButton = nullptr, *editButton = nullptr, *removeButton = nullptr;
    QFrame* panel = nullptr;
    QLabel* title = nullptr;
    QComboBox* head = nullptr;
    QLineEdit* key = nullptr;   // a standing editor's key box, in place of the head list
    QLabel* note = nullptr;
    std::vector<QLineEdit*> values;
    QPushButton *saveButton = nullptr, *cancelButton = nullptr;

Q_SIGNALS:
    // The panel opened (true) or closed (false).
    void editingChanged(bool editing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildStanding(const Names& names);
    QString typedHead() const;
    void readyForNext();
    void openPanel(const QString& caption);
    void closePanel();
    void fillPanel(const QString& head);
    void selectRemembered();
    void report(const employee::LineResult& r);
    bool guarded(const char* procedure, const std::function<void()>& body);

    employee::LineTableModel& m_model;
    std::function<bool()> m_mayWrite;
    QString m_editedHead;
    QString m_lastHead;
    int m_rowBeforeReset = -1;
    bool m_filling = false;
    bool m_rowButtonsOn = true;
    bool m_standing = false;
    bool m_gridOpensLine = false;
};

// The look the employee form's grids share: rows selected whole, not edited in place, the column
// widths given in twips (0 hides a column).
void setUpLineGrid(QTableView* grid, const std::vector<int>& widths);
// A value box of the form: a date box is a shared date box (ui/entryboxes.h) under the caption
// its refusals name (employee::dateCaption).
QLineEdit* makeValueBox(QWidget* parent, const LineTabEditor::ValueBox& box);

} // namespace zorv
