/*
 * Keeps an employee's files on disk: one PDF and one JPG, each at a path built from the employee
 * id, and a grid of titled files. LoadAttachments writes the path of a document it finds into its
 * label, and the open and delete methods read the path from there, so it must run again when the
 * employee changes. Row r of the grid answers to m_files[r] for as long as there is such an entry,
 * and vsDataKey works on both. An id of 0 means an unsaved record, to which nothing can be
 * attached.
 */
#include "employee/forms/empfilespage.h"
#include "employee/employeeformmodel.h"
#include "employee/forms/linetabeditor.h"

#include "foundation/common/messages.h"
#include "ui/uiservices.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace zorv {

using namespace employee;

namespace {

// QTableWidget gives a null pointer for a cell that never got an item; it reads as empty text
// here, so callers need no null check.
QString cellText(QTableWidget* g, int r, int c)
{
    const QTableWidgetItem* i = g->item(r, c);
    return i ? i->text() : QString();
}

// A failed file operation: a box without icon under the program's title, with the error's
// number, a line break and its description.
void showFileFailure(const FileFailure& failure)
{
    Messages::plain(QStringLiteral("%1\n%2").arg(failure.number).arg(failure.description));
}

} // namespace

// m_host is a copy, but its model and services are references, so both must outlive the page.
EmployeeFilesPage::EmployeeFilesPage(const EmployeePageHost& host, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
{
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    auto button = [this](const char* name, const char* caption) { return pageButton(this, name, caption); };
    CMDATTACHJPG = button("CMDATTACHJPG", "Click to Attach JPG File");
    CMDATTACHPDF = button("CMDATTACHPDF", "Click to Attach PDF File ");
    CMDOPENJPG = button("CMDOPENJPG", "Click to Open Attached JPG");
    CMDOPENPDF = button("CMDOPENPDF", "Click to Open Attached PDF");
    cmdDELETEJPG = button("cmdDELETEJPG", "Delete Attached JPG");
    cmdDELETEPDF = button("cmdDELETEPDF", "Delete Attached PDF");
    LJPG = new QLabel(this);
    LJPG->setObjectName(QStringLiteral("LJPG"));
    LPDF = new QLabel(this);
    LPDF->setObjectName(QStringLiteral("LPDF"));
    g->addWidget(CMDATTACHJPG, 0, 0);
    g->addWidget(CMDOPENJPG, 0, 1);
    g->addWidget(cmdDELETEJPG, 0, 2);
    g->addWidget(LJPG, 1, 0, 1, 3);
    g->addWidget(CMDATTACHPDF, 2, 0);
    g->addWidget(CMDOPENPDF, 2, 1);
    g->addWidget(cmdDELETEPDF, 2, 2);
    g->addWidget(LPDF, 3, 0, 1, 3);
    v->addLayout(g);
    vsData = makeGrid(this, "vsData", {QStringLiteral("SrNo."), QStringLiteral("File Name"), QStringLiteral("File")},
                      {630, 2235, 1290});
    vsData->setSelectionBehavior(QAbstractItemView::SelectItems);
    vsData->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    v->addWidget(vsData, 1);
    auto* hint = new QLabel(QStringLiteral("Press F2 for selection.  Press F3 for removing the file. Press F4 for opening "
                                           "the file. Press Delete to remove the row."),
                            this);
    v->addWidget(hint);
    vsData->installEventFilter(this);

    // The work goes through the form's error guard because Qt does not support exceptions that
    // leave a slot.
    connect(CMDATTACHJPG, &QPushButton::clicked, this,
            [this] { m_host.guarded("CMDATTACHJPG_Click", [this] { attachDocument(Attachment::JpgDocument); }); });
    connect(CMDATTACHPDF, &QPushButton::clicked, this,
            [this] { m_host.guarded("CMDATTACHPDF_Click", [this] { attachDocument(Attachment::PdfDocument); }); });
    connect(CMDOPENJPG, &QPushButton::clicked, this,
            [this] { m_host.guarded("OpenAttachment", [this] { openDocument(Attachment::JpgDocument); }); });
    connect(CMDOPENPDF, &QPushButton::clicked, this,
            [this] { m_host.guarded("OpenAttachment", [this] { openDocument(Attachment::PdfDocument); }); });
    connect(cmdDELETEJPG, &QPushButton::clicked, this,
            [this] { m_host.guarded("cmdDELETEJPG_Click", [this] { deleteDocument(Attachment::JpgDocument); }); });
    connect(cmdDELETEPDF, &QPushButton::clicked, this,
            [this] { m_host.guarded("cmdDELETEPDF_Click", [this] { deleteDocument(Attachment::PdfDocument); }); });
}

// Sets both documents' controls from the disk. With id 0 the path stays empty, which counts as no
// file: the buttons and label are hidden and the label is cleared.
void EmployeeFilesPage::LoadAttachments()
{
    const struct {
        Attachment kind;
        QPushButton* open;
        QPushButton* del;
        QLabel* label;
    } docs[] = {{Attachment::PdfDocument, CMDOPENPDF, cmdDELETEPDF, LPDF}, {Attachment::JpgDocument, CMDOPENJPG, cmdDELETEJPG, LJPG}};
    for (const auto& d : docs) {
        const QString path = m_host.model.empId() ? attachmentPath(m_host.companyCode, m_host.model.empId(), d.kind) : QString();
        const bool exists = !path.isEmpty() && QFileInfo(path).isFile();
        d.open->setVisible(exists);
        d.del->setVisible(exists);
        d.label->setVisible(exists);
        d.label->setText(exists ? path : QString());
    }
}

// Copies a chosen file over the employee's document of that kind. Each refusal, cancelled dialog
// or No to overwriting returns before the folders are made or anything is copied.
void EmployeeFilesPage::attachDocument(Attachment kind)
{
    if (m_host.model.empId() == 0) {
        Messages::info(QStringLiteral("Please Save Employee First Then Try To Attach"));
        return;
    }
    const bool pdf = kind == Attachment::PdfDocument;
    const QString pattern = pdf ? QStringLiteral("*.PDF") : QStringLiteral("*.jpg");
    const QString chosen = chooseFile(pattern);
    if (chosen.isEmpty())
        return;
    if (!extensionAccepted(kind, chosen)) {
        Messages::info(pdf ? QStringLiteral("File Extension Should Be PDF....") : QStringLiteral("File Extension Should Be jpg...."));
        return;
    }
    const QString target = attachmentPath(m_host.companyCode, m_host.model.empId(), kind);
    if (QFileInfo(target).isFile()
        && !Messages::question(pdf ? QStringLiteral("File Already Exists of Selected Employee....Do You Want To Overwrite It")
                                   : QStringLiteral("Photo Already Exists of Selected Employee....Do You Want To Overwrite It")))
        return;
    makeAttachmentFolders(m_host.companyCode);
    const QString failure = copyAttachment(chosen, target);
    if (!failure.isEmpty())
        Messages::info(QStringLiteral("The file could not be attached: ") + failure);
    // Runs after a failed copy too, so the label and buttons match what is on disk.
    LoadAttachments();
}

// Opens what LoadAttachments last found. An empty label or a path outside the company's
// attachments ends it without a message.
void EmployeeFilesPage::openDocument(Attachment kind)
{
    const QString path = (kind == Attachment::PdfDocument ? LPDF : LJPG)->text();
    if (path.isEmpty())
        return;
    if (isInsideAttachments(m_host.companyCode, path))
        openFile(path);
}

void EmployeeFilesPage::deleteDocument(Attachment kind)
{
    QLabel* label = kind == Attachment::PdfDocument ? LPDF : LJPG;
    const QString path = label->text();
    // The label names the employee's document, as the page found it; a file gone since is a
    // failure of the delete.
    if (path.isEmpty() || m_host.model.empId() == 0 || path != attachmentPath(m_host.companyCode, m_host.model.empId(), kind))
        return;
    // Deleted at once; the open and delete buttons stay until the page is chosen again, and do
    // nothing then, as the label no longer names a file.
    if (const auto failure = removeAttachment(path)) {
        showFileFailure(*failure);
        return;
    }
    Messages::info(kind == Attachment::PdfDocument ? QStringLiteral("PDF file deleted.") : QStringLiteral("JPG file deleted."));
    label->clear();
}

// Lists the saved employee's files and adds one blank row for the next: three files give four
// rows, and an unsaved record gives one blank row. The folders are made before they are listed.
void EmployeeFilesPage::REFRESH_PHOTO_GRID()
{
    m_files.clear();
    if (m_host.model.empId() != 0) {
        makeAttachmentFolders(m_host.companyCode);
        m_files = listAttachments(m_host.companyCode, m_host.model.empId());
    }
    vsData->clearContents();
    vsData->setRowCount(int(m_files.size()) + 1);
    for (int r = 0; r < vsData->rowCount(); ++r) {
        const bool file = r < int(m_files.size());
        const QStringList cells = file ? QStringList{QString::number(m_files[size_t(r)].srno), m_files[size_t(r)].title,
                                                     m_files[size_t(r)].file}
                                       : QStringList{QString(), QString(), QString()};
        // Only the title in column 1 can be typed; the serial number and file name are set by
        // code. Qt makes new items editable, so the flag is taken off the other two.
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c != 1)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            vsData->setItem(r, c, item);
        }
    }
}

