#include "builder/reportbuildermodel.h"
#include "platform/workbook/workbookreader.h"
#include "schema/seeds.h"
#include "tests/builder/builderfixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace zorv;
using namespace zorv::builder;

namespace zorv::test {
namespace {

class BuilderModel : public BuilderTest {
protected:
    payroll::PayrollContext context(const QString& user, int userId, QList<int> locations = {}) const
    {
        payroll::PayrollContext c;
        c.db = db();
        c.companyCode = const_cast<BuilderModel*>(this)->company().code();
        c.monthStart = month;
        c.monthEnd = month.addMonths(1).addDays(-1);
        c.userName = user;
        c.userId = userId;
        c.userLocations = std::move(locations);
        return c;
    }
    payroll::PayrollContext admin() const { return context(schema::adminUserName(), 1); }
    // A user holding, on the report builder, the rights named in `rights` ("AEDV"), and the view
    // right on the employee master and salary processing when `personal`/`pay`.
    int clerk(const char* rights, bool personal = false, bool pay = false)
    {
        const int user = int(db().insert(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD, USER_TYPE) VALUES ('clerk', 'x', 'USER')"), {}));
        auto grant = [&](const char* item, const char* r) {
            const qint64 menu = db().insert(QStringLiteral("INSERT INTO MENUMST (CAPTION_NAME, MENU_NAME, MODULE, VISIBLE) VALUES (?, ?, '', 1)"),
                                            {QString::fromLatin1(item), QString::fromLatin1(item)});
            const QString s = QString::fromLatin1(r);
            db().exec(QStringLiteral("INSERT INTO USERPER (MENU_ID, USER_ID, PER_ADD, PER_EDIT, PER_DELETE, PER_PRINT, PER_VIEW) "
                                     "VALUES (?, ?, ?, ?, ?, 0, ?)"),
                      {menu, user, int(s.contains(QLatin1Char('A'))), int(s.contains(QLatin1Char('E'))), int(s.contains(QLatin1Char('D'))),
                       int(s.contains(QLatin1Char('V')))});
        };
        grant(kReportBuilderItem, rights);
        if (personal)
            grant("mnuEmployeeMaster", "V");
        if (pay)
            grant("mnuProcessSalary", "V");
        return user;
    }
    const CatalogueField& field(const ReportBuilderModel& m, const char* shown, const char* table = nullptr) const
    {
        for (const CatalogueField& f : m.catalogue().fields())
            if (f.shownName == QLatin1String(shown) && (!table || f.table == QLatin1String(table)))
                return f;
        throw std::runtime_error(shown);
    }
};

TEST_P(BuilderModel, PickingSwitchesConditionsAndRefusesRepeatedNames)
{
    ReportBuilderModel m;
    m.load(admin(), false);
    EXPECT_FALSE(m.conditionOn(QStringLiteral("EMP_CODE")));
    EXPECT_TRUE(m.pick(field(m, "PAN_NO", "EMP")));
    EXPECT_FALSE(m.pick(field(m, "PAN_NO", "LOCATION")));
    EXPECT_TRUE(m.conditionOn(QStringLiteral("EMP_CODE")));
    EXPECT_TRUE(m.userFieldFilterAvailable());
    EXPECT_TRUE(m.pick(field(m, "DEPARTMENT")));
    m.setCondition(QStringLiteral("EMP_CODE"), {QStringLiteral("9"), QStringLiteral("10"), {}});
    m.setCondition(QStringLiteral("DEPARTMENT"), {QStringLiteral("Accounts"), {}, {}});
    EXPECT_TRUE(m.movePicked(1, -1));
    EXPECT_FALSE(m.movePicked(0, -1));
    EXPECT_EQ(m.picked().first().shownName, QStringLiteral("DEPARTMENT"));
    // Removing the last field of a table switches its conditions off and clears their values.
    m.removePicked(1);
    EXPECT_FALSE(m.conditionOn(QStringLiteral("EMP_CODE")));
    EXPECT_TRUE(m.condition(QStringLiteral("EMP_CODE")).from.isEmpty());
    EXPECT_EQ(m.condition(QStringLiteral("DEPARTMENT")).from, QStringLiteral("Accounts"));
}

TEST_P(BuilderModel, DataAreasListTheirCataloguedEntries)
{
    ReportBuilderModel m;
    m.load(admin(), false); // no linked program: no ATTENDANCE
    const std::pair<const char*, int> counts[] = {
        {"EMP MASTER", 40}, {"LOCATION MASTER", 13}, {"BANK MASTER", 10}, {"LEAVE MASTER", 8}, {"HOLIDAY MASTER", 3},
        {"DEPT MASTER", 2}, {"DESIG MASTER", 2}, {"COST CENTER MASTER", 2}, {"CITY MASTER", 2}, {"GRADE MASTER", 14},
        {"PROFESSIONAL TAX", 3}, {"LOAN MASTER", 7}, {"INVESTMENT MASTER", 5}, {"UDF", 2}, {"EDPS", 4}, {"SHIFT", 4},
        {"ATTENDANCE", 0}, {"SALARY", 16}, {"PF/ESI", 4}, {"emp master", 0}};
    for (const auto& [area, n] : counts)
        EXPECT_EQ(m.listArea(QLatin1String(area)).size(), n) << area;
    EXPECT_EQ(m.areas().size(), 18);
    EXPECT_EQ(m.listArea(QStringLiteral("EMP MASTER")).first().shownName, QStringLiteral("EMP_CODE"));
    EXPECT_EQ(m.listArea(QStringLiteral("EMP MASTER")).last().shownName, QStringLiteral("IFSC_CODE"));

    // Shown name, column and table of the entries whose table is not their area's usual one.
    struct Entry {
        const char* area;
        const char* shown;
        const char* column;
        const char* table;
    };
    const Entry entries[] = {
        {"LEAVE MASTER", "LEAVE_TYPE", "DOC_TYPE", "LEAVETRAN"},
        {"LEAVE MASTER", "PAID_TYPE", "LEAVE_TYPE", "LEAVEMST"},
        {"LEAVE MASTER", "LEAVE_MONTH", "DOC_DATE", "LEAVETRAN"},
        {"LOCATION MASTER", "STATE", "STATE", "STATE"},
        {"LOCATION MASTER", "TYPE", "CITY_TYPE", "LOCATION"},
        {"PF/ESI", "EMPLOYER_ESI_BASIC_CONTRIBUTION", "ESI_BASIC_EMPLR", "VPF_ESI"},
        {"PF/ESI", "EMPLOYER_ESI_CONTRIBUTION", "EESI_AMT", "PF_ESI"},
        {"INVESTMENT MASTER", "INVEST_AMT", "AMOUNT", "SAVING"},
        {"INVESTMENT MASTER", "WEBSITE_HEAD", "INVESTH_REMARK", "INVESTH"},
        {"DEPT MASTER", "DEPARTMENT_CODE", "FIELD_VALUE", "ALLMST DEPARTMENT"},
        {"SALARY", "AAMOUNT", "PAMOUNT", "VATTS"},
        {"EDPS", "Basic", "[Basic]", "EDPS"},
        {"UDF", "Blood", "[Blood]", "EMP_UDF"},
    };
    for (const Entry& e : entries) {
        int found = 0;
        for (const CatalogueField& f : m.listArea(QLatin1String(e.area)))
            if (f.shownName == QLatin1String(e.shown)) {
                ++found;
                EXPECT_EQ(f.column, QLatin1String(e.column)) << e.shown;
                EXPECT_EQ(f.table, QLatin1String(e.table)) << e.shown;
            }
        EXPECT_EQ(found, 1) << e.shown;
    }
}

// The salary heads and the user-defined fields are read from the company at each choice.
TEST_P(BuilderModel, HeadsAndUserFieldsAreReadAtEachChoice)
{
    ReportBuilderModel m;
    m.load(admin(), false);
    const int arrears = head("Arrears", "E");
    insert("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES ('U3', 'Age', 'TEXT', 0)");
    auto shown = [&](const char* area) {
        QStringList out;
        for (const CatalogueField& f : m.listArea(QLatin1String(area)))
            out << f.shownName;
        return out;
    };
    // Heads by id whatever their names, each once however often the area is chosen.
    const QStringList heads{QStringLiteral("Basic"), QStringLiteral("HRA"), QString(70, QLatin1Char('L')),
                            QStringLiteral("Spl \"Pay' Allow"), QStringLiteral("Arrears")};
    EXPECT_EQ(shown("EDPS"), heads);
    EXPECT_EQ(shown("EDPS"), heads);
    EXPECT_EQ(shown("UDF"), (QStringList{QStringLiteral("Age"), QStringLiteral("Blood"), QStringLiteral("Team")}));

    // A head listed after the screen opened can be picked and viewed.
    line(e9, arrears, 500, 450);
    m.pick(field(m, "EMP_CODE"));
    m.pick(field(m, "Arrears"));
    m.pick(field(m, "AAMOUNT"));
    ASSERT_EQ(m.view().status, ViewStatus::Shown);
    EXPECT_EQ(m.result().headers().at(2), QStringLiteral("Arrears_AAMOUNT"));
}

// A condition is switched by the table of a picked field, not by its frame.
TEST_P(BuilderModel, TheLastFieldOfATableSwitchesItsConditionsOff)
{
    ReportBuilderModel m;
    m.load(admin(), false);
    m.pick(field(m, "SAL_DATE")); // ATT
    m.pick(field(m, "BAMOUNT"));  // VATTS
    m.pick(field(m, "Basic"));
    ASSERT_TRUE(m.conditionOn(QStringLiteral("SAL_MONTH")));
    m.setCondition(QStringLiteral("SAL_MONTH"), {QStringLiteral("01/05/2024"), QStringLiteral("01/05/2024"), {}});
    EXPECT_EQ(m.view().status, ViewStatus::NotFound);

    // Removing the last "ATT" field switches the salary months off while a "VATTS" field stays.
    m.removePicked(0);
    EXPECT_FALSE(m.conditionOn(QStringLiteral("SAL_MONTH")));
    EXPECT_TRUE(m.condition(QStringLiteral("SAL_MONTH")).from.isEmpty());
    m.setCondition(QStringLiteral("SAL_MONTH"), {QStringLiteral("01/05/2024"), QStringLiteral("01/05/2024"), {}});
    ASSERT_EQ(m.view().status, ViewStatus::Shown); // a condition switched off does not apply
    EXPECT_EQ(m.result().rowCount(), 3);

    // Picking an "ATT" field again switches them on; a second field of a table keeps its values.
    m.pick(field(m, "WORK_DAYS"));
    EXPECT_TRUE(m.conditionOn(QStringLiteral("SAL_MONTH")));
    m.pick(field(m, "EMP_CODE"));
    m.setCondition(QStringLiteral("EMP_CODE"), {QStringLiteral("9"), QStringLiteral("9"), {}});
    m.pick(field(m, "EMP_NAME"));
    EXPECT_EQ(m.condition(QStringLiteral("EMP_CODE")).from, QStringLiteral("9"));
    m.newReport();
    EXPECT_FALSE(m.conditionOn(QStringLiteral("EMP_CODE")));
}

// The filter grid lives from a tick of the box to the next tick, clear or refresh.
TEST_P(BuilderModel, TheUserFieldGridGoesWithTheTickAndTheRefresh)
{
    ReportBuilderModel m;
    m.load(admin(), false);
    m.pick(field(m, "EMP_CODE"));
    auto rows = [&] {
        EXPECT_EQ(m.view().status, ViewStatus::Shown);
        return m.result().rowCount();
    };
    m.setUserFieldFilterOn(true);
    ASSERT_EQ(m.userFieldRows().size(), 2);
    m.setUserFieldValues(udfBlood, {QStringLiteral("O+")});
    EXPECT_EQ(rows(), 2);
    m.setUserFieldFilterOn(false);
    EXPECT_TRUE(m.userFieldRows().isEmpty());
    EXPECT_EQ(rows(), 4);
    // Ticked again: a fresh grid without values, and so no filter.
    m.setUserFieldFilterOn(true);
    ASSERT_EQ(m.userFieldRows().size(), 2);
    EXPECT_TRUE(m.userFieldRows().first().values.isEmpty());
    EXPECT_EQ(rows(), 4);
    m.setUserFieldValues(udfBlood, {QStringLiteral("O+")});
    EXPECT_EQ(rows(), 2);
    // The refresh of the conditions cuts the grid back; the box stays ticked and nothing filters.
    m.refreshConditions();
    EXPECT_TRUE(m.userFieldRows().isEmpty());
    EXPECT_TRUE(m.userFieldFilterOn());
    EXPECT_EQ(rows(), 4);
}

TEST_P(BuilderModel, ViewSaysRecordNotFoundOnlyForAnEmptyResult)
{
    ReportBuilderModel m;
    m.load(admin(), false);
    EXPECT_EQ(m.view().status, ViewStatus::NothingPicked);
    m.pick(field(m, "EMP_CODE"));
    ViewOutcome v = m.view();
    EXPECT_EQ(v.status, ViewStatus::Shown);
    EXPECT_EQ(m.result().rowCount(), 4);
    EXPECT_EQ(m.result().headers(), (QStringList{QStringLiteral("S.No"), QStringLiteral("EMP_CODE")}));
    EXPECT_EQ(m.result().data(m.result().index(3, 1)).toString(), QStringLiteral("A1"));
    EXPECT_EQ(m.result().data(m.result().index(3, 0)).toInt(), 4);

    m.setCondition(QStringLiteral("EMP_CODE"), {QStringLiteral("X1"), QStringLiteral("X2"), {}});
    v = m.view();
    EXPECT_EQ(v.status, ViewStatus::NotFound);
    EXPECT_EQ(v.message, QStringLiteral("Record not found."));

    // The holidays pair with the employees the code range takes: none.
    m.pick(field(m, "HOLIDAY_NAME"));
    v = m.view();
    EXPECT_EQ(v.status, ViewStatus::NotFound);
    EXPECT_EQ(v.message, QStringLiteral("Record not found."));
    m.setCondition(QStringLiteral("EMP_CODE"), {QStringLiteral("9"), QStringLiteral("9"), {}});
    EXPECT_EQ(m.view().status, ViewStatus::Shown);
    EXPECT_EQ(m.result().rowCount(), 1);
    EXPECT_EQ(m.result().data(m.result().index(0, 2)).toString(), QStringLiteral("Diwali"));

    m.removePicked(1);
    // A sort on the first two fields with one field picked.
    m.setSort(true, SortExtent::FirstTwoFields);
    v = m.view();
    EXPECT_EQ(v.status, ViewStatus::Refused);
    EXPECT_EQ(v.message, QStringLiteral("Record not found.\nPlease check the selection."));
    m.setSort(true, SortExtent::All);
    m.setCondition(QStringLiteral("DOR"), {QStringLiteral("32/01/2024"), QStringLiteral("01/02/2024"), {}});
    EXPECT_EQ(m.view().message, QStringLiteral("Record not found.\nPlease check the selection."));
}

TEST_P(BuilderModel, RightsAreCheckedWhereTheActionRuns)
{
    const int user = clerk("A");
    ReportBuilderModel m;
    m.load(context(QStringLiteral("clerk"), user), false);
    m.pick(field(m, "EMP_CODE"));
    ViewOutcome v = m.view();
    EXPECT_EQ(v.status, ViewStatus::Refused);
    EXPECT_EQ(v.message, QStringLiteral("You do not have the right to do this..."));
    // Saving a new report needs the add right only.
    EXPECT_EQ(m.save(QStringLiteral("C1"), QStringLiteral("Codes")).outcome, SaveOutcome::Saved);
    ASSERT_EQ(m.savedReports().size(), 1);
    ASSERT_EQ(m.loadSaved(m.savedReports().first().id).status, LoadStatus::Loaded);
    EXPECT_EQ(m.save(QStringLiteral("C1"), QStringLiteral("Codes again")).outcome, SaveOutcome::Refused);
    const DeleteOutcome barred = m.deleteByCode(QStringLiteral("C1"));
    EXPECT_EQ(barred.deleted, 0);
    EXPECT_EQ(barred.message, QStringLiteral("You do not have the right to do this..."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM REP_MST"), 1);

    db().exec(QStringLiteral("UPDATE USERPER SET PER_VIEW = 1 WHERE USER_ID = ?"), {user});
    m.newReport();
    m.pick(field(m, "EMP_CODE"));
    EXPECT_EQ(m.view().status, ViewStatus::Shown);
    m.pick(field(m, "PAN_NO", "EMP"));
    v = m.view();
    EXPECT_EQ(v.message, QStringLiteral("You have no right to see PAN_NO."));
}

TEST_P(BuilderModel, AadhaarIsMaskedWithoutTheEmployeeMastersEditRight)
{
    const int user = clerk("V", true, false);
    ReportBuilderModel m;
    m.load(context(QStringLiteral("clerk"), user), false);
    m.pick(field(m, "EMP_CODE"));
    m.pick(field(m, "AADHAAR_NO"));
    m.setSort(true, SortExtent::FirstField);
    ASSERT_EQ(m.view().status, ViewStatus::Shown);
    EXPECT_EQ(m.result().data(m.result().index(1, 2)).toString(), QStringLiteral("XXXXXXXX9012"));
    ReportBuilderModel barred;
    barred.load(context(QStringLiteral("clerk"), user), true);
    barred.pick(field(barred, "AADHAAR_NO"));
    EXPECT_EQ(barred.view().status, ViewStatus::Refused);
    m.newReport();
    m.pick(field(m, "EMP_CODE"));
    m.pick(field(m, "NET_AMT"));
    EXPECT_EQ(m.view().message, QStringLiteral("You have no right to see NET_AMT."));
}

TEST_P(BuilderModel, ChoicesAndResultsKeepToTheAllottedLocations)
{
    ReportBuilderModel m;
    m.load(context(schema::adminUserName(), 1, {pune}), false);
    // Codes in their text order.
    EXPECT_EQ(m.choices(QStringLiteral("EMP_CODE")), (QStringList{QStringLiteral("Empty"), QStringLiteral("10"), QStringLiteral("9")}));
    EXPECT_EQ(m.choices(QStringLiteral("LOCATION")), (QStringList{QStringLiteral("Empty"), QStringLiteral("Pune")}));
    EXPECT_EQ(m.userFieldValueChoices(udfBlood), (QStringList{QStringLiteral("A'B"), QStringLiteral("O+")}));
    m.pick(field(m, "EMP_NAME"));
    ASSERT_EQ(m.view().status, ViewStatus::Shown);
    EXPECT_EQ(m.result().rowCount(), 2);
    ReportBuilderModel all;
    all.load(admin(), false);
    EXPECT_EQ(all.choices(QStringLiteral("EMP_CODE")),
              (QStringList{QStringLiteral("Empty"), QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("A1")}));
    EXPECT_EQ(all.choices(QStringLiteral("DEPARTMENT")), (QStringList{QStringLiteral("Empty"), QStringLiteral("Accounts"), QStringLiteral("Stores")}));
    EXPECT_EQ(all.choices(QStringLiteral("SAL_MONTH")), QStringList{QStringLiteral("01/06/2024")});
    EXPECT_EQ(all.choices(QStringLiteral("LEAVE_MONTH")).value(4), QStringLiteral("Apr"));
}

TEST_P(BuilderModel, ConditionChoicesAsTheCompanyHoldsThem)
{
    // With the register's ('', P): a day code met with two letters is offered twice.
    db().exec(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL, LINK_TYPE) VALUES (?, ?, 'A', 'CL')"), {e10, QDate(2024, 6, 4)});
    db().exec(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL, LINK_TYPE) VALUES (?, ?, 'P', 'CL')"), {e2, QDate(2024, 6, 4)});
    ReportBuilderModel m;
    m.load(admin(), false);
    EXPECT_EQ(m.choices(QStringLiteral("STATUS")), (QStringList{QStringLiteral("P"), QStringLiteral("CL"), QStringLiteral("CL")}));
    // Short lists without any entry: no "Empty" either; with designations only, departments hold "Empty".
    db().execute(QStringLiteral("DELETE FROM ALLMST"));
    m.refreshConditions();
    EXPECT_TRUE(m.choices(QStringLiteral("DEPARTMENT")).isEmpty());
    EXPECT_TRUE(m.choices(QStringLiteral("DESIGNATION")).isEmpty());
    insert("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('DESIG', 'Clerk', 'CLK')");
    m.refreshConditions();
    EXPECT_EQ(m.choices(QStringLiteral("DEPARTMENT")), QStringList{QStringLiteral("Empty")});
    EXPECT_EQ(m.choices(QStringLiteral("DESIGNATION")), (QStringList{QStringLiteral("Empty"), QStringLiteral("Clerk")}));
}

// Refresh All empties the report in the making but keeps its code, its mode and the sort.
TEST_P(BuilderModel, RefreshAllKeepsTheModeTheSortAndTheJoiningDates)
{
    ReportBuilderModel m;
    m.load(admin(), false);
    m.pick(field(m, "EMP_CODE"));
    ASSERT_EQ(m.save(QStringLiteral("R1"), QStringLiteral("Codes")).outcome, SaveOutcome::Saved);
    ASSERT_EQ(m.loadSaved(m.savedReports().first().id).status, LoadStatus::Loaded);
    m.setSort(true, SortExtent::FirstField);
    m.setCondition(QStringLiteral("EMP_CODE"), {QStringLiteral("9"), QStringLiteral("9"), {}});
    m.setCondition(QStringLiteral("DOJ"), {QStringLiteral("01/01/2020"), {}, {}});
    m.refreshAll();
    EXPECT_TRUE(m.picked().isEmpty());
    EXPECT_FALSE(m.conditionOn(QStringLiteral("EMP_CODE")));
    EXPECT_TRUE(m.condition(QStringLiteral("EMP_CODE")).from.isEmpty());
    EXPECT_EQ(m.condition(QStringLiteral("DOJ")).from, QStringLiteral("01/01/2020"));
    EXPECT_EQ(m.sortExtent(), SortExtent::FirstField);
    EXPECT_NE(m.loadedId(), 0);
    // Still the loaded report: a save writes over it.
    m.pick(field(m, "EMP_NAME"));
    const SaveResult again = m.save(QStringLiteral("R1"), QStringLiteral("Names"));
    ASSERT_EQ(again.outcome, SaveOutcome::Saved) << again.message.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM REP_MST"), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT REP_VALUE FROM REP_MST")).toString(), QStringLiteral("EMP_NAME"));
}

// The names a column looks up in the employee master are those of the user's locations only.
TEST_P(BuilderModel, LookedUpNamesKeepToTheAllottedLocations)
{
    db().exec(QStringLiteral("UPDATE EMP SET HOD_EMP_ID = ?, HOD_EMP_ID2 = ?, HRD_EMP_ID = ? WHERE EMP_ID = ?"), {eA1, e10, e2, e9});
    const auto ashasRow = [&](const QList<int>& locations) {
        ReportBuilderModel m;
        m.load(context(schema::adminUserName(), 1, locations), false);
        for (const char* f : {"EMP_NAME", "HOD", "HOD2", "HR_PERSON"})
            EXPECT_TRUE(m.pick(field(m, f))) << f;
        EXPECT_EQ(m.view().status, ViewStatus::Shown);
        for (int r = 0; r < m.result().rowCount(); ++r)
            if (m.result().data(m.result().index(r, 1)).toString() == QLatin1String("Asha"))
                return QStringList{m.result().data(m.result().index(r, 2)).toString(), m.result().data(m.result().index(r, 3)).toString(),
                                   m.result().data(m.result().index(r, 4)).toString()};
        return QStringList{QStringLiteral("no row")};
    };
    EXPECT_EQ(ashasRow({}), (QStringList{QStringLiteral("Chetan"), QStringLiteral("Bina, R."), QStringLiteral("Dev")}));
    EXPECT_EQ(ashasRow({pune}), (QStringList{QString(), QStringLiteral("Bina, R."), QString()}));
}

// A saved report keeps every row of the filter grid with its values, ticked or not, and a row
// without values too; loading it ticks the box.
TEST_P(BuilderModel, SavedUserFieldValuesKeepEveryRowOfTheGrid)
{
    ReportBuilderModel m;
    m.load(admin(), false);
    const QString sep(QChar(29));
    auto stored = [&](qint64 id) {
        return db().scalar(QStringLiteral("SELECT REP_UDF FROM REP_MST WHERE ID = ?"), {id}).toString();
    };
    m.pick(field(m, "EMP_CODE"));
    m.setUserFieldFilterOn(true);
    m.setUserFieldValues(udfBlood, {QStringLiteral("O+")});
    // A cancelled choice on the other row switches the filter off; the grid keeps Blood's values.
    m.setUserFieldValues(udfTeam, {});
    ASSERT_FALSE(m.userFieldFilterOn());
    const SaveResult off = m.save(QStringLiteral("U1"), QStringLiteral("Grid kept"));
    ASSERT_EQ(off.outcome, SaveOutcome::Saved) << off.message.toStdString();
    EXPECT_EQ(stored(off.id), QString::number(udfBlood) + QStringLiteral("|'O+'") + sep + QString::number(udfTeam) + QStringLiteral("|"));

    m.pick(field(m, "EMP_CODE"));
    m.setUserFieldFilterOn(true);
    const SaveResult none = m.save(QStringLiteral("U2"), QStringLiteral("No values"));
    ASSERT_EQ(none.outcome, SaveOutcome::Saved) << none.message.toStdString();
    EXPECT_EQ(stored(none.id), QString::number(udfBlood) + QStringLiteral("|") + sep + QString::number(udfTeam) + QStringLiteral("|"));
    ASSERT_EQ(m.loadSaved(none.id).status, LoadStatus::Loaded);
    EXPECT_TRUE(m.userFieldFilterOn());

    ASSERT_EQ(m.loadSaved(off.id).status, LoadStatus::Loaded);
    EXPECT_TRUE(m.userFieldFilterOn());
    EXPECT_EQ(m.userFieldRows().first().values, QStringList{QStringLiteral("O+")});
    ASSERT_EQ(m.view().status, ViewStatus::Shown);
    EXPECT_EQ(m.result().rowCount(), 2);

    // A report kept without values leaves the box and the grid as they stand.
    m.newReport();
    m.pick(field(m, "EMP_CODE"));
    const SaveResult bare = m.save(QStringLiteral("U3"), QStringLiteral("No grid"));
    ASSERT_EQ(bare.outcome, SaveOutcome::Saved) << bare.message.toStdString();
    EXPECT_EQ(stored(bare.id), QString());
    m.pick(field(m, "EMP_CODE"));
    m.setUserFieldFilterOn(true);
    m.setUserFieldValues(udfBlood, {QStringLiteral("O+")});
    ASSERT_EQ(m.loadSaved(bare.id).status, LoadStatus::Loaded);
    EXPECT_TRUE(m.userFieldFilterOn());
    EXPECT_EQ(m.userFieldRows().first().values, QStringList{QStringLiteral("O+")});
    ASSERT_EQ(m.view().status, ViewStatus::Shown);
    EXPECT_EQ(m.result().rowCount(), 2);
    // Values of a field no longer in the master: the box is ticked over a fresh grid.
    db().exec(QStringLiteral("UPDATE REP_MST SET REP_UDF = ? WHERE ID = ?"), {QStringLiteral("999|'x'"), bare.id});
    ASSERT_EQ(m.loadSaved(bare.id).status, LoadStatus::Loaded);
    EXPECT_TRUE(m.userFieldFilterOn());
    ASSERT_EQ(m.userFieldRows().size(), 2);
    EXPECT_TRUE(m.userFieldRows().first().values.isEmpty());
    ASSERT_EQ(m.view().status, ViewStatus::Shown);
    EXPECT_EQ(m.result().rowCount(), 4);
}

// A text that reads as a date shows as one, in the list and in the workbook.
TEST_P(BuilderModel, TextsThatReadAsDatesShowAsDates)
{
    udf(eA1, udfTeam, "15/01/2024");
    ReportBuilderModel m;
    m.load(admin(), false);
    m.pick(field(m, "EMP_CODE"));
    m.pick(field(m, "Team"));
    ASSERT_EQ(m.view().status, ViewStatus::Shown);
    QStringList shown;
    for (int r = 0; r < m.result().rowCount(); ++r)
        shown << m.result().data(m.result().index(r, 1)).toString() + QLatin1Char('=') + m.result().data(m.result().index(r, 2)).toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("2=Blue"), QStringLiteral("9=Red"), QStringLiteral("10="), QStringLiteral("A1=15-Jan-24")}));
}

