#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "loans/forms/loanmstf.h"
#include "loans/forms/loantranf.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "loans/loanallocation.h"
#include "security/userrights.h"
#include "tests/masters/mastersfixture.h"
#include "tests/support/enteranswers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

using namespace zorv;
using namespace zorv::test;

namespace {

class LoanFormsTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        emp = addEmployee({{QStringLiteral("LOCATION"), 1}});
        other = addEmployee({{QStringLiteral("LOCATION"), 2}});
        db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Asha Rao' WHERE EMP_ID = ?"), {emp});
        db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Bala Iyer' WHERE EMP_ID = ?"), {other});
        advance = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, ATT_COL_NO) VALUES ('Advance', 'D', 'D', 2)"), {});
        housing = loans::writeLoanHead(db(), {0, QStringLiteral("Housing"), 0});
    }
    QString gridCell(const QTableWidget* g, int row, int column) const
    {
        const QTableWidgetItem* it = g->item(row, column);
        return it ? it->text() : QString();
    }
    void select(Paged_Master_Form& f, const QString& name)
    {
        for (int r = 0; r < f.datagrid1->rowCount(); ++r)
            if (gridCell(f.datagrid1, r, 1) == name) {
                f.datagrid1->setCurrentCell(r, 1);
                return;
            }
        FAIL() << "no row " << name.toStdString();
    }
    qint64 emp = 0, other = 0, advance = 0, housing = 0;
};

TEST_P(LoanFormsTest, LoanHeadsMaster)
{
    LOANMSTF f;
    f.Form_Load_Event();
    f.Resize_Flex_Grid();
    EXPECT_EQ(f.LTOTAL_RECORDS->text(), QStringLiteral("1 Record(s)"));
    f.Command1->click();
    f.okButton->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Loan Head Can't Be Blank..."));
    // Another head's name, whatever its case, is refused at the save too.
    f.MLOAN_HEAD->setText(QStringLiteral("HOUSING"));
    f.okButton->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Duplicate Value..."));
    EXPECT_TRUE(f.panelOpen());
    f.MLOAN_HEAD->setText(QStringLiteral("Vehicle"));
    f.MLOAN_LIMIT->setText(QStringLiteral("1,000"));
    f.okButton->click();
    EXPECT_FALSE(f.panelOpen());
    EXPECT_EQ(f.recordCount(), 2);
    EXPECT_EQ(f.currentName(), QStringLiteral("Vehicle"));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT LOAN_LIMIT FROM LOANMST WHERE LOAN_HEAD = 'Vehicle'")).toDouble(), 1000);

    // A head with loans is kept; a free one goes after the question.
    db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, LOAN_HEAD_ID, EDPS_ID, LOAN_AMT) VALUES (?, ?, ?, 1000)"), {emp, housing, advance});
    select(f, QStringLiteral("Housing"));
    f.Command4->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Can't Delete While Transaction Found..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOANMST")), 2);
    select(f, QStringLiteral("Vehicle"));
    messages.clear();
    f.Command4->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOANMST")), 1);
    EXPECT_TRUE(questions().last().startsWith(QStringLiteral("Are You Sure to Delete...yes/no")));
    // The usage check cannot validate a loan head: it says so before the question.
    ASSERT_GE(messages.texts().size(), 2);
    EXPECT_EQ(messages.texts().front(), QStringLiteral("Failed to validate transaction..."));
}

