#include "builder/older/earliercatalogue.h"
#include "builder/older/forms/frmrep_build.h"
#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookreader.h"
#include "tests/masters/mastersfixture.h"
#include "ui/lookups.h"
#include "ui/widgethelpers.h"

#include <QRadioButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace zorv;

namespace {

class EarlierBuilderFormTest : public test::MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        const qint64 location = db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES ('Main')"), {});
        for (const char* code : {"10", "9"})
            db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME, LOCATION) VALUES (?, ?, ?)"),
                        {QLatin1String(code), QStringLiteral("Name ") + QLatin1String(code), location}, QStringLiteral("EMP_ID"));
        publishLoginSession();
    }

    template <class T>
    T* child(frmRep_Build& f, const char* name)
    {
        T* w = f.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void pickEmpCode(frmRep_Build& f)
    {
        auto* areas = child<QListWidget>(f, "lvTable");
        areas->setCurrentRow(0); // "EMP MASTER"
        Q_EMIT areas->itemClicked(areas->item(0));
        auto* fields = child<QTreeWidget>(f, "lvField");
        ASSERT_EQ(fields->topLevelItemCount(), 37);
        fields->setCurrentItem(fields->topLevelItem(0));
        f.lvField_DblClick();
    }
};

// The field list follows the data-area list on a click and under the arrow keys only.
TEST_P(EarlierBuilderFormTest, TheArrowKeysRefillTheFieldListOtherKeysDoNot)
{
    frmRep_Build f;
    f.Form_Load_Event();
    auto* areas = child<QListWidget>(f, "lvTable");
    auto* fields = child<QTreeWidget>(f, "lvField");
    const std::pair<int, bool> keys[] = {{Qt::Key_Down, true},  {Qt::Key_Up, true},      {Qt::Key_Right, true},
                                         {Qt::Key_Left, true},  {Qt::Key_Home, false},   {Qt::Key_End, false},
                                         {Qt::Key_PageUp, false}, {Qt::Key_PageDown, false}};
    for (const auto& [key, refills] : keys) {
        areas->setCurrentRow(2); // "BANK MASTER"
        fields->clear();
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(type, key, Qt::NoModifier);
            QCoreApplication::sendEvent(areas, &e);
        }
        const int expected = refills ? int(builder::older::earlierAreaFields(areas->currentItem()->text()).size()) : 0;
        EXPECT_EQ(fields->topLevelItemCount(), expected) << key;
        if (refills) {
            EXPECT_GT(expected, 0) << key;
        }
    }
}

