#include "builder/forms/frmrep_build2.h"
#include "platform/workbook/workbookreader.h"
#include "core/forms/formopenings.h"
#include "foundation/common/messages.h"
#include "platform/paths/paths.h"
#include "schema/seeds.h"
#include "tests/builder/builderfixture.h"
#include "tests/support/scriptedui.h"
#include "ui/formregistry.h"
#include "tests/support/entermoves.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

using namespace zorv;
using namespace zorv::builder;

namespace zorv::test {
namespace {

class ReportBuilderForm : public BuilderTest {
protected:
    void SetUp() override
    {
        BuilderTest::SetUp();
        if (IsSkipped())
            return;
        auto s = std::make_shared<Session>();
        s->payroll.db = db();
        s->payroll.companyCode = company().code();
        s->payroll.monthStart = month;
        s->payroll.monthEnd = month.addMonths(1).addDays(-1);
        s->payroll.userName = schema::adminUserName();
        s->payroll.userId = 1;
        ui.sessions().publish(s);
    }
    static void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(w, &e);
    }
    // Picks a field of a data area as the user does: the area, the field, Insert.
    static void pickField(frmRep_Build2& f, const char* area, const char* shown)
    {
        const auto areas = f.lvTable->findItems(QLatin1String(area), Qt::MatchExactly);
        ASSERT_EQ(areas.size(), 1) << area;
        f.lvTable->setCurrentItem(areas.first());
        Q_EMIT f.lvTable->itemClicked(areas.first());
        const auto fields = f.lvField->findItems(QLatin1String(shown), Qt::MatchExactly);
        ASSERT_EQ(fields.size(), 1) << shown;
        f.lvField->setCurrentItem(fields.first());
        press(f.lvField, Qt::Key_Insert);
    }
    ScriptedUiServices ui;
    MessageRecorder messages;
};

TEST_P(ReportBuilderForm, TheMenuItemOpensItWithItsRightsButtons)
{
    registerBuilderForms();
    EXPECT_TRUE(FormRegistry::hasForm(QStringLiteral("frmRep_Build2")));
    const FormOpening* o = formOpening(QStringLiteral("mnuReportBuilder"));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->form, QStringLiteral("frmRep_Build2"));
    EXPECT_EQ(o->rightsKey, QStringLiteral("mnuReportBuilder"));
    EXPECT_EQ(o->rightsButtons[0], QStringLiteral("cmdNew"));
    EXPECT_EQ(o->rightsButtons[1], QStringLiteral("cmdSave"));
    EXPECT_EQ(o->rightsButtons[2], QStringLiteral("cmdDelete"));
    frmRep_Build2 f;
    f.Form_Load_Event();
    EXPECT_EQ(f.lvTable->count(), 18); // no linked program: no ATTENDANCE
    f.Form_Load_Event();
    EXPECT_EQ(f.lvTable->count(), 18);
}

