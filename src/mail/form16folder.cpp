/*
 * Mails the PDFs of a folder to the employees whose PAN begins the file names. A scan reads the
 * employees from the database in code order, pairs each with the first file name that fits, and
 * keeps the employee's position so that progress can count those without a file as well. The run
 * checks the right, the folder and the form names before it scans, then hands over one matched
 * file at a time, either to the desktop's mail program or to the SMTP account. Both paths share
 * the same subject, body, counters and stop request. Nothing is written to the database.
 */
#include "mail/form16folder.h"

#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "platform/mail/desktopmail.h"
#include "platform/mail/smtpmailer.h"
#include "security/userrights.h"
#include "tax/taxformnames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>

namespace zorv::mailing {

namespace {

// Writes the start year in full and the end year as two digits, padded with a zero: April 2024 to
// March 2025 gives "2024-25", and an end in 2009 gives "09".
QString yearsText(const QDate& fyStart, const QDate& fyEnd)
{
    return QString::number(fyStart.year()) + QLatin1Char('-') + QString::number(fyEnd.year() % 100).rightJustified(2, QLatin1Char('0'));
}

} // namespace

namespace {

// True when `rest` names no financial year other than the one that starts in `fyStartYear`.
bool namesNoOtherYear(const QString& rest, int fyStartYear)
{
    // Both halves of a year must be there, so a lone "2024" is no match and rules nothing out. The
    // lookarounds keep the pattern from starting or ending inside a longer run of digits.
    static const QRegularExpression year(QStringLiteral("(?<![0-9])((?:19|20)[0-9]{2})[-_]?([0-9]{4}|[0-9]{2})(?![0-9])"));
    for (auto it = year.globalMatch(rest); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int from = m.captured(1).toInt();
        const QString to = m.captured(2);
        // A two-digit end takes the century of the start: "2024-25" gives 2000 + 25 = 2025.
        const int end = to.size() == 4 ? to.toInt() : (from / 100) * 100 + to.toInt();
        // Every year in the name has to agree, so with a start of 2024 a name holding both
        // "2024-25" and "2023-24" is turned down.
        if (from != fyStartYear || end != fyStartYear + 1)
            return false;
    }
    return true;
}

} // namespace

bool form16FileMatches(const QString& fileName, const QString& pan, int fyStartYear)
{
    const QString p = pan.trimmed();
    if (p.size() != 10 || !fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return false;
    if (fileName.left(10).compare(p, Qt::CaseInsensitive) != 0)
        return false;
    // The 14 characters taken off are the PAN's ten and the four of ".pdf"; "ABCPR1234K.pdf"
    // leaves an empty rest, which names no other year and so matches.
    return namesNoOtherYear(fileName.mid(10, fileName.size() - 14), fyStartYear);
}

bool mailedForm16FileMatches(const QString& fileName, const QString& pan, int fyStartYear)
{
    const QString p = pan.trimmed();
    if (p.size() != 10 || fileName.left(10) != p)
        return false;
    // Another year's certificate mailed as this year's would be a wrong document.
    return namesNoOtherYear(fileName.mid(10), fyStartYear);
}

QString form16Subject(const tax::TaxFormNames& names, const QDate& fyStart, const QDate& fyEnd)
{
    return form16MailName(names, QStringLiteral("Form 16")) + QStringLiteral(" for ") + names.period + QLatin1Char(' ')
        + yearsText(fyStart, fyEnd);
}

QString form16Body(const tax::TaxFormNames& names, const QDate& fyStart, const QDate& fyEnd)
{
    return QStringLiteral("Please find enclosed your ") + form16MailName(names, QStringLiteral("Form 16")) + QStringLiteral(" for the ")
        + names.period.toLower() + QLatin1Char(' ') + yearsText(fyStart, fyEnd);
}

Form16Scan scanForm16Folder(const payroll::PayrollContext& ctx, const QString& folder)
{
    Form16Scan scan;
    db::Params p;
    QString sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.EMP_NAMEP, EMP.EMAIL, EMP.PAN_NO, EMP.DOB FROM EMP "
        "WHERE EMP.EMP_ID > 0 AND EMP.PAN_NO <> '' AND EMP.EMAIL <> ''");
    // The filter extends the WHERE clause and shares the parameters in p with the query, so it has
    // to be appended before the ORDER BY.
    sql += payroll::userLocationFilter(ctx, p);
    sql += QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID");

    // Sorting by name decides which file is taken when several fit one PAN. Subfolders are not
    // searched.
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QSqlRecord& r : ctx.db.rows(sql, p)) {
        Recipient x;
        x.empId = r.value(0).toInt();
        x.code = r.value(1).toString();
        x.name = r.value(2).toString();
        x.printName = r.value(3).toString().trimmed().isEmpty() ? x.name : r.value(3).toString();
        x.email = r.value(4).toString().trimmed();
        x.pan = r.value(5).toString().trimmed();
        x.dob = db::toDate(r.value(6));
        // The SQL test runs on the stored text; this one runs after trimming and drops values made
        // of blanks only. It stands before the count, so such employees take no position.
        if (x.email.isEmpty() || x.pan.isEmpty())
            continue;
        const int position = ++scan.employees;
        const auto it = std::find_if(files.cbegin(), files.cend(),
                                     [&](const QString& f) { return mailedForm16FileMatches(f, x.pan, ctx.fyStart.year()); });
        // An employee without a file is passed over without a word.
        if (it != files.cend())
            scan.matches.push_back({x, QDir(folder).filePath(*it), position});
    }
    return scan;
}

