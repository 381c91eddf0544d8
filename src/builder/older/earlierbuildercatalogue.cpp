#include "builder/older/earlierbuildercatalogue.h"
#include "builder/older/earliercatalogue.h"
#include "builder/reportcatalogue.h"

#include "platform/db/database.h"

#include <QSet>
#include <QSqlRecord>

namespace zorv::builder::older {

namespace {

QString key(const EarlierField& f)
{
    return f.tableKey + u'.' + f.expression;
}

const QSet<QString>& dates()
{
    static const QSet<QString> s{
        QStringLiteral("EMP.DOJ"),          QStringLiteral("EMP.DOB"),          QStringLiteral("EMP.DOR"),
        QStringLiteral("EMP.ESI_DATE"),     QStringLiteral("EMP.PF_DATE"),      QStringLiteral("EMP.PF_START_DATE"),
        QStringLiteral("EMP.PF_SET_DATE"),  QStringLiteral("EMP.DOC"),          QStringLiteral("HOLLYDAY.HOLLYDAY_DATE"),
        QStringLiteral("ATTOT.MONTH"),      QStringLiteral("ATT.MONTH"),        QStringLiteral("LEAVETRAN.DOC_DATE"),
    };
    return s;
}

// Amounts of an employee's pay: they need the right to see pay.
const QSet<QString>& pay()
{
    static const QSet<QString> s{
        QStringLiteral("EMPS.AMOUNT"),       QStringLiteral("ATTS.BASE_AMOUNT"),  QStringLiteral("ATTS.PAMOUNT"),
        QStringLiteral("ATTS.PAMOUNT_PRV"),  QStringLiteral("ATT.TOT_EARNING"),   QStringLiteral("ATT.TOT_DEDUCTION"),
        QStringLiteral("ATT.NET_EARNING"),   QStringLiteral("LOAN.LOAN_AMT"),     QStringLiteral("LOAN.INSTALLMENT"),
        QStringLiteral("SAVING.AMOUNT"),
    };
    return s;
}

const QSet<QString>& otherAmounts()
{
    static const QSet<QString> s{
        QStringLiteral("PTAX.FAMOUNT"),     QStringLiteral("PTAX.TAMOUNT"),      QStringLiteral("PTAX.PTAMOUNT"),
        QStringLiteral("LOANMST.LOAN_LIMIT"), QStringLiteral("INVESTH.MAX_LIMIT"), QStringLiteral("GRADE.SUBSIDY"),
    };
    return s;
}

const QSet<QString>& numbers()
{
    static const QSet<QString> s{
        QStringLiteral("EMP.NO_CHILD"),        QStringLiteral("GRADE.HRA_PERCENT"),   QStringLiteral("GRADE.BONUS_PERCENT"),
        QStringLiteral("GRADE.ITAX_BONUS_PERCENT"), QStringLiteral("GRADE.EX_GRATIA_PERCENT"), QStringLiteral("GRADE.SA_PERCENT"),
        QStringLiteral("LEAVEMST.NO_LEAVE"),   QStringLiteral("LEAVEMST.WORK_DAY"),   QStringLiteral("LEAVETRAN.QTY"),
        QStringLiteral("LOAN.INT_PERCENT"),    QStringLiteral("LOAN.NO_INSTALLMENT"), QStringLiteral("ATT.WORK_DAYS"),
        QStringLiteral("ATT.PRINT_DAYS"),      QStringLiteral("ATT.LOP"),             QStringLiteral("ATT.SHEET_NO"),
        QStringLiteral("ATTOT.IN_TIME"),       QStringLiteral("ATTOT.OUT_TIME"),      QStringLiteral("ATTOT.FOOD_QTY"),
        QStringLiteral("ATTOT.TOT_HOUR"),      QStringLiteral("SHIFT.IN_TIME"),       QStringLiteral("SHIFT.OUT_TIME"),
        QStringLiteral("SHIFT.IN_TIME_GRACE"),
    };
    return s;
}

// Personal numbers of an employee: they need the right to see personal data.
const QSet<QString>& personal()
{
    static const QSet<QString> s{QStringLiteral("EMP.PAN_NO"), QStringLiteral("EMP.BANK_AC_NO")};
    return s;
}

// Flags shown as Y or N.
const QSet<QString>& flags()
{
    static const QSet<QString> s{
        QStringLiteral("ON_CONTRACT"),   QStringLiteral("MEMBER_TRUST"), QStringLiteral("PENSION_SCHEME_APPLY"),
        QStringLiteral("SUNDAY_OFF"),    QStringLiteral("MONDAY_OFF"),   QStringLiteral("TUESDAY_OFF"),
        QStringLiteral("WEDNESDAY_OFF"), QStringLiteral("THURSDAY_OFF"), QStringLiteral("FRIDAY_OFF"),
        QStringLiteral("SATURDAY_OFF"),  QStringLiteral("HOLDYN"),       QStringLiteral("STOPYN"),
    };
    return s;
}

QString aliasOf(const QString& tableKey)
{
    return tableKey.startsWith(QLatin1String("ALLMST ")) ? tableKey.mid(7) : tableKey;
}

CatalogueField toField(const QString& area, const EarlierField& e, const EarlierCatalogueOptions& options)
{
    CatalogueField f;
    f.area = area;
    f.shownName = e.caption;
    f.column = e.expression;
    f.table = e.tableKey;
    const QString k = key(e);
    if (dates().contains(k))
        f.value = ValueKind::Date;
    else if (pay().contains(k) || otherAmounts().contains(k))
        f.value = ValueKind::Money;
    else if (numbers().contains(k))
        f.value = ValueKind::Number;
    else if (k == u"EMP.EMP_CODE")
        f.value = ValueKind::Code;
    if (pay().contains(k))
        f.sensitivity = Sensitivity::Pay;
    else if (personal().contains(k))
        f.sensitivity = Sensitivity::Personal;

    const QString alias = aliasOf(e.tableKey);
    if (flags().contains(e.caption)) {
        f.kind = FieldKind::Expression;
        f.value = ValueKind::YesNo;
        f.expression = QStringLiteral("(CASE WHEN %1.%2 = 0 THEN 'N' ELSE 'Y' END)").arg(alias, e.expression);
    } else if (e.expression == u"APL" && e.tableKey == u"ATTOT") {
        f.kind = FieldKind::Expression;
        f.expression = QStringLiteral("(CASE WHEN ATTOT.LINK_TYPE <> '' THEN ATTOT.LINK_TYPE ELSE ATTOT.APL END)");
    } else if (e.caption == u"LEAVE_TYPE" && e.tableKey == u"LEAVETRAN") {
        f.kind = FieldKind::Expression;
        f.expression = QStringLiteral("(CASE WHEN LEAVETRAN.DOC_TYPE = 'DUE' THEN 'ALLOTTED' ELSE LEAVETRAN.DOC_TYPE END)");
    } else if (e.caption == u"HOD" && e.tableKey == u"EMP") {
        f.kind = FieldKind::Expression;
        f.expression = options.hodFromShortList
            ? QStringLiteral("(SELECT HODLIST.FIELD_NAME FROM ALLMST HODLIST WHERE HODLIST.ID = EMP.HOD_EMP_ID)")
            : QStringLiteral("(SELECT EMPNEW.EMP_NAME FROM EMP EMPNEW WHERE EMPNEW.EMP_ID = EMP.HOD_EMP_ID%1)")
                  .arg(locationCondition(QStringLiteral("EMPNEW"), options.userLocations));
    } else if (e.caption == u"HR_PERSON" && e.tableKey == u"EMP") {
        f.kind = FieldKind::Expression;
        f.expression = QStringLiteral("(SELECT EMPNEW.EMP_NAME FROM EMP EMPNEW WHERE EMPNEW.EMP_ID = EMP.HRD_EMP_ID%1)")
                           .arg(locationCondition(QStringLiteral("EMPNEW"), options.userLocations));
    }
    return f;
}

// Tables that may link two picked tables without a field of their own picked: the employee, his
// location, his structure and his leave, loan and savings rows.
bool isBridge(const QString& key)
{
    static const QStringList bridges{QStringLiteral("EMP"), QStringLiteral("LOCATION"), QStringLiteral("EMPS"),
                                     QStringLiteral("LEAVETRAN"), QStringLiteral("LOAN"), QStringLiteral("SAVING")};
    return bridges.contains(key);
}

CatalogueTable table(const char* key, const char* source, const char* alias, bool ofEmployees = false,
                     const char* rowFilter = nullptr)
{
    CatalogueTable t;
    t.bridge = isBridge(QLatin1String(key));
    t.key = QLatin1String(key);
    t.source = QLatin1String(source);
    t.alias = QLatin1String(alias);
    t.ofEmployees = ofEmployees;
    if (rowFilter)
        t.rowFilter = QLatin1String(rowFilter);
    return t;
}

JoinRule join(const char* left, const char* right, const char* on, JoinKind kind = JoinKind::Inner, bool always = false)
{
    return JoinRule{QLatin1String(left), QLatin1String(right), QLatin1String(on), kind, always};
}

ConditionRule rule(const QString& key, QStringList switchedBy, ConditionKind kind, QList<QPair<QString, QString>> columns)
{
    ConditionRule r;
    r.key = key;
    r.switchedBy = std::move(switchedBy);
    r.kind = kind;
    r.columns = std::move(columns);
    return r;
}

ConditionRule emptiable(const QString& key, const QString& tableKey, const QString& column, const QString& empColumn)
{
    ConditionRule r = rule(key, {tableKey}, ConditionKind::TextEquals, {{tableKey, column}});
    r.emptyWithEmployee = QStringLiteral("COALESCE(EMP.%1, 0) = 0").arg(empColumn);
    r.emptyOtherwise = column + QStringLiteral(" = ''");
    return r;
}

} // namespace

Catalogue earlierBuilderCatalogue(const db::Database& db, const EarlierCatalogueOptions& options)
{
    Catalogue c;
    for (const QString& area : earlierAreas(options.attendanceArea)) {
        c.addArea(area);
        for (const EarlierField& e : earlierAreaFields(area))
            c.addField(toField(area, e, options));
    }
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, UDF_NAME FROM UDF_MST ORDER BY UDF_NAME, ID"))) {
        CatalogueField f;
        f.area = kUdfArea;
        f.shownName = r.value(1).toString();
        f.column = QStringLiteral("[") + f.shownName + u']';
        f.table = kUdfTableKey;
        f.kind = FieldKind::UserField;
        f.masterId = r.value(0).toLongLong();
        c.addField(f);
    }
    // The employee and head of a structure row, read alongside a structure amount.
    for (const QString& hidden : {kStructureEmployee, kStructureHead}) {
        CatalogueField f;
        f.shownName = hidden;
        f.column = hidden == kStructureEmployee ? QStringLiteral("EMP_ID") : QStringLiteral("EDPS_ID");
        f.table = QStringLiteral("EMPS");
        f.value = ValueKind::Number;
        c.addField(f);
    }