// Acts on the current cell; without one the row is negative and nothing happens. Delete works from
// any column, while the other keys need column 2, the file name. F2 can throw, so a caller other
// than eventFilter needs a guard of its own.
void EmployeeFilesPage::vsDataKey(int key)
{
    const int row = vsData->currentRow();
    const int col = vsData->currentColumn();
    if (row < 0)
        return;
    // A listed row keeps the folder it was found in; a row past the end of m_files, such as the
    // blank last one, uses the company's attachment folder.
    const QString folder = row < int(m_files.size()) ? m_files[size_t(row)].folder : attachmentFolder(m_host.companyCode);
    const QString file = cellText(vsData, row, 2);
    // Rows added through setRowCount have no items, so a missing one is made here, with the same
    // editable column as in REFRESH_PHOTO_GRID.
    auto ensureItem = [this](int r, int c) {
        if (!vsData->item(r, c)) {
            auto* item = new QTableWidgetItem;
            if (c != 1)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            vsData->setItem(r, c, item);
        }
        return vsData->item(r, c);
    };
    auto addEmptyRow = [&] {
        vsData->setRowCount(vsData->rowCount() + 1);
        for (int c = 0; c < 3; ++c)
            ensureItem(vsData->rowCount() - 1, c);
    };
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (col != 2)
            return;
        // In the last of three rows (row 2) with a file, a fourth row is added and cell (3, 1)
        // becomes current. Without a file the cursor goes back to the title at (2, 1), so blank
        // rows do not pile up.
        if (row == vsData->rowCount() - 1) {
            if (!file.isEmpty()) {
                addEmptyRow();
                vsData->setCurrentCell(row + 1, 1);
            } else {
                vsData->setCurrentCell(row, 1);
            }
        } else {
            vsData->setCurrentCell(row + 1, 1);
        }
        return;
    case Qt::Key_F2: {
        if (col != 2 || m_host.model.empId() == 0)
            return;
        // A title must stand in column 1 before a file is chosen, as the stored name is made with
        // it. A row that already shows a file is left alone: F3 has to clear the cell first.
        const QString title = cellText(vsData, row, 1);
        if (title.isEmpty()) {
            Messages::info(QStringLiteral("Please enter the file name..."));
            return;
        }
        if (!file.isEmpty())
            return;
        const QString chosen = chooseFile(QStringLiteral("*.*"));
        if (chosen.isEmpty() || !Messages::question(QStringLiteral("Do you really want to save this file...")))
            return;
        // A file without an extension gives no name to copy it under: the key press fails there,
        // the row and the folder as they were.
        if (!QFileInfo(chosen).fileName().contains(QLatin1Char('.')))
            throw std::runtime_error(QStringLiteral("The file %1 has no extension.").arg(chosen).toStdString());
        // Either call may yield nothing, and target is then empty; one message serves both cases,
        // before any folder is made or file copied.
        const auto name = gridFileName(m_host.model.empId(), title, chosen);
        const auto target = name ? pathInside(attachmentFolder(m_host.companyCode), *name) : std::nullopt;
        if (!target) {
            Messages::info(QStringLiteral("The title can't be used in a file name: it may not hold / \\ : or .."));
            return;
        }
        makeAttachmentFolders(m_host.companyCode);
        // copyAttachment reports only a text, so the failure box gets the number 0. The row is
        // written after the copy has succeeded, so a failed one leaves the grid as it was.
        const QString failure = copyAttachment(chosen, *target);
        if (!failure.isEmpty()) {
            showFileFailure({0, failure});
            return;
        }
        ensureItem(row, 2)->setText(*name);
        ensureItem(row, 0)->setText(QString::number(row + 1));
        // Fills m_files up to this row before writing to it. With two entries and a file added in
        // row 2, one empty entry is pushed, the size becomes 3, and index 2 then gets serial
        // number 3.
        while (int(m_files.size()) <= row)
            m_files.push_back(AttachmentRow{});
        m_files[size_t(row)] = AttachmentRow{row + 1, title, *name, attachmentFolder(m_host.companyCode)};
        if (row == vsData->rowCount() - 1)
            addEmptyRow();
        return;
    }
    case Qt::Key_F3:
    case Qt::Key_Delete: {
        if (key == Qt::Key_F3 && col != 2)
            return;
        if (!file.isEmpty()) {
            const auto path = pathInside(folder, file);
            if (path && Messages::question(QStringLiteral("File will be permanently removed.\nDo you really want to proceed..."))) {
                // A failure ends the key press: the row and its cell stay.
                if (const auto failure = removeAttachment(*path)) {
                    showFileFailure(*failure);
                    return;
                }
            }
        }
        // F3 empties only the file cell and keeps the title, so F2 can put another file there.
        // Delete takes out the row and its entry in m_files together, so the later rows keep
        // matching their index; a row past the end has no entry to erase.
        if (key == Qt::Key_F3) {
            ensureItem(row, 2)->setText(QString());
        } else {
            vsData->removeRow(row);
            if (row < int(m_files.size()))
                m_files.erase(m_files.begin() + row);
            if (vsData->rowCount() == 0)
                addEmptyRow();
        }
        return;
    }
    case Qt::Key_F4: {
        if (col != 2 || file.isEmpty())
            return;
        const auto path = pathInside(folder, file);
        if (path && isInsideAttachments(m_host.companyCode, *path))
            openFile(*path);
        return;
    }
    default:
        return;
    }
}

// Takes the grid's command keys and hands them to vsDataKey under the guard. They count as handled
// even when nothing was done, so Enter does not reach the dialog's default button and F2 does not
// open the cell editor.
bool EmployeeFilesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (watched == vsData
            && (k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3 || k->key() == Qt::Key_F4 || k->key() == Qt::Key_Delete
                || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            m_host.guarded("vsData_KeyDown", [&] { vsDataKey(k->key()); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EmployeeFilesPage::openFile(const QString& path)
{
    m_host.services.openFile(path);   // says where the file is when no program opens it
}

QString EmployeeFilesPage::chooseFile(const QString& pattern)
{
    return m_host.services.chooseOpenFile(this, QString(), pattern);
}

} // namespace zorv

#include "moc_empfilespage.cpp"
