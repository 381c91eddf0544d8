#include "core/utilitymenus.h"

#include "core/logincontext.h"
#include "core/settings.h"
#include "platform/process/outsideprograms.h"

namespace zorv {

namespace {

QString dmy(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

QString programPath(const QString& program)
{
    return process::OutsidePrograms::locate(program);
}

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar ch : name)
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':') || ch.unicode() < 32)
            return false;
    return true;
}

QString otherModuleProgram(const LoginContext& c)
{
    const QString name = c.setting(Setting::OtherModuleLinkedMenuExeName).trimmed();
    if (!isPlainFileName(name))
        return {};
    return name + QStringLiteral(".EXE");
}

QString otherModuleArgument(const LoginContext& c)
{
    const int month = c.gMonthStart.isValid() ? c.gMonthStart.month() : 0;
    const CycleRow cycle = month > 0 ? c.gCycleDates.at(month) : CycleRow{};
    const QStringList values{
        c.gServerName,
        c.gCompanyCode,
        c.gDbUser,
        c.gDbPassword,
        dmy(c.gMonthStart),
        QString::number(c.gUserId),
        dmy(c.gFYStart),
        dmy(c.gFYEnd),
        dmy(cycle.start),
        dmy(cycle.end),
    };
    return values.join(QLatin1Char(','));
}

QString notFoundText(const QString& path)
{
    return path + QStringLiteral(" Not Found...");
}

} // namespace zorv
