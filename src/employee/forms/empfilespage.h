#pragma once
#include "employee/attachments.h"
#include "employee/forms/employeepage.h"

#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace zorv {

// The files page of the employee form: the PDF and JPG documents attached to the employee, and
// the grid of further files, each under a title.
class EmployeeFilesPage : public QWidget {
    Q_OBJECT
public:
    EmployeeFilesPage(const EmployeePageHost& host, QWidget* parent);

    void LoadAttachments();
    void REFRESH_PHOTO_GRID();
    void attachDocument(employee::Attachment kind);
    void openDocument(employee::Attachment kind);
    void deleteDocument(employee::Attachment kind);
    void vsDataKey(int key);   // F2 add, F3 remove the file, F4 open, Delete remove the row, Enter
    // Opens a file with the desktop's program.
    void openFile(const QString& path);

    QPushButton *CMDATTACHJPG = nullptr, *CMDATTACHPDF = nullptr, *CMDOPENJPG = nullptr, *CMDOPENPDF = nullptr,
                *cmdDELETEJPG = nullptr, *cmdDELETEPDF = nullptr;
    QLabel *LJPG = nullptr, *LPDF = nullptr;
    QTableWidget* vsData = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString chooseFile(const QString& pattern);

    EmployeePageHost m_host;
    std::vector<employee::AttachmentRow> m_files;
};

} // namespace zorv
