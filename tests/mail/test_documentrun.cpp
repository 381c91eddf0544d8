#include "tests/mail/mailfixture.h"
#include "mail/ftpfolders.h"
#include "foundation/context/settingnumbers.h"
#include "mail/documentrun.h"
#include "mail/mailaccount.h"
#include "mail/mailformmodel.h"
#include "platform/crypto/secretbox.h"
#include "platform/paths/paths.h"
#include "reports/render/reportrender.h"

#include <QDir>
#include <QMap>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <functional>

using namespace zorv;
using namespace zorv::mailing;
using namespace zorv::test;

namespace {

DocumentWriter slipWriter()
{
    return [](const payroll::PayrollContext& ctx, const std::vector<DocumentFile>& files, const QString& folder) {
        std::vector<reports::SlipFile> slips;
        for (const DocumentFile& f : files)
            slips.push_back({f.empId, f.fileName});
        std::vector<WrittenFile> out;
        for (const reports::RenderResult& r : reports::writeSalarySlipPdfsIn(ctx, slips, ctx.monthStart, folder))
            out.push_back({r.ok, r.file, r.error});
        return out;
    };
}

QString header(const QJsonObject& msg, const QString& name)
{
    for (const QJsonValue& h : msg.value(QStringLiteral("headers")).toArray())
        if (h.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return h.toArray().at(1).toString();
    return {};
}

QJsonObject part(const QJsonObject& msg, bool attachment)
{
    for (const QJsonValue& p : msg.value(QStringLiteral("parts")).toArray())
        if (p.toObject().value(QStringLiteral("is_attachment")).toBool() == attachment)
            return p.toObject();
    return {};
}

QByteArray data(const QJsonObject& part)
{
    return QByteArray::fromBase64(part.value(QStringLiteral("data")).toString().toLatin1());
}

int flag(const db::Database& db, int emp)
{
    return db.scalar(QStringLiteral("SELECT MAILYN_SLIP FROM ATT WHERE EMP_ID = ?"), {emp}).toInt();
}

QStringList codes(const std::vector<Recipient>& rs)
{
    QStringList out;
    for (const Recipient& r : rs)
        out << r.code;
    return out;
}

// A temporary folder of the test's own as the system's, for as long as it lives.
class OwnTempFolder {
public:
    OwnTempFolder()
        : m_old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", m_dir.path().toUtf8());
    }
    ~OwnTempFolder() { qputenv("TMPDIR", m_old); }
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

} // namespace

class DocumentRunTest : public MailTest {};

TEST_P(DocumentRunTest, MailsEachSlipProtectedAndFlagsOnlyWhatTheServerAccepted)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword, QStringLiteral("--reject"),
                   QStringLiteral("ravi@refused.example")});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(1992, 8, 15)), meena});
    // The sender address is the account's user name, whatever "From Email-Address" holds.
    payroll::PayrollContext ctx = mailContext();
    ctx.settings.setText(Setting::FromEmailAddress, QStringLiteral("salary@zorv.in"));

    std::vector<std::pair<int, int>> steps;
    RunRequest request;
    request.output = Output::Mail;
    std::optional<RunResult> run;
    QStringList left;
    {
        OwnTempFolder temp;
        run = runSalarySlipMailing(ctx, request, slipWriter(), [&](int i, int n) {
            steps.push_back({i, n});
            if (i == 1) { // the run's private folder exists while it runs ...
                EXPECT_EQ(temp.entries().size(), 1);
            }
        });
        left = temp.entries();
    }
    // ... and is gone with every file in it when the run ends.
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    const RunResult& r = *run;
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    // Everyone with a salary month in June: Old Timer too, though he left in May. John has no
    // address and is passed over without a word.
    EXPECT_EQ(r.total, 5);
    EXPECT_EQ(r.sent, 3);
    EXPECT_EQ(r.failed, 1);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].code, QStringLiteral("E002"));
    EXPECT_TRUE(r.failures[0].reason.contains(QStringLiteral("550"))) << r.failures[0].reason.toStdString();
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps.back(), std::make_pair(5, 5));

    EXPECT_EQ(flag(db(), asha), 1);
    EXPECT_EQ(flag(db(), meena), 1);
    EXPECT_EQ(flag(db(), oldTimer), 1);
    EXPECT_EQ(flag(db(), ravi), 0);
    EXPECT_EQ(flag(db(), john), 0);

    ASSERT_EQ(sink.count(), 3);
    struct Expected {
        const char* to;
        const char* greeting;
        const char* password;
        const char* weak;         // the code rule's password, which must not open it
        const char* name;
        const char* other;
    } const expected[] = {
        {"asha@example.in", "Dear आशा राव,", "ABCPR07031990", "E00107031990", "Asha Rao", "Meena Shah"},
        {"meena@example.in", "Dear ,", "ABCPS15081992", "E00315081992", "Meena Shah", "Asha Rao"},
    };
    QTemporaryDir files;
    for (int n = 1; n <= 2; ++n) {
        const Expected& e = expected[n - 1];
        const QJsonObject msg = sink.message(n);
        SCOPED_TRACE(e.to);
        EXPECT_EQ(msg.value(QStringLiteral("login")).toString(), kUser);
        EXPECT_EQ(msg.value(QStringLiteral("mail_from")).toString(), kUser);
        EXPECT_EQ(msg.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QString::fromUtf8(e.to)});
        EXPECT_EQ(msg.value(QStringLiteral("subject")).toString(), QStringLiteral("Salary Slip For The Month Of Jun-24"));
        // The sender is the account's address alone, without a display name; the recipient the
        // employee's address.
        EXPECT_EQ(header(msg, QStringLiteral("From")), kUser);
        EXPECT_EQ(header(msg, QStringLiteral("To")), QString::fromUtf8(e.to));
        const QByteArray raw = sink.raw(n);
        const QByteArray head = raw.left(raw.indexOf("\r\n\r\n"));
        for (char ch : head)
            ASSERT_TRUE(static_cast<unsigned char>(ch) < 0x80) << "headers are 7-bit";
        EXPECT_TRUE(msg.value(QStringLiteral("defects")).toArray().isEmpty());
        const QJsonObject body = part(msg, false);
        EXPECT_EQ(body.value(QStringLiteral("content_type")).toString(), QStringLiteral("text/plain"));
        const QString text = QString::fromUtf8(data(body));
        // An empty line before the body (the second after the headers).
        EXPECT_TRUE(text.startsWith(QStringLiteral("\r\n") + QString::fromUtf8(e.greeting) + QStringLiteral("\r\n\r\n"))) << text.toStdString();
        // The greeting, the announcement and the signature, then two empty lines: nothing on the password.
        EXPECT_EQ(text, QStringLiteral("\r\n") + QString::fromUtf8(e.greeting)
                            + QStringLiteral("\r\n\r\nPlease find  enclosed  your salary slip for the month of Jun-24.\r\n\r\n\r\n\r\n"))
            << text.toStdString();

        const QJsonObject pdf = part(msg, true);
        EXPECT_EQ(pdf.value(QStringLiteral("content_type")).toString(), QStringLiteral("application/pdf"));
        const QString fileName = pdf.value(QStringLiteral("filename")).toString();
        // Mailed as <company>_<code>_<MMM-YY>_1.pdf.
        EXPECT_EQ(fileName, company().code() + (n == 1 ? QStringLiteral("_E001_Jun-24_1.pdf") : QStringLiteral("_E003_Jun-24_1.pdf")));
        const QString path = files.filePath(QStringLiteral("%1.pdf").arg(n));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data(pdf));
        out.close();
        EXPECT_EQ(pdfTextWith(path, {}), QStringLiteral("<locked>"));
        EXPECT_EQ(pdfTextWith(path, QStringLiteral("wrong")), QStringLiteral("<locked>"));
        EXPECT_EQ(pdfTextWith(path, QString::fromUtf8(e.weak)), QStringLiteral("<locked>"));
        const QString opened = pdfTextWith(path, QString::fromUtf8(e.password));
        EXPECT_TRUE(opened.contains(QString::fromUtf8(e.name))) << opened.toStdString();
        EXPECT_FALSE(opened.contains(QString::fromUtf8(e.other)));
    }

    // A second run takes only those not yet mailed: the refused and the one without an address.
    const RunResult again = runSalarySlipMailing(ctx, request, slipWriter());
    EXPECT_EQ(again.total, 2);
    EXPECT_EQ(again.sent, 0);
    EXPECT_EQ(again.failed, 1);
    EXPECT_EQ(sink.count(), 3);
}

TEST_P(DocumentRunTest, AStopRequestEndsTheRunAfterTheMessageUnderWay)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    RunRequest request;
    request.output = Output::Mail;
    int sends = 0;
    request.send = [&](const mail::SmtpAccount& a, const mail::MailMessage& m) {
        ++sends;
        return mail::sendMail(a, m);
    };
    request.stopRequested = [&] { return sends >= 1; };
    const RunResult r = runSalarySlipMailing(mailContext(), request, slipWriter());
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.total, 5);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(sink.count(), 1);
    EXPECT_EQ(flag(db(), asha), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_SLIP <> 0")).toInt(), 1);
}

