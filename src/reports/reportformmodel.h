#pragma once
#include "foundation/context/session.h"
#include "reports/criteria.h"
#include "reports/reportjob.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <vector>

// The choices of the reports form and the request they make: the month or period, the picks of
// every criterion, the employee-level options and the user-defined values. The form shows and
// edits these; a report's builder receives the request built from them.
namespace zorv::reports {

// One pickable item: the value it stands for (an id, a sheet number or a text) and its name.
struct PickedItem {
    QVariant id;
    QString name;
};

// A user-defined field the employees can be filtered on, with the values picked for it.
struct UdfChoice {
    int udfId = 0;
    QString code;
    QString name;
    QStringList values;
};

// Which held salaries a report takes.
enum class HeldChoice { Stopped, Held, Both };

class ReportFormModel {
public:
    // A fresh request for the report option of the menu item: nothing picked, nothing ticked.
    void reset(const QString& option = {}, const QString& menuItem = {});

    QString option;
    QString menuItem;
    QString title;

    // The month list: the months of the session's financial year up to its salary month.
    static QStringList monthNames(const Session& session);
    // The first day of the named month of that list; invalid for a name not in it.
    static QDate monthOfName(const Session& session, const QString& name);
    QDate month;                      // the report month; invalid: the session's month
    QDate reportMonth(const Session& session) const { return month.isValid() ? month : session.monthStart(); }
    QString fromText;                 // the period, dd/MM/yyyy as typed
    QString toText;

    bool paymentOffered = false;      // the bank and payment mode are asked
    QString paymentMode;
    QString basis = QStringLiteral("All");   // "All", "Salary" or "Contract"
    bool partOffered = false;         // the Form 16 part is asked
    bool partBOnly = false;
    HeldChoice held = HeldChoice::Both;
    bool currentOnly = false;
    bool resignedOnly = false;
    bool excludePreviousYearLeavers = false;
    bool showNonPrintableHeads = false;
    bool hraAnnexure = false;
    bool onlyPickedEmployees = false;
    bool udfOn = false;
    std::vector<UdfChoice> udf;

    // Current and resigned employees exclude each other: ticking one clears the other.
    void setCurrentOnly(bool on);
    void setResignedOnly(bool on);

    void setPicks(PickList list, const QList<PickedItem>& items);
    QList<PickedItem> picks(PickList list) const { return m_picks.value(int(list)); }
    QList<int> pickedIds(PickList list) const;

    // The criteria of the choices and the request the report's builder receives.
    ReportCriteria criteria() const;
    ReportRequest buildRequest(const Session& session) const;

    // What a criterion's picker offers, given the picks made so far (for the month chosen).
    QList<PickedItem> offered(const payroll::PayrollContext& ctx, PickList list, const QDate& month) const;
    // The values the employees hold for a user-defined field.
    QList<PickedItem> offeredUdfValues(const payroll::PayrollContext& ctx, int udfId) const;
    // The user-defined fields of the company, none of their values picked.
    static std::vector<UdfChoice> udfFields(const db::Database& db);

private:
    QMap<int, QList<PickedItem>> m_picks;
};

} // namespace zorv::reports