Form16FolderResult mailForm16Folder(const payroll::PayrollContext& ctx, const QString& folder, const std::function<void(int, int)>& progress,
                                    const std::function<bool()>& stopRequested, const MailSender& send,
                                    const std::function<void(const QString&)>& tellSendFailure)
{
    Form16FolderResult result;
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, QStringLiteral("MailSalarySlipm"), security::Right::Print)) {
        result.refusal = noRightText();
        return result;
    }
    // A missing folder ends the run as the desktop's mail program failing does.
    if (!QFileInfo(folder).isDir()) {
        result.endedBy = QStringLiteral("The folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    // Without the SMTP option each mail is opened in the desktop's mail program.
    const bool desktop = !mailsThroughSmtp(ctx);
    // Filled at most once per run, and only on the SMTP path.
    RunSender sender;
    bool senderRead = false;
    // The mail names the certificate and the year as the law of the year does.
    QString noNames;
    const std::optional<tax::TaxFormNames> names = tax::taxFormNames(ctx.fyStart, &noNames);
    if (!names) {
        result.refusal = noNames;
        return result;
    }
    const Form16Scan scan = scanForm16Folder(ctx, folder);
    result.total = int(scan.matches.size());
    const QString subject = form16Subject(*names, ctx.fyStart, ctx.fyEnd);
    const QString body = form16Body(*names, ctx.fyStart, ctx.fyEnd);
    // The bar goes up for every employee read, one without a file too.
    int at = 0;
    // Reports each position in between, one by one. With matches at 2 and 5 among 6 employees it
    // reports 1 and 2, then 3 to 5, and the call after the loop reports 6.
    const auto advanceTo = [&](int position) {
        while (at < position) {
            ++at;
            if (progress)
                progress(at, scan.employees);
        }
    };
    for (const Form16Match& m : scan.matches) {
        if (stopRequested && stopRequested()) {
            result.cancelled = true;
            break;
        }
        const Recipient& r = m.employee;
        advanceTo(m.position);
        // The file goes as it lies in the folder.
        if (desktop) {
            const mail::DesktopMailResult opened = mail::composeInMailClient(r.email, subject, body, m.file, stopRequested);
            // A stop is tested before failure, so that a mail cut short by the operator counts
            // neither as sent nor as failed.
            if (opened.stopped) {
                result.cancelled = true;
                break;
            }
            if (!opened) {
                // The mail program failing ends the run; the mails handed over before stay so.
                ++result.failed;
                result.failures.push_back({r.empId, r.code, r.name, opened.error});
                result.endedBy = opened.error;
                break;
            }
            ++result.sent;
            continue;
        }
        // The account is looked at when the first file is to go.
        if (!senderRead) {
            senderRead = true;
            // The reason for an unusable account lands in result.refusal, which is why that text
            // is tested next. By then total is set and progress has already moved to this
            // employee.
            sender = runSender(ctx.db, ctx.settings.text(Setting::SMTPServerName), result.refusal);
            if (!result.refusal.isEmpty())
                return result;
        }
        mail::MailMessage msg;
        msg.to = r.email;
        msg.subject = subject;
        msg.body = body;
        msg.attachments = {m.file};
        const mail::SendResult sent = sendFromAccount(sender, msg, send);
        if (sent.stopped) {
            result.cancelled = true;
            break;
        }
        // Unlike a failure of the desktop's mail program, a failed SMTP mail does not end the run;
        // the next employee is still tried.
        if (!sent) {
            ++result.failed;
            if (tellSendFailure)
                tellSendFailure(sent.error);
            else
                result.failures.push_back({r.empId, r.code, r.name, sent.error});
            continue;
        }
        ++result.sent;
    }
    // Covers the employees after the last match. A run that was stopped or ended early leaves the
    // bar where it stood.
    if (!result.cancelled && result.endedBy.isEmpty())
        advanceTo(scan.employees);
    return result;
}

} // namespace zorv::mailing
