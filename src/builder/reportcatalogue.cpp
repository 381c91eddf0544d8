#include "builder/reportcatalogue.h"

namespace zorv::builder {

namespace {

using V = ValueKind;
using S = Sensitivity;

struct FieldRow {
    const char* shown;
    const char* column;
    const char* table;
    V value = V::Text;
    S sensitivity = S::None;
};

QString q(const char* s)
{
    return QString::fromLatin1(s);
}

void addColumns(Catalogue& c, const char* area, std::initializer_list<FieldRow> rows)
{
    for (const FieldRow& r : rows) {
        CatalogueField f;
        f.area = q(area);
        f.shownName = q(r.shown);
        f.column = q(r.column);
        f.table = q(r.table);
        f.value = r.value;
        f.sensitivity = r.sensitivity;
        c.addField(f);
    }
}

// A field whose value is a constant expression of the catalogue.
void addExpression(Catalogue& c, const char* area, const char* shown, const char* column, const char* table,
                   const QString& expression, V value = V::Text, const char* sortColumn = "")
{
    CatalogueField f;
    f.area = q(area);
    f.shownName = q(shown);
    f.column = q(column);
    f.table = q(table);
    f.kind = FieldKind::Expression;
    f.value = value;
    f.expression = expression;
    f.sortColumn = q(sortColumn);
    c.addField(f);
}

QString yesNo(const char* alias, const char* column)
{
    return QStringLiteral("CASE WHEN COALESCE(%1.%2, 0) = 0 THEN 'N' ELSE 'Y' END").arg(q(alias), q(column));
}

void addYesNo(Catalogue& c, const char* area, const char* shown, const char* column, const char* table)
{
    addExpression(c, area, shown, column, table, yesNo(table, column), V::YesNo);
}

void addTables(Catalogue& c)
{
    auto table = [&](const char* key, const char* source, const char* alias, const char* rowFilter = "",
                     bool ofEmployees = false, const char* locationColumn = "", bool bridge = false) {
        CatalogueTable t;
        t.key = q(key);
        t.source = q(source);
        t.alias = q(alias);
        t.rowFilter = q(rowFilter);
        t.ofEmployees = ofEmployees;
        t.locationColumn = q(locationColumn);
        t.hasLocation = !t.locationColumn.isEmpty();
        t.bridge = bridge;
        c.addTable(t);
    };
    // In the order in which a table leads the statement when it is needed.
    table("EMP", "EMP", "EMP", "", true, "EMP.LOCATION");
    table("LOCATION", "LOCATION", "LOCATION", "", false, "LOCATION.ID", true);
    table("ATT", "ATT", "ATT", "", true, "", true);
    {
        CatalogueTable pivot;
        pivot.key = pivot.source = pivot.alias = QStringLiteral("VATTS");
        pivot.ofEmployees = true;
        pivot.pivotBase = QStringLiteral("ATTS");
        pivot.pivotKeys = {QStringLiteral("EMP_ID"), QStringLiteral("MONTH")};
        pivot.pivotMaster = QStringLiteral("EDPS_ID");
        c.addTable(pivot);
    }
    table("VGROSS_SALARY", "VGROSS_SALARY", "VGROSS_SALARY", "", true);
    table("VPF_ESI", "VPF_ESI", "VPF_ESI", "", true);
    table("PF_ESI", "PF_ESI", "PF_ESI", "", true);
    table("ATTOT", "ATTOT", "ATTOT", "", true);
    table("LEAVETRAN", "LEAVETRAN", "LEAVETRAN", "", true, "", true);
    table("LEAVEMST", "LEAVEMST", "LEAVEMST");
    table("LOAN", "LOAN", "LOAN", "", true, "", true);
    table("LOANMST", "LOANMST", "LOANMST");
    table("SAVING", "SAVING", "SAVING", "", true, "", true);
    table("INVESTH", "INVESTH", "INVESTH");
    table("GRADE", "GRADE", "GRADE");
    table("BANK", "BANK", "BANK");
    table("ALLMST DEPARTMENT", "ALLMST", "DEPARTMENT", "DEPARTMENT.TABLE_NAME = 'DEPT'");
    table("ALLMST DESIGNATION", "ALLMST", "DESIGNATION", "DESIGNATION.TABLE_NAME = 'DESIG'");
    table("ALLMST COST_CENTER", "ALLMST", "COST_CENTER", "COST_CENTER.TABLE_NAME = 'COST_CENTER'");
    table("ALLMST CITY", "ALLMST", "CITY", "CITY.TABLE_NAME = 'CITY'");
    table("STATE", "STATE", "STATE");
    table("PTAX", "PTAX", "PTAX");
    table("SHIFT", "SHIFT", "SHIFT");
    table("HOLLYDAY", "HOLLYDAY", "HOLLYDAY");
}

void addJoins(Catalogue& c)
{
    auto join = [&](const char* left, const char* right, const char* on, JoinKind kind = JoinKind::Inner, bool always = false) {
        c.addJoin({q(left), q(right), q(on), kind, always});
    };
    const JoinKind L = JoinKind::Left;
    join("EMP", "VATTS", "EMP.EMP_ID = VATTS.EMP_ID");
    join("EMP", "ATT", "EMP.EMP_ID = ATT.EMP_ID");
    join("ATT", "VATTS", "ATT.EMP_ID = VATTS.EMP_ID AND ATT.MONTH = VATTS.MONTH", JoinKind::Inner, true);
    join("ATT", "VPF_ESI", "ATT.ID = VPF_ESI.ATT_ID", L);
    join("ATT", "PF_ESI", "ATT.ID = PF_ESI.ATT_ID", L);
    join("ATT", "VGROSS_SALARY", "ATT.EMP_ID = VGROSS_SALARY.EMP_ID AND ATT.MONTH = VGROSS_SALARY.MONTH", JoinKind::Inner, true);
    join("VATTS", "VGROSS_SALARY", "VATTS.EMP_ID = VGROSS_SALARY.EMP_ID AND VATTS.MONTH = VGROSS_SALARY.MONTH", JoinKind::Inner, true);
    join("EMP", "VGROSS_SALARY", "EMP.EMP_ID = VGROSS_SALARY.EMP_ID");
    join("EMP", "GRADE", "EMP.GRADE = GRADE.ID", L);
    join("EMP", "LOCATION", "EMP.LOCATION = LOCATION.ID");
    join("EMP", "BANK", "EMP.BANK_NAME = BANK.ID", L);
    join("EMP", "ALLMST COST_CENTER", "EMP.CC_ID = COST_CENTER.ID", L);
    join("EMP", "ALLMST DEPARTMENT", "EMP.DEPT = DEPARTMENT.ID", L);
    join("EMP", "ALLMST DESIGNATION", "EMP.DESIG = DESIGNATION.ID", L);
    join("EMP", "ALLMST CITY", "EMP.CITY = CITY.ID", L);
    join("LOCATION", "ALLMST CITY", "LOCATION.CITY = CITY.ID");
    join("LOCATION", "STATE", "LOCATION.STATE = STATE.ID");
    join("EMP", "ATTOT", "ATTOT.EMP_ID = EMP.EMP_ID");
    join("EMP", "SHIFT", "EMP.SHIFT_ID = SHIFT.ID", L);
    join("LOCATION", "PTAX", "LOCATION.ID = PTAX.LOCATION_ID");
    join("EMP", "LEAVETRAN", "EMP.EMP_ID = LEAVETRAN.EMP_ID");
    join("LEAVETRAN", "LEAVEMST", "LEAVETRAN.LEAVE_HEAD_ID = LEAVEMST.ID");
    join("EMP", "LOAN", "EMP.EMP_ID = LOAN.EMP_ID");
    join("LOAN", "LOANMST", "LOAN.LOAN_HEAD_ID = LOANMST.ID");
    join("EMP", "SAVING", "EMP.EMP_ID = SAVING.EMP_ID");
    join("SAVING", "INVESTH", "INVESTH.ID = SAVING.INVEST_ID");
}

void addConditions(Catalogue& c)
{
    auto rule = [&](const char* key, QStringList switchedBy, ConditionKind kind, QList<QPair<QString, QString>> columns,
                    const char* emptyWithEmployee = "", const char* emptyOtherwise = "") {
        ConditionRule r;
        r.key = q(key);
        r.switchedBy = std::move(switchedBy);
        r.kind = kind;
        r.columns = std::move(columns);
        r.emptyWithEmployee = q(emptyWithEmployee);
        r.emptyOtherwise = q(emptyOtherwise);
        return r;
    };
    using K = ConditionKind;
    const QString EMP = QStringLiteral("EMP");
    ConditionRule code = rule("EMP_CODE", {EMP}, K::CodeRange, {{EMP, QStringLiteral("EMP.EMP_CODE")}});
    code.blankCode = QStringLiteral("EMP.EMP_CODE = ''");
    c.addCondition(code);
    c.addCondition(rule("EMP_NAME", {EMP}, K::TextIn, {{EMP, QStringLiteral("EMP.EMP_NAME")}}));
    c.addCondition(rule("BANK", {QStringLiteral("BANK")}, K::TextEquals, {{QStringLiteral("BANK"), QStringLiteral("BANK.BANK_NAME")}},
                        "COALESCE(EMP.BANK_NAME, 0) = 0", "COALESCE(BANK.BANK_NAME, '') = ''"));
    c.addCondition(rule("GRADE", {QStringLiteral("GRADE")}, K::TextEquals, {{QStringLiteral("GRADE"), QStringLiteral("GRADE.GRADE")}},
                        "COALESCE(EMP.GRADE, 0) = 0", "COALESCE(GRADE.GRADE, '') = ''"));
    c.addCondition(rule("DESIGNATION", {QStringLiteral("ALLMST DESIGNATION")}, K::TextEquals,
                        {{QStringLiteral("ALLMST DESIGNATION"), QStringLiteral("DESIGNATION.FIELD_NAME")}},
                        "COALESCE(EMP.DESIG, 0) = 0", "COALESCE(DESIGNATION.FIELD_NAME, '') = ''"));
    c.addCondition(rule("DEPARTMENT", {QStringLiteral("ALLMST DEPARTMENT")}, K::TextEquals,
                        {{QStringLiteral("ALLMST DEPARTMENT"), QStringLiteral("DEPARTMENT.FIELD_NAME")}},
                        "COALESCE(EMP.DEPT, 0) = 0", "COALESCE(DEPARTMENT.FIELD_NAME, '') = ''"));
    c.addCondition(rule("ATTEND_DATE", {QStringLiteral("ATTOT")}, K::DateRange, {{QStringLiteral("ATTOT"), QStringLiteral("ATTOT.MONTH")}}));
    c.addCondition(rule("SHIFT", {QStringLiteral("SHIFT")}, K::TextEquals, {{QStringLiteral("SHIFT"), QStringLiteral("SHIFT.SHIFT_NAME")}},
                        "COALESCE(EMP.SHIFT_ID, 0) = 0", "COALESCE(SHIFT.SHIFT_NAME, '') = ''"));
    c.addCondition(rule("STATUS", {QStringLiteral("ATTOT")}, K::DayStatus,
                        {{QStringLiteral("ATTOT"), QStringLiteral("ATTOT.LINK_TYPE")}, {QStringLiteral("ATTOT"), QStringLiteral("ATTOT.APL")}}));
    c.addCondition(rule("LOCATION", {QStringLiteral("LOCATION")}, K::TextIn, {{QStringLiteral("LOCATION"), QStringLiteral("LOCATION.LOCATION")}}));
    c.addCondition(rule("SAL_MONTH", {QStringLiteral("ATT"), QStringLiteral("ATTS"), QStringLiteral("VATTS")}, K::DateRange,
                        {{QStringLiteral("VATTS"), QStringLiteral("VATTS.MONTH")}, {QStringLiteral("ATT"), QStringLiteral("ATT.MONTH")}}));
    ConditionRule dor = rule("DOR", {EMP}, K::DateRangeOrEmpty, {{EMP, QStringLiteral("EMP.DOR")}});
    dor.swapTable = QStringLiteral("VGROSS_SALARY");
    dor.swapSource = QStringLiteral("VGROSS_SALARY_FNF");
    c.addCondition(dor);
    c.addCondition(rule("DOJ", {EMP}, K::OpenDateRange, {{EMP, QStringLiteral("EMP.DOJ")}}));
    c.addCondition(rule("LEAVE_MONTH", {QStringLiteral("LEAVETRAN")}, K::MonthOfDate,
                        {{QStringLiteral("LEAVETRAN"), QStringLiteral("LEAVETRAN.DOC_DATE")}}));
    c.setUserFieldFilterTable(EMP);
}

void addFixedAreas(Catalogue& c, const ReportCatalogueOptions& o)
{
    const char* A = "EMP MASTER";
    addColumns(c, A, {{"EMP_CODE", "EMP_CODE", "EMP", V::Code}, {"EMP_NAME", "EMP_NAME", "EMP"}, {"GENDER", "GENDER", "EMP"},
                      {"LOCAL_ADDRESS", "ADDRESS", "EMP"}, {"PERM_ADDRESS", "ADDRESSP", "EMP"}, {"FATHER", "FATHER", "EMP"},
                      {"PAN_NO", "PAN_NO", "EMP", V::Text, S::Personal}, {"PHONE", "PHONE", "EMP"}, {"EMAIL_ID", "EMAIL", "EMP"},
                      {"PIN_NO", "PIN_NO", "EMP"}, {"DOJ", "DOJ", "EMP", V::Date}, {"DOB", "DOB", "EMP", V::Date},
                      {"DOR", "DOR", "EMP", V::Date}, {"MARITAL_STATUS", "MARITAL_STATUS", "EMP"},
                      {"BANK_ACC_NO", "BANK_AC_NO", "EMP", V::Text, S::Personal}, {"PAYMENT_MODE", "PYMT_MODE", "EMP"},
                      {"ESI_NO", "ESI_NO", "EMP"}, {"ESI_DATE", "ESI_DATE", "EMP", V::Date}, {"PF_NO", "PF_NO", "EMP"},
                      {"PF_ELIG_DATE", "PF_DATE", "EMP", V::Date}, {"PF_START_DATE", "PF_START_DATE", "EMP", V::Date},
                      {"PF_SETTLE_DATE", "PF_SET_DATE", "EMP", V::Date}, {"OLD_PF_NO", "OLD_PF_NO", "EMP"},
                      {"CHILDREN", "NO_CHILD", "EMP", V::Number}, {"STEP", "UDF1", "EMP"}, {"FAMILY_PENSION_NO", "FPF_NO", "EMP"},
                      {"BLOOD_GROUP", "BLOOD_GROUP", "EMP"}, {"EDUCATION", "EDUCATION", "EMP"}, {"EXPERIENCE", "EXPERIENCE", "EMP"},
                      {"PRV_EMPLOYER", "PRV_EMPLOYER", "EMP"}, {"DOC", "DOC", "EMP", V::Date}});
    const QString mine = locationCondition(QStringLiteral("EMPNEW"), o.userLocations);
    const QString nameSql = QStringLiteral("(SELECT EMPNEW.EMP_NAME FROM EMP EMPNEW WHERE EMPNEW.EMP_ID = EMP.%1") + mine + QLatin1Char(')');
    const QString hodSql = o.hodFromShortList ? QStringLiteral("(SELECT HODLIST.FIELD_NAME FROM ALLMST HODLIST WHERE HODLIST.ID = EMP.%1)")
                                              : nameSql;
    addExpression(c, A, "HOD", "HOD_EMP_ID", "EMP", hodSql.arg(QStringLiteral("HOD_EMP_ID")));
    // The second head of department sorts by the stored id, not by the name shown.
    addExpression(c, A, "HOD2", "HOD_EMP_ID2", "EMP", hodSql.arg(QStringLiteral("HOD_EMP_ID2")), V::Text, "HOD_EMP_ID2");
    addExpression(c, A, "HR_PERSON", "HRD_EMP_ID", "EMP", nameSql.arg(QStringLiteral("HRD_EMP_ID")));
    addYesNo(c, A, "PENSION_SCHEME_APPLY", "PENSION_SCHEME", "EMP");
    addYesNo(c, A, "MEMBER_TRUST", "MEMBER_TRUST", "EMP");
    addYesNo(c, A, "ON_CONTRACT", "CONTRACT", "EMP");
    addColumns(c, A, {{"UAN_NO", "UAN_NO", "EMP"}, {"AADHAAR_NO", "AADHAAR_NO", "EMP", V::Text, S::Aadhaar},
                      {"IFSC_CODE", "IFSC_CODE", "EMP"}});

    addColumns(c, "LOCATION MASTER",
               {{"LOCATION_CODE", "LOC_CODE", "LOCATION"}, {"LOCATION", "LOCATION", "LOCATION"}, {"LOC_ADDRESS", "ADDRESS", "LOCATION"},
                {"STATE", "STATE", "STATE"}, {"TYPE", "CITY_TYPE", "LOCATION"}, {"PIN_CODE", "PIN_NO", "LOCATION"},
                {"PHONE", "PHONE", "LOCATION"}, {"FAX", "FAX", "LOCATION"}, {"PAN_NO", "PAN_NO", "LOCATION"},
                {"TAN_NO", "TAN_NO", "LOCATION"}, {"PF_NO", "LOCATION_PF_NO", "LOCATION"}, {"ESIC_NO", "LOCATION_ESI_NO", "LOCATION"},
                {"TDS_CIRCLE", "TDS_WARD", "LOCATION"}});
    addColumns(c, "BANK MASTER",
               {{"BANK_NAME", "BANK_NAME", "BANK"}, {"BANK_ADDRESS", "ADDRESS", "BANK"}, {"ACC_NO", "ACC_NO", "BANK"},
                {"BRANCH_CODE", "BRANCH", "BANK"}, {"PIN_CODE", "PIN_NO", "BANK"}, {"PHONE_NO", "PHONE", "BANK"},
                {"BSR_CODE", "BSR", "BANK"}, {"IFSC_CODE", "IFSC_CODE", "BANK"}, {"SWIFT_CODE", "SWIFT_CODE", "BANK"},
                {"MICR_CODE", "MICR_CODE", "BANK"}});
    const char* LV = "LEAVE MASTER";
    addColumns(c, LV, {{"LEAVE_HEAD", "LEAVE_HEAD", "LEAVEMST"}, {"LEAVE_MONTH", "DOC_DATE", "LEAVETRAN", V::Date},
                       {"PAID_TYPE", "LEAVE_TYPE", "LEAVEMST"}, {"DUE_TYPE", "DUE_TYPE", "LEAVEMST"},
                       {"NO_OF_LEAVES", "NO_LEAVE", "LEAVEMST", V::Number}, {"ON_WORK_DAYS", "WORK_DAY", "LEAVEMST", V::Number}});
    addExpression(c, LV, "LEAVE_TYPE", "DOC_TYPE", "LEAVETRAN",
                  QStringLiteral("CASE WHEN LEAVETRAN.DOC_TYPE = 'DUE' THEN 'ALLOTTED' ELSE LEAVETRAN.DOC_TYPE END"));
    addColumns(c, LV, {{"QTY", "QTY", "LEAVETRAN", V::Number}});
    addColumns(c, "HOLIDAY MASTER",
               {{"HOLIDAY_NAME", "HOLLYDAY_NAME", "HOLLYDAY"}, {"HOLIDAY_DATE", "HOLLYDAY_DATE", "HOLLYDAY", V::Date},
                {"HOLIDAY_REMARK", "REMARK", "HOLLYDAY"}});
    addColumns(c, "DEPT MASTER", {{"DEPARTMENT_CODE", "FIELD_VALUE", "ALLMST DEPARTMENT"}, {"DEPARTMENT", "FIELD_NAME", "ALLMST DEPARTMENT"}});
    addColumns(c, "DESIG MASTER",
               {{"DESIGNATION_CODE", "FIELD_VALUE", "ALLMST DESIGNATION"}, {"DESIGNATION", "FIELD_NAME", "ALLMST DESIGNATION"}});
    addColumns(c, "COST CENTER MASTER",
               {{"COST_CENTER_CODE", "FIELD_VALUE", "ALLMST COST_CENTER"}, {"COST_CENTER", "FIELD_NAME", "ALLMST COST_CENTER"}});
    addColumns(c, "CITY MASTER", {{"CITY_CODE", "FIELD_VALUE", "ALLMST CITY"}, {"CITY", "FIELD_NAME", "ALLMST CITY"}});
    const char* G = "GRADE MASTER";
    addColumns(c, G, {{"GRADE", "GRADE", "GRADE"}, {"MAX_LIMIT_SUBSIDY", "SUBSIDY", "GRADE", V::Number},
                      {"HRA_PERCENT", "HRA_PERCENT", "GRADE", V::Number}, {"BONUS_PERCENT", "BONUS_PERCENT", "GRADE", V::Number},
                      {"ITAX_BONUS_PERCENT", "ITAX_BONUS_PERCENT", "GRADE", V::Number},
                      {"EX_GRATIA_PERCENT", "EX_GRATIA_PERCENT", "GRADE", V::Number},
                      {"ANNUATION_PERCENT", "SA_PERCENT", "GRADE", V::Number}});
    addYesNo(c, G, "SUNDAY_OFF", "SUNYN", "GRADE");
    addYesNo(c, G, "MONDAY_OFF", "MONYN", "GRADE");
    addYesNo(c, G, "TUESDAY_OFF", "TUEYN", "GRADE");
    addYesNo(c, G, "WEDNESDAY_OFF", "WEDYN", "GRADE");
    addYesNo(c, G, "THURSDAY_OFF", "THIYN", "GRADE");
    addYesNo(c, G, "FRIDAY_OFF", "FRIYN", "GRADE");
    addYesNo(c, G, "SATURDAY_OFF", "SATYN", "GRADE");
    addColumns(c, "PROFESSIONAL TAX", {{"SALARY_FROM", "FAMOUNT", "PTAX", V::Money}, {"SALARY_TO", "TAMOUNT", "PTAX", V::Money},
                                       {"PTAX_AMT", "PTAMOUNT", "PTAX", V::Money}});
    addColumns(c, "LOAN MASTER",
               {{"LOAN_HEAD", "LOAN_HEAD", "LOANMST"}, {"LOAN_LIMIT", "LOAN_LIMIT", "LOANMST", V::Money},
                {"LOAN_AMT", "LOAN_AMT", "LOAN", V::Money, S::Pay}, {"INSTALLMENT", "INSTALLMENT", "LOAN", V::Money, S::Pay},
                {"INT_PERCENT", "INT_PERCENT", "LOAN", V::Number}, {"NO_INSTALLMENT", "NO_INSTALLMENT", "LOAN", V::Number},
                {"LOAN_TYPE", "LOAN_TYPE", "LOAN"}});
    addColumns(c, "INVESTMENT MASTER",
               {{"INVESTMENT_HEAD", "INVESTH", "INVESTH"}, {"SECTION", "SECTION", "INVESTH"}, {"MAX_LIMIT", "MAX_LIMIT", "INVESTH", V::Money},
                {"WEBSITE_HEAD", "INVESTH_REMARK", "INVESTH"}, {"INVEST_AMT", "AMOUNT", "SAVING", V::Money, S::Pay}});
}

void addLaterAreas(Catalogue& c, const ReportCatalogueOptions& o)
{
    addColumns(c, "SHIFT", {{"SHIFT_NAME", "SHIFT_NAME", "SHIFT"}, {"SHIFT_IN_TIME", "IN_TIME", "SHIFT", V::Number},
                            {"SHIFT_OUT_TIME", "OUT_TIME", "SHIFT", V::Number}, {"IN_GRACE_TIME", "IN_TIME_GRACE", "SHIFT", V::Number}});
    if (o.attendanceArea) {
        const char* A = "ATTENDANCE";
        addColumns(c, A, {{"IN_TIME", "IN_TIME", "ATTOT", V::Number}, {"OUT_TIME", "OUT_TIME", "ATTOT", V::Number},
                          {"WORK_HOURS", "FOOD_QTY", "ATTOT", V::Number}, {"TOTAL_HOURS", "TOT_HOUR", "ATTOT", V::Number},
                          {"ATTEND_DATE", "MONTH", "ATTOT", V::Date}});
        addExpression(c, A, "STATUS", "APL", "ATTOT",
                      QStringLiteral("CASE WHEN COALESCE(ATTOT.LINK_TYPE, '') <> '' THEN ATTOT.LINK_TYPE ELSE ATTOT.APL END"));
    }
    const char* SAL = "SALARY";
    addColumns(c, SAL, {{"SAL_DATE", "MONTH", "ATT", V::Date}, {"WORK_DAYS", "WORK_DAYS", "ATT", V::Number},
                        {"PRINT_DAYS", "PRINT_DAYS", "ATT", V::Number}, {"LWP_DAYS", "LOP", "ATT", V::Number}});
    auto amountKind = [&](const char* shown, const char* column, const char* summed) {
        CatalogueField f;
        f.area = q(SAL);
        f.shownName = q(shown);
        f.column = q(column);
        f.table = QStringLiteral("VATTS");
        f.kind = FieldKind::AmountKind;
        f.value = V::Money;
        f.sensitivity = S::Pay;
        f.pivotColumn = q(summed);
        c.addField(f);
    };
    amountKind("BAMOUNT", "BASE_AMOUNT", "AMOUNT");
    amountKind("AAMOUNT", "PAMOUNT", "PAMOUNT");
    amountKind("ARAMOUNT", "PAMOUNT_PRV", "PAMOUNT_PRV");
    addColumns(c, SAL, {{"GROSS_AMT", "GROSS_EARN", "VGROSS_SALARY", V::Money, S::Pay},
                        {"GROSS_BASE_AMT", "GROSS_BASE_EARN", "VGROSS_SALARY", V::Money, S::Pay},
                        {"DEDUCTED_AMT", "GROSS_DEDUCT", "VGROSS_SALARY", V::Money, S::Pay},
                        {"NET_AMT", "NET_SAL", "VGROSS_SALARY", V::Money, S::Pay}, {"SHEET_NO", "SHEET_NO", "ATT", V::Number}});
    addYesNo(c, SAL, "HOLDYN", "HOLDYN", "ATT");
    addColumns(c, SAL, {{"HOLD_REMARK", "HOLD_REMARK", "ATT"}});
    addYesNo(c, SAL, "STOPYN", "STOPYN", "ATT");
    addColumns(c, SAL, {{"STOP_REMARK", "STOP_REMARK", "ATT"}});
    addColumns(c, "PF/ESI", {{"EMPLOYER_PF_CONTRIBUTION", "EPF_AMT", "PF_ESI", V::Money, S::Pay},
                             {"EMPLOYER_PENSION_CONTRIBUTION", "FPF_AMT", "PF_ESI", V::Money, S::Pay},
                             {"EMPLOYER_ESI_CONTRIBUTION", "EESI_AMT", "PF_ESI", V::Money, S::Pay},
                             {"EMPLOYER_ESI_BASIC_CONTRIBUTION", "ESI_BASIC_EMPLR", "VPF_ESI", V::Money, S::Pay}});
}

void addDatabaseAreas(Catalogue& c, const db::Database& db)
{
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, UDF_NAME FROM UDF_MST ORDER BY UDF_NAME, ID"))) {
        CatalogueField f;
        f.area = QStringLiteral("UDF");
        f.shownName = r.value(1).toString();
        f.column = QLatin1Char('[') + f.shownName + QLatin1Char(']');
        f.table = QStringLiteral("EMP_UDF");
        f.kind = FieldKind::UserField;
        f.joinTable = QStringLiteral("EMP");
        f.masterId = r.value(0).toLongLong();
        c.addField(f);
    }
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EDPS FROM EDPS ORDER BY ID"))) {
        CatalogueField f;
        f.area = QStringLiteral("EDPS");
        f.shownName = r.value(1).toString();
        f.column = QLatin1Char('[') + f.shownName + QLatin1Char(']');
        f.table = QStringLiteral("EDPS");
        f.kind = FieldKind::Head;
        f.value = V::Money;
        f.sensitivity = S::Pay;
        f.joinTable = QStringLiteral("VATTS");
        f.masterId = r.value(0).toLongLong();
        c.addField(f);
    }
}

} // namespace