// Choosing the lower code completes the upper box; typing the upper code then replaces what was
// completed, whether the box is reached by the mouse or by Tab, instead of running "E002E005".
TEST_P(ReportBuilderForm, TypingTheUpperBoundReplacesTheCompletedOne)
{
    frmRep_Build2 f;
    f.Form_Load_Event();
    pickField(f, "EMP MASTER", "EMP_CODE");
    ASSERT_GT(f.cmbEmp_Code1->count(), 2);
    const QString lower = f.cmbEmp_Code1->itemText(1);
    for (const bool byMouse : {true, false}) {
        f.cmbEmp_Code2->setEditText(QString());
        f.cmbEmp_Code1->setCurrentIndex(1);
        Q_EMIT f.cmbEmp_Code1->activated(1);
        ASSERT_EQ(f.cmbEmp_Code2->currentText(), lower);
        QLineEdit* upper = f.cmbEmp_Code2->lineEdit();
        QFocusEvent focus(QEvent::FocusIn, byMouse ? Qt::MouseFocusReason : Qt::TabFocusReason);
        QCoreApplication::sendEvent(upper, &focus);
        if (byMouse) {
            upper->deselect(); // a click places the cursor at its end
            upper->end(false);
        }
        QCoreApplication::processEvents();
        for (const QChar c : QStringLiteral("E005")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(upper, &key);
        }
        EXPECT_EQ(f.cmbEmp_Code2->currentText(), QStringLiteral("E005")) << (byMouse ? "mouse" : "tab");
        // Once edited, the box is the operator's: it is no longer selected on focus.
        upper->deselect();
        QFocusEvent click(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(upper, &click);
        QCoreApplication::processEvents();
        EXPECT_FALSE(upper->hasSelectedText());
    }
}

TEST_P(ReportBuilderForm, PickConditionViewAndExport)
{
    frmRep_Build2 f;
    f.Form_Load_Event();
    pickField(f, "EMP MASTER", "EMP_CODE");
    EXPECT_EQ(f.lvField->count(), 40);
    EXPECT_EQ(f.lvValue->count(), 1);
    EXPECT_TRUE(f.findChild<QGroupBox*>(QStringLiteral("frameEmp_code"))->isEnabled());
    EXPECT_FALSE(f.findChild<QGroupBox*>(QStringLiteral("frameDepartment"))->isEnabled());
    press(f.lvField, Qt::Key_Insert); // the same shown name again: refused
    EXPECT_EQ(f.lvValue->count(), 1);
    // Codes compare as texts: from 10 to 2 takes 10 and 2, not 9.
    f.cmbEmp_Code1->setEditText(QStringLiteral("10"));
    f.cmbEmp_Code2->setEditText(QStringLiteral("2"));
    f.cmdView->click();
    ASSERT_TRUE(f.frameReport->isVisibleTo(&f)) << messages.last().toStdString();
    EXPECT_EQ(f.lvReport->model()->rowCount(), 2);
    // Each result column, "S.No" included, 1000 twips wide whatever it holds; no row headings.
    // The saved-report list: Code 1000 twips, Name 2300; the user-defined field grid's code,
    // name and value 1000, 2000 and 2000.
    auto* grid = f.findChild<QTableWidget*>(QStringLiteral("vsUDF"));
    const struct {
        int width;
        int twips;
    } widths[] = {{f.lvReport->columnWidth(0), 1000}, {f.lvReport->columnWidth(1), 1000},
                  {f.lvUDF->columnWidth(0), 1000},    {f.lvUDF->columnWidth(1), 2300},
                  {grid->columnWidth(2), 1000},       {grid->columnWidth(3), 2000},
                  {grid->columnWidth(4), 2000}};
    for (const auto& w : widths)
        EXPECT_EQ(w.width, w.twips / 15) << w.twips;
    // Seven columns, the id, type and unique ones hidden.
    ASSERT_EQ(grid->columnCount(), 7);
    QStringList headings;
    for (int c = 0; c < grid->columnCount(); ++c)
        headings << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings, (QStringList{QStringLiteral("SrNo."), QStringLiteral("UDF_ID"), QStringLiteral("UDF Code"), QStringLiteral("UDF Name"),
                                     QStringLiteral("UDF Value"), QStringLiteral("TYPE"), QStringLiteral("UNIQUE")}));
    for (int c : {1, 5, 6})
        EXPECT_TRUE(grid->isColumnHidden(c)) << c;
    EXPECT_FALSE(f.lvReport->verticalHeader()->isVisibleTo(&f));

    auto* close = f.findChild<QPushButton*>(QStringLiteral("cmdClose"));
    EXPECT_FALSE(close->isVisibleTo(&f));
    // Sorting by the first two of one picked field fails: the two lines, Close back, the rows
    // still shown (on screen, as the operator has it).
    f.show();
    f.OTwoField->setChecked(true);
    f.cmdView->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Record not found.\nPlease check the selection."));
    EXPECT_TRUE(close->isVisibleTo(&f));
    EXPECT_TRUE(f.frameReport->isVisibleTo(&f));
    f.hide();
    f.OAll->setChecked(true);

    f.cmbEmp_Code1->setEditText(QStringLiteral("Z"));
    f.cmbEmp_Code2->setEditText(QStringLiteral("Z"));
    f.cmdView->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Record not found."));
    // The rows of the last view are gone, its headings stay.
    EXPECT_EQ(f.lvReport->model()->rowCount(), 0);
    EXPECT_EQ(f.lvReport->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("EMP_CODE"));
    f.cmbEmp_Code1->setEditText(QStringLiteral("10"));
    f.cmbEmp_Code2->setEditText(QStringLiteral("2"));
    f.cmdView->click();
    ASSERT_EQ(f.lvReport->model()->rowCount(), 2);

    messages.answer(false);
    f.cmdExportExcel->click();
    EXPECT_TRUE(ui.openedFiles().isEmpty());
    messages.answer(true);
    messages.clear();
    f.cmdExportExcel->click();
    ASSERT_EQ(ui.openedFiles().size(), 1) << messages.last().toStdString();
    // The question alone: the opened workbook is the answer.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Do You Really Want To Export The Data.?")});
    // REP_BUILD_ with minutes, hour, day, month and year.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("REP_BUILD_\\d{12}\\.XLS$")).match(ui.openedFiles().first()).hasMatch())
        << ui.openedFiles().first().toStdString();
    // No name typed: the headings are the first row.
    EXPECT_EQ(workbook::Workbook::open(ui.openedFiles().first()).sheets().front().text(1, 1), QStringLiteral("S.No"));

    // A name typed and never saved titles the workbook, as the box holds it. The bar under the
    // list starts at 0 of the two rows and moves a step as each row is written.
    f.MNAME->setText(QStringLiteral(" Codes, unsaved"));
    QList<int> steps;
    const auto watch = QObject::connect(f.PBar1, &QProgressBar::valueChanged, [&steps](int v) { steps.append(v); });
    f.cmdExportExcel->click();
    QObject::disconnect(watch);
    ASSERT_EQ(ui.openedFiles().size(), 2) << messages.last().toStdString();
    EXPECT_EQ(steps, (QList<int>{0, 1, 2}));
    EXPECT_EQ(f.PBar1->maximum(), 2);
    EXPECT_TRUE(f.PBar1->isVisibleTo(&f));
    const workbook::Workbook book = workbook::Workbook::open(ui.openedFiles().last());
    const workbook::Sheet& sheet = book.sheets().front();
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral(" Codes, unsaved"));
    EXPECT_EQ(sheet.text(2, 1), QStringLiteral("S.No"));
    EXPECT_EQ(sheet.text(2, 2), QStringLiteral("EMP_CODE"));

    // A workbook that cannot be written (a file stands where the user's folder should be): the
    // failure's own description, alone, in a box without icon.
    const QString folder = paths::userOutputFolder(schema::adminUserName());
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(QDir::cleanPath(folder));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    messages.clear();
    f.cmdExportExcel->click();
    EXPECT_EQ(ui.openedFiles().size(), 2);
    ASSERT_EQ(messages.entries().size(), 2u) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Plain);
    EXPECT_FALSE(messages.last().trimmed().isEmpty());
}

