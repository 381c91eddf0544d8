#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "pftrust/forms/loanf.h"
#include "security/userrights.h"
#include "tests/masters/mastersfixture.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace zorv;
using namespace zorv::test;

namespace {

class LoanfTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        asha = addEmployee({{QStringLiteral("LOCATION"), 1}});
        bala = addEmployee({{QStringLiteral("LOCATION"), 2}});
        db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Asha Rao' WHERE EMP_ID = ?"), {asha});
        db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Bala Iyer' WHERE EMP_ID = ?"), {bala});
    }
    QString cell(const LOANF& f, int row, int column) const
    {
        const QTableWidgetItem* it = f.datagrid1->item(row, column);
        return it ? it->text() : QString();
    }
    qint64 asha = 0, bala = 0;
};

TEST_P(LoanfTest, NewDocumentIsNumberedAndListed)
{
    LOANF f;
    f.Form_Load_Event();
    f.Resize_Flex_Grid();
    EXPECT_EQ(f.LTOTAL_RECORDS->text(), QStringLiteral("0 Record"));
    f.Command1->click();
    EXPECT_EQ(f.MDOC_NO->text(), QStringLiteral("1"));
    f.okButton->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Employee Name Can't Be Blank..."));
    f.MEMP_NAME->setText(QStringLiteral("Asha Rao"));
    f.MDOC_DATE->setText(QStringLiteral("15/06/2024"));
    f.MLOAN_AMT->setText(QStringLiteral("1,500"));
    f.MLOAN_AMTL->setText(QStringLiteral("500"));
    f.anotherButton->click();
    EXPECT_EQ(f.MDOC_NO->text(), QStringLiteral("2"));
    f.MEMP_NAME->setText(QStringLiteral("Asha Rao"));
    f.MLOAN_AMT->setText(QStringLiteral("1,5"));   // the number the text begins with: 1
    f.okButton->click();
    EXPECT_FALSE(f.panelOpen());
    EXPECT_EQ(f.recordCount(), 2);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT LOAN_AMT FROM PFTRUST WHERE DOC_NO = 2")).toDouble(), 1);
    // The columns keep their widths (500, 1500, 1200, 4200, 2000, 1200, 1200 twips), the id hidden.
    QList<int> widths;
    for (int c = 0; c < 7; ++c)
        widths << f.datagrid1->columnWidth(c);
    EXPECT_EQ(widths, (QList<int>{33, 100, 80, 280, 133, 80, 80}));
    EXPECT_TRUE(f.datagrid1->isColumnHidden(7));
    QStringList headings;
    for (int c = 0; c < 7; ++c)
        headings << f.datagrid1->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings, (QStringList{QStringLiteral("SNo."), QStringLiteral("Doc No"), QStringLiteral("Doc Date"), QStringLiteral("Emp Name"),
                                     QStringLiteral("Emp. Code"), QStringLiteral("Employee Loan Amt"), QStringLiteral("Employer Loan Amt")}));
    EXPECT_EQ(cell(f, 0, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(f, 0, 3), QStringLiteral("Asha Rao"));
    // Amounts as stored, unformatted.
    EXPECT_EQ(cell(f, 0, 5), QStringLiteral("1500"));
    EXPECT_EQ(cell(f, 0, 6), QStringLiteral("500"));
    // After a save the row of the saved member is selected, found by the name column.
    f.Command1->click();
    f.MEMP_NAME->setText(QStringLiteral("Bala Iyer"));
    f.MDOC_DATE->setText(QStringLiteral("20/06/2024"));
    f.MLOAN_AMT->setText(QStringLiteral("250.5"));
    f.okButton->click();
    ASSERT_FALSE(f.panelOpen());
    EXPECT_EQ(f.datagrid1->currentRow(), 2);
    EXPECT_EQ(cell(f, 2, 1), QStringLiteral("3"));
    EXPECT_EQ(cell(f, 2, 5), QStringLiteral("250.5"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'LOAN' AND EMP_ID = ?"), {asha}), 2);
}

// Leaving the name box tells a name of no employee there and then; a blank box and any
// employee's name, one with documents already included, pass.
TEST_P(LoanfTest, LeavingTheNameBoxChecksIt)
{
    db().execute(QStringLiteral("INSERT INTO PFTRUST (DOC_NO, DOC_TYPE, EMP_ID, LOAN_AMT) VALUES (1, 'LOAN', ?, 100)"), {asha});
    LOANF f;
    f.Form_Load_Event();
    f.Command1->click();
    ASSERT_TRUE(f.panelOpen());
    const struct {
        const char* name;
        const char* told;
    } cases[] = {{"Nobody", "Invalid Employee..."}, {"", ""}, {"Asha Rao", ""}, {"Bala Iyer", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.MEMP_NAME->setText(QLatin1String(c.name));
        messages.clear();
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(f.MEMP_NAME, &out);
        EXPECT_EQ(messages.texts().join(QLatin1Char('|')), QLatin1String(c.told));
    }
}

// Rights apply to the trust's loans, and the list keeps to the user's locations.
TEST_P(LoanfTest, RightsAndLocations)
{
    for (qint64 e : {asha, bala})
        db().insert(QStringLiteral("INSERT INTO PFTRUST (DOC_NO, DOC_DATE, DOC_TYPE, EMP_ID, LOAN_AMT) VALUES (1, ?, 'LOAN', ?, 100)"),
                    {QDate(2024, 6, 1), e});
    logOnClerk(QStringLiteral("MnuLoan"), false, false, false);
    ctx().gUserLocationList = QStringLiteral("1");
    publishLoginSession();
    LOANF f;
    f.Form_Load_Event();
    f.Resize_Flex_Grid();
    EXPECT_EQ(f.recordCount(), 1);
    EXPECT_EQ(cell(f, 0, 3), QStringLiteral("Asha Rao"));
    f.datagrid1->setCurrentCell(0, 1);
    f.Command4->click();
    EXPECT_EQ(messages.last(), security::rightRefusedText());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST")), 2);
    f.Command1->click();
    f.MEMP_NAME->setText(QStringLiteral("Asha Rao"));
    f.MLOAN_AMT->setText(QStringLiteral("10"));
    f.okButton->click();
    EXPECT_EQ(messages.last(), security::rightRefusedText());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST")), 2);
}

ZORV_INSTANTIATE_BACKENDS(LoanfTest);

} // namespace
