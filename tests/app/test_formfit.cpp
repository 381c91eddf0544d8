// Every form of the program opens whole on a 1366 x 768 screen: each of its buttons, on every
// page of its tabs, lies inside the part of the main window's frame that can be seen (or of the
// screen, for a form shown as a window of its own); a window that has room shows no scroll bar,
// no column heading of a grid is cut and every list shows more than two rows.
#include "app/programforms.h"
#include "masters/forms/pagedmasterform.h"
#include "tests/support/gridheadings.h"
#include "core/forms/formopenings.h"
#include "core/forms/mainf.h"
#include "masters/forms/listeditformpair.h"
#include "tests/masters/mastersfixture.h"
#include "ui/formnames.h"
#include "ui/formfit.h"
#include "ui/formregistry.h"
#include "ui/menuform.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

using namespace zorv;

namespace {

// A 1366 x 768 screen less a task bar (40) and the main window's title bar (30).
constexpr int kWindowWidth = 1366;
constexpr int kWindowHeight = 768 - 40 - 30;

// The rectangle of `w` in the coordinates of `to`.
QRect rectIn(const QWidget* w, const QWidget* to)
{
    return QRect(w->mapTo(to, QPoint(0, 0)), w->size());
}

// What must be seen of a button: the button itself, or the scroll area that holds it (its
// content can be scrolled into sight).
const QWidget* visiblePart(const QAbstractButton* b, const QWidget* form)
{
    const QWidget* part = b;
    for (const QWidget* p = b->parentWidget(); p && p != form; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            part = p;
    return part;
}

// The buttons of the form's current pages that lie outside `seen` (viewport coordinates).
QStringList buttonsOutside(const QWidget* form, const QWidget* viewport, const QRect& seen)
{
    QStringList out;
    for (const QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(form) || b->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (qobject_cast<const QTabWidget*>(b->parentWidget()) || b->inherits("QTabBar")
            || (b->parentWidget() && b->parentWidget()->inherits("QTabBar")))
            continue;   // the scroll arrows of a tab strip
        const QWidget* part = visiblePart(b, form);
        if (part != b && !part->isVisibleTo(form))
            continue;
        const QRect r = rectIn(part, viewport);
        if (!seen.contains(r)) {
            const QString name = b->objectName().isEmpty() ? b->text() : b->objectName();
            out << QStringLiteral("%1 at (%2,%3 %4x%5)").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
    }
    return out;
}

// The captions of the form's current pages that have less width than their text needs.
QStringList cutCaptions(const QWidget* form)
{
    QStringList out;
    for (const QWidget* w : form->findChildren<QWidget*>()) {
        QString text;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            text = b->text();
        else if (const auto* l = qobject_cast<const QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull())
            text = l->text();
        if (text.trimmed().isEmpty() || !w->isVisibleTo(form))
            continue;
        // The text's own width and, for a check box or option, its mark beside it (the style's
        // preferred size also holds margins a narrow button can do without).
        const QString shown = QString(text).replace(QLatin1String("&&"), QLatin1String("+")).remove(QLatin1Char('&'));
        const int mark = qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ? 20 : 0;
        const int need = std::min(w->sizeHint().width(), w->fontMetrics().horizontalAdvance(shown) + mark);
        if (w->width() < need)
            out << QStringLiteral("caption \"%1\" cut (%2 of %3 px)").arg(text).arg(w->width()).arg(need);
    }
    return out;
}

// The scroll bars shown by the form's scrolling panels in a direction in which its window has
// room to spare: the window could have opened large enough to need none.
QStringList scrollBarsWithRoom(const QWidget* form, const QSize& window, const QSize& room)
{
    QStringList out;
    for (const QScrollArea* area : form->findChildren<QScrollArea*>()) {
        if (!area->isVisibleTo(form))
            continue;
        const QString name = area->objectName().isEmpty() ? QStringLiteral("scroll area") : area->objectName();
        if (area->horizontalScrollBar()->isVisibleTo(form) && window.width() < room.width())
            out << QStringLiteral("%1 scrolls across in a window %2 px wide of %3").arg(name).arg(window.width()).arg(room.width());
        if (area->verticalScrollBar()->isVisibleTo(form) && window.height() < room.height())
            out << QStringLiteral("%1 scrolls down in a window %2 px high of %3").arg(name).arg(window.height()).arg(room.height());
    }
    return out;
}

// The column headings of the form's grids that are narrower than their caption.
QStringList cutHeadings(const QWidget* form)
{
    QStringList out;
    for (const QTableView* grid : form->findChildren<QTableView*>()) {
        if (!grid->isVisibleTo(form) || !grid->model() || grid->horizontalHeader()->isHidden())
            continue;
        const QHeaderView* header = grid->horizontalHeader();
        const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
            if (header->defaultAlignment() & Qt::TextWordWrap) {
                // A wrapping heading is whole when each of its words fits the column and its lines
                // fit the heading row.
                const QFontMetrics fm = header->fontMetrics();
                int word = 0;
                for (const QString& w : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    word = std::max(word, fm.horizontalAdvance(w) + margin);
                word = std::min(word, header->sectionSizeHint(c));
                const int lines = fm.boundingRect(QRect(0, 0, std::max(1, header->sectionSize(c) - margin), 10000), Qt::TextWordWrap, caption).height();
                if (header->sectionSize(c) < word || header->height() < lines + margin)
                    out << QStringLiteral("heading \"%1\" of %2 cut (%3x%4 of %5x%6 px)").arg(caption, grid->objectName())
                               .arg(header->sectionSize(c)).arg(header->height()).arg(word).arg(lines + margin);
                continue;
            }
            const int need = std::min(header->fontMetrics().horizontalAdvance(caption) + margin, header->sectionSizeHint(c));
            if (!caption.isEmpty() && header->sectionSize(c) < need)
                out << QStringLiteral("heading \"%1\" of %2 cut (%3 of %4 px)").arg(caption, grid->objectName()).arg(header->sectionSize(c)).arg(need);
        }
    }
    return out;
}

// The lists and grids of the form that show two rows or fewer.
QStringList shortLists(const QWidget* form)
{
    QStringList out;
    for (const QAbstractItemView* view : form->findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(form) || view->inherits("QComboBoxListView") || qobject_cast<const QHeaderView*>(view))
            continue;
        const auto* grid = qobject_cast<const QTableView*>(view);
        const int row = grid ? grid->verticalHeader()->defaultSectionSize() : view->fontMetrics().height() + 4;
        if (view->viewport()->height() < 3 * row)
            out << QStringLiteral("%1 shows %2 px, less than three rows of %3").arg(view->objectName()).arg(view->viewport()->height()).arg(row);
    }
    return out;
}

// What the operator sees amiss in a window of `window` size given `room`: scroll bars in spite
// of room, cut headings, lists of two rows.
QStringList whatLooksWrong(QWidget* form, const QSize& window, const QSize& room)
{
    return scrollBarsWithRoom(form, window, room) + cutHeadings(form) + shortLists(form);
}

// A new instance of the form; nullptr, with the fault noted, when it does not open.
MenuForm* makeForm(const QString& name, QStringList& faults)
{
    try {
        if (MenuForm* form = FormRegistry::create(name))
            return form;
        faults << name + QStringLiteral(": no form made");
    } catch (const std::exception& e) {
        faults << name + QStringLiteral(": does not open: ") + QString::fromUtf8(e.what());
    }
    return nullptr;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// What does not fit of a window whose part `seen` (in `viewport` coordinates) can be seen: its
// layout squeezed below the room it needs (controls over each other), or buttons out of sight,
// on every page of its tabs.
QStringList whatDoesNotFit(QWidget* form, const QWidget* viewport, const QRect& seen)
{
    QStringList outside;
    const QSize has = (seen & rectIn(form, viewport)).size();
    const auto squeezed = [&](const QString& what) {
        const QSize need = form->minimumSizeHint();
        if (need.width() > has.width() || need.height() > has.height())
            outside << QStringLiteral("%1needs %2x%3, shows %4x%5").arg(what).arg(need.width()).arg(need.height()).arg(has.width()).arg(has.height());
    };
    squeezed(QString());
    outside << buttonsOutside(form, viewport, seen);
    outside << cutCaptions(form);
    for (QTabWidget* tabs : form->findChildren<QTabWidget*>()) {
        const int keep = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == keep || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            settle();
            squeezed(QStringLiteral("page \"%1\" ").arg(tabs->tabText(i)));
            for (const QString& b : buttonsOutside(form, viewport, seen) + cutCaptions(form))
                if (!outside.contains(b))
                    outside << b;
        }
        tabs->setCurrentIndex(keep);
    }
    return outside;
}

class FormsFit : public test::MastersTest {};

TEST_P(FormsFit, EveryFormOpensWithItsButtonsInSightAt1366By768)
{
    FormRegistry::clear();
    registerProgramForms();
    const QStringList names = registeredFormNames();
    ASSERT_GT(names.size(), 50);

    MAINF window;
    window.resize(kWindowWidth, kWindowHeight);
    window.show();
    settle();
    QWidget* viewport = window.mdiArea()->viewport();
    ASSERT_LE(viewport->height(), kWindowHeight);

    QStringList faults;
    for (const QString& name : names) {
        QPointer<MenuForm> form = makeForm(name, faults);
        if (!form)
            continue;
        // As the main window opens a form in its frame: at its preferred size within the room.
        QMdiSubWindow* sub = window.mdiArea()->addSubWindow(form);
        form->show();
        sub->show();
        const QSize size = sub->sizeHint().expandedTo(sub->minimumSizeHint()).boundedTo(viewport->size());
        sub->resize(size);
        sub->move(0, 0);
        settle();

        const QRect seen = viewport->rect() & rectIn(sub, viewport);
        QStringList outside = whatDoesNotFit(form, viewport, seen);
        outside << whatLooksWrong(form, sub->size(), viewport->size());
        // ZORV_FORMFIT_SHOTS=<folder> keeps a picture of each form as it opened, to look at.
        if (qEnvironmentVariableIsSet("ZORV_FORMFIT_SHOTS"))
            sub->grab().save(qEnvironmentVariable("ZORV_FORMFIT_SHOTS") + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!outside.isEmpty())
            faults << QStringLiteral("%1 (%2x%3 in %4x%5): %6")
                          .arg(name)
                          .arg(sub->width())
                          .arg(sub->height())
                          .arg(viewport->width())
                          .arg(viewport->height())
                          .arg(outside.join(QStringLiteral(", ")));
        // The edit window of a list form opens as a window of its own on the screen.
        if (auto* pair = dynamic_cast<List_Edit_Form_Pair*>(form.data())) {
            Master_Edit_Form* edit = nullptr;
            try {
                edit = pair->editForm();
            } catch (const std::exception& e) {
                faults << name + QStringLiteral(": its edit window does not open: ") + QString::fromUtf8(e.what());
            }
            if (edit) {
                edit->show();
                edit->resize(edit->sizeHint().expandedTo(edit->minimumSizeHint()).boundedTo(QSize(kWindowWidth, kWindowHeight)));
                settle();
                const QRect screen(QPoint(0, 0), QSize(kWindowWidth, kWindowHeight));
                const QStringList editOutside = whatDoesNotFit(edit, edit, edit->rect() & screen)
                                                + whatLooksWrong(edit, edit->size(), screen.size() + QSize(1, 1));
                if (!editOutside.isEmpty())
                    faults << QStringLiteral("%1 (%2x%3): %4").arg(edit->objectName()).arg(edit->width()).arg(edit->height())
                                  .arg(editOutside.join(QStringLiteral(", ")));
                if (qEnvironmentVariableIsSet("ZORV_FORMFIT_SHOTS"))
                    edit->grab().save(qEnvironmentVariable("ZORV_FORMFIT_SHOTS") + QLatin1Char('/') + edit->objectName() + QStringLiteral(".png"));
                edit->hide();
            }
        }
        window.mdiArea()->removeSubWindow(sub);
        delete sub;
        if (form)
            delete form.data();
        settle();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " form(s) that do not open whole:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
    FormRegistry::clear();
}

// The forms the menu shows as windows of their own open, at the size the main window gives them
// within a 1366 x 768 screen, whole, without scroll bars, with no cut heading and with lists of
// more than two rows.
TEST_P(FormsFit, EveryFormShownAsAWindowOfItsOwnOpensWholeAt1366By768)
{
    FormRegistry::clear();
    registerProgramForms();
    MAINF window;
    window.resize(kWindowWidth, kWindowHeight);
    window.show();
    settle();
    const QSize room(kWindowWidth, 768 - 40 - 30);   // the screen less a task bar and the window's title bar
    QStringList names;
    for (const FormOpening& o : formOpenings())
        if (o.order.split(QLatin1Char(' ')).contains(QLatin1String("Sm")) && !names.contains(o.form) && FormRegistry::hasForm(o.form))
            names << o.form;
    ASSERT_FALSE(names.isEmpty());
    ASSERT_TRUE(names.contains(QStringLiteral("COMPCONFGF")));
    ASSERT_TRUE(names.contains(QStringLiteral("MAILF")));

    QStringList faults;
    for (const QString& name : names) {
        QPointer<MenuForm> form = makeForm(name, faults);
        if (!form)
            continue;
        form->setParent(&window, Qt::Dialog);
        form->resize(security::ownWindowSize(form, room));
        form->show();
        settle();
        const QRect screen(QPoint(0, 0), room);
        QStringList wrong = whatDoesNotFit(form, form, form->rect() & screen);
        // A window of its own has the whole screen: it opens without scrolling at all (any
        // window is short of a room a pixel larger than the screen).
        wrong << whatLooksWrong(form, form->size(), room + QSize(1, 1));
        if (qEnvironmentVariableIsSet("ZORV_FORMFIT_SHOTS"))
            form->grab().save(qEnvironmentVariable("ZORV_FORMFIT_SHOTS") + QLatin1Char('/') + name + QStringLiteral("-window.png"));
        if (!wrong.isEmpty())
            faults << QStringLiteral("%1 (%2x%3): %4").arg(name).arg(form->width()).arg(form->height()).arg(wrong.join(QStringLiteral(", ")));
        delete form.data();
        settle();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " window(s) that do not open as they should:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
    FormRegistry::clear();
}

// The forms as the operator opens them: from their menu items in a company with its seeded
// masters, each form's own load having filled its lists (the states and ministries of the
// deductor's details, for one) before the window takes its size. The frame's forms are checked
// in the frame; a form shown as a window of its own is checked at the size it asks for within
// the screen, then closed.
TEST_P(FormsFit, EveryFormOpenedFromItsMenuOpensWholeWithItsListsFilled)
{
    FormRegistry::clear();
    registerProgramForms();
    QStringList faults;
    int opened = 0;
    {
        MAINF window;
        connectMainWindow(window);
        window.resize(kWindowWidth, kWindowHeight);
        window.show();
        settle();
        const QSize room(kWindowWidth, 768 - 40 - 30);
        QString item;
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (auto* form = qobject_cast<MenuForm*>(modal)) {
                ++opened;
                form->resize(form->sizeHint().expandedTo(form->minimumSizeHint()).boundedTo(room));
                settle();
                QStringList wrong = whatDoesNotFit(form, form, form->rect() & QRect(QPoint(0, 0), room));
                wrong << whatLooksWrong(form, form->size(), room + QSize(1, 1));
                if (!wrong.isEmpty())
                    faults << QStringLiteral("%1 from %2 (%3x%4): %5")
                                  .arg(form->objectName(), item)
                                  .arg(form->width())
                                  .arg(form->height())
                                  .arg(wrong.join(QStringLiteral(", ")));
            }
            modal->hide();
        });
        closer.start();
        for (const FormOpening& o : formOpenings()) {
            if (!FormRegistry::hasForm(o.form))
                continue;
            item = o.item;
            window.dispatch(o.item);
            settle();
            QWidget* viewport = window.mdiArea()->viewport();
            for (QMdiSubWindow* sub : window.mdiArea()->subWindowList()) {
                auto* form = qobject_cast<MenuForm*>(sub->widget());
                if (!form)
                    continue;
                ++opened;
                const QRect seen = viewport->rect() & rectIn(sub, viewport);
                QStringList wrong = whatDoesNotFit(form, viewport, seen);
                wrong << whatLooksWrong(form, sub->size(), viewport->size());
                if (!wrong.isEmpty())
                    faults << QStringLiteral("%1 from %2 (%3x%4): %5")
                                  .arg(form->objectName(), o.item)
                                  .arg(sub->width())
                                  .arg(sub->height())
                                  .arg(wrong.join(QStringLiteral(", ")));
                sub->close();
            }
            settle();
        }
    }
    EXPECT_GT(opened, 73);
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " form(s) opened from the menu that do not open whole:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
    FormRegistry::clear();
}

INSTANTIATE_TEST_SUITE_P(SQLite, FormsFit, ::testing::Values(db::Backend::SQLite),
                         [](const auto& info) { return std::string(test::backendName(info.param)); });

} // namespace

namespace {

// The paged lists whose screens give their widths keep them, however long a text, the id column
// hidden: twips at 15 a pixel (a column widened only for a word of its heading), or percents of
// the grid's width.
class PagedListWidths : public test::MastersTest {};

TEST_P(PagedListWidths, EachListKeepsItsGivenWidths)
{
    FormRegistry::clear();
    registerProgramForms();
    const struct {
        const char* form;
        std::vector<int> twips, shares;
    } lists[] = {{"LEAVEMSTF", {500, 3000, 2400, 2000, 1600, 800, 1600, 0}, {}},
                 {"ESIDF", {500, 1000, 2000, 2400, 6000, 0}, {}},
                 {"COMMF", {500, 3000, 1500, 2000, 1650, 1750, 1500, 0}, {}},
                 {"LOANMSTF", {}, {4, 96, 0}},
                 {"LOANTRANF", {}, {4, 40, 30, 16, 10, 0}}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.form);
        QStringList faults;
        QPointer<MenuForm> form = makeForm(QLatin1String(l.form), faults);
        ASSERT_TRUE(form) << faults.join(u'|').toStdString();
        auto* paged = dynamic_cast<Paged_Master_Form*>(form.data());
        ASSERT_TRUE(paged);
        form->resize(1300, 700);
        form->show();
        paged->Form_Load_Event();
        paged->Resize_Flex_Grid();
        settle();
        QTableWidget* grid = paged->datagrid1;
        const std::vector<int>& given = l.twips.empty() ? l.shares : l.twips;
        ASSERT_EQ(grid->columnCount(), int(given.size()));
        // A text far longer than any column, in every column of the first row.
        for (int c = 0; c < grid->columnCount() - 1; ++c)
            grid->setItem(0, c, new QTableWidgetItem(QStringLiteral("a text that runs far beyond the width of any column of the list")));
        paged->Fill_Grid(2);
        settle();
        const int width = grid->viewport()->width();
        for (int c = 0; c < grid->columnCount(); ++c) {
            const int g = given[std::size_t(c)];
            EXPECT_EQ(grid->isColumnHidden(c), g == 0) << c;
            if (g == 0)
                continue;
            if (!l.twips.empty())
                EXPECT_EQ(grid->columnWidth(c), std::max(g / 15, test::headingWord(grid, c))) << c;
            else
                EXPECT_EQ(grid->columnWidth(c), std::max(width * g / 100, grid->horizontalHeader()->sectionSizeHint(c))) << c;
        }
        delete form.data();
    }
    FormRegistry::clear();
}

INSTANTIATE_TEST_SUITE_P(Backends, PagedListWidths, ::testing::Values(db::Backend::SQLite, db::Backend::PostgreSQL),
                         [](const auto& info) { return std::string(test::backendName(info.param)); });

} // namespace
