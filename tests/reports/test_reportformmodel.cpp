// The reports form's choices and the request they build, driven without a widget.
#include "reports/reportformmodel.h"
#include "tests/reports/reportsfixture.h"

#include <functional>

using namespace zorv;
using namespace zorv::reports;

namespace {

// Supplies a session over the fixture's company and a way to see which employees a finished
// request selects. The tests set choices on a ReportFormModel, let it build a request and then
// examine that request, both its fields and the rows its criteria return.
class ReportFormModelTest : public test::ReportsTest {
protected:
    // The payroll part comes from context(), so the session's month is June 2024 and its company
    // is "Test Company". The default printing name differs from that on purpose: a test can then
    // tell which of the two names reached the request.
    SessionPtr session(const QString& printName = QStringLiteral("Rao's Engineering Works")) const
    {
        auto s = std::make_shared<Session>();
        s->payroll = context();
        s->printCompanyName = printName;
        s->companyAddress = QStringLiteral("1 Head Office Road, Pune");
        s->personName = QStringLiteral("R. Rao");
        s->personDesig = QStringLiteral("Director");
        s->computerName = QStringLiteral("DESK1");
        return s;
    }
    // The codes of the employees the request's criteria select, in code order.
    QStringList selected(const ReportRequest& r) const
    {
        QString sql = QStringLiteral("SELECT EMP.EMP_CODE FROM EMP WHERE EMP.EMP_ID > 0");
        db::Params params;
        // Text and parameters are extended together, so the placeholders stay matched to their
        // values. The ordering is added only when the query is run, after the clause.
        r.criteria.appendTo(sql, params);
        QStringList codes;
        QSqlQuery q = db().exec(sql + QStringLiteral(" ORDER BY EMP.EMP_CODE"), params);
        while (q.next())
            codes << q.value(0).toString();
        return codes;
    }
};

// Every case goes through the same path: reset the model, make the choices, build the request,
// check its fields, then run its criteria against the database.
TEST_P(ReportFormModelTest, TheChoicesMakeTheRequest)
{
    struct Case {
        const char* what;
        // The choices are made on the model, as the form would make them, and the expectations are
        // then read from the request alone.
        std::function<void(ReportFormModel&)> choose;
        std::function<void(const ReportRequest&)> expect;
        QStringList employees;   // the codes the criteria select
    };
    // Kept as one string and split at the commas wherever a case expects all four employees.
    const QString all4 = QStringLiteral("E001,E002,E003,E004");
    const Case cases[] = {
        {"nothing chosen",
         [](ReportFormModel&) {},
         [&](const ReportRequest& r) {
             EXPECT_EQ(r.option, QStringLiteral("OSALARY_REGISTER"));
             EXPECT_EQ(r.month, june);   // the session's month
             // Without a typed period the dates stay invalid, which is how a request says that no
             // period was given.
             EXPECT_FALSE(r.fromDate.isValid());
             EXPECT_TRUE(r.locationOnly.isEmpty());
             EXPECT_EQ(r.answers.value(kAnswerCompanyName).toString(), QStringLiteral("Rao's Engineering Works"));
             EXPECT_EQ(r.answers.value(kAnswerCompanyAddress).toString(), QStringLiteral("1 Head Office Road, Pune"));
             EXPECT_EQ(r.answers.value(kAnswerResponsiblePerson).toString(), QStringLiteral("R. Rao"));
             EXPECT_EQ(r.answers.value(kAnswerResponsibleDesignation).toString(), QStringLiteral("Director"));
             EXPECT_EQ(r.answers.value(kAnswerComputerName).toString(), QStringLiteral("DESK1"));
             EXPECT_EQ(r.answers.value(kAnswerTitle).toString(), QStringLiteral("Salary Register"));
             // The held choice travels as a single letter: B when nothing is chosen, S for Stopped
             // and H for Held, as the later cases show.
             EXPECT_EQ(r.answers.value(QStringLiteral("HOLD")).toString(), QStringLiteral("B"));
             // A missing answer also reads as false, and a missing list as empty, so these checks
             // accept either an absent answer or an explicit one.
             EXPECT_FALSE(r.answers.value(kAnswerOnlyPickedEmployees).toBool());
             EXPECT_FALSE(r.answers.value(kAnswerForm16PartBOnly).toBool());
             EXPECT_TRUE(r.answers.value(QStringLiteral("LEAVE_IDS")).value<QList<int>>().isEmpty());
         },
         all4.split(QLatin1Char(','))},
        {"a month and a period",
         [](ReportFormModel& m) {
             m.month = QDate(2024, 5, 1);
             // The text is read as day, month, year, so this is 1 May and not 5 January.
             m.fromText = QStringLiteral("01/05/2024");
             // There is no month 13, so the end date must come out invalid while the valid start
             // date is still used.
             m.toText = QStringLiteral("31/13/2024");
         },
         [](const ReportRequest& r) {
             EXPECT_EQ(r.month, QDate(2024, 5, 1));
             EXPECT_EQ(r.fromDate, QDate(2024, 5, 1));
             EXPECT_FALSE(r.toDate.isValid());
         },
         all4.split(QLatin1Char(','))},
        {"a location and an employee picked",
         [this](ReportFormModel& m) {
             m.setPicks(PickList::Location, {{pune, QStringLiteral("Pune")}});
             // John works in Mumbai, so the Pune pick excludes him. The request still lists both
             // employee ids, but its criteria combine the picks and select only Asha.
             m.setPicks(PickList::Employee, {{asha, QStringLiteral("Asha Rao")}, {john, QStringLiteral("John D'Souza")}});
         },
         [this](const ReportRequest& r) {
             EXPECT_EQ(r.locationIds, QList<int>{pune});
             EXPECT_EQ(r.employeeIds, (QList<int>{asha, john}));
             // The location clause is also carried separately, with one parameter for the one
             // picked location.
             EXPECT_EQ(r.locationOnly.params.size(), 1);
         },
         {QStringLiteral("E001")}},
        {"a payment mode not asked is not applied",
         [](ReportFormModel& m) { m.paymentMode = QStringLiteral("NEFT"); },
         [](const ReportRequest&) {},
         all4.split(QLatin1Char(','))},
        {"a payment mode asked",
         [](ReportFormModel& m) {
             // The payment mode counts only while the form offers it. The previous case sets the
             // same mode without this flag and still selects all four employees.
             m.paymentOffered = true;
             m.paymentMode = QStringLiteral("NEFT");
         },
         [](const ReportRequest&) {},
         {QStringLiteral("E001"), QStringLiteral("E003")}},
        {"contract basis",
         [](ReportFormModel& m) { m.basis = QStringLiteral("Contract"); },
         [](const ReportRequest&) {},
         {QStringLiteral("E003")}},
        {"held, part B, flags",
         [this](ReportFormModel& m) {
             m.held = HeldChoice::Stopped;
             m.partBOnly = true;   // not asked: no answer
             m.showNonPrintableHeads = true;
             m.hraAnnexure = true;
             m.onlyPickedEmployees = true;
             // This flag is passed on in the request and is not part of the criteria: John has
             // left, yet he is still among the employees selected for this case.
             m.setCurrentOnly(true);
             // The id is only carried through to the answers, so no leave record has to exist for
             // it.
             m.setPicks(PickList::Leave, {{7, QStringLiteral("CL")}});
             m.title = QStringLiteral("Another Title");
         },
         [](const ReportRequest& r) {
             EXPECT_EQ(r.answers.value(QStringLiteral("HOLD")).toString(), QStringLiteral("S"));
             EXPECT_FALSE(r.answers.value(kAnswerForm16PartBOnly).toBool());
             EXPECT_TRUE(r.showNonPrintableHeads);
             EXPECT_TRUE(r.hraAnnexure);
             EXPECT_TRUE(r.currentOnly);
             EXPECT_FALSE(r.resignedOnly);
             EXPECT_TRUE(r.answers.value(kAnswerOnlyPickedEmployees).toBool());
             EXPECT_EQ(r.answers.value(QStringLiteral("LEAVE_IDS")).value<QList<int>>(), QList<int>{7});
             EXPECT_EQ(r.answers.value(kAnswerTitle).toString(), QStringLiteral("Another Title"));
         },
         all4.split(QLatin1Char(','))},
        {"resigned after current, part B asked",
         [](ReportFormModel& m) {
             m.setCurrentOnly(true);
             // The two flags exclude each other and the later one wins, so this call also switches
             // off the current-only choice made just before.
             m.setResignedOnly(true);
             m.held = HeldChoice::Held;
             // Part B takes effect only when the form offers the part choice. The case above sets
             // partBOnly without this and gets false.
             m.partOffered = true;
             m.partBOnly = true;
         },
         [](const ReportRequest& r) {
             EXPECT_FALSE(r.currentOnly);
             EXPECT_TRUE(r.resignedOnly);
             EXPECT_EQ(r.answers.value(QStringLiteral("HOLD")).toString(), QStringLiteral("H"));
             EXPECT_TRUE(r.answers.value(kAnswerForm16PartBOnly).toBool());
         },
         all4.split(QLatin1Char(','))},
    };
    // One session serves all the cases, while each case gets a new model.
    const SessionPtr s = session();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportFormModel m;
        // The reset has to come before the choices, since it would wipe them. The title is set in
        // between so that a case can still replace it.
        m.reset(QStringLiteral("OSALARY_REGISTER"), QStringLiteral("SalaryRegisterm"));
        m.title = QStringLiteral("Salary Register");
        c.choose(m);
        const ReportRequest r = m.buildRequest(*s);
        c.expect(r);
        // The criteria are the common clause of the model's criteria, and select these employees.
        const SqlFragment expected = Make_Query(s->payroll, m.criteria());
        // Comparing text and parameters shows that the request uses the common clause. Running it
        // below also catches an error that both sides would share.
        EXPECT_EQ(r.criteria.sql, expected.sql);
        EXPECT_EQ(r.criteria.params, expected.params);
        EXPECT_EQ(selected(r), c.employees);
    }
    // Without a printing name the company's own name is printed.
    ReportFormModel m;
    // A null printing name makes the model fall back to the company name in the payroll context.
    EXPECT_EQ(m.buildRequest(*session(QString())).answers.value(kAnswerCompanyName).toString(), QStringLiteral("Test Company"));
    // A reset forgets every choice.
    m.setPicks(PickList::Location, {{pune, QStringLiteral("Pune")}});
    m.hraAnnexure = true;
    // The reset is given the new option, so the earlier picks and flags must go while OPAYSLIP is
    // kept.
    m.reset(QStringLiteral("OPAYSLIP"));
    EXPECT_TRUE(m.picks(PickList::Location).isEmpty());
    EXPECT_FALSE(m.hraAnnexure);
    EXPECT_EQ(m.option, QStringLiteral("OPAYSLIP"));
}

