/*
 * Keeps one shared set of log-on, company and settings values for the whole process, with the
 * database connections that go with them. The setting readers take a number, go through one
 * bounds-checked lookup and interpret the text as a number, a yes/no flag or a date. A setting is
 * changed in memory only, or in the company database first and then in memory.
 */
#include "core/logincontext.h"
#include "core/settings.h"
#include "foundation/context/settingvalues.h"

namespace zorv {

LoginContext& LoginContext::instance()
{
    static LoginContext context;
    return context;
}

LoginContext::LoginContext() = default;

void LoginContext::reset()
{
    // The connections are closed before fresh values overwrite them. The object itself stays in
    // place, so references from instance() remain valid.
    gMainDb.close();
    gCompanyDb.close();
    gWebDb.close();
    *this = LoginContext();
}

double leadingNumber(const QString& text)
{
    return payroll::leadingNumber(text);
}

// A number out of range reads as blank rather than failing, so the readers built on it give 0,
// false or an invalid date; settingNotN alone gives true, since blank is not "N".
QString LoginContext::setting(int n) const
{
    if (n < 0 || n >= kSettingRows)
        return {};
    return gControls[static_cast<size_t>(n)].value;
}

QString LoginContext::settingName(int n) const
{
    if (n < 0 || n >= kSettingRows)
        return {};
    return gControls[static_cast<size_t>(n)].name;
}

double LoginContext::settingNumber(int n) const
{
    return leadingNumber(setting(n));
}

bool LoginContext::settingY(int n) const
{
    return setting(n).trimmed().toUpper() == QLatin1String("Y");
}

bool LoginContext::settingYes(int n) const
{
    return setting(n).trimmed().toUpper() == QLatin1String("YES");
}

bool LoginContext::settingYesOrY(int n) const
{
    return settingYes(n) || settingY(n);
}

bool LoginContext::settingNotN(int n) const
{
    return setting(n).trimmed().toUpper() != QLatin1String("N");
}

QDate LoginContext::settingDate(int n) const
{
    return QDate::fromString(setting(n).trimmed(), QStringLiteral("dd/MM/yyyy"));
}

void LoginContext::setSetting(int n, const QString& value)
{
    if (n < 0 || n >= kSettingRows)
        return;
    gControls[static_cast<size_t>(n)].value = value;
}

void LoginContext::storeSetting(int n, const QString& value)
{
    const SettingInfo* info = settingInfo(n);
    if (!info)
        throw db::DbError(QStringLiteral("No setting number %1").arg(n), QStringLiteral("storeSetting"));
    if (!gCompanyDb.isOpen())
        throw db::DbError(QStringLiteral("No company is open"), QStringLiteral("storeSetting"));
    const QString name = QString::fromUtf8(info->name);
    db::Transaction tx(gCompanyDb);
    const int changed = gCompanyDb.execute(
        QStringLiteral("UPDATE ALLMST SET FIELD_VALUE = ? WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"),
        {value, name});
    // An update that touches no row means the setting has no stored row yet, hence the insert.
    if (changed == 0)
        gCompanyDb.execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE, SRNO, COL1, UPDATEYN) "
                                          "VALUES ('CONTROLS', ?, ?, ?, ?, 1)"),
                           {name, value, QString::fromUtf8(info->serial).toInt(), QString::fromUtf8(info->module)});
    tx.commit();
    // Memory changes only after the commit, so an exception before this point leaves the old value
    // readable.
    setSetting(n, value);
}

QString LoginContext::monthEndText() const
{
    return gMonthEnd.toString(QStringLiteral("dd/MM/yyyy"));
}

QString LoginContext::fyEndText() const
{
    return gFYEnd.toString(QStringLiteral("dd/MM/yyyy"));
}

bool LoginContext::leavePeriodIsFinancialYear() const
{
    return gLeavePeriod.trimmed().compare(QLatin1String("Financial Year"), Qt::CaseInsensitive) == 0;
}

} // namespace zorv
