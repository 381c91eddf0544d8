#pragma once
#include "masters/forms/pagedmasterform.h"

namespace zorv {

// The PF trust's loan documents (documents of the type in MDOC_TYPE, "LOAN"): member, number,
// date, the employee's and the employer's loan amounts, in pages of 22 with an inline panel.
class LOANF : public Paged_Master_Form {
    Q_OBJECT
public:
    explicit LOANF(QWidget* parent = nullptr);
    ~LOANF() override;

    void New_Item() override;
    void Edit_Item() override;
    // Draws the page; the columns keep their own widths, whatever their texts.
    void Refresh_Grid() override;
    QString docType() const;

    QLineEdit* MEMP_NAME = nullptr;
    QLineEdit* MDOC_NO = nullptr;
    QLineEdit* MDOC_DATE = nullptr;
    QLineEdit* MLOAN_AMT = nullptr;
    QLineEdit* MLOAN_AMTL = nullptr;

protected:
    SqlFragment listQuery() const override;
    PagedRow listRow(const QSqlRecord& record) const override;
    void Clear_Item() override;
    bool Populate_Item(qint64 id) override;
    bool Validate_Item() override;
    PagedRow Commit_Record(const db::Database& db) override;
    bool Write_Record(bool another) override;
    bool Record_Exists(qint64 id) const override;
    void Delete_Record(const db::Database& db, qint64 id) override;
    void Find_Lookup() override;
    QWidget* firstField() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_empId = nullptr;
};

} // namespace zorv

namespace zorv {
// Registers the PF trust's loan document form with the form registry.
void registerTrustLoanForms();
} // namespace zorv