// The headings are made anew at every view; the rows go only when the statement is about to run.
TEST_P(BuilderModel, AViewStoppedBeforeItsStatementKeepsTheLastRows)
{
    ReportBuilderModel m;
    m.load(admin(), false);
    m.pick(field(m, "EMP_CODE"));
    ASSERT_EQ(m.view().status, ViewStatus::Shown);
    ASSERT_EQ(m.result().rowCount(), 4);

    // A sort on two fields with one picked stops before the statement.
    m.pick(field(m, "EMP_NAME"));
    m.removePicked(0);
    m.setSort(true, SortExtent::FirstTwoFields);
    EXPECT_EQ(m.view().message, kCheckSelectionText);
    EXPECT_EQ(m.result().headers(), (QStringList{QStringLiteral("S.No"), QStringLiteral("EMP_NAME")}));
    EXPECT_EQ(m.result().rowCount(), 4);

    // Nothing picked: "S.No" alone over the last rows.
    m.removePicked(0);
    EXPECT_EQ(m.view().status, ViewStatus::NothingPicked);
    EXPECT_EQ(m.result().headers(), QStringList{QStringLiteral("S.No")});
    EXPECT_EQ(m.result().rowCount(), 4);
    EXPECT_EQ(m.result().data(m.result().index(3, 0)).toInt(), 4);

    // A statement the database refuses: its headings over an empty list.
    db().exec(QStringLiteral("DROP TABLE HOLLYDAY"));
    m.pick(field(m, "HOLIDAY_NAME"));
    m.setSort(true, SortExtent::All);
    EXPECT_EQ(m.view().status, ViewStatus::Failed);
    EXPECT_EQ(m.result().headers(), (QStringList{QStringLiteral("S.No"), QStringLiteral("HOLIDAY_NAME")}));
    EXPECT_EQ(m.result().rowCount(), 0);
}

