/*
 * Opens each master screen that holds a list and compares its column widths with a table of
 * expected ones. The fixture first stores rows with very long texts, so a column sized by its
 * contents would differ from the table. Each entry names a form, how to open it, its grid and the
 * widths; the test shows the form, lets Qt lay it out, then checks hidden columns and widths one
 * by one. Percent widths depend on the viewport, so they can be worked out only after the layout.
 */
#include "tests/support/gridheadings.h"
#include "masters/forms/allmst1f.h"
#include "masters/forms/bankmaster.h"
#include "masters/forms/contrlf.h"
#include "masters/forms/gradef.h"
#include "masters/forms/hollyf.h"
#include "masters/forms/loc2f.h"
#include "masters/forms/lookupdialogs.h"
#include "masters/forms/olderlocationlist.h"
#include "masters/forms/shiftf.h"
#include "ui/lookups.h"
#include "ui/widgethelpers.h"
#include "tests/masters/mastersfixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

using namespace zorv;
using namespace zorv::test;

namespace {

// The lists of the master screens keep the column widths their screens give, whatever the texts
// they show: fixed twips (15 to a pixel) or percents of the grid's width, never narrower than the
// heading; a 0 hides the column.
class MasterWidthsTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        // A skip in the base SetUp ends only that function, so without this return the inserts
        // below would still run on a fixture that was not set up.
        if (IsSkipped())
            return;
        // Texts far longer than any column, so that a grid fitted to its contents shows it.
        const QString longName = QStringLiteral("A very long name ").repeated(12).trimmed();
        addListEntry(QStringLiteral("CITY"), longName, QStringLiteral("LONGCODE-LONGCODE-LONGCODE"));
        db().execute(QStringLiteral("INSERT INTO BANK (BANK_NAME, ADDRESS, BSR, PHONE) VALUES (?, ?, ?, ?)"),
                     {longName, longName, longName, longName});
        db().execute(QStringLiteral("INSERT INTO LOCATION (LOCATION, ADDRESS) VALUES (?, ?)"), {longName, longName});
        db().execute(QStringLiteral("INSERT INTO GRADE (GRADE) VALUES (?)"), {longName});
        db().execute(QStringLiteral("INSERT INTO SHIFT (SHIFT_NAME) VALUES (?)"), {longName});
    }
};

// One screen to check. The grid is looked up by its object name, and widths runs from column 0,
// with 0 standing for a hidden column.
struct Grid {
    const char* form;
    std::function<std::unique_ptr<QWidget>(const LookupAsker&)> open;
    const char* grid;
    std::vector<int> widths;   // twips, or percents when `percents`
    bool percents = false;
};

// For forms whose grid is laid out by a separate Resize_Flex_Grid call after loading.
template <class Form>
std::unique_ptr<QWidget> paged(const QString& list = {})
{
    auto form = std::make_unique<Form>();
    // The list name has to be set before the load, which reads the list. Being if constexpr, the
    // line is dropped for forms that have no MTABLE_NAME.
    if constexpr (std::is_same_v<Form, ALLMST1F>)
        form->MTABLE_NAME = list;
    form->Form_Load_Event();
    form->Resize_Flex_Grid();
    return form;
}

// For forms that need no resize call after the load.
template <class Form>
std::unique_ptr<QWidget> listed()
{
    auto form = std::make_unique<Form>();
    form->Form_Load_Event();
    return form;
}

TEST_P(MasterWidthsTest, ListsShowTheWidthsTheirScreensGive)
{
    const std::vector<Grid> grids = {
        {"ALLMST1F", [](const LookupAsker&) { return paged<ALLMST1F>(QStringLiteral("CITY")); }, "datagrid1",
         {500, 10400, 1000, 0}},
        {"HOLLYF", [](const LookupAsker&) { return paged<HOLLYF>(); }, "datagrid1", {500, 8000, 3400, 0}},
        {"SHIFTF", [](const LookupAsker&) { return paged<SHIFTF>(); }, "datagrid1",
         {500, 5400, 1500, 1500, 1500, 1500, 0}},
        {"GRADEF", [](const LookupAsker&) { return paged<GRADEF>(); }, "datagrid1", {4, 96, 0}, true},
        {"LOC1F", [](const LookupAsker&) { return paged<LOC1F>(); }, "DataGrid1", {500, 3250, 4100, 1900, 2100, 0}},
        {"CONTRLF", [](const LookupAsker&) { return listed<CONTRLF>(); }, "vsfControls", {450, 6000, 3600, 0, 0}},
        {"BANK1F", [](const LookupAsker&) { return listed<BANK1F>(); }, "vsfList", {0, 36, 20, 20, 20}, true},
        {"LOC2F", [](const LookupAsker&) { return listed<LOC2F>(); }, "vsfList", {0, 36, 20, 20, 20}, true},
        {"HELP1F",
         [](const LookupAsker& asker) {
             LookupRequest r;
             r.table = QStringLiteral("ALLMST");
             r.field = QStringLiteral("FIELD_NAME");
             r.caption = QStringLiteral("City");
             r.condition = {QStringLiteral(" AND TABLE_NAME = ?"), {QStringLiteral("CITY")}};
             return std::unique_ptr<QWidget>(new HELP1F(r, asker));
         },
         "DataGrid1", {5200}},
        {"HLPEMPF",
         [](const LookupAsker& asker) { return std::unique_ptr<QWidget>(new HLPEMPF(LookupRequest{}, asker)); },
         "DataGrid1", {2775, 1395, 1860, 3570, 0}},
    };
    // Declared outside the loop so that it outlives each form opened with it.
    const LookupAsker asker{&services, services.session(), nullptr};
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.form);
        std::unique_ptr<QWidget> form = g.open(asker);
        form->show();
        // Delivers the pending show and layout events, so that the viewport has its final width
        // when it is read below.
        QApplication::processEvents();
        auto* grid = form->findChild<QTableWidget*>(QLatin1String(g.grid));
        ASSERT_NE(grid, nullptr);
        // A grid may have more columns than the table lists; those beyond the list are not
        // checked.
        ASSERT_GE(grid->columnCount(), int(g.widths.size()));
        EXPECT_FALSE(grid->horizontalHeader()->stretchLastSection());
        // Percents are taken of this width, multiplied before dividing to stay in whole numbers:
        // 36 percent of 500 pixels is 500 * 36 / 100 = 180. A twip width such as 5400 comes to 360
        // pixels. In both cases a wider heading wins.
        const int room = grid->viewport()->width();
        for (int c = 0; c < int(g.widths.size()); ++c) {
            const int w = g.widths[std::size_t(c)];
            EXPECT_EQ(grid->isColumnHidden(c), w == 0) << "column " << c;
            if (w == 0)
                continue;
            // Never narrower than the heading.
            const int expected = g.percents ? std::max(room * w / 100, grid->horizontalHeader()->sectionSizeHint(c)) : std::max(px(w), test::headingWord(grid, c));
            EXPECT_EQ(grid->columnWidth(c), expected) << "column " << c;
        }
    }
}

ZORV_INSTANTIATE_BACKENDS(MasterWidthsTest);

} // namespace
