#include "tests/mail/mailfixture.h"
#include "foundation/context/settingnumbers.h"
#include "mail/documentrun.h"
#include "mail/mailaccount.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

namespace zorv::test {

const QString MailTest::kUser = QStringLiteral("payroll@zorv.in");
const QString MailTest::kPassword = QStringLiteral("s3cr3t-Pa55");

SmtpSink::SmtpSink(const QStringList& extra)
{
    const QString script = QStringLiteral(ZORV_SOURCE_DIR "/tests/platform/mail/smtp_sink.py");
    // Errors of the script go to the test's own error output, which leaves standard output to the
    // port line read below.
    m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_proc.start(QStringLiteral("/usr/bin/python3"), QStringList{script, QStringLiteral("--dir"), m_dir.path()} + extra);
    // Each wait lasts at most a second and is repeated while the script runs, so a slow start is
    // tolerated. If the script ends without printing a line, the loop ends too and port becomes 0,
    // which the tests check before going on.
    while (!m_proc.canReadLine() && (m_proc.waitForReadyRead(1000) || m_proc.state() == QProcess::Running)) {
    }
    port = m_proc.readLine().trimmed().toInt();
}

FtpServerProcess::FtpServerProcess()
{
    // The log-in folder is a subfolder so that commands.log lies beside it: a listing of root()
    // shows only what clients made there.
    QDir(m_dir.path()).mkpath(QStringLiteral("root"));
    const QString script = QStringLiteral(ZORV_SOURCE_DIR "/tests/platform/ftp/ftp_server.py");
    m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_proc.start(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral("--root"), root(), QStringLiteral("--user"), QStringLiteral("slips"),
                                                      QStringLiteral("--password"), QStringLiteral("ftp-Pa55")});
    while (!m_proc.canReadLine() && (m_proc.waitForReadyRead(1000) || m_proc.state() == QProcess::Running)) {
    }
    port = m_proc.readLine().trimmed().toInt();
}

FtpServerProcess::~FtpServerProcess()
{
    m_proc.kill();
    m_proc.waitForFinished(5000);
}

QString FtpServerProcess::root() const
{
    return m_dir.filePath(QStringLiteral("root"));
}

QString FtpServerProcess::outside() const
{
    return m_dir.path();
}