TEST_P(BuilderModel, SaveLoadAndDeleteThroughTheScreen)
{
    ReportBuilderModel m;
    m.load(admin(), false);
    m.pick(field(m, "EMP_CODE"));
    m.pick(field(m, "Blood"));
    m.setCondition(QStringLiteral("EMP_NAME"), {{}, {}, {QStringLiteral("Bina, R."), QStringLiteral("Dev")}});
    m.setUserFieldFilterOn(true);
    ASSERT_EQ(m.userFieldRows().size(), 2);
    m.setUserFieldValues(udfBlood, {QStringLiteral("O+")});
    const SaveResult s = m.save(QStringLiteral(" B1 "), QStringLiteral("Blood, by code"));
    ASSERT_EQ(s.outcome, SaveOutcome::Saved) << s.message.toStdString();
    EXPECT_TRUE(m.picked().isEmpty());
    EXPECT_EQ(m.savedReports().size(), 1);

    // Another report in the making: loading replaces its fields and conditions.
    m.pick(field(m, "DEPARTMENT"));
    m.setCondition(QStringLiteral("DEPARTMENT"), {QStringLiteral("Stores"), {}, {}});
    // The bank and leave month, which no saved report keeps, stay as they are.
    const ConditionValue bank{QStringLiteral("Harbour Bank"), {}, {}};
    const ConditionValue june{QStringLiteral("Jun"), {}, {}};
    m.setCondition(QStringLiteral("BANK"), bank);
    m.setCondition(QStringLiteral("LEAVE_MONTH"), june);
    ASSERT_EQ(m.loadSaved(s.id).status, LoadStatus::Loaded);
    EXPECT_EQ(m.code(), QStringLiteral("B1"));
    EXPECT_EQ(m.picked().size(), 2);
    EXPECT_FALSE(m.definition().conditions.contains(QStringLiteral("DEPARTMENT")));
    EXPECT_EQ(m.condition(QStringLiteral("BANK")), bank);
    EXPECT_EQ(m.condition(QStringLiteral("LEAVE_MONTH")), june);
    m.setCondition(QStringLiteral("BANK"), {});
    m.setCondition(QStringLiteral("LEAVE_MONTH"), {});
    EXPECT_TRUE(m.userFieldFilterOn());
    EXPECT_EQ(m.userFieldRows().first().values, QStringList{QStringLiteral("O+")});
    ASSERT_EQ(m.view().status, ViewStatus::Shown);
    EXPECT_EQ(m.result().rowCount(), 1); // Dev
    EXPECT_EQ(m.findSaved(QStringLiteral("by"), false), 0);
    EXPECT_EQ(m.findSaved(QStringLiteral("b1"), true), -1);

    const DeleteOutcome d = m.deleteByCode(m.code());
    EXPECT_EQ(d.deleted, 1);
    EXPECT_EQ(d.message, QStringLiteral("Record deleted."));
    EXPECT_TRUE(m.savedReports().isEmpty());
    EXPECT_EQ(m.loadedId(), 0);
    // A code that no report has: nothing goes, and the same words.
    const DeleteOutcome again = m.deleteByCode(QStringLiteral("B1"));
    EXPECT_EQ(again.deleted, 0);
    EXPECT_EQ(again.message, QStringLiteral("Record deleted."));
}

