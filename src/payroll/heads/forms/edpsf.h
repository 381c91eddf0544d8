#pragma once
#include "masters/forms/listeditformpair.h"
#include "foundation/entry/entryvalues.h"
#include "payroll/heads/headrecord.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace zorv {

class frmFormulaGen;

// The salary head form: one EDPS row with its type, frequency and months, nature, perquisite
// line, flags and printing places. Saving checks the entries in the form's order, writes the row
// (a renamed head's formulas follow the new name) and keeps the login context's head lists.
class EDPSF : public Master_Edit_Form {
    Q_OBJECT
public:
    explicit EDPSF(QWidget* parent = nullptr);

    void Clear_Item() override;
    // Loads the head of the key box.
    void Validate_Event() override;
    // Loads the head whose name stands in the name box; clears the form when there is none.
    void Validate_Event_of_EDPS();
    bool Save_Record(bool unload) override;
    // Opens the formula generator for the name in the name box.
    void cmdFormula_Click();
    frmFormulaGen* formulaGenerator();

    QComboBox* MSALARY_TYPE = nullptr;
    QComboBox* MCAL_FREQ = nullptr;
    QComboBox* MMONTH = nullptr;
    QComboBox* MEDPS_NATURE = nullptr;
    QComboBox* MPERK_ID = nullptr;
    QGroupBox* FMONTH = nullptr;
    QGroupBox* FEXEMPTION_AMT = nullptr;   // the frame "Exempt. Amount"
    QGroupBox* FREM_AMT = nullptr;         // the frame "Maximum Limit"
    std::array<QCheckBox*, 12> CPAY_MONTH{};
    QCheckBox *CWORK_DAY = nullptr, *CROUND_OFF = nullptr, *CPAYSLIP = nullptr, *CEXEMPTION = nullptr;
    QCheckBox *CTAXABLE = nullptr, *CTAX1 = nullptr, *CPF = nullptr, *CESI = nullptr, *CPTAX = nullptr;
    QCheckBox *CREM = nullptr, *CNOTIONALYN = nullptr, *CGSLI = nullptr, *COT = nullptr;
    QCheckBox *CNOT_INCOME_EXEMPTION = nullptr, *CFIX_AMOUNT = nullptr, *CESTIMATEYN = nullptr;
    QCheckBox *CFESTIMATE = nullptr, *CBONUSYN = nullptr, *CFNF = nullptr, *CSAL_CTCYN = nullptr, *CLOP = nullptr;
    QCheckBox* CCODE_EXCLUSIONYN = nullptr;
    QPushButton* cmdFormula = nullptr;

    qint64 loadedId() const { return m_loadedId; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void populate(const payroll::heads::HeadRecord& h);
    void Visible_Invisible_Perk_Head();
    void Visible_invisible_Month();
    void VisibleInvisibleNature();
    void dependentFlags();
    void setRow(QWidget* field, bool visible);
    // The number boxes with the way each is read.
    std::vector<std::pair<QLineEdit*, QString>> numberBoxes();

    qint64 m_loadedId = 0;
    QString m_loadedName;
    QLabel* m_title = nullptr;
    frmFormulaGen* m_generator = nullptr;
};

// The salary head list: every head, earnings before deductions, each side by payslip order.
// Delete refuses a missing, reserved or used head (salary structures, investment heads, salary
// lines, other heads' formulas) and asks before it deletes.
class EDPS1F : public List_Edit_Form_Pair {
    Q_OBJECT
public:
    explicit EDPS1F(QWidget* parent = nullptr);
    void Delete_Head();

protected:
    Master_Edit_Form* createEditForm() override { return new EDPSF; }
};

} // namespace zorv