// The main window opens a form in a frame no larger than its room (a main window of 1024 by
// 700 points leaves some 1020 by 600 for the form): the condition boxes keep the height their
// text needs there, and the conditions lie beside the saved reports, not under them.
// A range frame reads "<caption> [box] <= [box]".
TEST_P(ReportBuilderForm, RangeFramesShowTheirCaptionAndTheUpperBoundSign)
{
    frmRep_Build2 f;
    const struct {
        const char* frame;
        const char* caption;
    } cases[] = {{"frameEmp_code", "Emp Code >="}, {"frameDate", "Attend Date  >="}, {"frameSalMonth", "Sal Month >="},
                 {"frameDOR", "DOR >="}, {"frameDOJ", "DOJ >="}, {"frameDepartment", "Department   ="}};
    for (const auto& c : cases) {
        auto* frame = f.findChild<QGroupBox*>(QLatin1String(c.frame));
        ASSERT_TRUE(frame) << c.frame;
        EXPECT_EQ(frame->title(), QLatin1String(c.caption));
        QStringList labels;
        for (const QLabel* l : frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            labels << l->text();
        const bool range = QLatin1String(c.caption).endsWith(QLatin1String(">="));
        EXPECT_EQ(labels, range ? QStringList{QStringLiteral("<=")} : QStringList{}) << c.frame;
    }
}

TEST_P(ReportBuilderForm, ConditionBoxesKeepTheirHeightInTheRoomOfASmallScreen)
{
    QWidget room;
    room.resize(1024, 640);
    auto* f = new frmRep_Build2;
    f->setParent(&room);
    f->Form_Load_Event();
    f->resize(f->sizeHint().boundedTo(QSize(1020, 600)));
    room.show();
    f->show();
    QCoreApplication::processEvents();
    auto* conditions = f->findChild<QGroupBox*>(QStringLiteral("vkFrame5"));
    ASSERT_TRUE(conditions);
    int boxes = 0;
    for (QWidget* box : conditions->findChildren<QWidget*>()) {
        if (!qobject_cast<QComboBox*>(box) && !(qobject_cast<QLineEdit*>(box) && !qobject_cast<QComboBox*>(box->parentWidget())))
            continue;
        if (!box->isVisibleTo(f))
            continue;
        ++boxes;
        EXPECT_GE(box->height(), box->sizeHint().height()) << box->objectName().toStdString();
    }
    EXPECT_EQ(boxes, 19); // seventeen combo boxes (two pick-only above the lists) and the two joining dates
    auto* area = f->findChild<QScrollArea*>(QStringLiteral("conditionsArea"));
    auto* saved = f->findChild<QGroupBox*>(QStringLiteral("vkFrame1"));
    ASSERT_TRUE(area && saved);
    EXPECT_LT(area->mapTo(f, QPoint(area->width() - 1, 0)).x(), saved->mapTo(f, QPoint(0, 0)).x());
}

TEST_P(ReportBuilderForm, SaveLoadAndDeleteByTheCodeBox)
{
    frmRep_Build2 f;
    f.Form_Load_Event();
    pickField(f, "EMP MASTER", "EMP_CODE");
    pickField(f, "EMP MASTER", "EMP_NAME");
    f.lstEmp->findItems(QStringLiteral("Bina, R."), Qt::MatchExactly).first()->setSelected(true);
    f.MCODE->setText(QStringLiteral("N1"));
    f.MNAME->setText(QStringLiteral("Names"));
    f.cmdSave->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Record Saved."));
    EXPECT_EQ(f.lvValue->count(), 0);
    ASSERT_EQ(f.lvUDF->topLevelItemCount(), 1);

    f.lvUDF->setCurrentItem(f.lvUDF->topLevelItem(0));
    Q_EMIT f.lvUDF->itemClicked(f.lvUDF->topLevelItem(0), 0);
    EXPECT_EQ(f.lvValue->count(), 2);
    EXPECT_EQ(f.MCODE->text(), QStringLiteral("N1"));
    EXPECT_FALSE(f.MCODE->isEnabled());
    const auto bina = f.lstEmp->findItems(QStringLiteral("Bina, R."), Qt::MatchExactly);
    ASSERT_EQ(bina.size(), 1);
    EXPECT_TRUE(bina.first()->isSelected());
    // The pick-only box above the list shows the loaded name; the frame switched off blanks it.
    EXPECT_EQ(f.cmbEmp_Name->currentText(), QStringLiteral("Bina, R."));
    EXPECT_EQ(f.cmbEmp_Name->count(), f.lstEmp->count());
    for (int i = 0; i < 2; ++i) {
        f.lvValue->setCurrentRow(0);
        press(f.lvValue, Qt::Key_Delete);
    }
    EXPECT_EQ(f.cmbEmp_Name->currentIndex(), -1);
    EXPECT_TRUE(bina.first()->isSelected());

    // Delete asks nothing: the code box names what goes.
    messages.clear();
    f.cmdDelete->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Record deleted.")});
    EXPECT_EQ(count("SELECT COUNT(*) FROM REP_MST"), 0);
    EXPECT_EQ(f.lvUDF->topLevelItemCount(), 0);
    EXPECT_TRUE(f.MCODE->isEnabled());
    EXPECT_TRUE(f.MCODE->text().isEmpty());

    // In new mode a typed code deletes the report saved under it, nothing loaded; a code that no
    // report has deletes nothing and says the same.
    pickField(f, "EMP MASTER", "EMP_CODE");
    f.MCODE->setText(QStringLiteral("N2"));
    f.MNAME->setText(QStringLiteral("Codes"));
    f.cmdSave->click();
    ASSERT_EQ(count("SELECT COUNT(*) FROM REP_MST"), 1);
    f.MCODE->setText(QStringLiteral("NONE"));
    f.cmdDelete->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Record deleted."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM REP_MST"), 1);
    f.MCODE->setText(QStringLiteral(" N2 "));
    f.cmdDelete->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Record deleted."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM REP_MST"), 0);

    // A name longer than its column fails the save in the error box; nothing is stored.
    pickField(f, "EMP MASTER", "EMP_CODE");
    f.MCODE->setText(QStringLiteral("N3"));
    f.MNAME->setText(QString(256, QLatin1Char('n')));
    messages.clear();
    f.cmdSave->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Error);
    EXPECT_TRUE(messages.last().contains(QLatin1String("Procedure : cmdSave_Click"))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QLatin1String("REP_NAME")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM REP_MST"), 0);
}

