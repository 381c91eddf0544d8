// The portal log-in mail: each employee's user name and a one-time set-up code, never a password.
#include "portal/moreuploads/moreuploads.h"

#include "foundation/context/settingnumbers.h"
#include "mail/mailaccount.h"
#include "platform/crypto/passwordhash.h"
#include "platform/mail/desktopmail.h"
#include "platform/mail/smtpmailer.h"
#include "platform/paths/paths.h"
#include "portal/portaldb/portallogins.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlRecord>

namespace zorv::portal {

namespace {

// Mails portal users a letter with their user name and a fresh set-up code, and stores that code's
// hash on their log-in row. mailPortalLogins drives the run: it reads the company's employees and
// the portal's log-ins, matches them by employee id, saves the link, then builds and sends one
// letter per match. The address and employee code come from the company database; the name, user
// name and company code come from the portal. A code is stored only after its letter was handed
// over, so a failed send leaves the log-in row untouched.
const QString kCrlf = QStringLiteral("\r\n");

// The portal signature file; blank when there is none.
QString portalSignature()
{
    QFile f(paths::fromWindows(QStringLiteral("C:\\signature_ESS.txt")));
    // A missing or unreadable file is no error: the letters then simply go out without a
    // signature.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Turns the typed answer into the joiners filter. Blank or A gives false (everyone), M gives true,
// and other text gives an empty optional: " m " is trimmed and upper-cased to M, while "MA" is
// refused. The caller must test whether there is a value before reading it, since false is a valid
// answer.
std::optional<bool> loginMailJoinersOnly(const QString& answer)
{
    const QString a = answer.trimmed().toUpper();
    if (a.isEmpty() || a == QLatin1String("A"))
        return false;
    if (a == QLatin1String("M"))
        return true;
    return std::nullopt;
}

// Draws twelve characters independently from the operating system's random source. The alphabet
// has 32 characters, leaving out I, O, 0 and 1, which are easily misread when copied from a
// letter. That gives 32^12, or 2^60, possible codes.
QString newSetupCode()
{
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString code;
    // The upper bound of bounded() is exclusive, so the index runs from 0 to 31 and stays inside
    // the alphabet.
    for (int i = 0; i < 12; ++i)
        code += alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size()))));
    return code;
}

// Builds the plain text body from the letter's fields alone, without touching a database. It holds
// the set-up code in clear, so the result should not be logged or stored.
QString loginLetterText(const LoginLetter& l)
{
    QString t;
    t += QStringLiteral("Dear ") + l.name + QLatin1Char(',') + kCrlf;
    t += QStringLiteral("Greetings !!") + kCrlf;
    t += QStringLiteral("We would like to inform you that we care about giving our employees everything they need to perform their "
                        "best. Accordingly we have created your Employee code.")
        + kCrlf;
    t += QStringLiteral("Your E code is ") + l.empCode
        + QStringLiteral(". Request you to save the same in your record and make all your future communication with this E code.") + kCrlf;
    t += QStringLiteral("It will be helpful to timely addressed and resolution of your concerns.") + kCrlf;
    t += QStringLiteral("Also would like to inform you that your ESS credentials has also been generated.") + kCrlf;
    t += QStringLiteral("ESS stand for Employee Self Service. Through that an employee can access his/her basis information, Salary "
                        "Slips for each month.")
        + kCrlf;
    // With a blank link the whole sentence is dropped, rather than ending in nothing.
    if (!l.link.isEmpty())
        t += QStringLiteral("Request you to go through the below web link to access your ESS portal -Link: ") + l.link + kCrlf;
    t += QStringLiteral("Your credentials of ESS are as below:-") + kCrlf;
    t += QStringLiteral("User Name: ") + l.userName + kCrlf;
    t += QStringLiteral("One-time set-up code: ") + l.setupCode + kCrlf;
    t += QStringLiteral("Company Code: ") + l.companyCode + kCrlf;
    t += QStringLiteral("Use the set-up code to choose your own password at your first log-in. The code can be used once, until ")
        + l.validUntil.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('.') + kCrlf;
    t += l.signature;
    return t;
}