TEST_P(LoanFormsTest, AllocationSaveGenerateAndDelete)
{
    LOANTRANF f;
    f.Form_Load_Event();
    f.Resize_Flex_Grid();
    // The entry page's captions.
    auto caption = [&f](QWidget* box) {
        for (QFormLayout* l : f.findChildren<QFormLayout*>())
            if (auto* label = qobject_cast<QLabel*>(l->labelForField(box)))
                return label->text();
        return QString();
    };
    const std::pair<QWidget*, const char*> captions[] = {
        {f.MEMP_NAME, "Employe Name"},       {f.MLOAN_HEAD_ID, "Loan Head"},          {f.MLOAN_TYPE, "Loan type"},
        {f.MLOAN_DATE, "Loan Date"},         {f.MDISBURSE_DATE, "Disbursement Date"}, {f.MLOAN_AMT, "Loan Amount"},
        {f.MINSTALLMENT, "Installment Amount"}, {f.MNO_INSTALLMENT, "No. of Installment"}, {f.MINT_PERCENT, "Interest Rate"},
        {f.MEDPS_ID, "Loan Deduction Head"},
    };
    for (const auto& [box, text] : captions)
        EXPECT_EQ(caption(box), QLatin1String(text)) << box->objectName().toStdString();
    EXPECT_EQ(f.LTOTAL_RECORDS->text(), QStringLiteral("0 Records"));
    f.Command1->click();
    ASSERT_TRUE(f.panelOpen());
    f.MEMP_NAME->setText(QStringLiteral("Asha Rao"));
    f.MLOAN_HEAD_ID->setText(QStringLiteral("Housing"));
    f.MLOAN_TYPE->setCurrentIndex(f.MLOAN_TYPE->findText(QStringLiteral("COMPANY LOAN")));
    f.MLOAN_DATE->setText(QStringLiteral("01/06/2024"));
    f.MLOAN_AMT->setText(QStringLiteral("12000"));
    f.MINSTALLMENT->setText(QStringLiteral("1000"));
    f.MNO_INSTALLMENT->setText(QStringLiteral("12"));
    f.MINT_PERCENT->setText(QStringLiteral("12"));
    // A refused save names its reason and writes nothing.
    f.okButton->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Deduction Head Can't Be Blank..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOAN")), 0);
    f.MEDPS_ID->setText(QStringLiteral("Advance"));
    // A figure beyond the amount limit is refused naming its box; nothing is written.
    const struct {
        QLineEdit* box;
        const char* typed;
        const char* refusal;
    } beyond[] = {{f.MLOAN_AMT, "1000000000", "Loan Amount can't be above 999999999.99..."},
                  {f.MINSTALLMENT, "99999999999999999999", "Installment Amount can't be above 999999999.99..."},
                  {f.MNO_INSTALLMENT, "1,000,000,000", "No. of Installment can't be above 999999999.99..."},
                  {f.MINT_PERCENT, "-1000000000", "Interest Rate can't be below -999999999.99..."}};
    for (const auto& c : beyond) {
        const QString kept = c.box->text();
        c.box->setText(QLatin1String(c.typed));
        f.okButton->click();
        EXPECT_EQ(messages.last(), QLatin1String(c.refusal));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOAN")), 0);
        c.box->setText(kept);
    }
    f.MLOAN_AMT->setText(QStringLiteral("12,000"));
    f.okButton->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Data Updated..."));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT LOAN_AMT FROM LOAN")).toDouble(), 12000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOAN")), 1);
    // Every number box stores the number its text begins with, as typed.
    const struct {
        QLineEdit* box;
        const char* typed;
        const char* column;
        double stored;
    } typed[] = {{f.MLOAN_AMT, "1,50,000", "LOAN_AMT", 150000},   {f.MLOAN_AMT, "24000 Rs", "LOAN_AMT", 24000},
                 {f.MINSTALLMENT, "2,000", "INSTALLMENT", 2000},  {f.MINSTALLMENT, "1500abc", "INSTALLMENT", 1500},
                 {f.MNO_INSTALLMENT, "12,0", "NO_INSTALLMENT", 12}, {f.MNO_INSTALLMENT, "abc", "NO_INSTALLMENT", 0},
                 {f.MINT_PERCENT, "12abc", "INT_PERCENT", 12},    {f.MINT_PERCENT, "150", "INT_PERCENT", 150},
                 {f.MINT_PERCENT, "-1", "INT_PERCENT", -1}};
    for (const auto& c : typed) {
        c.box->setText(QLatin1String(c.typed));
        f.okButton->click();
        EXPECT_EQ(messages.last(), QStringLiteral("Data Updated...")) << c.typed;
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT %1 FROM LOAN").arg(QLatin1String(c.column))).toDouble(), c.stored) << c.typed;
    }
    f.MLOAN_AMT->setText(QStringLiteral("12000"));
    f.MINSTALLMENT->setText(QStringLiteral("1000"));
    f.MNO_INSTALLMENT->setText(QStringLiteral("12"));
    f.MINT_PERCENT->setText(QStringLiteral("12"));
    f.okButton->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Data Updated..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOAN")), 1);
    EXPECT_GT(f.loanId(), 0);
    EXPECT_TRUE(f.MLOAN_AMT->isEnabled());

    // Generate EMI: the schedule appears and the terms are locked.
    f.Command11->click();
    EXPECT_TRUE(questions().contains(QStringLiteral("Are You Sure To Generate Installment Pattern")));
    EXPECT_EQ(f.scheduleModel()->rowCount(), 13);
    EXPECT_EQ(f.MTAMOUNT->text(), QStringLiteral("12780.00"));
    EXPECT_FALSE(f.MLOAN_AMT->isEnabled());
    EXPECT_FALSE(f.MLOAN_TYPE->isEnabled());
    EXPECT_TRUE(f.MINT_PERCENT->isEnabled());

    // On a 1366x768 screen every heading of the schedule is shown whole.
    f.resize(1366, 700);
    f.show();
    QApplication::processEvents();
    {
        const QHeaderView* header = f.LOAN_GRID->horizontalHeader();
        const QFontMetrics metrics(header->font());
        for (int c = 0; c < f.scheduleModel()->columnCount(); ++c) {
            const QString caption = f.scheduleModel()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(c), metrics.horizontalAdvance(caption) + 8) << caption.toStdString();
        }
        EXPECT_LE(header->length(), f.LOAN_GRID->viewport()->width()) << "the schedule is wider than its window";
        const QString shots = qEnvironmentVariable("ZORV_LOAN_SHOTS");
        if (!shots.isEmpty())
            f.grab().save(QDir(shots).filePath(QStringLiteral("loantranf.png")));
    }

    // Top-up from the entry page: refused without a date, then done.
    f.cmdTOPUP->click();
    EXPECT_FALSE(f.frameTOPUP->isHidden());
    f.MTOPUP_AMT->setText(QStringLiteral("3000"));
    f.MTOPUP_INSTALLMENT->setText(QStringLiteral("1500"));
    f.cmdTOPUP_SAVE->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Please enter the Top Up date."));
    f.MTOPUP_DATE->setText(QStringLiteral("15/06/2024"));
    f.cmdTOPUP_SAVE->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Data Saved"));
    EXPECT_DOUBLE_EQ(loans::readLoan(db(), f.loanId())->loanAmount, 15000);
    // The page is reloaded as leaving the loan head reloads it: the panel goes, and a loan still
    // in Add mode keeps its employee and head open.
    EXPECT_TRUE(f.frameTOPUP->isHidden());
    EXPECT_TRUE(f.MEMP_NAME->isEnabled());
    EXPECT_TRUE(f.MLOAN_HEAD_ID->isEnabled());
    EXPECT_EQ(f.MLOAN_AMT->text(), QStringLiteral("15000.00"));
    // A failure: the error number, a line break and the description in a plain box.
    db().exec(QStringLiteral("ALTER TABLE LOANDET RENAME TO LOANDET_GONE"));
    f.cmdTOPUP->click();
    f.MTOPUP_DATE->setText(QStringLiteral("15/06/2024"));
    f.MTOPUP_AMT->setText(QStringLiteral("1000"));
    f.MTOPUP_INSTALLMENT->setText(QStringLiteral("1500"));
    messages.clear();
    f.cmdTOPUP_SAVE->click();
    db().exec(QStringLiteral("ALTER TABLE LOANDET_GONE RENAME TO LOANDET"));
    ASSERT_FALSE(messages.entries().empty());
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Plain);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("0\n"))) << messages.last().toStdString();
    EXPECT_DOUBLE_EQ(loans::readLoan(db(), f.loanId())->loanAmount, 15000);
    f.frameTOPUP->hide();

    f.cancelButton->click();
    EXPECT_FALSE(f.panelOpen());
    EXPECT_EQ(f.recordCount(), 1);
    EXPECT_EQ(gridCell(f.datagrid1, 0, 1), QStringLiteral("Asha Rao"));
    EXPECT_EQ(gridCell(f.datagrid1, 0, 2), QStringLiteral("Housing"));

    // A loan with a paid instalment is not deleted.
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 1000 WHERE SRNO = 1"));
    select(f, QStringLiteral("Asha Rao"));
    f.Command4->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Can't Delete....Paid Amount Found"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOAN")), 1);
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 0"));
    {
        // Enter on "Are You Sure to Delete...yes/no" takes Yes, its default button.
        test::EnterAnswers enter;
        f.Command4->click();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOAN")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOANDET")), 0);
}