    // Tables: the first one a report needs, in this order, leads its statement.
    CatalogueTable emp = table("EMP", "EMP", "EMP", true);
    emp.hasLocation = true;
    emp.locationColumn = QStringLiteral("EMP.LOCATION");
    c.addTable(emp);
    c.addTable(table("ATT", "ATT", "ATT", true));
    c.addTable(table("ATTS", "ATTS", "ATTS", true));
    c.addTable(table("EMPS", "EMPS", "EMPS", true));
    c.addTable(table("EDPS", "EDPS", "EDPS"));
    c.addTable(table("ATTOT", "ATTOT", "ATTOT", true));
    c.addTable(table("LEAVETRAN", "LEAVETRAN", "LEAVETRAN", true));
    c.addTable(table("LEAVEMST", "LEAVEMST", "LEAVEMST"));
    c.addTable(table("LOAN", "LOAN", "LOAN", true));
    c.addTable(table("LOANMST", "LOANMST", "LOANMST"));
    c.addTable(table("INVESTH", "INVESTH", "INVESTH"));
    c.addTable(table("SAVING", "SAVING", "SAVING", true));
    CatalogueTable location = table("LOCATION", "LOCATION", "LOCATION");
    location.hasLocation = true;
    location.locationColumn = QStringLiteral("LOCATION.ID");
    c.addTable(location);
    c.addTable(table("STATE", "STATE", "STATE"));
    c.addTable(table("PTAX", "PTAX", "PTAX"));
    c.addTable(table("GRADE", "GRADE", "GRADE"));
    c.addTable(table("BANK", "BANK", "BANK"));
    c.addTable(table("SHIFT", "SHIFT", "SHIFT"));
    c.addTable(table("ALLMST DEPARTMENT", "ALLMST", "DEPARTMENT", false, "DEPARTMENT.TABLE_NAME = 'DEPT'"));
    c.addTable(table("ALLMST DESIGNATION", "ALLMST", "DESIGNATION", false, "DESIGNATION.TABLE_NAME = 'DESIG'"));
    c.addTable(table("ALLMST COST_CENTER", "ALLMST", "COST_CENTER", false, "COST_CENTER.TABLE_NAME = 'COST_CENTER'"));
    c.addTable(table("ALLMST CITY", "ALLMST", "CITY", false, "CITY.TABLE_NAME = 'CITY'"));
    c.addTable(table("HOLLYDAY", "HOLLYDAY", "HOLLYDAY"));

