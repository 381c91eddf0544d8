/*
 * Gives the leave screens two replaceable hooks, one for picking a workbook and one for showing a
 * modal dialog. While a hook is empty, Qt's own file picker or QDialog::exec runs instead.
 */
#include "leave/forms/leaveformsupport.h"

#include <QDialog>
#include <QFileDialog>

namespace zorv {

namespace {

LeaveFileChooser& chooser()
{
    // Built on first use and shared by setter and caller; it starts empty, and setting an empty
    // function brings Qt's picker back.
    static LeaveFileChooser c;
    return c;
}

LeaveDialogRunner& runner()
{
    static LeaveDialogRunner r;
    return r;
}

} // namespace

void setLeaveFileChooser(LeaveFileChooser c)
{
    chooser() = std::move(c);
}

QString chooseLeaveWorkbook(const QString& caption)
{
    if (chooser())
        return chooser()(caption);
    return QFileDialog::getOpenFileName(nullptr, caption, QString(), QStringLiteral("Workbooks (*.xls *.xlsx);;All files (*)"));
}

bool isLeaveWorkbookName(const QString& file)
{
    return file.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) || file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

void setLeaveDialogRunner(LeaveDialogRunner r)
{
    runner() = std::move(r);
}

void runLeaveDialog(QDialog& dialog)
{
    if (runner())
        runner()(dialog);
    else
        dialog.exec();
}

QString leaveMonthRightsItem()
{
    return QStringLiteral("mnuProcessSalary");
}

} // namespace zorv