// A loan of 12000 at 1000 a month from June 2024 with its schedule, open on the entry page.
static void openLoanWithSchedule(LOANTRANF& f)
{
    f.Form_Load_Event();
    f.Resize_Flex_Grid();
    f.Command1->click();
    f.MEMP_NAME->setText(QStringLiteral("Asha Rao"));
    f.MLOAN_HEAD_ID->setText(QStringLiteral("Housing"));
    f.MLOAN_TYPE->setCurrentIndex(f.MLOAN_TYPE->findText(QStringLiteral("COMPANY LOAN")));
    f.MLOAN_DATE->setText(QStringLiteral("01/06/2024"));
    f.MLOAN_AMT->setText(QStringLiteral("12000"));
    f.MINSTALLMENT->setText(QStringLiteral("1000"));
    f.MNO_INSTALLMENT->setText(QStringLiteral("12"));
    f.MEDPS_ID->setText(QStringLiteral("Advance"));
    f.okButton->click();
    f.Command11->click();
}

// "&Top Up" shows its panel at its own place on the entry page. The amount and the instalment are
// the numbers their texts begin with: any that is not above 0, a text that begins with no number
// included, is told in the panel's own words with the focus on its box; only a figure past the
// amount limit is refused by the box's name. A refusal changes nothing.
TEST_P(LoanFormsTest, TopUpPanelStandsAtItsPlaceAndReadsTheNumbersItsBoxesBeginWith)
{
    LOANTRANF f;
    openLoanWithSchedule(f);
    ASSERT_GT(f.loanId(), 0);
    ASSERT_EQ(f.scheduleModel()->rowCount(), 12);
    f.show();
    f.cmdTOPUP->click();
    EXPECT_TRUE(f.frameTOPUP->isVisible());
    EXPECT_EQ(f.frameTOPUP->geometry(), QRect(168, 160, 361, 201));   // 2520, 2400, 5415, 3015 twips

    const struct {
        const char *amount, *instalment, *message;
        QLineEdit* LOANTRANF::*focus;
    } refused[] = {
        {"abc", "1500", "Please enter the Top Up amount.", &LOANTRANF::MTOPUP_AMT},
        {"-5", "1500", "Please enter the Top Up amount.", &LOANTRANF::MTOPUP_AMT},
        {"0", "1500", "Please enter the Top Up amount.", &LOANTRANF::MTOPUP_AMT},
        {"", "1500", "Please enter the Top Up amount.", &LOANTRANF::MTOPUP_AMT},
        {"3000", "nil", "Please enter the Top Up installment.", &LOANTRANF::MTOPUP_INSTALLMENT},
        {"3000", "-1500", "Please enter the Top Up installment.", &LOANTRANF::MTOPUP_INSTALLMENT},
        {"99999999999999999999", "1500", "Top Up Amount can't be above 999999999.99...", &LOANTRANF::MTOPUP_AMT},
        {"3000", "12345678901234", "Installment Amt can't be above 999999999.99...", &LOANTRANF::MTOPUP_INSTALLMENT},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.amount) + " / " + c.instalment);
        f.MTOPUP_DATE->setText(QStringLiteral("15/06/2024"));
        f.MTOPUP_AMT->setText(QString::fromLatin1(c.amount));
        f.MTOPUP_INSTALLMENT->setText(QString::fromLatin1(c.instalment));
        messages.clear();
        f.cmdTOPUP_SAVE->click();
        EXPECT_EQ(messages.texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(f.focusWidget(), f.*c.focus);
        EXPECT_DOUBLE_EQ(loans::readLoan(db(), f.loanId())->loanAmount, 12000);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOANDET")), 12);
    }
    // A date box holding no day of the calendar, whole or partly typed, is told in the panel's
    // own words too.
    for (const char* date : {"31/02/2024", "15/13/2024", "15/06/24"}) {
        SCOPED_TRACE(date);
        f.MTOPUP_DATE->setText(QString::fromLatin1(date));
        f.MTOPUP_AMT->setText(QStringLiteral("3000"));
        f.MTOPUP_INSTALLMENT->setText(QStringLiteral("1500"));
        messages.clear();
        f.cmdTOPUP_SAVE->click();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Please enter the Top Up date.")});
        EXPECT_EQ(f.focusWidget(), f.MTOPUP_DATE);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOANDET")), 12);
    }
    f.MTOPUP_DATE->setText(QStringLiteral("15/06/2024"));
    f.MTOPUP_AMT->setText(QStringLiteral("3,000"));
    f.MTOPUP_INSTALLMENT->setText(QStringLiteral("1500 a month"));
    messages.clear();
    f.cmdTOPUP_SAVE->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Data Saved")});
    EXPECT_DOUBLE_EQ(loans::readLoan(db(), f.loanId())->loanAmount, 15000);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT MAX(TOPUP_AMT) FROM LOANDET")).toDouble(), 3000);
}