QStringList FtpServerProcess::commands() const
{
    QFile f(m_dir.filePath(QStringLiteral("commands.log")));
    // A log that cannot be opened reads as no commands at all.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

QStringList FtpServerProcess::folderCommands() const
{
    QStringList out;
    for (const QString& c : commands())
        if (c.startsWith(QLatin1String("MKD")))
            out << c;
    return out;
}

SmtpSink::~SmtpSink()
{
    m_proc.kill();
    m_proc.waitForFinished(5000);
}

int SmtpSink::count() const
{
    return QDir(m_dir.path()).entryList({QStringLiteral("*.json")}, QDir::Files).size();
}

// Numbers start at 1, matching 1.json and 1.eml. A number without a file gives an empty object.
QJsonObject SmtpSink::message(int n) const
{
    QFile f(QDir(m_dir.path()).filePath(QString::number(n) + QStringLiteral(".json")));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

QByteArray SmtpSink::raw(int n) const
{
    QFile f(QDir(m_dir.path()).filePath(QString::number(n) + QStringLiteral(".eml")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void MailTest::SetUp()
{
    // Comes before the skip check because TearDown runs for a skipped test as well and puts
    // m_systemClock back.
    m_systemClock = mailing::setDefaultPauseClock(quickPauseClock());
    ReportsTest::SetUp();
    if (IsSkipped())
        return;
    // The blanks are cases of their own: Meena has no birth date, so no password can be made until
    // a test sets one, and her blank print name gives the greeting "Dear ,"; John has no address.
    // Asha's PAN and birth date give ABCPR07031990.
    const auto set = [&](int id, const QString& email, const QString& printName, const QDate& dob, const QString& pan) {
        db().execute(QStringLiteral("UPDATE EMP SET EMAIL = ?, EMP_NAMEP = ?, DOB = ?, PAN_NO = ? WHERE EMP_ID = ?"),
                     {email, printName, db::dateParam(dob), pan, id});
    };
    set(asha, QStringLiteral("asha@example.in"), QStringLiteral("आशा राव"), QDate(1990, 3, 7), QStringLiteral("ABCPR1234K"));
    set(ravi, QStringLiteral("ravi@refused.example"), QStringLiteral("Ravi Kumar"), QDate(1985, 12, 25), QStringLiteral("ABCPK5678L"));
    set(meena, QStringLiteral("meena@example.in"), QStringLiteral(""), QDate(), QStringLiteral("ABCPS9012M"));
    set(john, QStringLiteral(""), QStringLiteral("John D'Souza"), QDate(1970, 1, 1), QStringLiteral("ABCPD3456N"));
    oldTimer = employee({QStringLiteral("E009"), QStringLiteral("Old Timer"), pune, gradeA, QStringLiteral("NEFT"), 0, QDate(),
                         QDate(2024, 5, 20)});
    set(oldTimer, QStringLiteral("old@example.in"), QStringLiteral("Old Timer"), QDate(1960, 1, 1), QStringLiteral("ABCPT7890P"));
    // The salary slip runs choose by the month's rows, so these make him a recipient in June
    // although he left on 20 May.
    month(oldTimer, june);
    line(oldTimer, june, basic, 5000, 5000);
    // The year's income-tax records, as the employee save makes them.
    db().execute(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID) SELECT ?, EMP_ID FROM EMP WHERE EMP_ID > 0"), {context().fyId});
}

void MailTest::TearDown()
{
    // A test may have pointed the runs at a loopback server; the port would otherwise carry over
    // into later tests.
    mailing::setMailFtpPort(21);
    ReportsTest::TearDown();
    mailing::setDefaultPauseClock(m_systemClock);
}

payroll::PayrollContext MailTest::mailContext() const
{
    // The settings are changed on a copy, so context() keeps its own.
    payroll::PayrollContext c = context();
    c.settings.setText(Setting::MailSendThroughSMTPOption, QStringLiteral("yes"));
    c.settings.setText(Setting::SMTPServerName, QStringLiteral("127.0.0.1"));
    return c;
}

// The port is stored unchecked: a test stores 70000 and expects the failure only when mails are
// sent.
void MailTest::storeAccount(int port)
{
    mailing::MailAccountFields f;
    f.userId = kUser;
    f.port = port;
    f.ssl = false;
    f.displayName = QStringLiteral("Payroll");
    mailing::saveMailAccount(db(), f, kPassword);
}

QString pdfTextWith(const QString& file, const QString& password)
{
    QProcess p;
    QStringList args;
    if (!password.isEmpty())
        args << QStringLiteral("-upw") << password;
    args << QStringLiteral("-layout") << file << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    // A tool that does not start, a run over 30 seconds, a crash and a non-zero exit all give the
    // same answer as a wrong password.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<locked>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The script is put together in order: record the arguments and process id, wait if held, let
// other addresses go with 0, then fail. A held or refused call is therefore already recorded. With
// status 3 and Ravi refused, Asha's call ends with 0 and Ravi's with 3, and calls() returns both.
XdgEmailStandIn::XdgEmailStandIn(int exitStatus, bool held, const QString& refusedAddress) : m_savedPath(qgetenv("PATH"))
{
    QFile script(m_dir.filePath(QStringLiteral("xdg-email")));
    if (script.open(QIODevice::WriteOnly)) {
        // Each argument ends in a NUL; the record appears whole (written aside, then renamed).
        script.write("#!/bin/sh\nd=$(dirname \"$0\")\nt=$(mktemp \"$d/w.XXXXXX\")\n"
                     "for a in \"$@\"; do printf '%s\\000' \"$a\"; done > \"$t\"\n"
                     "mv \"$t\" \"$d/call.${t##*/w.}\"\n"
                     "echo $$ >> \"$d/pids\"\n");
        // Held: waits for the release file (giving up after about a minute, so that a test that
        // never releases it leaves nothing running for long).
        if (held)
            script.write("touch \"$d/waiting\"\nn=0\n"
                         "while [ ! -e \"$d/release\" ] && [ $n -lt 3000 ]; do sleep 0.02; n=$((n+1)); done\n"
                         "rm -f \"$d/waiting\"\n");
        // The address is the last argument.
        if (exitStatus != 0 && !refusedAddress.isEmpty())
            script.write("for a in \"$@\"; do last=$a; done\n[ \"$last\" = '" + refusedAddress.toUtf8() + "' ] || exit 0\n");
        if (exitStatus != 0)
            script.write("echo \"xdg-email: no method available for opening 'mailto:$*'\" >&2\nexit "
                         + QByteArray::number(exitStatus) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The folder comes first to hide a real xdg-email; the system folders stay because the script
    // needs mktemp, mv and sleep, and pdfTextWith needs pdftotext.
    qputenv("PATH", (m_dir.path() + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
}

XdgEmailStandIn::~XdgEmailStandIn()
{
    // Lets go a call that the test left held; without a held call the file has no effect.
    release();
    qputenv("PATH", m_savedPath);
}

bool XdgEmailStandIn::waiting() const
{
    // The script removes this file when its wait ends, so it marks a call held now, not one that
    // was held earlier.
    return QFile::exists(m_dir.filePath(QStringLiteral("waiting")));
}

void XdgEmailStandIn::release() const
{
    QFile f(m_dir.filePath(QStringLiteral("release")));
    if (f.open(QIODevice::WriteOnly))
        f.close();
}

QList<qint64> XdgEmailStandIn::processIds() const
{
    QList<qint64> out;
    QFile f(m_dir.filePath(QStringLiteral("pids")));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                out << line.trimmed().toLongLong();
    return out;
}

QList<QStringList> XdgEmailStandIn::calls(int expected) const
{
    const QDir dir(m_dir.path());
    QDeadlineTimer deadline(10000);
    // With 0 expected there is no wait. Reaching the deadline is no error here: the caller
    // compares the size of the list, which may also exceed the expected number.
    while (dir.entryList({QStringLiteral("call.*")}, QDir::Files).size() < expected && !deadline.hasExpired())
        QThread::msleep(20);
    QList<QStringList> out;
    // Names end in mktemp's random letters, so the order is not that of the calls; match calls by
    // their address. Records still being written are named w.* and are not listed.
    for (const QString& name : dir.entryList({QStringLiteral("call.*")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QStringList args;
        // "a", NUL, "b", NUL splits into "a", "b" and an empty piece; an empty argument in between
        // keeps its place.
        for (const QByteArray& a : f.readAll().split('\0'))
            args << QString::fromUtf8(a);
        args.removeLast(); // after the last NUL
        out << args;
    }
    return out;
}

mailing::PauseClock quickPauseClock()
{
    // The count lives in the returned closure, so each clock starts afresh: 60000, 120000 and so
    // on. Even a pause of 60 seconds is over at the second reading.
    return [t = qint64(0)]() mutable { return t += 60000; };
}

} // namespace zorv::test