TEST_P(ReportFormModelTest, PickersOfferWhatThePicksAllow)
{
    const SessionPtr s = session();
    ReportFormModel m;
    m.reset(QStringLiteral("OPAYSLIP"));
    QStringList names;
    for (const PickedItem& p : m.offered(s->payroll, PickList::Location, june))
        names << p.name;
    // The names are sorted before each comparison, so this test does not depend on the order in
    // which the model offers them.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Mumbai"), QStringLiteral("Pune")}));
    // Picking Mumbai narrows the employees offered next to the two who work there.
    m.setPicks(PickList::Location, {{mumbai, QStringLiteral("Mumbai")}});
    names.clear();
    for (const PickedItem& p : m.offered(s->payroll, PickList::Employee, june))
        names << p.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("John D'Souza"), QStringLiteral("Meena Shah")}));

    // The user-defined fields and the values the employees hold.
    const qint64 field = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE) VALUES ('BG', 'Blood Group', 'Text')"), {});
    db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'O+')"), {meena, field});
    db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'B+')"), {asha, field});
    m.udf = ReportFormModel::udfFields(db());
    // The test must stop here if the count is wrong, because the next lines read the first
    // element.
    ASSERT_EQ(m.udf.size(), 1u);
    EXPECT_EQ(m.udf[0].udfId, int(field));
    EXPECT_EQ(m.udf[0].name, QStringLiteral("Blood Group"));
    names.clear();
    for (const PickedItem& p : m.offeredUdfValues(s->payroll, int(field)))
        names << p.name;
    names.sort();
    // Mumbai is still picked at this point, yet Asha's value B+ is offered although she works in
    // Pune. The values offered are therefore not narrowed by the location pick.
    EXPECT_EQ(names, (QStringList{QStringLiteral("B+"), QStringLiteral("O+")}));
    // The Mumbai pick has to be cleared first. Combined with B+, which only Asha in Pune holds, it
    // would select nobody.
    m.setPicks(PickList::Location, {});
    m.udfOn = true;
    m.udf[0].values = {QStringLiteral("B+")};
    const ReportRequest r = m.buildRequest(*s);
    EXPECT_EQ(selected(r), QStringList{QStringLiteral("E001")});
}

TEST_P(ReportFormModelTest, TheMonthListRunsFromTheYearsStartToTheSalaryMonth)
{
    const SessionPtr s = session();
    // The list begins at the financial year's start in April and stops at the session's month,
    // although the year itself runs on to March 2025.
    EXPECT_EQ(ReportFormModel::monthNames(*s), (QStringList{QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June")}));
    // Names match regardless of case.
    EXPECT_EQ(ReportFormModel::monthOfName(*s, QStringLiteral("may")), QDate(2024, 5, 1));
    // A name is resolved within the whole financial year, not just the listed months. February
    // comes after the turn of the year, so it belongs to 2025.
    EXPECT_EQ(ReportFormModel::monthOfName(*s, QStringLiteral("February")), QDate(2025, 2, 1));
    EXPECT_EQ(ReportFormModel::monthOfName(*s, QStringLiteral("March")), QDate(2025, 3, 1));
    // An unknown name gives an invalid date, which callers have to test for.
    EXPECT_FALSE(ReportFormModel::monthOfName(*s, QStringLiteral("Smarch")).isValid());
}

// Without this instantiation the TEST_P bodies above would never be run.
ZORV_INSTANTIATE_BACKENDS(ReportFormModelTest);

} // namespace
