/*
 * Holds what the attendance screens share: choosing a workbook, in-place grid editing, key
 * handling, closing and registration. useCommittingEditor() has to be called on a grid before
 * commitOpenEditor() has any effect there, since the latter looks for that delegate and does
 * nothing when it finds another. Committing passes the typed text to the grid's model, so the
 * grid's change handlers run before the caller goes on to read its data.
 */
#include "attendance/forms/attendanceformsupport.h"
#include "attendance/ratedheads.h"
#include "attendance/forms/frmattend.h"
#include "attendance/forms/idas.h"
#include "attendance/forms/othf.h"
#include "attendance/forms/tmsotf.h"
#include "attendance/attendancecommon.h"
#include "ui/formregistry.h"
#include "foundation/common/messages.h"
#include "ui/uiservices.h"

#include <QKeyEvent>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>

#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace zorv {

namespace {

// Remembers the editor it opened so that a Save can take its text. A cell that has a drop-down
// list is edited in a box that offers it and still takes what is typed, as typed.
class CommittingDelegate : public QStyledItemDelegate {
public:
    CommittingDelegate(QObject* parent, CellChoices choices) : QStyledItemDelegate(parent), m_choices(std::move(choices)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The function may be empty, as for a grid without lists, and calling an empty
        // std::function would throw.
        const QStringList items = m_choices ? m_choices(index) : QStringList();
        QWidget* w = nullptr;
        if (items.isEmpty()) {
            w = QStyledItemDelegate::createEditor(parent, option, index);
        } else {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            // Typed text is not added to the list on Enter, and without a completer it is not
            // extended to a list entry that begins the same way.
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setCompleter(nullptr);
            box->addItems(items);
            w = box;
        }
        // The guarded pointer turns null by itself if the editor is deleted, so commitOpen()
        // cannot reach a dead widget. It is mutable because createEditor() is const.
        m_editor = w;
        return w;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setEditText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // Only the remembered editor is forgotten; if another has been opened since, that one
        // stays known.
        if (editor == m_editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    void commitOpen()
    {
        if (QWidget* w = m_editor) {
            // The view answers commitData by calling setModelData(), so this must come before
            // closeEditor, while the editor still holds the text.
            Q_EMIT commitData(w);
            Q_EMIT closeEditor(w, QAbstractItemDelegate::NoHint);
        }
    }

private:
    CellChoices m_choices;
    mutable QPointer<QWidget> m_editor;
};

} // namespace

QString chooseAttendanceWorkbook(const QString& caption)
{
    return UiServices::current().chooseOpenFile(nullptr, caption, QStringLiteral("Workbooks (*.xls *.xlsx);;All files (*)"));
}

QString pickWorkbook(const QString& caption, bool confirm, const QString& wrongName)
{
    const QString file = chooseAttendanceWorkbook(caption);
    if (file.isEmpty())
        return {};
    if (!attendance::isWorkbookName(file)) {
        Messages::info(wrongName.isEmpty() ? QStringLiteral("File Extension Should Only .XLS") : wrongName);
        return {};
    }
    if (confirm && !Messages::question(QStringLiteral("You Have Selected File \n") + file + QStringLiteral("\nShall I Proceed")))
        return {};
    return file;
}

QString attendanceRightsItem()
{
    return QStringLiteral("mnuProcessSalary");
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

void useCommittingEditor(QTableWidget* grid, CellChoices choices)
{
    // setItemDelegate() does not take ownership; the grid as parent is what deletes the delegate.
    grid->setItemDelegate(new CommittingDelegate(grid, std::move(choices)));
}

void commitOpenEditor(QTableWidget* grid)
{
    // The delegate class has no Q_OBJECT macro, so qobject_cast cannot pick it out and
    // dynamic_cast is used.
    if (auto* d = dynamic_cast<CommittingDelegate*>(grid->itemDelegate()))
        d->commitOpen();
}

void closeForm(MenuForm* form)
{
    // window() is the outermost widget holding the form, and a dialog only when the form was
    // opened inside one.
    if (auto* dialog = qobject_cast<QDialog*>(form->window()))
        dialog->accept();
    else
        form->unload();
}

void registerAttendanceForms()
{
    attendance::registerRateTemplate();
    registerForm<IDAS>(QStringLiteral("IDAS"));
    registerForm<frmAttend>(QStringLiteral("frmAttend"));
    registerForm<TMSOTF>(QStringLiteral("TMSOTF"));
    registerForm<OTHF>(QStringLiteral("OTHF"));
}

bool enterOnButtonMovesOn(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (!enter || event->modifiers() != Qt::NoModifier || !button)
        return false;
    // The button gets a Tab press in place of the Enter, and Qt's own Tab handling moves the
    // focus. Returning true tells the caller that the Enter has been dealt with.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &tab);
    return true;
}

} // namespace zorv
