#include "tests/platform/paths/filemodes.h"
#include "platform/paths/paths.h"
#include "platform/workbook/markedcopy.h"
#include "platform/workbook/workbookreader.h"
#include "ziptools.h"

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::workbook;

namespace {

Cell text(const QString& t) { return Cell{CellKind::Text, t}; }
Cell number(double n) { return Cell{CellKind::Number, n}; }

} // namespace

// The copy holds every value of the sheet read; on the rows given, the cells named are red and the
// first characters of a text bold and underlined; every other cell keeps the plain font.
TEST(MarkedCopy, MarksTheNamedCellsOfTheRowsGivenAndCopiesTheRest)
{
    QTemporaryDir home;
    paths::setHome(home.path());
    Sheet s(QStringLiteral("Nominees"));
    s.setCell(1, 1, text(QStringLiteral("Code")));
    s.setCell(1, 2, text(QStringLiteral("Name")));
    s.setCell(2, 1, text(QStringLiteral("E001")));
    s.setCell(2, 2, text(QStringLiteral("Asha Rao")));
    s.setCell(2, 3, number(1500));
    s.setCell(3, 1, text(QStringLiteral("NOBODY-AT-ALL-HERE")));   // longer than ten characters
    s.setCell(3, 2, text(QStringLiteral("Nobody")));
    s.setCell(3, 3, number(2));
    s.setCell(3, 4, Cell{CellKind::Date, QDate(2024, 3, 1)});
    s.setCell(4, 1, number(77));                                  // a code typed as a number
    s.setCell(4, 5, Cell{CellKind::Error, QStringLiteral("#N/A")});
    s.setCell(5, 1, text(QStringLiteral("X9")));                  // shorter than ten characters

    const QString file = saveMarkedCopy(s, {3, 4, 5}, {{1, 10}, {2, 0}}, QStringLiteral("ravi k"), QStringLiteral("NOMINEE-IMPORT-"));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(file.startsWith(paths::userOutputFolder(QStringLiteral("ravi k")) + QStringLiteral("NOMINEE-IMPORT-"))) << file.toStdString();
    EXPECT_TRUE(file.endsWith(QStringLiteral(".xlsx")));
    EXPECT_EQ(test::fileMode(file) & 077, 0u);

    const Workbook book = Workbook::open(file);
    ASSERT_EQ(book.sheetCount(), 1);
    const Sheet& copy = book.sheets().front();
    EXPECT_EQ(copy.name(), QStringLiteral("Nominees"));
    EXPECT_EQ(copy.cellCount(), s.cellCount());
    for (const int row : s.rowNumbers())
        for (const int column : s.columnsOfRow(row))
            EXPECT_EQ(copy.text(row, column), s.text(row, column)) << row << "," << column;

    // The cell's own font: red on the marked cells; a text wholly within its first ten characters
    // is written bold and underlined as a whole.
    using F = test::CellFontRead;
    const F plain, red{QStringLiteral("FFFF0000")}, redBold{QStringLiteral("FFFF0000"), true, true};
    struct Expected {
        const char* address;
        F font;
    };
    for (const Expected& e : {Expected{"A1", plain}, {"B1", plain}, {"A2", plain}, {"B2", plain}, {"C2", plain}, {"A3", red}, {"B3", red},
                              {"C3", plain}, {"D3", plain}, {"A4", red}, {"B4", red}, {"E4", plain}, {"A5", redBold}}) {
        const F got = test::cellFont(file, 1, QLatin1String(e.address));
        EXPECT_EQ(got, e.font) << e.address << " " << got.color.toStdString() << " " << got.bold << got.underline;
    }

    using R = test::TextRunRead;
    EXPECT_EQ(test::sharedTextRuns(file, QStringLiteral("NOBODY-AT-ALL-HERE")),
              (std::vector<R>{{QStringLiteral("NOBODY-AT-"), true, true}, {QStringLiteral("ALL-HERE"), false, false}}));
    // Column B is red only; unmarked rows keep their plain text.
    EXPECT_EQ(test::sharedTextRuns(file, QStringLiteral("Nobody")), (std::vector<R>{{QStringLiteral("Nobody"), false, false}}));
    EXPECT_EQ(test::sharedTextRuns(file, QStringLiteral("E001")), (std::vector<R>{{QStringLiteral("E001"), false, false}}));

    // A second copy of the same moment does not replace the first.
    const QString again = saveMarkedCopy(s, {3}, {{1, 10}}, QStringLiteral("ravi k"), QStringLiteral("NOMINEE-IMPORT-"));
    EXPECT_NE(again, file);
    EXPECT_TRUE(QFileInfo::exists(file));
    paths::setHome(QString());
}
