#include "payroll/leave/forms/leaveformsupport.h"

#include "ui/uiservices.h"

#include <QDialog>

namespace zorv {

QString chooseLeaveWorkbook(const QString& caption, UiServices* services)
{
    return (services ? *services : UiServices::current()).chooseOpenFile(nullptr, caption, QStringLiteral("Workbooks (*.xls *.xlsx);;All files (*)"));
}

bool isLeaveWorkbookName(const QString& file)
{
    return file.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) || file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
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