// The saved entries of the three lists are added to those selected; an entry the list no longer
// offers selects nothing; a report stored without a sort extent leaves the extent as it is.
TEST_P(BuilderModel, LoadingAddsTheSavedListEntriesToTheSelection)
{
    Definition saved = definition({"EMP_CODE"});
    saved.code = QStringLiteral("S1");
    saved.name = QStringLiteral("Selections");
    saved.extent = SortExtent::None;
    saved.conditions.insert(QStringLiteral("EMP_NAME"), {{}, {}, {QStringLiteral("Bina, R."), QStringLiteral("Gone")}});
    saved.conditions.insert(QStringLiteral("LOCATION"), {{}, {}, {QStringLiteral("Pune")}});
    const qint64 id = saveDefinition(db(), saved).id;
    ReportBuilderModel m;
    m.load(admin(), false);
    m.setSort(true, SortExtent::FirstTwoFields);
    m.setCondition(QStringLiteral("EMP_NAME"), {{}, {}, {QStringLiteral("Dev"), QStringLiteral("Bina, R.")}});
    m.setCondition(QStringLiteral("EDPS"), {{}, {}, {QStringLiteral("Basic")}});
    ASSERT_EQ(m.loadSaved(id).status, LoadStatus::Loaded);
    // In the lists' own order, each entry once.
    EXPECT_EQ(m.condition(QStringLiteral("EMP_NAME")).values, (QStringList{QStringLiteral("Bina, R."), QStringLiteral("Dev")}));
    EXPECT_EQ(m.condition(QStringLiteral("LOCATION")).values, QStringList{QStringLiteral("Pune")});
    EXPECT_EQ(m.condition(QStringLiteral("EDPS")).values, QStringList{QStringLiteral("Basic")});
    EXPECT_EQ(m.sortExtent(), SortExtent::FirstTwoFields);
    // A report deleted since the list was read: nothing to say, nothing changes.
    db().execute(QStringLiteral("DELETE FROM REP_MST"));
    m.setCondition(QStringLiteral("EMP_NAME"), {});
    const LoadOutcome gone = m.loadSaved(id);
    EXPECT_EQ(gone.status, LoadStatus::Missing);
    EXPECT_TRUE(gone.message.isEmpty()) << gone.message.toStdString();
    EXPECT_TRUE(m.condition(QStringLiteral("EMP_NAME")).values.isEmpty());
}

