#pragma once
#include "masters/forms/pagedmasterform.h"

namespace zorv {

// The short-list screen: one window for the ALLMST lists that the Setup menu edits, the list
// chosen by MTABLE_NAME (set by the menu item before Form_Load_Event). Lists with codes (CITY,
// DEPT, DESIG, COST_CENTER) use the edit panel with a code and a name; the others (HOD, STATE and
// any other) add through an input box and rename through Rename_Master_Value, except the
// contractors, whose edit panel takes the name with the address and PAN number that the
// contractor's bill prints. Codes are stored in upper case; within a list no name and no code is
// stored twice.
class ALLMST1F : public Paged_Master_Form {
    Q_OBJECT
public:
    explicit ALLMST1F(QWidget* parent = nullptr);

    // True for the lists whose entries have a code (TABLE_NAME in upper case).
    static bool hasCodes(const QString& list);

    void New_Item() override;
    void Edit_Item() override;
    void Cancel_Item() override;

    QLineEdit* MCODE = nullptr;
    QLineEdit* MNAME = nullptr;
    QLineEdit* MADDRESS = nullptr;   // the contractors' list only
    QLineEdit* MPAN_NO = nullptr;    // the contractors' list only

protected:
    SqlFragment listQuery() const override;
    PagedRow listRow(const QSqlRecord& record) const override;
    void Clear_Item() override;
    bool Populate_Item(qint64 id) override;
    bool Validate_Item() override;
    PagedRow Commit_Record(const db::Database& db) override;
    // Another (`another` true) or OK: saves the panel; OK then closes it when both boxes are empty.
    bool Write_Record(bool another) override;
    // Edit for the entry in MFIELD_ID, Add for a new one.
    security::Right saveRight() const override;
    bool Record_Exists(qint64 id) const override;
    void Delete_Record(const db::Database& db, qint64 id) override;
    void Find_Lookup() override;
    MasterUsage usage() const override;
    QWidget* firstField() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString heading() const;
    // The contractors' list: the panel holds name, address and PAN number, and no code.
    bool contractorList() const;
    // Shows the panel's boxes of the open list.
    void showPanelBoxes();
    bool m_codeEntry = false;
};

} // namespace zorv
