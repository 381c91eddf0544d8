#pragma once
#include "masters/forms/pagedmasterform.h"

class QLineEdit;

namespace zorv {

// The ESIC deposit register: the challans by which ESI was paid, in pages of 22, with an entry
// panel for a new or modified deposit. Document numbers are proposed by the register.
class ESIDF : public Paged_Master_Form {
    Q_OBJECT
public:
    explicit ESIDF(QWidget* parent = nullptr);
    ~ESIDF() override;

    void New_Item() override;          // the blank panel with the next document number
    void Generate_Doc_No();

    QString MDOC_TYPE;                 // the document type of the register, "ESIC"
    QLineEdit* MDOC_NO = nullptr;      // read-only
    QLineEdit* MCHALLAN_NO = nullptr;
    QLineEdit* MDOC_DATE = nullptr;    // a date box (ui/entryboxes.h)
    QLineEdit* MNET_AMT = nullptr;
    QLineEdit* MREMARK = nullptr;

protected:
    SqlFragment listQuery() const override;
    PagedRow listRow(const QSqlRecord& record) const override;
    void Clear_Item() override;
    bool Populate_Item(qint64 id) override;
    bool Validate_Item() override;
    PagedRow Commit_Record(const db::Database& db) override;
    bool Record_Exists(qint64 id) const override;
    void Delete_Record(const db::Database& db, qint64 id) override;
    QWidget* firstField() const override;
};

// Registers the ESI screens with the form registry.
void registerEsiForms();

} // namespace zorv
