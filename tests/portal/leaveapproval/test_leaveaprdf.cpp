#include "tests/portal/leaveapproval/leaveapprovalfixture.h"

#include "foundation/common/messages.h"
#include "foundation/context/session.h"
#include "portal/leaveapproval/forms/leaveaprdf.h"
#include "security/userrights.h"
#include "tests/support/scriptedui.h"
#include "tests/support/entermoves.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

// The leave approval form on the model: rights, views, the commands' messages and questions.
class LeaveAprdfTest : public LeaveApprovalTest {
protected:
    // Publishes a session of the salary month June 2024 for the user, with the portal settings.
    void logOn(int userId, const QString& userName, const QString& welfareHead = {})
    {
        auto s = std::make_shared<Session>();
        s->payroll = ctx();
        if (!welfareHead.isEmpty())
            s->payroll.settings.setText(Setting::WelFareFundEDPSName, welfareHead);
        s->payroll.userId = userId;
        s->payroll.userName = userName;
        s->payroll.settings.setText(Setting::WebSiteServerName, settings.server);
        s->payroll.settings.setText(Setting::WebSiteDatabaseName, settings.database);
        s->payroll.settings.setText(Setting::WebSiteDatabaseUserName, settings.user);
        s->payroll.settings.setText(Setting::WebSiteDatabasePassword, settings.storedPassword);
        s->companyAddress = QStringLiteral("1 Road");
        ui.sessions().publish(s);
    }

    test::ScriptedUiServices ui;
    MessageRecorder messages;
};

TEST_P(LeaveAprdfTest, EnterMovesToTheNextBox)
{
    logOn(1, QStringLiteral("ADMIN"));
    LEAVEAPRDF form;
    form.Form_Load_Event();
    ASSERT_TRUE(form.loaded()) << messages.last().toStdString();
    // On the boxes, the view options and the buttons alike; Enter on a button presses nothing.
    const size_t shown = messages.entries().size();
    for (QWidget* w : std::initializer_list<QWidget*>{form.MALL_PERIOD, form.CSHOW_DOWNLOADED, form.OAPPROVED, form.vkCommand1,
                                                      form.vkCommand2, form.cmdTEMP, form.Command4})
        zorv::test::expectEnterMovesOnAsTab(&form, w);
    EXPECT_EQ(messages.entries().size(), shown);   // neither "DONE" nor any other box
    EXPECT_TRUE(form.isVisible());                 // "&Close" not pressed
    form.hide();
}

// "&TEMP" sits below the visible part of the list's frame, also when the frame grows: out of
// sight, yet a control the keyboard reaches.
TEST_P(LeaveAprdfTest, TheResetButtonIsOutOfSightButReachedFromTheKeyboard)
{
    logOn(1, QStringLiteral("ADMIN"));
    LEAVEAPRDF form;
    form.Form_Load_Event();
    ASSERT_TRUE(form.loaded()) << messages.last().toStdString();
    form.show();
    QApplication::setActiveWindow(&form);
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.cmdTEMP->isVisible());
    ASSERT_TRUE(form.cmdTEMP->isEnabled());
    const QWidget* frame = form.cmdTEMP->parentWidget();
    EXPECT_TRUE(frame->isAncestorOf(form.vsfClaim));
    EXPECT_GE(form.cmdTEMP->y(), frame->height());
    EXPECT_TRUE(form.cmdTEMP->visibleRegion().isEmpty());
    form.resize(form.width() + 40, form.height() + 60);   // still below it when the frame grows
    QCoreApplication::processEvents();
    EXPECT_GE(form.cmdTEMP->y(), frame->height());

    // Out of sight, it still takes the focus from the keyboard and its access key.
    form.cmdTEMP->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(form.cmdTEMP->hasFocus());
    EXPECT_EQ(form.cmdTEMP->shortcut(), QKeySequence(Qt::ALT | Qt::Key_T));
    form.hide();
}

