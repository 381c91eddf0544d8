// Across the forms whose keyboard moves on with Enter: a focused button takes Enter as Tab and is
// not pressed, and a list gives the focus on to the next control. And the grids whose screens give
// their widths keep them whatever their texts.
#include "app/programforms.h"
#include "masters/forms/pagedmasterform.h"
#include "tests/masters/mastersfixture.h"
#include "tests/support/entermoves.h"
#include "tests/support/gridheadings.h"
#include "ui/formregistry.h"
#include "ui/menuform.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>

using namespace zorv;

namespace {

void settleEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

MenuForm* shownForm(const char* name)
{
    MenuForm* form = FormRegistry::create(QLatin1String(name));
    if (!form)
        return nullptr;
    form->resize(1300, 700);
    form->show();
    QApplication::setActiveWindow(form);
    settleEvents();
    return form;
}

bool takesTab(const QWidget* w, const QWidget* form)
{
    return w->isVisibleTo(form) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->objectName().startsWith(QLatin1String("qt_"));
}

class FormKeys : public test::MastersTest {};

TEST_P(FormKeys, EnterOnAButtonOrAListMovesOnAndPressesNothing)
{
    FormRegistry::clear();
    registerProgramForms();
    const struct {
        const char* form;
        bool lists;   // the form's lists move on too (else their grids keep Enter for their lines)
    } forms[] = {{"LEAVEMSTF", true}, {"ESIDF", true}, {"LOANMSTF", true}, {"LOANTRANF", true}, {"COMMF", true},
                 {"PFOPNF", true},    {"INTF", true},  {"DECLF", true},    {"INCRF", false}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        QPointer<MenuForm> form = shownForm(f.form);
        ASSERT_TRUE(form);
        int buttons = 0;
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
            if (!takesTab(b, form))
                continue;
            SCOPED_TRACE(b->objectName().toStdString());
            ++buttons;
            int pressed = 0;
            const auto counting = QObject::connect(b, &QAbstractButton::clicked, [&pressed] { ++pressed; });
            test::expectEnterMovesOnAsTab(form, b);
            ASSERT_TRUE(form);
            QObject::disconnect(counting);
            EXPECT_EQ(pressed, 0);
            EXPECT_TRUE(form->isVisible());
        }
        EXPECT_GT(buttons, 2);
        if (f.lists) {
            int lists = 0;
            for (QAbstractItemView* list : form->findChildren<QAbstractItemView*>()) {
                if (!takesTab(list, form) || qobject_cast<QHeaderView*>(list))
                    continue;
                SCOPED_TRACE(list->objectName().toStdString());
                ++lists;
                list->setFocus();
                settleEvents();
                ASSERT_TRUE(list->hasFocus());
                QWidget* next = list->nextInFocusChain();
                while (next != list && !takesTab(next, form))
                    next = next->nextInFocusChain();
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(list, &enter);
                settleEvents();
                EXPECT_EQ(QApplication::focusWidget(), next);
            }
            EXPECT_EQ(lists, 1);
        }
        delete form.data();
    }
    FormRegistry::clear();
}

// Grids laid out in twips (15 to a pixel, 0 hidden) or in percents of their width: a column keeps
// its width however long its texts, only widened where one word of its heading needs it.
TEST_P(FormKeys, GridsKeepTheWidthsTheirScreensGive)
{
    FormRegistry::clear();
    registerProgramForms();
    const struct {
        const char* form;
        const char* grid;
        std::vector<int> twips, shares;
    } grids[] = {{"INTF", "datagrid1", {500, 3000, 1900, 3000, 1650, 1820, 0, 0}, {}},
                 {"INCRF", "AREAR_GRID", {400, 3700, 1500, 1500, 0}, {}},
                 {"INCRF", "GRID_12BA", {400, 4000, 1330, 1330, 1330, 0}, {}},
                 {"DECLF", "SSFLEXGRID1", {}, {0, 36, 20, 20, 20}}};
    for (const auto& g : grids) {
        SCOPED_TRACE(std::string(g.form) + " " + g.grid);
        QPointer<MenuForm> form = shownForm(g.form);
        ASSERT_TRUE(form);
        auto* grid = form->findChild<QTableView*>(QLatin1String(g.grid));
        ASSERT_TRUE(grid);
        const std::vector<int>& given = g.twips.empty() ? g.shares : g.twips;
        ASSERT_EQ(grid->model()->columnCount(), int(given.size()));
        if (auto* table = qobject_cast<QTableWidget*>(grid)) {
            // A text far longer than any column, in every column of the first line.
            table->setRowCount(std::max(table->rowCount(), 1));
            for (int c = 0; c < table->columnCount(); ++c)
                table->setItem(0, c, new QTableWidgetItem(QStringLiteral("a text that runs far beyond the width of any column of the grid")));
        }
        settleEvents();
        const int width = grid->viewport()->width();
        for (int c = 0; c < int(given.size()); ++c) {
            const int w = given[std::size_t(c)];
            EXPECT_EQ(grid->isColumnHidden(c), w == 0) << c;
            if (w == 0)
                continue;
            if (!g.twips.empty())
                EXPECT_EQ(grid->columnWidth(c), std::max(w / 15, test::headingWord(grid, c))) << c;
            else
                EXPECT_EQ(grid->columnWidth(c), std::max(width * w / 100, grid->horizontalHeader()->sectionSizeHint(c))) << c;
        }
        delete form.data();
    }
    FormRegistry::clear();
}

// A panel that its screen places and sizes in twips stands there over the list when it is shown
// (an entry panel may grow to what its pages need, never shrink).
TEST_P(FormKeys, PanelsStandWhereTheirScreensPlaceThem)
{
    FormRegistry::clear();
    registerProgramForms();
    {
        QPointer<MenuForm> form = shownForm("LOANMSTF");
        ASSERT_TRUE(form);
        auto* paged = dynamic_cast<Paged_Master_Form*>(form.data());
        ASSERT_TRUE(paged);
        paged->Form_Load_Event();
        paged->Resize_Flex_Grid();
        paged->New_Item();
        settleEvents();
        const QWidget* panel = paged->SSTab1;
        ASSERT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->pos(), QPoint(2640 / 15, 2040 / 15));
        EXPECT_GE(panel->width(), 6885 / 15);
        EXPECT_GE(panel->height(), 4095 / 15);
        delete form.data();
    }
    {
        QPointer<MenuForm> form = shownForm("INTF");
        ASSERT_TRUE(form);
        auto* panel = form->findChild<QWidget*>(QStringLiteral("FPROCESSSALARY"));
        ASSERT_TRUE(panel);
        EXPECT_FALSE(panel->isVisible());
        form->findChild<QAbstractButton*>(QStringLiteral("Command1"))->click();
        settleEvents();
        ASSERT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->geometry(), QRect(1200 / 15, 2160 / 15, 8055 / 15, 3135 / 15));
        delete form.data();
    }
    FormRegistry::clear();
}

INSTANTIATE_TEST_SUITE_P(Backends, FormKeys, ::testing::Values(db::Backend::SQLite, db::Backend::PostgreSQL),
                         [](const auto& info) { return std::string(test::backendName(info.param)); });

} // namespace
