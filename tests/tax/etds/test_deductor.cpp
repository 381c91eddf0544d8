/*
 * Checks how the deductor's record is stored, refused and logged. A record goes from the fixture's
 * sample through storeDeductor or saveDeductor into the COMPANY table and comes back through
 * readDeductor; saveDeductor returns a refusal and writes nothing when a field fails. The lists of
 * states, sections and government categories are tested as the choices behind that record. The
 * TEST_P cases work on a database and share what they write only within one test, while the plain
 * TEST cases call functions on values alone.
 */
#include "etdsfixture.h"
#include "tax/etds/acknowledgements.h"

#include <QMap>
#include <QSet>
#include <functional>

using namespace zorv;
using namespace zorv::tax::etds;

namespace {

// Adds nothing to the fixture. It exists so that the database tests form a suite under their own
// name, which the instantiation further down refers to.
class DeductorTest : public test::EtdsFixture {};

TEST_P(DeductorTest, SavedDetailsReadBackAndASecondSaveUpdatesTheSameRow)
{
    // An empty COMPANY table reads as no record, not as a blank one. It also shows that the test
    // starts without a row, so the count of 1 below comes from the two stores here.
    EXPECT_FALSE(readDeductor(db()));
    DeductorDetails d = deductor();
    d.fdate = QDate(2025, 4, 1);
    d.tdate = QDate(2026, 3, 31);
    storeDeductor(d);
    d.place = QStringLiteral("Mumbai");
    // The index starts at 0, so this is the fifth address line. The backquote is part of the text
    // and has to come back unchanged.
    d.add[4] = QStringLiteral("O`Brien Road");
    storeDeductor(d);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMPANY")), 1);
    const auto back = readDeductor(db());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tanNo, d.tanNo);
    // State, address change flag and section code are not set in this test; they come from the
    // fixture's sample. Their return after the second store shows that an update keeps the columns
    // whose values did not change.
    EXPECT_EQ(back->state, 27);
    EXPECT_EQ(back->personMobile, d.personMobile);
    EXPECT_EQ(back->place, QStringLiteral("Mumbai"));
    EXPECT_EQ(back->add[4], QStringLiteral("O`Brien Road"));
    EXPECT_EQ(back->addChange, QStringLiteral("N"));
    EXPECT_EQ(back->fdate, QDate(2025, 4, 1));
    EXPECT_EQ(back->sectionCode, QStringLiteral("92B"));
}

