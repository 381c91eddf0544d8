#include "foundation/common/commonfunctions.h"
#include "foundation/money/money.h"
#include "foundation/money/moneytext.h"
#include "foundation/common/messages.h"
#include "foundation/checks/entrychecks.h"
#include "platform/db/database.h"

#include <QRegularExpression>
#include <cmath>

namespace zorv {

namespace {

void requireTable(const QString& name)
{
    if (!db::isSafeIdentifier(name))
        throw db::DbError(QStringLiteral("Invalid table name"), name);
}

using payroll::isEmptyDateText;
using payroll::parseDateText;

// Shows the message of a failed check; true when the check passed.
bool passes(const std::optional<QString>& fault)
{
    if (fault)
        Messages::info(*fault);
    return !fault;
}

} // namespace

bool CommonFunctions::Master_Name_Exists(const db::Database& db, const QString& category, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = ? AND FIELD_NAME = ?"), {category, name})
        .isValid();
}

QString CommonFunctions::Master_Name_Of_Id(const db::Database& db, qint64 id)
{
    return db.scalar(QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE ID = ?"), {id}).toString();
}

qint64 CommonFunctions::Master_Id_Of_Name(const db::Database& db, const QString& category, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = ? AND FIELD_NAME = ? ORDER BY ID"),
                     {category, name})
        .toLongLong();
}

QString CommonFunctions::Date_To_SQL_Text(const QString& dateText)
{
    const QDate d = parseDateText(dateText);
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

bool CommonFunctions::Is_Valid_Date(const QString& dateText)
{
    return isEmptyDateText(dateText) || parseDateText(dateText).isValid();
}

QString CommonFunctions::Date_Field_Text(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    QDate d;
    if (value.metaType().id() == QMetaType::QDate || value.metaType().id() == QMetaType::QDateTime)
        d = value.toDate();
    else {
        const QString t = value.toString().trimmed();
        d = parseDateText(t);
        if (!d.isValid())
            d = db::toDate(t.left(10));
    }
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QVariant CommonFunctions::Date_Text_To_Value(const QString& dateText)
{
    const QDate d = parseDateText(dateText);
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

bool CommonFunctions::Check_Date_With_Caption(const QString& dateText, const QString& caption)
{
    return passes(payroll::checkDateWithCaption(dateText, caption));
}

bool CommonFunctions::Check_Date_Order(const QString& first, const QString& second, const QString& order)
{
    const QDate a = parseDateText(first);
    const QDate b = parseDateText(second);
    if (!a.isValid() || !b.isValid())
        return true;
    const QString o = order.trimmed().toUpper();
    if (o == QLatin1String("L"))
        return a <= b;
    if (o == QLatin1String("G"))
        return a >= b;
    return true;
}

QString CommonFunctions::Amount_In_Words(double amount)
{
    return money::inWords(amount);
}

QString CommonFunctions::Name_Print_Form(const QString& name)
{
    return name.simplified().toUpper();
}

bool CommonFunctions::Check_Not_Blank(const QVariant& value, const QString& captionOrMessage)
{
    return passes(payroll::checkNotBlank(value, captionOrMessage));
}

bool CommonFunctions::Is_Valid_PAN(const QString& pan)
{
    static const QRegularExpression re(QStringLiteral("^[A-Z]{3}[ABCFGHJLPT][A-Z][0-9]{4}[A-Z]$"));
    return re.match(pan.trimmed()).hasMatch();
}

QString CommonFunctions::Field_Value_Of_Id(const db::Database& db, const QString& table, const QString& resultColumn,
                                           const QString& keyColumn, const QVariant& key)
{
    requireTable(table);
    db::requireColumnReference(resultColumn, "Invalid column name");
    db::requireColumnReference(keyColumn, "Invalid column name");
    const QVariant v = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(resultColumn, table, keyColumn), {key});
    return v.isNull() ? QString() : v.toString();
}

qint64 CommonFunctions::Id_Of_Name(const db::Database& db, const QString& table, const QString& idColumn,
                                   const QString& nameColumn, const QString& name, const SqlFragment& condition)
{
    requireTable(table);
    db::requireColumnReference(idColumn, "Invalid column name");
    db::requireColumnReference(nameColumn, "Invalid column name");
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(idColumn, table, nameColumn);
    db::Params params{name};
    condition.appendTo(sql, params);
    sql += QStringLiteral(" ORDER BY %1").arg(idColumn);
    return db.scalar(sql, params).toLongLong();
}

bool CommonFunctions::Value_Exists(const db::Database& db, const QString& table, const QString& column,
                                   const QVariant& value, const SqlFragment& condition)
{
    requireTable(table);
    db::requireColumnReference(column, "Invalid column name");
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, column);
    db::Params params{value};
    condition.appendTo(sql, params);
    return db.scalar(sql, params).isValid();
}

double CommonFunctions::Round_Amount(double amount)
{
    return money::rupees(amount);
}

double CommonFunctions::Round_Amount_2(double amount)
{
    return money::twoDecimals(amount);
}

} // namespace zorv
