/*
 * Checks the shared helpers for rounding, amounts in words, dates, text checks and table look-ups.
 * The plain helpers run through tables of input and expected result, and most of these print the
 * input of a failing row. Where a helper can speak to the user, a MessageRecorder is created
 * before the call, and its entries show both the text of a refusal and the silence of a success.
 * The look-ups need real tables, so they use a fixture that fills a few rows before each test and
 * is instantiated for the database backends.
 */
#include "coretables.h"
#include "foundation/common/commonfunctions.h"
#include "foundation/common/messages.h"
#include "tests/support/testsupport.h"

#include <cmath>

using namespace zorv;
using CF = CommonFunctions;

namespace {

// The two functions treat a half differently. Whole rupees take it away from zero, so 2.5 gives 3
// and -2.5 gives -3. Paise take it to the even digit, so 0.125 gives 0.12 but 0.135 gives 0.14.
TEST(CommonFunctions, RoundAmount)
{
    struct Case {
        double in, whole, paise;
    } cases[] = {
        {0, 0, 0},           {2.5, 3, 2.5},       {-2.5, -3, -2.5},      {2.4999, 2, 2.5},
        {1234.5, 1235, 1234.5}, {0.125, 0, 0.12}, {0.135, 0, 0.14},       {2.675, 3, 2.68},
        {1.005, 1, 1.0},     {0.1 + 0.2, 0, 0.3}, {12.345678, 12, 12.35}, {-0.125, 0, -0.12},
        {99999999.5, 100000000, 99999999.5},      {3.0000000001, 3, 3.0},
        // 4.345 * 100 is 434.49999999999994 in binary: still half-even on the decimal value
        {4.345, 4, 4.34},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(CF::Round_Amount(c.in), c.whole) << c.in;
        // EXPECT_DOUBLE_EQ allows four units in the last place, far below one paisa at these
        // sizes, so a wrong rounding can't slip through.
        EXPECT_DOUBLE_EQ(CF::Round_Amount_2(c.in), c.paise) << c.in;
    }
    // Computed half rupees that binary arithmetic puts just below the half.
    EXPECT_DOUBLE_EQ(CF::Round_Amount(375 / 100.0 * 3.6), 14); // 13.499999999999998
    // On paper 21.25 times 3.6 is 76.5. A plain round of the stored product would give 76, so the
    // half must be recognised despite the binary error.
    EXPECT_DOUBLE_EQ(CF::Round_Amount(2125 / 100.0 * 3.6), 77); // 76.49999999999999
    EXPECT_DOUBLE_EQ(CF::Round_Amount(12512.5 * 0.12), 1502);
}

// Digits are grouped in crore, lakh, thousand and hundred, and the crore part may pass ninety
// nine: 1234567890 splits into 123 crore, 45 lakh, 67 thousand and 890.
TEST(CommonFunctions, AmountInWords)
{
    // The amount is rounded to paise before it is split, so 10.999 becomes 11.00 and reads Eleven
    // with no paise. A zero rupee part is still spoken, as in 0.5.
    struct Case {
        double amount;
        const char* words;
    } cases[] = {
        {0, "Rupees Zero Only"},
        {1, "Rupees One Only"},
        {15, "Rupees Fifteen Only"},
        {100, "Rupees One Hundred Only"},
        {1005, "Rupees One Thousand Five Only"},
        {99999, "Rupees Ninety Nine Thousand Nine Hundred Ninety Nine Only"},
        {100000, "Rupees One Lakh Only"},
        {123456.78, "Rupees One Lakh Twenty Three Thousand Four Hundred Fifty Six and Seventy Eight Paise Only"},
        {10000000, "Rupees One Crore Only"},
        {1234567890, "Rupees One Hundred Twenty Three Crore Forty Five Lakh Sixty Seven Thousand Eight Hundred Ninety Only"},
        {0.5, "Rupees Zero and Fifty Paise Only"},
        {-250, "Minus Rupees Two Hundred Fifty Only"},
        {10.999, "Rupees Eleven Only"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CF::Amount_In_Words(c.amount), QString::fromLatin1(c.words)) << c.amount;
}

TEST(CommonFunctions, Dates)
{
    EXPECT_EQ(CF::Date_To_SQL_Text("05/04/2019"), QStringLiteral("2019-04-05"));
    EXPECT_EQ(CF::Date_To_SQL_Text("5/4/2019"), QStringLiteral("2019-04-05"));
    // An impossible day gives empty text; it doesn't roll over into March.
    EXPECT_EQ(CF::Date_To_SQL_Text("31/02/2019"), QString());
    // A blank field counts as valid, whether it is empty, has bare slashes or holds the untouched
    // mask, so a caller that requires a date must check for that separately. A half-filled mask is
    // refused. The day comes first, which makes 12/13/2020 a date in month 13.
    struct Valid {
        const char* text;
        bool valid;
    } valid[] = {{"29/02/2020", true}, {"29/02/2019", false}, {"__/__/____", true}, {"//", true},
                 {"", true},           {"12/13/2020", false}, {"1/1/2020", true},   {"12/__/2020", false}};
    for (const Valid& v : valid)
        EXPECT_EQ(CF::Is_Valid_Date(v.text), v.valid) << v.text;

    EXPECT_EQ(CF::Date_Field_Text(QDate(2019, 4, 5)), QStringLiteral("05/04/2019"));
    EXPECT_EQ(CF::Date_Field_Text(QStringLiteral("2019-04-05")), QStringLiteral("05/04/2019"));
    EXPECT_EQ(CF::Date_Field_Text(QStringLiteral("5/4/2019")), QStringLiteral("05/04/2019"));
    EXPECT_EQ(CF::Date_Field_Text(QVariant()), QString());
    // Unlike the invalid QVariant above, this one has the type QDate but holds no date, as a null
    // date column may. Both must show an empty field.
    EXPECT_EQ(CF::Date_Field_Text(QVariant(QMetaType(QMetaType::QDate))), QString());

    EXPECT_EQ(CF::Date_Text_To_Value("05/04/2019"), QVariant(QDate(2019, 4, 5)));
    EXPECT_TRUE(CF::Date_Text_To_Value("__/__/____").isNull());
    EXPECT_TRUE(CF::Date_Text_To_Value("31/04/2019").isNull());

    // With L the first date may not be later than the second, with G not earlier. Equal dates pass
    // both ways, a blank first date passes, and a small g works like G.
    struct Order {
        const char* a;
        const char* b;
        const char* o;
        bool ok;
    } orders[] = {{"01/04/2019", "02/04/2019", "L", true}, {"02/04/2019", "01/04/2019", "L", false},
                  {"01/04/2019", "01/04/2019", "L", true}, {"01/04/2019", "01/04/2019", "G", true},
                  {"01/04/2019", "02/04/2019", "G", false}, {"__/__/____", "01/04/2019", "L", true},
                  {"03/04/2019", "02/04/2019", "g", true}};
    for (const Order& o : orders)
        EXPECT_EQ(CF::Check_Date_Order(o.a, o.b, o.o), o.ok) << o.a << " " << o.o << " " << o.b;

    MessageRecorder rec;
    EXPECT_TRUE(CF::Check_Date_With_Caption("01/04/2019", "Date of Joining"));
    EXPECT_TRUE(rec.entries().empty());
    // Is_Valid_Date accepts the blank mask, but this check refuses it and builds the message from
    // the caption.
    EXPECT_FALSE(CF::Check_Date_With_Caption("__/__/____", "Date of Joining"));
    EXPECT_EQ(rec.last(), QStringLiteral("Invalid Date of Joining..."));
}

TEST(CommonFunctions, TextsAndChecks)
{
    EXPECT_EQ(CF::Name_Print_Form("  ravi   kumar  rao "), QStringLiteral("RAVI KUMAR RAO"));
    // The form is five capitals, four digits and a capital, and the fourth letter is checked as
    // well: ABCXE1234F differs from the accepted ABCPE1234F only there. Surrounding blanks are
    // ignored.
    struct Pan {
        const char* pan;
        bool ok;
    } pans[] = {{"ABCPE1234F", true}, {"abcpe1234f", false}, {"ABCXE1234F", false}, {"ABCPE1234", false},
                {"ABCPE12345", false}, {" AAACT9999Z ", true}, {"PANNOTAVBL", false}, {"", false}};
    for (const Pan& p : pans)
        EXPECT_EQ(CF::Is_Valid_PAN(p.pan), p.ok) << p.pan;

    MessageRecorder rec;
    EXPECT_TRUE(CF::Check_Not_Blank("x", "Name"));
    EXPECT_TRUE(rec.entries().empty());
    EXPECT_FALSE(CF::Check_Not_Blank("  ", "Name"));
    EXPECT_EQ(rec.last(), QStringLiteral("Name Can't Be Blank..."));
    // A short caption such as Name is completed to a sentence, while a text that is already a full
    // message is shown unchanged.
    EXPECT_FALSE(CF::Check_Not_Blank(QVariant(), "Please Enter Employee Code..."));
    EXPECT_EQ(rec.last(), QStringLiteral("Please Enter Employee Code..."));
}

class CommonFunctionsDb : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one must stop by
        // itself before it touches db().
        if (IsSkipped())
            return;
        test::createCoreTables(db());
        db().execute("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('CITY', 'Pune')");
        db().execute("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DEPT', 'Accounts')");
        db().execute("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('CITY', 'O''Hara')");
        // Both employees share a name and get EMP_ID 1 and 2 in the order of insertion; the
        // look-ups by id and by name rely on that.
        db().execute("INSERT INTO EMP (EMP_CODE, EMP_NAME) VALUES ('E1', 'Asha')");
        db().execute("INSERT INTO EMP (EMP_CODE, EMP_NAME) VALUES ('E2', 'Asha')");
    }
};

