#include "foundation/common/commonfunctions.h"
#include "core/logincontext.h"
#include "masters/bankimport.h"
#include "masters/forms/bankmaster.h"
#include "platform/workbook/workbookwriter.h"
#include "security/userrights.h"
#include "tests/masters/boxesunderhourglass.h"
#include "tests/masters/mastersfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>

using namespace zorv;
using namespace zorv::test;

namespace {

const QStringList kColumns{QStringLiteral("BANK_NAME"), QStringLiteral("ADDRESS"),    QStringLiteral("ACC_NO"),
                           QStringLiteral("BRANCH"),    QStringLiteral("PIN_NO"),     QStringLiteral("BSR"),
                           QStringLiteral("PHONE"),     QStringLiteral("FAX"),        QStringLiteral("SWIFT_CODE"),
                           QStringLiteral("MICR_CODE"), QStringLiteral("IFSC_CODE")};

class BankTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        list = std::make_unique<BANK1F>();
        list->Form_Load_Event();
        list->show();
    }
    void TearDown() override
    {
        list.reset();
        MastersTest::TearDown();
    }

    qint64 addBank(const QString& name, const QString& bsr = {})
    {
        return db().insert(QStringLiteral("INSERT INTO BANK (BANK_NAME, BANK_NAMEP, BSR) VALUES (?, ?, ?)"),
                           {name, name, bsr.isNull() ? QStringLiteral("") : bsr});
    }
    std::optional<QSqlRecord> bank(const QString& name) const
    {
        return db().row(QStringLiteral("SELECT * FROM BANK WHERE BANK_NAME = ?"), {name});
    }
    // Writes an .xls workbook: row 1 headings, then the rows given (columns A onwards).
    QString writeBook(const QString& name, const std::vector<QStringList>& rows)
    {
        workbook::WorkbookWriter w;
        workbook::Worksheet& s = w.addSheet(QStringLiteral("Banks"));
        for (int c = 0; c < kColumns.size(); ++c)
            s.setText(1, c + 1, kColumns[c]);
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    s.setText(int(r) + 2, c + 1, rows[r][c]);
        const QString file = home().path() + name;
        w.saveXls(file);
        return file;
    }
    void importFile(const QString& file)
    {
        services.queueOpenFile(file);
        EXPECT_EQ(list->cmdImport_Location->text(), QStringLiteral("&Imp[ort Location"));
        list->cmdImport_Location->click();
    }

    std::unique_ptr<BANK1F> list;
};