// Each delivery file is followed by the pause of "Time Duration For Each Mail (sec)" (10 seconds
// when blank); after each mail sent by SMTP the slip with computation, the computation sheet and
// Form 16 wait 60 seconds more, the salary slip does not, and neither does any document through
// the desktop's mail program ("Y" is not YES).
TEST_P(DocumentRunTest, EachDeliveryFileIsFollowedByAPauseAndTheComputationDocumentsPauseAMinuteAfterEachSmtpMail)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(1992, 8, 15)), meena});
    const QStringList slipSteps{QStringLiteral("pause 10"), QStringLiteral("send"), QStringLiteral("pause 10"), QStringLiteral("send")};
    const QStringList minuteSteps{QStringLiteral("pause 10"), QStringLiteral("send"), QStringLiteral("pause 60"),
                                  QStringLiteral("pause 10"), QStringLiteral("send"), QStringLiteral("pause 60")};
    const struct Case {
        Document document;
        const char* option;
        QStringList steps;
    } cases[] = {
        {Document::SalarySlip, "YES", slipSteps},
        {Document::SalarySlipWithComputation, "YES", minuteSteps},
        {Document::ComputationSheet, "yes", minuteSteps},
        {Document::Form16, "YES", minuteSteps},
        {Document::ComputationSheet, "Y", {QStringLiteral("pause 10"), QStringLiteral("pause 10")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + sentFlagColumn(c.document).toStdString());
        XdgEmailStandIn xdg;
        payroll::PayrollContext ctx = mailContext();
        ctx.settings.setText(Setting::MailSendThroughSMTPOption, QString::fromLatin1(c.option));
        RunRequest request;
        request.output = Output::Mail;
        request.document = c.document;
        request.pickedEmployees = {asha, meena};
        QStringList steps;
        request.pause = [&](int seconds) {
            steps << QStringLiteral("pause %1").arg(seconds);
            return true;
        };
        request.send = [&](const mail::SmtpAccount& a, const mail::MailMessage& m) {
            steps << QStringLiteral("send");
            return mail::sendMail(a, m);
        };
        const int before = sink.count();
        const RunResult r = runDocumentMailing(ctx, request, slipWriter());
        ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
        EXPECT_EQ(r.sent, 2);
        EXPECT_FALSE(r.cancelled);
        const bool smtp = QString::fromLatin1(c.option).toUpper() == QLatin1String("YES");
        EXPECT_EQ(sink.count() - before, smtp ? 2 : 0);
        EXPECT_EQ(xdg.calls(smtp ? 0 : 2).size(), smtp ? 0 : 2);
        EXPECT_EQ(steps, c.steps);
        db().execute(QStringLiteral("UPDATE ATT SET MAILYN_SLIP = 0, MAILYN_COMP = 0, MAILYN_COMPUTE = 0, MAILYN_FORM16 = 0"));
    }

    // Cancel during a pause ends it and the run, asked by the run's clock all the while: the mail
    // before it stays sent and flagged.
    qint64 now = 0;
    RunRequest request;
    request.output = Output::Mail;
    request.document = Document::ComputationSheet;
    request.pickedEmployees = {asha, meena};
    request.clock = [&] { return now += 10000; };
    request.stopRequested = [&] { return now >= 30000; };
    const int before = sink.count();
    const RunResult r = runDocumentMailing(mailContext(), request, slipWriter());
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(sink.count() - before, 1);
    EXPECT_LT(now, 70000) << "the pause was cut short";
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_COMPUTE <> 0")).toInt(), 1);
}

// The pause after a delivery file by the setting "Time Duration For Each Mail (sec)": 10 seconds
// at the least, a half to the even neighbour. Salary slips take none while "PDF Folder Name"
// names a folder; the other documents take it all the same. Cancel in it ends the run before
// the employee's document goes.
TEST_P(DocumentRunTest, TheDeliveryPauseFollowsTheSetting)
{
    QTemporaryDir slips;
    ASSERT_TRUE(slips.isValid());
    const struct Case {
        const char* setting;
        Document document;
        bool pdfFolder;
        QList<int> pauses;
    } cases[] = {
        {"", Document::SalarySlip, false, {10}},
        {"abc", Document::SalarySlip, false, {10}},
        {"9", Document::SalarySlip, false, {10}},
        {"9.9", Document::SalarySlip, false, {10}},
        {"10", Document::SalarySlip, false, {10}},
        {"12.5", Document::SalarySlip, false, {12}},
        {" 13.5 ", Document::SalarySlip, false, {14}},
        {"25", Document::SalarySlip, true, {}},
        {"25", Document::ComputationSheet, true, {25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.setting + "\" " + sentFlagColumn(c.document).toStdString() + (c.pdfFolder ? " PDF folder" : ""));
        payroll::PayrollContext ctx = mailContext();
        ctx.settings.setText(Setting::TimeDurationForEachMailSec, QString::fromLatin1(c.setting));
        if (c.pdfFolder)
            ctx.settings.setText(Setting::PDFFolderName, slips.path());
        RunRequest request;
        request.output = Output::SavePdf;
        request.document = c.document;
        request.pickedEmployees = {asha};
        QList<int> pauses;
        request.pause = [&](int seconds) {
            pauses << seconds;
            return true;
        };
        const RunResult r = runDocumentMailing(ctx, request, slipWriter());
        ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
        EXPECT_EQ(r.sent, 1);
        EXPECT_EQ(pauses, c.pauses);
    }

    // Cancel during the pause: the run ends there and the employee's document is not mailed.
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    RunRequest request;
    request.output = Output::Mail;
    request.pickedEmployees = {asha, ravi};
    request.pause = [](int) { return false; };
    const RunResult r = runSalarySlipMailing(mailContext(), request, slipWriter());
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(sink.count(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_SLIP <> 0")).toInt(), 0);
}

// Cancel after two mails of 13 once left every employee under "Sent Mail" and Mail again sent all
// of them a second time: for each slip, only what the server accepted is flagged and listed as
// sent, the rest stay pending, and Mail again sends the rest only, so that nobody gets a slip twice.
TEST_P(DocumentRunTest, AfterCancelOnlyWhatTheServerAcceptedIsSentAndMailAgainSendsTheRestOnce)
{
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(1992, 8, 15)), meena});
    const auto listed = [](const MailListModel& m) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.data(m.index(r, MailListModel::EmpCode), Qt::DisplayRole).toString();
        return out;
    };
    const QStringList all{QStringLiteral("E001"), QStringLiteral("E002"), QStringLiteral("E003"), QStringLiteral("E004"), QStringLiteral("E009")};
    struct Case {
        Document document;
        QStringList sentAtLast; // E004 has no address
    } const cases[] = {
        {Document::SalarySlip, {QStringLiteral("E001"), QStringLiteral("E002"), QStringLiteral("E003"), QStringLiteral("E009")}},
        {Document::SalarySlipWithComputation, {QStringLiteral("E001"), QStringLiteral("E002"), QStringLiteral("E003"), QStringLiteral("E009")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sentFlagColumn(c.document).toStdString());
        SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
        ASSERT_GT(sink.port, 0);
        storeAccount(sink.port);
        MailFormModel window;
        window.load(mailContext(), c.document);
        EXPECT_EQ(listed(window.pending()).size(), 5);
        EXPECT_TRUE(listed(window.sent()).isEmpty());

        RunRequest request;
        request.document = c.document;
        request.output = Output::Mail;
        request.clock = quickPauseClock();
        int sends = 0;
        request.send = [&](const mail::SmtpAccount& a, const mail::MailMessage& m) {
            ++sends;
            return mail::sendMail(a, m);
        };
        request.stopRequested = [&] { return sends >= 2; };
        const RunResult stopped = window.mailDocuments(request, slipWriter());
        ASSERT_TRUE(stopped.refusal.isEmpty()) << stopped.refusal.toStdString();
        EXPECT_TRUE(stopped.cancelled);
        EXPECT_EQ(stopped.sent, 2);
        EXPECT_EQ(sink.count(), 2);
        // Asha and Ravi were accepted; the lists are ordered by name.
        EXPECT_EQ(listed(window.sent()), (QStringList{QStringLiteral("E001"), QStringLiteral("E002")}));
        EXPECT_EQ(listed(window.pending()), (QStringList{QStringLiteral("E004"), QStringLiteral("E003"), QStringLiteral("E009")}));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE %1 <> 0").arg(sentFlagColumn(c.document))).toInt(), 2);

        // Mail again: the rest only.
        request.stopRequested = {};
        const RunResult again = window.mailDocuments(request, slipWriter());
        ASSERT_TRUE(again.refusal.isEmpty()) << again.refusal.toStdString();
        EXPECT_FALSE(again.cancelled);
        EXPECT_EQ(again.sent, c.sentAtLast.size() - 2);
        EXPECT_EQ(again.failed, 0); // John, without an address, is passed over
        ASSERT_EQ(sink.count(), c.sentAtLast.size());
        QStringList recipients;
        for (int n = 1; n <= sink.count(); ++n)
            recipients << sink.message(n).value(QStringLiteral("rcpt_tos")).toArray().at(0).toString();
        recipients.sort();
        EXPECT_EQ(recipients.removeDuplicates(), 0) << recipients.join(QLatin1Char(' ')).toStdString();
        QStringList sent = listed(window.sent());
        sent.sort();
        EXPECT_EQ(sent, c.sentAtLast);
        QStringList pending = listed(window.pending());
        for (const QString& code : all)
            EXPECT_NE(sent.contains(code), pending.contains(code)) << code.toStdString();
        db().execute(QStringLiteral("UPDATE ATT SET MAILYN_SLIP = 0, MAILYN_COMP = 0, MAILYN_COMPUTE = 0, MAILYN_FORM16 = 0"));
    }
}

