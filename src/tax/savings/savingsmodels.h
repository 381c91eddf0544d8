#pragma once
#include "foundation/context/payrollcontext.h"
#include "tax/savings/declarations.h"
#include "tax/savings/savingslimits.h"

#include <QAbstractTableModel>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// The models behind the savings screens: the heads list, the savings employee list and the
// declaration entry form with its pages.
namespace zorv::tax::savings {

struct EmployeeRegime {
    Regime regime = Regime::Old;
    std::optional<SectionLimits> limits;   // none when the year has no table for the regime
};
// The employee's regime for the year (its tax record's, else the year's default) and the limits
// that follow from it and the employee's age.
EmployeeRegime employeeRegime(const payroll::PayrollContext& ctx, const SavingsRules& rules, int empId);

// The investment heads of the year, by section and sequence, a page of 21 rows at a time: a page
// always has 21 rows, blank after its last head. "SNo." is the head's place in the whole list.
class InvestHeadListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SNo, Head, Section, MaxLimit, LinkedHead, Sequence, Id, ColumnCount };
    static constexpr int kPageSize = 21;
    // Reads the heads; the page shown stays, brought within the pages there are now (the first
    // when none was shown, the last when it was beyond them).
    void load(const db::Database& db, int fyId, const std::optional<SectionLimits>& limits);
    // The head on the row of the page shown; none on a blank row.
    const InvestHead* headAt(int row) const;
    // The row of the page shown that holds the head of that name, or -1.
    int rowOfName(const QString& name) const;
    int headCount() const { return int(m_heads.size()); }
    int pageCount() const { return (headCount() + kPageSize - 1) / kPageSize; }
    int page() const { return m_page; }
    // Shows page `page` when it is one of the pages; false (nothing changed) otherwise.
    bool setPage(int page);
    // Why the head of the row may not be deleted (deleteRefusal), empty when it may.
    QString removeRefusal(int row) const;
    // Deletes the head of the row; refusals as deleteHead gives them. Reloads after a deletion.
    HeadResult remove(int row);
    // The count as the list shows it: "N Record(s)", or "0 Record" for none.
    QString countText() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    db::Database m_db;
    int m_fyId = 0;
    std::optional<SectionLimits> m_limits;
    std::vector<InvestHead> m_heads;
    int m_page = 0;
};

// The employees whose declarations the user may keep: every employee of the user's allotted
// locations, leavers of earlier years too, by code and then name.
class SavingsEmployeeListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Code, Father, Designation, ColumnCount };
    struct Row {
        int id = 0;
        QString code, name, father, designation;
    };
    // `inYearByName`: only those in service at some time in the year, by name (the
    // earlier list's way).
    void load(const payroll::PayrollContext& ctx, bool inYearByName = false);
    const Row* rowAt(int row) const;
    // The row of the employee, or -1.
    int rowOfId(int empId) const;
    // The first row whose name is the text (case and outer blanks ignored), or -1.
    int rowOfName(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<Row> m_rows;
};

enum class DeclarationPage { Group80C, Chapter80D, Section10, Rent, Form12BA };

// One page of an employee's declaration as a grid. Amounts are typed as text and read whole
// ("1,50,000" is 150000); anything else is refused with the field named (lastRefusal(), signal
// refused) and the cell keeps its value. Heads of a section not in force in the year are not
// shown; heads the regime ignores are marked. The rent page's city type is written as typed;
// only Enter checks it (enterCityType).
class DeclarationPageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The rent page's city-type column.
    static constexpr int kCityTypeColumn = 3;

    DeclarationPageModel(DeclarationPage page, Declaration& declaration, QObject* parent = nullptr);
    void reset(const std::optional<SectionLimits>& limits);
    DeclarationPage page() const { return m_page; }
    QString lastRefusal() const { return m_refusal; }
    // The sum of the amounts of the page (the 80C group's total).
    double total() const;
    // The lines of the page (heads, months or perquisites); the rows after them are blank.
    int lineCount() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The city type as Enter takes it: the first character typed, upper-cased and trimmed.
    static QString enteredCityType(const QString& typed);
    // Enter in the rent page's city-type cell of `row`: writes the entered city type when it is
    // M or N, else refuses it and the month keeps its city type.
    bool enterCityType(int row, const QString& typed);