TEST_P(BankTest, NewBankWithOnlyItsNameStoresEmptyColumnsAndThePrintForm)
{
    onModal<Master_Edit_Form>([](Master_Edit_Form& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Bank"));
        f.nameBox()->setText(QStringLiteral("  Punjab   national bank "));
        f.Command1->click();
    });
    list->Command1->click();
    const auto r = bank(QStringLiteral("Punjab   national bank"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value(QStringLiteral("BANK_NAMEP")).toString(),
              CommonFunctions::Name_Print_Form(QStringLiteral("Punjab   national bank")));
    for (const QString& c : kColumns.mid(1)) {
        EXPECT_FALSE(r->value(c).isNull()) << c.toStdString();
        EXPECT_EQ(r->value(c).toString(), QString()) << c.toStdString();
    }
    EXPECT_EQ(list->currentName(), QStringLiteral("Punjab   national bank"));
}

TEST_P(BankTest, NewPutsTheCursorInTheBankName)
{
    QWidget* focused = nullptr;
    onModal<Master_Edit_Form>([&](Master_Edit_Form& f) {
        f.show();
        focused = f.focusWidget();
        // Left in Account No. for the next time.
        f.box(QStringLiteral("ACC_NO"))->setFocus();
        f.reject();
    });
    list->Command1->click();
    list->Command1->click();
    ASSERT_NE(list->editForm(), nullptr);
    EXPECT_EQ(focused, list->editForm()->nameBox());
}

TEST_P(BankTest, EditCompletesABankAndRenamingRewritesThePrintForm)
{
    addBank(QStringLiteral("Alpha Bank"));
    list->Form_Load_Event();
    list->locate(QStringLiteral("Alpha Bank"));
    onModal<Master_Edit_Form>([](Master_Edit_Form& f) {
        EXPECT_EQ(f.box(QStringLiteral("BSR"))->text(), QString());
        f.nameBox()->setText(QStringLiteral("Beta Bank"));
        f.box(QStringLiteral("IFSC_CODE"))->setText(QStringLiteral("BETA0001"));
        f.Command1->click();
    });
    list->Command2->click();
    const auto r = bank(QStringLiteral("Beta Bank"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value(QStringLiteral("BANK_NAMEP")).toString(), QStringLiteral("BETA BANK"));
    EXPECT_EQ(r->value(QStringLiteral("IFSC_CODE")).toString(), QStringLiteral("BETA0001"));
    EXPECT_FALSE(bank(QStringLiteral("Alpha Bank")));
}

TEST_P(BankTest, DeleteIsRefusedWhileAnEmployeeHasTheBank)
{
    const qint64 id = addBank(QStringLiteral("Used Bank"));
    const qint64 emp = addEmployee({{QStringLiteral("BANK_NAME"), id}});
    list->Form_Load_Event();
    list->locate(QStringLiteral("Used Bank"));
    list->Command4->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Can't Delete While Transaction Found...")});
    EXPECT_TRUE(bank(QStringLiteral("Used Bank")));
    db().execute(QStringLiteral("UPDATE EMP SET BANK_NAME = 0 WHERE EMP_ID = ?"), {emp});
    list->Command4->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Are You Sure to Delete...yes/no"));
    EXPECT_FALSE(bank(QStringLiteral("Used Bank")));
}

TEST_P(BankTest, SaveAndDeleteNeedTheRightsOfTheBankMenuItem)
{
    addBank(QStringLiteral("Kept Bank"));
    list->Form_Load_Event();
    logOnClerk(QStringLiteral("Bankm"), false, false, false);
    Master_Edit_Form* form = list->editForm();
    EXPECT_EQ(form->rightsItem(), QStringLiteral("Bankm"));
    form->setMode(QStringLiteral("A"));
    form->Clear_Item();
    form->nameBox()->setText(QStringLiteral("New Bank"));
    EXPECT_FALSE(form->Save_Record(false));
    list->locate(QStringLiteral("Kept Bank"));
    messages.answer(true);
    list->Delete_Item();
    EXPECT_EQ(messages.texts(), QStringList({security::rightRefusedText(), security::rightRefusedText()}));
    EXPECT_FALSE(bank(QStringLiteral("New Bank")));
    EXPECT_TRUE(bank(QStringLiteral("Kept Bank")));

    logOnClerk(QStringLiteral("Bankm"), true, false, true);
    EXPECT_TRUE(form->Save_Record(false));
    EXPECT_TRUE(bank(QStringLiteral("New Bank")));
    list->Form_Load_Event();
    list->locate(QStringLiteral("Kept Bank"));
    list->Delete_Item();
    EXPECT_FALSE(bank(QStringLiteral("Kept Bank")));
}

TEST_P(BankTest, ImportAddsAndUpdatesBanksByName)
{
    const qint64 old = addBank(QStringLiteral("Old Bank"), QStringLiteral("111"));
    db().execute(QStringLiteral("UPDATE BANK SET BANK_NAMEP = 'OLD PRINT', PHONE = '999' WHERE ID = ?"), {old});
    const QString file = writeBook(QStringLiteral("banks.xls"),
                                   {
                                       {QStringLiteral("New Bank"), QStringLiteral("Addr"), QStringLiteral("1"),
                                        QStringLiteral("BR"), QStringLiteral("400001"), QStringLiteral("BSR1"),
                                        QStringLiteral("P"), QStringLiteral("F"), QStringLiteral("SW"),
                                        QStringLiteral("MI"), QStringLiteral("IF")},
                                       {QStringLiteral("  old bank  "), QStringLiteral("New Addr")},
                                       {QStringLiteral("O'Brien Bank"), QStringLiteral("x")},
                                       {QStringLiteral("New Bank"), QStringLiteral("Second")},
                                       {},
                                       {QStringLiteral("Never Read")},
                                   });
    messages.answer(true);
    importFile(file);
    // The file dialog comes as it stands: no title and no filter of the import's own.
    EXPECT_EQ(services.fileCaptions(), QStringList{QString()});
    EXPECT_EQ(services.openFilters(), QStringList{QString()});
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Are You Sure To Bank..."), QStringLiteral("Successfully Imported...")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BANK")), 3);
    // The second row of a name updates the first: all eleven columns, blanks as empty text.
    const auto added = bank(QStringLiteral("New Bank"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->value(QStringLiteral("ADDRESS")).toString(), QStringLiteral("Second"));
    EXPECT_EQ(added->value(QStringLiteral("BSR")).toString(), QString());
    EXPECT_EQ(added->value(QStringLiteral("BANK_NAMEP")).toString(), QString());
    // A name in another case and with blanks matches the stored bank; ID and print form stay.
    const auto updated = db().row(QStringLiteral("SELECT * FROM BANK WHERE ID = ?"), {old});
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->value(QStringLiteral("BANK_NAME")).toString(), QStringLiteral("old bank"));
    EXPECT_EQ(updated->value(QStringLiteral("ADDRESS")).toString(), QStringLiteral("New Addr"));
    EXPECT_EQ(updated->value(QStringLiteral("PHONE")).toString(), QString());
    EXPECT_EQ(updated->value(QStringLiteral("BANK_NAMEP")).toString(), QStringLiteral("OLD PRINT"));
    EXPECT_TRUE(bank(QStringLiteral("O'Brien Bank")));
    EXPECT_FALSE(bank(QStringLiteral("Never Read")));
}

