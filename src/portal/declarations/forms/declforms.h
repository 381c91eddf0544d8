#pragma once
#include "portal/declarations/portaldeclarations.h"
#include "tax/savings/savingslimits.h"
#include "ui/menuform.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zorv {

// Registers the portal declarations list with the dispatch table.
void registerPortalDeclarationForms();

// One employee's declaration on the portal, read only: nothing typed here is saved.
class DECLDETF : public QDialog {
    Q_OBJECT
public:
    DECLDETF(const payroll::PayrollContext& ctx, const db::Database& portal, QWidget* parent = nullptr);
    // Fills the boxes for the employee; the refusal's status otherwise (the boxes stay empty).
    tax::savings::PortalDetailResult PopulateData(int empId, bool mayView);
    // The box of a DECL column ("RENT_TOTAL1" is MRENT_TOTAL1), or of EMP_NAME, GENDER, PAN_NO.
    QWidget* box(const QString& column) const;
    QString boxText(const QString& column) const;
    QLabel* regimeNote() const { return m_note; }

    QPushButton* Button1 = nullptr;

private:
    QLineEdit* addBox(const QString& column);
    QComboBox* addCombo(const QString& column);
    void setBoxText(const QString& column, const QString& text);

    payroll::PayrollContext m_ctx;
    db::Database m_portal;
    tax::savings::SavingsRules m_rules;
    QHash<QString, QWidget*> m_boxes;
    QHash<QString, QLabel*> m_captions;   // captions that follow the year and the law
    QHash<QString, QGroupBox*> m_frames;
    QLabel* m_note = nullptr;
};

// The employees of the open company who declared on the portal for the open year: Find, the
// detail view of a row (double-click or Enter) and the export into the savings workbook.
class DECLF : public MenuForm {
    Q_OBJECT
public:
    DECLF();
    void Form_Load_Event() override;
    void Refresh_All_Grid();
    void Find_Item();
    void Edit_Item();
    void ExportinExcel();
    tax::savings::PortalDeclarationListModel& model() { return m_model; }
    QTableView* grid() const { return SSFLEXGRID1; }

    QTableView* SSFLEXGRID1 = nullptr;
    QLineEdit* MFIND_TEXT = nullptr;
    QLineEdit* MFIND_TEXT1 = nullptr;

protected:
    void sessionChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void locate();
    bool mayView() const;

    tax::savings::PortalDeclarationListModel m_model;
    db::Database m_portal;
    QString m_lastName;
    bool m_loaded = false;
};

} // namespace zorv
