#pragma once
#include "foundation/statutory/statutorytables.h"
#include "masters/forms/pagedmasterform.h"
#include "revisions/incentives/incentives.h"
#include "tax/taxtables.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zorv {

// Registers the incentive entry form with the dispatch table and the blank import workbook's
// layout with the templates.
void registerIncentiveForms();

// The incentive, commission and bonus entries of the salary month in pages of 22, with the entry
// panel, the one-time tax, the register and bank statement workbook and the workbook import.
class COMMF : public Paged_Master_Form {
    Q_OBJECT
public:
    explicit COMMF(QWidget* parent = nullptr);
    ~COMMF() override;

    void Form_Load_Event() override;
    void New_Item() override;
    // The delete holds the salary month's guard until its transaction has ended.
    void Delete_Item() override;
    void Calculate_Net_amt();
    // Leaving the employee box and the head box; false keeps the focus there.
    bool Validate_Employee();
    bool Validate_Head();
    void Command11_Click();   // Calculate One Time Tax
    void Command12_Click();   // Print: the register and bank statement workbook
    void Command13_Click();   // Import

    QLineEdit* MEMP_NAME = nullptr;
    QLineEdit* MCOMMISSION = nullptr;
    QLineEdit* MTDS = nullptr;
    QLineEdit* MLESS_ADVANCE = nullptr;
    QLineEdit* MNET_AMT = nullptr;
    QLineEdit* MEDPS_ID = nullptr;
    QLineEdit* MESI_AMT = nullptr;
    QLineEdit* MESI_AMTR = nullptr;
    QRadioButton* OESIYN = nullptr;
    QRadioButton* OTDSYN = nullptr;
    QPushButton* Command11 = nullptr;
    QPushButton* Command12 = nullptr;
    QPushButton* Command13 = nullptr;

protected:
    SqlFragment listQuery() const override;
    PagedRow listRow(const QSqlRecord& record) const override;
    void Clear_Item() override;
    bool Populate_Item(qint64 id) override;
    bool Validate_Item() override;
    PagedRow Commit_Record(const db::Database& db) override;
    bool Record_Exists(qint64 id) const override;
    void Delete_Record(const db::Database& db, qint64 id) override;
    // The save holds the salary month's guard until its transaction has ended.
    bool Write_Record(bool another) override;
    void Find_Lookup() override;
    QString rightsItem() const override;
    QWidget* firstField() const override;
    void sessionChanged() override { Form_Load_Event(); }

private:
    revisions::incentives::EntryRights rights() const;
    // The entry the panel holds, every amount box read as its number.
    bool panelEntry(revisions::incentives::IncentiveEntry& entry) const;
    static double amountOf(const QLineEdit* box);
    int panelEmployee() const;
    // The lookups of the employee box and the head box (F2, or typing into them).
    void Lookup_Employee();
    void Lookup_Head();

    statutory::Table m_esi;
    tax::TaxTables m_tables;
    QLineEdit* m_empId = nullptr;      // the employee of the entry being modified
    QLineEdit* m_printHead = nullptr;  // the head the register is printed for
};

} // namespace zorv