// A load adds the saved entries of the three lists to those already selected, refreshes no
// condition and keeps the frames switched on; Enter in the saved-report list loads as a click does.
TEST_P(ReportBuilderForm, LoadingAddsToTheFormAsItStands)
{
    frmRep_Build2 f;
    f.Form_Load_Event();
    pickField(f, "EMP MASTER", "EMP_CODE");
    f.lstEmp->findItems(QStringLiteral("Bina, R."), Qt::MatchExactly).first()->setSelected(true);
    f.lstLocation->findItems(QStringLiteral("Pune"), Qt::MatchExactly).first()->setSelected(true);
    f.MCODE->setText(QStringLiteral("L1"));
    f.MNAME->setText(QStringLiteral("Bina in Pune"));
    f.cmdSave->click();
    ASSERT_EQ(messages.last(), QStringLiteral("Record Saved."));

    // Another report in the making: other entries selected, the bank frame switched on.
    db().exec(QStringLiteral("INSERT INTO BANK (BANK_NAME) VALUES ('Canara Bank')"));
    pickField(f, "BANK MASTER", "BANK_NAME");
    f.lstEmp->findItems(QStringLiteral("Dev"), Qt::MatchExactly).first()->setSelected(true);
    f.lstLocation->findItems(QStringLiteral("Mumbai, West"), Qt::MatchExactly).first()->setSelected(true);
    f.cmbGrade->setEditText(QStringLiteral("G9"));
    // A master row added since the form filled its boxes: a load does not refill them.
    db().exec(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES ('Nagpur')"));
    const int locations = f.lstLocation->count();
    messages.clear();
    ASSERT_EQ(f.lvUDF->topLevelItemCount(), 1);
    f.lvUDF->setCurrentItem(f.lvUDF->topLevelItem(0));
    f.lvUDF->setFocus();
    press(f.lvUDF, Qt::Key_Return);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f.MCODE->text(), QStringLiteral("L1"));
    EXPECT_FALSE(f.MCODE->isEnabled());
    ASSERT_EQ(f.lvValue->count(), 1); // the picked fields are the saved report's
    const auto selectedIn = [](QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected())
                out << list->item(i)->text();
        out.sort();
        return out;
    };
    EXPECT_EQ(selectedIn(f.lstEmp), (QStringList{QStringLiteral("Bina, R."), QStringLiteral("Dev")}));
    EXPECT_EQ(selectedIn(f.lstLocation), (QStringList{QStringLiteral("Mumbai, West"), QStringLiteral("Pune")}));
    EXPECT_EQ(f.lstLocation->count(), locations);
    EXPECT_TRUE(f.findChild<QGroupBox*>(QStringLiteral("frameBank"))->isEnabled());
    EXPECT_NE(f.cmbGrade->currentText(), QStringLiteral("G9")); // a box the report keeps takes its saved text

    // A report deleted by another hand since the list was filled: no box, nothing changes.
    f.MNAME->setText(QStringLiteral("typed"));
    db().exec(QStringLiteral("DELETE FROM REP_MST"));
    Q_EMIT f.lvUDF->itemClicked(f.lvUDF->topLevelItem(0), 0);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f.MNAME->text(), QStringLiteral("typed"));
    EXPECT_EQ(f.lvValue->count(), 1);
}

