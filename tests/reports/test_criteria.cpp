/*
 * Runs the SQL that is built from report choices against the fixture's company and compares the
 * rows that come back with the expected ones. Employee clauses are appended to a plain query on
 * EMP and judged by the codes they select, while picker queries are judged by the names they
 * offer. Choices come from two sources: the criteria hold what was picked, and the payroll context
 * holds the locations the user is limited to. Other checks cover how values are bound and how
 * header texts fall back to a default.
 */
#include "reports/criteria.h"
#include "tests/reports/reportsfixture.h"

#include <QSqlQuery>
#include <functional>

using namespace zorv;
using namespace zorv::reports;

namespace {

class CriteriaTest : public test::ReportsTest {
protected:
    // The codes of the employees a clause selects.
    QStringList selected(const SqlFragment& clause) const
    {
        // The condition on EMP_ID holds for every fixture employee. It is there so that the query
        // already has a WHERE for the clause to extend.
        QString sql = QStringLiteral("SELECT EMP.EMP_CODE FROM EMP WHERE EMP.EMP_ID > 0");
        db::Params params;
        // The clause adds its text and its values together, which keeps placeholders and
        // parameters in the same order. The ORDER BY can only follow after that.
        clause.appendTo(sql, params);
        sql += QStringLiteral(" ORDER BY EMP.EMP_CODE");
        QStringList codes;
        QSqlQuery q = db().exec(sql, params);
        while (q.next())
            codes << q.value(0).toString();
        return codes;
    }
};

TEST_P(CriteriaTest, EachCriterionSelectsItsRows)
{
    const int udf = int(db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME) VALUES ('TEAM', 'Team')"), {}));
    // Ravi and Meena get different values for one field, and the other two employees have none.
    db().execute(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, ?)"), {ravi, udf, QStringLiteral("O'Neil")});
    db().execute(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, ?)"), {meena, udf, QStringLiteral("Blue")});
    // Meena's leaving date becomes the day before the financial year starts on 1 April 2024. John
    // left on 15 June, inside the year, so leaving out previous-year leavers must drop E003 and
    // keep E004.
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 3, 31), meena});

    struct Case {
        const char* what;
        // A case may change the context as well as the criteria, because the user's own locations
        // are part of the context.
        std::function<void(ReportCriteria&, payroll::PayrollContext&)> set;
        QStringList codes;
    };
    const QStringList all{QStringLiteral("E001"), QStringLiteral("E002"), QStringLiteral("E003"), QStringLiteral("E004")};
    const std::vector<Case> cases{
        {"nothing picked", [](ReportCriteria&, payroll::PayrollContext&) {}, all},
        {"payment mode All", [](ReportCriteria& c, payroll::PayrollContext&) { c.paymentMode = QStringLiteral("All"); }, all},
        {"user's locations", [&](ReportCriteria&, payroll::PayrollContext& x) { x.userLocations = {pune}; },
         {QStringLiteral("E001"), QStringLiteral("E002")}},
        {"picked location outside the user's", [&](ReportCriteria& c, payroll::PayrollContext& x) {
             // The two limits are combined, so a pick outside the user's locations selects nobody
             // rather than widening the access.
             x.userLocations = {pune};
             c.locationIds = {mumbai};
         }, {}},
        {"payment mode and grades", [&](ReportCriteria& c, payroll::PayrollContext&) {
             // The two grades cover all four employees, so the payment mode alone narrows the
             // result. Several picks in one list are alternatives to each other.
             c.paymentMode = QStringLiteral("NEFT");
             c.gradeIds = {gradeA, gradeB};
         }, {QStringLiteral("E001"), QStringLiteral("E003")}},
        {"contract basis", [](ReportCriteria& c, payroll::PayrollContext&) { c.basis = Basis::Contract; }, {QStringLiteral("E003")}},
        {"salary basis", [](ReportCriteria& c, payroll::PayrollContext&) { c.basis = Basis::Salary; },
         {QStringLiteral("E001"), QStringLiteral("E002"), QStringLiteral("E004")}},
        {"picked employees", [&](ReportCriteria& c, payroll::PayrollContext&) { c.employeeIds = {john, asha}; },
         {QStringLiteral("E001"), QStringLiteral("E004")}},
        {"user-defined value with an apostrophe", [&](ReportCriteria& c, payroll::PayrollContext&) {
             c.udfOn = true;
             c.udf = {{udf, {QStringLiteral("O'Neil")}}};
         }, {QStringLiteral("E002")}},
        {"user-defined filter switched off", [&](ReportCriteria& c, payroll::PayrollContext&) { c.udf = {{udf, {QStringLiteral("Blue")}}}; },
         all},
        {"previous-year leavers left out", [](ReportCriteria& c, payroll::PayrollContext&) { c.excludePreviousYearLeavers = true; },
         {QStringLiteral("E001"), QStringLiteral("E002"), QStringLiteral("E004")}},
    };
    for (const Case& k : cases) {
        // Criteria and context are made afresh for each case, so that no choice carries over into
        // the next one.
        ReportCriteria c;
        payroll::PayrollContext x = context();
        k.set(c, x);
        EXPECT_EQ(selected(Make_Query(x, c)), k.codes) << k.what;
    }
}

