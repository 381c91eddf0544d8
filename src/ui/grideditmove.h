#pragma once
#include <functional>

class QAbstractItemView;
class QWidget;

// The keys of the entry grids: every grid that is typed into cell by cell moves the same way.
namespace zorv {

// The editable columns of an entry grid and its key column: a blank cell of the key column in
// the next row (the rows after the last entry) turns a move down into a move up.
struct GridEditLimits {
    int firstColumn = 0;
    int lastColumn = 0;
    int keyColumn = 0;
};

// One key of an entry grid, pressed on the grid or in the editor of its current cell (`editor`,
// null when none is open):
// - Enter and Down write the cell, then move one row down, or one row up when the row is the
//   grid's last or the next row's key cell is blank;
// - Up writes the cell and moves one row up, except from the first row;
// - Left and Right write the cell and move one column, except at the first or the last editable
//   column.
// Writing means the editor's text goes into the cell and the grid takes the focus. Where the key
// may not move, nothing is written. True when the key wrote (and moved, where there was room);
// false for a key that may not move and for every other key.
bool Grid_Edit_Move(int key, QAbstractItemView* grid, const GridEditLimits& limits, QWidget* editor = nullptr);

// What a form adds around the moves of its grid.
struct GridEditHooks {
    // The limits at the moment of the key (the columns may follow the grid's heads).
    std::function<GridEditLimits()> limits;
    // Before the cell is written, with the open editor (null when none) and the key: false
    // leaves the key without effect, the editor open and the cursor where it is.
    std::function<bool(QWidget* editor, int key)> writing;
    // After it is written: false keeps the cursor on the cell (the form refused the value).
    std::function<bool()> written;
    // After the move, with the key.
    std::function<void(int key)> moved;
};

// Gives the grid these moves for the keys pressed on it and in its cell editors. On the grid
// itself the five keys never leave the editable columns; in an editor a key that may not move
// stays the editor's (Left and Right then move within the text).
void Use_Grid_Edit_Move(QAbstractItemView* grid, GridEditHooks hooks);

} // namespace zorv