TEST_P(CommonFunctionsDb, LookUps)
{
    EXPECT_TRUE(CF::Master_Name_Exists(db(), "CITY", "Pune"));
    EXPECT_FALSE(CF::Master_Name_Exists(db(), "DEPT", "Pune"));
    EXPECT_TRUE(CF::Master_Name_Exists(db(), "CITY", "O'Hara"));
    const qint64 pune = CF::Master_Id_Of_Name(db(), "CITY", "Pune");
    EXPECT_GT(pune, 0);
    // Accounts exists, but under DEPT. Names are searched within their own TABLE_NAME, and 0 means
    // not found.
    EXPECT_EQ(CF::Master_Id_Of_Name(db(), "CITY", "Accounts"), 0);
    EXPECT_EQ(CF::Master_Name_Of_Id(db(), pune), QStringLiteral("Pune"));
    EXPECT_EQ(CF::Master_Name_Of_Id(db(), 999), QString());

    EXPECT_EQ(CF::Field_Value_Of_Id(db(), "EMP", "EMP_CODE", "EMP_ID", 2), QStringLiteral("E2"));
    // A null field and, below, a missing row both read as empty text, so the result can't tell
    // them apart.
    EXPECT_EQ(CF::Field_Value_Of_Id(db(), "EMP", "DOJ", "EMP_ID", 2), QString());
    EXPECT_EQ(CF::Field_Value_Of_Id(db(), "EMP", "EMP_CODE", "EMP_ID", 9), QString());
    EXPECT_EQ(CF::Id_Of_Name(db(), "EMP", "EMP_ID", "EMP_NAME", "Asha"), 1);
    // The extra condition carries its own bound value and picks the second Asha, where the name
    // alone gave id 1.
    EXPECT_EQ(CF::Id_Of_Name(db(), "EMP", "EMP_ID", "EMP_NAME", "Asha", {" AND EMP_CODE = ?", {"E2"}}), 2);
    EXPECT_EQ(CF::Id_Of_Name(db(), "EMP", "EMP_ID", "EMP_NAME", "Nobody"), 0);
    EXPECT_TRUE(CF::Value_Exists(db(), "EMP", "EMP_CODE", "E1"));
    EXPECT_FALSE(CF::Value_Exists(db(), "EMP", "EMP_CODE", "E1", {" AND EMP_NAME = ?", {"Other"}}));
    // The quotes stay part of the value that is compared. Pasted into the statement, this text
    // would make the condition true.
    EXPECT_FALSE(CF::Value_Exists(db(), "EMP", "EMP_CODE", "' OR '1'='1"));

    // Table and field names can't be bound as parameters, so a text that isn't a plain name throws
    // instead of being run. The count of 2 at the end shows that nothing was deleted.
    EXPECT_THROW(CF::Value_Exists(db(), "EMP; DELETE FROM EMP", "EMP_CODE", "E1"), db::DbError);
    EXPECT_THROW(CF::Field_Value_Of_Id(db(), "EMP", "EMP_CODE FROM EMP --", "EMP_ID", 1), db::DbError);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM EMP").toInt(), 2);
}

ZORV_INSTANTIATE_BACKENDS(CommonFunctionsDb);

} // namespace