// Tab, and Enter with it, go through the builder in its order.
TEST_P(EarlierBuilderFormTest, TabAndEnterFollowTheBuildersOrder)
{
    frmRep_Build f;
    f.Form_Load_Event();
    auto* areas = child<QListWidget>(f, "lvTable");
    auto* fields = child<QTreeWidget>(f, "lvField");
    for (const auto& [area, caption] : {std::pair{"GRADE MASTER", "GRADE"}, std::pair{"LEAVE MASTER", "LEAVE_MONTH"}}) {
        QListWidgetItem* item = areas->findItems(QLatin1String(area), Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << area;
        areas->setCurrentItem(item);
        Q_EMIT areas->itemClicked(item);
        const auto found = fields->findItems(QLatin1String(caption), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << caption;
        fields->setCurrentItem(found.first());
        f.lvField_DblClick();
    }
    f.show();
    QApplication::setActiveWindow(&f);
    const std::pair<const char*, const char*> steps[] = {
        {"MNAME", "cmdNew"}, {"lvValue", "CSORT"}, {"cmbGrade", "cmdView"}, {"cmdClose", "cmbLeaveMonth"}};
    for (const auto& [from, to] : steps) {
        for (const int key : {int(Qt::Key_Tab), int(Qt::Key_Return)}) {
            auto* w = child<QWidget>(f, from);
            w->setFocus();
            QCoreApplication::processEvents();
            ASSERT_TRUE(w->hasFocus()) << from;
            QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
            QCoreApplication::processEvents();
            ASSERT_NE(QApplication::focusWidget(), nullptr) << from;
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(to)) << from << " " << key;
        }
    }
    f.hide();
}

// The lists keep their given sizes and widths, the conditions stand in their captioned frame in
// three columns, and the filter's frame opens at its own place and size, the builder scrolling
// down to it.
TEST_P(EarlierBuilderFormTest, ListsConditionsAndTheFilterFrameKeepTheirPlacesAndSizes)
{
    frmRep_Build f;
    f.Form_Load_Event();
    pickEmpCode(f);
    f.show();
    QCoreApplication::processEvents();

    // list, widths in twips from column 0 (0: hidden)
    const std::pair<const char*, std::vector<int>> lists[] = {
        {"lvUDF", {1000, 2300}}, {"lvField", {2300, 0, 0}}, {"lvValue", {2300, 0, 0}}};
    for (const auto& [name, twips] : lists) {
        auto* list = child<QTreeWidget>(f, name);
        EXPECT_FALSE(list->header()->stretchLastSection()) << name;
        for (int c = 0; c < int(twips.size()); ++c) {
            EXPECT_EQ(list->isColumnHidden(c), twips[size_t(c)] == 0) << name << " " << c;
            if (twips[size_t(c)] > 0) {
                EXPECT_EQ(list->columnWidth(c), px(twips[size_t(c)])) << name << " " << c;
            }
        }
    }
    for (const char* name : {"lvTable", "lvField", "lvValue"})
        EXPECT_EQ(child<QWidget>(f, name)->size(), QSize(px(2595), px(3255))) << name;

    auto* conditions = child<QGroupBox>(f, "vkFrame5");
    ASSERT_NE(conditions, nullptr);
    EXPECT_EQ(conditions->title(), QStringLiteral("Conditions"));
    auto at = [&](const char* name) { return child<QWidget>(f, name)->mapTo(conditions, QPoint(0, 0)); };
    const std::vector<std::vector<const char*>> columns = {
        {"frameEmp_code", "frameEmp_name", "frameEDPS"},
        {"frameLocation", "frameDepartment", "frameDesignation", "frameBank"},
        {"frameDOR", "frameSalMonth", "frameDate", "frameShift", "frameGrade"}};
    int left = -1;
    for (const auto& column : columns) {
        const QPoint top = at(column.front());
        EXPECT_GT(top.x(), left) << column.front();
        left = top.x();
        int y = -1;
        for (const char* name : column) {
            EXPECT_EQ(at(name).x(), top.x()) << name;
            EXPECT_GT(at(name).y(), y) << name;
            y = at(name).y();
        }
    }
    for (const auto& [first, beside] : {std::pair{"frameShift", "frameStatus"}, std::pair{"frameGrade", "frameLeaveMonth"}}) {
        EXPECT_EQ(at(beside).y(), at(first).y()) << beside;
        EXPECT_GT(at(beside).x(), at(first).x()) << beside;
    }

    auto* frame = child<QFrame>(f, "frameUDF");
    const QRect place(px(3495), px(7815), px(4560), px(4200));
    child<QCheckBox>(f, "CUDF_VALUE")->click();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->geometry(), place);
    child<QPushButton>(f, "cmdOK")->click();
    EXPECT_FALSE(frame->isVisible());
    frame->move(0, 0);
    child<QPushButton>(f, "cmdUDFView")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->geometry(), place);
    EXPECT_GE(frame->parentWidget()->height(), place.bottom() + 1);
    f.hide();
}

TEST_P(EarlierBuilderFormTest, EnterInTheSavedListLoadsTheDefinitionAndMovesOnInAFixedWindow)
{
    frmRep_Build f;
    f.Form_Load_Event();
    pickEmpCode(f);
    child<QLineEdit>(f, "MCODE")->setText(QStringLiteral("C1"));
    child<QLineEdit>(f, "MNAME")->setText(QStringLiteral("Codes"));
    f.cmdSave_Click();
    ASSERT_EQ(messages.last(), QStringLiteral("Record Saved."));
    ASSERT_EQ(child<QTreeWidget>(f, "lvValue")->topLevelItemCount(), 0);
    // A fixed border without minimise and maximise boxes.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(f.height(), 625);
    EXPECT_GE(f.width(), 835);
    f.show();
    QApplication::setActiveWindow(&f);
    auto* saved = child<QTreeWidget>(f, "lvUDF");
    ASSERT_EQ(saved->topLevelItemCount(), 1);
    saved->setCurrentItem(saved->topLevelItem(0));
    saved->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(saved->hasFocus());
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(saved, &e);
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QLineEdit>(f, "MCODE")->text(), QStringLiteral("C1"));
    EXPECT_FALSE(child<QLineEdit>(f, "MCODE")->isEnabled());
    EXPECT_EQ(child<QTreeWidget>(f, "lvValue")->topLevelItemCount(), 1);
    // The code box of a loaded definition is disabled: the focus goes on to the name.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("MNAME"));
    f.hide();
}