TEST_P(LeaveAprdfTest, ButtonsFollowTheRightsTheViewAndTheMonth)
{
    const qint64 a = employee(QStringLiteral("A1"));
    applied(a, lwp, {QDate(2024, 6, 3)}, 1);
    applied(a, lwp, {QDate(2024, 5, 3)}, 1);
    const qint64 menu = db().insert(QStringLiteral("INSERT INTO MENUMST (CAPTION_NAME, MENU_NAME) VALUES (?, ?)"),
                                    {QStringLiteral("Leave Approval"), QStringLiteral("mnuLeaveApproval")});
    db().execute(QStringLiteral("INSERT INTO USERPER (USER_ID, MENU_ID, PER_ADD, PER_EDIT, PER_DELETE, PER_PRINT) VALUES (77, ?, 1, 0, 0, 0)"),
                 {menu});
    logOn(77, QStringLiteral("clerk"));

    LEAVEAPRDF form;
    form.Form_Load_Event();
    ASSERT_TRUE(form.loaded()) << messages.last().toStdString();
    ASSERT_EQ(form.MALL_PERIOD->count(), 2);
    EXPECT_EQ(form.MALL_PERIOD->currentText(), QString());      // no month chosen
    EXPECT_FALSE(form.Command5->isEnabled());                    // the list is read on Refresh

    // A refresh without a month takes the first of the list: May, not the salary month.
    form.vkCommand2->click();
    EXPECT_EQ(form.MALL_PERIOD->currentText(), QStringLiteral("May"));
    EXPECT_EQ(form.vsfClaim->model()->rowCount(), 1);
    EXPECT_FALSE(form.Command5->isEnabled());
    form.MALL_PERIOD->setCurrentIndex(1);                        // June
    form.vkCommand2->click();
    ASSERT_EQ(form.vsfClaim->model()->rowCount(), 1);
    EXPECT_TRUE(form.Command5->isEnabled());                     // the add right posts
    EXPECT_FALSE(form.cmdTEMP->isEnabled());                     // no delete right
    form.OPENDING->click();
    EXPECT_FALSE(form.Command5->isEnabled());
    EXPECT_FALSE(form.cmdUPLOAD->isEnabled());                   // no edit right

    // Checked again where the command runs.
    form.cmdTEMP_Click();
    EXPECT_EQ(messages.last(), security::rightRefusedText());
}