// F2 takes the number the typed instalment begins with, a grouped figure whole; a figure past the
// amount limit is refused by the input box's title before any question.
TEST_P(LoanFormsTest, ManualInstalmentIsTheNumberTheAnswerBeginsWith)
{
    LOANTRANF f;
    openLoanWithSchedule(f);
    ASSERT_EQ(f.scheduleModel()->rowCount(), 12);
    QString typed;
    setTextAsker([&typed](const QString&, const QString&, const QString&) { return std::optional<QString>(typed); });
    const auto amountOfFirstRow = [&] {
        return db().scalar(QStringLiteral("SELECT AMOUNT FROM LOANDET WHERE SRNO = 1 AND LOAN_ID = ?"), {f.loanId()}).toDouble();
    };
    f.LOAN_GRID->setCurrentIndex(f.scheduleModel()->index(0, 0));
    typed = QStringLiteral("99999999999999999999");
    messages.clear();
    f.Manual_Installment();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Installment can't be above 999999999.99...")});
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_DOUBLE_EQ(amountOfFirstRow(), 1000);
    typed = QStringLiteral("1,500");
    messages.answer(true);
    f.Manual_Installment();
    EXPECT_EQ(questions().last(), QStringLiteral("Are You Sure To Update With Installment Amount : 1500"));
    EXPECT_DOUBLE_EQ(amountOfFirstRow(), 1500);
    typed = QStringLiteral("1250 this month");
    f.Manual_Installment();
    EXPECT_EQ(questions().last(), QStringLiteral("Are You Sure To Update With Installment Amount : 1250"));
    EXPECT_DOUBLE_EQ(amountOfFirstRow(), 1250);
    setTextAsker({});
}