TEST_P(EarlierBuilderFormTest, TheConditionListsAreReadAgainUnderTheHourglass)
{
    frmRep_Build f;
    f.Form_Load_Event();
    QList<bool> busy;
    QObject::connect(child<QComboBox>(f, "cmbBank")->model(), &QAbstractItemModel::rowsInserted, &f, [&busy] {
        busy << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    });
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"Refresh Conditions", [&f] { f.cmdRefresh_Condition_Click(); }},
        {"Refresh All", [&f] { f.cmdRefresh_All_Click(); }},
        {"New", [&f] { f.cmdNew_Click(); }},
        {"Cancel", [&f] { f.cmdCancel_Click(); }},
    };
    for (const auto& [name, run] : commands) {
        busy.clear();
        run();
        EXPECT_FALSE(busy.isEmpty()) << name;
        EXPECT_FALSE(busy.contains(false)) << name;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << name;
    }
}

TEST_P(EarlierBuilderFormTest, PickViewSaveExportDelete)
{
    frmRep_Build f;
    f.Form_Load_Event();
    EXPECT_EQ(child<QListWidget>(f, "lvTable")->count(), 17); // no linked attendance module
    EXPECT_FALSE(child<QFrame>(f, "frameEmp_code")->isEnabled());
    pickEmpCode(f);
    auto* picked = child<QTreeWidget>(f, "lvValue");
    ASSERT_EQ(picked->topLevelItemCount(), 1);
    EXPECT_EQ(picked->topLevelItem(0)->text(0), QStringLiteral("EMP_CODE"));
    EXPECT_TRUE(child<QFrame>(f, "frameEmp_code")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(f, "CUDF_VALUE")->isEnabled());

    // The rows are listed under the hourglass, which is gone afterwards.
    QList<bool> busy;
    QObject::connect(child<QTableView>(f, "lvReport")->model(), &QAbstractItemModel::modelReset, &f, [&busy] {
        busy << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    });
    f.cmdView_Click();
    ASSERT_TRUE(f.resultShown()) << messages.last().toStdString();
    EXPECT_FALSE(busy.isEmpty());
    EXPECT_FALSE(busy.contains(false));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    auto* rows = child<QTableView>(f, "lvReport");
    ASSERT_EQ(rows->model()->rowCount(), 2);
    EXPECT_EQ(rows->model()->data(rows->model()->index(0, 1)).toString(), QStringLiteral("9"));
    EXPECT_EQ(rows->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("S.No"));

    // Export: asked first, then the workbook opened.
    messages.answer(true);
    f.cmdExportExcel_Click();
    EXPECT_EQ(questions().last(), QStringLiteral("Do You Really Want To Export The Data.?"));
    ASSERT_EQ(services.openedFiles().size(), 1);
    EXPECT_EQ(messages.last(), QStringLiteral("Do You Really Want To Export The Data.?"));
    const workbook::Workbook book = workbook::Workbook::open(services.openedFiles().first());
    EXPECT_EQ(book.sheets().front().text(1, 2), QStringLiteral("EMP_CODE"));
    EXPECT_EQ(book.sheets().front().text(3, 2), QStringLiteral("10"));
    // The progress bar under the list went row by row to its end; the pointer is back.
    auto* bar = child<QProgressBar>(f, "PBar1");
    EXPECT_TRUE(bar->isVisibleTo(&f));
    EXPECT_EQ(bar->maximum(), 2);
    EXPECT_EQ(bar->value(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A workbook that cannot be written (a file stands where the user's folder should be): the
    // failure's own description in a box without icon.
    const QString folder = paths::userOutputFolder(ctx().gUserName);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        QFile blocker(QDir::cleanPath(folder));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    messages.clear();
    messages.answer(true);
    f.cmdExportExcel_Click();
    QFile::remove(QDir::cleanPath(folder));
    EXPECT_EQ(services.openedFiles().size(), 1);
    ASSERT_EQ(messages.entries().size(), 2u) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Plain);
    EXPECT_FALSE(messages.last().trimmed().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    f.cmdClose2_Click();
    EXPECT_FALSE(f.resultShown());

    // Save, then load and delete: no question.
    child<QListWidget>(f, "lstEmp")->findItems(QStringLiteral("Name 9"), Qt::MatchExactly).value(0)->setSelected(true);
    child<QLineEdit>(f, "MCODE")->setText(QStringLiteral("C1"));
    child<QLineEdit>(f, "MNAME")->setText(QStringLiteral("Codes"));
    child<QLineEdit>(f, "MSEARCH")->setText(QStringLiteral("Co"));
    f.cmdSave_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("Record Saved."));
    EXPECT_TRUE(child<QLineEdit>(f, "MSEARCH")->text().isEmpty());
    auto* saved = child<QTreeWidget>(f, "lvUDF");
    ASSERT_EQ(saved->topLevelItemCount(), 1);
    EXPECT_EQ(picked->topLevelItemCount(), 0);
    saved->setCurrentItem(saved->topLevelItem(0));
    f.lvUDF_Click();
    EXPECT_EQ(picked->topLevelItemCount(), 1);
    EXPECT_FALSE(child<QLineEdit>(f, "MCODE")->isEnabled());
    // The pick-only box in the name frame shows the loaded names' text.
    auto* names = child<QComboBox>(f, "cmbEmp_Name");
    EXPECT_EQ(names->parentWidget(), child<QFrame>(f, "frameEmp_name"));
    EXPECT_TRUE(names->isVisibleTo(&f));
    EXPECT_EQ(names->currentText(), QStringLiteral("Name 9"));
    const int asked = int(questions().size());
    f.cmdDelete_Click();
    EXPECT_EQ(int(questions().size()), asked);
    EXPECT_EQ(messages.last(), QStringLiteral("Record deleted."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM REP_MST")), 0);
    EXPECT_EQ(saved->topLevelItemCount(), 0);
    // With nothing loaded and a code no definition has: "Record deleted." all the same.
    child<QLineEdit>(f, "MCODE")->setText(QStringLiteral("NONE"));
    messages.clear();
    f.cmdDelete_Click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Record deleted.")});
}

TEST_P(EarlierBuilderFormTest, ARefusedViewAndAnEmptyOneSayRecordNotFound)
{
    db().execute(QStringLiteral("INSERT INTO HOLLYDAY (HOLLYDAY_NAME, HOLLYDAY_DATE) VALUES ('Diwali', ?)"), {db::dateParam(QDate(2024, 11, 1))});
    frmRep_Build f;
    f.Form_Load_Event();
    pickEmpCode(f);
    // A sort on the first two fields with one field picked makes no statement.
    child<QCheckBox>(f, "CSORT")->setChecked(true);
    child<QRadioButton>(f, "OTwoField")->setChecked(true);
    f.cmdView_Click();
    ASSERT_FALSE(messages.entries().empty());
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Information);
    EXPECT_EQ(messages.last(), QStringLiteral("Record not found.\nPlease check the selection."));
    EXPECT_FALSE(f.resultShown());

    // A code no employee has: "Record not found."
    child<QRadioButton>(f, "OAll")->setChecked(true);
    auto* from = child<QComboBox>(f, "cmbEmp_Code1");
    from->setEditText(QStringLiteral("500"));
    child<QComboBox>(f, "cmbEmp_Code2")->setEditText(QStringLiteral("600"));
    f.cmdView_Click();
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Information);
    EXPECT_EQ(messages.last(), QStringLiteral("Record not found."));
    EXPECT_FALSE(f.resultShown());

    // The holidays with the employees: every employee with every holiday.
    from->setEditText(QString());
    child<QComboBox>(f, "cmbEmp_Code2")->setEditText(QString());
    auto* areas = child<QListWidget>(f, "lvTable");
    areas->setCurrentRow(4); // "HOLIDAY MASTER"
    Q_EMIT areas->itemClicked(areas->item(4));
    auto* fields = child<QTreeWidget>(f, "lvField");
    fields->setCurrentItem(fields->topLevelItem(0));
    f.lvField_DblClick();
    messages.clear();
    f.cmdView_Click();
    EXPECT_TRUE(messages.entries().empty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(f.resultShown());
}

TEST_P(EarlierBuilderFormTest, ViewingNeedsTheViewRight)
{
    logOnClerk(QStringLiteral("mnuReportBuilder"), true, true, true); // no view right
    frmRep_Build f;
    f.Form_Load_Event();
    pickEmpCode(f);
    f.cmdView_Click();
    EXPECT_FALSE(f.resultShown());
    EXPECT_EQ(messages.last(), QStringLiteral("You do not have the right to do this..."));

    db().execute(QStringLiteral("UPDATE USERPER SET PER_VIEW = 1"));
    f.cmdView_Click();
    EXPECT_TRUE(f.resultShown()) << messages.last().toStdString();
}

TEST_P(EarlierBuilderFormTest, TheUserDefinedFieldPickerBindsTheFieldAndReadsTheChoice)
{
    const qint64 zone = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME) VALUES ('Z', 'Zone')"), {});
    db().execute(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) SELECT EMP_ID, ?, 'O''Hara' FROM EMP WHERE EMP_CODE = '9'"),
                 {zone});
    LookupRequest asked;
    lookupDialogs().selectItems = [&](const LookupRequest& r, const LookupAsker&) {
        asked = r;
        return LookupResult{QStringLiteral("'O''Hara'"), {}};
    };
    frmRep_Build f;
    f.Form_Load_Event();
    pickEmpCode(f);
    auto* udf = child<QCheckBox>(f, "CUDF_VALUE");
    udf->click();
    EXPECT_TRUE(child<QFrame>(f, "frameUDF")->isVisible() || !f.isVisible());
    ASSERT_EQ(f.model().udfRows().size(), 1);
    // Seven columns, the last two (type and uniqueness) never filled.
    auto* grid = child<QTableWidget>(f, "vsUDF");
    ASSERT_EQ(grid->columnCount(), 7);
    EXPECT_EQ(grid->horizontalHeaderItem(5)->text(), QStringLiteral("TYPE"));
    EXPECT_EQ(grid->horizontalHeaderItem(6)->text(), QStringLiteral("UNIQUE"));
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("Zone"));
    EXPECT_TRUE(grid->item(0, 5) == nullptr || grid->item(0, 5)->text().isEmpty());
    f.pickUdfValues(0);
    EXPECT_TRUE(asked.condition.params.contains(QVariant(zone)));
    EXPECT_FALSE(asked.condition.sql.contains(QString::number(zone)));
    EXPECT_EQ(f.model().udfRows().first().values, QStringList{QStringLiteral("O'Hara")});
    f.cmdView_Click();
    ASSERT_TRUE(f.resultShown()) << messages.last().toStdString();
    auto* rows = child<QTableView>(f, "lvReport");
    ASSERT_EQ(rows->model()->rowCount(), 1);
    EXPECT_EQ(rows->model()->data(rows->model()->index(0, 1)).toString(), QStringLiteral("9"));

    // A cancelled pick empties the cell and switches the filter off.
    lookupDialogs().selectItems = [](const LookupRequest&, const LookupAsker&) { return LookupResult{}; };
    f.pickUdfValues(0);
    EXPECT_FALSE(udf->isChecked());
    f.cmdClose2_Click();
    f.cmdView_Click();
    EXPECT_EQ(rows->model()->rowCount(), 2);
}

