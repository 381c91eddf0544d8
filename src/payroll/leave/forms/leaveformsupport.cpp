/*
 * Helpers for the leave screens that hand file choice and modal dialogs to UiServices and keep the
 * workbook name test and the rights item in one place.
 */
#include "payroll/leave/forms/leaveformsupport.h"

#include "ui/uiservices.h"

#include <QDialog>

namespace zorv {

QString chooseLeaveWorkbook(const QString& caption, UiServices* services)
{
    return (services ? *services : UiServices::current()).chooseOpenFile(nullptr, caption, QStringLiteral("Workbooks (*.xls);;All files (*)"));
}

bool isLeaveWorkbookName(const QString& file)
{
    return file.right(4).toUpper() == QLatin1String(".XLS");
}

void runLeaveDialog(QDialog& dialog)
{
    UiServices::current().runModal(dialog);
}

QString leaveMonthRightsItem()
{
    return QStringLiteral("mnuProcessSalary");
}

} // namespace zorv
