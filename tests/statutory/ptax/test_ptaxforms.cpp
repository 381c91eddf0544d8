#include "statutory/ptax/forms/ptaxf.h"
#include "tests/masters/mastersfixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace zorv::test {
namespace {

class PtaxFormTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        state = db().insert(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('AAA TEST STATE', 99)"), {});
        location = db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, STATE) VALUES ('Test Works', ?)"), {state});
        list = std::make_unique<PTAXF>();
        list->Form_Load_Event();
        list->show();
    }
    void TearDown() override
    {
        list.reset();
        MastersTest::TearDown();
    }
    int stateSlabs() const { return count(QStringLiteral("SELECT COUNT(*) FROM STATE_PTAX WHERE STATE_ID = ?"), {state}); }

    qint64 state = 0, location = 0;
    std::unique_ptr<PTAXF> list;
};

TEST_P(PtaxFormTest, EditSavesSlabsFromZeroAndUpdateReachesTheLocation)
{
    ASSERT_EQ(list->SSFLEXGRID1->model()->index(list->SSFLEXGRID1->currentIndex().row(), 2).data().toString(),
              QStringLiteral("AAA TEST STATE"));
    onModal<PTAX2F>([this](PTAX2F& f) {
        EXPECT_EQ(f.MSTATE->text(), QStringLiteral("AAA TEST STATE"));
        f.MFAMOUNT->setText(QStringLiteral("0"));
        f.MTAMOUNT->setText(QStringLiteral("7500"));
        f.MPTAMOUNT->setText(QStringLiteral("0"));
        f.cmdSave->click();
        EXPECT_TRUE(f.MFAMOUNT->text().isEmpty());
        f.MFAMOUNT->setText(QStringLiteral("7501"));
        f.MTAMOUNT->setText(QStringLiteral("99999999"));
        f.MPTAMOUNT->setText(QStringLiteral("200"));
        f.MFEB_EXTRA->setText(QStringLiteral("100"));
        f.MFEB_EXTRA_ON->setText(QStringLiteral("200"));
        f.cmdSave->click();
        EXPECT_EQ(f.DataGrid1->model()->rowCount(), 2);
        f.MFAMOUNT->setText(QStringLiteral("1"));
        f.cmdSave->click();
        EXPECT_EQ(messages.last(), QStringLiteral("To Amount  Can't Be blank..."));
        // Picking a slab fills the boxes, the extras included.
        f.Pick_Slab(1);
        EXPECT_EQ(f.MFEB_EXTRA->text(), QStringLiteral("100"));
        EXPECT_EQ(f.MTAMOUNT->text(), QStringLiteral("99999999"));
        f.cmdSaveLwf->click();
        EXPECT_EQ(messages.last(), QStringLiteral("LWF Updated"));
    });
    list->Command2->click();
    EXPECT_EQ(stateSlabs(), 2);

    messages.answer(false);
    list->cmdUpdateLocation->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PTAX WHERE LOCATION_ID = ?"), {location}), 0);
    list->cmdUpdateLocation->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Locations Updated."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PTAX WHERE LOCATION_ID = ? AND FEB_EXTRA = 100"), {location}), 1);
    EXPECT_EQ(questions().first(), QStringLiteral("Do you really want to update all locations..."));
}

TEST_P(PtaxFormTest, ImportRefusesOtherWorkbooksAndAClerkWithoutRights)
{
    services.queueOpenFile(QStringLiteral("/tmp/rates.xlsx"));
    list->cmdImport_PTAX->click();
    EXPECT_EQ(messages.last(), QStringLiteral("File Should Contains .XLS Extension...."));
    list->cmdImport_PTAX->click();   // a cancelled choice: nothing said
    EXPECT_EQ(messages.entries().size(), 1u);

    logOnClerk(QStringLiteral("locationm"), false, false, false);
    list->cmdUpdateLocation->click();
    EXPECT_EQ(messages.last(), QStringLiteral("You are not authorised to change the Professional Tax / LWF Master."));
}

ZORV_INSTANTIATE_BACKENDS(PtaxFormTest);

} // namespace
} // namespace zorv::test