QStringList reportDataAreas(bool attendanceArea)
{
    QStringList a{QStringLiteral("EMP MASTER"), QStringLiteral("LOCATION MASTER"), QStringLiteral("BANK MASTER"),
                  QStringLiteral("LEAVE MASTER"), QStringLiteral("HOLIDAY MASTER"), QStringLiteral("DEPT MASTER"),
                  QStringLiteral("DESIG MASTER"), QStringLiteral("COST CENTER MASTER"), QStringLiteral("CITY MASTER"),
                  QStringLiteral("GRADE MASTER"), QStringLiteral("PROFESSIONAL TAX"), QStringLiteral("LOAN MASTER"),
                  QStringLiteral("INVESTMENT MASTER"), QStringLiteral("UDF"), QStringLiteral("EDPS"), QStringLiteral("SHIFT")};
    if (attendanceArea)
        a << QStringLiteral("ATTENDANCE");
    a << QStringLiteral("SALARY") << QStringLiteral("PF/ESI");
    return a;
}

Catalogue reportBuilderCatalogue(const db::Database& db, const ReportCatalogueOptions& options)
{
    Catalogue c;
    for (const QString& a : reportDataAreas(options.attendanceArea))
        c.addArea(a);
    addTables(c);
    addJoins(c);
    addConditions(c);
    addFixedAreas(c, options);
    addDatabaseAreas(c, db);
    addLaterAreas(c, options);
    c.addExtraColumn({{QStringLiteral("EMP"), QStringLiteral("LEAVETRAN")},
                      QStringLiteral("LEAVE_BAL"),
                      QStringLiteral("(SELECT SUM(LEAVENEW.AQTY) FROM LEAVETRAN LEAVENEW WHERE LEAVENEW.EMP_ID = EMP.EMP_ID "
                                     "AND LEAVENEW.LEAVE_HEAD_ID = LEAVETRAN.LEAVE_HEAD_ID AND LEAVENEW.DOC_DATE <= LEAVETRAN.DOC_DATE)"),
                      ValueKind::Number});
    return c;
}

QString locationCondition(const QString& alias, const QList<int>& userLocations)
{
    if (userLocations.isEmpty())
        return QString();
    QStringList ids;
    for (int id : userLocations)
        ids << QString::number(id);
    return QStringLiteral(" AND %1.LOCATION IN (%2)").arg(alias, ids.join(QLatin1Char(',')));
}

bool hodFromShortList(const QString& reportsFolderSetting)
{
    return reportsFolderSetting.trimmed().compare(QLatin1String("QUILLET"), Qt::CaseInsensitive) == 0;
}

} // namespace zorv::builder
