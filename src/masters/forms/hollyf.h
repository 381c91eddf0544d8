#pragma once
#include "masters/forms/pagedmasterform.h"

class QCheckBox;
class QListWidget;

namespace zorv {

// The holiday master: holidays in pages of 22 with an edit panel of two pages: the holiday's
// name, date and remark, and the locations it applies to. A holiday and its locations are
// stored together.
class HOLLYF : public Paged_Master_Form {
    Q_OBJECT
public:
    explicit HOLLYF(QWidget* parent = nullptr);
    ~HOLLYF() override;


    // Every location, ticked where the holiday in MFIELD_ID applies.
    void Fill_Holiday_Locations();
    // The ids of the ticked locations.
    QList<qint64> tickedLocations() const;
    bool Validate_Name();   // leaving MHOLLYDAY_NAME

    QLineEdit* MHOLLYDAY_NAME = nullptr;
    QLineEdit* MHOLLYDAY_DATE = nullptr;   // a date box (ui/entryboxes.h)
    QLineEdit* MREMARK = nullptr;
    QString MDOC_TYPE_TEXT = QStringLiteral("HOLLYDAY");
    QCheckBox* CSELECT_ALL = nullptr;
    QListWidget* List1 = nullptr;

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
};

} // namespace zorv