// Runs the whole mailing and reports through the outcome: written counts stored codes, skipped
// counts log-ins without a matching employee or address, and failures lists letters that did not
// go. Exceptions from the database work are turned into a refusal here.
UploadOutcome mailPortalLogins(UploadContext& ctx)
{
    UploadOutcome out;
    bool stopped = false;
    // Works on the shared outcome and returns a copy, so counts and failures gathered before the
    // refusal still reach the caller.
    const auto refuse = [&out](const QString& message) {
        out.ok = false;
        out.message = message;
        return out;
    };
    if (!ctx.portal.isOpen())
        return refuse(QStringLiteral("The portal database is not open."));
    const payroll::PayrollContext& pc = ctx.payroll;

    try {
        // The company's employees in service, within the filter and the allotted locations.
        db::Params cp;
        QString csql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMAIL FROM EMP INNER JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID "
                                      "WHERE EMP.EMP_ID > 0 AND EMP.DOR IS NULL");
        // The condition receives cp before the dates are added below, because bound values must
        // follow the order of the placeholders in the text.
        csql += uploadEmployeeCondition(ctx, cp);
        if (ctx.mailJoinersOnly) {
            csql += QStringLiteral(" AND EMP.DOJ >= ? AND EMP.DOJ <= ?");
            cp << pc.monthStart << pc.monthEnd;
        }
        struct Company {
            QString code, email;
        };
        QHash<int, Company> company;
        // Keyed by employee id for the lookup in the loop; should an id come twice, the later row
        // replaces the earlier one.
        for (const QSqlRecord& r : pc.db.rows(csql, cp))
            company.insert(r.value(0).toInt(), {r.value(1).toString().trimmed(), r.value(2).toString().trimmed()});

        // The company's portal log-ins, in its own log-in table (USER_MAN for TOVEK and MORVA).
        const QString logins = loginTable(ctx.portalCode);
        db::Params pp{ctx.portalCode};
        QString psql = QStringLiteral("SELECT L.ID, EMP.EMP_ID, EMP.EMP_NAME, L.USER_NAME, EMP.COMPANY_CODE FROM %1 L "
                                      "INNER JOIN EMP ON L.COMPANY_CODE = EMP.COMPANY_CODE AND L.EMP_ID = EMP.EMP_ID "
                                      "WHERE L.COMPANY_CODE = ?")
                           .arg(logins);
        // The joining date is tested in both databases. A log-in that passes here but whose
        // employee fails the company query is counted as skipped.
        if (ctx.mailJoinersOnly) {
            psql += QStringLiteral(" AND EMP.DOJ >= ? AND EMP.DOJ <= ?");
            pp << pc.monthStart << pc.monthEnd;
        }
        psql += QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID");
        const std::vector<QSqlRecord> found = ctx.portal.rows(psql, pp);
        if (found.empty()) {
            // Nobody to mail: told, and the run closes as after any other.
            out.message = QStringLiteral("Source Record Not Found...");
            return out;
        }

        // The link, saved trimmed for the next run of the form.
        QString link = ctx.essLink.trimmed();
        if (link.isNull())
            link = QStringLiteral("");  // a blank box saves a blank link, not a null
        {
            db::Transaction tx(pc.db);
            // MIN(ID) is null only when the table has no row with an ID. Then a row is inserted;
            // otherwise just the row with the lowest ID is updated.
            const QVariant id = pc.db.scalar(QStringLiteral("SELECT MIN(ID) FROM RCPNO"));
            if (id.isNull())
                pc.db.insert(QStringLiteral("INSERT INTO RCPNO (ESS_LINK) VALUES (?)"), {link});
            else
                pc.db.execute(QStringLiteral("UPDATE RCPNO SET ESS_LINK = ? WHERE ID = ?"), {link, id});
            // Committed before the first letter, so the link stays saved even if the mailing later
            // stops or fails.
            tx.commit();
        }

        const QString signature = portalSignature();
        // "YES" sends by SMTP with the company's account; any other value through the desktop's
        // mail program.
        const bool smtp = pc.settings.isYes(Setting::MailSendThroughSMTPOption);
        mailing::RunSender sender;
        bool accountRead = false;
        const int total = int(found.size());
        int done = 0;
        for (const QSqlRecord& r : found) {
            // Counts skipped rows too, so three log-ins report 1, 2 and 3 of 3 whatever becomes of
            // each.
            ctx.step(++done, total);
            if (ctx.stopRequested()) {
                stopped = true;
                break;
            }
            const qint64 loginId = r.value(0).toLongLong();
            const int emp = r.value(1).toInt();
            const auto c = company.constFind(emp);
            // Tested before a code is made, so an employee out of service, outside the filter or
            // without an address keeps the log-in row as it was.
            if (c == company.constEnd() || c->email.isEmpty()) {
                ++out.skipped;
                continue;
            }
            // The account is read once, at the first row that really needs it. A run where nobody
            // has an address therefore never fails over the account settings.
            if (smtp && !accountRead) {
                QString why;
                sender = mailing::runSender(pc.db, pc.settings.text(Setting::SMTPServerName), why);
                accountRead = true;
                if (!why.isEmpty())
                    return refuse(why);
            }
            LoginLetter letter;
            letter.name = r.value(2).toString().trimmed();
            letter.empCode = c->code;
            letter.userName = r.value(3).toString().trimmed();
            letter.companyCode = r.value(4).toString().trimmed();
            letter.link = link;
            letter.setupCode = newSetupCode();
            letter.signature = signature;
            // Taken once per letter, so the date printed in the letter and the expiry stored with
            // the hash come from the same moment.
            const QDateTime until = QDateTime::currentDateTime().addDays(kSetupCodeDays);
            letter.validUntil = until.date();

            const QString subject = QStringLiteral("User Details ");
            if (smtp) {
                mail::MailMessage m;
                m.to = c->email;
                m.subject = subject;
                m.body = loginLetterText(letter);
                const mail::SendResult sent = mailing::sendFromAccount(sender, m);
                if (!sent.ok) {
                    out.failures << QStringLiteral("%1 %2: %3").arg(c->code, letter.name, sent.error);
                    // Goes on to the next employee without reaching the update, so one refused
                    // address does not end the run.
                    continue;
                }
            } else {
                const mail::DesktopMailResult opened =
                    mail::composeInMailClient(c->email, subject, loginLetterText(letter), {}, [&ctx] { return ctx.stopRequested(); });
                // Checked ahead of the error test, so a stop during the hand-over ends the run and
                // is not listed as a failed letter.
                if (opened.stopped) {
                    stopped = true;
                    break;
                }
                if (!opened) {
                    out.failures << QStringLiteral("%1 %2: %3").arg(c->code, letter.name, opened.error);
                    continue;
                }
            }
            // The code is kept only as its hash, and only once the server (or the desktop's mail
            // program) took the letter.
            ctx.portal.execute(QStringLiteral("UPDATE %1 SET SETUP_CODE = ?, SETUP_CODE_UNTIL = ?, MUST_CHANGE = 1 "
                                              "WHERE ID = ? AND COMPANY_CODE = ?")
                                   .arg(logins),
                               {crypto::hashPassword(letter.setupCode), until, loginId, ctx.portalCode});
            ++out.written;
        }
    } catch (const std::exception& e) {
        return refuse(QStringLiteral("The log-in mail stopped: %1").arg(QString::fromStdString(e.what())));
    }
    // A letter that did not go is listed; a run that was stopped says so. Otherwise the run ends
    // with its success, also when nobody selected has an address.
    if (stopped)
        return refuse(QStringLiteral("The upload was stopped."));
    if (!out.failures.isEmpty())
        out.ok = false;
    else
        out.message = QStringLiteral("Mail Sent Successfully.");
    return out;
}

} // namespace zorv::portal
