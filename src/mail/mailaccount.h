#pragma once
#include "platform/db/database.h"
#include "platform/mail/smtpmailer.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

// The company's outgoing mail account: one row of WEB_COMPANY. The SMTP password is kept sealed
// (platform/crypto) and opened only for the SMTP log-in; it is never shown, logged or returned to
// a screen.
namespace zorv::mailing {

// The warning of a run without a mail account.
inline const QString kNoAccountMessage = QStringLiteral("First Enter Account Setting");
// A mail that fails before it is handed to the server (an account that cannot be read or used).
inline const QString kSendErrorMessage = QStringLiteral("Sorry an error occurred while sending the mail!");
// A mail without a recipient.
inline const QString kNoAddressMessage = QStringLiteral("Please enter an E-Mail Address!");

// How the open password of a mailed document is made for each employee.
enum class PasswordRule {
    CodeAndBirthDate, // the employee code followed by the birth date as DDMMYYYY (the code alone
                      // without a birth date): weak, the code is printed on the slip itself
    PanAndBirthDate,  // the first five letters of the PAN in capitals followed by the birth date
                      // as DDMMYYYY: the default
};
QString passwordRuleText(PasswordRule rule);          // the stored value: "CODE_DOB", "PAN_DOB"
PasswordRule passwordRuleFromText(const QString& text); // anything but "CODE_DOB": PanAndBirthDate
// The caption the account dialog shows for a rule; the weak one says it is weak.
QString passwordRuleCaption(PasswordRule rule);

// The password a rule gives an employee; blank when the rule cannot make one (no PAN or no
// birth date for the default rule).
QString documentPassword(PasswordRule rule, const QString& empCode, const QString& pan, const QDate& dob);

// What the account dialog shows and edits. The password itself never leaves this module: the
// dialog learns only whether one is stored, and hands a new one in for saving.
struct MailAccountFields {
    QString smtp;          // SMTP server name as typed (the sender uses the setting "SMTP Server Name")
    QString pop;
    QString userId;        // log-in name and sender address
    QString displayName;
    bool smtpLogin = false;
    bool popLogin = false;
    bool ssl = false;
    int port = 25;
    PasswordRule passwordRule = PasswordRule::PanAndBirthDate;
    bool passwordStored = false; // read back only
};

// The dialog's fields of the first row of WEB_COMPANY; the defaults when the table is empty.
MailAccountFields loadMailAccount(const db::Database& db);

// The port the dialog stores for the number read from "SMTP Port:" (the number its text begins
// with, 0 when it begins with none): the whole number nearest to it, as the integer column takes
// it. The dialog keeps whatever this gives; 0 is the sender's default port, and a number no port
// can be fails each mail with the reason (mail::SmtpMailer).
int wholePort(double typed);

// Saves the fields into the first row (adding one when the table is empty). `newPassword`
// replaces the stored password, sealed; std::nullopt keeps the stored one. Text is stored as
// typed. Throws db::DbError or crypto::SecretError.
void saveMailAccount(const db::Database& db, const MailAccountFields& fields, const std::optional<QString>& newPassword);

// The account as the sender needs it: log-in, opened password, port and security, and the server
// of the setting "SMTP Server Name"; one connection attempt, given up after 30 seconds. The
// log-in name USERID, as stored, is the sender address as well; the
// account's own SMTP column, its display name and "Use POP Login before sending an E-Mail" are
// not read. std::nullopt when
// WEB_COMPANY has no row (kNoAccountMessage). Throws crypto::SecretError when the stored password
// does not open.
struct SenderAccount {
    mail::SmtpAccount smtp;
    QString from;           // USERID
    PasswordRule passwordRule = PasswordRule::PanAndBirthDate;
};
std::optional<SenderAccount> senderAccount(const db::Database& db, const QString& smtpServerSetting);

// The sender account of a mailing. Without an account (WEB_COMPANY has no row) `refusal` is
// kNoAccountMessage and the mailing does not start. Otherwise `mailError` is kSendErrorMessage
// when no mail can be handed to the sender with the account (it cannot be read, its stored
// password does not open, a port above 65535): each mail of the run reports it and the run goes
// on with the next. A blank server setting or user goes to the sender, whose own error each mail
// reports.
struct RunSender {
    std::optional<SenderAccount> account;
    QString mailError;
};
RunSender runSender(const db::Database& db, const QString& smtpServerSetting, QString& refusal);
// Sends `message` from the run's account (the account's address as the sender) through `send`
// (blank: mail::sendMail); a run whose account gives no mail fails it with the account's error.
mail::SendResult sendFromAccount(const RunSender& sender, mail::MailMessage message,
                                 const std::function<mail::SendResult(const mail::SmtpAccount&, const mail::MailMessage&)>& send = {});

} // namespace zorv::mailing