TEST_P(CriteriaTest, PicksAreBoundNeverSpliced)
{
    ReportCriteria c;
    // As a bound value this is just a payment mode that no employee has. Spliced into the text,
    // its quotes would end the literal and change the condition.
    c.paymentMode = QStringLiteral("NEFT' OR 'x'='x");
    c.gradeIds = {gradeA};
    const SqlFragment q = Make_Query(context(), c);
    EXPECT_FALSE(q.sql.contains(QLatin1Char('\'')));
    // One parameter is the payment mode and the other is the single grade.
    EXPECT_EQ(q.params.size(), 2);
    EXPECT_TRUE(selected(q).isEmpty());
    // The month is bound first and then the year, so December 2019 gives 12 and 2019.
    EXPECT_EQ(Make_Month_Query(QStringLiteral("ATT.MONTH"), QDate(2019, 12, 1)).params, (db::Params{12, 2019}));
    // A column name cannot be bound as a parameter, so idList has to refuse text that is not a
    // plain name.
    EXPECT_THROW(idList(QStringLiteral("EMP.ID; DROP TABLE EMP"), {1}), db::DbError);
}

TEST_P(CriteriaTest, HeaderValuesOfOnePickedLocation)
{
    // Only Pune gets a PF number. Mumbai therefore shows the fallback for a location without one,
    // and the ESIC check shows the same for Pune.
    db().execute(QStringLiteral("UPDATE LOCATION SET LOCATION_PF_NO = 'PUPUN0012345' WHERE ID = ?"), {pune});
    EXPECT_EQ(ReturnLocationAddress(db(), {pune}, QStringLiteral("Head office")), QStringLiteral("12 FC Road, Pune 411004"));
    // An address is used only when exactly one location is picked. Two or none give the default
    // text.
    EXPECT_EQ(ReturnLocationAddress(db(), {pune, mumbai}, QStringLiteral("Head office")), QStringLiteral("Head office"));
    EXPECT_EQ(ReturnLocationAddress(db(), {}, QStringLiteral("Head office")), QStringLiteral("Head office"));
    EXPECT_EQ(ReturnPFNo(db(), {pune}, QStringLiteral("SETTING8")), QStringLiteral("PUPUN0012345"));
    EXPECT_EQ(ReturnPFNo(db(), {mumbai}, QStringLiteral("SETTING8")), QStringLiteral("SETTING8"));
    EXPECT_EQ(ReturnEsicNo(db(), {pune}, QStringLiteral("SETTING9")), QStringLiteral("SETTING9"));
    // Pune was inserted first, so this order does not follow the ids.
    EXPECT_EQ(ReturnLocalTitle(locationNames(db(), {mumbai, pune})), QStringLiteral(" [Mumbai,Pune]"));
    EXPECT_EQ(ReturnLocalTitle({}), QString());
    for (const char* all : {"all", "ALL", "All"})
        EXPECT_EQ(ReturnLocalTitle({QLatin1String(all)}), QString()) << all;
    // "All" suppresses the suffix only when it stands alone. Beside another name it is treated
    // like any other entry.
    EXPECT_EQ(ReturnLocalTitle({QStringLiteral("All"), QStringLiteral("Pune")}), QStringLiteral(" [All,Pune]"));
    EXPECT_EQ(ReturnLocalTitle({QStringLiteral("MUMBAI"), QStringLiteral("PUNE")}), QStringLiteral(" [MUMBAI,PUNE]"));
    // The quoted list of 225 characters still gives a suffix; 226 give none.
    EXPECT_EQ(ReturnLocalTitle({QString(224, QLatin1Char('x'))}), QString());
    // The limit counts the quotes but the suffix does not show them: 223 characters and 2 quotes
    // make 225, while the suffix is 223 plus a space and two brackets, 226.
    EXPECT_EQ(ReturnLocalTitle({QString(223, QLatin1Char('x'))}).size(), 226);
    // Two names cost four quotes and a comma: 110 + 110 + 5 = 225, which still fits. One more
    // character, as in the next check, makes 226.
    EXPECT_EQ(ReturnLocalTitle({QString(110, QLatin1Char('x')), QString(110, QLatin1Char('y'))}).size(), 224);
    EXPECT_EQ(ReturnLocalTitle({QString(110, QLatin1Char('x')), QString(111, QLatin1Char('y'))}), QString());
    EXPECT_EQ(Remove_Special_Characters(QStringLiteral("A-1, Road #5 [East]")), QStringLiteral("A-1, Road 5 East"));
}