TEST_P(DocumentRunTest, RecipientsAreTheMonthsEmployeesOrTheMastersWithinTheUsersLocations)
{
    db().execute(QStringLiteral("UPDATE ATT SET MAILYN_SLIP = 1 WHERE EMP_ID = ?"), {meena});
    db().execute(QStringLiteral("UPDATE ATT SET MAILYN_COMP = 1 WHERE EMP_ID = ?"), {asha});
    struct Case {
        const char* what;
        Document document;
        QList<int> userLocations, pickedEmployees, pickedLocations;
        QStringList expected;
    };
    const QList<Case> cases{
        {"everyone not yet sent", Document::SalarySlip, {}, {}, {}, {QStringLiteral("E001"), QStringLiteral("E002"), QStringLiteral("E004"), QStringLiteral("E009")}},
        {"the user's own locations", Document::SalarySlip, {pune}, {}, {}, {QStringLiteral("E001"), QStringLiteral("E002"), QStringLiteral("E009")}},
        {"picked locations", Document::SalarySlip, {}, {}, {mumbai}, {QStringLiteral("E004")}},
        {"picked employees are taken again", Document::SalarySlip, {}, {meena, asha}, {}, {QStringLiteral("E001"), QStringLiteral("E003")}},
        {"a pick outside the user's locations", Document::SalarySlip, {pune}, {meena}, {}, {}},
        {"one who left before the month with a salary month in it", Document::SalarySlip, {}, {oldTimer}, {}, {QStringLiteral("E009")}},
        // The slip with computation keeps a flag of its own.
        {"with computation: not yet sent", Document::SalarySlipWithComputation, {}, {}, {},
         {QStringLiteral("E002"), QStringLiteral("E003"), QStringLiteral("E004"), QStringLiteral("E009")}},
        {"with computation: picked are taken again", Document::SalarySlipWithComputation, {}, {asha}, {}, {QStringLiteral("E001")}},
        {"with computation: the user's own locations", Document::SalarySlipWithComputation, {mumbai}, {}, {},
         {QStringLiteral("E003"), QStringLiteral("E004")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        payroll::PayrollContext x = mailContext();
        x.userLocations = c.userLocations;
        RunRequest rq;
        rq.document = c.document;
        rq.pickedEmployees = c.pickedEmployees;
        rq.pickedLocations = c.pickedLocations;
        EXPECT_EQ(codes(documentRecipients(x, rq)), c.expected);
    }
    // The computation sheet and Form 16 go to every employee of the master, whatever the month,
    // his service and the document's flag: E009 left in May, E011 in the year before, E012 joins
    // after the month and E010 has no salary month.
    const int newcomer = employee({QStringLiteral("E010"), QStringLiteral("New Joiner"), pune, gradeA});
    const int lastYear = employee({QStringLiteral("E011"), QStringLiteral("Gone Before"), pune, gradeA, QStringLiteral("NEFT"), 0, QDate(),
                                   QDate(2024, 3, 20)});
    const int later = employee({QStringLiteral("E012"), QStringLiteral("Joins Later"), pune, gradeA});
    db().execute(QStringLiteral("UPDATE EMP SET DOJ = ? WHERE EMP_ID = ?"), {QDate(2024, 8, 1), later});
    const QStringList everyone{QStringLiteral("E001"), QStringLiteral("E002"), QStringLiteral("E003"), QStringLiteral("E004"),
                               QStringLiteral("E009"), QStringLiteral("E010"), QStringLiteral("E011"), QStringLiteral("E012")};
    for (Document d : {Document::ComputationSheet, Document::Form16}) {
        SCOPED_TRACE(int(d));
        db().execute(QStringLiteral("UPDATE ATT SET MAILYN_COMPUTE = 0, MAILYN_FORM16 = 0"));
        RunRequest all;
        all.document = d;
        EXPECT_EQ(codes(documentRecipients(mailContext(), all)), everyone);
        // The document's flag is only recorded: those already sent are taken again.
        db().execute(QStringLiteral("UPDATE ATT SET %1 = 1 WHERE EMP_ID IN (?, ?)").arg(sentFlagColumn(d)), {asha, oldTimer});
        EXPECT_EQ(codes(documentRecipients(mailContext(), all)), everyone);
        payroll::PayrollContext mumbaiOnly = mailContext();
        mumbaiOnly.userLocations = {mumbai};
        all.pickedEmployees = {asha, meena, newcomer};
        EXPECT_EQ(codes(documentRecipients(mumbaiOnly, all)), QStringList{QStringLiteral("E003")});
        all.pickedEmployees = {oldTimer, lastYear, later};
        EXPECT_EQ(codes(documentRecipients(mailContext(), all)),
                  (QStringList{QStringLiteral("E009"), QStringLiteral("E011"), QStringLiteral("E012")}));
    }
}

TEST_P(DocumentRunTest, ARunThatCannotStartSaysWhyAndTouchesNothing)
{
    RunRequest mail;
    mail.output = Output::Mail;
    // No account stored.
    EXPECT_EQ(runSalarySlipMailing(mailContext(), mail, slipWriter()).refusal, mailing::kNoAccountMessage);

    storeAccount(25);
    payroll::PayrollContext desktop = mailContext();
    // "Y" is not YES: the desktop's mail program would send, and the user's right is still checked first.
    desktop.settings.setText(Setting::MailSendThroughSMTPOption, QStringLiteral(" y "));
    EXPECT_FALSE(mailsThroughSmtp(desktop));
    desktop.userId = 77;
    desktop.userName = QStringLiteral("CLERK");
    EXPECT_EQ(runSalarySlipMailing(desktop, mail, slipWriter()).refusal, noRightText());

    payroll::PayrollContext clerk = mailContext();
    clerk.userId = 77;
    clerk.userName = QStringLiteral("CLERK");
    EXPECT_EQ(runSalarySlipMailing(clerk, mail, slipWriter()).refusal, noRightText());

    payroll::PayrollContext nobody = mailContext();
    nobody.userLocations = {pune};
    RunRequest picked = mail;
    picked.pickedEmployees = {meena};
    EXPECT_EQ(runSalarySlipMailing(nobody, picked, slipWriter()).refusal, QStringLiteral("Record Not Found in Transaction File..."));

    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_SLIP <> 0")).toInt(), 0);
}

// An account that can give no mail (a port above 65535, a stored password that no longer opens)
// fails each mail with "Sorry an error occurred while sending the mail!" and the run goes on with
// the next; a blank user is the sender's to answer, mail by mail.
TEST_P(DocumentRunTest, AnAccountThatGivesNoMailFailsEachMailAndTheRunGoesOn)
{
    const QString sorry = QStringLiteral("Sorry an error occurred while sending the mail!");
    RunRequest mail;
    mail.output = Output::Mail;
    mail.pickedEmployees = {asha, ravi, john};   // John has no address
    int handed = 0;
    QStringList from;
    mail.send = [&](const mail::SmtpAccount&, const mail::MailMessage& m) {
        ++handed;
        from << m.from;
        return mail::SendResult{false, QStringLiteral("530 Authentication required"), false};
    };
    const auto run = [&] {
        db().execute(QStringLiteral("UPDATE ATT SET MAILYN_SLIP = 0"));
        return runSalarySlipMailing(mailContext(), mail, slipWriter());
    };

    storeAccount(70000);
    RunResult r = run();
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(r.failed, 2);
    ASSERT_EQ(r.failures.size(), 2u);
    EXPECT_EQ(r.failures[0].reason, sorry);
    EXPECT_EQ(r.failures[1].reason, sorry);
    EXPECT_EQ(handed, 0);

    storeAccount(25);
    db().execute(QStringLiteral("UPDATE WEB_COMPANY SET USERPWD = ?"), {QStringLiteral("$zorv$sb1$AAAA$BBBB")});
    r = run();
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(r.failed, 2);
    EXPECT_EQ(r.failures.back().reason, sorry);
    EXPECT_EQ(handed, 0);

    // No user name: each mail goes to the sender, which gives its own answer.
    mailing::MailAccountFields f = mailing::loadMailAccount(db());
    f.userId.clear();
    mailing::saveMailAccount(db(), f, kPassword);
    r = run();
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(handed, 2);
    EXPECT_EQ(from, (QStringList{QString(), QString()}));
    ASSERT_EQ(r.failures.size(), 2u);
    EXPECT_EQ(r.failures.front().reason, QStringLiteral("530 Authentication required"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_SLIP <> 0")).toInt(), 0);
}

TEST_P(DocumentRunTest, WithoutTheSmtpOptionEachMailOpensInTheDesktopMailProgram)
{
    XdgEmailStandIn xdg;
    payroll::PayrollContext desktop = context();   // no mail account is needed on this path
    desktop.settings.setText(Setting::MailSendThroughSMTPOption, QStringLiteral("N"));
    ASSERT_FALSE(mailsThroughSmtp(desktop));
    RunRequest mail;
    mail.output = Output::Mail;
    mail.pickedEmployees = {asha, john};   // John has no e-mail address
    mail.send = [](const mail::SmtpAccount&, const mail::MailMessage&) {
        ADD_FAILURE() << "nothing goes by SMTP";
        return mail::SendResult{};
    };
    const RunResult r = runSalarySlipMailing(desktop, mail, slipWriter());
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(r.failed, 0);   // John is passed over without a word

    const QList<QStringList> calls = xdg.calls(1);
    ASSERT_EQ(calls.size(), 1);
    const QStringList& args = calls[0];
    ASSERT_EQ(args.size(), 8) << args.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(args[0], QStringLiteral("--utf8"));
    EXPECT_EQ(args[1], QStringLiteral("--subject"));
    EXPECT_EQ(args[2], QStringLiteral("Salary Slip For The Month Of Jun-24"));
    EXPECT_EQ(args[3], QStringLiteral("--body"));
    EXPECT_TRUE(args[4].startsWith(QStringLiteral("Dear आशा राव,"))) << args[4].toStdString();
    EXPECT_EQ(args[5], QStringLiteral("--attach"));
    EXPECT_EQ(args[7], QStringLiteral("asha@example.in"));
    // The attachment is the protected copy, kept in the document folder for the mail program.
    const QString attached = args[6];
    EXPECT_EQ(QFileInfo(attached).absolutePath(), QFileInfo(paths::resolve(QStringLiteral("EMail/SSLIP"))).absoluteFilePath());
    EXPECT_EQ(QFileInfo(attached).fileName(), company().code() + QStringLiteral("_E001_Jun-24_1.pdf"));
    ASSERT_TRUE(QFileInfo(attached).isFile()) << attached.toStdString();
    EXPECT_EQ(pdfTextWith(attached, {}), QStringLiteral("<locked>"));
    EXPECT_TRUE(pdfTextWith(attached, QStringLiteral("ABCPR07031990")).contains(QStringLiteral("Asha Rao")));
    EXPECT_EQ(flag(db(), asha), 1);
    EXPECT_EQ(flag(db(), john), 0);
}

TEST_P(DocumentRunTest, WithoutADesktopMailProgramNothingIsFlagged)
{
    QTemporaryDir empty;
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    payroll::PayrollContext desktop = context();
    desktop.settings.setText(Setting::MailSendThroughSMTPOption, QString());
    RunRequest mail;
    mail.output = Output::Mail;
    mail.pickedEmployees = {asha};
    const RunResult r = runSalarySlipMailing(desktop, mail, slipWriter());
    qputenv("PATH", saved);
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(r.sent, 0);
    ASSERT_EQ(r.failed, 1);
    EXPECT_TRUE(r.failures[0].reason.contains(QStringLiteral("xdg-utils"))) << r.failures[0].reason.toStdString();
    EXPECT_EQ(flag(db(), asha), 0);
}

// xdg-email on a desktop without a mail program says "no method available" and ends with status
// 3: each such hand-off is a failure with the reason in words, and nobody is flagged, so the
// next run offers them again.
TEST_P(DocumentRunTest, AHandOffTheDesktopRefusesIsAFailureAndFlagsNobody)
{
    XdgEmailStandIn xdg(3);
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(1992, 8, 15)), meena});
    payroll::PayrollContext desktop = context();
    desktop.settings.setText(Setting::MailSendThroughSMTPOption, QStringLiteral("N"));
    RunRequest mail;
    mail.output = Output::Mail;
    mail.pickedEmployees = {asha, meena};
    const RunResult r = runSalarySlipMailing(desktop, mail, slipWriter());
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(xdg.calls(2).size(), 2);
    EXPECT_EQ(r.sent, 0);
    ASSERT_EQ(r.failed, 2);
    for (const Failure& f : r.failures)
        EXPECT_EQ(f.reason, QStringLiteral("No desktop mail program is set up on this computer: the mail could not be handed over"));
    EXPECT_EQ(flag(db(), asha), 0);
    EXPECT_EQ(flag(db(), meena), 0);
    // A plain rerun, nobody picked, takes both again.
    RunRequest again = mail;
    again.pickedEmployees.clear();
    QList<int> pending;
    for (const Recipient& x : documentRecipients(desktop, again))
        pending << x.empId;
    EXPECT_TRUE(pending.contains(asha) && pending.contains(meena));
}

// A mail the desktop's mail program does not take: the salary slip run passes the employee over
// and goes on; the other three runs end there, the employees before him keeping their mails and
// flags, those after him not attempted.
TEST_P(DocumentRunTest, ADesktopHandOffThatFailsEndsEveryRunButTheSalarySlips)
{
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(1992, 8, 15)), meena});
    const QString reason = QStringLiteral("No desktop mail program is set up on this computer: the mail could not be handed over");
    const struct Case {
        Document document;
        int calls, sent, failed;
        bool ended;
        int meenaFlag;
    } cases[] = {
        {Document::SalarySlip, 3, 2, 1, false, 1},
        {Document::SalarySlipWithComputation, 2, 1, 0, true, 0},
        {Document::ComputationSheet, 2, 1, 0, true, 0},
        {Document::Form16, 2, 1, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sentFlagColumn(c.document).toStdString());
        db().execute(QStringLiteral("UPDATE ATT SET MAILYN_SLIP = 0, MAILYN_COMP = 0, MAILYN_COMPUTE = 0, MAILYN_FORM16 = 0"));
        // Asha (E001) goes, Ravi (E002) is refused, Meena (E003) comes after him.
        XdgEmailStandIn xdg(3, false, QStringLiteral("ravi@refused.example"));
        payroll::PayrollContext desktop = context();
        desktop.settings.setText(Setting::MailSendThroughSMTPOption, QStringLiteral("N"));
        RunRequest mail;
        mail.output = Output::Mail;
        mail.document = c.document;
        mail.pickedEmployees = {asha, ravi, meena};
        const RunResult r = runDocumentMailing(desktop, mail, slipWriter());
        ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
        EXPECT_EQ(xdg.calls(c.calls).size(), c.calls);
        EXPECT_EQ(r.sent, c.sent);
        EXPECT_EQ(r.failed, c.failed);
        EXPECT_EQ(r.endedBy, c.ended ? reason : QString());
        if (!c.ended) {
            ASSERT_EQ(r.failures.size(), 1u);
            EXPECT_EQ(r.failures[0].empId, ravi);
            EXPECT_EQ(r.failures[0].reason, reason);
        } else {
            EXPECT_TRUE(r.failures.empty());
        }
        const QString column = sentFlagColumn(c.document);
        const auto flagOf = [&](int id) {
            return db().scalar(QStringLiteral("SELECT %1 FROM ATT WHERE EMP_ID = ?").arg(column), {id}).toInt();
        };
        EXPECT_EQ(flagOf(asha), 1);
        EXPECT_EQ(flagOf(ravi), 0);
        EXPECT_EQ(flagOf(meena), c.meenaFlag);
    }
}

