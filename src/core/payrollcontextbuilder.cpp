#include "core/payrollcontextbuilder.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "foundation/common/statuspanel.h"
#include "foundation/context/headnames.h"
#include "platform/paths/paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <memory>
#include <optional>

namespace zorv {

namespace {

// The box of an employee whose wages fall outside his professional-tax slabs, shown as soon as
// the company database holds no open transaction: a screen's save that recomputed the month has
// then committed, and no box waits with the database held.
void tellSlabNotFound(const db::Database& db, const QString& message)
{
    if (db.transactionDepth() == 0 || !QCoreApplication::instance()) {
        Messages::info(message);
        return;
    }
    QTimer::singleShot(50, QCoreApplication::instance(), [db, message] { tellSlabNotFound(db, message); });
}

// The first panel of the main window's status bar while the PF and ESI record is rebuilt: the
// row in hand, "/" and the rows in all; the panel's own text is put back when the rebuild ends.
std::function<void(int, int)> showPfEsiProgress()
{
    auto kept = std::make_shared<std::optional<QString>>();
    return [kept](int row, int rows) {
        const StatusPanel& panel = statusPanel();
        if (row == 0 && rows == 0) {
            if (*kept && panel.setText)
                panel.setText(**kept);
            kept->reset();
            return;
        }
        if (!*kept)
            *kept = panel.text ? panel.text() : QString();
        if (panel.setText)
            panel.setText(QStringLiteral("%1/%2").arg(row).arg(rows));
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

payroll::PayrollContext payrollContextOf(const LoginContext& c)
{
    payroll::PayrollContext p;
    p.db = c.gCompanyDb;
    p.companyCode = c.gCompanyCode;
    p.companyName = c.gCompanyName;
    p.fyStart = c.gFYStart;
    p.fyEnd = c.gFYEnd;
    p.fyId = c.gFY_ID;
    p.leavePeriod = c.gLeavePeriod;
    p.monthStart = c.gMonthStart;
    p.monthEnd = c.gMonthEnd;
    p.cycles = c.gCycleDates;
    p.cyclesPrev = c.gCycleDatesPrev;
    p.monthDays = c.gMonthDays;
    for (int n = 0; n < LoginContext::kSettingRows; ++n)
        p.settings.setText(n, c.setting(n));
    p.pfPercent = c.gPFPercent;
    p.esiPercent = c.gESIPercent;
    p.gsliPercent = c.gGSLIPercent;
    auto keep = [](QString& target, const QString& value) {
        if (!value.isEmpty())
            target = value;
    };
    keep(p.headPF, c.gHeadPF);
    keep(p.headVPF, c.gHeadVPF);
    keep(p.headESIC, c.gHeadESIC);
    keep(p.headPTax, c.gHeadPTax);
    keep(p.headELEncash, c.gHeadELEncash);
    keep(p.headGSLI, c.gHeadGSLI);
    keep(p.headTDS, c.gHeadTDS);
    keep(p.headLWP, c.gHeadLWP);
    keep(p.headBasic, c.gHeadBasic);
    keep(p.headHRA, c.gHeadHRA);
    p.headEmployerNPS = c.gHeadEmployerNPS;
    if (!c.gBasicHeads.isEmpty())
        p.basicHeads = c.gBasicHeads;
    if (!c.gHRAHeads.isEmpty())
        p.hraHeads = c.gHRAHeads;
    if (!c.gPTaxHeads.isEmpty())
        p.ptaxHeads = c.gPTaxHeads;
    // The heads found by nature as the company's head master holds them now: a head saved since
    // the log-on stays known whenever the session is made again (a settings save, Change Date).
    try {
        payroll::loadHeadNames(p);
    } catch (const std::exception&) {
        // A head master that cannot be read leaves the names of the log-on.
    }
    p.slabNotFound = [db = p.db](const QString& message) { tellSlabNotFound(db, message); };
    p.pfEsiProgress = showPfEsiProgress();
    p.userId = c.gUserId;
    p.userName = c.gUserName;
    for (const QString& id : c.gUserLocationList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = id.trimmed().toInt(&ok);
        if (ok)
            p.userLocations.append(v);
    }
    return p;
}

// The session's own connection to the installation's database. The log-on's connection is
// closed when the log-on window goes, and the screens that read the companies or their
// addresses later would find it closed: the session keeps one of its own, on the same file.
db::Database sessionMainDb(const LoginContext& c)
{
    QString file;
    if (c.gMainDb.isOpen() && c.gMainDb.backend() == db::Backend::SQLite)
        file = c.gMainDb.handle().databaseName();
    else
        file = paths::mainDatabaseFile();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return c.gMainDb;
    try {
        return db::Database::openSqlite(file);
    } catch (const std::exception&) {
        return c.gMainDb;
    }
}

} // namespace

payroll::PayrollContext payrollContext()
{
    return payrollContextOf(ctx());
}

SessionPtr sessionFrom(const LoginContext& c)
{
    auto s = std::make_shared<Session>();
    s->payroll = payrollContextOf(c);
    s->mainDb = sessionMainDb(c);
    s->printCompanyName = c.gPrintCompanyName;
    s->dbPrefix = c.gDbPrefix;
    s->loginDate = c.gLoginDate;
    s->computerName = c.gComputerName;
    s->reportsFolder = c.gReportsFolder;
    s->logoPath = c.gLogoPath;
    s->companyAddress = c.gCompanyAddress;
    s->companyEmail = c.gCompanyEmail;
    s->personName = c.gPersonName;
    s->personAddress = c.gPersonAddress;
    s->personDesig = c.gPersonDesig;
    s->viewEmpOnly = c.gViewEmpOnly;
    s->userLocationFilter = c.gUserLocationFilter;
    s->userLocationList = c.gUserLocationList;
    s->monthHolidays = c.gMonthHolidays;
    return s;
}

void publishLoginSession()
{
    desktopSessions().publish(sessionFrom(ctx()));
}

} // namespace zorv
