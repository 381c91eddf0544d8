#include "statutory/esi/esideposit.h"
#include "tests/statutory/esi/esifixture.h"

#include <stdexcept>

namespace zorv::test {
using namespace statutory::esi;

using EsiDeposits = EsiTest;

TEST_P(EsiDeposits, NumbersFollowTheHighestOfTheType)
{
    EXPECT_EQ(nextEsiDepositNo(db()), 1);
    for (int no : {1, 2, 7}) {
        EsiDeposit d;
        d.docNo = no;
        d.docDate = april;
        d.challanNo = QStringLiteral("CH%1").arg(no);
        writeEsiDeposit(db(), d);
    }
    // Another type's numbers do not count.
    db().execute(QStringLiteral("INSERT INTO ESIDEP (DOC_ID, DOC_NO, CHALLAN_NO, NET_AMT, REMARK) VALUES ('OTHER', 40, 'X', 0, '')"));
    EXPECT_EQ(nextEsiDepositNo(db()), 8);
    const auto list = esiDeposits(db());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].docNo, 7);
    EXPECT_EQ(list[2].challanNo, QStringLiteral("CH7"));
}

TEST_P(EsiDeposits, ModifyingKeepsIdAndNumberAndRewritesTheRest)
{
    EsiDeposit d;
    d.docNo = 1;
    d.docDate = april;
    d.challanNo = QStringLiteral("2024-04-A");
    d.netAmount = 1500.5;
    d.remark = QStringLiteral("April's challan");
    const qint64 id = writeEsiDeposit(db(), d);
    d.id = id;
    d.docNo = 99;   // the number is the register's, not the edit's
    d.challanNo = QStringLiteral("2024-04-B");
    d.docDate = QDate(2024, 5, 15);
    d.netAmount = 1600;
    d.remark.clear();
    EXPECT_EQ(writeEsiDeposit(db(), d), id);
    const auto back = readEsiDeposit(db(), id);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->docNo, 1);
    EXPECT_EQ(back->challanNo, QStringLiteral("2024-04-B"));
    EXPECT_EQ(back->docDate, QDate(2024, 5, 15));
    EXPECT_EQ(back->netAmount, 1600);
    EXPECT_EQ(back->remark, QString());
    deleteEsiDeposit(db(), id);
    EXPECT_FALSE(readEsiDeposit(db(), id).has_value());
}

TEST_P(EsiDeposits, BlankChallanOrDateIsRefusedAndNothingWritten)
{
    EsiDeposit d;
    d.docNo = 1;
    d.docDate = april;
    EXPECT_EQ(checkEsiDeposit(d).message, QStringLiteral("Challan No. Can't be Blank..."));
    EXPECT_EQ(checkEsiDeposit(d).field, QStringLiteral("MCHALLAN_NO"));
    EXPECT_THROW(writeEsiDeposit(db(), d), std::invalid_argument);
    d.challanNo = QStringLiteral(" ");   // blanks are a challan number
    d.docDate = QDate();
    EXPECT_EQ(checkEsiDeposit(d).field, QStringLiteral("MDOC_DATE"));
    EXPECT_THROW(writeEsiDeposit(db(), d), std::invalid_argument);
    EXPECT_TRUE(esiDeposits(db()).empty());
}

ZORV_INSTANTIATE_BACKENDS(EsiDeposits);

} // namespace zorv::test
