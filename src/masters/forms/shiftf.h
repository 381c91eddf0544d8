#pragma once
#include "masters/forms/pagedmasterform.h"
#include "foundation/entry/entryvalues.h"

#include <utility>
#include <vector>

class QCheckBox;

namespace zorv {

// The shift master: shifts in pages of 22 with an edit panel of one page. The working hours
// follow from the in and out times (HH.MM) and are never typed.
class SHIFTF : public Paged_Master_Form {
    Q_OBJECT
public:
    explicit SHIFTF(QWidget* parent = nullptr);
    ~SHIFTF() override;

    // MTOT_HOUR from the in and out times.
    void CalculateHours();
    bool Validate_Name();   // leaving MSHIFT_NAME

    QLineEdit* MSHIFT_NAME = nullptr;
    QLineEdit* MLUNCH_TIME1 = nullptr;
    QLineEdit* MLUNCH_TIME2 = nullptr;
    QLineEdit* MIN_TIME = nullptr;
    QLineEdit* MOUT_TIME = nullptr;
    QLineEdit* MTOT_HOUR = nullptr;   // read-only
    QLineEdit* MATOT_HOUR = nullptr;
    QLineEdit* MPRESENT_HOUR = nullptr;
    QLineEdit* MOUT_TIME_GRACE = nullptr;
    QLineEdit* MHD_HOUR = nullptr;
    QLineEdit* MIN_TIME_GRACE = nullptr;
    QLineEdit* MOT_AFTER = nullptr;
    QLineEdit* MSHORT_LEAVE_NO = nullptr;
    QLineEdit* MSHORT_LEAVE_DURATION = nullptr;
    QLineEdit* MLATE_NO = nullptr;
    QLineEdit* MLATE_DURATION = nullptr;
    QCheckBox* CTWO_DAYS = nullptr;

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

private:
    QList<QLineEdit*> boxes() const;
    // The boxes holding times and numbers, with their captions and kinds.
    std::vector<std::pair<QLineEdit*, QString>> numberFields() const;
};

} // namespace zorv
