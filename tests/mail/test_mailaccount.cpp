#include "tests/mail/mailfixture.h"
#include "mail/mailaccount.h"
#include "platform/crypto/secretbox.h"

using namespace zorv;
using namespace zorv::mailing;
using namespace zorv::test;

class MailAccountTest : public MailTest {};

TEST_P(MailAccountTest, AnEmptyTableShowsTheDefaultsAndOkInsertsTheFirstRow)
{
    const MailAccountFields empty = loadMailAccount(db());
    EXPECT_TRUE(empty.userId.isEmpty());
    EXPECT_TRUE(empty.smtp.isEmpty());
    EXPECT_TRUE(empty.pop.isEmpty());
    EXPECT_TRUE(empty.displayName.isEmpty());
    EXPECT_FALSE(empty.ssl);
    EXPECT_FALSE(empty.smtpLogin);
    EXPECT_FALSE(empty.popLogin);
    EXPECT_EQ(empty.port, 25);
    EXPECT_FALSE(empty.passwordStored);
    EXPECT_EQ(empty.passwordRule, PasswordRule::PanAndBirthDate);
    EXPECT_FALSE(senderAccount(db(), QStringLiteral("smtp.example.in")).has_value());

    MailAccountFields f = empty;
    f.userId = QStringLiteral(" payroll@zorv.in ");
    f.smtp = QStringLiteral("mail.zorv.in");
    f.passwordRule = PasswordRule::CodeAndBirthDate;
    saveMailAccount(db(), f, kPassword);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WEB_COMPANY")).toInt(), 1);
    const MailAccountFields back = loadMailAccount(db());
    EXPECT_EQ(back.userId, QStringLiteral(" payroll@zorv.in ")); // stored as typed
    EXPECT_EQ(back.port, 25);
    EXPECT_FALSE(back.ssl);
    EXPECT_TRUE(back.passwordStored);
    EXPECT_EQ(back.passwordRule, PasswordRule::CodeAndBirthDate);   // the weak rule stays selectable
    // A row without a rule of its own takes the default.
    db().execute(QStringLiteral("UPDATE WEB_COMPANY SET PDF_PWD_RULE = ''"));
    EXPECT_EQ(loadMailAccount(db()).passwordRule, PasswordRule::PanAndBirthDate);
    EXPECT_EQ(senderAccount(db(), QStringLiteral("smtp.example.in"))->passwordRule, PasswordRule::PanAndBirthDate);
}

TEST_P(MailAccountTest, TheSenderAddressIsTheAccountsUserName)
{
    MailAccountFields f;
    f.userId = QStringLiteral(" payroll@zorv.in ");
    f.displayName = QStringLiteral("Payroll Desk");
    saveMailAccount(db(), f, kPassword);
    const auto a = senderAccount(db(), QStringLiteral("smtp.zorv.in"));
    ASSERT_TRUE(a.has_value());
    // Handed over as stored, blanks and all.
    EXPECT_EQ(a->from, QStringLiteral(" payroll@zorv.in "));
    EXPECT_EQ(a->smtp.user, QStringLiteral(" payroll@zorv.in "));
}

// "Use POP Login before sending an E-Mail" is kept with the account, and the sender does not read
// it: the account sends the same with the box ticked or not.
TEST_P(MailAccountTest, ThePopLogInFlagIsStoredAndNotReadBySending)
{
    MailAccountFields f;
    f.userId = QStringLiteral("payroll@zorv.in");
    f.pop = QStringLiteral(" pop.zorv.in ");
    f.popLogin = true;
    saveMailAccount(db(), f, kPassword);
    EXPECT_TRUE(loadMailAccount(db()).popLogin);
    const auto ticked = senderAccount(db(), QStringLiteral("smtp.zorv.in"));
    ASSERT_TRUE(ticked.has_value());
    EXPECT_FALSE(ticked->smtp.popLoginFirst);
    EXPECT_TRUE(ticked->smtp.pop3Server.isEmpty());
    f.popLogin = false;
    saveMailAccount(db(), f, std::nullopt);
    EXPECT_FALSE(loadMailAccount(db()).popLogin);
    const auto clear = senderAccount(db(), QStringLiteral("smtp.zorv.in"));
    ASSERT_TRUE(clear.has_value());
    EXPECT_EQ(clear->smtp.user, ticked->smtp.user);
    EXPECT_EQ(clear->smtp.server, ticked->smtp.server);
    EXPECT_EQ(clear->smtp.popLoginFirst, ticked->smtp.popLoginFirst);
}