TEST_P(BankTest, ImportReadsAnXlsWorkbook)
{
    // The boxes shown under the hourglass: the question is, the closing box is not.
    QStringList busy;
    {
        BoxesUnderHourglass boxes;
        messages.answer(true);
        importFile(QStringLiteral(ZORV_MASTERS_DATA "/banks.xls"));
        busy = boxes.busy;
    }
    EXPECT_EQ(busy, QStringList{QStringLiteral("Are You Sure To Bank...")});
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Imported..."));
    const auto sbi = bank(QStringLiteral("State Bank of India"));
    ASSERT_TRUE(sbi);
    EXPECT_EQ(sbi->value(QStringLiteral("PIN_NO")).toString(), QStringLiteral("400001"));
    EXPECT_EQ(sbi->value(QStringLiteral("IFSC_CODE")).toString(), QStringLiteral("SBIN0000300"));
    EXPECT_EQ(sbi->value(QStringLiteral("SWIFT_CODE")).toString(), QStringLiteral("SBININBB"));
    EXPECT_EQ(sbi->value(QStringLiteral("MICR_CODE")).toString(), QStringLiteral("400002001"));
    EXPECT_TRUE(bank(QStringLiteral("Canara Bank")));
}

TEST_P(BankTest, ABadRowIsNamedAndTheRowsBeforeItStayWritten)
{
    addBank(QStringLiteral("Kept Bank"), QStringLiteral("KEEP"));
    const QString file = writeBook(QStringLiteral("bad.xls"),
                                   {
                                       {QStringLiteral("Kept Bank"), QString(), QString(), QString(), QString(),
                                        QStringLiteral("CHANGED")},
                                       {QStringLiteral("Good Bank")},
                                       {QStringLiteral("Bad Bank"), QString(), QString(), QString(), QString(),
                                        QString(60, QLatin1Char('9'))},
                                   });
    messages.answer(true);
    importFile(file);
    ASSERT_FALSE(messages.entries().empty());
    const auto& box = messages.entries().back();
    EXPECT_EQ(box.title, QStringLiteral("Error Message"));
    EXPECT_TRUE(box.text.contains(QStringLiteral("Row 4"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("BANK1F"))) << box.text.toStdString();
    EXPECT_FALSE(messages.contains(QStringLiteral("Successfully Imported...")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BANK")), 2);
    EXPECT_EQ(bank(QStringLiteral("Kept Bank"))->value(QStringLiteral("BSR")).toString(), QStringLiteral("CHANGED"));
    EXPECT_TRUE(bank(QStringLiteral("Good Bank")));
    EXPECT_FALSE(bank(QStringLiteral("Bad Bank")));
}

TEST_P(BankTest, ImportRefusesOtherFilesAndStopsOnNo)
{
    struct Case {
        const char* file;
        const char* message;   // nullptr: nothing shown
    } cases[] = {
        {"", nullptr},
        {"banks.csv", "File Should Contains .XLS Extension...."},
        {"banks.xlsx", "File Should Contains .XLS Extension...."},
        {"banks.xls.bak", "File Should Contains .XLS Extension...."},
    };
    for (const Case& c : cases) {
        messages.clear();
        importFile(QString::fromUtf8(c.file));
        if (c.message)
            EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)}) << c.file;
        else
            EXPECT_TRUE(messages.entries().empty()) << c.file;
    }
    const QString file = writeBook(QStringLiteral("Banks.Xls"), {{QStringLiteral("Any Bank")}});
    messages.clear();
    messages.answer(false);
    importFile(file);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Are You Sure To Bank...")});
    EXPECT_EQ(questions(), QStringList{QStringLiteral("Are You Sure To Bank...")});   // answered No
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BANK")), 0);
}

TEST(BankWorkbookName, ExtensionsAnyCase)
{
    EXPECT_TRUE(isBankWorkbookName(QStringLiteral("a.xls")));
    EXPECT_TRUE(isBankWorkbookName(QStringLiteral("A.XLS")));
    EXPECT_TRUE(isBankWorkbookName(QStringLiteral(".xls")));
    EXPECT_FALSE(isBankWorkbookName(QStringLiteral("a.xlsx")));
    EXPECT_FALSE(isBankWorkbookName(QStringLiteral("a.Xlsx")));
    EXPECT_FALSE(isBankWorkbookName(QStringLiteral("a.xls.csv")));
    EXPECT_FALSE(isBankWorkbookName(QStringLiteral("xls")));
}

ZORV_INSTANTIATE_BACKENDS(BankTest);

} // namespace