TEST_P(ReportBuilderForm, SavedReportLeavesBankLeaveMonthAndJoiningDatesAsTheFormHasThem)
{
    db().exec(QStringLiteral("INSERT INTO BANK (BANK_NAME) VALUES ('Canara Bank')"));
    frmRep_Build2 f;
    f.Form_Load_Event();
    pickField(f, "EMP MASTER", "EMP_CODE");
    pickField(f, "BANK MASTER", "BANK_NAME");
    pickField(f, "LEAVE MASTER", "LEAVE_MONTH");
    f.cmbBank->setCurrentIndex(f.cmbBank->findText(QStringLiteral("Canara Bank")));
    ASSERT_EQ(f.cmbBank->currentText(), QStringLiteral("Canara Bank"));
    f.cmbLeaveMonth->setCurrentIndex(f.cmbLeaveMonth->findText(QStringLiteral("Jun")));
    ASSERT_EQ(f.cmbLeaveMonth->currentText(), QStringLiteral("Jun"));
    f.cmbDOJ1->setText(QStringLiteral("01/04/2020"));
    f.cmbDOJ2->setText(QStringLiteral("31/03/2024"));
    f.MCODE->setText(QStringLiteral("B1"));
    f.MNAME->setText(QStringLiteral("Bank and joining"));
    f.cmdSave->click();
    ASSERT_EQ(messages.last(), QStringLiteral("Record Saved."));
    // Not stored: no condition of the saved row holds the bank, the leave month or a joining date.
    ASSERT_EQ(count("SELECT COUNT(*) FROM REP_MST WHERE REP_CODE = 'B1'"), 1);
    for (const char* value : {"%Canara%", "%Jun%", "%2020%", "%2024%"})
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM REP_MST WHERE REP_EMPCODE1 || REP_EMPCODE2 || REP_EMPNAME || "
                                             "REP_DEPT || REP_DESIG || REP_DATE1 || REP_DATE2 || REP_LOCATION || REP_STATUS || "
                                             "REP_SHIFT || REP_DOR1 || REP_DOR2 || REP_GRADE || REP_SALMONTH1 || REP_SALMONTH2 || "
                                             "REP_EDPS || REP_UDF LIKE ?"),
                              {QString::fromLatin1(value)})
                      .toInt(),
                  0)
            << value;
    // The save cleared the form; the leave month and joining dates are chosen anew by hand.
    EXPECT_NE(f.cmbBank->currentText(), QStringLiteral("Canara Bank"));
    const QString bankShown = f.cmbBank->currentText();
    f.cmbLeaveMonth->setCurrentIndex(f.cmbLeaveMonth->findText(QStringLiteral("Mar")));
    ASSERT_EQ(f.cmbLeaveMonth->currentText(), QStringLiteral("Mar"));
    f.cmbDOJ1->clear();
    f.cmbDOJ2->setText(QStringLiteral("01/01/2001"));
    const QString fromShown = f.cmbDOJ1->text();

    ASSERT_EQ(f.lvUDF->topLevelItemCount(), 1);
    f.lvUDF->setCurrentItem(f.lvUDF->topLevelItem(0));
    Q_EMIT f.lvUDF->itemClicked(f.lvUDF->topLevelItem(0), 0);
    EXPECT_EQ(f.MCODE->text(), QStringLiteral("B1"));
    EXPECT_EQ(f.cmbBank->currentText(), bankShown);
    EXPECT_EQ(f.cmbLeaveMonth->currentText(), QStringLiteral("Mar"));
    EXPECT_EQ(f.cmbDOJ1->text(), fromShown);
    EXPECT_EQ(f.cmbDOJ2->text(), QStringLiteral("01/01/2001"));
}