// A loan head or deduction head that no head has is refused by the Part's own words, and nothing
// offers to make it: no question besides the pattern's, no head made, no loan saved.
// A changed instalment sets the number of instalments and closes that box; a changed number
// sets the instalment and closes the instalment box. A new entry opens both again.
TEST_P(LoanFormsTest, TheBoxARecomputedFigureLandsInIsClosed)
{
    LOANTRANF f;
    f.Form_Load_Event();
    f.Command1->click();
    ASSERT_TRUE(f.panelOpen());
    f.MLOAN_AMT->setText(QStringLiteral("12000"));
    f.MINSTALLMENT->setText(QStringLiteral("1000"));
    f.MINSTALLMENT->editingFinished();
    EXPECT_EQ(f.MNO_INSTALLMENT->text(), QStringLiteral("12"));
    EXPECT_FALSE(f.MNO_INSTALLMENT->isEnabled());
    EXPECT_TRUE(f.MINSTALLMENT->isEnabled());

    f.New_Item();
    EXPECT_TRUE(f.MNO_INSTALLMENT->isEnabled());
    EXPECT_TRUE(f.MINSTALLMENT->isEnabled());
    f.MLOAN_AMT->setText(QStringLiteral("12000"));
    f.MNO_INSTALLMENT->setText(QStringLiteral("24"));
    f.MNO_INSTALLMENT->editingFinished();
    EXPECT_EQ(f.MINSTALLMENT->text(), QStringLiteral("500"));
    EXPECT_FALSE(f.MINSTALLMENT->isEnabled());
    EXPECT_TRUE(f.MNO_INSTALLMENT->isEnabled());
}

