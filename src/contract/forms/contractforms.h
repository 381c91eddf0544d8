#pragma once
#include "contract/contractmodels.h"
#include "ui/menuform.h"

#include <QDate>
#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableView;
class QHBoxLayout;

namespace zorv {

// Registers the contract-labour windows with the form registry.
void registerContractForms();

namespace contractui {

// A date box (ui/entryboxes.h) named by `caption` in its refusals, read by readDateBox.
QLineEdit* dateBox(QWidget* parent, const char* name, const QString& caption);
// The log-on date of the session.
QDate loginDay(const Session& session);
// A read-only grid over a model, rows selected whole.
QTableView* gridView(QWidget* parent, const char* name, QAbstractItemModel* model);
// Gives the grid's columns their widths in twips (Set_Grid_Widths_Twips); a column whose heading
// this screen's font draws wider than that is widened to its heading, so no heading is cut.
void setGridWidths(QTableView* grid, const std::vector<int>& twips);
// Shows what a command refused (an information box); true when it was done.
bool reportOutcome(const contract::Outcome& outcome);
// Runs an event handler; a failure shows the standard error box naming the form and procedure.
void handle(const char* module, const char* procedure, const std::function<void()>& handler);

} // namespace contractui

// The contract grid shared by the contract-rate, worker and attendance lists: the contracts (those
// running on the log-on date for attendance) in a read-only grid; Enter and a double-click run
// the window's main action; "&Close" (Command3) closes it.
class ContractListForm : public MenuForm {
    Q_OBJECT
public:
    ContractListForm(const QString& formName, bool runningOnly, QWidget* parent = nullptr);

    void Resize_Flex_Grid() override;
    void Refresh_Grid() override;

    // The contract of the current row, or nullptr.
    const contract::Contract* currentContract() const;
    // Makes the contract's row current (gLastName's part).
    void Find_Text_For_Name(qint64 id);

    QTableView* datagrid1 = nullptr;
    QPushButton* Command3 = nullptr;   // "&Close"

protected:
    virtual void mainAction() = 0;
    QHBoxLayout* buttonRow() const { return m_buttons; }
    void sessionChanged() override { Refresh_Grid(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

    contract::ContractListModel m_model;

private:
    bool m_runningOnly;
    QHBoxLayout* m_buttons = nullptr;
};

} // namespace zorv