// The field list follows the data-area list on a click and under the arrow keys only.
TEST_P(ReportBuilderForm, TheArrowKeysListTheAreasFieldsOtherKeysDoNot)
{
    frmRep_Build2 f;
    f.Form_Load_Event();
    const std::pair<int, bool> keys[] = {{Qt::Key_Down, true},  {Qt::Key_Up, true},      {Qt::Key_Right, true},
                                         {Qt::Key_Left, true},  {Qt::Key_Home, false},   {Qt::Key_End, false},
                                         {Qt::Key_PageUp, false}, {Qt::Key_PageDown, false}};
    for (const auto& [key, lists] : keys) {
        f.lvTable->setCurrentRow(2); // "BANK MASTER"
        f.lvField->clear();
        press(f.lvTable, key);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(f.lvTable, &up);
        const int expected = lists ? int(f.model().fieldsOf(f.lvTable->currentItem()->text()).size()) : 0;
        EXPECT_EQ(f.lvField->count(), expected) << key;
        if (lists) {
            EXPECT_GT(expected, 0) << key;
        }
    }
}

// The date boxes refuse on leaving a text that is no date; "Empty" only in the leaving dates.
TEST_P(ReportBuilderForm, DateBoxesRefuseATextThatIsNoDateOnLeaving)
{
    frmRep_Build2 f;
    f.Form_Load_Event();
    const struct {
        QComboBox* box;
        const char* text;
        bool refused;
    } cases[] = {
        {f.cmbDate1, "31/02/2024", true}, {f.cmbDate2, "01/06/2024", false}, {f.cmbDate1, "empty", true},
        {f.cmbSalMonth1, "June", true},    {f.cmbSalMonth2, "", false},         {f.cmbDOR1, "empty", false},
        {f.cmbDOR2, "EMPTY", false},       {f.cmbDOR2, "x", true},              {f.cmbEmp_Code1, "x", false},
    };
    for (const auto& c : cases) {
        messages.clear();
        c.box->setEditText(QLatin1String(c.text));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(c.box, &out);
        EXPECT_EQ(messages.texts(), c.refused ? QStringList{QStringLiteral("Please select a valid date.")} : QStringList{})
            << c.box->objectName().toStdString() << " " << c.text;
    }
}

// A joining-date box that holds no date is no bound: neither the view nor the save refuses it,
// and the view finds the rows it finds without the box.
TEST_P(ReportBuilderForm, AJoiningDateBoxWithoutADateIsNoBound)
{
    frmRep_Build2 f;
    f.Form_Load_Event();
    pickField(f, "EMP MASTER", "EMP_CODE");
    f.cmdView->click();
    ASSERT_TRUE(f.frameReport->isVisibleTo(&f)) << messages.last().toStdString();
    const int all = f.lvReport->model()->rowCount();
    ASSERT_GT(all, 0);
    for (const char* text : {"31/02/2024", "12/__/____"}) {
        messages.clear();
        f.frameReport->hide();
        f.cmbDOJ1->setText(QLatin1String(text));
        f.cmdView->click();
        EXPECT_TRUE(messages.texts().isEmpty()) << text << ": " << messages.texts().join(u'|').toStdString();
        EXPECT_TRUE(f.frameReport->isVisibleTo(&f)) << text;
        EXPECT_EQ(f.lvReport->model()->rowCount(), all) << text;
    }
    f.MCODE->setText(QStringLiteral("J1"));
    f.MNAME->setText(QStringLiteral("Joining"));
    f.cmdSave->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Record Saved.")});
}

