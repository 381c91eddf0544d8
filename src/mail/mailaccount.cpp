/*
 * Reads and saves the mail account in WEB_COMPANY, makes the document passwords and sends mail
 * from the account. Loading, saving and sending share one query and take its first row, so they
 * work on the same account. For a mailing, runSender reads the account once and its result goes to
 * sendFromAccount for each message; an account that cannot be used is carried along as an error
 * text and not thrown. The stored password is opened in senderAccount alone.
 */
#include "mail/mailaccount.h"

#include "platform/crypto/secretbox.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <cmath>

namespace zorv::mailing {

QString passwordRuleText(PasswordRule rule)
{
    return rule == PasswordRule::PanAndBirthDate ? QStringLiteral("PAN_DOB") : QStringLiteral("CODE_DOB");
}

PasswordRule passwordRuleFromText(const QString& text)
{
    // Blanks around the text and its case do not count: " code_dob " is still the code rule. A
    // blank or unknown text falls to the PAN rule.
    return text.trimmed().compare(QLatin1String("CODE_DOB"), Qt::CaseInsensitive) == 0 ? PasswordRule::CodeAndBirthDate
                                                                                        : PasswordRule::PanAndBirthDate;
}

QString passwordRuleCaption(PasswordRule rule)
{
    if (rule == PasswordRule::PanAndBirthDate)
        return QStringLiteral("First five letters of the PAN followed by date of birth (DDMMYYYY)");
    return QStringLiteral("Employee code followed by date of birth (DDMMYYYY) - weak: the code is printed on the slip, "
                          "anyone who knows the birth date opens the file");
}

QString documentPassword(PasswordRule rule, const QString& empCode, const QString& pan, const QDate& dob)
{
    // An invalid date gives a blank here, which the PAN rule below turns into no password at all,
    // while the code rule goes on with the code alone.
    const QString birth = dob.isValid() ? dob.toString(QStringLiteral("ddMMyyyy")) : QString();
    if (rule == PasswordRule::PanAndBirthDate) {
        // PAN "abcde1234f" and 7 March 1990 give "ABCDE07031990". A PAN shorter than five
        // characters gives a blank, not a shorter password.
        const QString letters = pan.trimmed().left(5).toUpper();
        return letters.size() < 5 || birth.isEmpty() ? QString() : letters + birth;
    }
    return empCode + birth;
}

int wholePort(double typed)
{
    // In the default rounding mode a half goes to the even neighbour: 587.4 gives 587, 25.5 gives
    // 26 and 24.5 gives 24.
    return int(std::nearbyint(typed));
}

namespace {

// The functions below read these columns by position, 0 for ID to 10 for PDF_PWD_RULE, so a new
// column belongs at the end. ORDER BY ID makes the first row the one with the lowest ID.
const QString kSelect = QStringLiteral(
    "SELECT ID, SMTP, POP, USERID, USERPWD, DISPLAYNAME, CSMTP, CPOP, SSLYN, SMTP_PORT, PDF_PWD_RULE FROM WEB_COMPANY ORDER BY ID");

// Text columns are NOT NULL: a null text is stored as the empty text.
QVariant text(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

} // namespace

MailAccountFields loadMailAccount(const db::Database& db)
{
    MailAccountFields f;
    const auto r = db.row(kSelect);
    if (!r)
        return f;
    f.smtp = r->value(1).toString();
    f.pop = r->value(2).toString();
    f.userId = r->value(3).toString();
    // Only tests whether something is stored and does not open it, so the dialog still loads when
    // the password cannot be opened.
    f.passwordStored = !r->value(4).toString().isEmpty();
    f.displayName = r->value(5).toString();
    f.smtpLogin = r->value(6).toInt() == 1;
    f.popLogin = r->value(7).toInt() == 1;
    f.ssl = r->value(8).toInt() == 1;
    // A null port reads as 0; the default of 25 stands only when the table has no row.
    f.port = r->value(9).toInt();
    f.passwordRule = passwordRuleFromText(r->value(10).toString());
    return f;
}

void saveMailAccount(const db::Database& db, const MailAccountFields& f, const std::optional<QString>& newPassword)
{
    // The row is read inside the transaction that writes it, since both the kept password and the
    // ID of the update come from that read.
    db::Transaction t(db);
    const auto r = db.row(kSelect);
    QString stored = r ? r->value(4).toString() : QString();
    // The optional decides, not the text: an empty new password is sealed and replaces the stored
    // one as well. Sealing comes before the first write, so a SecretError leaves the row
    // untouched.
    if (newPassword)
        stored = crypto::sealSecret(*newPassword);
    // The order is shared by the column lists of the INSERT and the UPDATE below; the UPDATE adds
    // the ID last, for its WHERE.
    const db::Params values{text(f.smtp), text(f.pop), text(f.userId), text(stored), text(f.displayName), f.smtpLogin ? 1 : 0, f.popLogin ? 1 : 0,
                            f.ssl ? 1 : 0, f.port, passwordRuleText(f.passwordRule)};
    if (!r) {
        db.execute(QStringLiteral("INSERT INTO WEB_COMPANY (SMTP, POP, USERID, USERPWD, DISPLAYNAME, CSMTP, CPOP, SSLYN, "
                                  "SMTP_PORT, PDF_PWD_RULE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   values);
    } else {
        db::Params p = values;
        p << r->value(0);
        db.execute(QStringLiteral("UPDATE WEB_COMPANY SET SMTP = ?, POP = ?, USERID = ?, USERPWD = ?, DISPLAYNAME = ?, "
                                  "CSMTP = ?, CPOP = ?, SSLYN = ?, SMTP_PORT = ?, PDF_PWD_RULE = ? WHERE ID = ?"),
                   p);
    }
    t.commit();
}

std::optional<SenderAccount> senderAccount(const db::Database& db, const QString& smtpServerSetting)
{
    const auto r = db.row(kSelect);
    if (!r)
        return std::nullopt;
    SenderAccount a;
    // The user name as stored is both the sender address and the log-in name.
    a.from = r->value(3).toString();
    a.smtp.server = smtpServerSetting.trimmed();
    a.smtp.port = r->value(9).toInt();
    a.smtp.security = mail::securityFor(r->value(8).toInt() == 1, a.smtp.port);
    a.smtp.user = r->value(3).toString();
    // Throws when the password does not open, which runSender turns into the error of each mail.
    a.smtp.password = crypto::openSecret(r->value(4).toString());
    // One attempt at the server, given up after 30 seconds.
    a.smtp.timeoutSeconds = 30;
    a.smtp.connectTimeoutSeconds = 30;
    a.smtp.connectRetry = 1;
    a.passwordRule = passwordRuleFromText(r->value(10).toString());
    return a;
}

RunSender runSender(const db::Database& db, const QString& smtpServerSetting, QString& refusal)
{
    RunSender out;
    try {
        out.account = senderAccount(db, smtpServerSetting);
    } catch (const std::exception&) {
        // The account stays empty here and `refusal` is left as it was, so the caller sees a run
        // that may start but whose mails fail.
        out.mailError = kSendErrorMessage;
        return out;
    }
    if (!out.account) {
        refusal = kNoAccountMessage;
        return out;
    }
    // A port is any TCP port (to 65535).
    if (out.account->smtp.port > 65535)
        out.mailError = kSendErrorMessage;
    return out;
}

mail::SendResult sendFromAccount(const RunSender& sender, mail::MailMessage message,
                                 const std::function<mail::SendResult(const mail::SmtpAccount&, const mail::MailMessage&)>& send)
{
    // A sender with neither an account nor an error, such as a default RunSender, also fails here,
    // with the general message.
    if (!sender.mailError.isEmpty() || !sender.account)
        return {false, sender.mailError.isEmpty() ? kSendErrorMessage : sender.mailError};
    // The message was taken by value, so the caller's own copy keeps its sender.
    message.from = sender.account->from;
    return send ? send(sender.account->smtp, message) : mail::sendMail(sender.account->smtp, message);
}

} // namespace zorv::mailing
