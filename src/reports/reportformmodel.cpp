#include "reports/reportformmodel.h"
#include "foundation/entry/entryvalues.h"

#include <QLocale>
#include <QSqlQuery>

namespace zorv::reports {

namespace {

QList<int> ids(const QList<PickedItem>& items)
{
    QList<int> out;
    for (const PickedItem& p : items)
        out << p.id.toInt();
    return out;
}

QList<PickedItem> items(const db::Database& db, const PickerQuery& q)
{
    QList<PickedItem> out;
    QSqlQuery rows = db.exec(q.sql, q.params);
    while (rows.next())
        out << PickedItem{rows.value(0), rows.value(1).toString()};
    return out;
}

// A period's date as typed: a day a payroll holds, else none (the form refuses the box first).
QDate periodDate(const QString& text)
{
    const entry::Value v = entry::read(text, entry::field(QString(), entry::Kind::Date));
    return v.ok && !v.blank ? QDate::fromString(v.text, QStringLiteral("dd/MM/yyyy")) : QDate();
}

} // namespace

void ReportFormModel::reset(const QString& newOption, const QString& newMenuItem)
{
    *this = ReportFormModel();
    option = newOption;
    menuItem = newMenuItem;
}

QStringList ReportFormModel::monthNames(const Session& session)
{
    QStringList names;
    const QDate start = session.fyStart();
    for (QDate d = QDate(start.year(), start.month(), 1); d.isValid() && d <= session.monthEnd(); d = d.addMonths(1))
        names << QLocale::c().monthName(d.month());
    return names;
}

QDate ReportFormModel::monthOfName(const Session& session, const QString& name)
{
    for (int m = 1; m <= 12; ++m) {
        if (name.compare(QLocale::c().monthName(m), Qt::CaseInsensitive) != 0)
            continue;
        // April to December of the year's first calendar year; March by the year's first month;
        // January and February of its second.
        int year = session.fyEnd().year();
        if (m >= 4)
            year = session.fyStart().year();
        else if (m == 3)
            year = session.fyStart().month() == 3 ? session.fyStart().year() : session.fyEnd().year();
        return QDate(year, m, 1);
    }
    return {};
}

void ReportFormModel::setCurrentOnly(bool on)
{
    currentOnly = on;
    if (on)
        resignedOnly = false;
}

void ReportFormModel::setResignedOnly(bool on)
{
    resignedOnly = on;
    if (on)
        currentOnly = false;
}

void ReportFormModel::setPicks(PickList list, const QList<PickedItem>& picked)
{
    m_picks.insert(int(list), picked);
}

QList<int> ReportFormModel::pickedIds(PickList list) const
{
    return ids(picks(list));
}

ReportCriteria ReportFormModel::criteria() const
{
    ReportCriteria c;
    c.option = option;
    c.paymentMode = paymentOffered ? paymentMode : QString();
    c.locationIds = pickedIds(PickList::Location);
    c.cityIds = pickedIds(PickList::City);
    c.stateIds = pickedIds(PickList::State);
    c.gradeIds = pickedIds(PickList::Grade);
    c.deptIds = pickedIds(PickList::Department);
    c.costCentreIds = pickedIds(PickList::CostCentre);
    c.desigIds = pickedIds(PickList::Designation);
    c.bankIds = pickedIds(PickList::Bank);
    c.employeeIds = pickedIds(PickList::Employee);
    c.headIds = pickedIds(PickList::Head);
    c.sheetNumbers = pickedIds(PickList::Sheet);
    c.basis = basis == QLatin1String("Salary") ? Basis::Salary : basis == QLatin1String("Contract") ? Basis::Contract : Basis::All;
    c.udfOn = udfOn;
    for (const UdfChoice& u : udf)
        if (!u.values.isEmpty())
            c.udf.push_back({u.udfId, u.values});
    c.excludePreviousYearLeavers = excludePreviousYearLeavers;
    return c;
}

ReportRequest ReportFormModel::buildRequest(const Session& session) const
{
    const ReportCriteria c = criteria();
    ReportRequest r;
    r.option = option;
    r.month = reportMonth(session);
    r.fromDate = periodDate(fromText);
    r.toDate = periodDate(toText);
    r.criteria = Make_Query(session.payroll, c);
    r.locationOnly = idList(QStringLiteral("EMP.LOCATION"), c.locationIds);
    r.locationIds = c.locationIds;
    r.employeeIds = c.employeeIds;
    r.headIds = c.headIds;
    r.sheetNumbers = c.sheetNumbers;
    r.showNonPrintableHeads = showNonPrintableHeads;
    r.currentOnly = currentOnly;
    r.resignedOnly = resignedOnly;
    r.hraAnnexure = hraAnnexure;
    r.answers.insert(kAnswerCompanyName, session.printCompanyName.isEmpty() ? session.companyName() : session.printCompanyName);
    r.answers.insert(kAnswerCompanyAddress, session.companyAddress);
    r.answers.insert(kAnswerResponsiblePerson, session.personName);
    r.answers.insert(kAnswerResponsibleDesignation, session.personDesig);
    r.answers.insert(kAnswerResponsibleAddress, session.personAddress);
    r.answers.insert(kAnswerComputerName, session.computerName);
    r.answers.insert(kAnswerTitle, title);
    r.answers.insert(kAnswerOnlyPickedEmployees, onlyPickedEmployees);
    r.answers.insert(kAnswerForm16PartBOnly, partOffered && partBOnly);
    r.answers.insert(QStringLiteral("HOLD"), held == HeldChoice::Stopped ? QStringLiteral("S")
                                             : held == HeldChoice::Held  ? QStringLiteral("H")
                                                                         : QStringLiteral("B"));
    r.answers.insert(QStringLiteral("LEAVE_IDS"), QVariant::fromValue(pickedIds(PickList::Leave)));
    return r;
}

QList<PickedItem> ReportFormModel::offered(const payroll::PayrollContext& ctx, PickList list, const QDate& forMonth) const
{
    return items(ctx.db, pickerQuery(ctx, list, criteria(), forMonth));
}

QList<PickedItem> ReportFormModel::offeredUdfValues(const payroll::PayrollContext& ctx, int udfId) const
{
    return items(ctx.db, pickerQuery(ctx, PickList::UdfValue, criteria(), {}, udfId));
}

std::vector<UdfChoice> ReportFormModel::udfFields(const db::Database& db)
{
    std::vector<UdfChoice> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID, UDF_CODE, UDF_NAME FROM UDF_MST ORDER BY ID"));
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), {}});
    return out;
}

} // namespace zorv::reports