// Leaving a box of the entry checks it there and then: an unknown employee or head, a deduction
// head without a grid column, an amount below the instalment, and a loan date on or before the
// last instalment of an unfinished loan of the employee on the same deduction head.
TEST_P(LoanFormsTest, LeavingABoxChecksIt)
{
    db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, ATT_COL_NO) VALUES ('Canteen', 'D', 'D', 0)"), {});
    const qint64 earlier = db().insert(
        QStringLiteral("INSERT INTO LOAN (EMP_ID, LOAN_HEAD_ID, EDPS_ID, LOAN_AMT, INSTALLMENT, NO_INSTALLMENT, LOAN_TYPE) "
                       "VALUES (?, ?, ?, 2000, 1000, 2, 'EMI')"),
        {emp, housing, advance});
    for (const QDate& month : {QDate(2024, 7, 1), QDate(2024, 8, 1)})
        db().insert(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH, AMOUNT, PAID_AMT) VALUES (?, ?, 1000, 0)"), {earlier, month});
    LOANTRANF f;
    f.Form_Load_Event();
    f.Command1->click();
    ASSERT_TRUE(f.panelOpen());
    auto leave = [&](QLineEdit* box, const QString& text) {
        box->setText(text);
        messages.clear();
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
        return messages.texts().isEmpty() ? QString() : messages.texts().join(QLatin1Char('|'));
    };
    const struct {
        QLineEdit* box;
        const char* text;
        const char* told;
    } cases[] = {
        {f.MEMP_NAME, "Nobody", "Invalid Employee"},
        {f.MEMP_NAME, "", "Invalid Employee"},
        {f.MEMP_NAME, "Asha Rao", ""},
        {f.MLOAN_HEAD_ID, "Car", "Invalid Head"},
        {f.MLOAN_HEAD_ID, "Housing", ""},
        {f.MEDPS_ID, "Car Advance", "Invalid Head..."},
        {f.MEDPS_ID, "Canteen", "Please Go in Eearing/Deduction/Perks Master And Enter Column No. for column Wise Updation..."},
        {f.MEDPS_ID, "", ""},
        {f.MLOAN_DATE, "01/08/2024", ""},   // no deduction head: the loan on Advance is another head's
        {f.MEDPS_ID, "Advance", ""},
        {f.MLOAN_DATE, "01/08/2024", "Can't Allocated Loan Before Previous Loan becuase Last Loan End Date Is 01/08/2024"},
        {f.MLOAN_DATE, "15/07/2024", "Can't Allocated Loan Before Previous Loan becuase Last Loan End Date Is 01/08/2024"},
        {f.MLOAN_DATE, "02/08/2024", ""},
        {f.MLOAN_DATE, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " " + c.text);
        EXPECT_EQ(leave(c.box, QLatin1String(c.text)), QLatin1String(c.told));
    }
    // Salary paid the loan's whole 2,000 through the July instalment: dated before 15 July, that
    // pays it off and the loan no longer stands in the way. Paid outside salary it still does.
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 1000, PAID_AMT_EXTRA = 1000 WHERE MONTH = ?"), {QDate(2024, 7, 1)});
    EXPECT_EQ(leave(f.MLOAN_DATE, QStringLiteral("15/07/2024")),
              QStringLiteral("Can't Allocated Loan Before Previous Loan becuase Last Loan End Date Is 01/08/2024"));
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 2000, PAID_AMT_EXTRA = 0 WHERE MONTH = ?"), {QDate(2024, 7, 1)});
    EXPECT_EQ(leave(f.MLOAN_DATE, QStringLiteral("15/07/2024")), QString());
    // On 1 July itself the July instalment is not yet before the date: refused.
    EXPECT_EQ(leave(f.MLOAN_DATE, QStringLiteral("01/07/2024")),
              QStringLiteral("Can't Allocated Loan Before Previous Loan becuase Last Loan End Date Is 01/08/2024"));

    // The amount and the instalment: the instalment may not pass the amount; equal ones pass.
    f.MINSTALLMENT->setText(QStringLiteral("3000"));
    EXPECT_EQ(leave(f.MLOAN_AMT, QStringLiteral("1000")), QStringLiteral("Loan Amount Can't Be Less Than Installment Amount..."));
    EXPECT_EQ(leave(f.MLOAN_AMT, QStringLiteral("3000")), QString());

    // Leaving the loan head starts the entry again: an unsaved loan keeps its employee and head.
    f.MLOAN_AMT->setText(QStringLiteral("5000"));
    f.MINT_PERCENT->setText(QStringLiteral("9"));
    EXPECT_EQ(leave(f.MLOAN_HEAD_ID, QStringLiteral("Housing")), QString());
    EXPECT_EQ(f.MLOAN_AMT->text(), QString());
    EXPECT_EQ(f.MINT_PERCENT->text(), QString());
    EXPECT_EQ(f.MEDPS_ID->text(), QString());
    EXPECT_EQ(f.MEMP_NAME->text(), QStringLiteral("Asha Rao"));
    EXPECT_TRUE(f.MEMP_NAME->isEnabled());
    // A saved one comes back as stored.
    f.MFIELD_ID->setText(QString::number(earlier));
    EXPECT_EQ(leave(f.MLOAN_HEAD_ID, QStringLiteral("Housing")), QString());
    EXPECT_EQ(f.MLOAN_AMT->text(), QStringLiteral("2000.00"));
    EXPECT_EQ(f.MEDPS_ID->text(), QStringLiteral("Advance"));
    EXPECT_TRUE(f.MLOAN_HEAD_ID->isEnabled());
}