TEST_P(MailAccountTest, ThePasswordIsStoredSealedAndOnlyTheSenderOpensIt)
{
    MailAccountFields f;
    f.userId = kUser;
    f.port = 465;
    saveMailAccount(db(), f, kPassword);
    const QString stored = db().scalar(QStringLiteral("SELECT USERPWD FROM WEB_COMPANY")).toString();
    EXPECT_TRUE(crypto::isSealedSecret(stored));
    EXPECT_FALSE(stored.contains(kPassword));

    // Saving without a new password keeps the stored one; several rows: only the first is used.
    db().execute(QStringLiteral("INSERT INTO WEB_COMPANY (USERID, USERPWD) VALUES ('other@zorv.in', 'x')"));
    f.port = 587;
    f.ssl = false;
    saveMailAccount(db(), f, std::nullopt);
    auto a = senderAccount(db(), QStringLiteral(" smtp.zorv.in "));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->smtp.password, kPassword);
    EXPECT_EQ(a->smtp.user, kUser);
    EXPECT_EQ(a->from, kUser);
    EXPECT_EQ(a->smtp.server, QStringLiteral("smtp.zorv.in"));
    EXPECT_EQ(a->smtp.port, 587);
    EXPECT_EQ(a->smtp.security, mail::Security::StartTlsIfOffered);
    EXPECT_EQ(a->smtp.timeoutSeconds, 30);
    // One connection attempt, given up after 30 seconds.
    EXPECT_EQ(a->smtp.connectTimeoutSeconds, 30);
    EXPECT_EQ(a->smtp.connectRetry, 1);

    struct Case {
        bool ssl;
        int port;
        mail::Security security;
    } const cases[] = {{true, 465, mail::Security::Ssl}, {true, 587, mail::Security::StartTls}, {false, 465, mail::Security::StartTlsIfOffered}};
    for (const Case& c : cases) {
        f.ssl = c.ssl;
        f.port = c.port;
        saveMailAccount(db(), f, std::nullopt);
        a = senderAccount(db(), QStringLiteral("smtp.zorv.in"));
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->smtp.security, c.security) << c.port;
        EXPECT_EQ(a->smtp.password, kPassword);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT USERID FROM WEB_COMPANY WHERE USERPWD = 'x'")).toString(), QStringLiteral("other@zorv.in"));

    // A stored value that does not open under this program folder's key is refused, never sent.
    db().execute(QStringLiteral("UPDATE WEB_COMPANY SET USERPWD = ? WHERE USERID = ?"), {QStringLiteral("$zorv$sb1$AAAA$BBBB"), kUser});
    EXPECT_THROW(senderAccount(db(), QStringLiteral("smtp.zorv.in")), crypto::SecretError);
}

// The mail goes through the server of the setting "SMTP Server Name", with the account's port
// and SSL; the account's own server box is not read. Only a missing account stops a run; an
// account that can give no mail fails each mail with "Sorry an error occurred while sending the
// mail!", and a blank or unknown server or user is left to the sender's own error.
TEST_P(MailAccountTest, TheSenderTakesTheSettingsServerAndOnlyAMissingAccountStopsARun)
{
    QString refusal;
    EXPECT_FALSE(runSender(db(), QStringLiteral("smtp.zorv.in"), refusal).account.has_value());
    EXPECT_EQ(refusal, QStringLiteral("First Enter Account Setting"));

    const QString sorry = QStringLiteral("Sorry an error occurred while sending the mail!");
    struct Case {
        const char* setting;
        const char* user;
        int port;
        QString mailError; // blank: the mail goes to the sender
        const char* server;
    } const cases[] = {
        {"", "payroll@zorv.in", 2541, {}, ""},
        {"   ", "payroll@zorv.in", 2541, {}, ""},
        {"smtp zorv in", "payroll@zorv.in", 2541, {}, "smtp zorv in"},
        {"smtp.zorv.in", "  ", 2541, {}, "smtp.zorv.in"},
        {"smtp.zorv.in", "payroll@zorv.in", 65536, sorry, "smtp.zorv.in"},
        {" smtp.zorv.in ", "payroll@zorv.in", 65535, {}, "smtp.zorv.in"},
        {"127.0.0.1", "payroll@zorv.in", 0, {}, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + c.user + " " + std::to_string(c.port));
        MailAccountFields f;
        f.smtp = QStringLiteral("smtp.account.in");
        f.userId = QString::fromUtf8(c.user);
        f.port = c.port;
        saveMailAccount(db(), f, kPassword);
        refusal.clear();
        const RunSender s = runSender(db(), QString::fromUtf8(c.setting), refusal);
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        EXPECT_EQ(s.mailError, c.mailError);
        ASSERT_TRUE(s.account.has_value());
        EXPECT_EQ(s.account->smtp.server, QString::fromUtf8(c.server));
        EXPECT_EQ(s.account->smtp.port, c.port);
    }
    // A blank server setting is the sender's to answer: a mail that fails there says so itself.
    {
        MailAccountFields f;
        f.userId = QStringLiteral("payroll@zorv.in");
        f.port = 2541;
        saveMailAccount(db(), f, kPassword);
        RunSender s = runSender(db(), QStringLiteral("smtp zorv in"), refusal);
        mail::MailMessage m;
        m.to = QStringLiteral("asha@zorv.in");
        m.subject = QStringLiteral("Salary Slip");
        m.body = QStringLiteral("Dear Asha");
        int handed = 0;
        const auto send = [&](const mail::SmtpAccount& a, const mail::MailMessage& msg) {
            ++handed;
            EXPECT_EQ(msg.from, QStringLiteral("payroll@zorv.in"));
            return mail::sendMail(a, msg);
        };
        const mail::SendResult r = sendFromAccount(s, m, send);
        EXPECT_EQ(handed, 1);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QStringLiteral("Invalid or Missing SMTP Host Name"));
        // An account that gives no mail: nothing is handed over, the mail fails with the text.
        s.mailError = sorry;
        const mail::SendResult none = sendFromAccount(s, m, send);
        EXPECT_EQ(handed, 1);
        EXPECT_FALSE(none.ok);
        EXPECT_EQ(none.error, sorry);
    }
    // A stored password that no longer opens: the run goes on, each mail fails with the text.
    db().execute(QStringLiteral("UPDATE WEB_COMPANY SET USERPWD = ?"), {QStringLiteral("$zorv$sb1$AAAA$BBBB")});
    refusal.clear();
    EXPECT_EQ(runSender(db(), QStringLiteral("smtp.zorv.in"), refusal).mailError, sorry);
    EXPECT_TRUE(refusal.isEmpty());
}

ZORV_INSTANTIATE_BACKENDS(MailAccountTest);