TEST_P(DeductorTest, SaveChecksFirstAndStampsTheNameAndTheYear)
{
    DeductorDetails bad = deductor();
    // Eight characters where ten are required. The check runs before any write, so the refusal
    // names the field and COMPANY stays empty.
    bad.tanNo = QStringLiteral("MUMZ1234");
    const auto refused = saveDeductor(db(), bad, QStringLiteral("Zorv Printed"), QDate(2025, 4, 1), QDate(2026, 3, 31));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->field, QStringLiteral("MTAN_NO"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMPANY")), 0);
    // The result is an optional refusal, so an empty one means that the record was saved.
    EXPECT_FALSE(saveDeductor(db(), deductor(), QStringLiteral("Zorv Printed"), QDate(2025, 4, 1), QDate(2026, 3, 31)));
    auto d = readDeductor(db());
    // The printed name and the year come from the arguments of the save, not from the record
    // handed in with them.
    EXPECT_EQ(d->compName, QStringLiteral("Zorv Printed"));
    EXPECT_EQ(d->tdate, QDate(2026, 3, 31));
    // Moves the row already stored to another year without a record being passed. The details have
    // to be read again afterwards, because d is a copy taken before the change.
    stampFinancialYear(db(), QDate(2026, 4, 1), QDate(2027, 3, 31));
    d = readDeductor(db());
    EXPECT_EQ(d->fdate, QDate(2026, 4, 1));
    EXPECT_EQ(d->tdate, QDate(2027, 3, 31));
}

TEST_P(DeductorTest, TheStatesOfferedAreThoseOfTheReturnFileFormatWithTheirCodes)
{
    // The company's own state master may hold variants of a state; the list does not offer them.
    for (const auto& [name, code] : {std::pair{"TAMIL NADU-C", 29}, {"TAMIL NADU-M", 29}, {"OTHER COUNTRY", 99}, {"Maharashtra", 27}})
        db().exec(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES (?, ?)"), {QString::fromLatin1(name), code});
    // Apart from the date, the layouts are all that stateChoices is given. It receives no
    // database, so the rows inserted above must leave no trace in the list.
    const LayoutSet layouts = loadLayouts();
    // Turns the list into a lookup by name. Equal names would fold into one entry here, so the
    // size is checked on the list itself and not on the map.
    const auto codesOf = [](const QList<StateChoice>& states) {
        QMap<QString, int> byName;
        for (const StateChoice& s : states)
            byName.insert(s.name, s.code);
        return byName;
    };
    // The date picks the list: the last day of 2025-26 gives the states after the merger, and 30
    // June 2019 further down gives those before it.
    const QList<StateChoice> now = stateChoices(layouts, QDate(2026, 3, 31));
    const QMap<QString, int> codes = codesOf(now);
    ASSERT_EQ(now.size(), 37);   // 1 to 37 without 8, and 99
    // A code may stand for one state only. The map is keyed by name and would hide two names with
    // the same code, so the codes are collected in a set of their own.
    QSet<int> seen;
    QStringList names;
    for (const StateChoice& s : now) {
        EXPECT_FALSE(seen.contains(s.code)) << s.code;
        seen.insert(s.code);
        names << s.name;
    }
    // The list is ordered by name and not by code: OTHERS with 99 stands before TAMIL NADU with
    // 29.
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
    const struct {
        const char* name;
        int code;
    } published[] = {{"ANDAMAN AND NICOBAR ISLANDS", 1}, {"DADRA AND NAGAR HAVELI AND DAMAN AND DIU", 7}, {"MAHARASHTRA", 19},
                     {"ODISHA", 24}, {"TAMIL NADU", 29}, {"CHHATTISGARH", 33}, {"TELANGANA", 36}, {"LADAKH", 37}, {"OTHERS", 99}};
    // A name missing from the map yields 0, which is none of the codes expected here, so an absent
    // state fails in the same way as a wrong code.
    for (const auto& p : published)
        EXPECT_EQ(codes.value(QLatin1String(p.name)), p.code) << p.name;
    // The lookup respects case, so the mixed-case name counts as a variant from the state master.
    // The last two names are the territories as they were called before they merged.
    for (const char* gone : {"TAMIL NADU-C", "TAMIL NADU-M", "OTHER COUNTRY", "Maharashtra", "DAMAN AND DIU", "DADRA AND NAGAR HAVELI"})
        EXPECT_FALSE(codes.contains(QLatin1String(gone))) << gone;
    // Before the two territories merged, each had its own code, and Ladakh had none yet.
    const QMap<QString, int> then = codesOf(stateChoices(layouts, QDate(2019, 6, 30)));
    // The merged territory took over code 7 and code 8 lapsed, which is why the later list has a
    // gap at 8.
    EXPECT_EQ(then.value(QStringLiteral("DADRA AND NAGAR HAVELI")), 7);
    EXPECT_EQ(then.value(QStringLiteral("DAMAN AND DIU")), 8);
    EXPECT_FALSE(then.contains(QStringLiteral("LADAKH")));
    EXPECT_FALSE(then.contains(QStringLiteral("DADRA AND NAGAR HAVELI AND DAMAN AND DIU")));
}

// A category list left without a choice is blank for the checks and keeps its stored letter.
TEST_P(DeductorTest, ABlankCategoryChoiceKeepsTheStoredLetterButIsCheckedAsBlank)
{
    // Fills the five government columns with letters, so that the saves below show whether a blank
    // choice overwrites them.
    DeductorDetails stored = deductor();
    stored.paoCode = QStringLiteral("A");
    stored.ddoCode = QStringLiteral("S");
    stored.ministryName = QStringLiteral("D");
    stored.paoReg = QStringLiteral("E");
    stored.ddoReg = QStringLiteral("G");
    storeDeductor(stored);

    // A company: the five lists are cleared and disabled; their columns keep their letters.
    DeductorDetails shown = deductor();
    // The new place proves that the save really wrote the row. Without it, unchanged letters could
    // just as well mean that no update took place.
    shown.place = QStringLiteral("Pune");
    EXPECT_FALSE(saveDeductor(db(), shown, QStringLiteral("P"), QDate(2025, 4, 1), QDate(2026, 3, 31)));
    auto back = readDeductor(db());
    EXPECT_EQ(back->deductorType, QStringLiteral("K"));
    EXPECT_EQ(back->paoCode, QStringLiteral("A"));
    EXPECT_EQ(back->ddoCode, QStringLiteral("S"));
    EXPECT_EQ(back->ministryName, QStringLiteral("D"));
    EXPECT_EQ(back->paoReg, QStringLiteral("E"));
    EXPECT_EQ(back->ddoReg, QStringLiteral("G"));
    EXPECT_EQ(back->place, QStringLiteral("Pune"));

    // A state government: the ministry list is cleared, stays enabled and is asked for, whatever
    // the column holds.
    shown.deductorType = QStringLiteral("S");
    // The ministry is left blank while its column still holds D from the first store. The check
    // has to judge the choice handed in, or the D would pass for an answer.
    shown.paoCode = QStringLiteral("S");
    shown.paoReg = QStringLiteral("S");
    shown.ddoReg = QStringLiteral("S");
    const auto refused = saveDeductor(db(), shown, QStringLiteral("P"), QDate(2025, 4, 1), QDate(2026, 3, 31));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->field, QStringLiteral("MMINISTRY_NAME"));
    EXPECT_EQ(refused->message, QStringLiteral("Ministry Name Can't Be Blank..."));
    // The refused record had type S. The row still says K, so no part of a refused record reaches
    // the table.
    EXPECT_EQ(readDeductor(db())->deductorType, QStringLiteral("K"));

    // A type list left blank is asked for even though the row holds a type.
    shown = deductor();
    // Starting again from the sample drops the state government choices, so the missing type is
    // the fault that gets reported. The K in the row must not stand in for it.
    shown.deductorType.clear();
    const auto noType = saveDeductor(db(), shown, QStringLiteral("P"), QDate(2025, 4, 1), QDate(2026, 3, 31));
    ASSERT_TRUE(noType);
    EXPECT_EQ(noType->field, QStringLiteral("MDEDUCTOR_TYPE"));
}

// The four numbers are rows of ALLMST with TABLE_NAME 'ACK'. The array starts at 0 and SRNO at 1,
// so SRNO 3 is read into n[2].
TEST_P(DeductorTest, AcknowledgementNumbersKeepFourRows)
{
    db().exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, SRNO) VALUES ('ACK', 'QTWWUMIA', 3)"));
    // SRNO 7 lies outside the four slots. Reading passes over it and writing leaves it alone,
    // which makes the total at the end 5: four slots and this row.
    db().exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, SRNO) VALUES ('ACK', 'IGNORED', 7)"));
    AcknowledgementNumbers n = readAcknowledgements(db());
    EXPECT_EQ(n[2], QStringLiteral("QTWWUMIA"));
    EXPECT_TRUE(n[0].isEmpty() && n[1].isEmpty() && n[3].isEmpty());
    n[0] = QStringLiteral("QTQCYWIC");
    writeAcknowledgements(db(), n);
    n[3] = QStringLiteral("QTZOIPKC");
    // The second write has to update the rows of the first, or the count would exceed four. An
    // empty slot has a row as well: n[1] is never filled, yet SRNO 1 to 4 are all present.
    writeAcknowledgements(db(), n);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'ACK' AND SRNO BETWEEN 1 AND 4")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'ACK'")), 5);
    // QString treats null and empty text as equal, so the unused slot matches whichever of the two
    // the backend returns.
    EXPECT_EQ(readAcknowledgements(db()), (AcknowledgementNumbers{QStringLiteral("QTQCYWIC"), QString(), QStringLiteral("QTWWUMIA"),
                                                                  QStringLiteral("QTZOIPKC")}));
}