TEST_P(LeaveAprdfTest, DecideThenPostThenResetAndExportThroughTheButtons)
{
    const qint64 a = employee(QStringLiteral("A1"));
    const qint64 app = applied(a, lwp, {QDate(2024, 6, 3), QDate(2024, 6, 4)}, 0);
    logOn(1, QStringLiteral("ADMIN"));
    LEAVEAPRDF form;
    form.Form_Load_Event();
    ASSERT_TRUE(form.loaded()) << messages.last().toStdString();

    form.MALL_PERIOD->setCurrentIndex(form.MALL_PERIOD->findText(QStringLiteral("June")));
    form.OPENDING->click();
    ASSERT_EQ(form.vsfClaim->model()->rowCount(), 1);
    ASSERT_TRUE(form.cmdUPLOAD->isEnabled());
    form.vsfClaim->model()->setData(form.vsfClaim->model()->index(0, LeaveApprovalModel::Approved), Qt::Checked, Qt::CheckStateRole);
    form.cmdUPLOAD->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Data Uploaded..."));
    EXPECT_EQ(approvedOf(app), 1);

    form.OAPPROVED->click();
    ASSERT_TRUE(form.Command5->isEnabled());
    form.vkCommand1->click();
    ASSERT_EQ(ui.openedFiles().size(), 1);
    EXPECT_TRUE(ui.openedFiles().front().contains(QLatin1String("EXPORT_LEAVE_APPR")));

    form.Command5->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Leaves Updated Suceessfully ..."));
    EXPECT_EQ(lopOf(a, june), 2);
    EXPECT_EQ(form.vsfClaim->model()->rowCount(), 0);
    // An empty list: the same message, nothing written.
    ASSERT_TRUE(form.Command5->isEnabled());
    const size_t before = messages.entries().size();
    form.Command5->click();
    EXPECT_EQ(messages.entries().size(), before + 1);
    EXPECT_EQ(messages.last(), QStringLiteral("Leaves Updated Suceessfully ..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE ATTENDYN = 2")), 1);

    // The reset asks nothing (a question would be answered No here).
    messages.answer(false);
    const size_t shown = messages.entries().size();
    form.cmdTEMP->click();
    EXPECT_EQ(messages.entries().size(), shown + 1);
    EXPECT_EQ(messages.last(), QStringLiteral("DONE"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE ATTENDYN = 2")), 0);
    EXPECT_EQ(lopOf(a, june), 0);
    EXPECT_EQ(form.vsfClaim->model()->rowCount(), 0);   // the list is not read again
    form.vkCommand2->click();
    EXPECT_EQ(form.vsfClaim->model()->rowCount(), 1);
}

// Download tells each employee left out in a box of his own, then each problem of the recompute,
// and closes with its own text alone.
TEST_P(LeaveAprdfTest, DownloadTellsEachRefusalAndProblemInItsOwnBox)
{
    const qint64 a = employee(QStringLiteral("A1"));
    const qint64 b = employee(QStringLiteral("B1"));
    applied(a, lwp, {QDate(2024, 6, 3)}, 1);
    applied(b, lwp, {QDate(2024, 6, 4)}, 1);
    db().execute(QStringLiteral("UPDATE ATT SET CHEQUE_NO1 = '000123' WHERE EMP_ID = ?"), {b});
    portalEmployee(kCode, 9999, QStringLiteral("Z9"));   // on the portal only
    applied(9999, lwp, {QDate(2024, 6, 5)}, 1);
    logOn(1, QStringLiteral("ADMIN"), QStringLiteral("No Such Head"));
    LEAVEAPRDF form;
    form.Form_Load_Event();
    ASSERT_TRUE(form.loaded()) << messages.last().toStdString();
    form.MALL_PERIOD->setCurrentIndex(form.MALL_PERIOD->findText(QStringLiteral("June")));
    form.OAPPROVED->click();
    ASSERT_EQ(form.vsfClaim->model()->rowCount(), 3);
    ASSERT_TRUE(form.Command5->isEnabled());
    messages.clear();
    form.Command5->click();
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("B1: The salary of the month is paid."),
                                             QStringLiteral("Z9: Not an employee of this company."),
                                             QStringLiteral("Invalid Welfare EDPS In Control..."),
                                             QStringLiteral("Leaves Updated Suceessfully ...")}));
    for (const auto& shown : messages.entries())
        EXPECT_EQ(shown.kind, MessageSink::Kind::Information) << shown.text.toStdString();
    EXPECT_EQ(lopOf(a, june), 1);
    EXPECT_EQ(lopOf(b, june), 0);
}

TEST_P(LeaveAprdfTest, OpensWideEnoughForTheLeadingColumns)
{
    LEAVEAPRDF form;
    // As the main window opens it: at the size the form asks for.
    form.resize(form.sizeHint());
    form.show();
    QCoreApplication::processEvents();
    EXPECT_GE(form.width(), 960);
    EXPECT_GE(form.height(), 520);
    form.hide();
}

