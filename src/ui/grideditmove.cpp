#include "ui/grideditmove.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QChildEvent>
#include <QKeyEvent>
#include <algorithm>
#include <optional>
#include <utility>

namespace zorv {

namespace {

bool isMoveKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Left
        || key == Qt::Key_Right;
}

// The cell the key goes to (the current one where there is no room), or nothing when the key
// may not move at all.
std::optional<QModelIndex> targetOf(int key, const QAbstractItemView* grid, const GridEditLimits& limits)
{
    const QModelIndex at = grid->currentIndex();
    const QAbstractItemModel* model = grid->model();
    if (!at.isValid() || !model)
        return std::nullopt;
    const int row = at.row();
    const int column = at.column();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down: {
        const bool last = row >= model->rowCount() - 1;
        const bool up = last || model->index(row + 1, limits.keyColumn).data().toString().trimmed().isEmpty();
        return model->index(up ? std::max(row - 1, 0) : row + 1, column);
    }
    case Qt::Key_Up:
        if (row <= 0)
            return std::nullopt;
        return model->index(row - 1, column);
    case Qt::Key_Left:
        if (column <= limits.firstColumn)
            return std::nullopt;
        return model->index(row, column - 1);
    case Qt::Key_Right:
        if (column >= limits.lastColumn)
            return std::nullopt;
        return model->index(row, column + 1);
    default:
        return std::nullopt;
    }
}

// The editor's text into the cell, the focus to the grid.
void writeBack(QAbstractItemView* grid, QWidget* editor)
{
    if (editor) {
        if (QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(grid->currentIndex())) {
            Q_EMIT delegate->commitData(editor);
            Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    grid->setFocus();
}

bool editMove(int key, QAbstractItemView* grid, const GridEditLimits& limits, QWidget* editor, const GridEditHooks* hooks)
{
    const std::optional<QModelIndex> target = targetOf(key, grid, limits);
    if (!target)
        return false;
    const QPersistentModelIndex to(*target);
    if (hooks && hooks->writing && !hooks->writing(editor, key))
        return true;
    writeBack(grid, editor);
    if (hooks && hooks->written && !hooks->written())
        return true;
    if (to.isValid())
        grid->setCurrentIndex(to);
    if (hooks && hooks->moved)
        hooks->moved(key);
    return true;
}

// Watches the grid and the editors of its cells.
class GridEditKeys : public QObject {
public:
    GridEditKeys(QAbstractItemView* grid, GridEditHooks hooks)
        : QObject(grid)
        , m_grid(grid)
        , m_hooks(std::move(hooks))
    {
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_grid->viewport()) {
            // A cell editor is a child of the viewport: its keys are watched too.
            if (event->type() == QEvent::ChildAdded)
                static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
            return false;
        }
        // Ahead of the delegate's own watch, which would end the edit on Enter by itself.
        if (event->type() == QEvent::Polish && watched != m_grid) {
            watched->installEventFilter(this);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (!isMoveKey(key))
            return false;
        const GridEditLimits limits = m_hooks.limits ? m_hooks.limits() : GridEditLimits{};
        if (watched == m_grid) {
            editMove(key, m_grid, limits, nullptr, &m_hooks);
            return true;
        }
        auto* editor = qobject_cast<QWidget*>(watched);
        if (!editor || m_grid->indexWidget(m_grid->currentIndex()) != editor)
            return false;
        return editMove(key, m_grid, limits, editor, &m_hooks);
    }

private:
    QAbstractItemView* m_grid;
    GridEditHooks m_hooks;
};

} // namespace

bool Grid_Edit_Move(int key, QAbstractItemView* grid, const GridEditLimits& limits, QWidget* editor)
{
    return editMove(key, grid, limits, editor, nullptr);
}

void Use_Grid_Edit_Move(QAbstractItemView* grid, GridEditHooks hooks)
{
    new GridEditKeys(grid, std::move(hooks));
}

} // namespace zorv