// xdg-email's status is the only sign that a mail program took the mail: a hand-off still
// busy is waited for (the stand-in is released only from the run's own stop question, asked
// while it waits), and only status 0 counts as sent and is flagged.
TEST_P(DocumentRunTest, AHandOffStillRunningIsWaitedForAndCountsOnlyWhenTheMailProgramTookIt)
{
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(1992, 8, 15)), meena});
    struct Case {
        const char* what;
        int status;
        int sent, failed, flagged;
    } const cases[] = {
        {"no mail program set up", 3, 0, 2, 0},
        {"the mail program took both", 0, 2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute(QStringLiteral("UPDATE ATT SET MAILYN_SLIP = 0"));
        XdgEmailStandIn xdg(c.status, true);
        payroll::PayrollContext desktop = context();
        desktop.settings.setText(Setting::MailSendThroughSMTPOption, QStringLiteral("N"));
        RunRequest mail;
        mail.output = Output::Mail;
        mail.pickedEmployees = {asha, meena};
        // The first hand-off ends only once released, and only the stop question can release it.
        bool released = false;
        mail.stopRequested = [&] {
            if (!released && xdg.waiting()) {
                released = true;
                xdg.release();
            }
            return false;
        };
        const RunResult r = runSalarySlipMailing(desktop, mail, slipWriter());
        ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
        EXPECT_TRUE(released);
        EXPECT_EQ(xdg.calls(2).size(), 2);
        EXPECT_FALSE(r.cancelled);
        EXPECT_EQ(r.sent, c.sent);
        EXPECT_EQ(r.failed, c.failed);
        for (const Failure& f : r.failures)
            EXPECT_EQ(f.reason, QStringLiteral("No desktop mail program is set up on this computer: the mail could not be handed over"));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_SLIP = 1")).toInt(), c.flagged);
    }
}

// Cancel while xdg-email has not yet said whether a mail program took the mail: the wait ends,
// xdg-email with it, the run stops, and nobody is flagged.
TEST_P(DocumentRunTest, CancelWhileTheDesktopMailProgramIsWaitedForFlagsNobody)
{
    XdgEmailStandIn xdg(0, true);
    payroll::PayrollContext desktop = context();
    desktop.settings.setText(Setting::MailSendThroughSMTPOption, QStringLiteral("N"));
    RunRequest mail;
    mail.output = Output::Mail;
    mail.pickedEmployees = {asha, meena};
    mail.stopRequested = [&] { return xdg.waiting(); };
    const RunResult r = runSalarySlipMailing(desktop, mail, slipWriter());
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_SLIP <> 0")).toInt(), 0);
    // One hand-off was begun, and its xdg-email no longer runs.
    const QList<qint64> pids = xdg.processIds();
    ASSERT_EQ(pids.size(), 1);
    EXPECT_NE(::kill(pid_t(pids[0]), 0), 0);
    EXPECT_EQ(errno, ESRCH);
}