// After a save the list makes the saved loan current, found by its id: an employee's second loan
// is selected, not the first loan of the same name.
TEST_P(LoanFormsTest, TheSavedLoanIsCurrentInTheList)
{
    const qint64 vehicle = loans::writeLoanHead(db(), {0, QStringLiteral("Vehicle"), 0});
    ASSERT_GT(vehicle, 0);
    const qint64 first = db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, LOAN_HEAD_ID, EDPS_ID, LOAN_AMT, INSTALLMENT, LOAN_TYPE) "
                                                    "VALUES (?, ?, ?, 1000, 100, 'EMI')"),
                                     {emp, housing, advance});
    LOANTRANF f;
    f.Form_Load_Event();
    f.Resize_Flex_Grid();
    f.Command1->click();
    ASSERT_TRUE(f.panelOpen());
    f.MEMP_NAME->setText(QStringLiteral("Asha Rao"));
    f.MLOAN_HEAD_ID->setText(QStringLiteral("Vehicle"));
    f.MLOAN_TYPE->setCurrentIndex(f.MLOAN_TYPE->findText(QStringLiteral("EMI")));
    f.MLOAN_DATE->setText(QStringLiteral("01/06/2024"));
    f.MLOAN_AMT->setText(QStringLiteral("6000"));
    f.MINSTALLMENT->setText(QStringLiteral("500"));
    f.MNO_INSTALLMENT->setText(QStringLiteral("12"));
    f.MEDPS_ID->setText(QStringLiteral("Advance"));
    f.okButton->click();
    ASSERT_EQ(messages.last(), QStringLiteral("Data Updated..."));
    f.cancelButton->click();
    ASSERT_FALSE(f.panelOpen());
    const qint64 second = db().scalar(QStringLiteral("SELECT MAX(ID) FROM LOAN")).toLongLong();
    ASSERT_NE(second, first);
    EXPECT_EQ(f.currentId(), second);
    EXPECT_EQ(gridCell(f.datagrid1, f.datagrid1->currentRow(), 2), QStringLiteral("Vehicle"));
}

TEST_P(LoanFormsTest, UnknownHeadsAreRefusedWithoutAnOffer)
{
    const struct {
        const char* what;
        const char* loanHead;
        const char* deductionHead;
        const char* told;
    } cases[] = {
        {"loan head", "Car", "Advance", "Invalid Head"},
        {"deduction head", "Housing", "Car Advance", "Invalid Head..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LOANTRANF f;
        f.Form_Load_Event();
        f.Command1->click();
        ASSERT_TRUE(f.panelOpen());
        f.MEMP_NAME->setText(QStringLiteral("Asha Rao"));
        f.MLOAN_HEAD_ID->setText(QLatin1String(c.loanHead));
        f.MLOAN_TYPE->setCurrentIndex(f.MLOAN_TYPE->findText(QStringLiteral("EMI")));
        f.MLOAN_DATE->setText(QStringLiteral("10/06/2024"));
        f.MLOAN_AMT->setText(QStringLiteral("60000"));
        f.MINSTALLMENT->setText(QStringLiteral("5000"));
        f.MNO_INSTALLMENT->setText(QStringLiteral("12"));
        f.MINT_PERCENT->setText(QStringLiteral("0"));
        f.MEDPS_ID->setText(QLatin1String(c.deductionHead));
        messages.clear();
        messages.answer(true);   // generate the pattern
        f.Command11->click();
        EXPECT_EQ(questions(), QStringList{QStringLiteral("Are You Sure To Generate Installment Pattern")});
        EXPECT_EQ(messages.last(), QLatin1String(c.told));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOANMST WHERE LOAN_HEAD = 'Car'")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EDPS WHERE EDPS = 'Car Advance'")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOAN")), 0);
    }
}

// Find by employee: an employee with a loan is selected; a name with no loan says "Record Not
// found..." and moves nothing.
// Printing a loan shows the report and closes the allocation form; before the first save the
// loan of id 0 prints, an empty report.
TEST_P(LoanFormsTest, PrintingClosesTheForm)
{
    LOANTRANF f;
    f.show();
    f.Command1->click();
    ASSERT_TRUE(f.isVisible());
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    f.Command13->click();
    EXPECT_FALSE(f.isVisible());
    QWidget* report = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->windowTitle() == QStringLiteral("Report"))
            report = w;
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    report->close();
}

