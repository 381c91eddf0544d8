#pragma once
#include "imports/tableimports.h"
#include "platform/workbook/workbookreader.h"
#include "ui/menuform.h"

#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace zorv {

// "Templates": hands out the blank workbooks of the imports under a time-stamped name in the
// work folder and opens the copy.
class frmTEMPLATES : public MenuForm {
    Q_OBJECT
public:
    explicit frmTEMPLATES(QWidget* parent = nullptr);
    void Form_Load_Event() override;
    void cmdOpen_Click();

    QLabel* Label1 = nullptr;
    QListWidget* lstTemplates = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    // A window of one fixed size, without minimise and maximise boxes.
    void showEvent(QShowEvent* event) override;
};

// "Employee Imports": the workbook imports into the employee master.
class frmEMPIMPORT : public MenuForm {
    Q_OBJECT
public:
    explicit frmEMPIMPORT(QWidget* parent = nullptr);
    void Form_Load_Event() override;
    // The employee master import.
    void Command17_Click();
    void Command25_Click();      // nominees
    void cmdImportUDF_Click();   // user-defined values
    void Command24_Click();      // leave openings
    void cmdImportSingleCol_Click();   // the heading-wise update

    QPushButton* Command17 = nullptr;   // Import From Excel (employee master)
    QPushButton* Command25 = nullptr;   // Import From Excel (nominees)
    QPushButton* cmdImportUDF = nullptr;
    QPushButton* Command24 = nullptr;   // Import Leave From Excel
    QPushButton* cmdImportSingleCol = nullptr;   // &Import Columnwise
    QPushButton* Command3 = nullptr;    // Close

    // The screen a handler was lent to (the employee list); the heading-wise update closes it
    // after a finished run.
    QPointer<MenuForm> caller;

private:
    // Asks for a workbook (.xls or .xlsx) and runs `run` on its first sheet with the edit right.
    // Asks for an import workbook and opens it; none when the choice is cancelled, not a workbook
    // (`notAWorkbook` is said), unreadable (the reason is said) or without a worksheet.
    // xlsOnly: a name not ending in ".XLS" is refused, ".XLSX" included; else ".XLSX" is taken too.
    // A workbook that cannot be read is told by its description in a plain box (plainFailure), or
    // its failure goes on to the caller's standard error box.
    // filter: the dialog's file filter.
    std::optional<workbook::Workbook> chooseWorkbook(const QString& caption, const QString& notAWorkbook, bool xlsOnly = false,
                                                     bool plainFailure = false,
                                                     const QString& filter = QStringLiteral("Workbooks (*.xls *.xlsx)"));
};

// The forms and menu items of the imports.
void registerImportForms();

} // namespace zorv
