/*
 * Makes the employees' folders on the FTP server and puts the states of an FTP session into words.
 * createEmployeeFolders goes through the right, the account and the list of employees in that
 * order, and a refusal at one of these steps ends the run before a folder is asked for. Once the
 * loop has started, a failure belongs to one employee and the next one is still tried.
 * employeeFolderName decides whether a code can be a folder name, and ftpStateText words reports
 * of the kind the run hands to onState.
 */
#include "mail/ftpfolders.h"

#include "foundation/context/sqllists.h"
#include "platform/crypto/secretbox.h"
#include "platform/ftp/ftpsettings.h"
#include "security/userrights.h"

#include <QSqlRecord>

namespace zorv::mailing {

QString ftpStateText(int state, int responseCode, const QString& responseText)
{
    // The position in this table is the state number, so the order of the names matters and the
    // range test below must change with the length: 0 is "None", 4 is "Connected", 10 is
    // "Disconnected".
    static const char* const names[] = {"None",      "Resolving Host",  "Host Resolved",      "Connecting",
                                        "Connected", "Requesting",      "Request Sent",       "Receiving Response",
                                        "Response Received", "Disconnecting", "Disconnected"};
    if (state >= 0 && state <= 10)
        return QString::fromLatin1(names[state]);
    // A reply code of 0 or less means that there is none and shows as blank. The blanks and the
    // line break of an error stay even then, so the reply text keeps its place on the second line.
    const QString code = responseCode > 0 ? QString::number(responseCode) : QString();
    if (state == int(ftp::SessionState::Error))
        return QStringLiteral("Error: ") + QStringLiteral("    ") + code + QLatin1Char('\n') + QStringLiteral("    ") + responseText;
    if (state == int(ftp::SessionState::ResponseCompleted))
        return code.isEmpty() ? responseText : code + QLatin1Char(' ') + responseText;
    return QStringLiteral("State = ") + QString::number(state);
}

QString ftpStateText(const ftp::StateReport& report)
{
    return ftpStateText(int(report.state), report.responseCode, report.responseText);
}

QString employeeFolderName(const QString& empCode)
{
    // Trimmed before the tests, so that " .. " is caught like ".." and " E01 " gives "E01".
    const QString name = empCode.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Besides the two separators this refuses the control ranges 0x00-0x1F and 0x7F-0x9F and
        // the Unicode line and paragraph separators. A line break inside the name would end an FTP
        // command early, as commands are sent line by line.
        if (u == u'/' || u == u'\\' || u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            return {};
    }
    return name;
}

namespace {

struct FolderEmployee {
    int empId = 0;
    QString code, name;
};

std::vector<FolderEmployee> folderEmployees(const payroll::PayrollContext& ctx, const QList<int>& picked)
{
    db::Params p;
    // The join gives one row per ATT row, so DISTINCT is what keeps an employee with twelve salary
    // months from being taken twelve times. No month is asked for: one ATT row in any month is
    // enough.
    QString sql = QStringLiteral("SELECT DISTINCT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME FROM ATT INNER JOIN EMP ON ATT.EMP_ID = EMP.EMP_ID "
                                 "WHERE EMP.EMP_ID > 0");
    if (!picked.isEmpty()) {
        sql += QStringLiteral(" AND EMP.EMP_ID IN (") + payroll::placeholders(picked.size()) + QLatin1Char(')');
        for (int id : picked)
            p << id;
    }
    // Called after the picked ids are in p, because values are bound by position and the filter's
    // text follows the IN list.
    sql += payroll::userLocationFilter(ctx, p);
    sql += QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID");
    std::vector<FolderEmployee> out;
    for (const QSqlRecord& r : ctx.db.rows(sql, p))
        out.push_back({r.value(0).toInt(), r.value(1).toString(), r.value(2).toString()});
    return out;
}

} // namespace

FolderRunResult createEmployeeFolders(const payroll::PayrollContext& ctx, const FolderRunRequest& request,
                                      const std::function<void(int, int)>& progress)
{
    FolderRunResult result;
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, QStringLiteral("MailSalarySlipm"), security::Right::Print)) {
        result.refusal = noRightText();
        return result;
    }
    // The two errors caught here become refusals with texts of their own; any other exception
    // passes on to the caller.
    std::optional<ftp::FtpAccount> account;
    try {
        account = ftpAccountOf(ctx);
    } catch (const crypto::SecretError&) {
        result.refusal = QStringLiteral("The stored FTP password cannot be opened: enter it again in the settings.");
        return result;
    } catch (const ftp::FtpSettingError& e) {
        result.refusal = e.text();
        return result;
    }
    if (!account) {
        result.refusal = QStringLiteral("FTP details not filled...");
        return result;
    }
    if (account->protocol == ftp::Protocol::Sftp) {
        result.refusal = QStringLiteral("Folders are not made ahead on an SFTP server: each document copied makes its employee's folder.");
        return result;
    }
    const std::vector<FolderEmployee> employees = folderEmployees(ctx, request.pickedEmployees);
    if (employees.empty()) {
        result.refusal = QStringLiteral("Source Record Not Found...");
        return result;
    }
    // Set only after the last refusal, so a refused run carries no notice.
    result.ftpNotice = ftp::plainFtpWarning(*account);
    result.total = int(employees.size());
    if (!result.ftpNotice.isEmpty() && request.warnPlainFtp)
        request.warnPlainFtp(result.ftpNotice);
    const FolderMaker make = request.make ? request.make : FolderMaker(&ftp::makeFolder);
    int done = 0;
    for (const FolderEmployee& e : employees) {
        // Asked between employees, so a folder already under way is finished first. After a stop,
        // made, present and failures together can be less than total; without one they add up to
        // it.
        if (request.stopRequested && request.stopRequested()) {
            result.cancelled = true;
            break;
        }
        if (progress)
            progress(++done, result.total);
        const QString folder = employeeFolderName(e.code);
        if (folder.isEmpty()) {
            const QString why = QStringLiteral("The employee code cannot name a folder: it is blank or holds \"/\", \"\\\" or a control character");
            result.failures.push_back({e.empId, e.code, e.name, why});
            // Told in the state line, as the server's refusals are.
            if (request.onState)
                request.onState({ftp::SessionState::Error, 0, e.code + QStringLiteral(" : ") + why});
            continue;
        }
        const ftp::FolderResult r = make(*account, folder, request.onState);
        if (!r.ok) {
            result.failures.push_back({e.empId, e.code, e.name, r.error});
            continue;
        }
        if (r.made)
            ++result.made;
        else
            ++result.present;
    }
    return result;
}

} // namespace zorv::mailing
