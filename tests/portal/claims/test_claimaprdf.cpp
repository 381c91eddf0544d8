#include "foundation/common/messages.h"
#include "foundation/context/settingnumbers.h"
#include "portal/claims/forms/claimaprdf.h"
#include "tests/portal/claims/claimsfixture.h"
#include "tests/support/scriptedui.h"
#include "tests/support/entermoves.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>

namespace zorv::test {
namespace {

class ClaimFormTest : public ClaimsTest {
protected:
    // Publishes a session of the company with the portal's settings, for the user named.
    void publish(const QString& user, bool portalSettings = true)
    {
        auto s = std::make_shared<Session>();
        s->payroll = context();
        s->payroll.userId = 7;
        s->payroll.userName = user;
        if (portalSettings) {
            s->payroll.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, settings.companyCode);
            s->payroll.settings.setText(Setting::WebSiteServerName, settings.server);
            s->payroll.settings.setText(Setting::WebSiteDatabaseName, settings.database);
            s->payroll.settings.setText(Setting::WebSiteDatabaseUserName, settings.user);
            s->payroll.settings.setText(Setting::WebSiteDatabasePassword, settings.storedPassword);
        }
        ui.sessions().publish(s);
    }

    ScriptedUiServices ui;
    MessageRecorder messages;
};

TEST_P(ClaimFormTest, ABlankCompanyCodeListsNothingAndBlankConnectionSettingsRefuse)
{
    claim(QStringLiteral("PQR"), june, asha, 5000, {400});
    const QString code = settings.companyCode;
    settings.companyCode.clear();
    publish(QStringLiteral("ADMIN"));
    {
        CLAIMAPRDF form;
        form.Form_Load_Event();
        ASSERT_TRUE(form.loaded()) << messages.last().toStdString();
        EXPECT_EQ(form.vsfClaim->model()->rowCount(), 0);
        EXPECT_EQ(form.MALL_PERIOD->findText(june), -1);
    }
    // Blank connection settings fail the load for the menu handler to show; the form says nothing.
    settings.companyCode = code;
    publish(QStringLiteral("ADMIN"), false);
    messages.clear();
    CLAIMAPRDF form;
    try {
        form.Form_Load_Event();
        ADD_FAILURE() << "the load went on without the portal's settings";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Please fill the company details in controls.");
    }
    EXPECT_FALSE(form.loaded());
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
}

TEST_P(ClaimFormTest, TheCurrentPeriodReadsWholeAtTheOpeningSize)
{
    publish(QStringLiteral("ADMIN"));
    CLAIMAPRDF form;
    form.Form_Load_Event();
    ASSERT_TRUE(form.loaded()) << messages.last().toStdString();
    // As the main window opens it: at the size the form asks for.
    form.resize(form.sizeHint());
    form.show();
    QCoreApplication::processEvents();
    const QString period = form.MCURRENT_PERIOD->text();
    ASSERT_FALSE(period.isEmpty());
    EXPECT_GE(form.MCURRENT_PERIOD->width(), form.MCURRENT_PERIOD->fontMetrics().horizontalAdvance(period) + 8) << period.toStdString();
    EXPECT_GE(form.vsfClaim->viewport()->width(), 600);
    form.hide();
}

TEST_P(ClaimFormTest, EnterMovesToTheNextBox)
{
    publish(QStringLiteral("ADMIN"));
    CLAIMAPRDF form;
    form.Form_Load_Event();
    ASSERT_TRUE(form.loaded()) << messages.last().toStdString();
    expectEnterMovesOnAsTab(&form, form.MCURRENT_PERIOD);
    form.hide();
}

TEST_P(ClaimFormTest, ViewSaveAndUpdateClaimGoThroughTheModels)
{
    claim(QStringLiteral("PQR"), june, asha, 5000, {400, 600});
    publish(QStringLiteral("ADMIN"));
    CLAIMAPRDF form;
    form.Form_Load_Event();
    ASSERT_TRUE(form.loaded()) << messages.last().toStdString();
    EXPECT_EQ(form.MQUERY_TYPE->currentText(), QStringLiteral("ALL"));
    // The period list holds the claims' periods alone, none chosen.
    EXPECT_EQ(form.MALL_PERIOD->count(), 1);
    EXPECT_EQ(form.MALL_PERIOD->findText(june), 0);
    EXPECT_EQ(form.MALL_PERIOD->currentText(), QString());
    ASSERT_EQ(form.vsfClaim->model()->rowCount(), 1);
    // Both grids end in an empty heading-less column of no width.
    for (const auto& [grid, last] : {std::pair{form.vsfClaim, 15}, std::pair{form.vsfVoucher, 9}}) {
        ASSERT_EQ(grid->model()->columnCount(), last + 1) << grid->objectName().toStdString();
        EXPECT_EQ(grid->model()->headerData(last, Qt::Horizontal).toString(), QString());
        EXPECT_EQ(grid->horizontalHeader()->sectionSize(last), 0) << grid->objectName().toStdString();
    }
    EXPECT_TRUE(form.FRAME_BILL->isHidden());
    // The current column is View in the claims grid, Approved in the bills grid.
    EXPECT_EQ(form.vsfClaim->currentIndex().column(), int(ClaimsModel::View));
    // The find box beside the grid takes text and does nothing with it.
    ASSERT_NE(form.findChild<QLineEdit*>(QStringLiteral("MFIND_TEXT")), nullptr);
    EXPECT_FALSE(form.MFIND_TEXT->isReadOnly());
    form.MFIND_TEXT->setText(QStringLiteral("Ravi"));
    EXPECT_EQ(form.vsfClaim->model()->rowCount(), 1);

    // Ticking View opens the bill panel with the claim.
    QAbstractItemModel* claims = form.vsfClaim->model();
    ASSERT_TRUE(claims->setData(claims->index(0, ClaimsModel::View), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(form.FRAME_BILL->isHidden());
    EXPECT_EQ(form.MEMP_NAME->text(), QStringLiteral("Asha Rao"));
    EXPECT_EQ(form.MPERIOD->text(), june);
    EXPECT_EQ(form.vsfVoucher->model()->rowCount(), 2);
    EXPECT_EQ(form.vsfVoucher->currentIndex().column(), int(portal::BillsModel::Approved));
    EXPECT_EQ(form.MBILL_AMT->text(), QStringLiteral("1000"));

    // All Approved, then All Reject ticked (All Approved stays ticked) and cleared (which clears
    // All Approved): every bill approved.
    form.CALL_APPROVED->click();
    EXPECT_EQ(form.MAPPROVED_AMT->text(), QStringLiteral("1000"));
    form.CALL_REJECT->click();
    EXPECT_EQ(form.MREJECT_AMT->text(), QStringLiteral("1000"));
    EXPECT_EQ(form.MAPPROVED_AMT->text(), QStringLiteral("0"));
    EXPECT_TRUE(form.CALL_APPROVED->isChecked());
    form.CALL_REJECT->click();
    EXPECT_FALSE(form.CALL_APPROVED->isChecked());
    EXPECT_EQ(form.MAPPROVED_AMT->text(), QStringLiteral("1000"));
    EXPECT_EQ(form.MREJECT_AMT->text(), QStringLiteral("0"));

    // Opening the claim again reads its bills afresh, undecided as stored; the All Approved box
    // keeps its tick.
    form.CALL_APPROVED->click();
    ASSERT_TRUE(claims->setData(claims->index(0, ClaimsModel::View), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_TRUE(claims->setData(claims->index(0, ClaimsModel::View), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(form.MAPPROVED_AMT->text(), QStringLiteral("0"));
    EXPECT_TRUE(form.CALL_APPROVED->isChecked());
    form.CALL_APPROVED->click();   // cleared: every bill rejected
    form.CALL_APPROVED->click();   // ticked: every bill approved
    EXPECT_EQ(form.MAPPROVED_AMT->text(), QStringLiteral("1000"));

    messages.clear();
    form.Command2->click();
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
    EXPECT_TRUE(form.FRAME_BILL->isHidden());
    EXPECT_EQ(claims->index(0, ClaimsModel::Status).data().toString(), QStringLiteral("A"));

    form.Command5->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Claim Head Updated Suceessfully ..."));
    EXPECT_EQ(medicalLines(asha), QStringList{QStringLiteral("2:1000")});

    // Nothing left to post: the run still ends with the same box, alone.
    messages.clear();
    form.Command5->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.last(), QStringLiteral("Claim Head Updated Suceessfully ..."));
    EXPECT_EQ(medicalLines(asha), QStringList{QStringLiteral("2:1000")});
}

TEST_P(ClaimFormTest, AUserWithoutTheRightsDecidesAndPostsNothing)
{
    claim(QStringLiteral("PQR"), june, asha, 5000, {400});
    ASSERT_TRUE(decide(QStringLiteral("PQR"), june, asha, true).ok());
    publish(QStringLiteral("CLERK"));
    CLAIMAPRDF form;
    form.Form_Load_Event();
    ASSERT_TRUE(form.loaded());
    EXPECT_FALSE(form.Command5->isEnabled());
    EXPECT_FALSE(form.Command2->isEnabled());
    form.Command5_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("You do not have the right to do this..."));
    EXPECT_TRUE(medicalLines(asha).isEmpty());
}

ZORV_INSTANTIATE_BACKENDS(ClaimFormTest);

} // namespace
} // namespace zorv::test
