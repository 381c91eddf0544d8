#include "ui/grideditmove.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace zorv;

namespace {

// Three employees (names in column 1) and one blank row after them; columns 2 and 3 are typed.
class GridEditMoveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.setRowCount(4);
        grid.setColumnCount(5);
        const char* names[] = {"Asha", "Ravi", "Uma", ""};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                grid.setItem(r, c, new QTableWidgetItem(c == 1 ? QString::fromLatin1(names[r]) : QString()));
        grid.show();
    }

    std::pair<int, int> at() const { return {grid.currentRow(), grid.currentColumn()}; }

    static bool press(QWidget* w, int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
        return e.isAccepted();
    }

    // Opens the editor of the cell and types the text into it.
    QLineEdit* typeInto(int row, int column, const QString& text)
    {
        grid.setCurrentCell(row, column);
        grid.editItem(grid.item(row, column));
        auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(grid.currentIndex()));
        if (editor)
            editor->setText(text);
        return editor;
    }

    QTableWidget grid;
    const GridEditLimits limits{2, 3, 1};
};

TEST_F(GridEditMoveTest, EachKeyMovesWithinTheEditableCellsOrNot)
{
    const struct {
        std::pair<int, int> from;
        int key;
        std::pair<int, int> to;
        bool acted;
    } cases[] = {
        {{0, 2}, Qt::Key_Return, {1, 2}, true},  {{0, 2}, Qt::Key_Enter, {1, 2}, true},
        {{0, 2}, Qt::Key_Down, {1, 2}, true},    {{1, 3}, Qt::Key_Return, {2, 3}, true},
        // the next row's name is blank: up
        {{2, 2}, Qt::Key_Return, {1, 2}, true},  {{2, 2}, Qt::Key_Down, {1, 2}, true},
        // the grid's last row: up
        {{3, 2}, Qt::Key_Return, {2, 2}, true},
        {{0, 2}, Qt::Key_Up, {0, 2}, false},     {{2, 3}, Qt::Key_Up, {1, 3}, true},
        {{1, 2}, Qt::Key_Left, {1, 2}, false},   {{1, 3}, Qt::Key_Left, {1, 2}, true},
        {{1, 3}, Qt::Key_Right, {1, 3}, false},  {{1, 2}, Qt::Key_Right, {1, 3}, true},
        {{1, 2}, Qt::Key_A, {1, 2}, false},      {{1, 2}, Qt::Key_Tab, {1, 2}, false},
    };
    for (const auto& c : cases) {
        grid.setCurrentCell(c.from.first, c.from.second);
        EXPECT_EQ(Grid_Edit_Move(c.key, &grid, limits), c.acted) << c.from.first << "," << c.from.second << " key " << c.key;
        EXPECT_EQ(at(), c.to) << c.from.first << "," << c.from.second << " key " << c.key;
    }
    // A grid of one row: Enter writes and stays.
    grid.setRowCount(1);
    grid.setCurrentCell(0, 2);
    EXPECT_TRUE(Grid_Edit_Move(Qt::Key_Return, &grid, limits));
    EXPECT_EQ(at(), std::pair(0, 2));
}

TEST_F(GridEditMoveTest, TheEditorsTextIsWrittenOnlyByAMove)
{
    Use_Grid_Edit_Move(&grid, {[this] { return limits; }, {}, {}, {}});
    // Enter: written, one row down, the edit over.
    QLineEdit* editor = typeInto(0, 2, QStringLiteral("7"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(press(editor, Qt::Key_Return));
    EXPECT_EQ(grid.item(0, 2)->text(), QStringLiteral("7"));
    EXPECT_EQ(at(), std::pair(1, 2));
    EXPECT_EQ(grid.indexWidget(grid.currentIndex()), nullptr);
    // Left in the first editable column and Up on the first row: the key stays the editor's,
    // nothing is written and the cell stays current.
    editor = typeInto(1, 2, QStringLiteral("8"));
    ASSERT_NE(editor, nullptr);
    press(editor, Qt::Key_Left);
    EXPECT_EQ(grid.item(1, 2)->text(), QString());
    EXPECT_EQ(at(), std::pair(1, 2));
    EXPECT_EQ(grid.indexWidget(grid.currentIndex()), editor);
    // Right: written, one column on.
    EXPECT_TRUE(press(editor, Qt::Key_Right));
    EXPECT_EQ(grid.item(1, 2)->text(), QStringLiteral("8"));
    EXPECT_EQ(at(), std::pair(1, 3));
    editor = typeInto(0, 3, QStringLiteral("9"));
    ASSERT_NE(editor, nullptr);
    press(editor, Qt::Key_Up);
    EXPECT_EQ(grid.item(0, 3)->text(), QString());
    EXPECT_EQ(at(), std::pair(0, 3));
    // Down on the last employee: written, one row up.
    editor = typeInto(2, 3, QStringLiteral("5"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(press(editor, Qt::Key_Down));
    EXPECT_EQ(grid.item(2, 3)->text(), QStringLiteral("5"));
    EXPECT_EQ(at(), std::pair(1, 3));
}

TEST_F(GridEditMoveTest, OnTheGridTheKeysKeepToTheEditableColumns)
{
    std::vector<int> moved;
    Use_Grid_Edit_Move(&grid, {[this] { return limits; }, {}, {}, [&](int key) { moved.push_back(key); }});
    grid.setCurrentCell(1, 2);
    EXPECT_TRUE(press(&grid, Qt::Key_Left));   // taken: the grid does not go to the name column
    EXPECT_EQ(at(), std::pair(1, 2));
    press(&grid, Qt::Key_Right);
    press(&grid, Qt::Key_Right);
    EXPECT_EQ(at(), std::pair(1, 3));
    press(&grid, Qt::Key_Return);
    EXPECT_EQ(at(), std::pair(2, 3));
    press(&grid, Qt::Key_Return);
    EXPECT_EQ(at(), std::pair(1, 3));
    EXPECT_EQ(moved, (std::vector<int>{Qt::Key_Right, Qt::Key_Return, Qt::Key_Return}));
}

TEST_F(GridEditMoveTest, AValueTheFormRefusesKeepsTheCursorOnItsCell)
{
    int writes = 0;
    Use_Grid_Edit_Move(&grid, {[this] { return limits; },
                               [&](QWidget*, int) {
                                   ++writes;
                                   return true;
                               },
                               [this] { return grid.item(grid.currentRow(), grid.currentColumn())->text() != QLatin1String("x"); },
                               {}});
    QLineEdit* editor = typeInto(0, 2, QStringLiteral("x"));
    ASSERT_NE(editor, nullptr);
    press(editor, Qt::Key_Return);
    EXPECT_EQ(grid.item(0, 2)->text(), QStringLiteral("x"));
    EXPECT_EQ(at(), std::pair(0, 2));
    editor = typeInto(0, 2, QStringLiteral("4"));
    ASSERT_NE(editor, nullptr);
    press(editor, Qt::Key_Return);
    EXPECT_EQ(at(), std::pair(1, 2));
    EXPECT_EQ(writes, 2);
}

} // namespace