TEST_P(DocumentRunTest, SaveModeWritesProtectedFilesIntoTheDocumentFolderWithoutFlags)
{
    RunRequest save;
    save.output = Output::SavePdf;
    save.pickedEmployees = {asha, john};
    const RunResult r = runSalarySlipMailing(context(), save, slipWriter());
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(r.sent, 2);
    EXPECT_EQ(r.failed, 0);
    ASSERT_EQ(r.savedFiles.size(), 2);
    const QString folder = paths::resolve(QStringLiteral("EMail"));
    EXPECT_EQ(QFileInfo(r.savedFiles[0]).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_EQ(QFileInfo(r.savedFiles[0]).fileName(), QStringLiteral("SSLIP_%1_E001_Jun-2024.pdf").arg(company().code()));
    EXPECT_EQ(QFileInfo(r.savedFiles[0]).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_EQ(pdfTextWith(r.savedFiles[0], {}), QStringLiteral("<locked>"));
    // The default rule: the PAN's five letters and the birth date; the code no longer opens it.
    EXPECT_TRUE(pdfTextWith(r.savedFiles[0], QStringLiteral("ABCPR07031990")).contains(QStringLiteral("Asha Rao")));
    EXPECT_EQ(pdfTextWith(r.savedFiles[0], QStringLiteral("E00107031990")), QStringLiteral("<locked>"));
    EXPECT_TRUE(pdfTextWith(r.savedFiles[1], QStringLiteral("ABCPD01011970")).contains(QStringLiteral("John D'Souza")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_SLIP <> 0")).toInt(), 0);
}

TEST_P(DocumentRunTest, SavedSlipsGoIntoThePdfFolderOfTheSettingUnderTheirPayslipNames)
{
    QTemporaryDir parent;
    const QString target = parent.filePath(QStringLiteral("slips/2024"));   // made when missing
    payroll::PayrollContext x = context();
    x.settings.setText(Setting::PDFFolderName, QStringLiteral(" ") + target + QStringLiteral(" "));
    RunRequest save;
    save.output = Output::SavePdf;
    save.pickedEmployees = {asha, john};
    const RunResult r = runSalarySlipMailing(x, save, slipWriter());
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(r.sent, 2);
    ASSERT_EQ(r.savedFiles.size(), 2);
    EXPECT_EQ(r.savedFiles[0], QDir(target).filePath(QStringLiteral("E001_2024_June_Payslip.pdf")));
    EXPECT_EQ(r.savedFiles[1], QDir(target).filePath(QStringLiteral("E004_2024_June_Payslip.pdf")));
    // Saved there as written, without a password: one whose password could not be made is saved too.
    EXPECT_TRUE(pdfTextWith(r.savedFiles[0], {}).contains(QStringLiteral("Asha Rao")));
    EXPECT_TRUE(pdfTextWith(r.savedFiles[1], {}).contains(QStringLiteral("John D'Souza")));
    EXPECT_FALSE(QFileInfo::exists(paths::resolve(QStringLiteral("EMail/SSLIP_%1_E001_Jun-2024.pdf").arg(company().code()))));
    db().execute(QStringLiteral("UPDATE EMP SET PAN_NO = '' WHERE EMP_ID = ?"), {john});
    save.pickedEmployees = {john};
    const RunResult noPan = runSalarySlipMailing(x, save, slipWriter());
    EXPECT_EQ(noPan.sent, 1);
    EXPECT_EQ(noPan.failed, 0);

    // A Windows path lands inside the program folder; the other documents keep the document folder.
    x.settings.setText(Setting::PDFFolderName, QStringLiteral("D:\\Pay Slips"));
    save.pickedEmployees = {asha};
    const RunResult windows = runSalarySlipMailing(x, save, slipWriter());
    ASSERT_EQ(windows.savedFiles.size(), 1);
    EXPECT_EQ(windows.savedFiles[0], paths::fromWindows(QStringLiteral("D:\\Pay Slips")) + QStringLiteral("/E001_2024_June_Payslip.pdf"));
    EXPECT_TRUE(QFileInfo(windows.savedFiles[0]).isFile());
    EXPECT_EQ(payslipFileName(QStringLiteral("A/7 x"), QDate(2020, 4, 1)), QStringLiteral("A~2F7~20x_2020_April_Payslip.pdf"));

    // A folder that cannot be made stops the run before anything is written.
    QFile blocker(parent.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    x.settings.setText(Setting::PDFFolderName, blocker.fileName() + QStringLiteral("/under"));
    const RunResult refused = runSalarySlipMailing(x, save, slipWriter());
    EXPECT_TRUE(refused.refusal.startsWith(QStringLiteral("The folder of the setting \"PDF Folder Name\" cannot be made : ")))
        << refused.refusal.toStdString();
    EXPECT_TRUE(refused.savedFiles.isEmpty());
}

TEST_P(DocumentRunTest, TheClientsOwnNamesNameTheSavedFilesEachWithItsOwnEmployeesDocument)
{
    // Codes 7 and 007 give one KOBARA export name: each employee must still get his own slip.
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = ? WHERE EMP_ID = ?"), {QStringLiteral("7"), asha});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = ? WHERE EMP_ID = ?"), {QStringLiteral("007"), john});
    QTemporaryDir parent;
    payroll::PayrollContext x = context();
    x.settings.setText(Setting::ReportsFolderName, QStringLiteral("kobara"));
    // The client's names keep the slips in the document folder, whatever "PDF Folder Name" says.
    x.settings.setText(Setting::PDFFolderName, parent.filePath(QStringLiteral("slips")));
    RunRequest save;
    save.output = Output::SavePdf;
    save.pickedEmployees = {asha, john};
    const QString folder = paths::resolve(QStringLiteral("EMail"));
    const RunResult r = runSalarySlipMailing(x, save, slipWriter());
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(r.sent, 2);
    EXPECT_EQ(r.failed, 0);
    ASSERT_EQ(r.savedFiles.size(), 2);
    EXPECT_EQ(r.savedFiles[0], QDir(folder).filePath(QStringLiteral("SSLIP_007_Jun-2024.pdf")));
    EXPECT_EQ(r.savedFiles[1], QDir(folder).filePath(QStringLiteral("SSLIP_7_Jun-2024.pdf")));
    EXPECT_TRUE(pdfTextWith(r.savedFiles[0], QStringLiteral("ABCPD01011970")).contains(QStringLiteral("John D'Souza")));
    EXPECT_TRUE(pdfTextWith(r.savedFiles[1], QStringLiteral("ABCPR07031990")).contains(QStringLiteral("Asha Rao")));
    EXPECT_FALSE(QFileInfo::exists(parent.filePath(QStringLiteral("slips"))));
    // Only the protected copies are kept: the documents as written never reach the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{QStringLiteral("SSLIP_007_Jun-2024.pdf"), QStringLiteral("SSLIP_7_Jun-2024.pdf")}));

    // VEDRA: one file by the code alone.
    x.settings.setText(Setting::ReportsFolderName, QStringLiteral("VEDRA"));
    save.pickedEmployees = {asha};
    const RunResult vedra = runSalarySlipMailing(x, save, slipWriter());
    ASSERT_EQ(vedra.savedFiles.size(), 1) << vedra.refusal.toStdString();
    EXPECT_EQ(vedra.savedFiles[0], QDir(folder).filePath(QStringLiteral("7.pdf")));
    EXPECT_EQ(pdfTextWith(vedra.savedFiles[0], {}), QStringLiteral("<locked>"));
    EXPECT_TRUE(pdfTextWith(vedra.savedFiles[0], QStringLiteral("ABCPR07031990")).contains(QStringLiteral("Asha Rao")));
}

TEST_P(DocumentRunTest, SavedSlipsAreCopiedIntoEachEmployeesFtpFolderAndFlaggedOnlyWhenCopied)
{
    QTemporaryDir server;
    QDir(server.path()).mkpath(QStringLiteral("root"));
    QProcess ftpd;
    ftpd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ftpd.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ZORV_SOURCE_DIR "/tests/platform/ftp/ftp_server.py"), QStringLiteral("--root"),
                                                    server.filePath(QStringLiteral("root")), QStringLiteral("--user"), QStringLiteral("slips"),
                                                    QStringLiteral("--password"), QStringLiteral("ftp-Pa55")});
    while (!ftpd.canReadLine() && (ftpd.waitForReadyRead(1000) || ftpd.state() == QProcess::Running)) {
    }
    const int port = ftpd.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);

    payroll::PayrollContext x = context();
    x.settings.setText(Setting::FTPIP, QStringLiteral(" ftp://127.0.0.1/ "));
    setMailFtpPort(port);
    x.settings.setText(Setting::FTPUserName, QStringLiteral("slips"));
    x.settings.setText(Setting::FTPPassword, QStringLiteral("wrong"));
    RunRequest save;
    save.output = Output::SavePdf;
    save.pickedEmployees = {asha};
    RunResult r = runSalarySlipMailing(x, save, slipWriter());
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.failed, 1);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_TRUE(r.failures[0].reason.startsWith(QStringLiteral("Saved, not copied to the FTP server: "))) << r.failures[0].reason.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_SLIP <> 0")).toInt(), 0);

    x.settings.setText(Setting::FTPPassword, QStringLiteral("ftp-Pa55"));
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(1992, 8, 15)), meena});
    save.pickedEmployees = {asha, meena};
    r = runSalarySlipMailing(x, save, slipWriter());
    EXPECT_EQ(r.sent, 2);
    EXPECT_EQ(r.failed, 0);
    const QString remote = server.filePath(QStringLiteral("root/E001/SSLIP_%1_E001_Jun-2024.pdf").arg(company().code()));
    ASSERT_TRUE(QFileInfo::exists(remote));
    EXPECT_EQ(pdfTextWith(remote, {}), QStringLiteral("<locked>"));
    EXPECT_TRUE(pdfTextWith(remote, QStringLiteral("ABCPR07031990")).contains(QStringLiteral("Asha Rao")));
    // Plain FTP is warned about, once for the run.
    EXPECT_TRUE(r.ftpNotice.contains(QStringLiteral("plain FTP"))) << r.ftpNotice.toStdString();
    EXPECT_TRUE(QFileInfo::exists(server.filePath(QStringLiteral("root/E003/SSLIP_%1_E003_Jun-2024.pdf").arg(company().code()))));
    EXPECT_FALSE(QFileInfo::exists(server.filePath(QStringLiteral("root/SSLIP_%1_E001_Jun-2024.pdf").arg(company().code()))));
    EXPECT_EQ(flag(db(), asha), 1);
    EXPECT_EQ(flag(db(), meena), 1);
    EXPECT_EQ(flag(db(), ravi), 0);
    ftpd.kill();
    ftpd.waitForFinished(5000);
}