TEST_P(CriteriaTest, PickersOfferWhatTheUserMayPick)
{
    // Reads the second column, which holds the name. The query's own order is kept, so the
    // comparisons below check the sorting too.
    const auto names = [&](const PickerQuery& q) {
        QStringList out;
        QSqlQuery r = db().exec(q.sql, q.params);
        while (r.next())
            out << r.value(1).toString();
        return out;
    };
    payroll::PayrollContext x = context();
    ReportCriteria c;
    EXPECT_EQ(names(pickerQuery(x, PickList::Location, c)), (QStringList{QStringLiteral("Mumbai"), QStringLiteral("Pune")}));
    x.userLocations = {mumbai};
    EXPECT_EQ(names(pickerQuery(x, PickList::Location, c)), QStringList{QStringLiteral("Mumbai")});
    EXPECT_EQ(names(pickerQuery(x, PickList::Employee, c)), (QStringList{QStringLiteral("John D'Souza"), QStringLiteral("Meena Shah")}));
    c.option = QStringLiteral("OFULL_FINAL_SET");
    // John is the only employee with settlement and leaving dates, so this option drops Meena
    // although she is in the same location.
    EXPECT_EQ(names(pickerQuery(x, PickList::Employee, c)), QStringList{QStringLiteral("John D'Souza")});
    // The user's limit and the option are cleared so that the picked location alone decides the
    // next result.
    x.userLocations.clear();
    c.option.clear();
    c.locationIds = {pune};
    EXPECT_EQ(names(pickerQuery(x, PickList::Employee, c)), (QStringList{QStringLiteral("Asha Rao"), QStringLiteral("Ravi Kumar")}));
    // Several attendance rows for June carry sheet 1, yet it must be offered once.
    EXPECT_EQ(names(pickerQuery(x, PickList::Sheet, c, june)), QStringList{QStringLiteral("1")});

    // The head picker lists by report: reimbursement heads, every head, earnings, or earnings
    // other than salary type S.
    db().execute(QStringLiteral("DELETE FROM EDPS"));
    head(QStringLiteral("BASIC"), QStringLiteral("E"), 1);
    head(QStringLiteral("PF"), QStringLiteral("D"), 2);
    // head() stored E as the salary type, so type S has to be set afterwards. This leaves BASIC as
    // an earning of type S, PF as a deduction and LTA as the only reimbursement head.
    db().execute(QStringLiteral("UPDATE EDPS SET SALARY_TYPE = 'S' WHERE EDPS = 'BASIC'"));
    head(QStringLiteral("LTA"), QStringLiteral("E"), 3);
    db().execute(QStringLiteral("UPDATE EDPS SET REM = 1 WHERE EDPS = 'LTA'"));
    struct Case {
        const char* option;
        QStringList heads;
    };
    // The expected lists are in name order. By serial number PF, with 2, would come before LTA,
    // with 3.
    const Case cases[] = {
        {"OREIMBURSMENT_STATEMENT", {QStringLiteral("LTA")}},
        {"OREIMBURSMENT_BALANCE", {QStringLiteral("LTA")}},
        {"OANNUAL_SHEET_SUMMARY", {QStringLiteral("BASIC"), QStringLiteral("LTA"), QStringLiteral("PF")}},
        {"OSALARY_VARIATION", {QStringLiteral("BASIC"), QStringLiteral("LTA")}},
        {"OANNUAL_SHEET_SUMMARY_DEPT", {QStringLiteral("LTA")}},
        {"OCTC", {QStringLiteral("LTA")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.option);
        c.option = QLatin1String(k.option);
        EXPECT_EQ(names(pickerQuery(x, PickList::Head, c)), k.heads);
    }
}

// A TEST_P body does not run until its suite is instantiated, so this line is what makes the tests
// above run.
ZORV_INSTANTIATE_BACKENDS(CriteriaTest);

} // namespace