    // Join rules: the only ways two tables come together. The holidays share no column with the
    // employees: each employee is listed with every holiday.
    c.addJoin(join("EMP", "ATT", "EMP.EMP_ID = ATT.EMP_ID"));
    c.addJoin(join("EMP", "HOLLYDAY", "1 = 1"));
    c.addJoin(join("EMP", "ATTS", "EMP.EMP_ID = ATTS.EMP_ID"));
    c.addJoin(join("ATT", "ATTS", "ATT.MONTH = ATTS.MONTH AND ATT.EMP_ID = ATTS.EMP_ID", JoinKind::Inner, true));
    c.addJoin(join("EMP", "EMPS", "EMP.EMP_ID = EMPS.EMP_ID"));
    c.addJoin(join("EMPS", "EDPS", "EDPS.ID = EMPS.EDPS_ID", JoinKind::Inner, true));
    c.addJoin(join("ATTS", "EDPS", "ATTS.EDPS_ID = EDPS.ID", JoinKind::Inner, true));
    c.addJoin(join("EMP", "GRADE", "EMP.GRADE = GRADE.ID", JoinKind::Left));
    c.addJoin(join("EMP", "LOCATION", "EMP.LOCATION = LOCATION.ID"));
    c.addJoin(join("EMP", "BANK", "EMP.BANK_NAME = BANK.ID", JoinKind::Left));
    c.addJoin(join("EMP", "ALLMST COST_CENTER", "EMP.CC_ID = COST_CENTER.ID", JoinKind::Left));
    c.addJoin(join("EMP", "ALLMST CITY", "EMP.CITY = CITY.ID", JoinKind::Left));
    c.addJoin(join("EMP", "ALLMST DEPARTMENT", "EMP.DEPT = DEPARTMENT.ID", JoinKind::Left));
    c.addJoin(join("EMP", "ALLMST DESIGNATION", "EMP.DESIG = DESIGNATION.ID", JoinKind::Left));
    c.addJoin(join("LOCATION", "ALLMST CITY", "LOCATION.CITY = CITY.ID"));
    c.addJoin(join("LOCATION", "STATE", "LOCATION.STATE = STATE.ID"));
    c.addJoin(join("EMP", "ATTOT", "ATTOT.EMP_ID = EMP.EMP_ID"));
    c.addJoin(join("EMP", "SHIFT", "EMP.SHIFT_ID = SHIFT.ID", JoinKind::Left));
    c.addJoin(join("LOCATION", "PTAX", "LOCATION.ID = PTAX.LOCATION_ID"));
    c.addJoin(join("EMP", "LEAVETRAN", "EMP.EMP_ID = LEAVETRAN.EMP_ID"));
    c.addJoin(join("LEAVETRAN", "LEAVEMST", "LEAVETRAN.LEAVE_HEAD_ID = LEAVEMST.ID"));
    c.addJoin(join("EMP", "LOAN", "EMP.EMP_ID = LOAN.EMP_ID"));
    c.addJoin(join("LOAN", "LOANMST", "LOAN.LOAN_HEAD_ID = LOANMST.ID"));
    c.addJoin(join("EMP", "SAVING", "EMP.EMP_ID = SAVING.EMP_ID"));
    c.addJoin(join("SAVING", "INVESTH", "INVESTH.ID = SAVING.INVEST_ID"));