// A pick in one end of a range fills the other end only while that is empty; a typed other end
// counts as filled, and a typed text elsewhere stays.
TEST_P(EarlierBuilderFormTest, ARangePickFillsOnlyAnEmptyOtherEnd)
{
    frmRep_Build f;
    f.Form_Load_Event();
    pickEmpCode(f);
    auto* from = child<QComboBox>(f, "cmbEmp_Code1");
    auto* to = child<QComboBox>(f, "cmbEmp_Code2");
    auto* grade = child<QComboBox>(f, "cmbGrade");
    const auto pick = [](QComboBox* box, const QString& text) {
        const int i = box->findText(text, Qt::MatchExactly);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        Q_EMIT box->activated(i);
    };
    pick(from, QStringLiteral("9"));
    EXPECT_EQ(to->currentText(), QStringLiteral("9"));
    pick(from, QStringLiteral("10"));
    EXPECT_EQ(to->currentText(), QStringLiteral("9"));

    from->setEditText(QString());
    to->setEditText(QStringLiteral("7"));
    grade->setEditText(QStringLiteral("G1"));
    pick(from, QStringLiteral("10"));
    EXPECT_EQ(from->currentText(), QStringLiteral("10"));
    EXPECT_EQ(to->currentText(), QStringLiteral("7"));
    EXPECT_EQ(grade->currentText(), QStringLiteral("G1"));
}