// Refreshing the conditions shows the hourglass while the boxes fill, and the normal pointer after.
TEST_P(ReportBuilderForm, RefreshingTheConditionsShowsTheHourglass)
{
    frmRep_Build2 f;
    f.Form_Load_Event();
    QList<bool> busy;
    for (QComboBox* box : {f.cmbEmp_Code1, f.cmbShift, f.cmbLeaveMonth})
        QObject::connect(box->model(), &QAbstractItemModel::rowsInserted, &f, [&busy] {
            busy << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        });
    f.findChild<QPushButton*>(QStringLiteral("cmdRefresh_Condition"))->click();
    ASSERT_FALSE(busy.isEmpty());
    EXPECT_FALSE(busy.contains(false));
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_P(ReportBuilderForm, EnterMovesToTheNextBox)
{
    frmRep_Build2 f;
    f.Form_Load_Event();
    expectEnterMovesOnAsTab(&f, f.MCODE);
    expectEnterMovesOnAsTab(&f, f.MNAME);
    // In the saved-report list Enter still loads, in the field list Insert still picks.
    f.hide();
}

TEST_P(ReportBuilderForm, F2ChoosesUserFieldValues)
{
    // The picker's answer: the value O+ chosen.
    const auto chooseOPositive = [](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstValues"));
        for (QListWidgetItem* i : list->findItems(QStringLiteral("O+"), Qt::MatchExactly))
            i->setSelected(true);
        return int(QDialog::Accepted);
    };
    frmRep_Build2 f;
    f.Form_Load_Event();
    EXPECT_FALSE(f.cmdUDFView->isEnabled());
    pickField(f, "EMP MASTER", "EMP_CODE");
    ASSERT_TRUE(f.CUDF_VALUE->isEnabled());
    EXPECT_TRUE(f.cmdUDFView->isEnabled()); // with the employee frames, ticked or not
    f.CUDF_VALUE->click();
    EXPECT_TRUE(f.frameUDF->isVisibleTo(&f));
    ASSERT_EQ(f.vsUDF->rowCount(), 2);
    ui.onModal(chooseOPositive);
    f.vsUDF->setCurrentCell(0, 4);
    press(f.vsUDF, Qt::Key_F2);
    EXPECT_EQ(f.vsUDF->item(0, 4)->text(), QStringLiteral("'O+'"));
    EXPECT_TRUE(f.CUDF_VALUE->isChecked());
    f.cmdView->click();
    EXPECT_EQ(f.lvReport->model()->rowCount(), 2);
    // The picker opens afresh, the row's values not selected; confirming nothing is a cancel.
    int shownSelected = -1;
    ui.onModal([&](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstValues"));
        shownSelected = int(list->selectedItems().size());
        return int(QDialog::Accepted);
    });
    press(f.vsUDF, Qt::Key_F2);
    EXPECT_EQ(shownSelected, 0);
    EXPECT_TRUE(f.vsUDF->item(0, 4)->text().isEmpty());
    EXPECT_FALSE(f.CUDF_VALUE->isChecked());
    f.CUDF_VALUE->click();
    ui.onModal(chooseOPositive);
    f.vsUDF->setCurrentCell(0, 4);
    press(f.vsUDF, Qt::Key_F2);
    ASSERT_EQ(f.vsUDF->item(0, 4)->text(), QStringLiteral("'O+'"));
    // A cancelled choice empties the row and switches the filter off.
    press(f.vsUDF, Qt::Key_F2);
    EXPECT_TRUE(f.vsUDF->item(0, 4)->text().isEmpty());
    EXPECT_FALSE(f.CUDF_VALUE->isChecked());
    // A field no employee holds a value of: the picker says so and opens empty; whatever is
    // done there ends as a cancel.
    const qint64 empty = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES ('U3', 'Shoe', 'TEXT', 0)"), {});
    f.CUDF_VALUE->click();
    ASSERT_EQ(f.vsUDF->rowCount(), 3);
    ASSERT_EQ(f.vsUDF->item(2, 1)->text(), QString::number(empty));
    int offered = -1;
    ui.onModal([&](QWidget& dialog) {
        offered = dialog.findChild<QListWidget*>(QStringLiteral("lstValues"))->count();
        return int(QDialog::Accepted);
    });
    messages.clear();
    f.vsUDF->setCurrentCell(2, 4);
    press(f.vsUDF, Qt::Key_F2);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Record Not Found...")});
    EXPECT_EQ(offered, 0);
    EXPECT_FALSE(f.CUDF_VALUE->isChecked());
    // Clearing the box by hand cuts the grid back and takes the view away.
    f.CUDF_VALUE->click();
    f.CUDF_VALUE->click();
    EXPECT_FALSE(f.CUDF_VALUE->isChecked());
    EXPECT_EQ(f.vsUDF->rowCount(), 0);
    EXPECT_FALSE(f.cmdUDFView->isEnabled());
}

// The value frame stands over the form at its own place and size, 4200 and 4560 twips from the
// left and top, 7815 by 3495 twips, when the box is ticked and when "View" shows it again; the
// picker's choice passes through the hidden box MUDF_VALUE, which keeps the last one.
// The rows found take the place and size of the whole builder, over its lists and conditions;
// the saved-report list keeps its two widths on screen, its last column not stretched.
TEST_P(ReportBuilderForm, TheResultTakesThePlaceOfTheBuilder)
{
    frmRep_Build2 f;
    f.Form_Load_Event();
    f.resize(1300, 700);
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.lvUDF->columnWidth(0), 1000 / 15);
    EXPECT_EQ(f.lvUDF->columnWidth(1), 2300 / 15);
    pickField(f, "EMP MASTER", "EMP_CODE");
    f.cmdView->click();
    QApplication::processEvents();
    ASSERT_TRUE(f.frameReport->isVisible()) << messages.last().toStdString();
    const QWidget* builder = f.frameReport->parentWidget();
    EXPECT_EQ(f.frameReport->geometry(), builder->rect());
    EXPECT_TRUE(f.frameReport->autoFillBackground());
    for (const QWidget* beneath : {static_cast<const QWidget*>(f.lvTable), static_cast<const QWidget*>(f.lvUDF),
                                   static_cast<const QWidget*>(f.cmdView)})
        EXPECT_TRUE(f.frameReport->geometry().contains(beneath->mapTo(builder, QPoint(0, 0)))) << beneath->objectName().toStdString();
    f.findChild<QPushButton*>(QStringLiteral("cmdClose2"))->click();
    EXPECT_FALSE(f.frameReport->isVisible());
    f.hide();
}