TEST_P(DocumentRunTest, ACopyGoesOnlyIntoTheFolderTheCreateFolderRunMakesForTheCode)
{
    FtpServerProcess server;
    ASSERT_GT(server.port, 0);
    payroll::PayrollContext x = context();
    x.settings.setText(Setting::FTPIP, QStringLiteral("127.0.0.1"));
    setMailFtpPort(server.port);
    x.settings.setText(Setting::FTPUserName, QStringLiteral("slips"));
    x.settings.setText(Setting::FTPPassword, QStringLiteral("ftp-Pa55"));
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(1992, 8, 15)), meena});
    // A blank stands in the folder's name as in the code; a "/" would lead into another folder.
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = 'AB 12' WHERE EMP_ID = ?"), {asha});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = 'E/003' WHERE EMP_ID = ?"), {meena});
    RunRequest save;
    save.output = Output::SavePdf;
    save.pickedEmployees = {asha, meena};
    std::vector<ftp::StateReport> heard;
    save.ftpState = [&](const ftp::StateReport& r) { heard.push_back(r); };
    // Each copy that starts is told before its first state; a code that cannot name a folder
    // starts none.
    std::vector<size_t> starts;
    save.ftpCopyStarts = [&] { starts.push_back(heard.size()); };
    const RunResult r = runSalarySlipMailing(x, save, slipWriter());
    EXPECT_EQ(starts, std::vector<size_t>{0});
    EXPECT_EQ(r.sent, 1);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].empId, meena);
    EXPECT_EQ(r.failures[0].reason, QStringLiteral("Saved, not copied: the employee code cannot name a folder on the FTP server"));
    EXPECT_TRUE(QFileInfo::exists(server.root() + QStringLiteral("/AB 12/SSLIP_%1_AB~2012_Jun-2024.pdf").arg(company().code())));
    QStringList there = QDir(server.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(there, QStringList{QStringLiteral("AB 12")});
    EXPECT_EQ(flag(db(), asha), 1);
    EXPECT_EQ(flag(db(), meena), 0);
    // The copy's session was heard to its end.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().state, ftp::SessionState::Disconnected);
}

TEST_P(DocumentRunTest, AStoredFtpPasswordThatDoesNotOpenStopsTheSaveRunWithAMessage)
{
    payroll::PayrollContext x = context();
    x.settings.setText(Setting::FTPIP, QStringLiteral("127.0.0.1"));
    x.settings.setText(Setting::FTPUserName, QStringLiteral("slips"));
    // Sealed under another program folder's key, or altered since.
    x.settings.setText(Setting::FTPPassword, QStringLiteral("$zorv$sb1$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));
    ASSERT_TRUE(crypto::isSealedSecret(x.settings.text(Setting::FTPPassword)));
    RunRequest save;
    save.output = Output::SavePdf;
    save.pickedEmployees = {asha};
    const RunResult r = runSalarySlipMailing(x, save, slipWriter());
    EXPECT_EQ(r.refusal, QStringLiteral("The stored FTP password cannot be opened: enter it again in the settings."));
    EXPECT_EQ(r.sent, 0);
    EXPECT_TRUE(r.savedFiles.isEmpty());
    EXPECT_TRUE(QDir(paths::resolve(QStringLiteral("EMail"))).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_SLIP <> 0")).toInt(), 0);
}

// The mail window's FTP requests go to port 21 whatever "FTP PORT" holds: a port typed for the
// portal ("2121", or a text such as "21x") neither moves them nor stops the save or folder run.
TEST_P(DocumentRunTest, TheMailWindowsFtpTakesPort21WhateverFtpPortHolds)
{
    EXPECT_EQ(setMailFtpPort(21), 21);   // the port the runs use unless a test says otherwise
    FtpServerProcess server;
    ASSERT_GT(server.port, 0);
    payroll::PayrollContext x = context();
    x.settings.setText(Setting::FTPIP, QStringLiteral("127.0.0.1"));
    x.settings.setText(Setting::FTPUserName, QStringLiteral("slips"));
    x.settings.setText(Setting::FTPPassword, QStringLiteral("ftp-Pa55"));
    for (const char* port : {"21x", "2121", "0"}) {
        SCOPED_TRACE(port);
        x.settings.setText(Setting::FTPPORT, QString::fromUtf8(port));
        const std::optional<ftp::FtpAccount> a = ftpAccountOf(x);
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->port, 21);
    }
    // An SSH file transfer host keeps its own port.
    x.settings.setText(Setting::FTPIP, QStringLiteral("sftp://127.0.0.1"));
    EXPECT_EQ(ftpAccountOf(x)->port, 22);

    // "21x" stands in "FTP PORT" while the server listens where the runs are pointed: the slip is
    // copied and flagged, and the folder run makes its folders.
    x.settings.setText(Setting::FTPIP, QStringLiteral("127.0.0.1"));
    x.settings.setText(Setting::FTPPORT, QStringLiteral("21x"));
    setMailFtpPort(server.port);
    RunRequest save;
    save.output = Output::SavePdf;
    save.pickedEmployees = {asha};
    const RunResult r = runSalarySlipMailing(x, save, slipWriter());
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(r.sent, 1);
    EXPECT_TRUE(QFileInfo::exists(server.root() + QStringLiteral("/E001/SSLIP_%1_E001_Jun-2024.pdf").arg(company().code())));
    EXPECT_EQ(flag(db(), asha), 1);
    const FolderRunResult folders = createEmployeeFolders(x, FolderRunRequest{});
    EXPECT_TRUE(folders.refusal.isEmpty()) << folders.refusal.toStdString();
    EXPECT_GT(folders.total, 0);
}

// Codes that replacing what a file name cannot hold would make one ("a/b", "a_b", "a b"), a blank
// code and a lone ".": under every naming rule each employee's slip is a file of its own, the
// folder holds as many files as the run says it saved, none of them hidden, and each opens with
// its own employee's password onto his slip.
TEST_P(DocumentRunTest, EachEmployeeKeepsAFileOfHisOwnWhateverHisCodeUnderEveryNamingRule)
{
    const auto person = [&](const QString& code, const QString& name, const QString& pan, const QDate& dob) {
        const int id = employee({code, name, pune, gradeA, QStringLiteral("NEFT"), 0, QDate(), QDate()});
        db().execute(QStringLiteral("UPDATE EMP SET PAN_NO = ?, DOB = ? WHERE EMP_ID = ?"), {pan, db::dateParam(dob), id});
        month(id, june);
        line(id, june, basic, 7000, 7000);
        return id;
    };
    const int blank = person(QStringLiteral(" "), QStringLiteral("Blank Code"), QStringLiteral("ABCPB1111B"), QDate(1981, 2, 3));
    const int dot = person(QStringLiteral("."), QStringLiteral("Dot Code"), QStringLiteral("ABCPC2222C"), QDate(1982, 4, 5));
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = ? WHERE EMP_ID = ?"), {QStringLiteral("a/b"), ravi});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = ? WHERE EMP_ID = ?"), {QStringLiteral("a_b"), meena});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = ?, DOB = ? WHERE EMP_ID = ?"),
                 {QStringLiteral("a b"), db::dateParam(QDate(1988, 8, 8)), john});
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(1992, 9, 9)), meena});
    struct Person {
        int id;
        const char *password, *name;
    } const people[] = {
        {asha, "ABCPR07031990", "Asha Rao"},      {ravi, "ABCPK25121985", "Ravi Kumar"}, {meena, "ABCPS09091992", "Meena Shah"},
        {john, "ABCPD08081988", "John D'Souza"}, {blank, "ABCPB03021981", "Blank Code"}, {dot, "ABCPC05041982", "Dot Code"},
    };

    QTemporaryDir parent;
    const QString documents = paths::resolve(QStringLiteral("EMail"));
    const QString pdfFolder = parent.filePath(QStringLiteral("slips"));
    struct Rule {
        const char* client;
        bool pdfFolderNamed;
        QString folder;
    } const rules[] = {{"", false, documents}, {"", true, pdfFolder}, {"KOBARA", false, documents}, {"VEDRA", false, documents}};
    for (const Rule& rule : rules) {
        SCOPED_TRACE(std::string("client \"") + rule.client + (rule.pdfFolderNamed ? "\" with a PDF folder" : "\""));
        for (const QString& f : QDir(rule.folder).entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::remove(QDir(rule.folder).filePath(f)));
        payroll::PayrollContext x = context();
        x.settings.setText(Setting::ReportsFolderName, QString::fromUtf8(rule.client));
        x.settings.setText(Setting::PDFFolderName, rule.pdfFolderNamed ? pdfFolder : QString());
        RunRequest save;
        save.output = Output::SavePdf;
        for (const Person& p : people)
            save.pickedEmployees << p.id;
        const RunResult r = runSalarySlipMailing(x, save, slipWriter());
        ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
        EXPECT_EQ(r.sent, 6);
        EXPECT_EQ(r.failed, 0);
        const QStringList files = QDir(rule.folder).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(files.size(), r.sent) << files.join(QStringLiteral(", ")).toStdString();
        QSet<int> owners;
        for (const QString& f : files) {
            EXPECT_FALSE(f.startsWith(QLatin1Char('.'))) << f.toStdString();
            const QString path = QDir(rule.folder).filePath(f);
            EXPECT_TRUE(r.savedFiles.contains(path)) << f.toStdString();
            int owner = 0;
            for (const Person& p : people) {
                // Slips kept in the folder of "PDF Folder Name" have no password.
                const QString text = pdfTextWith(path, rule.pdfFolderNamed ? QString() : QString::fromLatin1(p.password));
                if (rule.pdfFolderNamed && !text.contains(QString::fromUtf8(p.name)))
                    continue;
                if (text != QLatin1String("<locked>")) {
                    EXPECT_TRUE(text.contains(QString::fromUtf8(p.name))) << f.toStdString() << " " << p.name;
                    owner = p.id;
                    break;
                }
            }
            EXPECT_NE(owner, 0) << f.toStdString() << " opens with no employee's password";
            owners.insert(owner);
        }
        EXPECT_EQ(owners.size(), 6);
    }
}

