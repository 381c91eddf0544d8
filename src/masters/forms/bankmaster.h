#pragma once
#include "masters/forms/listeditformpair.h"

#include <functional>

namespace zorv {

// The bank edit form: the BANK row's boxes in Tab order; saving also writes BANK_NAMEP, the print
// form of the name.
class BANKF : public Master_Edit_Form {
    Q_OBJECT
public:
    explicit BANKF(QWidget* parent = nullptr);
    std::vector<std::pair<QString, QVariant>> Commit_Record() const override;
};

// The bank list, with the workbook import of banks (cmdImport_Location) below New.
class BANK1F : public List_Edit_Form_Pair {
    Q_OBJECT
public:
    explicit BANK1F(QWidget* parent = nullptr);

    // The import: asks for a workbook (through the desktop services; none chosen: nothing),
    // refuses a name that is not .xls or .xlsx, asks "Are You Sure To Bank...", imports in one
    // transaction and says "Successfully Imported...". A failure shows the standard error box and
    // writes nothing.
    void cmdImport_Location_Click();

    QPushButton* cmdImport_Location = nullptr;

protected:
    Master_Edit_Form* createEditForm() override { return new BANKF; }
};

} // namespace zorv
