#pragma once
#include "masters/forms/pagedmasterform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace zorv {

// The leave head master: the leave heads in pages of 22 with an edit panel.
class LEAVEMSTF : public Paged_Master_Form {
    Q_OBJECT
public:
    explicit LEAVEMSTF(QWidget* parent = nullptr);
    ~LEAVEMSTF() override;

    // Leaving the name box: the duplicate test and the refill of the carry-forward list.
    bool Validate_Name();
    // Refills MCF_HEAD_ID: a blank item, the head's own name, every other head by name.
    void Fill_CF_Heads();

    QLineEdit* MLEAVE_HEAD = nullptr;
    QComboBox* MLEAVE_TYPE = nullptr;
    QComboBox* MDUE_TYPE = nullptr;
    QLineEdit* MNO_LEAVE = nullptr;
    QLineEdit* MWORK_DAY = nullptr;
    QCheckBox* CCFYN = nullptr;
    QLabel* LCF_HEAD_ID = nullptr;
    QComboBox* MCF_HEAD_ID = nullptr;
    QLabel* LCF_LIMIT = nullptr;
    QLineEdit* MCF_LIMIT = nullptr;
    QLineEdit* MLEAVE_CODE = nullptr;
    QRadioButton* OWEEKLY_OFF = nullptr;
    QRadioButton* OHOLIDAY = nullptr;
    QCheckBox* CUPLOAD_ESS = nullptr;
    QLineEdit* MPRIORITY = nullptr;
    QLineEdit* MAPPLY_AFTER = nullptr;

protected:
    SqlFragment listQuery() const override;
    PagedRow listRow(const QSqlRecord& record) const override;
    void Clear_Item() override;
    bool Populate_Item(qint64 id) override;
    bool Validate_Item() override;
    PagedRow Commit_Record(const db::Database& db) override;
    bool Record_Exists(qint64 id) const override;
    void Delete_Record(const db::Database& db, qint64 id) override;
    void Find_Lookup() override;
    QWidget* firstField() const override;

private:
    void showCarryForward(bool shown);
};

} // namespace zorv