// The desktop's mail program attaches files kept in the document folder: KOBARA's mailed names of
// codes 7 and 007 are one name, yet each mail attaches its own employee's slip.
TEST_P(DocumentRunTest, MailsOfCodesOneMailedNameGivesEachAttachTheirOwnSlip)
{
    XdgEmailStandIn xdg;
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = ? WHERE EMP_ID = ?"), {QStringLiteral("7"), asha});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = ? WHERE EMP_ID = ?"), {QStringLiteral("007"), ravi});
    payroll::PayrollContext desktop = context();
    desktop.settings.setText(Setting::MailSendThroughSMTPOption, QStringLiteral("N"));
    desktop.settings.setText(Setting::ReportsFolderName, QStringLiteral("KOBARA"));
    RunRequest mail;
    mail.output = Output::Mail;
    mail.pickedEmployees = {asha, ravi};
    const RunResult r = runSalarySlipMailing(desktop, mail, slipWriter());
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(r.sent, 2);
    const QList<QStringList> calls = xdg.calls(2);
    ASSERT_EQ(calls.size(), 2);
    QMap<QString, QString> attachedTo;   // address -> file
    for (const QStringList& args : calls) {
        ASSERT_EQ(args.size(), 8) << args.join(QLatin1Char('|')).toStdString();
        attachedTo.insert(args[7], args[6]);
    }
    const QString ashaFile = attachedTo.value(QStringLiteral("asha@example.in"));
    const QString raviFile = attachedTo.value(QStringLiteral("ravi@refused.example"));
    EXPECT_NE(ashaFile, raviFile);
    EXPECT_EQ(QFileInfo(raviFile).fileName(), QStringLiteral("007_Jun-24_1.pdf"));   // the first by code keeps the client's name
    EXPECT_EQ(QFileInfo(ashaFile).fileName(), QStringLiteral("007_Jun-24_1~%1.pdf").arg(asha));
    EXPECT_TRUE(pdfTextWith(ashaFile, QStringLiteral("ABCPR07031990")).contains(QStringLiteral("Asha Rao")));
    EXPECT_TRUE(pdfTextWith(raviFile, QStringLiteral("ABCPK25121985")).contains(QStringLiteral("Ravi Kumar")));
}

ZORV_INSTANTIATE_BACKENDS(DocumentRunTest);