Q_SIGNALS:
    void refused(const QString& message);

private:
    bool editable(int column) const;
    QString caption(int column) const;
    bool refuse(const QString& message);

    DeclarationPage m_page;
    Declaration& m_d;
    std::optional<SectionLimits> m_limits;
    std::vector<int> m_rows;   // index into the declaration's heads, months or perquisite lines
    std::set<size_t> m_worked; // 80D lines worked out since the fill
    QString m_refusal;
};

// The declaration entry form: one employee's declarations of the year, their pages and the
// figures of the first tab.
class SavingsEntryModel : public QObject {
    Q_OBJECT
public:
    enum class Field {
        OtherIncomeHead, OtherIncome, LenderAmount1, LenderAmount2, LenderAmount3, LenderAmount4,
        LenderName1, LenderName2, LenderName3, LenderName4, LenderPan1, LenderPan2, LenderPan3, LenderPan4,
        ExIncome, ExExemption, ExTaxable, ExTaxPaid, ExPf, ExTdsBonus, ExHra, ExPtax, TaxEmplr
    };
    explicit SavingsEntryModel(QObject* parent = nullptr);
    ~SavingsEntryModel() override;

    // Loads the employee's declarations; false when the employee is not one the user may see.
    bool load(const payroll::PayrollContext& ctx, const SavingsRules& rules, int empId);
    const Declaration& declaration() const { return m_d; }
    // The house-property total as plain decimal text ("0", "-150000").
    QString houseIncomeText() const;
    const std::optional<SectionLimits>& limits() const { return m_limits; }
    Regime regime() const { return m_regime; }
    // The year lets the employee choose the regime (a year before the new regime has only the old).
    bool offersRegimeChoice() const { return m_regimeChoice; }
    // The employee's choice for the year: the pages then mark what the regime ignores, and Save
    // keeps it on the tax record for the tax run. Refused, with the reason, in a year without a
    // choice.
    QString setRegime(Regime regime);
    // The regime as the year's law names it: "Old", "New (section 115BAC)", "New (section 202)".
    QString regimeName(Regime regime) const;
    // What the employee's regime ignores, for the form to show; blank when it counts everything.
    QString ignoredNote() const;
    DeclarationPageModel* page(DeclarationPage page) const;

    // The first tab's figures: a refusal naming the field, or blank when taken.
    QString setField(Field field, const QString& text);
    // Leaving a lender's amount box: the amount is taken and the house-property total becomes
    // the four lenders' amounts added up. Only this sets the total; a save stores it as it stands.
    QString lenderAmountLeft(Field field, const QString& text);
    QString fieldText(Field field) const;
    void setPreviousEmployerEffects(bool on) { m_d.income.prvEmpYN = on; }
    // Income less exemption of the previous employer, proposed as its taxable income.
    void calculateExTaxable();
    // With setting 62 "House Tax Property 2 Lakhs Limit Validation Required" at "Y", a
    // house-property total below minus the loss the year's law sets off is refused
    // ("-200000/- is Limit..."); blank when the total passes or the check is off.
    QString houseLimitRefusal() const;

    // Writes everything in one transaction; the messages of a refusal (the house-property limit
    // among them).
    DeclarationResult save(bool mayEdit);

private:
    double* amountField(Field field);
    QString* textField(Field field);

    payroll::PayrollContext m_ctx;
    std::optional<SavingsRules> m_rules;
    QDate m_dob;
    Declaration m_d;
    std::optional<SectionLimits> m_limits;
    Regime m_regime = Regime::Old;
    bool m_regimeChoice = false;
    std::vector<std::unique_ptr<DeclarationPageModel>> m_pages;
};

} // namespace zorv::tax::savings