    // Each leave posting's balance of its head on its date, that date's postings included.
    c.addExtraColumn(ExtraColumn{{QStringLiteral("LEAVETRAN"), QStringLiteral("EMP")},
                                 QStringLiteral("LEAVE_BAL"),
                                 QStringLiteral("(SELECT SUM(LEAVENEW.AQTY) FROM LEAVETRAN LEAVENEW WHERE LEAVENEW.EMP_ID = EMP.EMP_ID "
                                                "AND LEAVENEW.LEAVE_HEAD_ID = LEAVETRAN.LEAVE_HEAD_ID "
                                                "AND LEAVENEW.DOC_DATE <= LEAVETRAN.DOC_DATE)"),
                                 ValueKind::Number});

    // The frames' conditions, in the order they are written.
    const QString E = QStringLiteral("EMP");
    ConditionRule code = rule(condition::EmpCode, {E}, ConditionKind::CodeRange, {{E, QStringLiteral("EMP.EMP_CODE")}});
    code.blankCode = QStringLiteral("EMP.EMP_CODE = ''");
    c.addCondition(code);
    c.addCondition(rule(condition::EmpName, {E}, ConditionKind::TextIn, {{E, QStringLiteral("EMP.EMP_NAME")}}));
    c.addCondition(emptiable(condition::Bank, QStringLiteral("BANK"), QStringLiteral("BANK.BANK_NAME"), QStringLiteral("BANK_NAME")));
    c.addCondition(emptiable(condition::Grade, QStringLiteral("GRADE"), QStringLiteral("GRADE.GRADE"), QStringLiteral("GRADE")));
    c.addCondition(emptiable(condition::Designation, QStringLiteral("ALLMST DESIGNATION"), QStringLiteral("DESIGNATION.FIELD_NAME"),
                             QStringLiteral("DESIG")));
    c.addCondition(emptiable(condition::Department, QStringLiteral("ALLMST DEPARTMENT"), QStringLiteral("DEPARTMENT.FIELD_NAME"),
                             QStringLiteral("DEPT")));
    c.addCondition(rule(condition::AttendDate, {QStringLiteral("ATTOT")}, ConditionKind::DateRange,
                        {{QStringLiteral("ATTOT"), QStringLiteral("ATTOT.MONTH")}}));
    c.addCondition(emptiable(condition::Shift, QStringLiteral("SHIFT"), QStringLiteral("SHIFT.SHIFT_NAME"), QStringLiteral("SHIFT_ID")));
    c.addCondition(rule(condition::Status, {QStringLiteral("ATTOT")}, ConditionKind::DayStatus,
                        {{QStringLiteral("ATTOT"), QStringLiteral("ATTOT.LINK_TYPE")}, {QStringLiteral("ATTOT"), QStringLiteral("ATTOT.APL")}}));
    c.addCondition(rule(condition::Location, {QStringLiteral("LOCATION")}, ConditionKind::TextIn,
                        {{QStringLiteral("LOCATION"), QStringLiteral("LOCATION.LOCATION")}}));
    c.addCondition(rule(condition::Edps, {QStringLiteral("EDPS")}, ConditionKind::TextIn, {{QStringLiteral("EDPS"), QStringLiteral("EDPS.EDPS")}}));
    c.addCondition(rule(condition::SalMonth, {QStringLiteral("ATT"), QStringLiteral("ATTS")}, ConditionKind::DateRange,
                        {{QStringLiteral("ATTS"), QStringLiteral("ATTS.MONTH")}, {QStringLiteral("ATT"), QStringLiteral("ATT.MONTH")}}));
    c.addCondition(rule(condition::Dor, {E}, ConditionKind::DateRangeOrEmpty, {{E, QStringLiteral("EMP.DOR")}}));
    c.addCondition(rule(condition::LeaveMonth, {QStringLiteral("LEAVETRAN")}, ConditionKind::MonthOfDate,
                        {{QStringLiteral("LEAVETRAN"), QStringLiteral("LEAVETRAN.DOC_DATE")}}));
    c.setUserFieldFilterTable(E);
    return c;
}

} // namespace zorv::builder::older