// Parameterised tests run only once they are instantiated. The tests below use another suite name,
// because one suite cannot mix TEST with TEST_P.
ZORV_INSTANTIATE_BACKENDS(DeductorTest);

// The section codes offered are those the year's statement carries, under the Act in force for
// the tax year: the 1961 Act's 92A and 92B to 2025-26, the 2025 Act's payment codes 1001 and 1002
// from 2026-27. A code stored under the other Act stands for its counterpart where there is one.
TEST(EtdsDeductor, TheSectionCodesOfferedFollowTheActOfTheTaxYear)
{
    // The argument is the calendar year in which the tax year starts, so 2025 asks for 1 April
    // 2025 and thereby for 2025-26. The expectation inside must not become an ASSERT, which cannot
    // be used in a lambda that returns a value.
    const auto codes = [](int year) {
        QStringList out;
        for (const SectionChoice& c : sectionCodeChoices(QDate(year, 4, 1))) {
            EXPECT_FALSE(c.text.isEmpty()) << c.code.toStdString();
            out << c.code;
        }
        return out;
    };
    EXPECT_EQ(codes(2024), (QStringList{QStringLiteral("92A"), QStringLiteral("92B")}));
    EXPECT_EQ(codes(2025), (QStringList{QStringLiteral("92A"), QStringLiteral("92B")}));
    EXPECT_EQ(codes(2026), (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    // An empty choice means that no offered code fits. Case and surrounding blanks do not matter:
    // "92a" gives 92A in 2025, and " 92A " is first recognised as 92A and then carried over to
    // 1001 in 2026.
    struct Case {
        const char* stored;
        int year;
        const char* choice;
    } cases[] = {
        {"92B", 2025, "92B"}, {"92a", 2025, "92A"}, {"1002", 2025, ""},   // no later code in an earlier year
        {"1002", 2026, "1002"}, {"92B", 2026, "1002"}, {" 92A ", 2026, "1001"},
        {"92C", 2026, ""},     // Union Government: not offered
        {"94J", 2026, ""},     {"", 2026, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sectionCodeChoice(QLatin1String(c.stored), QDate(c.year, 4, 1)), QLatin1String(c.choice)) << c.stored << " " << c.year;
}

TEST(EtdsDeductor, SaveChecksRefuseTheFirstFaultyField)
{
    // Each change spoils one thing in a fresh sample. Blanks are judged by field: an address line
    // of two spaces counts as empty, while a trailing space makes the TAN eleven characters long
    // and fails it on length. Changing the type to A alone is enough to make the PAO code
    // compulsory.
    struct Case {
        const char* name;
        std::function<void(DeductorDetails&)> change;
        const char* field;
        const char* message;
    } cases[] = {
        {"blank TAN", [](DeductorDetails& d) { d.tanNo.clear(); }, "MTAN_NO", "TAN No. Can't Be Blank..."},
        {"TAN of 9", [](DeductorDetails& d) { d.tanNo = QStringLiteral("MUMZ1234B"); }, "MTAN_NO", "Tan No. Length Should 10 Character"},
        {"TAN with a blank", [](DeductorDetails& d) { d.tanNo = QStringLiteral("MUMZ12345B "); }, "MTAN_NO", "Tan No. Length Should 10 Character"},
        {"no address", [](DeductorDetails& d) { d.add[0] = QStringLiteral("  "); }, "MADD1", "Address Line1 Can't Be Blank..."},
        {"no state", [](DeductorDetails& d) { d.state = 0; }, "MSTATE", "Deductor State Can't Be Blank..."},
        {"unknown type", [](DeductorDetails& d) { d.deductorType = QStringLiteral("C"); }, "MDEDUCTOR_TYPE", "Deductor Type Can't Be Blank..."},
        {"no person PAN", [](DeductorDetails& d) { d.personPanNo.clear(); }, "MPERSON_PAN_NO", "Person Pan No Can't Be Blank..."},
        {"no section", [](DeductorDetails& d) { d.sectionCode.clear(); }, "MSECTION_CODE", "Section Code Can't Be Blank..."},
        {"central govt without PAO code", [](DeductorDetails& d) { d.deductorType = QStringLiteral("A"); }, "MPAO_CODE", "PAO Code Can't Be Blank..."},
        {"bad PAN", [](DeductorDetails& d) { d.panNo = QStringLiteral("AAACZ1234"); }, "MPAN_NO", "Invalid PAN No..."},
        {"hyphenated phone", [](DeductorDetails& d) { d.phone = QStringLiteral("022-2200"); }, "MPHONE", "Only Numeric Value is Allowed..."},
        {"phone with a blank inside", [](DeductorDetails& d) { d.personPhone = QStringLiteral("022 2200"); }, "MPERSON_PHONE", "Only Numeric Value is Allowed..."},
        {"mobile of 11 digits", [](DeductorDetails& d) { d.personMobile = QStringLiteral("98200123456"); }, "MPERSON_MOBILE", "Only Numeric Value is Allowed..."},
    };
    // The unchanged sample has to pass first, otherwise a case below could report a fault that its
    // own change did not cause.
    EXPECT_FALSE(checkForSave(test::sampleDeductor()));
    for (const Case& c : cases) {
        DeductorDetails d = test::sampleDeductor();
        c.change(d);
        const auto r = checkForSave(d);
        // Stops the test here, because the lines below dereference the result and an empty
        // optional must not be read.
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->field, QLatin1String(c.field)) << c.name;
        EXPECT_EQ(r->message, QLatin1String(c.message)) << c.name;
    }
    // A company deductor needs no government particulars; an empty PAN of the deductor passes.
    DeductorDetails company = test::sampleDeductor();
    // The deductor's PAN is checked only when there is one: empty passes, nine characters fail.
    // The responsible person's PAN, in contrast, is required.
    company.panNo.clear();
    EXPECT_FALSE(checkForSave(company));
    // A number check passes any text that reads as a number; nothing limits the phone's digits.
    for (const char* phone : {"", "02222001234567", " 2200123", "2200.5"}) {
        // The first long number has 14 digits and passes, whereas a mobile number of 11 digits is
        // refused above. The accepted texts include a leading blank and a decimal point, but a
        // blank between digits fails.
        DeductorDetails d = test::sampleDeductor();
        d.phone = QLatin1String(phone);
        EXPECT_FALSE(checkForSave(d)) << phone;
    }
    // The TAN is checked for its length alone: ten characters of any kind save.
    for (const char* tan : {"MUM123456B", "mumz12345b", "1234567890"}) {
        DeductorDetails d = test::sampleDeductor();
        d.tanNo = QLatin1String(tan);
        EXPECT_FALSE(checkForSave(d)) << tan;
    }
}

TEST(EtdsDeductor, EachGovernmentListShowsTheTextOfAStoredLetter)
{
    // A letter has meaning only together with its list: E is a state body in the ministry list and
    // a central one in the registration list. The texts are compared exactly, down to the double
    // space in one of them.
    struct Case {
        GovernmentList list;
        const char* letter;
        const char* shown;   // "" when the list shows nothing
    } cases[] = {
        {GovernmentList::PaoCode, "A", "central govt."},
        {GovernmentList::DdoCode, "L", "Local Authority -Central Govt."},
        {GovernmentList::MinistryName, "S", ""},   // the ministry list has no state government
        {GovernmentList::MinistryName, "E", "Statutory body - State Govt."},
        {GovernmentList::Registration, "E", "Statutory Body - Central Govt."},
        {GovernmentList::Registration, "N", "Local Authority - State  Govt."},
        {GovernmentList::PaoCode, "K", ""},
        {GovernmentList::PaoCode, "", ""},
    };
    for (const Case& c : cases) {
        // A negative index means that the list has no such letter. It must be tested before at(),
        // which requires a valid position.
        const int i = governmentChoiceIndex(c.list, QLatin1String(c.letter));
        EXPECT_EQ(i < 0 ? QString() : governmentChoices(c.list).at(i).text, QLatin1String(c.shown)) << c.letter;
    }
}

// Unlike checkForSave, which returns one refusal, deductorChecks returns a list of findings. The
// quarter is passed separately because it is checked along with the record.
TEST(EtdsDeductor, TheNineteenChecksLogEachFault)
{
    EXPECT_TRUE(deductorChecks(test::sampleDeductor(), QStringLiteral("Q1")).isEmpty());
    // A finding consists of the field's label, the remark and the value found. The PAN is logged
    // in capitals, while a quarter of "q4" and a flag of "y" are logged as given and count as
    // faults. Lengths are tried one past the limit, such as 76 against 75 or 21 against 20. These
    // limits are separate from those of saving: a phone of more than ten digits can be saved but
    // is logged here.
    struct Case {
        const char* name;
        std::function<void(DeductorDetails&)> change;
        const char* quarter;
        CheckFinding finding;
    } cases[] = {
        {"empty TAN", [](DeductorDetails& d) { d.tanNo.clear(); }, "Q1", {"Company TAN No.", "Tan No. Length Should 10", ""}},
        {"PAN of 9 in capitals", [](DeductorDetails& d) { d.panNo = QStringLiteral("aaacz1234"); }, "Q1", {"Company PAN No.", "Length Should 10", "AAACZ1234"}},
        {"small q4", [](DeductorDetails&) {}, "q4", {"Quarter No.", "Should Q1/Q2/Q3/Q4", "q4"}},
        {"name of 76", [](DeductorDetails& d) { d.companyName = QString(76, QLatin1Char('N')); }, "Q1",
         {"Company Name", "Length is More Than 75 Character Should be less than 75", QString(76, QLatin1Char('N'))}},
        {"address of 26", [](DeductorDetails& d) { d.add[0] = QString(26, QLatin1Char('a')); }, "Q1",
         {"Company Address Line1", " Address Length Should be 25", QString(26, QLatin1Char('a'))}},
        {"empty address", [](DeductorDetails& d) { d.add[0].clear(); }, "Q1", {"Company Address Line1", " Address Line1 Can't Be Blank", ""}},
        {"state 0", [](DeductorDetails& d) { d.state = 0; }, "Q1", {"Company State Code", "State Code Can't Be Zero", "0"}},
        {"PIN of 5", [](DeductorDetails& d) { d.pinNo = QStringLiteral("40001"); }, "Q1", {"Company PIN No.", "Pin Code Should Numeric 6 Digit", "40001"}},
        {"STD of 6", [](DeductorDetails& d) { d.stdNo = QStringLiteral("022001"); }, "Q1",
         {"Company STD Code", "Std Code Should Numeric Maximum 5 Digit", "022001"}},
        {"phone of 11", [](DeductorDetails& d) { d.phone = QStringLiteral("22001234567"); }, "Q1",
         {"Company Phone No.", "Phone No. Should Numeric Maximum 10 Digit", "22001234567"}},
        {"address changed y", [](DeductorDetails& d) { d.addChange = QStringLiteral("y"); }, "Q1",
         {"Company Address Changed Since Last Return", "Company Address Changed Should Y/N", "y"}},
        {"designation of 21", [](DeductorDetails& d) { d.desig = QString(21, QLatin1Char('d')); }, "Q1",
         {"Company Person Designation", "Company Person Designation Should Maximum 20 Character and Can't Be Blank", QString(21, QLatin1Char('d'))}},
        {"person PIN text", [](DeductorDetails& d) { d.personPinNo = QStringLiteral("40000A"); }, "Q1",
         {"Company Person PIN No.", "Pin Code Should Numeric 6 Digit", "40000A"}},
    };
    for (const Case& c : cases) {
        DeductorDetails d = test::sampleDeductor();
        c.change(d);
        const QList<CheckFinding> found = deductorChecks(d, QLatin1String(c.quarter));
        // One spoiled field must give one finding, so an empty TAN is not reported twice. The
        // ASSERT also protects front(), which needs a list with at least one entry.
        ASSERT_EQ(found.size(), 1) << c.name;
        EXPECT_EQ(found.front(), c.finding) << c.name << " " << found.front().errName.toStdString() << " / " << found.front().remark.toStdString();
    }
}

} // namespace