TEST_P(BuilderModel, ASavedReportNamingAnUnknownFieldIsRefusedByName)
{
    const qint64 id = db().insert(QStringLiteral("INSERT INTO REP_MST (REP_CODE, REP_NAME, REP_TYPE, REP_VALUE, REP_FIELD, REP_TABLE) "
                                                 "VALUES ('OLD', 'Old', 'REP', 'EMP_CODE,Retired head', 'EMP_CODE,[Retired head]', 'EMP,EDPS')"), {});
    ReportBuilderModel m;
    m.load(admin(), false);
    m.pick(field(m, "EMP_NAME"));
    const LoadOutcome o = m.loadSaved(id);
    EXPECT_EQ(o.status, LoadStatus::Refused);
    EXPECT_TRUE(o.message.contains(QLatin1String("Retired head"))) << o.message.toStdString();
    EXPECT_EQ(m.picked().size(), 1); // the report in the making is left as it was
    EXPECT_EQ(m.loadedId(), 0);
}

TEST_P(BuilderModel, TheExportReadsBackAsTheListShowsIt)
{
    ReportBuilderModel m;
    m.load(admin(), false);
    // Nothing shown: nothing written and nothing said.
    const ExportOutcome none = m.exportResult(m.name());
    EXPECT_FALSE(none.written);
    EXPECT_TRUE(none.message.isEmpty()) << none.message.toStdString();
    ASSERT_EQ(m.loadSaved(saveDefinition(db(), [&] {
                              Definition d = definition({"EMP_CODE", "EMP_NAME", "Basic", "BAMOUNT", "SAL_DATE"});
                              d.code = QStringLiteral("X");
                              d.name = QStringLiteral("Basic pay");
                              d.extent = SortExtent::FirstField;
                              return d;
                          }()).id)
                  .status,
              LoadStatus::Loaded);
    ASSERT_EQ(m.view().status, ViewStatus::Shown);
    const ExportOutcome e = m.exportResult(m.name());
    ASSERT_TRUE(e.written) << e.message.toStdString();
    EXPECT_TRUE(e.file.contains(QLatin1String("/PrintReport/"))) << e.file.toStdString();
    EXPECT_EQ(QFile::permissions(e.file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions{});
    const workbook::Workbook book = workbook::Workbook::open(e.file);
    const workbook::Sheet& sheet = book.sheets().front();
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("Basic pay"));
    EXPECT_EQ(sheet.text(2, 1), QStringLiteral("S.No"));
    EXPECT_EQ(sheet.text(2, 4), QStringLiteral("Basic_BAMOUNT"));
    EXPECT_EQ(sheet.lastRow(), 5);
    EXPECT_EQ(sheet.text(3, 2), QStringLiteral("2"));
    EXPECT_EQ(sheet.cell(3, 2).kind, workbook::CellKind::Text);
    EXPECT_EQ(sheet.text(4, 3), QStringLiteral("Asha"));
    EXPECT_DOUBLE_EQ(sheet.cell(5, 4).toNumber(), 10000.13);
    EXPECT_EQ(sheet.value(5, 5).toDate(), QDate(2024, 6, 1));
    // The name carries minutes, hour, day, month and year, so a second export within the minute
    // replaces the first file instead of adding one.
    const auto stamped = [] {
        return QStringLiteral("REP_BUILD_") + QDateTime::currentDateTime().toString(QStringLiteral("mmHHddMMyyyy")) + QStringLiteral(".XLS");
    };
    const QString before = stamped();
    const ExportOutcome again = m.exportResult(m.name());
    const QString after = stamped();
    ASSERT_TRUE(again.written);
    const QString name = QFileInfo(again.file).fileName();
    EXPECT_TRUE(name == before || name == after) << name.toStdString();
    EXPECT_EQ(QFileInfo(again.file).dir(), QFileInfo(e.file).dir());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^REP_BUILD_\\d{12}\\.XLS$")).match(QFileInfo(e.file).fileName()).hasMatch())
        << e.file.toStdString();
}

ZORV_INSTANTIATE_BACKENDS(BuilderModel);

} // namespace
} // namespace zorv::test
