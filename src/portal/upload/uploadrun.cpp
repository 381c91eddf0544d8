/*
 * Prepares and runs the upload of one option to the employee portal. checkUpload reports the first
 * refusal, and runUpload does not repeat its setting checks, so a caller must check first. Both
 * runs copy the session facts and the request into one UploadContext, which carries the portal
 * connection to the routine and the FTP notice back. Form 16 takes two calls: runUpload does the
 * preparing steps and asks for the panel, then runForm16Upload opens the portal again and runs the
 * routine. The mail account functions stand apart and work on a portal connection the caller
 * supplies.
 */
#include "portal/upload/uploadrun.h"

#include "foundation/context/settingnumbers.h"
#include "platform/crypto/secretbox.h"
#include "portal/portaldb/portaltables.h"
#include "schema/seeds.h"

#include "foundation/context/sqllists.h"

#include <QDir>
#include <QRegularExpression>

namespace zorv::portal {

namespace {

// Leaves ctx.portal unset: each run opens it afterwards, and only when "Save Local" is off.
UploadContext contextFor(const UploadSessionFacts& facts, const UploadRequest& request,
                         const std::function<void(int, int)>& progress)
{
    UploadContext ctx;
    ctx.payroll = facts.payroll;
    // Trimmed here, whereas uploadOptions compares the raw setting: " MORVA" gives the portal code
    // "MORVA" but keeps the caption "CTC".
    ctx.portalCode = facts.payroll.settings.text(Setting::CompanyCodeToPrintWithEmployeeCode).trimmed();
    ctx.filter = request.filter;
    ctx.choices = request.choices;
    ctx.fromDate = request.fromDate;
    ctx.toDate = request.toDate;
    ctx.companyEmail = facts.companyEmail;
    ctx.loginDate = facts.loginDate;
    ctx.form16Folder = request.form16Folder;
    ctx.form16Files = request.form16Files;
    ctx.attendanceStart = request.attendanceStart;
    ctx.askAttendanceStart = request.askAttendanceStart;
    ctx.askReimbursementType = request.askReimbursementType;
    ctx.essLink = request.essLink;
    ctx.mailJoinersOnly = request.mailJoinersOnly;
    ctx.progress = progress;
    ctx.askNewHostKey = request.askNewHostKey;
    ctx.tellTransferFailure = request.tellTransferFailure;
    ctx.tellProcedureError = request.tellProcedureError;
    return ctx;
}

// Opens the portal, writes the company's row and brings the portal's tables up to date, each
// statement that fails passed over.
void openPortal(UploadContext& ctx)
{
    // With "Save Local" nothing touches the portal: no connection is opened and no company row is
    // written.
    if (ctx.choices.saveLocal)
        return;
    // The connection must be open before the next call, which writes through it.
    ctx.portal = openPortalDatabase(PortalSettings::fromSettings(ctx.payroll.settings), ctx.payroll.companyCode);
    UploadCompanyName(ctx.portal, ctx.payroll);
}

// Looks the routine up again although checkUpload has done so, because runForm16Upload also comes
// here with a fixed name. An unknown option becomes an outcome with ok false, and no empty routine
// is ever called.
UploadOutcome runRoutine(UploadContext& ctx, const QString& option)
{
    const UploadRoutine routine = uploadRoutine(option);
    if (!routine) {
        UploadOutcome refused;
        refused.ok = false;
        refused.message = QStringLiteral("This option is not available in this program.");
        return refused;
    }
    return routine(ctx);
}

} // namespace

std::vector<UploadOption> uploadOptions(const payroll::SettingValues& settings)
{
    // The setting exactly as written.
    const bool morva = settings.text(Setting::CompanyCodeToPrintWithEmployeeCode) == QLatin1String("MORVA");
    // The names are keys, not display text: runUpload compares them with "OFORM16" and hands them
    // to uploadRoutine, so a renamed option must change there too. In captions "&&" is Qt's way of
    // showing a single "&", as a lone one would mark a shortcut key.
    std::vector<UploadOption> out{
        {QStringLiteral("OEMP_MASTER"), QStringLiteral("Employee Master")},
        {QStringLiteral("OLEAVE_MASTER"), QStringLiteral("Leave Master")},
        {QStringLiteral("OLEAVE_OPENING"), QStringLiteral("Leave Opening")},
        {QStringLiteral("OLOCATION_MASTER"), QStringLiteral("Location Master")},
        {QStringLiteral("OHOLIDAY_MASTER"), QStringLiteral("Holiday Master")},
        {QStringLiteral("OMAP_HOLIDAY_LOCATION"), QStringLiteral("Map Holiday Location ")},
        {QStringLiteral("OCOMPUTATION"), QStringLiteral("Computation")},
        {QStringLiteral("OSALARY_SLIP"), QStringLiteral("Salary Slip")},
        {QStringLiteral("OREMB"), QStringLiteral("Reimbursement Statement")},
        {QStringLiteral("OCTC"), morva ? QStringLiteral("Annual Sheet") : QStringLiteral("CTC")},
        {QStringLiteral("ODECL_LOCK"), QStringLiteral("Declaration Locking Period")},
        {QStringLiteral("OEMAIL"), QStringLiteral("Company Email ID")},
        {QStringLiteral("OEDPS"), QStringLiteral("EDPS and Reimbursement")},
        {QStringLiteral("OFORM16"), QStringLiteral("FORM16")},
        {QStringLiteral("OLEAVE_STMT"), QStringLiteral("Leave Statement")},
        {QStringLiteral("OATTENDANCE"), QStringLiteral("Attendance")},
        {QStringLiteral("OINVEST_HEAD"), QStringLiteral("Investment Head")},
        {QStringLiteral("OMAIL_USERNAME"), QStringLiteral("Mail Username && Password")},
        {QStringLiteral("OGRADE_MASTER"), QStringLiteral("Grade Master")},
        {QStringLiteral("OSHIFT_MASTER"), QStringLiteral("Shift Master")},
    };
    // The full list is built first and then cut, so the result has twenty entries, or nineteen
    // when the caption is blank or only spaces.
    if (settings.text(Setting::OtherModuleLinkedMenuCaption).trimmed().isEmpty())
        std::erase_if(out, [](const UploadOption& o) { return o.name == QLatin1String("OATTENDANCE"); });
    return out;
}

// Collects what stands between single quotes and skips everything outside them, so a comma inside
// a name does not split it. For example 'MEN''S WEAR','PUNE' gives MEN'S WEAR and PUNE. A blank
// list gives no names.
QStringList pickedNames(const QString& quotedList)
{
    QStringList out;
    // Inside a name a doubled quote is taken as part of the text, and only a single one ends it.
    // The doubling is undone after the match.
    static const QRegularExpression quoted(QStringLiteral("'((?:[^']|'')*)'"));
    auto it = quoted.globalMatch(quotedList);
    while (it.hasNext())
        out << it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
    return out;
}

SqlFragment uploadPickerQuery(const payroll::PayrollContext& ctx, UploadPicker picker, const UploadFilter& chosen)
{
    SqlFragment q;
    // Adds nothing for an empty list, since IN () is not valid SQL. The column goes into the text
    // as it is, so pass only fixed names; the chosen names are bound in the order of their marks.
    const auto namesIn = [&q](const QString& column, const QStringList& names) {
        if (names.isEmpty())
            return;
        q.sql += QStringLiteral(" AND %1 IN (%2)").arg(column, payroll::placeholders(names.size()));
        for (const QString& n : names)
            q.params << n;
    };
    // The employee picker lists every employee's name, namesakes each in his own line, narrowed by
    // the locations and departments chosen; the other pickers list the distinct values of their
    // view column. Every picker keeps to the user's allotted locations.
    if (picker == UploadPicker::Employees) {
        q.sql = QStringLiteral("SELECT EMP.EMP_NAME FROM EMP WHERE EMP.EMP_ID > 0");
        // EMP.LOCATION holds an id while the picker hands over names, hence the sub-select.
        // Without this test an empty choice would still add the sub-select over all locations and
        // drop employees who have none.
        if (!chosen.locations.isEmpty()) {
            q.sql += QStringLiteral(" AND EMP.LOCATION IN (SELECT ID FROM LOCATION WHERE ID > 0");
            namesIn(QStringLiteral("LOCATION"), chosen.locations);
            q.sql += QLatin1Char(')');
        }
        if (!chosen.departments.isEmpty()) {
            // ALLMST keeps several kinds of names in one table. The TABLE_NAME test stops a
            // department name from matching an equal name of another kind.
            q.sql += QStringLiteral(" AND EMP.DEPT IN (SELECT ID FROM ALLMST WHERE TABLE_NAME = 'DEPT'");
            namesIn(QStringLiteral("FIELD_NAME"), chosen.departments);
            q.sql += QLatin1Char(')');
        }
        // Comes after the chosen names because parameters are bound by position: its values must
        // follow theirs, as its text does.
        q.sql += payroll::userLocationFilter(ctx, q.params);
        q.sql += QStringLiteral(" ORDER BY EMP.EMP_NAME");
        return q;
    }
    QString column;
    // Employees has already returned above. Its case keeps the switch complete, so that a compiler
    // can warn when a new picker has no column.
    switch (picker) {
    case UploadPicker::Employees: break;
    case UploadPicker::Departments: column = QStringLiteral("VEMP.DEPT_NAME"); break;
    case UploadPicker::Locations: column = QStringLiteral("VEMP.LOCATION_NAME"); break;
    case UploadPicker::CostCentres: column = QStringLiteral("VEMP.COST_CENTER"); break;
    }
    // One arg call fills both marks with the same column. The sort below uses that column too, as
    // many databases accept ORDER BY with DISTINCT only over selected columns.
    q.sql = QStringLiteral("SELECT DISTINCT %1 FROM EMP INNER JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID WHERE EMP.EMP_ID > 0 "
                           "AND %1 IS NOT NULL")
                .arg(column);
    q.sql += payroll::userLocationFilter(ctx, q.params);
    q.sql += QStringLiteral(" ORDER BY %1").arg(column);
    return q;
}

QStringList pdfFilesIn(const QString& folder)
{
    // QDir takes an empty path as the current directory, so without this test a blank folder box
    // would list the program's working folder.
    if (folder.trimmed().isEmpty())
        return {};
    // Gives bare file names without the folder. QDir matches name filters regardless of case
    // unless told otherwise, so "A.PDF" is found too.
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
}

QString companyEssLink(const db::Database& company)
{
    // Sorted by ID so that the link does not depend on the order in which the database happens to
    // return the rows.
    return company.scalar(QStringLiteral("SELECT ESS_LINK FROM RCPNO ORDER BY ID")).toString();
}

QString portalSettingRefusal(int setting)
{
    // Each setting that checkUpload requires needs a row here, otherwise the run would stop with a
    // blank message.
    const struct {
        int setting;
        const char* message;
    } settings[] = {
        {Setting::CompanyCodeToPrintWithEmployeeCode, "Please Configure Company Code For Website in Controls..."},
        {Setting::WebSiteServerName, "Please Configure Web Server Name in Controls..."},
        {Setting::WebSiteDatabaseName, "Please Configure Web Database Name in Controls..."},
        {Setting::WebSiteDatabaseUserName, "Please Configure Web Database User Name in Controls..."},
    };
    for (const auto& s : settings)
        if (s.setting == setting)
            return QString::fromLatin1(s.message);
    return {};
}

UploadCheck checkUpload(const payroll::SettingValues& settings, const UploadRequest& request)
{
    // The settings come before the option: with a server name of only spaces the operator reads
    // "Please Configure Web Server Name in Controls..." even when no option is chosen. The order
    // of this list decides which blank setting is named first.
    if (!request.choices.saveLocal)
        for (const int required : {int(Setting::CompanyCodeToPrintWithEmployeeCode), int(Setting::WebSiteServerName),
                                   int(Setting::WebSiteDatabaseName), int(Setting::WebSiteDatabaseUserName)})
            if (settings.text(required).trimmed().isEmpty())
                return {UploadStop::Setting, portalSettingRefusal(required)};
    if (request.option.isEmpty())
        return {UploadStop::NoOption, QStringLiteral("Please Select Atleast One Option....")};
    if (!uploadRoutine(request.option))
        return {UploadStop::NotAvailable, QStringLiteral("This option is not available in this program.")};
    return {};
}

UploadRunResult runUpload(const UploadSessionFacts& facts, const UploadRequest& request,
                          const std::function<void(int done, int total)>& progress)
{
    UploadRunResult result;
    UploadContext ctx = contextFor(facts, request, progress);
    // If opening the portal throws, the run ends here and the processing date below is not saved.
    openPortal(ctx);
    // The reports the document routines run take the salary month as their report date.
    schema::Save_Processing_Date(ctx.payroll.db, ctx.payroll.monthStart, ctx.payroll.companyName);
    // The portal is closed while the operator fills in the panel, and runForm16Upload opens its
    // own connection. The outcome keeps its initial value, so callers must look at form16Panel
    // first.
    if (request.option == QLatin1String("OFORM16")) {
        result.form16Panel = true;
        ctx.portal.close();
        return result;
    }
    result.outcome = runRoutine(ctx, request.option);
    // Read only after the routine has returned, since contextFor puts no notice into the context.
    result.ftpNotice = ctx.ftpNotice;
    ctx.portal.close();
    return result;
}

// Ignores request.option and runs OFORM16. It neither writes the company's row nor records the
// processing date: both belong to the runUpload call that asked for the panel.
UploadRunResult runForm16Upload(const UploadSessionFacts& facts, const UploadRequest& request,
                                const std::function<void(int done, int total)>& progress)
{
    UploadRunResult result;
    UploadContext ctx = contextFor(facts, request, progress);
    if (!ctx.choices.saveLocal)
        ctx.portal = openPortalDatabase(PortalSettings::fromSettings(ctx.payroll.settings), ctx.payroll.companyCode);
    result.outcome = runRoutine(ctx, QStringLiteral("OFORM16"));
    result.ftpNotice = ctx.ftpNotice;
    ctx.portal.close();
    return result;
}

QString mailAccountMessage(MailAccountOutcome outcome)
{
    return outcome == MailAccountOutcome::MasterNotUploaded
               ? QStringLiteral("Master Not UPloaded...Please Upload First Then Try To Configure...")
               : QString();
}

// Fills `account` only when the row is found; with MasterNotUploaded it stays as the caller passed
// it.
MailAccountOutcome readMailAccount(const db::Database& portal, const QString& portalCode, PortalMailAccount& account)
{
    if (!portal.tableExists(QStringLiteral("COMPANY")))
        return MailAccountOutcome::MasterNotUploaded;
    const auto r = portal.row(QStringLiteral("SELECT SMTP, SMTP_USER, SMTP_EMAIL, SMTP_PASSWORD FROM COMPANY WHERE COMPANY_CODE = ?"),
                              {portalCode});
    if (!r)
        return MailAccountOutcome::MasterNotUploaded;
    // Values are read by position, so the order here must stay that of the SELECT.
    account.server = r->value(0).toString();
    account.user = r->value(1).toString();
    account.email = r->value(2).toString();
    account.passwordStored = !r->value(3).toString().isEmpty();
    return MailAccountOutcome::Done;
}

// Only updates and never inserts: the COMPANY row has to exist already, otherwise the result is
// MasterNotUploaded.
MailAccountOutcome saveMailAccount(const db::Database& portal, const QString& portalCode, const PortalMailAccount& account,
                                   const QString& password, bool clearPassword)
{
    if (!portal.tableExists(QStringLiteral("COMPANY")))
        return MailAccountOutcome::MasterNotUploaded;
    // One transaction spans the row check and both updates, so the server data and the password
    // are committed together.
    db::Transaction tx(portal);
    if (!portal.row(QStringLiteral("SELECT COMPANY_CODE FROM COMPANY WHERE COMPANY_CODE = ?"), {portalCode}))
        return MailAccountOutcome::MasterNotUploaded;
    // Qt binds a null QString as SQL NULL, so null fields are replaced by non-null text before
    // they are written.
    const auto text = [](const QString& s) { return s.isNull() ? QString(QLatin1String("")) : s; };
    portal.execute(QStringLiteral("UPDATE COMPANY SET SMTP = ?, SMTP_USER = ?, SMTP_EMAIL = ? WHERE COMPANY_CODE = ?"),
                   {text(account.server), text(account.user), text(account.email), portalCode});
    // The password has its own statement so that a blank box can leave the stored one alone. When
    // a password is typed and clearPassword is also set, clearing wins.
    if (!password.isEmpty() || clearPassword)
        portal.execute(QStringLiteral("UPDATE COMPANY SET SMTP_PASSWORD = ? WHERE COMPANY_CODE = ?"),
                       {clearPassword ? QString(QLatin1String("")) : crypto::sealSecret(password), portalCode});
    tx.commit();
    return MailAccountOutcome::Done;
}

} // namespace zorv::portal