// A blank portal company code is no refusal: nothing is listed, and the view alone sets the buttons.
TEST_P(LeaveAprdfTest, ABlankCompanyCodeListsNothing)
{
    const qint64 a = employee(QStringLiteral("A1"));
    applied(a, lwp, {QDate(2024, 6, 3)}, 1);
    logOn(1, QStringLiteral("ADMIN"));
    auto s = std::make_shared<Session>(*ui.sessions().current());
    s->payroll.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QString());
    ui.sessions().publish(s);
    LEAVEAPRDF form;
    form.Form_Load_Event();
    ASSERT_TRUE(form.loaded()) << messages.last().toStdString();
    EXPECT_EQ(form.MALL_PERIOD->count(), 0);
    form.vkCommand2->click();
    EXPECT_EQ(form.vsfClaim->model()->rowCount(), 0);
    EXPECT_TRUE(form.Command5->isEnabled());
    EXPECT_FALSE(form.cmdUPLOAD->isEnabled());
    form.OREJECT->click();
    EXPECT_FALSE(form.Command5->isEnabled());
    EXPECT_TRUE(form.cmdUPLOAD->isEnabled());
}

// Blank portal settings fail the load as any failure to open the portal does: the menu handler
// shows it, the form itself says nothing.
TEST_P(LeaveAprdfTest, LoadIsRefusedWhileThePortalSettingsAreBlank)
{
    auto s = std::make_shared<Session>();
    s->payroll = ctx();
    s->payroll.userName = QStringLiteral("ADMIN");
    ui.sessions().publish(s);
    LEAVEAPRDF form;
    try {
        form.Form_Load_Event();
        ADD_FAILURE() << "the load went on without the portal's settings";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Please fill the company details in controls.");
    }
    EXPECT_FALSE(form.loaded());
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
    EXPECT_FALSE(form.vkCommand1->isEnabled());
}

// Upload: the first failure ends the loop with the error number and the description in a plain
// box; the applications written before it keep their status and the list stays as it is.
TEST_P(LeaveAprdfTest, UploadKeepsWhatItWroteBeforeAFailure)
{
    const qint64 a = employee(QStringLiteral("A1"));
    const qint64 first = applied(a, lwp, {QDate(2024, 6, 3)}, 0);
    const qint64 second = applied(a, lwp, {QDate(2024, 6, 4)}, 0);
    portal.execute(QStringLiteral("CREATE TRIGGER REFUSE_SECOND BEFORE UPDATE ON LEAVE_LOG WHEN NEW.ID = %1 "
                                  "BEGIN SELECT RAISE(ABORT, 'the portal refused the row'); END")
                       .arg(second));
    logOn(1, QStringLiteral("ADMIN"));
    LEAVEAPRDF form;
    form.Form_Load_Event();
    ASSERT_TRUE(form.loaded()) << messages.last().toStdString();
    form.MALL_PERIOD->setCurrentIndex(form.MALL_PERIOD->findText(QStringLiteral("June")));
    form.OPENDING->click();
    QAbstractItemModel* list = form.vsfClaim->model();
    ASSERT_EQ(list->rowCount(), 2);
    for (int row : {0, 1})
        list->setData(list->index(row, LeaveApprovalModel::Approved), Qt::Checked, Qt::CheckStateRole);
    messages.clear();
    form.cmdUPLOAD->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries().front().kind, MessageSink::Kind::Plain);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("0\n"))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("the portal refused the row"))) << messages.last().toStdString();
    EXPECT_EQ(approvedOf(first), 1);
    EXPECT_EQ(approvedOf(second), 0);
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->data(list->index(0, LeaveApprovalModel::Approved), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// A load that fails shows nothing of its own: the failure reaches the menu handler, which shows
// it and does not show the form.
TEST_P(LeaveAprdfTest, ALoadFailureReachesTheMenuHandler)
{
    logOn(1, QStringLiteral("ADMIN"));
    portal.execute(QStringLiteral("DROP TABLE LEAVEDET_LOG"));
    LEAVEAPRDF form;
    EXPECT_THROW(form.Form_Load_Event(), std::exception);
    EXPECT_FALSE(form.loaded());
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
    EXPECT_FALSE(form.vkCommand1->isEnabled());
    EXPECT_FALSE(form.Command5->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(SQLite, LeaveAprdfTest, ::testing::Values(db::Backend::SQLite));