TEST(MailTexts, MailedDocumentsAreNamedByTheClientsKeyAndTheMonth)
{
    struct Case {
        const char *client, *company, *code;
        QDate month;
        const char* name;
    } const cases[] = {
        {"", "AB12", "7", QDate(2020, 4, 1), "AB12_7_Apr-20_1.pdf"},
        {"W9", "AB12", "E001", QDate(2024, 6, 1), "AB12_E001_Jun-24_1.pdf"},
        {" kobara ", "AB12", "7", QDate(2020, 4, 1), "007_Apr-20_1.pdf"},
        {"KOBARA", "AB12", "42", QDate(2021, 1, 1), "042_Jan-21_1.pdf"},
        {"KOBARA", "AB12", "1234", QDate(2021, 12, 1), "1234_Dec-21_1.pdf"},
        {"KOBARA", "AB12", "E7", QDate(2020, 4, 1), "E7_Apr-20_1.pdf"},
        {"VEDRA", "AB12", "7", QDate(2020, 4, 1), "7_Apr-20_1.pdf"},
        // Nothing in a code leads elsewhere: characters a file name cannot hold, and a leading
        // ".", become "~" and their hex digits.
        {"", "AB12", "../E 7", QDate(2025, 3, 1), "AB12_~2E.~2FE~207_Mar-25_1.pdf"},
        {"VEDRA", "AB12", "A/7", QDate(2025, 3, 1), "A~2F7_Mar-25_1.pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mailedDocumentName(QString::fromUtf8(c.client), QString::fromUtf8(c.company), QString::fromUtf8(c.code), c.month),
                  QString::fromUtf8(c.name))
            << c.client << " " << c.code;
}

TEST(MailTexts, SavedDocumentsAreNamedByTheClientsRules)
{
    const Document slip = Document::SalarySlip, comp = Document::SalarySlipWithComputation, compute = Document::ComputationSheet,
                   form16 = Document::Form16;
    struct Case {
        Document document;
        const char* client;
        bool pdfFolder;
        const char *code, *exportName, *deliveryName;
        bool inPdfFolder;
    } const cases[] = {
        // The general names: the company and the code, the month short in the export and long in the delivery.
        {slip, "", false, "7", "SSLIP_AB12_7_Apr-20.pdf", "SSLIP_AB12_7_Apr-2020.pdf", false},
        {comp, "", false, "7", "SCOMP_AB12_7_Apr-20.pdf", "COMP_AB12_7_Apr-2020.pdf", false},
        {compute, "W9", false, "7", "SCOMPUTE_AB12_7_Apr-20.pdf", "COMPUTE_AB12_7_Apr-2020.pdf", false},
        {form16, "kobarax", false, "7", "SFORM16_AB12_7_Apr-20.pdf", "FORM16_AB12_7_Apr-2020.pdf", false},
        // KOBARA (any case, blanks around): the code to three digits in the export, as it is in the delivery.
        {slip, " kobara ", false, "7", "SSLIP_007_Apr-20.pdf", "SSLIP_7_Apr-2020.pdf", false},
        {comp, "KOBARA", false, "7", "SCOMP_007_Apr-20.pdf", "COMP7_Apr-2020.pdf", false},
        {compute, "KOBARA", false, "42", "SCOMPUTE_042_Apr-20.pdf", "COMPUTE42_Apr-2020.pdf", false},
        {form16, "KOBARA", false, "1234", "SFORM16_1234_Apr-20.pdf", "FORM161234_Apr-2020.pdf", false},
        {comp, "KOBARA", false, "E7", "SCOMP_E7_Apr-20.pdf", "COMPE7_Apr-2020.pdf", false},
        // The client's names come before the folder of "PDF Folder Name".
        {slip, "KOBARA", true, "07", "SSLIP_007_Apr-20.pdf", "SSLIP_07_Apr-2020.pdf", false},
        {slip, "Vedra", true, "7", "7.pdf", "7.pdf", false},
        {comp, "VEDRA", false, "E001", "E001.pdf", "E001.pdf", false},
        {form16, "VEDRA", false, "E001", "E001.pdf", "E001.pdf", false},
        // The folder of "PDF Folder Name" takes the general client's salary slips only.
        {slip, "", true, "E001", "E001_2020_April_Payslip.pdf", "E001_2020_April_Payslip.pdf", true},
        {comp, "", true, "E001", "SCOMP_AB12_E001_Apr-20.pdf", "COMP_AB12_E001_Apr-2020.pdf", false},
        // Nothing in a code leads elsewhere.
        {slip, "VEDRA", false, "../x", "~2E.~2Fx.pdf", "~2E.~2Fx.pdf", false},
        {comp, "KOBARA", false, "A/7", "SCOMP_A~2F7_Apr-20.pdf", "COMPA~2F7_Apr-2020.pdf", false},
    };
    for (const Case& c : cases) {
        const SavedDocumentFiles f = savedDocumentFiles(c.document, QString::fromUtf8(c.client), c.pdfFolder, QStringLiteral("AB12"),
                                                        QString::fromUtf8(c.code), QDate(2020, 4, 1));
        SCOPED_TRACE(std::string(c.client) + " " + c.code + " " + c.deliveryName);
        EXPECT_EQ(f.exportName, QString::fromUtf8(c.exportName));
        EXPECT_EQ(f.deliveryName, QString::fromUtf8(c.deliveryName));
        EXPECT_EQ(f.inPdfFolder, c.inPdfFolder);
    }
}

// Every naming rule gives each of these codes a name of its own, never hidden and never blank; the
// ordinary codes keep the names clients know.
TEST(MailTexts, EveryCodeHasANameOfItsOwnUnderEveryRule)
{
    // Fifty Devanagari letters: encoded whole, a part too long for a file name.
    const QString longCode = QString(50, QChar(0x0915));
    QString longCode2 = longCode;
    longCode2[49] = QChar(0x0916);
    const QStringList codes{QStringLiteral("a/b"), QStringLiteral("a_b"), QStringLiteral("a b"), QStringLiteral(" "),
                            QStringLiteral("."), QStringLiteral("E001"), QStringLiteral("~2F"), longCode, longCode2};
    const QDate april(2020, 4, 1);
    std::vector<std::pair<QString, std::function<QString(const QString&)>>> rules;
    for (const char* client : {"", "KOBARA", "VEDRA"}) {
        const QString c = QString::fromLatin1(client);
        rules.push_back({QStringLiteral("mailed ") + c, [=](const QString& code) { return mailedDocumentName(c, QStringLiteral("AB12"), code, april); }});
        for (Document d : {Document::SalarySlip, Document::SalarySlipWithComputation, Document::ComputationSheet, Document::Form16})
            for (bool pdfFolder : {false, true}) {
                const QString what = QStringLiteral("%1 %2 %3").arg(c).arg(int(d)).arg(pdfFolder);
                rules.push_back({QStringLiteral("export ") + what, [=](const QString& code) {
                                     return savedDocumentFiles(d, c, pdfFolder, QStringLiteral("AB12"), code, april).exportName;
                                 }});
                rules.push_back({QStringLiteral("delivery ") + what, [=](const QString& code) {
                                     return savedDocumentFiles(d, c, pdfFolder, QStringLiteral("AB12"), code, april).deliveryName;
                                 }});
            }
    }
    rules.push_back({QStringLiteral("payslip"), [=](const QString& code) { return payslipFileName(code, april); }});
    for (const auto& [what, name] : rules) {
        SCOPED_TRACE(what.toStdString());
        QSet<QString> names;
        for (const QString& code : codes) {
            const QString n = name(code);
            names.insert(n);
            EXPECT_FALSE(n.startsWith(QLatin1Char('.'))) << n.toStdString();
            EXPECT_TRUE(n.endsWith(QLatin1String(".pdf")) && n.size() > 4) << n.toStdString();
            EXPECT_FALSE(n.contains(QLatin1Char('/')) || n.contains(QLatin1Char(' ')) || n.contains(QLatin1Char('\\'))) << n.toStdString();
            EXPECT_LE(n.toUtf8().size(), 140) << n.toStdString();
        }
        EXPECT_EQ(names.size(), codes.size());
    }
    struct Case {
        const char* code;
        const char *general, *vedra, *payslip;
    } const cases[] = {
        {"E001", "SSLIP_AB12_E001_Apr-2020.pdf", "E001.pdf", "E001_2020_April_Payslip.pdf"},
        {"a_b", "SSLIP_AB12_a_b_Apr-2020.pdf", "a_b.pdf", "a_b_2020_April_Payslip.pdf"},
        {"a/b", "SSLIP_AB12_a~2Fb_Apr-2020.pdf", "a~2Fb.pdf", "a~2Fb_2020_April_Payslip.pdf"},
        {"a b", "SSLIP_AB12_a~20b_Apr-2020.pdf", "a~20b.pdf", "a~20b_2020_April_Payslip.pdf"},
        {" ", "SSLIP_AB12_~_Apr-2020.pdf", "~.pdf", "~_2020_April_Payslip.pdf"},
        {".", "SSLIP_AB12_~2E_Apr-2020.pdf", "~2E.pdf", "~2E_2020_April_Payslip.pdf"},
        {"~2F", "SSLIP_AB12_~7E2F_Apr-2020.pdf", "~7E2F.pdf", "~7E2F_2020_April_Payslip.pdf"},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(savedDocumentName(Document::SalarySlip, QStringLiteral("AB12"), code, april), QString::fromUtf8(c.general));
        EXPECT_EQ(savedDocumentFiles(Document::SalarySlip, QStringLiteral("VEDRA"), false, QStringLiteral("AB12"), code, april).deliveryName,
                  QString::fromUtf8(c.vedra));
        EXPECT_EQ(payslipFileName(code, april), QString::fromUtf8(c.payslip));
    }
}

TEST(MailTexts, PasswordsSubjectsAndNames)
{
    struct Case {
        PasswordRule rule;
        const char *code, *pan;
        QDate dob;
        const char* expected;
    } const cases[] = {
        {PasswordRule::CodeAndBirthDate, "E001", "ABCPR1234K", QDate(1990, 3, 7), "E00107031990"},
        {PasswordRule::CodeAndBirthDate, "7", "", QDate(), "7"},
        // The default: the PAN's five letters and the birth date, neither of them on the slip as one.
        {PasswordRule::PanAndBirthDate, "E001", "abcpr1234k ", QDate(1990, 3, 7), "ABCPR07031990"},
        {PasswordRule::PanAndBirthDate, "E001", "", QDate(1990, 3, 7), ""},
        {PasswordRule::PanAndBirthDate, "E001", "ABCPR1234K", QDate(), ""},
        {PasswordRule::PanAndBirthDate, "E001", "ABC", QDate(1990, 3, 7), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(documentPassword(c.rule, QString::fromUtf8(c.code), QString::fromUtf8(c.pan), c.dob), QString::fromUtf8(c.expected))
            << c.code << " " << c.pan;
    struct Text {
        Document document;
        const char *subject, *body, *file, *flag;
        bool salaryMonth;
    } const texts[] = {
        {Document::SalarySlip, "Salary Slip For The Month Of Apr-20",
         "Dear Ravi,\r\n\r\nPlease find  enclosed  your salary slip for the month of Apr-20.\r\n\r\n" "HR", "SSLIP_AB12_7~2F..~2Fx_Apr-2020.pdf",
         "MAILYN_SLIP", true},
        {Document::SalarySlipWithComputation, "Computation With Salary Slip For The Month Of Apr-20",
         "Dear Ravi\r\nPlease find  enclosed  your salary slip for the month of Apr-20.\r\n\r\n" "HR",
         "COMP_AB12_7~2F..~2Fx_Apr-2020.pdf",
         "MAILYN_COMP", true},
        {Document::ComputationSheet, "Computation sheet For The Month Of Apr-20",
         "Dear Ravi\r\nPlease find  enclosed  your Computation sheet for the month of Apr-20.\r\n\r\n" "HR", "COMPUTE_AB12_7~2F..~2Fx_Apr-2020.pdf",
         "MAILYN_COMPUTE", false},
        {Document::Form16, "Form16 For The Month Of Apr-20",
         "Dear Ravi\r\nPlease find  enclosed  your Form No. 16 for the month of Apr-20.\r\n\r\n" "HR", "FORM16_AB12_7~2F..~2Fx_Apr-2020.pdf",
         "MAILYN_FORM16", false},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.subject);
        EXPECT_EQ(documentSubject(t.document, QDate(2020, 4, 1)), QString::fromUtf8(t.subject));
        EXPECT_EQ(documentBody(t.document, QStringLiteral("Ravi"), QDate(2020, 4, 1), QStringLiteral("HR")),
                  QString::fromUtf8(t.body));
        EXPECT_EQ(savedDocumentName(t.document, QStringLiteral("AB12"), QStringLiteral("7/../x"), QDate(2020, 4, 1)), QString::fromUtf8(t.file));
        EXPECT_EQ(sentFlagColumn(t.document), QString::fromUtf8(t.flag));
        EXPECT_EQ(isSalaryMonthDocument(t.document), t.salaryMonth);
    }
    // The certificate is named as the law of the month's year names it: Form No. 130 under the
    // Income-tax Act, 2025 from the tax year 2026-27, in the subject too; before, the subject
    // keeps the mails' own "Form16".
    struct Named {
        QDate month;
        const char *subject, *body;
    } const named[] = {
        {QDate(2026, 3, 1), "Form16 For The Month Of Mar-26",
         "Dear Ravi\r\nPlease find  enclosed  your Form No. 16 for the month of Mar-26.\r\n\r\n"},
        {QDate(2026, 4, 1), "Form No. 130 For The Month Of Apr-26",
         "Dear Ravi\r\nPlease find  enclosed  your Form No. 130 for the month of Apr-26.\r\n\r\n"},
        {QDate(2027, 2, 1), "Form No. 130 For The Month Of Feb-27",
         "Dear Ravi\r\nPlease find  enclosed  your Form No. 130 for the month of Feb-27.\r\n\r\n"},
    };
    for (const Named& n : named) {
        EXPECT_EQ(documentSubject(Document::Form16, n.month), QString::fromUtf8(n.subject));
        EXPECT_EQ(documentBody(Document::Form16, QStringLiteral("Ravi"), n.month, {}), QString::fromUtf8(n.body));
    }
}