// Refresh Conditions (also within Refresh All, New and Cancel) and View Report show the hourglass while they read; the view's columns are
// 1000 twips wide but the last picked field's; the filter grid has its seven columns.
TEST_P(EarlierBuilderFormTest, RefreshAndViewShowTheHourglassAndTheViewsColumnWidths)
{
    frmRep_Build f;
    f.Form_Load_Event();
    QList<bool> busy;
    const auto note = [&busy] {
        busy << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    };
    QObject::connect(child<QComboBox>(f, "cmbLeaveMonth")->model(), &QAbstractItemModel::rowsInserted, &f, note);
    f.cmdRefresh_Condition_Click();
    // Nothing is chosen after a refresh: the pick-only boxes show blank, the leave month its
    // blank first entry.
    for (const char* name : {"cmbEmp_Name", "cmbLocation", "cmbEDPS", "cmbLeaveMonth"}) {
        auto* box = child<QComboBox>(f, name);
        EXPECT_TRUE(box->currentText().isEmpty()) << name;
        EXPECT_EQ(box->currentIndex(), name == std::string("cmbLeaveMonth") ? 0 : -1) << name;
    }
    EXPECT_GT(child<QComboBox>(f, "cmbEmp_Name")->count(), 0);
    ASSERT_FALSE(busy.isEmpty());
    EXPECT_FALSE(busy.contains(false));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Refresh All, New and Cancel read the conditions again, under the hourglass too.
    for (void (frmRep_Build::*command)() : {&frmRep_Build::cmdRefresh_All_Click, &frmRep_Build::cmdNew_Click, &frmRep_Build::cmdCancel_Click}) {
        busy.clear();
        (f.*command)();
        ASSERT_FALSE(busy.isEmpty());
        EXPECT_FALSE(busy.contains(false));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    pickEmpCode(f);
    auto* fields = child<QTreeWidget>(f, "lvField");
    fields->setCurrentItem(fields->topLevelItem(1)); // EMP_NAME
    f.lvField_DblClick();
    auto* rows = child<QTableView>(f, "lvReport");
    busy.clear();
    QObject::connect(rows->model(), &QAbstractItemModel::modelReset, &f, note);
    f.cmdView_Click();
    ASSERT_TRUE(f.resultShown()) << messages.last().toStdString();
    ASSERT_FALSE(busy.isEmpty());
    EXPECT_FALSE(busy.contains(false));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(rows->model()->columnCount(), 3);
    EXPECT_EQ(rows->columnWidth(0), px(1000));
    EXPECT_EQ(rows->columnWidth(1), px(1000));
    EXPECT_EQ(rows->columnWidth(2), rows->horizontalHeader()->defaultSectionSize());

    auto* grid = child<QTableWidget>(f, "vsUDF");
    QStringList headings;
    for (int c = 0; c < grid->columnCount(); ++c)
        headings << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings, (QStringList{QStringLiteral("SrNo."), QStringLiteral("UDF_ID"), QStringLiteral("UDF Code"), QStringLiteral("UDF Name"),
                                     QStringLiteral("UDF Value"), QStringLiteral("TYPE"), QStringLiteral("UNIQUE")}));
    // The field's id stands in a column of its own, in sight.
    EXPECT_FALSE(grid->isColumnHidden(1));
}

ZORV_INSTANTIATE_BACKENDS(EarlierBuilderFormTest);

} // namespace