TEST_P(ReportBuilderForm, TheValueFrameStandsAtItsOwnPlaceAndSize)
{
    frmRep_Build2 f;
    f.Form_Load_Event();
    f.resize(1300, 700);
    f.show();
    pickField(f, "EMP MASTER", "EMP_CODE");
    f.CUDF_VALUE->click();
    QApplication::processEvents();
    const QRect place(280, 304, 521, 233);
    EXPECT_TRUE(f.frameUDF->isVisible());
    EXPECT_EQ(f.frameUDF->geometry(), place);
    // Opaque over the conditions beneath; the grid's columns are its own seven, no row heading.
    EXPECT_TRUE(f.frameUDF->autoFillBackground());
    EXPECT_FALSE(f.vsUDF->verticalHeader()->isVisible());
    f.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    EXPECT_FALSE(f.frameUDF->isVisible());
    f.cmdUDFView->click();
    QApplication::processEvents();
    EXPECT_TRUE(f.frameUDF->isVisible());
    EXPECT_EQ(f.frameUDF->geometry(), place);

    ASSERT_TRUE(f.MUDF_VALUE);
    EXPECT_FALSE(f.MUDF_VALUE->isVisibleTo(&f));
    ui.onModal([](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstValues"));
        for (QListWidgetItem* i : list->findItems(QStringLiteral("O+"), Qt::MatchExactly))
            i->setSelected(true);
        return int(QDialog::Accepted);
    });
    f.vsUDF->setCurrentCell(0, 4);
    press(f.vsUDF, Qt::Key_F2);
    EXPECT_EQ(f.MUDF_VALUE->text(), QStringLiteral("'O+'"));
    press(f.vsUDF, Qt::Key_F2);   // cancelled
    EXPECT_TRUE(f.MUDF_VALUE->text().isEmpty());
    f.hide();
}

ZORV_INSTANTIATE_BACKENDS(ReportBuilderForm);

} // namespace
} // namespace zorv::test