TEST_P(LoanFormsTest, FindByEmployee)
{
    db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, LOAN_HEAD_ID, EDPS_ID, LOAN_AMT, LOAN_DATE) VALUES (?, ?, ?, 1000, ?)"),
                {emp, housing, advance, QDate(2024, 6, 1)});
    LOANTRANF f;
    f.Form_Load_Event();
    f.Resize_Flex_Grid();
    messages.clear();
    QString answer = QStringLiteral("Asha Rao");
    const LookupDialogRunner saved = lookupDialogs().employee;
    lookupDialogs().employee = [&](const LookupRequest&, const LookupAsker&) { return LookupResult{answer, QString::number(emp)}; };
    f.findButton->click();
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
    EXPECT_EQ(f.currentName(), QStringLiteral("Asha Rao"));
    f.MFIND_TEXT->setText(QStringLiteral("Nobody Here"));
    answer.clear();   // the lookup cancelled: the typed name is sought
    f.findButton->click();
    lookupDialogs().employee = saved;
    EXPECT_EQ(messages.last(), QStringLiteral("Record Not found..."));
}

TEST_P(LoanFormsTest, AllocationRightsAndLocations)
{
    for (qint64 e : {emp, other})
        db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, LOAN_HEAD_ID, EDPS_ID, LOAN_AMT, LOAN_DATE) VALUES (?, ?, ?, 1000, ?)"),
                    {e, housing, advance, QDate(2024, 6, 1)});
    logOnClerk(QStringLiteral("LoanAllocationm"), false, true, false);
    ctx().gUserLocationList = QStringLiteral("1");
    publishLoginSession();
    LOANTRANF f;
    f.Form_Load_Event();
    f.Resize_Flex_Grid();
    EXPECT_EQ(f.recordCount(), 1);
    EXPECT_EQ(gridCell(f.datagrid1, 0, 1), QStringLiteral("Asha Rao"));

    f.Command1->click();
    f.MEMP_NAME->setText(QStringLiteral("Asha Rao"));
    f.MLOAN_HEAD_ID->setText(QStringLiteral("Housing"));
    f.okButton->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOAN")), 2);
    EXPECT_EQ(messages.last(), security::rightRefusedText());
    // Generating a schedule needs the right as well.
    messages.clear();
    f.Command11->click();
    EXPECT_EQ(messages.last(), security::rightRefusedText());
}

// "Generate EMI" once the employee's salary of the loan's month is made: the schedule still runs
// from the loan date, and nothing is said.
TEST_P(LoanFormsTest, GenerateEmiAfterTheMonthsRunStartsOnTheLoanDate)
{
    db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {emp, QDate(2024, 6, 1)});
    LOANTRANF f;
    f.Form_Load_Event();
    f.Command1->click();
    f.MEMP_NAME->setText(QStringLiteral("Asha Rao"));
    f.MLOAN_HEAD_ID->setText(QStringLiteral("Housing"));
    f.MLOAN_TYPE->setCurrentIndex(f.MLOAN_TYPE->findText(QStringLiteral("EMI")));
    f.MLOAN_DATE->setText(QStringLiteral("20/06/2024"));
    f.MLOAN_AMT->setText(QStringLiteral("60000"));
    f.MINSTALLMENT->setText(QStringLiteral("5000"));
    f.MNO_INSTALLMENT->setText(QStringLiteral("12"));
    f.MINT_PERCENT->setText(QStringLiteral("0"));
    f.MEDPS_ID->setText(QStringLiteral("Advance"));
    messages.clear();
    messages.answer(true);
    f.Command11->click();
    EXPECT_EQ(questions(), QStringList{QStringLiteral("Are You Sure To Generate Installment Pattern")});
    EXPECT_EQ(messages.entries().size(), 1u);
    ASSERT_EQ(f.scheduleModel()->rowCount(), 12);
    EXPECT_EQ(f.scheduleModel()->data(f.scheduleModel()->index(0, loans::LoanScheduleModel::Month)).toString(), QStringLiteral("June-24"));
    EXPECT_EQ(f.scheduleModel()->data(f.scheduleModel()->index(11, loans::LoanScheduleModel::Month)).toString(), QStringLiteral("May-25"));
}

ZORV_INSTANTIATE_BACKENDS(LoanFormsTest);

} // namespace
